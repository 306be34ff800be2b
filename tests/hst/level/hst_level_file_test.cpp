/*
 * Writes small Lua level, waypoint and prop difference files into the test's data folder, runs
 * them through HSTLevel and checks the tiles, objects, waypoints and log lines that come out. The
 * fixture first loads the prop, decoration, actor and menu tables and then gives the level its
 * stage, because object names and stage filters are looked up in them during a load. Save tests
 * write from one level and read back into a fresh one, so nothing left in memory can pass for file
 * content. The last tests walk the object list directly, to pin when additions and removals made
 * during a walk take effect.
 */
#include "../world/hst_obj_fixture.h"
#include "../world/hst_world_fixture.h"
#include "hst_editor_stub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_actor.h"

using hst::HSTObj;
using hst::HSTProp;
using hst::HSTWP;

namespace hsttest {
namespace {

// The level takes a plain function as its progress callback, so the reports need a place outside
// the test object. The vector outlives each test, which is why SetUp empties it.
std::vector<float>& Progress()
{
    static std::vector<float> reports;
    return reports;
}

void RecordProgress(float progress) { Progress().push_back(progress); }

// An editor that only answers whether loaded objects go where the stage puts them.
class PlacingEditor : public hsttest::StubLevelEditor {
public:
    explicit PlacingEditor(bool filters) : filters_(filters) {}
    bool FiltersLoadedObjects() const override { return filters_; }

private:
    bool filters_;
};

// Hands the level its editor when one is opened. The value of filters is copied into the editor at
// that moment, so it has to be set before OpenEditor; changing it later does not reach an editor
// already made.
class PlacingEditorMaker : public hst::HSTLevelEditorCreator {
public:
    std::unique_ptr<hst::HSTLevelEditor> Create(hst::HSTLevel&) override
    {
        return std::make_unique<PlacingEditor>(filters);
    }
    bool filters = false;
};

// Extends the world fixture with props that belong to menu slots, two decorations, an actor and a
// stage. The stage is a member because NewLevel gives the same one to every level it makes.
class HSTLevelFileTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        // The base goes first: it sets up the level and data folder that the steps below use.
        HSTWorldTest::SetUp();
        // Props of two prop-menu slots beside the world's props.
        std::string props = kWorldProps;
        // The entries go in before the last closing brace, which keeps them inside the Lua table
        // of the world's props. Without a brace in that text insert would throw.
        props.insert(props.rfind('}'), R"(  { Name = "dryer", States = "idle", Slot = 2 },
  { Name = "mirror", States = "idle", Slot = 3 },
)");
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
        // Slot 2 has two entries, for stages 1 to 4 and 5 to 9, and slot 3 has one from 5 on. At
        // the stage index of 4 set below, the first entry of slot 2 applies and slot 3 is not yet
        // available. The filter test depends on these ranges.
        WriteData(hst::HSTPropMenuData::kFile, R"(PropMenu = {
  { Name = "dryers", Slot = 2, AvailableFromIndex = 1, AvailableUntilIndex = 4 },
  { Name = "late_dryers", Slot = 2, AvailableFromIndex = 5, AvailableUntilIndex = 9 },
  { Name = "mirrors", Slot = 3, AvailableFromIndex = 5, AvailableUntilIndex = 9 },
})");
        hst::HSTPropMenuData::Instance().Load();
        WriteData(hst::HSTDecoData::kFile, R"(Decos = { { Name = "rug" }, { Name = "lamp" } })");
        hst::HSTDecoData::Instance().Load();
        WriteData(hst::HSTActorData::kFile, R"(Actors = { { Name = "Bob", Groups = "staff" } })");
        hst::HSTActorData::Instance().Load();
        hst::HSTObj::Register(
            "actor", [](hst::HSTLevel* l) -> hst::HSTObj* { return hst::HSTConfig::Instance().CreateActor(l); }, true);
        WriteData("levels/test_wp.lua", "HST = {}");
        stage.Index = 4;
        stage.WaypointsFile = "levels/test_wp.lua";
        level->SetStage(&stage);
        Progress().clear();
        testsupport::LogCapture::Clear();
    }

    // Replaces the level by an empty one with the same stage. The old level is destroyed here, so
    // pointers to its tiles, objects or waypoints must not be used afterwards.
    void NewLevel()
    {
        level = std::make_unique<hst::HSTLevel>();
        level->SetController(new hst::HSTController);
        level->SetStage(&stage);
    }
    // Writes the text as a level file and loads it by its path inside the data folder. The log is
    // cleared just before the load, so a later check sees the messages of this load alone.
    bool LoadText(const std::string& text)
    {
        dir.Write("levels/test.lua", text);
        testsupport::LogCapture::Clear();
        return level->LoadFile("levels/test.lua");
    }
    size_t ObjectCount() const { return level->GetObjects().Size(); }
    // Lists the data names in list order and keeps duplicates, so a comparison checks order and
    // number as well as presence.
    static std::vector<std::string> ObjectNames(const hst::HSTObjList& list)
    {
        std::vector<std::string> names;
        for (const HSTObj* obj : list.Objects()) names.push_back(obj->GetData());
        return names;
    }
    std::string Text(const std::string& file) const { return testsupport::ReadText(dir.File(file)); }

    hst::HSTStageInfo stage;
};

