// The event manager: loading an event and its actions, progress on the panel, completion and
// its diamond, failure, the level end, and the scripted event actions.
#include "hst/level/hst_event_manager.h"

#include "hst/data/hst_profile.h"
#include "hst/world/hst_action.h"
#include "hst_event_fixture.h"

#include <string>
#include <vector>

using namespace hsttest;

namespace {

class HSTEventManagerTest : public HSTEventTest {
public:
    // Whether Bob was given actions since the last look; his queue is emptied.
    bool BobWasTriggered()
    {
        const bool given = bob->GetCurrentAction() || !bob->GetQueue().empty();
        bob->ClearActionQueue();
        return given;
    }
};

} // namespace

TEST_F(HSTEventManagerTest, AnUnknownEventLeavesTheLevelWithoutOne)
{
    WriteEvents("{ Name = \"party\", InternalLogic = \"full_order[1]\" }");
    EXPECT_FALSE(Start("no_such_event"));
    Events().AddProgress();
    Events().OnFullOrder();
    Events().OnLevelEnd();
    EXPECT_FALSE(Events().IsEventComplete());
    EXPECT_EQ(Score(), 0);
    EXPECT_FALSE(Panel().IsOpen());
}

TEST_F(HSTEventManagerTest, UnknownActionsAreLoggedAndLeftOut)
{
    WriteActions("{ Name = \"wave\", Trigger = \"later\", Actor1 = \"Bob\", Actions1 = \"wait[1]\" }");
    WriteEvents("{ Name = \"party\", EventActions = \"ghost, wave\" }");
    EXPECT_TRUE(Start("party"));
    EXPECT_TRUE(Logged("Invalid event action: ghost")) << Log();
    ASSERT_EQ(Events().GetPendingActions().size(), 1u);
    EXPECT_EQ(Events().GetPendingActions()[0]->Name.GetName(), "wave");
}

// Three steps with two progress props: the props' logics show goals 0 and 1, so only the
// third step marks its goal; it completes and pays the parts and the completion once.
TEST_F(HSTEventManagerTest, ProgressPropsKeepTheirGoalsUntilTheLastStep)
{
    WriteEvents("{ Name = \"goal\", GoalParts = 3, ProgressProps = \"seat_up, table\", PartialScoreValue = 5, "
                "CompletionScoreValue = 50 }");
    Start("goal");
    ASSERT_EQ(Events().GetProgressProps().size(), 2u);
    Events().AddProgress();
    Events().AddProgress();
    EXPECT_EQ(Panel().GetGoalProgress(0), 0.0f);
    EXPECT_EQ(Panel().GetGoalProgress(1), 0.0f);
    EXPECT_FALSE(Events().IsEventComplete());
    Events().AddProgress();
    EXPECT_TRUE(Events().IsCompleted());
    EXPECT_TRUE(Panel().IsShownComplete());
    for (int32_t goal = 0; goal < 3; ++goal) EXPECT_EQ(Panel().GetGoalProgress(goal), 1.0f) << goal;
    EXPECT_EQ(Score(), 3 * 5 + 50);
    // Steps past the goal count for nothing.
    Events().AddProgress();
    EXPECT_EQ(Events().GetProgress(), 3);
    EXPECT_EQ(Score(), 3 * 5 + 50);
}

TEST_F(HSTEventManagerTest, WithoutProgressPropsEachStepMarksItsGoal)
{
    WriteEvents("{ Name = \"goal\", GoalParts = 3, ProgressProps = \"no_such_prop\" }");
    Start("goal");
    EXPECT_TRUE(Events().GetProgressProps().empty());
    Events().AddProgress();
    EXPECT_EQ(Panel().GetGoalProgress(0), 1.0f);
    EXPECT_EQ(Panel().GetGoalProgress(1), 0.0f);
}

