#include "hst/world/hst_action_work.h"

#include <string_view>
#include <vector>

#include "audio/base_audio.h"
#include "core/global_constants.h"
#include "core/hashed_name.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action_families.h"
#include "hst/world/hst_action_ref.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

namespace hst {

namespace {

// Tested in this order; a name that starts with one keeps it as its facing.
constexpr std::string_view kWorkFacingPrefixes[] = {"rightface_", "leftface_", "backface_", "frontface_"};
constexpr const char* kWorkPoseLeft = "leftface";
constexpr const char* kWorkPoseRight = "rightface";
constexpr const char* kWorkPoseFront = "frontface";
constexpr const char* kWorkMemberWaiting = "waiting";

std::vector<std::string> WorkSplit(const std::string& params)
{
    return num::SplitNamesToVector(params);
}

HSTCustomerGroup* WorkGroupOf(const HSTActor* actor)
{
    HSTController* controller = actor->GetLevel() ? actor->GetLevel()->GetController() : nullptr;
    return controller ? controller->FindCustomerGroupOfActor(actor) : nullptr;
}

// An animation the target prop's current state names, else the fallback.
std::string WorkStateAnimation(HSTObj* object, std::string HSTPropStateInfo::*field, const char* fallback)
{
    auto* prop = object && object->IsProp() ? dynamic_cast<HSTProp*>(object) : nullptr;
    const HSTPropStateInfo* state = prop ? prop->GetStateInfo() : nullptr;
    return state && !(state->*field).empty() ? state->*field : std::string(fallback);
}

// The service parameters every customer step describes: nothing of the first is read.
void WorkDescribeService(std::vector<HSTAction::ParamInfo>& out)
{
    AddActionParam(out, "Unused", "string", true);
    AddActionIntParam(out, "Repeats", "integer", true, 0);
    AddActionParam(out, "Sound", "string", true);
}

// The facing of a first start: a facing prefix the name starts with (taken off the name and
// played unmirrored), else the actor's facing towards the object.
void WorkChooseFacing(const HSTActor& actor, HSTObj* object, std::string& name, std::string& facing, bool& flip)
{
    for (std::string_view prefix : kWorkFacingPrefixes) {
        if (!name.starts_with(prefix)) continue;
        facing = prefix;
        name.erase(0, prefix.size());
        flip = false;
        return;
    }
    actor.FacingTowards(object, flip, facing);
    if (!facing.empty()) facing += "_";
}

void WorkPlayFacing(HSTActor& actor, const std::string& facing, const std::string& name, bool flip)
{
    actor.SetAnimation(facing + name, false, true);
    // A left-facing name (or a forced flip) is already mirrored by the actor: the flip chosen
    // here only adds mirroring, so it never turns a left-facing animation back to the right.
    bones::VAnimInstance& body = actor.GetBody();
    body.flipped = body.flipped || flip;
}

} // namespace

// ---- play_anim --------------------------------------------------------------------------------

void HSTPlayAnimation::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Animation", "string", false);
    AddActionParam(params_info_, "Sound", "string", true);
}

bool HSTPlayAnimation::Init(const std::string& params, HSTObj* object)
{
    return InitPlay(params, object);
}

bool HSTPlayAnimation::InitPlay(const std::string& params, HSTObj* object)
{
    HSTAction::Init(params, object);
    const std::vector<std::string> items = WorkSplit(params);
    if (items.size() >= 2) SetSound(items[1]);
    return true;
}

std::string HSTPlayAnimation::GetAnimationName() const
{
    const std::vector<std::string> items = WorkSplit(params_);
    return items.empty() ? params_ : items.front();
}

bool HSTPlayAnimation::OnStart()
{
    return StartAnimation();
}

bool HSTPlayAnimation::StartAnimation()
{
    std::string name = GetAnimationName();
    if (params_.empty()) params_ = name;
    // Repeats keep the facing chosen the first time.
    if (facing_.empty()) {
        WorkChooseFacing(*actor_, object_, name, facing_, flip_);
        params_ = name;
    }
    WorkPlayFacing(*actor_, facing_, name, flip_);
    if (!sound_.empty() && soundChannel_ == 0) StartSound();
    return true;
}

void HSTPlayAnimation::OnFinish()
{
    StopSound();
}

bool HSTPlayAnimation::OnAnimationEnd()
{
    finished_ = true;
    return false;
}

void HSTPlayAnimation::Tick(float)
{
    KeepSoundAlive();
}

void HSTPlayAnimation::Pause()
{
    HSTAction::Pause();
    StopSound();
}

void HSTPlayAnimation::Resume()
{
    if (!paused_) return;
    paused_ = false;
    WorkPlayFacing(*actor_, facing_, GetAnimationName(), flip_);
    if (!sound_.empty()) StartSound();
}

void HSTPlayAnimation::SetSound(const std::string& name)
{
    StopSound();
    sound_ = name;
}

void HSTPlayAnimation::StartSound()
{
    soundChannel_ = audio::Audio::Get().PlaySound(sound_, 1.0f, 0.0f);
}

