// The end-of-level screen's count-up, stars, cash and buttons, and the replay screen's record.
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_end_level_ui.h"
#include "hst/interface/hst_replay_level_ui.h"
#include "hst/level/hst_controller.h"
#include "hst_screen_fixture.h"
#include "support/test_support.h"
#include "ui/ui_progress.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using hsttest::HSTScreenTest;
using hsttest::ScreenAnswers;

// A bar from x 0.125 to 0.625 with its stars centred at 1/4, 1/2 and 3/4 of it.
std::string EndTestBar(const std::string& bar, const std::string& star)
{
    // Each star is 0.015625 wide, so its centre lies 0.0078125 right of its Pos: star 1 is centred
    // at 0.25, which is 0.125 + 0.5 / 4. These fractions are exact in binary, so the markers fall
    // on their quarters without rounding. The names are parameters because the end screen and the
    // replay screen call their bar and stars differently.
    return "{ Name = \"" + bar + "\", Type = \"progress\", ProgressType = \"horz\", Pos = { 0.125, 0.5 }, Size = { 0.5, 0.0625 } },"
           "{ Name = \"" + star + "1\", Pos = { 0.2421875, 0.5 }, Size = { 0.015625, 0.0625 } },"
           "{ Name = \"" + star + "2\", Pos = { 0.3671875, 0.5 }, Size = { 0.015625, 0.0625 } },"
           "{ Name = \"" + star + "3\", Pos = { 0.4921875, 0.5 }, Size = { 0.015625, 0.0625 } },";
}

// Each entry ends in a comma, so the result can follow the bar's entries or stand alone in a
// Children list.
std::string EndTestWidgets(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names) out += "{ Name = \"" + name + "\", Localize = false },";
    return out;
}

// Without the bar its three stars are left out too, as EndTestBar writes them together. The other
// widgets stay, so the screen can still open and count.
std::string EndTestPanel(bool withBar)
{
    return "Panel = { Name = \"endlevel\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {" +
           (withBar ? EndTestBar("progressbar", "star") : std::string()) +
           EndTestWidgets({"goal_star1", "goal_star2", "goal_star3", "starslot_bronze", "starslot_silver",
                           "starslot_gold", "bank_account_earned_txt", "bank_account_score_txt", "exit_btn", "map_btn",
                           "continue_txt", "replay_txt", "endlevel_img_win", "endlevel_txt_win", "endlevel_winanim",
                           "endlevel_txt_defeat", "endlevel_img_win00", "endlevel_img_win01", "endlevel_img_win02",
                           "endlevel_img_win03", "endlevel_img_defeat", "customers_served_score_txt",
                           "customers_lost_score_txt", "score_txt", "easteregg_notfound", "easteregg_found",
                           "easteregg_missed", "challenge_failed", "challenge_complete"}) +
           "} }";
}

// The real end screen with two of its hooks recorded. Both overrides pass the call on, so the
// screen behaves as it does in the game while the tests see which stars were reported and when the
// count-up ended.
class EndTestScreen : public hst::HSTEndLevelUI {
public:
    using HSTEndLevelUI::HSTEndLevelUI;
    void OnStarReached(int32_t star, ui::UIWidget* widget) override
    {
        // Noted before the call is passed on, in the order of the calls; a star that is shown but
        // not reported is therefore missing from this list.
        stars.push_back(star);
        HSTEndLevelUI::OnStarReached(star, widget);
    }
    void FinishCountUp() override
    {
        ++finished;
        HSTEndLevelUI::FinishCountUp();
    }
    std::vector<int32_t> stars;
    // Run stops as soon as this is not 0. A test that shows the same screen again must set it back
    // to 0 first, or Run returns at once with no frames.
    int finished = 0;
};

