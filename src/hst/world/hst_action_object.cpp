/*
 * Carries out script actions on the player's items, on props and on level objects. Each action
 * reads its text from params_ and its target from object_, which the helpers narrow to a prop.
 * Apart from activation and the fading forms of create and delete, an action does its work in
 * OnStart and sets finished_ there; for the tests, the value OnStart returns is the answer. The
 * timed ones set a counter in OnStart, advance it in Tick until it expires, and activation and
 * create settle the result in OnFinish. Scripts reach the classes through the keyword table filled
 * at the end.
 */
#include "hst/world/hst_action_object.h"

#include <algorithm>

#include "audio/base_audio.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action_families.h"
#include "hst/world/hst_action_ref.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_deco.h"

using hst::HSTAction;
using hst::HSTActor;
using hst::HSTController;
using hst::HSTItemInfo;
using hst::HSTLevel;
using hst::HSTObj;
using hst::HSTProp;
using hst::HSTPropLogic;

namespace {

constexpr num::ColorARGB kObjOpaqueWhite = 0xFFFFFFFFu;
// Shared by create and delete, so objects appear and vanish at the same pace.
constexpr float kObjFadeSeconds = 1.0f;

// Null for a missing object as well as for one that is not a prop, so callers need a single test.
HSTProp* ObjTargetProp(HSTObj* object)
{
    return object && object->IsProp() ? dynamic_cast<HSTProp*>(object) : nullptr;
}

// The name of the item the prop hands out; empty without a prop or an item.
std::string ObjGrantItemName(const HSTProp* prop)
{
    // The prop's own granted item: the record's, until "select_output" exchanges it.
    return prop ? prop->GetGrantItem().GetName() : std::string();
}

// The parameter, or the target prop's granted item when the parameter is empty.
std::string ObjItemNameOrGrant(const std::string& params, HSTObj* object)
{
    return params.empty() ? ObjGrantItemName(ObjTargetProp(object)) : params;
}

// An empty name answers null without a search of the item table.
const HSTItemInfo* FindObjItem(const std::string& name)
{
    return name.empty() ? nullptr : hst::HSTItemData::Instance().Find(name);
}

num::ColorARGB ObjWhiteWithAlpha(float alpha01)
{
    // The alpha goes into the top byte, so a value above 1 would overflow it and a negative one
    // has no valid unsigned conversion. 0.5 gives 127, which makes the colour 0x7FFFFFFF.
    const float clamped = std::clamp(alpha01, 0.0f, 1.0f);
    return (static_cast<num::ColorARGB>(clamped * 255.0f) << 24) | 0x00FFFFFFu;
}

// Other actions and the level may delete an object while a fade still holds it.
bool ObjStillInLevel(const HSTLevel& level, const HSTObj* object)
{
    // Only addresses are compared and object is never read through, so the question can be asked
    // about a pointer whose object may be gone.
    const hst::HSTObjList& list = level.GetObjects();
    for (size_t i = 0; i < list.Size(); ++i) {
        if (list.At(i) == object) return true;
    }
    return false;
}

// Each instantiation is a plain function taking just the actor, which is the form the creator
// table stores. Nothing here keeps the new action; it belongs to whoever calls the creator.
template <class Action>
HSTAction* MakeObjAction(HSTActor* actor)
{
    return new Action(actor);
}

// The two switches are template arguments because a creator receives only the actor; each
// combination becomes a function of its own.
template <bool Queue, bool Once>
HSTAction* MakeObjPickupAction(HSTActor* actor)
{
    return new HSTQueueItemPickup(actor, Queue, Once);
}

} // namespace

// ---- Items --------------------------------------------------------------------------------

void HSTGiveItem::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Item to give", "item", true);
}

// A name missing from the item table falls back to the prop's granted item, just as an empty one
// does. If params_ names an unknown item and the prop grants a known one, the granted item is
// given.
bool HSTGiveItem::OnStart()
{
    finished_ = true;
    const HSTItemInfo* item = FindObjItem(params_);
    std::string name = params_;
    if (!item) {
        const std::string granted = ObjGrantItemName(ObjTargetProp(object_));
        item = FindObjItem(granted);
        // Used for the error message alone: it keeps the name the script wrote, or says what was
        // tried in its place.
        if (name.empty()) name = granted.empty() ? std::string("unknown") : granted;
    }
    if (!item) {
        LOG_MSG(MSG_ERROR) << "Can't find item " << name << " to give player!";
        return true;
    }
    LOG_MSG(MSG_COMMENT) << "Adding item " << item->Name.GetName();
    if (HSTController* controller = GetLevel()->GetController()) controller->AddInventoryItem(item, nullptr);
    return true;
}

