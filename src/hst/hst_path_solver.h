// The path search over an abstract graph of opaque states. The graph answers estimates,
// neighbours with their costs and the cost of turning; the solver finds a cheapest path or,
// failing that, the explored state nearest the goal. The search inside is breadth-first for
// now; the interface is what callers rely on, so a faster search can replace it here alone.
#pragma once

#include <cstddef>
#include <unordered_map>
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

class MicroPather {
public:
    enum Result { SOLVED, NO_SOLUTION, START_END_SAME };

    // stateCount: how many states the graph has, to size the search data.
    MicroPather(Graph* graph, size_t stateCount);
    MicroPather(const MicroPather&) = delete;
    MicroPather& operator=(const MicroPather&) = delete;

    // Solved: path holds start .. end inclusive and cost its total. Start equal to end: empty
    // path, cost 0. No solution: empty path, cost 0, and closest the expanded state with the
    // smallest estimate to end (null when none was expanded). Any out pointer may be null.
    Result Solve(void* start, void* end, std::vector<void*>* path, float* cost, void** closest);
    // Drops the search data kept from earlier solves, so that changed costs take effect.
    void Reset();

private:
    struct Node {
        float cost = 0.0f;
        void* parent = nullptr;
        bool queued = false;
    };

    Graph* graph_;
    size_t stateCount_;
    std::unordered_map<void*, Node> nodes_;
    std::vector<StateCost> adjacent_;
};

} // namespace micropather
