/*
 * Drives a level's controller by ticking the level and checks which customer groups come in, when
 * they leave, how they are counted and how the stage ends. The fixture writes small group, logic
 * and stage tables, loads them into the shared data instances and installs a config whose groups
 * record what they are given. A test then sets a stage, starts the controller and ticks; without a
 * start and a stage no group arrives. Once the stage's time has passed, score and counts go into
 * the current profile, if there is one.
 */
#include "core/keywords.h"
#include "hst/hst_actor.h"
#include "hst/hst_actor_tables.h"
#include "hst/hst_config.h"
#include "hst/hst_customer.h"
#include "hst/hst_profile.h"
#include "hst/hst_save_data.h"
#include "hst/hst_stage_table.h"
#include "hst_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

// A group that is ready whatever the level holds (the framework's own Init refuses the kind
// "lost"), and keeps what it was given and the events the controller hands it.
class SpawnedGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    // Apart from "lost", the base Init is skipped, so these groups load no record or logic of
    // their own and the tests depend only on what the controller passes in. "lost" goes to the
    // real Init, which fails because its logic "wander" is not in the logic table.
    bool Init(const std::string& name, const std::string& serviceProp) override
    {
        givenName = name;
        givenProp = serviceProp;
        return name == "lost" ? HSTCustomerGroup::Init(name, serviceProp) : true;
    }
    // Only records the event, so a test can compare the exact list each group was handed.
    void OnMemberStateChanged(const num::HashedName& state) override { events.push_back(state.GetName()); }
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

// While this config is installed, groups the controller creates through it are SpawnedGroup
// objects. The static_casts in this fixture and its tests rely on that.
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
        // The records differ on purpose: "couple" names its own service prop, "pair" names none
        // and so needs the stage's, and "lost" names a logic that the next table does not define.
        WriteData(hst::HSTCustomerGroupData::kFile, R"(Customers = {
  { Name = "couple", Logic = "sitdown[1]", ServiceProps = "wash_table[1]" },
  { Name = "pair", Logic = "sitdown[1]" },
  { Name = "lost", Logic = "wander[1]" },
})");
        WriteData(hst::HSTCustomerLogicData::kFile, R"(CustomerLogic = { { Name = "sitdown" } })");
        WriteData(hst::HSTStageData::kFile, R"(Stages = {
  { Name = "salon", Index = 1, Time = 10, SpawnInterval = 2, Customers = "couple[1]", ServiceProps = "table",
    Score1Star = 10 },
  { Name = "plain", Index = 2, Time = 10, SpawnInterval = 2, Customers = "pair[1]", ServiceProps = "table" },
  { Name = "broken", Index = 3, SpawnInterval = 2, Customers = "lost[1]" },
  { Name = "quiet", Index = 4, Customers = "couple[1]", NoSpawn = 1 },
})");
        // The tables are read from the files just written, so loading has to come after all three
        // writes. The log is cleared last, so that a test sees only its own messages.
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTCustomerLogicData::Instance().Load();
        hst::HSTStageData::Instance().Load();
        hst::HSTSaveData::Instance().Clear();
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        hst::HSTSaveData::Instance().Clear();
        // The level goes first, while the config and the keyword source are still installed. Both
        // are members of this fixture, so the global pointers to them must be cleared before the
        // fixture is destroyed.
        level.reset();
        hst::HSTConfig::SetInstance(nullptr);
        ::Keywords::SetProfileSource(nullptr);
        HSTWorldTest::TearDown();
    }

    // The stage has to be set before StartLevel, which leaves the level not running when there is
    // none. The fixed seed makes the picks the same on every run.
    void Start(const std::string& stage)
    {
        level->SetStage(hst::HSTStageData::Instance().Find(stage));
        Controller().SeedSpawns(7);
        Controller().StartLevel(*level);
    }
    size_t Groups() { return Controller().GetCustomerGroups().size(); }
    SpawnedGroup& Group(size_t index)
    {
        return static_cast<SpawnedGroup&>(*Controller().GetCustomerGroups().at(index));
    }

    SpawnConfig config;
    FirstProfileSource profileSource;
};

TEST_F(HSTControllerSpawnTest, FirstGroupAtOnceThenOneAfterEachFullInterval)
{
    // The steps are multiples of 0.25, which floats hold exactly, so 1.75 + 0.25 meets the
    // interval of 2 precisely. The next group needs another full 2 s: 1.5 + 0.25 is too early, and
    // a further 0.25 brings it.
    Start("salon");
    level->Tick(0.0f);
    ASSERT_EQ(Groups(), 1u);
    EXPECT_EQ(Group(0).givenName, "couple");
    level->Tick(1.75f);
    EXPECT_EQ(Groups(), 1u);
    // Due on the interval itself.
    level->Tick(0.25f);
    EXPECT_EQ(Groups(), 2u);
    level->Tick(1.5f);
    level->Tick(0.25f);
    EXPECT_EQ(Groups(), 2u);
    level->Tick(0.25f);
    EXPECT_EQ(Groups(), 3u);
    // A long frame brings one group, not a burst.
    level->Tick(7.0f);
    EXPECT_EQ(Groups(), 4u);
    EXPECT_EQ(Controller().GetGroupsSpawned(), 4);
}

