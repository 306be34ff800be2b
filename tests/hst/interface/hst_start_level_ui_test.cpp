// The star bar's mapping between scores and fills, and the screen that introduces a stage.
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_start_level_ui.h"
#include "hst_screen_fixture.h"
#include "ui/ui_progress.h"

#include <string>
#include <vector>

namespace {

using hsttest::HSTScreenTest;
using hsttest::ScreenAnswers;

// A bar from x 0.125 to 0.625 with markers centred at 1/4, 1/2 and 3/4 of it, and an upright
// bar from y 0.75 up to 0.25 with markers at 1/4, 1/2 and its top. Every length is a power of
// two, so the marker fractions are exact.
constexpr const char* kStarBarPanel = R"(Panel = { Name = "bars", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "hbar", Type = "progress", ProgressType = "horz", Pos = { 0.125, 0.5 }, Size = { 0.5, 0.0625 } },
  { Name = "h1", Pos = { 0.2421875, 0.5 }, Size = { 0.015625, 0.0625 } },
  { Name = "h2", Pos = { 0.3671875, 0.5 }, Size = { 0.015625, 0.0625 } },
  { Name = "h3", Pos = { 0.4921875, 0.5 }, Size = { 0.015625, 0.0625 } },
  { Name = "vbar", Type = "progress", ProgressType = "vert", Pos = { 0.75, 0.25 }, Size = { 0.0625, 0.5 } },
  { Name = "v1", Pos = { 0.75, 0.6171875 }, Size = { 0.0625, 0.015625 } },
  { Name = "v2", Pos = { 0.75, 0.4921875 }, Size = { 0.0625, 0.015625 } },
  { Name = "v3", Pos = { 0.75, 0.2421875 }, Size = { 0.0625, 0.015625 } },
} })";

// Loads the bars panel as a popup and keeps its widgets at hand, so the tests pass laid-out
// widgets to the two conversions. A marker's place is its centre measured along its bar: h1 is
// centred at x 0.25, which is (0.25 - 0.125) / 0.5 = 0.25 of hbar, and v1 at y 0.625, which is
// (0.75 - 0.625) / 0.5 = 0.25 of vbar counted from the bottom.
class HSTStarBarTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // The panel must be written before GetPopup asks for it by name.
        WritePanel("bars", kStarBarPanel);
        ASSERT_NE(Popups().GetPopup("bars", false, true), nullptr);
        // The cast gives null unless the panel's Type made a progress widget; the asserts below
        // then end SetUp, and the test body does not run.
        hbar = dynamic_cast<ui::UIProgress*>(Widget("bars", "hbar"));
        vbar = dynamic_cast<ui::UIProgress*>(Widget("bars", "vbar"));
        ASSERT_NE(hbar, nullptr);
        ASSERT_NE(vbar, nullptr);
        for (int i = 0; i < 3; ++i) {
            h[i] = Widget("bars", "h" + std::to_string(i + 1));
            v[i] = Widget("bars", "v" + std::to_string(i + 1));
        }
    }
    // Goals 100, 200 and 400 on the horizontal bar.
    float Fill(int32_t score, bool clamp, bool linear = false, int32_t s2 = 200, int32_t s3 = 400)
    {
        // The first goal is 100 in every call. A one-goal case passes 100 for s2 and s3 as well,
        // so that the three goals are equal.
        return hst::ScoreToBarFraction(score, 100, h[0], s2, h[1], s3, h[2], hbar, clamp, linear);
    }
    int32_t Score(float fraction, bool linear = false, int32_t s2 = 200, int32_t s3 = 400)
    {
        return hst::BarFractionToScore(fraction, 100, h[0], s2, h[1], s3, h[2], hbar, linear);
    }

    ui::UIProgress* hbar = nullptr;
    ui::UIProgress* vbar = nullptr;
    // Borrowed from the loaded popup like the bars, and never deleted here. Index 0 holds marker
    // 1.
    ui::UIWidget* h[3] = {};
    ui::UIWidget* v[3] = {};
};

