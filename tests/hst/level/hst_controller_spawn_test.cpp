#include "../world/hst_world_fixture.h"
#include "core/keywords.h"
#include "core/random.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_item_balancer.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

// A group that is ready whatever the level holds (the framework's own Init refuses the kind
// "lost"): one actor that stays until the test takes it away, the arguments it was given and
// the events the controller hands it.
class SpawnedGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    bool Init(const std::string& name, const std::string& serviceProp) override
    {
        givenName = name;
        givenProp = serviceProp;
        if (name == "lost") return HSTCustomerGroup::Init(name, serviceProp);
        // Every station taken, as the framework's Init finds it in a busy salon.
        if (name == "waiting") {
            noRoom_ = true;
            return false;
        }
        auto* actor = new hst::HSTActor(GetLevel());
        GetLevel()->AddObject(actor);
        AddMember(actor);
        GetLevel()->GetController()->CountGroupEntered();
        return true;
    }
    void OnMemberStateChanged(const num::HashedName& state) override { events.push_back(state.GetName()); }
    // No patience to run out: the group stays as the test sets it.
    void Tick(float) override {}
    std::string givenName;
    std::string givenProp;
    std::vector<std::string> events;
};

// Without a save store the profile keywords need to be told which profile is current.
class FirstProfileSource : public ::Keywords::ProfileSource {
public:
    int32_t GetCurrentProfileIndex() const override { return 0; }
    bool KeepsKeywordsPerProfile() const override { return true; }
    bool ReadsOldKeywordLayout() const override { return false; }
};

class SpawnConfig : public hst::HSTConfig {
public:
    hst::HSTCustomerGroup* CreateCustomerGroup(hst::HSTLevel* level) override { return new SpawnedGroup(level); }
};

class HSTControllerSpawnTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        hst::HSTConfig::SetInstance(&config);
        ::Keywords::SetProfileSource(&profileSource);
        WriteData(hst::HSTCustomerGroupData::kFile, R"(Customers = {
  { Name = "couple", Logic = "sitdown[1]", ServiceProps = "wash_table[1],table[1]" },
  { Name = "pair", Logic = "sitdown[1]", ServiceProps = "table[1]" },
  { Name = "lost", Logic = "wander[1]", ServiceProps = "table[1]" },
  { Name = "picky", Logic = "sitdown[1]", ServiceProps = "wash_table[1]" },
  { Name = "waiting", Logic = "sitdown[1]", ServiceProps = "table[1]" },
})");
        WriteData(hst::HSTCustomerLogicData::kFile, R"(CustomerLogic = { { Name = "sitdown" } })");
        WriteData(hst::HSTStageData::kFile, R"(Stages = {
  { Name = "salon", Index = 1, Time = 10, SpawnInterval = 2, Customers = "couple[1]", ServiceProps = "table",
    Score1Star = 10 },
  { Name = "plain", Index = 2, Time = 10, SpawnInterval = 2, Customers = "pair[1]", ServiceProps = "table" },
  { Name = "broken", Index = 3, SpawnInterval = 2, Customers = "lost[1]", ServiceProps = "table" },
  { Name = "quiet", Index = 4, Customers = "couple[1]", ServiceProps = "table", NoSpawn = 1 },
  { Name = "empty", Index = 5, SpawnInterval = 2, ServiceProps = "table" },
  { Name = "choosy", Index = 6, SpawnInterval = 2, Customers = "picky[1]", ServiceProps = "table" },
  { Name = "full", Index = 7, SpawnInterval = 2, Customers = "waiting[1]", ServiceProps = "table" },
})");
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTCustomerLogicData::Instance().Load();
        hst::HSTStageData::Instance().Load();
        hst::HSTSaveData::Instance().Clear();
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        hst::HSTSaveData::Instance().Clear();
        level.reset();
        hst::HSTConfig::SetInstance(nullptr);
        ::Keywords::SetProfileSource(nullptr);
        HSTWorldTest::TearDown();
    }

    void Start(const std::string& stage)
    {
        level->SetStage(hst::HSTStageData::Instance().Find(stage));
        num::SeedRand15(7);
        Controller().StartLevel(*level);
    }
    size_t Groups() { return Controller().GetCustomerGroups().size(); }
    SpawnedGroup& Group(size_t index)
    {
        return static_cast<SpawnedGroup&>(*Controller().GetCustomerGroups().at(index));
    }
    // Every group's actors leave the level; the level forgets them at the end of its tick.
    void EmptyTheSalon()
    {
        for (const auto& group : Controller().GetCustomerGroups()) {
            for (const auto& member : group->GetMembers()) level->RemoveObject(member.actor);
        }
        level->Tick(0.0f);
    }

    SpawnConfig config;
    FirstProfileSource profileSource;
};

