/*
 * Gives interactive props their behaviour: Init reads a parameter string, and activations, state
 * changes and ticks drive the prop from there. A supply and its refiller know each other only by
 * object serial, looked up afresh at each use, so either may leave the level first. Fireplaces act
 * through two global factors that other code reads. The mouse draws a request when its prop enters
 * the showing state, activations use that request up, and its timer or the last item hides it
 * again. The door is started by an activation and then moved, held open and shut by its tick.
 */
#include "game/rules/zel_prop_logic.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/constants.h"
#include "core/log.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_bubble.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_upgrade_select.h"
#include "game/rules/zel_util.h"
#include "hst/world/hst_actor.h"
#include "hst/interface/hst_bubble.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_event_manager.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_item_tables.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_level_mode.h"
#include "hst/level/hst_upgrade_mode.h"
#include "hst/level/hst_prop.h"
#include "text/font_manager.h"

namespace {

const num::HashedName kRefillableLogic("refillable_pickup");
const num::HashedName kRefillerLogic("refiller");
constexpr const char* kPickupState = "prop_pickup";
// Read from the outside in: activate_obj stands only in the branch where the supply has items and
// the inventory has room. The other two branches take the queued pickup back, shrug and show the
// tip for their own reason.
constexpr const char* kPickupActions =
    "go_here, if_then_else[refill_hasitems, if_then_else[!inventory_full, activate_obj,[dequeue_item_pickup, "
    "play_anim[frontface_shrug], trigger_tip[tip_inventory_full]]],[dequeue_item_pickup, "
    "play_anim[frontface_shrug], trigger_tip[tip_refill]]]";

hst::HSTController* LogicController(const hst::HSTProp* prop)
{
    hst::HSTLevel* level = prop ? prop->GetLevel() : nullptr;
    return level ? level->GetController() : nullptr;
}

// Turns a name from the parameters into the value the controller holds for it; without a
// controller the name is used as it stands.
std::string RefName(const hst::HSTController* controller, const std::string& name)
{
    return controller ? controller->GetRefValue(name) : name;
}

// Walks the level's objects for the serial. Serial 0 means "no link", and a serial whose object
// has gone simply finds nothing, so callers must expect null. The IsProp test is what makes the
// static_cast valid.
hst::HSTProp* PropBySerial(const hst::HSTProp* owner, uint32_t serial)
{
    const hst::HSTLevel* level = owner ? owner->GetLevel() : nullptr;
    if (!level || serial == 0) return nullptr;
    for (hst::HSTObj* obj : level->GetObjects()) {
        if (obj && obj->GetSerial() == serial && obj->IsProp()) return static_cast<hst::HSTProp*>(obj);
    }
    return nullptr;
}

bool HasLogic(hst::HSTProp* prop, const num::HashedName& keyword)
{
    hst::HSTPropLogic* logic = prop ? prop->GetLogic() : nullptr;
    return logic && logic->GetName().GetHash() == keyword.GetHash();
}

// Needs a non-null prop. Null means that the prop grants nothing or that the item table lacks the
// item.
const hst::HSTItemInfo* GrantedItem(const hst::HSTProp* prop)
{
    const num::HashedName& item = prop->GetGrantItem();
    return item.IsEmpty() ? nullptr : hst::HSTItemData::Instance().Find(item);
}

void CloseBubbleOf(hst::HSTProp* prop)
{
    if (hst::HSTBubble* bubble = prop->GetBubble()) bubble->SetState(hst::HSTBubble::kStateClosing);
}

// The door's sounds through the audio layer, as the props' own "play_sound" does; one at a time.
void PlayDoorSound(const char* name)
{
    audio::AudioManager& audio = audio::AudioManager::GetInstance();
    if (!audio.IsSoundPlaying(name)) audio.PlaySound(name, false);
}

} // namespace

// ---- Refillable supply -------------------------------------------------------------------------

