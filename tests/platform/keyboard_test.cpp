/*
 * Drives the Keyboard singleton by hand and checks both its polled state and the events its
 * listeners receive. A listener registers itself on construction and leaves the list on
 * destruction, so declaring a recorder is enough to start listening. Presses and releases are
 * delivered at once from OnKeyDown and OnKeyUp, while Update sends the held events and ends the
 * "hit" state. Idle time grows through Update and AdvanceTime and falls to zero at input. The
 * fixture resets the keyboard and the timer around each test, since both outlive it.
 */
#include "platform/keyboard.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/timer.h"
#include "platform/key_codes.h"

using input::Keyboard;
using input::KeyboardListener;
using input::KeyState;

namespace {

// A clock the tests move by hand, in milliseconds.
std::atomic<uint64_t> g_keyboardClockMs{0};

// Records every event as text: "down 65", "up 65", "char 32", "held 65".
class KeyboardRecorder : public KeyboardListener {
public:
    // Without a sink the recorder writes to its own vector, so sink_ may point into the object
    // itself and a recorder must stay where it was built. Tests that compare the order across
    // listeners pass one shared sink and a name for each.
    explicit KeyboardRecorder(std::vector<std::string>* sink = nullptr, std::string name = {})
        : sink_(sink ? sink : &own), name_(std::move(name))
    {
    }
    void OnKeyDown(const KeyState& k) override { Add("down", k.code); }
    void OnKeyUp(const KeyState& k) override { Add("up", k.code); }
    void OnChar(uint32_t c) override { Add("char", static_cast<int64_t>(c)); }
    void OnKeyHeld(const KeyState& k) override { Add("held", k.code); }

