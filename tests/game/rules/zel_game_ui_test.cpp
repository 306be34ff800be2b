// The popup "start_level" over a stage's best result, and which of the screen helpers' release
// bits take effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/zel_game_ui.h"
#include "game/rules/zel_util.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_screen_fixture.h"
#include "ui/ui_progress.h"

namespace {

// The tests look widgets up by these names, so renaming one here breaks the lookup. The bar needs
// Type = "progress", or the cast in Bar() finds no UIProgress.
constexpr const char* kStartPanel = R"(Panel = { Name = "start_level", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "bg", Pos = { 0.25, 0.25 }, Size = { 0.5, 0.5 }, Children = {
    { Name = "level_name", Localize = false }, { Name = "score_txt2", Localize = false },
    { Name = "goal_star1", Localize = false }, { Name = "goal_star2", Localize = false },
    { Name = "goal_star3", Localize = false },
    { Name = "progress", Type = "progress", ProgressType = "horz", Pos = { 0.0, 0.25 }, Size = { 0.5, 0.0625 } },
    { Name = "star_1", Pos = { 0.1875, 0.2 }, Size = { 0.0625, 0.0625 } },
    { Name = "star_2", Pos = { 0.3125, 0.2 }, Size = { 0.0625, 0.0625 } },
    { Name = "star_3", Pos = { 0.4375, 0.2 }, Size = { 0.0625, 0.0625 } },
    { Name = "starmarker1" }, { Name = "starmarker2" }, { Name = "star_slot_bronze" }, { Name = "star_slot_silver" },
    { Name = "trophy_img" }, { Name = "difficulty_txt", Localize = false },
    { Name = "level_title", Localize = false }, { Name = "level_desc", Localize = false },
    { Name = "easteregg" }, { Name = "easteregg_found" }, { Name = "challenge" }, { Name = "challenge_complete" },
    { Name = "start_level_btn" }, { Name = "btn_close" },
  } },
} })";

// Puts the panel above and one stage with round thresholds behind the popup; a test then changes
// the profile or the stage, calls Show() and reads the widgets back.
class ZELStartLevelUITest : public hsttest::HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        WritePanel("start_level", kStartPanel);
        stage.Name = num::HashedName("STAGE_7");
        stage.Index = 7;
        // Five distinct, evenly spaced thresholds let the shown goals tell which three were
        // picked: difficulty 0 gives 100, 200, 300, and each step up moves the window on by one
        // threshold.
        stage.Score1Star = 100;
        stage.Score2Star = 200;
        stage.Score3Star = 300;
        stage.Score4Star = 400;
        stage.Score5Star = 500;
        screen.SetStage(&stage);
    }
    std::vector<std::string> Goals()
    {
        return {Text("start_level", "goal_star1"), Text("start_level", "goal_star2"),
                Text("start_level", "goal_star3")};
    }
    std::vector<bool> Stars()
    {
        return {Shown("start_level", "star_1"), Shown("start_level", "star_2"), Shown("start_level", "star_3")};
    }
    // Gives -1 when the widget is absent or is no progress bar. No case expects that value, so a
    // missing bar cannot pass for an empty one.
    float Bar()
    {
        auto* bar = dynamic_cast<ui::UIProgress*>(Widget("start_level", "progress"));
        return bar ? bar->GetProgress() : -1.0f;
    }

    // Declared before the screen, which is given its address in SetUp, so the stage is destroyed
    // after the screen.
    hst::HSTStageInfo stage;
    ZELStartLevelUI screen;
};

