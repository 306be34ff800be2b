// GLDynamicImage: a DynamicImage over a GL texture of its own. Pixels arrive as 32-bit
// 0xAARRGGBB words and GL converts them to the texture's format (5-6-5, RGB or RGBA).
#pragma once

#include <cstdint>

#include "graphics/dynamic_image.h"

class GLDynamicImage : public DynamicImage {
public:
    GLDynamicImage(uint16_t width, uint16_t height, uint16_t bitsPerPixel);
    ~GLDynamicImage() override;

    bool Bind(int32_t stage) override;
    bool Upload(const uint32_t* pixels) override;
    void ReleaseTexture() override;
    bool HasTexture() const override { return texture_ != 0; }
    // A zeroed texture of the image's size; false (logged) when GL cannot make it.
    bool CreateTexture() override;

    uint32_t GetTexture() const { return texture_; }

private:
    uint32_t texture_ = 0;
};
