/*
 * Queues popup show and hide requests and carries them out once per frame, keeping a shared
 * background panel behind the open popups. ShowPopup and HidePopup record a request; Update then
 * runs shows before hides, keeps the forced popup on top, updates the popups and finally places or
 * fades the background. The order of popups_ matters: ShowPopup moves its popup to the end, and
 * the background code reads that order. Popups are owned here and deleted by Clear, while the
 * background is borrowed and reached through its alive flag.
 */
#include "gameflow/ui_popup_manager.h"

#include <algorithm>

#include "core/log.h"
#include "core/string_utils.h"
#include "gameflow/game_flow_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_movers.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

// Alpha is the top byte of the packed colour, scaled to 0..1: a byte of 51 gives 0.2.
float UIPopupManagerAlphaOf(const ui::UIWidget* widget)
{
    return static_cast<float>((widget->GetColor() >> 24) & 0xFFu) / 255.0f;
}

bool UIPopupManagerDefaultChangingState()
{
    return GameFlowManager::Instance().IsChangingState();
}

} // namespace

// While this is false, waiting shows are carried out in request order, and Priority and
// OutrankedMode are not consulted.
bool UIPopupManager::PriorityQueueing = false;

UIPopupManager& UIPopupManager::Instance()
{
    static UIPopupManager instance;
    return instance;
}

UIPopupManager::UIPopupManager() = default;

UIPopupManager::~UIPopupManager() { Clear(); }

// ---- Registration and lookup ----------------------------------------------------------------

UIPopup* UIPopupManager::AddPopupFile(const std::string& fileOrName, const std::string& closeButton)
{
    PopupRegistration registration;
    registration.name = fileOrName;
    registration.closeButton = closeButton;
    return AddPopup(&registration);
}

// Registering a known name returns the existing popup untouched unless REG_UPDATE_EXISTING is set.
// The flags for transitions, warnings, keeping the panel and no background switch their option on
// and never off, so an update cannot clear one set earlier.
UIPopup* UIPopupManager::AddPopup(const PopupRegistration* registration)
{
    if (!registration) return nullptr;
    UIPopup* popup = GetPopup(registration->name, false, false);
    if (!popup) {
        popup = new UIPopup(registration->name, registration->closeButton);
        popups_.push_back(popup);
    } else if ((registration->flags & REG_UPDATE_EXISTING) == 0) {
        return popup;
    }

    const uint32_t flags = registration->flags;
    if (flags & REG_SHOW_DURING_TRANSITION) popup->ShowDuringTransition = true;
    if (flags & REG_HOLDS_WARNINGS) popup->HoldsWarnings = true;
    // For a DefaultOnly popup this switches CloseOnBack off while there is no default widget to
    // fire.
    if (flags & REG_CLOSE_ON_BACK) popup->CloseOnBack = !popup->DefaultOnly || popup->GetDefaultWidget() != nullptr;
    if (flags & REG_KEEP_PANEL) popup->KeepPanel = true;
    if (flags & REG_NO_BACKGROUND) popup->NoBackground = true;
    if ((flags & REG_CLOSE_ON_BACK_DEFAULT) && popup->DefaultOnly) {
        popup->CloseOnBack = popup->CloseOnBack && popup->GetDefaultWidget() != nullptr;
    }
    if (flags & REG_PRIORITY) popup->Priority = registration->priority;
    if (flags & REG_OUTRANKED_MODE) popup->OutrankedMode = registration->outrankedMode;
    if (flags & REG_SHOW_ANIMATION) popup->SetShowAnimation(registration->showAnimation, false);
    if (flags & REG_HIDE_ANIMATION) popup->SetHideAnimation(registration->hideAnimation, false);
    // Applied last, so a widget found here switches CloseOnBack on even when the flags above left
    // it off for want of a default widget.
    if (flags & REG_DEFAULT_WIDGET) {
        popup->SetDefaultWidget(popup->GetWidget(registration->defaultWidget), ui::UIWidget::EVENT_LMB_RELEASE);
    }
    return popup;
}

