// The path graph over the tile grid: estimates, neighbours, turn costs, solved paths on small
// maps and on random full-size grids against a plain Dijkstra, the walker's steps, the graph's
// ownership of paths, and the tile types' walk costs.
#include "hst/world/hst_path.h"

#include "graphics/debug_draw.h"

#include "hst/interface/hst_debug.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "ui/sprite_set.h"
#include "hst_obj_fixture.h"
#include "hst_path_reference.h"
#include "../data/hst_table_test_env.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <sstream>

namespace {

using hst::HSTGraph;
using hst::HSTLevel;
using hst::HSTPath;
using hst::HSTTile;

// Every tile blocked but the map's: '.' costs 1, a digit costs its value, '#' is blocked.
void LayMap(HSTLevel& level, const std::vector<std::string>& rows)
{
    // Blocking the whole level first walls the map in, so a path cannot leave it through the tiles
    // around it. Those tiles keep their old walk cost.
    for (int32_t y = 0; y < level.GetHeight(); ++y) {
        for (int32_t x = 0; x < level.GetWidth(); ++x) level.GetTile(x, y)->SetBlocked(true);
    }
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            // The map's top left is tile (0,0). It has to fit the level's grid, since the tile is
            // used unchecked.
            HSTTile* tile = level.GetTile(static_cast<int32_t>(x), static_cast<int32_t>(y));
            const char mark = rows[y][x];
            tile->SetBlocked(mark == '#');
            // A '0' leaves the tile unblocked but with cost 0, which the graph does not walk on
            // either.
            tile->SetWalkCost(mark >= '0' && mark <= '9' ? static_cast<float>(mark - '0') : 1.0f);
        }
    }
}

std::string TilesText(const std::vector<HSTTile*>& tiles)
{
    std::ostringstream out;
    // The stream position tells whether something was written yet, so there is no leading blank
    // and no tiles give an empty text.
    for (const HSTTile* tile : tiles) out << (out.tellp() > 0 ? " " : "") << tile->GetX() << "," << tile->GetY();
    return out.str();
}

std::string AdjacentText(HSTGraph& graph, HSTTile* tile)
{
    std::vector<micropather::StateCost> adjacent;
    // The text follows the order in which the graph hands out the neighbours, so comparing it
    // checks the order as well as the tiles and costs.
    graph.AdjacentCost(tile, &adjacent);
    std::ostringstream out;
    for (const auto& next : adjacent) {
        const auto* at = static_cast<const HSTTile*>(next.state);
        out << (out.tellp() > 0 ? " " : "") << at->GetX() << "," << at->GetY() << "=" << next.cost;
    }
    return out.str();
}

class HSTPathTest : public hsttest::HSTObjTest {
protected:
    HSTGraph& Graph() { return *level->GetGraph(); }
    HSTTile* Tile(int32_t x, int32_t y) { return level->GetTile(x, y); }
    static bool NoComplaints()
    {
        // Covers the log since SetUp started the capture, hence it is asked at the end of a test.
        return !Logged("[MSG_BADDATA]") && !Logged("[MSG_ERROR]") && !Logged("[MSG_WARNING]");
    }
};

// |2 - 5| + |3 - 1| = 5 in both directions: the estimate counts 1 per step and ignores walk costs
// and turns. It stays at or below the true cost as long as no tile costs less than 1, which A*
// needs to find the cheapest way.
TEST_F(HSTPathTest, EstimateIsManhattanAndTurnsCostOnlyOffTheLine)
{
    EXPECT_FLOAT_EQ(Graph().LeastCostEstimate(Tile(2, 3), Tile(5, 1)), 5.0f);
    EXPECT_FLOAT_EQ(Graph().LeastCostEstimate(Tile(5, 1), Tile(2, 3)), 5.0f);
    EXPECT_FLOAT_EQ(Graph().LeastCostEstimate(Tile(4, 4), Tile(4, 4)), 0.0f);

    struct Case {
        int32_t ax, ay, bx, by, cx, cy;
        float cost;
    };
    const Case cases[] = {
        {3, 1, 2, 1, 1, 1, 0.0f},  // along a row
        {1, 3, 1, 2, 1, 1, 0.0f},  // along a column
        {2, 2, 2, 1, 1, 1, 5.0f},  // right, then down
        {1, 2, 1, 1, 2, 1, 5.0f},  // left, then down
    };
    for (const Case& c : cases) {
        // The tiles go in backwards: the one stepped onto, the one stood on, and the one before
        // it. The case (2,2) (2,1) (1,1) is a walk from (1,1) right to (2,1) and then down.
        EXPECT_FLOAT_EQ(Graph().TurnCost(Tile(c.ax, c.ay), Tile(c.bx, c.by), Tile(c.cx, c.cy)), c.cost)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by << " " << c.cx << "," << c.cy;
    }
}

