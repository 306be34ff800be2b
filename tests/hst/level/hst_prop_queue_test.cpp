// A prop's scripts: the action-list parser with its context swaps, the action queue, the click
// and use protocol with the use counts of a table group, and the condition test.
#include "hst/data/hst_prop_tables.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst_prop_script_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

using hst::HSTProp;

// The oven's idle state sends the staff to use it.
const char* kQueueStates = R"(PropStates = {
  { Name = "free" }, { Name = "clean" }, { Name = "dirty" },
  { Name = "idle", Target = "staff", OnUse = "t_instant[walk], t_instant[use]" },
})";

// A stock that conditions ask about and that may take over the end of an activation.
class StockLogic : public hst::HSTPropLogic {
public:
    using HSTPropLogic::HSTPropLogic;
    // Reads the shared value below, so a test can change the answer between two calls without
    // having the logic object at hand.
    int32_t GetValue() const override { return stock; }
    bool OnActivateComplete() override { return takesActivation; }
    // Both settings are static because the registered factory creates the object, not the test.
    // They outlive a test, and SetUp does not reset them.
    static inline int32_t stock = 0;
    static inline bool takesActivation = false;
};

// Extends the base fixture's world with a prop that has a logic and with states whose idle entry
// carries a use script. The tests then work on fresh props and read back the queues, the traces
// and the log.
class HSTPropQueueTest : public HSTPropScriptTest {
protected:
    void SetUp() override
    {
        HSTPropScriptTest::SetUp();
        hst::HSTPropLogic::Register(
            "t_stock", [](HSTProp* prop) -> hst::HSTPropLogic* { return new StockLogic(prop); });
        // rfind finds the last closing brace of the text, so the new row goes in just before it,
        // as the last entry of the props table.
        std::string props = kWorldProps;
        props.insert(props.rfind('}'), R"(  { Name = "stockpile", States = "idle", ActiveLogic = "t_stock" },
)");
        // Each file is written before its table is loaded, and the world is reset last, once both
        // tables hold the new rows.
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, kQueueStates);
        hst::HSTPropStateData::Instance().Load();
        ResetWorld();
    }
};

TEST_F(HSTPropQueueTest, ListsMixPropActionsAndActorActionsAcrossContextSwaps)
{
    struct Case {
        const char* list;
        std::vector<std::string> propQueue;  // pending prop actions
        // An action just before one of these indices must have no next. With {0, 1} and the queue
        // a, d, the swap to Bob and back splits the sets, so a links to nothing. Index 0 only
        // documents the first set, as the loop looks at i + 1.
        std::vector<size_t> propSetStarts;   // indices that start a set
        std::vector<std::string> bobQueue;
        const char* logged;
    };
    // A failed swap leaves the context where it was, so a still goes to the prop. A late halt or
    // an unknown name is dropped and the rest of the list survives, with b's neighbours a and c
    // still linked as one set. Commas and brackets nested inside a parameter belong to it, and
    // action names ignore case.
    const Case cases[] = {
        {"t_step[a], t_step[b]", {"a", "b"}, {0}, {}, ""},
        {"t_step[a], @Bob, t_record[b], t_record[c], @this, t_step[d]", {"a", "d"}, {0, 1}, {"b", "c"}, ""},
        {"@Nobody, t_step[a]", {"a"}, {0}, {}, "Actor context swap to Nobody failed because the actor could not be found."},
        {"t_step[a], *halt*", {"a"}, {0}, {}, "*halt* special instruction must be the first item in the series of actions. Ignoring."},
        {"t_step[x[a[b], c]]", {"x[a[b], c]"}, {0}, {}, ""},
        {"T_STEP[a], nonsense[b], t_step[c]", {"a", "c"}, {0}, {}, "Unable to create prop action nonsense"},
    };
    for (const Case& c : cases) {
        // Starts each case with empty queues. It must also leave a log without trouble, since the
        // fifth case expects none right after two cases that log some.
        ResetWorld();
        HSTProp* prop = oven;
        // The return value is the first action queued on the prop itself, even when the list also
        // feeds an actor.
        hst::HSTPropAction* first = prop->AddActions(c.list, prop, false, "");
        EXPECT_EQ(PendingParams(prop), c.propQueue) << c.list;
        ASSERT_EQ(first, prop->GetPendingActions().front().get()) << c.list;
        // Each set is linked through next up to the next set's start.
        const auto& pending = prop->GetPendingActions();
        for (size_t i = 0; i + 1 < pending.size(); ++i) {
            const bool nextStartsSet =
                std::find(c.propSetStarts.begin(), c.propSetStarts.end(), i + 1) != c.propSetStarts.end();
            EXPECT_EQ(pending[i]->GetNext(), nextStartsSet ? nullptr : pending[i + 1].get()) << c.list << " " << i;
        }
        EXPECT_EQ(QueuedParams(bob), c.bobQueue) << c.list;
        if (c.bobQueue.size() == 2) {
            EXPECT_EQ(bob->GetQueue()[0]->GetNext(), bob->GetQueue()[1]) << c.list;
        }
        if (*c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.list;
        } else {
            EXPECT_FALSE(LoggedTrouble()) << c.list << "\n" << Log();
        }
    }
}

