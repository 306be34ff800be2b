// Waypoints: the waypoint file read into the level's four lists, the look-ups by kind, index
// and queue load, and the places a queue spot gives to the actors waiting at it.
#include "hst_obj_fixture.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/vfs.h"
#include "core/write_lua.h"
#include "graphics/debug_draw.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "text/font_manager.h"

namespace {

using hst::HSTWP;
using hsttest::TraceObj;

// Relative to the data root, which SetUp points at the temporary directory, so the file written
// through dir is the one the level opens.
constexpr const char* kWpFile = "levels/wp_test.lua";

class HSTWaypointTest : public hsttest::HSTObjTest {
protected:
    void SetUp() override
    {
        HSTObjTest::SetUp();
        // The file system object is shared by the whole process; it is reset here and in TearDown
        // so that no test sees another's data root.
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        vfs::VFS::ResetForTests();
        HSTObjTest::TearDown();
    }

    // Replaces the level's waypoints with those in the text and returns what LoadWaypoints
    // returned. The log is cleared first, so later log checks see this load alone.
    bool Load(const std::string& text)
    {
        dir.Write(kWpFile, text);
        testsupport::LogCapture::Clear();
        // Loading appends: clearing first is the caller's part.
        level->ClearWaypoints();
        return level->LoadWaypoints(kWpFile);
    }

    size_t WaypointCount() const
    {
        size_t count = 0;
        // The bound matters: GetWaypointList answers an unknown kind with the basic list, so one
        // step too far would count the basic waypoints twice.
        for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) count += level->GetWaypointList(kind).size();
        return count;
    }

    // A queue spot on the level at the tile, outside the level's lists.
    std::unique_ptr<HSTWP> MakeSpot(int32_t x, int32_t y, const char* kind = "queue_spot")
    {
        auto wp = std::make_unique<HSTWP>(level.get());
        wp->Init(kind, 0);
        // SetTile refuses tiles outside the level, so a spot asked for beyond it would keep its
        // earlier tile instead.
        wp->SetTile(x, y);
        return wp;
    }

    // Objects that stand in for actors; owned by the test.
    std::vector<std::unique_ptr<TraceObj>> MakeActors(size_t count)
    {
        // The caller must hold the vector for as long as the queue is examined, since waypoints
        // are given plain pointers and an object that is destroyed leaves the level's queues.
        std::vector<std::unique_ptr<TraceObj>> actors;
        for (size_t i = 0; i < count; ++i) actors.push_back(hsttest::MakeKind(level.get(), "actor:customer"));
        return actors;
    }

    // The level reads this through the pointer given to SetStage, so changing a field later takes
    // effect without another SetStage call.
    hst::HSTStageInfo stage;
};

using Tile = std::pair<int32_t, int32_t>;

Tile SpotOf(const HSTWP& wp, const hst::HSTObj* obj)
{
    // A tile no case expects, so a GetSpotFor that left its outputs unwritten would fail the
    // comparison.
    Tile tile{-999, -999};
    wp.GetSpotFor(obj, tile.first, tile.second);
    return tile;
}

// ---- Reading the file ---------------------------------------------------------------------