// The order above, left, right, below is part of what the solver's results rest on, as it settles
// which of two equally good ways is found first.
TEST_F(HSTPathTest, NeighboursAreTheWalkableTilesAboveLeftRightBelowWithTheirCosts)
{
    struct Case {
        const char* name;
        std::vector<std::string> map;
        int32_t x, y;
        const char* expected;
    };
    const Case cases[] = {
        {"open, in order", {"...", "...", "..."}, 1, 1, "1,0=1 0,1=1 2,1=1 1,2=1"},
        {"cost 0 and blocked left out", {".0.", "#..", "..."}, 1, 1, "2,1=1 1,2=1"},
        {"the step costs the tile stepped onto", {".5.", "2.7", ".3."}, 1, 1, "1,0=5 0,1=2 2,1=7 1,2=3"},
        {"no diagonals, nothing off the grid", {"..", ".."}, 0, 0, "1,0=1 0,1=1"},
        {"walled in", {".#.", "#.#", ".#."}, 1, 1, ""},
    };
    for (const Case& c : cases) {
        LayMap(*level, c.map);
        EXPECT_EQ(AdjacentText(Graph(), Tile(c.x, c.y)), c.expected) << c.name;
    }
    // The grid's own corners and edges, on a fully open level.
    for (int32_t y = 0; y < level->GetHeight(); ++y) {
        // Unblocking does not touch the walk costs. The maps above cover at most 3 x 3 tiles and
        // the last of them set those nine back to 1, so the 2.5 below is the one cost that stands
        // out.
        for (int32_t x = 0; x < level->GetWidth(); ++x) Tile(x, y)->SetBlocked(false);
    }
    Tile(1, 0)->SetWalkCost(2.5f);
    EXPECT_EQ(AdjacentText(Graph(), Tile(0, 0)), "1,0=2.5 0,1=1");
    // The last tile of the grid has neighbours above and to the left alone.
    EXPECT_EQ(AdjacentText(Graph(), Tile(65, 47)), "65,46=1 64,47=1");
}

TEST_F(HSTPathTest, SolvesSmallMaps)
{
    struct Case {
        const char* name;
        std::vector<std::string> map;
        int32_t x1, y1, x2, y2;
        int32_t cost;
        const char* tiles;
    };
    // The cost covers the tiles stepped onto, not the start, plus 5 for a charged turn. A cost of
    // 0 with no tiles stands alike for a start that is the goal, a start with no way out and a
    // tile off the grid, so a caller cannot tell these apart by the result.
    const Case cases[] = {
        {"straight", {"....."}, 0, 0, 4, 0, 4, "0,0 1,0 2,0 3,0 4,0"},
        {"backwards", {"....."}, 4, 0, 1, 0, 3, "4,0 3,0 2,0 1,0"},
        // Turns at (1,2), (1,0) and (3,0) cost 5 each; the one just before the goal is free.
        {"around a wall", {"#...#", "#.#.#", "..#.."}, 0, 2, 4, 2, 23, "0,2 1,2 1,1 1,0 2,0 3,0 3,1 3,2 4,2"},
        // Straight 2 + 2 + 2 + 1 = 7 beats the detour's 6 steps plus one turn.
        {"a turn outweighs dearer tiles", {".222.", "....."}, 0, 0, 4, 0, 7, "0,0 1,0 2,0 3,0 4,0"},
        {"dear tiles outweigh a turn", {".999.", "....."}, 0, 0, 4, 0, 11, "0,0 0,1 1,1 2,1 3,1 4,1 4,0"},
        // The same 6 steps either way: the straight corridor wins by the turn the detour makes.
        {"straight before a detour of equal steps", {".2.2.", "....."}, 0, 0, 4, 0, 6, "0,0 1,0 2,0 3,0 4,0"},
        // Every way costs 6 steps; one turn is the least, and of the two Ls equal in f and h the
        // one discovered first (above comes before left, right before below) goes along the top.
        {"an L, not a staircase", {"....", "....", "....", "...."}, 0, 0, 3, 3, 11, "0,0 1,0 2,0 3,0 3,1 3,2 3,3"},
        {"blocked goal: the nearest tile before it", {"...#"}, 0, 0, 3, 0, 2, "0,0 1,0 2,0"},
        {"walled-in goal: the nearest reachable tile", {"....#.", "....##"}, 0, 0, 5, 0, 3, "0,0 1,0 2,0 3,0"},
        // Eight tiles lie 2 from the ringed goal; (3,4), straight along the bottom row, is the
        // first of them to be expanded.
        {"ringed goal: the first expanded of the nearest",
         {"......", "...#..", "..#.#.", "...#..", "......"}, 0, 4, 3, 2, 3, "0,4 1,4 2,4 3,4"},
        {"walled-in start: stays", {".#...."}, 0, 0, 4, 0, 0, ""},
        {"start is goal", {"..."}, 1, 0, 1, 0, 0, ""},
        {"start off the grid", {"..."}, -1, 0, 1, 0, 0, ""},
        {"goal off the grid", {"..."}, 0, 0, 66, 0, 0, ""},
        {"goal below the grid", {"..."}, 0, 0, 0, 48, 0, ""},
    };
    for (const Case& c : cases) {
        LayMap(*level, c.map);
        // A new path for each map, made once the map is laid, so nothing found on the map before
        // can leak into the result.
        HSTPath* path = Graph().CreatePath();
        EXPECT_EQ(path->SolveTiles(c.x1, c.y1, c.x2, c.y2), c.cost) << c.name;
        EXPECT_EQ(TilesText(path->GetTiles()), c.tiles) << c.name;
        EXPECT_EQ(static_cast<int32_t>(path->GetCost()), c.cost) << c.name;
        EXPECT_EQ(path->GetStep(), 0) << c.name;
        Graph().DestroyPath(path);
    }
    EXPECT_TRUE(NoComplaints());
}