void HSTDropItem::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Item to drop", "item", true);
}

bool HSTDropItem::OnStart()
{
    finished_ = true;
    // The fallback is written into params_ itself, so the lookup and the replacement below work
    // from the same name.
    if (params_.empty()) params_ = ObjGrantItemName(ObjTargetProp(object_));
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Must specify one parameter for action drop_item";
        return true;
    }
    // The table is asked about the name as written, while the inventory gives up the name the
    // controller answers as its replacement. Without a controller the two are the same and nothing
    // is removed.
    const HSTItemInfo* item = FindObjItem(params_);
    HSTController* controller = GetLevel()->GetController();
    const std::string name = controller ? controller->GetReplacementOrderItem(params_) : params_;
    if (!item) {
        LOG_MSG(MSG_ERROR) << "Can't find item " << name << " to take from player!";
        return true;
    }
    LOG_MSG(MSG_COMMENT) << "Dropping item " << name;
    if (controller) controller->RemoveInventoryItemByName(name, ObjTargetProp(object_));
    return true;
}

void HSTVerifyItem::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Item to check", "item", false);
}

bool HSTVerifyItem::OnStart()
{
    finished_ = true;
    // Unlike give_item, the granted item stands in only for an empty parameter; a name that was
    // written is tested as it is, without a look in the item table.
    const std::string name = ObjItemNameOrGrant(params_, object_);
    if (name.empty()) {
        LOG_MSG(MSG_BADDATA) << "Must specify one parameter for action verify_item";
        // The return value is the test's answer, so a missing name counts as not held.
        return false;
    }
    const HSTController* controller = GetLevel()->GetController();
    return controller && controller->HasInventoryItem(num::HashedName(name).GetHash());
}

bool HSTVerifyCustomerNeed::OnStart()
{
    finished_ = true;
    const std::string name = ObjItemNameOrGrant(params_, object_);
    if (name.empty()) {
        LOG_MSG(MSG_BADDATA) << "Must specify one parameter for action verify_cneeds";
        return false;
    }
    const HSTController* controller = GetLevel()->GetController();
    if (!controller) return false;
    // The group is found through the prop it uses, so the same item can give different answers at
    // different props. No group means no need, and the need is tested under the item's replacement
    // name.
    const hst::HSTCustomerGroup* group = controller->FindCustomerGroupUsingProp(object_);
    return group && group->HasNeed(controller->GetReplacementOrderItem(name));
}

bool HSTCheckInvFull::OnStart()
{
    finished_ = true;
    const HSTController* controller = GetLevel()->GetController();
    // Holding more than the capacity also counts as full: with room for 3, both 3 and 4 items
    // answer true and 2 answers false.
    return controller && controller->CountInventoryItems() >= controller->GetInventoryCapacity();
}

bool HSTQueueItemPickup::OnStart()
{
    finished_ = true;
    hst::HSTGameUI* ui = GetLevel()->GetGameUI();
    // The dequeue form ends here and reads neither the parameters nor the prop.
    if (!queue_) {
        if (ui) ui->PopPickup(false);
        return true;
    }
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    HSTProp* prop = ObjTargetProp(object_);
    const std::string name = names.empty() || names[0].empty() ? ObjGrantItemName(prop) : names[0];
    if (name.empty()) {
        LOG_MSG(MSG_BADDATA) << "Prop does not seem to have a GrantItem and no parameter for queue_item_pickup?";
        return true;
    }
    const HSTItemInfo* item = FindObjItem(name);
    // A second parameter above 0 has the same effect as the once form. With it set to 1 and a use
    // count of 2, nothing is queued, yet the action still succeeds; without a prop a limited
    // pickup is never queued.
    const bool flag = names.size() > 1 && num::ParseIntC(names[1]) > 0;
    // Only the first of several queued uses of the prop picks the item up.
    if ((flag || once_) && !(prop && prop->GetUseCount() == 1)) return true;
    if (ui) ui->QueuePickup(item);
    return true;
}

