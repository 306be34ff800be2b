#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <typeinfo>
#include <vector>

#include "core/random.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/world/hst_action_flow.h"
#include "hst/world/hst_actor_logic.h"
#include "hst/world/hst_actor_logic_script.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_mini_timer.h"
#include "hst_script_fixture.h"

namespace hsttest {
namespace {

// "scripted_actor": writes every named action call into the trace.
class TraceScriptedLogic : public hst::HSTActorLogic {
public:
    using HSTActorLogic::HSTActorLogic;
    // The "do " prefix keeps these lines out of Starts(), which picks up only lines beginning with
    // "start ".
    void DoAction(const std::string& name) override { ActionTrace().push_back("do " + name); }
};

// Counts the timers alive, so that a test sees the action delete its own, and keeps what the
// action last drew it with.
class CountedMiniTimer : public hst::HSTMiniTimer {
public:
    using HSTMiniTimer::HSTMiniTimer;
    // One count is shared by all timers in the process, so a test that relies on it sets it to 0
    // first.
    static int& Alive()
    {
        static int alive = 0;
        return alive;
    }
    CountedMiniTimer(const std::string& name, math::Counter* counter, const math::Vec2& at, int32_t style,
                     float setting, hst::HSTLevel* level)
        : HSTMiniTimer(name, counter, at, style, setting, level)
    {
        ++Alive();
    }
    // The destructor overrides the base's, so the count also falls when a timer is deleted through
    // an HSTMiniTimer pointer, which is how the action holds it.
    ~CountedMiniTimer() override { --Alive(); }
    bool Draw(const math::Vec2& renderOffset, float zoom) override
    {
        // The arguments are stored before the base draws, so the record doesn't depend on what the
        // base returns.
        renders.push_back({renderOffset.x, renderOffset.y, zoom});
        return HSTMiniTimer::Draw(renderOffset, zoom);
    }
    std::vector<std::vector<float>> renders;
};

// Hands out counted timers through the HUD's creation hook, so a wait_timer action gets one
// without knowing about the test.
class TimerGameUI : public hst::HSTGameUI {
public:
    using HSTGameUI::HSTGameUI;
    hst::HSTMiniTimer* CreateMiniTimer(const std::string& name, math::Counter* counter, float x, float y,
                                       int32_t style, float setting) override
    {
        return new CountedMiniTimer(name, counter, math::Vec2(x, y), style, setting, level_);
    }
};

// A cutscene that runs with the actors it is given and records the ends of lines.
class TestCutsceneManager : public hst::HSTCutsceneManager {
public:
    // The cast is held as plain pointers and is not owned here. The actors must stay alive as long
    // as the list is used.
    void Run(std::vector<hst::HSTActor*> cast)
    {
        inCutscene_ = true;
        actors = std::move(cast);
    }
    void OnEndCSLine(hst::HSTActor* actor) override { ended.push_back(actor); }
    // False means that no cutscene runs, and the output is left untouched. True with an empty list
    // is a different answer: a cutscene is running but has nobody to wait for.
    bool GetCutsceneActors(std::vector<hst::HSTActor*>& out) override
    {
        if (!inCutscene_) return false;
        out = actors;
        return true;
    }
    std::vector<hst::HSTActor*> actors;
    std::vector<hst::HSTActor*> ended;
};

// A prop whose running prop action answers an interruption as told.
class InterruptibleProp : public hst::HSTProp {
public:
    explicit InterruptibleProp(hst::HSTLevel* level) : HSTProp(level) { type_.Assign("PROP"); }
    // The call is traced before the answer is given, so a test can tell a refused interruption
    // from one that was never asked for. True lets the script go on, while false cancels the rest
    // of the action's set.
    bool InterruptRunningAction() override
    {
        ActionTrace().push_back("interrupted");
        return answer;
    }
    bool answer = true;
};

// Adds to the script fixture the recording logics and the helpers that read the trace or start a
// single action outside any queue.
class HSTFlowTest : public HSTScriptTest {
public:
    // The order matters: the base fixture comes first, then the actor data and logics are
    // replaced, and the world is rebuilt last so that its actors are made from the new records.
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        // Bob carries a scripted logic for "do"; the rest of the world stays the fixture's.
        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "Bob", Groups = "staff", BoneRig = "rig1", WalkSpeed = 2, Logic = "scripted_actor, other, scripted_actor" },
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
            { Name = "Cara", Groups = "customer", BoneRig = "rig1" } })");
        // Bob's record lists scripted_actor twice with another logic between them, so one "do"
        // should be heard exactly twice. Writing the file changes nothing by itself; the table has
        // to be loaded again.
        hst::HSTActorData::Instance().Load();
        hst::HSTActorLogic::Register(
            "scripted_actor", [](hst::HSTActor* a) -> hst::HSTActorLogic* { return new TraceScriptedLogic(a); },
            true);
        hst::HSTActorLogic::Register(
            "other", [](hst::HSTActor* a) -> hst::HSTActorLogic* { return new TraceScriptedLogic(a); }, true);
        // The actors spawned by the base SetUp came from the earlier data, so they have to be made
        // anew.
        ResetWorld();
    }
    void TearDown() override
    {
        HSTScriptTest::TearDown();
        // The registry outlives the test: later tests get the real scripted logic back.
        hst::HSTActorLogic::Register(
            "scripted_actor", [](hst::HSTActor* a) -> hst::HSTActorLogic* { return new hst::HSTActorLogicScript(a); },
            true);
    }

    // The names of the started test actions, in order.
    static std::string Starts()
    {
        std::string text;
        for (const std::string& line : ActionTrace()) {
            // rfind with position 0 can match only at the front, so this is a prefix test.
            // substr(6) drops "start ", so "start a" and "start b" become "a b".
            if (line.rfind("start ", 0) == 0) text += (text.empty() ? "" : " ") + line.substr(6);
        }
        return text;
    }

    static bool Traced(const std::string& line)
    {
        // The whole line has to match: "delete then" does not find "delete then2".
        return std::find(ActionTrace().begin(), ActionTrace().end(), line) != ActionTrace().end();
    }

    template <typename T>
    static T* Current(hst::HSTActor* actor)
    {
        // Gives null for a null actor, for an actor with no current action and for an action of
        // another class, so a test can check all three with one comparison.
        return actor ? dynamic_cast<T*>(actor->GetCurrentAction()) : nullptr;
    }

    // An action of the keyword for Bob, started; owned by the caller.
    std::unique_ptr<hst::HSTAction> Started(const std::string& keyword, const std::string& params,
                                            hst::HSTObj* object = nullptr)
    {
        // OnStart is called directly, without the actor's queue, so nothing updates or finishes
        // the action afterwards. It is deleted when the returned pointer goes, and the result is
        // null for a keyword that can't be created.
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName(keyword, bob, params, object));
        if (action) action->OnStart();
        return action;
    }

    // The smallest and largest whole seconds that many starts of the keyword draw.
    std::pair<float, float> DrawnRange(const std::string& keyword, const std::string& params)
    {
        // The bounds start far outside any expected duration, so the first draw replaces both. 300
        // seeds make it very likely that both ends of the small ranges tested here turn up.
        float low = 1e9f, high = -1e9f;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            num::SeedRand15(seed);
            auto action = Started(keyword, params);
            auto* wait = dynamic_cast<HSTWait*>(action.get());
            // A pair of -1 matches none of the expected ranges, so a keyword of the wrong class
            // fails the comparison instead of crashing.
            if (!wait) return {-1.0f, -1.0f};
            low = std::min(low, wait->GetCounter().duration);
            high = std::max(high, wait->GetCounter().duration);
        }
        return {low, high};
    }
};

