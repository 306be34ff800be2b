// The swirl grid twists its picture around its centre by an angle that grows towards the centre
// and with its timer; the border rows and columns never move, so the picture stays anchored
// to its rectangle. The swirl transitions draw the captured screen through one.
#pragma once

#include <cstdint>

#include "core/math_easing.h"
#include "scene/vfx/vfx_vertex_grid.h"

namespace vfx {

class VFXSwirlGrid : public VFXVertGrid {
public:
    // Grids with fewer vertices across or down than this are left as they are.
    static constexpr uint32_t kMinSwirlVertices = 4;
    static constexpr float kDegreesToRadians = 0.01745f;

    VFXSwirlGrid();
    ~VFXSwirlGrid() override;

    void Tick(float dt) override;
    bool KeepsWinding() const override { return true; }
    bool DrawsStrip() const override { return false; }

    // With restart the timer starts over at the duration (and the first twist is applied at
    // once); without, the remaining time is kept when it is shorter. A duration of 0 or less
    // changes only the direction.
    void SetSwirl(float duration, bool reverse, bool restart);
    // 0 at the start, 1 when the timer has run out; reversed with the reverse flag.
    float GetSwirlProgress() const;

    math::Counter timer{1.0f};
    float maxAngle = 180.0f;  // degrees, at the centre with full progress
    bool reverse = false;
};

} // namespace vfx
