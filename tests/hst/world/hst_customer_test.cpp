/*
 * Drives a customer group through its whole stay: set-up from a data record, seating or queueing,
 * waiting on patience, ordering, paying, and leaving happy or angry. Most tests call Init, push
 * states onto the members and then call SyncState or Tick, because the group changes its own state
 * once its members agree and reacts to that change with bubbles, table items, payments and
 * departures. The level, its controller and the named props come from the fixture. The upgrade
 * system, the data tables, the random generators and the log outlast a single group, so tests that
 * depend on them clear, seed or reload them before the group is set up.
 */
#include "core/timer.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst_customer_fixture.h"

#include "core/random.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_obj.h"

#include <gtest/gtest.h>

#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_upgrade_system.h"

#include <set>
#include <string>
#include <vector>

namespace hsttest {
namespace {

using HSTCustomerGroupTest = HSTCustomerTest;

// Init finds the record whether the name is given as "COUPLE" or "couple", which the other tests
// use. A group is already in START before Init, and a successful Init leaves it with all five
// hearts.
TEST_F(HSTCustomerGroupTest, InitTakesRecordAndLogicOrLogs)
{
    hst::HSTCustomerGroup group(level.get());
    EXPECT_EQ(group.GetState().GetName(), "START");
    EXPECT_TRUE(group.Init("COUPLE", "table"));
    EXPECT_EQ(group.GetTypeName(), "COUPLE");
    ASSERT_NE(group.GetLogic(), nullptr);
    EXPECT_EQ(group.GetLogic()->OnStart, "t_record[start]");
    EXPECT_EQ(group.GetServiceProp(), num::HashedName("table"));
    EXPECT_EQ(group.GetPatienceHearts(), 5);

    // Three ways for Init to return false: no record of that name, a record naming a logic that
    // cannot be found, and a level without a controller. The first two must also name the culprit
    // in the log; for the last one the return value alone is checked.
    hst::HSTCustomerGroup unknown(level.get());
    EXPECT_FALSE(unknown.Init("crowd", "table"));
    EXPECT_TRUE(Logged("Invalid customer group crowd"));
    hst::HSTCustomerGroup noLogic(level.get());
    EXPECT_FALSE(noLogic.Init("lost", "table"));
    EXPECT_TRUE(Logged("Invalid customer logic wander in group lost"));
    hst::HSTLevel bare;
    hst::HSTCustomerGroup noController(&bare);
    EXPECT_FALSE(noController.Init("couple", "table"));
}

// The record waits 10 seconds. Difficulty 0 stretches that to 12, difficulty 2 cuts it to 8, and a
// value outside the known ones, such as 7, counts as normal and keeps 10.
TEST_F(HSTCustomerGroupTest, DifficultyScalesTheWait)
{
    // The first pair spells out its type so that the list's element type can be deduced; the plain
    // braces after it are converted to that type.
    for (const auto& [difficulty, wait] : {std::pair{0, 12.0f}, {1, 10.0f}, {2, 8.0f}, {7, 10.0f}}) {
        ResetWorld();
        // Set before Init, because the wait is already scaled and the patience already filled when
        // Init returns.
        level->SetDifficulty(difficulty);
        hst::HSTCustomerGroup group(level.get());
        ASSERT_TRUE(group.Init("couple", "table"));
        EXPECT_FLOAT_EQ(group.GetInfo().WaitCycle, wait) << difficulty;
        EXPECT_FLOAT_EQ(group.GetPatience().remaining, wait) << difficulty;
    }
}

// A group set up after the salon bought upgrades: its table's local effect first, then the
// active global ones, on its own copy of the record; the table of records stays as it was.
TEST_F(HSTCustomerGroupTest, SetUpTakesTheTablesLocalEffectAndTheActiveGlobalOnes)
{
    // Effects are stored with a number at the end but switched on without it: "calm" reaches
    // calm1, and "cosy" reaches both cosy1 and cosy2. The third entry is meant for "solo", so
    // applying it to a couple shows how a local effect treats its who.
    WriteData(hst::HSTUpgradeEffectData::kFile, R"(UpgradeEffects = {
        { Name = "calm1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "scale 1.5" },
        { Name = "cosy1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "add 2" },
        { Name = "cosy2", AffectsWhere = "customers", AffectsWho = "solo", AffectsWhat = "WaitCycle", AffectsHow = "add 100" } })");
    hst::HSTUpgradeEffectData::Instance().Load();
    hst::HSTUpgradeSystem& upgrades = hst::HSTUpgradeSystem::Instance();
    // The upgrade system is one instance for the whole process, so effects left on by earlier code
    // would change the sum below.
    upgrades.ClearEffects();
    upgrades.SetGlobalEffect("calm", true);
    ResetWorld();
    level->SetDifficulty(1);
    std::vector<hst::HSTProp*> tables;
    level->FindProps(num::HashedName("table"), tables);
    ASSERT_FALSE(tables.empty());
    // Every table gets the effect, so the result does not depend on which one the party is given.
    for (hst::HSTProp* table : tables) table->SetLocalEffectName("cosy");
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    // Cleared before the checks: the group must hold its changed wait itself and not ask the
    // upgrade system again. The order of effects shows in the number, since scaling first would
    // give 10 x 1.5 + 102 = 117.
    upgrades.ClearEffects();
    // (10 + 2 + 100: a local effect ignores its who) x 1.5; normal difficulty keeps it.
    EXPECT_FLOAT_EQ(group.GetInfo().WaitCycle, 168.0f);
    // The shared record still says 10, so the next party starts from the plain value.
    EXPECT_FLOAT_EQ(hst::HSTCustomerGroupData::Instance().Find("couple")->WaitCycle, 10.0f);
}

// Hearts are the share of patience left times five, rounded up: 0.81 is 4.05 and shows 5, while
// exactly 0.8 shows 4. A sliver such as 0.01 still shows one heart, so zero hearts means nothing
// is left. Shares below 0 or above 1 are held to 0 and 5.
TEST_F(HSTCustomerGroupTest, HeartsAtTheirLimits)
{
    struct Case {
        float left;
        int32_t hearts;
    };
    const Case cases[] = {{1.0f, 5}, {0.81f, 5}, {0.8f, 4}, {0.6f, 3}, {0.41f, 3}, {0.4f, 2}, {0.2f, 1},
                          {0.01f, 1}, {0.0f, 0}, {-0.5f, 0}, {1.5f, 5}};
    hst::HSTCustomerGroup group(level.get());
    for (const Case& c : cases) {
        SetLeft(group, c.left);
        EXPECT_EQ(group.GetPatienceHearts(), c.hearts) << c.left;
    }
}

// The cases in hearts: 0.46 is 2.3 hearts, and adding one gives 3.3, which ends at 3.5 or 0.7 of
// the wait. Adding zero is not idle, it fills the 2.3 up to 3.0. An empty patience stays empty
// when zero is added, and the ends hold: 0.4 minus 1 stops at 0, 4.75 plus 1 at 5.
TEST_F(HSTCustomerGroupTest, AddPatienceRoundsToHalfHeartsAndStaysInRange)
{
    struct Case {
        float left;
        int32_t add;
        float result;
    };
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
    // WaitingGroup lets the test switch waiting on and off by hand, so no member has to reach a
    // waiting action first.
    WaitingGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    hst::HSTActor a(level.get());
    group.AddMember(&a);
    group.SetBubble(new hst::HSTBubble(level.get()));
    group.waiting = false;
    group.Tick(3.0f);
    EXPECT_FLOAT_EQ(group.GetPatience().remaining, 10.0f);
    group.waiting = true;
    // Ten seconds over five hearts make two seconds a heart. After 2.1 seconds 7.9 are left: four
    // hearts, the fourth with 7.9 - 6 = 1.9 seconds to go.
    group.Tick(2.1f);
    EXPECT_EQ(group.GetPatienceHearts(), 4);
    EXPECT_NEAR(group.GetHeartTimeLeft(), 1.9f, 1e-4f);
    EXPECT_FALSE(group.IsPatienceLow());
    // Far more time than is left. Patience stops at 0 and the waited time at the full 10 seconds,
    // not at 52.1. The same tick sets the members to FAILURE and starts closing the bubble.
    group.Tick(50.0f);
    EXPECT_FLOAT_EQ(group.GetPatience().remaining, 0.0f);
    EXPECT_FLOAT_EQ(group.GetWaitedTime(), 10.0f);
    EXPECT_TRUE(group.IsPatienceLow());
    EXPECT_EQ(group.GetMemberState(&a), num::HashedName("FAILURE"));
    EXPECT_EQ(group.GetBubble()->GetState(), hst::HSTBubble::kStateClosing);
    group.Tick(1.0f);
    EXPECT_FLOAT_EQ(group.GetPatience().remaining, 0.0f);
    // SyncState needs agreement, so this also shows that the members seated by Init were failed
    // along with the one added by hand.
    EXPECT_EQ(group.SyncState(), num::HashedName("failure"));
}

// The group keeps its old state while one member lags behind, here b still in START, and takes the
// new one once both match. State names compare without regard to case, so "WAITING" and "waiting"
// agree.
TEST_F(HSTCustomerGroupTest, StateFollowsMembersOnceTheyAgree)
{
    hst::HSTCustomerGroup group(level.get());
    hst::HSTActor a(level.get());
    hst::HSTActor b(level.get());
    hst::HSTActor stranger(level.get());
    group.AddMember(&a);
    group.AddMember(&b);
    group.SetMemberState(&a, "WAITING");
    // Setting a state for an actor outside the group has no effect: it does not count in the
    // agreement, and asking for it later gives the empty name.
    group.SetMemberState(&stranger, "DONE");
    EXPECT_EQ(group.SyncState().GetName(), "START");
    group.SetMemberState(&b, "waiting");
    EXPECT_EQ(group.SyncState(), num::HashedName("WAITING"));
    EXPECT_EQ(group.GetMemberState(&stranger), num::HashedName());
}

// Needs are matched by the hash of their name, ignoring case, so "Tea" answers to "TEA"; -1
// matches nothing. Props are owned through the table group: before one is set even the table is
// foreign, and afterwards the table and its seats belong while a loose seat or null does not.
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
    EXPECT_FALSE(group.OwnsProp(table));
    group.SetTableGroup(&tables);
    EXPECT_TRUE(group.OwnsProp(table));
    EXPECT_TRUE(group.OwnsProp(seat));
    EXPECT_FALSE(group.OwnsProp(other));
    EXPECT_FALSE(group.OwnsProp(nullptr));
    // No bubble was set in this test, so closing one has to cope with there being none.
    group.CloseBubble();
}

// The fewest and the most members over many draws of the party size.
TEST_F(HSTCustomerGroupTest, SeatingFillsTheFrontSeatsOfATableGroupNoLargerThanIt)
{
    // Collects the party sizes seen. One draw proves nothing about the range, so the loop runs
    // over 24 seeds and the limits are checked at the end.
    std::set<size_t> sizes;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        ResetWorld();
        // Must come before Init, which draws the party size; seeding afterwards would leave the
        // size to whatever ran before.
        num::ResetRandomForTests(seed);
        hst::HSTCustomerGroup group(level.get());
        ASSERT_TRUE(group.Init("couple", "table"));
        const auto& members = group.GetMembers();
        sizes.insert(members.size());
        hst::HSTTableGroup* tables = TablesOf(corner);
        ASSERT_EQ(group.GetTableGroup(), tables);
        EXPECT_TRUE(tables->inUse);
        EXPECT_FALSE(group.IsTakeout());
        // Rows 21, 21, then 19: the earlier of two front seats first.
        const hst::HSTProp* order[] = {cornerSeats[1], cornerSeats[2], cornerSeats[0]};
        // Members take the seats in this order and start half a second apart, at 0, 0.5 and 1
        // second, so they do not enter as one clump. Both actions are queued at once: "start" aims
        // at the member's own seat, "arrive" at the table they share.
        for (size_t k = 0; k < members.size(); ++k) {
            EXPECT_EQ(members[k].seat, order[k]) << k;
            EXPECT_EQ(members[k].state, num::HashedName("new"));
            EXPECT_FLOAT_EQ(members[k].actor->GetStartDelay(), 0.5f * static_cast<float>(k));
            const auto& queue = members[k].actor->GetQueue();
            ASSERT_EQ(queue.size(), 2u);
            EXPECT_EQ(queue[0]->GetParams(), "start");
            EXPECT_EQ(queue[0]->GetObject(), order[k]);
            EXPECT_EQ(queue[1]->GetParams(), "arrive");
            EXPECT_EQ(queue[1]->GetObject(), corner);
        }
        // One need for each member, so the order grows with the party.
        EXPECT_EQ(group.GetNeeds(), std::vector<std::string>(members.size(), "cake"));
        EXPECT_EQ(Controller().GetGroupsEntered(), 1);
    }
    // A std::set is sorted, so its first element is the smallest party and its last the largest.
    EXPECT_EQ(*sizes.begin(), 2u);
    EXPECT_EQ(*sizes.rbegin(), 3u);

