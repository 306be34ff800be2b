/*
 * Keeps named sets of wind and gravity values and answers queries from the one that is current. An
 * instance has to be added before it can be selected, since SetCurrent only looks names up. While
 * none is current, both queries return false and leave the caller's values as they were.
 */
#include "scene/vfx/vfx_unified_env.h"

namespace vfx {

void VFXUnifiedEnvironment::EnvironmentInst::Reset()
{
    objects.clear();
    wind = math::Vec2(0.0f, 0.0f);
    gravity = math::Vec2(0.0f, 1.0f);
    timer = math::Counter();
    state = 0;
    step = 0;
    target = -1;
    blend = -1.0f;
}

VFXUnifiedEnvironment::~VFXUnifiedEnvironment()
{
    Clear();
}

VFXUnifiedEnvironment& VFXUnifiedEnvironment::Instance()
{
    static VFXUnifiedEnvironment environment;
    return environment;
}

bool VFXUnifiedEnvironment::GetWind(math::Vec2* wind) const
{
    if (!current_) return false;
    if (wind) *wind = current_->wind;
    return true;
}

bool VFXUnifiedEnvironment::GetWindAndGravity(math::Vec2* wind, math::Vec2* gravity) const
{
    if (!current_) return false;
    if (wind) *wind = current_->wind;
    if (gravity) *gravity = current_->gravity;
    return true;
}

VFXUnifiedEnvironment::EnvironmentInst* VFXUnifiedEnvironment::AddInstance(const std::string& name)
{
    if (EnvironmentInst* existing = instances_.Find(name)) return existing;
    auto* instance = new EnvironmentInst;
    // Reset does not touch the name, so it is filled in separately.
    instance->Reset();
    instance->name = name;
    // If the set refuses the entry, the new instance is dropped and the lookup result returned,
    // which may be null.
    if (!instances_.Add(name, instance)) {
        delete instance;
        return instances_.Find(name);
    }
    return instance;
}

VFXUnifiedEnvironment::EnvironmentInst* VFXUnifiedEnvironment::FindInstance(const std::string& name) const
{
    return instances_.Find(name);
}

void VFXUnifiedEnvironment::SetCurrent(const std::string& name)
{
    current_ = name.empty() ? nullptr : instances_.Find(name);
}

void VFXUnifiedEnvironment::Clear()
{
    // Dropped first, so that current_ never points at an instance that is gone.
    current_ = nullptr;
    for (auto& entry : instances_) {
        if (entry.second) entry.second->Reset();
    }
    instances_.Clear();
}

} // namespace vfx