TEST_F(HSTEventManagerTest, TheSameProfileEarnsTheDiamondOnce)
{
    WriteEvents("{ Name = \"goal\", CompletionScoreValue = 50 }");
    for (int run = 0; run < 2; ++run) {
        Start("goal");
        Events().AddProgress();
        EXPECT_TRUE(Events().IsCompleted()) << run;
    }
    EXPECT_EQ(static_cast<hsttest::AnsweringGameUI<>*>(level->GetGameUI())->imageFlights, 1);
    EXPECT_TRUE(hst::HSTSaveData::Instance().GetCurrentProfile()->IsLevelComplete("goal"));
    // The score is paid every time.
    EXPECT_EQ(Score(), 2 * (5 + 50));
}

TEST_F(HSTEventManagerTest, FailShowsTheFailureOrClosesQuietly)
{
    WriteEvents("{ Name = \"goal\", GoalParts = 2 }");
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing);
        Start("goal");
        Events().Fail(closing);
        EXPECT_TRUE(Events().IsFinished());
        EXPECT_FALSE(Events().IsCompleted());
        EXPECT_EQ(Panel().IsShownFailed(), !closing);
        EXPECT_EQ(Panel().IsOpen(), !closing);
    }
}

// A click on the badge folds the card away and the next one brings it back; the click still
// goes on to the level; a click beside the badge leaves the card.
TEST_F(HSTEventManagerTest, TheBadgeClickFoldsAndOpensTheCard)
{
    WriteEvents("{ Name = \"goal\", GoalParts = 2 }");
    Start("goal");
    ASSERT_TRUE(Panel().IsOpen());
    Panel().Update(1.05f);
    ASSERT_FALSE(Panel().IsAnimating());
    ASSERT_FALSE(Panel().IsCollapsed());
    const math::Vec2 badge = Panel().GetBadgePosition() + math::Vec2(0.01f, 0.01f);
    level->OnMouseMove(0, {0.1f, 0.5f});
    level->OnClick();
    EXPECT_FALSE(Panel().IsAnimating());
    level->OnMouseMove(0, badge);
    level->OnClick();
    EXPECT_TRUE(Panel().IsAnimating());
    EXPECT_TRUE(Panel().IsCollapsing());
    Panel().Update(1.05f);
    ASSERT_TRUE(Panel().IsCollapsed());
    level->OnClick();
    EXPECT_TRUE(Panel().IsAnimating());
    EXPECT_FALSE(Panel().IsCollapsing());
}

// Goals of holding out complete at the level end; other goals close; STAR_BEFORE stays open.
TEST_F(HSTEventManagerTest, TheLevelEndDecidesByGoal)
{
    struct Case {
        const char* logic;
        bool completed;
        bool finished;
    };
    for (const Case c : {Case{"no_delete", true, true}, Case{"full_order[3]", false, true},
                         Case{"star_before[1, 0.5]", false, false}, Case{"", false, true}}) {
        SCOPED_TRACE(c.logic);
        StartGoal(c.logic);
        Events().OnLevelEnd();
        EXPECT_EQ(Events().IsCompleted(), c.completed);
        EXPECT_EQ(Events().IsFinished(), c.finished);
        EXPECT_EQ(Panel().IsOpen(), c.completed || !c.finished);
    }
}

TEST_F(HSTEventManagerTest, AWrongParameterCountLeavesOnlyTheSteps)
{
    StartGoal("serve_item[towel]", 1);
    EXPECT_TRUE(Logged("Event logic: serve_item needs params : item, count. eg serve_item[mudpack, 5]")) << Log();
    EXPECT_EQ(Events().GetLogic(), nullptr);
    StartGoal("no_such_goal[1]", 1);
    EXPECT_FALSE(Logged("Event logic: no_such_goal")) << Log();
    Events().AddProgress();
    EXPECT_TRUE(Events().IsCompleted());
}

// The first "levelstart" action runs at each level start whatever its conditions say; a
// second one never runs.
TEST_F(HSTEventManagerTest, TheFirstLevelStartActionRunsOncePerStart)
{
    WriteActions("{ Name = \"wave\", Trigger = \"levelstart\", Conditions = \"FLAG[never_set]\", Actor1 = \"Bob\", "
                 "Actions1 = \"wait[1]\" }, "
                 "{ Name = \"cheer\", Trigger = \"levelstart\", Actor1 = \"Cust\", Actions1 = \"wait[1]\" }");
    WriteEvents("{ Name = \"goal\", EventActions = \"wave, cheer\" }");
    cust->ClearActionQueue();
    Start("goal");
    EXPECT_TRUE(BobWasTriggered());
    EXPECT_EQ(cust->GetQueue().size(), 0u);
    ASSERT_EQ(Events().GetPendingActions().size(), 1u);
    Events().OnEnterLevel();
    EXPECT_FALSE(BobWasTriggered());
    Start("goal");
    EXPECT_TRUE(BobWasTriggered());
}

