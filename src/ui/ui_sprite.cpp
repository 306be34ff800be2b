/*
 * Draws a picture as textured triangles and hit-tests it by its box or a one-bit mask. SetImage
 * resolves a name to a shared, user-counted sprite-set instance or to an image loaded from a file;
 * later code asks for the instance first and falls back to the image. An instance pointer is good
 * only while its stored generation equals the set's, so it is reached through LiveInstance. Load
 * is the per-frame step: it takes the frame's UV and advances the animation, or fetches a picture
 * that was deferred. The render calls build quads from that state, and those that change position,
 * size or rotation restore them.
 */
#include "ui/ui_sprite.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "graphics/alpha_mask.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/surface.h"
#include "ui/sprite_set.h"

namespace ui {

namespace {

// These flags are process-wide. Either defer flag holds back sprite-set images and the Load in
// Setup; only this one also holds back image files.
bool g_uiSpriteDeferAll = false;
bool g_uiSpriteDeferSet = false;
// Turns on the UV inset in GetUV for sprites that allow an inset but do not force it.
bool g_uiSpriteDeviceInset = false;
// Rounding room when telling texture coordinates inside a texture from ones past its edge.
constexpr float kUVSlack = 1e-4f;

// Serves both as degrees in Draw and as screen units in RenderTiled.
constexpr float kUISpriteEpsilon = 0.00001f;
// RenderTiled tests this before each quad, so the count may end above it: at six vertices a quad,
// 19992 still passes and the next quad makes 19998. The vertex buffer must hold that many.
constexpr uint32_t kUISpriteTileVertexLimit = 19993;
constexpr double kUISpritePi = 3.14159265358979323846;

bool UISpriteLoadingDeferred()
{
    return g_uiSpriteDeferAll || g_uiSpriteDeferSet;
}

// Masks go back to their cache when the last sprite sharing them lets go.
std::shared_ptr<AlphaMask> UISpriteShareMask(AlphaMask* mask)
{
    // Without this, an owner of a null mask would still run the deleter.
    if (!mask) return nullptr;
    return std::shared_ptr<AlphaMask>(mask, [](AlphaMask* m) { AlphaMaskCache::ReleaseMask(&m); });
}

} // namespace

// ---- Life ------------------------------------------------------------------------------------

UISprite::UISprite() = default;

UISprite::~UISprite()
{
    // The instance's user count is not managed by a smart pointer and has to be lowered by hand.
    DropPicture();
}

UISprite::UISprite(const UISprite& other)
    : name(other.name), uv1(other.uv1), uv2(other.uv2), uvInset(other.uvInset), position(other.position),
      size(other.size), colour(other.colour), rotation(other.rotation), additive(other.additive),
      noFilter(other.noFilter), inset(other.inset), forceInset(other.forceInset), mirror(other.mirror),
      flipXApplied(other.flipXApplied), flipYApplied(other.flipYApplied), reloadMark(other.reloadMark),
      animTime(other.animTime), paused(other.paused), looping(other.looping), frameCounter(other.frameCounter),
      ownedImage_(other.ownedImage_), hitMask_(other.hitMask_)
{
    // A stale instance is not taken over. The copied name is enough for the copy's next Load to
    // find the picture again.
    if (SpriteInstance* instance = other.LiveInstance()) TakeInstance(instance);
}

UISprite& UISprite::operator=(const UISprite& other)
{
    if (this == &other) return *this;
    // Take the new references before dropping the old ones: they may be the same.
    SpriteInstance* instance = other.LiveInstance();
    if (instance) ++instance->users;
    std::shared_ptr<Image> image = other.ownedImage_;
    std::shared_ptr<AlphaMask> mask = other.hitMask_;
    DropPicture();
    instance_ = instance;
    // LiveInstance above has already matched the other sprite's generation with the current one.
    instanceGeneration_ = SpriteSet::CurrentGeneration();
    ownedImage_ = std::move(image);
    hitMask_ = std::move(mask);
    name = other.name;
    uv1 = other.uv1;
    uv2 = other.uv2;
    uvInset = other.uvInset;
    position = other.position;
    size = other.size;
    colour = other.colour;
    rotation = other.rotation;
    additive = other.additive;
    noFilter = other.noFilter;
    inset = other.inset;
    forceInset = other.forceInset;
    mirror = other.mirror;
    flipXApplied = other.flipXApplied;
    flipYApplied = other.flipYApplied;
    reloadMark = other.reloadMark;
    animTime = other.animTime;
    paused = other.paused;
    looping = other.looping;
    frameCounter = other.frameCounter;
    return *this;
}

void UISprite::SetDeferAllLoading(bool on) { g_uiSpriteDeferAll = on; }
bool UISprite::GetDeferAllLoading() { return g_uiSpriteDeferAll; }
void UISprite::SetDeferSpriteSetLoading(bool on) { g_uiSpriteDeferSet = on; }
bool UISprite::GetDeferSpriteSetLoading() { return g_uiSpriteDeferSet; }
void UISprite::SetDeviceUVInset(bool on) { g_uiSpriteDeviceInset = on; }
bool UISprite::GetDeviceUVInset() { return g_uiSpriteDeviceInset; }

SpriteInstance* UISprite::LiveInstance() const
{
    // An instance from before the set was emptied is gone; never touch it.
    return instance_ && instanceGeneration_ == SpriteSet::CurrentGeneration() ? instance_ : nullptr;
}

SpriteInstance* UISprite::GetInstance() const
{
    return LiveInstance();
}

Image* UISprite::GetImage() const
{
    // A live instance decides alone: while its image is not loaded the answer is null, not the
    // owned image.
    if (SpriteInstance* instance = LiveInstance()) return instance->image;
    return ownedImage_.get();
}

AlphaMask* UISprite::GetHitMask() const
{
    return hitMask_.get();
}

// Does not release a previous instance; the caller must have dropped it first or its user count
// stays too high.
void UISprite::TakeInstance(SpriteInstance* instance)
{
    instance_ = instance;
    instanceGeneration_ = SpriteSet::CurrentGeneration();
    if (instance_) ++instance_->users;
}

void UISprite::DropPicture()
{
    // A stale instance is only forgotten, since its memory went with the old set. Name and hit
    // mask stay, so callers that want those gone must clear them too.
    if (SpriteInstance* instance = LiveInstance()) --instance->users;
    instance_ = nullptr;
    ownedImage_.reset();
}

// ---- Setting the picture -----------------------------------------------------------------

void UISprite::SetImage(const std::string& requested)
{
    const std::string newName = requested;  // may be this sprite's own name
    if (newName.empty()) {
        DropPicture();
        hitMask_.reset();
        name.clear();
        reloadMark = false;
        return;
    }
    // The mask belongs to the old picture; this remembers to build one for the new picture at the
    // end.
    const bool hadMask = hitMask_ != nullptr;
    uvInset = {0.0f, 0.0f};

    SpriteSet& set = SpriteSet::Instance();
    // The sprite set is asked first, so an entry there wins over a file of the same name.
    if (SpriteInstance* instance = set.Peek(newName)) {
        // Setting the same instance again leaves its user count alone, but the animation still
        // restarts below.
        if (instance != LiveInstance()) {
            DropPicture();
            TakeInstance(instance);
        } else {
            ownedImage_.reset();
        }
        if (!UISpriteLoadingDeferred()) instance->LoadImage();
        animTime = 0.0f;
        frameCounter = 0;
        uvInset = {instance->halfTexelU, instance->halfTexelV};
        // Lets ReloadImage set the picture again for instances flagged as localized.
        reloadMark = instance->HasFlag(SpriteInstance::kLocalized);
        name = newName;
    } else if (newName.size() >= 4 && newName[newName.size() - 4] == '.') {
        // A file name is told by a dot fourth from the end, as in "a.png". "icon.jpeg" does not
        // match and ends in the last branch, which clears the sprite.
        DropPicture();
        reloadMark = false;
        // When everything is deferred only the name is kept; a later Load passes it to SetImage
        // again.
        if (!g_uiSpriteDeferAll) {
            Graphics* graphics = Graphics::GetInstance();
            Image* image = graphics ? graphics->LoadImageFromFile(newName) : nullptr;
            if (!image) {
                // Clearing the name as well as the picture stops Load from trying the missing file
                // again every frame.
                Release();
                name.clear();
                LOG_MSG(MSG_ERROR) << "Unable to load image " << newName << " into the UI sprite";
                return;
            }
            ownedImage_.reset(image);
            const float w = static_cast<float>(image->GetWidth());
            const float h = static_cast<float>(image->GetHeight());
            if (image->GetSurface() && w > 0.0f && h > 0.0f) {
                uint32_t padX = 0, padY = 0;
                image->GetSurface()->GetPaddingExtra(padX, padY);
                const float inset = set.GetTexelInset();
                // Turns the inset from texels into texture coordinates.
                uvInset = {inset / w, inset / h};
                uv1 = {0.0f, 0.0f};
                // Ends the rectangle where the picture ends and the texture's padding begins. A
                // width of 256 with 56 of padding gives 200 / 256 = 0.78125.
                uv2 = {padX ? (w - static_cast<float>(padX)) / w : 1.0f, padY ? (h - static_cast<float>(padY)) / h : 1.0f};
            }
        }
        name = newName;
    } else {
        Release();
        name.clear();
        reloadMark = false;
        return;
    }
    if (hadMask) BuildHitMask();
}

bool UISprite::Setup(const std::string& spriteName, const math::Vec2& newUV1, const math::Vec2& newUV2, bool add)
{
    if (spriteName.empty()) {
        // The name goes too, or the next Load would bring the picture back.
        SetImage("");
        return false;
    }
    const bool hadMask = hitMask_ != nullptr;
    SetImage(spriteName);
    // Measured before the caller's rectangle is applied, so a file image gets the size of its
    // whole picture. With no image loaded, size keeps its old value.
    GetSize(size, 1.0f);
    // One coordinate that is not negative is enough to take over all four.
    if (newUV1.x >= 0.0f || newUV1.y >= 0.0f || newUV2.x >= 0.0f || newUV2.y >= 0.0f) {
        uv1 = newUV1;
        uv2 = newUV2;
    }
    additive = add;
    noFilter = false;
    flipXApplied = flipYApplied = false;
    if (!UISpriteLoadingDeferred()) Load(0.0f);
    // SetImage may have built a mask already, but for a file image the mask's size depends on uv2,
    // which may have changed since.
    if (hadMask) BuildHitMask();
    return true;
}

bool UISprite::SetImageFromPath(const std::string& path, bool add, bool buildMask)
{
    const size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.erase(dot);
    // Prefers a sprite-set entry named like the bare file: "ui/icons/star.png" tries "star" first
    // and falls back to the full path.
    const std::string& use = !base.empty() && SpriteSet::Instance().Peek(base) ? base : path;
    // Setup answers true for every name that is not empty, even when loading failed, so the
    // picture itself is checked too.
    if (!Setup(use, {0.0f, 0.0f}, {1.0f, 1.0f}, add) || !HasImage()) return false;
    if (buildMask && !hitMask_) BuildHitMask();
    return true;
}

void UISprite::ReloadImage()
{
    if (reloadMark) SetImage(name);
}

void UISprite::Release()
{
    // The name survives, unlike with SetImage(""), so the next Load can bring the picture back.
    DropPicture();
    hitMask_.reset();
}

bool UISprite::Load(float frameTime)
{
    SpriteInstance* instance = LiveInstance();
    if (!instance) {
        instance_ = nullptr;  // from an older set: forget it, never touch it
        if (Image* image = ownedImage_.get()) {
            if (Surface* surface = image->GetSurface()) surface->Touch();
        } else if (!name.empty()) {
            // Reached when loading was deferred or the sprite set was emptied. The animation first
            // advances on the following call.
            SetImage(name);
        }
        return false;
    }
    if (!instance->image) instance->LoadImage();
    // The frame is read before time advances, so a new animation shows its state at time 0 first.
    instance->GetUVAtTime(animTime, uv1, uv2);
    flipXApplied = flipYApplied = false;
    // A paused sprite still goes through Advance, with no time added.
    return instance->Advance(frameCounter, animTime, paused ? 0.0f : frameTime, looping);
}

void UISprite::Reload()
{
    if (SpriteInstance* instance = LiveInstance()) {
        if (!instance->image) instance->LoadImage();
        return;
    }
    FreeHitMask();
}

void UISprite::PreloadTexture(bool mark)
{
    SpriteInstance* instance = LiveInstance();
    if (instance && !instance->image) instance->LoadImage();
    Image* image = GetImage();
    Surface* surface = image ? image->GetSurface() : nullptr;
    if (!surface) return;
    if (surface->GetLoadState() == res::LOAD_UNLOADED || surface->GetLoadState() == res::LOAD_NEW) {
        surface->InitializeResource();
    }
    // The state is read again because the first call may have brought the surface only as far as
    // cached; a second call then takes it on from there.
    if (surface->GetLoadState() == res::LOAD_CACHED) surface->InitializeResource();
    surface->Touch();
    // False leaves an earlier keep mark in place.
    if (mark) surface->SetKeepLoaded(true);
}

// ---- Place, time, sizes -----------------------------------------------------------------

void UISprite::SetTransform(const math::Vec2& pos, const math::Vec2& sz, float rot, float, num::ColorARGB col)
{
    position = pos;
    size = sz;
    rotation = rot;
    colour = col;
}

int32_t UISprite::GetFrame() const
{
    SpriteInstance* instance = LiveInstance();
    if (!instance || instance->frameCount <= 0) return 0;
    const double frames = std::floor(static_cast<double>(instance->frameRate) * animTime);
    // Converting an infinity or NaN to an integer would be undefined.
    if (!std::isfinite(frames)) return 0;
    double frame = std::fmod(frames, static_cast<double>(instance->frameCount));
    // fmod keeps the sign, so negative times wrap from the end: rate 10, time -0.25 and 8 frames
    // give floor(-2.5) = -3, then 5.
    if (frame < 0) frame += instance->frameCount;
    return static_cast<int32_t>(frame);
}

float UISprite::GetFrameTime() const
{
    SpriteInstance* instance = LiveInstance();
    if (!instance) return 1.0f;
    // This is the length of the whole run, not of one frame: 8 frames at rate 16 give 0.5. A rate
    // of 0 counts one unit of time per frame.
    return instance->frameRate > 0 ? static_cast<float>(instance->frameCount) / static_cast<float>(instance->frameRate)
                                   : static_cast<float>(instance->frameCount);
}

void UISprite::GetSize(math::Vec2& out, float scale) const
{
    if (SpriteInstance* instance = LiveInstance()) {
        // Without an image the output is left untouched, here and below, so callers must give it a
        // starting value.
        if (!instance->image) return;
        math::Vec2 frame;
        instance->GetFrameSize(frame);
        out = {frame.x * scale, frame.y * scale};
        return;
    }
    Image* image = ownedImage_.get();
    if (!image) return;
    // The UV share of the image in pixels, divided by the screen size. Half of a 200 pixel image
    // on a screen 1000 wide gives 0.1. A rectangle with swapped ends gives a negative size.
    out = {(uv2.x - uv1.x) * scale * static_cast<float>(image->GetWidth()) * gfx::GetInvScreenWidth(),
           (uv2.y - uv1.y) * scale * static_cast<float>(image->GetHeight()) * gfx::GetInvScreenHeight()};
}

math::Vec2 UISprite::GetRectSize() const
{
    math::Vec2 out{0.0f, 0.0f};
    GetSize(out, 1.0f);
    // Removes the minus sign that a flipped UV rectangle gives.
    return {std::fabs(out.x), std::fabs(out.y)};
}

void UISprite::GetUV(math::Vec2& outUV1, math::Vec2& outUV2) const
{
    outUV1 = uv1;
    outUV2 = uv2;
    bool apply = false;
    if (inset) {
        if (forceInset) {
            apply = true;
        } else if (g_uiSpriteDeviceInset) {
            Image* image = GetImage();
            Surface* surface = image ? image->GetSurface() : nullptr;
            // A surface with source format 32 takes no inset; a sprite without a surface does.
            apply = !(surface && surface->GetSourceFormat() == 32);
        }
    }
    if (apply) {
        // The sign follows the rectangle's direction, so the inset always points inward. From 0.5
        // to 0.25 with inset 0.01 becomes 0.49 to 0.26.
        const float dx = outUV1.x <= outUV2.x ? uvInset.x : -uvInset.x;
        const float dy = outUV1.y <= outUV2.y ? uvInset.y : -uvInset.y;
        outUV1.x += dx;
        outUV2.x -= dx;
        outUV1.y += dy;
        outUV2.y -= dy;
    }
    // Only the returned copies are swapped; the stored rectangle keeps its direction.
    if (mirror) std::swap(outUV1.x, outUV2.x);
}

std::string UISprite::GetImageName() const
{
    Image* image = GetImage();
    if (image && image->GetSurface()) return image->GetSurface()->GetName();
    if (image) return image->GetName();
    return name;
}

void UISprite::BindTexture(int32_t stage) const
{
    Graphics* graphics = Graphics::GetInstance();
    Image* image = GetImage();
    if (graphics && image) graphics->SetTexture(stage, image);
}

// ---- Hit tests ---------------------------------------------------------------------------

bool UISprite::BuildHitMask()
{
    hitMask_.reset();
    Image* image = GetImage();
    Surface* surface = image ? image->GetSurface() : nullptr;
    if (!surface) return false;
    AlphaMask* texture = gfx::BuildSurfaceAlphaMask(*surface);
    if (!texture) return false;

    // Guards the divisions below against a scale of zero or less.
    const float scale = surface->GetTextureScale() > 0.0f ? surface->GetTextureScale() : 1.0f;
    const float sourceW = static_cast<float>(surface->GetTextureWidth()) / scale;
    const float sourceH = static_cast<float>(surface->GetTextureHeight()) / scale;
    int32_t w, h;
    if (SpriteInstance* instance = LiveInstance()) {
        // A sprite-set mask covers the whole sheet less its padding, not one frame; HitTestMask
        // adds the frame's offset.
        w = static_cast<int32_t>(sourceW);
        h = static_cast<int32_t>(sourceH);
        if (instance->GetPaddingX() > 0 && instance->GetPaddingX() < w) w -= instance->GetPaddingX();
        if (instance->GetPaddingY() > 0 && instance->GetPaddingY() < h) h -= instance->GetPaddingY();
    } else {
        // A file image's mask runs from the texture's start to uv2: 0.78125 of 256 gives 200
        // pixels.
        w = static_cast<int32_t>(std::ceil(std::clamp(uv2.x, 0.0f, 1.0f) * sourceW));
        h = static_cast<int32_t>(std::ceil(std::clamp(uv2.y, 0.0f, 1.0f) * sourceH));
    }
    // With equal sizes the texture's own mask can be used as it is, without a copy.
    if (w == texture->GetWidth() && h == texture->GetHeight()) {
        hitMask_ = UISpriteShareMask(texture);
        return true;
    }
    AlphaMask* mask = AlphaMaskCache::GetInstance().Acquire(w, h);
    if (mask) {
        // Mask pixels are picture pixels; the texture's may be scaled.
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                // At scale 0.5, a 128 pixel texture stands for a 256 pixel picture, and picture
                // pixel 101 reads texture pixel 50.
                const auto tx = static_cast<int32_t>(static_cast<float>(x) * scale);
                const auto ty = static_cast<int32_t>(static_cast<float>(y) * scale);
                if (texture->TestPixel(tx, ty)) {
                    const int64_t bit = static_cast<int64_t>(y) * w + x;
                    // Rows follow each other without padding, lowest bit first. With width 10,
                    // pixel (3, 2) is bit 23: byte 2, bit 7. Bits are only ever set here, so the
                    // mask must start out clear.
                    mask->bits[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(1u << (bit % 8));
                }
            }
        }
    }
    // The texture's mask was only a source and goes back whether or not the smaller one could be
    // had.
    AlphaMaskCache::ReleaseMask(&texture);
    hitMask_ = UISpriteShareMask(mask);
    return hitMask_ != nullptr;
}

