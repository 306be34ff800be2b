// Day 2's event ("give 3 haircuts") played on the whole application, headless on the stepped
// clock with seeded randoms, by the scripted player acting only every so many frames: a quick
// player and slower ones, the slowest still cutting hair after closing time. Every haircut she
// gives counts for the event, whenever in the day it comes, until the salon is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/game_rms.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/data/hst_event_tables.h"
#include "zel_stage_player.h"

using namespace zeltest;

namespace {

class ZELDayEventPaceTest : public ZELStagePlayerTest {};

TEST_F(ZELDayEventPaceTest, EveryHaircutOfDayTwoCountsForItsEventAlsoAfterClosingTime)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(application->GetGameRMS()->AddProfile("Pace", "", ""));
    application->GetGameRMS()->SetHints(false);
    profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetHighestStageUnlocked(5);
    const hst::HSTEventInfo* event = nullptr;
    int32_t lateHaircuts = 0;
    // Frames between the player's decisions, the slow ones first (a fresh profile on its first
    // visit); at 150 the day's last haircut comes after closing.
    for (const int pace : {150, 260, 1}) {
        SCOPED_TRACE("a decision every " + std::to_string(pace) + " frames");
        num::SeedRand15(kDemoSeed);
        num::ResetRandomForTests(kDemoSeed);
        ASSERT_NO_FATAL_FAILURE(EnterStage("STAGE_2"));
        hst::HSTEventManager* events = level->GetEventManager();
        ASSERT_NE(events, nullptr);
        DemoResult result;
        int32_t afterClosing = 0;
        std::string failure;
        const bool finished = RunUntil(
            [&] {
                if (!failure.empty()) return true;
                PassProgressAndShop();
                if (!level->IsInPlayMode()) return level->AreModesFinished();
                event = events->GetEvent();
                const int32_t before = result.itemsServed["env1_scissors"];
                WatchGroups(result);
                if (controller->IsSpawningStopped()) afterClosing += result.itemsServed["env1_scissors"] - before;
                if (FinishOpenMinigame()) return false;
                if (frames % pace == 0) failure = PlayerStep();
                return level->AreModesFinished();
            },
            kStageFrames);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(finished) << "the day did not end; mode " << ModeName() << ", groups:" << GroupStates();
        ASSERT_NE(event, nullptr);
        const int32_t haircuts = result.itemsServed["env1_scissors"];
        const int32_t goal = event->GoalParts;
        EXPECT_EQ(events->GetProgress(), std::min(haircuts, goal)) << haircuts << " haircuts, " << afterClosing
                                                                   << " after closing";
        EXPECT_EQ(events->IsCompleted(), haircuts >= goal) << haircuts << " haircuts";
        lateHaircuts += afterClosing;
        ASSERT_TRUE(RunUntil([&] { return Settled("map"); }));
        level = nullptr;
        controller = nullptr;
    }
    EXPECT_GT(lateHaircuts, 0) << "no play gave a haircut after closing time";
}

} // namespace
