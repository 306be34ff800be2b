/*
 * Builds the script actions that choose which prop an action sequence works on, and those that
 * test, change, place or hide an actor. The choosing actions collect candidate props by name or
 * logic, may narrow them to a prop group, pick one at random and pass it through RetargetActionSet
 * to themselves and the actions after them. For that reason their place in the sequence matters:
 * actions before them keep their old object. The tests answer through the return value of OnStart,
 * and most of the other actions act on the actor directly. A creator for each action name is
 * registered at the end.
 */
#include "hst/world/hst_action_ref.h"

#include <algorithm>
#include <vector>

#include "core/hashed_name.h"
#include "core/log.h"
#include "core/named_set.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action_families.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_actor_logic.h"
#include "hst/world/hst_customer.h"

using hst::HSTAction;
using hst::HSTActor;
using hst::HSTCustomerGroup;
using hst::HSTLevel;
using hst::HSTObj;
using hst::HSTProp;
using hst::HSTTableGroup;

namespace {

// The names are hashed at compile time and cast to int32_t so that they compare directly with the
// result of GetHash.
constexpr int32_t kRefNameTable = static_cast<int32_t>(num::HashName("table"));
constexpr int32_t kRefNameSeat = static_cast<int32_t>(num::HashName("seat"));
constexpr int32_t kRefLogicScriptedActor = static_cast<int32_t>(num::HashName("scripted_actor"));

// The empty check also keeps the modulo from dividing by zero. With three entries, a random value
// of 7 picks index 1.
template <class T>
T* PickRefRandom(const std::vector<T*>& list)
{
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(num::Rand15()) % list.size()];
}

// The table group of the customers the actor belongs to or, for anyone else, of those using
// the action's object.
const HSTTableGroup* FindRefTableGroup(const HSTActor& actor, const HSTObj* object)
{
    const HSTCustomerGroup* group = nullptr;
    // A customer is judged by its own group only. If it has none, the result is null and the
    // action's object is not consulted.
    if (actor.IsCustomer()) {
        group = actor.GetCustomerGroup();
    } else if (hst::HSTController* controller = actor.GetLevel()->GetController()) {
        group = controller->FindCustomerGroupUsingProp(object);
    }
    return group ? group->GetTableGroup() : nullptr;
}

// "table" and "seat" stand for the props of the actor's own customers; null when the name is
// none of them or the group has no such prop.
HSTProp* FindSpecialRefProp(const HSTActor& actor, const HSTObj* object, const std::string& name)
{
    const int32_t hash = num::HashedName(name).GetHash();
    if (hash == kRefNameTable) {
        // Null here does not end the search. HSTSetRef then goes on to look for ordinary props
        // that are called "table".
        const HSTTableGroup* tables = FindRefTableGroup(actor, object);
        return tables ? tables->table : nullptr;
    }
    if (hash == kRefNameSeat && actor.IsCustomer()) {
        const HSTCustomerGroup* group = actor.GetCustomerGroup();
        if (!group) return nullptr;
        for (const HSTCustomerGroup::Member& member : group->GetMembers()) {
            // Members are matched by actor address, so each customer of a group gets its own seat
            // and not just the first one.
            if (member.actor == &actor) return member.seat;
        }
    }
    return nullptr;
}

// The props whose record Name (or instance name) matches, else those running a logic of that
// name. With name tables the name is mapped first; the logic look-up keeps the name as written.
void CollectRefProps(const HSTLevel& level, const std::string& name, bool mapNames, std::vector<HSTProp*>& out)
{
    // The vector must come in empty, because the logic look-up runs only if it is still empty
    // after the search by name. A single match by name is enough to leave out the props found by
    // logic.
    std::string mapped = name;
    if (mapNames && level.GetController()) mapped = level.GetController()->GetRefValue(name);
    level.FindProps(num::HashedName(mapped), out, true, false);
    if (out.empty()) level.FindPropsByLogic(num::HashedName(name), out);
}

