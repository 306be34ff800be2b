/*
 * Tests FreetypeFont against a texture kept in plain memory, so glyph cells can be compared texel
 * by texel without a graphics device. Most fixture tests follow one path: Open builds a font on a
 * MemoryTexture, Lay runs the layout that makes the font rasterise missing glyphs, and CopyGlyph
 * checks and records what arrives. The tests then look a character up in the glyph map and read
 * its cell back from the texture. A glyph has to be laid out before it is looked up, and the data
 * folder has to be set before a face is opened.
 */
#include "text/freetype_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/timer.h"
#include "core/vfs.h"
#include "graphics/draw2d.h"
#include "graphics/font_texture.h"
#include "support/test_support.h"
#include "text/system_fonts.h"

namespace {

// The texels in memory, as the GL texture keeps them.
class MemoryTexture : public FontTexture {
public:
    // The limit is what GetMaxSize reports and what Resize enforces. The default leaves room to
    // grow, while a small one such as 512 forces the font to recycle cells.
    explicit MemoryTexture(int32_t maxSize = 4096) : FontTexture("memory"), maxSize_(maxSize) {}

    void BindTexture() override { ++binds; }
    // Takes its size from the base class's textureWidth and textureHeight, so those must be set
    // first. The texels start at zero, which lets untouched parts of a cell compare equal between
    // two textures.
    bool CreateTexture() override
    {
        width = textureWidth;
        height = textureHeight;
        texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
        ++creates;
        return true;
    }
    bool ReleaseTexture() override
    {
        texels.clear();
        return true;
    }
    bool StartTextureCache() override
    {
        // The lock succeeds only while there are texels, so a glyph copied before creation or
        // after release fails the check in CopyGlyph.
        locked = !texels.empty();
        return locked;
    }
    bool EndTextureCache() override
    {
        locked = false;
        return true;
    }
    // Checks that the glyph fits its cell and the cell fits the texture, then writes the texels
    // and keeps the raw pixel pairs. Each glyph replaces the pairs of the one before, so a test
    // that reads them must know which glyph came last.
    bool CopyGlyph(const GlyphCell& cell, const uint16_t* pixels, int32_t w, int32_t rows, int32_t left,
                   int32_t top) override
    {
        EXPECT_TRUE(locked);
        EXPECT_LE(cell.x + cell.width, width);
        EXPECT_LE(cell.y + cell.height, height);
        EXPECT_LE(left + w, cell.width) << "the glyph stays in its cell";
        // Finds the glyph's bottom edge from the baseline row. With a baseline at 19 and 19 rows
        // of which 15 rise above it, the edge is 19 + 19 - 15 = 23, so the cell must be at least
        // 23 high.
        EXPECT_LE(baselineOffset + rows - top, cell.height) << "the glyph stays in its cell";
        gfx::WriteGlyphTexels(texels.data(), width, width, height, cell, baselineOffset, pixels, w, rows, left, top,
                              false);
        lastPairs.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(rows));
        lastWidth = w;
        ++uploads;
        return true;
    }
    // Refuses a size over the limit and leaves the texture as it was. Otherwise each old row keeps
    // its x and y, so slot positions stay valid after growth while texture coordinates have to be
    // worked out again. The new size must not be smaller than the old one in either direction.
    bool Resize(int32_t w, int32_t h) override
    {
        if (w > maxSize_ || h > maxSize_) return false;
        std::vector<uint32_t> grown(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
        // The source offset uses the old width, so width may change only after this copy. Going
        // from 512 to 1024 wide, row 3 moves from offset 1536 to offset 3072.
        for (int32_t y = 0; y < height; ++y) std::copy_n(texels.begin() + y * width, width, grown.begin() + y * w);
        texels = std::move(grown);
        width = textureWidth = w;
        height = textureHeight = h;
        return true;
    }
    int32_t GetMaxSize() const override { return maxSize_; }

    // The texels of a cell, row by row.
    std::vector<uint32_t> Cell(const FontGlyph& g) const
    {
        // Copying the cell out drops its position, so the same glyph can be compared between fonts
        // that placed it in different slots.
        std::vector<uint32_t> out;
        for (int32_t y = g.slotY; y < g.slotY + g.slotHeight; ++y) {
            for (int32_t x = g.slotX; x < g.slotX + g.slotWidth; ++x) out.push_back(texels[y * width + x]);
        }
        return out;
    }

    int32_t width = 0, height = 0;
    std::vector<uint32_t> texels;
    bool locked = false;
    // Uploads counts glyphs copied in, which shows whether a layout rasterised again or found its
    // glyphs in the map.
    int binds = 0, creates = 0, uploads = 0;
    // One 16-bit value per pixel of the last glyph: coverage including the outline in the high
    // byte, coverage of the fill in the low byte.
    std::vector<uint16_t> lastPairs;
    int32_t lastWidth = 0;

private:
    int32_t maxSize_;
};

class FreetypeFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        gfx::ResetForTests();
        gfx::SetScreenSize(800, 600);
    }
    void TearDown() override
    {
        // Sharing is a static setting that outlives the font. Turning it off here keeps it from
        // leaking into the next test when an assertion ends one early.
        FreetypeFont::SetSharedFaceFiles(false);
        vfs::VFS::ResetForTests();
        gfx::ResetForTests();
    }

    // Hands the new texture to the font and also returns it through the reference, so a test can
    // inspect it while the font is alive. A face that fails to open is not reported here, because
    // some tests want exactly that; callers check IsFaceOpen.
    std::unique_ptr<FreetypeFont> Open(const std::string& face, int32_t height, MemoryTexture*& texture,
                                       int32_t maxSize = 4096, bool outline = false)
    {
        texture = new MemoryTexture(maxSize);
        auto font = std::make_unique<FreetypeFont>("test", texture);
        // The outline settings are in place before Create and OpenFace, so both run with them.
        font->outline = outline;
        font->outlineWidth = outline ? 2.0f : 1.0f;
        font->Create(face, 0, height, false, false, 500);
        font->OpenFace(face, 0, height, 500, 0, false);
        return font;
    }

    // Lays the text out (which rasterises its glyphs) in a box as wide as the screen.
    static void Lay(FreetypeFont& font, const std::u16string& text)
    {
        std::vector<FontLine> lines(100);
        // The extra entry keeps the array from being empty when the text is.
        std::vector<FontGlyph*> glyphs(text.size() + 1);
        int32_t lineCount = 0, glyphCount = 0;
        font.LayoutLines(text, 100000.0f, 600.0f, lines.data(), 100, glyphs.data(), static_cast<int32_t>(glyphs.size()),
                         &lineCount, &glyphCount, false, 0);
    }
};

