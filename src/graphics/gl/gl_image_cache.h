// GLImageCache: a render target as a texture with a framebuffer object. Texel row 0 holds the
// picture's top row, as the 2D vertex shader draws it, so the target is drawn back as an image
// with v = 0 at the top. Sizes are rounded up to powers of two (square where the device wants
// square textures); callers' texture coordinates rely on GetWidth/GetHeight, not on the size
// they asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image_cache.h"

class GLImageCache : public ImageCache {
public:
    // Format codes the log lines name, by bits per pixel.
    static constexpr uint32_t kFormatRGB24 = 20;
    static constexpr uint32_t kFormatARGB32 = 21;
    static constexpr uint32_t kFormatRGB565 = 23;
    static constexpr uint32_t kFormatAlpha8 = 28;

    GLImageCache();
    ~GLImageCache() override;

    bool Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override;
    void Clear(uint32_t argb) override;
    bool BeginRender() override;
    void EndRender() override;
    void ReleaseDeviceObjects() override;
    bool Recreate() override;
    bool StoreBuffer() override;
    bool RestoreBuffer() override;
    bool FromBackBuffer() override;
    std::unique_ptr<uint32_t[]> ReadPixels() override;
    void Blur(const int32_t* table, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor) override;
    void ProcessPixels(PixelCallback callback, void* user) override;
    void Bind(int32_t stage) override;
    void ScaleUV(math::Vec2& out, const math::Vec2& in) override;
    uint64_t GetMemorySize() override;
    bool SaveToFile(const std::string& path, const std::string& extension) override;

    uint32_t GetTexture() const { return texture_; }
    uint32_t GetFramebuffer() const { return framebuffer_; }
    uint32_t GetFormat() const { return format_; }
    float GetUVFactor() const { return uvFactor_; }
    bool IsRendering() const { return rendering_; }

    // Size a request is given: powers of two, square when asked, at most maxSide (0: no limit).
    static void RoundSize(uint32_t& width, uint32_t& height, bool square, uint32_t maxSide);
    // Targets made so far in this process (numbers them in log lines).
    static uint32_t GetCreatedCount();

private:
    bool ReadRows(std::vector<uint32_t>& pixels);
    bool WriteRows(const uint32_t* pixels);

    uint32_t framebuffer_ = 0;
    uint32_t texture_ = 0;
    uint32_t format_ = kFormatARGB32;
    int32_t savedOffsetX_ = 0;
    int32_t savedOffsetY_ = 0;
    float uvFactor_ = 1.0f;
    uint32_t number_ = 0;
    bool rendering_ = false;
    // What BeginRender found bound, given back by EndRender.
    int32_t previousFramebuffer_ = 0;
    int32_t previousViewport_[4] = {0, 0, 0, 0};
    bool hadViewport_ = false;
};

// The pool the GL device owns: its targets are GLImageCache objects.
class GLCachePool : public ImageCachePool {
public:
    std::unique_ptr<ImageCache> CreateTarget() override { return std::make_unique<GLImageCache>(); }
};
