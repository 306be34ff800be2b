/*
 * Drives the Mouse singleton with normalised positions and checks its events, timing, listener
 * list and idle time; a last test covers the GestureManager. Entry points such as OnMousePress
 * deliver their events directly, while Update sends what depends on time or stillness: hover,
 * click, long press and drag. Mouse id 0 reaches listeners through two callbacks, a plain one and
 * one with the id, and other valid ids through the second alone. Events need a device query that
 * answers true. Listeners register on construction, and Update sorts them by priority.
 */
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/timer.h"
#include "support/test_support.h"

using input::GestureEvent;
using input::Mouse;
using input::MouseListener;
using input::MouseState;
using math::Vec2;
using Events = std::vector<std::string>;

namespace {

std::atomic<uint64_t> g_mouseClockMs{0};
// A reference to the capture's own text, so clearing it here empties the capture itself.
std::string& g_mouseLog = testsupport::LogCapture::Text();

std::string Pos(const Vec2& v)
{
    char buf[64];
    // Four significant digits hide float noise, so 0.3f prints as 0.3 and can be compared as text.
    std::snprintf(buf, sizeof(buf), "(%.4g,%.4g)", v.x, v.y);
    return buf;
}

// Records every event as text; calls for a mouse id carry "#id".
class MouseRecorder : public MouseListener {
public:
    explicit MouseRecorder(Events* sink = nullptr, std::string name = {}, int32_t priority = 0)
        : sink_(sink ? sink : &own), name_(std::move(name)), priority_(priority)
    {
    }
    Events own;

    void OnMousePress(const GestureEvent& b, const MouseState&) override { Add("press b" + N(b.code)); }
    void OnMousePressById(int32_t id, const GestureEvent& b, const MouseState&) override { Add("#" + N(id) + " press b" + N(b.code)); }
    // This callback receives the place of the press instead of a MouseState, so the text includes
    // the position.
    void OnMouseDoublePress(const GestureEvent& b, const Vec2& at) override { Add("double b" + N(b.code) + " " + Pos(at)); }
    void OnMouseDoublePressById(int32_t id, const GestureEvent& b, const Vec2&) override { Add("#" + N(id) + " double b" + N(b.code)); }
    void OnMouseRelease(const GestureEvent& b, const MouseState&) override { Add("release b" + N(b.code)); }
    void OnMouseReleaseById(int32_t id, const GestureEvent& b, const MouseState&) override { Add("#" + N(id) + " release b" + N(b.code)); }
    void OnMouseClick(const GestureEvent& b, const MouseState&) override { Add("click b" + N(b.code)); }
    void OnMouseClickById(int32_t id, const GestureEvent& b, const MouseState&) override { Add("#" + N(id) + " click b" + N(b.code)); }
    void OnMouseLongPress(const GestureEvent& b, const MouseState&) override { Add("long b" + N(b.code)); }
    void OnMouseLongPressById(int32_t id, const GestureEvent& b, const MouseState&) override { Add("#" + N(id) + " long b" + N(b.code)); }
    void OnMouseWheel(int32_t d, const MouseState&) override { Add("wheel " + N(d)); }
    void OnMouseWheelById(int32_t id, int32_t d, const MouseState&) override { Add("#" + N(id) + " wheel " + N(d)); }
    void OnMouseHover(const MouseState&) override { Add("hover"); }
    void OnMouseHoverById(int32_t id, const MouseState&) override { Add("#" + N(id) + " hover"); }
    void OnMouseMove(const Vec2& from, const Vec2& to) override { Add("move " + Pos(from) + Pos(to)); }
    void OnMouseMoveById(int32_t id, const Vec2&, const Vec2&) override { Add("#" + N(id) + " move"); }
    void OnMouseHoverEnd(const Vec2& start, const MouseState& s) override { Add("hoverend " + Pos(start) + Pos(s.position)); }
    void OnMouseHoverEndById(int32_t id, const Vec2&, const MouseState&) override { Add("#" + N(id) + " hoverend"); }
    void OnMouseDragEnd(const Vec2& start, const MouseState& s) override { Add("dragend " + Pos(start) + Pos(s.position)); }
    void OnMouseDragEndById(int32_t id, const Vec2&, const MouseState&) override { Add("#" + N(id) + " dragend"); }
    void OnMouseEnter(const MouseState&) override { Add("enter"); }
    void OnMouseEnterById(int32_t id, const MouseState&) override { Add("#" + N(id) + " enter"); }
    void OnMouseLeave(const MouseState&) override { Add("leave"); }
    void OnMouseLeaveById(int32_t id, const MouseState&) override { Add("#" + N(id) + " leave"); }
    int32_t GetPriority() const override { return priority_; }

