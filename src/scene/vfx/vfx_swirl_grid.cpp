#include "scene/vfx/vfx_swirl_grid.h"

#include <algorithm>

#include "graphics/image_cache.h"

namespace vfx {

VFXSwirlGrid::VFXSwirlGrid() = default;
VFXSwirlGrid::~VFXSwirlGrid() = default;

void VFXSwirlGrid::Render(const math::Vec2& offset, float scale)
{
    (void)offset;
    (void)scale;
}

void VFXSwirlGrid::Tick(float dt)
{
    timer.Tick(dt);
}

void VFXSwirlGrid::SetSize(uint32_t cellsX, uint32_t cellsY)
{
    if (cellsX == 0 || cellsY == 0) return;
    columns = cellsX + 1;
    rows = cellsY + 1;
}

void VFXSwirlGrid::SetUVRect(ImageCache* image, const math::Vec2& cornerMin, const math::Vec2& cornerMax)
{
    uvMin = cornerMin;
    uvMax = cornerMax;
    if (image) {
        image->ScaleUV(uvMin, cornerMin);
        image->ScaleUV(uvMax, cornerMax);
    }
}

void VFXSwirlGrid::SetSwirl(float duration, bool reverseSwirl, bool restart)
{
    if (duration > 0.0f) {
        if (restart) {
            timer.duration = duration;
            timer.remaining = duration;
        } else {
            timer.duration = duration;
            timer.remaining = std::min(duration, timer.remaining);
        }
    }
    reverse = reverseSwirl;
    if (restart) Tick(0.0f);
}

float VFXSwirlGrid::GetSwirlProgress() const
{
    const float p = timer.GetProgress();
    return reverse ? 1.0f - p : p;
}

} // namespace vfx
