// The number display: glyph sequences of integers and times (with the clamped times), the
// glyph quads it writes, its bound on the vertex array, and its style files.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "sprite_fixture.h"
#include "support/test_support.h"
#include "ui/ui_number.h"

namespace {

using ui::UINumber;

constexpr int32_t S = UINumber::kGlyphSeparator;
constexpr int32_t C = UINumber::kGlyphColon;
constexpr int32_t M = UINumber::kGlyphMinus;

// BuildGlyphs fills a fixed array of kMaxGlyphs and returns how many entries it used. Only that
// many are copied out, so the zeros left in the unused tail are not mistaken for the digit 0.
std::vector<int32_t> Glyphs(const UINumber& number, int32_t value, bool separators)
{
    std::array<int32_t, UINumber::kMaxGlyphs> out{};
    const int32_t count = number.BuildGlyphs(value, separators, out);
    return std::vector<int32_t>(out.begin(), out.begin() + count);
}

TEST(NumberGlyphTest, IntegersAndTimes)
{
    struct Case {
        int32_t value;
        bool separators;
        bool time;
        std::vector<int32_t> glyphs;
    };
    // Times are whole seconds split by 60: 605 is 10 minutes and 5 seconds, giving 1 0 : 0 5.
    // Below a minute there is no minute part or colon, only two padded digits, so 5 gives 0 5.
    // INT_MIN is listed in both formats because its magnitude, 2147483648, does not fit in an
    // int32_t and a plain negation would overflow.
    const Case cases[] = {
        {1234567, true, false, {1, S, 2, 3, 4, S, 5, 6, 7}},
        {1234567, false, false, {1, 2, 3, 4, 5, 6, 7}},
        {1000, true, false, {1, S, 0, 0, 0}},
        {999, true, false, {9, 9, 9}},
        {1000000, true, false, {1, S, 0, 0, 0, S, 0, 0, 0}},
        {-5, true, false, {M, 5}},
        {-1000, true, false, {M, 1, S, 0, 0, 0}},
        {0, true, false, {0}},
        {INT_MIN, true, false, {M, 2, S, 1, 4, 7, S, 4, 8, 3, S, 6, 4, 8}},
        {5, false, true, {0, 5}},
        {59, false, true, {5, 9}},
        {60, false, true, {1, C, 0, 0}},
        {65, true, true, {1, C, 0, 5}},  // no separators in times
        {605, false, true, {1, 0, C, 0, 5}},
        {5999, false, true, {9, 9, C, 5, 9}},
        // Beyond four digits and below zero: 99:59 at most, a minus sign before the time.
        {6000, false, true, {9, 9, C, 5, 9}},
        {INT_MAX, false, true, {9, 9, C, 5, 9}},
        {-65, false, true, {M, 1, C, 0, 5}},
        {INT_MIN, false, true, {M, 9, 9, C, 5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " separators " << c.separators << " time " << c.time);
        UINumber number;
        // The time format is state of the number, not an argument, so it must be set before
        // BuildGlyphs and CountDigits, which both depend on it.
        number.SetTimeFormat(c.time);
        const std::vector<int32_t> glyphs = Glyphs(number, c.value, c.separators);
        EXPECT_EQ(glyphs, c.glyphs);
        // CountDigits has to agree with BuildGlyphs on the full length, with minus sign,
        // separators and colon included: -1000 with separators counts 6.
        EXPECT_EQ(number.CountDigits(c.value, c.separators), static_cast<int32_t>(c.glyphs.size()));
        // Glyph values index the boundary table, and a quad also reads the entry after its own, so
        // nothing may lie outside 0 to the minus glyph.
        for (int32_t g : glyphs) {
            EXPECT_GE(g, 0);
            EXPECT_LE(g, M);
        }
    }
}

class NumberTest : public SpriteFixture {
protected:
    // The pixel offsets live in gfx and outlast the test object. Without this reset, quads drawn
    // by later tests would be shifted too.
    void TearDown() override
    {
        gfx::SetPixelOffsets(0, 0);
        SpriteFixture::TearDown();
    }
};

TEST_F(NumberTest, GlyphQuadsRunLeftToRight)
{
    // 1000 x 500 screen: position (100, 100) pixels, digits 20 x 20 pixels.
    gfx::SetPixelOffsets(3, -2);
    UINumber number;
    // Six vertices make one glyph, so this array holds five, while -1000 with separators needs
    // six: minus, 1, separator and three zeros.
    std::vector<Vertex2D> v(5 * 6);
    const int32_t written = number.Render(-1000, {0.1f, 0.2f}, true, v.data(), static_cast<int32_t>(v.size()),
                                          0x80FF0000u, {0.02f, 0.04f});
    ASSERT_EQ(written, 5 * 6);  // six glyphs, room for five
    // Glyph left edges: minus 20 wide, 1 20 wide, the separator 6 wide, then the zeros.
    const float lefts[] = {103.0f, 123.0f, 143.0f, 149.0f, 169.0f};
    // The third zero is missing here because it no longer fits in the array.
    const int32_t glyphs[] = {M, 1, S, 0, 0};
    for (int g = 0; g < 5; ++g) {
        SCOPED_TRACE(g);
        const Vertex2D* q = &v[static_cast<size_t>(6 * g)];
        // The separator takes 0.3 of the digit width, 6 of 20 pixels, which is why the glyph after
        // it starts at 149 and not at 163.
        const float width = glyphs[g] == S ? 6.0f : 20.0f;
        const float left = lefts[g];
        const float right = left + width;
        const float u0 = number.GetBoundary(glyphs[g]);
        const float u1 = number.GetBoundary(glyphs[g] + 1);
        // (left, bottom), (left, top), (right, bottom), (right, top), (right, bottom), (left, top)
        const float xs[] = {left, left, right, right, right, left};
        // The top is 100 pixels plus the y offset of -2, so 98; the bottom lies one glyph height
        // of 20 lower, at 118.
        const float ys[] = {118.0f, 98.0f, 118.0f, 98.0f, 118.0f, 98.0f};
        const float us[] = {u0, u0, u1, u1, u1, u0};
        const float vs[] = {1, 0, 1, 0, 1, 0};
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(q[k].x, xs[k], 1e-3f);
            EXPECT_NEAR(q[k].y, ys[k], 1e-3f);
            EXPECT_FLOAT_EQ(q[k].u, us[k]);
            EXPECT_FLOAT_EQ(q[k].v, vs[k]);
            EXPECT_EQ(q[k].z, 0.0f);
            EXPECT_EQ(q[k].rhw, 1.0f);
            EXPECT_EQ(q[k].color, 0x80FF0000u);
        }
    }
    // The default strip: the minus sign spans from the last boundary back to 0.
    EXPECT_FLOAT_EQ(v[0].u, 0.88286f);
    // Vertex 2 is the first one on the right edge of the quad, so it carries the boundary that
    // follows the minus glyph.
    EXPECT_FLOAT_EQ(v[2].u, 0.0f);
}

TEST_F(NumberTest, RenderStaysInsideTheVertexArray)
{
    // Only whole glyphs are written, so the result is the capacity rounded down to a multiple of
    // 6, at most 54. A capacity of 20 has room for three glyphs, 18 vertices, and 53 for eight, 48
    // vertices.
    struct Case {
        int32_t capacity;
        int32_t written;
    };
    // 1,234,567 with separators is 9 glyphs, 54 vertices.
    const Case cases[] = {{0, 0}, {5, 0}, {6, 6}, {20, 18}, {53, 48}, {54, 54}, {100, 54}};
    UINumber number;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // One vertex more than the stated capacity serves as a guard. It also gives capacity 0 an
        // element to check.
        std::vector<Vertex2D> v(static_cast<size_t>(c.capacity) + 1);
        v.back().x = -7.0f;
        EXPECT_EQ(number.Render(1234567, {0.0f, 0.0f}, true, v.data(), c.capacity, 0xFFFFFFFFu, {0.01f, 0.01f}),
                  c.written);
        EXPECT_EQ(v.back().x, -7.0f);
    }
    // A null array yields 0 even though the capacity claims room for ten glyphs.
    EXPECT_EQ(number.Render(1, {0.0f, 0.0f}, false, nullptr, 60, 0xFFFFFFFFu, {0.01f, 0.01f}), 0);
}

