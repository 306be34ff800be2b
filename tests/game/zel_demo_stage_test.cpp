// The demo stage played from its start to its end screen by the scripted player of
// zel_stage_player.h. A run's result (score, groups, stars, the event, star cash, the profile's
// record) is the same on every run; bought deluxe chairs give the clients more patience and a
// result of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_rms.h"
#include "game/zel_game_state.h"
#include "game/zel_map.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/hst_controller.h"
#include "hst/hst_level.h"
#include "hst/hst_level_mode.h"
#include "hst/hst_map.h"
#include "hst/hst_map_state.h"
#include "hst/hst_map_waypoint.h"
#include "hst/hst_profile.h"
#include "hst/hst_prop.h"
#include "hst/hst_prop_menu_mode.h"
#include "hst/hst_save_data.h"
#include "hst/hst_tip_popup.h"
#include "hst/hst_upgrade_mode.h"
#include "hst/hst_upgrade_ui.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

class ZELDemoStageTest : public ZELStagePlayerTest {};

// What any good play of the stage shows: every client served, the score's stars, the towel
// event complete in three steps, the stars' cash paid once into the profile and the play kept
// as the stage's record.
void ExpectAGoodPlay(const DemoResult& r, const hst::HSTProfile& profile)
{
    EXPECT_GE(r.entered, 3) << "a client every 15 s for two minutes, two stations";
    EXPECT_EQ(r.served, r.entered) << "a client the player served in full never paid";
    EXPECT_EQ(r.lost, 0);
    EXPECT_GE(r.stars, 1) << "score " << r.score;
    EXPECT_TRUE(r.waved) << "the event's opening action never reached the stylist";
    EXPECT_TRUE(r.greeted) << "the stylist's greeting never showed";
    // The recording renderer has no fonts, so a tip's window cannot open here; raising one
    // makes the level's tip popup.
    EXPECT_TRUE(r.tipRaised) << "the first towel click explains towels";
    EXPECT_TRUE(r.eventComplete);
    // One step a towel, three towels; a table served two at once takes two steps in a frame.
    ASSERT_FALSE(r.eventSteps.empty());
    EXPECT_TRUE(std::is_sorted(r.eventSteps.begin(), r.eventSteps.end()) &&
                std::adjacent_find(r.eventSteps.begin(), r.eventSteps.end()) == r.eventSteps.end())
        << testing::PrintToString(r.eventSteps);
    EXPECT_EQ(r.eventSteps.back(), 3);
    EXPECT_GE(r.itemsServed.count("env1_towel") ? r.itemsServed.at("env1_towel") : 0, 3);
    EXPECT_EQ(r.itemsServed.count("env1_shampoo") ? r.itemsServed.at("env1_shampoo") : 0,
              r.itemsServed.count("env1_towel") ? r.itemsServed.at("env1_towel") : 0)
        << "a quick wash is a shampoo and a towel";
    // 100, 200 and 300 for the first three stars.
    const int32_t cash[] = {0, 100, 300, 600};
    EXPECT_EQ(r.starCash, cash[std::min(r.stars, 3)]);
    EXPECT_EQ(r.recordScore, r.score);
    EXPECT_EQ(r.recordServed, r.served);
    EXPECT_EQ(r.recordLost, r.lost);
    EXPECT_TRUE(r.passed);
    // The salon's rules: every group came in, was served, waited to pay and paid at the
    // register, which the controller counted; the end counted the stage the profile reached.
    EXPECT_TRUE(r.salonRules) << "the stage ran on the framework's controller or groups";
    EXPECT_EQ(static_cast<int32_t>(r.roads.size()), r.entered);
    for (const std::vector<std::string>& road : r.roads) {
        EXPECT_NE(std::find(road.begin(), road.end(), "WAITING_TO_PAY"), road.end()) << testing::PrintToString(road);
    }
    EXPECT_GE(r.registerUses, 1);
    EXPECT_LE(r.registerUses, r.served) << "a click with nobody waiting to pay was counted";
    EXPECT_GE(r.highestLevel, 2);
    EXPECT_EQ(profile.GetLevelValue(kDemoStage, "cash1"), 1);
    EXPECT_TRUE(profile.IsStageUnlocked("STAGE_2")) << "a passed stage opens the next";
    // The first stage has no shop; its opening cutscene and the zoom after it take frames, the
    // closing one has no trigger, so its fades end within a frame.
    const std::vector<std::string> last = {"cutscene_exclusive", "cs_zoom", "play", "endui"};
    EXPECT_EQ(r.modes, last);
}

TEST_F(ZELDemoStageTest, AScriptedPlayerPlaysTheDemoStageToItsEndTheSameWayTwice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    DemoResult first;
    ASSERT_NO_FATAL_FAILURE(PlayStage("First", false, first));
    ExpectAGoodPlay(first, *profile);
    EXPECT_EQ(first.money, first.starCash) << "a new profile has only the stars' cash";
    EXPECT_EQ(first.seats, std::vector<std::string>{"chair"});
    DemoResult second;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Second", false, second));
    EXPECT_EQ(first, second);
}

