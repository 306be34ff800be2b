// The game's application on the road: the states it registers and when, the idle menu's frame
// cap, the keep-awake call of a full-screen game, the widget gallery left to developers, and the
// hidden version lines.
#include <gtest/gtest.h>


#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../screens/zel_road_fixture.h"
#include "app/console.h"
#include "app/game_rms.h"
#include "editor/file_dialogs.h"
#include "game/rules/zel_achievements.h"
#include "game/rules/zel_app.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/tools/cheat_panel.h"
#include "gameflow/ui_state.h"
#include "scene/background/bg_scene.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

std::vector<uint32_t> g_keepAwakeCalls;
void RecordKeepAwake(uint32_t flags)
{
    g_keepAwakeCalls.push_back(flags);
}

class ZELAppRoadTest : public zeltest::ZELRoadTest {
protected:
    void TearDown() override
    {
        gameflow::GameCheatUI::Shutdown();
        ZELApp::SetKeepAwakeForTests(nullptr);
        ZELRoadTest::TearDown();
    }
};

TEST_F(ZELAppRoadTest, OnlyTheLoadingScreenStandsAtStartAndItsPreloadRegistersTheRest)
{
    recordOnly = true;
    Launch();
    // Before the first frame: the loading screen alone, with the menu as where it leads.
    EXPECT_NE(Flow().Find("loading"), nullptr);
    for (const char* name : {"menu", "game", "map", "achievements", "credits", "video"}) {
        EXPECT_EQ(Flow().Find(name), nullptr) << name;
    }
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    EXPECT_EQ(states.front(), "loading");
    EXPECT_EQ(states.at(1), "menu");
    for (const char* name : {"game", "menu", "actor_test", "map", "metagame", "achievements", "credits", "video"}) {
        EXPECT_NE(Flow().Find(name), nullptr) << name;
    }
    // The framework's own main menu is not part of this game.
    EXPECT_EQ(Flow().Find("MainMenu"), nullptr);
    // The preload builds the tables first, then the states, before the loading screen is done.
    const std::string log = testsupport::ReadText(dir.File("zel.log"));
    const size_t tables = log.find("HSTStageData: ");
    const size_t registered = log.find("Setting external achievements function...");
    const size_t done = log.find("Loading complete, loading units: ");
    ASSERT_NE(tables, std::string::npos);
    ASSERT_NE(registered, std::string::npos);
    ASSERT_NE(done, std::string::npos);
    EXPECT_LT(tables, registered);
    EXPECT_LT(registered, done);
    EXPECT_NE(dynamic_cast<ZELAchievements*>(application->GetAchievements()), nullptr);
    EXPECT_NE(application->GetSettings(), nullptr);
    EXPECT_FALSE(application->IsStartingUp());

    // The menu's version line is hidden and blank.
    ui::UIWidget* menu = ui::UIManager::Instance().FindPanel(ZELApp::kMenuPanelName);
    ASSERT_NE(menu, nullptr);
    ui::UIWidget* version = menu->FindChild(ZELApp::kVersionWidget);
    ASSERT_NE(version, nullptr);
    EXPECT_FALSE(version->IsVisible());
    EXPECT_TRUE(version->GetTextField().GetSourceText().empty());
}

TEST_F(ZELAppRoadTest, OnlyAChangedStoreIsSavedWhenAskedToSaveIfDirty)
{
    recordOnly = true;
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    GameRMS* store = application->GetGameRMS();
    ASSERT_NE(store, nullptr);
    const std::string path = window->GetSaveFolder() + application->GetSaveFileName();
    std::filesystem::remove(path);
    application->SaveIfDirty();
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";
    store->SetDirty(true);
    application->SaveIfDirty();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(store->IsDirty());
}

TEST_F(ZELAppRoadTest, AFullScreenGameKeepsTheDisplayAwakeEveryFifteenSeconds)
{
    recordOnly = true;
    g_keepAwakeCalls.clear();
    ZELApp::SetKeepAwakeForTests(&RecordKeepAwake);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    application->SetFullscreen(false);
    // Twenty seconds in a window: the desktop's own rules hold.
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(g_keepAwakeCalls.empty());

    application->SetFullscreen(true);
    ASSERT_TRUE(RunUntil([&] { return !g_keepAwakeCalls.empty(); }, 600));
    // The display only: no pointer is nudged.
    EXPECT_EQ(g_keepAwakeCalls, std::vector<uint32_t>{1u});
    const int32_t framesForOne = frames;
    ASSERT_TRUE(RunUntil([&] { return g_keepAwakeCalls.size() == 2; }, 600));
    // About 15 s of 30 frames each.
    EXPECT_NEAR(frames - framesForOne, 450, 2);
    application->SetFullscreen(false);
}

// The pacer's cap follows the player: on after a while without input on a waiting screen, off
// with the next mouse move.
TEST_F(ZELAppRoadTest, AnIdleMenuCapsItsFrameRateUntilTheMouseMoves)
{
    recordOnly = true;
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    FramePacer& pacer = window->GetFramePacer();
    ASSERT_TRUE(RunUntil([&] { return pacer.GetFrameCap() > 0.0; }, 90));
    EXPECT_DOUBLE_EQ(pacer.GetFrameCap(), ZELApp::kIdleFrameRate);

    PushMouse(SDL_MOUSEMOTION, 10, 10);
    ASSERT_TRUE(Frame());
    EXPECT_DOUBLE_EQ(pacer.GetFrameCap(), 0.0);
    // Frames of 1/30 s: still under the two seconds after 50, capped again within 70.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(Frame());
    EXPECT_DOUBLE_EQ(pacer.GetFrameCap(), 0.0);
    ASSERT_TRUE(RunUntil([&] { return pacer.GetFrameCap() > 0.0; }, 20));
}

