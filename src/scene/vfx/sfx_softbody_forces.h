// Forces of a soft body: wind gusts separated by pauses, and a travelling wave. The body calls
// them from every simulation step; the soft-body cache saves and restores their state as a
// parameter text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "scene/vfx/sfx_softbody.h"

namespace num {
class ParamSet;
} // namespace num

namespace script {
class LuaObject;
class WriteLua;
} // namespace script

namespace vfx {

class SFXSoftbodyForce {
public:
    SFXSoftbodyForce() = default;
    virtual ~SFXSoftbodyForce();
    SFXSoftbodyForce(const SFXSoftbodyForce&) = delete;
    SFXSoftbodyForce& operator=(const SFXSoftbodyForce&) = delete;

    // "wind" or "wave" (any case); null for any other word.
    static std::unique_ptr<SFXSoftbodyForce> Create(const std::string& type, SFXSoftbody* body);

    virtual void Reset() = 0;
    virtual void Update(float dt);
    virtual void ApplySprings(float dt, SFXSoftbody::SpringList& springs);
    virtual void Apply(float dt, SFXSoftbody::PointList& points);
    virtual void Load(const script::LuaObject& table) = 0;
    virtual void Save(script::WriteLua& writer) = 0;
    virtual void ReadState(const num::ParamSet& state);
    virtual void WriteState(num::ParamSet& state);
};

// Lifts and lowers the points along a sine wave travelling across the rest layout; it moves
// positions, each step replacing the previous step's displacement.
class SFXSoftbodyForceWave : public SFXSoftbodyForce {
public:
    explicit SFXSoftbodyForceWave(SFXSoftbody* body) : body(body) {}

    void Reset() override;
    void Apply(float dt, SFXSoftbody::PointList& points) override;
    void Load(const script::LuaObject& table) override;
    void Save(script::WriteLua& writer) override;

    SFXSoftbody* body;
    float phase = 0.0f;
    float amplitude = 0.1f;
    float horizontalScale = 0.1f;
    float timeScale = 1.0f;
    std::vector<float> offsets;  // empty until the first apply
};

// Gusts of horizontal acceleration, each of a random duration and strength, separated by
// pauses of a random length; optionally coupled to the unified environment's wind.
class SFXSoftbodyForceWind : public SFXSoftbodyForce {
public:
    explicit SFXSoftbodyForceWind(SFXSoftbody* body) : body(body) {}

    // Starts a gust.
    void Reset() override;
    void Update(float dt) override;
    void Apply(float dt, SFXSoftbody::PointList& points) override;
    void Load(const script::LuaObject& table) override;
    void Save(script::WriteLua& writer) override;
    // "Force" (number) and "Progress" (remaining, duration) of a gust; empty in a pause.
    void ReadState(const num::ParamSet& state) override;
    void WriteState(num::ParamSet& state) override;

    SFXSoftbody* body;
    math::Vec2 durationRange{0.0f, 0.0f};
    math::Vec2 delayRange{0.0f, 0.0f};
    math::Vec2 accelerationRange{0.0f, 0.0f};
    math::Counter gustTimer;
    float force = 0.0f;
    float smoothening = -1.0f;
    float environmentStrength = 0.0f;
    bool environmentReplaces = false;
    bool gusting = false;
};

} // namespace vfx
