// GLTheora: the video stream image over a GL texture. Each decoded frame is copied into the
// texture: as it stands, as 5-6-5 texels on 16-bit displays, at half resolution when texture
// memory is short, and with the grey matte of the frame's right half turned into alpha for
// videos that carry their alpha beside the colour.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/theora_stream.h"

namespace gfx {

// One 0xAARRGGBB pixel as a 5-6-5 RGB texel.
inline uint16_t ConvertPixelTo565(uint32_t c)
{
    return static_cast<uint16_t>(((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
}

// The smallest power of two from 2 up that is at least n (0 when none fits in 31 bits).
uint32_t PowerOfTwoAtLeast(uint32_t n);

} // namespace gfx

class GLTheora : public TheoraStream {
public:
    GLTheora();
    ~GLTheora() override;

    // Binds the texture when there is one (an empty stage otherwise); always true.
    bool Bind(int32_t stage) override;
    // The stream's own release, then the texture goes.
    void ReleaseClip() override;
    // The texture goes first; the next frame makes it again.
    void Recreate() override;
    // Texture, frame and a finished copy of it are all present.
    bool IsFrameReady() const override;
    // The stream's size, x halved for videos that carry their alpha beside the colour.
    void GetScreenSize(math::Vec2& size) const override;
    bool CreateTexture() override;
    bool SynchTexture() override;
    void ReleaseTexture() override;

    uint32_t GetTexture() const { return texture_; }
    int32_t GetTextureWidth() const { return textureWidth_; }
    int32_t GetTextureHeight() const { return textureHeight_; }
    bool IsSixteenBit() const { return sixteenBit_; }
    bool IsHalfResolution() const { return halfResolution_; }

private:
    uint32_t texture_ = 0;
    int32_t textureWidth_ = 0;   // texels
    int32_t textureHeight_ = 0;  // texels
    bool frameReady_ = false;
    bool sixteenBit_ = false;
    bool halfResolution_ = false;
    // The texels of one frame laid out at the texture width, handed to GL in one upload.
    std::vector<uint8_t> staging_;
};
