// The level's event panel: which event, each goal's progress, the time bar, shown or not and
// how it ended. The event manager fills it; the HUD owns it.
#pragma once

#include <cstdint>

#include "core/math_vector.h"

namespace hst {

class HSTLevel;
struct HSTEventInfo;

// The event panel as the event manager fills it: which event, each goal's progress, the time
// bar, shown or not and how it ended. It keeps what it is told until its widgets come.
class HSTMinigameUI {
public:
    static constexpr int32_t kMaxGoals = 10;

    explicit HSTMinigameUI(HSTLevel* level = nullptr) : level_(level) {}
    virtual ~HSTMinigameUI() = default;
    HSTLevel* GetLevel() const { return level_; }
    void SetEventInfo(const HSTEventInfo* info) { eventInfo_ = info; }
    const HSTEventInfo* GetEventInfo() const { return eventInfo_; }
    virtual void Show() { open_ = true; }
    virtual void Hide() { open_ = false; }
    bool IsOpen() const { return open_; }
    // Every goal back to 0, neither complete nor failed.
    virtual void ResetGoals();
    virtual void ShowComplete() { complete_ = true; failed_ = false; }
    virtual void ShowFailed() { failed_ = true; complete_ = false; }
    bool IsShownComplete() const { return complete_; }
    bool IsShownFailed() const { return failed_; }
    // An index outside the ring's ten goals is ignored.
    virtual void SetGoalProgress(int32_t goal, float progress);
    float GetGoalProgress(int32_t goal) const;
    virtual void SetTimerProgress(float fraction) { timer_ = fraction; }
    float GetTimerProgress() const { return timer_; }
    // Where the badge sits on screen; diamonds fly from there.
    math::Vec2 GetBadgePosition() const { return badgePosition_; }

private:
    HSTLevel* level_;
    const HSTEventInfo* eventInfo_ = nullptr;
    float goals_[kMaxGoals] = {};
    float timer_ = 0.0f;
    math::Vec2 badgePosition_{0.9f, 0.1f};
    bool open_ = false;
    bool complete_ = false;
    bool failed_ = false;
};

} // namespace hst
