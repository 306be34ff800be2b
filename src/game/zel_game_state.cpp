#include "game/zel_game_state.h"

#include <vector>

#include "app/console.h"
#include "core/log.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/hst_config.h"
#include "hst/hst_level.h"
#include "hst/hst_level_mode.h"
#include "hst/hst_profile.h"
#include "hst/hst_save_data.h"
#include "hst/hst_stage_table.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"

namespace {

const math::Vec2 kGameViewOffset{0.0f, 0.0f};
constexpr float kGameViewScale = 1.0f;

} // namespace

ZELGameState::ZELGameState(camera::FbCamera* camera) : gameflow::UIState(camera)
{
    // The level is the whole picture.
    SetSceneOff(true);
}

ZELGameState::~ZELGameState() = default;

std::string ZELGameState::PickStage()
{
    const hst::HSTStageData& stages = hst::HSTStageData::Instance();
    if (const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile()) {
        const std::string& last = profile->GetLastVisitedLevel();
        if (!last.empty() && stages.Find(last)) return last;
    }
    const hst::HSTStageInfo* first = stages.FindByIndex(kFirstStageIndex);
    return first ? first->Name.GetName() : std::string();
}

bool ZELGameState::OnEnter()
{
    if (!gameflow::UIState::OnEnter()) return false;
    leaving_ = false;
    if (!level_) level_ = std::make_unique<hst::HSTLevel>();
    std::string stage = pendingStage_.empty() ? PickStage() : pendingStage_;
    pendingStage_.clear();
    if (stage.empty()) LOG_MSG(MSG_BADDATA) << "No stage to play: the profile names none and no stage has Index 1";
    // A failed stage is logged by the level; the state then goes back.
    // The game's play mode places the staff as it begins; until it comes, the state does as the
    // stage loads, so that they stand in place through the screens before play and what the
    // event gives them to do at the start of play is theirs to keep.
    stageLoaded_ = level_->SetStage(stage);
    if (stageLoaded_) level_->ResetActors(true);
    level_->SetView(kGameViewOffset, kGameViewScale);
    return true;
}

bool ZELGameState::OnExit()
{
    // The next visit builds the level afresh; bubbles and timers must not find this one.
    level_.reset();
    return gameflow::UIState::OnExit();
}

bool ZELGameState::Update(float dt)
{
    gameflow::UIState::Update(dt);
    if (!level_) return true;
    level_->Tick(dt);
    // A level that did not load has no modes to finish; it leaves too.
    const bool over = !stageLoaded_ || level_->AreModesFinished() || !level_->GetCurrentMode();
    // A level that played asks for the map itself; one that never loaded cannot.
    if (!leaving_ && over && !hst::FindMapState()) {
        leaving_ = true;
        gameflow::GameFlowManager::Instance().GoToState(kTransition, kReturnState);
    } else if (!leaving_ && !stageLoaded_) {
        leaving_ = true;
        gameflow::GameFlowManager::Instance().GoToState(kTransition, hst::HSTConfig::Instance().GetMapStateName());
    }
    return true;
}

bool ZELGameState::RenderBelowUI()
{
    if (level_) level_->Render(kGameViewOffset, kGameViewScale);
    return true;
}

bool ZELGameState::RenderAboveUI()
{
    if (level_) level_->RenderOverlay(kGameViewOffset, kGameViewScale);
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
    if (level_ && !leaving_) level_->OnMousePress(button.code, state.position);
}

void ZELGameState::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMouseRelease(button, state);
    pointer_ = state.position;
    if (level_ && !leaving_) level_->OnMouseRelease(button.code, state.position);
}

void ZELGameState::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    gameflow::UIState::OnMouseMove(oldPosition, newPosition);
    pointer_ = newPosition;
    if (level_ && !leaving_) level_->OnMouseMove(0, newPosition);
}

void ZELGameState::OnKeyDown(const input::KeyState& key)
{
    // Esc leaves for the menu, as long as nothing else takes the keys.
    const bool typing = console::Console::GetInstance().IsOpen() || ui::UIManager::Instance().HasTextFocus();
    if (key.code == input::vk::Escape && !typing && !leaving_ &&
        gameflow::UIPopupManager::Instance().CountOpenPopups(true, nullptr) == 0) {
        leaving_ = true;
        gameflow::GameFlowManager::Instance().GoToState(kTransition, kReturnState);
        return;
    }
    gameflow::UIState::OnKeyDown(key);
    if (level_ && !leaving_) level_->OnKeyDown(key.code, pointer_);
}
