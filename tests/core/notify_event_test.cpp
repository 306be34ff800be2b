/*
 * Checks how an event calls its listeners, above all what happens when a callback changes the list
 * or fires the event again. Several tests share Harness, whose listeners write their index to a
 * common log and may then run an action; FireAndCollect fires once and returns that log as text
 * such as "0 1b 2 3". Changes asked for during a walk wait until it ends, and a nested firing runs
 * after them. Listeners are called in address order, so objects whose order matters sit in one
 * array. The delegate test at the end stands apart and uses none of this.
 */
#include "core/notify_event.h"
#include "core/delegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Sender {
    int id = 0;
};

struct Harness;

struct Listener {
    int id = 0;
    Harness* harness = nullptr;
    // Runs inside this listener's callback during the first firing only.
    std::function<void()> action;
};

// Must stay where it was built: the listeners point back to it and the event is given their
// addresses, so a copy would still log into the old object.
struct Harness {
    num::NotifyEvent<Sender> event;
    // One array makes address order the same as index order, which is why the expected strings
    // rise from 0.
    Listener listeners[5];
    std::vector<std::string> calls;
    // While true, a callback runs its listener's action after logging. Clearing it lets a test
    // fire again and see the resulting list without changing it further.
    bool armed = true;

    Harness()
    {
        for (int i = 0; i < 5; ++i) {
            listeners[i].id = i;
            listeners[i].harness = this;
        }
    }
    Listener* L(int i) { return &listeners[i]; }
    // Empties the log, fires once and joins the entries with single spaces. Firings queued by
    // callbacks finish before Fire returns, so their entries end up in the same string.
    std::string FireAndCollect()
    {
        calls.clear();
        Sender s;
        event.Fire(&s);
        std::string out;
        for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
        return out;
    }
};

// Logs before running the action, so this listener's entry stands ahead of whatever the action
// causes.
void OnA(Sender*, void* listener, uint32_t)
{
    auto* l = static_cast<Listener*>(listener);
    l->harness->calls.push_back(std::to_string(l->id));
    if (l->harness->armed && l->action) l->action();
}

// Differs from OnA in the "b" it logs, which shows which of the two callbacks was registered at
// the time of the call.
void OnB(Sender*, void* listener, uint32_t)
{
    auto* l = static_cast<Listener*>(listener);
    l->harness->calls.push_back(std::to_string(l->id) + "b");
    if (l->harness->armed && l->action) l->action();
}

TEST(NotifyEvent, CallsEveryListenerInKeyOrderWithSenderAndUserData)
{
    struct Seen {
        Sender* sender;
        void* listener;
        uint32_t user;
    };
    // Static so that the lambdas below can reach it without a capture. It outlives the test body,
    // hence the clear before use.
    static std::vector<Seen> seen;
    seen.clear();
    num::NotifyEvent<Sender> event;
    int objects[3];
    // Registered out of order; the walk goes by address.
    event.AddListener(&objects[2], [](Sender* s, void* l, uint32_t u) { seen.push_back({s, l, u}); }, 30);
    event.AddListener(&objects[0], [](Sender* s, void* l, uint32_t u) { seen.push_back({s, l, u}); }, 10);
    event.AddListener(&objects[1], [](Sender* s, void* l, uint32_t u) { seen.push_back({s, l, u}); }, 20);
    Sender sender;
    event.Fire(&sender);
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].sender, &sender);
        EXPECT_EQ(seen[i].listener, &objects[i]);
        EXPECT_EQ(seen[i].user, static_cast<uint32_t>(10 * (i + 1)));
    }
    // A second add for the same object replaces its entry rather than adding one.
    event.AddListener(&objects[1], [](Sender* s, void* l, uint32_t u) { seen.push_back({s, l, u}); }, 99);
    EXPECT_EQ(event.GetCount(), 3u);
    seen.clear();
    event.Fire(&sender);
    // Index 1 is objects[1] because the walk goes by address; its user data was 20 before the
    // second add.
    EXPECT_EQ(seen[1].user, 99u);
}

