/*
 * Draws a textured quad whose four corners can be placed freely, each with its own colour, in
 * units where the screen spans 1 per axis. The picture is either an entry borrowed from the shared
 * SpriteSet or an image loaded from a file and owned by the sprite. SetImage picks between them
 * and resets the UV rectangle, so a custom rectangle has to be set after it. Flat and perspective
 * drawing share one path and differ only in the rhw given to the left and right edges.
 */
#include "ui/ui_trsprite.h"

#include <cmath>
#include <utility>

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/surface.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"

namespace ui {

namespace {

constexpr const char* kTrSpriteLanguageMark = "###";
// With the same rhw at all four corners the texture is interpolated linearly, with no perspective.
constexpr float kTrSpriteFlatRhw = 0.5f;

// Clockwise from the top left, with y growing downwards. These index both corners_ and colours_.
enum TrSpriteCorner { kTrTopLeft = 0, kTrTopRight = 1, kTrBottomRight = 2, kTrBottomLeft = 3 };

} // namespace

TrSprite::TrSprite() = default;

TrSprite::~TrSprite()
{
    Release();
}

TrSprite::TrSprite(TrSprite&& other) noexcept
{
    *this = std::move(other);
}

// Takes over the image link and name, leaving the source with no picture to draw; its shape,
// colours and flags stay as they were.
TrSprite& TrSprite::operator=(TrSprite&& other) noexcept
{
    // Without this check a self-move would go on to clear its own instance and name below.
    if (this == &other) return *this;
    visible_ = other.visible_;
    for (int i = 0; i < kCornerCount; ++i) {
        corners_[i] = other.corners_[i];
        colours_[i] = other.colours_[i];
    }
    uMin_ = other.uMin_;
    vMin_ = other.vMin_;
    uMax_ = other.uMax_;
    vMax_ = other.vMax_;
    ownedImage_ = std::move(other.ownedImage_);
    imageSize_ = other.imageSize_;
    additive_ = other.additive_;
    mipmapFiltering_ = other.mipmapFiltering_;
    alphaTest_ = other.alphaTest_;
    instance_ = other.instance_;
    // Must travel with the pointer, since LiveInstance accepts an instance only while its
    // generation is the current one.
    instanceGeneration_ = other.instanceGeneration_;
    imageName_ = std::move(other.imageName_);
    other.instance_ = nullptr;
    other.imageName_.clear();
    return *this;
}

// ---- Image -----------------------------------------------------------------------------------

SpriteInstance* TrSprite::LiveInstance() const
{
    // An instance from before the set was emptied is gone; never touch it.
    return instance_ && instanceGeneration_ == SpriteSet::CurrentGeneration() ? instance_ : nullptr;
}

SpriteInstance* TrSprite::GetInstance() const
{
    return LiveInstance();
}

// A live instance wins even if its image is null. A stale one falls through to the owned image,
// which SetImage leaves empty for set sprites, so the result is null.
Image* TrSprite::GetImage() const
{
    if (SpriteInstance* instance = LiveInstance()) return instance->image;
    return ownedImage_.get();
}

// Forgets a set instance without freeing it but destroys an owned image. UV rectangle, size and
// corners stay.
void TrSprite::Release()
{
    instance_ = nullptr;
    ownedImage_.reset();
    imageName_.clear();
}

// If loading fails the sprite is left with no image and an empty name, while the UV rectangle and
// size keep their previous values.
void TrSprite::SetImage(const std::string& requested)
{
    const std::string name = requested;  // may be this sprite's own name
    Release();
    if (name.empty()) return;

    // The manager takes only a plain word as its language, so the path gains no folder steps.
    std::string path = name;
    // Only the first mark is replaced: with language "en", "title_###" is looked up as "title_en".
    // imageName_ keeps the form with the mark.
    const size_t mark = name.find(kTrSpriteLanguageMark);
    if (mark != std::string::npos) {
        path = name.substr(0, mark) + UIManager::Instance().GetLanguage() +
               name.substr(mark + std::char_traits<char>::length(kTrSpriteLanguageMark));
    }

    // The set is tried first; a file is loaded only when it has no entry for the path.
    if (SpriteInstance* instance = SpriteSet::Instance().Find(path)) {
        if (!instance->image) instance->LoadImage();
        instance_ = instance;
        instanceGeneration_ = SpriteSet::CurrentGeneration();
        imageSize_ = {0.0f, 0.0f};
        instance->GetFrameSize(imageSize_);
        // The frame's own rectangle: the full texture would show the sheet and its padding.
        math::Vec2 uv0{0.0f, 0.0f}, uv1{1.0f, 1.0f};
        instance->GetFrameUV(0, uv0, uv1);
        SetUV(uv0, uv1);
        imageName_ = name;
        return;
    }

    Graphics* graphics = Graphics::GetInstance();
    Image* image = graphics ? graphics->LoadImageFromFile(path) : nullptr;
    if (!image) {
        LOG_MSG(MSG_ERROR) << "Unable to load image " << path << " into the TrSprite";
        return;
    }
    ownedImage_.reset(image);
    // Textures are padded to powers of two: the picture sits in the top-left corner, and its
    // own rectangle and size leave the padding out.
    const float w = static_cast<float>(image->GetWidth());
    const float h = static_cast<float>(image->GetHeight());
    uint32_t padX = 0, padY = 0;
    if (image->GetSurface()) image->GetSurface()->GetPaddingExtra(padX, padY);
    // A 256-wide texture with 56 columns of padding gives a 200-wide picture and a right UV of 200
    // / 256 = 0.78125. Padding as large as the texture or larger is ignored, so the picture never
    // shrinks to nothing.
    const float pictureW = w > static_cast<float>(padX) ? w - static_cast<float>(padX) : w;
    const float pictureH = h > static_cast<float>(padY) ? h - static_cast<float>(padY) : h;
    SetUV({0.0f, 0.0f}, {w > 0.0f ? pictureW / w : 1.0f, h > 0.0f ? pictureH / h : 1.0f});
    imageSize_ = {pictureW * gfx::GetInvScreenWidth(), pictureH * gfx::GetInvScreenHeight()};
    imageName_ = name;
}

void TrSprite::Setup(const std::string& name, bool additive, bool mipmapFiltering, bool visible, uint8_t alphaTest,
                     num::ColorARGB colour, const math::Vec2& uv0, const math::Vec2& uv1)
{
    // Has to come before SetUV, because loading overwrites the UV rectangle. uv0 and uv1 are
    // therefore fractions of the whole texture, not of the frame or the unpadded picture.
    SetImage(name);
    additive_ = additive ? 1 : 0;
    mipmapFiltering_ = mipmapFiltering ? 1 : 0;
    visible_ = visible;
    alphaTest_ = alphaTest;
    SetColor(colour);
    SetUV(uv0, uv1);
}

// ---- Shape, colour, UV -------------------------------------------------------------------------

void TrSprite::SetRect(const math::Vec2& position, const math::Vec2& size)
{
    SetCorners(position, {position.x + size.x, position.y}, position + size, {position.x, position.y + size.y});
}

void TrSprite::SetBox(const math::Vec2& topLeft, const math::Vec2& bottomRight)
{
    SetRect(topLeft, bottomRight - topLeft);
}

void TrSprite::SetCentered(const math::Vec2& centre, const math::Vec2& halfSize)
{
    SetCorners(centre - halfSize, {centre.x + halfSize.x, centre.y - halfSize.y}, centre + halfSize,
               {centre.x - halfSize.x, centre.y + halfSize.y});
}

void TrSprite::SetCorners(const math::Vec2& topLeft, const math::Vec2& topRight, const math::Vec2& bottomRight,
                          const math::Vec2& bottomLeft)
{
    corners_[kTrTopLeft] = topLeft;
    corners_[kTrTopRight] = topRight;
    corners_[kTrBottomRight] = bottomRight;
    corners_[kTrBottomLeft] = bottomLeft;
}

void TrSprite::MoveY(float dy)
{
    for (math::Vec2& corner : corners_) corner.y += dy;
}

// Works in place, so repeated calls accumulate. A corner at 0.6 with offset 0.5 and zoom 2 moves
// to 0.2.
void TrSprite::MapCorners(const math::Vec2& offset, float zoom)
{
    for (math::Vec2& corner : corners_) corner = (corner - offset) * zoom;
}

void TrSprite::SetColor(num::ColorARGB colour)
{
    for (num::ColorARGB& c : colours_) c = colour;
}

void TrSprite::SetUV(const math::Vec2& uv0, const math::Vec2& uv1)
{
    uMin_ = uv0.x;
    vMin_ = uv0.y;
    uMax_ = uv1.x;
    vMax_ = uv1.y;
}

// ---- Drawing ---------------------------------------------------------------------------------

bool TrSprite::Draw()
{
    return DrawQuad(kTrSpriteFlatRhw, kTrSpriteFlatRhw);
}

// Takes each side's rhw from its edge height, so the taller edge looks nearer. Heights of 0.4 on
// the left and 0.2 on the right with a scale of 0.4 give 1 and 0.5.
bool TrSprite::DrawPerspective(float depthScale)
{
    // Without a depth scale every rhw would be infinite or not a number.
    if (depthScale == 0.0f || !std::isfinite(depthScale)) return false;
    const float left = (corners_[kTrBottomLeft].y - corners_[kTrTopLeft].y) / depthScale;
    const float right = (corners_[kTrBottomRight].y - corners_[kTrTopRight].y) / depthScale;
    return DrawQuad(left, right);
}

// Returns false and touches no render state when the sprite is hidden or has no image, or when
// there is no graphics object.
bool TrSprite::DrawQuad(float rhwLeft, float rhwRight)
{
    Image* image = GetImage();
    Graphics* graphics = Graphics::GetInstance();
    if (!visible_ || !image || !graphics) return false;

    const float sw = static_cast<float>(gfx::GetScreenWidth());
    const float sh = static_cast<float>(gfx::GetScreenHeight());
    int32_t offsetX = 0, offsetY = 0;
    gfx::GetPixelOffsets(offsetX, offsetY);
    auto put = [&](Vertex2D& v, int corner, float u, float vv, float rhw) {
        // Screen fractions become pixels: 0.5 on an 800-wide screen is 400 before the shift and
        // offset.
        v.x = corners_[corner].x * sw - gfx::kHalfPixelShift + static_cast<float>(offsetX);
        v.y = corners_[corner].y * sh - gfx::kHalfPixelShift + static_cast<float>(offsetY);
        v.z = 0.0f;
        v.rhw = rhw;
        v.color = colours_[corner];
        v.u = u;
        v.v = vv;
    };
    // Two triangles with the same winding, split along the diagonal from bottom left to top right.
    // A triangle list shares no vertices, so those two corners are written twice.
    Vertex2D* vertices = gfx::GetScratchVertices();
    put(vertices[0], kTrBottomLeft, uMin_, vMax_, rhwLeft);
    put(vertices[1], kTrTopLeft, uMin_, vMin_, rhwLeft);
    put(vertices[2], kTrTopRight, uMax_, vMin_, rhwRight);
    put(vertices[3], kTrTopRight, uMax_, vMin_, rhwRight);
    put(vertices[4], kTrBottomRight, uMax_, vMax_, rhwRight);
    put(vertices[5], kTrBottomLeft, uMin_, vMax_, rhwLeft);

    graphics->SetTexture(0, image);
    if (additive_) graphics->SetAdditiveBlend(true);
    if (mipmapFiltering_) graphics->SetTexStage(0, gfx::TSS_MIPFILTER, gfx::TA_TEXTURE_ALT);
    // Set on every draw, so the result doesn't depend on the threshold a previous draw left
    // behind.
    graphics->SetRenderMode(gfx::RM_ALPHATEST, alphaTest_);
    graphics->DrawVertex2D(vertices, 6, gfx::PRIM_TRIANGLELIST);
    // Blend and mip filter are switched back under the same conditions that set them, so they
    // don't carry over into the next draw.
    if (additive_) graphics->SetAdditiveBlend(false);
    if (mipmapFiltering_) graphics->SetTexStage(0, gfx::TSS_MIPFILTER, gfx::TA_DIFFUSE_ALT);
    return true;
}

} // namespace ui
