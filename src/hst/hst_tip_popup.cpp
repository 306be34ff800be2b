#include "hst/hst_tip_popup.h"

namespace hst {

// Nothing opens yet, so there is nothing to move, draw or close.
void HSTTipPopup::Tick(float) {}
void HSTTipPopup::Render() {}
void HSTTipPopup::Close() {}

} // namespace hst
