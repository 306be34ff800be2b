// The game's shared helpers: level-number texts, render targets rounded to powers of two with
// their used-area factors, quad index lists, the aspect-ratio test and safe widget removal.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/str_man.h"
#include "game/rules/zel_util.h"
#include "graphics/image_cache.h"
#include "graphics/recording_graphics.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

// An id from 1 to 60 falls in a chapter of ten levels: 11 gives chapter (11 - 1) / 10 + 1 = 2 and
// level (11 - 1) % 10 + 1 = 1. Past 60 the text is the challenge word and id - 60.
TEST(ZELUtilTest, LevelNumbersShowChapterAndLevelThenTheChallenges)
{
    // The string manager is shared by the whole process, so texts loaded by an earlier test could
    // otherwise replace the default word "Challenge".
    lang::StrMan::ResetForTests();
    struct Case {
        int32_t id;
        bool compact;
        const char* text;
    };
    // The rows sit on both sides of each change: 10 to 11 starts a new chapter, 60 to 61 starts
    // the challenges. Compact drops the spaces around the dash but leaves challenge texts alone.
    const Case cases[] = {
        {1, false, "1 - 1"},   {1, true, "1-1"},     {10, false, "1 - 10"}, {11, false, "2 - 1"},
        {11, true, "2-1"},     {60, false, "6 - 10"}, {60, true, "6-10"},   {61, false, "Challenge 1"},
        {61, true, "Challenge 1"}, {78, false, "Challenge 18"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZELUtil::FormatLevelNumber(c.id, c.compact), c.text) << c.id << (c.compact ? " compact" : "");
    }
    // The challenge word is the language's.
    lang::StrMan::GetInstance().AddText("challenge_txt", u"Herausforderung");
    // 1061 - 60 = 1001, so challenge numbers are not capped at the 18 reached above.
    EXPECT_EQ(ZELUtil::FormatLevelNumber(1061, false), "Herausforderung 1001");
    lang::StrMan::ResetForTests();
}

TEST(ZELUtilTest, SidesRoundUpToPowersOfTwoFromTwo)
{
    struct Case {
        uint64_t value;
        uint32_t rounded;
    };
    // Zero and one are raised to the minimum side of 2. 2^31 is the largest power a 32-bit result
    // can hold, so one more yields 0.
    const Case cases[] = {
        {0, 2}, {1, 2}, {2, 2}, {3, 4}, {200, 256}, {256, 256}, {300, 512},
        {uint64_t{1} << 31, uint32_t{1} << 31}, {(uint64_t{1} << 31) + 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ZELUtil::RoundUpToPowerOfTwo(c.value), c.rounded) << c.value;
}

class ZELUtilImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Graphics::Create(std::make_unique<RecordingGraphics>());
        // The cast relies on the line above having just installed a RecordingGraphics.
        static_cast<RecordingGraphics*>(Graphics::GetInstance())->EnableRenderTargets();
    }
    // Graphics is global; destroying it keeps this back end from reaching tests that expect none.
    void TearDown() override { Graphics::Destroy(); }
};

TEST_F(ZELUtilImageCacheTest, ATargetOfThePowersOfTwoRemembersTheShareAskedFor)
{
    // 300 rounds up to 512 and 200 to 256, so the used shares are about 0.586 across and 0.781
    // down.
    ImageCache* image = ZELUtil::GetImageCache(300, 200, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 512u);
    EXPECT_EQ(image->GetHeight(), 256u);
    EXPECT_FLOAT_EQ(image->GetUScale(), 300.0f / 512.0f);
    EXPECT_FLOAT_EQ(image->GetVScale(), 200.0f / 256.0f);
    gfx::ReleaseImageCache(image);

    // Exactly a power of two uses the whole target.
    image = ZELUtil::GetImageCache(256, 64, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 256u);
    EXPECT_EQ(image->GetHeight(), 64u);
    EXPECT_FLOAT_EQ(image->GetUScale(), 1.0f);
    EXPECT_FLOAT_EQ(image->GetVScale(), 1.0f);
    gfx::ReleaseImageCache(image);
}

