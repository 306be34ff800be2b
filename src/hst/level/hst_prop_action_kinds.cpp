// The prop-action kinds that act at once, and the framework's keyword table.
#include "hst/level/hst_prop_action_kinds.h"

#include <algorithm>
#include <vector>

#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "core/constants.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"

namespace hst {

namespace {

constexpr float kGlowDefaultSeconds = 0.5f;
constexpr float kGlowMinSeconds = 0.01f;
constexpr float kAlertScale = 0.7f;
const char* const kAlertEmote = "emote_prompt";
const char* const kMouseScoreEffect = "fx_coinspin";
const char* const kMouseScoreKey = "txt_mouse_found";
// The one state a script may enter again while the prop is in it.
const char* const kForcedState = "mouse_default_idle";

// The registry stores creators as plain function addresses of one signature, so each class gets
// its own instance of this template. The class needs a constructor that takes just the prop. The
// raw pointer hands ownership of the new action to the caller.
template <typename Kind>
HSTPropAction* MakeKind(HSTProp* prop)
{
    return new Kind(prop);
}

// Fixes the constructor's bool at compile time, so two opposite keywords can share one class:
// check_flag builds HSTPropCheckFlag with true, check_notflag builds it with false.
template <typename Kind, bool Flag>
HSTPropAction* MakeFlagged(HSTProp* prop)
{
    return new Kind(prop, Flag);
}

// Mind the argument order, Once before Queue. With Queue false, Once has no effect, because
// OnStart pops the pickup and returns before it reads once_.
template <bool Once, bool Queue>
HSTPropAction* MakePickup(HSTProp* prop)
{
    return new HSTPropQueueItemPickup(prop, Once, Queue);
}

// A null prop and a prop without a level both come out as null, so callers need a single test. A
// non-null level therefore also proves that the prop was not null.
HSTLevel* KindLevel(const HSTProp* prop)
{
    return prop ? prop->GetLevel() : nullptr;
}

HSTController* KindController(const HSTProp* prop)
{
    HSTLevel* level = KindLevel(prop);
    return level ? level->GetController() : nullptr;
}

const HSTItemInfo* FindKindItem(const std::string& name)
{
    return name.empty() ? nullptr : HSTItemData::Instance().Find(name);
}

// The parameter's item, else the prop's GrantItem; lastName is the name looked up last, for the
// error line.
const HSTItemInfo* ParamOrGrantItem(const HSTProp* prop, const std::string& params, std::string& lastName)
{
    // The word "unknown" survives into the error line only when there is no parameter and the prop
    // or its info is missing. A parameter that names no item falls through to the GrantItem, and
    // the error line then shows the GrantItem's name instead of the parameter.
    lastName = params.empty() ? "unknown" : params;
    if (const HSTItemInfo* item = FindKindItem(params)) return item;
    if (!prop || !prop->GetInfo()) return nullptr;
    lastName = prop->GetGrantItem().GetName();
    return FindKindItem(lastName);
}

void LogNoItemToGive(const std::string& name)
{
    LOG_MSG(MSG_ERROR) << "Can't find item " << name << " to give player!";
}

// Colour constants hold a 0xAARRGGBB value as a number.
num::ColorARGB KindColour(const char* name)
{
    return HSTController::ReadColourConstant(name);
}

} // namespace

// Binds each script keyword to the function that builds its action. A new action with a prop-only
// constructor needs one MakeKind line here; one that takes a fixed bool goes through MakeFlagged,
// so that a keyword and its opposite stay in one class.
void RegisterFrameworkPropActions(HSTPropAction::Factory::Registry& registry)
{
    const auto add = [&registry](const char* keyword, HSTPropAction::Factory::Creator creator) {
        HSTPropAction::Factory::Register(registry, keyword, creator, true);
    };
    add("set_state", &MakeKind<HSTPropSetPropState>);
    add("give_attached_item", &MakeKind<HSTPropGiveAttached>);
    add("wait", &MakeKind<HSTPropWait>);
    add("wait_random", &MakeKind<HSTPropWaitRandom>);
    add("attach_item", &MakeKind<HSTPropAttachItem>);
    add("wait_timer", &MakeKind<HSTPropWaitTimer>);
    add("wait_timer_interactive", &MakeKind<HSTPropWaitTimerFailable>);
    add("play_fx", &MakeKind<HSTPropPlayFX>);
    add("stop_fx", &MakeKind<HSTPropStopFX>);
    add("add_score", &MakeKind<HSTPropAddScore>);
    add("check_flag", &MakeFlagged<HSTPropCheckFlag, true>);
    add("check_notflag", &MakeFlagged<HSTPropCheckFlag, false>);
    add("set_flag", &MakeFlagged<HSTPropSetFlag, true>);
    add("unset_flag", &MakeFlagged<HSTPropSetFlag, false>);
    add("set_alpha", &MakeKind<HSTPropSetAlpha>);
    add("glow", &MakeKind<HSTPropGlow>);
    add("give_item", &MakeKind<HSTPropGiveItem>);
    add("trigger_tip", &MakeKind<HSTPropTriggerTip>);
    add("trigger_event_progress", &MakeKind<HSTPropTriggerEventProgress>);
    add("sync", &MakeKind<HSTPropSync>);
    add("bounce_animate", &MakeKind<HSTPropBounce>);
    add("alert", &MakeFlagged<HSTPropAlert, true>);
    add("stop_alert", &MakeFlagged<HSTPropAlert, false>);
    add("play_sound", &MakeKind<HSTPropPlaySound>);
    add("loop_sound", &MakeKind<HSTPropLoopSound>);
    add("stop_sound", &MakeKind<HSTPropStopSound>);
    add("if_then", &MakeKind<HSTPropIfThen>);
    add("if_then_else", &MakeKind<HSTPropIfThenElse>);
    add("delete", &MakeKind<HSTPropDeleteObject>);
    add("queue_item_pickup", &MakePickup<false, true>);
    add("queue_item_pickup_once", &MakePickup<true, true>);
    add("dequeue_item_pickup", &MakePickup<false, false>);
    add("verify_cneed", &MakeKind<HSTPropVerifyCustomerNeed>);
    add("hide_cneed", &MakeKind<HSTPropHideCustomerNeed>);
    add("drop_item", &MakeKind<HSTPropDropItem>);
    add("reset_event_countdown", &MakeKind<HSTPropResetCountdown>);
    add("inc_achieve_counter", &MakeKind<HSTPropIncAchieveCounter>);
    add("add_mouse_score", &MakeKind<HSTPropAddMouseScore>);
}

// ---- Items and inventory ---------------------------------------------------------------------

bool HSTPropGiveItem::OnStart()
{
    // The steps here that act at once set done_ on their first line, so an early return also
    // leaves the step finished. The return value is a separate answer: false stops the set, true
    // lets it go on.
    done_ = true;
    std::string name;
    const HSTItemInfo* item = ParamOrGrantItem(prop_, params_, name);
    if (!item) {
        LogNoItemToGive(name);
        return true;
    }
    LOG_MSG(MSG_COMMENT) << "Adding item " << item->Name.GetName();
    // The answer of AddInventoryItem is not looked at, so the set goes on even if the item was not
    // taken. give_attached_item is the step that stops in that case.
    if (HSTController* controller = KindController(prop_)) controller->AddInventoryItem(item, prop_);
    return true;
}

// Has three outcomes. An item found through the parameter or the GrantItem is attached. A
// parameter with no item behind it, and no GrantItem to fall back on, is logged and leaves the
// attached item alone. No parameter and no GrantItem clears whatever is attached.
bool HSTPropAttachItem::OnStart()
{
    done_ = true;
    if (!prop_) return true;
    std::string name;
    const HSTItemInfo* item = ParamOrGrantItem(prop_, params_, name);
    if (item) {
        prop_->AttachItem(item);
    } else if (!params_.empty()) {
        LogNoItemToGive(name);
    } else {
        prop_->AttachItem(nullptr);
    }
    return true;
}

bool HSTPropGiveAttached::OnStart()
{
    done_ = true;
    // Having nothing attached counts as success, so the steps after this one still run.
    if (!prop_ || !prop_->GetAttachedItem()) return true;
    if (HSTController* controller = KindController(prop_)) {
        // A full inventory keeps the item where it is and stops the set.
        if (!controller->AddInventoryItem(prop_->GetAttachedItem(), prop_)) return false;
    }
    // Detaching comes after the inventory call, because a refusal must find the item still on the
    // prop.
    prop_->AttachItem(nullptr);
    return true;
}

bool HSTPropDropItem::OnStart()
{
    done_ = true;
    // The GrantItem's name is written into params_ itself, so the checks and lookups below work
    // the same for a given name and a fallback one.
    if (params_.empty() && prop_) params_ = prop_->GetGrantItem().GetName();
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Must specify one parameter for action drop_item";
        return true;
    }
    HSTController* controller = KindController(prop_);
    if (!controller) return true;
    const std::string replaced = controller->GetReplacementOrderItem(params_);
    if (!FindKindItem(params_)) {
        LOG_MSG(MSG_ERROR) << "Can't find item " << replaced << " to take from player!";
        return true;
    }
    LOG_MSG(MSG_COMMENT) << "Dropping item " << replaced;
    controller->RemoveInventoryItemByName(replaced, prop_);
    return true;
}

