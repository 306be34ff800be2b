#include "game/screens/zel_game_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/game_application.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/timer.h"
#include "game/rules/zel_actor.h"
#include "game/dev/zel_actor_test_state.h"
#include "scene/background/bg_scene.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_data.h"
#include "game/screens/zel_fade_panel.h"
#include "game/screens/zel_keys.h"
#include "game/rules/zel_level.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_util.h"
#include "gameflow/game_flow_manager.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/interface/hst_debug.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/world/hst_obj.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"

namespace {

ZELGameState* g_gameState = nullptr;
// The loading overlay's clock: its last frame and the last progress call, in timer seconds.
float g_lastOverlayFrame = 0.0f;
float g_lastProgressCall = 0.0f;
// F8's position in the mini-game table; -1 before the first press.
int32_t g_minigameCycle = -1;

constexpr const char* kLoadingIcon = "clover_leaf_loading";
constexpr const char* kTimerFull = "minigametimer_full";
constexpr const char* kTimerEmpty = "minigametimer_empty";
constexpr const char* kOverlayFont = "StoryFont4";
constexpr const char* kCustomerActor = "customer";

// The tables a day cannot run without: without its actors the salon stays empty, without its
// clients, their logic, the props, the items, what each station takes orders for or the
// services ordered there nobody comes or nothing can be served; without its upgrades the shop
// is skipped and the player's bought upgrades are missing from the salon.
struct DayTable {
    const char* file;
    bool (*read)();
};
template <class Table>
bool DayTableRead()
{
    return Table::Instance().HasReadRecords();
}
template <class Table>
bool GameTableRead()
{
    return !Table::Get().GetList().empty();
}
constexpr DayTable kDayTables[] = {
    {hst::HSTActorData::kFile, &DayTableRead<hst::HSTActorData>},
    {hst::HSTCustomerGroupData::kFile, &DayTableRead<hst::HSTCustomerGroupData>},
    {hst::HSTCustomerLogicData::kFile, &DayTableRead<hst::HSTCustomerLogicData>},
    {hst::HSTPropData::kFile, &DayTableRead<hst::HSTPropData>},
    {hst::HSTPropStateData::kFile, &DayTableRead<hst::HSTPropStateData>},
    {hst::HSTItemData::kFile, &DayTableRead<hst::HSTItemData>},
    {hst::HSTServicePropOrderData::kFile, &DayTableRead<hst::HSTServicePropOrderData>},
    {ZELServiceData::kFile, &GameTableRead<ZELServiceData>},
    {hst::HSTUpgradeData::kFile, &DayTableRead<hst::HSTUpgradeData>},
};

// The first of those tables whose last load gave no record; null when every one did.
const char* UnreadDayTable()
{
    for (const DayTable& table : kDayTables) {
        if (!table.read()) return table.file;
    }
    return nullptr;
}

// The stage's walk graph, when it names one that gave no waypoint: nobody could walk to a chair
// and the day would run its clock in a stuck salon. Empty when the graph is there.
std::string UnreadWaypoints(ZELLevel& level)
{
    const hst::HSTStageInfo* stage = level.GetStage();
    if (!stage || stage->WaypointsFile.empty()) return std::string();
    return level.GetWaypoints(hst::HSTWP::kBasic).Empty() ? stage->WaypointsFile : std::string();
}

} // namespace

ZELGameState::ZELGameState(camera::FbCamera* camera) : gameflow::UIState(camera)
{
    // The level is the whole picture.
    SetSceneOff(true);
    g_gameState = this;
    loadingIcon_.SetImage(kLoadingIcon);
    timerFull_.SetImage(kTimerFull);
    timerEmpty_.SetImage(kTimerEmpty);
}

ZELGameState::~ZELGameState()
{
    level_.reset();
    if (g_gameState == this) g_gameState = nullptr;
}

ZELGameState* ZELGameState::GetInstance() { return g_gameState; }