TEST_F(HSTLevelFileTest, SavedLevelReadsBackTheSame)
{
    level->CreateTiles(20, 12);
    level->GetTile(3, 4)->SetTypeName("wall");
    // Quotes inside a name have to be escaped on writing, or the saved file would not be valid
    // Lua. The tile is also the last one of the 20 by 12 grid, so an early end of the writing loop
    // would show.
    level->GetTile(19, 11)->SetTypeName("floor \"wood\"");
    HSTProp* table = AddProp("table", 5, 6, "window");
    table->SetXOffset(0.01f);
    AddProp("oven", 19, 0);
    dir.Write("levels/saved.lua", "");
    // Saving takes the full path on disk, while loading takes a path relative to the data folder.
    ASSERT_TRUE(level->SaveFile(dir.File("levels/saved.lua")));

    NewLevel();
    testsupport::LogCapture::Clear();
    ASSERT_TRUE(level->LoadFile("levels/saved.lua"));
    EXPECT_TRUE(NoComplaints()) << Log();
    EXPECT_EQ(level->GetWidth(), 20);
    EXPECT_EQ(level->GetHeight(), 12);
    EXPECT_EQ(level->GetTile(3, 4)->GetTypeName(), "wall");
    EXPECT_EQ(level->GetTile(19, 11)->GetTypeName(), "floor \"wood\"");
    // A tile that was given no type must come back empty, not with the type of a neighbour.
    EXPECT_EQ(level->GetTile(4, 4)->GetTypeName(), "");
    ASSERT_EQ(ObjectCount(), 2u);
    auto* loaded = static_cast<HSTProp*>(level->GetObjects().At(0));
    ASSERT_TRUE(loaded->IsProp());
    EXPECT_EQ(loaded->GetData(), "table");
    EXPECT_EQ(loaded->GetGroupName(), "window");
    EXPECT_EQ(loaded->GetTileX(), 5);
    EXPECT_EQ(loaded->GetTileY(), 6);
    EXPECT_NEAR(loaded->GetXOffset(), 0.01f, 1e-6f);
    EXPECT_EQ(level->GetObjects().At(1)->GetData(), "oven");
}

TEST_F(HSTLevelFileTest, BrokenFilesAreLoggedAndLeaveTheLevelAsItWas)
{
    // A null text stands for a file that does not exist. A null logged accepts any trouble in the
    // log, for the case where the wording comes from the Lua reader.
    struct Case {
        const char* name;
        const char* text;
        bool loaded;
        size_t objects;
        const char* logged;
    };
    // Two kinds of damage are told apart. When the file as a whole is unusable, loaded is false
    // and nothing is added; when single entries are bad, the load still succeeds and passes over
    // them, so the row with 4 and "prop" in front of a good oven ends with one object.
    const Case cases[] = {
        {"missing file", nullptr, false, 0, "Could not read level file"},
        {"not Lua", "HST = {{{", false, 0, nullptr},
        // Every written level holds its objects table: an empty or cut-short file is refused.
        {"empty file", "", false, 0, "holds no objects table"},
        {"no objects table", "HST = { Tiles = { { x = 1, y = 1, Data = \"rug\" } } }", false, 0,
         "holds no objects table"},
        {"no HST table", "Objs = { { Type = \"PROP\", Data = \"oven\" } }", false, 0, "holds no objects table"},
        {"entries not tables", "HST = { Objs = { 4, \"prop\", { Type = \"PROP\", Data = \"oven\" } } }", true, 1,
         "Level object 1 is no table"},
        {"unknown Type", "HST = { Objs = { { Type = \"robot\", Data = \"x\" }, { Type = \"prop\", Data = \"oven\" } } }",
         true, 1, "Unable to create object robot"},
        {"unknown prop", "HST = { Objs = { { Type = \"PROP\", Data = \"piano\" } } }", true, 0,
         "Unable to initialize object PROP"},
    };
    for (const Case& c : cases) {
        NewLevel();
        bool loaded = false;
        if (c.text) {
            loaded = LoadText(c.text);
        } else {
            testsupport::LogCapture::Clear();
            loaded = level->LoadFile("levels/none.lua");
        }
        EXPECT_EQ(loaded, c.loaded) << c.name;
        EXPECT_EQ(ObjectCount(), c.objects) << c.name;
        EXPECT_TRUE(LoggedTrouble()) << c.name;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.name << ": " << Log();
        }
        // None of these texts sets a width, so the level must still have the 66 columns it started
        // with.
        EXPECT_EQ(level->GetWidth(), c.text && std::string(c.text).find("Width") != std::string::npos ? 10 : 66)
            << c.name;
    }
}