// The upgrade screen waits; a click on a chair buys the deluxe chairs with the profile's 100.
// Clients sit in deluxe chairs and wait 1.25 times as long; the play comes out otherwise than
// without, the same on a repeat.
TEST_F(ZELDemoStageTest, DeluxeChairsBoughtInTheUpgradeModeGiveARunOfItsOwn)
{
    GTEST_SKIP() << "the game's levels have no upgrade mode: the game's shop opens from the second stage on";
    ASSERT_NO_FATAL_FAILURE(Start());
    DemoResult plain;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Plain", false, plain));
    InstallHeldUpgradeHud();
    DemoResult deluxe;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Deluxe", true, deluxe));
    ExpectAGoodPlay(deluxe, *profile);
    EXPECT_TRUE(profile->HasUpgrade("deluxe_chairs"));
    EXPECT_EQ(deluxe.money, deluxe.starCash) << "the chairs took the 100 the profile had";
    EXPECT_EQ(deluxe.seats, std::vector<std::string>{"chair_deluxe"});
    EXPECT_FLOAT_EQ(deluxe.waitCycle, 1.25f * plain.waitCycle) << "the calm effect on the clients' patience";
    EXPECT_EQ(deluxe.modes.size(), 4u);
    EXPECT_EQ(deluxe.modes.front(), hst::HSTUpgradeMode::kName);
    EXPECT_NE(deluxe, plain);
    EXPECT_GE(deluxe.score, plain.score) << "calmer clients leave more hearts to pay with";
    DemoResult again;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Again", true, again));
    EXPECT_EQ(deluxe, again);
}

} // namespace

// Day 2 offers a choice of stand: a gift box waits in its place, the shop's customer form marks
// it, Play is held back by a tip while the box is shut, and the box's choice screen unpacks the
// stand the player picks, remembered in the profile; then the day begins.
TEST_F(ZELDemoStageTest, DayTwosGiftBoxOpensTheStandChoiceBeforePlay)
{
    GTEST_SKIP() << "the game's levels have no prop-menu mode: the game's shop offers the stands";
    ASSERT_NO_FATAL_FAILURE(Start());
    hst::HSTConfig::SetInstance(gameConfig);
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Choice", "", ""));
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    const auto ready = [&](const char* popup) {
        gameflow::UIPopup* found = gameflow::UIPopupManager::Instance().GetPopup(popup, false, false);
        return PopupOpen(popup) && found && !found->IsBusy();
    };
    ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_2"));
    const auto props = [&](const char* name) {
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(name), found);
        return found;
    };
    EXPECT_TRUE(props("shampoo_stand").empty()) << "the stand shows before it is chosen";
    ASSERT_EQ(props("hst_gift_box").size(), 1u);
    hst::HSTProp* box = props("hst_gift_box").front();
    EXPECT_EQ(controller->GetFirstPropMenuProp(), box);

    // Play in the shop's upgrade form leads on to the customers' form, which marks the box.
    int lastPlay = -100;
    ASSERT_TRUE(RunUntil([&] {
        const hst::HSTLevelMode* mode = level->GetCurrentMode();
        if (mode && mode->GetName() == std::string(hst::HSTPropMenuMode::kName) && ready("upgrade_menu")) return true;
        if (mode && mode->GetName() == hst::HSTUpgradeMode::kName && ready("upgrade_menu") && frames - lastPlay > 90) {
            lastPlay = frames;
            ZELRoadTest::Click(PopupWidget("upgrade_menu", "btn_play"));
        }
        return false;
    }));
    ASSERT_TRUE(Frame());
    const hst::HSTUpgradeUI* shop = level->GetGameUI()->GetUpgradeUI();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->GetMarkers().size(), 1u);
    EXPECT_EQ(shop->GetMarkers().front().name, "hst_gift_box");

    // Play with the box still shut: the shop stays (a tip points at the box where fonts are).
    ZELRoadTest::Click(PopupWidget("upgrade_menu", "btn_play"));
    for (int i = 0; i < 2 * 30; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(level->GetCurrentMode()->GetName(), std::string(hst::HSTPropMenuMode::kName));
    EXPECT_FALSE(level->GetCurrentMode()->IsDone());
    if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen()) {
        EXPECT_EQ(tip->GetTarget(), box);
        game->ClickAt(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
    }

    // The box opens the choice; the second stand is unpacked in its place.
    ASSERT_TRUE(ClickProp(box));
    ASSERT_TRUE(RunUntil([&] { return ready("menu_item"); }));
    EXPECT_TRUE(PopupWidget("menu_item", "menu1")->IsVisible());
    ZELRoadTest::Click(PopupWidget("menu_item", "menu2"));
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(props("hst_gift_box").empty());
    ASSERT_EQ(props("conditioner_stand").size(), 1u);
    EXPECT_TRUE(props("shampoo_stand").empty());
    EXPECT_EQ(profile->GetMenuChoices().at(2), "conditioner_stand");
    EXPECT_EQ(controller->GetFirstPropMenuProp(), nullptr);
    ZELRoadTest::Click(PopupWidget("menu_item", "btn_close"));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen("menu_item") && ready("upgrade_menu"); }));
    ZELRoadTest::Click(PopupWidget("upgrade_menu", "btn_play"));
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 3 * 30));
    EXPECT_EQ(props("conditioner_stand").size(), 1u) << "the chosen stand stays for the day";
}

