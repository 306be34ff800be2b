/*
 * Connects tile paths to the A* solver, which handles tiles only as opaque pointers. During a
 * search the solver calls back into the graph, which answers from the level's grid: the estimate
 * to the goal, the walkable neighbours and the price of a turn. A path turns the found states back
 * into tiles and keeps its goal and step, so the graph can solve it again from where its walker
 * stands. Paths of one graph share the level, but each has its own solver and search data.
 */
#include "hst/world/hst_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/log.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_tile.h"

namespace hst {

namespace {

HSTTile* PathTileOf(void* state) { return static_cast<HSTTile*>(state); }

int32_t TruncatedPathCost(float cost)
{
    // Truncation like a plain cast, without its undefined behaviour for huge costs.
    if (!(cost < 2147483647.0f)) return HSTPath::kNoPath;
    return static_cast<int32_t>(cost);
}

} // namespace

HSTPath::HSTPath(HSTGraph* graph) : graph_(graph), solver_(graph, graph ? graph->GetStateCount() : 0) {}

HSTTile* HSTPath::GetCurrentTile() const
{
    // Advance has no upper bound, so a step past the last tile ends up here and reads as null.
    if (step_ < 0 || static_cast<size_t>(step_) >= tiles_.size()) return nullptr;
    return tiles_[static_cast<size_t>(step_)];
}

// A failed search returns before touching cost_ or tiles_, so a second attempt starts from the
// cleared values. Equal start and end count as success, with cost 0 and no tiles.
bool HSTPath::SolveInto(HSTTile* start, HSTTile* end, void** closest)
{
    float cost = 0.0f;
    const auto result = solver_.Solve(start, end, &found_, &cost, closest);
    if (result == PathSolver::NO_SOLUTION) return false;
    cost_ += cost;
    tiles_.clear();
    for (void* state : found_) tiles_.push_back(PathTileOf(state));
    return true;
}

int32_t HSTPath::Solve(HSTTile* start, HSTTile* end, bool /*ignored*/)
{
    step_ = 0;
    cost_ = 0.0f;
    tiles_.clear();
    // By now the old route is gone, but start_ and end_ keep their earlier values on this return
    // and the next.
    if (!start || !end) return 0;
    HSTLevel* level = graph_ ? graph_->GetLevel() : nullptr;
    if (start->GetLevel() != level || end->GetLevel() != level) {
        LOG_MSG(MSG_BADDATA) << "Path from (" << start->GetX() << ", " << start->GetY() << ") to (" << end->GetX()
                             << ", " << end->GetY() << ") asked of the path graph of another level. Ignoring.";
        return 0;
    }
    start_ = start;
    // The goal asked for is kept even when the route below stops short of it, so ResetPaths aims
    // for it again.
    end_ = end;

    void* closest = nullptr;
    if (SolveInto(start, end, &closest)) return TruncatedPathCost(cost_);
    // The walker goes as near to its goal as the grid allows.
    if (!closest || !SolveInto(start, PathTileOf(closest), nullptr)) return kNoPath;
    return TruncatedPathCost(cost_);
}

int32_t HSTPath::SolveTiles(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ignored)
{
    HSTLevel* level = graph_ ? graph_->GetLevel() : nullptr;
    // Null tiles make Solve clear the old route and return 0.
    if (!level) return Solve(nullptr, nullptr, ignored);
    return Solve(level->GetTile(x1, y1), level->GetTile(x2, y2), ignored);
}

void HSTPath::DebugDraw(const math::Vec2& cameraOffset, float zoom) const
{
    HSTLevel* level = graph_ ? graph_->GetLevel() : nullptr;
    if (!level) return;
    dd::Manager& dd = dd::Manager::GetInstance();
    const math::Vec2 half = level->GetTileSize() * 0.5f;
    auto centre = [&](const HSTTile* tile) {
        return (level->GetTileCorner(tile->GetX(), tile->GetY()) + half - cameraOffset) * zoom;
    };
    for (size_t i = 1; i < tiles_.size(); ++i) dd.AddLine2D(centre(tiles_[i - 1]), centre(tiles_[i]), 0xFFFF0000u);
}

HSTGraph::HSTGraph(HSTLevel* level) : level_(level) {}

HSTGraph::~HSTGraph() = default;

size_t HSTGraph::GetStateCount() const
{
    if (!level_) return 0;
    // Each side is clamped before the cast, as a negative size would become a huge count.
    return static_cast<size_t>(std::max(level_->GetWidth(), 0)) * static_cast<size_t>(std::max(level_->GetHeight(), 0));
}

float HSTGraph::LeastCostEstimate(void* stateStart, void* stateEnd)
{
    const HSTTile* a = PathTileOf(stateStart);
    const HSTTile* b = PathTileOf(stateEnd);
    if (!a || !b) return 0.0f;
    // From (2, 3) to (5, 1) this gives 3 + 2 = 5. It never exceeds the true cost while every walk
    // cost is at least 1; with cheaper tiles the search could settle for a dearer route.
    return static_cast<float>(std::abs(a->GetX() - b->GetX()) + std::abs(a->GetY() - b->GetY()));
}

void HSTGraph::AdjacentCost(void* state, std::vector<micropather::StateCost>* adjacent)
{
    const HSTTile* tile = PathTileOf(state);
    if (!tile || !adjacent || !level_) return;
    const int32_t x = tile->GetX();
    const int32_t y = tile->GetY();
    // Between equally good entries the solver takes the earlier push, so reordering these steps
    // can change which of two equal routes is walked.
    const int32_t steps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (const auto& step : steps) {
        HSTTile* next = level_->GetTile(x + step[0], y + step[1]);
        // Only the tile stepped onto is tested, so a walker on a blocked tile can still leave it,
        // while a blocked goal is never reached.
        if (next && next->IsWalkable()) adjacent->push_back({next, next->GetWalkCost()});
    }
}

float HSTGraph::TurnCost(void* a, void* /*b*/, void* c)
{
    const HSTTile* first = PathTileOf(a);
    const HSTTile* third = PathTileOf(c);
    if (!first || !third) return 0.0f;
    // (1, 1), (2, 1), (3, 1) share a row and cost nothing extra; (1, 1), (2, 1), (2, 2) share
    // neither and cost kTurnCost.
    if (first->GetX() == third->GetX() || first->GetY() == third->GetY()) return 0.0f;
    return kTurnCost;
}

void HSTGraph::DebugDraw(const math::Vec2& /*cameraOffset*/, float /*zoom*/) const
{
    if (!level_) return;
    dd::Manager& dd = dd::Manager::GetInstance();
    const math::Vec2 size = level_->GetTileSize();
    const math::Vec2 pixel(gfx::GetInvScreenWidth(), gfx::GetInvScreenHeight());
    const int32_t width = level_->GetWidth();
    const int32_t height = level_->GetHeight();
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            const math::Vec2 corner = level_->GetTileCorner(column, row);
            const math::Vec2 far = corner + size;
            if (far.x <= 0.0f || far.y <= 0.0f || corner.x >= 1.0f || corner.y >= 1.0f) continue;
            const HSTTile* tile = level_->GetTile(column, row);
            const num::ColorARGB colour = !tile ? 0xFF646464u : tile->IsWalkable() ? 0xFFFFFFFFu : 0xFFFF0000u;
            dd.AddBox2D(corner, far - pixel, colour);
            if (row == height / 2) {
                const float middle = corner.y + size.y * 0.5f;
                dd.AddLine2D(math::Vec2(corner.x, middle), math::Vec2(far.x, middle), 0xFFFFFF00u);
            }
            if (column == width / 2) {
                const float middle = corner.x + size.x * 0.5f;
                dd.AddLine2D(math::Vec2(middle, corner.y), math::Vec2(middle, far.y), 0xFFFFFF00u);
            }
        }
    }
}

HSTPath* HSTGraph::CreatePath()
{
    // Each path has its own allocation, so the returned pointer stays valid when the vector grows.
    paths_.push_back(std::make_unique<HSTPath>(this));
    return paths_.back().get();
}

void HSTGraph::DestroyPath(HSTPath* path)
{
    auto it = std::find_if(paths_.begin(), paths_.end(), [path](const auto& held) { return held.get() == path; });
    if (it != paths_.end()) paths_.erase(it);
}

void HSTGraph::ResetPaths()
{
    for (const auto& path : paths_) {
        path->ResetSolver();
        // The current tile is read before Solve clears the list. A path whose step is off its list
        // passes null and is left without tiles.
        path->Solve(path->GetCurrentTile(), path->GetEnd());
    }
}

} // namespace hst
