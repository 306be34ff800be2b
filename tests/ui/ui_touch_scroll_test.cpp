// Kinetic scrolling: the plain scroller's modes (fling decay, return, animated move and zoom,
// drag with resisting edges, refused presses), its indicators through the recording Graphics,
// and the touch scroller widget driven through the UI manager's input dispatch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widget_script.h"
#include "core/timer.h"
#include "graphics/draw2d.h"
#include "platform/mouse.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_touch_scroll.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"

namespace {

using widgetscript::At;
using widgetscript::Button;
using widgetscript::EventLog;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

using math::Vec2;
using ui::UITouchScroll;
using ui::UIWidget;

// The step handed to Update in most tests. It is independent of the 16 ms ticks of the fake clock,
// because the scroller takes its motion step from the argument and its drag speed from the timer.
constexpr float kTouchFrame = 1.0f / 60.0f;
// Milliseconds of the fake clock. It is a namespace variable so that the clock lambda can read it
// without a capture, and it is not set back between tests: each test resets the timer instead.
uint64_t g_touchClockMs = 0;

// Fixture for both halves of the tests. Its members are public because the case tables hold
// lambdas that take the fixture by reference and press, move and release through it.
class TouchScrollTest : public widgetenv::WidgetEnv {
public:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        // The factor 0.001 turns the clock's milliseconds into seconds. The clock stands still
        // until TickTimer advances it, so a test that never ticks sees a frame time of 0 and its
        // drags leave no velocity.
        util::Timer::SetClockForTests([] { return g_touchClockMs; }, 0.001);
        util::Timer::GetInstance().ResetForTests();
        panel_ = AddScreenPanel();
    }
    void TearDown() override
    {
        // The mouse state is a singleton. A test that ends with a button held, or leaves early on
        // a failed ASSERT, would otherwise make later tests see a held pointer or two touches.
        for (int32_t id : {0, 1}) HoldPrimary(id, false);
        util::Timer::SetClockForTests(nullptr, 0.0);
        util::Timer::GetInstance().ResetForTests();
        WidgetEnv::TearDown();
    }

    // A frame of 16 ms on the fake clock; answers the timer's (smoothed) frame time.
    static float TickTimer()
    {
        // The clock must advance before Tick, which measures the time since the last tick. The
        // tests use the returned value rather than assuming 0.016, as the timer smooths it.
        g_touchClockMs += 16;
        util::Timer::GetInstance().Tick();
        return util::Timer::GetInstance().GetFrameTime();
    }
    // Writes the raw button state without dispatching anything. That lets a test release the
    // button behind the widget's back, or hold two pointers at once.
    static void HoldPrimary(int32_t id, bool down) { input::Mouse::GetInstance().GetState(id)->buttons[0].down = down; }

    // The scroller over x 0.25..0.75, y 0.25..0.75, above a clickable sibling of the same rectangle.
    UITouchScroll* AddScroller(const Vec2& contentSize)
    {
        // The sibling is added before the scroller, which puts it underneath. Its log shows
        // whether a press on the scroller still gets through.
        below_ = AddChild(*panel_, "below", {0.25f, 0.25f}, {0.5f, 0.5f});
        below_->SetEvent(UIWidget::EVENT_LMB_CLICK, &log_, &EventLog::Record);
        auto* scroller = new UITouchScroll(panel_, "scroll");
        scroller->Create("scroll", {0.25f, 0.25f}, {0.5f, 0.5f});
        EXPECT_TRUE(panel_->AddChild(scroller));
        scroller->SetContentSize(contentSize);
        return scroller;
    }

    // Sets the raw state as well as dispatching the event. The widget's Update looks at the held
    // button and ends a drag when it is up, so a dispatched press alone would not survive the next
    // update.
    void Press(const Vec2& at)
    {
        HoldPrimary(0, true);
        Manager().OnMousePress(Button(0), At(at));
    }
    void Move(const Vec2& from, const Vec2& to) { Manager().OnMouseMove(from, to); }
    // The raw state goes up before the dispatch, so the handlers already see the button as
    // released.
    void Release(const Vec2& at)
    {
        HoldPrimary(0, false);
        Manager().OnMouseRelease(Button(0), At(at));
    }

    // A one-column list of 20 items 0.1 high over y 0.25..0.75 (content 2.0 high, range 1.5), a
    // sample widget and the scroller over the list; the list is resolved and laid out.
    ui::UIScrollList* AddListWithScroller(const std::string& extraKeys = "")
    {
        // The sample has to be in the panel under the name 'item' before ResolveControls runs,
        // because the list's Sample key refers to it by name. The same holds for the scroller and
        // the TouchScroll key.
        UIWidget* sample = AddChild(*panel_, "item", {0.0f, 0.0f}, {0.5f, 0.1f});
        EXPECT_NE(sample, nullptr);
        auto* scroller = new UITouchScroll(panel_, "scroll");
        scroller->Create("scroll", {0.25f, 0.25f}, {0.5f, 0.5f});
        EXPECT_TRUE(panel_->AddChild(scroller));
        // extraKeys is pasted inside the Lua table right after the last key, so a caller must
        // start it with a comma, as in ", Cyclic = 1".
        LuaChunk chunk("W = { Name = 'list', Pos = {0.25, 0.25}, Size = {0.5, 0.5}, ColC = 1, CanScrollVert = 1,"
                       " SpacingX = 0, SpacingY = 0, Sample = 'item', TouchScroll = 'scroll'" +
                       extraKeys + " }");
        EXPECT_TRUE(chunk.Ok());
        auto* list = new ui::UIScrollList(panel_, "list");
        EXPECT_TRUE(list->Load(chunk.W()));
        EXPECT_TRUE(panel_->AddChild(list));
        // The items are addresses into the fixture's own array, so they stay valid for the whole
        // test. Their values do not matter.
        for (int& item : listItems_) list->AddItem(&item);
        // Order matters: the names are bound to widgets first, then an update of zero length lays
        // out the items without moving anything. After that the scroller can report the list's
        // range.
        list->ResolveControls();
        list->Update(0.0f);
        return list;
    }

    // Take the calls anew after each ClearCalls, since the pointers refer to what the recorder
    // held when they were fetched.
    std::vector<const RecordingGraphics::Call*> Draws() const { return graphics_->FindAll("DrawVertex2D"); }

    UIWidget* panel_ = nullptr;
    UIWidget* below_ = nullptr;
    EventLog log_;
    int listItems_[20] = {};
};

// Exact comparison of both components, with no tolerance. It suits values that are stored, clamped
// or exactly representable, such as 3.46875; results of repeated float steps are compared with
// EXPECT_FLOAT_EQ or EXPECT_NEAR instead. The two leading strings are the expression texts that
// gtest passes to a predicate formatter.
testing::AssertionResult TouchVecEq(const char* aText, const char* bText, const Vec2& a, const Vec2& b)
{
    if (a.x == b.x && a.y == b.y) return testing::AssertionSuccess();
    return testing::AssertionFailure() << aText << " is (" << a.x << ", " << a.y << "), " << bText << " is (" << b.x
                                       << ", " << b.y << ")";
}

