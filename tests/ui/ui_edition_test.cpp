// Edition replacements: the version table read from "infos/ui_version.lua" and its rows
// applied to loaded panels by the running build's version tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/test_support.h"
#include "ui/ui_edition.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"
#include "ui_skin_test_support.h"

namespace {

// Runs the version table and the replacer against a temporary data folder. A test passes Lua
// source to LoadTable, which saves it and reloads the GameVersionData singleton. It then either
// inspects the filed panels, versions and rows directly, or adds tags to UIVersionReplacer and
// hands it a panel built by MakeMenu. The script helper, file system, replacer and table are
// process-wide, so SetUp and TearDown reset them around each test. Tags go in before
// ProcessUIPanel, because they decide which rows apply.
class EditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        // Set after the file system reset, so that the root lands on the fresh instance.
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        UIVersionReplacer::ResetForTests();
        log.Clear();
    }
    void TearDown() override
    {
        // The singleton outlives the fixture, so its rows would carry over into the next test.
        // This reload has to come before the file system reset, while the data root still points
        // at the temporary folder.
        WriteTable("");
        GameVersionData::Reload();
        UIVersionReplacer::ResetForTests();
        vfs::VFS::ResetForTests();
        script::ScriptHelper::ResetForTests();
    }

    // Writes the version table and reads it again.
    void LoadTable(const std::string& text)
    {
        WriteTable(text);
        GameVersionData::Reload();
    }
    void WriteTable(const std::string& text)
    {
        // Succeeds when the folder already exists, so a test may write the table repeatedly.
        std::filesystem::create_directories(dir.File("infos"));
        testsupport::WriteText(dir.File("infos/ui_version.lua"), text);
    }

    // Members are destroyed after TearDown has run, so the folder is still there for its last
    // write.
    testsupport::TempDir dir;
    testsupport::ScopedLogCapture log;
    // Bound once per fixture: the tests rely on Reload refilling this same object, not replacing
    // it.
    GameVersionData& table = GameVersionData::GetInstance();
};

// Gives the names in row order and as spelled in the table, so both order and kept spelling can be
// compared.
std::vector<std::string> WidgetsOf(const UIVersionInfo& version)
{
    std::vector<std::string> names;
    for (const UIVersionWidgetInfo* row : version.rows) names.push_back(row->widget);
    return names;
}

TEST_F(EditionTest, RowsAreFiledByPanelVersionAndWidgetAndTheFirstRowWins)
{
    LoadTable(R"(UIVersion = {
        { UIPanel = "main_menu", Version = "demo", Widget = "Buy", IsVisible = true, ImageOff = "buy.png",
          ImageOver = "buy_over.png", Text = "BUY_NOW" },
        { UIPanel = "main_menu", Version = "!pc", Widget = "Quit" },
        { UIPanel = "MAIN_MENU", Version = "DEMO", Widget = "Credits", IsVisible = true },
        { UIPanel = "main_menu", Version = "demo", Widget = "buy", IsVisible = false, Text = "second" },
        "not a row",
        { UIPanel = "options", Version = "pc", Widget = "Fullscreen", IsVisible = 1 },
    })");
    // "MAIN_MENU" joins "main_menu", leaving that panel and "options". The string entry is skipped
    // without ending the read, since the "options" row after it is still filed.
    EXPECT_EQ(table.GetCount(), 2u);

    const UIVersionPanelInfo* menu = table.FindPanel("Main_Menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->list.size(), 2u);  // versions in the order of their first row
    EXPECT_EQ(menu->list[0]->version, "demo");
    EXPECT_EQ(menu->list[1]->version, "!pc");
    // "Credits" joins "demo" although a "!pc" row stands between them and its version is written
    // "DEMO". The later "buy" adds no second entry.
    EXPECT_EQ(WidgetsOf(*menu->list[0]), (std::vector<std::string>{"Buy", "Credits"}));

    // The dropped "buy" row differs in visibility and text, so any field it overwrote would show
    // up below.
    const UIVersionWidgetInfo* buy = menu->list[0]->widgets.Find("BUY");
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(buy->visible);
    EXPECT_EQ(buy->imageOff, "buy.png");
    EXPECT_EQ(buy->imageOver, "buy_over.png");
    EXPECT_EQ(buy->text, "BUY_NOW");

    // A row without "IsVisible" hides its widget and keeps everything else.
    const UIVersionWidgetInfo* quit = menu->list[1]->rows.at(0);
    EXPECT_FALSE(quit->visible);
    EXPECT_EQ(quit->imageOff, "");
    EXPECT_EQ(quit->text, "");

    // A number counts as a boolean, as everywhere in the data.
    const UIVersionPanelInfo* options = table.FindPanel("options");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->list.at(0)->rows.at(0)->visible);
}

