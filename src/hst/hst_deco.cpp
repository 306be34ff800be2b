/*
 * Builds a decoration: the base object first, then its type name.
 */
#include "hst/hst_deco.h"

namespace hst {

HSTDeco::HSTDeco(HSTLevel* level) : HSTObj(level)
{
    type_.Assign("deco");
}

} // namespace hst
