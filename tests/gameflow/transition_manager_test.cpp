// The transition registry and the running pair: registration, the random pool, unknown names,
// the two halves over real game-flow frames (input, switch, command, callback) and widget
// bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "gameflow/game_transition.h"
#include "gameflow/transition_manager.h"
#include "gameflow_env.h"

namespace {

using gameflow::GameTransition;
using gameflow::TransitionManager;

// Checks how transitions are registered by name, picked and run as a pair: an outgoing half that
// covers the old state and an incoming half that uncovers the new one. Tests of the registry build
// their own TransitionManager, while tests of timing and state switches use the game flow's
// manager and step real frames of 1/64 s. The creator here makes a fade with speed 3 instead of
// the usual 1, so a test can tell which of two creators under one name was used. Transition time,
// random seed and UI input are global, so the fixture sets or restores them around each test.
std::unique_ptr<GameTransition> TransManagerMakeMarked(const std::string& kindName)
{
    auto half = std::make_unique<gameflow::GameTransitionFade>(kindName);
    half->SetSpeed(3.0f);  // marks a half made by this creator
    return half;
}

class TransitionManagerTest : public gameflowenv::GameflowEnv {
protected:
    void SetUp() override
    {
        GameflowEnv::SetUp();
        testsupport::LogCapture::Start(logDir_.Path());
        // Global length setting for transitions. The timing checks below depend on this value, and
        // TearDown sets it to 1.
        gameflow::TransitionTime = 0.75f;
        // A fixed seed makes the random picks the same on each run.
        num::SeedRand15(1);
        // Past the pause that follows the focus gain at time 0.
        AdvanceClock(1.0);
        util::Timer::GetInstance().Tick();
    }
    void TearDown() override
    {
        // The running pair is dropped while the environment still exists, since the halves can
        // hold render targets from its pool.
        Flow().GetTransitionManager().ClearRunning();
        // A test may end with a pair in mid-run, when input is switched off. Turning it on here
        // keeps that from reaching the next test.
        ui::UIManager::Instance().SetInputEnabled(true);
        gameflow::TransitionTime = 1.0f;
        testsupport::LogCapture::Stop();
        GameflowEnv::TearDown();
    }
    static TransitionManager& Transitions() { return Flow().GetTransitionManager(); }
    // The qualified name selects the keyboard listener base's flag, which stands here for the UI's
    // input as a whole.
    static bool UIInputOn() { return ui::UIManager::Instance().input::KeyboardListener::IsEnabled(); }
    // Frames of 1/64 s until neither half runs (at most 10 s).
    static int RunFramesUntilIdle()
    {
        int frames = 0;
        while (Transitions().IsActive() && frames < 640) {
            // 1/64 is exact in binary floating point, so summing frames adds no rounding error of
            // its own.
            StepFrame(1.0f / 64.0f);
            ++frames;
        }
        return frames;
    }