// The path has three tiles, at steps 0, 1 and 2; the third Advance goes to step 3, where there is
// no tile. Solving again sets the step back to 0, also from beyond the end.
TEST_F(HSTPathTest, ASecondSolveStartsAfreshAndAStepPastTheEndHasNoTile)
{
    LayMap(*level, {"...."});
    HSTPath* path = Graph().CreatePath();
    ASSERT_EQ(path->SolveTiles(0, 0, 2, 0), 2);
    path->Advance();
    EXPECT_EQ(path->GetCurrentTile(), Tile(1, 0));
    path->Advance();
    EXPECT_EQ(path->GetCurrentTile(), Tile(2, 0));
    path->Advance();
    EXPECT_EQ(path->GetCurrentTile(), nullptr);

    EXPECT_EQ(path->SolveTiles(3, 0, 0, 0), 3);
    EXPECT_EQ(path->GetStep(), 0);
    EXPECT_EQ(path->GetCurrentTile(), Tile(3, 0));
    EXPECT_EQ(path->GetStart(), Tile(3, 0));
    EXPECT_EQ(path->GetEnd(), Tile(0, 0));

    // A solve that fails clears the path found before it, so a walker does not go on along the old
    // way.
    EXPECT_EQ(path->SolveTiles(0, 0, -1, 0), 0);
    EXPECT_TRUE(path->GetTiles().empty());
    EXPECT_EQ(path->GetCurrentTile(), nullptr);
}

TEST_F(HSTPathTest, TheGraphOwnsItsPathsAndResolvesThemFromTheirCurrentTile)
{
    LayMap(*level, {".....", "....."});
    // These are plain pointers into the graph, which owns both paths; they hold until DestroyPath
    // is called on them.
    HSTPath* first = Graph().CreatePath();
    HSTPath* second = Graph().CreatePath();
    ASSERT_EQ(Graph().GetPaths().size(), 2u);
    EXPECT_EQ(first->GetGraph(), &Graph());

    ASSERT_EQ(first->SolveTiles(0, 0, 4, 0), 4);
    first->Advance();
    second->SolveTiles(0, 1, 4, 1);
    second->Advance();
    second->Advance();
    second->Advance();
    second->Advance();
    second->Advance();  // past its end: solved again from nothing
    Tile(2, 0)->SetBlocked(true);
    // Solves each path again from the tile it has reached to its old goal. The first one has
    // advanced to (1,0) and its next tile has just been blocked. The second has advanced five
    // times over five tiles, so it has no current tile to start from.
    Graph().ResetPaths();
    // From (1,0) down, along and up at the last column: the turn before the goal is free.
    EXPECT_EQ(TilesText(first->GetTiles()), "1,0 1,1 2,1 3,1 4,1 4,0");
    // Five steps of 1 and the charged turn at (1,1): 5 + 5 = 10.
    EXPECT_FLOAT_EQ(first->GetCost(), 10.0f);
    EXPECT_EQ(first->GetStep(), 0);
    EXPECT_EQ(first->GetEnd(), Tile(4, 0));
    EXPECT_TRUE(second->GetTiles().empty());

    // A path of another graph is left alone.
    HSTGraph other(level.get());
    HSTPath* foreign = other.CreatePath();
    // Both graphs lie over the same level, so it is the path's owner that decides, not its tiles.
    Graph().DestroyPath(foreign);
    EXPECT_EQ(Graph().GetPaths().size(), 2u);
    EXPECT_EQ(other.GetPaths().size(), 1u);
    // Null is accepted and changes nothing.
    Graph().DestroyPath(nullptr);
    // The pointer is dead from here on; the checks below use the second path alone.
    Graph().DestroyPath(first);
    ASSERT_EQ(Graph().GetPaths().size(), 1u);
    EXPECT_EQ(Graph().GetPaths()[0].get(), second);
}

