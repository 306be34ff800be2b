/*
 * Steers the order in which scripted actions run: branches on conditions or inventory, meeting
 * points for several actors, waits for time, clicks or prop states, and calls into an actor's
 * action sets. Branch actions parse their outcomes into chains in Init, and OnStart hands one
 * chain to the actor and deletes the rest. Waiting actions set up in OnStart what they wait for;
 * after that Tick sets finished_, or MarkInterrupted releases them from outside. Bad parameters
 * are mostly logged and the action finishes, so a faulty step does not block its script. Actors,
 * groups and cutscenes are reached through the level.
 */
#include "hst/world/hst_action_flow.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action_families.h"
#include "hst/world/hst_action_list.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_actor_logic.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/world/hst_mini_timer.h"

using hst::HSTAction;
using hst::HSTActor;
using hst::HSTObj;

namespace {

constexpr const char* kFlowScriptedLogic = "scripted_actor";
constexpr const char* kFlowWaitingProp = "WAITING_PROP";

// Deletes a chain linked by GetNext and clears the caller's pointer, so a second call on the same
// pointer does nothing.
void FlowDeleteChain(HSTAction*& first)
{
    for (HSTAction* action = first; action;) {
        // The link must be read before the delete, since it is stored in the action being deleted.
        HSTAction* next = action->GetNext();
        delete action;
        action = next;
    }
    first = nullptr;
}

// rand() mod modulus; a modulus of 0 adds nothing rather than dividing by it.
int64_t FlowRandomPart(int32_t modulus)
{
    return modulus == 0 ? 0 : num::Rand15() % modulus;
}

// first + rand() mod second, in 64 bits so that a huge first cannot overflow.
float FlowRandomSeconds(int32_t first, int32_t modulus)
{
    // With first 10 and modulus 5 the result is between 10 and 14; the modulus itself is never
    // reached.
    return static_cast<float>(static_cast<int64_t>(first) + FlowRandomPart(modulus));
}

// Returned by value so that a caller can still set a default before adding it to its list, as
// HSTSync does.
HSTAction::ParamInfo FlowParam(const char* label, const char* type, bool optional)
{
    HSTAction::ParamInfo info;
    info.label = label;
    info.type = type;
    info.optional = optional ? 1 : 0;
    return info;
}

hst::HSTProp* FlowTargetProp(HSTObj* object)
{
    // The cast is unchecked and relies on IsProp; callers treat null as having no prop to work on.
    return object && object->IsProp() ? static_cast<hst::HSTProp*>(object) : nullptr;
}

hst::HSTCustomerGroup* FlowGroupOf(const HSTActor* actor)
{
    hst::HSTController* controller = actor->GetLevel()->GetController();
    // Null both without a controller and for an actor that belongs to no group. The actor's level
    // is used without a test, so it must be set.
    return controller ? controller->FindCustomerGroupOfActor(actor) : nullptr;
}

// Every actor that has a current action stands at a step of the name; then all of them go on.
template <typename Actors>
void FlowReleaseWhenAllAt(const Actors& actors, const num::HashedName& name, bool skipIdle)
{
    // The first pass only checks and the second only releases, so nobody moves on while someone is
    // missing. With three actors of whom two have arrived, the function returns at the third and
    // the two go on waiting.
    for (HSTActor* actor : actors) {
        if (!actor) continue;
        HSTAction* current = actor->GetCurrentAction();
        if (!current) {
            // An idle actor is passed over when skipIdle is set, as for cutscene actors; for a
            // customer group it holds everyone back.
            if (skipIdle) continue;
            return;
        }
        if (current->GetName() != name) return;
    }
    for (HSTActor* actor : actors) {
        if (actor && actor->GetCurrentAction()) actor->GetCurrentAction()->MarkInterrupted();
    }
}

// Every "scripted_actor" logic of the actor runs its action set of that name.
void FlowDoAction(HSTActor& actor, const std::string& name)
{
    const num::HashedName scripted(kFlowScriptedLogic);
    for (const auto& logic : actor.GetLogics()) {
        if (logic->GetName() == scripted) logic->DoAction(name);
    }
}

// Plain functions, so that their addresses can be stored as creators.
HSTAction* MakeIfThen(HSTActor* a) { return new HSTIfThen(a); }
HSTAction* MakeIfThenElse(HSTActor* a) { return new HSTIfThenElse(a); }
HSTAction* MakeVariableActivate(HSTActor* a) { return new HSTVariableActivate(a); }
HSTAction* MakeSync(HSTActor* a) { return new HSTSync(a); }
HSTAction* MakeSyncGroup(HSTActor* a) { return new HSTSyncGroup(a); }
HSTAction* MakeWait(HSTActor* a) { return new HSTWait(a); }
HSTAction* MakeWaitTimer(HSTActor* a) { return new HSTWaitTimer(a); }
HSTAction* MakeWaitRandom(HSTActor* a) { return new HSTWaitRandom(a); }
HSTAction* MakeWaitClick(HSTActor* a) { return new HSTWaitClick(a); }
HSTAction* MakeWaitPropState(HSTActor* a) { return new HSTWaitPropState(a); }
HSTAction* MakeActionDo(HSTActor* a) { return new HSTActionDo(a); }
HSTAction* MakeActionDoRandom(HSTActor* a) { return new HSTActionDoRandom(a); }
HSTAction* MakeEndCSLine(HSTActor* a) { return new HSTActionEndCSLine(a); }
HSTAction* MakeInterruptProp(HSTActor* a) { return new HSTInterruptProp(a); }

} // namespace

