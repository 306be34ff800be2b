#include "achievement_test_env.h"

#include <cmath>
#include <string>
#include <vector>

using gameflow::AchievementInfo;
using gameflow::AchievementProgress;
using gameflow::Achievements;

namespace {

// Records what the hooks hear.
class RecordingAchievements : public Achievements {
public:
    using Achievements::Achievements;

    void OnCounterChanged(const std::string& name, int32_t value) override
    {
        // The value arrives as it was asked for, so a test can find "n=-3" here while the counter
        // itself reads 0.
        changes.push_back(name + "=" + std::to_string(value));
    }
    void OnCounterWatchAll(const std::vector<AchievementInfo*>& rows, int32_t change) override
    {
        // The change is the requested value minus the stored one: going from 2 to -3 is recorded
        // as -5. Changes pile up over calls, while the row count below speaks for the last call
        // only.
        watchedChanges.push_back(change);
        watchedRows = rows.size();
    }

    std::vector<std::string> changes;
    std::vector<int32_t> watchedChanges;
    size_t watchedRows = 0;
};

class AchievementTriggersTest : public achievementtest::AchievementTest {
protected:
    // The object works on the fixture's tables through pointers, so a later LoadTables changes
    // what the same object sees.
    std::unique_ptr<RecordingAchievements> Make()
    {
        return std::make_unique<RecordingAchievements>(&data, &triggers);
    }
};

// One trigger at a time, its stores set directly (no reports), then evaluated.
TEST_F(AchievementTriggersTest, BoundsOfCountersAndTimers)
{
    struct Case {
        const char* trigger;
        const char* store;  // "c" counter, "a" active timer, "i" inactive timer, "" nothing
        int32_t value;
        bool fires;
    };
    // Counter bounds are inclusive, so 5 meets both CounterAbove and CounterBelow at 5. Timer
    // bounds are strict, so 5 meets neither. A timer at 0 counts as not running, which is why the
    // last case stays false although 0 is above -1.
    const Case cases[] = {
        {"CounterAbove = 'n[5]'", "c", 5, true},
        {"CounterAbove = 'n[5]'", "c", 4, false},
        {"CounterBelow = 'n[5]'", "c", 5, true},
        {"CounterBelow = 'n[5]'", "c", 6, false},
        {"CounterBelow = 'n[5]'", "", 0, true},  // a missing counter is 0
        {"TimerAbove = 'n[5]'", "a", 5, false},
        {"TimerAbove = 'n[5]'", "a", 6, true},
        {"TimerAbove = 'n[5]'", "i", 6, true},
        {"TimerBelow = 'n[5]'", "a", 4, true},
        {"TimerBelow = 'n[5]'", "a", 5, false},
        {"TimerBelow = 'n[5]'", "i", 4, true},
        {"TimerBelow = 'n[5]'", "a", 0, false},  // not running
        {"TimerBelow = 'n[5]'", "", 0, false},
        {"TimerAbove = 'n[-1]'", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + " " + c.store + std::to_string(c.value));
        LoadTables("{ Name = 'win' },", std::string("{ Name = 'win', ") + c.trigger + " },");
        auto a = Make();
        const std::string store = c.store;
        if (store == "c") a->GetStore(Achievements::kStoreCounters).SetKeyword("n", true, c.value, false);
        if (store == "a") a->GetStore(Achievements::kStoreActiveTimers).SetKeyword("n", true, c.value, false);
        if (store == "i") a->GetStore(Achievements::kStoreInactiveTimers).SetKeyword("n", true, c.value, false);
        // Evaluating both answers and awards: the award must already be stored when the call
        // returns.
        EXPECT_EQ(a->EvaluateTrigger(triggers.GetTriggers()[0]), c.fires);
        EXPECT_EQ(a->HasAchievement("win", 1), c.fires);
    }
}

TEST_F(AchievementTriggersTest, CounterReportsAwardAtTheBound)
{
    LoadTables("{ Name = 'shop', Priority = 2 },", "{ Name = 'shop', CounterAbove = 'sales[3]' },");
    auto a = Make();
    a->IncCounter("sales");
    a->IncCounter("sales");
    EXPECT_FALSE(a->HasAchievement("shop", 1));
    a->IncCounter("sales");
    EXPECT_TRUE(a->HasAchievement("shop", 1));
    EXPECT_EQ(a->GetCounter("sales"), 3);
    ASSERT_EQ(a->GetPendingPopups().size(), 1u);
    EXPECT_EQ(a->GetPendingPopups()[0]->name, "shop");
    // Closed once awarded: more sales queue nothing more.
    a->IncCounter("sales");
    EXPECT_EQ(a->GetPendingPopups().size(), 1u);
}

TEST_F(AchievementTriggersTest, LevelsRiseOneTriggerAtATime)
{
    // The number in brackets is the level a trigger awards, and a name without one means level 1.
    // Chef needs a dish count of 1 and then 3; master goes straight to level 2.
    LoadTables("{ Name = 'chef', Levels = 2 }, { Name = 'master' },",
               R"({ Name = 'chef', CounterAbove = 'dish[1]', TriggerIncCounter = 'level_ones' },
                  { Name = 'chef[2]', CounterAbove = 'dish[3]' },
                  { Name = 'master[2]', Achievement = 'chef[3]' },)");
    auto a = Make();
    a->IncCounter("dish");
    EXPECT_EQ(a->GetLevel(data.Find("chef")), 1);
    EXPECT_FALSE(a->HasAchievement("master", 1));  // waits for chef at level 2, not 1 nor 3
    a->IncCounter("dish");
    a->IncCounter("dish");
    std::string suffix;
    EXPECT_EQ(a->GetLevel(data.Find("chef"), &suffix), 2);
    EXPECT_EQ(suffix, "_2");
    // Master asks for chef[3], yet chef goes no higher than 2 here, so this holds only because the
    // condition is met at level 2.
    EXPECT_TRUE(a->HasAchievement("master", 2));
    // The level-1 trigger stays closed at level 2.
    a->SetCounter("dish", 1);
    // A dish count of 1 meets the level-1 bound again. If that trigger fired once more, level_ones
    // would read 2.
    EXPECT_EQ(a->GetCounter("level_ones"), 1);
    EXPECT_EQ(a->GetLevel(data.Find("chef")), 2);
}

TEST_F(AchievementTriggersTest, ExcludedKeywordClosesTrigger)
{
    LoadTables("{ Name = 'pacifist' },",
               "{ Name = 'pacifist', KeywordsEx = 'fought', KeywordsInc = 'finished', CounterBelow = 'hits[0]' },");
    auto a = Make();
    // The excluded keyword has to be there before "finished" is reported, because that report
    // would fire the trigger: hits was never set and so meets the bound of 0.
    a->SetKeyword("fought");
    a->SetKeyword("finished");
    EXPECT_FALSE(a->HasAchievement("pacifist", 1));
    EXPECT_TRUE(a->HasKeyword("fought"));
    EXPECT_FALSE(a->HasKeyword("!fought"));

    // Removing through the store is not a report, so nothing is evaluated here. Setting "finished"
    // again does it, even though that keyword is already held.
    a->GetStore(Achievements::kStoreKeywords).Remove("fought", true, false, false);
    a->SetKeyword("finished");
    EXPECT_TRUE(a->HasAchievement("pacifist", 1));
}

TEST_F(AchievementTriggersTest, CountersStayAtZeroOrAbove)
{
    LoadTables("{ Name = 'low' }, { Name = 'other' },",
               "{ Name = 'low', CounterBelow = 'n[-2]' }, { Name = 'other', CounterAbove = 'n[1]' },");
    auto a = Make();
    a->DecCounter("n");
    EXPECT_EQ(a->GetCounter("n"), 0);
    // A count of 2 awards "other" at once. Both records are then cleared so that only the drop to
    // -3 is left in them.
    a->SetCounter("n", 2);
    a->changes.clear();
    a->watchedChanges.clear();
    a->SetCounter("n", -3);
    EXPECT_EQ(a->GetCounter("n"), 0);
    // The hooks hear the value asked for; the stored 0 is above the bound of -2.
    EXPECT_EQ(a->changes, std::vector<std::string>{"n=-3"});
    EXPECT_EQ(a->watchedChanges, std::vector<int32_t>{-5});
    EXPECT_EQ(a->watchedRows, 2u);
    EXPECT_FALSE(a->HasAchievement("low", 1));
}

TEST_F(AchievementTriggersTest, HiddenAwardKeepsTriggerLevelAndFiresOnce)
{
    // The achievement table is empty, so neither name has a row and both awards are hidden ones.
    LoadTables("", "{ Name = 'secret[2]', KeywordsInc = 'door', TriggerIncCounter = 'fired' },"
                   "{ Name = 'plain', KeywordsInc = 'door' },");
    auto a = Make();
    a->SetKeyword("door");
    a->SetKeyword("door");
    a->SetKeyword("door");
    EXPECT_EQ(a->GetCounter("fired"), 1);
    EXPECT_TRUE(a->HasAchievement("secret", 1));
    EXPECT_TRUE(a->HasAchievement("secret", 2));
    // A level-1 hidden award stores 1, so it does not count as level 2.
    EXPECT_TRUE(a->HasAchievement("plain", 1));
    EXPECT_FALSE(a->HasAchievement("plain", 2));
    EXPECT_TRUE(a->GetPendingPopups().empty());
}

TEST_F(AchievementTriggersTest, FollowUpsRunBeforeTheNextReportOfAFiring)
{
    // "first" raises a counter, then sets a keyword; "second" needs the counter while the
    // keyword is still unset, which holds only when the counter's triggers run in between.
    LoadTables("", R"({ Name = 'first', KeywordsInc = 'go', TriggerIncCounter = 'step', TriggerSetKeyword = 'late' },
                      { Name = 'second', CounterAbove = 'step[1]', KeywordsEx = 'late' },
                      { Name = 'third', Achievement = 'first' },)");
    auto a = Make();
    a->SetKeyword("go");
    EXPECT_TRUE(a->HasAchievement("second", 1));
    // The Achievement condition is met by a hidden award as well, since "first" has no row in the
    // achievement table.
    EXPECT_TRUE(a->HasAchievement("third", 1));
    EXPECT_TRUE(a->HasKeyword("late"));
}

TEST_F(AchievementTriggersTest, SelfFeedingTriggersStopWithAnError)
{
    // Without a current profile nothing is stored, so the trigger never closes and its own
    // report fires it again.
    LoadTables("", "{ Name = 'loop', CounterBelow = 'spin[5]', TriggerIncCounter = 'spin' },");
    profile.current = -1;
    auto a = Make();
    a->IncCounter("spin");
    EXPECT_TRUE(Logged("Achievement triggers still firing after")) << Log();
    // The queue is left empty: the next report works again.
    testsupport::LogCapture::Clear();
    profile.current = 0;
    a->IncCounter("spin");
    // With a profile the award is stored: spin goes to 1, the trigger fires and raises it to 2,
    // and that second report finds the trigger closed.
    EXPECT_TRUE(a->HasAchievement("loop", 1));
    EXPECT_FALSE(Logged("MSG_ERROR")) << Log();
}

TEST_F(AchievementTriggersTest, TimersAdvanceOneWholeSecondPerUpdate)
{
    LoadTables("", "{ Name = 'patient', TimerAbove = 'wait[2]' },");
    auto a = Make();
    a->SetPopupEnabled(false);
    Keywords& active = a->GetStore(Achievements::kStoreActiveTimers);
    active.SetKeyword("wait", true, 1, false);
    active.SetKeyword("other", true, 10, false);
    a->GetStore(Achievements::kStoreInactiveTimers).SetKeyword("paused", true, 4, false);

    // Update adds the frame to a remainder and takes out at most one second, only when more than 1
    // s is there. 2.5 leaves 1.5 and wait goes from 1 to 2; the next call leaves 0.5 and gives 3;
    // 0.5 more makes exactly 1, which does nothing; 0.25 more makes 1.25 and gives 4.
    const struct {
        float frame;
        int32_t wait;
    } steps[] = {{2.5f, 2}, {0.0f, 3}, {0.0f, 3}, {0.5f, 3}, {0.25f, 4}};  // exactly 1 s left is not enough
    for (const auto& step : steps) {
        a->Update(step.frame);
        EXPECT_EQ(active.GetValue("wait", true, false), step.wait) << step.frame;
    }
    EXPECT_EQ(active.GetValue("other", true, false), 13);
    EXPECT_EQ(a->GetStore(Achievements::kStoreInactiveTimers).GetValue("paused", true, false), 4);
    EXPECT_TRUE(a->HasAchievement("patient", 1));
}

TEST_F(AchievementTriggersTest, ProgressTextAndRatio)
{
    LoadTables("{ Name = 'host', Levels = 2 }, { Name = 'twin' }, { Name = 'none' }, { Name = 'done' },",
               R"({ Name = 'host', CounterAbove = 'customers[50]' },
                  { Name = 'host[2]', CounterAbove = 'customers[100]' },
                  { Name = 'twin', CounterAbove = 'a[10], b[4]' },
                  { Name = 'none', KeywordsInc = 'x' },
                  { Name = 'done', CounterAbove = 'd[2]' },)");
    auto a = Make();
    a->GetStore(Achievements::kStoreCounters).SetKeyword("customers", true, 12, false);
    a->GetStore(Achievements::kStoreCounters).SetKeyword("a", true, 3, false);
    a->GetStore(Achievements::kStoreCounters).SetKeyword("b", true, 1, false);
    a->GetStore(Achievements::kStoreCounters).SetKeyword("d", true, 7, false);
    // Each goal gives its own piece of text with a space after it, also the last. Twin's 0.4
    // equals (3 + 1) / 10. Without a counter condition the text is empty and the ratio is -1,
    // which cannot be taken for a progress of 0.
    const struct {
        const char* name;
        const char* text;
        float ratio;
    } cases[] = {
        {"host", "12/50 ", 0.24f},  // only the level being worked towards
        {"twin", "3/10 1/4 ", 0.4f},
        {"none", "", -1.0f},
        {"done", "2/2 ", 1.0f},  // clamped to the goal
    };
    for (const auto& c : cases) {
        std::string text;
        float ratio = 0.0f;
        a->GetProgressText(text, data.Find(c.name), &ratio);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_FLOAT_EQ(ratio, c.ratio) << c.name;
    }
    LoadTables("{ Name = 'host' },", "{ Name = 'host', CounterAbove = 'customers[50]' },");
    std::string text;
    float ratio = 0.0f;
    a->GetProgressText(text, data.Find("host"), &ratio);
    EXPECT_EQ(text, "12/50 ");
    EXPECT_FLOAT_EQ(ratio, 0.24f);
}

// A levelled achievement shows the goal of the next level only, switching as the level is earned.
TEST_F(AchievementTriggersTest, ProgressFollowsTheLevelAcrossItsBoundary)
{
    LoadTables("{ Name = 'host', Levels = 2 },",
               R"({ Name = 'host', CounterAbove = 'customers[50]' },
                  { Name = 'host[2]', CounterAbove = 'customers[100]' },)");
    auto a = Make();
    a->SetPopupEnabled(false);
    a->SetCounter("customers", 49);
    // At 50 the level is earned and the goal moves from 50 to 100, so the ratio drops from 0.98 to
    // 0.5. At 120 the count is cut to the goal, which keeps the ratio at 1.
    const struct {
        int32_t counter;
        int32_t level;
        const char* text;
        float ratio;
    } steps[] = {
        {49, 0, "49/50 ", 0.98f},
        {50, 1, "50/100 ", 0.5f},
        {99, 1, "99/100 ", 0.99f},
        {100, 2, "100/100 ", 1.0f},
        {120, 2, "100/100 ", 1.0f},  // the top level stays shown once earned
    };
    for (const auto& step : steps) {
        a->SetCounter("customers", step.counter);
        std::string text;
        float ratio = 0.0f;
        a->GetProgressText(text, data.Find("host"), &ratio);
        EXPECT_EQ(a->GetLevel(data.Find("host")), step.level) << step.counter;
        EXPECT_EQ(text, step.text) << step.counter;
        EXPECT_FLOAT_EQ(ratio, step.ratio) << step.counter;
    }
}

TEST_F(AchievementTriggersTest, QueryProgressNamesTheNextLevelOneStepAway)
{
    LoadTables("{ Name = 'host', Levels = 2 },",
               "{ Name = 'host', CounterAbove = 'c[10]' }, { Name = 'host[2]', CounterAbove = 'c[20]' },");
    auto a = Make();
    for (int i = 0; i < 19; ++i) a->IncCounter("c");
    AchievementProgress record;
    // Names are matched without regard to case, since the row is called "host".
    record.name = "HOST";
    ASSERT_TRUE(a->QueryProgress(record));
    EXPECT_EQ(record.row, data.Find("host"));
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.maxLevel, 2);
    EXPECT_EQ(record.total, 19);
    EXPECT_EQ(record.goal, 20);
    EXPECT_EQ(record.stepsLeft, 1);
    EXPECT_EQ(record.levelSuffix, "");
    EXPECT_EQ(record.nextSuffix, "_2");
    EXPECT_EQ(record.progressText, "19/20 ");

