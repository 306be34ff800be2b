#include <algorithm>

#include "core/log.h"
#include "hst/hst_config.h"
#include "hst/hst_controller.h"
#include "hst/hst_customer.h"
#include "hst/hst_level.h"
#include "hst/hst_obj.h"
#include "hst/hst_profile.h"
#include "hst/hst_save_data.h"
#include "hst/hst_stage_table.h"

namespace hst {

namespace {

const num::HashedName& SpawnStateDone()
{
    static const num::HashedName done("DONE");
    return done;
}

const num::HashedName& SpawnStateFailure()
{
    static const num::HashedName failure("FAILURE");
    return failure;
}

// A weighted pick from the list (negative weights count as 0; uniform when none is above 0).
const num::IndexedName* SpawnPickWeighted(const num::IndexedNameList& list, num::Random& random)
{
    if (list.empty()) return nullptr;
    int64_t total = 0;
    for (const num::IndexedName& entry : list) total += std::max(entry.index, 0);
    if (total <= 0) return &list[random.NextUInt() % list.size()];
    int64_t roll = static_cast<int64_t>(random.NextUInt() % static_cast<uint64_t>(total));
    for (const num::IndexedName& entry : list) {
        roll -= std::max(entry.index, 0);
        if (roll < 0) return &entry;
    }
    return &list.back();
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

void HSTController::StartLevel(HSTLevel& level)
{
    const HSTStageInfo* stage = level.GetStage();
    running_ = stage != nullptr;
    levelOver_ = false;
    groupsSpawned_ = groupsLost_ = 0;
    createdGroups_ = 0;
    ResetScoreState();
    levelTimer_ = math::Counter(stage ? stage->Time : 0.0f);
    // Due at once: the first group comes on the first tick.
    spawnTimer_ = math::Counter(0.0f);
    if (stage) SetInventoryCapacity(stage->MaxItems);
}

void HSTController::Tick(HSTLevel& level, float frameTime)
{
    if (!running_ || levelOver_) return;
    const HSTStageInfo* stage = level.GetStage();
    levelTimer_.Tick(frameTime);
    spawnTimer_.Tick(frameTime);
    // A group is due on the interval itself; the overshoot counts towards the next one, but a
    // long frame brings one group, not a burst.
    if (stage && !stage->NoSpawn && spawnTimer_.remaining <= 0.0f) {
        const float interval = static_cast<float>(std::max(stage->SpawnInterval, 0));
        spawnTimer_.duration = interval;
        spawnTimer_.remaining += interval;
        if (spawnTimer_.remaining <= 0.0f) spawnTimer_.remaining = interval;
        SpawnCustomerGroup(level);
    }
    TickCustomerGroups(level, frameTime);
    TickCoinQueue();
    TickStarThresholds();
    if (levelTimer_.IsExpired()) EndLevel(level);
}

std::string HSTController::PickCustomerGroupName(const HSTStageInfo& stage)
{
    const num::IndexedName* pick = SpawnPickWeighted(stage.Customers, spawnRandom_);
    return pick ? pick->name.GetName() : std::string();
}

HSTCustomerGroup* HSTController::SpawnCustomerGroup(HSTLevel& level)
{
    const HSTStageInfo* stage = level.GetStage();
    if (!stage) return nullptr;
    const std::string name = PickCustomerGroupName(*stage);
    if (name.empty()) return nullptr;
    // The group's own service props first; a group that names none takes the stage's.
    std::string serviceProp;
    if (const HSTCustomerGroupInfo* info = HSTCustomerGroupData::Instance().Find(name)) {
        if (const num::IndexedName* prop = SpawnPickWeighted(info->ServiceProps, spawnRandom_)) {
            serviceProp = prop->name.GetName();
        }
    }
    if (serviceProp.empty() && !stage->ServiceProps.empty()) {
        serviceProp = stage->ServiceProps[spawnRandom_.NextUInt() % stage->ServiceProps.size()].GetName();
    }
    std::unique_ptr<HSTCustomerGroup> group(HSTConfig::Instance().CreateCustomerGroup(&level));
    // Init logs why it refuses.
    if (!group || !group->Init(name, serviceProp)) return nullptr;
    ++groupsSpawned_;
    groups_.push_back(std::move(group));
    return groups_.back().get();
}

void HSTController::TickCustomerGroups(HSTLevel& level, float frameTime)
{
    for (size_t i = 0; i < groups_.size(); ++i) groups_[i]->Tick(frameTime);
    for (auto it = groups_.begin(); it != groups_.end();) {
        HSTCustomerGroup& group = **it;
        const bool done = group.GetState() == SpawnStateDone();
        const bool failed = group.GetState() == SpawnStateFailure();
        // The level takes deleted actors out of their groups, so a group is gone with its last one.
        if ((done || failed) && group.GetMembers().empty()) {
            if (failed) ++groupsLost_;
            ForgetPayingGroup(&group);
            it = groups_.erase(it);
        } else {
            ++it;
        }
    }
}

void HSTController::EndLevel(HSTLevel& level)
{
    if (levelOver_) return;
    levelOver_ = true;
    const HSTStageInfo* stage = level.GetStage();
    AwardStarCash(stage && score_ >= stage->Score1Star);
}

} // namespace hst
