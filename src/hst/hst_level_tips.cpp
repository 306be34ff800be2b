/*
 * Holds one tip at a time: a new trigger replaces the last, and ending it lowers the flag but
 * keeps tipPopup_.
 */
#include "core/log.h"
#include "hst/hst_level.h"

namespace hst {

void HSTLevel::TriggerTipPopup(const num::HashedName& tip, bool, const std::string&, const std::string&,
                               const std::string&, HSTActor*)
{
    tipPopup_ = tip;
    tipShowing_ = true;
    LOG_MSG(MSG_COMMENT) << "Tip popup " << tip.GetName();
}

void HSTLevel::EndTipPopup()
{
    tipShowing_ = false;
}

} // namespace hst