    AchievementProgress unknown;
    EXPECT_FALSE(a->QueryProgress(unknown));
    unknown.name = "nobody";
    EXPECT_FALSE(a->QueryProgress(unknown));
}

TEST_F(AchievementTriggersTest, AwardsQueueByPriorityAndFireTheEvent)
{
    LoadTables("{ Name = 'low', Priority = 1 }, { Name = 'high', Priority = 5 }, { Name = 'least' },", "");
    auto a = Make();
    // Static because the listener captures nothing and still has to reach the list; it is cleared
    // since it keeps its contents when the test runs again in the same process.
    static std::vector<std::string> heard;
    heard.clear();
    a->GetAwardedEvent().AddListener(this, [](AchievementInfo* row, void*, uint32_t) { heard.push_back(row->name); });
    a->Award(data.Find("low"), 1);
    a->Award(data.Find("high"), 3);
    a->Award(data.Find("least"), 1);
    // A null row is ignored: the queue stays at three and the listener hears nothing.
    a->Award(nullptr, 1);
    ASSERT_EQ(a->GetPendingPopups().size(), 3u);
    // The queue is sorted with the highest priority at the back, whatever the order of the awards.
    // A row without Priority comes before one with 1.
    EXPECT_EQ(a->GetPendingPopups().back()->name, "high");
    EXPECT_EQ(a->GetPendingPopups().front()->name, "least");
    EXPECT_EQ(heard, (std::vector<std::string>{"low", "high", "least"}));
    // A direct award sets the level, even a lower one.
    a->Award(data.Find("high"), 2);
    EXPECT_EQ(a->GetLevel(data.Find("high")), 2);

    a->SetPopupEnabled(false);
    a->ClearProfile(0);
    a->Award(data.Find("low"), 1);
    // Empty means two things: the rows queued earlier went with the two calls above, and an award
    // made while popups are off queues nothing.
    EXPECT_TRUE(a->GetPendingPopups().empty());
}

