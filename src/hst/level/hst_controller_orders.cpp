/*
 * Draws the items that a customer group orders at a service prop, together with any items handed
 * out along with the order. The entries open at the stage become candidates, and random draws then
 * pass through the stage's frequency modifiers and the item balancer until the order is full or
 * the draws run out. Prop-menu choices are applied last, so the refusal rules judge the item drawn
 * while the order receives the name it stands for.
 */
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/log.h"
#include "core/random.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_item_balancer.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"

namespace hst {

namespace {

// Draws before an order that keeps being refused stands as far as it got.
constexpr int32_t kOrderDraws = 100;

} // namespace

void HSTController::GetOrder(const HSTCustomerGroupInfo&, const num::HashedName& serviceProp, int32_t count,
                             std::vector<std::string>& needs, std::vector<const HSTItemInfo*>& provided,
                             int32_t stageIndex)
{
    const HSTServicePropOrderData& orders = HSTServicePropOrderData::Instance();
    const HSTServicePropOrderInfo* record = orders.Find(serviceProp);
    // The name may belong to a placed prop instead of an order record; the record is then looked
    // up by the name in that prop's data.
    if (!record && level_) {
        std::vector<HSTProp*> props;
        level_->FindProps(serviceProp, props);
        if (!props.empty() && props.front()->GetInfo()) record = orders.Find(props.front()->GetInfo()->Name);
    }
    const HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    // Outside a stage every entry is open.
    if (stageIndex == -1) stageIndex = stage ? stage->Index : std::numeric_limits<int32_t>::max();
    // Cleared before the checks that can return early, so the caller never keeps items of an
    // earlier order.
    needs.clear();
    provided.clear();
    if (!record) {
        LOG_MSG(MSG_BADDATA) << "ServiceProp " << serviceProp.GetName() << " doesn't have a set of valid items for stage "
                             << stageIndex;
        return;
    }
    std::vector<const HSTItemInfo*> candidates;
    for (const num::IndexedName& entry : record->Items) {
        if (entry.index > stageIndex) continue;
        if (const HSTItemInfo* item = HSTItemData::Instance().Find(entry.name)) {
            candidates.push_back(item);
        } else {
            LOG_MSG(MSG_BADDATA) << "Invalid item " << entry.name.GetName() << " specified for ServiceProp "
                                 << serviceProp.GetName();
        }
    }
    const int32_t maxItems = stage ? stage->MaxItemsPerOrder : HSTStageInfo().MaxItemsPerOrder;
    // Raised to 0 before the cast, since a negative count would turn into a huge unsigned one.
    const size_t wanted = static_cast<size_t>(std::max(std::min(GetOrderItemCount(count), maxItems), 0));
    if (wanted == 0) return;
    if (candidates.empty()) {
        LOG_MSG(MSG_BADDATA) << "ServiceProp " << serviceProp.GetName() << " has no item to order at stage "
                             << stageIndex;
        return;
    }
    const int32_t difficulty = GetDifficulty();
    int32_t draws = 0;
    while (needs.size() < wanted) {
        // Refused draws count too, so 100 draws are made at most and the order may come out short.
        if (draws++ == kOrderDraws) {
            LOG_MSG(MSG_BADDATA) << "ServiceProp " << serviceProp.GetName() << " ordered " << needs.size() << " of "
                                 << wanted << " items in " << kOrderDraws << " draws";
            return;
        }
        const HSTItemInfo* item = candidates[static_cast<size_t>(num::Rand15()) % candidates.size()];
        // One item handed out per order.
        if (!item->ProvideOnOrder.IsEmpty() && !provided.empty()) continue;
        if (stage) {
            if (const num::NamedValue* modifier = stage->OrderFrequencyModifier.Find(item->Name)) {
                // A value of 0.5 gives 50: remainders 0 to 50 keep the item, 51 to 99 refuse it.
                const int32_t percent = static_cast<int32_t>(std::strtod(modifier->value.c_str(), nullptr) * 100.0);
                if (num::Rand15() % 100 > percent) continue;
            }
        }
        if (balancer_) {
            const int32_t reject = balancer_->GetItemRejectChance(*item, needs, difficulty);
            // The test for more than 0 is needed because a remainder of 0 would otherwise refuse
            // an item that has no reject chance.
            if (reject > 0 && num::Rand15() % 100 <= reject) continue;
            // Only an item that passed the refusals is recorded, and under its own record, not its
            // replacement.
            balancer_->RecordOrderItem(*item);
        }
        needs.push_back(GetReplacementOrderItem(item->Name.GetName()));
        if (item->ProvideOnOrder.IsEmpty()) continue;
        // A prop-menu choice may hand out another item in its place.
        const std::string handedOut = GetReplacementProp(item->ProvideOnOrder.GetName());
        if (const HSTItemInfo* extra = HSTItemData::Instance().Find(handedOut)) provided.push_back(extra);
    }
}

} // namespace hst
