/*
 * Runs the script actions that change a salon actor's look or give it a new bubble. Each handler
 * sets finished_ before anything else and returns true on every path, so bad data or an actor of
 * the wrong kind costs only the effect and the action still ends at once. The look actions reach
 * the actor through LookActor and skip their work when it yields null. The two tutorial actions
 * fill a bubble completely, then pass it to the actor.
 */
#include "game/rules/zel_actions_look.h"

#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "game/rules/zel_actor.h"
#include "game/rules/zel_data.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_actor.h"

namespace {

// The look actions need the salon's actor; a framework actor keeps its look.
ZELActor* LookActor(hst::HSTActor* actor, const char* keyword)
{
    // A null actor gives null without a message; only an actor of another class is logged.
    auto* salon = dynamic_cast<ZELActor*>(actor);
    if (!salon && actor) {
        LOG_MSG(MSG_BADDATA) << keyword << " on " << actor->GetInfo().Name.GetName()
                             << ", which is no salon actor";
    }
    return salon;
}

// A bubble of the game's kind for the actor's level; null when none could be made.
std::unique_ptr<hst::HSTBubble> MakeBubble(hst::HSTActor* actor)
{
    // The actor must not be null here. The unique_ptr owns the bubble until the caller releases
    // it.
    return std::unique_ptr<hst::HSTBubble>(hst::HSTConfig::Instance().CreateBubble(actor->GetLevel()));
}

} // namespace

bool ZELSetHairColor::OnStart()
{
    finished_ = true;
    if (params_.empty()) {
        LOG_MSG(MSG_BADDATA) << "set_hair_color[x] requires 1 parameter";
        return true;
    }
    // The name is checked before the actor, so an unknown color is reported whoever the actor is.
    const ZELHairColorInfo* color = ZELHairColorData::Get().Find(params_);
    if (!color) {
        LOG_MSG(MSG_BADDATA) << "Unknown hair color " << params_ << " in set_hair_color";
        return true;
    }
    if (ZELActor* actor = LookActor(actor_, "set_hair_color")) actor->SetHairColor(color->color);
    return true;
}

bool ZELNewHairColor::OnStart()
{
    finished_ = true;
    if (ZELActor* actor = LookActor(actor_, "new_hair_color")) actor->PickHairColor(true, true);
    return true;
}

bool ZELNewHairStyle::OnStart()
{
    finished_ = true;
    if (ZELActor* actor = LookActor(actor_, "new_hair_style")) actor->ToggleHairStyle();
    return true;
}

bool ZELMorph::OnStart()
{
    finished_ = true;
    // The parameter goes on unchecked, even when empty.
    if (ZELActor* actor = LookActor(actor_, "morph")) actor->Morph(params_);
    return true;
}

void ZELTutorialRequestItem::DescribeParams()
{
    params_info_.clear();
    for (int32_t i = 0; i < 4; ++i) {
        ParamInfo& info = params_info_.emplace_back();
        info.label = "Item to request";
        info.type = "item";
        // Only the first of the four items is required, matching the check for an empty list in
        // OnStart.
        info.optional = i == 0 ? 0 : 1;
        info.SetDefaultText("");
    }
}

bool ZELTutorialRequestItem::OnStart()
{
    finished_ = true;
    const std::vector<std::string> names = num::SplitNamesToVector(params_);
    if (names.empty()) {
        LOG_MSG(MSG_BADDATA) << "tutorial_customer_request requires at least 1 parameter (Item to show)";
        return true;
    }
    hst::HSTLevel* level = GetLevel();
    hst::HSTController* controller = level ? level->GetController() : nullptr;
    bool teach = false;
    std::vector<std::string> sprites;
    for (const std::string& given : names) {
        std::string name = given;
        // A name containing "teach" is looked up as written; others first pass through the
        // controller's replacement, if there is a controller.
        if (given.find("teach") != std::string::npos) {
            teach = true;
        } else if (controller) {
            name = controller->GetReplacementOrderItem(given);
        }
        if (const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(name)) {
            sprites.push_back(item->Sprite);
        } else {
            // An unknown item is left out and the rest still show; if none is known, the bubble
            // gets an empty list.
            LOG_MSG(MSG_BADDATA) << "tutorial_customer_request specifies invalid item: " << name;
        }
    }

    std::unique_ptr<hst::HSTBubble> bubble = MakeBubble(actor_);
    if (!bubble) return true;
    // One "teach" name among several decides for the whole bubble: it gets "head" and the coin1
    // call is skipped.
    bubble->ShowOrder(sprites, false, teach ? "head" : "");
    if (!teach) bubble->ShowPart("coin1", true);
    bubble->SetHearts(0, 50.0f);
    // Ownership leaves with release(), so the bubble must be fully set up before this call.
    actor_->ReplaceBubble(bubble.release());
    return true;
}

bool ZELTutorialCashEmote::OnStart()
{
    finished_ = true;
    std::unique_ptr<hst::HSTBubble> bubble = MakeBubble(actor_);
    // With no bubble made, the actor's present one is left alone.
    if (!bubble) return true;
    bubble->ShowPayment(true, false);
    bubble->SetHearts(5, 50.0f);
    actor_->ReplaceBubble(bubble.release());
    return true;
}