bool ZELGameState::FitWorldBox(const math::Vec2& worldMin, const math::Vec2& worldMax, const math::Vec2& areaMin,
                               const math::Vec2& areaMax, View& out)
{
    const math::Vec2 world = worldMax - worldMin;
    const math::Vec2 area = areaMax - areaMin;
    if (!(world.x > 0.0f && world.y > 0.0f && area.x > 0.0f && area.y > 0.0f)) return false;
    if (!std::isfinite(world.x) || !std::isfinite(world.y)) return false;
    // Screen and world units are fractions of one screen, so one factor keeps the shape.
    out.scale = std::min(area.x / world.x, area.y / world.y);
    const math::Vec2 worldCentre = (worldMin + worldMax) * 0.5f;
    const math::Vec2 areaCentre = (areaMin + areaMax) * 0.5f;
    // (worldCentre - offset) * scale = areaCentre
    out.offset = worldCentre - areaCentre / out.scale;
    return true;
}

void ZELGameState::FitLevelToScreen()
{
    fitted_ = false;
    if (!level_) return;
    math::Vec2 low;
    math::Vec2 high;
    if (!level_->GetContentBounds(low, high)) return;
    // The HUD's side panel takes the left of the window: its width only, as the application
    // measures it. The gradient itself was centred with the rest of the 4:3 layout on a wider
    // window, and counting its place left a black band between panel and salon.
    const float covered = level_->GetPlayAreaLeft();
    const math::Vec2 margin(kFitMarginPixels * gfx::GetInvScreenWidth(), kFitMarginPixels * gfx::GetInvScreenHeight());
    View view;
    if (!FitWorldBox(low, high, math::Vec2(covered, 0.0f) + margin, math::Vec2(1.0f, 1.0f) - margin, view)) return;
    fittedView_ = view;
    fitted_ = true;
    LOG_MSG(MSG_COMMENT) << "zel_game_state: the salon is drawn at " << view.scale << " beside a side panel of "
                         << covered;
}

math::Vec2 ZELGameState::GetViewOffset() const
{
    if (fitted_) return fittedView_.offset;
    const ZELApp* app = ZELUtil::GetApp();
    return app ? math::Vec2(app->GetPlayOffsetX(), app->GetPlayOffsetY()) : math::Vec2(0.0f, 0.0f);
}

float ZELGameState::GetViewScale() const
{
    if (fitted_) return fittedView_.scale;
    const ZELApp* app = ZELUtil::GetApp();
    return app ? app->GetPlayScale() : 1.0f;
}

void ZELGameState::Setup()
{
    gameflow::UIState::Setup();
    leaving_ = false;
    leaveFor_.clear();
    const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    // The map names the stage it opens as the profile's last visited one.
    if (pendingStage_.empty() && profile) {
        pendingStage_ = profile->GetLastVisitedLevel().empty() ? profile->GetCurrentStage() : profile->GetLastVisitedLevel();
    }
    fitted_ = false;
    if (!level_) {
        level_ = std::make_unique<ZELLevel>();
        level_->SetProgressCallback(&ZELGameState::OnLoadProgress);
    }
    level_->SetView(GetViewOffset(), GetViewScale());
    if (pendingStage_.empty()) {
        // Nothing to play: a developer edits an empty level, a player goes back to the menu.
        if (ZELUtil::CheatsOn()) {
            level_->OpenEditor();
        } else {
            LOG_MSG(MSG_BADDATA) << "zel_game_state: no stage to play and no profile to name one; back to the menu";
            leaveFor_ = kMenuState;
        }
    } else if (!level_->SetStage(pendingStage_)) {
        // The level has logged why; the map names the file and offers the stages that load.
        const hst::HSTStageInfo* stage = level_->GetStage();
        ZELUtil::ReportBrokenDayFile(stage ? stage->LevelFile : std::string(hst::HSTStageData::kFile));
        leaveFor_ = kMapState;
        pendingMinigame_.clear();
    } else if (const char* unread = UnreadDayTable()) {
        // Else the day would run its clock in an empty salon; the save is not touched.
        LOG_MSG(MSG_BADDATA) << "zel_game_state: " << pendingStage_ << " cannot start: " << unread
                             << " gave no record; back to the map";
        ZELUtil::ReportBrokenDayFile(unread);
        leaveFor_ = kMapState;
        pendingMinigame_.clear();
    } else if (const std::string waypoints = UnreadWaypoints(*level_); !waypoints.empty()) {
        LOG_MSG(MSG_BADDATA) << "zel_game_state: " << pendingStage_ << " cannot start: " << waypoints
                             << " gave no waypoint; back to the map";
        ZELUtil::ReportBrokenDayFile(waypoints);
        leaveFor_ = kMapState;
        pendingMinigame_.clear();
    } else {
        FitLevelToScreen();
        level_->SetView(GetViewOffset(), GetViewScale());
    }
    // A day that cannot start is never shown: its half-loaded salon and HUD would be drawn
    // while the screen changes back, before the notice says why.
    if (!leaveFor_.empty()) level_.reset();
    pendingStage_.clear();
}