// ---- Props --------------------------------------------------------------------------------

bool HSTActivateObj::Init(const std::string& params, HSTObj* object)
{
    const HSTProp* prop = ObjTargetProp(object);
    if (!params.empty()) expectedState_ = num::HashedName(params);
    else expectedState_ = prop ? prop->GetState() : num::HashedName();
    return HSTAction::Init(params, object);
}

bool HSTActivateObj::OnStart()
{
    HSTProp* prop = ObjTargetProp(object_);
    if (!prop) {
        finished_ = true;
        LOG_MSG(MSG_ERROR) << "Unable to trigger action";
        return true;
    }
    // Time can pass between Init and the start, and another action may have changed the prop
    // meanwhile. Init seeing state A and the start finding state B refuses the activation before
    // anything is played or announced.
    if (!expectedState_.IsEmpty() && expectedState_ != prop->GetState()) {
        LOG_MSG(MSG_COMMENT) << "Prop state " << prop->GetState().GetName()
                             << " is different from the state it was when activation was queued. Activation "
                                "aborted. Check script if funky things are happening. ("
                             << expectedState_.GetName() << ")";
        return false;
    }
    if (HSTPropLogic* logic = prop->GetLogic()) {
        // A logic that answers true takes over the start: this action then sets no animation,
        // counter or sound, and tells neither the other props nor the actor about the use.
        if (logic->OnActivate(actor_)) return true;
    }
    const hst::HSTPropStateInfo* state = prop->GetStateInfo();
    std::string facing;
    // Supplies both the facing and flip_, so it has to come before the animation is played. A
    // facing "front" with an ActivationAnim "use" gives "front_use".
    actor_->FacingTowards(prop, flip_, facing);
    animationName_ = facing + "_" + (state ? state->ActivationAnim : std::string());
    PlayActivationAnimation();
    interruptible_ = state && state->CanInterrupt;
    std::vector<HSTProp*> props;
    // The props are gathered in a local list first, so the walk does not run over the level's own
    // container while their logic reacts. The activated prop is left out, as its logic was already
    // asked through OnActivate.
    GetLevel()->CollectProps(props);
    for (HSTProp* other : props) {
        if (other == prop) continue;
        if (HSTPropLogic* logic = other->GetLogic()) logic->OnPropActivated(prop);
    }
    actor_->NotifyPropUse(prop);

    const float activationTime = state ? state->ActivationTime : -1.0f;
    // A missing state, zero or a negative time all select the animation's own length. This must
    // follow PlayActivationAnimation, because the duration is read from the body that is now
    // playing it. An ActivationTime of 2.5 is used as it is, and the animation repeats until it
    // runs out.
    timedByAnimation_ = !(activationTime > 0.0f);
    counter_ = math::Counter(timedByAnimation_ ? actor_->GetBody().GetDuration() : activationTime);
    // An empty name stands for a silent activation, and Tick leaves the sound alone because of it.
    soundName_ = state ? state->ActivationSFX : std::string();
    if (!soundName_.empty()) sound_ = audio::Audio::Get().PlaySound(soundName_, 1.0f, 0.0f);
    return true;
}

// Used by the start and by every repeat, so a repeated animation keeps the same name, prop data
// and mirroring.
void HSTActivateObj::PlayActivationAnimation()
{
    const HSTProp* prop = ObjTargetProp(object_);
    actor_->SetAnimation(animationName_, false, true, prop ? prop->GetData() : std::string());
    actor_->GetBody().flipped = flip_;
}

void HSTActivateObj::Tick(float frameTime)
{
    counter_.Tick(frameTime);
    // Expiry is handled before the sound, so a sound that has just ended is not started once more
    // on the last tick; OnFinish stops whatever still plays.
    if (counter_.IsExpired()) {
        finished_ = true;
        return;
    }
    if (soundName_.empty()) return;
    audio::Audio& audio = audio::Audio::Get();
    if (GetLevel()->IsPaused()) {
        // Runs on each tick of a paused level. After the first call sound_ is 0, so later calls
        // return early and leave the stored position alone.
        PauseSound();
    } else if (soundPausedAt_ >= 0.0f) {
        // Carries on where the pause stopped it.
        sound_ = audio.PlaySound(soundName_, 1.0f, 0.0f);
        // The position is set only on a channel that was obtained. The stored place is dropped
        // either way, so after a failed start the next tick tries again from the beginning.
        if (sound_ != 0) audio.SetChannelPosition(sound_, soundPausedAt_);
        soundPausedAt_ = -1.0f;
    } else if (sound_ == 0 || !audio.IsChannelPlaying(sound_)) {
        // Played again whenever it ends, so the sound lasts the whole activation.
        sound_ = audio.PlaySound(soundName_, 1.0f, 0.0f);
    }
}