void HSTPlayAnimation::StopSound()
{
    if (soundChannel_ != 0) audio::Audio::Get().StopChannel(soundChannel_);
    soundChannel_ = 0;
}

void HSTPlayAnimation::KeepSoundAlive()
{
    if (!sound_.empty() && soundChannel_ != 0 && !audio::Audio::Get().IsChannelPlaying(soundChannel_)) StartSound();
}

// ---- play_anim_async --------------------------------------------------------------------------

void HSTPlayAnimationAsync::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Animation", "string", false);
}

bool HSTPlayAnimationAsync::OnStart()
{
    std::string name = params_;
    if (facing_.empty()) {
        WorkChooseFacing(*actor_, object_, name, facing_, flip_);
        params_ = name;
    }
    WorkPlayFacing(*actor_, facing_, name, flip_);
    finished_ = true;
    return true;
}

// ---- loop_anim ---------------------------------------------------------------------------------

void HSTPlayAnimationLoop::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Animation", "string", false);
    AddActionIntParam(params_info_, "Repeats", "integer", true, 0);
    AddActionParam(params_info_, "Sound", "string", true);
}

bool HSTPlayAnimationLoop::Init(const std::string& params, HSTObj* object)
{
    const std::vector<std::string> items = WorkSplit(params);
    if (items.empty()) return InitPlay(params, object);
    const float limit = items.size() >= 2 ? num::ParseFloatC(items[1]) : 0.0f;
    return InitLoop(items.front(), limit, items.size() >= 3 ? items[2] : std::string(), object);
}

bool HSTPlayAnimationLoop::InitLoop(const std::string& animation, float limit, const std::string& sound,
                                    HSTObj* object)
{
    playLimit_ = limit;
    SetSound(sound);
    return InitPlay(animation, object);
}

// Keeps the parsed animation, limit and sound rather than parsing them again from a printed
// text: "%.02f" would turn a limit of 0.001 into 0 (endless), and the random loop would read the
// printed limit and the sound as its bounds and lose its sound.
void HSTPlayAnimationLoop::Restart()
{
    finished_ = false;
    interrupted_ = false;
    paused_ = false;
    StopSound();
}

bool HSTPlayAnimationLoop::OnAnimationEnd()
{
    plays_ += 1.0f;
    if (playLimit_ > 0.0f && plays_ > playLimit_) {
        finished_ = true;
    } else {
        StartAnimation();
    }
    return true;
}

// ---- loop_anim_random --------------------------------------------------------------------------

void HSTPlayAnimationLoopRand::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Animation", "string", false);
    AddActionIntParam(params_info_, "Fewest repeats", "integer", true, kDefaultFewest);
    AddActionIntParam(params_info_, "Most repeats", "integer", true, kDefaultMost);
    AddActionParam(params_info_, "Sound", "string", true);
}

bool HSTPlayAnimationLoopRand::Init(const std::string& params, HSTObj* object)
{
    const std::vector<std::string> items = WorkSplit(params);
    int32_t fewest = kDefaultFewest;
    int32_t most = kDefaultMost;
    if (items.size() >= 3) {
        fewest = num::ParseIntC(items[1]);
        most = num::ParseIntC(items[2]);
    }
    // In 64 bits: the difference of two far-apart numbers does not fit 32.
    const int64_t span = static_cast<int64_t>(most) - fewest;
    const int64_t limit = span == 0 ? fewest : fewest + num::Rand15() % span;
    if (items.empty()) {
        playLimit_ = static_cast<float>(limit);
        return InitPlay(params, object);
    }
    return InitLoop(items.front(), static_cast<float>(limit), items.size() >= 4 ? items[3] : std::string(), object);
}

// ---- loop_anim_time ----------------------------------------------------------------------------

void HSTPlayAnimationTimeLoop::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Animation", "string", false);
    AddActionParam(params_info_, "Seconds", "time", true);
    params_info_.back().defaultValue.number = kDefaultSeconds;
    AddActionParam(params_info_, "Sound", "string", true);
}

bool HSTPlayAnimationTimeLoop::Init(const std::string& params, HSTObj* object)
{
    const std::vector<std::string> items = WorkSplit(params);
    counter_ = math::Counter(kDefaultSeconds);
    if (items.empty()) return InitPlay(params, object);
    float limit = 0.0f;
    if (items.size() >= 2) {
        limit = num::ParseFloatC(items[1]);
        counter_ = math::Counter(limit);
    }
    return InitLoop(items.front(), limit, items.size() >= 3 ? items[2] : std::string(), object);
}

void HSTPlayAnimationTimeLoop::Restart()
{
    HSTPlayAnimationLoop::Restart();
    counter_.remaining = counter_.duration;
}

void HSTPlayAnimationTimeLoop::Tick(float frameTime)
{
    KeepSoundAlive();
    counter_.Tick(frameTime);
    // The time only adds a way to end: a play limit passed this frame stays finished.
    if (counter_.remaining < 0.0f) {
        finished_ = true;
        actor_->SetAnimation(actor_->GetIdleAnimation(), true, true);
    }
}

