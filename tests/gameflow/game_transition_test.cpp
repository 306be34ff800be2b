// The ten transition kinds: their half lengths by time, which grid cells they cover, what they
// draw, the end of a half (command and callback) and the capturing kinds' render targets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gameflow/game_transition.h"
#include "gameflow/transition_manager.h"
#include "gameflow_env.h"
#include "graphics/draw2d.h"
#include "scene/vfx/vfx_swirl_grid.h"

namespace {

using gameflow::GameTransition;
using gameflow::TransitionManager;

// Main progress q with an exact duration of 1 s.
void TransKindsSetProgress(GameTransition& half, float q)
{
    // With a one-second phase the elapsed share is simply 1 - remaining, so q = 0.25 leaves 0.75 s
    // to run. q is the time share of either half. An incoming half turns it round and reports 1 -
    // q from GetProgress.
    half.GetMainCounter().duration = 1.0f;
    half.GetMainCounter().remaining = 1.0f - q;
}

// Holds one outgoing and one incoming half, built by Make from a manager of its own. The tests
// step, set and draw the halves directly instead of going through the game-flow frame, so each
// counter value is under the test's control.
class GameTransitionTest : public gameflowenv::GameflowEnv {
protected:
    void SetUp() override
    {
        // The base set-up runs first because its ResetGameFlow puts TransitionTime back to 1.
        // Setting 0.75 any earlier would be undone, and the lengths the tests expect, such as 0.6
        // s for fade, are stated for 0.75.
        GameflowEnv::SetUp();
        testsupport::LogCapture::Start(logDir_.Path());
        gameflow::TransitionTime = 0.75f;
    }
    void TearDown() override
    {
        // The halves may hold captures from the image pool and they point back to manager_, so
        // they go while the environment still stands, before the base tear-down.
        out_.reset();
        in_.reset();
        gameflow::TransitionTime = 1.0f;
        testsupport::LogCapture::Stop();
        GameflowEnv::TearDown();
    }
    // A new pair of the kind from a manager of our own.
    void Make(const std::string& kind)
    {
        // Emptying both pointers first means that a half left from an earlier kind cannot pass the
        // check below.
        out_.reset();
        in_.reset();
        manager_.GetTransition(kind, out_, in_);
        ASSERT_TRUE(out_ && in_) << kind;
    }
    // Steps the half by dt until it finishes; the time it took.
    static float RunToEnd(GameTransition& half, float dt)
    {
        float t = 0.0f;
        // The step limit keeps a half that never finishes from hanging the test. The time returned
        // is then far too long (100000 steps of 1/128 s are about 781 s), so the caller's
        // comparison fails. A half already finished gives 0.
        for (int i = 0; i < 100000 && !half.IsFinished(); ++i) {
            half.Update(dt);
            t += dt;
        }
        return t;
    }

