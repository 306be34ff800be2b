/*
 * Checks a glyph map that finds glyphs by 16-bit code through pages made on demand and also links
 * them in the order they were added. Glyphs come from a small heap helper and go into the map, and
 * a second helper walks GetFirst and GetNext to turn the list into codes that can be compared. The
 * cases cover lookups, duplicates, removal with and without deletion, and clearing.
 */
#include "text/font_glyph.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_support.h"

namespace {

// The caller gets a raw heap pointer; the tests never delete it themselves but leave it to the
// map.
FontGlyph* Glyph(uint16_t code, float advance = 0.0f)
{
    auto* g = new FontGlyph;
    g->code = code;
    g->advance = advance;
    return g;
}

std::vector<uint16_t> Order(const FontGlyphMap& map)
{
    std::vector<uint16_t> out;
    for (FontGlyph* g = map.GetFirst(); g; g = map.GetNext(g)) out.push_back(g->code);
    return out;
}

TEST(FontGlyphMap, FindsByCodeWithoutAllocating)
{
    FontGlyphMap map;
    EXPECT_EQ(map.Find(0x4E00), nullptr);
    EXPECT_EQ(map.GetPageCount(), 0);
    map.AddElement(nullptr);
    EXPECT_EQ(map.GetFirst(), nullptr);

    map.AddElement(Glyph(0x0041));
    map.AddElement(Glyph(0xFFFF));
    map.AddElement(Glyph(0x0000));
    // 0x0041 and 0x0000 share one page and 0xFFFF needs another, so three glyphs make two pages.
    EXPECT_EQ(map.GetPageCount(), 2);
    EXPECT_EQ(map.Find(0x0041)->code, 0x0041);
    EXPECT_EQ(map.Find(0xFFFF)->code, 0xFFFF);
    EXPECT_EQ(map.Find(0x0000)->code, 0x0000);
    EXPECT_EQ(map.Find(0x0042), nullptr);
    EXPECT_EQ(map.Find(0x4E00), nullptr);
    // Neither miss made a page: 0x0042 lies in an existing page, 0x4E00 in none.
    EXPECT_EQ(map.GetPageCount(), 2);
    EXPECT_EQ(Order(map), (std::vector<uint16_t>{0x41, 0xFFFF, 0}));
}

TEST(FontGlyphMap, DuplicateKeepsTheFirstGlyph)
{
    testsupport::ScopedLogCapture log;
    FontGlyphMap quiet;
    quiet.AddElement(Glyph(65, 1.0f));
    quiet.AddElement(Glyph(65, 2.0f));
    EXPECT_FLOAT_EQ(quiet.Find(65)->advance, 1.0f);
    // Must be checked before the loud map is used, since both maps write to the same log capture.
    EXPECT_FALSE(log.Contains("Duplicated font glyph"));

    FontGlyphMap loud(true);
    loud.AddElement(Glyph(65, 1.0f));
    loud.AddElement(Glyph(65, 2.0f));
    EXPECT_FLOAT_EQ(loud.Find(65)->advance, 1.0f);
    EXPECT_TRUE(log.Contains("Duplicated font glyph: 65"));
    EXPECT_EQ(Order(loud), std::vector<uint16_t>{65});
}

TEST(FontGlyphMap, RemoveRelinksTheList)
{
    FontGlyphMap map;
    map.AddElement(Glyph('a'));
    map.Remove('a', true);
    EXPECT_EQ(map.GetFirst(), nullptr);
    map.Remove('a', true); // empty entry: nothing
    map.Remove(0x9000, true); // no page: nothing

    map.AddElement(Glyph('a'));
    map.AddElement(Glyph('b'));
    map.AddElement(Glyph('c'));
    map.Remove('b', true);
    EXPECT_EQ(map.GetNext(map.Find('a'))->code, 'c');
    EXPECT_EQ(Order(map), (std::vector<uint16_t>{'a', 'c'}));

    // A glyph taken out without deleting it can come back under another code, at the end.
    FontGlyph* a = map.Find('a');
    map.Remove('a', false);
    // The code changes only while the glyph is outside the map, so it is filed under 'z' when it
    // returns.
    a->code = 'z';
    map.AddElement(a);
    EXPECT_EQ(Order(map), (std::vector<uint16_t>{'c', 'z'}));
    map.Remove('z', true);
    map.Remove('c', true);
    EXPECT_EQ(map.GetFirst(), nullptr);
    EXPECT_EQ(map.GetNext(nullptr), nullptr);
}

TEST(FontGlyphMap, ClearKeepsThePages)
{
    FontGlyphMap map;
    for (uint16_t c : {uint16_t(1), uint16_t(300), uint16_t(0x4E00)}) map.AddElement(Glyph(c));
    EXPECT_EQ(map.GetPageCount(), 3);
    map.Clear();
    EXPECT_EQ(map.Find(1), nullptr);
    EXPECT_EQ(map.Find(300), nullptr);
    EXPECT_EQ(map.GetFirst(), nullptr);
    EXPECT_EQ(map.GetPageCount(), 3);
    map.AddElement(Glyph(300));
    map.AddElement(Glyph(2));
    // 300 goes back into its old page and 2 into the one first made for 1, so the count stays at
    // 3.
    EXPECT_EQ(map.GetPageCount(), 3);
    EXPECT_EQ(Order(map), (std::vector<uint16_t>{300, 2}));
}

} // namespace
