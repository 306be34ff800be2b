#include "game/rules/zel_customer.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_action_list.h"
#include "hst/world/hst_actor.h"

ZELLastServed g_LastServedGroup;
float g_PatienceDrainFactor = 1.0f;

namespace {

const num::HashedName kSelfActor("self");
const num::HashedName kOneOf("one_of");

bool IsServiceEntry(const std::string& entry)
{
    return entry.compare(0, 2, ZELCustomerGroup::kServicePrefix) == 0;
}


// Clears the last-served group when it is still the group of this serial; the group itself may
// be gone by now, which its destructor has already told g_LastServedGroup.
void ClearLastServed(void*, hst::HSTActor*, hst::HSTObj*, int32_t serial)
{
    if (g_LastServedGroup.group && static_cast<int32_t>(g_LastServedGroup.group->GetSerial()) == serial) {
        g_LastServedGroup = ZELLastServed();
    }
}

void ShowFinalSpriteCB(void* receiver, hst::HSTActor* actor, hst::HSTObj* object, int32_t value)
{
    static_cast<ZELCustomerGroup*>(receiver)->ShowFinalSprite(actor, object, value);
}

void QueueCallbackSet(hst::HSTActor* actor, hst::HSTActionCallback* action, const char* source)
{
    if (!actor->QueueActionSet(action, true, source)) delete action;
}

// Whether an action list plays a mini-game.
bool PlaysMinigame(const std::string& actions)
{
    std::vector<std::string> entries;
    hst::SplitParamList(actions, entries);
    return std::any_of(entries.begin(), entries.end(), [](const std::string& entry) {
        std::string keyword;
        std::string params;
        hst::SplitActionItem(entry, keyword, params);
        return keyword == "do_minigame";
    });
}

} // namespace

ZELCustomerGroup::ZELCustomerGroup(hst::HSTLevel* level) : HSTCustomerGroup(level) {}

ZELCustomerGroup::~ZELCustomerGroup()
{
    if (g_LastServedGroup.group == this) g_LastServedGroup = ZELLastServed();
}

ZELController* ZELCustomerGroup::GetZELController() const
{
    return level_ ? dynamic_cast<ZELController*>(level_->GetController()) : nullptr;
}

void ZELCustomerGroup::MarkServed()
{
    g_LastServedGroup.group = this;
    g_LastServedGroup.time = level_->GetNow();
}

// ---- Set-up --------------------------------------------------------------------------------------