namespace hst {

void AddFlowActionCreators(HSTActionCreatorMap& creators)
{
    creators["~~endcsline"] = &MakeEndCSLine;
    creators["if_then"] = &MakeIfThen;
    creators["if_then_else"] = &MakeIfThenElse;
    creators["wait_timer"] = &MakeWaitTimer;
    // "wait_counter" and "wait" share one class and behave alike.
    creators["wait_counter"] = &MakeWait;
    creators["sync_group"] = &MakeSyncGroup;
    creators["sync"] = &MakeSync;
    creators["wait"] = &MakeWait;
    creators["wait_click"] = &MakeWaitClick;
    creators["wait_prop_state"] = &MakeWaitPropState;
    creators["wait_random"] = &MakeWaitRandom;
    creators["interrupt_prop"] = &MakeInterruptProp;
    creators["do_random"] = &MakeActionDoRandom;
    creators["do"] = &MakeActionDo;
    creators["select_output"] = &MakeVariableActivate;
}

} // namespace hst

// ---- branches ---------------------------------------------------------------------------------

HSTBranchAction::~HSTBranchAction()
{
    // Branches that were built but never started are still owned here and go with the action.
    DeleteBranches();
}

// Common start of the branch actions' Init: it clears old branches, lets the base class take the
// parameters and returns the split clauses for the caller to count and build from.
std::vector<std::string> HSTBranchAction::InitBranches(const std::string& params, HSTObj* object)
{
    // A Restart parses again: the branches of the earlier Init go first.
    DeleteBranches();
    HSTAction::Init(params, object);
    std::vector<std::string> items;
    hst::SplitParamList(params, items);
    return items;
}

void HSTBranchAction::DeleteBranches()
{
    FlowDeleteChain(first_);
    FlowDeleteChain(second_);
}

// Passes the chosen chain to the actor and deletes whatever else was built. The argument must be
// the member itself, first_ or second_, because clearing it is what keeps DeleteBranches away from
// actions that now belong to the running list. A null chain runs nothing.
void HSTBranchAction::RunBranch(HSTAction*& chosen, const char* source)
{
    if (chosen) {
        std::vector<HSTAction*> list;
        // The pointers are collected before the hand-over, so the walk does not depend on links
        // once the actor has the actions.
        for (HSTAction* action = chosen; action; action = action->GetNext()) list.push_back(action);
        chosen = nullptr;
        actor_->RunActionList(list, this, source);
    }
    DeleteBranches();
}

