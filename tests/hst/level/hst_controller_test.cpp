/*
 * Checks the controller's rules against exact numbers: the values scaled by difficulty, the state
 * Reset restores, the payment queue, the repicking of service props, the clock dial and the texts
 * and colours it hands out. The fixture installs a config whose factories supply a one-actor group
 * and a balancer with a settable answer, so that creating a group runs the controller's own code
 * with predictable parts. Tests that need a stage call UseStage first, since the controller takes
 * the stage's values over on Reset. The controller is then driven directly or through the level's
 * tick, which also clears away removed actors.
 */
#include "../world/hst_world_fixture.h"
#include "core/constants.h"
#include "core/random.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_item_balancer.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace hsttest {
namespace {

// A group with one actor, ready whatever the level holds.
class ControllerGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    // The base Init is not called, so neither the kind's logic nor the stations in the level can
    // turn the group away. The prop is kept so that a test can compare it with what the balancer
    // remembered.
    bool Init(const std::string&, const std::string& serviceProp) override
    {
        givenProp = serviceProp;
        actor = new hst::HSTActor(GetLevel());
        GetLevel()->AddObject(actor);
        AddMember(actor);
        return true;
    }
    // Left empty so that a group changes only when a test changes it, even while the level is
    // ticked.
    void Tick(float) override {}
    hst::HSTActor* actor = nullptr;
    std::string givenProp;
};

// A balancer that rejects every service prop as often as told, and counts the questions.
class RejectingBalancer : public hst::HSTItemBalancer {
public:
    // The answer is the same for every prop, so the number of questions depends on the
    // controller's repick loop and not on which prop was drawn.
    int32_t GetServicePropRejectChance(const num::HashedName&) override
    {
        ++asked;
        return chance;
    }
    int32_t chance = 100;
    int32_t asked = 0;
};

class ControllerConfig : public hst::HSTConfig {
public:
    // The casts to ControllerGroup and RejectingBalancer in the tests are unchecked and hold only
    // while these two factories return those types.
    hst::HSTCustomerGroup* CreateCustomerGroup(hst::HSTLevel* level) override { return new ControllerGroup(level); }
    hst::HSTItemBalancer* CreateItemBalancer() override { return new RejectingBalancer; }
};

// Lets a test queue a group at the register.
class QueueingController : public hst::HSTController {
public:
    using HSTController::HSTController;
    // Appends straight to the queue, whatever state the group is in. The queue holds plain
    // pointers, so a group that is deleted must also be taken out of it.
    void QueueForPayment(hst::HSTCustomerGroup* group) { paymentQueue_.push_back(group); }
};

class HSTControllerRulesTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        hst::HSTConfig::SetInstance(&config);
        WriteData(hst::HSTCustomerGroupData::kFile, R"(Customers = {
  { Name = "one", ServiceProps = "table[1]" },
  { Name = "two", ServiceProps = "table[1],counter[1]" },
})");
        WriteData(hst::HSTStageData::kFile, R"(Stages = {
  { Name = "ten", Index = 1, Time = 120, SpawnInterval = 10, MaxItems = 6, Customers = "one[1]",
    ServiceProps = "table,counter" },
  { Name = "wide", Index = 2, Time = 30, MaxItems = 7, Customers = "two[1]", ServiceProps = "table,counter" },
})");
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTStageData::Instance().Load();
        // A new level is made once the config is installed, and its controller is the subclass
        // that can queue groups.
        level = std::make_unique<hst::HSTLevel>();
        controller = new QueueingController(level.get());
        level->SetController(controller);
        // Messages logged while the tables load must not count in a test's log checks.
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The level goes first, while the config that supplied its groups and balancer is still
        // installed.
        level.reset();
        hst::HSTConfig::SetInstance(nullptr);
        HSTWorldTest::TearDown();
    }
    void UseStage(const std::string& name)
    {
        // The stage has to be set before Reset, which reads capacity, level time and spawn
        // interval from it.
        level->SetStage(hst::HSTStageData::Instance().Find(name));
        controller->Reset();
    }
    // Looked up at every use instead of being stored, so no test depends on Reset keeping the same
    // balancer object.
    RejectingBalancer& Balancer() { return static_cast<RejectingBalancer&>(*controller->GetItemBalancer()); }

    ControllerConfig config;
    QueueingController* controller = nullptr;
};

