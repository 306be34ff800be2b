// The glyph-cache texture of a FreeType font on GL. The texels live in memory as 0xAARRGGBB
// words (so they survive a device reset, and the font writes them between StartTextureCache and
// EndTextureCache); EndTextureCache uploads the part that uploads marked. CreateTexture only
// takes the size: the texels and the texture are made at the first glyph, bind or batch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/font_texture.h"

class Graphics;

class GLFontTexture : public FontTexture {
public:
    // graphics: null takes Graphics::GetInstance() when it is needed.
    explicit GLFontTexture(const std::string& name, Graphics* graphics = nullptr);
    ~GLFontTexture() override;

    void BindTexture() override;
    bool CreateTexture() override;
    bool ReleaseTexture() override;
    bool StartTextureCache() override;
    bool EndTextureCache() override;
    bool CopyGlyph(const GlyphCell& cell, const uint16_t* pixels, int32_t width, int32_t rows, int32_t leftOffset,
                   int32_t topOffset) override;
    bool Resize(int32_t width, int32_t height) override;
    int32_t GetMaxSize() const override;

    // 0 until the texture is made (see above).
    uint32_t GetTexture() const { return texture_; }
    // Created, and not made yet.
    bool IsPending() const { return pending_; }
    bool IsLocked() const { return lockedBits_ != nullptr; }
    // Row length of the texels in bytes.
    int32_t GetPitch() const { return pitch_; }
    // The texels as the card will have them after the next upload, rows top first.
    const std::vector<uint32_t>& GetTexels() const { return texels_; }

private:
    Graphics* Owner() const;
    // Makes a texture that CreateTexture only sized; true when the texture exists.
    bool MakePendingTexture();
    void MarkDirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void Upload();

    Graphics* graphics_ = nullptr;
    uint32_t texture_ = 0;
    bool pending_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> texels_;
    uint32_t* lockedBits_ = nullptr;
    int32_t pitch_ = 0;
    // The part to upload: empty when x0 >= x1.
    int32_t dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0;
};
