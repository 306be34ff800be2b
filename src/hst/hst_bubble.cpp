/*
 * Holds what a bubble shows, runs its timers and draws it. Each Show call replaces the previous
 * content and opens the bubble again, while the hearts are kept apart and outlast a change of
 * content. Tick leads from an emote's timeout to the closing state and from there to finished,
 * after which the bubble is neither drawn nor hit. Render prefers pictures from the level's HUD
 * and falls back to the text that the Show calls always fill in.
 */
#include "hst/hst_bubble.h"

#include <algorithm>

#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/hst_game_ui.h"
#include "hst/hst_level.h"
#include "hst/hst_util.h"
#include "text/font_manager.h"

namespace hst {

namespace {

// Alpha comes first: E0 leaves the panel slightly see-through, while the text and hearts are
// opaque.
constexpr num::ColorARGB kBubblePanelColour = 0xE0FFFFFF;
constexpr num::ColorARGB kBubbleTextColour = 0xFF202020;
constexpr num::ColorARGB kBubbleHeartColour = 0xFFD83A4A;
// Panel size in pixels at zoom 1.
constexpr float kBubbleWidthPixels = 120.0f;
constexpr float kBubbleHeightPixels = 48.0f;

math::Vec2 BubblePixels(float x, float y) { return HSTUtil::ScreenPixels(x, y); }

// A panel with round ends: a quad between two discs of half its height.
void DrawRoundedPanel(const math::Vec2& corner, const math::Vec2& size, num::ColorARGB colour)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    Vertex2D* vertices = gfx::GetScratchVertices();
    // The radius is a horizontal measure, so half the panel's height is converted by the screen's
    // height over width; without that the ends would not match the panel's height.
    const float radius = size.y * 0.5f * gfx::GetHeightOverWidth();
    // A panel narrower than its two ends gets a middle of width 0, not a negative one.
    const math::Vec2 inner(std::max(size.x - 2.0f * radius, 0.0f), size.y);
    int count = gfx::BuildQuad(corner + math::Vec2(radius, 0.0f), inner, {0.0f, 0.0f}, {1.0f, 1.0f}, colour, vertices);
    const float midY = corner.y + size.y * 0.5f;
    count += gfx::BuildDisc({corner.x + radius, midY}, radius, colour, colour, {0.0f, 0.0f}, {1.0f, 1.0f},
                            vertices + count);
    // Each shape is written behind the ones before it, at the running count, so that one draw call
    // covers all three.
    count += gfx::BuildDisc({corner.x + radius + inner.x, midY}, radius, colour, colour, {0.0f, 0.0f}, {1.0f, 1.0f},
                            vertices + count);
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

} // namespace

// ---- HSTBubble ----------------------------------------------------------------------------

void HSTBubble::ShowItems(const std::vector<std::string>& sprites, int32_t, const std::string& text)
{
    sprites_ = sprites;
    payment_ = -1;
    emote_.clear();
    text_ = text;
    // The sprite names are joined to the text with spaces: text "a" with sprites "b" and "c" gives
    // "a b c". It is seen only when the pictures can't be drawn.
    for (const std::string& sprite : sprites) text_ += (text_.empty() ? "" : " ") + sprite;
    SetState(kStateOpen);
}

void HSTBubble::ShowPayment(int32_t bonus, int32_t)
{
    text_ = "$ +" + std::to_string(bonus);
    sprites_.clear();
    emote_.clear();
    // Clamped because -1 stands for no payment; a bonus of 0 still counts as one and is drawn as
    // "+0".
    payment_ = std::max(bonus, 0);
    SetState(kStateOpen);
}

void HSTBubble::ShowEmote(const std::string& emote, float timeout, bool withoutHearts, bool)
{
    text_ = emote;
    emote_ = emote;
    sprites_.clear();
    payment_ = -1;
    if (withoutHearts) hearts_ = 0;
    emoteTimer_ = math::Counter(timeout);
    SetState(kStateOpen);
}

// Keeps the length of the current heart so that its remaining part can be told. From 0 hearts, a
// call with 3 hearts and 10 seconds sets the length to 10; 3 hearts and 4 seconds then give a
// fraction of 0.4; 2 hearts and 10 seconds start a full heart again.
void HSTBubble::SetPatience(int32_t hearts, float secondsLeft)
{
    // A new heart count starts a new heart: its seconds then are the whole heart.
    if (std::max(hearts, 0) != hearts_ || secondsLeft > heartLength_) heartLength_ = secondsLeft;
    // Overwritten only after the comparison above, which needs the old count to notice a new
    // heart.
    hearts_ = std::max(hearts, 0);
    heartSeconds_ = secondsLeft;
}

float HSTBubble::GetHeartFraction() const
{
    // Before any patience is set the length is 0, and the division must not be reached.
    if (heartLength_ <= 0.0f) return 0.0f;
    return std::clamp(heartSeconds_ / heartLength_, 0.0f, 1.0f);
}

// Two lists are kept because the defaults differ: a part never named here counts as visible for
// IsPartVisible but not as shown for IsPartShown. The searches before each insertion keep
// duplicates out, so erasing one entry is enough.
void HSTBubble::SetPartVisible(const std::string& part, bool visible)
{
    auto it = std::find(hiddenParts_.begin(), hiddenParts_.end(), part);
    if (visible && it != hiddenParts_.end()) hiddenParts_.erase(it);
    if (!visible && it == hiddenParts_.end()) hiddenParts_.push_back(part);
    auto shown = std::find(shownParts_.begin(), shownParts_.end(), part);
    if (visible && shown == shownParts_.end()) shownParts_.push_back(part);
    if (!visible && shown != shownParts_.end()) shownParts_.erase(shown);
}

bool HSTBubble::IsPartShown(const std::string& part) const
{
    return std::find(shownParts_.begin(), shownParts_.end(), part) != shownParts_.end();
}

bool HSTBubble::IsPartVisible(const std::string& part) const
{
    return std::find(hiddenParts_.begin(), hiddenParts_.end(), part) == hiddenParts_.end();
}

void HSTBubble::SetState(int32_t state)
{
    state_ = state;
    // Any change of state revives a finished bubble; asking for closing again also starts the
    // closing time over.
    finished_ = false;
    if (state == kStateClosing) closeTimer_ = math::Counter(kCloseTime);
}

void HSTBubble::Tick(float frameTime)
{
    if (state_ == kStateClosing) {
        closeTimer_.Tick(frameTime);
        if (closeTimer_.IsExpired()) finished_ = true;
        // Leaves before the emote timer is looked at, which could otherwise set the closing state
        // again and restart its countdown.
        return;
    }
    // An emote with a timeout of 0 has no countdown and stays until something else changes the
    // state.
    if (emoteTimer_.duration > 0.0f) {
        emoteTimer_.Tick(frameTime);
        if (emoteTimer_.IsExpired()) SetState(kStateClosing);
    }
}

math::Vec2 HSTBubble::GetPanelSize() const
{
    return BubblePixels(kBubbleWidthPixels, kBubbleHeightPixels) * sizeFactor;
}

void HSTBubble::Render(const math::Vec2& drawOffset, float factor)
{
    if (finished_) return;
    const math::Vec2 size = GetPanelSize() * (zoom * factor);
    const math::Vec2 centre = position + BubblePixels(offset.x, offset.y) + drawOffset;
    // The anchor is the middle of the panel's bottom edge, so a larger zoom or factor makes it
    // grow upwards and to both sides.
    const math::Vec2 corner = centre - math::Vec2(size.x * 0.5f, size.y);
    DrawRoundedPanel(corner, size, kBubblePanelColour);
    HSTGameUI* hud = level_ ? level_->GetGameUI() : nullptr;
    FontManager& fonts = FontManager::GetInstance();
    const math::Vec2 middle = corner + size * 0.5f;
    bool drawn = false;
    if (hud && !sprites_.empty()) {
        // One square cell per item across the panel's inner width.
        const float cell = std::min(size.y * 0.8f * gfx::GetHeightOverWidth(),
                                    size.x * 0.8f / static_cast<float>(sprites_.size()));
        const math::Vec2 icon(cell, cell * gfx::GetWidthOverHeight());
        // Centres the row: with three items the first cell lies one cell left of the middle, the
        // second on it and the third one cell right.
        float x = middle.x - cell * 0.5f * static_cast<float>(sprites_.size() - 1);
        drawn = true;
        for (size_t i = 0; i < sprites_.size(); ++i, x += cell) {
            // DrawIcon stands before the && so that the remaining icons are still drawn after one
            // has failed. A single missing picture leaves drawn false, and the text is then
            // printed as well.
            drawn = hud->DrawIcon(sprites_[i], {x, middle.y}, icon) && drawn;
            // Coin parts count from 1, so the item at index 0 belongs to "coin1".
            const std::string coin = "coin" + std::to_string(i + 1);
            if (IsPartShown(coin)) hud->DrawIcon(coin, {x + cell * 0.35f, middle.y - icon.y * 0.35f}, icon * 0.4f);
        }
    } else if (hud && payment_ >= 0) {
        const math::Vec2 icon = math::Vec2(size.y * 0.6f * gfx::GetHeightOverWidth(), size.y * 0.6f);
        hud->DrawIcon("coin1", {corner.x + size.x * 0.25f, middle.y}, icon);
        fonts.PrintfCenteredColor({corner.x + size.x * 0.6f, middle.y}, kBubbleTextColour, "+%d", payment_);
        // The amount has been printed already, so the fallback text is not wanted even if the coin
        // has no picture.
        drawn = true;
    } else if (hud && !emote_.empty()) {
        const math::Vec2 icon = math::Vec2(size.y * 0.8f * gfx::GetHeightOverWidth(), size.y * 0.8f);
        // The prefix is added only where it is missing: "happy" and "emote_happy" both ask for
        // "emote_happy".
        drawn = hud->DrawIcon(emote_.rfind("emote_", 0) == 0 ? emote_ : "emote_" + emote_, middle, icon);
    }
    if (!drawn) fonts.PrintfCenteredColor(middle, kBubbleTextColour, "%s", text_.c_str());
    if (hearts_ > 0) RenderHearts(corner, size);
}

void HSTBubble::RenderHearts(const math::Vec2& corner, const math::Vec2& size) const
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    // Small discs under the panel, the last one shrinking with its heart's timer.
    const int32_t count = std::min(hearts_, 10);
    const float radius = size.y * 0.09f * gfx::GetHeightOverWidth();
    const float step = radius * 2.6f;
    const float y = corner.y + size.y + radius * 1.5f * gfx::GetWidthOverHeight();
    float x = corner.x + size.x * 0.5f - step * 0.5f * static_cast<float>(count - 1);
    Vertex2D* vertices = gfx::GetScratchVertices();
    int vertexCount = 0;
    for (int32_t i = 0; i < count; ++i, x += step) {
        // The last heart never shrinks below a quarter of the radius, so it stays visible: a
        // fraction of 0.6 draws 0.6 of the radius, 0.1 draws 0.25.
        const float r = i == count - 1 ? radius * std::max(GetHeartFraction(), 0.25f) : radius;
        vertexCount += gfx::BuildDisc({x, y}, r, kBubbleHeartColour, kBubbleHeartColour, {0.0f, 0.0f}, {1.0f, 1.0f},
                                      vertices + vertexCount);
    }
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(vertexCount), gfx::PRIM_TRIANGLELIST);
}

// Tests the panel's full rectangle, placed as Render does with no draw offset and a factor of 1.
// The corners outside the round ends count as hits, the hearts below do not.
bool HSTBubble::ContainsPoint(const math::Vec2& screenPoint) const
{
    if (finished_) return false;
    const math::Vec2 size = GetPanelSize() * zoom;
    const math::Vec2 centre = position + BubblePixels(offset.x, offset.y);
    return screenPoint.x >= centre.x - size.x * 0.5f && screenPoint.x <= centre.x + size.x * 0.5f &&
           screenPoint.y >= centre.y - size.y && screenPoint.y <= centre.y;
}

} // namespace hst
