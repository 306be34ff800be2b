// The scroll strip lays out a row of pictures the way a cover-flow browser does: the selected
// picture full size in the middle, the others smaller, skewed and spaced out to either side
// (higher indices to the left), each with a darkened mirror image below it. Scrolling moves
// every picture's corners towards their new places at a fixed speed. Normalised screen units;
// the defaults given in pixels are converted with the screen size at construction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "ui/ui_sprite.h"

namespace vfx {

class VFXScrollData;

// One picture's place in the strip. The base draws its outline through the debug-draw
// manager; image entries draw their picture.
class VFXScrollEntry {
public:
    enum Side : int32_t {
        SIDE_AFTER = 0,     // higher index than the selected entry, to the left
        SIDE_BEFORE = 1,    // lower index, to the right
        SIDE_SELECTED = 2,
    };

    explicit VFXScrollEntry(VFXScrollData* owner);
    virtual ~VFXScrollEntry();
    VFXScrollEntry(const VFXScrollEntry&) = delete;
    VFXScrollEntry& operator=(const VFXScrollEntry&) = delete;

    virtual void Render(const math::Vec2& offset, float scale);
    // Every corner glides towards its target at the strip's corner speed.
    virtual void Tick(float dt);
    // Both store the value and update the targets.
    virtual void SetIndex(int32_t value);
    virtual void SetScroll(float position);
    virtual void UpdateTargets();

    // x between the targets' left and right edges, y between the current corners' top and
    // bottom (bounds included).
    bool Contains(const math::Vec2& point) const;
    // The mirror image's corners below the current corners, in corner order.
    void GetReflection(math::Vec2 (&out)[4]) const;

    VFXScrollData* strip = nullptr;  // not owned
    // Top-left, bottom-left, bottom-right, top-right.
    math::Vec2 corners[4];
    math::Vec2 targets[4];
    math::Vec2 reflectionGap;  // (0, 10 pixels)
    int32_t index = 0;
    float scroll = 0.0f;
    int32_t side = SIDE_AFTER;
};

// A picture by sprite-set or image name.
class VFXScrollImageEntry : public VFXScrollEntry {
public:
    static constexpr int32_t kRows = 10;
    static constexpr int32_t kColumns = 4;
    static constexpr int32_t kVertexCount = kRows * kColumns;
    static constexpr int32_t kIndexCount = (kRows - 1) * (kColumns - 1) * 6;

    VFXScrollImageEntry(VFXScrollData* owner, const std::string& pictureName);
    ~VFXScrollImageEntry() override;

    void Render(const math::Vec2& offset, float scale) override;
    // Moves the corners, then refreshes the sprite.
    void Tick(float dt) override;
    // The sprite has an image or a frame to draw.
    virtual bool HasImage() const;
    // The sprite's image on texture stage 0.
    virtual void BindTexture();

    std::string name;
    ui::UISprite sprite;
};

class VFXScrollData {
public:
    VFXScrollData();
    virtual ~VFXScrollData();
    VFXScrollData(const VFXScrollData&) = delete;
    VFXScrollData& operator=(const VFXScrollData&) = delete;

    // Deletes every entry.
    virtual void Clear();
    // Back to front: entries before the selected one in list order, those after it from the
    // last to the first, then the selected one.
    virtual void Render(const math::Vec2& offset, float scale);
    // Moves the position towards the target at the scroll speed, then updates every entry.
    virtual void Tick(float dt);
    // Takes ownership; gives the entry its index (the current count) and appends it. Null is
    // refused (logged).
    virtual void AddEntry(VFXScrollEntry* entry);
    // An image entry with the full texture rectangle.
    virtual void AddImage(const std::string& pictureName);

    // Immediate: position and target both become the value. Otherwise the target does, rounded
    // up to a whole entry unless continuous is set.
    void SetScroll(float value, bool immediate);
    // The first entry on the selected side, or -1.
    int32_t GetSelectedIndex() const;
    // The selected entry when it contains the point, else the first entry that does, else -1.
    int32_t HitSelected(const math::Vec2& point) const;

    int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }
    // Null outside the list.
    VFXScrollEntry* GetEntry(int32_t at) const;

    float position = 0.0f;  // current scroll position in entries
    float target = 0.0f;
    float spacing;          // between neighbouring pictures; 200 pixels
    math::Vec2 sideScale{0.5f, 0.5f};
    float cornerSpeed = 5.0f;  // screen units per second
    float scrollSpeed = 5.0f;  // entries per second
    math::Vec2 stripMin{0.0f, 0.0f};  // the selected picture is centred in this rectangle
    math::Vec2 stripMax{1.0f, 1.0f};
    math::Vec2 entrySize;  // of the selected picture; 512 x 512 pixels
    bool continuous = false;
    // Pictures are cut to the strip rectangle (a widget's box) instead of running past it.
    bool clip = false;

private:
    std::vector<std::unique_ptr<VFXScrollEntry>> entries_;
};

}  // namespace vfx