TEST_F(HSTControllerSpawnTest, FirstGroupJustAfterTheStartThenOneAfterEachFullInterval)
{
    Start("salon");
    // Due once more than 0.05 s have gone by.
    level->Tick(0.05f);
    EXPECT_EQ(Groups(), 0u);
    level->Tick(0.001f);
    ASSERT_EQ(Groups(), 1u);
    EXPECT_EQ(Group(0).givenName, "couple");
    // The interval runs from the spawn; its overshoot is dropped.
    level->Tick(1.999f);
    level->Tick(0.001f);
    EXPECT_EQ(Groups(), 1u);
    level->Tick(0.001f);
    EXPECT_EQ(Groups(), 2u);
    // A long frame brings one group, not a burst, and the next waits a full interval.
    level->Tick(7.0f);
    EXPECT_EQ(Groups(), 3u);
    level->Tick(1.9f);
    EXPECT_EQ(Groups(), 3u);
    EXPECT_EQ(Controller().GetGroupsEntered(), 3);
    EXPECT_FLOAT_EQ(Controller().GetSpawnTimer().duration, 2.0f);
}

TEST_F(HSTControllerSpawnTest, NothingComesWithoutStartOrStageOrWhenTheStageSaysNoSpawn)
{
    level->SetStage(hst::HSTStageData::Instance().Find("salon"));
    level->Tick(5.0f);
    EXPECT_EQ(Groups(), 0u);
    Start("quiet");
    level->Tick(5.0f);
    EXPECT_EQ(Groups(), 0u);
    level->SetStage(nullptr);
    Controller().StartLevel(*level);
    EXPECT_FALSE(Controller().IsLevelRunning());
    level->Tick(500.0f);
    EXPECT_EQ(Groups(), 0u);
    EXPECT_FALSE(Controller().IsLevelOver());
}

TEST_F(HSTControllerSpawnTest, AGroupAsksForOneOfItsServicePropsThatTheStageHas)
{
    Start("salon");
    for (int i = 0; i < 5; ++i) ASSERT_NE(Controller().CreateCustomerGroup(), nullptr);
    for (size_t i = 0; i < Groups(); ++i) EXPECT_EQ(Group(i).givenProp, "table");

    // None of the kind's props is in the stage: nothing comes, and the log names level and kind.
    Start("choosy");
    testsupport::LogCapture::Clear();
    EXPECT_EQ(Controller().CreateCustomerGroup(), nullptr);
    EXPECT_TRUE(Logged("No valid service props for level choosy group picky"));
    EXPECT_EQ(Groups(), 0u);
}

// Each due spawn tries 20 times and then reports once; the next try waits a full interval.
TEST_F(HSTControllerSpawnTest, TwentyFailedTriesThenOneErrorPerDueSpawn)
{
    struct Case {
        const char* stage;
        const char* perTry;
    };
    for (const Case c : {Case{"broken", "Invalid customer logic wander in group lost"},
                         Case{"empty", "No valid customer groups for level empty"}}) {
        SCOPED_TRACE(c.stage);
        Start(c.stage);
        testsupport::LogCapture::Clear();
        level->Tick(0.1f);
        EXPECT_EQ(Groups(), 0u);
        EXPECT_EQ(CountLogged(c.perTry), 20u);
        EXPECT_EQ(CountLogged("Failed to create customer group for the level. Please validate the data."), 1u);
        EXPECT_TRUE(Logged("[MSG_ERROR]"));
        level->Tick(1.9f);
        EXPECT_EQ(CountLogged(c.perTry), 20u);
        level->Tick(0.2f);
        EXPECT_EQ(CountLogged(c.perTry), 40u);
    }
}

