/*
 * Runs the event panel as a small state machine on top of a popup. Show places the badge, finds or
 * creates the ring and starts the slide; Update then advances the finish fade or the slide and
 * counts down to the automatic fold. Clicks and goal updates start a slide but move nothing
 * themselves. The flags animating_, collapsed_, finishing_ and finished_ decide together which
 * step may run. Close is needed between an ended event and the next one, since it alone clears
 * finished_, and Update does nothing while that is set.
 */
#include "hst/interface/hst_minigame_ui.h"

#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"

#include <algorithm>

#include "core/log.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/data/hst_event_tables.h"
#include "hst/interface/hst_minigame_prog_widget.h"

namespace hst {

namespace {

constexpr const char* kBadge = "minigame_circle_bg";
constexpr const char* kBadgeArea = "minigame_circle";
// Show gives this name to the ring it creates and looks for it again on the next opening, so a
// ring still in the badge is reused.
constexpr const char* kRing = "_PROG_WIDGET";
constexpr const char* kDescriptionPanel = "bg";
constexpr const char* kGoalText = "minigame_desc";
constexpr const char* kIcon = "minigame_icon";
constexpr const char* kIconComplete = "minigame_icon_complete";
constexpr const char* kIconIncomplete = "minigame_icon_incomplete";
constexpr float kBadgeTop = 0.036f;
// The description panel stops this far left of the badge.
constexpr float kPanelGap = 0.025f;

void SetShown(ui::UIWidget* widget, bool shown)
{
    if (widget) widget->SetVisible(shown);
}

} // namespace

HSTMinigameUI::HSTMinigameUI(HSTLevel* level) : HSTPopup(level, false, false, true)
{
    if (Graphics* graphics = Graphics::GetInstance()) fade_.reset(graphics->GetShaderPackage("variable_alpha"));
    // Without the shader the description panel still folds away, only without fading.
    if (!fade_) LOG_MSG(MSG_COMMENT) << "Event panel: no shader variable_alpha, the panel folds without fading";
}

// The base class's Hide is called directly, because this class's own Hide returns early while
// finishing_ is set and would leave the panel open.
HSTMinigameUI::~HSTMinigameUI()
{
    // The description panel outlives this screen: it must not keep the shader deleted here.
    ui::UIWidget* bg = Held(kDescriptionPanel);
    if (bg && fade_ && bg->GetShader() == fade_.get()) UnbindFade(bg);
    // The panel belongs to the popup manager: left open it would stay over the next screen.
    HSTPopup::Hide();
}

ui::UIWidget* HSTMinigameUI::Held(const char* name) const
{
    ui::UIWidget* root = HeldRoot();
    return root ? root->FindChild(name) : nullptr;
}

// The ring sits in the panel's widget tree, which can go away before this screen does. The alive
// flag tells whether ring_ may still be used, so code outside Show reaches the ring through here.
HSTMinigameProgWidget* HSTMinigameUI::GetRingWidget() const
{
    return ring_ && ringAlive_ && *ringAlive_ ? ring_ : nullptr;
}

float HSTMinigameUI::GetGoalProgress(int32_t goal) const
{
    const HSTMinigameProgWidget* ring = GetRingWidget();
    return ring ? ring->GetGoalProgress(goal) : 0.0f;
}

// Without an event the count is 1. An event with 0 parts also gives 1 and one with 14 gives 10,
// which matches the clamp in the ring's SetGoals.
int32_t HSTMinigameUI::GoalParts() const
{
    return std::clamp(eventInfo_ ? eventInfo_->GoalParts : 1, 1, kMaxGoals);
}

float HSTMinigameUI::FileWidth(const ui::UIWidget& widget)
{
    const float width = widget.GetLayoutSize().x;
    return width > 0.0f ? width : widget.GetSize().x;
}

// The alpha is set on the shader, so Update calls this again for each step of a fade. Without a
// shader the widget is left as it is.
void HSTMinigameUI::BindFade(ui::UIWidget* widget, float alpha) const
{
    if (!widget || !fade_) return;
    fade_->SetParameter("alpha_mul", alpha);
    widget->SetShader(fade_.get(), false);
}

void HSTMinigameUI::UnbindFade(ui::UIWidget* widget)
{
    if (widget) widget->SetShader(nullptr, false);
}

void HSTMinigameUI::Show()
{
    // The salon stays playable around the badge: the panel must not take the clicks beside it.
    if (gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(GetPanelName(), false, true)) {
        popup->BlockInput = false;
    }
    HSTPopup::Show();
    if (!HeldRoot()) return;
    ui::UIWidget* bg = Held(kDescriptionPanel);
    UnbindFade(bg);

    if (ui::UIWidget* badge = Held(kBadge)) {
        // A badge 0.1 wide is put at x 0.88, which leaves a fifth of its width free before x 1.0.
        basePosition_ = math::Vec2(1.0f - 1.2f * badge->GetSize().x, kBadgeTop);
        badge->SetScreenPosition(basePosition_);
        ring_ = dynamic_cast<HSTMinigameProgWidget*>(badge->FindChild(kRing));
        if (!ring_) {
            auto* ring = new HSTMinigameProgWidget(badge, kRing);
            ring->SetPosition({0.0f, 0.0f});
            ring->SetSize(badge->GetSize());
            if (badge->AddChild(ring)) {
                ring_ = ring;
            } else {
                // A plain widget of that name holds the place: the panel goes without a ring.
                LOG_MSG(MSG_BADDATA) << "Event panel: " << kRing << " is taken by a plain widget";
                delete ring;
            }
        }
        ringAlive_ = ring_ ? ring_->GetAliveFlag() : nullptr;
        if (bg) {
            // Minus its own width puts the panel just past the left edge, which is also where
            // Update's slide begins at progress 0.
            bg->SetScreenPosition({-FileWidth(*bg), basePosition_.y});
            collapseTarget_ = false;
            animating_ = true;
            slide_ = math::Counter(kSlideSeconds);
        }
    }
    completedGoals_ = 0;
    if (!eventInfo_) return;

    if (bg) bg->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTMinigameUI::OnBackgroundClickEvent);
    if (ui::UIWidget* text = Held(kGoalText)) text->SetText(eventInfo_->GoalText);
    if (ui::UIWidget* icon = Held(kIcon)) {
        icon->SetImage(ui::UIWidget::kStateOff, eventInfo_->Icon);
        icon->SetVisible(true);
    }
    SetShown(Held(kIconComplete), false);
    SetShown(Held(kIconIncomplete), false);
    ResetGoals();
    slide_.remaining = slide_.duration;
    autoCollapse_.remaining = autoCollapse_.duration;
    SetShown(Held(kDescriptionPanel), true);
}

