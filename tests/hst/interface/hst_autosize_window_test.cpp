// The autosize text window: fitting with made-up sizes (widening, moving down, the screen's
// edges, side tips), then the window itself with its style, fonts, text and render target.
#include "hst/interface/hst_autosize_window.h"

#include <cmath>
#include <vector>

#include "graphics/image_cache.h"
#include "hst_text_fixture.h"

namespace {

using hst::HSTAutosizeWindow;

// A text 1.6 wide on one line, wrapped into lines 0.04 high; the areas it was asked for.
HSTAutosizeWindow::Fit WindowLongText(std::vector<float>* areas)
{
    HSTAutosizeWindow::Fit fit;
    fit.maxSize = {0.5f, 0.25f};
    fit.sizeLimit = {1.0f, 1.0f};
    fit.measureBody = [areas](const math::Vec2& area) {
        if (areas) areas->push_back(area.x);
        const float lines = std::ceil(1.6f / area.x - 1e-4f);
        return math::Vec2(std::min(1.6f, area.x), lines * 0.04f);
    };
    return fit;
}

// A body of a fixed size.
HSTAutosizeWindow::Fit WindowFixedText(const math::Vec2& body)
{
    HSTAutosizeWindow::Fit fit;
    fit.maxSize = {0.5f, 0.25f};
    fit.sizeLimit = {1.0f, 1.0f};
    fit.measureBody = [body](const math::Vec2&) { return body; };
    return fit;
}

} // namespace

TEST(HSTAutosizeWindowFit, TooTallBelowTheTipWidensInStepsOfTwoTenthsThenMovesDown)
{
    struct Case {
        const char* what;
        float tipY;
        std::vector<float> areas;
        float top, bottom;
    };
    // Four lines at 0.5, three at 0.7, two at 0.9 and at the limit 1.0.
    const Case cases[] = {
        {"fits at once", 0.2f, {0.5f}, 0.04f, 0.2f},
        {"fits after two steps", 0.1f, {0.5f, 0.7f, 0.9f}, 0.02f, 0.1f},
        {"fits exactly at the last step", 0.08f, {0.5f, 0.7f, 0.9f}, 0.0f, 0.08f},
        {"no fit at the limit: down to the top", 0.05f, {0.5f, 0.7f, 0.9f, 1.0f}, 0.0f, 0.08f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> areas;
        HSTAutosizeWindow::Fit fit = WindowLongText(&areas);
        fit.tip = {0.5f, c.tipY};
        const HSTAutosizeWindow::Placement placed = HSTAutosizeWindow::Place(fit);
        ASSERT_EQ(areas.size(), c.areas.size());
        for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-5f) << i;
        EXPECT_NEAR(placed.topLeft.y, c.top, 1e-5f);
        EXPECT_NEAR(placed.bottomRight.y, c.bottom, 1e-5f);
    }
}

