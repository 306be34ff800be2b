#include "scene/bones/biped_instance.h"

namespace bones {

num::ColorARGB ModulateColor(num::ColorARGB a, num::ColorARGB) { return a; }

void BipedInstance::BoneData::AddSprite(const std::string&, bool) {}

BipedInstance::BipedInstance() = default;
BipedInstance::~BipedInstance() { Clear(); }
void BipedInstance::Clear() { DeleteSlots(); }
bool BipedInstance::SetAnimation(const std::string&, bool) { return false; }
bool BipedInstance::LoadBoneSprites() { return false; }
bool BipedInstance::Update(float) { return true; }
void BipedInstance::Render(const math::Vec2&) {}
void BipedInstance::SetFlipped(bool flag) { flipped = flag; }
bool BipedInstance::GetBounds(math::Vec2&, math::Vec2&) const { return false; }
void BipedInstance::GetAnimBounds(math::Vec2&, math::Vec2&) const {}
BipedInstance::BoneData* BipedInstance::PickBone(const math::Vec2&, float) { return nullptr; }
BipedInstance::BoneData* BipedInstance::FindBone(const std::string&) const { return nullptr; }
int32_t BipedInstance::GetFrameCount() const { return 0; }
void BipedInstance::ResetTime() {}
void BipedInstance::SetAlphaMasks(bool, bool) {}
void BipedInstance::LoadTextures() {}
bool BipedInstance::GetBonePose(const BoneData&, math::Vec2&, math::Vec2&) const { return false; }
bool BipedInstance::IsBoneFrameVisible(const BoneData&) const { return false; }
void BipedInstance::BuildBoneData() {}
void BipedInstance::SortBones() {}
void BipedInstance::RenderBone(BoneData&, const math::Vec2&) {}
void BipedInstance::DeleteSlots()
{
    for (BoneData* b : slots_) delete b;
    slots_.clear();
}

} // namespace bones