TEST_F(HSTStarBarTest, ScoresMapOntoTheMarkersAndPastThemAlongTheLastSegment)
{
    struct Case {
        int32_t score;
        bool clamp;
        bool linear;
        float fill;
    };
    // Between two markers the fill grows evenly: 300 is half way from 200 to 400, so the fill is
    // half way from 0.5 to 0.75, which is 0.625. Past 400 the last segment's slope goes on at 0.25
    // per 200 points, so 800 gives 0.75 + 0.5 = 1.25, or 1.0 when clamped. The linear rows follow
    // one line from the empty bar through the third marker: 50 of 100 gives half of 0.75, and 200
    // gives twice 0.75.
    const Case cases[] = {
        {0, false, false, 0.0f},      {50, false, false, 0.125f},  {100, false, false, 0.25f},
        {150, false, false, 0.375f},  {200, false, false, 0.5f},   {300, false, false, 0.625f},
        {400, false, false, 0.75f},   {400, true, false, 0.75f},   {600, false, false, 1.0f},
        {800, false, false, 1.25f},   {800, true, false, 1.0f},
        // One goal, at the third marker.
        {0, false, true, 0.0f},       {50, false, true, 0.375f},   {100, false, true, 0.75f},
        {200, false, true, 1.5f},     {200, true, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.score << (c.clamp ? " clamped" : "") << (c.linear ? " linear" : ""));
        // A challenge level's goals are all the same.
        EXPECT_EQ(Fill(c.score, c.clamp, c.linear, c.linear ? 100 : 200, c.linear ? 100 : 400), c.fill);
    }
}

TEST_F(HSTStarBarTest, FillsMapBackToScoresTruncatedAndPastTheGoldMarkerAtS3PerBar)
{
    struct Case {
        float fill;
        bool linear;
        int32_t score;
    };
    // Below the gold marker this undoes the other mapping and drops the fraction: 0.0999 is 39.96
    // points and reads 39. Past it a whole bar is worth s3 points, so 1.0 gives 400 + 0.25 * 400 =
    // 500, although 600 points were needed to fill the bar. In the linear rows the distance from
    // the marker is what gets truncated: at 0.375 it is -37.5, cut to -37, hence 63 and not 62.
    const Case cases[] = {
        {0.0f, false, 0},     {0.0999f, false, 39},  {0.125f, false, 50},  {0.25f, false, 100},
        {0.375f, false, 150}, {0.5f, false, 200},    {0.625f, false, 300}, {0.75f, false, 400},
        {1.0f, false, 500},   {1.25f, false, 600},
        // One goal at the third marker (0.75), s1 per whole bar either side: an empty bar
        // reads 25, not 0; a full one 125; half way to the marker 100 - 37.5, truncated.
        {0.0f, true, 25},     {0.375f, true, 63},    {0.75f, true, 100},   {1.0f, true, 125},
        {1.5f, true, 175},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fill << (c.linear ? " linear" : ""));
        EXPECT_EQ(Score(c.fill, c.linear, c.linear ? 100 : 200, c.linear ? 100 : 400), c.score);
    }
    // Up to the gold marker the two are inverse but for the truncation; with one goal they meet
    // only at it.
    for (int32_t score = 0; score <= 400; ++score) {
        // Rounding in the float fill can land just under the whole score, and truncation then
        // loses one point. A result above the score, or two below it, is an error.
        const int32_t back = Score(Fill(score, false));
        ASSERT_TRUE(back == score || back == score - 1) << score << " -> " << back;
    }
    // 100 points fill the bar to 0.75, the marker itself, where the distance is zero and the score
    // comes back whole.
    EXPECT_EQ(Score(Fill(100, false, true, 100, 100), true, 100, 100), 100);
}

