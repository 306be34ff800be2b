// Image blur: the box window with its reciprocal rounding, fading at the borders, regions,
// even kernel sizes, the divisor and its clamp, the call through a render target, and the
// row-sum route against a window summed pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/image_cache.h"
#include "graphics/image_blur.h"

namespace {

// A target whose pixels live in memory; 32-bit only, as the device's pixel processing.
class VFXBlurTarget : public ImageCache {
public:
    VFXBlurTarget(uint32_t width, uint32_t height, uint32_t bits, uint32_t fill)
    {
        Create(width, height, bits);
        pixels.assign(static_cast<size_t>(width) * height, fill);
    }
    bool Create(uint32_t width, uint32_t height, uint32_t bits) override
    {
        width_ = width;
        height_ = height;
        bitsPerPixel_ = bits;
        return true;
    }
    void Clear(uint32_t) override {}
    void ReleaseDeviceObjects() override {}
    bool Recreate() override { return true; }
    void Bind(int32_t) override {}
    void ProcessPixels(PixelCallback callback, void* user) override
    {
        ++processed;
        if (bitsPerPixel_ == 32) callback(pixels.data(), width_, height_, user);
    }
    std::vector<uint32_t> pixels;
    int processed = 0;
};

struct VFXBlurImage {
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;
    VFXBlurImage(uint32_t w, uint32_t h, uint32_t fill) : width(w), height(h), pixels(size_t{w} * h, fill) {}
    uint32_t& At(uint32_t x, uint32_t y) { return pixels[size_t{y} * width + x]; }
};

vfx::BlurParams VFXBlurOnes(const std::vector<int32_t>& kernel, int32_t w, int32_t h, int32_t divisor = 0)
{
    vfx::BlurParams params;
    params.kernel = kernel.data();
    params.kernelWidth = w;
    params.kernelHeight = h;
    params.divisor = divisor;
    return params;
}

TEST(VFXBlurTest, TenByTenOnesOnWhiteTruncatesInsideAndFadesAtTheBorders)
{
    const std::vector<int32_t> ones(100, 1);
    VFXBlurImage image(20, 20, 0xFFFFFFFFu);
    vfx::BoxBlurPixels(image.pixels.data(), image.width, image.height, VFXBlurOnes(ones, 10, 10));
    // 25500 x single-precision 1/100 lies just below 255.
    EXPECT_EQ(image.At(10, 10), 0xFEFEFEFEu);
    // The window is x - 5 .. x + 4: full from column 5 to 15.
    EXPECT_EQ(image.At(5, 5), 0xFEFEFEFEu);
    EXPECT_EQ(image.At(15, 15), 0xFEFEFEFEu);
    EXPECT_LT(image.At(4, 10) & 0xFFu, 0xFEu);
    EXPECT_LT(image.At(10, 16) & 0xFFu, 0xFEu);
    // The corner sums 5 x 5 pixels against the full divisor: 6375 / 100 -> 63.
    EXPECT_EQ(image.At(0, 0), 0x3F3F3F3Fu);
}

TEST(VFXBlurTest, WindowDivisorAndRegionCases)
{
    struct Case {
        const char* name;
        std::vector<int32_t> kernel;
        int32_t kernelWidth, kernelHeight, divisor;
        vfx::BlurRegion region;
        std::vector<uint32_t> in;   // one row
        std::vector<uint32_t> out;
    };
    const vfx::BlurRegion all;
    const std::vector<Case> cases = {
        // Width 2: columns x - 1 and x.
        {"even kernel looks left", {1, 1}, 2, 1, 0, all, {0, 0x80, 0, 0}, {0, 0x40, 0x40, 0}},
        // The values count only through their sum: a box of 3 divided by 5.
        {"values set the divisor only", {5, 0, 0}, 3, 1, 0, all, {0x0A, 0x0A, 0x0A}, {0x04, 0x06, 0x04}},
        {"zero sum divides by one", {0, 0, 0}, 3, 1, 0, all, {0, 0x10, 0}, {0x10, 0x10, 0x10}},
        {"one-pixel region", {1, 1, 1}, 3, 1, 0, {2, 2, 0, 0}, {0x30, 0x30, 0x90, 0x30}, {0x30, 0x30, 0x50, 0x30}},
        {"region ends past the image", {1, 1, 1}, 3, 1, 0, {2, 50, 0, 50}, {0x30, 0, 0x60, 0x30},
         {0x30, 0, 0x30, 0x30}},
        {"region start after its end", {1, 1, 1}, 3, 1, 0, {3, 1, 0, 0}, {0x30, 0, 0x60, 0}, {0x30, 0, 0x60, 0}},
        {"zero kernel width", {1}, 0, 1, 0, all, {0x30, 0}, {0x30, 0}},
        {"negative kernel height", {1}, 1, -1, 0, all, {0x30, 0}, {0x30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels = c.in;
        vfx::BlurParams params = VFXBlurOnes(c.kernel, c.kernelWidth, c.kernelHeight, c.divisor);
        params.region = c.region;
        vfx::BoxBlurPixels(pixels.data(), static_cast<uint32_t>(pixels.size()), 1, params);
        EXPECT_EQ(pixels, c.out);
    }
}

TEST(VFXBlurTest, ThreeByThreeKeepsWhiteAndASmallDivisorSaturates)
{
    const std::vector<int32_t> ones(9, 1);
    struct Case {
        int32_t divisor;
        uint32_t inner;
    };
    // 1/9 in single precision lies above 1/9: 2295 x r is not below 255. Divisor 1 would wrap
    // 9 x 255 to 0xF7 in every channel; the channel saturates instead.
    for (const Case c : {Case{0, 0xFFFFFFFFu}, Case{9, 0xFFFFFFFFu}, Case{1, 0xFFFFFFFFu}, Case{2, 0xFFFFFFFFu}}) {
        VFXBlurImage image(5, 5, 0xFFFFFFFFu);
        vfx::BoxBlurPixels(image.pixels.data(), 5, 5, VFXBlurOnes(ones, 3, 3, c.divisor));
        EXPECT_EQ(image.At(2, 2), c.inner) << c.divisor;
    }
    // Saturation keeps the other channels' own values.
    VFXBlurImage mixed(3, 3, 0x40FF2000u);
    vfx::BoxBlurPixels(mixed.pixels.data(), 3, 3, VFXBlurOnes(ones, 3, 3, 4));
    EXPECT_EQ(mixed.At(1, 1), 0x90FF4800u);  // 9 x 0x40 / 4, 255, 9 x 0x20 / 4, 0
    // Every output reads the unblurred picture: a single dot spreads evenly.
    VFXBlurImage dot(3, 3, 0);
    dot.At(1, 1) = 0x00000090u;
    vfx::BoxBlurPixels(dot.pixels.data(), 3, 3, VFXBlurOnes(ones, 3, 3));
    for (uint32_t p : dot.pixels) EXPECT_EQ(p, 0x00000010u);
}

// The window summed pixel by pixel, as the blur is described: the row-sum route must give the
// very same pixels for odd, even and one-sided kernels, kernels larger than the image, regions
// and small divisors.
uint32_t VFXBlurReferencePixel(const std::vector<uint32_t>& in, int64_t w, int64_t h, int64_t x, int64_t y,
                               int64_t kw, int64_t kh, double reciprocal)
{
    uint64_t sum[4] = {0, 0, 0, 0};
    for (int64_t sy = y - kh / 2; sy < y - kh / 2 + kh; ++sy) {
        for (int64_t sx = x - kw / 2; sx < x - kw / 2 + kw; ++sx) {
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const uint32_t p = in[static_cast<size_t>(sy * w + sx)];
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFFu;
        }
    }
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const double v = static_cast<double>(sum[c]) * reciprocal;
        out |= (v >= 255.0 ? 255u : static_cast<uint32_t>(v)) << (8 * c);
    }
    return out;
}

TEST(VFXBlurTest, RowSumsGiveWhatTheWholeWindowGives)
{
    constexpr uint32_t kWidth = 37, kHeight = 23;
    std::vector<uint32_t> picture(kWidth * kHeight);
    uint32_t seed = 12345u;
    for (uint32_t& p : picture) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    struct Case {
        int32_t kw, kh, divisor;
        vfx::BlurRegion region;
    };
    const vfx::BlurRegion all;
    const Case cases[] = {
        {10, 10, 0, all}, {3, 3, 0, all}, {2, 1, 0, all}, {1, 1, 0, all}, {4, 7, 0, all},
        {1, 60, 0, all},                       // taller than the image
        {3, 3, 0, {3, 32, 20, vfx::kBlurLast}},  // runs past the bottom edge
        {10, 10, 0, {36, 36, 0, 0}},            // the top-right pixel alone
        {3, 3, 7, all},                        // saturates where 9 x 255 / 7 would pass 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kw << "x" << c.kh << " / " << c.divisor << " in " << c.region.x0
                                        << ".." << c.region.x1 << ", " << c.region.y0 << ".." << c.region.y1);
        const std::vector<int32_t> ones(static_cast<size_t>(c.kw * c.kh), 1);
        std::vector<uint32_t> pixels = picture;
        vfx::BlurParams params = VFXBlurOnes(ones, c.kw, c.kh, c.divisor);
        params.region = c.region;
        vfx::BoxBlurPixels(pixels.data(), kWidth, kHeight, params);
        const float divisor = static_cast<float>(c.divisor > 0 ? c.divisor : c.kw * c.kh);
        const double reciprocal = static_cast<double>(1.0f / divisor);
        const uint32_t x1 = std::min(c.region.x1, kWidth - 1), y1 = std::min(c.region.y1, kHeight - 1);
        int mismatches = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                const bool inside = x >= c.region.x0 && x <= x1 && y >= c.region.y0 && y <= y1;
                const uint32_t expected =
                    inside ? VFXBlurReferencePixel(picture, kWidth, kHeight, x, y, c.kw, c.kh, reciprocal)
                           : picture[y * kWidth + x];
                if (pixels[y * kWidth + x] != expected && ++mismatches <= 3) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << pixels[y * kWidth + x]
                                  << " where " << expected;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(VFXBlurTest, BlurImageGoesThroughTheTargetsPixelsOnly32Bit)
{
    const std::vector<int32_t> ones(9, 1);
    VFXBlurTarget target(4, 4, 32, 0);
    target.pixels[5] = 0x00000090u;  // (1, 1)
    vfx::BlurImage(&target, ones.data(), 3, 3, 0);
    EXPECT_EQ(target.processed, 1);
    EXPECT_EQ(target.pixels[0], 0x00000010u);
    EXPECT_EQ(target.pixels[15], 0u);

    VFXBlurTarget region(4, 4, 32, 0);
    region.pixels[5] = 0x00000090u;
    vfx::BlurImage(&region, ones.data(), 3, 3, 0, vfx::BlurRegion{0, 0, 0, 0});
    EXPECT_EQ(region.pixels[0], 0x00000010u);
    EXPECT_EQ(region.pixels[5], 0x00000090u);  // outside the region

    VFXBlurTarget shallow(4, 4, 16, 0x1234u);
    vfx::BlurImage(&shallow, ones.data(), 3, 3, 0);
    EXPECT_EQ(shallow.pixels[0], 0x1234u);

    // Nothing asked of the target without a kernel or with an empty side.
    VFXBlurTarget untouched(4, 4, 32, 0);
    vfx::BlurImage(&untouched, nullptr, 3, 3, 0);
    vfx::BlurImage(&untouched, ones.data(), 0, 3, 0);
    vfx::BlurImage(nullptr, ones.data(), 3, 3, 0);
    EXPECT_EQ(untouched.processed, 0);
}

} // namespace