TEST_F(HSTPropQueueTest, AppendModeJoinsTheActorsCurrentSet)
{
    // Gives Bob a set to join; the percent sign asks for appending to it, where the at sign would
    // queue a set of its own.
    bob->QueueActionSet(hst::HSTAction::CreateFromName("t_record", bob, "x", nullptr), true, "test");
    oven->AddActions("%Bob, t_record[b], t_record[c]", oven, false, "");
    const std::vector<hst::HSTAction*>& queue = bob->GetQueue();
    ASSERT_EQ(queue.size(), 3u);
    // b and c form one set, and no new set begins after the one Bob had.
    auto b = std::find_if(queue.begin(), queue.end(), [](auto* a) { return a->GetParams() == "b"; });
    ASSERT_NE(b, queue.end());
    ASSERT_NE((*b)->GetNext(), nullptr);
    EXPECT_EQ((*b)->GetNext()->GetParams(), "c");
    EXPECT_TRUE(oven->GetPendingActions().empty());
}

TEST_F(HSTPropQueueTest, HaltFirstStopsThePropsScriptOrClearsTheActorsQueue)
{
    // After one tick the first action is running and the second is still pending, so the halt
    // meets both kinds.
    oven->AddActions("t_hold[run], t_step[waiting]", oven, false, "");
    oven->Tick(0.0f);
    ASSERT_NE(oven->GetRunningAction(), nullptr);
    TakePropTrace();
    oven->AddActions("*halt*, t_step[a]", oven, false, "");
    // The halt only marks the running action as done. It stays the running action until the next
    // tick, while the pending one is deleted at once, as the trace below shows.
    EXPECT_TRUE(oven->GetRunningAction()->IsDone());
    EXPECT_EQ(PendingParams(oven), std::vector<std::string>{"a"});
    EXPECT_EQ(TakePropTrace(), (std::vector<std::string>{"delete waiting"}));
    // One tick is enough to update and end the halted action and to start its successor.
    oven->Tick(0.0f);
    EXPECT_EQ(TakePropTrace(), (std::vector<std::string>{"update run", "end run", "start a"}));

    bob->QueueActionSet(hst::HSTAction::CreateFromName("t_record", bob, "old", nullptr), true, "test");
    // The instruction is known whatever its case.
    oven->AddActions("t_step[b], @Bob, *HALT*, t_record[new]", oven, false, "");
    EXPECT_EQ(QueuedParams(bob), std::vector<std::string>{"new"});
    EXPECT_FALSE(LoggedTrouble()) << Log();
}

TEST_F(HSTPropQueueTest, OneActionPerUpdateAndARefusedStartCancelsItsSet)
{
    oven->AddActions("t_step[a], t_step[b]", oven, false, "");
    oven->AddActions("t_refuse[c], t_step[d], t_step[e]", oven, false, "");
    oven->AddActions("t_step[f]", oven, false, "");
    // Drops what the trace holds so far, so that frame 0 shows just what its own tick did.
    TakePropTrace();
    // A tick updates the running action, ends it if it is done, and then starts at most one more.
    // When c refuses, the rest of its set, d and e, is deleted in that same frame, but c still
    // gets its update and end in the next one. The set of f is untouched and starts right then.
    const std::vector<std::vector<std::string>> frames = {
        {"start a"},
        {"update a", "end a", "start b"},
        {"update b", "end b", "start c", "delete d", "delete e"},
        {"update c", "end c", "start f"},
        {"update f", "end f"},
        {},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        oven->Tick(0.016f);
        EXPECT_EQ(TakePropTrace(), frames[i]) << "frame " << i;
    }
}