    // Destroyed with the fixture object, after TearDown has stopped the log capture, so the
    // directory outlasts its use.
    testsupport::TempDir logDir_;
    // Declared before the halves so that it is destroyed after them: each half keeps its address
    // as host.
    TransitionManager manager_;
    std::unique_ptr<GameTransition> out_;
    std::unique_ptr<GameTransition> in_;
};

TEST_F(GameTransitionTest, HalfLengthsOfTheTenKindsAtTransitionTimeThreeQuarters)
{
    struct Case {
        const char* kind;
        float mainPhase;  // seconds
        float outgoing;   // seconds until the outgoing half ends
        float incoming;
        bool letsStateRun;
    };
    // A power of two, so the times summed in RunToEnd are exact. For fade, 77 steps use up the 0.6
    // s main phase and the 77th also takes the first step off the 0.1 s tail. Twelve more end it,
    // which makes 89 steps or 0.695 s, inside the tolerance around 0.7.
    constexpr float kStep = 1.0f / 128.0f;
    // Full lengths are the main phase plus the 0.1 s tail: 0.6 + 0.1 = 0.7, 0.225 + 0.1 = 0.325,
    // and 1.5 + 0.1 = 1.6 for the incoming cross-fade. The kinds that capture the screen are the
    // ones that do not let the state run.
    const Case cases[] = {
        {"xwipe", 0.6f, 0.7f, 0.7f, true},      {"circle", 0.6f, 0.7f, 0.7f, true},
        {"grid", 0.6f, 0.7f, 0.7f, true},       {"roll", 0.6f, 0.7f, 0.7f, true},
        {"iris", 0.6f, 0.7f, 0.7f, true},       {"fade", 0.6f, 0.7f, 0.7f, true},
        {"fadewhite", 0.225f, 0.325f, 0.325f, true},
        {"swirl", 0.6f, 0.7f, 0.7f, false},     {"swirl_all", 0.6f, 0.7f, 0.7f, false},
        // The outgoing cross-fade ends on its first update: the state switches at once.
        {"xfade", 1.5f, kStep, 1.6f, false},
    };
    // No state is current in this test, so the capturing kinds have nothing to capture and still
    // play their full length. Only the outgoing cross-fade is short.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Make(c.kind);
        EXPECT_EQ(out_->GetKindName(), c.kind);
        EXPECT_FALSE(out_->IsReverse());
        EXPECT_TRUE(in_->IsReverse());
        EXPECT_EQ(out_->GetHost(), &manager_);
        EXPECT_NEAR(out_->GetMainCounter().duration, c.mainPhase, 1e-5f);
        EXPECT_NEAR(out_->GetTailCounter().duration, 0.1f, 1e-6f);
        EXPECT_EQ(out_->LetsStateRun(), c.letsStateRun);
        // Within two steps: the step that ends the main phase also counts on the tail.
        EXPECT_NEAR(RunToEnd(*out_, kStep), c.outgoing, 2 * kStep);
        EXPECT_NEAR(RunToEnd(*in_, kStep), c.incoming, 2 * kStep);
    }
}

TEST_F(GameTransitionTest, ProgressRisesInTheOutgoingHalfAndFallsInTheIncoming)
{
    // Both halves get the same elapsed share and must give mirrored answers. Progress thus climbs
    // to 1 in the outgoing half and starts from 1 in the incoming one, with no jump where the
    // state switches.
    Make("fade");
    TransKindsSetProgress(*out_, 0.25f);
    TransKindsSetProgress(*in_, 0.25f);
    EXPECT_FLOAT_EQ(out_->GetProgress(), 0.25f);
    EXPECT_FLOAT_EQ(in_->GetProgress(), 0.75f);
    // Clamped once the main phase has run out.
    out_->GetMainCounter().remaining = -0.5f;
    // Unclamped, -0.5 s left of a 1 s phase would give 1.5.
    EXPECT_FLOAT_EQ(out_->GetProgress(), 1.0f);
}

