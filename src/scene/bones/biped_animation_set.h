// The biped animation sets as the loading screen sees them: their first use loads the pack.
// Until the animation subsystem is in, the installed set is a null one that loads nothing;
// tests install recording sets through Install.
#pragma once

#include <string>

#include "core/installable.h"

namespace bones {

class BipedAnimationSet : public num::Installable<BipedAnimationSet> {
public:
    static constexpr const char* kPackFile = "anim/mega.pak";

    virtual ~BipedAnimationSet();

    // Whether the pack is in; never, for the null set.
    virtual bool IsLoaded() const;
};

} // namespace bones