bool ZELCustomerGroup::Init(const std::string& name, const std::string& serviceProp)
{
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return false;
    servicePropName_ = num::HashedName(serviceProp);
    serviceProp_ = servicePropName_;

    const hst::HSTCustomerGroupInfo* record = hst::HSTCustomerGroupData::Instance().Find(name);
    if (!record) {
        LOG_MSG(MSG_BADDATA) << "Invalid customer group " << name;
        return false;
    }
    info_ = *record;
    const num::IndexedName* picked = info_.Logic.PickWeightedRandom();
    logicName_ = picked ? picked->name : num::HashedName();
    const hst::HSTCustomerLogicInfo* chosenLogic = hst::HSTCustomerLogicData::Instance().Find(logicName_);
    if (!chosenLogic) {
        LOG_MSG(MSG_BADDATA) << "Invalid customer logic " << logicName_.GetName() << " in group " << name;
        return false;
    }
    logic_ = chosenLogic;
    LOG_MSG(MSG_COMMENT) << "Chosen prop " << serviceProp;
    typeName_ = name;

    std::vector<const hst::HSTActorInfo*> actors;
    std::vector<std::string> actorNames;
    for (const num::HashedName& actorName : info_.Actors) {
        actorNames.push_back(actorName.GetName());
        if (const hst::HSTActorInfo* actor = hst::HSTActorData::Instance().Find(actorName)) actors.push_back(actor);
    }
    if (actors.empty()) {
        LOG_MSG(MSG_BADDATA) << "No valid actors found in set: " << num::Join(actorNames, ", ")
                             << " in Customer Group " << name;
        return false;
    }

    tableGroup_ = nullptr;
    std::vector<hst::HSTProp*> props;
    level_->FindProps(serviceProp_, props, true);
    hst::HSTPropLogic* propLogic = props.empty() ? nullptr : props.front()->GetLogic();
    takeout_ = propLogic && propLogic->IsTakeout();

    num::HashedNameList busy;
    num::SplitNames(ZELController::kBusyTableStates, busy);
    waiting_ = false;
    if (!controller->FindFreeTableGroup(info_.MinSize, info_.MaxSize, serviceProp_, busy) && !takeout_) {
        std::vector<hst::HSTProp*> spots;
        level_->FindPropsByLogic(num::HashedName("waiting_spot"), spots);
        std::erase_if(spots, [controller](hst::HSTProp* spot) {
            return controller->FindCustomerGroupUsingProp(spot) != nullptr;
        });
        if (spots.empty()) {
            noRoom_ = true;
            return false;
        }
        const hst::HSTCustomerLogicInfo* waitLogic = hst::HSTCustomerLogicData::Instance().Find("waitlogic");
        if (!waitLogic) {
            LOG_MSG(MSG_BADDATA) << "Eh, no waitlogic?";
            return false;
        }
        logic_ = waitLogic;
        const hst::HSTPropInfo* spotInfo = spots.front()->GetInfo();
        const num::HashedName spotName = spotInfo ? spotInfo->Name : num::HashedName();
        hst::HSTTableGroup* spot = controller->FindFreeTableGroup(info_.MinSize, info_.MaxSize, spotName, busy);
        if (!spot || !spot->table || !spot->table->GetInfo()) {
            noRoom_ = spot == nullptr;
            return false;
        }
        serviceProp_ = spot->table->GetInfo()->Name;
        waiting_ = true;
    }

    serviceHistory_.clear();
    if (!(takeout_ ? InitTakeout(actors) : InitSeating(actors))) return false;

    // From here on a failure leaves members and maybe a table behind: both go back.
    auto giveUp = [this] {
        MarkMembersForRemoval();
        members_.clear();
        if (tableGroup_) ReleaseTable();
        tableGroup_ = nullptr;
        return false;
    };
    if (!GetNewOrder(std::string())) return giveUp();
    if (currentService_ && !waiting_) {
        const hst::HSTCustomerLogicInfo* seatedWith = logic_;
        logic_ = hst::HSTCustomerLogicData::Instance().Find(newLogic_);
        if (!logic_) {
            LOG_MSG(MSG_BADDATA) << "Bad logic type: " << newLogic_.GetName();
            logic_ = chosenLogic;
        }
        // The members were sent to their seats with the arrival of the logic the group was
        // made with; a service's own logic may do more as she sits down (the first client who
        // comes for steam is told how the steamer is brought), so she arrives by it.
        if (seatedWith && !takeout_ &&
            (logic_->OnStart != seatedWith->OnStart || logic_->OnArrive != seatedWith->OnArrive)) {
            hst::HSTProp* table = tableGroup_ ? tableGroup_->table : nullptr;
            for (const Member& member : members_) {
                if (!member.actor) continue;
                member.actor->ClearActionQueue();
                member.actor->AddActions(logic_->OnStart, member.seat, false, "ZELCustomerGroup::Init");
                member.actor->AddActions(logic_->OnArrive, table, false, "ZELCustomerGroup::Init");
            }
        }
    }

    hst::HSTProp* serviceAt = tableGroup_ ? tableGroup_->table : nullptr;
    if (!serviceAt) {
        props.clear();
        level_->FindProps(serviceProp_, props, true);
        if (!props.empty()) serviceAt = props.front();
    }
    if (!serviceAt) return giveUp();
    hst::HSTUpgradeSystem::Instance().ApplyLocalEffects(info_, serviceAt->GetLocalEffectName());
    hst::HSTUpgradeSystem::Instance().ApplyCustomerEffects(info_);

    ApplyDifficulty(level_->GetDifficulty());
    patience_.duration = info_.WaitCycle;
    patience_.remaining = info_.WaitCycle * controller->GetStartingPatience();
    lastHearts_ = GetPatienceHearts();
    orderValue_ = 0;
    preferredCount_ = 0;
    controller->CountGroupEntered();
    return true;
}

// ---- Orders --------------------------------------------------------------------------------------

