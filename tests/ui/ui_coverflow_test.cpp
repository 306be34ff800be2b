// Coverflow: the strip's target from the scroller's fraction, clicks through the manager's
// dispatch (scrolling to an entry, the click callback, the click tolerance), drags and flings
// moving the strip, the sample child, .ui keys, the pictures laid out and drawn, and clones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "widget_script.h"
#include "core/timer.h"
#include "platform/mouse.h"
#include "ui/ui_coverflow.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"

namespace {

using widgetscript::At;
using widgetscript::Button;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

using math::Vec2;
using ui::UICoverflow;
using ui::UIWidget;

// Step length of the simulated updates, in seconds: 60 of them make one second.
constexpr float kCoverFrame = 1.0f / 60.0f;
// Clock reading in milliseconds, which stands still unless a test advances it. It is a global so
// that the clock function can read it without a capture.
uint64_t g_coverClockMs = 0;

// Calls of the two callbacks, as (callback, index).
struct CoverCalls {
    // Both callbacks write to one list, 'c' for a click and 's' for a selection change, so a
    // comparison also covers their order and the absence of the other kind.
    std::vector<std::pair<char, int32_t>> calls;
    // The callback is a plain function, so the list to write to arrives through the user pointer,
    // which has to be the CoverCalls given at registration.
    static void Click(UICoverflow*, int32_t index, void* user)
    {
        static_cast<CoverCalls*>(user)->calls.emplace_back('c', index);
    }
    static void Selected(UICoverflow*, int32_t index, void* user)
    {
        static_cast<CoverCalls*>(user)->calls.emplace_back('s', index);
    }
};

// Runs the coverflow on a clock the tests control and feeds it mouse input through the manager, so
// drags and flings don't depend on real time.
class CoverflowTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        // The factor 0.001 turns the clock's milliseconds into seconds. The timer is reset after
        // the clock is swapped, here and in TearDown, so it starts afresh on the clock now in use.
        util::Timer::SetClockForTests([] { return g_coverClockMs; }, 0.001);
        util::Timer::GetInstance().ResetForTests();
        panel_ = AddScreenPanel();
    }
    void TearDown() override
    {
        // The mouse state is a singleton that outlives the test. A test that stops between Press
        // and Release would otherwise leave the button held for the next one.
        input::Mouse::GetInstance().GetState(0)->buttons[0].down = false;
        util::Timer::SetClockForTests(nullptr, 0.0);
        util::Timer::GetInstance().ResetForTests();
        WidgetEnv::TearDown();
    }

    // As wide as the screen (x 0..1, y 0.25..0.75), five pictures "cover0.png".."cover4.png" of
    // 0.2 x 0.25, spaced 0.25 apart, resting on entry `at` with their corners in place. The
    // selected picture spans x 0.4..0.6; one index lower 0.75..0.85, two lower 1.0..1.1; one
    // index higher 0.15..0.25, two higher -0.1..0.0.
    UICoverflow* AddCoverflow(int32_t at, const std::string& keys = "")
    {
        // The extra keys are pasted straight behind the last field, so a non-empty string has to
        // begin with a comma.
        LuaChunk chunk("W = { Name = 'cover', Pos = {0, 0.25}, Size = {1, 0.5}, StepSize = 0.25" + keys + " }");
        EXPECT_TRUE(chunk.Ok());
        auto* cover = new UICoverflow(panel_, "cover");
        EXPECT_TRUE(cover->Load(chunk.W()));
        EXPECT_TRUE(panel_->AddChild(cover));
        // Set by hand because these tables name no sample child that could supply the size.
        cover->GetStrip().entrySize = {0.2f, 0.25f};
        for (uint32_t i = 0; i < 5; ++i) {
            const std::string name = "cover" + std::to_string(i) + ".png";
            graphics_->Add(name, 64, 64);
            cover->GetStrip().AddImage(name);
        }
        cover->Update(0.0f);  // takes the drag range of five entries: 1.0
        // The scroller runs against the strip: fraction 0 is the last entry and 1 the first. Entry
        // 4 therefore needs 0, entry 2 needs 0.5 and entry 1 needs 0.75.
        cover->SyncFromContent({1.0f - static_cast<float>(at) / 4.0f, 0.0f});
        cover->SyncStrip(true);
        // One second of updates lets the pictures settle, so the spans given above hold when a
        // test clicks or draws.
        for (int i = 0; i < 60; ++i) cover->Update(kCoverFrame);
        EXPECT_EQ(cover->GetStrip().GetSelectedIndex(), at);
        // The callbacks are set last, so selection changes made while settling are not recorded.
        cover->SetClickCallback(&CoverCalls::Click, &calls_);
        cover->SetSelectionChangedCallback(&CoverCalls::Selected, &calls_);
        return cover;
    }

    // Sets the button in the shared mouse state, which is separate from the event sent to the
    // manager. Press and Release change both, state first, so that code reading either sees the
    // same button.
    static void Hold(bool down) { input::Mouse::GetInstance().GetState(0)->buttons[0].down = down; }
    void Press(const Vec2& at)
    {
        Hold(true);
        Manager().OnMousePress(Button(0), At(at));
    }
    void Release(const Vec2& at)
    {
        Hold(false);
        Manager().OnMouseRelease(Button(0), At(at));
    }
    void Click(const Vec2& at) { Click(at, at); }
    // No move is sent between the two points, so the distance reaches the widget with the release
    // alone.
    void Click(const Vec2& pressAt, const Vec2& releaseAt)
    {
        Press(pressAt);
        Release(releaseAt);
    }

    UIWidget* panel_ = nullptr;
    CoverCalls calls_;
};