TEST_F(GameTransitionTest, CellsCoveredByGridCircleAndXWipe)
{
    // q is the elapsed share of the main phase for both halves, not GetProgress, so q = 0 is the
    // start of either half. Columns run from 0 to 59 and rows from 0 to 39.
    struct Case {
        const char* kind;
        bool incoming;
        float q;
        int column;
        int row;
        bool covered;
    };
    // Rows sit on both sides of a boundary. For grid at q = 0.5 the limit is 50: going out, 25 +
    // 25 is covered and 26 + 25 is not; coming in, 25 + 25 is still covered and 24 + 25 is not.
    // For circle the radius is 36.06 x 0.5 = 18.03, so row 2 (distance 18) is inside and row 1
    // (distance 19) outside, and the incoming half swaps the two. Cell (0, 0) lies exactly at the
    // full radius and counts as covered in both halves at q = 1.
    const Case cases[] = {
        // grid: i + j against truncation of q x 100
        {"grid", false, 0.0f, 0, 0, true},    {"grid", false, 0.0f, 1, 0, false},
        {"grid", false, 0.0f, 0, 1, false},   {"grid", false, 0.5f, 25, 25, true},
        {"grid", false, 0.5f, 26, 25, false}, {"grid", false, 1.0f, 59, 39, true},
        {"grid", true, 0.0f, 0, 0, true},     {"grid", true, 0.0f, 59, 39, true},
        {"grid", true, 0.5f, 25, 25, true},   {"grid", true, 0.5f, 24, 25, false},
        {"grid", true, 1.0f, 59, 39, false},
        // circle: distance from cell (30, 20) against sqrt(1300) x q
        {"circle", false, 0.0f, 30, 20, true},  {"circle", false, 0.0f, 31, 20, false},
        {"circle", false, 0.5f, 30, 2, true},   {"circle", false, 0.5f, 30, 1, false},
        {"circle", false, 0.5f, 12, 20, true},  {"circle", false, 0.5f, 11, 20, false},
        {"circle", false, 1.0f, 0, 0, true},    {"circle", false, 1.0f, 59, 39, true},
        {"circle", true, 0.0f, 30, 20, true},   {"circle", true, 0.0f, 0, 0, true},
        {"circle", true, 0.5f, 30, 1, true},    {"circle", true, 0.5f, 30, 2, false},
        {"circle", true, 1.0f, 0, 0, true},     {"circle", true, 1.0f, 59, 39, false},
        {"circle", true, 1.0f, 30, 20, false},
        // xwipe: bands of four rows, even bands measured from the right, odd from the left
        {"xwipe", false, 0.0f, 59, 0, false},   {"xwipe", false, 0.0f, 0, 4, true},
        {"xwipe", false, 0.0f, 1, 4, false},    {"xwipe", false, 0.5f, 30, 3, true},
        {"xwipe", false, 0.5f, 29, 3, false},   {"xwipe", false, 0.5f, 30, 4, true},
        {"xwipe", false, 0.5f, 31, 7, false},   {"xwipe", false, 0.5f, 29, 8, false},
        {"xwipe", false, 1.0f, 0, 0, true},     {"xwipe", false, 1.0f, 59, 39, true},
        {"xwipe", true, 0.0f, 0, 0, true},      {"xwipe", true, 0.0f, 59, 4, true},
        {"xwipe", true, 0.5f, 29, 0, true},     {"xwipe", true, 0.5f, 31, 0, false},
        {"xwipe", true, 1.0f, 0, 0, true},      {"xwipe", true, 1.0f, 1, 0, false},
        {"xwipe", true, 1.0f, 59, 4, false},
    };
    // The xwipe rows at q = 0.5 put the edge at column 60 x 0.5 = 30. Going out, even bands are
    // covered from column 30 rightwards and odd bands up to and including column 30. At q = 0 this
    // leaves the even bands empty, while the odd ones already cover column 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.incoming ? " in" : " out") + " q=" + std::to_string(c.q) + " (" +
                     std::to_string(c.column) + "," + std::to_string(c.row) + ")");
        Make(c.kind);
        // The cast is unchecked and holds because the table names only kinds built on
        // GameTransitionGrid. Adding a kind such as fade here would be undefined behaviour.
        auto& half = static_cast<gameflow::GameTransitionGrid&>(c.incoming ? *in_ : *out_);
        TransKindsSetProgress(half, c.q);
        EXPECT_EQ(half.IsCellCovered(c.column, c.row), c.covered);
    }
}