    // A seat that cannot be used is passed over.
    ResetWorld();
    // Takes the second front seat out of use. The second member then gets the back seat,
    // cornerSeats[0], which would otherwise go to a third.
    cornerSeats[2]->SetState("unusable_seat", 0);
    num::ResetRandomForTests(3);
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    EXPECT_EQ(group.GetMembers()[0].seat, cornerSeats[1]);
    EXPECT_EQ(group.GetMembers()[1].seat, cornerSeats[0]);
}

// A party looks like friends, not twins: members wear different actor records while the group's
// list has one nobody of the party wears yet; the third of three with two records repeats one.
TEST_F(HSTCustomerGroupTest, APartysMembersWearDifferentRecordsWhileTheListHasThem)
{
    std::set<size_t> sizes;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        ResetWorld();
        // Both random generators are seeded, so a failing seed reported by SCOPED_TRACE can be
        // repeated.
        num::SeedRand15(seed);
        num::ResetRandomForTests(seed);
        hst::HSTCustomerGroup group(level.get());
        ASSERT_TRUE(group.Init("couple", "table"));
        const auto& members = group.GetMembers();
        // The check below wants two different records worn, which a party of one could not
        // satisfy.
        ASSERT_GE(members.size(), 2u);
        sizes.insert(members.size());
        std::set<std::string> worn;
        for (const auto& member : members) worn.insert(member.actor->GetData());
        // The same set fits both sizes: two members wear one record each, and with three the
        // repeated one vanishes in the set.
        EXPECT_EQ(worn, (std::set<std::string>{"Cust", "Cara"}));
    }
    EXPECT_EQ(sizes.size(), 2u) << "parties of two and of three both seen";
}

