// The debug-draw manager through a recording renderer: pool limits, culling, fill colours,
// spline spans and how the batch is flushed.
#include "graphics/debug_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/math_spline.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "support/test_support.h"

using math::Vec2;

namespace {

// The two colours differ in alpha as well as hue, so a comparison also notices a lost or forced
// alpha.
constexpr num::ColorARGB kRed = 0xFFFF0000u;
constexpr num::ColorARGB kBlue = 0x800000FFu;

// The manager is a singleton that outlives each test, so its queues are emptied on both sides of a
// test. This happens while no renderer exists, which drops the shapes without drawing them.
class DebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Graphics::Destroy();
        gfx::ResetForTests();
        gfx::SetScreenSize(800, 600);
        // Whatever earlier tests queued is dropped without a renderer.
        manager.InitRenderData();
        auto owned = std::make_unique<RecordingGraphics>();
        graphics = owned.get();
        Graphics::Create(std::move(owned));
    }
    void TearDown() override
    {
        Graphics::Destroy();
        manager.InitRenderData();
        gfx::ResetForTests();
    }

    // Shapes are only queued when added, so this is empty until InitRenderData has run. In these
    // calls ints.at(1) holds the primitive type.
    std::vector<const RecordingGraphics::Call*> Draws() const { return graphics->FindAll("DrawVertex2D"); }

    dd::Manager& manager = dd::Manager::GetInstance();
    RecordingGraphics* graphics = nullptr;
};

// Fills the line pool to its exact limit, adds one line more, and then checks that a draw empties
// the pools so that adding works again.
TEST_F(DebugDrawTest, FullLinePoolDropsWithAssertUntilTheNextDraw)
{
    testsupport::ScopedLogCapture log;
    for (uint32_t i = 0; i < dd::Manager::kMaxLines; ++i) manager.AddLine2D({0.1f, 0.1f}, {0.2f, 0.2f}, kRed);
    EXPECT_EQ(dd::Manager::kMaxLines, manager.GetLineCount());
    EXPECT_FALSE(log.Contains("--- PROGRAMMER ASSERT!!! ---"));

    // The surplus line is blue and all the others are red, so a blue vertex in the draws below
    // would show that it had been stored after all.
    manager.AddLine2D({0.3f, 0.3f}, {0.4f, 0.4f}, kBlue);
    EXPECT_EQ(dd::Manager::kMaxLines, manager.GetLineCount());
    EXPECT_TRUE(log.Contains("--- PROGRAMMER ASSERT!!! ---"));
    // Other pools still take shapes.
    manager.AddBox2D({0.1f, 0.1f}, {0.2f, 0.2f}, kRed);
    EXPECT_EQ(1u, manager.GetBoxCount());

    manager.InitRenderData();
    uint32_t drawn = 0;
    for (const auto* call : Draws()) {
        EXPECT_EQ(gfx::PRIM_LINELIST, call->ints.at(1));
        for (const Vertex2D& v : call->vertices) EXPECT_NE(kBlue, v.color);
        drawn += static_cast<uint32_t>(call->vertices.size());
    }
    // The 4 is the outline of the one box, and each line has two vertices. The sum runs over all
    // draws because this many lines may not fit in one batch.
    EXPECT_EQ((dd::Manager::kMaxLines + 4) * 2, drawn);
    EXPECT_EQ(0u, manager.GetLineCount());
    EXPECT_EQ(0u, manager.GetBoxCount());

    // Without this the assert text from the overflow above would still be found below.
    log.Clear();
    manager.AddLine2D({0.3f, 0.3f}, {0.4f, 0.4f}, kBlue);
    EXPECT_EQ(1u, manager.GetLineCount());
    EXPECT_FALSE(log.Contains("--- PROGRAMMER ASSERT!!! ---"));
}

