// The progress bar: fill-type words, loading and saving its keys, the approach speed, the
// geometry of the six fill types through the recording Graphics, and the application's view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "widget_script.h"
#include "core/file_io.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "ui/ui_mover.h"
#include "ui/ui_progress.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"

namespace {

using widgetscript::LuaChunk;
using widgetscript::SaveText;

using ui::UIProgress;
using ui::UIWidget;
using widgetenv::BoxOf;
using widgetenv::QuadBox;

// Splices the given keys into a Lua table W and loads a parentless bar from it. An empty body
// works, since Lua allows the comma left after Name. The chunk is gone on return, so what the
// tests read later has to be held by the bar.
std::unique_ptr<UIProgress> LoadBar(const std::string& body)
{
    const std::string text = "W = { Name = 'bar', " + body + " }";
    LuaChunk chunk(text);
    EXPECT_TRUE(chunk.Ok()) << text;
    auto bar = std::make_unique<UIProgress>(nullptr, "bar");
    EXPECT_TRUE(bar->Load(chunk.Global("W")));
    return bar;
}

// Takes a whole chunk as SaveText wrote it, where LoadBar takes bare keys, and expects the saved
// table under the same global W.
std::unique_ptr<UIProgress> LoadSaved(const std::string& text)
{
    LuaChunk chunk(text);
    EXPECT_TRUE(chunk.Ok()) << text;
    auto bar = std::make_unique<UIProgress>(nullptr, "bar");
    EXPECT_TRUE(bar->Load(chunk.Global("W")));
    return bar;
}

// Numbers outside 0 to 5 give "horz", and unknown or empty words give 0, which is horz again, so a
// bad value ends as a horizontal bar and not as an error. Letter case does not matter when
// parsing.
TEST(ProgressFillTypeTest, NamesAndWords)
{
    const char* names[] = {"horz", "vert", "fade", "fade_horz", "fade_vert", "clock"};
    // The loop index is the type number itself, so the order of names is the expected numbering: 3
    // is fade_horz, 5 is clock.
    for (int32_t type = 0; type < 6; ++type) {
        EXPECT_STREQ(UIProgress::GetFillTypeName(type), names[type]);
        EXPECT_EQ(UIProgress::ParseFillType(names[type]), type);
    }
    EXPECT_STREQ(UIProgress::GetFillTypeName(6), "horz");
    EXPECT_STREQ(UIProgress::GetFillTypeName(-1), "horz");
    EXPECT_EQ(UIProgress::ParseFillType("FADE_VERT"), 4);
    EXPECT_EQ(UIProgress::ParseFillType("Clock"), 5);
    EXPECT_EQ(UIProgress::ParseFillType("diagonal"), 0);
    EXPECT_EQ(UIProgress::ParseFillType(""), 0);
}

class ProgressTest : public widgetenv::WidgetEnv {
protected:
    // A bar at (0.25, 0.25) of half the screen: pixels 256..768 across, 128..384 down on the
    // 1024 x 512 screen, with 64 x 64 pictures for its full and empty images.
    std::unique_ptr<UIProgress> MakeBar()
    {
        graphics_->Add("full.png", 64, 64);
        graphics_->Add("empty.png", 64, 64);
        auto bar = std::make_unique<UIProgress>(nullptr, "bar");
        bar->Create("bar", {0.25f, 0.25f}, {0.5f, 0.5f});
        bar->SetFullImage("full.png");
        bar->SetEmptyImage("empty.png");
        return bar;
    }
    // Returns the quads in draw order, copied out, so the list outlasts a later ClearCalls. The
    // clock's disc goes out through DrawIndexVertex2D and is not in it.
    std::vector<QuadBox> Draws() const
    {
        std::vector<QuadBox> out;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) out.push_back(BoxOf(*call));
        return out;
    }
};

TEST_F(ProgressTest, ConstructedAsHorizontalAtZeroWithoutSpeed)
{
    UIProgress bar(nullptr, "bar");
    EXPECT_EQ(bar.GetKind(), UIWidget::KIND_PROGRESS);
    EXPECT_STREQ(UIWidget::GetKindName(bar.GetKind()), "progress");
    EXPECT_EQ(bar.GetFillType(), UIProgress::FILL_HORZ);
    EXPECT_EQ(bar.GetProgress(), 0.0f);
    // At -1 there is no approach: SetProgress shows the new value at once instead of leaving the
    // move to Update.
    EXPECT_EQ(bar.GetSpeed(), -1.0f);
    EXPECT_FALSE(bar.GetFlipped());
    EXPECT_EQ(bar.GetFullColor(), 0xFFFFFFFFu);
    EXPECT_EQ(bar.GetEmptyColor(), 0xFFFFFFFFu);
}

