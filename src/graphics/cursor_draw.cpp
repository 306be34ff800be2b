/*
 * Keeps one owned picture per cursor sprite and draws it as a textured quad, sized so that it
 * covers its own pixel dimensions on screen. Setup or SetImage supplies the picture, SetUV and
 * SetPosition change what the next Render uses, and without a picture Render does nothing. The
 * link class forwards the cursor manager's requests to the renderer and PNG decoder.
 */
#include "graphics/cursor_draw.h"

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/image_decoders.h"

namespace gfx {

namespace {

// Cursor pictures are small; a file that claims more is not a cursor.
constexpr uint32_t kMaxCursorSide = 1024;

} // namespace

// Both are defined here because the header only forward-declares Image, and unique_ptr needs the
// complete type to delete it.
CursorImageSprite::CursorImageSprite() = default;
CursorImageSprite::~CursorImageSprite() = default;

void CursorImageSprite::Setup(const std::string& imageOrSprite, const math::Vec2& uvMin, const math::Vec2& uvMax)
{
    uvMin_ = uvMin;
    uvMax_ = uvMax;
    // Loaded into a local first: an empty name or failed load drops the previous picture, while
    // the new UVs stay stored.
    auto image = std::make_unique<Image>();
    if (imageOrSprite.empty() || !image->Load(imageOrSprite)) {
        image_.reset();
        return;
    }
    image_ = std::move(image);
}

uint32_t CursorImageSprite::GetImageWidth() const
{
    return image_ ? image_->GetWidth() : 0;
}

uint32_t CursorImageSprite::GetImageHeight() const
{
    return image_ ? image_->GetHeight() : 0;
}

void CursorImageSprite::SetUV(const math::Vec2& uvMin, const math::Vec2& uvMax)
{
    uvMin_ = uvMin;
    uvMax_ = uvMax;
}

void CursorImageSprite::Load(float)
{
    if (image_) image_->Tick();
}

void CursorImageSprite::SetImage(std::unique_ptr<Image> image)
{
    image_ = std::move(image);
}

void CursorImageSprite::Render()
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || !image_) return;
    // For a picture 64 pixels wide, U from 0 to 0.5 and an inverse width of 1/800, this gives 64 *
    // 0.5 / 800 = 0.04.
    const math::Vec2 size{static_cast<float>(image_->GetWidth()) * (uvMax_.x - uvMin_.x) * GetInvScreenWidth(),
                          static_cast<float>(image_->GetHeight()) * (uvMax_.y - uvMin_.y) * GetInvScreenHeight()};
    Vertex2D vertices[6];
    const int count = BuildQuad(position_, size, uvMin_, uvMax_, 0xFFFFFFFFu, vertices);
    graphics->SetTexture(0, image_.get());
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), PRIM_TRIANGLELIST);
}

std::unique_ptr<CursorSprite> RendererCursorLink::CreateSprite()
{
    return std::make_unique<CursorImageSprite>();
}

void RendererCursorLink::GetScreenSize(uint32_t& width, uint32_t& height)
{
    width = gfx::GetScreenWidth();
    height = gfx::GetScreenHeight();
}

void RendererCursorLink::ResetRenderStates()
{
    if (Graphics* graphics = Graphics::GetInstance()) graphics->ResetRenderStates();
}

bool RendererCursorLink::DecodePng(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
                                   std::vector<uint8_t>& rgba)
{
    DecodedImage image;
    std::string error;
    DecodeOptions options;
    options.limits.maxSide = kMaxCursorSide;
    // The gfx:: prefix is needed, since the plain name would find this member. On failure the
    // output arguments stay untouched.
    if (!gfx::DecodePng(data, size, image, error, options) || image.levels.empty()) {
        LOG_MSG(MSG_WARNING) << "Cursor picture: " << error;
        return false;
    }
    width = image.width;
    height = image.height;
    rgba = std::move(image.levels[0].bytes);
    return true;
}

} // namespace gfx
