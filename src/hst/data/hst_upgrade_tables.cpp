/*
 * Turns each entry of the upgrade and upgrade effect tables into a record. Both parsers work the
 * same way: make a record, fill it field by field from the Lua entry, then file it under the name
 * just read.
 */
#include "hst/data/hst_upgrade_tables.h"

namespace hst {

void HSTUpgradeData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTUpgradeInfo;
    info->Name = ReadName(entry, "Name");
    // The fallback numbers 1, 1 and 100 repeat the struct's own initialisers, so a change to one
    // belongs in both.
    info->AvailableFromIndex = ReadInt(entry, "AvailableFromIndex", 1);
    info->AvailableUntilIndex = ReadInt(entry, "AvailableUntilIndex", 1);
    info->Cost = ReadInt(entry, "Cost", 100);
    info->UpgradeDesc = ReadText(entry, "UpgradeDesc");
    info->UpgradeImage = ReadText(entry, "UpgradeImage");
    info->ReplaceProp = ReadNamedValues(entry, "ReplaceProp");
    info->ReplaceUpgrade = ReadNameList(entry, "ReplaceUpgrade");
    info->ReplaceDeco = ReadNamedValues(entry, "ReplaceDeco");
    info->HideProp = ReadNameList(entry, "HideProp");
    info->HideDeco = ReadNameList(entry, "HideDeco");
    info->LocalEffect = ReadName(entry, "LocalEffect");
    info->GlobalEffect = ReadNameList(entry, "GlobalEffect");
    info->ShowTagObjects = ReadNameList(entry, "ShowTagObjects");
    info->Logic = ReadNamedValues(entry, "Logic");
    // Comes last: the key is taken from the record's Name, which must have been read by then.
    AddRecord(info->Name.GetName(), info);
}

void HSTUpgradeEffectData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTUpgradeEffectInfo;
    info->Name = ReadName(entry, "Name");
    info->AffectsWho = ReadNameList(entry, "AffectsWho");
    info->AffectsWhere = ReadName(entry, "AffectsWhere");
    info->AffectsWhat = ReadName(entry, "AffectsWhat");
    info->AffectsHow = ReadText(entry, "AffectsHow");
    AddRecord(info->Name.GetName(), info);
}

} // namespace hst
