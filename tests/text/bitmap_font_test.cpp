// Bitmap font descriptions read into glyph tables, over pictures the test makes up.
#include "text/bitmap_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/vfs.h"
#include "graphics/image.h"
#include "support/test_support.h"

namespace {

// Pictures of a fixed size, named as asked; "missing.png" does not load.
class TestBitmapFont : public BitmapFont {
public:
    using BitmapFont::BitmapFont;
    // Names in the order they were requested, including one that then fails to load, because the
    // name is recorded before the check.
    std::vector<std::string> asked;

protected:
    std::unique_ptr<Image> LoadPicture(const std::string& name) override
    {
        asked.push_back(name);
        if (name == "missing.png") return nullptr;
        // No picture file is read, so a test only has to write the description. The size is what
        // the expected texture coordinates divide by: x = 10 gives u = 10/256, y = 20 gives v =
        // 20/128.
        auto image = std::make_unique<Image>();
        image->SetName(name);
        image->SetSize(256, 128);
        return image;
    }
};

class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file system is one shared instance, so it is reset before and after each test. The
        // data root then lets the bare name "digits.lua" resolve inside this test's own folder.
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override { vfs::VFS::ResetForTests(); }
    // Writes the description and loads it into a new font.
    std::unique_ptr<TestBitmapFont> Load(const std::string& text, bool expected = true)
    {
        // Overwrites the file of an earlier call, so one test can load several descriptions in
        // turn. The font is returned even when Create's result is not the expected one, since
        // EXPECT_EQ does not stop the test.
        testsupport::WriteText(dir.File("digits.lua"), text);
        auto font = std::make_unique<TestBitmapFont>("Digits");
        EXPECT_EQ(font->Create("digits.lua", 0, 0, false, false, 900), expected);
        return font;
    }

    testsupport::TempDir dir;
    testsupport::ScopedLogCapture log;
};

