// The game state on the demo salon, the whole application running headless on the road's
// fixture in 1/60 s steps with seeded randoms: the stage comes up in play, the first group comes
// 0.05 s into play and the next one interval later, focus changes reach the level, and once
// closing time has come and the salon has emptied the level asks for the map, once. A stage
// that does not load goes back to the map too. The fade dims the level behind a popup.
#include <gtest/gtest.h>

#include <set>

#include "core/log.h"
#include "core/random.h"
#include "gameflow/game_state.h"

#include "game/rules/zel_app.h"
#include "game/screens/zel_fade_panel.h"
#include "game/screens/zel_game_state.h"
#include "game/rules/zel_level.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/interface/hst_map_state.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "gameflow/ui_popup_manager.h"
#include "ui/ui_manager.h"
#include "zel_road_fixture.h"

namespace {

constexpr const char* kTestStage = "STAGE_1";
constexpr uint64_t kSixtiethMicros = 1000000 / 60;
// Ten minutes of frames: groups still in the salon at closing time wait out their patience.
constexpr int kTenMinutes = 10 * 60 * 60;

class ZELGameStateTest : public zeltest::ZELRoadTest {
protected:
    // The level's rules are under test, not the pixels: no software rasteriser for ten
    // minutes of frames.
    void SetUp() override
    {
        zeltest::ZELRoadTest::SetUp();
        recordOnly = true;
    }

    // From the menu into the test stage until its play begins.
    void PlayTestStage(ZELGameState*& game)
    {
        Launch();
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        hst::HSTStageData::Instance().Load();
        game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
        ASSERT_NE(game, nullptr);
        game->SetPendingStage(kTestStage);
        Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
        ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
        ASSERT_TRUE(RunUntil([&] { return game->GetLevel() && game->GetLevel()->IsInPlayMode(); }, 2 * 60));
    }
};

TEST_F(ZELGameStateTest, PlaysTheDemoSalonUntilClosingAndAsksForTheMapOnce)
{
    num::SeedRand15(11);
    num::ResetRandomForTests(11);
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    frameMicros = kSixtiethMicros;
    // The table may have been read from another test's data root earlier in this process.
    hst::HSTStageData::Instance().Load();
    ASSERT_NE(hst::HSTStageData::Instance().Find(std::string(kTestStage)), nullptr);
    auto* game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
    ASSERT_NE(game, nullptr);
    game->SetPendingStage(kTestStage);
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
    hst::HSTLevel* level = game->GetLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(hst::HSTLevel::GetCurrent(), level);
    EXPECT_EQ(level->GetStageKey(), kTestStage);
    // The first stage has no cutscenes, so its fades are skipped and play comes at once.
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 2 * 60));
    // The level is drawn where the game state fits the salon beside the HUD.
    EXPECT_EQ(level->GetRawViewScale(), game->GetViewScale());
    EXPECT_EQ(level->GetRawViewOffset().x, game->GetViewOffset().x);
    EXPECT_EQ(level->GetRawViewOffset().y, game->GetViewOffset().y);
    math::Vec2 low;
    math::Vec2 high;
    ASSERT_TRUE(game->GetLevel()->GetContentBounds(low, high));
    const math::Vec2 shownLow = (low - game->GetViewOffset()) * game->GetViewScale();
    const math::Vec2 shownHigh = (high - game->GetViewOffset()) * game->GetViewScale();
    EXPECT_GE(shownLow.y, 0.0f);
    EXPECT_LE(shownHigh.x, 1.0f);
    EXPECT_LE(shownHigh.y, 1.0f);
    // Either the width or the height is used whole, less the margins.
    EXPECT_TRUE(shownLow.y < 0.02f || shownHigh.x > 0.98f) << shownLow.y << " " << shownHigh.x;
    hst::HSTController* controller = level->GetController();
    ASSERT_NE(controller, nullptr);
    const hst::HSTStageInfo* stage = level->GetStage();
    ASSERT_NE(stage, nullptr);
    // Play time of the level clock when the groups came: the first at 0.05 s, the next one
    // spawn interval (normal difficulty) later, each to within a frame.
    const auto playTime = [&] { return controller->GetLevelTimer().duration - controller->GetLevelTimer().remaining; };
    ASSERT_TRUE(RunUntil([&] { return controller->GetGroupsEntered() >= 1; }, 120));
    const float first = playTime();
    EXPECT_GE(first, 0.05f);
    EXPECT_LT(first, 0.05f + 0.1f);
    ASSERT_TRUE(RunUntil([&] { return controller->GetGroupsEntered() >= 2; }, 30 * 60));
    EXPECT_NEAR(playTime() - first, static_cast<float>(stage->SpawnInterval), 0.05f);

    // Focus lost during play opens the in-level menu; outside play it would stop the time.
    game->OnFocusLost();
    ASSERT_NE(level->GetGameUI(), nullptr);
    EXPECT_EQ(static_cast<hsttest::AnsweringGameUI<ZELGameUI>*>(level->GetGameUI())->gameMenuRequests, 1);
    game->OnFocusGained();
    EXPECT_EQ(level->GetTimeScale(), 1.0f);

    auto* map = dynamic_cast<hst::HSTMapState*>(Flow().Find(hst::HSTConfig::Instance().GetMapStateName()));
    ASSERT_NE(map, nullptr);
    const int32_t entries = map->GetEntries();
    controller->GetLevelTimer().remaining = 0.5f;
    ASSERT_TRUE(RunUntil([&] { return controller->IsSpawningStopped(); }, 60));
    const int32_t spawned = controller->GetGroupsEntered();
    EXPECT_GE(spawned, 1) << "the first group comes as play starts";
    // The groups still inside lose their patience now rather than minutes later.
    for (const auto& group : controller->GetCustomerGroups()) group->GetPatience().remaining = 0.01f;
    ASSERT_TRUE(RunUntil(
        [&] {
            ContinueProgressScreen(*level);
            return level->AreModesFinished();
        },
        kTenMinutes));
    EXPECT_EQ(controller->GetGroupsEntered(), spawned) << "no group after the time-up call";
    EXPECT_TRUE(controller->GetCustomerGroups().empty());
    ASSERT_TRUE(RunUntil([&] { return Settled(hst::HSTConfig::Instance().GetMapStateName()); }));
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(map->GetEntries(), entries + 1);
    EXPECT_EQ(game->GetLevel(), nullptr);
    EXPECT_EQ(hst::HSTLevel::GetCurrent(), nullptr);
}