TEST_F(EditionTest, ABrokenOrMissingTableLeavesItEmptyWithALogLine)
{
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
    };
    const Case cases[] = {
        {"missing file", nullptr},
        {"syntax error", "UIVersion = { { UIPanel = "},
        {"runaway script", "while true do end"},
        {"memory bomb", "local s = 'x' for i = 1, 10 do s = s .. s end local t = {} for i = 1, 1e9 do t[i] = s .. i end"},
        {"no table", "UIVersion = 7"},
    };
    // Small budgets, so the runaway cases end quickly.
    script::ScriptHelper::SetInstructionLimit(1000000);
    // In the memory case s doubles ten times to 1024 bytes, and each table entry then keeps a new
    // string slightly longer than that. About 8000 entries fill 8 MiB, long before a million
    // instructions are spent.
    script::ScriptHelper::SetMemoryLimit(8u * 1024u * 1024u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good row is loaded first, so a count of 0 later proves that the failed reload dropped
        // the old contents.
        LoadTable(R"(UIVersion = { { UIPanel = "p", Version = "pc", Widget = "w" } })");
        ASSERT_EQ(table.GetCount(), 1u);
        // Cleared after the good load, so a matching line can only come from the reload under
        // test.
        log.Clear();
        if (c.text) {
            LoadTable(c.text);
        } else {
            // LoadTable would write a file, so this case deletes it and calls Reload directly.
            std::filesystem::remove(dir.File("infos/ui_version.lua"));
            GameVersionData::Reload();
        }
        EXPECT_EQ(table.GetCount(), 0u);
        EXPECT_FALSE(table.HasState());
        // This script runs without an error and merely sets a number where a table is expected, so
        // no log line is required of it.
        if (std::string(c.name) != "no table") {
            EXPECT_TRUE(log.Contains("infos/ui_version.lua")) << log.Text();
        }
    }
}

// A loaded panel: the root "main_menu" with buttons and a nested label.
std::unique_ptr<ui::UIWidget> MakeMenu(const std::string& rootName = "main_menu")
{
    // Stays open until the function returns, because Load reads the panel out of this Lua state.
    // The result is null if there is no state or the chunk fails, which callers assert on.
    script::ScopedState lua;
    // The name is pasted between single quotes unescaped, so it must hold no quote or backslash.
    // "Buy" starts hidden so that a row can show it; the others start visible so that a row can
    // hide them.
    const std::string text = "Panel = { Name = '" + rootName + R"(', Children = {
        { Name = "Buy", Visible = 0, MouseOff = "buy.tst", Text = "Buy" },
        { Name = "Quit", MouseOff = "quit.tst", MouseOver = "quit_over.tst", Text = "Quit" },
        { Name = "Credits", Text = "Credits" },
        { Name = "Box", Children = { { Name = "Deep", Text = "Deep" } } },
    } })";
    if (!lua.Get() || luaL_dostring(lua.Get(), text.c_str()) != 0) return nullptr;
    auto root = std::make_unique<ui::UIWidget>(nullptr, "");
    root->Load(script::ScriptHelper::GetGlobal(lua.Get(), "Panel"));
    return root;
}

