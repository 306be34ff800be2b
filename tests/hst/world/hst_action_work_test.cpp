// The work and animation actions: plays once, without waiting, a number of times, a random
// number of times and for a time; the sound kept alive while they run; pause and resume; the
// customer's work, waiting and paying steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/recording_audio.h"
#include "core/random.h"
#include "hst/world/hst_action_work.h"
#include "hst_action_params.h"
#include "hst_pose_fixture.h"
#include "hst_script_fixture.h"
#include "scene/bones/vanim_cache.h"
#include "scene/vanim_pack.h"

namespace {

using hsttest::HSTScriptTest;
using hsttest::kScriptFrame;
using hsttest::ScriptRow;

// The table's first state names the work animation, the waiting animation and the work sound.
constexpr const char* kWorkPropStates = R"(PropStates = {
  { Name = "clean", ServiceAnim = "scrub", WaitAnim = "fidget", ServiceSFX = "buzz" },
  { Name = "dirty" },
  { Name = "free" },
  { Name = "idle" },
})";

// One-frame animations of the rig "base1": half a second unless a length is given.
bones::VAnimData* WorkPose(const std::string& name, float seconds = 0.5f)
{
    bones::VAnimData* data = hsttest::MakeQuadPose("base1_" + name, {{"arm", 0.0f}});
    data->frameTime = seconds;
    return data;
}

// The world's props and a take-out counter.
std::string WorkProps()
{
    std::string props = hsttest::kWorldProps;
    props.insert(props.rfind('}'), "  { Name = \"counter\", States = \"idle\", ActiveLogic = \"t_takeout\" },\n");
    return props;
}

// A counter where customers pay for what they take away.
class TakeoutLogic : public hst::HSTPropLogic {
public:
    using HSTPropLogic::HSTPropLogic;
    bool IsTakeout() const override { return true; }
};

class HSTWorkTest : public HSTScriptTest {
public:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        hst::HSTPropLogic::Register(
            "t_takeout", [](hst::HSTProp* p) -> hst::HSTPropLogic* { return new TakeoutLogic(p); });
        WriteData(hst::HSTPropData::kFile, WorkProps());
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, kWorkPropStates);
        hst::HSTPropStateData::Instance().Load();
        bones::VAnimFile* file = vanimtest::PackInMemory(
            {WorkPose("frontface_idle1"), WorkPose("frontface_wave"), WorkPose("rightface_wave"),
             WorkPose("frontface_bow", 1.0f), WorkPose("frontface_sit", 1.0f), WorkPose("frontface_work"),
             WorkPose("rightface_scrub"), WorkPose("rightface_fidget"), WorkPose("rightface_idle1"),
             WorkPose("sitting_idle1"), WorkPose("frontface_fidget")});
        ASSERT_NE(file, nullptr);
        cache.AddFile(file);
        bones::VAnimCache::Install(&cache);

        WriteData("sounds/creak.wav", "creak bytes");
        WriteData("sounds/buzz.wav", "buzz bytes");
        WriteData("sounds/segments.lua", "AudioSegments = {}");
        WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'creak', Filename = 'sounds/creak.wav' },"
                                          "              { Name = 'buzz', Filename = 'sounds/buzz.wav' } }");
        recording->Init("sounds/soundbank.lua", false);
        onReset = [](HSTScriptTest& t) { t.table->SetState("clean", 0); };
        ResetWorld();
    }
    void TearDown() override
    {
        level.reset();
        bones::VAnimCache::Install(nullptr);
        HSTScriptTest::TearDown();
    }

    // The actor's current action of the keyword, else its newest ended one; null when none.
    template <class T = hst::HSTPlayAnimation>
    static T* Find(const hst::HSTActor* actor, const char* keyword)
    {
        const num::HashedName name(keyword);
        hst::HSTAction* current = actor->GetCurrentAction();
        if (current && current->GetName() == name) return dynamic_cast<T*>(current);
        const auto& recent = actor->GetRecentActions();
        for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
            if ((*it)->GetName() == name) return dynamic_cast<T*>(*it);
        }
        return nullptr;
    }
    static bool Running(const hst::HSTActor* actor, const char* keyword)
    {
        return actor->GetCurrentAction() && actor->GetCurrentAction()->GetName() == num::HashedName(keyword);
    }
    static std::string Animation(const hst::HSTActor* actor) { return actor->GetCurrentAnimation().GetName(); }

    // The sound files the back end was asked to play, in order.
    std::string Played() const
    {
        std::string text;
        for (const auto& call : recording->Calls("sample")) text += (text.empty() ? "" : " ") + call.name;
        return text;
    }

    testsupport::ScopedRecordingAudio recording;
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
};

