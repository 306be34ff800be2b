/*
 * Gives the default answers of the cutscene interface: neither a trigger nor a name starts
 * anything, yet both remember the level passed in.
 */
#include "hst/hst_cutscene_manager.h"

namespace hst {

bool HSTCutsceneManager::OnEvent(HSTLevel* level, const std::string&)
{
    level_ = level;
    return false;
}

bool HSTCutsceneManager::GetCutsceneActors(std::vector<HSTActor*>&)
{
    return false;
}

bool HSTCutsceneManager::StartCutscene(HSTLevel* level, const num::HashedName&, bool onlyReset)
{
    level_ = level;
    lastSkipped_ = false;
    return onlyReset;
}

} // namespace hst
