/*
 * Owns the registered game states by name and runs one of them per frame. States switch in three
 * ways: at once through JumpToState, after a delay through TransitionToState, or behind a visual
 * transition through GoToState. Update drives the frame: it steps the current state or the running
 * transition, draws, and only then carries out a delayed switch. The current, previous and pending
 * pointers refer to states the set owns, so they must be cleared whenever the set is emptied.
 */
#include "gameflow/game_flow_manager.h"

#include "app/app_services.h"
#include "app/game_application.h"
#include "app/game_rms.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/profiler.h"
#include "core/system_error.h"
#include "core/timer.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/theora_stream.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/window_handler.h"
#include "ui/ui_manager.h"

namespace gameflow {

namespace {

constexpr size_t kGameFlowManagerBuckets = 8;

} // namespace

GameFlowManager& GameFlowManager::Instance()
{
    static GameFlowManager manager;
    return manager;
}

GameFlowManager::GameFlowManager()
{
    InitBuckets(kGameFlowManagerBuckets);
    // States unregister from these when they are deleted at exit: made first, they go last.
    input::Keyboard::GetInstance();
    input::Mouse::GetInstance();
    input::GestureManager::GetInstance();
    ui::UIManager::Instance();
}

GameFlowManager::~GameFlowManager()
{
    transitions_.ClearRunning();
    Clear();
}

// On success the set owns the state and the same pointer comes back. A name already taken deletes
// the passed state, so the caller must not use its pointer after a null result.
GameState* GameFlowManager::AddTransitionState(const std::string& name, GameState* state)
{
    if (!state) return nullptr;
    if (Contains(name)) {
        LOG_MSG(MSG_ERROR) << "Duplicating the same game name into the game flow manager: " << name;
        delete state;
        return nullptr;
    }
    // The set deletes each entry it holds: one state under two names would be deleted twice.
    for (const auto& entry : *this) {
        if (entry.second != state) continue;
        LOG_MSG(MSG_ERROR) << "State " << state->GetName() << " is already in the game flow manager; not added as "
                           << name;
        // Not deleted here, unlike on a name clash, because the set still holds it under its first
        // name.
        return nullptr;
    }
    state->SetName(name);
    Add(name, state);
    return state;
}

void GameFlowManager::JumpToState(GameState* state)
{
    if (!state) {
        LOG_MSG(MSG_WARNING) << "Trying to enter an invalid state into game flow manager";
        return;
    }
    // OnExit runs while current_ still points to the state being left.
    if (current_) current_->OnExit();
    previous_ = current_;
    current_ = state;
    // Cleared before Setup and OnEnter, so a delayed switch requested from inside them is kept. An
    // immediate jump also cancels an earlier delayed one.
    pending_ = nullptr;
    state->Setup();
    state->OnEnter();
    // The time spent switching is not handed to the next frame as its step.
    util::Timer& timer = util::Timer::GetInstance();
    timer.Tick();
    timer.Tick();
}

void GameFlowManager::JumpToState(const std::string& name)
{
    GameState* state = Find(name);
    if (!state) {
        LOG_MSG(MSG_WARNING) << "Trying to jump to an invalid state";
        return;
    }
    JumpToState(state);
}

void GameFlowManager::TransitionToState(const std::string& name, float delay)
{
    GameState* state = Find(name);
    if (!state) {
        LOG_MSG(MSG_FATAL) << "Unable to go to state " << name;
        return;
    }
    // A later request replaces a waiting one; an unknown name leaves the waiting one untouched.
    pending_ = state;
    pendingDelay_ = delay;
}

void GameFlowManager::GoToState(const std::string& transition, const std::string& state, const std::string& command,
                                const TransitionCallback& onCovered)
{
    // With no state to leave, the jump is immediate: the transition and command go unused and
    // onCovered is not called.
    if (!current_ && !pending_) {
        JumpToState(state);
        return;
    }
    transitions_.StartTransition(transition, state, command, onCovered);
}

// True only until the outgoing half is gone; an incoming half alone does not count.
bool GameFlowManager::IsChangingState() const { return pending_ != nullptr || transitions_.GetOutgoing() != nullptr; }

bool GameFlowManager::IsPaused() const
{
    if (!pauseWhileInactive_) return false;
    const double now = util::Timer::GetSeconds();
    // The pause holds until more than kFocusPause seconds have passed since focusGainTime_,
    // whatever the window reports.
    if (now - static_cast<double>(focusGainTime_) <= kFocusPause) return true;
    const GameApp* application = GameApp::GetInstance();
    const WindowHandler* window = application ? application->GetWindow() : nullptr;
    return window && window->IsBackgroundSleep();
}

void GameFlowManager::Update()
{
    const float dt = util::Timer::GetInstance().GetFrameTime();
    // Read once, so one frame cannot be paused in one step and running in another.
    const bool paused = IsPaused();
    bool inputDispatched = false;

    if (current_) {
        SystemErrorManager::GetInstance().Poll();
        UIPopupManager::Instance().Update(dt);
        {
            util::ProfilingScope loop(kGameLoopScope);
            if (!transitions_.IsActive()) {
                if (!paused) {
                    current_->Update(dt);
                } else if (updateWhilePaused_) {
                    current_->Update(0.0f);
                }
                input::Keyboard::GetInstance().Update(dt);
                input::Mouse::GetInstance().Update(dt);
                inputDispatched = true;
            } else {
                // Stays zero while paused or while the active half holds the state still, yet
                // TransitionUpdate is called anyway.
                float stateStep = 0.0f;
                if (!paused) {
                    transitions_.Update(dt);
                    const GameTransition* half = transitions_.GetOutgoing();
                    // A finished outgoing half hands the decision to the incoming one.
                    if (!half || half->IsFinished()) half = transitions_.GetIncoming();
                    if (!half || half->LetsStateRun() || half->IsFinished()) stateStep = dt;
                } else if (updateWhilePaused_) {
                    transitions_.Update(0.0f);
                }
                // The transition may have switched the state on its way out.
                if (current_) current_->TransitionUpdate(stateStep);
                ui::UIManager::Instance().Update(dt);
            }
        }
        if (GameApp::GetInstance()) {
            util::ProfilingScope scope(kRenderScope);
            Render();
        }
    }

    // Outside the current_ check, so the first state can also be entered this way. The countdown
    // uses the full dt even while paused.
    if (pending_) {
        pendingDelay_ -= dt;
        // Strictly below zero: a delay of 0.05 with steps of 0.02 leaves 0.03, 0.01, then -0.01,
        // and jumps on the third frame.
        if (pendingDelay_ < 0.0f) JumpToState(pending_);
    }

    app::GetAudio().Update(dt);
    // Videos freeze during a pause, while the audio above keeps receiving the real step.
    TheoraStream::UpdateVideoManager(paused ? 0.0f : dt);
    // Keyboard and mouse get either Update or AdvanceTime in a frame, never both.
    if (!inputDispatched) {
        input::Keyboard::GetInstance().AdvanceTime(dt);
        input::Mouse::GetInstance().AdvanceTime(dt);
    }
}

// Having nothing to draw counts as success; false means the application slept or the state's own
// Render failed.
bool GameFlowManager::Render()
{
    if (!current_ || !current_->IsActive()) return true;
    if (GameApp::SleepIfInactive()) return false;
    if (!current_->Render()) {
        if (GameApp* application = GameApp::GetInstance()) application->WaitForFocus();
        return false;
    }
    return true;
}

void GameFlowManager::Navigate(int32_t horizontal, int32_t vertical, int32_t action)
{
    if (!current_ || transitions_.IsActive()) return;
    current_->OnNavigate(horizontal, vertical, action);
}

void GameFlowManager::ApplyLanguage()
{
    if (const GameRMS* rms = GameRMS::GetInstance()) ui::UIManager::Instance().SetLanguage(rms->GetLanguage());
    // Every registered state is told, not just the current one, and only after the UI has its new
    // language.
    for (auto& entry : *this) {
        if (entry.second) entry.second->OnLanguageChanged();
    }
    audio::Audio::Get().RefreshLanguage();
}

// Unlike Shutdown, this deletes the states without calling OnExit on the current one, and also
// restores the timing and pause settings.
void GameFlowManager::Reset()
{
    Clear();
    current_ = nullptr;
    previous_ = nullptr;
    pending_ = nullptr;
    pendingDelay_ = 0.0f;
    frameTime_ = kFrameTime;
    focusGainTime_ = 0.0f;
    pauseWhileInactive_ = true;
    updateWhilePaused_ = true;
}

void GameFlowManager::Shutdown()
{
    // Must come before Clear, which deletes the state.
    if (current_) current_->OnExit();
    current_ = nullptr;
    previous_ = nullptr;
    pending_ = nullptr;
    Clear();
}

void GameFlowManager::NotifyFocusGained()
{
    if (current_) current_->OnFocusGained();
}

void GameFlowManager::NotifyFocusLost()
{
    if (current_) current_->OnFocusLost();
}

} // namespace gameflow
