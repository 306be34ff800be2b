// Conditions of actors: "state = happy and !queue_empty or check_flag[lamp]". Statements of up
// to three words (variable, operator, constant) joined by "and" and "or", combined strictly
// from left to right. The actor answers what it knows and passes the rest to the level.
#pragma once

#include <cstdint>
#include <string>

namespace hst {

// What a condition is evaluated against: an actor with its group, queue and level.
class HSTVariableSource {
public:
    virtual ~HSTVariableSource() = default;

    // One statement: an action keyword used as a test ("check_flag[lamp]", negated by a
    // leading "!"), one of the actor's own variables, or else the level's. Virtual so that a
    // game's actor can add variables of its own.
    virtual bool EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant);

    // Creates the action for this actor with the object of its current action and answers
    // false when that fails; otherwise value is the action's OnStart, and the action is
    // interrupted, ticked once with 0 and deleted.
    virtual bool TestAction(const std::string& keyword, const std::string& params, bool& value) = 0;
    // The actor's record Name, for the log.
    virtual std::string GetRecordName() = 0;
    virtual std::string GetStateName() = 0;
    virtual bool HasCustomerGroup() = 0;
    virtual std::string GetCustomerGroupState() = 0;
    // The group's table group has at least one seat.
    virtual bool IsSeated() = 0;
    // The actor is the first member of its group.
    virtual bool IsPrimaryCustomer() = 0;
    // No action is queued; the current one does not count.
    virtual bool IsQueueEmpty() = 0;
    // Every queued action is an "internalcallback" with the current action's object (while
    // there is a current action); an empty queue counts.
    virtual bool IsQueueEmptyOfCallbacks() = 0;
    // The item count of the current action's prop's logic; false without such a prop.
    virtual bool GetRefillItemCount(int32_t& count) = 0;
    // The state name of the group's table prop (with a group) or of the current action's
    // object (without one); false without that prop.
    virtual bool GetReferencedPropState(std::string& state) = 0;
    // What the actor does not know.
    virtual bool EvaluateLevelVariable(const std::string& variable, const std::string& op,
                                       const std::string& constant) = 0;
};

// False for an empty text. A trailing blank makes the last statement be evaluated twice.
bool EvaluateCondition(const std::string& text, HSTVariableSource& source);

} // namespace hst
