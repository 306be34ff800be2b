// "scripted_actor": an actor logic that runs named action sets of the logic-script table
// ("infos/logicscript.lua"). The parameter text is the script name; its sets are the entries
// named script name + "_start" (the idle loop), "_onclick", "_onclick_oneshot",
// "_onstartcutscene", "_onendcutscene", and "_" + any name for DoAction.
#pragma once

#include <string>

#include "hst/world/hst_actor_logic.h"

namespace hst {

struct HSTLogicScriptInfo;

class HSTActorLogicScript : public HSTActorLogic {
public:
    using HSTActorLogic::HSTActorLogic;
    ~HSTActorLogicScript() override = default;

    // False, with a line naming the actor, when the table has no "_start" set for the script.
    bool Init(const std::string& params) override;
    // An actor with nothing left to do starts its "_start" set again, outside cutscenes and
    // while not paused.
    void Tick(float frameTime) override;
    void Pause() override { paused_ = true; }
    void Resume() override { paused_ = false; }
    // The one-shot set the first time, then the "_onclick" set behind it.
    void OnClick(int32_t argument) override;
    void OnStartCutscene() override;
    void OnEndCutscene() override;
    // Queues the set script name + "_" + name; a missing one is logged.
    void DoAction(const std::string& name) override;
    bool IsClickable() const override;

    const std::string& GetScriptName() const { return scriptName_; }
    bool IsPaused() const { return paused_; }

private:
    // The set script name + suffix, or null.
    const HSTLogicScriptInfo* FindSet(const std::string& suffix) const;
    void QueueSet(const HSTLogicScriptInfo& set, const char* source);

    std::string scriptName_;
    bool paused_ = false;
};

} // namespace hst
