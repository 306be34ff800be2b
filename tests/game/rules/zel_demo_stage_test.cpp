// The demo stage played from its start to its end screen by the scripted player of
// zel_stage_player.h. A run's result (score, groups, stars, the event, star cash, the profile's
// record) is the same on every run; that day pays for level 2's shop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_rms.h"
#include "game/screens/zel_game_state.h"
#include "game/screens/zel_map.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/data/hst_actor_tables.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_level_mode.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_state.h"
#include "hst/interface/hst_map_waypoint.h"
#include "hst/data/hst_profile.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_save_data.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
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
    // closing one has no trigger, so its fades end within a frame; the progress screen waits
    // for the player.
    const std::vector<std::string> last = {"cutscene_exclusive", "cs_zoom", "play", "upgrade_progress", "endui"};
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

// Level 1's day pays for level 2's shop: its cash buys the deluxe chairs the shop marks, and its
// shampoo orders unlocked the better shelf, which the shop shows as new and equips for free.
// The next day opens with both: clients sit in deluxe chairs, wait longer and ask for the
// better shampoo.
TEST_F(ZELDemoStageTest, Level1sDayPaysForTheChairsAndOpensTheNewShelfInLevel2sShop)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    DemoResult day;
    ASSERT_NO_FATAL_FAILURE(PlayStage("Shop", false, day));
    ASSERT_EQ(day.shampooLevel1, 1) << testing::PrintToString(day);
    const int32_t cash = profile->GetMoney();
    ASSERT_GE(cash, kChairsCost);
    ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_2"));
    ZELUpgradeSelectMode* shop = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
            return shop != nullptr;
        },
        20 * 30))
        << "no shop before level 2; mode " << ModeName();
    const auto props = [&](const char* name) {
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(name), found);
        return found;
    };
    // The two wash chairs and the hair-cut station's chair.
    const std::vector<hst::HSTProp*> chairs = props("chair");
    ASSERT_EQ(chairs.size(), 3u);
    std::vector<hst::HSTObj*> marked = shop->GetPaidCandidates();
    std::vector<hst::HSTObj*> expected(chairs.begin(), chairs.end());
    // The towel shelf carries the soft towels' tag.
    const std::vector<hst::HSTProp*> towels = props("env1_towel_shelf");
    expected.insert(expected.end(), towels.begin(), towels.end());
    std::sort(marked.begin(), marked.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(marked, expected) << "the shop marks the chairs and the towel shelf for sale";
    const std::vector<hst::HSTProp*> shelves = props("env1_shampoo_shelf");
    ASSERT_EQ(shelves.size(), 1u);
    hst::HSTProp* shelf = shelves.front();
    EXPECT_EQ(shop->GetSelectionCandidates(), std::vector<hst::HSTProp*>{shelf});
    EXPECT_EQ(shop->GetNewCandidates(), std::vector<hst::HSTProp*>{shelf}) << "the unlocked shelf shows as new";
    // Both kinds of offer: the two tips come in turn where their window can open.
    if (shop->IsBusy()) {
        EXPECT_EQ(shop->GetTipCounter(), 0);
        shop->OnTipClosed();
        EXPECT_EQ(shop->GetTipCounter(), 1);
        shop->OnTipClosed();
    }
    EXPECT_FALSE(shop->IsBusy());

    // The chairs, for level 1's cash: the HUD's item card here answers Buy at once.
    EXPECT_TRUE(shop->OnObjectClick(chairs.front(), chairs.front()->GetPosition()));
    EXPECT_EQ(shop->GetChosen(), nullptr) << "still open after the buy";
    EXPECT_TRUE(profile->HasUpgrade("deluxe_chairs"));
    EXPECT_EQ(profile->GetMoney(), cash - kChairsCost);
    EXPECT_EQ(shop->GetPaidCandidates().size(), towels.size()) << "only the towels' offer is left";

    // The better shelf, free.
    shop->SetupSelection(shelf);
    ASSERT_TRUE(shop->IsSelectionOpen());
    EXPECT_TRUE(shop->GetNewCandidates().empty()) << "seen once the selection opened";
    EXPECT_TRUE(shop->GetOptions()[1].unlocked);
    EXPECT_FALSE(shop->GetOptions()[2].unlocked);
    EXPECT_EQ(shop->GetOptions()[1].product, "env1_shampoo_shelf_plus");
    // Option clicks count once the selection has been open a moment.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Frame());
    shop->OnChangeButton(2);
    EXPECT_EQ(shelf->GetData(), "env1_shampoo_shelf_plus");
    EXPECT_TRUE(profile->HasUpgrade("shampoo_plus"));
    EXPECT_EQ(profile->GetMoney(), cash - kChairsCost) << "equipping is free";
    EXPECT_EQ(controller->GetReplacementItem("env1_shampoo"), "env1_shampoo_plus");
    shop->OnCloseSelection();
    ASSERT_TRUE(RunUntil([&] { return !shop->IsSelectionOpen(); }, 30));
    shop->OnPlayButton();
    ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 20 * 30)) << "mode " << ModeName();

    // The day opens with both.
    for (const hst::HSTProp* chair : chairs) EXPECT_EQ(chair->GetData(), "chair_deluxe");
    EXPECT_EQ(shelf->GetData(), "env1_shampoo_shelf_plus");
    const hst::HSTCustomerGroup* client = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const auto& group : controller->GetCustomerGroups()) {
                if (!group->GetNeeds().empty()) client = group.get();
            }
            return client != nullptr;
        },
        30 * 30));
    EXPECT_EQ(client->GetNeeds().front(), "env1_shampoo_plus");
    const hst::HSTCustomerGroupInfo* kind = hst::HSTCustomerGroupData::Instance().Find(client->GetInfo().Name);
    ASSERT_NE(kind, nullptr);
    EXPECT_GE(client->GetInfo().WaitCycle, 1.25f * kind->WaitCycle) << "the deluxe chairs calm the clients";
}

} // namespace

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
    ASSERT_TRUE(RunUntil([&] { return ready("create_profile"); }));
    ZELRoadTest::Click(PopupWidget("create_profile", "btn_ok"));
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen("create_profile"); }));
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
            ContinueProgressScreen(*level);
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

