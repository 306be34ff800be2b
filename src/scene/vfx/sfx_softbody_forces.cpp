#include "scene/vfx/sfx_softbody_forces.h"

namespace vfx {

SFXSoftbodyForce::~SFXSoftbodyForce() = default;
std::unique_ptr<SFXSoftbodyForce> SFXSoftbodyForce::Create(const std::string&, SFXSoftbody*) { return nullptr; }
void SFXSoftbodyForce::Update(float) {}
void SFXSoftbodyForce::ApplySprings(float, SFXSoftbody::SpringList&) {}
void SFXSoftbodyForce::Apply(float, SFXSoftbody::PointList&) {}
void SFXSoftbodyForce::ReadState(const num::ParamSet&) {}
void SFXSoftbodyForce::WriteState(num::ParamSet&) {}

void SFXSoftbodyForceWave::Reset() {}
void SFXSoftbodyForceWave::Apply(float, SFXSoftbody::PointList&) {}
void SFXSoftbodyForceWave::Load(const script::LuaObject&) {}
void SFXSoftbodyForceWave::Save(script::WriteLua&) {}

void SFXSoftbodyForceWind::Reset() {}
void SFXSoftbodyForceWind::Update(float) {}
void SFXSoftbodyForceWind::Apply(float, SFXSoftbody::PointList&) {}
void SFXSoftbodyForceWind::Load(const script::LuaObject&) {}
void SFXSoftbodyForceWind::Save(script::WriteLua&) {}
void SFXSoftbodyForceWind::ReadState(const num::ParamSet&) {}
void SFXSoftbodyForceWind::WriteState(num::ParamSet&) {}

} // namespace vfx