// Pixel box of six vertices of a draw call, from the first.
widgetenv::QuadBox TouchQuad(const RecordingGraphics::Call& call, size_t first)
{
    // BoxOf measures a whole call, so the six vertices are copied into a temporary one. The call
    // must hold at least first + 6 vertices; the tests check the vertex count before they come
    // here.
    RecordingGraphics::Call part;
    part.vertices.assign(call.vertices.begin() + static_cast<std::ptrdiff_t>(first),
                         call.vertices.begin() + static_cast<std::ptrdiff_t>(first + 6));
    return widgetenv::BoxOf(part);
}

// ---- The plain scroller ---------------------------------------------------------------------------

TEST_F(TouchScrollTest, NewScrollerIsIdleAtZoomOneWithItsTuning)
{
    std::unique_ptr<TouchScroll> scroll(CreateTouchScroll());
    EXPECT_EQ(scroll->GetMode(), TouchScroll::MODE_IDLE);
    EXPECT_EQ(scroll->GetZoom(), 1.0f);
    EXPECT_TRUE(scroll->IsReady());
    EXPECT_FALSE(scroll->IsMoved());
    EXPECT_FALSE(scroll->IsLocked());
    // The indicator timer starts full, so a fresh scroller shows its indicators for half a second
    // before any movement.
    EXPECT_EQ(scroll->GetIndicatorTimer().remaining, 0.5f);
    EXPECT_EQ(scroll->GetFlingDecay(), 0.95f);
    EXPECT_EQ(scroll->GetMaxStep(), 10.0f);
    EXPECT_EQ(scroll->GetApproachRate(), 4.0f);
    EXPECT_EQ(scroll->GetReturnRate(), 5.0f);
    EXPECT_EQ(scroll->GetZoomApproachRate(), 3.0f);
    EXPECT_EQ(scroll->ReservedQuery6(), 50);
}

TEST_F(TouchScrollTest, PositionRangeFollowsZoomAndScreenMargins)
{
    // The margins are switched on by a virtual answer. A base constructor cannot reach a derived
    // override, which is why Reset is called below on the finished object.
    struct MarginScroll : TouchScroll {
        bool UseScreenMargins() const override { return true; }
    };
    gfx::SetPixelOffsets(64, 32);  // 1/16 of the 1024 x 512 screen on both axes
    MarginScroll margins;
    // Reset takes the margin from the pixel offsets in force now: 64 / 1024 and 32 / 512 are both
    // 0.0625. Putting the offsets back to 0 afterwards does not change it.
    margins.Reset();
    gfx::SetPixelOffsets(0, 0);
    TouchScroll plain;
    for (TouchScroll* scroll : {static_cast<TouchScroll*>(&plain), static_cast<TouchScroll*>(&margins)}) {
        scroll->SetArea({1.0f, 1.0f}, {4.0f, 0.25f});
        scroll->SetZoom(2.0f);
    }
    EXPECT_PRED_FORMAT2(TouchVecEq, plain.GetMinPosition(), Vec2(1.0f, 1.0f));
    // 4 - 1/2 on x; 0.25 - 1/2 is below 0 on y and is raised to 0.
    EXPECT_PRED_FORMAT2(TouchVecEq, plain.GetMaxPosition(), Vec2(3.5f, 0.0f));
    EXPECT_PRED_FORMAT2(TouchVecEq, margins.GetScreenMargin(), Vec2(0.0625f, 0.0625f));
    // The margin narrows the range at both ends. At zoom 2 it counts as 0.03125, giving 1 +
    // 0.03125 at the start and 3.5 - 0.03125 at the end; the y maximum was already raised to 0 and
    // stays there.
    EXPECT_PRED_FORMAT2(TouchVecEq, margins.GetMinPosition(), Vec2(1.03125f, 1.03125f));
    EXPECT_PRED_FORMAT2(TouchVecEq, margins.GetMaxPosition(), Vec2(3.46875f, 0.0f));
    // The visible size is 1 over the zoom, so zoom 0 has no finite one. The maximum must come out
    // as 0 and not as an infinity.
    plain.SetZoom(0.0f);
    EXPECT_PRED_FORMAT2(TouchVecEq, plain.GetMaxPosition(), Vec2(0.0f, 0.0f));
}

TEST_F(TouchScrollTest, FlingDecaysEachFrameThenReturnsAndRests)
{
    TouchScroll scroll;
    scroll.SetArea({0.0f, 0.0f}, {10.0f, 10.0f});
    scroll.SetPosition({1.0f, 1.0f});
    // All the travel of this fling is at most 0.95 / 0.05 / 60, about 0.32, so from 1 it never
    // reaches the bound at 9 and the decay is seen undisturbed.
    scroll.SetVelocity({1.0f, 0.0f});
    scroll.SetMode(TouchScroll::MODE_FLING);
    scroll.Update(kTouchFrame);
    // The decay comes before the step: the position advances by 0.95 times the frame, not by the
    // full starting speed. The factor applies once per update whatever the step length.
    EXPECT_FLOAT_EQ(scroll.GetVelocity().x, 0.95f);
    EXPECT_FLOAT_EQ(scroll.GetPosition().x, 1.0f + 0.95f * kTouchFrame);
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_FLING);

    int frames = 1;
    while (scroll.GetMode() == TouchScroll::MODE_FLING && frames < 1000) {
        // Checked before each update: the update that brings the speed under 0.0001 must itself
        // leave the fling mode, with no extra frame in between.
        ASSERT_GE(std::fabs(scroll.GetVelocity().x), 0.0001f) << "still flinging below the rest speed";
        scroll.Update(kTouchFrame);
        ++frames;
    }
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_RETURN);
    EXPECT_LT(std::fabs(scroll.GetVelocity().x), 0.0001f);
    // The speed after n updates is 0.95 to the power n. ln 0.0001 / ln 0.95 is about 179.6, so the
    // fling ends at update 180.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(std::log(0.0001) / std::log(0.95))));
    // Inside the bounds the return has nothing to pull back, so a single update brings it to rest.
    scroll.Update(kTouchFrame);
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_IDLE);
}

