#include "hst/hst_game_ui.h"

#include "core/log.h"
#include "hst/hst_obj.h"
#include "hst/hst_prop.h"

namespace hst {

void HSTGameUI::QueueItemPickup(const HSTItemInfo* item)
{
    if (item) pickups_.push_back(item);
}

void HSTGameUI::PopItemPickup(bool fromBack)
{
    if (pickups_.empty()) return;
    if (fromBack) {
        pickups_.pop_back();
    } else {
        pickups_.erase(pickups_.begin());
    }
}

void HSTGameUI::FlyItemToProp(HSTProp* prop, int32_t slot)
{
    LOG_MSG(MSG_COMMENT) << "Item of slot " << slot << " flies to " << (prop ? prop->GetData() : std::string("no prop"));
}

void HSTGameUI::DropPendingItem(bool fromBack)
{
    LOG_MSG(MSG_COMMENT) << "Pending item dropped from the " << (fromBack ? "back" : "front");
}

HSTMiniTimer* HSTGameUI::CreateMiniTimer(const std::string&, math::Counter*, float, float, int32_t, float)
{
    return nullptr;
}

} // namespace hst