TEST_F(HSTWaypointTest, FileFillsEachKindFromItsSubTableWithPositionsAsIndexes)
{
    ASSERT_TRUE(Load(R"(
HST = {
   basic = { { Type = "basic", x = 3, y = 4 }, { Type = "basic", x = 5, y = 6 } },
   queue_spot = { { Type = "exits", x = 10, y = 20 } },
   exits = { { x = 1 } },
   cutscene = { { Type = "cutscene", x = 70, y = -3 }, {}, { x = 65, y = 47 } },
}
)"));
    struct Expect {
        int32_t kind;
        size_t index;
        const char* kindName;
        Tile tile;
    };
    // The sub-table names the kind over "Type"; absent coordinates read 0; tiles outside the
    // level stay as read.
    const Expect expects[] = {
        {HSTWP::kBasic, 0, "basic", {3, 4}},        {HSTWP::kBasic, 1, "basic", {5, 6}},
        {HSTWP::kQueueSpot, 0, "queue_spot", {10, 20}}, {HSTWP::kExits, 0, "exits", {1, 0}},
        {HSTWP::kCutscene, 0, "cutscene", {70, -3}}, {HSTWP::kCutscene, 1, "cutscene", {0, 0}},
        {HSTWP::kCutscene, 2, "cutscene", {65, 47}},
    };
    // Seven in all, 2 + 1 + 1 + 3: the empty record in cutscene counts as a waypoint too.
    EXPECT_EQ(WaypointCount(), std::size(expects));
    for (const Expect& e : expects) {
        const auto& list = level->GetWaypointList(e.kind);
        ASSERT_LT(e.index, list.size()) << e.kindName;
        const HSTWP& wp = *list[e.index];
        EXPECT_EQ(wp.GetKind().GetName(), e.kindName);
        EXPECT_EQ(wp.GetKind().GetHash(), static_cast<int32_t>(num::HashName(e.kindName)));
        // Indexes start at 0 and restart in each kind, though Lua itself numbers the records from
        // 1.
        EXPECT_EQ(wp.GetIndex(), static_cast<int32_t>(e.index));
        EXPECT_EQ(Tile(wp.GetTileX(), wp.GetTileY()), e.tile) << e.kindName << "[" << e.index << "]";
        EXPECT_EQ(wp.GetLevel(), level.get());
    }
    EXPECT_TRUE(level->GetWaypointList(HSTWP::kQueueSpot)[0]->IsQueueSpot());
    EXPECT_FALSE(level->GetWaypointList(HSTWP::kExits)[0]->IsQueueSpot());
}

TEST_F(HSTWaypointTest, FileRunsWithoutTheStandardLibraries)
{
    // The expression gives 1 if even one of the four globals exists and 2 if none does, so x == 2
    // proves that all four are absent from the script's environment.
    ASSERT_TRUE(Load("HST = { basic = { { x = (io or os or require or loadstring) and 1 or 2, y = 0 } } }"));
    ASSERT_EQ(level->GetWaypointList(HSTWP::kBasic).size(), 1u);
    EXPECT_EQ(level->GetWaypointList(HSTWP::kBasic)[0]->GetTileX(), 2);
}

TEST_F(HSTWaypointTest, BadFilesAddNoWaypoints)
{
    struct Case {
        const char* what;
        const char* text; // null: no file at all
        bool loads;
        const char* log;
    };
    // The first three cannot be read or run, so loading fails and logs. The other four are valid
    // Lua without usable records, which counts as a successful load that adds nothing.
    const Case cases[] = {
        {"missing file", nullptr, false, "Error loading script file levels/wp_test.lua"},
        {"broken Lua", "HST = { basic = { {x = 1,", false, "Error loading script file levels/wp_test.lua"},
        {"error while running", "error('no')", false, "Error loading script file"},
        {"no HST", "Other = { basic = { {x = 1} } }", true, nullptr},
        {"HST not a table", "HST = 5", true, nullptr},
        {"kinds not tables", "HST = { basic = 1, queue_spot = 'a', exits = true }", true, nullptr},
        {"records not tables", "HST = { basic = { 1, 'x', false } }", true, nullptr},
    };
    for (const Case& c : cases) {
        // Two good waypoints are in place before each bad file, so the count of 2 afterwards shows
        // that the load neither added any nor removed the old ones.
        ASSERT_TRUE(Load("HST = { basic = { {x = 1} }, exits = { {x = 2} } }")) << c.what;
        ASSERT_EQ(WaypointCount(), 2u);
        // Load has just written a good file under this name; without the removal the "missing
        // file" case would read that one.
        std::remove(dir.File(kWpFile).c_str());
        if (c.text) dir.Write(kWpFile, c.text);
        testsupport::LogCapture::Clear();
        EXPECT_EQ(level->LoadWaypoints(kWpFile), c.loads) << c.what;
        EXPECT_EQ(WaypointCount(), 2u) << c.what;
        if (c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.what << "\n" << testsupport::LogCapture::Text();
        }
    }
}

TEST_F(HSTWaypointTest, SavedWaypointsReadBackAsTheyWere)
{
    // The tile (-4, 80) lies outside the level on purpose: saving and loading must keep it as it
    // is, though SetTile would refuse it.
    ASSERT_TRUE(Load("HST = { queue_spot = { {x = 7, y = 9}, {x = 64, y = 1} }, cutscene = { {x = -4, y = 80} } }"));
    script::WriteLua writer;
    const std::string path = dir.File("levels/wp_saved.lua");
    ASSERT_TRUE(writer.Open(path));
    writer.BeginTable("HST");
    for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) {
        // The sub-table's name decides the kind on loading, so it must be the name the loader
        // looks up.
        writer.BeginTable(HSTWP::KindName(kind));
        for (const auto& wp : level->GetWaypointList(kind)) {
            // Records have no name, so their place in the sub-table carries the index through the
            // round trip.
            writer.BeginTable(nullptr);
            EXPECT_TRUE(wp->SaveState(writer));
            writer.EndTable();
        }
        writer.EndTable();
    }
    writer.EndTable(false);
    ASSERT_TRUE(writer.Close());
    const std::string text = testsupport::ReadText(path);
    EXPECT_NE(text.find("\"queue_spot\""), std::string::npos) << text;

    // Loading appends, so without this the lists would hold the old waypoints and the saved ones
    // together.
    level->ClearWaypoints();
    ASSERT_TRUE(level->LoadWaypoints("levels/wp_saved.lua"));
    const auto& queues = level->GetWaypointList(HSTWP::kQueueSpot);
    ASSERT_EQ(queues.size(), 2u);
    EXPECT_EQ(Tile(queues[1]->GetTileX(), queues[1]->GetTileY()), Tile(64, 1));
    const auto& marks = level->GetWaypointList(HSTWP::kCutscene);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(Tile(marks[0]->GetTileX(), marks[0]->GetTileY()), Tile(-4, 80));
    EXPECT_EQ(marks[0]->GetKind().GetName(), "cutscene");
}