// A stage that does not load leaves nothing to play: the game state goes back to the map. With
// no stage asked for and no profile to name one, a player goes back to the menu.
TEST_F(ZELGameStateTest, AStageThatDoesNotLoadGoesBackToTheMapAndNoStageAtAllToTheMenu)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    hst::HSTStageData::Instance().Load();
    auto* game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
    ASSERT_NE(game, nullptr);
    game->SetPendingStage("no_such_stage");
    // Leaving the game takes away the logger's message callback.
    util::Logger::GetInstance().messageHook = [](const char*) {};
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled(hst::HSTConfig::Instance().GetMapStateName()); }));
    EXPECT_EQ(util::Logger::GetInstance().messageHook, nullptr);

    hst::HSTSaveData::Instance().SelectProfile(-1);
    ASSERT_EQ(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
    game->SetPendingStage("");
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    EXPECT_EQ(game->GetLevel(), nullptr);
}

// Over a running level a question dims the salon behind it and the dimming goes with it.
TEST_F(ZELGameStateTest, TheFadeFollowsAPopupOverTheLevel)
{
    num::SeedRand15(11);
    ZELGameState* game = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayTestStage(game));

    const std::string yesNo = gameflow::popup_widgets::kYesNoPanel;
    gameflow::UIPopupManager::Instance().StartYesNoWide(u"?", {}, {}, false, u"yes", u"no", true, false, yesNo);
    ASSERT_TRUE(RunUntil([&] { return PopupOpen(yesNo); }));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Frame());
    ZELFadePanelManager& fade = ZELFadePanelManager::Get();
    EXPECT_TRUE(fade.IsShown());
    ASSERT_NE(fade.GetFadeWidget(), nullptr);
    EXPECT_TRUE(fade.GetFadeWidget()->IsVisible());
    EXPECT_GT(fade.GetFadeAlpha(), 0.0f);
    ui::UIManager& ui = ui::UIManager::Instance();
    EXPECT_EQ(ui.GetPanelIndex(fade.GetFadeWidget()) + 1, ui.GetPanelIndex(ui.FindPanel(yesNo)));

    ASSERT_TRUE(RunUntil([&] { return !gameflow::UIPopupManager::Instance().GetPopup(yesNo, false, false)->IsBusy(); }));
    Click(PopupWidget(yesNo, gameflow::popup_widgets::kNoWidget));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(yesNo); }));
    ASSERT_TRUE(RunUntil([&] { return !fade.IsShown() && !fade.GetFadeWidget()->IsVisible(); }, 60));
}

