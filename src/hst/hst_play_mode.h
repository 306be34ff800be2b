// The mode in which customers are served against the level clock: it resumes the level's
// objects, ticks the controller, makes the time-up call once when the clock has run out, and is
// done once no customer group is left. Customer actors and props may be clicked.
#pragma once

#include "hst/hst_level_mode.h"

namespace hst {

class HSTPlayMode : public HSTLevelMode {
public:
    static constexpr const char* kName = "play";

    explicit HSTPlayMode(HSTLevel* level) : HSTLevelMode(level, kName) {}

    void Enter() override;
    void Tick(float& dt) override;
    bool OnObjectClick(HSTObj* obj, const math::Vec2& position) override;
    void FilterClickable(std::vector<HSTObj*>& candidates) override;
    bool AllowsGameMenu() const override { return true; }

    bool IsTimeUp() const { return timeUp_; }

private:
    bool timeUp_ = false;
};

} // namespace hst