// ---- The table -----------------------------------------------------------------------------

TEST_F(HSTWorkTest, ScriptRows)
{
    // keyword on the actor: running or not, completed plays (below 0: any), current animation.
    const auto loop = [](const char* keyword, bool running, float plays, const char* animation,
                         hst::HSTActor* HSTScriptTest::*who = &HSTScriptTest::bob) {
        return [=](HSTScriptTest& t) {
            const hst::HSTActor* actor = t.*who;
            const hst::HSTPlayAnimation* action = Find(actor, keyword);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(Running(actor, keyword), running);
            if (plays >= 0.0f) {
                EXPECT_FLOAT_EQ(action->GetPlays(), plays);
            }
            EXPECT_EQ(Animation(actor), animation);
        };
    };
    const auto limitIn = [](int low, int high) {
        return [=](HSTScriptTest& t) {
            const hst::HSTPlayAnimation* action = Find(t.bob, "loop_anim_random");
            ASSERT_NE(action, nullptr);
            const float limit = action->GetPlayLimit();
            EXPECT_EQ(limit, static_cast<float>(static_cast<int>(limit)));
            EXPECT_GE(limit, low);
            EXPECT_LE(limit, high);
        };
    };
    const auto members = [](const char* cust, const char* cara) {
        return [=](HSTScriptTest& t) {
            EXPECT_EQ(t.group->GetMemberState(t.cust).GetName(), cust);
            EXPECT_EQ(t.group->GetMemberState(t.cara).GetName(), cara);
        };
    };
    const auto both = [](auto first, auto second) {
        return [=](HSTScriptTest& t) {
            first(t);
            second(t);
        };
    };
    const auto cust = &HSTScriptTest::cust;

    const std::vector<ScriptRow> rows = {
        // A limit of 2 plays three times; half a second each.
        {"loop_anim[wave, 2]", 1.4f, "", loop("loop_anim", true, 2, "frontface_wave")},
        {"loop_anim[wave, 2]", 1.7f, "", loop("loop_anim", false, 3, "frontface_idle1")},
        {"loop_anim[wave]", 5.0f, "", loop("loop_anim", true, 9, "frontface_wave")},
        // The limit 2.5 is passed by the third play, before the time is up.
        {"loop_anim_time[wave, 2.5]", 1.4f, "", loop("loop_anim_time", true, 2, "frontface_wave")},
        {"loop_anim_time[wave, 2.5]", 1.7f, "",
         both(loop("loop_anim_time", false, 3, "frontface_idle1"),
              [](HSTScriptTest& t) {
                  const auto* timed = Find<hst::HSTPlayAnimationTimeLoop>(t.bob, "loop_anim_time");
                  ASSERT_NE(timed, nullptr);
                  EXPECT_GT(timed->GetCounter().remaining, 0.5f);
              })},
        // A one-second bow plays twice before the time is up: the actor idles, looping.
        {"loop_anim_time[bow, 2.5]", 2.45f, "", loop("loop_anim_time", true, 2, "frontface_bow")},
        {"loop_anim_time[bow, 2.5]", 2.6f, "",
         both(loop("loop_anim_time", false, 2, "frontface_idle1"),
              [](HSTScriptTest& t) { EXPECT_TRUE(t.bob->IsAnimationLooping()); })},
        // Without seconds it is one, with no limit of plays.
        {"loop_anim_time[wave]", 0.9f, "", loop("loop_anim_time", true, 1, "frontface_wave")},
        {"loop_anim_time[wave]", 1.1f, "", loop("loop_anim_time", false, -1, "frontface_idle1")},
        {"loop_anim_random[wave]", 0.1f, "", limitIn(1, 4)},
        {"loop_anim_random[wave, 2, 4]", 0.1f, "", limitIn(2, 3)},
        {"loop_anim_random[wave, 3, 3]", 0.1f, "", limitIn(3, 3)},
        {"loop_anim_random[wave, 3, 3]", 2.2f, "", loop("loop_anim_random", false, 4, "frontface_idle1")},
        // Numbers that do not read give 0: no limit.
        {"loop_anim[wave, lots]", 2.2f, "", loop("loop_anim", true, 4, "frontface_wave")},
        {"play_anim[wave]", 0.4f, "", loop("play_anim", true, 0, "frontface_wave")},
        // Ended, the actor goes back to its idle animation.
        {"play_anim[wave]", 0.6f, "", loop("play_anim", false, 0, "frontface_idle1")},
        // The next action starts at once while the wave plays on.
        {"play_anim_async[wave], t_record[after]", 2 * kScriptFrame, "",
         [](HSTScriptTest& t) {
             EXPECT_NE(Find<hst::HSTPlayAnimationAsync>(t.bob, "play_anim_async"), nullptr);
             EXPECT_EQ(Animation(t.bob), "frontface_wave");
             EXPECT_EQ(t.Trace(), "start after, tick after");
         }},
        // Not a customer: the action waits on, animating.
        {"paying", 0.1f, hst::HSTWaitingToPay::kNoGroupMessage, loop("paying", true, 0, "frontface_idle1")},
        // No take-out table: the rest of the set is cancelled, the action stays.
        {"@Cust, paying, t_record[after]", 0.1f, hst::HSTWaitingToPay::kNoTableMessage,
         both(members("WAITING_TO_PAY", "WAITING_TO_PAY"),
              [](HSTScriptTest& t) {
                  EXPECT_TRUE(Running(t.cust, "paying"));
                  EXPECT_EQ(t.Trace(), "delete after");
              })},
        {"@Cust, service", 0.1f, "",
         both(members("waiting", "new"), [](HSTScriptTest& t) {
             auto* service = Find<hst::HSTWaitingForService>(t.cust, "service");
             ASSERT_NE(service, nullptr);
             EXPECT_TRUE(service->IsWaitingForService());
             EXPECT_TRUE(service->HasStarted());
             EXPECT_EQ(Animation(t.cust), "frontface_idle1");
         })},
        // The work lasts the group's WorkCycle (10 s); without a table the work is not counted.
        {"@Cust, working", 9.9f, "", both(members("WORKING", "WORKING"), loop("working", true, -1, "frontface_work", cust))},
        {"@Cust, working", 10.1f, "",
         both(loop("working", false, -1, "frontface_work", cust),
              [](HSTScriptTest& t) { EXPECT_FALSE(t.group->IsWorkCompleted()); })},
        // Bob is in no group: a zero work cycle ends at the first tick.
        {"working", 2 * kScriptFrame, "", loop("working", false, 0, "frontface_work")},
    };
    RunScriptRows(rows);
}

