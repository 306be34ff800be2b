// The cursor file reader: pictures of every depth the container allows, the entry choice, the
// hotspot, animated cursors, and damaged files that must fail cleanly.
#include "platform/cur_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cur_file_builder.h"

using namespace curtest;

namespace {

// A colour that differs for every pixel and never repeats the neighbour's.
uint32_t ColourAt(uint32_t x, uint32_t y)
{
    // Pixel (0, 0) is 0xFF0B0703 and (1, 0) is 0xFF300703. Red follows x and green follows y, so
    // swapped axes or channels show up as a mismatch.
    return 0xFF000000u | ((x * 37u + 11u) & 0xFF) << 16 | ((y * 53u + 7u) & 0xFF) << 8 | ((x * y + 3u) & 0xFF);
}

struct DepthCase {
    const char* label;
    uint16_t bits;
    bool alphaChannel;  // 32-bit pictures: a real alpha channel
    bool mask;          // the AND mask is written
};

class CurDepthTest : public ::testing::TestWithParam<DepthCase> {};

// Writes a picture with the builder, reads it back and compares each pixel with the builder's own
// ExpectedRGBA, which applies the palette, alpha and mask rules to the same stored values.
TEST_P(CurDepthTest, DecodesEveryPixelTopDownWithItsTransparency)
{
    const DepthCase& c = GetParam();
    const uint32_t w = 13; // odd: rows need padding at every depth
    const uint32_t h = 5;

    Picture in(w, h, c.bits);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // Every fifth pixel is clear, and the pattern shifts from row to row: columns 0, 5 and
            // 10 in row 0, columns 3 and 8 in row 1. A flipped or shifted mask therefore cannot
            // match.
            const bool clear = (x + 2 * y) % 5 == 0;
            if (c.bits <= 8) {
                const uint32_t colours = 1u << c.bits;
                in.SetIndex(x, y, (x + y) % colours, clear);
            } else {
                uint32_t argb = ColourAt(x, y);
                // Alpha runs from 0 at (0, 0) to 12 * 19 + 4 = 232 at the last pixel. The nonzero
                // values make the alpha channel count, so the mask written alongside must have no
                // effect.
                if (c.alphaChannel) argb = (argb & 0x00FFFFFFu) | ((x * 19u + y) & 0xFF) << 24;
                else if (c.bits == 32) argb &= 0x00FFFFFFu;
                in.SetColour(x, y, argb, clear);
            }
        }
    }
    const std::vector<uint8_t> file = IconFile(curfile::kTypeCursor, {{in.Bytes(c.mask), w, h, 1, 2}});

    curfile::Picture out;
    std::string error;
    // The 32 is the wanted size. It does not matter with a single entry, which is taken although
    // it measures 13 x 5.
    ASSERT_TRUE(curfile::ReadCursorFile(file.data(), file.size(), 32, out, error)) << error;
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    // Must hold before the loop below, which indexes rgba without a range check.
    ASSERT_EQ(out.rgba.size(), w * h * 4);
    EXPECT_EQ(out.hotspotX, 1);
    EXPECT_EQ(out.hotspotY, 2);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t expected = in.ExpectedRGBA(x, y, c.mask);
            const uint8_t* p = &out.rgba[(y * w + x) * 4];
            // Packs the bytes as red, green, blue, alpha from the top down, the layout
            // ExpectedRGBA returns.
            const uint32_t got = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
            ASSERT_EQ(got, expected) << c.label << " pixel " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, CurDepthTest,
    ::testing::Values(DepthCase{"1-bit", 1, false, true}, DepthCase{"4-bit", 4, false, true},
                      DepthCase{"8-bit", 8, false, true}, DepthCase{"24-bit", 24, false, true},
                      DepthCase{"32-bit alpha", 32, true, true}, DepthCase{"32-bit mask", 32, false, true},
                      DepthCase{"32-bit alpha without mask", 32, true, false},
                      DepthCase{"32-bit opaque without mask", 32, false, false}),
    [](const auto& info) {
        std::string name = info.param.label;
        for (char& ch : name) {
            // GoogleTest accepts only letters, digits and underscores in parameter names, so
            // "32-bit alpha" becomes "32_bit_alpha". Labels must stay different after this
            // replacement, because duplicate names are rejected.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(CurFileTest, IndexAtAShortPalettesCountIsBlack)
{
    struct Case {
        uint16_t bits;
        uint32_t colours;  // stored palette entries
    };
    // Each count is below what the depth can address (2, 16 and 256), so an index equal to the
    // count still fits in a pixel and reaches the reader unchanged.
    const Case cases[] = {{1, 1}, {4, 5}, {8, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit with " << c.colours << " colours");
        const uint32_t w = 6, h = 2;
        Picture in(w, h, c.bits);
        in.SetPaletteCount(c.colours);
        // The bottom row, stored right after the palette, is all index == count: a reader that
        // took that index would see these pixel bytes as a colour.
        for (uint32_t x = 0; x < w; ++x) {
            // The top row cycles through the valid indices and the first invalid one: with 5
            // colours it holds 0, 1, 2, 3, 4, 5. Stored entries must keep their colours while only
            // the last turns black.
            in.SetIndex(x, 0, x % (c.colours + 1), false);
            in.SetIndex(x, 1, c.colours, false);
        }
        const std::vector<uint8_t> file = IconFile(curfile::kTypeCursor, {{in.Bytes(true), w, h, 0, 0}});

        curfile::Picture out;
        std::string error;
        ASSERT_TRUE(curfile::ReadCursorFile(file.data(), file.size(), 32, out, error)) << error;
        ASSERT_EQ(out.rgba.size(), w * h * 4);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = &out.rgba[(y * w + x) * 4];
                const uint32_t got = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
                EXPECT_EQ(got, in.ExpectedRGBA(x, y, true)) << "pixel " << x << "," << y;
            }
        }
        // Pins the expected value itself to opaque black, so the comparison above cannot pass on a
        // shared mistake in the builder's palette rule.
        EXPECT_EQ(in.ExpectedRGBA(0, 1, true), 0x000000FFu);
    }
}

TEST(CurFileTest, ChoosesTheEntryNearestTheWantedSize)
{
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> entries; // side, colour count
        uint32_t wanted;
        int expected;
    };
    // Distance decides first: for 32, the sides 64 and 24 are 32 and 8 away, so index 1 wins.
    // Sides 16 and 48 are both 16 away, and the larger wins. An empty directory gives -1.
    const Case cases[] = {
        {{{16, 0}, {32, 0}, {48, 0}}, 32, 1},
        {{{16, 0}, {48, 0}}, 32, 1},          // equally far: the larger
        {{{64, 0}, {24, 0}}, 32, 1},          // nearer wins over larger
        {{{32, 16}, {32, 0}, {32, 2}}, 32, 1}, // same size: more colours (0 = many)
        {{{256, 0}, {128, 0}}, 32, 1},
        {{}, 32, -1},
    };
    for (const Case& c : cases) {
        curfile::Directory directory;
        directory.type = curfile::kTypeCursor;
        for (auto [side, colours] : c.entries) {
            curfile::DirEntry e;
            e.width = e.height = side;
            e.colorCount = colours;
            directory.entries.push_back(e);
        }
        EXPECT_EQ(curfile::ChooseEntry(directory, c.wanted), c.expected);
    }
}