void UISprite::FreeHitMask()
{
    hitMask_.reset();
}

void UISprite::UpdateHitMask()
{
    // A sprite without a mask is not given one here; this only renews an outdated one.
    if (!hitMask_ || !hitMask_->IsStale()) return;
    Graphics* graphics = Graphics::GetInstance();
    // BuildHitMask drops the old mask before it builds, so trying without a ready device could
    // leave the sprite with none.
    if (!graphics || !graphics->IsDeviceReady()) return;
    BuildHitMask();
}

bool UISprite::HitTest(const math::Vec2& point, bool rotated, float marginFactor) const
{
    // The factor is the total growth, half of it on each side: size 0.2 with factor 0.5 gives a
    // box 0.3 wide that starts 0.05 earlier.
    const math::Vec2 margin{marginFactor * size.x, marginFactor * size.y};
    const math::Vec2 lo{position.x - margin.x / 2.0f, position.y - margin.y / 2.0f};
    const math::Vec2 box{size.x + margin.x, size.y + margin.y};
    if (!rotated) {
        return point.x >= lo.x && point.x <= lo.x + box.x && point.y >= lo.y && point.y <= lo.y + box.y;
    }
    // Quick reject in pixels, where the turned box keeps its shape on any screen.
    const float sw = static_cast<float>(std::max<uint32_t>(gfx::GetScreenWidth(), 1));
    const float sh = static_cast<float>(std::max<uint32_t>(gfx::GetScreenHeight(), 1));
    const float dx = (point.x - lo.x) * sw, dy = (point.y - lo.y) * sh;
    // Half the diagonal of a square on the longer side, which covers the box at every angle: 300
    // by 100 pixels gives about 212.
    const float reach = std::max(box.x * sw, box.y * sh) / 2.0f * std::sqrt(2.0f);
    if (dx * dx + dy * dy > reach * reach) return false;
    return math::PointInRotatedRect(point, lo, box, rotation, true);
}

