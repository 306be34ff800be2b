// The actor: initialisation from its records, the per-frame order, glow, shadow, animation
// naming through the bone instance, ending actions and conditions.
#include "hst/world/hst_actor_logic.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_controller.h"
#include "hst_actor_fixture.h"

namespace {

using namespace hst;
using hsttest::ActionTrace;
using hsttest::HSTActorTest;

// Adds nothing to the shared fixture, so each test starts with a new level, an empty trace, a
// cleared log and the four records Bob, Cust, Plain and Ghost.
class HSTActorUnitTest : public HSTActorTest {};

// Writes its calls into the trace.
class TraceLogic : public HSTActorLogic {
public:
    using HSTActorLogic::HSTActorLogic;
    // Its trace line shows where the logic's turn falls between the action's own finish and the
    // actor's done callback.
    void OnActionFinished(HSTAction* action) override
    {
        ActionTrace().push_back("logic finished " + action->GetParams());
    }
    void OnArrived() override { ActionTrace().push_back("logic arrived"); }
};

TEST_F(HSTActorUnitTest, InitReadsTheRecordAndTheRig)
{
    // The record is called "Bob"; the lower-case name finds it too.
    HSTActor* bob = Spawn("bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->GetInfo().Name.GetName(), "Bob");
    EXPECT_FALSE(bob->IsCustomer());
    EXPECT_FALSE(bob->IsSaved());
    // Derived from WalkSpeed = 2: one step takes 1 / 2 = 0.5 s.
    EXPECT_FLOAT_EQ(bob->GetWalkStepTime(), 0.5f);
    // The idle animation under the rig's base; the part skins of the skin group.
    EXPECT_EQ(bob->GetBody().animationName, "base1_frontface_idle1");
    // SkinGroup "arm, leg" names two parts.
    EXPECT_EQ(bob->GetPartSkins().size(), 2u);
    EXPECT_EQ(bob->GetBodyParts().size(), 2u);
    // Only the right node holds one non-zero point; the left one is mirrored from it.
    math::Vec2 node;
    // "top[0,0]" is in the rig, but a zero point counts as no node.
    EXPECT_FALSE(bob->GetAttachNodePosition(HSTActorAnim::ATTACH_BUBBLE, HSTActorAnim::ATTACH_TOP, node));
    EXPECT_TRUE(bob->GetAttachNodePosition(HSTActorAnim::ATTACH_BUBBLE, HSTActorAnim::ATTACH_LEFT, node));
    // "left[1,2,3]" is not a pair and so is passed over; right's x of 10 turns into -10, then is
    // scaled to -5.86. Check it here, before the next call reuses node.
    EXPECT_FLOAT_EQ(node.x, -10.0f * 0.586f);
    EXPECT_TRUE(bob->GetAttachNodePosition(HSTActorAnim::ATTACH_FLOATER, HSTActorAnim::ATTACH_CENTER, node));

    EXPECT_TRUE(Spawn("Cust")->IsCustomer());
    // No rig: the names begin with "_".
    EXPECT_EQ(Spawn("Plain")->GetBody().animationName, "_frontface_idle1");

    // The failed creation yields null, which Spawn hands back without adding anything to the
    // level.
    EXPECT_EQ(Spawn("nobody"), nullptr);
    EXPECT_TRUE(Logged("Unable to initialize object actor"));
}

TEST_F(HSTActorUnitTest, SetStateReselectsTheAnimation)
{
    HSTActor* bob = Spawn("Bob");
    bob->SetState("happy");
    EXPECT_EQ(bob->GetBody().animationName, "base1_frontface_idle1_happy");
    bob->SetState("");
    EXPECT_TRUE(bob->GetState().IsEmpty());
    EXPECT_EQ(bob->GetBody().animationName, "base1_frontface_idle1");
    // The prefix takes the place of "frontface", while the suffix goes on the end, after "idle1".
    bob->SetPosePrefix("sitting");
    bob->SetPoseSuffix("chair");
    EXPECT_EQ(bob->GetBody().animationName, "base1_sitting_idle1_chair");
}

TEST_F(HSTActorUnitTest, StartDelayFreezesEverythingIncludingDepth)
{
    HSTActor* bob = Spawn("Bob");
    bob->SetTile(3, 5);
    bob->SetStartDelay(0.5f);
    bob->AddActions("t_record[a]", nullptr, false, "test");
    bob->Tick(0.25f);
    bob->Tick(0.25f);
    // 0.5 s have passed: the delay has just run out, and this frame still only counted.
    EXPECT_FLOAT_EQ(bob->GetDepth(), 0.0f);
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
    EXPECT_EQ(Trace(), "");
    // The first frame past the delay sets the depth from tile row 5 and starts the action, but
    // does not tick it yet.
    bob->Tick(0.1f);
    EXPECT_FLOAT_EQ(bob->GetDepth(), 5.0f * level->GetTileHeight());
    EXPECT_EQ(Trace(), "start a");
}

TEST_F(HSTActorUnitTest, RecentListKeepsTheLastTenAfterTheNextTick)
{
    HSTActor* bob = Spawn("Bob");
    std::string list;
    // The list ends in a comma after the last entry, which adds no twelfth action.
    for (int i = 0; i < 11; ++i) list += "t_instant[" + std::to_string(i) + "],";
    bob->AddActions(list, nullptr, false, "test");
    bob->Tick(0.0f);
    // All eleven ran in the frame; the trimming comes at the next tick.
    EXPECT_EQ(bob->GetRecentActions().size(), 11u);
    // Drops the oldest entry, "0", leaving 1 to 10.
    bob->Tick(0.0f);
    ASSERT_EQ(bob->GetRecentActions().size(), 10u);
    EXPECT_EQ(bob->GetRecentActions().front()->GetParams(), "1");
    EXPECT_EQ(bob->GetRecentActions().back()->GetParams(), "10");
}

TEST_F(HSTActorUnitTest, GlowWithoutDurationStaysAndWithTwoSecondsEnds)
{
    HSTActor* bob = Spawn("Bob");
    // A duration of 0 means no end: the glow outlasts 100 ticks of 0.1 s, about 10 s.
    bob->SetGlow(true, 0.0f);
    for (int i = 0; i < 100; ++i) bob->Tick(0.1f);
    EXPECT_TRUE(bob->IsGlowing());

    bob->SetGlow(true, 2.0f);
    // Steps of 0.5 are exact in binary, so four of them bring the counter to precisely 0; steps of
    // 0.1 could miss it by rounding.
    for (int i = 0; i < 4; ++i) bob->Tick(0.5f);
    // Exactly 2 s: the counter stands at 0, not below.
    EXPECT_TRUE(bob->IsGlowing());
    bob->Tick(0.01f);
    EXPECT_FALSE(bob->IsGlowing());

    level->SetPaused(true);
    // The glow had already run out, so the false below shows that a paused level ignores the
    // request.
    bob->SetGlow(true, 0.0f);
    EXPECT_FALSE(bob->IsGlowing());
}

TEST_F(HSTActorUnitTest, ShadowByPose)
{
    struct Row {
        const char* record;
        const char* suffix;
        bool shadow;
    };
    // The pose words match anywhere in the suffix ("xxsittingyy") but are case-sensitive
    // ("Sitting" keeps its shadow). Ghost's DisableShadow wins whatever the pose.
    const Row rows[] = {
        {"Bob", "", true},          {"Bob", "chair", true},          {"Bob", "sitting", false},
        {"Bob", "xxsittingyy", false}, {"Bob", "reclining", false}, {"Bob", "bed", false},
        {"Bob", "Sitting", true},   {"Ghost", "", false},            {"Ghost", "chair", false},
    };
    for (const Row& row : rows) {
        HSTActor* actor = Spawn(row.record);
        actor->SetPoseSuffix(row.suffix);
        EXPECT_EQ(actor->CastsShadow(), row.shadow) << row.record << " / " << row.suffix;
    }
}

TEST_F(HSTActorUnitTest, FinishActionOrder)
{
    HSTActorLogic::Register("t_logic", [](HSTActor* a) -> HSTActorLogic* { return new TraceLogic(a); }, true);
    WriteData(HSTActorData::kFile, R"(Actors = { { Name = "Logical", Logic = "t_logic[p], missing_logic" } })");
    HSTActorData::Instance().Load();
    HSTActor* actor = Spawn("Logical");
    ASSERT_NE(actor, nullptr);
    // The unknown logic is logged and left out; the actor is still created with the other one.
    EXPECT_EQ(actor->GetLogics().size(), 1u);
    EXPECT_TRUE(Logged("Unable to create object missing_logic"));

    struct Seen {
        HSTActor* actor = nullptr;
        size_t recentAtCall = 0;
    } seen;
    // The callback gets a plain pointer to the local seen, so the tick that fires it must run
    // before this test body ends.
    actor->SetDoneCallback(&seen, [](void* user, HSTActor* who, HSTObj*, HSTAction* action) {
        auto* s = static_cast<Seen*>(user);
        s->recentAtCall = who->GetRecentActions().size();
        ActionTrace().push_back("callback " + action->GetParams());
    });
    actor->AddActions("t_instant[x]", nullptr, false, "test");
    actor->Tick(0.0f);
    EXPECT_EQ(Trace(), "start x, finish x, logic finished x, callback x");
    // One entry at the time of the call: the finished action is put on the recent list before the
    // callback runs.
    EXPECT_EQ(seen.recentAtCall, 1u);
}

TEST_F(HSTActorUnitTest, ResetWithoutLogicsClearsTheQueue)
{
    HSTActor* bob = Spawn("Bob");
    bob->AddActions("t_record[a], t_record[b]", nullptr, false, "test");
    bob->Tick(0.0f);
    // The waiting b is deleted at once, while the running a is only marked and stays current until
    // the next tick.
    bob->Reset();
    EXPECT_TRUE(bob->GetQueue().empty());
    EXPECT_TRUE(bob->GetCurrentAction()->IsInterrupted());
    bob->Tick(0.0f);
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
    // The marked action still gets one last tick before it finishes, and "finish!" records that it
    // was interrupted.
    EXPECT_EQ(Trace(), "start a, delete b, tick a, finish! a");
}

} // namespace
