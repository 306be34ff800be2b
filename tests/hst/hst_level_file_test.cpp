/*
 * Writes level files in Lua, loads them into a level and checks the grid, the tiles, the objects
 * and the logged complaints. One test saves a level and reads it back; the others feed in text
 * that is broken, incomplete or out of range. Without a table HST the load fails and the level
 * stays as it was, while smaller faults are logged and the rest of the file is still used. Loading
 * works on the level that is already there, so tests that need the default grid start from a new
 * one.
 */
#include "hst_world_fixture.h"

#include <gtest/gtest.h>

#include <string>

using hst::HSTObj;
using hst::HSTProp;

namespace hsttest {
namespace {

class HSTLevelFileTest : public HSTWorldTest {
protected:
    // The log is cleared just before loading, so later checks see only what this load reported.
    bool LoadText(const std::string& text)
    {
        dir.Write("levels/test.lua", text);
        testsupport::LogCapture::Clear();
        return level->LoadLevel("levels/test.lua");
    }
    size_t ObjectCount() const { return level->GetObjects().Size(); }
};

TEST_F(HSTLevelFileTest, SavedLevelReadsBackTheSame)
{
    level->CreateTiles(20, 12);
    level->GetTile(3, 4)->SetTypeName("wall");
    // The last tile of the 20 x 12 grid guards against an off-by-one in the saved range, and the
    // quotes in its name have to be escaped to survive as Lua text.
    level->GetTile(19, 11)->SetTypeName("floor \"wood\"");
    HSTProp* table = AddProp("table", 5, 6, "window");
    table->SetXOffset(0.01f);
    AddProp("oven", 19, 0);
    // Writing an empty file first makes sure the folder exists. SaveLevel is then given the full
    // path, while LoadLevel takes the name relative to the data folder.
    dir.Write("levels/saved.lua", "");
    ASSERT_TRUE(level->SaveLevel(dir.File("levels/saved.lua")));

    // A new level ensures that whatever is checked below came from the file and not from memory.
    level = std::make_unique<hst::HSTLevel>();
    testsupport::LogCapture::Clear();
    ASSERT_TRUE(level->LoadLevel("levels/saved.lua"));
    EXPECT_TRUE(NoComplaints()) << Log();
    EXPECT_EQ(level->GetWidth(), 20);
    EXPECT_EQ(level->GetHeight(), 12);
    EXPECT_EQ(level->GetTile(3, 4)->GetTypeName(), "wall");
    EXPECT_EQ(level->GetTile(19, 11)->GetTypeName(), "floor \"wood\"");
    EXPECT_EQ(level->GetTile(4, 4)->GetTypeName(), "");
    ASSERT_EQ(ObjectCount(), 2u);
    // Objects come back in the order they were added, so the table is first and the oven second.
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
    struct Case {
        const char* name;
        const char* text;
        bool loaded;
        size_t objects;
        // A null pointer stands for trouble whose wording is not fixed, such as a Lua syntax
        // error; the row then only requires that something was logged.
        const char* logged;
    };
    // The load fails only when there is no readable HST table. A missing Objs still counts as
    // loaded, and a bad entry costs only itself: of the three entries in the mixed row, the number
    // and the string are skipped and the oven is made. Entries are numbered from 1 in the
    // messages.
    const Case cases[] = {
        {"missing file", nullptr, false, 0, "Could not read level file"},
        {"not Lua", "HST = {{{", false, 0, nullptr},
        {"no HST", "Level = {}", false, 0, "Level file has no table HST"},
        {"HST not a table", "HST = 4", false, 0, "Level file has no table HST"},
        {"no Objs", "HST = { Config = { Width = 10, Height = 10 } }", true, 0, "Level file has no Objs"},
        {"Objs not a table", "HST = { Objs = \"table\" }", true, 0, "Level file has no Objs"},
        {"entries not tables", "HST = { Objs = { 4, \"prop\", { Type = \"PROP\", Data = \"oven\" } } }", true, 1,
         "Level object 1 is no table"},
        {"unknown Type", "HST = { Objs = { { Type = \"robot\", Data = \"x\" }, { Type = \"prop\", Data = \"oven\" } } }",
         true, 1, "Unable to create object robot"},
        {"unknown prop", "HST = { Objs = { { Type = \"PROP\", Data = \"piano\" } } }", true, 0,
         "Unable to initialize object PROP"},
    };
    for (const Case& c : cases) {
        // A new level for each row brings back the default width of 66 and an empty object list,
        // so no row sees what an earlier one left.
        level = std::make_unique<hst::HSTLevel>();
        bool loaded = false;
        if (c.text) {
            loaded = LoadText(c.text);
        } else {
            testsupport::LogCapture::Clear();
            loaded = level->LoadLevel("levels/none.lua");
        }
        EXPECT_EQ(loaded, c.loaded) << c.name;
        EXPECT_EQ(ObjectCount(), c.objects) << c.name;
        EXPECT_TRUE(LoggedTrouble()) << c.name;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.name << ": " << Log();
        }
        // Only the row whose text sets a Width expects 10; the others must still have the default
        // 66.
        EXPECT_EQ(level->GetWidth(), c.text && std::string(c.text).find("Width") != std::string::npos ? 10 : 66)
            << c.name;
    }
}

TEST_F(HSTLevelFileTest, TilesAndObjectsOffTheGrid)
{
    // In an 8 x 6 grid x runs from 0 to 7 and y from 0 to 5, so 8, 0 is one step too far and 7, 5
    // is the last tile.
    ASSERT_TRUE(LoadText(R"(HST = {
  Config = { Width = 8, Height = 6, BG = "garden" },
  Tiles = { { x = 8, y = 0, Data = "wall" }, { x = 0, y = -1, Data = "wall" }, { x = 7, y = 5, Data = "rug" } },
  Objs = { { Type = "PROP", Data = "oven", x = 30, y = -2 }, { Type = "PROP", Data = "table", x = 2, y = 3 } },
})"));
    EXPECT_EQ(level->GetBackgroundName(), "garden");
    EXPECT_EQ(level->GetTile(7, 5)->GetTypeName(), "rug");
    // The tile meant for column 8 is dropped, not moved to the nearest column, so 7, 0 stays
    // empty.
    EXPECT_EQ(level->GetTile(7, 0)->GetTypeName(), "");
    EXPECT_TRUE(Logged("Level tile 8, 0 (wall) lies outside the grid"));
    EXPECT_TRUE(Logged("Level tile 0, -1 (wall) lies outside the grid"));
    ASSERT_EQ(ObjectCount(), 2u);
    HSTObj* off = level->GetObjects().At(0);
    // The object keeps the tile it was given though the level has no such tile.
    EXPECT_EQ(off->GetTileX(), 30);
    EXPECT_EQ(off->GetTileY(), -2);
    // An object may stand where the level has no tile, so whoever looks up an object's tile must
    // be ready for null.
    EXPECT_EQ(level->GetTile(off->GetTileX(), off->GetTileY()), nullptr);
    EXPECT_TRUE(Logged("stands on 30, -2 outside the grid"));
    // A look-up of the tile still finds the prop standing there; table groups pass over it.
    std::vector<HSTProp*> seats;
    level->FindSeatsAtTile(30, -2, seats);
    EXPECT_EQ(seats, std::vector<HSTProp*>{dynamic_cast<HSTProp*>(off)});
    // Ticking a level that holds such an object has to work as well.
    level->Tick(0.1f);
}

TEST_F(HSTLevelFileTest, GridSizesAreKeptInRange)
{
    ASSERT_TRUE(LoadText("HST = { Config = { Width = -3, Height = 99999 }, Objs = {} }"));
    // A negative width becomes 0 and a height that is too large becomes the maximum. With no
    // columns there is no tile at all, not even at 0, 0.
    EXPECT_EQ(level->GetWidth(), 0);
    EXPECT_EQ(level->GetHeight(), hst::HSTLevel::kMaxGridSide);
    EXPECT_EQ(level->GetTile(0, 0), nullptr);
    EXPECT_TRUE(Logged("kept within 0 .. "));
}

TEST_F(HSTLevelFileTest, FileWithoutConfigKeepsTheGrid)
{
    // Column 65 is the last of the default 66, so this tile is only found if the grid kept its
    // size.
    ASSERT_TRUE(LoadText("HST = { Tiles = { { x = 65, y = 47, Data = \"wall\" } }, Objs = {} }"));
    EXPECT_EQ(level->GetWidth(), hst::HSTLevel::kGridWidth);
    EXPECT_EQ(level->GetTile(65, 47)->GetTypeName(), "wall");
}

} // namespace
} // namespace hsttest
