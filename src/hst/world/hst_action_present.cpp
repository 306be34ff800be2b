/*
 * Builds the script actions that only show or play something and registers a creator for each
 * action name. An action's OnStart marks it finished at once, reads the parameter text, finds a
 * receiver (the target prop, the customers' group or the actor) and hands it a bubble, glow,
 * effect, text or sound. Missing receivers, bubbles or sound managers are passed over quietly, and
 * OnStart still returns true, so a presentation step that cannot be shown does not count as
 * failed. The small helpers at the top share the work of splitting parameters and finding targets.
 */
#include "hst/world/hst_action_present.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_rms.h"
#include "audio/audio_manager.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "graphics/graphics.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action_families.h"
#include "hst/world/hst_action_list.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "scene/bones/vanim_instance.h"

using hst::HSTAction;
using hst::HSTActor;

namespace {

// Returns the names by value. Callers test the size before they index, because trailing parameters
// may be left out.
std::vector<std::string> PresentSplit(const std::string& params)
{
    std::vector<std::string> names;
    hst::SplitParamList(params, names);
    return names;
}

HSTAction::ParamInfo PresentParam(const char* label, const char* type, bool optional)
{
    HSTAction::ParamInfo info;
    info.label = label;
    info.type = type;
    info.optional = optional ? 1 : 0;
    return info;
}

// A time parameter is optional by construction. Its default goes into the number field of
// defaultValue, while whole-number and bool defaults use the integer field.
HSTAction::ParamInfo PresentTimeParam(const char* label, float defaultSeconds)
{
    HSTAction::ParamInfo info = PresentParam(label, "time", true);
    info.defaultValue.number = defaultSeconds;
    return info;
}

// Null covers both no target at all and a target that is not a prop. Callers take it as the sign
// to fall back to the actor.
hst::HSTProp* PresentTargetProp(hst::HSTObj* object)
{
    return object && object->IsProp() ? dynamic_cast<hst::HSTProp*>(object) : nullptr;
}

// The "1" that sends an effect to the customers at the target prop.
bool PresentHasMarker(const std::vector<std::string>& names)
{
    // The size test comes first, so a lone effect name does not read past the end. The names
    // "spark", "1" give true, while "spark" alone or "spark", "0" give false.
    return names.size() > 1 && num::HashName(names[1], true) == num::HashName("1", true);
}

// The first member of the customer group whose table holds the prop; null when none.
HSTActor* PresentCustomerAt(const HSTActor& actor, hst::HSTObj* prop)
{
    // A missing controller or a null prop leaves the group null, so the caller has a single null
    // result to check.
    hst::HSTController* controller = actor.GetLevel()->GetController();
    hst::HSTCustomerGroup* group = controller && prop ? controller->FindCustomerGroupUsingProp(prop) : nullptr;
    return group ? group->GetLeader() : nullptr;
}

// A node is placed only by drawing; drawing without colour writes places it unseen.
void PresentPlaceNodes(HSTActor& member)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    hst::HSTLevel* level = member.GetLevel();
    // Colour writes go off only for this one draw. The closing call must always follow it, or
    // later drawing would leave no colour on the screen. It sets the fixed mask 0xF and does not
    // bring back an earlier value.
    graphics->SetRenderMode(gfx::RM_COLORWRITE, 0);
    member.Render(level->GetCameraOffset(), level->GetZoom());
    graphics->SetRenderMode(gfx::RM_COLORWRITE, 0xF);
}

// The audio manager for a named sound; null for no name or while there is no manager.
audio::AudioManager* PresentAudioFor(const std::string& name)
{
    return !name.empty() && audio::AudioManager::Exists() ? &audio::AudioManager::GetInstance() : nullptr;
}

} // namespace

// ---- Emotes ----------------------------------------------------------------------------------

void HSTEmote::DescribeParams()
{
    HSTAction::DescribeParams();
    params_info_.push_back(PresentTimeParam("Timeout", -1.0f));
}