    std::vector<std::string> own;

private:
    void Add(const char* what, int64_t value)
    {
        // With the name "on" a press of Q is recorded as "on:down 81", without a name as "down
        // 81".
        sink_->push_back((name_.empty() ? "" : name_ + ":") + what + " " + std::to_string(value));
    }
    std::vector<std::string>* sink_;
    std::string name_;
};

class KeyboardTest : public ::testing::Test {
protected:
    // The clock is set to zero and installed before the timer is reset, so the timer starts from
    // the test's clock and not from real time. The factor 0.001 turns milliseconds into seconds:
    // 1500 becomes 1.5.
    void SetUp() override
    {
        g_keyboardClockMs = 0;
        util::Timer::SetClockForTests([] { return g_keyboardClockMs.load(); }, 0.001);
        util::Timer::GetInstance().ResetForTests();
        kb().ResetForTests();
    }
    void TearDown() override
    {
        kb().ResetForTests();
        // The real clock goes back in before the timer resets, so the next user of the timer does
        // not start from the test's counter.
        util::Timer::SetClockForTests(nullptr, 0);
        util::Timer::GetInstance().ResetForTests();
    }
    static Keyboard& kb() { return Keyboard::GetInstance(); }
    // Moves the counter and ticks the timer, so that the next key event is stamped with the new
    // time. It does not call Keyboard::Update, so no held events come from it.
    static void AdvanceClock(uint64_t ms)
    {
        g_keyboardClockMs += ms;
        util::Timer::GetInstance().Tick();
    }
};

using Events = std::vector<std::string>;

TEST_F(KeyboardTest, CodesOutsideTheTableAreRefusedButStillCountAsInput)
{
    // 511 is the last code with an entry and 512 the first one refused.
    kb().OnKeyDown(511);
    EXPECT_TRUE(kb().IsKeyDown(511));
    EXPECT_TRUE(kb().IsKeyHit(511));
    ASSERT_NE(kb().GetKey(511), nullptr);
    EXPECT_EQ(kb().GetKey(511)->code, 511);

    for (uint32_t code : {512u, 513u, 0xFFFFFFFFu}) {
        // Makes the idle time nonzero before the refused press, so the zero checked below has to
        // come from that press.
        kb().AdvanceTime(2.0f);
        KeyboardRecorder r;
        kb().OnKeyDown(code);
        EXPECT_FALSE(kb().IsKeyDown(code)) << code;
        EXPECT_FALSE(kb().IsKeyHit(code)) << code;
        EXPECT_EQ(kb().GetKey(code), nullptr) << code;
        EXPECT_TRUE(r.own.empty()) << code;
        EXPECT_EQ(kb().GetIdleTime(), 0.0f) << code;
    }
}

TEST_F(KeyboardTest, DownAndUpSendOneEventPerChangeOfState)
{
    KeyboardRecorder r;
    AdvanceClock(1500);
    kb().OnKeyUp('A'); // not down: nothing
    kb().OnKeyDown('A');
    kb().OnKeyDown('A'); // a repeat
    EXPECT_EQ(r.own, (Events{"down 65"}));
    EXPECT_FLOAT_EQ(kb().GetKey('A')->time, 1.5f);
    EXPECT_TRUE(kb().IsKeyHit('A'));

    // Update sends "held 65" and clears the changed mark. The key is still down afterwards but no
    // longer counts as hit.
    kb().Update(0.016f);
    EXPECT_TRUE(kb().IsKeyDown('A'));
    EXPECT_FALSE(kb().IsKeyHit('A'));

    AdvanceClock(250);
    kb().OnKeyUp('A');
    kb().OnKeyUp('A');
    EXPECT_EQ(r.own, (Events{"down 65", "held 65", "up 65"}));
    // The time stored with a key is that of its last change: 1.5 s at the press, 1.5 + 0.25 = 1.75
    // s at the release.
    EXPECT_FLOAT_EQ(kb().GetKey('A')->time, 1.75f);
    EXPECT_FALSE(kb().IsKeyDown('A'));
}

TEST_F(KeyboardTest, HitSurvivesARepeatBeforeTheNextUpdate)
{
    // A long frame lets the key repeat before the state polls it.
    kb().OnKeyDown(input::vk::Space);
    // The repeat must leave the changed mark alone. If it cleared the mark because the key was
    // already down, a press followed by a repeat within one frame would be lost to code that polls
    // IsKeyHit.
    kb().OnKeyDown(input::vk::Space);
    EXPECT_TRUE(kb().IsKeyHit(input::vk::Space));
}

TEST_F(KeyboardTest, PressAndReleaseBetweenUpdatesSendsBothButIsNoHit)
{
    KeyboardRecorder r;
    kb().OnKeyDown(input::vk::Escape);
    kb().OnKeyUp(input::vk::Escape);
    EXPECT_EQ(r.own, (Events{"down 27", "up 27"}));
    // A hit needs the key to be both changed and down. Here the release leaves it changed but up,
    // so polling misses the tap and just the events show it.
    EXPECT_FALSE(kb().IsKeyHit(input::vk::Escape));
    EXPECT_TRUE(kb().GetKey(input::vk::Escape)->changed);
    kb().Update(0.01f);
    EXPECT_FALSE(kb().GetKey(input::vk::Escape)->changed);
    EXPECT_EQ(r.own.size(), 2u); // nothing held
}

TEST_F(KeyboardTest, CharactersBelowSpaceAreDropped)
{
    struct Case {
        uint32_t code;
        bool delivered;
    } cases[] = {{8, false}, {9, false}, {13, false}, {31, false}, {32, true}, {'a', true}, {0x263A, true}};
    for (const Case& c : cases) {
        KeyboardRecorder r;
        // Gives the idle time a value to lose, which shows that a dropped character counts as
        // activity too.
        kb().AdvanceTime(1.0f);
        kb().OnChar(c.code);
        EXPECT_EQ(r.own.size(), c.delivered ? 1u : 0u) << c.code;
        EXPECT_EQ(kb().GetIdleTime(), 0.0f) << c.code;
    }
}

TEST_F(KeyboardTest, TextArrivesAsUtf16CodeUnits)
{
    KeyboardRecorder r;
    // "é", U+263A and U+1F600 (a surrogate pair), with a tab that is dropped.
    kb().OnText("\xC3\xA9\t\xE2\x98\xBA\xF0\x9F\x98\x80");
    // U+1F600 lies above 0xFFFF and needs two units. 0x1F600 - 0x10000 = 0xF600; its upper ten
    // bits, 0x3D, give 0xD800 + 0x3D = 55357 and its lower ten, 0x200, give 0xDC00 + 0x200 =
    // 56832.
    EXPECT_EQ(r.own, (Events{"char 233", "char 9786", "char 55357", "char 56832"}));
    // A null text is accepted and adds nothing to the four characters already recorded.
    kb().OnText(nullptr);
    EXPECT_EQ(r.own.size(), 4u);
}

TEST_F(KeyboardTest, UpdateSendsHeldKeysInCodeOrderAndClearsChanged)
{
    KeyboardRecorder r;
    // Pressed in the order 90, 13, 112 but reported as 13, 90, 112: the held events follow the key
    // code, not the order of the presses.
    kb().OnKeyDown('Z');
    kb().OnKeyDown(input::vk::Return);
    kb().OnKeyDown(input::vk::F1);
    r.own.clear();
    EXPECT_TRUE(kb().Update(0.02f));
    EXPECT_TRUE(kb().Update(0.02f));
    EXPECT_EQ(r.own, (Events{"held 13", "held 90", "held 112", "held 13", "held 90", "held 112"}));
    EXPECT_FALSE(kb().IsKeyHit('Z'));
}

TEST_F(KeyboardTest, BackgroundSleepReleasesKeysSilently)
{
    bool sleeping = false;
    // The query holds a reference to the local flag, so setting the flag below changes the answer
    // at the next Update.
    kb().SetBackgroundSleepQuery([&] { return sleeping; });
    KeyboardRecorder r;
    kb().OnKeyDown('W');
    sleeping = true;
    r.own.clear();
    // A sleeping Update returns false and releases W without an "up" event or a changed mark.
    // Listeners that track keys by events hear nothing of this release, unlike with
    // ReleaseAllKeys. The frame's 0.1 s is still added to the idle time.
    EXPECT_FALSE(kb().Update(0.1f));
    EXPECT_FALSE(kb().IsKeyDown('W'));
    EXPECT_FALSE(kb().GetKey('W')->changed);
    EXPECT_TRUE(r.own.empty());
    EXPECT_FLOAT_EQ(kb().GetIdleTime(), 0.1f);
}

TEST_F(KeyboardTest, FocusLossReleasesHeldKeysWithKeyUps)
{
    KeyboardRecorder r;
    kb().OnKeyDown('W');
    kb().OnKeyDown(input::vk::Shift);
    kb().Update(0.1f);
    kb().AdvanceTime(0.5f);
    r.own.clear();

    kb().ReleaseAllKeys();
    // Key-ups also come in code order, Shift (16) before W (87), although W was pressed first.
    EXPECT_EQ(r.own, (Events{"up 16", "up 87"}));
    EXPECT_FALSE(kb().IsKeyDown('W'));
    EXPECT_FALSE(kb().IsKeyDown(input::vk::Shift));
    // Losing the focus is not user activity.
    EXPECT_FLOAT_EQ(kb().GetIdleTime(), 0.6f);
    // The released keys must not show up as held in the next frame, so the count stays at two.
    kb().Update(0.1f);
    EXPECT_EQ(r.own.size(), 2u);
}

TEST_F(KeyboardTest, DisabledListenersReceiveNothingAndDuplicatesAreListedOnce)
{
    Events events;
    KeyboardRecorder on(&events, "on");
    KeyboardRecorder off(&events, "off");
    off.SetEnabled(false);
    kb().AddListener(&on); // already listed: each event must still arrive once
    // A disabled listener keeps its place in the list. Adding "on" a second time must not move it
    // behind "off" either.
    EXPECT_LT(kb().FindListener(&on), kb().FindListener(&off));

    kb().OnKeyDown('Q');
    kb().OnChar('q');
    kb().Update(0.01f);
    kb().OnKeyUp('Q');
    EXPECT_EQ(events, (Events{"on:down 81", "on:char 113", "on:held 81", "on:up 81"}));
}

// Deletes listeners (itself included) and creates one while an event is being delivered.
class Mutator : public KeyboardListener {
public:
    // The test fills these in before the press. The pool's first entry is the listener to delete,
    // and self points to the pointer that owns this object, so resetting it destroys the object
    // during its own callback.
    std::vector<std::unique_ptr<KeyboardRecorder>>* pool = nullptr;
    Events* sink = nullptr;
    std::unique_ptr<Mutator>* self = nullptr;
    void OnKeyDown(const KeyState&) override
    {
        sink->push_back("mutator");
        (*pool)[0].reset();
        // The new recorder joins the end of the list while the keyboard is still walking it.
        pool->push_back(std::make_unique<KeyboardRecorder>(sink, "late"));
        self->reset(); // last: this object is gone afterwards
    }
};

TEST_F(KeyboardTest, ListenersMayComeAndGoDuringDelivery)
{
    Events events;
    std::vector<std::unique_ptr<KeyboardRecorder>> pool;
    auto first = std::make_unique<KeyboardRecorder>(&events, "first");
    auto mutator = std::make_unique<Mutator>();
    mutator->pool = &pool;
    mutator->sink = &events;
    mutator->self = &mutator;
    pool.push_back(std::make_unique<KeyboardRecorder>(&events, "doomed"));
    // Listeners are visited in the order they were created: first, mutator, doomed, last. The
    // mutator therefore removes both itself and the entry right after it, the case in which a
    // plain index would step over "last".
    KeyboardRecorder last(&events, "last");

    kb().OnKeyDown('K');
    // Nobody after the removed ones is skipped; the newcomer is reached in the same walk.
    EXPECT_EQ(events, (Events{"first:down 75", "mutator", "last:down 75", "late:down 75"}));
    EXPECT_EQ(mutator, nullptr);
    // The list closes its gaps after the removals, so the three survivors sit at 0, 1 and 2.
    EXPECT_EQ(kb().FindListener(first.get()), 0);
    EXPECT_EQ(kb().FindListener(&last), 1);
    EXPECT_EQ(kb().FindListener(pool.back().get()), 2);

    events.clear();
    kb().OnKeyUp('K');
    EXPECT_EQ(events, (Events{"first:up 75", "last:up 75", "late:up 75"}));
}

TEST_F(KeyboardTest, IdleTimeGrowsWithFramesAndDropsAtInput)
{
    kb().Update(0.25f);
    kb().AdvanceTime(0.5f);
    EXPECT_FLOAT_EQ(kb().GetIdleTime(), 0.75f);
    kb().OnKeyUp('X'); // even a key-up that changes nothing is activity
    EXPECT_EQ(kb().GetIdleTime(), 0.0f);
    // Builds up idle time again, so that the explicit reset has something to clear.
    kb().AdvanceTime(0.5f);
    kb().ResetIdleTime();
    EXPECT_EQ(kb().GetIdleTime(), 0.0f);
}

// Counts events; registers and unregisters nested listeners from inside an event.
class Counter : public KeyboardListener {
public:
    // Atomic because callbacks run on whichever thread sent the key event.
    std::atomic<int> downs{0};
    std::atomic<int> ups{0};
    void OnKeyDown(const KeyState&) override
    {
        ++downs;
        // Registers and unregisters while the event is being delivered on this same thread, so the
        // keyboard's lock must allow its holder to enter again; otherwise this line would
        // deadlock.
        KeyboardRecorder nested;
    }
    void OnKeyUp(const KeyState&) override { ++ups; }
};

TEST_F(KeyboardTest, ThreadSafeModeSerialisesAnotherThread)
{
    Counter counter;
    kb().SetThreadSafe(true);
    EXPECT_TRUE(kb().IsThreadSafe());
    constexpr int kRounds = 2000;
    std::thread loader([] {
        for (int i = 0; i < kRounds; ++i) {
            // A bare base: a derived part torn down on one thread while another thread
            // delivers to it is a race no lock inside the base can close.
            KeyboardListener temporary;
            Keyboard::GetInstance().OnKeyDown('L');
            Keyboard::GetInstance().OnKeyUp('L');
        }
    });
    // The two threads use different keys, L and M. With a shared key one thread's press could find
    // it already down and send nothing, and the exact totals below would not hold.
    for (int i = 0; i < kRounds; ++i) {
        kb().OnKeyDown('M');
        kb().Update(0.001f);
        kb().OnKeyUp('M');
    }
    // The other thread must finish before the locking is switched off, or its last calls would run
    // unguarded.
    loader.join();
    kb().SetThreadSafe(false);
    EXPECT_FALSE(kb().IsThreadSafe());
    // Each thread sends one press and one release per round, so 2 * 2000 = 4000 of each are
    // expected.
    EXPECT_EQ(counter.downs.load(), 2 * kRounds);
    EXPECT_EQ(counter.ups.load(), 2 * kRounds);
    EXPECT_EQ(kb().FindListener(&counter), 0);
}

TEST_F(KeyboardTest, ModifierQueriesReadTheSystemState)
{
    struct Case {
        SDL_Keymod mod;
        bool ctrl, shift, alt;
    } cases[] = {
        {KMOD_NONE, false, false, false}, {KMOD_LCTRL, true, false, false}, {KMOD_RCTRL, true, false, false},
        {KMOD_RSHIFT, false, true, false}, {KMOD_LALT, false, false, true},
        {static_cast<SDL_Keymod>(KMOD_RALT | KMOD_LSHIFT | KMOD_CAPS), false, true, true},
    };
    for (const Case& c : cases) {
        // Sets SDL's own modifier state without any key event. The left or right variant alone is
        // enough for a query, and Caps Lock does not count as Shift.
        SDL_SetModState(c.mod);
        EXPECT_EQ(input::IsCtrlDown(), c.ctrl) << c.mod;
        EXPECT_EQ(input::IsShiftDown(), c.shift) << c.mod;
        EXPECT_EQ(input::IsAltDown(), c.alt) << c.mod;
        // The key table plays no part.
        EXPECT_FALSE(kb().IsKeyDown(input::vk::Control));
    }
    // SDL keeps this state for the whole process, so it is cleared for the tests that follow.
    SDL_SetModState(KMOD_NONE);
}

} // namespace
