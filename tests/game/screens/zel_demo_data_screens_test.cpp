// The player's screens on the demo data in data/: their panels load through the panel loader
// under the names the settings controller finds them by, carry the widgets it binds, show
// pictures and sprites that exist after a build, and use text keys every language has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "gameflow/screens/achievement_data.h"
#include "gameflow/screens/achievement_list.h"
#include "gameflow/screens/achievement_popup.h"
#include "gameflow/screens/game_settings.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_achievement_state.h"
#include "support/lua_rows.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_widget.h"

namespace {

using script::LuaObject;
using script::ScriptHelper;
using testsupport::LuaRows;
using testsupport::LuaString;
using gameflow::GameSettings;
namespace aw = gameflow::achievement_widgets;

std::string ScreensDataPath(const std::string& name)
{
    return testsupport::SourceDir() + "/data/" + name;
}

bool ScreensIsPng(const std::string& name)
{
    std::ifstream in(ScreensDataPath(name), std::ios::binary);
    char header[8] = {};
    return in.read(header, sizeof(header)) && std::string(header + 1, 3) == "PNG";
}

// A PNG's width and height from its header; 0 x 0 when it is none.
std::pair<int, int> ScreensPngSize(const std::string& name)
{
    std::ifstream in(ScreensDataPath(name), std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || header[1] != 'P') return {0, 0};
    const auto word = [&header](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {word(16), word(20)};
}

// The installed languages are the text files of tools/lang, each built into localization/.
std::vector<std::string> ScreensLanguages()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::SourceDir() + "/tools/lang")) {
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    }
    return names;
}

// A language's texts by key, as its text file in tools/lang gives them.
std::map<std::string, std::string> ScreensLanguageTexts(const std::string& language)
{
    std::map<std::string, std::string> texts;
    std::istringstream in(testsupport::ReadText(testsupport::SourceDir() + "/tools/lang/" + language + ".txt"));
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos) texts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return texts;
}

class ZELDemoScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        script::ScriptHelper::ResetForTests();
        gfx::ResetForTests();
        ui::UIManager::Instance().ResetForTests();
    }
    void TearDown() override
    {
        ui::UIManager::Instance().ResetForTests();
        script::ScriptHelper::ResetForTests();
        vfs::VFS::ResetForTests();
    }

    // The panel's widget tables, depth first.
    static void Walk(const std::string& file, const std::function<void(const LuaObject&)>& visit)
    {
        script::ScopedState state;
        ASSERT_NE(state.Get(), nullptr);
        ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), file)) << file << "\n" << testsupport::LogCapture::Text();
        std::function<void(const LuaObject&)> walk = [&](const LuaObject& widget) {
            visit(widget);
            for (const LuaObject& child : LuaRows(widget.GetByName("Children"))) walk(child);
        };
        walk(ScriptHelper::GetGlobal(state.Get(), "Panel"));
    }

    testsupport::ScopedLogCapture log_;
};