// Removes in place every prop whose group name differs, by hash, from the wanted one. The rest
// keep their order, and the list may end up empty, so callers check it afterwards.
void KeepRefPropsOfGroup(std::vector<HSTProp*>& props, const std::string& groupName)
{
    const num::HashedName group(groupName);
    props.erase(std::remove_if(props.begin(), props.end(),
                               [&](const HSTProp* prop) { return num::HashedName(prop->GetGroupName()) != group; }),
                props.end());
}

template <class Action>
HSTAction* MakeRefAction(HSTActor* actor)
{
    return new Action(actor);
}

// The flag is a template argument, so each setting yields a plain function of its own. Its address
// fits the same creator map as MakeRefAction, with no captured state.
template <class Action, bool Setting>
HSTAction* MakeRefActionWith(HSTActor* actor)
{
    return new Action(actor, Setting);
}

} // namespace

void AddActionParam(std::vector<HSTAction::ParamInfo>& params, const char* label, const char* type, bool optional,
                    const char* defaultText)
{
    // The entry is created in the list first and then filled through the reference. That reference
    // holds only until the list grows again, so nothing may be added to it in between.
    HSTAction::ParamInfo& info = params.emplace_back();
    info.label = label;
    info.type = type;
    info.optional = optional ? 1 : 0;
    info.SetDefaultText(defaultText);
}

void AddActionIntParam(std::vector<HSTAction::ParamInfo>& params, const char* label, const char* type, bool optional,
                       int32_t defaultValue)
{
    HSTAction::ParamInfo& info = params.emplace_back();
    info.label = label;
    info.type = type;
    info.optional = optional ? 1 : 0;
    // The default is stored as a whole number here, where AddActionParam sets it from text.
    info.defaultValue.integer = defaultValue;
}

// Gives the new object to every action after this one and restarts them, so that each begins with
// that object. Then it sets the object on this action and marks it finished, which keeps the
// choosing step itself from being among those restarted. A null object is allowed and clears the
// target for the rest of the sequence.
void RetargetActionSet(HSTAction& action, HSTObj* object)
{
    for (HSTAction* later = action.GetNext(); later; later = later->GetNext()) {
        later->SetObject(object);
        later->Restart();
    }
    action.SetObject(object);
    action.SetFinished(true);
}

// ---- Choosing the object ------------------------------------------------------------------

void HSTSetRef::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Prop to reference", "prop", false);
}

// Looks for the special names first, then for props by name or logic, and picks one of the matches
// at random. On bad data it returns false before RetargetActionSet is reached, so the later
// actions keep the object they had.
bool HSTSetRef::OnStart()
{
    finished_ = true;
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Need a param for set[x]";
        return false;
    }
    // The whole text is compared here, before the colon is split off. "table" can therefore mean
    // the customers' own table, while "table:2" goes to the ordinary search.
    if (HSTProp* special = FindSpecialRefProp(*actor_, object_, params_)) {
        RetargetActionSet(*this, special);
        return true;
    }
    std::string name = params_;
    std::string groupFilter;
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        // The text "chair:2" becomes the name "chair" with the filter "Group2". The suffix must be
        // read before the name is cut. A colon with nothing after it still filters, by the plain
        // name "Group".
        groupFilter = "Group" + name.substr(colon + 1);
        name.resize(colon);
    }
    std::vector<HSTProp*> props;
    CollectRefProps(*GetLevel(), name, true, props);
    if (!groupFilter.empty()) KeepRefPropsOfGroup(props, groupFilter);
    if (props.empty()) {
        if (groupFilter.empty()) {
            LOG_MSG(MSG_BADDATA) << "No props matching name or class " << name << " for set[]";
        } else {
            LOG_MSG(MSG_BADDATA) << "No props matching name or class " << name << " for set[] with group "
                                 << groupFilter;
        }
        return false;
    }
    RetargetActionSet(*this, PickRefRandom(props));
    return true;
}