TEST(ZELAppFrameCapTest, OnlyScreensThatWaitForThePlayerAreCappedAndOnlyWhenIdle)
{
    const struct {
        const char* state;
        bool transition;
        bool idle;
        double cap;
    } cases[] = {
        {"menu", false, true, ZELApp::kIdleFrameRate},
        {"map", false, true, ZELApp::kIdleFrameRate},
        {"achievements", false, true, ZELApp::kIdleFrameRate},
        {"menu", false, false, 0.0},
        {"menu", true, true, 0.0},
        {"game", false, true, 0.0},
        {"credits", false, true, 0.0},
        {"video", false, true, 0.0},
        {"loading", false, true, 0.0},
        {"", false, true, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ZELApp::ChooseFrameCap(c.state, c.transition, c.idle), c.cap)
            << c.state << " transition " << c.transition << " idle " << c.idle;
    }
}

TEST_F(ZELAppRoadTest, WithoutCheatsThereIsNoWidgetGallery)
{
    recordOnly = true;
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    EXPECT_EQ(application->GetGallery(), nullptr);
    PushKey(SDLK_F2, SDL_SCANCODE_F2);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(ui::UIManager::Instance().FindPanel(ZELGallery::kPanelName), nullptr);
    EXPECT_EQ(gameflow::GameCheatUI::FindCategory("ui"), nullptr);
}

// The shipped configuration keeps the developer console, which shows the log and local paths,
// shut to a player: F11 opens nothing.
TEST_F(ZELAppRoadTest, TheShippedConfigurationKeepsTheConsoleShut)
{
    recordOnly = true;
    console::Console::GetInstance().ResetForTests();
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    EXPECT_TRUE(console::Console::GetInstance().IsLocked());
    PushKey(SDLK_F11, SDL_SCANCODE_F11);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
    EXPECT_FALSE(console::Console::GetInstance().IsOpen());
}

TEST_F(ZELAppRoadTest, TheCheatPanelsRowOpensTheWidgetGallery)
{
    recordOnly = true;
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ZELGallery* gallery = application->GetGallery();
    ASSERT_NE(gallery, nullptr);
    EXPECT_FALSE(gallery->IsOpen());
    // The panel is built in the menu's frames; the row joins it.
    ASSERT_TRUE(RunUntil([&] { return gameflow::GameCheatUI::FindCategory("ui") != nullptr; }, 10));
    gameflow::CheatCategory* page = gameflow::GameCheatUI::FindCategory("ui");
    ASSERT_EQ(page->entries.size(), 1u);
    gameflow::CheatEntry& row = *page->entries.front();
    std::string text;
    row.callback(text, 0, row.userData);
    EXPECT_EQ(text, "widget gallery");
    EXPECT_FALSE(gallery->IsOpen()) << "describing the row opens nothing";

    gameflow::GameCheatUI::Instance().visible = true;
    row.callback(text, 1, row.userData);
    EXPECT_TRUE(gallery->IsOpen());
    EXPECT_FALSE(gameflow::GameCheatUI::Instance().visible) << "the cheat panel makes way";
    // Rebuilt, the panel gets the row again, once.
    gameflow::GameCheatUI::BuildPanel(std::make_unique<gameflow::GameCheatUI>());
    ASSERT_TRUE(Frame());
    ASSERT_NE(gameflow::GameCheatUI::FindCategory("ui"), nullptr);
    EXPECT_EQ(gameflow::GameCheatUI::FindCategory("ui")->entries.size(), 1u);
}

// F2 belongs to the menu's background scene: it opens and closes the scene's editor, and the
// widget gallery stays shut.
TEST_F(ZELAppRoadTest, F2OnTheMenuOpensAndClosesTheScenesEditor)
{
    recordOnly = true;
    ZELApp::SetCheatsForTests(true);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    // The first start's new-profile popup would take F2.
    MakeFirstProfile();
    auto* menu = dynamic_cast<gameflow::UIState*>(gameflow::GameFlowManager::Instance().GetCurrentState());
    ASSERT_NE(menu, nullptr);
    background::BGScene& scene = menu->GetScene();
    EXPECT_FALSE(scene.HasEditor());
    PushKey(SDLK_F2, SDL_SCANCODE_F2);
    ASSERT_TRUE(RunUntil([&] { return scene.HasEditor(); }, 10));
    EXPECT_FALSE(application->GetGallery()->IsOpen());
    // F9 is the open editor's save, not the way to the actor viewer. The save dialog answers
    // as cancelled here instead of waiting for a player.
    editor::FileDialogs::Install(nullptr);
    PushKey(SDLK_F9, SDL_SCANCODE_F9);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(Settled("menu"));
    EXPECT_TRUE(scene.HasEditor());
    PushKey(SDLK_F2, SDL_SCANCODE_F2);
    ASSERT_TRUE(RunUntil([&] { return !scene.HasEditor(); }, 10));
}

} // namespace
