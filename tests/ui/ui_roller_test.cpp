// Roller: distances and directions around the reel, step timing (faster for far targets, the
// first step of a later roll at once, a full turn for the entry already shown), .ui keys, and
// the two clipped images of a step through the recording Graphics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "graphics/draw2d.h"
#include "ui/ui_roller.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using math::Vec2;
using ui::UIRollerWidget;
using ui::UIWidget;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

class RollerTest : public widgetenv::WidgetEnv {
protected:
    // A reel of n entries "r0.png".. at (0.25, 0.25), 0.25 x 0.25: pixels 256..512 x 128..256.
    std::unique_ptr<UIRollerWidget> MakeReel(int n, int32_t current = 0)
    {
        auto reel = std::make_unique<UIRollerWidget>(nullptr, "reel");
        reel->Create("reel", {0.25f, 0.25f}, {0.25f, 0.25f});
        for (int i = 0; i < n; ++i) {
            const std::string name = "r" + std::to_string(i) + ".png";
            graphics_->Add(name, 64, 64);
            reel->AddEntry(name);
        }
        reel->SetCurrent(current);
        return reel;
    }

    // Updates until the roll ends (at most limit times); the entries shown after each step.
    static std::vector<int32_t> RollOut(UIRollerWidget& reel, float dt, int limit = 20)
    {
        std::vector<int32_t> shown;
        // The limit keeps a reel that fails to finish from hanging the test.
        for (int i = 0; i < limit && reel.GetTargetIndex() >= 0; ++i) {
            const int32_t before = reel.GetCurrentIndex();
            reel.Update(dt);
            if (reel.GetCurrentIndex() != before) shown.push_back(reel.GetCurrentIndex());
        }
        return shown;
    }
};

// Distance reads the direction and writes it back. Forward from a to b among n entries takes (b -
// a + n) % n steps, 4 to 1 of 5 giving 2; backward takes the rest of the circle. With keep and a
// direction other than 0 that way is measured even if it is longer; otherwise the shorter way is
// chosen and stored.
TEST_F(RollerTest, DistanceTakesTheShorterWayOrKeepsTheGivenOne)
{
    struct Case {
        int n;
        int32_t from, to, direction;
        bool keep;
        int32_t steps, directionAfter;
    };
    const Case cases[] = {
        {5, 1, 3, 0, false, 2, 1},   // forward 2, backward 3
        {5, 3, 1, 0, false, 2, -1},  // backward 2
        {4, 0, 2, 0, false, 2, 1},   // a tie goes forward
        {5, 4, 1, 0, false, 2, 1},   // forward across the end: 4, 0, 1
        {5, 1, 4, 0, false, 2, -1},  // backward across the start: 1, 0, 4
        {5, 2, 2, -1, false, 0, -1}, // equal: 0, direction untouched
        {5, 1, 3, 0, true, 2, 1},    // keep without a direction: the shorter way
        {5, 1, 3, -1, true, 3, -1},  // kept backward: 1, 0, 4, 3
        {5, 3, 1, 1, true, 3, 1},    // kept forward: 3, 4, 0, 1
        {5, 1, 3, 1, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << ": " << c.from << " -> " << c.to << " dir " << c.direction
                                        << (c.keep ? " keep" : ""));
        auto reel = MakeReel(c.n);
        int32_t direction = c.direction;
        EXPECT_EQ(reel->Distance(c.from, c.to, direction, c.keep), c.steps);
        EXPECT_EQ(direction, c.directionAfter);
    }
}

TEST_F(RollerTest, FarTargetsStepFasterAndTheLastStepTakesTheFullDuration)
{
    auto reel = MakeReel(5, 4);
    ASSERT_TRUE(reel->RollTo(1));
    // Two steps away: the timer runs twice as fast, so the first step comes after 0.5 s.
    reel->Update(0.245f);
    reel->Update(0.245f);
    EXPECT_EQ(reel->GetCurrentIndex(), 4);
    EXPECT_EQ(reel->GetRollDirection(), 1);
    reel->Update(0.02f);
    EXPECT_EQ(reel->GetCurrentIndex(), 0);
    reel->Update(0.98f);
    EXPECT_EQ(reel->GetCurrentIndex(), 0);
    reel->Update(0.03f);
    EXPECT_EQ(reel->GetCurrentIndex(), 1);
    EXPECT_EQ(reel->GetTargetIndex(), -1);
    EXPECT_EQ(reel->GetRollDirection(), 0);
    // The timer is left expired after a roll, not refilled, which is why the next roll steps after
    // just 0.001 s.
    EXPECT_TRUE(reel->GetStepTimer().IsExpired());

    // The next roll steps at its first update, backward the shorter way.
    ASSERT_TRUE(reel->RollTo(0));
    reel->Update(0.001f);
    EXPECT_EQ(reel->GetCurrentIndex(), 0);
    EXPECT_EQ(reel->GetTargetIndex(), -1);
    // With five entries the valid targets are 0 to 4; RollTo refuses the numbers on either side.
    EXPECT_FALSE(reel->RollTo(5));
    EXPECT_FALSE(reel->RollTo(-1));
}