// A malformed clause is logged but still returns true. It leaves no branch behind, so OnStart
// finishes without running anything.
bool HSTIfThen::Init(const std::string& params, HSTObj* object)
{
    condition_.clear();
    const std::vector<std::string> items = InitBranches(params, object);
    if (items.size() != 2) {
        LOG_MSG(MSG_BADDATA) << "if_then clauses must contain two parameters if_then[condition, [outcome]]";
        return true;
    }
    condition_ = items[0];
    first_ = actor_->AddActions(items[1], object, true, "HSTIfThen::Init");
    if (!first_) LOG_MSG(MSG_ERROR) << "Failed to create if_then actions!";
    return true;
}

bool HSTIfThen::OnStart()
{
    finished_ = true;
    if (actor_->EvaluateCondition(condition_)) RunBranch(first_, "HSTIfThen::OnStart");
    // Needed when the condition fails; after RunBranch both pointers are already null and this
    // does nothing.
    DeleteBranches();
    return true;
}

bool HSTIfThenElse::Init(const std::string& params, HSTObj* object)
{
    condition_.clear();
    const std::vector<std::string> items = InitBranches(params, object);
    if (items.size() != 3) {
        LOG_MSG(MSG_BADDATA) << "if_then_else clauses must contain two parameters if_then_else[condition, "
                                "[outcome if true], [outcome if false]]";
        return true;
    }
    condition_ = items[0];
    first_ = actor_->AddActions(items[1], object, true, "HSTIfThenElse::Init");
    // The second outcome is built only if the first succeeded, so a missing first branch also
    // means a missing second one.
    if (first_) second_ = actor_->AddActions(items[2], object, true, "HSTIfThenElse::Init");
    if (!first_ || !second_) LOG_MSG(MSG_ERROR) << "Failed to create if_then_else actions!";
    return true;
}

bool HSTIfThenElse::OnStart()
{
    finished_ = true;
    const bool holds = actor_->EvaluateCondition(condition_);
    // Both arms are members of the same type, so the expression refers to the member itself and
    // RunBranch can clear it. If the second branch is missing, it is chosen whatever the condition
    // says, which runs nothing and deletes the first.
    RunBranch(holds && first_ && second_ ? first_ : second_, "HSTIfThenElse::OnStart");
    return true;
}

// ---- select_output ----------------------------------------------------------------------------

bool HSTVariableActivate::Init(const std::string& params, HSTObj* object)
{
    // Init may run again on a restart, and pairs from the earlier parse would otherwise remain in
    // the map.
    outputs_.clear();
    const std::vector<std::string> items = InitBranches(params, object);
    if (items.size() < 3) {
        LOG_MSG(MSG_BADDATA) << "select_output clauses must contain at least three parameters "
                                "select_output[input[output], [outcome on success], [outcome on fail]]";
        return true;
    }
    const size_t count = items.size();
    first_ = actor_->AddActions(items[count - 2], object, true, "HSTVariableActivate::Init");
    second_ = actor_->AddActions(items[count - 1], object, true, "HSTVariableActivate::Init");
    // Everything before the last two clauses is an input[output] pair: of four clauses, 0 and 1
    // are pairs, 2 is the success outcome and 3 the failure. An input named twice keeps its last
    // output.
    for (size_t i = 0; i + 2 < count; ++i) {
        num::NamedValue entry;
        num::ParseNamedValue(items[i], entry);
        outputs_[entry.name.GetName()] = entry.value;
    }
    return true;
}