TEST(FreetypeFontCells, TextureGrowsUntilItHoldsEnoughCells)
{
    struct Case {
        int32_t cell, width, height, columns, rows;
    };
    // The expected counts agree with (size - cell - 2) / cell, rounded down. For a cell of 24 that
    // is 486 / 24 = 20 columns and 230 / 24 = 9 rows. For a cell of 150, a height of 1024 would
    // give only 872 / 150 = 5 rows, while 2048 gives 12.
    const Case cases[] = {
        {24, 512, 256, 20, 9},
        {100, 2048, 1024, 19, 9},
        {150, 2048, 2048, 12, 12},
        {1, 512, 256, 509, 253},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0, columns = 0, rows = 0;
        FreetypeFont::TextureSizeFor(c.cell, w, h);
        FreetypeFont::CellGrid(w, h, c.cell, columns, rows);
        EXPECT_EQ(w, c.width) << c.cell;
        EXPECT_EQ(h, c.height) << c.cell;
        EXPECT_EQ(columns, c.columns) << c.cell;
        EXPECT_EQ(rows, c.rows) << c.cell;
    }
    EXPECT_EQ(FreetypeFont::MapFaceName("Times New Roman"), "times");
    EXPECT_EQ(FreetypeFont::MapFaceName("kozuka gothic pro b"), "KozGoPro-Bold");
    // A name without a mapping comes back unchanged, capitals and spaces included.
    EXPECT_EQ(FreetypeFont::MapFaceName("DejaVu Sans"), "DejaVu Sans");
}

