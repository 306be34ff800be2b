// Feeds arbitrary bytes to the world map's file reader: the input is written as a map file into a
// data folder of its own and loaded through the sandboxed Lua layer; the map is then ticked and
// drawn through a recording Graphics, written out and read back with the same nodes in the same
// order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "graphics/recording_graphics.h"
#include "hst/interface/hst_map.h"

namespace {

std::vector<int32_t> MapFuzzIDs(const hst::HSTMap& map)
{
    std::vector<int32_t> ids;
    for (const hst::HSTMapWaypoint* waypoint : map.GetObjects()) ids.push_back(waypoint->GetID());
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    RecordingGraphics& graphics = SetUpFuzzGraphicsOnce();
    if (size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("map_file");
    folder.WriteDataFile("level/map.lua", data, size);

    hst::HSTMap map;
    if (!map.LoadFile("level/map.lua")) return 0;
    map.RebuildPath();
    map.ResetView();
    const std::vector<int32_t> ids = MapFuzzIDs(map);
    if (!map.GetObjects().Empty()) map.SetWaypoints(ids.front(), ids.back());
    for (int i = 0; i < 3; ++i) {
        map.Tick(0.4f);
        map.Render();
        graphics.ClearCalls();
    }
    if (!map.SaveFile(folder.File("level/saved.lua"))) std::abort();
    hst::HSTMap again;
    {
        const GameBudgetsForOwnSave budgets;
        if (!again.LoadFile("level/saved.lua")) std::abort();
    }
    if (MapFuzzIDs(again) != ids) std::abort();
    return 0;
}
