// The image decoders and writers, without GL: fixtures written by ImageMagick
// (tests/graphics/fixtures/make_fixtures.sh) and small files built here byte by byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/image_decoders.h"
#include "graphics/image_encoders.h"
#include "support/test_support.h"

using gfx::DecodedImage;
using gfx::ImageFileType;

namespace {

std::vector<uint8_t> ReadFixture(const std::string& name)
{
    std::ifstream in(testsupport::SourceDir() + "/tests/graphics/fixtures/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Rgba = std::array<int, 4>;

Rgba PixelAt(const gfx::ImageLevel& level, uint32_t x, uint32_t y)
{
    const uint8_t* p = &level.bytes[(static_cast<size_t>(y) * level.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The fixture picture: 12 x 8, six 4 x 4 blocks.
//   red     green   blue
//   yellow  cyan    white at alpha 128
const Rgba kBlocks[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                         {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 255, 255, 128}};

enum class Alpha { Exact, Opaque, Skip };  // what the last block's alpha must read

struct FixtureCase {
    const char* file;
    ImageFileType type;
    uint32_t format;
    int tolerance;   // per channel
    bool innerOnly;  // lossy: only the 2 x 2 centre of each block is checked
    Alpha alpha;
};

} // namespace

TEST(ImageDecoders, EveryFixtureDecodesToTheSixBlocks)
{
    const FixtureCase cases[] = {
        {"blocks.png", ImageFileType::Png, gfx::FORMAT_A8R8G8B8, 0, false, Alpha::Exact},
        {"blocks_rgb.png", ImageFileType::Png, gfx::FORMAT_X8R8G8B8, 0, false, Alpha::Opaque},
        {"blocks_interlaced.png", ImageFileType::Png, gfx::FORMAT_A8R8G8B8, 0, false, Alpha::Exact},
        {"blocks_palette.png", ImageFileType::Png, gfx::FORMAT_A8R8G8B8, 0, false, Alpha::Exact},
        {"blocks.jpg", ImageFileType::Jpeg, gfx::FORMAT_X8R8G8B8, 12, true, Alpha::Opaque},
        {"blocks_progressive.jpg", ImageFileType::Jpeg, gfx::FORMAT_X8R8G8B8, 40, true, Alpha::Opaque},
        {"blocks.tga", ImageFileType::Tga, gfx::FORMAT_A8R8G8B8, 0, false, Alpha::Exact},
        {"blocks_rle.tga", ImageFileType::Tga, gfx::FORMAT_A8R8G8B8, 0, false, Alpha::Exact},
        {"blocks_rgb.tga", ImageFileType::Tga, gfx::FORMAT_X8R8G8B8, 0, false, Alpha::Opaque},
        {"blocks_alpha.bmp", ImageFileType::Bmp, gfx::FORMAT_A8R8G8B8, 0, false, Alpha::Exact},
        {"blocks_rgb.bmp", ImageFileType::Bmp, gfx::FORMAT_X8R8G8B8, 0, false, Alpha::Opaque},
        {"blocks_palette.bmp", ImageFileType::Bmp, gfx::FORMAT_X8R8G8B8, 0, false, Alpha::Opaque},
        {"blocks_rle8.bmp", ImageFileType::Bmp, gfx::FORMAT_X8R8G8B8, 0, false, Alpha::Opaque},
        {"blocks_argb.dds", ImageFileType::Dds, gfx::FORMAT_A8R8G8B8, 0, false, Alpha::Exact},
        {"blocks_dxt1.dds", ImageFileType::Dds, gfx::FORMAT_DXT1, 8, false, Alpha::Skip},
        {"blocks_dxt5.dds", ImageFileType::Dds, gfx::FORMAT_DXT5, 8, false, Alpha::Exact},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(gfx::DetectImageType(bytes.data(), bytes.size()), c.type);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
        EXPECT_EQ(image.fileType, c.type);
        EXPECT_EQ(image.format, c.format);
        EXPECT_FALSE(image.compressed);
        ASSERT_EQ(image.width, 12u);
        ASSERT_EQ(image.height, 8u);
        ASSERT_EQ(image.levels.size(), 1u);
        const gfx::ImageLevel& level = image.levels[0];
        ASSERT_EQ(level.bytes.size(), 12u * 8u * 4u);
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 12; ++x) {
                if (c.innerOnly && (x % 4 == 0 || x % 4 == 3 || y % 4 == 0 || y % 4 == 3)) continue;
                const int block = static_cast<int>(y / 4 * 3 + x / 4);
                if (block == 5 && c.alpha == Alpha::Skip) continue;
                Rgba want = kBlocks[block];
                if (c.alpha == Alpha::Opaque) want[3] = 255;
                const Rgba got = PixelAt(level, x, y);
                for (int ch = 0; ch < 4; ++ch) {
                    ASSERT_NEAR(got[ch], want[ch], ch == 3 && c.alpha == Alpha::Exact ? 4 : c.tolerance)
                        << "pixel " << x << "," << y << " channel " << ch;
                }
            }
        }
    }
}

TEST(ImageDecoders, SixteenBitGreyPngBecomesGreyRgb)
{
    std::vector<uint8_t> bytes = ReadFixture("blocks_gray16.png");
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(gfx::DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(image.format, gfx::FORMAT_X8R8G8B8);
    const gfx::ImageLevel& level = image.levels[0];
    // Luma of red, green, blue, yellow, cyan, white.
    const int grey[6] = {54, 182, 18, 237, 201, 255};
    for (int block = 0; block < 6; ++block) {
        Rgba p = PixelAt(level, (block % 3) * 4 + 1, (block / 3) * 4 + 1);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_NEAR(p[0], grey[block], 2) << "block " << block;
        EXPECT_EQ(p[3], 255);
    }
}

TEST(ImageDecoders, DdsMipChainIsReadOnlyWhenAskedAndKeptCompressedWhenAsked)
{
    std::vector<uint8_t> bytes = ReadFixture("mips_16x8.dds");
    struct Case {
        bool allLevels, keepCompressed;
        uint32_t levels;
    } cases[] = {{false, false, 1}, {true, false, 5}, {true, true, 5}, {false, true, 1}};
    const uint32_t sizes[5][2] = {{16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "all " << c.allLevels << " compressed " << c.keepCompressed);
        gfx::DecodeOptions options;
        options.allLevels = c.allLevels;
        options.keepCompressed = c.keepCompressed;
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(bytes.data(), bytes.size(), image, error, options)) << error;
        EXPECT_EQ(image.fileMipLevels, 5u);
        EXPECT_EQ(image.format, gfx::FORMAT_DXT1);
        EXPECT_EQ(image.compressed, c.keepCompressed);
        ASSERT_EQ(image.mipLevels, c.levels);
        ASSERT_EQ(image.levels.size(), c.levels);
        for (uint32_t i = 0; i < c.levels; ++i) {
            const gfx::ImageLevel& level = image.levels[i];
            EXPECT_EQ(level.width, sizes[i][0]);
            EXPECT_EQ(level.height, sizes[i][1]);
            const uint64_t expected = c.keepCompressed ? gfx::DxtLevelSize(gfx::FORMAT_DXT1, level.width, level.height)
                                                       : uint64_t{level.width} * level.height * 4;
            EXPECT_EQ(level.bytes.size(), expected);
        }
        ASSERT_TRUE(gfx::DecompressImage(image));
        EXPECT_EQ(PixelAt(image.levels.back(), 0, 0), (Rgba{255, 0, 0, 255}));
    }
}

// ---- DXT blocks -------------------------------------------------------------------------------

namespace {

void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A colour block whose 16 indices are 0, 1, 2, 3 repeated along each row.
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1)
{
    std::vector<uint8_t> b;
    Put16(b, c0);
    Put16(b, c1);
    for (int row = 0; row < 4; ++row) b.push_back(0xE4);  // indices 0,1,2,3 (two bits each, low first)
    return b;
}

} // namespace

TEST(ImageDecoders, DxtBlocksFollowTheirPaletteModes)
{
    // Each case: one 4 x 4 block; the four texels of row 0 carry indices 0, 1, 2, 3.
    struct Case {
        const char* name;
        uint32_t format;
        std::vector<uint8_t> block;
        Rgba texels[4];
    };
    std::vector<uint8_t> dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};  // alpha nibbles 0..15
    for (uint8_t b : ColourBlock(0xF800, 0x001F)) dxt3.push_back(b);
    std::vector<uint8_t> dxt5a = {200, 100, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};  // indices 0..7, repeated
    for (uint8_t b : ColourBlock(0x07E0, 0x0000)) dxt5a.push_back(b);
    std::vector<uint8_t> dxt5b = {100, 200, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
    for (uint8_t b : ColourBlock(0x0000, 0xFFFF)) dxt5b.push_back(b);
    const Case cases[] = {
        // c0 > c1: four colours, thirds between red and blue.
        {"dxt1 four colours", gfx::FORMAT_DXT1, ColourBlock(0xF800, 0x001F),
         {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        // c0 <= c1: three colours and transparent black.
        {"dxt1 punch-through", gfx::FORMAT_DXT1, ColourBlock(0x001F, 0xF800),
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}}},
        // Explicit alpha: nibbles 0, 1, 2, 3 of row 0 give 0, 17, 34, 51; colour always in four-colour mode.
        {"dxt3", gfx::FORMAT_DXT3, dxt3,
         {{255, 0, 0, 0}, {0, 0, 255, 17}, {170, 0, 85, 34}, {85, 0, 170, 51}}},
        // a0 > a1: eight alphas; indices 0, 1, 2, 3 give 200, 100, (6*200+100)/7, (5*200+2*100)/7.
        {"dxt5 eight alphas", gfx::FORMAT_DXT5, dxt5a,
         {{0, 255, 0, 200}, {0, 0, 0, 100}, {0, 170, 0, 185}, {0, 85, 0, 171}}},
        // a0 <= a1: six alphas plus 0 and 255 at indices 6 and 7 (row 1 holds indices 4..7).
        {"dxt5 six alphas", gfx::FORMAT_DXT5, dxt5b,
         {{0, 0, 0, 100}, {255, 255, 255, 200}, {85, 85, 85, 120}, {170, 170, 170, 140}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(gfx::DecompressDxt(c.format, c.block.data(), c.block.size(), 4, 4, rgba));
        ASSERT_EQ(rgba.size(), 64u);
        gfx::ImageLevel level{4, 4, rgba};
        for (uint32_t x = 0; x < 4; ++x) {
            const Rgba got = PixelAt(level, x, 0);
            for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[ch], c.texels[x][ch], 1) << "texel " << x << " ch " << ch;
        }
    }
    // The six-alpha mode's two fixed entries sit at indices 6 and 7 (texels 2 and 3 of row 1).
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(gfx::DecompressDxt(gfx::FORMAT_DXT5, dxt5b.data(), dxt5b.size(), 4, 4, rgba));
    EXPECT_EQ(rgba[(1 * 4 + 2) * 4 + 3], 0);
    EXPECT_EQ(rgba[(1 * 4 + 3) * 4 + 3], 255);

    // A level smaller than a block writes only its own texels; too few blocks is refused.
    const std::vector<uint8_t> block = ColourBlock(0xF800, 0x001F);
    ASSERT_TRUE(gfx::DecompressDxt(gfx::FORMAT_DXT1, block.data(), block.size(), 2, 1, rgba));
    EXPECT_EQ(rgba.size(), 8u);
    EXPECT_FALSE(gfx::DecompressDxt(gfx::FORMAT_DXT1, block.data(), block.size(), 8, 4, rgba));
    EXPECT_FALSE(gfx::DecompressDxt(gfx::FORMAT_A8R8G8B8, block.data(), block.size(), 4, 4, rgba));
}

// ---- Layouts built by hand ---------------------------------------------------------------------

namespace {

std::vector<uint8_t> TgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor,
                               uint16_t mapLength = 0, uint8_t mapBits = 0, uint16_t mapFirst = 0)
{
    std::vector<uint8_t> v = {0, static_cast<uint8_t>(mapLength ? 1 : 0), type};
    Put16(v, mapFirst);
    Put16(v, mapLength);
    v.push_back(mapBits);
    Put16(v, 0);
    Put16(v, 0);
    Put16(v, w);
    Put16(v, h);
    v.push_back(bits);
    v.push_back(descriptor);
    return v;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A BMP with a 40-byte header (plus bit fields when given) and the rows as given.
std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint16_t bits, uint32_t compression, const std::vector<uint8_t>& extra,
                         const std::vector<uint8_t>& pixels, uint32_t colours = 0)
{
    std::vector<uint8_t> v = {'B', 'M'};
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(extra.size());
    Put32(v, offset + static_cast<uint32_t>(pixels.size()));
    Put32(v, 0);
    Put32(v, offset);
    Put32(v, 40);
    Put32(v, static_cast<uint32_t>(w));
    Put32(v, static_cast<uint32_t>(h));
    Put16(v, 1);
    Put16(v, bits);
    Put32(v, compression);
    Put32(v, static_cast<uint32_t>(pixels.size()));
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, colours);
    Put32(v, 0);
    return Cat(Cat(v, extra), pixels);
}

const Rgba R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255};

} // namespace