bool UISprite::HitTestMask(const math::Vec2& point, bool rotated, float radius) const
{
    AlphaMask* mask = hitMask_.get();
    if (!mask || !HitTest(point, rotated, 0.0f)) return false;
    const math::Vec2 unscaled = GetRectSize();
    // Leads from the drawn size back to the picture's own. A picture 0.1 wide drawn at 0.2 gives
    // 0.5, so 60 pixels in means picture pixel 30. A size of zero gives 0 instead of a division by
    // zero.
    const float kx = size.x != 0.0f ? unscaled.x / size.x : 0.0f;
    const float ky = size.y != 0.0f ? unscaled.y / size.y : 0.0f;
    const float sw = static_cast<float>(gfx::GetScreenWidth()), sh = static_cast<float>(gfx::GetScreenHeight());
    float px, py;
    if (!rotated) {
        px = (point.x - position.x) * sw * kx;
        py = (point.y - position.y) * sh * ky;
    } else {
        // Turn the offset from the centre back in pixels, then measure from the top-left.
        const float ox = (point.x - position.x) * sw, oy = (point.y - position.y) * sh;
        const double r = static_cast<double>(rotation) * kUISpritePi / 180.0;
        const auto c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
        const float bx = ox * c - oy * s, by = ox * s + oy * c;
        px = (bx + size.x * sw / 2.0f) * kx;
        py = (by + size.y * sh / 2.0f) * ky;
    }
    int32_t x = static_cast<int32_t>(std::floor(px)) + 2;
    int32_t y = static_cast<int32_t>(std::floor(py)) + 2;
    SpriteInstance* instance = LiveInstance();
    if (instance && instance->frameCount >= 2) {
        // The mask holds all frames, so the point moves by the current frame's corner. The smaller
        // coordinate is that corner even when the rectangle is flipped.
        x += static_cast<int32_t>(std::min(uv1.x, uv2.x) * static_cast<float>(mask->GetWidth()));
        y += static_cast<int32_t>(std::min(uv1.y, uv2.y) * static_cast<float>(mask->GetHeight()));
    }
    if (radius <= 0.0f) return mask->TestPixel(x, y);
    // The radius is a fraction of the mask's width and height, so the searched area is a
    // rectangle, cut at the mask's edges below.
    const auto rx = static_cast<int32_t>(radius * static_cast<float>(mask->GetWidth()));
    const auto ry = static_cast<int32_t>(radius * static_cast<float>(mask->GetHeight()));
    const int32_t x0 = std::max(x - rx, 0), x1 = std::min(x + rx, mask->GetWidth() - 1);
    const int32_t y0 = std::max(y - ry, 0), y1 = std::min(y + ry, mask->GetHeight() - 1);
    for (int32_t ty = y0; ty <= y1; ++ty) {
        for (int32_t tx = x0; tx <= x1; ++tx) {
            if (mask->TestPixel(tx, ty)) return true;
        }
    }
    return false;
}

