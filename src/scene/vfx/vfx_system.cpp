#include "scene/vfx/vfx_system.h"

#include "scene/vfx/sfx_score.h"
#include "scene/vfx/sfx_types.h"

namespace vfx {

VFXSystemData& VFXSystemData::Instance()
{
    static VFXSystemData* table = [] {
        auto* t = new VFXSystemData;
        t->LoadData();
        return t;
    }();
    return *table;
}
VFXSystemData::~VFXSystemData() = default;
bool VFXSystemData::LoadData(const std::string&) { return false; }
void VFXSystemData::LoadObject(const script::LuaObject&) {}

VFXSystemFactory& VFXSystemFactory::Instance()
{
    static VFXSystemFactory factory;
    return factory;
}
VFXSystemFactory::VFXSystemFactory() = default;

EffectMan::~EffectMan() = default;
void EffectMan::Tick(float) {}
void EffectMan::Render(const math::Vec2& offset, float scale)
{
    renderOffset_ = offset;
    renderScale_ = scale;
}
void EffectMan::AddSet(SFXSet* set) { sets_.emplace_back(set); }

VFXSystem::SpritePool::~SpritePool() = default;
VFXSystem::SpritePool::PoolSprite* VFXSystem::SpritePool::Acquire() { return nullptr; }
void VFXSystem::SpritePool::Tick(float) {}
void VFXSystem::SpritePool::Render(const math::Vec2&, float) {}
void VFXSystem::SpritePool::ReleaseAll() {}

VFXSystem& VFXSystem::Instance()
{
    static VFXSystem system;
    return system;
}
VFXSystem::VFXSystem(VFXSystemData* data) : data_(data ? data : &VFXSystemData::Instance()) {}
VFXSystem::~VFXSystem() = default;
void VFXSystem::Tick(float) {}
void VFXSystem::Render(const math::Vec2&, float) {}
void VFXSystem::Init() {}
void VFXSystem::Clear() {}
void VFXSystem::Reset() {}
void VFXSystem::RenderPass(const math::Vec2&, float, int32_t) {}
void VFXSystem::RenderMain(const math::Vec2&, float) {}
void VFXSystem::RenderUILayer(const math::Vec2&, float) {}
SFXHandle VFXSystem::Play(const std::string&, float, const math::Vec2&, float, bool) { return {}; }
SFXHandle VFXSystem::PlayScale1(const std::string&, const math::Vec2&, float, bool) { return {}; }
SFXHandle VFXSystem::PlayList(const num::HashedNameList&, float, const math::Vec2&, bool) { return {}; }
SFXHandle VFXSystem::PlayListScale1(const num::HashedNameList&, const math::Vec2&, bool) { return {}; }
SFXHandle VFXSystem::PlayWeightedRandom(const num::IndexedNameList&, float, const math::Vec2&, bool) { return {}; }
SFXHandle VFXSystem::PlayWeightedRandomScale1(const num::IndexedNameList&, const math::Vec2&, bool) { return {}; }
SFXHandle VFXSystem::PlayOnBone(const std::string&, float, const bones::VAnimInstance*, float, bool) { return {}; }
SFXHandle VFXSystem::PlayOnBoneScale1(const std::string&, const bones::VAnimInstance*, float, bool) { return {}; }
SFXHandle VFXSystem::PlayListOnBone(const num::HashedNameList&, float, const bones::VAnimInstance*, float, bool)
{
    return {};
}
SFXHandle VFXSystem::PlayListOnBoneScale1(const num::HashedNameList&, const bones::VAnimInstance*, float, bool)
{
    return {};
}
bool VFXSystem::IsDone(SFXHandle) const { return true; }
void VFXSystem::Stop(SFXHandle) {}
bool VFXSystem::IsAnyPlaying(const num::HashedNameList&) const { return false; }
bool VFXSystem::IsPlaying(const num::HashedName&) const { return false; }
SFXType* VFXSystem::Find(SFXHandle) const { return nullptr; }
void VFXSystem::ResetFonts() {}
math::Vec2 VFXSystem::GetBonePosition(const bones::VAnimInstance*, const num::HashedName&, float) const { return {}; }
SimpleTextSFX* VFXSystem::GetTextSet(int32_t) const { return nullptr; }
SFXHandle VFXSystem::Start(SFXType*, float) { return {}; }
void VFXSystem::RenderParts(const math::Vec2&, float, bool (*)(const SFXType&)) {}

} // namespace vfx