TEST(ImageDecoders, HandBuiltTgaAndBmpLayoutsLandRightSideUp)
{
    // Every picture is 2 x 2 and must read: red green / blue white (top row first).
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t format;
    };
    // True-colour pixels in file order (B, G, R[, A]).
    const std::vector<uint8_t> bgrTopFirst = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    const std::vector<uint8_t> bgrBottomFirst = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};
    const std::vector<uint8_t> bgrMirrored = {0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0};
    std::vector<uint8_t> palette;  // 16-bit colour-map entries: red, green, blue, white (x1RRRRRGGGGGBBBBB)
    Put16(palette, 0xFC00);
    Put16(palette, 0x83E0);
    Put16(palette, 0x801F);
    Put16(palette, 0xFFFF);
    // RLE: a run of red, then one raw packet of green, blue and white spanning the row break.
    const std::vector<uint8_t> rle = {0x80, 0, 0, 255, 0x02, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    // Last packets that claim more pixels than are left: a run of six whites for the last pixel,
    // and a raw packet of six whose file ends after the three pixels still needed.
    const std::vector<uint8_t> rleLongRun = {0x02, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0x85, 255, 255, 255};
    const std::vector<uint8_t> rleLongRaw = {0x80, 0, 0, 255, 0x05, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    // 16-bit BMP with 5-6-5 fields, bottom row first, rows padded to 4 bytes.
    std::vector<uint8_t> fields;
    Put32(fields, 0xF800);
    Put32(fields, 0x07E0);
    Put32(fields, 0x001F);
    std::vector<uint8_t> rows565;
    Put16(rows565, 0x001F); Put16(rows565, 0xFFFF);  // blue, white
    Put16(rows565, 0xF800); Put16(rows565, 0x07E0);  // red, green
    std::vector<uint8_t> bmpPalette;  // BGRX entries: red, green, blue, white
    for (Rgba c : {R, G, B, W}) {
        // g++ 12 sees the move of the (no) elements after the end as writing past the grown
        // block (-Wstringop-overflow); nothing moves there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        bmpPalette.insert(bmpPalette.end(), {static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[1]),
                                             static_cast<uint8_t>(c[0]), 0});
#pragma GCC diagnostic pop
    }
    // RLE4, bottom row first: a run alternating blue and white, end of line, a run alternating
    // red and green, end of picture.
    const std::vector<uint8_t> rle4 = {0x02, 0x23, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01};
    // 24-bit top-down rows (negative height), each padded from 6 to 8 bytes.
    const std::vector<uint8_t> topDown24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};

    const Case cases[] = {
        {"tga top-left origin", Cat(TgaHeader(2, 2, 2, 24, 0x20), bgrTopFirst), gfx::FORMAT_X8R8G8B8},
        {"tga bottom-left origin", Cat(TgaHeader(2, 2, 2, 24, 0x00), bgrBottomFirst), gfx::FORMAT_X8R8G8B8},
        {"tga right-to-left", Cat(TgaHeader(2, 2, 2, 24, 0x30), bgrMirrored), gfx::FORMAT_X8R8G8B8},
        {"tga colour map of 16-bit entries", Cat(Cat(TgaHeader(1, 2, 2, 8, 0x21, 4, 16), palette), {0, 1, 2, 3}),
         gfx::FORMAT_A8R8G8B8},
        {"tga rle across the row break", Cat(TgaHeader(10, 2, 2, 24, 0x20), rle), gfx::FORMAT_X8R8G8B8},
        {"tga last run past the pixel count", Cat(TgaHeader(10, 2, 2, 24, 0x20), rleLongRun), gfx::FORMAT_X8R8G8B8},
        {"tga last raw packet past the pixel count", Cat(TgaHeader(10, 2, 2, 24, 0x20), rleLongRaw),
         gfx::FORMAT_X8R8G8B8},
        {"bmp 16-bit bit fields", Bmp(2, 2, 16, 3, fields, rows565), gfx::FORMAT_X8R8G8B8},
        {"bmp 24-bit top-down", Bmp(2, -2, 24, 0, {}, topDown24), gfx::FORMAT_X8R8G8B8},
        {"bmp rle4 with end of line", Bmp(2, 2, 4, 2, bmpPalette, rle4, 4), gfx::FORMAT_X8R8G8B8},
    };
    const Rgba expected[4] = {R, G, B, W};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(c.file.data(), c.file.size(), image, error)) << error;
        EXPECT_EQ(image.format, c.format);
        ASSERT_EQ(image.width, 2u);
        ASSERT_EQ(image.height, 2u);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(image.levels[0], i % 2, i / 2), expected[i]) << "pixel " << i;
    }
}

