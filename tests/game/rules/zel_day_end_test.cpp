// A busy day's closing on the demo data: the event completes and the till's tip opens in the
// frame the clock runs out, after a mini-game played earlier in the day. The tip's OK gives the
// salon back, and the day goes on to its end screen. And a new player's first day, clicking
// with the mouse: a tip raised by a click does not eat it, and the till's tip comes as the
// first client waits to pay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/level/hst_end_level_mode.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

constexpr const char* kBusyDay = "STAGE_4";

class ZELDayEndTest : public ZELStagePlayerTest {
protected:
    // A tip's window is drawn from its frame's pictures: without them no tip opens. No pixel
    // is read, so the scene is rasterised seldom.
    void SetUp() override
    {
        ZELStagePlayerTest::SetUp();
        recordOnly = false;
        rasterEvery = 60;
    }

    // The day in play, past its shop, as a player who goes straight to play.
    void EnterBusyDay()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Closing", "", ""));
        application->GetGameRMS()->SetHints(true);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(kBusyDay));
        int shopFrames = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (auto* shop = dynamic_cast<ZELUpgradeSelectMode*>(level->GetCurrentMode());
                    shop && ++shopFrames % 60 == 0) {
                    shop->OnTipClosed();
                    shop->OnTipClosed();
                    shop->OnPlayButton();
                }
                return level->IsInPlayMode();
            },
            1200));
    }

    // Presses an open tip's OK as the player does; false when none is open.
    bool PressOpenTip()
    {
        const hst::HSTTipPopup* tip = level->GetTipPopup();
        if (!tip || !tip->IsOpen()) return false;
        ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
        return true;
    }
};

TEST_F(ZELDayEndTest, TheTillsTipAtClosingAfterTheEventAndAGameStillEndsTheDay)
{
    ASSERT_NO_FATAL_FAILURE(EnterBusyDay());
    auto* salon = dynamic_cast<ZELLevel*>(level);
    ASSERT_NE(salon, nullptr);
    hst::HSTEventManager* events = level->GetEventManager();
    ASSERT_NE(events, nullptr);
    hst::HSTProp* till = OneProp("env1_cashier");
    ASSERT_NE(till, nullptr);

    // A game played for a client stays held by the level once it is over.
    ASSERT_TRUE(salon->StartMinigame("hair_wash_easy", nullptr));
    if (salon->GetMinigame()->IsActive()) salon->GetMinigame()->Finish();
    ASSERT_FALSE(salon->GetMinigame()->IsActive());

    // The clock runs out; in that frame the event completes and the player clicks the till.
    controller->GetLevelTimer().remaining = 0.1f;
    bool closing = false;
    ASSERT_TRUE(RunUntil([&] {
        if (controller->GetLevelTimer().GetProgress() < 1.0f) return false;
        for (int step = 0; step < 10 && !events->IsCompleted(); ++step) events->AddProgress();
        level->TriggerTipPopup(num::HashedName("tip_money"), true, nullptr, nullptr, nullptr, till);
        closing = true;
        return true;
    }, 60));
    ASSERT_TRUE(closing);
    EXPECT_TRUE(events->IsCompleted());
    // The completion brought nobody into the salon who is not the day's.
    EXPECT_EQ(level->FindActor(num::HashedName("assistant"), false), nullptr);
    const hst::HSTTipPopup* tip = level->GetTipPopup();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->IsOpen());
    EXPECT_TRUE(level->IsPaused());

    ASSERT_TRUE(PressOpenTip());
    EXPECT_FALSE(tip->IsOpen());
    EXPECT_FALSE(level->IsPaused()) << "the tip's OK left the salon standing still";

    // Nobody serves the clients still inside: they wait out their patience and go, and the
    // day runs through its closing screens to the end screen. Later tips are closed as they
    // come.
    bool endScreen = false;
    RunUntil(
        [&] {
            PressOpenTip();
            ContinueProgressScreen(*level);
            const hst::HSTLevelMode* mode = level->GetCurrentMode();
            endScreen = mode && mode->GetName() == std::string(hst::HSTEndLevelMode::kName);
            return endScreen || level->AreModesFinished();
        },
        kStageFrames);
    EXPECT_TRUE(endScreen) << "the day stopped in mode " << ModeName() << ", paused " << level->IsPaused()
                           << ", groups:" << GroupStates();
}

} // namespace

namespace {

// A new profile on the first day, whose tips open (their frames are drawn) and whose clicks
// reach the game as the player's do: pushed mouse events, a frame each.
class ZELFirstTipsTest : public ZELStagePlayerTest {
protected:
    void SetUp() override
    {
        ZELStagePlayerTest::SetUp();
        recordOnly = false;
        rasterEvery = 60;
    }
    void ClickScreen(const math::Vec2& point) override { ZELRoadTest::ClickAt(point); }

