// Level 1 on the salon's rules, played headless to its end by the scripted player of
// zel_stage_player.h (1/30 s frames, seeded randoms, clicks on the shelves, the clients and the
// register): every client orders a quick wash, gets its shampoo and then its towel one order at
// a time, is worked on, queues and pays; the score and the end-of-level counters follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/rules/zel_data.h"
#include "hst/data/hst_profile.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

class ZELRulesLevel1Test : public ZELStagePlayerTest {};

// Where a state first shows on a group's road; the road's end when never.
std::vector<std::string>::const_iterator FirstOf(const std::vector<std::string>& road, const char* state)
{
    return std::find(road.begin(), road.end(), state);
}

TEST_F(ZELRulesLevel1Test, EachClientOrdersAQuickWashItemByItemIsServedQueuesAndPays)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    DemoResult r;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Rules", false, r));
    ASSERT_TRUE(r.salonRules) << "level 1 ran on the framework's controller or groups";
    ASSERT_GE(r.entered, 3);
    ASSERT_EQ(r.roads.size(), static_cast<size_t>(r.entered));
    ASSERT_EQ(r.orders.size(), r.roads.size());
    ASSERT_EQ(r.waited.size(), r.roads.size());
    ASSERT_EQ(r.largestOrder.size(), r.roads.size());

    const std::vector<std::string> quickWash = {"env1_shampoo", "env1_towel"};
    for (size_t i = 0; i < r.roads.size(); ++i) {
        const std::vector<std::string>& road = r.roads[i];
        SCOPED_TRACE("group " + std::to_string(i) + ": " + testing::PrintToString(road) + " orders " +
                     testing::PrintToString(r.orders[i]) + (r.waited[i] ? " (waited on the sofa)" : ""));
        // One item an order: the shampoo, and only once it is in, the towel.
        EXPECT_EQ(r.orders[i], quickWash);
        EXPECT_EQ(r.largestOrder[i], 1u);
        // Waits to be served, then queues and pays at the register.
        const auto waiting = FirstOf(road, "WAITING");
        const auto toPay = FirstOf(road, "WAITING_TO_PAY");
        const auto paid = FirstOf(road, "PAID");
        ASSERT_NE(waiting, road.end());
        ASSERT_NE(toPay, road.end());
        ASSERT_NE(paid, road.end());
        EXPECT_LT(waiting, toPay);
        EXPECT_LT(toPay, paid);
        EXPECT_EQ(FirstOf(road, "FAILURE"), road.end());
    }
    EXPECT_EQ(r.itemsServed.at("env1_shampoo"), r.entered);
    EXPECT_EQ(r.itemsServed.at("env1_towel"), r.entered);

    // The end: nobody lost, the score kept as the record with its stars, the register counted
    // at most once a paying client, the profile's highest stage past level 1.
    EXPECT_EQ(r.served, r.entered);
    EXPECT_EQ(r.lost, 0);
    EXPECT_GT(r.score, 0);
    EXPECT_GE(r.stars, 1);
    EXPECT_EQ(r.recordScore, r.score);
    EXPECT_EQ(r.recordServed, r.served);
    EXPECT_EQ(r.recordLost, 0);
    EXPECT_TRUE(r.passed);
    EXPECT_GE(r.registerUses, 1);
    EXPECT_LE(r.registerUses, r.served);
    EXPECT_GE(r.highestLevel, 2);
    EXPECT_TRUE(profile->IsStageUnlocked("STAGE_2"));
}

// Every shampoo order counts a use of the shelf that hands it out. After the day the progress
// screen counts those uses into the shampoo group's first level, held at its UsesRequired, and
// unlocks it there; the second level gains only once the first is unlocked, on a later day.
TEST_F(ZELRulesLevel1Test, TheDaysShampooOrdersUnlockTheGroupsFirstLevelAtItsUsesRequired)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const ZELUpgradeProgressInfo* first = ZELUpgradeProgressData::Get().FindLevel("shampoo", 1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->keyword.GetName(), "shampoo_level_1");
    DemoResult r;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Progress", false, r));
    const int32_t orders = r.itemsServed.count("env1_shampoo") ? r.itemsServed.at("env1_shampoo") : 0;
    ASSERT_GE(orders, first->usesRequired) << "level 1's clients alone open the better shampoo";
    EXPECT_TRUE(r.progressShown);
    EXPECT_EQ(r.shampooUses, first->usesRequired) << "the surplus past the first level is not kept";
    EXPECT_EQ(r.shampooLevel1, 1);
    EXPECT_EQ(r.shampooLevel2, 0);
    EXPECT_EQ(r.modes.end() - std::find(r.modes.begin(), r.modes.end(), "upgrade_progress"), 2)
        << "the progress screen comes between play and the end screen: " << testing::PrintToString(r.modes);
}

} // namespace