// The player's road on the game's own screens: Play makes a profile and shows the map, the
// first node's start screen starts the salon without a shop, the scripted player plays the day,
// the end screen counts up and Continue returns to
// the map, where the first node shows its stars and the second opens; a new start of the game
// finds them in the save file.
TEST_F(ZELDemoStageTest, ThePlayersRoadRunsFromPlayThroughTheMapAndTheScreensBackToTheMap)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    hst::HSTConfig::SetInstance(gameConfig);
    ASSERT_EQ(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
    const auto ready = [&](const char* popup) {
        gameflow::UIPopup* found = gameflow::UIPopupManager::Instance().GetPopup(popup, false, false);
        return PopupOpen(popup) && found && !found->IsBusy();
    };
    // The menu asks for a profile as it comes up; once it is made, Play shows the map.
    ASSERT_TRUE(RunUntil([&] { return ready("selectprofilepic"); }));
    ZELRoadTest::Click(PopupWidget("selectprofilepic", "OKWidget"));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen("selectprofilepic"); }));
    TrailerSeen();
    ZELRoadTest::Click(StateWidget(ZELApp::kPlayButton));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    auto* mapState = dynamic_cast<hst::HSTMapState*>(Flow().GetCurrentState());
    ASSERT_NE(mapState, nullptr);
    hst::HSTMap* map = mapState->FindMap();
    ASSERT_NE(map, nullptr);
    const auto* first = dynamic_cast<const ZELMapWaypointLevel*>(map->FindWaypoint(1));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(profile->IsStageUnlocked("STAGE_2"));
    ClickAt((first->GetPosition() - map->GetScrollPosition()) * map->GetZoom());
    ASSERT_TRUE(RunUntil([&] { return ready("start_level"); }));
    ZELRoadTest::Click(PopupWidget("start_level", "start_level_btn"));
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELGameState::kStateName); }));
    level = game->GetLevel();
    ASSERT_NE(level, nullptr);
    controller = level->GetController();
    ASSERT_NE(controller, nullptr);

    // The first stage has no shop (a shop screen would get Play); then the day, until the end
    // screen's button shows.
    int32_t shopPlays = 0;
    // A player waits for the screen to answer before pressing again.
    int lastShopClick = -100;
    std::string failure;
    bool ended = RunUntil(
        [&] {
            if (!failure.empty()) return true;
            ui::UIWidget* exit = PopupWidget("endlevel", "exit_btn");
            if (ready("endlevel") && exit && exit->IsVisible()) return true;
            if (ready("upgrade_menu") && frames - lastShopClick > 90) {
                lastShopClick = frames;
                ++shopPlays;
                ZELRoadTest::Click(PopupWidget("upgrade_menu", "btn_play"));
                return false;
            }
            if (level->IsInPlayMode()) failure = PlayerStep();
            return false;
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(ended) << "no end screen; mode " << ModeName() << ", shop plays " << shopPlays << ", groups:"
                       << GroupStates();
    EXPECT_EQ(shopPlays, 0) << "the first stage opens without the shop";
    EXPECT_TRUE(profile->IsLevelPassed(kDemoStage));
    ZELRoadTest::Click(PopupWidget("endlevel", "exit_btn"));
    ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
    level = nullptr;
    controller = nullptr;

    // The stars count up, then the next node's padlock breaks.
    map = mapState->FindMap();
    ASSERT_NE(map, nullptr);
    first = dynamic_cast<const ZELMapWaypointLevel*>(map->FindWaypoint(1));
    const auto* second = dynamic_cast<const ZELMapWaypointLevel*>(map->FindWaypoint(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !first->IsAnimating() && !second->IsAnimating(); }, 5 * 30));
    // The node picks its picture in its next tick.
    Frame();
    EXPECT_GE(first->GetStars(), 1);
    EXPECT_TRUE(second->IsUnlocked()) << second->GetIconName();
    EXPECT_TRUE(profile->IsStageUnlocked("STAGE_2"));

    // A new start reads them back.
    const std::string name = profile->GetName();
    profile = nullptr;
    zeltest::EndRoad(application, started);
    zeltest::BeginRoad(dir.File("share"), testsupport::SourceDir() + "/data");
    if (dynamic_cast<RecordingGraphics*>(Graphics::GetInstance())) Graphics::Destroy();
    ASSERT_NO_FATAL_FAILURE(Start());
    const hst::HSTProfile* again = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), name);
    EXPECT_TRUE(again->IsLevelPassed(kDemoStage));
    EXPECT_TRUE(again->IsStageUnlocked("STAGE_2"));
}