void HSTSetRefRandom::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Prop to reference", "prop", false);
    // These five and the required one make six described parameters. OnStart sets no such limit
    // and draws from however many names the text holds.
    for (int32_t i = 0; i < 5; ++i) AddActionParam(params_info_, "Prop to reference", "prop", true);
}

bool HSTSetRefRandom::OnStart()
{
    finished_ = true;
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    if (names.empty()) {
        LOG_MSG(MSG_BADDATA) << "Need at least one param for set_random[x]";
        return false;
    }
    // The name is drawn first and the prop second, so names have equal weight however many props
    // each matches. Writing a name twice doubles its chance. If the drawn name matches nothing the
    // action fails, without trying the others.
    const std::string& name = names[static_cast<size_t>(num::Rand15()) % names.size()];
    std::vector<HSTProp*> props;
    // Name tables are not used here, and "table" and "seat" have no special meaning as they do in
    // HSTSetRef.
    CollectRefProps(*GetLevel(), name, false, props);
    if (props.empty()) {
        LOG_MSG(MSG_BADDATA) << "No props matching name or class " << name << " for set_random[]";
        return false;
    }
    RetargetActionSet(*this, PickRefRandom(props));
    return true;
}

void HSTSetRefGroup::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Prop to reference", "prop", false);
}

// Picks a random matching prop from the prop group that the customers' table belongs to. The table
// is found through the actor's own group or, for someone who is not a customer, through the
// current object, so an earlier choosing action affects the result.
bool HSTSetRefGroup::OnStart()
{
    finished_ = true;
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Need a param for in_group_set[x]";
        return false;
    }
    const HSTTableGroup* tables = FindRefTableGroup(*actor_, object_);
    const std::string groupName = tables && tables->table ? tables->table->GetGroupName() : std::string();
    // Without a table, or with a table outside any group, the object is cleared for the rest of
    // the sequence and the action succeeds. That differs from a known group with no matching prop,
    // which fails and leaves the objects alone.
    if (groupName.empty()) {
        RetargetActionSet(*this, nullptr);
        return true;
    }
    std::vector<HSTProp*> props;
    CollectRefProps(*GetLevel(), params_, true, props);
    KeepRefPropsOfGroup(props, groupName);
    if (props.empty()) {
        LOG_MSG(MSG_BADDATA) << "No props matching name or class " << params_ << " for set[] with group "
                             << groupName;
        return false;
    }
    RetargetActionSet(*this, PickRefRandom(props));
    return true;
}

// ---- Tests of the actor -------------------------------------------------------------------

bool HSTInGroup::OnStart()
{
    finished_ = true;
    // With no group named there is nothing to test, and the answer is true.
    if (params_.empty()) return true;
    return actor_->GetInfo().Groups.ContainsHash(num::HashedName(params_).GetHash());
}

bool HSTCheckSeating::OnStart()
{
    finished_ = true;
    const HSTCustomerGroup* group = actor_->GetCustomerGroup();
    const HSTTableGroup* tables = group ? group->GetTableGroup() : nullptr;
    // The test is whether the table group lists any seats. It does not check that this actor has
    // one of them.
    return tables && !tables->seats.empty();
}

// ---- The actor's state --------------------------------------------------------------------

void HSTSetActorState::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "State to set (blank for reset)", "state", true);
}

bool HSTSetActorState::OnStart()
{
    // The text is passed on even when blank, which the parameter's label describes as a reset.
    actor_->SetState(params_);
    finished_ = true;
    return true;
}

void HSTCopyActorState::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Actor to copy state from", "actor", true);
}

bool HSTCopyActorState::OnStart()
{
    const num::HashedName name(params_);
    // The level is searched only for a name that is not empty. A blank or unknown name is logged,
    // the actor keeps its state, and the action still returns true.
    HSTActor* other = name.IsEmpty() ? nullptr : GetLevel()->FindActor(name, false);
    if (other) {
        actor_->SetState(other->GetState().GetName());
    } else {
        LOG_MSG(MSG_BADDATA) << "Failed to copy actor state, invalid actor!";
    }
    finished_ = true;
    return true;
}

