// Action lists on an actor: sets, swaps, nesting, inserted lists, removal, clearing, and the
// conditions an actor answers.
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst_actor_fixture.h"

namespace {

using namespace hst;
using hsttest::ActionTrace;
using hsttest::HSTActorTest;

// One row of a condition table. An empty message is a claim too: CheckConditions then requires
// that the evaluation logs no complaint at all.
struct ConditionRow {
    const char* condition;
    bool expected;
    const char* message;  // logged by the evaluation, or empty
};

// Each test works on a freshly spawned actor. Lists go in through AddActions, Tick moves actions
// from the queue to the running slot, and the results are read back through QueueForm and Trace.
// QueueForm gives the parameters of the waiting actions only, so an action that has started no
// longer appears in it.
class HSTActionQueueTest : public HSTActorTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since Spawn relies on what it sets up. A fatal failure here
        // also keeps googletest from running the test body, so the tests use bob without checking
        // it again.
        HSTActorTest::SetUp();
        bob = Spawn("Bob");
        ASSERT_NE(bob, nullptr);
    }

    // Taking the array by reference lets N be deduced, so a table can grow without a separate
    // count to keep in step.
    template <size_t N>
    static void CheckConditions(HSTActor& actor, const ConditionRow (&rows)[N])
    {
        for (const ConditionRow& row : rows) {
            // Cleared for each row, so a message left by an earlier row can neither satisfy this
            // one nor count as its complaint.
            testsupport::LogCapture::Clear();
            EXPECT_EQ(actor.EvaluateCondition(row.condition), row.expected) << row.condition;
            if (*row.message) {
                EXPECT_TRUE(Logged(row.message)) << row.condition;
            } else {
                EXPECT_TRUE(NoComplaints()) << row.condition << "\n" << testsupport::LogCapture::Text();
            }
        }
    }

    HSTActor* bob = nullptr;
};

TEST_F(HSTActionQueueTest, FiveInstantActionsRunInOneFrame)
{
    // The instant actions finish as they start; t_record keeps running, which gives the frame a
    // point to stop at.
    bob->AddActions("t_instant[1], t_instant[2], t_instant[3], t_instant[4], t_instant[5], t_record[6]", nullptr,
                    false, "test");
    // One tick of zero seconds is enough: actions 1 to 5 end up among the recent ones and 6 is
    // running, so moving on to the next action costs no frame time.
    bob->Tick(0.0f);
    EXPECT_EQ(bob->GetRecentActions().size(), 5u);
    ASSERT_NE(bob->GetCurrentAction(), nullptr);
    EXPECT_EQ(bob->GetCurrentAction()->GetParams(), "6");
}

// The two AddActions calls make two sets. The failure of c deletes x and y unstarted, and the same
// tick goes on to start "next". Only c counts as recent, because x and y never ran.
TEST_F(HSTActionQueueTest, FailedStartCancelsTheRestOfItsSetOnly)
{
    bob->AddActions("t_fail[c], t_record[x], t_record[y]", nullptr, false, "test");
    bob->AddActions("t_record[next]", nullptr, false, "test");
    bob->Tick(0.0f);
    EXPECT_EQ(Trace(), "start c, delete x, delete y, finish c, start next");
    EXPECT_EQ(bob->GetRecentActions().size(), 1u);
}

TEST_F(HSTActionQueueTest, HaltFirstClearsAndNotFirstIsIgnored)
{
    bob->AddActions("t_record[a], t_record[b]", nullptr, false, "test");
    bob->Tick(0.0f);
    // The misplaced instruction is dropped with a message, but the rest of its list still counts:
    // w is queued behind b while a keeps running.
    bob->AddActions("t_record[w], *halt*", nullptr, false, "test");
    EXPECT_TRUE(Logged("*halt* special instruction must be the first item in the series of actions. Ignoring."));
    EXPECT_EQ(QueueForm(*bob), "b w");

    ActionTrace().clear();
    // As the first item, in either letter case, it empties the queue and marks the running action
    // finished and interrupted straight away. The action stays current until the next tick, which
    // ticks it once more, finishes it and only then starts z. The "!" in the trace marks an
    // interrupted finish.
    bob->AddActions("*HALT*, t_record[z]", nullptr, false, "test");
    EXPECT_TRUE(bob->GetCurrentAction()->IsFinished());
    EXPECT_TRUE(bob->GetCurrentAction()->IsInterrupted());
    EXPECT_EQ(QueueForm(*bob), "z");
    bob->Tick(0.0f);
    EXPECT_EQ(Trace(), "delete b, delete w, tick a, finish! a, start z");
}

