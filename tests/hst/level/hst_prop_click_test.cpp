/*
 * Drives clicks and uses of props through to the actor, customer group or controller they reach. A
 * click on a table or seat is offered to the group at that table first; if the group declines, or
 * for other props, the list of the prop's current state is queued on the player's actor, and the
 * use count stays up until that list ends. Other tests skip the click and call OnActivate on the
 * logic, where true means the use goes no further. The fixture loads its own tables before
 * rebuilding the world, and its raw pointers belong to the world built last.
 */
#include "../world/hst_script_fixture.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/world/hst_actor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsttest {
namespace {

// The world's props, a sink whose state answers clicks with a list, and a register.
const char* kClickProps = R"(Props = {
  { Name = "seat_up", States = "free", ActiveLogic = "seat[sit_idle, sitting]", AccessDir = "UP" },
  { Name = "table", States = "clean,dirty", ActiveLogic = "table" },
  { Name = "oven", States = "idle" },
  { Name = "sink", States = "full,empty" },
  { Name = "till", States = "idle", ActiveLogic = "cashier" },
})";
// Only "full" and "clean" have a list. A sink in "empty", an oven in "idle" and a seat in "free"
// therefore have nothing to queue when clicked.
const char* kClickStates = R"(PropStates = {
  { Name = "full", OnUse = "wait[0.2]", Target = "self" },
  { Name = "empty" },
  { Name = "clean", OnUse = "wait[0.2]", Target = "self" },
  { Name = "dirty" },
  { Name = "free" },
  { Name = "idle" },
})";

// A group that answers clicks and visits as told and keeps what it was asked.
class ClickGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    // The answer decides what follows: true consumes the click, false lets the prop's own list
    // run.
    bool OnClick(hst::HSTProp* prop) override
    {
        clicked.push_back(prop);
        return takesClick;
    }
    // True is handed on by the table's OnActivate, which ends the visitor's use.
    bool RefusesActor(hst::HSTActor* actor) override
    {
        visitors.push_back(actor);
        return refuses;
    }
    void OnMemberStateChanged(const num::HashedName& state) override { events.push_back(state.GetName()); }
    bool takesClick = true;
    bool refuses = false;
    std::vector<hst::HSTProp*> clicked;
    std::vector<hst::HSTActor*> visitors;
    std::vector<std::string> events;
};

// A controller that hears the register's payment before its groups do.
class PayingController : public hst::HSTController {
public:
    using HSTController::HSTController;
    // Records first and then calls the base, which passes the payment on to the groups. Without
    // the base call they would hear nothing.
    void OnPay(const std::string& state) override
    {
        heard.push_back(state);
        HSTController::OnPay(state);
    }
    std::vector<std::string> heard;
};

class HSTPropClickTest : public HSTScriptTest {
protected:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        // The script world's actors and the player's.
        WriteData(hst::HSTActorData::kFile, std::string("Actors = {") + kScriptActorRows +
                                                R"(, { Name = "Me", Groups = "self", BoneRig = "rig1" } })");
        hst::HSTActorData::Instance().Load();
        WriteData(hst::HSTPropData::kFile, kClickProps);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, kClickStates);
        hst::HSTPropStateData::Instance().Load();
        // Comes last because the props and actors placed in the world need the rows loaded above.
        ResetWorld();
    }

    // Fills the pointers again for a new world, where those of the previous one no longer hold.
    // The group sits at the first table group, the one with the fixture's table and seat.
    void OnWorldReset() override
    {
        me = Spawn("Me");
        sink = AddProp("sink", 16, 10);
        till = AddProp("till", 18, 10);
        guests = new ClickGroup(level.get());
        guests->SetTableGroup(Controller().GetTableGroups().at(0).get());
        Controller().AddCustomerGroup(guests);
    }

    // Counts the running action as well as the waiting ones, so the result does not depend on
    // whether the first has already been started.
    size_t QueuedOn(const hst::HSTActor* actor) const
    {
        return actor->GetQueue().size() + (actor->GetCurrentAction() ? 1 : 0);
    }

    hst::HSTActor* me = nullptr;
    hst::HSTProp* sink = nullptr;
    hst::HSTProp* till = nullptr;
    ClickGroup* guests = nullptr;
};