TEST_F(HSTLevelFileTest, TilesAndObjectsOffTheGrid)
{
    // Valid tiles run from 0, 0 to 7, 5. The first two tile entries lie one step outside, at x = 8
    // and y = -1. They must be dropped: if they were moved to the nearest tile, the wall would
    // turn up on 7, 0 or 0, 0, which are checked below.
    ASSERT_TRUE(LoadText(R"(HST = {
  Config = { Width = 8, Height = 6, BG = "garden" },
  Tiles = { { x = 8, y = 0, Data = "wall" }, { x = 0, y = -1, Data = "wall" }, { x = 7, y = 5, Data = "rug" } },
  Objs = { { Type = "PROP", Data = "oven", x = 30, y = -2 }, { Type = "PROP", Data = "table", x = 2, y = 3 } },
})"));
    EXPECT_EQ(level->GetBackgroundName(), "garden");
    EXPECT_EQ(level->GetTile(7, 5)->GetTypeName(), "rug");
    EXPECT_EQ(level->GetTile(7, 0)->GetTypeName(), "");
    EXPECT_EQ(level->GetTile(0, 0)->GetTypeName(), "");
    ASSERT_EQ(ObjectCount(), 2u);
    HSTObj* off = level->GetObjects().At(0);
    // The object keeps the tile it was given though the level has no such tile.
    EXPECT_EQ(off->GetTileX(), 30);
    EXPECT_EQ(off->GetTileY(), -2);
    // The look-up gives null for such a place, so code that goes from an object to its tile has to
    // expect that.
    EXPECT_EQ(level->GetTile(off->GetTileX(), off->GetTileY()), nullptr);
    EXPECT_TRUE(Logged("stands on 30, -2 outside the grid"));
    // A look-up of the tile still finds the prop standing there; table groups pass over it.
    std::vector<HSTProp*> seats;
    level->FindSeatsAtTile(30, -2, seats);
    EXPECT_EQ(seats, std::vector<HSTProp*>{dynamic_cast<HSTProp*>(off)});
    // A tick has to cope with a prop whose tile does not exist.
    level->Tick(0.1f);
}

TEST_F(HSTLevelFileTest, GridSizesAreKeptInRange)
{
    ASSERT_TRUE(LoadText("HST = { Config = { Width = -3, Height = 99999 }, Objs = {} }"));
    EXPECT_EQ(level->GetWidth(), 0);
    EXPECT_EQ(level->GetHeight(), hst::HSTLevel::kMaxGridSide);
    // With a width of 0 the level has no tiles, so even 0, 0 gives null.
    EXPECT_EQ(level->GetTile(0, 0), nullptr);
    EXPECT_TRUE(Logged("kept within 0 .. "));
}

TEST_F(HSTLevelFileTest, FileWithoutConfigKeepsTheGrid)
{
    // Column 65 is the last of the 66 columns of the default grid, so the tile can be set just
    // when that grid was kept.
    ASSERT_TRUE(LoadText("HST = { Tiles = { { x = 65, y = 47, Data = \"wall\" } }, Objs = {} }"));
    EXPECT_EQ(level->GetWidth(), hst::HSTLevel::kGridWidth);
    EXPECT_EQ(level->GetTile(65, 47)->GetTypeName(), "wall");
}