TEST_F(HSTActionQueueTest, ContextSwaps)
{
    HSTActor* plain = Spawn("Plain");
    plain->AddActions("t_record[p0]", nullptr, false, "test");
    // "@" starts a new set on the other actor; "%this" puts a set at the front here.
    bob->AddActions("t_record[q0]", nullptr, false, "test");
    // One list makes three sets. b1 goes behind q0, p1 and p2 go to the end of the other actor's
    // queue, and f1 and f2 go to the front of bob's in their written order, which gives "f1 f2 q0
    // b1".
    bob->AddActions("t_record[b1], @helper, t_record[p1], t_record[p2], %this, t_record[f1], t_record[f2]", nullptr,
                    false, "src");
    EXPECT_EQ(QueueForm(*bob), "f1 f2 q0 b1");
    EXPECT_EQ(QueueForm(*plain), "p0 p1 p2");
    // GetNext links the actions of one set only: p1 leads to p2, but p0, queued earlier by its own
    // call, leads nowhere although p1 stands right behind it.
    EXPECT_EQ(plain->GetQueue()[1]->GetNext(), plain->GetQueue()[2]);
    EXPECT_EQ(plain->GetQueue()[0]->GetNext(), nullptr);
    EXPECT_EQ(bob->GetQueue()[0]->GetNext(), bob->GetQueue()[1]);
    EXPECT_STREQ(bob->GetQueue()[0]->GetSource(), "src");

    // After a failed swap the following actions are not lost: they stay with the actor that was
    // given the list, at the end of its queue.
    bob->AddActions("@nobody, t_record[n1], t_record[n2]", nullptr, false, "test");
    EXPECT_TRUE(Logged("Actor context swap to nobody failed because the actor could not be found."));
    EXPECT_EQ(QueueForm(*bob), "f1 f2 q0 b1 n1 n2");
}

TEST_F(HSTActionQueueTest, NestedModeChainsOnlyThisActorsActions)
{
    Spawn("Plain");
    // With the third argument true nothing is queued on bob; the caller gets the head of a chain
    // linked through GetNext. Action 2 belongs to the other actor, so the chain runs from 1
    // straight to 3.
    HSTAction* head = bob->AddActions("t_record[1], @helper, t_record[2], %this, t_record[3]", nullptr, true, "test");
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(bob->GetQueue().empty());
    EXPECT_EQ(head->GetParams(), "1");
    ASSERT_NE(head->GetNext(), nullptr);
    EXPECT_EQ(head->GetNext()->GetParams(), "3");
    EXPECT_EQ(head->GetNext()->GetNext(), nullptr);
    // The chain belongs to the caller, and deleting an action does not delete the ones after it.
    // The tail goes first because it is reached through the head.
    delete head->GetNext();
    delete head;
    EXPECT_EQ(Trace(), "delete 3, delete 1");
}

TEST_F(HSTActionQueueTest, RunActionListAfterTheAnchorsSet)
{
    bob->AddActions("t_record[a], t_record[b], t_record[c]", nullptr, false, "test");
    bob->AddActions("t_record[other]", nullptr, false, "test");
    bob->Tick(0.0f);
    HSTAction* anchor = bob->GetCurrentAction();
    HSTAction* branch = bob->AddActions("t_record[x], t_record[y]", nullptr, true, "branch");
    // The anchor is running and no longer queued, yet its set still has b and c waiting. The list
    // goes in behind them, before "other", and its actions take the new source name in place of
    // "branch".
    bob->RunActionList({branch, branch->GetNext()}, anchor, "inserted");
    EXPECT_EQ(QueueForm(*bob), "b c x y other");
    EXPECT_STREQ(bob->GetQueue()[2]->GetSource(), "inserted");

    // Without an anchor at the end; an anchor standing alone puts the list first.
    HSTAction* tail = bob->AddActions("t_record[t]", nullptr, true, "branch");
    bob->RunActionList({tail}, nullptr, "end");
    // This anchor was never queued and has no next action, so there is no rest of a set to wait
    // for and f goes to the very front. It stays the test's own to delete.
    HSTAction* solo = HSTAction::CreateFromName("t_record", bob, "solo", nullptr);
    HSTAction* front = bob->AddActions("t_record[f]", nullptr, true, "branch");
    bob->RunActionList({front}, solo, "front");
    EXPECT_EQ(QueueForm(*bob), "f b c x y other t");
    delete solo;
}

