#include <string>

#include "core/string_utils.h"
#include "hst/interface/hst_bubble.h"

namespace hst {

int32_t HSTDialogBubble::SideFromName(const std::string& name)
{
    const std::string side = num::ToUpperCopy(name);
    if (side == "L") return kSideLeft;
    if (side == "R") return kSideRight;
    // The position variants of the dialog keywords write the corner as "RT" and "LT".
    if (side == "TR" || side == "RT") return kSideTopRight;
    if (side == "TL" || side == "LT") return kSideTopLeft;
    return 0;
}

} // namespace hst
