/*
 * Contributes no entries to the creator map handed to it.
 */
#include "hst/hst_action_families.h"

namespace hst {

void AddScoreActionCreators(HSTActionCreatorMap&) {}

} // namespace hst