TEST_F(TouchScrollTest, FlingAndReturnActPerAxisAtTheBounds)
{
    // Bounds x 0..9 (area 0..10 at zoom 1); dt 0.1 makes the pull k = 0.5.
    struct Case {
        int32_t mode;
        float x, vx;
        float wantX, wantVx;
        int32_t wantMode;
    };
    // The pull is the return rate 5 times 0.1, so half the distance to the bound goes in one
    // update: -1 becomes -0.5 and 10 becomes 9.5. A fling outside the bounds is pulled rather than
    // moved, loses its speed on that axis and so turns into a return at once. The bound itself
    // counts as inside, so a fling from 9 may still run past it.
    const Case cases[] = {
        {TouchScroll::MODE_FLING, 1.0f, 1.0f, 1.095f, 0.95f, TouchScroll::MODE_FLING},
        {TouchScroll::MODE_FLING, 9.0f, 1.0f, 9.095f, 0.95f, TouchScroll::MODE_FLING},  // on the bound: in
        {TouchScroll::MODE_FLING, -1.0f, 1.0f, -0.5f, 0.0f, TouchScroll::MODE_RETURN},
        {TouchScroll::MODE_FLING, 10.0f, -1.0f, 9.5f, 0.0f, TouchScroll::MODE_RETURN},
        {TouchScroll::MODE_RETURN, -1.0f, 0.0f, -0.5f, 0.0f, TouchScroll::MODE_RETURN},
        {TouchScroll::MODE_RETURN, 10.0f, 0.0f, 9.5f, 0.0f, TouchScroll::MODE_RETURN},
        // A step of 0.00001 snaps onto the bound; 0.000015 still steps.
        {TouchScroll::MODE_RETURN, -0.00002f, 0.0f, 0.0f, 0.0f, TouchScroll::MODE_IDLE},
        {TouchScroll::MODE_RETURN, -0.00003f, 0.0f, -0.000015f, 0.0f, TouchScroll::MODE_RETURN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " x " << c.x << " v " << c.vx);
        TouchScroll scroll;
        scroll.SetArea({0.0f, 0.0f}, {10.0f, 10.0f});
        scroll.SetPosition({c.x, 0.0f});
        scroll.SetVelocity({c.vx, 0.0f});
        scroll.SetMode(c.mode);
        scroll.Update(0.1f);
        EXPECT_FLOAT_EQ(scroll.GetPosition().x, c.wantX);
        EXPECT_FLOAT_EQ(scroll.GetVelocity().x, c.wantVx);
        EXPECT_EQ(scroll.GetMode(), c.wantMode);
    }
}

TEST_F(TouchScrollTest, MoveToStepsAtMostTheMaxStepThenClosesInAndSnaps)
{
    TouchScroll scroll;
    scroll.SetArea({0.0f, 0.0f}, {100.0f, 100.0f});
    // The flag chooses between an animated move and an immediate one. An animated move is not
    // ready until its first update has run, even though it goes on moving long after that.
    scroll.MoveTo({30.0f, 0.0f}, false);
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_MOVE_TO);
    EXPECT_FALSE(scroll.IsReady());
    scroll.Update(kTouchFrame);
    EXPECT_TRUE(scroll.IsReady());
    // The step is the distance, capped at 10, times the approach rate 4 times the frame: 10 x 4 /
    // 60 is about 0.667. Uncapped, the distance of 30 would give 2.
    EXPECT_NEAR(scroll.GetPosition().x, 10.0f * 4.0f / 60.0f, 1e-5f);

    int frames = 1;
    // While more than 10 remains the cap holds and the speed is constant, so covering the first 20
    // takes about 30 updates.
    while (30.0f - scroll.GetPosition().x > 10.0f) {
        const float before = scroll.GetPosition().x;
        scroll.Update(kTouchFrame);
        ++frames;
        ASSERT_NEAR(scroll.GetPosition().x - before, 10.0f * 4.0f / 60.0f, 1e-4f);
    }
    const float diff = 30.0f - scroll.GetPosition().x;
    scroll.Update(kTouchFrame);
    // Within 10 of the target the step is 4 / 60 of what is left, so the movement slows as it
    // closes in. It would never arrive exactly without the final snap, which the exact comparison
    // further down relies on.
    EXPECT_NEAR(30.0f - scroll.GetPosition().x, diff - diff * 4.0f / 60.0f, 1e-4f);

    // The frame limit keeps a scroller that never snaps from hanging the test; the mode check
    // after the loop then fails.
    while (scroll.GetMode() == TouchScroll::MODE_MOVE_TO && frames < 5000) {
        scroll.Update(kTouchFrame);
        ++frames;
    }
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_IDLE);
    EXPECT_PRED_FORMAT2(TouchVecEq, scroll.GetPosition(), Vec2(30.0f, 0.0f));

    // Targets are clamped to the position range; an immediate move is there at once.
    scroll.MoveTo({500.0f, -3.0f}, true);
    // The range ends at 99 because the area is 100 wide and the view shows 1 unit at zoom 1.
    EXPECT_PRED_FORMAT2(TouchVecEq, scroll.GetPosition(), Vec2(99.0f, 0.0f));
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_IDLE);
}

TEST_F(TouchScrollTest, ZoomToKeepsTheScreenCentreFixedWhileItApproaches)
{
    TouchScroll scroll;
    scroll.SetArea({0.0f, 0.0f}, {10.0f, 10.0f});
    scroll.SetZoomRange(0.5f, 4.0f);
    scroll.SetPosition({2.0f, 2.0f});
    // The first flag asks for an immediate zoom, the second for a position clamp after the zoom.
    // Unlike MoveTo, an animated zoom stays not ready until it has reached its target.
    scroll.ZoomTo(2.0f, false, false);
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_ZOOM_TO);
    EXPECT_FALSE(scroll.IsReady());
    scroll.Update(kTouchFrame);
    // The step is the remaining zoom, here 2 - 1, times the rate 3 times the frame, giving 1.05.
    EXPECT_FLOAT_EQ(scroll.GetZoom(), 1.0f + 3.0f * kTouchFrame);
    int frames = 1;
    while (scroll.GetMode() == TouchScroll::MODE_ZOOM_TO && frames < 2000) {
        // The content point at the middle of the screen is the position plus half the visible
        // size. It starts at 2 + 0.5 / 1 = 2.5 and the position must shift with each zoom step to
        // hold it there.
        const Vec2 centre = scroll.GetPosition() + Vec2(0.5f, 0.5f) / scroll.GetZoom();
        ASSERT_NEAR(centre.x, 2.5f, 1e-5f);
        ASSERT_NEAR(centre.y, 2.5f, 1e-5f);
        EXPECT_FALSE(scroll.IsReady());
        scroll.Update(kTouchFrame);
        ++frames;
    }
    // A zoom ends in the return mode rather than idle, so that a position left outside the new
    // range is pulled back by the following updates.
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_RETURN);
    EXPECT_EQ(scroll.GetZoom(), 2.0f);
    EXPECT_TRUE(scroll.IsReady());
    // At zoom 2 half the view is 0.25, so the fixed centre 2.5 puts the position at 2.25.
    EXPECT_NEAR(scroll.GetPosition().x, 2.25f, 1e-5f);

    // Targets are clamped to the zoom range; a zoom of 0 takes no zoom.
    scroll.ZoomTo(10.0f, true, false);
    EXPECT_EQ(scroll.GetZoom(), 4.0f);
    // SetZoom does not apply the zoom range, which is how a zoom of 0 can be set at all here.
    scroll.SetZoom(0.0f);
    scroll.ZoomTo(2.0f, true, false);
    EXPECT_EQ(scroll.GetZoom(), 0.0f);
}

