/*
 * Runs a party of customers from its entry to its leaving: picks actors and a table or a place in
 * the queue, draws an order, and then counts patience down. Init sets this up and must succeed
 * before Tick is of use. Members carry their own states; SyncState moves the group to a state once
 * its members agree on it, and OnGroupStateChanged carries out what that state brings, such as
 * bubbles, items on the table and walking out. When patience is gone, Tick sets the members to
 * failure, which the next Tick turns into the group's state.
 */
#include "hst/world/hst_customer.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.h"
#include "core/constants.h"
#include "core/global_constants.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "graphics/graphics.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/interface/hst_bubble.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"

namespace hst {

namespace {

// A heart is a fifth of the patience, in single precision: 0.4 left is 2 hearts, not 3.
constexpr float kGroupHeartFraction = 0.2f;

// Any difficulty outside 0 to 2 gets the hard scale back with known set to false, so the caller
// has to look at known before using it.
float GroupDifficultyScale(int32_t difficulty, bool& known)
{
    // Read once each and kept.
    static const float easy = script::ScriptConstants::Get("DIFFICULTY_EASY_SCALE_PATIENCE", 1.2f);
    static const float normal = script::ScriptConstants::Get("DIFFICULTY_NORMAL_SCALE_PATIENCE", 1.0f);
    static const float hard = script::ScriptConstants::Get("DIFFICULTY_HARD_SCALE_PATIENCE", 0.8f);
    known = difficulty >= 0 && difficulty <= 2;
    return difficulty == 0 ? easy : difficulty == 1 ? normal : hard;
}

// Seats in this state take nobody.
const num::HashedName kGroupUnusableSeat("unusable_seat");
const num::HashedName kGroupQueueSpot("QUEUE_SPOT");
// Tables being cleaned or waiting for it take no new group.
constexpr const char* kGroupBusyTableStates = "dirty,cleaning";
// Members enter one after another.
constexpr float kGroupEntryDelay = 0.5f;

// Not owned: the destructor of the group clears it, so the pointer does not outlive the group.
HSTCustomerGroup* g_lastServedGroup = nullptr;
float g_lastServedTime = 0.0f;

// The free seat nearest the front (largest row), the earlier one on a tie; the first seat when
// none is beyond row 0.
HSTProp* GroupChooseSeat(const HSTTableGroup& tables, const std::vector<HSTCustomerGroup::Member>& members)
{
    HSTProp* best = nullptr;
    int32_t bestRow = 0;
    for (HSTProp* seat : tables.seats) {
        if (!seat || seat->GetState() == kGroupUnusableSeat) continue;
        const bool held = std::any_of(members.begin(), members.end(),
                                      [seat](const HSTCustomerGroup::Member& m) { return m.seat == seat; });
        // Seats in rows 3, 5 and 5 go out as the second, the third and then the first: a tie does
        // not replace the earlier seat, and a held one is passed over.
        if (held || seat->GetTileY() <= bestRow) continue;
        best = seat;
        bestRow = seat->GetTileY();
    }
    if (!best && !tables.seats.empty()) best = tables.seats.front();
    return best;
}

// An actor of a record picked at random, placed on the tile; null (nothing left behind) when
// it cannot be made.
// A party's members look apart: a draw that repeats an earlier member's record moves on to the
// next record nobody of the party wears yet, while there is one. One draw a member either way.
HSTActor* GroupCreateActor(HSTLevel* level, const std::vector<const HSTActorInfo*>& records, int32_t x, int32_t y,
                           const std::vector<HSTCustomerGroup::Member>& party = {})
{
    // An actor wears a record when its data text equals the record's name, the text passed to
    // CreateFromName below.
    const auto worn = [&party](const HSTActorInfo* info) {
        for (const auto& member : party) {
            if (member.actor && member.actor->GetData() == info->Name.GetName()) return true;
        }
        return false;
    };
    // The records must not be empty, as the modulo would divide by zero. With four records, a draw
    // of 2 and records 2 and 3 worn, step 1 finds 3 worn, step 2 takes 0, and the loop ends
    // because 0 is not worn. With all four worn the draw stands.
    const size_t drawn = static_cast<size_t>(num::Rand15()) % records.size();
    const HSTActorInfo* record = records[drawn];
    for (size_t step = 1; step < records.size() && worn(record); ++step) {
        if (!worn(records[(drawn + step) % records.size()])) record = records[(drawn + step) % records.size()];
    }
    HSTObj* obj = HSTObj::CreateFromName("actor", level, record->Name.GetName());
    if (!obj) return nullptr;
    auto* actor = obj->IsActor() ? dynamic_cast<HSTActor*>(obj) : nullptr;
    if (!actor) {
        delete obj;
        return nullptr;
    }
    actor->SetTile(x, y);
    return actor;
}

} // namespace

bool HSTTableGroup::HasSeatAtTile(int32_t x, int32_t y) const
{
    for (HSTProp* seat : seats) {
        HSTPropLogic* logic = seat ? seat->GetLogic() : nullptr;
        if (!logic) continue;
        // The offset packs two signed bytes, x above y: 0xFF01 means dx -1 and dy 1. Without the
        // int8_t casts 0xFF would read as 255.
        const int32_t offset = logic->GetUseTileOffset();
        const int32_t dx = static_cast<int8_t>((offset >> 8) & 0xFF);
        const int32_t dy = static_cast<int8_t>(offset & 0xFF);
        if (seat->GetTileX() + dx == x && seat->GetTileY() + dy == y) return true;
    }
    return false;
}

HSTCustomerGroup::HSTCustomerGroup(HSTLevel* level) : level_(level), state_("START")
{
    if (Graphics* graphics = Graphics::GetInstance()) maskShader_ = graphics->GetShaderPackage("mask_render");
}

HSTCustomerGroup::~HSTCustomerGroup()
{
    delete bubble_;
    if (g_lastServedGroup == this) {
        g_lastServedGroup = nullptr;
        g_lastServedTime = 0.0f;
    }
}

HSTCustomerGroup* HSTCustomerGroup::GetLastServed()
{
    return g_lastServedGroup;
}

float HSTCustomerGroup::GetLastServedTime()
{
    return g_lastServedTime;
}

void HSTCustomerGroup::SetLastServed(HSTCustomerGroup* group, float time)
{
    g_lastServedGroup = group;
    g_lastServedTime = time;
}

// The order of steps matters: the members exist before the order is drawn, because their number
// goes into GetOrder, and upgrades and difficulty change info_ before the patience is taken from
// it. On failure noRoom_ is set where the reason was the lack of a table or of a place in the
// queue.
bool HSTCustomerGroup::Init(const std::string& name, const std::string& serviceProp)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return false;
    serviceProp_ = num::HashedName(serviceProp);
    MarkMembersForRemoval();
    const HSTCustomerGroupInfo* info = HSTCustomerGroupData::Instance().Find(name);
    if (!info) {
        LOG_MSG(MSG_BADDATA) << "Invalid customer group " << name;
        return false;
    }
    info_ = *info;
    const num::IndexedName* logicName = info_.Logic.PickWeightedRandom();
    const std::string logicText = logicName ? logicName->name.GetName() : std::string();
    const HSTCustomerLogicInfo* logic = HSTCustomerLogicData::Instance().Find(logicText);
    if (!logic) {
        LOG_MSG(MSG_BADDATA) << "Invalid customer logic " << logicText << " in group " << name;
        return false;
    }
    logic_ = logic;
    typeName_ = name;

