#include "gameflow/resource_usage_overlay.h"

#include <utility>

namespace gameflow {

namespace {

std::unique_ptr<ResourceUsageOverlay>& OverlaySlot()
{
    static std::unique_ptr<ResourceUsageOverlay> overlay;
    return overlay;
}

} // namespace

ResourceUsageOverlay* ResourceUsageOverlay::Get() { return OverlaySlot().get(); }

void ResourceUsageOverlay::Set(std::unique_ptr<ResourceUsageOverlay> overlay)
{
    // The old one goes first, so its destructor never sees itself still installed.
    OverlaySlot().reset();
    OverlaySlot() = std::move(overlay);
}

} // namespace gameflow