TEST_F(GameTransitionTest, GridAndCircleStartFromOneCellAndTheGridEndsCoveringAll)
{
    auto countCovered = [](const gameflow::GameTransitionGrid& half) {
        int n = 0;
        for (int i = 0; i < 60; ++i) {
            for (int j = 0; j < 40; ++j) n += half.IsCellCovered(i, j) ? 1 : 0;
        }
        return n;
    };
    // The single cell is (0, 0) for grid, where only i + j = 0 is within the limit, and the centre
    // (30, 20) for circle.
    for (const char* kind : {"grid", "circle"}) {
        SCOPED_TRACE(kind);
        Make(kind);
        TransKindsSetProgress(*out_, 0.0f);
        EXPECT_EQ(countCovered(static_cast<gameflow::GameTransitionGrid&>(*out_)), 1);
    }
    // Only grid is checked for a full and an empty end. The highest i + j is 59 + 39 = 98, below
    // the limit of 100 at q = 1, so every one of the 60 x 40 = 2400 cells passes. An incoming
    // circle would still cover (0, 0) at that point.
    Make("grid");
    TransKindsSetProgress(*out_, 1.0f);
    EXPECT_EQ(countCovered(static_cast<gameflow::GameTransitionGrid&>(*out_)), 2400);
    TransKindsSetProgress(*in_, 1.0f);
    EXPECT_EQ(countCovered(static_cast<gameflow::GameTransitionGrid&>(*in_)), 0);
}

TEST_F(GameTransitionTest, FadeDrawsOneScreenQuadInTheHostColourWithProgressAlpha)
{
    Make("fade");
    TransKindsSetProgress(*out_, 0.5f);
    TransKindsSetProgress(*in_, 0.25f);
    // Earlier calls are dropped so that the draws and counts below come from these two Draw calls
    // alone, in this order.
    graphics_->ClearCalls();
    out_->Draw();
    in_->Draw();
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(draws[0]->vertices.size(), 6u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*draws[0]);
    EXPECT_FLOAT_EQ(box.x0, 0.0f);
    EXPECT_FLOAT_EQ(box.y0, 0.0f);
    EXPECT_FLOAT_EQ(box.x1, 1024.0f);
    EXPECT_FLOAT_EQ(box.y1, 512.0f);
    // 0.5 x 255 = 127.5 becomes 127, or 0x7F, where rounding would give 0x80. The incoming half
    // has 0.75 x 255 = 191.25, or 0xBF.
    EXPECT_EQ(box.colour, 0x7F000000u);  // truncation of 0.5 x 255, black
    EXPECT_EQ(widgetenv::BoxOf(*draws[1]).colour, 0xBF000000u);  // incoming: 1 - 0.25
    // Without a host sprite the transition draws untextured.
    EXPECT_EQ(graphics_->GetBoundImage(0), nullptr);
    // One call per Draw, even though there is no image: each half sets the empty texture itself
    // rather than relying on what was bound before.
    EXPECT_EQ(graphics_->CountCalls("SetTexture"), 2u);
}

TEST_F(GameTransitionTest, RollCoversFromTheLeftAndUncoversFromTheLeft)
{
    Make("roll");
    // At a quarter of the phase the edge is at 0.25 x 1024 = 256. The outgoing quad ends there and
    // the incoming one begins there, so the edge moves left to right in both halves.
    TransKindsSetProgress(*out_, 0.25f);
    TransKindsSetProgress(*in_, 0.25f);
    graphics_->ClearCalls();
    out_->Draw();
    in_->Draw();
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    const widgetenv::QuadBox outBox = widgetenv::BoxOf(*draws[0]);
    EXPECT_FLOAT_EQ(outBox.x0, 0.0f);
    EXPECT_FLOAT_EQ(outBox.x1, 256.0f);
    EXPECT_EQ(outBox.colour, 0xFF000000u);
    const widgetenv::QuadBox inBox = widgetenv::BoxOf(*draws[1]);
    EXPECT_FLOAT_EQ(inBox.x0, 256.0f);
    EXPECT_FLOAT_EQ(inBox.y1, 512.0f);
}