TEST_F(HSTStarBarTest, TheBarsTypeDecidesItsAxisAndUprightBarsFillFromTheBottom)
{
    struct Case {
        const char* type;
        bool horizontal;
    };
    // Only the two types with "horz" in their name measure along x; the other four, "clock"
    // included, measure along y.
    const Case cases[] = {{"horz", true},   {"fade_horz", true}, {"vert", false},
                          {"fade", false},  {"fade_vert", false}, {"clock", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Both bars get the same type, so in each pass one of them lies along the measured axis
        // and the other across it. The markers of the bar lying across share one coordinate on
        // that axis, do not rise, and give 0.
        hbar->SetFillType(ui::UIProgress::ParseFillType(c.type));
        vbar->SetFillType(ui::UIProgress::ParseFillType(c.type));
        // Measured along the wrong axis the markers coincide, and the bar stays empty.
        EXPECT_EQ(hst::ScoreToBarFraction(100, 100, h[0], 200, h[1], 400, h[2], hbar, false, false),
                  c.horizontal ? 0.25f : 0.0f);
        EXPECT_EQ(hst::ScoreToBarFraction(100, 100, v[0], 200, v[1], 400, v[2], vbar, false, false),
                  c.horizontal ? 0.0f : 0.25f);
        // With a horizontal type the upright markers coincide, so the checks below would have
        // nothing to measure.
        if (c.horizontal) continue;
        // The marker at the top of an upright bar is a full bar.
        EXPECT_EQ(hst::ScoreToBarFraction(400, 100, v[0], 200, v[1], 400, v[2], vbar, false, false), 1.0f);
        // v2 is centred at y 0.5, half way up the bar, so a half-full bar reads the second goal.
        EXPECT_EQ(hst::BarFractionToScore(0.5f, 100, v[0], 200, v[1], 400, v[2], vbar, false), 200);
    }
}

TEST_F(HSTStarBarTest, MissingWidgetsAndGoalsOrMarkersThatDoNotRiseGiveZero)
{
    struct Case {
        const char* what;
        const ui::UIProgress* bar;
        int marker;  // the missing marker, 0 for none
        int32_t s1, s2, s3;
        bool swapMarkers;
        bool linear;
        bool logged;
    };
    // A missing bar or marker gives zero silently, while goals or markers that do not rise are
    // reported. The linear rows keep the three goals equal, as for a challenge level; there
    // equality is no error, but a goal of 0 is.
    const Case cases[] = {
        {"no bar", nullptr, 0, 100, 200, 400, false, false, false},
        {"no second marker", hbar, 2, 100, 200, 400, false, false, false},
        {"no third marker, linear", hbar, 3, 100, 100, 100, false, true, false},
        {"equal goals", hbar, 0, 100, 200, 200, false, false, true},
        {"first goal 0", hbar, 0, 0, 200, 400, false, false, true},
        {"falling goals", hbar, 0, 100, 50, 400, false, false, true},
        {"markers out of order", hbar, 0, 100, 200, 400, true, false, true},
        {"linear goal 0", hbar, 0, 0, 0, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts at the end of the pass must cover this row alone.
        testsupport::LogCapture::Clear();
        const ui::UIWidget* m[3] = {h[0], h[1], h[2]};
        // The marker number counts from 1, the array from 0.
        if (c.marker) m[c.marker - 1] = nullptr;
        if (c.swapMarkers) std::swap(m[0], m[1]);
        // Twice each: a bar read every frame reports its data once.
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(hst::ScoreToBarFraction(150, c.s1, m[0], c.s2, m[1], c.s3, m[2], c.bar, true, c.linear), 0.0f);
            EXPECT_EQ(hst::BarFractionToScore(0.5f, c.s1, m[0], c.s2, m[1], c.s3, m[2], c.bar, c.linear), 0);
        }
        // Each function reports under its own name, so two rounds of both calls leave one line for
        // each of them.
        EXPECT_EQ(CountLogged("ScoreToBarFraction: star goals"), c.logged ? 1u : 0u);
        EXPECT_EQ(CountLogged("BarFractionToScore: star goals"), c.logged ? 1u : 0u);
    }
}

// ---- The start screen ----

constexpr const char* kStartLevelPanel = R"(Panel = { Name = "startlevel", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "bg", Pos = { 0.25, 0.25 }, Size = { 0.5, 0.5 }, Children = {
    { Name = "static", MouseOff = "level_picture" },
    { Name = "star_1" }, { Name = "star_2" }, { Name = "star_3" },
    { Name = "goal_star1" }, { Name = "goal_star2" }, { Name = "goal_star3" },
    { Name = "starmarker1" }, { Name = "starmarker2" },
    { Name = "level_name_txt", Localize = false }, { Name = "easteregg_found" },
    { Name = "start_level_btn" }, { Name = "close_button" },
  } },
} })";

// Gives the screen a level and a stage before it is shown. The stage is declared before the screen
// and so outlives it, which matters because the tests change it after SetStage and expect the next
// Show to pick the change up.
class HSTStartLevelUITest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        WritePanel("startlevel", kStartLevelPanel);
        stage.Name = num::HashedName("salon_01");
        stage.Index = 1;
        // Five different scores, so the three goals on show reveal which of them the difficulty
        // picked. The last is above 999 to bring out the thousands separator.
        stage.Score1Star = 10;
        stage.Score2Star = 20;
        stage.Score3Star = 30;
        stage.Score4Star = 40;
        stage.Score5Star = 1500;
        screen.SetLevel(level.get());
        screen.SetStage(&stage);
    }
    std::vector<std::string> Goals()
    {
        return {Text("startlevel", "goal_star1"), Text("startlevel", "goal_star2"), Text("startlevel", "goal_star3")};
    }

    hst::HSTStageInfo stage;
    hst::HSTStartLevelUI screen;
};

