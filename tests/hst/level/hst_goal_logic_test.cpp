// The event goals: how their parameters are read and held to range, and a table of reports
// each goal hears with the progress, completion or failure they lead to.
#include "hst/level/hst_goal_logic.h"

#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_minigame_prog_widget.h"
#include "hst/world/hst_customer.h"
#include "hst_event_fixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace hsttest;

namespace {

// A customer group whose wait a test sets.
class WaitedGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    // Writes the inherited wait directly, so a row can place a group exactly at a limit, such as
    // 10.0 seconds, without ticking it there and picking up rounding on the way.
    void SetWaited(float seconds) { waitedTime_ = seconds; }
};

// Adds the helpers that the tables of reports call. They are public because the lambdas reach them
// through a plain HSTGoalLogicTest reference; protected members could not be used that way from
// the class that TEST_F derives.
class HSTGoalLogicTest : public HSTEventTest {
public:
    const hst::HSTItemInfo* Item(const char* name) { return hst::HSTItemData::Instance().Find(std::string(name)); }
    // Turns a heart count into patience. With a duration of 10 seconds a heart stands for 2
    // seconds left, so 3 hearts are 6 of 10 and 5 hearts are full patience. Counts are expected
    // within 0 to 5.
    void SetHearts(hst::HSTCustomerGroup& g, int32_t hearts)
    {
        g.GetPatience().duration = 10.0f;
        g.GetPatience().remaining = 2.0f * static_cast<float>(hearts);
    }
    // Cust's group, seated and waiting for its order these seconds.
    WaitedGroup* Waiting(float seconds)
    {
        auto* waiting = new WaitedGroup(level.get());
        waiting->AddMember(cust, seat);
        waiting->SetState("WAITING");
        // The wait is written after the state change, so nothing SetState may do to it can replace
        // the value the test asked for.
        waiting->SetWaited(seconds);
        // From here the controller holds the group and the helper does not delete it. The pointer
        // is returned so that a row can hand the same group straight to a report.
        Controller().AddCustomerGroup(waiting);
        return waiting;
    }
    // Moves the fixture's clock without running any frame: 0.005 seconds adds 5,000,000
    // nanoseconds. Goals that judge ages in their tick notice the jump at the next Events().Tick,
    // which is why many rows follow this with a tick of 0. The step is unsigned, so seconds must
    // not be negative.
    void AdvanceClock(double seconds) { stepNanoseconds += static_cast<uint64_t>(seconds * 1e9); }
};

} // namespace

TEST(HSTGoalLogicTable, EveryGoalIsFoundInAnyCase)
{
    // The size is pinned, so adding or dropping a goal has to change this number too.
    EXPECT_EQ(hst::GetGoalLogics().size(), 36u);
    for (const hst::HSTGoalLogic& logic : hst::GetGoalLogics()) {
        // Addresses are compared, not keywords: the look-up has to return the table's own entry.
        // Two entries sharing a keyword would fail here as well, since one of them could not be
        // found.
        EXPECT_EQ(hst::FindGoalLogic(num::ToLowerCopy(logic.keyword)), &logic) << logic.keyword;
        // The two must agree: an entry that takes parameters has a text in badParams, and one
        // without parameters has an empty string. badParams is read through here, so it may not be
        // null in either case.
        EXPECT_EQ(*logic.badParams == '\0', logic.params.empty()) << logic.keyword;
    }
    // The start of a longer keyword such as SERVE_ITEM is no match, and neither is an empty name.
    EXPECT_EQ(hst::FindGoalLogic("serve"), nullptr);
    EXPECT_EQ(hst::FindGoalLogic(""), nullptr);
}

