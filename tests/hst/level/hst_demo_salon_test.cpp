// The demo salon as the game ships it: the stage "STAGE_1" of data/infos/stages.lua, its
// level and waypoints files (written into data/ by the build) read by the level, and the
// stations, doors and queues a customer group needs to come in, sit, be served and pay.
#include "../data/hst_table_test_env.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/world/hst_obj.h"
#include "hst/world/hst_path.h"
#include "../world/hst_path_reference.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace hst;

class HSTDemoSalonTest : public hsttest::HSTTableTest {
protected:
    void SetUp() override
    {
        HSTTableTest::SetUp();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        gfx::SetScreenSize(1366, 768);
        HSTStageData::Instance().Load();
        HSTTileData::Instance().Load();
        HSTPropStateData::Instance().Load();
        HSTPropData::Instance().Load();
        HSTDecoData::Instance().Load();
        HSTItemData::Instance().Load();
        stage = HSTStageData::Instance().Find("STAGE_1");
        ASSERT_NE(stage, nullptr);
        level = std::make_unique<HSTLevel>();
        testsupport::LogCapture::Clear();
        ASSERT_TRUE(level->Load(stage->LevelFile, std::string(), false, false, std::string())) << Log();
        // The file holds every station; the prop-menu ones wait among the hidden objects.
        for (HSTObj* obj : level->GetHiddenObjects().TakeObjects()) level->AddObject(obj);
        ASSERT_TRUE(level->LoadWaypoints(stage->WaypointsFile)) << Log();
    }
    void TearDown() override
    {
        level.reset();
        gfx::ResetForTests();
        HSTTableTest::TearDown();
    }

    std::vector<HSTProp*> Props() const
    {
        std::vector<HSTProp*> props;
        level->CollectProps(props);
        return props;
    }