    std::vector<const HSTActorInfo*> records;
    std::vector<std::string> actorNames;
    for (const num::HashedName& actorName : info_.Actors) {
        actorNames.push_back(actorName.GetName());
        if (const HSTActorInfo* record = HSTActorData::Instance().Find(actorName)) records.push_back(record);
    }
    if (records.empty()) {
        LOG_MSG(MSG_BADDATA) << "No valid actors found in set: " << num::Join(actorNames, ", ")
                             << " in Customer Group " << name;
        return false;
    }

    tableGroup_ = nullptr;
    std::vector<HSTProp*> props;
    level_->FindProps(serviceProp_, props);
    if (props.empty()) {
        LOG_MSG(MSG_BADDATA) << "No valid ServiceProps for customer group " << name;
        return false;
    }
    HSTPropLogic* propLogic = props.front()->GetLogic();
    takeout_ = propLogic && propLogic->IsTakeout();
    if (!(takeout_ ? InitTakeout(records) : InitSeating(records))) return false;

    // From here on a failure leaves members and maybe a table behind: both go back.
    auto giveUp = [this] {
        MarkMembersForRemoval();
        members_.clear();
        if (tableGroup_) ReleaseTable();
        tableGroup_ = nullptr;
        return false;
    };
    // A seated group orders as its own table, not as the first prop of the name; a takeout group
    // has no table and uses that first prop.
    HSTProp* serviceAt = nullptr;
    if (tableGroup_) {
        serviceAt = tableGroup_->table;
    } else {
        props.clear();
        level_->FindProps(serviceProp_, props);
        if (props.empty()) return giveUp();
        serviceAt = props.front();
    }
    // Bought upgrades: the station's own effect first, then those of the whole salon. The
    // group's copy of its record changes, never the table.
    if (serviceAt) HSTUpgradeSystem::Instance().ApplyLocalEffects(info_, serviceAt->GetLocalEffectName());
    HSTUpgradeSystem::Instance().ApplyCustomerEffects(info_);
    const num::HashedName serviceName = serviceAt && serviceAt->GetInfo() ? serviceAt->GetInfo()->Name : serviceProp_;
    controller->GetOrder(info_, serviceName, static_cast<int32_t>(members_.size()), needs_, providedItems_, -1);
    if (needs_.empty()) {
        LOG_MSG(MSG_BADDATA) << "No valid orders for customer " << name << " with prop " << serviceName.GetName();
        return giveUp();
    }
    // Has to come before the next two lines, as it scales WaitCycle. With the default hard scale a
    // cycle of 60 becomes 48, and a starting patience of 0.5 then leaves 24 seconds, shown as 3
    // hearts.
    ApplyDifficulty(level_->GetDifficulty());
    patience_.duration = patience_.remaining = info_.WaitCycle;
    patience_.remaining = controller->GetStartingPatience() * info_.WaitCycle;
    // Taken now so that the first Tick does not report the starting level as a change and play a
    // sound for it.
    lastHearts_ = GetPatienceHearts();
    orderValue_ = 0;
    preferredCount_ = 0;
    controller->CountGroupEntered();
    return true;
}

