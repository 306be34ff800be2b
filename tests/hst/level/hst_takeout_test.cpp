// The take-out counter ("table_takeout"): a table of its own that take-out groups are known by;
// a take-out customer queues at the queue spot, takes the counter as the group's table there
// and is served at it.
#include "../world/hst_customer_fixture.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

class HSTTakeoutTest : public HSTCustomerTest {
public:
    void SetUp() override
    {
        HSTCustomerTest::SetUp();
        // The tables are loaded again: nothing may hold their old records. Walks time
        // themselves by the level's clock, which moves with the steps.
        level.reset();
        UseStepClock();
        // The fixture's counter, now with the framework's own take-out logic.
        WriteData(hst::HSTPropData::kFile, CustomerProps("table_takeout"));
        hst::HSTPropData::Instance().Load();
        // A take-out customer who walks to the queue and waits there to be served.
        WriteData(hst::HSTCustomerLogicData::kFile, std::string(kCustomerLogic).insert(
                                                        std::string(kCustomerLogic).rfind('}'), R"(,
  { Name = "takeaway", OnStartTakeout = "go_cashier, service", OnFullOrderDelivered = "t_record[full]",
    OnWorkDone = "t_record[done]", OnPay = "t_record[pay]", OnFailure = "t_record[fail]" } )"));
        WriteData(hst::HSTCustomerGroupData::kFile,
                  std::string(kCustomerGroups)
                      .insert(std::string(kCustomerGroups).rfind('}'),
                              R"(  { Name = "takeaway", WaitCycle = 30, Logic = "takeaway[1]", Actors = "Cust" },
)"));
        hst::HSTCustomerLogicData::Instance().Load();
        hst::HSTCustomerGroupData::Instance().Load();
        ResetWorld();
    }
};

TEST_F(HSTTakeoutTest, TheCounterIsATakeoutTableWithoutSeats)
{
    hst::HSTPropLogic* logic = counter->GetLogic();
    ASSERT_NE(logic, nullptr);
    EXPECT_TRUE(logic->IsTakeout());
    EXPECT_EQ(logic->GetUseTileOffset(), 0);
    // The plain table and the seat are not take-out props.
    EXPECT_FALSE(corner->GetLogic()->IsTakeout());
    EXPECT_FALSE(cornerSeats[0]->GetLogic()->IsTakeout());
    hst::HSTTableGroup* tables = TablesOf(counter);
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(tables->seats.empty());
    EXPECT_FALSE(tables->inUse);
}

// Queued at the spot, the customer waits with the counter as the group's table; one delivery
// completes the order at once and the customer goes to pay.
TEST_F(HSTTakeoutTest, ACustomerQueuesAtTheSpotAndIsServedAtTheCounter)
{
    // Customers come in six tiles left of the queue spot.
    level->AddSpawnTile(24, 30);
    auto* group = new hst::HSTCustomerGroup(level.get());
    Controller().AddCustomerGroup(group);
    ASSERT_TRUE(group->Init("takeaway", "counter")) << Log();
    EXPECT_TRUE(group->IsTakeout());
    ASSERT_EQ(group->GetMembers().size(), 1u);
    hst::HSTActor* customer = group->GetLeader();
    EXPECT_EQ(group->GetTableGroup(), nullptr);

    const hst::HSTWP* spot = level->GetWaypointList(num::HashedName("QUEUE_SPOT")).front();
    // The controller's level is not running here: the group follows its member by hand.
    for (int i = 0; i < 400 && group->SyncState() != num::HashedName("WAITING"); ++i) Step(0.1f);
    ASSERT_EQ(group->GetState(), num::HashedName("WAITING")) << Queued(customer) << "\n" << Log();
    EXPECT_EQ(customer->GetTileX(), spot->GetTileX());
    EXPECT_EQ(customer->GetTileY(), spot->GetTileY());
    EXPECT_EQ(group->GetTableGroup(), TablesOf(counter));
    EXPECT_EQ(group->GetTableProp(), counter);
    EXPECT_TRUE(group->IsAnyMemberWaiting());

    Controller().ClearInventory();
    ASSERT_TRUE(AddItem(group->GetNeeds().front()));
    EXPECT_TRUE(group->OnService(bob));
    EXPECT_TRUE(group->GetNeeds().empty());
    EXPECT_TRUE(group->IsWorkCompleted());
    EXPECT_EQ(group->GetWorksCompleted(), 1);
    // Glad, done and off to pay, where the payment completes the group.
    EXPECT_EQ(Queued(customer), "t_record:full t_record:done t_record:pay internalcallback");
}

} // namespace
} // namespace hsttest
