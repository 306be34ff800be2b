// Actions that steer an actor's script rather than the world: branches, waits, meeting points,
// calls into the scripted logic, the end of a cutscene line and the interruption of a prop's
// running action.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "hst/world/hst_action.h"

namespace hst {
class HSTMiniTimer;
class HSTProp;
}

// The branch actions own their branches (chains of actions linked through next links, not yet
// queued) until their start hands one to the queue; a branch still held goes with the action.
// Their Init keeps the next link, so that a Restart from a retargeting "set" keeps the set whole.
class HSTBranchAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    ~HSTBranchAction() override;

    void OnFinish() override { DeleteBranches(); }

protected:
    // Both branches go, then the base keeps the parameters; answers the parameter items.
    std::vector<std::string> InitBranches(const std::string& params, hst::HSTObj* object);
    void DeleteBranches();
    // Queues the chosen branch after this action's set; the other one goes.
    void RunBranch(hst::HSTAction*& chosen, const char* source);

    hst::HSTAction* first_ = nullptr;   // the then, true or success branch
    hst::HSTAction* second_ = nullptr;  // the false or failure branch
};

// if_then[condition, [actions]]: queues the actions after its own set when the condition holds.
class HSTIfThen : public HSTBranchAction {
public:
    using HSTBranchAction::HSTBranchAction;

    bool IsSimpleAction() const override { return false; }
    bool Init(const std::string& params, hst::HSTObj* object) override;
    bool OnStart() override;

private:
    std::string condition_;
};

// if_then_else[condition, [actions if true], [actions if false]].
class HSTIfThenElse : public HSTBranchAction {
public:
    using HSTBranchAction::HSTBranchAction;

    bool IsSimpleAction() const override { return false; }
    bool Init(const std::string& params, hst::HSTObj* object) override;
    bool OnStart() override;

private:
    std::string condition_;
};

// select_output[input[output], ..., [actions on success], [actions on fail]]: the first input
// the inventory holds (inputs in byte order) is exchanged for the target prop's granted item.
class HSTVariableActivate : public HSTBranchAction {
public:
    using HSTBranchAction::HSTBranchAction;

    bool Init(const std::string& params, hst::HSTObj* object) override;
    bool OnStart() override;

private:
    std::map<std::string, std::string> outputs_;
};

// sync[name, count]: waits until count actors (at least 2) have arrived at the named point of
// the target object.
class HSTSync : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    void DescribeParams() override;
    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;
    void Tick(float frameTime) override;

    // The name followed by the object's serial as eight hex digits (00000000 without one).
    static std::string MakeKey(const std::string& name, const hst::HSTObj* object);

private:
    num::HashedName key_;
};

// sync_group: waits until every member of the actor's customer group (or every actor of the
// running cutscene) stands at its own sync_group, then releases them all.
class HSTSyncGroup : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;
    void Tick(float frameTime) override;
};

// wait[seconds] and wait_counter[seconds]: whole seconds; empty or negative waits a moment.
class HSTWait : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    void DescribeParams() override;
    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;
    void Tick(float frameTime) override;

    const math::Counter& GetCounter() const { return counter_; }

protected:
    void SetTime(float seconds);
    // Both time parameters, as wait_timer and wait_random describe them.
    void DescribeTimeRange();

    math::Counter counter_{1.0f};
};

// wait_random[n] waits rand() mod n seconds; wait_random[first, second] first + rand() mod second.
class HSTWaitRandom : public HSTWait {
public:
    using HSTWait::HSTWait;

    void DescribeParams() override { DescribeTimeRange(); }
    bool OnStart() override;
};

// wait_timer[first, second]: first + rand() mod second seconds (second = first when alone),
// with a countdown dial over the actor.
class HSTWaitTimer : public HSTWait {
public:
    explicit HSTWaitTimer(hst::HSTActor* actor);
    ~HSTWaitTimer() override;

    void DescribeParams() override { DescribeTimeRange(); }
    bool OnStart() override;
    void Render(const math::Vec2& position, float zoom) override;

    hst::HSTMiniTimer* GetWidget() const { return widget_.get(); }

private:
    std::unique_ptr<hst::HSTMiniTimer> widget_;
};

// wait_click[object]: waits until the player clicks the object of that instance name.
class HSTWaitClick : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    // The level forgets the wait: it must not mark a deleted action.
    ~HSTWaitClick() override;

    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;

private:
    // A click on the awaited prop ends the wait as interrupted.
    static void OnTargetClicked(void* owner, hst::HSTProp* prop);
};

// wait_prop_state[state]: waits until the target prop is in the state; a customer waits on the
// player meanwhile.
class HSTWaitPropState : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    void DescribeParams() override;
    bool IsWaitingAction() const override { return true; }
    bool IsWaitingForService() const override { return true; }
    bool OnStart() override;
    void Tick(float frameTime) override;
};

// do[name]: runs the named action set of the actor's scripted logics.
class HSTActionDo : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    bool IsSimpleAction() const override { return false; }
    bool OnStart() override;
};

// do_random[name, name, ...]: do with one name picked by rand().
class HSTActionDoRandom : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    bool IsSimpleAction() const override { return false; }
    bool OnStart() override;
};

// ~~endcsline: tells the running cutscene that this actor's line is done.
class HSTActionEndCSLine : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    bool IsSimpleAction() const override { return false; }
    bool OnStart() override;
};

// interrupt_prop: interrupts the target prop's running prop action; without one its start
// answers false, which cancels the rest of its set.
class HSTInterruptProp : public hst::HSTAction {
public:
    using HSTAction::HSTAction;

    bool OnStart() override;
};