// Values outside 0..2 come from a profile that was written wrong: they play as normal.
TEST_F(HSTControllerRulesTest, DifficultyScalesTheRulesAndOutOfRangeReadsAsNormal)
{
    struct Case {
        int32_t difficulty;
        float interval;
        float patience;
        float orderFactor;
        float preferredFactor;
        int32_t refills;
    };
    // Stage "ten" has an interval of 10, which becomes 8, 10 and 12 for difficulties 0, 1 and 2.
    // The last three rows repeat the row for 1, which rules out other readings: clamping would
    // turn 3 into 2 and give 12, and wrapping would turn 6 into 0 and give 8.
    const Case cases[] = {
        {0, 8.0f, 1.0f, 1.5f, 1.1f, 6},     {1, 10.0f, 0.79f, 1.05f, 1.1f, 5}, {2, 12.0f, 0.79f, 0.9f, 1.25f, 4},
        {-1, 10.0f, 0.79f, 1.05f, 1.1f, 5}, {3, 10.0f, 0.79f, 1.05f, 1.1f, 5}, {6, 10.0f, 0.79f, 1.05f, 1.1f, 5},
    };
    UseStage("ten");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        // There is no Reset after this, so the getters must follow the level's current difficulty
        // when they are called.
        level->SetDifficulty(c.difficulty);
        EXPECT_FLOAT_EQ(controller->GetSpawnInterval(), c.interval);
        EXPECT_FLOAT_EQ(controller->GetStartingPatience(), c.patience);
        EXPECT_FLOAT_EQ(controller->GetOrderScoreFactor(), c.orderFactor);
        EXPECT_FLOAT_EQ(controller->GetPreferredItemFactor(), c.preferredFactor);
        EXPECT_EQ(controller->GetDefaultRefillCount(), c.refills);
    }
}

TEST_F(HSTControllerRulesTest, AStartingPatienceOverrideAboveZeroWinsOverTheDifficulty)
{
    level->SetDifficulty(2);
    // Zero and negative values mean that no override is set. 1.0 is a real override and must not
    // be taken for a neutral value.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {0.0f, 0.79f}, {-1.0f, 0.79f}, {1.0f, 1.0f}};
    for (const auto& [override, expected] : cases) {
        controller->SetStartingPatience(override);
        EXPECT_FLOAT_EQ(controller->GetStartingPatience(), expected) << override;
    }
    controller->SetStartingPatience(0.5f);
    controller->Reset();
    EXPECT_FLOAT_EQ(controller->GetStartingPatience(), 0.79f) << "Reset clears the override";
}

TEST_F(HSTControllerRulesTest, OneRequestedItemIsTwoOrThreeAndOtherCountsStand)
{
    num::SeedRand15(3);
    std::set<int32_t> seen;
    for (int i = 0; i < 50; ++i) seen.insert(controller->GetOrderItemCount(1));
    // Comparing the whole set catches a stray 1 or 4 as well as a 2 or 3 that never comes.
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3}));
    for (const int32_t requested : {0, 2, 4, 9}) EXPECT_EQ(controller->GetOrderItemCount(requested), requested);
}

