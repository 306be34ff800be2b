// The program's screen machine: states registered by name, one current state, switches at
// once (JumpToState), after a delay (TransitionToState) or behind a screen transition
// (GoToState), and the fixed per-frame order of popups, state, UI, input, drawing, audio and
// video. There is no stack of states: "back" is always a switch to a named state.
#pragma once

#include <cstdint>
#include <string>

#include "core/delegate.h"
#include "core/named_set.h"
#include "gameflow/game_state.h"
#include "gameflow/transition_manager.h"

namespace gameflow {

class GameFlowManager : public num::NamedSet<GameState*> {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;
    // The frame after the window regains the focus is paused for this long (compared in double).
    static constexpr double kFocusPause = 0.30000001192092896;
    static constexpr const char* kGameLoopScope = "GameLoop";
    static constexpr const char* kRenderScope = "Render";

    static GameFlowManager& Instance();

    GameFlowManager();
    ~GameFlowManager() override;

    // Registers the state under the name (taking ownership); a name in use is refused: the
    // given state is deleted and null returned. A state registered already (under any name) is
    // refused too and stays registered as it was.
    GameState* AddTransitionState(const std::string& name, GameState* state);
    // Switches at once: OnExit of the current state, Setup and OnEnter of the new one, two
    // clock ticks. A pending switch is dropped.
    void JumpToState(GameState* state);
    void JumpToState(const std::string& name);
    // Makes the named state pending; it is entered once the delay falls below 0.
    void TransitionToState(const std::string& name, float delay);
    // Behind a transition (an empty name picks a random one): the command runs and the callback
    // is called with the outgoing half once it has covered the screen. With no current and no
    // pending state, switches at once and ignores the rest.
    void GoToState(const std::string& transition, const std::string& state, const std::string& command = {},
                   const TransitionCallback& onCovered = {});
    // A pending state exists or the outgoing half of a transition is playing.
    bool IsChangingState() const;
    void Update();
    bool Render();
    virtual void Navigate(int32_t horizontal, int32_t vertical, int32_t action);
    void ApplyLanguage();
    // Deletes every state and forgets current, previous and pending without OnExit.
    void Reset();
    // OnExit of the current state, then deletes every state.
    void Shutdown();

    GameState* GetCurrentState() const { return current_; }
    GameState* GetPreviousState() const { return previous_; }
    GameState* GetPendingState() const { return pending_; }
    float GetPendingDelay() const { return pendingDelay_; }
    TransitionManager& GetTransitionManager() { return transitions_; }
    const TransitionManager& GetTransitionManager() const { return transitions_; }

    // Window handler: the frame-clock time at which the window regained the focus.
    void SetFocusGainTime(float seconds) { focusGainTime_ = seconds; }
    float GetFocusGainTime() const { return focusGainTime_; }
    // Window handler: the current state's focus notices (nothing without a current state).
    void NotifyFocusGained();
    void NotifyFocusLost();

    bool GetPauseWhileInactive() const { return pauseWhileInactive_; }
    void SetPauseWhileInactive(bool on) { pauseWhileInactive_ = on; }
    bool GetUpdateWhilePaused() const { return updateWhilePaused_; }
    void SetUpdateWhilePaused(bool on) { updateWhilePaused_ = on; }
    // Whether the frame is paused now (the focus pause or the window's long idle sleep).
    bool IsPaused() const;

private:
    float frameTime_ = kFrameTime;
    bool pauseWhileInactive_ = true;
    bool updateWhilePaused_ = true;
    GameState* current_ = nullptr;
    GameState* previous_ = nullptr;
    GameState* pending_ = nullptr;
    float pendingDelay_ = 0.0f;
    TransitionManager transitions_;
    float focusGainTime_ = 0.0f;
};

} // namespace gameflow
