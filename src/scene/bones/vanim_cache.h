// The vertex-animation cache as the loading screen sees it: its first use loads the pack.
// Until the animation subsystem is in, the installed cache is a null one that loads nothing;
// tests install recording caches through Install.
#pragma once

#include <string>

#include "core/installable.h"

namespace bones {

class VAnimCache : public num::Installable<VAnimCache> {
public:
    static constexpr const char* kPackFile = "vanim/mega.p2k";

    virtual ~VAnimCache();

    // Whether the pack is in; never, for the null cache.
    virtual bool IsLoaded() const;
};

} // namespace bones