TEST_F(HSTEventManagerTest, TimeMultipleActionsRunAtEachMultipleWhileTheirConditionsHold)
{
    struct Case {
        const char* trigger;
        const char* conditions;
        std::vector<int32_t> runs;
    };
    for (const Case& c : {Case{"time_multiple_of_percent[25]", "NOT_FLAG[stop]", {25, 50, 75, 100}},
                          Case{"time_multiple_of_percent[25]", "FLAG[stop]", {}},
                          Case{"time_multiple_of_percent[0]", "", {}},
                          Case{"time_multiple_of_percent[-5]", "", {}}}) {
        SCOPED_TRACE(c.trigger);
        WriteActions(std::string("{ Name = \"tick\", Trigger = \"") + c.trigger + "\", Conditions = \"" +
                     c.conditions + "\", Actor1 = \"Bob\", Actions1 = \"wait[1]\" }");
        WriteEvents("{ Name = \"goal\", GoalParts = 2, EventActions = \"tick\" }");
        ResetWorld();
        Start("goal");
        std::vector<int32_t> runs;
        for (int32_t percent = 0; percent <= 100; ++percent) {
            Events().OnTimePercent(percent);
            if (BobWasTriggered()) runs.push_back(percent);
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(Logged("time_multiple_of_percent needs a value above 0"), c.trigger[25] != '2') << Log();
    }
}

TEST_F(HSTEventManagerTest, TheCompletionActionRunsOnCompletion)
{
    WriteActions("{ Name = \"bow\", Trigger = \"none\", Actor1 = \"Bob\", Actions1 = \"wait[1]\" }");
    WriteEvents("{ Name = \"goal\", CompletionAction = \"bow\" }");
    Start("goal");
    EXPECT_FALSE(BobWasTriggered());
    Events().AddProgress();
    EXPECT_TRUE(BobWasTriggered());
}

TEST_F(HSTEventManagerTest, TheCountdownRestartsAndPauses)
{
    StartGoal("countdown[10]");
    Events().Tick(4.0f);
    EXPECT_FLOAT_EQ(Events().GetGoalState().countdown.remaining, 6.0f);
    Events().PauseCountdown(true);
    Events().Tick(4.0f);
    EXPECT_FLOAT_EQ(Events().GetGoalState().countdown.remaining, 6.0f);
    Events().RestartCountdown();
    EXPECT_FLOAT_EQ(Events().GetGoalState().countdown.remaining, 10.0f);
    Events().Tick(10.5f);
    EXPECT_TRUE(Events().IsFinished());
    EXPECT_FALSE(Events().IsCompleted());
}

// The customer group reports what it was served and when it is done; the prop reports its
// state changes.
TEST_F(HSTEventManagerTest, GroupsAndPropsReportToTheEvent)
{
    StartGoal("serve_item[tea, 2]", 2);
    group->GetNeeds().push_back("tea");
    EXPECT_TRUE(group->OnService(bob));
    EXPECT_EQ(Events().GetProgress(), 1);

    StartGoal("customer_leave_not_below_heart[2]");
    group->GetPatience().duration = 10.0f;
    group->GetPatience().remaining = 1.0f;
    group->ResetMemberStates("DONE");
    group->SyncState();
    EXPECT_TRUE(Events().IsFinished());
    EXPECT_FALSE(Events().IsCompleted());

    // The time in the old state restarts with each change.
    StartGoal("table_state_time_less[dirty, 3]");
    table->SetState("dirty", 0);
    table->Tick(2.0f);
    table->SetState("clean", 0);
    table->SetState("dirty", 0);
    table->Tick(2.0f);
    Events().Tick(0.0f);
    EXPECT_FALSE(Events().IsFinished());
}