TEST_F(ZELDemoScreensTest, PanelsLoadUnderTheirPopupNamesWithTheWidgetsTheControllerBinds)
{
    struct PanelCase {
        std::string file;
        std::string popup;
        std::vector<std::string> widgets;
    };
    const PanelCase cases[] = {
        {"ui/settings.ui",
         GameSettings::kSettingsPopup,
         {"HintsOn", "FULLSCREEN_ON", "borderless_window", "SYSTEMCURSOR_ON", "NOTIFICATION_ON", "Music_volume1",
          "Music_volume2", "Sound_volume1", "Sound_volume2", "vo_volume1", "vo_volume2", "gamma_level", "Credits",
          "Language", "Resume"}},
        {GameSettings::kLanguageFile, GameSettings::kLanguagePopup, {"OkBtn", "arrowup", "arrowdown"}},
        {GameSettings::kProfileFile,
         GameSettings::kProfilePopup,
         {"ProfileEntry1", "NewProfile", "DeleteProfile", "OkBtn", "arrowup", "arrowdown"}},
        {GameSettings::kCreateProfileFile, GameSettings::kCreateProfilePopup, {"NAME", "OKWidget", "CancelButton"}},
        {aw::kAwardPopupFile, "Achievement", {aw::kAwardHeader, aw::kAwardBody, aw::kAwardIcon, aw::kClose}},
        // The trophy room's panel is its own: none of the list's rows show over the room.
        {hst::HSTAchievementState::kPanelFile,
         "show_achievement",
         {"trophy_bg", "trophy_title_txt", "trophy_desc", "trophy_counter", "trophy_progress", "back_btn",
          "ach_button"}},
        {GameSettings::kPauseFile,
         GameSettings::kPausePopup,
         {"Resume", GameSettings::kPauseSettingsButton, GameSettings::kPauseQuitButton}},
        {GameSettings::kGameUIFile, "gameui", {}},
        // The options' exit: its label is the one the map names "Main menu" (left unnamed, the
        // map's button still read "Quit").
        {"ui/slideoutmenu_main.ui", "slideoutmenu_main", {"ExitBtn", "OK_text"}},
        {"ui/upgrade_menu.ui",
         "upgrade_menu",
         {"customer_bg", "btn_play", "shopping_money_label", "shopping_money_icon", "shopping_money_txt"}},
        {"ui/map.ui", "map", {"btn_metagame", "trophy_counter_bg", "trophy_counter"}},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.file);
        ui::UIWidget* panel = ui::UIManager::Instance().AddPanel(c.file);
        ASSERT_NE(panel, nullptr) << testsupport::LogCapture::Text();
        EXPECT_EQ(panel->GetName(), c.popup);
        for (const std::string& name : c.widgets) EXPECT_NE(panel->FindChild(name), nullptr) << name;
        // The diamonds to spend in the room are counted on the room's button, which the count's
        // clicks reach.
        if (const ui::UIWidget* diamonds = panel->FindChild("trophy_counter_bg")) {
            ASSERT_NE(diamonds->GetParent(), nullptr);
            EXPECT_EQ(diamonds->GetParent()->GetName(), "btn_metagame");
        }
        // The shop's customer strip shows only in the prop-menu form, which shows it itself.
        if (const ui::UIWidget* strip = panel->FindChild("customer_bg")) {
            EXPECT_FALSE(strip->IsVisible()) << "an empty customer strip over the salon";
        }
        if (const ui::UIWidget* label = panel->FindChild("OK_text")) {
            ASSERT_NE(label->GetParent(), nullptr);
            EXPECT_EQ(label->GetParent()->GetName(), "ExitBtn");
        }
    }
    EXPECT_FALSE(testsupport::LogCapture::Contains("rror")) << testsupport::LogCapture::Text();
}

// Every installed language gets a row of its own (a name button beside a flag), numbered from
// 1 without a gap, and a flag sprite "flag_<language>" whose picture was drawn.
TEST_F(ZELDemoScreensTest, LanguageScreenHasARowAndAFlagForEveryInstalledLanguage)
{
    ui::UIWidget* panel = ui::UIManager::Instance().AddPanel(GameSettings::kLanguageFile);
    ASSERT_NE(panel, nullptr);
    int32_t rows = 0;
    while (panel->FindChildFormat("language_%i", rows + 1) && panel->FindChildFormat("flag_%i", rows + 1)) ++rows;
    EXPECT_FALSE(panel->FindChildFormat("language_%i", rows + 1) || panel->FindChildFormat("flag_%i", rows + 1));
    const std::vector<std::string> languages = ScreensLanguages();
    ASSERT_GE(languages.size(), 2u);
    EXPECT_GE(rows, static_cast<int32_t>(languages.size()));

    std::set<std::string> flags;
    script::ScopedState state;
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "ui_img/loadingsprites.lua"));
    for (const LuaObject& sprite : LuaRows(ScriptHelper::GetGlobal(state.Get(), "Sprites"))) {
        const std::string name = LuaString(sprite, "Name");
        if (name.rfind("flag_", 0) != 0) continue;
        flags.insert(name);
        EXPECT_TRUE(ScreensIsPng(LuaString(sprite, "ImageFile"))) << name;
    }
    for (const std::string& language : languages) EXPECT_EQ(flags.count("flag_" + language), 1u) << language;
}