TEST_F(FreetypeFontTest, OpensTheShippedFaceAndLaysOutItsCells)
{
    testsupport::ScopedLogCapture log;
    for (int32_t height : {20, 80, 120}) {
        MemoryTexture* texture = nullptr;
        auto font = Open("dejavusans", height, texture);
        ASSERT_TRUE(font->IsFaceOpen()) << log.Text();
        EXPECT_EQ(font->GetFacePath(), "fonts/dejavusans.ttf");
        int32_t w = 0, h = 0, columns = 0, rows = 0;
        FreetypeFont::TextureSizeFor(font->GetCellHeight(), w, h);
        FreetypeFont::CellGrid(w, h, font->GetCellHeight(), columns, rows);
        EXPECT_EQ(texture->width, w) << height;
        EXPECT_EQ(texture->height, h) << height;
        // No text has been laid out yet, so every cell of the grid must still be free.
        EXPECT_EQ(font->GetFreeSlotCount(), static_cast<size_t>(columns * rows));
        EXPECT_GT(font->GetCellHeight(), height);
        EXPECT_LT(font->GetBaseline(), font->GetCellHeight());
    }
    EXPECT_TRUE(log.Contains("Loaded font : fonts/dejavusans.ttf"));
    // The start-up message may have gone to an earlier test in the same process, so a filled face
    // name table is accepted in its place.
    EXPECT_TRUE(log.Contains("FreeType: Init Success") || FreetypeFont::GetFaceNameTable().GetCount() > 0);
}

TEST_F(FreetypeFontTest, FacesOpenedWhileSharingReadTheirFileOnce)
{
    // A data folder of its own whose face file is spoiled after the first font read it: a font
    // that still opens from the data took the kept bytes, one that does not read the file again.
    testsupport::TempDir data;
    data.Write("fonts/shared.ttf", testsupport::ReadText(testsupport::SourceDir() + "/data/fonts/dejavusans.ttf"));
    vfs::VFS::GetInstance().SetDataRoot(data.Path());
    // The path is checked as well as the open state, because a face that cannot be read from the
    // data may still be found among the installed ones.
    const auto opensFromData = [&](int32_t height) {
        MemoryTexture* texture = nullptr;
        auto font = Open("shared", height, texture);
        return font->IsFaceOpen() && font->GetFacePath() == "fonts/shared.ttf";
    };

    FreetypeFont::SetSharedFaceFiles(true);
    MemoryTexture* texture = nullptr;
    auto first = Open("shared", 20, texture);
    ASSERT_TRUE(first->IsFaceOpen());
    data.Write("fonts/shared.ttf", "not a face");
    // The height differs from the first font's 20, so what is shared is the file's bytes and not a
    // face already set to one size.
    EXPECT_TRUE(opensFromData(32)) << "a second font of the same file shares what the first read";
    // The first font keeps drawing from the same bytes.
    Lay(*first, u"A");
    // The letter had not been laid out before the file was spoiled, so this upload had to be
    // rasterised from the kept bytes.
    EXPECT_EQ(texture->uploads, 1);

    FreetypeFont::SetSharedFaceFiles(false);
    testsupport::ScopedLogCapture log;
    EXPECT_FALSE(opensFromData(32)) << "without sharing the file is read again";
    EXPECT_TRUE(log.Contains("FreeType error")) << log.Text();
}

TEST_F(FreetypeFontTest, GlyphsComeWithMetricsAndWithoutOutlineAFullFill)
{
    MemoryTexture* texture = nullptr;
    auto font = Open("dejavusans", 20, texture);
    ASSERT_TRUE(font->IsFaceOpen());
    Lay(*font, u"AW");
    const FontGlyph* a = font->GetGlyphMap().Find(u'A');
    const FontGlyph* w = font->GetGlyphMap().Find(u'W');
    ASSERT_TRUE(a && w);
    EXPECT_FALSE(a->pending);
    EXPECT_GT(a->advance, 8.0f);
    EXPECT_GT(w->advance, a->advance);
    EXPECT_EQ(a->height, font->GetCellHeight() - 1);
    EXPECT_EQ(texture->uploads, 2);
    // Without an outline every fill byte is 255 and some coverage is full.
    ASSERT_FALSE(texture->lastPairs.empty());
    bool full = false;
    for (uint16_t pair : texture->lastPairs) {
        EXPECT_EQ(pair & 0xFF, 0xFF);
        full = full || (pair >> 8) == 0xFF;
    }
    EXPECT_TRUE(full);
    // A second layout finds them without rasterising again.
    Lay(*font, u"WA");
    // The order of the letters is reversed, but both are already in the map, so the count stays at
    // two.
    EXPECT_EQ(texture->uploads, 2);
}