TEST_F(CoverflowTest, TypeWordBuildsTheCoverflowWithItsKind)
{
    auto make = ui::FindWidgetMaker("coverflow");
    ASSERT_NE(make, nullptr);
    // Made without a parent, so the test owns the widget and has to delete it.
    std::unique_ptr<UIWidget> widget(make(nullptr));
    EXPECT_EQ(widget->GetKind(), UIWidget::KIND_COVERFLOW);
    auto* cover = dynamic_cast<UICoverflow*>(widget.get());
    ASSERT_NE(cover, nullptr);
    // Four pixels on the 1024 pixel wide screen, stored as a fraction.
    EXPECT_FLOAT_EQ(cover->GetClickTolerance(), 4.0f / 1024.0f);
    EXPECT_TRUE(cover->GetHasPartialMovement());
}

TEST_F(CoverflowTest, ScrollerFractionPicksTheStripTarget)
{
    struct Case {
        float fraction;
        float target;
    };
    // The target is (1 - fraction) * 4 for five entries: 0.1 gives 3.6, and 1.5 is first cut to 1
    // and gives 0.
    const Case cases[] = {{0.0f, 4.0f}, {1.0f, 0.0f}, {0.5f, 2.0f}, {0.75f, 1.0f}, {0.1f, 3.6f}, {1.5f, 0.0f}};
    UICoverflow* cover = AddCoverflow(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        cover->SyncFromContent({c.fraction, 0.0f});
        cover->SyncStrip(false);
        // No update runs in between, so this is the target as the sync set it and not a position
        // the strip has moved to.
        EXPECT_FLOAT_EQ(cover->GetStrip().target, c.target);
    }
}

TEST_F(CoverflowTest, ClickOnAnotherEntryScrollsToItAndSelectionFollowsTheStrip)
{
    UICoverflow* cover = AddCoverflow(2);
    calls_.calls.clear();
    // Entry 1 lies right of the selected picture: x 0.75..0.85.
    Click({0.8f, 0.5f});
    EXPECT_FLOAT_EQ(cover->GetStrip().target, 1.0f);
    // The click moves the scroller along with the strip: entry 1 stands at 1 - 1 / 4 = 0.75. If
    // the two disagreed, the next sync from the scroller would pull the strip elsewhere.
    EXPECT_FLOAT_EQ(cover->GetContentFraction().x, 0.75f);
    EXPECT_EQ(cover->GetMode(), TouchScroll::MODE_IDLE);
    EXPECT_TRUE(calls_.calls.empty());  // nothing at the click itself

    // Two seconds are enough for the strip to travel one entry. The selection is reported on the
    // way, once, when entry 1 takes over from entry 2.
    for (int i = 0; i < 120; ++i) cover->Update(kCoverFrame);
    EXPECT_EQ(cover->GetStrip().GetSelectedIndex(), 1);
    const std::vector<std::pair<char, int32_t>> want = {{'s', 1}};
    EXPECT_EQ(calls_.calls, want);
}

