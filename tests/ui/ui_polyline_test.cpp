// Poly-line strokes through the recording Graphics (directions, corners, skipped segments), its
// points and saved keys; the flex effect's hooks and its plain-widget behaviour without them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/ui_flex.h"
#include "ui/ui_polyline.h"
#include "ui/ui_widget_classes.h"
#include "widget_env.h"
#include "widget_script.h"

namespace {

using widgetenv::BoxOf;
using widgetenv::QuadBox;
using widgetscript::LuaChunk;
using widgetscript::SaveText;

using math::Vec2;
using ui::UIFlexEffect;
using ui::UIPolyLine;
using ui::UIWidget;

// Screen size in pixels, used to turn the widgets' 0 to 1 units into the coordinates the recording
// holds.
constexpr float kPolyScreenW = 1024.0f;
constexpr float kPolyScreenH = 512.0f;

// A stroke's corners relative to the widget, in screen units.
struct PolyStroke {
    float x0, y0, x1, y1;
};

class PolyLineTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        graphics_->Add("seg.png", 64, 64);
    }

    // The body is put after a fixed position of (0.25, 0.5), which the stroke checks add back. The
    // chunk dies on return, so the line can rely only on what Load() has taken from it.
    std::unique_ptr<UIPolyLine> LoadLine(const std::string& body)
    {
        const std::string text = "W = { Name = 'line', Pos = {0.25, 0.5}, Size = {0.5, 0.25}, " + body + " }";
        LuaChunk chunk(text);
        EXPECT_TRUE(chunk.Ok()) << text;
        auto line = std::make_unique<UIPolyLine>(nullptr, "line");
        EXPECT_TRUE(line->Load(chunk.W()));
        return line;
    }

    // Each DrawVertex2D call is one stroke, in drawing order. Pass result to learn what Render()
    // returned as well, since a line may draw nothing and still report true.
    std::vector<QuadBox> Strokes(UIPolyLine& line, bool* result = nullptr)
    {
        graphics_->ClearCalls();
        const bool drawn = line.Render(false);
        if (result) *result = drawn;
        std::vector<QuadBox> out;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) out.push_back(BoxOf(*call));
        return out;
    }
};

// The default width is one pixel on each axis, in screen units. An alpha of 0 means that no
// segment colour is set, and such a line is drawn in plain white.
TEST_F(PolyLineTest, ConstructedEmptyWithOnePixelWidthAndNoColour)
{
    UIPolyLine line(nullptr, "line");
    EXPECT_EQ(line.GetKind(), UIWidget::KIND_POLYLINE);
    EXPECT_TRUE(line.GetPoints().empty());
    EXPECT_FLOAT_EQ(line.GetLineWidth().x, 1.0f / kPolyScreenW);
    EXPECT_FLOAT_EQ(line.GetLineWidth().y, 1.0f / kPolyScreenH);
    EXPECT_EQ(line.GetSegmentColor().w, 0.0f);

    struct Word {
        const char* word;
        int32_t kind;
    };
    for (const Word& w : {Word{"polyline", UIWidget::KIND_POLYLINE}, Word{"FlexEffect", UIWidget::KIND_FLEXEFFECT}}) {
        SCOPED_TRACE(w.word);
        ui::WidgetMaker maker = ui::FindWidgetMaker(w.word);
        ASSERT_NE(maker, nullptr);
        std::unique_ptr<UIWidget> made(maker(nullptr));
        EXPECT_EQ(made->GetKind(), w.kind);
        // The kind's name is the factory word in lower case, so the two tables have to agree.
        EXPECT_STREQ(UIWidget::GetKindName(w.kind), num::ToLowerCopy(w.word).c_str());
    }
}