TEST_F(HSTPropQueueTest, TheFinishedListKeepsTheLastTenAndDeletesTheOldestFirst)
{
    for (int i = 0; i < 12; ++i) oven->AddActions("t_step[a" + std::to_string(i) + "]", oven, false, "");
    // Twelve one-step actions need 13 ticks: one to start a0, then one for each end. The remaining
    // ticks show that an idle queue deletes nothing more.
    for (int i = 0; i < 30; ++i) oven->Tick(0.016f);
    EXPECT_EQ(oven->GetFinishedActions().size(), HSTProp::kMaxFinishedActions);
    std::vector<std::string> deleted;
    for (const std::string& line : TakePropTrace()) {
        if (line.rfind("delete", 0) == 0) deleted.push_back(line);
    }
    // Twelve finished and ten kept leaves two deletions, in the order the actions ended.
    EXPECT_EQ(deleted, (std::vector<std::string>{"delete a0", "delete a1"}));
}

TEST_F(HSTPropQueueTest, InsertedActionsRunRightAfterTheSetTheyFollow)
{
    // The held action keeps the queue from moving, so index 0 of the pending list below is a and
    // not the action that is running.
    oven->AddActions("t_hold[run]", oven, false, "");
    oven->Tick(0.0f);
    oven->AddActions("t_step[a], t_step[b]", oven, false, "");
    oven->AddActions("t_step[c]", oven, false, "");
    hst::HSTPropAction* a = oven->GetPendingActions()[0].get();
    auto* x = hst::HSTPropAction::CreateFromName("t_step", oven, "x", nullptr);
    auto* y = hst::HSTPropAction::CreateFromName("t_step", oven, "y", nullptr);
    // The insertion point is the end of the set that a starts, so x goes after b and not between a
    // and b. The two new actions form a set of their own.
    oven->InsertActions({x, y}, a, "");
    EXPECT_EQ(PendingParams(oven), (std::vector<std::string>{"a", "b", "x", "y", "c"}));
    EXPECT_EQ(x->GetNext(), y);
    // After the running action, which is not queued: at the front.
    auto* z = hst::HSTPropAction::CreateFromName("t_step", oven, "z", nullptr);
    oven->InsertActions({z}, oven->GetRunningAction(), "");
    EXPECT_EQ(PendingParams(oven).front(), "z");

    // Removes a together with b, its linked follower; x and y stay because they were inserted as a
    // separate set. The repeated call no longer finds a in the queue and just logs that.
    oven->RemoveActionSet(a);
    EXPECT_EQ(PendingParams(oven), (std::vector<std::string>{"z", "x", "y", "c"}));
    oven->RemoveActionSet(a);
    EXPECT_TRUE(Logged("Couldn't delete action set from queue; first action was not found."));
}

TEST_F(HSTPropQueueTest, AClickSendsTheTargetToUseThePropAndCountsTheUseUntilItEnds)
{
    oven->OnClick({}, false);
    EXPECT_EQ(oven->GetUseCount(), 1);
    ASSERT_EQ(bob->GetQueue().size(), 2u);
    // No time passes between the clicks, so both uses wait together: two actions and one count for
    // each click.
    oven->OnClick({}, false);
    EXPECT_EQ(oven->GetUseCount(), 2);
    EXPECT_EQ(bob->GetQueue().size(), 4u);
    // Long enough for Bob to work through all four actions, which brings the count from 2 back to
    // 0.
    Step(0.5f);
    EXPECT_EQ(oven->GetUseCount(), 0);
    std::vector<std::string> uses;
    for (const std::string& line : ActionTrace()) {
        if (line.rfind("start ", 0) == 0) uses.push_back(line);
    }
    EXPECT_EQ(uses, (std::vector<std::string>{"start walk", "start use", "start walk", "start use"}));
}

