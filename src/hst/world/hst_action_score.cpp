/*
 * Runs script actions that change or test a level's score, patience, flags and event, an
 * achievement counter and an actor's timed upgrades. A script name leads through
 * AddScoreActionCreators to a new action bound to its actor; OnStart then reads the parameter text
 * in params_, acts on the level, the actor or its customer group, and sets finished_. A missing
 * level, group or manager makes a changing action do nothing and still return true, while the
 * checks turn it into their answer. The actions share no state of their own: what they change
 * lives in the objects they reach.
 */
#include "hst/world/hst_action_score.h"

#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/hashed_name.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_action_families.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

using hst::HSTAction;
using hst::HSTActor;

namespace {

HSTAction::ParamInfo& AddScoreParam(std::vector<HSTAction::ParamInfo>& list, const char* label, const char* type)
{
    // The returned reference points into the vector and lasts only until the next entry is added,
    // so callers set the default in the same statement.
    HSTAction::ParamInfo& info = list.emplace_back();
    info.label = label;
    info.type = type;
    return info;
}

// The event actions write the level's event manager directly; a level without an event has
// none, and the action only says so.
hst::HSTEventManager* FindEventManager(const HSTAction& action)
{
    hst::HSTLevel* level = action.GetLevel();
    hst::HSTEventManager* events = level ? level->GetEventManager() : nullptr;
    if (!events) LOG_MSG(MSG_COMMENT) << action.GetName().GetName() << ": the level has no event manager";
    return events;
}

} // namespace

// ---- Score and patience ---------------------------------------------------------------------

void HSTAddScore::DescribeParams()
{
    // Cleared first, so describing the action again does not list its parameters twice.
    params_info_.clear();
    AddScoreParam(params_info_, "Score to add", "integer").defaultValue.integer = 0;
    AddScoreParam(params_info_, "Silver?", "boolean").defaultValue.integer = 0;
}

bool HSTAddScore::OnStart()
{
    const std::vector<std::string> items = num::SplitNamesToVector(params_);
    // Items "50" and "1" add 50 points and show them; "-20" adds nothing, because only a positive
    // number passes the test below. An empty list counts as 0.
    const int32_t points = items.empty() ? 0 : num::ParseIntC(items[0]);
    // Only the exact text "1" shows the gain; "true" or a missing second item does not.
    const bool show = items.size() > 1 && items[1] == "1";
    hst::HSTLevel* level = GetLevel();
    if (points > 0 && level) level->AddScore(points, show);
    finished_ = true;
    return true;
}

bool HSTAddPatience::OnStart()
{
    hst::HSTCustomerGroup* group = actor_->GetCustomerGroup();
    // Members other than the leader, and actors without a group, finish here without changing
    // anything.
    if (group && group->GetLeader() == actor_) group->AddPatience(hearts_);
    finished_ = true;
    return true;
}

void HSTCheckPatience::DescribeParams()
{
    params_info_.clear();
    AddScoreParam(params_info_, "Minimum patience", "integer").defaultValue.integer = 3;
}

bool HSTCheckPatience::OnStart()
{
    // Set before the early return, so a check without a parameter is finished as well as failed.
    finished_ = true;
    if (params_.empty()) return false;
    const hst::HSTCustomerGroup* group = actor_->GetCustomerGroup();
    // The minimum itself passes: with "3", a group at 3 hearts succeeds and one at 2 fails. An
    // actor without a group fails.
    return group && group->GetPatienceHearts() >= num::ParseIntC(params_);
}

// ---- Flags ----------------------------------------------------------------------------------

void HSTSetFlag::DescribeParams()
{
    params_info_.clear();
    AddScoreParam(params_info_, "Flag to (un)set", "string");
}

bool HSTSetFlag::OnStart()
{
    hst::HSTLevel* level = GetLevel();
    // The whole parameter text is the flag's name, not split into items, and HSTCheckFlag hashes
    // it the same way, so both reach the same flag.
    if (!params_.empty() && level) level->SetFlag(num::HashedName(params_), value_);
    finished_ = true;
    return true;
}

void HSTCheckFlag::DescribeParams()
{
    params_info_.clear();
    AddScoreParam(params_info_, "Flag to check for", "string");
}

bool HSTCheckFlag::OnStart()
{
    const hst::HSTLevel* level = GetLevel();
    // An empty name or a missing level counts as a flag that is not set, so "check_flag" then
    // answers false and "check_notflag" true.
    const bool set = !params_.empty() && level && level->HasFlag(num::HashedName(params_));
    finished_ = true;
    return set == expected_;
}