TEST(ImageDecoders, RunLengthBmpLiteralsKeepTheirPaddingBeforeTheNextRun)
{
    // 7 x 2, palette red, green, blue, white; top row R G B W W R R, bottom row B W B G G G G.
    std::vector<uint8_t> palette;
    for (Rgba c : {R, G, B, W}) {
        palette.insert(palette.end(), {static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[1]),
                                       static_cast<uint8_t>(c[0]), 0});
    }
    // Bottom row first. RLE8: a literal of 3 (one pad byte), a run of 4, end of line, a literal
    // of 5 (one pad byte), a run of 2, end of picture.
    const std::vector<uint8_t> rle8 = {0x00, 0x03, 2, 3, 2, 0x00, 0x04, 1, 0x00, 0x00,
                                       0x00, 0x05, 0, 1, 2, 3, 3, 0x00, 0x02, 0, 0x00, 0x01};
    // RLE4: a literal of 3 (two bytes, no pad), a run of 4, end of line, a literal of 5 (three
    // bytes and a pad byte), a run of 2, end of picture.
    const std::vector<uint8_t> rle4 = {0x00, 0x03, 0x23, 0x20, 0x04, 0x11, 0x00, 0x00,
                                       0x00, 0x05, 0x01, 0x23, 0x30, 0x00, 0x02, 0x00, 0x00, 0x01};
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"rle8", Bmp(7, 2, 8, 1, palette, rle8, 4)},
        {"rle4", Bmp(7, 2, 4, 2, palette, rle4, 4)},
    };
    const Rgba expected[2][7] = {{R, G, B, W, W, R, R}, {B, W, B, G, G, G, G}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(c.file.data(), c.file.size(), image, error)) << error;
        ASSERT_EQ(image.width, 7u);
        ASSERT_EQ(image.height, 2u);
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < 7; ++x) EXPECT_EQ(PixelAt(image.levels[0], x, y), expected[y][x]) << x << "," << y;
        }
    }
}

