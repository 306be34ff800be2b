/*
 * Draws nothing and reports true, whatever the offset or zoom.
 */
#include "hst/hst_mini_timer.h"

namespace hst {

bool HSTMiniTimer::RenderTimer(const math::Vec2&, float)
{
    return true;
}

} // namespace hst
