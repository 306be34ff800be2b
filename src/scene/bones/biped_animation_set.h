// The biped animation sets as the loading screen sees them: their first use loads the pack.
// Until the animation subsystem is in, the installed set is a null one that loads nothing;
// tests install recording sets through Install.
#pragma once

#include <string>

namespace bones {

class BipedAnimationSet {
public:
    static constexpr const char* kPackFile = "anim/mega.pak";

    virtual ~BipedAnimationSet();

    // The installed set; the null set until one is installed.
    static BipedAnimationSet& Instance();
    // Installs a set (not owned; it must outlive its use); null puts the null set back.
    static void Install(BipedAnimationSet* set);

    // Whether the pack is in; never, for the null set.
    virtual bool IsLoaded() const;
};

} // namespace bones
