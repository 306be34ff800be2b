/*
 * Keeps the level's customer groups, derives the numbers that depend on difficulty and stage, and
 * puts the level back to its start. The controller owns the groups, and deletion goes through one
 * path that also clears them from the payment queue. Groups refer to table groups, so both the
 * destructor and Reset delete the groups first. The difficulty methods share one checked value
 * from 0 to 2.
 */
#include "hst/level/hst_controller.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"
#include "core/global_constants.h"
#include "core/log.h"
#include "core/named_set.h"
#include "core/random.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_item_balancer.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_customer.h"

namespace hst {

HSTController::HSTController(HSTLevel* level)
    : level_(level), balancer_(HSTConfig::Instance().CreateItemBalancer())
{
}

HSTController::~HSTController()
{
    // Groups point at table groups and at the payment queue's slots: they go first.
    DeleteCustomerGroups();
    tableGroups_.clear();
}

// Takes ownership of the group, so the same pointer must not be added twice. Null is ignored.
void HSTController::AddCustomerGroup(HSTCustomerGroup* group)
{
    if (group) groups_.emplace_back(group);
}

HSTCustomerGroup* HSTController::FindCustomerGroupOfActor(const HSTActor* actor) const
{
    if (!actor) return nullptr;
    for (const auto& group : groups_) {
        if (group->HasMember(actor)) return group.get();
    }
    return nullptr;
}

HSTCustomerGroup* HSTController::FindCustomerGroupUsingProp(const HSTObj* prop) const
{
    // The cast gives null both for a null object and for one that is not a prop, so either finds
    // no group.
    const auto* asProp = dynamic_cast<const HSTProp*>(prop);
    if (!asProp) return nullptr;
    for (const auto& group : groups_) {
        if (group->OwnsProp(asProp)) return group.get();
    }
    return nullptr;
}

namespace {

// Slots the inventory has; a stage's MaxItems above it is cut to it.
constexpr int32_t kCtlInventorySlots = 6;
constexpr uint32_t kCtlLogicSeat = num::HashName("seat");
constexpr uint32_t kCtlLogicTable = num::HashName("table");
constexpr uint32_t kCtlLogicTakeout = num::HashName("table_takeout");

} // namespace

// Without a level, or with a value outside 0 to 2, the answer is 1. The three-entry tables below
// are indexed with it, so the range must hold.
int32_t HSTController::GetDifficulty() const
{
    const int32_t difficulty = level_ ? level_->GetDifficulty() : 1;
    return difficulty >= 0 && difficulty <= 2 ? difficulty : 1;
}

float HSTController::GetSpawnInterval()
{
    // Read once, at the first call; later changes to the constants have no effect. With the
    // default scales an interval of 10 becomes 8, 10 or 12.
    static const float scales[] = {script::ScriptConstants::Get("DIFFICULTY_EASY_SCALE_SPAWNINTERVAL", 0.8f),
                                   script::ScriptConstants::Get("DIFFICULTY_NORMAL_SCALE_SPAWNINTERVAL", 1.0f),
                                   script::ScriptConstants::Get("DIFFICULTY_HARD_SCALE_SPAWNINTERVAL", 1.2f)};
    const HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr;
    const float interval = static_cast<float>(stage ? stage->SpawnInterval : HSTStageInfo().SpawnInterval);
    return interval * scales[GetDifficulty()];
}

float HSTController::GetStartingPatience() const
{
    static const float normal = script::ScriptConstants::Get("DIFFICULTY_NORMAL_STARTING_PATIENCE", 0.79f);
    // A value above 0 overrides the difficulty; 0 means none is set.
    if (startingPatience_ > 0.0f) return startingPatience_;
    return GetDifficulty() == 0 ? 1.0f : normal;
}

// A request for one item becomes 2 or 3 at random; other counts pass unchanged.
int32_t HSTController::GetOrderItemCount(int32_t requested)
{
    return requested == 1 ? 2 + num::Rand15() % 2 : requested;
}

int32_t HSTController::GetDefaultRefillCount()
{
    // Gives 6, 5 or 4 as the difficulty rises from 0 to 2.
    return 6 - GetDifficulty();
}

float HSTController::GetOrderScoreFactor()
{
    static constexpr float factors[] = {1.5f, 1.05f, 0.9f};
    return factors[GetDifficulty()];
}

float HSTController::GetPreferredItemFactor()
{
    return GetDifficulty() == 2 ? 1.25f : 1.1f;
}

void HSTController::GetClockTime(int32_t& hours, int32_t& minutes)
{
    // The whole level is twelve hours on the dial: a progress of 0.375 gives 4.5, so 4 hours and
    // 30 minutes.
    const float dial = levelTimer_.GetProgress() * 12.0f;
    hours = static_cast<int32_t>(dial);
    minutes = static_cast<int32_t>((dial - std::trunc(dial)) * 60.0f);
}

uint32_t HSTController::ReadColourConstant(const char* name, uint32_t def)
{
    const double value = script::ScriptConstants::GetDouble(name, static_cast<double>(def));
    // Past the 64-bit range no low bits are left to keep.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return def;
    // Goes through int64_t because converting a negative or too large double straight to uint32_t
    // is undefined. The low 32 bits remain, so -1 gives 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

void HSTController::Reset()
{
    // Drops an override, so GetStartingPatience goes by the difficulty again.
    startingPatience_ = 0.0f;
    if (balancer_) balancer_->Reset();
    ResetScoreState();
    // Groups point at table groups: they go first.
    for (const auto& group : groups_) group->MarkMembersForRemoval();
    DeleteCustomerGroups();
    tableGroups_.clear();
    if (const HSTStageInfo* stage = level_ ? level_->GetStage() : nullptr) {
        if (stage->MaxItems > kCtlInventorySlots) {
            LOG_MSG(MSG_BADDATA) << "MaxItems " << stage->MaxItems << " of stage " << stage->Name.GetName()
                                 << " is more than the " << kCtlInventorySlots << " inventory slots";
        }
        // A stage asking for 8 gets 6, with the message above. Without a stage, the capacity and
        // level timer stay as they were.
        SetInventoryCapacity(std::min(stage->MaxItems, kCtlInventorySlots));
        levelTimer_ = math::Counter(stage->Time);
    }
    groupsEntered_ = 0;
    groupsServed_ = 0;
    const float interval = GetSpawnInterval();
    // The counter keeps the full interval as its duration; only the first wait is shortened below.
    spawnTimer_ = math::Counter(interval);
    // The first group comes almost at once.
    spawnTimer_.remaining = 0.05f;
    spawningStopped_ = false;
}

// The index must be within the list. The payment queue drops its pointers to the group while it
// still exists; the group itself is deleted when the local pointer goes out of scope.
void HSTController::DeleteCustomerGroupAt(size_t index)
{
    // Out of the list before it is deleted, so that its destructor finds the list whole.
    std::unique_ptr<HSTCustomerGroup> group = std::move(groups_[index]);
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(index));
    paymentQueue_.erase(std::remove(paymentQueue_.begin(), paymentQueue_.end(), group.get()), paymentQueue_.end());
}

void HSTController::DeleteCustomerGroups()
{
    while (!groups_.empty()) DeleteCustomerGroupAt(groups_.size() - 1);
}


} // namespace hst