// Going right from (0, 0) to (0.1, 0) with width (0.01, 0.02), the stroke covers x from -0.005 to
// 0.105 and y from -0.01 to 0.01. The next one, going down, starts at y -0.01 as well, so the two
// overlap and leave no notch in the corner. Strokes going left or up keep the smaller coordinate
// first.
TEST_F(PolyLineTest, StrokesRunHalfAWidthPastBothEnds)
{
    struct Case {
        const char* label;
        const char* points;
        std::vector<PolyStroke> strokes;
    };
    // Line width (0.01, 0.02): vertical strokes 0.01 thick, horizontal ones 0.02.
    const Case cases[] = {
        {"right then down", "{0, 0}, {0.1, 0}, {0.1, 0.1}",
         {{-0.005f, -0.01f, 0.105f, 0.01f}, {0.095f, -0.01f, 0.105f, 0.11f}}},
        {"left then up", "{0.1, 0.1}, {0, 0.1}, {0, 0}",
         {{-0.005f, 0.09f, 0.105f, 0.11f}, {-0.005f, -0.01f, 0.005f, 0.11f}}},
        // A diagonal is skipped; the strokes around it are drawn.
        {"diagonal between", "{0, 0}, {0.1, 0}, {0.2, 0.1}, {0.2, 0.2}",
         {{-0.005f, -0.01f, 0.105f, 0.01f}, {0.195f, 0.09f, 0.205f, 0.21f}}},
        {"repeated point", "{0, 0}, {0, 0}, {0, 0.1}", {{-0.005f, -0.01f, 0.005f, 0.11f}}},
        {"only diagonals", "{0, 0}, {0.1, 0.1}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto line = LoadLine(std::string("LineWidth = {0.01, 0.02}, SegmentImage = 'seg.png', Points = {") + c.points +
                             "}");
        bool result = false;
        const auto strokes = Strokes(*line, &result);
        // True in every case, also when only diagonals were given and no stroke was drawn.
        EXPECT_TRUE(result);
        ASSERT_EQ(strokes.size(), c.strokes.size());
        for (size_t i = 0; i < strokes.size(); ++i) {
            SCOPED_TRACE(i);
            // The widget's position is added before scaling: for the first stroke (0.25 - 0.005) *
            // 1024 = 250.88 pixels.
            EXPECT_NEAR(strokes[i].x0, (0.25f + c.strokes[i].x0) * kPolyScreenW, 1e-2f);
            EXPECT_NEAR(strokes[i].y0, (0.5f + c.strokes[i].y0) * kPolyScreenH, 1e-2f);
            EXPECT_NEAR(strokes[i].x1, (0.25f + c.strokes[i].x1) * kPolyScreenW, 1e-2f);
            EXPECT_NEAR(strokes[i].y1, (0.5f + c.strokes[i].y1) * kPolyScreenH, 1e-2f);
            // The whole picture stretched over the stroke.
            EXPECT_EQ(strokes[i].u0, 0.0f);
            EXPECT_EQ(strokes[i].v1, 1.0f);
        }
    }
}

TEST_F(PolyLineTest, StrokesFollowTheWidgetAndTakeTheSegmentColour)
{
    auto line = LoadLine("SegmentImage = 'seg.png', SegmentColor = {1, 0, 0, 0.5}, Points = {{0, 0}, {0.25, 0}}");
    // Moved after loading: points are kept relative to the widget, so the strokes move along.
    line->SetPosition({0.5f, 0.25f});
    const auto strokes = Strokes(*line);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0].x0, 0.5f * kPolyScreenW - 0.5f, 1e-2f); // half of one pixel
    EXPECT_NEAR(strokes[0].y0, 0.25f * kPolyScreenH - 0.5f, 1e-2f);
    // Alpha 0.5 * 255 = 127.5 is cut down to 127, which is 0x7F.
    EXPECT_EQ(strokes[0].colour, 0x7FFF0000u);

    auto white = LoadLine("SegmentImage = 'seg.png', Points = {{0, 0}, {0.25, 0}}");
    ASSERT_EQ(Strokes(*white).size(), 1u);
    EXPECT_EQ(Strokes(*white)[0].colour, 0xFFFFFFFFu);
}

TEST_F(PolyLineTest, StrokesShowTheWholePictureButNotItsTexturePadding)
{
    // 48 x 24 pixels in a 64 x 32 texture.
    graphics_->Add("seg_pad.png", 64, 32, 48, 24);
    // One stroke across and one down, so both directions are checked. The picture fills 48/64 and
    // 24/32 of its texture, so the coordinates must end at 0.75 on both axes.
    auto line = LoadLine("SegmentImage = 'seg_pad.png', Points = {{0, 0}, {0.25, 0}, {0.25, 0.1}}");
    const auto strokes = Strokes(*line);
    ASSERT_EQ(strokes.size(), 2u);
    testsupport::ExpectTextureRect(strokes, 0.75f, 0.75f);
}

