/*
 * Has an empty body: the map it receives is untouched.
 */
#include "hst/hst_action_families.h"

namespace hst {

void AddRefActionCreators(HSTActionCreatorMap&) {}

} // namespace hst