// Matches the popup's name or its panel file, ignoring case. With moveToEnd the match becomes the
// last in popups_, which shifts the indices of the popups behind it. Even with create the result
// can be null, for a refused name.
UIPopup* UIPopupManager::GetPopup(const std::string& name, bool moveToEnd, bool create)
{
    for (size_t i = 0; i < popups_.size(); ++i) {
        UIPopup* popup = popups_[i];
        if (!num::EqualsNoCase(popup->GetName(), name) && !num::EqualsNoCase(popup->GetPanelFile(), name)) continue;
        if (moveToEnd && popups_.size() >= 2) {
            popups_.erase(popups_.begin() + static_cast<std::ptrdiff_t>(i));
            popups_.push_back(popup);
        }
        return popup;
    }
    if (!create) return nullptr;
    // Tested on the bare name: once "ui/" stands in front, an absolute name such as "/a" would
    // read as the relative "ui//a.ui".
    if (UIPopup::IsRefusedPanelName(name)) {
        LOG_MSG(MSG_ERROR) << "Refused popup panel name outside the data folder: " << name;
        return nullptr;
    }
    return AddPopupFile("ui/" + name + ".ui", popup_widgets::kDefaultCloseButton);
}

// A panel the UI manager already knows wins; then no popup is created and the popup order is left
// alone.
ui::UIWidget* UIPopupManager::FindPanelOrPopup(const std::string& name, bool moveToEnd, bool create)
{
    if (ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(name)) return panel;
    UIPopup* popup = GetPopup(name, moveToEnd, create);
    return popup ? popup->GetPanel() : nullptr;
}

UIPopup* UIPopupManager::FindByPanel(const ui::UIWidget* panel) const
{
    // A popup without a live panel reports null too, so a null argument would otherwise match it.
    if (!panel) return nullptr;
    for (UIPopup* popup : popups_) {
        if (popup->GetPanel() == panel) return popup;
    }
    return nullptr;
}

// Shown popups are compared by panel index, the highest being the top. A popup whose panel is gone
// but whose animation object still runs counts with index -1, so it is returned just when no shown
// popup has a higher index. A forced popup wins without a test that it is shown.
UIPopup* UIPopupManager::GetTopPopup() const
{
    if (forcedTop_) return forcedTop_;
    const ui::UIManager& manager = ui::UIManager::Instance();
    UIPopup* best = nullptr;
    int32_t bestIndex = -1;
    for (UIPopup* popup : popups_) {
        if (!popup->IsShown()) continue;
        const ui::UIWidget* panel = popup->GetPanel();
        const int32_t index = panel ? manager.GetPanelIndex(panel) : -1;
        if (!best || index > bestIndex) {
            best = popup;
            bestIndex = index;
        }
    }
    return best;
}

int32_t UIPopupManager::CountOpenFlagged() const
{
    int32_t count = 0;
    for (const UIPopup* popup : popups_) {
        if (popup->HoldsWarnings && popup->IsShown()) ++count;
    }
    return count;
}

// Waiting shows are added to the returned count alone; outNoBackground covers popups already open.
int32_t UIPopupManager::CountOpenPopups(bool includeQueued, int32_t* outNoBackground) const
{
    int32_t count = 0;
    int32_t noBackground = 0;
    for (const UIPopup* popup : popups_) {
        if (!popup->IsShown()) continue;
        ++count;
        if (popup->NoBackground) ++noBackground;
    }
    if (outNoBackground) *outNoBackground = noBackground;
    if (includeQueued) count += static_cast<int32_t>(showRequests_.GetCount());
    return count;
}

// ---- Requests -------------------------------------------------------------------------------

bool UIPopupManager::IsChangingState() const
{
    return changingStateQuery_ ? changingStateQuery_() : UIPopupManagerDefaultChangingState();
}

// The state query comes last and is skipped for a popup that a transition could not hold anyway.
bool UIPopupManager::HoldsForTransition(const UIPopup* popup) const
{
    return HoldDuringTransitions && !popup->ShowDuringTransition && IsChangingState();
}