TEST_F(HSTPathTest, TilesOfAnotherLevelAreRefusedWithALogLine)
{
    HSTLevel stranger;
    HSTPath* path = Graph().CreatePath();
    // The foreign tile has coordinates that exist in this level too, so the refusal has to look at
    // the tile itself and not at where it lies.
    EXPECT_EQ(path->Solve(Tile(0, 0), stranger.GetTile(2, 0)), 0);
    EXPECT_TRUE(path->GetTiles().empty());
    EXPECT_TRUE(Logged("asked of the path graph of another level"));
}

TEST_F(HSTPathTest, DebugOverlaysDrawTheVisibleCellsAndOneLinePerStep)
{
    dd::Manager& dd = dd::Manager::GetInstance();
    // On 1366 x 768 a tile is 32/1366 by 1/24 of the screen; from this origin rows 12 .. 36 and
    // columns 0 .. 42 overlap it, and so do the middle row 24 and the middle column 33.
    level->SetOrigin(math::Vec2(0.01f, -0.51f));
    // Counted as differences, since the manager is shared with whatever drew before.
    const uint32_t boxes = dd.GetBoxCount();
    const uint32_t lines = dd.GetLineCount();
    Graph().DebugDraw(math::Vec2(0.3f, 0.3f), 2.0f);
    EXPECT_EQ(dd.GetBoxCount() - boxes, 25u * 43u);
    EXPECT_EQ(dd.GetLineCount() - lines, 43u + 25u) << "camera and zoom are not applied";

    // Back to the default origin before the path's own overlay is drawn.
    level->SetOrigin(math::Vec2());

    LayMap(*level, {"....", "...."});
    HSTPath* path = Graph().CreatePath();
    // Four steps along the top and down at (3,0). That turn comes right before the goal and is
    // free, so the cost is 4, and five tiles make four lines.
    ASSERT_EQ(path->SolveTiles(0, 0, 3, 1), 4);
    const uint32_t before = dd.GetLineCount();
    path->DebugDraw(math::Vec2(), 1.0f);
    EXPECT_EQ(dd.GetLineCount() - before, static_cast<uint32_t>(path->GetTiles().size() - 1));
    const uint32_t drawn = dd.GetLineCount();
    path->SolveTiles(0, 0, 0, 0);
    path->DebugDraw(math::Vec2(), 1.0f);
    EXPECT_EQ(dd.GetLineCount(), drawn) << "no line for an empty path";
    // Empties the queue, so the shapes drawn here do not reach later tests.
    dd.InitRenderData();
}

// Walks the same grid as the graph does, without turns: the plain Dijkstra the A* must match.
std::vector<float> ReferenceCosts(const HSTLevel& level, const HSTTile* start)
{
    const int32_t width = level.GetWidth();
    // Infinity stands for a tile not reached yet, and is what stays for one that cannot be
    // reached.
    std::vector<float> best(static_cast<size_t>(width * level.GetHeight()), std::numeric_limits<float>::infinity());
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const auto at = [width](const HSTTile* tile) { return tile->GetY() * width + tile->GetX(); };
    best[static_cast<size_t>(at(start))] = 0.0f;
    open.push({0.0f, at(start)});
    while (!open.empty()) {
        const auto [cost, index] = open.top();
        open.pop();
        // A tile is pushed again whenever a cheaper way to it turns up, so older entries remain in
        // the queue; those dearer than the best known cost are skipped.
        if (cost > best[static_cast<size_t>(index)]) continue;
        const int32_t steps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
        for (const auto& step : steps) {
            // Off the grid there is no tile. From column 0 the step left asks for column -1 and
            // gets null, so the index does not wrap round to the row above.
            const HSTTile* next = level.GetTile(index % width + step[0], index / width + step[1]);
            if (!next || !next->IsWalkable()) continue;
            // A step costs the tile stepped onto, as in the graph; the start itself is free.
            const float total = cost + next->GetWalkCost();
            if (total < best[static_cast<size_t>(at(next))]) {
                best[static_cast<size_t>(at(next))] = total;
                open.push({total, at(next)});
            }
        }
    }
    return best;
}