TEST_F(HSTControllerSpawnTest, NothingComesWithoutStartOrStageOrWhenTheStageSaysNoSpawn)
{
    level->SetStage(hst::HSTStageData::Instance().Find("salon"));
    level->Tick(5.0f);
    EXPECT_EQ(Groups(), 0u);
    Start("quiet");
    level->Tick(5.0f);
    EXPECT_EQ(Groups(), 0u);
    // Starting without a stage leaves the level not running, so even 500 s neither bring a group
    // nor end the level.
    level->SetStage(nullptr);
    Controller().StartLevel(*level);
    EXPECT_FALSE(Controller().IsLevelRunning());
    level->Tick(500.0f);
    EXPECT_EQ(Groups(), 0u);
    EXPECT_FALSE(Controller().IsLevelOver());
}

TEST_F(HSTControllerSpawnTest, ServicePropFromTheGroupRecordElseTheStage)
{
    Start("salon");
    level->Tick(0.0f);
    ASSERT_EQ(Groups(), 1u);
    // The group's "wash_table[1]" wins over the stage's "table", and the bracketed weight is not
    // part of the name handed to Init.
    EXPECT_EQ(Group(0).givenProp, "wash_table");

    // A second level with a controller of its own runs the "plain" stage, whose group "pair" has
    // no service prop, so the stage's "table" is used. The installed config serves this level too,
    // which keeps the cast below valid.
    auto other = std::make_unique<hst::HSTLevel>();
    other->SetController(new hst::HSTController);
    other->SetStage(hst::HSTStageData::Instance().Find("plain"));
    other->GetController()->StartLevel(*other);
    other->Tick(0.0f);
    ASSERT_EQ(other->GetController()->GetCustomerGroups().size(), 1u);
    EXPECT_EQ(static_cast<SpawnedGroup&>(*other->GetController()->GetCustomerGroups()[0]).givenProp, "table");
}

TEST_F(HSTControllerSpawnTest, AGroupWhoseInitFailsIsDiscarded)
{
    Start("broken");
    level->Tick(0.0f);
    // The second tick passes the 2 s interval, so a further attempt falls due; failed groups are
    // neither kept nor counted as spawned.
    level->Tick(2.5f);
    EXPECT_EQ(Groups(), 0u);
    EXPECT_EQ(Controller().GetGroupsSpawned(), 0);
    EXPECT_TRUE(Logged("Invalid customer logic wander in group lost"));
}

TEST_F(HSTControllerSpawnTest, WeightedPicksFollowTheWeightsAndTheSeed)
{
    struct Case {
        const char* customers;
        std::vector<std::string> allowed;
        bool everyAllowedComes;
    };
    // Entries with weight 0 or below are never picked while another has a positive weight. In the
    // 1 to 1000 row "a" is allowed but not required: the chance that it stays away for all 200
    // draws is (1000/1001)^200, about 0.82. An empty list gives an empty name.
    const Case cases[] = {
        {"only[1]", {"only"}, true},
        {"a[0],b[5]", {"b"}, true},
        {"a[-3],b[2]", {"b"}, true},
        // No weight above 0: every entry is as likely as another.
        {"a[0],b[0]", {"a", "b"}, true},
        {"a[1],b[1000]", {"a", "b"}, false},
        {"", {""}, true},
    };
    for (const Case& c : cases) {
        hst::HSTStageInfo stage;
        num::SplitIndexedNames(c.customers, stage.Customers);
        // Two controllers with the same seed draw in step, one pick each per round. An extra draw
        // on either side would shift its sequence and break the comparison.
        hst::HSTController first, second;
        first.SeedSpawns(11);
        second.SeedSpawns(11);
        std::vector<std::string> seen;
        for (int i = 0; i < 200; ++i) {
            const std::string pick = first.PickCustomerGroupName(stage);
            EXPECT_EQ(pick, second.PickCustomerGroupName(stage)) << c.customers;
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), pick), c.allowed.end()) << c.customers << pick;
            if (std::find(seen.begin(), seen.end(), pick) == seen.end()) seen.push_back(pick);
        }
        if (c.everyAllowedComes) {
            EXPECT_EQ(seen.size(), c.allowed.size()) << c.customers;
        }
    }
}