TEST_F(TouchScrollTest, ClampAfterZoomKeepsTheViewInsideTheContent)
{
    TouchScroll scroll;
    scroll.SetArea({0.0f, 0.0f}, {2.0f, 2.0f});
    scroll.SetZoomRange(0.5f, 4.0f);
    scroll.SetPosition({1.0f, 1.0f});
    // Zooming out about the centre 1.5 with a view 1.5 wide puts the position at 0.75, while the
    // range ends at 2 - 1.5 = 0.5. Without the clamp flag it stays there, which sets up the next
    // call.
    scroll.ZoomTo(1.0f / 1.5f, true, false);
    scroll.ZoomTo(1.0f, false, true);
    // The zoom goes to about 0.683. Holding the centre would put the position near 0.768, but the
    // range ends near 0.537, so the clamp has to act during the animation and not just at its end.
    scroll.Update(kTouchFrame);
    // At zoom below 1 the view shows more than 1 unit: the range ends below 1.
    EXPECT_LE(scroll.GetPosition().x, scroll.GetMaxPosition().x);
    EXPECT_LE(scroll.GetPosition().y, scroll.GetMaxPosition().y);
}

TEST_F(TouchScrollTest, PressStartsADragUnlessRefused)
{
    struct Case {
        const char* name;
        // Brings the fresh scroller, the raw buttons or the cover into the state under test before
        // the press.
        std::function<void(TouchScroll&)> before;
        bool accepted;
    };
    // Still null while the table is built. The last case captures it by reference, so it sees the
    // button created below the table.
    UIWidget* cover = nullptr;
    const Case cases[] = {
        {"plain press", [](TouchScroll&) {}, true},
        {"while zoom flinging", [](TouchScroll& s) { s.OnZoom({0.5f, 0.5f}, 3.0f, false); }, false},
        {"while zooming", [](TouchScroll& s) { s.ZoomTo(2.0f, false, false); }, false},
        {"two touches down",
         [](TouchScroll&) {
             HoldPrimary(0, true);
             HoldPrimary(1, true);
         },
         false},
        {"two touches with the override",
         [](TouchScroll& s) {
             HoldPrimary(0, true);
             HoldPrimary(1, true);
             s.SetTwoTouchOverride(true);
         },
         true},
        {"over a UI panel", [&](TouchScroll&) { cover->SetVisible(true); }, false},
    };
    UIWidget* uiPanel = Manager().AddEmptyPanel("cover");
    uiPanel->Create("cover", {0.0f, 0.0f}, {1.0f, 1.0f});
    cover = AddChild(*uiPanel, "button", {0.4f, 0.4f}, {0.2f, 0.2f});
    // The button spans 0.4 to 0.6 and so lies over the press at 0.5. It is hidden at the start of
    // each case, which leaves it in the way just for the case that shows it.
    cover->SetBlockAll(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cover->SetVisible(false);
        TouchScroll scroll;
        scroll.SetArea({0.0f, 0.0f}, {4.0f, 4.0f});
        scroll.SetZoomRange(0.5f, 4.0f);
        c.before(scroll);
        // A refused press must leave a running zoom as it was, so the mode is compared with the
        // one before the press and not with idle.
        const int32_t modeBefore = scroll.GetMode();
        scroll.OnPress(0, {0.5f, 0.5f});
        EXPECT_EQ(scroll.GetMode(), c.accepted ? TouchScroll::MODE_DRAG : modeBefore);
        // A refused press does not record its point either: the stored press position stays at the
        // origin.
        EXPECT_PRED_FORMAT2(TouchVecEq, scroll.GetPressPosition(), c.accepted ? Vec2(0.5f, 0.5f) : Vec2(0.0f, 0.0f));
        // The case table shares one global mouse, so two held pointers would make the following
        // presses count as two touches.
        HoldPrimary(0, false);
        HoldPrimary(1, false);
    }
}

TEST_F(TouchScrollTest, DragMovesByThePointerOverZoomAndHalfPastTheEdge)
{
    TouchScroll scroll;
    scroll.SetArea({0.0f, 0.0f}, {10.0f, 10.0f});
    scroll.SetZoomRange(0.5f, 4.0f);
    scroll.ZoomTo(2.0f, true, false);
    // The position is set after the zoom because zooming moves it to hold the centre.
    scroll.SetPosition({1.0f, 1.0f});
    scroll.OnPress(0, {0.5f, 0.5f});
    // Moves count only once an update has seen the drag.
    scroll.OnMove({0.5f, 0.5f}, {0.4f, 0.3f});
    EXPECT_PRED_FORMAT2(TouchVecEq, scroll.GetPosition(), Vec2(1.0f, 1.0f));
    scroll.Update(kTouchFrame);
    EXPECT_TRUE(scroll.IsMoved());

    // The timer's frame time is 0 after its reset: no velocity.
    scroll.OnMove({0.5f, 0.5f}, {0.4f, 0.3f});
    // The content moves against the pointer, by its travel over the zoom: -0.1 and -0.2 at zoom 2
    // give +0.05 and +0.1.
    EXPECT_FLOAT_EQ(scroll.GetPosition().x, 1.05f);
    EXPECT_FLOAT_EQ(scroll.GetPosition().y, 1.1f);
    EXPECT_PRED_FORMAT2(TouchVecEq, scroll.GetVelocity(), Vec2(0.0f, 0.0f));

    // A tick gives the timer a frame time above 0, so the next move can yield a speed.
    const float dt = TickTimer();
    ASSERT_GT(dt, 0.0f);
    scroll.SetPosition({-1.0f, 1.0f});
    scroll.OnMove({0.5f, 0.5f}, {0.4f, 0.3f});
    // With x outside the bounds both axes resist: 0.05 is halved to 0.025 on x, and 0.1 to 0.05 on
    // y although y is inside. The velocity is not halved; it comes from the full travel over the
    // timer's frame time.
    EXPECT_FLOAT_EQ(scroll.GetPosition().x, -1.0f + 0.025f);
    EXPECT_FLOAT_EQ(scroll.GetPosition().y, 1.05f);
    EXPECT_FLOAT_EQ(scroll.GetVelocity().x, 0.05f / dt);
    EXPECT_FLOAT_EQ(scroll.GetVelocity().y, 0.1f / dt);
}

TEST_F(TouchScrollTest, ReleaseFlingsWithTheAverageOfTheLastFourSamples)
{
    TouchScroll scroll;
    // The samples go into a store of four. Their mean is 12 / 4 = 3, and after the fifth sample
    // pushes out the 1 it is 21 / 4 = 5.25.
    for (float v : {1.0f, 2.0f, 3.0f, 6.0f}) scroll.PushVelocitySample({v, 0.0f});
    EXPECT_PRED_FORMAT2(TouchVecEq, scroll.AverageVelocity(), Vec2(3.0f, 0.0f));
    scroll.PushVelocitySample({10.0f, 0.0f});  // replaces the oldest, 1
    EXPECT_PRED_FORMAT2(TouchVecEq, scroll.AverageVelocity(), Vec2(5.25f, 0.0f));

    // Only a drag turns into a fling; the press cleared the samples.
    scroll.OnRelease(0, {0.5f, 0.5f});
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_IDLE);
    scroll.SetArea({0.0f, 0.0f}, {4.0f, 4.0f});
    scroll.OnPress(0, {0.5f, 0.5f});
    // An earlier drag's speed must not leak into this one: without the clearing, a press and
    // release with no movement would fling with old samples.
    EXPECT_PRED_FORMAT2(TouchVecEq, scroll.AverageVelocity(), Vec2(0.0f, 0.0f));
    for (float v : {4.0f, 4.0f, 8.0f, 8.0f}) scroll.PushVelocitySample({0.0f, v});
    // A cancelled touch ends the drag as a release does, with the mean of its samples: 24 / 4 = 6.
    scroll.OnCancel(0);
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_FLING);
    EXPECT_PRED_FORMAT2(TouchVecEq, scroll.GetVelocity(), Vec2(0.0f, 6.0f));
}

