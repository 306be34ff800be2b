// The chapter's clients and its shampoo shelves as the demo data in data/infos holds them: every
// kind of client comes as actors with a rig whose hair the game tints, the shampoo group's
// levels count the shelf level 1 places, and the shop's upgrades swap props that exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "game/rules/zel_data.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "support/lua_rows.h"
#include "support/test_support.h"
#include "zel_data_root_fixture.h"

namespace {

class ZELDemoCustomersTest : public zeltest::DataRootTest {
protected:
    void SetUp() override
    {
        DataRootTest::SetUp();
        hst::HSTActorData::Instance().Load();
        hst::HSTBoneRigData::Instance().Load();
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTCustomerLogicData::Instance().Load();
        hst::HSTPropData::Instance().Load();
        hst::HSTPropStateData::Instance().Load();
        hst::HSTItemData::Instance().Load();
        hst::HSTUpgradeData::Instance().Load();
        hst::HSTDecoData::Instance().Load();
        hst::HSTStageData::Instance().Load();
        progress.Load();
        colors.Load();
    }

    // The props level 1's layout places: a legend line "<symbol> prop <name> ..." whose symbol
    // shows on the map below it.
    static std::set<std::string> Level1Props()
    {
        std::ifstream in(testsupport::SourceDir() + "/tools/levels/salon_01.txt");
        std::vector<std::pair<char, std::string>> legend;
        std::string map;
        bool inMap = false;
        for (std::string line; std::getline(in, line);) {
            if (line == "map") {
                inMap = true;
                continue;
            }
            if (inMap) {
                map += line;
                continue;
            }
            std::istringstream words(line);
            std::string symbol;
            std::string kind;
            std::string name;
            if (words >> symbol >> kind >> name && symbol.size() == 1 && kind == "prop") legend.emplace_back(symbol[0], name);
        }
        std::set<std::string> placed;
        for (const auto& [symbol, name] : legend) {
            if (map.find(symbol) != std::string::npos) placed.insert(name);
        }
        return placed;
    }

    // The names of the objects (props and decorations) a committed level file places.
    static std::set<std::string> PlacedObjects(const std::string& levelFile)
    {
        std::set<std::string> placed;
        script::ScopedState state;
        EXPECT_TRUE(script::ScriptHelper::DoFile(state.Get(), levelFile)) << levelFile;
        for (const script::LuaObject& obj : testsupport::LuaRows(script::ScriptHelper::GetGlobal(state.Get(), "HST").GetByName("Objs"))) {
            placed.insert(testsupport::LuaString(obj, "Data"));
        }
        return placed;
    }

    static const hst::HSTPropInfo* Prop(const std::string& name)
    {
        return hst::HSTPropData::Instance().Find(num::HashedName(name));
    }

    ZELUpgradeProgressData progress;
    ZELHairColorData colors;
};

TEST_F(ZELDemoCustomersTest, EveryClientKindComesAsActorsWithATintedHairRig)
{
    struct Expected {
        const char* name;
        int32_t minSize;
        int32_t maxSize;
    };
    const Expected kinds[] = {{"single", 1, 1}, {"pair", 2, 2}, {"granny", 1, 1}};
    for (const Expected& e : kinds) {
        SCOPED_TRACE(e.name);
        const hst::HSTCustomerGroupInfo* kind = hst::HSTCustomerGroupData::Instance().Find(num::HashedName(e.name));
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->MinSize, e.minSize);
        EXPECT_EQ(kind->MaxSize, e.maxSize);
        EXPECT_FALSE(kind->Icon.empty());
        ASSERT_FALSE(kind->ServiceProps.empty());
        for (const num::IndexedName& station : kind->ServiceProps) {
            EXPECT_NE(Prop(station.name.GetName()), nullptr) << station.name.GetName();
        }
        ASSERT_FALSE(kind->Logic.empty());
        for (const num::IndexedName& logic : kind->Logic) {
            EXPECT_NE(hst::HSTCustomerLogicData::Instance().Find(logic.name), nullptr) << logic.name.GetName();
        }
        ASSERT_FALSE(kind->Actors.empty());
        for (const num::HashedName& name : kind->Actors) {
            SCOPED_TRACE(name.GetName());
            const hst::HSTActorInfo* actor = hst::HSTActorData::Instance().Find(name);
            ASSERT_NE(actor, nullptr);
            const hst::HSTBoneRigInfo* rig = hst::HSTBoneRigData::Instance().Find(actor->BoneRig);
            ASSERT_NE(rig, nullptr) << actor->BoneRig.GetName();
            // The part the game tints and restyles.
            EXPECT_TRUE(rig->HairGroup.Contains("hair01"));
            std::vector<num::ColorARGB> own;
            colors.GetColorsForActor(name.GetName(), own, false);
            EXPECT_FALSE(own.empty()) << "walks in without a hair colour";
        }
    }
    // Who each kind is.
    const auto actorsOf = [](const char* kind) {
        std::vector<std::string> names;
        for (const num::HashedName& name : hst::HSTCustomerGroupData::Instance().Find(num::HashedName(kind))->Actors)
            names.push_back(name.GetName());
        return names;
    };
    const std::vector<std::string> girls = {"girl_01", "girl_02", "girl_03"};
    EXPECT_EQ(actorsOf("single"), girls);
    EXPECT_EQ(actorsOf("pair"), girls);
    EXPECT_EQ(actorsOf("granny"), std::vector<std::string>{"granny_01"});
    // The granny's hair is grey: a honey colour, near white on her salon picture, came out blonde
    // in the shampoo and scissors games.
    std::vector<num::ColorARGB> grannyHair;
    colors.GetColorsForActor("granny_01", grannyHair, false);
    EXPECT_EQ(grannyHair, std::vector<num::ColorARGB>{ZELHairColorData::MakeColor(190, 190, 198)});

