/*
 * Feeds an actor from named sets of a script table: an event becomes a lookup of script name plus
 * suffix, and a set that is found goes onto the actor's action queue. Tick refills an idle actor,
 * clicks append to what is queued, and the start and end of a cutscene empty the queue first. The
 * script name comes from Init, so that has to run before the other calls.
 */
#include "hst/world/hst_actor_logic_script.h"

#include "core/log.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_actor.h"

namespace hst {

const HSTLogicScriptInfo* HSTActorLogicScript::FindSet(const std::string& suffix) const
{
    return HSTLogicScriptData::Instance().Find(scriptName_ + suffix);
}

void HSTActorLogicScript::QueueSet(const HSTLogicScriptInfo& set, const char* source)
{
    actor_->AddActions(set.ActionSet, nullptr, false, source);
}

bool HSTActorLogicScript::Init(const std::string& params)
{
    paused_ = false;
    params_ = params;
    scriptName_ = params;
    oneShotUsed_ = false;
    if (!FindSet("_start")) {
        LOG_MSG(MSG_BADDATA) << "LogicScript " << params << " has no _start script! (specified for actor "
                             << actor_->GetInfo().Name.GetName() << ")";
        return false;
    }
    return true;
}

void HSTActorLogicScript::Tick(float)
{
    // The current action is held apart from the queue, so an empty queue alone does not mean that
    // the actor is idle.
    if (paused_ || actor_->GetCurrentAction() || !actor_->GetQueue().empty()) return;
    if (actor_->GetLevel()->IsInCutscene()) return;
    if (const HSTLogicScriptInfo* start = FindSet("_start")) {
        actor_->ClearActionQueue();
        QueueSet(*start, "hst::HSTActorLogicScript::Tick");
    }
}

void HSTActorLogicScript::OnClick(int32_t)
{
    if (paused_) return;
    if (!oneShotUsed_) {
        if (const HSTLogicScriptInfo* oneShot = FindSet("_onclick_oneshot")) {
            QueueSet(*oneShot, "hst::HSTActorLogicScript::OnClick");
            // Set only when a one-shot set was found and queued, so a script without one does not
            // use it up.
            oneShotUsed_ = true;
        }
    }
    if (const HSTLogicScriptInfo* click = FindSet("_onclick")) QueueSet(*click, "hst::HSTActorLogicScript::OnClick");
}

bool HSTActorLogicScript::IsClickable() const
{
    if (paused_) return false;
    // A used one-shot no longer counts, so without an _onclick set the actor stops being clickable
    // after its first click.
    if (!oneShotUsed_ && FindSet("_onclick_oneshot")) return true;
    return FindSet("_onclick") != nullptr;
}

void HSTActorLogicScript::OnStartCutscene()
{
    // Emptied even when the script has no set for the event, so nothing queued before carries on
    // into the cutscene.
    actor_->ClearActionQueue();
    if (const HSTLogicScriptInfo* set = FindSet("_onstartcutscene")) {
        QueueSet(*set, "hst::HSTActorLogicScript::OnStartCutscene");
    }
}

void HSTActorLogicScript::OnEndCutscene()
{
    actor_->ClearActionQueue();
    if (const HSTLogicScriptInfo* set = FindSet("_onendcutscene")) {
        QueueSet(*set, "hst::HSTActorLogicScript::OnEndCutscene");
    }
}

void HSTActorLogicScript::DoAction(const std::string& name)
{
    if (const HSTLogicScriptInfo* set = FindSet("_" + name)) {
        QueueSet(*set, "hst::HSTActorLogicScript::DoAction");
        return;
    }
    LOG_MSG(MSG_BADDATA) << "LogicScript " << scriptName_ << " has no _" << name << " script! (specified for actor "
                         << actor_->GetInfo().Name.GetName() << ")";
}

} // namespace hst