// Queues a show that a later request pass carries out. Null means nothing was queued: there is no
// popup, it has no panel, or a transition holds it. A held request is not remembered, so the
// caller has to ask again. A popup already shown or waiting is returned without a second request.
UIPopup* UIPopupManager::ShowPopup(const std::string& name, int32_t value1, int32_t value2, bool immediate,
                                   bool keepOnTop)
{
    UIPopup* popup = GetPopup(name, true, true);
    if (!popup || !popup->GetPanel()) return nullptr;
    if (HoldsForTransition(popup)) return nullptr;
    if (popup->IsShown() || showRequests_.Contains(name)) return popup;

    auto* request = new PopupData;
    request->name = name;
    request->value1 = value1;
    request->value2 = value2;
    request->immediate = immediate;
    request->keepOnTop = keepOnTop;
    // The count can repeat once a request is cancelled: with 0, 1 and 2 waiting, removing 0 leaves
    // two, and the next request gets 2 as well. The rising order value breaks that tie and later
    // identifies the request.
    request->sequence = static_cast<int32_t>(showRequests_.GetCount());
    request->priority = popup->Priority;
    request->outrankedMode = popup->OutrankedMode;
    request->order = nextOrder_++;
    if (!showRequests_.Add(name, request)) {
        delete request;
        return popup;
    }
    events_[EVENT_SHOW_REQUESTED].Fire(popup);
    return popup;
}

// A hide is queued when the popup is shown, has no hide waiting under this name and its panel has
// no active movers. A show still waiting under the name is dropped in either case, so a show
// followed by a hide before the next Update opens nothing.
void UIPopupManager::HidePopup(const std::string& name, int32_t value1, int32_t value2, bool immediate)
{
    UIPopup* popup = GetPopup(name, false, false);
    bool queued = false;
    if (popup && popup->IsShown() && !hideRequests_.Contains(name)) {
        const ui::UIWidget* panel = popup->GetPanel();
        if (!panel || !panel->HasActiveMovers()) {
            auto* request = new PopupData;
            request->name = name;
            request->value1 = value1;
            request->value2 = value2;
            request->immediate = immediate;
            request->sequence = static_cast<int32_t>(hideRequests_.GetCount());
            request->priority = popup->Priority;
            request->outrankedMode = popup->OutrankedMode;
            request->order = nextOrder_++;
            if (hideRequests_.Add(name, request)) {
                queued = true;
                events_[EVENT_HIDE_REQUESTED].Fire(popup);
            } else {
                delete request;
            }
        }
    }
    if (showRequests_.Contains(name)) {
        // With no hide queued by this call, the event and the hide happen here at once instead of
        // in the next pass.
        if (!queued && popup) {
            events_[EVENT_HIDE_REQUESTED].Fire(popup);
            popup->HideImmediately();
        }
        showRequests_.Remove(name);
    }
    // Otherwise Update would keep lifting the panel of a popup that is on its way out.
    if (popup && popup == forcedTop_) forcedTop_ = nullptr;
}

void UIPopupManager::CloseAll(bool animated, int32_t value1, int32_t value2)
{
    // Hiding may fire listeners that register popups: walk a copy.
    const std::vector<UIPopup*> popups = popups_;
    if (animated) {
        for (UIPopup* popup : popups) {
            // Busy popups are skipped: their queued steps or animation object run on.
            if (popup->IsShown() && !popup->IsBusy()) popup->Hide(value1, value2, false);
        }
        ui::UIWidget* background = LiveBackground();
        if (background && background->IsVisible()) FadeOutBackground();
    } else {
        for (UIPopup* popup : popups) popup->HideImmediately();
        if (ui::UIWidget* background = LiveBackground()) {
            background->DeleteMovers();
            background->SetVisible(false);
        }
    }
    forcedTop_ = nullptr;
    ReleaseMouseCapture();
}

