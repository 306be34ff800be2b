// The developer debug flags and their cheat menu: the flag rows' texts and toggling at the
// table's edges, and no menu without developer cheats.
#include "app/game_application.h"
#include "gameflow/tools/cheat_panel.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_debug.h"
#include "hst/interface/hst_game_cheat_ui.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The flags are one table shared by the whole program, so the test copies it first and puts it
// back at the end.
TEST(HSTDebugFlagsTest, AFlagRowShowsItsStateAndAClickFlipsOnlyItsFlag)
{
    uint8_t* flags = hst::GetDebugFlags();
    ASSERT_NE(flags, nullptr);
    const std::basic_string<uint8_t> before(flags, flags + hst::kDebugFlagCount);
    flags[hst::DRAW_GRID] = 0;

    hst::HSTDebugToggle grid{"DRAW_GRID", hst::DRAW_GRID};
    std::string text;
    // The middle argument is what the menu asks for: 0 only writes the row's text, 1 flips the
    // flag first, so the text shows the state after the click.
    hst::ToggleDebugFlag(text, 0, &grid);
    EXPECT_EQ(text, "Toggle DRAW_GRID : <OFF>");
    EXPECT_EQ(flags[hst::DRAW_GRID], 0);
    hst::ToggleDebugFlag(text, 1, &grid);
    EXPECT_EQ(text, "Toggle DRAW_GRID : <ON>");
    EXPECT_TRUE(hst::IsDebugFlagOn(hst::DRAW_GRID));
    hst::ToggleDebugFlag(text, 1, &grid);
    EXPECT_EQ(text, "Toggle DRAW_GRID : <OFF>");

    // The last entry of the table toggles; indices past either end read as off and touch nothing.
    struct Case {
        int32_t index;
        const char* after;
    };
    // The last valid index flips from off to on. The count itself and -1 lie just outside the
    // table, where a click must still give a readable row but change no flag.
    const Case cases[] = {{hst::kDebugFlagCount - 1, "<ON>"}, {hst::kDebugFlagCount, "<OFF>"}, {-1, "<OFF>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::basic_string<uint8_t> kept(flags, flags + hst::kDebugFlagCount);
        hst::HSTDebugToggle row{"EDGE", c.index};
        hst::ToggleDebugFlag(text, 1, &row);
        EXPECT_EQ(text, std::string("Toggle EDGE : ") + c.after);
        EXPECT_EQ(hst::IsDebugFlagOn(c.index), std::string(c.after) == "<ON>");
        // Undoes the one flip that was allowed, so the comparison below fails if any other flag
        // changed. Outside the table there is nothing to undo, and writing there would be out of
        // bounds.
        if (c.index >= 0 && c.index < hst::kDebugFlagCount) flags[c.index] = kept[static_cast<size_t>(c.index)];
        EXPECT_EQ(std::basic_string<uint8_t>(flags, flags + hst::kDebugFlagCount), kept);
    }
    std::copy(before.begin(), before.end(), flags);
}

TEST(HSTDebugFlagsTest, WithoutDeveloperCheatsNoMenuIsBuiltAndTheFlagsStillRead)
{
    // The test only means something if no application is running or the running one has cheats
    // off.
    ASSERT_TRUE(GameApp::GetInstance() == nullptr || !GameApp::GetInstance()->AreCheatsEnabled());
    // The stage list may stand from a test with cheats before; this build adds none.
    const hst::HSTStagesSelect* select = hst::GetStagesSelect();
    hst::BuildCheatMenu(hst::GetDebugFlags());
    EXPECT_TRUE(gameflow::GameCheatUI::Instance().categories.empty());
    EXPECT_EQ(gameflow::GameCheatUI::Instance().panel, nullptr);
    // Compared with the earlier pointer rather than with null, as a list built by another test may
    // still be there.
    EXPECT_EQ(hst::GetStagesSelect(), select);
    EXPECT_FALSE(hst::IsDebugFlagOn(hst::kDebugFlagCount));
    // The overlay switch is kept even so, for the level's key to flip.
    hst::SetDebugOverlay(true);
    EXPECT_TRUE(hst::IsDebugOverlayOn());
    hst::TickDebugOverlay(0.1f);
    EXPECT_TRUE(hst::IsDebugOverlayOn());
    // The switch outlives this test, and the menu test expects to find it off.
    hst::SetDebugOverlay(false);
}

// Enough of an application to answer that developer cheats are on.
class DebugFlagsCheatsApp : public GameApp {
public:
    explicit DebugFlagsCheatsApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    // This answer is what lets BuildCheatMenu fill its pages. The other overrides are empty, so no
    // fonts, input, console or archives are needed, or they name a save file of the test's own.
    bool AreCheatsEnabled() override { return true; }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "debug_flags_test.rms"; }
    void MountArchives() override {}
};

