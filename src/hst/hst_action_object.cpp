/*
 * The creator map passes through here without gaining any entry.
 */
#include "hst/hst_action_families.h"

namespace hst {

void AddObjectActionCreators(HSTActionCreatorMap&) {}

} // namespace hst
