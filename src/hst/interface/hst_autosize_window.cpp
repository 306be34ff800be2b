/*
 * Turns a dialog style, a body text and a tip point into a laid-out window whose frame is kept as
 * one image. Init resolves style, fonts, sprites and texts, then calls SetupBubble, which lets
 * Place do the pure arithmetic, stores the result and paints the frame into a target borrowed from
 * a pool. Render does nothing until that has produced a target; afterwards it draws shadow, frame,
 * body and heading from the stored layout. Sprite sizes and font scales are changed for a while
 * during drawing and put back, because later measuring and drawing read them again.
 */
#include "hst/interface/hst_autosize_window.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "graphics/shader.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_util.h"
#include "text/font.h"
#include "text/font_animation.h"
#include "text/font_manager.h"

namespace hst {

namespace {

// Indexed by the Sprite enum, so both lists must keep the same order: "_bt" is entry 10, which is
// kBottomTip. Init appends the entry to the style's sprite set name.
constexpr const char* kWindowSuffixes[HSTAutosizeWindow::kSpriteCount] = {
    "_tl", "_t", "_tr", "_tip_l", "_l", "_c", "_r", "_tip_r", "_bl", "_b", "_bt", "_br"};
// Which sprites only a style with a tip point has.
constexpr bool IsTipSprite(int32_t sprite)
{
    return sprite == HSTAutosizeWindow::kLeftTip || sprite == HSTAutosizeWindow::kRightTip ||
           sprite == HSTAutosizeWindow::kBottomTip;
}
// Pieces of one tiled edge at most: a sprite a pixel wide over a wide window stays cheap.
constexpr int32_t kWindowMaxTiles = 512;
// Fitting gives up growing after this many rounds whatever the limits say.
constexpr int32_t kWindowMaxGrowth = 64;
// Used for measuring and for drawing the heading. The body is drawn with 80, which is this bit
// plus 16.
constexpr int32_t kWindowTextFlags = 64;
constexpr int32_t kWindowBodyFlags = 80;

// Accepts a string key or plain text: when the lookup gives back the empty default, the argument
// itself is shown.
std::u16string WindowLookup(const std::u16string& keyOrText)
{
    const std::u16string text = lang::StrMan::GetInstance().LookupW(keyOrText, std::u16string());
    return text.empty() ? keyOrText : text;
}

// True for the three sides with the tip under the window. These stand on the tip point and grow in
// width, while the other two are centred on its height and grow in height.
bool WindowBelow(int32_t side)
{
    return side == HSTAutosizeWindow::kSideBelow || side == HSTAutosizeWindow::kSideBelowRight ||
           side == HSTAutosizeWindow::kSideBelowLeft;
}

// Measures at the style's scale by multiplying it into the font for the length of the call. The
// old scale has to come back before returning, or each measurement would add its factor to the
// next one.
math::Vec2 MeasureWindowText(Font* font, float scale, const std::u16string& text, const math::Vec2& area)
{
    if (!font || text.empty()) return {0.0f, 0.0f};
    const float saved = font->scale;
    font->scale = saved * scale;
    math::Vec2 position(0.0f, 0.0f);
    math::Vec2 size(0.0f, 0.0f);
    font->MeasureText(text, area, position, size, kWindowTextFlags, nullptr);
    font->scale = saved;
    return size;
}

// Draws the top-left part of a text target that holds the window, at one texel a pixel. The
// rest of the target is not drawn: its border, sampled through a filtering (and wrapping)
// sampler, laid a thin line under and right of the window.
void DrawWindowPart(ImageCache* image, const math::Vec2& position, const math::Vec2& size, num::ColorARGB colour)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !image) return;
    // The part asked for of a lent target, in pixels; the window's share of it.
    math::Vec2 asked;
    image->ScaleUV(asked, {1.0f, 1.0f});
    asked = {asked.x * static_cast<float>(image->GetWidth()), asked.y * static_cast<float>(image->GetHeight())};
    if (asked.x <= 0.0f || asked.y <= 0.0f) return;
    // The window's share of the requested target on each axis. A window 300 pixels wide in a
    // requested width of 512 gives about 0.586, and multiplying that by 512 below gives the 300
    // drawn pixels again. The clamp keeps the quad from sampling beyond the requested part.
    const math::Vec2 part(std::clamp(size.x * static_cast<float>(gfx::GetScreenWidth()) / asked.x, 0.0f, 1.0f),
                          std::clamp(size.y * static_cast<float>(gfx::GetScreenHeight()) / asked.y, 0.0f, 1.0f));
    math::Vec2 uv0;
    math::Vec2 uv1;
    image->ScaleUV(uv0, {0.0f, 0.0f});
    image->ScaleUV(uv1, part);
    const math::Vec2 drawn(part.x * asked.x * gfx::GetInvScreenWidth(), part.y * asked.y * gfx::GetInvScreenHeight());
    Vertex2D vertices[6];
    const int count = gfx::BuildQuad(position, drawn, uv0, uv1, colour, vertices);
    image->Bind(0);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

} // namespace