// Texts of the panels are localised keys of every language's table (a "-" or empty text aside),
// and the languages' own names, which the rows show, are keys too.
TEST_F(ZELDemoScreensTest, PanelTextsAndLanguageNamesAreKeysOfEveryLanguage)
{
    std::set<std::string> used;
    for (const char* file : {"ui/settings.ui", GameSettings::kLanguageFile, GameSettings::kProfileFile,
                             GameSettings::kCreateProfileFile, aw::kAwardPopupFile,
                             hst::HSTAchievementState::kPanelFile,
                             GameSettings::kPauseFile, "ui/credits.ui", "ui/video_splash.ui", "ui/main_menu.ui"}) {
        Walk(file, [&](const LuaObject& widget) {
            const std::string text = LuaString(widget, "Text");
            if (!text.empty()) used.insert(text);
            // A fixed text would read the same in every language.
            EXPECT_TRUE(text.empty() || ScriptHelper::GetTableBool(widget, "Localize", true)) << file << " " << text;
            for (const char* key : {"MouseOff", "MouseOver", "MouseClick"}) {
                const std::string image = LuaString(widget, key);
                // Bare names are sprites or icons the code resolves.
                if (image.size() > 4 && image.compare(image.size() - 4, 4, ".png") == 0) {
                    EXPECT_TRUE(ScreensIsPng(image)) << file << " " << image;
                }
            }
        });
    }
    const std::vector<std::string> languages = ScreensLanguages();
    for (const std::string& language : languages) used.insert(language);
    for (const std::string& language : languages) {
        const std::set<std::string> keys = testsupport::DemoTextKeys(language);
        for (const std::string& key : used) EXPECT_EQ(keys.count(key), 1u) << language << " lacks " << key;
    }
}

// The other-games list shows each entry's name and description in the player's language: both
// widgets look their text up, and every language has a text of its own for both keys.
TEST_F(ZELDemoScreensTest, TheOtherGamesEntriesShowTitlesAndDescriptionsOfEveryLanguage)
{
    std::map<std::string, bool> localized;
    Walk("ui/slideoutmenu_main.ui", [&](const LuaObject& widget) {
        const std::string name = LuaString(widget, "Name");
        if (name == "os_gamename" || name == "os_gamedesc") {
            localized[name] = ScriptHelper::GetTableBool(widget, "Localize", true);
        }
    });
    EXPECT_EQ(localized, (std::map<std::string, bool>{{"os_gamedesc", true}, {"os_gamename", true}}));

    script::ScopedState state;
    ASSERT_NE(state.Get(), nullptr);
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "infos/ourstories.lua"));
    const std::vector<LuaObject> entries = LuaRows(ScriptHelper::GetGlobal(state.Get(), "OurStories"));
    ASSERT_FALSE(entries.empty());
    for (const std::string& language : ScreensLanguages()) {
        const std::map<std::string, std::string> texts = ScreensLanguageTexts(language);
        for (const LuaObject& entry : entries) {
            for (const char* field : {"Name", "Description"}) {
                const std::string key = LuaString(entry, field);
                const auto found = texts.find(key);
                ASSERT_NE(found, texts.end()) << language << " lacks " << key;
                EXPECT_NE(found->second, key) << language;
                EXPECT_FALSE(found->second.empty()) << language << " " << key;
            }
        }
    }
}

// How to play shows each page's picture in the help card's image box: drawn at that box's size
// in the layout's pixels, it is never scaled up into a blur.
TEST_F(ZELDemoScreensTest, EveryHelpPictureIsDrawnAtTheSizeOfTheHelpCardsImageBox)
{
    float boxWidth = 0.0f;
    float boxHeight = 0.0f;
    Walk("ui/help.ui", [&](const LuaObject& widget) {
        if (LuaString(widget, "Name") != "image") return;
        boxWidth = widget.GetByName("Size").GetByIndex(1).GetFloat() * 1024.0f;
        boxHeight = widget.GetByName("Size").GetByIndex(2).GetFloat() * 768.0f;
    });
    ASSERT_GT(boxWidth, 0.0f);
    script::ScopedState state;
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "infos/help.lua")) << testsupport::LogCapture::Text();
    int pictures = 0;
    for (const LuaObject& page : LuaRows(ScriptHelper::GetGlobal(state.Get(), "Help"))) {
        const std::string image = LuaString(page, "Image");
        if (image.empty()) continue;
        ++pictures;
        const auto [width, height] = ScreensPngSize(image);
        EXPECT_NEAR(width, boxWidth, 1.0f) << LuaString(page, "Name") << " " << image;
        EXPECT_NEAR(height, boxHeight, 1.0f) << LuaString(page, "Name") << " " << image;
    }
    EXPECT_GE(pictures, 3);
}