TEST_F(HSTLevelFileTest, MissingPartsAreSkippedButAFileWithoutItsObjectsTableIsRefused)
{
    struct Case {
        const char* text;
        bool loaded;
        int32_t width;
    };
    const Case cases[] = {
        {"HST = { Objs = {} }", true, 66},
        {"HST = { Config = { Width = 10, Height = 10 }, Objs = {} }", true, 10},
        {"HST = { Objs = {}, Tiles = 5 }", true, 66},
        // Without an objects table the file is no level: the level stays as it was.
        {"Level = {}", false, 66},
        {"HST = 4", false, 66},
        {"HST = { Config = { Width = 10, Height = 10 } }", false, 66},
        {"HST = { Objs = \"table\", Tiles = 5 }", false, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NewLevel();
        // An object placed before the load shows what happens to existing content: with an empty
        // objects table the load adds nothing and removes nothing, and a refused file leaves the
        // oven too. The count is therefore 1 in each row.
        AddProp("oven", 1, 1);
        EXPECT_EQ(LoadText(c.text), c.loaded);
        EXPECT_EQ(ObjectCount(), 1u);
        // The row with a Config of 10 by 10 but no objects must stay at 66, so the objects table
        // has to be checked before the new grid size is applied.
        EXPECT_EQ(level->GetWidth(), c.width);
        if (c.loaded) {
            EXPECT_TRUE(NoComplaints()) << Log();
        } else {
            EXPECT_TRUE(Logged("holds no objects table")) << Log();
        }
    }
}

TEST_F(HSTLevelFileTest, RoundTripLeavesActorsOutAndKeepsQuotesWithSlashesForBackslashes)
{
    level->CreateTiles(6, 4);
    // Backslashes are written as slashes, so the name comes back as floor/wood with its quotes
    // intact. This is a lasting change: the original spelling cannot be recovered from the file.
    level->GetTile(1, 2)->SetTypeName("floor\\wood \"oak\"");
    // Long texts and line breaks are written whole.
    const std::string longText = std::string(15000, 'a') + "\nend";
    level->GetTile(5, 3)->SetTypeName(longText);
    HSTProp* table = AddProp("table", 2, 2, "left\\\"window\"");
    ASSERT_NE(table, nullptr);
    // The actor is a real member of the level when it is saved; its name must still be missing
    // from the text, and one object, the table, comes back.
    auto* bob = HSTObj::CreateFromName("actor", level.get(), "Bob");
    ASSERT_NE(bob, nullptr);
    level->AddObject(bob);
    dir.Write("levels/saved.lua", "");
    ASSERT_TRUE(level->SaveFile(dir.File("levels/saved.lua")));
    const std::string text = Text("levels/saved.lua");
    EXPECT_EQ(text.find("Bob"), std::string::npos) << text;

    NewLevel();
    ASSERT_TRUE(level->LoadFile("levels/saved.lua")) << Log();
    EXPECT_EQ(level->GetTile(1, 2)->GetTypeName(), "floor/wood \"oak\"");
    EXPECT_EQ(level->GetTile(5, 3)->GetTypeName(), longText);
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(static_cast<HSTProp*>(level->GetObjects().At(0))->GetGroupName(), "left/\"window\"");
}

TEST_F(HSTLevelFileTest, StageFiltersHideOnlyExactTypesAndMenuSlots)
{
    stage.HideProps.push_back(num::HashedName("oven"));
    stage.HideDecos.push_back(num::HashedName("rug"));
    // Types appear in both spellings because the filters match PROP and DECO exactly. The
    // lower-case entries still create objects but pass by the filters, so one oven is hidden and
    // the other one shown.
    const std::string file = R"(HST = { Config = { Width = 8, Height = 8 }, Objs = {
  { Type = "PROP", Data = "oven" },
  { Type = "prop", Data = "oven" },
  { Type = "PROP", Data = "dryer" },
  { Type = "prop", Data = "dryer" },
  { Type = "PROP", Data = "mirror" },
  { Type = "PROP", Data = "table" },
  { Type = "DECO", Data = "rug" },
  { Type = "deco", Data = "rug" },
  { Type = "DECO", Data = "lamp" },
} })";
    enum Editing { kNone, kFilteringEditor, kKeepingEditor };
    struct Case {
        Editing editing;
        int32_t index;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        // Without the editor a slot prop always waits for its menu.
        {kNone, 4, {"oven", "dryer", "table", "rug", "lamp"}, {"oven", "dryer", "mirror", "rug"}},
        // An editor that keeps the stage's filters shows it when the slot's first menu entry
        // covers the stage index; a later entry of the same slot is not asked.
        {kFilteringEditor, 4, {"oven", "dryer", "dryer", "table", "rug", "lamp"}, {"oven", "mirror", "rug"}},
        {kFilteringEditor, 6, {"oven", "dryer", "mirror", "table", "rug", "lamp"}, {"oven", "dryer", "rug"}},
        // The level editor keeps every object of the file, in file order.
        {kKeepingEditor, 4, {"oven", "oven", "dryer", "dryer", "mirror", "table", "rug", "rug", "lamp"}, {}},
    };
    // The maker lives on this test's stack while the level code holds a pointer to it, so it has
    // to be taken out again before the test returns.
    PlacingEditorMaker maker;
    hst::HSTLevelEditorCreator::Install(&maker);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.editing) + " at " + std::to_string(c.index));
        stage.Index = c.index;
        NewLevel();
        if (c.editing != kNone) {
            // The order matters: the maker needs its flag before the editor is opened, and the
            // editor has to be open before the file is loaded, because the load asks it where
            // objects go.
            maker.filters = c.editing == kFilteringEditor;
            level->OpenEditor();
            ASSERT_NE(level->GetEditor(), nullptr);
        }
        ASSERT_TRUE(LoadText(file));
        EXPECT_EQ(ObjectNames(level->GetObjects()), c.shown);
        // Filtered objects are set aside, not thrown away: in each row the two lists together hold
        // the nine objects of the file.
        EXPECT_EQ(ObjectNames(level->GetHiddenObjects()), c.hidden);
    }
    // The level, with any editor the maker gave it, goes before the maker is uninstalled.
    level.reset();
    hst::HSTLevelEditorCreator::Install(nullptr);
}