class HSTEndLevelUITest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // The panel is written before any screen is made, and a test may write another one over it
        // before it calls Open.
        WritePanel("endlevel", EndTestPanel(true));
        stage.Name = num::HashedName("salon_02");
        stage.Index = 2;
        // The level is given the address of the fixture's stage. Tests change Event, Index or
        // Logic on that object later and count on the level and the screen seeing the change.
        level->SetStage(&stage);
        // With the stars at 1/4, 1/2 and 3/4 of the bar, the first two quarters are worth 100
        // points each and the third 200.
        SetGoals(100, 200, 400);
        screen = std::make_unique<EndTestScreen>(level.get());
    }
    void TearDown() override
    {
        // The screen was built on the level's pointer, so it goes before the base class takes its
        // own set-up down.
        screen.reset();
        HSTScreenTest::TearDown();
    }
    // The end screen's buttons inside a card: Continue left of the middle, the map button beside it.
    void WriteCardPanel()
    {
        // Sizes and places are in shares of the whole screen, also inside the card: the card is
        // 0.5 wide and Continue 0.2, so centred means x = (0.5 - 0.2) / 2 = 0.15. At its own place
        // Continue ends at 0.26, just short of the map button at 0.27.
        WritePanel("endlevel", R"(Panel = { Name = "endlevel", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "bg", Pos = { 0.25, 0.14 }, Size = { 0.5, 0.72 }, Children = {
    { Name = "score_txt", Localize = false },
    { Name = "exit_btn", Pos = { 0.06, 0.62 }, Size = { 0.2, 0.07 } },
    { Name = "map_btn", Pos = { 0.27, 0.62 }, Size = { 0.2, 0.07 } },
  } },
} })");
    }
    void SetGoals(int32_t s1, int32_t s2, int32_t s3)
    {
        level->SetStarGoal(1, s1);
        level->SetStarGoal(2, s2);
        level->SetStarGoal(3, s3);
    }
    void Open(int32_t finalScore)
    {
        // Adds the difference, so the score becomes finalScore whatever it was before; going from
        // 400 to 50 adds -350.
        Controller().AddScore(finalScore - Controller().GetScore());
        screen->Show();
        // A failed assertion in a helper leaves only the helper, so the calling test goes on after
        // it.
        ASSERT_TRUE(screen->IsOpen());
    }
    // This name hides the base class's Shown with a panel and a widget, which is why the code here
    // calls that one as HSTScreenTest::Shown.
    int32_t Shown() const
    {
        std::string text = Text("endlevel", "score_txt");
        // The commas between thousands have to go first, since std::stoi stops at the first
        // character that is no digit: "2,000" would read as 2.
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        return std::stoi(text);
    }
    // The score shown after each step until the count-up is over.
    std::vector<int32_t> Run(float step)
    {
        std::vector<int32_t> shown;
        // The cap of 1000 frames ends the loop when the count-up never finishes; the caller's
        // checks then fail instead of the test hanging. The frame that finishes is included, so
        // the last entry is the final score.
        for (int frame = 0; frame < 1000 && screen->finished == 0; ++frame) {
            screen->Update(step);
            shown.push_back(Shown());
        }
        return shown;
    }
    float BarProgress() const
    {
        // The cast is not checked: it relies on the panel giving this widget the type progress, so
        // it may be used only with a panel that has the bar.
        return static_cast<ui::UIProgress*>(Widget("endlevel", "progressbar"))->GetProgress();
    }
    std::vector<std::string> ShownOf(const std::vector<std::string>& names) const
    {
        std::vector<std::string> out;
        // Keeps the order of the names given, so an expected list must follow the order of the
        // question, not the order on the screen.
        for (const std::string& name : names) {
            if (HSTScreenTest::Shown("endlevel", name)) out.push_back(name);
        }
        return out;
    }
    std::vector<std::string> ShownStarsAndPictures() const
    {
        return ShownOf({"star1", "star2", "star3", "endlevel_img_win00", "endlevel_img_win01", "endlevel_img_win02",
                        "endlevel_img_win03", "endlevel_img_defeat"});
    }

    hst::HSTStageInfo stage;
    std::unique_ptr<EndTestScreen> screen;
};

TEST_F(HSTEndLevelUITest, AFinalScoreOf0ShowsNothingButTheDefeat)
{
    Open(0);
    EXPECT_FALSE(screen->IsWon());
    const std::vector<int32_t> shown = Run(0.1f);
    // With nothing to count the count-up still runs its course and ends once, and the score reads
    // 0 at every frame on the way.
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](int32_t s) { return s == 0; }));
    EXPECT_TRUE(screen->stars.empty());
    EXPECT_EQ(screen->finished, 1);
    EXPECT_EQ(ShownStarsAndPictures(), (std::vector<std::string>{"endlevel_img_defeat"}));
    // After a defeat the exit button carries the replay text and the map button stands beside it;
    // the continue text belongs to a win.
    EXPECT_EQ(ShownOf({"exit_btn", "map_btn", "replay_txt", "continue_txt"}),
              (std::vector<std::string>{"exit_btn", "map_btn", "replay_txt"}));
    // Finished once: later frames change nothing.
    screen->Update(1.0f);
    EXPECT_EQ(screen->finished, 1);
}

