/*
 * Puts nothing into the creator map it is given.
 */
#include "hst/hst_action_families.h"

namespace hst {

void AddGoActionCreators(HSTActionCreatorMap&) {}

} // namespace hst