void UIPopupManager::Clear()
{
    // The list is emptied before the deletes, so code reached from a popup's destructor finds no
    // half-destroyed popup in it. Requests hold names, not popup pointers, so they can go last.
    std::vector<UIPopup*> old;
    old.swap(popups_);
    // Nothing may point at a deleted popup afterwards.
    forcedTop_ = nullptr;
    yesNo_.clear();
    for (UIPopup* popup : old) delete popup;
    widgetPopups_.clear();
    showRequests_.Clear();
    hideRequests_.Clear();
}

// A widget opens one popup: the first registration stays, and a second is logged and ignored. The
// alive flag kept in the entry tells later calls whether the widget pointer still counts.
void UIPopupManager::SetWidgetPopup(ui::UIWidget* widget, const std::string& popupName, const ClickCallback& callback,
                                    int32_t value1, int32_t value2)
{
    if (!widget) return;
    // Entries of deleted widgets go: a new widget may take the same address.
    widgetPopups_.erase(std::remove_if(widgetPopups_.begin(), widgetPopups_.end(),
                                       [](const WidgetPopup& entry) { return !entry.alive || !*entry.alive; }),
                        widgetPopups_.end());
    for (const WidgetPopup& entry : widgetPopups_) {
        if (entry.widget == widget) {
            LOG_MSG(MSG_ERROR) << "There's already a popup registered for " << widget->GetName();
            return;
        }
    }
    WidgetPopup entry;
    entry.popupName = popupName;
    entry.widget = widget;
    entry.callback = callback;
    entry.value1 = value1;
    entry.value2 = value2;
    entry.alive = widget->GetAliveFlag();
    widgetPopups_.push_back(entry);
    widget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIPopupManager::OnWidgetPopupClickEvent);
}

// The callback runs before the popup is requested, so what it changes is in place when ShowPopup
// looks the popup up.
void UIPopupManager::OnWidgetPopupClick(int32_t event, ui::UIWidget* widget)
{
    (void)event;
    for (const WidgetPopup& entry : widgetPopups_) {
        if (entry.widget != widget || !entry.alive || !*entry.alive) continue;
        // The callback may register further widgets: keep what the request needs.
        const WidgetPopup found = entry;
        if (found.callback) found.callback(0);
        ShowPopup(found.popupName, found.value1, found.value2, false, false);
        return;
    }
}

void UIPopupManager::OnWidgetPopupClickEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIPopupManager*>(object)->OnWidgetPopupClick(event, widget);
}

// ---- Per frame ----------------------------------------------------------------------------

void UIPopupManager::Update(float dt)
{
    // Requests come first, so a popup shown now also gets its Update and its background in this
    // same frame.
    ProcessRequests();

    if (forcedTop_) {
        if (ui::UIWidget* panel = forcedTop_->GetPanel()) {
            ui::UIManager& manager = ui::UIManager::Instance();
            // The test spares a reordering of the panels when the right one is already on top.
            if (manager.GetTopPanel(true) != panel) manager.MovePanelToTop(panel);
        }
    }

    // Counted after the requests but before the popups update. If the last popup closes during its
    // own Update, the count is still above zero, yet UpdateBackground finds no shown popup to
    // anchor to and starts the fade-out.
    const int32_t openCount = CountOpenPopups(false, nullptr);
    // A popup's update may fire listeners that register popups: walk a copy.
    const std::vector<UIPopup*> popups = popups_;
    for (UIPopup* popup : popups) popup->Update(dt);
    UpdateBackground(openCount);
}

// Returns copies, so requests can be removed from the set, or added by listeners, while the caller
// walks the result.
std::vector<UIPopupManager::PopupData> UIPopupManager::SortedRequests(const RequestSet& set)
{
    std::vector<PopupData> out;
    out.reserve(set.GetCount());
    for (const auto& entry : set) {
        if (entry.second) out.push_back(*entry.second);
    }
    std::sort(out.begin(), out.end(), [](const PopupData& a, const PopupData& b) {
        if (a.sequence != b.sequence) return a.sequence < b.sequence;
        return a.order < b.order;
    });
    return out;
}

