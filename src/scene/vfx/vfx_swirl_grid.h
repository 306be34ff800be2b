// The swirl grid that twists a captured screen around its centre. This is its least form: it
// keeps its size, timer, angle, tint and texture rectangle, runs its timer, and draws nothing
// (the swirl transition still draws its black quad under it).
#pragma once

#include <cstdint>

#include "core/math_easing.h"
#include "core/math_vector.h"

class ImageCache;

namespace vfx {

class VFXSwirlGrid {
public:
    VFXSwirlGrid();
    virtual ~VFXSwirlGrid();
    VFXSwirlGrid(const VFXSwirlGrid&) = delete;
    VFXSwirlGrid& operator=(const VFXSwirlGrid&) = delete;

    virtual void Render(const math::Vec2& offset, float scale);
    virtual void Tick(float dt);
    // Cells across and down; a zero count is ignored.
    virtual void SetSize(uint32_t cellsX, uint32_t cellsY);

    // The texture rectangle, converted by the image into its texture's coordinates.
    void SetUVRect(ImageCache* image, const math::Vec2& uvMin, const math::Vec2& uvMax);
    // With restart the timer starts over at the duration; without, the remaining time is kept
    // when it is shorter.
    void SetSwirl(float duration, bool reverse, bool restart);
    // 0 at the start, 1 when the timer has run out; reversed with the reverse flag.
    float GetSwirlProgress() const;

    math::Vec2 position{0.0f, 0.0f};
    math::Vec2 size{1.0f, 1.0f};
    math::Vec2 uvMin{0.0f, 0.0f};
    math::Vec2 uvMax{1.0f, 1.0f};
    math::Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t columns = 0;  // vertices (cells + 1)
    uint32_t rows = 0;
    math::Counter timer{1.0f};
    float maxAngle = 180.0f;
    bool reverse = false;
};

} // namespace vfx