bool ZELCustomerGroup::GetNewOrder(const std::string& service)
{
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return false;
    ZELController* zel = GetZELController();
    std::string name = service;
    if (name.empty()) {
        // The order is the station's the group came for, also while it waits elsewhere.
        controller->GetOrder(info_, servicePropName_, static_cast<int32_t>(members_.size()), needs_, providedItems_,
                             -1);
        if (needs_.empty()) {
            LOG_MSG(MSG_BADDATA) << "No valid orders for customer " << info_.Name.GetName() << " with prop "
                                 << serviceProp_.GetName();
            return false;
        }
        if (zel) zel->ReserveOrderProps(needs_);
        if (!IsServiceEntry(needs_.front())) {
            currentService_ = nullptr;
            return true;
        }
        name = needs_.front().substr(2);
    }

    // No order can be built from a service the table lacks or one without items.
    const ZELServiceInfo* info = ZELServiceData::Get().Find(name);
    if (!info) {
        LOG_MSG(MSG_BADDATA) << "Unknown service " << name << " ordered by customer group " << typeName_;
        return false;
    }
    if (info->itemSequence.empty()) {
        LOG_MSG(MSG_BADDATA) << "Service " << name << " has no ItemSequence";
        return false;
    }
    servicePropName_ = info->serviceProp;
    newLogic_ = info->newLogic;
    // A service taken up again once its station is free (after the sofa) is the same visit's
    // service, not a second one: counted twice it would use up the visit's services and the
    // client would go home without her treatment.
    if (serviceHistory_.empty() || serviceHistory_.back() != info->name) serviceHistory_.push_back(info->name);
    currentService_ = info;
    sequenceStep_ = 0;
    DrawSequenceStep();
    return true;
}

void ZELCustomerGroup::SetCurrentService(const ZELServiceInfo* service)
{
    currentService_ = service;
    if (!service) return;
    servicePropName_ = service->serviceProp;
    newLogic_ = service->newLogic;
}

void ZELCustomerGroup::DrawSequenceStep()
{
    needs_.clear();
    needs_.push_back(ParseItemSequenceToken(currentService_->itemSequence[static_cast<size_t>(sequenceStep_)]));
    if (ZELController* zel = GetZELController()) zel->ReserveOrderProps(needs_);
}

bool ZELCustomerGroup::AdvanceItemSequence()
{
    if (!currentService_) return false;
    const auto count = static_cast<int32_t>(currentService_->itemSequence.size());
    if (count == 0) {
        LOG_MSG(MSG_BADDATA) << "Service " << currentService_->name.GetName() << " has no ItemSequence";
        return false;
    }
    sequenceStep_ = std::clamp(sequenceStep_ + 1, 0, count - 1);
    DrawSequenceStep();
    UpdateOrderBubble();
    return true;
}

std::string ZELCustomerGroup::ParseItemSequenceToken(const num::NamedValue& token)
{
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    auto replaced = [controller](const std::string& name) {
        return controller ? controller->GetReplacementOrderItem(name) : name;
    };
    if (token.name != kOneOf || token.value.empty()) return replaced(token.name.GetName());

    const num::HashedNameList candidates = SplitOneOf(token.value);
    std::vector<std::string> available;
    std::vector<hst::HSTProp*> props;
    auto granted = [this, &props](const num::HashedName& item) {
        props.clear();
        level_->FindPropsGrantingItem(item, props);
        return !props.empty();
    };
    for (const num::HashedName& candidate : candidates) {
        const std::string name = replaced(candidate.GetName());
        const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(name);
        if (!item) continue;
        const bool ok = item->AutoForm.empty() ? granted(item->Name)
                                               : std::all_of(item->AutoForm.begin(), item->AutoForm.end(), granted);
        if (ok) available.push_back(name);
    }
    if (available.empty()) {
        LOG_MSG(MSG_BADDATA) << "ItemSequence for service is broken? : " << num::FormatNamedValue(token)
                             << " or the items are all unavailable.";
        return std::string();
    }
    return available[static_cast<size_t>(num::Rand15()) % available.size()];
}

num::HashedNameList ZELCustomerGroup::SplitOneOf(const std::string& value)
{
    // Blanks separate the candidates: in an ItemSequence a comma would end the token.
    std::string list = value;
    num::ReplaceAll(list, " ", ",");
    num::HashedNameList candidates;
    num::SplitNames(list, candidates);
    return candidates;
}

