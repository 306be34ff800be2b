// The event panel: the ring's segments, the ten-goal ring, the description card's slide in,
// its folding away by itself and on clicks, the completed-goal count, the finish fade and the
// time bar.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../level/hst_event_fixture.h"
#include "hst/data/hst_event_tables.h"
#include "hst/interface/hst_minigame_prog_widget.h"
#include "hst/interface/hst_minigame_ui.h"
#include "hst_screen_fixture.h"

namespace {

using hsttest::HSTScreenTest;

class HSTMinigameUITest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        WritePanel("eventpanel", hsttest::EventPanelFile());
        info.GoalText = "EVENT_GOAL";
        info.Icon = "event_icon";
        info.GoalParts = 3;
        panel = std::make_unique<hst::HSTMinigameUI>(level.get());
        panel->SetEventInfo(&info);
    }
    void TearDown() override
    {
        panel.reset();
        HSTScreenTest::TearDown();
    }
    ui::UIWidget* Bg() { return Widget("eventpanel", "bg"); }
    hst::HSTMinigameProgWidget* Ring() { return panel->GetRingWidget(); }
    // Ticks in steps of at most 0.1 s.
    void Run(float seconds)
    {
        for (; seconds > 1e-6f; seconds -= 0.1f) panel->Update(std::min(seconds, 0.1f));
    }
    // Shown, slid in and resting expanded.
    void ShowExpanded()
    {
        panel->Show();
        panel->Update(1.05f);
        ASSERT_FALSE(panel->IsAnimating());
        ASSERT_FALSE(panel->IsCollapsed());
    }

    hst::HSTEventInfo info;
    std::unique_ptr<hst::HSTMinigameUI> panel;
};

