// What acts on a group's particles: forces, applied to the whole particle array every tick
// before the particles move, and death rules, which may give birth to a particle in another
// group where one dies.
#pragma once

#include <cstdint>
#include <string>

#include "core/lua_state.h"
#include "core/math_vector.h"

namespace script {
class WriteLua;
}

namespace part2d {

class Part2D;
struct Particle;

// Converts horizontal values of a file authored for another screen shape: the source screen is
// scaled to the current height and centred. Identity when the shapes agree within 0.05.
class Part2DRescale {
public:
    Part2DRescale() = default;
    // Source size w x h read on a current screen W x H.
    Part2DRescale(int32_t sourceWidth, int32_t sourceHeight, uint32_t screenWidth, uint32_t screenHeight);

    // Whether values change at all.
    bool IsActive() const { return active_; }
    // A size, velocity or offset x.
    float Extent(float x) const { return active_ ? x * factor_ : x; }
    // A position x.
    float Position(float x) const { return active_ ? factor_ * x + shift_ : x; }

private:
    bool active_ = false;
    float factor_ = 1.0f;
    float shift_ = 0.0f;
};

// The base of every force kind.
class P2DForce {
public:
    enum TypeCode : int32_t {
        TYPE_LINEAR = 0,
        TYPE_ATTRACTOR = 1,
        TYPE_PATH = 2,
        TYPE_KILLPLANE = 3,
        TYPE_SPHEREEX = 4,
        TYPE_STEER = 5,
        TYPE_BARRIER = 6,
        TYPE_UNIENV = 7,
    };

    explicit P2DForce(int32_t code) : typeCode(code) {}
    virtual ~P2DForce() = default;

    // Reads the kind's keys; false refuses the force.
    virtual bool Load(const script::LuaObject& table) = 0;
    // Writes the kind's anonymous table, "Type" first.
    virtual bool Save(script::WriteLua& writer) = 0;
    // The force's shape around the group's debug centre; kinds without one draw nothing.
    virtual void DebugDraw(const math::Vec2& centre);
    // Acts on every live particle (dying ones included) of the array.
    virtual void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) = 0;
    virtual P2DForce* Clone() const = 0;
    // Converts the horizontal values for another screen shape; the base changes nothing.
    virtual void Rescale(const Part2DRescale& rescale);

    int32_t typeCode;
};

class P2DForceLinear : public P2DForce {
public:
    P2DForceLinear() : P2DForce(TYPE_LINEAR) {}
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    void DebugDraw(const math::Vec2& centre) override;
    void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) override;
    P2DForce* Clone() const override { return new P2DForceLinear(*this); }
    void Rescale(const Part2DRescale& rescale) override;

    math::Vec2 force{0.0f, -9.8f};
};

class P2DForceAttractor : public P2DForce {
public:
    enum AttractorType : int32_t { ATTRACT_CONSTANT = 0, ATTRACT_LINEAR = 1, ATTRACT_INVLINEAR = 2, ATTRACT_INVSQR = 3 };

    P2DForceAttractor() : P2DForce(TYPE_ATTRACTOR) {}
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    void DebugDraw(const math::Vec2& centre) override;
    void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) override;
    P2DForce* Clone() const override { return new P2DForceAttractor(*this); }
    void Rescale(const Part2DRescale& rescale) override;

    math::Vec2 offset{0.0f, 0.0f};
    int32_t attractorType = ATTRACT_CONSTANT;
    float magnitude = 1.0f;
};

class P2DForcePath : public P2DForce {
public:
    P2DForcePath() : P2DForce(TYPE_PATH) {}
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) override;
    P2DForce* Clone() const override { return new P2DForcePath(*this); }

    float speed = 1.0f;
    float amplitude = 1.0f;
    bool closePath = false;
    float minSpeed = 0.0f;
};

class P2DForceKillPlane : public P2DForce {
public:
    P2DForceKillPlane() : P2DForce(TYPE_KILLPLANE) {}
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    void DebugDraw(const math::Vec2& centre) override;
    void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) override;
    P2DForce* Clone() const override { return new P2DForceKillPlane(*this); }

    float height = 0.0f;
};

class P2DForceSphereEx : public P2DForce {
public:
    enum Action : int32_t { ACTION_MOVE = 0, ACTION_BOUNCE = 1, ACTION_KILL = 2 };

    P2DForceSphereEx() : P2DForce(TYPE_SPHEREEX) {}
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    void DebugDraw(const math::Vec2& centre) override;
    void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) override;
    P2DForce* Clone() const override { return new P2DForceSphereEx(*this); }
    void Rescale(const Part2DRescale& rescale) override;

    math::Vec2 offset{0.0f, 0.0f};
    float magnitude = 0.0f;
    // Magnitude squared, set when read.
    float radiusSquared = 0.0f;
    float bounceForce = 0.0f;
    int32_t action = ACTION_BOUNCE;
};

class P2DForceSteer : public P2DForce {
public:
    P2DForceSteer() : P2DForce(TYPE_STEER) {}
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) override;
    P2DForce* Clone() const override { return new P2DForceSteer(*this); }
    void Rescale(const Part2DRescale& rescale) override;

    float steeringForce = 1.0f;
    float maxSpeed = 1.0f;
    // An absolute position, not relative to the system.
    math::Vec2 destination{0.0f, 0.0f};
};

class P2DForceBarrier : public P2DForce {
public:
    P2DForceBarrier() : P2DForce(TYPE_BARRIER) {}
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    void DebugDraw(const math::Vec2& centre) override;
    void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) override;
    P2DForce* Clone() const override { return new P2DForceBarrier(*this); }
    void Rescale(const Part2DRescale& rescale) override;

    float force = 0.5f;
    float left = -1.0f;
    float right = 2.0f;
    float top = -1.0f;
    float bottom = 2.0f;
};

// Wind and gravity of the unified environment; inert while no environment is current.
class P2DForceUniEnv : public P2DForce {
public:
    P2DForceUniEnv() : P2DForce(TYPE_UNIENV) {}
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    void Apply(const math::Vec2& systemPosition, Particle* particles, int32_t count, float dt) override;
    P2DForce* Clone() const override { return new P2DForceUniEnv(*this); }

    float factor = 1.0f;
    bool applyGravity = false;
};

// The force kind a type word names (any case), with its constructor values; null for any
// other word.
P2DForce* CreateForceByWord(const std::string& word);

// Death rule "part_rebirth": the receiving group spawns a particle where one died.
class PartDie {
public:
    PartDie(Part2D* owner, int32_t groupIndex, int32_t chancePercent)
        : system(owner), group(groupIndex), percent(chancePercent)
    {
    }
    virtual ~PartDie() = default;

    virtual void OnDeath(const Particle& particle);
    virtual const char* GetTypeName() const { return "part_rebirth"; }

    Part2D* system;   // not owned
    int32_t group;    // the receiving group's index
    int32_t percent;  // the chance per death in whole percent
};

// Death rule "part_direction": the new particle's velocity is the receiving group's random
// velocity read in the dead particle's own frame and scaled by its speed.
class PartDieDirection : public PartDie {
public:
    using PartDie::PartDie;
    void OnDeath(const Particle& particle) override;
    const char* GetTypeName() const override { return "part_direction"; }
};

// The rule of a "PartDie" table bound to the system, or null (not a table, unknown "Type").
PartDie* ReadPartDie(const script::LuaObject& table, Part2D* system);
// A new rule of the same kind and values bound to another system; null for null.
PartDie* ClonePartDie(const PartDie* rule, Part2D* system);

} // namespace part2d
