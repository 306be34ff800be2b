// A busy day's closing on the demo data: the event completes and the till's tip opens in the
// frame the clock runs out, after a mini-game played earlier in the day. The tip's OK gives the
// salon back, and the day goes on to its end screen.
#include <gtest/gtest.h>

#include <string>

#include "game/zel_level.h"
#include "game/zel_minigame.h"
#include "game/zel_upgrade_select.h"
#include "hst/hst_end_level_mode.h"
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