// The day's end clears every prop's marks (the end cutscene's mode) while the stylist may still
// have a use of the till queued; when she gets to its end, the cleared count stays at 0 and a use
// clicked after the clear keeps its own count until its own end.
TEST_F(HSTPropQueueTest, AUseQueuedBeforeTheCountWasClearedEndsWithoutCountingDown)
{
    oven->OnClick({}, false);
    // Sets the count to 0 and changes the use epoch, but leaves Bob's queue as it is, which is why
    // four actions are found after the second click.
    oven->ClearInteraction();
    EXPECT_EQ(oven->GetUseCount(), 0);
    oven->OnClick({}, false);
    EXPECT_EQ(oven->GetUseCount(), 1);
    ASSERT_EQ(bob->GetQueue().size(), 4u);
    // The first use's end comes first: it must not take the second use's count, which lasts
    // while the second end still waits in the queue.
    for (int frame = 0; frame < 100 && !bob->GetQueue().empty(); ++frame) {
        // Checked before the step, while something is still queued. The step that empties the
        // queue also ends the second use, so a check after it would see 0.
        EXPECT_EQ(oven->GetUseCount(), 1) << frame;
        Step(kScriptFrame);
    }
    EXPECT_EQ(oven->GetUseCount(), 0);
    EXPECT_TRUE(bob->GetQueue().empty());
    // A customer group's use ends through its own callback, with the epoch it was queued in.
    const int32_t before = oven->GetUseEpoch();
    oven->SetIsQueuedForUse(true);
    oven->ClearInteraction();
    oven->SetIsQueuedForUse(true);
    // An end that carries an old epoch is ignored: the count stays at 1 and no warning about a
    // negative count is logged. The call with the current epoch then takes it to 0.
    oven->OnQueuedUseDone(nullptr, nullptr, before);
    EXPECT_EQ(oven->GetUseCount(), 1);
    oven->OnQueuedUseDone(nullptr, nullptr, oven->GetUseEpoch());
    EXPECT_EQ(oven->GetUseCount(), 0);
    EXPECT_EQ(CountLogged("is below 0"), 0u) << Log();
}

TEST_F(HSTPropQueueTest, APropItsScriptsMayDeleteTakesOneUseAtATime)
{
    // Replaces the idle state's use script from the table with one that deletes the prop.
    oven->SetStateActions("idle", HSTProp::kOnUse, "t_instant[delete_me]");
    oven->OnClick({}, false);
    oven->OnClick({}, false);
    // With an ordinary script the second click would raise this to 2, as in the click test above;
    // here it stays at 1.
    EXPECT_EQ(oven->GetUseCount(), 1);
    EXPECT_EQ(bob->GetQueue().size(), 2u);
}

TEST_F(HSTPropQueueTest, UseCountsAreSharedByATableGroupAndNeverGoBelowZero)
{
    // The rest of the test depends on the seat belonging to a group; otherwise its count would not
    // be shared with the table.
    ASSERT_NE(Controller().FindTableGroupOfProp(seat), nullptr);
    seat->SetIsQueuedForUse(true);
    EXPECT_EQ(seat->GetUseCount(), 1);
    EXPECT_EQ(table->GetUseCount(), 1);
    // The first call takes the shared count from 1 to 0. The other two find it at 0, leave it
    // there and log one warning each, hence the two messages expected below.
    table->SetIsQueuedForUse(false);
    table->SetIsQueuedForUse(false);
    table->SetIsQueuedForUse(false);
    EXPECT_EQ(seat->GetUseCount(), 0);
    EXPECT_EQ(table->GetUseCount(), 0);
    EXPECT_EQ(CountLogged("Usage queue count for prop table is below 0"), 2u);
    EXPECT_EQ(oven->GetUseCount(), 0);
}