// ---- Render targets ----------------------------------------------------------------------------

int32_t TextTargetSide(float pixels)
{
    // NaN compares false with everything, so without this test the loop would end at once and
    // return 2.
    if (std::isnan(pixels)) return 0;
    int64_t side = 2;
    // 300 pixels give 512, exactly 512 stay 512, and zero or less gives the minimum of 2. The
    // 64-bit counter can double past 2^30 without overflowing before the limit is tested.
    while (static_cast<float>(side) < pixels) {
        side *= 2;
        if (side > (int64_t{1} << 30)) return 0;
    }
    return static_cast<int32_t>(side);
}

// Refuses sides of 0, which is how TextTargetSide reports a size it cannot serve. Each target
// taken here is given back through DropTextTarget, which undoes both the listing and the loan.
ImageCache* TakeTextTarget(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return nullptr;
    ImageCache* image = gfx::GetImageCache(width, height, 32, __FILE__, __func__, __LINE__);
    HSTUtil::AddCache(image);
    return image;
}

void DropTextTarget(ImageCache*& image)
{
    if (!image) return;
    // Leaves the list before the release, so the list does not hold an image that the pool already
    // has back.
    HSTUtil::RemoveCache(image);
    gfx::ReleaseImageCache(image);
    image = nullptr;
}

// Draws the whole requested part, unlike DrawWindowPart, which cuts it down further to the
// window's own size.
void DrawTextTarget(ImageCache* image, const math::Vec2& position, num::ColorARGB colour)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !image) return;
    math::Vec2 uv0;
    math::Vec2 uv1;
    image->ScaleUV(uv0, {0.0f, 0.0f});
    image->ScaleUV(uv1, {1.0f, 1.0f});
    // The pool may lend a larger target than asked for: only the part asked for (its UV scale)
    // holds the picture, and only that part is drawn, at one texel a pixel.
    const math::Vec2 size(uv1.x * static_cast<float>(image->GetWidth()) * gfx::GetInvScreenWidth(),
                          uv1.y * static_cast<float>(image->GetHeight()) * gfx::GetInvScreenHeight());
    Vertex2D vertices[6];
    const int count = gfx::BuildQuad(position, size, uv0, uv1, colour, vertices);
    image->Bind(0);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

// ---- Fitting --------------------------------------------------------------------------------------

