// The world map as the level needs it: the map region a stage belongs to.
#pragma once

#include <cstdint>

namespace hst {

struct HSTMapRegionInfo;

class HSTMap {
public:
    // The first region, in table order, whose level or bonus range holds the stage ID; null
    // (logged) when none does.
    static const HSTMapRegionInfo* GetRegionForStage(int32_t stageId);
};

} // namespace hst