// ---- Event, achievements and upgrades -------------------------------------------------------

bool HSTTriggerEventProgress::OnStart()
{
    if (hst::HSTEventManager* events = FindEventManager(*this)) events->AddProgress();
    finished_ = true;
    return true;
}

bool HSTResetCountdown::OnStart()
{
    if (hst::HSTEventManager* events = FindEventManager(*this)) events->RestartCountdown();
    finished_ = true;
    return true;
}

bool HSTPauseCountdown::OnStart()
{
    // One call serves both directions: true pauses the countdown and false resumes it.
    if (hst::HSTEventManager* events = FindEventManager(*this)) events->PauseCountdown(pause_);
    finished_ = true;
    return true;
}

void HSTIncAchieveCounter::DescribeParams()
{
    params_info_.clear();
    AddScoreParam(params_info_, "Achievement Counter", "string");
}

bool HSTIncAchieveCounter::OnStart()
{
    finished_ = true;
    if (params_.empty()) return true;
    GameApp* application = GameApp::GetInstance();
    // The cast gives null when there is no achievements object or it is of another type, and the
    // count is then skipped.
    auto* achievements = application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
    if (achievements) achievements->IncCounter(params_);
    return true;
}

bool HSTTempUpgrade::OnStart()
{
    finished_ = true;
    const std::vector<std::string> items = num::SplitNamesToVector(params_);
    // Exactly two items are needed, since neither has a default. Bad data is logged and the action
    // still returns true, with no upgrade added.
    if (items.size() != 2) {
        LOG_MSG(MSG_BADDATA) << "temp_upgrade[upgrade_effect, duration] needs 2 params";
        return true;
    }
    const hst::HSTUpgradeEffectInfo* effect = hst::HSTUpgradeEffectData::Instance().Find(num::HashedName(items[0]));
    if (!effect) {
        LOG_MSG(MSG_BADDATA) << "Unknown upgrade effect : " << items[0];
        return true;
    }
    float seconds = num::ParseFloatC(items[1]);
    // Written so that a duration that is no number at all takes the shortest time.
    if (!(seconds >= kMinSeconds)) seconds = kMinSeconds;
    // Both ends are clamped: "0.2" becomes 1 second and "900" becomes 600.
    if (seconds > kMaxSeconds) seconds = kMaxSeconds;
    actor_->AddTimedUpgrade(effect->Name.GetHash(), seconds);
    return true;
}

namespace hst {

// Opposite actions share one class and differ only in the constructor argument, such as 1 and -1
// hearts. The creators capture nothing, so they stay valid after this function returns.
void AddScoreActionCreators(HSTActionCreatorMap& creators)
{
    creators["add_score"] = [](HSTActor* a) -> HSTAction* { return new HSTAddScore(a); };
    creators["add_patience"] = [](HSTActor* a) -> HSTAction* { return new HSTAddPatience(a, 1); };
    creators["remove_patience"] = [](HSTActor* a) -> HSTAction* { return new HSTAddPatience(a, -1); };
    creators["check_patience"] = [](HSTActor* a) -> HSTAction* { return new HSTCheckPatience(a); };
    creators["set_flag"] = [](HSTActor* a) -> HSTAction* { return new HSTSetFlag(a, true); };
    creators["unset_flag"] = [](HSTActor* a) -> HSTAction* { return new HSTSetFlag(a, false); };
    creators["check_flag"] = [](HSTActor* a) -> HSTAction* { return new HSTCheckFlag(a, true); };
    creators["check_notflag"] = [](HSTActor* a) -> HSTAction* { return new HSTCheckFlag(a, false); };
    creators["trigger_event_progress"] = [](HSTActor* a) -> HSTAction* { return new HSTTriggerEventProgress(a); };
    creators["reset_event_countdown"] = [](HSTActor* a) -> HSTAction* { return new HSTResetCountdown(a); };
    creators["pause_event_countdown"] = [](HSTActor* a) -> HSTAction* { return new HSTPauseCountdown(a, true); };
    creators["resume_event_countdown"] = [](HSTActor* a) -> HSTAction* { return new HSTPauseCountdown(a, false); };
    creators["inc_achieve_counter"] = [](HSTActor* a) -> HSTAction* { return new HSTIncAchieveCounter(a); };
    creators["temp_upgrade"] = [](HSTActor* a) -> HSTAction* { return new HSTTempUpgrade(a); };
}

} // namespace hst