// The shown entry is no distance away, so the direction setting decides: 1 goes forward round the
// five entries, -1 backward, and 0 makes no turn and drops the request.
TEST_F(RollerTest, AskingForTheShownEntryTurnsOnceRoundInTheSetDirection)
{
    struct Case {
        int32_t dir;
        std::vector<int32_t> shown;
    };
    const Case cases[] = {
        {1, {2, 3, 4, 0, 1}},
        {-1, {0, 4, 3, 2, 1}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        auto reel = MakeReel(5, 1);
        reel->SetDirectionSetting(c.dir);
        // While the timer still has time, the request waits.
        ASSERT_TRUE(reel->RollTo(1));
        reel->Update(0.5f);
        EXPECT_EQ(reel->GetTargetIndex(), 1);
        EXPECT_EQ(reel->GetCurrentIndex(), 1);
        // Once it has run out (as after any finished roll), the turn starts.
        ASSERT_TRUE(reel->RollTo(2));
        // An update of 1.01 s is longer than a step, so one update is enough for one step. This
        // roll is there to run the timer out; SetCurrent then puts the reel back on 1 without
        // giving the timer new time.
        ASSERT_FALSE(RollOut(*reel, 1.01f).empty());
        ASSERT_TRUE(reel->SetCurrent(1));
        ASSERT_TRUE(reel->RollTo(1));
        EXPECT_EQ(RollOut(*reel, 1.01f), c.shown);
        EXPECT_EQ(reel->GetTargetIndex(), -1);
        EXPECT_EQ(reel->GetCurrentIndex(), 1);
    }
}

// Current is limited to the entries loaded, 7 becoming 2 with three of them, and is -1 if there
// are none. In the third case 4 and {} are passed over as they are not strings, so Current = 1
// means "c.png". Entries that are not a table count as none, and a duration of 0 or less gives 1
// s.
TEST_F(RollerTest, KeysLoadClampedAndSaveThroughTheEscapingWriter)
{
    struct Case {
        const char* keys;
        int32_t entries, current, dir;
        float duration;
    };
    const Case cases[] = {
        {R"(Current = 7, Entries = {"a.png", "b.png", "c.png"})", 3, 2, 1, 1.0f},
        {R"(Current = -3, Entries = {"a.png", "b.png", "c.png"})", 3, 0, 1, 1.0f},
        {R"(Current = 1, Dir = -1, Duration = 0.25, Entries = {"a.png", 4, {}, "c.png"})", 2, 1, -1, 0.25f},
        {R"(Current = 1, Duration = 0)", 0, -1, 1, 1.0f},
        {R"(Duration = -2, Entries = "a.png")", 0, -1, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        LuaChunk chunk(std::string("W = { Name = \"reel\", Size = {0.25, 0.25}, ") + c.keys + " }");
        ASSERT_TRUE(chunk.Ok());
        UIRollerWidget reel(nullptr, "reel");
        EXPECT_TRUE(reel.Load(chunk.W()));
        EXPECT_EQ(reel.GetEntryCount(), c.entries);
        EXPECT_EQ(reel.GetCurrentIndex(), c.current);
        EXPECT_EQ(reel.GetDirectionSetting(), c.dir);
        EXPECT_FLOAT_EQ(reel.GetStepTimer().duration, c.duration);
        // Loading fills the timer, so the first step of a loaded reel is not an immediate one.
        EXPECT_FLOAT_EQ(reel.GetStepTimer().remaining, c.duration);
        EXPECT_EQ(reel.GetTargetIndex(), -1);
    }

    auto reel = MakeReel(2, 1);
    reel->AddEntry("quote\".png");
    reel->SetDirectionSetting(-1);
    reel->SetStepDuration(0.5f);
    LuaChunk saved(SaveText(*reel));
    ASSERT_TRUE(saved.Ok());
    UIRollerWidget copy(nullptr, "copy");
    ASSERT_TRUE(copy.Load(saved.W()));
    ASSERT_EQ(copy.GetEntryCount(), 3);
    // The quote has to be escaped on saving, or it would end the Lua string early.
    EXPECT_EQ(copy.GetEntry(2)->name, "quote\".png");
    EXPECT_EQ(copy.GetCurrentIndex(), 1);
    EXPECT_EQ(copy.GetDirectionSetting(), -1);
    EXPECT_FLOAT_EQ(copy.GetStepTimer().duration, 0.5f);
}

// The frame image, the text and the child are there to show that the reel's Render leaves them
// out. A reel without entries draws nothing and returns false.
TEST_F(RollerTest, StillReelDrawsTheShownEntryOverTheWidgetAndNothingElse)
{
    auto empty = MakeReel(0);
    graphics_->ClearCalls();
    EXPECT_FALSE(empty->Render(false));
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);

    auto reel = MakeReel(3, 2);
    GiveImage(*reel, 0, "frame.png");
    reel->SetText("label");
    AddChild(*reel, "child", {0.0f, 0.0f}, {0.1f, 0.1f});
    GiveImage(*reel->FindChild("child"), 0, "child.png");
    reel->Update(0.01f);
    graphics_->ClearCalls();
    EXPECT_TRUE(reel->Render(false));
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*draws[0]);
    EXPECT_FLOAT_EQ(box.x0, 256.0f);
    EXPECT_FLOAT_EQ(box.x1, 512.0f);
    EXPECT_FLOAT_EQ(box.y0, 128.0f);
    EXPECT_FLOAT_EQ(box.y1, 256.0f);
    const auto* bind = graphics_->FindLast("SetTexture");
    ASSERT_NE(bind, nullptr);
    // The box is the same for any entry, so the bound texture is compared by address with the
    // image of entry 2.
    EXPECT_EQ(bind->object, static_cast<const void*>(reel->GetEntry(2)->sprite.GetImage()));

    reel->SetVisible(false);
    EXPECT_FALSE(reel->Render(false));
}

