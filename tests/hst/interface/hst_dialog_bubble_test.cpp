// The dialog bubble: timed and untimed lines with their fades, the yes and no answers side by
// side under the text where the clicks find them, and layouts made again only when the actor's
// place on the screen changed.
#include "hst/interface/hst_dialog_bubble.h"

#include <vector>

#include "hst_text_fixture.h"

namespace {

using hst::HSTDialogBubble;

// Adds to the shared text fixture a font for the answers and the texts behind the three keys, so
// the tests can compare plain words such as Yes and No.
class HSTDialogBubbleTest : public HSTTextFixture {
protected:
    void SetUp() override
    {
        HSTTextFixture::SetUp();
        options_ = AddFont("mediumfont4");
        AddText("yes_txt", "Yes");
        AddText("no_txt", "No");
        AddText("ASK_KEY", "Stay a while?");
    }

    // Recording font returned by AddFont. Its drawn list grows with each text drawn in it, which
    // is how the tests count layouts and read positions.
    HSTTextRecordingFont* options_ = nullptr;
};

// Steps of 0.05 s, the last one shortened.
void DialogRun(HSTDialogBubble& dialog, float seconds)
{
    // A remainder of 1e-6 or less counts as nothing, so float rounding adds no tiny extra tick:
    // 0.12 s gives 0.05, 0.05 and 0.02. Zero or negative seconds tick nothing.
    for (float left = seconds; left > 1e-6f; left -= 0.05f) dialog.Tick(std::min(left, 0.05f));
}

} // namespace

