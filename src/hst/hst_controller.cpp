/*
 * Owns the level's customer groups, finds them by a member or by the furniture they occupy, and
 * draws the items of an order. An order starts from the service prop's record, is narrowed to the
 * items open at the stage, and is then filled by random draws until it is long enough or the draws
 * run out.
 */
#include "hst/hst_controller.h"

#include <algorithm>

#include "core/constants.h"
#include "core/global_constants.h"
#include "core/log.h"
#include "core/named_set.h"
#include "core/random.h"
#include "hst/hst_customer.h"
#include "hst/hst_item_tables.h"
#include "hst/hst_level.h"
#include "hst/hst_prop.h"
#include "hst/hst_prop_tables.h"

namespace hst {

HSTController::HSTController() = default;

HSTController::~HSTController() = default;

void HSTController::AddCustomerGroup(HSTCustomerGroup* group)
{
    // Takes ownership, so a group must be added once only and not be deleted by the caller.
    if (group) groups_.emplace_back(group);
}

HSTCustomerGroup* HSTController::FindCustomerGroupOfActor(const HSTActor* actor) const
{
    if (!actor) return nullptr;
    for (const auto& group : groups_) {
        if (group->HasMember(actor)) return group.get();
    }
    return nullptr;
}

HSTCustomerGroup* HSTController::FindCustomerGroupUsingProp(const HSTObj* prop) const
{
    if (!prop) return nullptr;
    for (const auto& group : groups_) {
        const HSTTableGroup* table = group->GetTableGroup();
        // A group may have no table group, and then uses no prop.
        if (!table) continue;
        if (table->table == prop) return group.get();
        // The seats count as well as the table, so either leads to the group.
        for (const HSTProp* seat : table->seats) {
            if (seat == prop) return group.get();
        }
    }
    return nullptr;
}

namespace {

// Draws per wanted item before an order that keeps being refused is given up as it stands.
constexpr int32_t kCtlOrderDrawsPerItem = 100;

} // namespace

void HSTController::GetOrder(const HSTCustomerGroupInfo&, const num::HashedName& serviceProp, int32_t count,
                             std::vector<std::string>& needs, std::vector<const HSTItemInfo*>& provided,
                             int32_t stageIndex)
{
    // Both lists are emptied before any early return, so a caller never sees the items of an
    // earlier order.
    needs.clear();
    provided.clear();
    const HSTServicePropOrderInfo* record = HSTServicePropOrderData::Instance().Find(serviceProp);
    if (!record) {
        LOG_MSG(MSG_BADDATA) << "ServiceProp " << serviceProp.GetName() << " doesn't have a set of valid items for stage "
                             << stageIndex;
        return;
    }
    std::vector<const HSTItemInfo*> candidates;
    for (const num::IndexedName& entry : record->Items) {
        // An entry of index 5 is skipped at stage 4 and open from stage 5 on. A negative
        // stageIndex turns the check off.
        if (stageIndex >= 0 && entry.index > stageIndex) continue;
        if (const HSTItemInfo* item = HSTItemData::Instance().Find(entry.name)) {
            candidates.push_back(item);
        } else {
            LOG_MSG(MSG_BADDATA) << "Invalid item " << entry.name.GetName() << " specified for ServiceProp "
                                 << serviceProp.GetName();
        }
    }
    // With no candidates the modulo below would divide by zero.
    if (candidates.empty()) return;
    // At least one item is asked for, then the record's maximum applies: a count of 5 with a
    // maximum of 3 gives 3. The outer clamp keeps a negative maximum from turning into a huge
    // unsigned number.
    const size_t wanted = static_cast<size_t>(std::max(std::min(std::max(count, 1), record->MaxItemsPerOrder), 0));
    // The limit, 300 draws for 3 items, ends the loop when all candidates hand out an item: after
    // the first is accepted, every further draw is refused. The same item may be drawn more than
    // once.
    for (int32_t draws = 0; needs.size() < wanted && draws < kCtlOrderDrawsPerItem * static_cast<int32_t>(wanted);
         ++draws) {
        const HSTItemInfo* item = candidates[static_cast<size_t>(num::Rand15()) % candidates.size()];
        const bool provides = !item->ProvideOnOrder.IsEmpty();
        // One item handed out per order.
        if (provides && !provided.empty()) continue;
        needs.push_back(GetReplacementOrderItem(item->Name.GetName()));
        if (!provides) continue;
        // An unknown name leaves provided empty, so a later draw may still bring an item that
        // hands something out.
        if (const HSTItemInfo* extra = HSTItemData::Instance().Find(item->ProvideOnOrder)) provided.push_back(extra);
    }
}

} // namespace hst