// Builds the bubble completely, with emote and hearts, before it hands the pointer to one holder:
// the customer group if the actor has one, else the actor. An action without parameters still
// shows a bubble, with an empty emote name.
bool HSTEmote::OnStart()
{
    finished_ = true;
    HSTActor& actor = *actor_;
    hst::HSTBubble* bubble = hst::HSTConfig::Instance().CreateBubble(actor.GetLevel());
    if (!bubble) return true;
    const std::vector<std::string> names = PresentSplit(params_);
    const std::string emote = names.empty() ? std::string() : names[0];
    // Without a second name the timeout is -1, the same default that DescribeParams states. The
    // names "happy", "5" give a timeout of 5.
    const int32_t timeout = names.size() > 1 ? num::ParseIntC(names[1]) : -1;
    bubble->ShowEmote(emote, timeout, noHearts_, true);
    // Patience hearts exist only for a group, so an actor without one gets zero hearts even under
    // plain "emote".
    if (hst::HSTCustomerGroup* group = actor.GetCustomerGroup()) {
        if (noHearts_) bubble->SetHearts(0, 0.0f);
        else bubble->SetHearts(group->GetPatienceHearts(), group->GetHeartTimeLeft());
        group->SetBubble(bubble);
    } else {
        bubble->SetHearts(0, 0.0f);
        actor.ReplaceBubble(bubble);
    }
    return true;
}

bool HSTEmoteStop::OnStart()
{
    finished_ = true;
    hst::HSTCustomerGroup* group = actor_->GetCustomerGroup();
    // An actor in a group is judged by the group's bubble alone. If the group has none, the
    // actor's own order bubble is not tried.
    hst::HSTBubble* bubble = group ? group->GetBubble() : actor_->GetOrderBubble();
    // Only the state changes here. The bubble stays with its holder, which still has the pointer
    // while it closes.
    if (bubble) bubble->SetState(hst::HSTBubble::kStateClosing);
    return true;
}

// ---- Glow and attention ----------------------------------------------------------------------

void HSTGlow::DescribeParams()
{
    HSTAction::DescribeParams();
    params_info_.push_back(PresentTimeParam("Glow duration", kDefaultSeconds));
}

bool HSTGlow::OnStart()
{
    finished_ = true;
    // The text "2" glows for 2 seconds, while "0.005" or "-1" falls below kShortest and becomes
    // 0.5.
    float seconds = num::ParseFloatC(params_);
    // Written so that a text that reads as no number at all ("nan") takes the default too.
    if (!(seconds >= kShortest)) seconds = kDefaultSeconds;
    actor_->SetGlow(true, seconds);
    return true;
}

void HSTSetAttention::DescribeParams()
{
    HSTAction::DescribeParams();
    params_info_.push_back(PresentParam("Object (blank to stop)", "prop", true));
}

bool HSTSetAttention::OnStart()
{
    finished_ = true;
    // The whole parameter text is one object name and is not split.
    actor_->GetLevel()->SetTipArrowTarget(params_);
    return true;
}

// Shows or removes the prompt, depending on show_. The target prop takes precedence over the actor
// in both directions, so a stop action must have the same target as the alert it ends.
bool HSTAlert::OnStart()
{
    finished_ = true;
    const std::vector<std::string> names = PresentSplit(params_);
    // Either offset may be left out and then counts as 0. The names "10", "-20" give (10, -20),
    // and "10" alone gives (10, 0).
    const math::Vec2 shift(names.empty() ? 0.0f : num::ParseFloatC(names[0]),
                           names.size() > 1 ? num::ParseFloatC(names[1]) : 0.0f);
    hst::HSTProp* prop = PresentTargetProp(object_);
    if (!show_) {
        if (prop) prop->SetBubble(nullptr);
        else actor_->ReplaceBubble(nullptr);
        return true;
    }
    hst::HSTBubble* bubble = hst::HSTConfig::Instance().CreateBubble(actor_->GetLevel());
    if (!bubble) return true;
    bubble->ShowEmote(kEmote, -1, true, true);
    bubble->scale = kSizeFactor;
    if (prop) {
        const hst::HSTPropInfo* info = prop->GetInfo();
        // The shift is added to the offset from the prop's record. With a record offset of (4, 30)
        // and a shift of (10, -20) the bubble sits at (14, 10). A prop without a record uses the
        // shift alone.
        bubble->offset = info ? math::Vec2(info->BubbleOffsetX, info->BubbleOffsetY) + shift : shift;
        prop->SetBubble(bubble);
    } else {
        bubble->offset = shift;
        bubble->sizeFactor = kSizeFactor;
        actor_->ReplaceBubble(bubble);
    }
    return true;
}