// The credits read in the player's language: their rolling lines are localised, and every
// heading (the game's name at the top aside) and every key-like line is a key of each language.
TEST_F(ZELDemoScreensTest, CreditsHeadingsAndSentencesAreKeysOfEveryLanguage)
{
    int slots = 0;
    Walk("ui/credits.ui", [&](const LuaObject& widget) {
        const std::string name = LuaString(widget, "Name");
        if (name.rfind("Credits", 0) != 0) return;
        ++slots;
        EXPECT_TRUE(ScriptHelper::GetTableBool(widget, "Localize", true)) << name;
    });
    EXPECT_GT(slots, 0);

    script::ScopedState state;
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "scripts/credits.lua"));
    std::vector<std::string> keys;
    bool first = true;
    for (const LuaObject& row : LuaRows(ScriptHelper::GetGlobal(state.Get(), "CREDITS"))) {
        ASSERT_TRUE(row.IsString());
        std::string text = row.GetString();
        if (const size_t tag = text.find(" ["); tag != std::string::npos) text.resize(tag);
        const bool heading = !text.empty() && (text[0] == '#' || text[0] == '*');
        if (heading) text.erase(0, 1);
        const bool keyLike = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789") == std::string::npos;
        if (!text.empty() && ((heading && !first) || keyLike)) keys.push_back(text);
        first = false;
    }
    ASSERT_GE(keys.size(), 4u);
    for (const std::string& language : ScreensLanguages()) {
        const std::set<std::string> known = testsupport::DemoTextKeys(language);
        for (const std::string& key : keys) EXPECT_EQ(known.count(key), 1u) << language << " lacks " << key;
    }
}

// A popup's title rule is a widget inside its title (so it hides with it) and crosses no other
// widget: the card stretches to boxes of every height, so a rule drawn into it would not.
TEST_F(ZELDemoScreensTest, PopupTitleRulesSitInsideTheirTitlesAndCrossNoOtherWidget)
{
    const std::string rulePicture = "ui_img/popup_rule.png";
    int32_t rules = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ScreensDataPath("ui"))) {
        if (entry.path().extension() != ".ui") continue;
        std::ifstream in(entry.path());
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (source.find(rulePicture) == std::string::npos) continue;
        const std::string file = "ui/" + entry.path().filename().string();
        SCOPED_TRACE(file);
        std::vector<std::string> ruleNames;
        Walk(file, [&](const LuaObject& widget) {
            if (LuaString(widget, "MouseOff") == rulePicture) ruleNames.push_back(LuaString(widget, "Name"));
        });
        ui::UIWidget* panel = ui::UIManager::Instance().AddPanel(file);
        ASSERT_NE(panel, nullptr) << testsupport::LogCapture::Text();
        std::vector<ui::UIWidget*> widgets;
        panel->CollectChildren(widgets, true);
        for (const std::string& name : ruleNames) {
            ui::UIWidget* rule = panel->FindChild(name);
            ASSERT_NE(rule, nullptr) << name;
            ++rules;
            ASSERT_NE(rule->GetParent(), panel) << rule->GetName();
            const math::Vec2 top = rule->GetScreenPosition();
            const math::Vec2 bottom = top + rule->GetSize();
            for (ui::UIWidget* other : widgets) {
                if (other == rule || other == rule->GetParent()) continue;
                const math::Vec2 from = other->GetScreenPosition();
                const math::Vec2 to = from + other->GetSize();
                const bool crosses = from.x < bottom.x && top.x < to.x && from.y < bottom.y && top.y < to.y;
                EXPECT_FALSE(crosses) << rule->GetName() << " crosses " << other->GetName();
            }
        }
    }
    EXPECT_GE(rules, 8);
}