TEST_F(HSTEndLevelUITest, GoalsPassedInOneFramePopTheLowerStarOnly)
{
    Open(400);
    EXPECT_TRUE(screen->IsWon());
    // The win is known as soon as the screen opens, so its text is already there, while both
    // buttons wait for the end of the count-up.
    EXPECT_EQ(ShownOf({"exit_btn", "map_btn", "continue_txt", "replay_txt"}), (std::vector<std::string>{"continue_txt"}));
    // 75 % of the count-up: 56.25 % of the bar, past the silver marker at 50 %.
    screen->Update(3.75f);
    // The whole count-up takes 5 s and 400 ends at 0.75 of the bar, so 3.75 s reach 0.5625. That
    // is a quarter of the way from silver at 0.5 to gold at 0.75: 200 + 0.25 * 200 = 250.
    EXPECT_EQ(Shown(), 250);
    // Bronze and silver were both passed in this one step. Both stars show, but only the lower is
    // reported, and silver is not made up for later: the list ends as 1 and 3.
    EXPECT_EQ(screen->stars, (std::vector<int32_t>{1}));
    EXPECT_EQ(ShownStarsAndPictures(), (std::vector<std::string>{"star1", "star2", "endlevel_img_win02"}));
    screen->Update(0.625f);
    // Now 4.375 s of 5, or 0.65625 of the bar: 0.625 of the way from silver to gold, so 200 + 125.
    EXPECT_EQ(Shown(), 325);
    // This step overshoots the 5 s by 0.375 s; the score must stop at 400 and not run past it.
    screen->Update(1.0f);
    EXPECT_EQ(Shown(), 400);
    EXPECT_EQ(screen->stars, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(screen->finished, 1);
    EXPECT_EQ(ShownStarsAndPictures(), (std::vector<std::string>{"star1", "star2", "star3", "endlevel_img_win03"}));
    EXPECT_EQ(ShownOf({"exit_btn", "map_btn"}), (std::vector<std::string>{"exit_btn"}));
}

// After a win Continue stands alone in the card: centred there, not left of the middle where it
// stands beside the map button after a defeat. The same screen shown again puts it back.
TEST_F(HSTEndLevelUITest, ContinueAloneIsCentredInTheCardAndReplayKeepsItsPlaceBesideTheMap)
{
    WriteCardPanel();
    // Looks the button up at each call, so it reads the place the button has now and not one kept
    // from an earlier round.
    const auto exitAt = [] { return Widget("endlevel", "exit_btn")->GetRelativeScreenPos(); };
    // Two rounds give win, defeat, win, defeat on one screen, so both changes of place are tested:
    // centring after a defeat and going back after a win.
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Open(400);
        Run(0.1f);
        EXPECT_EQ(ShownOf({"exit_btn", "map_btn"}), (std::vector<std::string>{"exit_btn"}));
        EXPECT_NEAR(exitAt().x, 0.15f, 1e-5f);
        EXPECT_NEAR(exitAt().y, 0.62f, 1e-5f);
        screen->Hide();
        // Run needs the counter at 0 to step the next count-up.
        screen->finished = 0;
        // 50 lies below the bronze goal of 100, so this day is lost.
        Open(50);
        Run(0.1f);
        EXPECT_EQ(ShownOf({"exit_btn", "map_btn"}), (std::vector<std::string>{"exit_btn", "map_btn"}));
        EXPECT_NEAR(exitAt().x, 0.06f, 1e-5f);
        screen->Hide();
        screen->finished = 0;
    }
}

// Each level's HUD makes its own end screen over the one loaded panel: a lost day after a won
// one puts Try again back beside the map button, not where the win centred Continue (over Map).
TEST_F(HSTEndLevelUITest, ALostDayAfterAWonOneInAnotherLevelKeepsTryAgainBesideTheMap)
{
    WriteCardPanel();
    Open(400);
    Run(0.1f);
    EXPECT_NEAR(Widget("endlevel", "exit_btn")->GetRelativeScreenPos().x, 0.15f, 1e-5f);
    screen->Hide();
    // A new screen, but the panel is the one the win has just changed, with Continue still
    // centred. The place beside the map button must therefore not be learnt from where the button
    // stands now. The counter starts at 0 with the new object.
    screen = std::make_unique<EndTestScreen>(level.get());
    Open(50);
    Run(0.1f);
    const ui::UIWidget* exit = Widget("endlevel", "exit_btn");
    const ui::UIWidget* map = Widget("endlevel", "map_btn");
    EXPECT_EQ(ShownOf({"exit_btn", "map_btn"}), (std::vector<std::string>{"exit_btn", "map_btn"}));
    EXPECT_NEAR(exit->GetRelativeScreenPos().x, 0.06f, 1e-5f);
    // Compared on the screen rather than by relative places: the right edge of the exit button may
    // touch the map button's left edge but not cross it.
    EXPECT_LE(exit->GetScreenPosition().x + exit->GetSize().x, map->GetScreenPosition().x);
}