// ---- Drawing -------------------------------------------------------------------------------

bool UISprite::DrawVertices(const void* vertices, uint32_t count)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || count == 0) return false;
    // Read first so that a sprite drawn without filtering can restore the previous setting.
    const bool filtering = graphics->GetFiltering();
    // Additive wins: with both flags set, noFilter has no effect.
    if (additive) {
        graphics->SetAdditiveBlend(true);
    } else if (noFilter) {
        graphics->SetFiltering(false, 0);
    }
    BindTexture(0);
    // A picture drawn from inside its texture is clamped: stretched or at a part-pixel place,
    // its edge texels would otherwise blend with the opposite edge's. Texture coordinates that
    // reach outside it (a scrolling strip) keep wrapping.
    const auto* quad = static_cast<const Vertex2D*>(vertices);
    bool inside = true;
    for (uint32_t i = 0; i < count && inside; ++i) {
        // With the slack, 1.00005 still counts as inside, while 1.5 keeps the texture wrapping.
        inside = quad[i].u >= -kUVSlack && quad[i].u <= 1.0f + kUVSlack && quad[i].v >= -kUVSlack &&
                 quad[i].v <= 1.0f + kUVSlack;
    }
    if (inside) graphics->SetTextureWrap(0, false, false);
    graphics->DrawVertex2D(quad, count, gfx::PRIM_TRIANGLELIST);
    // Sets wrapping on rather than restoring what was there before.
    if (inside) graphics->SetTextureWrap(0, true, true);
    if (additive) {
        graphics->SetAdditiveBlend(false);
    } else if (noFilter) {
        graphics->SetFiltering(filtering, 0);
    }
    return true;
}

