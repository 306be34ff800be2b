// Surfaces on a real GL context (Mesa's software renderer under SDL's offscreen driver): loading
// through the resource manager, power-of-two padding, mipmaps, the square and size limits of
// the device, binding, unloading and reloading, pixel reads, saving and memory statistics.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/resman.h"
#include "core/vfs.h"
#include "gl_context.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_surface.h"
#include "graphics/image.h"
#include "graphics/image_encoders.h"
#include "graphics/image_loader.h"
#include "graphics/recording_graphics.h"
#include "support/allocation_limit.h"
#include "support/test_support.h"
#include "gl_driver_pin.h"


namespace {

// A reference to the capture's own string, so clearing it here empties what the capture holds.
// Tests clear it before a step to be sure that a later match comes from that step.
std::string& g_surfaceLog = testsupport::LogCapture::Text();

// Reads in binary so no byte is translated. A file that cannot be opened gives an empty vector
// rather than an error, so a wrong fixture name shows up later, as a failed load.
std::vector<uint8_t> ReadSurfaceFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Opening truncates, so writing the same name again replaces the old contents. The stream closes
// on return, which puts the bytes in the file before the caller asks for it to be loaded.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A w x h PNG: the left half red, the right half blue, all opaque.
std::vector<uint8_t> TwoColourPng(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Rounds the red half up, so an odd middle column is red: w = 3 gives columns 0 and 1
            // red and column 2 blue, and w = 1 gives a single red column with no blue at all.
            const bool left = x < (w + 1) / 2;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(left ? 255 : 0), 0, static_cast<uint8_t>(left ? 0 : 255), 255});
        }
    }
    std::vector<uint8_t> png;
    std::string error;
    // EXPECT rather than ASSERT because a fatal assertion returns without a value, which does not
    // compile in a function that returns a vector.
    EXPECT_TRUE(gfx::EncodePng(rgba.data(), w, h, true, png, error)) << error;
    return png;
}

// Texels are packed as alpha, red, green, blue from the high byte down. Padding is transparent
// black, so it differs from both opaque picture colours in its alpha as well.
constexpr uint32_t kSurfaceRed = 0xFFFF0000u, kSurfaceBlue = 0xFF0000FFu, kPadding = 0u;

// Shares one window and GL context between the tests of the suite, while the singletons, the log
// and the data folder start afresh for each test. A test may therefore change flags, limits or
// global switches, but it should leave the GL context itself as it found it.
class SurfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gltest::OpenGLContext("surface_test", 64, 64, window_, context_);
    }
    static void TearDownTestSuite()
    {
        gltest::CloseGLContext(window_, context_);
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test makes GL calls
        // without a context. TearDown still runs in that case.
        ASSERT_NE(context_, nullptr) << "no GL 3.3 context: " << SDL_GetError();
        testsupport::LogCapture::Start(logDir_.Path());

        Graphics::Destroy();
        // Graphics takes ownership of the object; graphics_ is a borrowed pointer, kept with the
        // concrete type so tests can change its flags, limits and answers. It dangles once
        // Graphics::Destroy has run.
        graphics_ = static_cast<RecordingGraphics*>(Graphics::Create(std::make_unique<RecordingGraphics>()));
        res::ResMan::ResetForTests();
        // Registration takes effect once until it is reset. The resource manager has just been
        // emptied, so without this reset the next call would register nothing and no picture could
        // be loaded by extension.
        GLSurface::ResetRegistrationForTests();
        GLSurface::RegisterFormats();
        GLSurface::ForceCpuDxtForTests(false);
        Surface::ResetProcessStateForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir_.Path());
    }

    void TearDown() override
    {
        // The manager lets go of its surfaces while Graphics still exists, and log capture stops
        // last, so messages written during the teardown are still caught.
        res::ResMan::ResetForTests();
        GLSurface::ResetRegistrationForTests();
        GLSurface::ForceCpuDxtForTests(false);
        Surface::ResetProcessStateForTests();
        vfs::VFS::ResetForTests();
        Graphics::Destroy();
        testsupport::LogCapture::Stop();
    }

    // Copies a fixture into the data folder under the same name.
    void AddFixture(const std::string& name)
    {
        WriteFile(dir_.File(name), ReadSurfaceFile(testsupport::SourceDir() + "/tests/graphics/fixtures/" + name));
    }

    // The result is borrowed from the resource manager. It is null when the load failed and also
    // when the resource is not a GLSurface. Unloading keeps the object and its address, but after
    // the manager is cleared the surface has to be fetched again.
    static GLSurface* Get(const std::string& name)
    {
        return dynamic_cast<GLSurface*>(res::ResMan::GetInstance().GetResource(name));
    }

    static bool Logged(const std::string& text) { return g_surfaceLog.find(text) != std::string::npos; }

    // Static because GoogleTest builds a new fixture object for every test, while the suite-level
    // functions that open and close the context have no object at all.
    static SDL_Window* window_;
    static SDL_GLContext context_;
    RecordingGraphics* graphics_ = nullptr;
    // Created with each fixture object, so every test starts with an empty data folder and files
    // of the same name cannot leak from one test to the next.
    testsupport::TempDir dir_;
    testsupport::TempDir logDir_;
};

