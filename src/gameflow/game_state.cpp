/*
 * Gives screens their shared visit behaviour: OnEnter and OnExit set and clear the active flag and
 * both ask for the default cursor, while Update only resolves the cursor requests, ignoring its
 * time step.
 */
#include "gameflow/game_state.h"

#include "audio/base_audio.h"
#include "core/log.h"
#include "core/timer.h"
#include "gameflow/game_flow_manager.h"
#include "platform/window_cursor.h"

namespace gameflow {

GameState::~GameState() = default;

bool GameState::OnEnter()
{
    LOG_MSG(MSG_COMMENT) << "Entering game state " << name_;
    enterTime_ = util::Timer::GetTime();
    active_ = true;
    CursorRequestList::RequestDefaultGlobal();
    return true;
}

bool GameState::OnExit()
{
    LOG_MSG(MSG_COMMENT) << "Exiting game state " << name_;
    audio::Audio::Get().PlaySound(kTransitionSound, 1.0f, 0.0f);
    CursorRequestList::RequestDefaultGlobal();
    active_ = false;
    return true;
}

bool GameState::Update(float)
{
    CursorRequestList::UpdateGlobal();
    return true;
}

void GameState::TransitionTo(const std::string& name, float delay, int32_t)
{
    // An empty name is ignored, so a state may pass an unset next state here.
    if (!name.empty()) GameFlowManager::Instance().TransitionToState(name, delay);
}

} // namespace gameflow