namespace {

// Chairs bought in a shop stay deluxe on every later day, through the day's shop, its opening
// and its play, and a day's shop that sells them turns every chair of the salon deluxe.
TEST_F(ZELDemoStageTest, BoughtChairsAreDeluxeOnEveryLaterDay)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Chairs", "", ""));
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    const auto chairs = [&](const char* name) {
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(name), found);
        return found.size();
    };
    const struct {
        const char* stage;
        bool owned;
    } cases[] = {{"STAGE_3", true}, {"STAGE_4", true}, {"STAGE_5", true}, {"STAGE_5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + (c.owned ? " owned" : " bought"));
        if (c.owned) {
            profile->AddUpgrade("deluxe_chairs");
        } else {
            profile->RemoveUpgrade("deluxe_chairs");
            profile->SetMoney(kChairsCost);
        }
        ASSERT_NO_FATAL_FAILURE(EnterStage(c.stage));
        ZELUpgradeSelectMode* shop = nullptr;
        ASSERT_TRUE(RunUntil(
            [&] {
                shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
                return shop != nullptr || level->IsInPlayMode();
            },
            20 * 30));
        const size_t all = chairs("chair") + chairs("chair_deluxe");
        ASSERT_GT(all, 2u);
        if (!c.owned) {
            ASSERT_NE(shop, nullptr);
            while (shop->IsBusy()) shop->OnTipClosed();
            std::vector<hst::HSTProp*> plain;
            level->FindProps(num::HashedName("chair"), plain);
            ASSERT_FALSE(plain.empty());
            EXPECT_TRUE(shop->OnObjectClick(plain.front(), plain.front()->GetPosition()));
            EXPECT_TRUE(profile->HasUpgrade("deluxe_chairs"));
        }
        EXPECT_EQ(chairs("chair_deluxe"), all) << "in the shop";
        if (shop) shop->OnPlayButton();
        ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 30 * 30)) << "mode " << ModeName();
        for (int i = 0; i < 60; ++i) ASSERT_TRUE(Frame());
        EXPECT_EQ(chairs("chair_deluxe"), all) << "in play";
        EXPECT_EQ(chairs("chair"), 0u);
    }
}