TEST_F(NumberTest, StyleFileSetsSizeBoundariesAndImage)
{
    graphics_->Add("digits.png", 256, 32);
    struct Case {
        const char* name;
        std::string text;
        math::Vec2 glyphSize;
        std::vector<float> firstBoundaries;  // the rest keep their defaults
        bool image;
    };
    // Sizes are fractions of the authoring screen and are converted through pixels. With a base of
    // 500 x 250, 0.04 x 0.06 is 20 x 15 pixels, which on the 1000 x 500 screen is 0.02 x 0.03.
    const Case cases[] = {
        {"authored for half the screen",
         "System = { BaseWidth = 500, BaseHeight = 250 }\n"
         "Number = { Image = 'digits.png', Size = {0.04, 0.06}, Coords = {0.5, 0.25, 0.125} }",
         {0.02f, 0.03f}, {0.5f, 0.25f, 0.125f}, true},
        {"no System: the screen itself", "Number = { Size = {0.05, 0.07} }", {0.05f, 0.07f}, {}, false},
        {"default size", "Number = { }", {0.02f, 0.03f}, {}, false},
        {"more than fourteen coords",
         "Number = { Coords = {1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16} }", {0.02f, 0.03f},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, false},
        {"a word ends the coords", "Number = { Coords = {0.5, 'x', 0.7} }", {0.02f, 0.03f}, {0.5f}, false},
    };
    // This number never loads a file, so it supplies the boundaries expected wherever a style
    // gives none.
    const UINumber defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteText(data_.File("score.lua"), c.text);
        // A new number for each case keeps boundaries or an image from the previous style out of
        // this one.
        UINumber number;
        ASSERT_TRUE(number.Load("score.lua"));
        EXPECT_NEAR(number.GetGlyphSize().x, c.glyphSize.x, 1e-6f);
        EXPECT_NEAR(number.GetGlyphSize().y, c.glyphSize.y, 1e-6f);
        for (int32_t i = 0; i < UINumber::kBoundaryCount; ++i) {
            const float expected = i < static_cast<int32_t>(c.firstBoundaries.size())
                                       ? c.firstBoundaries[static_cast<size_t>(i)]
                                       : defaults.GetBoundary(i);
            EXPECT_FLOAT_EQ(number.GetBoundary(i), expected) << i;
        }
        EXPECT_EQ(number.GetImage() != nullptr, c.image);
    }
}