TEST(HSTMinigameProgWidgetAngles, SegmentsLeaveAnOpeningAtTheBottom)
{
    struct Case {
        int32_t goals;
        float segment;
        std::vector<float> starts;
    };
    const Case cases[] = {
        {1, 280.0f, {220.0f}},
        {3, 90.0f, {220.0f, 315.0f, 410.0f}},
        // Counts beyond the ring's ten are drawn as ten.
        {12, 23.5f, {220.0f, 248.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goals);
        EXPECT_FLOAT_EQ(hst::HSTMinigameProgWidget::SegmentDegrees(c.goals), c.segment);
        for (size_t k = 0; k < c.starts.size(); ++k)
            EXPECT_FLOAT_EQ(hst::HSTMinigameProgWidget::SegmentStart(c.goals, static_cast<int32_t>(k)), c.starts[k]);
    }
    // The last of three segments ends at 500 degrees, that is 140: 280 degrees in all.
    EXPECT_FLOAT_EQ(hst::HSTMinigameProgWidget::SegmentStart(3, 2) + 90.0f - 360.0f, 140.0f);
}

// The angle clockwise from straight up of a point around the centre, in pixels.
float ClockDegrees(const Vertex2D& centre, const Vertex2D& point)
{
    float degrees = std::atan2(point.x - centre.x, -(point.y - centre.y)) * 180.0f / 3.14159265f;
    if (degrees < 0.0f) degrees += 360.0f;
    return degrees;
}

// The signed difference of two angles, -180 to 180.
float AngleBetween(float a, float b) { return std::fmod(a - b + 540.0f, 360.0f) - 180.0f; }

TEST_F(HSTMinigameUITest, TheRingDrawsAFullAndAnEmptyArcPerGoal)
{
    panel->Show();
    ASSERT_NE(Ring(), nullptr);
    EXPECT_EQ(Ring()->GetGoalCount(), 3);
    panel->SetGoalProgress(0, 1.0f);
    panel->SetGoalProgress(1, 0.5f);
    graphics->ClearCalls();
    EXPECT_TRUE(Ring()->Render(true));
    std::vector<RecordingGraphics::Call> arcs;
    for (const auto& call : graphics->GetCalls()) {
        if (call.name == "DrawVertex2D") arcs.push_back(call);
    }
    ASSERT_EQ(arcs.size(), 6u);
    // {start, end} of each arc: full then empty for each goal.
    const float expected[6][2] = {{220, 310}, {310, 310}, {315, 360}, {0, 45}, {50, 50}, {50, 140}};
    for (size_t i = 0; i < arcs.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<Vertex2D>& v = arcs[i].vertices;
        ASSERT_EQ(v.size(), 60u);
        const float from = ClockDegrees(v[0], v[1]);
        const float to = ClockDegrees(v[57], v[59]);
        EXPECT_NEAR(AngleBetween(from, expected[i][0]), 0.0f, 0.5f);
        EXPECT_NEAR(AngleBetween(to, expected[i][1]), 0.0f, 0.5f);
    }

    // A ring without size draws nothing.
    Ring()->SetSize({0.0005f, 0.1f});
    graphics->ClearCalls();
    EXPECT_FALSE(Ring()->Render(true));
    EXPECT_EQ(graphics->CountCalls("DrawVertex2D"), 0u);
}

TEST_F(HSTMinigameUITest, TheRingHoldsTenGoalsAndIgnoresTheEleventh)
{
    info.GoalParts = 12;
    panel->Show();
    ASSERT_NE(Ring(), nullptr);
    EXPECT_EQ(Ring()->GetGoalCount(), 10);
    panel->SetGoalProgress(10, 1.0f);
    panel->SetGoalProgress(11, 1.0f);
    EXPECT_EQ(panel->GetCompletedGoals(), 0);
    EXPECT_EQ(Ring()->GetGoalProgress(10), 0.0f);
    for (int32_t goal = 0; goal < 9; ++goal) panel->SetGoalProgress(goal, 1.0f);
    EXPECT_FALSE(Shown("eventpanel", "minigame_icon_complete"));
    panel->SetGoalProgress(9, 1.0f);
    EXPECT_EQ(panel->GetCompletedGoals(), 10);
    EXPECT_TRUE(Shown("eventpanel", "minigame_icon_complete"));
    EXPECT_FALSE(Shown("eventpanel", "minigame_icon"));
}

TEST_F(HSTMinigameUITest, ShowPlacesTheBadgeAndSlidesTheCardInFromTheLeft)
{
    panel->Show();
    ASSERT_TRUE(panel->IsOpen());
    ui::UIWidget* badge = Widget("eventpanel", "minigame_circle_bg");
    ASSERT_NE(badge, nullptr);
    const math::Vec2 base(1.0f - 1.2f * 0.08f, 0.036f);
    EXPECT_NEAR(badge->GetScreenPosition().x, base.x, 1e-5f);
    EXPECT_NEAR(badge->GetScreenPosition().y, base.y, 1e-5f);
    EXPECT_EQ(Text("eventpanel", "minigame_desc"), "EVENT_GOAL");
    EXPECT_TRUE(Shown("eventpanel", "minigame_icon"));
    EXPECT_FALSE(Shown("eventpanel", "minigame_icon_complete"));
    EXPECT_FALSE(Shown("eventpanel", "minigame_icon_incomplete"));
    EXPECT_TRUE(panel->IsAnimating());
    EXPECT_NEAR(Bg()->GetScreenPosition().x, -0.32f, 1e-5f);

    panel->Update(0.5f);
    EXPECT_NEAR(Bg()->GetScreenPosition().x, 0.5f * (base.x - 0.025f) - 0.32f, 1e-5f);
    EXPECT_NEAR(Bg()->GetScreenPosition().y, base.y, 1e-5f);
    panel->Update(0.51f);
    EXPECT_FALSE(panel->IsAnimating());
    EXPECT_FALSE(panel->IsCollapsed());
    // The right edge rests 0.025 left of the badge.
    EXPECT_NEAR(Bg()->GetScreenPosition().x + 0.32f, base.x - 0.025f, 1e-5f);
}

TEST_F(HSTMinigameUITest, TheCardFoldsAwayAfterFiveSecondsAndTheBadgeBringsItBack)
{
    ShowExpanded();
    Run(4.9f);
    EXPECT_FALSE(panel->IsAnimating());
    Run(0.2f);
    ASSERT_TRUE(panel->IsAnimating());
    EXPECT_TRUE(panel->IsCollapsing());
    const float x = Bg()->GetScreenPosition().x;
    Run(0.5f);
    EXPECT_TRUE(Bg()->IsVisible());
    EXPECT_EQ(Bg()->GetScreenPosition().x, x);  // folding fades, it does not move
    Run(0.6f);
    EXPECT_TRUE(panel->IsCollapsed());
    EXPECT_FALSE(Bg()->IsVisible());
    EXPECT_TRUE(panel->IsOpen());  // the badge stays

    // The ring's click unfolds; a click during the slide changes nothing.
    Click("eventpanel", "_PROG_WIDGET");
    EXPECT_TRUE(panel->IsAnimating());
    EXPECT_FALSE(panel->IsCollapsing());
    EXPECT_TRUE(Bg()->IsVisible());
    panel->Toggle();
    EXPECT_FALSE(panel->IsCollapsing());
    Run(1.05f);
    EXPECT_FALSE(panel->IsCollapsed());

    // The card's own click folds it, the badge's toggle unfolds it again.
    Click("eventpanel", "bg");
    EXPECT_TRUE(panel->IsCollapsing());
    Run(1.05f);
    EXPECT_TRUE(panel->IsCollapsed());
    Click("eventpanel", "bg");  // hidden and folded: nothing
    EXPECT_FALSE(panel->IsAnimating());
    panel->Toggle();
    EXPECT_TRUE(panel->IsAnimating());
    EXPECT_FALSE(panel->IsCollapsing());
    EXPECT_TRUE(Bg()->IsVisible());
}

TEST_F(HSTMinigameUITest, GoalsCountWhenTheyReachOneAndTheLastTurnsTheSlideRound)
{
    panel->Show();
    panel->Update(0.3f);
    ASSERT_TRUE(panel->IsAnimating());
    ASSERT_FALSE(panel->IsCollapsing());
    panel->SetGoalProgress(0, 0.999f);
    EXPECT_EQ(panel->GetCompletedGoals(), 0);
    panel->SetGoalProgress(0, 1.0f);
    panel->SetGoalProgress(0, 1.0f);
    EXPECT_EQ(panel->GetCompletedGoals(), 1);
    panel->SetGoalProgress(1, 1.5f);
    EXPECT_EQ(panel->GetCompletedGoals(), 2);
    EXPECT_FALSE(panel->IsCollapsing());
    panel->SetGoalProgress(2, 1.0f);
    EXPECT_EQ(panel->GetCompletedGoals(), 3);
    EXPECT_TRUE(panel->IsCollapsing());
    EXPECT_TRUE(panel->IsAnimating());
    EXPECT_EQ(panel->GetSlideTimer().remaining, 1.0f);
    EXPECT_TRUE(Shown("eventpanel", "minigame_icon_complete"));

    // Show starts the count afresh.
    panel->Show();
    EXPECT_EQ(panel->GetCompletedGoals(), 0);
    EXPECT_EQ(panel->GetGoalProgress(0), 0.0f);
}

TEST_F(HSTMinigameUITest, WithoutTheEventOrThePanelNothingIsCounted)
{
    // Not shown yet: no ring.
    panel->SetGoalProgress(0, 1.0f);
    EXPECT_EQ(panel->GetCompletedGoals(), 0);
    panel->Show();
    panel->SetEventInfo(nullptr);
    panel->SetGoalProgress(0, 1.0f);
    EXPECT_EQ(panel->GetCompletedGoals(), 0);
}

// The card fades away; the badge stays up with its tick or cross for the rest of the day.
TEST_F(HSTMinigameUITest, TheFinishFadeTakesTheCardAndLeavesTheBadgeWithItsMark)
{
    struct Case {
        bool complete;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.complete);
        panel->Close();
        ShowExpanded();
        if (c.complete) {
            panel->ShowComplete();
        } else {
            panel->ShowFailed();
        }
        EXPECT_EQ(Shown("eventpanel", "minigame_icon_complete"), c.complete);
        EXPECT_EQ(Shown("eventpanel", "minigame_icon_incomplete"), !c.complete);
        panel->Hide();  // ignored during the fade
        EXPECT_TRUE(panel->IsOpen());
        Run(4.9f);
        EXPECT_TRUE(panel->IsOpen());
        EXPECT_TRUE(panel->IsFinishing());
        Run(0.2f);
        EXPECT_TRUE(panel->IsFinished());
        EXPECT_TRUE(panel->IsOpen());
        EXPECT_FALSE(Shown("eventpanel", "bg"));
        EXPECT_TRUE(Shown("eventpanel", "minigame_circle_bg"));
        EXPECT_EQ(Shown("eventpanel", "minigame_icon_complete"), c.complete);
        EXPECT_EQ(Shown("eventpanel", "minigame_icon_incomplete"), !c.complete);
        // A click on the badge brings no card back.
        panel->Toggle();
        panel->Expand(0, nullptr);
        panel->Update(1.0f);
        EXPECT_FALSE(Shown("eventpanel", "bg"));
        EXPECT_TRUE(panel->IsFinished());
    }
    panel->Close();
    EXPECT_FALSE(panel->IsFinished());
    EXPECT_FALSE(panel->IsFinishing());
    EXPECT_EQ(panel->GetFinishFade().remaining, panel->GetFinishFade().duration);
    EXPECT_FALSE(panel->IsOpen());
}

TEST_F(HSTMinigameUITest, TheTimeBarShowsAfterTheTimerUntilTheNextShow)
{
    panel->SetTimerProgress(0.5f);  // nothing held yet
    panel->Show();
    ASSERT_NE(Ring(), nullptr);
    EXPECT_FALSE(Ring()->IsTimerShown());
    panel->SetTimerProgress(0.25f);
    EXPECT_TRUE(Ring()->IsTimerShown());
    EXPECT_FLOAT_EQ(Ring()->GetTimerFraction(), 0.25f);
    panel->Show();
    EXPECT_FALSE(Ring()->IsTimerShown());
}

} // namespace
