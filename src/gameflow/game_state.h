// The base of every screen the game-flow manager switches to. A state is registered once by
// name and entered and left many times; OnEnter and OnExit bracket each visit.
#pragma once

#include <cstdint>
#include <string>

namespace gameflow {

class GameState {
public:
    static constexpr const char* kDefaultName = "Base State";
    static constexpr const char* kTransitionSound = "screen_transition";

    GameState() = default;
    virtual ~GameState();
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // Logs, stamps the enter time, marks the state active, asks for the default cursor.
    virtual bool OnEnter();
    // Logs, plays the transition sound, asks for the default cursor, clears active.
    virtual bool OnExit();
    virtual void OnLanguageChanged() {}
    // Resolves the global cursor requests.
    virtual bool Update(float dt);
    // Called in place of Update while a screen transition runs.
    virtual bool TransitionUpdate(float dt) { return true; }
    // False when nothing could be drawn.
    virtual bool Render() = 0;
    // Called by the manager just before OnEnter.
    virtual void Setup() = 0;
    virtual void RenderContent(bool withUI, bool withOverlay) {}
    // Window focus notices, sent by the window handler to the current state.
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    virtual std::string GetTypeName() const { return "state"; }
    virtual void OnNavigate(int32_t horizontal, int32_t vertical, int32_t action) {}
    virtual bool AllowsSettings() { return true; }
    virtual bool ResumesAudioOnFocus() { return true; }
    virtual bool PausesAudioOnFocusLoss(bool fullscreen) { return true; }
    // Asks the manager for a delayed switch when the name is not empty; the last value is unused.
    virtual void TransitionTo(const std::string& name, float delay, int32_t unused);
    virtual bool IsCapturing() const { return false; }
    virtual bool CanShowWarnings() { return true; }

    const std::string& GetName() const { return name_; }
    // The manager stores the registration name here.
    void SetName(const std::string& name) { name_ = name; }
    float GetEnterTime() const { return enterTime_; }
    bool IsActive() const { return active_; }
    // The state the "back" navigation action goes to; empty for none.
    const std::string& GetNextState() const { return nextState_; }
    void SetNextState(const std::string& name) { nextState_ = name; }

protected:
    std::string name_ = kDefaultName;
    float enterTime_ = 0.0f;
    bool active_ = false;
    std::string nextState_;
};

} // namespace gameflow
