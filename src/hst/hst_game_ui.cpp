#include "hst/hst_game_ui.h"

#include "core/log.h"
#include "hst/hst_mini_timer.h"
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

HSTMiniTimer* HSTGameUI::CreateMiniTimer(const std::string& name, math::Counter* counter, float x, float y,
                                         int32_t style, float setting)
{
    return new HSTMiniTimer(name, counter, math::Vec2(x, y), style, setting, level_);
}

} // namespace hst