TEST_F(DebugDrawTest, ShapesWhollyOutsideTheScreenAreCulledSilently)
{
    testsupport::ScopedLogCapture log;
    struct Case {
        const char* name;
        Vec2 a, b;
        bool kept;
    };
    // A line or box goes only when both its points lie beyond the same side. The last row has one
    // point left of the screen and the other above it, so no single side rules it out; a point
    // exactly on the edge counts as inside.
    const Case segments[] = {
        {"left", {-0.5f, 0.2f}, {-0.1f, 0.8f}, false},
        {"across left edge", {-0.5f, 0.2f}, {0.5f, 0.8f}, true},
        {"right", {1.1f, 0.2f}, {1.5f, 0.8f}, false},
        {"above", {0.2f, -0.1f}, {0.8f, -0.5f}, false},
        {"below", {0.2f, 1.1f}, {0.8f, 1.5f}, false},
        {"on the edge", {0.0f, 0.2f}, {0.0f, 0.8f}, true},
        {"corner to corner outside two sides", {-0.5f, 0.5f}, {0.5f, -0.5f}, true},
    };
    for (const Case& c : segments) {
        SCOPED_TRACE(c.name);
        // Empties the pools, so the counts below are those of this case alone.
        manager.InitRenderData();
        manager.AddLine2D(c.a, c.b, kRed);
        manager.AddBox2D(c.a, c.b, kRed);
        EXPECT_EQ(c.kept ? 1u : 0u, manager.GetLineCount());
        EXPECT_EQ(c.kept ? 1u : 0u, manager.GetBoxCount());
    }

    struct Round {
        const char* name;
        Vec2 centre;
        float radius;
        Vec2 scale;
        bool circleKept, fanKept;
    };
    // The reach is the radius times the scale on each axis. At x 1.2 a radius of 0.1 ends at 1.1,
    // outside, while an x scale of 3 brings the circle to 0.9, inside. At y -0.2 a radius of 0.3
    // halved by the y scale ends at -0.05, still outside. Touching the edge, as -0.1 + 0.1 = 0
    // does, keeps the shape.
    const Round rounds[] = {
        {"right, small", {1.2f, 0.5f}, 0.1f, {1.0f, 1.0f}, false, false},
        {"right, reaching in", {1.2f, 0.5f}, 0.3f, {1.0f, 1.0f}, true, true},
        {"right, x scale reaches in", {1.2f, 0.5f}, 0.1f, {3.0f, 1.0f}, true, false},
        {"above, y scale short", {0.5f, -0.2f}, 0.3f, {1.0f, 0.5f}, false, true},
        {"left, touching", {-0.1f, 0.5f}, 0.1f, {1.0f, 1.0f}, true, true},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.name);
        manager.InitRenderData();
        manager.AddCircle2D(r.centre, r.radius, kRed, false, r.scale);
        // The fan takes no scale, hence its own expected column. Its angles do not matter for
        // culling either: from x 1.2 this sector spans only up and right, away from the screen,
        // and is still kept when its radius reaches in.
        manager.AddFan2D(r.centre, r.radius, 0.0f, 90.0f, kRed);
        EXPECT_EQ(r.circleKept ? 1u : 0u, manager.GetCircleCount());
        EXPECT_EQ(r.fanKept ? 1u : 0u, manager.GetFanCount());
    }

    // Both points are far outside the screen, yet the spline is counted: splines are not culled
    // when they are added.
    math::SplineCache2D spline(0.01f, 8);
    spline.AddPoint({5.0f, 5.0f});
    spline.AddPoint({6.0f, 6.0f});
    manager.AddSpline2(&spline, 0.0f, kRed);
    EXPECT_EQ(1u, manager.GetSplineCount());
    EXPECT_FALSE(log.Contains("ASSERT"));
}

TEST_F(DebugDrawTest, FanKeepsAnglesAscendingAndTurnsClockwiseFromUp)
{
    // The angles are given in reverse; the stored fan must have them swapped into ascending order.
    manager.AddFan2D({0.5f, 0.5f}, 0.25f, 90.0f, 0.0f, kRed);
    ASSERT_EQ(1u, manager.GetFanCount());
    EXPECT_FLOAT_EQ(0.0f, manager.GetFan(0).minAngle);
    EXPECT_FLOAT_EQ(90.0f, manager.GetFan(0).maxAngle);

    manager.InitRenderData();
    const auto draws = Draws();
    ASSERT_EQ(1u, draws.size());
    const auto& v = draws[0]->vertices;
    ASSERT_EQ(44u, v.size());  // 20 arc lines and two radii
    // The arc starts straight up (y = 0.25 screen heights above the centre) ...
    EXPECT_NEAR(400.0f, v[0].x, 0.5f);
    // The centre is at y 300, and 0.25 * 600 = 150 pixels up gives 150.
    EXPECT_NEAR(150.0f, v[0].y, 0.5f);
    // ... and ends to the right, the radius corrected for the aspect ratio.
    EXPECT_NEAR(400.0f + 0.25f * 600.0f, v[39].x, 0.5f);
    // Vertex 39 is the end of the twentieth arc line. Its x is 400 + 150 = 550, because the radius
    // is measured in screen heights on both axes; in screen widths it would be 600.
    EXPECT_NEAR(300.0f, v[39].y, 0.5f);
    // The radii run from the centre to the two ends.
    EXPECT_NEAR(400.0f, v[40].x, 0.01f);
    EXPECT_NEAR(300.0f, v[40].y, 0.01f);
    // Each radius is a line of its own: vertices 40 and 41 go from the centre to the start of the
    // arc, 42 and 43 to its end.
    EXPECT_NEAR(150.0f, v[41].y, 0.5f);
    EXPECT_NEAR(550.0f, v[43].x, 0.5f);
}

