/*
 * Blurs a rectangle of an image by replacing each pixel with the sum of its surrounding window
 * divided by a common divisor. BlurImage packs its arguments into a job and hands it to the image,
 * whose pixel callback passes it on to BoxBlurPixels. All pixels in the window count equally; the
 * kernel gives the window's size and, through its sum, the default divisor.
 */
#include "scene/vfx/vfx_blur.h"

#include <algorithm>
#include <vector>

#include "graphics/image_cache.h"

namespace vfx {

namespace {

// Carries the parameters through the callback's untyped pointer. It lives on BlurImage's stack, so
// the callback must not run after ProcessPixels has returned.
struct VFXBlurJob {
    BlurParams params;
};

void VFXBlurCallback(uint32_t* pixels, uint32_t width, uint32_t height, void* user)
{
    BoxBlurPixels(pixels, width, height, static_cast<const VFXBlurJob*>(user)->params);
}

} // namespace

void BlurImage(ImageCache* image, const int32_t* kernel, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor,
               std::optional<BlurRegion> region)
{
    if (!image || !kernel || kernelWidth <= 0 || kernelHeight <= 0) return;
    VFXBlurJob job;
    job.params.kernel = kernel;
    job.params.kernelWidth = kernelWidth;
    job.params.kernelHeight = kernelHeight;
    job.params.divisor = divisor;
    job.params.region = region.value_or(BlurRegion{});
    image->ProcessPixels(&VFXBlurCallback, &job);
}

void BoxBlurPixels(uint32_t* pixels, uint32_t width, uint32_t height, const BlurParams& params)
{
    if (!pixels || !params.kernel || params.kernelWidth <= 0 || params.kernelHeight <= 0) return;
    if (width == 0 || height == 0) return;

    // Both corners are inclusive: at width 100, columns 90 to 500 become 90 to 99. The zero-size
    // check above keeps width - 1 from wrapping.
    const uint32_t x0 = std::min(params.region.x0, width - 1);
    const uint32_t x1 = std::min(params.region.x1, width - 1);
    const uint32_t y0 = std::min(params.region.y0, height - 1);
    const uint32_t y1 = std::min(params.region.y1, height - 1);
    if (x0 > x1 || y0 > y1) return;

    // Splits the window around the pixel: width 3 covers x - 1 to x + 1, and width 4 covers x - 2
    // to x + 1, with the extra column on the left.
    const int64_t hw = params.kernelWidth / 2;
    const int64_t cw = params.kernelWidth - hw;
    const int64_t hh = params.kernelHeight / 2;
    const int64_t ch = params.kernelHeight - hh;

    int64_t divisor = params.divisor;
    // Without a positive divisor the kernel's sum is used, so a 3 by 3 kernel of ones gives 9. The
    // final minimum of 1 prevents division by zero.
    if (divisor < 1) {
        divisor = 0;
        const int64_t n = static_cast<int64_t>(params.kernelWidth) * params.kernelHeight;
        for (int64_t i = 0; i < n; ++i) divisor += params.kernel[i];
        if (divisor < 1) divisor = 1;
    }
    // The reciprocal in single precision; the product with a channel sum is exact in double.
    const double reciprocal = static_cast<double>(1.0f / static_cast<float>(divisor));

    // Every output pixel reads the unblurred picture.
    const std::vector<uint32_t> source(pixels, pixels + static_cast<size_t>(width) * height);
    const auto w = static_cast<int64_t>(width);
    const auto h = static_cast<int64_t>(height);
    for (int64_t y = y0; y <= static_cast<int64_t>(y1); ++y) {
        // Signed arithmetic lets y - hh go below zero at the top edge before it is clamped.
        const int64_t rowFrom = std::max<int64_t>(0, y - hh);
        const int64_t rowTo = std::min<int64_t>(h, y + ch);
        for (int64_t x = x0; x <= static_cast<int64_t>(x1); ++x) {
            const int64_t colFrom = std::max<int64_t>(0, x - hw);
            const int64_t colTo = std::min<int64_t>(w, x + cw);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int64_t sy = rowFrom; sy < rowTo; ++sy) {
                const uint32_t* row = source.data() + static_cast<size_t>(sy * w);
                for (int64_t sx = colFrom; sx < colTo; ++sx) {
                    const uint32_t p = row[sx];
                    sum[0] += p & 0xFFu;
                    sum[1] += (p >> 8) & 0xFFu;
                    sum[2] += (p >> 16) & 0xFFu;
                    sum[3] += p >> 24;
                }
            }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                // The fraction is cut off, not rounded: a sum of 1000 with divisor 9 gives 111.
                const double value = static_cast<double>(sum[c]) * reciprocal;
                // A small explicit divisor would wrap the channel; it saturates instead.
                const uint32_t channel = value >= 255.0 ? 255u : static_cast<uint32_t>(value);
                out |= channel << (8 * c);
            }
            pixels[static_cast<size_t>(y * w + x)] = out;
        }
    }
}

} // namespace vfx