// Trades an item the player holds for one the prop will grant. The first held input found decides:
// its output becomes the prop's grant, the input leaves the inventory and the success branch runs,
// so a single start uses up one input at most.
bool HSTVariableActivate::OnStart()
{
    finished_ = true;
    if (!first_ || !second_) {
        LOG_MSG(MSG_BADDATA) << "Either the success or failure clause were invalid for select_output";
        return true;
    }
    hst::HSTProp* prop = FlowTargetProp(object_);
    // The exchange needs a prop to grant the item; without one nothing is taken.
    if (!prop) {
        LOG_MSG(MSG_BADDATA) << "select_output has no target prop; running its failure clause";
        RunBranch(second_, "HSTVariableActivate::OnStart");
        return true;
    }
    hst::HSTController* controller = GetLevel()->GetController();
    for (const auto& [input, output] : outputs_) {
        if (controller && controller->HasInventoryItem(num::HashedName(input).GetHash())) {
            prop->SetGrantItem(num::HashedName(output));
            controller->RemoveInventoryItemByName(input, nullptr);
            RunBranch(first_, "HSTVariableActivate::OnStart");
            return true;
        }
    }
    hst::HSTGameUI* ui = GetLevel()->GetGameUI();
    const hst::HSTItemInfo* last = ui ? ui->GetLastPickup() : nullptr;
    // This has to come before the grant is cleared, since the comparison needs the item the prop
    // granted until now. Only a last pickup of that very item is popped.
    if (last && last->Name == prop->GetGrantItem()) ui->PopPickup(true);
    prop->SetGrantItem(num::HashedName());
    RunBranch(second_, "HSTVariableActivate::OnStart");
    return true;
}

// ---- sync, sync_group -------------------------------------------------------------------------

void HSTSync::DescribeParams()
{
    HSTAction::DescribeParams();
    ParamInfo info = FlowParam("Required actors", "integer", false);
    info.defaultValue.integer = 2;
    params_info_.push_back(info);
}

std::string HSTSync::MakeKey(const std::string& name, const HSTObj* object)
{
    char serial[16];
    std::snprintf(serial, sizeof(serial), "%08x", object ? object->GetSerial() : 0u);
    // The serial is added as eight hex digits, so name "meet" on an object with serial 26 gives
    // "meet0000001a". The same name on different targets therefore makes separate meeting points,
    // and actors without a target share the one ending in zeros. The buffer holds the digits and
    // the closing null.
    return name + serial;
}

bool HSTSync::OnStart()
{
    num::HashedNameList items;
    num::SplitNames(params_, items);
    if (items.empty()) {
        finished_ = true;
        return true;
    }
    key_.Assign(MakeKey(items[0].GetName(), object_));
    int32_t required = items.size() > 1 ? num::ParseIntC(items[1].GetName()) : 2;
    // A meeting needs two actors at least; "1" or "0" is raised to 2, the same number as when the
    // item is missing.
    if (required < 2) required = 2;
    GetLevel()->AddSyncArrival(key_, required);
    return true;
}

void HSTSync::Tick(float)
{
    // Arrivals are counted by the level, so each waiting actor just asks for the shared key until
    // the count is met.
    finished_ = GetLevel()->IsSyncComplete(key_.GetHash());
}

// An actor in a customer group waits for its group, and one in a cutscene for the cutscene's
// actors. With neither there is nobody to meet, so the step finishes at once.
bool HSTSyncGroup::OnStart()
{
    if (FlowGroupOf(actor_)) return true;
    if (!GetLevel()->IsInCutscene()) finished_ = true;
    return true;
}

void HSTSyncGroup::Tick(float)
{
    if (finished_) return;
    // The group is looked up on each tick and takes precedence over a cutscene. Release goes
    // through MarkInterrupted on the members' current actions, not by setting finished_ here.
    if (hst::HSTCustomerGroup* group = FlowGroupOf(actor_)) {
        std::vector<HSTActor*> members;
        for (const hst::HSTCustomerGroup::Member& member : group->GetMembers()) members.push_back(member.actor);
        FlowReleaseWhenAllAt(members, name_, false);
        return;
    }
    // A cutscene that has ended has no actors to give, so nobody waits for it.
    hst::HSTCutsceneManager* manager = GetLevel()->GetCutsceneManager();
    std::vector<HSTActor*> actors;
    if (!manager || !manager->GetCutsceneActors(actors) || actors.empty()) {
        finished_ = true;
        return;
    }
    FlowReleaseWhenAllAt(actors, name_, true);
}