TEST_F(ZELStartLevelUITest, GoalsFollowTheDifficultyOfTheBestResultElseTheProfiles)
{
    // A best of 0 stands for a stage without a record; bestDifficulty then goes unused.
    struct Case {
        const char* what;
        int32_t best;
        int32_t bestDifficulty;
        int32_t profileDifficulty;
        std::vector<std::string> goals;
        std::vector<bool> stars;
    };
    // A score equal to a goal earns its star: 400 at difficulty 1 meets 200, 300 and 400.
    // Difficulty 9 is out of range, so the profile's 1 sets the goals, and 250 reaches only the
    // first.
    const Case cases[] = {
        {"never played, easy profile", 0, 0, 0, {"100", "200", "300"}, {false, false, false}},
        {"never played, hard profile", 0, 0, 2, {"300", "400", "500"}, {false, false, false}},
        {"easy best under the profile's hard", 250, 0, 2, {"100", "200", "300"}, {true, true, false}},
        {"normal best", 400, 1, 0, {"200", "300", "400"}, {true, true, true}},
        {"best at a broken difficulty", 250, 9, 1, {"200", "300", "400"}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from an empty save, so no record of the previous case remains; the new profile has
        // to be selected before Profile() is used to change it.
        hst::HSTSaveData::Instance().Clear();
        hst::HSTSaveData::Instance().SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
        hst::HSTSaveData::Instance().SelectProfile(0);
        Profile().SetDifficulty(c.profileDifficulty);
        // Without a best the record is left out altogether instead of being written with a score
        // of 0.
        if (c.best > 0) Profile().SetLevelRecord("STAGE_7", c.best, 0, 0, c.bestDifficulty);
        screen.Show();
        EXPECT_EQ(Goals(), c.goals);
        EXPECT_EQ(Stars(), c.stars);
        EXPECT_EQ(Text("start_level", "score_txt2"), std::to_string(c.best));
        // A stage never completed shows no trophy, difficulty or marks.
        for (const char* mark : {"trophy_img", "difficulty_txt", "easteregg"}) {
            EXPECT_EQ(Shown("start_level", mark), c.best > 0) << mark;
        }
        EXPECT_FALSE(Shown("start_level", "challenge"));
        EXPECT_TRUE(Shown("start_level", "starmarker1"));
        EXPECT_EQ(Text("start_level", "level_name"), "Level 7");
        screen.Hide();
    }
}

TEST_F(ZELStartLevelUITest, AChallengeShowsItsOneGoalThriceAndABarFullAtOneAndAFifthOfIt)
{
    // Name stays STAGE_7, so records are still filed under it. The test relies on the screen
    // seeing these changes through the pointer it got in SetUp.
    stage.Index = 61;
    stage.Event = num::HashedName("towel_rush");
    // The bar is full at 1.2 times the first goal, 200 * 1.2 = 240: a best of 120 fills 120 / 240
    // = 0.5, and 900 is capped at 1. The third star repeats the first goal, so 200 lights stars
    // one and three but not the second, which needs 300.
    struct Case {
        int32_t best;
        float bar;
        std::vector<bool> stars;
    };
    // Normal difficulty: the goals are 200, 300 and again 200.
    for (const Case& c : {Case{0, 0.0f, {false, false, false}}, Case{120, 0.5f, {false, false, false}},
                          Case{200, 200.0f / 240.0f, {true, false, true}}, Case{900, 1.0f, {true, true, true}}}) {
        SCOPED_TRACE(c.best);
        hst::HSTSaveData::Instance().Clear();
        hst::HSTSaveData::Instance().SetProfile(hst::HSTSaveData::CreateProfile("p"), 0);
        hst::HSTSaveData::Instance().SelectProfile(0);
        Profile().SetDifficulty(1);
        if (c.best > 0) Profile().SetLevelRecord("STAGE_7", c.best, 0, 0, 1);
        screen.Show();
        EXPECT_EQ(Goals(), (std::vector<std::string>{"200", "300", "200"}));
        EXPECT_EQ(Stars(), c.stars);
        EXPECT_NEAR(Bar(), c.bar, 1e-5f);
        EXPECT_EQ(Text("start_level", "level_name"), "Challenge");
        // The egg mark stays hidden even with a best score, unlike on an ordinary stage.
        for (const char* mark : {"starmarker1", "starmarker2", "star_slot_bronze", "star_slot_silver", "easteregg"}) {
            EXPECT_FALSE(Shown("start_level", mark)) << mark;
        }
        EXPECT_EQ(Shown("start_level", "challenge"), c.best > 0);
        EXPECT_FALSE(Shown("start_level", "challenge_complete"));
        screen.Hide();
    }
    // Completion is kept under the event's name, not the stage's, which is why a best score alone
    // left this mark hidden in the loop. The profile is still the one of the last case.
    Profile().SetLevelComplete("towel_rush");
    screen.Show();
    EXPECT_TRUE(Shown("start_level", "challenge_complete"));
}

TEST(ZELReleaseFlagsTest, TheDeveloperBitsNeedCheatsOrTheForceBit)
{
    struct Case {
        uint32_t flags;
        bool cheats;
        uint32_t effective;
    };
    // Without cheats the bits 0x0E04 are dropped: 0x0F1F keeps 0x011B. Bit 0x8000 keeps the whole
    // value, itself included, so 0x8004 comes back unchanged while 0x0004 becomes 0.
    const Case cases[] = {
        {0x0F00, false, 0x0100},
        {0x0F00, true, 0x0F00},
        {0x8F00, false, 0x8F00},
        {0x0F1F, false, 0x011B},
        {0x0004, false, 0x0000},
        {0x8004, false, 0x8004},
        {0x001B, false, 0x001B},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZELUtil::EffectiveReleaseFlags(c.flags, c.cheats), c.effective)
            << std::hex << c.flags << (c.cheats ? " with cheats" : "");
    }
}

} // namespace