bool ZELPropLogicRefillable::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    // The index in the array is the stock count its picture shows, from 0 to kMaxStock.
    for (size_t i = 0; i < sprites_.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "ui_refill_%zu", i);
        sprites_[i].Setup(name);
    }
    capacity_ = num::ParseIntC(params);
    // The range test comes before the cut to kMaxStock, so the controller's default is cut as
    // well. A parameter of 6 stays 6; 15 passes here and is logged and cut to 9 below; 25 is
    // replaced by the default.
    if (capacity_ < 1 || capacity_ > kMaxCapacity) {
        if (hst::HSTController* controller = LogicController(prop_)) capacity_ = controller->GetDefaultRefillCount();
    }
    if (capacity_ > kMaxStock) {
        LOG_MSG(MSG_BADDATA) << "Note: Max refills is 9! " << prop_->GetData() << " is setup with maximum of "
                             << capacity_;
        // Kept at what the supply can hold: a capacity it never reaches would keep its refiller
        // usable for ever.
        capacity_ = kMaxStock;
    }
    // A supply starts full; this must follow the last change to capacity_.
    Refill();
    prop_->SetStateActions(kPickupState, hst::HSTProp::kOnUse, kPickupActions);
    return true;
}

void ZELPropLogicRefillable::Refill()
{
    stock_ = std::min(capacity_, kMaxStock);
}

const ui::UISprite& ZELPropLogicRefillable::GetStockSprite() const
{
    // The clamp keeps the index inside the ten pictures whatever the stock is.
    return sprites_[static_cast<size_t>(std::clamp(stock_, 0, kMaxStock))];
}

bool ZELPropLogicRefillable::ShowsStock() const
{
    // In the shop the counts tell nothing and stand among the swap icons and price tags.
    const hst::HSTLevel* level = prop_->GetLevel();
    const hst::HSTLevelMode* mode = level ? level->GetCurrentMode() : nullptr;
    if (mode && (mode->GetName() == ZELUpgradeSelectMode::kName || mode->GetName() == hst::HSTUpgradeMode::kName)) {
        return false;
    }
    return !prop_->IsTagged();
}

// The picture is centred on the prop's widget position: around (100, 50) a 20 by 10 picture spans
// (90, 45) to (110, 55). On false the two outputs are left untouched.
bool ZELPropLogicRefillable::GetStockRect(math::Vec2& outMin, math::Vec2& outMax) const
{
    if (!ShowsStock()) return false;
    const ui::UISprite& sprite = GetStockSprite();
    if (!sprite.HasImage()) return false;
    const math::Vec2 anchor = prop_->GetWidgetAttachPosition(math::Vec2(0.0f, 0.0f));
    outMin = anchor - sprite.size * 0.5f;
    outMax = outMin + sprite.size;
    return true;
}

void ZELPropLogicRefillable::Render(const math::Vec2&, float)
{
    math::Vec2 low;
    math::Vec2 high;
    if (!GetStockRect(low, high)) return;
    // The same picture that GetStockSprite chooses, taken again from the array because its
    // position has to be written.
    ui::UISprite& sprite = sprites_[static_cast<size_t>(std::clamp(stock_, 0, kMaxStock))];
    sprite.position = low;
    sprite.Render();
}

hst::HSTProp* ZELPropLogicRefillable::GetLinkedProp() const { return PropBySerial(prop_, refillerSerial_); }

// Null stores serial 0, which PropBySerial reads as no link.
void ZELPropLogicRefillable::SetLinkedProp(hst::HSTProp* prop) { refillerSerial_ = prop ? prop->GetSerial() : 0; }

void ZELPropLogicRefillable::PointAtRefiller()
{
    hst::HSTLevel* level = prop_->GetLevel();
    if (!level) return;
    level->ShowObjectHint(GetLinkedProp());
    if (hst::HSTGameUI* hud = level->GetGameUI()) {
        if (const hst::HSTItemInfo* item = GrantedItem(prop_)) hud->RemovePickup(item);
    }
}

