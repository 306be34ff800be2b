#include "text/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fake_font.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "support/test_support.h"
#include "text/font_animation.h"
#include "text/font_customdraw.h"
#include "core/str_man.h"
#include "text/lang_rules.h"

namespace {

constexpr float kW = 800.0f;
constexpr float kH = 600.0f;

struct Layout {
    std::vector<std::u16string> lines;
    std::vector<float> widths;
    int32_t glyphCount = -1;
};

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(800, 600);
        Graphics::Create(std::make_unique<RecordingGraphics>());
        graphics_ = static_cast<RecordingGraphics*>(Graphics::GetInstance());
        lang::Rules::GetInstance().SetLanguage("english");
        Font::SnapTextToPixels = true;
    }
    void TearDown() override
    {
        Graphics::Destroy();
        lang::Rules::ResetForTests();
        lang::SetCurrentLanguageIndex(0);
        gfx::ResetForTests();
    }

    Layout Lay(const std::u16string& text, float maxWidth, int32_t flags = Font::kInternal, int32_t lineCapacity = 100)
    {
        std::vector<FontLine> lines(static_cast<size_t>(lineCapacity));
        std::vector<FontGlyph*> glyphs(text.size() + 1);
        int32_t lineCount = 0;
        Layout out;
        font_.LayoutLines(text, maxWidth, 600.0f, lines.data(), lineCapacity, glyphs.data(),
                          static_cast<int32_t>(glyphs.size()), &lineCount, &out.glyphCount, false, flags);
        for (int32_t i = 0; i < lineCount; ++i) {
            const FontLine& l = lines[static_cast<size_t>(i)];
            EXPECT_GE(l.first, 0);
            EXPECT_LE(l.first, l.end);
            EXPECT_LE(static_cast<size_t>(l.end), text.size());
            out.lines.push_back(text.substr(static_cast<size_t>(l.first), static_cast<size_t>(l.end - l.first)));
            out.widths.push_back(l.width);
        }
        return out;
    }

    // Draws the text at the origin in a box of w x h pixels; the recorded vertices of all draws.
    std::vector<Vertex2D> Draw(const std::u16string& text, float w = 800.0f, float h = 600.0f, int32_t flags = 0,
                               num::ColorARGB colour = 0xFFFFFFFFu, math::Vec2 at = {0.0f, 0.0f})
    {
        graphics_->ClearCalls();
        font_.DrawText(text, at, math::Vec2{w / kW, h / kH}, flags, colour);
        std::vector<Vertex2D> out;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) {
            out.insert(out.end(), call->vertices.begin(), call->vertices.end());
        }
        return out;
    }

    // x of each drawn glyph's left edge (its top-left vertex).
    static std::vector<float> GlyphX(const std::vector<Vertex2D>& v)
    {
        std::vector<float> out;
        for (size_t i = 0; i + 6 <= v.size(); i += 6) out.push_back(v[i + 1].x);
        return out;
    }

    FakeFont font_;
    RecordingGraphics* graphics_ = nullptr;
};

TEST_F(FontTest, TabsMoveThePenToTheNextStop)
{
    struct Case {
        const char16_t* text;
        float lastX;
        float width;
    };
    const Case cases[] = {
        {u"A\tB", 30.0f, 40.0f},
        {u"\tB", 30.0f, 40.0f},
        {u"AAA\tB", 60.0f, 70.0f}, // a tab at 30 goes to 60
        {u"A\t\tB", 60.0f, 70.0f},
    };
    for (const Case& c : cases) {
        const std::vector<float> xs = GlyphX(Draw(c.text));
        ASSERT_FALSE(xs.empty()) << std::string(c.text, c.text + 1);
        EXPECT_FLOAT_EQ(xs.back(), c.lastX);
        EXPECT_FLOAT_EQ(Lay(c.text, 800.0f).widths.at(0), c.width);
    }
}