TEST_F(DebugDrawTest, FilledShapesDrawTrianglesInTheirFillColourBeforeTheOutline)
{
    // The fan's entry below writes the same value out again, so the two have to change together.
    const num::ColorARGB fanFill = 0x40112233u;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*add)(dd::Manager&);
        size_t triangleVertices;
        num::ColorARGB fill;
        size_t outlineVertices;
    };
    // Triangles: two for the box (6 vertices), 16 for the circle (48) and 20 for the fan (60).
    // Outlines: 4 lines, 16 lines, and 20 arc lines plus two radii, at two vertices a line.
    const Case cases[] = {
        {"box fills in its own colour",
         [](dd::Manager& m) { m.AddBox2D({0.6f, 0.7f}, {0.2f, 0.1f}, kBlue, true); }, 6, kBlue, 8},
        {"circle always fills in its fixed colour",
         [](dd::Manager& m) { m.AddCircle2D({0.5f, 0.5f}, 0.1f, kBlue, true); }, 48, dd::Circle2D::kFillColour, 32},
        {"fan fills in the given colour",
         [](dd::Manager& m) { m.AddFan2D({0.5f, 0.5f}, 0.1f, 10.0f, 80.0f, kBlue, true, 0x40112233u); }, 60,
         fanFill, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics->ClearCalls();
        // A pending line must reach the card as a line before the triangles.
        manager.AddLine2D({0.1f, 0.1f}, {0.9f, 0.9f}, kRed);
        c.add(manager);
        manager.InitRenderData();
        const auto draws = Draws();
        // A draw holds one primitive type, so each change of type flushes the batch: the pending
        // line, the fill, then the outline. The outline must come last or the fill would cover its
        // inner half.
        ASSERT_EQ(3u, draws.size());
        EXPECT_EQ(gfx::PRIM_LINELIST, draws[0]->ints.at(1));
        EXPECT_EQ(2u, draws[0]->vertices.size());
        EXPECT_EQ(gfx::PRIM_TRIANGLELIST, draws[1]->ints.at(1));
        ASSERT_EQ(c.triangleVertices, draws[1]->vertices.size());
        for (const Vertex2D& v : draws[1]->vertices) EXPECT_EQ(c.fill, v.color);
        EXPECT_EQ(gfx::PRIM_LINELIST, draws[2]->ints.at(1));
        ASSERT_EQ(c.outlineVertices, draws[2]->vertices.size());
        // The outline keeps the shape's own colour, also where the circle and the fan fill in
        // another one.
        for (const Vertex2D& v : draws[2]->vertices) EXPECT_EQ(kBlue, v.color);
    }
}

TEST_F(DebugDrawTest, FilledBoxCoversTheRectangleOfEitherCornerOrder)
{
    manager.AddBox2D({0.5f, 0.5f}, {0.25f, 0.25f}, kRed, true);
    manager.InitRenderData();
    const auto draws = Draws();
    // The fill is the first draw and the outline the second, so the bounds below are measured on
    // the triangles alone.
    ASSERT_EQ(2u, draws.size());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const Vertex2D& v : draws[0]->vertices) {
        minX = std::fmin(minX, v.x);
        minY = std::fmin(minY, v.y);
        maxX = std::fmax(maxX, v.x);
        maxY = std::fmax(maxY, v.y);
    }
    EXPECT_FLOAT_EQ(200.0f, minX);
    EXPECT_FLOAT_EQ(150.0f, minY);
    EXPECT_FLOAT_EQ(400.0f, maxX);
    EXPECT_FLOAT_EQ(300.0f, maxY);
}

