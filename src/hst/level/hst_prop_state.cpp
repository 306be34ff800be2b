// The prop's record, states, logic, animation and tick.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_action.h"
#include "hst/level/hst_upgrade_system.h"

namespace hst {

namespace {

// Length of one use pulse, in the time unit of Tick's frameTime.
constexpr float kPropUsePulse = 0.5f;

} // namespace

HSTProp::HSTProp(HSTLevel* level) : HSTObj(level) {}

// The level may still hold this prop as the target of its tip arrow, so the popup is closed before
// that pointer dangles.
HSTProp::~HSTProp()
{
    if (level_ && level_->GetTipPopup() && level_->GetTipArrowTarget() == this) level_->CloseTipPopup();
}

// Can run again on a live prop, so everything left from the earlier record is cleared first.
// Returns false for an unknown record or first state; by then the base Init and the clearing have
// already happened. The identity fields are deliberately not among the cleared ones.
bool HSTProp::Init(const std::string& data)
{
    HSTObj::Init(data);
    animOverride_.clear();
    usageCount_ = 0;
    bouncing_ = false;
    info_ = HSTPropData::Instance().Find(data);
    attachedItem_ = nullptr;
    running_.reset();
    animCompleteHandled_ = false;
    renderBoundsValid_ = false;
    bounceRestY_ = 0.0f;
    bubble_.reset();
    pending_.clear();
    finished_.clear();
    stateActions_.clear();
    if (!info_) return false;

    if (propName_.empty()) propName_ = info_->Name.GetName();
    // A prop that replaced another keeps the replaced prop's identity while its item stays.
    if (identityGrantItem_ != info_->GrantItem) {
        // Example: a fresh prop whose record grants "cup" takes that record's identity here. A
        // second Init with another record that also grants "cup" matches neither branch, so the
        // first name and base animation stay.
        identityName_ = info_->Name;
        identityBaseAnim_ = info_->BaseAnim;
        identityGrantItem_ = info_->GrantItem;
    } else if (identityGrantItem_.IsEmpty()) {
        if (identityName_.IsEmpty()) identityName_ = info_->Name;
        if (identityBaseAnim_.empty()) identityBaseAnim_ = info_->BaseAnim;
        identityGrantItem_ = info_->GrantItem;
    }
    grantItem_ = info_->GrantItem;

    // The logic is not built here; clearing logicRequested_ lets the next GetLogic build it from
    // the new record.
    logic_.reset();
    logicRequested_ = false;
    clickPriority_ = info_->ClickPriority;
    InitializeSortOffset();

    const std::string first = info_->States.empty() ? std::string() : info_->States.front().name.GetName();
    const HSTPropStateInfo* record = HSTPropStateData::Instance().Find(first);
    if (!record) {
        logic_.reset();
        LOG_MSG(MSG_BADDATA) << "Invalid state specified for prop " << data << " - state: " << first;
        return false;
    }
    state_ = *record;
    initialState_ = record->Name;
    timeInState_ = 0.0f;
    if (!info_->ShadowSprite.empty()) shadowSprite_.Setup(info_->ShadowSprite, {0.0f, 0.0f}, {1.0f, 1.0f});

    // The first state is entered without SetState, so no state change is reported to the event
    // manager, and neither upgrade effects nor the level's override are applied at this point.
    AddActions(GetStateActions(kOnEnterState), this, false, "");
    RefreshAnimation();
    glowing_ = false;
    glowTimer_ = math::Counter(0.0f);
    usePulseTimer_ = math::Counter(kPropUsePulse);
    RefreshRenderMinMax();
    return true;
}

// Entering the current state again does nothing unless force is set. An unknown name is logged and
// leaves the prop in its present state.
void HSTProp::SetState(const std::string& name, bool force)
{
    const num::HashedName old = state_.Name;
    const num::HashedName wanted(name);
    if (wanted == old && !force) return;
    const HSTPropStateInfo* record = HSTPropStateData::Instance().Find(name);
    if (!record) {
        LOG_MSG(MSG_BADDATA) << "Invalid state specified for prop " << (info_ ? info_->Name.GetName() : data_)
                             << " - state: " << name;
        return;
    }
    // The record is copied, so the effects applied below alter this prop's state and not the
    // shared table. Each entry starts again from the table's values.
    state_ = *record;
    if (HSTEventManager* events = level_ ? level_->GetEventManager() : nullptr) {
        // Must come before timeInState_ is zeroed, because the event carries the time spent in the
        // state being left.
        events->OnPropStateChanged(old.GetName(), state_.Name.GetName(), timeInState_);
    }
    timeInState_ = 0.0f;
    if (logic_) logic_->OnStateChanged(state_.Name);
    // Runs on the fresh copy and before the enter list and the animation are read from it.
    HSTUpgradeSystem::Instance().ApplyPropStateEffect(this);
    if (state_.Name != old || force) AddActions(GetStateActions(kOnEnterState), nullptr, false, "");

    const num::NamedValue& stage = level_ ? level_->GetStageParameter() : num::NamedValue();
    static const num::HashedName kOverride("override");
    static const num::HashedName kPropStates("propstates");
    if (stage.name == kOverride) {
        // The first two parameters select, the last two act: with "propstates" and "open" in
        // front, only entering the state "open" applies the third and fourth. The enter list has
        // been read by now, so an override reaches the animation but not that list.
        const std::vector<std::string> params = num::SplitNamesToVector(stage.value);
        if (params.size() != 4) {
            LOG_MSG(MSG_BADDATA) << "override logic for level, but it needs 4 parameters: where, who, what, how (see "
                                    "UpgradeEffects)";
        } else if (num::HashedName(params[0]) == kPropStates && num::HashedName(params[1]) == state_.Name) {
            ApplyStateOverride(num::HashedName(params[2]), params[3]);
        }
    }
    RefreshAnimation();
}

// Wraps the level's override in a temporary upgrade effect, so it goes through the same upgrade
// system as bought effects. The caller has already matched the state's name.
void HSTProp::ApplyStateOverride(const num::HashedName& what, const std::string& how)
{
    HSTUpgradeEffectInfo effect;
    effect.AffectsWhere = num::HashedName("propstates");
    effect.AffectsWhat = what;
    effect.AffectsHow = how;
    HSTUpgradeSystem::Instance().ApplyPropStateEffect(effect, state_);
}

void HSTProp::ReenterState()
{
    // The fresh entry's list replaces what an earlier entry left queued: kept, a timed list
    // ("wait[20], set_state[...]") runs twice over, and a click's list waits behind it.
    ClearPendingActions();
    if (running_) {
        running_->SetDone(true);
        running_.reset();
    }
    SetState(state_.Name.GetName(), true);
}

// Clears the queue and resets the logic before the forced entry, so the enter list is not queued
// behind old actions. Force is needed because the prop may already be in its initial state. Lists
// set through SetStateActions survive, unlike in Init.
void HSTProp::Reset()
{
    ClearPendingActions();
    if (running_) {
        running_->SetDone(true);
        running_.reset();
    }
    if (logic_) logic_->Reset();
    SetState(initialState_.GetName(), true);
}

// Builds the logic on first request. Null means the record names none or creation failed, and a
// failure is not retried on later calls.
HSTPropLogic* HSTProp::GetLogic()
{
    if (!logic_ && !logicRequested_) CreateLogic(false);
    return logic_.get();
}

bool HSTProp::CreateLogic(bool force)
{
    if (logicRequested_ && !force) return true;
    logicRequested_ = true;
    if (!info_ || info_->ActiveLogic.name.IsEmpty()) return false;
    // Destroys the old logic before the new one is constructed, so two never act on the prop at
    // once.
    logic_.reset();
    logic_.reset(HSTPropLogic::CreateFromName(info_->ActiveLogic.name.GetName(), this, info_->ActiveLogic.value));
    return logic_ != nullptr;
}

// A list set for this prop wins over the state's own, even when it is empty: setting "" for
// kOnClick in "open" silences the click there.
std::string HSTProp::GetStateActions(int32_t event) const
{
    if (const auto state = stateActions_.find(state_.Name.GetName()); state != stateActions_.end()) {
        if (const auto entry = state->second.find(event); entry != state->second.end()) return entry->second;
    }
    switch (event) {
    case kOnUse: return state_.OnUse;
    case kOnClick: return state_.OnClick;
    case kOnActivateComplete: return state_.OnActivateComplete;
    case kOnAnimationComplete: return state_.OnAnimationComplete;
    case kOnEnterState: return state_.OnEnterState;
    case kOnActivate: return state_.OnActivate;
    case kOnVacate: return state_.OnVacate;
    default: return std::string();
    }
}

void HSTProp::SetStateActions(const std::string& state, int32_t event, const std::string& actions)
{
    stateActions_[state][event] = actions;
}

// The override replaces the state's suffix through later state changes, until it is set to an
// empty name or Init runs.
void HSTProp::SetAnimOverride(const std::string& name)
{
    animOverride_ = name;
    RefreshAnimation();
}

// Tries the most specific name first. With base "table", state suffix "dirty" and a replaced prop
// "desk", the order is "table_dirty", "desk_dirty", then plain "table".
void HSTProp::RefreshAnimation()
{
    if (!info_) return;
    const std::string& base = info_->BaseAnim;
    const std::string& suffix = animOverride_.empty() ? state_.PropAnim : animOverride_;
    bool found = anim_.SetAnimation(suffix.empty() ? base : base + "_" + suffix);
    if (!found) {
        // A replacement prop without state pictures of its own shows the replaced prop's.
        if (identityBaseAnim_ != base && !state_.PropAnim.empty()) {
            found = anim_.SetAnimation(identityBaseAnim_ + "_" + state_.PropAnim);
        }
        if (!found && !anim_.SetAnimation(base) && !base.empty()) {
            // Every prop of a record asks again on each state change: one line per name is enough.
            static std::set<std::string> told;
            if (told.insert(base).second) {
                LOG_MSG(MSG_BADDATA) << "Prop " << data_ << ": no vertex animation " << base << "; it is not drawn";
            }
        }
    }
    // Falling back to the plain base leaves found false, so the completion flag then keeps its
    // value.
    if (found) animCompleteHandled_ = false;
    anim_.flipped = info_->IsFlipped;
    anim_.loop = true;
    anim_.MarkAdditiveParts();
    // Repeated on each refresh, so the item's picture goes onto the placement part of whichever
    // animation was chosen.
    if (attachedItem_ && !attachedItem_->Sprite.empty()) {
        if (bones::VAnimInstance::PartData* part = anim_.FindPart(HSTConfig::Instance().GetItemPlacementName())) {
            part->visible = true;
            part->imageOverride = attachedItem_->Sprite;
        }
    }
    anim_.scale = math::Vec2(info_->Scale, info_->Scale);
}

void HSTProp::Tick(float frameTime)
{
    timeInState_ += frameTime;
    HSTObj::Tick(frameTime);
    const bool ended = anim_.HasAnimation() && !anim_.Update(frameTime);
    if (ended && !animCompleteHandled_) {
        if (logic_) logic_->OnAnimationComplete();
        const std::string list = GetStateActions(kOnAnimationComplete);
        // The completion list replaces whatever was queued and ends the running action, rather
        // than waiting behind them. It is queued before RunActionQueue is called in this same
        // tick.
        if (!list.empty()) {
            if (running_) running_->SetDone(true);
            ClearPendingActions();
            AddActions(list, this, false, "");
        }
        animCompleteHandled_ = true;
    }
    UpdateBounce(frameTime);
    // The pulse restarts for as long as the prop is in use and stands still otherwise.
    if (usageCount_ > 0) {
        usePulseTimer_.Tick(frameTime);
        if (usePulseTimer_.IsExpired()) usePulseTimer_ = math::Counter(kPropUsePulse);
    }
    if (!effects_.empty()) {
        vfx::VFXSystem& vfx = vfx::VFXSystem::Instance();
        std::erase_if(effects_, [&vfx](const vfx::SFXHandle& handle) { return vfx.IsDone(handle); });
    }
    if (logic_) logic_->Tick(frameTime);
    RunActionQueue(frameTime);
    if (bubble_) {
        bubble_->Tick(frameTime);
        if (bubble_->IsFinished()) bubble_.reset();
    }
    // A duration of zero means a glow without a time limit; Tick leaves it on until other code
    // ends it.
    if (glowing_ && glowTimer_.duration != 0.0f) {
        glowTimer_.Tick(frameTime);
        if (glowTimer_.IsExpired()) {
            glowing_ = false;
            glowTimer_ = math::Counter(0.0f);
        }
    }
    if (!renderBoundsValid_) RefreshRenderMinMax();
}

// Drops all uses at once instead of counting them down. Raising useEpoch_ means a value kept from
// before no longer matches. The state and the action queue are left alone.
void HSTProp::ClearInteraction()
{
    usageCount_ = 0;
    ++useEpoch_;
    highlighted_ = false;
    glowing_ = false;
    bouncing_ = false;
    bubble_.reset();
}

// Freezes the animation only; state time, logic and actions still advance whenever Tick is called.
void HSTProp::Pause()
{
    anim_.speed = 0.0f;
}

void HSTProp::Resume()
{
    anim_.speed = 1.0f;
}

void HSTProp::SetColor(num::ColorARGB colour)
{
    HSTObj::SetColor(colour);
    anim_.SetPartColor(colour);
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

// Hands this prop's identity to its replacement, which RefreshAnimation uses for missing state
// pictures. If the other prop's Init runs afterwards, it keeps that identity only when its
// identityGrantItem_ equals the new record's item.
void HSTProp::CopyPositionTo(HSTObj& other) const
{
    HSTObj::CopyPositionTo(other);
    auto* prop = dynamic_cast<HSTProp*>(&other);
    if (!prop || !info_) return;
    prop->group_ = group_;
    prop->identityName_ = info_->Name;
    prop->identityBaseAnim_ = info_->BaseAnim;
}

} // namespace hst
