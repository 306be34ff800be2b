// Score is paid in coins: what each rule pays, how queued coins are released and sounded, when a
// paying group is done, which star goal the score reaches and what the stars pay at the end.
#include "../world/hst_script_fixture.h"
#include "core/keywords.h"
#include "core/timer.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/level/hst_event_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsttest {
namespace {

// Hears what the controller reports.
class RecordingEvents : public hst::HSTEventManager {
public:
    // The events write to one shared log in the order they arrive, so a test can compare a whole
    // sequence and would also notice an extra event.
    void OnStarReached(int32_t star) override { log.push_back("star " + std::to_string(star)); }
    void OnDeliveryCombo(int32_t count) override { log.push_back("row " + std::to_string(count)); }
    void OnQuickDelivery() override { log.push_back("quick"); }
    void OnCashierCombo(int32_t count) override { log.push_back("cashier " + std::to_string(count)); }
    void OnGroupAtRegister(hst::HSTCustomerGroup*) override { log.push_back("register"); }
    std::vector<std::string> log;
};

// Lets a test read which coin sounds were asked for, and in what order, without playing them.
class SoundingController : public hst::HSTController {
public:
    std::vector<std::string> sounds;

protected:
    // Overrides the single step that plays a coin sound, so the choice of the name still runs in
    // the real controller.
    int32_t PlayCoinSound(const std::string& name) override
    {
        sounds.push_back(name);
        return 0;
    }
};

// Without a save store the profile keywords need to be told which profile is current.
class ScoreProfileSource : public ::Keywords::ProfileSource {
public:
    // Index 0 is also the slot in which the tests store and select their profile.
    int32_t GetCurrentProfileIndex() const override { return 0; }
    bool KeepsKeywordsPerProfile() const override { return true; }
    bool ReadsOldKeywordLayout() const override { return false; }
};

// A group whose tip and patience a test sets.
class TippingGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    // Writes the group's own info, so the scale holds for this group alone.
    void SetTipScale(float scale) { info_.TipScale = scale; }
    // Sets patience as a share of a fixed 10 s: each heart stands for 2 s, so 5 hearts are full
    // patience and 4 leave 8 s of 10.
    void SetHearts(int32_t hearts)
    {
        patience_.duration = 10.0f;
        patience_.remaining = 2.0f * static_cast<float>(hearts);
    }
};

