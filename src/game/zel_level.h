// The salon's level, as far as the customer groups and the controller need it: the patience
// pause that the coffee machine grants, and a use count per prop for the upgrade progression.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/math_easing.h"
#include "hst/hst_level.h"

namespace hst {
class HSTActor;
class HSTProp;
}
class ZELMinigame;

// Level seconds of the last finished service or mini-game; moved on while the level is paused,
// so that a pause does not count against the combo window.
extern float g_LastServiceTime;

class ZELLevel : public hst::HSTLevel {
public:
    ZELLevel();
    // The held mini-game goes without being finished.
    ~ZELLevel() override;

    // The stamp of the last service moves with a paused level; a running pause counts down
    // after the framework's tick.
    void Tick(float frameTime) override;

    // Finishes a held mini-game that still runs (no award) and drops it, then makes the one of
    // the name for the served actor. Whether the level now holds one.
    bool StartMinigame(const std::string& name, hst::HSTActor* actor);
    // The mini-game last started; kept after it finished until the next start.
    ZELMinigame* GetMinigame() const { return minigame_.get(); }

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
    virtual bool IsMinigameActive() const;

private:
    math::Counter patiencePause_{0.0f};
    bool patiencePaused_ = false;
    std::unique_ptr<ZELMinigame> minigame_;
    std::map<hst::HSTProp*, int32_t> propUses_;
};