// ---- Visual effects --------------------------------------------------------------------------

void HSTActionVFX::DescribeParams()
{
    HSTAction::DescribeParams();
    params_info_.push_back(PresentParam("VFX to play", "string", false));
    HSTAction::ParamInfo atActor = PresentParam("Play at actor?", "bool", true);
    atActor.defaultValue.integer = 0;
    params_info_.push_back(atActor);
}

// Tries the receivers in order: the target prop for the prop variant, then the actor when there is
// no marker, then the customer at the target. The prop variant without a target prop runs on
// through the actor and customer cases.
bool HSTActionVFX::OnStart()
{
    finished_ = true;
    const std::vector<std::string> names = PresentSplit(params_);
    if (names.empty()) return true;
    const std::string& effect = names[0];
    const bool marker = PresentHasMarker(names);
    hst::HSTProp* prop = PresentTargetProp(object_);
    if (atProp_ && prop) {
        // On a prop the marker has another meaning than below: it passes the actor's position to
        // the prop's effect in place of (0, 0), and no customer is looked up.
        const math::Vec2 at = marker ? actor_->GetPosition() : math::Vec2(0.0f, 0.0f);
        prop->PlayFX(effect, at);
        return true;
    }
    if (!marker) {
        actor_->PlayEffect(effect, actor_->GetPosition());
        return true;
    }
    HSTActor* member = PresentCustomerAt(*actor_, object_);
    if (!member) return true;
    if (names.size() < 3) {
        member->PlayEffect(effect, member->GetPosition());
        return true;
    }
    const num::HashedName nodeName(names[2]);
    const bones::VAnimInstance::AttachNode* node = member->GetBody().FindAttachNode(nodeName);
    // A node name the body does not know plays nothing. It does not fall back to the member's own
    // position.
    if (!node) return true;
    if (!node->placed) {
        PresentPlaceNodes(*member);
        // The node is looked up again after the draw, so that no pointer from before Render is
        // used afterwards.
        node = member->GetBody().FindAttachNode(nodeName);
        if (!node) return true;
    }
    member->PlayEffect(effect, node->position);
    return true;
}

void HSTActionStopVFX::DescribeParams()
{
    HSTAction::DescribeParams();
    params_info_.push_back(PresentParam("VFX to stop", "string", false));
}

// Stopping is wider than playing: after the prop or the customer has been dealt with, the actor's
// effect of the same name is stopped as well. An effect that had fallen back to the actor is
// therefore reached too.
bool HSTActionStopVFX::OnStart()
{
    finished_ = true;
    const std::vector<std::string> names = PresentSplit(params_);
    if (names.empty()) return true;
    const std::string& effect = names[0];
    hst::HSTProp* prop = PresentTargetProp(object_);
    if (atProp_ && prop) {
        prop->StopFX(effect);
    } else if (PresentHasMarker(names)) {
        if (HSTActor* member = PresentCustomerAt(*actor_, object_)) member->StopEffect(effect);
    }
    actor_->StopEffect(effect);
    return true;
}

// ---- Floating text ---------------------------------------------------------------------------

bool HSTDoFloater::OnStart()
{
    finished_ = true;
    const std::vector<std::string> items = PresentSplit(params_);
    // The count must be exactly five. A text without its colour or with an extra item is logged as
    // bad data and shows nothing.
    if (items.size() != 5) {
        LOG_MSG(MSG_BADDATA) << kNeedsFiveMessage;
        return true;
    }
    const num::ColorARGB colour = num::PackARGB(num::ParseIntC(items[1]), num::ParseIntC(items[2]),
                                                num::ParseIntC(items[3]), num::ParseIntC(items[4]));
    // The one item serves as both the key and the alternative key. The string table yields wide
    // text, which is converted to UTF-8 for the floater.
    const std::string text = num::WideToUtf8(lang::StrMan::GetInstance().GetTextWithAltKey(items[0], items[0]));
    actor_->AddFloaterText(text, colour, 0, false, 0);
    return true;
}

// ---- Sound -----------------------------------------------------------------------------------