// The maker builds the bar, Create names it and AddChild hands the raw pointer to the parent, so
// the test does not delete it. Searching for "METER" finds "meter": the search ignores case.
TEST_F(ProgressTest, TypeWordBuildsABarThatFindProgressFinds)
{
    ui::WidgetMaker maker = ui::FindWidgetMaker("Progress");
    ASSERT_NE(maker, nullptr);
    auto parent = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    UIWidget* made = maker(parent.get());
    ASSERT_NE(dynamic_cast<UIProgress*>(made), nullptr);
    EXPECT_EQ(made->GetKind(), UIWidget::KIND_PROGRESS);
    made->Create("meter", {0.0f, 0.0f}, {0.1f, 0.1f});
    ASSERT_TRUE(parent->AddChild(made));
    EXPECT_EQ(parent->FindProgress("METER"), made);
}

// A ProgressType word wins over HorizProgress, and an unknown word gives horz. Without a word
// HorizProgress decides, so an empty table gives vert, although a bar built in code starts as
// horz. Flags are accepted as true or as 1.
TEST_F(ProgressTest, LoadReadsTypeProgressAndFlags)
{
    struct Case {
        const char* body;
        int32_t type;
        float progress;
        bool flipped;
        bool flipFade;
    };
    const Case cases[] = {
        {"", UIProgress::FILL_VERT, 0.0f, false, false},  // no type word and no HorizProgress
        {"HorizProgress = true", UIProgress::FILL_HORZ, 0.0f, false, false},
        {"HorizProgress = 1, ProgressType = 'clock'", UIProgress::FILL_CLOCK, 0.0f, false, false},
        {"ProgressType = 'FADE_VERT'", UIProgress::FILL_FADE_VERT, 0.0f, false, false},
        {"ProgressType = 'sideways'", UIProgress::FILL_HORZ, 0.0f, false, false},
        {"ProgressType = 'horz', Progress = 1.7", UIProgress::FILL_HORZ, 1.0f, false, false},
        {"ProgressType = 'horz', Progress = -1", UIProgress::FILL_HORZ, 0.0f, false, false},
        {"ProgressType = 'horz', Progress = 0.4", UIProgress::FILL_HORZ, 0.4f, false, false},
        // FlipFade follows Flipped unless given, and only the fading types read it.
        {"ProgressType = 'fade', Flipped = true", UIProgress::FILL_FADE, 0.0f, true, true},
        {"ProgressType = 'fade', Flipped = true, FlipFade = false", UIProgress::FILL_FADE, 0.0f, true, false},
        {"ProgressType = 'clock', FlipFade = 1", UIProgress::FILL_CLOCK, 0.0f, false, true},
        {"ProgressType = 'horz', Flipped = 1, FlipFade = true", UIProgress::FILL_HORZ, 0.0f, true, false},
        {"ProgressType = 'vert', FlipFade = true", UIProgress::FILL_VERT, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto bar = LoadBar(c.body);
        EXPECT_EQ(bar->GetFillType(), c.type);
        EXPECT_FLOAT_EQ(bar->GetProgress(), c.progress);
        // Loading sets the shown value and the target together, limited alike: 1.7 becomes 1 in
        // both, so no move is waiting.
        EXPECT_FLOAT_EQ(bar->GetTargetProgress(), c.progress);
        EXPECT_EQ(bar->GetFlipped(), c.flipped);
        EXPECT_EQ(bar->GetFlipFade(), c.flipFade);
    }
}

TEST_F(ProgressTest, ColourTintsBothImages)
{
    auto loaded = LoadBar("Color = {1, 0, 0, 0.5}");
    EXPECT_EQ(loaded->GetFullColor(), loaded->GetColor());
    EXPECT_EQ(loaded->GetEmptyColor(), loaded->GetColor());
    // The alpha is masked off, as 0.5 of 255 is 127.5 and has no exact byte. Red sits in the third
    // byte from the bottom, below the alpha.
    EXPECT_EQ(loaded->GetColor() & 0x00FFFFFFu, 0x00FF0000u);

    auto bar = MakeBar();
    bar->SetColor(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(bar->GetFullColor(), 0xFF00FF00u);
    EXPECT_EQ(bar->GetEmptyColor(), 0xFF00FF00u);
}

// A value is limited to 0..1, with NaN taken as 0, and becomes the target. The shown value follows
// at once if jump is set or the speed is 0 or less; otherwise it waits for Update. With speed 2
// and value 5 the target is 1 and the bar still shows 0.
TEST_F(ProgressTest, SetProgressClampsAndJumpsWithoutSpeed)
{
    struct Case {
        float speed;
        float value;
        bool jump;
        float shown;
        float target;
    };
    const Case cases[] = {
        {-1.0f, 1.7f, true, 1.0f, 1.0f},  {-1.0f, -1.0f, true, 0.0f, 0.0f}, {-1.0f, 0.3f, false, 0.3f, 0.3f},
        {0.0f, 0.3f, false, 0.3f, 0.3f},  {2.0f, 0.3f, true, 0.3f, 0.3f},   {2.0f, 0.3f, false, 0.0f, 0.3f},
        {2.0f, 5.0f, false, 0.0f, 1.0f},  {2.0f, NAN, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.value << " " << c.jump);
        UIProgress bar(nullptr, "bar");
        bar.SetSpeed(c.speed);
        bar.SetProgress(c.value, c.jump);
        EXPECT_FLOAT_EQ(bar.GetProgress(), c.shown);
        EXPECT_FLOAT_EQ(bar.GetTargetProgress(), c.target);
    }
}

// Speed is in whole bars per second: 2 times 0.25 s moves the bar by 0.5. The steps build on one
// another, as each starts from the value the one before it left.
TEST_F(ProgressTest, ShownValueApproachesAtItsSpeedAndTurnsAtOnce)
{
    UIProgress bar(nullptr, "bar");
    bar.SetSpeed(2.0f);
    bar.SetProgress(1.0f, false);
    bar.Update(0.25f);
    EXPECT_FLOAT_EQ(bar.GetProgress(), 0.5f);
    // A new target in between: the very next update already moves towards it.
    bar.SetProgress(0.0f, false);
    bar.Update(0.1f);
    EXPECT_NEAR(bar.GetProgress(), 0.3f, 1e-6f);
    // It stops exactly at the target rather than overshooting.
    bar.Update(0.2f);
    // The update could move 0.4 with about 0.3 left to go, so it is held at the target, and exact
    // equality can be asked for.
    EXPECT_EQ(bar.GetProgress(), 0.0f);
    // From 0 to 1 takes half a second in all.
    bar.SetProgress(1.0f, false);
    for (int i = 0; i < 4; ++i) bar.Update(0.125f);
    EXPECT_EQ(bar.GetProgress(), 1.0f);
    // A hidden bar keeps moving.
    bar.SetVisible(false);
    bar.SetProgress(0.5f, false);
    bar.Update(1.0f);
    EXPECT_EQ(bar.GetProgress(), 0.5f);
}

// The bar is 512 x 256 pixels. The horizontal type keeps the left share p, or 1 - p when flipped:
// a quarter ends at 256 + 128 = 384, flipped at 256 + 384 = 640. The vertical type is the other
// way round: unflipped it keeps the lower 1 - p, so a quarter starts at 128 + 64 = 192 and a full
// bar shows nothing; flipped it keeps the lower p, starting at 384 - 64 = 320.
TEST_F(ProgressTest, CutTypesShowTheFilledShare)
{
    // Pixel boxes of the full image's draw (empty: not drawn) and its texture corners.
    struct Case {
        const char* name;
        int32_t type;
        float progress;
        bool flipped;
        // Without sliding the picture stays put and is cut, so a quarter shows u 0 to 0.25. With
        // sliding it moves with the fill edge, and the same pixels show its last quarter, u 0.75
        // to 1.
        bool slide;
        // False where the share kept is nothing: the second draw is then left out, not sent as a
        // quad of zero size.
        bool drawn;
        // Pixel corners x0, y0, x1, y1, then the texture corners u0, v0, u1, v1. The colour is not
        // compared here.
        QuadBox box;
    };
    const Case cases[] = {
        {"horz quarter", UIProgress::FILL_HORZ, 0.25f, false, false, true, {256, 128, 384, 384, 0, 0, 0.25f, 1}},
        {"horz flipped", UIProgress::FILL_HORZ, 0.25f, true, false, true, {256, 128, 640, 384, 0, 0, 0.75f, 1}},
        {"horz sliding", UIProgress::FILL_HORZ, 0.25f, false, true, true, {256, 128, 384, 384, 0.75f, 0, 1, 1}},
        {"horz full", UIProgress::FILL_HORZ, 1.0f, false, false, true, {256, 128, 768, 384, 0, 0, 1, 1}},
        {"horz empty", UIProgress::FILL_HORZ, 0.0f, false, false, false, {}},
        {"vert quarter", UIProgress::FILL_VERT, 0.25f, false, false, true, {256, 192, 768, 384, 0, 0.25f, 1, 1}},
        {"vert full shows none", UIProgress::FILL_VERT, 1.0f, false, false, false, {}},
        {"vert flipped quarter", UIProgress::FILL_VERT, 0.25f, true, false, true, {256, 320, 768, 384, 0, 0.75f, 1, 1}},
        {"vert flipped full", UIProgress::FILL_VERT, 1.0f, true, false, true, {256, 128, 768, 384, 0, 0, 1, 1}},
        {"vert flipped empty", UIProgress::FILL_VERT, 0.0f, true, false, false, {}},
        // Sliding vertically: the picture hangs from the fill edge, its top part showing.
        {"vert sliding", UIProgress::FILL_VERT, 0.25f, false, true, true, {256, 192, 768, 384, 0, 0, 1, 0.75f}},
        {"fade_horz half", UIProgress::FILL_FADE_HORZ, 0.5f, false, false, true, {256, 128, 512, 384, 0, 0, 0.5f, 1}},
        {"fade_vert flipped", UIProgress::FILL_FADE_VERT, 0.25f, true, false, true,
         {256, 320, 768, 384, 0, 0.75f, 1, 1}},
        {"fade is never cut", UIProgress::FILL_FADE, 0.25f, true, false, true, {256, 128, 768, 384, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = MakeBar();
        bar->SetFillType(c.type);
        bar->SetFlipped(c.flipped);
        bar->SetSlideFill(c.slide);
        bar->SetProgress(c.progress, true);
        // Dropping the calls recorded so far leaves just the draws of the Render below, so they
        // can be indexed from 0.
        graphics_->ClearCalls();
        ASSERT_TRUE(bar->Render(false));
        const std::vector<QuadBox> draws = Draws();
        ASSERT_EQ(draws.size(), c.drawn ? 2u : 1u);
        // The empty image always covers the whole bar, first.
        EXPECT_NEAR(draws[0].x0, 256.0f, 0.01f);
        EXPECT_NEAR(draws[0].y0, 128.0f, 0.01f);
        EXPECT_NEAR(draws[0].x1, 768.0f, 0.01f);
        EXPECT_NEAR(draws[0].y1, 384.0f, 0.01f);
        if (!c.drawn) continue;
        const QuadBox& got = draws[1];
        EXPECT_NEAR(got.x0, c.box.x0, 0.01f);
        EXPECT_NEAR(got.y0, c.box.y0, 0.01f);
        EXPECT_NEAR(got.x1, c.box.x1, 0.01f);
        EXPECT_NEAR(got.y1, c.box.y1, 0.01f);
        EXPECT_NEAR(got.u0, c.box.u0, 1e-4f);
        EXPECT_NEAR(got.v0, c.box.v0, 1e-4f);
        EXPECT_NEAR(got.u1, c.box.u1, 1e-4f);
        EXPECT_NEAR(got.v1, c.box.v1, 1e-4f);
    }
}

// The full image's alpha is 255 times the progress, or times 1 - progress with FlipFade, cut down
// to a whole number: 0.5 gives 127.5 and so 127, 0.25 flipped gives 191.25 and so 191. A plain
// horz bar stays at 255 even with FlipFade set.
TEST_F(ProgressTest, FadeTypesScaleTheFullAlpha)
{
    struct Case {
        int32_t type;
        float progress;
        bool flipFade;
        uint32_t alpha;
    };
    const Case cases[] = {
        {UIProgress::FILL_FADE, 0.5f, false, 127},     {UIProgress::FILL_FADE, 0.25f, true, 191},
        {UIProgress::FILL_FADE_HORZ, 1.0f, false, 255}, {UIProgress::FILL_FADE_VERT, 0.5f, true, 127},
        {UIProgress::FILL_HORZ, 0.5f, true, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.progress << " " << c.flipFade);
        auto bar = MakeBar();
        bar->SetFillType(c.type);
        bar->SetFlipFade(c.flipFade);
        bar->SetFlipped(c.type == UIProgress::FILL_FADE_VERT);  // so the vertical band is not empty
        bar->SetProgress(c.progress, true);
        graphics_->ClearCalls();
        bar->Render(false);
        const std::vector<QuadBox> draws = Draws();
        ASSERT_EQ(draws.size(), 2u);
        // The empty picture beneath is not faded, so it shows through as the full one gets weaker.
        EXPECT_EQ(draws[0].colour, 0xFFFFFFFFu);
        EXPECT_EQ(draws[1].colour >> 24, c.alpha);
        EXPECT_EQ(draws[1].colour & 0x00FFFFFFu, 0x00FFFFFFu);
    }
}

// The disc is a fan: the centre, then rim points 10 degrees apart with both ends included. A
// quarter turn has 9 pieces and 10 rim points, so 11 vertices; half a turn 18 pieces and 20
// vertices; a full turn 36 pieces and 38 vertices, its last rim point back at the first.
TEST_F(ProgressTest, ClockWipesADiscSector)
{
    struct Case {
        float progress;
        bool flipped;
        int vertices;  // 0: no disc drawn
        // The last rim point. The two radii differ: a quarter ends at 512 + 256 = 768 across, half
        // a turn at 256 + 128 = 384 down.
        float endX, endY;
    };
    // Centre (512, 256), radii 256 x 128; 0 degrees at twelve o'clock, clockwise.
    const Case cases[] = {
        {0.0f, false, 0, 0, 0},
        {0.25f, false, 11, 768, 256},
        {0.5f, false, 20, 512, 384},
        {0.5f, true, 20, 512, 384},  // flipping does not turn the clock
        {1.0f, false, 38, 512, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << " " << c.flipped);
        auto bar = MakeBar();
        bar->SetFillType(UIProgress::FILL_CLOCK);
        bar->SetFlipped(c.flipped);
        bar->SetProgress(c.progress, true);
        graphics_->ClearCalls();
        ASSERT_TRUE(bar->Render(false));
        EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);  // the empty image
        const auto* disc = graphics_->FindLast("DrawIndexVertex2D");
        if (c.vertices == 0) {
            // At zero the disc is left out altogether, and the vertex checks further down would
            // have nothing to read.
            EXPECT_EQ(disc, nullptr);
            continue;
        }
        ASSERT_NE(disc, nullptr);
        ASSERT_EQ(static_cast<int>(disc->vertices.size()), c.vertices);
        EXPECT_NEAR(disc->vertices[0].x, 512.0f, 0.01f);
        EXPECT_NEAR(disc->vertices[0].y, 256.0f, 0.01f);
        EXPECT_NEAR(disc->vertices[1].x, 512.0f, 0.3f);  // starts at twelve o'clock
        EXPECT_NEAR(disc->vertices[1].y, 128.0f, 0.3f);
        // The engine's truncated degree constant leaves the full turn a fraction of a pixel short.
        EXPECT_NEAR(disc->vertices.back().x, c.endX, 0.5f);
        EXPECT_NEAR(disc->vertices.back().y, c.endY, 0.5f);
        // Texture of the whole picture: the centre samples its middle.
        EXPECT_NEAR(disc->vertices[0].u, 0.5f, 1e-4f);
        EXPECT_NEAR(disc->vertices[0].v, 0.5f, 1e-4f);
        // Clamped addressing for each draw (the empty image, then the disc), and wrapping again
        // after it.
        const std::vector<const RecordingGraphics::Call*> wraps = graphics_->FindAll("SetTextureWrap");
        // Two draws with a pair of calls for each: the addressing is put back after each draw, not
        // once at the end.
        ASSERT_EQ(wraps.size(), 4u);
        for (size_t i = 0; i < wraps.size(); i += 2) {
            EXPECT_EQ(wraps[i]->ints, (std::vector<int64_t>{0, 0, 0}));
            EXPECT_EQ(wraps[i + 1]->ints, (std::vector<int64_t>{0, 1, 1}));
        }
    }
}

// The bar is half the screen, so zoom 2 makes it 1024 x 512, and the half-filled image ends at
// 512. The cut is scaled along with the bar.
TEST_F(ProgressTest, RenderTransformMapsTheCut)
{
    auto bar = MakeBar();
    bar->SetFillType(UIProgress::FILL_HORZ);
    bar->SetProgress(0.5f, true);
    graphics_->ClearCalls();
    // The bar's corner goes to the screen's and the bar fills it at zoom 2.
    ASSERT_TRUE(bar->RenderAt({0.25f, 0.25f}, 2.0f, false));
    const std::vector<QuadBox> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NEAR(draws[0].x1, 1024.0f, 0.01f);
    EXPECT_NEAR(draws[1].x0, 0.0f, 0.01f);
    EXPECT_NEAR(draws[1].x1, 512.0f, 0.01f);
    EXPECT_NEAR(draws[1].y1, 512.0f, 0.01f);
}

// A disabled image replaces the empty and full pictures together, whatever the progress, but not
// the children. Being inactive is not enough by itself: until such an image is set, the usual
// pictures are drawn.
TEST_F(ProgressTest, InactiveBarShowsItsDisabledImageAndChildren)
{
    auto bar = MakeBar();
    bar->SetProgress(0.5f, true);
    bar->SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    auto* child = new UIWidget(bar.get(), "child");
    child->Create("child", {0.0f, 0.0f}, {0.125f, 0.125f});
    ASSERT_TRUE(bar->AddChild(child));
    GiveImage(*child, 0, "child.png");
    bar->SetActive(false);

    // Without a disabled image the bar draws as usual: empty, full, child.
    graphics_->ClearCalls();
    bar->Render(false);
    EXPECT_EQ(Draws().size(), 3u);

    graphics_->Add("off.png", 64, 64);
    bar->SetStateImage(UIWidget::kStateDisabled, "off.png");
    graphics_->ClearCalls();
    ASSERT_TRUE(bar->Render(false));
    const std::vector<QuadBox> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NEAR(draws[0].x0, 256.0f, 0.01f);
    EXPECT_NEAR(draws[0].x1, 768.0f, 0.01f);
    // The disabled picture is tinted with the bar's colour as well, here opaque red.
    EXPECT_EQ(draws[0].colour, 0xFFFF0000u);
    EXPECT_NEAR(draws[1].x1 - draws[1].x0, 128.0f, 0.01f);  // the child
}

// Notes how many quads had been drawn when each render hook ran.
struct ProgressHookLog {
    // Borrowed from the fixture; it has to be set before the first Note, which reads it without a
    // check.
    SpriteTestGraphics* graphics = nullptr;
    std::vector<std::string> hooks;
    // The count runs from the last ClearCalls, so "after 2" means that the hook ran once two
    // pictures were out. That number is what places a hook between the draws.
    void Note(const char* hook)
    {
        hooks.push_back(std::string(hook) + " " + std::to_string(graphics->FindAll("DrawVertex2D").size()));
    }
};

// A mover whose hooks write to the log, marked "step" to tell them from the widget's own. It holds
// the log by reference, so the log has to outlive it.
class ProgressHookStep : public ui::UIMover {
public:
    ProgressHookStep(UIWidget* widget, ProgressHookLog& log) : ui::UIMover(widget, 0.0f, 1.0f, true), log_(log) {}
    void PreRender() override { log_.Note("step before"); }
    void PostRender() override { log_.Note("step after"); }

private:
    ProgressHookLog& log_;
};

// The same two hooks on the widget's side. Sharing one log with the mover gives a single list in
// the order of the calls.
class ProgressWithHooks : public UIProgress {
public:
    ProgressWithHooks(ProgressHookLog& log) : UIProgress(nullptr, "bar"), log_(log) {}
    void PreRender() override { log_.Note("before"); }
    void PostRender() override { log_.Note("after"); }

private:
    ProgressHookLog& log_;
};

// The order checked is the mover's PreRender, the widget's PreRender, the bar's pictures, the
// widget's PostRender, the child, the mover's PostRender. What a widget draws in PostRender thus
// lies under its children, and what a mover draws there lies over them.
TEST_F(ProgressTest, BarRunsTheRenderHooksAroundItsPictures)
{
    graphics_->Add("full.png", 64, 64);
    graphics_->Add("empty.png", 64, 64);
    graphics_->Add("off.png", 64, 64);
    struct Case {
        const char* name;
        bool active;
        std::vector<std::string> hooks;
    };
    const Case cases[] = {
        // Empty and full pictures, then the child.
        {"active", true, {"step before 0", "before 0", "after 2", "step after 3"}},
        // The disabled picture, then the child.
        {"inactive", false, {"step before 0", "before 0", "after 1", "step after 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the bar, so it is destroyed after the bar that refers to it.
        ProgressHookLog log{graphics_, {}};
        ProgressWithHooks bar(log);
        bar.Create("bar", {0.25f, 0.25f}, {0.5f, 0.5f});
        bar.SetFullImage("full.png");
        bar.SetEmptyImage("empty.png");
        // Set in both cases: the active bar has to ignore it, which the 2 at "after" shows.
        bar.SetStateImage(UIWidget::kStateDisabled, "off.png");
        bar.SetProgress(0.5f, true);
        auto* child = new UIWidget(&bar, "child");
        child->Create("child", {0.0f, 0.0f}, {0.125f, 0.125f});
        ASSERT_TRUE(bar.AddChild(child));
        GiveImage(*child, 0, "child.png");
        bar.AddMover(new ProgressHookStep(&bar, log));
        bar.SetActive(c.active);
        graphics_->ClearCalls();
        ASSERT_TRUE(bar.Render(false));
        EXPECT_EQ(log.hooks, c.hooks);
    }
}

// Render tells by its result whether the bar was drawn. Being hidden or being dragged makes an
// unforced call return false.
TEST_F(ProgressTest, HiddenOrDraggedBarDrawsOnlyWhenForced)
{
    auto bar = MakeBar();
    bar->SetVisible(false);
    graphics_->ClearCalls();
    EXPECT_FALSE(bar->Render(false));
    EXPECT_TRUE(bar->Render(true));
    bar->SetVisible(true);
    Manager().BeginDrag(bar.get());
    EXPECT_FALSE(bar->Render(false));
    // Ends the drag while the bar still exists, so the manager is not left with a pointer to it.
    Manager().BeginDrag(nullptr);
}

// Settings that do not apply are left out of the text: no ProgressSpeed without a speed, no
// picture keys without pictures, no FlipFade for horz, which does not read it.
TEST_F(ProgressTest, SaveWritesItsKeysAndLoadsBack)
{
    struct Case {
        const char* body;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // In the first case FlipFade = 0 has to be written although it is off: left out, it would
    // follow Flipped = 1 on loading and come back on. Progress and ProgressSpeed are looked for
    // without their digits, so the number format stays open.
    const Case cases[] = {
        {"ProgressFull = 'full.png', ProgressEmpty = 'empty.png', ProgressType = 'fade_horz', Progress = 0.25, "
         "ProgressSpeed = 3, Flipped = 1, FlipFade = 0, SlideFill = 1",
         {"ProgressFull = \"full.png\"", "ProgressEmpty = \"empty.png\"", "ProgressType = \"fade_horz\"",
          "HorizProgress = 0", "ProgressSpeed = ", "Flipped = 1", "SlideFill = 1", "FlipFade = 0"},
         {}},
        {"ProgressType = 'horz', Progress = 0.5",
         {"HorizProgress = 1", "ProgressType = \"horz\"", "Progress = "},
         {"ProgressSpeed", "FlipFade", "ProgressFull", "ProgressEmpty"}},
        // An odd picture name goes through the escaping writer and comes back whole.
        {"ProgressFull = 'odd \"name\".png', ProgressType = 'clock'", {"ProgressType = \"clock\""}, {}},
    };
    graphics_->Add("full.png", 64, 64);
    graphics_->Add("empty.png", 64, 64);
    graphics_->Add("odd \"name\".png", 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto bar = LoadBar(c.body);
        const std::string text = SaveText(*bar);
        for (const std::string& piece : c.present) EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
        for (const std::string& piece : c.absent) EXPECT_EQ(text.find(piece), std::string::npos) << piece << "\n" << text;
        auto again = LoadSaved(text);
        EXPECT_EQ(again->GetFillType(), bar->GetFillType());
        EXPECT_FLOAT_EQ(again->GetProgress(), bar->GetProgress());
        EXPECT_FLOAT_EQ(again->GetSpeed(), bar->GetSpeed());
        EXPECT_EQ(again->GetFlipped(), bar->GetFlipped());
        EXPECT_EQ(again->GetFlipFade(), bar->GetFlipFade());
        EXPECT_EQ(again->GetSlideFill(), bar->GetSlideFill());
        EXPECT_EQ(again->GetSprite(UIProgress::kFullSprite).name, bar->GetSprite(UIProgress::kFullSprite).name);
        EXPECT_EQ(again->GetSprite(UIProgress::kEmptySprite).name, bar->GetSprite(UIProgress::kEmptySprite).name);
        // Saving the reloaded bar has to give the same text, which also covers keys that the
        // comparisons above do not name.
        EXPECT_EQ(SaveText(*again), text);
    }

    // Moving towards a target, the target is what is written.
    UIProgress bar(nullptr, "bar");
    bar.SetSpeed(1.0f);
    bar.SetProgress(0.75f, false);
    EXPECT_FLOAT_EQ(LoadSaved(SaveText(bar))->GetProgress(), 0.75f);
}

// The fields get values unlike those of a new bar, so one that Clone forgot would show up.
// SetParent is used without AddChild, so the test's own pointers keep the bar and its copy, and
// the copy has to name the same parent.
TEST_F(ProgressTest, CloneCopiesEveryBarField)
{
    auto parent = MakeWidget("panel", {0.0f, 0.0f}, {1.0f, 1.0f});
    auto bar = MakeBar();
    bar->SetParent(parent.get());
    bar->SetFillType(UIProgress::FILL_FADE_VERT);
    bar->SetSpeed(2.0f);
    bar->SetProgress(0.4f, true);
    // With a speed and no jump the shown value stays 0.4 while the target becomes 0.9; two
    // different values are needed to see that both are copied.
    bar->SetProgress(0.9f, false);
    bar->SetFlipped(true);
    bar->SetFlipFade(true);
    bar->SetSlideFill(true);
    bar->SetColor(0.0f, 0.0f, 1.0f, 1.0f);
    std::unique_ptr<UIWidget> copy(bar->Clone());
    auto* clone = dynamic_cast<UIProgress*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "bar");
    EXPECT_EQ(clone->GetParent(), parent.get());
    EXPECT_EQ(clone->GetKind(), UIWidget::KIND_PROGRESS);
    EXPECT_EQ(clone->GetFillType(), UIProgress::FILL_FADE_VERT);
    EXPECT_FLOAT_EQ(clone->GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(clone->GetProgress(), 0.4f);
    EXPECT_FLOAT_EQ(clone->GetTargetProgress(), 0.9f);
    EXPECT_TRUE(clone->GetFlipped());
    EXPECT_TRUE(clone->GetFlipFade());
    EXPECT_TRUE(clone->GetSlideFill());
    EXPECT_EQ(clone->GetFullColor(), 0xFF0000FFu);
    EXPECT_EQ(clone->GetEmptyColor(), 0xFF0000FFu);
}

// Goes through the app::Widget interface, whose SetProgress has no jump flag and jumps regardless
// of the speed: at 0.5 per second, 0.4 would otherwise take 0.8 s of updates. Values are limited
// here too, 3 becoming 1.
TEST_F(ProgressTest, ApplicationViewSetsTheBarAtOnce)
{
    auto panel = MakeWidget("loading", {0.0f, 0.0f}, {1.0f, 1.0f});
    auto* bar = new UIProgress(panel.get(), "LoadingProgress");
    bar->Create("LoadingProgress", {0.0f, 0.0f}, {0.5f, 0.1f});
    ASSERT_TRUE(panel->AddChild(bar));
    // Even with a speed: the loading screen draws without updating between its steps.
    bar->SetSpeed(0.5f);
    app::Widget* view = panel->AsAppWidget()->FindChild("loadingprogress");
    ASSERT_NE(view, nullptr);
    view->SetProgress(0.4f);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.4f);
    view->SetProgress(3.0f);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 1.0f);
    // Any other widget ignores it.
    panel->AsAppWidget()->SetProgress(0.5f);
    EXPECT_EQ(panel->GetKind(), UIWidget::KIND_WIDGET);
}

}  // namespace