// The achievement tables read whole; every trigger awards a listed achievement at one of its
// levels, and each level's texts are keys of every language ("_<level>" after the key above
// level 1).
TEST_F(ZELDemoScreensTest, AchievementTablesLoadAndTheirTriggersAndTextsResolve)
{
    gameflow::AchievementData achievements;
    ASSERT_TRUE(achievements.LoadFile(gameflow::AchievementData::kFileName)) << testsupport::LogCapture::Text();
    gameflow::AchievementTriggerData triggers;
    ASSERT_TRUE(triggers.LoadFile(gameflow::AchievementTriggerData::kFileName)) << testsupport::LogCapture::Text();
    ASSERT_FALSE(achievements.GetRows().empty());
    ASSERT_FALSE(triggers.GetTriggers().empty());
    EXPECT_FALSE(testsupport::LogCapture::Contains("rror")) << testsupport::LogCapture::Text();

    bool hidden = false, levelled = false, counted = false, timer = false;
    for (const gameflow::AchievementInfo* row : achievements.GetRows()) {
        hidden = hidden || row->hidden;
        levelled = levelled || row->levels > 1;
    }
    for (const gameflow::AchievementTriggerInfo* trigger : triggers.GetTriggers()) {
        const std::string name = trigger->name.name.GetName();
        const gameflow::AchievementInfo* target = nullptr;
        for (const gameflow::AchievementInfo* row : achievements.GetRows()) {
            if (row->name == name) target = row;
        }
        ASSERT_NE(target, nullptr) << name;
        EXPECT_GE(trigger->name.index, 1) << name;
        EXPECT_LE(trigger->name.index, target->levels) << name;
        counted = counted || !trigger->counterAbove.empty();
        timer = timer || !trigger->timerAbove.empty() || !trigger->timerBelow.empty();
    }
    EXPECT_TRUE(hidden && levelled && counted && timer);

    for (const std::string& language : ScreensLanguages()) {
        const std::set<std::string> keys = testsupport::DemoTextKeys(language);
        for (const gameflow::AchievementInfo* row : achievements.GetRows()) {
            for (int32_t level = 1; level <= row->levels; ++level) {
                const std::string suffix = level > 1 ? "_" + std::to_string(level) : std::string();
                for (const std::string& key : {row->header + suffix, row->body + suffix}) {
                    EXPECT_EQ(keys.count(key), 1u) << language << " lacks " << key;
                }
            }
        }
    }
}

} // namespace

// The who's-who page finds a character's biography by the name of its widget: every character
// widget of the fold-out menu has an entry, whose texts every language has.
TEST_F(ZELDemoScreensTest, EveryWhoswhoCharacterWidgetHasAnEntryWithTexts)
{
    std::vector<std::string> characters;
    Walk("ui/slideoutmenu_main.ui", [&](const LuaObject& widget) {
        const std::string name = LuaString(widget, "Name");
        if (name.rfind("ww_char", 0) == 0) characters.push_back(name);
    });
    ASSERT_FALSE(characters.empty());
    hst::HSTWhoswhoData whoswho;
    whoswho.Load();
    for (const std::string& language : ScreensLanguages()) {
        const std::set<std::string> keys = testsupport::DemoTextKeys(language);
        for (const std::string& name : characters) {
            SCOPED_TRACE(language + " " + name);
            const hst::HSTWhoswhoInfo* entry = whoswho.Find(name);
            ASSERT_NE(entry, nullptr);
            EXPECT_TRUE(keys.count(entry->BioText)) << entry->BioText;
            EXPECT_TRUE(keys.count(entry->CharName)) << entry->CharName;
        }
    }
}

TEST_F(ZELDemoScreensTest, EveryVerticalBarFillsFromTheBottomUp)
{
    // Unflipped, a vertical bar shows the share still missing: the HUD's score bar stood full
    // at 0 points and drained as the player scored.
    int32_t bars = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ScreensDataPath("ui"))) {
        if (entry.path().extension() != ".ui") continue;
        const std::string file = "ui/" + entry.path().filename().string();
        SCOPED_TRACE(file);
        ui::UIWidget* panel = ui::UIManager::Instance().AddPanel(file);
        if (!panel) continue;
        std::vector<ui::UIWidget*> widgets;
        panel->CollectChildren(widgets, true);
        for (const ui::UIWidget* widget : widgets) {
            const auto* bar = dynamic_cast<const ui::UIProgress*>(widget);
            if (!bar || (bar->GetFillType() != ui::UIProgress::FILL_VERT &&
                         bar->GetFillType() != ui::UIProgress::FILL_FADE_VERT)) {
                continue;
            }
            ++bars;
            EXPECT_TRUE(bar->GetFlipped()) << bar->GetName();
        }
    }
    EXPECT_GE(bars, 1) << "the HUD's score bar";
}