TEST_F(HSTControllerRulesTest, ResetTakesTheStageAndBringsTheFirstGroupAtOnce)
{
    UseStage("ten");
    level->Tick(0.0f);
    ASSERT_NE(controller->CreateCustomerGroup(), nullptr);
    // Taken before Reset because the group is gone afterwards. The actor is only marked then and
    // can still be read, as the level has not ticked since.
    hst::HSTActor* member = static_cast<ControllerGroup&>(*controller->GetCustomerGroups().front()).actor;
    controller->StopSpawning();
    controller->SetStartingPatience(0.5f);
    Balancer().RecordServicePropChoice(num::HashedName("table"));

    controller->Reset();
    EXPECT_TRUE(controller->GetCustomerGroups().empty());
    EXPECT_TRUE(member->IsMarkedForRemoval()) << "a group's actors go with it";
    EXPECT_TRUE(Balancer().GetServicePropMemory().empty());
    EXPECT_FALSE(controller->IsSpawningStopped());
    EXPECT_EQ(controller->GetInventoryCapacity(), 6);
    EXPECT_FLOAT_EQ(controller->GetLevelTimer().duration, 120.0f);
    EXPECT_FLOAT_EQ(controller->GetLevelTimer().remaining, 120.0f);
    EXPECT_FLOAT_EQ(controller->GetSpawnTimer().duration, 10.0f);
    // Only the first wait is short. The duration stays at 10, so later groups come at the stage's
    // interval.
    EXPECT_FLOAT_EQ(controller->GetSpawnTimer().remaining, 0.05f);
    EXPECT_FALSE(Logged("[MSG_BADDATA]"));

    // Six slots are all there are.
    UseStage("wide");
    EXPECT_EQ(controller->GetInventoryCapacity(), 6);
    EXPECT_TRUE(Logged("MaxItems 7 of stage wide is more than the 6 inventory slots"));
}

TEST_F(HSTControllerRulesTest, StopSpawningKeepsTheTimerRunningAndNoGroupComes)
{
    UseStage("ten");
    controller->StopSpawning();
    controller->Tick(0.1f);
    EXPECT_TRUE(controller->GetCustomerGroups().empty());
    // With no spawn to rewind it, the timer runs past zero: 0.05 - 0.1 leaves -0.05.
    EXPECT_FLOAT_EQ(controller->GetSpawnTimer().remaining, 0.05f - 0.1f);
    EXPECT_FLOAT_EQ(controller->GetLevelTimer().remaining, 120.0f - 0.1f);
}

TEST_F(HSTControllerRulesTest, AGroupDeletedWhileQueuedForPaymentLeavesTheQueue)
{
    UseStage("ten");
    hst::HSTCustomerGroup* first = controller->CreateCustomerGroup();
    hst::HSTCustomerGroup* second = controller->CreateCustomerGroup();
    ASSERT_NE(second, nullptr);
    controller->QueueForPayment(first);
    controller->QueueForPayment(second);
    level->RemoveObject(static_cast<ControllerGroup*>(first)->actor);
    // Two ticks are needed. The level drops the removed actor at the end of its own tick, after
    // the controller has had its turn, so the controller finds the group empty only on its next
    // tick.
    level->Tick(0.0f);
    controller->Tick(0.0f);
    ASSERT_EQ(controller->GetCustomerGroups().size(), 1u);
    EXPECT_EQ(controller->GetPaymentQueue(), std::vector<hst::HSTCustomerGroup*>{second});
    controller->Reset();
    EXPECT_TRUE(controller->GetPaymentQueue().empty());
}

// A balancer that rejects every pick gets 20 draws; the last pick stands and is logged.
TEST_F(HSTControllerRulesTest, TheServicePropRepickEndsAfterTwentyDraws)
{
    // Kind "two" can use both table and counter, and the stage has both. The balancer is consulted
    // only when there is such a choice.
    UseStage("wide");
    num::SeedRand15(5);
    hst::HSTCustomerGroup* group = controller->CreateCustomerGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Balancer().asked, 20);
    EXPECT_EQ(CountLogged("rejected picks for group two"), 1u);
    // Twenty draws leave one record, for the prop the group was really given; the rejected picks
    // are not remembered.
    ASSERT_EQ(Balancer().GetServicePropMemory().size(), 1u);
    EXPECT_EQ(Balancer().GetServicePropMemory().front().name, static_cast<ControllerGroup*>(group)->givenProp);

    // One prop left to pick: the balancer is not asked.
    UseStage("ten");
    Balancer().asked = 0;
    ASSERT_NE(controller->CreateCustomerGroup(), nullptr);
    EXPECT_EQ(Balancer().asked, 0);

    // A chance of 0 keeps the first pick.
    UseStage("wide");
    Balancer().chance = 0;
    Balancer().asked = 0;
    ASSERT_NE(controller->CreateCustomerGroup(), nullptr);
    EXPECT_EQ(Balancer().asked, 1);
}

