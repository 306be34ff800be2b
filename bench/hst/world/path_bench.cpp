// Paths over a full 66 x 48 level: open floor from corner to corner, a maze, and a goal walled
// in so that the walker's path costs a search of everything reachable and a second solve to the
// nearest tile. Each shape is solved by the walkers' A* and, beside it, by a plain Dijkstra over
// the same tiles as the floor to compare against. "worst_us" is the slowest single path.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "../level/hst_bench_level.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_path.h"
#include "hst/world/hst_tile.h"

namespace {

using PathClock = std::chrono::steady_clock;

enum PathShape { kOpenFloor, kMaze, kWalledGoal };

struct PathCase {
    int32_t x1, y1, x2, y2;
};

// Lays the shape on the level's tiles; returns the walk asked of it.
PathCase LayPathShape(hst::HSTLevel& level, PathShape shape)
{
    const int32_t width = level.GetWidth();
    const int32_t height = level.GetHeight();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            hst::HSTTile* tile = level.GetTile(x, y);
            tile->SetWalkCost(1.0f);
            tile->SetBlocked(shape == kMaze);
        }
    }
    if (shape == kWalledGoal) {
        level.GetTile(width - 2, height - 1)->SetBlocked(true);
        level.GetTile(width - 1, height - 2)->SetBlocked(true);
    }
    if (shape == kMaze) {
        // A depth-first maze over the even cells, its walls the odd ones between them.
        std::mt19937 random(7);
        std::vector<std::pair<int32_t, int32_t>> stack = {{0, 0}};
        level.GetTile(0, 0)->SetBlocked(false);
        const int32_t steps[4][2] = {{0, -2}, {-2, 0}, {2, 0}, {0, 2}};
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            std::vector<int32_t> choices;
            for (int32_t i = 0; i < 4; ++i) {
                const hst::HSTTile* next = level.GetTile(x + steps[i][0], y + steps[i][1]);
                if (next && next->IsBlocked()) choices.push_back(i);
            }
            if (choices.empty()) {
                stack.pop_back();
                continue;
            }
            const int32_t i = choices[random() % choices.size()];
            level.GetTile(x + steps[i][0] / 2, y + steps[i][1] / 2)->SetBlocked(false);
            level.GetTile(x + steps[i][0], y + steps[i][1])->SetBlocked(false);
            stack.push_back({x + steps[i][0], y + steps[i][1]});
        }
        return {0, 0, (width - 1) & ~1, (height - 1) & ~1};
    }
    return {0, 0, width - 1, height - 1};
}

// The floor to compare against: Dijkstra on a binary heap, no turns, no estimate.
float PlainDijkstra(const hst::HSTLevel& level, const PathCase& walk, std::vector<float>& best)
{
    const int32_t width = level.GetWidth();
    best.assign(static_cast<size_t>(width * level.GetHeight()), std::numeric_limits<float>::infinity());
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const int32_t goal = walk.y2 * width + walk.x2;
    best[static_cast<size_t>(walk.y1 * width + walk.x1)] = 0.0f;
    open.push({0.0f, walk.y1 * width + walk.x1});
    const int32_t steps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    while (!open.empty()) {
        const auto [cost, index] = open.top();
        open.pop();
        if (index == goal) return cost;
        if (cost > best[static_cast<size_t>(index)]) continue;
        for (const auto& step : steps) {
            const hst::HSTTile* next = level.GetTile(index % width + step[0], index / width + step[1]);
            if (!next || !next->IsWalkable()) continue;
            const int32_t at = next->GetY() * width + next->GetX();
            const float total = cost + next->GetWalkCost();
            if (total < best[static_cast<size_t>(at)]) {
                best[static_cast<size_t>(at)] = total;
                open.push({total, at});
            }
        }
    }
    return std::numeric_limits<float>::infinity();
}

template <class Solve>
void RunPathBench(benchmark::State& state, Solve&& solve)
{
    double worst = 0.0;
    for (auto _ : state) {
        const auto begin = PathClock::now();
        benchmark::DoNotOptimize(solve());
        const double micros = std::chrono::duration<double, std::micro>(PathClock::now() - begin).count();
        if (micros > worst) worst = micros;
    }
    state.counters["worst_us"] = worst;
}

void BM_AStarPath(benchmark::State& state)
{
    SetUpHSTBenchActors();
    hst::HSTLevel level;
    const PathCase walk = LayPathShape(level, static_cast<PathShape>(state.range(0)));
    hst::HSTPath* path = level.GetGraph()->CreatePath();
    RunPathBench(state, [&] { return path->SolveTiles(walk.x1, walk.y1, walk.x2, walk.y2); });
    state.counters["tiles"] = static_cast<double>(path->GetTiles().size());
}

void BM_PlainDijkstraPath(benchmark::State& state)
{
    SetUpHSTBenchActors();
    hst::HSTLevel level;
    const PathCase walk = LayPathShape(level, static_cast<PathShape>(state.range(0)));
    std::vector<float> best;
    RunPathBench(state, [&] { return PlainDijkstra(level, walk, best); });
}

} // namespace

BENCHMARK(BM_AStarPath)->ArgName("shape")->Arg(kOpenFloor)->Arg(kMaze)->Arg(kWalledGoal);
BENCHMARK(BM_PlainDijkstraPath)->ArgName("shape")->Arg(kOpenFloor)->Arg(kMaze)->Arg(kWalledGoal);