TEST_F(HSTLevelFileTest, ProgressIsReportedThroughTheLoad)
{
    level->SetProgressCallback(&RecordProgress);
    ASSERT_TRUE(LoadText(R"(HST = { Config = { Width = 4, Height = 4 }, Objs = {
  { Type = "PROP", Data = "oven" }, { Type = "PROP", Data = "table" },
  { Type = "robot", Data = "x" }, { Type = "PROP", Data = "oven" } } })"));
    // The four entries share the stretch from 0.25 to 0.85, which is 0.15 for each: 0.4, 0.55,
    // 0.7, 0.85. The robot cannot be created but still takes its step, so a bad entry does not
    // stall the bar.
    const std::vector<float> expected = {0.2f, 0.25f, 0.4f, 0.55f, 0.7f, 0.85f, 0.87f, 0.88f, 0.89f, 0.9f};
    ASSERT_EQ(Progress().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(Progress()[i], expected[i], 1e-5f) << i;
}

TEST_F(HSTLevelFileTest, OffsetsKeepTheirPixelsAcrossScreenSizes)
{
    HSTProp* oven = AddProp("oven", 3, 3);
    // An offset is a share of the screen, here 12 of 1366 pixels across and 6 of 768 upwards. The
    // file has to carry the pixels: on the 800 wide screen the same 12 pixels are a share of
    // 0.015, not the 0.0088 that was set.
    oven->SetXOffset(12.0f / 1366.0f);
    oven->SetYOffset(-6.0f / 768.0f);
    dir.Write("levels/saved.lua", "");
    ASSERT_TRUE(level->SaveFile(dir.File("levels/saved.lua")));
    // The size changes between saving and loading, so the shares are worked out anew for the
    // smaller screen during the load.
    gfx::SetScreenSize(800, 600);
    NewLevel();
    ASSERT_TRUE(level->LoadFile("levels/saved.lua"));
    ASSERT_EQ(ObjectCount(), 1u);
    EXPECT_NEAR(level->GetObjects().At(0)->GetXOffset() * 800.0f, 12.0f, 1e-3f);
    EXPECT_NEAR(level->GetObjects().At(0)->GetYOffset() * 600.0f, -6.0f, 1e-3f);
}

TEST_F(HSTLevelFileTest, PathsOutsideTheDataFolderAreRefused)
{
    // The file is readable and holds both waypoints and an object, so a load that got past the
    // path check would show in the counts at the end.
    dir.Write("levels/ok.lua", "HST = { basic = { { x = 1 } }, Objs = { { Type = \"PROP\", Data = \"oven\" } } }");
    // The paths are an absolute one, one with a parent step and one with a drive letter. The
    // second would lead back to the existing file and is refused all the same, because the step
    // itself is not accepted.
    const char* const paths[] = {"/levels/ok.lua", "levels/../levels/ok.lua", "C:/levels/ok.lua"};
    for (const char* path : paths) {
        testsupport::LogCapture::Clear();
        EXPECT_FALSE(level->LoadFile(path)) << path;
        EXPECT_FALSE(level->LoadWaypoints(path)) << path;
        EXPECT_FALSE(level->LoadPropDiff(path)) << path;
        EXPECT_FALSE(level->SetStageTemporary(path, "levels/test_wp.lua", "")) << path;
        EXPECT_TRUE(Logged("Refused level file outside the data folder: " + std::string(path))) << Log();
        EXPECT_TRUE(Logged("Refused waypoints file outside the data folder")) << path;
        EXPECT_TRUE(Logged("Refused prop difference file outside the data folder")) << path;
    }
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_TRUE(level->GetWaypointList(HSTWP::kBasic).empty());
    EXPECT_FALSE(level->IsStageTemporary());
}

// ---- Waypoints file ----------------------------------------------------------------------------