TEST_F(TouchScrollTest, DerivedAnswersGateModesZoomAndOverscroll)
{
    // A scroller whose overrides forbid panning, zooming and overscroll. The pan answer is a field
    // so that the test can switch it on halfway.
    struct FixedMap : TouchScroll {
        bool CanPan() const override { return pan; }
        bool CanZoom() const override { return false; }
        bool AllowOverscroll() const override { return false; }
        bool pan = false;
    };
    FixedMap map;
    map.SetArea({0.0f, 0.0f}, {4.0f, 4.0f});
    map.SetZoomRange(0.5f, 4.0f);
    map.SetMode(TouchScroll::MODE_DRAG);
    EXPECT_EQ(map.GetMode(), TouchScroll::MODE_IDLE);
    // The second argument forces the mode past the CanPan answer that refused it just above.
    map.SetMode(TouchScroll::MODE_DRAG, true);
    EXPECT_EQ(map.GetMode(), TouchScroll::MODE_DRAG);
    map.SetMode(TouchScroll::MODE_IDLE);
    map.OnZoom({0.5f, 0.5f}, 3.0f, false);
    EXPECT_EQ(map.GetMode(), TouchScroll::MODE_IDLE);
    // A zoom refused by CanZoom leaves the scroller ready, so nothing waits for a zoom that will
    // not run.
    EXPECT_TRUE(map.IsReady());

    map.pan = true;
    map.SetPosition({-1.0f, 7.0f});
    map.Update(kTouchFrame);
    // Without overscroll an update puts the position straight onto the bounds, 0 and 4 - 1 = 3,
    // instead of easing it back over several frames.
    EXPECT_PRED_FORMAT2(TouchVecEq, map.GetPosition(), Vec2(0.0f, 3.0f));

    // Locked: no update at all.
    map.SetPosition({-1.0f, 7.0f});
    map.SetLocked(true);
    map.Update(kTouchFrame);
    EXPECT_PRED_FORMAT2(TouchVecEq, map.GetPosition(), Vec2(-1.0f, 7.0f));
}

TEST_F(TouchScrollTest, ZoomFlingDecaysAboutItsCentreAndCanStopAtTheLimits)
{
    // Takes the optional rule that a zoom already at a limit does not start a fling further that
    // way.
    struct LimitedZoom : TouchScroll {
        bool StopZoomAtLimits() const override { return true; }
    };
    TouchScroll scroll;
    scroll.SetArea({0.0f, 0.0f}, {10.0f, 10.0f});
    scroll.SetZoomRange(0.5f, 4.0f);
    // A speed that is not a number is ignored. Accepted, it would spread into the zoom and the
    // position, and no comparison with a limit would end it.
    scroll.OnZoom({0.25f, 0.75f}, std::nanf(""), false);
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_IDLE);
    scroll.OnZoom({0.25f, 0.75f}, 3.0f, false);
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_ZOOM_FLING);
    scroll.Update(0.1f);
    // Here the step comes before the decay, the other way round from the pan fling: the zoom grows
    // by the full 3 x 0.1, and then the speed falls from 3 to 1.2.
    EXPECT_FLOAT_EQ(scroll.GetZoom(), 1.3f);
    EXPECT_FLOAT_EQ(scroll.GetZoomVelocity(), 1.2f);
    // The content point under the zoom centre must not move. At zoom 1 and position 0 it is (0.25,
    // 0.75), so at zoom 1.3 the position itself becomes negative to keep it there.
    EXPECT_FLOAT_EQ(scroll.GetPosition().x + 0.25f / scroll.GetZoom(), 0.25f);
    EXPECT_FLOAT_EQ(scroll.GetPosition().y + 0.75f / scroll.GetZoom(), 0.75f);
    for (int i = 0; i < 100 && scroll.GetMode() == TouchScroll::MODE_ZOOM_FLING; ++i) scroll.Update(0.1f);
    EXPECT_EQ(scroll.GetMode(), TouchScroll::MODE_RETURN);
    EXPECT_TRUE(scroll.IsReady());

    LimitedZoom limited;
    limited.SetZoomRange(0.5f, 1.0f);
    // The zoom stands at its upper limit of 1, so zooming in is refused; the opposite direction
    // leads away from the limit and starts a fling.
    limited.OnZoom({0.5f, 0.5f}, 3.0f, false);
    EXPECT_EQ(limited.GetMode(), TouchScroll::MODE_IDLE);
    limited.OnZoom({0.5f, 0.5f}, -3.0f, false);
    EXPECT_EQ(limited.GetMode(), TouchScroll::MODE_ZOOM_FLING);
}

