// The language screen: rows and flags from the installed languages, the base-language flag, a
// flag click acting as its row, the switch refreshing texts and the title, scrolling.
#include "game_settings_env.h"

#include "app/game_script.h"
#include "core/str_man.h"
#include "text/lang_manager.h"
#include "ui/ui_manager.h"

namespace {

using settingsenv::SettingsEnv;

// Rows 4 and 5 are more than the three installed languages fill.
constexpr const char* kLanguageScreenFivePanel = R"(
Panel = { Name = "language", Children = {
    { Name = "language_1", Text = "LANG_ROW" }, { Name = "flag_1" },
    { Name = "language_2" }, { Name = "flag_2" },
    { Name = "language_3" }, { Name = "flag_3" },
    { Name = "language_4" }, { Name = "flag_4" },
    { Name = "language_5" }, { Name = "flag_5" },
    { Name = "OkBtn" }, { Name = "arrowup" }, { Name = "arrowdown" },
} }
)";

// Installs three languages over the settings environment and starts in English. Each test supplies
// its own panel through StartWith, because the number of rows and the names of the flags come from
// that panel.
class GameSettingsLanguageTest : public SettingsEnv {
protected:
    void SetUp() override
    {
        SettingsEnv::SetUp();
        // These three are singletons that keep their contents between tests in one process, so
        // they are cleared both here and in TearDown.
        lang::StrMan::ResetForTests();
        lang::LangManager::ResetForTests();
        GameScript::ResetForTests();
        // "swiss" has no flag of its own: it borrows its base language's.
        WriteData("fonts/fonts.lua", "FONTS = { english = {}, german = {}, swiss = { BaseLanguage = 'german' } }");
        // This file names English and German but has no text for "swiss", so a Swiss row has to
        // take its name from the base language.
        WriteData("localization/english.bin", testsupport::LangFile({{u"GAME_TITLE", u"Salon"},
                                                                     {u"english", u"English"},
                                                                     {u"german", u"German"}}));
        // Every text differs from the English file, so a row reading "Englisch" proves that the
        // texts were fetched again after a switch.
        WriteData("localization/german.bin", testsupport::LangFile({{u"GAME_TITLE", u"Salon DE"},
                                                                    {u"english", u"Englisch"},
                                                                    {u"german", u"Deutsch"}}));
        // The title alone is enough to tell this language from German, whose title is "Salon DE".
        WriteData("localization/swiss.bin", testsupport::LangFile({{u"GAME_TITLE", u"Salon CH"}}));
        WriteData("ui_img/flag_english.png", "x");
        WriteData("ui_img/flag_german.png", "x");
        // The picture files hold a single byte, so the 64 by 32 size is given to the test graphics
        // directly.
        graphics_->Add("ui_img/flag_english.png", 64, 32);
        graphics_->Add("ui_img/flag_german.png", 64, 32);
        // There is deliberately no sprite named flag_swiss; the third row can only show a flag by
        // falling back to flag_german.
        WriteSprites("ui_img/flags.lua", "{ Name = 'flag_english', ImageFile = 'ui_img/flag_english.png', SpriteC = 1 },"
                                         "{ Name = 'flag_german', ImageFile = 'ui_img/flag_german.png', SpriteC = 1 },");
        ui::SpriteSet::Instance().AddSet("ui_img/flags.lua", false);
        // The loaded texts and the language in the store are set separately and have to agree, or
        // the screen would mark one language while showing the words of another.
        ASSERT_TRUE(lang::StrMan::GetInstance().LoadLanguage("localization/english.bin"));
        store->SetLanguage("english");
    }
    void TearDown() override
    {
        // The settings object goes before the singletons it was working with are cleared. The base
        // TearDown resets it again, which does nothing on an empty pointer.
        settings.reset();
        lang::StrMan::ResetForTests();
        lang::LangManager::ResetForTests();
        GameScript::ResetForTests();
        SettingsEnv::TearDown();
    }

