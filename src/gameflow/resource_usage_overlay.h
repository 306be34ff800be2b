// The developer overlay of memory and cache figures. The game-flow states only tick and draw
// it while one exists; the editor library makes it, so this layer knows just the interface.
#pragma once

#include <memory>

#include "core/math_vector.h"

namespace gameflow {

class ResourceUsageOverlay {
public:
    virtual ~ResourceUsageOverlay() = default;

    // Refreshes the figures when their period has run out.
    virtual void Update(float dt) = 0;
    // The lines from position down, lineHeight apart.
    virtual void Render(const math::Vec2& position, float lineHeight) = 0;

    // The one overlay of the process, or null.
    static ResourceUsageOverlay* Get();
    // Replaces (and deletes) the current one; null switches it off.
    static void Set(std::unique_ptr<ResourceUsageOverlay> overlay);
    static void Delete() { Set(nullptr); }
};

} // namespace gameflow