// Passed as the last member of a row, these choose the object that the script's actions are given
// as their target. A row without one runs with no target.
hst::HSTObj* TargetTable(HSTScriptTest& t) { return t.table; }
hst::HSTObj* TargetOven(HSTScriptTest& t) { return t.oven; }

TEST_F(HSTFlowTest, EveryKeywordCreatesItsClass)
{
    struct Case {
        const char* keyword;
        bool (*is)(hst::HSTAction*);
    };
    // Plain waits are compared by typeid because the timed and random waits derive from HSTWait. A
    // dynamic_cast would accept those as well and hide a keyword bound to the wrong class.
    const Case cases[] = {
        {"if_then", [](hst::HSTAction* a) { return dynamic_cast<HSTIfThen*>(a) != nullptr; }},
        {"if_then_else", [](hst::HSTAction* a) { return dynamic_cast<HSTIfThenElse*>(a) != nullptr; }},
        {"select_output", [](hst::HSTAction* a) { return dynamic_cast<HSTVariableActivate*>(a) != nullptr; }},
        {"sync", [](hst::HSTAction* a) { return dynamic_cast<HSTSync*>(a) != nullptr; }},
        {"sync_group", [](hst::HSTAction* a) { return dynamic_cast<HSTSyncGroup*>(a) != nullptr; }},
        {"wait", [](hst::HSTAction* a) { return typeid(*a) == typeid(HSTWait); }},
        {"wait_counter", [](hst::HSTAction* a) { return typeid(*a) == typeid(HSTWait); }},
        {"wait_timer", [](hst::HSTAction* a) { return dynamic_cast<HSTWaitTimer*>(a) != nullptr; }},
        {"wait_random", [](hst::HSTAction* a) { return dynamic_cast<HSTWaitRandom*>(a) != nullptr; }},
        {"wait_click", [](hst::HSTAction* a) { return dynamic_cast<HSTWaitClick*>(a) != nullptr; }},
        {"wait_prop_state", [](hst::HSTAction* a) { return dynamic_cast<HSTWaitPropState*>(a) != nullptr; }},
        {"do", [](hst::HSTAction* a) { return dynamic_cast<HSTActionDo*>(a) != nullptr; }},
        {"do_random", [](hst::HSTAction* a) { return dynamic_cast<HSTActionDoRandom*>(a) != nullptr; }},
        {"~~endcsline", [](hst::HSTAction* a) { return dynamic_cast<HSTActionEndCSLine*>(a) != nullptr; }},
        {"interrupt_prop", [](hst::HSTAction* a) { return dynamic_cast<HSTInterruptProp*>(a) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // Parameters are left empty because only the class is checked, and the action is never
        // started.
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName(c.keyword, bob, "", nullptr));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(c.is(action.get()));
    }
}

TEST_F(HSTFlowTest, ParameterDescriptors)
{
    struct Case {
        const char* keyword;
        std::string labels;  // label:type:optional, joined by "; "
    };
    const Case cases[] = {
        {"sync", "Required actors:integer:0"},
        {"wait", "Time to wait (sec):time:0"},
        {"wait_counter", "Time to wait (sec):time:0"},
        {"wait_timer", "Time to wait min (sec):time:0; Time to wait max (sec):time:1"},
        {"wait_random", "Time to wait min (sec):time:0; Time to wait max (sec):time:1"},
        {"wait_prop_state", "Prop state to wait for:prop_state:0"},
        {"if_then", ""},
        {"select_output", ""},
        {"do_random", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName(c.keyword, bob, "", nullptr));
        ASSERT_NE(action, nullptr);
        action->DescribeParams();
        std::string labels;
        for (const auto& info : action->GetParamInfo()) {
            // Each descriptor becomes label:type:optional, so one string comparison covers the
            // order, the number and the content of the parameters. A single wait parameter gives
            // "Time to wait (sec):time:0", and an action without parameters gives an empty string.
            labels += (labels.empty() ? "" : "; ") + std::string(info.label) + ":" + info.type + ":" +
                      std::to_string(info.optional);
        }
        EXPECT_EQ(labels, c.labels);
    }
    auto sync = Started("sync", "");
    sync->DescribeParams();
    // The default number of actors for a meeting is 2, which is why sync[meet] in the rows below
    // releases a pair without naming a count.
    EXPECT_EQ(sync->GetParamInfo()[0].defaultValue.integer, 2);
}

TEST_F(HSTFlowTest, ScriptRows)
{
    // Builds a row check from the expected list of starts. The text is captured by value because
    // the check runs after this lambda's own call has returned.
    auto starts = [](std::string wanted) {
        return [wanted](HSTScriptTest&) { EXPECT_EQ(Starts(), wanted) << Trace(); };
    };
    RunScriptRows({
        // Branches: the then-branch runs after the rest of the if_then's set.
        {"t_instant[a], if_then[state != happy, [t_instant[then], t_instant[then2]]], t_instant[b]", 0.1f, "",
         starts("a b then then2")},
        {"if_then[state != happy, [t_instant[then]]]", 0.1f, "", starts("then")},
        {"t_instant[a], if_then[state = happy, [t_instant[then]]], t_instant[b]", 0.1f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Starts(), "a b");
             // The branch not taken is never started but still has to be deleted, and the trace
             // shows that it was.
             EXPECT_TRUE(Traced("delete then"));
             EXPECT_TRUE(t.bob->GetQueue().empty());
         }},
        {"if_then[state != happy], t_instant[b]", 0.1f,
         "if_then clauses must contain two parameters if_then[condition, [outcome]]", starts("b")},
        {"if_then[state != happy, [t_nothing]], t_instant[b]", 0.1f, "Failed to create if_then actions!",
         starts("b")},
        {"if_then_else[state != happy, [t_instant[yes]], [t_instant[no]]]", 0.1f, "",
         [](HSTScriptTest&) {
             EXPECT_EQ(Starts(), "yes");
             EXPECT_TRUE(Traced("delete no"));
         }},
        {"if_then_else[state = happy, [t_instant[yes]], [t_instant[no]]]", 0.1f, "", starts("no")},
        // A true branch that failed leaves nothing to run, and the false branch is not read.
        {"if_then_else[state != happy, [t_nothing], [t_instant[no]]], t_instant[b]", 0.1f,
         "Failed to create if_then_else actions!",
         [](HSTScriptTest&) {
             EXPECT_EQ(Starts(), "b");
             // If the false branch had been read, its action would exist and leave "delete no"
             // when freed. The missing line shows that reading stopped at the failed branch.
             EXPECT_FALSE(Traced("delete no"));
         }},
        {"if_then_else[state = happy, [t_instant[yes]], [t_nothing]]", 0.1f, "Failed to create if_then_else actions!",
         [](HSTScriptTest&) {
             EXPECT_EQ(Starts(), "");
             // Here the true branch was read first and is good, but the false one fails. Nothing
             // runs, and the branch already made is still freed.
             EXPECT_TRUE(Traced("delete yes"));
         }},
        {"if_then_else[state = happy, [t_instant[yes]]]", 0.1f,
         "if_then_else clauses must contain two parameters if_then_else[condition, [outcome if true], [outcome if "
         "false]]",
         starts("")},

        // select_output: inputs in byte order, so bread comes before tea.
        {"select_output[tea[x], bread[y], [t_instant[ok]], [t_instant[no]]]", 0.1f, "",
         [](HSTScriptTest& t) {
             // Both inputs are held, but bread sorts before tea although the script names tea
             // first. So bread is used up, tea stays, and the table's grant item becomes bread's
             // output, y.
             EXPECT_EQ(Starts(), "ok");
             EXPECT_EQ(t.table->GetGrantItem().GetName(), "y");
             EXPECT_TRUE(t.Controller().HasInventoryItem(num::HashedName("tea").GetHash()));
             EXPECT_FALSE(t.Controller().HasInventoryItem(num::HashedName("bread").GetHash()));
         },
         [](HSTScriptTest& t) -> hst::HSTObj* {
             // Only bread is added here, as the fixture's inventory already holds tea. With both
             // present, the order in which inputs are tried decides the result.
             t.AddItem("bread");
             return t.table;
         }},
        // The exchanged item is what the prop grants from then on (the oven's record grants bread).
        {"select_output[tea[cake], [give_item], [t_instant[no]]]", 0.1f, "",
         [](HSTScriptTest& t) {
             // The exchange happens before the success clause runs, so give_item already hands out
             // cake. Bread missing from the inventory shows that the oven's own grant was not
             // used.
             EXPECT_EQ(t.oven->GetGrantItem().GetName(), "cake");
             EXPECT_FALSE(t.Controller().HasInventoryItem(num::HashedName("tea").GetHash()));
             EXPECT_TRUE(t.Controller().HasInventoryItem(num::HashedName("cake").GetHash()));
             EXPECT_FALSE(t.Controller().HasInventoryItem(num::HashedName("bread").GetHash()));
         },
         [](HSTScriptTest& t) -> hst::HSTObj* { return t.oven; }},
        {"select_output[bread[y], [t_instant[ok]], [t_instant[no]]]", 0.1f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Starts(), "no");
             EXPECT_TRUE(Traced("delete ok"));
             // A failed match must change nothing: the table still grants nothing and the tea is
             // not taken.
             EXPECT_TRUE(t.table->GetGrantItem().IsEmpty());
             EXPECT_TRUE(t.Controller().HasInventoryItem(num::HashedName("tea").GetHash()));
         },
         TargetTable},
        {"select_output[tea[y], [t_instant[ok]], [t_instant[no]]]", 0.1f,
         "select_output has no target prop; running its failure clause",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Starts(), "no");
             // Holding the right input is not enough. Without a prop to receive the output, the
             // failure clause runs and the tea is kept.
             EXPECT_TRUE(t.Controller().HasInventoryItem(num::HashedName("tea").GetHash()));
         }},
        {"select_output[tea[y], [t_nothing], [t_instant[no]]]", 0.1f,
         "Either the success or failure clause were invalid for select_output", starts(""), TargetTable},
        {"select_output[[t_instant[ok]], [t_instant[no]]], t_instant[b]", 0.1f,
         "select_output clauses must contain at least three parameters select_output[input[output], [outcome on "
         "success], [outcome on fail]]",
         starts("b"), TargetTable},

        // Meeting points: two arrivals release both; a late third starts a new meeting.
        {"sync[meet], t_instant[bob], @Cust, sync[meet], t_instant[cust]", 0.1f, "",
         [](HSTScriptTest& t) {
             // Cust completes the pair and runs on before Bob, who had been waiting. Once both are
             // through, the meeting point is gone from the level.
             EXPECT_EQ(Starts(), "cust bob");
             EXPECT_EQ(t.level->CountSyncPoints(), 0u);
         }},
        {"sync[meet, 2], t_instant[bob], @Cust, sync[meet, 2], t_instant[cust], @Cara, wait[1], sync[meet, 2], "
         "t_instant[cara]",
         1.5f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Starts(), "cust bob");
             // Cara waits a second first, so she arrives after the pair has left. Her sync opens a
             // new meeting under the same key and she is its only arrival, which leaves one sync
             // point open.
             EXPECT_NE(Current<HSTSync>(t.cara), nullptr);
             EXPECT_EQ(t.level->CountSyncPoints(), 1u);
         },
         TargetTable},
        // Three arriving in one frame with a count of 2: the level lets all three through.
        {"sync[meet, 2], t_instant[bob], @Cust, sync[meet, 2], t_instant[cust], @Cara, sync[meet, 2], "
         "t_instant[cara]",
         0.1f, "", starts("cara cust bob")},
        {"sync[solo, 1], t_instant[after]", 1.0f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Starts(), "");
             // A count of 1 does not let a lone actor pass: Bob is still held after a full second.
             EXPECT_NE(Current<HSTSync>(t.bob), nullptr);
         }},
        {"sync, t_instant[after]", 0.1f, "", starts("after")},
        {"sync_group, t_instant[after]", 0.1f, "", starts("after")},

        // Waits: whole seconds, 2.9 waits 2.
        {"wait[2.9], t_instant[after]", 2.0f, "",
         [](HSTScriptTest& t) {
             ASSERT_NE(Current<HSTWait>(t.bob), nullptr);
             // The fraction is cut off, not rounded, so 2.9 gives 2. At 2.0 s the wait is still
             // the current action, and one short step later the next action has started.
             EXPECT_EQ(Current<HSTWait>(t.bob)->GetCounter().duration, 2.0f);
             t.Step(0.05f);
             EXPECT_EQ(Starts(), "after");
         }},
        {"wait_counter[3]", 0.1f, "",
         [](HSTScriptTest& t) {
             ASSERT_NE(Current<HSTWait>(t.bob), nullptr);
             EXPECT_EQ(Current<HSTWait>(t.bob)->GetCounter().duration, 3.0f);
         }},
        {"wait_random, t_instant[after]", 0.1f, "Must specify at least one parameter for wait_random",
         starts("after")},
        {"wait_timer, t_instant[after]", 0.1f, "Must specify at least one parameter for wait_timer",
         starts("after")},
        // A modulus of 0 adds no random part.
        {"wait_random[0], wait_timer[0], wait_random[1, 0], t_instant[after]", 1.5f, "", starts("after")},

        // Clicks.
        {"wait_click[oven], t_instant[after]", 0.5f, "",
         [](HSTScriptTest& t) {
             // The wait registers one watch for the oven. A click on the table leaves it in place,
             // while a click on the oven uses it up and lets the wait finish in the next step.
             EXPECT_EQ(t.level->GetClickWatches().size(), 1u);
             EXPECT_FALSE(t.level->ConsumeClickWatch(t.table));
             EXPECT_TRUE(t.level->ConsumeClickWatch(t.oven));
             t.Step(0.05f);
             EXPECT_EQ(Starts(), "after");
             EXPECT_EQ(t.level->GetClickWatches().size(), 0u);
         }},
        {"wait_click[nowhere], t_instant[after]", 0.1f, "wait_click specified object nowhere which doesn't exist right now",
         starts("after")},
        // As a condition term the probe is deleted at once and its wait goes with it.
        {"if_then[wait_click[oven], [t_instant[then]]]", 0.1f, "",
         [](HSTScriptTest& t) {
             // The click wait counts as true in a condition, although nobody has clicked. No watch
             // may be left behind, or a later click would reach an action that is already deleted.
             EXPECT_EQ(Starts(), "then");
             EXPECT_EQ(t.level->GetClickWatches().size(), 0u);
         }},

        // Prop states, compared byte for byte.
        {"wait_prop_state[dirty], t_instant[after], @Cust, wait_prop_state[dirty]", 0.1f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Starts(), "");
             // While Cust waits, the group lists a state for that member. It has to be cleared
             // when the wait ends, which the check after the state change confirms.
             EXPECT_EQ(t.group->GetMemberState(t.cust).GetName(), "WAITING_PROP");
             t.table->SetState("dirty", 0);
             t.Step(0.05f);
             EXPECT_EQ(Starts(), "after");
             EXPECT_TRUE(t.group->GetMemberState(t.cust).IsEmpty());
         },
         TargetTable},
        {"wait_prop_state[DIRTY]", 0.1f, "",
         [](HSTScriptTest& t) {
             // The script asks for DIRTY and the prop is set to dirty. The two differ in case, so
             // the wait goes on.
             t.table->SetState("dirty", 0);
             t.Step(0.05f);
             EXPECT_NE(Current<HSTWaitPropState>(t.bob), nullptr);
         },
         TargetTable},
        {"wait_prop_state, t_instant[after]", 0.1f, "wait_prop_state requires at least one parameter",
         starts("after"), TargetTable},
        {"wait_prop_state[dirty], t_instant[after]", 0.1f, "", starts("after")},

        // The scripted logic: every logic of that kind hears the call, others do not.
        {"do[wave], do, do_random", 0.1f, "",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), "do wave, do wave"); }},

        // interrupt_prop without a running prop action cancels the rest of its set.
        {"t_instant[a], interrupt_prop, t_instant[b]", 0.1f, "", starts("a"), TargetOven},
        {"interrupt_prop, t_instant[b]", 0.1f, "", starts("")},
        {"~~endcsline, t_instant[after]", 0.1f, "", starts("after")},
    });
}