bool HSTActivateObj::OnAnimationEnd()
{
    // With the animation as the clock, its end is also the end of the activation and nothing
    // repeats. Otherwise it plays again: a 1 second animation in a 2.5 second activation starts at
    // 0, 1 and 2 seconds. True tells the caller that a new play has begun.
    if (timedByAnimation_ || finished_ || animationName_.empty()) return false;
    PlayActivationAnimation();
    return true;
}

void HSTActivateObj::OnFinish()
{
    if (HSTProp* prop = ObjTargetProp(object_)) {
        // An interrupted activation never completes the prop; its logic is told instead. One that
        // ran its course completes the prop only if the state is still the expected one, so a
        // change made during the activation is not overridden.
        if (interrupted_) {
            if (HSTPropLogic* logic = prop->GetLogic()) logic->OnActivateInterrupted();
        } else if (prop->GetState() == expectedState_) {
            prop->OnActivateComplete();
        }
    }
    StopSound();
}

void HSTActivateObj::Pause()
{
    PauseSound();
}

// The back end pauses no single channel: the sound stops and keeps its place, and the first
// tick of the running level plays it on from there.
void HSTActivateObj::PauseSound()
{
    if (sound_ == 0) return;
    audio::Audio& audio = audio::Audio::Get();
    if (audio.IsChannelPlaying(sound_)) {
        // The position has to be read before the channel is stopped. A sound that had already
        // ended stores none, and Tick later starts it from the beginning.
        soundPausedAt_ = audio.GetChannelPosition(sound_);
        audio.StopChannel(sound_);
    }
    sound_ = 0;
}

void HSTActivateObj::StopSound()
{
    // Cleared before the early return, because a paused sound has sound_ at 0 and its stored place
    // would otherwise remain for a later Tick to resume.
    soundPausedAt_ = -1.0f;
    if (sound_ == 0) return;
    audio::Audio& audio = audio::Audio::Get();
    if (audio.IsChannelPlaying(sound_)) audio.StopChannel(sound_);
    sound_ = 0;
}

bool HSTReset::OnStart()
{
    // Without a prop there is nothing to reset, and the action still finishes as a success.
    if (HSTProp* prop = ObjTargetProp(object_)) prop->Reset();
    finished_ = true;
    return true;
}

void HSTSetPropState::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "State to set (blank for reset)", "prop_state", true);
}

bool HSTSetPropState::OnStart()
{
    // A blank parameter is handed to SetState unchanged, so the prop decides what it means.
    if (HSTProp* prop = ObjTargetProp(object_)) prop->SetState(params_, 0);
    finished_ = true;
    return true;
}

void HSTCheckPropState::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "State to check for", "prop_state", false);
}

bool HSTCheckPropState::OnStart()
{
    finished_ = true;
    const HSTProp* prop = ObjTargetProp(object_);
    // States are compared by hash. Without a prop -1 takes the place of the hash, so the answer
    // does not depend on a state that cannot be read.
    const int32_t state = prop ? prop->GetState().GetHash() : -1;
    return state == num::HashedName(params_).GetHash();
}

bool HSTPropExists::OnStart()
{
    finished_ = true;
    std::vector<HSTProp*> props;
    // The name comes from the parameters alone; the target object plays no part. One match is
    // enough.
    GetLevel()->FindProps(num::HashedName(params_), props, false, false);
    return !props.empty();
}

// ---- World objects ------------------------------------------------------------------------

void HSTCreateObject::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Object type", "string", false, "prop");
    AddActionParam(params_info_, "Object name", "string", false);
    AddActionIntParam(params_info_, "Object X", "integer", false, 0);
    AddActionIntParam(params_info_, "Object Y", "integer", false, 0);
    AddActionIntParam(params_info_, "Object YOffset", "integer", false, 0);
}