bool ZELPropLogicRefillable::OnActivate(hst::HSTActor*)
{
    hst::HSTLevel* level = prop_->GetLevel();
    // The link is normally set by the refiller's Init. The search runs only when it is unset or
    // when the linked prop has left the level.
    if (!GetLinkedProp() && level) {
        // The last refiller in level order that names this supply.
        const hst::HSTController* controller = level->GetController();
        // Both sides are compared as hashes, the refiller's names after RefName, so a supply named
        // through a controller reference matches too.
        const int32_t own = num::HashedName(prop_->GetData()).GetHash();
        std::vector<hst::HSTProp*> refillers;
        level->FindPropsByLogic(kRefillerLogic, refillers);
        for (hst::HSTProp* refiller : refillers) {
            if (refiller->IsMarkedForRemoval()) continue;
            const auto* logic = dynamic_cast<const ZELPropLogicRefiller*>(refiller->GetLogic());
            if (!logic) continue;
            for (const num::HashedName& name : logic->GetNames()) {
                if (num::HashedName(RefName(controller, name.GetName())).GetHash() == own) {
                    SetLinkedProp(refiller);
                    // Leaves the name loop only: a later refiller that names this supply still
                    // replaces the link.
                    break;
                }
            }
        }
    }
    if (stock_ > 0) {
        // With 2 items left the stock drops to 1 without a hint; with 1 it drops to 0 and the hint
        // shows, yet the item is still handed out (false). Only a stock already at 0 goes on to
        // the refusal below.
        if (--stock_ == 0) PointAtRefiller();
        return false;
    }
    PointAtRefiller();
    return true;
}

// ---- Refiller -----------------------------------------------------------------------------------

bool ZELPropLogicRefiller::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    // Emptied first, so that a repeated Init does not keep supplies from the earlier parameters.
    refillables_.clear();
    names_.clear();
    num::SplitNames(params, names_);
    hst::HSTLevel* level = prop_->GetLevel();
    const hst::HSTController* controller = LogicController(prop_);
    for (const num::HashedName& name : names_) {
        if (!level) break;
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(RefName(controller, name.GetName())), found, true);
        for (hst::HSTProp* prop : found) {
            // Only supplies whose logic is already in place are collected, so they have to be set
            // up before their refiller.
            if (prop == prop_ || !HasLogic(prop, kRefillableLogic)) continue;
            if (!dynamic_cast<ZELPropLogicRefillable*>(prop->GetLogic())) continue;
            // Two names can lead to the same prop. Stored twice, it would be refilled twice and
            // get two flying items for one use.
            if (std::find(refillables_.begin(), refillables_.end(), prop->GetSerial()) == refillables_.end())
                refillables_.push_back(prop->GetSerial());
        }
    }
    if (refillables_.empty()) {
        LOG_MSG(MSG_BADDATA) << "Zero sum set of refillable items specified for refiller prop logic? Params: ["
                             << params << "]";
        return false;
    }
    // The link back lets an empty supply point at this refiller without searching for it.
    for (hst::HSTProp* prop : GetRefillables()) prop->GetLogic()->SetLinkedProp(prop_);
    return true;
}

// Looks every stored serial up again and drops props that have gone or no longer carry a supply
// logic. Callers rely on this check when they static_cast the logic without testing it.
std::vector<hst::HSTProp*> ZELPropLogicRefiller::GetRefillables() const
{
    std::vector<hst::HSTProp*> props;
    for (const uint32_t serial : refillables_) {
        hst::HSTProp* prop = PropBySerial(prop_, serial);
        if (prop && dynamic_cast<ZELPropLogicRefillable*>(prop->GetLogic())) props.push_back(prop);
    }
    return props;
}

// With supplies at 9 of 9 and 4 of 6 the second makes the refiller usable. Once all are full, or
// none is left in the level, it is not.
bool ZELPropLogicRefiller::IsClickable() const
{
    for (hst::HSTProp* prop : GetRefillables()) {
        const auto* supply = static_cast<const ZELPropLogicRefillable*>(prop->GetLogic());
        if (supply->GetStock() < supply->GetCapacity()) return true;
    }
    return false;
}

bool ZELPropLogicRefiller::OnActivateComplete()
{
    hst::HSTLevel* level = prop_->GetLevel();
    hst::HSTGameUI* hud = level ? level->GetGameUI() : nullptr;
    // Full supplies are not skipped: they too get the flying item and the hop.
    for (hst::HSTProp* prop : GetRefillables()) {
        static_cast<ZELPropLogicRefillable*>(prop->GetLogic())->Refill();
        const hst::HSTItemInfo* item = GrantedItem(prop);
        if (item && hud) hud->FlyItemBetween(prop_, prop, item);
        // The refilled shelf hops once, so the player sees which supply came back.
        prop->StartBounce();
    }
    return false;
}

// ---- Fireplace ---------------------------------------------------------------------------------

bool ZELPropLogicFireplace::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    offState_ = num::HashedName(num::Trim(params));
    // Init leaves the global factors alone; they are first written when a state change arrives.
    active_ = false;
    return true;
}