// Each edge must become (edge - offset) * zoom. Checking both edges of a stroke also shows that
// its thickness grows with the zoom and not only its position.
TEST_F(PolyLineTest, StrokesFollowTheRenderOffsetAndZoom)
{
    auto line = LoadLine("SegmentImage = 'seg.png', LineWidth = {0.0625, 0.125}, "
                         "Points = {{0, 0}, {0.25, 0}, {0.25, 0.125}}");
    const std::vector<QuadBox> plain = Strokes(*line);
    ASSERT_EQ(plain.size(), 2u);
    for (const testsupport::RenderTransformCase& c : testsupport::kRenderTransformCases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y << " zoom " << c.zoom);
        graphics_->ClearCalls();
        // The transform is passed for this one call; the plain strokes above were drawn through
        // Render().
        ASSERT_TRUE(line->RenderAt(c.offset, c.zoom, false));
        std::vector<QuadBox> moved;
        for (const auto* call : graphics_->FindAll("DrawVertex2D")) moved.push_back(BoxOf(*call));
        ASSERT_EQ(moved.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(moved[i].x0, (plain[i].x0 - c.offset.x * kPolyScreenW) * c.zoom, 1e-2f);
            EXPECT_NEAR(moved[i].x1, (plain[i].x1 - c.offset.x * kPolyScreenW) * c.zoom, 1e-2f);
            EXPECT_NEAR(moved[i].y0, (plain[i].y0 - c.offset.y * kPolyScreenH) * c.zoom, 1e-2f);
            EXPECT_NEAR(moved[i].y1, (plain[i].y1 - c.offset.y * kPolyScreenH) * c.zoom, 1e-2f);
        }
    }
}

