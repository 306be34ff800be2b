#include "cutscene/vfx_entry_cache.h"

#include <cmath>

namespace cutscene {

VFXEntry::~VFXEntry() = default;

UICutscene::~UICutscene() = default;

void UICutscene::Tick(float dt, bool apply)
{
    (void)apply;
    time_ += dt;
}

void UICutscene::Render(const math::Vec2& offset, float zoom)
{
    (void)offset;
    (void)zoom;
}

void UICutscene::Refresh() {}

bool UICutscene::HasEnded() const
{
    // A zero frame length would never end: treat it as over.
    if (frameLength_ <= 0.0f) return true;
    return std::ceil(time_ / frameLength_) >= static_cast<float>(frameCount_);
}

VFXEntryCache::~VFXEntryCache() = default;

VFXEntry* VFXEntryCache::GetEntry(const std::string& kind, const std::string& name)
{
    (void)kind;
    (void)name;
    return nullptr;
}

void VFXEntryCache::ReleaseEntry(VFXEntry* entry)
{
    // The null cache lent nothing, so nothing comes back to it.
    (void)entry;
}

bool& UIAnimHidesPanel()
{
    static bool hides = true;
    return hides;
}

} // namespace cutscene