TEST_F(TouchScrollTest, IndicatorsFadeFromHalfAlphaAndGoAfterHalfASecond)
{
    struct Case {
        float elapsed;
        bool drawn;
        float alpha;
    };
    // The alpha fits twice the remaining time, capped at 0.5: with 0.25 s left it is still 0.5,
    // with 0.125 s left it is 0.25. Past half a second there is no draw call at all, not a
    // transparent one.
    const Case cases[] = {{0.0f, true, 0.5f}, {0.25f, true, 0.5f}, {0.375f, true, 0.25f}, {0.51f, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        TouchScroll scroll;
        scroll.SetArea({0.0f, 0.0f}, {2.0f, 1.0f});
        scroll.SetPosition({0.5f, 0.0f});
        scroll.Update(c.elapsed);  // idle: the timer runs down
        graphics_->ClearCalls();
        scroll.RenderIndicators();
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        const auto* texture = graphics_->FindLast("SetTexture");
        ASSERT_NE(texture, nullptr);
        // A null texture means the bars are drawn in plain vertex colours.
        EXPECT_EQ(texture->object, nullptr);
        // Only the horizontal indicator: nothing to scroll vertically.
        ASSERT_EQ(draws[0]->vertices.size(), 12u);
        const widgetenv::QuadBox outer = TouchQuad(*draws[0], 0);
        const widgetenv::QuadBox inner = TouchQuad(*draws[0], 6);
        EXPECT_EQ(outer.colour, num::MakeColorARGB(0.8f, 0.8f, 0.8f, c.alpha));
        EXPECT_EQ(inner.colour, num::MakeColorARGB(0.0f, 0.0f, 0.0f, c.alpha));
        // Half the content shown, from a quarter of the way: x 256..768 px, 2 px above the bottom.
        EXPECT_FLOAT_EQ(outer.x0, 256.0f);
        EXPECT_FLOAT_EQ(outer.x1, 768.0f);
        EXPECT_FLOAT_EQ(outer.y0, 504.0f);
        EXPECT_FLOAT_EQ(outer.y1, 510.0f);
        EXPECT_FLOAT_EQ(inner.x0, 257.0f);
        EXPECT_FLOAT_EQ(inner.x1, 767.0f);
        EXPECT_FLOAT_EQ(inner.y0, 505.0f);
        EXPECT_FLOAT_EQ(inner.y1, 509.0f);
    }
}

TEST_F(TouchScrollTest, IndicatorsStayInsideTheViewAndRestartWithMovement)
{
    TouchScroll scroll;
    scroll.SetArea({0.0f, 0.0f}, {2.0f, 2.0f});
    scroll.SetViewRect({0.0f, 0.0f}, {0.5f, 1.0f});
    scroll.SetPosition({1.0f, -5.0f});
    // One second while idle uses up the half second of the timer, so the empty result does not
    // depend on the position being out of bounds.
    scroll.Update(1.0f);
    graphics_->ClearCalls();
    scroll.RenderIndicators();
    EXPECT_TRUE(Draws().empty());

    scroll.SetMode(TouchScroll::MODE_RETURN);
    scroll.Update(kTouchFrame);  // still out of bounds: the timer restarts
    EXPECT_EQ(scroll.GetIndicatorTimer().remaining, 0.5f);
    graphics_->ClearCalls();
    scroll.RenderIndicators();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Both axes can scroll now. The horizontal bar fills the first 12 vertices and the vertical
    // one the next 12, so its outer quad begins at vertex 12.
    ASSERT_EQ(draws[0]->vertices.size(), 24u);
    // The vertical bar starts above the view: clamped to 6 px from its top.
    const widgetenv::QuadBox vertical = TouchQuad(*draws[0], 12);
    EXPECT_FLOAT_EQ(vertical.y0, 6.0f);
    // The view ends at 0.5 of the width, 512 px, so the bar's right side is 2 px inside the view
    // and not at the edge of the screen.
    EXPECT_FLOAT_EQ(vertical.x1, 510.0f);
    EXPECT_FLOAT_EQ(vertical.x0, 504.0f);
}

// ---- The widget, through the manager's dispatch ------------------------------------------------------

TEST_F(TouchScrollTest, TypeWordBuildsTheScrollerWithItsKind)
{
    auto make = ui::FindWidgetMaker("TouchScroll");
    ASSERT_NE(make, nullptr);
    std::unique_ptr<UIWidget> widget(make(nullptr));
    EXPECT_EQ(widget->GetKind(), UIWidget::KIND_TOUCHSCROLL);
    EXPECT_NE(dynamic_cast<UITouchScroll*>(widget.get()), nullptr);
}

TEST_F(TouchScrollTest, DragMovesThePositionAndReleaseFlingsUntilItRests)
{
    // For a scroller without a list the content size is the scrollable distance itself: x runs
    // from 0 to 2, and a size of 0 on y means no vertical scrolling.
    UITouchScroll* scroller = AddScroller({2.0f, 0.0f});
    Press({0.5f, 0.5f});
    EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_DRAG);
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetPressPoint(), Vec2(0.5f, 0.5f));
    // The press also reached the widget below.
    EXPECT_EQ(log_.events, std::vector<int32_t>{UIWidget::EVENT_LMB_CLICK});

    // The timer has to tick before the moves. With a frame time of 0 they would leave no velocity,
    // and the release would have nothing to fling with.
    const float dt = TickTimer();
    scroller->Update(dt);
    EXPECT_TRUE(scroller->IsMoved());
    Move({0.5f, 0.5f}, {0.45f, 0.5f});
    Move({0.45f, 0.5f}, {0.4f, 0.5f});
    EXPECT_FLOAT_EQ(scroller->GetScrollPosition().x, 0.1f);
    Release({0.4f, 0.5f});
    EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_FLING);
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetReleasePoint(), Vec2(0.4f, 0.5f));
    const float flung = scroller->GetVelocity().x;
    EXPECT_GT(flung, 0.0f);

    scroller->Update(kTouchFrame);
    EXPECT_FLOAT_EQ(scroller->GetVelocity().x, flung * 0.95f);
    float last = scroller->GetScrollPosition().x;
    for (int i = 0; i < 2000 && scroller->GetMode() != TouchScroll::MODE_IDLE; ++i) {
        scroller->Update(kTouchFrame);
        // The position may not fall back while flinging. A return is exempt, because pulling in
        // from beyond the far bound moves it backwards.
        if (scroller->GetMode() == TouchScroll::MODE_FLING) {
            ASSERT_GE(scroller->GetScrollPosition().x, last);
        }
        last = scroller->GetScrollPosition().x;
    }
    EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_IDLE);
    EXPECT_GT(scroller->GetScrollPosition().x, 0.1f);
    EXPECT_LE(scroller->GetScrollPosition().x, 2.0f);
}

TEST_F(TouchScrollTest, DragEndsInAFlingHoweverThePointerLeaves)
{
    struct Case {
        const char* name;
        // Ends the drag in one of three ways; the fixture is passed in so that the lambda can
        // reach its helpers and the panel.
        std::function<void(TouchScrollTest&)> end;
    };
    const Case cases[] = {
        {"released over it", [](TouchScrollTest& t) { t.Release({0.5f, 0.5f}); }},
        {"moved off it", [](TouchScrollTest& t) { t.Move({0.5f, 0.5f}, {0.9f, 0.9f}); }},
        {"released where it did not see",
         [](TouchScrollTest& t) {
             // The button goes up with no release event, as when the pointer is let go elsewhere.
             // The next update finds it up and must end the drag itself.
             HoldPrimary(0, false);
             t.panel_->FindChild("scroll")->Update(kTouchFrame);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel_->RemoveChild(panel_->FindChild("scroll"), true, true);
        panel_->RemoveChild(panel_->FindChild("below"), true, true);
        UITouchScroll* scroller = AddScroller({2.0f, 0.0f});
        Press({0.5f, 0.5f});
        // The button is held, so this update keeps the drag alive; it also lets the moves that
        // follow count.
        scroller->Update(kTouchFrame);
        ASSERT_EQ(scroller->GetMode(), TouchScroll::MODE_DRAG);
        c.end(*this);
        EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_FLING);
    }
}

TEST_F(TouchScrollTest, ScrollerWithoutRangeOrHiddenIgnoresDrags)
{
    UITouchScroll* scroller = AddScroller({0.0f, 0.0f});
    Press({0.5f, 0.5f});
    scroller->Update(kTouchFrame);
    // With no range on either axis the update does not mark the drag as moved, so the following
    // move has no effect.
    EXPECT_FALSE(scroller->IsMoved());
    Move({0.5f, 0.5f}, {0.4f, 0.5f});
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetScrollPosition(), Vec2(0.0f, 0.0f));
    // The fraction of a zero range is 0, not the result of a division by zero.
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetContentFraction(), Vec2(0.0f, 0.0f));
    Release({0.4f, 0.5f});

    scroller->Stop();
    scroller->SetContentSize({2.0f, 0.0f});
    scroller->SetVisible(false);
    Press({0.5f, 0.5f});
    EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_IDLE);
    // Updated while hidden, a moving scroller stops.
    scroller->SetVisible(true);
    Press({0.5f, 0.5f});
    ASSERT_EQ(scroller->GetMode(), TouchScroll::MODE_DRAG);
    // Hiding the parent is enough: the scroller itself is still marked visible, yet its update
    // must notice that it is not shown.
    panel_->SetVisible(false);
    scroller->Update(kTouchFrame);
    EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_IDLE);
}