TEST_F(FontTest, WrapsAtBlanksAndInsideWordsThatDoNotFit)
{
    struct Case {
        const char16_t* text;
        float width;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        // The last fitting character starts the next line.
        {u"abcdefgh", 35.0f, {u"ab", u"cd", u"ef", u"gh"}},
        {u"hello world", 105.0f, {u"hello", u"world"}},
        {u"hello world", 110.0f, {u"hello world"}},
        {u"a\nb", 800.0f, {u"a", u"b"}},
        {u"a\n", 800.0f, {u"a", u""}},
        // A break the rule moves back does not lose the character after it.
        {u"ab-cd !", 65.0f, {u"ab-", u"cd !"}},
        // A blank that overflows at the end adds no empty line.
        {u"abc ", 30.0f, {u"abc"}},
        // Narrower than two characters: one character a line, never an endless run of empty lines.
        {u"abc", 15.0f, {u"a", u"b", u"c"}},
    };
    for (const Case& c : cases) {
        const Layout l = Lay(c.text, c.width);
        EXPECT_EQ(l.lines, c.lines) << "width " << c.width;
        EXPECT_EQ(l.glyphCount, static_cast<int32_t>(std::u16string(c.text).size()));
    }
    EXPECT_EQ(Lay(u"hello world", 105.0f).widths, (std::vector<float>{50.0f, 50.0f}));
}

TEST_F(FontTest, StrictWrapLetsTheRuleVetoABreakInsideAWord)
{
    EXPECT_EQ(Lay(u"abcdefgh", 35.0f, Font::kStrictWrap).lines, std::vector<std::u16string>{u"abcdefgh"});
    EXPECT_EQ(Lay(u"ab cd ef", 35.0f, Font::kStrictWrap).lines, (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));
    // Without any rule the layout breaks where the text stops fitting.
    lang::Rules::ResetForTests();
    EXPECT_EQ(Lay(u"abcdefgh", 35.0f, Font::kStrictWrap).lines.size(), 4u);
}

TEST_F(FontTest, GlyphWiderThanTheBoxOverflowsOnItsOwnLine)
{
    font_.Add(u'W', 50.0f);
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"W", {u"W"}},
        {u"Wa", {u"W", u"a"}},
        {u"aW", {u"a", u"W"}},
        {u"abWcd", {u"ab", u"W", u"cd"}},
        {u"a\nW", {u"a", u"W"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lay(c.text, 35.0f).lines, c.lines);
    EXPECT_EQ(GlyphX(Draw(u"aW", 35.0f)).size(), 2u);
}

TEST_F(FontTest, LayoutStopsAtNinetyNineLinesAndAtTheCallersArrays)
{
    std::u16string text;
    for (int i = 0; i < 150; ++i) text += u"x\n";
    const Layout l = Lay(text, 800.0f);
    EXPECT_EQ(l.lines.size(), 99u);
    EXPECT_EQ(l.glyphCount, static_cast<int32_t>(text.size()));
    EXPECT_EQ(GlyphX(Draw(text)).size(), 99u);

    // A short line array: no write past it (the guard record stays as it was).
    std::vector<FontLine> lines(4);
    lines[3].first = 777;
    std::vector<FontGlyph*> glyphs(6, nullptr);
    glyphs[5] = reinterpret_cast<FontGlyph*>(&lines);
    int32_t lineCount = 0, glyphCount = 0;
    font_.LayoutLines(u"a\nb\nc\nd\ne\nfffffff", 800.0f, 600.0f, lines.data(), 3, glyphs.data(), 5, &lineCount,
                      &glyphCount, false, 0);
    EXPECT_EQ(lineCount, 3);
    EXPECT_EQ(glyphCount, 5);
    EXPECT_EQ(lines[3].first, 777);
    EXPECT_EQ(glyphs[5], reinterpret_cast<FontGlyph*>(&lines));

    // An empty text leaves the counts as they were.
    lineCount = glyphCount = -5;
    font_.LayoutLines(u"", 800.0f, 600.0f, lines.data(), 3, glyphs.data(), 5, &lineCount, &glyphCount, false, 0);
    EXPECT_EQ(lineCount, -5);
    EXPECT_EQ(glyphCount, -5);
}