// ---- Facing ----------------------------------------------------------------------------------

TEST_F(HSTWorkTest, FacingComesFromTheNameElseFromTheTarget)
{
    const struct {
        const char* list;
        const char* facing;
        const char* animation;
        bool mirrored;
    } cases[] = {
        {"play_anim[rightface_wave]", "rightface_", "rightface_wave", false},
        // The table lies to the left: a right-facing animation, mirrored.
        {"play_anim[wave]", "leftface_", "leftface_wave", true},
        {"loop_anim[wave]", "leftface_", "leftface_wave", true},
        // A left-facing name stays mirrored.
        {"play_anim[leftface_wave]", "leftface_", "leftface_wave", true},
        {"play_anim[frontface_wave]", "frontface_", "frontface_wave", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ResetWorld();
        bob->SetTile(20, 10);
        bob->AddActions(c.list, table, false, "facing");
        Step(0.1f);
        const hst::HSTPlayAnimation* action = Find(bob, c.list[0] == 'l' ? "loop_anim" : "play_anim");
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetFacing(), c.facing);
        EXPECT_EQ(Animation(bob), c.animation);
        EXPECT_EQ(bob->GetBody().flipped, c.mirrored);
        EXPECT_TRUE(NoComplaints()) << Log();
    }

    // The async form chooses the same way and ends at once.
    ResetWorld();
    bob->SetTile(20, 10);
    bob->AddActions("play_anim_async[wave]", table, false, "facing");
    Step(kScriptFrame);
    auto* async = Find<hst::HSTPlayAnimationAsync>(bob, "play_anim_async");
    ASSERT_NE(async, nullptr);
    EXPECT_EQ(async->GetFacing(), "leftface_");
    EXPECT_TRUE(bob->GetBody().flipped);
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
}

// ---- Sounds --------------------------------------------------------------------------------

