/*
 * Fills the tile, decoration and render-group tables from their Lua entries, giving each omitted
 * number or flag a default such as a scale of 1. Render groups can also be searched by member:
 * FindGroupFor walks the loaded records and compares name hashes, translating the group's names
 * through the level's controller when there is one.
 */
#include "hst/data/hst_scenery_tables.h"

#include "hst/level/hst_controller.h"

namespace hst {

void HSTTileData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTTileInfo;
    info->Name = ReadName(entry, "Name");
    info->Sprite = ReadText(entry, "Sprite");
    info->WalkCost = ReadFloat(entry, "WalkCost", 1.0f);
    info->Logic = ReadNamedValue(entry, "Logic");
    AddRecord(info->Name.GetName(), info);
}

void HSTDecoData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTDecoInfo;
    info->Name = ReadName(entry, "Name");
    info->Sprite = ReadText(entry, "Sprite");
    info->VAnim = ReadText(entry, "VAnim");
    info->Cutscene = ReadText(entry, "Cutscene");
    info->OGV = ReadText(entry, "OGV");
    info->SortOffset = ReadFloat(entry, "SortOffset", 0.0f);
    info->Scale = ReadFloat(entry, "Scale", 1.0f);
    info->IsFlipped = ReadFlag(entry, "IsFlipped", false);
    info->ShadowSprite = ReadText(entry, "ShadowSprite");
    AddRecord(info->Name.GetName(), info);
}

void HSTRenderGroupData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTRenderGroupInfo;
    info->Name = ReadName(entry, "Name");
    info->BaseObject = ReadName(entry, "BaseObject");
    info->ChildObjects = ReadNameList(entry, "ChildObjects");
    AddRecord(info->Name.GetName(), info);
}

const HSTRenderGroupInfo* HSTRenderGroupData::FindGroupFor(const num::HashedName& name,
                                                           const HSTController* controller) const
{
    const auto target = static_cast<uint32_t>(name.GetHash());
    // Only the group's names are resolved, so the caller has to pass a name that is already
    // resolved. The empty check comes first, so an unset BaseObject matches nothing, not even an
    // empty target.
    const auto names = [&](const num::HashedName& member) {
        if (member.GetName().empty()) return false;
        const std::string resolved = controller ? controller->GetRefValue(member.GetName()) : member.GetName();
        return num::HashName(resolved) == target;
    };
    // Base and children are tested group by group: if the first group has the object as a child
    // and the second as its base, the first is returned.
    for (const auto& [key, group] : records_) {
        if (names(group->BaseObject)) return group;
        for (const num::HashedName& child : group->ChildObjects) {
            if (names(child)) return group;
        }
    }
    return nullptr;
}

} // namespace hst