TEST_F(HSTDialogBubbleTest, TimedLinesEndAtOnceAndEndedLinesFadeOut)
{
    struct Case {
        const char* what;
        int32_t seconds;
        float before;  // ticked before the owner ends the line; below 0: never ended
        float after;
        bool finished;
        float alpha;  // of the last drawing, when still shown
    };
    // Both fades last 0.4 s: 0.2 s in gives alpha 0.5, and 0.3 s after the end leaves 1 - 0.3 /
    // 0.4 = 0.25. With seconds at -1 the line runs until its owner ends it.
    const Case cases[] = {
        {"fading in", 3, -1.0f, 0.2f, false, 0.5f},
        {"timed, just before its end", 3, -1.0f, 2.95f, false, 1.0f},
        {"timed, past it: gone without a fade", 3, -1.0f, 3.05f, true, 0.0f},
        {"untimed stays", -1, -1.0f, 60.0f, false, 1.0f},
        {"untimed, ended: fading out", -1, 1.0f, 0.3f, false, 0.25f},
        {"untimed, ended: gone after 0.4 s", -1, 1.0f, 0.45f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTDialogBubble dialog(nullptr);
        ASSERT_TRUE(dialog.Init(nullptr, u"ASK_KEY", num::HashedName("plain"), c.seconds, false, "", "tr"));
        EXPECT_EQ(dialog.GetSide(), HSTDialogBubble::kSideTopRight);
        EXPECT_EQ(dialog.GetText(), "Stay a while?");
        dialog.Place({0.5f, 0.5f}, false);
        // The 1 s ticked first is longer than the fade in, so the fade out starts from full alpha.
        if (c.before >= 0.0f) {
            DialogRun(dialog, c.before);
            dialog.StartFadeOut();
        }
        DialogRun(dialog, c.after);
        EXPECT_EQ(dialog.IsFinished(), c.finished);
        // Drops whatever was recorded before, so the draws found below belong to this Render
        // alone.
        graphics_->ClearCalls();
        dialog.Render({0.0f, 0.0f}, 1.0f);
        const auto draws = graphics_->FindAll("DrawVertex2D");
        // Asserted rather than expected, since draws[0] below needs a draw to exist.
        ASSERT_EQ(draws.empty(), c.finished);
        if (!c.finished) {
            // The alpha is the top byte of the vertex colour; 0.01 leaves room for its 8-bit steps
            // of about 0.004.
            EXPECT_NEAR(static_cast<float>(draws[0]->vertices[0].color >> 24) / 255.0f, c.alpha, 0.01f);
        }
    }
}

TEST_F(HSTDialogBubbleTest, YesAndNoSitSideBySideWhereTheClicksFindThem)
{
    HSTDialogBubble dialog(nullptr);
    ASSERT_TRUE(dialog.Init(nullptr, u"ASK_KEY", num::HashedName("plain"), -1, true, "", ""));
    EXPECT_EQ(dialog.GetOptions(), (std::vector<std::string>{"Yes", "No"}));
    dialog.Place({0.5f, 0.5f}, false);
    // One row under the text, as wide as the text: the free width is shared out in three equal
    // gaps, before, between and after the answers.
    const math::Vec2 corner = dialog.GetOptionsCorner();
    const hst::HSTAutosizeWindow& window = dialog.GetWindow();
    EXPECT_NEAR(corner.x, window.GetTextOrigin().x, 1e-6f);
    EXPECT_NEAR(corner.y, window.GetTextCorner().y - dialog.GetOptionsHeight(), 1e-6f);
    const auto& rects = dialog.GetOptionRects();
    ASSERT_EQ(rects.size(), 2u);
    const float width = window.GetTextCorner().x - window.GetTextOrigin().x;
    // The rectangles are relative to the corner of the answers' row, so the left edge of the first
    // one is itself the first gap.
    const float gap = rects[0].left;
    EXPECT_GT(gap, 0.01f);
    EXPECT_NEAR(rects[1].left - rects[0].right, gap, 1e-5f);
    EXPECT_NEAR(width - rects[1].right, gap, 1e-5f);
    EXPECT_EQ(rects[0].top, rects[1].top);
    struct Case {
        const char* what;
        int32_t rect;
        float x, y;  // 0 to 1 across and down the rectangle; outside beyond
        int32_t option;
    };
    // Yes is option 1 and No is option 2, with 0 for a point on neither. At 1.2 the point lies a
    // fifth of Yes's width past its right edge, inside the gap.
    const Case cases[] = {
        {"yes", 0, 0.5f, 0.5f, 1},          {"yes, left edge", 0, 0.01f, 0.5f, 1}, {"left of yes", 0, -0.05f, 0.5f, 0},
        {"yes, right edge", 0, 0.99f, 0.5f, 1}, {"between", 0, 1.2f, 0.5f, 0},      {"no", 1, 0.5f, 0.5f, 2},
        {"right of no", 1, 1.05f, 0.5f, 0},   {"over yes", 0, 0.5f, -0.05f, 0},   {"under yes", 0, 0.5f, 1.05f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& r = rects[static_cast<size_t>(c.rect)];
        // HitOption takes a point on the screen, so the row's corner has to be added to the place
        // inside the rectangle.
        const math::Vec2 point = corner + math::Vec2(r.left + (r.right - r.left) * c.x, r.top + (r.bottom - r.top) * c.y);
        EXPECT_EQ(dialog.HitOption(point), c.option);
    }

    // The answers are drawn into their rectangles, and the image where the hits are tested.
    ASSERT_EQ(options_->drawn.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(options_->drawn[i].text, i == 0 ? u"Yes" : u"No");
        EXPECT_NEAR(options_->drawn[i].position.x, rects[i].left, 1e-6f);
        EXPECT_NEAR(options_->drawn[i].position.y, rects[i].top, 1e-6f);
    }
    DialogRun(dialog, 1.0f);
    graphics_->ClearCalls();
    dialog.Render({0.0f, 0.0f}, 1.0f);
    bool drawnAtCorner = false;
    for (const auto* draw : graphics_->FindAll("DrawVertex2D")) {
        const math::Vec2 at = HSTTextDrawCorner(*draw);
        drawnAtCorner |= std::abs(at.x - corner.x) < 1e-3f && std::abs(at.y - corner.y) < 1e-3f;
    }
    EXPECT_TRUE(drawnAtCorner);

    // A line that asks nothing answers nothing.
    HSTDialogBubble plain(nullptr);
    ASSERT_TRUE(plain.Init(nullptr, u"ASK_KEY", num::HashedName("plain"), -1, false, "", ""));
    plain.Place({0.5f, 0.5f}, false);
    // This point lies 0.001 inside the Yes of the first bubble, which has the same text and place.
    EXPECT_EQ(plain.HitOption(corner + math::Vec2(rects[0].left + 0.001f, rects[0].top + 0.001f)), 0);
}

TEST_F(HSTDialogBubbleTest, MissingStyleOrOptionFontAreReported)
{
    {
        // The inner scope ends this capture before the second one starts, so each message is
        // looked for in its own log.
        testsupport::ScopedLogCapture log;
        HSTDialogBubble dialog(nullptr);
        EXPECT_FALSE(dialog.Init(nullptr, u"ASK_KEY", num::HashedName("fancy"), -1, true, "", ""));
        EXPECT_TRUE(log.Contains("Invalid dialog style for dialog : fancy"));
        // Place must cope with a failed Init and leave the window not ready.
        dialog.Place({0.5f, 0.5f}, false);
        EXPECT_FALSE(dialog.GetWindow().IsReady());
    }
    FontManager::GetInstance().RemoveFont("mediumfont4");
    testsupport::ScopedLogCapture log;
    HSTDialogBubble dialog(nullptr);
    // The missing font costs only the answers: Init still succeeds, the window gets ready and the
    // point tested hits no option.
    EXPECT_TRUE(dialog.Init(nullptr, u"ASK_KEY", num::HashedName("plain"), -1, true, "", ""));
    EXPECT_TRUE(log.Contains("Invalid dialog font : mediumfont4"));
    dialog.Place({0.5f, 0.5f}, false);
    EXPECT_TRUE(dialog.GetWindow().IsReady());
    EXPECT_EQ(dialog.HitOption({0.475f, 0.5f}), 0);
}

TEST_F(HSTDialogBubbleTest, TheWindowIsLaidOutAgainOnlyWhenTheActorMovedOnTheScreen)
{
    HSTDialogBubble dialog(nullptr);
    ASSERT_TRUE(dialog.Init(nullptr, u"ASK_KEY", num::HashedName("plain"), -1, true, "", ""));
    dialog.Place({0.5f, 0.5f}, false);
    // The target's address stands for the layout: the same pointer and an unchanged count of drawn
    // texts mean that nothing was made again.
    const ImageCache* first = dialog.GetWindow().GetTarget();
    ASSERT_NE(first, nullptr);
    const size_t drawn = options_->drawn.size();
    dialog.Place({0.5f, 0.5f}, false);
    EXPECT_EQ(dialog.GetWindow().GetTarget(), first);
    EXPECT_EQ(options_->drawn.size(), drawn);
    dialog.Place({0.6f, 0.5f}, false);
    EXPECT_NEAR(dialog.GetPlace().x, 0.6f, 1e-6f);
    EXPECT_NEAR(dialog.GetWindow().GetTipPoint().x, 0.6f, 1e-6f);
    // Exactly one new layout: Yes and No are drawn once more each.
    EXPECT_EQ(options_->drawn.size(), drawn + 2);
}

TEST_F(HSTDialogBubbleTest, ASideTipWithoutItsAttachPointMovesOut)
{
    struct Case {
        const char* side;
        bool noNode;
        float tipX, tipY;
    };
    // A left or right tip without its node shifts 0.025 outwards and 0.05 down, y growing
    // downwards: L goes from (0.5, 0.5) to (0.475, 0.55). With the node, or with no side given,
    // the tip stays where it was placed.
    const Case cases[] = {
        {"L", false, 0.5f, 0.5f},
        {"L", true, 0.475f, 0.55f},
        {"R", true, 0.525f, 0.55f},
        {"", true, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + (c.noNode ? " without node" : ""));
        HSTDialogBubble dialog(nullptr);
        ASSERT_TRUE(dialog.Init(nullptr, u"ASK_KEY", num::HashedName("plain"), -1, false, "", c.side));
        dialog.Place({0.5f, 0.5f}, c.noNode);
        EXPECT_NEAR(dialog.GetWindow().GetTipPoint().x, c.tipX, 1e-5f);
        EXPECT_NEAR(dialog.GetWindow().GetTipPoint().y, c.tipY, 1e-5f);
    }
}