bool ZELGameState::OnEnter()
{
    return gameflow::UIState::OnEnter();
}

bool ZELGameState::OnExit()
{
    // The next visit builds the level afresh; bubbles and timers must not find this one.
    level_.reset();
    if (ui::UIManager* manager = ui::UIManager::Existing()) manager->HideAllPanels();
    util::Logger::GetInstance().messageHook = nullptr;
    gameflow::UIState::OnExit();
    ZELUtil::ReleaseScreenResources(kExitRelease);
    return true;
}

bool ZELGameState::Update(float dt)
{
    if (!gameflow::UIState::Update(dt)) return false;
    ZELFadePanelManager::Get().UpdateForTopPanel(dt);
    // The cheat panel's stage list leaves its pick in the debug state.
    if (std::string& requested = hst::GetPendingStage(); !requested.empty()) {
        pendingStage_ = requested;
        requested.clear();
    }
    if (!leaving_ && (!pendingStage_.empty() || !leaveFor_.empty())) {
        leaving_ = true;
        gameflow::GameFlowManager::Instance().GoToState(kTransition, leaveFor_.empty() ? kStateName : leaveFor_.c_str());
    }
    if (level_) level_->Tick(dt);
    // A mini-game asked for by the cheat panel starts once the stage it came with is in play.
    if (!pendingMinigame_.empty() && !leaving_ && level_ && level_->IsInPlayMode()) {
        const std::string name = pendingMinigame_;
        pendingMinigame_.clear();
        StartMinigameOnCustomer(name);
    }
    return true;
}

bool ZELGameState::Render()
{
    // Leaving without a day: the frames until the screen changes show nothing of it.
    if (!level_ && leaveFor_.empty()) return false;
    return gameflow::UIState::Render();
}

bool ZELGameState::RenderBelowUI()
{
    if (!level_) return true;
    const math::Vec2 offset = GetViewOffset();
    const float scale = GetViewScale();
    level_->Render(offset, scale);
    if (hst::IsDebugFlagOn(hst::DISPLAY_DEBUG_OUTPUT)) {
        FontManager& fonts = FontManager::GetInstance();
        fonts.Printf({0.15f, 0.005f}, "Scale = %.1f%%", static_cast<double>(scale * 100.0f));
        fonts.Printf({0.15f, 0.022f}, "Offset = %i,%i",
                     static_cast<int>(static_cast<float>(gfx::GetScreenWidth()) * -offset.x),
                     static_cast<int>(static_cast<float>(gfx::GetScreenHeight()) * -offset.y));
    }
    return true;
}

bool ZELGameState::RenderAboveUI()
{
    if (level_) level_->RenderOverlay({0.0f, 0.0f}, 1.0f);
    return true;
}

void ZELGameState::OnFocusGained()
{
    gameflow::UIState::OnFocusGained();
    if (level_) level_->OnResume();
}

void ZELGameState::OnFocusLost()
{
    gameflow::UIState::OnFocusLost();
    if (level_) level_->OnSuspend();
}

void ZELGameState::ClickAt(const math::Vec2& screenPoint)
{
    if (!level_ || leaving_) return;
    pointer_ = screenPoint;
    level_->OnMousePress(0, screenPoint);
    level_->OnMouseRelease(0, screenPoint);
}