// ---- wait, wait_counter, wait_random, wait_timer ----------------------------------------------

void HSTWait::DescribeParams()
{
    HSTAction::DescribeParams();
    params_info_.push_back(FlowParam("Time to wait (sec)", "time", false));
}

void HSTWait::DescribeTimeRange()
{
    // Calls the base class directly, because HSTWait::DescribeParams would add its single time as
    // a further parameter.
    HSTAction::DescribeParams();
    params_info_.push_back(FlowParam("Time to wait min (sec)", "time", false));
    params_info_.push_back(FlowParam("Time to wait max (sec)", "time", true));
}

void HSTWait::SetTime(float seconds)
{
    // Both fields are set, so a restarted wait begins with its full time and not with what was
    // left.
    counter_.duration = seconds;
    counter_.remaining = seconds;
}

bool HSTWait::OnStart()
{
    const int32_t seconds = params_.empty() ? -1 : num::ParseIntC(params_);
    // "3" waits 3 seconds, and "0" is kept as zero. An empty or negative parameter draws a short
    // random time between 0.01 and 1 second.
    SetTime(seconds >= 0 ? static_cast<float>(seconds) : num::GetRandom().RangeFloat(0.01f, 1.0f));
    return true;
}

void HSTWait::Tick(float frameTime)
{
    counter_.Tick(frameTime);
    if (counter_.IsExpired()) finished_ = true;
}

bool HSTWaitRandom::OnStart()
{
    const std::vector<int32_t> values = num::SplitInts(params_);
    if (values.empty()) {
        LOG_MSG(MSG_BADDATA) << "Must specify at least one parameter for wait_random";
        finished_ = true;
        return true;
    }
    // A single value is the modulus: 10 gives 0 to 9 whole seconds. With two, 10 and 5 give 10 to
    // 14.
    SetTime(values.size() == 1 ? FlowRandomSeconds(0, values[0]) : FlowRandomSeconds(values[0], values[1]));
    return true;
}

HSTWaitTimer::HSTWaitTimer(HSTActor* actor) : HSTWait(actor) {}

// Defined here, where hst_mini_timer.h is included, so the widget's type is complete when widget_
// is destroyed.
HSTWaitTimer::~HSTWaitTimer() = default;

bool HSTWaitTimer::OnStart()
{
    const std::vector<int32_t> values = num::SplitInts(params_);
    if (values.empty()) {
        LOG_MSG(MSG_BADDATA) << "Must specify at least one parameter for wait_timer";
        finished_ = true;
        return true;
    }
    // Unlike in wait_random, a single value is both the base and the modulus, so 10 gives 10 to 19
    // seconds.
    SetTime(FlowRandomSeconds(values[0], values.size() > 1 ? values[1] : values[0]));
    widget_.reset();
    if (hst::HSTGameUI* ui = GetLevel()->GetGameUI()) {
        math::Vec2 boundsMin, boundsMax;
        actor_->GetBody().GetBounds(boundsMin, boundsMax);
        // Only the height is shifted, by the body's scaled lower bound: an actor at y 400 with
        // scale 2 and a bound of -100 gets its timer at y 200.
        const math::Vec2 at = actor_->GetPosition() + math::Vec2(0.0f, actor_->GetScale() * boundsMin.y);
        // The widget is given the address of counter_, the same counter that Tick runs down, so
        // the action must stay alive and in place while the widget exists.
        widget_.reset(ui->CreateMiniTimer("pa_timer_" + actor_->GetInfo().Name.GetName(), &counter_, at.x, at.y, 0,
                                          0.5f));
    }
    return true;
}

