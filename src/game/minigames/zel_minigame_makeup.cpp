/*
 * Picks one place for each numbered item, draws a random order of items to find and checks presses
 * against the first entry of that order. SetupItems fills items_ and then order_, which holds
 * indexes into items_, so the two must be rebuilt together. A find removes the front entry and
 * clears iconShown_, which makes the next Tick load the following item's picture and fade it in.
 * Render then draws a checkmark over each found item whose widget is still alive.
 */
#include "game/minigames/zel_minigame_makeup.h"

#include <algorithm>
#include <cstdio>

#include "core/log.h"
#include "core/random.h"
#include "graphics/draw2d.h"
#include "ui/sprite_set.h"
#include "ui/ui_widget.h"

namespace {

// The checkmark's size on the screen: the loaded image's, else its sprite record's.
math::Vec2 MakeupPictureSize(const ui::UISprite& sprite)
{
    if (sprite.GetImage()) return sprite.GetRectSize();
    const ui::SpriteInstance* instance = sprite.GetInstance();
    // Without a loaded image the record's pixels are turned into a share of the screen: 64 pixels
    // on a screen 1024 wide give 0.0625. Without a usable record the size is zero and the mark
    // does not show.
    if (!instance || instance->width <= 0 || instance->height <= 0) return {0.0f, 0.0f};
    return {static_cast<float>(instance->width) * gfx::GetInvScreenWidth(),
            static_cast<float>(instance->height) * gfx::GetInvScreenHeight()};
}

} // namespace

void ZELMinigameMakeup::Reset()
{
    ZELMinigame::Reset();
    assetPrefix_.clear();
    itemsToFind_ = 0;
    icon_ = nullptr;
    iconAlive_.reset();
    items_.clear();
    order_.clear();
    iconShown_ = false;
    iconAlpha_ = 0.0f;
}

ui::UIWidget* ZELMinigameMakeup::GetIcon() const
{
    // The flag is tested before the pointer is handed out, because the panel can be destroyed
    // while this game still holds it.
    return icon_ && iconAlive_ && *iconAlive_ ? icon_ : nullptr;
}

ui::UIWidget* ZELMinigameMakeup::ItemWidget(const Item& item)
{
    return item.widget && item.alive && *item.alive ? item.widget : nullptr;
}

// ---- Set-up ----------------------------------------------------------------------------------

bool ZELMinigameMakeup::OnInitGame(const num::NamedValueList& params)
{
    if (!ZELMinigame::OnInitGame(params)) return false;
    static const num::HashedName kPrefix("AssetPrefix"), kToFind("ItemsToFind");
    for (const num::NamedValue& entry : params) {
        if (entry.name == kPrefix) {
            assetPrefix_ = entry.value;
        } else if (entry.name == kToFind) {
            itemsToFind_ = ParamInt(entry, 1, kMaxToFind);
        }
    }
    // Place and size are only initial values; Render sets both for each mark it draws.
    checkmark_.Setup("mg_checkmark", {0.0f, 0.0f}, {1.0f, 1.0f});
    return SetupItems();
}