void HSTActionSFX::DescribeParams()
{
    HSTAction::DescribeParams();
    params_info_.push_back(PresentParam("SFX to play", "string", false));
}

bool HSTActionSFX::OnStart()
{
    finished_ = true;
    // The parameter text is used whole as the sound name, here and in the two loop actions below.
    if (audio::AudioManager* manager = PresentAudioFor(params_)) manager->PlaySound(params_, false);
    return true;
}

bool HSTLoopSound::OnStart()
{
    finished_ = true;
    // Loops are counted by name, so each start needs a matching "stop_sound" before the loop can
    // fall silent.
    if (audio::AudioManager* manager = PresentAudioFor(params_)) manager->StartLoopByName(params_);
    return true;
}

bool HSTStopSound::OnStart()
{
    finished_ = true;
    if (audio::AudioManager* manager = PresentAudioFor(params_)) manager->StopLoopByName(params_, false);
    return true;
}

bool HSTScaleMusicVolume::OnStart()
{
    finished_ = true;
    GameRMS* store = GameRMS::GetInstance();
    if (params_.empty() || !store) return true;
    float factor = num::ParseFloatC(params_);
    // Written so that "nan" reads as silence rather than passing the clamp.
    if (!(factor > 0.0f)) factor = 0.0f;
    factor = std::min(factor, 1.0f);
    // The factor applies to the stored setting and not to the current volume, so repeated calls do
    // not add up: with a setting of 70, a factor of 0.5 gives 35 however often it runs. The cast
    // drops fractions, so 75 at 0.5 gives 37.
    audio::Audio::Get().SetMusicVolume(static_cast<int32_t>(store->GetHeader().musicVolume * factor));
    return true;
}

// ---- Registration ----------------------------------------------------------------------------

namespace hst {

// Fills the map from action name to creator. Each creator returns a newly allocated action that
// its caller must take over. Assigning through the index replaces an entry that already has the
// same name. Several names share one class and differ only in the constructor's flag, while
// "alert" and "prop_alert" build identical actions, because the target object decides where the
// bubble goes.
void AddPresentActionCreators(HSTActionCreatorMap& creators)
{
    creators["emote"] = [](HSTActor* a) -> HSTAction* { return new HSTEmote(a, false); };
    creators["emote_noheart"] = [](HSTActor* a) -> HSTAction* { return new HSTEmote(a, true); };
    creators["emote_end"] = [](HSTActor* a) -> HSTAction* { return new HSTEmoteStop(a); };
    creators["glow"] = [](HSTActor* a) -> HSTAction* { return new HSTGlow(a); };
    creators["set_attention"] = [](HSTActor* a) -> HSTAction* { return new HSTSetAttention(a); };
    creators["alert"] = [](HSTActor* a) -> HSTAction* { return new HSTAlert(a, true); };
    creators["prop_alert"] = [](HSTActor* a) -> HSTAction* { return new HSTAlert(a, true); };
    creators["stop_alert"] = [](HSTActor* a) -> HSTAction* { return new HSTAlert(a, false); };
    creators["prop_stop_alert"] = [](HSTActor* a) -> HSTAction* { return new HSTAlert(a, false); };
    creators["play_fx"] = [](HSTActor* a) -> HSTAction* { return new HSTActionVFX(a, false); };
    creators["play_prop_fx"] = [](HSTActor* a) -> HSTAction* { return new HSTActionVFX(a, true); };
    creators["stop_fx"] = [](HSTActor* a) -> HSTAction* { return new HSTActionStopVFX(a, false); };
    creators["stop_prop_fx"] = [](HSTActor* a) -> HSTAction* { return new HSTActionStopVFX(a, true); };
    creators["floater"] = [](HSTActor* a) -> HSTAction* { return new HSTDoFloater(a); };
    creators["play_sound"] = [](HSTActor* a) -> HSTAction* { return new HSTActionSFX(a); };
    creators["loop_sound"] = [](HSTActor* a) -> HSTAction* { return new HSTLoopSound(a); };
    creators["stop_sound"] = [](HSTActor* a) -> HSTAction* { return new HSTStopSound(a); };
    creators["scale_music_volume"] = [](HSTActor* a) -> HSTAction* { return new HSTScaleMusicVolume(a); };
}

} // namespace hst