TEST_F(HSTControllerSpawnTest, GroupsOverAreDroppedOnceTheirActorsAreGone)
{
    Start("salon");
    level->Tick(0.0f);
    ASSERT_EQ(Groups(), 1u);
    auto* actor = new hst::HSTActor(level.get());
    level->AddObject(actor);
    Group(0).AddMember(actor);
    // The group follows its members; failed members walk out before they go.
    Group(0).ResetMemberStates("FAILURE");
    level->Tick(0.1f);
    ASSERT_EQ(Groups(), 1u) << "its actor is still in the level";
    // Once the actor is out of the level, nothing holds the failed group any more. The three short
    // ticks add up to 0.3 s, well below the interval, so no new group can blur the count of 0.
    level->RemoveObject(actor);
    level->Tick(0.1f);
    level->Tick(0.1f);
    EXPECT_EQ(Groups(), 0u);
    // Served is counted at the register, so a group that leaves is only lost.
    EXPECT_EQ(Controller().GetGroupsServed(), 0);

    // A group done has sent its members away: it goes at once.
    level->Tick(2.0f);
    ASSERT_EQ(Groups(), 1u);
    Group(0).SetState("DONE");
    level->Tick(0.1f);
    EXPECT_EQ(Groups(), 0u);
    EXPECT_EQ(Controller().GetGroupsServed(), 0);
    // Neither the failed group nor the one that was done went through the register, so both count
    // as lost and the number lost equals the number created.
    EXPECT_EQ(Controller().GetGroupsLost(), Controller().GetCreatedGroupCount());
}

TEST_F(HSTControllerSpawnTest, GroupsAreCountedByStateAndHandedEvents)
{
    Start("salon");
    level->Tick(0.0f);
    level->Tick(2.1f);
    ASSERT_EQ(Groups(), 2u);
    // The state is set in lower case and counted in upper case, since hashed names compare without
    // regard to case. The other group is still in its first state, START.
    Group(1).SetState("waiting_to_pay");
    EXPECT_EQ(Controller().CountCustomerGroupsInState("WAITING_TO_PAY"), 1);
    EXPECT_EQ(Controller().CountCustomerGroupsInState("START"), 1);
    Controller().NotifyCustomerGroups("paid");
    EXPECT_EQ(Group(0).events, std::vector<std::string>{"paid"});
    EXPECT_EQ(Group(1).events, std::vector<std::string>{"paid"});
}

TEST_F(HSTControllerSpawnTest, TheStageTimeEndsTheLevelIntoTheProfile)
{
    struct Case {
        int32_t score;
        bool passed;
    };
    // The stage's Score1Star is 10, so these scores sit on either side of the limit: 9 does not
    // pass and 10 does.
    for (const Case c : {Case{9, false}, Case{10, true}}) {
        hst::HSTSaveData& save = hst::HSTSaveData::Instance();
        save.Clear();
        ASSERT_NE(save.SetProfile(hst::HSTSaveData::CreateProfile("p"), 0), nullptr);
        save.SelectProfile(0);
        // Each case gets a new level and controller, so score, counters and the over flag start
        // afresh.
        level = std::make_unique<hst::HSTLevel>();
        level->SetController(new hst::HSTController);
        Start("salon");
        Controller().AddScore(c.score);
        // One tick of 0 and twenty of 0.5 add up to exactly 10 s, the stage's Time. The level ends
        // only beyond it, which the extra 0.01 s then brings about.
        for (int i = 0; i <= 20; ++i) level->Tick(i == 0 ? 0.0f : 0.5f);
        EXPECT_FALSE(Controller().IsLevelOver()) << "the stage's Time itself is not past it";
        level->Tick(0.01f);
        ASSERT_TRUE(Controller().IsLevelOver());
        hst::HSTProfile* profile = save.GetCurrentProfile();
        // Starting at -1 makes a value that GetLevelRecord left untouched stand out from a real 0.
        int32_t served = -1, lost = -1, difficulty = -1;
        EXPECT_EQ(profile->GetLevelRecord("salon", served, lost, difficulty), c.score);
        EXPECT_EQ(served, 0);
        // One every two seconds from 0 to 10, and none was served: every group that came in is lost.
        EXPECT_EQ(lost, Controller().GetCreatedGroupCount());
        // Groups come at 0, 2, 4, 6, 8 and 10 s, which makes six; the one due on the last second
        // still gets in.
        EXPECT_EQ(Controller().GetGroupsSpawned(), 6);
        EXPECT_EQ(profile->IsLevelPassed("salon"), c.passed) << c.score;

        // Over is over: no more groups, no second record.
        const size_t groups = Groups();
        // Points added after the end must not reach the profile, so the high score has to stay at
        // the case's score.
        Controller().AddScore(100);
        level->Tick(5.0f);
        EXPECT_EQ(Groups(), groups);
        EXPECT_EQ(profile->GetHighScore("salon"), c.score);
    }
}

TEST_F(HSTControllerSpawnTest, WithoutAProfileTheEndIsLoggedAndTheLevelStillEnds)
{
    Start("salon");
    // A single frame jumps past the end. Set-up cleared the save data and no profile was chosen,
    // so the result has nowhere to go, yet the level must still be over.
    level->Tick(10.5f);
    EXPECT_TRUE(Controller().IsLevelOver());
    EXPECT_TRUE(Logged("the result of salon is not kept"));
}

} // namespace
} // namespace hsttest