TEST_F(HSTActionQueueTest, RemoveActionSetByIdentity)
{
    bob->AddActions("t_record[a1], t_record[a2]", nullptr, false, "test");
    HSTAction* middle = bob->AddActions("t_record[b1], t_record[b2]", nullptr, false, "test");
    bob->AddActions("t_record[c1], t_record[c2]", nullptr, false, "test");
    // The set is found by the pointer to its first action, which AddActions returned, so
    // neighbouring sets with the same keyword are not touched.
    bob->RemoveActionSet(middle);
    EXPECT_EQ(QueueForm(*bob), "a1 a2 c1 c2");
    EXPECT_EQ(Trace(), "delete b1, delete b2");

    // A set whose actions another set stands between (as after a list was run into it):
    // each of its actions goes wherever it stands, the other set stays.
    HSTAction* s1 = bob->AddActions("t_record[s1]", nullptr, false, "test");
    bob->AddActions("t_record[x]", nullptr, false, "test");
    HSTAction* s2 = bob->AddActions("t_record[s2]", nullptr, false, "test");
    // Joins two separately queued sets by hand, so that s1 and s2 form one set with x standing
    // between them. Removal has to follow the links and not the queue order, or x would go as
    // well.
    s1->SetNext(s2);
    ActionTrace().clear();
    bob->RemoveActionSet(s1);
    EXPECT_EQ(QueueForm(*bob), "a1 a2 c1 c2 x");
    EXPECT_EQ(Trace(), "delete s1, delete s2");

    // An inserted list goes after the rest of the anchor's set and is not part of it.
    bob->Tick(0.0f);
    HSTAction* head = bob->AddActions("t_record[h1], t_record[h2]", nullptr, false, "test");
    // y is placed by the end of head's set, behind h2, but h2 is not linked to it. That is why
    // removing the set afterwards takes h1 and h2 and leaves y.
    bob->RunActionList({bob->AddActions("t_record[y]", nullptr, true, "branch")}, head, "inserted");
    EXPECT_EQ(QueueForm(*bob), "a2 c1 c2 x h1 h2 y");
    bob->RemoveActionSet(head);
    EXPECT_EQ(QueueForm(*bob), "a2 c1 c2 x y");

    ActionTrace().clear();
    // The running action has left the queue, so it cannot name a set to remove, even while a2 from
    // its own set still waits. The call logs a message and deletes nothing.
    bob->RemoveActionSet(bob->GetCurrentAction());
    EXPECT_TRUE(Logged("Couldn't delete action set from queue; first action was not found."));
    EXPECT_EQ(Trace(), "");
}

TEST_F(HSTActionQueueTest, AppendToActionSet)
{
    HSTAction* head = bob->AddActions("t_record[a], t_record[b]", nullptr, false, "test");
    bob->AddActions("t_record[c]", nullptr, false, "test");
    // Unlike a list run after an anchor, an appended action joins the set: it stands behind b,
    // ahead of c, and b links to it.
    bob->AppendToActionSet(head, HSTAction::CreateFromName("t_record", bob, "n", nullptr), "append");
    EXPECT_EQ(QueueForm(*bob), "a b n c");
    EXPECT_EQ(bob->GetQueue()[1]->GetNext(), bob->GetQueue()[2]);
    // Without a head the action goes to the front of the queue.
    bob->AppendToActionSet(nullptr, HSTAction::CreateFromName("t_record", bob, "f", nullptr), "append");
    EXPECT_EQ(QueueForm(*bob), "f a b n c");

    // A head that is not queued: the action is dropped and deleted.
    HSTAction* stray = HSTAction::CreateFromName("t_record", bob, "stray", nullptr);
    // The queue takes over the appended action in each case, so it has to be deleted when its head
    // is not found. The head itself is left alone and remains the caller's.
    bob->AppendToActionSet(stray, HSTAction::CreateFromName("t_record", bob, "lost", nullptr), "append");
    EXPECT_EQ(QueueForm(*bob), "f a b n c");
    EXPECT_EQ(Trace(), "delete lost");
    delete stray;
}