TEST_F(CoverflowTest, ClickOnTheSelectedEntryTellsTheOwner)
{
    UICoverflow* cover = AddCoverflow(2);
    calls_.calls.clear();
    Click({0.5f, 0.5f});
    const std::vector<std::pair<char, int32_t>> want = {{'c', 2}};
    EXPECT_EQ(calls_.calls, want);
    EXPECT_FLOAT_EQ(cover->GetStrip().target, 2.0f);
    // Between entries, or off the widget: no click.
    calls_.calls.clear();
    // The selected picture ends at x 0.6 and entry 1 begins at 0.75, so 0.62 falls in the gap. The
    // second point, y 0.9, is below the widget, which ends at 0.75.
    Click({0.62f, 0.5f});
    Click({0.5f, 0.9f});
    EXPECT_TRUE(calls_.calls.empty());
    EXPECT_FALSE(cover->OnMouseUp({0.5f, 0.9f}, 0));
}

TEST_F(CoverflowTest, ReleaseFartherThanTheToleranceFromThePressIsNoClick)
{
    struct Case {
        float pixels;
        bool click;
    };
    // The widget is as wide as the screen: the tolerance is 4 pixels.
    const Case cases[] = {{0.0f, true}, {4.0f, true}, {-4.0f, true}, {5.0f, false}, {-5.0f, false}};
    UICoverflow* cover = AddCoverflow(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        calls_.calls.clear();
        // Even 5 pixels to the side both points stay on the selected picture, x 0.4 to 0.6, so the
        // distance alone decides the outcome.
        Click({0.5f, 0.5f}, {0.5f + c.pixels / 1024.0f, 0.5f});
        EXPECT_EQ(calls_.calls.size(), c.click ? 1u : 0u);
        // Ends whatever motion the release may have started, so that the next case begins at rest.
        cover->Stop();
    }
}

TEST_F(CoverflowTest, DragMovesTheStripAndAFlingComesToRestInsideIt)
{
    UICoverflow* cover = AddCoverflow(4);
    Press({0.5f, 0.5f});
    // A zero-length update lets the widget take in the press without moving the strip on in time.
    cover->Update(0.0f);
    // The drag needs a duration before a speed can come out of it, so 16 milliseconds pass between
    // press and move. The timer sees the new reading only at the tick.
    g_coverClockMs += 16;
    util::Timer::GetInstance().Tick();
    // One pitch to the left brings the next lower entry to the middle.
    Manager().OnMouseMove({0.5f, 0.5f}, {0.25f, 0.5f});
    cover->Update(0.0f);
    // The pointer moved 0.25 of a drag range of 1.0, so the fraction goes from 0 to 0.25 and the
    // target to (1 - 0.25) * 4 = 3.
    EXPECT_FLOAT_EQ(cover->GetStrip().target, 3.0f);

    Release({0.25f, 0.5f});
    EXPECT_EQ(cover->GetMode(), TouchScroll::MODE_FLING);
    // Dragging to the left gives a positive scroll velocity, since the scroll position grows in
    // that direction.
    EXPECT_GT(cover->GetVelocity().x, 0.0f);
    // The count limits the wait, so a fling that doesn't end fails the mode check below instead of
    // hanging the test. The 200 further updates let the strip catch up with its target.
    for (int i = 0; i < 1000 && cover->GetMode() != TouchScroll::MODE_IDLE; ++i) cover->Update(kCoverFrame);
    for (int i = 0; i < 200; ++i) cover->Update(kCoverFrame);
    EXPECT_EQ(cover->GetMode(), TouchScroll::MODE_IDLE);
    EXPECT_GE(cover->GetScrollPosition().x, 0.0f);
    EXPECT_LE(cover->GetScrollPosition().x, 1.0f);
    // The drag alone would have stopped at 3; resting below that shows that the fling carried the
    // strip on.
    EXPECT_LT(cover->GetStrip().position, 3.0f);
    EXPECT_GE(cover->GetStrip().position, 0.0f);
}

