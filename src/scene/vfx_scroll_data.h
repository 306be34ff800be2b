// A horizontal strip of entries that slide to their places around a selected entry. The strip
// scrolls by a fractional entry index: entry i sits (i - scroll) x (entry width + spacing) from
// the strip's centre, and the entry nearest the scroll position is the selected one, drawn last
// so that it lies on top. The coverflow widget drives one.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math_vector.h"
#include "core/string_utils.h"

class Image;

namespace vfx {

// One entry of the strip. The base draws its image (or a plain quad without one) in its colour;
// owners with richer entries derive from it.
class VFXScrollEntry {
public:
    VFXScrollEntry() = default;
    VFXScrollEntry(Image* image, num::ColorARGB colour) : image(image), colour(colour) {}
    virtual ~VFXScrollEntry() = default;
    VFXScrollEntry(const VFXScrollEntry&) = delete;
    VFXScrollEntry& operator=(const VFXScrollEntry&) = delete;

    virtual void Update(float dt) { (void)dt; }
    // position: the top-left corner on the screen; size already scaled.
    virtual void Draw(const math::Vec2& position, const math::Vec2& size, bool selected);

    Image* image = nullptr;  // not owned
    num::ColorARGB colour = 0xFFFFFFFFu;
};

class VFXScrollData {
public:
    // Entries approach their target at this share of the remaining way per second.
    static constexpr float kApproachRate = 8.0f;
    // Closer than this to the target, the strip rests on it.
    static constexpr float kRestDistance = 0.001f;

    VFXScrollData() = default;
    ~VFXScrollData();
    VFXScrollData(const VFXScrollData&) = delete;
    VFXScrollData& operator=(const VFXScrollData&) = delete;

    // Takes ownership; null is ignored. Answers the entry's index, or -1.
    int32_t AddEntry(VFXScrollEntry* entry);
    // Deletes every entry; the scroll position returns to 0.
    void ClearEntries();
    int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }
    VFXScrollEntry* GetEntry(int32_t index) const;

    // The scroll target as an entry index, clamped to the entries; without partial movement it
    // is rounded up to a whole entry. Immediate: the strip is there at once.
    void SetScroll(float position, bool immediate);
    float GetScroll() const { return scroll_; }
    float GetScrollTarget() const { return target_; }
    // The entry nearest the scroll position, or -1 without entries.
    int32_t GetSelectedIndex() const;
    // The selected entry when the point (screen units) is on it, else the first entry hit, else -1.
    int32_t HitSelected(const math::Vec2& point) const;
    // Top-left corner of an entry at the current scroll position (offset 0, scale 1).
    math::Vec2 GetEntryPosition(int32_t index) const;

    void Update(float dt);
    // Entries in index order, the selected one last; each placed at offset + position x scale.
    void Draw(const math::Vec2& offset, float scale);

    // Set by the owner.
    math::Vec2 entrySize{0.1f, 0.1f};
    float spacing = 0.01f;  // screen units between neighbouring entries
    bool partialMovement = true;
    math::Vec2 centre{0.5f, 0.5f};  // where the selected entry's centre rests

private:
    float Pitch() const { return entrySize.x + spacing; }
    float ClampScroll(float position) const;

    std::vector<VFXScrollEntry*> entries_;
    float scroll_ = 0.0f;
    float target_ = 0.0f;
};

}  // namespace vfx