    // Only the events for mouse id 0 without the id (the first of each pair).
    Events FirstOnly() const
    {
        // Filters whatever the sink holds; with a shared sink that includes other recorders'
        // events as well.
        Events out;
        for (const std::string& e : *sink_) {
            if (e.find('#') == std::string::npos) out.push_back(e);
        }
        return out;
    }

private:
    static std::string N(int32_t v) { return std::to_string(v); }
    void Add(const std::string& e) { sink_->push_back(name_.empty() ? e : name_ + ":" + e); }
    Events* sink_;
    std::string name_;
    int32_t priority_;
};

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log capture starts before the mouse is reset, and the device query is set last,
        // after the reset. The query reads deviceUsable at the time of the call, so a test can
        // take the device away midway. Tests that reset the mouse themselves set a query again
        // before sending events.
        testsupport::LogCapture::Start(dir.Path());
        g_mouseClockMs = 10000;
        util::Timer::SetClockForTests([] { return g_mouseClockMs.load(); }, 0.001);
        util::Timer::GetInstance().ResetForTests();
        mouse().ResetForTests();
        mouse().SetDeviceQuery([this] { return deviceUsable; });
    }
    void TearDown() override
    {
        mouse().ResetForTests();
        util::Timer::SetClockForTests(nullptr, 0);
        util::Timer::GetInstance().ResetForTests();
        testsupport::LogCapture::Stop();
    }
    static Mouse& mouse() { return Mouse::GetInstance(); }
    // Moves the running time on by ms milliseconds.
    static void Wait(uint64_t ms)
    {
        // Moves the timer that double presses are measured with. Hover and long press do not
        // depend on it: they add up the seconds passed to Update.
        g_mouseClockMs += ms;
        util::Timer::GetInstance().Tick();
    }

    // As a member, the directory exists before SetUp and goes after TearDown, so the log capture
    // is stopped before its directory disappears.
    testsupport::TempDir dir;
    bool deviceUsable = true;
};

TEST_F(MouseTest, EventsReachBothOperationsForMouseZeroAndOnlyTheIdOneForOthers)
{
    struct Case {
        int32_t id;
        Events expected;
        bool logged;
    } cases[] = {
        {0, {"press b1", "#0 press b1"}, false},
        {3, {"#3 press b1"}, false},
        {10, {"#10 press b1"}, false},
        {11, {}, true},
        {-1, {}, true},
    };
    for (const Case& c : cases) {
        // Emptied for each case, or the message logged for id 11 would still be found when a later
        // case is checked.
        g_mouseLog.clear();
        MouseRecorder r;
        mouse().OnMousePress(1, c.id);
        EXPECT_EQ(r.own, c.expected) << c.id;
        EXPECT_EQ(g_mouseLog.find("MouseID out of range") != std::string::npos, c.logged) << c.id << g_mouseLog;
        // Releases what the case pressed, after the events were compared, so that the final count
        // can be zero. For the refused ids there is nothing to release.
        mouse().OnMouseRelease(1, c.id);
    }
    EXPECT_EQ(mouse().CountButtonsDown(), 0);
}

