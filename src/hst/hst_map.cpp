/*
 * Looks up a stage's map region by scanning the whole table, because a later record can still win
 * with a lower RegionID.
 */
#include "hst/hst_map.h"

#include "core/log.h"
#include "hst/hst_interface_tables.h"

namespace hst {

const HSTMapRegionInfo* HSTMap::GetRegionForStage(int32_t stageId)
{
    // The table keeps no file order, so overlapping ranges go to the lowest RegionID.
    const HSTMapRegionInfo* found = nullptr;
    for (const auto& entry : HSTMapRegionData::Instance().GetRecords()) {
        const HSTMapRegionInfo* region = entry.second;
        if (!region) continue;
        // Both ends count: a range of 10 to 20 holds stages 10 and 20 but not 21.
        const bool level = region->FirstLevelID <= stageId && stageId <= region->LastLevelID;
        const bool bonus = region->FirstBonusID <= stageId && stageId <= region->LastBonusID;
        if ((level || bonus) && (!found || region->RegionID < found->RegionID)) found = region;
    }
    if (found) return found;
    // Callers must handle the null that follows.
    LOG_MSG(MSG_ERROR) << "LevelID " << stageId << " does not have an associated Mapregion?";
    return nullptr;
}

} // namespace hst
