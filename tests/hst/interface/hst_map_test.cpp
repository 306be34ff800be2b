// The world map: its file read and written back, the region of a stage, the level nodes'
// pictures, stars and labels, and the avatar walking to picked nodes.
#include "../data/hst_table_test_env.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/game_application.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_game_rms.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_map.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "platform/key_codes.h"
#include "scene/background/bg_scene.h"

namespace hsttest {
namespace {

// S1 and S2 carry star goals, and S2 names an event that the fixture's event table lists while S2b
// names one it lacks. Indexes 6 to 10 are left out, S61 fits the bonus range, and "lab" has no
// index, so the tests can reach each of those cases by number or name.
constexpr const char* kMapTestStages = R"(Stages = {
    { Name = "S1", Index = 1, Score1Star = 10, Score2Star = 20, Score3Star = 30, Score4Star = 40, Score5Star = 50 },
    { Name = "S2", Index = 2, Score1Star = 10, Score2Star = 20, Score3Star = 30, Score4Star = 40, Score5Star = 50,
      Event = "towels" },
    { Name = "S2b", Index = 22, Event = "no_such_event" },
    { Name = "S3", Index = 3 },
    { Name = "S4", Index = 4 },
    { Name = "S5", Index = 5 },
    { Name = "S11", Index = 11 },
    { Name = "S20", Index = 20 },
    { Name = "S61", Index = 61 },
    { Name = "lab" },
})";

// Levels 1 to 5 and bonus stages 61 and 62 belong to salon, 6 to 10 to spa. Numbers such as 40, 60
// and 63 fall in neither. SetUp does not write the spa map file, so a test that opens spa from
// this table must write it first.
constexpr const char* kMapTestRegions = R"(MapRegions = {
    { Name = "salon", RegionID = 1, MapFile = "level/map_test.lua", FirstLevelID = 1, LastLevelID = 5,
      FirstBonusID = 61, LastBonusID = 62 },
    { Name = "spa", RegionID = 2, MapFile = "level/map_spa_test.lua", FirstLevelID = 6, LastLevelID = 10 },
})";

// Five nodes in a row on a map twice the screen wide, and a bonus node off the path, written
// for an 800 x 600 screen.
constexpr const char* kMapTestFile = R"(BG = { Info = { Min = { 0, 0 }, Max = { 2, 1 }, Width = 1, Height = 1,
    OrigWidth = 800, OrigHeight = 600 } }
Waypoints = {
    { Pos = { 0.1, 0.5 }, ID = 1, Type = "Level" },
    { Pos = { 0.3, 0.5 }, ID = 2 },
    { Pos = { 0.5, 0.5 }, ID = 3 },
    { Pos = { 0.7, 0.5 }, ID = 4 },
    { Pos = { 0.9, 0.5 }, ID = 5 },
    { Pos = { 1.5, 0.2 }, ID = 61 },
})";

// The level screens stand in as a record of what the map asked to open.
class MapTestMap : public hst::HSTMap {
public:
    // Each entry is the stage name plus ":start" or ":replay", in the order the map asked. Tests
    // that go through several phases clear it in between, so that an expected list covers one
    // phase.
    std::vector<std::string> opened;

protected:
    // Replacing the popup lets a test run without the level screens. The tests expect replay for a
    // stage that already has a recorded result and a plain start for one that has none.
    bool ShowLevelPopup(const hst::HSTStageInfo& stage, bool replay) override
    {
        opened.push_back(stage.Name.GetName() + (replay ? ":replay" : ":start"));
        return true;
    }
};

// SetUp prepares the files, tables and profile but builds no map. A test can therefore change any
// of them first and call MakeMap when its starting state is ready, because Init already reads that
// state.
class HSTMapTest : public HSTTableTest {
protected:
    void SetUp() override
    {
        HSTTableTest::SetUp();
        // This matches the OrigWidth and OrigHeight of the test map, so its positions load
        // unscaled and a test can reason with the numbers written in the file.
        gfx::SetScreenSize(800, 600);
        // The data files have to be written before the Load calls below, which fill the shared
        // tables from them. A test that rewrites a table file later must call Load again itself.
        WriteData(hst::HSTStageData::kFile, kMapTestStages);
        WriteData(hst::HSTMapRegionData::kFile, kMapTestRegions);
        WriteData(hst::HSTEventData::kFile, R"(Events = { { Name = "towels" } })");
        WriteData("level/map_test.lua", kMapTestFile);
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
        hst::HSTEventData::Instance().Load();
        hst::HSTSaveData::Instance().Clear();
        // The store selects the profile's own keywords, where level results are kept.
        store = std::make_unique<hst::HSTGameRMS>(saves.Path(), "test.rms");
        store->Load();
        ASSERT_TRUE(store->AddProfile("p", "english", ""));
        store->SetProfile(0);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        // This opens nodes 1 to 5 and leaves the bonus node 61 beyond the limit. Tests lower it to
        // get locked nodes or raise it to 61 to pick the bonus node.
        profile->SetHighestStageUnlocked(5);
    }
    // The map goes first, then the store, and then the save data that owns the current profile.
    // The profile pointer must not be used once that data is cleared.
    void TearDown() override
    {
        map.reset();
        store.reset();
        hst::HSTSaveData::Instance().Clear();
        // These two switches are set on the class and not on one scene, so destroying the map is
        // not enough to reset them. They are put back here to keep one test's settings from
        // reaching the next.
        background::BGScene::SetRescaleTiles(false);
        background::BGScene::SetKeepPixelPositions(false);
        gfx::ResetForTests();
        HSTTableTest::TearDown();
    }

