/*
 * Registers no creators, so the given map keeps its contents.
 */
#include "hst/hst_action_families.h"

namespace hst {

void AddPresentActionCreators(HSTActionCreatorMap&) {}

} // namespace hst