TEST_F(MouseTest, EntryPointsSendTheirEvents)
{
    MouseRecorder r;
    mouse().OnMouseEnter(0);
    // A new mouse is at (0,0), which is why the first move is reported from there.
    mouse().OnMouseMove(Vec2(0.25f, 0.5f), 0);
    mouse().OnMouseMove(Vec2(0.75f, 0.5f), 0);
    // Listeners get the direction and not the amount: 120 arrives as 1, -240 as -1. A delta of 0
    // still sends an event.
    mouse().OnMouseWheel(120, 0);
    mouse().OnMouseWheel(-240, 0);
    mouse().OnMouseWheel(0, 0);
    mouse().OnMouseLeave(0);
    EXPECT_EQ(r.FirstOnly(), (Events{"enter", "move (0,0)(0.25,0.5)", "move (0.25,0.5)(0.75,0.5)", "wheel 1",
                                     "wheel -1", "wheel 0", "leave"}));
    // Seven calls for mouse 0, each delivered without and with the id, make 14.
    EXPECT_EQ(r.own.size(), 14u);
}

TEST_F(MouseTest, WithoutAUsableDeviceEventsAreDroppedButIdleTimeIsKept)
{
    MouseRecorder r;
    // The button goes down while the device is still usable, so the release dropped below can be
    // seen to leave it down.
    mouse().OnMousePress(0, 0);
    mouse().Update(0.5f);
    r.own.clear();

    deviceUsable = false;
    mouse().AdvanceTime(1.0f);
    mouse().OnMouseRelease(0, 0);
    // The dropped release still counts as activity and clears the 1.0 s added just before.
    EXPECT_EQ(mouse().GetIdleTime(), 0.0f);
    mouse().OnMouseMove(Vec2(0.5f, 0.5f), 0);
    mouse().OnMouseWheel(1, 0);
    mouse().OnMousePress(2, 0);
    EXPECT_TRUE(mouse().Update(0.5f));
    EXPECT_TRUE(r.own.empty());
    // Dropped input leaves the state alone too: the button stays down and the position stays at
    // (0,0). Update still returns true and adds its 0.5 s to the idle time.
    EXPECT_TRUE(mouse().GetState(0)->buttons[0].down);
    EXPECT_EQ(mouse().GetState(0)->position.x, 0.0f);
    EXPECT_FLOAT_EQ(mouse().GetIdleTime(), 0.5f);

    // No query at all is the same as no graphics object.
    mouse().SetDeviceQuery(nullptr);
    mouse().OnMousePress(1, 0);
    EXPECT_TRUE(r.own.empty());
}

TEST_F(MouseTest, DoublePressNeedsTimeAndPlaceWithinTheLimits)
{
    // A negative time switches double presses off, so even a gap of 10 ms gives a plain press.
    // With a limit of 0.2 s, 150 ms is in time and 250 ms is late; an offset of 0.03 is near
    // enough and 0.06 is not.
    struct Case {
        float doublePressTime;
        uint64_t gapMs;
        float offset;
        const char* second;
    } cases[] = {
        {-1.0f, 10, 0.0f, "press b0"},
        {0.2f, 150, 0.03f, "double b0 (0.5,0.5)"},
        {0.2f, 250, 0.03f, "press b0"},
        {0.2f, 150, 0.06f, "press b0"},
    };
    for (const Case& c : cases) {
        mouse().ResetForTests();
        mouse().SetDeviceQuery([] { return true; });
        mouse().SetDoublePressTime(c.doublePressTime);
        MouseRecorder r;
        Wait(1000);
        mouse().OnMouseMove(Vec2(0.5f, 0.5f), 0);
        mouse().OnMousePress(0, 0);
        // The gap is split around the release but runs from press to press. With 250 ms the second
        // press comes just 125 ms after the release, so the third case also shows that the time
        // counts from the first press.
        Wait(c.gapMs / 2);
        mouse().OnMouseRelease(0, 0);
        Wait(c.gapMs - c.gapMs / 2);
        mouse().OnMouseMove(Vec2(0.5f + c.offset, 0.5f), 0);
        mouse().OnMousePress(0, 0);
        Events got = r.FirstOnly();
        // Move, press, release, move, press: the first press is at index 1 and the second at index
        // 4. A move with offset 0 sends an event as well.
        ASSERT_EQ(got.size(), 5u) << c.gapMs << " " << c.offset;
        EXPECT_EQ(got[1], "press b0");
        EXPECT_EQ(got[4], c.second) << c.doublePressTime << " " << c.gapMs << " " << c.offset;
    }

    // A frame clock started over (a new game in the same process) puts the next press before
    // the last: a plain press, not a double one.
    mouse().ResetForTests();
    mouse().SetDeviceQuery([] { return true; });
    mouse().SetDoublePressTime(0.2f);
    MouseRecorder r;
    Wait(5000);
    mouse().OnMouseMove(Vec2(0.5f, 0.5f), 0);
    mouse().OnMousePress(0, 0);
    mouse().OnMouseRelease(0, 0);
    // The timer falls back, so the time since the last press comes out negative. That is also less
    // than 0.2, so comparing against the upper limit alone would report a double press here.
    util::Timer::GetInstance().ResetForTests();
    mouse().OnMousePress(0, 0);
    Events got = r.FirstOnly();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "press b0");
}