    // A second call builds a fresh map in place of the old one, which tests use to play a later
    // visit. The reference returned by an earlier call dangles from then on.
    MapTestMap& MakeMap()
    {
        map = std::make_unique<MapTestMap>();
        map->Init();
        return *map;
    }
    // The screen point over a node.
    math::Vec2 ScreenPointOf(const hst::HSTMapWaypoint& node) const
    {
        // The scroll is taken off before the zoom is applied. With a scroll of 0.2 and a zoom of
        // 2, a node at 0.5 lies at (0.5 - 0.2) * 2 = 0.6 on the screen.
        return (node.GetPosition() - map->GetScrollPosition()) * map->GetZoom();
    }
    // A missing node fails the case rather than crashing it.
    void Pick(int32_t id)
    {
        // A fatal assertion in a helper leaves the helper but not the test that called it. Callers
        // that must stop there wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(map, nullptr);
        const hst::HSTMapWaypoint* node = map->FindWaypoint(id);
        ASSERT_NE(node, nullptr) << "no node " << id;
        // Picking needs just the press of button 0. No release follows, so the tests expect the
        // map to react to the button going down.
        map->OnMouseDown(0, ScreenPointOf(*node));
    }
    // Ticks in steps of at most 0.1 s.
    void Run(float seconds)
    {
        // Run(1.05f) gives ten ticks of 0.1 and a last one of about 0.05. Rounding can leave a
        // tiny remainder and so one more tiny tick, which is why the tests check well away from
        // the exact moment a step ends.
        for (; seconds > 0.0f; seconds -= 0.1f) map->Tick(seconds < 0.1f ? seconds : 0.1f);
    }
    // The order of the waypoint list is kept, so a comparison with an expected list checks the
    // order as well as the set of nodes.
    std::vector<int32_t> IDs() const
    {
        std::vector<int32_t> ids;
        for (const hst::HSTMapWaypoint* w : map->GetObjects()) ids.push_back(w->GetID());
        return ids;
    }

    testsupport::TempDir saves;
    std::unique_ptr<hst::HSTGameRMS> store;
    // Borrowed from HSTSaveData, which SetUp asks for it after the store has selected profile 0.
    // It is not freed here.
    hst::HSTProfile* profile = nullptr;
    std::unique_ptr<MapTestMap> map;
};

// ---- Map file ----------------------------------------------------------------------------------

// An application that answers that developer cheats are on.
class MapCheatsApp : public GameApp {
public:
    // The tests construct this object and hand it to nobody: its existence is enough for the map
    // to find cheats enabled. The empty overrides below keep fonts, input, console, archives and
    // the game itself from being started.
    explicit MapCheatsApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    bool AreCheatsEnabled() override { return true; }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "map_test.rms"; }
    void MountArchives() override {}
};

// Map and background editors that write down what reaches them.
class MapRecordingEditor : public hst::HSTMapEditorPort {
public:
    // The log belongs to the creator, not to the editor. It therefore outlives an editor that the
    // map closes and destroys, and the creator must stay alive for as long as an editor is open.
    explicit MapRecordingEditor(std::vector<std::string>* log) : log_(log) {}
    void Tick(float) override { log_->push_back("tick"); }
    void Render(const math::Vec2&, float) override { log_->push_back("render"); }
    // Presses and held repeats get different prefixes, so a test can tell which of the two calls
    // the map forwarded for the same key code.
    void OnKeyDown(int32_t key) override { log_->push_back("key:" + std::to_string(key)); }
    void OnKeyHeld(int32_t key) override { log_->push_back("held:" + std::to_string(key)); }
    void OnMouseMove(const math::Vec2&, const math::Vec2&) override { log_->push_back("move"); }
    void OnMouseDown(int32_t button, const math::Vec2&) override { log_->push_back("down:" + std::to_string(button)); }
    bool OnMouseUp(int32_t button, const math::Vec2&) override
    {
        log_->push_back("up:" + std::to_string(button));
        return true;
    }
    void OnMouseWheel(int32_t delta) override { log_->push_back("wheel:" + std::to_string(delta)); }
    void OnClose() override { log_->push_back("close"); }

private:
    std::vector<std::string>* log_;
};

// Create passes the address of its own log, so the events of successive editors would be added to
// one list. Tests must uninstall this object before it goes out of scope, since Install receives a
// plain pointer to it.
class MapRecordingEditors : public hst::HSTMapEditorCreator {
public:
    std::unique_ptr<hst::HSTMapEditorPort> Create(hst::HSTMap&) override
    {
        return std::make_unique<MapRecordingEditor>(&log);
    }
    std::vector<std::string> log;
};

class MapSceneEditor : public background::BGSceneEditor {
public:
    explicit MapSceneEditor(std::vector<std::string>* log) : log_(log) {}
    void Tick(float) override { log_->push_back("tick"); }
    // Drawing is left out of this log, as is OnMouseButton below, so that the exact list a test
    // expects holds ticks, keys and the specific pointer calls.
    void Render(const math::Vec2&, float) override {}
    void OnKeyDown(const input::KeyState& key) override { log_->push_back("key:" + std::to_string(key.code)); }
    void OnKeyHeld(const input::KeyState& key) override { log_->push_back("held:" + std::to_string(key.code)); }
    void OnMouseMove(const math::Vec2&, const math::Vec2&) override { log_->push_back("move"); }
    void OnMouseButton(int32_t, const math::Vec2&) override {}
    void OnMouseDown(int32_t button, const math::Vec2&) override { log_->push_back("down:" + std::to_string(button)); }
    bool OnMouseUp(int32_t button, const math::Vec2&) override
    {
        log_->push_back("up:" + std::to_string(button));
        return true;
    }
    void OnMouseWheel(int32_t delta) override { log_->push_back("wheel:" + std::to_string(delta)); }
    bool CanEdit() override { return true; }

private:
    std::vector<std::string>* log_;
};

class MapSceneEditors : public background::BGEditorCreator {
public:
    std::unique_ptr<background::BGSceneEditor> Create(background::BGScene&) override
    {
        return std::make_unique<MapSceneEditor>(&log);
    }
    std::vector<std::string> log;
};

