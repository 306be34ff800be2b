// The items of the game (sprites, reject flag, automatic combinations and replacements, score)
// and, per service prop, the items that can be ordered there and the largest order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hst/data/hst_data_table.h"

namespace hst {

struct HSTItemInfo {
    num::HashedName Name;
    std::string Sprite;
    bool Reject = false;
    num::HashedNameList AutoForm;  // the components of a combination, in the order they are picked
    num::NamedValueList AutoReplace;
    int32_t ScoreValue = 10;
    std::string FinalSprite;
    num::HashedName ProvideOnOrder;
    int32_t AutoFormBubbleOffsetX = 0;  // integers, not floats
    int32_t AutoFormBubbleOffsetY = 0;
    num::HashedNameList SequenceHelper;
};

struct HSTServicePropOrderInfo {
    std::string Name;  // plain text; the record set keys it by its case-insensitive hash
    int32_t MaxItemsPerOrder = 4;
    num::IndexedNameList Items;
};

// After every load the table lists its auto-form components: the items that a combination
// names after its first name, that head no combination and that have no "AutoForm" of their
// own; once each, in the order the build (over the set's order) first meets them.
class HSTItemData : public HSTDataTable<HSTItemData, HSTItemInfo> {
public:
    static constexpr const char* kFile = "infos/items.lua";
    static constexpr const char* kTable = "Items";

    HSTItemData() = default;

    // Reads the file, then builds the list of auto-form components.
    void Load() override;

    // Whether this very record is in the list (identity, not name); false for null.
    bool IsAutoFormComponent(const HSTItemInfo* item) const;
    const std::vector<const HSTItemInfo*>& GetAutoFormComponents() const { return AutoFormComponents; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    void BuildAutoFormComponents();

    std::vector<const HSTItemInfo*> AutoFormComponents;
};

class HSTServicePropOrderData : public HSTDataTable<HSTServicePropOrderData, HSTServicePropOrderInfo> {
public:
    static constexpr const char* kFile = "infos/serviceproporders.lua";
    static constexpr const char* kTable = "ServicePropOrders";

    HSTServicePropOrderData() = default;

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

} // namespace hst