TEST_F(HSTCustomerGroupTest, InitThatFailsLogsAndLeavesNothingBehind)
{
    struct Case {
        const char* name;
        const char* prop;
        const char* logged;
    };
    // Three separate reasons to fail: no actor in the record's list exists, the prop offers the
    // group no place, or the prop has no orders for it. The last shows up after the party is
    // already seated, so it is the one where Init has to undo work.
    const Case cases[] = {
        {"ghosts", "table", "No valid actors found in set: Nobody, Nothing in Customer Group ghosts"},
        {"couple", "stove", "No valid ServiceProps for customer group couple"},
        {"solo", "booth", "No valid orders for customer solo with prop booth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        hst::HSTCustomerGroup group(level.get());
        EXPECT_FALSE(group.Init(c.name, c.prop));
        EXPECT_TRUE(Logged(c.logged)) << Log();
        EXPECT_TRUE(group.GetMembers().empty());
        EXPECT_EQ(group.GetTableGroup(), nullptr);
        EXPECT_EQ(Controller().GetGroupsEntered(), 0);
    }
    // The booth's party was seated before its missing orders showed: it goes and the booth is
    // free again.
    size_t leaving = 0;
    // Looks at the world of the last case, since ResetWorld runs at the start of a round and not
    // at its end. "solo" is a party of one, hence one actor marked for removal.
    for (size_t i = 0; i < level->GetObjects().Size(); ++i) {
        const hst::HSTObj* obj = level->GetObjects().At(i);
        if (obj->IsActor() && obj->IsMarkedForRemoval()) ++leaving;
    }
    EXPECT_EQ(leaving, 1u);
    EXPECT_FALSE(TablesOf(booth)->inUse);
    // Released on the process timer, just now.
    EXPECT_NEAR(TablesOf(booth)->releaseTime, util::Timer::GetTime(), 0.5f);
}

// With three waiting there is room for a fourth and the group joins. With four the spot is full,
// and Init returns false without a log line, because a full queue is ordinary play and not broken
// data.
TEST_F(HSTCustomerGroupTest, TakeoutQueuesOneMemberUnlessTheQueueIsFull)
{
    // The stage lets 4 wait at a queue spot.
    for (const auto& [waiting, accepted] : {std::pair{3, true}, {4, false}}) {
        SCOPED_TRACE(waiting);
        ResetWorld();
        hst::HSTWP* spot = level->GetWaypointList(num::HashedName("QUEUE_SPOT")).front();
        hst::HSTActor* queuing[] = {bob, cust, cara, Spawn("Bob")};
        for (int32_t i = 0; i < waiting; ++i) spot->AddOccupant(queuing[i]);
        // Newly made objects may still be pending, so both counts are added. A refused group must
        // leave the sum as it was, with no stray actor behind.
        const size_t objects = level->GetObjects().Size() + level->GetObjects().PendingSize();
        hst::HSTCustomerGroup group(level.get());
        EXPECT_EQ(group.Init("solo", "counter"), accepted);
        EXPECT_TRUE(NoComplaints()) << Log();
        EXPECT_EQ(level->GetObjects().Size() + level->GetObjects().PendingSize(), objects + (accepted ? 1 : 0));
        if (!accepted) continue;
        EXPECT_TRUE(group.IsTakeout());
        ASSERT_EQ(group.GetMembers().size(), 1u);
        // A takeout customer has neither seat nor table, and its queue holds the single "takeout"
        // action in place of "start" and "arrive".
        EXPECT_EQ(group.GetMembers()[0].seat, nullptr);
        EXPECT_EQ(group.GetTableGroup(), nullptr);
        EXPECT_EQ(Queued(group.GetLeader()), "t_record:takeout");
        EXPECT_EQ(group.GetNeeds(), std::vector<std::string>{"tea"});
    }
}

// Uses a plain group, so the real rule for waiting decides here and not the switch of
// WaitingGroup.
TEST_F(HSTCustomerGroupTest, PatienceRunsOnlyWhileAMemberWaitsForService)
{
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    Step(0.1f);
    // Walking to the seats.
    group.Tick(2.0f);
    EXPECT_FLOAT_EQ(group.GetPatience().remaining, 10.0f);
    EXPECT_EQ(group.GetPatienceHearts(), 5);
    hst::HSTActor* leader = group.GetLeader();
    // Drops the walk to the seat and puts the leader straight into the service action. The other
    // members are left walking: one member waiting is enough to make the patience run.
    leader->ClearActionQueue();
    leader->AddActions("service", corner, false, "test");
    Step(kScriptFrame);
    ASSERT_TRUE(group.IsAnyMemberWaiting());
    group.Tick(2.1f);
    EXPECT_EQ(group.GetPatienceHearts(), 4);
    EXPECT_NEAR(group.GetHeartTimeLeft(), 1.9f, 1e-4f);
}

TEST_F(HSTCustomerGroupTest, AddPatienceFromTwoPointThreeHeartsAndNearEmpty)
{
    struct Case {
        float hearts;
        int32_t add;
        float after;
    };
    // Given in hearts, not shares. A heart lasts two seconds, so the remaining seconds divided by
    // 2 give hearts again.
    const Case cases[] = {{2.3f, 1, 3.5f}, {2.3f, 0, 3.0f}, {0.4f, -1, 0.0f}};
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    group.SetBubble(new hst::HSTBubble(level.get()));
    for (const Case& c : cases) {
        SetLeft(group, c.hearts / 5.0f);
        group.AddPatience(c.add);
        EXPECT_NEAR(group.GetPatience().remaining / 2.0f, c.after, 1e-4f) << c.hearts << " " << c.add;
        // No Tick lies between, so AddPatience itself has to pass the new count on to the bubble.
        EXPECT_EQ(group.GetBubble()->GetLastHearts(), group.GetPatienceHearts());
    }
}

TEST_F(HSTCustomerGroupTest, HeartsAroundTheLowThresholdChangeTheMood)
{
    WaitingGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    // With waiting off, Tick notices a change in hearts but does not wear the patience down. The
    // first tick settles the group at three hearts, the level the beats start from.
    group.waiting = false;
    SetLeft(group, 0.5f);
    group.Tick(0.0f);
    ASSERT_EQ(group.GetPatienceHearts(), 3);
    struct Beat {
        float left;  // below 0: AddPatience(add) instead
        int32_t add;
        int32_t hearts;
        const char* sound;  // empty: none
        const char* mood;   // null: unchanged
    };
    // The beats build on each other and must stay in this order. Falling to two hearts annoys,
    // falling to one angers, and reaching zero adds neither sound nor mood. Climbing from zero
    // back to two annoys again, and climbing to three clears the mood without a sound.
    const Beat beats[] = {
        {0.4f, 0, 2, "customer_becomes_annoyed", "agitated"},
        {0.2f, 0, 1, "customer_becomes_angry", "angry"},
        {0.0f, 0, 0, "", nullptr},
        {-1.0f, 2, 2, "customer_becomes_annoyed", "agitated"},
        {-1.0f, 1, 3, "", ""},
    };
    for (const Beat& s : beats) {
        SCOPED_TRACE(s.hearts);
        group.sounds.clear();
        // A marker that no mood uses, so that an untouched state can be told from one cleared to
        // the empty name.
        for (const auto& member : group.GetMembers()) member.actor->SetState("unset");
        if (s.left >= 0.0f) {
            SetLeft(group, s.left);
        } else {
            group.AddPatience(s.add);
        }
        group.Tick(0.0f);
        EXPECT_EQ(group.GetPatienceHearts(), s.hearts);
        EXPECT_EQ(group.sounds, s.sound[0] ? std::vector<std::string>{s.sound} : std::vector<std::string>{});
        for (const auto& member : group.GetMembers()) {
            EXPECT_EQ(member.actor->GetState(), num::HashedName(s.mood ? s.mood : "unset"));
        }
    }
}

TEST_F(HSTCustomerGroupTest, AgreedStatesBringTheirReactions)
{
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    const hst::HSTItemInfo* napkin = hst::HSTItemData::Instance().Find(std::string("tea"));
    // Provided items are put on the table by the group while it waits. The needs are set by hand
    // to one liked and one other item.
    group.GetProvidedItems() = {napkin};
    group.GetNeeds() = {"cake", "bread"};
    // Gives all members the state before syncing once, because a sync in between would find them
    // still disagreeing.
    auto agree = [&group](const char* state) {
        for (const auto& member : group.GetMembers()) group.SetMemberState(member.actor, state);
        group.SyncState();
    };

    Step(0.5f);
    agree("WAITING");
    EXPECT_EQ(corner->GetAttachedItem(), napkin);
    ASSERT_NE(group.GetBubble(), nullptr);
    EXPECT_TRUE(group.GetBubble()->IsOrderMode());
    EXPECT_EQ(group.GetBubble()->GetImages(), (std::vector<std::string>{"item_cake", "item_bread"}));
    // Only the liked item keeps its coin.
    const std::vector<std::string>& hidden = group.GetBubble()->GetHiddenParts();
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "coin1"), 0);
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "coin2"), 1);
    EXPECT_FLOAT_EQ(group.GetOrderStartTime(), level->GetNow());
    EXPECT_TRUE(group.CanBeServed());

    // Once the party is busy, the provided item leaves the table and the group can no longer be
    // served.
    agree("WORKING");
    EXPECT_EQ(corner->GetAttachedItem(), nullptr);
    EXPECT_FALSE(group.CanBeServed());

    // One preferred item in the order is enough for the payment bubble to show its coin.
    group.SetPreferredCount(1);
    agree("WAITING_TO_PAY");
    ASSERT_NE(group.GetBubble(), nullptr);
    EXPECT_TRUE(group.GetBubble()->IsPaymentMode());
    EXPECT_TRUE(group.GetBubble()->GetShowCoin());

    // The leader stops waiting at the register once the group has paid.
    hst::HSTActor* leader = group.GetLeader();
    leader->ClearActionQueue();
    leader->AddActions("paying", nullptr, false, "test");
    Step(kScriptFrame);
    // Taken before the group agrees on PAID, so that the same action can be looked at afterwards:
    // it must be finished and marked as interrupted.
    hst::HSTAction* paying = leader->GetCurrentAction();
    ASSERT_NE(paying, nullptr);
    agree("PAID");
    EXPECT_TRUE(paying->IsFinished());
    EXPECT_TRUE(paying->IsInterrupted());

    // A copy, not a reference: agreeing on DONE empties the group's list, and the actors have to
    // be checked after that. The table group is fetched beforehand for the same reason.
    const std::vector<hst::HSTCustomerGroup::Member> members = group.GetMembers();
    hst::HSTTableGroup* tables = group.GetTableGroup();
    agree("DONE");
    EXPECT_TRUE(group.GetMembers().empty());
    EXPECT_EQ(group.GetTableGroup(), nullptr);
    // Forgotten, not freed: the table is cleaned before the next group.
    EXPECT_TRUE(tables->inUse);
    // The actors are marked and not yet deleted, so they can still be read here.
    for (const auto& member : members) EXPECT_TRUE(member.actor->IsMarkedForRemoval());
}