bool HSTCreateObject::OnStart()
{
    finished_ = true;
    // Cleared first, so that a start which fails below leaves no object or fade from an earlier
    // one for Tick and OnFinish to act on.
    created_ = nullptr;
    fading_ = false;
    const std::vector<std::string> items = num::SplitNamesToVector(params_);
    const size_t count = items.size();
    // X, Y and YOffset come together or not at all, so 3 or 4 parameters are refused. With 2 the
    // object takes the actor's tile and offset.
    if (count != 2 && (count < 5 || count > 7)) {
        LOG_MSG(MSG_BADDATA) << "create[] requires at least 2 parameters: Type, Name, X, Y, YOffset, [Fade?], XOffset";
        return true;
    }
    int32_t x = actor_->GetTileX();
    int32_t y = actor_->GetTileY();
    float yOffset = actor_->GetYOffset();
    float xOffset = 0.0f;
    if (count >= 5) {
        x = num::ParseIntC(items[2]);
        y = num::ParseIntC(items[3]);
        yOffset = num::ParseFloatC(items[4]);
    }
    // Only the value 1 asks for a fade; any other number creates the object without one, which
    // still allows an XOffset to follow it.
    if (count >= 6 && num::ParseIntC(items[5]) == 1) fading_ = true;
    if (count >= 7) xOffset = num::ParseFloatC(items[6]);

    HSTLevel* level = GetLevel();
    HSTObj* object = HSTObj::CreateFromName(items[0], level, items[1]);
    if (!object) {
        // Nothing was created, so the fade is withdrawn and the action ends at once.
        fading_ = false;
        return true;
    }
    // Offsets are written for the reference screen; the inverse keeps an unsized screen at 0.
    object->SetXOffset(xOffset * HSTObj::kSaveScreenWidth * gfx::GetInvScreenWidth());
    object->SetYOffset(yOffset * HSTObj::kSaveScreenHeight * gfx::GetInvScreenHeight());
    object->SetTile(x, y);
    level->AddObject(object);
    // The object starts fully transparent even without a fade; in that case OnFinish makes it
    // visible.
    object->SetColor(ObjWhiteWithAlpha(0.0f));
    created_ = object;
    if (fading_) {
        counter_ = math::Counter(kObjFadeSeconds);
        finished_ = false;
    }
    return true;
}

void HSTCreateObject::Tick(float frameTime)
{
    if (!fading_) return;
    // Checked before any use of the pointer. If the object has gone, the counter still runs on, so
    // the action keeps its length for whatever waits on it.
    if (created_ && !ObjStillInLevel(*GetLevel(), created_)) created_ = nullptr;
    counter_.Tick(frameTime);
    if (counter_.IsExpired()) {
        if (created_) created_->SetColor(kObjOpaqueWhite);
        finished_ = true;
        return;
    }
    // The alpha follows the counter: at a progress of 0.25 it is 63 out of 255.
    if (created_) created_->SetColor(ObjWhiteWithAlpha(counter_.GetProgress()));
}

void HSTCreateObject::OnFinish()
{
    // Also covers a fade that is cut short, so the object is not left half transparent. The level
    // is searched only after a fade, since that is when ticks have passed in which the object
    // could be deleted.
    if (created_ && (!fading_ || ObjStillInLevel(*GetLevel(), created_))) created_->SetColor(kObjOpaqueWhite);
}

void HSTDeleteObject::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "Object type", "string", false, "prop");
    AddActionParam(params_info_, "Object name", "string", false);
}

bool HSTDeleteObject::OnStart()
{
    finished_ = true;
    objects_.clear();
    const std::vector<std::string> items = num::SplitNamesToVector(params_);
    if (items.size() < 2) {
        LOG_MSG(MSG_BADDATA) << "remove[] requires 2 parameters: Type, Name";
        return true;
    }
    // The fade needs exactly three parameters, the third being 1; otherwise the objects are marked
    // for removal at once.
    fading_ = items.size() == 3 && num::ParseIntC(items[2]) == 1;
    const int32_t type = num::HashedName(items[0]).GetHash();
    std::vector<HSTObj*> named;
    GetLevel()->FindObjectsByName(items[1], named);
    for (HSTObj* object : named) {
        // The search goes by name alone, so objects of another type that share the name are passed
        // over here.
        if (object->GetTypeHash() != type) continue;
        if (fading_) objects_.push_back(object);
        else object->SetRemovalMark(true);
    }
    // The wait depends on the request and not on the matches: a fade with no object found still
    // takes its full time.
    if (fading_) {
        counter_ = math::Counter(kObjFadeSeconds);
        finished_ = false;
    }
    return true;
}

