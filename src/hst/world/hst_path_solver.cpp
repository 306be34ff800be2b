#include "hst/world/hst_path_solver.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "core/log.h"

namespace hst {

namespace {

constexpr float kUnreached = std::numeric_limits<float>::infinity();
constexpr size_t kMinTableSize = 16;

uint64_t OpenKey(float f, float h)
{
    return (static_cast<uint64_t>(std::bit_cast<uint32_t>(f)) << 32) | std::bit_cast<uint32_t>(h);
}

// The heap keeps its least entry on top: lower f, then lower h (nearer the goal), then the
// earlier push.
// A function object rather than a function, so that the heap's loops inline it.
struct OpenEntryAfter {
    template <class Entry>
    bool operator()(const Entry& a, const Entry& b) const
    {
        if (a.key != b.key) return a.key > b.key;
        return a.order > b.order;
    }
};

// Fibonacci hashing: the top bits of the product, as the low bits of aligned pointers are all
// alike. The table's size is a power of two, mask + 1.
size_t SolverHash(const void* state, const void* from, size_t mask)
{
    const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(state));
    const auto b = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(from));
    const uint64_t key = a ^ (b * 0xC2B2AE3D27D4EB4Full + (b >> 29));
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(mask + 1)));
}

// A state is entered from at most its four neighbours, or from nowhere at the start.
constexpr size_t kNodesPerState = 5;

} // namespace

PathSolver::PathSolver(micropather::Graph* graph, size_t stateCount) : graph_(graph), stateCount_(stateCount)
{
    slots_.reserve(stateCount_);
    size_t size = kMinTableSize;
    while (size < stateCount_ * 4) size *= 2;
    table_.assign(size, kNone);
}

void PathSolver::Reset()
{
    slots_.clear();
    std::fill(table_.begin(), table_.end(), kNone);
    open_.clear();
    generation_ = 0;
}

void PathSolver::GrowTable()
{
    table_.assign(table_.size() * 2, kNone);
    const size_t mask = table_.size() - 1;
    for (uint32_t index = 0; index < slots_.size(); ++index) {
        size_t at = SolverHash(slots_[index].state, slots_[index].from, mask);
        while (table_[at] != kNone) at = (at + 1) & mask;
        table_[at] = index;
    }
}

uint32_t PathSolver::SlotOf(void* state, void* from)
{
    // Half full at most, so probes stay short.
    if ((slots_.size() + 1) * 2 > table_.size()) GrowTable();
    const size_t mask = table_.size() - 1;
    size_t at = SolverHash(state, from, mask);
    while (table_[at] != kNone) {
        const Slot& held = slots_[table_[at]];
        if (held.state == state && held.from == from) return table_[at];
        at = (at + 1) & mask;
    }
    const auto index = static_cast<uint32_t>(slots_.size());
    Slot slot;
    slot.state = state;
    slot.from = from;
    slots_.push_back(slot);
    table_[at] = index;
    return index;
}

void PathSolver::Touch(uint32_t index, void* end)
{
    Slot& slot = slots_[index];
    if (slot.generation == generation_) return;
    slot.generation = generation_;
    slot.g = kUnreached;
    slot.parent = kNone;
    slot.closed = false;
    slot.h = graph_->LeastCostEstimate(slot.state, end);
}

void PathSolver::Push(uint32_t index)
{
    const Slot& slot = slots_[index];
    open_.push_back({OpenKey(slot.g + slot.h, slot.h), order_++, index});
    std::push_heap(open_.begin(), open_.end(), OpenEntryAfter());
}

void PathSolver::NextGeneration()
{
    // Stamps make old slots unseen without touching them; on wrap-around they are cleared once.
    if (++generation_ == 0) {
        for (Slot& slot : slots_) slot.generation = 0;
        generation_ = 1;
    }
}

PathSolver::Result PathSolver::Solve(void* start, void* end, std::vector<void*>* path, float* cost, void** closest)
{
    if (path) path->clear();
    if (cost) *cost = 0.0f;
    if (closest) *closest = nullptr;
    if (start == end) return START_END_SAME;
    if (!graph_ || !start || !end) return NO_SOLUTION;

    NextGeneration();
    open_.clear();
    order_ = 0;
    const uint32_t first = SlotOf(start, nullptr);
    Touch(first, end);
    slots_[first].g = 0.0f;
    Push(first);

    uint32_t nearest = kNone;
    uint32_t reached = kNone;
    size_t expansions = 0;

    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), OpenEntryAfter());
        const OpenEntry entry = open_.back();
        open_.pop_back();
        const uint32_t current = entry.slot;
        if (slots_[current].closed || entry.key != OpenKey(slots_[current].g + slots_[current].h, slots_[current].h)) {
            continue;
        }
        slots_[current].closed = true;
        if (slots_[current].state == end) {
            reached = current;
            break;
        }
        // Positive costs end every search; the budget only guards against a graph that breaks
        // that promise with ever smaller improvements.
        const size_t budget = std::max({stateCount_ * kNodesPerState, slots_.size(), size_t{1}}) * 64;
        if (++expansions > budget) {
            LOG_MSG(MSG_BADDATA) << "Path search gave up after " << budget << " expansions.";
            break;
        }
        if (nearest == kNone || slots_[current].h < slots_[nearest].h) nearest = current;

        void* state = slots_[current].state;
        void* from = slots_[current].from;
        const float g = slots_[current].g;
        adjacent_.clear();
        graph_->AdjacentCost(state, &adjacent_);
        for (const micropather::StateCost& next : adjacent_) {
            // Negative or NaN costs would let the search run in circles.
            if (!next.state || next.state == state || !(next.cost >= 0.0f)) continue;
            // The turn made here, as the graph prices it for the next state expanded with this
            // one and the one before behind it; the step onto the goal ends the walk, so a turn
            // just before it is free.
            const float turn = from && next.state != end ? graph_->TurnCost(next.state, state, from) : 0.0f;
            const float total = g + next.cost + turn;
            const uint32_t index = SlotOf(next.state, state);
            Touch(index, end);
            Slot& slot = slots_[index];
            if (!(total < slot.g)) continue;
            slot.g = total;
            slot.parent = current;
            slot.closed = false;
            Push(index);
        }
    }

    if (reached == kNone) {
        if (closest && nearest != kNone) *closest = slots_[nearest].state;
        return NO_SOLUTION;
    }
    if (path) {
        // A parent always cost less than its child when it was set and only got cheaper since,
        // so the chain ends at start; the length bound is a guard all the same.
        for (uint32_t at = reached; at != kNone && path->size() <= slots_.size(); at = slots_[at].parent) {
            path->push_back(slots_[at].state);
        }
        std::reverse(path->begin(), path->end());
    }
    if (cost) *cost = slots_[reached].g;
    return SOLVED;
}

} // namespace hst
