#include "graphics/gl/gl_video_texture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/log.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_texture_upload.h"

namespace gfx {

uint32_t PowerOfTwoAtLeast(uint32_t n)
{
    uint32_t p = 2;
    while (p < n) {
        if (p >= 0x80000000u) return 0;
        p <<= 1;
    }
    return p;
}

} // namespace gfx

GLTheora::GLTheora() = default;

GLTheora::~GLTheora()
{
    ReleaseTexture();
}

bool GLTheora::Bind(int32_t stage)
{
    gfx::gl::BindTexture(stage, texture_);
    return true;
}

void GLTheora::ReleaseClip()
{
    TheoraStream::ReleaseClip();
    ReleaseTexture();
    frameReady_ = false;
    remakeTexture_ = true;
}

void GLTheora::Recreate()
{
    ReleaseTexture();
    frameReady_ = false;
    remakeTexture_ = true;
    TheoraStream::Recreate();
}

bool GLTheora::IsFrameReady() const
{
    return texture_ != 0 && frameReady_ && frameBuffer_ != nullptr;
}

void GLTheora::GetScreenSize(math::Vec2& size) const
{
    TheoraStream::GetScreenSize(size);
    if (alphaBeside_) size.x *= 0.5f;
}

bool GLTheora::CreateTexture()
{
    ReleaseTexture();
    frameReady_ = false;
    halfResolution_ = false;

    uint32_t texWidth = alphaBeside_ ? stride_ / 2 : stride_;
    uint32_t texHeight = gfx::PowerOfTwoAtLeast(height_);

    Graphics* graphics = Graphics::GetInstance();
    gfx::gl::TexelFormat storage = gfx::gl::TexelFormat::kARGB;
    if (alphaBeside_) {
        sixteenBit_ = false;
    } else {
        sixteenBit_ = graphics && graphics->GetFlags().display16Bit;
        storage = sixteenBit_ ? gfx::gl::TexelFormat::kRGB565 : gfx::gl::TexelFormat::kRGB;
    }

    // Short of texture memory: drop idle render targets and keep every second texel.
    if (!sixteenBit_ && graphics) {
        const bool lowMemory = graphics->GetFlags().lowTextureMemory;
        uint64_t available = 0;
        const bool known = lowMemory || graphics->GetTextureMemory(available, false);
        if (lowMemory) available = 0;
        if (known && available < 6ull * texWidth * texHeight) {
            graphics->MaintainImageCaches();
            halfResolution_ = true;
            texWidth /= 2;
            texHeight /= 2;
        }
    }
    textureWidth_ = static_cast<int32_t>(texWidth);
    textureHeight_ = static_cast<int32_t>(texHeight);

    LOG_MSG(MSG_COMMENT) << "Creating texture for theora surface " << width_ << "x" << height_ << ", " << name_;
    std::string error;
    texture_ = gfx::gl::CreateTexture2D(texWidth, texHeight, storage, error);
    if (texture_ == 0) {
        LOG_MSG(MSG_ERROR) << "Unable to create theora texture : " << error;
        staging_.clear();
        return false;
    }
    staging_.assign(static_cast<size_t>(texWidth) * texHeight * (sixteenBit_ ? 2 : 4), 0);

    const float k = halfResolution_ ? 2.0f : 1.0f;
    if (texWidth >= 1) uMax_ = static_cast<float>(width_) / (k * static_cast<float>(texWidth));
    if (texHeight >= 1) vMax_ = static_cast<float>(height_) / (k * static_cast<float>(texHeight));
    if (alphaBeside_) uMax_ *= 0.5f;
    uMax_ = std::clamp(uMax_, 0.0f, 1.0f);
    vMax_ = std::clamp(vMax_, 0.0f, 1.0f);
    return true;
}

bool GLTheora::SynchTexture()
{
    if (texture_ == 0 || !frameBuffer_) return false;
    if (stride_ < width_) {
        LOG_MSG(MSG_ERROR) << "Video frame of " << width_ << " pixels has a row stride of only " << stride_;
        return false;
    }
    const uint32_t texWidth = static_cast<uint32_t>(textureWidth_);
    const uint32_t texHeight = static_cast<uint32_t>(textureHeight_);
    const uint32_t* source = frameBuffer_;
    uint32_t rows = 0;

    if (sixteenBit_) {
        // Never halved and never with alpha: the texture is as wide as the frame's stride.
        rows = std::min(height_, texHeight);
        const uint32_t columns = std::min(texWidth, stride_);
        uint16_t* dest = reinterpret_cast<uint16_t*>(staging_.data());
        for (uint32_t r = 0; r < rows; ++r, source += stride_, dest += texWidth) {
            for (uint32_t i = 0; i < columns; ++i) dest[i] = gfx::ConvertPixelTo565(source[i]);
        }
    } else {
        uint32_t* dest = reinterpret_cast<uint32_t*>(staging_.data());
        const uint32_t half = width_ / 2;
        if (alphaBeside_) {
            // The matte's low byte becomes the colour's alpha.
            const uint32_t step = halfResolution_ ? 2 : 1;
            const uint32_t columns = std::min(half / step, texWidth);
            rows = std::min(height_ / step, texHeight);
            for (uint32_t r = 0; r < rows; ++r, source += stride_ * step, dest += texWidth) {
                for (uint32_t i = 0; i < columns; ++i) {
                    dest[i] = (source[i * step] & 0x00FFFFFFu) | (source[half + i * step] << 24);
                }
            }
        } else if (halfResolution_) {
            const uint32_t columns = std::min(half, texWidth);
            rows = std::min(height_ / 2, texHeight);
            for (uint32_t r = 0; r < rows; ++r, source += stride_ * 2, dest += texWidth) {
                for (uint32_t j = 0; j < columns; ++j) dest[j] = source[2 * j];
            }
        } else {
            rows = std::min(height_, texHeight);
            std::memcpy(dest, source, static_cast<size_t>(texWidth) * rows * 4);
        }
    }

    std::string error;
    const gfx::gl::TexelFormat format = sixteenBit_ ? gfx::gl::TexelFormat::kRGB565 : gfx::gl::TexelFormat::kARGB;
    frameReady_ = gfx::gl::UploadTexture2D(texture_, texWidth, rows, format, staging_.data(), error);
    if (!frameReady_) LOG_MSG(MSG_WARNING) << "Unable to upload video frame: " << error;
    return frameReady_;
}

void GLTheora::ReleaseTexture()
{
    gfx::gl::DeleteTexture2D(texture_);
}
