/*
 * Exercises the services that a level and its controller offer to actions and scripts: sync
 * points, flags, score, click watches, variable evaluation, inventory, prop look-ups, table
 * groups, spawn tiles and the HUD's pickup list. The tests call these services directly and never
 * tick the level, so each answer follows from the calls made just before it. Names are often
 * stored in one letter case and looked up in another, which pins that hashed names ignore case.
 * Several services change state when asked, so the order of the queries inside a test is part of
 * what it checks.
 */
#include "../world/hst_world_fixture.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hst::HSTProp;

namespace hsttest {
namespace {

using HSTLevelServicesTest = HSTWorldTest;

TEST_F(HSTLevelServicesTest, SyncPointReleasesEveryPartyOnceEnoughHaveArrived)
{
    // Each step: arrivals before the queries, then the answers of the queries in order.
    struct Case {
        // Names the row in failure messages; the level never sees it.
        const char* name;
        int32_t required;
        int32_t arrivals;
        std::vector<bool> answers;
        // Sync points still stored after the last query. An incomplete point stays and counts as
        // 1, while a point whose parties have all been released is gone.
        size_t left;
    };
    // The first row shows that a key without any arrival answers true. A party that asks when its
    // point no longer exists therefore goes on instead of waiting forever.
    const Case cases[] = {
        {"none arrived", 2, 0, {true}, 0},
        {"one of two", 2, 1, {false, false}, 1},
        {"two of two", 2, 2, {true, true}, 0},
        // A third party in the same frame must not hold the others forever.
        {"three with count 2", 2, 3, {true, true, true}, 0},
    };
    for (const Case& c : cases) {
        // Every row uses the same key, so each needs its own level; otherwise the arrivals left by
        // "one of two" would complete the next row early.
        hst::HSTLevel fresh;
        for (int32_t i = 0; i < c.arrivals; ++i) fresh.AddSyncArrival(num::HashedName("meet0000beef"), c.required);
        for (size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_EQ(fresh.IsSyncComplete(num::HashedName("MEET0000BEEF").GetHash()), c.answers[i]) << c.name << " query " << i;
        }
        EXPECT_EQ(fresh.CountSyncPoints(), c.left) << c.name;
    }
}

TEST_F(HSTLevelServicesTest, SyncKeysMayBeAnyText)
{
    const num::HashedName empty("");
    level->AddSyncArrival(empty, 2);
    // Asking too early must not use up the arrival already made: the second arrival below has to
    // complete the point, which works only if the first still counts.
    EXPECT_FALSE(level->IsSyncComplete(empty.GetHash()));
    level->AddSyncArrival(empty, 2);
    EXPECT_TRUE(level->IsSyncComplete(empty.GetHash()));
    const num::HashedName odd("a b [c] \"d\"");
    // With a required count of 1 the first arrival completes the point at once, so blanks,
    // brackets and quotes in the key are all that is tested here.
    level->AddSyncArrival(odd, 1);
    EXPECT_TRUE(level->IsSyncComplete(odd.GetHash()));
}

TEST_F(HSTLevelServicesTest, FlagsIgnoreCase)
{
    level->SetFlag(num::HashedName("Door_Open"), true);
    level->SetFlag(num::HashedName("DOOR_OPEN"), true);
    // Two calls under two spellings leave one entry. Flags behave as a set and not as a counter,
    // so a single clear is enough however often a flag was set.
    EXPECT_EQ(level->GetFlags().size(), 1u);
    EXPECT_TRUE(level->HasFlag(num::HashedName("door_open")));
    EXPECT_TRUE(level->EvaluateBinaryCondition({num::HashedName("flag"), "DOOR_open"}));
    level->SetFlag(num::HashedName("door_OPEN"), false);
    // Clearing a flag that is already clear is allowed and changes nothing.
    level->SetFlag(num::HashedName("door_OPEN"), false);
    EXPECT_FALSE(level->HasFlag(num::HashedName("Door_Open")));
    EXPECT_TRUE(level->EvaluateBinaryCondition({num::HashedName("NOT_FLAG"), "door_open"}));
}

TEST_F(HSTLevelServicesTest, AddScoreKeepsTheLastGainOnlyWhileOneIsShown)
{
    struct Step {
        int32_t points;
        bool show;
        int32_t lastGain;
    };
    // An unshown gain replaces the last gain only while that is not 0. After 5 is shown, an
    // unshown 7 gives 7 and an unshown 0 gives 0; the next unshown 3 then finds 0 and leaves it. A
    // shown amount is always recorded, here even -4.
    const Step steps[] = {{10, false, 0}, {5, true, 5}, {7, false, 7}, {0, false, 0}, {3, false, 0}, {-4, true, -4}};
    int32_t total = 0;
    for (const Step& step : steps) {
        level->AddScore(step.points, step.show);
        total += step.points;
        EXPECT_EQ(Controller().GetLastGain(), step.lastGain) << step.points;
    }
    // The score itself takes every step, shown or not: 10 + 5 + 7 + 0 + 3 - 4 = 21.
    EXPECT_EQ(Controller().GetScore(), total);
}

TEST_F(HSTLevelServicesTest, ClickOnTheWatchedObjectEndsItsWaitingActions)
{
    HSTProp* table = AddProp("table", 1, 1);
    HSTProp* oven = AddProp("oven", 2, 1);
    hst::HSTAction onTable(nullptr);
    hst::HSTAction onOven(nullptr);
    // The watch keeps its owner as an untyped pointer, so the callback must cast it back to
    // exactly the type that was registered.
    const auto interrupt = [](void* owner, HSTProp*) { static_cast<hst::HSTAction*>(owner)->MarkInterrupted(); };
    {
        // This action dies at the end of the block. Its watch has to be removed first, or the
        // click on the table below would call back into a destroyed object.
        hst::HSTAction gone(nullptr);
        level->AddClickCallback(&gone, interrupt, num::HashedName("TABLE"));
        level->RemoveClickWatches(&gone);
    }
    level->AddClickCallback(&onTable, interrupt, num::HashedName("Table"));
    level->AddClickCallback(&onOven, interrupt, num::HashedName("oven"));
    EXPECT_TRUE(level->ConsumeClickWatch(table));
    EXPECT_TRUE(onTable.IsFinished() && onTable.IsInterrupted());
    EXPECT_FALSE(onOven.IsFinished());
    // A click uses up the watch it matches, so a second click on the same prop finds nothing. The
    // oven's watch is untouched and is the one still counted below.
    EXPECT_FALSE(level->ConsumeClickWatch(table));
    EXPECT_EQ(level->GetClickWatches().size(), 1u);
    level->RemoveClickWatches(&onOven);
    EXPECT_FALSE(level->ConsumeClickWatch(oven));
    EXPECT_FALSE(onOven.IsFinished());
}

TEST_F(HSTLevelServicesTest, VariablesOfTheLevel)
{
    level->SetCutsceneManager(new hst::HSTCutsceneManager);
    // A score of exactly 100 puts the ">=" row on its boundary.
    Controller().AddScore(100);
    struct Case {
        const char* variable;
        const char* op;
        const char* constant;
        bool value;
        const char* logged;
    };
    // Only the score rows need an operator and a constant. The in_cutscene row passes junk for
    // both and still gives its answer without a complaint, and a leading "!" turns the answer
    // round. Bad input gives false plus a logged message.
    const Case cases[] = {
        {"score", ">=", "100", true, nullptr},
        {"score", "==", "100", false, "Unknown comparator == used."},
        {"score", "", "10", false, "score evaluation requires operator and constant. One or both are blank (10)"},
        {"score", "<", "12x", false, nullptr},
        {"in_cutscene", "junk", "junk", false, nullptr},
        {"!in_cutscene", "", "", true, nullptr},
        {"inventory_full", "", "", false, nullptr},
        {"!inventory_full", "", "", true, nullptr},
        {"is_event_complete", "", "", false, nullptr},
        {"door_open", "=", "1", false, "Unknown variable door_open used in evaluation."},
        {"", "", "", false, "Eval variable is blank! Returning false."},
    };
    for (const Case& c : cases) {
        // The log is emptied for each row, so a complaint from an earlier row can neither satisfy
        // nor spoil this one.
        testsupport::LogCapture::Clear();
        EXPECT_EQ(level->EvaluateVariable(c.variable, c.op, c.constant), c.value) << c.variable << c.op;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.variable << ": " << Log();
            EXPECT_TRUE(Logged("[MSG_BADDATA]"));
        } else {
            EXPECT_TRUE(NoComplaints()) << c.variable << ": " << Log();
        }
    }
}

TEST_F(HSTLevelServicesTest, InventoryFromEmptyToFull)
{
    hst::HSTController& ctl = Controller();
    ctl.SetInventoryCapacity(2);
    WriteData(hst::HSTItemData::kFile, R"(Items = { { Name = "cake" }, { Name = "tea" } })");
    hst::HSTItemData::Instance().Load();
    // These references point into the loaded item table, and the slot checks below compare
    // addresses, so the table must not be loaded again before the end of the test.
    const hst::HSTItemInfo& cake = *hst::HSTItemData::Instance().Find(std::string("cake"));
    const hst::HSTItemInfo& tea = *hst::HSTItemData::Instance().Find(std::string("tea"));
    EXPECT_FALSE(ctl.HasInventoryItem(-1));
    EXPECT_EQ(ctl.GetInventoryItemInfo(0), nullptr);
    EXPECT_FALSE(ctl.RemoveInventoryItemByName("cake", nullptr));
    EXPECT_FALSE(ctl.AddInventoryItem(nullptr, nullptr));
    EXPECT_TRUE(ctl.AddInventoryItem(&cake, nullptr));
    EXPECT_FALSE(level->EvaluateVariable("inventory_full", "", ""));
    EXPECT_TRUE(ctl.AddInventoryItem(&tea, nullptr));
    EXPECT_TRUE(level->EvaluateVariable("inventory_full", "", ""));
    // Two items fill the capacity of 2. The refused third leaves the count at 2.
    EXPECT_FALSE(ctl.AddInventoryItem(&cake, nullptr));
    EXPECT_EQ(ctl.CountInventoryItems(), 2);
    EXPECT_TRUE(ctl.HasInventoryItem(num::HashedName("CAKE").GetHash()));
    EXPECT_EQ(ctl.GetInventoryItemInfo(1), &tea);
    EXPECT_EQ(ctl.GetInventoryItemInfo(2), nullptr);
    EXPECT_TRUE(ctl.RemoveInventoryItemByName("Cake", nullptr));
    // Removing the cake from slot 0 moves the tea down from slot 1, so the slots stay without gaps
    // and an index kept across a removal may name another item.
    EXPECT_EQ(ctl.GetInventoryItemInfo(0), &tea);
    EXPECT_FALSE(ctl.HasInventoryItem(num::HashedName("cake").GetHash()));
}

TEST_F(HSTLevelServicesTest, RefValuePassesThroughAliasThenChoice)
{
    hst::HSTController& ctl = Controller();
    ctl.SetPropAlias("chair", "seat_up");
    ctl.SetPropChoice("SEAT_UP", "seat_down");
    ctl.SetPropChoice("stool", "seat_left");
    // "Chair" becomes "seat_up" by its alias, and the choice for that name gives "seat_down". The
    // stool has no alias and goes straight to its choice; the lamp has neither and comes back
    // unchanged.
    EXPECT_EQ(ctl.GetRefValue("Chair"), "seat_down");
    EXPECT_EQ(ctl.GetRefValue("stool"), "seat_left");
    EXPECT_EQ(ctl.GetRefValue("lamp"), "lamp");
}

TEST_F(HSTLevelServicesTest, SeatsAreFoundByTheirUseTileAndTheirOwnTile)
{
    HSTProp* up = AddProp("seat_up", 5, 5);      // used from (5, 4)
    HSTProp* left = AddProp("seat_left", 6, 4);  // used from (5, 4)
    HSTProp* down = AddProp("seat_down", 5, 3);  // used from (5, 4)
    AddProp("seat_right", 9, 9);
    HSTProp* table = AddProp("table", 5, 4);
    std::vector<HSTProp*> found;
    // The three seats stand on different tiles but share one use tile: up is one row above (5, 5),
    // left one column before (6, 4), down one row below (5, 3). Rows therefore grow downwards.
    level->FindSeatsAtTile(5, 4, found);
    // Any prop standing on the tile comes too.
    EXPECT_EQ(found, (std::vector<HSTProp*>{up, left, down, table}));
    found.clear();
    level->FindSeatsAtTile(6, 4, found);
    EXPECT_EQ(found, (std::vector<HSTProp*>{left}));
    found.clear();
    level->FindSeatsAtTile(0, 0, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(HSTLevelServicesTest, PropLookUps)
{
    HSTProp* table = AddProp("table", 1, 1, "window");
    HSTProp* oven = AddProp("oven", 2, 1);
    HSTProp* seat = AddProp("seat_up", 3, 1, "window");
    std::vector<HSTProp*> found;
    // The search compares the prop's logic, not its name: "SEAT" finds the prop called "seat_up".
    level->FindPropsByLogic(num::HashedName("SEAT"), found);
    EXPECT_EQ(found, (std::vector<HSTProp*>{seat}));
    found.clear();
    level->FindPropsGrantingItem(num::HashedName("bread"), found);
    EXPECT_EQ(found, (std::vector<HSTProp*>{oven}));
    found.clear();
    // "window" is a group name here, so the plain search by prop name finds nothing until the last
    // argument lets groups match too.
    level->FindProps(num::HashedName("window"), found);
    EXPECT_TRUE(found.empty());
    level->FindProps(num::HashedName("window"), found, false, true);
    EXPECT_EQ(found, (std::vector<HSTProp*>{table, seat}));
    found.clear();
    level->CollectProps(found);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(hst::FindObjectByName(level->GetObjects(), "OVEN"), oven);
    EXPECT_EQ(hst::FindObjectByName(level->GetObjects(), "fridge"), nullptr);
}

TEST_F(HSTLevelServicesTest, TableGroupsGatherByGroupNameAndFreeOnesAreFound)
{
    HSTProp* table = AddProp("table", 1, 1, "window");
    HSTProp* seatA = AddProp("seat_up", 1, 2, "window");
    // The group name differs only in case, so this seat joins the same group as the first two
    // props.
    HSTProp* seatB = AddProp("seat_down", 2, 2, "WINDOW");
    HSTProp* lone = AddProp("seat_left", 8, 8, "bar");
    Controller().BuildTableGroups(*level);
    const auto& groups = Controller().GetTableGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->table, table);
    EXPECT_EQ(groups[0]->seats, (std::vector<HSTProp*>{seatA, seatB}));
    EXPECT_EQ(groups[1]->table, nullptr);
    EXPECT_EQ(groups[1]->seats, (std::vector<HSTProp*>{lone}));

    // A group needs a table to be offered; the excluded words are read from the table's name.
    hst::HSTController& ctl = Controller();
    const num::HashedName service("table");
    // The group has two seats, which is enough for 1 but not for 3.
    EXPECT_EQ(ctl.FindFreeTableGroup(1, 4, service, {}), groups[0].get());
    EXPECT_EQ(ctl.FindFreeTableGroup(3, 4, service, {}), nullptr);
    EXPECT_EQ(ctl.FindFreeTableGroup(1, 1, num::HashedName("seat_left"), {}), nullptr);
    num::HashedNameList excluded;
    // The list splits into two words, and "TAB" already excludes "table": a part of the name is
    // enough, whatever its case.
    num::SplitNames("dirty,TAB", excluded);
    EXPECT_EQ(ctl.FindFreeTableGroup(1, 4, service, excluded), nullptr);
    groups[0]->inUse = true;
    EXPECT_EQ(ctl.FindFreeTableGroup(1, 4, service, {}), nullptr);
}

TEST_F(HSTLevelServicesTest, SpawnTileIsFromTheListOrTheOrigin)
{
    // Both start at 7 to show that an empty list writes the origin and does not leave the caller's
    // values alone.
    int32_t x = 7;
    int32_t y = 7;
    level->GetRandomSpawnTile(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    level->AddSpawnTile(3, 9);
    level->GetRandomSpawnTile(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 9);
}

TEST_F(HSTLevelServicesTest, HudKeepsItsPickupList)
{
    hst::HSTGameUI ui(level.get());
    hst::HSTItemInfo a;
    hst::HSTItemInfo b;
    hst::HSTItemInfo c;
    ui.PopPickup(true);
    EXPECT_EQ(ui.GetLastPickup(), nullptr);
    for (auto* item : {&a, &b, &c}) ui.QueuePickup(item);
    ui.QueuePickup(nullptr);
    // Popping takes from the front: this drops a, and the next pop takes b and, because of its
    // true argument, records it as the last pickup. The null queued above was never added.
    ui.PopPickup(false);
    EXPECT_EQ(ui.GetQueuedPickups(), (std::vector<const hst::HSTItemInfo*>{&b, &c}));
    ui.PopPickup(true);
    EXPECT_EQ(ui.GetLastPickup(), &b);
}

} // namespace
} // namespace hsttest