int32_t Manhattan(const HSTTile* a, const HSTTile* b)
{
    return std::abs(a->GetX() - b->GetX()) + std::abs(a->GetY() - b->GetY());
}

// Step costs plus the graph's turn cost for every turn but one right before the last tile,
// which the solver never charges as the goal is not expanded.
float RecomputedCost(HSTGraph& graph, const std::vector<HSTTile*>& tiles)
{
    float cost = 0.0f;
    // Three tiles make a turn, hence i >= 2, and the last tile is left out of the turns. For 1,0
    // 1,1 2,1 3,1 4,1 4,0 the turn at (1,1) is charged at i = 2 and the one at (4,1), seen at i =
    // 5, is not: 5 + 5 = 10.
    for (size_t i = 1; i < tiles.size(); ++i) {
        cost += tiles[i]->GetWalkCost();
        if (i + 1 < tiles.size() && i >= 2) cost += graph.TurnCost(tiles[i], tiles[i - 1], tiles[i - 2]);
    }
    return cost;
}

// Without turn costs a path is priced by its steps alone, which makes it comparable to
// ReferenceCosts.
class StraightGraph : public HSTGraph {
public:
    using HSTGraph::HSTGraph;
    float TurnCost(void*, void*, void*) override { return 0.0f; }
};

// Runs three paths side by side on 12 grids with 16 pairs of tiles: one with turns, one with turns
// and its solver reset before each solve, and one without turns. The first is checked against its
// own steps and the Dijkstra with turns, the second against the first, and the third against the
// plain Dijkstra.
TEST_F(HSTPathTest, RandomGridsGiveWalkablePathsAtTheirCostsAndTheCheapestWithAndWithoutTurns)
{
    StraightGraph straight(level.get());
    const int32_t width = level->GetWidth();
    const int32_t height = level->GetHeight();
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The seed fixes the grid: the standard defines this generator's numbers, and the
        // remainder is used instead of a distribution, whose results may differ between libraries.
        // A failure can thus be repeated from the seed in its message.
        std::mt19937 random(seed);
        std::vector<HSTTile*> open;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                HSTTile* tile = Tile(x, y);
                // About 28 in 100 tiles are blocked, which leaves long detours and also some tiles
                // that cannot be reached.
                tile->SetBlocked(random() % 100 < 28);
                // Costs are 1 to 4. With 0 an unblocked tile would not be walkable, and below 1
                // the estimate could exceed the true cost, so the comparison with Dijkstra would
                // no longer hold.
                tile->SetWalkCost(static_cast<float>(1 + random() % 4));
                if (tile->IsWalkable()) open.push_back(tile);
            }
        }
        // Made anew for each seed, because the grid changes under the solvers.
        HSTPath* turning = Graph().CreatePath();
        HSTPath* again = Graph().CreatePath();
        HSTPath* flat = straight.CreatePath();
        for (int32_t round = 0; round < 16; ++round) {
            HSTTile* start = open[random() % open.size()];
            HSTTile* end = open[random() % open.size()];
            const std::string where = "seed " + std::to_string(seed) + " from " + TilesText({start}) + " to " +
                                      TilesText({end});
            // Turns make a way dearer but do not close it, so these turnless costs also tell which
            // tiles can be reached at all.
            const std::vector<float> reference = ReferenceCosts(*level, start);
            const auto costTo = [&](const HSTTile* tile) {
                return reference[static_cast<size_t>(tile->GetY() * width + tile->GetX())];
            };

            turning->Solve(start, end);
            // A reference into the path, good for this round because "turning" is not solved again
            // before the next one.
            const std::vector<HSTTile*>& tiles = turning->GetTiles();
            if (start == end) {
                EXPECT_TRUE(tiles.empty()) << where;
                continue;
            }
            // Unreachable: the way leads to the reachable tile nearest the goal, or nowhere when
            // the start is the nearest.
            HSTTile* goal = end;
            if (std::isinf(costTo(end))) {
                int32_t nearest = std::numeric_limits<int32_t>::max();
                for (HSTTile* tile : open) {
                    // The start is reachable at cost 0, so a nearest distance is found in any
                    // case.
                    if (!std::isinf(costTo(tile))) nearest = std::min(nearest, Manhattan(tile, end));
                }
                // Several tiles may be equally near, so the solver's choice is taken as the goal
                // and just its distance is checked.
                goal = tiles.empty() ? start : tiles.back();
                EXPECT_EQ(Manhattan(goal, end), nearest) << where;
                if (goal == start) continue;
            }
            ASSERT_GE(tiles.size(), 2u) << where;
            EXPECT_EQ(tiles.front(), start) << where;
            EXPECT_EQ(tiles.back(), goal) << where;
            for (size_t i = 1; i < tiles.size(); ++i) {
                // A distance of 1 means side by side: no jumps, no diagonals and no tile twice in
                // a row.
                EXPECT_EQ(Manhattan(tiles[i], tiles[i - 1]), 1) << where << " step " << i;
                EXPECT_TRUE(tiles[i]->IsWalkable()) << where << " step " << i;
            }
            // Adds up the tiles of the path found, which shows that the reported cost belongs to
            // these tiles, but not that it is the lowest.
            EXPECT_FLOAT_EQ(turning->GetCost(), RecomputedCost(Graph(), tiles)) << where;
            // And no way is cheaper, turns counted.
            if (goal == end) {
                // Compared for a goal that was reached. Where the path ended at the nearest tile
                // instead, the cost with turns is checked against its own steps alone.
                const std::vector<float> turningBest = hsttest::TurningReferenceCosts(Graph(), *level, start);
                EXPECT_FLOAT_EQ(turning->GetCost(), turningBest[static_cast<size_t>(end->GetY() * width + end->GetX())])
                    << where;
            }

            // Ties are broken the same way by a solver that has never seen the grid.
            again->ResetSolver();
            again->Solve(start, end);
            EXPECT_EQ(again->GetTiles(), tiles) << where;

            // Asks for the tile the first path ended on, which is reachable by now, so there is a
            // finite cost to compare.
            flat->Solve(start, goal);
            EXPECT_FLOAT_EQ(flat->GetCost(), costTo(goal)) << where;
        }
        Graph().DestroyPath(turning);
        Graph().DestroyPath(again);
    }
    EXPECT_TRUE(NoComplaints());
}

