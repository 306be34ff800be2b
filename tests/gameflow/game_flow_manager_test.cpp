/*
 * Steps the game flow manager through frames of a fixed length and checks which states it enters,
 * leaves, updates and draws, and in what order. The recording states, the audio service and the
 * key listener all append to one shared CallLog, so a single list shows how their calls interleave
 * within a frame. Tests usually register states, jump to one, clear the log and then step, which
 * leaves just the calls under test. Two preparations matter: drawing needs MakeApp, and a test
 * that depends on the step a state receives calls SkipFocusPause before it steps. The manager owns
 * the registered states, so tests hold plain pointers that end with Reset or Shutdown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "gameflow/transition_manager.h"
#include "gameflow_env.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "support/test_support.h"

namespace {

using gameflowenv::CallLog;
using gameflowenv::RecordingGameState;
using Log = std::vector<std::string>;

// 1/64 s is exact in binary, so a delay of whole steps counts down to exactly 0, and the step is
// logged as exactly 0.015625.
constexpr float kFlowStep = 1.0f / 64.0f;

// The application must exist for the manager to draw; it has no window.
class FlowTestApp : public GameApp {
public:
    explicit FlowTestApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    // These hooks are empty so that calling them loads no fonts, mounts no archives and starts no
    // game that could add states or log entries.
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "flow_test.sav"; }
    void MountArchives() override {}
};

// Logs the audio back end's per-frame step.
class FlowTestAudio : public app::AudioService {
public:
    // The step is part of the entry, so a test can tell the real frame time from the 0 that a
    // paused state receives.
    void Update(float dt) override { CallLog().push_back("audio.Update:" + gameflowenv::FormatStep(dt)); }
};

// Held keys reach the listeners only when the keyboard dispatches.
class FlowTestKeys : public input::KeyboardListener {
public:
    // Declaring one of these in a test is enough to have it called. A key must also be down, since
    // only held keys are reported here.
    void OnKeyHeld(const input::KeyState&) override { CallLog().push_back("keys.Held"); }
};

// Fixture that adds a logging audio service to the shared environment and, on request, an
// application. Tests that call MakeApp see Render entries; the others run without drawing.
class GameFlowManagerTest : public gameflowenv::GameflowEnv {
protected:
    void SetUp() override
    {
        GameflowEnv::SetUp();
        app::SetAudio(&audio_);
    }
    // Only the entries that start with one of the prefixes.
    static Log Filtered(const std::vector<std::string>& prefixes)
    {
        // An entry is kept once even if several prefixes fit, and the kept entries stay in call
        // order.
        Log out;
        for (const std::string& entry : CallLog()) {
            for (const std::string& prefix : prefixes) {
                // Searching backwards from position 0 can match only at the start, so this is a
                // starts-with test: "a.Update" accepts "a.Update:0.015625" but not "aa.Update:0".
                if (entry.rfind(prefix, 0) == 0) {
                    out.push_back(entry);
                    break;
                }
            }
        }
        return out;
    }
    // Makes the application exist (so the manager draws), after the logger it opens.
    void MakeApp()
    {
        app_ = std::make_unique<FlowTestApp>(appDir_.File("flow.log"));
        logs_ = std::make_unique<testsupport::ScopedLogCapture>();
    }
    void TearDown() override
    {
        // Released in the reverse order of MakeApp: the log capture goes while the application
        // still exists, and both go before the environment. In tests without MakeApp both pointers
        // are null and the resets do nothing.
        logs_.reset();
        app_.reset();
        GameflowEnv::TearDown();
    }

    FlowTestAudio audio_;
    // Declared before app_, whose log file lies in this folder, so the folder outlives the
    // application.
    testsupport::TempDir appDir_;
    std::unique_ptr<FlowTestApp> app_;
    std::unique_ptr<testsupport::ScopedLogCapture> logs_;
};

TEST_F(GameFlowManagerTest, JumpExitsSetsUpEntersAndTicksTheClockTwice)
{
    RecordingGameState* a = AddRecordingState("a");
    RecordingGameState* b = AddRecordingState("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetName(), "a");
    util::Timer& timer = util::Timer::GetInstance();
    // Read right before the jump, so the difference of 2 belongs to that one jump, even though
    // there is no state to leave yet.
    const uint32_t ticks = timer.GetTickCount();
    Flow().JumpToState("a");
    EXPECT_EQ(timer.GetTickCount(), ticks + 2);
    EXPECT_TRUE(a->IsActive());
    Flow().JumpToState(b);
    // The first jump has nothing to exit, so the log starts with a.Setup. In the second, the old
    // state is left before the new one is set up.
    EXPECT_EQ(CallLog(), (Log{"a.Setup", "a.OnEnter", "a.OnExit", "b.Setup", "b.OnEnter"}));
    EXPECT_EQ(Flow().GetCurrentState(), b);
    EXPECT_EQ(Flow().GetPreviousState(), a);
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
}

TEST_F(GameFlowManagerTest, JumpingToTheCurrentStateReentersItAndMakesItItsOwnPrevious)
{
    RecordingGameState* a = AddRecordingState("a");
    Flow().JumpToState("a");
    CallLog().clear();
    // The upper-case name finds the state registered as "a", since lookup ignores case. The jump
    // is not skipped as redundant but runs the full exit, set-up and enter.
    Flow().JumpToState("A");
    EXPECT_EQ(CallLog(), (Log{"a.OnExit", "a.Setup", "a.OnEnter"}));
    EXPECT_EQ(Flow().GetCurrentState(), a);
    EXPECT_EQ(Flow().GetPreviousState(), a);
    EXPECT_TRUE(a->IsActive());
}

TEST_F(GameFlowManagerTest, DuplicateNameDeletesTheNewStateAndKeepsTheRegisteredOne)
{
    testsupport::ScopedLogCapture logs;
    RecordingGameState* first = AddRecordingState("menu");
    std::vector<std::string> deleted;
    auto* second = new RecordingGameState("second");
    second->onDelete = [&deleted](const std::string& tag) { deleted.push_back(tag); };
    // The manager takes ownership even when it refuses the name, so second is already deleted when
    // this call returns and must not be used afterwards.
    EXPECT_EQ(Flow().AddTransitionState("MENU", second), nullptr);
    EXPECT_EQ(deleted, (std::vector<std::string>{"second"}));
    EXPECT_TRUE(logs.Contains("Duplicating the same game name into the game flow manager: MENU"));
    EXPECT_EQ(Flow().Find("menu"), first);
    EXPECT_EQ(Flow().GetCount(), 1u);
}

TEST_F(GameFlowManagerTest, OneStateUnderASecondNameIsRefusedAndDeletedOnceAtReset)
{
    testsupport::ScopedLogCapture logs;
    std::vector<std::string> deleted;
    auto* state = new RecordingGameState("menu");
    state->onDelete = [&deleted](const std::string& tag) { deleted.push_back(tag); };
    ASSERT_EQ(Flow().AddTransitionState("menu", state), state);
    // Here the refused pointer is the registered state itself. Deleting it as in the
    // duplicate-name case would leave "menu" pointing at a dead object, so it is kept under its
    // first name.
    EXPECT_EQ(Flow().AddTransitionState("main", state), nullptr);
    EXPECT_TRUE(logs.Contains("not added as main"));
    EXPECT_EQ(deleted, std::vector<std::string>{});
    EXPECT_EQ(state->GetName(), "menu");
    EXPECT_EQ(Flow().Find("main"), nullptr);
    EXPECT_EQ(Flow().GetCount(), 1u);
    // Reset runs inside the test while the vector captured by onDelete is still alive. A single
    // "menu" entry shows that the state was deleted once.
    Flow().Reset();
    EXPECT_EQ(deleted, (std::vector<std::string>{"menu"}));
}

TEST_F(GameFlowManagerTest, RefusedSwitchesAreLoggedAndChangeNothing)
{
    testsupport::ScopedLogCapture logs;
    RecordingGameState* a = AddRecordingState("a");
    Flow().JumpToState("a");
    // Gives the refused calls something to disturb: a pending switch with a delay of 5 s, which
    // must still be there unchanged at the end.
    Flow().TransitionToState("a", 5.0f);
    CallLog().clear();
    // The cast picks the overload that takes a state pointer rather than a name.
    Flow().JumpToState(static_cast<gameflow::GameState*>(nullptr));
    Flow().JumpToState("missing");
    Flow().TransitionToState("missing", 0.0f);
    EXPECT_TRUE(logs.Contains("Trying to enter an invalid state into game flow manager"));
    EXPECT_TRUE(logs.Contains("Trying to jump to an invalid state"));
    EXPECT_TRUE(logs.Contains("Unable to go to state missing"));
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(Flow().GetCurrentState(), a);
    EXPECT_EQ(Flow().GetPendingState(), a);
    EXPECT_EQ(Flow().GetPendingDelay(), 5.0f);
}

// The pending delay counts down by each frame's step and fires only once it is below 0.
TEST_F(GameFlowManagerTest, PendingStateFiresOnlyStrictlyBelowZero)
{
    struct Case {
        float delay;
        int framesBeforeSwitch; // frames that leave the state pending
    };
    const Case cases[] = {
        {0.0f, 0},               // 0 - dt < 0 in the first frame
        {kFlowStep, 1},          // exactly 0 after one frame: still pending
        {2.0f * kFlowStep, 2},   // 0 after two frames
        {kFlowStep * 0.5f, 0},   // below 0 after one frame
        {-1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        // Removes the states of the previous case. Otherwise adding "a" and "b" again would be
        // refused as duplicates and b would be null.
        Flow().Reset();
        AddRecordingState("a");
        RecordingGameState* b = AddRecordingState("b");
        SkipFocusPause();
        Flow().JumpToState("a");
        Flow().TransitionToState("b", c.delay);
        // With a delay of 2/64 s, frame one leaves 1/64 and frame two leaves 0, both still
        // pending. The frame after the loop reaches -1/64 and switches.
        for (int i = 0; i < c.framesBeforeSwitch; ++i) {
            StepFrame(kFlowStep);
            ASSERT_EQ(Flow().GetPendingState(), b) << "frame " << i;
        }
        StepFrame(kFlowStep);
        EXPECT_EQ(Flow().GetCurrentState(), b);
        EXPECT_EQ(Flow().GetPendingState(), nullptr);
    }
}

TEST_F(GameFlowManagerTest, PendingStateIsEnteredWithoutACurrentState)
{
    RecordingGameState* a = AddRecordingState("a");
    SkipFocusPause();
    Flow().TransitionToState("a", kFlowStep);
    // The delay equals one step, so this frame ends at exactly 0: nothing is entered and only the
    // audio entry is logged. The next frame goes below 0.
    StepFrame(kFlowStep);
    EXPECT_EQ(Flow().GetCurrentState(), nullptr);
    StepFrame(kFlowStep);
    // Entered in the pending step, after which only the audio runs in that frame.
    EXPECT_EQ(CallLog(), (Log{"audio.Update:0.015625", "a.Setup", "a.OnEnter", "audio.Update:0.015625"}));
    EXPECT_EQ(Flow().GetCurrentState(), a);
    EXPECT_EQ(Flow().GetPreviousState(), nullptr);
}

TEST_F(GameFlowManagerTest, LaterTransitionToStateReplacesThePendingOne)
{
    AddRecordingState("a");
    RecordingGameState* b = AddRecordingState("b");
    Flow().TransitionToState("a", 0.0f);
    // The later request wins although its delay is longer. There is one pending slot, not a queue
    // ordered by time.
    Flow().TransitionToState("b", 1.0f);
    EXPECT_EQ(Flow().GetPendingState(), b);
    EXPECT_EQ(Flow().GetPendingDelay(), 1.0f);
    EXPECT_TRUE(Flow().IsChangingState());
}

TEST_F(GameFlowManagerTest, JumpDropsAPendingSwitch)
{
    RecordingGameState* a = AddRecordingState("a");
    AddRecordingState("b");
    // A delay of 0 would fire in the very next frame, so the single step below is enough to show
    // that the jump dropped it.
    Flow().TransitionToState("b", 0.0f);
    Flow().JumpToState("a");
    EXPECT_EQ(Flow().GetPendingState(), nullptr);
    StepFrame(kFlowStep);
    EXPECT_EQ(Flow().GetCurrentState(), a);
}

TEST_F(GameFlowManagerTest, GoToStateWithNothingCurrentSwitchesAtOnceAndIgnoresTheRest)
{
    RecordingGameState* a = AddRecordingState("a");
    bool called = false;
    // With no state to leave, no transition is built, so the unknown kind does not matter, the
    // script is not run and the callback is not called.
    Flow().GoToState("no_such_kind", "a", "print('x')",
                     gameflow::TransitionCallback(nullptr, [&called](gameflow::GameTransition*) { called = true; }));
    EXPECT_EQ(Flow().GetCurrentState(), a);
    EXPECT_FALSE(Flow().GetTransitionManager().IsActive());
    EXPECT_TRUE(console_.commands.empty());
    EXPECT_FALSE(called);
}

TEST_F(GameFlowManagerTest, FrameOrderWithoutTransition)
{
    MakeApp();
    FlowTestKeys keys;
    AddRecordingState("a");
    RecordingGameState* b = AddRecordingState("b");
    SkipFocusPause();
    Flow().JumpToState("a");
    Flow().TransitionToState("b", 0.0f);
    input::Keyboard::GetInstance().OnKeyDown(input::vk::Space);
    CallLog().clear();
    StepFrame(kFlowStep);
    // The pending switch comes after the update, the held keys and the drawing, so a gets a
    // complete last frame. b is entered in this frame but gets no update in it.
    EXPECT_EQ(CallLog(), (Log{"a.Update:0.015625", "keys.Held", "a.Render", "a.OnExit", "b.Setup", "b.OnEnter",
                              "audio.Update:0.015625"}));
    EXPECT_EQ(Flow().GetCurrentState(), b);
}

TEST_F(GameFlowManagerTest, FrameWithoutCurrentStateOnlyAdvancesAudioAndInputClocks)
{
    MakeApp();
    FlowTestKeys keys;
    SkipFocusPause();
    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    keyboard.OnKeyDown(input::vk::Space);
    const float idle = keyboard.GetIdleTime();
    StepFrame(kFlowStep);
    // A key is held and the application exists, yet neither a key nor a render entry appears:
    // dispatching and drawing both need a current state. The idle time below still advances.
    EXPECT_EQ(CallLog(), (Log{"audio.Update:0.015625"}));
    EXPECT_FLOAT_EQ(keyboard.GetIdleTime(), idle + kFlowStep);
}

TEST_F(GameFlowManagerTest, RenderSkipsInactiveStatesAndReportsARefusedFrame)
{
    MakeApp();
    RecordingGameState* a = AddRecordingState("a");
    // Having nothing to draw counts as success, so the answer is true with no state at all.
    EXPECT_TRUE(Flow().Render());
    Flow().JumpToState("a");
    CallLog().clear();
    EXPECT_TRUE(Flow().Render());
    a->renderAnswer = false;
    EXPECT_FALSE(Flow().Render());
    EXPECT_EQ(CallLog(), (Log{"a.Render", "a.Render"}));
    // Called directly, this makes the state inactive while the manager still has it as current.
    // Render then skips it and answers true, although renderAnswer is still false.
    a->OnExit();
    CallLog().clear();
    EXPECT_TRUE(Flow().Render());
    EXPECT_TRUE(CallLog().empty());
}

// The pause compares now - focus-gain time with 0.3 s in double precision.
TEST_F(GameFlowManagerTest, FocusPauseEndsJustAfterPointThreeSeconds)
{
    struct Case {
        uint64_t countsAfterFocus; // 2^-20 s each
        bool paused;
    };
    const Case cases[] = {
        {0, true},
        {314572, true},  // 0.29999924 s
        {314573, false}, // 0.30000019 s
        {2097152, false},
    };
    // 1.0 s is 1048576 counts of the test clock, the base added in the loop. 0.3 s is 314572.8
    // counts, so 314572 is the last paused count and 314573 the first free one.
    Flow().SetFocusGainTime(1.0f);
    for (const Case& c : cases) {
        gameflowenv::ClockCount() = 1048576 + c.countsAfterFocus;
        EXPECT_EQ(Flow().IsPaused(), c.paused) << c.countsAfterFocus;
    }
    // With the setting off, even the moment of gaining focus, with no time elapsed, is not a
    // pause.
    Flow().SetPauseWhileInactive(false);
    gameflowenv::ClockCount() = 1048576;
    EXPECT_FALSE(Flow().IsPaused());
}

TEST_F(GameFlowManagerTest, PausedFrameGivesTheStateZeroAndEverythingElseTheRealStep)
{
    MakeApp();
    FlowTestKeys keys;
    AddRecordingState("a");
    SkipFocusPause();
    Flow().JumpToState("a");
    // Focus is gained now, so both frames below, 0.03125 s together, lie well within the 0.3 s
    // pause.
    Flow().SetFocusGainTime(static_cast<float>(Now()));
    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    keyboard.OnKeyDown(input::vk::Space);
    const float idle = keyboard.GetIdleTime();
    CallLog().clear();
    StepFrame(kFlowStep);
    EXPECT_EQ(CallLog(), (Log{"a.Update:0", "keys.Held", "a.Render", "audio.Update:0.015625"}));
    EXPECT_FLOAT_EQ(keyboard.GetIdleTime(), idle + kFlowStep);

    // Without the update-while-paused flag the state is not updated at all.
    Flow().SetUpdateWhilePaused(false);
    CallLog().clear();
    StepFrame(kFlowStep);
    EXPECT_EQ(CallLog(), (Log{"keys.Held", "a.Render", "audio.Update:0.015625"}));
}

TEST_F(GameFlowManagerTest, TransitionGivesTheStatesTransitionUpdatesAndHoldsInput)
{
    MakeApp();
    FlowTestKeys keys;
    gameflow::TransitionTime = 0.125f; // halves of 0.1 + 0.1 s
    RecordingGameState* a = AddRecordingState("a");
    RecordingGameState* b = AddRecordingState("b");
    SkipFocusPause();
    Flow().JumpToState("a");
    // The key stays down for the whole test, so a frame without keys.Held means that input was
    // withheld, not that nothing was pressed.
    input::Keyboard::GetInstance().OnKeyDown(input::vk::Space);
    Flow().GoToState("fade", "b");
    EXPECT_TRUE(Flow().IsChangingState());
    CallLog().clear();
    StepFrame(kFlowStep);
    EXPECT_EQ(CallLog(), (Log{"a.TransitionUpdate:0.015625", "a.Render", "audio.Update:0.015625"}));
    // Navigation is dropped during a transition as well, not kept for later.
    Flow().Navigate(0, 1, 0);
    EXPECT_EQ(Filtered({"a.OnNavigate"}), Log{});

    // Starts at 1 for the frame already stepped. The limits of 100 and 200 turn a transition that
    // does not end into a failed check instead of an endless loop.
    int frames = 1;
    while (Flow().GetCurrentState() != b && frames < 100) {
        StepFrame(kFlowStep);
        ++frames;
    }
    ASSERT_EQ(Flow().GetCurrentState(), b);
    EXPECT_FALSE(Flow().IsChangingState());
    // The switch came in the pending step of the frame in which the outgoing half ended.
    const Log switchFrame(CallLog().end() - 5, CallLog().end());
    EXPECT_EQ(switchFrame, (Log{"a.Render", "a.OnExit", "b.Setup", "b.OnEnter", "audio.Update:0.015625"}));
    // The switch is done, but the incoming half may still be running, and b gets normal updates
    // and keys only after the transition manager has become inactive.
    while (Flow().GetTransitionManager().IsActive() && frames < 200) {
        StepFrame(kFlowStep);
        ++frames;
    }
    CallLog().clear();
    StepFrame(kFlowStep);
    EXPECT_EQ(CallLog(), (Log{"b.Update:0.015625", "keys.Held", "b.Render", "audio.Update:0.015625"}));
    EXPECT_EQ(Filtered({"a.Update", "b.Update", "keys"}).size(), 2u);
    (void)a;
}

TEST_F(GameFlowManagerTest, PausedFrameHoldsTheTransitionToo)
{
    MakeApp();
    gameflow::TransitionTime = 0.125f;
    AddRecordingState("a");
    AddRecordingState("b");
    SkipFocusPause();
    Flow().JumpToState("a");
    Flow().GoToState("fade", "b");
    StepFrame(kFlowStep);
    // The transition is held as a pointer so that its progress can be compared across paused
    // frames. Equal progress means that it received no time.
    const gameflow::GameTransition* outgoing = Flow().GetTransitionManager().GetOutgoing();
    ASSERT_NE(outgoing, nullptr);
    const float progress = outgoing->GetProgress();
    Flow().SetFocusGainTime(static_cast<float>(Now()));
    CallLog().clear();
    StepFrame(kFlowStep);
    EXPECT_EQ(CallLog(), (Log{"a.TransitionUpdate:0", "a.Render", "audio.Update:0.015625"}));
    EXPECT_EQ(outgoing->GetProgress(), progress);

    // A plain update disappears when this flag is off, as the previous paused-frame test shows.
    // The transition update still arrives, with a step of 0.
    Flow().SetUpdateWhilePaused(false);
    CallLog().clear();
    StepFrame(kFlowStep);
    EXPECT_EQ(CallLog(), (Log{"a.TransitionUpdate:0", "a.Render", "audio.Update:0.015625"}));
    EXPECT_EQ(outgoing->GetProgress(), progress);
}

TEST_F(GameFlowManagerTest, JumpDuringATransitionKeepsTheTransitionAndItsTarget)
{
    gameflow::TransitionTime = 0.125f;
    AddRecordingState("a");
    RecordingGameState* b = AddRecordingState("b");
    RecordingGameState* c = AddRecordingState("c");
    SkipFocusPause();
    Flow().JumpToState("a");
    Flow().GoToState("fade", "b");
    StepFrame(kFlowStep);
    // A jump drops a pending switch but not a running transition. c becomes current and receives
    // the transition updates until the transition reaches its own target b, which is why c is then
    // the previous state.
    Flow().JumpToState("c");
    EXPECT_EQ(Flow().GetCurrentState(), c);
    EXPECT_TRUE(Flow().GetTransitionManager().IsActive());
    CallLog().clear();
    StepFrame(kFlowStep);
    EXPECT_EQ(CallLog().front(), "c.TransitionUpdate:0.015625");
    for (int i = 0; i < 100 && Flow().GetCurrentState() != b; ++i) StepFrame(kFlowStep);
    EXPECT_EQ(Flow().GetCurrentState(), b);
    EXPECT_EQ(Flow().GetPreviousState(), c);
}

TEST_F(GameFlowManagerTest, NavigateReachesTheCurrentStateOnlyWithoutTransition)
{
    Flow().Navigate(1, 0, 0); // no state: nothing
    AddRecordingState("a");
    AddRecordingState("b");
    Flow().JumpToState("a");
    CallLog().clear();
    // The three values arrive unchanged and in order, negative ones included. That a transition
    // blocks navigation is checked in the test of the transition updates.
    Flow().Navigate(-1, 2, -1);
    EXPECT_EQ(CallLog(), (Log{"a.OnNavigate:-1,2,-1"}));
}

TEST_F(GameFlowManagerTest, ApplyLanguageTellsEveryState)
{
    AddRecordingState("a");
    AddRecordingState("b");
    // No state is current here, so the notice goes to the registered states whether or not they
    // are active.
    Flow().ApplyLanguage();
    Log log = CallLog();
    // Sorted because the order in which the manager visits its states is not part of what is
    // checked.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"a.OnLanguageChanged", "b.OnLanguageChanged"}));
}

TEST_F(GameFlowManagerTest, FocusNoticesGoToTheCurrentState)
{
    // Without a current state the notice has no receiver and must simply do nothing.
    Flow().NotifyFocusGained();
    AddRecordingState("a");
    Flow().JumpToState("a");
    CallLog().clear();
    Flow().NotifyFocusLost();
    Flow().NotifyFocusGained();
    EXPECT_EQ(CallLog(), (Log{"a.OnFocusLost", "a.OnFocusGained"}));
}

TEST_F(GameFlowManagerTest, ResetForgetsWithoutExitAndShutdownExitsFirst)
{
    AddRecordingState("a");
    AddRecordingState("b");
    Flow().JumpToState("a");
    // These settings all differ from the defaults, so the checks after Reset cannot pass by
    // accident.
    Flow().TransitionToState("b", 1.0f);
    Flow().SetFocusGainTime(3.0f);
    Flow().SetUpdateWhilePaused(false);
    CallLog().clear();
    Flow().Reset();
    EXPECT_EQ(CallLog(), Log{});
    EXPECT_EQ(Flow().GetCount(), 0u);
    EXPECT_EQ(Flow().GetCurrentState(), nullptr);
    EXPECT_EQ(Flow().GetPendingState(), nullptr);
    EXPECT_EQ(Flow().GetFocusGainTime(), 0.0f);
    EXPECT_TRUE(Flow().GetUpdateWhilePaused());

    AddRecordingState("a");
    AddRecordingState("b");
    // Jumping to b and then a makes b the previous state, and the next call makes it pending too,
    // so Shutdown has current, previous and pending pointers to clear.
    Flow().JumpToState("b");
    Flow().JumpToState("a");
    Flow().TransitionToState("b", 0.0f);
    CallLog().clear();
    Flow().Shutdown();
    // Only the current state is exited. b was already left by the second jump and gets no further
    // OnExit.
    EXPECT_EQ(CallLog(), (Log{"a.OnExit"}));
    EXPECT_EQ(Flow().GetCount(), 0u);
    // Nothing points at the deleted states: a later frame switches to nothing.
    EXPECT_EQ(Flow().GetPreviousState(), nullptr);
    EXPECT_EQ(Flow().GetPendingState(), nullptr);
    // The pending delay was 0, so a switch that survived Shutdown would fire in this frame and
    // enter a deleted state.
    StepFrame(kFlowStep);
    EXPECT_EQ(Flow().GetCurrentState(), nullptr);
}

TEST_F(GameFlowManagerTest, GameStateBaseStampsEntryAndAsksForDelayedSwitches)
{
    RecordingGameState* a = AddRecordingState("a");
    RecordingGameState* b = AddRecordingState("b");
    EXPECT_EQ(a->GetTypeName(), "state");
    // At 1048576 counts a second this sets the clock to exactly 3 s, which OnEnter stores as the
    // entry time.
    gameflowenv::ClockCount() = 3 * 1048576;
    a->OnEnter();
    EXPECT_EQ(a->GetEnterTime(), 3.0f);
    // An empty name asks for no switch at all, so nothing becomes pending.
    a->TransitionTo("", 1.0f, 7);
    EXPECT_EQ(Flow().GetPendingState(), nullptr);
    a->TransitionTo("b", 0.5f, 7);
    EXPECT_EQ(Flow().GetPendingState(), b);
    EXPECT_EQ(Flow().GetPendingDelay(), 0.5f);
    // The text given here does not become the state's name; one that was not registered reports
    // the base default. It lives on the stack, so it must not be handed to the manager, which
    // deletes its states.
    RecordingGameState unregistered("u");
    EXPECT_EQ(unregistered.GetName(), "Base State");
}

} // namespace
