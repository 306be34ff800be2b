/*
 * Maps keywords to prop logics and implements the table-group and cashier kinds. CreateFromName
 * looks the keyword up in a registry filled on first use, names the new logic and passes it the
 * parameter string through Init. From then on the logic answers for its prop: where an actor
 * stands to use it, who is seated, and what a click or an activation does. Clicks and activations
 * look up the customer group or controller through the prop's level on each call, so a prop
 * without a level or controller gets the plain false answer.
 */
#include "hst/hst_prop.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "hst/hst_action.h"
#include "hst/hst_actor.h"
#include "hst/hst_bubble.h"
#include "hst/hst_config.h"
#include "hst/hst_controller.h"
#include "hst/hst_customer.h"
#include "hst/hst_level.h"
#include "hst/hst_prop_action.h"
#include "hst/hst_prop_tables.h"
#include "scene/bones/vanim_instance.h"

namespace hst {

namespace {

constexpr int32_t kPropDirUp = static_cast<int32_t>(num::HashName("UP"));
constexpr int32_t kPropDirDown = static_cast<int32_t>(num::HashName("DOWN"));
constexpr int32_t kPropDirLeft = static_cast<int32_t>(num::HashName("LEFT"));
constexpr int32_t kPropDirRight = static_cast<int32_t>(num::HashName("RIGHT"));

// Each offset is kept as a signed byte, so only -128 to 127 survives. One tile up, (0, -1), packs
// to 0x00FF; one tile left, (-1, 0), packs to 0xFF00.
int32_t PackTileOffset(int32_t dx, int32_t dy) { return ((dx & 0xFF) << 8) | (dy & 0xFF); }

HSTPropLogic* MakeSeatLogic(HSTProp* prop) { return new HSTPropLogicTableGroup(prop, false); }
HSTPropLogic* MakeTableLogic(HSTProp* prop) { return new HSTPropLogicTableGroup(prop, true); }
HSTPropLogic* MakeCashierLogic(HSTProp* prop) { return new HSTPropLogicCashier(prop); }
HSTPropLogic* MakeTakeoutLogic(HSTProp* prop) { return new HSTPropLogicTableTakeout(prop); }

HSTCustomerGroup* PropGroupAt(const HSTProp* prop)
{
    HSTController* controller = prop->GetLevel() ? prop->GetLevel()->GetController() : nullptr;
    return controller ? controller->FindCustomerGroupUsingProp(prop) : nullptr;
}

} // namespace

// ---- HSTPropLogic -------------------------------------------------------------------------

HSTPropLogic::Factory::Registry& HSTPropLogic::GetRegistry()
{
    static Factory::Registry registry;
    static bool filled = false;
    if (!filled) {
        // Set before the registrations: if the configuration's hook calls Register, that comes
        // back through GetRegistry and must find the registry marked as filled, or it would fill
        // it again without end. The built-in keywords go in first, so the hook can replace them.
        filled = true;
        Factory::Register(registry, "seat", &MakeSeatLogic, false);
        Factory::Register(registry, "table", &MakeTableLogic, false);
        Factory::Register(registry, "cashier", &MakeCashierLogic, false);
        Factory::Register(registry, "table_takeout", &MakeTakeoutLogic, false);
        HSTConfig::Instance().RegisterPropLogics();
    }
    return registry;
}

void HSTPropLogic::Register(std::string_view keyword, Factory::Creator creator, bool replace)
{
    Factory::Register(GetRegistry(), keyword, creator, replace);
}

HSTPropLogic* HSTPropLogic::CreateFromName(std::string_view keyword, HSTProp* prop, const std::string& params)
{
    if (!prop) return nullptr;
    num::CreateFromNameLog log;
    log.level = util::Logger::MSG_ERROR;
    log.initFailed = "Unable to initialize object ";
    // The callbacks create the logic, name it and run Init. The constructors receive only the
    // prop, so name_ has to be filled here.
    return num::CreateFromName(
        keyword, [&] { return Factory::Create(GetRegistry(), keyword, prop); },
        [](HSTPropLogic& logic, std::string_view name) { logic.name_.Assign(std::string(name)); },
        [&](HSTPropLogic& logic) { return logic.Init(params); }, log);
}

void HSTPropLogic::GetUseTile(int32_t& x, int32_t& y) const
{
    const int32_t packed = GetUseTileOffset();
    // The cast to int8_t brings the sign back: 0xFF becomes -1, not 255. A prop at (4, 7) with the
    // packed offset 0x00FF is used from (4, 6).
    x = prop_->GetTileX() + static_cast<int8_t>((packed >> 8) & 0xFF);
    y = prop_->GetTileY() + static_cast<int8_t>(packed & 0xFF);
}

// ---- HSTPropLogicTableGroup ---------------------------------------------------------------

bool HSTPropLogicTableGroup::Init(const std::string& params)
{
    // Everything is cleared first, so a repeated Init keeps nothing from earlier parameters. Short
    // lists are accepted and leave the rest at these defaults.
    seated_ = nullptr;
    idlePrefix_.clear();
    animPrefix_.clear();
    hasOffset_ = false;
    offsetX_ = offsetY_ = 0;
    if (isTable_) return true;
    const std::vector<std::string> items = num::SplitNamesToVector(params);
    if (items.size() > 0) idlePrefix_ = items[0];
    if (items.size() > 1) animPrefix_ = items[1];
    if (items.size() > 2) {
        // Three parameters are enough for an explicit offset; the row then stays 0.
        hasOffset_ = true;
        offsetX_ = num::ParseIntC(items[2]);
    }
    // The row offset only comes with exactly four parameters.
    if (items.size() == 4) offsetY_ = num::ParseIntC(items[3]);
    return true;
}

int32_t HSTPropLogicTableGroup::GetUseTileOffset() const
{
    if (isTable_) return 0;
    // The flag, not the values, decides: an explicit offset of 0, 0 still overrides the record's
    // AccessDir.
    if (hasOffset_) return PackTileOffset(offsetX_, offsetY_);
    const HSTPropInfo* info = prop_->GetInfo();
    const int32_t dir = info ? info->AccessDir.GetHash() : -1;
    if (dir == kPropDirUp) return PackTileOffset(0, -1);
    if (dir == kPropDirDown) return PackTileOffset(0, 1);
    if (dir == kPropDirLeft) return PackTileOffset(-1, 0);
    if (dir == kPropDirRight) return PackTileOffset(1, 0);
    return 0;
}

void HSTPropLogicTableGroup::OnActorSeated(HSTActor* actor)
{
    if (isTable_ || !actor) return;
    seated_ = actor;
    actor->SetIdlePrefix(idlePrefix_);
    actor->SetAnimPrefix(animPrefix_);
}

void HSTPropLogicTableGroup::OnActorLeave(HSTActor* actor)
{
    // Only the recorded actor frees the seat. If another has been seated since, the late departure
    // of the first leaves the newer one in place.
    if (actor && seated_ == actor) seated_ = nullptr;
}

bool HSTPropLogicTableGroup::OnClick()
{
    HSTCustomerGroup* group = PropGroupAt(prop_);
    return group && group->OnClick(prop_);
}

bool HSTPropLogicTableGroup::ClaimActivation(HSTActor* actor)
{
    HSTCustomerGroup* group = PropGroupAt(prop_);
    return group && group->RefusesActor(actor);
}

// ---- HSTPropLogicCashier ------------------------------------------------------------------

bool HSTPropLogicCashier::ClaimActivation(HSTActor*)
{
    HSTController* controller = prop_->GetLevel() ? prop_->GetLevel()->GetController() : nullptr;
    if (!controller) return false;
    if (controller->CountCustomerGroupsInState("WAITING_TO_PAY") == 0) return true;
    // Reached only with at least one group waiting to pay. Returning false afterwards leaves the
    // activation to run its ordinary course.
    controller->NotifyCustomerGroups("paid");
    return false;
}

} // namespace hst