TEST_F(HSTPropClickTest, TheGroupAtATableTakesClicksOnItsTableAndSeats)
{
    struct Case {
        const char* prop;
        bool groupTakes;
        size_t queuedOnMe;
    };
    // The group's "no" lets the table's own use run; the seat has none.
    const Case cases[] = {
        {"table", true, 0},
        {"table", false, 2},
        {"seat", true, 0},
        {"seat", false, 0},
    };
    for (const Case& c : cases) {
        // A fresh world empties the player's queue and the group's click list, so one case cannot
        // add to the next.
        ResetWorld();
        guests->takesClick = c.groupTakes;
        hst::HSTProp* prop = std::string(c.prop) == "table" ? table : seat;
        prop->OnClick({}, false);
        EXPECT_EQ(guests->clicked, std::vector<hst::HSTProp*>{prop}) << c.prop;
        // When the group declines the table's click, two actions are queued: the use itself and
        // the wait[0.2] of "clean".
        EXPECT_EQ(QueuedOn(me), c.queuedOnMe) << c.prop << c.groupTakes;
    }

    // A table no group uses runs its own list.
    ResetWorld();
    guests->SetTableGroup(nullptr);
    table->OnClick({}, false);
    EXPECT_TRUE(guests->clicked.empty());
    EXPECT_EQ(QueuedOn(me), 2u);
}

TEST_F(HSTPropClickTest, OtherClicksSendTheStateTargetToUseThePropUntilItsListEnds)
{
    ASSERT_NE(me, nullptr);
    sink->OnClick({}, false);
    EXPECT_EQ(sink->GetUseCount(), 1);
    ASSERT_EQ(QueuedOn(me), 2u);
    EXPECT_EQ(me->GetQueue().front()->GetObject(), sink) << "the use targets the clicked prop";
    EXPECT_EQ(QueuedOn(bob), 0u);
    // Half a second outlasts the 0.2 second wait, so the list and the use are both finished and
    // the count is back to zero.
    Step(0.5f);
    EXPECT_EQ(QueuedOn(me), 0u);
    EXPECT_EQ(sink->GetUseCount(), 0);

    // No list in this state, and no player to run one: the click does nothing.
    sink->SetState("empty", false);
    sink->OnClick({}, false);
    EXPECT_EQ(sink->GetUseCount(), 0);
    sink->SetState("full", false);
    // From here the pointer to the player must not be used again. The sink is back in "full", so
    // only the lack of an actor stops the click.
    level->RemoveObject(me);
    level->Tick(0.0f);
    sink->OnClick({}, false);
    EXPECT_EQ(sink->GetUseCount(), 0);
    oven->OnClick({}, false);
    EXPECT_EQ(oven->GetUseCount(), 0);
}

// A click queued right after her current action: she does the prop's list before its use ends,
// as for a click queued at the end.
TEST_F(HSTPropClickTest, AUseQueuedNextEndsOnlyOnceItsListIsDone)
{
    ASSERT_NE(me, nullptr);
    for (const bool next : {false, true}) {
        SCOPED_TRACE(next);
        ResetWorld();
        // Keeps her busy, so that queueing next has a current action to go behind. The one frame
        // that follows makes this wait current.
        me->AddActions("wait[0.5]", nullptr, false, "test");
        Step(kScriptFrame);
        ASSERT_NE(me->GetCurrentAction(), nullptr);
        sink->OnClick({}, next);
        ASSERT_EQ(sink->GetUseCount(), 1);
        bool worked = false;
        // The limit of 120 frames makes a list that never ends fail the checks below instead of
        // hanging the test.
        for (int frame = 0; frame < 120 && QueuedOn(me) > 0; ++frame) {
            Step(kScriptFrame);
            const hst::HSTAction* current = me->GetCurrentAction();
            // Only frames in which she does the sink's own wait count. Her earlier wait was queued
            // without an object, so the object check leaves it out.
            if (!current || current->GetObject() != sink || current->GetName() != num::HashedName("wait")) continue;
            worked = true;
            EXPECT_EQ(sink->GetUseCount(), 1) << "the use ended before its list ran";
        }
        // Without this the loop could pass by never meeting the sink's wait at all.
        EXPECT_TRUE(worked);
        EXPECT_EQ(QueuedOn(me), 0u);
        EXPECT_EQ(sink->GetUseCount(), 0);
    }
}

