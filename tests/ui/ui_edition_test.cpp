// Edition replacements: the version table read from "infos/ui_version.lua" and its rows
// applied to loaded panels by the running build's version tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/test_support.h"
#include "ui/ui_edition.h"
#include "ui/ui_version_replacer.h"

namespace {

class EditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        UIVersionReplacer::ResetForTests();
        log.Clear();
    }
    void TearDown() override
    {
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
        std::filesystem::create_directories(dir.File("infos"));
        testsupport::WriteText(dir.File("infos/ui_version.lua"), text);
    }

    testsupport::TempDir dir;
    testsupport::ScopedLogCapture log;
    GameVersionData& table = GameVersionData::GetInstance();
};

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
    EXPECT_EQ(table.GetCount(), 2u);

    const UIVersionPanelInfo* menu = table.FindPanel("Main_Menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->list.size(), 2u);  // versions in the order of their first row
    EXPECT_EQ(menu->list[0]->version, "demo");
    EXPECT_EQ(menu->list[1]->version, "!pc");
    EXPECT_EQ(WidgetsOf(*menu->list[0]), (std::vector<std::string>{"Buy", "Credits"}));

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
        {"memory bomb", "local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end"},
        {"no table", "UIVersion = 7"},
    };
    // Small budgets, so the runaway cases end quickly.
    script::ScriptHelper::SetInstructionLimit(1000000);
    script::ScriptHelper::SetMemoryLimit(8u * 1024u * 1024u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTable(R"(UIVersion = { { UIPanel = "p", Version = "pc", Widget = "w" } })");
        ASSERT_EQ(table.GetCount(), 1u);
        log.Clear();
        if (c.text) {
            LoadTable(c.text);
        } else {
            std::filesystem::remove(dir.File("infos/ui_version.lua"));
            GameVersionData::Reload();
        }
        EXPECT_EQ(table.GetCount(), 0u);
        EXPECT_FALSE(table.HasState());
        if (std::string(c.name) != "no table") {
            EXPECT_TRUE(log.Contains("infos/ui_version.lua")) << log.Text();
        }
    }
}

}  // namespace