TEST_F(TouchScrollTest, FractionsAreOfTheScrollableSize)
{
    UITouchScroll* scroller = AddScroller({2.0f, 0.0f});
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetFraction({0.0f, 0.0f}), Vec2(0.0f, 0.0f));
    // 0.5 of the scrollable 2 is 0.25. The y axis has no range, so its answer is 0 whatever
    // position is asked for.
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetFraction({0.5f, 3.0f}), Vec2(0.25f, 0.0f));
    // The reverse way, from a fraction of the content to a position: 0.75 x 2 = 1.5. It sets the
    // position without starting any motion.
    scroller->SyncFromContent({0.75f, 0.5f});
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetScrollPosition(), Vec2(1.5f, 0.0f));
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetContentFraction(), Vec2(0.75f, 0.0f));
    EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_IDLE);
}

TEST_F(TouchScrollTest, WidgetIndicatorsCoverItsOwnRectangle)
{
    UITouchScroll* scroller = AddScroller({2.0f, 0.0f});
    scroller->SyncFromContent({0.5f, 0.0f});  // position 1 of 2
    graphics_->ClearCalls();
    EXPECT_TRUE(scroller->Render(false));
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0]->vertices.size(), 12u);
    const widgetenv::QuadBox bar = TouchQuad(*draws[0], 0);
    // x 0.25 + 0.5 x 1/2 = 0.5 (512 px), a quarter of the view long (128 px), at the bottom.
    EXPECT_FLOAT_EQ(bar.x0, 512.0f);
    // The widget is 0.5 wide over a content of 2, which is where the quarter comes from. Its lower
    // edge is at 0.75 x 512 = 384 px.
    EXPECT_FLOAT_EQ(bar.x1, 640.0f);
    EXPECT_FLOAT_EQ(bar.y1, 384.0f - 2.0f);

    // Longer than the indicator time of 0.5 s, and the scroller is idle, so the bars are gone.
    scroller->Update(0.6f);
    graphics_->ClearCalls();
    scroller->Render(false);
    EXPECT_TRUE(Draws().empty());

    scroller->SetRenderScrollbar(false);
    // The switch is tried with a drag under way and not on the resting scroller, whose bars have
    // already run out.
    Press({0.5f, 0.5f});
    scroller->Update(kTouchFrame);
    graphics_->ClearCalls();
    scroller->Render(false);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(TouchScrollTest, LoadSaveAndCloneKeepTheFileFlags)
{
    // Both flags are given the opposite of their defaults, so a loader or writer that skipped a
    // key would be noticed.
    LuaChunk chunk("W = { Name = 'scroll', Pos = {0.1, 0.1}, Size = {0.5, 0.5}, StopAtNearestItem = 1,"
                   " RenderScrollbar = 0 }");
    ASSERT_TRUE(chunk.Ok());
    UITouchScroll loaded(nullptr, "x");
    ASSERT_TRUE(loaded.Load(chunk.W()));
    EXPECT_TRUE(loaded.GetStopAtNearestItem());
    EXPECT_FALSE(loaded.GetRenderScrollbar());
    const std::string text = SaveText(loaded);
    EXPECT_NE(text.find("StopAtNearestItem = 1"), std::string::npos) << text;
    EXPECT_NE(text.find("RenderScrollbar = 0"), std::string::npos) << text;
    // The saved text is itself a chunk that assigns W, so it can be run and loaded again as it
    // stands.
    LuaChunk again(text);
    ASSERT_TRUE(again.Ok()) << text;
    UITouchScroll reloaded(nullptr, "y");
    ASSERT_TRUE(reloaded.Load(again.W()));
    EXPECT_TRUE(reloaded.GetStopAtNearestItem());
    EXPECT_FALSE(reloaded.GetRenderScrollbar());

    UITouchScroll defaults(nullptr, "d");
    LuaChunk empty("W = { Name = 'd' }");
    ASSERT_TRUE(defaults.Load(empty.W()));
    EXPECT_FALSE(defaults.GetStopAtNearestItem());
    EXPECT_TRUE(defaults.GetRenderScrollbar());

    loaded.SetContentSize({3.0f, 1.0f});
    loaded.SyncFromContent({0.5f, 0.0f});
    std::unique_ptr<UIWidget> copy(loaded.Clone());
    auto* clone = dynamic_cast<UITouchScroll*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_TOUCHSCROLL);
    // A clone takes over the scroll state: the content size and the position, here 0.5 x 3 = 1.5
    // on x. It is not tied to any list until its own controls are resolved.
    EXPECT_PRED_FORMAT2(TouchVecEq, clone->GetContentSize(), Vec2(3.0f, 1.0f));
    EXPECT_PRED_FORMAT2(TouchVecEq, clone->GetScrollPosition(), loaded.GetScrollPosition());
    EXPECT_EQ(clone->GetContent(), nullptr);
    // The file flags keep their defaults.
    EXPECT_FALSE(clone->GetStopAtNearestItem());
    EXPECT_TRUE(clone->GetRenderScrollbar());
}

// ---- Over a scroll list ---------------------------------------------------------------------------------

TEST_F(TouchScrollTest, RangeComesFromTheListAndOnlyItsLongAxisScrolls)
{
    ui::UIScrollList* list = AddListWithScroller();
    auto* scroller = static_cast<UITouchScroll*>(panel_->FindChild("scroll"));
    ASSERT_EQ(scroller->GetContent(), list);
    // The range is the list's content minus its view, 20 x 0.1 - 0.5 = 1.5. The content size, by
    // contrast, is the full 2.0 here.
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetMaxPosition(), Vec2(0.0f, 1.5f));
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetContentSize(), Vec2(0.5f, 2.0f));
    EXPECT_FALSE(scroller->IsScrollableX());
    EXPECT_TRUE(scroller->IsScrollableY());

    // A drag of 0.3 up scrolls the list by 0.3 of its 1.5 range.
    Press({0.5f, 0.7f});
    // The drag needs an update before its moves count. A step of zero length is enough and moves
    // nothing.
    scroller->Update(0.0f);
    Move({0.5f, 0.7f}, {0.5f, 0.4f});
    list->Update(0.0f);
    // The scroller's position is a distance and the list's a fraction of its range: 0.3 / 1.5 =
    // 0.2. The list takes it over in its own update, so that has to come after the move.
    EXPECT_NEAR(list->GetScrollPosition().y, 0.2f, 1e-6f);
    EXPECT_EQ(list->GetScrollPosition().x, 0.0f);
}

