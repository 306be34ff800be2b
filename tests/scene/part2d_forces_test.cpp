// Particle forces and death rules: each force kind acting on a hand-made particle array, the
// type words and keys they read, the unified environment staying inert until an instance is
// current, and the death rules' chance, target and frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/random.h"
#include "core/scripthelper.h"
#include "core/vfs.h"
#include "scene/part2d/part2d.h"
#include "scene/vfx/vfx_unified_env.h"
#include "support/test_support.h"

namespace {

using math::Vec2;
using part2d::Particle;

// A live particle at a place, moving along a direction at a speed, living 1 s.
Particle ForceTestParticle(Vec2 position, Vec2 direction = {0.0f, 0.0f}, float speed = 0.0f)
{
    // Only these fields are set; the rest keep the Particle defaults. With remaining equal to
    // duration the particle stands at the very start of its life, so a test that needs it mid-life
    // lowers life.remaining itself.
    Particle p;
    p.position = position;
    p.direction = direction;
    p.speed = speed;
    p.alive = true;
    p.life.duration = 1.0f;
    p.life.remaining = 1.0f;
    return p;
}

// Runs Lua text from a temp data folder and hands out its globals.
class ForceTestLua {
public:
    // The data root is global state, so it is pointed at this object's folder here and reset in
    // the destructor. The destructor body runs before the members go, so the VFS stops using the
    // folder while dir_ still exists.
    ForceTestLua() { vfs::VFS::GetInstance().SetDataRoot(dir_.Path()); }
    ~ForceTestLua() { vfs::VFS::ResetForTests(); }
    // A script that fails to run gives an empty object instead of stopping the test, which is why
    // callers assert IsTable() before they index into the result.
    script::LuaObject Run(const std::string& text, const char* global)
    {
        testsupport::WriteText(dir_.File("force_test.lua"), text);
        if (!script::ScriptHelper::DoFile(state_.Get(), "force_test.lua")) return {};
        return script::ScriptHelper::GetGlobal(state_.Get(), global);
    }

private:
    testsupport::TempDir dir_;
    script::ScopedState state_;
};

// The force changes the velocity, which is then split back into a unit direction and a length:
// from rest, (0, 1) for 0.5 s gives (0, 0.5), stored as direction (0, 1) and speed 0.5.
TEST(Part2DForcesTest, LinearForceOnAParticleAtRest)
{
    part2d::P2DForceLinear force;
    force.force = {0.0f, 1.0f};
    Particle p = ForceTestParticle({0.5f, 0.5f});
    force.Apply({0.0f, 0.0f}, &p, 1, 0.5f);
    EXPECT_FLOAT_EQ(p.direction.x, 0.0f);
    EXPECT_FLOAT_EQ(p.direction.y, 1.0f);
    EXPECT_FLOAT_EQ(p.speed, 0.5f);
}

TEST(Part2DForcesTest, AttractorKindsPullByDistance)
{
    // A particle at rest 2 units right of the centre (system (1, 0) plus offset (1, 0)).
    const struct {
        // The expected speeds are the base pull, magnitude 1 x 0.5 s = 0.5, scaled by the distance
        // of 2: unchanged for constant, x 2 = 1.0 for linear, / 2 = 0.25 for inverse and / 4 =
        // 0.125 for inverse square.
        int32_t type;
        float speed;
    } cases[] = {
        {part2d::P2DForceAttractor::ATTRACT_CONSTANT, 0.5f},
        {part2d::P2DForceAttractor::ATTRACT_LINEAR, 1.0f},
        {part2d::P2DForceAttractor::ATTRACT_INVLINEAR, 0.25f},
        {part2d::P2DForceAttractor::ATTRACT_INVSQR, 0.125f},
    };
    for (const auto& c : cases) {
        part2d::P2DForceAttractor force;
        force.offset = {1.0f, 0.0f};
        force.magnitude = 1.0f;
        force.attractorType = c.type;
        // At x = 4 the particle is 2 units from the centre at x = 2. A distance of 1 would give
        // all four kinds the same result and hide a mix-up between them.
        Particle p = ForceTestParticle({4.0f, 0.0f});
        force.Apply({1.0f, 0.0f}, &p, 1, 0.5f);
        EXPECT_FLOAT_EQ(p.speed, c.speed) << c.type;
        EXPECT_FLOAT_EQ(p.direction.x, -1.0f) << c.type;
        EXPECT_FLOAT_EQ(p.direction.y, 0.0f) << c.type;
    }
}

TEST(Part2DForcesTest, InverseAttractorsStopAParticleOnTheirCentre)
{
    for (int32_t type : {part2d::P2DForceAttractor::ATTRACT_INVLINEAR, part2d::P2DForceAttractor::ATTRACT_INVSQR}) {
        part2d::P2DForceAttractor force;
        force.attractorType = type;
        // It arrives with speed 3, so the zeros checked below show that the force cleared the
        // velocity and did not just skip the particle. Dividing by the zero distance would
        // otherwise spread infinities or NaN into it.
        Particle p = ForceTestParticle({0.25f, 0.5f}, {1.0f, 0.0f}, 3.0f);
        force.Apply({0.25f, 0.5f}, &p, 1, 0.1f);
        EXPECT_EQ(p.speed, 0.0f) << type;
        EXPECT_EQ(p.direction.x, 0.0f) << type;
        EXPECT_EQ(p.direction.y, 0.0f) << type;
        EXPECT_TRUE(std::isfinite(p.position.x));
    }
    // The constant kind has no direction to pull in there and leaves the velocity alone.
    part2d::P2DForceAttractor constant;
    // No kind is set on this attractor, so the case also depends on the constructor choosing the
    // constant one.
    Particle q = ForceTestParticle({0.0f, 0.0f}, {0.0f, 1.0f}, 2.0f);
    constant.Apply({0.0f, 0.0f}, &q, 1, 0.1f);
    EXPECT_FLOAT_EQ(q.speed, 2.0f);
}

// Each case starts at speed 1, so an expected 0.5 marks a hit and 1.0 marks none. The corner case
// crosses two edges at once and must still end at 0.5, which a loss applied once per axis would
// not give.
TEST(Part2DForcesTest, BarrierBouncesOncePerHit)
{
    part2d::P2DForceBarrier barrier;
    barrier.force = 0.5f;
    barrier.left = 0.0f;
    barrier.right = 1.0f;
    barrier.top = 0.0f;
    barrier.bottom = 1.0f;
    const struct {
        // The first two fields are the state before the step; placed, turned and speed are what
        // must come out of it.
        Vec2 position;
        Vec2 direction;
        Vec2 placed;
        Vec2 turned;
        float speed;
    } cases[] = {
        // Beyond the left edge moving left: put on the edge, turned, slowed.
        {{-0.1f, 0.5f}, {-1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 0.0f}, 0.5f},
        // Beyond it but already moving right: put on the edge, speed kept.
        {{-0.1f, 0.5f}, {1.0f, 0.0f}, {0.0f, 0.5f}, {1.0f, 0.0f}, 1.0f},
        // Past the bottom-right corner moving out on both axes: slowed once.
        {{1.2f, 1.3f}, {0.6f, 0.8f}, {1.0f, 1.0f}, {-0.6f, -0.8f}, 0.5f},
        // Inside: untouched.
        {{0.5f, 0.5f}, {0.0f, -1.0f}, {0.5f, 0.5f}, {0.0f, -1.0f}, 1.0f},
    };
    for (const auto& c : cases) {
        Particle p = ForceTestParticle(c.position, c.direction, 1.0f);
        barrier.Apply({0.0f, 0.0f}, &p, 1, 0.1f);
        EXPECT_FLOAT_EQ(p.position.x, c.placed.x);
        EXPECT_FLOAT_EQ(p.position.y, c.placed.y);
        EXPECT_FLOAT_EQ(p.direction.x, c.turned.x);
        EXPECT_FLOAT_EQ(p.direction.y, c.turned.y);
        EXPECT_FLOAT_EQ(p.speed, c.speed);
    }
}

TEST(Part2DForcesTest, SphereActsStrictlyInside)
{
    part2d::P2DForceSphereEx sphere;
    sphere.offset = {0.5f, 0.0f};
    sphere.magnitude = 0.5f;
    // The fields are filled by hand, so the square has to be kept in step with magnitude: 0.5 x
    // 0.5 = 0.25. When a force is read from a table, the reader derives it.
    sphere.radiusSquared = 0.25f;
    sphere.bounceForce = 0.5f;

    sphere.action = part2d::P2DForceSphereEx::ACTION_KILL;
    // With the centre at x = 0.5, this one is 0.25 away, and 0.0625 is below 0.25, so it dies. The
    // other is exactly 0.5 away; its 0.25 equals the squared radius, which counts as outside.
    Particle inside = ForceTestParticle({0.75f, 0.0f});
    Particle onSurface = ForceTestParticle({1.0f, 0.0f});
    sphere.Apply({0.0f, 0.0f}, &inside, 1, 0.1f);
    sphere.Apply({0.0f, 0.0f}, &onSurface, 1, 0.1f);
    EXPECT_TRUE(inside.dying);
    EXPECT_FALSE(onSurface.dying);

    sphere.action = part2d::P2DForceSphereEx::ACTION_MOVE;
    // The particle has no velocity, so the push can only follow the line from the centre: from
    // (0.5, 0) through (0.75, 0) to the surface at x = 0.5 + 0.5 = 1.
    Particle moved = ForceTestParticle({0.75f, 0.0f});
    sphere.Apply({0.0f, 0.0f}, &moved, 1, 0.1f);
    EXPECT_FLOAT_EQ(moved.position.x, 1.0f);
    EXPECT_FLOAT_EQ(moved.position.y, 0.0f);

    // Entering head-on: the mirror image of the direction, stored with a negative speed.
    sphere.action = part2d::P2DForceSphereEx::ACTION_BOUNCE;
    Particle bounced = ForceTestParticle({0.75f, 0.0f}, {-1.0f, 0.0f}, 2.0f);
    sphere.Apply({0.0f, 0.0f}, &bounced, 1, 0.1f);
    EXPECT_FLOAT_EQ(bounced.position.x, 1.0f);
    EXPECT_FLOAT_EQ(bounced.direction.x, -1.0f);
    // Speed 2 x bounceForce 0.5 = 1, stored as -1. Multiplied by direction (-1, 0) that is a
    // velocity of (1, 0), so the particle does leave the sphere. Code that reads direction or
    // speed alone must allow for the sign.
    EXPECT_FLOAT_EQ(bounced.speed, -1.0f);
}

TEST(Part2DForcesTest, PathKeepsTheSpeedUnlessBelowItsMinimum)
{
    part2d::P2DForcePath path;
    // This value does not become the particle's speed: 0.7 stays 0.7 although the path's own speed
    // is 3. Only minSpeed touches it, lifting 0.05 to 0.2.
    path.speed = 3.0f;
    path.amplitude = 0.5f;
    path.minSpeed = 0.2f;
    Particle fast = ForceTestParticle({0.0f, 0.0f}, {1.0f, 0.0f}, 0.7f);
    fast.life.remaining = 0.5f;
    Particle slow = ForceTestParticle({0.0f, 0.0f}, {1.0f, 0.0f}, 0.05f);
    slow.life.remaining = 0.5f;
    path.Apply({0.0f, 0.0f}, &fast, 1, 0.1f);
    path.Apply({0.0f, 0.0f}, &slow, 1, 0.1f);
    EXPECT_FLOAT_EQ(fast.speed, 0.7f);
    EXPECT_FLOAT_EQ(slow.speed, 0.2f);
    // The sway turned the direction and kept it a unit vector.
    EXPECT_NE(fast.direction.y, 0.0f);
    EXPECT_NEAR(fast.direction.Length(), 1.0f, 1e-5f);
}

TEST(Part2DForcesTest, KillPlaneSteerAndLinearSkipDeadSlots)
{
    part2d::P2DForceKillPlane plane;
    plane.height = 0.5f;
    // Larger y is lower on the screen, so 0.6 is past the plane at 0.5. The comparison is strict,
    // and the force only marks the particle as dying.
    Particle below = ForceTestParticle({0.0f, 0.6f});
    Particle on = ForceTestParticle({0.0f, 0.5f});
    plane.Apply({0.0f, 0.0f}, &below, 1, 0.1f);
    plane.Apply({0.0f, 0.0f}, &on, 1, 0.1f);
    EXPECT_TRUE(below.dying);
    EXPECT_FALSE(on.dying);

    part2d::P2DForceSteer steer;
    steer.maxSpeed = 0.3f;
    steer.destination = {1.0f, 0.0f};
    // The starting speed of 1.0 is above maxSpeed, so the result is the cap of 0.3, whatever the
    // steering adds.
    Particle steered = ForceTestParticle({0.0f, 0.0f}, {0.0f, 1.0f}, 1.0f);
    steer.Apply({5.0f, 5.0f}, &steered, 1, 0.1f);
    EXPECT_FLOAT_EQ(steered.speed, 0.3f);
    EXPECT_NEAR(steered.direction.Length(), 1.0f, 1e-5f);

    // The default force is not zero (its y is -9.8), so a live particle at rest would gain speed
    // in this 1 s step. A speed still at 0 therefore proves the dead slot was skipped.
    part2d::P2DForceLinear linear;
    Particle dead = ForceTestParticle({0.0f, 0.0f});
    dead.alive = false;
    linear.Apply({0.0f, 0.0f}, &dead, 1, 1.0f);
    EXPECT_EQ(dead.speed, 0.0f);
}

TEST(Part2DForcesTest, UnifiedEnvironmentIsInertUntilAnInstanceIsCurrent)
{
    vfx::VFXUnifiedEnvironment& environment = vfx::VFXUnifiedEnvironment::Instance();
    // The environment is one shared instance, so anything an earlier test left behind has to go
    // first; the Clear() at the end does the same for later tests.
    environment.Clear();
    // The 7s are markers: a getter that returns false must leave its outputs as they were, so
    // callers can preset their own fallback values.
    Vec2 wind(7.0f, 7.0f);
    Vec2 gravity(7.0f, 7.0f);
    EXPECT_FALSE(environment.GetWind(&wind));
    EXPECT_FALSE(environment.GetWindAndGravity(&wind, &gravity));
    EXPECT_EQ(wind.x, 7.0f);
    EXPECT_EQ(gravity.y, 7.0f);

    part2d::P2DForceUniEnv force;
    force.applyGravity = true;
    Particle untouched = ForceTestParticle({0.0f, 0.0f}, {1.0f, 0.0f}, 0.5f);
    force.Apply({0.0f, 0.0f}, &untouched, 1, 1.0f);
    EXPECT_EQ(untouched.speed, 0.5f);
    EXPECT_EQ(untouched.direction.x, 1.0f);

    vfx::VFXUnifiedEnvironment::EnvironmentInst* breeze = environment.AddInstance("breeze");
    ASSERT_NE(breeze, nullptr);
    // The instance is edited in place through the returned pointer. SetCurrent then finds it by
    // name regardless of letter case.
    breeze->wind = {0.5f, 0.0f};
    environment.SetCurrent("BREEZE");
    // Null outputs are accepted, so the call can also serve as a plain test for whether an
    // instance is current.
    EXPECT_TRUE(environment.GetWindAndGravity(nullptr, nullptr));
    for (bool withGravity : {false, true}) {
        force.applyGravity = withGravity;
        // A fresh particle for each round; otherwise the velocity from the first pass would add to
        // the second.
        Particle p = ForceTestParticle({0.0f, 0.0f});
        force.Apply({0.0f, 0.0f}, &p, 1, 2.0f);
        // Wind (0.5, 0) plus, when asked, the reset gravity (0, 1), for 2 s.
        const Vec2 expected = withGravity ? Vec2(1.0f, 2.0f) : Vec2(1.0f, 0.0f);
        EXPECT_FLOAT_EQ(p.speed, expected.Length()) << withGravity;
        EXPECT_FLOAT_EQ(p.direction.x * p.speed, expected.x) << withGravity;
    }
    environment.Clear();
    EXPECT_EQ(environment.GetCurrent(), nullptr);
    EXPECT_FALSE(environment.GetWind(nullptr));
}

TEST(Part2DForcesTest, ForceTablesReadTheirWordsInAnyCase)
{
    ForceTestLua lua;
    const script::LuaObject list = lua.Run(R"(Forces = {
        { Type = "ATTRACTOR", AttractorType = "InvSqr", Magnitude = 2 },
        { Type = "attractor", AttractorType = "sideways" },
        { Type = "SphereEx", Action = "BOUNCE", Magnitude = 0.3 },
        { Type = "sphereex", Action = "wobble" },
        { Force = { 0.5, 0.25 } },
        { Type = "unienv", Factor = 0 },
        { Type = "unienv", Factor = 2, ApplyGravity = 1 },
        { Type = "whirlpool" },
        "not a table",
    })",
                                           "Forces");
    ASSERT_TRUE(list.IsTable());
    part2d::Part2DGroup group(nullptr);
    // Lua tables count from 1. Entries 1 to 5 and 7 survive, so forces[0] to forces[4] match
    // entries 1 to 5 and forces[5] is entry 7.
    for (int i = 1; i <= 9; ++i) group.CreateForceFromTable(list.GetByIndex(i));
    const auto& forces = group.GetForces();
    ASSERT_EQ(forces.size(), 6u) << "the refused unienv, the unknown word and the string are dropped";
    const auto* invsqr = dynamic_cast<part2d::P2DForceAttractor*>(forces[0].get());
    ASSERT_NE(invsqr, nullptr);
    EXPECT_EQ(invsqr->attractorType, part2d::P2DForceAttractor::ATTRACT_INVSQR);
    EXPECT_FLOAT_EQ(invsqr->magnitude, 2.0f);
    // An unknown attractor word does not drop the force; it falls back to the constant kind. An
    // unknown sphere action likewise falls back to moving, while an unknown Type drops the entry
    // altogether.
    EXPECT_EQ(static_cast<part2d::P2DForceAttractor*>(forces[1].get())->attractorType,
              part2d::P2DForceAttractor::ATTRACT_CONSTANT);
    const auto* bounce = dynamic_cast<part2d::P2DForceSphereEx*>(forces[2].get());
    ASSERT_NE(bounce, nullptr);
    EXPECT_EQ(bounce->action, part2d::P2DForceSphereEx::ACTION_BOUNCE);
    // The table gives the radius as Magnitude; the reader stores its square, here 0.09, ready for
    // comparison with squared distances.
    EXPECT_FLOAT_EQ(bounce->radiusSquared, 0.3f * 0.3f);
    EXPECT_EQ(static_cast<part2d::P2DForceSphereEx*>(forces[3].get())->action, part2d::P2DForceSphereEx::ACTION_MOVE);
    const auto* linear = dynamic_cast<part2d::P2DForceLinear*>(forces[4].get());
    ASSERT_NE(linear, nullptr) << "no Type reads as a linear force";
    EXPECT_FLOAT_EQ(linear->force.x, 0.5f);
    const auto* unienv = dynamic_cast<part2d::P2DForceUniEnv*>(forces[5].get());
    ASSERT_NE(unienv, nullptr);
    EXPECT_TRUE(unienv->applyGravity);
    EXPECT_EQ(forces[5]->typeCode, part2d::P2DForce::TYPE_UNIENV);

    // Words made directly: their constructor values, not the file defaults.
    part2d::P2DForce* made = group.CreateForce("LINEAR");
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(static_cast<part2d::P2DForceLinear*>(made)->force.y, -9.8f);
    EXPECT_EQ(group.CreateForce("vortex"), nullptr);
    group.DeleteForce(made);
    // The force has already left the group, so this second call must match nothing and leave the
    // other six in place.
    group.DeleteForce(made);
    EXPECT_EQ(group.GetForces().size(), 6u);
}

