// The small tables of the framework's screens, popups and map, and the scripted actor logic.
#pragma once

#include <cstdint>
#include <string>

#include "hst/hst_data_table.h"

namespace hst {

struct HSTMapRegionInfo {
    num::HashedName Name;
    std::string MapFile;
    int32_t RegionID = -1;
    std::string MapMusicTheme;
    std::string IngameMusicTheme;
    int32_t FirstLevelID = -1;
    int32_t LastLevelID = -1;
    int32_t FirstBonusID = -1;
    int32_t LastBonusID = -1;
};

class HSTMapRegionData : public HSTDataTable<HSTMapRegionData, HSTMapRegionInfo> {
public:
    static constexpr const char* kFile = "infos/mapregions.lua";
    static constexpr const char* kTable = "MapRegions";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

} // namespace hst