// The cheat menu is a singleton, so it is shut down after each test. Otherwise the test without
// cheats could find pages that were built here.
class HSTDebugMenuTest : public SpriteFixture {
protected:
    void TearDown() override
    {
        gameflow::GameCheatUI::Shutdown();
        SpriteFixture::TearDown();
    }
    testsupport::TempDir logDir_;
};

TEST_F(HSTDebugMenuTest, WithDeveloperCheatsThePagesListTheirRowsInOrderAndStartHidden)
{
    // The application has to exist before the menu is built. It is gone again by the time TearDown
    // shuts the menu down.
    DebugFlagsCheatsApp application(logDir_.File("app.log"));
    hst::BuildCheatMenu(hst::GetDebugFlags());
    const auto& categories = gameflow::GameCheatUI::Instance().categories;
    std::vector<std::string> pages;
    std::vector<std::string> rows;
    for (const auto& category : categories) {
        pages.push_back(category->name);
        for (const auto& entry : category->entries) {
            std::string text;
            entry->callback(text, 0, entry->userData);
            // Only the flag's name: whether it is on depends on the tests before.
            rows.push_back(text.substr(0, text.find(" : ")));
        }
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"dd", "level", "cheats"}));
    // The rows of all pages stand in one list, so this checks their order but not which page each
    // one is on.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Toggle DRAW_FPS", "Toggle DRAW_GRID", "Toggle DRAW_CUSTOMER_DEBUG", "Toggle DRAW_PATHS",
                        "Toggle DRAW_PROP_DEBUG", "Toggle DRAW_ACTOR_DEBUG", "Toggle DRAW_DECO_DEBUG",
                        "Toggle DRAW_WAYPOINTS", "Toggle DISPLAY_DEBUG_OUTPUT", "select level", "add 5000 cash",
                        "unlock all levels", "reset tip popups"}));
    EXPECT_FALSE(hst::IsDebugOverlayOn());
    EXPECT_NE(hst::GetStagesSelect(), nullptr);
}

} // namespace

namespace {

// The table's last stage need not be its highest: the cheat opens up to the highest Index.
TEST_F(HSTDebugMenuTest, UnlockAllLevelsOpensUpToTheHighestIndex)
{
    DebugFlagsCheatsApp application(logDir_.File("app.log"));
    // The highest index stands in the middle: 61, with 3 in the last row and three rows in all.
    // Taking the last row or the number of rows would give 3.
    data_.Write(hst::HSTStageData::kFile,
                "Stages = { { Name = \"a\", Index = 1 }, { Name = \"bonus\", Index = 61 }, { Name = \"c\", Index = 3 } }");
    hst::HSTStageData::Instance().Load();
    hst::HSTSaveData& save = hst::HSTSaveData::Instance();
    save.Clear();
    save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
    // The cheat changes the current profile, so one has to be created and selected before the
    // click.
    save.SelectProfile(0);
    hst::BuildCheatMenu(hst::GetDebugFlags());
    const gameflow::CheatEntry* unlock = nullptr;
    for (const auto& category : gameflow::GameCheatUI::Instance().categories) {
        for (const auto& entry : category->entries) {
            std::string text;
            entry->callback(text, 0, entry->userData);
            // The row is found by its text, asked for with 0 so that the search itself sets off no
            // cheat.
            if (text == "unlock all levels") unlock = entry.get();
        }
    }
    ASSERT_NE(unlock, nullptr);
    std::string text;
    // The entry belongs to the menu, so the plain pointer holds only while the menu stands, which
    // is until TearDown.
    unlock->callback(text, 1, unlock->userData);
    EXPECT_EQ(save.GetCurrentProfile()->GetHighestStageUnlocked(), 61);
    // The save data and the stage table are shared as well, so both are emptied again for the
    // tests that follow.
    save.Clear();
    data_.Write(hst::HSTStageData::kFile, "Stages = {}");
    hst::HSTStageData::Instance().Load();
}

} // namespace
