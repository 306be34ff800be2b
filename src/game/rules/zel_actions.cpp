/*
 * Implements the actions that actors run from their queues to move a customer group through its
 * visit: mini-games, the choice of the next service, the wait for a station, and the queue at the
 * till. An action finds its group through the level's controller, changes the group's logic, table
 * and state, and often queues further actions from the new logic on the members. Members of a
 * group run the same actions, so steps that count once per group are kept to the leader. Most
 * actions set finished_ at the start of OnStart and are done at once; the mini-game, the station
 * wait and the till queue go on in Tick.
 */
#include "game/rules/zel_actions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/base_audio.h"
#include "core/global_constants.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_obj.h"

namespace {

// Group states and waypoint kinds are names without case.
const num::HashedName kQueueSpotKind(hst::HSTWP::KindName(hst::HSTWP::kQueueSpot));
// These two are references, not copies: binding them does not read the constants, so it does not
// matter which file's statics are initialised first.
const num::HashedName& kWaitingInQueue = constants::kGroupWaitingInQueue;
const num::HashedName& kWaitingToPay = constants::kGroupWaitingToPay;
constexpr const char* kNextService = "next_service";
constexpr const char* kNextItem = "next_item";

hst::HSTController* ControllerOf(const hst::HSTAction& action)
{
    hst::HSTLevel* level = action.GetLevel();
    return level ? level->GetController() : nullptr;
}

// The group of the acting actor.
ZELCustomerGroup* GroupOf(const hst::HSTAction& action)
{
    hst::HSTController* controller = ControllerOf(action);
    return controller ? dynamic_cast<ZELCustomerGroup*>(controller->FindCustomerGroupOfActor(action.GetActor()))
                      : nullptr;
}

int32_t StageIndex(const hst::HSTLevel* level)
{
    // A level without a stage counts as index 0, which leaves only services with a minLevel of 0
    // or less to be drawn.
    const hst::HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    return stage ? stage->Index : 0;
}

// The prop is the station by its record's name or by the name it stands in for.
bool IsProp(const hst::HSTProp* prop, const num::HashedName& name)
{
    if (!prop) return false;
    const hst::HSTPropInfo* info = prop->GetInfo();
    return (info && info->Name == name) || prop->GetIdentityName() == name;
}

// Whether the level has a station of that name with a seat for each of count members: the only
// table groups a group of that size is ever seated at.
bool HasStationFor(const hst::HSTController& controller, const num::HashedName& station, int32_t count)
{
    return std::any_of(controller.GetTableGroups().begin(), controller.GetTableGroups().end(),
                       [&](const std::unique_ptr<hst::HSTTableGroup>& tables) {
                           return tables && static_cast<int32_t>(tables->seats.size()) == count &&
                                  IsProp(tables->table, station);
                       });
}

// Lower-cased fragments of a "," or "|" list.
num::HashedNameList LowerFragments(const std::string& text)
{
    num::HashedNameList fragments;
    num::SplitNames(num::ToLowerCopy(text), fragments);
    return fragments;
}

bool StateHoldsAny(const hst::HSTProp& prop, const num::HashedNameList& fragments)
{
    // The state is lower-cased to match what LowerFragments produces, so the comparison ignores
    // case. An empty list matches no state.
    const std::string state = num::ToLowerCopy(prop.GetState().GetName());
    return std::any_of(fragments.begin(), fragments.end(), [&state](const num::HashedName& fragment) {
        return state.find(fragment.GetName()) != std::string::npos;
    });
}

std::string JoinNames(const num::HashedNameList& names)
{
    std::vector<std::string> parts;
    for (const num::HashedName& name : names) parts.push_back(name.GetName());
    return num::Join(parts, ", ");
}

// Vacates the table group the group holds other than keep, noting it as a double check.
void VacateOtherTables(hst::HSTController& controller, hst::HSTCustomerGroup& group, const hst::HSTTableGroup* keep)
{
    hst::HSTTableGroup* held = group.GetTableGroup();
    if (!held || held == keep) return;
    LOG_MSG(MSG_COMMENT) << "Double-checking vacation of seats...";
    controller.OnVacateSeatGroup(held);
}

hst::HSTProp* SeatOf(const hst::HSTTableGroup* tables, size_t index)
{
    // Null when there is no table group or it has fewer seats than the index asks for, so callers
    // can pass a member's index without checking it.
    return tables && index < tables->seats.size() ? tables->seats[index] : nullptr;
}

size_t MemberIndex(const hst::HSTCustomerGroup& group, const hst::HSTActor* actor)
{
    const auto& members = group.GetMembers();
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].actor == actor) return i;
    }
    // The member count stands for "not in this group"; SeatOf turns it into null as long as there
    // are no more seats than members.
    return members.size();
}