TEST_F(HSTPropQueueTest, ConditionsJoinStatementsStrictlyLeftToRight)
{
    struct Case {
        const char* text;
        // A statement missing here counts as false, as the case without entries shows.
        std::map<std::string, bool> truths;
        bool result;
        // Statements reach the level with their spaces removed. All of them are asked, in text
        // order, even when the result is already settled: in the second case b is asked although a
        // is false.
        std::vector<std::string> asked;
        const char* logged;
    };
    // Joined from the left, the first case is (true or false) and false, which gives false. A
    // statement with surplus words is logged but still asked by its first three words, and a
    // leading joining word is skipped.
    const Case cases[] = {
        // With precedence for "and" this would be true.
        {"score > 100 or time_percent < 50 and score < 200",
         {{"score>100", true}, {"time_percent<50", false}, {"score<200", false}},
         false,
         {"score>100", "time_percent<50", "score<200"},
         ""},
        {"a = 1 and b = 2 or c = 3", {{"c=3", true}}, true, {"a=1", "b=2", "c=3"}, ""},
        {"or a = 1", {{"a=1", true}}, true, {"a=1"}, "precedes any valid condition statement. Ignoring."},
        {"a = 1 x y", {{"a=1", true}}, true, {"a=1"}, "a = 1 x y statement is invalid."},
        {"a = 1 or b = 2 x", {{"b=2", true}}, true, {"a=1", "b=2"}, "statement is invalid."},
        // Without a logic the word is a statement of the level like any other; so is any lone
        // word, and a short last statement asks without the words of the one before.
        {"!refill_hasitems", {}, false, {"!refill_hasitems"}, ""},
        {"in_cutscene", {{"in_cutscene", true}}, true, {"in_cutscene"}, ""},
        {"a = 1 and b", {{"a=1", true}, {"b", true}}, true, {"a=1", "b"}, ""},
        {"", {}, false, {}, ""},
    };
    for (const Case& c : cases) {
        auto statements = std::make_unique<StatementLevel>();
        statements->truths = c.truths;
        // The prop is placed in this case's own level, so its questions go to the truths set
        // above.
        HSTProp* prop = AddTestProp(*statements, "oven", 1, 1);
        ASSERT_NE(prop, nullptr);
        // Clears what creating the level and the prop may have logged, so that the checks below
        // see the evaluation alone.
        testsupport::LogCapture::Clear();
        EXPECT_EQ(prop->EvaluateCondition(c.text), c.result) << c.text;
        EXPECT_EQ(statements->asked, c.asked) << c.text;
        if (*c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.text << "\n" << Log();
        } else {
            EXPECT_FALSE(LoggedTrouble()) << c.text << "\n" << Log();
        }
    }
}

TEST_F(HSTPropQueueTest, ALogicAnswersItsFourWordsAndMayTakeOverTheEndOfAnActivation)
{
    HSTProp* pile = AddProp("stockpile", 20, 20);
    ASSERT_NE(pile, nullptr);
    struct Case {
        const char* text;
        int32_t stock;
        bool result;
    };
    // The plain words hold for a value above 0 and the negated ones for 0 or less, so -2 counts as
    // no progress. An extra word makes the statement something other than one of the four, and it
    // is false even with a stock of 5.
    const Case cases[] = {
        {"refill_hasitems", 1, true},    {"refill_hasitems", 0, false},   {"!refill_hasitems", 0, true},
        {"!refill_hasitems", 1, false},  {"psc_has_progress", 5, true},   {"!psc_has_progress", 0, true},
        {"!psc_has_progress", -2, true}, {"refill_hasitems x", 5, false},
    };
    for (const Case& c : cases) {
        StockLogic::stock = c.stock;
        EXPECT_EQ(pile->EvaluateCondition(c.text), c.result) << c.text << " " << c.stock;
    }

    pile->SetStateActions("idle", HSTProp::kOnActivateComplete, "t_step[after]");
    // When the logic returns true, the prop's own script for the end of an activation is not
    // queued; with false it is. Setting it back also keeps the static from leaking into later
    // tests.
    StockLogic::takesActivation = true;
    pile->OnActivateComplete();
    EXPECT_TRUE(pile->GetPendingActions().empty());
    StockLogic::takesActivation = false;
    pile->OnActivateComplete();
    EXPECT_EQ(PendingParams(pile), std::vector<std::string>{"after"});
}

} // namespace
} // namespace hsttest