SDL_Window* SurfaceTest::window_ = nullptr;
SDL_GLContext SurfaceTest::context_ = nullptr;

} // namespace

TEST_F(SurfaceTest, PicturesArePaddedToPowersOfTwoInTheTopLeftCorner)
{
    // Width and height are rounded up separately to the next power of two, and a side that is
    // already one stays: 513 x 2 becomes 1024 x 2, with 1024 - 513 = 511 extra columns and no
    // extra rows.
    struct Case {
        uint32_t w, h;              // picture
        uint32_t texW, texH;        // texture
        uint32_t extraW, extraH;    // GetPaddingExtra
    } cases[] = {
        {100, 60, 128, 64, 28, 4},
        {3, 1, 4, 2, 1, 1},
        {2, 3, 2, 4, 0, 1},
        {513, 2, 1024, 2, 511, 0},
        {64, 32, 64, 32, 0, 0},  // already powers of two: no padding, image size 0
        {1, 1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const std::string name = "pic_" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        WriteFile(dir_.File(name), TwoColourPng(c.w, c.h));
        GLSurface* s = Get(name);
        ASSERT_NE(s, nullptr) << g_surfaceLog;
        EXPECT_EQ(s->GetLoadState(), res::LOAD_MADE);
        EXPECT_EQ(s->GetTextureWidth(), c.texW);
        EXPECT_EQ(s->GetTextureHeight(), c.texH);
        const bool padded = c.texW != c.w || c.texH != c.h;
        // The image size is reported as 0 when there is no padding, so callers must read 0 as "use
        // the texture size" and not as an empty picture. Padding on one side alone is enough to
        // report both sizes.
        EXPECT_EQ(s->GetImageWidth(), padded ? c.w : 0u);
        EXPECT_EQ(s->GetImageHeight(), padded ? c.h : 0u);
        // Starts at a value none of the cases expects, so a call that leaves its outputs untouched
        // fails even where the right answer is 0.
        uint32_t extraW = 99, extraH = 99;
        s->GetPaddingExtra(extraW, extraH);
        EXPECT_EQ(extraW, c.extraW);
        EXPECT_EQ(extraH, c.extraH);
        EXPECT_EQ(s->GetDepth(), 1u);
        EXPECT_GT(s->GetLoadedBytes(), 0u);
        EXPECT_EQ(s->GetFileData().size, 0u) << "the file's bytes are dropped once the texture exists";

        // The picture fills u in [0, w / texW) and v in [0, h / texH): the last picture texel on
        // each side is the picture's colour, the first one beyond it padding.
        std::unique_ptr<uint32_t[]> texels = s->ReadPixels();
        ASSERT_NE(texels, nullptr);
        // Rows are texW texels apart, not the picture's width, and the top row comes first. Using
        // c.w here would drift into the padding from the second row on.
        auto at = [&](uint32_t x, uint32_t y) { return texels[y * c.texW + x]; };
        EXPECT_EQ(at(0, 0), kSurfaceRed);
        // A picture one column wide has no blue half, so its last texel is red.
        EXPECT_EQ(at(c.w - 1, c.h - 1), c.w > 1 ? kSurfaceBlue : kSurfaceRed);
        if (c.texW > c.w) {
            EXPECT_EQ(at(c.w, 0), kPadding);
        }
        if (c.texH > c.h) {
            EXPECT_EQ(at(0, c.h), kPadding);
        }
        // The far ends of the padding too: the last picture row's and the last row's.
        EXPECT_EQ(at(c.texW - 1, c.h - 1), c.texW > c.w ? kPadding : at(c.w - 1, c.h - 1));
        if (c.texW > c.w || c.texH > c.h) {
            EXPECT_EQ(at(c.texW - 1, c.texH - 1), kPadding);
        }
        // Getting the picture's share of the texture from the padding must give the same as
        // dividing the sizes: for 100 x 60, (128 - 28) / 128 = 0.78125 = 100 / 128.
        const float uMax = static_cast<float>(c.texW - c.extraW) / static_cast<float>(c.texW);
        const float vMax = static_cast<float>(c.texH - c.extraH) / static_cast<float>(c.texH);
        EXPECT_FLOAT_EQ(uMax, static_cast<float>(c.w) / static_cast<float>(c.texW));
        EXPECT_FLOAT_EQ(vMax, static_cast<float>(c.h) / static_cast<float>(c.texH));
    }
    // The texture scale counts texels per picture pixel: the padding is reported in pixels.
    GLSurface* s = Get("pic_100x60.png");
    // The texture size is divided by the scale and the picture size is not. At 0.5 texels per
    // pixel the 128 x 64 texture covers 256 x 128 pixels, which leaves 256 - 100 = 156 and 128 -
    // 60 = 68.
    s->SetTextureScale(0.5f);
    uint32_t extraW = 0, extraH = 0;
    s->GetPaddingExtra(extraW, extraH);
    EXPECT_EQ(extraW, 156u);
    EXPECT_EQ(extraH, 68u);
}

TEST_F(SurfaceTest, EveryFileFormatBecomesATextureWithItsColours)
{
    const char* files[] = {"blocks.png", "blocks.jpg", "blocks.tga", "blocks_rle.tga", "blocks_alpha.bmp",
                           "blocks_rle8.bmp", "blocks_argb.dds", "blocks_dxt1.dds", "blocks_dxt5.dds"};
    for (bool cpuDxt : {false, true}) {
        GLSurface::ForceCpuDxtForTests(cpuDxt);
        // The setting acts when a file is decoded. Without emptying the manager, the second pass
        // would get back the surfaces loaded in the first one and never reach the CPU decoder.
        res::ResMan::GetInstance().Clear();
        for (const char* file : files) {
            SCOPED_TRACE(testing::Message() << file << (cpuDxt ? " (DXT on the CPU)" : ""));
            AddFixture(file);
            GLSurface* s = Get(file);
            ASSERT_NE(s, nullptr) << g_surfaceLog;
            // 12 x 8 pictures live in 16 x 8 textures.
            EXPECT_EQ(s->GetTextureWidth(), 16u);
            EXPECT_EQ(s->GetTextureHeight(), 8u);
            std::unique_ptr<float[]> values = s->ReadPixelsFloat();
            ASSERT_NE(values, nullptr);
            // Centre of the blue block (x 9, y 2): blue, green, red, alpha order, 0..255.
            const float* blue = &values[(2 * 16 + 9) * 4];
            // The margin of 12 allows for JPEG and DXT, which are lossy. Alpha has to be exact,
            // since the block is opaque in every one of these files.
            EXPECT_NEAR(blue[0], 255.0f, 12.0f);
            EXPECT_NEAR(blue[1], 0.0f, 12.0f);
            EXPECT_NEAR(blue[2], 0.0f, 12.0f);
            EXPECT_EQ(blue[3], 255.0f);
        }
    }
}

TEST_F(SurfaceTest, DxtGoesToTheCardCompressedWhenItCanAndIsReadBackDecoded)
{
    AddFixture("mips_16x8.dds");
    for (bool cpuDxt : {false, true}) {
        SCOPED_TRACE(cpuDxt ? "decoded on the CPU" : "as the card takes it");
        GLSurface::ForceCpuDxtForTests(cpuDxt);
        res::ResMan::GetInstance().Clear();
        GLSurface* s = Get("mips_16x8.dds");
        ASSERT_NE(s, nullptr) << g_surfaceLog;
        EXPECT_EQ(s->GetSourceFormat(), gfx::FORMAT_DXT1);
        // On a card without DXT support both passes expect decoded texels, so the test holds on
        // either kind of driver.
        const bool compressed = !cpuDxt && GLSurface::CardTakesDxt();
        EXPECT_EQ(s->GetStoredFormat(), compressed ? uint32_t{gfx::FORMAT_DXT1} : uint32_t{gfx::FORMAT_A8R8G8B8});
        std::unique_ptr<uint32_t[]> texels = s->ReadPixels();
        ASSERT_NE(texels, nullptr);
        // ASSERT stops at the first wrong texel instead of reporting up to 128 failures for one
        // bad decode.
        for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(texels[i], kSurfaceRed) << "texel " << i;
        // DXT1 carries no 8-bit alpha: no hit-test bits from it.
        std::vector<uint8_t> bits;
        EXPECT_FALSE(s->ReadAlphaBits(bits));
    }
}

TEST_F(SurfaceTest, MipmapsAreMadeOnlyWhenAskedAndUnwantedOnesAreReported)
{
    AddFixture("mips_16x8.dds");
    AddFixture("blocks.png");

    // A file with mip levels nobody asked for still loads, with one level, and is reported.
    GLSurface* plain = Get("mips_16x8.dds");
    // The five levels named in the message are 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetLevelCount(), 1u);
    EXPECT_FALSE(plain->IsMipmapped());
    EXPECT_TRUE(Logged("MIPMAP!: mips_16x8.dds has 5 mipmaps. Total of (1 files)")) << g_surfaceLog;
    EXPECT_EQ(Surface::GetUnwantedMipmapFiles(), 1u);

    // Asked for before loading: the file's own chain.
    g_surfaceLog.clear();
    // A surface made by hand, because the manager creates and loads in one call and leaves no
    // moment to ask for mipmaps first. It has the same file name as the managed one but is a
    // separate object.
    GLSurface asked;
    asked.SetMipmapped(true);
    ASSERT_TRUE(asked.Load("mips_16x8.dds"));
    EXPECT_EQ(asked.GetLevelCount(), 5u);
    EXPECT_FALSE(Logged("MIPMAP!")) << g_surfaceLog;
    // Still 1 from the first load: a chain that was asked for does not count as unwanted.
    EXPECT_EQ(Surface::GetUnwantedMipmapFiles(), 1u);

    // The process-wide switch: every texture gets a chain made by the card, the padded picture
    // included, and says so.
    Surface::SetGlobalMipmaps(true);
    GLSurface* blocks = Get("blocks.png");
    ASSERT_NE(blocks, nullptr);
    EXPECT_TRUE(blocks->IsMipmapped());
    EXPECT_EQ(blocks->GetLevelCount(), 5u);  // 16 x 8 down to 1 x 1
    uint32_t total = 0, first = 0, second = 0, third = 0;
    blocks->GetMemoryUsage(total, first, second, third);
    // The second figure covers uncompressed texture memory, here with the whole chain: 128 + 32 +
    // 8 + 2 + 1 = 171 texels of 4 bytes, 684 bytes in all.
    EXPECT_EQ(second, (16u * 8 + 8 * 4 + 4 * 2 + 2 * 1 + 1) * 4);
}

TEST_F(SurfaceTest, APaddedPictureWithMipmapsGetsItsChainFromThePictureAndItsPadding)
{
    // 6 x 2, red then blue, in an 8 x 2 texture: level 1 halves each pair of columns, the
    // padding's pair included.
    WriteFile(dir_.File("pad_mips.png"), TwoColourPng(6, 2));
    Surface::SetGlobalMipmaps(true);
    GLSurface* s = Get("pad_mips.png");
    ASSERT_NE(s, nullptr) << g_surfaceLog;
    ASSERT_EQ(s->GetLoadState(), res::LOAD_MADE);
    EXPECT_EQ(s->GetTextureWidth(), 8u);
    EXPECT_EQ(s->GetImageWidth(), 6u);
    // 8 x 2, 4 x 1, 2 x 1 and 1 x 1. The count follows the padded texture, not the 6 x 2 picture.
    ASSERT_EQ(s->GetLevelCount(), 4u);

    // The level is read with plain GL calls that go around gfx::gl::BindTexture, so the earlier
    // binding is saved and put back to keep the real state in step with what that layer believes.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, s->GetTexture());
    // Level 1 has 4 x 1 texels of 4 bytes. The filler matches no expected channel value, so a read
    // that writes nothing fails.
    std::vector<uint8_t> level(4 * 4, 0xAB);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    // Columns 0 to 2 are red, 3 to 5 blue, 6 and 7 padding. The pairs average to red, half red and
    // half blue (127.5, hence the margin of 1), blue, and transparent black.
    const uint8_t expected[4][4] = {{255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}};
    for (int texel = 0; texel < 4; ++texel) {
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(level[static_cast<size_t>(texel * 4 + channel)], expected[texel][channel], 1)
                << "texel " << texel << " channel " << channel;
        }
    }
    Surface::SetGlobalMipmaps(false);
}