// Fits the group's member function to the plain function pointer that HSTActionCallback calls.
void CallPaidCompleted(void* group, hst::HSTActor* actor, hst::HSTObj* object, int32_t value)
{
    static_cast<hst::HSTCustomerGroup*>(group)->OnPaidCompleted(actor, object, value);
}

// A bubble of the configuration's making over the actor, holding the sprites.
void ShowSpritesBubble(hst::HSTActor& actor, const std::vector<std::string>& sprites)
{
    hst::HSTBubble* bubble = hst::HSTConfig::Instance().CreateBubble(actor.GetLevel());
    if (!bubble) return;
    bubble->ShowOrder(sprites, true, std::string());
    // The corner coins mark liked items of an order; these pictures are none.
    for (int32_t k = 1; k <= 4; ++k) bubble->ShowPart("coin" + std::to_string(k), false);
    actor.ReplaceBubble(bubble);
}

} // namespace

// ---- do_minigame -------------------------------------------------------------------------------

const char* ZELDoMinigame::DifficultySuffix(int32_t stageIndex)
{
    if (stageIndex <= 0) return "_med";
    // Difficulty repeats every ten stages: places 1 to 4 are easy, 5 and 6 medium, 7 to 10 hard.
    // Stage 17 gives 16 % 10 + 1 = 7, so "_hard"; stage 21 starts over at "_easy".
    const int32_t place = (stageIndex - 1) % 10 + 1;
    if (place <= 4) return "_easy";
    return place <= 6 ? "_med" : "_hard";
}

bool ZELDoMinigame::OnStart()
{
    // Set first, so that the early return below ends the action instead of leaving it waiting for
    // a game that was never started.
    finished_ = true;
    auto* level = dynamic_cast<ZELLevel*>(GetLevel());
    hst::HSTController* controller = ControllerOf(*this);
    hst::HSTCustomerGroup* group = controller ? controller->FindCustomerGroupUsingProp(object_) : nullptr;
    hst::HSTActor* customer = group ? group->GetLeader() : nullptr;
    if (!customer || !level) {
        LOG_MSG(MSG_ERROR) << "Customer group has no actor for the minigame!";
        return true;
    }
    const hst::HSTStageInfo* stage = level->GetStage();
    std::string name = params_ + (stage ? DifficultySuffix(stage->Index) : "_med");
    // A game without a record for this difficulty falls back to the plain name from the action's
    // parameter.
    if (!ZELMinigameData::Get().Find(name)) name = params_;
    // The action stays unfinished only when the game was both created and started; Tick then
    // watches it.
    if (level->StartMinigame(name, customer)) finished_ = !level->GetMinigame()->Start();
    // No game to play: the service is done at once and its delivery counts.
    if (finished_) {
        if (auto* served = dynamic_cast<ZELCustomerGroup*>(group)) served->SettleHeldDelivery(true);
    }
    return true;
}

void ZELDoMinigame::Tick(float)
{
    const auto* level = dynamic_cast<const ZELLevel*>(GetLevel());
    const ZELMinigame* game = level ? level->GetMinigame() : nullptr;
    // The action lasts exactly as long as the game is active, and a missing level or game ends it
    // too.
    finished_ = !(game && game->IsActive());
}

void ZELDoMinigame::OnFinish()
{
    const auto* level = dynamic_cast<const ZELLevel*>(GetLevel());
    ZELMinigame* game = level ? level->GetMinigame() : nullptr;
    // After a normal end the game is no longer active and nothing happens here. This finishes a
    // game that is still running when the action ends before it.
    if (game && game->IsActive()) game->Finish();
}

// ---- new_service -------------------------------------------------------------------------------