TEST(ImageDecoders, TgaIndexOutsideTheColourMapIsBlack)
{
    // A 4 x 1 colour-mapped picture over three 24-bit entries red, green, blue.
    const std::vector<uint8_t> map = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    const Rgba K{0, 0, 0, 255};
    struct Case {
        uint16_t first;  // index of the first map entry
        std::vector<uint8_t> indices;
        Rgba expected[4];
    };
    const Case cases[] = {
        {0, {0, 2, 3, 255}, {R, B, K, K}},  // one past the map, and far past it
        {2, {1, 2, 4, 5}, {K, R, B, K}},    // one before the first entry, both ends, one past
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "map starts at " << c.first);
        const std::vector<uint8_t> file = Cat(Cat(TgaHeader(1, 4, 1, 8, 0x20, 3, 24, c.first), map), c.indices);
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(file.data(), file.size(), image, error)) << error;
        ASSERT_EQ(image.width, 4u);
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(image.levels[0], x, 0), c.expected[x]) << "pixel " << x;
    }
}

namespace {

// A 2 x 2 uncompressed 32-bit DDS (red green / blue white-at-128) with the mip-count word given.
std::vector<uint8_t> TinyDds(uint32_t mipCount, bool mipFlag)
{
    std::vector<uint8_t> v = {'D', 'D', 'S', ' '};
    Put32(v, 124);
    Put32(v, 0x100F | (mipFlag ? 0x20000u : 0u));  // caps, height, width, pitch, pixel format
    Put32(v, 2);                                    // height
    Put32(v, 2);                                    // width
    Put32(v, 8);                                    // pitch
    Put32(v, 0);                                    // depth
    Put32(v, mipCount);
    for (int i = 0; i < 11; ++i) Put32(v, 0);
    Put32(v, 32);    // pixel format size
    Put32(v, 0x41);  // RGB with alpha
    Put32(v, 0);
    Put32(v, 32);
    Put32(v, 0x00FF0000);
    Put32(v, 0x0000FF00);
    Put32(v, 0x000000FF);
    Put32(v, 0xFF000000);
    Put32(v, 0x1000 | (mipFlag ? 0x400008u : 0u));  // texture, and mipmap/complex with the flag
    for (int i = 0; i < 4; ++i) Put32(v, 0);
    // BGRA texels, top row first.
    const std::vector<uint8_t> texels = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};
    return Cat(v, texels);
}

} // namespace

