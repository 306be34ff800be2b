// The soft-body cache as the loading screen sees it. Until the soft-body subsystem is in, the
// installed cache is a null one that loads nothing; tests install recording caches through
// Install.
#pragma once

#include <string>

namespace vfx {

class SFXSoftbodyCache {
public:
    // The cache file loaded when an asset list asks for the default one.
    static constexpr const char* kDefaultCacheFile = "precache/sbd_cache.lua";

    virtual ~SFXSoftbodyCache();

    // The installed cache; the null cache until one is installed.
    static SFXSoftbodyCache& Instance();
    // Installs a cache (not owned; it must outlive its use); null puts the null cache back.
    static void Install(SFXSoftbodyCache* cache);

    // Loads a soft-body cache file; false when nothing was loaded (always, for the null cache).
    virtual bool Load(const std::string& fileName);
};

} // namespace vfx