// A salon with every station taken is no data fault: the due spawn says so quietly and tries
// again an interval later; a kind that fails for another reason among them keeps the error.
TEST_F(HSTControllerSpawnTest, AFullSalonIsNoDataError)
{
    Start("full");
    testsupport::LogCapture::Clear();
    level->Tick(0.1f);
    EXPECT_EQ(Groups(), 0u);
    EXPECT_EQ(CountLogged("No room for a new customer group yet"), 1u);
    EXPECT_FALSE(Logged("Failed to create customer group"));
    EXPECT_FALSE(Logged("[MSG_ERROR]"));

    hst::HSTStageInfo stage = *hst::HSTStageData::Instance().Find("full");
    stage.Customers.clear();
    num::SplitIndexedNames("waiting[1],lost[1]", stage.Customers);
    level->SetStage(&stage);
    Controller().StartLevel(*level);
    testsupport::LogCapture::Clear();
    level->Tick(0.1f);
    EXPECT_EQ(CountLogged("Failed to create customer group for the level. Please validate the data."), 1u);
}

// The balancer remembers the stations of the groups that came in, not of every try: twenty
// tries turned away would otherwise steer the next clients off a station nobody sat at.
TEST_F(HSTControllerSpawnTest, OnlyAGroupThatCameInCountsForItsServiceProp)
{
    struct Case {
        const char* stage;
        size_t groups;
    };
    for (const Case c : {Case{"full", 0u}, Case{"broken", 0u}, Case{"salon", 1u}}) {
        SCOPED_TRACE(c.stage);
        Start(c.stage);
        const hst::HSTItemBalancer* balancer = Controller().GetItemBalancer();
        ASSERT_NE(balancer, nullptr);
        level->Tick(0.1f);
        EXPECT_EQ(Groups(), c.groups);
        const auto& memory = balancer->GetServicePropMemory();
        ASSERT_EQ(memory.size(), c.groups);
        for (const hst::BalancerKeyRecord& record : memory) EXPECT_EQ(record.name, "table");
    }
}

TEST_F(HSTControllerSpawnTest, WeightedKindsFollowTheWeightsAndTheSeed)
{
    WriteData(hst::HSTCustomerGroupData::kFile, R"(Customers = {
  { Name = "a", ServiceProps = "table[1]" }, { Name = "b", ServiceProps = "table[1]" },
})");
    hst::HSTCustomerGroupData::Instance().Load();
    struct Case {
        const char* customers;
        std::vector<std::string> allowed;
        bool everyAllowedComes;
    };
    const Case cases[] = {
        {"a[0],b[5]", {"b"}, true},
        // No weight above 0: every entry is as likely as another.
        {"a[0],b[0]", {"a", "b"}, true},
        {"a[1],b[1000]", {"a", "b"}, false},
    };
    for (const Case& c : cases) {
        hst::HSTStageInfo stage = *hst::HSTStageData::Instance().Find("plain");
        stage.Customers.clear();
        num::SplitIndexedNames(c.customers, stage.Customers);
        level->SetStage(&stage);
        std::vector<std::string> runs[2];
        for (auto& run : runs) {
            num::SeedRand15(11);
            Controller().StartLevel(*level);
            for (int i = 0; i < 100; ++i) {
                ASSERT_NE(Controller().CreateCustomerGroup(), nullptr);
                run.push_back(Group(Groups() - 1).givenName);
            }
        }
        EXPECT_EQ(runs[0], runs[1]) << c.customers;
        for (const std::string& pick : runs[0]) {
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), pick), c.allowed.end()) << c.customers << pick;
        }
        if (c.everyAllowedComes) {
            for (const std::string& name : c.allowed) {
                EXPECT_NE(std::find(runs[0].begin(), runs[0].end(), name), runs[0].end()) << c.customers << name;
            }
        }
        Controller().StartLevel(*level);
        level->SetStage(nullptr);
    }
}