TEST_F(CoverflowTest, WithoutPartialMovementTheStripRestsOnAWholeEntry)
{
    struct Case {
        const char* keys;
        float target;
    };
    // The same drag of 0.1 leaves the target at (1 - 0.1) * 4 = 3.6. Without partial movement this
    // is rounded to the nearest whole entry, 4.
    const Case cases[] = {{"", 3.6f}, {", HasPartialMovement = 0", 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The second round re-uses the child name, so the first coverflow has to leave the panel
        // before the next is added.
        if (UIWidget* old = panel_->FindChild("cover")) panel_->RemoveChild(old, true, true);
        UICoverflow* cover = AddCoverflow(4, c.keys);
        Press({0.5f, 0.5f});
        cover->Update(0.0f);
        Manager().OnMouseMove({0.5f, 0.5f}, {0.4f, 0.5f});  // 0.1 of the 1.0 range
        // The clock is not advanced in this test, and the expected 3.6 is the drag distance by
        // itself, with nothing added by a fling.
        Release({0.4f, 0.5f});
        for (int i = 0; i < 300; ++i) cover->Update(kCoverFrame);
        EXPECT_FLOAT_EQ(cover->GetStrip().target, c.target);
        EXPECT_FLOAT_EQ(cover->GetStrip().position, c.target);
    }
}

TEST_F(CoverflowTest, SampleChildGivesTheEntrySizeAndIsHidden)
{
    LuaChunk chunk("W = { Name = 'cover', Pos = {0, 0}, Size = {1, 0.5}, Sample = 'card',"
                   " Children = { { Type = 'widget', Name = 'card', Pos = {0, 0}, Size = {0.125, 0.25} } } }");
    ASSERT_TRUE(chunk.Ok());
    auto* cover = new UICoverflow(panel_, "cover");
    ASSERT_TRUE(cover->Load(chunk.W()));
    ASSERT_TRUE(panel_->AddChild(cover));
    UIWidget* card = cover->FindChild("card");
    ASSERT_NE(card, nullptr);
    // Loading only remembers the sample's name. The child is looked up in the first update, which
    // is why the card is still visible here.
    EXPECT_TRUE(cover->IsSamplePending());
    EXPECT_TRUE(card->IsVisible());
    cover->Update(0.0f);
    EXPECT_FALSE(cover->IsSamplePending());
    // The card serves as a measure for the entries and must not be drawn as a widget of its own.
    EXPECT_FALSE(card->IsVisible());
    EXPECT_FLOAT_EQ(cover->GetStrip().entrySize.x, 0.125f);
    EXPECT_FLOAT_EQ(cover->GetStrip().entrySize.y, 0.25f);
    // Without a step size the strip keeps its own spacing.
    EXPECT_FLOAT_EQ(cover->GetStrip().spacing, vfx::VFXScrollData().spacing);

    // A sample name that matches nothing, or the coverflow itself, changes nothing.
    LuaChunk self("W = { Name = 'cover2', Size = {1, 0.5}, Sample = 'cover2' }");
    UICoverflow other(nullptr, "x");
    ASSERT_TRUE(other.Load(self.W()));
    other.Update(0.0f);
    // Had the coverflow accepted itself as the sample, it would have hidden itself. The lookup
    // still counts as done, so it is not repeated in later updates.
    EXPECT_TRUE(other.IsVisible());
    EXPECT_FALSE(other.IsSamplePending());
}

TEST_F(CoverflowTest, KeysSaveThroughTheEscapingWriterAndReload)
{
    // The long brackets let both kinds of quote stand in the sample name unescaped. On saving, the
    // writer has to escape them, or the text would not run as Lua again.
    LuaChunk chunk("W = { Name = 'cover', Size = {1, 0.5}, HasPartialMovement = 0, ReflectionOffset = {0.25, -0.5},"
                   " Sample = [[it's \"odd\"]], StepSize = 0.125, StopAtNearestItem = 1 }");
    ASSERT_TRUE(chunk.Ok());
    UICoverflow cover(nullptr, "x");
    ASSERT_TRUE(cover.Load(chunk.W()));
    EXPECT_FALSE(cover.GetHasPartialMovement());
    // Both settings also reach the strip: switching partial movement off clears its continuous
    // flag, and the step size becomes its spacing.
    EXPECT_FALSE(cover.GetStrip().continuous);
    EXPECT_FLOAT_EQ(cover.GetStepSize(), 0.125f);
    EXPECT_FLOAT_EQ(cover.GetStrip().spacing, 0.125f);
    EXPECT_EQ(cover.GetSample(), "it's \"odd\"");
    EXPECT_TRUE(cover.GetStopAtNearestItem());

    // The saved text is run as Lua and loaded into a second widget, so a key that is left out or
    // written wrongly shows up as a difference below.
    const std::string text = SaveText(cover);
    LuaChunk again(text);
    ASSERT_TRUE(again.Ok()) << text;
    UICoverflow reloaded(nullptr, "y");
    ASSERT_TRUE(reloaded.Load(again.W()));
    EXPECT_FALSE(reloaded.GetHasPartialMovement());
    EXPECT_FLOAT_EQ(reloaded.GetReflectionOffset().x, 0.25f);
    EXPECT_FLOAT_EQ(reloaded.GetReflectionOffset().y, -0.5f);
    EXPECT_EQ(reloaded.GetSample(), "it's \"odd\"");
    EXPECT_FLOAT_EQ(reloaded.GetStepSize(), 0.125f);
    EXPECT_TRUE(reloaded.GetStopAtNearestItem());
}

TEST_F(CoverflowTest, CloneCopiesTheCoverflowFieldsAndCallbacks)
{
    // The sample name matches no child, so the entry size set by AddCoverflow stays in force and
    // can be looked for in the clone.
    UICoverflow* cover = AddCoverflow(2, ", HasPartialMovement = 0, ReflectionOffset = {0.5, 0.5}, Sample = 'none'");
    cover->SetClickTolerance(0.25f);
    std::unique_ptr<UIWidget> copy(cover->Clone());
    auto* clone = dynamic_cast<UICoverflow*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_COVERFLOW);
    EXPECT_FALSE(clone->GetHasPartialMovement());
    EXPECT_FALSE(clone->GetStrip().continuous);
    EXPECT_FLOAT_EQ(clone->GetClickTolerance(), 0.25f);
    EXPECT_FLOAT_EQ(clone->GetStepSize(), 0.25f);
    EXPECT_FLOAT_EQ(clone->GetStrip().spacing, 0.25f);
    EXPECT_FLOAT_EQ(clone->GetReflectionOffset().x, 0.5f);
    EXPECT_EQ(clone->GetSample(), "none");
    // The function and its user pointer are copied together, so a click on the clone would be
    // recorded in the same list as one on the original.
    EXPECT_EQ(clone->GetClickCallback().function, &CoverCalls::Click);
    EXPECT_EQ(clone->GetClickCallback().user, &calls_);
    EXPECT_EQ(clone->GetSelectionChangedCallback().function, &CoverCalls::Selected);
    EXPECT_FLOAT_EQ(clone->GetScrollPosition().x, cover->GetScrollPosition().x);
    EXPECT_FLOAT_EQ(clone->GetStrip().entrySize.x, 0.2f);
    // The entry size and spacing come along but the pictures do not; a clone starts empty and
    // needs its own images added.
    EXPECT_EQ(clone->GetStrip().GetEntryCount(), 0);
}