// A score above the full bar is counted in two parts: first the bar fills, then the number alone
// runs on to the final score. The test steps through both and looks at the change between them.
TEST_F(HSTEndLevelUITest, AScoreFarPastGoldFillsTheBarEarlyThenRunsOnLinearly)
{
    // From silver to gold 200 points take a quarter of the bar, so the 1600 points above gold take
    // 1600 / 200 * 0.25 = 2 bars on top of the 0.75 at gold.
    Open(2000);
    // The last segment's slope carries 2000 to 2.75 bars; a full bar maps back to 500.
    EXPECT_FLOAT_EQ(screen->GetFinalFraction(), 2.75f);
    EXPECT_EQ(screen->GetFullBarScore(), 500);
    std::vector<int32_t> shown;
    for (int frame = 1; frame <= 20; ++frame) {
        screen->Update(0.25f);
        shown.push_back(Shown());
        // Frame 7 is 1.75 s, or 35 % of the count-up: 0.35 * 2.75 = 0.9625, just short of full.
        // Frame 8 gives 0.4 * 2.75 = 1.1, so it is the first with a full bar, and its 40 % is what
        // the overflow progress keeps from then on.
        if (frame == 7) { EXPECT_EQ(screen->GetOverflowProgress(), 0.0f); }
        if (frame >= 8) { EXPECT_EQ(BarProgress(), 1.0f); }
    }
    // The bar is full at 40 % of the count-up; the rest runs from 500 to 2000 in 60 %.
    EXPECT_NEAR(screen->GetOverflowProgress(), 0.4f, 1e-5f);
    EXPECT_EQ(shown[7], 500);
    // Frame 14 is at 70 %, halfway through the 60 % left after the bar filled: 500 + 0.5 * 1500 =
    // 1250. One point either way is left for rounding.
    EXPECT_NEAR(shown[13], 1250, 1);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // The 20 frames add up to the full 5 s; this small step beyond them makes sure that the
    // count-up is over before its end is read.
    screen->Update(0.01f);
    EXPECT_EQ(Shown(), 2000);
    // At 0.25 s a frame the markers are passed in frames 2, 4 and 6, so no star is skipped here as
    // it is when two goals fall into one frame.
    EXPECT_EQ(screen->stars, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(screen->finished, 1);
}

// With no bar there are no markers to count along, so the score stays at 0 until the time is up
// and then shows the final value in one go. No star is reported, although 300 is past silver.
TEST_F(HSTEndLevelUITest, WithoutTheBarTheScoreWaitsAndJumpsWithoutStars)
{
    WritePanel("endlevel", EndTestPanel(false));
    Open(300);
    const std::vector<int32_t> shown = Run(0.5f);
    // At least one waiting frame must come before the last one, or the check below would pass over
    // an empty range; back() also needs an entry.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end() - 1, [](int32_t s) { return s == 0; }));
    EXPECT_EQ(shown.back(), 300);
    EXPECT_TRUE(screen->stars.empty());
}

TEST_F(HSTEndLevelUITest, TheStarCashCountsIntoTheBank)
{
    struct Case {
        const char* what;
        int32_t score;
        int32_t money;     // before the level's reward
        bool earnedShown;
        std::vector<std::string> atHalf;  // earned, bank
        std::vector<std::string> atEnd;
    };
    // Bronze pays 100 and silver 200.
    const Case cases[] = {
        {"two stars", 250, 40, true, {"+150", "190"}, {"+0", "340"}},
        {"no star cash", 50, 40, false, {"+0", "40"}, {"+0", "40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The money is set before the award, so the bank text has a balance from before the reward
        // to start from.
        Profile().SetMoney(c.money);
        level->SetController(new hst::HSTController(level.get()));
        Controller().AddScore(c.score - Controller().GetScore());
        // The score must be in place before this call, since the goals it reaches decide the cash;
        // the screen is made only afterwards and finds the award already paid.
        Controller().AwardStarCash(level->HasReachedFirstStarGoal());
        screen = std::make_unique<EndTestScreen>(level.get());
        screen->Show();
        EXPECT_EQ(HSTScreenTest::Shown("endlevel", "bank_account_earned_txt"), c.earnedShown);
        // Before the first frame the bank reads the old balance, although the profile has the star
        // cash already.
        EXPECT_EQ(Text("endlevel", "bank_account_score_txt"), std::to_string(c.money));
        // Half of the 5 s in a single step.
        screen->Update(2.5f);
        EXPECT_EQ((std::vector<std::string>{Text("endlevel", "bank_account_earned_txt"),
                                            Text("endlevel", "bank_account_score_txt")}),
                  c.atHalf);
        Run(0.5f);
        EXPECT_EQ((std::vector<std::string>{Text("endlevel", "bank_account_earned_txt"),
                                            Text("endlevel", "bank_account_score_txt")}),
                  c.atEnd);
        screen->Hide();
    }
}

// At every frame of the count the earned cash and the bank shown add up to the balance the bank
// ends at: the cash moves from one to the other, none lost to rounding on the way.
TEST_F(HSTEndLevelUITest, TheEarnedCashAndTheBankAddUpAtEveryFrameOfTheCount)
{
    // Takes off the plus sign and the commas, so "+150" and "1,150" can both be added up as
    // numbers.
    const auto number = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char ch) { return ch == ',' || ch == '+'; }),
                   text.end());
        return std::stoi(text);
    };
    // Bronze pays 100 and silver 200; gold's goal lies out of reach.
    for (const float step : {1.0f / 30.0f, 1.0f / 60.0f, 0.07f}) {
        // The three frame lengths stop the count at many uneven fractions, where rounding the two
        // amounts separately could leave their sum one off.
        SCOPED_TRACE("frames of " + std::to_string(step) + " s");
        Profile().SetMoney(533);
        // Star cash is paid once a day: each frame length counts a first win again.
        for (const char* key : {"cash1", "cash2", "cash3"}) Profile().SetLevelValue(level->GetStageName(), key, 0);
        level->SetController(new hst::HSTController(level.get()));
        Controller().AddScore(250 - Controller().GetScore());
        Controller().AwardStarCash(level->HasReachedFirstStarGoal());
        const int32_t final = Profile().GetMoney();
        // 533 + 100 + 200. A wrong award is caught here, before it could pass for a rounding error
        // in the frames below.
        ASSERT_EQ(final, 833);
        screen = std::make_unique<EndTestScreen>(level.get());
        screen->Show();
        std::vector<std::string> wrong;
        for (int frame = 0; frame < 1000 && screen->finished == 0; ++frame) {
            screen->Update(step);
            const std::string earned = Text("endlevel", "bank_account_earned_txt");
            const std::string bank = Text("endlevel", "bank_account_score_txt");
            // Gathered instead of expected at each frame, so a failure gives one message with the
            // count and the first bad pair rather than hundreds.
            if (number(earned) + number(bank) != final) wrong.push_back(bank + " " + earned);
        }
        // The text after the check is put together only when it fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " frames, the first " << wrong.front();
        EXPECT_EQ(Text("endlevel", "bank_account_score_txt"), "833");
        screen->Hide();
    }
}