// Claims a free table and brings the party to it. The drawn size is cut to the table's seats: 4
// drawn for a table with 2 seats gives 2 members.
bool HSTCustomerGroup::InitSeating(const std::vector<const HSTActorInfo*>& records)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller || records.empty()) return false;
    int32_t size = num::GetRandom().RangeInt(info_.MinSize, info_.MaxSize);
    num::HashedNameList busy;
    num::SplitNames(kGroupBusyTableStates, busy);
    HSTTableGroup* tables = controller->FindFreeTableGroup(info_.MinSize, info_.MaxSize, serviceProp_, busy);
    if (!tables) {
        noRoom_ = true;
        return false;
    }
    tableGroup_ = tables;
    if (size <= 0) size = 1;
    size = std::min(size, static_cast<int32_t>(tables->seats.size()));
    tables->inUse = true;
    int32_t x = 0;
    int32_t y = 0;
    level_->GetRandomSpawnTile(x, y);
    for (int32_t k = 0; k < size; ++k) {
        HSTActor* actor = GroupCreateActor(level_, records, x, y, members_);
        if (!actor) continue;
        if (k > 0) actor->SetStartDelay(static_cast<float>(k) * kGroupEntryDelay);
        HSTProp* seat = GroupChooseSeat(*tables, members_);
        // The start list works on the member's own seat, the arrival list on the shared table, and
        // they are queued in the order in which they are to run.
        actor->AddActions(logic_ ? logic_->OnStart : std::string(), seat, false, "hst::HSTCustomerGroup::InitSeating");
        actor->AddActions(logic_ ? logic_->OnArrive : std::string(), tables->table, false,
                          "hst::HSTCustomerGroup::InitSeating");
        level_->AddObject(actor);
        // Added before the next turn of the loop, because GroupChooseSeat and the look-alike test
        // read members_ to see what is taken.
        members_.push_back({actor, num::HashedName("new"), seat});
    }
    return !members_.empty();
}

