// The inventory's slots and autoform combinations, the table groups' release, and the name
// tables with the prop-menu choices that fill them.
#include "../world/hst_script_fixture.h"
#include "core/timer.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/level/hst_event_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hsttest {
namespace {

// "abc" is formed from a, b and c, "ad" from a and d; "pack" comes with "box" in an order.
const char* const kInventoryItems = R"(Items = {
  { Name = "a" }, { Name = "b" }, { Name = "c" }, { Name = "d" }, { Name = "e" }, { Name = "x" },
  { Name = "abc", AutoForm = "a,b,c" },
  { Name = "ad", AutoForm = "a,d" },
  { Name = "box", ProvideOnOrder = "pack" },
  { Name = "pack" },
  { Name = "cake" }, { Name = "tea" }, { Name = "bread" },
})";

// Gives each test a loaded item table and an empty inventory, on top of the script world with its
// controller, level and props. Tests that run through a list of cases call Fresh for each, so no
// case sees the items of the one before.
class HSTControllerInventoryTest : public HSTScriptTest {
public:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        WriteData(hst::HSTItemData::kFile, kInventoryItems);
        hst::HSTItemData::Instance().Load();
        Fresh();
    }
    void TearDown() override
    {
        // Done before the base tear-down and for all tests alike. A test's clock refers to a local
        // variable of that test, which no longer exists once its body has ended.
        util::Timer::SetClockForTests(nullptr, 0.0);
        HSTScriptTest::TearDown();
    }
    // The capacity is set again each time because a test may have lowered it.
    void Fresh()
    {
        ResetWorld();
        Controller().ClearInventory();
        Controller().SetInventoryCapacity(6);
    }
    // Lists the names in slot order and skips empty slots, so a gap between two items does not
    // show in the result.
    std::vector<std::string> Slots()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < hst::HSTController::kInventorySlots; ++i) {
            if (!Controller().GetInventorySlotName(i).empty()) out.push_back(Controller().GetInventorySlotName(i));
        }
        return out;
    }
    // Gives the slot of the combination in progress, or -1 when there is none. The variable starts
    // at 0, so a -1 can only have been written by the call.
    int32_t AutoFormSlot()
    {
        num::HashedNameList list;
        int32_t slot = 0;
        Controller().GetAutoFormProgress(list, slot);
        return slot;
    }
};

using Names = std::vector<std::string>;

