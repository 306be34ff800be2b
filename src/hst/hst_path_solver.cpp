#include "hst/hst_path_solver.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "core/log.h"

namespace micropather {

MicroPather::MicroPather(Graph* graph, size_t stateCount) : graph_(graph), stateCount_(stateCount)
{
    nodes_.reserve(stateCount_);
}

void MicroPather::Reset()
{
    nodes_.clear();
}

MicroPather::Result MicroPather::Solve(void* start, void* end, std::vector<void*>* path, float* cost,
                                       void** closest)
{
    if (path) path->clear();
    if (cost) *cost = 0.0f;
    if (closest) *closest = nullptr;
    if (start == end) return START_END_SAME;
    if (!graph_) return NO_SOLUTION;

    // Breadth-first with relabelling: a state goes back into the queue whenever a cheaper way
    // to it turns up, so the result is the cheapest path even though the order is by steps.
    nodes_.clear();
    std::deque<void*> queue;
    nodes_[start] = Node{0.0f, nullptr, true};
    queue.push_back(start);

    void* nearest = nullptr;
    float nearestEstimate = std::numeric_limits<float>::max();
    bool reached = false;
    // Costs are positive, so every relabel is a strict improvement and the queue runs dry;
    // the budget only guards against a graph that breaks that promise.
    const size_t budget = std::max<size_t>(stateCount_, 1) * 64;
    size_t expansions = 0;

    while (!queue.empty()) {
        if (++expansions > budget) {
            LOG_MSG(MSG_BADDATA) << "Path search gave up after " << budget << " expansions.";
            break;
        }
        void* state = queue.front();
        queue.pop_front();
        Node node = nodes_[state];
        nodes_[state].queued = false;
        if (state == end) {
            reached = true;
            continue;
        }
        const float estimate = graph_->LeastCostEstimate(state, end);
        if (!nearest || estimate < nearestEstimate) {
            nearest = state;
            nearestEstimate = estimate;
        }

        float turn = 0.0f;
        if (node.parent) {
            void* grandParent = nodes_[node.parent].parent;
            if (grandParent) turn = graph_->TurnCost(state, node.parent, grandParent);
        }
        adjacent_.clear();
        graph_->AdjacentCost(state, &adjacent_);
        for (const StateCost& next : adjacent_) {
            if (!next.state || next.state == state || next.state == start) continue;
            if (next.cost < 0.0f) continue;
            const float total = node.cost + next.cost + turn;
            auto [it, added] = nodes_.try_emplace(next.state);
            if (!added && total >= it->second.cost) continue;
            it->second.cost = total;
            it->second.parent = state;
            if (!it->second.queued) {
                it->second.queued = true;
                queue.push_back(next.state);
            }
        }
    }

    if (!reached) {
        if (closest) *closest = nearest;
        return NO_SOLUTION;
    }
    if (path) {
        // Parents always cost less than their children, so the chain ends at start; the
        // length bound is a guard all the same.
        for (void* at = end; at && path->size() <= nodes_.size(); at = nodes_[at].parent) path->push_back(at);
        std::reverse(path->begin(), path->end());
    }
    if (cost) *cost = nodes_[end].cost;
    return SOLVED;
}

} // namespace micropather
