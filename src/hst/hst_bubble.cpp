#include "hst/hst_bubble.h"

#include <algorithm>

#include "core/str_man.h"
#include "core/string_utils.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/hst_action_list.h"
#include "hst/hst_game_ui.h"
#include "hst/hst_level.h"
#include "hst/hst_util.h"
#include "text/font_manager.h"

namespace hst {

namespace {

constexpr num::ColorARGB kBubblePanelColour = 0xE0FFFFFF;
constexpr num::ColorARGB kBubbleTextColour = 0xFF202020;
constexpr num::ColorARGB kBubbleHeartColour = 0xFFD83A4A;
// Panel size in pixels at zoom 1.
constexpr float kBubbleWidthPixels = 120.0f;
constexpr float kBubbleHeightPixels = 48.0f;
constexpr float kDialogWidthPixels = 220.0f;
constexpr float kDialogLinePixels = 26.0f;
constexpr float kDialogCharPixels = 12.0f;
constexpr float kDialogPadPixels = 14.0f;

math::Vec2 BubblePixels(float x, float y) { return HSTUtil::ScreenPixels(x, y); }

// A panel with round ends: a quad between two discs of half its height.
void DrawRoundedPanel(const math::Vec2& corner, const math::Vec2& size, num::ColorARGB colour)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    Vertex2D* vertices = gfx::GetScratchVertices();
    const float radius = size.y * 0.5f * gfx::GetHeightOverWidth();
    const math::Vec2 inner(std::max(size.x - 2.0f * radius, 0.0f), size.y);
    int count = gfx::BuildQuad(corner + math::Vec2(radius, 0.0f), inner, {0.0f, 0.0f}, {1.0f, 1.0f}, colour, vertices);
    const float midY = corner.y + size.y * 0.5f;
    count += gfx::BuildDisc({corner.x + radius, midY}, radius, colour, colour, {0.0f, 0.0f}, {1.0f, 1.0f},
                            vertices + count);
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
    for (const std::string& sprite : sprites) text_ += (text_.empty() ? "" : " ") + sprite;
    SetState(kStateOpen);
}

void HSTBubble::ShowPayment(int32_t bonus, int32_t)
{
    text_ = "$ +" + std::to_string(bonus);
    sprites_.clear();
    emote_.clear();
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

void HSTBubble::SetPatience(int32_t hearts, float secondsLeft)
{
    // A new heart count starts a new heart: its seconds then are the whole heart.
    if (std::max(hearts, 0) != hearts_ || secondsLeft > heartLength_) heartLength_ = secondsLeft;
    hearts_ = std::max(hearts, 0);
    heartSeconds_ = secondsLeft;
}

float HSTBubble::GetHeartFraction() const
{
    if (heartLength_ <= 0.0f) return 0.0f;
    return std::clamp(heartSeconds_ / heartLength_, 0.0f, 1.0f);
}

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
    finished_ = false;
    if (state == kStateClosing) closeTimer_ = math::Counter(kCloseTime);
}

void HSTBubble::Tick(float frameTime)
{
    if (state_ == kStateClosing) {
        closeTimer_.Tick(frameTime);
        if (closeTimer_.IsExpired()) finished_ = true;
        return;
    }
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
        float x = middle.x - cell * 0.5f * static_cast<float>(sprites_.size() - 1);
        drawn = true;
        for (size_t i = 0; i < sprites_.size(); ++i, x += cell) {
            drawn = hud->DrawIcon(sprites_[i], {x, middle.y}, icon) && drawn;
            const std::string coin = "coin" + std::to_string(i + 1);
            if (IsPartShown(coin)) hud->DrawIcon(coin, {x + cell * 0.35f, middle.y - icon.y * 0.35f}, icon * 0.4f);
        }
    } else if (hud && payment_ >= 0) {
        const math::Vec2 icon = math::Vec2(size.y * 0.6f * gfx::GetHeightOverWidth(), size.y * 0.6f);
        hud->DrawIcon("coin1", {corner.x + size.x * 0.25f, middle.y}, icon);
        fonts.PrintfCenteredColor({corner.x + size.x * 0.6f, middle.y}, kBubbleTextColour, "+%d", payment_);
        drawn = true;
    } else if (hud && !emote_.empty()) {
        const math::Vec2 icon = math::Vec2(size.y * 0.8f * gfx::GetHeightOverWidth(), size.y * 0.8f);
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
        const float r = i == count - 1 ? radius * std::max(GetHeartFraction(), 0.25f) : radius;
        vertexCount += gfx::BuildDisc({x, y}, r, kBubbleHeartColour, kBubbleHeartColour, {0.0f, 0.0f}, {1.0f, 1.0f},
                                      vertices + vertexCount);
    }
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(vertexCount), gfx::PRIM_TRIANGLELIST);
}

bool HSTBubble::ContainsPoint(const math::Vec2& screenPoint) const
{
    if (finished_) return false;
    const math::Vec2 size = GetPanelSize() * zoom;
    const math::Vec2 centre = position + BubblePixels(offset.x, offset.y);
    return screenPoint.x >= centre.x - size.x * 0.5f && screenPoint.x <= centre.x + size.x * 0.5f &&
           screenPoint.y >= centre.y - size.y && screenPoint.y <= centre.y;
}

// ---- HSTDialogBubble ----------------------------------------------------------------------