void HSTSetCustomerState::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Customer state to set", "customer_state", true);
}

// The flag decides whether the state goes to all members of the group or to this actor's entry
// alone. An actor without a group is passed over without a message.
bool HSTSetCustomerState::OnStart()
{
    if (HSTCustomerGroup* group = actor_->GetCustomerGroup()) {
        if (wholeGroup_) group->ResetMemberStates(params_);
        else group->SetMemberState(actor_, params_);
    }
    finished_ = true;
    return true;
}

void HSTSetWalkSpeed::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionIntParam(params_info_, "Walk speed %", "integer", false, 100);
}

bool HSTSetWalkSpeed::OnStart()
{
    finished_ = true;
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Need a param for set_walk_speed[x]";
        return false;
    }
    // The percentage is turned into a float before the division. "150" gives 1.5 and "50" gives
    // 0.5, where a whole-number division would give 0.
    actor_->SetWalkSpeedFactor(static_cast<float>(num::ParseIntC(params_)) / 100.0f);
    return true;
}

// ---- Placing the actor --------------------------------------------------------------------

bool HSTSetPositionWP::OnStart()
{
    finished_ = true;
    const HSTLevel::WaypointList& waypoints = GetLevel()->GetWaypointList(hst::HSTWP::kCutscene);
    const hst::HSTWP* found = nullptr;
    // An empty waypoint list also takes this branch, even without a parameter. The loop then finds
    // nothing and the failure is logged, while the random pick below would divide by zero.
    if (!params_.empty() || waypoints.empty()) {
        const int32_t index = num::ParseIntC(params_);
        // The search runs from the back, so if two waypoints share an index, the later one in the
        // list is used.
        for (auto it = waypoints.rbegin(); it != waypoints.rend() && !found; ++it) {
            if ((*it)->GetIndex() == index) found = *it;
        }
    } else {
        found = waypoints[static_cast<size_t>(num::Rand15()) % waypoints.size()];
    }
    if (!found) {
        LOG_MSG(MSG_BADDATA) << "Could not find waypoint #" << params_ << " in cutscene waypoints";
        return false;
    }
    actor_->SetTile(found->GetTileX(), found->GetTileY());
    return true;
}

bool HSTSetPosition::OnStart()
{
    finished_ = true;
    const std::vector<int32_t> values = num::SplitInts(params_);
    // Exactly two numbers are needed, the tile's x and then its y. Any other count is logged and
    // leaves the actor where it is.
    if (values.size() != 2) {
        LOG_MSG(MSG_BADDATA) << "spawn_pos[x,y] requires 2 parameters";
        return false;
    }
    actor_->SetTile(values[0], values[1]);
    return true;
}

bool HSTSetPositionExit::OnStart()
{
    finished_ = true;
    const HSTLevel::WaypointList& exits = GetLevel()->GetWaypointList(hst::HSTWP::kExits);
    // The actor moves only when there is no parameter and at least one exit. Otherwise its tile
    // stays the same, and the action returns true in either case.
    if (params_.empty() && !exits.empty()) {
        const hst::HSTWP& exit = *exits[static_cast<size_t>(num::Rand15()) % exits.size()];
        actor_->SetTile(exit.GetTileX(), exit.GetTileY());
    }
    return true;
}

bool HSTRemoveActor::OnStart()
{
    // This only sets a mark and deletes nothing, so the action can go on using its own members
    // afterwards.
    actor_->SetRemovalMark(true);
    finished_ = true;
    return true;
}

void HSTSetVisibleActor::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Actor", "actor", false);
}

bool HSTSetVisibleActor::OnStart()
{
    finished_ = true;
    HSTActor* target = nullptr;
    const num::HashedName name(params_);
    // "me" is checked before the level is searched, so it means the acting actor even if another
    // actor has that name.
    if (name.GetHash() == static_cast<int32_t>(num::HashName("me"))) {
        target = actor_;
    } else if (!name.IsEmpty()) {
        target = GetLevel()->FindActor(name, false);
    }
    if (!target) {
        LOG_MSG(MSG_BADDATA) << "Actor " << params_ << " not found for show/hide actor";
        // An actor that cannot be found is logged but does not make the action fail.
        return true;
    }
    target->SetVisible(visible_);
    return true;
}

