// After play: the level dims to 80 % black over 2.5 seconds, the result goes into the profile
// through the controller's star-cash award, and the end-of-level screen opens; the world stands
// still until the screen continues (done) or replays (the level restarts). The save file is
// written as soon as the result is in the profile, so a crash on the end screen loses nothing.
#pragma once

#include "core/math_easing.h"
#include "hst/level/hst_level_mode.h"

namespace hst {

class HSTEndLevelMode : public HSTLevelMode {
public:
    static constexpr const char* kName = "endui";
    static constexpr float kDimSeconds = 2.5f;
    static constexpr float kDimFraction = 0.8f;

    explicit HSTEndLevelMode(HSTLevel* level) : HSTLevelMode(level, kName) {}

    void Tick(float& dt) override;
    void Enter() override;

    bool IsWon() const { return won_; }
    const math::Counter& GetDimTimer() const { return dimTimer_; }

protected:
    // Writes the save store (its own safe writer); nothing without an application or store.
    virtual void SaveGame();

private:
    bool won_ = false;
    math::Counter dimTimer_;
};

} // namespace hst