bool ZELNextService::OnStart()
{
    finished_ = true;
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "new_service[tag/name] requires 1 parameter";
        return false;
    }
    ZELCustomerGroup* group = GroupOf(*this);
    if (!group) {
        LOG_MSG(MSG_BADDATA) << "new_service called from a non-customer";
        return false;
    }
    group->SetState(kNextService);
    // A tick of zero length runs the group's own update in the new state without adding any time,
    // before its leader and history are read below.
    group->Tick(0.0f);
    // Every member may run this action, but one choice is made for the whole group. Without this
    // test a pair would draw two services.
    if (group->GetLeader() != actor_) return true;

    hst::HSTLevel* level = GetLevel();
    hst::HSTController* controller = level->GetController();
    const hst::HSTStageInfo* stage = level->GetStage();
    const std::vector<num::HashedName>& history = group->GetServiceHistory();
    const auto historySize = static_cast<int32_t>(history.size());

    std::vector<const ZELServiceInfo*> candidates;
    // A parameter that begins with the two-character prefix names one service; anything else is a
    // tag to draw from. The named service skips the tag, history length and stage tests.
    const bool forced = params_.compare(0, 2, ZELCustomerGroup::kServicePrefix) == 0;
    if (forced) {
        if (const ZELServiceInfo* service = ZELServiceData::Get().Find(params_.substr(2))) {
            candidates.push_back(service);
        }
    } else {
        const num::HashedName tag(params_);
        const int32_t stageIndex = StageIndex(level);
        for (const ZELServiceInfo* service : ZELServiceData::Get().GetList()) {
            // The history must be longer than the requirement, not equal to it: a service with
            // requirement 1 needs two earlier entries.
            if (service->tag == tag && service->sequenceRequirement < historySize && service->minLevel <= stageIndex) {
                candidates.push_back(service);
            }
        }
    }
    // This applies to a forced service as well. One the group has already had leaves the list
    // empty, and the group goes on to take-away or pay.
    std::erase_if(candidates, [&history](const ZELServiceInfo* service) {
        return std::find(history.begin(), history.end(), service->name) != history.end();
    });
    // A drawn service whose station cannot seat the whole group would keep it waiting until its
    // patience ran out (a pair after its wash has no two-seat treatment station): such services
    // are not drawn. A forced choice stays as asked.
    if (!forced && controller) {
        const auto size = static_cast<int32_t>(group->GetMembers().size());
        std::erase_if(candidates, [&](const ZELServiceInfo* service) {
            return !HasStationFor(*controller, service->serviceProp, size);
        });
    }

    // The chance to stop grows by 40 percent with each service in the history: 0 after one, 40
    // after two, 80 after three. After four it is 120, which no roll from 0 to 99 reaches, so the
    // group always stops.
    const int32_t stopChance = 40 * (historySize - 1);
    // Without a stage, the limit is the default of a fresh stage record.
    const int32_t maxOrders = stage ? stage->MaxOrderCount : hst::HSTStageInfo().MaxOrderCount;
    const bool goOn = num::Rand15() % 100 >= stopChance && historySize < maxOrders;
    const auto& members = group->GetMembers();

    // A forced service ignores both the stop roll and the order limit, but still needs a candidate
    // left in the list.
    if ((goOn || forced) && !candidates.empty()) {
        const ZELServiceInfo* service = candidates[static_cast<size_t>(num::Rand15()) % candidates.size()];
        // Set before the table search because a group that finds no table keeps this service while
        // it waits; ZELWaitServiceProp reads its picture and its order from it.
        group->SetCurrentService(service);
        const auto count = static_cast<int32_t>(members.size());
        num::HashedNameList busy;
        num::SplitNames(ZELController::kBusyTableStates, busy);
        // The group size is passed as both bounds, so a pair is not placed at a station for three.
        hst::HSTTableGroup* found =
            controller ? controller->FindFreeTableGroup(count, count, service->serviceProp, busy) : nullptr;
        // A group without a table is not at any station.
        const bool atService = IsProp(group->GetTableProp(), service->serviceProp);
        if (atService || found) {
            // A group already at the right station keeps its table, whether or not another one is
            // free. Otherwise found is not null here, which also means there is a controller.
            if (!atService) {
                // The old table group is read from the group itself, so it has to be vacated
                // before SetTable replaces it.
                VacateOtherTables(*controller, *group, found);
                group->SetTable(found, true);
            }
            if (const hst::HSTCustomerLogicInfo* logic = hst::HSTCustomerLogicData::Instance().Find(service->newLogic)) {
                group->SetLogic(logic);
            } else {
                // Without a record for the new logic, the group carries on with the logic it had.
                LOG_MSG(MSG_WARNING) << "In new_service, no new logic or invalid logic? " << service->newLogic.GetName();
            }
            group->SetBaseServiceProp(group->GetServicePropName());
            if (!group->GetNewOrder(service->name.GetName())) {
                // Without an order there is nothing to serve, so the group goes to the failure
                // state before any member is sent to a seat.
                group->SetState(constants::kGroupFailure.GetName());
                return false;
            }
            // The members still report the wait for their last order, so their next "service"
            // would be no change of state: the new order's bubble would never replace the
            // happy emote and its time would count from the last order. Until they wait again
            // the whole group is between services.
            group->ResetMemberStates(kNextService);
            group->SetState(kNextService);
            const hst::HSTCustomerLogicInfo* logic = group->GetLogic();
            hst::HSTTableGroup* tables = group->GetTableGroup();
            hst::HSTProp* table = group->GetTableProp();
            // Member i takes seat i. The start actions get that seat as their object and the
            // arrival actions get the table, queued in that order for each member.
            for (size_t i = 0; i < members.size(); ++i) {
                hst::HSTActor* member = members[i].actor;
                if (!member || !logic) continue;
                member->AddActions(logic->OnStart, SeatOf(tables, i), false, "ZELNextService::OnStart");
                member->AddActions(logic->OnArrive, table, false, "ZELNextService::OnStart");
            }
            return true;
        }
        // No suitable table is free. The group holds on to the table it has, if any, and its
        // members run the arrival actions of the waiting logic there.
        const hst::HSTCustomerLogicInfo* waitLogic = hst::HSTCustomerLogicData::Instance().Find("waitlogic");
        if (!waitLogic) {
            LOG_MSG(MSG_BADDATA) << "Eh, no waitlogic?";
            return false;
        }
        group->SetLogic(waitLogic);
        hst::HSTProp* table = group->GetTableProp();
        for (const auto& member : members) {
            if (member.actor) member.actor->AddActions(waitLogic->OnArrive, table, false, "ZELNextService::OnStart");
        }
        return true;
    }

    // No further service: take-away or pay.
    group->SetLogic(hst::HSTCustomerLogicData::Instance().Find(group->GetLogicName()));
    group->SetState(kNextService);
    std::vector<hst::HSTProp*> takeouts;
    level->FindPropsByLogic(num::HashedName("table_takeout"), takeouts);
    hst::HSTActor* leader = group->GetLeader();
    // Without a take-away counter in the level, the group's work is complete at once and no pay
    // actions are queued here.
    if (takeouts.empty()) {
        group->OnWorkComplete(leader, nullptr, 0);
        return true;
    }
    // Only the first counter found is used, both for its name and as the target of the take-away
    // actions.
    const hst::HSTPropInfo* takeoutInfo = takeouts.front()->GetInfo();
    const num::HashedName takeout = takeoutInfo ? takeoutInfo->Name : num::HashedName();
    group->SetServicePropName(takeout);
    group->SetBaseServiceProp(takeout);
    const hst::HSTCustomerLogicInfo* logic = group->GetLogic();
    // A take-away counter with nothing to order would keep the group waiting there for good:
    // it pays instead. A counter without an order entry (the till's, where clients only pay)
    // is no data fault, so it is not asked for an order it cannot give.
    const bool takesOrders = hst::HSTServicePropOrderData::Instance().Find(takeout) != nullptr;
    // One group in four takes something away. GetNewOrder stands last because it acts on the
    // group: it must not run when the roll fails or the counter takes no orders.
    if (num::Rand15() % 4 == 0 && takesOrders && group->GetNewOrder(std::string())) {
        if (logic) leader->AddActions(logic->OnStartTakeout, takeouts.front(), false, "ZELNextService::OnStart");
        return true;
    }
    if (logic) leader->AddActions(logic->OnPay, nullptr, false, "ZELNextService::OnStart");
    // The callback reports the payment to the group through CallPaidCompleted. Once QueueActionSet
    // accepts it, it belongs to the leader's queue; when refused, it is still ours and is deleted.
    auto* paid = new hst::HSTActionCallback(group, &CallPaidCompleted, 0, leader, nullptr);
    paid->SetName("ZELCustomerGroup::OnPaidComplete");
    if (!leader->QueueActionSet(paid, true, "ZELNextService::OnStart")) delete paid;
    return true;
}