// ---- Serving -------------------------------------------------------------------------------------

bool ZELCustomerGroup::IsWaitingForStation() const
{
    static const num::HashedName waitAction("wait_service_prop");
    return std::any_of(members_.begin(), members_.end(), [](const Member& member) {
        const hst::HSTAction* current = member.actor ? member.actor->GetCurrentAction() : nullptr;
        return current && current->GetName() == waitAction;
    });
}

bool ZELCustomerGroup::OnClick(hst::HSTProp* prop)
{
    if (!IsWaitingForStation()) return HSTCustomerGroup::OnClick(prop);
    // She is served at the station she waits for, not here: a click that did nothing and said
    // nothing looked lost, so the stylist shrugs once she is done with what she is doing.
    hst::HSTActor* self = level_ ? level_->GetActor(kSelfActor, false) : nullptr;
    if (!self) return true;
    if (hst::HSTAction* shrug = self->AddActions("play_anim[frontface_shrug]", nullptr, true, "ZELCustomerGroup::OnClick")) {
        self->RunActionList({shrug}, self->GetCurrentAction(), "ZELCustomerGroup::OnClick");
    }
    return true;
}

bool ZELCustomerGroup::OnService(hst::HSTActor* clicked)
{
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return false;

    const int32_t slots = controller->CountInventoryItems();
    std::vector<bool> used(static_cast<size_t>(std::max(slots, 0)), false);
    std::vector<std::string> matched;
    for (size_t i = needs_.size(); i-- > 0;) {
        const num::HashedName need(needs_[i]);
        for (int32_t slot = 0; slot < slots; ++slot) {
            const hst::HSTItemInfo* item =
                used[static_cast<size_t>(slot)] ? nullptr : controller->GetInventoryItemInfo(slot);
            if (!item || item->Name.GetHash() != need.GetHash()) continue;
            served_.push_back(needs_[i]);
            if (hst::HSTEventManager* events = level_->GetEventManager()) events->OnService(item, this);
            matched.push_back(needs_[i]);
            needs_.erase(needs_.begin() + static_cast<std::ptrdiff_t>(i));
            used[static_cast<size_t>(slot)] = true;
            break;
        }
    }

    if (matched.empty()) {
        // The hair wash is served at its basin, not from the inventory.
        if (std::find(needs_.begin(), needs_.end(), "env1_wash_hair") != needs_.end()) {
            MarkServed();
            return true;
        }
        // The shrug comes at the client, right after the visit: queued behind the player's later
        // orders it came somewhere else, and she seemed to turn away from the client unserved.
        if (clicked) {
            if (hst::HSTAction* shrug = clicked->AddActions("play_anim[frontface_shrug]", nullptr, true,
                                                             "ZELCustomerGroup::OnService")) {
                clicked->RunActionList({shrug}, clicked->GetCurrentAction(), "ZELCustomerGroup::OnService");
            }
        }
        return false;
    }

    hst::HSTProp* table = GetTableProp();
    for (const std::string& name : matched) {
        if (ZELController::IsKeptPickup(*level_, num::HashedName(name))) continue;
        controller->RemoveInventoryItemByName(name, table);
    }
    UpdateOrderBubble();
    MarkServed();
    if (!needs_.empty()) {
        controller->ResetDeliveriesInARow();
        return true;
    }
    OnFullOrderDelivered(matched.size(), true, "ZELCustomerGroup::OnService");
    return true;
}

bool ZELCustomerGroup::ProvideItemToCustomer(const num::HashedName& item)
{
    if (!level_ || !HasNeed(item.GetHash())) return false;
    std::erase(needs_, item.GetName());
    if (hst::HSTEventManager* events = level_->GetEventManager()) {
        served_.push_back(item.GetName());
        if (const hst::HSTItemInfo* record = hst::HSTItemData::Instance().Find(item)) events->OnService(record, this);
    }
    MarkServed();
    UpdateOrderBubble();
    hst::HSTController* controller = level_->GetController();
    if (!needs_.empty()) {
        if (controller) controller->ResetDeliveriesInARow();
        return true;
    }
    OnFullOrderDelivered(1, false, "ZELCustomerGroup::ProvideItemToCustomer");
    return true;
}