TEST_F(NumberTest, UnreadableStyleFileLogsAndChangesNothing)
{
    graphics_->Add("digits.png", 256, 32);
    testsupport::WriteText(data_.File("good.lua"), "Number = { Image = 'digits.png', Size = {0.04, 0.06} }");
    // The text stops in the middle of an assignment, so the file exists but does not parse;
    // missing.lua is never written. The two names cover both ways a load can fail.
    testsupport::WriteText(data_.File("broken.lua"), "Number = { Size = ");
    for (const char* file : {"missing.lua", "broken.lua"}) {
        SCOPED_TRACE(file);
        UINumber number;
        // A good style goes in first so that the failed load has an image, a size and a time
        // format it could wrongly wipe.
        ASSERT_TRUE(number.Load("good.lua"));
        number.SetTimeFormat(true);
        testsupport::ScopedLogCapture log;
        EXPECT_FALSE(number.Load(file));
        EXPECT_TRUE(log.Contains(std::string("Unable to load UINumber ini file ") + file + "!"));
        EXPECT_NE(number.GetImage(), nullptr);
        EXPECT_NEAR(number.GetGlyphSize().x, 0.04f, 1e-6f);
        EXPECT_TRUE(number.GetTimeFormat());
    }

    // A missing style file on a fresh number leaves it without an image.
    testsupport::ScopedLogCapture log;
    UINumber fresh;
    EXPECT_FALSE(fresh.Load("missing.lua"));
    EXPECT_EQ(fresh.GetImage(), nullptr);
}

TEST_F(NumberTest, ClearAndReleaseDropTheImage)
{
    graphics_->Add("digits.png", 256, 32);
    testsupport::WriteText(data_.File("score.lua"), "Number = { Image = 'digits.png' }");
    UINumber number;
    ASSERT_TRUE(number.Load("score.lua"));
    ASSERT_NE(number.GetImage(), nullptr);
    number.ReleaseSprite();
    EXPECT_EQ(number.GetImage(), nullptr);

    // Loading again after the release brings the image back, so the null check below tests Clear
    // and not the earlier ReleaseSprite.
    ASSERT_TRUE(number.Load("score.lua"));
    number.SetTimeFormat(true);
    number.Clear();
    EXPECT_EQ(number.GetImage(), nullptr);
    EXPECT_FALSE(number.GetTimeFormat());
    // Clear sets the size to zero, not to the 0.02 x 0.03 that a style without a Size ends up
    // with.
    EXPECT_EQ(number.GetGlyphSize().x, 0.0f);
    EXPECT_EQ(number.GetGlyphSize().y, 0.0f);
    number.BindTexture();  // nothing to bind, no harm
}

}  // namespace