TEST_F(HSTLevelFileTest, WaypointsAreWrittenByIndexAndReadUnderTheirTable)
{
    dir.Write("levels/wp.lua", R"(HST = { exits = { { Type = "basic", x = 4, y = 1 }, { x = 5, y = 1 } },
  queue_spot = { { x = 1, y = 1 }, { x = 2, y = 1 }, { x = 3, y = 1 } } })");
    ASSERT_TRUE(level->LoadWaypoints("levels/wp.lua"));
    // The table an entry stands in decides its kind: the first one claims to be basic and still
    // becomes an exit. Indices come from the position in the table, counted from 0.
    const auto& exits = level->GetWaypointList(HSTWP::kExits);
    ASSERT_EQ(exits.size(), 2u);
    EXPECT_EQ(exits[0]->GetKind().GetName(), "exits");
    EXPECT_EQ(exits[1]->GetIndex(), 1);

    // Indices 2, 0, 1 in list order.
    auto& queue = level->GetWaypoints(HSTWP::kQueueSpot);
    const int32_t indices[] = {2, 0, 1};
    // The points with x = 1, 2, 3 get the indices 2, 0, 1. Written by index they appear as x = 2,
    // 3, 1, and that is the order the text and the read-back are checked for.
    for (size_t i = 0; i < 3; ++i) queue.At(i)->Init("queue_spot", indices[i]);
    dir.Write("levels/wp_saved.lua", "");
    ASSERT_TRUE(level->SaveWaypoints(dir.File("levels/wp_saved.lua")));
    const std::string text = Text("levels/wp_saved.lua");
    EXPECT_LT(text.find("x = 2"), text.find("x = 3"));
    EXPECT_LT(text.find("x = 3"), text.find("x = 1,"));
    // Every kind has its table, the empty ones too, in kind order.
    EXPECT_LT(text.find("basic ="), text.find("queue_spot ="));
    EXPECT_LT(text.find("exits ="), text.find("cutscene ="));

    // Loading adds to what is there, so the old points must be cleared before the read-back can be
    // compared.
    level->ClearWaypoints();
    ASSERT_TRUE(level->LoadWaypoints("levels/wp_saved.lua"));
    // A reference to the level's own list, not a copy: the size of 6 after the second load below
    // is seen through it.
    const auto& read = level->GetWaypointList(HSTWP::kQueueSpot);
    ASSERT_EQ(read.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read[static_cast<size_t>(i)]->GetIndex(), i);
        EXPECT_EQ(read[static_cast<size_t>(i)]->GetTileX(), i == 0 ? 2 : i == 1 ? 3 : 1);
    }
    // A second load appends, its indices counting from 0 again.
    ASSERT_TRUE(level->LoadWaypoints("levels/wp_saved.lua"));
    ASSERT_EQ(read.size(), 6u);
    // Indices count within one load, so after two loads the list holds each of them twice and an
    // index alone no longer names one point.
    EXPECT_EQ(read[3]->GetIndex(), 0);
}

// ---- Prop difference file ----------------------------------------------------------------------

TEST_F(HSTLevelFileTest, PropDiffHoldsOnlyAddedPropsAndChangedTiles)
{
    dir.Write("levels/base.lua", R"(HST = { Config = { Width = 6, Height = 4 },
  Tiles = { { x = 0, y = 0, Data = "wall" }, { x = 1, y = 0, Data = "wall" }, { x = 2, y = 0, Data = "wall" } },
  Objs = { { Type = "PROP", Data = "oven", x = 1, y = 1 }, { Type = "PROP", Data = "table", x = 2, y = 1 } } })");
    level->SetEditing(true);
    ASSERT_TRUE(level->LoadFile("levels/base.lua"));
    // A loaded prop moved, a prop added, and three tiles changed.
    level->GetObjects().At(0)->SetTile(4, 3);
    AddProp("seat_up", 5, 2, "extra");
    level->GetTile(0, 0)->SetTypeName("");
    level->GetTile(1, 0)->SetTypeName("rug");
    level->GetTile(3, 3)->SetTypeName("rug");
    dir.Write("levels/diff.lua", "");
    ASSERT_TRUE(level->SavePropDiff(dir.File("levels/diff.lua")));
    const std::string text = Text("levels/diff.lua");
    EXPECT_EQ(text.find("oven"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"table\""), std::string::npos) << text;
    EXPECT_NE(text.find("seat_up"), std::string::npos) << text;
    // The tile at 2, 0 is still a wall and has to be left out, and the tile cleared at 0, 0 must
    // be written with its new empty type, not the old one.
    EXPECT_EQ(text.find("wall"), std::string::npos) << text;

    NewLevel();
    // The difference is laid over a level that already exists, so a grid of the same size is made
    // first.
    level->CreateTiles(6, 4);
    ASSERT_TRUE(level->LoadPropDiff("levels/diff.lua"));
    ASSERT_EQ(ObjectNames(level->GetObjects()), std::vector<std::string>{"seat_up"});
    // Props read from a difference stay marked, so they can be told from those of the level file.
    EXPECT_TRUE(level->GetObjects().At(0)->IsFromPropDiff());
    EXPECT_EQ(static_cast<HSTProp*>(level->GetObjects().At(0))->GetGroupName(), "extra");
    EXPECT_TRUE(Logged("Loaded prop from propdiff: seat_up"));
    EXPECT_EQ(level->GetTile(1, 0)->GetTypeName(), "rug");
    EXPECT_EQ(level->GetTile(3, 3)->GetTypeName(), "rug");
    EXPECT_EQ(level->GetTile(0, 0)->GetTypeName(), "");
}

