// The framework's prop-action kinds: the steps that act at once (items, customers, flags,
// effects, sounds, the pickup queue) and those that shape a set's flow (waits, timers, meeting
// points, conditions). Each keyword of the table names one of these classes.
#pragma once

#include <memory>
#include <string>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "hst/level/hst_prop_action.h"
#include "hst/world/hst_mini_timer.h"

namespace hst {

class HSTMiniTimer;

// Registers the framework's keywords in their fixed order; the game's hook runs after.
void RegisterFrameworkPropActions(HSTPropAction::Factory::Registry& registry);

class HSTPropSetPropState : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropGiveAttached : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropAttachItem : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropPlayFX : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropStopFX : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropAddScore : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

// "check_flag" expects the flag set, "check_notflag" expects it unset.
class HSTPropCheckFlag : public HSTPropAction {
public:
    HSTPropCheckFlag(HSTProp* prop, bool expected) : HSTPropAction(prop), expected_(expected) {}
    bool OnStart() override;

private:
    bool expected_;
};

// "set_flag" sets, "unset_flag" clears.
class HSTPropSetFlag : public HSTPropAction {
public:
    HSTPropSetFlag(HSTProp* prop, bool value) : HSTPropAction(prop), value_(value) {}
    bool OnStart() override;

private:
    bool value_;
};

class HSTPropSetAlpha : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropGlow : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropGiveItem : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropTriggerTip : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropTriggerEventProgress : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropBounce : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

// "alert" shows the prompt bubble, "stop_alert" removes it.
class HSTPropAlert : public HSTPropAction {
public:
    HSTPropAlert(HSTProp* prop, bool show) : HSTPropAction(prop), show_(show) {}
    bool OnStart() override;

private:
    bool show_;
};

class HSTPropPlaySound : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropLoopSound : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropStopSound : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropDeleteObject : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

// "queue_item_pickup" (queues), "queue_item_pickup_once" (queues while one user waits) and
// "dequeue_item_pickup" (drops the oldest).
class HSTPropQueueItemPickup : public HSTPropAction {
public:
    HSTPropQueueItemPickup(HSTProp* prop, bool once, bool queue) : HSTPropAction(prop), once_(once), queue_(queue) {}
    bool OnStart() override;

private:
    bool once_;
    bool queue_;
};

class HSTPropVerifyCustomerNeed : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropHideCustomerNeed : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropDropItem : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropResetCountdown : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropIncAchieveCounter : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

class HSTPropAddMouseScore : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
};

// ---- Waits, timers, meeting points and conditions ----

// Whole seconds from the parameter; none or a negative one waits a random 0.01 to 1 second.
class HSTPropWait : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
    void Update(float dt) override;
    // An interruption ends the wait at once.
    bool OnInteract() override;
    std::string ToString() const override;
    const math::Counter& GetCounter() const { return counter_; }

protected:
    math::Counter counter_;
};

// n: 0 to n-1 seconds; a, n: a to a+n-1 seconds.
class HSTPropWaitRandom : public HSTPropWait {
public:
    using HSTPropWait::HSTPropWait;
    bool OnStart() override;
};

// A wait shown by a mini timer over the prop.
class HSTPropWaitTimer : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    ~HSTPropWaitTimer() override;
    bool OnStart() override;
    void Update(float dt) override;
    void RenderOverlay(const math::Vec2& viewOffset, float viewScale) override;
    void OnEnd() override;
    const math::Counter& GetCounter() const { return counter_; }
    HSTMiniTimer* GetTimer() const { return timer_.get(); }

private:
    math::Counter counter_;
    std::unique_ptr<HSTMiniTimer> timer_;
};

// A timed challenge: an interaction between a third and two thirds of the time wins.
class HSTPropWaitTimerFailable : public HSTPropAction {
public:
    static constexpr float kWindowStart = 0.33f;
    static constexpr float kWindowEnd = 0.66f;

    using HSTPropAction::HSTPropAction;
    ~HSTPropWaitTimerFailable() override;
    bool OnStart() override;
    void Update(float dt) override;
    bool OnInteract() override;
    void RenderOverlay(const math::Vec2& viewOffset, float viewScale) override;
    void OnEnd() override;
    const math::Counter& GetCounter() const { return counter_; }
    float GetOkFraction() const { return okFraction_; }
    HSTMiniTimer* GetTimer() const { return timer_.get(); }

private:
    math::Counter counter_;
    std::unique_ptr<HSTMiniTimer> timer_;
    float okFraction_ = 0.0f;
    std::string successState_;
    std::string failState_;
};

// Meets actors at a point of the level's sync registry keyed by name and prop.
class HSTPropSync : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    bool OnStart() override;
    void Update(float dt) override;
    const num::HashedName& GetKey() const { return key_; }

private:
    num::HashedName key_;
};

// The chains are owned until OnStart hands one to the prop.
class HSTPropIfThen : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    ~HSTPropIfThen() override;
    bool Init(const std::string& params, HSTObj* context) override;
    bool OnStart() override;

private:
    std::string condition_;
    HSTPropAction* then_ = nullptr;
};

class HSTPropIfThenElse : public HSTPropAction {
public:
    using HSTPropAction::HSTPropAction;
    ~HSTPropIfThenElse() override;
    bool Init(const std::string& params, HSTObj* context) override;
    bool OnStart() override;

private:
    std::string condition_;
    HSTPropAction* then_ = nullptr;
    HSTPropAction* else_ = nullptr;
};

} // namespace hst
