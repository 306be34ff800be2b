// Widget drawing: the state image or skin element with its cross-fade, the text, the children,
// the front timed step's hooks, an optional shader, the render transform handed down the tree,
// the per-frame update and the render cache (the widget drawn once into an off-screen target
// and then shown as one quad).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "graphics/shader.h"
#include "ui/ui_manager.h"
#include "ui/ui_mover.h"
#include "ui/ui_skin.h"
#include "ui/ui_widget.h"
#include "ui/ui_widget_walk.h"

namespace gfx {

num::ColorARGB ColorWithAlpha(num::ColorARGB colour, float alpha)
{
    // Clamped first so that the product stays within one byte; the fraction is cut off, so 0.5
    // gives 127.
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return num::ColorWithAlpha(colour, static_cast<uint32_t>(a * 255.0f));
}

}  // namespace gfx

namespace ui {

namespace {

using walk::ChildRef;
using walk::ManagerOf;
using walk::SnapshotChildren;

constexpr const char* kBlendColorParameter = "blend_color";
// Compared with the absolute angle in DrawBoxSprite: a turn up to this size, either way, takes the
// unrotated path.
constexpr float kRotationThreshold = 0.01f;

math::Vec2 Mul(const math::Vec2& a, const math::Vec2& b) { return {a.x * b.x, a.y * b.y}; }


// The pixels a widget of that size covers, whole parts, at the display scale.
void NeededPixels(const math::Vec2& size, uint32_t& width, uint32_t& height)
{
    Graphics* graphics = Graphics::GetInstance();
    const float scale = graphics ? graphics->GetDisplayScale() : 1.0f;
    const float w = size.x * static_cast<float>(gfx::GetScreenWidth()) * scale;
    const float h = size.y * static_cast<float>(gfx::GetScreenHeight()) * scale;
    // Tested before the cast, because converting a negative float to an unsigned integer is
    // undefined in C++.
    width = w > 0.0f ? static_cast<uint32_t>(w) : 0u;
    height = h > 0.0f ? static_cast<uint32_t>(h) : 0u;
}

// The smallest power of two from 2 up that is not below n.
uint32_t PowerOfTwoSide(uint32_t n)
{
    // 300 gives 512, 256 stays 256 and 0 gives 2. The cap in the loop stops the shift from running
    // over to 0, which would never reach n.
    uint32_t side = 2;
    while (side < n && side < (1u << 30)) side <<= 1;
    return side;
}


}  // namespace

bool UIWidget::RenderAt(const math::Vec2& offset, float zoom, bool force)
{
    // The transform stays on the widget after the call; Render hands it to the text and the
    // children.
    SetRenderTransform(offset, zoom);
    return Render(force);
}

void UIWidget::DrawSprite(UISprite& sprite, const math::Vec2& position, const math::Vec2& size, float rotation,
                          float scale, num::ColorARGB colour)
{
    // The offset is taken off before zooming, and the size is only zoomed: position 0.5 with
    // offset 0.1 and zoom 2 lands at 0.8.
    sprite.SetTransform((position - renderOffset_) * renderZoom_, size * renderZoom_, rotation, scale, colour);
    // The applied flags record the mirroring already in the UV rectangle, so a sprite drawn
    // again is never mirrored twice.
    if (sprite.flipXApplied != flipX_) {
        // A second swap undoes the first, so the same step also takes the mirroring away once
        // flipX_ is cleared.
        std::swap(sprite.uv1.x, sprite.uv2.x);
        sprite.flipXApplied = flipX_;
    }
    if (sprite.flipYApplied != flipY_) {
        std::swap(sprite.uv1.y, sprite.uv2.y);
        sprite.flipYApplied = flipY_;
    }
}

void UIWidget::DrawBoxSprite(UISprite& sprite, const math::Vec2& corner, const math::Vec2& size, num::ColorARGB colour)
{
    // The rotated path passes the centre of the box as the position, the plain path its corner.
    // The two must stay paired with RenderRotated and Render.
    if (std::fabs(rotation_) > kRotationThreshold) {
        DrawSprite(sprite, corner + size * 0.5f, size, rotation_, 1.0f, colour);
        sprite.RenderRotated();
    } else {
        DrawSprite(sprite, corner, size, rotation_, 1.0f, colour);
        sprite.Render();
    }
}

namespace {

// The sprite index drawn for the current state: the state's sprite, else 0; -1 when neither
// has an image.
int32_t DrawnSpriteIndex(const UIWidget& widget)
{
    int32_t index = widget.GetStateIndex(widget.GetMouseState());
    if (index < 0 || index >= UIWidget::kSpriteCount) index = 0;
    const UISprite& chosen = widget.GetSprite(index);
    if (chosen.HasImage() || chosen.GetInstance()) return index;
    const UISprite& off = widget.GetSprite(0);
    return off.HasImage() || off.GetInstance() ? 0 : -1;
}

}  // namespace

bool UIWidget::Render(bool force)
{
    // Forcing skips both tests below, and the flag is passed on to the children, so it holds for
    // the whole subtree.
    if (!force) {
        if (!visible_) return false;
        // The manager draws its drag widget last, forced.
        UIManager* manager = ManagerOf(*this);
        if (manager && manager->GetDragWidget() == this) return false;
    }
    if (drawFromCache_) {
        // An empty cache rectangle means nothing is shown at all; there is no fall back to direct
        // drawing.
        if (!cacheRectValid_) return false;
        // While the cache is being filled the real drawing below must run, or the picture would be
        // made from itself. It also runs until Update has obtained an image.
        if (!renderingIntoCache_ && cacheImage_) {
            RenderCache();
            return true;
        }
    }

    BeginRenderHooks();

    // A skin element replaces the state sprites, and with them the tiling and the cross-fade.
    if (skinElement_) {
        UISkin::Instance().DrawElement(skinElement_, mouseState_, screenPos_, size_, colour_);
    } else {
        const int32_t index = DrawnSpriteIndex(*this);
        auto drawOne = [this](UISprite& sprite, num::ColorARGB colour) {
            if (tiled_) {
                math::Vec2 tile;
                sprite.GetSize(tile, 1.0f);
                DrawSprite(sprite, screenPos_, tile, rotation_, 1.0f, colour);
                sprite.RenderTiled(screenPos_, screenPos_ + size_);
            } else {
                DrawBoxSprite(sprite, screenPos_, size_, colour);
            }
        };
        // With no image for the current state or for sprite 0, the fading previous image is left
        // out too.
        if (index >= 0) {
            drawOne(sprites_[static_cast<size_t>(index)], colour_);
            // The previous state's image fades out over the current one; the widget colour's
            // own alpha does not apply to it.
            if (stateFade_.remaining >= 0.0f && prevMouseState_ >= 0 && prevMouseState_ < kSpriteCount) {
                UISprite& previous = sprites_[static_cast<size_t>(prevMouseState_)];
                if (SpriteShows(previous)) {
                    // The fade runs opposite to its progress: at 0.25 the previous image has alpha
                    // 0.75, stored as 191.
                    drawOne(previous, gfx::ColorWithAlpha(colour_, 1.0f - stateFade_.GetProgress()));
                }
            }
        }
    }

    // Called before the text and the children, so whatever it draws lies beneath them.
    PostRender();
    textField_.Render(renderOffset_, renderZoom_);
    for (auto& entry : *this) {
        UIWidget* child = entry.item;
        if (!child) continue;
        // Must come before the child's Render, which places its sprites with this transform and
        // hands it further down.
        child->SetRenderTransform(renderOffset_, renderZoom_);
        child->Render(force);
    }
    // Ended only now, so a widget's shader is also active around its text and children.
    EndRenderHooks();
    return true;
}

void UIWidget::BeginRenderHooks()
{
    if (!movers_.empty() && movers_.front()) movers_.front()->PreRender();
    if (shader_) {
        shader_->Begin();
        // The colour is packed with alpha in the top byte, then red, green and blue. Each byte is
        // scaled to 0..1 and passed in the order red, green, blue, alpha.
        const float r = static_cast<float>((colour_ >> 16) & 0xFFu) / 255.0f;
        const float g = static_cast<float>((colour_ >> 8) & 0xFFu) / 255.0f;
        const float b = static_cast<float>(colour_ & 0xFFu) / 255.0f;
        const float a = static_cast<float>((colour_ >> 24) & 0xFFu) / 255.0f;
        shader_->SetParameter(kBlendColorParameter, math::Vec4(r, g, b, a));
    }
    PreRender();
}

void UIWidget::EndRenderHooks()
{
    // Closed in the reverse order of BeginRenderHooks, so the shader's span lies inside that of
    // the front step.
    if (shader_) shader_->End();
    if (!movers_.empty() && movers_.front()) movers_.front()->PostRender();
}

void UIWidget::RenderOverlay()
{
    // Nothing is drawn at this level, the call is only passed down; a hidden or inactive widget
    // cuts off its whole subtree.
    if (!visible_ || !active_) return;
    for (auto& entry : *this) {
        if (entry.item) entry.item->RenderOverlay();
    }
}

void UIWidget::RenderStateSprite(const math::Vec2& position, const math::Vec2& clipMin, const math::Vec2& clipMax)
{
    const int32_t index = DrawnSpriteIndex(*this);
    if (index < 0) return;
    // The clip corners go through the same offset and zoom as the sprite in DrawSprite; otherwise
    // a zoomed widget would be cut in the wrong place.
    const math::Vec2 mappedMin = (clipMin - renderOffset_) * renderZoom_;
    const math::Vec2 mappedMax = (clipMax - renderOffset_) * renderZoom_;
    UISprite& sprite = sprites_[static_cast<size_t>(index)];
    DrawSprite(sprite, position, size_, rotation_, 1.0f, colour_);
    sprite.RenderClipped(mappedMin, mappedMax);
    if (stateFade_.remaining >= 0.0f && prevMouseState_ >= 0 && prevMouseState_ < kSpriteCount) {
        UISprite& previous = sprites_[static_cast<size_t>(prevMouseState_)];
        if (SpriteShows(previous)) {
            DrawSprite(previous, position, size_, rotation_, 1.0f,
                       gfx::ColorWithAlpha(colour_, 1.0f - stateFade_.GetProgress()));
            previous.RenderClipped(mappedMin, mappedMax);
        }
    }
}

bool UIWidget::Update(float dt)
{
    // Event handlers and step commands may delete this widget. The shared flag outlives it, so it
    // can be tested after such a call without touching a member.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    UIManager* manager = ManagerOf(*this);

    // 1. Finished steps go, last first; the last one to go fires event 33.
    if (!movers_.empty()) {
        // Going backwards keeps the indexes still to be visited valid after an erase. The size is
        // tested again in case the list shrank by more than one entry.
        for (size_t i = movers_.size(); i-- > 0;) {
            if (i >= movers_.size()) continue;
            UIMover* step = movers_[i];
            // A step whose command is still running stays for a later update, since deleting it
            // would pull the object from under its own call.
            if (step && step->IsFinished() && !step->IsRunningCommand()) {
                movers_.erase(movers_.begin() + static_cast<std::ptrdiff_t>(i));
                delete step;
                if (manager) manager->RequestMouseOverRefresh();
            }
        }
        // Reached only if the list held steps at the start of this update, so a widget without
        // steps does not fire the event each frame. Steps added by a handler already run in stage
        // 2 below.
        if (movers_.empty()) {
            FireEvent(EVENT_MOVERS_FINISHED);
            if (!*alive) return false;
        }
    }

    // 2. The front step runs; one that finished in this update is marked done.
    if (!movers_.empty()) {
        UIMover* front = movers_.front();
        if (front && !front->IsFinished()) {
            // The step may be gone after this call. The check that follows therefore compares its
            // address with the front of the list before calling anything on it.
            front->Update(dt);
            if (!*alive) return false;
            // The step's own command may have taken it off the list meanwhile.
            if (!movers_.empty() && movers_.front() == front && front->IsFinished()) front->MarkDone();
        }
    }

    // 3. A cache no longer wanted goes back to the pool.
    if (!drawFromCache_ && cacheImage_) {
        gfx::ReleaseImageCache(cacheImage_);
        cacheImage_ = nullptr;
    }

    // The steps above also run for a hidden widget, so a step can still act on it. Fades, text,
    // children and the cache stand still until it is visible.
    if (!visible_) return false;

    stateFade_.Tick(dt);
    ClearPendingMarks();

    int32_t index = GetStateIndex(mouseState_);
    // Falls back to sprite 0 even if that shows nothing, so Load is called on exactly one sprite
    // per update.
    if (index < 0 || index >= kSpriteCount || !SpriteShows(sprites_[static_cast<size_t>(index)])) index = 0;
    sprites_[static_cast<size_t>(index)].Load(dt);

    textField_.UpdateAnimations(dt);
    textField_.TickRepeat(dt);

    // Walks a snapshot, because a child's update may add or delete children; the flag skips those
    // deleted since it was taken.
    for (const ChildRef& child : SnapshotChildren(*this)) {
        if (!*child.alive) continue;
        child.widget->Update(dt);
        if (!*alive) return false;
    }

    // Done last, so the cached picture holds this update's fade, text and children.
    if (drawFromCache_ && cacheRectValid_) RenderToCache();
    return true;
}

void UIWidget::SetDrawFromCache(bool on)
{
    // Only the wish is recorded: Update obtains the image later, or gives it back once the flag is
    // off.
    drawFromCache_ = on;
}

void UIWidget::SetCacheRect(const math::Vec2& uv1, const math::Vec2& uv2)
{
    const float u0 = std::clamp(uv1.x, 0.0f, 1.0f);
    const float v0 = std::clamp(uv1.y, 0.0f, 1.0f);
    // The second corner is never left of or above the first: 0.8 to 0.3 becomes 0.8 to 0.8, an
    // empty width that marks the rectangle as invalid.
    const float u1 = std::max(std::clamp(uv2.x, 0.0f, 1.0f), u0);
    const float v1 = std::max(std::clamp(uv2.y, 0.0f, 1.0f), v0);
    cacheRect_ = math::Vec4(u0, v0, u1, v1);
    cacheRectValid_ = u1 - u0 >= 0.00001f && v1 - v0 >= 0.00001f;
}

bool UIWidget::IsRenderingIntoCache() const
{
    // Ancestors count as well, since a child is drawn as part of the cache of a widget above it.
    for (const UIWidget* w = this; w; w = w->parent_) {
        if (w->renderingIntoCache_) return true;
    }
    return false;
}

void UIWidget::RenderToCache()
{
    if (!cacheImage_) {
        uint32_t needW = 0;
        uint32_t needH = 0;
        NeededPixels(size_, needW, needH);
        const uint32_t sideW = PowerOfTwoSide(needW);
        const uint32_t sideH = PowerOfTwoSide(needH);
        ImageCache* target = gfx::GetImageCache(static_cast<int32_t>(sideW), static_cast<int32_t>(sideH), 32,
                                                __FILE__, "ui::UIWidget::RenderToCache", __LINE__);
        if (!target) return;
        // A pooled image larger than asked for is created again at the wanted size. If that fails
        // it goes back and cacheImage_ stays null, so Render draws directly and the next update
        // tries again.
        if (target->GetWidth() > sideW || target->GetHeight() > sideH) {
            if (!target->Create(sideW, sideH, 32)) {
                gfx::ReleaseImageCache(target);
                return;
            }
        }
        cacheImage_ = target;
    }
    // Nothing has been changed yet at this point, so a failure needs no restoring.
    if (!cacheImage_->BeginRender()) return;

    const math::Vec2 savedOffset = renderOffset_;
    const float savedZoom = renderZoom_;
    // With no offset, zoom 1 and the corner moved to 0,0, the widget fills the image from its top
    // left, which is where RenderCache reads it.
    renderOffset_ = math::Vec2(0.0f, 0.0f);
    renderZoom_ = 1.0f;
    cacheImage_->Clear(0x00FFFFFFu);
    const math::Vec2 savedPosition = screenPos_;
    // Raised before the move and lowered after the move back, so code reached from either
    // SetScreenPosition sees IsRenderingIntoCache as true.
    renderingIntoCache_ = true;
    SetScreenPosition(math::Vec2(0.0f, 0.0f));
    Render(false);
    SetScreenPosition(savedPosition);
    renderingIntoCache_ = false;
    cacheImage_->EndRender();
    renderOffset_ = savedOffset;
    renderZoom_ = savedZoom;
}

bool UIWidget::RenderCache()
{
    if (!drawFromCache_ || !cacheImage_) return false;
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return false;
    uint32_t needW = 0;
    uint32_t needH = 0;
    NeededPixels(size_, needW, needH);
    const float imageW = static_cast<float>(std::max<uint32_t>(cacheImage_->GetWidth(), 1u));
    const float imageH = static_cast<float>(std::max<uint32_t>(cacheImage_->GetHeight(), 1u));
    // The part of the image the widget covers: 300 pixels in an image 512 wide use about 0.586 of
    // it. The minimum of 1 above prevents a division by zero.
    const math::Vec2 used(static_cast<float>(needW) / imageW, static_cast<float>(needH) / imageH);

    const math::Vec2 corner0(cacheRect_.x, cacheRect_.y);
    const math::Vec2 corner1(cacheRect_.z, cacheRect_.w);
    // The cache rectangle cuts screen area and picture alike: with width 0.4 and x from 0.5 to 1,
    // the quad starts 0.2 to the right and is 0.2 wide, showing the right half in its own place.
    const math::Vec2 position = screenPos_ + Mul(size_, corner0);
    const math::Vec2 size = Mul(size_, corner1 - corner0);
    math::Vec2 uvA;
    math::Vec2 uvB;
    cacheImage_->ScaleUV(uvA, Mul(used, corner0));
    cacheImage_->ScaleUV(uvB, Mul(used, corner1));

    Vertex2D vertices[6];
    // Drawn in plain white, because the widget's colour is already in the cached picture and would
    // otherwise be applied twice.
    const int count = gfx::BuildQuad((position - renderOffset_) * renderZoom_, size * renderZoom_, uvA, uvB,
                                     0xFFFFFFFFu, vertices);
    cacheImage_->Bind(0);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    return true;
}

void UIWidget::ReleaseCache(bool destroy)
{
    if (cacheImage_) {
        if (destroy) {
            gfx::ReleaseImageCache(cacheImage_);
            cacheImage_ = nullptr;
        } else {
            // The image object is kept and only its device objects are dropped, so the pointer
            // stays valid.
            cacheImage_->ReleaseDeviceObjects();
        }
    }
    for (auto& entry : *this) {
        if (entry.item) entry.item->ReleaseCache(destroy);
    }
}

void UIWidget::ReloadTextures()
{
    // With false, cacheImage_ survives and the next RenderToCache draws into the same object
    // instead of asking the pool.
    ReleaseCache(false);
    for (UISprite& sprite : sprites_) sprite.Reload();
    for (auto& entry : *this) {
        if (entry.item) entry.item->ReloadTextures();
    }
}

}  // namespace ui
