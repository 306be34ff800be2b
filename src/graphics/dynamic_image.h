// DynamicImage: an image whose texture the program fills from memory (movie frames, pictures
// built at run time). Every dynamic image is listed in a process-wide registry so that device
// loss can release all their textures at once.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/image.h"

class DynamicImage : public Image {
public:
    static constexpr uint32_t kTag = 0x64796E78u;

    // width, height in pixels; bitsPerPixel 16 (5-6-5 RGB), 24 (RGB) or anything else 32 (ARGB).
    DynamicImage(uint16_t width, uint16_t height, uint16_t bitsPerPixel);
    ~DynamicImage() override;

    // Makes the texture, then loads the plain image by the name "dynamic": no loader knows that
    // name, so no surface is taken and the result is false; the texture stays.
    bool Load(const std::string& name) override;
    // Binds the texture when there is one (an empty stage otherwise); always true.
    bool Bind(int32_t stage) override;
    bool Tick() override { return false; }

    virtual uint32_t GetTag() const { return kTag; }
    // Copies width x height tightly packed 32-bit 0xAARRGGBB pixels into the texture, whatever
    // its depth; false without a texture or when the copy fails.
    virtual bool Upload(const uint32_t* pixels);
    virtual void ReleaseTexture() {}
    // After a device reset: when the device is usable, the texture is made again.
    virtual void Restore();
    virtual bool HasTexture() const { return true; }
    virtual bool CreateTexture() { return false; }

    uint16_t GetBitsPerPixel() const { return bitsPerPixel_; }

    // Every registered image releases its texture (device loss).
    static void ReleaseAllTextures();
    static const std::vector<DynamicImage*>& GetRegistry();

protected:
    uint16_t bitsPerPixel_;
};
