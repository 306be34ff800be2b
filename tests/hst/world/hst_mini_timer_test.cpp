// The mini timer's drawing: dial, wedge and hand as they reach the renderer, in both styles,
// and the cases where it draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "graphics/draw2d.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_progress_bar.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_mini_timer.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"

namespace {

using testsupport::ScopedLogCapture;

// Picture sides in pixels, all different, so that a wedge sized by the wrong sprite shows.
constexpr float kDialPixels = 64.0f;
constexpr float kFullPixels = 48.0f;
constexpr float kSegmentDialPixels = 80.0f;

// Shared ground for the tests: the pictures and a level are ready before each test, but the
// sprites are not. A test calls LoadSprites itself, so that it can leave one out or reset the set
// between cases.
class HSTMiniTimerTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the pictures are registered through the graphics_
        // member that comes from it.
        SpriteFixture::SetUp();
        // The segment style has no full picture of its own here; its wedge is sized by
        // timer2_empty.
        graphics_->Add("minitimer_empty.png", 64, 64);
        graphics_->Add("minitimer_full.png", 48, 48);
        graphics_->Add("minitimer_hand.png", 16, 64);
        graphics_->Add("timer2_empty.png", 80, 80);
        graphics_->Add("timer2_hand.png", 16, 64);
        level_ = std::make_unique<hst::HSTLevel>();
    }
    void TearDown() override
    {
        // The level goes before the base fixture, so that its destructor still runs with the
        // fixture in place.
        level_.reset();
        SpriteFixture::TearDown();
    }

    // The timers' sprites; skip leaves one out of the set.
    void LoadSprites(const std::string& skip = "")
    {
        std::string body;
        // Sprite and picture share a name. A skipped sprite keeps its picture registered, so a
        // test that leaves one out sees a missing sprite and not a missing image.
        for (const char* name : {"minitimer_empty", "minitimer_full", "minitimer_hand", "timer2_empty", "timer2_hand"}) {
            if (name == skip) continue;
            body += std::string("{ Name = \"") + name + "\", ImageFile = \"" + name + ".png\", SpriteC = 1 },\n";
        }
        ui::SpriteSet::Instance().AddSet(WriteSprites("timers.lua", body), true);
    }

    // A counter at the smallest progress it can show from p on: 1 - remaining / duration does
    // not reach every float (0.33 among them).
    static math::Counter At(float p)
    {
        math::Counter counter(1.0f);
        // p must lie between 0 and 1. The loop below lowers the remaining time one float step at a
        // time until the progress is no longer short of p, and ends at the latest at remaining 0,
        // where the progress is 1. Without it, a progress just under 0.33 would still count as the
        // first third and the segment cases on a boundary would fail.
        counter.remaining = 1.0f - p;
        while (counter.GetProgress() < p) counter.remaining = std::nextafter(counter.remaining, 0.0f);
        return counter;
    }

    // The calls that draw, in order.
    std::vector<std::string> Draws() const
    {
        // Texture and shader calls are dropped, which leaves DrawVertex2D for the dial and the
        // hand and DrawIndexVertex2D for the wedge.
        std::vector<std::string> names;
        for (const std::string& name : graphics_->GetCallNames()) {
            if (name == "DrawVertex2D" || name == "DrawIndexVertex2D") names.push_back(name);
        }
        return names;
    }

    std::unique_ptr<hst::HSTLevel> level_;
};

// The angle of the quad's top edge on the screen, counter-clockwise in degrees.
float TopEdgeDegrees(const RecordingGraphics::Call& quad)
{
    // Relies on the first two vertices being the ends of the top edge, left one first. Screen y
    // grows downwards, so its difference is negated: an edge from (0, 0) to (0, 10) gives
    // atan2(-10, 0), or -90 degrees, a quarter turn clockwise.
    const Vertex2D& a = quad.vertices[0];
    const Vertex2D& b = quad.vertices[1];
    return std::atan2(-(b.y - a.y), b.x - a.x) * 180.0f / 3.14159265f;
}