TEST(HSTGoalLogicTable, ParametersAreCountedAndHeldToTheirRange)
{
    // One parameter text and what it should give. numbers has one entry per parameter, taken after
    // the value was held to its range; a parameter that is a word, such as cake, is expected to
    // carry 0. When read is false the numbers are not looked at.
    struct Case {
        const char* keyword;
        const char* text;
        bool read;
        std::vector<float> numbers;
    };
    // Values outside a range are moved to its nearest end instead of refusing the goal:
    // STAR_BEFORE turns 0, 2 into 1, 1 and turns 4|0.001 into 3, 0.01, which also shows that a bar
    // separates as a comma does. Refusal is kept for a wrong number of parameters. COUNTDOWN with
    // 1e39, too large for a float, is read as 0 and then raised to its minimum of 1.
    const Case cases[] = {
        {"TABLE_STATE_TIME_LESS", "dirty, 200", true, {0.0f, 100.0f}},
        {"STAR_BEFORE", "0, 2", true, {1.0f, 1.0f}},
        {"STAR_BEFORE", "4|0.001", true, {3.0f, 0.01f}},
        {"CHECKOUT_COMBO", "2, 0", true, {2.0f, 1.0f}},
        {"CHECKOUT_COMBO", "2, -3", true, {2.0f, 1.0f}},
        {"SERVE_ITEM", "cake, 0", true, {0.0f, 1.0f}},
        {"SERVE_ITEM", "cake, 101", true, {0.0f, 100.0f}},
        {"CUSTOMER_LEAVE_NOT_BELOW_HEART", "9", true, {5.0f}},
        {"CUSTOMER_LEAVE_NOT_BELOW_HEART", "-1", true, {0.0f}},
        {"CHECKOUT_WINDOW", "4, 1000", true, {4.0f, 1000.0f}},
        {"NO_KEEP_ITEM", "0.5", true, {1.0f}},
        {"COUNTDOWN", "2.5 seconds", true, {2.5f}},
        // What does not read as a finite number reads as 0.
        {"CHECKOUT_WINDOW", "4, nan", true, {4.0f, 0.0f}},
        {"COUNTDOWN", "1e39", true, {1.0f}},
        {"NO_DELETE", "", true, {}},
        {"NO_DELETE", "x", false, {}},
        {"SERVE_ITEM", "cake", false, {}},
        {"SERVE_ITEM", "cake, 1, 2", false, {}},
        {"STAR_BEFORE", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + "[" + c.text + "]");
        const hst::HSTGoalLogic* logic = hst::FindGoalLogic(c.keyword);
        ASSERT_NE(logic, nullptr);
        std::vector<hst::HSTGoalParam> params;
        ASSERT_EQ(hst::ReadGoalParams(*logic, c.text, nullptr, params), c.read);
        // A refused text has no defined result to compare, so the row ends once the refusal itself
        // is confirmed.
        if (!c.read) continue;
        ASSERT_EQ(params.size(), c.numbers.size());
        for (size_t i = 0; i < params.size(); ++i) EXPECT_FLOAT_EQ(params[i].number, c.numbers[i]) << i;
    }
}

TEST(HSTGoalLogicTable, CombinationNamesSplitAtBlanks)
{
    std::vector<hst::HSTGoalParam> params;
    // The two blanks between oil and coke must not produce an empty name, and the comma, not a
    // blank, ends the list of names. The keyword is given in lower case, as an event may write it.
    ASSERT_TRUE(hst::ReadGoalParams(*hst::FindGoalLogic("create_combi_with"), "oil  coke helmet, 5", nullptr, params));
    EXPECT_EQ(params[0].names, (std::vector<std::string>{"oil", "coke", "helmet"}));
    EXPECT_EQ(params[1].Int(), 5);
}

