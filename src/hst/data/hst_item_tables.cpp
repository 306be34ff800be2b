/*
 * Reads the items and the orders of the service props, and derives from the items the list of
 * auto-form components. The list holds pointers to records of the item set, so Load empties it
 * before the records go and builds it again once all of them are read.
 */
#include "hst/data/hst_item_tables.h"

#include <algorithm>
#include <unordered_set>

namespace hst {

void HSTItemData::Load()
{
    // The records the list points to go with the clear of the load.
    AutoFormComponents.clear();
    // Through the common load, which also records whether any item was read.
    HSTDataTable::Load();
    BuildAutoFormComponents();
}

bool HSTItemData::IsAutoFormComponent(const HSTItemInfo* item) const
{
    if (item == nullptr) return false;
    return std::find(AutoFormComponents.begin(), AutoFormComponents.end(), item) != AutoFormComponents.end();
}

void HSTItemData::BuildAutoFormComponents()
{
    // Cleared here as well, so that the build starts from nothing whoever calls it.
    AutoFormComponents.clear();

    // The hashes that head a combination (the first name of a non-empty AutoForm).
    std::unordered_set<int32_t> heads;
    // Needs a pass of its own: the second loop may meet an item as a component before it meets the
    // combination which that item heads.
    for (const auto& [key, item] : records_) {
        if (!item->AutoForm.empty()) heads.insert(item->AutoForm.front().GetHash());
    }

    for (const auto& [key, item] : records_) {
        if (item->AutoForm.size() < 2) continue;
        // Starts at 1 because the first name is the head. An AutoForm of A, B, C offers B and C,
        // and each is listed if it has a record, heads nothing and has no AutoForm.
        for (size_t i = 1; i < item->AutoForm.size(); ++i) {
            const HSTItemInfo* found = Find(item->AutoForm[i]);
            if (found == nullptr) continue;
            if (heads.count(found->Name.GetHash()) != 0) continue;
            if (!found->AutoForm.empty()) continue;
            // Several combinations may share a component; the search keeps it to one place in the
            // list.
            if (!IsAutoFormComponent(found)) AutoFormComponents.push_back(found);
        }
    }
}

void HSTItemData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTItemInfo;
    info->Name = ReadName(entry, "Name");
    info->Sprite = ReadText(entry, "Sprite");
    info->Reject = ReadFlag(entry, "Reject", false);
    info->AutoForm = ReadNameList(entry, "AutoForm");
    info->AutoReplace = ReadNamedValues(entry, "AutoReplace");
    info->ScoreValue = ReadInt(entry, "ScoreValue", 10);
    info->FinalSprite = ReadText(entry, "FinalSprite");
    info->ProvideOnOrder = ReadName(entry, "ProvideOnOrder");
    info->AutoFormBubbleOffsetX = ReadInt(entry, "AutoFormBubbleOffsetX", 0);
    info->AutoFormBubbleOffsetY = ReadInt(entry, "AutoFormBubbleOffsetY", 0);
    info->SequenceHelper = ReadNameList(entry, "SequenceHelper");
    AddRecord(info->Name.GetName(), info);
}

void HSTServicePropOrderData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTServicePropOrderInfo;
    info->Name = ReadText(entry, "Name");
    // An entry without a limit gets 4, the same as the struct's initial value.
    info->MaxItemsPerOrder = ReadInt(entry, "MaxItemsPerOrder", 4);
    info->Items = ReadIndexedNames(entry, "Items");
    AddRecord(info->Name, info);
}

} // namespace hst