// ---- Logics, animation and drawing order --------------------------------------------------

bool HSTPauseResumeLogic::OnStart()
{
    finished_ = true;
    if (pause_) actor_->PauseLogics();
    else actor_->ResumeLogics();
    return true;
}

bool HSTResetOneshot::OnStart()
{
    finished_ = true;
    for (const auto& logic : actor_->GetLogics()) {
        // Only logics named "scripted_actor" get their one-shot back, and each of them does if the
        // actor has several.
        if (logic->GetName().GetHash() == kRefLogicScriptedActor) logic->SetOneShotUsed(false);
    }
    return true;
}

bool HSTFlipAnimation::OnStart()
{
    finished_ = true;
    actor_->SetForceFlip(true);
    actor_->ClearFlipMemoryAnimation();
    return true;
}

// Set and restore work as a pair. Set without a parameter neither saves nor changes the offset.
bool HSTPushAddSort::OnStart()
{
    finished_ = true;
    if (!set_) {
        actor_->RestoreSortOffset();
    } else if (!params_.empty()) {
        // The offset must be saved before it is changed, or the restore would bring back the
        // shifted value. With an offset of 10 and the text "5", 10 is saved and 15 is used. A
        // negative number shifts the other way.
        actor_->SaveSortOffset();
        actor_->SetSortOffset(actor_->GetSortOffset() + static_cast<float>(num::ParseIntC(params_)));
    }
    return true;
}

namespace hst {

// The names are the words scripts use, so changing one breaks the scripts that contain it. Pairs
// such as "hide_actor" and "show_actor" share a class and differ only in the flag given to
// MakeRefActionWith. An entry already in the map under one of these names is replaced.
void AddRefActionCreators(HSTActionCreatorMap& creators)
{
    creators["set"] = &MakeRefAction<HSTSetRef>;
    creators["set_random"] = &MakeRefAction<HSTSetRefRandom>;
    creators["in_group_set"] = &MakeRefAction<HSTSetRefGroup>;
    creators["in_group"] = &MakeRefAction<HSTInGroup>;
    creators["check_has_seat"] = &MakeRefAction<HSTCheckSeating>;
    creators["set_state"] = &MakeRefAction<HSTSetActorState>;
    creators["copy_state"] = &MakeRefAction<HSTCopyActorState>;
    creators["set_customer"] = &MakeRefActionWith<HSTSetCustomerState, false>;
    creators["set_all_customers"] = &MakeRefActionWith<HSTSetCustomerState, true>;
    creators["set_walk_speed"] = &MakeRefAction<HSTSetWalkSpeed>;
    creators["spawn_wp"] = &MakeRefAction<HSTSetPositionWP>;
    creators["spawn_pos"] = &MakeRefAction<HSTSetPosition>;
    creators["spawn_exit"] = &MakeRefAction<HSTSetPositionExit>;
    creators["remove_actor"] = &MakeRefAction<HSTRemoveActor>;
    creators["hide_actor"] = &MakeRefActionWith<HSTSetVisibleActor, false>;
    creators["show_actor"] = &MakeRefActionWith<HSTSetVisibleActor, true>;
    creators["pause_logic"] = &MakeRefActionWith<HSTPauseResumeLogic, true>;
    creators["resume_logic"] = &MakeRefActionWith<HSTPauseResumeLogic, false>;
    creators["reset_oneshot"] = &MakeRefAction<HSTResetOneshot>;
    creators["force_flip_animation"] = &MakeRefAction<HSTFlipAnimation>;
    creators["temp_sortoffset_set"] = &MakeRefActionWith<HSTPushAddSort, true>;
    creators["temp_sortoffset_restore"] = &MakeRefActionWith<HSTPushAddSort, false>;
}

} // namespace hst
