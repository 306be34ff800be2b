// The vertex-animation cache as the loading screen sees it: its first use loads the pack.
// Until the animation subsystem is in, the installed cache is a null one that loads nothing;
// tests install recording caches through Install.
#pragma once

#include <string>

namespace bones {

class VAnimCache {
public:
    static constexpr const char* kPackFile = "vanim/mega.p2k";

    virtual ~VAnimCache();

    // The installed cache; the null cache until one is installed.
    static VAnimCache& Instance();
    // Installs a cache (not owned; it must outlive its use); null puts the null cache back.
    static void Install(VAnimCache* cache);

    // Whether the pack is in; never, for the null cache.
    virtual bool IsLoaded() const;
};

} // namespace bones