TEST_F(CoverflowTest, RenderDrawsThePicturesBackToFrontWithTheSelectedOneLast)
{
    // The scrollbar is switched off so that the draw calls counted below come from the pictures.
    UICoverflow* cover = AddCoverflow(2, ", RenderScrollbar = 0");
    graphics_->ClearCalls();
    EXPECT_TRUE(cover->Render(false));
    // Each picture: its face and its mirror, both with its own texture.
    const auto draws = graphics_->FindAll("DrawIndexVertex2D");
    ASSERT_EQ(draws.size(), 10u);
    std::vector<std::string> order;
    // The texture is set once per picture and serves both the face and the mirror, so five names
    // stand against ten draws. A call without a texture would appear as an empty name and fail the
    // comparison.
    for (const auto* call : graphics_->FindAll("SetTexture")) {
        order.push_back(call->object ? static_cast<const Image*>(call->object)->GetName() : "");
    }
    // Each side is drawn from its far end towards the middle, 0 and 1 and then 4 and 3, so nearer
    // pictures cover farther ones and entry 2 covers them all.
    EXPECT_EQ(order, (std::vector<std::string>{"cover0.png", "cover1.png", "cover4.png", "cover3.png", "cover2.png"}));
    // Faces have even indices: picture n in drawing order has its face at 2 * n, so the fifth, the
    // selected one, is at 8 and the fourth, cover3.png, at 6.
    const widgetenv::QuadBox selected = widgetenv::BoxOf(*draws[8]);
    EXPECT_NEAR(selected.x0, 0.4f * 1024.0f, 1e-3f);
    EXPECT_NEAR(selected.x1, 0.6f * 1024.0f, 1e-3f);
    EXPECT_NEAR(selected.y0, 0.375f * 512.0f, 1e-3f);
    EXPECT_NEAR(selected.y1, 0.625f * 512.0f, 1e-3f);
    // The picture one index higher: half as wide, left of the selected one.
    const widgetenv::QuadBox after = widgetenv::BoxOf(*draws[6]);
    EXPECT_NEAR(after.x0, 0.15f * 1024.0f, 1e-3f);
    EXPECT_NEAR(after.x1, 0.25f * 1024.0f, 1e-3f);

    cover->SetVisible(false);
    graphics_->ClearCalls();
    // A hidden coverflow reports that it drew nothing.
    EXPECT_FALSE(cover->Render(false));
    EXPECT_TRUE(graphics_->FindAll("DrawIndexVertex2D").empty());
}

