#include "hst/hst_play_mode.h"

#include <algorithm>

#include "hst/hst_actor.h"
#include "hst/hst_controller.h"
#include "hst/hst_customer.h"
#include "hst/hst_event_manager.h"
#include "hst/hst_level.h"
#include "hst/hst_prop.h"
#include "hst/hst_upgrade_system.h"

namespace hst {

namespace {

const num::HashedName& PlayStateWaitingToPay()
{
    static const num::HashedName state("WAITING_TO_PAY");
    return state;
}

const num::HashedName& PlayStateWaiting()
{
    static const num::HashedName state("WAITING");
    return state;
}

// The group's leader while the group waits to pay is the cashier's business, not a click's.
bool PlayIsPayingLeader(const HSTCustomerGroup& group, const HSTActor* actor)
{
    return !group.GetMembers().empty() && group.GetMembers().front().actor == actor &&
           group.GetState() == PlayStateWaitingToPay();
}

} // namespace

void HSTPlayMode::Enter()
{
    timeUp_ = false;
    level_->ResumeObjects();
    if (HSTEventManager* events = level_->GetEventManager()) {
        events->InitLogic();
        events->OnEnterLevel();
    }
    // The bought upgrades take hold on the props' states and on the actors.
    HSTUpgradeSystem& upgrades = HSTUpgradeSystem::Instance();
    const HSTObjList& objects = level_->GetObjects();
    for (size_t i = 0; i < objects.Size(); ++i) {
        HSTObj* obj = objects.At(i);
        if (obj->IsProp()) {
            upgrades.ApplyPropStateEffect(dynamic_cast<HSTProp*>(obj));
        } else if (obj->IsActor()) {
            upgrades.ApplyActorEffect(dynamic_cast<HSTActor*>(obj));
        }
    }
}

void HSTPlayMode::Tick(float& dt)
{
    if (level_->IsPaused()) dt = 0.0f;
    HSTController* controller = level_->GetController();
    if (!controller) return;
    controller->Tick(dt);
    // The time-up call, once; a stage that never spawns has stopped spawning from the start.
    if (!timeUp_ && controller->GetLevelTimer().GetProgress() >= 1.0f) {
        if (!controller->IsSpawningStopped()) level_->StopSpawning();
        timeUp_ = true;
    }
    if (!timeUp_) return;
    const auto& groups = controller->GetCustomerGroups();
    if (groups.empty()) {
        // The end-of-level screen that records the result is not there yet: play's end does.
        controller->EndLevel(*level_);
        SetDone(true);
        return;
    }
    const bool anyWaiting = std::any_of(groups.begin(), groups.end(), [](const auto& group) {
        return !group->GetMembers().empty() &&
               (group->GetState() == PlayStateWaitingToPay() || group->GetState() == PlayStateWaiting());
    });
    // Nobody waits for the player any more: the event's end-of-level check (it acts once).
    if (!anyWaiting) {
        if (HSTEventManager* events = level_->GetEventManager()) events->OnLevelEnd();
    }
}

bool HSTPlayMode::OnObjectClick(HSTObj* obj, const math::Vec2& point)
{
    if (!obj) return false;
    if (obj->IsProp()) {
        auto* prop = dynamic_cast<HSTProp*>(obj);
        if (prop) prop->OnClick(point, false);
        return prop != nullptr;
    }
    if (!obj->IsActor()) return false;
    auto* actor = dynamic_cast<HSTActor*>(obj);
    HSTController* controller = level_->GetController();
    HSTCustomerGroup* group = controller && actor ? controller->FindCustomerGroupOfActor(actor) : nullptr;
    if (!group || PlayIsPayingLeader(*group, actor)) return false;
    // A customer stands for the table the group sits at.
    const HSTTableGroup* table = group->GetTableGroup();
    if (!table || !table->table) return false;
    table->table->OnClick(point, false);
    return true;
}

void HSTPlayMode::FilterClickable(std::vector<HSTObj*>& candidates)
{
    HSTController* controller = level_->GetController();
    std::erase_if(candidates, [controller](HSTObj* obj) {
        if (!obj) return true;
        if (obj->IsProp()) return false;
        if (!obj->IsActor() || !controller) return true;
        auto* actor = dynamic_cast<HSTActor*>(obj);
        const HSTCustomerGroup* group = actor ? controller->FindCustomerGroupOfActor(actor) : nullptr;
        return !group || PlayIsPayingLeader(*group, actor);
    });
}

} // namespace hst
