// The conditions scripts ask of the level: its own variables and the bracket tests on objects
// and flags, with the integer comparison they share.
#include "core/log.h"
#include "core/string_utils.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_obj.h"

namespace hst {

namespace {

// These hashes are computed at compile time and cast to int32_t, the type EvaluateBinaryCondition
// holds a condition's hash in, so the bracket tests compare plain integers instead of text.
constexpr int32_t kCondExist = static_cast<int32_t>(num::HashName("EXIST"));
constexpr int32_t kCondNotExist = static_cast<int32_t>(num::HashName("NOT_EXIST"));
constexpr int32_t kCondFlag = static_cast<int32_t>(num::HashName("FLAG"));
constexpr int32_t kCondNotFlag = static_cast<int32_t>(num::HashName("NOT_FLAG"));

} // namespace

// Equality is a single "=" in the data. "==" matches none of the branches, so it is logged and
// answers false like other unknown text.
bool HSTLevel::CompareInteger(int32_t left, int32_t right, const std::string& op)
{
    if (op == "!=") return left != right;
    if (op == "=") return left == right;
    if (op == "<") return left < right;
    if (op == "<=") return left <= right;
    if (op == ">") return left > right;
    if (op == ">=") return left >= right;
    LOG_MSG(MSG_BADDATA) << "Unknown comparator " << op << " used.";
    return false;
}

bool HSTLevel::EvaluateVariable(const std::string& variable, const std::string& op, const std::string& constant)
{
    if (variable.empty()) {
        LOG_MSG(MSG_BADDATA) << "Eval variable is blank! Returning false.";
        return false;
    }
    // The yes/no variables are matched without a leading '!' and turn their answer round with "!=
    // negated". The number variables are matched with it still on, so "!score" ends as an unknown
    // variable and gives false.
    const bool negated = variable.front() == '!';
    const std::string bare = negated ? variable.substr(1) : variable;
    if (variable == "score" || variable == "time_percent") {
        if (op.empty() || constant.empty()) {
            LOG_MSG(MSG_BADDATA) << variable << " evaluation requires operator and constant. One or both are blank ("
                                 << op << constant << ")";
            return false;
        }
        if (!controller_) return false;
        // The cast drops the fraction: a progress of 0.259 becomes 25, so "time_percent" ">=" "26"
        // is still false.
        const int32_t value = variable == "score"
                                  ? controller_->GetScore()
                                  : static_cast<int32_t>(controller_->GetLevelTimer().GetProgress() * 100.0f);
        return CompareInteger(value, num::ParseIntC(constant), op);
    }
    if (bare == "inventory_full") {
        // Without a controller this is false, so "inventory_full" fails and "!inventory_full"
        // holds. Where it is true the controller must exist, which the use of controller_ below
        // relies on.
        bool full = controller_ && controller_->IsInventoryFull();
        // A full inventory still takes the next part of the combination the player is making.
        if (full) {
            HSTActor* self = GetActor(num::HashedName("self"), false);
            HSTAction* running = self ? self->GetCurrentAction() : nullptr;
            const auto* prop = running ? dynamic_cast<const HSTProp*>(running->GetObject()) : nullptr;
            if (prop && prop->GetInfo() && controller_->IsNextAutoFormComponent(prop->GetGrantItem()))
                full = false;
        }
        return full != negated;
    }
    if (bare == "in_cutscene") return IsInCutscene() != negated;
    if (bare == "is_event_complete") {
        const HSTEventManager* events = GetEventManager();
        // Without an event manager the event counts as not complete, so the negated form answers
        // true.
        return (events && events->IsEventComplete()) != negated;
    }
    LOG_MSG(MSG_BADDATA) << "Unknown variable " << variable << " used in evaluation.";
    return false;
}

bool HSTLevel::EvaluateBinaryCondition(const num::NamedValue& condition)
{
    if (condition.name.IsEmpty()) return false;
    const int32_t kind = condition.name.GetHash();
    // The search covers objects_ alone, so an object that PlaceLoadedObject put in hiddenObjects_
    // fails EXIST and passes NOT_EXIST.
    if (kind == kCondExist) return FindObjectByName(objects_, condition.value) != nullptr;
    if (kind == kCondNotExist) return FindObjectByName(objects_, condition.value) == nullptr;
    if (kind == kCondFlag) return HasFlag(num::HashedName(condition.value));
    if (kind == kCondNotFlag) return !HasFlag(num::HashedName(condition.value));
    LOG_MSG(MSG_BADDATA) << "Invalid conditional logic: " << condition.name.GetName() << "[" << condition.value
                         << "]";
    return false;
}

} // namespace hst
