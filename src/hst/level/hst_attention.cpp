// What draws the player's eye to a prop: the level's attention mark and a prop's own bubble.
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"

namespace hst {

void HSTProp::SetBubble(HSTBubble* bubble)
{
    if (bubble != bubble_.get()) bubble_.reset(bubble);
}

} // namespace hst