    void EnterFirstDay()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Newcomer", "", ""));
        application->GetGameRMS()->SetHints(true);
        profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage(kDemoStage));
        ASSERT_TRUE(RunUntil([&] { return level->IsInPlayMode(); }, 1200)) << "mode " << ModeName();
    }

    bool Holds(const std::string& item) const
    {
        for (int32_t slot = 0; slot < hst::HSTController::kInventorySlots; ++slot) {
            if (controller->GetInventorySlotName(slot) == item) return true;
        }
        return false;
    }

    // Groups whose leader stands at the till waiting for the player.
    int32_t Paying() const
    {
        int32_t paying = 0;
        for (const auto& group : controller->GetCustomerGroups()) {
            const hst::HSTActor* leader = group->GetLeader();
            if (group->GetState() == num::HashedName("WAITING_TO_PAY") && leader && leader->GetCurrentAction() &&
                leader->GetCurrentAction()->GetName() == num::HashedName("paying"))
                ++paying;
        }
        return paying;
    }
};

} // namespace

// One click on the towel shelf raises its tip and sends the stylist: once the player has read
// the tip and pressed its OK, she fetches the towel with no second click.
TEST_F(ZELFirstTipsTest, TheClickThatRaisesATipStillSendsTheStylist)
{
    ASSERT_NO_FATAL_FAILURE(EnterFirstDay());
    const hst::HSTActor* stylist = level->GetActor(num::HashedName("self"), false);
    ASSERT_NE(stylist, nullptr);
    hst::HSTProp* shelf = OneProp("env1_towel_shelf");
    ASSERT_NE(shelf, nullptr);
    // The day's opening (her greeting, any tip) is over and she stands free.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (const hst::HSTTipPopup* tip = level->GetTipPopup(); tip && tip->IsOpen())
                ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
            return !stylist->GetCurrentAction() && stylist->GetQueue().empty() && !level->IsPaused();
        },
        20 * 30));
    ASSERT_FALSE(profile->HasSeenTip(num::HashedName("tip_towel")));
    ASSERT_FALSE(Holds("env1_towel"));

    ASSERT_TRUE(ClickProp(shelf));
    const hst::HSTTipPopup* tip = level->GetTipPopup();
    ASSERT_TRUE(tip && tip->IsOpen()) << "the first towel click raised no tip";
    EXPECT_EQ(tip->GetTarget(), shelf);
    // She reads it a moment, then presses its OK.
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_TRUE(tip->IsOpen());
    ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
    ASSERT_FALSE(tip->IsOpen());
    // No second click on the shelf; a later tip (the mouse's) is closed as it comes.
    EXPECT_TRUE(RunUntil(
        [&] {
            if (tip->IsOpen()) ClickScreen(tip->GetOKPosition() + tip->GetOKSize() * 0.5f);
            return Holds("env1_towel");
        },
        10 * 30))
        << "the click that raised the tip did not send the stylist to the shelf";
}

// The till's tip comes as the first client stands at the till waiting to pay, before the player
// has any reason to click the till, pointing at the till; a later client does not raise it again.
TEST_F(ZELFirstTipsTest, TheTillsTipComesAsTheFirstClientWaitsToPayAndOnlyOnce)
{
    ASSERT_NO_FATAL_FAILURE(EnterFirstDay());
    hst::HSTProp* till = OneProp("env1_cashier");
    ASSERT_NE(till, nullptr);
    const num::HashedName money("tip_money");
    ASSERT_FALSE(profile->HasSeenTip(money));
    int tillTips = 0;
    bool tillTipOpen = false;
    bool payerSeen = false;
    bool seenByFirstPayer = false;
    std::vector<std::string> early;
    std::string failure;
    RunUntil(
        [&] {
            const hst::HSTTipPopup* tip = level->GetTipPopup();
            const bool open = tip && tip->IsOpen() && tip->GetTarget() == till;
            if (open && !tillTipOpen) {
                ++tillTips;
                if (controller->CountCustomerGroupsInState("WAITING_TO_PAY") == 0) early.push_back(GroupStates());
            }
            tillTipOpen = open;
            if (!payerSeen && Paying() > 0) {
                payerSeen = true;
                seenByFirstPayer = profile->HasSeenTip(money);
            }
            failure = PlayerStep();
            return !failure.empty() || controller->GetGroupsServed() >= 2 || level->AreModesFinished();
        },
        kStageFrames);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(payerSeen) << "nobody waited to pay";
    EXPECT_TRUE(seenByFirstPayer) << "the first client waited to pay before the till's tip came";
    EXPECT_TRUE(early.empty()) << "the till's tip came before anyone waited to pay:" << early.front();
    EXPECT_GE(controller->GetGroupsServed(), 2) << GroupStates();
    EXPECT_EQ(tillTips, 1);
    EXPECT_TRUE(profile->HasSeenTip(money));
}
