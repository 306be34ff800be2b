/*
 * Implements the forces that push, bend or end a group's particles and the death rules that spawn
 * a new particle where one died. A force starts as a type word in CreateForceByWord, gets its
 * values from Load, may have its horizontal values converted by Rescale, and then changes speed,
 * direction, position or the dying flag of the live particles in Apply. Velocity is held as a
 * direction and a speed, so forces that add to it join the two, add, and split them again. Death
 * rules hold a system pointer and a group index, and look the receiving group up at each death.
 */
#include "scene/part2d/part2d_forces.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "graphics/debug_draw.h"
#include "scene/part2d/part2d.h"
#include "scene/vfx/vfx_unified_env.h"

namespace part2d {

namespace {

using SH = script::ScriptHelper;

// v = direction x speed; a zero v leaves a zero direction.
math::Vec2 Part2DForceVelocity(const Particle& p)
{
    return p.direction * p.speed;
}

// Splits v back into the pair a particle stores. The speed comes out as a length, so a negative
// speed read through Part2DForceVelocity turns positive with its direction flipped and the motion
// unchanged. At zero the heading is lost, since dividing by the length is not possible.
void Part2DForceSetVelocity(Particle& p, const math::Vec2& v)
{
    p.speed = v.Length();
    p.direction = p.speed > 0.0f ? v / p.speed : math::Vec2(0.0f, 0.0f);
}

// Takes its argument by value because Normalize works in place, so the caller's vector keeps its
// length.
math::Vec2 Part2DForceNormalised(math::Vec2 v)
{
    v.Normalize();
    return v;
}

// Opens a table without a name and writes its type word first. The calling Save must close it with
// EndTable, and the word must be one CreateForceByWord knows, or the saved force can't be created
// again.
void Part2DForceBeginTable(script::WriteLua& writer, const char* word)
{
    writer.BeginTable(nullptr);
    writer.WriteString("Type", word);
}

} // namespace

// ---- Rescaling ------------------------------------------------------------------------------

Part2DRescale::Part2DRescale(int32_t sourceWidth, int32_t sourceHeight, uint32_t screenWidth, uint32_t screenHeight)
{
    // Returning here leaves the object inactive, so values pass through unchanged. It also keeps
    // zero out of the divisions below.
    if (sourceWidth <= 0 || sourceHeight <= 0 || screenWidth == 0 || screenHeight == 0) return;
    const float w = static_cast<float>(sourceWidth);
    const float h = static_cast<float>(sourceHeight);
    const float W = static_cast<float>(screenWidth);
    const float H = static_cast<float>(screenHeight);
    // The difference of the two width to height ratios is compared, not the sizes: 1280 x 720 and
    // 1920 x 1080 are both 1.778 and need no conversion.
    if (std::fabs(w / h - W / H) <= 0.05f) return;
    // The source screen scaled to the current height, centred.
    const float e = w * H / h;
    active_ = true;
    // Positions are fractions of the screen width. A 1024 x 768 source on 1920 x 1080 gives e =
    // 1440, a factor of 0.75 and a shift of 0.125, so x = 0 lands at 0.125 and x = 1 at 0.875.
    factor_ = e / W;
    shift_ = (W - e) / (2.0f * W);
}

// ---- Base -------------------------------------------------------------------------------------

void P2DForce::DebugDraw(const math::Vec2& centre)
{
    (void)centre;
}

// Kinds with no horizontal value to convert inherit this, such as the kill plane, whose height is
// vertical.
void P2DForce::Rescale(const Part2DRescale& rescale)
{
    (void)rescale;
}

// The caller owns the new object and should run Load on it before use. Some constructor values
// differ from the defaults Load applies: a sphere, for one, has a zero radiusSquared until then
// and touches no particle.
P2DForce* CreateForceByWord(const std::string& word)
{
    const std::string lower = num::ToLowerCopy(word);
    if (lower == "linear") return new P2DForceLinear;
    if (lower == "attractor") return new P2DForceAttractor;
    if (lower == "path") return new P2DForcePath;
    if (lower == "killplane") return new P2DForceKillPlane;
    if (lower == "sphereex") return new P2DForceSphereEx;
    if (lower == "steer") return new P2DForceSteer;
    if (lower == "barrier") return new P2DForceBarrier;
    if (lower == "unienv") return new P2DForceUniEnv;
    return nullptr;
}

// ---- Linear -----------------------------------------------------------------------------------

bool P2DForceLinear::Load(const script::LuaObject& table)
{
    // A missing key gives -0.98 here, while the constructor's -9.8 holds only for a force that was
    // never loaded.
    force = SH::GetTableVec2(table, "Force", math::Vec2(0.0f, -0.98f));
    return true;
}

bool P2DForceLinear::Save(script::WriteLua& writer)
{
    Part2DForceBeginTable(writer, "linear");
    writer.WriteVec2("Force", force);
    writer.EndTable();
    return true;
}

void P2DForceLinear::DebugDraw(const math::Vec2& centre)
{
    dd::Manager::GetInstance().AddLine2D(centre, centre + force * 0.1f, 0xFFFF0000u);
}

void P2DForceLinear::Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt)
{
    (void)systemPosition;
    // The velocity change over this step, the same for every particle, so it is worked out once
    // outside the loop.
    const math::Vec2 g = force * dt;
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (!p.alive) continue;
        Part2DForceSetVelocity(p, Part2DForceVelocity(p) + g);
    }
}