TEST_F(HSTMapTest, SavedMapReadsBackRescaledToTheReadingScreen)
{
    MakeMap();
    ASSERT_EQ(IDs(), (std::vector<int32_t>{1, 2, 3, 4, 5, 61}));
    // SaveFile is given a full path on disk, while LoadFile below takes a path relative to the
    // data root. Both name the same file.
    ASSERT_TRUE(map->SaveFile(dir.File("level/saved.lua")));

    hst::HSTMap same;
    ASSERT_TRUE(same.LoadFile("level/saved.lua"));
    ASSERT_EQ(same.GetObjects().Size(), map->GetObjects().Size());
    for (size_t i = 0; i < same.GetObjects().Size(); ++i) {
        const hst::HSTMapWaypoint* a = map->GetObjects().At(i);
        const hst::HSTMapWaypoint* b = same.GetObjects().At(i);
        EXPECT_EQ(b->GetID(), a->GetID());
        // Four of the path nodes and the bonus node were written without a Type, yet they read
        // back as "Level", which is the type a node gets when the file gives none.
        EXPECT_EQ(b->GetTypeName(), "Level");
        EXPECT_FLOAT_EQ(b->GetPosition().x, a->GetPosition().x);
        EXPECT_FLOAT_EQ(b->GetPosition().y, a->GetPosition().y);
    }

    // Read on a screen twice as large, positions written for 800 x 600 halve.
    gfx::SetScreenSize(1600, 1200);
    hst::HSTMap larger;
    ASSERT_TRUE(larger.LoadFile("level/saved.lua"));
    ASSERT_NE(larger.FindWaypoint(2), nullptr);
    ASSERT_NE(larger.FindWaypoint(61), nullptr);
    // The factor is the written size over the current size, per axis: 0.3 * 800 / 1600 = 0.15 for
    // x and 0.2 * 600 / 1200 = 0.1 for y.
    EXPECT_FLOAT_EQ(larger.FindWaypoint(2)->GetPosition().x, 0.15f);
    EXPECT_FLOAT_EQ(larger.FindWaypoint(61)->GetPosition().y, 0.1f);
}

// The type is matched with its case: "level" and "Bonus" are dropped, while an empty or absent
// type counts as "Level". The bare 7 is skipped without failing the load, which leaves 2, 4 and 5.
// A scene table without Info gives the default width of 9, and a file without Waypoints still
// loads, with no nodes.
TEST_F(HSTMapTest, SceneTableAndWaypointTypesAsTheFileGivesThem)
{
    const struct {
        const char* name;
        const char* file;
        int32_t width;  // which scene table was read
        std::vector<int32_t> ids;
    } cases[] = {
        {"BG only", R"(BG = { Info = { Width = 2 } } Waypoints = { { ID = 4 } })", 2, {4}},
        {"BGScene only", R"(BGScene = { Info = { Width = 3 } } Waypoints = {})", 3, {}},
        {"BGScene wins", R"(BGScene = { Info = { Width = 3 } } BG = { Info = { Width = 2 } })", 3, {}},
        {"types", R"(BG = {} Waypoints = { { ID = 1, Type = "level" }, { ID = 2, Type = "" }, { ID = 3, Type = "Bonus" },
             { ID = 4 }, 7, { ID = 5, Type = "Level" } })",
         9,
         {2, 4, 5}},
    };
    for (const auto& c : cases) {
        WriteData("level/case.lua", c.file);
        hst::HSTMap loaded;
        ASSERT_TRUE(loaded.LoadFile("level/case.lua")) << c.name;
        EXPECT_EQ(loaded.GetScene().GetWidth(), c.width) << c.name;
        std::vector<int32_t> ids;
        for (const hst::HSTMapWaypoint* w : loaded.GetObjects()) ids.push_back(w->GetID());
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// One usable size is not enough. In the second file the height is 300 and the width 0; scaling the
// height alone would turn y into 0.5 * 300 / 600 = 0.25, but the position must stay at 0.5.
TEST_F(HSTMapTest, PositionsStayAsWrittenWithoutBothScreenSizes)
{
    const char* files[] = {
        R"(BG = {} Waypoints = { { Pos = { 0.25, 0.5 }, ID = 1 } })",
        R"(BG = { Info = { OrigWidth = 0, OrigHeight = 300 } } Waypoints = { { Pos = { 0.25, 0.5 }, ID = 1 } })",
    };
    for (const char* file : files) {
        WriteData("level/case.lua", file);
        hst::HSTMap loaded;
        ASSERT_TRUE(loaded.LoadFile("level/case.lua"));
        ASSERT_NE(loaded.FindWaypoint(1), nullptr) << file;
        EXPECT_FLOAT_EQ(loaded.FindWaypoint(1)->GetPosition().x, 0.25f) << file;
        EXPECT_FLOAT_EQ(loaded.FindWaypoint(1)->GetPosition().y, 0.5f) << file;
    }
}

// A node without a finite position stays on the map (and the player's figure with it): between
// its neighbours on the path, beside the only one, or somewhere finite when it has none.
TEST_F(HSTMapTest, NodesWithoutAFinitePositionAreLoggedAndKeptOnTheMap)
{
    // In Lua 0/0 is not a number and 1/0 is infinite. Nodes 1 and 5 have one bad coordinate each
    // and node 3 has two, which makes three logged nodes out of five.
    WriteData("level/case.lua", R"(BG = {} Waypoints = {
  { Pos = { 0/0, 0.5 }, ID = 1 }, { Pos = { 0.2, 0.4 }, ID = 2 }, { Pos = { 1/0, -1/0 }, ID = 3 },
  { Pos = { 0.6, 0.8 }, ID = 4 }, { Pos = { 0.7, 0/0 }, ID = 5 } })");
    testsupport::LogCapture::Clear();
    hst::HSTMap loaded;
    ASSERT_TRUE(loaded.LoadFile("level/case.lua"));
    ASSERT_EQ(loaded.GetObjects().Size(), 5u);
    EXPECT_EQ(CountLogged("has no usable position"), 3u);
    EXPECT_TRUE(Logged("node 3 has no usable position"));
    const auto at = [&](int32_t id) { return loaded.FindWaypoint(id)->GetPosition(); };
    // Node 3 lands halfway between its neighbours: (0.2 + 0.6) / 2 = 0.4 and (0.4 + 0.8) / 2 =
    // 0.6.
    EXPECT_FLOAT_EQ(at(3).x, 0.4f);
    EXPECT_FLOAT_EQ(at(3).y, 0.6f);
    // Node 1 had a finite y of 0.5 but takes the 0.4 of node 2, so a position with one bad
    // coordinate is replaced as a whole. End nodes are set outward from their one neighbour: node
    // 1 to the left of node 2, node 5 to the right of node 4.
    EXPECT_FLOAT_EQ(at(1).y, 0.4f);
    EXPECT_LT(at(1).x, 0.2f);
    EXPECT_FLOAT_EQ(at(5).y, 0.8f);
    EXPECT_GT(at(5).x, 0.6f);
    EXPECT_FLOAT_EQ(at(2).x, 0.2f);

    WriteData("level/case.lua", R"(BG = {} Waypoints = { { Pos = { 0/0, 0/0 }, ID = 1 } })");
    hst::HSTMap alone;
    ASSERT_TRUE(alone.LoadFile("level/case.lua"));
    EXPECT_TRUE(std::isfinite(alone.FindWaypoint(1)->GetPosition().x));
    EXPECT_TRUE(std::isfinite(alone.FindWaypoint(1)->GetPosition().y));
}