// ---- next_item, set_logic, set_complete ---------------------------------------------------------

bool ZELNextItem::OnStart()
{
    finished_ = true;
    ZELCustomerGroup* group = GroupOf(*this);
    if (!group) {
        LOG_MSG(MSG_BADDATA) << "Can't call next_item from an actor who isn't a customer";
        return false;
    }
    // The state changes before the sequence moves on, and it stays changed when
    // AdvanceItemSequence returns false.
    group->SetState(kNextItem);
    return group->AdvanceItemSequence();
}

bool ZELSetLogic::OnStart()
{
    finished_ = true;
    ZELCustomerGroup* group = GroupOf(*this);
    if (!group) {
        LOG_MSG(MSG_BADDATA) << "Can't call set_logic from an actor who isn't a customer";
        return false;
    }
    // An unknown name leaves the group's present logic in place and makes the action fail.
    const hst::HSTCustomerLogicInfo* logic = hst::HSTCustomerLogicData::Instance().Find(params_);
    if (!logic) {
        LOG_MSG(MSG_BADDATA) << "Can't find customer logic " << params_ << " to set for customer.";
        return false;
    }
    group->SetLogic(logic);
    return true;
}

bool ZELSetComplete::OnStart()
{
    finished_ = true;
    ZELCustomerGroup* group = GroupOf(*this);
    if (!group) {
        LOG_MSG(MSG_BADDATA) << "Can't call set_complete from an actor who isn't a customer";
        return false;
    }
    // Only the leader's action counts, so a group whose members all run it completes its work
    // once.
    if (group->GetLeader() == actor_) group->OnWorkComplete(actor_, nullptr, 0);
    return true;
}