TEST_F(HSTFlowTest, RandomWaitsDrawWholeSecondsInTheirRanges)
{
    struct Case {
        const char* keyword;
        const char* params;
        float low;
        float high;
    };
    // With one number n, wait_random draws 0 to n-1 and wait_timer draws n to 2n-1. With two, the
    // second is a modulus added to the first: wait_random[3, 4] gives 3 plus 0 to 3, so 3 to 6,
    // and wait_timer[2, 3] gives 2 plus 0 to 2, so 2 to 4.
    const Case cases[] = {
        {"wait_random", "5", 0.0f, 4.0f},
        {"wait_random", "3, 4", 3.0f, 6.0f},
        {"wait_random", "1", 0.0f, 0.0f},
        {"wait_random", "0", 0.0f, 0.0f},
        {"wait_random", "3, 0", 3.0f, 3.0f},
        {"wait_timer", "5", 5.0f, 9.0f},
        {"wait_timer", "2, 3", 2.0f, 4.0f},
        {"wait_timer", "0", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + "[" + c.params + "]");
        const auto [low, high] = DrawnRange(c.keyword, c.params);
        // Exact equality is fine because the drawn durations are whole numbers, which a float
        // holds exactly.
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    // A wait without a parameter draws a fraction of a second instead of a whole number, so only
    // its bounds are checked. Its lower bound of 0.01 keeps the wait from being zero.
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        num::ResetRandomForTests(seed);
        auto wait = Started("wait", "");
        const float seconds = static_cast<HSTWait*>(wait.get())->GetCounter().duration;
        EXPECT_GE(seconds, 0.01f);
        EXPECT_LE(seconds, 1.0f);
    }
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTFlowTest, WaitTimerShowsADialOverTheActorUntilItGoes)
{
    // The HUD has to be in place before the action starts, since the action gets its timer from
    // there.
    level->SetGameUI(new TimerGameUI(level.get()));
    CountedMiniTimer::Alive() = 0;
    bob->AddActions("wait_timer[5], t_instant[after]", nullptr, false, "test");
    Step(0.1f);
    auto* wait = Current<HSTWaitTimer>(bob);
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(wait->GetWidget(), nullptr);
    EXPECT_EQ(CountedMiniTimer::Alive(), 1);
    EXPECT_EQ(wait->GetWidget()->GetName(), "pa_timer_Bob");
    // The timer points at the action's own counter and keeps no copy, so the dial follows the
    // wait. It also means that the timer must not be used once the action is gone.
    EXPECT_EQ(wait->GetWidget()->GetCounter(), &wait->GetCounter());
    EXPECT_EQ(wait->GetWidget()->GetDialPosition().x, bob->GetPosition().x);
    EXPECT_EQ(wait->GetWidget()->GetStyle(), 0);
    EXPECT_EQ(wait->GetWidget()->GetSetting(), 0.5f);
    // The action draws its timer with the camera it is drawn with.
    wait->Render(math::Vec2(0.25f, 0.5f), 2.0f);
    EXPECT_EQ(static_cast<CountedMiniTimer*>(wait->GetWidget())->renders,
              (std::vector<std::vector<float>>{{0.25f, 0.5f, 2.0f}}));
    // An ended action may stay in the actor's list of recent ones, so the count is read only after
    // the whole level has been destroyed. The fixture's pointers to actors and props must not be
    // used after that.
    bob->ClearActionQueue();
    level.reset();
    EXPECT_EQ(CountedMiniTimer::Alive(), 0);
}

