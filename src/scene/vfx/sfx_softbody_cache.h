// The soft-body cache as the loading screen sees it. Until the soft-body subsystem is in, the
// installed cache is a null one that loads nothing; tests install recording caches through
// Install.
#pragma once

#include <string>

#include "core/installable.h"

namespace vfx {

class SFXSoftbodyCache : public num::Installable<SFXSoftbodyCache> {
public:
    // The cache file loaded when an asset list asks for the default one.
    static constexpr const char* kDefaultCacheFile = "precache/sbd_cache.lua";

    virtual ~SFXSoftbodyCache();

    // Loads a soft-body cache file; false when nothing was loaded (always, for the null cache).
    virtual bool Load(const std::string& fileName);
};

} // namespace vfx