TEST_F(HSTWorkTest, SoundIsKeptAliveWhileTheActionRunsAndStoppedAfter)
{
    bob->AddActions("play_anim[wave, creak]", nullptr, false, "sound");
    Step(0.1f);
    const hst::HSTPlayAnimation* action = Find(bob, "play_anim");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(Played(), "sounds/creak.wav");
    const uint32_t first = action->GetSoundChannel();
    ASSERT_NE(first, 0u);

    // Played out: the next tick starts it again.
    recording->Finish(first);
    Step(kScriptFrame);
    EXPECT_EQ(Played(), "sounds/creak.wav sounds/creak.wav");
    const uint32_t second = action->GetSoundChannel();
    EXPECT_NE(second, first);
    EXPECT_TRUE(recording->playing.count(second));

    // The wave ends and the sound with it.
    Step(0.5f);
    EXPECT_FALSE(Running(bob, "play_anim"));
    EXPECT_EQ(action->GetSoundChannel(), 0u);
    const auto stops = recording->Calls("stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, second);
    EXPECT_EQ(Played(), "sounds/creak.wav sounds/creak.wav");
}

TEST_F(HSTWorkTest, LoopSoundStaysOnAcrossRepeatsAndStopsWhenTheQueueIsCleared)
{
    bob->AddActions("loop_anim[wave, 0, creak]", nullptr, false, "sound");
    Step(1.2f);
    const hst::HSTPlayAnimation* action = Find(bob, "loop_anim");
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->GetPlays(), 2.0f);
    // The channel still plays: the repeats start no second one.
    EXPECT_EQ(Played(), "sounds/creak.wav");
    const uint32_t channel = action->GetSoundChannel();

    bob->ClearActionQueue();
    Step(kScriptFrame);
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
    ASSERT_EQ(recording->Calls("stop").size(), 1u);
    EXPECT_EQ(recording->Calls("stop")[0].channel, channel);
}

TEST_F(HSTWorkTest, PauseStopsTheSoundAndResumeReplaysFromTheStart)
{
    bob->SetTile(20, 10);
    bob->AddActions("loop_anim[wave, 0, creak]", table, false, "pause");
    Step(0.3f);
    const hst::HSTPlayAnimation* action = Find(bob, "loop_anim");
    ASSERT_NE(action, nullptr);
    const uint32_t before = action->GetSoundChannel();
    ASSERT_NE(before, 0u);
    EXPECT_GT(bob->GetBody().time, 0.2f);

    bob->Pause();
    EXPECT_TRUE(action->IsPaused());
    EXPECT_EQ(action->GetSoundChannel(), 0u);
    ASSERT_EQ(recording->Calls("stop").size(), 1u);
    EXPECT_EQ(recording->Calls("stop")[0].channel, before);

    bob->Resume();
    EXPECT_FALSE(action->IsPaused());
    EXPECT_EQ(Animation(bob), "leftface_wave");
    EXPECT_TRUE(bob->GetBody().flipped);
    EXPECT_FLOAT_EQ(bob->GetBody().time, 0.0f);
    EXPECT_EQ(Played(), "sounds/creak.wav sounds/creak.wav");
    EXPECT_NE(action->GetSoundChannel(), 0u);

    // A resume without a pause changes nothing.
    bob->Resume();
    EXPECT_EQ(Played(), "sounds/creak.wav sounds/creak.wav");
}

// ---- The customer's steps -------------------------------------------------------------------

TEST_F(HSTWorkTest, ServiceWaitsForTheSitDownButCountsAsWaitingFromItsStart)
{
    cust->AddActions("play_anim_async[sit], service", nullptr, false, "service");
    Step(0.3f);
    auto* service = Find<hst::HSTWaitingForService>(cust, "service");
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(Running(cust, "service"));
    // What the group asks to let the patience run.
    EXPECT_TRUE(cust->GetCurrentAction()->IsWaitingForService());
    EXPECT_FALSE(service->HasStarted());
    EXPECT_EQ(Animation(cust), "frontface_sit");
    EXPECT_EQ(group->GetMemberState(cust).GetName(), "waiting");

    Step(0.9f);
    EXPECT_TRUE(service->HasStarted());
    EXPECT_EQ(Animation(cust), "frontface_idle1");
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTWorkTest, ServiceFacesByThePoseAndWaitsWithTheTablesAnimation)
{
    const struct {
        const char* pose;
        const char* facing;
        bool flipped;
        const char* animation;
    } cases[] = {
        {"", "frontface_", false, "frontface_fidget"},
        {"leftface", "rightface_", true, "rightface_fidget"},
        {"sitting", "sitting_", false, "sitting_fidget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pose);
        ResetWorld();
        cust->SetPosePrefix(c.pose);
        cust->AddActions("service", table, false, "service");
        Step(0.1f);
        auto* service = Find<hst::HSTWaitingForService>(cust, "service");
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->GetFacing(), c.facing);
        EXPECT_EQ(service->IsFlipped(), c.flipped);
        EXPECT_EQ(Animation(cust), c.animation);
        EXPECT_EQ(cust->GetBody().flipped, c.flipped);
    }
}

