/*
 * Turns one entry of the map region table into a record. An id that the entry leaves out becomes
 * -1, and the finished record goes to the base table under its Name.
 */
#include "hst/hst_interface_tables.h"

namespace hst {

void HSTMapRegionData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTMapRegionInfo;
    info->Name = ReadName(entry, "Name");
    info->MapFile = ReadText(entry, "MapFile");
    info->RegionID = ReadInt(entry, "RegionID", -1);
    info->MapMusicTheme = ReadText(entry, "MapMusicTheme");
    info->IngameMusicTheme = ReadText(entry, "IngameMusicTheme");
    info->FirstLevelID = ReadInt(entry, "FirstLevelID", -1);
    info->LastLevelID = ReadInt(entry, "LastLevelID", -1);
    info->FirstBonusID = ReadInt(entry, "FirstBonusID", -1);
    info->LastBonusID = ReadInt(entry, "LastBonusID", -1);
    AddRecord(info->Name.GetName(), info);
}

} // namespace hst