TEST_F(HSTControllerSpawnTest, AGroupGoesInTheTickItsLastActorIsGone)
{
    Start("salon");
    level->Tick(0.1f);
    ASSERT_EQ(Groups(), 1u);
    auto* second = new hst::HSTActor(level.get());
    level->AddObject(second);
    Group(0).AddMember(second);
    // The level forgets a removed actor after the controller's tick: the group goes in the next.
    level->RemoveObject(Group(0).GetMembers().front().actor);
    level->Tick(0.1f);
    level->Tick(0.1f);
    ASSERT_EQ(Groups(), 1u) << "one actor is still in the level";
    level->RemoveObject(second);
    level->Tick(0.1f);
    ASSERT_EQ(Groups(), 1u);
    EXPECT_TRUE(Group(0).GetMembers().empty());
    level->Tick(0.1f);
    EXPECT_EQ(Groups(), 0u);
}

TEST_F(HSTControllerSpawnTest, GroupsAreCountedByStateAndHandedEvents)
{
    Start("salon");
    level->Tick(0.1f);
    level->Tick(2.1f);
    ASSERT_EQ(Groups(), 2u);
    Group(1).SetState("waiting_to_pay");
    EXPECT_EQ(Controller().CountCustomerGroupsInState("WAITING_TO_PAY"), 1);
    EXPECT_EQ(Controller().CountCustomerGroupsInState("START"), 1);
    Controller().NotifyCustomerGroups("paid");
    EXPECT_EQ(Group(0).events, std::vector<std::string>{"paid"});
    EXPECT_EQ(Group(1).events, std::vector<std::string>{"paid"});
}

// At closing time the salon takes no more customers; the level ends once the last group has
// gone, into the profile.
TEST_F(HSTControllerSpawnTest, ClosingTimeStopsSpawningAndTheLastGroupEndsTheLevel)
{
    struct Case {
        int32_t score;
        bool passed;
    };
    // The stage's lowest score is 10; the level's first goal decides.
    for (const Case c : {Case{99, false}, Case{100, true}}) {
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.Clear();
        ASSERT_NE(save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0), nullptr);
        save.SelectProfile(0);
        level = std::make_unique<hst::HSTLevel>();
        level->SetController(new hst::HSTController(level.get()));
        Start("salon");
        for (int32_t star = 1; star <= 3; ++star) level->SetStarGoal(star, star * 100);
        Controller().AddScore(c.score);
        for (int i = 0; i < 19; ++i) level->Tick(0.5f);
        EXPECT_FALSE(Controller().IsSpawningStopped());
        level->Tick(0.5f);
        EXPECT_TRUE(Controller().IsSpawningStopped()) << "the clock's full course is closing time";
        // At 0.5 s, then two seconds after each, the overshoot dropped; none was served.
        const size_t groups = Groups();
        EXPECT_EQ(groups, 4u);
        level->Tick(5.0f);
        EXPECT_EQ(Groups(), groups);
        EXPECT_FALSE(Controller().IsLevelOver()) << "the level waits for its last group";
        EmptyTheSalon();
        level->Tick(0.1f);
        ASSERT_TRUE(Controller().IsLevelOver());
        hst::HSTProfile* profile = save.GetCurrentProfile();
        int32_t served = -1, lost = -1, difficulty = -1;
        EXPECT_EQ(profile->GetLevelRecord("salon", served, lost, difficulty), c.score);
        EXPECT_EQ(served, 0);
        EXPECT_EQ(lost, 4);
        EXPECT_EQ(profile->GetHighestStageUnlocked(), c.passed ? 2 : 1) << "a won level opens the next";
        EXPECT_EQ(profile->GetMoney(), c.passed ? 100 : 0) << "and pays its first star";

        // Over is over: no more groups, no second record.
        Controller().AddScore(100);
        level->Tick(5.0f);
        EXPECT_EQ(Groups(), 0u);
        EXPECT_EQ(profile->GetHighScore("salon"), c.score);
    }
}

TEST_F(HSTControllerSpawnTest, WithoutAProfileTheEndIsLoggedAndTheLevelStillEnds)
{
    Start("salon");
    level->Tick(10.5f);
    EmptyTheSalon();
    level->Tick(0.1f);
    EXPECT_TRUE(Controller().IsLevelOver());
    EXPECT_TRUE(Logged("the result of salon is not kept"));
}

} // namespace
} // namespace hsttest