// Runs the controller on a clock that moves only when a test moves it. `Fresh` builds the world
// anew and can be called for each case of a table; after it, the pointers taken before are
// replaced by new ones.
class HSTControllerScoreTest : public HSTScriptTest {
public:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        // Bob is the player's own actor, who the full-order bonus is shown over.
        std::string rows = kScriptActorRows;
        // 16 is the length of the text being replaced, so the two have to be changed together.
        // Only the first match is altered, and a missing one throws instead of passing unnoticed.
        rows.replace(rows.find("Groups = \"staff\""), 16, "Groups = \"staff, self\"");
        WriteData(hst::HSTActorData::kFile, "Actors = {" + rows + " }");
        hst::HSTActorData::Instance().Load();
        // The timer reads the `nanoseconds` member through this lambda, and 1e-9 turns its ticks
        // into seconds.
        util::Timer::SetClockForTests([this] { return nanoseconds; }, 1e-9);
        util::Timer::GetTime();
        ::Keywords::SetProfileSource(&profileSource);
        Fresh();
    }
    // A new world at process time 100 s, with the recording controller and event manager.
    void Fresh()
    {
        // Comes first because the level, the table and the customers used below belong to the new
        // world.
        ResetWorld();
        SetClock(100.0);
        // The level works with the controller and the event manager. The fixture keeps plain
        // pointers to look at them and does not delete them.
        controller = new SoundingController;
        level->SetController(controller);
        // The goals the level takes from the stage on normal difficulty.
        SetGoals(100, 1000, 1200);
        events = new RecordingEvents;
        level->SetEventManager(events);
        // The group gets its members and full patience before the controller learns of it. `cust`
        // has a seat and is the member whose state the tests check.
        payer = new TippingGroup(level.get());
        payer->AddMember(cust, seat);
        payer->AddMember(cara);
        payer->SetHearts(5);
        controller->AddCustomerGroup(payer);
    }
    void TearDown() override
    {
        // The clock lambda captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        util::Timer::SetClockForTests(nullptr, 0.0);
        // The save data is shared by the whole process; clearing it keeps a test's profile and
        // money out of the next one.
        hst::HSTSaveData::Instance().Clear();
        ::Keywords::SetProfileSource(nullptr);
        HSTScriptTest::TearDown();
    }

    // Called after `Fresh`, which sets its own goals and would overwrite these.
    void SetGoals(int32_t first, int32_t second, int32_t third)
    {
        level->SetStarGoal(1, first);
        level->SetStarGoal(2, second);
        level->SetStarGoal(3, third);
    }
    // Sets an absolute time and may move the clock back, as the test that starts at 0 after a
    // world at 100 s does.
    void SetClock(double seconds) { nanoseconds = static_cast<uint64_t>(seconds * 1e9); }
    void AddSeconds(double seconds) { nanoseconds += static_cast<uint64_t>(seconds * 1e9); }

    // The amounts of the queued coins, oldest first.
    std::vector<int32_t> QueuedAmounts() const
    {
        // A coin that was released but not yet dropped is still in the queue and is listed too,
        // although its amount is already in the score.
        std::vector<int32_t> out;
        for (const auto& coin : controller->GetCoinQueue()) out.push_back(coin.amount);
        return out;
    }
    // Releases and drops every queued coin, 0.25 s apart.
    void PayOut()
    {
        // The limit of 200 rounds at 0.05 s gives 10 s, enough for about 40 coins, and turns a
        // queue that never empties into a failed check instead of a hang.
        for (int i = 0; i < 200 && !controller->GetCoinQueue().empty(); ++i) {
            controller->TickCoinQueue();
            AddSeconds(0.05);
        }
    }

    // Whole nanoseconds add up without the rounding that float seconds would gather over hundreds
    // of small steps.
    uint64_t nanoseconds = 0;
    ScoreProfileSource profileSource;
    SoundingController* controller = nullptr;
    RecordingEvents* events = nullptr;
    TippingGroup* payer = nullptr;
};

// The same order of 30 pays 45 on difficulty 0, 31 on 1 and 27 on 2, while one heart instead of
// five leaves 6 of the 31. Amounts are whole numbers. A difficulty of 7 is outside the known range
// and pays like 1.
TEST_F(HSTControllerScoreTest, TheOrderPaysItsValueScaledByHeartsAndDifficulty)
{
    struct Case {
        int32_t difficulty;
        int32_t hearts;
        int32_t value;
        int32_t points;
    };
    const Case cases[] = {
        {1, 5, 30, 31}, {0, 5, 30, 45}, {2, 5, 30, 27}, {1, 1, 30, 6},
        // Out of range counts as normal.
        {7, 5, 30, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " / " + std::to_string(c.hearts));
        // A new world for each case, so that score and groups served start from zero and the
        // totals below belong to one order.
        Fresh();
        level->SetDifficulty(c.difficulty);
        payer->SetHearts(c.hearts);
        payer->SetOrderValue(c.value);
        controller->OnGroupReachedRegister(*payer);
        // The second arrival of the same group must add neither a coin nor a served group.
        controller->OnGroupReachedRegister(*payer);
        EXPECT_EQ(QueuedAmounts(), std::vector<int32_t>{c.points}) << "queued once";
        EXPECT_EQ(controller->GetCoinQueue().front().tag, 3);
        EXPECT_EQ(controller->GetScore(), 0) << "paid when the coin is released";
        PayOut();
        EXPECT_EQ(controller->GetScore(), c.points);
        // An order's own coin raises the score but does not count as a bonus gain, unlike the
        // silver coin tested below.
        EXPECT_EQ(controller->GetLastGain(), 0);
        EXPECT_EQ(controller->GetGroupsServed(), 1);
    }
}

