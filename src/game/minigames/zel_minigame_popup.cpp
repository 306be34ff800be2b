#include "game/minigames/zel_minigame_popup.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_util.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/draw2d.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/level/hst_level.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"

namespace {

// How far the screen's shape may differ from the layout's before the loader refits a panel.
constexpr float kAspectTolerance = 0.05f;

// The loader fits a panel's widgets to the screen's shape around the screen's centre, all but
// the panel itself, which keeps the place and size its file gives. For a panel that becomes a
// child of another that leaves its contents off their place in it: here the panel takes the
// same fit, and its contents keep their places in the fitted panel.
void FitPanelLikeItsContents(ui::UIWidget* panel)
{
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || panel->GetSourceFile().empty() || !script::ScriptHelper::DoFile(L, panel->GetSourceFile())) return;
    const script::LuaObject system = script::ScriptHelper::GetGlobal(L, "System");
    const int32_t width = script::ScriptHelper::GetTableInt(system, "AssetWidth", 0);
    const int32_t height = script::ScriptHelper::GetTableInt(system, "AssetHeight", 0);
    if (width <= 0 || height <= 0) return;
    math::Vec2 at = panel->GetScreenPosition();
    math::Vec2 size = panel->GetSize();
    if (!gfx::AspectFitQuad(static_cast<uint32_t>(width), static_cast<uint32_t>(height), gfx::GetScreenWidth(),
                            gfx::GetScreenHeight(), at, size, kAspectTolerance)) {
        return;
    }
    // The contents were fitted against the panel at its fitted place; they follow it from there.
    const math::Vec2 back = panel->GetScreenPosition() - at;
    std::vector<std::pair<ui::UIWidget*, std::shared_ptr<const bool>>> children;
    for (auto& entry : *panel) {
        if (entry.item && !entry.item->IsFloating()) children.emplace_back(entry.item, entry.item->GetAliveFlag());
    }
    for (auto& [child, alive] : children) {
        if (*alive) child->SetScreenPosition(child->GetScreenPosition() + back);
    }
    panel->SetSize(size);
}

} // namespace

// ---- Control widget --------------------------------------------------------------------------

ZELMinigameWidget::ZELMinigameWidget(ui::UIWidget* parent, const std::string& name, ZELMinigame* game)
    : ui::UIWidget(parent, name), game_(game)
{
}

bool ZELMinigameWidget::Render(bool force)
{
    const bool drew = ui::UIWidget::Render(force);
    if (!IsVisible() && !force) return drew;
    if (game_) game_->Render(GetScreenPosition(), GetSize());
    hst::HSTLevel* level = game_ ? game_->GetLevel() : nullptr;
    // The tip is drawn over the game, which covers the level's own drawing of it.
    if (hst::HSTTipPopup* tip = level ? level->GetTipPopup() : nullptr) {
        if (tip->IsOpen()) tip->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    }
    return drew;
}

bool ZELMinigameWidget::OnMouseMove(const math::Vec2& previous, const math::Vec2& point)
{
    if (!IsVisible()) return false;
    ui::UIWidget::OnMouseMove(previous, point);
    return game_ ? game_->OnPointerDrag(previous, point) : false;
}

bool ZELMinigameWidget::OnMousePress(const math::Vec2& point, int32_t button)
{
    if (!IsVisible() || button != 0) return false;
    hst::HSTLevel* level = game_ ? game_->GetLevel() : nullptr;
    hst::HSTTipPopup* tip = level ? level->GetTipPopup() : nullptr;
    // The tip's window may reach past the play area: a press on its OK there closes it too.
    const bool onTip = tip && tip->IsOpen() && tip->HitTest(point);
    if (!HitTest(point) && !onTip) return false;
    // Before the popup stands the press is the salon's, which the player still sees round it.
    if (game_ && game_->IsComingIn()) return false;
    if (game_ && game_->IsTipOpen() && level) {
        // The press only closes the tip; the level stays paused under the game.
        level->CloseTipPopup();
        level->PauseObjects();
        return true;
    }
    if (!game_) return false;
    pressed_ = true;
    game_->OnPointerPick(point);
    game_->OnPointerDown(point);
    return true;
}

bool ZELMinigameWidget::OnDoubleClick(const math::Vec2& point, int32_t button)
{
    if (!IsVisible() || button != 0 || !HitTest(point) || !game_ || game_->IsComingIn()) return false;
    game_->OnPointerEvent8(point);
    // The second press of a quick rub is a press all the same: the button is down, so the
    // stroke it starts paints, and its release ends in the game.
    pressed_ = true;
    game_->OnPointerDown(point);
    return true;
}

bool ZELMinigameWidget::OnMouseUp(const math::Vec2& point, int32_t button)
{
    if (!IsVisible() || button != 0) return false;
    const bool hit = HitTest(point);
    if (!pressed_ && !hit) return false;
    pressed_ = false;
    if (game_) game_->OnPointerUp(point);
    return hit;
}

