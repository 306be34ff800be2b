#include <algorithm>
#include <iterator>

#include "core/log.h"
#include "core/str_man.h"
#include "hst/world/hst_actor.h"
#include "hst/interface/hst_debug.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_item_balancer.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"
#include "hst/data/hst_stage_table.h"

namespace hst {

namespace {

// Tries per due spawn before the spawn is given up for an interval.
constexpr int32_t kSpawnAttempts = 20;
// Re-picks of a service prop the balancer keeps rejecting before the last pick stands.
constexpr int32_t kSpawnServicePropDraws = 20;

// The key of the first band whose limit lies above the value; the last band has none.
const char* SpawnBandKey(float value, const float (&limits)[4], const char* const (&keys)[5])
{
    size_t band = 0;
    while (band < std::size(limits) && value >= limits[band]) ++band;
    return keys[band];
}

} // namespace

int32_t HSTController::CountCustomerGroupsInState(const std::string& state) const
{
    const num::HashedName wanted(state);
    return static_cast<int32_t>(std::count_if(groups_.begin(), groups_.end(),
                                              [&](const auto& group) { return group->GetState() == wanted; }));
}

void HSTController::NotifyCustomerGroups(const std::string& event)
{
    const num::HashedName name(event);
    // A group's answer may change the list no more than its own state, so indices stay valid.
    for (size_t i = 0; i < groups_.size(); ++i) groups_[i]->OnMemberStateChanged(name);
}

std::vector<HSTCustomerGroup*> HSTController::GetGroupsInDrawOrder() const
{
    // A copy is sorted: look-ups keep the groups in the order they came.
    std::vector<HSTCustomerGroup*> order;
    order.reserve(groups_.size());
    for (const auto& group : groups_) order.push_back(group.get());
    const auto depth = [](const HSTCustomerGroup* group) {
        const auto& members = group->GetMembers();
        return members.empty() || !members.front().actor ? 0.0f : members.front().actor->GetDepth();
    };
    std::sort(order.begin(), order.end(), [&](const HSTCustomerGroup* a, const HSTCustomerGroup* b) {
        return depth(a) < depth(b);
    });
    return order;
}

void HSTController::Render(const math::Vec2& cameraOffset, float zoom)
{
    for (HSTCustomerGroup* group : GetGroupsInDrawOrder()) group->Render(cameraOffset, zoom);
}

void HSTController::DebugRender(const math::Vec2& cameraOffset, float zoom)
{
    if (balancer_) balancer_->DrawDebugOverlay();
    if (!IsDebugFlagOn(DRAW_CUSTOMER_DEBUG)) return;
    for (const auto& group : groups_) group->DebugDraw(cameraOffset, zoom);
}

void HSTController::GetCustomerDescription(std::u16string& text, const HSTCustomerGroupInfo& kind)
{
    static constexpr float kWaits[] = {100.0f, 125.0f, 150.0f, 200.0f};
    static constexpr const char* kPatience[] = {"txt_verylow_patience", "txt_low_patience", "txt_average_patience",
                                                "txt_high_patience", "txt_veryhigh_patience"};
    static constexpr float kTips[] = {0.8f, 1.0f, 1.2f, 1.5f};
    static constexpr const char* kTip[] = {"txt_verylow_tip", "txt_low_tip", "txt_average_tip", "txt_high_tip",
                                           "txt_veryhigh_tip"};
    const char* patience = SpawnBandKey(kind.WaitCycle, kWaits, kPatience);
    const char* tipText = SpawnBandKey(kind.TipScale, kTips, kTip);
    text = lang::StrMan::GetTextOrDefault(patience) + u"\n" + lang::StrMan::GetTextOrDefault(tipText) + u"\n";
    const num::HashedName cat("cat");
    if (kind.Likes.ContainsHash(cat.GetHash())) {
        text += lang::StrMan::GetTextOrDefault("txt_like_cat");
    } else if (kind.Dislikes.ContainsHash(cat.GetHash())) {
        text += lang::StrMan::GetTextOrDefault("txt_dislike_cat");
    }
}

void HSTController::Tick(float dt)
{
    if (!level_ || level_->IsInCutscene()) return;
    // Backwards: a group left without members is deleted on the spot.
    for (size_t i = groups_.size(); i-- > 0;) {
        groups_[i]->Tick(dt);
        if (groups_[i]->GetMembers().empty()) DeleteCustomerGroupAt(i);
    }
    levelTimer_.remaining -= dt;
    if (balancer_) balancer_->Tick(dt);
    spawnTimer_.remaining -= dt;
    if (spawnTimer_.remaining < 0.0f && !spawningStopped_) {
        if (HSTCustomerGroupData::Instance().GetCount() > 0) {
            bool created = false;
            spawnsWithoutRoom_ = 0;
            int32_t attempts = 0;
            for (; attempts < kSpawnAttempts && !created; ++attempts) {
                created = CreateCustomerGroup() != nullptr;
            }
            if (!created && spawnsWithoutRoom_ == attempts) {
                // Every station taken is a busy salon, not broken data: the next spawn tries again.
                LOG_MSG(MSG_COMMENT) << "No room for a new customer group yet";
            } else if (!created) {
                LOG_MSG(MSG_ERROR) << "Failed to create customer group for the level. Please validate the data.";
            }
        }
        // The overshoot is dropped: one group per tick at most, however long the frame.
        spawnTimer_ = math::Counter(GetSpawnInterval());
    }
    TickCoinQueue();
    TickStarThresholds();
}

HSTCustomerGroup* HSTController::CreateCustomerGroup()
{
    if (!level_ || HSTCustomerGroupData::Instance().GetCount() == 0) return nullptr;
    std::unique_ptr<HSTCustomerGroup> group(HSTConfig::Instance().CreateCustomerGroup(level_));
    if (!group) return nullptr;
    const HSTStageInfo* stage = level_->GetStage();
    const std::string& levelName = level_->GetStageName();
    num::IndexedNameList customers;
    if (stage) customers = stage->Customers;
    if (customers.empty()) {
        LOG_MSG(MSG_BADDATA) << "No valid customer groups for level " << levelName;
        return nullptr;
    }
    if (HSTEventManager* events = level_->GetEventManager()) events->FilterSpawnCandidates(customers);
    const num::IndexedName* pick = customers.PickWeightedRandom();
    const HSTCustomerGroupInfo* kind = pick ? HSTCustomerGroupData::Instance().Find(pick->name) : nullptr;
    if (!kind) {
        LOG_MSG(MSG_BADDATA) << "No valid customer groups for level " << levelName;
        return nullptr;
    }
    num::IndexedNameList serviceProps;
    for (const num::IndexedName& entry : kind->ServiceProps) {
        if (stage->ServiceProps.ContainsHash(entry.name.GetHash())) serviceProps.push_back(entry);
    }
    if (serviceProps.empty()) {
        LOG_MSG(MSG_BADDATA) << "No valid service props for level " << levelName << " group " << kind->Name.GetName();
        return nullptr;
    }
    const num::IndexedName* serviceProp = serviceProps.PickWeightedRandom();
    if (serviceProps.size() > 1 && balancer_) {
        int32_t draws = 1;
        while (num::Rand15() % 100 < balancer_->GetServicePropRejectChance(serviceProp->name)) {
            if (draws == kSpawnServicePropDraws) {
                LOG_MSG(MSG_BADDATA) << "Service prop " << serviceProp->name.GetName() << " kept after "
                                     << kSpawnServicePropDraws << " rejected picks for group " << kind->Name.GetName();
                break;
            }
            serviceProp = serviceProps.PickWeightedRandom();
            ++draws;
        }
    }
    if (!group->Init(kind->Name.GetName(), serviceProp->name.GetName())) {
        if (group->FoundNoRoom()) ++spawnsWithoutRoom_;
        return nullptr;
    }
    // Only a group that came in counts: one turned away for want of room would steer the next
    // clients off a station nobody used, up to twenty times per spawn.
    if (balancer_) balancer_->RecordServicePropChoice(serviceProp->name);
    groups_.push_back(std::move(group));
    return groups_.back().get();
}

void HSTController::ExpireLevelClock(bool failGroups)
{
    if (failGroups) {
        for (const auto& group : groups_) group->SetState("FAILURE");
    }
    levelTimer_.remaining = -1.0f;
}

void HSTController::StartLevel(HSTLevel& level)
{
    level_ = &level;
    const HSTStageInfo* stage = level.GetStage();
    Reset();
    running_ = stage != nullptr;
    levelOver_ = false;
    if (stage && stage->NoSpawn) StopSpawning();
}

void HSTController::TickLevel(float dt)
{
    if (!running_ || levelOver_) return;
    Tick(dt);
    // The time-up call, once: no more customers, and the level ends with its last group.
    if (levelTimer_.GetProgress() >= 1.0f && !spawningStopped_) StopSpawning();
    if (spawningStopped_ && levelTimer_.GetProgress() >= 1.0f && groups_.empty()) EndLevel(*level_);
}

void HSTController::EndLevel(HSTLevel& level)
{
    if (levelOver_) return;
    levelOver_ = true;
    PayQueuedCoins();
    // The goal of the profile's difficulty decides, not the stage's lowest score.
    AwardStarCash(score_ >= level.GetStarGoal(1));
}

} // namespace hst