// ---- release_seats -----------------------------------------------------------------------------

bool ZELFreeSeats::OnStart()
{
    finished_ = true;
    hst::HSTLevel* level = GetLevel();
    // Looks ahead to the next action. If that is the till queue, no queue has room and the actor
    // is not in one yet, the group keeps its seats. ZELCashoutQueue then lets go of the table in
    // its Tick, once it has found a place. Its OnStart leaves the flag alone; its Init clears it.
    if (auto* cashout = dynamic_cast<ZELCashoutQueue*>(next_); cashout && level) {
        const hst::HSTWP* waypoint = actor_->GetWaypoint();
        const bool atQueue = waypoint && waypoint->GetKind() == kQueueSpotKind;
        if (!level->FindLeastBusyQueue(kQueueSpotKind, false) && !atQueue) {
            cashout->SetReleaseLater(true);
            LOG_MSG(MSG_COMMENT) << "Manual free seats later";
            return true;
        }
    }
    hst::HSTController* controller = ControllerOf(*this);
    hst::HSTCustomerGroup* group = controller ? controller->FindCustomerGroupOfActor(actor_) : nullptr;
    if (!group) return true;
    // The table group is read from the group, so the seats are vacated before SetTable clears it.
    controller->OnVacateSeatGroup(group->GetTableGroup());
    group->SetTable(nullptr, false);
    return true;
}

// ---- wait_service_prop -------------------------------------------------------------------------

bool ZELWaitServiceProp::OnStart()
{
    // This time decides whose turn it is when several groups want the same station, so it starts
    // again with each wait.
    waited_ = 0.0f;
    finished_ = false;
    ZELCustomerGroup* group = GroupOf(*this);
    if (!group) {
        LOG_MSG(MSG_BADDATA) << "Can't call wait_service_prop from an actor who isn't a customer";
        return false;
    }
    // Both values are kept for the whole wait. TakeFreeStation searches with them, and other
    // waiting customers compare this station name with their own.
    serviceProp_ = group->GetServicePropName();
    fragments_ = LowerFragments(params_);
    // A group without a table is not at the station.
    const hst::HSTProp* table = group->GetTableProp();
    // A group already at the station, with none of the listed fragments in the table's state, has
    // nothing to wait for.
    if (IsProp(table, serviceProp_) && !StateHoldsAny(*table, fragments_)) {
        finished_ = true;
        if (hst::HSTTableGroup* held = group->GetTableGroup()) {
            LOG_MSG(MSG_COMMENT) << "Double-checking vacation of seats...";
            GetLevel()->GetController()->OnVacateSeatGroup(held);
        }
        return true;
    }
    LOG_MSG(MSG_COMMENT) << "Waiting for " << serviceProp_.GetName()
                         << " with no state including: " << JoinNames(fragments_);
    std::vector<std::string> sprites;
    if (const ZELServiceInfo* service = group->GetCurrentService()) {
        const auto* controller = dynamic_cast<const ZELController*>(ControllerOf(*this));
        // The controller may map the service's picture to another one; with a different kind of
        // controller the name is used as it stands.
        sprites.push_back(controller ? controller->GetWaitSprite(service->waitSprite) : service->waitSprite);
    }
    ShowSpritesBubble(*actor_, sprites);
    return true;
}

void ZELWaitServiceProp::Tick(float frameTime)
{
    waited_ += frameTime;
    ZELCustomerGroup* group = GroupOf(*this);
    if (!group) {
        LOG_MSG(MSG_WARNING) << "Somehow have a wait_service_prop running without a customer group?";
        finished_ = true;
        return;
    }
    // The leader takes the station for the whole group; the others follow her to its seats. A
    // friend who looked for a free station herself found the one her leader had just taken in
    // use and waited on for ever, and one who went first sat down again on the sofa.
    if (group->GetLeader() != actor_) {
        // The leader's SetTable in TakeFreeStation makes this test true, so the others follow in
        // their next tick after hers.
        if (!IsProp(group->GetTableProp(), serviceProp_)) return;
    } else if (!TakeFreeStation(*group)) {
        return;
    }
    finished_ = true;
    const hst::HSTCustomerLogicInfo* logic = group->GetLogic();
    // A group without logic still ends the wait here, but no actions to walk or sit are queued.
    if (!logic) return;
    hst::HSTTableGroup* tables = group->GetTableGroup();
    // Each member queues these actions for itself, using its place in the group as its seat index.
    // The arrival actions after them get the table as their object.
    actor_->AddActions(logic->OnStart, SeatOf(tables, MemberIndex(*group, actor_)), false, "ZELWaitServiceProp::Tick");
    actor_->AddActions(logic->OnArrive, group->GetTableProp(), false, "ZELWaitServiceProp::Tick");
}