TEST_F(HSTLevelFileTest, PropDiffReadsOnlyExactPropsAndTilesOnTheGrid)
{
    // This reader is stricter than the level loader: the lower-case prop, which a level file may
    // use, is passed over, and so is the DECO. The piano has the right type but no entry in the
    // prop table. One oven remains.
    dir.Write("levels/diff.lua", R"(HST = {
  Tiles = { { x = 6, y = 0, Data = "wall" }, { x = 0, y = -1, Data = "wall" }, { x = 5, y = 3, Data = "rug" } },
  Objs = { { Type = "prop", Data = "oven" }, { Type = "DECO", Data = "oven" }, { Type = "PROP", Data = "piano" },
           { Type = "PROP", Data = "oven", x = 2, y = 2 } } })");
    level->CreateTiles(6, 4);
    testsupport::LogCapture::Clear();
    ASSERT_TRUE(level->LoadPropDiff("levels/diff.lua"));
    EXPECT_EQ(ObjectNames(level->GetObjects()), std::vector<std::string>{"oven"});
    EXPECT_EQ(level->GetTile(5, 3)->GetTypeName(), "rug");
    EXPECT_EQ(level->GetTile(5, 0)->GetTypeName(), "");
    EXPECT_EQ(level->GetTile(0, 0)->GetTypeName(), "");
    EXPECT_FALSE(level->LoadPropDiff("levels/none.lua"));
}

// ---- Temporary levels ----------------------------------------------------------------------------

TEST_F(HSTLevelFileTest, TwoTemporaryLevelsThenOneRestoreBringBackTheLevelExactly)
{
    dir.Write("levels/own.lua", R"(HST = { Config = { Width = 7, Height = 5, BG = "garden" },
  Tiles = { { x = 6, y = 4, Data = "rug" } }, Objs = { { Type = "PROP", Data = "oven", x = 1, y = 2 } } })");
    dir.Write("levels/own_wp.lua", "HST = { basic = { { x = 1, y = 1 } }, exits = { { x = 6, y = 4 } } }");
    dir.Write("levels/scene_a.lua", R"(HST = { Config = { Width = 3, Height = 3, BG = "beach" },
  Objs = { { Type = "PROP", Data = "table" } } })");
    dir.Write("levels/scene_b.lua", R"(HST = { Config = { Width = 9, Height = 2 },
  Objs = { { Type = "PROP", Data = "seat_up" }, { Type = "PROP", Data = "seat_down" } } })");
    dir.Write("levels/scene_wp.lua", "HST = { cutscene = { { x = 0, y = 0 } } }");
    ASSERT_TRUE(level->Load("levels/own.lua", "levels/own_wp.lua", false, false, ""));
    // Addresses are noted here, not names, because the restore has to bring back the very same
    // objects, tiles and graph. A level read again from its file would look alike and still fail
    // these checks, as anything holding a pointer into it would be left dangling.
    const std::vector<HSTObj*> objects = level->GetObjects().Objects();
    const HSTWP* basic = level->GetWaypointList(HSTWP::kBasic).at(0);
    const HSTWP* exit = level->GetWaypointList(HSTWP::kExits).at(0);
    const hst::HSTTile* corner = level->GetTile(6, 4);
    const hst::HSTGraph* graph = level->GetGraph();
    const background::BGScene* scene = level->GetBGScene();

    ASSERT_TRUE(level->SetStageTemporary("levels/scene_a.lua", "levels/scene_wp.lua", "none"));
    EXPECT_EQ(ObjectNames(level->GetObjects()), std::vector<std::string>{"table"});
    EXPECT_EQ(level->GetWidth(), 3);
    EXPECT_EQ(level->GetBackgroundName(), "beach");
    EXPECT_EQ(level->GetTemporaryBGSceneName(), "none");
    EXPECT_NE(level->GetBGScene(), scene);
    // The second temporary level starts while the first is active. It must replace the first
    // without storing it as the level to return to, or the restore would lead to scene_a.
    ASSERT_TRUE(level->SetStageTemporary("levels/scene_b.lua", "levels/scene_wp.lua", "none"));
    EXPECT_EQ(ObjectNames(level->GetObjects()), (std::vector<std::string>{"seat_up", "seat_down"}));
    // One point, not two: although plain loading of waypoints appends, a change of temporary level
    // drops the points of the one before.
    EXPECT_EQ(level->GetWaypointList(HSTWP::kCutscene).size(), 1u);
    EXPECT_TRUE(level->GetWaypointList(HSTWP::kBasic).empty());
    EXPECT_EQ(level->GetWidth(), 9);

    EXPECT_TRUE(level->RestoreTemporary());
    EXPECT_FALSE(level->IsStageTemporary());
    EXPECT_EQ(level->GetObjects().Objects(), objects);
    // The cast is needed just to match the element type of the list; nothing is changed through
    // it.
    EXPECT_EQ(level->GetWaypointList(HSTWP::kBasic), std::vector<HSTWP*>{const_cast<HSTWP*>(basic)});
    EXPECT_EQ(level->GetWaypointList(HSTWP::kExits), std::vector<HSTWP*>{const_cast<HSTWP*>(exit)});
    EXPECT_TRUE(level->GetWaypointList(HSTWP::kCutscene).empty());
    EXPECT_EQ(level->GetWidth(), 7);
    EXPECT_EQ(level->GetHeight(), 5);
    EXPECT_EQ(level->GetTile(6, 4), corner);
    EXPECT_EQ(corner->GetTypeName(), "rug");
    EXPECT_EQ(level->GetGraph(), graph);
    EXPECT_EQ(level->GetBGScene(), scene);
    EXPECT_EQ(level->GetBackgroundName(), "garden");
    EXPECT_EQ(level->GetTemporaryBGSceneName(), "");

    // Nothing to restore: nothing changes.
    EXPECT_TRUE(level->RestoreTemporary());
    EXPECT_EQ(level->GetObjects().Objects(), objects);
}

