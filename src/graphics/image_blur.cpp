#include "graphics/image_blur.h"

#include <algorithm>
#include <vector>

#include "graphics/image_cache.h"

namespace vfx {

namespace {

struct BlurJob {
    const int32_t* table;
    int32_t kernelWidth;
    int32_t kernelHeight;
    int32_t divisor;
    const BlurRect* rect;
};

void BlurCallback(uint32_t* pixels, uint32_t width, uint32_t height, void* user)
{
    const auto* job = static_cast<const BlurJob*>(user);
    BlurPixels(pixels, width, height, job->table, job->kernelWidth, job->kernelHeight, job->divisor, job->rect);
}

} // namespace

void BlurPixels(uint32_t* pixels, uint32_t width, uint32_t height, const int32_t* table, int32_t kernelWidth,
                int32_t kernelHeight, int32_t divisor, const BlurRect* rect)
{
    if (!pixels || !table || kernelWidth <= 0 || kernelHeight <= 0 || width == 0 || height == 0) return;
    int64_t div = divisor;
    if (div < 1) {
        div = 0;
        for (int32_t i = 0; i < kernelWidth * kernelHeight; ++i) div += table[i];
        if (div < 1) div = 1;
    }
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    int32_t x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (rect) {
        x0 = std::clamp(rect->x, 0, w);
        y0 = std::clamp(rect->y, 0, h);
        x1 = std::clamp(rect->x + rect->width, x0, w);
        y1 = std::clamp(rect->y + rect->height, y0, h);
    }
    // Every output pixel reads the unblurred picture.
    const std::vector<uint32_t> source(pixels, pixels + static_cast<size_t>(width) * height);
    const int32_t halfW = kernelWidth / 2;
    const int32_t halfH = kernelHeight / 2;
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            int64_t sum[4] = {0, 0, 0, 0};
            for (int32_t ky = 0; ky < kernelHeight; ++ky) {
                const int32_t sy = std::clamp(y + ky - halfH, 0, h - 1);
                for (int32_t kx = 0; kx < kernelWidth; ++kx) {
                    const int32_t sx = std::clamp(x + kx - halfW, 0, w - 1);
                    const uint32_t p = source[static_cast<size_t>(sy) * width + static_cast<size_t>(sx)];
                    const int64_t weight = table[ky * kernelWidth + kx];
                    for (int c = 0; c < 4; ++c) sum[c] += weight * ((p >> (8 * c)) & 0xFFu);
                }
            }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                const int64_t v = std::clamp<int64_t>(sum[c] / div, 0, 255);
                out |= static_cast<uint32_t>(v) << (8 * c);
            }
            pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = out;
        }
    }
}

void BlurImage(ImageCache* image, const int32_t* table, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor,
               const BlurRect* rect)
{
    if (!image || !table || kernelWidth <= 0 || kernelHeight <= 0) return;
    BlurJob job{table, kernelWidth, kernelHeight, divisor, rect};
    image->ProcessPixels(&BlurCallback, &job);
}

} // namespace vfx
