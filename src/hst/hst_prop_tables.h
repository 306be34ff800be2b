// The salon's stations and fixtures: props, the states they pass through, and the prop menu's
// choices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hst/hst_data_table.h"

namespace hst {

struct HSTPropMenuInfo {
    num::HashedName Name;
    int32_t Slot = 0;
    int32_t AvailableFromIndex = 0;
    int32_t AvailableUntilIndex = 0;
    num::NamedValueList AffectsProvides;
    std::vector<int32_t> AlsoAffectsSlots;
    num::NamedValueList ExplicitAffectsOrders;
};

class HSTPropMenuData : public HSTDataTable<HSTPropMenuData, HSTPropMenuInfo> {
public:
    static constexpr const char* kFile = "infos/propmenu.lua";
    static constexpr const char* kTable = "PropMenu";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

} // namespace hst