class HSTTileTypeTest : public hsttest::HSTTableTest {
protected:
    void TearDown() override
    {
        // The table outlives the test; leave it empty for the others.
        WriteData(hst::HSTTileData::kFile, "Tiles = {}");
        // Loading the emptied file is what clears the shared table. It has to come before the
        // base's TearDown, while the test's data files can still be written.
        hst::HSTTileData::Instance().Load();
        ui::SpriteSet::Instance().Clear();
        ui::SpriteSet::Instance().SetLazy(false);
        HSTTableTest::TearDown();
    }
};

TEST_F(HSTTileTypeTest, WalkCostFollowsTheTypeAndTheStageForALockedType)
{
    WriteData(hst::HSTTileData::kFile,
              "Tiles = { { Name = \"Carpet\", Sprite = \"tiles/carpet\", WalkCost = 2.5 },"
              " { Name = \"Wall\", WalkCost = 0 },"
              " { Name = \"Vip\", WalkCost = 1.5, Logic = \"req_level_min[5]\" },"
              " { Name = \"Slow\", WalkCost = 3, Logic = \"slow[9]\" } }");
    hst::HSTTileData::Instance().Load();
    HSTLevel level;
    hst::HSTStageInfo stage;
    HSTTile* tile = level.GetTile(4, 4);

    struct Case {
        const char* type;
        int32_t stageIndex;  // -1: no stage
        float walkCost;
        bool known;
    };
    // "Vip" is locked below stage index 5 and without a stage, and costs 2.0 then instead of its
    // own 1.5; at 5 itself it is open. The logic of "Slow" does not change its cost. An unknown or
    // empty type costs 1 and has no record.
    const Case cases[] = {
        {"carpet", 0, 2.5f, true},   {"Wall", 0, 0.0f, true},   {"nowhere", 0, 1.0f, false},
        {"Vip", 3, 2.0f, true},      {"Vip", 5, 1.5f, true},    {"Vip", 7, 1.5f, true},
        {"Vip", -1, 2.0f, true},     {"Slow", 0, 3.0f, true},   {"", 0, 1.0f, false},
    };
    for (const Case& c : cases) {
        stage.Index = c.stageIndex;
        // The stage is set before the type, because SetType works out the cost from the stage the
        // level has at that moment.
        level.SetStage(c.stageIndex < 0 ? nullptr : &stage);
        tile->SetType(c.type);
        // The name is kept as given, also when no record goes by it.
        EXPECT_EQ(tile->GetTypeName(), c.type);
        EXPECT_FLOAT_EQ(tile->GetWalkCost(), c.walkCost) << c.type << " at " << c.stageIndex;
        EXPECT_EQ(tile->GetTypeInfo() != nullptr, c.known) << c.type;
    }
    EXPECT_TRUE(NoComplaints());

    // The stage moves on: the same type opens up once refreshed.
    stage.Index = 3;
    level.SetStage(&stage);
    tile->SetType("Vip");
    EXPECT_FLOAT_EQ(tile->GetWalkCost(), 2.0f);
    stage.Index = 5;
    // The tile keeps the cost it worked out when its type was set, so a stage that moves on has no
    // effect by itself. Whoever changes the stage must refresh the tiles.
    EXPECT_FLOAT_EQ(tile->GetWalkCost(), 2.0f);
    tile->RefreshType();
    EXPECT_FLOAT_EQ(tile->GetWalkCost(), 1.5f);
    EXPECT_EQ(tile->GetTypeName(), "Vip");
}

