/*
 * Runs the one event of a level: a goal the player can win or lose, scripted actions for actors,
 * and optional prop changes. Init looks up the event and queues its actions, InitLogic then binds
 * a goal logic, a table of function pointers, and OnEnterLevel starts both. During play the hooks
 * pass game happenings to the bound logic, while OnTimePercent fires the timed actions. Init must
 * come before InitLogic because it clears the bound logic. AddProgress, Complete, Fail and
 * OnLevelEnd share finished_, which marks the event as over whether it was won or not.
 */
#include "hst/level/hst_event_manager.h"

#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_goal_logic.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_actor_logic_script.h"

namespace hst {

namespace {

const num::HashedName kEventTriggerLevelStart("levelstart");
const num::HashedName kTriggerTimeMultiple("time_multiple_of_percent");
const num::HashedName kScriptedActor("scripted_actor");
// Goals whose level end leaves them open until their own rules decide.
const num::HashedName kStarBefore("STAR_BEFORE");

void PlayEventSound(const char* name)
{
    audio::Audio::Get().PlaySound(name, 1.0f, 0.0f);
}

// An actor busy with its own script keeps it.
bool RunsOwnScript(const HSTActor& actor)
{
    for (const auto& logic : actor.GetLogics()) {
        if (logic->GetName() != kScriptedActor) continue;
        // A matching name does not prove the type, so the cast is checked as well. A paused script
        // counts as idle, and its actor may be taken over.
        const auto* script = dynamic_cast<const HSTActorLogicScript*>(logic.get());
        if (script && !script->IsPaused()) return true;
    }
    return false;
}

} // namespace

// Null without a level, a HUD or a panel, so callers test the result each time.
HSTMinigameUI* HSTEventManager::GetPanel() const
{
    HSTGameUI* hud = level_ ? level_->GetGameUI() : nullptr;
    return hud ? hud->GetMinigameUI() : nullptr;
}

// Writes the first goal's bar only; AddProgress and OnTimePercent address bars by index.
void HSTEventManager::SetBar(float progress) const
{
    if (HSTMinigameUI* panel = GetPanel()) panel->SetGoalProgress(0, progress);
}

void HSTEventManager::SetTimeLeft(float fraction) const
{
    if (HSTMinigameUI* panel = GetPanel()) panel->SetTimerProgress(std::clamp(fraction, 0.0f, 1.0f));
}

// Returns false with event_ null when the name is empty or unknown. The event counts as finished
// until its row is found, so a failed look-up leaves nothing open.
bool HSTEventManager::Init(const num::HashedName& event)
{
    finished_ = true;
    completed_ = false;
    progress_ = 0;
    goal_ = HSTGoalState();
    logic_ = nullptr;
    event_ = event.IsEmpty() ? nullptr : HSTEventData::Instance().Find(event);
    if (!event_) return false;

    finished_ = false;
    pending_.clear();
    completionAction_ = nullptr;
    if (HSTMinigameUI* panel = GetPanel()) panel->Hide();
    HSTEventActionData& actions = HSTEventActionData::Instance();
    for (const num::HashedName& name : event_->EventActions) {
        if (const HSTEventActionInfo* action = actions.Find(name)) {
            // The negated test also catches a value that parses to NaN. The action is queued all
            // the same; the step check in OnTimePercent keeps it from firing.
            if (action->Trigger.name == kTriggerTimeMultiple && !(num::ParseFloatC(action->Trigger.value) > 0.0f))
                LOG_MSG(MSG_BADDATA) << "Event action " << name.GetName()
                                     << ": time_multiple_of_percent needs a value above 0, not \""
                                     << action->Trigger.value << "\"; it never triggers";
            // The queue holds pointers into the action table, so the table's entries must stay in
            // place while the event is in use.
            pending_.push_back(action);
        } else {
            LOG_MSG(MSG_BADDATA) << "Invalid event action: " << name.GetName();
        }
    }
    if (!event_->CompletionAction.IsEmpty()) completionAction_ = actions.Find(event_->CompletionAction);
    // Persistent props go in here, the others in OnEnterLevel, so each event loads its map at one
    // of the two places.
    if (event_->PropsPersist) LoadEventMap();
    return true;
}

void HSTEventManager::LoadEventMap() const
{
    if (!event_ || event_->EventPropMapFile.empty() || !level_) return;
    if (!level_->LoadPropDiff(event_->EventPropMapFile))
        LOG_MSG(MSG_ERROR) << "Failed to load event map " << event_->EventPropMapFile;
}

// Binds the goal named by the event's InternalLogic. logic_ is set last, after the parameters were
// read, so a bound logic has its parameters; an unknown name or bad parameters leave the event
// without one.
void HSTEventManager::InitLogic()
{
    logic_ = nullptr;
    goal_.params.clear();
    if (!event_) return;
    const num::NamedValue& internal = event_->InternalLogic;
    const HSTGoalLogic* logic = FindGoalLogic(internal.name.GetName());
    if (!logic) return;
    const HSTController* controller = level_ ? level_->GetController() : nullptr;
    std::vector<HSTGoalParam> params;
    if (!ReadGoalParams(*logic, internal.value, controller, params)) {
        LOG_MSG(MSG_BADDATA) << "Event logic: " << internal.name.GetName() << logic->badParams;
        return;
    }
    goal_.params = std::move(params);
    logic_ = logic;
}

void HSTEventManager::OnEnterLevel()
{
    HSTMinigameUI* panel = GetPanel();
    if (!event_) {
        if (panel) panel->Hide();
        return;
    }
    finished_ = false;
    if (!event_->PropsPersist) LoadEventMap();
    if (panel) {
        panel->SetEventInfo(event_);
        panel->ResetGoals();
        panel->Show();
    }
    // Comes after ResetGoals, so what a goal writes to its bars at the start is not wiped.
    if (logic_ && logic_->start) logic_->start(*this);
    const auto levelStart = std::find_if(pending_.begin(), pending_.end(), [](const HSTEventActionInfo* action) {
        return action->Trigger.name == kEventTriggerLevelStart;
    });
    if (levelStart != pending_.end()) {
        // The pointer is taken before the erase, which invalidates the iterator. The action leaves
        // the queue and only the first levelstart entry runs here.
        const HSTEventActionInfo* action = *levelStart;
        pending_.erase(levelStart);
        TriggerAction(*action);
    }
    progressProps_.clear();
    if (!level_) return;
    // Each name claims the first matching prop not yet taken, so a name listed twice binds two
    // different props. The position in progressProps_ is also the bar index; a name without a free
    // prop leaves no gap, and later props move down one bar.
    for (const num::HashedName& name : event_->ProgressProps) {
        std::vector<HSTProp*> found;
        level_->FindProps(name, found);
        for (HSTProp* prop : found) {
            if (std::find(progressProps_.begin(), progressProps_.end(), prop) != progressProps_.end()) continue;
            progressProps_.push_back(prop);
            break;
        }
    }
}

void HSTEventManager::OnTimePercent(int32_t percent)
{
    // Zero is a multiple of every step, so percent 0 would fire all timed actions at once.
    if (!event_ || IsEventComplete() || percent == 0) return;
    if (HSTMinigameUI* panel = GetPanel()) {
        for (size_t i = 0; i < progressProps_.size(); ++i) {
            // Prop values are percentages: a value of 40 fills the bar to 0.4.
            if (HSTPropLogic* logic = progressProps_[i]->GetLogic())
                panel->SetGoalProgress(static_cast<int32_t>(i), static_cast<float>(logic->GetValue()) / 100.0f);
        }
    }
    // A triggered action stays pending: it runs again at the next multiple.
    const std::vector<const HSTEventActionInfo*> pending = pending_;
    for (const HSTEventActionInfo* action : pending) {
        if (action->Trigger.name != kTriggerTimeMultiple) continue;
        // An action without conditions always holds.
        const bool holds =
            !level_ || std::all_of(action->Conditions.begin(), action->Conditions.end(),
                                   [this](const num::NamedValue& c) { return level_->EvaluateBinaryCondition(c); });
        if (!holds) continue;
        // A step of 0 or less (logged at Init) would divide by zero: it never triggers.
        const float step = num::ParseFloatC(action->Trigger.value);
        // With a step of 25 this fires at 25, 50, 75 and 100. The percent is whole, so a step of
        // 12.5 also fires only at multiples of 25. A repeated call with the same percent fires
        // again.
        if (step > 0.0f && std::fmod(static_cast<float>(percent), step) == 0.0f) TriggerAction(*action);
    }
}

void HSTEventManager::AddProgress()
{
    if (!event_ || progress_ >= event_->GoalParts) return;
    ++progress_;
    // Bars backed by a progress prop are drawn from the prop's value in OnTimePercent. With two
    // such props, parts 1 and 2 leave the bars alone and part 3 fills bar 2.
    if (static_cast<int32_t>(progressProps_.size()) < progress_) {
        if (HSTMinigameUI* panel = GetPanel()) panel->SetGoalProgress(progress_ - 1, 1.0f);
    }
    // The last part earns this too: three parts pay three partial scores and then the completion
    // score.
    if (level_) level_->AddScore(event_->PartialScoreValue, true);
    if (progress_ < event_->GoalParts) {
        PlayEventSound("EventItemCompleted");
    } else {
        Complete();
    }
}

// Meant to run once per event: the score, the completion action and the sound repeat on every
// call. Only the diamond is guarded, by the profile.
void HSTEventManager::Complete()
{
    if (!event_) return;
    completed_ = true;
    HSTMinigameUI* panel = GetPanel();
    if (panel) {
        // A hold-out goal can complete without all its parts counted, so every bar is filled here.
        for (int32_t i = 0; i < event_->GoalParts; ++i) panel->SetGoalProgress(i, 1.0f);
    }
    if (level_) level_->AddScore(event_->CompletionScoreValue, true);
    if (completionAction_) TriggerAction(*completionAction_);
    PlayEventSound("EventCompleted");
    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    const std::string& name = event_->Name.GetName();
    // The event's name is stored among the completed levels, so winning the same event again
    // brings no second diamond.
    if (profile && !profile->IsLevelComplete(name)) {
        profile->SetLevelComplete(name);
        if (HSTGameUI* hud = level_ ? level_->GetGameUI() : nullptr) {
            const math::Vec2 from = panel ? panel->GetBadgePosition() : math::Vec2();
            hud->FlyImage("diamond_icon", from, hud->GetDiamondTarget());
        }
        GameApp* application = GameApp::GetInstance();
        auto* achievements =
            application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
        if (achievements) achievements->IncCounter("metagame_diamonds");
    }
    if (panel) panel->ShowComplete();
    finished_ = true;
}

// Sets finished_ as a win does; completed_ tells the two apart. Closing hides the panel instead of
// showing the failure.
void HSTEventManager::Fail(bool closing)
{
    finished_ = true;
    completed_ = false;
    HSTMinigameUI* panel = GetPanel();
    if (!panel) return;
    if (closing) {
        panel->Hide();
    } else {
        panel->ShowFailed();
    }
}

void HSTEventManager::OnLevelEnd()
{
    if (logic_ && !finished_) {
        // The goal's own level-end rule goes first and may settle the event; a hold-out goal still
        // open after it has lasted the level and is won.
        if (logic_->levelEnd) logic_->levelEnd(*this);
        if (logic_->holdOut && !finished_) Complete();
    }
    progressProps_.clear();
    const bool starBefore = logic_ && num::HashedName(logic_->keyword) == kStarBefore;
    if (!finished_ && !starBefore) {
        finished_ = true;
        if (HSTMinigameUI* panel = GetPanel()) panel->Hide();
    }
}

// True after a failure as well: it says the event is over, not that it was won. Without an event
// it is false.
bool HSTEventManager::IsEventComplete() const
{
    return event_ && (progress_ >= event_->GoalParts || finished_);
}

void HSTEventManager::TriggerAction(const HSTEventActionInfo& action)
{
    if (!level_) return;
    for (const HSTEventActionStep& step : action.Steps) {
        HSTActor* actor = level_->FindActor(step.Actor, true);
        // A missing or busy actor loses only its own step; the remaining steps still run.
        if (!actor || RunsOwnScript(*actor)) continue;
        // The new actions replace what the actor had queued instead of waiting behind it.
        actor->ClearActionQueue();
        std::string list;
        for (const num::NamedValue& item : step.Actions) {
            if (!list.empty()) list += ",";
            list += num::FormatNamedValue(item);
        }
        actor->AddActions(list, nullptr, false, "hst::HSTEventManager::TriggerAction");
    }
}

void HSTEventManager::RestartCountdown()
{
    goal_.countdown.remaining = goal_.countdown.duration;
    goal_.countdownPaused = false;
}

// ---- Hooks: each goal listens to the ones it names ----

void HSTEventManager::Tick(float frameTime)
{
    // The hooks use logic_ right after GoalOpen, so GoalOpen may only be true with a logic bound.
    // A null table entry means the goal does not listen to that hook.
    if (GoalOpen() && logic_->tick) logic_->tick(*this, frameTime);
}

void HSTEventManager::OnStarReached(int32_t star)
{
    if (GoalOpen() && logic_->starReached) logic_->starReached(*this, star);
}

void HSTEventManager::OnPropStateChanged(const std::string& oldState, const std::string& newState, float)
{
    if (GoalOpen() && logic_->propStateChanged) logic_->propStateChanged(*this, oldState, newState);
}

void HSTEventManager::OnCustomerGroupDone(HSTCustomerGroup* group)
{
    if (group && GoalOpen() && logic_->groupDone) logic_->groupDone(*this, group);
}

void HSTEventManager::OnCashierCombo(int32_t count)
{
    if (GoalOpen() && logic_->cashierCombo) logic_->cashierCombo(*this, count);
}

void HSTEventManager::OnDeliveryCombo(int32_t count)
{
    if (GoalOpen() && logic_->deliveryCombo) logic_->deliveryCombo(*this, count);
}

void HSTEventManager::OnQuickDelivery()
{
    if (GoalOpen() && logic_->quickDelivery) logic_->quickDelivery(*this);
}

void HSTEventManager::OnCombinationCreated(const HSTItemInfo* item)
{
    if (item && GoalOpen() && logic_->combinationCreated) logic_->combinationCreated(*this, item);
}

void HSTEventManager::OnItemAdded(const HSTItemInfo* item)
{
    if (item && GoalOpen() && logic_->itemAdded) logic_->itemAdded(*this, item);
}

void HSTEventManager::OnItemRemoved(const HSTItemInfo* item, bool discarded)
{
    // Unlike OnItemAdded, this passes a null item on, so handlers must allow for one.
    if (GoalOpen() && logic_->itemRemoved) logic_->itemRemoved(*this, item, discarded);
}

void HSTEventManager::OnMinigameHearts(int32_t hearts, const std::string& minigame)
{
    if (GoalOpen() && logic_->minigameHearts) logic_->minigameHearts(*this, hearts, minigame);
}

void HSTEventManager::OnMinigameTime(const std::string& minigame, float seconds)
{
    if (GoalOpen() && logic_->minigameTime) logic_->minigameTime(*this, minigame, seconds);
}

void HSTEventManager::OnService(const HSTItemInfo* item, HSTCustomerGroup* group)
{
    // Item and group are both passed unchecked; a handler has to test them itself.
    if (GoalOpen() && logic_->service) logic_->service(*this, item, group);
}

void HSTEventManager::OnFullOrder()
{
    if (GoalOpen() && logic_->fullOrder) logic_->fullOrder(*this);
}

void HSTEventManager::OnGroupAtRegister(HSTCustomerGroup* group)
{
    if (group && GoalOpen() && logic_->groupAtRegister) logic_->groupAtRegister(*this, group);
}

void HSTEventManager::OnPropUsed(HSTProp* prop)
{
    if (prop && GoalOpen() && logic_->propUsed) logic_->propUsed(*this, prop);
}

// Edits the caller's list in place. The controller hands in its own copy of the stage's customers,
// so a change lasts for one spawn try.
void HSTEventManager::FilterSpawnCandidates(num::IndexedNameList& candidates)
{
    // EVENT_CUSTOMER keeps filtering after the event finished.
    if (event_ && logic_ && logic_->filterSpawn) logic_->filterSpawn(*this, candidates);
}

} // namespace hst