TEST_F(SurfaceTest, TextureMemoryIsCountedInBytesByKind)
{
    AddFixture("pad_100x60.png");
    AddFixture("mips_16x8.dds");
    WriteFile(dir_.File("cube_4x4.dds"),
              ReadSurfaceFile(testsupport::SourceDir() + "/tests/fuzz/corpus/image_decoders/cube_4x4.dds"));
    // The sizes behind the totals: 128 * 64 * 4 = 32768; DXT1 stores a 4 x 4 block in 8 bytes, so
    // 16 x 8 is 8 blocks or 64 bytes; decoded it is 16 * 8 * 4 = 512; the cube is 6 * 4 * 4 * 4 =
    // 384.
    struct Case {
        bool cpuDxt;
        uint32_t compressedBytes, uncompressedBytes;
    } cases[] = {
        // 128 x 64 padded picture: 32768 bytes; DXT1 16 x 8: 64 bytes compressed or 512
        // decoded; the cube map: six 4 x 4 faces, 384 bytes.
        {false, 64, 32768 + 384},
        {true, 0, 32768 + 512 + 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpuDxt ? "DXT on the CPU" : "DXT on the card");
        // Without card support the DXT file would be counted as uncompressed, so the first case
        // does not apply there.
        if (!c.cpuDxt && !GLSurface::CardTakesDxt()) continue;
        GLSurface::ForceCpuDxtForTests(c.cpuDxt);
        res::ResMan& manager = res::ResMan::GetInstance();
        manager.Clear();
        ASSERT_NE(Get("pad_100x60.png"), nullptr);
        ASSERT_NE(Get("mips_16x8.dds"), nullptr);
        GLSurface* cube = Get("cube_4x4.dds");
        ASSERT_NE(cube, nullptr);
        EXPECT_TRUE(cube->IsCubeMap());
        // A cube map has no single picture to return, so reading its pixels gives null even though
        // it is loaded.
        EXPECT_EQ(cube->ReadPixels(), nullptr);

        uint32_t surfaces = 0, totalBytes = 0, firstKb = 0, secondKb = 0, thirdKb = 0;
        manager.GetTexMemory(surfaces, totalBytes, firstKb, secondKb, thirdKb, false);
        EXPECT_EQ(surfaces, 3u);
        EXPECT_EQ(totalBytes, c.compressedBytes + c.uncompressedBytes);
        // The total is in bytes, but the figures by kind are whole kilobytes rounded down: 64
        // compressed bytes show as 0, and 32768 + 384 = 33152 bytes show as 32.
        EXPECT_EQ(firstKb, c.compressedBytes / 1024);
        EXPECT_EQ(secondKb, c.uncompressedBytes / 1024);
        EXPECT_EQ(thirdKb, 0u);

        // An unloaded surface holds nothing and is not counted.
        manager.UnloadResource("pad_100x60.png");
        manager.GetTexMemory(surfaces, totalBytes, firstKb, secondKb, thirdKb, false);
        EXPECT_EQ(surfaces, 2u);
        EXPECT_EQ(totalBytes, c.compressedBytes + c.uncompressedBytes - 32768);
    }
}