void P2DForceLinear::Rescale(const Part2DRescale& rescale)
{
    // Only x changes, because the conversion matches the heights of the two screens. Extent leaves
    // out the centring shift, which belongs to positions and not to a velocity change.
    force.x = rescale.Extent(force.x);
}

// ---- Attractor --------------------------------------------------------------------------------

bool P2DForceAttractor::Load(const script::LuaObject& table)
{
    offset = SH::GetTableVec2(table, "Offset", math::Vec2(0.0f, 0.0f));
    magnitude = SH::GetTableFloat(table, "Magnitude", 1.0f);
    // The word is compared in lower case. One that matches no branch leaves attractorType as it
    // was, which is constant on a new object.
    const std::string word = num::ToLowerCopy(SH::GetTableString(table, "AttractorType", "Constant"));
    if (word == "constant") attractorType = ATTRACT_CONSTANT;
    else if (word == "linear") attractorType = ATTRACT_LINEAR;
    else if (word == "invlinear") attractorType = ATTRACT_INVLINEAR;
    else if (word == "invsqr") attractorType = ATTRACT_INVSQR;
    return true;
}

bool P2DForceAttractor::Save(script::WriteLua& writer)
{
    // Indexed by AttractorType, so the words must stay in the enum's order. Their mixed case reads
    // back because Load lowers it.
    static const char* const kWords[] = {"constant", "Linear", "InvLinear", "InvSqr"};
    // A value outside the enum is written as constant instead of indexing past the table.
    const int32_t type = attractorType >= 0 && attractorType <= ATTRACT_INVSQR ? attractorType : ATTRACT_CONSTANT;
    Part2DForceBeginTable(writer, "attractor");
    writer.WriteVec2("Offset", offset);
    writer.WriteFloat("Magnitude", magnitude);
    writer.WriteString("AttractorType", kWords[type]);
    writer.EndTable();
    return true;
}

void P2DForceAttractor::DebugDraw(const math::Vec2& centre)
{
    dd::Manager::GetInstance().AddCircle2D(centre + offset, magnitude * 0.1f, 0xFFFFFFFFu);
}

void P2DForceAttractor::Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt)
{
    const math::Vec2 centre = systemPosition + offset;
    const float a = magnitude * dt;
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (!p.alive) continue;
        // Points from the particle to the centre, so a positive magnitude pulls and a negative one
        // pushes away. The linear kind uses it at full length, which makes the pull grow with
        // distance.
        const math::Vec2 d = centre - p.position;
        const math::Vec2 v = Part2DForceVelocity(p);
        switch (attractorType) {
        case ATTRACT_LINEAR: Part2DForceSetVelocity(p, v + d * a); break;
        case ATTRACT_INVLINEAR:
        case ATTRACT_INVSQR: {
            // Dividing by a zero length gives infinity, which the next test catches before it can
            // spread into speed and direction.
            const float inv = 1.0f / d.Length();
            if (!std::isfinite(inv)) {
                // On the centre itself the pull has no direction: the particle stops.
                p.speed = 0.0f;
                p.direction = math::Vec2(0.0f, 0.0f);
                break;
            }
            // One factor of inv only cancels the length of d, the others set the falloff. At
            // distance 0.5, inv is 2: the inverse linear pull is 4, and 4 x 0.5 gives a strength
            // of 2, or 1/r; the inverse square pull is 8, giving 4, or 1/r squared.
            const float pull = attractorType == ATTRACT_INVSQR ? inv * inv * inv : inv * inv;
            Part2DForceSetVelocity(p, v + d * pull * a);
            break;
        }
        // The constant kind, and any value outside the enum: the same strength at every distance.
        default: Part2DForceSetVelocity(p, v + Part2DForceNormalised(d) * a); break;
        }
    }
}