    testsupport::TempDir logDir_;
};

TEST_F(TransitionManagerTest, TenKindsAreRegisteredAndTheFirstSixFormTheRandomPool)
{
    // A fresh manager has its built-in kinds registered by construction, with nothing left from
    // the game flow.
    TransitionManager manager;
    const char* all[] = {"xwipe", "circle", "grid", "roll", "iris", "fade", "fadewhite", "swirl", "swirl_all", "xfade"};
    EXPECT_EQ(manager.GetCreators().GetCount(), 10u);
    for (const char* name : all) EXPECT_NE(manager.GetCreators().Find(name), nullptr) << name;
    std::vector<std::string> pool;
    for (const auto* creator : manager.GetRandomPool()) pool.push_back(creator->name);
    // The pool keeps registration order. The last four kinds can be asked for by name but are not
    // picked at random.
    EXPECT_EQ(pool, (std::vector<std::string>{"xwipe", "circle", "grid", "roll", "iris", "fade"}));
    EXPECT_EQ(manager.GetRed(), 0);
    EXPECT_EQ(manager.GetGreen(), 0);
    EXPECT_EQ(manager.GetBlue(), 0);
    EXPECT_FALSE(manager.IsActive());
    // Names are found without regard to case.
    std::unique_ptr<GameTransition> out;
    std::unique_ptr<GameTransition> in;
    manager.GetTransition("FadeWhite", out, in);
    ASSERT_TRUE(out && in);
    EXPECT_NE(dynamic_cast<gameflow::GameTransitionFadeWhite*>(out.get()), nullptr);
}

TEST_F(TransitionManagerTest, DuplicateRegistrationKeepsTheOldCreatorUnlessReplaced)
{
    TransitionManager manager;
    // The last argument says whether an existing creator may be replaced; with false the call is
    // refused and logged. The one before it says whether the kind joins the random pool.
    manager.RegisterTransition("fade", &TransManagerMakeMarked, false, false);
    EXPECT_TRUE(testsupport::LogCapture::Contains("already created a transition fade"));
    std::unique_ptr<GameTransition> out;
    std::unique_ptr<GameTransition> in;
    manager.GetTransition("fade", out, in);
    ASSERT_TRUE(out);
    // Speed 1 shows that the built-in creator answered, as the marked one would give 3.
    EXPECT_FLOAT_EQ(out->GetSpeed(), 1.0f);

    // Replacing drops the old creator from the pool as well: no pick may reach it.
    manager.RegisterTransition("fade", &TransManagerMakeMarked, false, true);
    manager.GetTransition("fade", out, in);
    EXPECT_FLOAT_EQ(out->GetSpeed(), 3.0f);
    // The new creator was registered outside the pool, so six entries become five. A stale pool
    // entry would point at a creator that no longer exists.
    EXPECT_EQ(manager.GetRandomPool().size(), 5u);
    for (const auto* creator : manager.GetRandomPool()) EXPECT_NE(creator->name, "fade");
    // An empty name asks for a random pick. If fade were still one of six equally likely kinds, 50
    // picks would miss it only about once in 9000 runs.
    for (int i = 0; i < 50; ++i) {
        manager.GetTransition("", out, in);
        ASSERT_TRUE(out);
        EXPECT_NE(out->GetKindName(), "fade");
    }
}

TEST_F(TransitionManagerTest, SeededRandomPicksComeOnlyFromThePool)
{
    TransitionManager manager;
    const std::set<std::string> excluded{"fadewhite", "swirl", "swirl_all", "xfade"};
    for (uint32_t seed : {1u, 7u, 12345u}) {
        num::SeedRand15(seed);
        std::set<std::string> seen;
        for (int i = 0; i < 300; ++i) {
            std::unique_ptr<GameTransition> out;
            std::unique_ptr<GameTransition> in;
            manager.GetTransition("", out, in);
            ASSERT_TRUE(out && in);
            // Both halves must come from the same pick; choosing separately for each would mix
            // kinds.
            EXPECT_EQ(out->GetKindName(), in->GetKindName());
            EXPECT_EQ(excluded.count(out->GetKindName()), 0u) << out->GetKindName();
            seen.insert(out->GetKindName());
        }
        // All six pool kinds have to turn up within 300 picks, which would expose a pick that
        // can't reach the first or last entry.
        EXPECT_EQ(seen.size(), 6u) << "seed " << seed;
    }
}

TEST_F(TransitionManagerTest, AnEmptyPoolPicksFromEveryRegisteredKind)
{
    TransitionManager manager;
    for (const char* name : {"xwipe", "circle", "grid", "roll", "iris", "fade"}) {
        // Replacing each pool kind by one outside the pool empties the pool while ten kinds stay
        // registered, which forces the fallback to the full set.
        manager.RegisterTransition(name, &TransManagerMakeMarked, false, true);
    }
    ASSERT_TRUE(manager.GetRandomPool().empty());
    std::unique_ptr<GameTransition> out;
    std::unique_ptr<GameTransition> in;
    manager.GetTransition("", out, in);
    EXPECT_TRUE(out && in);
    EXPECT_TRUE(testsupport::LogCapture::Contains(
        "No random transitions were registered; getting from the master set..."));
}

TEST_F(TransitionManagerTest, AnUnknownNameStillSwitchesBehindAPoolTransition)
{
    AddRecordingState("A");
    AddRecordingState("B");
    Flow().JumpToState("A");
    // The arguments are the transition's name, the target state, a console command and a callback.
    // An unknown name is logged and treated like a random pick, so the state change still happens.
    Flow().GoToState("no_such_kind", "B", "", {});
    EXPECT_TRUE(testsupport::LogCapture::Contains("Couldn't find transition no_such_kind"));
    ASSERT_NE(Transitions().GetOutgoing(), nullptr);
    const std::string kind = Transitions().GetOutgoing()->GetKindName();
    EXPECT_TRUE(kind == "xwipe" || kind == "circle" || kind == "grid" || kind == "roll" || kind == "iris" ||
                kind == "fade")
        << kind;
    EXPECT_EQ(Transitions().GetTargetState(), "B");
    RunFramesUntilIdle();
    ASSERT_NE(Flow().GetCurrentState(), nullptr);
    EXPECT_EQ(Flow().GetCurrentState()->GetName(), "B");
}

TEST_F(TransitionManagerTest, TheTwoHalvesSwitchTheStateWhileTheScreenIsCovered)
{
    AddRecordingState("A");
    AddRecordingState("B");
    Flow().JumpToState("A");
    std::vector<std::string> events;
    // Records the state that is current during the callback. Seeing A there proves that the switch
    // comes after it.
    gameflow::TransitionCallback onCovered(this, [&](GameTransition* half) {
        events.push_back("covered:" + half->GetKindName() + ":" + Flow().GetCurrentState()->GetName());
    });
    console_.onExecute = [&](const std::string& command) { events.push_back("command:" + command); };
    Flow().GoToState("fade", "B", "after()", onCovered);
    ASSERT_NE(Transitions().GetOutgoing(), nullptr);
    ASSERT_NE(Transitions().GetIncoming(), nullptr);
    // Starting a transition does not touch input; the first update turns it off.
    EXPECT_TRUE(UIInputOn());

    // Outgoing: 0.7 s with input off, the old state current.
    StepFrame(1.0f / 64.0f);
    EXPECT_FALSE(UIInputOn());
    // Starts at 1 because one frame has already been stepped above.
    int frames = 1;
    while (Transitions().GetOutgoing() && frames < 100) {
        EXPECT_EQ(Flow().GetCurrentState()->GetName(), "A");
        StepFrame(1.0f / 64.0f);
        ++frames;
    }
    // 0.7 s is 44.8 frames, so about 45 are expected. The tolerance of two frames accepts 43 to
    // 46.
    EXPECT_NEAR(frames / 64.0f, 0.7f, 2.0f / 64.0f);
    // Command, then callback, then the switch in the same frame.
    EXPECT_EQ(events, (std::vector<std::string>{"command:after()", "covered:fade:A"}));
    EXPECT_EQ(Flow().GetCurrentState()->GetName(), "B");

    // Incoming: input stays off until it ends.
    ASSERT_NE(Transitions().GetIncoming(), nullptr);
    EXPECT_FALSE(UIInputOn());
    frames = 0;
    while (Transitions().GetIncoming() && frames < 100) {
        EXPECT_FALSE(UIInputOn());
        StepFrame(1.0f / 64.0f);
        ++frames;
    }
    EXPECT_NEAR(frames / 64.0f, 0.7f, 2.0f / 64.0f);
    EXPECT_FALSE(Transitions().IsActive());
    EXPECT_TRUE(UIInputOn());
    // Still two events: the command and the callback belong to the outgoing half, and the incoming
    // one runs neither.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TransitionManagerTest, AHalfCutShortEndsAtTheNextUpdateAndSkipsItsCommandAndCallback)
{
    AddRecordingState("A");
    AddRecordingState("B");
    Flow().JumpToState("A");
    int calls = 0;
    Flow().GoToState("grid", "B", "after()", gameflow::TransitionCallback(this, [&](GameTransition*) { ++calls; }));
    StepFrame(1.0f / 64.0f);
    GameTransition* out = Transitions().GetOutgoing();
    ASSERT_NE(out, nullptr);
    // Negative time in both counters marks the half as cut short, unlike one that ran down
    // normally. The state switch still takes place, but command and callback are skipped.
    out->GetMainCounter().remaining = -1.0f;
    out->GetTailCounter().remaining = -1.0f;
    StepFrame(1.0f / 64.0f);
    // The half ended in this step, so the pointer taken above must not be used any more.
    EXPECT_EQ(Transitions().GetOutgoing(), nullptr);
    EXPECT_EQ(Flow().GetCurrentState()->GetName(), "B");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(console_.commands.empty());
}

TEST_F(TransitionManagerTest, StartingAgainReplacesTheRunningPairAndAnEmptyTargetSwitchesNothing)
{
    TransitionManager manager;
    manager.StartTransition("fade", "", "", {});
    ASSERT_TRUE(manager.IsActive());
    // One second is longer than the outgoing half, so a single update ends it.
    manager.Update(1.0f);  // the outgoing half ends; with no target no switch is asked for
    EXPECT_EQ(manager.GetOutgoing(), nullptr);
    EXPECT_NE(manager.GetIncoming(), nullptr);
    EXPECT_EQ(Flow().GetCurrentState(), nullptr);

    // Only the incoming fade is left at this point. The new pair has to replace it, so both halves
    // are checked for the new kind.
    manager.StartTransition("roll", "Menu", "cmd", {});
    ASSERT_NE(manager.GetOutgoing(), nullptr);
    EXPECT_EQ(manager.GetOutgoing()->GetKindName(), "roll");
    EXPECT_EQ(manager.GetIncoming()->GetKindName(), "roll");
    EXPECT_EQ(manager.GetOutgoing()->GetCommand(), "cmd");
    // The command goes to the outgoing half alone, or it would run twice.
    EXPECT_TRUE(manager.GetIncoming()->GetCommand().empty());
    EXPECT_EQ(manager.GetTargetState(), "Menu");
}

TEST_F(TransitionManagerTest, ACallbackThatStartsANewTransitionReplacesTheOldSafely)
{
    AddRecordingState("A");
    AddRecordingState("B");
    AddRecordingState("C");
    Flow().JumpToState("A");
    // This runs from inside the outgoing half's own update. The manager has to keep that half
    // alive until the call returns, and must not then switch to B or overwrite the new pair.
    gameflow::TransitionCallback restart(this, [&](GameTransition*) {
        Transitions().StartTransition("swirl", "C", "", {});
    });
    Flow().GoToState("xfade", "B", "", restart);
    StepFrame(1.0f / 64.0f);  // the xfade's outgoing half ends at once and restarts
    ASSERT_NE(Transitions().GetOutgoing(), nullptr);
    EXPECT_EQ(Transitions().GetOutgoing()->GetKindName(), "swirl");
    EXPECT_EQ(Transitions().GetTargetState(), "C");
    RunFramesUntilIdle();
    EXPECT_EQ(Flow().GetCurrentState()->GetName(), "C");
    // A zero count shows that the replaced pair and the new one have given back any render targets
    // they took.
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
}

TEST_F(TransitionManagerTest, RenderDrawsTheOutgoingHalfElseTheIncoming)
{
    TransitionManager manager;
    graphics_->ClearCalls();
    manager.Render();
    // With nothing running, Render makes no device call at all, not even a state reset.
    EXPECT_TRUE(graphics_->GetCalls().empty());

    manager.StartTransition("fade", "", "", {});
    manager.GetOutgoing()->GetMainCounter().remaining = 0.0f;  // progress 1: opaque
    manager.Render();
    const auto names = graphics_->GetCallNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "ResetRenderStates");
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    // Colours are packed with alpha in the top byte, so this is opaque black, matching the
    // manager's default red, green and blue of 0.
    EXPECT_EQ(graphics_->FindLast("DrawVertex2D")->vertices[0].color, 0xFF000000u);

    // The outgoing half takes 0.7 s of this second. The remainder is not passed on, so the
    // incoming half is still at its very start when drawn.
    manager.Update(1.0f);
    graphics_->ClearCalls();
    manager.Render();
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    // The incoming half at its start is fully covering too: 1 - 0.
    EXPECT_EQ(graphics_->FindLast("DrawVertex2D")->vertices[0].color >> 24, 0xFFu);
}

TEST_F(TransitionManagerTest, BoundWidgetsGoToTheirStateBehindARandomTransition)
{
    AddRecordingState("A");
    AddRecordingState("Credits");
    Flow().JumpToState("A");
    auto button = MakeWidget("credits_btn", {0.1f, 0.1f}, {0.2f, 0.1f});
    std::vector<std::string> events;
    gameflow::TransitionCallback first(this, [&](GameTransition* t) {
        events.push_back(t ? "first:half" : "first:null");
    });
    gameflow::TransitionCallback second(this, [&](GameTransition* t) {
        events.push_back("second:" + Flow().GetCurrentState()->GetName() + (t ? ":half" : ":null"));
    });

    // A null widget is ignored and leaves no binding.
    Transitions().SetupTransitionDg(nullptr, "Credits", "", first, second);
    EXPECT_TRUE(Transitions().GetBindings().empty());
    Transitions().SetupTransitionDg(button.get(), "Credits", "other", first, second);
    // A widget has one binding: the second request is logged and refused, and the checks below
    // find the first one's values unchanged.
    Transitions().SetupTransitionDg(button.get(), "A", "", {}, {});
    EXPECT_TRUE(testsupport::LogCapture::Contains("There's already a transition state registered for credits_btn"));
    ASSERT_EQ(Transitions().GetBindings().size(), 1u);
    EXPECT_EQ(Transitions().GetBindings()[0]->stateName, "Credits");
    EXPECT_EQ(Transitions().GetBindings()[0]->secondName, "other");
    // An empty transition name is what makes the later activation pick a random kind.
    EXPECT_TRUE(Transitions().GetBindings()[0]->transitionName.empty());

    EXPECT_TRUE(button->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    // The first callback runs at the click, before any half is involved, and so gets null. The
    // second is handed to the transition and runs once the screen is covered, with the outgoing
    // half as argument and A still current.
    EXPECT_EQ(events, (std::vector<std::string>{"first:null"}));
    ASSERT_TRUE(Transitions().IsActive());
    EXPECT_EQ(Transitions().GetTargetState(), "Credits");
    RunFramesUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"first:null", "second:A:half"}));
    EXPECT_EQ(Flow().GetCurrentState()->GetName(), "Credits");

    // An unbound widget does nothing.
    auto other = MakeWidget("other_btn", {0.5f, 0.5f}, {0.2f, 0.1f});
    // Called directly because a widget without a binding would not report its events to the
    // manager.
    Transitions().OnWidgetActivated(other.get(), 0);
    EXPECT_FALSE(Transitions().IsActive());
}

TEST_F(TransitionManagerTest, ADeletedWidgetTakesItsBindingWithIt)
{
    auto button = MakeWidget("play_btn", {0.1f, 0.1f}, {0.2f, 0.1f});
    Transitions().SetupTransitionDg(button.get(), "Game", "", {}, {});
    ASSERT_EQ(Transitions().GetBindings().size(), 1u);
    // Destroying the widget must remove its binding, which would otherwise keep a pointer to a
    // dead object.
    button.reset();
    EXPECT_TRUE(Transitions().GetBindings().empty());
    auto again = MakeWidget("play_btn", {0.1f, 0.1f}, {0.2f, 0.1f});
    Transitions().SetupTransitionDg(again.get(), "Game", "", {}, {});
    EXPECT_EQ(Transitions().GetBindings().size(), 1u);
    // A widget of the same name counts as new, so no duplicate is reported.
    EXPECT_FALSE(testsupport::LogCapture::Contains("There's already a transition state registered"));
    again.reset();
}

} // namespace