// One star before half the time: at 40 % it completes; at 60 % the goal has already failed
// when the star comes.
TEST_F(HSTGoalLogicTest, StarBeforeCountsOnlyInsideItsTime)
{
    for (const float at : {0.4f, 0.6f}) {
        SCOPED_TRACE(at);
        StartGoal("star_before[1, 0.5]");
        math::Counter& clock = Controller().GetLevelTimer();
        clock.duration = 100.0f;
        // The clock counts down, so the share already played is taken off: at 0.4 leaves 60 of 100
        // seconds, at 0.6 leaves 40.
        clock.remaining = 100.0f * (1.0f - at);
        // A tick of 0 adds no play time but lets the goal compare the level clock with its limit.
        // At 0.6 the failure has to happen here, before the star is reported, or the star would
        // find an open goal.
        Events().Tick(0.0f);
        Events().OnStarReached(1);
        EXPECT_EQ(Events().IsCompleted(), at < 0.5f);
        EXPECT_TRUE(Events().IsFinished());
        EXPECT_EQ(Panel().IsShownFailed(), at > 0.5f);
    }
    // Right at the limit the bar is empty but the goal still open.
    StartGoal("star_before[1, 0.5]");
    Controller().GetLevelTimer().duration = 100.0f;
    // 50 of 100 seconds left is exactly the limit of 0.5. Failing needs the limit to be passed,
    // not just reached.
    Controller().GetLevelTimer().remaining = 50.0f;
    Events().Tick(0.0f);
    EXPECT_FALSE(Events().IsFinished());
    EXPECT_FLOAT_EQ(Panel().GetGoalProgress(0), 0.0f);
}

TEST_F(HSTGoalLogicTest, CheckoutComboStepsOnEveryComboAndCompletesAtItsCount)
{
    // Steps and completion are judged apart. With the parameters 2 and 1, the combo of 3 gives a
    // step but leaves the goal open; the combo of 2 then completes it at progress 2, although the
    // event asks for 5 parts.
    StartGoal("checkout_combo[2, 1]", 5, ", PartialScoreValue = 5, CompletionScoreValue = 50");
    Events().OnCashierCombo(3);
    EXPECT_EQ(Events().GetProgress(), 1);
    EXPECT_FALSE(Events().IsFinished());
    Events().OnCashierCombo(2);
    EXPECT_EQ(Events().GetProgress(), 2);
    EXPECT_TRUE(Events().IsCompleted());
    // Two steps at 5 and one completion at 50 make 60.
    EXPECT_EQ(Score(), 2 * 5 + 50);
}

// A step that reaches GoalParts and the goal's own completion in one report pay once.
TEST_F(HSTGoalLogicTest, ALastStepThatAlsoCompletesPaysOnce)
{
    StartGoal("checkout_combo[2, 1]", 1, ", PartialScoreValue = 5, CompletionScoreValue = 50");
    // This single report fills the one part and meets the logic's own condition. Both lead to
    // completion, yet the 50 may be added once: the score is 55, not 105.
    Events().OnCashierCombo(2);
    EXPECT_TRUE(Events().IsCompleted());
    EXPECT_EQ(Score(), 5 + 50);
}

