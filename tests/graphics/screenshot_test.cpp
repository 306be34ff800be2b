// Screenshots: requests served from captured pixels (flags, halving, kept pixels, callbacks,
// failures) and, on a GL device, the back buffer written to a file and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/image_decoders.h"
#include "graphics/screenshot.h"
#include "gl_fixture.h"
#include "gl_driver_pin.h"
#include "support/test_support.h"

namespace {

// A file that does not exist gives an empty vector, not an error. The tests use that as their
// check that no file was written.
std::vector<uint8_t> ReadShotFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the callback saw.
struct Seen {
    int calls = 0;
    int32_t userValue = 0, width = 0, height = 0, pixelSize = 0, byteSize = 0;
    std::string path;
    std::vector<uint8_t> pixels;
};
// The screenshot callback is a plain function pointer without captures, so its results go through
// this global. It has to be reset before each case, or the call count carries over.
Seen g_seen;

// Copies every value out, because the request belongs to the code serving it and may be gone once
// the serve call returns.
void Remember(ScreenshotRequest* r)
{
    ++g_seen.calls;
    g_seen.userValue = r->userValue;
    g_seen.width = r->width;
    g_seen.height = r->height;
    g_seen.pixelSize = r->formatOrPixelSize;
    g_seen.byteSize = r->byteSize;
    g_seen.path = r->path;
    g_seen.pixels = r->pixels;
}

// A w x h capture: the top half red, the bottom half blue, each pixel's green its column.
std::vector<uint8_t> Capture(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // For an odd height the middle row is blue: with h = 5, rows 0 and 1 are red and rows
            // 2 to 4 blue. Halving then pairs rows 0 and 1, and rows 2 and 3, so each output row
            // keeps one pure colour.
            const bool top = y < h / 2;
            // Alpha is written as 0, so a result with alpha 255 shows that the serving code sets
            // it itself. Green wraps at 256 columns: column 1365 holds 85.
            rgba.insert(rgba.end(), {static_cast<uint8_t>(top ? 255 : 0), static_cast<uint8_t>(x & 0xFF),
                                     static_cast<uint8_t>(top ? 0 : 255), 0});
        }
    }
    return rgba;
}

std::unique_ptr<ScreenshotRequest> Request(const std::string& name, int32_t flags)
{
    auto r = std::make_unique<ScreenshotRequest>();
    r->name = name;
    r->flags = flags;
    r->callback = &Remember;
    r->userValue = 77;
    return r;
}

// Serves requests straight from pixel arrays, with log lines captured for the checks. No window or
// GL context is opened by this fixture.
class ScreenshotServe : public ::testing::Test {
protected:
    void SetUp() override
    {
        gltest::CaptureLogLines(logDir_);
        g_seen = Seen{};
    }
    // The logger is a singleton that outlives the fixture, so it is put back before the temporary
    // log folder goes away.
    void TearDown() override { util::Logger::GetInstance().ResetForTests(); }
    testsupport::TempDir logDir_;
    testsupport::TempDir dir_;
};

} // namespace