void HSTDialogBubble::Open(HSTActor* actor, const std::string& textKey, float duration, int32_t side,
                           const std::string& options, const std::string& image, bool hold)
{
    actor_ = actor;
    text_ = num::WideToUtf8(lang::StrMan::GetInstance().Lookup(textKey, num::ToWString(textKey)));
    countdown = math::Counter(duration);
    side_ = side;
    image_ = image;
    holdOpen = hold || duration < 0.0f;
    closed = false;
    options_.clear();
    std::vector<std::string> keys;
    SplitParamList(options, keys);
    for (const std::string& key : keys) {
        options_.push_back(num::WideToUtf8(lang::StrMan::GetInstance().Lookup(key, num::ToWString(key))));
    }
}

void HSTDialogBubble::Tick(float frameTime)
{
    if (countdown.duration > 0.0f || countdown.remaining >= 0.0f) countdown.Tick(frameTime);
}

void HSTDialogBubble::Place(const math::Vec2& point, bool noNode)
{
    place_ = point;
    noNode_ = noNode;
}

math::Vec2 HSTDialogBubble::LineSize() const
{
    // Wide enough for the longest line at the default font's typical advance.
    size_t longest = text_.size();
    for (const std::string& option : options_) longest = std::max(longest, option.size() + 3);
    const float width = std::max(kDialogWidthPixels, static_cast<float>(longest) * kDialogCharPixels + 2.0f * kDialogPadPixels);
    return BubblePixels(width, kDialogLinePixels);
}

math::Vec2 HSTDialogBubble::OptionCorner(size_t index) const
{
    const math::Vec2 line = LineSize();
    return place_ + math::Vec2(-line.x * 0.5f, line.y * static_cast<float>(index + 1));
}

void HSTDialogBubble::Render(const math::Vec2& cameraOffset, float zoom)
{
    if (closed) return;
    const math::Vec2 line = LineSize();
    const math::Vec2 pad = BubblePixels(kDialogPadPixels, 0.0f);
    const size_t lines = options_.size() + 1;
    const math::Vec2 size(line.x, line.y * static_cast<float>(lines));
    const math::Vec2 corner = (place_ - math::Vec2(size.x * 0.5f, size.y) - cameraOffset) * zoom;
    DrawRoundedPanel(corner, size * zoom, kBubblePanelColour);
    FontManager& fonts = FontManager::GetInstance();
    fonts.PrintfColor(corner + pad * zoom, kBubbleTextColour, "%s", text_.c_str());
    for (size_t i = 0; i < options_.size(); ++i) {
        const math::Vec2 at = corner + (pad + math::Vec2(0.0f, line.y * static_cast<float>(i + 1))) * zoom;
        fonts.PrintfColor(at, kBubbleTextColour, "%zu. %s", i + 1, options_[i].c_str());
    }
}

int32_t HSTDialogBubble::HitOption(const math::Vec2& point) const
{
    const math::Vec2 line = LineSize();
    const size_t lines = options_.size() + 1;
    const math::Vec2 top = place_ - math::Vec2(line.x * 0.5f, line.y * static_cast<float>(lines));
    for (size_t i = 0; i < options_.size(); ++i) {
        const math::Vec2 corner = top + math::Vec2(0.0f, line.y * static_cast<float>(i + 1));
        if (point.x >= corner.x && point.x < corner.x + line.x && point.y >= corner.y && point.y < corner.y + line.y) {
            return static_cast<int32_t>(i + 1);
        }
    }
    return 0;
}

// ---- HSTFloater ---------------------------------------------------------------------------

void HSTFloater::AddText(const std::string& text, num::ColorARGB colour, int32_t amount, bool listed,
                         num::ColorARGB outline)
{
    Text entry{text, colour, outline, amount, 0.0f};
    // A listed text rises a little behind the one before it rather than on top of it.
    if (listed && !texts_.empty()) entry.age = std::min(0.0f, texts_.back().age - 0.3f);
    texts_.push_back(std::move(entry));
}

void HSTFloater::PopText()
{
    if (!texts_.empty()) texts_.erase(texts_.begin());
}

void HSTFloater::ClearAll() { texts_.clear(); }

void HSTFloater::Tick(float frameTime)
{
    for (Text& text : texts_) text.age += frameTime;
    texts_.erase(std::remove_if(texts_.begin(), texts_.end(), [](const Text& t) { return t.age >= kLife; }),
                 texts_.end());
}

float HSTFloater::Opacity(const Text& text)
{
    if (text.age <= 0.0f) return text.age < 0.0f ? 0.0f : 1.0f;
    return std::clamp(1.0f - text.age / kLife, 0.0f, 1.0f);
}

void HSTFloater::Render(const math::Vec2& cameraOffset, float zoom)
{
    // The actor has placed the floater on the screen already; the view only scales the rise.
    FontManager& fonts = FontManager::GetInstance();
    for (const Text& text : texts_) {
        const float alpha = Opacity(text);
        if (alpha <= 0.0f) continue;
        const math::Vec2 at = position - math::Vec2(0.0f, kRiseSpeed * std::max(text.age, 0.0f) * zoom);
        const auto a = static_cast<num::ColorARGB>(alpha * static_cast<float>(text.colour >> 24));
        const num::ColorARGB colour = (a << 24) | (text.colour & 0x00FFFFFFu);
        std::string line = text.text;
        if (text.amount != 0) line += " " + std::to_string(text.amount);
        fonts.PrintfCenteredColor(at, colour, "%s", line.c_str());
    }
}

} // namespace hst
