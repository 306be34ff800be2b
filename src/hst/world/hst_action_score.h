// Score, patience, flag and level-state actions: a script changes or tests the level's rules.
// Every one of them finishes inside its start; the checks answer through the start's result,
// which is how conditions read them.
#pragma once

#include "hst/world/hst_action.h"

// "add_score": points, then "1" to show the gain.
class HSTAddScore : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "add_patience" (+1 heart), "remove_patience" (-1 heart): the group's leader speaks for the
// group, so a script every member runs changes the patience once.
class HSTAddPatience : public hst::HSTAction {
public:
    HSTAddPatience(hst::HSTActor* actor, int32_t hearts) : HSTAction(actor), hearts_(hearts) {}
    bool OnStart() override;
    int32_t GetHearts() const { return hearts_; }

private:
    int32_t hearts_;
};

// "check_patience": whether the actor's group has at least that many hearts left.
class HSTCheckPatience : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "set_flag", "unset_flag": a level flag by name, in any letter case.
class HSTSetFlag : public hst::HSTAction {
public:
    HSTSetFlag(hst::HSTActor* actor, bool value) : HSTAction(actor), value_(value) {}
    void DescribeParams() override;
    bool OnStart() override;

private:
    bool value_;
};

// "check_flag", "check_notflag": whether a level flag is set (or not).
class HSTCheckFlag : public hst::HSTAction {
public:
    HSTCheckFlag(hst::HSTActor* actor, bool expected) : HSTAction(actor), expected_(expected) {}
    void DescribeParams() override;
    bool OnStart() override;

private:
    bool expected_;
};

// "trigger_event_progress": one step towards the level event's target.
class HSTTriggerEventProgress : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// "reset_event_countdown": the event's countdown starts again, running.
class HSTResetCountdown : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;
};

// "pause_event_countdown", "resume_event_countdown".
class HSTPauseCountdown : public hst::HSTAction {
public:
    HSTPauseCountdown(hst::HSTActor* actor, bool pause) : HSTAction(actor), pause_(pause) {}
    bool IsWaitingAction() const override { return true; }
    bool OnStart() override;

private:
    bool pause_;
};

// "inc_achieve_counter": one more on the named achievement counter.
class HSTIncAchieveCounter : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "temp_upgrade": upgrade effect, seconds (1 to 600); the actor has the effect for that time.
class HSTTempUpgrade : public hst::HSTAction {
public:
    static constexpr float kMinSeconds = 1.0f;
    static constexpr float kMaxSeconds = 600.0f;

    using HSTAction::HSTAction;
    bool IsSimpleAction() const override { return false; }
    bool OnStart() override;
};
