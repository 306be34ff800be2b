// Image blur: the box window with its reciprocal rounding, fading at the borders, regions,
// even kernel sizes, the divisor and its clamp, and the call through a render target.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/image_cache.h"
#include "scene/vfx/vfx_blur.h"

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