TEST_F(GameTransitionTest, IrisDrawsThirtyTwoSegmentsClosingToTheCentre)
{
    Make("iris");
    TransKindsSetProgress(*out_, 1.0f);
    graphics_->ClearCalls();
    out_->Draw();
    const auto* draw = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    // 32 segments of two triangles each: 32 x 6 = 192 vertices, all in one draw call.
    ASSERT_EQ(draw->vertices.size(), 192u);
    // Closed: every inner corner sits on the centre; outer corners reach 0.85 of the half-size.
    int atCentre = 0;
    float maxX = 0.0f;
    for (const Vertex2D& v : draw->vertices) {
        if (std::fabs(v.x - 512.0f) < 1e-3f && std::fabs(v.y - 256.0f) < 1e-3f) ++atCentre;
        maxX = std::max(maxX, v.x);
        EXPECT_EQ(v.color, 0xFF000000u);
    }
    EXPECT_GT(atCentre, 0);
    // 0.85 x 1024 = 870.4 to the right of the centre, so the ring reaches x = 1382.4, well beyond
    // the screen edge at 1024.
    EXPECT_NEAR(maxX, 512.0f + 0.85f * 1024.0f, 1.0f);
}

TEST_F(GameTransitionTest, GridKindsDrawOneQuadPerCoveredCellOverlappingByAPixel)
{
    Make("grid");
    TransKindsSetProgress(*out_, 0.0f);
    graphics_->ClearCalls();
    out_->Draw();
    const auto* one = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->vertices.size(), 6u);
    const widgetenv::QuadBox cell = widgetenv::BoxOf(*one);
    // Cells are 1024 / 60 = 17.07 wide and 512 / 40 = 12.8 high, not whole pixels. The extra pixel
    // makes neighbours overlap, giving 18.07 by 13.8.
    EXPECT_NEAR(cell.x1 - cell.x0, 1024.0f / 60.0f + 1.0f, 1e-3f);
    EXPECT_NEAR(cell.y1 - cell.y0, 512.0f / 40.0f + 1.0f, 1e-3f);

    TransKindsSetProgress(*out_, 1.0f);
    graphics_->ClearCalls();
    out_->Draw();
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    // 2400 cells x 6 vertices, batched into the single draw counted above.
    EXPECT_EQ(graphics_->FindLast("DrawVertex2D")->vertices.size(), 14400u);

    // Nothing covered: no draw at all.
    TransKindsSetProgress(*in_, 1.0f);
    graphics_->ClearCalls();
    in_->Draw();
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

TEST_F(GameTransitionTest, TheEndOfTheTailRunsTheCommandThenTheCallbackOnce)
{
    Make("fade");
    std::vector<GameTransition*> called;
    out_->SetCommand("covered()");
    out_->SetCallback(gameflow::TransitionCallback(this, [&](GameTransition* t) {
        EXPECT_EQ(console_.commands.size(), 1u);  // the command first
        called.push_back(t);
    }));
    // At speed 2 the steps below take 0.58, then 0.04 from the 0.6 s main phase, which leaves it
    // at -0.02. That second step also brings the tail from 0.1 to 0.06. The next two leave 0.02
    // and then -0.02, so the end falls on the fourth update.
    out_->SetSpeed(2.0f);  // both count-downs run twice as fast
    out_->Update(0.29f);
    out_->Update(0.02f);  // main phase (0.6 s at speed 2) just over; the tail starts: 0.06 left
    EXPECT_FALSE(out_->IsFinished());
    out_->Update(0.02f);
    EXPECT_FALSE(out_->IsFinished());
    EXPECT_TRUE(console_.commands.empty());
    EXPECT_TRUE(called.empty());
    out_->Update(0.02f);
    EXPECT_TRUE(out_->IsFinished());
    ASSERT_EQ(console_.commands.size(), 1u);
    EXPECT_EQ(console_.commands[0], "covered()");
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0], out_.get());
    // A long step after the end must not run the command or the callback again.
    out_->Update(1.0f);
    EXPECT_EQ(called.size(), 1u);
    EXPECT_EQ(console_.commands.size(), 1u);
}