// ---- Customers -------------------------------------------------------------------------------

bool HSTPropVerifyCustomerNeed::OnStart()
{
    done_ = true;
    if (params_.empty() && prop_) params_ = prop_->GetGrantItem().GetName();
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Must specify one parameter for action verify_cneeds";
        // This step is a condition, so a missing name answers false and holds back the steps
        // behind it, where drop_item logs the same problem and goes on.
        return false;
    }
    HSTController* controller = KindController(prop_);
    if (!controller) return false;
    // The need is tested under the name the controller gives back. If the script names item A and
    // the controller answers B, the group must need B for the set to continue.
    const std::string replaced = controller->GetReplacementOrderItem(params_);
    const HSTCustomerGroup* group = controller->FindCustomerGroupUsingProp(prop_);
    return group && group->HasNeed(replaced);
}

// Finding no group at the prop is not a failure: there is no bubble to close and the set goes on.
bool HSTPropHideCustomerNeed::OnStart()
{
    done_ = true;
    HSTController* controller = KindController(prop_);
    if (HSTCustomerGroup* group = controller ? controller->FindCustomerGroupUsingProp(prop_) : nullptr) {
        group->CloseBubble();
    }
    return true;
}

// ---- Flags, state and score --------------------------------------------------------------------

bool HSTPropSetFlag::OnStart()
{
    done_ = true;
    if (HSTLevel* level = KindLevel(prop_); level && !params_.empty()) level->SetFlag(num::HashedName(params_), value_);
    return true;
}

