#include "scene/bones/vanim_instance.h"

#include "scene/bones/vanim_data.h"

namespace bones {

float ColorToAlpha(num::ColorARGB colour) { return static_cast<float>(colour >> 24) / 255.0f; }

VAnimInstance::VAnimInstance() = default;
VAnimInstance::~VAnimInstance() { ReleaseData(); }
VAnimInstance::VAnimInstance(VAnimInstance&&) noexcept = default;
VAnimInstance& VAnimInstance::operator=(VAnimInstance&&) noexcept = default;
void VAnimInstance::ReleaseData() {}
bool VAnimInstance::SetAnimation(const std::string& name)
{
    animationName = name;
    return false;
}
bool VAnimInstance::Update(float) { return false; }
void VAnimInstance::Render(const math::Vec2&, float) {}
float VAnimInstance::GetDuration() const { return 0.0f; }
void VAnimInstance::SetRotation(float degrees) { rotation = degrees; }
void VAnimInstance::TransformPoint(math::Vec2&) const {}
void VAnimInstance::UpdateBounds() {}
void VAnimInstance::GetBounds(math::Vec2& outMin, math::Vec2& outMax)
{
    outMin = boundsMin;
    outMax = boundsMax;
}
void VAnimInstance::GetDrawnBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    outMin = drawnBoundsMin;
    outMax = drawnBoundsMax;
}
VAnimInstance::PartData* VAnimInstance::FindPart(const num::HashedName&) const { return nullptr; }
VAnimInstance::PartData* VAnimInstance::PartAtPoint(const math::Vec2&) const { return nullptr; }
void VAnimInstance::MarkAdditiveParts() {}
void VAnimInstance::SetPartColor(num::ColorARGB) {}
void VAnimInstance::LoadTextures() {}
void VAnimInstance::DebugDraw(const math::Vec2&, float) const {}
int32_t VAnimInstance::GetFrameIndex() const { return 0; }

} // namespace bones