TEST_F(BitmapFontTest, GlyphTablesBecomeGlyphs)
{
    auto font = Load(R"(
Img = "digits.png"
AltImg = "digits_alt.png"
Offset = 3
PreOffset = -2
Font = {
  { Glyph = "A", x = 10, y = 20, w = 8, h = 12, Offset = 1, PreOffset = -1, u1 = 1, v1 = 2, u2 = 5, v2 = 9 },
  { GlyphID = 300, w = 4, h = 14 },
  { x = 1, h = 99 },                      -- neither "Glyph" nor "GlyphID": dropped, yet counts for height
  { Glyph = "A", x = 50, w = 3, h = 10 },  -- a second "A": the first stays
  { Glyph = "é", w = 5, h = 10 },          -- the code of the first character, not of its first byte
  { GlyphID = 70000, w = 5, h = 10 },      -- beyond 16 bits
  "not a table",
  { Glyph = "😀", w = 5, h = 10 },         -- beyond 16 bits
}
)");
    // The main picture is requested before the alternative one, each exactly once.
    EXPECT_EQ(font->asked, (std::vector<std::string>{"digits.png", "digits_alt.png"}));
    EXPECT_NE(font->GetAltImage(), nullptr);
    // Offset and PreOffset at the top level set the line values, while the same names inside a row
    // change only that glyph.
    EXPECT_EQ(font->lineSpace, 3);
    EXPECT_EQ(font->lineOffset, -2);
    EXPECT_EQ(font->GetTextureWidth(), 256);
    EXPECT_EQ(font->GetTextureHeight(), 128);
    // 99 comes from the row without a code: it adds no glyph but still raises the font's height.
    EXPECT_EQ(font->GetHeight(), 99) << "the tallest element";
    EXPECT_TRUE(font->IsBitmapFont());

    const FontGlyph* a = font->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    // The advance is w plus the row's Offset, 8 + 1 = 9. The second "A" would have given 3, so
    // this also shows that the first row was kept.
    EXPECT_FLOAT_EQ(a->advance, 9.0f);
    EXPECT_FLOAT_EQ(a->offsetX, -1.0f);
    EXPECT_FLOAT_EQ(a->offsetY, 0.0f);
    EXPECT_FLOAT_EQ(a->u, 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(a->v, 20.0f / 128.0f);
    EXPECT_FLOAT_EQ(a->uSize, 8.0f / 256.0f);
    EXPECT_FLOAT_EQ(a->vSize, 12.0f / 128.0f);
    EXPECT_EQ(a->slotX, 1);
    EXPECT_EQ(a->slotY, 2);
    // The slot's size is the difference of its corners: 5 - 1 = 4 wide and 9 - 2 = 7 high.
    EXPECT_EQ(a->slotWidth, 4);
    EXPECT_EQ(a->slotHeight, 7);
    EXPECT_FALSE(a->pending);

    EXPECT_NE(font->FindGlyph(300), nullptr);
    ASSERT_NE(font->FindGlyph(0xE9), nullptr);
    EXPECT_EQ(font->FindGlyph(0xE9)->width, 5);
    // "é" is the bytes C3 A9 in UTF-8; a signed char C3 widened to 16 bits would become FFC3.
    EXPECT_EQ(font->FindGlyph(0xFFC3), nullptr) << "not the sign-extended first byte";
    // Cut to 16 bits, 70000 would turn up as 4464, so the row must be dropped rather than
    // truncated.
    EXPECT_EQ(font->FindGlyph(70000 & 0xFFFF), nullptr);
    EXPECT_EQ(font->FindGlyph(0), nullptr);
    // D83D is the first half of the emoji's UTF-16 surrogate pair, which must not be stored as a
    // code of its own.
    EXPECT_EQ(font->FindGlyph(0xD83D), nullptr);
}

// The tallest row stands in the middle, so taking the first or the last height would fail.
TEST_F(BitmapFontTest, HeightIsTheLargestOfTheElements)
{
    auto font = Load(R"(Img = "d.png"
Font = { { GlyphID = 48, h = 12 }, { GlyphID = 49, h = 14 }, { GlyphID = 50, h = 10 } })");
    EXPECT_EQ(font->GetHeight(), 14);
}

// A glyph's slot is kept inside its 256 x 128 picture: one reaching out of it, turned inside out
// or computed to an extreme number is clamped and told, never a wrapped-around size.
TEST_F(BitmapFontTest, ASlotOutsideThePictureIsClampedToIt)
{
    struct Case {
        const char* slot;
        int32_t x, y, width, height;
        bool told;
    };
    // Corners are clamped first and the size is taken afterwards: u2 = 257 becomes 256, and 256 -
    // 250 leaves a width of 6. In the last row u1 ends at 256 and u2 at 0, and the negative
    // difference becomes width 0. A slot that exactly fills the picture is not reported.
    const Case cases[] = {
        {"u1 = 0, v1 = 0, u2 = 256, v2 = 128", 0, 0, 256, 128, false},
        {"u1 = 250, v1 = 100, u2 = 257, v2 = 128", 250, 100, 6, 28, true},
        {"u1 = -1, v1 = 2, u2 = 4, v2 = 129", 0, 2, 4, 126, true},
        {"u1 = 9, v1 = 9, u2 = 5, v2 = 9", 9, 9, 0, 0, true},
        {"v1 = 7777777777777777777777777777777777777 - 77777777777777777777777777777777777777772", 0, 0, 0, 0, true},
        {"u1 = 1e300, u2 = -1e300", 256, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // The captured text is shared by the whole process, so a message left from the previous
        // case would count for this one.
        log.Clear();
        auto font = Load(std::string("Img = \"d.png\"\nFont = { { GlyphID = 10, ") + c.slot + " } }");
        const FontGlyph* glyph = font->FindGlyph(10);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->slotX, c.x);
        EXPECT_EQ(glyph->slotY, c.y);
        EXPECT_EQ(glyph->slotWidth, c.width);
        EXPECT_EQ(glyph->slotHeight, c.height);
        EXPECT_EQ(log.Contains("slot"), c.told) << log.Text();
    }
}

TEST_F(BitmapFontTest, BrokenDescriptionsLeaveAFontWithoutGlyphs)
{
    struct Case {
        const char* label;
        const char* text; // null: no file
        const char* message;
    };
    // The endless script must be cut off by the loader and reported like a file that cannot be
    // read; otherwise this test would hang.
    const Case cases[] = {
        {"no file", nullptr, "Unable to load font file digits.lua!"},
        {"syntax error", "Img = ", "Unable to load font file digits.lua!"},
        {"no picture named", "Font = { { GlyphID = 48, h = 5 } }", "no picture \"\""},
        {"picture missing", "Img = 'missing.png' Font = { { GlyphID = 48, h = 5 } }", "no picture \"missing.png\""},
        {"endless script", "while true do end", "Unable to load font file digits.lua!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases share one folder, so the previous description has to go or the case with null
        // text would find it. Removing a file that does not exist is no error.
        std::filesystem::remove(dir.File("digits.lua"));
        log.Clear();
        // Load is not used here because it writes a file every time, which the "no file" case must
        // not have.
        auto font = std::make_unique<TestBitmapFont>("Digits");
        if (c.text) testsupport::WriteText(dir.File("digits.lua"), c.text);
        EXPECT_FALSE(font->Create("digits.lua", 0, 0, false, false, 900));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // '0' is code 48, the glyph that the two picture cases describe, so rows without a picture
        // must not leave glyphs behind.
        EXPECT_EQ(font->FindGlyph('0'), nullptr);
    }
}

TEST_F(BitmapFontTest, RecreateReadsTheStoredDescriptionAgain)
{
    auto font = Load(R"(Img = "d.png" Font = { { GlyphID = 48, w = 4, h = 12 } })");
    // Same file name, different glyph: code 48 is replaced by 49. Recreate takes no path and has
    // to find the file through the one stored by Create.
    testsupport::WriteText(dir.File("digits.lua"), R"(Img = "d.png" Font = { { GlyphID = 49, w = 4, h = 12 } })");
    EXPECT_TRUE(font->Recreate());
    EXPECT_EQ(font->GetDescriptionPath(), "digits.lua");
    // The reload replaces the old glyphs; merging them would leave '0' in place.
    EXPECT_EQ(font->FindGlyph('0'), nullptr);
    EXPECT_NE(font->FindGlyph('1'), nullptr);
    // The markup stays known after a reload.
    EXPECT_NE(font->FindGlyph(Font::kTextureSwitch), nullptr);
    EXPECT_TRUE(font->OpenFace("anything", 1, 2, 3, 4, false));
}

} // namespace