bool ZELWaitServiceProp::TakeFreeStation(ZELCustomerGroup& group)
{
    hst::HSTLevel* level = GetLevel();
    hst::HSTController* controller = level->GetController();
    const auto count = static_cast<int32_t>(group.GetMembers().size());
    // The table must have exactly as many seats as the group has members, and the fragments name
    // the states that rule it out.
    hst::HSTTableGroup* free = controller->FindFreeTableGroup(count, count, serviceProp_, fragments_);
    if (!free) return false;
    // The customer who has waited longest for the station goes first, among those a free group
    // seats: deferring to a party too large or too small for any would keep a station empty
    // while both wait. A friend of the same group follows her leader and holds nobody back.
    for (hst::HSTObj* obj : level->GetObjects()) {
        auto* other = dynamic_cast<hst::HSTActor*>(obj);
        if (!other || other == actor_ || other->IsMarkedForRemoval() || group.HasMember(other)) continue;
        const auto* wait = dynamic_cast<const ZELWaitServiceProp*>(other->GetCurrentAction());
        // Only a strictly longer wait goes first. Two groups that have waited equally long do not
        // hold each other back, so the one ticked first gets the station.
        if (wait && !wait->IsFinished() && wait->serviceProp_ == serviceProp_ && wait->waited_ > waited_ &&
            wait->CanSitNow(*controller)) {
            return false;
        }
    }
    // As in new_service, the old table has to be released before SetTable overwrites the only
    // record of it used here.
    VacateOtherTables(*controller, group, free);
    group.SetTable(free, true);
    const num::HashedName& newLogic = group.GetNewLogic();
    hst::HSTProp* table = group.GetTableProp();
    if (const hst::HSTCustomerLogicInfo* logic = hst::HSTCustomerLogicData::Instance().Find(newLogic)) {
        group.SetLogic(logic);
        const std::string tableName = table ? table->GetPropName() : std::string();
        const std::string tableState = table ? table->GetState().GetName() : std::string();
        LOG_MSG(MSG_COMMENT) << "Set logic to " << newLogic.GetName() << " for prop -> " << tableName;
        LOG_MSG(MSG_COMMENT) << "Going to prop " << serviceProp_.GetName() << " with state " << tableState;
    } else {
        LOG_MSG(MSG_WARNING) << "After waiting for prop, no new logic or invalid logic? " << newLogic.GetName();
    }
    group.SetBaseServiceProp(serviceProp_);
    const ZELServiceInfo* service = group.GetCurrentService();
    // A failed order is only logged. The station is already taken and the function still returns
    // true, so the wait ends either way; only a group with an order moves on to the next state.
    if (!group.GetNewOrder(service ? service->name.GetName() : std::string())) {
        LOG_MSG(MSG_ERROR) << "Unrecoverable error somewhere in NewOrder logic - customer logic: "
                           << newLogic.GetName();
    } else {
        // As in new_service: a group that waited after an earlier order still reports that
        // wait, so arriving would change no state and the new order's bubble never opened.
        group.ResetMemberStates(kNextService);
        group.SetState(kNextService);
    }
    return true;
}

bool ZELWaitServiceProp::CanSitNow(const hst::HSTController& controller) const
{
    const hst::HSTCustomerGroup* group = controller.FindCustomerGroupOfActor(actor_);
    if (!group) return false;
    // Asks with this customer's own party size. A group of three at the head of the wait does not
    // hold back a pair when only a two-seat station is free.
    const auto count = static_cast<int32_t>(group->GetMembers().size());
    return controller.HasFreeTableGroup(count, count, serviceProp_, fragments_);
}

void ZELWaitServiceProp::OnFinish()
{
    // Takes down the picture bubble that OnStart put over the actor.
    actor_->RemoveOrderBubble();
}

// ---- table_defer_if, verify_catseat, set_closest, stop_patience_loss -----------------------------

namespace {

// The table of the table group that holds the prop.
hst::HSTProp* TableHolding(const hst::HSTAction& action)
{
    hst::HSTController* controller = ControllerOf(action);
    // The cast gives null for an object that is not a prop, and the result is then null as well.
    const auto* prop = dynamic_cast<const hst::HSTProp*>(action.GetObject());
    hst::HSTTableGroup* tables = controller && prop ? controller->FindTableGroupOfProp(prop) : nullptr;
    return tables ? tables->table : nullptr;
}

bool StateContains(const hst::HSTProp* prop, const std::string& text)
{
    // Case matters here, unlike in StateHoldsAny, and a missing prop contains nothing.
    return prop && prop->GetState().GetName().find(text) != std::string::npos;
}

} // namespace