HSTAutosizeWindow::Placement HSTAutosizeWindow::Place(const Fit& fit)
{
    // Works only on the values in fit and touches no window members. Each round measures the body
    // for the current maxSize, derives the window size and tests it against the screen; a misfit
    // enlarges maxSize and starts another round, otherwise the window is placed and the loop ends.
    const auto& s = fit.sprites;
    Placement out;
    math::Vec2 maxSize = fit.maxSize;
    math::Vec2 tip = fit.tip;
    float width = 0.0f;
    float height = 0.0f;
    for (int32_t round = 0;; ++round) {
        // The corners are never squeezed: the wider of the top and bottom corner pairs sets the
        // least width, and the taller of the left and right pairs goes into the least height.
        out.minWidth = fit.extraWidth + std::max(s[kTopLeft].x + s[kTopRight].x, s[kBottomLeft].x + s[kBottomRight].x);
        // A tip at the side needs room between the corners, so its height counts as content there.
        // A tip below takes no such room.
        const float content = WindowBelow(fit.side) ? fit.minContentHeight
                                                    : std::max(fit.minContentHeight, s[kRightTip].y);
        out.minHeight = std::max(s[kTopLeft].y + s[kBottomLeft].y, s[kTopRight].y + s[kBottomRight].y) + content;
        // The text gets less than maxSize: with a width of 0.4 and a side margin of 0.02 it wraps
        // at 0.36.
        const math::Vec2 area = maxSize - math::Vec2(2.0f * fit.textOffsetX, fit.textOffsetY);
        out.bodySize = fit.measureBody ? fit.measureBody(area) : math::Vec2(0.0f, 0.0f);
        const float contentHeight =
            out.bodySize.y + fit.textOffsetY + fit.bottomGap + s[kTop].y + s[kBottom].y;
        height = std::max(contentHeight, out.minHeight);
        // Only a side tip produces this surplus. A least height of 0.20 over a content of 0.14
        // leaves 0.06, and SetupBubble lowers the text by half of it, 0.03.
        out.extra = !WindowBelow(fit.side) && out.minHeight > contentHeight ? out.minHeight - contentHeight : 0.0f;
        width = fit.extraWidth +
                std::max(2.0f * fit.textOffsetX + out.bodySize.x + s[kLeft].x + s[kRight].x, out.minWidth);
        // How far the window extends from the tip along x: half its width when centred over the
        // tip, else taken as the full width.
        const float reach = fit.side == kSideBelow ? width * 0.5f : width;
        // Growth stops as soon as either axis reaches its limit, not only the one being enlarged.
        // A caller that passes maxSize equal to sizeLimit on one axis therefore gets a single
        // round.
        const bool below = maxSize.x < fit.sizeLimit.x && maxSize.y < fit.sizeLimit.y && round < kWindowMaxGrowth;
        if (WindowBelow(fit.side)) {
            const bool misfit = height > tip.y || (fit.side == kSideBelowLeft && fit.leftLimit > tip.x - reach) ||
                                (fit.side == kSideBelowRight && tip.x + reach > 1.0f);
            if (misfit && below) {
                // More width means fewer lines and so less height. From 0.3 with a limit of 0.6
                // the rounds try 0.3, 0.5 and 0.6, and then take what they have.
                maxSize.x = std::min(maxSize.x + 0.2f, fit.sizeLimit.x);
                continue;
            }
            // Still too tall: the window comes down to meet the top of the screen.
            if (misfit) tip.y = height;
        } else {
            // The window is centred on the tip's height, so only half of it has to fit above the
            // tip. Sideways, just the direction in which the window extends is tested.
            const bool misfit = height * 0.5f > tip.y || (fit.side == kSideRight && fit.leftLimit > tip.x - reach) ||
                                (fit.side == kSideLeft && tip.x + reach > 1.0f);
            if (misfit && below) {
                maxSize.y = std::min(maxSize.y + 0.2f, fit.sizeLimit.y);
                continue;
            }
        }
        if (WindowBelow(fit.side)) {
            out.topLeft.y = tip.y - height;
            out.bottomRight.y = tip.y;
        } else {
            out.topLeft.y = tip.y - height * 0.5f;
            out.bottomRight.y = tip.y + height * 0.5f;
        }
        // The level's left edge is tested first, so a centred window too wide for both borders
        // keeps its left side in view. Apart from the centred case, each side is held only at the
        // border it extends towards.
        float left = 0.0f;
        if (fit.leftLimit > tip.x - reach &&
            (fit.side == kSideBelow || fit.side == kSideRight || fit.side == kSideBelowLeft)) {
            left = fit.leftLimit;
        } else if (tip.x + reach > 1.0f &&
                   (fit.side == kSideBelow || fit.side == kSideLeft || fit.side == kSideBelowRight)) {
            // Puts the right edge exactly on 1.0, the right border of the screen.
            left = 1.0f - width;
        } else if (fit.side == kSideBelow) {
            left = tip.x - width * 0.5f;
        } else if (fit.side == kSideRight) {
            left = tip.x - width;
        } else if (fit.side == kSideLeft) {
            left = tip.x;
        } else if (fit.side == kSideBelowRight) {
            // The tip point ends up two corner widths inside the left edge; the last case below
            // mirrors this from the right edge.
            left = tip.x - 2.0f * s[kBottomLeft].x;
        } else {
            left = tip.x + 2.0f * s[kBottomRight].x - width;
        }
        out.topLeft.x = left;
        out.bottomRight.x = left + width;
        break;
    }
    out.tip = tip;
    out.maxSize = maxSize;
    // The corner or the edge sprite, whichever is thicker, decides where the inner area starts, so
    // neither overlaps it.
    out.textOrigin = out.topLeft + math::Vec2(std::max(s[kTopLeft].x, s[kLeft].x) + fit.extraWidth,
                                              std::max(s[kTopLeft].y, s[kTop].y));
    out.textCorner = out.bottomRight -
                     math::Vec2(std::max(s[kBottomRight].x, s[kRight].x), std::max(s[kBottomRight].y, s[kBottom].y));
    return out;
}