TEST_F(AchievementTriggersTest, ScopesFollowTheProfileFlags)
{
    LoadTables("{ Name = 'win' },", "");
    auto a = Make();
    a->SetCounter("c", 4);
    a->Award(data.Find("win"), 1);
    profile.current = 1;
    EXPECT_EQ(a->GetCounter("c"), 0);
    EXPECT_FALSE(a->HasAchievement("win", 1));

    // This flag moves both award stores, triggered and hidden, to the shared scope and leaves
    // counters alone. The hidden one can then be set back by itself.
    a->SetTriggeredPerProfile(false);
    EXPECT_TRUE(a->IsStoreLocal(Achievements::kStoreCounters));
    EXPECT_FALSE(a->IsStoreLocal(Achievements::kStoreAchievementsTriggered));
    EXPECT_FALSE(a->IsStoreLocal(Achievements::kStoreHiddenAchievementsTriggered));
    a->SetHiddenPerProfile(true);
    EXPECT_TRUE(a->IsStoreLocal(Achievements::kStoreHiddenAchievementsTriggered));

    a->SetPerProfile(false);
    EXPECT_FALSE(a->GetTriggeredPerProfile());
    a->SetCounter("c", 9);
    profile.current = 0;
    EXPECT_EQ(a->GetCounter("c"), 9);
    a->SetPerProfile(true);
    // The 9 went to the shared scope and did not touch profile 0's own 4, which is seen again once
    // counters are per profile.
    EXPECT_EQ(a->GetCounter("c"), 4);
}