TEST_F(TouchScrollTest, ListThatFitsIgnoresDrags)
{
    ui::UIScrollList* list = AddListWithScroller();
    list->RemoveAllItems();
    for (int i = 0; i < 3; ++i) list->AddItem(&listItems_[i]);
    // Three items are 0.3 high in a view of 0.5. The list must lay them out again before the
    // scroller can report the smaller range.
    list->Update(0.0f);
    auto* scroller = static_cast<UITouchScroll*>(panel_->FindChild("scroll"));
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetMaxPosition(), Vec2(0.0f, 0.0f));
    Press({0.5f, 0.5f});
    scroller->Update(0.0f);
    Move({0.5f, 0.5f}, {0.5f, 0.3f});
    Release({0.5f, 0.3f});
    scroller->Update(kTouchFrame);
    list->Update(kTouchFrame);
    EXPECT_PRED_FORMAT2(TouchVecEq, scroller->GetScrollPosition(), Vec2(0.0f, 0.0f));
    EXPECT_PRED_FORMAT2(TouchVecEq, list->GetScrollPosition(), Vec2(0.0f, 0.0f));
}

TEST_F(TouchScrollTest, DragPastTheEdgeMovesHalfAndCyclicListsWrap)
{
    struct Case {
        const char* keys;
        // The scroller position before the press, as a distance in 0..1.5.
        float start;
        float moves[2];  // pointer moves down by these (the content moves up)
        float want;
    };
    // Resistance is judged by where the position is before each move. From 0, a move of 0.1 goes
    // to -0.1 at full size, and the next one, starting outside, adds just 0.05. A cyclic list has
    // no edge to resist: -0.1 + 1.5 = 1.4 and 1.55 - 1.5 = 0.05.
    const Case cases[] = {
        {"", 0.0f, {0.1f, 0.0f}, -0.1f},             // from the edge itself the first move is whole
        {"", 0.0f, {0.1f, 0.1f}, -0.15f},            // then half
        {"", 1.5f, {-0.1f, -0.1f}, 1.65f},           // past the far edge likewise
        {"", 0.5f, {0.1f, 0.1f}, 0.3f},              // inside: whole moves
        {", Cyclic = 1", 0.0f, {0.1f, 0.0f}, 1.4f},  // wraps into 0..1.5
        {", Cyclic = 1", 1.45f, {-0.1f, 0.0f}, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys '" << c.keys << "' from " << c.start);
        for (const char* name : {"list", "scroll", "item"}) {
            // The widgets are looked up by name, so the previous case's three have to go before
            // new ones with the same names are added.
            if (UIWidget* old = panel_->FindChild(name)) panel_->RemoveChild(old, true, true);
        }
        AddListWithScroller(c.keys);
        auto* scroller = static_cast<UITouchScroll*>(panel_->FindChild("scroll"));
        scroller->SetScrollPosition({0.0f, c.start});
        Press({0.5f, 0.5f});
        scroller->Update(0.0f);
        float y = 0.5f;
        for (float move : c.moves) {
            // A zero in the table means there is no second move.
            if (move == 0.0f) continue;
            Move({0.5f, y}, {0.5f, y + move});
            y += move;
        }
        EXPECT_NEAR(scroller->GetScrollPosition().y, c.want, 1e-5f);
        EXPECT_EQ(scroller->GetScrollPosition().x, 0.0f);
        Release({0.5f, y});
    }
}

TEST_F(TouchScrollTest, OutOfBoundsReleaseSpringsBackToTheEdge)
{
    ui::UIScrollList* list = AddListWithScroller();
    auto* scroller = static_cast<UITouchScroll*>(panel_->FindChild("scroll"));
    Press({0.5f, 0.3f});
    scroller->Update(0.0f);
    // The pointer goes down by 0.2 from the edge itself, so the position becomes -0.2 at full
    // size.
    Move({0.5f, 0.3f}, {0.5f, 0.5f});
    Release({0.5f, 0.5f});
    ASSERT_LT(scroller->GetScrollPosition().y, 0.0f);
    // Each update removes 5 / 60 of the distance, so from -0.2 it takes around 85 updates to come
    // close enough to snap. The list is updated after the scroller to follow it within the same
    // frame.
    for (int i = 0; i < 600 && scroller->GetMode() != TouchScroll::MODE_IDLE; ++i) {
        scroller->Update(kTouchFrame);
        list->Update(kTouchFrame);
    }
    EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_IDLE);
    // Exact, because the last step snaps onto the bound instead of nearing it for ever.
    EXPECT_EQ(scroller->GetScrollPosition().y, 0.0f);
    EXPECT_EQ(list->GetScrollPosition().y, 0.0f);
}

TEST_F(TouchScrollTest, SlowReleaseStopsAtTheNearestItemLeaningTheDragsWay)
{
    // Items are 0.1 high: the list's offset of item i is 0.1 i.
    struct Case {
        float drag;  // pointer moved up by this much
        float wantOffset;
    };
    const Case cases[] = {
        {0.12f, 0.2f},  // item 1 first visible, dragged on by more than 0.05: item 2
        {0.04f, 0.0f},  // no lean: item 0 stays first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        for (const char* name : {"list", "scroll", "item"}) {
            if (UIWidget* old = panel_->FindChild(name)) panel_->RemoveChild(old, true, true);
        }
        ui::UIScrollList* list = AddListWithScroller();
        auto* scroller = static_cast<UITouchScroll*>(panel_->FindChild("scroll"));
        scroller->SetStopAtNearestItem(true);
        Press({0.5f, 0.6f});
        scroller->Update(0.0f);
        // The timer's frame time is 0: the drag leaves no speed, a slow release.
        Move({0.5f, 0.6f}, {0.5f, 0.6f - c.drag});
        // The list must take over the dragged position before the release, as the item to stop at
        // is chosen from the list's own scroll state.
        list->Update(0.0f);
        Release({0.5f, 0.6f - c.drag});
        scroller->Update(kTouchFrame);
        // One update ends the slow fling: the scroller goes idle and leaves the way to the chosen
        // item to the list.
        EXPECT_EQ(scroller->GetMode(), TouchScroll::MODE_IDLE);
        // The list moves towards its item and the scroller is updated after it, so both must end
        // on the same offset. Had the scroller kept its dragged position, the two would disagree.
        for (int i = 0; i < 200; ++i) {
            list->Update(kTouchFrame);
            scroller->Update(kTouchFrame);
        }
        // The offset is a distance, unlike the list's scroll position, so it compares directly
        // with the item's 0.1 i and with the scroller's position.
        EXPECT_NEAR(list->GetScrollOffset().y, c.wantOffset, 1e-5f);
        EXPECT_NEAR(scroller->GetScrollPosition().y, c.wantOffset, 1e-5f);
    }
}

}  // namespace
