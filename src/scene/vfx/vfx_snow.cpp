#include "scene/vfx/vfx_snow.h"

namespace vfx {

CyclicFX::CyclicFX(int32_t count) { (void)count; }
CyclicFX::~CyclicFX() = default;
void CyclicFX::SetTexture(const std::string&) {}
void CyclicFX::Update(float) {}
void CyclicFX::Render(const math::Vec2&, float) {}
void CyclicFX::Tick(float) {}
void CyclicFX::SetParticleCount(int32_t) {}
void CyclicFX::AllocParticles(int32_t) {}
void CyclicFX::SetColorRamp(const math::Vec4&, const math::Vec4&, const math::Vec4&) {}
num::ColorARGB CyclicFX::SampleColorRamp(float) const { return 0xFFFFFFFFu; }

VFXSnowWind::VFXSnowWind() = default;
VFXSnowWind::~VFXSnowWind() = default;
void VFXSnowWind::Tick(float) {}
void VFXSnowWind::SetDirection(const math::Vec2&) {}

VFXSnowPart::VFXSnowPart(const std::string& textureName, int32_t count) : CyclicFX(count), textureName_(textureName) {}
VFXSnowPart::~VFXSnowPart() = default;
void VFXSnowPart::Update(float) {}
void VFXSnowPart::SetDistance(float, float) {}
void VFXSnowPart::ScatterAll() {}
void VFXSnowPart::SetWind(VFXSnowWind*) {}
void VFXSnowPart::RespawnFlake(Particle&) {}
void VFXSnowPart::SpawnFlake(Particle&, CyclicFX&, uintptr_t) {}

VFXSnow::VFXSnow() = default;
VFXSnow::~VFXSnow() = default;
void VFXSnow::Tick(float) {}
void VFXSnow::Render(const math::Vec2&, float) {}
void VFXSnow::AddLayer(const std::string&, int32_t, const math::Vec2&) {}
void VFXSnow::RemoveLayer(int32_t) {}
void VFXSnow::SetSpeed(float) {}
VFXSnowPart* VFXSnow::GetLayer(int32_t) const { return nullptr; }

} // namespace vfx