bool ZELPropLogicFireplace::IsClickable() const
{
    const hst::HSTPropStateInfo* state = prop_->GetStateInfo();
    return state && (!state->OnUse.empty() || !state->OnClick.empty());
}

void ZELPropLogicFireplace::OnStateChanged(const num::HashedName& state)
{
    // Function statics: both constants are read once, at the first state change of any fireplace,
    // and that value serves all fireplaces from then on.
    static const float scoreAura = script::ScriptConstants::Get("FIREPLACE_AURA_SCORE", 1.1f);
    static const float patienceAura = script::ScriptConstants::Get("FIREPLACE_AURA_PATIENCE", 0.9f);
    active_ = state.GetHash() != offState_.GetHash();
    // The factor is assigned, not multiplied: two burning score fires with the default constant
    // give 1.1, not 1.21.
    if (score_) {
        g_ScoreFactor = active_ ? scoreAura : 1.0f;
    } else {
        g_PatienceDrainFactor = active_ ? patienceAura : 1.0f;
    }
}

void ZELPropLogicFireplace::DebugDraw()
{
    if (!ZELUtil::CheatsOn()) return;
    FontManager::GetInstance().PrintfCentered({0.9f, 0.01f}, "Fireplace %s aura: %s", score_ ? "score" : "patience",
                                              active_ ? "active" : "inactive");
}

// ---- Visiting mouse ----------------------------------------------------------------------------

bool ZELPropLogicBrannocTheMouse::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    const std::vector<std::string> items = num::SplitNamesToVector(params);
    // Five settings and at least one item make six entries.
    if (items.size() < 6) {
        LOG_MSG(MSG_BADDATA) << "BrannocTheMouse[x,y,time,showstate,hidestate...] requires 5+ parameters, Min "
                                "items, Max items, Time visible, state when showing, state when hidden, Valid items "
                                "(nb: upgrades / alternates will automatically be discerned)";
        return false;
    }
    minItems_ = num::ParseIntC(items[0]);
    // Zero and negative minimums also become 1, so a request asks for at least one item.
    if (minItems_ < 2) minItems_ = 1;
    // A request never asks for more than its bubble shows; a larger minimum would draw without end.
    if (minItems_ > kMaxRequest) {
        LOG_MSG(MSG_BADDATA) << "BrannocTheMouse asks for at least " << minItems_ << " items; it asks for "
                             << kMaxRequest;
        minItems_ = kMaxRequest;
    }
    maxItems_ = num::ParseIntC(items[1]);
    // 7 becomes 4, while 3 and below stay as given. A maximum below the minimum is let through
    // here and dealt with in DrawRequest.
    if (maxItems_ > 3) maxItems_ = kMaxRequest;
    timeVisible_ = num::ParseFloatC(items[2]);
    timer_ = math::Counter(timeVisible_);
    showingState_ = num::HashedName(items[3]);
    hiddenState_ = num::HashedName(items[4]);
    validItems_.clear();
    request_.clear();
    requestScore_ = 0;
    const hst::HSTController* controller = LogicController(prop_);
    for (size_t i = 5; i < items.size(); ++i) {
        // Replacements are settled once, here, so later requests draw from the names already
        // replaced.
        validItems_.push_back(controller ? controller->GetReplacementOrderItem(items[i]) : items[i]);
    }
    return !validItems_.empty();
}

void ZELPropLogicBrannocTheMouse::Tick(float dt)
{
    // The timer stands still in every state but the showing one.
    if (prop_->GetState().GetHash() != showingState_.GetHash()) return;
    // A mini-game's panel takes every click over the salon: the mouse cannot be clicked, so
    // its visit does not run out meanwhile, even where the game leaves the salon running.
    const auto* salon = dynamic_cast<const ZELLevel*>(prop_->GetLevel());
    const ZELMinigame* game = salon ? salon->GetMinigame() : nullptr;
    if (game && game->IsActive()) return;
    timer_.Tick(dt);
    // The stylist on her way fetched what the mouse shows now: it waits for her, and hides
    // only once nobody is coming.
    if (timer_.IsExpired() && prop_->GetUseCount() == 0) prop_->SetState(hiddenState_.GetName(), false);
}

bool ZELPropLogicBrannocTheMouse::IsClickable() const
{
    return !request_.empty() && prop_->GetState().GetHash() == showingState_.GetHash();
}