TEST_F(GameTransitionTest, CountersForcedBelowZeroEndTheHalfWithoutCommandOrCallback)
{
    Make("grid");
    int calls = 0;
    out_->SetCommand("covered()");
    out_->SetCallback(gameflow::TransitionCallback(this, [&](GameTransition*) { ++calls; }));
    // An ordinary step first, so the half is part-way through its 0.6 s main phase when it is cut
    // off.
    out_->Update(0.1f);
    // Writing the counters makes IsFinished true from outside. The command and callback belong to
    // an Update that itself reaches the end, so the later Update finds the half already over and
    // runs neither.
    out_->GetMainCounter().remaining = -0.001f;
    out_->GetTailCounter().remaining = -0.001f;
    EXPECT_TRUE(out_->IsFinished());
    out_->Update(0.1f);
    EXPECT_TRUE(out_->IsFinished());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(console_.commands.empty());
}

TEST_F(GameTransitionTest, OutgoingXFadeEndsAtOnceAndStillRunsItsCommandAndCallback)
{
    Make("xfade");
    int calls = 0;
    out_->SetCommand("covered()");
    out_->SetCallback(gameflow::TransitionCallback(this, [&](GameTransition* t) {
        EXPECT_EQ(t, out_.get());
        ++calls;
    }));
    out_->Update(1.0f / 60.0f);
    EXPECT_TRUE(out_->IsFinished());
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(console_.commands.size(), 1u);
    EXPECT_EQ(console_.commands[0], "covered()");
    out_->Update(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
    // Even at a paused frame (time step 0) the switch is not held up.
    Make("xfade");
    // A zero step takes nothing off any counter, so this end cannot come from counting down. The
    // new pair is needed because the first outgoing half is already finished.
    out_->Update(0.0f);
    EXPECT_TRUE(out_->IsFinished());
}

TEST_F(GameTransitionTest, XFadeCapturesTheCurrentStateAndFadesItOut)
{
    // Set before Make because the captures are sized from the screen: 1366 x 768 goes up to 2048 x
    // 1024. The picture then fills only 1366 / 2048 = 0.667 by 768 / 1024 = 0.75 of the texture,
    // which is what GetImageUV2 gives.
    gfx::SetScreenSize(1366, 768);
    AddRecordingState("A");
    Flow().JumpToState("A");
    Make("xfade");
    auto& incoming = static_cast<gameflow::GameTransitionXFade&>(*in_);
    ASSERT_NE(incoming.GetImage(), nullptr);
    EXPECT_EQ(incoming.GetImage()->GetWidth(), 2048u);
    EXPECT_EQ(incoming.GetImage()->GetHeight(), 1024u);
    auto* target = static_cast<widgetenv::FakeTarget*>(incoming.GetImage());
    ASSERT_FALSE(target->clears.empty());
    EXPECT_EQ(target->clears.back(), 0xFF000000u);
    // Each capture opens and closes its target exactly once, so rendering is not left directed at
    // it.
    EXPECT_EQ(target->begins, 1);
    EXPECT_EQ(target->ends, 1);
    EXPECT_FLOAT_EQ(incoming.GetImageUV2().x, 0.6669922f);
    EXPECT_FLOAT_EQ(incoming.GetImageUV2().y, 0.75f);
    EXPECT_EQ(pool_->GetUsedCount(), 2u);  // one capture per half

    out_->Update(0.01f);
    EXPECT_EQ(pool_->GetUsedCount(), 1u);  // the finished half gave its capture back

    TransKindsSetProgress(incoming, 0.25f);
    graphics_->ClearCalls();
    const int bindsBefore = target->binds;
    incoming.Draw();
    EXPECT_EQ(target->binds, bindsBefore + 1);
    const auto* draw = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*draw);
    // White keeps the captured colours, and the alpha is the falling progress: 0.75 x 255 = 191,
    // or 0xBF.
    EXPECT_EQ(box.colour, 0xBFFFFFFFu);
    EXPECT_FLOAT_EQ(box.u1, 0.6669922f);
    EXPECT_FLOAT_EQ(box.v1, 0.75f);

    // From here on target must not be used: the end of the half gives the capture back to the pool
    // and clears the image pointer.
    RunToEnd(incoming, 0.1f);
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
    EXPECT_EQ(incoming.GetImage(), nullptr);
}