// The mouse's row asks its question and answers it, found or missed, and the event's row gives
// one verdict; a stage past the mouse's shows no mouse row.
TEST_F(HSTEndLevelUITest, TheMouseAndTheEventRowsEachShowOneAnswer)
{
    stage.Event = num::HashedName("towel_rush");
    struct Case {
        const char* what;
        int32_t index;
        bool eventDone;
        bool mouseFound;
        std::vector<std::string> shown;
    };
    // Stage 60 is the last with a mouse row; at 61 the row stays away even with the mouse found.
    // The finished event comes last because it is written to the profile, which later cases would
    // share. The question shows together with either answer.
    const Case cases[] = {
        {"nothing done", 2, false, false, {"easteregg_notfound", "easteregg_missed", "challenge_failed"}},
        {"mouse found", 2, false, true, {"easteregg_notfound", "easteregg_found", "challenge_failed"}},
        {"last mouse stage", 60, false, false, {"easteregg_notfound", "easteregg_missed", "challenge_failed"}},
        {"no mouse there", 61, false, true, {"challenge_failed"}},
        {"event done", 2, true, false, {"easteregg_notfound", "easteregg_missed", "challenge_complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage.Index = c.index;
        if (c.eventDone) Profile().SetLevelComplete("towel_rush");
        // Set in both directions for each case, so a mouse found in one case does not carry over
        // into the next.
        level->SetFlag(num::HashedName("mouse_found"), c.mouseFound);
        // A new screen for each case, so nothing an earlier one worked out about the rows is kept.
        screen = std::make_unique<EndTestScreen>(level.get());
        screen->Show();
        EXPECT_EQ(ShownOf({"easteregg_notfound", "easteregg_found", "easteregg_missed", "challenge_failed",
                           "challenge_complete"}),
                  c.shown);
        screen->Hide();
    }
}

// On the shipped card the event's verdict stands on a row of its own under the mouse's, led by
// the event's goal text, so neither is read as the other's result; a day without an event
// shows no event row at all. The mouse's answer stands on its own row beside its question.
TEST_F(HSTEndLevelUITest, TheShippedCardNamesTheDaysEventOnARowApartFromTheMouse)
{
    // Puts the panel from the source tree in place of the small test panel, so the checks below
    // hold for the real layout.
    WritePanel("endlevel", testsupport::ReadText(testsupport::SourceDir() + "/data/ui/endlevel.ui"));
    // Gives the event its goal text. Load has to follow the write, and both come before a screen
    // asks for the title.
    WriteData(hst::HSTEventData::kFile, R"(Events = { { Name = "towel_rush", GoalText = "EVENT_TOWEL_RUSH" } })");
    hst::HSTEventData::Instance().Load();
    // In both lists the first name is the row's question or title and the rest are its answers;
    // the loops below rely on that through front().
    const std::vector<std::string> mouseRow = {"easteregg_notfound", "easteregg_found", "easteregg_missed"};
    const std::vector<std::string> eventRow = {"challenge_name_txt", "challenge_failed", "challenge_complete"};
    struct Case {
        const char* what;
        const char* event;
        bool challenge;
        const char* done;
        bool mouseFound;
        std::vector<std::string> shown;
        const char* title;
    };
    // The challenge level comes last: its logic stays on the level.
    const Case cases[] = {
        {"event missed", "towel_rush", false, "", false, {"challenge_name_txt", "challenge_failed"}, "EVENT_TOWEL_RUSH"},
        {"event missed, mouse found", "towel_rush", false, "", true, {"challenge_name_txt", "challenge_failed"},
         "EVENT_TOWEL_RUSH"},
        {"event complete", "towel_rush", false, "towel_rush", false, {"challenge_name_txt", "challenge_complete"},
         "EVENT_TOWEL_RUSH"},
        {"no event", "", false, "", true, {}, ""},
        {"challenge won", "", true, "salon_02_challenge", false, {"challenge_name_txt", "challenge_complete"},
         "CHALLENGE_TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stage.Event = num::HashedName(c.event);
        if (c.challenge) {
            // The logic is set before ApplyStageLogic, which turns the level into a challenge. The
            // win is then looked up under the stage's name with _challenge added, here
            // salon_02_challenge.
            stage.Logic = "challenge";
            level->ApplyStageLogic();
            ASSERT_TRUE(level->IsChallenge());
        }
        // An empty name means that nothing is completed for this case.
        if (*c.done) Profile().SetLevelComplete(c.done);
        level->SetFlag(num::HashedName("mouse_found"), c.mouseFound);
        screen = std::make_unique<EndTestScreen>(level.get());
        screen->Show();
        ASSERT_TRUE(screen->IsOpen());
        EXPECT_EQ(ShownOf(eventRow), c.shown);
        // Without an event the title is hidden, so its text is not compared.
        if (!c.shown.empty()) {
            EXPECT_EQ(Text("endlevel", "challenge_name_txt"), c.title);
        }
        // Each row's answers stand beside its question, each with its own text.
        for (const std::vector<std::string>* row : {&mouseRow, &eventRow}) {
            const ui::UIWidget* question = Widget("endlevel", row->front());
            ASSERT_NE(question, nullptr) << row->front();
            // Middles are compared, not tops, so a question and an answer of different heights
            // still count as one row.
            const float middle = question->GetScreenPosition().y + question->GetSize().y * 0.5f;
            for (const std::string& name : *row) {
                const ui::UIWidget* answer = Widget("endlevel", name);
                ASSERT_NE(answer, nullptr) << name;
                EXPECT_NEAR(answer->GetScreenPosition().y + answer->GetSize().y * 0.5f, middle, 1e-4f) << name;
                // The title is left out because it may be empty on a day without an event; the
                // other texts must be there even while hidden.
                if (name != "challenge_name_txt") {
                    EXPECT_FALSE(Text("endlevel", name).empty()) << name;
                }
            }
        }
        // Each widget of the event's row is held against each of the mouse's. Hidden ones count as
        // well, since any of them may show on another day.
        for (const std::string& name : eventRow) {
            const ui::UIWidget* row = Widget("endlevel", name);
            ASSERT_NE(row, nullptr) << name;
            const math::Vec2 top = row->GetScreenPosition();
            const math::Vec2 bottom = top + row->GetSize();
            for (const std::string& mouse : mouseRow) {
                const ui::UIWidget* other = Widget("endlevel", mouse);
                ASSERT_NE(other, nullptr) << mouse;
                const math::Vec2 from = other->GetScreenPosition();
                const math::Vec2 to = from + other->GetSize();
                // A row of its own: no height shared with the mouse's, wherever either stands across.
                EXPECT_FALSE(from.y < bottom.y && top.y < to.y) << name << " shares a row with " << mouse;
            }
        }
        screen->Hide();
    }
}

// The stars are bronze, silver or gold by the difficulty played, where the map's nodes colour
// the same run silver, gold or rainbow: the shipped card names the difficulty on a line of its
// own above the score, clear of the stars and the bar.
TEST_F(HSTEndLevelUITest, TheShippedCardNamesTheDifficultyItsStarsAreColouredBy)
{
    WritePanel("endlevel", testsupport::ReadText(testsupport::SourceDir() + "/data/ui/endlevel.ui"));
    struct Case {
        int32_t difficulty;
        const char* text;
    };
    // 0, 1 and 2 are easy, normal and hard; 5 stands for a value outside the range, which reads as
    // normal.
    for (const Case& c : {Case{0, "diff_easy_txt"}, Case{1, "diff_normal_txt"}, Case{2, "diff_hard_txt"},
                          Case{5, "diff_normal_txt"}}) {
        SCOPED_TRACE(c.difficulty);
        // Set before the screen is made and opened, so the line is tested with the difficulty of
        // this case.
        level->SetDifficulty(c.difficulty);
        screen = std::make_unique<EndTestScreen>(level.get());
        // 150 is past bronze, so the card opens as a win with a star to colour.
        Open(150);
        EXPECT_EQ(Text("endlevel", "difficulty_txt"), c.text);
        EXPECT_TRUE(HSTScreenTest::Shown("endlevel", "difficulty_txt"));
        const ui::UIWidget* line = Widget("endlevel", "difficulty_txt");
        ASSERT_NE(line, nullptr);
        const float top = line->GetScreenPosition().y;
        const float bottom = top + line->GetSize().y;
        for (const char* other : {"endlevel_txt_win", "score_txt", "endlevel_score_label", "progressbar", "star1",
                                  "star2", "star3", "goal_star1"}) {
            const ui::UIWidget* widget = Widget("endlevel", other);
            ASSERT_NE(widget, nullptr) << other;
            const float from = widget->GetScreenPosition().y;
            // Two height ranges overlap when each begins before the other ends; ranges that only
            // touch are fine. Widths are not looked at, so a widget at the side of the line fails
            // as well.
            EXPECT_FALSE(from < bottom && top < from + widget->GetSize().y) << "shares a row with " << other;
        }
        screen->Hide();
    }
}

TEST_F(HSTEndLevelUITest, TheCountingTextsPulseWithoutGrowing)
{
    Open(400);
    // Read after opening and before the first frame, so it is the scale the text rests at and must
    // come back to.
    const float base = Widget("endlevel", "score_txt")->GetFontScale();
    float largest = base;
    // 40 frames of 0.05 s make 2 s, well inside the 5 s count-up. The scale is checked at each of
    // them, so a pulse that builds on the last one's scale would soon leave the range.
    for (int frame = 0; frame < 40; ++frame) {
        screen->Update(0.05f);
        const float scale = Widget("endlevel", "score_txt")->GetFontScale();
        EXPECT_GE(scale, base - 1e-6f);
        EXPECT_LE(scale, base + hst::HSTEndLevelUI::kPulseScale + 1e-6f);
        largest = std::max(largest, scale);
    }
    // Guards against a pulse that never happens, which would pass the two limits above.
    EXPECT_GT(largest, base + 0.25f);
    Run(0.5f);
    // One more frame after the end, then the scale must equal the base exactly, with nothing of
    // the last pulse left.
    screen->Update(0.1f);
    EXPECT_EQ(Widget("endlevel", "score_txt")->GetFontScale(), base);
}

TEST_F(HSTEndLevelUITest, AChallengeCountsUpAlongItsOneGoalFromWhatAnEmptyBarReads)
{
    stage.Logic = "challenge";
    level->ApplyStageLogic();
    ASSERT_TRUE(level->IsChallenge());
    // All three goals are the same, so there is no distance between them to count along; only the
    // third marker is used.
    SetGoals(100, 100, 100);
    Open(150);
    EXPECT_FALSE(HSTScreenTest::Shown("endlevel", "starslot_bronze"));
    EXPECT_FALSE(HSTScreenTest::Shown("endlevel", "starslot_silver"));
    EXPECT_TRUE(HSTScreenTest::Shown("endlevel", "starslot_gold"));
    // 150 is 1.5 goals at the third marker (3/4): 1.125 bars.
    EXPECT_FLOAT_EQ(screen->GetFinalFraction(), 1.125f);
    // The score moves by one goal per whole bar from the marker, so an empty bar reads 25; the
    // first step fills 0.01125 of the bar: 100 less 73.875 truncated towards zero.
    screen->Update(0.05f);
    // 0.05 s of 5 is 1 %, and 1 % of 1.125 is 0.01125. To the marker 0.73875 is missing, which is
    // 73.875 points; cut to 73, that leaves 100 - 73 = 27.
    EXPECT_EQ(Shown(), 27);
    const std::vector<int32_t> shown = Run(0.05f);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 150);
    // Only the gold star is reported and shown, in line with the single gold slot above.
    EXPECT_EQ(screen->stars, (std::vector<int32_t>{3}));
    EXPECT_EQ(ShownOf({"star1", "star2", "star3"}), (std::vector<std::string>{"star3"}));
}

TEST_F(HSTEndLevelUITest, ExitClosesThenContinuesAfterAWinOrReplaysAfterADefeat)
{
    struct Case {
        const char* what;
        int32_t score;
        bool delegates;
        std::vector<std::string> exit;
    };
    // The button's name after the colon proves that the delegate was handed the widget clicked. In
    // the last case there are no delegates, and the exit button must still close the screen.
    const Case cases[] = {
        {"won", 150, true, {"continue:exit_btn"}},
        {"lost", 50, true, {"replay:exit_btn"}},
        {"won, no delegates", 150, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenAnswers answers;
        // Starts as true, so the check below also fails if no delegate was called.
        bool openWhenCalled = true;
        // Builds a delegate that notes whether the screen is still open at the moment of the call,
        // then records the tag and the widget. It holds references to this case's locals, so the
        // callbacks are set anew for each case.
        auto note = [&](const char* tag) {
            return hst::HSTPopup::Delegate(&answers, std::function<void(int32_t, ui::UIWidget*)>(
                                                         [&answers, &openWhenCalled, this, tag](int32_t, ui::UIWidget* w) {
                                                             openWhenCalled = screen->IsOpen();
                                                             answers.Note(tag, w);
                                                         }));
        };
        if (c.delegates) screen->SetCallbacks(note("replay"), note("continue"));
        else screen->SetCallbacks({}, {});
        Open(c.score);
        // The map button calls continue after a win and after a defeat alike, and it leaves the
        // screen open, unlike the exit button.
        Click("endlevel", "map_btn");
        EXPECT_EQ(answers.calls, c.delegates ? std::vector<std::string>{"continue:map_btn"} : std::vector<std::string>{});
        EXPECT_TRUE(screen->IsOpen());
        // Clears the map button's call, so the list compared next holds the exit button's alone.
        answers.calls.clear();
        Click("endlevel", "exit_btn");
        EXPECT_EQ(answers.calls, c.exit);
        EXPECT_FALSE(screen->IsOpen());
        // The exit button closes the screen first and calls the delegate second, so a delegate may
        // open another screen without this one still in the way.
        if (c.delegates) { EXPECT_FALSE(openWhenCalled); }
        // Closed: the count-up stands still.
        const float left = screen->GetCountUp().remaining;
        screen->Update(1.0f);
        // Compared for equality: a closed screen must take no time at all off the count-up.
        EXPECT_EQ(screen->GetCountUp().remaining, left);
    }
}

// ---- The replay screen ----

class HSTReplayLevelUITest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        WritePanel("replaylevel",
                   "Panel = { Name = \"replaylevel\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {" +
                       EndTestBar("progress", "star_") +
                       EndTestWidgets({"goal_star1", "goal_star2", "goal_star3", "level_name_txt",
                                       "bank_account_score_txt", "score_txt2", "customers_lost_score_txt",
                                       "customers_served_score_txt", "start_level_btn", "btn_close", "easteregg_found",
                                       "replaylevel_desc", "difficulty_txt", "trophy_img"}) +
                       "} }");
        stage.Name = num::HashedName("salon_03");
        // Five goals serve three difficulties, each taking three in a row: easy 10, 20, 30, normal
        // 20, 30, 40 and hard 30, 40, 50.
        stage.Score1Star = 10;
        stage.Score2Star = 20;
        stage.Score3Star = 30;
        stage.Score4Star = 40;
        stage.Score5Star = 50;
        screen.SetStage(&stage);
    }
    std::vector<std::string> ShownStars() const
    {
        std::vector<std::string> out;
        for (const char* star : {"star_1", "star_2", "star_3"}) {
            if (Shown("replaylevel", star)) out.push_back(star);
        }
        return out;
    }

    // Declared before the screen that is given its address, so it is destroyed after the screen.
    hst::HSTStageInfo stage;
    hst::HSTReplayLevelUI screen;
};

TEST_F(HSTReplayLevelUITest, TheRecordShowsWithTheGoalsOfItsDifficulty)
{
    struct Case {
        const char* what;
        int32_t best;
        int32_t difficulty;
        std::vector<std::string> goals;
        std::vector<std::string> stars;
        float progress;
        const char* encourage;  // null: the gold goal was reached
        const char* difficultyText;
    };
    // The markers are at 1/4, 1/2 and 3/4. On hard 25 is 25 / 30 of the first quarter, 0.2083; 35
    // lies halfway from 30 to 40, 0.375. On normal the same 35 is halfway from silver to gold,
    // 0.625. Above gold the last slope goes on: 45 gives 0.75 + 0.125. A best score of 0 shows the
    // easy goals, although hard was recorded.
    const Case cases[] = {
        {"never played", 0, 2, {"10", "20", "30"}, {}, 0.0f, "encourage_failed_txt", "diff_easy_txt"},
        {"hard, below bronze", 25, 2, {"30", "40", "50"}, {}, 0.2083333f, "encourage_failed_txt", "diff_hard_txt"},
        {"hard, bronze", 35, 2, {"30", "40", "50"}, {"star_1"}, 0.375f, "encourage_1star_txt", "diff_hard_txt"},
        {"normal, silver", 35, 1, {"20", "30", "40"}, {"star_1", "star_2"}, 0.625f, "encourage_2star_txt",
         "diff_normal_txt"},
        {"unknown difficulty, gold", 45, 9, {"20", "30", "40"}, {"star_1", "star_2", "star_3"}, 0.875f, nullptr,
         "diff_normal_txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes over the record of the same stage. The 7 served and 3 lost are the same
        // throughout, so a best score of 0 must make the screen show 0 for both.
        Profile().SetLevelRecord("salon_03", c.best, 7, 3, c.difficulty);
        screen.Show();
        EXPECT_EQ((std::vector<std::string>{Text("replaylevel", "goal_star1"), Text("replaylevel", "goal_star2"),
                                            Text("replaylevel", "goal_star3")}),
                  c.goals);
        EXPECT_EQ(Text("replaylevel", "score_txt2"), std::to_string(c.best));
        EXPECT_EQ(Text("replaylevel", "customers_served_score_txt"), c.best > 0 ? "7" : "0");
        EXPECT_EQ(Text("replaylevel", "customers_lost_score_txt"), c.best > 0 ? "3" : "0");
        EXPECT_EQ(ShownStars(), c.stars);
        EXPECT_NEAR(static_cast<ui::UIProgress*>(Widget("replaylevel", "progress"))->GetProgress(), c.progress, 1e-6f);
        EXPECT_EQ(Text("replaylevel", "difficulty_txt"), c.difficultyText);
        const std::string desc = Text("replaylevel", "replaylevel_desc");
        if (c.encourage) {
            // The missing texts stand for their keys: encouragement, a blank and one of five tips.
            const std::string prefix = std::string(c.encourage) + " tip_";
            // Asserted because substr throws when its start lies past the end of a shorter text.
            ASSERT_EQ(desc.substr(0, prefix.size()), prefix);
            const std::string tip = desc.substr(prefix.size());
            // The tip is not fixed, so only its form is checked: one digit from 1 to 5 and then
            // _txt, such as 3_txt.
            EXPECT_TRUE(tip.size() == 5 && tip[0] >= '1' && tip[0] <= '5' && tip.substr(1) == "_txt") << desc;
        } else {
            // With gold reached there is no encouragement and no tip, just this one text.
            EXPECT_EQ(desc, "try_again_later_txt");
        }
        screen.Hide();
    }
}

TEST_F(HSTReplayLevelUITest, StartClosesTheScreenBeforeItsDelegate)
{
    ScreenAnswers answers;
    screen.SetStartDelegate({&answers, &ScreenAnswers::Start});
    screen.Show();
    // Closing with the close button must not start the level, so the list of calls stays empty.
    Click("replaylevel", "btn_close");
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_TRUE(answers.calls.empty());
    screen.Show();
    // The start button does both: it closes the screen and calls the delegate once, with the
    // button itself.
    Click("replaylevel", "start_level_btn");
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"start:start_level_btn"}));
}

} // namespace