TEST_F(HSTWorkTest, WorkAtTheTablePlaysItsAnimationAndSoundAndCompletesOnce)
{
    group->SetTableGroup(Controller().GetTableGroups().front().get());
    cust->AddActions("working", table, false, "work");
    cara->AddActions("working", table, false, "work");
    Step(0.5f);
    EXPECT_EQ(Animation(cust), "rightface_scrub");
    EXPECT_EQ(group->GetMemberState(cust).GetName(), "WORKING");
    // Only the leader brings the table's work sound.
    EXPECT_EQ(Find(cust, "working")->GetSound(), "buzz");
    EXPECT_EQ(Find(cara, "working")->GetSound(), "");
    EXPECT_EQ(Played(), "sounds/buzz.wav");

    Step(9.7f);
    EXPECT_FALSE(Running(cust, "working"));
    EXPECT_FALSE(Running(cara, "working"));
    EXPECT_TRUE(group->IsWorkCompleted());
    EXPECT_EQ(group->GetWorksCompleted(), 1);
    // The one-shot work sound plays out.
    EXPECT_TRUE(recording->Calls("stop").empty());
    EXPECT_TRUE(NoComplaints()) << Log();
}

TEST_F(HSTWorkTest, PayingWaitsAtTheNearestFreeTakeoutTable)
{
    const struct {
        int32_t x, y;
        bool inUse;
        bool offTheBoard;
        bool found;
    } cases[] = {
        {6, 10, false, false, true},
        // Ten tiles away is still in reach: the reach is measured between positions.
        {6, 16, false, false, true},
        // A squared distance of 100 or more is too far; a table in use is not free.
        {6, 10, false, true, false},
        {6, 10, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + (c.inUse ? " in use" : "") + (c.offTheBoard ? " off the board" : ""));
        ResetWorld();
        hst::HSTProp* counter = AddProp("counter", c.x, c.y);
        ASSERT_NE(counter, nullptr);
        if (c.offTheBoard) counter->SetPosition(cust->GetPosition() + math::Vec2(0.0f, 10.5f));
        hst::HSTTableGroup& tables = *Controller().GetTableGroups().front();
        tables.table = counter;
        tables.inUse = c.inUse;
        cust->AddActions("paying, t_record[after]", nullptr, false, "pay");
        Step(0.1f);
        const hst::HSTPlayAnimation* paying = Find(cust, "paying");
        ASSERT_NE(paying, nullptr);
        EXPECT_TRUE(Running(cust, "paying"));
        EXPECT_TRUE(paying->IsWaitingForService());
        EXPECT_EQ(group->GetMemberState(cara).GetName(), "WAITING_TO_PAY");
        EXPECT_EQ(paying->GetObject(), c.found ? counter : nullptr);
        EXPECT_EQ(QueueForm(*cust), c.found ? "after" : "");
        EXPECT_EQ(Logged(hst::HSTWaitingToPay::kNoTableMessage), !c.found) << Log();
    }
}

// The till took the group while its leader still walked there: the group has paid, so her
// "paying" ends at once and the group never waits to pay (and pays) a second time.
TEST_F(HSTWorkTest, PayingOfAGroupThatHasPaidEndsAtOnce)
{
    group->ResetMemberStates("PAID");
    group->SyncState();
    ASSERT_EQ(group->GetState().GetName(), "PAID");
    cust->AddActions("paying", nullptr, false, "pay");
    Step(0.1f);
    Step(0.1f);
    EXPECT_FALSE(Running(cust, "paying"));
    EXPECT_EQ(group->GetMemberState(cust).GetName(), "PAID");
    EXPECT_EQ(group->GetMemberState(cara).GetName(), "PAID");
    EXPECT_EQ(group->GetState().GetName(), "PAID");
    EXPECT_FALSE(Logged(hst::HSTWaitingToPay::kNoTableMessage)) << Log();
}