std::u16string HSTAutosizeWindow::CutMarkedText(const std::u16string& text)
{
    // With M as the marker, "abMcdMe" has them at 2 and 5 and yields "cd". No marker or a single
    // one returns the text unchanged, and two adjacent markers yield an empty text.
    const size_t first = text.find(kMarker);
    const size_t last = text.rfind(kMarker);
    if (first == std::u16string::npos || first == last) return text;
    return text.substr(first + 1, last - first - 1);
}

// ---- The window -----------------------------------------------------------------------------------

HSTAutosizeWindow::HSTAutosizeWindow()
{
    if (Graphics* graphics = Graphics::GetInstance()) shadow_.reset(graphics->GetShaderPackage("solid_color"));
}

// The target is borrowed, not owned, so it has to go back to the pool by hand.
HSTAutosizeWindow::~HSTAutosizeWindow() { DropTextTarget(target_); }

// A sprite without a picture counts as zero, so a style that lacks one simply gets no border
// there. The result is the sprite's current size field, which is why the drawing code restores
// that field after changing it.
math::Vec2 HSTAutosizeWindow::SpriteSize(int32_t sprite) const
{
    const ui::UISprite& part = sprites_[static_cast<size_t>(sprite)];
    return part.HasImage() ? part.size : math::Vec2(0.0f, 0.0f);
}

bool HSTAutosizeWindow::Init(const num::HashedName& style, const std::u16string& body, const std::u16string& heading,
                             const math::Vec2& tipPoint, const math::Vec2& maxSize, const math::Vec2& sizeLimit,
                             float extraBottomGap, float extraWidth, float minContentHeight, int32_t tipSide)
{
    // Style and both fonts are looked up before any member changes; that order is what leaves the
    // window untouched when one of them is missing.
    const HSTDialogStyleInfo* info = HSTDialogStyleData::Instance().Find(style);
    if (!info) {
        LOG_MSG(MSG_BADDATA) << "Dialog style " << style.GetName() << " doesn't exist.";
        return false;
    }
    FontManager& fonts = FontManager::GetInstance();
    Font* headingFont = fonts.GetFont(info->HeadingFont);
    if (!headingFont) {
        LOG_MSG(MSG_BADDATA) << "Dialog (heading) font " << info->HeadingFont << " could not be loaded!";
        return false;
    }
    Font* bodyFont = fonts.GetFont(info->TextFont);
    if (!bodyFont) {
        LOG_MSG(MSG_BADDATA) << "Dialog (body) font " << info->TextFont << " could not be loaded!";
        return false;
    }
    headingFont_ = headingFont;
    bodyFont_ = bodyFont;
    hasTip_ = info->HasTipPoint;
    for (int32_t i = 0; i < kSpriteCount; ++i) {
        ui::UISprite& part = sprites_[static_cast<size_t>(i)];
        // Sprites of an earlier style are released first. For a style without a tip the three tip
        // sprites are then skipped and not set up again.
        part.Release();
        if (IsTipSprite(i) && !hasTip_) continue;
        part.Setup(info->SpriteSet + kWindowSuffixes[i], {0.0f, 0.0f}, {1.0f, 1.0f});
        if (part.HasImage()) part.GetSize(part.size, 1.0f);
    }
    body_ = WindowLookup(body);
    heading_ = info->HasHeading ? WindowLookup(heading) : std::u16string();
    tipPoint_ = tipPoint;
    const float invWidth = gfx::GetInvScreenWidth();
    const float invHeight = gfx::GetInvScreenHeight();
    maxSize_ = maxSize;
    sizeLimit_ = sizeLimit;
    headingScale_ = info->HeadingScale;
    textScale_ = info->TextScale;
    headingOffset_ = info->HeadingOffsetY * invHeight;
    textOffsetX_ = info->TextOffsetX * invWidth;
    // A style with room for a heading, shown without one, starts its text where the heading
    // would: kept, the empty room pushed the text low.
    const bool headingRoomEmpty = info->HasHeading && heading_.empty();
    textOffsetY_ = (headingRoomEmpty ? std::min(info->HeadingOffsetY, info->TextOffsetY) : info->TextOffsetY) * invHeight;
    stretch_ = info->Stretch;
    extraWidth_ = extraWidth;
    tipSide_ = tipSide;
    minContentHeight_ = minContentHeight;
    bottomGap_ = info->TextOffsetBottomY * invHeight + extraBottomGap;

    // A marked text shows only what lies between its markers, bouncing; the window fits that.
    animation_.reset();
    const std::u16string cut = CutMarkedText(body_);
    // A cut drops at least the two markers, so a different length is proof that the text was
    // marked.
    if (cut.size() != body_.size()) {
        body_ = cut;
        animation_.reset(FontAnimation::Create("bounce", "time[1], delay[0.1], repeat[true], height[5.0]"));
        if (animation_) animation_->Init();
        animationTime_ = util::Timer::GetTime();
    }
    SetupBubble(maxSize_);
    return true;
}

