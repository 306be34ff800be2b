#include "scene/vfx/vfx_drops.h"

#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "scene/part2d/part2d.h"

namespace vfx {

VFXDrops::VFXDrops(int32_t) {}
VFXDrops::~VFXDrops() = default;
void VFXDrops::Render(const math::Vec2&, float) {}
void VFXDrops::Tick(float) {}
void VFXDrops::LoadFromTable(const script::LuaObject&) {}
void VFXDrops::Save(script::WriteLua&) const {}
void VFXDrops::SetPath(const math::Vec2&, const math::Vec2&, float, float) {}
void VFXDrops::SetAssets(const std::string&, const std::string&, const std::string&, const std::string&) {}
void VFXDrops::CopyFrom(const VFXDrops&) {}
void VFXDrops::ResetDrops() {}
void VFXDrops::GetBounds(math::Vec2&, math::Vec2&) const {}
void VFXDrops::DrawOutline(const math::Vec2&) const {}
void VFXDrops::SpawnDrop() {}
void VFXDrops::TickDrop(Drop&, float) {}
void VFXDrops::AddRecord() {}
void VFXDrops::FlushQuads(std::vector<Quad>&, const ui::UISprite&, const math::Vec2&) {}

} // namespace vfx

namespace background {

BGDropFX::BGDropFX(BGScene* scene) : BGElement(scene, kCustom) { SetCustomType(kTypeWord); }
BGDropFX::~BGDropFX() = default;
bool BGDropFX::Register() { return false; }
void BGDropFX::Render(const math::Vec2&, float) {}
void BGDropFX::DrawEditor(const math::Vec2&, float) {}
void BGDropFX::Tick(float) {}
void BGDropFX::Load(const script::LuaObject&) {}
void BGDropFX::Save(script::WriteLua&) {}
void BGDropFX::UpdateExtent() {}
void BGDropFX::ReloadImages() {}
std::string BGDropFX::GetResourceName() const { return {}; }
void BGDropFX::CopyFrom(const BGElement&) {}

} // namespace background