TEST_F(HSTMapTest, RefusedOrBrokenFilesLeaveNoWaypoints)
{
    // Loading a good map first means there are nodes to lose: a failed load must empty the list
    // and not leave the previous map's nodes behind. The paths cover an unclosed table, a missing
    // file, an absolute path and two that climb out of the data directory.
    MakeMap();
    WriteData("level/broken.lua", "BG = {");
    const char* paths[] = {"level/broken.lua", "level/missing.lua", "/etc/passwd", "../level/map_test.lua",
                           "level/../../map_test.lua"};
    for (const char* path : paths) {
        testsupport::LogCapture::Clear();
        EXPECT_FALSE(map->LoadFile(path)) << path;
        EXPECT_TRUE(map->GetObjects().Empty()) << path;
        EXPECT_TRUE(Logged("\t Error loading map " + std::string(path))) << path;
    }
}

// ---- Regions -----------------------------------------------------------------------------------

// A current node outside the region gives way to the player's day there (the last one visited,
// else the furthest open), or to the region's day nearest it: a region behind her shows her on
// its last day, one ahead on its first, and a map that lacks that day on its first node.
TEST_F(HSTMapTest, SetMapKeepsACurrentNodeOnlyInsideTheRegion)
{
    MakeMap();
    WriteData("level/map_spa_test.lua", R"(BG = {} Waypoints = { { ID = 6 } })");
    // With five days open, current node 6 and no last visit give 5, and so does "lab", which has
    // no index to go by. Bonus node 61 also gives way to 5, although salon's bonus range holds it.
    // Node 10 is inside spa's range and is kept even though the spa map here has just node 6.
    const struct {
        int32_t current;
        const char* lastVisited;
        const char* region;
        int32_t expected;
    } cases[] = {{3, "", "salon", 3}, {5, "", "salon", 5}, {6, "", "salon", 5}, {61, "", "salon", 5},
                 {6, "S2", "salon", 2}, {6, "lab", "salon", 5}, {5, "", "spa", 6}, {10, "", "spa", 10},
                 {1, "S11", "spa", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastVisited);
        profile->SetLastVisitedLevel(c.lastVisited);
        // Current and target are set to the same node so that no walk is under way, and so that
        // the case before does not decide where this one starts.
        map->SetWaypoints(c.current, c.current);
        map->SetMap(c.region);
        EXPECT_EQ(map->GetCurrentWaypoint(), c.expected) << c.current << " " << c.region;
        EXPECT_EQ(map->GetTargetWaypoint(), c.expected) << c.current << " " << c.region;
    }
    // An unknown name clears the region but not the nodes: the one node still listed is node 6
    // from the spa map of the last case.
    testsupport::LogCapture::Clear();
    map->SetMap("attic");
    EXPECT_EQ(map->GetRegion(), nullptr);
    EXPECT_TRUE(Logged("No map found: attic"));
    EXPECT_EQ(map->GetObjects().Size(), 1u);
}

// Back from a stage that is on no map (a developer's lab has no index), the map opens at its
// first node without asking for a region of level 0.
TEST_F(HSTMapTest, AfterAStageWithoutAnIndexTheMapOpensAtItsFirstNode)
{
    // This has to be set before MakeMap, because Init chooses the opening region and node from the
    // last visited stage.
    profile->SetLastVisitedLevel("lab");
    testsupport::LogCapture::Clear();
    MakeMap();
    ASSERT_NE(map->GetRegion(), nullptr);
    EXPECT_EQ(map->GetRegion()->Name.GetName(), "salon");
    // The complaint about a missing region comes while the map ticks, so a few ticks must pass
    // before its absence means anything.
    Run(0.2f);
    EXPECT_FALSE(Logged("does not have an associated Mapregion")) << testsupport::LogCapture::Text();
}

// The cases sit on both sides of each range end. Stage 62 has neither a stage entry nor a node,
// yet it finds salon, because the lookup goes by the region ranges. No map object is needed.
TEST_F(HSTMapTest, BonusIDsFindTheirRegion)
{
    const struct {
        int32_t id;
        const char* region;
    } cases[] = {{1, "salon"}, {5, "salon"}, {6, "spa"}, {60, nullptr}, {61, "salon"}, {62, "salon"}, {63, nullptr}};
    for (const auto& c : cases) {
        const hst::HSTMapRegionInfo* region = hst::HSTMap::GetRegionForStage(c.id);
        EXPECT_EQ(region ? region->Name.GetName() : std::string("none"), c.region ? c.region : "none") << c.id;
    }
}

TEST_F(HSTMapTest, ANodeInNoRegionIsReportedOnce)
{
    MakeMap();
    // The node is set before the log is cleared, so the count covers the ticks alone. At least
    // five ticks run, and the message must not be repeated by the later ones.
    map->SetWaypoints(40, 40);
    testsupport::LogCapture::Clear();
    Run(0.5f);
    EXPECT_EQ(CountLogged("LevelID 40 does not have an associated Mapregion?"), 1u);
}

// ---- Level nodes -------------------------------------------------------------------------------