// The shop's product options each say what their own product does: the base shampoo, the fresh
// one and the golden one read differently in every language (all three once read "Clients wait
// longer", the base shampoo too, which changes nothing).
TEST_F(ZELDemoScreensTest, EachProductOptionNamesItsOwnBonus)
{
    std::map<std::string, std::string> keys;
    Walk("ui/menu_screen.ui", [&](const LuaObject& widget) {
        const std::string name = LuaString(widget, "Name");
        if (name.rfind("option_bonus", 0) == 0) keys[name] = LuaString(widget, "Text");
    });
    // The lines the shop shows (option_bonus2 only on the third).
    const std::vector<std::string> shown = {"option_bonus1_1", "option_bonus1_2", "option_bonus1_3", "option_bonus2_3"};
    for (const std::string& language : ScreensLanguages()) {
        SCOPED_TRACE(language);
        std::map<std::string, std::string> texts = ScreensLanguageTexts(language);
        std::set<std::string> read;
        for (const std::string& widget : shown) {
            const std::string& key = keys[widget];
            ASSERT_FALSE(key.empty()) << widget;
            ASSERT_EQ(texts.count(key), 1u) << widget << " " << key;
            EXPECT_TRUE(read.insert(texts[key]).second) << widget << " repeats \"" << texts[key] << "\"";
        }
    }
}

// The start screen marks each goal on its bar: the third goal, the one that is left on a
// challenge, once had no slot and no tick, so its place on the bar was not shown.
TEST_F(ZELDemoScreensTest, EveryGoalOfTheStartScreenHasItsSlotAndTickAboveIt)
{
    ui::UIWidget* panel = ui::UIManager::Instance().AddPanel("ui/start_level.ui");
    ASSERT_NE(panel, nullptr) << testsupport::LogCapture::Text();
    const char* const slots[] = {"star_slot_bronze", "star_slot_silver", "star_slot_gold"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const ui::UIWidget* goal = panel->FindChild("goal_star" + std::to_string(n));
        ASSERT_NE(goal, nullptr);
        const float left = goal->GetScreenPosition().x;
        const float right = left + goal->GetSize().x;
        for (const std::string& name : {std::string(slots[n - 1]), "starmarker" + std::to_string(n)}) {
            const ui::UIWidget* mark = panel->FindChild(name);
            ASSERT_NE(mark, nullptr) << name;
            const float centre = mark->GetScreenPosition().x + mark->GetSize().x * 0.5f;
            EXPECT_GT(centre, left) << name;
            EXPECT_LT(centre, right) << name;
            EXPECT_LT(mark->GetScreenPosition().y, goal->GetScreenPosition().y) << name;
        }
    }
}

// An upgrade's card shows its name and its description: the description says what it does, in
// every language, and is never just the name again ("Soft towels" under "Soft towels").
TEST_F(ZELDemoScreensTest, EveryUpgradesDescriptionSaysMoreThanItsName)
{
    script::ScopedState state;
    ASSERT_NE(state.Get(), nullptr);
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "infos/upgrades.lua")) << testsupport::LogCapture::Text();
    const std::vector<LuaObject> upgrades = LuaRows(ScriptHelper::GetGlobal(state.Get(), "Upgrades"));
    ASSERT_FALSE(upgrades.empty());
    for (const std::string& language : ScreensLanguages()) {
        SCOPED_TRACE(language);
        std::map<std::string, std::string> texts = ScreensLanguageTexts(language);
        for (const LuaObject& upgrade : upgrades) {
            const std::string name = LuaString(upgrade, "Name");
            const std::string desc = LuaString(upgrade, "UpgradeDesc");
            SCOPED_TRACE(name);
            ASSERT_EQ(texts.count(desc), 1u) << desc;
            // A priced upgrade's card title is its name looked up: without a text the card
            // shows the raw table name ("tidy_cart").
            const script::LuaObject cost = upgrade.GetByName("Cost");
            if (cost.IsNumber() && cost.GetNumber() > 0) {
                EXPECT_EQ(texts.count(name), 1u) << "no title";
            }
            const std::string shown = texts[desc];
            EXPECT_GT(shown.size(), texts.count(name) ? texts[name].size() : name.size()) << shown;
        }
    }
}