// A version matches a tag as a whole string, and a leading "!" matches when the tag is absent.
// With "pc" and "win" both set, "Deep" first gets "FIRST" and then "SECOND". The row for "Missing"
// finds no widget and must not disturb the rows around it.
TEST_F(EditionTest, PanelsTakeTheRowsOfTheRunningBuildsTags)
{
    uitest::ScopedFakeImages images;
    LoadTable(R"(UIVersion = {
        { UIPanel = "main_menu", Version = "pc", Widget = "Buy", IsVisible = true, ImageOff = "buy_pc.tst",
          ImageOver = "buy_over.tst", Text = "BUY_PC" },
        { UIPanel = "main_menu", Version = "!pc", Widget = "Quit", IsVisible = false },
        { UIPanel = "main_menu", Version = "pc", Widget = "Credits" },
        { UIPanel = "main_menu", Version = "pc", Widget = "Missing", IsVisible = true },
        { UIPanel = "main_menu", Version = "pc,stream", Widget = "Quit", IsVisible = false },
        { UIPanel = "main_menu", Version = "pc", Widget = "Deep", IsVisible = true, Text = "FIRST" },
        { UIPanel = "main_menu", Version = "win", Widget = "Deep", IsVisible = true, Text = "SECOND" },
        { UIPanel = "main_menu", Version = "pc", Widget = "Box", IsVisible = false, ImageOff = "box.tst", Text = "X" },
        { UIPanel = "other_panel", Version = "pc", Widget = "Quit", IsVisible = false },
    })");

    // State of one widget after processing. Widgets a case doesn't list are not checked.
    struct Expect {
        const char* widget;
        bool visible;
        const char* offImage;
        const char* overImage;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<std::string> tags;
        std::vector<Expect> widgets;
    };
    const std::vector<Case> cases = {
        {"no tags: only the negated row",
         {},
         {{"Buy", false, "buy.tst", "", "Buy"}, {"Quit", false, "quit.tst", "quit_over.tst", "Quit"},
          {"Credits", true, "", "", "Credits"}, {"Deep", true, "", "", "Deep"}}},
        {"pc",
         {"pc"},
         {{"Buy", true, "buy_pc.tst", "buy_over.tst", "BUY_PC"},
          {"Quit", true, "quit.tst", "quit_over.tst", "Quit"},  // neither !pc nor the unsplit list
          {"Credits", false, "", "", "Credits"},                // no IsVisible: hidden, nothing else
          {"Box", false, "", "", ""},                           // hidden rows change nothing else
          {"Deep", true, "", "", "FIRST"}}},
        {"a later version's row wins", {"pc", "win"}, {{"Deep", true, "", "", "SECOND"}}},
        {"a tag list is one tag", {"pc,stream"}, {{"Quit", false, "quit.tst", "quit_over.tst", "Quit"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's tags; a leftover "pc" would switch off the "!pc" row. The
        // table itself is loaded once for all cases.
        UIVersionReplacer::ResetForTests();
        for (const std::string& tag : c.tags) UIVersionReplacer::GetInstance().AddVersion(tag, false);
        // Built anew for each case, since the replacer changes the widgets in place.
        std::unique_ptr<ui::UIWidget> menu = MakeMenu();
        ASSERT_NE(menu, nullptr);
        UIVersionReplacer::GetInstance().ProcessUIPanel(menu.get());
        for (const Expect& e : c.widgets) {
            SCOPED_TRACE(e.widget);
            // The search goes below direct children: "Deep" sits inside "Box".
            const ui::UIWidget* widget = menu->FindChild(e.widget);
            ASSERT_NE(widget, nullptr);
            // This is the widget's own flag, not its parent's: under "pc", "Box" is hidden while
            // "Deep" inside it still reports visible.
            EXPECT_EQ(widget->IsVisible(), e.visible);
            // Sprite 0 holds the off image and sprite 1 the over image.
            EXPECT_EQ(widget->GetSprite(0).name, e.offImage);
            EXPECT_EQ(widget->GetSprite(1).name, e.overImage);
            EXPECT_EQ(widget->GetSourceText(), e.text);
        }
    }
}

TEST_F(EditionTest, PanelsWithoutRowsStayAsLoaded)
{
    // The tag is active and the menu does have a "Quit", so only the panel name keeps this row
    // from applying.
    LoadTable(R"(UIVersion = { { UIPanel = "other_panel", Version = "pc", Widget = "Quit", IsVisible = false } })");
    UIVersionReplacer::GetInstance().AddVersion("pc", false);
    std::unique_ptr<ui::UIWidget> menu = MakeMenu();
    ASSERT_NE(menu, nullptr);
    UIVersionReplacer::GetInstance().ProcessUIPanel(menu.get());
    EXPECT_TRUE(menu->FindChild("Quit")->IsVisible());
    // A null panel must be accepted; returning normally is the whole check.
    UIVersionReplacer::GetInstance().ProcessUIPanel(nullptr);

    // The panel's name compares without regard to case.
    std::unique_ptr<ui::UIWidget> other = MakeMenu("OTHER_PANEL");
    ASSERT_NE(other, nullptr);
    UIVersionReplacer::GetInstance().ProcessUIPanel(other.get());
    // The same row takes effect here, which shows that the untouched menu above was due to its
    // name and not to a dead row.
    EXPECT_FALSE(other->FindChild("Quit")->IsVisible());
}

}  // namespace
