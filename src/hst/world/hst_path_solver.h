// The path search over an abstract graph of opaque states. The graph answers estimates,
// neighbours with their costs and the cost of turning; the solver finds a cheapest path by A*
// or, failing that, the expanded state nearest the goal. A search node is a state together with
// the state it was entered from, so a turn is priced where it is made: with one node per state
// the cheapest arrival won even when it left a turn to pay on every later step, and walkers
// crossing open floor kept to walls and corners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace micropather {

struct StateCost {
    void* state = nullptr;
    float cost = 0.0f;
};

class Graph {
public:
    virtual ~Graph() = default;
    virtual float LeastCostEstimate(void* stateStart, void* stateEnd) = 0;
    // Appends the states reachable in one step, each with the cost of stepping onto it.
    virtual void AdjacentCost(void* state, std::vector<StateCost>* adjacent) = 0;
    virtual void PrintStateInfo(void* state) = 0;
    // Added when a is expanded with predecessor b, whose predecessor is c.
    virtual float TurnCost(void* /*a*/, void* /*b*/, void* /*c*/) { return 0.0f; }
};

} // namespace micropather

namespace hst {

class PathSolver {
public:
    enum Result { SOLVED, NO_SOLUTION, START_END_SAME };

    // stateCount: how many states the graph has, to size the search data.
    PathSolver(micropather::Graph* graph, size_t stateCount);
    PathSolver(const PathSolver&) = delete;
    PathSolver& operator=(const PathSolver&) = delete;

    // Solved: path holds start .. end inclusive and cost its total. Start equal to end: empty
    // path, cost 0. No solution: empty path, cost 0, and closest the expanded state with the
    // smallest estimate to end (null when none was expanded). Any out pointer may be null.
    // Equal estimates are broken by the smaller remaining estimate, then by the earlier
    // discovery, so the same grid always gives the same path.
    Result Solve(void* start, void* end, std::vector<void*>* path, float* cost, void** closest);
    // Drops the search data kept from earlier solves, so that changed costs take effect.
    void Reset();

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // One per state and the state it was entered from (null for the start); valid for the
    // current solve only while its generation matches.
    struct Slot {
        void* state = nullptr;
        void* from = nullptr;
        float g = 0.0f;
        float h = 0.0f;
        uint32_t parent = kNone;
        uint32_t generation = 0;
        bool closed = false;
    };
    // Open entries go stale instead of being removed: one whose f no longer matches its slot's
    // is skipped when it comes up. f and h are packed into one key, as the bits of non-negative
    // floats order like the numbers, which keeps the heap's comparisons and moves cheap.
    struct OpenEntry {
        uint64_t key;
        uint32_t order;
        uint32_t slot;
    };

    // The slot of a state entered from another, made on first sight; the table lives until Reset.
    uint32_t SlotOf(void* state, void* from);
    void GrowTable();
    // Makes the slot current for this solve, unseen.
    void Touch(uint32_t slot, void* end);
    void Push(uint32_t slot);
    void NextGeneration();

    micropather::Graph* graph_;
    size_t stateCount_;
    std::vector<Slot> slots_;
    // Open addressing from (state, from) to slot index, kNone where empty.
    std::vector<uint32_t> table_;
    std::vector<OpenEntry> open_;
    std::vector<micropather::StateCost> adjacent_;
    uint32_t generation_ = 0;
    uint32_t order_ = 0;
};

} // namespace hst