// Unlike DONE, failure frees the table at once and clears what lies on it. The members stay in the
// group and get the "fail" action that walks them out.
TEST_F(HSTCustomerGroupTest, FailureSendsTheMembersAwayAndFreesTheTable)
{
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    corner->AttachItem(hst::HSTItemData::Instance().Find(std::string("tea")));
    group.SetBubble(new hst::HSTBubble(level.get()));
    Step(0.1f);
    group.ResetMemberStates("failure");
    EXPECT_EQ(group.SyncState(), num::HashedName("FAILURE"));
    for (const auto& member : group.GetMembers()) EXPECT_EQ(Queued(member.actor), "t_record:fail");
    EXPECT_EQ(group.GetBubble(), nullptr);
    EXPECT_FALSE(TablesOf(corner)->inUse);
    EXPECT_EQ(corner->GetAttachedItem(), nullptr);
    EXPECT_FALSE(group.CanBeServed());
}

// A party that waits with nothing to show, or gives up before its order was ever shown, says
// so with its members' states and actions; one whose order was shown gives up quietly.
TEST_F(HSTCustomerGroupTest, AnOrderNeverShownIsLogged)
{
    const struct {
        const char* name;
        bool emptyOrder;  // the needs are gone before the party agrees on waiting
        bool waits;       // the party waits before it gives up
        const char* logged;
    } cases[] = {
        {"no needs", true, true, "waits without an order bubble (needs: none); "},
        {"never waited", false, false, "gave up without its order ever shown; "},
        {"shown, then failed", false, true, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row's party takes the table the last one left, without its second of rest.
        for (const auto& table : Controller().GetTableGroups()) table->releaseTime = hst::HSTTableGroup::kNeverReleased;
        hst::HSTCustomerGroup group(level.get());
        ASSERT_TRUE(group.Init("couple", "table"));
        // Without needs there is nothing to put in an order bubble, so the party waits with its
        // order unseen.
        if (row.emptyOrder) group.GetNeeds().clear();
        // Drops whatever set-up logged, so the checks see the lines of this row alone.
        testsupport::LogCapture::Clear();
        auto agree = [&group](const char* state) {
            for (const auto& member : group.GetMembers()) group.SetMemberState(member.actor, state);
            group.SyncState();
        };
        if (row.waits) agree("WAITING");
        EXPECT_EQ(group.WasOrderShown(), !row.emptyOrder && row.waits);
        agree("failure");
        // An order that was shown makes the failure an ordinary one, and no line about the group
        // may appear.
        if (std::string(row.logged).empty()) {
            EXPECT_FALSE(Logged("Customer group couple")) << testsupport::LogCapture::Text();
        } else {
            EXPECT_TRUE(Logged(std::string("Customer group couple ") + row.logged)) << testsupport::LogCapture::Text();
            // Each member by its actor, state and action.
            EXPECT_TRUE(Logged(" at ")) << testsupport::LogCapture::Text();
        }
        // The rows share one world with no reset between them, so this party is sent off before
        // the next one sits down.
        group.MarkMembersForRemoval();
    }
}

// Two things must meet before the group joins the payment queue: the group is in WAITING_TO_PAY
// and a member reports "paid". Each is tried without the other first, and the queue stays empty.
TEST_F(HSTCustomerGroupTest, PaidMemberHandsAGroupWaitingToPayToThePayment)
{
    auto* group = new hst::HSTCustomerGroup(level.get());
    ASSERT_TRUE(group->Init("couple", "table"));
    Controller().AddCustomerGroup(group);
    group->SetOrderValue(15);
    group->OnMemberStateChanged(num::HashedName("paid"));
    EXPECT_TRUE(Controller().GetPaymentQueue().empty());
    group->SetState("WAITING_TO_PAY");
    group->OnMemberStateChanged(num::HashedName("DONE"));
    EXPECT_TRUE(Controller().GetPaymentQueue().empty());
    group->OnMemberStateChanged(num::HashedName("paid"));
    EXPECT_EQ(Controller().GetPaymentQueue(), std::vector<hst::HSTCustomerGroup*>{group});
    // Five hearts on normal: 1.05 x 15. The group has paid once its coin is released.
    Controller().TickCoinQueue();
    // 1.05 x 15 is 15.75, and the score keeps the whole 15.
    EXPECT_EQ(Controller().GetScore(), 15);
    EXPECT_EQ(group->SyncState(), num::HashedName("PAID"));
}

// The till comes to a client waiting to pay just as her patience runs out. When it ran out
// earlier in that frame she has given up: the till does not take her, she is not served and
// she leaves. When the till takes her with patience left, she has paid: her patience stops
// while her coins are still on their way and after, and she never turns to leaving angry.
TEST_F(HSTCustomerGroupTest, TheTillAndTheLastOfAPayersPatience)
{
    struct Case {
        const char* what;
        float secondsLeft;
        bool taken;
        int32_t points;
    };
    // The tick below takes 0.02 seconds. That uses up the first payer's 0.01, while the second
    // keeps 0.98, still one heart. At one heart an order worth 15 scores 3, against 15 with five
    // hearts.
    const Case cases[] = {
        {"ran out in the till's frame", 0.01f, false, 0},
        {"a heart left", 1.0f, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorld();
        auto* group = new hst::HSTCustomerGroup(level.get());
        ASSERT_TRUE(group->Init("couple", "table"));
        Controller().AddCustomerGroup(group);
        group->SetOrderValue(15);
        Step(0.1f);
        hst::HSTActor* leader = group->GetLeader();
        leader->ClearActionQueue();
        // Keeps the leader waiting for service, without which the patience would stand still and
        // neither case could run out.
        leader->AddActions("service", corner, false, "test");
        Step(kScriptFrame);
        group->ResetMemberStates("WAITING_TO_PAY");
        group->SyncState();
        ASSERT_TRUE(group->IsAnyMemberWaiting());
        group->GetPatience().remaining = c.secondsLeft;

        group->Tick(0.02f);
        // The state reads WAITING_TO_PAY in both cases, so it cannot tell them apart: the till has
        // to refuse the first payer by her spent patience.
        ASSERT_EQ(group->GetState(), num::HashedName("WAITING_TO_PAY")) << "the state follows on the next tick";
        group->OnMemberStateChanged(num::HashedName("paid"));
        // Being served and having paid are settled as soon as the till takes her, before her coins
        // are released.
        EXPECT_EQ(Controller().GetGroupsServed(), c.taken ? 1 : 0);
        EXPECT_EQ(group->HasPaid(), c.taken);
        // Her coins wait behind others for two seconds.
        group->Tick(2.0f);
        Controller().TickCoinQueue();
        group->Tick(2.0f);
        EXPECT_EQ(group->GetState(), num::HashedName(c.taken ? "PAID" : "FAILURE"));
        EXPECT_EQ(Controller().GetScore(), c.points);
        EXPECT_EQ(Controller().GetGroupsServed(), c.taken ? 1 : 0);
        if (c.taken) {
            // Four more seconds were ticked with 0.98 left, so a patience still running would be
            // at zero.
            EXPECT_EQ(group->GetPatienceHearts(), 1) << "the patience stood still once she had paid";
        }
        for (const auto& member : group->GetMembers()) {
            EXPECT_EQ(Queued(member.actor).find("t_record:fail") != std::string::npos, !c.taken);
        }
        group->MarkMembersForRemoval();
    }
}

TEST_F(HSTCustomerGroupTest, TablesSeatsAndTheirPropGroup)
{
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    hst::HSTTableGroup* corners = TablesOf(corner);
    hst::HSTTableGroup* window = TablesOf(table);
    ASSERT_EQ(group.GetTableGroup(), corners);

    // A prop of the table's group belongs to the group; the default group links nothing.
    EXPECT_TRUE(group.OwnsProp(AddProp("oven", 40, 40, "corner")));
    EXPECT_FALSE(group.OwnsProp(AddProp("oven", 41, 40, "window")));
    corner->SetGroupName("GroupA");
    EXPECT_FALSE(group.OwnsProp(AddProp("oven", 42, 40, "GroupA")));

    // Moving to the window frees the corner and seats the members there in seat order.
    Step(0.25f);
    // Only the first member gets a new seat at the window. The second keeps cornerSeats[2], the
    // seat it was given at the corner.
    group.SetTable(window, true);
    EXPECT_FALSE(corners->inUse);
    EXPECT_NEAR(corners->releaseTime, util::Timer::GetTime(), 0.5f);
    EXPECT_TRUE(window->inUse);
    EXPECT_EQ(group.GetMembers()[0].seat, seat);
    EXPECT_EQ(group.GetMembers()[1].seat, cornerSeats[2]);

    // Seats are used from their use tile: one row below a seat facing down, or where the
    // seat's own offset (here -2, 3) points.
    hst::HSTTableGroup booths;
    // Three kinds of entry: a plain seat at (20, 21) used from (20, 22), a seat at (5, 5) whose
    // offset leads to (3, 8), and an oven, which is no seat and so offers no tile even though it
    // is in the list. The tile a seat stands on does not count either.
    booths.seats = {cornerSeats[1], AddProp("seat_offset", 5, 5), AddProp("oven", 8, 8)};
    const std::pair<std::pair<int32_t, int32_t>, bool> tiles[] = {
        {{20, 22}, true}, {{20, 21}, false}, {{3, 8}, true}, {{5, 5}, false}, {{8, 8}, false}};
    for (const auto& [tile, used] : tiles) {
        EXPECT_EQ(booths.HasSeatAtTile(tile.first, tile.second), used) << tile.first << "," << tile.second;
    }
}


// The controller finds a prop's group by asking each group: a prop of the table's named group
// leads to it as the table and the seats do, and a group that left its table is no longer found
// through the seats its members last sat on.
TEST_F(HSTCustomerGroupTest, APropLeadsToTheGroupThatOwnsItUntilTheGroupLeavesItsTable)
{
    auto* group = new hst::HSTCustomerGroup(level.get());
    Controller().AddCustomerGroup(group);
    ASSERT_TRUE(group->Init("couple", "table"));
    ASSERT_EQ(group->GetTableGroup(), TablesOf(corner));
    hst::HSTProp* oven = AddProp("oven", 40, 40, "corner");
    // The table, a seat and a prop sharing the table's group name, one for each way of belonging,
    // must all lead to the same group.
    for (hst::HSTProp* prop : {corner, group->GetSeatProp(), oven}) {
        EXPECT_EQ(Controller().FindCustomerGroupUsingProp(prop), group);
    }
    EXPECT_EQ(Controller().FindCustomerGroupUsingProp(booth), nullptr);
    EXPECT_EQ(Controller().FindCustomerGroupUsingProp(nullptr), nullptr);

    hst::HSTProp* seat = group->GetSeatProp();
    // Leaves the table without taking another. The members still remember their seat, so ownership
    // has to be decided by the table group and not by that memory.
    group->SetTable(nullptr, false);
    EXPECT_EQ(group->GetSeatProp(), seat);
    EXPECT_FALSE(group->OwnsProp(seat));
    EXPECT_EQ(Controller().FindCustomerGroupUsingProp(seat), nullptr);
    EXPECT_EQ(Controller().FindCustomerGroupUsingProp(corner), nullptr);
}

// Members belong to the level: one it deletes leaves the party, so that the group's tick and
// bubble never follow a freed actor (a failed party walking out used to crash the salon).
TEST_F(HSTCustomerGroupTest, AMemberTheLevelDeletesLeavesTheGroup)
{
    auto* group = new hst::HSTCustomerGroup(level.get());
    Controller().AddCustomerGroup(group);
    ASSERT_TRUE(group->Init("couple", "table"));
    Step(0.1f);
    ASSERT_GE(group->GetMembers().size(), 1u);
    group->SetBubble(new hst::HSTBubble(level.get()));
    const size_t before = group->GetMembers().size();
    hst::HSTActor* leaving = group->GetLeader();
    // The removal takes effect when the level steps, hence the Step before the members are
    // counted.
    level->RemoveObject(leaving);
    Step(0.1f);
    EXPECT_EQ(group->GetMembers().size(), before - 1);
    // The actor may be gone by now; its pointer is compared here and not followed.
    EXPECT_FALSE(group->HasMember(leaving));
    group->Tick(0.1f);
    group->RenderBubble(math::Vec2(0.0f, 0.0f), 1.0f);
    // Removes the leader again and again, so a new one must step up each time. The loop ends
    // because each step shortens the list, and the empty group must then still tick and draw its
    // bubble.
    while (!group->GetMembers().empty()) {
        level->RemoveObject(group->GetLeader());
        Step(0.1f);
    }
    group->Tick(0.1f);
    group->RenderBubble(math::Vec2(0.0f, 0.0f), 1.0f);
}


// The bubble hangs over its party wherever the level is scrolled and zoomed to on screen.
TEST_F(HSTCustomerGroupTest, TheOrderBubbleFollowsTheCameraOfTheLevel)
{
    hst::HSTCustomerGroup group(level.get());
    ASSERT_TRUE(group.Init("couple", "table"));
    Step(0.1f);
    group.SetBubble(new hst::HSTBubble(level.get()));
    math::Vec2 anchor;
    // The anchor in the level's own coordinates, before any camera is applied.
    group.GetBubbleAnchor(anchor, false);
    const struct {
        math::Vec2 offset;
        float zoom;
    } cameras[] = {{{0.0f, 0.0f}, 1.0f}, {{0.1f, -0.05f}, 1.25f}};
    for (const auto& camera : cameras) {
        group.RenderBubble(camera.offset, camera.zoom);
        // The offset comes off first, then the zoom scales the rest. An anchor at (0.5, 0.5) under
        // the second camera lands at (0.4 x 1.25, 0.55 x 1.25) = (0.5, 0.6875). The first camera
        // changes nothing and serves as the base case.
        const math::Vec2 expected = (anchor - camera.offset) * camera.zoom;
        EXPECT_FLOAT_EQ(group.GetBubble()->anchor.x, expected.x) << camera.zoom;
        EXPECT_FLOAT_EQ(group.GetBubble()->anchor.y, expected.y) << camera.zoom;
        EXPECT_EQ(group.GetBubble()->scale, camera.zoom);
    }
}
} // namespace
} // namespace hsttest
