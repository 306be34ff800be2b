/*
 * Checks which stages a profile opens for a given progress, and how the save store starts, writes
 * and reloads its header. Stage cases set progress on a bare profile and query it, while store
 * cases work on files under the fixture's save folder. Two cases install a local ZELConfig as the
 * process-wide configuration before they build a store, then put the default back with a null
 * instance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "game/rules/zel_config.h"
#include "game/rules/zel_game_rms.h"
#include "game/rules/zel_profile.h"
#include "hst/data/hst_profile_env.h"

namespace {

class ZELProfileTest : public hsttest::ProfileTest {};

TEST_F(ZELProfileTest, ChallengeStagesOpenAfterTheirBlocksThirdSixthAndNinthStage)
{
    struct Case {
        const char* stage;
        int32_t highest;
        bool unlocked;
    };
    // Rows sit on both sides of each limit. A challenge needs progress beyond its threshold, so
    // L61 with threshold 3 is shut at 3 and open at 4. An ordinary stage opens at its own number,
    // as L60 does at 60, and an unknown name stays shut at any progress.
    const Case cases[] = {
        {"L61", 3, false}, {"L61", 4, true},  {"L62", 6, false}, {"L62", 7, true},
        {"L64", 13, false}, {"L64", 14, true}, {"L78", 59, false}, {"L78", 60, true},
        {"L60", 60, true},  {"L61", 60, true}, {"L10", 9, false},  {"Nowhere", 100, false},
    };
    ZELProfile profile;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " at " + std::to_string(c.highest));
        profile.SetHighestStageUnlocked(c.highest);
        EXPECT_EQ(profile.IsStageUnlocked(c.stage), c.unlocked);
        EXPECT_EQ(profile.GetStageAccess(c.stage), c.unlocked) << "the map's answer";
    }
}

TEST(ZELProfileThresholdTest, EachBlockOfTenOpensItsChallengesAfterItsThirdSixthAndNinthStage)
{
    // From 61 on, each three indexes belong to one block of ten. For 78, 78 - 61 = 17 gives block
    // 5 and place 2, the third challenge, so the threshold is 50 + 9 = 59.
    const std::pair<int32_t, int32_t> thresholds[] = {{61, 3},  {62, 6},  {63, 9},  {64, 13}, {65, 16},
                                                      {66, 19}, {67, 23}, {76, 53}, {78, 59}};
    for (const auto& [index, threshold] : thresholds) EXPECT_EQ(ZELProfile::ChallengeThreshold(index), threshold) << index;
}

TEST_F(ZELProfileTest, TheGamesConfigurationMakesItsProfilesForTheStore)
{
    ZELConfig config;
    hst::HSTConfig::SetInstance(&config);
    store.reset();
    store = std::make_unique<ZELGameRMS>(saves.Path(), "zel.rms");
    store->Load();
    ASSERT_TRUE(store->AddProfile("zed", "english", ""));
    EXPECT_NE(dynamic_cast<ZELProfile*>(Profile(0)), nullptr);
    EXPECT_EQ(config.CreateReplayLevelUI(), nullptr);
    // The config is a local object, so the global pointer must let go of it before the case
    // returns.
    hst::HSTConfig::SetInstance(nullptr);
    std::unique_ptr<hst::HSTProfile> framework(hst::HSTConfig::Instance().CreateProfile());
    EXPECT_EQ(dynamic_cast<ZELProfile*>(framework.get()), nullptr);
}

TEST_F(ZELProfileTest, ANewSaveStartsWithTheGamesVolumesFullScreenAndNotices)
{
    ZELConfig config;
    hst::HSTConfig::SetInstance(&config);
    store.reset();
    auto game = std::make_unique<ZELGameRMS>(saves.Path(), "zel_qvp.rms");
    game->Load();
    EXPECT_FLOAT_EQ(game->GetHeader().musicVolume, 60.0f);
    EXPECT_FLOAT_EQ(game->GetHeader().soundVolume, 80.0f);
    EXPECT_FLOAT_EQ(game->GetHeader().voiceVolume, 100.0f);
    EXPECT_TRUE(game->IsFullscreen());
    EXPECT_TRUE(game->GetNotifications());

    // The volumes are a new save's only: a saved choice comes back as it was.
    game->GetHeader().musicVolume = 35.0f;
    ASSERT_TRUE(game->Save());
    auto again = std::make_unique<ZELGameRMS>(saves.Path(), "zel_qvp.rms");
    again->Load();
    EXPECT_FLOAT_EQ(again->GetHeader().musicVolume, 35.0f);
    EXPECT_FLOAT_EQ(again->GetHeader().soundVolume, 80.0f);
    again.reset();
    game.reset();
    hst::HSTConfig::SetInstance(nullptr);
}

TEST_F(ZELProfileTest, ASaveThatWasWrittenIsNoLongerDirty)
{
    store->SetDirty(true);
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->IsDirty());
    // A save that fails keeps the mark for the next try.
    store->SetDirty(true);
    // Save refuses here because Load was never called on this store.
    auto unloaded = std::make_unique<ZELGameRMS>(saves.Path(), "never_loaded.rms");
    unloaded->SetDirty(true);
    EXPECT_FALSE(unloaded->Save());
    EXPECT_TRUE(unloaded->IsDirty());
}

} // namespace