TEST_F(HSTMiniTimerTest, WedgeAndHandFollowTheProgressInBothStyles)
{
    // In the classic style the wedge runs from 0 to progress times 360, so 0.99 ends at 356.4 and
    // progress 0 leaves only dial and hand. The segment style lights one range of 120 degrees at a
    // time, and already at progress 0: 0.5 lies in the second step and gives 120 to 240.
    struct Case {
        int32_t style;
        float progress;
        bool wedge;             // a fill with area is drawn
        float start, end;       // its angles
    };
    // The segment style steps by 0.33, so 0.99 and 1 light the range past the last third.
    const Case cases[] = {
        {0, 0.0f, false, 0.0f, 0.0f},     {0, 0.25f, true, 0.0f, 90.0f},   {0, 0.5f, true, 0.0f, 180.0f},
        {0, 0.99f, true, 0.0f, 356.4f},   {0, 1.0f, true, 0.0f, 360.0f},   {1, 0.0f, true, 0.0f, 120.0f},
        {1, 0.25f, true, 0.0f, 120.0f},   {1, 0.32f, true, 0.0f, 120.0f},  {1, 0.33f, true, 120.0f, 240.0f},
        {1, 0.5f, true, 120.0f, 240.0f},  {1, 0.66f, true, 240.0f, 360.0f}, {1, 0.99f, true, 360.0f, 480.0f},
        {1, 1.0f, true, 360.0f, 480.0f},
    };
    LoadSprites();
    graphics_->AddShaderPackage("solid_color");
    // Position, offset and zoom are chosen so that leaving one out moves the result. The dial's
    // left edge is expected at (0.5 - 0.1) * 2 * 1000 = 800 and its top at (0.5 - 0.1) * 2 * 500 =
    // 400.
    const math::Vec2 position{0.5f, 0.5f};
    const math::Vec2 offset{0.1f, 0.1f};
    const float zoom = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", progress " << c.progress);
        math::Counter counter = At(c.progress);
        // The angles below are worked out from the case's progress and not from the counter, so
        // the two must agree first.
        ASSERT_NEAR(counter.GetProgress(), c.progress, 1e-7f);
        hst::HSTMiniTimer timer("t", &counter, position, c.style, 0.5f, level_.get());
        // Cleared after the timer is made, because its constructor may already call the renderer
        // to colour the shader package.
        graphics_->ClearCalls();
        EXPECT_TRUE(timer.Draw(offset, zoom));

        std::vector<std::string> expected = {"DrawVertex2D"};
        if (c.wedge) expected.push_back("DrawIndexVertex2D");
        expected.push_back("DrawVertex2D");
        // Stops the test on a mismatch, since the code below takes the first and last quad and the
        // fill without checking that they exist. The order also matters: the hand lies over the
        // wedge and the wedge over the dial.
        ASSERT_EQ(Draws(), expected);

        // The dial at the position, in the camera's view.
        const auto* dial = graphics_->FindAll("DrawVertex2D")[0];
        const float dialPixels = c.style == 0 ? kDialPixels : kSegmentDialPixels;
        // The edges are taken over all vertices, so the check doesn't depend on the order in which
        // the quad lists its corners.
        float left = 1e9f, top = 1e9f, right = -1e9f;
        for (const Vertex2D& v : dial->vertices) {
            left = std::min(left, v.x);
            top = std::min(top, v.y);
            right = std::max(right, v.x);
        }
        EXPECT_NEAR(left, (position.x - offset.x) * zoom * 1000.0f, 1e-2f);
        EXPECT_NEAR(top, (position.y - offset.y) * zoom * 500.0f, 1e-2f);
        EXPECT_NEAR(right - left, dialPixels * zoom, 1e-2f);

        // The hand turns clockwise, once over the whole time (the renderer's degree factor is
        // short by 0.02 %).
        const auto* hand = graphics_->FindLast("DrawVertex2D");
        // A clockwise hand has its top edge at -360 * progress, so the sum should be a multiple of
        // 360, which the remainder brings to about 0. At progress 0.5 atan2 may return 180 or
        // -180; the sums 360 and 0 both pass. The tolerance leaves room for the factor's error,
        // about 0.07 degrees over a full turn.
        const float turn = std::remainder(TopEdgeDegrees(*hand) + 360.0f * c.progress, 360.0f);
        EXPECT_NEAR(turn, 0.0f, 0.1f);

        if (!c.wedge) continue;
        const auto* fill = graphics_->FindLast("DrawIndexVertex2D");
        EXPECT_EQ(fill->ints[2], gfx::PRIM_TRIANGLELIST);
        // Centred on the dial, sized by the full sprite (classic) or the dial (segment).
        const float side = (c.style == 0 ? kFullPixels : kSegmentDialPixels) * zoom;
        // Back to the size without zoom, as a share of the 1000 by 500 screen: 48 pixels become
        // 0.048 by 0.096. The centre lies half of this from the position, then follows the camera:
        // x is (0.5 + 0.024 - 0.1) * 2 = 0.848.
        const math::Vec2 rect{side / zoom / 1000.0f, side / zoom / 500.0f};
        const math::Vec2 centre = (position + rect * 0.5f - offset) * zoom;
        const num::ColorARGB colour = c.style == 0 ? 0xFFFFFFFFu : 0x80FFFFFFu;
        const math::Vec2 uvExtent = c.style == 0 ? math::Vec2(1.0f, 1.0f) : math::Vec2(0.9f, 0.9f);
        // The buffers have room for the largest fill; the builder reports how much of them it
        // used.
        std::array<Vertex2D, gfx::kRadialFillMaxVertices> vertices{};
        std::array<uint16_t, gfx::kRadialFillMaxIndices> indices{};
        int vertexCount = 0;
        int indexCount = 0;
        // The expected shape comes from the same builder that gfx offers, so this test checks the
        // centre, size, angles, colour and texture extent of the timer's wedge, not the builder's
        // own geometry.
        gfx::BuildRadialFill(centre, rect * zoom, 0.0f, c.start, c.end, colour, uvExtent, vertices.data(),
                             indices.data(), vertexCount, indexCount);
        // Must stop the test on a mismatch, because the loop below indexes the recorded vertices
        // by the expected count.
        ASSERT_EQ(fill->vertices.size(), static_cast<size_t>(vertexCount));
        ASSERT_EQ(fill->indices.size(), static_cast<size_t>(indexCount));
        for (int i = 0; i < vertexCount; ++i) {
            const Vertex2D& got = fill->vertices[static_cast<size_t>(i)];
            const Vertex2D& want = vertices[static_cast<size_t>(i)];
            EXPECT_NEAR(got.x, want.x, 1e-2f) << i;
            EXPECT_NEAR(got.y, want.y, 1e-2f) << i;
            EXPECT_NEAR(got.u, want.u, 1e-5f) << i;
            EXPECT_NEAR(got.v, want.v, 1e-5f) << i;
            EXPECT_EQ(got.color, colour) << i;
        }
    }
}