// Can be run only after Init has set fonts, sprites and texts. Place may enlarge the given maxSize
// and lower the tip point, and both members take over the adjusted values.
bool HSTAutosizeWindow::SetupBubble(const math::Vec2& maxSize)
{
    Fit fit;
    for (int32_t i = 0; i < kSpriteCount; ++i) fit.sprites[static_cast<size_t>(i)] = SpriteSize(i);
    fit.tip = tipPoint_;
    fit.maxSize = maxSize;
    fit.sizeLimit = sizeLimit_;
    fit.textOffsetX = textOffsetX_;
    fit.textOffsetY = textOffsetY_;
    fit.bottomGap = bottomGap_;
    fit.extraWidth = extraWidth_;
    fit.minContentHeight = minContentHeight_;
    fit.side = tipSide_;
    // With a zoom of 1.5 and a camera offset of -0.2 the level starts at screen x 0.3, and the
    // window is kept to the right of that.
    if (const HSTLevel* level = HSTLevel::GetCurrent()) fit.leftLimit = -level->GetZoom() * level->GetCameraOffset().x;
    // The capture of this is good only because Place calls it before returning and fit ends with
    // this method.
    fit.measureBody = [this](const math::Vec2& area) {
        return MeasureWindowText(bodyFont_, textScale_, body_, area);
    };
    const Placement placed = Place(fit);
    maxSize_ = placed.maxSize;
    tipPoint_ = placed.tip;
    bodySize_ = placed.bodySize;
    minWidth_ = placed.minWidth;
    minHeight_ = placed.minHeight;
    topLeft_ = placed.topLeft;
    bottomRight_ = placed.bottomRight;
    textOrigin_ = placed.textOrigin;
    textCorner_ = placed.textCorner;
    // The heading lives in the room above the body and never widens the window.
    headingSize_ = heading_.empty() ? math::Vec2(0.0f, 0.0f)
                                    : MeasureWindowText(headingFont_, headingScale_, heading_,
                                                        {maxSize_.x, textOffsetY_ - headingOffset_});

    // The target is sized in whole powers of two: a window 0.3 wide on a 1920 pixel screen needs
    // 576 pixels and asks for 1024. Render later draws only the part the window covers.
    const math::Vec2 size = bottomRight_ - topLeft_;
    targetWidth_ = static_cast<float>(TextTargetSide(size.x * static_cast<float>(gfx::GetScreenWidth())));
    targetHeight_ = static_cast<float>(TextTargetSide(size.y * static_cast<float>(gfx::GetScreenHeight())));
    // The previous target goes back before a new one is taken, so a window holds one at most,
    // however often it is laid out.
    DropTextTarget(target_);
    target_ = TakeTextTarget(static_cast<int32_t>(targetWidth_), static_cast<int32_t>(targetHeight_));
    if (target_ && target_->BeginRender()) {
        // Transparent black: the frame is drawn through a filtering sampler, which mixed a
        // transparent red into its edge as a thin red line under every tip.
        target_->Clear(0x00000000u);
        // The frame is drawn in window coordinates with the top-left corner at zero, hence the tip
        // relative to that corner. The picture therefore stays valid when the window is moved.
        DrawFrame(size, tipPoint_ - topLeft_);
        target_->EndRender();
        target_->StoreBuffer();
        // A side tip made the window taller than its text: the text moves to the middle.
        textOffsetY_ += placed.extra * 0.5f;
    }
    ready_ = true;
    return true;
}