TEST_F(ScreenshotServe, FlagsChooseTheFileTheSizeAndWhetherPixelsAreKept)
{
    // Each row pairs flags and a capture size with the expected outcome. Odd sizes round down when
    // halved, so 7 x 5 becomes 3 x 2.
    struct Case {
        int32_t flags;
        uint32_t w, h;
        const char* extension;  // null: no file, pixels kept
        gfx::ImageFileType type;
        int32_t outW, outH;
    } cases[] = {
        {0, 6, 4, ".png", gfx::ImageFileType::Png, 6, 4},
        {ScreenshotRequest::kJpeg, 6, 4, ".jpg", gfx::ImageFileType::Jpeg, 6, 4},
        {ScreenshotRequest::kHalfSize | ScreenshotRequest::kJpeg, 1366, 768, ".jpg", gfx::ImageFileType::Jpeg, 683, 384},
        {ScreenshotRequest::kHalfSize, 7, 5, ".png", gfx::ImageFileType::Png, 3, 2},
        {ScreenshotRequest::kKeepPixels, 1366, 768, nullptr, gfx::ImageFileType::Unknown, 1366, 768},
        {ScreenshotRequest::kKeepPixels | ScreenshotRequest::kHalfSize, 6, 4, nullptr, gfx::ImageFileType::Unknown, 3, 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " on " << c.w << " x " << c.h);
        g_seen = Seen{};
        // Each case gets its own name, so a file left by an earlier one cannot satisfy a check.
        const std::string name = dir_.File("shot" + std::to_string(index++));
        const std::vector<uint8_t> capture = Capture(c.w, c.h);
        gfx::ServeScreenshot(Request(name, c.flags), capture.data(), c.w, c.h);

        ASSERT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.userValue, 77);
        EXPECT_EQ(g_seen.width, c.outW);
        EXPECT_EQ(g_seen.height, c.outH);
        // The path carries an extension even when the pixels are kept and nothing is written to
        // disk.
        EXPECT_EQ(g_seen.path, name + ((c.flags & ScreenshotRequest::kJpeg) ? ".jpg" : ".png"));
        if (!c.extension) {
            // Kept pixels: 4 bytes each (blue, green, red, 255), rows top first, no file.
            EXPECT_EQ(g_seen.pixelSize, 4);
            // There is no padding between rows: the halved 6 x 4 capture gives 3 * 4 * 2 = 24
            // bytes.
            EXPECT_EQ(g_seen.byteSize, c.outW * 4 * c.outH);
            ASSERT_EQ(g_seen.pixels.size(), static_cast<size_t>(g_seen.byteSize));
            // For a 3 x 2 result the top right pixel starts at byte 8 and the bottom left one at
            // byte 12. Testing opposite corners catches both a vertical flip and a wrong row
            // stride.
            const uint8_t* topRight = &g_seen.pixels[static_cast<size_t>(c.outW - 1) * 4];
            const uint8_t* bottomLeft = &g_seen.pixels[static_cast<size_t>(c.outH - 1) * c.outW * 4];
            EXPECT_EQ(topRight[2], 255);  // red
            EXPECT_EQ(topRight[0], 0);
            EXPECT_EQ(bottomLeft[0], 255);  // blue
            EXPECT_EQ(bottomLeft[3], 255);
            // Halving averages 2 x 2 blocks: the green of output column x is the mean of
            // source columns 2x and 2x + 1.
            const bool halved = (c.flags & ScreenshotRequest::kHalfSize) != 0;
            // Halved 6 x 4: output column 2 averages source columns 4 and 5, and 4.5 rounds up to
            // 5. At full size column 1365 wraps to 85. The halved formula does not wrap, so a new
            // halved case here needs source columns below 256.
            EXPECT_EQ(topRight[1], halved ? ((2 * (c.outW - 1)) + (2 * (c.outW - 1) + 1) + 1) / 2 : (c.outW - 1) & 0xFF);
            EXPECT_TRUE(ReadShotFile(name + ".png").empty());
            continue;
        }
        EXPECT_EQ(g_seen.pixels.size(), 0u);
        const std::vector<uint8_t> file = ReadShotFile(name + c.extension);
        gfx::DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(file.data(), file.size(), image, error)) << error;
        EXPECT_EQ(image.fileType, c.type);
        EXPECT_EQ(image.width, static_cast<uint32_t>(c.outW));
        EXPECT_EQ(image.height, static_cast<uint32_t>(c.outH));
        EXPECT_FALSE(image.HasAlpha()) << "screenshots are opaque";
        // Decoded pixels are in red, green, blue, alpha order, unlike the kept pixels above, which
        // start with blue. The wide limits leave room for JPEG loss.
        const uint8_t* top = &image.levels[0].bytes[0];
        const uint8_t* bottom = &image.levels[0].bytes[static_cast<size_t>(c.outH - 1) * c.outW * 4];
        EXPECT_GT(top[0], 200);
        EXPECT_LT(top[2], 60);
        EXPECT_GT(bottom[2], 200);
        EXPECT_LT(bottom[0], 60);
        EXPECT_TRUE(gltest::g_log.find("Saving screenshot at " + name + c.extension) != std::string::npos);
    }
}

