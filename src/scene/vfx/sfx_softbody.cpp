#include "scene/vfx/sfx_softbody.h"

#include "scene/vfx/sfx_softbody_forces.h"

namespace vfx {

SFXSoftbody::SFXSoftbody(bool fixed) : fixed(fixed) { clickTimer.remaining = -1.0f; }
SFXSoftbody::~SFXSoftbody() = default;
bool SFXSoftbody::Load(const std::string&, bool) { return false; }
void SFXSoftbody::SetTilt(float, bool) {}
void SFXSoftbody::SetPins(int32_t, bool) {}
math::Vec2 SFXSoftbody::GetOrigin() const { return position; }
void SFXSoftbody::GetWorldBounds(math::Vec2& outMin, math::Vec2& outMax) const { outMin = outMax = position; }
bool SFXSoftbody::HitTest(const math::Vec2&) const { return false; }
SFXSoftbody::Point* SFXSoftbody::GetPoint(int32_t, int32_t) { return nullptr; }
const SFXSoftbody::Point* SFXSoftbody::GetPoint(int32_t, int32_t) const { return nullptr; }
math::Vec2 SFXSoftbody::GetRestPosition(int32_t, int32_t) const { return {0.0f, 0.0f}; }
void SFXSoftbody::Build(const std::string&, int32_t, int32_t, int32_t, float, float) {}
void SFXSoftbody::Tick(float) {}
void SFXSoftbody::Settle() {}
void SFXSoftbody::Render(const math::Vec2&, float) {}
void SFXSoftbody::DebugDraw(const math::Vec2&, float) {}
void SFXSoftbody::Poke() {}
void SFXSoftbody::Clear() {}
math::Vec2 SFXSoftbody::ComputeRestPosition(int32_t, int32_t) const { return {0.0f, 0.0f}; }
void SFXSoftbody::AddSpring(Point*, Point*, float) {}
void SFXSoftbody::Step(float) {}
void SFXSoftbody::ConstrainOverlap(Point&) {}
void SFXSoftbody::RenderMesh(const math::Vec2&, float) {}
void SFXSoftbody::RenderRibbon(const math::Vec2&, float) {}

} // namespace vfx