void P2DForceAttractor::Rescale(const Part2DRescale& rescale)
{
    offset.x = rescale.Extent(offset.x);
}

// ---- Path -------------------------------------------------------------------------------------

bool P2DForcePath::Load(const script::LuaObject& table)
{
    speed = SH::GetTableFloat(table, "Speed", 1.0f);
    amplitude = SH::GetTableFloat(table, "Amplitude", 1.0f);
    closePath = SH::GetTableBool(table, "ClosePath", false);
    minSpeed = SH::GetTableFloat(table, "MinSpeed", 0.0f);
    return true;
}

bool P2DForcePath::Save(script::WriteLua& writer)
{
    Part2DForceBeginTable(writer, "path");
    writer.WriteFloat("Speed", speed);
    writer.WriteFloat("Amplitude", amplitude);
    writer.WriteInt("ClosePath", closePath ? 1 : 0);
    writer.WriteFloat("MinSpeed", minSpeed);
    writer.EndTable();
    return true;
}

void P2DForcePath::Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt)
{
    (void)systemPosition;
    (void)dt;
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (!p.alive) continue;
        // The sway follows the particle's own life progress and not a shared clock, so particles
        // born at different times are at different points of the wave.
        const float t = p.life.GetProgress();
        float w = std::sin(speed * t) * amplitude;
        // The sway fades in after birth and out before death.
        if (closePath) w *= std::sin(t * 3.14f);
        // Lifts slow particles to the floor. A negative speed, such as a sphere bounce can leave,
        // counts as slow too.
        p.speed = std::max(p.speed, minSpeed);
        p.direction.Normalize();
        // Perpendicular to the direction: (1, 0) gives (0, -1).
        const math::Vec2 n(p.direction.y, -p.direction.x);
        // Adds a sideways part of w times the forward part and keeps only the resulting angle, so
        // the sway turns the particle without changing its speed. With w = 1 the turn is 45
        // degrees. It starts from the current direction, so turns add up from call to call, and dt
        // plays no part.
        p.direction = Part2DForceNormalised(p.direction * p.speed + n * (p.speed * w));
    }
}

// ---- Kill plane -------------------------------------------------------------------------------

bool P2DForceKillPlane::Load(const script::LuaObject& table)
{
    height = SH::GetTableFloat(table, "Height", 0.0f);
    return true;
}

bool P2DForceKillPlane::Save(script::WriteLua& writer)
{
    Part2DForceBeginTable(writer, "killplane");
    writer.WriteFloat("Height", height);
    writer.EndTable();
    return true;
}

void P2DForceKillPlane::DebugDraw(const math::Vec2& centre)
{
    dd::Manager::GetInstance().AddLine2D(math::Vec2(-1.0f, height), centre + math::Vec2(1.0f, height), 0xFFFFFFFFu);
}

void P2DForceKillPlane::Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt)
{
    (void)systemPosition;
    (void)dt;
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        // Height is compared with the particle's position as it stands, without adding the
        // system's position, and a particle exactly on it lives on. Only dying is set; alive stays
        // true, so later forces in the list still act on the particle.
        if (p.alive && p.position.y > height) p.dying = true;
    }
}

// ---- Sphere -----------------------------------------------------------------------------------

bool P2DForceSphereEx::Load(const script::LuaObject& table)
{
    offset = SH::GetTableVec2(table, "Offset", math::Vec2(0.0f, 0.0f));
    magnitude = SH::GetTableFloat(table, "Magnitude", 0.1f);
    bounceForce = SH::GetTableFloat(table, "BounceForce", 0.9f);
    const std::string word = num::ToLowerCopy(SH::GetTableString(table, "Action", "Move"));
    // Any word other than bounce or kill selects move.
    if (word == "bounce") action = ACTION_BOUNCE;
    else if (word == "kill") action = ACTION_KILL;
    else action = ACTION_MOVE;
    // Apply tests against this square but places particles with magnitude itself, so code that
    // changes magnitude must update both.
    radiusSquared = magnitude * magnitude;
    return true;
}