// A takeout group is one actor without table or seat, sent off with the takeout start list.
bool HSTCustomerGroup::InitTakeout(const std::vector<const HSTActorInfo*>& records)
{
    if (!level_ || records.empty()) return false;
    int32_t x = 0;
    int32_t y = 0;
    level_->GetRandomSpawnTile(x, y);
    HSTActor* actor = GroupCreateActor(level_, records, x, y);
    if (!actor) return false;
    const HSTWP* spot = level_->FindLeastBusyQueue(kGroupQueueSpot, false);
    const HSTStageInfo* stage = level_->GetStage();
    // Without a stage the limit is the default of a fresh stage record. With a limit of 5, a queue
    // that holds 5 already refuses.
    const int32_t maxQueue = stage ? stage->MaxQueue : HSTStageInfo().MaxQueue;
    if (!spot || static_cast<int64_t>(spot->GetOccupants().size()) >= maxQueue) {
        noRoom_ = spot != nullptr;
        // The actor has not been added to the level yet, so it has to be deleted here.
        delete actor;
        return false;
    }
    actor->AddActions(logic_ ? logic_->OnStartTakeout : std::string(), nullptr, false,
                      "hst::HSTCustomerGroup::InitTakeout");
    level_->AddObject(actor);
    members_.push_back({actor, num::HashedName("new"), nullptr});
    return true;
}

// Multiplies in place, so a second call scales again: 60 at 0.8 gives 48, then 38.4. An unknown
// difficulty leaves the cycle alone.
void HSTCustomerGroup::ApplyDifficulty(int32_t difficulty)
{
    bool known = false;
    const float scale = GroupDifficultyScale(difficulty, known);
    if (known) info_.WaitCycle *= scale;
}

void HSTCustomerGroup::Tick(float frameTime)
{
    stateTime_ += frameTime;
    if (bubble_) {
        math::Vec2 anchor;
        GetBubbleAnchor(anchor, false);
        // The anchor is in level coordinates: taking off the camera offset and multiplying by the
        // zoom gives the screen position that BubbleContainsPoint is tested against.
        bubble_->anchor = (anchor - level_->GetCameraOffset()) * level_->GetZoom();
        bubble_->scale = level_->GetZoom();
        bubble_->Tick(frameTime);
        bubble_->SetHearts(GetPatienceHearts(), GetHeartTimeLeft());
        if (bubble_->IsFinished()) SetBubble(nullptr);
    }
    SyncState();
    // Paid is paid: a client whose coins are still on their way does not give up over them.
    if (!HasPaid() && (IsAnyMemberWaiting() || GetPatienceHearts() < 1)) {
        // Run out is run out: the patience stays at 0 rather than counting on below it.
        const float before = patience_.remaining;
        patience_.remaining = std::max(0.0f, patience_.remaining - frameTime * PatienceDrainRate());
        waitedTime_ += before - patience_.remaining;
        // Only the members change here; the group's own state, and with it the failure actions and
        // the release of the table, follows in the next SyncState. The closing bubble stays until
        // it reports that it is finished.
        if (GetPatienceHearts() < 1) {
            ResetMemberStates("failure");
            CloseBubble();
        }
    }
    // Compared once at the end of the tick, so a fall of several hearts is one change, and hearts
    // given by AddPatience between ticks are noticed here as well.
    const int32_t hearts = GetPatienceHearts();
    if (hearts != lastHearts_) {
        OnPatienceHeartsChanged(lastHearts_, hearts);
        lastHearts_ = hearts;
    }
}