// A table with fewer than two entries, or a value that is no table, gives no points. Inside a
// longer list a bad entry still takes its place as (0, 0), so the count matches the list: {0.3,
// 'y'} loses its good number too, while the third number in {0.5, 0.6, 0.7} is ignored.
TEST_F(PolyLineTest, PointsNeedTwoEntriesAndAppend)
{
    struct Case {
        const char* points;
        std::vector<Vec2> want;
    };
    const Case cases[] = {
        {"{{0.1, 0.2}}", {}},
        {"{}", {}},
        {"'none'", {}},
        {"{{0.1, 0.2}, 'x', {1}, {0.3, 'y'}, {0.5, 0.6, 0.7}}",
         {{0.1f, 0.2f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.6f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        auto line = LoadLine(std::string("SegmentImage = 'seg.png', Points = ") + c.points);
        ASSERT_EQ(line->GetPoints().size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_FLOAT_EQ(line->GetPoints()[i].x, c.want[i].x);
            EXPECT_FLOAT_EQ(line->GetPoints()[i].y, c.want[i].y);
        }
    }

    auto single = LoadLine("SegmentImage = 'seg.png', Points = {{0.1, 0.2}}");
    // Starts as true so that the false below must come from Render(). A single point reports
    // false, unlike a list of diagonals, which reports true.
    bool result = true;
    EXPECT_TRUE(Strokes(*single, &result).empty());
    EXPECT_FALSE(result);

    // A second load appends to the points held.
    LuaChunk more("W = { Points = {{0, 0}, {0, 0.1}} }");
    // Two points from the first load and two from the second make four; loading again does not
    // clear the list.
    auto line = LoadLine("Points = {{0.1, 0.2}, {0.3, 0.2}}");
    ASSERT_TRUE(line->Load(more.W()));
    EXPECT_EQ(line->GetPoints().size(), 4u);
}

TEST_F(PolyLineTest, HiddenLineDrawsOnlyWhenForced)
{
    auto line = LoadLine("SegmentImage = 'seg.png', Points = {{0, 0}, {0.1, 0}}");
    line->SetVisible(false);
    bool result = true;
    EXPECT_TRUE(Strokes(*line, &result).empty());
    EXPECT_FALSE(result);
    graphics_->ClearCalls();
    // Forcing overrides the hidden flag for this call.
    EXPECT_TRUE(line->Render(true));
    EXPECT_EQ(graphics_->FindAll("DrawVertex2D").size(), 1u);
}

TEST_F(PolyLineTest, SavedLineKeepsWidthImageAndColourButNoPoints)
{
    // Quotes and a backslash in the picture's name check that the writer escapes it; the name must
    // come back unchanged after saving and loading.
    const std::string odd = "lines/\"a\"\\b.png";
    graphics_->Add(odd, 64, 64);
    auto line = LoadLine("Tip = 'tip', LineWidth = {0.01, 0.02}, SegmentImage = 'lines/\"a\"\\\\b.png', "
                         "SegmentColor = {0, 1, 0, 0.25}, SegmentAdditive = true, Points = {{0, 0}, {0.1, 0}}");
    ASSERT_EQ(line->GetSegmentSprite().GetImageName(), odd);
    EXPECT_TRUE(line->GetSegmentSprite().IsAdditive());

    const std::string saved = SaveText(*line);
    // The saved text carries neither the tip nor the points nor the additive flag, so a line that
    // is saved and loaded again has to be given its points anew.
    EXPECT_EQ(saved.find("Tip"), std::string::npos) << saved;
    LuaChunk again(saved);
    ASSERT_TRUE(again.Ok()) << saved;
    UIPolyLine copy(nullptr, "line");
    ASSERT_TRUE(copy.Load(again.W()));
    EXPECT_TRUE(copy.GetPoints().empty());
    EXPECT_FALSE(copy.GetSegmentSprite().IsAdditive());
    EXPECT_EQ(copy.GetSegmentSprite().GetImageName(), odd);
    EXPECT_FLOAT_EQ(copy.GetLineWidth().y, 0.02f);
    EXPECT_FLOAT_EQ(copy.GetSegmentColor().y, 1.0f);
    EXPECT_FLOAT_EQ(copy.GetSegmentColor().w, 0.25f);
}

// ---- Flex effect ------------------------------------------------------------------------------

class FlexEffectTest : public widgetenv::WidgetEnv {
protected:
    // The effect and its child each have a picture, so a full base render gives two quads.
    void SetUp() override
    {
        WidgetEnv::SetUp();
        flex_ = std::make_unique<UIFlexEffect>(nullptr, "flex");
        flex_->Create("flex", {0.25f, 0.25f}, {0.5f, 0.5f});
        GiveImage(*flex_, UIWidget::kStateOff, "flex.png");
        child_ = AddChild(*flex_, "child", {0.1f, 0.1f}, {0.1f, 0.1f});
        GiveImage(*child_, UIWidget::kStateOff, "child.png");
    }

    // Counts from the last ClearCalls(), so clear the recording before the render to be measured.
    size_t Quads() const { return graphics_->FindAll("DrawVertex2D").size(); }

    std::unique_ptr<UIFlexEffect> flex_;
    UIWidget* child_ = nullptr;
};

TEST_F(FlexEffectTest, WithoutHooksItIsAPlainWidget)
{
    EXPECT_EQ(flex_->GetKind(), UIWidget::KIND_FLEXEFFECT);
    EXPECT_FALSE(flex_->HasUpdateHook());
    EXPECT_TRUE(flex_->Update(0.1f));
    graphics_->ClearCalls();
    EXPECT_TRUE(flex_->Render(false));
    EXPECT_EQ(Quads(), 2u); // its own image and its child's

    LuaChunk chunk("W = { Name = 'loaded', Pos = {0, 0}, Size = {0.1, 0.1} }");
    UIFlexEffect loaded(nullptr, "loaded");
    EXPECT_TRUE(loaded.Load(chunk.W()));
    // Hooks are code set at run time and leave no key in the saved text.
    EXPECT_EQ(SaveText(loaded).find("Hook"), std::string::npos);
}

// The hook's answer replaces the widget's own result, but the base work is done regardless:
// Render() returns false here although both quads were drawn.
TEST_F(FlexEffectTest, HooksGiveTheResultsAfterTheBaseWork)
{
    std::vector<float> times;
    std::vector<bool> forced;
    // Captured by reference, so changing it between updates changes what the hook already
    // installed will answer.
    bool updateAnswer = false;
    flex_->SetUpdateHook([&](float dt) {
        times.push_back(dt);
        return updateAnswer;
    });
    flex_->SetRenderHook([&](bool force) {
        forced.push_back(force);
        return false;
    });

    EXPECT_FALSE(flex_->Update(0.25f));
    updateAnswer = true;
    EXPECT_TRUE(flex_->Update(0.5f));
    EXPECT_EQ(times, (std::vector<float>{0.25f, 0.5f}));

    graphics_->ClearCalls();
    EXPECT_FALSE(flex_->Render(false));
    EXPECT_EQ(Quads(), 2u); // the base drawing still happens
    EXPECT_EQ(forced, (std::vector<bool>{false}));

    // Hidden: no hook unless forced.
    flex_->SetVisible(false);
    EXPECT_FALSE(flex_->Render(false));
    EXPECT_EQ(forced.size(), 1u);
    flex_->Render(true);
    EXPECT_EQ(forced, (std::vector<bool>{false, true}));

    // Setting null removes the hook, and the widget's own result comes back, even for a hidden
    // widget that is forced.
    flex_->SetRenderHook(nullptr);
    EXPECT_TRUE(flex_->Render(true));
}

// While dragged, the widget is skipped by the ordinary render, hook included. The forced render is
// the one that draws it, so it appears once and not twice.
TEST_F(FlexEffectTest, DragWidgetIsNotDrawnByItsTree)
{
    int calls = 0;
    flex_->SetRenderHook([&](bool) {
        ++calls;
        return true;
    });
    Manager().BeginDrag(flex_.get());
    EXPECT_FALSE(flex_->Render(false));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(flex_->Render(true));
    EXPECT_EQ(calls, 1);
    // Ends the drag before the fixture destroys the widget, so the manager is not left with a
    // pointer to it.
    Manager().BeginDrag(nullptr);
}

} // namespace