TEST_F(HSTFlowTest, WaitClickFindsObjectsThroughTheNameTablesAndForgetsItsWaitWhenDeleted)
{
    // The script's name "stove" now stands for "oven", so the action finds its object through this
    // table and not by the object's own name.
    Controller().SetRefValue("stove", "oven");
    auto action = Started("wait_click", "stove");
    EXPECT_FALSE(action->IsFinished());
    EXPECT_EQ(level->GetClickWatches().size(), 1u);
    // Deleting the action has to take its watch out of the level; otherwise the next click on the
    // oven would mark a freed action as done.
    action.reset();
    EXPECT_EQ(level->GetClickWatches().size(), 0u);
    // A click after the action has gone marks nothing.
    EXPECT_FALSE(level->ConsumeClickWatch(oven));
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTFlowTest, BranchesGoWithTheirActionAndWithAnInitAgain)
{
    // Queued but never started: clearing the queue deletes the branches too.
    bob->AddActions("t_record[hold], if_then[state != happy, [t_instant[then]]], "
                    "if_then_else[state != happy, [t_instant[yes]], [t_instant[no]]], "
                    "select_output[tea[x], [t_instant[ok]], [t_instant[fail]]]",
                    nullptr, false, "test");
    // t_record[hold] starts and keeps running, so the three branching actions behind it stay in
    // the queue unstarted.
    Step(0.05f);
    // Emptied here so that the deletions found below can come only from clearing the queue.
    ActionTrace().clear();
    bob->ClearActionQueue();
    for (const char* name : {"delete then", "delete yes", "delete no", "delete ok", "delete fail"}) {
        EXPECT_TRUE(Traced(name)) << name << ": " << Trace();
    }

    // Init again frees the branch of the earlier Init and reads a new one.
    ActionTrace().clear();
    std::unique_ptr<hst::HSTAction> action(
        hst::HSTAction::CreateFromName("if_then", bob, "state != happy, [t_instant[then]]", nullptr));
    ASSERT_NE(action, nullptr);
    action->Restart();
    // One deletion after Restart is the branch made at creation. The action is unfinished again
    // and owns a newly read branch, which accounts for the second deletion once the action itself
    // goes.
    EXPECT_EQ(Trace(), "delete then");
    EXPECT_FALSE(action->IsFinished());
    action.reset();
    EXPECT_EQ(Trace(), "delete then, delete then");

    // Restart keeps the action's place in its set.
    hst::HSTAction* first = bob->AddActions("t_record[a], if_then[state != happy, [t_instant[x]]], t_record[b]",
                                            nullptr, false, "test");
    ASSERT_NE(first, nullptr);
    hst::HSTAction* branch = first->GetNext();
    ASSERT_NE(branch, nullptr);
    // The neighbour is remembered before Restart. If the link were lost, the rest of the set would
    // no longer follow the branching action.
    hst::HSTAction* after = branch->GetNext();
    branch->Restart();
    EXPECT_EQ(branch->GetNext(), after);
}