void ZELCustomerGroup::OnFullOrderDelivered(size_t matchedNow, bool checkWholeOrder, const char* source)
{
    hst::HSTController* controller = level_->GetController();
    int32_t sum = 0;
    int32_t liked = 0;
    for (const std::string& name : served_) {
        const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(name);
        if (!item) continue;
        sum += item->ScoreValue;
        if (info_.Likes.ContainsHash(item->Name.GetHash())) ++liked;
    }
    orderValue_ = sum;
    if (controller && checkWholeOrder && matchedNow == served_.size() && served_.size() > 1) {
        controller->AwardFullOrderBonus(*this);
    }
    if (liked > 0) preferredCount_ += liked;
    if (controller) {
        // The run of deliveries in a row waits for the service's mini-game: a skip is no win.
        const float seconds = level_->GetNow() - orderStartTime_;
        if (!takeout_ && logic_ && PlaysMinigame(logic_->OnWorking)) {
            heldDelivery_ = true;
            heldSeconds_ = seconds;
        } else {
            controller->OnOrderDelivered(*this, seconds);
        }
    }

    hst::HSTProp* table = GetTableProp();
    hst::HSTActor* self = level_->GetActor(kSelfActor, false);
    for (size_t i = 0; i < members_.size(); ++i) {
        hst::HSTActor* member = members_[i].actor;
        if (!member) continue;
        member->ClearActionQueue();
        member->AddActions(logic_ ? logic_->OnFullOrderDelivered : std::string(), table, false, source);
        if (i == 0 && self) {
            // After the player's current actions, so that the look of the last service lasts
            // until the player has finished serving.
            auto* clear = new hst::HSTActionCallback(nullptr, &ClearLastServed, static_cast<int32_t>(GetSerial()),
                                                     self, nullptr);
            if (hst::HSTAction* current = self->GetCurrentAction()) {
                self->AppendToActionSet(current->GetNext(), clear, source);
            } else {
                QueueCallbackSet(self, clear, source);
            }
        }
    }
    if (takeout_) {
        OnWorkComplete(GetLeader(), nullptr, 0);
        return;
    }
    for (Member& member : members_) {
        if (!member.actor) continue;
        member.actor->AddActions(logic_ ? logic_->OnWorking : std::string(), table, false, source);
        QueueCallbackSet(member.actor, new hst::HSTActionCallback(this, &ShowFinalSpriteCB, 0, member.actor, nullptr),
                         "HSTCustomerGroup::OnWorkCompleteNonTakeout");
    }
}

void ZELCustomerGroup::SettleHeldDelivery(bool played)
{
    if (!heldDelivery_) return;
    heldDelivery_ = false;
    hst::HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return;
    if (played) {
        controller->OnOrderDelivered(*this, heldSeconds_);
        return;
    }
    // Counted as the first of a run, so that only the quick delivery pays, and the run ends.
    controller->ResetDeliveriesInARow();
    controller->OnOrderDelivered(*this, heldSeconds_);
    controller->ResetDeliveriesInARow();
}

// ---- Patience ------------------------------------------------------------------------------------

// The group ticks as the framework's does: a new group state is announced once, by SyncState.
// Announcing it a second time would make a second payment bubble and count a finished group
// twice towards the day's event goal.
// A lone seated customer's order bubble stays above her (the framework's), not beside her: in
// the salon the place beside a chair holds its station's tool (the scissors, the dryer), and a
// bubble there hid the very thing the player had to click.

bool ZELCustomerGroup::IsAnyMemberWaiting() const
{
    const auto* level = dynamic_cast<const ZELLevel*>(level_);
    if (level && level->IsPatiencePaused()) return false;
    return HSTCustomerGroup::IsAnyMemberWaiting();
}

float ZELCustomerGroup::PatienceDrainRate() const
{
    return g_PatienceDrainFactor;
}

void ZELCustomerGroup::OnPatienceHeartsChanged(int32_t oldHearts, int32_t newHearts)
{
    if (newHearts == 0) {
        PlaySound("customer_becomes_angry");
        SetMembersState("angry");
    } else if (oldHearts <= info_.LowPatienceThreshold) {
        SetMembersState(std::string());
    }
}