TEST_F(GameTransitionTest, CapturingKindsWithoutARenderTargetEndAtOnce)
{
    // A current state gives the halves something to capture, so the missing render target is the
    // only reason for them to end. With no state at all they play on, as the next test shows.
    AddRecordingState("A");
    Flow().JumpToState("A");
    graphics_->DeleteImageCachePool();
    // The pool is gone, so the fixture's pointer to it must not be left dangling.
    pool_ = nullptr;

    Make("xfade");
    // Finished without any Update: the cross-fade captures while the pair is being made. Swirl
    // prepares later, so below it needs one step before it can end.
    EXPECT_TRUE(in_->IsFinished());

    Make("swirl");
    in_->Update(0.01f);
    EXPECT_TRUE(in_->IsFinished());

    // An outgoing half cut short this way still runs its command and callback once.
    for (const char* kind : {"swirl", "xfade"}) {
        SCOPED_TRACE(kind);
        console_.commands.clear();
        Make(kind);
        int calls = 0;
        out_->SetCommand("covered()");
        out_->SetCallback(gameflow::TransitionCallback(this, [&](GameTransition*) { ++calls; }));
        out_->Update(0.01f);
        // The second step would show a command or callback that ran twice.
        out_->Update(0.01f);
        EXPECT_TRUE(out_->IsFinished());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(console_.commands, (std::vector<std::string>{"covered()"}));
    }
}

TEST_F(GameTransitionTest, WithoutAStateTheCapturingKindsCaptureNothingAndStillPlay)
{
    Make("xfade");
    EXPECT_EQ(static_cast<gameflow::GameTransitionXFade&>(*in_).GetImage(), nullptr);
    // No picture is not a failure: the half keeps its timing and simply draws nothing.
    EXPECT_FALSE(in_->IsFinished());
    graphics_->ClearCalls();
    in_->Draw();
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);

    Make("swirl");
    in_->Update(0.01f);
    EXPECT_FALSE(in_->IsFinished());
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
}

