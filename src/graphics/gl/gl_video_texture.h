// GLTheora: the video stream image over a GL texture. Each decoded frame arrives as its Y', Cb
// and Cr planes; they go to the card as three one-channel textures, and one shader pass through
// a framebuffer object turns them (Rec. 601, video range) into the stream's RGB texture, so
// every drawing path samples an ordinary texture. The pass also makes the 5-6-5 texture of
// 16-bit displays, keeps every second pixel when texture memory is short, and turns the grey
// matte in the right half of videos that carry their alpha beside the colour into alpha.
#pragma once

#include <cstdint>

#include "graphics/theora_stream.h"

namespace gfx {

// One 0xAARRGGBB pixel as a 5-6-5 RGB texel.
inline uint16_t ConvertPixelTo565(uint32_t c)
{
    return static_cast<uint16_t>(((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
}

// The smallest power of two from 2 up that is at least n (0 when none fits in 31 bits).
uint32_t PowerOfTwoAtLeast(uint32_t n);

// One video-range Rec. 601 Y'CbCr sample as an opaque 0xFFRRGGBB pixel: what the conversion
// pass computes, on the CPU.
uint32_t ConvertYCbCrToARGB(uint8_t y, uint8_t cb, uint8_t cr);
// A video-range luma sample of a grey matte as an alpha value 0..255.
uint8_t ConvertMatteToAlpha(uint8_t y);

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
    // Texture, frame and a finished conversion of it are all present.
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
    // The conversion program and its empty vertex array, made once per stream.
    bool EnsureProgram();
    // The three plane textures at the frame's plane sizes, filled with its samples.
    bool UploadPlanes(const VideoFrame& frame);
    void ReleaseProgram();

    uint32_t texture_ = 0;
    uint32_t framebuffer_ = 0;
    int32_t textureWidth_ = 0;   // texels
    int32_t textureHeight_ = 0;  // texels
    bool frameReady_ = false;
    bool sixteenBit_ = false;
    bool halfResolution_ = false;

    uint32_t planeTextures_[3] = {0, 0, 0};
    uint32_t planeWidths_[3] = {0, 0, 0};
    uint32_t planeHeights_[3] = {0, 0, 0};
    uint32_t program_ = 0;
    uint32_t vertexArray_ = 0;
    bool programFailed_ = false;
    int32_t uniformPicture_ = -1;
    int32_t uniformStep_ = -1;
    int32_t uniformChromaShift_ = -1;
    int32_t uniformMatteX_ = -1;
};