TEST(Part2DForcesTest, DeathRuleProbabilityRoundsToThePercent)
{
    ForceTestLua lua;
    const script::LuaObject rules = lua.Run(R"(Rules = {
        { Type = "part_rebirth", Group = 2, Probability = 0.29 },
        { Type = "PART_DIRECTION", Probability = 0.57 },
        { },
        { Type = "part_explode" },
    })",
                                            "Rules");
    ASSERT_TRUE(rules.IsTable());
    // The caller owns the rule that ReadPartDie returns, hence the unique_ptr. A null system is
    // accepted at this stage.
    std::unique_ptr<part2d::PartDie> rebirth(part2d::ReadPartDie(rules.GetByIndex(1), nullptr));
    ASSERT_NE(rebirth, nullptr);
    EXPECT_STREQ(rebirth->GetTypeName(), "part_rebirth");
    EXPECT_EQ(rebirth->group, 2);
    // 0.29 x 100 is 28.999...; truncating would lose a percent on every save and load.
    EXPECT_EQ(rebirth->percent, 29);
    std::unique_ptr<part2d::PartDie> direction(part2d::ReadPartDie(rules.GetByIndex(2), nullptr));
    ASSERT_NE(direction, nullptr);
    EXPECT_STREQ(direction->GetTypeName(), "part_direction");
    EXPECT_EQ(direction->percent, 57);
    // An empty table is still a valid rule: rebirth into group 0 with full probability. Only an
    // unknown Type or a value that is no table gives null.
    std::unique_ptr<part2d::PartDie> defaults(part2d::ReadPartDie(rules.GetByIndex(3), nullptr));
    ASSERT_NE(defaults, nullptr);
    EXPECT_STREQ(defaults->GetTypeName(), "part_rebirth");
    EXPECT_EQ(defaults->group, 0);
    EXPECT_EQ(defaults->percent, 100);
    EXPECT_EQ(part2d::ReadPartDie(rules.GetByIndex(4), nullptr), nullptr);
    EXPECT_EQ(part2d::ReadPartDie(script::LuaObject(), nullptr), nullptr);

    part2d::Part2D other;
    // The copy keeps the derived type and the percent but takes its system from the argument, so a
    // cloned rule does not keep pointing at the system it was copied from.
    std::unique_ptr<part2d::PartDie> copy(part2d::ClonePartDie(direction.get(), &other));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetTypeName(), "part_direction");
    EXPECT_EQ(copy->system, &other);
    EXPECT_EQ(copy->percent, 57);
}