bool P2DForceSphereEx::Save(script::WriteLua& writer)
{
    static const char* const kWords[] = {"move", "bounce", "kill"};
    const int32_t kind = action >= 0 && action <= ACTION_KILL ? action : ACTION_MOVE;
    Part2DForceBeginTable(writer, "sphereex");
    writer.WriteVec2("Offset", offset);
    writer.WriteFloat("Magnitude", magnitude);
    writer.WriteFloat("BounceForce", bounceForce);
    writer.WriteString("Action", kWords[kind]);
    writer.EndTable();
    return true;
}

void P2DForceSphereEx::DebugDraw(const math::Vec2& centre)
{
    dd::Manager::GetInstance().AddCircle2D(centre + offset, magnitude, 0x0050FF00u);
}

void P2DForceSphereEx::Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt)
{
    (void)dt;
    const math::Vec2 centre = systemPosition + offset;
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (!p.alive) continue;
        const math::Vec2 toCentre = centre - p.position;
        // A particle exactly on the rim is outside. Written as a negated less-than, the test also
        // skips a particle whose distance is not a number.
        if (!(toCentre.Dot(toCentre) < radiusSquared)) continue;
        // Points inward, from the particle to the centre, so subtracting it from the centre leads
        // back out on the particle's side.
        const math::Vec2 n = Part2DForceNormalised(toCentre);
        switch (action) {
        case ACTION_KILL: p.dying = true; break;
        case ACTION_BOUNCE: {
            // Puts the particle on the rim. With the centre at (0, 0), magnitude 0.1 and a
            // particle at (0.05, 0), n is (-1, 0) and the new position is (0.1, 0).
            p.position = centre - n * magnitude;
            // Mirrors the direction about n, which is the reflected heading with its sign
            // reversed; the negated speed below turns it the right way. Direction (1, 0) with n =
            // (1, 0) gives u = (1, 0), and speed 2 with bounceForce 0.9 becomes -1.8, so the
            // particle moves back along -x.
            const math::Vec2 u = n * (2.0f * p.direction.Dot(n)) - p.direction;
            // Stored negative: the particle runs along the mirror image of its old direction.
            p.speed = u.Length() * bounceForce * -p.speed;
            p.direction = Part2DForceNormalised(u);
            break;
        }
        // Pushes the particle out to the rim and leaves its velocity alone.
        default: p.position = centre - n * magnitude; break;
        }
    }
}

void P2DForceSphereEx::Rescale(const Part2DRescale& rescale)
{
    // The offset is relative to the system, so it is scaled without the centring shift. Magnitude
    // stays as it is, which keeps radiusSquared valid.
    offset.x = rescale.Extent(offset.x);
}

// ---- Steer ------------------------------------------------------------------------------------

bool P2DForceSteer::Load(const script::LuaObject& table)
{
    steeringForce = SH::GetTableFloat(table, "SteeringForce", 1.0f);
    maxSpeed = SH::GetTableFloat(table, "MaxSpeed", 1.0f);
    destination = SH::GetTableVec2(table, "Destination", math::Vec2(0.0f, 0.0f));
    return true;
}

bool P2DForceSteer::Save(script::WriteLua& writer)
{
    Part2DForceBeginTable(writer, "steer");
    writer.WriteFloat("SteeringForce", steeringForce);
    writer.WriteFloat("MaxSpeed", maxSpeed);
    writer.WriteVec2("Destination", destination);
    writer.EndTable();
    return true;
}

void P2DForceSteer::Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt)
{
    (void)systemPosition;
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (!p.alive) continue;
        const math::Vec2 v = Part2DForceVelocity(p);
        // Points away from the destination. The steering difference is subtracted below, so the
        // two reversals together turn the particle towards it: at rest at (1, 0) with the
        // destination at (0, 0), desired lies along +x and the new direction is (-1, 0).
        const math::Vec2 desired = Part2DForceNormalised(p.position - destination) * maxSpeed;
        const math::Vec2 steer = desired - v;
        p.direction = Part2DForceNormalised(v - steer * (dt * steeringForce));
        // Set outright, not capped: each live particle leaves this force moving at maxSpeed, and
        // only its heading depends on the steering.
        p.speed = maxSpeed;
    }
}