TEST_F(SurfaceTest, SquareOnlyDevicesGetTheSquareSizeOfTheTable)
{
    // Must be set before the files are loaded, because the size of the texture is chosen at load
    // time.
    graphics_->GetFlags().squareTexturesOnly = true;
    // In these cases the side is the largest power of two strictly below the width, and at most
    // 512: 128 gives 64, 129 gives 128, 40 gives 32, and 2000 gives 512.
    struct Case {
        uint32_t w, h, side;
    } cases[] = {{128, 128, 64}, {100, 60, 64}, {129, 20, 128}, {40, 8, 32}, {2000, 300, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        g_surfaceLog.clear();
        const std::string name = "sq_" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        WriteFile(dir_.File(name), TwoColourPng(c.w, c.h));
        GLSurface* s = Get(name);
        ASSERT_NE(s, nullptr) << g_surfaceLog;
        EXPECT_EQ(s->GetTextureWidth(), c.side);
        EXPECT_EQ(s->GetTextureHeight(), c.side);
        // The picture is scaled to fill the square rather than padded, so the image size is 0, as
        // for any texture without padding.
        EXPECT_EQ(s->GetImageWidth(), 0u);
        EXPECT_TRUE(Logged("Clamping texture size to square" + name)) << g_surfaceLog;
        // Point sampling keeps the two halves apart.
        std::unique_ptr<uint32_t[]> texels = s->ReadPixels();
        ASSERT_NE(texels, nullptr);
        EXPECT_EQ(texels[0], kSurfaceRed);
        EXPECT_EQ(texels[c.side * c.side - 1], kSurfaceBlue);
    }
}

TEST_F(SurfaceTest, TexturesLargerThanTheDeviceTakesFailToLoad)
{
    // The limits are inclusive and apply to each side separately: 100 is over the width limit of
    // 64, while 64 x 128 meets both limits exactly and loads. The message names the picture's own
    // size, not the padded one.
    graphics_->SetMaxTextureSize(64, 128);
    WriteFile(dir_.File("wide.png"), TwoColourPng(100, 10));
    WriteFile(dir_.File("fits.png"), TwoColourPng(64, 128));
    EXPECT_EQ(Get("wide.png"), nullptr);
    EXPECT_TRUE(Logged("wide.png : Unsupported texture size 100 x 10")) << g_surfaceLog;
    EXPECT_NE(Get("fits.png"), nullptr) << g_surfaceLog;
}

TEST_F(SurfaceTest, BrokenAndMissingFilesLeaveNothingToDraw)
{
    std::vector<uint8_t> png = TwoColourPng(8, 8);
    // Half the file still starts with the PNG signature, so it is recognised as a PNG and fails
    // later, while being decoded. The text file below fails as no picture at all.
    png.resize(png.size() / 2);
    WriteFile(dir_.File("broken.png"), png);
    WriteFile(dir_.File("notapicture.jpg"), {'h', 'e', 'l', 'l', 'o'});

    for (const char* name : {"broken.png", "notapicture.jpg", "missing.png"}) {
        SCOPED_TRACE(name);
        g_surfaceLog.clear();
        EXPECT_EQ(Get(name), nullptr);
        EXPECT_TRUE(Logged("Error loading resource")) << g_surfaceLog;
    }
    // The log is cleared on each turn of the loop, so this can look only for the last name in the
    // list. Keep missing.png at the end.
    EXPECT_TRUE(Logged("Unable to load surface missing.png")) << g_surfaceLog;

    // A surface whose file is gone binds no texture and still answers true.
    GLSurface gone;
    EXPECT_FALSE(gone.Load("missing.png"));
    // Puts a made-up texture name on the stage first, so that the 0 read below proves that Bind
    // cleared it and not that it was empty all along.
    gfx::gl::BindTexture(0, 12345);
    EXPECT_TRUE(gone.Bind(0));
    EXPECT_EQ(gfx::gl::GetBoundTexture(0), 0u);
    EXPECT_EQ(gone.ReadPixels(), nullptr);
    EXPECT_EQ(gone.ReadPixelsFloat(), nullptr);
    EXPECT_FALSE(gone.SaveToFile(dir_.File("out.png"), "png"));
    EXPECT_TRUE(Logged("Invalid surface, cannot save file"));

    // Bytes from memory that are no picture: the image exists and draws nothing.
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The caller owns the returned image. A non-null result does not mean that the bytes were
    // decoded: the image and its surface exist either way, and a failure shows in the log and in
    // the empty binding.
    std::unique_ptr<Image> image(gfx::CreateImageFromMemory(junk, sizeof(junk)));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_EQ(image->GetSurface()->GetName(), "FROM_MEMORY");
    EXPECT_EQ(image->GetSurface()->GetType(), "MEMORY");
    EXPECT_TRUE(Logged("GLSurface::InitTexture() : FROM_MEMORY : pTexture not initialized")) << g_surfaceLog;
    EXPECT_TRUE(image->Bind(0));
    EXPECT_EQ(gfx::gl::GetBoundTexture(0), 0u);
}

TEST_F(SurfaceTest, APictureThatDoesNotFitInMemoryFailsAlone)
{
    // 256 x 256 opaque: at most 192 KB in the file, 256 KB once decoded, so the limit lets the
    // file be read and stops the decode.
    const std::vector<uint8_t> rgba(256 * 256 * 4, 0x80);
    using Encoder = bool (*)(const uint8_t*, uint32_t, uint32_t, std::vector<uint8_t>&, std::string&);
    const std::pair<const char*, Encoder> formats[] = {
        {"png", [](const uint8_t* p, uint32_t w, uint32_t h, std::vector<uint8_t>& o, std::string& e) {
             return gfx::EncodePng(p, w, h, false, o, e); }},
        {"jpg", [](const uint8_t* p, uint32_t w, uint32_t h, std::vector<uint8_t>& o, std::string& e) {
             return gfx::EncodeJpeg(p, w, h, 90, o, e); }},
        {"tga", [](const uint8_t* p, uint32_t w, uint32_t h, std::vector<uint8_t>& o, std::string& e) {
             return gfx::EncodeTga(p, w, h, false, o, e); }},
        {"bmp", [](const uint8_t* p, uint32_t w, uint32_t h, std::vector<uint8_t>& o, std::string& e) {
             return gfx::EncodeBmp(p, w, h, false, o, e); }},
    };
    for (const auto& [extension, encode] : formats) {
        SCOPED_TRACE(extension);
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(encode(rgba.data(), 256, 256, file, error)) << error;
        const std::string big = std::string("big.") + extension, next = std::string("next.") + extension;
        WriteFile(dir_.File(big), file);
        // The same bytes under a second name: when this one loads, the first failure came from the
        // memory limit and not from the file.
        WriteFile(dir_.File(next), file);
        g_surfaceLog.clear();
        {
            // 224 KB is 229376 bytes, above the 196608 bytes of raw 24-bit pixels in the largest
            // files and below the 262144 bytes of the decoded picture. The inner scope lifts the
            // limit before the log is searched and the next file is loaded.
            testsupport::ScopedAllocationLimit limit(224 * 1024);
            EXPECT_EQ(Get(big), nullptr);
        }
        EXPECT_TRUE(Logged(big + " : pTexture not initialized : out of memory")) << g_surfaceLog;
        EXPECT_NE(Get(next), nullptr) << g_surfaceLog;
    }
}

TEST_F(SurfaceTest, BindingSetsTheTextureAndThePictureSizeAndMarksTheFrame)
{
    AddFixture("pad_100x60.png");
    GLSurface* s = Get("pad_100x60.png");
    ASSERT_NE(s, nullptr);
    s->SetTextureScale(2.0f);
    res::SetFrameCounter(41);
    EXPECT_TRUE(s->Bind(1));
    EXPECT_EQ(gfx::gl::GetBoundTexture(1), s->GetTexture());
    // The shader gets the padded texture's size divided by the scale, not the picture's: 128 / 2 =
    // 64 and 64 / 2 = 32.
    EXPECT_EQ(graphics_->GetShaderParamWidth(), 64.0f);
    EXPECT_EQ(graphics_->GetShaderParamHeight(), 32.0f);
    EXPECT_EQ(s->GetLastUseFrame(), 41u);

    // Deleting the texture leaves no stage naming it.
    res::ResMan::GetInstance().UnloadResource("pad_100x60.png");
    // GL may hand a deleted name out again, so a stage that still remembered it could take a new
    // texture for one already bound.
    EXPECT_EQ(gfx::gl::GetBoundTexture(1), 0u);
}

TEST_F(SurfaceTest, UnloadedSurfacesComeBackOnTheirNextUseAndKeptOnesStayUntilTheDeviceGoes)
{
    AddFixture("pad_100x60.png");
    AddFixture("blocks.png");
    res::ResMan& manager = res::ResMan::GetInstance();
    GLSurface* plain = Get("pad_100x60.png");
    GLSurface* kept = Get("blocks.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(kept, nullptr);
    kept->SetKeepLoaded(true);

    // Unloading frees the texture but keeps the surface object, so both pointers stay usable for
    // the rest of the test. Surfaces marked as kept are passed over.
    manager.UnloadAll();
    EXPECT_EQ(plain->GetLoadState(), res::LOAD_UNLOADED);
    EXPECT_EQ(plain->GetTexture(), 0u);
    EXPECT_EQ(plain->GetLoadedBytes(), 0u);
    EXPECT_EQ(kept->GetLoadState(), res::LOAD_MADE);
    EXPECT_NE(kept->GetTexture(), 0u);

    // A device reset takes even the kept ones, which stay marked as kept.
    graphics_->answers.deviceBusy = true;
    manager.UnloadAll();
    graphics_->answers.deviceBusy = false;
    EXPECT_EQ(kept->GetLoadState(), res::LOAD_UNLOADED);
    EXPECT_EQ(kept->GetTexture(), 0u);
    EXPECT_TRUE(kept->IsKeptLoaded());

    // Binding or reading brings them back from their files.
    EXPECT_TRUE(plain->Bind(0));
    EXPECT_EQ(plain->GetLoadState(), res::LOAD_MADE);
    EXPECT_EQ(gfx::gl::GetBoundTexture(0), plain->GetTexture());
    EXPECT_GT(plain->GetLoadedBytes(), 0u);
    EXPECT_NE(kept->ReadPixels(), nullptr);
    EXPECT_EQ(kept->GetLoadState(), res::LOAD_MADE);

    // A developer reload reads the file again: a changed file shows.
    WriteFile(dir_.File("pad_100x60.png"), TwoColourPng(10, 10));
    plain->Reload();
    EXPECT_EQ(plain->GetLoadState(), res::LOAD_MADE);
    EXPECT_EQ(plain->GetTextureWidth(), 16u);
    EXPECT_EQ(plain->GetImageWidth(), 10u);
}

TEST_F(SurfaceTest, AlphaBitsMarkTexelsWithAlphaAboveOne)
{
    // 4 x 1 picture with alphas 0, 1, 2 and 255 (a power of two: no padding).
    const uint8_t rgba[] = {9, 9, 9, 0, 9, 9, 9, 1, 9, 9, 9, 2, 9, 9, 9, 255};
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(gfx::EncodePng(rgba, 4, 1, true, png, error));
    WriteFile(dir_.File("alpha.png"), png);
    GLSurface* s = Get("alpha.png");
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> bits;
    ASSERT_TRUE(s->ReadAlphaBits(bits));
    ASSERT_EQ(bits.size(), 1u);
    // Texel i is bit i, lowest bit first. Texels 2 and 3, with alphas 2 and 255, give 4 + 8 =
    // 0x0C; alpha 1 still counts as transparent. Four texels fit in one byte.
    EXPECT_EQ(bits[0], 0x0C);

    // An opaque format gives no bits.
    WriteFile(dir_.File("opaque.png"), TwoColourPng(4, 4));
    std::vector<uint8_t> rgb;
    // The same pixels encoded without alpha. The file then reports a format with no alpha channel,
    // and the call returns false instead of marking every texel as solid.
    ASSERT_TRUE(gfx::EncodePng(rgba, 4, 1, false, rgb, error));
    WriteFile(dir_.File("rgb.png"), rgb);
    GLSurface* opaque = Get("rgb.png");
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->GetSourceFormat(), gfx::FORMAT_X8R8G8B8);
    EXPECT_FALSE(opaque->ReadAlphaBits(bits));
}

TEST_F(SurfaceTest, SavedFilesFollowTheExtensionWhateverItsCase)
{
    AddFixture("blocks.png");
    GLSurface* s = Get("blocks.png");
    ASSERT_NE(s, nullptr);
    // The extension passed in chooses the encoder, in any mix of cases. One with no encoder of its
    // own falls back to PNG, so saved.gif holds PNG data.
    struct Case {
        const char* extension;
        gfx::ImageFileType type;
    } cases[] = {{"JPG", gfx::ImageFileType::Jpeg}, {"tga", gfx::ImageFileType::Tga}, {"Bmp", gfx::ImageFileType::Bmp},
                 {"dds", gfx::ImageFileType::Dds},  {"gif", gfx::ImageFileType::Png}, {"png", gfx::ImageFileType::Png}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string path = dir_.File(std::string("saved.") + c.extension);
        ASSERT_TRUE(s->SaveToFile(path, c.extension)) << g_surfaceLog;
        const std::vector<uint8_t> bytes = ReadSurfaceFile(path);
        // Looks at the bytes and not at the file's name, which would hide a fallback.
        EXPECT_EQ(gfx::DetectImageType(bytes.data(), bytes.size()), c.type);
        gfx::DecodedImage back;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(bytes.data(), bytes.size(), back, error)) << error;
        EXPECT_EQ(back.width, 16u);  // the whole texture, padding included
        EXPECT_EQ(back.height, 8u);
    }
    g_surfaceLog.clear();
    EXPECT_FALSE(s->SaveToFile(dir_.File("no/such/folder/x.png"), "png"));
    EXPECT_TRUE(Logged("Failed to save surface blocks.png to file ")) << g_surfaceLog;

    // The base class cannot save.
    struct Bare : Surface {
        bool Bind(int32_t) override { return true; }
        std::unique_ptr<uint32_t[]> ReadPixels() override { return nullptr; }
        std::unique_ptr<float[]> ReadPixelsFloat() override { return nullptr; }
        void GetMemoryUsage(uint32_t& t, uint32_t& a, uint32_t& b, uint32_t& c) override { t = a = b = c = 0; }
        void InitTexture() override {}
    } bare;
    EXPECT_FALSE(bare.SaveToFile("x.png", "png"));
    EXPECT_TRUE(Logged("Save texture functionality not yet implemented on this platform"));
}