// The name alone is not enough, since a new request may stand under it; order tells the two apart.
// Removal comes before the work, so the same name can be requested again while this one is carried
// out.
bool UIPopupManager::TakeRequest(RequestSet& set, const PopupData& request)
{
    // A request cancelled or replaced by a listener during this pass is not carried out.
    const PopupData* pending = set.Find(request.name);
    if (!pending || pending->order != request.order) return false;
    set.Remove(request.name);
    return true;
}

void UIPopupManager::ProcessRequests()
{
    // Requests made while these are carried out wait for the next frame.
    const std::vector<PopupData> shows = SortedRequests(showRequests_);
    if (!PriorityQueueing) {
        for (const PopupData& request : shows) {
            if (TakeRequest(showRequests_, request)) ProcessShowRequest(request);
        }
    } else {
        // With nothing shown this stays at -1, and a request of priority 0 or more is not
        // outranked. The scan can stop at 2, as soon as a shown popup reaches it.
        int32_t highest = -1;
        for (const UIPopup* popup : popups_) {
            if (highest >= 2) break;
            if (popup->IsShown()) highest = std::max(highest, popup->Priority);
        }
        for (const PopupData& request : shows) {
            // With a popup of priority 1 open, a request of priority 0 stays queued in mode 0, is
            // dropped with a hidden event in mode 1, and opens in mode 2.
            const bool outranked = request.outrankedMode != 2 && request.priority < highest;
            if (outranked) {
                if (request.outrankedMode == 1 && TakeRequest(showRequests_, request)) {
                    events_[EVENT_HIDDEN].Fire(GetPopup(request.name, false, true));
                }
                continue;
            }
            if (!TakeRequest(showRequests_, request)) continue;
            // Later requests in this pass compare against the one just taken: with nothing open, a
            // show of priority 1 raises this from -1 to 1, and a following one of priority 0 is
            // outranked.
            highest = std::max(highest, request.priority);
            ProcessShowRequest(request);
        }
    }

    // Collected after the shows have run, so a hide requested by their listeners is still carried
    // out in this frame.
    const std::vector<PopupData> hides = SortedRequests(hideRequests_);
    for (const PopupData& request : hides) {
        if (TakeRequest(hideRequests_, request)) ProcessHideRequest(request);
    }
}

void UIPopupManager::ProcessShowRequest(const PopupData& request)
{
    UIPopup* popup = GetPopup(request.name, false, true);
    if (!popup) return;
    // This raises the background to the top of the panels; UpdateBackground settles it before the
    // right popup panel later in the frame.
    if (LiveBackground() && !popup->NoBackground) BringInBackground(request.immediate);
    UIPopupRestartSpriteAnimations(popup->GetPanel());
    popup->Show(request.value1, request.value2, request.immediate);
    if (request.keepOnTop) forcedTop_ = popup;
    ReleaseMouseCapture();
    // A tip of the screen below would stay drawn over the new popup.
    ui::UIManager::Instance().CloseTip();
}

void UIPopupManager::ProcessHideRequest(const PopupData& request)
{
    UIPopup* popup = GetPopup(request.name, false, false);
    if (!popup) return;
    const ui::UIWidget* panel = popup->GetPanel();
    // Tested again because things may have changed since the request was made. A hide that no
    // longer fits is lost, as TakeRequest has already removed it.
    if (!panel || !popup->IsShown() || panel->HasActiveMovers()) return;
    ui::UIWidget* background = LiveBackground();
    // Must come before Hide: the adjustment looks for this popup among the shown ones, and an
    // immediate hide could already have taken it out.
    if (background && background->IsVisible()) AdjustBackgroundForHide(popup);
    popup->Hide(request.value1, request.value2, request.immediate);
    if (forcedTop_ == popup) forcedTop_ = nullptr;
    ReleaseMouseCapture();
}

void UIPopupManager::DrawAnimations()
{
    for (UIPopup* popup : popups_) popup->DrawAnimation();
}

void UIPopupManager::Navigate(int32_t horizontal, int32_t vertical, int32_t action)
{
    // The first shown popup in list order takes the input and the walk ends there; panel order and
    // forcedTop_ are not consulted.
    for (UIPopup* popup : popups_) {
        if (!popup->IsShown()) continue;
        popup->Navigate(horizontal, vertical, action);
        return;
    }
}