TEST_F(HSTFlowTest, SyncKeysTellObjectsApartBySerial)
{
    EXPECT_EQ(HSTSync::MakeKey("meet", nullptr), "meet00000000");
    char expected[32];
    // The key is the name followed by the object's serial as eight hex digits, padded with zeros:
    // a serial of 42 would give meet0000002a.
    std::snprintf(expected, sizeof(expected), "meet%08x", table->GetSerial());
    EXPECT_EQ(HSTSync::MakeKey("meet", table), expected);
    // A serial of 0 would give the same key as having no object, so a real object must never have
    // it.
    EXPECT_NE(table->GetSerial(), 0u);
    EXPECT_NE(table->GetSerial(), oven->GetSerial());

    // The same name on two objects makes two meeting points.
    bob->AddActions("sync[meet], t_instant[bob]", table, false, "test");
    cust->AddActions("sync[meet], t_instant[cust]", oven, false, "test");
    Step(0.5f);
    EXPECT_EQ(Starts(), "");
    // Each actor opened a meeting of its own and neither is complete, so both are still waiting
    // and two points are open.
    EXPECT_EQ(level->CountSyncPoints(), 2u);
}

TEST_F(HSTFlowTest, SyncGroupWaitsForEveryMember)
{
    // Bob joins the customers' group, so their meeting now needs him too. The recorded walk keeps
    // him busy and holds the other two back.
    group->AddMember(bob);
    bob->AddActions("t_record[walk]", nullptr, false, "test");
    cust->AddActions("sync_group, t_instant[cust]", nullptr, false, "test");
    cara->AddActions("sync_group, t_instant[cara]", nullptr, false, "test");
    Step(1.0f);
    EXPECT_EQ(Starts(), "walk");
    EXPECT_NE(Current<HSTSyncGroup>(cust), nullptr);

    // A recorded action doesn't end by itself here, so the test ends it by hand before Bob can go
    // on to the meeting.
    bob->GetCurrentAction()->SetFinished(true);
    bob->AddActions("sync_group, t_instant[bob]", nullptr, false, "test");
    Step(0.1f);
    // The order of release is part of what is checked, with Bob, the last to arrive, starting
    // last.
    EXPECT_EQ(Starts(), "walk cara cust bob");
    // Released from outside: marked as interrupted.
    for (hst::HSTActor* actor : {bob, cust, cara}) {
        ASSERT_FALSE(actor->GetRecentActions().empty());
        const auto& recent = actor->GetRecentActions();
        // Ended actions are looked up in the recent list because they are no longer current. The
        // search goes by keyword, since other actions have ended there as well.
        const auto it = std::find_if(recent.begin(), recent.end(),
                                     [](const hst::HSTAction* a) { return a->GetName().GetName() == "sync_group"; });
        ASSERT_NE(it, recent.end());
        EXPECT_TRUE((*it)->IsInterrupted());
    }
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTFlowTest, CutsceneActorsMeetAndEndTheirLines)
{
    auto* manager = new TestCutsceneManager;
    level->SetCutsceneManager(manager);
    // A second actor made from Bob's record. The two meet because both are in the cutscene's cast,
    // which the manager hands to sync_group.
    hst::HSTActor* plain = Spawn("Bob");
    manager->Run({bob, plain});

    bob->AddActions("sync_group, t_instant[bob], ~~endcsline", nullptr, false, "test");
    plain->AddActions("t_record[line]", nullptr, false, "test");
    Step(0.5f);
    // Bob is held at the meeting while the other cast member is still busy with a line.
    EXPECT_EQ(Starts(), "line");
    plain->GetCurrentAction()->SetFinished(true);
    plain->AddActions("sync_group, t_instant[plain]", nullptr, false, "test");
    Step(0.1f);
    EXPECT_EQ(Starts(), "line bob plain");
    // Only Bob's script contains ~~endcsline, so the manager hears of one ended line, and it names
    // the actor who ran it.
    ASSERT_EQ(manager->ended.size(), 1u);
    EXPECT_EQ(manager->ended[0], bob);

    // A cutscene with nobody left to wait for lets the actor go.
    manager->actors.clear();
    bob->AddActions("sync_group, t_instant[alone]", nullptr, false, "test");
    Step(0.1f);
    EXPECT_EQ(Starts(), "line bob plain alone");
}