TEST_F(HSTMapTest, StarsAndTrophyFollowTheDifficultyOfTheBestResult)
{
    hst::HSTMapWaypointLevel node(nullptr);
    node.SetID(1);
    // Goals 10, 20, 30, 40, 50: easy counts from the first, normal the second, hard the third.
    const struct {
        int32_t difficulty;
        int32_t best;
        int32_t stars;
        const char* trophy;
    } cases[] = {{0, 15, 1, "ui_trophy_bronze"}, {0, 30, 3, "ui_trophy_bronze"}, {1, 19, 0, "ui_trophy_silver"},
                 {1, 40, 3, "ui_trophy_silver"}, {2, 15, 0, "ui_trophy_gold"},   {2, 49, 2, "ui_trophy_gold"},
                 {7, 20, 1, "ui_trophy_silver"}};
    // A goal is met when the result equals it. On easy 30 meets 10, 20 and 30 for three stars; on
    // normal 19 misses 20 for none; on hard 49 meets 30 and 40 but not 50 for two. The unknown
    // difficulty 7 is treated as normal, so 20 earns one star and the silver trophy.
    for (const auto& c : cases) {
        // Results go down between cases, such as 30 followed by 19, so this relies on the call
        // replacing the stored record and not keeping the higher one.
        profile->SetLevelRecord("S1", c.best, 1, 0, c.difficulty);
        std::vector<std::string> images;
        for (int32_t i = 0; i < 3; ++i) images.push_back(node.GetStarImage(i));
        const char* filled[] = {"star_bronze", "star_silver", "star_gold"};
        // The star's place decides its picture, not the difficulty: the first is bronze, the
        // second silver and the third gold, and those not earned are empty.
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(images[i], i < c.stars ? filled[i] : "star_empty") << c.difficulty << " " << c.best << " " << i;
        }
        EXPECT_EQ(node.GetStarsEarned(), c.stars) << c.difficulty << " " << c.best;
        EXPECT_EQ(node.GetTrophyName(), c.trophy) << c.difficulty << " " << c.best;
    }
}

TEST_F(HSTMapTest, NodePictureByUnlockedFrontierAndBlink)
{
    hst::HSTMapWaypointLevel node(nullptr);
    node.SetID(2);
    EXPECT_EQ(node.GetPictureName(), "node_unlocked");
    profile->SetHighestStageUnlocked(2);
    // The new limit shows after a tick, even one of zero length. Node 2 is now the furthest open
    // node, so it turns from unlocked to active.
    node.Tick(0.0f);
    EXPECT_EQ(node.GetPictureName(), "node_active");
    EXPECT_TRUE(node.IsActive());
    node.StartUnlockBlink();
    node.Tick(0.1f);
    EXPECT_EQ(node.GetPictureName(), "node_unlocked");
    // Being locked outranks the rest: the node is still the furthest open one in the profile and
    // its blink has just begun, yet it turns gray.
    node.SetUnlocked(false);
    node.Tick(0.1f);
    EXPECT_EQ(node.GetPictureName(), "node_gray");

    // A node without a stage keeps its picture and has no label.
    hst::HSTMapWaypointLevel stray(nullptr);
    // No stage has index 7. Passing through 2 gives the node a stage to lose, so the empty label
    // and star name show that nothing of the old stage is kept.
    stray.SetID(2);
    stray.SetID(7);
    stray.Tick(0.1f);
    EXPECT_EQ(stray.GetPictureName(), "node_unlocked");
    EXPECT_EQ(stray.GetLabelText(), "");
    EXPECT_EQ(stray.GetStarImage(0), "");
}

// The first goal of S2 is 10, so a result of 9 hides the marker and 10 shows it. The icon is
// worked out again on StartStarReveal and on SetID, which is why one of them follows each change
// to the profile. Completion is stored under the event's own name, "towels".
TEST_F(HSTMapTest, TheEventMarkerShowsOncePassed)
{
    hst::HSTMapWaypointLevel node(nullptr);
    node.SetID(2);
    EXPECT_EQ(node.GetEventIconName(), "");
    profile->SetLevelRecord("S2", 9, 1, 0, 0);
    node.StartStarReveal();
    EXPECT_EQ(node.GetEventIconName(), "");
    profile->SetLevelRecord("S2", 10, 1, 0, 0);
    node.StartStarReveal();
    EXPECT_EQ(node.GetEventIconName(), "map_node_event_incomplete");
    profile->SetLevelComplete("towels");
    node.SetID(2);
    EXPECT_EQ(node.GetEventIconName(), "map_node_event_complete");
    // An event the event table does not know shows nothing.
    profile->SetLevelRecord("S2b", 500, 1, 0, 0);
    node.SetID(22);
    EXPECT_EQ(node.GetEventIconName(), "");
}

// Numbers 1 to 10, 11 to 20 and so on each count from 1 to 10. The round tens are the edge: 20
// must read "10", where a plain remainder by ten would give 0.
TEST_F(HSTMapTest, LabelsCountOneToTenPerChapter)
{
    const struct {
        int32_t id;
        const char* label;
    } cases[] = {{1, "1"}, {2, "2"}, {11, "1"}, {20, "10"}, {61, "1"}};
    for (const auto& c : cases) {
        hst::HSTMapWaypointLevel node(nullptr);
        node.SetID(c.id);
        EXPECT_EQ(node.GetLabelText(), c.label) << c.id;
    }
}

TEST_F(HSTMapTest, StarFanAnglesAndBlinkOpacity)
{
    // Stars at 40, 0 and -40 degrees above the node, turned by -30, 0 and 30.
    EXPECT_NEAR(hst::HSTMapWaypointLevel::StarOffset(1).x, 0.0f, 1e-6f);
    // The middle star stands straight above the node at a distance of 0.073, and up is negative y.
    // The outer two mirror each other, so their x offsets differ in sign alone.
    EXPECT_NEAR(hst::HSTMapWaypointLevel::StarOffset(1).y, -0.073f, 1e-6f);
    EXPECT_LT(hst::HSTMapWaypointLevel::StarOffset(0).x, 0.0f);
    EXPECT_NEAR(hst::HSTMapWaypointLevel::StarOffset(0).x, -hst::HSTMapWaypointLevel::StarOffset(2).x, 1e-6f);
    EXPECT_FLOAT_EQ(hst::HSTMapWaypointLevel::StarRotation(0), -30.0f);
    EXPECT_FLOAT_EQ(hst::HSTMapWaypointLevel::StarRotation(2), 30.0f);
    // The first tenth of the blink fades out, the next fades in again, and so on.
    const struct {
        float progress;
        float opacity;
    } cases[] = {{0.01f, 0.9f}, {0.05f, 0.5f}, {0.09f, 0.1f}, {0.11f, 0.1f}, {0.19f, 0.9f}, {0.95f, 0.5f}};
    // Progress 0.01 is a tenth of the way through the first fade, which leaves 0.9. At 0.11 the
    // second tenth has just begun to fade in, giving 0.1, and 0.95 is halfway through the tenth
    // and last part, giving 0.5.
    for (const auto& c : cases) {
        EXPECT_NEAR(hst::HSTMapWaypointLevel::BlinkOpacity(c.progress), c.opacity, 1e-3f) << c.progress;
    }
}