void HSTCustomerGroup::MarkMembersForRemoval()
{
    for (Member& member : members_) {
        if (member.actor) member.actor->SetRemovalMark(true);
    }
}

void HSTCustomerGroup::AddMember(HSTActor* actor, HSTProp* seat)
{
    if (actor && !HasMember(actor)) members_.push_back({actor, num::HashedName("new"), seat});
}

void HSTCustomerGroup::ForgetMember(const HSTObj* object)
{
    std::erase_if(members_, [object](const Member& m) { return static_cast<const HSTObj*>(m.actor) == object; });
}

bool HSTCustomerGroup::HasMember(const HSTActor* actor) const
{
    return std::any_of(members_.begin(), members_.end(), [actor](const Member& m) { return m.actor == actor; });
}

bool HSTCustomerGroup::IsAnyMemberHighlighted() const
{
    return std::any_of(members_.begin(), members_.end(),
                       [](const Member& m) { return m.actor && m.actor->IsHighlighted(); });
}

void HSTCustomerGroup::SetMemberState(const HSTActor* actor, const std::string& name)
{
    for (Member& member : members_) {
        if (member.actor == actor) {
            member.state = num::HashedName(name);
            return;
        }
    }
}

num::HashedName HSTCustomerGroup::GetMemberState(const HSTActor* actor) const
{
    for (const Member& member : members_) {
        if (member.actor == actor) return member.state;
    }
    return {};
}

// Sets the members only; the timer restarts now, and again if SyncState then moves the group to
// another state.
void HSTCustomerGroup::ResetMemberStates(const std::string& name)
{
    stateTime_ = 0.0f;
    for (Member& member : members_) member.state = num::HashedName(name);
}

const num::HashedName& HSTCustomerGroup::SyncState()
{
    if (members_.empty()) return state_;
    const num::HashedName& first = members_.front().state;
    const bool agree =
        std::all_of(members_.begin(), members_.end(), [&first](const Member& m) { return m.state == first; });
    if (agree && first != state_) {
        // Copied before the call: the handler may clear members_, and first refers into it, so the
        // handler is given state_ instead.
        state_ = first;
        OnGroupStateChanged(state_);
    }
    return state_;
}