TEST_F(HSTActionQueueTest, QueuingASetInterruptsAnInterruptibleAction)
{
    bob->AddActions("t_interruptible[i], t_record[after]", nullptr, false, "test");
    bob->Tick(0.0f);
    HSTAction* running = bob->GetCurrentAction();
    // Queued together with it as one set it stays; a new set ends it.
    EXPECT_FALSE(running->IsFinished());
    // The interruption happens inside AddActions, before another tick. The action "after" did not
    // cause it, since it came in the same set.
    bob->AddActions("t_record[new]", nullptr, false, "test");
    EXPECT_TRUE(running->IsFinished());
    EXPECT_TRUE(running->IsInterrupted());


    // Running an inserted list ends it too.
    HSTActor* plain = Spawn("Plain");
    plain->AddActions("t_interruptible[j]", nullptr, false, "test");
    plain->Tick(0.0f);
    // Building a nested list queues nothing; it is RunActionList that puts the branch into the
    // queue and ends the running action.
    HSTAction* branch = plain->AddActions("t_record[b]", nullptr, true, "branch");
    plain->RunActionList({branch}, plain->GetCurrentAction(), "inserted");
    EXPECT_TRUE(plain->GetCurrentAction()->IsInterrupted());
}

TEST_F(HSTActionQueueTest, ClearActionQueueCutsTheRunningSet)
{
    bob->AddActions("t_record[a], t_record[b]", nullptr, false, "test");
    bob->Tick(0.0f);
    HSTAction* running = bob->GetCurrentAction();
    // Clearing deletes b, so the link from the running action has to be cut too, or it would point
    // at a deleted action. The running action is finished as interrupted in the next tick.
    bob->ClearActionQueue();
    EXPECT_EQ(running->GetNext(), nullptr);
    EXPECT_TRUE(bob->GetQueue().empty());
    bob->Tick(0.0f);
    EXPECT_EQ(Trace(), "start a, delete b, tick a, finish! a");
}

TEST_F(HSTActionQueueTest, DumpActionQueueNumbersEveryAction)
{
    bob->AddActions("t_instant[r], t_record[c], t_record[q]", nullptr, false, "dump");
    bob->Tick(0.0f);
    // Numbers count from the running action, which is 0 and marked with ">>". Finished actions
    // count down from -1 and waiting ones up from 1.
    bob->DumpActionQueue();
    EXPECT_TRUE(Logged("  -1: \tt_instant(r) - Prop: (none) from dump"));
    EXPECT_TRUE(Logged(">> 0: \tt_record(c) - Prop: (none) from dump"));
    EXPECT_TRUE(Logged("   1: \tt_record(q) - Prop: (none) from dump"));
}

// ---- Conditions ----


TEST_F(HSTActionQueueTest, ConditionsOfAnActorWithoutGroup)
{
    bob->SetState("happy");
    // Keeps an action running while the queue is empty, which shows that queue_empty looks at
    // waiting actions only.
    bob->AddActions("t_record[running]", nullptr, false, "test");
    bob->Tick(0.0f);
    // Terms combine from left to right, with no precedence for "and". "state = happy or state =
    // sad and !queue_empty" is (true or false) and false, so false; binding "and" first would give
    // true. A blank last term counts as false, which sinks "and" but not "or". The customer
    // questions answer false for a non-customer with or without "!". An action keyword used as a
    // term is true if the action succeeds and false if it fails.
    const ConditionRow rows[] = {
        {"state = happy", true, ""},
        {"state != happy", false, ""},
        {"state happy", false, "State evaluation requires operator (= or !=) and constant. One or both are blank (happy)"},
        {"state = happy extra", false, "statement is invalid. Returning current status of eval (last eval: state=happy"},
        {"or state = happy", true, "or or and operator in condition or state = happy precedes any valid condition"},
        {"state = happy and", false, "Eval variable is blank! Returning false."},
        {"state = happy or", true, "Eval variable is blank! Returning false."},
        {"state = sad or state = happy and queue_empty", true, ""},
        {"state = happy or state = sad and !queue_empty", false, ""},
        {"queue_empty", true, ""},
        {"!queue_empty", false, ""},
        {"queue_empty_i", true, ""},
        {"!queue_empty_i", false, ""},
        {"customer_group_state = WAITING", false, "Evaluating group state logic for actor Bob who isn't a customer. "},
        {"customer_group_state WAITING", false, "Group state evaluation requires operator (= or !=) and constant."},
        {"is_seated", false, "Evaluating is_seated for actor Bob who isn't a customer. "},
        {"!is_seated", false, "Evaluating is_seated for actor Bob who isn't a customer. "},
        {"is_primary_customer", false, "Evaluating is_primary_customer for actor Bob who isn't a customer. "},
        {"refill_hasitems", false, "In evaluation of prop refill state, there was no referenced prop!"},
        {"!refill_has_items", false, "In evaluation of prop refill state, there was no referenced prop!"},
        {"!refill_hasitems", false, "Unknown variable !refill_hasitems used in evaluation."},
        {"prop_state = open", false, "In evaluation of prop state, there was no referenced prop!"},
        {"prop_state open", false, "Prop state evaluation requires operator (= or !=) and constant."},
        {"t_instant[x]", true, ""},
        {"!t_instant[x]", false, ""},
        {"t_fail[x]", false, ""},
        {"!t_fail[x]", true, ""},
        {"T_FAIL[x] or t_instant[y]", true, ""},
        {"unknown_variable", false, "Unknown variable unknown_variable used in evaluation."},
    };
    CheckConditions(*bob, rows);
    // A condition term runs a real action and deletes it; the queue is untouched.
    EXPECT_EQ(QueueForm(*bob), "");
    EXPECT_EQ(bob->GetCurrentAction()->GetParams(), "running");
}

