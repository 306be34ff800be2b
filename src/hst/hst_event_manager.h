// The level's event goal as the script actions reach it: a progress count towards the event's
// target and a countdown the actions restart, pause and resume. The event rules themselves come
// with the level's modes; the level has no event manager until then.
#pragma once

#include <cstdint>
#include <string>

#include "core/hashed_name.h"

namespace hst {

class HSTCustomerGroup;
class HSTProp;
struct HSTItemInfo;

class HSTEventManager {
public:
    struct Countdown {
        float duration = 0.0f;
        float remaining = 0.0f;
        bool paused = false;
    };

    HSTEventManager() = default;
    virtual ~HSTEventManager() = default;
    HSTEventManager(const HSTEventManager&) = delete;
    HSTEventManager& operator=(const HSTEventManager&) = delete;

    // One more step towards the target, when there is a current event.
    virtual void TriggerEventProgress();
    // The current event has reached its target.
    virtual bool IsEventComplete() const { return hasEvent && progress >= target; }

    // ---- What the level calls; the event rules fill them in ----
    // The stage's event is set up; false when there is none to set up.
    virtual bool Init(const num::HashedName& event);
    // The event's goals are read when play starts, then the play begins.
    virtual void InitLogic() {}
    virtual void OnEnterLevel() {}
    // The level clock's whole percent changed.
    virtual void OnTimePercent(int32_t percent) {}
    // Nobody waits for the player after closing time; called every frame from then on.
    virtual void OnLevelEnd() {}
    virtual void Tick(float frameTime) {}
    // The event ends unfinished; closing (a restart) hides its panel quietly.
    virtual void Fail(bool closing) {}
    // ---- Controller hooks ----
    // The score has passed the goal of star 1, 2 or 3.
    virtual void OnStarReached(int32_t star) {}
    // May change the weighted kinds a spawn picks from.
    virtual void FilterSpawnCandidates(num::IndexedNameList& candidates) {}
    // ---- What the controller reports (the goal rules listen here once they come) ----
    virtual void OnCashierCombo(int32_t count) {}
    virtual void OnDeliveryCombo(int32_t count) {}
    virtual void OnQuickDelivery() {}
    virtual void OnCombinationCreated(const HSTItemInfo* item) {}
    virtual void OnItemAdded(const HSTItemInfo* item) {}
    virtual void OnItemRemoved(const HSTItemInfo* item, bool discarded) {}
    virtual void OnFullOrder() {}
    virtual void OnGroupAtRegister(HSTCustomerGroup* group) {}
    // ---- What props report ----
    virtual void OnPropStateChanged(const std::string& oldState, const std::string& newState, float timeInState) {}
    virtual void OnPropUsed(HSTProp* prop) {}

    Countdown countdown;
    bool hasEvent = false;
    int32_t progress = 0;
    int32_t target = 0;
};

} // namespace hst