    // Whether a walker can go from one tile to the other: an unreachable goal leaves the path
    // ending short of it.
    bool Reachable(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
    {
        if (x1 == x2 && y1 == y2) return level->GetTile(x2, y2) && level->GetTile(x2, y2)->IsWalkable();
        HSTPath* path = level->GetGraph()->CreatePath();
        path->SolveTiles(x1, y1, x2, y2);
        const bool reached = !path->GetTiles().empty() && path->GetTiles().back() == level->GetTile(x2, y2);
        level->GetGraph()->DestroyPath(path);
        return reached;
    }

    const HSTStageInfo* stage = nullptr;
    std::unique_ptr<HSTLevel> level;
};

TEST_F(HSTDemoSalonTest, TheFirstStageIsTheSalonAndEveryIndexHasOneStage)
{
    EXPECT_EQ(HSTStageData::Instance().FindByIndex(1), stage);
    EXPECT_EQ(stage->Index, 1);
    EXPECT_FLOAT_EQ(stage->Time, 120.0f);
    EXPECT_EQ(stage->SpawnInterval, 15);
    EXPECT_EQ(stage->Event.GetName(), "towel_rush");
    EXPECT_EQ(stage->MaxItems, 3);
    EXPECT_EQ(stage->MaxItemsPerOrder, 2);
    EXPECT_EQ(stage->MaxQueue, 3);
    // Each difficulty takes three consecutive goals, so all five must rise.
    const int32_t stars[] = {stage->Score1Star, stage->Score2Star, stage->Score3Star, stage->Score4Star,
                             stage->Score5Star};
    EXPECT_GT(stars[0], 0);
    for (size_t i = 1; i < std::size(stars); ++i) EXPECT_GT(stars[i], stars[i - 1]) << "Score" << i + 1 << "Star";

    std::map<int32_t, std::vector<std::string>> byIndex;
    for (const auto& [key, record] : HSTStageData::Instance().GetRecords()) {
        if (record->Index > 0) byIndex[record->Index].push_back(record->Name.GetName());
    }
    for (const auto& [index, names] : byIndex) EXPECT_EQ(names.size(), 1u) << "index " << index;
    // The play order has no gap.
    EXPECT_EQ(byIndex.rbegin()->first, static_cast<int32_t>(byIndex.size()));
}

TEST_F(HSTDemoSalonTest, TheLevelFillsOneScreenWithTypedTilesInsideAWall)
{
    EXPECT_EQ(level->GetWidth(), 43);
    EXPECT_EQ(level->GetHeight(), 24);
    EXPECT_EQ(level->GetBackgroundName(), "level/salon_01_floor.png");
    EXPECT_TRUE(vfs::VFS::GetInstance().FileExists(level->GetBackgroundName()));

    std::set<std::pair<int32_t, int32_t>> doors;
    for (const auto& exit : level->GetWaypointList(HSTWP::kExits)) doors.insert({exit->GetTileX(), exit->GetTileY()});
    for (int32_t y = 0; y < level->GetHeight(); ++y) {
        for (int32_t x = 0; x < level->GetWidth(); ++x) {
            const HSTTile* tile = level->GetTile(x, y);
            ASSERT_NE(tile, nullptr);
            EXPECT_NE(HSTTileData::Instance().Find(tile->GetTypeName()), nullptr)
                << x << ", " << y << " '" << tile->GetTypeName() << "'";
            const bool edge = x == 0 || y == 0 || x == level->GetWidth() - 1 || y == level->GetHeight() - 1;
            // Walkers leave the room only through its doors.
            if (edge) {
                EXPECT_EQ(tile->IsWalkable(), doors.count({x, y}) == 1) << x << ", " << y;
            }
        }
    }
}

TEST_F(HSTDemoSalonTest, EveryStationAGroupNeedsStandsInTheRoom)
{
    std::map<std::string, int> byLogic;
    std::map<std::string, std::vector<std::string>> byGroup;
    for (const HSTProp* prop : Props()) {
        ASSERT_NE(prop->GetInfo(), nullptr);
        const std::string logic = prop->GetInfo()->ActiveLogic.name.GetName();
        ++byLogic[logic];
        // A waiting spot is the seat of the sofa's group.
        if (logic == "seat" || logic == "waiting_spot" || logic == "table")
            byGroup[prop->GetGroupName()].push_back(logic == "waiting_spot" ? "seat" : logic);
    }
    // Two wash chairs and the waiting sofa's table.
    EXPECT_EQ(byLogic["table"], 3);
    EXPECT_EQ(byLogic["waiting_spot"], 1);
    EXPECT_EQ(byLogic["cashier"], 1);
    // Towels and shampoo run out and the cart restocks them; the dryer and the colour bar make
    // the rest.
    EXPECT_EQ(byLogic["refillable_pickup"], 2);
    EXPECT_EQ(byLogic["refiller"], 1);
    EXPECT_EQ(byLogic["progressive_state_changer"], 1);
    EXPECT_EQ(byLogic["prop_item_provider"], 2);
    EXPECT_EQ(byLogic["autoform_combo_completor"], 1);
    // Every prop's logic took its parameters; the game's own logics (the sliding door, the
    // waiting spot) are not the framework's to make.
    for (HSTProp* prop : Props()) {
        const num::HashedName& logic = prop->GetInfo()->ActiveLogic.name;
        if (logic.IsEmpty() || !HSTPropLogic::FindCreator(logic.GetName())) continue;
        EXPECT_NE(prop->GetLogic(), nullptr) << prop->GetData();
    }
    // A table seats its party only with its chair in the same group.
    for (const auto& [group, logics] : byGroup) {
        EXPECT_FALSE(group.empty());
        EXPECT_EQ(std::count(logics.begin(), logics.end(), "table"), 1) << group;
        EXPECT_EQ(std::count(logics.begin(), logics.end(), "seat"), 1) << group;
    }
    EXPECT_EQ(byGroup.size(), 3u);
    // The stage's service props are all there.
    for (const num::HashedName& name : stage->ServiceProps) {
        bool found = false;
        for (const HSTProp* prop : Props()) found = found || prop->GetInfo()->Name == name;
        EXPECT_TRUE(found) << name.GetName();
    }
    std::vector<HSTObj*> decos;
    for (const char* name : {"salon_plant", "salon_poster", "salon_tv"}) level->FindDecosByName(num::HashedName(name), decos);
    EXPECT_GE(decos.size(), 2u);
}

TEST_F(HSTDemoSalonTest, TheWorkerTheQueuesAndTheDoorsAreWhereWalkersReachThem)
{
    const auto& basic = level->GetWaypointList(HSTWP::kBasic);
    const auto& queues = level->GetWaypointList(HSTWP::kQueueSpot);
    const auto& exits = level->GetWaypointList(HSTWP::kExits);
    ASSERT_EQ(basic.size(), 1u);
    EXPECT_NE(level->FindWaypoint(HSTWP::kBasic, 0), nullptr);
    EXPECT_EQ(queues.size(), 2u);
    ASSERT_EQ(exits.size(), 2u);
    EXPECT_TRUE(level->GetWaypointList(HSTWP::kCutscene).empty());
    // The stage's worker stands on the one basic waypoint.
    ASSERT_EQ(stage->Actors.size(), 1u);
    EXPECT_EQ(stage->Actors[0].index, 0);

    // From either door a group reaches every waypoint and the tile in front of every station
    // that is used from below.
    std::vector<std::pair<int32_t, int32_t>> goals;
    for (const auto* list : {&basic, &queues, &exits}) {
        for (const auto& wp : *list) goals.push_back({wp->GetTileX(), wp->GetTileY()});
    }
    // A full queue: its places step away from the spot, and none may fall into a wall or a
    // station. Any objects stand in for the waiting customers.
    const std::vector<HSTProp*> props = Props();
    ASSERT_GE(props.size(), static_cast<size_t>(stage->MaxQueue));
    for (const auto& queue : queues) {
        for (int32_t i = 0; i < stage->MaxQueue; ++i) queue->AddOccupant(props[static_cast<size_t>(i)]);
        for (int32_t i = 0; i < stage->MaxQueue; ++i) {
            int32_t x = 0, y = 0;
            queue->GetSpotFor(props[static_cast<size_t>(i)], x, y);
            goals.push_back({x, y});
        }
        for (int32_t i = 0; i < stage->MaxQueue; ++i) queue->RemoveOccupant(props[static_cast<size_t>(i)]);
    }
    const num::HashedName down("down");
    for (const HSTProp* prop : props) {
        if (prop->GetInfo()->AccessDir == down) goals.push_back({prop->GetTileX(), prop->GetTileY() + 1});
    }
    for (const auto& door : exits) {
        for (const auto& [x, y] : goals) {
            EXPECT_TRUE(Reachable(door->GetTileX(), door->GetTileY(), x, y))
                << door->GetTileX() << ", " << door->GetTileY() << " -> " << x << ", " << y;
        }
    }
}

} // namespace

