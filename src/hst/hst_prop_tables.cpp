/*
 * Turns one Lua entry of the prop menu into a record stored under its name.
 */
#include "hst/hst_prop_tables.h"

namespace hst {

void HSTPropMenuData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTPropMenuInfo;
    info->Name = ReadName(entry, "Name");
    // The 0 passed for each number matches the record's own initial value, so absent fields read
    // as 0.
    info->Slot = ReadInt(entry, "Slot", 0);
    info->AvailableFromIndex = ReadInt(entry, "AvailableFromIndex", 0);
    info->AvailableUntilIndex = ReadInt(entry, "AvailableUntilIndex", 0);
    info->AffectsProvides = ReadNamedValues(entry, "AffectsProvides");
    info->AlsoAffectsSlots = ReadInts(entry, "AlsoAffectsSlots");
    info->ExplicitAffectsOrders = ReadNamedValues(entry, "ExplicitAffectsOrders");
    AddRecord(info->Name.GetName(), info);
}

} // namespace hst