// A quarter of 128 pixels is 32. Forward, the shown image moves down to start at 160 and loses its
// lowest quarter, while its neighbour fills rows 128 to 160 with its own lowest quarter. The two
// together cover the widget without a gap.
TEST_F(RollerTest, RollingStepCutsBothImagesAtTheWidgetEdges)
{
    struct Case {
        int32_t from, to;
        // Pixel rows and v ranges of the shown image, then of its neighbour.
        float shownY0, shownY1, shownV0, shownV1;
        float nextY0, nextY1, nextV0, nextV1;
    };
    // A quarter into a step of a 128-pixel-high reel.
    const Case cases[] = {
        {0, 1, 160.0f, 256.0f, 0.0f, 0.75f, 128.0f, 160.0f, 0.75f, 1.0f},  // forward: slides down
        {1, 0, 128.0f, 224.0f, 0.25f, 1.0f, 224.0f, 256.0f, 0.0f, 0.25f},  // backward: slides up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto reel = MakeReel(5, c.from);
        ASSERT_TRUE(reel->RollTo(c.to));
        reel->Update(0.25f);
        ASSERT_EQ(reel->GetCurrentIndex(), c.from);
        gfx::SetSnapToPixels(true);
        graphics_->ClearCalls();
        EXPECT_TRUE(reel->Render(false));
        // Render has to leave the snapping switch as it found it. The switch belongs to gfx, not
        // to the reel, so it is turned off again at the end of a case.
        EXPECT_TRUE(gfx::GetSnapToPixels());
        const auto draws = graphics_->FindAll("DrawVertex2D");
        ASSERT_EQ(draws.size(), 2u);
        const widgetenv::QuadBox shown = widgetenv::BoxOf(*draws[0]);
        const widgetenv::QuadBox next = widgetenv::BoxOf(*draws[1]);
        EXPECT_NEAR(shown.y0, c.shownY0, 0.01f);
        EXPECT_NEAR(shown.y1, c.shownY1, 0.01f);
        EXPECT_NEAR(shown.v0, c.shownV0, 0.01f);
        EXPECT_NEAR(shown.v1, c.shownV1, 0.01f);
        EXPECT_NEAR(next.y0, c.nextY0, 0.01f);
        EXPECT_NEAR(next.y1, c.nextY1, 0.01f);
        EXPECT_NEAR(next.v0, c.nextV0, 0.01f);
        EXPECT_NEAR(next.v1, c.nextV1, 0.01f);
        EXPECT_FLOAT_EQ(shown.x0, 256.0f);
        EXPECT_FLOAT_EQ(next.x1, 512.0f);
        gfx::SetSnapToPixels(false);
    }
}

TEST_F(RollerTest, CloneCopiesTheReelAndItsRoll)
{
    auto reel = MakeReel(4, 1);
    reel->SetDirectionSetting(-1);
    ASSERT_TRUE(reel->RollTo(3));
    // Two steps off, 0.3 s counts as 0.6, so the copy is taken in mid-step with entry 1 still
    // shown.
    reel->Update(0.3f);
    std::unique_ptr<UIWidget> made(reel->Clone());
    auto* clone = static_cast<UIRollerWidget*>(made.get());
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_ROLLER);
    ASSERT_EQ(clone->GetEntryCount(), 4);
    EXPECT_EQ(clone->GetEntry(3)->name, "r3.png");
    EXPECT_EQ(clone->GetCurrentIndex(), 1);
    EXPECT_EQ(clone->GetTargetIndex(), 3);
    EXPECT_EQ(clone->GetDirectionSetting(), -1);
    EXPECT_EQ(clone->GetRollDirection(), reel->GetRollDirection());
    EXPECT_FLOAT_EQ(clone->GetStepTimer().remaining, reel->GetStepTimer().remaining);
    // With the original gone, the clone has to carry on from its own data. The 2 s are more than
    // the step needs, yet the update goes one entry on, to 2, not straight to 3.
    reel.reset();
    clone->Update(2.0f);
    EXPECT_EQ(clone->GetCurrentIndex(), 2);

    ui::WidgetMaker make = ui::FindWidgetMaker("roller");
    ASSERT_NE(make, nullptr);
    // This destroys the clone, so the clone pointer must not be used from here on.
    made.reset(make(nullptr));
    EXPECT_EQ(made->GetKind(), UIWidget::KIND_ROLLER);
}

}  // namespace