// A player who bought every earlier upgrade still finds one for sale in the day-4 and day-5
// shops, marked alone; bought, it works in that day's salon and the next, and a new start of
// the game finds it in the save.
TEST_F(ZELDemoStageTest, ThePlayerWhoBoughtEverythingFindsANewUpgradeOnDays4And5)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Later", "", ""));
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    for (const char* earlier : {"deluxe_chairs", "soft_towels", "faster_shoes"}) profile->AddUpgrade(earlier);
    const struct {
        const char* stage;
        const char* upgrade;
        const char* tagged;
        int32_t cost;
    } cases[] = {{"STAGE_4", "tidy_cart", "env1_supply_cart", 300}, {"STAGE_5", "log_basket", "env1_fireplace", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        profile->SetMoney(c.cost);
        ASSERT_NO_FATAL_FAILURE(EnterStage(c.stage));
        ZELUpgradeSelectMode* shop = nullptr;
        ASSERT_TRUE(RunUntil(
            [&] {
                shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
                return shop != nullptr || level->IsInPlayMode();
            },
            20 * 30));
        ASSERT_NE(shop, nullptr) << "no shop";
        while (shop->IsBusy()) shop->OnTipClosed();
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(c.tagged), found);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(shop->GetPaidCandidates(), std::vector<hst::HSTObj*>{found.front()}) << "the only thing for sale";
        // The line saying all is bought comes with the last purchase and goes with the shop.
        ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(ZELUpgradeSelectMode::kShopPanel);
        ASSERT_NE(panel, nullptr);
        ui::UIWidget* soldOut = panel->FindChild(ZELUpgradeSelectMode::kSoldOutLine);
        ASSERT_NE(soldOut, nullptr);
        EXPECT_FALSE(soldOut->IsVisible());
        EXPECT_TRUE(shop->OnObjectClick(found.front(), found.front()->GetPosition()));
        EXPECT_TRUE(profile->HasUpgrade(c.upgrade));
        EXPECT_EQ(profile->GetMoney(), 0);
        EXPECT_TRUE(shop->GetPaidCandidates().empty());
        EXPECT_TRUE(soldOut->IsVisible());
        shop->OnPlayButton();
        ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 30 * 30)) << "mode " << ModeName();
        EXPECT_FALSE(soldOut->IsVisible());

        // The tidy cart halves the trip that restocks the shelves on both days.
        std::vector<hst::HSTProp*> carts;
        level->FindProps(num::HashedName("env1_supply_cart"), carts);
        ASSERT_EQ(carts.size(), 1u);
        carts.front()->SetState("restock", true);
        EXPECT_FLOAT_EQ(carts.front()->GetCurrentState().ActivationTime, 0.75f) << "a restock takes 1.5 s without the cart";
    }
    // The log basket keeps the fireplace burning 45 s.
    std::vector<hst::HSTProp*> fires;
    level->FindProps(num::HashedName("env1_fireplace"), fires);
    ASSERT_EQ(fires.size(), 1u);
    fires.front()->SetState("fireplace_burning", true);
    EXPECT_EQ(fires.front()->GetCurrentState().OnEnterState, "wait[45], set_state[fireplace_out]");

    const std::string name = profile->GetName();
    profile = nullptr;
    level = nullptr;
    controller = nullptr;
    zeltest::EndRoad(application, started);
    zeltest::BeginRoad(dir.File("share"), testsupport::SourceDir() + "/data");
    if (dynamic_cast<RecordingGraphics*>(Graphics::GetInstance())) Graphics::Destroy();
    ASSERT_NO_FATAL_FAILURE(Start());
    const hst::HSTProfile* again = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), name);
    EXPECT_TRUE(again->HasUpgrade("tidy_cart"));
    EXPECT_TRUE(again->HasUpgrade("log_basket"));
    EXPECT_EQ(again->GetMoney(), 0);
}

} // namespace