// ---- working ----------------------------------------------------------------------------------

void HSTWorking::DescribeParams()
{
    HSTAction::DescribeParams();
    WorkDescribeService(params_info_);
}

std::string HSTWorking::GetAnimationName() const
{
    return WorkStateAnimation(object_, &HSTPropStateInfo::ServiceAnim, kDefaultAnimation);
}

bool HSTWorking::OnStart()
{
    params_ = GetAnimationName();
    if (HSTCustomerGroup* group = WorkGroupOf(actor_)) {
        group->ResetMemberStates(constants::kGroupWorking.GetName());
        counter_ = math::Counter(group->GetInfo().WorkCycle);
        if (group->GetLeader() == actor_) {
            const HSTTableGroup* tables = group->GetTableGroup();
            const HSTPropStateInfo* state = tables && tables->table ? tables->table->GetStateInfo() : nullptr;
            SetSound(state ? state->ServiceSFX : std::string());
        }
    }
    return StartAnimation();
}

void HSTWorking::OnFinish()
{
    if (HSTCustomerGroup* group = WorkGroupOf(actor_)) group->OnWorkComplete(actor_, object_, 0);
}

void HSTWorking::Tick(float frameTime)
{
    KeepSoundAlive();
    counter_.Tick(frameTime);
    if (counter_.remaining < 0.0f) finished_ = true;
}

// ---- service ----------------------------------------------------------------------------------

void HSTWaitingForService::DescribeParams()
{
    HSTAction::DescribeParams();
    WorkDescribeService(params_info_);
}

std::string HSTWaitingForService::GetAnimationName() const
{
    return WorkStateAnimation(object_, &HSTPropStateInfo::WaitAnim, kDefaultAnimation);
}

bool HSTWaitingForService::OnStart()
{
    if (HSTCustomerGroup* group = WorkGroupOf(actor_)) group->SetMemberState(actor_, kWorkMemberWaiting);
    // The member waits in the pose of its seat; a left pose is the right one mirrored.
    const std::string& pose = actor_->GetPosePrefix();
    flip_ = pose == kWorkPoseLeft;
    facing_ = pose.empty() ? kWorkPoseFront : flip_ ? kWorkPoseRight : pose;
    facing_ += "_";
    started_ = false;
    return true;
}

void HSTWaitingForService::Tick(float)
{
    if (started_) {
        KeepSoundAlive();
        return;
    }
    // A one-shot animation (sitting down) plays out before the waiting starts.
    if (actor_->GetCurrentAnimation() == num::HashedName(actor_->GetIdleAnimation()) || actor_->IsAnimationLooping()) {
        StartAnimation();
        started_ = true;
    }
}

// ---- paying -----------------------------------------------------------------------------------

void HSTWaitingToPay::DescribeParams()
{
    HSTAction::DescribeParams();
    WorkDescribeService(params_info_);
}

bool HSTWaitingToPay::OnStart()
{
    HSTCustomerGroup* group = WorkGroupOf(actor_);
    if (!group) {
        LOG_MSG(MSG_ERROR) << kNoGroupMessage;
        return true;
    }
    // The till takes every group waiting to pay, also one whose leader still walks there: that
    // group has paid, and waiting again would have it pay and count a second time.
    if (group->GetState() == constants::kGroupPaid) {
        MarkInterrupted();
        return true;
    }
    group->ResetMemberStates(constants::kGroupWaitingToPay.GetName());
    const HSTTableGroup* tables = actor_->GetLevel()->GetController()->FindNearestFreeTableGroup(actor_);
    if (!tables) {
        LOG_MSG(MSG_ERROR) << kNoTableMessage;
        return false;
    }
    // The waiting animation starts when the current one ends, facing this table.
    object_ = tables->table;
    return true;
}

// ---- Registration ------------------------------------------------------------------------------

void AddWorkActionCreators(HSTActionCreatorMap& creators)
{
    creators["working"] = [](HSTActor* a) -> HSTAction* { return new HSTWorking(a); };
    creators["service"] = [](HSTActor* a) -> HSTAction* { return new HSTWaitingForService(a); };
    creators["paying"] = [](HSTActor* a) -> HSTAction* { return new HSTWaitingToPay(a); };
    creators["play_anim"] = [](HSTActor* a) -> HSTAction* { return new HSTPlayAnimation(a); };
    creators["play_anim_async"] = [](HSTActor* a) -> HSTAction* { return new HSTPlayAnimationAsync(a); };
    creators["loop_anim"] = [](HSTActor* a) -> HSTAction* { return new HSTPlayAnimationLoop(a); };
    creators["loop_anim_random"] = [](HSTActor* a) -> HSTAction* { return new HSTPlayAnimationLoopRand(a); };
    creators["loop_anim_time"] = [](HSTActor* a) -> HSTAction* { return new HSTPlayAnimationTimeLoop(a); };
}

} // namespace hst