// ---- Look-ups -----------------------------------------------------------------------------

TEST_F(HSTWaypointTest, ListsAreFoundByKindNameOrNumber)
{
    // Each list has its own length, 2, 1, 3 and 4, so the size alone tells which list came back.
    ASSERT_TRUE(Load("HST = { basic = { {}, {} }, queue_spot = { {} }, exits = { {}, {}, {} }, cutscene = { {}, {}, {}, {} } }"));
    // Names match whatever their case; an unknown or empty name falls back to the basic list.
    const std::pair<const char*, size_t> byName[] = {
        {"QUEUE_SPOT", 1}, {"queue_spot", 1}, {"Exits", 3}, {"CUTSCENE", 4},
        {"basic", 2},      {"BASIC", 2},      {"spawn", 2}, {"", 2},
    };
    for (const auto& [name, size] : byName) EXPECT_EQ(level->GetWaypointList(num::HashedName(name)).size(), size) << name;
    // Numbers past either end, 4 and -1, fall back to the basic list as well.
    const std::pair<int32_t, size_t> byNumber[] = {{0, 2}, {1, 1}, {2, 3}, {3, 4}, {4, 2}, {-1, 2}};
    for (const auto& [kind, size] : byNumber) EXPECT_EQ(level->GetWaypointList(kind).size(), size) << kind;
}

TEST_F(HSTWaypointTest, WaypointIsFoundByKindAndIndex)
{
    ASSERT_TRUE(Load("HST = { cutscene = { {x = 1}, {x = 2}, {x = 3} }, exits = { {x = 9} } }"));
    struct Case {
        int32_t kind, index, x; // x -1: none
    };
    // Unlike the list look-up, a search by index has no fallback: an index past the end, a
    // negative one or an empty list gives null. The -1 for none works because no waypoint here has
    // that x.
    const Case cases[] = {{HSTWP::kCutscene, 2, 3}, {HSTWP::kCutscene, 0, 1}, {HSTWP::kCutscene, 5, -1},
                          {HSTWP::kCutscene, -1, -1}, {HSTWP::kExits, 0, 9}, {HSTWP::kBasic, 0, -1}};
    for (const Case& c : cases) {
        HSTWP* wp = level->FindWaypoint(c.kind, c.index);
        EXPECT_EQ(wp ? wp->GetTileX() : -1, c.x) << c.kind << "[" << c.index << "]";
    }
}