TEST_F(HSTFlowTest, DoRandomCallsOneOfItsNames)
{
    std::set<std::string> called;
    // One seed gives one choice, so 40 seeds are tried to reach all three names. The set at the
    // end also shows that no other name was called.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        num::SeedRand15(seed);
        ActionTrace().clear();
        // The returned action is dropped at once. That is enough, because the calls are made while
        // it starts.
        Started("do_random", "left, right, up");
        ASSERT_EQ(ActionTrace().size(), 2u);  // both scripted logics hear the same name
        EXPECT_EQ(ActionTrace()[0], ActionTrace()[1]);
        called.insert(ActionTrace()[0]);
    }
    EXPECT_EQ(called, (std::set<std::string>{"do left", "do right", "do up"}));
}

TEST_F(HSTFlowTest, InterruptPropAnswersForTheRunningPropAction)
{
    auto* prop = new InterruptibleProp(level.get());
    // The prop has to be initialised before the level receives it, and a failed Init stops the
    // test here.
    ASSERT_TRUE(prop->Init("oven"));
    level->AddObject(prop);

    bob->AddActions("interrupt_prop, t_instant[b]", prop, false, "test");
    Step(0.1f);
    // The prop is asked first, and b starts only after it has agreed.
    EXPECT_EQ(Trace(), "interrupted, start b, finish b");

    ActionTrace().clear();
    prop->answer = false;
    // The action before interrupt_prop has already run when the prop refuses, so a stays in the
    // trace and only b is cancelled.
    bob->AddActions("t_instant[a], interrupt_prop, t_instant[b]", prop, false, "test");
    Step(0.1f);
    EXPECT_EQ(Starts(), "a");
    EXPECT_TRUE(Traced("interrupted"));
}

} // namespace
} // namespace hsttest