void ZELGameState::OnMousePress(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMousePress(button, state);
    pointer_ = state.position;
    if (level_ && button.code == 0) level_->OnMousePress(button.code, state.position);
}

void ZELGameState::OnMouseDoublePress(const input::GestureEvent& button, const math::Vec2& pressPosition)
{
    gameflow::UIState::OnMouseDoublePress(button, pressPosition);
    if (!level_ || button.code != 0) return;
    // The second press of a quick pair counts where the pointer is now: the first press's
    // place would click a shelf beside the one the player meant once again.
    const input::MouseState* mouse = input::Mouse::GetInstance().GetState(0);
    pointer_ = mouse ? mouse->position : pressPosition;
    level_->OnMousePress(button.code, pointer_);
}

void ZELGameState::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMouseRelease(button, state);
    pointer_ = state.position;
    // The level editor deletes with the right button.
    if (level_ && (button.code == 0 || level_->GetEditor())) level_->OnMouseRelease(button.code, state.position);
}

void ZELGameState::OnMouseClick(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMouseClick(button, state);
    // A held button: the open editors paint and drag with it.
    if (level_) level_->OnMouseAltPress(button.code, state.position);
}

void ZELGameState::OnMouseLeave(const input::MouseState& state)
{
    gameflow::UIState::OnMouseLeave(state);
    if (level_) level_->OnMouseLeave(state.position);
}

void ZELGameState::OnMouseWheel(int32_t direction, const input::MouseState& state)
{
    gameflow::UIState::OnMouseWheel(direction, state);
    if (level_) level_->OnMouseWheel(direction, state.position);
}

void ZELGameState::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    gameflow::UIState::OnMouseMove(oldPosition, newPosition);
    pointer_ = newPosition;
    if (level_) level_->OnMouseMove(0, newPosition);
}

void ZELGameState::OnMouseLongPress(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMouseLongPress(button, state);
    if (button.code != 0 || !ZELUtil::CheatsOn() || hst::IsDebugOverlayOn()) return;
    if (util::Timer::GetTime() - button.time >= kOverlayLongPress) hst::SetDebugOverlay(true);
}

void ZELGameState::OnKeyDown(const input::KeyState& key)
{
    gameflow::UIState::OnKeyDown(key);
    // Escape closes the top popup that closes on it (the pause menu, its question) through
    // the fade background; it opens nothing.
    if (key.code == input::vk::Escape && !zel::IsTyping()) ZELFadePanelManager::Get().OnEscape();
    if (level_) level_->OnKeyDown(key.code, pointer_);
    OnDeveloperKey(key.code);
}

void ZELGameState::OnKeyHeld(const input::KeyState& key)
{
    gameflow::UIState::OnKeyHeld(key);
    if (level_) level_->OnKeyHeld(key.code);
}

int32_t ZELGameState::NextMinigameIndex(int32_t tableSize, bool ctrl)
{
    if (tableSize <= 0) return -1;
    if (!ctrl || g_minigameCycle < 0) ++g_minigameCycle;
    return g_minigameCycle % tableSize;
}

void ZELGameState::ResetMinigameCycle() { g_minigameCycle = -1; }

void ZELGameState::OnDeveloperKey(int32_t key)
{
    // The level's editors take their keys (F9 saves) while open.
    if (!ZELUtil::CheatsOn() || (level_ && level_->IsEditing())) return;
    if (level_ && level_->GetBGScene() && level_->GetBGScene()->HasEditor()) return;
    switch (key) {
    case kKeyReload:
        if (level_) level_->ResetLevel(true);
        if (ZELApp* app = ZELUtil::GetApp()) app->ReloadPlayspace();
        break;
    case kKeyMinigame: {
        if (!level_) break;
        if (ZELMinigame* running = level_->GetMinigame(); running && running->IsActive()) {
            running->Finish();
            break;
        }
        const auto& table = ZELMinigameData::Get().GetList();
        const int32_t index = NextMinigameIndex(static_cast<int32_t>(table.size()), input::IsCtrlDown());
        if (index < 0) break;
        StartMinigameOnCustomer(table[static_cast<size_t>(index)]->name);
        break;
    }
    case kKeyViewer:
        // The viewer's Esc comes back to the level.
        if (auto* viewer = dynamic_cast<ZELActorTestState*>(
                gameflow::GameFlowManager::Instance().Find(ZELActorTestState::kStateName))) {
            viewer->SetFromGame(true);
            gameflow::GameFlowManager::Instance().TransitionToState(ZELActorTestState::kStateName, 0.0f);
        }
        break;
    case kKeyOverlay: hst::SetDebugOverlay(!hst::IsDebugOverlayOn()); break;
    default: break;
    }
}