TEST_F(HSTWaypointTest, LeastBusyQueueTakesTheFewestFirstOnTiesUnderMaxQueue)
{
    struct Case {
        const char* what;
        std::vector<size_t> occupants; // per queue spot
        int32_t maxQueue;              // 0: no stage
        bool requireEmpty;
        int32_t expected; // index of the spot; -1: none
    };
    // A spot qualifies while its queue is shorter than the limit, so {3, 3} is full at 3 but gives
    // spot 0 at 4. Without a stage the limit is 3. When an empty spot is required the limit is not
    // consulted; that case uses -5 because 0 already means no stage in this table.
    const Case cases[] = {
        {"fewest", {3, 1, 2}, 3, false, 1},
        {"first on ties", {2, 1, 1}, 3, false, 1},
        {"all full", {3, 3}, 3, false, -1},
        {"larger MaxQueue", {3, 3}, 4, false, 0},
        {"empty wanted", {0, 0}, 3, true, 0},
        {"empty wanted, none empty", {1, 2}, 3, true, -1},
        {"empty wanted, second empty", {2, 0}, 3, true, 1},
        {"empty ignores MaxQueue 0", {0}, -5, true, 0},
        {"no stage: MaxQueue 3", {2}, 0, false, 0},
        {"no stage, full", {3}, 0, false, -1},
        {"no queue spots", {}, 3, false, -1},
    };
    // Queues are only looked for while a controller runs the level.
    level->SetController(new hst::HSTController);
    for (const Case& c : cases) {
        // Builds one empty record per spot: two spots give "HST = { queue_spot = {{},{},} }",
        // where Lua accepts the trailing comma.
        std::string text = "HST = { queue_spot = {";
        for (size_t i = 0; i < c.occupants.size(); ++i) text += "{},";
        ASSERT_TRUE(Load(text + "} }")) << c.what;
        stage.MaxQueue = c.maxQueue;
        level->SetStage(c.maxQueue != 0 ? &stage : nullptr);
        std::vector<std::unique_ptr<TraceObj>> actors;
        const auto& spots = level->GetWaypointList(num::HashedName("QUEUE_SPOT"));
        for (size_t i = 0; i < c.occupants.size(); ++i) {
            for (auto& actor : MakeActors(c.occupants[i])) {
                spots[i]->AddOccupant(actor.get());
                // Moving the pointer keeps the object at the same address, so the occupant just
                // added stays valid, and actors keeps it alive until the search is done.
                actors.push_back(std::move(actor));
            }
        }
        const HSTWP* found = level->FindLeastBusyQueue(num::HashedName("QUEUE_SPOT"), c.requireEmpty);
        EXPECT_EQ(found ? found->GetIndex() : -1, c.expected) << c.what;
        // Destroying the objects must take them out of the queues by itself; the next line checks
        // that no spot still lists one.
        actors.clear();
        for (const auto& spot : spots) EXPECT_TRUE(spot->GetOccupants().empty()) << c.what;
    }
}

// ---- Queue spots --------------------------------------------------------------------------

