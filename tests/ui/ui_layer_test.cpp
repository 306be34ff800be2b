// The panel-layer table: layer names, rows read from the data file, and what a missing or
// empty table answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/test_support.h"
#include "ui/ui_edition.h"
#include "ui/ui_layer.h"

namespace {

using ui::UIPanelLayer;

// Gives each test an empty folder that serves both as data root and as the place for the log, with
// the script and file singletons reset so that nothing is carried over from an earlier test.
class PanelLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        // The file system lets go of the folder before the log capture ends.
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }
    void WriteData(const std::string& name, const std::string& text) { dir.Write(name, text); }

    // A member of the fixture is destroyed only after TearDown, so the folder outlives the data
    // root and the log that use it.
    testsupport::TempDir dir;
};

TEST(PanelLayerNames, NamesAndNumbersBothWays)
{
    struct Case {
        const char* name;
        int32_t layer;
    };
    // Case is ignored, but the rest must match exactly: a trailing space, an empty name or a
    // number written as text gives 8, the answer for any unknown name.
    const Case cases[] = {
        {"room", 0},         {"game_ui", 1}, {"game_overlay", 2}, {"game_message", 3},
        {"menu", 4},         {"MENU", 4},    {"Menu_Message", 5}, {"system", 6},
        {"overlay", 8},      {"", 8},        {"menu ", 8},        {"8", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UIPanelLayer::ParseLayer(c.name), c.layer);
    }
    // Names and numbers must agree in both directions for 0 to 6. Outside that range the name is
    // empty, which parses back to 8.
    for (int32_t n = 0; n <= 6; ++n) {
        EXPECT_EQ(UIPanelLayer::ParseLayer(UIPanelLayer::GetLayerName(n)), n);
    }
    EXPECT_EQ(UIPanelLayer::GetLayerName(-1), "");
    EXPECT_EQ(UIPanelLayer::GetLayerName(7), "");
    EXPECT_EQ(UIPanelLayer::GetLayerName(8), "");
}

TEST_F(PanelLayerTest, RowsGiveLayersFirstRowWinsAndEmptyPanelsAreDropped)
{
    WriteData("infos/ui_layer.lua", R"(
UILayer = {
    { Panel = "Hud", Layer = "game_ui" },
    { Panel = "Options", Layer = "MENU" },
    { Panel = "Glow", Layer = "overlay" },
    { Panel = "hud", Layer = "system" },
    { Panel = "", Layer = "system" },
    { Layer = "room" },
    "not a row",
}
)");
    UIPanelLayer table;
    table.Load();
    EXPECT_TRUE(table.HasLayers());
    EXPECT_FALSE(table.HasState());
    // Of the seven rows only Hud, Options and Glow remain: "hud" repeats the first panel, two rows
    // have no panel name and one is no table.
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.GetPanelLayer("HUD"), 1);  // the first of two rows for one panel
    EXPECT_EQ(table.GetPanelLayer("options"), 4);
    // The row is kept although its layer name is unknown, and it answers the same 8 as a panel
    // without a row. Only the count tells the two apart.
    EXPECT_EQ(table.GetPanelLayer("Glow"), 8);  // unknown layer name
    EXPECT_EQ(table.GetPanelLayer("Missing"), 8);
    EXPECT_EQ(table.GetPanelLayer(""), 8);
    // The message carries the spelling of the later row, the one that was refused.
    EXPECT_TRUE(testsupport::LogCapture::Contains("Duplicate named set entry: hud"))
        << testsupport::LogCapture::Text();
}

TEST_F(PanelLayerTest, MissingEmptyOrBrokenTableHasNoLayers)
{
    struct Case {
        const char* what;
        const char* text;  // null: no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"empty table", "UILayer = {}"},
        {"no table", "Other = { { Panel = \"Hud\", Layer = \"menu\" } }"},
        {"syntax error", "UILayer = { { Panel = \"Hud\", Layer = "},
        {"only dropped rows", "UILayer = { { Panel = \"\", Layer = \"menu\" } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so the file of the previous case must go first. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(dir.File("infos/ui_layer.lua"));
        if (c.text) WriteData("infos/ui_layer.lua", c.text);
        // A new table for each case, so no rows from an earlier load can hide a failure.
        UIPanelLayer table;
        table.Load();
        EXPECT_FALSE(table.HasLayers());
        EXPECT_EQ(table.GetPanelLayer("Hud"), 8);
    }
}

TEST_F(PanelLayerTest, ReloadReplacesTheRows)
{
    WriteData("infos/ui_layer.lua", "UILayer = { { Panel = \"Hud\", Layer = \"game_ui\" } }");
    UIPanelLayer table;
    table.Load();
    EXPECT_EQ(table.GetPanelLayer("Hud"), 1);

    WriteData("infos/ui_layer.lua", "UILayer = { { Panel = \"Hud\", Layer = \"system\" } }");
    // The second load must clear the old rows first. If it only added to them, the first row for
    // Hud would win and the answer would still be 1.
    table.Load();
    EXPECT_EQ(table.GetPanelLayer("Hud"), 6);

    WriteData("infos/ui_layer.lua", "UILayer = {}");
    table.Load();
    // An empty table also clears what was loaded before, instead of leaving the last good rows in
    // place.
    EXPECT_FALSE(table.HasLayers());
    EXPECT_EQ(table.GetPanelLayer("Hud"), 8);
}

} // namespace

namespace {

TEST_F(PanelLayerTest, ProcessTablesRegisterAndReadTheirEditedFilesAgain)
{
    WriteData("infos/ui_layer.lua", "UILayer = { { Panel = \"Hud\", Layer = \"game_ui\" } }");
    WriteData("infos/ui_version.lua", "UIVersion = { { UIPanel = \"main_menu\", Version = \"demo\", Widget = \"Buy\" } }");
    script::DataTableRegistry& registry = script::DataTableRegistry::GetInstance();
    UIPanelLayer& layers = UIPanelLayer::GetInstance();
    GameVersionData& versions = GameVersionData::GetInstance();
    // No Load call is needed for this: obtaining the instances is enough for the registry to know
    // both tables.
    EXPECT_TRUE(registry.IsRegistered(&layers));
    EXPECT_TRUE(registry.IsRegistered(&versions));

    // The process-wide tables may have been read from another folder by an earlier test:
    // what counts is that a reload reads the files as they are now.
    WriteData("infos/ui_layer.lua", "UILayer = { { Panel = \"Hud\", Layer = \"system\" } }");
    WriteData("infos/ui_version.lua", "UIVersion = { { UIPanel = \"options\", Version = \"pc\", Widget = \"Full\" } }");
    registry.ReloadAll();
    EXPECT_EQ(layers.GetPanelLayer("Hud"), 6);
    // The edit replaces main_menu by options, so finding the one and missing the other shows that
    // the old rows were replaced, not extended.
    EXPECT_NE(versions.FindPanel("options"), nullptr);
    EXPECT_EQ(versions.FindPanel("main_menu"), nullptr);
}

} // namespace