// Fills the run between two corners either with one stretched sprite or with repeated ones,
// depending on the style. Both ways leave the sprite's size as it was.
void HSTAutosizeWindow::DrawEdge(int32_t sprite, const math::Vec2& from, const math::Vec2& to, bool across)
{
    ui::UISprite& part = sprites_[static_cast<size_t>(sprite)];
    if (!part.HasImage()) return;
    const math::Vec2 own = SpriteSize(sprite);
    // across: the run goes along x at height own.y; else along y at width own.x.
    const math::Vec2 end = across ? math::Vec2(to.x, from.y + own.y) : math::Vec2(from.x + own.x, to.y);
    part.colour = 0xFFFFFFFFu;
    part.rotation = 0.0f;
    if (stretch_) {
        part.position = from;
        part.size = end - from;
        part.Render();
        part.size = own;
        return;
    }
    // A sprite without extent along the run would never advance, and the loop below would draw it
    // 512 times in one place.
    const float step = across ? own.x : own.y;
    if (step <= 0.0f) return;
    part.size = own;
    math::Vec2 at = from;
    // A sprite 0.04 long over a run of 0.10 is placed at 0, 0.04 and 0.08, and clipping against
    // the end cuts the last one to half.
    for (int32_t i = 0; i < kWindowMaxTiles && (across ? at.x < end.x : at.y < end.y); ++i) {
        part.position = at;
        part.RenderClipped(at, end);
        (across ? at.x : at.y) += step;
    }
}

// Both arguments are relative to the window's corner. The centre fills what the four edges leave
// free, and the tip comes last so that it lies over the border.
void HSTAutosizeWindow::DrawFrame(const math::Vec2& size, const math::Vec2& tip)
{
    // Draws one sprite at a given size and then restores its own, which SpriteSize has to report
    // for the next layout.
    const auto put = [this](int32_t sprite, const math::Vec2& at, const math::Vec2& drawnSize) {
        ui::UISprite& part = sprites_[static_cast<size_t>(sprite)];
        if (!part.HasImage()) return;
        const math::Vec2 own = part.size;
        part.position = at;
        part.size = drawnSize;
        part.colour = 0xFFFFFFFFu;
        part.rotation = 0.0f;
        part.Render();
        part.size = own;
    };
    const math::Vec2 tl = SpriteSize(kTopLeft), t = SpriteSize(kTop), tr = SpriteSize(kTopRight);
    const math::Vec2 l = SpriteSize(kLeft), r = SpriteSize(kRight);
    const math::Vec2 bl = SpriteSize(kBottomLeft), b = SpriteSize(kBottom), br = SpriteSize(kBottomRight);
    const float w = size.x;
    const float h = size.y;
    put(kCentre, {l.x, t.y}, {w - l.x - r.x, h - t.y - b.y});
    put(kTopLeft, {0.0f, 0.0f}, tl);
    DrawEdge(kTop, {tl.x, 0.0f}, {w - tr.x, 0.0f}, true);
    put(kTopRight, {w - tr.x, 0.0f}, tr);
    DrawEdge(kLeft, {0.0f, tl.y}, {0.0f, h - bl.y}, false);
    DrawEdge(kRight, {w - r.x, tr.y}, {w - r.x, h - br.y}, false);
    put(kBottomLeft, {0.0f, h - bl.y}, bl);
    DrawEdge(kBottom, {bl.x, h - b.y}, {w - br.x, h - b.y}, true);
    put(kBottomRight, {w - br.x, h - br.y}, br);
    if (!hasTip_) return;
    const math::Vec2 rightTip = SpriteSize(kRightTip);
    if (tipSide_ == kSideRight) {
        put(kRightTip, {w - rightTip.x, tip.y - rightTip.y * 0.5f}, rightTip);
    } else if (tipSide_ == kSideLeft) {
        put(kLeftTip, {0.0f, tip.y - rightTip.y * 0.5f}, SpriteSize(kLeftTip));
    } else {
        // For a tip below, tip.y equals the window height, so the sprite ends on the lower edge.
        // Its x follows the tip point even where Place pushed the window aside: with the tip at
        // 0.05 and the window held at 0, it is centred at 0.05.
        const math::Vec2 bottomTip = SpriteSize(kBottomTip);
        put(kBottomTip, {tip.x - bottomTip.x * 0.5f, tip.y - bottomTip.y}, bottomTip);
    }
}