bool ZELTableDeferIf::Init(const std::string& params, hst::HSTObj* object)
{
    if (!HSTAction::Init(params, object)) return false;
    // Decided as soon as the action is set up: when the table is not in the named state, the
    // action is finished before it would start.
    if (!params_.empty() && !StateContains(TableHolding(*this), params_)) finished_ = true;
    return true;
}

bool ZELTableDeferIf::OnStart()
{
    finished_ = true;
    hst::HSTProp* table = TableHolding(*this);
    // The state is tested again because it may have changed since Init. A match also proves that
    // table is not null. An empty parameter passes Init unfinished but clicks nothing.
    if (!params_.empty() && StateContains(table, params_)) table->OnClick(math::Vec2(0.0f, 0.0f), true);
    return true;
}

bool ZELVerifyCAtSeat::OnStart()
{
    finished_ = true;
    hst::HSTController* controller = ControllerOf(*this);
    const hst::HSTCustomerGroup* group = controller ? controller->FindCustomerGroupUsingProp(object_) : nullptr;
    const hst::HSTTableGroup* tables = group ? group->GetTableGroup() : nullptr;
    if (!tables) return false;
    // One member on the use tile of any seat is enough; it need not be the seat with that member's
    // index.
    for (const auto& member : group->GetMembers()) {
        if (!member.actor) continue;
        for (hst::HSTProp* seat : tables->seats) {
            if (!seat) continue;
            int32_t x = seat->GetTileX();
            int32_t y = seat->GetTileY();
            // The seat's logic can move the spot to the tile where a user stands; without logic
            // the seat's own tile counts.
            if (const hst::HSTPropLogic* logic = seat->GetLogic()) logic->GetUseTile(x, y);
            if (member.actor->GetTileX() == x && member.actor->GetTileY() == y) return true;
        }
    }
    return false;
}

bool ZELSetClosest::OnStart()
{
    finished_ = true;
    if (params_.empty()) return true;
    hst::HSTLevel* level = GetLevel();
    hst::HSTController* controller = level ? level->GetController() : nullptr;
    std::vector<num::HashedName> names;
    for (const std::string& name : num::SplitNamesToVector(params_)) {
        // The alias is resolved first and the choice is made from its result. Without a controller
        // the name is used as written.
        const std::string mapped = controller ? controller->ResolvePropChoice(controller->ResolvePropAlias(name)) : name;
        names.emplace_back(mapped);
    }
    hst::HSTProp* closest = level ? level->FindClosestProp(*actor_, names) : nullptr;
    if (!closest) {
        LOG_MSG(MSG_BADDATA) << "No props matching names " << params_ << " for set_closest[]";
        return false;
    }
    object_ = closest;
    // Every later action in the chain is pointed at the prop found here. The object is set before
    // Restart, so each one begins again with the new target already in place.
    for (hst::HSTAction* action = next_; action; action = action->GetNext()) {
        action->SetObject(closest);
        action->Restart();
    }
    return true;
}

float ZELPausePatience::ReadSeconds(const std::string& text)
{
    float seconds = num::ParseFloatC(text);
    // "nan" reads as a number that no clamp holds, and the pause would never end.
    if (std::isnan(seconds)) seconds = 0.0f;
    // The pause lasts 1 to 120 seconds: a value of 0 gives 1, and 500 gives 120.
    return std::clamp(seconds, 1.0f, 120.0f);
}

bool ZELPausePatience::OnStart()
{
    finished_ = true;
    // In a level of another kind the action does nothing and still succeeds.
    if (auto* level = dynamic_cast<ZELLevel*>(GetLevel())) level->PausePatience(ReadSeconds(params_));
    return true;
}

// ---- go_cashier_cashout ------------------------------------------------------------------------

bool ZELCashoutQueue::Init(const std::string& params, hst::HSTObj* object)
{
    queued_ = false;
    inLine_ = false;
    releaseLater_ = false;
    queueSpot_ = nullptr;
    hst::HSTWP* waypoint = actor_->GetWaypoint();
    // An actor already at a queue spot keeps it and counts as in line, so Tick does not search for
    // a queue again.
    if (waypoint && waypoint->GetKind() == kQueueSpotKind) {
        queueSpot_ = waypoint;
        int32_t x = 0;
        int32_t y = 0;
        waypoint->GetSpotFor(actor_, x, y);
        SetTarget(x, y);
        HSTGoto::OnStart();
        inLine_ = true;
    }
    const bool ok = HSTGoto::Init(params, object);
    // Waiting in line is not over when a walk is, so whatever the base class left in finished_ is
    // cleared. OnStart and Tick do the same.
    finished_ = false;
    return ok;
}