// A box narrower than the strip: pictures are cut at its edges, never drawn over its neighbours.
TEST_F(CoverflowTest, PicturesAreCutToTheWidgetsBox)
{
    UICoverflow* cover = AddCoverflow(2, ", RenderScrollbar = 0");
    // The box is narrowed around the same middle, x 0.5, after the strip has settled. The
    // neighbours, at 0.15 to 0.25 and 0.75 to 0.85, now lie wholly outside it.
    cover->SetPosition({0.3f, 0.25f});
    cover->SetSize({0.4f, 0.5f});
    // A zero-length update takes up the new position and size without moving the strip.
    cover->Update(0.0f);
    graphics_->ClearCalls();
    EXPECT_TRUE(cover->Render(false));
    // Only the selected picture and its mirror reach into x 0.3..0.7.
    const auto draws = graphics_->FindAll("DrawIndexVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    for (const auto* draw : draws) {
        // Each vertex is checked instead of the overall box; the 0.001 pixel allowance covers
        // float rounding.
        for (const Vertex2D& v : draw->vertices) {
            EXPECT_GE(v.x, 0.3f * 1024.0f - 1e-3f);
            EXPECT_LE(v.x, 0.7f * 1024.0f + 1e-3f);
            EXPECT_GE(v.y, 0.25f * 512.0f - 1e-3f);
            EXPECT_LE(v.y, 0.75f * 512.0f + 1e-3f);
        }
    }
    // The face lies inside, whole; the mirror below it is cut at the bottom edge, its texture
    // coordinates cut in proportion.
    const widgetenv::QuadBox face = widgetenv::BoxOf(*draws[0]);
    EXPECT_NEAR(face.x0, 0.4f * 1024.0f, 1e-3f);
    EXPECT_NEAR(face.x1, 0.6f * 1024.0f, 1e-3f);
    EXPECT_NEAR(face.y1, 0.625f * 512.0f, 1e-3f);
    const widgetenv::QuadBox mirror = widgetenv::BoxOf(*draws[1]);
    EXPECT_NEAR(mirror.y1, 0.75f * 512.0f, 1e-3f);
    // The loose bounds tell a partly cut mirror from one that is nearly gone or drawn whole,
    // without fixing how much of it fits above the bottom edge.
    EXPECT_GT(mirror.v1 - mirror.v0, 0.1f);
    EXPECT_LT(mirror.v1 - mirror.v0, 0.9f);
}

}  // namespace