void ZELPropLogicBrannocTheMouse::DrawRequest()
{
    request_.clear();
    requestScore_ = 0;
    const hst::HSTItemData& table = hst::HSTItemData::Instance();
    // Draws of items the table lacks are drawn again: with none in the table there is nothing
    // to ask for.
    const bool anyKnown = std::any_of(validItems_.begin(), validItems_.end(),
                                      [&table](const std::string& name) { return table.Find(name) != nullptr; });
    // This return also covers an empty list, for which the modulo in the draw below would divide
    // by zero.
    if (!anyKnown) {
        LOG_MSG(MSG_BADDATA) << "BrannocTheMouse on " << prop_->GetData() << ": none of its items is in the items table";
        return;
    }
    // Taken in 64 bits because the maximum has no lower bound and the difference could overflow
    // 32. Minimum 2 and maximum 4 give a spread of 2, so the draw adds 0 or 1 and asks for 2 or 3
    // items. Minimum 4 and maximum 1 give a spread of 3 and up to 6 items, which is cut to 4.
    // Equal values give a spread of 0, which must not reach the modulo.
    const int64_t spread = std::llabs(static_cast<int64_t>(maxItems_) - static_cast<int64_t>(minItems_));
    // Never more than the bubble shows: a maximum below the minimum widens the spread past it.
    const int64_t count =
        std::min<int64_t>(minItems_ + (spread > 0 ? num::Rand15() % spread : 0), kMaxRequest);
    // The loop counts accepted items, not draws. The same item may be drawn more than once and
    // then stands in the request as often.
    while (static_cast<int64_t>(request_.size()) < count) {
        const std::string& name = validItems_[static_cast<size_t>(num::Rand15()) % validItems_.size()];
        if (const hst::HSTItemInfo* item = table.Find(name)) {
            // Summed while drawing, because activations erase items from the request and the full
            // value must still be known when the last one is handed over.
            requestScore_ += item->ScoreValue;
            request_.push_back(name);
        }
    }
}

// Builds a fresh bubble from what is still in request_, so it serves both for a new request and
// for one partly fulfilled.
void ZELPropLogicBrannocTheMouse::ShowRequest()
{
    hst::HSTBubble* bubble = hst::HSTConfig::Instance().CreateBubble(prop_->GetLevel());
    if (!bubble) return;
    std::vector<std::string> sprites;
    for (const std::string& name : request_) {
        const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(name);
        sprites.push_back(item ? item->Sprite : std::string());
    }
    bubble->ShowOrder(sprites, true, "");
    // The hole is in the back wall: its bubble must not hide the shelves or the clients' seats.
    if (auto* own = dynamic_cast<ZELBubble*>(bubble)) own->SetKeepClear(true);
    prop_->SetBubble(bubble);
}

void ZELPropLogicBrannocTheMouse::CloseBubble() { CloseBubbleOf(prop_); }

void ZELPropLogicBrannocTheMouse::OnStateChanged(const num::HashedName& state)
{
    if (state.GetHash() == showingState_.GetHash()) {
        DrawRequest();
        if (!request_.empty()) ShowRequest();
        // Restarted even when nothing could be drawn, so a mouse without a request still hides
        // after its time.
        timer_ = math::Counter(timeVisible_);
        return;
    }
    // Any other state drops what was still asked for; the next visit draws anew.
    request_.clear();
    CloseBubble();
}

