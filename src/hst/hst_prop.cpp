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
#include "hst/hst_event_manager.h"
#include "hst/hst_level.h"
#include "hst/hst_prop_tables.h"
#include "scene/bones/vanim_instance.h"

namespace hst {

namespace {

constexpr int32_t kPropDirUp = static_cast<int32_t>(num::HashName("UP"));
constexpr int32_t kPropDirDown = static_cast<int32_t>(num::HashName("DOWN"));
constexpr int32_t kPropDirLeft = static_cast<int32_t>(num::HashName("LEFT"));
constexpr int32_t kPropDirRight = static_cast<int32_t>(num::HashName("RIGHT"));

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

void PropQueuedUseDone(void* receiver, HSTActor* actor, HSTObj* object, int32_t value)
{
    static_cast<HSTProp*>(receiver)->OnQueuedUseDone(actor, object, value);
}

} // namespace

// ---- HSTPropLogic -------------------------------------------------------------------------

HSTPropLogic::Factory::Registry& HSTPropLogic::GetRegistry()
{
    static Factory::Registry registry;
    static bool filled = false;
    if (!filled) {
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
    return num::CreateFromName(
        keyword, [&] { return Factory::Create(GetRegistry(), keyword, prop); },
        [](HSTPropLogic& logic, std::string_view name) { logic.name_.Assign(std::string(name)); },
        [&](HSTPropLogic& logic) { return logic.Init(params); }, log);
}

void HSTPropLogic::GetUseTile(int32_t& x, int32_t& y) const
{
    const int32_t packed = GetUseTileOffset();
    x = prop_->GetTileX() + static_cast<int8_t>((packed >> 8) & 0xFF);
    y = prop_->GetTileY() + static_cast<int8_t>(packed & 0xFF);
}

// ---- HSTPropLogicTableGroup ---------------------------------------------------------------

bool HSTPropLogicTableGroup::Init(const std::string& params)
{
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
    controller->NotifyCustomerGroups("paid");
    return false;
}

// ---- HSTProp ------------------------------------------------------------------------------

HSTProp::HSTProp(HSTLevel* level) : HSTObj(level) {}

HSTProp::~HSTProp() = default;

bool HSTProp::Init(const std::string& data)
{
    HSTObj::Init(data);
    logic_.reset();
    logicTried_ = false;
    info_ = HSTPropData::Instance().Find(data);
    if (!info_) return false;
    clickPriority_ = info_->ClickPriority;
    sortOffset_ = info_->SortOffset;
    grantItem_ = info_->GrantItem;
    SetState(info_->States.empty() ? std::string() : info_->States.front().name.GetName(), 0);
    return true;
}

void HSTProp::Tick(float frameTime)
{
    HSTObj::Tick(frameTime);
    timeInState_ += frameTime;
    if (anim_) anim_->Update(frameTime);
}

void HSTProp::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (!visible_ || !anim_) return;
    // Pictures stand on the bottom centre of the tile, as actors and decorations do.
    anim_->position = position_ + math::Vec2(level_->GetTileWidth() * 0.5f, level_->GetTileHeight());
    anim_->flipped = info_ && info_->IsFlipped;
    anim_->Render(cameraOffset, zoom);
}

bool HSTProp::SaveState(script::WriteLua& writer)
{
    writer.WriteString("Group", ToFileName(group_));
    return HSTObj::SaveState(writer);
}

bool HSTProp::LoadState(script::ReadLua& reader)
{
    reader.GetString("Group", group_, "");
    return HSTObj::LoadState(reader);
}

void HSTProp::Reset()
{
    if (info_ && !info_->States.empty()) SetState(info_->States.front().name.GetName(), 0);
    placedItem_ = nullptr;
    useCount_ = 0;
    playingFX_.clear();
    activating_ = false;
    if (logic_) logic_->Reset();
}

void HSTProp::SetState(const std::string& name, int32_t)
{
    num::HashedName wanted(name);
    if (info_ && !info_->States.empty() && !info_->States.Find(wanted)) wanted = info_->States.front().name;
    if (HSTEventManager* events = level_ ? level_->GetEventManager() : nullptr)
        events->OnPropStateChanged(state_.GetName(), wanted.GetName(), timeInState_);
    timeInState_ = 0.0f;
    state_ = wanted;
    stateInfo_ = state_.IsEmpty() ? nullptr : HSTPropStateData::Instance().Find(state_.GetName());
    LoadAnimation();
}

void HSTProp::RunActionScript(int32_t index, HSTActor* target)
{
    LOG_MSG(MSG_COMMENT) << "Prop " << data_ << " in state " << state_.GetName() << ": action script " << index
                         << (target ? " with a target" : " without a target") << " is not run";
}

void HSTProp::OnClick(const std::vector<HSTObj*>& objects, int32_t argument)
{
    LOG_MSG(MSG_COMMENT) << "Prop " << data_ << " clicked with " << objects.size() << " objects and " << argument;
}

HSTPropLogic* HSTProp::GetLogic()
{
    if (logicTried_ || !info_) return logic_.get();
    logicTried_ = true;
    const num::NamedValue& logic = info_->ActiveLogic;
    if (!logic.name.IsEmpty()) logic_.reset(HSTPropLogic::CreateFromName(logic.name.GetName(), this, logic.value));
    return logic_.get();
}

void HSTProp::SetIsQueuedForUse(bool queued)
{
    useCount_ += queued ? 1 : (useCount_ > 0 ? -1 : 0);
}

void HSTProp::OnQueuedUseDone(HSTActor*, HSTObj*, int32_t)
{
    SetIsQueuedForUse(false);
    if (HSTEventManager* events = level_ ? level_->GetEventManager() : nullptr) events->OnPropUsed(this);
}

bool HSTProp::OnClick()
{
    if (HSTPropLogic* logic = GetLogic(); logic && logic->OnClick()) return true;
    if (!stateInfo_ || stateInfo_->OnClick.empty() || !level_) return false;
    HSTActor* self = level_->GetActor(num::HashedName("self"), false);
    if (!self) return false;
    // The origin names the list in the queue's log lines.
    if (!self->AddActions(stateInfo_->OnClick, this, false, "hst::HSTProp::OnClick")) return false;
    SetIsQueuedForUse(true);
    // A set of its own, so it runs after the list however the list ends.
    self->QueueActionSet(new HSTActionCallback(this, &PropQueuedUseDone, 0, self, nullptr), true,
                         "hst::HSTProp::OnClick");
    return true;
}

void HSTProp::PlayFX(const std::string& name, float, float)
{
    const num::HashedName fx(name);
    if (fx.IsEmpty() || std::find(playingFX_.begin(), playingFX_.end(), fx) != playingFX_.end()) return;
    playingFX_.push_back(fx);
}

void HSTProp::StopFX(const std::string& name)
{
    const num::HashedName fx(name);
    playingFX_.erase(std::remove(playingFX_.begin(), playingFX_.end(), fx), playingFX_.end());
}

void HSTProp::Activate(HSTObj*)
{
    activating_ = true;
}

void HSTProp::CompleteActivation()
{
    activating_ = false;
}

void HSTProp::GetScreenBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    const math::Vec2& offset = level_->GetCameraOffset();
    const float zoom = level_->GetZoom();
    outMin = (position_ + boxMin_ - offset) * zoom;
    outMax = (position_ + boxMax_ - offset) * zoom;
}

void HSTProp::LoadAnimation()
{
    const std::string base = info_ ? info_->BaseAnim : std::string();
    const std::string suffix = stateInfo_ ? stateInfo_->PropAnim : std::string();
    if (base.empty() && suffix.empty()) {
        anim_.reset();
        return;
    }
    std::vector<std::string> names;
    if (!base.empty() && !suffix.empty()) names.push_back(base + "_" + suffix);
    names.push_back(base.empty() ? suffix : base);
    for (const std::string& name : names) {
        if (anim_ && anim_->animationName == name && anim_->HasAnimation()) return;
        auto anim = std::make_unique<bones::VAnimInstance>();
        if (!anim->SetAnimation(name)) continue;
        anim_ = std::move(anim);
        return;
    }
    anim_.reset();
    // Every prop of a record asks again on each state change: one line per name is enough.
    static std::set<std::string> told;
    if (told.insert(names.back()).second) {
        LOG_MSG(MSG_BADDATA) << "Prop " << data_ << ": no vertex animation " << names.back() << "; it is not drawn";
    }
}

} // namespace hst
