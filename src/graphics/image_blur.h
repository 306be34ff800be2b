// Box blur of a rectangle of a 32-bit image, on a CPU copy of its pixels: the glow of the
// floating texts and the image cache's blur. The kernel's size sets the window; its values act
// only through the default divisor (their sum).
#pragma once

#include <cstdint>
#include <optional>

class ImageCache;

namespace vfx {

// Inclusive pixel bounds; an end of kBlurLast means the last column or row.
inline constexpr uint32_t kBlurLast = 0xFFFFFFFFu;

struct BlurRegion {
    uint32_t x0 = 0;
    uint32_t x1 = kBlurLast;
    uint32_t y0 = 0;
    uint32_t y1 = kBlurLast;
};

struct BlurParams {
    const int32_t* kernel = nullptr;  // kernelWidth x kernelHeight values, row-major
    int32_t kernelWidth = 0;
    int32_t kernelHeight = 0;
    // Below 1: the sum of the kernel (at least 1).
    int32_t divisor = 0;
    BlurRegion region;
};

// Blurs the region of the image in place through the image's pixel processing (32-bit images
// only). Nothing happens without an image or a kernel, or with a kernel side of 0 or below.
// No region: the whole image.
void BlurImage(ImageCache* image, const int32_t* kernel, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor,
               std::optional<BlurRegion> region = std::nullopt);

// The blur on packed 0xAARRGGBB rows of width pixels. Each pixel becomes the sum of the window
// (kernel width x height, left and above of centre for even sides) over the pixels inside the
// image, times 1 / divisor in single precision, truncated: the edges fade. A channel over 255 (a
// small explicit divisor) is clamped to 255.
void BoxBlurPixels(uint32_t* pixels, uint32_t width, uint32_t height, const BlurParams& params);

} // namespace vfx
