/*
 * Leaves the creator map as it came, adding no entries.
 */
#include "hst/hst_action_families.h"

namespace hst {

void AddFlowActionCreators(HSTActionCreatorMap&) {}

} // namespace hst