TEST_F(HSTPropClickTest, UsingATableAsksItsGroupAboutTheActor)
{
    hst::HSTPropLogic* logic = table->GetLogic();
    ASSERT_NE(logic, nullptr);
    for (const bool refuses : {false, true}) {
        guests->refuses = refuses;
        guests->visitors.clear();
        EXPECT_EQ(logic->OnActivate(me), refuses);
        EXPECT_EQ(guests->visitors, std::vector<hst::HSTActor*>{me});
    }
    // With no group at the table there is nobody to ask, so the use goes ahead.
    guests->SetTableGroup(nullptr);
    guests->visitors.clear();
    EXPECT_FALSE(logic->OnActivate(me));
    EXPECT_TRUE(guests->visitors.empty());
}

TEST_F(HSTPropClickTest, TheRegisterSendsPaidOnlyWhileAGroupWaitsToPay)
{
    hst::HSTPropLogic* logic = till->GetLogic();
    ASSERT_NE(logic, nullptr);
    // Nobody waits: the use ends at once and nobody hears of it.
    EXPECT_TRUE(logic->OnActivate(me));
    EXPECT_TRUE(guests->events.empty());

    guests->SetState("WAITING_TO_PAY");
    EXPECT_FALSE(logic->OnActivate(me)) << "the register's own use goes on";
    EXPECT_EQ(guests->events, std::vector<std::string>{"paid"});
    // ClickGroup only records the payment and keeps its state, so it still counts as waiting.
    EXPECT_EQ(Controller().CountCustomerGroupsInState("WAITING_TO_PAY"), 1);

    // A level on which no controller was set: the register lets the use go on, even for a null
    // actor.
    hst::HSTLevel bare;
    hst::HSTProp* lone = AddTestProp(bare, "till", 1, 1);
    ASSERT_NE(lone, nullptr);
    ASSERT_NE(lone->GetLogic(), nullptr);
    EXPECT_FALSE(lone->GetLogic()->OnActivate(nullptr));
}

TEST_F(HSTPropClickTest, ASeatGivesTheSeatedPose)
{
    ASSERT_NE(cust, nullptr);
    // The tile must be the seat's, since OccupySeatAtTile looks for a seat where the actor stands.
    // The seat's first parameter becomes the pose prefix, the second the suffix.
    cust->SetTile(11, 9);
    cust->OccupySeatAtTile();
    EXPECT_EQ(cust->GetPosePrefix(), "sit_idle");
    EXPECT_EQ(cust->GetPoseSuffix(), "sitting");
}

} // namespace
} // namespace hsttest

namespace hsttest {
namespace {

TEST_F(HSTPropClickTest, TheRegisterPaysThroughTheControllersHook)
{
    hst::HSTLevel shop;
    // This level gets its own controller, so the payment can be followed from OnPay to the group
    // without the fixture's guests taking part.
    auto* controller = new PayingController(&shop);
    shop.SetController(controller);
    hst::HSTProp* register_ = AddTestProp(shop, "till", 1, 1);
    ASSERT_TRUE(register_ && register_->GetLogic());
    auto* payer = new ClickGroup(&shop);
    controller->AddCustomerGroup(payer);
    EXPECT_TRUE(register_->GetLogic()->OnActivate(me));
    EXPECT_TRUE(controller->heard.empty()) << "nobody waits to pay";

    payer->SetState("WAITING_TO_PAY");
    EXPECT_FALSE(register_->GetLogic()->OnActivate(me));
    // One "paid" in both lists shows that the register went through the virtual OnPay and that the
    // base passed it on once.
    EXPECT_EQ(controller->heard, std::vector<std::string>{"paid"});
    EXPECT_EQ(payer->events, std::vector<std::string>{"paid"});
}

} // namespace
} // namespace hsttest