TEST_F(HSTWaypointTest, QueueSpotsLineUpAlongTheStageQueueDirection)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* dir; // null: no stage
        Tile spot;
        Tile places[4];
    };
    // Place n lies 4 * n tiles along the direction, shifted sideways by 0, -2, +2 and then 0
    // again: going left from (10, 20), place 2 is (10 - 8, 20 + 2) = (2, 22). Case is ignored, an
    // unknown word counts as right, and an empty one or no stage as up. Places may fall outside
    // the level, as (-2, 20) does.
    const Case cases[] = {
        {"up", {10, 20}, {{10, 20}, {8, 16}, {12, 12}, {10, 8}}},
        {"left", {10, 20}, {{10, 20}, {6, 18}, {2, 22}, {-2, 20}}},
        {"down", {10, 20}, {{10, 20}, {8, 24}, {12, 28}, {10, 32}}},
        {"right", {10, 20}, {{10, 20}, {14, 18}, {18, 22}, {22, 20}}},
        {"LEFT", {10, 20}, {{10, 20}, {6, 18}, {2, 22}, {-2, 20}}},
        {"sideways", {10, 20}, {{10, 20}, {14, 18}, {18, 22}, {22, 20}}},
        {"", {10, 20}, {{10, 20}, {8, 16}, {12, 12}, {10, 8}}},
        {nullptr, {10, 20}, {{10, 20}, {8, 16}, {12, 12}, {10, 8}}},
        {"up", {0, 0}, {{0, 0}, {-2, -4}, {2, -8}, {0, -12}}},
    };
    for (const Case& c : cases) {
        stage.QueueDir.Assign(c.dir ? c.dir : "");
        level->SetStage(c.dir ? &stage : nullptr);
        auto spot = MakeSpot(c.spot.first, c.spot.second);
        auto actors = MakeActors(4);
        // The order of adding is the order of places, so actors[i] is expected at places[i].
        for (auto& actor : actors) spot->AddOccupant(actor.get());
        for (size_t i = 0; i < actors.size(); ++i) {
            EXPECT_EQ(SpotOf(*spot, actors[i].get()), c.places[i]) << (c.dir ? c.dir : "(no stage)") << " place " << i;
        }
    }

    // Coordinates read from a file may sit at the ends of the range: places stop there.
    dir.Write("levels/far.lua", "HST = { queue_spot = { { x = 2147483647, y = -2147483648 } } }");
    ASSERT_TRUE(level->LoadWaypoints("levels/far.lua"));
    HSTWP& edge = *level->GetWaypointList(HSTWP::kQueueSpot)[0];
    auto actors = MakeActors(3);
    for (auto& actor : actors) edge.AddOccupant(actor.get());
    stage.QueueDir.Assign("up");
    level->SetStage(&stage);
    // Place 2 going up would be x + 8 - 6 = x + 2 and y - 8, past both ends of int32_t, so each
    // coordinate stops at its limit instead of wrapping round.
    EXPECT_EQ(SpotOf(edge, actors[2].get()), Tile(kMax, kMin));
    stage.QueueDir.Assign("right");
    // Place 1 going right would add 4 to x and take 2 from y; both stop again. A stale "up" would
    // give an x of kMax - 2, so this also shows that the new direction is read.
    EXPECT_EQ(SpotOf(edge, actors[1].get()), Tile(kMax, kMin));
}

TEST_F(HSTWaypointTest, QueueKeepsArrivalOrderAndMovesUpWhenOneLeaves)
{
    auto spot = MakeSpot(10, 20);
    auto actors = MakeActors(4);
    TraceObj* a = actors[0].get();
    TraceObj* b = actors[1].get();
    TraceObj* c = actors[2].get();
    for (auto& actor : actors) spot->AddOccupant(actor.get());
    // Adding an occupant again neither duplicates it nor sends it to the back, and null is
    // ignored: the size stays 4 and a stays first.
    spot->AddOccupant(a);
    spot->AddOccupant(nullptr);
    EXPECT_EQ(spot->GetOccupants().size(), 4u);
    EXPECT_TRUE(spot->IsFirstInQueue(a));
    EXPECT_FALSE(spot->IsFirstInQueue(b));
    // Third in line, so place 2 of the upward queue: (10 + 2, 20 - 8).
    EXPECT_EQ(SpotOf(*spot, c), Tile(12, 12));

    spot->RemoveOccupant(a);
    EXPECT_TRUE(spot->IsFirstInQueue(b));
    EXPECT_EQ(SpotOf(*spot, b), Tile(10, 20));
    // Places follow the current order rather than being fixed on arrival: with a gone, c moves
    // from place 2 to place 1, (10 - 2, 20 - 4).
    EXPECT_EQ(SpotOf(*spot, c), Tile(8, 16));
    // One who left stands on the spot's own tile when asked.
    EXPECT_EQ(SpotOf(*spot, a), Tile(10, 20));
    EXPECT_FALSE(spot->IsFirstInQueue(a));

    spot->RemoveOccupant(b);
    spot->RemoveOccupant(c);
    spot->RemoveOccupant(actors[3].get());
    EXPECT_TRUE(spot->GetOccupants().empty());
    // An empty queue has no first occupant, so null must not be taken for one.
    EXPECT_FALSE(spot->IsFirstInQueue(nullptr));
}

TEST_F(HSTWaypointTest, OtherKindsIgnoreOccupants)
{
    auto actors = MakeActors(2);
    // Only queue spots keep a queue. The other kinds drop the occupant silently and send whoever
    // asks to the waypoint's own tile.
    for (const char* kind : {"basic", "exits", "cutscene", ""}) {
        auto wp = MakeSpot(5, 6, kind);
        wp->AddOccupant(actors[0].get());
        wp->AddOccupant(actors[1].get());
        EXPECT_TRUE(wp->GetOccupants().empty()) << kind;
        EXPECT_EQ(SpotOf(*wp, actors[1].get()), Tile(5, 6)) << kind;
        EXPECT_FALSE(wp->IsFirstInQueue(actors[0].get())) << kind;
    }
    EXPECT_EQ(MakeSpot(0, 0, "")->GetKind().GetHash(), -1);
    // The kind is recognised whatever the case of its name.
    EXPECT_TRUE(MakeSpot(0, 0, "Queue_Spot")->IsQueueSpot());
}

