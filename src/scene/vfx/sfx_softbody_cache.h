// Settled start-up states of soft bodies, keyed by their definition file, so that a body can
// take a state instead of simulating its start-up. Filled from a precomputed file made for one
// screen size, and during the run by every body that simulated its start-up itself. The cache
// is never written to a file.
//
// The process-wide cache is the default of Instance; tests install recording caches through
// Install.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/installable.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "core/param_set.h"

namespace vfx {

class SFXSoftbody;

class SFXSoftbodyCache : public num::Installable<SFXSoftbodyCache> {
public:
    // The cache file loaded when an asset list asks for the default one.
    static constexpr const char* kDefaultCacheFile = "precache/sbd_cache.lua";

    struct PointRecord {
        int32_t column = -1;
        int32_t row = -1;
        math::Vec2 lastPosition{0.0f, 0.0f};
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 speed{0.0f, 0.0f};
    };

    struct SbdCacheInfo {
        std::string name;
        std::vector<PointRecord> fixedData;
        std::vector<PointRecord> unfixedData;
        std::vector<std::unique_ptr<num::ParamSet>> fixedForces;
        std::vector<std::unique_ptr<num::ParamSet>> unfixedForces;
    };

    SFXSoftbodyCache();
    virtual ~SFXSoftbodyCache();
    SFXSoftbodyCache(const SFXSoftbodyCache&) = delete;
    SFXSoftbodyCache& operator=(const SFXSoftbodyCache&) = delete;

    // Empties the cache and reads a cache file (global table "SoftbodyCache") made for the
    // current screen size; false when nothing was read.
    virtual bool Load(const std::string& fileName);
    // Gives the body the stored state of its definition file; false when there is none for
    // its layout.
    virtual bool Apply(const std::string& name, SFXSoftbody& body);
    // Records the body's current state, unless one is recorded for its layout already.
    virtual void Store(const std::string& name, const SFXSoftbody& body);
    void Clear();

    const SbdCacheInfo* Find(const std::string& name) const { return entries_.Find(name); }
    size_t GetCount() const { return entries_.GetCount(); }

private:
    num::NamedSet<SbdCacheInfo*> entries_;
};

} // namespace vfx