TEST_F(HSTStartLevelUITest, TheGoalsAreThoseOfTheProfilesDifficulty)
{
    struct Case {
        int32_t difficulty;
        std::vector<std::string> goals;
    };
    // The difficulty shifts a window of three over the five scores: 0 takes the first to third, 1
    // the second to fourth, 2 the third to fifth. A value out of range, such as 7, gives the same
    // goals as 1.
    const Case cases[] = {
        {0, {"10", "20", "30"}}, {1, {"20", "30", "40"}}, {2, {"30", "40", "1,500"}}, {7, {"20", "30", "40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        // Set before Show, which fills in the texts; the Hide at the end of the pass lets the next
        // difficulty start from a closed screen.
        Profile().SetDifficulty(c.difficulty);
        screen.Show();
        EXPECT_EQ(Goals(), c.goals);
        EXPECT_EQ(Text("startlevel", "level_name_txt"), "salon_01");
        for (const char* star : {"star_1", "star_2", "star_3"}) EXPECT_FALSE(Shown("startlevel", star)) << star;
        screen.Hide();
    }
}

TEST_F(HSTStartLevelUITest, StagesPast60ShowOnlyTheGoldGoal)
{
    // The two sides of the limit: stage 60 still shows every goal, and 61 is the first to lose the
    // lower two and their markers.
    for (int32_t index : {60, 61}) {
        SCOPED_TRACE(index);
        stage.Index = index;
        screen.Show();
        for (const char* name : {"goal_star1", "goal_star2", "starmarker1", "starmarker2"}) {
            EXPECT_EQ(Shown("startlevel", name), index <= 60) << name;
        }
        EXPECT_TRUE(Shown("startlevel", "goal_star3"));
        screen.Hide();
    }
}

TEST_F(HSTStartLevelUITest, TheMouseMarkComesFromTheProfileAndThePictureFromTheDataFolderOnly)
{
    screen.Show();
    EXPECT_FALSE(Shown("startlevel", "easteregg_found"));
    screen.Hide();
    // The value is filed under the stage's name, so the key here has to match the one given in
    // SetUp.
    Profile().SetLevelValue("salon_01", "mouse_found", 1);
    screen.Show();
    EXPECT_TRUE(Shown("startlevel", "easteregg_found"));
    screen.Hide();

    // An absolute path, one that climbs at once, and one that first enters a folder and then
    // climbs out past the data folder. The last shows that looking at the start of the path is not
    // enough.
    for (const char* picture : {"/etc/passwd", "../secret.png", "img/../../secret.png"}) {
        SCOPED_TRACE(picture);
        stage.LevelUISprite = picture;
        testsupport::LogCapture::Clear();
        screen.Show();
        EXPECT_TRUE(Logged("LevelUISprite " + std::string(picture) + " is outside the data folder")) << Log();
        screen.Hide();
    }
}

TEST_F(HSTStartLevelUITest, StartClosesTheScreenBeforeItsDelegateAndCloseOnlyCloses)
{
    ScreenAnswers answers;
    // Starts as true, so the final check passes only if the delegate ran and found the screen
    // closed.
    bool openWhenStarted = true;
    screen.SetStartDelegate({&answers, std::function<void(int32_t, ui::UIWidget*)>([&](int32_t, ui::UIWidget* w) {
                                 openWhenStarted = screen.IsOpen();
                                 answers.Note("start", w);
                             })});
    screen.Show();
    Click("startlevel", "close_button");
    // Closing by this button leaves the start delegate uncalled.
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_TRUE(answers.calls.empty());
    // Closing dropped the binding; the next Show binds again.
    Click("startlevel", "start_level_btn");
    EXPECT_TRUE(answers.calls.empty());
    screen.Show();
    Click("startlevel", "start_level_btn");
    // Exactly one entry, so neither the earlier click on the closed screen nor the second Show
    // added a call.
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"start:start_level_btn"}));
    EXPECT_FALSE(openWhenStarted);
}

} // namespace