TEST_F(FreetypeFontTest, OutlinedGlyphsCarryOutlineAndFillCoverage)
{
    MemoryTexture* texture = nullptr;
    auto font = Open("dejavusans", 40, texture, 4096, true);
    ASSERT_TRUE(font->IsFaceOpen());
    Lay(*font, u"\u2588"); // a full block: a solid fill with a ring of outline round it
    ASSERT_EQ(texture->uploads, 1);
    const std::vector<uint16_t>& pairs = texture->lastPairs;
    const int32_t width = texture->lastWidth;
    ASSERT_GT(width, 0);
    const int32_t rows = static_cast<int32_t>(pairs.size()) / width;
    bool ring = false, inside = false;
    for (uint16_t pair : pairs) {
        const int high = pair >> 8, low = pair & 0xFF;
        EXPECT_GE(high, low) << "the coverage with the outline holds the fill";
        ring = ring || (high == 0xFF && low == 0);
        inside = inside || (high == 0xFF && low == 0xFF);
    }
    EXPECT_TRUE(ring);
    EXPECT_TRUE(inside);
    // The middle row: outline at both ends, fill in the middle.
    const uint16_t* middle = &pairs[static_cast<size_t>(rows / 2) * static_cast<size_t>(width)];
    // The low byte is the fill, so zero at both ends means that only outline reaches the glyph's
    // edges.
    EXPECT_EQ(middle[0] & 0xFF, 0);
    EXPECT_EQ(middle[width - 1] & 0xFF, 0);
    EXPECT_EQ(middle[width / 2], 0xFFFF);
}