TEST_F(HSTControllerInventoryTest, PickUpsFormCombinationsOrFailThem)
{
    struct Case {
        const char* what;
        Names picks;
        Names slots;
        int32_t autoFormSlot;
    };
    // Picking up "a" opens both "abc" and "ad". The next item decides: "d" completes "ad", "b"
    // narrows it to "abc", and anything else ends the attempt and removes "a". An "e" is then
    // stored as an ordinary item, while "c", a component out of turn, is lost too. While "a,b"
    // waits, "b" takes no slot of its own and the one slot still reads "a".
    const Case cases[] = {
        {"a then d completes the shorter at once", {"a", "d"}, {"ad"}, -1},
        {"a then b waits for c", {"a", "b"}, {"a"}, 0},
        {"a, b, c", {"a", "b", "c"}, {"abc"}, -1},
        {"e continues neither: a goes, e stays", {"a", "e"}, {"e"}, -1},
        {"a later component breaking a combination is lost", {"a", "c"}, {}, -1},
        {"a later component alone stores nothing", {"c"}, {}, -1},
        {"the combination keeps its own slot", {"x", "a", "d"}, {"x", "ad"}, -1},
        {"the breaking item takes the failed combination's slot", {"x", "a", "e"}, {"x", "e"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Adding reports success even when nothing ends up in a slot, as with "c" alone, so the
        // result says that the pick-up was accepted, not that the item is held.
        for (const std::string& pick : c.picks) EXPECT_TRUE(AddItem(pick)) << pick;
        EXPECT_EQ(Slots(), c.slots);
        EXPECT_EQ(AutoFormSlot(), c.autoFormSlot);
    }
    Fresh();
    AddItem("a");
    // After "a" both "b" and "d" continue a combination, but "c" has to wait for "b". Once "b" is
    // taken, "ad" is out of the running and "c" is the one way on.
    EXPECT_TRUE(Controller().IsNextAutoFormComponent(num::HashedName("d")));
    EXPECT_TRUE(Controller().IsNextAutoFormComponent(num::HashedName("b")));
    EXPECT_FALSE(Controller().IsNextAutoFormComponent(num::HashedName("c")));
    AddItem("b");
    EXPECT_TRUE(Controller().IsNextAutoFormComponent(num::HashedName("c")));
    EXPECT_FALSE(Controller().IsNextAutoFormComponent(num::HashedName("d")));
}

TEST_F(HSTControllerInventoryTest, SlotsFillUpToTheCapacityAndCloseGapsOnRemoval)
{
    // With three slots the fourth item is refused and the three held stay as they are.
    Controller().SetInventoryCapacity(3);
    for (const char* item : {"x", "e", "tea"}) ASSERT_TRUE(AddItem(item));
    EXPECT_TRUE(Controller().IsInventoryFull());
    EXPECT_FALSE(AddItem("bread"));
    EXPECT_EQ(Slots(), (Names{"x", "e", "tea"}));
    // Removing slot 0 moves the others down, so "a" lands in slot 2 behind "e" and "tea". The next
    // removal moves it to slot 1, and the combination's slot number has to move with it.
    EXPECT_TRUE(Controller().RemoveInventoryItem(0, nullptr));
    ASSERT_TRUE(AddItem("a"));
    EXPECT_EQ(AutoFormSlot(), 2);
    EXPECT_TRUE(Controller().RemoveInventoryItem(0, nullptr));
    EXPECT_EQ(Slots(), (Names{"tea", "a"}));
    EXPECT_EQ(AutoFormSlot(), 1);
    // Slot 2 is empty by now and -1 is no slot. Both removals report false and change nothing.
    EXPECT_FALSE(Controller().RemoveInventoryItem(2, nullptr));
    EXPECT_FALSE(Controller().RemoveInventoryItem(-1, nullptr));
    EXPECT_EQ(Controller().GetInventoryItemInfo(-1), nullptr);
    EXPECT_EQ(Controller().GetInventoryItemInfo(6), nullptr);
    ASSERT_NE(Controller().GetInventoryItemInfo(1), nullptr);
    EXPECT_EQ(Controller().GetInventoryItemInfo(1)->Name.GetName(), "a");
    // Taking out the combination's slot ends it.
    EXPECT_TRUE(Controller().RemoveInventoryItem(1, nullptr));
    EXPECT_EQ(AutoFormSlot(), -1);
}

TEST_F(HSTControllerInventoryTest, ItemsOfAnOrderAreNeverThrownAway)
{
    struct Case {
        const char* item;
        bool toTable;
        bool removed;
    };
    // "box" brings "pack" along in an order, so both belong to an order and can leave by slot only
    // for a table. "tea" belongs to none and can be thrown away.
    const Case cases[] = {
        {"box", false, false}, {"box", true, true}, {"pack", false, false}, {"pack", true, true}, {"tea", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.toTable ? " to the table" : " thrown away"));
        Fresh();
        ASSERT_TRUE(AddItem(c.item));
        EXPECT_EQ(Controller().RemoveInventoryItem(0, c.toTable ? table : nullptr), c.removed);
        Fresh();
        ASSERT_TRUE(AddItem(c.item));
        // By name only the item's own order item keeps it.
        const bool byName = c.removed || std::string(c.item) == "pack";
        // Removal by name is less strict than removal by slot. Without a table "box" is still
        // kept, as its own record names an order item, but "pack" goes, because its record names
        // none.
        EXPECT_EQ(Controller().RemoveInventoryItemByName(c.item, c.toTable ? table : nullptr), byName);
    }
}

TEST_F(HSTControllerInventoryTest, AReleasedTableGroupRestsForASecond)
{
    // The test's clock counts nanoseconds, and the factor 1e-9 turns them into seconds. The lambda
    // reads this variable by reference, so assigning to it moves the time.
    uint64_t nanoseconds = 0;
    util::Timer::SetClockForTests([&] { return nanoseconds; }, 1e-9);
    util::Timer::GetTime();
    nanoseconds = 10'000'000'000ull;
    const num::HashedName service("table");
    hst::HSTTableGroup* tables = Controller().FindFreeTableGroup(1, 4, service, {});
    ASSERT_NE(tables, nullptr) << "never released";
    // A group in use is passed over, and as the level has a single table group the finder returns
    // null.
    tables->inUse = true;
    EXPECT_EQ(Controller().FindFreeTableGroup(1, 4, service, {}), nullptr);
    // Releasing a group clears its in-use mark and starts its rest, so the flag alone does not say
    // whether the group can be offered.
    hst::RestartTimer(tables);
    EXPECT_FALSE(tables->inUse);
    struct Case {
        uint64_t after;
        bool offered;
    };
    // The limit is inclusive: 999 milliseconds after the release the group is still resting, and
    // at exactly one second it is offered again.
    for (const Case c : {Case{999'000'000ull, false}, Case{1'000'000'000ull, true}}) {
        nanoseconds = 10'000'000'000ull + c.after;
        EXPECT_EQ(Controller().FindFreeTableGroup(1, 4, service, {}) == tables, c.offered) << c.after;
    }
}

TEST_F(HSTControllerInventoryTest, ATableInAnExcludedStateSeatsNoGroup)
{
    // Groups look for tables that are neither "dirty" nor being cleaned.
    struct Case {
        const char* state;
        const char* excluded;
        bool offered;
    };
    // The excluded words may be separated by a comma or a bar, and their case does not matter:
    // "cleaning|DIRTY" shuts out a dirty table just as "dirty,cleaning" does. An empty list
    // excludes nothing, so even a dirty table is offered.
    const Case cases[] = {
        {"clean", "dirty,cleaning", true},
        {"dirty", "dirty,cleaning", false},
        {"dirty", "cleaning|DIRTY", false},
        {"dirty", "", true},
        // Words in the table's own name still keep it out.
        {"clean", "TAB", false},
    };
    const num::HashedName service("table");
    for (const Case& c : cases) {
        table->SetState(c.state, 0);
        // Makes sure that the state has been taken on at once; otherwise the search below would be
        // judging the previous case's state.
        ASSERT_EQ(table->GetState(), num::HashedName(c.state));
        num::HashedNameList excluded;
        num::SplitNames(c.excluded, excluded);
        EXPECT_EQ(Controller().FindFreeTableGroup(1, 4, service, excluded) != nullptr, c.offered)
            << c.state << " / " << c.excluded;
    }
}

TEST_F(HSTControllerInventoryTest, TableGroupsGatherByKeyAndForgetRemovedProps)
{
    hst::HSTController& ctl = Controller();
    ctl.BuildTableGroups(*level);
    ASSERT_EQ(ctl.GetTableGroups().size(), 1u);
    hst::HSTProp* stool = AddProp("seat_up", 12, 10);
    // The key is matched without regard to case, so both calls reach the group built from the
    // level. The stool is added twice but listed once, behind the seat that was there already.
    EXPECT_EQ(ctl.AddSeatToTableGroup(num::HashedName("WINDOW"), stool), ctl.GetTableGroups()[0].get());
    EXPECT_EQ(ctl.AddSeatToTableGroup(num::HashedName("window"), stool), ctl.GetTableGroups()[0].get());
    EXPECT_EQ(ctl.GetTableGroups()[0]->seats, (std::vector<hst::HSTProp*>{seat, stool}));
    // A seat with an unknown key creates the group, which has no table yet. Adding the table under
    // the same key afterwards completes that group instead of making a second one.
    hst::HSTTableGroup* bar = ctl.AddSeatToTableGroup(num::HashedName("bar"), oven);
    EXPECT_EQ(bar->table, nullptr);
    EXPECT_EQ(ctl.AddTableGroup(num::HashedName("bar"), table), bar);
    EXPECT_EQ(ctl.FindTableGroupOfProp(oven), bar);
    EXPECT_EQ(ctl.RemovePropFromTableGroup(stool), ctl.GetTableGroups()[0].get());
    EXPECT_EQ(ctl.GetTableGroups()[0]->seats, (std::vector<hst::HSTProp*>{seat}));
    // The table belongs to two groups here, its own and "bar". The call reports the first of them.
    EXPECT_EQ(ctl.RemovePropFromTableGroup(table), ctl.GetTableGroups()[0].get());
    // The stool has already been taken out, so no group is left to report.
    EXPECT_EQ(ctl.RemovePropFromTableGroup(stool), nullptr);
}

// The take-out finder measures from the actor's position: a counter across the salon is found,
// the nearest free one wins, a group in use or a table with another logic is passed over, and
// only a squared distance of 100 or more is out of reach.
TEST_F(HSTControllerInventoryTest, TheNearestFreeTakeoutCounterIsFoundFromTheActorsPosition)
{
    hst::HSTController& ctl = Controller();
    ASSERT_NE(bob, nullptr);
    // Props without a logic serve as take-out counters; the window table's "table" logic does not.
    hst::HSTProp* far = AddProp("oven", 24, 18);
    hst::HSTProp* near = AddProp("oven", 5, 4);
    // Each counter gets a group of its own, so marking one as in use leaves the other free.
    hst::HSTTableGroup* farGroup = ctl.AddTableGroup(num::HashedName("far"), far);
    hst::HSTTableGroup* nearGroup = ctl.AddTableGroup(num::HashedName("near"), near);
    ASSERT_NE(farGroup, nullptr);
    ASSERT_NE(nearGroup, nullptr);

    bob->SetTile(2, 2);
    EXPECT_EQ(ctl.FindNearestFreeTableGroup(bob), nearGroup);
    nearGroup->inUse = true;
    // From tile (2, 2) to (24, 18) it is 22 and 16 tiles, a squared distance of 740 if counted in
    // tiles. That the group is found all the same shows that the limit of 100 applies to
    // positions, which are on a different scale.
    EXPECT_EQ(ctl.FindNearestFreeTableGroup(bob), farGroup) << "twenty-odd tiles away is still in reach";
    // Standing at the window table changes nothing: it is no take-out counter.
    bob->SetTile(10, 10);
    EXPECT_EQ(ctl.FindNearestFreeTableGroup(bob), farGroup);
    nearGroup->inUse = false;
    EXPECT_EQ(ctl.FindNearestFreeTableGroup(bob), nearGroup);

    // With the far group taken, the near one is the single candidate, so a null result can only
    // come from the distance.
    farGroup->inUse = true;
    near->SetPosition({0.0f, 0.0f});
    struct Case {
        math::Vec2 at;
        bool found;
    };
    // Measured from the origin, (6, 7.99) gives 36 + 63.84 = 99.84 and is in reach. (6, 8) and
    // (-10, 0) both give exactly 100 and are not.
    for (const Case& c : {Case{{6.0f, 7.99f}, true}, Case{{6.0f, 8.0f}, false}, Case{{-10.0f, 0.0f}, false}}) {
        bob->SetPosition(c.at);
        EXPECT_EQ(ctl.FindNearestFreeTableGroup(bob) == nearGroup, c.found) << c.at.x << "," << c.at.y;
    }
    // Without an actor there is no position to measure from, and the answer is null.
    EXPECT_EQ(ctl.FindNearestFreeTableGroup(nullptr), nullptr);
}

// The finder by name takes the nearest table created from exactly that name, busy or not.
TEST_F(HSTControllerInventoryTest, TheNearestTableOfANameIsFoundWithinReach)
{
    hst::HSTController& ctl = Controller();
    hst::HSTProp* left = AddProp("oven", 2, 2);
    hst::HSTProp* right = AddProp("oven", 20, 2);
    hst::HSTTableGroup* leftGroup = ctl.AddTableGroup(num::HashedName("left"), left);
    hst::HSTTableGroup* rightGroup = ctl.AddTableGroup(num::HashedName("right"), right);
    hst::HSTTableGroup* window = ctl.FindTableGroupOfProp(table);
    ASSERT_NE(window, nullptr);
    // Marked as in use to show that this finder, unlike the take-out one, does not pass over a
    // busy group.
    leftGroup->inUse = true;
    left->SetPosition({0.0f, 0.0f});
    right->SetPosition({1.0f, 0.0f});
    struct Case {
        math::Vec2 from;
        const char* name;
        hst::HSTTableGroup* expected;
    };
    // The tables stand at x 0 and 1, so 0.2 is nearer the left one and 0.8 nearer the right.
    // "OVEN" finds nothing because the name is compared exactly, case included. From (-6, 7.99)
    // the left table is at 99.84 squared and the right one at 112.84, out of reach; at (-6, 8) the
    // left reaches 100 and drops out as well.
    const Case cases[] = {
        {{0.2f, 0.0f}, "oven", leftGroup},
        {{0.8f, 0.0f}, "oven", rightGroup},
        {{0.8f, 0.0f}, "OVEN", nullptr},
        {{0.8f, 0.0f}, "table", window},
        {{0.8f, 0.0f}, "nothing", nullptr},
        {{-6.0f, 7.99f}, "oven", leftGroup},
        {{-6.0f, 8.0f}, "oven", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ctl.FindNearestTableGroupByName(c.from, c.name), c.expected)
            << c.name << " from " << c.from.x << "," << c.from.y;
    }
}

TEST_F(HSTControllerInventoryTest, NamesLeadThroughTheReferenceThenTheChoice)
{
    hst::HSTController& ctl = Controller();
    // A name without an entry stands for itself.
    EXPECT_EQ(ctl.GetRefValue("x"), "x");
    ctl.SetPropAlias("x", "y");
    ctl.SetPropChoice("y", "z");
    // Two steps in a fixed order: the alias turns "x" into "y", then the choice turns "y" into
    // "z". The capital "X" shows that names are looked up without regard to case. ResolvePropAlias
    // below stops after the first step.
    EXPECT_EQ(ctl.GetRefValue("X"), "z");
    EXPECT_EQ(ctl.ResolvePropAlias("x"), "y");
    // A new entry into a name drops that name's own entry: no chains.
    ctl.SetPropChoice("b", "c");
    ctl.SetPropChoice("a", "b");
    EXPECT_EQ(ctl.ResolvePropChoice("a"), "b");
    EXPECT_EQ(ctl.ResolvePropChoice("b"), "b");
    ctl.ClearPropChoice("a");
    EXPECT_EQ(ctl.ResolvePropChoice("a"), "a");
    // Item replacements are a table of their own beside the prop names, with the same rules: case
    // is ignored, and a cleared entry leaves the item standing for itself.
    ctl.SetItemReplacement("tea", "cake");
    EXPECT_EQ(ctl.GetReplacementOrderItem("TEA"), "cake");
    ctl.ClearItemReplacement("tea");
    EXPECT_EQ(ctl.GetReplacementOrderItem("tea"), "tea");
}

TEST_F(HSTControllerInventoryTest, ChoosingAPropLeadsTheOtherOnesNamesToIt)
{
    // The new entries go in front of the last closing brace, so they become part of the world's
    // own prop table. Both lamps share slot 5, which makes them the two options of that slot.
    std::string props = kWorldProps;
    props.insert(props.rfind('}'), R"(  { Name = "lamp_a", States = "on", GrantItem = "tea", Slot = 5 },
  { Name = "lamp_b", States = "on", GrantItem = "cake", Slot = 5 },
)");
    WriteData(hst::HSTPropData::kFile, props);
    hst::HSTPropData::Instance().Load();
    // The name before the bracket goes with the first option and the one inside with the second.
    // "pot_a[pot_b]" therefore leads both pots to "pot_b" when the second lamp is chosen, and
    // "bread[x]" does the same for ordered items.
    WriteData(hst::HSTPropMenuData::kFile, R"(PropMenu = {
  { Name = "lamps", Slot = 5, AvailableFromIndex = 0, AvailableUntilIndex = 9,
    AffectsProvides = "pot_a[pot_b]", ExplicitAffectsOrders = "bread[x]" },
})");
    hst::HSTPropMenuData::Instance().Load();
    struct Case {
        bool first;
        const char* lamp;    // what each lamp's name leads to
        const char* tea;     // and each granted item
        const char* cake;
        const char* potA;    // the provided props
        const char* potB;
        const char* bread;   // the ordered items
        const char* x;
    };
    // Both names of a pair lead to the chosen one, the chosen name to itself. With the second
    // lamp, "tea" becomes "cake" through the lamps' granted items, while "bread" becomes "x"
    // through the menu record.
    const Case cases[] = {
        {false, "lamp_b", "cake", "cake", "pot_b", "pot_b", "x", "x"},
        {true, "lamp_a", "tea", "tea", "pot_a", "pot_a", "bread", "bread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first ? "first" : "second");
        Fresh();
        hst::HSTController& ctl = Controller();
        ctl.SelectPropMenuChoice(5, c.first);
        EXPECT_EQ(ctl.GetRefValue("lamp_a"), c.lamp);
        EXPECT_EQ(ctl.GetRefValue("lamp_b"), c.lamp);
        EXPECT_EQ(ctl.GetReplacementOrderItem("tea"), c.tea);
        EXPECT_EQ(ctl.GetReplacementOrderItem("cake"), c.cake);
        EXPECT_EQ(ctl.GetReplacementProp("pot_a"), c.potA);
        EXPECT_EQ(ctl.GetReplacementProp("pot_b"), c.potB);
        EXPECT_EQ(ctl.GetReplacementOrderItem("bread"), c.bread);
        EXPECT_EQ(ctl.GetReplacementOrderItem("x"), c.x);
    }
    // A slot without two props or without a menu record changes nothing.
    Fresh();
    // Slot 6 has neither props nor a menu record here, so the calls must leave "lamp_a" standing
    // for itself.
    Controller().SelectPropMenuChoice(6, true);
    Controller().ApplyPropMenuChoice(6, "lamp_a");
    EXPECT_EQ(Controller().GetRefValue("lamp_a"), "lamp_a");
}

TEST_F(HSTControllerInventoryTest, OpenSlotsShowAGiftBoxUntilAPropIsChosen)
{
    std::string props = kWorldProps;
    props.insert(props.rfind('}'), R"(  { Name = "lamp_a", States = "on", Slot = 5 },
  { Name = "lamp_b", States = "on", Slot = 5 },
  { Name = "hst_gift_box", States = "closed" },
)");
    WriteData(hst::HSTPropData::kFile, props);
    hst::HSTPropData::Instance().Load();
    WriteData(hst::HSTPropMenuData::kFile, R"(PropMenu = {
  { Name = "lamps", Slot = 5, AvailableFromIndex = 0, AvailableUntilIndex = 9 },
  { Name = "later", Slot = 6, AvailableFromIndex = 1, AvailableUntilIndex = 9 },
})");
    hst::HSTPropMenuData::Instance().Load();
    // Counts the boxes still in play. One that is marked for removal can remain in the level's
    // list for a while, so it is left out. Each box counted must also carry slot 5, the one slot
    // that has lamps.
    const auto giftBoxes = [this] {
        std::vector<hst::HSTProp*> found;
        level->CollectProps(found);
        size_t count = 0;
        for (const hst::HSTProp* prop : found) {
            if (prop->GetData() == "hst_gift_box" && !prop->IsMarkedForRemoval()) {
                EXPECT_EQ(prop->GetMenuSlot(), 5);
                ++count;
            }
        }
        return count;
    };
    struct Case {
        const char* saved;  // the profile's choice for the slot; empty: none
        size_t boxes;
    };
    for (const Case c : {Case{"", 1}, Case{"lamp_b", 0}}) {
        SCOPED_TRACE(*c.saved ? c.saved : "no choice");
        Fresh();
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        // The save data is a singleton, so it is emptied before a profile is made and again at the
        // end of each case.
        save.Clear();
        ASSERT_NE(save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0), nullptr);
        save.SelectProfile(0);
        // The saved choice has to be in the profile before LoadPropMenuChoices, which decides from
        // it whether the slot is still open.
        if (*c.saved) save.GetCurrentProfile()->SetPropMenuChoice(5, c.saved);
        hst::HSTProp* lamp = AddProp("lamp_a", 3, 3);
        Controller().LoadPropMenuChoices();
        EXPECT_EQ(giftBoxes(), c.boxes);
        EXPECT_EQ(Controller().GetStagePropMenus().size(), c.boxes);
        // While the slot is open, the lamp placed in the level counts as its first menu prop. With
        // a saved choice no menu is open and the result is null.
        EXPECT_EQ(Controller().GetFirstPropMenuProp(), c.boxes ? lamp : nullptr);
        // Choosing takes the box away and records the choice.
        Controller().SelectPropMenuChoice(5, false);
        // Choosing false takes the second option, so "lamp_a" now leads to "lamp_b" and the
        // profile holds "lamp_b". When that choice was saved already, the outcome is the same.
        EXPECT_EQ(giftBoxes(), 0u);
        EXPECT_TRUE(Controller().GetStagePropMenus().empty());
        EXPECT_EQ(Controller().GetRefValue("lamp_a"), "lamp_b");
        EXPECT_EQ(save.GetCurrentProfile()->GetMenuChoices().at(5), "lamp_b");
        save.Clear();
    }

    // As a level file loads it: the slot's prop is held back. The box still takes its tile, and
    // the choice brings the prop out, as the chosen one. A choice the profile already holds
    // brings it out at once, without a box.
    for (const Case c : {Case{"", 1}, Case{"lamp_b", 0}}) {
        SCOPED_TRACE(*c.saved ? c.saved : "no choice, held back");
        Fresh();
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.Clear();
        ASSERT_NE(save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0), nullptr);
        save.SelectProfile(0);
        if (*c.saved) save.GetCurrentProfile()->SetPropMenuChoice(5, c.saved);
        auto* lamp = static_cast<hst::HSTProp*>(hst::HSTObj::CreateFromName("PROP", level.get(), "lamp_a"));
        ASSERT_NE(lamp, nullptr);
        lamp->SetTile(3, 4);
        // Objects in the hidden list are not returned by CollectProps, which is how the test tells
        // a held-back prop from one that is shown.
        level->GetHiddenObjects().AddObject(lamp);
        Controller().LoadPropMenuChoices();
        EXPECT_EQ(giftBoxes(), c.boxes);
        std::vector<hst::HSTProp*> shown;
        level->CollectProps(shown);
        if (c.boxes) {
            // Here the box itself is the first menu prop, not the lamp as above, because the lamp
            // is not in the level yet. It stands on the lamp's tile (3, 4).
            ASSERT_NE(Controller().GetFirstPropMenuProp(), nullptr);
            EXPECT_EQ(Controller().GetFirstPropMenuProp()->GetData(), "hst_gift_box");
            EXPECT_EQ(Controller().GetFirstPropMenuProp()->GetTileX(), 3);
            EXPECT_EQ(Controller().GetFirstPropMenuProp()->GetTileY(), 4);
            EXPECT_EQ(std::count(shown.begin(), shown.end(), lamp), 0) << "the prop shows beside its box";
            Controller().SelectPropMenuChoice(5, false);
            EXPECT_EQ(giftBoxes(), 0u);
            // The list was gathered before the choice, so it is gathered again to see the lamp
            // that has just come out.
            shown.clear();
            level->CollectProps(shown);
        }
        EXPECT_EQ(std::count(shown.begin(), shown.end(), lamp), 1) << "the chosen prop stays held back";
        // Whether the choice was made just now or came from the profile, the lamp has moved from
        // the hidden list into the level and appears there once.
        EXPECT_EQ(level->GetHiddenObjects().Size(), 0u);
        // The object is the one made as "lamp_a": the choice changes its record to "lamp_b" and
        // does not put a new prop in its place.
        EXPECT_EQ(lamp->GetInfo()->Name, num::HashedName("lamp_b"));
        save.Clear();
    }
}

} // namespace
} // namespace hsttest