// A system of two groups, the second receiving from the death rule.
class Part2DDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Creation order sets the indices the rules use: source_ is group 0 and target_ is group
        // 1.
        source_ = system_.CreateGroup();
        target_ = system_.CreateGroup();
        // Room for more than the 400 deaths of the chance test, so a full group cannot drop births
        // and falsify the count.
        target_->SetCapacity(1000);
        target_->lifespan = {1.0f, 1.0f};
    }
    part2d::Part2D system_;
    part2d::Part2DGroup* source_ = nullptr;
    part2d::Part2DGroup* target_ = nullptr;
};

TEST_F(Part2DDeathTest, CertainRebirthDrawsNoNumberAndHalfChanceFollowsTheDraws)
{
    part2d::PartDie certain(&system_, 1, 100);
    num::SeedRand15(11);
    const int32_t firstDraw = num::Rand15();
    // Seeding again rewinds the sequence. If OnDeath, or the birth it causes, drew even one
    // number, the next draw would be the second of the sequence and not firstDraw.
    num::SeedRand15(11);
    const Particle dead = ForceTestParticle({0.25f, 0.75f});
    certain.OnDeath(dead);
    EXPECT_EQ(num::Rand15(), firstDraw) << "probability 1 leaves the generator alone";
    EXPECT_EQ(target_->GetLiveCount(), 1);
    EXPECT_FLOAT_EQ(target_->GetParticles()[0].position.x, 0.25f);

    // Clears the birth from the certain rule so that the count below starts from zero.
    target_->KillParticles();
    num::SeedRand15(5);
    int expected = 0;
    // Replays the rule's own test, one draw per death with a birth when draw % 100 is below the
    // percent. The count matches only if the births themselves take nothing from the same
    // generator.
    for (int i = 0; i < 400; ++i) expected += num::Rand15() % 100 < 50 ? 1 : 0;
    num::SeedRand15(5);
    part2d::PartDie half(&system_, 1, 50);
    for (int i = 0; i < 400; ++i) half.OnDeath(dead);
    EXPECT_EQ(target_->GetLiveCount(), expected);
    // About 200 births are expected with a standard deviation of 10, so these wide bounds only
    // catch a generator that is stuck or badly skewed.
    EXPECT_GT(expected, 150);
    EXPECT_LT(expected, 250);

    // A group index that names no group does nothing.
    part2d::PartDie nowhere(&system_, 7, 100);
    nowhere.OnDeath(dead);
    EXPECT_EQ(target_->GetLiveCount(), expected);
}

TEST_F(Part2DDeathTest, DirectionRuleReadsTheVelocityInTheDeadParticlesFrame)
{
    // Equal minimum and maximum leave no room for randomness, so the newborn's velocity can be
    // worked out exactly.
    target_->minSpeed = {0.5f, -1.0f};
    target_->maxSpeed = {0.5f, -1.0f};
    part2d::PartDieDirection rule(&system_, 1, 100);
    // Moving right at speed 2: its side is (0, -1), "against its motion" is (-1, 0).
    rule.OnDeath(ForceTestParticle({0.5f, 0.5f}, {1.0f, 0.0f}, 2.0f));
    ASSERT_EQ(target_->GetLiveCount(), 1);
    const Particle& born = target_->GetParticles()[0];
    // The x part gives 0.5 x 2 along the side, (0, -1); the y part gives -1 x 2 against the
    // motion, (2, 0). Together they make (2, -1), whose length is the square root of 5. The dead
    // particle's speed thus scales both parts.
    EXPECT_FLOAT_EQ(born.speed, std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(born.direction.x, 2.0f / std::sqrt(5.0f));
    EXPECT_FLOAT_EQ(born.direction.y, -1.0f / std::sqrt(5.0f));
}

} // namespace