TEST_F(AchievementTriggersTest, ProfileSlotsClearAndDelete)
{
    LoadTables("{ Name = 'win' },", "");
    auto a = Make();
    for (int32_t p = 0; p < 3; ++p) {
        profile.current = p;
        a->SetCounter("slot", p + 1);
    }
    a->Award(data.Find("win"), 1);
    a->DeleteProfileSlot(0);
    EXPECT_TRUE(a->GetPendingPopups().empty());
    profile.current = 0;
    // Deleting slot 0 moves the later ones down: slot 0 now holds the 2 of old slot 1, and slot 1
    // holds the 3 and the award of old slot 2.
    EXPECT_EQ(a->GetCounter("slot"), 2);
    profile.current = 1;
    EXPECT_EQ(a->GetCounter("slot"), 3);
    EXPECT_TRUE(a->HasAchievement("win", 1));
    a->ClearProfile(1);
    EXPECT_EQ(a->GetCounter("slot"), 0);
    EXPECT_FALSE(a->HasAchievement("win", 1));

    a->Award(data.Find("win"), 1);
    a->ResetAchievement("win", true);
    EXPECT_FALSE(a->HasAchievement("win", 1));
    a->SetCounter("x", 1);
    a->ClearAll();
    EXPECT_EQ(a->GetCounter("x"), 0);
}

} // namespace
