/*
 * Hands the level to the base class and adds nothing.
 */
#include "hst/hst_actor.h"

namespace hst {

HSTActor::HSTActor(HSTLevel* level) : HSTObj(level) {}

HSTActor::~HSTActor() = default;

} // namespace hst
