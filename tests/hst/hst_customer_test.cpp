/*
 * Checks a customer group mostly on its own, without a controller spawning it. Init looks up the
 * group's record and its logic and sets the patience timer from the record's wait; hearts are then
 * worked out from the share of that timer still left. When patience runs out, the tick sends the
 * members to FAILURE and closes the bubble, and the group takes over its members' state once they
 * all agree.
 */
#include "hst/hst_actor.h"
#include "hst/hst_actor_tables.h"
#include "hst/hst_bubble.h"
#include "hst/hst_customer.h"
#include "hst_world_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace hsttest {
namespace {

// A group whose members wait whenever the test says so.
class WaitingGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    // Replaces the question that decides whether patience runs, so a test can start and stop the
    // waiting without bringing actors into a waiting state.
    bool IsAnyMemberWaiting() const override { return waiting; }
    bool waiting = true;
};

class HSTCustomerGroupTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        WriteData(hst::HSTCustomerGroupData::kFile, R"(Customers = {
  { Name = "couple", WaitCycle = 10, Logic = "sitdown[1]", LowPatienceThreshold = 2 },
  { Name = "lost", Logic = "wander[1]" },
})");
        WriteData(hst::HSTCustomerLogicData::kFile, R"(CustomerLogic = { { Name = "sitdown", OnStart = "idle" } })");
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTCustomerLogicData::Instance().Load();
        testsupport::LogCapture::Clear();
    }

    // The fraction of the patience left.
    static void SetLeft(hst::HSTCustomerGroup& group, float left)
    {
        // With a duration of 10 s a fraction of 0.46 leaves 4.6 s, and one of the five hearts
        // stands for 2 s.
        group.GetPatience().duration = 10.0f;
        group.GetPatience().remaining = 10.0f * left;
    }
};

TEST_F(HSTCustomerGroupTest, InitTakesRecordAndLogicOrLogs)
{
    hst::HSTCustomerGroup group(level.get());
    EXPECT_EQ(group.GetState().GetName(), "START");
    // The record is found whatever the case of the name, while the type name keeps the spelling
    // that was passed in.
    EXPECT_TRUE(group.Init("COUPLE", "table"));
    EXPECT_EQ(group.GetTypeName(), "COUPLE");
    ASSERT_NE(group.GetLogic(), nullptr);
    EXPECT_EQ(group.GetLogic()->OnStart, "idle");
    EXPECT_EQ(group.GetServiceProp(), num::HashedName("table"));
    EXPECT_EQ(group.GetPatienceHearts(), 5);

    hst::HSTCustomerGroup unknown(level.get());
    EXPECT_FALSE(unknown.Init("crowd", "table"));
    EXPECT_TRUE(Logged("Invalid customer group crowd"));
    hst::HSTCustomerGroup noLogic(level.get());
    EXPECT_FALSE(noLogic.Init("lost", "table"));
    EXPECT_TRUE(Logged("Invalid customer logic wander in group lost"));
    // A level without a controller makes Init fail even for a group whose record and logic both
    // exist.
    hst::HSTLevel bare;
    hst::HSTCustomerGroup noController(&bare);
    EXPECT_FALSE(noController.Init("couple", "table"));
}

TEST_F(HSTCustomerGroupTest, DifficultyScalesTheWait)
{
    // The record's wait of 10 s becomes 12 at difficulty 0 and 8 at difficulty 2; difficulty 7,
    // outside the known ones, leaves it as it is. Difficulty has to be set before Init, which does
    // the scaling.
    for (const auto& [difficulty, wait] : {std::pair{0, 12.0f}, {1, 10.0f}, {2, 8.0f}, {7, 10.0f}}) {
        level->SetDifficulty(difficulty);
        hst::HSTCustomerGroup group(level.get());
        ASSERT_TRUE(group.Init("couple", "table"));
        // The scaled wait belongs to this group alone. If the shared record were changed, the
        // second row would start from 12 instead of 10.
        EXPECT_FLOAT_EQ(group.GetInfo().WaitCycle, wait) << difficulty;
        EXPECT_FLOAT_EQ(group.GetPatience().remaining, wait) << difficulty;
    }
}

TEST_F(HSTCustomerGroupTest, HeartsAtTheirLimits)
{
    struct Case {
        float left;
        int32_t hearts;
    };
    // A heart counts until it is fully used up, so left x 5 is rounded up: 0.81 gives 4.05 and
    // shows 5, while 0.8 gives exactly 4. Even 0.01 still shows one heart, and values outside 0 to
    // 1 are held to 0 and 5.
    const Case cases[] = {{1.0f, 5}, {0.81f, 5}, {0.8f, 4}, {0.6f, 3}, {0.41f, 3}, {0.4f, 2}, {0.2f, 1},
                          {0.01f, 1}, {0.0f, 0}, {-0.5f, 0}, {1.5f, 5}};
    hst::HSTCustomerGroup group(level.get());
    for (const Case& c : cases) {
        SetLeft(group, c.left);
        EXPECT_EQ(group.GetPatienceHearts(), c.hearts) << c.left;
    }
}

