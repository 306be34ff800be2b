/*
 * Drives a customer group's state and patience. Init copies the group's record, scales its wait
 * and fills the patience, so it has to succeed before Tick can count down. Each Tick ages the
 * bubble, merges the members' states into the group state, drains the patience while someone waits
 * and reports a change in hearts. Member states are written singly or all together, and the group
 * state follows once they agree. Actors, props and the table are borrowed pointers, while the
 * bubble is owned.
 */
#include "hst/hst_customer.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"
#include "core/log.h"
#include "hst/hst_actor.h"
#include "hst/hst_bubble.h"
#include "hst/hst_level.h"
#include "hst/hst_prop.h"

namespace hst {

namespace {

// A heart is a fifth of the patience, in single precision: 0.4 left is 2 hearts, not 3.
constexpr float kGroupHeartFraction = 0.2f;

float GroupDifficultyScale(int32_t difficulty, bool& known)
{
    // Read once each and kept.
    static const float easy = script::ScriptConstants::Get("DIFFICULTY_EASY_SCALE_PATIENCE", 1.2f);
    static const float normal = script::ScriptConstants::Get("DIFFICULTY_NORMAL_SCALE_PATIENCE", 1.0f);
    static const float hard = script::ScriptConstants::Get("DIFFICULTY_HARD_SCALE_PATIENCE", 0.8f);
    // Any other difficulty still returns the hard scale, so the caller must check known first: 3
    // gives the hard value with known false.
    known = difficulty >= 0 && difficulty <= 2;
    return difficulty == 0 ? easy : difficulty == 1 ? normal : hard;
}

} // namespace

void ReleaseTableGroup(HSTTableGroup& group, float now)
{
    group.inUse = false;
    group.releaseTime = now;
}

HSTCustomerGroup::HSTCustomerGroup(HSTLevel* level) : level_(level), state_("START") {}

HSTCustomerGroup::~HSTCustomerGroup()
{
    delete bubble_;
}

bool HSTCustomerGroup::Init(const std::string& name, const std::string& serviceProp)
{
    if (!level_ || !level_->GetController()) return false;
    serviceProp_ = num::HashedName(serviceProp);
    // The service prop and these removal marks are set before the lookups, so they stand even when
    // Init returns false.
    for (Member& member : members_) {
        if (member.actor) member.actor->SetRemovalMark(true);
    }
    const HSTCustomerGroupInfo* info = HSTCustomerGroupData::Instance().Find(name);
    if (!info) {
        LOG_MSG(MSG_BADDATA) << "Invalid customer group " << name;
        return false;
    }
    // A copy, because ApplyDifficulty multiplies WaitCycle in place; scaling the table's own
    // record would compound with each group.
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
    // Must come before the patience is filled: a wait of 50 at scale 1.2 starts at 60.
    ApplyDifficulty(level_->GetDifficulty());
    patience_.duration = patience_.remaining = info_.WaitCycle;
    lastHearts_ = GetPatienceHearts();
    orderValue_ = 0;
    preferredCount_ = 0;
    return true;
}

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
        bubble_->Tick(frameTime);
        if (bubble_->IsFinished()) SetBubble(nullptr);
    }
    SyncState();
    // Zero hearts enter here even when no one waits, so the members are held in failure on each
    // tick; the group state takes it over at the next SyncState.
    if (IsAnyMemberWaiting() || GetPatienceHearts() < 1) {
        // Run out is run out: the patience stays at 0 rather than counting on below it.
        const float before = patience_.remaining;
        patience_.remaining = std::max(0.0f, patience_.remaining - frameTime);
        waitedTime_ += before - patience_.remaining;
        if (GetPatienceHearts() < 1) {
            ResetMemberStates("failure");
            CloseBubble();
        }
    }
    const int32_t hearts = GetPatienceHearts();
    if (hearts != lastHearts_) {
        OnPatienceHeartsChanged(lastHearts_, hearts);
        lastHearts_ = hearts;
    }
}

