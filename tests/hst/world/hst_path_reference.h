// The cheapest way over a level's path graph by a plain Dijkstra over (tile, the tile it was
// entered from), priced as the solver prices a walk: each step the tile stepped onto, and the
// graph's turn cost for each turn but one made right before the last tile. What the A* must
// match; every tile's cost from one start, infinity where no way leads.
#pragma once

#include "hst/level/hst_level.h"
#include "hst/world/hst_path.h"
#include "hst/world/hst_tile.h"

#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <vector>

namespace hsttest {

inline std::vector<float> TurningReferenceCosts(hst::HSTGraph& graph, const hst::HSTLevel& level,
                                                hst::HSTTile* start)
{
    const int32_t width = level.GetWidth();
    const size_t tiles = static_cast<size_t>(width) * static_cast<size_t>(level.GetHeight());
    const float none = std::numeric_limits<float>::infinity();
    const auto at = [width](const hst::HSTTile* tile) {
        return static_cast<size_t>(tile->GetY()) * static_cast<size_t>(width) + static_cast<size_t>(tile->GetX());
    };
    // Node = tile x 5: entered from above, left, right, below, or the start itself (4).
    const auto side = [](const hst::HSTTile* tile, const hst::HSTTile* from) -> size_t {
        if (!from) return 4;
        if (from->GetY() < tile->GetY()) return 0;
        if (from->GetX() < tile->GetX()) return 1;
        if (from->GetX() > tile->GetX()) return 2;
        return 3;
    };
    std::vector<float> best(tiles * 5, none);
    std::vector<hst::HSTTile*> cameFrom(tiles * 5, nullptr);
    std::vector<float> ends(tiles, none);
    using Entry = std::tuple<float, size_t, hst::HSTTile*>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[at(start) * 5 + 4] = 0.0f;
    ends[at(start)] = 0.0f;
    open.push({0.0f, at(start) * 5 + 4, start});
    std::vector<micropather::StateCost> adjacent;
    while (!open.empty()) {
        const auto [cost, node, tile] = open.top();
        open.pop();
        if (cost > best[node]) continue;
        hst::HSTTile* from = cameFrom[node];
        adjacent.clear();
        graph.AdjacentCost(tile, &adjacent);
        for (const micropather::StateCost& next : adjacent) {
            auto* onto = static_cast<hst::HSTTile*>(next.state);
            // Ending the walk there: the turn here is free.
            ends[at(onto)] = std::min(ends[at(onto)], cost + next.cost);
            const float total = cost + next.cost + (from ? graph.TurnCost(onto, tile, from) : 0.0f);
            const size_t key = at(onto) * 5 + side(onto, tile);
            if (total < best[key]) {
                best[key] = total;
                cameFrom[key] = tile;
                open.push({total, key, onto});
            }
        }
    }
    return ends;
}

} // namespace hsttest