TEST_F(HSTActionQueueTest, ConditionsOfACustomerInAGroup)
{
    HSTActor* second = Spawn("Cust");
    auto* controller = new HSTController;
    level->SetController(controller);
    auto* group = new HSTCustomerGroup(level.get());
    // Order matters: the member added first is the primary customer, so bob is and Cust is not.
    group->AddMember(bob);
    group->AddMember(second);
    group->SetState("WAITING");
    controller->AddCustomerGroup(group);
    HSTTableGroup table;

    // The group has no table yet, so is_seated is false, and prop_state, which a group member
    // looks up through the group's table, finds no prop.
    const ConditionRow rows[] = {
        {"customer_group_state = WAITING", true, ""},
        {"customer_group_state != WAITING", false, ""},
        {"is_primary_customer", true, ""},
        {"!is_primary_customer", false, ""},
        {"is_seated", false, ""},
        {"!is_seated", true, ""},
        {"prop_state = open", false,
         "In evaluation of prop state (deferred to the customer group table), there was no referenced prop!"},
    };
    CheckConditions(*bob, rows);
    EXPECT_TRUE(second->EvaluateCondition("!is_primary_customer"));

    table.seats.push_back(nullptr);
    group->SetTableGroup(&table);
    EXPECT_TRUE(bob->EvaluateCondition("is_seated"));
    // The table group is a local of this test while the group lives on in the controller, so the
    // pointer is taken back before the local goes out of scope.
    group->SetTableGroup(nullptr);
}

TEST_F(HSTActionQueueTest, QueueEmptyOfCallbacks)
{
    bob->AddActions("t_record[running]", bob, false, "test");
    bob->Tick(0.0f);
    // This callback has the same object as the running action, bob. queue_empty_i passes over it
    // and still reports an empty queue, while queue_empty counts it.
    bob->QueueActionSet(new HSTActionCallback(nullptr, nullptr, 0, bob, bob), true, "code");
    EXPECT_TRUE(bob->EvaluateCondition("queue_empty_i"));
    EXPECT_FALSE(bob->EvaluateCondition("queue_empty"));
    // With no object the callback differs from the running action, so it counts for queue_empty_i
    // as well.
    bob->QueueActionSet(new HSTActionCallback(nullptr, nullptr, 0, bob, nullptr), true, "code");
    EXPECT_FALSE(bob->EvaluateCondition("queue_empty_i"));
}

TEST_F(HSTActionQueueTest, TrailingBlankEvaluatesTheLastStatementTwice)
{
    bob->SetState("happy");
    // The blank after the constant brings the same complaint as a stray word would, but the result
    // stays true, whereas "state = happy extra" in the table above gives false.
    EXPECT_TRUE(bob->EvaluateCondition("state = happy "));
    EXPECT_TRUE(Logged("statement is invalid"));
}

} // namespace