// Each case fires twice: the first string shows the walk undisturbed by the action, the second
// shows the list it left behind. When a removal and an addition of the same listener are both
// pending, the removal wins in either order, so both such cases end in "0 2 3".
TEST(NotifyEvent, ChangesRequestedWhileFiringTakeEffectAfterwards)
{
    struct Case {
        const char* name;
        std::vector<int> initial;
        // Index of the listener whose callback runs the action. It must be in the initial list, or
        // the action would not run.
        int actor;
        std::function<void(Harness&)> action;
        const char* firstFiring;
        const char* secondFiring;
    };
    const Case cases[] = {
        {"self re-add changes callback only afterwards", {0, 1, 2, 3}, 1,
         [](Harness& h) { h.event.AddListener(h.L(1), OnB); }, "0 1 2 3", "0 1b 2 3"},
        {"remove self then add self ends absent", {0, 1, 2, 3}, 1,
         [](Harness& h) { h.event.RemoveListener(h.L(1)); h.event.AddListener(h.L(1), OnA); }, "0 1 2 3", "0 2 3"},
        {"add self then remove self ends absent", {0, 1, 2, 3}, 1,
         [](Harness& h) { h.event.AddListener(h.L(1), OnB); h.event.RemoveListener(h.L(1)); }, "0 1 2 3", "0 2 3"},
        {"removing a later listener does not skip its call", {0, 1, 2, 3}, 1,
         [](Harness& h) { h.event.RemoveListener(h.L(3)); }, "0 1 2 3", "0 1 2"},
        {"removing an earlier listener", {0, 1, 2, 3}, 2,
         [](Harness& h) { h.event.RemoveListener(h.L(0)); }, "0 1 2 3", "1 2 3"},
        {"a listener added while firing is not called by that firing", {0, 1, 3}, 1,
         [](Harness& h) { h.event.AddListener(h.L(2), OnA); }, "0 1 3", "0 1 2 3"},
        {"a null callback removes", {0, 1, 2, 3}, 0,
         [](Harness& h) { h.event.AddListener(h.L(3), nullptr); }, "0 1 2 3", "0 1 2"},
        {"removing a stranger does nothing", {0, 1, 2}, 0,
         [](Harness& h) { h.event.RemoveListener(h.L(4)); }, "0 1 2", "0 1 2"},
        {"clear finishes the walk and discards additions, before and after it", {0, 1, 3}, 1,
         [](Harness& h) {
             // Listener 2 is added before the clear and listener 4 after it, yet neither survives.
             // Listener 3 is still called because the walk in progress is completed first.
             h.event.AddListener(h.L(2), OnA);
             h.event.Clear();
             h.event.AddListener(h.L(4), OnA);
         },
         "0 1 3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        for (int i : c.initial) h.event.AddListener(h.L(i), OnA);
        // Captures by reference, which holds because both the harness and the case outlive the two
        // firings of this iteration.
        h.L(c.actor)->action = [&h, &c] { c.action(h); };
        EXPECT_EQ(h.FireAndCollect(), c.firstFiring);
        EXPECT_FALSE(h.event.IsFiring());
        // Without this the second firing would run the action again, for instance queueing another
        // change from listener 1.
        h.armed = false;
        EXPECT_EQ(h.FireAndCollect(), c.secondFiring);
    }
}

TEST(NotifyEvent, ClearOutsideFiringRemovesEverything)
{
    Harness h;
    for (int i = 0; i < 3; ++i) h.event.AddListener(h.L(i), OnA);
    h.event.Clear();
    EXPECT_TRUE(h.event.IsEmpty());
    EXPECT_EQ(h.FireAndCollect(), "");
}

TEST(NotifyEvent, FiringAgainFromACallbackRunsAfterTheCurrentFiring)
{
    Harness h;
    for (int i = 0; i < 3; ++i) h.event.AddListener(h.L(i), OnA);
    int countSeen = 0;
    bool refired = false;
    h.L(0)->action = [&h, &refired] {
        // The queued firing calls this listener again with its action still armed, so without the
        // flag it would keep asking for more firings.
        if (refired) return;
        refired = true;
        h.event.AddListener(h.L(3), OnA);
        Sender again;
        h.event.Fire(&again);
    };
    h.L(1)->action = [&h, &countSeen] {
        // The inner firing has not started: the queued addition is not applied yet.
        if (countSeen == 0) countSeen = static_cast<int>(h.event.GetCount());
    };
    // The whole first walk, then the queued firing with listener 3 added in between.
    EXPECT_EQ(h.FireAndCollect(), "0 1 2 0 1 2 3");
    EXPECT_EQ(countSeen, 3);
    EXPECT_FALSE(h.event.IsFiring());
}

// A callback that fires on every call would never end by itself. The event runs the original
// firing plus at most kMaxFollowUpFires queued ones, which gives the expected call count.
TEST(NotifyEvent, RunawayRefiringStopsAndTheListRecovers)
{
    Harness h;
    h.event.AddListener(h.L(0), OnA);
    int calls = 0;
    h.L(0)->action = [&h, &calls] {
        ++calls;
        Sender s;
        h.event.Fire(&s);
    };
    h.FireAndCollect();
    EXPECT_EQ(calls, 1 + num::NotifyEvent<Sender>::kMaxFollowUpFires);
    // A later, ordinary firing is not limited by the earlier runaway.
    calls = 0;
    // Traced: the first call lowers it from 2 to 1 and refires, the second from 1 to 0 and
    // refires, the third finds 0 and stops, giving three calls.
    int refires = 2;
    h.L(0)->action = [&h, &calls, &refires] {
        ++calls;
        if (refires-- > 0) {
            Sender s;
            h.event.Fire(&s);
        }
    };
    h.FireAndCollect();
    EXPECT_EQ(calls, 3);
}

// A listener has one plain and one extended callback but a single user value. Both adds for a
// therefore count as one listener, and both of its callbacks see 2, the value given last. The
// plain one runs first although it was added second, and 42 reaches only the extended one.
TEST(NotifyEventEx, TwoCallbackSlotsPerListener)
{
    static std::vector<std::string> log;
    log.clear();
    num::NotifyEventEx<Sender, int> event;
    // Listeners fire in address order: two elements of one array keep a before b.
    int listeners[2] = {};
    int& a = listeners[0];
    int& b = listeners[1];
    event.AddListenerEx(&a, [](Sender*, void*, uint32_t u, int v) { log.push_back("ex" + std::to_string(u) + ":" + std::to_string(v)); }, 1);
    event.AddListener(&a, [](Sender*, void*, uint32_t u) { log.push_back("plain" + std::to_string(u)); }, 2);
    event.AddListener(&b, [](Sender*, void*, uint32_t u) { log.push_back("b" + std::to_string(u)); }, 3);
    EXPECT_EQ(event.GetCount(), 2u);
    Sender s;
    event.Fire(&s, 42);
    // Both slots of a survive; the second add changed the user data.
    const std::vector<std::string> expected = {"plain2", "ex2:42", "b3"};
    EXPECT_EQ(log, expected);
    // Removing by object drops both slots, so no entry from a may appear in the next log.
    event.RemoveListener(&a);
    log.clear();
    event.Fire(&s, 7);
    EXPECT_EQ(log, std::vector<std::string>{"b3"});
}

} // namespace

// Member-function callbacks as screens hand them on.

namespace {

struct DelegateListener {
    int sum = 0;
    void Add(int value) { sum += value; }
};

TEST(Delegate, CallsTheBoundMemberAndEmptyDoesNothing)
{
    DelegateListener listener;
    num::Delegate<int> bound(&listener, &DelegateListener::Add);
    EXPECT_TRUE(bound.IsBound());
    EXPECT_EQ(bound.GetObject(), &listener);
    bound(3);
    bound(4);
    EXPECT_EQ(listener.sum, 7);

    num::Delegate<int> empty;
    EXPECT_FALSE(empty.IsBound());
    empty(5); // no call, no crash

    // Bound when only the object is set: it still names the listener.
    num::Delegate<int> objectOnly(&listener, nullptr);
    EXPECT_TRUE(objectOnly.IsBound());
    // There is an object but no member to call, so the sum stays at 7 instead of becoming 16.
    objectOnly(9);
    EXPECT_EQ(listener.sum, 7);
}

} // namespace
