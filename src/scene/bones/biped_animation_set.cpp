#include "scene/bones/biped_animation_set.h"

namespace bones {

const BipedAnimation::Frame* BipedAnimation::Bone::LookupFrame(int32_t, bool) const { return nullptr; }
bool BipedAnimation::Bone::FramePose(int32_t, bool, math::Vec2&, math::Vec2&) const { return false; }
bool BipedAnimation::Bone::Sample(float, math::Vec2&, math::Vec2&, bool) const { return false; }
const BipedAnimation::Bone* BipedAnimation::FindBone(int32_t) const { return nullptr; }

BipedAnimationSet::BipedAnimationSet() = default;
BipedAnimationSet::BipedAnimationSet(EmptyTag) {}
BipedAnimationSet::~BipedAnimationSet() = default;
bool BipedAnimationSet::IsLoaded() const { return false; }
void BipedAnimationSet::AddAnimationLua(const std::string&) {}
bool BipedAnimationSet::AddAnimationBin(const std::string&, const uint8_t*, size_t) { return false; }
bool BipedAnimationSet::AddAll() { return false; }
bool BipedAnimationSet::LoadPAK(const std::string&) { return false; }
bool BipedAnimationSet::LoadPAKFromMemory(const std::string&, const uint8_t*, size_t) { return false; }
bool BipedAnimationSet::SavePAK(const std::string&) const { return false; }
bool BipedAnimationSet::WriteAnimationBin(const BipedAnimation&, std::vector<uint8_t>&) { return false; }
bool BipedAnimationSet::WritePAK(std::vector<uint8_t>&) const { return false; }
void BipedAnimationSet::LoadAtStart() {}

} // namespace bones