bool HSTPropCheckFlag::OnStart()
{
    done_ = true;
    HSTLevel* level = KindLevel(prop_);
    // A missing level or an empty name counts as a flag that is not set. In that case check_flag
    // compares false with true and stops the set, while check_notflag compares false with false
    // and lets it go on.
    const bool set = level && !params_.empty() && level->HasFlag(num::HashedName(params_));
    return set == expected_;
}

bool HSTPropSetPropState::OnStart()
{
    done_ = true;
    if (prop_) prop_->SetState(params_, params_ == kForcedState);
    return true;
}

bool HSTPropAddScore::OnStart()
{
    done_ = true;
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    const int32_t points = names.empty() ? 0 : num::ParseIntC(names[0]);
    // Only the exact text "1" as second parameter asks for the score to be shown. The parameters
    // 50 and 1 add 50 points and show them; 50 alone adds them with show false. Zero or negative
    // points are dropped below without a message.
    const bool show = names.size() > 1 && names[1] == "1";
    if (HSTLevel* level = KindLevel(prop_); level && points > 0) level->AddScore(points, show);
    return true;
}

bool HSTPropAddMouseScore::OnStart()
{
    done_ = true;
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    const int32_t points = names.empty() ? 0 : num::ParseIntC(names[0]);
    HSTLevel* level = KindLevel(prop_);
    // The level can only come from a prop, so passing this test also means that prop_ may be used
    // without a check further down.
    if (points < 1 || !level) return true;
    if (HSTController* controller = level->GetController()) {
        // Turns the prop's level position into a screen position: take off the view offset first,
        // then scale. A prop at (300, 200) with offset (100, 50) and scale 2 lands at (400, 300).
        const math::Vec2 screen = (prop_->GetPosition() - level->GetViewOffset()) * level->GetViewScale();
        controller->HandleCustomerEvent(points, screen, 1, prop_, kMouseScoreEffect);
    }
    // The points have already gone to the controller here, so a level without the actor "self"
    // only loses the floating text.
    HSTActor* self = level->GetActor(num::HashedName("self"), false);
    if (!self) return true;
    // Both colours are read on the first call that gets this far and kept for the rest of the
    // process; a constant changed later is not picked up.
    static const num::ColorARGB colour = KindColour("TEXT_COLOR_QUICK");
    static const num::ColorARGB outline = KindColour("TEXT_COLOR_QUICK_OUTLINE");
    const std::u16string text = lang::StrMan::GetInstance().Lookup(kMouseScoreKey, num::ToWString(kMouseScoreKey));
    self->AddFloaterText(num::ToString(text), colour, points, false, outline);
    return true;
}