bool ZELGameState::StartMinigameOnCustomer(const std::string& name)
{
    if (!level_) return false;
    hst::HSTActor* customer = level_->GetActor(num::HashedName(kCustomerActor), false);
    // The lab's client stands in the level file, so no arrival gave her a hair colour; the hair
    // games draw their strands in it.
    if (auto* client = dynamic_cast<ZELActor*>(customer); client && client->GetHairColor() == 0) {
        client->PickHairColor(false, false);
    }
    if (!level_->StartMinigame(name, customer)) return false;
    return level_->GetMinigame()->Start();
}

void ZELGameState::OnLoadProgress(float progress)
{
    if (g_gameState) {
        g_gameState->loadProgress_ = progress;
        if (!g_gameState->level_ || !g_gameState->level_->IsLoading()) return;
    } else {
        return;
    }
    const float now = util::Timer::GetTime();
    // A long gap does not make the icon jump.
    if (now - g_lastProgressCall > 1.0f) g_lastProgressCall = now;
    g_gameState->loadingIcon_.Load(now - g_lastProgressCall);
    if (now - g_lastOverlayFrame >= kOverlayFrame) {
        g_gameState->DrawLoadingOverlay();
        g_lastOverlayFrame = now;
    }
    g_lastProgressCall = now;
}

void ZELGameState::DrawLoadingOverlay()
{
    if (GameApp::SleepIfInactive()) return;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    // The load runs inside a frame of the main loop: that frame's scene flag outlives this one.
    const bool sceneFlag = graphics->GetSceneFlag();
    graphics->SetSceneFlag(true);
    graphics->ResetRenderStates();
    graphics->Clear(0, 1.0f, 0, true, true, true);
    if (graphics->BeginScene()) {
        DrawLoadingFrame();
        graphics->EndScene();
        graphics->Present();
    } else if (GameApp* app = GameApp::GetInstance()) {
        app->WaitForFocus();
    }
    graphics->SetSceneFlag(sceneFlag);
}

void ZELGameState::DrawLoadingFrame()
{
    math::Vec2 size;
    loadingIcon_.GetSize(size);
    loadingIcon_.SetTransform(math::Vec2(0.5f, 0.5f) - size * 0.5f, size, 0.0f, 1.0f, 0xFFFFFFFFu);
    loadingIcon_.Render();
    timerFull_.uv1 = {0.0f, 0.0f};
    timerFull_.uv2 = {1.0f, 1.0f};
    timerEmpty_.uv1 = {1.0f, 1.0f};
    timerEmpty_.uv2 = {0.0f, 0.0f};
    math::Vec2 bar;
    timerEmpty_.GetSize(bar);
    const math::Vec2 corner = math::Vec2(0.5f, 0.9f) - bar * 0.5f;
    timerEmpty_.position = timerFull_.position = corner;
    timerEmpty_.size = timerFull_.size = bar;
    timerEmpty_.Render();
    timerFull_.RenderClipped(corner, corner + math::Vec2(loadProgress_ * bar.x, bar.y));
    FontManager& fonts = FontManager::GetInstance();
    const std::string label = lang::StrMan::GetTextA("loading_txt");
    fonts.PrintfCenteredFont(fonts.GetFont(kOverlayFont), {0.5f, 0.75f}, "%s %.0f%%", label.c_str(),
                             static_cast<double>(loadProgress_ * 100.0f));
    fonts.RenderCache();
}
