// The actions that choose the object the rest of a set works on ("set", "set_random",
// "in_group_set"), test or change the acting actor, change a customer's state, and place,
// show or remove actors. All of them finish inside OnStart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hst/world/hst_action.h"

// Appends one parameter descriptor with a text default (empty for none).
void AddActionParam(std::vector<hst::HSTAction::ParamInfo>& params, const char* label, const char* type,
                    bool optional, const char* defaultText = "");
// The same with a whole-number default.
void AddActionIntParam(std::vector<hst::HSTAction::ParamInfo>& params, const char* label, const char* type,
                       bool optional, int32_t defaultValue);

// Gives the object to every later action of this action's set (each starts again with its own
// parameters and the new object), then to the action itself, which finishes.
void RetargetActionSet(hst::HSTAction& action, hst::HSTObj* object);

// A prop by name or logic; "name:suffix" keeps the props of group "Group" + suffix. A customer's
// "table" and "seat" are its group's.
class HSTSetRef : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "set" with one of several names, picked at random; no name tables, no group filter.
class HSTSetRefRandom : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

// "set" among the props of the table group the actor's customers use; without one the rest of
// the set works on no object.
class HSTSetRefGroup : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTInGroup : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

class HSTCheckSeating : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool IsSimpleAction() const override { return false; }
    bool OnStart() override;
};

class HSTSetActorState : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTCopyActorState : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTSetCustomerState : public hst::HSTAction {
public:
    HSTSetCustomerState(hst::HSTActor* actor, bool wholeGroup) : HSTAction(actor), wholeGroup_(wholeGroup) {}
    void DescribeParams() override;
    bool OnStart() override;

private:
    bool wholeGroup_;
};

class HSTSetWalkSpeed : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    void DescribeParams() override;
    bool OnStart() override;
};

class HSTSetPositionWP : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

class HSTSetPosition : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

class HSTSetPositionExit : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

class HSTRemoveActor : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

class HSTSetVisibleActor : public hst::HSTAction {
public:
    HSTSetVisibleActor(hst::HSTActor* actor, bool visible) : HSTAction(actor), visible_(visible) {}
    void DescribeParams() override;
    bool OnStart() override;

private:
    bool visible_;
};

class HSTPauseResumeLogic : public hst::HSTAction {
public:
    HSTPauseResumeLogic(hst::HSTActor* actor, bool pause) : HSTAction(actor), pause_(pause) {}
    bool OnStart() override;

private:
    bool pause_;
};

class HSTResetOneshot : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

class HSTFlipAnimation : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override;
};

// Set keeps the sort offset and adds the parameter; restore goes back to the kept one.
class HSTPushAddSort : public hst::HSTAction {
public:
    HSTPushAddSort(hst::HSTActor* actor, bool set) : HSTAction(actor), set_(set) {}
    bool OnStart() override;

private:
    bool set_;
};