TEST_F(HSTGoalLogicTest, ReportsMoveTheGoalsThatListenToThem)
{
    // One goal and the reports sent to it. Finished without completed means the goal failed.
    // progress is the number of steps towards parts and is compared just for rows that do not
    // complete.
    struct Case {
        const char* logic;
        int32_t parts;
        std::function<void(HSTGoalLogicTest&)> reports;
        int32_t progress;
        bool finished;
        bool completed;
    };
    using T = HSTGoalLogicTest;
    // Rows run one after another in the same fixture and rely on StartGoal for a fresh start: one
    // keep_item_for row removes the tea that the next one needs to hold. Many goals come in pairs,
    // one row just inside the limit and one that reaches or crosses it.
    const Case cases[] = {
        {"share_the_love", 3,
         [](T& t) {
             // The same group is reported twice at full hearts and yields one step, so a group
             // cannot be counted again by staying at the register.
             t.SetHearts(*t.group, 5);
             t.Events().OnGroupAtRegister(t.group);
             t.Events().OnGroupAtRegister(t.group);
         },
         1, false, false},
        {"customer_leave_not_below_heart[2]", 1,
         [](T& t) {
             // Two hearts equal the bound and are accepted; the next row drops to one and fails.
             t.SetHearts(*t.group, 2);
             t.Events().OnCustomerGroupDone(t.group);
         },
         0, false, false},
        {"customer_leave_not_below_heart[2]", 1,
         [](T& t) {
             t.SetHearts(*t.group, 1);
             t.Events().OnCustomerGroupDone(t.group);
         },
         0, true, false},
        {"gain_minigame_hearts[3, facial]", 1,
         [](T& t) {
             // Two facial hearts are short of 3, and the five from nails do not count towards a
             // goal that names facial. With all, in the next row, 2 and 1 from different
             // mini-games add up to 3.
             t.Events().OnMinigameHearts(2, "facial");
             t.Events().OnMinigameHearts(5, "nails");
         },
         0, false, false},
        {"gain_minigame_hearts[3, all]", 1,
         [](T& t) {
             t.Events().OnMinigameHearts(2, "facial");
             t.Events().OnMinigameHearts(1, "nails");
         },
         1, true, true},
        {"minigame_time_less[20, all]", 1,
         [](T& t) {
             // Times are summed over the mini-games: 15 + 5 is exactly 20 and still allowed, while
             // 20 + 0.5 in the next row is over.
             t.Events().OnMinigameTime("a", 15.0f);
             t.Events().OnMinigameTime("b", 5.0f);
         },
         0, false, false},
        {"minigame_time_less[20, all]", 1,
         [](T& t) {
             t.Events().OnMinigameTime("a", 20.0f);
             t.Events().OnMinigameTime("b", 0.5f);
         },
         0, true, false},
        {"minigame_each_time_less[20, mask]", 1,
         [](T& t) {
             // The name mask is found inside fill_mask, and times are judged singly rather than
             // summed. The 30 seconds of nails belong to another mini-game and do no harm.
             t.Events().OnMinigameTime("fill_mask", 19.5f);
             t.Events().OnMinigameTime("nails", 30.0f);
         },
         0, false, false},
        {"minigame_each_time_less[20, mask]", 1, [](T& t) { t.Events().OnMinigameTime("fill_mask", 20.5f); }, 0, true,
         false},
        {"no_delete", 1, [](T& t) { t.Events().OnItemRemoved(t.Item("tea"), true); }, 0, false, false},
        {"no_delete", 1, [](T& t) { t.Events().OnItemRemoved(nullptr, true); }, 0, true, false},
        {"create_combi[2]", 1,
         [](T& t) {
             t.Events().OnCombinationCreated(t.Item("cake"));
             t.Events().OnCombinationCreated(t.Item("cake"));
         },
         1, true, true},
        {"serve_item[cake, 2]", 2,
         [](T& t) {
             t.Events().OnService(t.Item("cake"), t.group);
             t.Events().OnService(t.Item("bread"), t.group);
             t.Events().OnService(t.Item("cake"), t.group);
         },
         2, true, true},
        {"no_serve_item[cake]", 1, [](T& t) { t.Events().OnService(t.Item("bread"), t.group); }, 0, false, false},
        {"no_serve_item[cake]", 1, [](T& t) { t.Events().OnService(t.Item("cake"), t.group); }, 0, true, false},
        {"serve_combo[2, 1]", 2,
         [](T& t) {
             t.Events().OnDeliveryCombo(3);
             t.Events().OnDeliveryCombo(2);
             t.Events().OnDeliveryCombo(2);
         },
         2, true, true},
        {"not_same_customer", 1,
         [](T& t) {
             // Two items handed to one group 5 milliseconds apart pass as one delivery. A full
             // second apart, as in the next row, the second service is a repeat and fails the
             // goal.
             t.Events().OnService(t.Item("tea"), t.group);
             t.AdvanceClock(0.005);
             t.Events().OnService(t.Item("cake"), t.group);
         },
         0, false, false},
        {"not_same_customer", 1,
         [](T& t) {
             t.Events().OnService(t.Item("tea"), t.group);
             t.AdvanceClock(1.0);
             t.Events().OnService(t.Item("cake"), t.group);
         },
         0, true, false},
        {"quick_combo[2]", 1,
         [](T& t) {
             t.Events().OnQuickDelivery();
             t.Events().OnQuickDelivery();
         },
         1, true, true},
        {"limit_usage[oven, 2]", 1,
         [](T& t) {
             // Use of the table is not charged to the oven. In the next row the second oven use
             // fails the goal, so a limit of 2 leaves room for one use.
             t.Events().OnPropUsed(t.oven);
             t.Events().OnPropUsed(t.table);
         },
         0, false, false},
        {"limit_usage[oven, 2]", 1,
         [](T& t) {
             t.Events().OnPropUsed(t.oven);
             t.Events().OnPropUsed(t.oven);
         },
         0, true, false},
        {"no_checkout_combo", 1, [](T& t) { t.Events().OnCashierCombo(1); }, 0, false, false},
        {"no_checkout_combo", 1, [](T& t) { t.Events().OnCashierCombo(2); }, 0, true, false},
        {"full_order[2]", 1,
         [](T& t) {
             t.Events().OnFullOrder();
             t.Events().OnFullOrder();
         },
         1, true, true},
        {"checkout_hearts_less[3, 2]", 2,
         [](T& t) {
             // Three hearts are not less than 3, two are: one step of the two parts. The equal
             // variant below skips 4 and takes 3.
             t.SetHearts(*t.group, 3);
             t.Events().OnGroupAtRegister(t.group);
             t.SetHearts(*t.group, 2);
             t.Events().OnGroupAtRegister(t.group);
         },
         1, false, false},
        {"checkout_hearts_equal[3, 2]", 2,
         [](T& t) {
             t.SetHearts(*t.group, 4);
             t.Events().OnGroupAtRegister(t.group);
             t.SetHearts(*t.group, 3);
             t.Events().OnGroupAtRegister(t.group);
         },
         1, false, false},
        // A clean after a dirty state counts; using a clean prop breaks the row.
        {"clean_in_a_row[2, 5]", 1,
         [](T& t) {
             // The first clean makes a row of 1, using the oven sets it back to 0, and the next
             // clean makes 1 again. The last change starts from a clean state and adds nothing, so
             // the row stays short of 2.
             t.Events().OnPropStateChanged("table_dirty", "table_clean", 1.0f);
             t.Events().OnPropUsed(t.oven);
             t.Events().OnPropStateChanged("table_dirty", "table_clean", 1.0f);
             t.Events().OnPropStateChanged("table_clean", "table_done", 1.0f);
         },
         0, false, false},
        {"clean_in_a_row[2, 5]", 1,
         [](T& t) {
             // The row may span different props, and the state reached need not be called clean:
             // leaving sink_dirty for sink_free counts as the second.
             t.Events().OnPropStateChanged("table_dirty", "table_clean", 1.0f);
             t.Events().OnPropStateChanged("sink_dirty", "sink_free", 1.0f);
         },
         1, true, true},
        // The inventory holds tea and has room for four.
        {"no_tray_fill", 1,
         [](T& t) {
             // Tea, cake and bread fill 3 of 4 slots. The fourth item in the next row fills the
             // tray and fails the goal, even though it is a second tea.
             t.AddItem("cake");
             t.AddItem("bread");
         },
         0, false, false},
        {"no_tray_fill", 1,
         [](T& t) {
             t.AddItem("cake");
             t.AddItem("bread");
             t.AddItem("tea");
         },
         0, true, false},
        {"keep_item_for[tea, 2]", 1, [](T& t) { t.Events().Tick(1.5f); }, 0, false, false},
        {"keep_item_for[tea, 2]", 1,
         [](T& t) {
             // Tea was held for 1.5 seconds before its removal, and the 1.5 seconds after it must
             // not be added, or the total of 3 would pass the 2 asked for.
             t.Events().Tick(1.5f);
             t.Controller().RemoveInventoryItemByName("tea", nullptr);
             t.Events().Tick(1.5f);
         },
         0, false, false},
        {"keep_item_for[tea, 2]", 1,
         [](T& t) {
             t.Events().Tick(1.5f);
             t.Events().Tick(0.5f);
         },
         1, true, true},
        {"no_keep_item[10]", 1,
         [](T& t) {
             // The age comes from the clock, not from the ticked time, so the tick of 0 merely
             // lets the goal look at it: 9 seconds are under 10, and the 10 seconds of the third
             // row fail.
             t.AddItem("cake");
             t.AdvanceClock(9.0);
             t.Events().Tick(0.0f);
         },
         0, false, false},
        {"no_keep_item[10]", 1,
         [](T& t) {
             // The record of the cake has to go with the cake. If it stayed, it would be 14
             // seconds old at the tick and fail the goal.
             t.AddItem("cake");
             t.AdvanceClock(5.0);
             t.Controller().RemoveInventoryItemByName("cake", nullptr);
             t.AdvanceClock(9.0);
             t.Events().Tick(0.0f);
         },
         0, false, false},
        {"no_keep_item[10]", 1,
         [](T& t) {
             t.AddItem("cake");
             t.AdvanceClock(10.0);
             t.Events().Tick(0.0f);
         },
         0, true, false},
        {"checkout_window[2, 10]", 1,
         [](T& t) {
             // The two visits lie 11 seconds apart and no window of 10 holds both; at 9 seconds
             // apart, in the next row, one does. Here the same group may count twice.
             t.Events().OnGroupAtRegister(t.group);
             t.AdvanceClock(11.0);
             t.Events().OnGroupAtRegister(t.group);
             t.Events().Tick(0.0f);
         },
         0, false, false},
        {"checkout_window[2, 10]", 1,
         [](T& t) {
             t.Events().OnGroupAtRegister(t.group);
             t.AdvanceClock(9.0);
             t.Events().OnGroupAtRegister(t.group);
             t.Events().Tick(0.0f);
         },
         1, true, true},
        {"table_state_time_less[dirty, 3]", 1,
         [](T& t) {
             // Ticking the table ages its state; the goal's own tick adds nothing and just reads
             // that age. 2.9 seconds are under the limit of 3, 3.1 are over.
             t.table->SetState("dirty", 0);
             t.table->Tick(2.9f);
             t.Events().Tick(0.0f);
         },
         0, false, false},
        {"table_state_time_less[dirty, 3]", 1,
         [](T& t) {
             t.table->SetState("dirty", 0);
             t.table->Tick(3.1f);
             t.Events().Tick(0.0f);
         },
         0, true, false},
        {"serve_before[5, 1]", 1, [](T& t) { t.Events().OnService(t.Item("tea"), t.Waiting(5.5f)); }, 0, false,
         false},
        {"serve_before[5, 1]", 1, [](T& t) { t.Events().OnService(t.Item("tea"), t.Waiting(5.0f)); }, 1, true, true},
        {"ignore_customer[10]", 1,
         [](T& t) {
             t.Waiting(9.0f);
             t.Events().Tick(0.0f);
         },
         0, false, false},
        {"ignore_customer[10]", 1,
         [](T& t) {
             t.Waiting(10.0f);
             t.Events().Tick(0.0f);
         },
         1, true, true},
        {"customer_queue[10]", 1, [](T& t) { t.Events().OnService(t.Item("tea"), t.Waiting(10.0f)); }, 1, true, true},
        {"no_customer_wait[10]", 1,
         [](T& t) {
             // The same wait of 10 seconds that completes ignore_customer fails this goal.
             t.Waiting(10.0f);
             t.Events().Tick(0.0f);
         },
         0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        StartGoal(c.logic, c.parts);
        // A missing logic means the goal text was not accepted. Stopping here prints the log
        // instead of letting the reports run against no goal.
        ASSERT_NE(Events().GetLogic(), nullptr) << Log();
        c.reports(*this);
        // Completion shows every goal done, so compare the count of steps only when not.
        if (!c.completed) {
            EXPECT_EQ(Events().GetProgress(), c.progress);
        }
        EXPECT_EQ(Events().IsFinished(), c.finished);
        EXPECT_EQ(Events().IsCompleted(), c.completed);
    }
}

// Time the level stands paused (a menu, a tip, a mini-game) does not count against the goals
// that time what they remember: a long pause neither fails them nor lets their window run out.
TEST_F(HSTGoalLogicTest, APauseDoesNotAgeTimedRecords)
{
    struct Case {
        const char* logic;
        std::function<void(HSTGoalLogicTest&)> before;
        std::function<void(HSTGoalLogicTest&)> after;
        bool finished;
        bool completed;
    };
    using T = HSTGoalLogicTest;
    const Case cases[] = {
        {"no_keep_item[10]", [](T& t) { t.AddItem("cake"); }, [](T&) {}, false, false},
        {"checkout_window[2, 10]", [](T& t) { t.Events().OnGroupAtRegister(t.group); },
         [](T& t) { t.Events().OnGroupAtRegister(t.group); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        StartGoal(c.logic);
        ASSERT_NE(Events().GetLogic(), nullptr) << Log();
        c.before(*this);
        // Four seconds of play, thirty paused and one more of play make 35 on the clock but 5 that
        // may count, which is under the limit of 10 in both rows.
        AdvanceClock(4.0);
        Events().Tick(0.0f);
        level->PauseObjects();
        // Ticking on through the pause gives the goal thirty chances to fail the held item or to
        // drop the remembered visit too early.
        for (int i = 0; i < 30; ++i) {
            AdvanceClock(1.0);
            Events().Tick(0.0f);
        }
        level->ResumeObjects();
        AdvanceClock(1.0);
        Events().Tick(0.0f);
        c.after(*this);
        Events().Tick(0.0f);
        EXPECT_EQ(Events().IsFinished(), c.finished);
        EXPECT_EQ(Events().IsCompleted(), c.completed);
    }
}

// Once finished, no report moves the goal again.
TEST_F(HSTGoalLogicTest, AFinishedGoalHearsNothing)
{
    StartGoal("serve_item[cake, 3]", 3, ", PartialScoreValue = 5");
    Events().Fail(false);
    // The cake matches the goal and would earn a step and 5 points if the goal were still
    // listening.
    Events().OnService(Item("cake"), group);
    EXPECT_EQ(Events().GetProgress(), 0);
    EXPECT_EQ(Score(), 0);
}

// CREATE_COMBI_WITH counts a combination holding any of its names.
TEST_F(HSTGoalLogicTest, CombinationsCountWhenTheyHoldAnyNamedItem)
{
    StartGoal("create_combi_with[oil cake, 2]");
    // A made-up item that is not in the item table: the goal has to judge it by the names in
    // AutoForm alone.
    hst::HSTItemInfo dye;
    num::SplitNames("tea, bread", dye.AutoForm);
    Events().OnCombinationCreated(&dye);
    EXPECT_EQ(Events().GetGoalState().counter, 0);
    num::SplitNames("bread, cake", dye.AutoForm);
    Events().OnCombinationCreated(&dye);
    EXPECT_EQ(Events().GetGoalState().counter, 1);
    // One of the two combinations asked for fills half of the bar.
    EXPECT_FLOAT_EQ(Panel().GetGoalProgress(0), 0.5f);
    Events().OnCombinationCreated(&dye);
    EXPECT_TRUE(Events().IsCompleted());
}

TEST_F(HSTGoalLogicTest, AnEventCustomerStopsSpawningOnceInTheLevelOrAfterTheEvent)
{
    StartGoal("event_customer[bob]");
    num::IndexedNameList candidates;
    num::SplitIndexedNames("bob[3], ann[2]", candidates);
    Events().FilterSpawnCandidates(candidates);
    EXPECT_EQ(candidates[0].index, 3);
    Events().Fail(false);
    Events().FilterSpawnCandidates(candidates);
    // A blocked customer keeps its place in the list with an index of 0 rather than being erased,
    // so the entries behind it do not shift. Ann is not the event's customer and keeps her 2.
    EXPECT_EQ(candidates[0].index, 0);
    EXPECT_EQ(candidates[1].index, 2);
}

// Each run-out takes one slot away, down to the minimum; the items of the lost slots are
// discarded and the HUD shows the new count.
TEST_F(HSTGoalLogicTest, ShrinkTrayTakesASlotAtEachRunOut)
{
    StartGoal("shrink_tray[1, 2]");
    AddItem("cake");
    AddItem("bread");
    ASSERT_EQ(Controller().GetInventoryCapacity(), 4);
    // Each tick of 1.1 seconds passes one run-out of the 1 second timer. Going from 4 slots to 3
    // costs no item, because tea, cake and bread filled just three. The second run-out drops the
    // bread, and the third finds the minimum of 2 and changes nothing.
    Events().Tick(1.1f);
    EXPECT_EQ(Controller().GetInventoryCapacity(), 3);
    EXPECT_EQ(Controller().CountInventoryItems(), 3);
    Events().Tick(1.1f);
    EXPECT_EQ(Controller().GetInventoryCapacity(), 2);
    EXPECT_EQ(Controller().CountInventoryItems(), 2);
    EXPECT_EQ(Controller().GetInventorySlotName(1), "cake");
    EXPECT_EQ(level->GetGameUI()->GetSlotCount(), 2);
    Events().Tick(1.1f);
    EXPECT_EQ(Controller().GetInventoryCapacity(), 2);
    EXPECT_FALSE(Events().IsFinished());
}

// Goals against a clock show the share of their time still left under the badge; goals that
// only measure waits or counts show no time bar.
TEST_F(HSTGoalLogicTest, TimedGoalsShowTheTimeLeftUnderTheBadge)
{
    struct Case {
        const char* logic;
        float levelProgress;  // of the level clock, for STAR_BEFORE
        float tick;           // seconds of play ticked once
        bool shown;
        float left;
    };
    // The share is measured against the goal's own limit, not the level: with 0.2 of the level
    // played and a limit of 0.5, 0.3 of 0.5 is left, which is 0.6. For the 10 second timers 2.5
    // seconds played leave 7.5, which is 0.75.
    const Case cases[] = {
        {"star_before[1, 0.5]", 0.2f, 0.0f, true, 0.6f},
        {"star_before[1, 0.5]", 0.5f, 0.0f, true, 0.0f},  // at the limit: empty, still open
        {"countdown[10]", 0.0f, 2.5f, true, 0.75f},
        {"shrink_tray[10, 2]", 0.0f, 2.5f, true, 0.75f},
        {"keep_item_for[cake, 20]", 0.0f, 2.5f, false, 0.0f},
        {"no_idle[20]", 0.0f, 2.5f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        StartGoal(c.logic);
        math::Counter& clock = Controller().GetLevelTimer();
        clock.duration = 100.0f;
        clock.remaining = 100.0f * (1.0f - c.levelProgress);
        const hst::HSTMinigameProgWidget* ring = Panel().GetRingWidget();
        ASSERT_NE(ring, nullptr);
        // The bar first appears with a tick, so it must be hidden right after the start even for
        // goals that have one.
        EXPECT_FALSE(ring->IsTimerShown());
        Events().Tick(c.tick);
        ASSERT_FALSE(Events().IsFinished());
        EXPECT_EQ(ring->IsTimerShown(), c.shown);
        if (c.shown) {
            EXPECT_NEAR(ring->GetTimerFraction(), c.left, 1e-4f);
        }
    }
}