    // The panel has to be on disk before Start, since that is where the settings object is made
    // and initialised.
    void StartWith(const char* panel)
    {
        WriteData("ui/language.ui", panel);
        Start(false);
    }
    gameflow::UIPopup* LanguagePopup() { return gameflow::UIPopupManager::Instance().GetPopup("language", false, false); }
    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. The
    // failure is reported here and the caller gets null.
    ui::UIWidget* Row(const std::string& name)
    {
        gameflow::UIPopup* popup = LanguagePopup();
        ui::UIWidget* widget = popup && popup->GetPanel() ? popup->GetPanel()->FindChild(name) : nullptr;
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // An empty string means that the widget has no picture for its off state. A widget that does
    // not exist gives the same result, but Row has then already failed the test.
    std::string FlagOf(const std::string& name)
    {
        ui::UIWidget* flag = Row(name);
        if (!flag || !flag->HasStateImage(ui::UIWidget::kStateOff)) return "";
        return flag->GetSprite(ui::UIWidget::kStateOff).name;
    }
    void Click(const std::string& name)
    {
        if (ui::UIWidget* widget = Row(name)) widget->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    }
};

TEST_F(GameSettingsLanguageTest, RowsShowTheInstalledLanguagesWithFlagsAndColours)
{
    StartWith(kLanguageScreenFivePanel);
    // The count comes from the panel's numbered rows and not from the three languages.
    EXPECT_EQ(settings->GetLanguageRows(), 5);
    // The key is the Text that the panel gives to language_1, kept although the row now shows a
    // language name.
    EXPECT_EQ(settings->GetLanguageTextKey(), "LANG_ROW");

    struct RowCase {
        const char* button;
        const char* text;
        uint32_t colour;
        const char* flag;
        const char* flagImage;
    };
    // Swiss shows its base language's name and flag; rows past the list stay empty.
    const RowCase rows[] = {
        {"language_1", "English", 0xFFFFFFFF, "flag_1", "flag_english"},
        {"language_2", "German", 0xFF808080, "flag_2", "flag_german"},
        {"language_3", "German", 0xFF808080, "flag_3", "flag_german"},
        {"language_4", "", 0, "flag_4", ""},
        {"language_5", "", 0, "flag_5", ""},
    };
    for (const RowCase& row : rows) {
        SCOPED_TRACE(row.button);
        ui::UIWidget* button = Row(row.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetText(), row.text);
        // A colour of 0 marks a row whose colour is not checked; for the empty rows only text and
        // flag matter.
        if (row.colour) {
            EXPECT_EQ(button->GetTextField().GetColor(), row.colour);
        }
        EXPECT_EQ(FlagOf(row.flag), row.flagImage);
    }
    const auto& map = settings->GetLanguageMap();
    // Each filled row adds two entries, its button and then its flag: 3 languages x 2 = 6. The
    // third row therefore sits at indices 4 and 5, and the empty rows add nothing.
    ASSERT_EQ(map.size(), 6u);
    EXPECT_EQ(map[4].first, "swiss");
    EXPECT_EQ(map[4].second, Row("language_3"));
    EXPECT_EQ(map[5].second, Row("flag_3"));

    // Empty rows and the current language change nothing.
    for (const char* widget : {"language_4", "flag_5", "language_1", "flag_1"}) Click(widget);
    EXPECT_EQ(std::string(store->GetLanguage()), "english");
    // Neither building the screen nor these clicks set a title, so in the next test a title is
    // proof of a real switch.
    EXPECT_EQ(window->GetTitle(), "");
}

TEST_F(GameSettingsLanguageTest, AFlagClickSwitchesTheLanguageAndRefreshesTextsAndTitle)
{
    StartWith(kLanguageScreenFivePanel);
    // Row 2 is German, and its flag has to do the same as its button.
    Click("flag_2");
    EXPECT_EQ(std::string(store->GetLanguage()), "german");
    EXPECT_EQ(window->GetTitle(), "Salon DE");
    // The languages keep their rows after a switch; only their names and the highlight change.
    EXPECT_EQ(Row("language_1")->GetText(), "Englisch");
    EXPECT_EQ(Row("language_1")->GetTextField().GetColor(), 0xFF808080u);
    EXPECT_EQ(Row("language_2")->GetTextField().GetColor(), 0xFFFFFFFFu);
    // The map follows the refresh: it still names each row's language once per widget.
    EXPECT_EQ(settings->GetLanguageMap().size(), 6u);

    Click("language_3");
    EXPECT_EQ(std::string(store->GetLanguage()), "swiss");
    EXPECT_EQ(window->GetTitle(), "Salon CH");
    // The highlight follows the language itself and not the shown name: rows 2 and 3 both stand
    // for German texts, yet only the Swiss row turns white.
    EXPECT_EQ(Row("language_3")->GetTextField().GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Row("language_2")->GetTextField().GetColor(), 0xFF808080u);
}

TEST_F(GameSettingsLanguageTest, FlagsNamedAfterTheLanguagesAreLookedUpByName)
{
    // The capture starts before the screen is built because the language lines are logged during
    // that work.
    testsupport::ScopedLogCapture log;
    StartWith(R"(
Panel = { Name = "language", Children = {
    { Name = "language_1" }, { Name = "language_2" }, { Name = "language_3" },
    { Name = "flag_english" }, { Name = "flag_german" }, { Name = "flag_swiss" },
} }
)");
    EXPECT_EQ(settings->GetLanguageRows(), 3);
    EXPECT_EQ(FlagOf("flag_english"), "flag_english");
    // The widget is found by the language's own name, while the picture in it is still the base
    // language's.
    EXPECT_EQ(FlagOf("flag_swiss"), "flag_german");
    for (const char* name : {"english", "german", "swiss"}) EXPECT_TRUE(log.Contains(std::string("Lang: ") + name)) << name;
    Click("flag_swiss");
    EXPECT_EQ(std::string(store->GetLanguage()), "swiss");
}

TEST_F(GameSettingsLanguageTest, ArrowsScrollWithinTheListAndShowingBringsTheCurrentLanguageIntoView)
{
    StartWith(R"(
Panel = { Name = "language", Children = {
    { Name = "language_1" }, { Name = "flag_1" }, { Name = "language_2" }, { Name = "flag_2" },
    { Name = "OkBtn" }, { Name = "arrowup" }, { Name = "arrowdown" },
} }
)");
    // The offsets below hold only for two rows: with three languages the arrows can go no further
    // than 3 - 2 = 1.
    ASSERT_EQ(settings->GetLanguageRows(), 2);
    struct Step {
        const char* arrow;
        // The offset is the index of the language in the first row, so offset 1 puts German there.
        int32_t offset;
        const char* firstRow;
    };
    // Three languages in two rows: one step down is the end, one step up the start.
    for (const Step& step : {Step{"arrowdown", 1, "German"}, Step{"arrowdown", 1, "German"},
                             Step{"arrowup", 0, "English"}, Step{"arrowup", 0, "English"}}) {
        Click(step.arrow);
        EXPECT_EQ(settings->GetLanguageOffset(), step.offset) << step.arrow;
        EXPECT_EQ(Row("language_1")->GetText(), step.firstRow) << step.arrow;
    }

    // The current language below the shown rows scrolls the list down to it, above them up.
    store->SetLanguage("swiss");
    // Changing the store does not scroll by itself; showing the screen does. Swiss has index 2,
    // and the smallest offset that shows it in two rows is 2 - 2 + 1 = 1.
    settings->ShowLanguageScreen();
    EXPECT_EQ(settings->GetLanguageOffset(), 1);
    EXPECT_EQ(settings->GetLanguageMap().back().first, "swiss");
    store->SetLanguage("english");
    // English has index 0, above the offset of 1, so it becomes the first row.
    settings->ShowLanguageScreen();
    EXPECT_EQ(settings->GetLanguageOffset(), 0);

    // An offset past the list is put back on its last language.
    settings->SetLanguageOffset(7);
    settings->SetupLanguageUI(LanguagePopup(), false, false);
    // The correction stops at the last index, 3 - 1 = 2, and not at the arrows' limit of 1, which
    // leaves one language in the first row and nothing in the second.
    EXPECT_EQ(settings->GetLanguageOffset(), 2);
    EXPECT_EQ(Row("language_2")->GetText(), "");

    Click("OkBtn");
    // Either outcome counts: the hide may still be waiting for the popup manager or may already be
    // done.
    EXPECT_TRUE(gameflow::UIPopupManager::Instance().IsHidePending("language") || !LanguagePopup()->IsShown());
}

} // namespace
