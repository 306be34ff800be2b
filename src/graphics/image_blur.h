// Box blur of a render target's pixels, for effects that soften what they rendered.
#pragma once

#include <cstdint>

class ImageCache;

namespace vfx {

// A part of an image in pixels.
struct BlurRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Each channel of every pixel in the rectangle (the whole image without one) becomes the sum of
// the kernel's weights (table: kernelHeight rows of kernelWidth integers) times the pixels
// around it, divided by the divisor; a divisor below 1 divides by the sum of the weights (at
// least 1). Pixels beyond the edges repeat the edge. Nothing happens without an image or a
// table, or with a kernel size of 0 or below. Works through ImageCache::ProcessPixels, so only
// on 32-bit targets.
void BlurImage(ImageCache* image, const int32_t* table, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor,
               const BlurRect* rect);

// The same on a tightly packed array of ARGB pixels.
void BlurPixels(uint32_t* pixels, uint32_t width, uint32_t height, const int32_t* table, int32_t kernelWidth,
                int32_t kernelHeight, int32_t divisor, const BlurRect* rect);

} // namespace vfx