void HSTMinigameUI::Hide()
{
    if (finishing_) return;
    UnbindFade(Held(kDescriptionPanel));
    HSTPopup::Hide();
}

void HSTMinigameUI::Update(float frameTime)
{
    if (finished_) return;
    if (finishing_) {
        finishFade_.Tick(frameTime);
        ui::UIWidget* bg = Held(kDescriptionPanel);
        BindFade(bg, 1.0f - finishFade_.GetProgress());
        if (finishFade_.remaining < 0.0f) {
            // Only the card goes: the badge keeps its tick or cross for the rest of the day, or
            // an event ended under a mini-game's panel would never be seen to have ended.
            UnbindFade(bg);
            SetShown(bg, false);
            finishing_ = false;
            finished_ = true;
            animating_ = false;
            collapsed_ = true;
            return;
        }
    }
    if (!animating_) {
        if (!collapsed_ && IsOpen() && !finishing_) {
            autoCollapse_.Tick(frameTime);
            if (autoCollapse_.remaining < 0.0f) {
                // StartSlide sets animating_, so the test below lets the slide take its first step
                // in this same frame.
                StartSlide(true);
                UnbindFade(Held(kDescriptionPanel));
            }
        }
        if (!animating_) return;
    }
    // A slide caught by the finish stands still, so the card fades where it is; the end of the
    // fade then clears animating_.
    if (finishing_) return;

    slide_.Tick(frameTime);
    const float p = slide_.GetProgress();
    if (ui::UIWidget* bg = Held(kDescriptionPanel)) {
        if (collapseTarget_) {
            BindFade(bg, 1.0f - p);
            if (slide_.remaining < 0.0f) {
                bg->SetVisible(false);
                UnbindFade(bg);
            }
        } else {
            // The panel's right edge travels from 0 to the gap beside the badge. With the badge at
            // 0.88 and a panel 0.5 wide, x goes from -0.5 to 0.355, so the edge stops at 0.855.
            bg->SetScreenPosition({p * (basePosition_.x - kPanelGap) - FileWidth(*bg), basePosition_.y});
        }
    }
    if (slide_.remaining < 0.0f) {
        animating_ = false;
        collapsed_ = collapseTarget_;
        autoCollapse_.remaining = autoCollapse_.duration;
    }
}

