// The in-level cutscenes: their lines, chained by name, and the triggers that say for which
// stage and on which level event a cutscene starts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hst/data/hst_data_table.h"

namespace hst {

// An actor line: the actor's object name and the action list text it receives.
using HSTCutsceneActorLine = std::pair<num::HashedName, std::string>;

struct HSTCutsceneInfo {
    num::HashedName Name;
    num::HashedName Next;
    std::string Music;
    std::string Text;
    // The line's logic and its parameters; the name's hash is -1 when the key is absent.
    num::NamedValue TriggerLogic;
    num::HashedName Prop;
    std::string PropActions;
    num::HashedName OnSkip;
    // "Actor%i" and "Actions%i" in number order, up to the first number without an actor.
    std::vector<HSTCutsceneActorLine> ActorLines;
};

class HSTCutsceneData : public HSTDataTable<HSTCutsceneData, HSTCutsceneInfo> {
public:
    static constexpr const char* kFile = "infos/cutscenes.lua";
    static constexpr const char* kTable = "Cutscenes";

protected:
    void ParseEntry(const script::LuaObject& entry) override;
};

struct HSTCutsceneTriggerInfo {
    num::HashedName Name;
    num::HashedName Level;
    num::NamedValueList Logic;
    num::HashedNameList Qualifiers;
    std::string TriggerCutscene;
    std::string TriggerVideo;
    num::HashedNameList DisableTriggers;
    bool ShouldResetActors = true;
    bool ShouldHideProps = true;
};

class HSTCutsceneTriggerData : public HSTDataTable<HSTCutsceneTriggerData, HSTCutsceneTriggerInfo> {
public:
    static constexpr const char* kFile = "infos/cutscene_triggers.lua";
    static constexpr const char* kTable = "CutsceneTriggers";

    void Load() override;
    // The records in table order (the set itself keeps none): the first trigger of an event wins.
    const std::vector<const HSTCutsceneTriggerInfo*>& GetInTableOrder() const { return order_; }

protected:
    void ParseEntry(const script::LuaObject& entry) override;

private:
    std::vector<const HSTCutsceneTriggerInfo*> order_;
};

} // namespace hst