bool ZELPropLogicBrannocTheMouse::OnActivate(hst::HSTActor* actor)
{
    static const num::ColorARGB textColour = hst::HSTController::ReadColourConstant("TEXT_COLOR_ORDER_SCORE", 0);
    static const num::ColorARGB outlineColour =
        hst::HSTController::ReadColourConstant("TEXT_COLOR_ORDER_SCORE_OUTLINE", 0);
    hst::HSTLevel* level = prop_->GetLevel();
    hst::HSTController* controller = level ? level->GetController() : nullptr;
    if (controller) {
        for (auto it = request_.begin(); it != request_.end();) {
            // Each entry is checked and removed by itself, so an item asked for twice needs two
            // successful removals. erase returns the next entry, hence no step forward in that
            // branch.
            if (controller->HasInventoryItem(num::HashedName(*it).GetHash()) &&
                controller->RemoveInventoryItemByName(*it, prop_)) {
                it = request_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Something is still missing: the bubble is rebuilt with the rest and no score is given yet.
    // If two items are asked for and one is held, that one is taken and the other stays on show.
    if (!request_.empty()) {
        ShowRequest();
        return true;
    }
    // Without an actor only the floating text is left out; the score is still added.
    if (actor) actor->AddFloaterText("", textColour, requestScore_, false, outlineColour);
    if (level) {
        level->AddScore(requestScore_, true);
        // Only an event that counts nothing of its own: "give 3 haircuts" must not tick for a
        // towel the mouse took.
        hst::HSTEventManager* events = level->GetEventManager();
        if (events && !events->GetLogic()) events->AddProgress();
    }
    CloseBubble();
    prop_->SetState(hiddenState_.GetName(), false);
    return true;
}

// ---- Sliding door ------------------------------------------------------------------------------

bool ZELSlidingDoorLogic::Init(const std::string& params)
{
    HSTPropLogic::Init(params);
    const std::vector<int32_t> values = num::SplitInts(params);
    // Missing values fall back to 3 seconds open, 1 second of movement and a slide to the left;
    // only a third value of exactly 1 slides right.
    const float openTime = static_cast<float>(values.size() > 0 ? values[0] : 3);
    const float moveTime = static_cast<float>(values.size() > 1 ? values[1] : 1);
    slidesRight_ = values.size() > 2 && values[2] == 1;
    openTimer_ = math::Counter(openTime);
    moveTimer_ = math::Counter(moveTime);
    // At most one of the three flags is set at a time; with none set the door is shut.
    open_ = opening_ = closing_ = false;
    // The offset at Init counts as the shut position, and every later offset is worked out from
    // it, so the prop must stand shut at this moment.
    baseX_ = prop_->GetXOffset();
    distance_ = 0.0f;
    if (bones::VAnimInstance* anim = prop_->GetAnimation()) {
        math::Vec2 low;
        math::Vec2 high;
        anim->GetBounds(low, high);
        const hst::HSTPropInfo* info = prop_->GetInfo();
        // Three quarters of the scaled width: bounds 200 wide at scale 0.5 give 0.75 * 200 * 0.5 =
        // 75. Without an animation the distance stays 0, and the door runs through its states
        // without moving.
        distance_ = 0.75f * (high.x - low.x) * (info ? info->Scale : 1.0f);
    }
    return true;
}

bool ZELSlidingDoorLogic::OnActivate(hst::HSTActor*)
{
    // An activation while the door is already opening matches neither branch, so the movement is
    // not restarted.
    if (closing_ || (!opening_ && !open_)) {
        opening_ = true;
        closing_ = open_ = false;
        moveTimer_.remaining = moveTimer_.duration;
        PlayDoorSound("door_open");
    } else if (open_) {
        openTimer_.remaining = openTimer_.duration;
    }
    return true;
}

void ZELSlidingDoorLogic::Tick(float dt)
{
    // Both timers run in every state, which is why each is set back to its full duration when its
    // phase begins.
    openTimer_.Tick(dt);
    moveTimer_.Tick(dt);
    const float p = moveTimer_.GetProgress();
    if (closing_) {
        // Closing is opening run backwards. With base 10, distance 75 and progress 0.2, a door to
        // the right stands at 10 + 15 = 25 while opening and at 10 + 75 - 15 = 70 while closing.
        prop_->SetXOffset(slidesRight_ ? baseX_ + distance_ - p * distance_ : baseX_ - distance_ + p * distance_);
        if (moveTimer_.IsExpired()) {
            openTimer_.remaining = openTimer_.duration;
            closing_ = open_ = false;
        }
    } else if (opening_) {
        prop_->SetXOffset(slidesRight_ ? baseX_ + p * distance_ : baseX_ - p * distance_);
        if (moveTimer_.IsExpired()) {
            // The time open counts from the end of the slide; without this the seconds spent
            // moving would be taken from it.
            openTimer_.remaining = openTimer_.duration;
            open_ = true;
            opening_ = false;
        }
    } else if (open_ && openTimer_.IsExpired()) {
        // Only the phase changes here; the first closing offset is set by the next tick.
        moveTimer_.remaining = moveTimer_.duration;
        closing_ = true;
        open_ = false;
        PlayDoorSound("door_close");
    }
}