TEST_F(GameTransitionTest, SwirlPreparesOnItsFirstRealStepAndDrawsTheCaptureThroughItsGridOverBlack)
{
    auto* a = AddRecordingState("A");
    ASSERT_NE(a, nullptr);
    Flow().JumpToState("A");
    Make("swirl_all");
    auto& incoming = static_cast<gameflow::GameTransitionSwirl&>(*in_);
    EXPECT_TRUE(incoming.IsAllLayers());
    // A zero step, as in a paused frame, must not trigger the preparation.
    incoming.Update(0.0f);
    EXPECT_FALSE(incoming.IsPrepared());

    // JumpToState has already logged calls on A. They are cleared so that the front entry is the
    // first thing the preparation does.
    gameflowenv::CallLog().clear();
    incoming.Update(0.01f);
    ASSERT_TRUE(incoming.IsPrepared());
    // The incoming half lets the new state settle once before it captures it.
    ASSERT_FALSE(gameflowenv::CallLog().empty());
    // The settling update has a step of 0, so the state gets its update without time passing in
    // it.
    EXPECT_EQ(gameflowenv::CallLog().front(), "A.Update:0");
    ASSERT_NE(incoming.GetImage(), nullptr);
    vfx::VFXSwirlGrid* grid = incoming.GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns, 31u);
    EXPECT_EQ(grid->rows, 31u);
    EXPECT_FLOAT_EQ(grid->maxAngle, 540.0f);
    EXPECT_TRUE(grid->reverse);
    EXPECT_NEAR(grid->timer.duration, 0.6f, 1e-5f);
    // The tint is 1 - progress: the incoming half starts dark and brightens.
    EXPECT_FLOAT_EQ(grid->color.x, 0.0f);
    // The tint is set before the step is counted, so it lags by one update. After this step it
    // shows the 0.01 s elapsed earlier, 0.01 / 0.6 = 0.017, and not 0.31 / 0.6 = 0.52.
    incoming.Update(0.3f);
    EXPECT_NEAR(grid->color.z, 0.01f / 0.6f, 1e-4f);

    graphics_->ClearCalls();
    auto* capture = static_cast<widgetenv::FakeTarget*>(incoming.GetImage());
    const int bindsBefore = capture->binds;
    incoming.Draw();
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*graphics_->FindLast("DrawVertex2D"));
    EXPECT_EQ(box.colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(box.x1, 1024.0f);
    EXPECT_FLOAT_EQ(box.y1, 512.0f);
    // Nothing stays bound to slot 0 once Draw returns, although the capture was bound during it.
    EXPECT_EQ(graphics_->GetBoundImage(0), nullptr);
    // The 1024 x 512 screen is already a power of two each way, so the capture fills its whole
    // texture, unlike the 1366 x 768 case.
    EXPECT_FLOAT_EQ(grid->uvMax.x, 1.0f);
    EXPECT_FLOAT_EQ(grid->uvMax.y, 1.0f);
    // Over the black quad, the captured screen through the twisted grid, its texture bound.
    EXPECT_EQ(capture->binds, bindsBefore + 1);
    const std::vector<std::string> names = graphics_->GetCallNames();
    ASSERT_EQ(names.back(), "DrawIndexVertex2D");
    const RecordingGraphics::Call& mesh = *graphics_->FindLast("DrawIndexVertex2D");
    // 31 x 31 points enclose 30 x 30 cells. With two triangles per cell that is 961 vertices and
    // 5400 indices.
    EXPECT_EQ(mesh.vertices.size(), 31u * 31u);
    EXPECT_EQ(mesh.indices.size(), 30u * 30u * 6u);
    EXPECT_EQ(mesh.ints.back(), gfx::PRIM_TRIANGLELIST);
    // The last vertex is the bottom right corner. It stays at the screen's corner even in the
    // middle of the twist.
    const Vertex2D& corner = mesh.vertices.back();
    EXPECT_FLOAT_EQ(corner.x, 1024.0f);
    EXPECT_FLOAT_EQ(corner.y, 512.0f);
    // Half-way into the untwist a vertex near the centre is well off its place.
    const Vertex2D& inner = mesh.vertices[14 * 31 + 14];
    // Vertices are stored row by row. Index 15 is the middle of 0 to 30, so column 14 is one step
    // off the centre and rests at 14 / 30 x 1024 = 477.9.
    const float restX = 14.0f / 30.0f * 1024.0f;
    EXPECT_GT(std::fabs(inner.x - restX), 5.0f);

    RunToEnd(incoming, 0.05f);
    EXPECT_EQ(incoming.GetImage(), nullptr);
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
}

// A plain TEST, since the function needs neither graphics nor a transition pair.
TEST(GameTransitionSizes, NextPowerOfTwoIsAtLeastTwo)
{
    // 0 and 1 are raised to the minimum of 2, exact powers stay as they are, and one above a power
    // doubles it: 1025 gives 2048.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 2},       {1, 2},       {2, 2},       {3, 4},
                                                   {768, 1024},  {1024, 1024}, {1025, 2048}, {1366, 2048}};
    for (const auto& [in, out] : cases) EXPECT_EQ(gameflow::NextPowerOfTwo(in), out) << in;
}

} // namespace