bool HSTPropIncAchieveCounter::OnStart()
{
    done_ = true;
    if (params_.empty()) return true;
    GameApp* application = GameApp::GetInstance();
    // The cast turns both a missing object and one of another type into null, so one test below
    // covers them. The counter named by the parameter is then left alone and the set goes on.
    auto* achievements = application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
    if (achievements) achievements->IncCounter(params_);
    return true;
}

bool HSTPropTriggerEventProgress::OnStart()
{
    done_ = true;
    HSTLevel* level = KindLevel(prop_);
    if (HSTEventManager* events = level ? level->GetEventManager() : nullptr) events->AddProgress();
    return true;
}

bool HSTPropResetCountdown::OnStart()
{
    done_ = true;
    HSTLevel* level = KindLevel(prop_);
    if (HSTEventManager* events = level ? level->GetEventManager() : nullptr) events->RestartCountdown();
    return true;
}

bool HSTPropTriggerTip::OnStart()
{
    done_ = true;
    if (HSTLevel* level = KindLevel(prop_)) {
        level->TriggerTipPopup(num::HashedName(params_), true, nullptr, nullptr, nullptr, prop_);
    }
    return true;
}

// ---- Effects and sounds ----------------------------------------------------------------------

bool HSTPropPlayFX::OnStart()
{
    done_ = true;
    // The whole parameter string is the effect's name, so a script cannot pass an offset here; the
    // effect is started with a zero one.
    if (prop_ && !params_.empty()) prop_->PlayFX(params_, math::Vec2(0.0f, 0.0f));
    return true;
}

bool HSTPropStopFX::OnStart()
{
    done_ = true;
    if (prop_ && !params_.empty()) prop_->StopFX(params_);
    return true;
}

bool HSTPropGlow::OnStart()
{
    done_ = true;
    if (!prop_) return true;
    float seconds = num::ParseFloatC(params_);
    // A time below 0.01, such as 0 or a negative number, is replaced by half a second rather than
    // raised to the minimum.
    if (seconds < kGlowMinSeconds) seconds = kGlowDefaultSeconds;
    prop_->SetGlow(true, seconds);
    return true;
}

bool HSTPropBounce::OnStart()
{
    done_ = true;
    if (prop_) prop_->StartBounce();
    return true;
}

bool HSTPropSetAlpha::OnStart()
{
    done_ = true;
    bones::VAnimInstance* anim = prop_ ? prop_->GetAnimation() : nullptr;
    if (!anim) return true;
    // Without a parameter the colour is opaque white, which undoes an earlier set_alpha.
    num::ColorARGB colour = 0xFFFFFFFFu;
    if (!params_.empty()) {
        const float opacity = std::clamp(num::ParseFloatC(params_), 0.0f, 1.0f);
        // Puts the opacity in the top byte and leaves the other three at full white. 0.5 gives
        // 127.5, cut to 127 or 0x7F, and so 0x7FFFFFFF. The clamp matters: an opacity of 2 would
        // give 510, which no longer fits in the byte.
        colour = (static_cast<num::ColorARGB>(opacity * 255.0f) << 24) | 0x00FFFFFFu;
    }
    anim->SetPartColor(colour);
    return true;
}