TEST_F(HSTLevelFileTest, TemporaryLevelThatCannotBeReadChangesNothing)
{
    AddProp("oven", 1, 1);
    // The waypoints file exists, so the failure comes from the level file alone. It has to be
    // noticed before the current level is set aside.
    EXPECT_FALSE(level->SetStageTemporary("levels/missing.lua", "levels/test_wp.lua", ""));
    EXPECT_TRUE(Logged("Unable to load temporary level file  : levels/missing.lua"));
    EXPECT_FALSE(level->IsStageTemporary());
    EXPECT_EQ(ObjectCount(), 1u);
    EXPECT_EQ(level->GetWidth(), 66);
}

// ---- Object lists walked from the level ---------------------------------------------------------

TEST_F(HSTLevelFileTest, NestedWalksFlushOnlyAtTheOutermostEnd)
{
    std::vector<std::string> trace;
    auto* first = new TraceObj(level.get(), &trace, "first");
    auto* middle = new TraceObj(level.get(), &trace, "middle");
    auto* last = new TraceObj(level.get(), &trace, "last");
    for (TraceObj* obj : {first, middle, last}) level->AddObject(obj);
    // Ticked first: drops the first object and walks the list again inside the tick.
    last->onTick = [&](TraceObj&) {
        // The outer walk has still to reach first, so the removal can be noted but not carried out
        // yet. DebugDraw opens and ends a walk inside the outer one; if that inner end flushed,
        // first would be deleted and then ticked.
        EXPECT_TRUE(level->GetObjects().RemoveObject(first, true));
        level->DebugDraw();
    };
    level->Tick(0.1f);
    // The list is ticked from the back. The removed object still gets its tick, and its deletion
    // follows once the outer walk is over.
    EXPECT_EQ(trace, (std::vector<std::string>{"last:tick", "middle:tick", "first:tick", "first:delete"}));
    EXPECT_EQ(ObjectCount(), 2u);
    // The objects trace into this test's vector as they go.
    level.reset();
}

TEST_F(HSTLevelFileTest, DeletingObjectsDuringAWalkDropsWhatWasParked)
{
    std::vector<std::string> trace;
    hst::HSTObjList& list = level->GetObjects();
    list.BeginWalk();
    // While a walk is open a new object is parked instead of joining the list. DeleteObjects has
    // to delete the parked one too and forget it, or the flush below would put a deleted object
    // into the list.
    list.AddObject(new TraceObj(level.get(), &trace, "parked"));
    list.DeleteObjects();
    EXPECT_EQ(trace, std::vector<std::string>{"parked:delete"});
    list.FlushPending();
    EXPECT_EQ(ObjectCount(), 0u);
}

} // namespace
} // namespace hsttest
