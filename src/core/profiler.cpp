/*
 * Keeps per-frame timings by name. A ProfilingScope reads the clock when made and, on destruction,
 * passes the elapsed time to AddTime. Reset opens a frame by zeroing the groups and noting the
 * start; Update closes it by folding each group's current time into its statistics, and measures
 * the frame from that start, so Reset must come first. The base set finds groups by name, while
 * sorted_ holds the same pointers in name order.
 */
#include "core/profiler.h"

#include "core/timer.h"

#include <algorithm>

namespace util {

namespace {

// Frames that began this close to the clock's start are not measured.
constexpr float kMinFrameStart = 0.0001f;

} // namespace

Profiler& Profiler::GetInstance()
{
    static Profiler profiler;
    return profiler;
}

Profiler::Profiler()
{
    CreateDefaultGroups();
}

Profiler::~Profiler()
{
    sorted_.clear();
}

void Profiler::CreateDefaultGroups()
{
    GetGroup("Render");
    GetGroup("UI");
}

ProfilingGroup* Profiler::GetGroup(std::string_view name)
{
    if (ProfilingGroup* group = Find(name)) return group;
    auto* group = new ProfilingGroup;
    group->name = std::string(name);
    if (!Add(name, group)) {
        // Only a null entry under this key could refuse: never stored, so not ours to keep.
        delete group;
        return nullptr;
    }
    auto at = std::upper_bound(sorted_.begin(), sorted_.end(), group,
        [](const ProfilingGroup* a, const ProfilingGroup* b) { return a->name < b->name; });
    sorted_.insert(at, group);
    return group;
}

ProfilingGroup* Profiler::AddTime(std::string_view name, float seconds)
{
    if (!enabled_) return nullptr;
    ProfilingGroup* group = GetGroup(name);
    if (group) group->current += seconds;
    return group;
}

void Profiler::Reset()
{
    if (!enabled_) return;
    for (ProfilingGroup* group : sorted_) {
        group->current = 0;
        group->pending = 0;
    }
    frameStart_ = Timer::GetTime();
}

void Profiler::Update()
{
    // Before the first Reset the start is still 0, so an Update with no frame opened is skipped
    // too.
    if (!enabled_ || frameStart_ < kMinFrameStart) return;
    for (ProfilingGroup* group : sorted_) {
        group->last = group->current;
        group->current = 0;
        group->total += group->last;
        group->maximum = std::max(group->maximum, group->last);
        ++group->frames;
    }
    frameTime_ = Timer::GetTime() - frameStart_;
    total_ += frameTime_;
    maxFrameTime_ = std::max(maxFrameTime_, frameTime_);
    ++frames_;
}

void Profiler::ResetForTests()
{
    // The list must be emptied along with the set: creating the default groups below compares
    // names through the pointers in it.
    sorted_.clear();
    Clear();
    frameStart_ = 0;
    frameTime_ = 0;
    total_ = 0;
    maxFrameTime_ = 0;
    frames_ = 0;
    enabled_ = false;
    textX = 0.8f;
    textY = 0.1f;
    CreateDefaultGroups();
}

// name_ is declared before start_, so the name is copied before the clock is read and the copy is
// not timed.
ProfilingScope::ProfilingScope(std::string_view name) : name_(name), start_(Timer::GetTime()) {}

ProfilingScope::~ProfilingScope()
{
    Profiler::GetInstance().AddTime(name_, Timer::GetTime() - start_);
}

} // namespace util