TEST_F(MouseTest, HoverAfterTheDelayOnEveryStillUpdate)
{
    MouseRecorder r;
    mouse().OnMouseMove(Vec2(0.4f, 0.4f), 0);
    r.own.clear();
    // Counts the exact text "hover", so the paired "#0 hover" is not counted twice.
    auto hovers = [&] { return std::count(r.own.begin(), r.own.end(), std::string("hover")); };
    mouse().Update(0.0625f); // the move itself: stillness starts afterwards
    // 0.0625 is exact in binary, so the sums carry no rounding error. Three still updates make
    // 0.1875 s, below the default delay of 0.2 s, and the fourth makes 0.25 s.
    for (int i = 0; i < 3; ++i) mouse().Update(0.0625f);
    EXPECT_EQ(hovers(), 0); // 0.1875 s
    mouse().Update(0.0625f);
    EXPECT_EQ(hovers(), 1);
    mouse().Update(0.0625f);
    EXPECT_EQ(hovers(), 2);
    // A small wobble below the stillness radius keeps it still; a real move starts over.
    mouse().OnMouseMove(Vec2(0.4005f, 0.4f), 0);
    // The wobble of 0.0005 neither restarts the delay nor holds back the hover, so this update
    // sends the third one.
    mouse().Update(0.0625f);
    EXPECT_EQ(hovers(), 3);
    mouse().OnMouseMove(Vec2(0.5f, 0.4f), 0);
    mouse().Update(0.0625f);
    // The first update after the move takes in the new place, and the second adds just 0.0625 s,
    // too little for another hover.
    mouse().Update(0.0625f);
    EXPECT_EQ(hovers(), 3);
}

TEST_F(MouseTest, HeldButtonClicksEveryUpdateAndLongPressesAfterTheDelay)
{
    mouse().SetHoldDelay(0.5f);
    mouse().SetHoldRadius(0.05f);
    MouseRecorder r;
    mouse().OnMouseMove(Vec2(0.3f, 0.3f), 0);
    mouse().OnMousePress(0, 0);
    auto count = [&](const char* what) { return std::count(r.own.begin(), r.own.end(), std::string(what)); };

    for (int i = 0; i < 5; ++i) mouse().Update(0.125f); // timing starts on the second update
    // A held button sends a click on each Update, without waiting for the release.
    EXPECT_EQ(count("click b0"), 5);
    EXPECT_EQ(count("long b0"), 0);
    // The fifth update came too early for the delay of 0.5 s. The sixth and seventh send one long
    // press each, since the event repeats for as long as the button stays held in place.
    mouse().Update(0.125f);
    mouse().Update(0.125f);
    EXPECT_EQ(count("long b0"), 2);
    EXPECT_EQ(count("#0 long b0"), 2);

    // Leaving the hold radius cancels the long press until the next press, even back inside.
    mouse().OnMouseMove(Vec2(0.4f, 0.3f), 0);
    // The pointer is now 0.1 from the press, outside the radius of 0.05. This update has to run
    // while it is out there, because the hold is checked in Update.
    mouse().Update(0.125f);
    mouse().OnMouseMove(Vec2(0.3f, 0.3f), 0);
    for (int i = 0; i < 8; ++i) mouse().Update(0.125f);
    EXPECT_EQ(count("long b0"), 2);
    // One click for each of the 5 + 2 + 1 + 8 = 16 updates; leaving the radius stops the long
    // presses but not the clicks.
    EXPECT_EQ(count("click b0"), 16);

    mouse().OnMouseRelease(0, 0);
    // A new press starts the timing afresh, so the sixth update again sends the first long press
    // and the total goes from 2 to 3.
    mouse().OnMousePress(0, 0);
    for (int i = 0; i < 6; ++i) mouse().Update(0.125f);
    EXPECT_EQ(count("long b0"), 3);
}