void P2DForceSteer::Rescale(const Part2DRescale& rescale)
{
    // An absolute position, so unlike the offsets of other forces it takes the centring shift as
    // well as the scale.
    destination.x = rescale.Position(destination.x);
}

// ---- Barrier ----------------------------------------------------------------------------------

bool P2DForceBarrier::Load(const script::LuaObject& table)
{
    force = SH::GetTableFloat(table, "Force", 0.5f);
    left = SH::GetTableFloat(table, "Left", -1.0f);
    right = SH::GetTableFloat(table, "Right", 2.0f);
    top = SH::GetTableFloat(table, "Top", -1.0f);
    bottom = SH::GetTableFloat(table, "Bottom", 2.0f);
    return true;
}

bool P2DForceBarrier::Save(script::WriteLua& writer)
{
    Part2DForceBeginTable(writer, "barrier");
    writer.WriteFloat("Force", force);
    writer.WriteFloat("Left", left);
    writer.WriteFloat("Right", right);
    writer.WriteFloat("Top", top);
    writer.WriteFloat("Bottom", bottom);
    writer.EndTable();
    return true;
}

void P2DForceBarrier::DebugDraw(const math::Vec2& centre)
{
    (void)centre;
    // The edges are absolute positions, so the box is drawn without the centre.
    dd::Manager::GetInstance().AddBox2D(math::Vec2(left, top), math::Vec2(right, bottom), 0xFFFF0000u);
}

void P2DForceBarrier::Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt)
{
    (void)systemPosition;
    (void)dt;
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (!p.alive) continue;
        // Gathers hits from both axes so that the speed is damped once. With force 0.5, a particle
        // at speed 2 hitting a corner leaves at 1, not 0.5.
        bool bounced = false;
        if (p.position.x < left) {
            p.position.x = left;
            // The position is clamped in any case, but the direction is flipped only when it
            // points outward. A particle already heading back in is neither turned round nor
            // slowed. The other three edges work the same way.
            if (p.direction.x < 0.0f) {
                p.direction.x = -p.direction.x;
                bounced = true;
            }
        } else if (p.position.x > right) {
            p.position.x = right;
            if (p.direction.x > 0.0f) {
                p.direction.x = -p.direction.x;
                bounced = true;
            }
        }
        if (p.position.y < top) {
            p.position.y = top;
            if (p.direction.y < 0.0f) {
                p.direction.y = -p.direction.y;
                bounced = true;
            }
        } else if (p.position.y > bottom) {
            p.position.y = bottom;
            if (p.direction.y > 0.0f) {
                p.direction.y = -p.direction.y;
                bounced = true;
            }
        }
        // Once per hit, even in a corner.
        if (bounced) p.speed *= force;
    }
}

void P2DForceBarrier::Rescale(const Part2DRescale& rescale)
{
    // Both edges are absolute positions. With a factor of 0.75 and a shift of 0.125, the defaults
    // -1 and 2 become -0.625 and 1.625. Top and bottom are vertical and stay.
    const float newLeft = rescale.Position(left);
    const float newRight = rescale.Position(right);
    left = newLeft;
    right = newRight;
}

// ---- Unified environment ----------------------------------------------------------------------

bool P2DForceUniEnv::Load(const script::LuaObject& table)
{
    factor = SH::GetTableFloat(table, "Factor", 1.0f);
    applyGravity = SH::GetTableBool(table, "ApplyGravity", false);
    // A factor of zero or less refuses the force, since it would have no effect in Apply.
    return factor > 0.0f;
}

bool P2DForceUniEnv::Save(script::WriteLua& writer)
{
    Part2DForceBeginTable(writer, "unienv");
    writer.WriteFloat("Factor", factor);
    // Written only when set, because Load reads a missing key as false.
    if (applyGravity) writer.WriteInt("ApplyGravity", 1);
    writer.EndTable();
    return true;
}

