/*
 * Reads level events and the scripted actions that accompany them. Each ParseEntry fills one new
 * record from a Lua entry and ends by handing it to AddRecord, which takes ownership. Absent keys
 * fall back to the defaults given in the calls.
 */
#include "hst/data/hst_event_tables.h"

namespace hst {

void HSTEventData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTEventInfo;
    info->Name = ReadName(entry, "Name");
    info->GoalText = ReadText(entry, "GoalText");
    info->InternalLogic = ReadNamedValue(entry, "InternalLogic");
    // An event that does not state its parts counts as having one.
    info->GoalParts = ReadInt(entry, "GoalParts", 1);
    info->EventPropMapFile = ReadText(entry, "EventPropMapFile");
    info->PartialScoreValue = ReadInt(entry, "PartialScoreValue", 5);
    info->CompletionScoreValue = ReadInt(entry, "CompletionScoreValue", 50);
    info->CompletionAction = ReadName(entry, "CompletionAction");
    info->EventActions = ReadNameList(entry, "EventActions");
    info->Icon = ReadText(entry, "Icon");
    info->ProgressProps = ReadNameList(entry, "ProgressProps");
    info->PropsPersist = ReadFlag(entry, "PropsPersist", false);
    AddRecord(info->Name.GetName(), info);
}

// An entry without Actor1 is still added, with an empty list of steps.
void HSTEventActionData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTEventActionInfo;
    info->Name = ReadName(entry, "Name");
    info->Trigger = ReadNamedValue(entry, "Trigger");
    info->Conditions = ReadNamedValues(entry, "Conditions");
    // No upper bound: the steps end at the first number without an actor, and the actions
    // read for that number are dropped.
    for (int32_t i = 1;; ++i) {
        const std::string number = std::to_string(i);
        HSTEventActionStep step;
        step.Actions = ReadNamedValues(entry, ("Actions" + number).c_str());
        step.Actor = ReadName(entry, ("Actor" + number).c_str());
        // The actor alone decides: with Actor1, Actor2 and Actor4 present, two steps are kept and
        // number 4 is not reached.
        if (step.Actor.GetName().empty()) break;
        info->Steps.push_back(std::move(step));
    }
    AddRecord(info->Name.GetName(), info);
}

} // namespace hst
