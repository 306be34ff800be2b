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

// All weights equal: the 2D sum is the sum of row sums, so two 1D passes give the very same
// result at a fraction of the reads (a 10 x 10 glow reads 20 pixels a channel, not 100).
void BoxBlurPixels(uint32_t* pixels, int32_t w, int32_t h, int64_t weight, int32_t kernelWidth, int32_t kernelHeight,
                   int64_t div, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t halfW = kernelWidth / 2;
    const int32_t halfH = kernelHeight / 2;
    // Rows the vertical pass reads: the rectangle's, widened by the kernel and clamped.
    const int32_t r0 = std::max(0, y0 - halfH);
    const int32_t r1 = std::min(h, y1 - 1 - halfH + kernelHeight);
    const int32_t cols = x1 - x0;
    std::vector<int32_t> rows(static_cast<size_t>(r1 - r0) * static_cast<size_t>(cols) * 4u, 0);
    for (int32_t y = r0; y < r1; ++y) {
        const uint32_t* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(w);
        int32_t* out = rows.data() + static_cast<size_t>(y - r0) * static_cast<size_t>(cols) * 4u;
        for (int32_t x = x0; x < x1; ++x) {
            int32_t sum[4] = {0, 0, 0, 0};
            for (int32_t kx = 0; kx < kernelWidth; ++kx) {
                const uint32_t p = line[std::clamp(x + kx - halfW, 0, w - 1)];
                for (int c = 0; c < 4; ++c) sum[c] += static_cast<int32_t>((p >> (8 * c)) & 0xFFu);
            }
            for (int c = 0; c < 4; ++c) out[(x - x0) * 4 + c] = sum[c];
        }
    }
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            int64_t sum[4] = {0, 0, 0, 0};
            for (int32_t ky = 0; ky < kernelHeight; ++ky) {
                const int32_t sy = std::clamp(y + ky - halfH, 0, h - 1);
                const int32_t* in = rows.data() + (static_cast<size_t>(sy - r0) * static_cast<size_t>(cols) +
                                                   static_cast<size_t>(x - x0)) * 4u;
                for (int c = 0; c < 4; ++c) sum[c] += in[c];
            }
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                const int64_t v = std::clamp<int64_t>(sum[c] * weight / div, 0, 255);
                out |= static_cast<uint32_t>(v) << (8 * c);
            }
            pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = out;
        }
    }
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
    if (x0 >= x1 || y0 >= y1) return;
    const int64_t count = static_cast<int64_t>(kernelWidth) * kernelHeight;
    if (std::all_of(table, table + count, [&](int32_t weight) { return weight == table[0]; })) {
        BoxBlurPixels(pixels, w, h, table[0], kernelWidth, kernelHeight, div, x0, y0, x1, y1);
        return;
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