bool HSTPropAlert::OnStart()
{
    done_ = true;
    if (!prop_) return true;
    if (!show_) {
        prop_->SetBubble(nullptr);
        return true;
    }
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    const float x = names.empty() ? 0.0f : num::ParseFloatC(names[0]);
    const float y = names.size() > 1 ? num::ParseFloatC(names[1]) : 0.0f;
    HSTBubble* bubble = HSTConfig::Instance().CreateBubble(prop_->GetLevel());
    if (!bubble) return true;
    bubble->ShowEmote(kAlertEmote, -1, true, true);
    const HSTPropInfo* info = prop_->GetInfo();
    // The script's x and y are added to the offsets from the prop's info. With (10, -40) there and
    // the parameters 5 and 8, the bubble sits at (15, -32). Missing parameters add nothing.
    bubble->offset = math::Vec2((info ? info->BubbleOffsetX : 0.0f) + x, (info ? info->BubbleOffsetY : 0.0f) + y);
    bubble->scale = kAlertScale;
    // The bubble is handed over last, fully set up. If none could be created, the method has
    // already returned and the prop keeps the bubble it had.
    prop_->SetBubble(bubble);
    return true;
}

bool HSTPropPlaySound::OnStart()
{
    done_ = true;
    if (prop_ && !params_.empty() && prop_->IsVisible()) audio::AudioManager::GetInstance().PlaySound(params_, false);
    return true;
}

bool HSTPropLoopSound::OnStart()
{
    done_ = true;
    // Visibility is tested only at the start. Hiding the prop afterwards does not end the loop
    // from here; that takes stop_sound with the same name.
    if (prop_ && !params_.empty() && prop_->IsVisible()) audio::AudioManager::GetInstance().StartLoopByName(params_);
    return true;
}

bool HSTPropStopSound::OnStart()
{
    done_ = true;
    // No test of the prop or its visibility, unlike the two steps that start sounds, so a loop can
    // still be ended after its prop was hidden.
    if (!params_.empty()) audio::AudioManager::GetInstance().StopLoopByName(params_, false);
    return true;
}

// ---- Level objects and the pickup queue --------------------------------------------------------

bool HSTPropDeleteObject::OnStart()
{
    done_ = true;
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    if (names.size() != 2) {
        LOG_MSG(MSG_BADDATA) << "remove[] requires 2 parameters: Type, Name";
        return true;
    }
    HSTLevel* level = KindLevel(prop_);
    if (!level) return true;
    std::vector<HSTObj*> found;
    level->FindObjectsByName(names[1], found);
    // The search goes by name alone and may bring back objects of several types, so the type's
    // hash picks out the ones that are meant.
    const int32_t type = num::HashedName(names[0]).GetHash();
    int32_t flagged = 0;
    for (HSTObj* object : found) {
        if (object->GetTypeHash() != type) continue;
        // Objects are only marked here, not deleted, so the pointers in the list stay valid
        // through the loop. That also holds when the prop running this set is among them.
        object->SetRemovalMark(true);
        ++flagged;
    }
    LOG_MSG(MSG_SCRIPT) << "Deleted " << flagged << " objects of name " << names[1] << " and type " << names[0];
    return true;
}

bool HSTPropQueueItemPickup::OnStart()
{
    done_ = true;
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    const HSTItemInfo* item = names.empty() ? nullptr : FindKindItem(names[0]);
    // The item and the count of users come from the context object, while the level comes from the
    // action's own prop. A context that is null or not a prop gives null, and then only the
    // parameter can name the item.
    auto* source = dynamic_cast<HSTProp*>(context_);
    if (!item && source && !source->GetGrantItem().IsEmpty()) item = FindKindItem(source->GetGrantItem().GetName());
    // A second parameter above zero gives the plain keyword the same limit as the once form: the
    // pickup is queued only while the source prop has exactly one user. With two users, or with no
    // source prop, nothing is queued.
    const bool condition = names.size() > 1 && num::ParseIntC(names[1]) > 0;
    HSTLevel* level = KindLevel(prop_);
    HSTGameUI* ui = level ? level->GetGameUI() : nullptr;
    // Dequeuing is settled before the item is checked, so that keyword needs neither a parameter
    // nor a GrantItem.
    if (!queue_) {
        if (ui) ui->PopPickup(false);
        return true;
    }
    if (!item) {
        LOG_MSG(MSG_BADDATA) << "Prop does not seem to have a GrantItem and no parameter for queue_item_pickup?";
        return true;
    }
    if (!ui) return true;
    // Only the first user's pickup is queued: later users find it already waiting.
    if ((condition || once_) && !(source && source->GetUsageQueueCount() == 1)) return true;
    ui->QueuePickup(item);
    return true;
}

} // namespace hst