// Called by SyncState with a reference to state_ after a change. The branches exclude each other,
// and a state not listed here only restarts the timer.
void HSTCustomerGroup::OnGroupStateChanged(const num::HashedName& state)
{
    stateTime_ = 0.0f;
    HSTProp* table = GetTableProp();
    if (state == constants::kGroupWaiting) {
        if (!providedItems_.empty() && table) table->AttachItem(providedItems_.front());
        UpdateOrderBubble();
        if (!needs_.empty()) orderStartTime_ = level_->GetNow();
        // The player cannot see what to bring: the patience runs out unseen.
        if (!bubble_) {
            LOG_MSG(MSG_WARNING) << "Customer group " << typeName_ << " waits without an order bubble (needs: "
                                 << (needs_.empty() ? std::string("none") : num::Join(needs_, ", ")) << ")"
                                 << DescribeMembers();
        }
    } else if (state == constants::kGroupWaitingToPay) {
        SetBubble(HSTConfig::Instance().CreateBubble(level_));
        if (bubble_) {
            bubble_->ShowPayment(preferredCount_ > 0, true);
            bubble_->SetHearts(GetPatienceHearts(), GetHeartTimeLeft());
        }
    } else if (state == constants::kGroupWorking) {
        if (table) table->AttachItem(nullptr);
    } else if (state == constants::kGroupPaid) {
        // Paid: the payment bubble goes, or the group walks out still asking to pay.
        CloseBubble();
        // The till takes a group that is still on its way there as well: she leaves from
        // where she stands, without walking on to the line and waiting to pay again.
        static const num::HashedName kPaying("paying");
        static const num::HashedName kCashout("go_cashier_cashout");
        static const num::HashedName kToCashier("go_cashier");
        HSTActor* leader = members_.empty() ? nullptr : members_.front().actor;
        HSTAction* action = leader ? leader->GetCurrentAction() : nullptr;
        if (action && (action->GetName() == kPaying || action->GetName() == kCashout ||
                       action->GetName() == kToCashier)) {
            action->MarkInterrupted();
            // The rest of the walk's list (the till's tip, the wait to pay) is for a group
            // that has still to pay.
            if (HSTAction* rest = action->GetNext()) {
                // Cut off first, so the current action no longer points at the actions about to be
                // removed.
                action->SetNext(nullptr);
                leader->RemoveActionSet(rest);
            }
            // The cash-register sign of a full line goes with the walk.
            if (action->GetName() != kPaying) leader->RemoveOrderBubble();
        }
    } else if (state == constants::kGroupDone) {
        // Told first, while the group still has its members and its table to look at.
        if (HSTEventManager* events = level_ ? level_->GetEventManager() : nullptr) events->OnCustomerGroupDone(this);
        MarkMembersForRemoval();
        members_.clear();
        DropPlayerVisits();
        tableGroup_ = nullptr;
    } else if (state == constants::kGroupFailure) {
        if (!orderShown_ && !takeout_) {
            LOG_MSG(MSG_WARNING) << "Customer group " << typeName_ << " gave up without its order ever shown"
                                 << DescribeMembers();
        }
        // Each member's queue is emptied and refilled with the failure list, aimed at the group's
        // table, so tableGroup_ still has to be set here for a seated group.
        SetCustomerActions(logic_ ? logic_->OnFailure : std::string());
        SetBubble(nullptr);
        // She walks out: the player's walks to her seat are no longer wanted.
        DropPlayerVisits();
        if (tableGroup_ && level_->GetController()) ReleaseTable();
    }
}

// With a threshold of 2, a fall from 3 to 2 turns the members agitated, from 2 to 1 or from 3 to 1
// angry, and from 1 to 0 changes nothing more. A rise from 2 to 3 clears the state with an empty
// name.
void HSTCustomerGroup::OnPatienceHeartsChanged(int32_t oldHearts, int32_t newHearts)
{
    const int32_t threshold = info_.LowPatienceThreshold;
    if (newHearts == threshold) {
        PlaySound("customer_becomes_annoyed");
        SetMembersState("agitated");
    } else if (newHearts < threshold && oldHearts >= threshold) {
        PlaySound("customer_becomes_angry");
        SetMembersState("angry");
    } else if (newHearts > threshold && oldHearts <= threshold) {
        SetMembersState(std::string());
    }
}

void HSTCustomerGroup::PlaySound(const std::string& name)
{
    if (audio::AudioManager::Exists()) audio::AudioManager::GetInstance().PlaySound(name, false);
}

void HSTCustomerGroup::SetMembersState(const std::string& name)
{
    for (Member& member : members_) {
        if (member.actor) member.actor->SetState(name);
    }
}

// Builds the tail of a log line with one part per member, opened by a semicolon, such as "; guest
// waiting at 3,4 doing nothing". A missing actor shows as "?" with "-" for its place.
std::string HSTCustomerGroup::DescribeMembers() const
{
    std::string out;
    for (const Member& member : members_) {
        const HSTAction* action = member.actor ? member.actor->GetCurrentAction() : nullptr;
        out += "; " + (member.actor ? member.actor->GetData() : std::string("?")) + " " + member.state.GetName() +
               " at " + (member.actor ? std::to_string(member.actor->GetTileX()) + "," +
                                            std::to_string(member.actor->GetTileY())
                                      : std::string("-")) +
               " doing " + (action ? action->GetName().GetName() : std::string("nothing"));
    }
    return out;
}