TEST_F(MouseTest, DragStartsAtTheDragDistanceAndEndsWithTheRelease)
{
    // The two distances lie on either side of the default drag distance of 0.001.
    struct Case {
        float move;
        bool drags;
    } cases[] = {{0.0005f, false}, {0.002f, true}};
    for (const Case& c : cases) {
        mouse().ResetForTests();
        mouse().SetDeviceQuery([] { return true; });
        MouseRecorder r;
        mouse().OnMouseMove(Vec2(0.5f, 0.5f), 0);
        mouse().OnMousePress(0, 0);
        // This Update must come between the press and the move. It records where the drag would
        // start; the Update after the move then compares the pointer with that point.
        mouse().Update(0.01f); // arms at (0.5, 0.5)
        mouse().OnMouseMove(Vec2(0.5f + c.move, 0.5f), 0);
        mouse().Update(0.01f);
        EXPECT_EQ(mouse().GetState(0)->dragging, c.drags) << c.move;
        Vec2 end(0.5f + c.move, 0.5f);
        if (c.drags) {
            // The move that started the drag sent nothing; the next one does.
            EXPECT_EQ(r.FirstOnly().back(), "click b0");
            end = Vec2(0.6f, 0.5f);
            mouse().OnMouseMove(end, 0);
            mouse().Update(0.01f);
            // Despite its name in the text, "hoverend" is sent here while the button is still held
            // and the drag is running. Update sends the click after it, so it is the last event
            // but one.
            EXPECT_EQ(r.FirstOnly()[r.FirstOnly().size() - 2], "hoverend (0.5,0.5)(0.6,0.5)");
        }
        mouse().OnMouseRelease(0, 0);
        mouse().Update(0.01f);

        Events got = r.FirstOnly();
        // The drag is reported from where it was armed to where the button was let go: (0.5,0.5)
        // to (0.6,0.5). A press that moved too little must leave no such event, yet its armed
        // state has to be cleared too.
        bool dragEnd = std::find(got.begin(), got.end(), "dragend (0.5,0.5)" + Pos(end)) != got.end();
        EXPECT_EQ(dragEnd, c.drags) << c.move;
        EXPECT_FALSE(mouse().GetState(0)->dragArmed);
        EXPECT_FALSE(mouse().GetState(0)->dragging);
    }
}

TEST_F(MouseTest, LaterAndHigherPriorityListenersHearFirstFromTheNextUpdate)
{
    Events events;
    MouseRecorder a(&events, "a");
    MouseRecorder b(&events, "b");
    // Mouse id 5 has just the callback with the id, so each listener adds a single line per wheel
    // event.
    mouse().OnMouseWheel(1, 5);
    EXPECT_EQ(events, (Events{"a:#5 wheel 1", "b:#5 wheel 1"})); // not sorted yet
    mouse().Update(0.01f);
    events.clear();
    MouseRecorder high(&events, "high", 3);
    MouseRecorder low(&events, "low", -1);
    // Sorts by falling priority, with the later listener first among equals: 3, then b and a with
    // 0, then -1. This is the second sort that b and a go through, so one that simply reversed
    // equals each time would put a first again.
    mouse().Update(0.01f);
    mouse().OnMouseWheel(1, 5);
    EXPECT_EQ(events, (Events{"high:#5 wheel 1", "b:#5 wheel 1", "a:#5 wheel 1", "low:#5 wheel 1"}));
}