TEST_F(HSTMapTest, StarsFillAtPointThreePointSixAndPointNineSeconds)
{
    // A result of 30 on easy meets the goals 10, 20 and 30, so the reveal has all three stars to
    // fill.
    profile->SetLevelRecord("S1", 30, 1, 0, 0);
    hst::HSTMapWaypointLevel node(nullptr);
    node.SetID(1);
    node.StartStarReveal();
    // In frames of 1/60 s each step ends within a frame of its 0.3 s.
    const struct {
        int32_t frame;
        int32_t filled;
    } steps[] = {{16, 0}, {20, 1}, {34, 1}, {40, 2}, {52, 2}, {58, 3}};
    int32_t frame = 0;
    for (const auto& s : steps) {
        // The frame count carries on from one check to the next. Stars are due near frames 18, 36
        // and 54, and each check stands at least two frames away from them to allow for steps that
        // end a little late.
        for (; frame < s.frame; ++frame) node.Tick(1.0f / 60.0f);
        int32_t filled = 0;
        for (int32_t i = 0; i < 3; ++i) filled += node.GetStarImage(i) != "star_empty";
        EXPECT_EQ(filled, s.filled) << s.frame;
        EXPECT_TRUE(node.IsAnimating()) << s.frame;
    }
    // The reveal still runs at frame 58, when the third star is already filled, and must be over
    // by frame 80, or about 1.33 s.
    for (; frame < 80; ++frame) node.Tick(1.0f / 60.0f);
    EXPECT_FALSE(node.IsAnimating());
}

// ---- Walking -----------------------------------------------------------------------------------

TEST_F(HSTMapTest, TwoStepsAwayWalksThenOpensTheStartPopup)
{
    MakeMap();
    ASSERT_EQ(map->GetCurrentWaypoint(), 1);
    Pick(3);
    EXPECT_EQ(map->GetTargetWaypoint(), 3);
    // The last visited level is stored at the moment of the pick, before the avatar has moved.
    EXPECT_EQ(profile->GetLastVisitedLevel(), "S3");
    // A step takes about one second. After 1.05 s the avatar has passed node 2, where no popup may
    // open since it is not the target, and the next 1.1 s bring it to node 3.
    Run(1.05f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 2);
    EXPECT_TRUE(map->opened.empty());
    Run(1.1f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 3);
    EXPECT_EQ(map->opened, (std::vector<std::string>{"S3:start"}));
}

// No time passes in this test, so the moves must happen inside the press itself. Node 5 is four
// steps away, too far to walk, and 61 lies off the path. The stored result makes S5 open as a
// replay, while S61 has none and starts.
TEST_F(HSTMapTest, FarAndBonusPicksSnapAndOpenAtOnce)
{
    MakeMap();
    profile->SetLevelRecord("S5", 12, 1, 0, 0);
    ASSERT_NO_FATAL_FAILURE(Pick(5));  // four away
    EXPECT_EQ(map->GetCurrentWaypoint(), 5);
    EXPECT_EQ(map->opened, (std::vector<std::string>{"S5:replay"}));
    profile->SetHighestStageUnlocked(61);
    ASSERT_NO_FATAL_FAILURE(Pick(61));
    EXPECT_EQ(map->GetCurrentWaypoint(), 61);
    ASSERT_FALSE(map->opened.empty());
    EXPECT_EQ(map->opened.back(), "S61:start");
    EXPECT_EQ(map->GetPendingWaypoint(), hst::HSTMap::kNoPending);
}

// A locked node does not open, but the click is answered: a tip says how the day opens.
TEST_F(HSTMapTest, ALockedNodeStaysShutAndSaysHowItOpens)
{
    struct Prompts : app::GameFlowService {
        std::vector<std::string> shown;
        void StartPrompt(const std::string& title, const std::string& text, const std::string&,
                         const std::string&) override
        {
            shown.push_back(title + "|" + text);
        }
    } prompts;
    // The earlier service is kept and installed again at the end, because the map would otherwise
    // be left calling a local object that is gone.
    app::GameFlowService& before = app::GetGameFlow();
    app::SetGameFlow(&prompts);
    MakeMap();
    profile->SetHighestStageUnlocked(2);
    Pick(3);
    EXPECT_EQ(map->GetTargetWaypoint(), 1);
    EXPECT_EQ(map->GetPendingWaypoint(), hst::HSTMap::kNoPending);
    EXPECT_EQ(prompts.shown, (std::vector<std::string>{"txt_map_day_locked_title|txt_map_day_locked"}));
    // An open node picked afterwards must not bring up a second tip, hence the count still at one.
    Pick(2);
    EXPECT_EQ(prompts.shown.size(), 1u);
    app::SetGameFlow(&before);
}

TEST_F(HSTMapTest, PicksWhileWalking)
{
    // Ending the step away from the old target: the pick becomes the target.
    MakeMap();
    Pick(3);
    // After 0.5 s the avatar is halfway to node 2. The pick of 2 has to wait while the target
    // stays 3. When the step ends on 2, short of the old target, the waiting pick takes over and,
    // being already reached, opens at once.
    Run(0.5f);
    Pick(2);
    EXPECT_EQ(map->GetTargetWaypoint(), 3);
    Run(0.8f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 2);
    EXPECT_EQ(map->opened, (std::vector<std::string>{"S2:start"}));

    // Ending the step on the old target: its popup opens, the pick is forgotten.
    map->opened.clear();
    Pick(3);
    Run(0.5f);
    // Here the step to 3 ends on the old target, so that target's popup wins and the waiting pick
    // of 4 is dropped. The 2 s run further on would be long enough to walk to 4 if it had
    // survived.
    Pick(4);
    Run(0.6f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 3);
    EXPECT_EQ(map->opened, (std::vector<std::string>{"S3:start"}));
    EXPECT_EQ(map->GetPendingWaypoint(), hst::HSTMap::kNoPending);
    Run(2.0f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 3);

    // More than three away while walking: snap to the walk's own target.
    map->opened.clear();
    Pick(2);
    Run(0.3f);
    // Without this the bonus node would be locked and the pick refused before its distance
    // mattered. The avatar then jumps to 2, where it was heading, and 61 itself does not open.
    profile->SetHighestStageUnlocked(61);
    Pick(61);
    EXPECT_EQ(map->GetCurrentWaypoint(), 2);
    EXPECT_EQ(map->opened, (std::vector<std::string>{"S2:start"}));
}

