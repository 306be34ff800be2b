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
        if (!table) continue;
        if (table->table == prop) return group.get();
        for (const HSTProp* seat : table->seats) {
            if (seat == prop) return group.get();
        }
    }
    return nullptr;
}

namespace {

constexpr uint32_t kCtlLogicSeat = num::HashName("seat");
constexpr uint32_t kCtlLogicTable = num::HashName("table");
constexpr uint32_t kCtlLogicTakeout = num::HashName("table_takeout");
// Draws per wanted item before an order that keeps being refused is given up as it stands.
constexpr int32_t kCtlOrderDrawsPerItem = 100;

std::string CtlResolve(const std::unordered_map<uint32_t, std::string>& table, const std::string& name)
{
    const auto it = table.find(num::HashName(name));
    return it == table.end() ? name : it->second;
}


} // namespace

std::string HSTController::GetRefValue(const std::string& name) const
{
    return ResolvePropChoice(ResolvePropAlias(name));
}

std::string HSTController::ResolvePropAlias(const std::string& name) const { return CtlResolve(aliases_, name); }

std::string HSTController::ResolvePropChoice(const std::string& name) const { return CtlResolve(choices_, name); }

void HSTController::SetPropAlias(const std::string& from, const std::string& to)
{
    if (!from.empty()) aliases_[num::HashName(from)] = to;
}

void HSTController::SetPropChoice(const std::string& from, const std::string& to)
{
    if (!from.empty()) choices_[num::HashName(from)] = to;
}

void HSTController::ClearRefValues()
{
    aliases_.clear();
    choices_.clear();
}

void HSTController::SetInventoryCapacity(int32_t capacity)
{
    inventoryCapacity_ = std::max(capacity, 0);
}

bool HSTController::HasInventoryItem(int32_t nameHash) const
{
    if (nameHash == -1) return false;
    return std::any_of(inventory_.begin(), inventory_.end(),
                       [nameHash](const HSTItemInfo* item) { return item->Name.GetHash() == nameHash; });
}

const HSTItemInfo* HSTController::GetInventoryItemInfo(int32_t slot) const
{
    if (slot < 0 || slot >= CountInventoryItems()) return nullptr;
    return inventory_[static_cast<size_t>(slot)];
}

bool HSTController::AddInventoryItem(const HSTItemInfo* item, HSTProp*)
{
    if (!item || IsInventoryFull()) return false;
    inventory_.push_back(item);
    return true;
}

bool HSTController::RemoveInventoryItemByName(const std::string& name, HSTProp*)
{
    const num::HashedName wanted(name);
    if (wanted.IsEmpty()) return false;
    const auto it = std::find_if(inventory_.begin(), inventory_.end(),
                                 [&](const HSTItemInfo* item) { return item->Name == wanted; });
    if (it == inventory_.end()) return false;
    inventory_.erase(it);
    return true;
}

void HSTController::BuildTableGroups(HSTLevel& level)
{
    tableGroups_.clear();
    std::vector<int32_t> keys;
    std::vector<HSTProp*> props;
    level.CollectProps(props);
    for (HSTProp* prop : props) {
        HSTPropLogic* logic = prop->GetLogic();
        if (!logic) continue;
        const uint32_t kind = static_cast<uint32_t>(logic->GetName().GetHash());
        if (kind != kCtlLogicSeat && kind != kCtlLogicTable && kind != kCtlLogicTakeout) continue;
        const int32_t key = num::HashedName(prop->GetGroupName()).GetHash();
        const auto at = std::find(keys.begin(), keys.end(), key);
        HSTTableGroup* group = nullptr;
        if (at == keys.end()) {
            keys.push_back(key);
            tableGroups_.push_back(std::make_unique<HSTTableGroup>());
            group = tableGroups_.back().get();
        } else {
            group = tableGroups_[static_cast<size_t>(at - keys.begin())].get();
        }
        if (kind == kCtlLogicSeat) group->seats.push_back(prop);
        else if (!group->table) group->table = prop;
    }
}

HSTTableGroup* HSTController::FindFreeTableGroup(int32_t minSeats, int32_t maxSeats, const std::string& serviceProp,
                                                 const std::string& excludedStates) const
{
    const num::HashedName service(serviceProp);
    num::HashedNameList excluded;
    num::SplitNames(excludedStates, excluded);
    HSTTableGroup* roomy = nullptr;
    for (const auto& group : tableGroups_) {
        if (group->inUse) continue;
        const int64_t seats = static_cast<int64_t>(group->seats.size());
        if (seats < minSeats) continue;
        if (!service.IsEmpty() && (!group->table || !group->table->GetInfo() || group->table->GetInfo()->Name != service))
            continue;
        if (group->table && excluded.ContainsHash(group->table->GetState().GetHash())) continue;
        if (seats <= maxSeats) return group.get();
        if (!roomy) roomy = group.get();
    }
    return roomy;
}

void HSTController::GetOrder(const HSTCustomerGroupInfo&, const num::HashedName& serviceProp, int32_t count,
                             std::vector<std::string>& needs, std::vector<const HSTItemInfo*>& provided,
                             int32_t stageIndex)
{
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
        if (stageIndex >= 0 && entry.index > stageIndex) continue;
        if (const HSTItemInfo* item = HSTItemData::Instance().Find(entry.name)) {
            candidates.push_back(item);
        } else {
            LOG_MSG(MSG_BADDATA) << "Invalid item " << entry.name.GetName() << " specified for ServiceProp "
                                 << serviceProp.GetName();
        }
    }
    if (candidates.empty()) return;
    const size_t wanted = static_cast<size_t>(std::max(std::min(std::max(count, 1), record->MaxItemsPerOrder), 0));
    for (int32_t draws = 0; needs.size() < wanted && draws < kCtlOrderDrawsPerItem * static_cast<int32_t>(wanted);
         ++draws) {
        const HSTItemInfo* item = candidates[static_cast<size_t>(num::Rand15()) % candidates.size()];
        const bool provides = !item->ProvideOnOrder.IsEmpty();
        // One item handed out per order.
        if (provides && !provided.empty()) continue;
        needs.push_back(GetReplacementOrderItem(item->Name.GetName()));
        if (!provides) continue;
        if (const HSTItemInfo* extra = HSTItemData::Instance().Find(item->ProvideOnOrder)) provided.push_back(extra);
    }
}

void HSTController::HandleGroupPayment(HSTCustomerGroup& group)
{
    if (group.GetState() != constants::kGroupWaitingToPay) return;
    AddScore(group.GetOrderValue());
    group.SetOrderValue(0);
    group.ResetMemberStates(constants::kGroupPaid.GetName());
}

void HSTController::AwardFullOrderBonus(HSTCustomerGroup&)
{
    static const float bonus = script::ScriptConstants::Get("FULL_ORDER_BONUS", 5.0f);
    AddScore(static_cast<int32_t>(bonus));
}

} // namespace hst