bool ZELMinigameMakeup::SetupItems()
{
    ui::UIWidget* root = GetPanel();
    if (!root) return false;
    items_.clear();
    order_.clear();
    for (int32_t n = 1; n <= kMaxItems; ++n) {
        std::vector<ui::UIWidget*> places;
        for (const char* suffix : {"", "a", "b"}) {
            if (ui::UIWidget* widget = root->FindChild("item" + std::to_string(n) + suffix)) places.push_back(widget);
        }
        // Numbering has to be unbroken: with item1, item2 and item4 in the panel, only the first
        // two take part.
        if (places.empty()) break;
        const auto chosen = static_cast<size_t>(num::Rand15()) % places.size();
        // Exactly one place stays visible, and only that one is kept as the item's widget.
        for (size_t i = 0; i < places.size(); ++i) places[i]->SetVisible(i == chosen);
        Item item;
        item.number = n;
        item.widget = places[chosen];
        item.alive = places[chosen]->GetAliveFlag();
        items_.push_back(item);
    }
    std::vector<size_t> pool(items_.size());
    for (size_t i = 0; i < pool.size(); ++i) pool[i] = i;
    // Drawing without replacement keeps an item from being asked twice. From the pool 0, 1, 2, 3 a
    // pick of 2 leaves 0, 1, 3. With fewer items than asked for, the pool runs dry and the order
    // is simply shorter.
    while (static_cast<int32_t>(order_.size()) < itemsToFind_ && !pool.empty()) {
        const auto pick = static_cast<size_t>(num::Rand15()) % pool.size();
        order_.push_back(pool[pick]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    icon_ = root->FindChild("item_icon");
    // The icon is optional: without it the game still plays, and Tick skips the picture and the
    // fade.
    iconAlive_ = icon_ ? icon_->GetAliveFlag() : nullptr;
    if (items_.empty()) LOG_MSG(MSG_BADDATA) << "Minigame \"" << name_ << "\": the panel has no \"item1\"";
    return !items_.empty();
}

// ---- Pointer ---------------------------------------------------------------------------------

bool ZELMinigameMakeup::OnPointerPick(const math::Vec2& point)
{
    if (!started_ || finished_) return false;
    if (!order_.empty()) {
        // Only the item asked for now can be hit; a press on another item changes nothing and
        // costs nothing here.
        Item& current = items_[order_.front()];
        ui::UIWidget* widget = ItemWidget(current);
        if (widget && widget->HitTest(point)) {
            StartEffect(point, 0.6f);
            PlaySound();
            order_.erase(order_.begin());
            current.found = true;
            // Hides the old picture until Tick has loaded the next one. After the last find no
            // picture follows, so the icon stays invisible.
            iconAlpha_ = 0.0f;
            iconShown_ = false;
        }
    }
    // The last find empties the order, so the win is set within the same press.
    finished_ = order_.empty();
    return false;
}

// ---- Per frame -------------------------------------------------------------------------------

void ZELMinigameMakeup::Tick(float dt)
{
    ZELMinigame::Tick(dt);
    for (Item& item : items_) {
        // A mark takes half a second to reach full size. This runs outside the test for a finished
        // game, so the last mark can still grow after the win.
        if (item.found && item.growth < 1.0f) item.growth = std::min(1.0f, item.growth + 2.0f * dt);
    }
    ui::UIWidget* icon = GetIcon();
    if (started_ && !finished_) {
        // The clock waits until the player has closed the tip.
        if (!IsTipOpen()) timerRunning_ = true;
        if (!iconShown_ && !order_.empty() && icon) {
            char picture[16];
            // Item 3 gives "_item03_icon" after the prefix. Numbers stop at kMaxItems, so two
            // digits are enough and the text fits the buffer.
            std::snprintf(picture, sizeof(picture), "_item%02i_icon", static_cast<int>(items_[order_.front()].number));
            // All three states get the same picture, so the icon does not change under the
            // pointer.
            for (int32_t state : {ui::UIWidget::kStateOff, ui::UIWidget::kStateOver, ui::UIWidget::kStateClick}) {
                icon->SetImage(state, assetPrefix_ + picture);
            }
            iconShown_ = true;
        }
    }
    // A new icon fades in over a quarter of a second.
    if (iconShown_) iconAlpha_ = std::min(1.0f, iconAlpha_ + 4.0f * dt);
    if (icon) {
        // Rounded to the nearest step, 0.5 becoming 128, and put in the top byte; the lower three
        // stay white so the picture keeps its colours.
        const auto alpha = static_cast<uint32_t>(std::clamp(iconAlpha_, 0.0f, 1.0f) * 255.0f + 0.5f);
        icon->SetColorPacked((alpha << 24) | 0x00FFFFFFu);
    }
}

void ZELMinigameMakeup::Render(const math::Vec2&, const math::Vec2&)
{
    // Marks are scaled against a height of 768: on a screen 1152 high they are drawn 1.5 times as
    // large.
    const float s = static_cast<float>(gfx::GetScreenHeight()) / 768.0f;
    const math::Vec2 mark = MakeupPictureSize(checkmark_);
    for (const Item& item : items_) {
        ui::UIWidget* widget = ItemWidget(item);
        if (!item.found || !widget) continue;
        const math::Vec2 centre = widget->GetScreenPosition() + widget->GetSize() * 0.5f;
        // Growing the size about the item's centre makes the mark swell in place instead of from a
        // corner.
        const math::Vec2 size = mark * (s * item.growth);
        checkmark_.SetTransform(centre - size * 0.5f, size, 0.0f, 1.0f, 0xFFFFFFFFu);
        checkmark_.Render();
    }
    RenderEffect();
}
