#include "ui/ui_skin.h"

namespace ui {

void UISkinState::PartDeleter::operator()(UISprite*) const {}

UISkinState::UISkinState() = default;
UISkinState::~UISkinState() = default;

UISprite& UISkinState::GetPart(int slot)
{
    if (slot < 0 || slot >= kSlotCount) slot = kSingleSlot;
    return *parts_[static_cast<size_t>(slot)];
}

const UISprite& UISkinState::GetPart(int slot) const
{
    if (slot < 0 || slot >= kSlotCount) slot = kSingleSlot;
    return *parts_[static_cast<size_t>(slot)];
}

bool UISkinState::HasImage() const
{
    return false;
}

math::Vec2 UISkinState::GetCornerSize() const
{
    return {0.0f, 0.0f};
}

UISkinData::UISkinData(std::string name, bool clampSize) : name_(std::move(name)), clampSize_(clampSize) {}
UISkinData::~UISkinData() = default;

UISkinState& UISkinData::GetState(int index)
{
    if (index < 0 || index >= kStateCount) index = 0;
    return states_[static_cast<size_t>(index)];
}

const UISkinState& UISkinData::GetState(int index) const
{
    if (index < 0 || index >= kStateCount) index = 0;
    return states_[static_cast<size_t>(index)];
}

UISkinElement::UISkinElement(std::string name) : name_(std::move(name)) {}

UISkinData* UISkinElement::GetSkin() const
{
    return nullptr;
}

UISkin::UISkin() = default;

UISkin& UISkin::Instance()
{
    static UISkin instance;
    return instance;
}

void UISkin::ResetForTests()
{
    Instance().Clear();
}

bool UISkin::Load(const std::string&)
{
    return false;
}

void UISkin::Clear()
{
    skins_.Clear();
    ++generation_;
}

UISkinElement* UISkin::CreateElement(const std::string& name) const
{
    return new UISkinElement(name);
}

void UISkin::DrawElement(UISkinElement*, int, const math::Vec2&, const math::Vec2&, num::ColorARGB) const {}

math::Vec2 UISkin::SnapSize(const UISkinElement*, const math::Vec2& size) const
{
    return size;
}

void UISkin::SetPartImage(UISkinState&, int, const std::string&) {}

}  // namespace ui