    // The granny is the least patient and the slowest.
    const auto* single = hst::HSTCustomerGroupData::Instance().Find(num::HashedName("single"));
    const auto* granny = hst::HSTCustomerGroupData::Instance().Find(num::HashedName("granny"));
    EXPECT_LT(granny->WaitCycle, single->WaitCycle);
    EXPECT_GT(granny->WorkCycle, single->WorkCycle);
    EXPECT_GT(granny->LowPatienceThreshold, single->LowPatienceThreshold);
    const float grannyWalk = hst::HSTActorData::Instance().Find(num::HashedName("granny_01"))->WalkSpeed;
    for (const std::string& girl : girls) {
        EXPECT_LT(grannyWalk, hst::HSTActorData::Instance().Find(num::HashedName(girl))->WalkSpeed) << girl;
    }
}

// Uses are counted on the prop that hands out the ordered item; the shelf level 1 places is
// where the shampoo group's first level gains, and each better shelf the shop swaps in keeps
// the count going, is refilled by the same cart and hands out an item of its own.
TEST_F(ZELDemoCustomersTest, TheShampooGroupCountsTheShelfLevel1PlacesAndItsBetterShelves)
{
    const std::set<std::string> placed = Level1Props();
    ASSERT_TRUE(placed.count("env1_shampoo_shelf")) << "level 1's shampoo shelf";
    const ZELUpgradeProgressInfo* level1 = progress.FindLevel("shampoo", 1);
    const ZELUpgradeProgressInfo* level2 = progress.FindLevel("shampoo", 2);
    ASSERT_NE(level1, nullptr);
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(progress.FindGroupOfProp("env1_shampoo_shelf"), "shampoo");
    EXPECT_EQ(level1->keyword.GetName(), "shampoo_level_1");
    EXPECT_EQ(level2->totalUsesRequired, level1->usesRequired + level2->usesRequired);

    // Each "select" upgrade names a level's keyword and swaps a base prop for its product.
    const char* const selects[][3] = {{"shampoo_plus", "shampoo_level_1", "env1_shampoo_shelf_plus"},
                                      {"shampoo_gold", "shampoo_level_2", "env1_shampoo_shelf_gold"}};
    const hst::HSTPropInfo* base = Prop("env1_shampoo_shelf");
    ASSERT_NE(base, nullptr);
    std::set<std::string> items = {base->GrantItem.GetName()};
    for (const auto& [name, keyword, product] : selects) {
        SCOPED_TRACE(name);
        const hst::HSTUpgradeInfo* upgrade = hst::HSTUpgradeData::Instance().Find(num::HashedName(name));
        ASSERT_NE(upgrade, nullptr);
        EXPECT_EQ(upgrade->Cost, 0);
        EXPECT_NE(upgrade->Logic.Find(num::HashedName("select")), nullptr);
        const num::NamedValue* has = upgrade->Logic.Find(num::HashedName("has_keyword"));
        ASSERT_NE(has, nullptr);
        EXPECT_EQ(has->value, keyword);
        ASSERT_EQ(upgrade->ReplaceProp.size(), 1u);
        EXPECT_EQ(upgrade->ReplaceProp[0].name.GetName(), "env1_shampoo_shelf");
        EXPECT_EQ(upgrade->ReplaceProp[0].value, product);
        const hst::HSTPropInfo* shelf = Prop(product);
        ASSERT_NE(shelf, nullptr);
        EXPECT_NE(hst::HSTItemData::Instance().Find(shelf->GrantItem), nullptr) << shelf->GrantItem.GetName();
        EXPECT_TRUE(items.insert(shelf->GrantItem.GetName()).second) << "the order replacement needs an item of its own";
        EXPECT_EQ(shelf->ActiveLogic.name.GetName(), base->ActiveLogic.name.GetName()) << "refilled like the shelf";
        for (const ZELUpgradeProgressInfo* record : {level1, level2}) {
            EXPECT_NE(record->baseProps.Find(num::HashedName(product)), nullptr) << record->name;
        }
    }
    // Every base prop of the group is the placed shelf or one the shop swaps in for it.
    for (const ZELUpgradeProgressInfo* record : {level1, level2}) {
        for (const num::NamedValue& prop : record->baseProps) {
            EXPECT_NE(Prop(prop.name.GetName()), nullptr) << record->name << " " << prop.name.GetName();
        }
    }
    const hst::HSTPropInfo* cart = Prop("env1_supply_cart");
    ASSERT_NE(cart, nullptr);
    EXPECT_NE(cart->ActiveLogic.value.find("env1_shampoo_shelf"), std::string::npos) << cart->ActiveLogic.value;
}