bool ZELCashoutQueue::OnStart()
{
    HSTGoto::OnStart();
    finished_ = false;
    hst::HSTLevel* level = GetLevel();
    // No cashier queue in the level: nothing to wait in.
    if (!level || level->GetWaypointList(kQueueSpotKind).empty()) finished_ = true;
    return true;
}

bool ZELCashoutQueue::MayChangeQueue() const
{
    const hst::HSTCustomerGroup* mine = actor_->GetCustomerGroup();
    // An actor without a group has no waiting time to compare and may always move.
    if (!mine) return true;
    const hst::HSTCustomerGroup* longest = nullptr;
    for (const hst::HSTWP* spot : GetLevel()->GetWaypointList(kQueueSpotKind)) {
        const std::vector<hst::HSTObj*>& occupants = spot->GetOccupants();
        // Starts at 1 because the first in each queue is already next and has no reason to move.
        // Among the others, only the group longest in its present state may change: with waits of
        // 12 and 20 seconds, the 20-second group goes. This keeps several customers from making
        // for the same empty queue.
        for (size_t i = 1; i < occupants.size(); ++i) {
            const auto* other = dynamic_cast<const hst::HSTActor*>(occupants[i]);
            const hst::HSTCustomerGroup* group = other ? other->GetCustomerGroup() : nullptr;
            if (group && (!longest || group->GetStateTime() > longest->GetStateTime())) longest = group;
        }
    }
    return !longest || longest == mine;
}

void ZELCashoutQueue::Tick(float frameTime)
{
    hst::HSTLevel* level = GetLevel();
    if (!level) return;
    hst::HSTCustomerGroup* group = actor_->GetCustomerGroup();
    // As long as no queue has room the actor stays where it is, and the search is repeated every
    // tick.
    if (!queueSpot_) {
        if (hst::HSTWP* spot = level->FindLeastBusyQueue(kQueueSpotKind, false)) {
            queued_ = true;
            std::vector<hst::HSTProp*> seats;
            level->FindSeatsAtTile(actor_->GetTileX(), actor_->GetTileY(), seats);
            for (hst::HSTProp* seat : seats) {
                // The seats on this tile are told that the actor has gone and the animation
                // prefixes are cleared before the walk starts, so that nothing of the sitting pose
                // is carried into the queue.
                if (hst::HSTPropLogic* logic = seat->GetLogic()) logic->OnActorLeft(actor_);
            }
            actor_->SetAnimPrefix(std::string());
            actor_->SetIdlePrefix(std::string());
            // Completes what ZELFreeSeats put off: the group gives up its table now that there is
            // a place to go.
            if (releaseLater_ && group) group->SetTable(nullptr, false);
            actor_->SetWaypoint(spot);
            queueSpot_ = spot;
            int32_t x = 0;
            int32_t y = 0;
            spot->GetSpotFor(actor_, x, y);
            SetTarget(x, y);
            HSTGoto::OnStart();
            if (actor_->GetOrderBubble()) actor_->RemoveOrderBubble();
        } else if (!actor_->GetOrderBubble()) {
            ShowSpritesBubble(*actor_, {hst::HSTGotoCashier::CashRegisterIcon(StageIndex(level))});
        }
        // Set only on a change, so the state is not entered again each tick.
        if (group && group->GetState() != kWaitingInQueue) group->SetState(kWaitingInQueue.GetName());
        return;
    }

    HSTGoto::Tick(frameTime);
    if (interrupted_) return;
    // Arrival is remembered in inLine_ because finished_ is cleared again further down.
    if (finished_) inLine_ = true;
    hst::HSTWP* empty = level->FindLeastBusyQueue(kQueueSpotKind, true);
    // The first in a queue stays, and of the rest only the group that MayChangeQueue picks leaves
    // for an empty one. It is out of line again until it arrives there.
    if (empty && empty != queueSpot_ && !queueSpot_->IsFirstInQueue(actor_) && MayChangeQueue()) {
        inLine_ = false;
        actor_->SetWaypoint(empty);
        queueSpot_ = empty;
    }
    int32_t x = 0;
    int32_t y = 0;
    queueSpot_->GetSpotFor(actor_, x, y);
    // The actor's place can change as the queue moves up, so it is asked for every tick; the walk
    // restarts only when the tile is a different one.
    if (x != targetX_ || y != targetY_) {
        SetTarget(x, y);
        HSTGoto::OnStart();
    }
    finished_ = false;
    if (!inLine_) return;
    // The sound plays on the change of state, so it is heard once and not on every tick in line. A
    // group that moves to another queue in this state does not repeat it.
    if (group && group->GetState() != kWaitingToPay) {
        group->SetState(kWaitingToPay.GetName());
        audio::Audio::Get().PlaySound("customer_wants_to_pay", 1.0f, 0.0f);
    }
    actor_->SetAnimation(actor_->GetIdleAnimation(), true, false, std::string());
}