TEST_F(SurfaceTest, RegistrationHappensOncePerProcess)
{
    // SetUp has already registered the formats, so both the manager and the registration state are
    // reset to watch a first call again. The second call must do nothing, as registering an
    // extension twice would be logged.
    res::ResMan::ResetForTests();
    GLSurface::ResetRegistrationForTests();
    g_surfaceLog.clear();
    GLSurface::RegisterFormats();
    GLSurface::RegisterFormats();
    EXPECT_EQ(g_surfaceLog.find("Double register"), std::string::npos) << g_surfaceLog;
    EXPECT_TRUE(Logged("File formats registered for surface"));
    for (const char* ext : {"jpg", "tga", "bmp", "dds", "png"}) {
        EXPECT_NE(res::ResMan::GetInstance().FindCreator(std::string("x.") + ext), nullptr) << ext;
    }
    EXPECT_EQ(res::ResMan::GetInstance().FindCreator("x.gif"), nullptr);
}

// ---- Images by file extension -----------------------------------------------------------------

TEST_F(SurfaceTest, ImagePathsChooseTheirKindByExtensionAndPreferADdsTwin)
{
    ASSERT_TRUE(util::MakePath(dir_.File("ui/")));
    WriteFile(dir_.File("ui/button.dds"), ReadSurfaceFile(testsupport::SourceDir() + "/tests/graphics/fixtures/blocks_dxt5.dds"));
    // When a .dds twin exists its path comes back in lower case; otherwise the path is returned
    // with its case unchanged. Most of these files do not exist, since the kind depends on the
    // extension alone. A kind of None leaves an empty load path, and "png" without a dot has no
    // extension.
    struct Case {
        const char* path;
        gfx::ImagePathKind kind;
        const char* loadPath;
        const char* logged;  // null: nothing logged
    } cases[] = {
        {"ui/Button.png", gfx::ImagePathKind::Still, "ui/button.dds", nullptr},
        {"ui/Other.png", gfx::ImagePathKind::Still, "ui/Other.png", nullptr},
        {"ui/Button.DDS", gfx::ImagePathKind::Still, "ui/Button.DDS", nullptr},
        {"pic.TGA", gfx::ImagePathKind::Still, "pic.TGA", nullptr},
        {"a.bmp", gfx::ImagePathKind::Still, "a.bmp", nullptr},
        {"a.jpg", gfx::ImagePathKind::Still, "a.jpg", nullptr},
        {"a.ddc", gfx::ImagePathKind::Still, "a.ddc", nullptr},
        {"a.tex", gfx::ImagePathKind::Still, "a.tex", nullptr},
        {"movie.ogv", gfx::ImagePathKind::Video, "movie.ogv", nullptr},
        {"movie.OGG", gfx::ImagePathKind::Video, "movie.OGG", nullptr},
        {"sound.wav", gfx::ImagePathKind::None, "", nullptr},
        {"", gfx::ImagePathKind::None, "", "Trying to load texture, but no file-name given"},
        {"png", gfx::ImagePathKind::None, "", "Unable to find the file-type of image file png"},
        {"a.jpeg", gfx::ImagePathKind::None, "", "Unable to find the file-type of image file a.jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g_surfaceLog.clear();
        // Filled beforehand so that the None cases prove that the function empties the output
        // itself.
        std::string loadPath = "junk";
        EXPECT_EQ(gfx::ClassifyImagePath(c.path, loadPath), c.kind);
        EXPECT_EQ(loadPath, c.loadPath);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << g_surfaceLog;
        } else {
            EXPECT_EQ(g_surfaceLog.find("[MSG_WARNING]"), std::string::npos) << g_surfaceLog;
        }
    }
}