bool UISprite::Render()
{
    if (!GetImage()) return false;
    math::Vec2 a, b;
    GetUV(a, b);
    Vertex2D vertices[6];
    // Position is the top-left corner here, but the centre in RenderRotated.
    const int n = gfx::BuildQuad(position, size, a, b, colour, vertices);
    return DrawVertices(vertices, static_cast<uint32_t>(n));
}

bool UISprite::RenderRotated()
{
    if (!GetImage()) return false;
    math::Vec2 a, b;
    GetUV(a, b);
    Vertex2D vertices[6];
    const int n = gfx::BuildRotatedQuad(position, size, rotation, a, b, colour, vertices);
    return DrawVertices(vertices, static_cast<uint32_t>(n));
}

bool UISprite::Draw(bool forceRotated)
{
    if (!GetImage()) return false;
    float turn = std::fmod(rotation, 360.0f);
    // Brings the angle into one positive turn: -90 becomes 270.
    if (turn < 0.0f) turn += 360.0f;
    // Both ends of the turn count as upright, so 359.999999 also takes the plain path.
    if (!forceRotated && (turn < kUISpriteEpsilon || 360.0f - turn < kUISpriteEpsilon)) return Render();
    const math::Vec2 saved = position;
    // Moves the position to the centre that RenderRotated expects, while callers of Draw keep
    // giving the top-left corner.
    position = {position.x + size.x / 2.0f, position.y + size.y / 2.0f};
    const bool drawn = RenderRotated();
    position = saved;
    return drawn;
}

