#include "hst_script_fixture.h"

#include <gtest/gtest.h>

#include "hst/world/hst_action.h"

namespace hsttest {
namespace {

using HSTScriptFixtureTest = HSTScriptTest;

// The world every script row starts from, and the row runner's own rules.
TEST_F(HSTScriptFixtureTest, EveryRowStartsOnTheSameWorld)
{
    RunScriptRows({
        // Six frames: a queued action starts after the running one ticked, so b ticks five times.
        {"t_instant[a], t_record[b]", 0.1f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Trace(), "start a, finish a, start b, tick b, tick b, tick b, tick b, tick b");
             ASSERT_NE(t.bob->GetCurrentAction(), nullptr);
             EXPECT_EQ(t.bob->GetCurrentAction()->GetParams(), "b");
         }},
        {"@Cust, t_record[c], %Cara, t_instant[d]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(t.bob->GetCurrentAction(), nullptr);
             ASSERT_NE(t.cust->GetCurrentAction(), nullptr);
             EXPECT_EQ(t.cara->GetCurrentAction(), nullptr);
             EXPECT_EQ(Trace(), "start d, finish d, start c");
         }},
        {"no_such_keyword[x]", 0.0f, "Unable to create object no_such_keyword", nullptr},
    });
    // What the rows can rely on.
    EXPECT_EQ(level->GetWaypointList(hst::HSTWP::kQueueSpot).size(), 1u);
    EXPECT_EQ(Controller().FindCustomerGroupOfActor(cara), group);
    EXPECT_EQ(group->GetLeader(), cust);
    EXPECT_TRUE(Controller().HasInventoryItem(num::HashName("tea")));
    std::vector<hst::HSTProp*> seats;
    level->FindSeatsAtTile(11, 10, seats);
    EXPECT_EQ(seats.size(), 1u);
}

} // namespace
} // namespace hsttest
