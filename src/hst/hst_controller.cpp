#include "hst/hst_controller.h"

#include "core/named_set.h"
#include "hst/hst_customer_group.h"
#include "hst/hst_prop.h"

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

std::string HSTController::GetRefValue(const std::string& name) const
{
    const auto it = refs_.find(num::HashName(name));
    return it == refs_.end() ? name : it->second;
}

void HSTController::SetRefValue(const std::string& from, const std::string& to)
{
    if (from.empty()) return;
    refs_[num::HashName(from)] = to;
}

} // namespace hst
