/*
 * Carries out one-shot prop actions: dressing a table's seats, serving a group, pausing patience,
 * clicking a table, checking who is seated. Each OnStart marks itself done first and finishes its
 * work within that one call, reaching other objects from its prop through the level. When
 * something on that way is missing the action does nothing and still returns true; the seat check
 * differs and returns false whenever it cannot confirm a seated member.
 */
#include "game/rules/zel_prop_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/rules/zel_customer.h"
#include "game/rules/zel_level.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "scene/vfx/vfx_system.h"

namespace {

hst::HSTController* PropController(const hst::HSTProp* prop)
{
    hst::HSTLevel* level = prop ? prop->GetLevel() : nullptr;
    return level ? level->GetController() : nullptr;
}

} // namespace

bool ZELPropSeatDirtyClean::OnStart()
{
    done_ = true;
    hst::HSTController* controller = PropController(prop_);
    hst::HSTTableGroup* tables = controller ? controller->FindTableGroupOfProp(prop_) : nullptr;
    if (!tables) return true;
    // A table group was found, so PropController has already passed through a non-null level.
    const bool inCutscene = prop_->GetLevel()->IsInCutscene();
    // A copy: the alerts' lists may reach the table group.
    const std::vector<hst::HSTProp*> seats = tables->seats;
    for (hst::HSTProp* seat : seats) {
        if (!seat) continue;
        seat->SetAnimOverride(clean_ ? "" : "dirty");
        if (clean_) {
            seat->AddActions("stop_alert", prop_, false, "ZELPropSeatDirtyClean::OnStart");
        } else if (!inCutscene) {
            seat->AddActions("alert[0.0, 0.035]", prop_, false, "ZELPropSeatDirtyClean::OnStart");
        }
    }
    return true;
}

bool ZELPropProvideCustomer::OnStart()
{
    done_ = true;
    const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(params_);
    hst::HSTController* controller = PropController(prop_);
    if (!item || !controller) return true;
    // The cast gives null both for no group and for a group of another type; either way no item is
    // given.
    if (auto* group = dynamic_cast<ZELCustomerGroup*>(controller->FindCustomerGroupUsingProp(prop_))) {
        group->ProvideItemToCustomer(item->Name);
    }
    return true;
}

bool ZELPropStopPatienceLoss::OnStart()
{
    done_ = true;
    auto* level = dynamic_cast<ZELLevel*>(prop_->GetLevel());
    if (!level) return true;
    float seconds = std::strtof(params_.c_str(), nullptr);
    // std::clamp would let NaN through, since comparisons with NaN are false. Text that is no
    // number reads as 0 and is raised to 1 second; 500 is cut to 120.
    if (std::isnan(seconds)) seconds = 0.0f;
    level->PausePatience(std::clamp(seconds, kMinSeconds, kMaxSeconds));

    std::vector<hst::HSTProp*> machines;
    level->FindProps(num::HashedName("coffee_machine"), machines, true);
    if (machines.empty()) return true;
    // From level to screen position: x 300 with camera offset 100 and zoom 2 gives (300 - 100) * 2
    // = 400.
    const math::Vec2 at = (machines.front()->GetPosition() - level->GetCameraOffset()) * level->GetZoom();
    vfx::VFXSystem::Instance().Play("fx_coffeeup", 1.0f, at, -1.0f, false);
    return true;
}

bool ZELPropTableDeferIf::OnStart()
{
    done_ = true;
    // An empty text is found in every string, so without this return the table would be clicked in
    // any state.
    if (params_.empty()) return true;
    hst::HSTController* controller = PropController(prop_);
    hst::HSTTableGroup* tables = controller ? controller->FindTableGroupOfProp(prop_) : nullptr;
    if (!tables || !tables->table) return true;
    if (tables->table->GetState().GetName().find(params_) == std::string::npos) return true;
    tables->table->OnClick(math::Vec2(0.0f, 0.0f), true);
    return true;
}

bool ZELPropVerifyCAtSeat::OnStart()
{
    done_ = true;
    hst::HSTController* controller = PropController(prop_);
    hst::HSTCustomerGroup* group = controller ? controller->FindCustomerGroupUsingProp(prop_) : nullptr;
    hst::HSTTableGroup* tables = group ? group->GetTableGroup() : nullptr;
    if (!tables) return false;
    for (const hst::HSTCustomerGroup::Member& member : group->GetMembers()) {
        if (member.actor && tables->HasSeatAtTile(member.actor->GetTileX(), member.actor->GetTileY())) return true;
    }
    return false;
}