void HSTDeleteObject::Tick(float frameTime)
{
    if (!fading_) return;
    const HSTLevel& level = *GetLevel();
    // Objects the level has dropped leave the list before the loop below touches them, as their
    // pointers may no longer be valid.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const HSTObj* object) { return !ObjStillInLevel(level, object); }),
                   objects_.end());
    counter_.Tick(frameTime);
    const bool done = counter_.IsExpired();
    for (HSTObj* object : objects_) {
        // On the last tick the objects are marked for removal rather than coloured. Before that
        // they fade in reverse: at a progress of 0.25 the alpha is 191 out of 255.
        if (done) object->SetRemovalMark(true);
        else object->SetColor(ObjWhiteWithAlpha(1.0f - counter_.GetProgress()));
    }
    if (done) finished_ = true;
}

void HSTActionSetDecoImg::DescribeParams()
{
    HSTAction::DescribeParams();
    AddActionParam(params_info_, "New image", "string", false);
}

bool HSTActionSetDecoImg::OnStart()
{
    finished_ = true;
    const std::vector<std::string> items = num::SplitNamesToVector(params_);
    if (items.size() != 2) {
        LOG_MSG(MSG_BADDATA) << "set_deco_image[deco, image] requires 2 parameters";
        return true;
    }
    std::vector<HSTObj*> decos;
    GetLevel()->FindDecosByName(num::HashedName(items[0]), decos);
    for (HSTObj* object : decos) {
        // Every match gets the image; the cast passes over an object that is not an HSTDeco.
        if (auto* deco = dynamic_cast<hst::HSTDeco*>(object)) deco->SetImage(items[1]);
    }
    return true;
}

bool HSTActionSetPropShader::OnStart()
{
    finished_ = true;
    HSTProp* prop = ObjTargetProp(object_);
    Graphics* graphics = Graphics::GetInstance();
    // Without a prop or a graphics instance the action changes nothing and still reports success.
    if (prop && graphics) prop->SetShader(graphics->GetShaderPackage(params_), true);
    return true;
}

namespace hst {

// Stores functions, not actions: an action comes into being when a creator is called with its
// actor. The keys are the keywords scripts write, so renaming one breaks the lists that use it.
void AddObjectActionCreators(HSTActionCreatorMap& creators)
{
    creators["reset"] = &MakeObjAction<HSTReset>;
    creators["activate_obj"] = &MakeObjAction<HSTActivateObj>;
    creators["give_item"] = &MakeObjAction<HSTGiveItem>;
    creators["drop_item"] = &MakeObjAction<HSTDropItem>;
    creators["verify_item"] = &MakeObjAction<HSTVerifyItem>;
    creators["set_prop_state"] = &MakeObjAction<HSTSetPropState>;
    creators["check_prop_state"] = &MakeObjAction<HSTCheckPropState>;
    creators["check_inv_full"] = &MakeObjAction<HSTCheckInvFull>;
    // Three keywords share one class and differ only in the switches: queue, queue once and
    // dequeue. The dequeue form never reads the second switch.
    creators["queue_item_pickup"] = &MakeObjPickupAction<true, false>;
    creators["queue_item_pickup_once"] = &MakeObjPickupAction<true, true>;
    creators["dequeue_item_pickup"] = &MakeObjPickupAction<false, false>;
    creators["delete"] = &MakeObjAction<HSTDeleteObject>;
    creators["create"] = &MakeObjAction<HSTCreateObject>;
    creators["set_deco_image"] = &MakeObjAction<HSTActionSetDecoImg>;
    creators["set_prop_shader"] = &MakeObjAction<HSTActionSetPropShader>;
    creators["verify_cneed"] = &MakeObjAction<HSTVerifyCustomerNeed>;
    creators["prop_exists"] = &MakeObjAction<HSTPropExists>;
}

} // namespace hst