// ---- Restart ---------------------------------------------------------------------------------

TEST_F(HSTWorkTest, RestartKeepsTheParsedAnimationLimitAndSound)
{
    const struct {
        const char* keyword;
        const char* params;
    } cases[] = {
        {"loop_anim", "wave, 0.001, creak"},
        {"loop_anim_random", "wave, 3, 3, creak"},
        {"loop_anim_random", "wave, 1, 40000"},
        {"loop_anim_time", "wave, 2.5, creak"},
        {"working", ""},
        {"service", "x, 2, buzz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + "[" + c.params + "]");
        std::unique_ptr<hst::HSTAction> made(hst::HSTAction::CreateFromName(c.keyword, bob, c.params, nullptr));
        auto* action = dynamic_cast<hst::HSTPlayAnimationLoop*>(made.get());
        ASSERT_NE(action, nullptr);
        const std::string params = action->GetParams();
        const float limit = action->GetPlayLimit();
        const std::string sound = action->GetSound();
        action->SetObject(table);
        action->MarkInterrupted();
        action->Restart();
        EXPECT_FALSE(action->IsFinished());
        EXPECT_FALSE(action->IsInterrupted());
        EXPECT_EQ(action->GetParams(), params);
        EXPECT_EQ(action->GetPlayLimit(), limit);
        EXPECT_EQ(action->GetSound(), sound);
        EXPECT_EQ(action->GetObject(), table);
    }

    // The time starts again; a retarget through "set" keeps the rest.
    bob->AddActions("set[oven], loop_anim_time[wave, 0.001, creak]", nullptr, false, "restart");
    Step(kScriptFrame);
    auto* timed = Find<hst::HSTPlayAnimationTimeLoop>(bob, "loop_anim_time");
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->GetObject(), oven);
    EXPECT_FLOAT_EQ(timed->GetPlayLimit(), 0.001f);
    EXPECT_FLOAT_EQ(timed->GetCounter().duration, 0.001f);
    EXPECT_EQ(timed->GetSound(), "creak");

    // A running loop restarted lets its sound go; its next start plays it from the beginning.
    bob->ClearActionQueue();
    Step(kScriptFrame);
    recording->calls.clear();
    bob->AddActions("loop_anim[wave, 0, creak]", nullptr, false, "restart");
    Step(kScriptFrame);
    hst::HSTAction* loop = bob->GetCurrentAction();
    ASSERT_TRUE(Running(bob, "loop_anim"));
    const uint32_t channel = static_cast<hst::HSTPlayAnimation*>(loop)->GetSoundChannel();
    ASSERT_NE(channel, 0u);
    loop->Restart();
    ASSERT_EQ(recording->Calls("stop").size(), 1u);
    EXPECT_EQ(recording->Calls("stop")[0].channel, channel);
    loop->OnStart();
    EXPECT_EQ(Played(), "sounds/creak.wav sounds/creak.wav");
}

// ---- Descriptors for tools -----------------------------------------------------------------

TEST_F(HSTWorkTest, ParameterDescriptors)
{
    hsttest::ExpectParamLabels(bob, {
        {"play_anim", {"Animation", "Sound"}},
        {"play_anim_async", {"Animation"}},
        {"loop_anim", {"Animation", "Repeats", "Sound"}},
        {"loop_anim_random", {"Animation", "Fewest repeats", "Most repeats", "Sound"}},
        {"loop_anim_time", {"Animation", "Seconds", "Sound"}},
        {"working", {"Unused", "Repeats", "Sound"}},
        {"service", {"Unused", "Repeats", "Sound"}},
        {"paying", {"Unused", "Repeats", "Sound"}},
    });
    const std::vector<hst::HSTAction::ParamInfo> timed = DescribeKeyword("loop_anim_time");
    ASSERT_EQ(timed.size(), 3u);
    EXPECT_FLOAT_EQ(timed[1].defaultValue.number, 1.0f);
    const std::vector<hst::HSTAction::ParamInfo> random = DescribeKeyword("loop_anim_random");
    ASSERT_EQ(random.size(), 4u);
    EXPECT_EQ(random[2].defaultValue.integer, 5);

    // Only the loops hold the actor until something happens.
    for (const char* keyword : {"play_anim", "play_anim_async", "loop_anim", "working", "paying"}) {
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName(keyword, bob, "", nullptr));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->IsWaitingAction(), std::string(keyword).starts_with("play_anim") == false) << keyword;
    }
}

} // namespace
