// The level's path graph over its tile grid, and the paths of the walkers it owns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math_vector.h"
#include "hst/world/hst_path_solver.h"

namespace hst {

class HSTGraph;
class HSTLevel;
class HSTTile;

// One walker's path: its own solver, the solved tiles from start to end and the current step.
class HSTPath {
public:
    // The largest 32-bit integer: no way even towards the goal.
    static constexpr int32_t kNoPath = 2147483647;

    explicit HSTPath(HSTGraph* graph);
    HSTPath(const HSTPath&) = delete;
    HSTPath& operator=(const HSTPath&) = delete;

    // The cost, truncated; 0 for a null tile or start equal to end. An unreachable end gives
    // the path to the explored tile nearest it, or kNoPath with no tiles when there is none.
    int32_t Solve(HSTTile* start, HSTTile* end, bool ignored = false);
    int32_t SolveTiles(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ignored = false);

    // tiles[step], or null when the step is outside the list.
    HSTTile* GetCurrentTile() const;
    void Advance() { ++step_; }
    void DebugDraw(const math::Vec2& cameraOffset, float zoom) const;

    // Drops the solver's search data.
    void ResetSolver() { solver_.Reset(); }

    float GetCost() const { return cost_; }
    const std::vector<HSTTile*>& GetTiles() const { return tiles_; }
    int32_t GetStep() const { return step_; }
    HSTGraph* GetGraph() const { return graph_; }
    HSTTile* GetStart() const { return start_; }
    HSTTile* GetEnd() const { return end_; }

private:
    // Solves into cost_ and tiles_; false when there is no solution.
    bool SolveInto(HSTTile* start, HSTTile* end, void** closest);

    float cost_ = 0.0f;
    std::vector<HSTTile*> tiles_;
    int32_t step_ = 0;
    HSTGraph* graph_;
    PathSolver solver_;
    HSTTile* start_ = nullptr;
    HSTTile* end_ = nullptr;
    std::vector<void*> found_;
};

// Tiles are the states; a step costs the walk cost of the tile stepped onto, and a turn costs
// extra so that straighter paths win.
class HSTGraph : public micropather::Graph {
public:
    static constexpr float kTurnCost = 5.0f;

    explicit HSTGraph(HSTLevel* level);
    ~HSTGraph() override;
    HSTGraph(const HSTGraph&) = delete;
    HSTGraph& operator=(const HSTGraph&) = delete;

    // Manhattan distance in tiles.
    float LeastCostEstimate(void* stateStart, void* stateEnd) override;
    // The walkable tiles above, left, right and below, in that order.
    void AdjacentCost(void* state, std::vector<micropather::StateCost>* adjacent) override;
    void PrintStateInfo(void* /*state*/) override {}
    // 0 when a and c share a row or a column, else kTurnCost.
    float TurnCost(void* a, void* b, void* c) override;

    // Overlay of every visible cell: grey without a tile, white walkable, red otherwise, and
    // the middle row and column marked in yellow.
    virtual void DebugDraw(const math::Vec2& cameraOffset, float zoom) const;

    // Owned by the graph until DestroyPath or the graph's end.
    HSTPath* CreatePath();
    // Nothing for a path the graph does not hold.
    void DestroyPath(HSTPath* path);
    // Solves every path again from its current tile to its end, after tiles changed.
    void ResetPaths();

    HSTLevel* GetLevel() const { return level_; }
    const std::vector<std::unique_ptr<HSTPath>>& GetPaths() const { return paths_; }
    // The number of states the solvers are sized for.
    size_t GetStateCount() const;

private:
    HSTLevel* level_;
    std::vector<std::unique_ptr<HSTPath>> paths_;
};

} // namespace hst
