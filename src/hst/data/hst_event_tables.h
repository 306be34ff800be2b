// A stage's special event (goal, logic, parts, progress props, scores, completion action) and
// the scripted event actions: a trigger, conditions, and which actors then run which actions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hst/data/hst_data_table.h"

namespace hst {

struct HSTEventInfo {
    num::HashedName Name;
    std::string GoalText;
    num::NamedValue InternalLogic;
    int32_t GoalParts = 1;
    std::string EventPropMapFile;
    int32_t PartialScoreValue = 5;
    int32_t CompletionScoreValue = 50;
    num::HashedName CompletionAction;
    // Records of the event-action table.
    num::HashedNameList EventActions;
    std::string Icon;
    num::HashedNameList ProgressProps;
    bool PropsPersist = false;
};

class HSTEventData : public HSTDataTable<HSTEventData, HSTEventInfo> {
public:
    static constexpr const char* kFile = "infos/events.lua";
    static constexpr const char* kTable = "Events";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

// One numbered step of an event action: "Actor%i" and "Actions%i".
struct HSTEventActionStep {
    num::HashedName Actor;
    num::NamedValueList Actions;
};

struct HSTEventActionInfo {
    num::HashedName Name;
    num::NamedValue Trigger;
    num::NamedValueList Conditions;
    // In number order, up to the first number without an actor.
    std::vector<HSTEventActionStep> Steps;
};

class HSTEventActionData : public HSTDataTable<HSTEventActionData, HSTEventActionInfo> {
public:
    static constexpr const char* kFile = "infos/eventactions.lua";
    static constexpr const char* kTable = "EventActions";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

} // namespace hst
