// Score, patience, flag and level-state actions run from the script fixture's actors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/string_utils.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/world/hst_action_score.h"
#include "hst_action_params.h"
#include "hst_script_fixture.h"

namespace hsttest {
namespace {

// "t_patience[hearts]": the fixture's customer group has that much of a full wait left, in hearts.
class ScoreTestPatienceAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override
    {
        hst::HSTCustomerGroup& group = *GetLevel()->GetController()->GetCustomerGroups().front();
        const float wait = group.GetInfo().WaitCycle;
        group.GetPatience() = math::Counter(wait);
        group.GetPatience().remaining = wait * num::ParseFloatC(params_) / hst::HSTCustomerGroup::kMaxHearts;
        finished_ = true;
        return true;
    }
};

class HSTActionScoreTest : public HSTScriptTest {
protected:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        WriteData(hst::HSTUpgradeEffectData::kFile, R"(UpgradeEffects = {
            { Name = "fast_hands", AffectsWhere = "actors", AffectsWhat = "WalkSpeed", AffectsHow = "scale 1.5" } })");
        hst::HSTUpgradeEffectData::Instance().Load();
        hst::HSTAction::Register("t_patience",
                                 [](hst::HSTActor* a) -> hst::HSTAction* { return new ScoreTestPatienceAction(a); });
    }
};

ScriptRow ScoreRowScore(const std::string& list, int32_t score, int32_t lastGain)
{
    return {list, kScriptFrame, "", [=](HSTScriptTest& t) {
                EXPECT_EQ(t.Controller().GetScore(), score);
                EXPECT_EQ(t.Controller().GetLastGain(), lastGain);
            }};
}

ScriptRow ScoreRowHearts(const std::string& list, int32_t hearts)
{
    return {list, kScriptFrame, "", [=](HSTScriptTest& t) { EXPECT_EQ(t.group->GetPatienceHearts(), hearts); }};
}

// Whether the level's flags hold the name afterwards; a failing check cancels the rest of its
// set, so a set_flag behind it tells the check's answer.
ScriptRow ScoreRowFlag(const std::string& list, const std::string& flag, bool set, const std::string& logged = {})
{
    return {list, kScriptFrame, logged, [=](HSTScriptTest& t) { EXPECT_EQ(t.level->HasFlag(num::HashedName(flag)), set); }};
}

// Bob's timed upgrades afterwards: the seconds each was given.
ScriptRow ScoreRowUpgrades(const std::string& list, const std::vector<float>& seconds, const std::string& logged = {})
{
    return {list, kScriptFrame, logged, [=](HSTScriptTest& t) {
                std::vector<float> given;
                for (const hst::HSTActor::TimedUpgrade& upgrade : t.bob->GetTimedUpgrades()) {
                    EXPECT_EQ(upgrade.id, num::HashedName("fast_hands").GetHash());
                    given.push_back(upgrade.counter.duration);
                }
                EXPECT_EQ(given, seconds);
            }};
}

TEST_F(HSTActionScoreTest, ScriptRows)
{
    RunScriptRows({
        // The last gain is recorded with the flag "1", or when one is recorded already.
        ScoreRowScore("add_score[50]", 50, 0),
        ScoreRowScore("add_score[50, 1]", 50, 50),
        ScoreRowScore("add_score[50, yes]", 50, 0),
        ScoreRowScore("add_score[10, 1], add_score[50]", 60, 50),
        ScoreRowScore("add_score[-5, 1], add_score[0, 1], add_score, add_score[none]", 0, 0),
        // The leader Cust speaks for the group; Cara and Bob, who has none, change nothing. Hearts
        // are counted from the patience rounded to half hearts (2.7 counts as 2.5). The level
        // ticks Cara before Cust and Cust before Bob, so Cara sets the patience up.
        ScoreRowHearts("@Cara, t_patience[2.7], remove_patience, @Cust, remove_patience", 2),
        ScoreRowHearts("@Cara, t_patience[2.7], add_patience, @Cust, add_patience", 4),
        ScoreRowHearts("@Cara, t_patience[2.7], remove_patience, @Bob, remove_patience", 3),
        ScoreRowHearts("@Cust, t_patience[4.6], add_patience", 5),
        ScoreRowHearts("@Cust, t_patience[0.4], remove_patience", 0),
        ScoreRowFlag("@Cust, t_patience[2.5], check_patience[3], set_flag[yes]", "yes", true),
        ScoreRowFlag("@Cust, t_patience[1.5], check_patience[3], set_flag[yes]", "yes", false),
        ScoreRowFlag("@Cust, t_patience[2.5], check_patience, set_flag[yes]", "yes", false),
        ScoreRowFlag("check_patience[0], set_flag[yes]", "yes", false),
        // Flags, in any letter case.
        ScoreRowFlag("set_flag[Door], check_flag[door], set_flag[yes]", "yes", true),
        ScoreRowFlag("check_flag[door], set_flag[yes]", "yes", false),
        ScoreRowFlag("check_notflag[door], set_flag[yes]", "yes", true),
        ScoreRowFlag("set_flag[door], check_notflag[DOOR], set_flag[yes]", "yes", false),
        ScoreRowFlag("set_flag[door_open], set_flag[door_open], unset_flag[DOOR_OPEN]", "door_open", false),
        ScoreRowFlag("unset_flag[door_open], set_flag[door_open]", "door_open", true),
        ScoreRowFlag("check_flag, set_flag[yes]", "yes", false),
        ScoreRowFlag("check_notflag, set_flag[yes]", "yes", true),
        ScoreRowFlag("set_flag, unset_flag, set_flag[yes]", "yes", true),
        // Without an event manager or achievements these only finish.
        ScoreRowFlag("trigger_event_progress, reset_event_countdown, pause_event_countdown, resume_event_countdown, "
             "set_flag[yes]",
             "yes", true, "no event manager"),
        ScoreRowFlag("inc_achieve_counter[served], inc_achieve_counter, set_flag[yes]", "yes", true),
        // Timed upgrades last 1 to 600 seconds.
        ScoreRowUpgrades("temp_upgrade[fast_hands, 0]", {1.0f}),
        ScoreRowUpgrades("temp_upgrade[fast_hands, 1]", {1.0f}),
        ScoreRowUpgrades("temp_upgrade[Fast_Hands, 30.5]", {30.5f}),
        ScoreRowUpgrades("temp_upgrade[fast_hands, 600]", {600.0f}),
        ScoreRowUpgrades("temp_upgrade[fast_hands, 10000]", {600.0f}),
        ScoreRowUpgrades("temp_upgrade[fast_hands, soon]", {1.0f}),
        ScoreRowUpgrades("temp_upgrade[fast_hands, 5], temp_upgrade[fast_hands, 8]", {8.0f}),
        ScoreRowUpgrades("temp_upgrade[fast_hands]", {}, "temp_upgrade[upgrade_effect, duration] needs 2 params"),
        ScoreRowUpgrades("temp_upgrade[fast_hands, 5, 6]", {}, "temp_upgrade[upgrade_effect, duration] needs 2 params"),
        ScoreRowUpgrades("temp_upgrade[slow_feet, 5]", {}, "Unknown upgrade effect : slow_feet"),
    });
}