namespace {

// Every day's salon as its stage loads it, with the prop-menu stations out of hiding.
class HSTDemoDaysSalonTest : public HSTDemoSalonTest {
protected:
    std::unique_ptr<HSTLevel> LoadDay(int32_t index)
    {
        const HSTStageInfo* day = HSTStageData::Instance().FindByIndex(index);
        EXPECT_NE(day, nullptr) << index;
        if (!day) return nullptr;
        auto salon = std::make_unique<HSTLevel>();
        testsupport::LogCapture::Clear();
        EXPECT_TRUE(salon->Load(day->LevelFile, std::string(), false, false, std::string())) << Log();
        for (HSTObj* obj : salon->GetHiddenObjects().TakeObjects()) salon->AddObject(obj);
        EXPECT_TRUE(salon->LoadWaypoints(day->WaypointsFile)) << Log();
        return salon;
    }
};

// The stylist walks from station to station over open floor: each way is the cheapest there
// is, turns counted, so nobody keeps to the walls or goes round by a corner.
TEST_F(HSTDemoDaysSalonTest, EveryWayBetweenStationsIsTheCheapestOfTheRoom)
{
    for (int32_t index = 1; index <= 5; ++index) {
        SCOPED_TRACE("day " + std::to_string(index));
        std::unique_ptr<HSTLevel> salon = LoadDay(index);
        ASSERT_NE(salon, nullptr);
        // Where the stylist stands to use each station: below it, the first walkable tile.
        std::vector<HSTTile*> stops;
        std::vector<HSTProp*> props;
        salon->CollectProps(props);
        for (const HSTProp* prop : props) {
            if (!prop->GetInfo() || prop->GetInfo()->AccessDir.IsEmpty()) continue;
            int32_t y = prop->GetTileY() + 1;
            while (salon->GetTile(prop->GetTileX(), y) && !salon->GetTile(prop->GetTileX(), y)->IsWalkable()) ++y;
            if (HSTTile* tile = salon->GetTile(prop->GetTileX(), y)) stops.push_back(tile);
        }
        for (const auto& wp : salon->GetWaypointList(HSTWP::kBasic)) stops.push_back(salon->GetTile(wp->GetTileX(), wp->GetTileY()));
        ASSERT_GE(stops.size(), 10u);
        HSTGraph& graph = *salon->GetGraph();
        HSTPath* path = graph.CreatePath();
        for (HSTTile* from : stops) {
            const std::vector<float> best = hsttest::TurningReferenceCosts(graph, *salon, from);
            for (HSTTile* to : stops) {
                if (from == to) continue;
                path->Solve(from, to);
                const std::string where = std::to_string(from->GetX()) + "," + std::to_string(from->GetY()) + " -> " +
                                          std::to_string(to->GetX()) + "," + std::to_string(to->GetY());
                ASSERT_FALSE(path->GetTiles().empty()) << where;
                EXPECT_EQ(path->GetTiles().back(), to) << where;
                EXPECT_FLOAT_EQ(path->GetCost(),
                                best[static_cast<size_t>(to->GetY() * salon->GetWidth() + to->GetX())])
                    << where;
            }
        }
        graph.DestroyPath(path);
    }
}

// The salon's plants are part of the room: no scene puts them away, so they stand through the
// day's opening, its shop and the results card as in play.
TEST_F(HSTDemoDaysSalonTest, ThePlantsOfEveryDayStayThroughItsScenes)
{
    for (int32_t index = 1; index <= 5; ++index) {
        SCOPED_TRACE("day " + std::to_string(index));
        std::unique_ptr<HSTLevel> salon = LoadDay(index);
        ASSERT_NE(salon, nullptr);
        std::vector<HSTProp*> plants;
        salon->FindProps(num::HashedName("plant"), plants, false);
        EXPECT_FALSE(plants.empty());
        std::vector<HSTProp*> hidden;
        salon->FindPropsHiddenInCutscenes(hidden);
        for (const HSTProp* plant : plants) {
            EXPECT_EQ(std::count(hidden.begin(), hidden.end(), plant), 0)
                << "plant at " << plant->GetTileX() << ", " << plant->GetTileY();
        }
    }
}

} // namespace