TEST_F(FreetypeFontTest, FiveHundredCharactersInOneFrameGrowTheTexture)
{
    testsupport::ScopedLogCapture log;
    std::u16string text;
    // Collects 500 different characters. The range up to 0x7E gives 94 less the skipped 0x7C, so
    // 93, and the other 407 come from 0xA1 onwards. No character may repeat, since the cell check
    // below expects a new cell for each one.
    for (char16_t c = 0x21; text.size() < 500; ++c) {
        if (c == 0x7F) c = 0xA1;
        if (c == 0x2D8) c = 0x391; // on to Greek and Cyrillic
        if (c == 0x3A2) continue;
        if (c == 0x7C || c == 0xA3 || c == 0xA5 || c == 0xAD || c == 0xB7) continue; // markup and soft hyphen
        text += c;
    }
    MemoryTexture* texture = nullptr;
    auto font = Open("dejavusans", 20, texture);
    ASSERT_TRUE(font->IsFaceOpen());
    // Kept before the layout, because growing overwrites the texture's size.
    const int32_t startWidth = texture->width, startHeight = texture->height;
    Lay(*font, text);
    EXPECT_GT(texture->width * texture->height, startWidth * startHeight);
    EXPECT_FALSE(log.Contains("overloaded")) << log.Text();

    // Every character has a cell of its own, and that cell holds what the character alone draws.
    std::set<std::pair<int32_t, int32_t>> cells;
    for (char16_t c : text) {
        const FontGlyph* g = font->GetGlyphMap().Find(c);
        ASSERT_NE(g, nullptr) << int(c);
        EXPECT_FALSE(g->pending) << int(c);
        // The insert reports false when the position is already in the set, which would mean two
        // characters share a cell.
        EXPECT_TRUE(cells.insert({g->slotX, g->slotY}).second) << int(c);
        // The coordinate must follow the grown width. A glyph at slot x 256 has u 0.5 in a texture
        // 512 wide but 0.25 in one 1024 wide.
        EXPECT_FLOAT_EQ(g->u, static_cast<float>(g->slotX) / static_cast<float>(texture->width));
    }
    // Takes the first character, an early one and the last, so that glyphs from both ends of the
    // growing layout are compared with a font that drew nothing else.
    for (size_t i : {size_t(0), size_t(150), size_t(499)}) {
        MemoryTexture* single = nullptr;
        auto alone = Open("dejavusans", 20, single);
        Lay(*alone, text.substr(i, 1));
        const FontGlyph* a = alone->GetGlyphMap().Find(text[i]);
        const FontGlyph* b = font->GetGlyphMap().Find(text[i]);
        EXPECT_EQ(single->Cell(*a), texture->Cell(*b)) << "character " << i;
    }

    // At the device's largest size cells are recycled instead, and that is logged once.
    MemoryTexture* small = nullptr;
    // With cells of 24, a 512 by 512 texture holds 20 * 20 = 400 glyphs, fewer than the 500 asked
    // for, and the limit rules out growing further.
    auto capped = Open("dejavusans", 20, small, 512);
    Lay(*capped, text);
    EXPECT_EQ(small->width, 512);
    EXPECT_EQ(small->height, 512);
    const std::string& logged = log.Text();
    size_t count = 0;
    for (size_t at = logged.find("FreeTypeFont glyph texture overloaded!"); at != std::string::npos;
         at = logged.find("FreeTypeFont glyph texture overloaded!", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1u);
}

TEST_F(FreetypeFontTest, CharacterSetDoesNotChangeTheGlyphs)
{
    MemoryTexture* plain = nullptr;
    auto font = Open("dejavusans", 20, plain);
    Lay(*font, u"\u00e9A");
    const float before = font->GetGlyphMap().Find(u'\u00e9')->advance;
    // A copy of the texels, not a pointer to the glyph, because the font is opened again below and
    // its cells are filled anew.
    const std::vector<uint32_t> cell = plain->Cell(*font->GetGlyphMap().Find(u'\u00e9'));
    for (int32_t charSet : {128, 134, 136}) {
        font->OpenFace("dejavusans", 0, 20, 500, charSet, false);
        EXPECT_EQ(font->GetCharSet(), charSet);
        Lay(*font, u"\u00e9A");
        const FontGlyph* g = font->GetGlyphMap().Find(u'\u00e9');
        EXPECT_FLOAT_EQ(g->advance, before) << charSet;
        EXPECT_EQ(plain->Cell(*g), cell) << charSet;
    }
    // Recreate goes back to character set 0 instead of keeping 136 from the last pass of the loop.
    EXPECT_TRUE(font->Recreate());
    EXPECT_EQ(font->GetCharSet(), 0);
    Lay(*font, u"\u00e9");
    EXPECT_EQ(plain->Cell(*font->GetGlyphMap().Find(u'\u00e9')), cell);
}

TEST_F(FreetypeFontTest, ACodeTheUnicodeMapLacksIsLookedUpInTheFacesOtherMaps)
{
    // The shipped face also carries a Mac Roman map, where 0x81 is the A with ring (U+00C5);
    // its Unicode map has no glyph for the control code U+0081.
    MemoryTexture* texture = nullptr;
    auto font = Open("dejavusans", 20, texture);
    ASSERT_TRUE(font->IsFaceOpen());
    // Both codes are laid out in one font, so the known glyph serves as the reference for the one
    // found through the other map.
    Lay(*font, u"\u00c5\u0081");
    const FontGlyph* ring = font->GetGlyphMap().Find(u'\u00c5');
    const FontGlyph* other = font->GetGlyphMap().Find(u'\u0081');
    ASSERT_TRUE(ring && other);
    EXPECT_FLOAT_EQ(other->advance, ring->advance);
    EXPECT_EQ(texture->Cell(*other), texture->Cell(*ring)) << "not the face's missing-glyph box";
    // The Unicode map stays selected for the codes after it.
    Lay(*font, u"\u00e9");
    MemoryTexture* freshTexture = nullptr;
    auto fresh = Open("dejavusans", 20, freshTexture);
    Lay(*fresh, u"\u00e9");
    const FontGlyph* e = font->GetGlyphMap().Find(u'\u00e9');
    const FontGlyph* freshE = fresh->GetGlyphMap().Find(u'\u00e9');
    ASSERT_TRUE(e && freshE);
    EXPECT_EQ(texture->Cell(*e), freshTexture->Cell(*freshE));
}

TEST_F(FreetypeFontTest, MissingFaceLeavesAFontThatDrawsNothing)
{
    testsupport::ScopedLogCapture log;
    MemoryTexture* texture = nullptr;
    auto font = Open("no such face at all", 20, texture);
    EXPECT_FALSE(font->IsFaceOpen());
    EXPECT_TRUE(log.Contains("Failed to initialize font no such face at all"));
    EXPECT_EQ(font->FindGlyph(u'A'), nullptr);
    EXPECT_EQ(texture->creates, 0);
    // The size starts at -1, so a measurement that never wrote its result would fail the check
    // below.
    math::Vec2 at{0, 0}, size{-1, -1};
    font->MeasureText(u"abc", math::Vec2{1, 1}, at, size, 0, nullptr);
    // One pixel of the 800 wide screen set in SetUp is the width that remains when no glyph is
    // placed.
    EXPECT_FLOAT_EQ(size.x, 1.0f / 800.0f) << "nothing placed";
}

TEST_F(FreetypeFontTest, FallbackFaceComesFromTheSystem)
{
    EXPECT_FALSE(text::FindFallbackFontFile("").empty());
    EXPECT_FALSE(text::FindFallbackFontFile("chinese").empty());
    EXPECT_TRUE(text::FindSystemFontFile("no such family").empty());
    EXPECT_NE(text::FindSystemFontFile("DejaVu Sans Mono").find("DejaVuSansMono"), std::string::npos);

    // The shipped monospace face takes the system's sans face as its fallback.
    MemoryTexture* texture = nullptr;
    auto font = Open("dejavusansmono", 20, texture);
    ASSERT_TRUE(font->IsFaceOpen());
    ASSERT_EQ(font->GetFallbackCount(), 1u);
    EXPECT_NE(font->GetFallbackPaths()[0], font->GetFacePath());
    // The largest baseline takes the fallback face into account, so it can equal the main face's
    // own baseline but not fall below it.
    EXPECT_GE(font->GetMaxBaseline(), font->GetBaseline());
}

} // namespace

