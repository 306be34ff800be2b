// The upgrades a level applies as play starts: the effects of the bought upgrades on a prop's
// current state and on an actor. The upgrade rules come later; until then nothing is bought, so
// nothing changes.
#pragma once

namespace hst {

class HSTActor;
class HSTProp;

class HSTUpgradeSystem {
public:
    static HSTUpgradeSystem& Instance();

    HSTUpgradeSystem() = default;
    virtual ~HSTUpgradeSystem() = default;
    HSTUpgradeSystem(const HSTUpgradeSystem&) = delete;
    HSTUpgradeSystem& operator=(const HSTUpgradeSystem&) = delete;

    virtual void ApplyPropStateEffect(HSTProp* prop);
    virtual void ApplyActorEffect(HSTActor* actor);
};

} // namespace hst