TEST(ImageDecoders, DdsWithAZeroMipCountHasItsTopLevel)
{
    struct Case {
        uint32_t mipCount;
        bool mipFlag;
        bool allLevels;
    };
    const Case cases[] = {{0, false, false}, {0, true, false}, {0, true, true}, {1, true, true}};
    const Rgba expected[4] = {R, G, B, {255, 255, 255, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.mipCount << " flag " << c.mipFlag << " all " << c.allLevels);
        const std::vector<uint8_t> file = TinyDds(c.mipCount, c.mipFlag);
        ASSERT_EQ(file.size(), 128u + 16u);
        gfx::DecodeOptions options;
        options.allLevels = c.allLevels;
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(gfx::DecodeImage(file.data(), file.size(), image, error, options)) << error;
        EXPECT_EQ(image.format, gfx::FORMAT_A8R8G8B8);
        EXPECT_EQ(image.fileMipLevels, 1u);
        EXPECT_EQ(image.mipLevels, 1u);
        ASSERT_EQ(image.levels.size(), 1u);
        ASSERT_EQ(image.levels[0].width, 2u);
        ASSERT_EQ(image.levels[0].height, 2u);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(PixelAt(image.levels[0], i % 2, i / 2), expected[i]) << "pixel " << i;
    }
}

