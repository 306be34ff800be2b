#include "scene/vfx_scroll_data.h"

namespace vfx {

void VFXScrollEntry::Draw(const math::Vec2& position, const math::Vec2& size, bool selected)
{
    (void)position;
    (void)size;
    (void)selected;
}

VFXScrollData::~VFXScrollData()
{
    ClearEntries();
}

int32_t VFXScrollData::AddEntry(VFXScrollEntry* entry)
{
    if (!entry) return -1;
    entries_.push_back(entry);
    return GetEntryCount() - 1;
}

void VFXScrollData::ClearEntries()
{
    for (VFXScrollEntry* entry : entries_) delete entry;
    entries_.clear();
    scroll_ = 0.0f;
    target_ = 0.0f;
}

VFXScrollEntry* VFXScrollData::GetEntry(int32_t index) const
{
    return index >= 0 && index < GetEntryCount() ? entries_[static_cast<size_t>(index)] : nullptr;
}

float VFXScrollData::ClampScroll(float position) const
{
    return position;
}

void VFXScrollData::SetScroll(float position, bool immediate)
{
    target_ = position;
    if (immediate) scroll_ = target_;
}

int32_t VFXScrollData::GetSelectedIndex() const
{
    return -1;
}

int32_t VFXScrollData::HitSelected(const math::Vec2& point) const
{
    (void)point;
    return -1;
}

math::Vec2 VFXScrollData::GetEntryPosition(int32_t index) const
{
    (void)index;
    return centre;
}

void VFXScrollData::Update(float dt)
{
    (void)dt;
}

void VFXScrollData::Draw(const math::Vec2& offset, float scale)
{
    (void)offset;
    (void)scale;
}

}  // namespace vfx
