// The floater: how a text is split into lines, what is drawn into its image, its two seconds of
// rise with the fades, and queued texts released one after the other.
#include "hst/interface/hst_floater.h"

#include <vector>

#include "graphics/image_cache.h"
#include "hst_text_fixture.h"

namespace {

using hst::HSTFloater;

class HSTFloaterTest : public HSTTextFixture {
protected:
    void SetUp() override
    {
        HSTTextFixture::SetUp();
        font_ = AddFont("storyfont2");
        floater_.position = {0.5f, 0.6f};
    }
    void TearDown() override
    {
        floater_.ClearAll();
        HSTTextFixture::TearDown();
    }

    // Ticks in steps of 0.05 s, the last one shortened.
    void Run(float seconds)
    {
        for (float left = seconds; left > 1e-6f; left -= 0.05f) floater_.Tick(std::min(left, 0.05f));
    }

    HSTTextRecordingFont* font_ = nullptr;
    HSTFloater floater_;
};

} // namespace

TEST(HSTFloaterLines, ShortWordsShareALineAndLongOnesBreakIt)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"hello world", {u"hello", u"world"}},
        {u"a b c", {u"a b c"}},
        // Four letters are enough to end a line at the next space; three are not.
        {u"Nice work", {u"Nice", u"work"}},
        {u"abc de", {u"abc de"}},
        {u"abcd efgh ij", {u"abcd", u"efgh", u"ij"}},
        // A "!" after the space stays on the line.
        {u"Super !", {u"Super !"}},
        // A word growing past four letters leaves the line it shares.
        {u"ab cdefgh", {u"ab", u"cdefgh"}},
        {u"ab cdef", {u"ab cdef"}},
        {u"\r\nline\n", {u"line"}},
        {u"   ", {}},
        {u"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(HSTFloater::SplitLines(c.text), c.lines) << num::WideToUtf8(c.text);
}

TEST_F(HSTFloaterTest, ATextIsDrawnTwiceIntoAnImageThatFitsItAndItsNumber)
{
    struct Case {
        const char* text;
        int32_t number;
        std::vector<std::u16string> drawn;  // one pass
        int32_t width, height;
    };
    // 10 x 20 pixels a glyph, 40 pixels of margin across and 30 down.
    const Case cases[] = {
        {"Perfect", 0, {u"Perfect"}, 128, 64},
        {"Perfect", 25, {u"Perfect", u"+25"}, 256, 64},
        {"", 5, {u"+5"}, 64, 32},
        {"Perfect", -3, {u"Perfect"}, 128, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + std::to_string(c.number));
        font_->drawn.clear();
        floater_.AddText(c.text, 0xFF64C8FAu, c.number, false, 0);
        ASSERT_EQ(floater_.GetTexts().size(), 1u);
        const HSTFloater::Text& text = floater_.GetTexts()[0];
        EXPECT_EQ(text.imageWidth, c.width);
        EXPECT_EQ(text.imageHeight, c.height);
        // Centred on the origin, not yet visible.
        EXPECT_NEAR(text.position.x, 0.5f - static_cast<float>(c.width) / 2000.0f, 1e-6f);
        EXPECT_FLOAT_EQ(text.alpha, 0.0f);
        // The outline pass in the colour darkened to 70 %, then the text pass.
        ASSERT_EQ(font_->drawn.size(), 2 * c.drawn.size());
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            EXPECT_EQ(font_->drawn[i].text, c.drawn[i]);
            EXPECT_EQ(font_->drawn[i].colour, 0xFF468CAFu);
            EXPECT_EQ(font_->drawn[c.drawn.size() + i].colour, 0xFF64C8FAu);
        }
        floater_.ClearAll();
    }
    // The glow's background is the darkened colour, fully transparent; a given outline is kept.
    const RecordingGraphics::Call* clear = graphics_->FindLast("ImageCache::Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->ints[0], 0x00468CAF);
    font_->drawn.clear();
    floater_.AddText("Hi", 0xFFFFFFFFu, 0, false, 0xFF0000FFu);
    ASSERT_FALSE(font_->drawn.empty());
    EXPECT_EQ(font_->drawn[0].colour, 0xFF0000FFu);
}

