// The UI localisation table: rows read from the script, per-language font and scale given to
// registered widgets, and the widget's own font and scale back in languages without a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "support/test_support.h"
#include "ui/ui_localization.h"
#include "ui/ui_widget.h"

namespace {

using ui::UILocalization;
using ui::UIWidget;

// Each test runs against its own temporary data folder and a fresh table. The table reads its
// script when the instance is first asked for, so the data root has to be set, and the script
// written, before that happens.
class UILocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::LogCapture::Start(dir.Path());
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        UILocalization::ResetForTests();
    }
    void TearDown() override
    {
        // The table goes first, while the file system it was read through still exists.
        UILocalization::ResetForTests();
        vfs::VFS::ResetForTests();
        testsupport::LogCapture::Stop();
    }
    // Writes the rows into the script and only then asks for the instance, which loads them. Call
    // it once per test, before anything else uses the table.
    UILocalization& Load(const std::string& rows)
    {
        std::filesystem::create_directories(dir.File("fonts"));
        testsupport::WriteText(dir.File(UILocalization::kScript), "UILocalization = {\n" + rows + "\n}\n");
        return UILocalization::GetInstance();
    }
    // A widget with its own font and scale, registered as a loaded widget registers.
    static void Own(UIWidget& widget, const std::string& font, float scale)
    {
        // Font and scale are set before registering, because they are the values the table must
        // give back in a language without a row.
        widget.SetFont(font);
        widget.SetFontScale(scale);
        UILocalization::GetInstance().RegisterWidget(&widget);
    }

    testsupport::TempDir dir;
};

TEST_F(UILocalizationTest, FirstRowOfALanguageWins)
{
    // Only the first row survives: the second repeats its name and language, and the others lack a
    // usable name or language or are no table at all. The result is one set holding one row.
    UILocalization& table = Load(R"(
        { Name = "title", Language = "german", Scale = 0.8 },
        { Name = "title", Language = "german", Scale = 0.5, Font = "Other" },
        { Name = "title", Language = "", Font = "Nobody" },
        { Name = "title", Font = "Nobody" },
        { Name = "", Language = "german", Font = "Nobody" },
        { Language = "german", Font = "Nobody" },
        "not a row",
    )");
    ASSERT_EQ(table.GetCount(), 1u);
    const ui::UILocSet* set = table.Find("TITLE");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->rows.GetCount(), 1u);

    UIWidget title(nullptr, "Title"); // names compare without regard to case
    Own(title, "Big", 1.0f);
    // Languages also compare without regard to case. The row has a scale but no font, so the
    // widget keeps "Big" while its scale becomes 0.8, not the 0.5 of the repeated row.
    table.ApplyLanguage("German");
    EXPECT_FLOAT_EQ(title.GetFontScale(), 0.8f);
    EXPECT_EQ(title.GetFontName(), "Big");
    // The table refers to the widget by a plain pointer, so the widget is unregistered before this
    // local variable goes out of scope.
    table.UnregisterWidget(&title);
}

TEST_F(UILocalizationTest, LanguagesWithoutARowGiveTheWidgetItsOwnFontAndScale)
{
    UILocalization& table = Load(R"(
        { Name = "title", Language = "french", Font = "Small" },
        { Name = "title", Language = "german", Font = "Narrow", Scale = 0.8 },
        { Name = "title", Language = "spanish", Font = "Wide", Scale = 0 },
    )");
    UIWidget title(nullptr, "title");
    Own(title, "Big", 1.0f);
    struct Step {
        const char* language;
        const char* font;
        float scale;
    };
    // The steps run in order on one widget, so each starts from what the last one left. Spanish
    // follows german's 0.8 and must give 1.0: a missing or zero scale falls back to the widget's
    // own value, not to the previous language's.
    const Step steps[] = {
        {"french", "Small", 1.0f},
        {"german", "Narrow", 0.8f},
        {"spanish", "Wide", 1.0f}, // a scale of 0 keeps the widget's own
        {"english", "Big", 1.0f},  // no row at all
        {"german", "Narrow", 0.8f},
        {"", "Narrow", 0.8f},      // an empty language changes nothing
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.language);
        table.ApplyLanguage(step.language);
        EXPECT_EQ(title.GetFontName(), step.font);
        EXPECT_FLOAT_EQ(title.GetFontScale(), step.scale);
    }
    table.UnregisterWidget(&title);
}

TEST_F(UILocalizationTest, OnlyTheLastRegisteredWidgetOfANameChanges)
{
    UILocalization& table = Load(R"({ Name = "title", Language = "french", Font = "Small" })");
    UIWidget first(nullptr, "title");
    UIWidget second(nullptr, "title");
    UIWidget other(nullptr, "subtitle"); // no rows: registering it does nothing
    // Both widgets share one name and a set holds one widget, so registering the second takes the
    // place of the first.
    Own(first, "Big", 1.0f);
    Own(second, "Big", 1.0f);
    Own(other, "Big", 1.0f);

    table.UnregisterWidget(&first); // not the set's widget: the set keeps the second
    table.ApplyLanguage("french");
    EXPECT_EQ(first.GetFontName(), "Big");
    EXPECT_EQ(second.GetFontName(), "Small");
    EXPECT_EQ(other.GetFontName(), "Big");

    table.UnregisterWidget(&second);
    // Unregistering empties the set's widget pointer but leaves the set and its rows in the table.
    EXPECT_EQ(table.Find("title")->widget, nullptr);
    // The font is put back by hand, so that the next ApplyLanguage would show up if it still
    // reached this widget.
    second.SetFont("Big");
    table.ApplyLanguage("french");
    EXPECT_EQ(second.GetFontName(), "Big");
}

TEST_F(UILocalizationTest, AMissingScriptLeavesTheTableEmpty)
{
    // No script is written here. The instance is still created, logs a message naming the script,
    // and works as an empty table in which registering and applying change nothing.
    UILocalization& table = UILocalization::GetInstance();
    EXPECT_TRUE(UILocalization::Exists());
    EXPECT_TRUE(testsupport::LogCapture::Contains("ui_localization.lua"));
    EXPECT_EQ(table.GetCount(), 0u);
    UIWidget title(nullptr, "title");
    Own(title, "Big", 1.0f);
    table.ApplyLanguage("french");
    EXPECT_EQ(title.GetFontName(), "Big");

    UILocalization::ResetForTests();
    // Exists only reports whether there is an instance and does not create one, unlike
    // GetInstance.
    EXPECT_FALSE(UILocalization::Exists());
}

} // namespace
