/*
 * Moves the points of a soft body, either by adding gust acceleration to their velocities or by
 * shifting their positions along a sine wave. Load reads the settings and ends in Reset; after
 * that Update runs the gust timer and Apply acts on the points. The wave advances its own phase
 * inside Apply and remembers one displacement per point by index, so the point list must keep its
 * order between calls.
 */
#include "scene/vfx/sfx_softbody_forces.h"

#include <algorithm>
#include <cmath>

#include "core/param_set.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "scene/vfx/vfx_unified_env.h"

namespace vfx {

namespace {

using SoftbodyForceSH = script::ScriptHelper;

} // namespace

// ---- Base -----------------------------------------------------------------------------------

SFXSoftbodyForce::~SFXSoftbodyForce() = default;

std::unique_ptr<SFXSoftbodyForce> SFXSoftbodyForce::Create(const std::string& type, SFXSoftbody* body)
{
    const std::string lower = num::ToLowerCopy(type);
    if (lower == "wind") return std::make_unique<SFXSoftbodyForceWind>(body);
    if (lower == "wave") return std::make_unique<SFXSoftbodyForceWave>(body);
    return nullptr;
}

void SFXSoftbodyForce::Update(float) {}

void SFXSoftbodyForce::ApplySprings(float, SFXSoftbody::SpringList&) {}

void SFXSoftbodyForce::Apply(float, SFXSoftbody::PointList&) {}

void SFXSoftbodyForce::ReadState(const num::ParamSet&) {}

void SFXSoftbodyForce::WriteState(num::ParamSet&) {}

// ---- Wave -----------------------------------------------------------------------------------

void SFXSoftbodyForceWave::Reset()
{
    phase = 0.0f;
    // Forgets the displacements without moving the points back; the next Apply takes the positions
    // it finds as undisplaced.
    offsets.clear();
    offsets.shrink_to_fit();
}

void SFXSoftbodyForceWave::Apply(float dt, SFXSoftbody::PointList& points)
{
    phase += timeScale * dt;
    // A changed point count starts again from zero displacement, since the old entries no longer
    // match the points.
    if (offsets.size() != points.size()) offsets.assign(points.size(), 0.0f);
    for (size_t i = 0; i < points.size(); ++i) {
        SFXSoftbody::Point& p = points[i];
        if (p.pinned) continue;
        const float x = body ? body->GetRestPosition(p.column, p.row).x : 0.0f;
        // Scaled x and phase are counted in whole turns. The rest position is used so that a
        // point's own movement does not feed back into the wave.
        const float y = std::sin((x * horizontalScale + phase) * 6.28318f) * amplitude;
        // Adds only the change since the last step, otherwise the lift would pile up: with 0.03
        // applied before and 0.05 wanted now, the point moves by 0.02.
        p.position.y += y - offsets[i];
        offsets[i] = y;
    }
}

void SFXSoftbodyForceWave::Load(const script::LuaObject& table)
{
    amplitude = SoftbodyForceSH::GetTableFloat(table, "Amplitude", 0.0f);
    horizontalScale = SoftbodyForceSH::GetTableFloat(table, "HorzScale", 0.0f);
    timeScale = SoftbodyForceSH::GetTableFloat(table, "TimeScale", 1.0f);
    Reset();
}

void SFXSoftbodyForceWave::Save(script::WriteLua& writer)
{
    writer.BeginTable(nullptr);
    writer.WriteString("Type", "wave");
    writer.WriteFloat("Amplitude", amplitude);
    writer.WriteFloat("HorzScale", horizontalScale);
    writer.WriteFloat("TimeScale", timeScale);
    writer.EndTable();
}

// ---- Wind -----------------------------------------------------------------------------------

void SFXSoftbodyForceWind::Reset()
{
    num::Random& random = num::GetRandom();
    const float d = random.RangeFloat(durationRange.x, durationRange.y);
    gustTimer.duration = d;
    gustTimer.remaining = d;
    force = random.RangeFloat(accelerationRange.x, accelerationRange.y);
    gusting = true;
}

void SFXSoftbodyForceWind::Update(float dt)
{
    gustTimer.remaining -= dt;
    // A timer at exactly 0 still runs. Once it falls below, the overshoot is dropped and the next
    // gust or pause gets its full drawn length.
    if (!(gustTimer.remaining < 0.0f)) return;
    if (gusting) {
        const float p = num::GetRandom().RangeFloat(delayRange.x, delayRange.y);
        gustTimer.duration = p;
        gustTimer.remaining = p;
        gusting = false;
        force = 0.0f;
    } else {
        Reset();
    }
}

void SFXSoftbodyForceWind::Apply(float dt, SFXSoftbody::PointList& points)
{
    math::Vec2 f{0.0f, 0.0f};
    if (gusting) {
        const float w = body ? body->warmUp : 1.0f;
        float a = 1.0f;
        // Fades the gust in and out over this share of its progress. With smoothening 0.2,
        // progress 0.05 gives 1 - 0.15 / 0.2 = 0.25 and progress 0.9 gives 1 - 0.1 / 0.2 = 0.5.
        if (smoothening > 0.0f) {
            const float p = gustTimer.GetProgress();
            if (p < smoothening) a = 1.0f - (smoothening - p) / smoothening;
            else if (p > 1.0f - smoothening) a = 1.0f - (p - 1.0f + smoothening) / smoothening;
        }
        f.x = force * a * w;
    }
    math::Vec2 v;
    // The environment's wind also blows during pauses and is not scaled by the body's warm-up;
    // when it replaces, the gust computed above is discarded.
    if (environmentStrength > 0.0f && VFXUnifiedEnvironment::Instance().GetWind(&v)) {
        if (environmentReplaces) f = v * environmentStrength;
        else f = f + v * environmentStrength;
    }
    if (!(f.x * f.x + f.y * f.y > 0.0f)) return;
    const math::Vec2 push = f * dt;
    for (SFXSoftbody::Point& p : points) p.velocity = p.velocity + push;
}

void SFXSoftbodyForceWind::Load(const script::LuaObject& table)
{
    durationRange = SoftbodyForceSH::GetTableVec2(table, "Duration", {0.1f, 1.0f});
    delayRange = SoftbodyForceSH::GetTableVec2(table, "Delay", {0.0f, 1.0f});
    accelerationRange = SoftbodyForceSH::GetTableVec2(table, "Acceleration", {0.01f, 0.1f});
    smoothening = SoftbodyForceSH::GetTableFloat(table, "Smoothening", -1.0f);
    // Above one half, the fade-in and fade-out would overlap.
    if (smoothening > 0.5f) smoothening = 0.5f;
    Reset();
}

void SFXSoftbodyForceWind::Save(script::WriteLua& writer)
{
    writer.BeginTable(nullptr);
    writer.WriteString("Type", "wind");
    writer.WriteVec2("Duration", durationRange);
    writer.WriteVec2("Delay", delayRange);
    writer.WriteVec2("Acceleration", accelerationRange);
    // Left out when fading is off; Load then falls back to -1, which also means off.
    if (smoothening > 0.0f) writer.WriteFloat("Smoothening", smoothening);
    writer.EndTable();
}

void SFXSoftbodyForceWind::WriteState(num::ParamSet& state)
{
    state.Clear();
    if (!gusting) return;
    state.SetNumber("Force", force, true);
    state.SetVec2("Progress", gustTimer.remaining, gustTimer.duration, true);
}

void SFXSoftbodyForceWind::ReadState(const num::ParamSet& state)
{
    if (state.GetCount() == 0) return;
    const math::Vec2 progress = state.GetVec2("Progress", {gustTimer.remaining, gustTimer.duration});
    gustTimer.duration = progress.y;
    gustTimer.remaining = progress.x;
    force = state.GetFloat("Force", force);
    gusting = true;
}

} // namespace vfx