void HSTWaitTimer::Render(const math::Vec2& position, float zoom)
{
    if (widget_) widget_->Draw(position, zoom);
}

// ---- wait_click, wait_prop_state --------------------------------------------------------------

HSTWaitClick::~HSTWaitClick()
{
    // The level keeps this action's address as the owner of the watch; removing it here prevents a
    // later click from reaching a deleted action.
    if (hst::HSTLevel* level = GetLevel()) level->RemoveClickWatches(this);
}

void HSTWaitClick::OnTargetClicked(void* owner, hst::HSTProp*)
{
    // The owner arrives as the untyped pointer that OnStart registered, so the cast is right only
    // for watches added there.
    static_cast<HSTWaitClick*>(owner)->MarkInterrupted();
}

bool HSTWaitClick::OnStart()
{
    hst::HSTLevel* level = GetLevel();
    hst::HSTController* controller = level->GetController();
    // The controller may resolve the parameter to another name; without a controller it is taken
    // literally.
    const std::string name = controller ? controller->GetRefValue(params_) : params_;
    if (HSTObj* target = hst::FindObjectByName(level->GetObjects(), name)) {
        // The object is looked up once, at the start, and the watch is tied to the name of its
        // data. A target that appears later is not noticed, which is why a missing one ends the
        // step.
        level->AddClickCallback(this, &HSTWaitClick::OnTargetClicked, num::HashedName(target->GetData()));
        return true;
    }
    LOG_MSG(MSG_BADDATA) << "wait_click specified object " << params_ << " which doesn't exist right now";
    finished_ = true;
    return true;
}

void HSTWaitPropState::DescribeParams()
{
    HSTAction::DescribeParams();
    params_info_.push_back(FlowParam("Prop state to wait for", "prop_state", false));
}

bool HSTWaitPropState::OnStart()
{
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "wait_prop_state requires at least one parameter";
        finished_ = true;
    }
    // Only a prop has a state to wait for.
    if (!FlowTargetProp(object_)) finished_ = true;
    if (!finished_) {
        // The group is told of the wait only when there really is one; Tick clears this state
        // again when the prop gets there.
        if (hst::HSTCustomerGroup* group = FlowGroupOf(actor_)) group->SetMemberState(actor_, kFlowWaitingProp);
    }
    return true;
}

void HSTWaitPropState::Tick(float)
{
    hst::HSTProp* prop = FlowTargetProp(object_);
    // The names must match exactly. A prop that is already in the wanted state releases the actor
    // on the first tick.
    if (finished_ || !prop || prop->GetState().GetName() != params_) return;
    finished_ = true;
    if (hst::HSTCustomerGroup* group = FlowGroupOf(actor_)) group->SetMemberState(actor_, std::string());
}

// ---- do, do_random, ~~endcsline, interrupt_prop -----------------------------------------------

bool HSTActionDo::OnStart()
{
    finished_ = true;
    if (!params_.empty()) FlowDoAction(*actor_, params_);
    return true;
}

bool HSTActionDoRandom::OnStart()
{
    finished_ = true;
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    // A draw of 7 with three names takes index 1, the second name. The empty test also protects
    // the remainder from a zero divisor.
    if (!names.empty()) FlowDoAction(*actor_, names[static_cast<size_t>(num::Rand15()) % names.size()]);
    return true;
}

bool HSTActionEndCSLine::OnStart()
{
    hst::HSTLevel* level = GetLevel();
    // The manager is used without a test of its own and relies on IsInCutscene. Outside a cutscene
    // the step just finishes.
    if (level->IsInCutscene()) level->GetCutsceneManager()->OnEndCSLine(actor_);
    finished_ = true;
    return true;
}

bool HSTInterruptProp::OnStart()
{
    finished_ = true;
    hst::HSTProp* prop = FlowTargetProp(object_);
    // The other OnStart methods here return true; this one passes on whether the prop interrupted
    // something, and false without a prop. finished_ is set in either case.
    return prop ? prop->InterruptRunningAction() : false;
}