// A supply that runs out hands its item over only while it has stock: every state of such a
// shelf that gives an item asks the supply first, or an empty shelf still fills the hands.
TEST_F(ZELDemoCustomersTest, EverySupplyThatRunsOutGivesItsItemOnlyWhileStocked)
{
    int32_t supplies = 0;
    for (const auto& [key, prop] : hst::HSTPropData::Instance().GetRecords()) {
        if (prop->ActiveLogic.name.GetName() != "refillable_pickup") continue;
        ++supplies;
        for (const num::NamedValue& state : prop->States) {
            const hst::HSTPropStateInfo* info = hst::HSTPropStateData::Instance().Find(state.name);
            ASSERT_NE(info, nullptr) << prop->Name.GetName() << " " << state.name.GetName();
            const size_t gives = info->OnUse.find("give_item");
            if (gives == std::string::npos) continue;
            const size_t asks = info->OnUse.find("refill_hasitems");
            EXPECT_TRUE(asks != std::string::npos && asks < gives)
                << prop->Name.GetName() << " in " << state.name.GetName() << ": " << info->OnUse;
        }
    }
    EXPECT_GE(supplies, 4);
}

// The shop's paid upgrades swap and mark props the tables hold; the chair upgrade marks the
// chairs of level 1's wash stations and costs no more than level 1's first star pays.
TEST_F(ZELDemoCustomersTest, EveryUpgradeSwapsPropsThatExistAndTheChairsAreWithinLevel1sCash)
{
    for (const auto& [key, upgrade] : hst::HSTUpgradeData::Instance().GetRecords()) {
        SCOPED_TRACE(upgrade->Name.GetName());
        for (const num::NamedValue& entry : upgrade->ReplaceProp) {
            if (entry.name != num::HashedName("new")) {
                EXPECT_NE(Prop(entry.name.GetName()), nullptr) << entry.name.GetName();
            }
            EXPECT_NE(Prop(entry.value), nullptr) << entry.value;
        }
        for (const num::HashedName& tagged : upgrade->ShowTagObjects) {
            EXPECT_TRUE(Prop(tagged.GetName()) || hst::HSTDecoData::Instance().Find(tagged)) << tagged.GetName();
        }
        // The shop offers a bought upgrade only through its price tags: without one it cannot
        // be bought at all, whether it swaps props or only changes the rules ("faster_shoes"
        // had none). Each day that offers it places a tagged object.
        if (upgrade->Cost > 0 && !upgrade->Logic.Find(num::HashedName("select"))) {
            EXPECT_FALSE(upgrade->ShowTagObjects.empty()) << "no price tag";
            for (const auto& [stageKey, stage] : hst::HSTStageData::Instance().GetRecords()) {
                if (stage->Index < upgrade->AvailableFromIndex || stage->Index > upgrade->AvailableUntilIndex) continue;
                const std::set<std::string> placed = PlacedObjects(stage->LevelFile);
                const bool tagged = std::any_of(upgrade->ShowTagObjects.begin(), upgrade->ShowTagObjects.end(),
                                                [&](const num::HashedName& name) { return placed.count(name.GetName()) > 0; });
                EXPECT_TRUE(tagged) << stage->Name.GetName() << " offers it with no tagged object in " << stage->LevelFile;
            }
        }
    }
    const std::set<std::string> placed = Level1Props();
    const hst::HSTUpgradeInfo* chairs = hst::HSTUpgradeData::Instance().Find(num::HashedName("deluxe_chairs"));
    ASSERT_NE(chairs, nullptr);
    EXPECT_EQ(chairs->Logic.Find(num::HashedName("select")), nullptr) << "bought, not equipped";
    EXPECT_LE(chairs->AvailableFromIndex, 2);
    EXPECT_GE(chairs->AvailableUntilIndex, 2);
    // Star cash pays 100 for the first star.
    EXPECT_LE(chairs->Cost, 100);
    EXPECT_GT(chairs->Cost, 0);
    ASSERT_FALSE(chairs->ShowTagObjects.empty());
    for (const num::HashedName& tagged : chairs->ShowTagObjects) {
        EXPECT_TRUE(placed.count(tagged.GetName())) << tagged.GetName() << " is not in level 1's salon";
    }
    for (const num::NamedValue& entry : chairs->ReplaceProp) {
        EXPECT_TRUE(placed.count(entry.name.GetName())) << entry.name.GetName();
        // A seat swaps for a seat: the clients still sit down in it.
        const hst::HSTPropInfo* from = Prop(entry.name.GetName());
        const hst::HSTPropInfo* to = Prop(entry.value);
        ASSERT_TRUE(from && to);
        EXPECT_EQ(from->ActiveLogic.name, to->ActiveLogic.name);
    }
}

} // namespace