TEST_F(HSTMapTest, TheUnlockBlinkHoldsTheAvatar)
{
    MakeMap();
    profile->SetLevelRecord("S1", 30, 1, 0, 0);
    profile->SetHighestStageUnlocked(1);
    // The call is made while stage 1 is still the furthest open one. It marks node 2 as the next
    // to unlock and node 1 for its star reveal; raising the limit afterwards plays the part of the
    // win.
    map->SetCurrentStage(1);
    EXPECT_EQ(map->GetUnlockID(), 2);
    EXPECT_EQ(map->GetStarRevealID(), 1);
    profile->SetHighestStageUnlocked(2);
    map->SetWaypoints(1, 2);
    // A free avatar would have reached node 2 after about 1 s. At 1.4 s the blink still holds it
    // on node 1; by 2.7 s the blink has ended and the step is done.
    Run(1.4f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 1);
    EXPECT_NE(map->GetUnlockWaypoint(), nullptr);
    Run(0.2f);
    Run(1.1f);
    EXPECT_EQ(map->GetUnlockID(), -1);
    EXPECT_EQ(map->GetCurrentWaypoint(), 2);
    // Presses are ignored while the stars are revealed; the reveal is over by now.
    EXPECT_EQ(map->GetStarRevealID(), -1);
}

TEST_F(HSTMapTest, EnteringAfterAWinStandsOnTheNextNode)
{
    MakeMap();
    profile->SetHighestStageUnlocked(1);
    profile->SetLastVisitedLevel("S1");
    // The order is that of a real win: the stage is set while it is the last one open, the limit
    // goes up, and then the map is refreshed. Current and target both end on 2, so there is no
    // walk to wait for, and no unlock sound is queued.
    map->SetCurrentStage(1);
    profile->SetHighestStageUnlocked(2);
    map->RefreshMapDecals();
    map->Refresh(false);
    EXPECT_EQ(map->GetCurrentWaypoint(), 2);
    EXPECT_EQ(map->GetTargetWaypoint(), 2);
    EXPECT_TRUE(map->GetSoundQueue().empty());
    EXPECT_EQ(map->GetUnlockID(), 2);
    // A first entry without a won level goes to the last visited stage.
    MakeMap();
    // The new map has no won stage to go by, so the last visited one decides. Being placed on S2
    // also leaves the map set to open that stage on arrival.
    profile->SetLastVisitedLevel("S2");
    map->Refresh(true);
    EXPECT_EQ(map->GetCurrentWaypoint(), 2);
    EXPECT_TRUE(map->IsOpenOnArrival());
}

// The last stage of the table has no next node: after winning it, and on later entries, the
// avatar stands on it rather than back on the first node.
TEST_F(HSTMapTest, AfterTheLastStageTheAvatarStaysOnIt)
{
    WriteData(hst::HSTStageData::kFile, R"(Stages = { { Name = "S1", Index = 1 }, { Name = "S2", Index = 2 },
        { Name = "S3", Index = 3 }, { Name = "S4", Index = 4 }, { Name = "S5", Index = 5 }, { Name = "S61", Index = 61 } })");
    // SetUp has already loaded the larger table, so the shared one must be read again. No stage
    // has index 6 now, and the limit of 6 set below points past the last day.
    hst::HSTStageData::Instance().Load();
    MakeMap();
    profile->SetLastVisitedLevel("S5");
    map->SetCurrentStage(5);
    profile->SetHighestStageUnlocked(6);
    map->RefreshMapDecals();
    map->Refresh(false);
    EXPECT_EQ(map->GetCurrentWaypoint(), 5);
    EXPECT_EQ(map->GetTargetWaypoint(), 5);
    // A later visit, with no stage left to open.
    MakeMap();
    // With no last visited level, the limit of 6 is all the map has to go by, and it must settle
    // on node 5, the last day there is.
    profile->SetLastVisitedLevel("");
    map->Refresh(true);
    EXPECT_EQ(map->GetCurrentWaypoint(), 5);
}

// Target 9 is not in the one-node list. The run is long enough for two steps, after which both
// current and target must be back on node 1. Node 1 sits at index 0, and the path point there must
// be its own position.
TEST_F(HSTMapTest, SteppingStaysOnTheWaypointList)
{
    WriteData("level/map_test.lua", R"(BG = {} Waypoints = { { Pos = { 0.1, 0.5 }, ID = 1 } })");
    MakeMap();
    map->SetWaypoints(1, 9);
    Run(2.5f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 1);
    EXPECT_EQ(map->GetTargetWaypoint(), 1);
    ASSERT_NE(map->FindWaypoint(1), nullptr);
    EXPECT_EQ(map->GetPathPoint(0, 0, 0.0f).x, map->FindWaypoint(1)->GetPosition().x);
}

TEST_F(HSTMapTest, RefreshQueuesOneUnlockSoundPerNewlyUnlockedNode)
{
    MakeMap();
    // Six nodes are locked and one is opened again by hand, so the first refresh queues five
    // sounds. The second finds no node that has changed and adds none.
    for (hst::HSTMapWaypoint* w : map->GetObjects()) w->SetUnlocked(false);
    map->GetObjects().At(2)->SetUnlocked(true);
    map->RefreshLevelStates(false);
    EXPECT_EQ(map->GetSoundQueue().size(), 5u);
    map->RefreshLevelStates(false);
    EXPECT_EQ(map->GetSoundQueue().size(), 5u);
}