// From day 2 on, each day's start card tells the player its event and how many it asks for, in
// every language: days 4 and 5 once spoke of other things, and their events came as a surprise.
TEST_F(ZELDemoScreensTest, EveryDaysStartCardNamesTheCountOfItsEvent)
{
    script::ScopedState state;
    ASSERT_NE(state.Get(), nullptr);
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "infos/events.lua")) << testsupport::LogCapture::Text();
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "infos/stages.lua")) << testsupport::LogCapture::Text();
    std::map<std::string, int> goals;
    for (const LuaObject& event : LuaRows(ScriptHelper::GetGlobal(state.Get(), "Events"))) {
        const script::LuaObject parts = event.GetByName("GoalParts");
        goals[LuaString(event, "Name")] = parts.IsNumber() ? static_cast<int>(parts.GetNumber()) : 1;
    }
    int days = 0;
    for (const LuaObject& stage : LuaRows(ScriptHelper::GetGlobal(state.Get(), "Stages"))) {
        const script::LuaObject index = stage.GetByName("Index");
        const std::string event = LuaString(stage, "Event");
        if (!index.IsNumber() || index.GetNumber() < 2 || event.empty()) continue;
        ++days;
        const std::string key = "level_desc_" + std::to_string(static_cast<int>(index.GetNumber()));
        ASSERT_EQ(goals.count(event), 1u) << event;
        for (const std::string& language : ScreensLanguages()) {
            SCOPED_TRACE(language + " " + key);
            const std::string card = ScreensLanguageTexts(language)[key];
            EXPECT_NE(card.find(std::to_string(goals[event])), std::string::npos) << card << " says nothing of " << event;
        }
    }
    EXPECT_EQ(days, 4);
}

// The shop's card of a priced upgrade shows a picture of what it buys: each has a picture of its
// own, drawn into data/ by the build. The deluxe chairs, the soft towels and the faster shoes once
// all showed the shop's coin.
TEST_F(ZELDemoScreensTest, EveryPricedUpgradeShowsAPictureOfItsOwn)
{
    script::ScopedState state;
    ASSERT_NE(state.Get(), nullptr);
    ASSERT_TRUE(ScriptHelper::DoFile(state.Get(), "infos/upgrades.lua")) << testsupport::LogCapture::Text();
    std::map<std::string, std::string> owners;  // picture -> upgrade
    int priced = 0;
    for (const LuaObject& upgrade : LuaRows(ScriptHelper::GetGlobal(state.Get(), "Upgrades"))) {
        const script::LuaObject cost = upgrade.GetByName("Cost");
        if (!cost.IsNumber() || cost.GetNumber() <= 0) continue;
        ++priced;
        const std::string name = LuaString(upgrade, "Name");
        const std::string picture = LuaString(upgrade, "UpgradeImage");
        SCOPED_TRACE(name);
        EXPECT_TRUE(ScreensIsPng(picture)) << picture;
        EXPECT_NE(picture, "ui_img/shop_coin.png") << "the shop's coin says nothing of what is bought";
        const auto [at, added] = owners.emplace(picture, name);
        EXPECT_TRUE(added) << picture << " is " << at->second << "'s picture too";
    }
    EXPECT_GE(priced, 5);
}

namespace {

// The shop's upgrade card holds its price, its Buy button and its texts inside its frame at the
// sizes the game opens at (the frame's border is about 10 pixels wide): laid out for 1024 wide,
// Buy reached past the card's right edge on a 1366-wide screen.
TEST_F(ZELDemoScreensTest, TheUpgradeCardHoldsItsButtonAndTextsInsideItsFrame)
{
    const struct {
        uint32_t width, height;
    } screens[] = {{1024, 768}, {1366, 768}, {1920, 1080}};
    const uint32_t keptWidth = gfx::GetScreenWidth();
    const uint32_t keptHeight = gfx::GetScreenHeight();
    for (const auto& screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        gfx::SetScreenSize(screen.width, screen.height);
        ui::UIManager::Instance().ResetForTests();
        ui::UIWidget* card = ui::UIManager::Instance().AddPanel("ui/upgrade_item.ui");
        ASSERT_NE(card, nullptr);
        card->Update(0.0f);
        const float border = 10.0f / static_cast<float>(screen.width);
        const float right = card->GetScreenPosition().x + card->GetSize().x - border;
        for (const char* name : {"buy_btn", "store_amount_container_txt", "item_desc_txt", "item_name_txt", "need_money_txt"}) {
            const ui::UIWidget* widget = card->FindChild(name);
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_LE(widget->GetScreenPosition().x + widget->GetSize().x, right) << name;
            EXPECT_GE(widget->GetScreenPosition().x, card->GetScreenPosition().x + border) << name;
        }
    }
    ui::UIManager::Instance().ResetForTests();
    gfx::SetScreenSize(keptWidth, keptHeight);
}

} // namespace