bool UISprite::RenderQuadClipped(const math::Vec2& pos, const math::Vec2& sz, const math::Vec2& clipMin,
                                 const math::Vec2& clipMax, void* out, uint32_t& count) const
{
    if (sz.x <= 0.0f || sz.y <= 0.0f) return false;
    const float x0 = std::max(pos.x, clipMin.x), x1 = std::min(pos.x + sz.x, clipMax.x);
    const float y0 = std::max(pos.y, clipMin.y), y1 = std::min(pos.y + sz.y, clipMax.y);
    // Touching edges count as outside; the caller's count stays as it was.
    if (x1 <= x0 || y1 <= y0) return false;
    // Inset corners where the quad keeps its edge; cut edges take the plain UV at the cut.
    math::Vec2 inA, inB;
    GetUV(inA, inB);
    math::Vec2 rawA = uv1, rawB = uv2;
    if (mirror) std::swap(rawA.x, rawB.x);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    math::Vec2 a = inA, b = inB;
    // The UV moves with the cut. A quad at 0 with width 0.4, clipped from 0.1, starts a quarter of
    // the way through its rectangle.
    if (x0 > pos.x) a.x = lerp(rawA.x, rawB.x, (x0 - pos.x) / sz.x);
    if (x1 < pos.x + sz.x) b.x = lerp(rawA.x, rawB.x, (x1 - pos.x) / sz.x);
    if (y0 > pos.y) a.y = lerp(rawA.y, rawB.y, (y0 - pos.y) / sz.y);
    if (y1 < pos.y + sz.y) b.y = lerp(rawA.y, rawB.y, (y1 - pos.y) / sz.y);
    // Appends behind the vertices already counted, so one buffer can collect several quads; it
    // needs room for one more quad.
    count += static_cast<uint32_t>(
        gfx::BuildQuad({x0, y0}, {x1 - x0, y1 - y0}, a, b, colour, static_cast<Vertex2D*>(out) + count));
    return true;
}