TEST(HSTAutosizeWindowFit, TheWindowKeepsItsWidthAtTheScreensEdges)
{
    struct Case {
        const char* what;
        int32_t side;
        float tipX;
        float leftLimit;
        float left;
    };
    // The window is 0.3 wide: its text 0.2 and 0.05 of padding each side.
    const Case cases[] = {
        {"below, in the middle", HSTAutosizeWindow::kSideBelow, 0.5f, 0.0f, 0.35f},
        {"below, at the left edge", HSTAutosizeWindow::kSideBelow, 0.1f, 0.0f, 0.0f},
        {"below, at a scrolled level's edge", HSTAutosizeWindow::kSideBelow, 0.2f, 0.1f, 0.1f},
        {"below, just inside the left edge", HSTAutosizeWindow::kSideBelow, 0.15f, 0.0f, 0.0f},
        {"below, at the right edge", HSTAutosizeWindow::kSideBelow, 0.9f, 0.0f, 0.7f},
        {"point right of the window", HSTAutosizeWindow::kSideRight, 0.5f, 0.0f, 0.2f},
        {"point right of the window, left edge", HSTAutosizeWindow::kSideRight, 0.2f, 0.0f, 0.0f},
        {"point left of the window", HSTAutosizeWindow::kSideLeft, 0.5f, 0.0f, 0.5f},
        {"point left of the window, right edge", HSTAutosizeWindow::kSideLeft, 0.8f, 0.0f, 0.7f},
        {"below, reaching right", HSTAutosizeWindow::kSideBelowRight, 0.5f, 0.0f, 0.46f},
        {"below, reaching right, right edge", HSTAutosizeWindow::kSideBelowRight, 0.8f, 0.0f, 0.7f},
        {"below, reaching left", HSTAutosizeWindow::kSideBelowLeft, 0.5f, 0.0f, 0.24f},
        {"below, reaching left, left edge", HSTAutosizeWindow::kSideBelowLeft, 0.2f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HSTAutosizeWindow::Fit fit = WindowFixedText({0.2f, 0.04f});
        fit.textOffsetX = 0.05f;
        fit.sprites[HSTAutosizeWindow::kBottomLeft] = {0.02f, 0.02f};
        fit.sprites[HSTAutosizeWindow::kBottomRight] = {0.02f, 0.02f};
        fit.side = c.side;
        fit.leftLimit = c.leftLimit;
        fit.tip = {c.tipX, 0.5f};
        const HSTAutosizeWindow::Placement placed = HSTAutosizeWindow::Place(fit);
        EXPECT_NEAR(placed.topLeft.x, c.left, 1e-5f);
        EXPECT_NEAR(placed.bottomRight.x - placed.topLeft.x, 0.3f, 1e-5f);
    }
}

TEST(HSTAutosizeWindowFit, CornersAndAPictureSetTheSizeAndTheTextArea)
{
    HSTAutosizeWindow::Fit fit = WindowFixedText({0.2f, 0.04f});
    fit.sprites[HSTAutosizeWindow::kTopLeft] = {0.02f, 0.03f};
    fit.sprites[HSTAutosizeWindow::kTop] = {0.01f, 0.02f};
    fit.sprites[HSTAutosizeWindow::kTopRight] = {0.02f, 0.03f};
    fit.sprites[HSTAutosizeWindow::kLeft] = {0.01f, 0.01f};
    fit.sprites[HSTAutosizeWindow::kRight] = {0.01f, 0.01f};
    fit.sprites[HSTAutosizeWindow::kBottomLeft] = {0.02f, 0.03f};
    fit.sprites[HSTAutosizeWindow::kBottom] = {0.01f, 0.02f};
    fit.sprites[HSTAutosizeWindow::kBottomRight] = {0.02f, 0.03f};
    fit.sprites[HSTAutosizeWindow::kRightTip] = {0.02f, 0.05f};
    fit.textOffsetY = 0.01f;
    fit.bottomGap = 0.01f;
    fit.tip = {0.5f, 0.5f};

    // Below: text 0.04 + offsets 0.02 + edges 0.04 make 0.1, above the corners' 0.06.
    fit.side = HSTAutosizeWindow::kSideBelow;
    HSTAutosizeWindow::Placement placed = HSTAutosizeWindow::Place(fit);
    EXPECT_NEAR(placed.bottomRight.y - placed.topLeft.y, 0.1f, 1e-5f);
    EXPECT_NEAR(placed.bottomRight.x - placed.topLeft.x, 0.22f, 1e-5f);
    EXPECT_NEAR(placed.extra, 0.0f, 1e-6f);
    EXPECT_NEAR(placed.textOrigin.x - placed.topLeft.x, 0.02f, 1e-5f);
    EXPECT_NEAR(placed.textOrigin.y - placed.topLeft.y, 0.03f, 1e-5f);
    EXPECT_NEAR(placed.bottomRight.y - placed.textCorner.y, 0.03f, 1e-5f);

    // Beside, with a picture 0.3 high and 0.1 wide: as tall as the picture and the corners, the
    // text moved to the middle by half the extra height, the picture's room left of the text.
    fit.side = HSTAutosizeWindow::kSideRight;
    fit.minContentHeight = 0.3f;
    fit.extraWidth = 0.11f;
    placed = HSTAutosizeWindow::Place(fit);
    const float height = placed.bottomRight.y - placed.topLeft.y;
    EXPECT_NEAR(height, 0.36f, 1e-5f);
    EXPECT_NEAR(placed.extra, 0.36f - 0.1f, 1e-5f);
    EXPECT_NEAR(placed.topLeft.y, 0.5f - height / 2.0f, 1e-5f);
    EXPECT_NEAR(placed.bottomRight.x, 0.5f, 1e-5f);
    EXPECT_NEAR(placed.textOrigin.x - placed.topLeft.x, 0.02f + 0.11f, 1e-5f);
}

TEST(HSTAutosizeWindowFit, TheMarkedTextKeepsExactlyWhatLiesBetweenTheMarkers)
{
    struct Case {
        std::u16string text, shown;
    };
    const Case cases[] = {
        {u"\u266AHello\u266A", u"Hello"},
        {u"Say \u266Ahi\u266A now", u"hi"},
        {u"\u266Aa\u266Ab\u266A", u"a\u266Ab"},
        {u"\u266A\u266A", u""},
        {u"one \u266A only", u"one \u266A only"},
        {u"none", u"none"},
    };
    for (const Case& c : cases) EXPECT_EQ(HSTAutosizeWindow::CutMarkedText(c.text), c.shown);
}

class HSTAutosizeWindowTest : public HSTTextFixture {};

TEST_F(HSTAutosizeWindowTest, InitNeedsItsStyleAndFonts)
{
    struct Case {
        const char* style;
        bool ready;
        const char* logged;
    };
    const Case cases[] = {
        {"plain", true, nullptr},
        {"missing", false, "Dialog style missing doesn't exist."},
        {"nofont", false, "Dialog (body) font nosuchfont could not be loaded!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        testsupport::ScopedLogCapture log;
        HSTAutosizeWindow window;
        EXPECT_EQ(window.Init(num::HashedName(c.style), u"Hi", u"", {0.5f, 0.5f}, {0.3f, 0.25f}, {1.0f, 1.0f}, 0.0f,
                              0.0f, 0.0f, 0),
                  c.ready);
        EXPECT_EQ(window.IsReady(), c.ready);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        }
    }
}

TEST_F(HSTAutosizeWindowTest, TextsComeFromTheStringTableAndTheHeadingOnlyWithItsStyle)
{
    AddText("GREETING", "Welcome");
    AddText("TITLE", "Salon");
    struct Case {
        const char* style;
        std::u16string body, heading;
        std::u16string shownBody, shownHeading;
    };
    const Case cases[] = {
        {"plain", u"GREETING", u"TITLE", u"Welcome", u""},
        {"heading", u"GREETING", u"TITLE", u"Welcome", u"Salon"},
        {"heading", u"NO_SUCH_KEY", u"Plain title", u"NO_SUCH_KEY", u"Plain title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HSTAutosizeWindow window;
        ASSERT_TRUE(window.Init(num::HashedName(c.style), c.body, c.heading, {0.5f, 0.5f}, {0.3f, 0.25f},
                                {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0));
        EXPECT_EQ(window.GetBody(), c.shownBody);
        EXPECT_EQ(window.GetHeading(), c.shownHeading);
    }
}

TEST_F(HSTAutosizeWindowTest, TheFrameLivesInAPooledTargetOnTheRestoreList)
{
    auto window = std::make_unique<HSTAutosizeWindow>();
    // "Hello" is 5 glyphs of 0.01 x 0.04: a window 0.05 x 0.04, 50 x 20 pixels.
    ASSERT_TRUE(window->Init(num::HashedName("plain"), u"Hello", u"", {0.5f, 0.5f}, {0.3f, 0.25f}, {1.0f, 1.0f}, 0.0f,
                             0.0f, 0.0f, 0));
    ImageCache* first = window->GetTarget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), 64u);
    EXPECT_EQ(first->GetHeight(), 32u);
    EXPECT_EQ(first->GetEndCount(), 1u);
    EXPECT_EQ(hst::HSTUtil::GetCaches(), std::vector<ImageCache*>{first});
    // Cleared to transparent black: the sampler filters, and a transparent red cleared around
    // the frame showed as a thin red line along a tip's edge.
    const RecordingGraphics::Call* clear = graphics_->FindLast("ImageCache::Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->ints, std::vector<int64_t>{0});

    // A new layout replaces the target; the old one leaves the list.
    ASSERT_TRUE(window->Init(num::HashedName("plain"), u"Hello again, a longer line", u"", {0.5f, 0.5f},
                             {0.3f, 0.25f}, {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0));
    ImageCache* second = window->GetTarget();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetWidth(), 512u);
    EXPECT_EQ(hst::HSTUtil::GetCaches(), std::vector<ImageCache*>{second});
    window.reset();
    EXPECT_TRUE(hst::HSTUtil::GetCaches().empty());
}

TEST_F(HSTAutosizeWindowTest, RenderDrawsTheShadowTheFrameAndTheTextAtTheOpacity)
{
    HSTAutosizeWindow window;
    window.Render({0.0f, 0.0f}, 0.0f, 1.0f);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
    ASSERT_TRUE(window.Init(num::HashedName("plain"), u"\u266AHello\u266A", u"", {0.5f, 0.5f}, {0.3f, 0.25f},
                            {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0));
    EXPECT_EQ(window.GetBody(), u"Hello");
    EXPECT_TRUE(window.HasGlyphAnimation());
    graphics_->ClearCalls();
    window.Render({0.0f, 0.0f}, 0.0f, 0.5f);

    const RecordingGraphics::Call* shade = graphics_->FindLast("Shader::SetParameter");
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->text, "solid_color");
    ASSERT_EQ(shade->floats.size(), 4u);
    EXPECT_FLOAT_EQ(shade->floats[3], 0.15f);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_GE(draws.size(), 3u);
    // The shadow 0.01 lower, then the frame.
    EXPECT_NEAR(HSTTextDrawCorner(*draws[0]).y, window.GetTopLeft().y + 0.01f, 1e-3f);
    EXPECT_NEAR(HSTTextDrawCorner(*draws[1]).x, window.GetTopLeft().x, 1e-3f);
    EXPECT_NEAR(HSTTextDrawCorner(*draws[1]).y, window.GetTopLeft().y, 1e-3f);
    EXPECT_EQ(draws[1]->vertices[0].color >> 24, 127u);
}

// A frame of 16 x 16 pixel slices and 20 pixels of padding either side of the text, drawn while
// the pool holds a free target far larger than any window: the window and its quad on screen
// follow the text, never the lent target.
TEST_F(HSTAutosizeWindowTest, TheDrawnFrameFollowsTheTextWhateverTargetThePoolLends)
{
    std::string slices;
    for (const char* piece : {"tl", "t", "tr", "l", "c", "r", "bl", "b", "br"}) {
        const std::string name = std::string("box_") + piece;
        graphics_->Add(name + ".png", 16, 16);
        slices += "{ Name = \"" + name + "\", ImageFile = \"" + name + ".png\", SpriteC = 1 },\n";
    }
    ui::SpriteSet::Instance().AddSet(WriteSprites("box.lua", slices), true);
    WriteStyles(R"({ Name = "boxed", SpriteSet = "box", TextFont = "smallfont", TextOffsetX = 20, TextOffsetY = 10 })");

    struct Case {
        const char* what;
        std::u16string text;
        float windowWidth, windowHeight; // pixels
        int32_t targetWidth, targetHeight;
    };
    // Width: the text, 2 x 20 of padding and 16 for each side's slice; height: the text's lines,
    // 10 above them and 16 for the top and the bottom slice. The made-up font measures a text
    // one pixel wider and higher than its glyphs. The long line wraps at the max width 300:
    // 260 for the text (26 glyphs), on two lines.
    const Case cases[] = {
        {"one word", u"Hello", 51 + 40 + 32, 21 + 10 + 32, 128, 64},
        {"one line just inside the max width", std::u16string(26, u'x'), 261 + 40 + 32, 21 + 10 + 32, 512, 64},
        {"wrapped at the max width", u"aaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbb", 251 + 40 + 32, 41 + 10 + 32,
         512, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A free screen-sized target, as a fade leaves behind.
        ImageCache* large = gfx::GetImageCache(2048, 1024, 32, __FILE__, __func__, __LINE__);
        ASSERT_NE(large, nullptr);
        gfx::ReleaseImageCache(large);

        graphics_->ClearCalls();
        HSTAutosizeWindow window;
        ASSERT_TRUE(window.Init(num::HashedName("boxed"), c.text, u"", {0.5f, 0.9f}, {0.3f, 0.9f}, {1.0f, 0.9f}, 0.0f,
                                0.0f, 0.0f, 0));
        EXPECT_NEAR((window.GetBottomRight().x - window.GetTopLeft().x) * 1000.0f, c.windowWidth, 0.05f);
        EXPECT_NEAR((window.GetBottomRight().y - window.GetTopLeft().y) * 500.0f, c.windowHeight, 0.05f);

        // The frame drawn into the target ends at the window's size.
        math::Vec2 far(0.0f, 0.0f);
        for (const RecordingGraphics::Call* draw : graphics_->FindAll("DrawVertex2D")) {
            for (const Vertex2D& v : draw->vertices) far = {std::max(far.x, v.x), std::max(far.y, v.y)};
        }
        EXPECT_NEAR(far.x, c.windowWidth, 0.05f);
        EXPECT_NEAR(far.y, c.windowHeight, 0.05f);

        // On screen, the shadow and the frame are each one quad of the window's own size over
        // the window's part of the lent target: the target's border beyond the frame, filtered
        // in, drew thin lines under and right of the window.
        ASSERT_EQ(window.GetTarget(), large);
        EXPECT_LE(c.windowWidth, static_cast<float>(c.targetWidth));
        EXPECT_LE(c.windowHeight, static_cast<float>(c.targetHeight));
        graphics_->ClearCalls();
        window.Render({0.0f, 0.0f}, 0.0f, 1.0f);
        const auto draws = graphics_->FindAll("DrawVertex2D");
        ASSERT_GE(draws.size(), 2u);
        for (const RecordingGraphics::Call* quad : {draws[0], draws[1]}) {
            math::Vec2 low(1.0e9f, 1.0e9f), high(-1.0e9f, -1.0e9f), uv(0.0f, 0.0f);
            for (const Vertex2D& v : quad->vertices) {
                low = {std::min(low.x, v.x), std::min(low.y, v.y)};
                high = {std::max(high.x, v.x), std::max(high.y, v.y)};
                uv = {std::max(uv.x, v.u), std::max(uv.y, v.v)};
            }
            EXPECT_NEAR(high.x - low.x, c.windowWidth, 0.05f);
            EXPECT_NEAR(high.y - low.y, c.windowHeight, 0.05f);
            EXPECT_NEAR(uv.x, c.windowWidth / 2048.0f, 1e-5f);
            EXPECT_NEAR(uv.y, c.windowHeight / 1024.0f, 1e-5f);
        }
    }
}

// A style with room for a heading, shown without one (a spoken line), starts its text where the
// heading would stand: the window is as tall as one made without heading room, and a heading
// given takes its room back.
TEST_F(HSTAutosizeWindowTest, AnEmptyHeadingLeavesNoRoomAboveTheText)
{
    WriteStyles(R"(
        { Name = "titled", TextFont = "smallfont", HeadingFont = "smallfont", HasHeading = true,
          HeadingOffsetY = 8, TextOffsetY = 32 },
        { Name = "untitled", TextFont = "smallfont", TextOffsetY = 8 })");
    const auto height = [](const char* style, const std::u16string& heading) {
        HSTAutosizeWindow window;
        EXPECT_TRUE(window.Init(num::HashedName(style), u"Welcome", heading, {0.5f, 0.5f}, {0.3f, 0.25f},
                                {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0));
        return (window.GetBottomRight().y - window.GetTopLeft().y) * 500.0f;
    };
    const float plain = height("untitled", u"");
    EXPECT_NEAR(height("titled", u""), plain, 0.05f);
    EXPECT_NEAR(height("titled", u"Salon"), plain + 24.0f, 0.05f);
}