TEST(ZELUtilNoGraphicsTest, WithoutAPoolThereIsNoTarget)
{
    // No fixture creates graphics here, so the request has to give null instead of a target.
    EXPECT_EQ(ZELUtil::GetImageCache(300, 200, true), nullptr);
}

TEST(ZELUtilTest, QuadIndicesCoverWholeGroupsOfFourOnly)
{
    // A marker larger than any index these calls produce, so an entry that was not written stays
    // recognisable.
    constexpr uint16_t kUntouched = 0xBEEF;
    std::array<uint16_t, 16> indices;
    indices.fill(kUntouched);
    // Six vertices: one quad, the two left over make none.
    uint16_t* end = ZELUtil::FillQuadIndices(indices.data(), 6);
    EXPECT_EQ(end - indices.data(), 6);
    // Two triangles, 0-1-2 and 2-1-3, share the edge between vertices 1 and 2.
    const uint16_t quad[] = {0, 1, 2, 2, 1, 3};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(indices[i], quad[i]) << i;
    EXPECT_EQ(indices[6], kUntouched);

    indices.fill(kUntouched);
    end = ZELUtil::FillQuadIndices(indices.data(), 8);
    // Eight vertices make two quads of six indices each; the returned pointer is one past the last
    // index written.
    EXPECT_EQ(end - indices.data(), 12);
    const uint16_t second[] = {4, 5, 6, 6, 5, 7};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(indices[6 + i], second[i]) << i;

    // Too few vertices for a quad, or a negative count, hand back the start pointer.
    EXPECT_EQ(ZELUtil::FillQuadIndices(indices.data(), 3), indices.data());
    EXPECT_EQ(ZELUtil::FillQuadIndices(indices.data(), -4), indices.data());
}

TEST(ZELUtilTest, RatiosAtTheLimitsAreInside)
{
    // Both limits, 0.7 and 1.5, count as inside; 16:9, about 1.78, is beyond the upper one.
    EXPECT_FALSE(ZELUtil::IsRatioOutsideRange(1.5f));
    EXPECT_FALSE(ZELUtil::IsRatioOutsideRange(0.7f));
    EXPECT_FALSE(ZELUtil::IsRatioOutsideRange(4.0f / 3.0f));
    EXPECT_TRUE(ZELUtil::IsRatioOutsideRange(1.5001f));
    EXPECT_TRUE(ZELUtil::IsRatioOutsideRange(0.6999f));
    EXPECT_TRUE(ZELUtil::IsRatioOutsideRange(16.0f / 9.0f));
}

TEST(ZELUtilTest, AWidgetLeavesItsParentOrThePanelListWhenDestroyed)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    manager.ResetForTests();
    ui::UIWidget* panel = manager.AddEmptyPanel("util_panel");
    ASSERT_NE(panel, nullptr);
    auto* child = new ui::UIWidget(panel, "util_child");
    ASSERT_TRUE(panel->AddChild(child));
    // The flag is taken before the destruction because it can still be read once the widget itself
    // is gone.
    const auto childAlive = child->GetAliveFlag();

    ZELUtil::DestroyWidget(child);
    EXPECT_FALSE(*childAlive);
    EXPECT_EQ(panel->FindChild("util_child"), nullptr);

    const auto panelAlive = panel->GetAliveFlag();
    ZELUtil::DestroyWidget(panel);
    EXPECT_FALSE(*panelAlive);
    EXPECT_EQ(manager.FindPanel("util_panel"), nullptr);

    // Neither a parent nor a panel: deleted all the same.
    auto* loose = new ui::UIWidget(nullptr, "loose");
    const auto looseAlive = loose->GetAliveFlag();
    ZELUtil::DestroyWidget(loose);
    EXPECT_FALSE(*looseAlive);
    // Null must be accepted quietly; the test passes here simply by returning.
    ZELUtil::DestroyWidget(nullptr);
    manager.ResetForTests();
}

} // namespace
