// The salon's level, as far as the customer groups and the controller need it: the patience
// pause that the coffee machine grants, and a use count per prop for the upgrade progression.
#pragma once

#include <cstdint>
#include <map>

#include "core/math_easing.h"
#include "hst/hst_level.h"

namespace hst {
class HSTProp;
}

// Level seconds of the last finished service or mini-game; moved on while the level is paused,
// so that a pause does not count against the combo window.
extern float g_LastServiceTime;

class ZELLevel : public hst::HSTLevel {
public:
    ZELLevel() = default;
    ~ZELLevel() override = default;

    // The stamp of the last service moves with a paused level; a running pause counts down
    // after the framework's tick.
    void Tick(float frameTime) override;

    // Starts (or restarts) a pause of the groups' patience. Callers clamp the seconds.
    void PausePatience(float seconds);
    bool IsPatiencePaused() const { return patiencePaused_; }
    const math::Counter& GetPatiencePause() const { return patiencePause_; }

    // One use more for the prop (an absent prop enters with 1); the count.
    int32_t& AddPropUse(hst::HSTProp* prop);
    const std::map<hst::HSTProp*, int32_t>& GetPropUses() const { return propUses_; }
    void ClearPropUses() { propUses_.clear(); }

protected:
    // Whether a mini-game holds the level's attention; the countdown stands still meanwhile.
    virtual bool IsMinigameActive() const { return false; }

private:
    math::Counter patiencePause_{0.0f};
    bool patiencePaused_ = false;
    std::map<hst::HSTProp*, int32_t> propUses_;
};
