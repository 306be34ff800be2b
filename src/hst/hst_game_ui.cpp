/*
 * Draws the level's HUD in screen units and keeps the small state behind it. Render reads the
 * inventory, score and clock afresh from the level's controller, so nobody has to report their
 * changes; pictures come from a cache filled on first use. The autoform calls drive one bubble:
 * ShowAutoForm makes it, the merge, fail and complete calls move it and change its state, and Tick
 * deletes it once it is finished. The screen calls at the end run their delegates before they
 * return, so a caller must be ready for its callback during the call.
 */
#include "hst/hst_game_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/hst_autoform_bubble.h"
#include "hst/hst_config.h"
#include "hst/hst_controller.h"
#include "hst/hst_item_tables.h"
#include "hst/hst_level.h"
#include "hst/hst_mini_timer.h"
#include "hst/hst_obj.h"
#include "hst/hst_prop.h"
#include "hst/hst_prop_tables.h"
#include "hst/hst_util.h"
#include "text/font_manager.h"
#include "ui/ui_sprite.h"

namespace hst {

namespace {

// Alpha comes first: 0xB0 of 0xFF leaves the box about 69 percent opaque.
constexpr num::ColorARGB kHudSlotColour = 0xB0FFFFFFu;
// The slot's frame; a plain box stands in when its picture is missing.
constexpr const char* kHudSlotSprite = "hud_slot";
// Score and clock sit over the dark top wall; item names inside the light slots.
constexpr num::ColorARGB kHudTextColour = 0xFFFFF4E0u;
constexpr num::ColorARGB kHudSlotTextColour = 0xFF202020u;
constexpr num::ColorARGB kHudClockLowColour = 0xFFC02020u;
// Sizes and margins in pixels of the screen.
constexpr float kHudSlotPixels = 56.0f;
constexpr float kHudGapPixels = 8.0f;
constexpr float kHudMarginPixels = 16.0f;
// The clock turns red for the last seconds.
constexpr float kHudClockLowSeconds = 10.0f;

// Draws one untextured rectangle, corner and size in screen units. The vertices live in a borrowed
// scratch buffer, so the quad is built and drawn in one go.
void HudBox(const math::Vec2& corner, const math::Vec2& size, num::ColorARGB colour)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    Vertex2D* vertices = gfx::GetScratchVertices();
    const int count = gfx::BuildQuad(corner, size, {0.0f, 0.0f}, {1.0f, 1.0f}, colour, vertices);
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

} // namespace

// minigameUI_ is declared before level_ and so is initialised first; that is why the factory gets
// the parameter and not the member.
HSTGameUI::HSTGameUI(HSTLevel* level)
    : minigameUI_(HSTConfig::Instance().CreateMinigameUI(level)), level_(level)
{
}

// Defaulted here, where UISprite and HSTAutoFormBubble are complete types; the unique_ptr members
// could not delete them from the header's forward declarations.
HSTGameUI::~HSTGameUI() = default;

void HSTGameUI::FlyImage(const std::string& picture, const math::Vec2& start, const math::Vec2& end)
{
    ++imageFlights_;
    LOG_MSG(MSG_COMMENT) << "HUD: " << picture << " flies from " << start.x << "," << start.y << " to " << end.x
                         << "," << end.y;
}

std::string HSTGameUI::FormatClock(float secondsLeft)
{
    // Rounding up keeps a started second on show: 59.2 becomes 60 and reads 1:00, 0.3 reads 0:01,
    // and 0:00 appears only when no time is left.
    const int64_t whole = secondsLeft > 0.0f ? static_cast<int64_t>(std::ceil(secondsLeft)) : 0;
    char text[32];
    std::snprintf(text, sizeof(text), "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
    return text;
}

bool HSTGameUI::DrawIcon(const std::string& name, const math::Vec2& centre, const math::Vec2& size,
                         num::ColorARGB colour)
{
    if (name.empty()) return false;
    auto it = icons_.find(name);
    if (it == icons_.end()) {
        auto sprite = std::make_unique<ui::UISprite>();
        // A missing picture is told once, when it is first asked for.
        if (!sprite->Setup(name) || !sprite->HasImage()) {
            LOG_MSG(MSG_BADDATA) << "HUD: no picture " << name;
            sprite.reset();
        }
        // A failed load is kept as a null entry, so later frames find it and stop at the check
        // below instead of trying the load again.
        it = icons_.emplace(name, std::move(sprite)).first;
    }
    ui::UISprite* sprite = it->second.get();
    if (!sprite || !sprite->HasImage()) return false;
    const math::Vec2 own = sprite->GetRectSize();
    // A sprite without extent would make the divisions below divide by zero.
    if (own.x <= 0.0f || own.y <= 0.0f) return false;
    // The smaller ratio wins, so neither side sticks out: a 100 by 50 picture in a 56 by 56 box
    // gets min(0.56, 1.12) = 0.56 and is drawn 56 by 28.
    const float fit = std::min(size.x / own.x, size.y / own.y);
    const math::Vec2 drawn = own * fit;
    sprite->SetTransform(centre - drawn * 0.5f, drawn, 0.0f, 1.0f, colour);
    return sprite->Render();
}

void HSTGameUI::Render()
{
    // The bubble belongs to the world, so the HUD's visibility does not hide it.
    if (autoFormBubble_ && level_ && !level_->IsPaused()) {
        autoFormBubble_->Render(level_->GetCameraOffset(), level_->GetZoom());
    }
    // Either switch alone hides the HUD. Pausing does not: it takes away the bubble above and
    // leaves the rest on screen.
    if (!visible_ || !gameScreenVisible_ || !level_) return;
    HSTController* controller = level_->GetController();
    if (!controller) return;
    FontManager& fonts = FontManager::GetInstance();
    const math::Vec2 margin = HSTUtil::ScreenPixels(kHudMarginPixels, kHudMarginPixels);

    // The inventory along the bottom edge, one box per slot, the items in the order taken.
    const math::Vec2 slot = HSTUtil::ScreenPixels(kHudSlotPixels, kHudSlotPixels);
    // With slots of 56 pixels and a gap of 8, neighbouring corners lie 64 pixels apart.
    const float step = slot.x + kHudGapPixels * gfx::GetInvScreenWidth();
    const int32_t slots = controller->GetInventoryCapacity();
    for (int32_t i = 0; i < slots; ++i) {
        // y grows downwards and 1.0 is the lower screen edge, so the row starts one margin and one
        // slot height above it.
        const math::Vec2 corner(margin.x + step * static_cast<float>(i), 1.0f - margin.y - slot.y);
        const math::Vec2 centre = corner + slot * 0.5f;
        if (!DrawIcon(kHudSlotSprite, centre, slot)) HudBox(corner, slot, kHudSlotColour);
        const HSTItemInfo* item = controller->GetInventoryItemInfo(i);
        if (!item) continue;
        // At 70 percent of the slot the item leaves the frame visible around it.
        if (!DrawIcon(item->Sprite, centre, slot * 0.7f)) {
            // The name goes through %s, so a percent sign in it is not taken for a format.
            fonts.PrintfCenteredColor(centre, kHudSlotTextColour, "%s", item->Name.GetName().c_str());
        }
    }

    fonts.PrintfColor(margin, kHudTextColour, "Score %d", controller->GetScore());
    const math::Counter& clock = controller->GetLevelTimer();
    if (controller->IsLevelRunning() && clock.duration > 0.0f) {
        // Exactly 10 seconds still has the normal colour. At 9.9 the clock is red although it
        // reads 0:10, because the text rounds up.
        const num::ColorARGB colour = clock.remaining < kHudClockLowSeconds ? kHudClockLowColour : kHudTextColour;
        fonts.PrintfCenteredColor({0.5f, margin.y + slot.y * 0.25f}, colour, "%s",
                                  FormatClock(clock.remaining).c_str());
    }
}

// The list borrows the records and deletes none of them, so they must outlive their entries.
void HSTGameUI::QueueItemPickup(const HSTItemInfo* item)
{
    if (item) pickups_.push_back(item);
}

void HSTGameUI::PopItemPickup(bool fromBack)
{
    if (pickups_.empty()) return;
    if (fromBack) {
        pickups_.pop_back();
    } else {
        pickups_.erase(pickups_.begin());
    }
}

void HSTGameUI::FlyItemFromSlot(HSTObj* object, int32_t slot)
{
    LOG_MSG(MSG_COMMENT) << "Item of slot " << slot << " flies to "
                         << (object ? object->GetData() : std::string("no object"));
}

void HSTGameUI::FlyItemToSlot(HSTObj* object, int32_t slot)
{
    LOG_MSG(MSG_COMMENT) << "Item flies from " << (object ? object->GetData() : std::string("no object"))
                         << " to slot " << slot;
}

// The item's offset counts in tiles: 1, -2 on tiles of 0.05 by 0.08 moves the anchor by 0.05,
// -0.16 from the object. Without an object the bubble keeps the anchor it had; without a record
// for the first item it sits on the object itself.
void HSTGameUI::PlaceAutoFormBubble(HSTObj* object, const num::HashedNameList& items)
{
    if (!autoFormBubble_ || !object || !level_) return;
    math::Vec2 offset(0.0f, 0.0f);
    if (!items.empty()) {
        if (const HSTItemInfo* first = HSTItemData::Instance().Find(items.front())) {
            offset = {static_cast<float>(first->AutoFormBubbleOffsetX), static_cast<float>(first->AutoFormBubbleOffsetY)};
        }
    }
    const math::Vec2 tile = level_->GetTileSize();
    autoFormBubble_->SetAnchor(object->GetPosition() + math::Vec2(offset.x * tile.x, offset.y * tile.y));
}

void HSTGameUI::ShowAutoForm(HSTObj* object, const num::HashedNameList& items)
{
    LOG_MSG(MSG_COMMENT) << "Combination started with " << items.size() << " item(s)";
    // The HUD owns the new bubble, and an open one is deleted here. A null answer from the factory
    // leaves no bubble, and the later calls then do nothing but log.
    autoFormBubble_.reset(HSTConfig::Instance().CreateAutoFormBubble());
    if (!autoFormBubble_) return;
    PlaceAutoFormBubble(object, items);
    autoFormBubble_->Open(items);
}

void HSTGameUI::MergeAutoForm(HSTObj* object, const num::HashedNameList& items)
{
    LOG_MSG(MSG_COMMENT) << "Combination grows to " << items.size() << " item(s)";
    if (!autoFormBubble_) return;
    PlaceAutoFormBubble(object, items);
    autoFormBubble_->SetState(HSTAutoFormBubble::kStateMerging, items);
}

void HSTGameUI::FailAutoForm(HSTObj* object, const num::HashedNameList& items)
{
    LOG_MSG(MSG_COMMENT) << "Combination of " << items.size() << " item(s) failed";
    if (!autoFormBubble_) return;
    PlaceAutoFormBubble(object, items);
    autoFormBubble_->SetState(HSTAutoFormBubble::kStateFailed, items);
}

// The bubble is not deleted here: it plays its closing state until Tick finds it finished.
void HSTGameUI::CompleteAutoForm(HSTObj* object, const num::HashedNameList& items)
{
    LOG_MSG(MSG_COMMENT) << "Combination of " << items.size() << " item(s) complete";
    if (!autoFormBubble_) return;
    PlaceAutoFormBubble(object, items);
    autoFormBubble_->SetState(HSTAutoFormBubble::kStateMergingThenClosing, items);
}

void HSTGameUI::ClearAutoForm() { autoFormBubble_.reset(); }

void HSTGameUI::Tick(float frameTime)
{
    if (!autoFormBubble_) return;
    autoFormBubble_->Tick(frameTime);
    if (autoFormBubble_->IsFinished()) autoFormBubble_.reset();
}

void HSTGameUI::DropPendingItem(bool fromBack)
{
    LOG_MSG(MSG_COMMENT) << "Pending item dropped from the " << (fromBack ? "back" : "front");
}

HSTMiniTimer* HSTGameUI::CreateMiniTimer(const std::string& name, math::Counter* counter, float x, float y,
                                         int32_t style, float setting)
{
    return new HSTMiniTimer(name, counter, math::Vec2(x, y), style, setting, level_);
}

} // namespace hst

namespace hst {

// ---- The level modes' screens, answered at once until they come ------------------------------

void HSTGameUI::ShowUpgradeUI(HSTLevelMode*, const ScreenDelegate& onClose)
{
    // Set before the delegate runs, so a callback that calls HideUpgradeUI has the last word.
    // Otherwise the flag stays on after the return.
    upgradeUIShown_ = true;
    if (onClose) onClose();
}

void HSTGameUI::ShowUpgradeUIForPropMenu(HSTLevelMode*, const ScreenDelegate& onConfirm)
{
    upgradeUIShown_ = true;
    if (HSTController* controller = level_ ? level_->GetController() : nullptr) {
        // A copy: each choice closes its slot in the controller's list.
        const std::vector<const HSTPropMenuInfo*> open = controller->GetStagePropMenus();
        for (const HSTPropMenuInfo* menu : open) ShowMenuSelectUI(menu);
    }
    if (onConfirm) onConfirm();
}

void HSTGameUI::ShowUpgradeItemUI(const HSTUpgradeInfo*, HSTLevelMode*, const ScreenDelegate& onBuy)
{
    if (onBuy) onBuy();
}

void HSTGameUI::ShowMenuSelectUI(const HSTPropMenuInfo* menu)
{
    HSTController* controller = level_ ? level_->GetController() : nullptr;
    if (menu && controller) controller->SelectPropMenuChoice(menu->Slot, true);
}

void HSTGameUI::ShowEndLevelUI(bool, const ScreenDelegate&, const ScreenDelegate& onContinue)
{
    if (onContinue) onContinue();
}

} // namespace hst