// ---- Demo data ---------------------------------------------------------------------------------

TEST_F(HSTMapTest, TheDemoChaptersHoldTheirStages)
{
    // This moves the data root to the demo files, so the stage and region tables have to be loaded
    // again to replace the test ones. The log is cleared after that, which limits the check at the
    // end to the map loads.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    gfx::SetScreenSize(1366, 768);
    hst::HSTStageData::Instance().Load();
    hst::HSTMapRegionData::Instance().Load();
    testsupport::LogCapture::Clear();
    const struct {
        const char* region;
        std::vector<int32_t> ids;
    } cases[] = {{"salon", {1, 2, 3}}, {"spa", {4, 5}}};
    for (const auto& c : cases) {
        hst::HSTMap demo;
        demo.SetMap(c.region);
        ASSERT_NE(demo.GetRegion(), nullptr) << c.region;
        std::vector<int32_t> ids;
        for (const hst::HSTMapWaypoint* w : demo.GetObjects()) {
            ids.push_back(w->GetID());
            EXPECT_EQ(hst::HSTMap::GetRegionForStage(w->GetID()), demo.GetRegion()) << w->GetID();
            // The cast holds because the map keeps nodes of the "Level" type and drops others when
            // it reads a file.
            EXPECT_NE(static_cast<const hst::HSTMapWaypointLevel*>(w)->GetStage(), nullptr) << w->GetID();
        }
        EXPECT_EQ(ids, c.ids) << c.region;
    }
    EXPECT_FALSE(Logged("Error loading map"));
}


// While the map is edited the avatar neither walks nor is drawn, and the editor draws; '0'
// stays the grid's key; after the editor closes the walk goes on.
TEST_F(HSTMapTest, TheOpenMapEditorHoldsTheAvatarAndKeepsTheGridKey)
{
    MakeMap();
    MapCheatsApp application(saves.Path() + "/app.log");
    MapRecordingEditors editors;
    // The creator must be installed before the editor key is pressed, since that press asks it for
    // an editor. It is removed at the end because it is a local object.
    hst::HSTMapEditorCreator::Install(&editors);
    EXPECT_FALSE(map->GetScene().GetTileRenderModeSwitch()) << "map tiles blend";
    Pick(3);
    ASSERT_EQ(map->GetTargetWaypoint(), 3);
    ASSERT_TRUE(map->OnKeyDown(hst::HSTMap::kKeyEditor));
    ASSERT_NE(map->GetEditor(), nullptr);
    // These ticks add up to 2.5 s, more than the two steps to node 3 need, so an avatar still on
    // node 1 was held and not just slow.
    for (int i = 0; i < 25; ++i) map->Tick(0.1f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 1);
    EXPECT_TRUE(map->opened.empty());
    map->Render();
    EXPECT_TRUE(map->OnKeyDown(hst::HSTMap::kKeyGrid));
    EXPECT_TRUE(map->IsDebugGrid());
    map->OnKeyDown(hst::HSTMap::kKeyUnlock);
    EXPECT_EQ(std::count(editors.log.begin(), editors.log.end(), "tick"), 25);
    EXPECT_EQ(std::count(editors.log.begin(), editors.log.end(), "render"), 1);
    EXPECT_EQ(editors.log.back(), "key:82");
    // Code 48 is the character '0', the grid key. The map acts on it and does not pass it on,
    // while the unlock key, code 82, goes to the editor.
    EXPECT_EQ(std::count(editors.log.begin(), editors.log.end(), "key:48"), 0);
    // A held arrow key repeats the brush's nudge.
    EXPECT_TRUE(map->OnKeyEvent(input::vk::Left));
    EXPECT_EQ(editors.log.back(), "held:" + std::to_string(input::vk::Left));
    map->OnKeyDown(hst::HSTMap::kKeyEditor);
    EXPECT_EQ(map->GetEditor(), nullptr);
    Run(2.5f);
    EXPECT_EQ(map->GetCurrentWaypoint(), 3);
    hst::HSTMapEditorCreator::Install(nullptr);
}

// The background's editor key reaches the map's scene; its editor then takes the pointer and
// the keys, and the map picks no node.
TEST_F(HSTMapTest, TheBackgroundEditorOpensFromTheMapAndTakesItsInput)
{
    MakeMap();
    MapCheatsApp application(saves.Path() + "/app.log");
    MapSceneEditors editors;
    background::BGEditorCreator::Install(&editors);
    // The key is asked of the scene so that the test follows whatever the scene uses. The same key
    // opens the editor here and closes it further down.
    const int32_t key = map->GetScene().GetEditorKey();
    ASSERT_TRUE(map->OnKeyDown(key));
    ASSERT_TRUE(map->GetScene().HasEditor());
    map->Tick(0.1f);
    const hst::HSTMapWaypoint* node = map->FindWaypoint(3);
    ASSERT_NE(node, nullptr);
    map->OnMouseDown(0, ScreenPointOf(*node));
    map->OnMouseUp(0, ScreenPointOf(*node));
    map->OnMouseMove({0.5f, 0.5f}, {0.6f, 0.5f});
    map->OnMouseWheel(-1, {0.6f, 0.5f});
    map->OnKeyDown(hst::HSTMap::kKeyUnlock);
    EXPECT_TRUE(map->OnKeyEvent(input::vk::Up));
    // The exact list shows that each call arrived once and in order. The press over node 3 left
    // the target on 1, and the unlock key reached the editor without starting an unlock on the
    // map.
    EXPECT_EQ(editors.log, (std::vector<std::string>{"tick", "down:0", "up:0", "move", "wheel:-1", "key:82",
                                                     "held:" + std::to_string(input::vk::Up)}));
    EXPECT_EQ(map->GetTargetWaypoint(), 1);
    EXPECT_EQ(map->GetUnlockWaypoint(), nullptr);
    map->OnKeyDown(key);
    EXPECT_FALSE(map->GetScene().HasEditor());
    EXPECT_FALSE(map->OnKeyEvent(input::vk::Up)) << "no editor open: the key is not taken";
    background::BGEditorCreator::Install(nullptr);
}

} // namespace
} // namespace hsttest