// The keys in a day's pause menu: Tab walks its buttons; Escape closes what the fade closes: the
// "Leave this level?" question (answered no, so the day goes on), then the pause menu, which
// gives the salon back. With nothing open it neither pauses nor leaves.
TEST_F(ZELGameStateTest, TabWalksThePauseMenuAndEscapeClosesTheQuestionThenTheMenu)
{
    ZELGameState* game = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayTestStage(game));
    hst::HSTLevel* level = game->GetLevel();
    auto* hud = static_cast<hsttest::AnsweringGameUI<ZELGameUI>*>(level->GetGameUI());
    ASSERT_NE(hud, nullptr);
    const auto idle = [&](const std::string& name) {
        const gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(name, false, false);
        return PopupOpen(name) && popup && !popup->IsBusy();
    };
    const auto escape = [&] { PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); };

    // The pause button's menu, as the game's own HUD opens it.
    const std::string menu = "slideoutmenu_game";
    hud->hst::HSTGameUI::ShowGameMenu();
    ASSERT_TRUE(RunUntil([&] { return idle(menu); }));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    EXPECT_TRUE(level->IsPaused());

    // Tab walks the menu's shown buttons round, as in the main menu's fold-out (it reached none).
    std::set<std::string> shown;
    for (const char* name : {"Retry", "HowToPlay", "Settings", "Customers", "LikeUs", "ExitBtn", "closebtn"}) {
        ui::UIWidget* button = PopupWidget(menu, name);
        if (button && button->IsActiveAndVisibleInTree()) shown.insert(name);
    }
    ASSERT_GE(shown.size(), 3u);
    std::set<std::string> reached;
    for (size_t i = 0; i < shown.size(); ++i) {
        PushKey(SDLK_TAB, SDL_SCANCODE_TAB);
        ASSERT_TRUE(Frame());
        const ui::UIWidget* at = ui::UIManager::Instance().GetNavigationWidget();
        ASSERT_NE(at, nullptr);
        reached.insert(at->GetName());
    }
    EXPECT_EQ(reached, shown);
    Click(PopupWidget(menu, "ExitBtn"));
    const std::string yesNo = gameflow::popup_widgets::kYesNoPanel;
    ASSERT_TRUE(RunUntil([&] { return idle(yesNo); }));

    escape();
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(yesNo); }, 60)) << "Escape left the question open";
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(game->GetLevel(), level) << "Escape answered yes and left the day";
    EXPECT_TRUE(PopupOpen(menu));

    escape();
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(menu); }, 2 * 60)) << "Escape left the pause menu open";
    ASSERT_TRUE(RunUntil([&] { return !level->IsPaused(); }, 60));

    escape();
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    EXPECT_FALSE(level->IsPaused());
    EXPECT_FALSE(PopupOpen(menu));
    EXPECT_EQ(hud->gameMenuRequests, 0);
    EXPECT_EQ(game->GetLevel(), level);
}

// The fit keeps the salon's shape: the tighter of the two sides fills the area, the other is
// centred in it; a box without area gives no view.
TEST(ZELGameStateFit, TheWorldBoxFillsTheTighterSideAndIsCentred)
{
    struct Case {
        const char* what;
        math::Vec2 worldLow, worldHigh, areaLow, areaHigh;
        bool fits;
        float scale;
    };
    const Case cases[] = {
        {"same box", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, true, 1.0f},
        {"wide world in a square", {0.0f, 0.0f}, {2.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, true, 0.5f},
        {"tall world beside a side panel", {0.2f, -0.2f}, {1.0f, 1.0f}, {0.25f, 0.0f}, {1.0f, 0.9f}, true, 0.75f},
        {"flat world", {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, false, 0.0f},
        {"no area", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZELGameState::View view;
        ASSERT_EQ(ZELGameState::FitWorldBox(c.worldLow, c.worldHigh, c.areaLow, c.areaHigh, view), c.fits);
        if (!c.fits) continue;
        EXPECT_NEAR(view.scale, c.scale, 1e-5f);
        const math::Vec2 low = (c.worldLow - view.offset) * view.scale;
        const math::Vec2 high = (c.worldHigh - view.offset) * view.scale;
        EXPECT_GE(low.x, c.areaLow.x - 1e-5f);
        EXPECT_GE(low.y, c.areaLow.y - 1e-5f);
        EXPECT_LE(high.x, c.areaHigh.x + 1e-5f);
        EXPECT_LE(high.y, c.areaHigh.y + 1e-5f);
        // Centred on both axes.
        EXPECT_NEAR(low.x - c.areaLow.x, c.areaHigh.x - high.x, 1e-5f);
        EXPECT_NEAR(low.y - c.areaLow.y, c.areaHigh.y - high.y, 1e-5f);
    }
}

} // namespace