void P2DForceUniEnv::Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt)
{
    (void)systemPosition;
    // Repeats the check from Load, as factor is a public field and can be set without it.
    if (!(factor > 0.0f)) return;
    math::Vec2 wind;
    math::Vec2 gravity;
    if (!vfx::VFXUnifiedEnvironment::Instance().GetWindAndGravity(&wind, &gravity)) return;
    math::Vec2 f = wind;
    if (applyGravity) f += gravity;
    // Gravity is added before this, so factor scales wind and gravity alike.
    f *= factor * dt;
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (!p.alive) continue;
        const math::Vec2 v = Part2DForceVelocity(p) + f;
        p.speed = v.Length();
        // When the sum is zero the old direction is kept, unlike in Part2DForceSetVelocity, so a
        // particle brought to a halt still has a heading.
        if (p.speed > 0.0f) p.direction = v / p.speed;
    }
}

// ---- Death rules ------------------------------------------------------------------------------

namespace {

// Whether this death gives birth: percent 100 or more never draws a number.
bool Part2DDieRoll(int32_t percent)
{
    if (percent >= 100) return true;
    // Passes when the remainder is below percent: 30 lets 0 to 29 through and stops 30 to 99.
    return num::Rand15() % 100 < percent;
}

// Resolves the group anew at each death, so the rule holds no group pointer. A missing system or
// an index outside the list gives null, and the death then has no birth.
Part2DGroup* Part2DDieTarget(const PartDie& rule)
{
    return rule.system ? rule.system->GetGroup(rule.group) : nullptr;
}

} // namespace

void PartDie::OnDeath(const Particle& particle)
{
    // The chance is rolled before the target is looked up, so a rule below 100 percent uses up a
    // random number even when it has no group to spawn in.
    if (!Part2DDieRoll(percent)) return;
    if (Part2DGroup* target = Part2DDieTarget(*this)) target->SpawnParticle(particle.position);
}

void PartDieDirection::OnDeath(const Particle& particle)
{
    if (!Part2DDieRoll(percent)) return;
    Part2DGroup* target = Part2DDieTarget(*this);
    if (!target) return;
    const math::Vec2 r = target->RandomVelocity();
    const math::Vec2& d = particle.direction;
    // The sideways axis of the dead particle's frame. With d = (1, 0), speed 2 and r = (0.5, -1),
    // n is (0, -1) and the velocity becomes n x 1 + d x 2 = (2, -1): a negative r.y carries on
    // forward. A dead particle with speed 0 gives a zero velocity.
    const math::Vec2 n(d.y, -d.x);
    // r read in the dead particle's own frame: x to its side, y against its motion.
    const math::Vec2 velocity = n * (r.x * particle.speed) + d * (-r.y * particle.speed);
    target->SpawnWithVelocity(particle.position, velocity);
}

// The caller owns the returned rule, which keeps a plain pointer to the system, so the system must
// outlive it. The group index is not checked here; a bad one is ignored when a particle dies.
PartDie* ReadPartDie(const script::LuaObject& table, Part2D* system)
{
    if (!table.IsTable()) return nullptr;
    const std::string type = num::ToLowerCopy(SH::GetTableString(table, "Type", "part_rebirth"));
    const int32_t group = SH::GetTableInt(table, "Group", 0);
    const double probability = SH::GetTableDouble(table, "Probability", 1.0);
    // Rounded to the percent: 0.29 is 29 %, where truncating 28.999998 would give 28.
    double scaled = probability * 100.0;
    // Must come before the clamp, which would let a value that is not a number through to the
    // rounding. Such a probability counts as certain.
    if (std::isnan(scaled)) scaled = 100.0;
    // The clamp keeps the rounded value within int32_t, so even an infinite probability converts:
    // it becomes 1000000 percent, which passes each roll.
    const int32_t percent = static_cast<int32_t>(std::lround(std::clamp(scaled, -1.0e6, 1.0e6)));
    if (type == "part_rebirth") return new PartDie(system, group, percent);
    if (type == "part_direction") return new PartDieDirection(system, group, percent);
    return nullptr;
}

// Binds the copy to the given system, so its group index picks a group there and not in the source
// system. The derived kind is tested first and whatever remains becomes a plain PartDie, so a new
// subclass needs its own test here.
PartDie* ClonePartDie(const PartDie* rule, Part2D* system)
{
    if (!rule) return nullptr;
    if (dynamic_cast<const PartDieDirection*>(rule)) return new PartDieDirection(system, rule->group, rule->percent);
    return new PartDie(system, rule->group, rule->percent);
}

} // namespace part2d
