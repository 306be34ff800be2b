// Arbitrary bytes as a level's waypoint file, read into a level. Every waypoint must then
// carry its list's kind and position, be found by them, and a queue of three at each queue
// spot must put the first on the spot and empty again when its members go.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_setup.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    SetUpFuzzGraphicsOnce();
    if (size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("waypoints");
    folder.WriteDataFile("levels/waypoints.lua", data, size);

    hst::HSTLevel level;
    level.LoadWaypoints("levels/waypoints.lua");
    for (int32_t kind = 0; kind < hst::HSTWP::kKindCount; ++kind) {
        const num::HashedName kindName(hst::HSTWP::KindName(kind));
        int32_t lastIndex = -1;
        for (const auto& wp : level.GetWaypointList(kind)) {
            if (wp->GetKind() != kindName || wp->GetIndex() <= lastIndex) std::abort();
            lastIndex = wp->GetIndex();
            if (level.FindWaypoint(kind, wp->GetIndex()) != wp) std::abort();
        }
    }
    for (const auto& spot : level.GetWaypointList(hst::HSTWP::kQueueSpot)) {
        std::array<std::unique_ptr<hst::HSTObj>, 3> queue;
        for (auto& member : queue) {
            member = std::make_unique<hst::HSTObj>(&level);
            spot->AddOccupant(member.get());
        }
        int32_t x = 0;
        int32_t y = 0;
        spot->GetSpotFor(queue[0].get(), x, y);
        if (x != spot->GetTileX() || y != spot->GetTileY() || !spot->IsFirstInQueue(queue[0].get())) std::abort();
        for (auto& member : queue) spot->GetSpotFor(member.get(), x, y);
        level.FindLeastBusyQueue(num::HashedName("QUEUE_SPOT"), false);
        for (auto& member : queue) member.reset();
        if (!spot->GetOccupants().empty()) std::abort();
    }
    return 0;
}