TEST(CurFileTest, HotspotComesFromCursorsIsTheCentreOfIconsAndStaysInside)
{
    Picture picture(8, 6, 24);
    struct Case {
        uint16_t type;
        uint16_t hotX, hotY;
        int32_t expectedX, expectedY;
    };
    // The picture is 8 x 6, so the last inside point is (7, 5) and the centre is (4, 3). The
    // icon's 1 and 24 must not be taken as a hotspot.
    const Case cases[] = {
        {curfile::kTypeCursor, 3, 4, 3, 4},
        {curfile::kTypeCursor, 200, 9, 7, 5}, // outside: the nearest inside point
        {curfile::kTypeIcon, 1, 24, 4, 3},    // icons keep planes and depth in those fields
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = IconFile(c.type, {{picture.Bytes(true), 8, 6, c.hotX, c.hotY}});
        curfile::Picture out;
        std::string error;
        ASSERT_TRUE(curfile::ReadCursorFile(file.data(), file.size(), 32, out, error)) << error;
        EXPECT_EQ(out.hotspotX, c.expectedX);
        EXPECT_EQ(out.hotspotY, c.expectedY);
    }
}

TEST(CurFileTest, PngPictureIsHandedOverAsItsStream)
{
    // Only the eight signature bytes are real PNG; the four after them form no valid chunk.
    // Success shows that the reader recognises the stream by its start and passes it on undecoded.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4};
    const std::vector<uint8_t> file = IconFile(curfile::kTypeCursor, {{png, 0, 0, 5, 6}});
    curfile::Picture out;
    std::string error;
    ASSERT_TRUE(curfile::ReadCursorFile(file.data(), file.size(), 32, out, error)) << error;
    EXPECT_TRUE(out.IsPng());
    EXPECT_EQ(out.png, png);
    EXPECT_TRUE(out.rgba.empty());
    EXPECT_EQ(out.width, 256u); // the directory's 0 means 256
    EXPECT_EQ(out.hotspotX, 5);
}