// Adds nothing to its base. The overlay test needs some logic object on the tile, and what matters
// is whether there is one.
class TileTestLogic : public hst::HSTTileLogic {
public:
    using HSTTileLogic::HSTTileLogic;
};

TEST_F(HSTTileTypeTest, ATileShowsItsTypesSpriteAndMarksItsKindOnTheGridOverlay)
{
    WriteData("tiles_sprites.lua", "Sprites = { { Name = \"tile_carpet\", ImageFile = \"tile_carpet.png\", SpriteC = 1 } }");
    // Lazy, so the record stands without its picture being read.
    ui::SpriteSet::Instance().SetLazy(true);
    ui::SpriteSet::Instance().AddSet("tiles_sprites.lua", true);
    WriteData(hst::HSTTileData::kFile,
              "Tiles = { { Name = \"Carpet\", Sprite = \"tile_carpet\", WalkCost = 2.5 },"
              " { Name = \"Wall\", Sprite = \"tile_carpet\", WalkCost = 0 },"
              " { Name = \"Preferred\", WalkCost = 1 },"
              " { Name = \"Mat\", Logic = \"no_such_logic[1]\" },"
              " { Name = \"Trap\", WalkCost = 0, Logic = \"no_such_logic[2]\" } }");
    hst::HSTTileData::Instance().Load();
    HSTLevel level;
    HSTTile* tile = level.GetTile(3, 2);

    // The sprite follows the type and lets go of its picture for an unknown one.
    tile->SetType("carpet");
    EXPECT_EQ(tile->GetSprite().name, "tile_carpet");
    // The instance exists for a known sprite and is gone once the type is unknown, so a tile does
    // not go on showing its former picture.
    EXPECT_NE(tile->GetSprite().GetInstance(), nullptr);
    tile->SetType("nowhere");
    EXPECT_EQ(tile->GetSprite().name, "");
    EXPECT_EQ(tile->GetSprite().GetInstance(), nullptr);

    // The top byte is alpha: the filled boxes have 0x64, 100 of 255, and let the tile show
    // through, while the plain outline is opaque.
    constexpr num::ColorARGB kClosed = 0x64F02828u, kPreferred = 0x642828F0u, kPlain = 0xFF282828u,
                             kLogic = 0x6428F028u;
    struct Case {
        const char* type;
        bool logicObject;
        std::vector<std::pair<num::ColorARGB, bool>> boxes;  // colour, filled
    };
    // The first box tells the ground: closed for a walk cost of 0, preferred by name, otherwise a
    // plain outline, which is left out when the tile has a logic object. The second box is added
    // when the record names a logic, even an unknown one. "Trap" has both: closed, then logic.
    const Case cases[] = {
        {"Carpet", false, {{kPlain, false}}},
        {"nowhere", false, {{kPlain, false}}},
        {"Carpet", true, {}},
        {"Wall", false, {{kClosed, true}}},
        {"Wall", true, {{kClosed, true}}},
        {"Preferred", true, {{kPreferred, true}}},
        // The name is matched exactly, though the record is found in any case.
        {"preferred", false, {{kPlain, false}}},
        {"Mat", false, {{kPlain, false}, {kLogic, true}}},
        {"Mat", true, {{kLogic, true}}},
        {"Trap", false, {{kClosed, true}, {kLogic, true}}},
    };
    const math::Vec2 offset(0.01f, 0.02f);
    // The camera offset is taken off first and the result is scaled by the zoom of 2; the size is
    // scaled alone.
    const math::Vec2 min = (level.GetTileCorner(3, 2) - offset) * 2.0f;
    const math::Vec2 max = min + level.GetTileSize() * 2.0f;
    for (const Case& c : cases) {
        tile->SetType(c.type);
        // Set after the type, so the case alone decides whether the tile has a logic object. The
        // null also removes the one left by the case before.
        tile->SetLogic(c.logicObject ? std::make_unique<TileTestLogic>(tile) : nullptr);
        std::vector<std::pair<num::ColorARGB, bool>> boxes;
        for (const HSTTile::DebugBox& box : tile->GetDebugBoxes(offset, 2.0f)) {
            boxes.emplace_back(box.colour, box.fill);
            EXPECT_FLOAT_EQ(box.min.x, min.x);
            EXPECT_FLOAT_EQ(box.min.y, min.y);
            EXPECT_FLOAT_EQ(box.max.x, max.x);
            EXPECT_FLOAT_EQ(box.max.y, max.y);
        }
        EXPECT_EQ(boxes, c.boxes) << c.type << (c.logicObject ? " with a logic object" : "");
    }

    // The level draws every tile's boxes under DRAW_GRID, and none without it.
    tile->SetLogic(nullptr);
    uint8_t* flags = hst::GetDebugFlags();
    // The flags are shared by the whole program, so the old value is kept and put back at the end.
    const uint8_t grid = flags[hst::DRAW_GRID];
    dd::Manager& dd = dd::Manager::GetInstance();
    dd.InitRenderData();
    flags[hst::DRAW_GRID] = 0;
    level.DebugDraw(math::Vec2(), 1.0f);
    EXPECT_EQ(dd.GetBoxCount(), 0u);
    for (int32_t y = 0; y < level.GetHeight(); ++y) {
        // Drawing the tiles one by one gives the expected number, so the test need not know how
        // many boxes a default tile has.
        for (int32_t x = 0; x < level.GetWidth(); ++x) level.GetTile(x, y)->DebugDraw(math::Vec2(), 1.0f);
    }
    const uint32_t each = dd.GetBoxCount();
    // With 0 boxes the comparison below would hold even if the level drew nothing.
    ASSERT_GT(each, 0u);
    // Emptied again, so that the next count is the level's drawing alone.
    dd.InitRenderData();
    flags[hst::DRAW_GRID] = 1;
    level.DebugDraw(math::Vec2(), 1.0f);
    EXPECT_EQ(dd.GetBoxCount(), each);
    flags[hst::DRAW_GRID] = grid;
    dd.InitRenderData();
}

