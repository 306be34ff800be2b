/*
 * Adds no creators: the map passed in stays unchanged.
 */
#include "hst/hst_action_families.h"

namespace hst {

void AddDialogActionCreators(HSTActionCreatorMap&) {}

} // namespace hst