TEST(CurFileTest, DamagedFilesFailWithAReason)
{
    Picture picture(16, 16, 8);
    const std::vector<uint8_t> good = IconFile(curfile::kTypeCursor, {{picture.Bytes(true), 16, 16, 0, 0}});
    // Within an entry the picture's size is at +8 and its offset at +12. The bitmap header has
    // width at +4, doubled height at +8, depth at +14, compression at +16 and the palette count at
    // +32.
    const size_t dir = 6;     // first directory entry
    const size_t bmp = 6 + 16; // the picture's bitmap header

    struct Case {
        const char* label;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case breaks one rule of a good file. Some values are legal alone and fail only against
    // the stored bytes: 200 rows or 200 columns stay within the limit of 256 but need 3200 bytes
    // of pixels where 256 are stored.
    const Case cases[] = {
        {"wrong reserved word", [](auto& f) { f[0] = 1; }},
        {"unknown container type", [](auto& f) { f[2] = 3; }},
        {"no pictures", [](auto& f) { PutU16(f, 4, 0); }},
        {"more pictures than the directory holds", [](auto& f) { PutU16(f, 4, 4000); }},
        {"picture beyond the end", [&](auto& f) { PutU32(f, dir + 12, static_cast<uint32_t>(f.size())); }},
        {"picture size runs past the end", [&](auto& f) { PutU32(f, dir + 8, 0xFFFFFFF0u); }},
        {"offset and size wrap around", [&](auto& f) {
             // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would look like an end inside the
             // file. The bounds check must not rely on that sum.
             PutU32(f, dir + 12, 0xFFFFFFF0u);
             PutU32(f, dir + 8, 0x20u);
         }},
        {"zero-sized picture", [&](auto& f) { PutU32(f, dir + 8, 0); }},
        {"bitmap header size too small", [&](auto& f) { PutU32(f, bmp, 12); }},
        {"bitmap header larger than the picture", [&](auto& f) { PutU32(f, bmp, 0x7FFFFFFF); }},
        {"zero width", [&](auto& f) { PutU32(f, bmp + 4, 0); }},
        {"negative width", [&](auto& f) { PutU32(f, bmp + 4, 0xFFFFFFF0u); }},
        {"width past the limit", [&](auto& f) { PutU32(f, bmp + 4, 257); }},
        {"top-down height", [&](auto& f) { PutU32(f, bmp + 8, static_cast<uint32_t>(-32)); }},
        {"height without mask rows", [&](auto& f) { PutU32(f, bmp + 8, 1); }},
        {"height past the limit", [&](auto& f) { PutU32(f, bmp + 8, 2 * 256 + 2); }},
        {"16-bit pixels", [&](auto& f) { PutU16(f, bmp + 14, 16); }},
        {"compressed pixels", [&](auto& f) { PutU32(f, bmp + 16, 1); }},
        {"palette larger than the depth", [&](auto& f) { PutU32(f, bmp + 32, 257); }},
        {"palette past the picture", [&](auto& f) { PutU32(f, bmp, GetU32(f, dir + 8) - 8); }},
        {"pixels claim more rows than stored", [&](auto& f) { PutU32(f, bmp + 8, 2 * 200); }},
        {"wider rows than stored", [&](auto& f) { PutU32(f, bmp + 4, 200); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage from adding up, so a failure belongs to its
        // label.
        std::vector<uint8_t> file = good;
        c.damage(file);
        curfile::Picture out;
        std::string error;
        EXPECT_FALSE(curfile::ReadCursorFile(file.data(), file.size(), 32, out, error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        // A failed read must also leave no pixels behind, not just return false.
        EXPECT_TRUE(out.rgba.empty()) << c.label;
    }

    // Every cut of the file fails: the picture's bytes must lie inside what was read.
    for (size_t n = 0; n < good.size(); ++n) {
        curfile::Picture out;
        std::string error;
        EXPECT_FALSE(curfile::ReadCursorFile(good.data(), n, 32, out, error)) << "cut at " << n;
    }
    curfile::Picture out;
    std::string error;
    EXPECT_FALSE(curfile::ReadCursorFile(nullptr, 0, 32, out, error));
}

TEST(CurFileTest, NonBitmapDepthsNeedTheirMaskButThirtyTwoBitsDoNot)
{
    // The mask rows of a 16 x 16 picture take 64 bytes; cut them off in the entry's size.
    for (uint16_t bits : {uint16_t(8), uint16_t(32)}) {
        Picture picture(16, 16, bits);
        std::vector<uint8_t> bytes = picture.Bytes(true);
        // The mask is the last thing Bytes writes, so this removes exactly its rows. IconFile then
        // takes the shorter length as the entry's size, which keeps the directory consistent with
        // the data; only the missing mask can make the read fail.
        bytes.erase(bytes.end() - 64, bytes.end());
        const std::vector<uint8_t> file = IconFile(curfile::kTypeCursor, {{bytes, 16, 16, 0, 0}});
        curfile::Picture out;
        std::string error;
        EXPECT_EQ(curfile::ReadCursorFile(file.data(), file.size(), 32, out, error), bits == 32) << bits;
    }
}

TEST(CurFileTest, AnimatedCursorGivesItsFirstFrame)
{
    Picture first(8, 8, 24);
    first.SetColour(0, 0, 0xFF112233u, false);
    // The second frame is nearer to the wanted 32 than the first, so a reader that chose among
    // frames by size would return width 16 instead of 8.
    Picture second(16, 16, 24);
    const std::vector<uint8_t> frame1 = IconFile(curfile::kTypeCursor, {{first.Bytes(true), 8, 8, 2, 3}});
    const std::vector<uint8_t> frame2 = IconFile(curfile::kTypeCursor, {{second.Bytes(true), 16, 16, 0, 0}});

    // An odd-sized chunk before the list checks the padding rule.
    const std::vector<uint8_t> ani = AniFile({frame1, frame2}, true, /*oddChunkBefore=*/true);
    curfile::Picture out;
    std::string error;
    ASSERT_TRUE(curfile::ReadCursorFile(ani.data(), ani.size(), 32, out, error)) << error;
    EXPECT_EQ(out.width, 8u);
    EXPECT_EQ(out.hotspotX, 2);
    EXPECT_EQ(out.hotspotY, 3);
    // Red comes first in the output, and the written mask leaves this pixel unmarked, so its alpha
    // is 255.
    EXPECT_EQ(out.rgba[0], 0x11);
    EXPECT_EQ(out.rgba[3], 0xFF);
}

TEST(CurFileTest, DamagedAnimatedCursorsFail)
{
    Picture picture(8, 8, 24);
    const std::vector<uint8_t> frame = IconFile(curfile::kTypeCursor, {{picture.Bytes(true), 8, 8, 0, 0}});
    const std::vector<uint8_t> good = AniFile({frame}, true, false);

    struct Case {
        const char* label;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    cases.push_back({"raw bitmap frames", AniFile({frame}, false, false)});
    cases.push_back({"no frame list", AniFile({}, true, false)});
    {
        std::vector<uint8_t> f = good;
        // The tag "RIFF", its size and "ACON" take 12 bytes, so the "anih" tag is at 12 and its
        // size at 16.
        PutU32(f, 12 + 4, 0xFFFFFFF0u); // the header chunk's size
        cases.push_back({"chunk larger than the file", f});
    }
    {
        std::vector<uint8_t> f = good;
        // Eight bytes reach only the header's size field and the frame count, while the flags
        // start 32 bytes in.
        PutU32(f, 12 + 4, 8); // a header too short to hold its flags
        cases.push_back({"short animation header", f});
    }
    {
        // The frame chunk claims more than its list holds.
        std::vector<uint8_t> f = good;
        const size_t icon = FindTag(f, "icon");
        // The list's own size is left as it was, so the frame must be checked against the end of
        // its list.
        PutU32(f, icon + 4, static_cast<uint32_t>(frame.size() + 100));
        cases.push_back({"frame larger than its list", f});
    }
    {
        // A frame that is itself an animation is not followed.
        const std::vector<uint8_t> inner = good;
        // The inner animation is well formed and readable on its own, so the nesting is the only
        // reason to refuse it.
        cases.push_back({"animation inside a frame", AniFile({inner}, true, false)});
    }
    for (const Case& c : cases) {
        curfile::Picture out;
        std::string error;
        EXPECT_FALSE(curfile::ReadCursorFile(c.file.data(), c.file.size(), 32, out, error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
    }
    // The frame's picture data ends the file, so even the shortest cut takes away bytes that the
    // sizes still claim.
    for (size_t n = 0; n < good.size(); ++n) {
        curfile::Picture out;
        std::string error;
        EXPECT_FALSE(curfile::ReadCursorFile(good.data(), n, 32, out, error)) << "cut at " << n;
    }
}

} // namespace