TEST_F(HSTCustomerGroupTest, AddPatienceRoundsToHalfHeartsAndStaysInRange)
{
    struct Case {
        float left;
        int32_t add;
        float result;
    };
    // In seconds, 0.46 plus one heart is 4.6 + 2 = 6.6 and ends on 7, a whole number of 1 s half
    // hearts. Taking a heart from 0.08 stops at 0, adding one to 0.95 stops at full, and empty
    // patience given nothing stays empty.
    const Case cases[] = {{0.46f, 1, 0.7f}, {0.46f, 0, 0.6f}, {0.08f, -1, 0.0f}, {0.95f, 1, 1.0f}, {0.0f, 0, 0.0f}};
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    for (const Case& c : cases) {
        SetLeft(group, c.left);
        group.AddPatience(c.add);
        EXPECT_NEAR(group.GetPatience().remaining, 10.0f * c.result, 1e-4f) << c.left << " " << c.add;
    }
}

TEST_F(HSTCustomerGroupTest, PatienceRunsOnlyWhileWaitingAndNeverBelowZero)
{
    WaitingGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    hst::HSTActor a(level.get());
    group.AddMember(&a);
    group.SetBubble(new hst::HSTBubble(level.get()));
    group.waiting = false;
    group.Tick(3.0f);
    EXPECT_FLOAT_EQ(group.GetPatience().remaining, 10.0f);
    group.waiting = true;
    // 10 - 2.1 leaves 7.9 s, or 3.95 hearts, shown as 4. Three full hearts take 6 s of that, so
    // the current one has 1.9 s left; 4 hearts is still above the low threshold of 2.
    group.Tick(2.1f);
    EXPECT_EQ(group.GetPatienceHearts(), 4);
    EXPECT_NEAR(group.GetHeartTimeLeft(), 1.9f, 1e-4f);
    EXPECT_FALSE(group.IsPatienceLow());
    group.Tick(50.0f);
    EXPECT_FLOAT_EQ(group.GetPatience().remaining, 0.0f);
    // Only waiting that used up patience is counted: 10 s, not the 52.1 s ticked.
    EXPECT_FLOAT_EQ(group.GetWaitedTime(), 10.0f);
    EXPECT_TRUE(group.IsPatienceLow());
    EXPECT_EQ(group.GetMemberState(&a), num::HashedName("FAILURE"));
    EXPECT_EQ(group.GetBubble()->GetState(), hst::HSTBubble::kStateClosing);
    group.Tick(1.0f);
    EXPECT_FLOAT_EQ(group.GetPatience().remaining, 0.0f);
    EXPECT_EQ(group.SyncState(), num::HashedName("failure"));
}

TEST_F(HSTCustomerGroupTest, StateFollowsMembersOnceTheyAgree)
{
    hst::HSTCustomerGroup group(level.get());
    hst::HSTActor a(level.get());
    hst::HSTActor b(level.get());
    hst::HSTActor stranger(level.get());
    group.AddMember(&a);
    group.AddMember(&b);
    group.SetMemberState(&a, "WAITING");
    // An actor that is not a member is ignored: setting its state has no effect on the group, and
    // asking for it gives an empty name.
    group.SetMemberState(&stranger, "DONE");
    // One member waits and the other does not, so the group keeps its own state until both agree.
    EXPECT_EQ(group.SyncState().GetName(), "START");
    group.SetMemberState(&b, "waiting");
    EXPECT_EQ(group.SyncState(), num::HashedName("WAITING"));
    EXPECT_EQ(group.GetMemberState(&stranger), num::HashedName());
}

TEST_F(HSTCustomerGroupTest, NeedsAndOwnedProps)
{
    hst::HSTCustomerGroup group(level.get());
    group.GetNeeds() = {"cake", "Tea"};
    EXPECT_TRUE(group.HasNeed(num::HashedName("TEA").GetHash()));
    EXPECT_FALSE(group.HasNeed(num::HashedName("bread").GetHash()));
    EXPECT_FALSE(group.HasNeed(-1));

    hst::HSTProp* table = AddProp("table", 1, 1);
    hst::HSTProp* seat = AddProp("seat_up", 1, 2);
    hst::HSTProp* other = AddProp("seat_down", 4, 4);
    hst::HSTTableGroup tables;
    tables.table = table;
    tables.seats = {seat};
    // Ownership comes only from the table group: before one is set nothing is owned, afterwards
    // its table and its seats are.
    EXPECT_FALSE(group.OwnsProp(table));
    group.SetTableGroup(&tables);
    EXPECT_TRUE(group.OwnsProp(table));
    EXPECT_TRUE(group.OwnsProp(seat));
    EXPECT_FALSE(group.OwnsProp(other));
    EXPECT_FALSE(group.OwnsProp(nullptr));
    // No bubble was set on this group, so closing has to cope with there being none.
    group.CloseBubble();
}

} // namespace
} // namespace hsttest