// As condition terms the checks answer through their start.
TEST_F(HSTActionScoreTest, ChecksAsConditionTerms)
{
    level->SetFlag(num::HashedName("lamp"), true);
    EXPECT_TRUE(bob->EvaluateCondition("check_flag[LAMP]"));
    EXPECT_FALSE(bob->EvaluateCondition("check_notflag[lamp]"));
    EXPECT_TRUE(bob->EvaluateCondition("check_notflag[door]"));
    EXPECT_FALSE(bob->EvaluateCondition("check_patience[1]"));
    EXPECT_TRUE(NoComplaints()) << Log();
}

// Every keyword makes its class; the tools' descriptors of the parameters.
TEST_F(HSTActionScoreTest, KeywordsAndDescriptors)
{
    ExpectParamLabels(bob, {
        {"add_score", {"Score to add", "Silver?"}},
        {"add_patience", {}},
        {"remove_patience", {}},
        {"check_patience", {"Minimum patience"}},
        {"set_flag", {"Flag to (un)set"}},
        {"unset_flag", {"Flag to (un)set"}},
        {"check_flag", {"Flag to check for"}},
        {"check_notflag", {"Flag to check for"}},
        {"trigger_event_progress", {}},
        {"reset_event_countdown", {}},
        {"pause_event_countdown", {}},
        {"resume_event_countdown", {}},
        {"inc_achieve_counter", {"Achievement Counter"}},
        {"temp_upgrade", {}},
    });

    hst::HSTAction* check = hst::HSTAction::CreateFromName("check_patience", bob, "", nullptr);
    check->DescribeParams();
    EXPECT_STREQ(check->GetParamInfo()[0].type, "integer");
    EXPECT_EQ(check->GetParamInfo()[0].defaultValue.integer, 3);
    EXPECT_EQ(check->GetParamInfo()[0].optional, 0);
    delete check;
    hst::HSTAction* score = hst::HSTAction::CreateFromName("add_score", bob, "", nullptr);
    score->DescribeParams();
    EXPECT_STREQ(score->GetParamInfo()[1].type, "boolean");
    delete score;
}

// A timed upgrade works on Bob's copy of his record while its timer runs: once however often it
// is given, undone when it runs out and when Bob is reset.
TEST_F(HSTActionScoreTest, ATimedUpgradeIsAppliedOnceAndUndoneWhenItEndsOrTheActorResets)
{
    ResetWorld();
    const float base = bob->GetInfo().WalkSpeed;
    ASSERT_GT(base, 0.0f);
    bob->AddActions("temp_upgrade[fast_hands, 2], temp_upgrade[fast_hands, 2]", nullptr, false, "timed");
    Step(kScriptFrame);
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, base * 1.5f);
    Step(1.5f);
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, base * 1.5f);
    Step(1.0f);
    EXPECT_TRUE(bob->GetTimedUpgrades().empty());
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, base);

    bob->AddActions("temp_upgrade[fast_hands, 60]", nullptr, false, "timed");
    Step(kScriptFrame);
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, base * 1.5f);
    ASSERT_TRUE(bob->Init(bob->GetData()));
    EXPECT_TRUE(bob->GetTimedUpgrades().empty());
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, base);

    // A cutscene's start resets every actor: the effect goes with its entry.
    bob->AddActions("temp_upgrade[fast_hands, 60]", nullptr, false, "timed");
    Step(kScriptFrame);
    ASSERT_FLOAT_EQ(bob->GetInfo().WalkSpeed, base * 1.5f);
    bob->Reset();
    EXPECT_TRUE(bob->GetTimedUpgrades().empty());
    EXPECT_FLOAT_EQ(bob->GetInfo().WalkSpeed, base);
    EXPECT_TRUE(NoComplaints()) << Log();
}

} // namespace
} // namespace hsttest
