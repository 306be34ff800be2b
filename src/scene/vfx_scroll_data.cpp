/*
 * Keeps a strip of owned entries, slides it toward a target and draws it around a centre point.
 * SetScroll writes a clamped target, Update moves the current position toward it, and selection,
 * placing, hit tests and drawing read that current position, not the target. Positions are clamped
 * against the entries present at the call, so entries go in before SetScroll: on an empty strip a
 * target of 3 becomes 0.
 */
#include "scene/vfx_scroll_data.h"

#include <algorithm>
#include <cmath>

#include "graphics/draw2d.h"
#include "graphics/graphics.h"

namespace vfx {

namespace {

// A target this close below a whole entry counts as that entry when rounding up.
constexpr float kScrollWholeSlack = 0.0001f;

}  // namespace

void VFXScrollEntry::Draw(const math::Vec2& position, const math::Vec2& size, bool selected)
{
    (void)selected;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    Vertex2D* vertices = gfx::GetScratchVertices();
    const int count = gfx::BuildQuad(position, size, {0.0f, 0.0f}, {1.0f, 1.0f}, colour, vertices);
    graphics->SetTexture(0, image);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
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
    // A position left over from the old entries could lie past the end of a new, shorter list.
    scroll_ = 0.0f;
    target_ = 0.0f;
}

VFXScrollEntry* VFXScrollData::GetEntry(int32_t index) const
{
    return index >= 0 && index < GetEntryCount() ? entries_[static_cast<size_t>(index)] : nullptr;
}

float VFXScrollData::ClampScroll(float position) const
{
    const auto last = static_cast<float>(std::max(GetEntryCount() - 1, 0));
    // Written so that a NaN lands on 0.
    if (!(position > 0.0f)) return 0.0f;
    return std::min(position, last);
}

void VFXScrollData::SetScroll(float position, bool immediate)
{
    float target = ClampScroll(position);
    // The slack absorbs float error: 2.00005 gives 2, while 1.3 also gives 2 and 2.3 gives 3. The
    // outer clamp turns the -0 that comes from a target of 0 into 0.
    if (!partialMovement) target = ClampScroll(std::ceil(target - kScrollWholeSlack));
    target_ = target;
    if (immediate) scroll_ = target_;
}

int32_t VFXScrollData::GetSelectedIndex() const
{
    if (entries_.empty()) return -1;
    // Rounds to the nearest entry, halves going up: 1.5 selects 2.
    const auto index = static_cast<int32_t>(std::floor(scroll_ + 0.5f));
    return std::clamp(index, 0, GetEntryCount() - 1);
}

math::Vec2 VFXScrollData::GetEntryPosition(int32_t index) const
{
    // Higher indices lie to the left, so that a strip scrolled toward its end moves its
    // entries the way the pointer drags them.
    const float x = centre.x + (scroll_ - static_cast<float>(index)) * Pitch();
    // With the default sizes the pitch is 0.11, so at scroll 1 entry 2 has its centre at 0.39 and
    // its left edge at 0.34.
    return {x - entrySize.x * 0.5f, centre.y - entrySize.y * 0.5f};
}

int32_t VFXScrollData::HitSelected(const math::Vec2& point) const
{
    auto hits = [&](int32_t index) {
        const math::Vec2 corner = GetEntryPosition(index);
        return point.x >= corner.x && point.y >= corner.y && point.x <= corner.x + entrySize.x &&
               point.y <= corner.y + entrySize.y;
    };
    const int32_t selected = GetSelectedIndex();
    // The selected entry is drawn on top, so it wins where a negative spacing makes entries
    // overlap.
    if (selected >= 0 && hits(selected)) return selected;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        if (hits(i)) return i;
    }
    return -1;
}

void VFXScrollData::Update(float dt)
{
    const float diff = target_ - scroll_;
    if (std::fabs(diff) <= kRestDistance) {
        scroll_ = target_;
    } else {
        // The share is capped at 1, so a long frame (dt of 0.125 or more) lands on the target
        // instead of overshooting; a negative dt moves nothing.
        scroll_ += diff * std::min(1.0f, std::max(kApproachRate * dt, 0.0f));
    }
    for (VFXScrollEntry* entry : entries_) entry->Update(dt);
}

void VFXScrollData::Draw(const math::Vec2& offset, float scale)
{
    const int32_t selected = GetSelectedIndex();
    auto draw = [&](int32_t index) {
        const math::Vec2 position = offset + GetEntryPosition(index) * scale;
        entries_[static_cast<size_t>(index)]->Draw(position, entrySize * scale, index == selected);
    };
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        if (i != selected) draw(i);
    }
    if (selected >= 0) draw(selected);
}

}  // namespace vfx