TEST_F(ScreenshotServe, FailuresAreLoggedAndTheRequestIsDropped)
{
    // The table below stores raw pointers into this vector, so it has to outlive the loop.
    const std::vector<uint8_t> capture = Capture(4, 4);
    struct Case {
        const char* what;
        const uint8_t* pixels;
        uint32_t w, h;
        int32_t flags;
        std::string name;
        // Part of the expected log line. The search is for a substring, so a path that follows the
        // text does not matter.
        const char* logged;
        int callbacks;
    } cases[] = {
        {"no capture", nullptr, 0, 0, 0, dir_.File("a"), "Unable to take screenshot: can't lock the backbuffer", 0},
        {"too small to halve", capture.data(), 1, 1, ScreenshotRequest::kHalfSize, dir_.File("b"),
         "Unable to take screenshot : failed to create temp surface", 0},
        // The capture worked but the file cannot be written: said so, and the requester is
        // still told that its request was served.
        {"unwritable file", capture.data(), 4, 4, 0, dir_.File("no/such/folder/c"), "Unable to save screenshot at ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen = Seen{};
        // Without this a message from an earlier case could satisfy the search.
        gltest::g_log.clear();
        gfx::ServeScreenshot(Request(c.name, c.flags), c.pixels, c.w, c.h);
        EXPECT_NE(gltest::g_log.find(c.logged), std::string::npos) << gltest::g_log;
        EXPECT_EQ(g_seen.calls, c.callbacks);
        EXPECT_TRUE(ReadShotFile(c.name + ".png").empty());
    }
}

TEST_F(ScreenshotServe, ARequestThatCannotBeCapturedIsNotRetried)
{
    // A device that never got a window has no back buffer to read.
    GLGraphics graphics;
    graphics.RequestScreenshot(dir_.File("never"), 0, &Remember, 1);
    gfx::FlushScreenshot(graphics);
    // A failed capture still uses up the request. If it stayed pending, every later flush would
    // fail and log again.
    EXPECT_EQ(graphics.GetPendingScreenshot(), nullptr);
    EXPECT_NE(gltest::g_log.find("can't lock the backbuffer"), std::string::npos);
    // Emptied so that the second flush has to stay completely silent to pass.
    gltest::g_log.clear();
    gfx::FlushScreenshot(graphics);
    EXPECT_TRUE(gltest::g_log.empty()) << gltest::g_log;
    EXPECT_EQ(g_seen.calls, 0);
}

TEST(ScreenshotHalve, EveryOutputTexelIsTheMeanOfItsBlock)
{
    // 5 x 3: the last column and row have no partner and drop out.
    std::vector<uint8_t> rgba(5 * 3 * 4);
    // The cast wraps the values at 256, which spreads different bytes over texels and channels.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> out;
    uint32_t w = 0, h = 0;
    gfx::HalveRgba(rgba.data(), 5, 3, out, w, h);
    ASSERT_EQ(w, 2u);
    ASSERT_EQ(h, 1u);
    ASSERT_EQ(out.size(), 8u);
    for (uint32_t x = 0; x < 2; ++x) {
        for (int c = 0; c < 4; ++c) {
            // The 5 is the source width in texels. Using the output width as the stride would read
            // the wrong second row.
            auto src = [&](uint32_t sx, uint32_t sy) { return rgba[(sy * 5 + sx) * 4 + c]; };
            // For x = 0 and channel 0 the four bytes sit at offsets 0, 4, 20 and 24 and hold 0,
            // 28, 140 and 168, a sum of 336 and a mean of 84. The sum is an int, so four bytes
            // cannot overflow it.
            const int sum = src(2 * x, 0) + src(2 * x + 1, 0) + src(2 * x, 1) + src(2 * x + 1, 1);
            EXPECT_EQ(out[x * 4 + c], (sum + 2) / 4) << "x " << x << " channel " << c;
        }
    }
}

// ---- From the device's back buffer -------------------------------------------------------------

namespace {
// Adds an output folder to the GL device fixture, so requests can be followed from drawing to a
// decoded file.
class ScreenshotDevice : public gltest::GLDevice {
protected:
    testsupport::TempDir dir_;
};
} // namespace

TEST_F(ScreenshotDevice, TheBackBufferIsWrittenRightSideUpAndReadsBackFromTheFile)
{
    // Top half red, bottom half blue.
    Vertex2D v[6];
    // The two quads meet at half height and fill the frame. GL reads rows bottom first, so a
    // missing flip would swap the colours in the file.
    gltest::Quad(v, 0, 0, kWidth, kHeight / 2.0f, 0xFFFF0000u);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    gltest::Quad(v, 0, kHeight / 2.0f, kWidth, kHeight, 0xFF0000FFu);
    graphics_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);

    struct Case {
        int32_t flags;
        const char* extension;
        uint32_t size;
        // PNG is lossless and has to match exactly; the JPEG case allows 40 per channel. One size
        // serves for both axes, which relies on a square device.
        int tolerance;
    } cases[] = {{0, ".png", kWidth, 0}, {ScreenshotRequest::kJpeg | ScreenshotRequest::kHalfSize, ".jpg", kWidth / 2, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string name = dir_.File(std::string("frame") + (c.flags ? "_half" : ""));
        // A null callback is allowed. The request only becomes pending here, and the flush below
        // serves it.
        graphics_->RequestScreenshot(name, c.flags, nullptr, 0);
        gfx::FlushScreenshot(*graphics_);
        EXPECT_EQ(graphics_->GetPendingScreenshot(), nullptr);

        const std::vector<uint8_t> file = ReadShotFile(name + c.extension);
        gfx::DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(file.data(), file.size(), image, error)) << error << gltest::g_log;
        ASSERT_EQ(image.width, c.size);
        ASSERT_EQ(image.height, c.size);
        const gfx::ImageLevel& level = image.levels[0];
        auto at = [&](uint32_t x, uint32_t y) { return &level.bytes[(y * level.width + x) * 4]; };
        // First row, a quarter down, and last row: these stay away from the colour edge at half
        // height, where JPEG would blend red and blue.
        for (uint32_t y : {0u, c.size / 4, c.size - 1}) {
            const bool top = y < c.size / 2;
            const uint8_t* p = at(c.size / 2, y);
            EXPECT_NEAR(p[0], top ? 255 : 0, c.tolerance) << "row " << y;
            EXPECT_NEAR(p[1], 0, c.tolerance) << "row " << y;
            EXPECT_NEAR(p[2], top ? 0 : 255, c.tolerance) << "row " << y;
        }
    }
}
