// The game state on the demo salon, the whole application running headless on the road's
// fixture: the stage comes up in play, the first group comes 0.05 s into play and the next one
// interval later, focus changes reach the level, and once closing time has come and the salon
// has emptied the state goes back to the main menu (there is no map state).
#include <gtest/gtest.h>

#include "game/zel_game_state.h"
#include "hst/hst_controller.h"
#include "hst/hst_game_ui.h"
#include "hst/hst_level.h"
#include "hst/hst_stage_table.h"
#include "zel_road_fixture.h"

namespace {

constexpr const char* kTestStage = "salon_01";
// Ten minutes of frames: groups still in the salon at closing time wait out their patience.
constexpr int kTenMinutes = 10 * 60 * 30;

class ZELGameStateTest : public zeltest::ZELRoadTest {};

TEST_F(ZELGameStateTest, PlaysTheDemoSalonUntilClosingAndReturnsToTheMenu)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("MainMenu"); }));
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
    EXPECT_TRUE(level->IsInPlayMode());
    EXPECT_EQ(level->GetRawViewScale(), 1.0f);
    EXPECT_EQ(level->GetRawViewOffset().x, 0.0f);
    EXPECT_EQ(level->GetRawViewOffset().y, 0.0f);
    hst::HSTController* controller = level->GetController();
    ASSERT_NE(controller, nullptr);
    const hst::HSTStageInfo* stage = level->GetStage();
    ASSERT_NE(stage, nullptr);
    // Play time of the level clock when the groups came: the first at 0.05 s, the next one
    // spawn interval (normal difficulty) later, each to within a frame.
    const auto playTime = [&] { return controller->GetLevelTimer().duration - controller->GetLevelTimer().remaining; };
    ASSERT_TRUE(RunUntil([&] { return controller->GetGroupsEntered() >= 1; }, 60));
    const float first = playTime();
    EXPECT_GE(first, 0.05f);
    EXPECT_LT(first, 0.05f + 0.1f);
    ASSERT_TRUE(RunUntil([&] { return controller->GetGroupsEntered() >= 2; }, 30 * 30));
    EXPECT_NEAR(playTime() - first, static_cast<float>(stage->SpawnInterval), 0.1f);

    // Focus lost during play opens the in-level menu; outside play it would stop the time.
    game->OnFocusLost();
    ASSERT_NE(level->GetGameUI(), nullptr);
    EXPECT_EQ(level->GetGameUI()->CountGameMenuRequests(), 1);
    game->OnFocusGained();
    EXPECT_EQ(level->GetTimeScale(), 1.0f);

    controller->GetLevelTimer().remaining = 0.5f;
    ASSERT_TRUE(RunUntil([&] { return controller->IsSpawningStopped(); }, 60));
    const int32_t spawned = controller->GetGroupsEntered();
    EXPECT_GE(spawned, 1) << "the first group comes as play starts";
    ASSERT_TRUE(RunUntil([&] { return level->AreModesFinished(); }, kTenMinutes));
    EXPECT_EQ(controller->GetGroupsEntered(), spawned) << "no group after the time-up call";
    EXPECT_TRUE(controller->GetCustomerGroups().empty());
    ASSERT_TRUE(RunUntil([&] { return Settled("MainMenu"); }));
    EXPECT_EQ(game->GetLevel(), nullptr);
    EXPECT_EQ(hst::HSTLevel::GetCurrent(), nullptr);
}

// A stage that does not load leaves nothing to play: the state goes back to the menu. A stage
// that does is left with Esc.
TEST_F(ZELGameStateTest, AStageThatDoesNotLoadAndEscBothGoBackToTheMenu)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("MainMenu"); }));
    hst::HSTStageData::Instance().Load();
    auto* game = dynamic_cast<ZELGameState*>(Flow().Find(ZELGameState::kStateName));
    ASSERT_NE(game, nullptr);
    game->SetPendingStage("no_such_stage");
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled("MainMenu"); }));

    game->SetPendingStage(kTestStage);
    Flow().GoToState(ZELGameState::kTransition, ZELGameState::kStateName);
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(CurrentName(), ZELGameState::kStateName);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return Settled("MainMenu"); }));
}

} // namespace
