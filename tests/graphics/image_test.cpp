/*
 * Checks how images hold their surfaces, how dynamic textures survive a lost device and how video
 * frames become textures. The first tests use fakes that count calls and references; the later
 * ones draw on a real GL context, read the texels back and compare them with the same synthetic
 * frame converted on the CPU. The Graphics object, the resource manager, the registry of dynamic
 * images and the gfx settings are process-wide, so tests reset them or measure against their
 * starting state. Screen size, device flags and stream options are set before the first frame is
 * submitted, because that frame makes the texture.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/resman.h"
#include "fake_surface.h"
#include "gl_context.h"
#include "graphics/draw2d.h"
#include "graphics/dynamic_image.h"
#include "graphics/gl/gl_dynamic_image.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_video_texture.h"
#include "graphics/recording_graphics.h"
#include "graphics/theora_stream.h"

namespace {

// A Graphics object for the duration of a test (the images ask it about the device).
class ScopedRecordingGraphics {
public:
    ScopedRecordingGraphics()
    {
        // Drops whatever Graphics an earlier test left, so that each test starts with fresh
        // answers, flags and stream list. The cast relies on Create returning the very object it
        // was handed.
        Graphics::Destroy();
        graphics_ = static_cast<RecordingGraphics*>(Graphics::Create(std::make_unique<RecordingGraphics>()));
    }
    ~ScopedRecordingGraphics() { Graphics::Destroy(); }
    RecordingGraphics& operator*() const { return *graphics_; }
    RecordingGraphics* operator->() const { return graphics_; }

private:
    // Borrowed: ownership went to Graphics with the unique_ptr, and Destroy ends it. Never delete
    // it here.
    RecordingGraphics* graphics_ = nullptr;
};

// Serves as the resource loader for "tst" names. The scale of 2 is why images loaded through it
// measure 64 x 32 rather than 128 x 64.
res::TVLResourceFile* CreateFakeSurface()
{
    return new FakeSurface(128, 64, 2.0f);
}

} // namespace

// ---- Image ----------------------------------------------------------------------------------------

TEST(ImageTest, SetSurfaceHoldsOneReferenceAndTakesTheScaledTextureSize)
{
    res::ResMan::GetInstance();  // references are dropped only while the manager exists
    FakeSurface first(128, 64, 2.0f);
    // No scale is given here, so the image takes 100 x 60 as it stands. The depth of 1 differs
    // from the first surface's 32, which shows that the depth is taken again on replacement.
    FakeSurface second(100, 60);
    second.SetDepth(1);
    {
        // The surfaces live on the stack outside this block, so they outlive the image and their
        // counts can still be read after it has gone.
        Image image;
        // What an image reports before it has a surface: a width of 256 and a depth of 0.
        EXPECT_EQ(256u, image.GetWidth());
        EXPECT_EQ(0u, image.GetDepth());

        image.SetSurface(&first);
        EXPECT_EQ(1, first.GetRefCount());
        EXPECT_EQ(64u, image.GetWidth());
        EXPECT_EQ(32u, image.GetHeight());
        EXPECT_EQ(32u, image.GetDepth());

        image.SetSurface(&first);  // the same surface again: still one reference
        EXPECT_EQ(1, first.GetRefCount());

        image.SetSurface(&second);  // a replaced surface gets its reference back
        EXPECT_EQ(0, first.GetRefCount());
        EXPECT_EQ(1, second.GetRefCount());
        EXPECT_EQ(100u, image.GetWidth());
        EXPECT_EQ(1u, image.GetDepth());

        EXPECT_TRUE(image.Bind(1));
        // The surface saw exactly one bind, with the stage number passed through unchanged.
        EXPECT_EQ(std::vector<int32_t>{1}, second.boundStages);
    }
    EXPECT_EQ(0, second.GetRefCount());  // the image's destruction drops its reference
}

TEST(ImageTest, LoadTakesTheSurfaceFromTheResourceManagerAndKeepsTheSizeWhenNoneIsFound)
{
    // Starts from an empty manager, so the only loader this test depends on is the one registered
    // next, keyed by the extension without its dot.
    res::ResMan::ResetForTests();
    res::ResMan::GetInstance().AddResourceConstructor(&CreateFakeSurface, "tst");
    {
        Image image;
        ASSERT_TRUE(image.Load("pics/sprite.tst"));
        // This raw pointer is still read after the failed load below, when its count is 0. That
        // works only because the surface outlives its last reference instead of being deleted by
        // the image.
        Surface* surface = image.GetSurface();
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ("pics/sprite.tst", image.GetName());
        EXPECT_EQ(64u, image.GetWidth());
        EXPECT_EQ(1, surface->GetRefCount());

        ASSERT_TRUE(image.Load("pics/sprite.tst"));  // reloading the same name does not pile up
        EXPECT_EQ(surface, image.GetSurface());
        EXPECT_EQ(1, surface->GetRefCount());

        // No loader for the name: no surface, the old one released, the size as it was.
        EXPECT_FALSE(image.Load("pics/missing.xyz"));
        EXPECT_EQ(nullptr, image.GetSurface());
        EXPECT_EQ(0, surface->GetRefCount());
        EXPECT_EQ(64u, image.GetWidth());
        EXPECT_EQ(32u, image.GetHeight());
        EXPECT_EQ("pics/missing.xyz", image.GetName());
    }
    // Clears out the fake loader and the cached surface, so that later tests do not find them.
    res::ResMan::ResetForTests();
}

TEST(ImageTest, AdoptedSurfaceIsDeletedWithItsImage)
{
    // Reports its own deletion through a flag owned by the test. The flags must outlive the image,
    // which is why they are declared outside the inner block.
    struct Watched : FakeSurface {
        explicit Watched(bool& deleted) : FakeSurface(32, 16), deleted_(deleted) {}
        ~Watched() override { deleted_ = true; }
        bool& deleted_;
    };
    bool firstDeleted = false;
    bool secondDeleted = false;
    {
        Image image;
        image.AdoptSurface(std::make_unique<Watched>(firstDeleted));
        EXPECT_EQ(32u, image.GetWidth());
        // Adopting a second surface deletes the first at once; it does not wait for the image to
        // end.
        image.AdoptSurface(std::make_unique<Watched>(secondDeleted));
        EXPECT_TRUE(firstDeleted);
        EXPECT_FALSE(secondDeleted);
    }
    EXPECT_TRUE(secondDeleted);
}

// ---- Dynamic images without a device --------------------------------------------------------------

namespace {

// Replaces the texture with a flag and counts the calls, so the base class's decisions can be seen
// without a device. A release is counted even when there is no texture, and the tests below rely
// on that.
class CountingDynamicImage : public DynamicImage {
public:
    using DynamicImage::DynamicImage;
    bool CreateTexture() override
    {
        ++creates;
        hasTexture = true;
        return true;
    }
    void ReleaseTexture() override
    {
        ++releases;
        hasTexture = false;
    }
    bool HasTexture() const override { return hasTexture; }
    int creates = 0;
    int releases = 0;
    bool hasTexture = false;
};

} // namespace

TEST(DynamicImageTest, RegistryListsLiveImagesAndReleasesAllTheirTextures)
{
    // The registry is shared by the whole process, so the sizes below are compared with this
    // starting count and not with fixed numbers.
    const size_t before = DynamicImage::GetRegistry().size();
    auto a = std::make_unique<CountingDynamicImage>(4, 4, 32);
    auto b = std::make_unique<CountingDynamicImage>(8, 2, 16);
    EXPECT_EQ(0x64796E78u, a->GetTag());
    EXPECT_EQ(8u, b->GetWidth());
    EXPECT_EQ(16, b->GetBitsPerPixel());
    ASSERT_EQ(before + 2, DynamicImage::GetRegistry().size());

    // Loading makes the texture but takes no surface: "dynamic" has no loader.
    EXPECT_FALSE(a->Load("ignored.png"));
    EXPECT_EQ(1, a->creates);
    EXPECT_TRUE(a->HasTexture());
    EXPECT_EQ(nullptr, a->GetSurface());
    EXPECT_FALSE(a->Tick());

    DynamicImage::ReleaseAllTextures();
    EXPECT_EQ(1, a->releases);
    // The second image never loaded, so it has no texture, yet it gets the call too: the release
    // goes through the registry without asking HasTexture first.
    EXPECT_EQ(1, b->releases);
    EXPECT_FALSE(a->HasTexture());

    // Destruction takes the image off the list. The survivor was created last, so it is the one at
    // the back.
    a.reset();
    const auto& registry = DynamicImage::GetRegistry();
    ASSERT_EQ(before + 1, registry.size());
    EXPECT_EQ(b.get(), registry.back());
}

TEST(DynamicImageTest, RestoreRemakesTheTextureOnlyWhenTheDeviceIsUsable)
{
    CountingDynamicImage image(4, 4, 32);
    // An earlier test may have left a Graphics object behind, and this step needs there to be
    // none.
    Graphics::Destroy();
    image.Restore();  // no device at all
    EXPECT_EQ(0, image.creates);

    ScopedRecordingGraphics graphics;
    graphics->answers.deviceBusy = true;
    image.Restore();
    EXPECT_EQ(0, image.creates);

    graphics->answers.deviceBusy = false;
    image.Restore();
    // One release after three calls to Restore shows that the two refused calls did not touch the
    // texture; only the last one released and created.
    EXPECT_EQ(1, image.releases);
    EXPECT_EQ(1, image.creates);
}

// ---- Video streams without a device ---------------------------------------------------------------

namespace {

// Overrides the three texture steps to record when the base class remakes a texture and when it
// merely copies into it.
class ImageCountingStream : public TheoraStream {
public:
    bool CreateTexture() override
    {
        // Reads the base class's fields during the call, so the new frame's size and stride have
        // to be in place before CreateTexture is called.
        created.push_back({width_, height_, stride_});
        return true;
    }
    bool SynchTexture() override
    {
        ++synchs;
        return true;
    }
    void ReleaseTexture() override { ++releases; }
    struct Size {
        uint32_t width, height, stride;
        bool operator==(const Size&) const = default;
    };
    std::vector<Size> created;
    int synchs = 0;
    int releases = 0;
};

// A frame of varied samples: a luma plane of planeWidth x planeHeight (its stride), chroma
// planes subsampled by the shifts, and the picture at (pictureX, pictureY).
std::unique_ptr<VideoFrame> MakePlanarFrame(uint32_t planeWidth, uint32_t planeHeight, int shiftX, int shiftY,
                                            uint32_t pictureX, uint32_t pictureY, uint32_t pictureWidth,
                                            uint32_t pictureHeight)
{
    auto frame = std::make_unique<VideoFrame>();
    // The shifts round down, so a subsampled direction needs an even plane size to cover every
    // luma sample; 10 x 6 with both shifts at 1 gives 5 x 3 chroma planes.
    const uint32_t cw = planeWidth >> shiftX, ch = planeHeight >> shiftY;
    // One block holds luma, then cb, then cr: 16 x 8 with both shifts at 1 takes 128 + 2 * 32 =
    // 192 bytes. It must have its final size before the plane pointers are taken, since a later
    // resize could move it.
    frame->storage.resize(planeWidth * planeHeight + 2 * cw * ch);
    uint8_t* luma = frame->storage.data();
    uint8_t* cb = luma + planeWidth * planeHeight;
    uint8_t* cr = cb + cw * ch;
    for (uint32_t y = 0; y < planeHeight; ++y) {
        // Luma stays within 16 to 235 and chroma within 16 to 239. Each plane steps differently in
        // x and y, so swapped planes, swapped axes or a wrong stride change the colours: at (1, 1)
        // luma is 36, cb 76 and cr 80.
        for (uint32_t x = 0; x < planeWidth; ++x) luma[y * planeWidth + x] = static_cast<uint8_t>(16 + (x * 7 + y * 13) % 220);
    }
    for (uint32_t y = 0; y < ch; ++y) {
        for (uint32_t x = 0; x < cw; ++x) {
            cb[y * cw + x] = static_cast<uint8_t>(16 + (x * 37 + y * 23) % 224);
            cr[y * cw + x] = static_cast<uint8_t>(16 + (x * 11 + y * 53) % 224);
        }
    }
    // Each stride equals its plane's width, so the rows have no padding.
    frame->planes[0] = {luma, planeWidth, planeHeight, planeWidth};
    frame->planes[1] = {cb, cw, ch, cw};
    frame->planes[2] = {cr, cw, ch, cw};
    frame->pictureX = pictureX;
    frame->pictureY = pictureY;
    frame->pictureWidth = pictureWidth;
    frame->pictureHeight = pictureHeight;
    return frame;
}

// The colour the conversion gives picture pixel (x, y) of a frame, on the CPU.
uint32_t ExpectedPixel(const VideoFrame& frame, uint32_t x, uint32_t y)
{
    const uint32_t fx = frame.pictureX + x, fy = frame.pictureY + y;
    const VideoPlane& luma = frame.planes[0];
    // Equal plane widths mean chroma is not subsampled in that direction; otherwise it is taken as
    // halved. The picture offset is added before halving, which matters when it is odd: with
    // pictureX 3, pixel 1 is luma column 4 and chroma column 2, whereas halving 3 and 1 separately
    // would give column 1.
    const uint32_t cx = frame.planes[1].width == luma.width ? fx : fx / 2;
    const uint32_t cy = frame.planes[1].height == luma.height ? fy : fy / 2;
    return gfx::ConvertYCbCrToARGB(luma.data[fy * luma.stride + fx], frame.planes[1].data[cy * frame.planes[1].stride + cx],
                                   frame.planes[2].data[cy * frame.planes[2].stride + cx]);
}

// Alpha comes from luma alone. The x here counts across the whole picture, so callers add half the
// width to reach the matte.
uint8_t ExpectedMatte(const VideoFrame& frame, uint32_t x, uint32_t y)
{
    return gfx::ConvertMatteToAlpha(frame.planes[0].data[(frame.pictureY + y) * frame.planes[0].stride + frame.pictureX + x]);
}

// Channel by channel within one step of rounding.
::testing::AssertionResult CloseARGB(uint32_t expected, uint32_t got)
{
    for (int shift = 0; shift < 32; shift += 8) {
        // Compared as signed ints, because an unsigned difference would wrap when the expected
        // channel is the smaller one.
        const int a = static_cast<int>((expected >> shift) & 0xFF), b = static_cast<int>((got >> shift) & 0xFF);
        if (std::abs(a - b) > 1) {
            return ::testing::AssertionFailure() << std::hex << "expected 0x" << expected << ", got 0x" << got;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TheoraStreamTest, StreamsRegisterWithTheDeviceAndRemakeTheTextureWhenTheFrameChanges)
{
    ScopedRecordingGraphics graphics;
    gfx::ResetForTests();
    // Width and height differ so that swapped axes would show: 12 / 800 is 0.015, while 8 / 400 is
    // 0.02.
    gfx::SetScreenSize(800, 400);
    {
        // The stream ends with this block, before the Graphics object does, so that its removal
        // from the device's list can be checked afterwards.
        ImageCountingStream stream;
        ASSERT_EQ(1u, graphics->GetStreams().size());
        EXPECT_EQ(&stream, graphics->GetStreams()[0]);
        EXPECT_FALSE(stream.IsFrameReady());

        stream.SubmitFrame(MakePlanarFrame(16, 8, 1, 1, 0, 0, 16, 8));
        stream.SubmitFrame(MakePlanarFrame(16, 8, 1, 1, 0, 0, 16, 8));  // same size: only copied
        // Only the picture narrows; the planes stay 16 wide. The recorded size therefore becomes
        // 12 with the stride still 16.
        auto last = MakePlanarFrame(16, 8, 1, 1, 0, 0, 12, 8);           // new width: texture made again
        // Taken before the move, to show that the stream keeps the submitted frame itself and not
        // a copy.
        const VideoFrame* lastFrame = last.get();
        stream.SubmitFrame(std::move(last));
        const std::vector<ImageCountingStream::Size> expected = {{16, 8, 16}, {12, 8, 16}};
        EXPECT_EQ(expected, stream.created);
        // Each creation is paired with a release, even the first, when there was nothing to
        // release. All three frames are copied, but only the first and third make a texture.
        EXPECT_EQ(2, stream.releases);
        EXPECT_EQ(3, stream.synchs);
        EXPECT_TRUE(stream.IsFrameReady());
        EXPECT_EQ(lastFrame, stream.GetFrame());

        math::Vec2 size;
        stream.GetScreenSize(size);
        EXPECT_FLOAT_EQ(12.0f / 800.0f, size.x);
        EXPECT_FLOAT_EQ(8.0f / 400.0f, size.y);

        stream.ReleaseClip();
        EXPECT_FALSE(stream.IsFrameReady());
    }
    EXPECT_TRUE(graphics->GetStreams().empty());
    gfx::ResetForTests();
}

// ---- On a GL context ------------------------------------------------------------------------------

namespace {

// Opens one window and context per suite and shares them between its tests. The two aliases below
// are separate suites to gtest, so each opens and closes its own context through these same
// statics.
class GLContextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gltest::OpenGLContext("image_test", 64, 64, window_, context_);
    }
    static void TearDownTestSuite()
    {
        gltest::CloseGLContext(window_, context_);
    }
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but gtest still calls TearDown.
        if (!context_) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
        gfx::ResetForTests();
        gfx::SetScreenSize(800, 600);
    }
    void TearDown() override { gfx::ResetForTests(); }

    static int32_t TextureSize(uint32_t texture, GLenum which)
    {
        // Puts the previous binding back, so asking for a size does not disturb the active unit.
        // The same query serves for the internal format.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        return value;
    }
    // Level 0 as 0xAARRGGBB words (formats without alpha read as opaque).
    static std::vector<uint32_t> ReadARGB(uint32_t texture)
    {
        std::vector<uint32_t> texels(static_cast<size_t>(TextureSize(texture, GL_TEXTURE_WIDTH)) *
                                     TextureSize(texture, GL_TEXTURE_HEIGHT));
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // This format and type pair puts blue in the lowest eight bits and alpha in the highest of
        // each word, so the result compares directly with ARGB constants on any byte order.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }
    static std::vector<uint16_t> Read565(uint32_t texture)
    {
        std::vector<uint16_t> texels(static_cast<size_t>(TextureSize(texture, GL_TEXTURE_WIDTH)) *
                                     TextureSize(texture, GL_TEXTURE_HEIGHT));
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows of two-byte texels need not fill a multiple of four. With an alignment of 4, the
        // 3-texel rows read below would be padded from 6 to 8 bytes, shifting the second row and
        // writing past the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }

    static SDL_Window* window_;
    static SDL_GLContext context_;
};

SDL_Window* GLContextTest::window_ = nullptr;
SDL_GLContext GLContextTest::context_ = nullptr;

using GLDynamicImageTest = GLContextTest;
using GLTheoraTest = GLContextTest;

} // namespace

TEST_F(GLDynamicImageTest, UploadsIntoTexturesOfEveryDepth)
{
    // Channels of 0 and 255 only, so that the 5-6-5 texture holds them exactly.
    const std::vector<uint32_t> pixels = {0xFF00FF00u, 0x80FF0000u, 0x000000FFu, 0xFFFFFFFFu, 0x7F102030u, 0u};
    struct Case {
        uint16_t bits;
        GLint internalFormat;
    };
    // A depth of 0 is expected to give the same format as 32.
    for (const Case& c : {Case{32, GL_RGBA8}, Case{24, GL_RGB8}, Case{16, GL_RGB565}, Case{0, GL_RGBA8}}) {
        SCOPED_TRACE(c.bits);
        GLDynamicImage image(3, 2, c.bits);
        EXPECT_FALSE(image.Upload(pixels.data()));  // no texture yet
        EXPECT_FALSE(image.Load(""));               // makes the texture, takes no surface
        ASSERT_TRUE(image.HasTexture());
        EXPECT_EQ(c.internalFormat, TextureSize(image.GetTexture(), GL_TEXTURE_INTERNAL_FORMAT));
        EXPECT_EQ(3, TextureSize(image.GetTexture(), GL_TEXTURE_WIDTH));

        ASSERT_TRUE(image.Upload(pixels.data()));
        if (c.bits == 16) {
            const std::vector<uint16_t> texels = Read565(image.GetTexture());
            ASSERT_EQ(6u, texels.size());
            // Stops before 0x7F102030, whose channels have no exact 5-6-5 value and so depend on
            // how GL rounds.
            for (size_t i = 0; i < 4; ++i) EXPECT_EQ(gfx::ConvertPixelTo565(pixels[i]), texels[i]) << i;
        } else {
            const std::vector<uint32_t> texels = ReadARGB(image.GetTexture());
            ASSERT_EQ(6u, texels.size());
            for (size_t i = 0; i < 6; ++i) {
                // A 24-bit texture stores no alpha and reads back as opaque, so 0x80FF0000 comes
                // back as 0xFFFF0000.
                const uint32_t expected = c.bits == 24 ? (pixels[i] | 0xFF000000u) : pixels[i];
                EXPECT_EQ(expected, texels[i]) << i;
            }
        }
    }
}

TEST_F(GLDynamicImageTest, DeviceLossReleasesTheTextureAndRestoreMakesAFreshOne)
{
    // Restore does nothing without a usable Graphics object, so one is needed here although the
    // texture itself lives in the real GL context.
    ScopedRecordingGraphics graphics;
    GLDynamicImage image(2, 2, 32);
    const std::vector<uint32_t> pixels(4, 0xFFABCDEFu);
    image.Load("");
    ASSERT_TRUE(image.Upload(pixels.data()));

    DynamicImage::ReleaseAllTextures();
    EXPECT_FALSE(image.HasTexture());
    // Upload does not make a missing texture; it fails until Restore has run.
    EXPECT_FALSE(image.Upload(pixels.data()));

    image.Restore();
    ASSERT_TRUE(image.HasTexture());
    // The old pixels do not come back with the texture, so the owner has to upload them again
    // after a restore.
    EXPECT_EQ(std::vector<uint32_t>(4, 0u), ReadARGB(image.GetTexture()));  // made zeroed
    EXPECT_TRUE(image.Upload(pixels.data()));

    // Binding puts the texture on the stage; an image without a picture empties the stage
    // rather than leaving the previous texture there.
    EXPECT_TRUE(image.Bind(1));
    EXPECT_EQ(image.GetTexture(), gfx::gl::GetBoundTexture(1));
    Image empty;
    EXPECT_TRUE(empty.Bind(1));
    EXPECT_EQ(0u, gfx::gl::GetBoundTexture(1));
}

TEST(GLTheoraConversion, PixelsBecome565Texels)
{
    struct Case {
        uint32_t pixel;
        uint16_t texel;
    };
    // Low bits are cut off, not rounded, and alpha is ignored. 0x00080400 has red 8 >> 3 = 1 and
    // green 4 >> 2 = 1, giving 0x0800 + 0x0020 = 0x0820. In 0x00070307 every channel falls just
    // short of one step and becomes 0.
    for (const Case& c : {Case{0xFFFFFFFFu, 0xFFFF}, Case{0xFF00FF00u, 0x07E0}, Case{0x00FF0000u, 0xF800},
                          Case{0x000000FFu, 0x001F}, Case{0x00080400u, 0x0820}, Case{0x00070307u, 0x0000}}) {
        EXPECT_EQ(c.texel, gfx::ConvertPixelTo565(c.pixel)) << std::hex << c.pixel;
    }
    // The result is never below 2, even for 0, and an exact power is returned unchanged.
    EXPECT_EQ(2u, gfx::PowerOfTwoAtLeast(0));
    EXPECT_EQ(2u, gfx::PowerOfTwoAtLeast(2));
    EXPECT_EQ(512u, gfx::PowerOfTwoAtLeast(360));
    EXPECT_EQ(1024u, gfx::PowerOfTwoAtLeast(1024));
}

TEST_F(GLTheoraTest, AlphaBesideVideoHalvesItsWidthAndTakesAlphaFromTheMatte)
{
    ScopedRecordingGraphics graphics;
    GLTheora stream;
    stream.SetAlphaBeside(true);
    // 1280 x 360 pictures: colour in the left 640 columns, the grey matte in the right 640.
    auto frame = MakePlanarFrame(1280, 368, 1, 1, 0, 0, 1280, 360);
    // Stays valid after the move, because only the pointer changes hands and the stream holds on
    // to the frame.
    const VideoFrame& source = *frame;
    stream.SubmitFrame(std::move(frame));
    ASSERT_TRUE(stream.IsFrameReady());
    // The width is kept at 640 although it is no power of two, while the 360 picture rows are
    // rounded up to 512. Hence a u limit of 640 / 640 = 1 and a v limit of 360 / 512 = 0.703125.
    EXPECT_EQ(640, stream.GetTextureWidth());
    EXPECT_EQ(512, stream.GetTextureHeight());
    EXPECT_FALSE(stream.IsHalfResolution());
    EXPECT_FLOAT_EQ(1.0f, stream.GetUMax());
    EXPECT_FLOAT_EQ(0.703125f, stream.GetVMax());
    math::Vec2 size;
    stream.GetScreenSize(size);
    EXPECT_FLOAT_EQ(640.0f / 800.0f, size.x);
    EXPECT_FLOAT_EQ(360.0f / 600.0f, size.y);

    const std::vector<uint32_t> texels = ReadARGB(stream.GetTexture());
    // The picks include the first and last rows and column 639, which borders the matte, where
    // colour bleeding across the seam would show.
    for (uint32_t y : {0u, 1u, 200u, 359u}) {
        for (uint32_t x : {0u, 7u, 300u, 639u}) {
            const uint32_t expected =
                (ExpectedPixel(source, x, y) & 0x00FFFFFFu) | (uint32_t{ExpectedMatte(source, 640 + x, y)} << 24);
            ASSERT_TRUE(CloseARGB(expected, texels[y * 640 + x])) << x << "," << y;
        }
    }
    EXPECT_EQ(0u, texels[360 * 640]);  // rows below the video stay clear
}

TEST_F(GLTheoraTest, TheShaderConvertsEveryLayoutAsTheCPUDoes)
{
    // An 8 x 6 picture inside planes of various sizes and chroma layouts.
    struct Case {
        // An opaque texture at full resolution is as wide as the luma plane, so 8 picture columns
        // in 10 give a uMax of 0.8. Alpha beside halves the width and half resolution halves both
        // directions, so with both the 8 columns become 2. Heights round up to a power of two: 6
        // rows to 8, or 3 to 4.
        const char* name;
        bool alphaBeside, display16, lowMemory;
        uint32_t planeWidth, planeHeight, pictureX, pictureY;
        int shiftX, shiftY;
        int32_t textureWidth, textureHeight;
        bool half;
        float uMax;
    };
    const Case cases[] = {
        {"4:2:0 as it stands", false, false, false, 10, 6, 0, 0, 1, 1, 10, 8, false, 0.8f},
        {"4:4:4 with a picture offset", false, false, false, 12, 8, 2, 1, 0, 0, 12, 8, false, 8.0f / 12.0f},
        {"4:2:2 with an odd picture offset", false, false, false, 12, 8, 3, 2, 1, 0, 12, 8, false, 8.0f / 12.0f},
        {"16-bit display", false, true, false, 10, 6, 0, 0, 1, 1, 10, 8, false, 0.8f},
        {"half resolution", false, false, true, 8, 6, 0, 0, 1, 1, 4, 4, true, 1.0f},
        {"alpha beside", true, false, false, 8, 6, 0, 0, 1, 1, 4, 8, false, 1.0f},
        {"alpha beside at half resolution", true, false, true, 8, 6, 0, 0, 1, 1, 2, 4, true, 1.0f},
        {"16-bit display never halves", false, true, true, 10, 6, 0, 0, 1, 1, 10, 8, false, 0.8f},
    };
    const uint32_t width = 8, height = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Graphics object for each case keeps one case's flags from leaking into the next.
        ScopedRecordingGraphics graphics;
        graphics->GetFlags().display16Bit = c.display16;
        graphics->GetFlags().lowTextureMemory = c.lowMemory;
        auto frame = MakePlanarFrame(c.planeWidth, c.planeHeight, c.shiftX, c.shiftY, c.pictureX, c.pictureY, width,
                                     height);
        const VideoFrame& source = *frame;

        GLTheora stream;
        stream.SetAlphaBeside(c.alphaBeside);
        stream.SubmitFrame(std::move(frame));
        ASSERT_TRUE(stream.IsFrameReady());
        ASSERT_EQ(c.textureWidth, stream.GetTextureWidth());
        ASSERT_EQ(c.textureHeight, stream.GetTextureHeight());
        EXPECT_EQ(c.half, stream.IsHalfResolution());
        // 5-6-5 has no room for alpha, so alpha beside rules it out; the table has no case that
        // asks for both.
        EXPECT_EQ(c.display16 && !c.alphaBeside, stream.IsSixteenBit());
        EXPECT_EQ(c.textureWidth, TextureSize(stream.GetTexture(), GL_TEXTURE_WIDTH));
        EXPECT_FLOAT_EQ(c.uMax, stream.GetUMax());
        EXPECT_FLOAT_EQ(0.75f, stream.GetVMax());  // 6 of 8 rows, at either resolution

        // Half resolution is expected to pick every second pixel, not average four: texel (1, 2)
        // is compared with picture pixel (2, 4), and its alpha with the matte at column 4 + 2 = 6.
        const uint32_t step = c.half ? 2 : 1;
        const uint32_t columns = (c.alphaBeside ? width / 2 : width) / step;
        const uint32_t rows = height / step;
        auto expected = [&](uint32_t x, uint32_t y) {
            uint32_t pixel = ExpectedPixel(source, x * step, y * step);
            if (c.alphaBeside) {
                pixel = (pixel & 0x00FFFFFFu) | (uint32_t{ExpectedMatte(source, width / 2 + x * step, y * step)} << 24);
            }
            return pixel;
        };
        if (stream.IsSixteenBit()) {
            const std::vector<uint16_t> texels = Read565(stream.GetTexture());
            for (uint32_t y = 0; y < rows; ++y) {
                for (uint32_t x = 0; x < columns; ++x) {
                    const uint32_t pixel = expected(x, y);
                    const uint16_t texel = texels[y * c.textureWidth + x];
                    // Rounds to the nearest 5- or 6-bit step, with one step of tolerance because a
                    // conversion may cut off instead: a channel of 23 rounds to 3 but truncates to
                    // 2.
                    const int want[3] = {static_cast<int>(std::lround(((pixel >> 16) & 0xFF) * 31 / 255.0)),
                                         static_cast<int>(std::lround(((pixel >> 8) & 0xFF) * 63 / 255.0)),
                                         static_cast<int>(std::lround((pixel & 0xFF) * 31 / 255.0))};
                    const int got[3] = {texel >> 11, (texel >> 5) & 0x3F, texel & 0x1F};
                    for (int k = 0; k < 3; ++k) ASSERT_NEAR(want[k], got[k], 1) << x << "," << y;
                }
            }
            continue;
        }
        const std::vector<uint32_t> texels = ReadARGB(stream.GetTexture());
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < columns; ++x) {
                ASSERT_TRUE(CloseARGB(expected(x, y), texels[y * c.textureWidth + x])) << x << "," << y;
            }
        }
        // Texels beyond the picture stay as the texture was made.
        if (!c.alphaBeside && !c.half) {
            // Column 8 of the first row, just right of the picture. The guard is needed because
            // the other layouts fill their whole width: index 8 is a later picture row in a 4-wide
            // texture and past the end of the 2 x 4 one.
            EXPECT_EQ(0xFF000000u, texels[width]);
        }
    }
}

TEST_F(GLTheoraTest, ReleasingTheClipOrRecreatingDropsTheTextureAndMalformedFramesAreRefused)
{
    ScopedRecordingGraphics graphics;
    GLTheora stream;
    stream.SubmitFrame(MakePlanarFrame(16, 4, 1, 1, 0, 0, 16, 4));
    ASSERT_TRUE(stream.IsFrameReady());

    stream.Recreate();
    EXPECT_EQ(0u, stream.GetTexture());
    EXPECT_FALSE(stream.IsFrameReady());

    stream.SubmitFrame(MakePlanarFrame(16, 4, 1, 1, 0, 0, 16, 4));  // the next frame makes the texture again
    EXPECT_TRUE(stream.IsFrameReady());
    stream.ReleaseClip();
    EXPECT_EQ(0u, stream.GetTexture());
    // ReleaseClip lets go of the frame as well as the texture.
    EXPECT_EQ(nullptr, stream.GetFrame());
    EXPECT_FALSE(stream.IsFrameReady());

    // A plane whose rows are shorter than its width would be read past its end.
    auto frame = MakePlanarFrame(16, 4, 1, 1, 0, 0, 16, 4);
    frame->planes[0].stride = 8;
    stream.SubmitFrame(std::move(frame));
    // The clip was released just before, so a ready stream here could only mean that the bad frame
    // had been taken.
    EXPECT_FALSE(stream.IsFrameReady());
}

// The device keeps sampler objects bound on its units; a fresh one filters with mipmaps, which
// the plane textures lack. The conversion reads every plane regardless and leaves the samplers
// as it found them.
TEST_F(GLTheoraTest, TheConversionReadsEveryPlaneWhateverSamplersTheDeviceLeftBound)
{
    ScopedRecordingGraphics graphics;
    GLuint samplers[3] = {0, 0, 0};
    glGenSamplers(3, samplers);
    // A bound sampler overrides the texture's own filter settings. With a mipmap filter, a texture
    // that has only level 0 is incomplete and does not return its stored samples, so the colours
    // below would come out wrong.
    for (GLuint unit = 0; unit < 3; ++unit) glBindSampler(unit, samplers[unit]);

    auto frame = MakePlanarFrame(10, 6, 1, 1, 0, 0, 8, 6);
    const VideoFrame& source = *frame;
    GLTheora stream;
    stream.SubmitFrame(std::move(frame));
    ASSERT_TRUE(stream.IsFrameReady());
    const std::vector<uint32_t> texels = ReadARGB(stream.GetTexture());
    for (uint32_t y = 0; y < 6; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            // Rows are stepped by the texture's width of 10, not the picture's 8.
            ASSERT_TRUE(CloseARGB(ExpectedPixel(source, x, y), texels[y * stream.GetTextureWidth() + x])) << x << "," << y;
        }
    }
    for (GLuint unit = 0; unit < 3; ++unit) {
        GLint bound = 0;
        // The sampler query answers for the active unit only, so each unit is selected first. The
        // samplers are unbound in the same pass because the context is shared with the suite's
        // other tests.
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_SAMPLER_BINDING, &bound);
        EXPECT_EQ(samplers[unit], static_cast<GLuint>(bound)) << unit;
        glBindSampler(unit, 0);
    }
    // The helpers and later tests bind textures on whichever unit is active, so unit 0 is selected
    // again.
    glActiveTexture(GL_TEXTURE0);
    glDeleteSamplers(3, samplers);
}