// Destroys itself and another listener from inside a press.
class SelfRemover : public MouseListener {
public:
    std::unique_ptr<SelfRemover>* self = nullptr;
    std::unique_ptr<MouseRecorder>* other = nullptr;
    Events* sink = nullptr;
    void OnMousePress(const GestureEvent&, const MouseState&) override
    {
        sink->push_back("remover");
        // The other listener goes first, because resetting self destroys this object and none of
        // its members may be touched afterwards.
        other->reset();
        self->reset();
    }
    // Recorded if the mouse made the second call of the pair to the listener that was just
    // destroyed. The mouse therefore has to notice the removal between the two calls.
    void OnMousePressById(int32_t, const GestureEvent&, const MouseState&) override { sink->push_back("remover again"); }
};

TEST_F(MouseTest, ListenersRemovedDuringDeliveryLeaveASlotForTheNext)
{
    Events events;
    MouseRecorder first(&events, "first");
    auto remover = std::make_unique<SelfRemover>();
    auto doomed = std::make_unique<MouseRecorder>(&events, "doomed");
    MouseRecorder last(&events, "last");
    remover->self = &remover;
    remover->other = &doomed;
    remover->sink = &events;
    // Both slots are read before the press, while the remover still exists. No Update runs in this
    // test, so sorting cannot move them.
    int32_t removerSlot = mouse().FindListener(remover.get());
    int32_t lastSlot = mouse().FindListener(&last);

    mouse().OnMousePress(0, 0);
    EXPECT_EQ(events, (Events{"first:press b0", "first:#0 press b0", "remover", "last:press b0", "last:#0 press b0"}));
    EXPECT_EQ(remover, nullptr);
    EXPECT_EQ(mouse().FindListener(&last), lastSlot); // the list never shrinks

    MouseRecorder newcomer;
    // Removal left two empty slots, the remover's and the doomed one's; a new listener takes the
    // earlier.
    EXPECT_EQ(mouse().FindListener(&newcomer), removerSlot);
}

TEST_F(MouseTest, CursorPositionIsClampedSystemCursorOrTheStoredOne)
{
    mouse().OnMouseMove(Vec2(0.3f, 0.6f), 0);
    EXPECT_EQ(Pos(mouse().GetCursorPos(0)), "(0.3,0.6)");

    struct Case {
        bool focused;
        Vec2 system;
        const char* expected;
    } cases[] = {
        {true, {-0.25f, 0.5f}, "(0,0.5)"},
        {true, {1.5f, 2.0f}, "(1,1)"},
        {true, {0.75f, 0.25f}, "(0.75,0.25)"},
        {false, {0.75f, 0.25f}, "(0.3,0.6)"},
    };
    for (const Case& c : cases) {
        // The return value tells whether the position may be used. In the last case the source
        // fills in a position but returns false, and the stored (0.3,0.6) is given instead. The
        // captured element belongs to the array, so the source stays valid after the loop.
        mouse().SetCursorSource([&c](Vec2& out) {
            out = c.system;
            return c.focused;
        });
        EXPECT_EQ(Pos(mouse().GetCursorPos(0)), c.expected);
    }
    // An id outside 0 to 10 gives (0,0), even though a cursor source is set.
    EXPECT_EQ(Pos(mouse().GetCursorPos(12)), "(0,0)");
}