bool ZELMinigameWidget::TakeReleaseAfterClose(const math::Vec2& point)
{
    if (!pressed_ || IsVisibleInTree()) return false;
    pressed_ = false;
    if (game_) game_->OnPointerUp(point);
    return true;
}

// ---- Popup -----------------------------------------------------------------------------------

ZELMinigamePopup::ZELMinigamePopup(ZELMinigame* game)
    : hst::HSTPopup(nullptr, true, true, true), game_(game)
{
    if (game_) SetLevel(game_->GetLevel());
    panelName_ = game_ ? game_->GetBasePanelName() : std::string();
    if (panelName_.empty()) panelName_ = "minigame";
}

ZELMinigamePopup::~ZELMinigamePopup()
{
    ui::UIManager* manager = ui::UIManager::Existing();
    if (manager && GetRoot()) {
        ClearPanelEvents();
        ZELUtil::DestroyWidget(GetControl());
        ZELUtil::DestroyWidget(GetGamePanel());
    }
}

float& ZELMinigamePopup::PreviousRemaining()
{
    static float previous = 1.0f;
    return previous;
}

ui::UIWidget* ZELMinigamePopup::Alive(ui::UIWidget* widget, const AliveFlag& flag)
{
    return widget && flag && *flag ? widget : nullptr;
}

ui::UIWidget* ZELMinigamePopup::GetRoot() const { return Alive(root_, rootAlive_); }
ui::UIWidget* ZELMinigamePopup::GetPlayAreaFrame() const { return Alive(frame_, frameAlive_); }
ui::UIWidget* ZELMinigamePopup::GetGamePanel() const { return Alive(gamePanel_, gamePanelAlive_); }
ZELMinigameWidget* ZELMinigamePopup::GetControl() const
{
    return static_cast<ZELMinigameWidget*>(Alive(control_, controlAlive_));
}
ui::UIProgress* ZELMinigamePopup::GetTimerBar() const
{
    return static_cast<ui::UIProgress*>(Alive(timerBar_, timerAlive_));
}
ui::UIWidget* ZELMinigamePopup::GetHeart(int32_t index) const
{
    if (index < 0 || index > 2) return nullptr;
    return Alive(hearts_[index], heartsAlive_[index]);
}

bool ZELMinigamePopup::IsOpen() const
{
    const ui::UIWidget* root = GetRoot();
    return root && root->IsVisible();
}

bool ZELMinigamePopup::IsSettling() const
{
    const ui::UIWidget* root = GetRoot();
    if (!root) return false;
    // A game opened during the level's tick shows after the manager's turn of that frame: until
    // the next one its panel stands still, yet its show animation has not begun.
    return gameflow::UIPopupManager::Instance().IsShowPending(panelName_) || root->HasActiveMovers();
}

bool ZELMinigamePopup::InitPlayArea(const std::string& gamePanel)
{
    if (GetRoot()) return true;
    gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(panelName_, false, true);
    ui::UIWidget* root = popup ? popup->GetPanel() : nullptr;
    if (!root) {
        LOG_MSG(MSG_BADDATA) << "Failed to initialize minigame's popup \"" << panelName_ << "\"";
        return false;
    }
    root_ = root;
    rootAlive_ = root->GetAliveFlag();

    ui::UIWidget* host = root;
    math::Vec2 areaSize = root->GetSize();
    if (ui::UIWidget* frame = root->FindChild("mg_panel")) {
        frame_ = frame;
        frameAlive_ = frame->GetAliveFlag();
        areaSize = frame->GetSize();
        if (!gamePanel.empty()) LoadGamePanel(gamePanel);
        if (ui::UIWidget* panel = GetGamePanel()) {
            panel->SetVisible(false);
            ui::UIWidget* playArea = panel->FindChild("play_area");
            host = playArea ? playArea : frame;
        }
    } else {
        if (root->GetCount() == 1) host = root->begin()->item;
        areaSize = host->GetSize();
    }

    ZELMinigameWidget* control = CreatePlayWidget(kControlName);
    if (control) {
        control->Create(kControlName, math::Vec2(0.0f, 0.0f), areaSize);
        host->AddChild(control);
        control->SetVisible(false);
        control->SetPosition(math::Vec2(0.0f, 0.0f));
        control->SetSize(areaSize);
        control_ = control;
        controlAlive_ = control->GetAliveFlag();
    }

    auto* bar = dynamic_cast<ui::UIProgress*>(root->FindChild("timer_progress"));
    if (bar) {
        timerBar_ = bar;
        timerAlive_ = bar->GetAliveFlag();
    }
    for (int32_t i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "heart%d", static_cast<int>(i + 1));
        if (ui::UIWidget* heart = root->FindChild(name)) {
            // The base panel is loaded once and outlives its games: a heart the last game let
            // shrink away must not become this game's heart size.
            heart->RestoreLayout();
            hearts_[i] = heart;
            heartsAlive_[i] = heart->GetAliveFlag();
            heartSize_[i] = heart->GetSize();
            heartAt_[i] = heart->GetScreenPosition();
            // Kept against the bar, which moves with the panel as it slides in.
            heartRise_[i] = bar ? heartAt_[i].y - bar->GetScreenPosition().y : 0.0f;
        }
    }
    return true;
}