TEST_F(HSTWaypointTest, ObjectThatGoesLeavesTheLevelsQueues)
{
    ASSERT_TRUE(Load("HST = { queue_spot = { { x = 10, y = 20 } } }"));
    HSTWP& spot = *level->GetWaypointList(HSTWP::kQueueSpot)[0];
    auto actors = MakeActors(3);
    for (auto& actor : actors) spot.AddOccupant(actor.get());
    // Nobody calls RemoveOccupant here: the object's destruction alone takes it out of the level's
    // queue spots, and those behind it move up a place.
    actors[0].reset();
    ASSERT_EQ(spot.GetOccupants().size(), 2u);
    EXPECT_TRUE(spot.IsFirstInQueue(actors[1].get()));
    EXPECT_EQ(SpotOf(spot, actors[2].get()), Tile(8, 16));
}

// ---- Tiles --------------------------------------------------------------------------------

TEST_F(HSTWaypointTest, SetTileMovesOnlyToTilesOfTheLevel)
{
    auto wp = MakeSpot(3, 4);
    // The level's last tile is (65, 47). The cases run in turn on one waypoint, and a refused move
    // changes neither coordinate: (66, 0) leaves it at (65, 47), and (0, 48) leaves it at (0, 0).
    const std::pair<Tile, Tile> cases[] = {
        {{65, 47}, {65, 47}}, {{66, 0}, {65, 47}}, {{0, -1}, {65, 47}}, {{0, 0}, {0, 0}}, {{0, 48}, {0, 0}},
    };
    for (const auto& [to, expected] : cases) {
        wp->SetTile(to.first, to.second);
        EXPECT_EQ(Tile(wp->GetTileX(), wp->GetTileY()), expected) << to.first << "," << to.second;
    }
}

TEST_F(HSTWaypointTest, ContainsPointIncludesTheTileEdges)
{
    // An origin away from zero makes a check that forgets to add it fail.
    level->SetOrigin(math::Vec2(0.1f, 0.2f));
    auto wp = MakeSpot(2, 3);
    const math::Vec2 corner = level->GetTileCorner(2, 3);
    const math::Vec2 size = level->GetTileSize();
    // Both the near and the far corner belong to the tile, while 0.0001 beyond either edge is
    // outside. The last point is the centre of the next tile to the right.
    const std::pair<math::Vec2, bool> cases[] = {
        {corner, true},
        {corner + size, true},
        {corner + size * 0.5f, true},
        {corner - math::Vec2(0.0001f, 0.0f), false},
        {corner + math::Vec2(size.x, size.y + 0.0001f), false},
        {level->GetTileCorner(3, 3) + size * 0.5f, false},
    };
    for (const auto& [point, inside] : cases) EXPECT_EQ(wp->ContainsPoint(point), inside) << point.x << "," << point.y;
}

TEST_F(HSTWaypointTest, DebugDrawQueuesTheTileOutlineAndKindWithIndex)
{
    ASSERT_TRUE(Load("HST = { exits = { {x = 1}, {x = 2, y = 3} } }"));
    dd::Manager& dd = dd::Manager::GetInstance();
    // Both managers are shared by the process and may hold earlier entries, so the test compares
    // the growth of their queues and not the totals.
    const uint32_t boxes = dd.GetBoxCount();
    FontManager& fonts = FontManager::GetInstance();
    const size_t texts = fonts.GetQueue().size();
    level->GetWaypointList(HSTWP::kExits)[1]->DebugDraw({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(dd.GetBoxCount(), boxes + 1);
    ASSERT_EQ(fonts.GetQueue().size(), texts + 1);
    // The label is the kind's name with the index in brackets, so the second record reads 1.
    EXPECT_EQ(fonts.GetQueue().back().text, "exits[1]");
}

} // namespace
