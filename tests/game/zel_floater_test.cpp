// The salon's floating texts: line breaking, the growth of texts in quick succession, the limit
// of eight shown, the image from the render-target pool kept on the restore list, and the pop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/string_utils.h"
#include "game/zel_floater.h"
#include "hst/hst_text_fixture.h"
#include "hst/hst_util.h"

namespace {

// Both coordinates, with the place of the call in a failure.
#define ExpectVec(v, ex, ey)                     \
    do {                                         \
        const math::Vec2 got = (v);              \
        EXPECT_NEAR(got.x, (ex), 1e-5f) << #v;   \
        EXPECT_NEAR(got.y, (ey), 1e-5f) << #v;   \
    } while (false)

TEST(ZELFloaterLines, WordsJoinWhileShortAndNeverMakeMoreThanThreeLines)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    const std::vector<Case> cases = {
        {u"Great", {u"Great"}},
        // Seven letters together share a line; eight do not.
        {u"abc defg", {u"abc defg"}},
        {u"abcd efgh", {u"abcd", u"efgh"}},
        // "&" binds two words into one and shows as a blank.
        {u"Hair&Care now", {u"Hair Care", u"now"}},
        {u"Super !", {u"Super !"}},
        {u"tab\there\nline\rend", {u"tab here", u"line end"}},
        // Four lines: the shortest neighbouring pair joins (the first of equal pairs).
        {u"alpha bravo charlie delta", {u"alpha bravo", u"charlie", u"delta"}},
        {u"aaaaa bbbbb ccccc ddddd", {u"aaaaa bbbbb", u"ccccc", u"ddddd"}},
        {u"eeeeeeee aaaaa bbbbb ccccc", {u"eeeeeeee", u"aaaaa bbbbb", u"ccccc"}},
        {u"w1234567 w2345678 w3456789 w4567890 x", {u"w1234567 w2345678", u"w3456789", u"w4567890 x"}},
        {u"  \t ", {}},
        {u"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZELFloater::BreakLines(c.text), c.lines) << num::WideToUtf8(c.text);
}

TEST(ZELFloaterPop, TheTextPopsInAndShrinksAway)
{
    ExpectVec(ZELFloater::PopScale(0.0f), 0.0f, 0.0f);
    const math::Vec2 first = ZELFloater::PopScale(0.075f);
    EXPECT_NEAR(first.x, 1.25f, 1e-3f);
    EXPECT_NEAR(first.y, 0.85f, 1e-3f);
    ExpectVec(ZELFloater::PopScale(0.5f), 1.0f, 1.0f);
    const math::Vec2 late = ZELFloater::PopScale(0.95f);
    EXPECT_NEAR(late.x, 0.5f, 1e-5f);
    EXPECT_NEAR(late.y, 0.5f, 1e-5f);
}

class ZELFloaterTest : public HSTTextFixture {
protected:
    void SetUp() override
    {
        HSTTextFixture::SetUp();
        text_ = AddFont("FloatingText");
        number_ = AddFont("FloatingNumber");
        floater_.position = {0.5f, 0.6f};
    }
    void TearDown() override
    {
        floater_.ClearAll();
        HSTTextFixture::TearDown();
    }

    HSTTextRecordingFont* text_ = nullptr;
    HSTTextRecordingFont* number_ = nullptr;
    ZELFloater floater_;
};

TEST_F(ZELFloaterTest, EachTextIsDrawnOnceIntoAPooledImageOnTheRestoreList)
{
    ASSERT_TRUE(text_ && number_);
    floater_.AddText("Nice work", 0x64C8FAu, 25, false, 0);
    ASSERT_EQ(floater_.GetTexts().size(), 1u);
    const hst::HSTFloater::Text& text = floater_.GetTexts().front();
    ASSERT_NE(text.image, nullptr);
    EXPECT_EQ(hst::HSTUtil::GetCaches(), std::vector<ImageCache*>{text.image});
    // The lines with the text font, the number with the number font, all opaque in the colour.
    ASSERT_EQ(text_->drawn.size(), 2u);
    EXPECT_EQ(text_->drawn[0].text, u"Nice");
    EXPECT_EQ(text_->drawn[1].text, u"work");
    EXPECT_GT(text_->drawn[1].position.y, text_->drawn[0].position.y);
    ASSERT_EQ(number_->drawn.size(), 1u);
    EXPECT_EQ(number_->drawn[0].text, u"+25");
    EXPECT_EQ(number_->drawn[0].colour, 0xFF64C8FAu);
    EXPECT_GT(number_->drawn[0].position.x, text_->drawn[0].position.x);
    // Centred on the anchor.
    EXPECT_NEAR(text.position.x + text.width * 0.5f, 0.5f, 1e-5f);
    // The fonts' scales are theirs again.
    EXPECT_FLOAT_EQ(text_->scale, 1.0f);
    EXPECT_FLOAT_EQ(number_->scale, 1.0f);

    // Nothing to show: no text and no gain.
    floater_.AddText("   ", 0xFFFFFFu, 0, false, 0);
    EXPECT_EQ(floater_.GetTexts().size(), 1u);

    // A text that ran out gives its image back and leaves the restore list.
    floater_.Tick(2.1f);
    EXPECT_TRUE(floater_.GetTexts().empty());
    EXPECT_TRUE(hst::HSTUtil::GetCaches().empty());
}

TEST_F(ZELFloaterTest, TextsInQuickSuccessionGrowUpToTwoAndAHalfTimes)
{
    const std::vector<float> factors = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f, 2.5f};
    for (float factor : factors) {
        floater_.AddText("", 0xFFFFFFu, 10, false, 0);
        EXPECT_FLOAT_EQ(floater_.GetSizeFactor(), factor);
    }
    floater_.Tick(2.1f);
    ASSERT_TRUE(floater_.GetTexts().empty());
    floater_.AddText("", 0xFFFFFFu, 10, false, 0);
    EXPECT_FLOAT_EQ(floater_.GetSizeFactor(), 1.0f);
}

TEST_F(ZELFloaterTest, BeyondEightShownTheOldestExpire)
{
    for (int i = 0; i < 9; ++i) floater_.AddText("Tip", 0xFFFFFFu, i + 1, false, 0);
    ASSERT_EQ(floater_.GetTexts().size(), 9u);
    for (const auto& text : floater_.GetTexts()) EXPECT_GE(text.life.remaining, 0.0f);
    floater_.AddText("Tip", 0xFFFFFFu, 10, false, 0);
    ASSERT_EQ(floater_.GetTexts().size(), 10u);
    EXPECT_LT(floater_.GetTexts()[0].life.remaining, 0.0f);
    EXPECT_GE(floater_.GetTexts()[1].life.remaining, 0.0f);
    floater_.Tick(0.01f);
    EXPECT_EQ(floater_.GetTexts().size(), 9u);
    EXPECT_EQ(floater_.GetTexts().front().amount, 2);
}

TEST_F(ZELFloaterTest, ANewTextPushesTheShownOnesUpAndAllRise)
{
    floater_.AddText("First", 0xFFFFFFu, 0, false, 0);
    const float startY = floater_.GetTexts()[0].position.y;
    floater_.Tick(0.2f);
    // A tenth of the life: risen by a tenth of 0.1, still overlapping where the next one comes.
    EXPECT_NEAR(floater_.GetTexts()[0].position.y, startY - 0.01f, 1e-4f);
    floater_.AddText("Second", 0xFFFFFFu, 0, false, 0);
    EXPECT_GT(floater_.GetPushUp(), 0.0f);
    const float before = floater_.GetTexts()[0].position.y;
    floater_.Tick(0.25f);
    const float risen = 0.1f * 0.25f / 2.0f;
    EXPECT_NEAR(floater_.GetTexts()[0].position.y, before - risen - floater_.GetPushUp(), 1e-4f);
    // Queued texts wait unarranged.
    floater_.AddText("Later", 0xFFFFFFu, 0, true, 0);
    EXPECT_EQ(floater_.GetQueued().size(), 1u);
    EXPECT_EQ(floater_.GetTexts().size(), 2u);
}

} // namespace