// Finds the popup the back key would close and, on a live call with ModalPopups or force, closes
// it. The result says whether the key is claimed. A query closes nothing and ignores mouse
// capture, while on a live call a captured mouse leaves no target.
bool UIPopupManager::HandleBackKey(bool queryOnly, UIPopup** outTarget, bool force)
{
    const bool live = !queryOnly;
    const bool act = live && (ModalPopups || force);

    UIPopup* target = nullptr;
    if (!(live && ui::UIManager::Instance().GetCaptureWidget())) {
        UIPopup* candidate = forcedTop_ ? forcedTop_ : GetTopPopup();
        if (candidate && candidate->CloseOnBack && !candidate->IsBusy()) target = candidate;
    }
    if (outTarget) *outTarget = target;

    if (!target) {
        if (!live) return false;
        // The key is also claimed while a show waits or a popup is busy, so a press in the middle
        // of opening or closing is not passed on as unused.
        if (!showRequests_.IsEmpty()) return true;
        return std::any_of(popups_.begin(), popups_.end(), [](const UIPopup* popup) { return popup->IsBusy(); });
    }

    // A prompt or yes/no popup with a callback but no default widget has no answer to give for the
    // back key. A live press is claimed without closing it, and a query returns false.
    if (!target->GetDefaultWidget()) {
        if (promptCallback_ && target == GetPopup(popup_widgets::kPromptPanel, false, false)) return live;
        if (const YesNoState* state = FindYesNoState(target)) {
            if (state->yesCallback || state->noCallback) return live;
        }
    }

    if (act) {
        ui::UIWidget* fallback = target->GetDefaultWidget();
        // The default widget's event stands in for closing; the popup is hidden here when there is
        // no such widget or FireEvent returns false.
        if (fallback && fallback->FireEvent(target->GetDefaultEvent())) return true;
        HidePopup(target->GetName(), 0, 0, false);
    }
    return true;
}

// ---- Shared background ----------------------------------------------------------------------

void UIPopupManager::SetBackground(ui::UIWidget* background)
{
    // The widget is not owned here; keeping its alive flag is what lets LiveBackground return null
    // after the widget has been deleted.
    background_ = background;
    backgroundAlive_ = background ? background->GetAliveFlag() : nullptr;
}

ui::UIWidget* UIPopupManager::LiveBackground() const
{
    return background_ && backgroundAlive_ && *backgroundAlive_ ? background_ : nullptr;
}

// A fade starts from the alpha now on screen, so a show during a fade-out turns it round without a
// jump: caught at 0.3 with a target alpha of 0.8, it runs from 0.3 to 0.8. A visible background
// without movers keeps its colour and is just moved to the top.
void UIPopupManager::BringInBackground(bool immediate)
{
    ui::UIWidget* background = LiveBackground();
    if (!background) return;
    if (!background->IsVisible() || background->HasMovers()) {
        const float alpha = background->IsVisible() ? UIPopupManagerAlphaOf(background) : 0.0f;
        background->DeleteMovers();
        background->SetVisible(true);
        const math::Vec4& dim = backgroundColor_;
        if (immediate) {
            background->SetColor(dim.x, dim.y, dim.z, dim.w);
        } else {
            background->SetColor(dim.x, dim.y, dim.z, alpha);
            UIXFade::Create(background, 0.0f, backgroundFadeTime_, math::Vec2(alpha, dim.w));
        }
        UIPopupRestartSpriteAnimations(background);
    }
    ui::UIManager::Instance().MovePanelToTop(background);
}

// Replaces the steps in progress, so a half-finished fade-in goes down from its current alpha. The
// background still counts as visible until the hide step queued behind the fade has run.
void UIPopupManager::FadeOutBackground()
{
    ui::UIWidget* background = LiveBackground();
    if (!background || !background->IsVisible()) return;
    const float alpha = UIPopupManagerAlphaOf(background);
    background->DeleteMovers();
    UIXFade::Create(background, 0.0f, backgroundFadeTime_, math::Vec2(alpha, 0.0f));
    UIHide::Create(background);
}

