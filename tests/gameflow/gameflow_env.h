// Game-flow tests share this: the UI tests' widget environment (a recording Graphics installed
// as the process graphics, a 1024 x 512 screen, a recording console and audio back end, the UI
// manager reset), an injected frame clock stepped by exact amounts (smoothing off), and the
// game-flow manager, its running transition, the popup manager, the screen scale and the
// transition time reset before and after each test. The clock starts at 0, which lies inside
// the 0.3 s pause after the focus-gain time 0: SkipFocusPause moves past it. Recording states log their calls into one shared list, so the order of calls
// across states, the clock and the graphics can be checked.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_services.h"
#include "core/system_error.h"
#include "core/timer.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "gameflow/game_transition.h"
#include "gameflow/screen_scale.h"
#include "gameflow/ui_popup_manager.h"
#include "gameflow/ui_state.h"
#include "graphics/abstract_camera.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "ui/widget_env.h"

namespace gameflowenv {

// Extra resets run in SetUp and TearDown after the built-in ones; a test file registers one
// with a namespace-scope `const bool registered = gameflowenv::AddResetHook(...)`.
inline std::vector<std::function<void()>>& ResetHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
inline bool AddResetHook(std::function<void()> hook)
{
    ResetHooks().push_back(std::move(hook));
    return true;
}

// The injected clock: a count of 2^-20 s steps, so every dyadic step is exact in float.
inline uint64_t& ClockCount()
{
    static uint64_t count = 0;
    return count;
}
inline constexpr double kSecondsPerCount = 1.0 / 1048576.0;

// One list of what the recording states were asked, in order: "<state>.<call>[:dt]".
inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}
inline std::string FormatStep(float dt)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(dt));
    return text;
}

// A bare game state that logs its calls.
class RecordingGameState : public gameflow::GameState {
public:
    explicit RecordingGameState(std::string tag) : tag_(std::move(tag)) {}
    ~RecordingGameState() override
    {
        if (onDelete) onDelete(tag_);
    }
    bool OnEnter() override
    {
        Log("OnEnter");
        return GameState::OnEnter();
    }
    bool OnExit() override
    {
        Log("OnExit");
        return GameState::OnExit();
    }
    void Setup() override { Log("Setup"); }
    bool Update(float dt) override
    {
        Log("Update:" + FormatStep(dt));
        return GameState::Update(dt);
    }
    bool TransitionUpdate(float dt) override
    {
        Log("TransitionUpdate:" + FormatStep(dt));
        return true;
    }
    bool Render() override
    {
        Log("Render");
        return renderAnswer;
    }
    void OnLanguageChanged() override { Log("OnLanguageChanged"); }
    void OnNavigate(int32_t h, int32_t v, int32_t a) override
    {
        Log("OnNavigate:" + std::to_string(h) + "," + std::to_string(v) + "," + std::to_string(a));
    }
    void OnFocusGained() override { Log("OnFocusGained"); }
    void OnFocusLost() override { Log("OnFocusLost"); }

    void Log(const std::string& call) { CallLog().push_back(tag_ + "." + call); }

    bool renderAnswer = true;
    std::function<void(const std::string&)> onDelete;

private:
    std::string tag_;
};

// A UI state that logs its hooks and keeps the base behaviour.
class RecordingUIState : public gameflow::UIState {
public:
    RecordingUIState(std::string tag, camera::FbCamera* camera, const std::string& panelFile = {},
                     const std::string& enterCommand = {}, const std::string& exitCommand = {})
        : UIState(camera, panelFile, enterCommand, exitCommand), tag_(std::move(tag))
    {
    }
    bool OnEnterUI() override
    {
        Log("OnEnterUI");
        return true;
    }
    void OnFirstUpdate() override { Log("OnFirstUpdate"); }
    bool RenderBelowUI() override
    {
        Log("RenderBelowUI");
        return true;
    }
    bool RenderAboveUI() override
    {
        Log("RenderAboveUI");
        return true;
    }

    void Log(const std::string& call) { CallLog().push_back(tag_ + "." + call); }

private:
    std::string tag_;
};

class GameflowEnv : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        app::ResetServicesForTests();
        WidgetEnv::SetUp();
        CallLog().clear();
        ClockCount() = 0;
        util::Timer::SetClockForTests([] { return ClockCount(); }, kSecondsPerCount);
        util::Timer::GetInstance().ResetForTests();
        util::Timer::GetInstance().SetSmoothing(0.0f);
        SystemErrorManager::GetInstance().ResetForTests();
        input::Keyboard::GetInstance().ResetForTests();
        input::Mouse::GetInstance().ResetForTests();
        ResetGameFlow();
    }
    void TearDown() override
    {
        ResetGameFlow();
        input::Keyboard::GetInstance().ResetForTests();
        input::Mouse::GetInstance().ResetForTests();
        util::Timer::SetClockForTests(nullptr, 0.0);
        util::Timer::GetInstance().ResetForTests();
        CallLog().clear();
        WidgetEnv::TearDown();
        app::ResetServicesForTests();
    }

    // Manager (running transition, states, flags), popups, screen scale, transition time.
    static void ResetGameFlow()
    {
        gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
        flow.GetTransitionManager().ClearRunning();
        flow.Reset();
        gameflow::UIPopupManager::Instance().ResetForTests();
        gameflow::ScreenScale::Instance().ResetForTests();
        gameflow::TransitionTime = 1.0f;
        for (const auto& hook : ResetHooks()) hook();
    }

    // Moves the injected clock on without a frame-clock tick.
    static void AdvanceClock(double seconds)
    {
        ClockCount() += static_cast<uint64_t>(std::llround(seconds / kSecondsPerCount));
    }
    // One frame-clock tick of exactly dt seconds (dt from 0.000001 to 0.1, dyadic for exactness).
    static void StepClock(float dt)
    {
        AdvanceClock(dt);
        util::Timer::GetInstance().Tick();
    }
    // A tick of dt, then one manager frame.
    static void StepFrame(float dt)
    {
        StepClock(dt);
        gameflow::GameFlowManager::Instance().Update();
    }
    static double Now() { return util::Timer::GetSeconds(); }
    // Moves the clock past the pause that follows the focus-gain time, with one tick so that
    // the next StepClock gives exactly its step.
    static void SkipFocusPause()
    {
        AdvanceClock(0.5);
        util::Timer::GetInstance().Tick();
    }
    static gameflow::GameFlowManager& Flow() { return gameflow::GameFlowManager::Instance(); }
    // A state registered under the name; the manager owns it.
    static RecordingGameState* AddRecordingState(const std::string& name)
    {
        return static_cast<RecordingGameState*>(Flow().AddTransitionState(name, new RecordingGameState(name)));
    }

    camera::FbCamera camera_{math::Vec3(0.0f, 0.0f, -20.0f), math::Vec3(0.0f, 0.0f, 0.0f),
                             math::Vec3(0.0f, 1.0f, 0.0f), 45.0f, 1.0f, math::Vec2(1.0f, 1000.0f)};
};

} // namespace gameflowenv