// Starts over at full length even while another slide runs, which is how a fold replaces an
// opening. A finished fold has hidden the panel, so opening must show it again; a fold leaves it
// visible until its fade has ended.
void HSTMinigameUI::StartSlide(bool collapse)
{
    slide_ = math::Counter(kSlideSeconds);
    collapseTarget_ = collapse;
    animating_ = true;
    if (!collapse) SetShown(Held(kDescriptionPanel), true);
}

// Update runs the fade from here on, and Hide does nothing while it lasts. The result flags are
// set even when no panel is held.
void HSTMinigameUI::StartFinish(bool complete)
{
    if (HeldRoot()) {
        SetShown(Held(kIconComplete), complete);
        SetShown(Held(kIconIncomplete), !complete);
    }
    shownComplete_ = complete;
    shownFailed_ = !complete;
    finishing_ = true;
    finishFade_ = math::Counter(kFinishFadeSeconds);
}

void HSTMinigameUI::ShowComplete() { StartFinish(true); }

void HSTMinigameUI::ShowFailed() { StartFinish(false); }

// No test of finished_ is needed, since the end of the finish fade leaves collapsed_ true.
void HSTMinigameUI::OnBackgroundClick(int32_t, ui::UIWidget*)
{
    if (!collapsed_ && !animating_) StartSlide(true);
}

void HSTMinigameUI::Expand(int32_t, ui::UIWidget*)
{
    // The ended event's card stays folded: nothing slides it any more.
    if (collapsed_ && !animating_ && !finished_) StartSlide(false);
}

void HSTMinigameUI::OnBackgroundClickEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTMinigameUI*>(object)->OnBackgroundClick(event, widget);
}

void HSTMinigameUI::ExpandEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTMinigameUI*>(object)->Expand(event, widget);
}

// The count and the ring's stored progress are cleared together, because SetGoalProgress counts a
// goal by comparing with the stored value.
void HSTMinigameUI::ResetGoals()
{
    completedGoals_ = 0;
    finishing_ = false;
    shownComplete_ = false;
    shownFailed_ = false;
    if (HSTMinigameProgWidget* ring = GetRingWidget()) ring->SetGoals(GoalParts(), {this, &HSTMinigameUI::ExpandEvent});
}

void HSTMinigameUI::SetGoalProgress(int32_t goal, float progress)
{
    if (!HeldRoot() || !eventInfo_ || goal < 0 || goal >= GoalParts()) return;
    if (HSTMinigameProgWidget* ring = GetRingWidget()) {
        // The old value is compared before it is overwritten: a step from 0.9 to 1.0 counts the
        // goal, a repeated 1.0 does not.
        if (progress >= 1.0f && ring->GetGoalProgress(goal) < 1.0f) ++completedGoals_;
        ring->SetGoalProgress(goal, progress);
    }
    if (completedGoals_ < GoalParts()) return;
    SetShown(Held(kIcon), false);
    SetShown(Held(kIconComplete), true);
    // A slide towards the open panel turns round.
    if (!collapsed_) StartSlide(true);
}

// The first call makes the time bar appear and SetGoals hides it again, so an event without time
// updates shows no bar.
void HSTMinigameUI::SetTimerProgress(float fraction)
{
    if (!HeldRoot()) return;
    if (HSTMinigameProgWidget* ring = GetRingWidget()) {
        ring->SetTimerFraction(fraction);
        ring->SetTimerShown(true);
    }
}

void HSTMinigameUI::Toggle()
{
    if (animating_ || finished_) return;
    StartSlide(!collapsed_);
}

bool HSTMinigameUI::IsOverBadge(const math::Vec2& point) const
{
    ui::UIWidget* area = Held(kBadgeArea);
    return area && area->IsVisibleInTree() && area->HitTest(point);
}

void HSTMinigameUI::Close()
{
    collapsed_ = false;
    animating_ = false;
    // Must be cleared before the call of Hide below, which would otherwise return without hiding
    // anything.
    finishing_ = false;
    finished_ = false;
    shownComplete_ = false;
    shownFailed_ = false;
    finishFade_.remaining = finishFade_.duration;
    Hide();
}

} // namespace hst