// Shifts all stored screen points together. The target needs no redrawing, since nothing in it
// depends on the position.
void HSTAutosizeWindow::MoveBy(const math::Vec2& offset)
{
    tipPoint_ += offset;
    textOrigin_ += offset;
    textCorner_ += offset;
    topLeft_ += offset;
    bottomRight_ += offset;
}

void HSTAutosizeWindow::Render(const math::Vec2&, float, float alpha)
{
    if (!ready_ || !target_) return;
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    // The opacity becomes the top byte of an otherwise white colour: 0.5 gives 127. Frame and
    // texts share it, so they fade together.
    const auto alphaByte = static_cast<num::ColorARGB>(a * 255.0f);
    const num::ColorARGB colour = (alphaByte << 24) | 0x00FFFFFFu;
    // The shadow is the same picture drawn through the solid colour shader, 0.01 lower and at 0.3
    // of the opacity. It goes first so that the window covers it.
    if (shadow_) {
        shadow_->Begin();
        shadow_->SetParameter("solid_color", math::Vec4(0.0f, 0.0f, 0.0f, 0.3f * a));
        DrawWindowPart(target_, topLeft_ + math::Vec2(0.0f, 0.01f), bottomRight_ - topLeft_, colour);
        shadow_->End();
    }
    DrawWindowPart(target_, topLeft_, bottomRight_ - topLeft_, colour);
    const math::Vec2 l = SpriteSize(kLeft);
    const math::Vec2 r = SpriteSize(kRight);
    const math::Vec2 t = SpriteSize(kTop);
    const float pixel = gfx::GetInvScreenWidth();
    if (bodyFont_ && !body_.empty()) {
        const float saved = bodyFont_->scale;
        bodyFont_->scale = saved * textScale_;
        if (animation_) {
            const float now = util::Timer::GetTime();
            // Advances the glyph animation by the time since the last drawing; a clock that
            // stepped back counts as no time.
            animation_->Update(std::max(now - animationTime_, 0.0f));
            animationTime_ = now;
            // Lent to the font for this one text only. It is taken off again after drawing,
            // because the window owns the animation and the font would otherwise apply it to other
            // texts.
            bodyFont_->animation = animation_.get();
        }
        // The area is five pixels wider than the measured text, which leaves a little slack beyond
        // the measured line width.
        bodyFont_->DrawText(body_, topLeft_ + math::Vec2(textOffsetX_ + l.x + extraWidth_, textOffsetY_ + t.y),
                            {bodySize_.x + 5.0f * pixel, bodySize_.y}, kWindowBodyFlags, colour);
        if (animation_) bodyFont_->animation = nullptr;
        bodyFont_->scale = saved;
    }
    if (headingFont_ && !heading_.empty()) {
        const float saved = headingFont_->scale;
        headingFont_->scale = saved * headingScale_;
        // Half of the body width plus its margins, the side sprites and the extra width gives the
        // middle; half the heading's width is then taken off to centre it there.
        const float x = topLeft_.x + (2.0f * textOffsetX_ + bodySize_.x + l.x + r.x + extraWidth_) * 0.5f -
                        headingSize_.x * 0.5f;
        headingFont_->DrawText(heading_, {x, topLeft_.y + headingOffset_ + t.y},
                               {headingSize_.x + 5.0f * pixel, headingSize_.y}, kWindowTextFlags, colour);
        headingFont_->scale = saved;
    }
}

} // namespace hst
