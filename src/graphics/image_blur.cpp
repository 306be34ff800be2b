#include "graphics/image_blur.h"

#include <algorithm>
#include <array>
#include <vector>

#include "graphics/image_cache.h"

namespace vfx {

namespace {

struct BlurJob {
    BlurParams params;
};

void BlurCallback(uint32_t* pixels, uint32_t width, uint32_t height, void* user)
{
    BoxBlurPixels(pixels, width, height, static_cast<const BlurJob*>(user)->params);
}

// Blue, green, red, alpha sums of at most a row of pixels.
using Channels = std::array<uint32_t, 4>;

} // namespace

void BlurImage(ImageCache* image, const int32_t* kernel, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor,
               std::optional<BlurRegion> region)
{
    if (!image || !kernel || kernelWidth <= 0 || kernelHeight <= 0) return;
    BlurJob job;
    job.params.kernel = kernel;
    job.params.kernelWidth = kernelWidth;
    job.params.kernelHeight = kernelHeight;
    job.params.divisor = divisor;
    job.params.region = region.value_or(BlurRegion{});
    image->ProcessPixels(&BlurCallback, &job);
}

void BoxBlurPixels(uint32_t* pixels, uint32_t width, uint32_t height, const BlurParams& params)
{
    if (!pixels || !params.kernel || params.kernelWidth <= 0 || params.kernelHeight <= 0) return;
    if (width == 0 || height == 0) return;

    const uint32_t x0 = std::min(params.region.x0, width - 1);
    const uint32_t x1 = std::min(params.region.x1, width - 1);
    const uint32_t y0 = std::min(params.region.y0, height - 1);
    const uint32_t y1 = std::min(params.region.y1, height - 1);
    if (x0 > x1 || y0 > y1) return;

    const int64_t hw = params.kernelWidth / 2;
    const int64_t cw = params.kernelWidth - hw;
    const int64_t hh = params.kernelHeight / 2;
    const int64_t ch = params.kernelHeight - hh;

    int64_t divisor = params.divisor;
    if (divisor < 1) {
        divisor = 0;
        const int64_t n = static_cast<int64_t>(params.kernelWidth) * params.kernelHeight;
        for (int64_t i = 0; i < n; ++i) divisor += params.kernel[i];
        if (divisor < 1) divisor = 1;
    }
    // The reciprocal in single precision; the product with a channel sum is exact in double.
    const double reciprocal = static_cast<double>(1.0f / static_cast<float>(divisor));

    const auto w = static_cast<int64_t>(width);
    const auto h = static_cast<int64_t>(height);
    const int64_t cols = static_cast<int64_t>(x1) - x0 + 1;
    // The window's sum is the sum of its rows' sums (pixels outside the image count nothing), so
    // the rows are summed first, through a running total of each row: every output pixel still
    // sees the unblurred picture, and a 10 x 10 window costs about 10 reads a channel, not 100.
    const int64_t rowFrom = std::max<int64_t>(0, static_cast<int64_t>(y0) - hh);
    const int64_t rowTo = std::min<int64_t>(h, static_cast<int64_t>(y1) + ch);
    std::vector<Channels> rowSums(static_cast<size_t>((rowTo - rowFrom) * cols));
    std::vector<Channels> running(static_cast<size_t>(w + 1));
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y * w);
        running[0] = Channels{};
        for (int64_t x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const Channels& before = running[static_cast<size_t>(x)];
            running[static_cast<size_t>(x + 1)] = {before[0] + (p & 0xFFu), before[1] + ((p >> 8) & 0xFFu),
                                                   before[2] + ((p >> 16) & 0xFFu), before[3] + (p >> 24)};
        }
        Channels* out = rowSums.data() + static_cast<size_t>((y - rowFrom) * cols);
        for (int64_t x = x0; x <= static_cast<int64_t>(x1); ++x) {
            const Channels& to = running[static_cast<size_t>(std::min<int64_t>(w, x + cw))];
            const Channels& from = running[static_cast<size_t>(std::max<int64_t>(0, x - hw))];
            for (size_t c = 0; c < 4; ++c) out[x - x0][c] = to[c] - from[c];
        }
    }

    for (int64_t y = y0; y <= static_cast<int64_t>(y1); ++y) {
        const int64_t windowFrom = std::max<int64_t>(0, y - hh);
        const int64_t windowTo = std::min<int64_t>(h, y + ch);
        for (int64_t x = x0; x <= static_cast<int64_t>(x1); ++x) {
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int64_t sy = windowFrom; sy < windowTo; ++sy) {
                const Channels& part = rowSums[static_cast<size_t>((sy - rowFrom) * cols + (x - x0))];
                for (size_t c = 0; c < 4; ++c) sum[c] += part[c];
            }
            uint32_t out = 0;
            for (size_t c = 0; c < 4; ++c) {
                const double value = static_cast<double>(sum[c]) * reciprocal;
                // A small explicit divisor would wrap the channel to its low bits, turning a
                // bright picture dark; it saturates instead.
                const uint32_t channel = value >= 255.0 ? 255u : static_cast<uint32_t>(value);
                out |= channel << (8 * c);
            }
            pixels[static_cast<size_t>(y * w + x)] = out;
        }
    }
}

} // namespace vfx
