// Glyph textures and off-screen targets in memory, for benchmarks that measure the engine's own
// work on text and render targets without a card: glyphs are rasterised by FreeType and
// converted into texels as on the card, and pixel passes run over the target's pixels on the CPU
// as on the card's read-back; only the uploads and transfers are left out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/font_texture.h"
#include "graphics/image_cache.h"

namespace benchgfx {

// The glyph texture in memory: glyphs are rasterised by FreeType and converted into texels as on
// the card, only the upload is left out.
class MemoryFontTexture : public FontTexture {
public:
    using FontTexture::FontTexture;
    void BindTexture() override {}
    bool CreateTexture() override
    {
        texels_.assign(static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight), 0u);
        return true;
    }
    bool ReleaseTexture() override
    {
        texels_.clear();
        return true;
    }
    bool StartTextureCache() override { return true; }
    bool EndTextureCache() override { return true; }
    bool CopyGlyph(const GlyphCell& cell, const uint16_t* pixels, int32_t width, int32_t rows, int32_t leftOffset,
                   int32_t topOffset) override
    {
        if (texels_.empty()) CreateTexture();
        gfx::WriteGlyphTexels(texels_.data(), textureWidth, textureWidth, textureHeight, cell, baselineOffset, pixels,
                              width, rows, leftOffset, topOffset, false);
        return true;
    }
    bool Resize(int32_t width, int32_t height) override
    {
        std::vector<uint32_t> resized(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
        for (int32_t y = 0; y < std::min(height, textureHeight) && !texels_.empty(); ++y) {
            for (int32_t x = 0; x < std::min(width, textureWidth); ++x) {
                resized[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    texels_[static_cast<size_t>(y) * static_cast<size_t>(textureWidth) + static_cast<size_t>(x)];
            }
        }
        texels_ = std::move(resized);
        textureWidth = width;
        textureHeight = height;
        return true;
    }
    int32_t GetMaxSize() const override { return 4096; }

private:
    std::vector<uint32_t> texels_;
};

// An off-screen target in memory: the pixel passes (the glow's blur) run over its pixels on
// the CPU as on the card's read-back, only the transfers are left out.
class MemoryImageCache : public ImageCache {
public:
    bool Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override
    {
        width_ = width;
        height_ = height;
        bitsPerPixel_ = bitsPerPixel;
        pixels_.assign(static_cast<size_t>(width) * height, 0u);
        return true;
    }
    void Clear(uint32_t argb) override { std::fill(pixels_.begin(), pixels_.end(), argb); }
    void ReleaseDeviceObjects() override {}
    bool Recreate() override { return true; }
    void Bind(int32_t) override {}
    void ProcessPixels(PixelCallback callback, void* user) override
    {
        if (callback && bitsPerPixel_ == 32 && !pixels_.empty()) callback(pixels_.data(), width_, height_, user);
    }

private:
    std::vector<uint32_t> pixels_;
};

class MemoryCachePool : public ImageCachePool {
public:
    std::unique_ptr<ImageCache> CreateTarget() override { return std::make_unique<MemoryImageCache>(); }
};

} // namespace benchgfx
