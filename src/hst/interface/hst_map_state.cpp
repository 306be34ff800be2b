/*
 * Runs the map screen as a state of the game flow and connects the map, its overlay panel and the
 * player's input. The map and overlay are built on the first entry and kept; each entry then
 * refreshes them from the profile and saves the game. Every update ticks the map first and then
 * lays the day keys over its new view. Mouse events go to the base state and then to the map,
 * while Esc is first offered to an open level popup and then to the main menu.
 */
#include "hst/interface/hst_map_state.h"

#include "app/game_application.h"
#include "app/game_rms.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/transition_manager.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_config.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_ui.h"
#include "hst/interface/hst_replay_level_ui.h"
#include "hst/interface/hst_start_level_ui.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "scene/background/bg_scene.h"
#include "ui/ui_widget.h"

namespace hst {

HSTMapState::HSTMapState(camera::FbCamera* camera) : gameflow::UIState(camera)
{
    // The map is the whole picture; the state's own scene stays unused.
    SetSceneOff(true);
}

HSTMapState::~HSTMapState()
{
    overlay_.reset();
    map_.reset();
}

// Gives null if the game's map state is not of this type.
HSTMapState* HSTMapState::Find() { return dynamic_cast<HSTMapState*>(FindMapState()); }

HSTMap* HSTMapState::CreateMap()
{
    map_.reset(HSTConfig::Instance().CreateMap());
    if (!map_) return nullptr;
    map_->Init();
    // Made current only after Init, so code that asks for the current map finds a prepared one.
    HSTMap::SetCurrent(map_.get());
    return map_.get();
}

HSTMap* HSTMapState::GetMap()
{
    if (!map_) CreateMap();
    return map_.get();
}

void HSTMapState::SetupScreen()
{
    // The view is reset only for a map made here. One already created through GetMap keeps its
    // view.
    if (!map_ && CreateMap()) map_->ResetView();
    AddPanelNoScene(kPanelFile);
    overlay_.reset(HSTConfig::Instance().CreateMapUI());
    needsSetup_ = false;
}

gameflow::Achievements* HSTMapState::GetAchievementSystem() const
{
    GameApp* application = GameApp::GetInstance();
    return application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
}

void HSTMapState::TickAchievements(float dt)
{
    if (gameflow::Achievements* achievements = GetAchievementSystem()) achievements->Update(dt);
}

void HSTMapState::SaveGame()
{
    GameApp* application = GameApp::GetInstance();
    if (GameRMS* store = application ? application->GetGameRMS() : nullptr) store->Save();
}

bool HSTMapState::OnEnter()
{
    background::BGScene::SetRescaleTiles(true);
    if (needsSetup_) SetupScreen();
    gameflow::UIState::OnEnter();
    if (map_) {
        map_->RefreshMapDecals();
        // Only the first entry places the avatar directly; on later ones it may walk to its
        // target. This is why entries_ is raised afterwards.
        map_->Refresh(entries_ == 0);
    }
    if (overlay_) {
        overlay_->Refresh();
        overlay_->Show();
    }
    if (gameflow::Achievements* achievements = GetAchievementSystem()) achievements->SetPopupHold(false);
    ++entries_;
    keysToDay_ = true;
    UpdateDayKeys();
    // Saved after the refresh, which may have changed the last visited level.
    SaveGame();
    return true;
}

bool HSTMapState::OnExit()
{
    if (overlay_) overlay_->Hide();
    return gameflow::UIState::OnExit();
}

bool HSTMapState::Update(float dt)
{
    if (!gameflow::UIState::Update(dt)) return false;
    if (map_) map_->Tick(dt);
    UpdateDayKeys();
    TickAchievements(dt);
    return true;
}

// Keeps the day widgets in place and, when keysToDay_ is set, moves the keyboard focus to the
// avatar's day once. An open popup sets the flag again, so the focus returns to the day after the
// popup closes.
void HSTMapState::UpdateDayKeys()
{
    ui::UIWidget* panel = overlay_ ? overlay_->GetPanel() : nullptr;
    if (!map_ || !panel) return;
    map_->UpdateDayKeys(panel, kKeysAfterDays);
    if (gameflow::UIPopupManager::Instance().CountOpenPopups(true, nullptr) != 0) {
        keysToDay_ = true;
        return;
    }
    if (!keysToDay_) return;
    // A choice still pending is preferred, because during a walk target_ may name the earlier
    // node.
    const int32_t day = map_->GetPendingWaypoint() != HSTMap::kNoPending ? map_->GetPendingWaypoint()
                                                                         : map_->GetTargetWaypoint();
    if (ui::UIWidget* key = HSTMap::FindDayKey(panel, day); key && key->IsVisible()) {
        ui::UIManager& ui = ui::UIManager::Instance();
        // The old widget's mouse state is reset so that two widgets do not look selected.
        if (ui::UIWidget* old = ui.GetNavigationWidget(); old && old != key) old->SetMouseState(0);
        ui.SetNavigationWidget(key);
    }
    // Cleared even if no key was found; otherwise every frame would pull the focus back from where
    // the player moved it.
    keysToDay_ = false;
}

bool HSTMapState::TransitionUpdate(float dt)
{
    gameflow::UIState::TransitionUpdate(dt);
    // The map keeps moving during a screen transition, but the day keys are not updated until the
    // next normal update.
    if (map_) map_->Tick(dt);
    TickAchievements(dt);
    return true;
}

bool HSTMapState::RenderBelowUI()
{
    if (map_) map_->Render();
    return true;
}

void HSTMapState::OnMousePress(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMousePress(button, state);
    if (map_) map_->OnMouseDown(button.code, state.position);
}

void HSTMapState::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMouseRelease(button, state);
    if (map_) map_->OnMouseUp(button.code, state.position);
}

void HSTMapState::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    gameflow::UIState::OnMouseMove(oldPosition, newPosition);
    if (map_) map_->OnMouseMove(oldPosition, newPosition);
}

void HSTMapState::OnMouseWheel(int32_t direction, const input::MouseState& state)
{
    gameflow::UIState::OnMouseWheel(direction, state);
    if (map_) map_->OnMouseWheel(direction, state.position);
}

void HSTMapState::OnKeyDown(const input::KeyState& key)
{
    // Esc closes the start or replay screen as its close button does; the popup manager alone
    // would only swallow the key.
    if (key.code == input::vk::Escape && map_) {
        for (HSTStageIntroUI* screen : {static_cast<HSTStageIntroUI*>(map_->GetStartLevelPopup()),
                                        static_cast<HSTStageIntroUI*>(map_->GetReplayLevelPopup())}) {
            if (!screen || !screen->IsOpen()) continue;
            screen->OnClose(ui::UIWidget::EVENT_LMB_RELEASE, nullptr);
            // One press closes one screen. Without this return the same key could go on to leave
            // the map.
            return;
        }
    }
    // Esc leaves the map as its menu button does, once no screen over it takes the key: with
    // the keyboard alone the map was a dead end.
    if (key.code == input::vk::Escape && overlay_ &&
        gameflow::UIPopupManager::Instance().CountOpenPopups(true, nullptr) == 0) {
        overlay_->GoToMainMenu();
        return;
    }
    gameflow::UIState::OnKeyDown(key);
    if (map_) map_->OnKeyDown(key.code);
}

void HSTMapState::OnKeyHeld(const input::KeyState& key)
{
    gameflow::UIState::OnKeyHeld(key);
    if (map_) map_->OnKeyEvent(key.code);
}

} // namespace hst
