// The prop-action kinds that shape a set's flow: waits, timers, meeting points and conditions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "hst/data/hst_config.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_prop_action_kinds.h"
#include "hst/world/hst_action_list.h"
#include "hst/world/hst_mini_timer.h"

namespace hst {

namespace {

constexpr float kRandomWaitMin = 0.01f;
constexpr float kRandomWaitMax = 1.0f;
constexpr int32_t kTimerStylePlain = 0;
constexpr int32_t kTimerStyleFailable = 1;
constexpr float kPlainTimerSetting = 0.5f;
constexpr int32_t kChallengeMinSeconds = 1;
constexpr int32_t kChallengeMaxSeconds = 100;
constexpr float kChallengeMinOk = 0.1f;
// Measured in the blink value that Update derives from the timer's progress, not in seconds.
constexpr float kBlinkPeriod = 0.075f;
constexpr int32_t kSyncMinParties = 2;

// Whole seconds of the parameter, or a random moment when there is none or it is negative.
float PlainWaitSeconds(const std::string& params)
{
    // "3" waits 3 seconds and "0" is a valid wait of nothing, while "-1" or an empty text picks a
    // moment between 0.01 and 1 second.
    if (!params.empty()) {
        const int32_t seconds = num::ParseIntC(params);
        if (seconds >= 0) return static_cast<float>(seconds);
    }
    return num::GetRandom().RangeFloat(kRandomWaitMin, kRandomWaitMax);
}

// Where a prop's timer stands on the screen: the prop's widget attach point for a dial of the
// style's picture at the level's zoom, under the level's view.
math::Vec2 PropTimerPoint(const HSTProp& prop, int32_t style)
{
    const HSTLevel* level = prop.GetLevel();
    const float zoom = level ? level->GetZoom() : 1.0f;
    const math::Vec2 at = prop.GetWidgetAttachPosition(HSTMiniTimer::GetPictureSize(style != 0) * zoom);
    if (!level) return at;
    // With a view offset of (100, 50) and a scale of 2, an attach point of (300, 200) lands at
    // (400, 300). Without a level there is no view to apply, and the point is returned as it is.
    return (at - level->GetViewOffset()) * level->GetViewScale();
}

// Null without a prop, level or game UI; the timer actions then refuse to start. The timer is
// given the counter's address, so the counter has to live as long as the timer does: callers pass
// their own member and keep the timer beside it.
HSTMiniTimer* CreatePropTimer(HSTProp* prop, const std::string& prefix, math::Counter* counter, int32_t style,
                              float setting)
{
    HSTLevel* level = prop ? prop->GetLevel() : nullptr;
    HSTGameUI* ui = level ? level->GetGameUI() : nullptr;
    if (!ui) return nullptr;
    const math::Vec2 at = PropTimerPoint(*prop, style);
    return ui->CreateMiniTimer(prefix + prop->GetData(), counter, at.x, at.y, style, setting);
}

bones::VAnimInstance::PartData* PropItemPlacement(HSTProp* prop)
{
    bones::VAnimInstance* anim = prop ? prop->GetAnimation() : nullptr;
    return anim ? anim->FindPart(HSTConfig::Instance().GetItemPlacementName()) : nullptr;
}

// The clause built into a chain the action owns; false when it gives none.
bool BuildConditionChain(HSTProp* prop, const std::string& clause, HSTObj* context, const char* label,
                         HSTPropAction*& out)
{
    // Build-only links the actions without queueing them, so the caller owns the whole chain until
    // it hands it over or deletes it.
    out = prop ? prop->AddActions(clause, context, true, label) : nullptr;
    return out != nullptr;
}

// Reads each link before deleting its action and leaves the pointer null, so a later call from the
// destructor finds nothing to delete twice.
void DeleteConditionChain(HSTPropAction*& first)
{
    while (first) {
        HSTPropAction* next = first->GetNext();
        delete first;
        first = next;
    }
}

// The chain goes into the prop's queue behind the rest of the running action's set.
void HandConditionChain(HSTProp* prop, HSTPropAction* running, HSTPropAction*& first, const char* label)
{
    std::vector<HSTPropAction*> chain;
    // The links are copied into a list first because InsertActions chains the actions anew.
    // Clearing the owner's pointer before the insertion leaves the queue as the only owner. A null
    // chain queues nothing.
    for (HSTPropAction* action = first; action; action = action->GetNext()) chain.push_back(action);
    first = nullptr;
    if (chain.empty()) return;
    prop->InsertActions(chain, running, label);
}

} // namespace

// ---- wait, wait_random ----------------------------------------------------------------------

bool HSTPropWait::OnStart()
{
    counter_ = math::Counter(PlainWaitSeconds(params_));
    return true;
}

void HSTPropWait::Update(float dt)
{
    counter_.remaining -= dt;
    // The test is strictly below zero: a 2 second wait updated in steps of 0.5 stands at exactly 0
    // after four updates and ends on the fifth.
    if (counter_.remaining < 0.0f) done_ = true;
}

bool HSTPropWait::OnInteract()
{
    // An actor's interruption cuts the wait short and is accepted, so the actor's own action may
    // start.
    done_ = true;
    return true;
}

std::string HSTPropWait::ToString() const
{
    return num::FormatString("wait[%.2f]", static_cast<double>(counter_.GetProgress()));
}

bool HSTPropWaitRandom::OnStart()
{
    const std::vector<int32_t> values = num::SplitInts(params_);
    if (values.empty()) {
        // Bad data ends only this step: returning true lets the rest of the set go on, where false
        // would cancel it.
        LOG_MSG(MSG_BADDATA) << "Must specify at least one parameter for wait_random";
        done_ = true;
        return true;
    }
    // Two numbers are a base and a range, a single one is a range from 0. So 3 and 5 wait 3 to 7
    // seconds, and 5 alone waits 0 to 4; the range itself is not reached.
    const int32_t base = values.size() > 1 ? values[0] : 0;
    const int32_t range = values.size() > 1 ? values[1] : values[0];
    int32_t seconds = base;
    if (range > 0) {
        seconds += num::Rand15() % range;
    } else {
        // A range of nothing has no random part: the base is all there is to wait.
        LOG_MSG(MSG_BADDATA) << "wait_random needs a range above 0, not " << range << "; waiting " << base
                             << " seconds";
    }
    counter_ = math::Counter(static_cast<float>(seconds));
    return true;
}

// ---- wait_timer ------------------------------------------------------------------------------

HSTPropWaitTimer::~HSTPropWaitTimer() = default;

bool HSTPropWaitTimer::OnStart()
{
    counter_ = math::Counter(PlainWaitSeconds(params_));
    timer_.reset(CreatePropTimer(prop_, "pa_timer_", &counter_, kTimerStylePlain, kPlainTimerSetting));
    // Without a dial the step fails to start, which cancels the rest of its set, unlike a plain
    // wait, which needs no UI.
    return timer_ != nullptr;
}

void HSTPropWaitTimer::Update(float dt)
{
    counter_.remaining -= dt;
    if (counter_.remaining < 0.0f) done_ = true;
}

void HSTPropWaitTimer::RenderOverlay(const math::Vec2& viewOffset, float viewScale)
{
    if (timer_) timer_->Draw(viewOffset, viewScale);
}

void HSTPropWaitTimer::OnEnd()
{
    // Dropped here and not left to the destructor, since the prop keeps some finished actions for
    // its debug display and the dial would live on with them.
    timer_.reset();
}

// ---- wait_timer_interactive --------------------------------------------------------------------

HSTPropWaitTimerFailable::~HSTPropWaitTimerFailable() = default;

bool HSTPropWaitTimerFailable::OnStart()
{
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    if (names.size() != 4) {
        LOG_MSG(MSG_BADDATA)
            << "prop_timer_failable requires 4 parameters (time, percentOK, stateOnFail, stateOnSuccess)";
        return false;
    }
    // Out-of-range data is pulled in, not refused: 0 seconds becomes 1 and 500 becomes 100, and an
    // OK share of 0.05 becomes 0.1.
    const int32_t seconds = std::clamp(num::ParseIntC(names[0]), kChallengeMinSeconds, kChallengeMaxSeconds);
    counter_ = math::Counter(static_cast<float>(seconds));
    okFraction_ = std::clamp(num::ParseFloatC(names[1]), kChallengeMinOk, 1.0f);
    failState_ = names[2];
    successState_ = names[3];
    timer_.reset(CreatePropTimer(prop_, "pa_timer_f_", &counter_, kTimerStyleFailable, okFraction_));
    return timer_ != nullptr;
}

void HSTPropWaitTimerFailable::Update(float dt)
{
    counter_.remaining -= dt;
    const float progress = counter_.GetProgress();
    if (bones::VAnimInstance::PartData* part = PropItemPlacement(prop_)) {
        if (progress <= kWindowEnd) part->visible = true;
        if (progress >= kWindowStart) {
            const float t = 1.0f - (progress - kWindowStart) / kWindowEnd;
            // Blinks by switching the top byte of the colour between none and full, and leaves the
            // visible flag alone. A t of 0.20 leaves a remainder of 0.05, above half the period,
            // and gives 0x00FFFFFF; a t of 0.16 leaves 0.01 and gives 0xFFFFFFFF.
            part->colour = std::fmod(t, kBlinkPeriod) > kBlinkPeriod / 2.0f ? 0x00FFFFFFu : 0xFFFFFFFFu;
        }
    }
    const bool expired = counter_.remaining < 0.0f;
    // Past the window this runs on every update until the counter runs out. The unforced call
    // makes that harmless, because setting the state the prop is already in does nothing.
    if ((expired || progress > kWindowEnd) && prop_) prop_->SetState(failState_, false);
    if (expired) done_ = true;
}

bool HSTPropWaitTimerFailable::OnInteract()
{
    const float progress = counter_.GetProgress();
    // Too early or too late, the actor's action is refused and the timer runs on. Both ends of the
    // window count as a hit, matching Update, which fails the prop only once progress is above the
    // end.
    if (progress < kWindowStart || progress > kWindowEnd) return false;
    if (prop_) prop_->SetState(successState_, false);
    done_ = true;
    return true;
}

void HSTPropWaitTimerFailable::RenderOverlay(const math::Vec2& viewOffset, float viewScale)
{
    if (timer_) timer_->Draw(viewOffset, viewScale);
}

void HSTPropWaitTimerFailable::OnEnd()
{
    // The blink can stop on its transparent half, and the part belongs to the prop's animation,
    // which outlives this action, so full colour is put back.
    if (bones::VAnimInstance::PartData* part = PropItemPlacement(prop_)) part->colour = 0xFFFFFFFFu;
    timer_.reset();
}

// ---- sync ------------------------------------------------------------------------------------

bool HSTPropSync::OnStart()
{
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    HSTLevel* level = prop_ ? prop_->GetLevel() : nullptr;
    if (names.empty() || !level) {
        // With no name or no level there is nobody to meet, so the step ends at once and the set
        // continues.
        done_ = true;
        return true;
    }
    // The serial, not the address: actors build the same key from the same prop.
    char serial[16];
    std::snprintf(serial, sizeof(serial), "%08x", prop_->GetSerial());
    // The name "plate" on a prop with serial 42 gives "plate0000002a", so the same name used on
    // two props makes two separate meetings.
    key_.Assign(names[0] + serial);
    // A missing count, or one below 2, becomes 2, because a meeting of one would hold nobody up.
    const int32_t parties = names.size() > 1 ? std::max(num::ParseIntC(names[1]), kSyncMinParties) : kSyncMinParties;
    // The arrival is reported once, at the start; Update only asks whether the meeting is
    // complete.
    level->AddSyncArrival(key_, parties);
    return true;
}

void HSTPropSync::Update(float)
{
    HSTLevel* level = prop_ ? prop_->GetLevel() : nullptr;
    if (!level || level->IsSyncComplete(key_.GetHash())) done_ = true;
}

// ---- if_then, if_then_else -------------------------------------------------------------------

HSTPropIfThen::~HSTPropIfThen()
{
    // Deletes a chain that was never handed over, as when the action is dropped from the queue
    // before it starts. After a start the pointer is already null.
    DeleteConditionChain(then_);
}

bool HSTPropIfThen::Init(const std::string& params, HSTObj* context)
{
    HSTPropAction::Init(params, context);
    std::vector<std::string> clauses;
    SplitParamList(params, clauses);
    if (clauses.size() != 2) {
        LOG_MSG(MSG_BADDATA) << "if_then clauses must contain two parameters if_then[condition, [outcome]]";
        // Creation still succeeds with malformed clauses. The action then has no chain, so it does
        // nothing when it starts and the actions after it in the set still run.
        return true;
    }
    condition_ = clauses[0];
    // The outcome is built here, but the condition stays text until OnStart, so it is judged by
    // how things stand when the action's turn comes.
    if (!BuildConditionChain(prop_, clauses[1], context, "HSTPropIfThen::Init", then_)) {
        LOG_MSG(MSG_ERROR) << "Failed to create if_then actions!";
    }
    return true;
}

bool HSTPropIfThen::OnStart()
{
    done_ = true;
    if (prop_ && prop_->EvaluateCondition(condition_) && then_) {
        // The chain waits for the rest of the current set: in a set of A, if_then with outcome C,
        // and B, the order is A, B, C.
        HandConditionChain(prop_, this, then_, "HSTPropIfThen::OnStart");
    } else {
        DeleteConditionChain(then_);
    }
    return true;
}

HSTPropIfThenElse::~HSTPropIfThenElse()
{
    DeleteConditionChain(then_);
    DeleteConditionChain(else_);
}

bool HSTPropIfThenElse::Init(const std::string& params, HSTObj* context)
{
    HSTPropAction::Init(params, context);
    std::vector<std::string> clauses;
    SplitParamList(params, clauses);
    if (clauses.size() != 3) {
        LOG_MSG(MSG_BADDATA)
            << "if_then_else clauses must contain three parameters if_then_else[condition, [then], [else]]";
        return true;
    }
    condition_ = clauses[0];
    // The second clause is built only if the first one was, so a bad first clause leaves both
    // chains null.
    if (!BuildConditionChain(prop_, clauses[1], context, "HSTPropIfThenElse::Init", then_) ||
        !BuildConditionChain(prop_, clauses[2], context, "HSTPropIfThenElse::Init", else_)) {
        LOG_MSG(MSG_ERROR) << "Failed to create if_then_else actions!";
    }
    return true;
}

bool HSTPropIfThenElse::OnStart()
{
    done_ = true;
    const bool holds = prop_ && prop_->EvaluateCondition(condition_);
    // Asking for both chains means one bad clause switches off the whole action. If only the else
    // clause failed, a condition that holds deletes the then chain and hands over a null else
    // chain, which queues nothing.
    if (holds && then_ && else_) {
        DeleteConditionChain(else_);
        HandConditionChain(prop_, this, then_, "HSTPropIfThenElse::OnStart");
    } else {
        DeleteConditionChain(then_);
        if (prop_) HandConditionChain(prop_, this, else_, "HSTPropIfThenElse::OnStart");
    }
    return true;
}

} // namespace hst