// The table prop becomes the list's object; a takeout group has no table and passes null.
void HSTCustomerGroup::QueueOnMember(HSTActor* actor, const std::string& list, const char* source)
{
    if (actor) actor->AddActions(list, GetTableProp(), false, source);
}

int32_t HSTCustomerGroup::SetCustomerActions(const std::string& actions)
{
    for (Member& member : members_) {
        if (!member.actor) continue;
        member.actor->ClearActionQueue();
        QueueOnMember(member.actor, actions, "hst::HSTCustomerGroup::SetCustomerActions");
    }
    return static_cast<int32_t>(members_.size());
}

// Looks only at the action a member is running now; one member that waits for service is enough to
// start the drain in Tick.
bool HSTCustomerGroup::IsAnyMemberWaiting() const
{
    return std::any_of(members_.begin(), members_.end(), [](const Member& m) {
        const HSTAction* action = m.actor ? m.actor->GetCurrentAction() : nullptr;
        return action && action->IsWaitingForService();
    });
}

// The test on state_ lets the report through only while the group still counts as waiting to pay,
// so a member that pays after SyncState has moved the group on does not report again.
void HSTCustomerGroup::OnMemberStateChanged(const num::HashedName& state)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    // The group state follows its members on the next tick: a group whose patience ran out
    // earlier in this frame still reads as waiting to pay, but it has given up.
    if (controller && state == constants::kGroupPaid && state_ == constants::kGroupWaitingToPay &&
        GetPatienceHearts() >= 1)
        controller->OnGroupReachedRegister(*this);
}

// Three signs count because they need not appear together: the group state follows its members on
// a tick, one paid member is enough, and a group in the controller's payment queue counts whatever
// its states.
bool HSTCustomerGroup::HasPaid() const
{
    if (state_ == constants::kGroupPaid) return true;
    const bool memberPaid = std::any_of(members_.begin(), members_.end(), [](const Member& m) {
        return m.state == constants::kGroupPaid || m.state == constants::kGroupPaidComplete;
    });
    if (memberPaid) return true;
    const HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (!controller) return false;
    const std::vector<HSTCustomerGroup*>& paying = controller->GetPaymentQueue();
    return std::find(paying.begin(), paying.end(), this) != paying.end();
}

// Answers true for any state outside this list, so a new state in which the group must be left
// alone has to be added here.
bool HSTCustomerGroup::CanBeServed() const
{
    for (const num::HashedName* busy : {&constants::kGroupWorking, &constants::kGroupWaitingToPay,
                                        &constants::kGroupWaitingInQueue, &constants::kGroupPaid,
                                        &constants::kGroupFailure}) {
        if (state_ == *busy) return false;
    }
    return true;
}

HSTProp* HSTCustomerGroup::GetTableProp() const
{
    return tableGroup_ ? tableGroup_->table : nullptr;
}

// Gives the table back but keeps tableGroup_; a caller that wants the link gone clears it itself,
// as giveUp in Init does. Does nothing without a controller.
void HSTCustomerGroup::ReleaseTable()
{
    if (!tableGroup_) return;
    if (level_ && level_->GetController()) {
        RestartTimer(tableGroup_);
        if (tableGroup_->table) tableGroup_->table->AttachItem(nullptr);
    }
}

// With claim the table is marked as in use and the members take its seats in list order; members
// beyond the last seat keep the one they had. Without claim neither the mark nor the seats change.
void HSTCustomerGroup::SetTable(HSTTableGroup* group, bool claim)
{
    // Done while tableGroup_ still names the old table; setting the same table again leaves the
    // visits alone.
    if (group != tableGroup_) DropPlayerVisits();
    RestartTimer(tableGroup_);
    tableGroup_ = group;
    if (!claim || !group) return;
    group->inUse = true;
    for (size_t i = 0; i < members_.size() && i < group->seats.size(); ++i) members_[i].seat = group->seats[i];
}