bool ZELMinigamePopup::LoadGamePanel(const std::string& name)
{
    ui::UIWidget* frame = GetPlayAreaFrame();
    if (!frame || name.empty()) return false;
    const std::string file = "ui/" + name + ".ui";
    ui::UIWidget* panel = vfs::IsDataRelative(file) ? ui::UIManager::Instance().AddPanel(file) : nullptr;
    // A game panel that is the host itself (or holds the frame) would become its own child.
    for (const ui::UIWidget* up = frame; panel && up; up = up->GetParent()) {
        if (up == panel) {
            LOG_MSG(MSG_BADDATA) << "Minigame's UI panel \"" << name << "\" is its host panel";
            return false;
        }
    }
    if (!panel) {
        LOG_MSG(MSG_BADDATA) << "Failed to load minigame's UI panel \"" << name << "\"";
        return false;
    }
    ui::UIManager::Instance().RemovePanel(panel, false);
    frame->AddChild(panel);
    FitPanelLikeItsContents(panel);
    panel->SetPosition((frame->GetSize() - panel->GetSize()) * 0.5f);
    gamePanel_ = panel;
    gamePanelAlive_ = panel->GetAliveFlag();
    return true;
}

ZELMinigameWidget* ZELMinigamePopup::CreatePlayWidget(const std::string& name)
{
    return new ZELMinigameWidget(nullptr, name, game_);
}

void ZELMinigamePopup::ClearPanelEvents()
{
    if (ui::UIWidget* root = GetRoot()) root->ClearEvents(true);
}

void ZELMinigamePopup::Show()
{
    if (ui::UIWidget* panel = GetGamePanel()) panel->SetVisible(true);
    if (ZELMinigameWidget* control = GetControl()) control->SetVisible(true);
    // The pause flag is the base's; a game without the flag leaves the level running.
    SetPausesLevel(game_ ? game_->PausesLevel() : true);
    PreviousRemaining() = 1.0f;
    hst::HSTPopup::Show();
    // The manager's panel is ours even when the popup's request is still queued.
    if (ui::UIWidget* root = GetRoot()) root->SetVisible(true);
}

void ZELMinigamePopup::Hide()
{
    const bool wasOpen = IsOpen();
    ClearPanelEvents();
    if (ZELMinigameWidget* control = GetControl()) control->SetVisible(false);
    if (ui::UIWidget* panel = GetGamePanel()) panel->SetVisible(false);
    if (wasOpen && game_) game_->Restart();
    hst::HSTPopup::Hide();
    if (ui::UIWidget* root = GetRoot()) root->SetVisible(false);
}

void ZELMinigamePopup::UpdateTimer(float progress, int32_t* hearts)
{
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (hearts) *hearts = 0;
    ui::UIProgress* bar = GetTimerBar();
    if (bar) bar->SetProgress(progress, false);
    const float remaining = 1.0f - progress;
    float& previous = PreviousRemaining();
    for (int32_t i = 0; i < 3; ++i) {
        const float t = kHeartThresholds[i];
        const bool lit = remaining > t;
        if (lit && hearts) *hearts = i + 1;
        ui::UIWidget* heart = GetHeart(i);
        if (!heart) continue;
        heart->SetVisible(lit);
        if (!lit) continue;
        const math::Vec2 design = heartSize_[i];
        math::Vec2 centre = heartAt_[i] + design * 0.5f;
        if (bar) {
            const math::Vec2 barAt = bar->GetScreenPosition();
            centre = barAt + math::Vec2((t - 0.02f) * bar->GetSize().x, heartRise_[i]) + design * 0.5f;
            // The heart shrinks away over the last hundredth of its band.
            const float s = remaining > t + 0.01f ? 1.0f : (remaining - t) / 0.02f;
            const math::Vec2 size = design * s;
            heart->SetSize(size);
            heart->SetScreenPosition(centre - size * 0.5f);
        }
        if (previous > t + 0.01f && t + 0.01f >= remaining) {
            const vfx::SFXHandle effect = vfx::VFXSystem::Instance().Play("fx_heartbreak", 1.0f, centre, 0.0f, false);
            if (game_) game_->KeepOverlayEffect(effect);
        }
    }
    previous = remaining;
}
