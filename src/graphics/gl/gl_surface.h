// GLSurface: the Surface over a GL texture. Files are decoded by our own decoders; DXT data goes
// to the card as it is when it takes S3TC, and is decoded on the CPU otherwise. Texel row 0 is
// the top of the picture, so a 2D vertex's v = 0 samples the top as the drawing code expects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/image_decoders.h"
#include "graphics/surface.h"

class GLSurface : public Surface {
public:
    GLSurface();
    ~GLSurface() override;

    // Releases the texture first; a kept surface stays unless the device is busy, and then goes
    // completely.
    void Unload() override;
    bool Bind(int32_t stage) override;
    std::unique_ptr<uint32_t[]> ReadPixels() override;
    std::unique_ptr<float[]> ReadPixelsFloat() override;
    // Bytes of the texture as the card holds it, every level and face, by kind: compressed
    // (DXT), uncompressed (32-bit); nothing is palettised here. Total is their sum.
    void GetMemoryUsage(uint32_t& total, uint32_t& first, uint32_t& second, uint32_t& third) override;
    // "tga", "jpg", "dds", "bmp" (any case) or else PNG.
    bool SaveToFile(const std::string& path, const std::string& extension) override;
    // Decodes the file's bytes into the texture. Running out of memory fails this picture only
    // (logged, state failed).
    void InitTexture() override;

    // The factory the resource manager calls for every registered extension.
    static res::TVLResourceFile* Create();
    // Once per process: the loaders for "jpg", "tga", "bmp", "dds" and "png".
    static void RegisterFormats();
    // Tests only: allow RegisterFormats to run again.
    static void ResetRegistrationForTests();
    // Whether DXT data is uploaded compressed (the card takes S3TC); tests can force the CPU path.
    static bool CardTakesDxt();
    static void ForceCpuDxtForTests(bool on);

    // A surface for bytes that arrive in memory: name "FROM_MEMORY", type "MEMORY", no path;
    // the bytes are copied; state 2. The caller then makes the texture (InitTexture).
    void InitFromMemory(const uint8_t* bytes, uint32_t size);

    uint32_t GetTexture() const { return texture_; }
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
    uint32_t GetTarget() const;
    // Mip levels the texture holds (1 without mipmaps).
    uint32_t GetLevelCount() const { return levels_; }
    // The format the texels are stored in on the card: a DXT SourceFormat, or 21 for 32-bit.
    uint32_t GetStoredFormat() const { return storedFormat_; }

private:
    void ReleaseTexture();
    void BuildTexture();
    bool MakeTexture(gfx::DecodedImage& image, bool wantMips, bool generateMips, std::string& error);
    bool ReadLevel(uint32_t face, uint32_t level, std::vector<uint8_t>& rgba);
    void Fail(const std::string& reason);

    uint32_t texture_ = 0;
    uint32_t levels_ = 0;
    uint32_t storedFormat_ = 0;
};