TEST_F(HSTTileTypeTest, AWalkerTakesALockedCorridorOnceItsStageComesAndTheTilesAreRefreshed)
{
    WriteData(hst::HSTTileData::kFile, "Tiles = { { Name = \"Vip\", WalkCost = 1, Logic = \"req_level_min[5]\" } }");
    hst::HSTTileData::Instance().Load();
    HSTLevel level;
    hst::HSTStageInfo stage;
    stage.Index = 3;
    level.SetStage(&stage);
    // Row 0 is a corridor of 15 locked tiles between (0,0) and (16,0); row 2 runs beside it.
    LayMap(level, {".................", ".###############.", "................."});
    // After LayMap, which sets the walk costs itself and would overwrite the one from the type.
    // The stage is already set, so the tiles come out locked at 2.0.
    for (int32_t x = 1; x <= 15; ++x) level.GetTile(x, 0)->SetType("Vip");
    HSTPath* path = level.GetGraph()->CreatePath();

    // Locked: 15 x 2.0 + 1 = 31 straight against 20 steps and two charged turns round it.
    EXPECT_EQ(path->SolveTiles(0, 0, 16, 0), 30);
    EXPECT_EQ(path->GetTiles().size(), 21u);
    EXPECT_EQ(path->GetTiles()[2], level.GetTile(0, 2));

    stage.Index = 5;
    // The order matters: the tiles take their new costs first, then the paths are solved again.
    // The path has not advanced, so it starts from (0,0) once more.
    for (int32_t x = 1; x <= 15; ++x) level.GetTile(x, 0)->RefreshType();
    level.GetGraph()->ResetPaths();
    // Unlocked, the corridor costs 15 x 1 + 1 = 16 with no turn, so the straight way of 17 tiles
    // now beats the 30 of the way round.
    EXPECT_EQ(path->GetTiles().size(), 17u);
    EXPECT_EQ(path->GetTiles()[2], level.GetTile(2, 0));
    EXPECT_FLOAT_EQ(path->GetCost(), 16.0f);
}

} // namespace