// Acts when the popup being hidden is the last shown one in popups_ that uses the background. A
// shown popup after it in the list is then a NoBackground one, and the moves leave, from bottom to
// top, the background, that popup and the panel being hidden.
void UIPopupManager::AdjustBackgroundForHide(UIPopup* hidden)
{
    ui::UIWidget* background = LiveBackground();
    if (!background || !background->IsVisible()) return;
    UIPopup* last = nullptr;
    size_t lastIndex = 0;
    for (size_t i = popups_.size(); i-- > 0;) {
        if (popups_[i]->IsShown() && !popups_[i]->NoBackground) {
            last = popups_[i];
            lastIndex = i;
            break;
        }
    }
    if (last != hidden) return;
    for (size_t i = lastIndex + 1; i < popups_.size(); ++i) {
        UIPopup* following = popups_[i];
        if (!following->IsShown() || !following->GetPanel()) continue;
        ui::UIManager& manager = ui::UIManager::Instance();
        manager.MovePanelToTop(background);
        manager.MovePanelToTop(following->GetPanel());
        if (ui::UIWidget* panel = hidden->GetPanel()) manager.MovePanelToTop(panel);
        return;
    }
}

void UIPopupManager::UpdateBackground(int32_t openCount)
{
    ui::UIWidget* background = LiveBackground();
    if (!background || !background->IsVisible()) return;
    if (HideBackground) {
        background->SetVisible(false);
        return;
    }
    if (openCount > 0) {
        ui::UIManager& manager = ui::UIManager::Instance();
        ui::UIWidget* anchor = nullptr;
        // A forced popup that uses the background is the anchor whatever its panel index;
        // otherwise it is the shown panel with the highest index, passing over NoBackground
        // popups.
        if (forcedTop_ && forcedTop_->IsShown() && !forcedTop_->NoBackground) {
            anchor = forcedTop_->GetPanel();
        } else {
            int32_t bestIndex = -1;
            for (UIPopup* popup : popups_) {
                ui::UIWidget* panel = popup->GetPanel();
                if (!panel || popup->NoBackground || !popup->IsShown()) continue;
                const int32_t index = manager.GetPanelIndex(panel);
                if (index > bestIndex) {
                    bestIndex = index;
                    anchor = panel;
                }
            }
        }
        if (anchor) {
            manager.MovePanelBefore(background, anchor);
            return;
        }
    }
    // Reached when no shown popup wants the background, even if NoBackground popups are open.
    // Movers mean a fade is still running, and restarting it every frame would keep it from
    // ending.
    if (!background->HasMovers()) FadeOutBackground();
}

void UIPopupManager::ReleaseMouseCapture()
{
    // Existing can give null, in which case there is no capture to release.
    if (ui::UIManager* manager = ui::UIManager::Existing()) manager->ReleaseCapture(nullptr);
}

// ---- Events and tests -------------------------------------------------------------------------

num::NotifyEvent<UIPopup>* UIPopupManager::GetEvent(int32_t index)
{
    // Valid indices run from 0 to EVENT_COUNT - 1; others give null, so callers must test the
    // result.
    return index < 0 || index >= EVENT_COUNT ? nullptr : &events_[index];
}

void UIPopupManager::ResetForTests()
{
    // Clear handles popups, requests and widget links; the settings are put back one by one, so a
    // new setting needs its own line here. nextOrder_ runs on, as its values need only rise.
    Clear();
    yesNoPanelName_.clear();
    promptCallback_.Clear();
    SetBackground(nullptr);
    backgroundColor_ = math::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    backgroundFadeTime_ = 0.5f;
    showFactory_ = nullptr;
    hideFactory_ = nullptr;
    changingStateQuery_ = nullptr;
    HideBackground = false;
    ModalPopups = false;
    AcceptEnter = false;
    HoldDuringTransitions = true;
    PriorityQueueing = false;
    for (auto& event : events_) event.Clear();
}

} // namespace gameflow