// A styled face the data does not ship is found by its file's name among the installed faces
// (fontconfig's family match answers with the regular face); a face found nowhere is listed for
// the game to report.
TEST_F(FreetypeFontTest, AFaceNotShippedComesFromTheInstalledOnesWithAWarning)
{
    const std::string bold = text::FindSystemFontFile("dejavusans-bold");
    // The test depends on what the machine has installed, so a missing bold face skips it instead
    // of failing it.
    if (bold.empty()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    EXPECT_NE(bold.find("DejaVuSans-Bold."), std::string::npos) << bold;

    // Data without the face.
    testsupport::TempDir empty;
    vfs::VFS::GetInstance().SetDataRoot(empty.Path());
    testsupport::ScopedLogCapture log;
    MemoryTexture* texture = nullptr;
    auto font = Open("dejavusans-bold", 20, texture);
    ASSERT_TRUE(font->IsFaceOpen());
    EXPECT_EQ(font->GetFacePath(), bold);
    EXPECT_TRUE(log.Contains("Font face fonts/dejavusans-bold.ttf is not in the data; using the installed " + bold));

    auto missing = Open("no face of this name", 20, texture);
    EXPECT_FALSE(missing->IsFaceOpen());
    const std::vector<std::string>& faces = FreetypeFont::MissingFaces();
    // The list is static and may hold names from earlier tests, so the test searches it for single
    // names instead of comparing the whole list.
    EXPECT_NE(std::find(faces.begin(), faces.end(), "no face of this name"), faces.end());
    // A face replaced by an installed one only causes the warning and must not be listed as
    // missing.
    EXPECT_EQ(std::find(faces.begin(), faces.end(), "dejavusans-bold"), faces.end());
}