// ---- Broken files ------------------------------------------------------------------------------

namespace {

const char* const kAllFixtures[] = {
    "blocks.png",       "blocks_rgb.png",     "blocks_interlaced.png", "blocks_palette.png", "blocks_gray16.png",
    "blocks.jpg",       "blocks_progressive.jpg", "blocks.tga",        "blocks_rle.tga",     "blocks_rgb.tga",
    "blocks_alpha.bmp", "blocks_rgb.bmp",     "blocks_palette.bmp",    "blocks_rle8.bmp",    "blocks_argb.dds",
    "blocks_dxt1.dds",  "blocks_dxt5.dds",    "mips_16x8.dds",
};

uint32_t Crc(const uint8_t* p, size_t n)
{
    return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n)));
}

void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

} // namespace

TEST(ImageDecoders, TruncatedFilesFailWithAReasonAndNoPicture)
{
    for (const char* file : kAllFixtures) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = ReadFixture(file);
        ASSERT_FALSE(bytes.empty());
        // Every cut is survived (the sanitizers watch the reads); cutting the file in half
        // always loses pixels and must be reported.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            DecodedImage image;
            std::string error;
            const bool ok = gfx::DecodeImage(cut.empty() ? nullptr : cut.data(), cut.size(), image, error);
            if (!ok) {
                EXPECT_FALSE(error.empty()) << "cut at " << n;
                EXPECT_TRUE(image.levels.empty()) << "cut at " << n;
            }
            if (n <= bytes.size() / 2) {
                EXPECT_FALSE(ok) << "cut at " << n;
            }
        }
    }
}