TEST_F(FontTest, HighlightAndColourEscapesTintWithoutTakingRoom)
{
    font_.highlightColour = 0xFFFF0000u;
    font_.highlightColours = {0xFF00FF00u, 0xFF0000FFu};
    const char16_t hl = 163, esc = 165;

    struct Case {
        std::u16string text;
        std::vector<uint32_t> colours; // one per drawn glyph
    };
    const Case cases[] = {
        {std::u16string(u"a") + hl + u"go" + hl + u"b", {0xFFFFFFFFu, 0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu}},
        {std::u16string(u"a") + esc + u"002b" + esc + u"c", {0xFFFFFFFFu, 0xFF0000FFu, 0xFFFFFFFFu}},
        // Out of range: the colour stays, the next escape goes back to the base colour.
        {std::u16string(u"a") + esc + u"003b" + esc + u"c", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        // Not digits: nothing consumed.
        {std::u16string(u"a") + esc + u"0x1", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        // Fewer than three characters left: the rest of the line goes.
        {std::u16string(u"a") + esc + u"1", {0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        const std::vector<Vertex2D> v = Draw(c.text, 800.0f, 600.0f, 0, 0xFFFFFFFFu);
        ASSERT_EQ(v.size(), c.colours.size() * 6);
        for (size_t g = 0; g < c.colours.size(); ++g) EXPECT_EQ(v[g * 6].color, c.colours[g]) << "glyph " << g;
    }
    // The escapes take no width: gold between two highlight escapes is as wide as gold.
    EXPECT_FLOAT_EQ(Lay(std::u16string() + hl + u"gold" + hl, 800.0f).widths.at(0), 40.0f);
    EXPECT_FLOAT_EQ(Lay(std::u16string(u"a") + esc + u"002b", 800.0f).widths.at(0), 20.0f);
    // The base colour is multiplied by the font's colour and keeps the caller's alpha in the list colours.
    font_.colour = math::Vec4{1.0f, 0.5f, 1.0f, 1.0f};
    EXPECT_EQ(Draw(std::u16string() + esc + u"001x", 800.0f, 600.0f, 0, 0x80FFFFFFu).at(0).color, 0x80007F00u);
}

TEST_F(FontTest, UnknownInlineTagIsConsumedAndTakesNoRoom)
{
    ASSERT_EQ(FontCustomDrawManager::GetInstance().GetCount(), 0u);
    const std::u16string text = u"a!:sprite(icon_coin)!b";
    EXPECT_FLOAT_EQ(Lay(text, 800.0f).widths.at(0), 20.0f);
    EXPECT_EQ(GlyphX(Draw(text)), (std::vector<float>{0.0f, 10.0f}));
    // Without the closing mark the tag runs to the end of the text.
    EXPECT_EQ(GlyphX(Draw(u"a!:sprite")).size(), 1u);
    // A "!" alone is an ordinary character.
    EXPECT_EQ(GlyphX(Draw(u"a!b")).size(), 3u);
}

TEST_F(FontTest, AlignmentPlacesLinesInTheBox)
{
    struct Case {
        int32_t flags;
        float x;
        float y;
    };
    // A line of width 50 and height 20 in a 200 x 100 box at (100, 60).
    const Case cases[] = {
        {0, 100.0f, 60.0f},
        {Font::kAlignCentre, 175.0f, 60.0f},
        {Font::kAlignRight, 250.0f, 60.0f},
        {Font::kAlignCentre | Font::kAlignRight, 175.0f, 60.0f},
        {Font::kAlignMiddle, 100.0f, 100.0f},
        {Font::kAlignBottom, 100.0f, 140.0f},
    };
    for (const Case& c : cases) {
        const std::vector<Vertex2D> v = Draw(u"hello", 200.0f, 100.0f, c.flags, 0xFFFFFFFFu, {100.0f / kW, 60.0f / kH});
        ASSERT_EQ(v.size(), 30u);
        EXPECT_FLOAT_EQ(v[1].x, c.x) << c.flags;
        EXPECT_FLOAT_EQ(v[1].y, c.y) << c.flags;
    }
}

TEST_F(FontTest, ScaleAndRotationTransformAboutTheText)
{
    // Scale 2: the box for alignment is half as wide, and every vertex moves away from the origin.
    font_.scale = 2.0f;
    std::vector<Vertex2D> v = Draw(u"ab", 200.0f, 100.0f, Font::kAlignRight, 0xFFFFFFFFu, {100.0f / kW, 0.0f});
    ASSERT_EQ(v.size(), 12u);
    // Unscaled: 100 + 100 - 20 = 180; scaled about x 100: 100 + 80 * 2.
    EXPECT_FLOAT_EQ(v[1].x, 260.0f);
    EXPECT_FLOAT_EQ(v[8].x - v[7].x, 20.0f) << "the second glyph is twice as wide";
    font_.scale = 1.0f;

    // A half turn about the centre of the drawn text swaps its corners.
    font_.rotation = 180.0f;
    v = Draw(u"ab");
    font_.rotation = 0.0f;
    ASSERT_EQ(v.size(), 12u);
    // Box of the text: x 0..20, y 0..20; its centre (10, 10). The first glyph's top-left goes to (20, 20).
    EXPECT_NEAR(v[1].x, 20.0f, 0.05f);
    EXPECT_NEAR(v[1].y, 20.0f, 0.05f);
    EXPECT_NEAR(v[10].x, 0.0f, 0.05f);
}

TEST_F(FontTest, PixelSnappingFloorsGlyphPositions)
{
    font_.Add(u'h', 10.5f);
    const std::u16string text = u"hhh";
    EXPECT_EQ(GlyphX(Draw(text, 800.0f, 600.0f, 0, 0xFFFFFFFFu, {0.3f / kW, 0.0f})), (std::vector<float>{0.0f, 11.0f, 21.0f}));
    Font::SnapTextToPixels = false;
    const std::vector<float> xs = GlyphX(Draw(text, 800.0f, 600.0f, 0, 0xFFFFFFFFu, {0.3f / kW, 0.0f}));
    Font::SnapTextToPixels = true;
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[1], 10.8f, 1e-4f);
    EXPECT_NEAR(xs[2], 21.3f, 1e-4f);
    font_.pixelSnap = false;
    EXPECT_NEAR(GlyphX(Draw(text, 800.0f, 600.0f, 0, 0xFFFFFFFFu, {0.3f / kW, 0.0f})).at(2), 21.3f, 1e-4f);
}

TEST_F(FontTest, MeasuringLeavesEmptyTextsAloneAndReportsTheBox)
{
    math::Vec2 at{0.25f, 0.5f}, size{-1.0f, -1.0f};
    int32_t lines = -1;
    font_.MeasureText(std::u16string(), math::Vec2{1.0f, 1.0f}, at, size, 0, &lines);
    EXPECT_FLOAT_EQ(at.x, 0.25f);
    EXPECT_FLOAT_EQ(size.x, -1.0f);
    EXPECT_EQ(lines, -1);

    at = math::Vec2{100.0f / kW, 60.0f / kH};
    font_.MeasureText(u"hello\nab", math::Vec2{1.0f, 1.0f}, at, size, 0, &lines);
    EXPECT_EQ(lines, 2);
    EXPECT_FLOAT_EQ(at.x * kW, 100.0f);
    EXPECT_FLOAT_EQ(at.y * kH, 60.0f);
    EXPECT_FLOAT_EQ(size.x * kW, 51.0f);
    EXPECT_FLOAT_EQ(size.y * kH, 41.0f);

    // The end of the text and the caret.
    math::Vec2 end;
    at = math::Vec2{0.0f, 0.0f};
    font_.GetTextEndPosition(u"hello\nab", math::Vec2{1.0f, 1.0f}, at, end, 0, &lines);
    EXPECT_FLOAT_EQ(end.x * kW, 21.0f);
    EXPECT_FLOAT_EQ(end.y * kH, 21.0f);
    math::Vec2 caret;
    font_.GetCaretPosition(u"hello world", 8, math::Vec2{1.0f, 1.0f}, at, caret, 0, &lines);
    EXPECT_FLOAT_EQ(caret.x * kW, 80.0f);
    EXPECT_FLOAT_EQ(caret.y * kH, 0.0f);
    // On the second line of a wrapped text.
    font_.GetCaretPosition(u"hello world", 8, math::Vec2{105.0f / kW, 1.0f}, at, caret, 0, &lines);
    EXPECT_EQ(lines, 2);
    EXPECT_FLOAT_EQ(caret.x * kW, 20.0f);
    EXPECT_FLOAT_EQ(caret.y * kH, 20.0f);
    // Out-of-range indices are held to the text.
    font_.GetCaretPosition(u"ab", 99, math::Vec2{1.0f, 1.0f}, at, caret, 0, &lines);
    EXPECT_FLOAT_EQ(caret.x * kW, 20.0f);
}

TEST_F(FontTest, CanDisplayRefusesTheMarkup)
{
    struct Case {
        uint16_t code, next;
        bool shown;
    };
    const Case cases[] = {{9, 0, false},   {10, 0, false},  {124, 0, false}, {163, 0, false}, {165, 0, false},
                          {'!', ':', false}, {'!', 'a', true}, {183, 0, true},  {'a', 0, true},  {0x4E00, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(font_.CanDisplay(c.code, c.next), c.shown) << c.code;
}

TEST_F(FontTest, TextureSwitchEndsTheBatch)
{
    Draw(u"ab|cd|e");
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 3u);
    EXPECT_EQ(font_.pages, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(font_.pendingCalls, 1);
    // Nothing is drawn for an empty text or a box without width.
    graphics_->ClearCalls();
    font_.DrawText(u"", math::Vec2{0, 0}, math::Vec2{1, 1}, 0, 0xFFFFFFFFu);
    font_.DrawText(u"abc", math::Vec2{0, 0}, math::Vec2{0, 1}, 0, 0xFFFFFFFFu);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

TEST_F(FontTest, LongTextsAreDrawnInBatchesBelowTheScratchSize)
{
    std::u16string text(1000, u'x');
    text = text + u'\n' + text + u'\n' + text + u'\n' + text; // 4000 glyphs, 24,000 vertices
    graphics_->ClearCalls();
    static FontLine lines[100];
    std::vector<FontGlyph*> glyphs(text.size());
    int32_t lineCount = 0, glyphCount = 0;
    font_.LayoutLines(text, 100000.0f, 600.0f, lines, 100, glyphs.data(), static_cast<int32_t>(glyphs.size()),
                      &lineCount, &glyphCount, false, 0);
    font_.RenderGlyphData(math::Vec2{0, 0}, math::Vec2{1, 1}, 0xFFFFFFFFu, lines, glyphs.data(), lineCount,
                          glyphCount, 0, true);
    size_t total = 0;
    for (const auto* call : graphics_->FindAll("DrawVertex2D")) {
        EXPECT_LE(call->vertices.size(), 20000u);
        total += call->vertices.size();
    }
    EXPECT_EQ(total, 24000u);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 2u);
}

TEST_F(FontTest, InvalidLineRangeIsLoggedAndClamped)
{
    testsupport::ScopedLogCapture log;
    FontLine line;
    line.first = 0;
    line.end = 5;
    FontGlyph* glyphs[2] = {font_.FindGlyph('a'), font_.FindGlyph('b')};
    font_.RenderGlyphData(math::Vec2{0, 0}, math::Vec2{1, 1}, 0xFFFFFFFFu, &line, glyphs, 1, 2, 0, false);
    EXPECT_TRUE(log.Contains("from: 0, to: 5, Glyphs: 2"));
    EXPECT_EQ(line.end, 2);
    EXPECT_FLOAT_EQ(font_.GetBoundingBox()[2], 20.0f);
}

class CountingAnimation : public FontAnimation {
public:
    void ApplyToGlyph(Font*, const FontGlyph*, const FontLine*, int, int charIndex, Vertex2D* v, int& count) override
    {
        indices.push_back(charIndex);
        for (int i = count - 6; i < count; ++i) v[i].y += 5.0f;
    }
    void ApplyToBatch(Font*, float, float, float, float, Vertex2D*, int& count) override { batches.push_back(count); }
    std::vector<int> indices;
    std::vector<int> batches;
};

TEST_F(FontTest, AnimationSeesEveryGlyphAndBatch)
{
    CountingAnimation animation;
    font_.animation = &animation;
    const std::vector<Vertex2D> v = Draw(u"a\tb c");
    font_.animation = nullptr;
    EXPECT_EQ(animation.indices, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(animation.batches, std::vector<int>{24});
    EXPECT_FLOAT_EQ(v.at(1).y, 5.0f);
}

} // namespace