TEST_F(HSTMiniTimerTest, StylesSetTheRendererUpForTheirFill)
{
    struct Case {
        const char* what;
        int32_t style;
        bool package;                    // added from this case on
        std::vector<std::string> before; // the calls right before the fill
        std::vector<std::string> after;  // and right after it
    };
    // The case without the package has to stay first: the loop adds the package to the shared
    // renderer and never takes it away again.
    const Case cases[] = {
        {"segment without the package", 1, false, {"SetTexture"}, {}},
        {"classic: the full sprite's picture, wrapping", 0, true, {"SetTexture", "SetTextureWrap"}, {}},
        {"segment: no texture, inside the shader", 1, true, {"SetTexture", "Shader::Begin"}, {"Shader::End"}},
    };
    LoadSprites();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the timer is made, since the constructor is what sets the package's
        // parameter.
        if (c.package) graphics_->AddShaderPackage("solid_color");
        math::Counter counter = At(0.5f);
        // Cleared before the timer this time, so that the parameter found below comes from this
        // constructor and not from an earlier case.
        graphics_->ClearCalls();
        hst::HSTMiniTimer timer("t", &counter, {0.2f, 0.2f}, c.style, 0.5f, level_.get());
        // The package is coloured once, when the timer is made.
        const auto* parameter = graphics_->FindLast("Shader::SetParameter");
        // Holds for the classic style too: with the package present, its timer also sets the
        // colour, though its fill doesn't use the shader.
        ASSERT_EQ(parameter != nullptr, c.package);
        if (parameter) {
            EXPECT_EQ(parameter->text, "solid_color");
            EXPECT_EQ(parameter->floats, (std::vector<float>{1.0f, 1.0f, 1.0f, 0.5f}));
        }

        graphics_->ClearCalls();
        timer.Draw({0.0f, 0.0f}, 1.0f);
        const auto& calls = graphics_->GetCalls();
        size_t fill = 0;
        while (fill < calls.size() && calls[fill].name != "DrawIndexVertex2D") ++fill;
        ASSERT_LT(fill, calls.size());
        // The sizes are unsigned, so a fill with too few calls before it would make the
        // subtraction below wrap round to a huge index.
        ASSERT_GE(fill, c.before.size());
        ASSERT_LE(fill + 1 + c.after.size(), calls.size());
        std::vector<std::string> before, after;
        for (size_t i = fill - c.before.size(); i < fill; ++i) before.push_back(calls[i].name);
        for (size_t i = fill + 1; i < fill + 1 + c.after.size(); ++i) after.push_back(calls[i].name);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.after);
        if (c.style == 0 || !c.package) {
            EXPECT_EQ(graphics_->CountCalls("Shader::Begin"), 0u);
        }

        // Each case lists SetTexture first among its calls before the fill, so this index finds it
        // whether one or two calls are expected.
        const RecordingGraphics::Call& texture = calls[fill - c.before.size()];
        EXPECT_EQ(texture.ints[0], 0);
        if (c.style == 0) {
            ASSERT_NE(texture.object, nullptr);
            EXPECT_EQ(static_cast<const Image*>(texture.object)->GetName(), "minitimer_full.png");
            // For the classic style the call just before the fill is SetTextureWrap.
            EXPECT_EQ(calls[fill - 1].ints, (std::vector<int64_t>{0, 1, 1}));
        } else {
            EXPECT_EQ(texture.object, nullptr);
        }
    }
}