TEST(ImageDecoders, SizesThatTheFileCannotHoldAreRefusedBeforeAllocating)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    // TGA, BMP and DDS claiming 4000 x 4000 pixels (within the limits) over a few bytes.
    cases.push_back({"tga plain", Cat(TgaHeader(2, 4000, 4000, 32, 0x28), std::vector<uint8_t>(64, 0))});
    cases.push_back({"tga rle", Cat(TgaHeader(10, 4000, 4000, 32, 0x28), std::vector<uint8_t>(64, 0xFF))});
    cases.push_back({"bmp", Bmp(4000, 4000, 24, 0, {}, std::vector<uint8_t>(64, 0))});
    {
        std::vector<uint8_t> dds = ReadFixture("blocks_argb.dds");
        dds[12] = 0xA0; dds[13] = 0x0F;  // height 4000
        dds[16] = 0xA0; dds[17] = 0x0F;  // width 4000
        cases.push_back({"dds", dds});
    }
    {
        // A PNG whose header (with a valid checksum) claims 4000 x 4000 RGBA pixels.
        std::vector<uint8_t> png = ReadFixture("blocks.png");
        PutBe32(&png[16], 4000);
        PutBe32(&png[20], 4000);
        PutBe32(&png[29], Crc(&png[12], 17));
        cases.push_back({"png", png});
    }
    {
        // A palette BMP with more entries than its pixel size allows.
        cases.push_back({"bmp palette", Bmp(2, 2, 1, 0, std::vector<uint8_t>(8 * 3, 0), std::vector<uint8_t>(8, 0), 3)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(gfx::DecodeImage(c.file.data(), c.file.size(), image, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.levels.empty());
    }
}

TEST(ImageDecoders, LimitsRefuseLargePicturesOfEveryFormat)
{
    gfx::DecodeOptions narrow;
    narrow.limits.maxSide = 11;  // the fixtures are 12 wide
    gfx::DecodeOptions few;
    few.limits.maxPixels = 95;  // ... and 96 pixels large
    for (const char* file : kAllFixtures) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = ReadFixture(file);
        for (const gfx::DecodeOptions* options : {&narrow, &few}) {
            DecodedImage image;
            std::string error;
            EXPECT_FALSE(gfx::DecodeImage(bytes.data(), bytes.size(), image, error, *options));
            EXPECT_NE(error.find("too large"), std::string::npos) << error;
        }
    }
}

TEST(ImageDecoders, UnknownAndUnsupportedFilesAreRefused)
{
    std::vector<uint8_t> cube = ReadFixture("blocks_argb.dds");
    cube[113] = 0x02;  // caps2: cube map, but without its six faces
    std::vector<uint8_t> dx10 = ReadFixture("blocks_dxt1.dds");
    dx10[87] = '0';  // "DXT0"
    std::vector<uint8_t> tgaType = Cat(TgaHeader(2, 2, 2, 24, 0), std::vector<uint8_t>(12, 0));
    tgaType[2] = 32;  // Huffman-coded TGA
    const std::vector<std::vector<uint8_t>> files = {
        {'G', 'I', 'F', '8', '9', 'a'}, cube, dx10, tgaType, Bmp(2, 2, 24, 4, {}, std::vector<uint8_t>(16, 0)),
    };
    for (size_t i = 0; i < files.size(); ++i) {
        DecodedImage image;
        std::string error;
        EXPECT_FALSE(gfx::DecodeImage(files[i].data(), files[i].size(), image, error)) << "file " << i;
        EXPECT_FALSE(error.empty()) << "file " << i;
    }
}

// ---- Writers -----------------------------------------------------------------------------------

TEST(ImageEncoders, EveryFormatReadsBackAsWritten)
{
    // A 5 x 3 picture with every alpha different, so that row order, channel order and alpha
    // handling all show.
    DecodedImage picture;
    picture.width = 5;
    picture.height = 3;
    picture.format = gfx::FORMAT_A8R8G8B8;
    picture.mipLevels = 1;
    picture.levels.push_back({5, 3, {}});
    for (uint32_t i = 0; i < 15; ++i) {
        picture.levels[0].bytes.insert(picture.levels[0].bytes.end(),
                                       {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i * 17),
                                        static_cast<uint8_t>(i * 5 + 30), static_cast<uint8_t>(40 + i * 10)});
    }
    DecodedImage opaque = picture;
    opaque.format = gfx::FORMAT_X8R8G8B8;

    struct Case {
        std::string extension;
        const DecodedImage* source;
        ImageFileType type;
        int meanError;  // per channel; 0: exact
    } cases[] = {
        {"png", &picture, ImageFileType::Png, 0},  {"PNG", &opaque, ImageFileType::Png, 0},
        {"tga", &picture, ImageFileType::Tga, 0},  {"TGA", &opaque, ImageFileType::Tga, 0},
        {"bmp", &picture, ImageFileType::Bmp, 0},  {"bmp", &opaque, ImageFileType::Bmp, 0},
        {"dds", &picture, ImageFileType::Dds, 0},  {"JPG", &opaque, ImageFileType::Jpeg, 24},
        {"gif", &picture, ImageFileType::Png, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension + (c.source == &opaque ? " opaque" : " alpha"));
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(gfx::EncodeImage(gfx::FileFormatForExtension(c.extension), *c.source, file, error)) << error;
        DecodedImage back;
        ASSERT_TRUE(gfx::DecodeImage(file.data(), file.size(), back, error)) << error;
        EXPECT_EQ(back.fileType, c.type);
        EXPECT_EQ(back.HasAlpha(), c.source->HasAlpha() && c.type != ImageFileType::Jpeg);
        ASSERT_EQ(back.width, 5u);
        ASSERT_EQ(back.height, 3u);
        int errorSum = 0;
        for (uint32_t i = 0; i < 15; ++i) {
            Rgba want = PixelAt(c.source->levels[0], i % 5, i / 5);
            if (!back.HasAlpha()) want[3] = 255;
            const Rgba got = PixelAt(back.levels[0], i % 5, i / 5);
            for (int ch = 0; ch < 4; ++ch) errorSum += std::abs(got[ch] - want[ch]);
        }
        EXPECT_LE(errorSum, c.meanError * 60);
    }
}

TEST(ImageEncoders, FailedWritesAreReported)
{
    testsupport::TempDir dir;
    std::string error;
    EXPECT_FALSE(gfx::WriteImageFile(dir.File("missing/folder/shot.png"), {1, 2, 3}, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    ASSERT_TRUE(gfx::WriteImageFile(dir.File("shot.png"), {1, 2, 3}, error)) << error;
    EXPECT_EQ(testsupport::ReadText(dir.File("shot.png")), std::string("\x01\x02\x03", 3));

    std::vector<uint8_t> out;
    EXPECT_FALSE(gfx::EncodePng(nullptr, 4, 4, true, out, error));
    EXPECT_FALSE(gfx::EncodeJpeg(nullptr, 0, 0, 90, out, error));
}