TEST_F(SurfaceTest, LoadedImagesTakeTheSizeOfTheirTextureAndShareTheSurface)
{
    AddFixture("pad_100x60.png");
    std::unique_ptr<Image> first(gfx::LoadImageFromFile("pad_100x60.png"));
    // The name differs only in case. The manager finds the same surface for it, so the texture
    // exists once and each image holds one reference.
    std::unique_ptr<Image> second(gfx::LoadImageFromFile("PAD_100x60.png"));
    ASSERT_NE(first, nullptr) << g_surfaceLog;
    ASSERT_NE(second, nullptr) << g_surfaceLog;
    EXPECT_EQ(first->GetSurface(), second->GetSurface());
    EXPECT_EQ(first->GetSurface()->GetRefCount(), 2);
    // An image takes the padded texture's size, not the 100 x 60 of the picture.
    EXPECT_EQ(first->GetWidth(), 128u);
    EXPECT_EQ(first->GetHeight(), 64u);

    // Nothing to load, no video kit, no loader for the extension: no image.
    EXPECT_EQ(gfx::LoadImageFromFile("absent.png"), nullptr);
    EXPECT_EQ(gfx::LoadImageFromFile("movie.ogv"), nullptr);
    EXPECT_EQ(gfx::LoadImageFromFile("sound.wav"), nullptr);

    // From memory: a surface of the image's own, outside the resource manager.
    const std::vector<uint8_t> png = TwoColourPng(3, 5);
    std::unique_ptr<Image> memory(gfx::CreateImageFromMemory(png.data(), static_cast<uint32_t>(png.size())));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetWidth(), 4u);
    EXPECT_EQ(memory->GetHeight(), 8u);
    EXPECT_EQ(memory->GetSurface()->GetLoadState(), res::LOAD_MADE);
    // Only pad_100x60.png is counted: the failed loads left no entry behind, and the image from
    // memory never entered the manager.
    EXPECT_EQ(res::ResMan::GetInstance().GetResourceCount(), 1u);
}