TEST_F(DebugDrawTest, SplineDrawsOneSpanPerSegmentWithDrawStepLinesEach)
{
    struct Case {
        const char* name;
        int points;
        bool closed;
        bool markers;
        size_t lines;
    };
    // A closed spline has as many spans as points and an open one has one fewer, each drawn with
    // the default ten lines: 3 * 10 = 30 against 2 * 10 = 20. A single point has no span. Markers
    // add four lines per point, 20 + 12 = 32.
    const Case cases[] = {
        {"closed, three points", 3, true, false, 30},
        {"open, three points", 3, false, false, 20},
        {"open, two points", 2, false, false, 10},
        {"one point", 1, false, false, 0},
        {"open with point markers", 3, false, true, 20 + 3 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics->ClearCalls();
        math::SplineCache2D spline(0.01f, 8);
        const Vec2 points[] = {{0.2f, 0.2f}, {0.8f, 0.3f}, {0.5f, 0.8f}};
        for (int i = 0; i < c.points; ++i) spline.AddPoint(points[i]);
        spline.closed = c.closed;
        manager.AddSpline2(&spline, 0.0f, kRed, c.markers);
        // Has to run inside the loop body, while the spline that was handed over by pointer still
        // exists.
        manager.InitRenderData();
        size_t vertices = 0;
        for (const auto* call : Draws()) vertices += call->vertices.size();
        EXPECT_EQ(c.lines * 2, vertices);
    }
    // A null spline is accepted and must draw nothing.
    manager.AddSpline2(nullptr, 0.0f, kRed);
    graphics->ClearCalls();
    manager.InitRenderData();
    EXPECT_EQ(0u, graphics->CountCalls("DrawVertex2D"));
}

TEST_F(DebugDrawTest, ClosedSplineWrapsBackToTheFirstPointAtOffsetAndScale)
{
    math::SplineCache2D spline(0.01f, 8);
    spline.AddPoint({1.2f, 1.2f});
    spline.AddPoint({1.8f, 1.2f});
    spline.AddPoint({1.5f, 1.8f});
    spline.closed = true;
    // Three spans of four lines make 24 vertices, so each span takes eight of them: its first is
    // at span * 8 and its last at span * 8 + 7.
    spline.drawSteps = 4;
    // The offset is subtracted before scaling: (1.2 - 1.0) * 0.5 = 0.1 and (1.8 - 1.0) * 0.5 =
    // 0.4.
    manager.AddSpline2(&spline, 0.0f, kRed, false, {1.0f, 1.0f}, 0.5f);
    manager.InitRenderData();
    const auto draws = Draws();
    ASSERT_EQ(1u, draws.size());
    const auto& v = draws[0]->vertices;
    ASSERT_EQ(24u, v.size());
    // Each span starts at its control point and the last one ends on the first.
    const Vec2 expected[] = {{0.1f, 0.1f}, {0.4f, 0.1f}, {0.25f, 0.4f}};
    for (int span = 0; span < 3; ++span) {
        SCOPED_TRACE(span);
        EXPECT_NEAR(expected[span].x * 800.0f, v[span * 8].x, 0.01f);
        EXPECT_NEAR(expected[span].y * 600.0f, v[span * 8].y, 0.01f);
        // The remainder makes the last span end on point 0, which is what closes the curve.
        const Vec2& end = expected[(span + 1) % 3];
        EXPECT_NEAR(end.x * 800.0f, v[span * 8 + 7].x, 0.01f);
        EXPECT_NEAR(end.y * 600.0f, v[span * 8 + 7].y, 0.01f);
    }
}

TEST_F(DebugDrawTest, LinesFlushOnlyWhenTheBatchIsNearlyFull)
{
    // 1499 lines fill 2998 of the 3000 vertices: one draw; the next line starts a second.
    for (int i = 0; i < 1499; ++i) manager.AddLine2D({0.1f, 0.1f}, {0.2f, 0.2f}, kRed);
    manager.InitRenderData();
    auto draws = Draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(2998u, draws[0]->vertices.size());

    graphics->ClearCalls();
    // 1500 lines would fill the 3000 vertices exactly, but the batch is flushed before it is quite
    // full, so the last line goes out alone.
    for (int i = 0; i < 1500; ++i) manager.AddLine2D({0.1f, 0.1f}, {0.2f, 0.2f}, kRed);
    manager.InitRenderData();
    draws = Draws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(2998u, draws[0]->vertices.size());
    EXPECT_EQ(2u, draws[1]->vertices.size());

    // An empty frame touches the device not at all, so no state is left behind.
    graphics->ClearCalls();
    manager.InitRenderData();
    EXPECT_TRUE(graphics->GetCalls().empty()) << ::testing::PrintToString(graphics->GetCallNames());
}

TEST_F(DebugDrawTest, DrawSetsUntexturedAlphaBlendedStateAndPlacesVerticesInPixels)
{
    gfx::SetPixelOffsets(3, 4);
    // The last argument adds an arrow head: the line itself and two barbs at its end, six vertices
    // in all.
    manager.AddLine2D({0.5f, 0.5f}, {1.0f, 0.0f}, kRed, true);
    manager.InitRenderData();

    // The stages as the draw saw them; afterwards the defaults are back for the next drawer.
    ASSERT_FALSE(graphics->GetCalls().empty());
    EXPECT_EQ("SetDefaultTextureStages", graphics->GetCalls().back().name);
    // Maps stage and state to the value last set before the first draw. The loop must stop there,
    // because the defaults restored afterwards would hide what the draw used.
    std::map<std::pair<int32_t, int32_t>, int32_t> stagesAtDraw;
    for (const RecordingGraphics::Call& call : graphics->GetCalls()) {
        if (call.name == "DrawVertex2D") break;
        if (call.name == "SetTexStage") stagesAtDraw[{call.ints[0], call.ints[1]}] = call.ints[2];
    }
    EXPECT_EQ(0, graphics->GetRenderMode(gfx::RM_ZENABLE));
    EXPECT_EQ(0, graphics->GetRenderMode(gfx::RM_ZWRITE));
    EXPECT_EQ(1, graphics->GetRenderMode(gfx::RM_ALPHABLEND));
    EXPECT_EQ(gfx::BLEND_SRCALPHA, graphics->GetRenderMode(gfx::RM_SRCBLEND));
    EXPECT_EQ(gfx::BLEND_INVSRCALPHA, graphics->GetRenderMode(gfx::RM_DESTBLEND));
    // Colour and alpha each pass one argument through, and stage 1 is off, so no texture takes
    // part. The extra parentheses keep the comma in the key from splitting the macro's arguments.
    EXPECT_EQ(gfx::TOP_SELECTARG1, (stagesAtDraw[{0, gfx::TSS_COLOROP}]));
    EXPECT_EQ(gfx::TOP_SELECTARG1, (stagesAtDraw[{0, gfx::TSS_ALPHAOP}]));
    EXPECT_EQ(gfx::TA_DIFFUSE, (stagesAtDraw[{0, gfx::TSS_COLORARG1}]));
    EXPECT_EQ(gfx::TOP_DISABLE, (stagesAtDraw[{1, gfx::TSS_COLOROP}]));
    EXPECT_EQ(nullptr, graphics->GetBoundImage(0));

    const auto draws = Draws();
    ASSERT_EQ(1u, draws.size());
    const auto& v = draws[0]->vertices;
    ASSERT_EQ(6u, v.size());
    // 0.5 * 800 + 3 = 403 and 0.5 * 600 + 4 = 304: the offsets are added in pixels, after scaling
    // to the screen.
    EXPECT_FLOAT_EQ(403.0f, v[0].x);
    EXPECT_FLOAT_EQ(304.0f, v[0].y);
    // Barbs: d = (0.5, -0.5), r = (-0.5, -0.5); ends at b - 0.2 d +- 0.1 r.
    const Vec2 barbs[] = {{0.85f, 0.05f}, {0.95f, 0.15f}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Each barb starts at the line's end b, (1, 0), which is pixel (803, 4). The barb ends are
        // worked out in normalised units: b - 0.2 d = (0.9, 0.1), and adding or subtracting 0.1 r
        // gives the two points listed above.
        EXPECT_FLOAT_EQ(803.0f, v[2 + i * 2].x);
        EXPECT_FLOAT_EQ(4.0f, v[2 + i * 2].y);
        EXPECT_NEAR(barbs[i].x * 800.0f + 3.0f, v[3 + i * 2].x, 0.01f);
        EXPECT_NEAR(barbs[i].y * 600.0f + 4.0f, v[3 + i * 2].y, 0.01f);
        EXPECT_EQ(kRed, v[3 + i * 2].color);
    }
}

} // namespace