void HSTCustomerGroup::AddMember(HSTActor* actor, HSTProp* seat)
{
    // Null and repeated actors are dropped; a repeat keeps its first state and seat.
    if (actor && !HasMember(actor)) members_.push_back({actor, num::HashedName("new"), seat});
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
    // One member out of step holds the group back at its old state. The new state is stored before
    // the hook runs, so an override already sees it through GetState.
    if (agree && first != state_) {
        state_ = first;
        OnGroupStateChanged(state_);
    }
    return state_;
}

void HSTCustomerGroup::OnGroupStateChanged(const num::HashedName&)
{
    stateTime_ = 0.0f;
}

// The small amount taken off before ceil also makes a remainder under 0.00002 of the wait count as
// 0 hearts, so Tick fails the group just before the counter is empty.
int32_t HSTCustomerGroup::GetPatienceHearts() const
{
    const float left = 1.0f - patience_.GetProgress();
    // A whole number of hearts left must not round up to one more (0.4 / 0.2 is 2.0000002).
    const auto hearts = static_cast<int32_t>(std::ceil(left / kGroupHeartFraction - 1e-4f));
    return std::clamp(hearts, 0, kMaxHearts);
}

float HSTCustomerGroup::GetHeartTimeLeft() const
{
    const float left = 1.0f - patience_.GetProgress();
    // With a wait of 50 and 0.5 left, fmod gives 0.1 of the patience, so 5 seconds.
    return info_.WaitCycle * std::fmod(left, kGroupHeartFraction);
}

void HSTCustomerGroup::AddPatience(int32_t hearts)
{
    const float left = 1.0f - patience_.GetProgress();
    // For a wait of 50 with 0.47 left, 4.7 + 0.5 truncates to 5 half hearts, so base is 0.5. One
    // heart more wants 0.7, or 35 seconds; 0 hearts takes ceil(2.5) = 3 hearts, or 30 seconds.
    const float halves = std::trunc(2.0f * (left / kGroupHeartFraction) + 0.5f);
    const float base = halves * 0.1f;
    float wanted = hearts == 0 ? std::ceil(base * 5.0f) * kGroupHeartFraction
                               : static_cast<float>(hearts) * kGroupHeartFraction + base;
    wanted = std::clamp(wanted, 0.0f, 1.0f);
    patience_.remaining = info_.WaitCycle * wanted;
}

bool HSTCustomerGroup::IsPatienceLow() const
{
    return GetPatienceHearts() <= info_.LowPatienceThreshold;
}

void HSTCustomerGroup::OnWorkComplete(HSTActor* actor, HSTObj*, int32_t)
{
    if (!actor || actor != GetLeader() || !tableGroup_ || workCompleted_) return;
    ++worksCompleted_;
    workCompleted_ = true;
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
    // Needed because a take-out member's seat and a missing table are null too, and would match a
    // null prop.
    if (!prop) return false;
    if (tableGroup_) {
        if (tableGroup_->table == prop) return true;
        if (std::find(tableGroup_->seats.begin(), tableGroup_->seats.end(), prop) != tableGroup_->seats.end())
            return true;
    }
    return std::any_of(members_.begin(), members_.end(), [prop](const Member& m) { return m.seat == prop; });
}

void HSTCustomerGroup::SetBubble(HSTBubble* bubble)
{
    // Setting the same bubble again must not delete it. Otherwise the old one dies here, so
    // pointers taken earlier from GetBubble become invalid.
    if (bubble == bubble_) return;
    delete bubble_;
    bubble_ = bubble;
}

void HSTCustomerGroup::CloseBubble()
{
    // Only starts the closing; the bubble lives on until Tick finds it finished and deletes it.
    if (bubble_) bubble_->SetState(HSTBubble::kStateClosing);
}

bool HSTCustomerGroup::BubbleContainsPoint(const math::Vec2& screenPoint) const
{
    return bubble_ && bubble_->ContainsPoint(screenPoint);
}

} // namespace hst
