/*
 * Hands out one shared upgrade system whose two effect hooks currently change nothing.
 */
#include "hst/hst_upgrade_system.h"

namespace hst {

HSTUpgradeSystem& HSTUpgradeSystem::Instance()
{
    static HSTUpgradeSystem system;
    return system;
}

void HSTUpgradeSystem::ApplyPropStateEffect(HSTProp*) {}
void HSTUpgradeSystem::ApplyActorEffect(HSTActor*) {}

} // namespace hst