TEST_F(MouseTest, CountsHeldButtonsOfEveryMouse)
{
    mouse().OnMousePress(0, 0);
    mouse().OnMousePress(2, 0);
    mouse().OnMousePress(1, 7);
    mouse().OnMousePress(1, 7); // already down
    mouse().OnMousePress(5, 0); // no such button
    // Buttons 0 and 2 of mouse 0 and button 1 of mouse 7 make three. The repeated press adds
    // nothing, and button 5 is ignored.
    EXPECT_EQ(mouse().CountButtonsDown(), 3);
    mouse().OnMouseRelease(2, 0);
    EXPECT_EQ(mouse().CountButtonsDown(), 2);
}

TEST_F(MouseTest, IdleTimeIgnoresJitterOfThePointer)
{
    mouse().OnMouseMove(Vec2(0.5f, 0.5f), 0);
    mouse().AdvanceTime(1.0f);
    mouse().OnMouseMove(Vec2(0.501f, 0.5f), 0); // 0.000001 squared: jitter
    // The distance is now 0.002, or 0.000004 squared, still jitter. If the reference point
    // followed each small move, a slow creep in such steps would never count as activity.
    mouse().OnMouseMove(Vec2(0.502f, 0.5f), 0); // still measured from (0.5, 0.5)
    EXPECT_FLOAT_EQ(mouse().GetIdleTime(), 1.0f);
    mouse().OnMouseMove(Vec2(0.51f, 0.5f), 4);
    EXPECT_EQ(mouse().GetIdleTime(), 0.0f);

    mouse().Update(0.5f);
    mouse().ResetIdleTime(Vec2(0.9f, 0.9f));
    EXPECT_EQ(mouse().GetIdleTime(), 0.0f);
    mouse().AdvanceTime(0.25f);
    // ResetIdleTime also moved the reference point to (0.9,0.9). Arriving there is no movement by
    // that measure, so the 0.25 s stay.
    mouse().OnMouseMove(Vec2(0.9f, 0.9f), 0);
    EXPECT_FLOAT_EQ(mouse().GetIdleTime(), 0.25f);
    mouse().OnMouseLeave(0);
    EXPECT_EQ(mouse().GetIdleTime(), 0.0f);
}

TEST_F(MouseTest, DefaultsOfANewMouse)
{
    EXPECT_FLOAT_EQ(mouse().GetHoverDelay(), 0.2f);
    // The default radius is 20 divided by the screen width: 0.025 at 800, 0.02 at 1000 and 0.0125
    // at 1600.
    EXPECT_FLOAT_EQ(mouse().GetHoldRadius(), 20.0f / 800.0f);
    EXPECT_FLOAT_EQ(mouse().GetHoldDelay(), 1.0f);
    EXPECT_FLOAT_EQ(mouse().GetDoublePressTime(), -1.0f);
    EXPECT_FLOAT_EQ(mouse().GetDragDistance(), 0.001f);
    Mouse::SetScreenWidthForDefaults(1000);
    mouse().ResetForTests();
    EXPECT_FLOAT_EQ(mouse().GetHoldRadius(), 0.02f);
    // The mouse exists before the screen has its size: a default radius follows later widths,
    Mouse::SetScreenWidthForDefaults(1600);
    EXPECT_FLOAT_EQ(mouse().GetHoldRadius(), 20.0f / 1600.0f);
    // a radius the game chose stays.
    mouse().SetHoldRadius(0.05f);
    Mouse::SetScreenWidthForDefaults(1000);
    EXPECT_FLOAT_EQ(mouse().GetHoldRadius(), 0.05f);
    // The width is shared by the whole class and survives ResetForTests, as the check at 1000
    // shows, so it has to be put back by hand for later tests.
    Mouse::SetScreenWidthForDefaults(Mouse::kReferenceScreenWidth);
    const MouseState* s = mouse().GetState(10);
    ASSERT_NE(s, nullptr);
    // Id 10 is the last valid mouse. Its buttons carry their own index as code from the start, and
    // the hold time starts at -1, not 0.
    EXPECT_EQ(s->buttons[2].code, 2);
    EXPECT_EQ(s->buttons[2].holdTime, -1.0f);
    EXPECT_EQ(mouse().GetState(11), nullptr);
}