// The restart needs the stage to be a challenge and the restart entry to be the name the challenge
// ends up with. The word "challenge" may stand before or after it, but a later named entry such as
// drop_tray takes the name over.
TEST_F(HSTControllerScoreTest, ACheckoutRestartsTheCountdownOnlyOnItsOwnChallenge)
{
    struct Case {
        const char* logic;
        bool restarts;
    };
    const Case cases[] = {
        {"challenge, reset_countdown_on_checkout", true},
        {"reset_countdown_on_checkout, challenge", true},
        {"reset_countdown_on_checkout", false},
        // The challenge's name is its last named entry.
        {"challenge, reset_countdown_on_checkout, drop_tray[20]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        Fresh();
        // A copy, so the shared stage record keeps its logic. The level holds a pointer to this
        // copy.
        hst::HSTStageInfo stage = *level->GetStage();
        stage.Logic = c.logic;
        level->SetStage(&stage);
        // The logic text takes effect when it is applied, so this has to follow the change of
        // stage.
        level->ApplyStageLogic();
        hst::HSTGoalState& goal = events->GetGoalState();
        // Starts at 3 of 8 s and paused, so a restart shows in two places: the time returns to 8
        // and the pause is lifted.
        goal.countdown.duration = 8.0f;
        goal.countdown.remaining = 3.0f;
        goal.countdownPaused = true;
        controller->OnGroupReachedRegister(*payer);
        EXPECT_FLOAT_EQ(goal.countdown.remaining, c.restarts ? 8.0f : 3.0f);
        EXPECT_EQ(goal.countdownPaused, !c.restarts);
        // Takes the stage away from the level before the local copy goes out of scope and the
        // pointer dangles.
        level->SetStage(nullptr);
    }
}

TEST_F(HSTControllerScoreTest, PreferredItemsPaySilverThatAlsoCountsAsBonusGain)
{
    payer->SetTipScale(1.5f);
    payer->SetHearts(4);
    payer->SetPreferredCount(2);
    payer->SetOrderValue(10);
    controller->OnGroupReachedRegister(*payer);
    // The order's coin goes first: 10 at four hearts pays 8. The silver coin follows with 31 for
    // two preferred items at a tip scale of 1.5.
    ASSERT_EQ(QueuedAmounts(), (std::vector<int32_t>{8, 31}));
    EXPECT_EQ(controller->GetCoinQueue()[1].effectName, "fx_silvercoinspin");
    EXPECT_EQ(controller->GetCoinQueue()[1].tag, 25);
    PayOut();
    // Both coins count toward the score, 8 + 31 = 39, while the last gain holds the silver coin's
    // 31 alone.
    EXPECT_EQ(controller->GetScore(), 39);
    EXPECT_EQ(controller->GetLastGain(), 31);
}

// Two bonuses that come separately. The first delivery of a run pays nothing, the next ones 10, 20
// and 30, and it stays at 30 from there. A delivery that took at most 8 s is quick and pays 15.
TEST_F(HSTControllerScoreTest, DeliveriesInARowAndQuickOnesPayTheirBonus)
{
    // Each delivery: the seconds it took, then the coins it queues.
    struct Step {
        // At 8.01 s the delivery is no longer quick, so the 10 it queues comes from being second
        // in the row. On hard, half again of 15 would be 22.5 and is paid as 22.
        float seconds;
        std::vector<int32_t> coins;
    };
    struct Case {
        const char* what;
        int32_t difficulty;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a run", 1, {{9.0f, {}}, {9.0f, {10}}, {9.0f, {20}}, {9.0f, {30}}, {9.0f, {30}}}},
        {"quick at exactly eight seconds", 1, {{8.0f, {15}}, {8.01f, {10}}}},
        {"hard pays half again", 2, {{8.0f, {22}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        level->SetDifficulty(c.difficulty);
        for (const Step& step : c.steps) {
            controller->OnOrderDelivered(*payer, step.seconds);
            EXPECT_EQ(QueuedAmounts(), step.coins) << step.seconds;
            // Empties the queue, so the next step sees its own coins and none of the earlier ones.
            // The run of deliveries goes on regardless.
            PayOut();
        }
    }
    Fresh();
    controller->OnOrderDelivered(*payer, 1.0f);
    controller->OnOrderDelivered(*payer, 9.0f);
    // The first delivery is reported as quick but not as a row, since a row starts with the
    // second.
    EXPECT_EQ(events->log, (std::vector<std::string>{"quick", "row 2"}));
    // A pick-up ends the run.
    ASSERT_TRUE(AddItem("cake"));
    controller->OnOrderDelivered(*payer, 9.0f);
    // Without the pick-up this would be the third delivery of the run; the count begins again at
    // 1.
    EXPECT_EQ(controller->GetDeliveriesInARow(), 1);
}

// One group at the till is no combo: it pays nothing and reports nothing. Two groups pay 10 and
// three pay 20.
TEST_F(HSTControllerScoreTest, FullOrdersAndCashierCombosPayTheirBonus)
{
    struct Case {
        int32_t groups;
        std::vector<int32_t> coins;
    };
    for (const Case& c : {Case{1, {}}, Case{2, {10}}, Case{3, {20}}}) {
        controller->AwardCashierCombo(c.groups, table);
        EXPECT_EQ(QueuedAmounts(), c.coins) << c.groups;
        PayOut();
    }
    EXPECT_EQ(events->log, (std::vector<std::string>{"cashier 2", "cashier 3"}));
    // The queue was emptied by the loop, so the one coin found here is the bonus for the full
    // order.
    controller->AwardFullOrderBonus(*payer);
    EXPECT_EQ(QueuedAmounts(), std::vector<int32_t>{5});
    EXPECT_EQ(controller->GetCoinQueue().front().tag, 26);
}

TEST_F(HSTControllerScoreTest, CoinsLeaveAQuarterSecondApartAndARunSoundsUpToNine)
{
    // Amounts from 1 to 10 add up to 55, and as none is zero, each release changes the score and
    // can be noticed by it.
    for (int32_t i = 1; i <= 10; ++i) controller->QueueScoreCoin("fx_coinspin", {}, i, 0, false);
    std::vector<float> releases;
    // Ten coins a quarter second apart need about 2.5 s; the 400 steps of 0.01 s allow 4 s before
    // the loop gives up.
    for (int i = 0; i < 400 && !controller->GetCoinQueue().empty(); ++i) {
        const size_t before = controller->GetCoinQueue().size();
        const int32_t score = controller->GetScore();
        controller->TickCoinQueue();
        if (controller->GetScore() != score) releases.push_back(util::Timer::GetTime());
        // A tick may drop one coin at most, even when several are waiting.
        EXPECT_LE(before - controller->GetCoinQueue().size(), 1u);
        AddSeconds(0.01);
    }
    EXPECT_EQ(controller->GetScore(), 55);
    ASSERT_EQ(releases.size(), 10u);
    // The small allowance covers float rounding, since the times being subtracted lie around 100
    // s.
    for (size_t i = 1; i < releases.size(); ++i) EXPECT_GE(releases[i] - releases[i - 1], 0.25f - 1e-4f);
    // The sound climbs with each coin of the run and stays at the ninth, so the tenth coin repeats
    // "coin9".
    const std::vector<std::string> sounds = {"coin1", "coin2", "coin3", "coin4", "coin5",
                                             "coin6", "coin7", "coin8", "coin9", "coin9"};
    EXPECT_EQ(controller->sounds, sounds);
}

// Time 0 is a valid moment of release, so a coin's release time being 0 must not be read as not
// released yet. The case at 100 s is the ordinary one to compare with.
TEST_F(HSTControllerScoreTest, ACoinIsPaidOnceWhateverTheClockReadsAtItsRelease)
{
    for (const double start : {0.0, 100.0}) {
        SCOPED_TRACE(start);
        Fresh();
        SetClock(start);
        // Confirms that the timer gives back the start time exactly, without which the case at 0
        // would prove nothing.
        ASSERT_EQ(util::Timer::GetTime(), static_cast<float>(start));
        controller->QueueScoreCoin("fx_coinspin", {}, 7, 0, false);
        controller->QueueScoreCoin("fx_coinspin", {}, 5, 0, false);
        // Ticks within the quarter second neither pay again nor let the next coin go.
        for (int i = 0; i < 3; ++i) controller->TickCoinQueue();
        EXPECT_EQ(controller->GetScore(), 7);
        EXPECT_EQ(controller->sounds, std::vector<std::string>{"coin1"});
        // The first coin is paid but stays in the queue for its quarter second, and that holds the
        // second one back.
        EXPECT_EQ(controller->GetCoinQueue().size(), 2u);
        AddSeconds(0.25);
        controller->TickCoinQueue();
        // Dropping the old coin and releasing the next may take two ticks; if one is enough, the
        // other must change nothing.
        controller->TickCoinQueue();
        EXPECT_EQ(controller->GetScore(), 12);
        EXPECT_EQ(controller->sounds, (std::vector<std::string>{"coin1", "coin2"}));
    }
}

// The quiet time runs from the release of the last coin, not from the moment it left the queue.
// After 1.99 s the next coin continues the run with the second sound, after 2.01 s it starts over
// with the first.
TEST_F(HSTControllerScoreTest, ARunOfCoinsStartsOverOnlyAfterTwoQuietSeconds)
{
    struct Case {
        double quiet;
        const char* sound;
    };
    for (const Case& c : {Case{1.99, "coin2"}, Case{2.01, "coin1"}}) {
        Fresh();
        controller->QueueScoreCoin("fx_coinspin", {}, 1, 0, false);
        controller->TickCoinQueue();
        AddSeconds(0.3);
        controller->TickCoinQueue();
        ASSERT_TRUE(controller->GetCoinQueue().empty());
        // 0.3 s have already passed since the release, so the rest brings the gap to exactly the
        // value in the case.
        AddSeconds(c.quiet - 0.3);
        controller->QueueScoreCoin("fx_coinspin", {}, 1, 0, false);
        controller->TickCoinQueue();
        EXPECT_EQ(controller->sounds.back(), c.sound) << c.quiet;
    }
}

// The group stays in the payment queue until the last of its coins is released. With four hearts a
// preferred item adds a silver coin to wait for; with two it adds none, and the order's coin is
// the last.
TEST_F(HSTControllerScoreTest, AGroupAtTheRegisterPaysOnItsLastCoin)
{
    struct Case {
        const char* what;
        int32_t hearts;
        int32_t preferred;
        size_t coinsToPay;
    };
    const Case cases[] = {
        {"no preferred item", 5, 0, 1},
        {"a preferred item waits for its silver coin", 4, 1, 2},
        {"low patience earns no preferred coin", 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        payer->SetHearts(c.hearts);
        payer->SetPreferredCount(c.preferred);
        payer->SetOrderValue(20);
        // Members and group each have a state of their own, and both are set to waiting, as they
        // would be at the till.
        payer->ResetMemberStates("WAITING_TO_PAY");
        payer->SetState("WAITING_TO_PAY");
        controller->OnGroupReachedRegister(*payer);
        ASSERT_EQ(controller->GetCoinQueue().size(), c.coinsToPay);
        for (size_t coin = 1; coin <= c.coinsToPay; ++coin) {
            EXPECT_TRUE(controller->GetCoinQueue().front().atRegister);
            controller->TickCoinQueue();
            // Being paid happens at the release of the last coin, not when that coin is dropped;
            // the checks therefore come before the clock moves.
            const bool paid = coin == c.coinsToPay;
            EXPECT_EQ(controller->GetPaymentQueue().empty(), paid) << coin;
            EXPECT_EQ(payer->GetMemberState(cust) == num::HashedName("PAID"), paid) << coin;
            // 0.3 s is past the quarter second, so the tick after it can drop the coin and make
            // way for the next.
            AddSeconds(0.3);
            controller->TickCoinQueue();
        }
        // Payment clears what the group owed, so a later visit to the till finds nothing left to
        // charge.
        EXPECT_EQ(payer->GetOrderValue(), 0);
        EXPECT_EQ(payer->GetPreferredCount(), 0);
    }
}

// A till click that comes after the group's last coin but before the group's own state follows
// its members' "PAID" finds it still waiting to pay: it is served once, paid once. It was queued
// again, counted served a second time (the card read "Customers lost: -1") and paid its bonus twice.
TEST_F(HSTControllerScoreTest, AGroupIsServedOnceHoweverOftenTheTillIsClicked)
{
    payer->SetOrderValue(20);
    payer->ResetMemberStates("WAITING_TO_PAY");
    payer->SetState("WAITING_TO_PAY");
    // Each call stands for a click on the till. The second one comes while the group's coin is
    // still queued.
    controller->NotifyCustomerGroups("PAID");
    controller->NotifyCustomerGroups("PAID");
    // A group counts as served when it is queued to pay, before any coin has been released.
    EXPECT_EQ(controller->GetGroupsServed(), 1);
    PayOut();
    // These two lines make sure the test has reached the gap it is about: the members are paid,
    // but the group has not been ticked and still reads as waiting.
    ASSERT_EQ(payer->GetMemberState(cust), num::HashedName("PAID"));
    ASSERT_EQ(payer->GetState(), num::HashedName("WAITING_TO_PAY"));
    const int32_t score = controller->GetScore();
    controller->NotifyCustomerGroups("PAID");
    EXPECT_EQ(controller->GetGroupsServed(), 1);
    EXPECT_TRUE(controller->GetPaymentQueue().empty());
    EXPECT_TRUE(controller->GetCoinQueue().empty());
    PayOut();
    EXPECT_EQ(controller->GetScore(), score);
}

TEST_F(HSTControllerScoreTest, AGroupThatGoesWhileQueuedToPayLeavesTheQueue)
{
    // A group without members, queued first, goes with the next tick.
    auto* leaving = new TippingGroup(level.get());
    // Ahead of the payer in the payment queue, so the payer's payment has to work with a group in
    // front of it that goes away.
    controller->AddCustomerGroup(leaving);
    controller->OnGroupReachedRegister(*leaving);
    payer->SetOrderValue(10);
    payer->ResetMemberStates("WAITING_TO_PAY");
    payer->SetState("WAITING_TO_PAY");
    controller->OnGroupReachedRegister(*payer);
    // Marks the group as finished for the next tick. The pointer is not used after that tick, as
    // the controller drops the group there.
    leaving->SetState("DONE");
    // The tick drops the group, then releases the payer's coin, which pays the payer.
    controller->Tick(0.01f);
    EXPECT_TRUE(controller->GetPaymentQueue().empty());
    EXPECT_EQ(payer->GetMemberState(cust), num::HashedName("PAID"));
}

// A tick looks at the score once and reports one star at most. From 0 to 1100 passes two goals but
// reports star 1; the next tick stays silent, and reaching 1200 gives star 3, so star 2 is never
// heard. An added 0 stands for a tick with an unchanged score.
TEST_F(HSTControllerScoreTest, OneStarIsReportedPerTickAndASkippedOneNever)
{
    struct Step {
        int32_t add;
        const char* report;  // empty: none
    };
    struct Case {
        const char* what;
        int32_t goals[3];
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"one by one",
         {100, 1000, 1200},
         {{99, ""}, {1, "star 1"}, {0, ""}, {900, "star 2"}, {200, "star 3"}, {1000, ""}}},
        {"a jump past two", {100, 1000, 1200}, {{1100, "star 1"}, {0, ""}, {100, "star 3"}}},
        // The level's goals count, not the stage's scores: hard starts at the third.
        {"hard", {1000, 1200, 1500}, {{999, ""}, {1, "star 1"}, {200, "star 2"}, {300, "star 3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        SetGoals(c.goals[0], c.goals[1], c.goals[2]);
        for (const Step& step : c.steps) {
            // Cleared for each step, so a star reported twice would show up as an extra entry in
            // the later step.
            events->log.clear();
            // Adds to the score directly, without coins, so the thresholds are tested apart from
            // the queue's timing.
            controller->AddScore(step.add);
            controller->TickStarThresholds();
            const std::vector<std::string> want = *step.report ? std::vector<std::string>{step.report}
                                                              : std::vector<std::string>{};
            EXPECT_EQ(events->log, want) << controller->GetScore();
        }
    }
}

// Star 1 pays 100, star 2 pays 200 and star 3 pays 300, added up over the stars reached: 300 for
// two and 600 for three. A challenge has one goal and pays the third star's 300 alone. A lost
// level records its score but pays nothing.
TEST_F(HSTControllerScoreTest, StarCashIsPaidOncePerStarAndProfile)
{
    struct Case {
        const char* what;
        const char* logic;
        int32_t score;
        bool won;
        int32_t money;      // after the first end
        int32_t moneyAgain; // after a replay with the same score
    };
    const Case cases[] = {
        {"lost: recorded, unpaid", "", 5000, false, 0, 0},
        {"two stars", "", 1000, true, 300, 300},
        {"three stars", "", 1200, true, 600, 600},
        {"challenge pays the third star only", "challenge", 100, true, 300, 300},
        {"challenge below its goal", "challenge", 99, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.Clear();
        // A new profile in slot 0 for each case, because a star that was already paid to a profile
        // would not pay again.
        ASSERT_NE(save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0), nullptr);
        save.SelectProfile(0);
        hst::HSTStageInfo stage = *level->GetStage();
        stage.Logic = c.logic;
        level->SetStage(&stage);
        level->ApplyStageLogic();
        // On a challenge level the three goals are the first.
        if (level->IsChallenge()) SetGoals(100, 100, 100);
        controller->AddScore(c.score);
        controller->AwardStarCash(c.won);
        hst::HSTProfile* profile = save.GetCurrentProfile();
        EXPECT_EQ(profile->GetMoney(), c.money);
        EXPECT_EQ(controller->GetStarCashEarned(), c.money);
        int32_t served = -1, lost = -1, difficulty = -1;
        // The score is recorded whether or not the level was won, so the lost case also expects
        // its 5000 here.
        EXPECT_EQ(profile->GetLevelRecord("script_stage", served, lost, difficulty), c.score);
        controller->PlayUnlockEffects();
        // The replay reaches the same stars with the same profile: the money stays where it was
        // and nothing counts as earned.
        controller->AwardStarCash(c.won);
        EXPECT_EQ(profile->GetMoney(), c.moneyAgain);
        EXPECT_EQ(controller->GetStarCashEarned(), 0);
        // The level must let go of the stage before this pass ends and the local copy is gone.
        level->SetStage(nullptr);
    }
}

// The day ends while the last payer's coins still wait in the queue (her group already gone):
// they count before the result is recorded and the stars are paid, each once, and she is paid.
TEST_F(HSTControllerScoreTest, CoinsStillQueuedAtTheDaysEndCountBeforeTheResult)
{
    hst::HSTSaveData& save = hst::HSTSaveData::Instance();
    save.Clear();
    ASSERT_NE(save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0), nullptr);
    save.SelectProfile(0);
    // Ten short of the first goal, so it takes the payer's coins to earn the star.
    controller->AddScore(90);
    payer->SetHearts(4);
    payer->SetPreferredCount(1);
    payer->SetOrderValue(20);
    payer->ResetMemberStates("WAITING_TO_PAY");
    payer->SetState("WAITING_TO_PAY");
    controller->OnGroupReachedRegister(*payer);
    // Order 16 and a silver coin of 10, the first let out already.
    ASSERT_EQ(QueuedAmounts(), (std::vector<int32_t>{16, 10}));
    // Releases the order's coin, 90 + 16 = 106. It stays in the queue beside the silver coin, so
    // the end of the day meets one paid and one unpaid coin.
    controller->TickCoinQueue();
    ASSERT_EQ(controller->GetScore(), 106);
    EXPECT_TRUE(controller->HasUnpaidCoins());
    // Settles the queue before it records and pays: the silver coin brings 106 to 116, and the
    // coin of 16 that was already paid is not added again.
    controller->AwardStarCash(true);
    EXPECT_EQ(controller->GetScore(), 116);
    EXPECT_FALSE(controller->HasUnpaidCoins());
    EXPECT_EQ(controller->GetLastGain(), 10);
    // Her last coin was released by the settling, which marks her as paid just as an ordinary tick
    // would.
    EXPECT_EQ(payer->GetMemberState(cust), num::HashedName("PAID"));
    int32_t served = -1, lost = -1, difficulty = -1;
    EXPECT_EQ(save.GetCurrentProfile()->GetLevelRecord("script_stage", served, lost, difficulty), 116);
    EXPECT_EQ(served, 1);
    // The first star was reached by her coins alone; the ticks after pay nothing twice.
    EXPECT_EQ(controller->GetStarCashEarned(), 100);
    // Runs the queue on after the end of the day to show that no settled coin is left to pay a
    // second time.
    PayOut();
    EXPECT_EQ(controller->GetScore(), 116);
}

} // namespace
} // namespace hsttest