TEST_F(HSTFloaterTest, WithoutAFontNothingIsAdded)
{
    FontManager::GetInstance().ResetForTests();
    floater_.AddText("Lost", 0xFFFFFFFFu, 10, false, 0);
    floater_.AddText("Lost", 0xFFFFFFFFu, 10, true, 0);
    EXPECT_TRUE(floater_.GetTexts().empty());
    EXPECT_TRUE(floater_.GetQueued().empty());
}

TEST_F(HSTFloaterTest, ATextLivesTwoSecondsFadingInAndOutForAFifthOfASecond)
{
    struct Case {
        float seconds;
        bool alive;
        float alpha;
    };
    const Case cases[] = {
        {0.1f, true, 0.5f}, {0.2f, true, 1.0f}, {1.0f, true, 1.0f},
        {1.8f, true, 1.0f}, {1.9f, true, 0.5f}, {1.99f, true, 0.05f},
        {2.01f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        floater_.AddText("Tip", 0xFFFFFFFFu, 0, false, 0);
        const float startY = floater_.GetTexts()[0].position.y;
        Run(c.seconds);
        ASSERT_EQ(floater_.GetTexts().size(), c.alive ? 1u : 0u);
        if (!c.alive) {
            // Its image went back to the pool and off the restore list.
            EXPECT_TRUE(hst::HSTUtil::GetCaches().empty());
            continue;
        }
        const HSTFloater::Text& text = floater_.GetTexts()[0];
        EXPECT_NEAR(text.alpha, c.alpha, 1e-3f);
        // It rises 0.1 over its whole life, only while fully shown (to a step of 0.05 s).
        const float risen = std::clamp(c.seconds / 2.0f, 0.1f, 0.9f) - 0.1f;
        EXPECT_NEAR(startY - text.position.y, risen * 0.1f, 3e-3f);
        floater_.ClearAll();
    }
}

TEST_F(HSTFloaterTest, QueuedTextsAppearOneByOneAndPushTheShownOnesUp)
{
    for (const char* text : {"first", "second", "third"}) floater_.AddText(text, 0xFFFFFFFFu, 0, true, 0);
    EXPECT_TRUE(floater_.GetTexts().empty());
    ASSERT_EQ(floater_.GetQueued().size(), 3u);
    Run(3.0f);
    EXPECT_EQ(floater_.GetQueued().size(), 3u);

    for (size_t shown = 1; shown <= 3; ++shown) {
        floater_.PopText();
        ASSERT_EQ(floater_.GetTexts().size(), shown);
        EXPECT_EQ(floater_.GetQueued().size(), 3u - shown);
        EXPECT_EQ(floater_.GetTexts().back().text, shown == 1 ? "first" : shown == 2 ? "second" : "third");
        Run(0.3f);
        // Each release pushed the older texts up by more than a line (0.6 of 0.04 + 0.05).
        for (size_t i = 1; i < floater_.GetTexts().size(); ++i) {
            EXPECT_LT(floater_.GetTexts()[i - 1].position.y, floater_.GetTexts()[i].position.y - 0.05f) << i;
        }
    }
    floater_.PopText();
    EXPECT_EQ(floater_.GetTexts().size(), 3u);

    // Each shown text is one quad of its image at its opacity.
    graphics_->ClearCalls();
    floater_.Render({0.3f, 0.2f}, 2.0f);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_NEAR(draws[2]->vertices[0].x / 1000.0f, floater_.GetTexts()[2].position.x, 1e-3f);
    EXPECT_EQ(draws[2]->vertices[0].color >> 24, 255u);
}