// Rounds a started heart up: 0.5 left is 2.5 fifths and shows 3 hearts, and 0 shows none.
int32_t HSTCustomerGroup::GetPatienceHearts() const
{
    const float left = 1.0f - patience_.GetProgress();
    // A whole number of hearts left must not round up to one more (0.4 / 0.2 is 2.0000002).
    const auto hearts = static_cast<int32_t>(std::ceil(left / kGroupHeartFraction - 1e-4f));
    return std::clamp(hearts, 0, kMaxHearts);
}

// The time left in the heart now running out: with a cycle of 50 and 0.5 left, two whole hearts go
// off and 0.1 remains, which is about 5 seconds.
float HSTCustomerGroup::GetHeartTimeLeft() const
{
    const float left = 1.0f - patience_.GetProgress();
    return info_.WaitCycle * std::fmod(left, kGroupHeartFraction);
}

// Works on the patience rounded to half hearts. With 0.5 left, halves is 5 and base is 0.5: one
// heart gives 0.7, while 0 fills up the started heart, giving 3 fifths or 0.6. The clamp stops a
// nearly full group at 1, and a negative count takes hearts away down to 0.
void HSTCustomerGroup::AddPatience(int32_t hearts)
{
    const float left = 1.0f - patience_.GetProgress();
    const float halves = std::trunc(2.0f * (left / kGroupHeartFraction) + 0.5f);
    const float base = halves * 0.1f;
    float wanted = hearts == 0 ? std::ceil(base * 5.0f) * kGroupHeartFraction
                               : static_cast<float>(hearts) * kGroupHeartFraction + base;
    wanted = std::clamp(wanted, 0.0f, 1.0f);
    patience_.remaining = info_.WaitCycle * wanted;
    if (bubble_) bubble_->SetHearts(GetPatienceHearts(), GetHeartTimeLeft());
}

bool HSTCustomerGroup::IsPatienceLow() const
{
    return GetPatienceHearts() <= info_.LowPatienceThreshold;
}

bool HSTCustomerGroup::HasNeed(int32_t itemHash) const
{
    if (itemHash == -1) return false;
    return std::any_of(needs_.begin(), needs_.end(),
                       [itemHash](const std::string& need) { return num::HashedName(need).GetHash() == itemHash; });
}

bool HSTCustomerGroup::HasNeed(const std::string& itemName) const
{
    return std::find(needs_.begin(), needs_.end(), itemName) != needs_.end();
}

bool HSTCustomerGroup::OwnsProp(const HSTProp* prop) const
{
    // A group that left its table owns nothing, not even the seats its members last had.
    if (!prop || !tableGroup_) return false;
    if (tableGroup_->table == prop) return true;
    if (std::find(tableGroup_->seats.begin(), tableGroup_->seats.end(), prop) != tableGroup_->seats.end()) return true;
    // Props of one named group belong together; the default group links nothing.
    static const num::HashedName kDefaultGroup("GroupA");
    // Beyond the table and its seats, a prop counts when it shares the table's group name, unless
    // that name is empty or GroupA.
    const num::HashedName group(prop->GetGroupName());
    return !group.IsEmpty() && group != kDefaultGroup && tableGroup_->table &&
           num::HashedName(tableGroup_->table->GetGroupName()) == group;
}

void HSTCustomerGroup::SetBubble(HSTBubble* bubble)
{
    // Without this test, handing in the current bubble would delete it and keep the dead pointer.
    if (bubble == bubble_) return;
    delete bubble_;
    bubble_ = bubble;
}

// Only starts the closing; Tick deletes the bubble once it reports that it is finished.
void HSTCustomerGroup::CloseBubble()
{
    if (bubble_) bubble_->SetState(HSTBubble::kStateClosing);
}

bool HSTCustomerGroup::BubbleContainsPoint(const math::Vec2& screenPoint) const
{
    return bubble_ && bubble_->HitTest(screenPoint);
}

} // namespace hst
