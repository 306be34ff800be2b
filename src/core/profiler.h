// Named timing groups: reset at the start of a frame, accumulated at its end.
#pragma once

#include "core/named_set.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace util {

struct ProfilingGroup {
    std::string name;
    float current = 0; // seconds accumulated this frame
    float last = 0;    // current at the end of the previous frame
    float maximum = 0; // the largest per-frame value
    float total = 0;   // sum of all frames
    uint32_t frames = 0;
    float pending = 0; // cleared with current at the start of a frame
};

// Owns its groups (names hashed case-insensitively). Does nothing while disabled, except
// GetGroup; it starts disabled.
class Profiler : public num::NamedSet<ProfilingGroup*> {
public:
    static Profiler& GetInstance();

    ~Profiler() override;

    // The named group, created (all zero) when missing.
    ProfilingGroup* GetGroup(std::string_view name);
    // Adds to the group's current value; null while disabled.
    ProfilingGroup* AddTime(std::string_view name, float seconds);
    // At the start of a frame.
    void Reset();
    // At the end of a frame.
    void Update();

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

    // The groups sorted by name.
    const std::vector<ProfilingGroup*>& GetSortedGroups() const { return sorted_; }
    float GetFrameStart() const { return frameStart_; }
    float GetFrameTime() const { return frameTime_; }
    float GetTotal() const { return total_; }
    float GetMaxFrameTime() const { return maxFrameTime_; }
    uint32_t GetFrames() const { return frames_; }

    // Where the debug overlay places the profiler text.
    float textX = 0.8f;
    float textY = 0.1f;

    // Tests only: back to the state of a fresh profiler.
    void ResetForTests();

private:
    Profiler();
    void CreateDefaultGroups();

    std::vector<ProfilingGroup*> sorted_;
    float frameStart_ = 0;
    float frameTime_ = 0;
    float total_ = 0;
    float maxFrameTime_ = 0;
    uint32_t frames_ = 0;
    bool enabled_ = false;
};

// Times the block it lives in and adds the time to its group when it ends.
class ProfilingScope {
public:
    explicit ProfilingScope(std::string_view name);
    ~ProfilingScope();
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;

private:
    std::string name_;
    float start_;
};

} // namespace util
