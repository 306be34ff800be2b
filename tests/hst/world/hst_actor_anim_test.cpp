/*
 * Checks how HSTActorAnim expands a short animation name into a full rig name, picks facing and
 * mirroring, and places attach nodes. The lookup of full names is answered from a fixed set, so no
 * rig has to be loaded. HSTAnimBody carries the playing time in and the requested switch out,
 * while HSTAttachBody only supplies measurements. The table tests build a new object for each
 * case; the others carry one object through a series of calls, so there the order of the steps
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "hst/world/hst_actor_anim.h"
#include "support/test_support.h"

namespace {

using hst::HSTActorAnim;
using hst::HSTAnimBody;

// The full names the fixture rig has.
const std::set<std::string> kActorAnimRig = {
    "cust1_frontface_idle1",    "cust1_frontface_idle1_happy", "cust1_rightface_idle1",
    "cust1_rightface_walk",     "cust1_rightface_walk_happy",  "cust1_backface_talk",
    "cust1_sitting_talk_chair", "cust1_sitting_idle1_chair",   "_frontface_idle1",
};

// The two speed values give the speeds expected below: a walk runs at 2.0 * 0.5 = 1.0, any other
// animation at 0.5. An empty base still leaves the underscore, hence the rig entry that begins
// with one.
HSTActorAnim ActorAnimFixture(const std::string& base)
{
    HSTActorAnim anim([](const std::string& full) { return kActorAnimRig.count(full) > 0; });
    anim.animationBase = base;
    anim.walkSpeedFactor = 2.0f;
    anim.animationSpeedScale = 0.5f;
    return anim;
}

TEST(HSTActorAnimTest, SetAnimationExpandsTheName)
{
    // The fields up to force set up the call and the rest are expectations. With an empty played,
    // no switch is expected and phase is not compared.
    struct Case {
        const char* what;
        const char* base;
        const char* state;
        const char* prefix;
        const char* suffix;
        const char* current;  // playing before the call
        float time;
        float duration;
        const char* name;
        bool force;
        bool result;
        const char* played;  // the full name switched to; "" for no switch
        bool flipped;
        const char* facing;  // "backface" before the call
        float speed;         // 7 before the call
        float phase;
        const char* currentAfter;
    };
    // The rig has no leftface names, so a left-facing animation must resolve to the rightface one
    // with flipped set. Phase is carried over only from walk to walk: 0.5 of 2.0 seconds gives
    // 0.25, a zero duration gives 0 instead of a division, and an idle at 0.5 of 1.0 passes on
    // nothing. For cust2 the fallback idle is missing as well, so nothing is switched, yet the
    // current name, facing and speed are still updated.
    const Case cases[] = {
        {"plain", "cust1", "", "", "", "", 0, 0, "frontface_idle1", false, true, "cust1_frontface_idle1", false,
         "frontface", 0.5f, 0, "frontface_idle1"},
        {"left walk is the right one mirrored, with the mood", "cust1", "happy", "", "", "", 0, 0, "leftface_walk",
         false, true, "cust1_rightface_walk_happy", true, "leftface", 1.0f, 0, "leftface_walk"},
        {"a walk turning keeps its phase", "cust1", "", "", "", "rightface_walk", 0.5f, 2.0f, "leftface_walk", false,
         true, "cust1_rightface_walk", true, "leftface", 1.0f, 0.25f, "leftface_walk"},
        {"a walk of no length has phase 0", "cust1", "", "", "", "rightface_walk", 0.3f, 0.0f, "leftface_walk",
         false, true, "cust1_rightface_walk", true, "leftface", 1.0f, 0, "leftface_walk"},
        {"idle into walk starts the walk", "cust1", "", "", "", "frontface_idle1", 0.5f, 1.0f, "rightface_walk",
         false, true, "cust1_rightface_walk", false, "rightface", 1.0f, 0, "rightface_walk"},
        {"pose prefix replaces the facing, suffix goes last", "cust1", "", "sitting", "chair", "", 0, 0,
         "frontface_talk", false, true, "cust1_sitting_talk_chair", false, "backface", 0.5f, 0, "frontface_talk"},
        {"idle under a pose keeps the facing", "cust1", "", "sitting", "chair", "", 0, 0, "sitting_idle1", false,
         true, "cust1_sitting_idle1_chair", false, "backface", 0.5f, 0, "sitting_idle1"},
        {"pose prefix leftface is mirrored too", "cust1", "", "leftface", "", "", 0, 0, "frontface_idle1", false,
         true, "cust1_rightface_idle1", true, "leftface", 0.5f, 0, "frontface_idle1"},
        {"a missing name falls back to the idle", "cust1", "", "", "", "", 0, 0, "frontface_dance", false, false,
         "cust1_frontface_idle1", false, "frontface", 0.5f, 0, "frontface_idle1"},
        {"a missing idle stops there", "cust2", "", "", "", "", 0, 0, "frontface_dance", false, false, "", false,
         "frontface", 0.5f, 0, "frontface_idle1"},
        {"without a rig names begin with _", "", "", "", "", "", 0, 0, "frontface_idle1", false, true,
         "_frontface_idle1", false, "frontface", 0.5f, 0, "frontface_idle1"},
        {"the same name again changes nothing", "cust1", "", "", "", "frontface_idle1", 0.5f, 1.0f,
         "FRONTFACE_IDLE1", false, true, "", false, "backface", 7.0f, 0, "frontface_idle1"},
        {"the same name forced plays again", "cust1", "", "", "", "frontface_idle1", 0.5f, 1.0f, "frontface_idle1",
         true, true, "cust1_frontface_idle1", false, "frontface", 0.5f, 0, "frontface_idle1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTActorAnim anim = ActorAnimFixture(c.base);
        anim.state = num::HashedName(c.state);
        anim.posePrefix = c.prefix;
        anim.poseSuffix = c.suffix;
        anim.currentAnimation = num::HashedName(c.current);
        // The facing, like the speed of 7 below, starts at a value that shows whether the call
        // wrote it. A repeated name leaves both alone; a sitting pose leaves only the facing.
        anim.facing = num::HashedName("backface");
        HSTAnimBody body;
        body.time = c.time;
        body.duration = c.duration;
        body.speed = 7.0f;
        body.loop = true;
        EXPECT_EQ(anim.SetAnimation(c.name, false, c.force, "", body), c.result);
        EXPECT_EQ(body.switchTo, c.played[0] != '\0');
        if (body.switchTo) {
            EXPECT_EQ(body.fullName, c.played);
            EXPECT_FLOAT_EQ(body.phase, c.phase);
        }
        // This goes from true to false in every case, even where the fallback idle is chosen; that
        // the idle repeats is recorded in anim.loop.
        EXPECT_FALSE(body.loop);
        EXPECT_EQ(body.flipped, c.flipped);
        EXPECT_EQ(anim.facing.GetName(), c.facing);
        EXPECT_FLOAT_EQ(body.speed, c.speed);
        EXPECT_EQ(anim.currentAnimation.GetName(), c.currentAfter);
        // The idle fallback loops; everything else keeps what the caller asked.
        EXPECT_EQ(anim.loop, !c.result);
    }
}

TEST(HSTActorAnimTest, ForcedFlipHoldsForOneAnimationInOneState)
{
    HSTActorAnim anim = ActorAnimFixture("cust1");
    HSTAnimBody body;
    ASSERT_TRUE(anim.SetAnimation("frontface_idle1", true, true, "", body));
    EXPECT_FALSE(body.flipped);

    anim.forceFlip = true;
    // The name is already playing and force is off, which would normally change nothing. The
    // pending forceFlip makes the call go through and mirror the animation.
    ASSERT_TRUE(anim.SetAnimation("frontface_idle1", true, false, "", body));
    EXPECT_TRUE(body.switchTo);
    EXPECT_TRUE(body.flipped);
    // The flip is tied to this name; the memory is emptied when the flip ends.
    EXPECT_EQ(anim.flipMemory.animation, "frontface_idle1");
    // Replaying it keeps the mirror.
    ASSERT_TRUE(anim.SetAnimation("frontface_idle1", true, true, "", body));
    EXPECT_TRUE(body.flipped);
    EXPECT_TRUE(anim.forceFlip);

    // A new mood ends it.
    anim.SetState("happy", body);
    // SetState selects the current animation again under the new mood, so the body gets a new full
    // name without a call to SetAnimation.
    EXPECT_EQ(body.fullName, "cust1_frontface_idle1_happy");
    EXPECT_FALSE(body.flipped);
    EXPECT_FALSE(anim.forceFlip);
    EXPECT_TRUE(anim.flipMemory.animation.empty());

    // So does another animation.
    anim.SetState("", body);
    // The flag has to be set again because the change of mood above cleared it.
    anim.forceFlip = true;
    ASSERT_TRUE(anim.SetAnimation("frontface_idle1", true, false, "", body));
    EXPECT_TRUE(body.flipped);
    ASSERT_TRUE(anim.SetAnimation("backface_talk", false, false, "", body));
    EXPECT_FALSE(body.flipped);
    EXPECT_FALSE(anim.forceFlip);
    EXPECT_EQ(anim.facing.GetName(), "backface");
}

TEST(HSTActorAnimTest, PoseAndStateReselectTheAnimation)
{
    HSTActorAnim anim = ActorAnimFixture("cust1");
    HSTAnimBody body;
    EXPECT_EQ(anim.GetIdleAnimation(), "frontface_idle1");
    // Nothing has been played yet, so the pose change tries the idle animation.
    anim.SetPoseSuffix("chair", body);
    EXPECT_FALSE(body.switchTo);  // cust1_frontface_idle1_chair is missing and is the idle itself
    // Only both parts together name a rig entry: prefix and suffix turn the idle into
    // cust1_sitting_idle1_chair.
    anim.SetPosePrefix("sitting", body);
    EXPECT_EQ(anim.GetIdleAnimation(), "sitting_idle1");
    EXPECT_EQ(body.fullName, "cust1_sitting_idle1_chair");
    EXPECT_TRUE(anim.loop);

    // Both pose parts must go before the walk. With them, rightface_walk would be looked up as
    // cust1_sitting_walk_chair, which the rig lacks, and the idle would play instead.
    anim.SetPosePrefix("", body);
    anim.SetPoseSuffix("", body);
    ASSERT_TRUE(anim.SetAnimation("rightface_walk", false, false, "", body));
    anim.SetState("happy", body);
    EXPECT_EQ(body.fullName, "cust1_rightface_walk_happy");
    // The walk with the mood exists, so there is no fallback and the loop setting of the original
    // request survives.
    EXPECT_FALSE(anim.loop);
}

TEST(HSTActorAnimTest, FacingTowards)
{
    struct Case {
        const char* what;
        const char* prefix;
        bool customer;
        int object;  // 0 none, 1 not a prop, 2 a prop
        hst::HSTFacingPlace actor;
        hst::HSTFacingPlace prop;
        const char* accessDir;
        const char* facing;
        bool flip;
    };
    // A pose prefix decides first, then a missing object or one that is no prop gives frontface.
    // For customers the larger tile distance counts: from (5,5) to (6,8) it is 1 across and 3
    // down, so they turn sideways, to the right. From (5,5) to (8,6) it is 3 across, so depth
    // decides: a prop at lower depth gives backface, at higher depth frontface. Equal depth falls
    // back to the side, and equal places to frontface.
    const Case cases[] = {
        {"pose prefix leftface", "leftface", false, 2, {}, {}, "UP", "rightface", true},
        {"another pose prefix", "sitting", false, 2, {}, {}, "UP", "sitting", false},
        {"no object", "", false, 0, {}, {}, "", "frontface", false},
        {"not a prop", "", false, 1, {}, {}, "", "frontface", false},
        {"customer, prop to the left", "", true, 2, {5, 5, 0}, {3, 5, 0}, "UP", "leftface", false},
        {"customer, mostly vertical goes sideways", "", true, 2, {5, 5, 0}, {6, 8, 0}, "", "rightface", false},
        {"customer, equal steps go sideways", "", true, 2, {5, 5, 0}, {4, 4, 0}, "", "leftface", false},
        {"customer, mostly horizontal looks by depth, up", "", true, 2, {5, 5, 2}, {8, 6, 1}, "", "backface",
         false},
        {"customer, mostly horizontal looks by depth, down", "", true, 2, {5, 5, 1}, {8, 6, 2}, "", "frontface",
         false},
        {"same tile and depth", "", true, 2, {5, 5, 1}, {5, 5, 1}, "", "frontface", false},
        {"staff, no access direction", "", false, 2, {5, 5, 0}, {3, 5, 0}, "", "leftface", false},
        {"staff, UP", "", false, 2, {5, 5, 0}, {3, 5, 0}, "up", "frontface", false},
        {"staff, DOWN", "", false, 2, {5, 5, 0}, {3, 5, 0}, "DOWN", "backface", false},
        {"staff, RIGHT", "", false, 2, {1, 5, 0}, {3, 5, 0}, "RIGHT", "rightface", true},
        {"staff, LEFT", "", false, 2, {5, 5, 0}, {3, 5, 0}, "LEFT", "rightface", false},
        {"staff, SIDE from the right", "", false, 2, {3, 5, 0}, {3, 2, 0}, "SIDE", "rightface", true},
        {"staff, SIDE from the left", "", false, 2, {2, 5, 0}, {3, 2, 0}, "SIDE", "rightface", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTActorAnim anim = ActorAnimFixture("cust1");
        anim.posePrefix = c.prefix;
        hst::HSTFacingTarget target;
        target.isProp = c.object == 2;
        target.place = c.prop;
        // Only staff go by the access direction, in either letter case; without one they turn by
        // position. SIDE compares columns: an actor at x 3 beside a prop at x 3 counts as right
        // and is flipped, one at x 2 is not.
        target.accessDir = num::HashedName(c.accessDir);
        // Starts as the opposite of the expected value, so a call that leaves flip unwritten
        // fails.
        bool flip = !c.flip;
        std::string facing;
        anim.FacingTowards(c.actor, c.customer, c.object == 0 ? nullptr : &target, flip, facing);
        EXPECT_EQ(facing, c.facing);
        EXPECT_EQ(flip, c.flip);
    }
}

TEST(HSTActorAnimTest, AttachNodesMirrorTheMissingSide)
{
    HSTActorAnim anim = ActorAnimFixture("cust1");
    hst::HSTAttachBody body;
    math::Vec2 out;
    anim.attachNodes[HSTActorAnim::ATTACH_BUBBLE][HSTActorAnim::ATTACH_RIGHT] = {10.0f, -50.0f};
    // Index 0 is unset, so it is filled from the opposite side with x negated and y kept. The
    // lookup stores the mirrored node, as the next two checks show.
    EXPECT_TRUE(anim.GetAttachNodePosition(2, 0, body, out));
    EXPECT_FLOAT_EQ(anim.attachNodes[2][0].x, -10.0f);
    EXPECT_FLOAT_EQ(anim.attachNodes[2][0].y, -50.0f);
    // The factor 0.586 applies to the returned position only; the stored node stays unscaled.
    EXPECT_FLOAT_EQ(out.x, -10.0f * 0.586f);
    EXPECT_FLOAT_EQ(out.y, -50.0f * 0.586f);

    anim.attachNodes[HSTActorAnim::ATTACH_DIALOG][HSTActorAnim::ATTACH_LEFT] = {-4.0f, -20.0f};
    EXPECT_TRUE(anim.GetAttachNodePosition(1, 2, body, out));
    EXPECT_FLOAT_EQ(anim.attachNodes[1][2].x, 4.0f);
    EXPECT_FLOAT_EQ(out.x, 4.0f * 0.586f);
    // Nothing to mirror from: the node stays unset.
    EXPECT_FALSE(anim.GetAttachNodePosition(0, 2, body, out));
    EXPECT_FALSE(anim.GetAttachNodePosition(0, 0, body, out));
    // A failed lookup must leave both sides at zero, since a zero node is what counts as unset.
    EXPECT_EQ(anim.attachNodes[0][0].x, 0.0f);
    EXPECT_EQ(anim.attachNodes[0][2].x, 0.0f);
}

TEST(HSTActorAnimTest, AttachNodePosition)
{
    // A set node is scaled by 0.586 and divided by zoom: 10 * 0.586 / 2 = 2.93. The bubble adds
    // the head centre times the instance scale, (-10 * 2, -60 * 0.5) = (-20, -30), with x negated
    // unless flipped. An unset node starts from the bounds top, -0.2 * 1.5 = -0.3; the floater
    // ends 0.1 beyond that, the other kinds 0.04.
    struct Case {
        const char* what;
        int32_t kind;
        int32_t index;
        math::Vec2 node;
        float zoom;
        bool hasHead;
        bool flipped;
        bool result;
        math::Vec2 out;
    };
    // Head bounds (-20, -80) to (0, -40): centre (-10, -60); instance scale (2, 0.5).
    // Bounds top -0.2 at actor scale 1.5.
    const Case cases[] = {
        {"set node at zoom 2", 1, 1, {10.0f, -50.0f}, 2.0f, true, false, true, {2.93f, -14.65f}},
        {"bubble moves by the head, mirrored", 2, 1, {10.0f, -50.0f}, 1.0f, true, false, true,
         {5.86f + 20.0f, -29.3f - 30.0f}},
        {"bubble moves by the head, flipped", 2, 1, {10.0f, -50.0f}, 1.0f, true, true, true,
         {5.86f - 20.0f, -29.3f - 30.0f}},
        {"bubble without a head", 2, 1, {10.0f, -50.0f}, 1.0f, false, false, true, {5.86f, -29.3f}},
        {"unset floater over the bounds", 0, 3, {0.0f, 0.0f}, 1.0f, true, false, false, {0.0f, -0.4f}},
        {"unset dialog over the bounds", 1, 1, {0.0f, 0.0f}, 1.0f, true, false, false, {0.0f, -0.34f}},
        {"unset bubble ignores the head", 2, 1, {0.0f, 0.0f}, 1.0f, true, false, false, {0.0f, -0.34f}},
        {"kind past the last", 3, 0, {10.0f, -50.0f}, 1.0f, false, false, false, {0.0f, 0.0f}},
        {"index past the last", 1, 4, {10.0f, -50.0f}, 1.0f, false, false, false, {0.0f, 0.0f}},
        {"negative index", 1, -1, {10.0f, -50.0f}, 1.0f, false, false, false, {0.0f, 0.0f}},
    };
    // Captures across the whole loop, because the messages are checked after the last case.
    testsupport::ScopedLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTActorAnim anim = ActorAnimFixture("cust1");
        // Every node gets the same value, so no unset side can be filled from a set one and the
        // zero cases really reach the fallback.
        for (auto& kind : anim.attachNodes) {
            for (math::Vec2& node : kind) node = c.node;
        }
        hst::HSTAttachBody body;
        body.zoom = c.zoom;
        body.hasHead = c.hasHead;
        body.headMin = {-20.0f, -80.0f};
        body.headMax = {0.0f, -40.0f};
        body.flipped = c.flipped;
        body.scale = {2.0f, 0.5f};
        body.boundsTop = -0.2f;
        body.actorScale = 1.5f;
        // Starts away from any expected result: a false return must still write the position,
        // either the place over the bounds or zero for a kind or index out of range.
        math::Vec2 out{9.0f, 9.0f};
        EXPECT_EQ(anim.GetAttachNodePosition(c.kind, c.index, body, out), c.result);
        EXPECT_NEAR(out.x, c.out.x, 1e-4f);
        EXPECT_NEAR(out.y, c.out.y, 1e-4f);
    }
    EXPECT_TRUE(log.Contains("No attach node 3, 0"));
    EXPECT_TRUE(log.Contains("No attach node 1, -1"));
}

} // namespace