TEST_F(HSTControllerRulesTest, TheClockDialShowsTwelveHoursOverTheLevel)
{
    UseStage("ten");
    struct Case {
        float remaining;
        int32_t hours;
        int32_t minutes;
    };
    // Twelve hours over 120 s make 10 s an hour. With 112.5 s left, 7.5 s have gone, which is
    // 0:45. With 0.1 s left the dial stands at 11.99 hours, and the minutes are cut to 59, not
    // rounded up to 12:00. Past the end it stops at 12:00.
    for (const Case c : {Case{120.0f, 0, 0}, Case{90.0f, 3, 0}, Case{112.5f, 0, 45}, Case{0.1f, 11, 59},
                         Case{-5.0f, 12, 0}}) {
        controller->GetLevelTimer().remaining = c.remaining;
        int32_t hours = -1, minutes = -1;
        controller->GetClockTime(hours, minutes);
        EXPECT_EQ(hours, c.hours) << c.remaining;
        EXPECT_EQ(minutes, c.minutes) << c.remaining;
    }
}

// Without a string table each text is its key.
TEST_F(HSTControllerRulesTest, AKindIsDescribedByItsPatienceTipAndCats)
{
    struct Case {
        float wait;
        float tip;
        const char* likes;
        const char* dislikes;
        std::u16string text;
    };
    // The first two rows sit either side of a border: 100 and 0.8 already belong to the higher
    // band. A cat both liked and disliked reads as liked, and a liked dog adds no line. The tip
    // line ends with a line break even when no cat line follows.
    const Case cases[] = {
        {99.9f, 0.79f, "", "", u"txt_verylow_patience\ntxt_verylow_tip\n"},
        {100.0f, 0.8f, "cat", "cat", u"txt_low_patience\ntxt_low_tip\ntxt_like_cat"},
        {125.0f, 1.0f, "dog", "cat", u"txt_average_patience\ntxt_average_tip\ntxt_dislike_cat"},
        {150.0f, 1.2f, "", "", u"txt_high_patience\ntxt_high_tip\n"},
        {200.0f, 1.5f, "", "", u"txt_veryhigh_patience\ntxt_veryhigh_tip\n"},
    };
    for (const Case& c : cases) {
        hst::HSTCustomerGroupInfo kind;
        kind.WaitCycle = c.wait;
        kind.TipScale = c.tip;
        num::SplitNames(c.likes, kind.Likes);
        num::SplitNames(c.dislikes, kind.Dislikes);
        // The old text must be replaced, not added to.
        std::u16string text = u"old";
        controller->GetCustomerDescription(text, kind);
        EXPECT_EQ(text, c.text) << c.wait << " " << c.tip;
    }
}

// Colours keep every bit of their 32; a float would round the low byte away.
TEST_F(HSTControllerRulesTest, ColourConstantsKeepTheirLowBytes)
{
    // Near 4279383089 a float moves in steps of 256, so the final 0x31 would be lost. The fraction
    // is cut off, as rounding 16777215.9 up would give 0x01000000, and -1 wraps to all bits set.
    WriteData(script::ScriptConstants::kFileName, R"(Constants = {
  { Name = "C_OPAQUE", Data = 4279383089 },
  { Name = "C_CLEAR", Data = 0 },
  { Name = "C_FRACTION", Data = 16777215.9 },
  { Name = "C_NEGATIVE", Data = -1 },
})");
    // Makes the next read use the constants just written; the second call below keeps them out of
    // later tests.
    script::ScriptConstants::ResetForTests();
    EXPECT_EQ(hst::HSTController::ReadColourConstant("C_OPAQUE"), 0xFF123431u);
    // A stored 0 is a value, so the fallback must not replace it. Only a missing name gets the
    // fallback.
    EXPECT_EQ(hst::HSTController::ReadColourConstant("C_CLEAR", 0xFFFFFFFFu), 0u);
    EXPECT_EQ(hst::HSTController::ReadColourConstant("C_FRACTION"), 0x00FFFFFFu);
    EXPECT_EQ(hst::HSTController::ReadColourConstant("C_NEGATIVE"), 0xFFFFFFFFu);
    EXPECT_EQ(hst::HSTController::ReadColourConstant("C_MISSING", 0x80808080u), 0x80808080u);
    script::ScriptConstants::ResetForTests();
}

} // namespace
} // namespace hsttest