bool UISprite::RenderClipped(const math::Vec2& clipMin, const math::Vec2& clipMax)
{
    if (!GetImage()) return false;
    // A coarse test using the longer side for both axes; RenderQuadClipped decides exactly.
    const float m = std::max(size.x, size.y);
    if (position.x + m < clipMin.x || position.x > clipMax.x || position.y + m < clipMin.y || position.y > clipMax.y) {
        return false;
    }
    Vertex2D vertices[6];
    uint32_t count = 0;
    if (!RenderQuadClipped(position, size, clipMin, clipMax, vertices, count)) return false;
    return DrawVertices(vertices, count);
}

bool UISprite::RenderTiled(const math::Vec2& areaMin, const math::Vec2& areaMax, const math::Vec2* tileSize)
{
    if (!GetImage()) return false;
    const math::Vec2 tile = tileSize ? *tileSize : size;
    const math::Vec2 area{areaMax.x - areaMin.x, areaMax.y - areaMin.y};
    if (tile.x < kUISpriteEpsilon || tile.y < kUISpriteEpsilon || area.x < kUISpriteEpsilon ||
        area.y < kUISpriteEpsilon) {
        return false;
    }
    // Render and RenderClipped read the members, so the single-quad paths below set them for one
    // call and put them back.
    const math::Vec2 savedPos = position, savedSize = size;
    if (std::fabs(tile.x - area.x) < kUISpriteEpsilon && std::fabs(tile.y - area.y) < kUISpriteEpsilon) {
        position = areaMin;
        size = area;
        const bool drawn = Render();
        position = savedPos;
        size = savedSize;
        return drawn;
    }
    // Only a tile larger in both directions is drawn as one clipped quad. One larger in a single
    // direction goes through the loop, which cuts it there.
    if (tile.x > area.x && tile.y > area.y) {
        position = areaMin;
        size = tile;
        const bool drawn = RenderClipped(areaMin, areaMax);
        position = savedPos;
        size = savedSize;
        return drawn;
    }
    math::Vec2 a, b;
    GetUV(a, b);
    Vertex2D* vertices = gfx::GetScratchVertices();
    uint32_t count = 0;
    for (int64_t row = 0; count <= kUISpriteTileVertexLimit; ++row) {
        // Computed from the row number rather than by adding up, so rounding does not build up
        // over many rows.
        const float y = areaMin.y + static_cast<float>(row) * tile.y;
        // The margin prevents an extra row of almost no height caused by rounding.
        if (y >= areaMax.y - kUISpriteEpsilon) break;
        const float h = std::min(tile.y, areaMax.y - y);
        const float fy = h / tile.y;
        for (int64_t column = 0; count <= kUISpriteTileVertexLimit; ++column) {
            const float x = areaMin.x + static_cast<float>(column) * tile.x;
            if (x >= areaMax.x - kUISpriteEpsilon) break;
            const float w = std::min(tile.x, areaMax.x - x);
            const float fx = w / tile.x;
            // A cut tile shows the matching part of the picture. With tiles 0.3 wide and an area
            // of 1.0, the fourth starts at 0.9, is 0.1 wide and ends a third of the way through
            // the UV.
            const math::Vec2 end{a.x + (b.x - a.x) * fx, a.y + (b.y - a.y) * fy};
            count += static_cast<uint32_t>(gfx::BuildQuad({x, y}, {w, h}, a, end, colour, vertices + count));
        }
    }
    return DrawVertices(vertices, count);
}