TEST_F(MouseTest, ThreadSafeModeGuardsListenersAcrossThreads)
{
    struct Counter : MouseListener {
        std::atomic<int> presses{0};
        void OnMousePressById(int32_t, const GestureEvent&, const MouseState&) override
        {
            ++presses;
            MouseRecorder nested; // registration from inside an event re-enters the lock
        }
    } counter;
    mouse().SetThreadSafe(true);
    constexpr int kRounds = 1000;
    std::thread loader([] {
        for (int i = 0; i < kRounds; ++i) {
            // A bare base: a derived part torn down on one thread while another thread
            // delivers to it is a race no lock inside the base can close.
            MouseListener temporary;
            // The threads use different mice and buttons, so neither finds its button already down
            // because of the other.
            Mouse::GetInstance().OnMousePress(0, 1);
            Mouse::GetInstance().OnMouseRelease(0, 1);
        }
    });
    // Presses repeat at one place while the clock stands still. They arrive as plain presses
    // because double presses are off by default; with a limit set they could turn into double
    // presses, which the counter does not count.
    for (int i = 0; i < kRounds; ++i) {
        mouse().OnMousePress(1, 2);
        mouse().Update(0.001f);
        mouse().OnMouseRelease(1, 2);
    }
    // Joined before the locking is switched off, so that the other thread makes no unguarded
    // calls.
    loader.join();
    mouse().SetThreadSafe(false);
    EXPECT_EQ(counter.presses.load(), 2 * kRounds);
}

// ---- Gestures ----

struct Toucher : input::GestureListener {};

TEST(GestureManagerTest, ListAndTouchRecords)
{
    auto& gm = input::GestureManager::GetInstance();
    Toucher a;
    Toucher b;
    // Null and a listener already in the list are both ignored, so b, which registered second,
    // stays at index 1.
    gm.AddListener(nullptr);
    gm.AddListener(&a);
    EXPECT_EQ(gm.FindListener(&a), 0);
    EXPECT_EQ(gm.FindListener(&b), 1);
    {
        Toucher c;
        // Later entries move down when one is removed: b goes from 1 to 0, and c follows at 1. At
        // the end of the block c takes itself off the list.
        gm.RemoveListener(&a);
        EXPECT_EQ(gm.FindListener(&b), 0);
        EXPECT_EQ(gm.FindListener(&c), 1);
    }
    gm.RemoveListener(&b);
    EXPECT_EQ(gm.FindListener(&b), -1);

    // The record is changed in place through the returned pointer, and GetTouch reads it from
    // there.
    gm.GetTouchRecord(2)->active = true;
    gm.GetTouchRecord(2)->x = 0.25f;
    gm.GetTouchRecord(2)->y = 0.75f;
    struct Case {
        int32_t n;
        int32_t code;
        bool down;
        const char* at;
    } cases[] = {{0, 0, false, "(0,0)"}, {1, 1, false, "(0,0)"}, {2, 2, true, "(0.25,0.75)"},
                 {3, 0, false, "(0,0)"}, {10, 0, false, "(0,0)"}, {-1, 0, false, "(0,0)"}};
    for (const Case& c : cases) {
        GestureEvent e;
        e.time = 4.0f;
        // Set to true beforehand, so a false afterwards must have been written by GetTouch. The
        // time is preset for the opposite reason: GetTouch has to leave it alone. For 3, 10 and -1
        // the event comes back with code 0, not down, at (0,0).
        e.down = true;
        gm.GetTouch(e, c.n);
        EXPECT_EQ(e.code, c.code) << c.n;
        EXPECT_EQ(e.down, c.down) << c.n;
        EXPECT_EQ(Pos(e.pressPosition), c.at) << c.n;
        EXPECT_EQ(e.time, 4.0f) << c.n;
    }
    EXPECT_EQ(gm.GetTouchRecord(10), nullptr);
    *gm.GetTouchRecord(2) = {};
}

} // namespace
