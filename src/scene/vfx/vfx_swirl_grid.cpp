/*
 * Turns the inner vertices of a grid about its centre, computing each position afresh from its
 * rest position, so no error builds up between ticks. Tick advances the timer and applies the
 * twist, while SetSwirl changes the timer and direction and may apply the twist at once.
 */
#include "scene/vfx/vfx_swirl_grid.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"

namespace vfx {

VFXSwirlGrid::VFXSwirlGrid() = default;
VFXSwirlGrid::~VFXSwirlGrid() = default;

void VFXSwirlGrid::Tick(float dt)
{
    timer.Tick(dt);
    if (!vertices || columns < kMinSwirlVertices || rows < kMinSwirlVertices) return;

    const math::Vec2 first = vertices[0].rest;
    const math::Vec2 last = vertices[columns * rows - 1].rest;
    const math::Vec2 centre((first.x + last.x) * 0.5f, (first.y + last.y) * 0.5f);
    const float radius = std::max(std::fabs(last.x - first.x), std::fabs(last.y - first.y)) * 0.5f;
    // Also catches NaN; the radius is a divisor below.
    if (!(radius > 0.0f)) {
        util::LogAssertFailed(util::LogSourceName(__FILE__), __LINE__);
        return;
    }

    const float progress = GetSwirlProgress();
    const float turn = progress * maxAngle * kDegreesToRadians;
    for (uint32_t i = 1; i + 1 < rows; ++i) {
        for (uint32_t j = 1; j + 1 < columns; ++j) {
            VFXGridVertex& v = vertices[i * columns + j];
            const float dx = v.rest.x - centre.x;
            const float dy = v.rest.y - centre.y;
            // 1 at the centre and 0 at the radius: halfway out, a full turn of 180 degrees becomes
            // 90.
            const float weight = (radius - std::sqrt(dx * dx + dy * dy)) / radius;
            if (weight > 0.0f) {
                const float angle = weight * turn;
                const float c = std::cos(angle);
                const float s = std::sin(angle);
                v.position = {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
            } else {
                // Vertices beyond the radius, such as those near the corners, go back to rest.
                v.position = v.rest;
            }
        }
    }
}

void VFXSwirlGrid::SetSwirl(float duration, bool reverseSwirl, bool restart)
{
    if (duration > 0.0f) {
        timer.duration = duration;
        timer.remaining = restart ? duration : std::min(duration, timer.remaining);
    }
    reverse = reverseSwirl;
    // A zero step shows the starting twist without using up time.
    if (restart) Tick(0.0f);
}

float VFXSwirlGrid::GetSwirlProgress() const
{
    const float p = timer.GetProgress();
    return reverse ? 1.0f - p : p;
}

} // namespace vfx
