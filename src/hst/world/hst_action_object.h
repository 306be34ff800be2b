// The actions that move items between the player's inventory and the world, test items,
// needs and props, operate props and create or delete world objects. The target object is the
// prop given to Init or chosen by "set".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "hst/world/hst_action.h"

class HSTGiveItem : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTDropItem : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTVerifyItem : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// Whether the customers using the target prop still need the item.
class HSTVerifyCustomerNeed : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

class HSTCheckInvFull : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool IsSimpleAction() const override { return false; }
    bool OnStart() override;
};

// The HUD's list of items to pick up: queue appends (once: only for the prop's single queued
// use), dequeue drops the oldest.
class HSTQueueItemPickup : public hst::HSTAction {
public:
    HSTQueueItemPickup(hst::HSTActor* actor, bool queue, bool once) : HSTAction(actor), queue_(queue), once_(once) {}
    bool IsSimpleAction() const override { return false; }
    bool OnStart() override;

private:
    bool queue_;
    bool once_;
};

// The actor uses the prop: it plays the state's activation animation and sound for the
// state's activation time (or one play of the animation), then the prop completes it.
class HSTActivateObj : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool IsWaitingAction() const override { return true; }
    bool Init(const std::string& params, hst::HSTObj* object) override;
    bool OnStart() override;
    void OnFinish() override;
    bool OnAnimationEnd() override;
    void Tick(float frameTime) override;
    void Pause() override;
    // The activation never pauses itself, so there is nothing to resume.
    void Resume() override {}

    const num::HashedName& GetExpectedState() const { return expectedState_; }
    const math::Counter& GetCounter() const { return counter_; }
    bool IsTimedByAnimation() const { return timedByAnimation_; }
    const std::string& GetAnimationName() const { return animationName_; }

private:
    void PlayActivationAnimation();
    void PauseSound();
    void StopSound();

    num::HashedName expectedState_;
    math::Counter counter_;
    bool timedByAnimation_ = false;
    std::string animationName_;
    bool flip_ = false;
    std::string soundName_;
    uint32_t sound_ = 0;
    // Where the paused sound stood; below 0 while none is paused.
    float soundPausedAt_ = -1.0f;
};

class HSTReset : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

class HSTSetPropState : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTCheckPropState : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTPropExists : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// Type, Name[, X, Y, YOffset[, Fade[, XOffset]]]; a fade brings the object in over a second.
class HSTCreateObject : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
    void Tick(float frameTime) override;
    void OnFinish() override;

    hst::HSTObj* GetCreated() const { return created_; }

private:
    // The level owns the object; a fade stops touching it once the level has let it go.
    hst::HSTObj* created_ = nullptr;
    bool fading_ = false;
    math::Counter counter_;
};

// Type, Name[, Fade]: every object of that instance name and type goes, after a fade of a
// second when asked.
class HSTDeleteObject : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
    void Tick(float frameTime) override;

private:
    std::vector<hst::HSTObj*> objects_;
    bool fading_ = false;
    math::Counter counter_;
};

class HSTActionSetDecoImg : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTActionSetPropShader : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};