TEST_F(HSTMiniTimerTest, NothingIsDrawnOutsideThePlayMode)
{
    LoadSprites();
    math::Counter counter = At(0.5f);
    hst::HSTMiniTimer timer("t", &counter, {0.2f, 0.2f}, 0, 0.5f, level_.get());
    // A timer without a level counts as out of play: it draws nothing, and Draw still returns
    // true.
    hst::HSTMiniTimer orphan("t", &counter, {0.2f, 0.2f}, 0, 0.5f, nullptr);
    graphics_->ClearCalls();
    level_->SetPlayMode(false);
    EXPECT_TRUE(timer.Draw({0.0f, 0.0f}, 1.0f));
    EXPECT_TRUE(orphan.Draw({0.0f, 0.0f}, 1.0f));
    // Stricter than an empty Draws(): outside play, not even a texture or shader call may reach
    // the renderer.
    EXPECT_TRUE(graphics_->GetCalls().empty()) << testing::PrintToString(graphics_->GetCallNames());

    // Back in play, the same timer draws all three parts.
    level_->SetPlayMode(true);
    timer.Draw({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(Draws().size(), 3u);
}

TEST_F(HSTMiniTimerTest, AMissingSpriteDrawsNothingAndIsLoggedOnce)
{
    struct Case {
        const char* missing;
        int32_t style;
        std::vector<std::string> draws;
    };
    const Case cases[] = {
        {"minitimer_full", 0, {"DrawVertex2D", "DrawVertex2D"}},
        {"minitimer_hand", 0, {"DrawVertex2D", "DrawIndexVertex2D"}},
        // The segment wedge takes its size from the dial: without it only the hand is left.
        {"timer2_empty", 1, {"DrawVertex2D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // Clears the sprites of the previous case, which would otherwise still supply the one left
        // out here.
        ResetSprites();
        LoadSprites(c.missing);
        ScopedLogCapture log;
        math::Counter counter = At(0.5f);
        hst::HSTMiniTimer timer("pa_timer_Bob", &counter, {0.2f, 0.2f}, c.style, 0.5f, level_.get());
        graphics_->ClearCalls();
        timer.Draw({0.0f, 0.0f}, 1.0f);
        EXPECT_EQ(Draws(), c.draws);
        // The second draw is there for the log: a message written on each draw would appear twice.
        timer.Draw({0.0f, 0.0f}, 1.0f);
        const std::string line = std::string("Mini timer pa_timer_Bob: no sprite ") + c.missing;
        const std::string& text = log.Text();
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << text;
        // Searching on from just past the first match finds a repeat of the same line; the next
        // check starts at that line's end and finds a message about another sprite.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
        EXPECT_EQ(text.find("no sprite", text.find('\n', first)), std::string::npos) << text;
    }
}

TEST_F(HSTMiniTimerTest, TheHudMakesTimersOfItsLevel)
{
    LoadSprites();
    hst::HSTGameUI ui(level_.get());
    math::Counter counter = At(0.5f);
    // The caller owns the timer that CreateMiniTimer returns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<hst::HSTMiniTimer> timer(ui.CreateMiniTimer("pa_timer_Bob", &counter, 0.3f, 0.4f, 1, 0.5f));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetName(), "pa_timer_Bob");
    EXPECT_EQ(timer->GetCounter(), &counter);
    EXPECT_EQ(timer->GetDialPosition().x, 0.3f);
    EXPECT_EQ(timer->GetDialPosition().y, 0.4f);
    EXPECT_TRUE(timer->IsSegmentStyle());
    EXPECT_EQ(timer->GetSetting(), 0.5f);
    // It follows its level's mode.
    level_->SetPlayMode(false);
    graphics_->ClearCalls();
    timer->Draw({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(HSTMiniTimerTest, WithoutACounterNothingIsDrawn)
{
    LoadSprites();
    // Capturing starts before the timer is made, so the message is caught whether the constructor
    // or Draw writes it.
    ScopedLogCapture log;
    hst::HSTMiniTimer timer("t", nullptr, {0.2f, 0.2f}, 0, 0.5f, level_.get());
    graphics_->ClearCalls();
    EXPECT_TRUE(timer.Draw({0.0f, 0.0f}, 1.0f));
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(log.Contains("Mini timer t has no counter")) << log.Text();
}

} // namespace

namespace {

TEST_F(HSTMiniTimerTest, ThePictureSizeIsTheDialOfTheStyle)
{
    LoadSprites();
    // Asked of the class, without a timer, but the sprites must be loaded. The result is a share
    // of the screen, so multiplying by the screen size gives back the picture's pixels.
    const math::Vec2 plain = hst::HSTMiniTimer::GetPictureSize(false);
    const math::Vec2 segment = hst::HSTMiniTimer::GetPictureSize(true);
    EXPECT_NEAR(plain.x * static_cast<float>(gfx::GetScreenWidth()), kDialPixels, 1e-3f);
    EXPECT_NEAR(segment.x * static_cast<float>(gfx::GetScreenWidth()), kSegmentDialPixels, 1e-3f);
    EXPECT_NEAR(segment.y * static_cast<float>(gfx::GetScreenHeight()), kSegmentDialPixels, 1e-3f);
}

// The horizontal extent of a drawn quad, in the renderer's units.
float QuadWidth(const RecordingGraphics::Call& call)
{
    // Needs at least one vertex, as both bounds start from the first.
    float lo = call.vertices[0].x;
    float hi = lo;
    for (const Vertex2D& v : call.vertices) {
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
    }
    return hi - lo;
}

TEST_F(HSTMiniTimerTest, TheProgressBarFillsFromTheLeftOrEmptiesWhenReversed)
{
    graphics_->Add("bar_empty.png", 100, 10);
    graphics_->Add("bar_full.png", 100, 10);
    ui::SpriteSet::Instance().AddSet(
        WriteSprites("bar.lua", "{ Name = \"bar_empty\", ImageFile = \"bar_empty.png\", SpriteC = 1 },\n"
                                "{ Name = \"bar_full\", ImageFile = \"bar_full.png\", SpriteC = 1 },\n"),
        true);
    // The fill is the expected share of the full width: the progress itself, or 1 minus it when
    // reversed, so 0.25 becomes 0.75. No case expects an empty fill, which is why two quads are
    // required each time.
    struct Case {
        float progress;
        bool reversed;
        float fill;
    };
    const Case cases[] = {{0.25f, false, 0.25f}, {0.25f, true, 0.75f}, {0.0f, true, 1.0f}, {1.0f, false, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << (c.reversed ? " reversed" : ""));
        math::Counter counter = At(c.progress);
        hst::HSTProgressBar bar(nullptr, "psc_progress", &counter, {0.2f, 0.3f}, c.reversed, "bar", 2.0f);
        // The picture is 100 pixels wide and the bar is made with a scale of 2, hence 200.
        EXPECT_NEAR(bar.GetSize().x * static_cast<float>(gfx::GetScreenWidth()), 200.0f, 1e-2f);
        graphics_->ClearCalls();
        EXPECT_TRUE(bar.Render(true));
        std::vector<RecordingGraphics::Call> quads;
        for (const auto& call : graphics_->GetCalls()) {
            if (call.name == "DrawVertex2D" || call.name == "DrawIndexVertex2D") quads.push_back(call);
        }
        ASSERT_EQ(quads.size(), 2u);
        // The empty bar is drawn first and the fill second. Dividing the widths cancels the scale:
        // at progress 0.25 the fill is 50 of 200 pixels wide.
        EXPECT_NEAR(QuadWidth(quads[1]) / QuadWidth(quads[0]), c.fill, 1e-3f);
    }
}

} // namespace
