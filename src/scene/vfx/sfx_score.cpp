#include "scene/vfx/sfx_score.h"

namespace vfx {

NumberFXEntry::~NumberFXEntry() = default;
void NumberFXEntry::Start(int32_t, int32_t, const math::Vec2&, const math::Vec2&, float, bool) {}
void NumberFXEntry::SetSpin(float a, float b, float c) { spinA = a; spinB = b; spinC = c; }
void NumberFXEntry::OnDone() {}
bool NumberFXEntry::Update(float) { return false; }
num::ColorARGB NumberFXEntry::GetColor() const { return colour; }

NumberFXSet::NumberFXSet(VFXSystem* system) : system_(system) {}
NumberFXSet::~NumberFXSet() = default;
void NumberFXSet::Render(const math::Vec2&, float) {}
void NumberFXSet::Tick(float) {}
bool NumberFXSet::Load(const std::string&, int32_t) { return false; }
void NumberFXSet::StartEntry(NumberFXEntry&, int32_t, const math::Vec2&, const math::Vec2&) {}
void NumberFXSet::Allocate(int32_t) {}
bool NumberFXSet::StartNumber(int32_t, const math::Vec2&, const math::Vec2&) { return false; }
NumberFXEntry* NumberFXSet::GetEntry(int32_t) { return nullptr; }

SimpleTextSFX::SimpleTextSFX(VFXSystem* system, const std::string& fontName, float lifeTime, int32_t, bool isFloating)
    : floating(isFloating), life(lifeTime), system_(system), fontName_(fontName)
{
}
SimpleTextSFX::~SimpleTextSFX() = default;
void SimpleTextSFX::Render(const math::Vec2&, float) {}
void SimpleTextSFX::Tick(float) {}
void SimpleTextSFX::ResetFont() {}
math::Vec2 SimpleTextSFX::GetTextPosition(const TextEntry*, float) const { return {}; }
bool SimpleTextSFX::Overlaps(const TextEntry*, const math::Vec2&, float) const { return false; }
bool SimpleTextSFX::StartText(const std::u16string&, const math::Vec2&, num::ColorARGB, bool) { return false; }
SimpleTextSFX::TextEntry* SimpleTextSFX::GetEntry(int32_t) { return nullptr; }

} // namespace vfx