bool UISprite::RenderOrbit(const math::Vec2& pivot, bool rotated, bool facePivot, float angleOffset)
{
    if (!GetImage()) return false;
    const math::Vec2 centre{position.x + size.x / 2.0f, position.y + size.y / 2.0f};
    math::Vec2 offset{centre.x - pivot.x, centre.y - pivot.y};
    // Rotation serves as the orbit angle here: the sprite's centre is turned around the pivot by
    // 360 minus it.
    gfx::RotateAspect(offset, static_cast<float>((360.0 - rotation) * kUISpritePi / 180.0));
    const math::Vec2 orbit{pivot.x + offset.x, pivot.y + offset.y};
    const math::Vec2 savedPos = position;
    const float savedRotation = rotation;
    bool drawn;
    if (rotated) {
        // Replaces the orbit angle, already used above, by the heading between pivot and sprite;
        // without facePivot the sprite turns by the orbit angle itself.
        if (facePivot) rotation = math::HeadingTo(pivot, orbit) + angleOffset;
        position = orbit;
        drawn = RenderRotated();
    } else {
        // Render wants the top-left corner, so half the size comes off the centre.
        position = {orbit.x - size.x / 2.0f, orbit.y - size.y / 2.0f};
        drawn = Render();
    }
    position = savedPos;
    rotation = savedRotation;
    return drawn;
}

bool UISprite::RenderFullScreen()
{
    if (!GetImage()) return false;
    math::Vec2 a, b;
    GetUV(a, b);
    Vertex2D vertices[6];
    // The quad is built without the sprite's position, size or rotation; only UV and colour count.
    const int n = gfx::BuildWindowQuad(a, b, colour, vertices);
    return DrawVertices(vertices, static_cast<uint32_t>(n));
}

} // namespace ui
