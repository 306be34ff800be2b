#include "graphics/draw2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/math_spline.h"
#include "fake_surface.h"

using math::Vec2;

namespace {

constexpr num::ColorARGB kDrawRed = 0xFFFF0000u;

class Draw2DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(800, 600);
    }
    void TearDown() override { gfx::ResetForTests(); }
};

// The six vertices of an axis-aligned quad: bottom-left, top-left, bottom-right, top-right,
// bottom-right, top-left.
void ExpectAxisQuad(const Vertex2D* v, float x0, float y0, float x1, float y1, float tolerance = 1e-3f)
{
    const float expected[6][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}, {x1, y1}, {x0, y0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i][0], v[i].x, tolerance);
        EXPECT_NEAR(expected[i][1], v[i].y, tolerance);
        EXPECT_EQ(0.0f, v[i].z);
        EXPECT_EQ(1.0f, v[i].rhw);
    }
}

void ExpectFinite(const Vertex2D* v, int count)
{
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y) && std::isfinite(v[i].u) && std::isfinite(v[i].v))
            << "vertex " << i;
    }
}

// The bounding box of the vertices.
struct Box {
    float minX, minY, maxX, maxY;
};
Box BoundsOf(const Vertex2D* v, int count)
{
    Box b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < count; ++i) {
        b.minX = std::min(b.minX, v[i].x);
        b.maxX = std::max(b.maxX, v[i].x);
        b.minY = std::min(b.minY, v[i].y);
        b.maxY = std::max(b.maxY, v[i].y);
    }
    return b;
}

const Vertex2D* VertexNear(const Vertex2D* v, int count, float x, float y)
{
    for (int i = 0; i < count; ++i) {
        if (std::fabs(v[i].x - x) < 0.5f && std::fabs(v[i].y - y) < 0.5f) return &v[i];
    }
    return nullptr;
}

} // namespace

TEST_F(Draw2DTest, ScreenSizeDerivesReciprocalsAndAspectsAndFeedsTheAngleHelpers)
{
    EXPECT_EQ(1024u, gfx::SetScreenSize(1024, 768));
    EXPECT_FLOAT_EQ(1.0f / 1024.0f, gfx::GetInvScreenWidth());
    EXPECT_FLOAT_EQ(1.0f / 768.0f, gfx::GetInvScreenHeight());
    EXPECT_FLOAT_EQ(0.75f, gfx::GetHeightOverWidth());
    EXPECT_FLOAT_EQ(1024.0f / 768.0f, gfx::GetWidthOverHeight());
    EXPECT_FLOAT_EQ(0.75f, math::GetScreenMetrics().heightOverWidth);

    // A width with the top bit set is a large unsigned size, not a negative one.
    gfx::SetScreenSize(0x80000000u, 1);
    EXPECT_GT(gfx::GetInvScreenWidth(), 0.0f);

    // No screen yet: nothing becomes infinite, so the builders stay finite.
    gfx::SetScreenSize(0, 0);
    EXPECT_EQ(0.0f, gfx::GetInvScreenWidth());
    EXPECT_EQ(1.0f, gfx::GetHeightOverWidth());
    Vertex2D v[6];
    gfx::BuildRotatedQuad(Vec2(0.5f, 0.5f), Vec2(0.1f, 0.1f), 30.0f, Vec2(0, 0), Vec2(1, 1), kDrawRed, v);
    ExpectFinite(v, 6);
}

TEST_F(Draw2DTest, QuadSpansItsPixelsWithOffsetsAndOptionalSnapping)
{
    // GL samples pixel centres, so no half-pixel shift: a full-screen quad covers 0..W, 0..H.
    struct Case {
        const char* name;
        Vec2 position, size;
        bool snap;
        int32_t offsetX, offsetY;
        float x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"full screen", {0, 0}, {1, 1}, false, 0, 0, 0, 0, 800, 600},
        {"offsets", {0, 0}, {1, 1}, false, 7, -3, 7, -3, 807, 597},
        {"fractional edges", {10.4f / 800, 5.6f / 600}, {10.2f / 800, 9.7f / 600}, false, 0, 0, 10.4f, 5.6f, 20.6f, 15.3f},
        // Left 10.4 -> 10, right 20.6 -> 21 (width 11); top 5.6 -> 6, bottom 15.3 -> 15.
        {"snapped", {10.4f / 800, 5.6f / 600}, {10.2f / 800, 9.7f / 600}, true, 0, 0, 10, 6, 21, 15},
        {"snapped with offsets", {10.4f / 800, 5.6f / 600}, {10.2f / 800, 9.7f / 600}, true, 2, 3, 12, 9, 23, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::SetSnapToPixels(c.snap);
        gfx::SetPixelOffsets(c.offsetX, c.offsetY);
        Vertex2D v[6];
        ASSERT_EQ(6, gfx::BuildQuad(c.position, c.size, Vec2(0, 0), Vec2(1, 1), kDrawRed, v));
        ExpectAxisQuad(v, c.x0, c.y0, c.x1, c.y1);
    }
}

TEST_F(Draw2DTest, QuadCornersCarryTheirUVsAndGradientColours)
{
    Vertex2D v[6];
    const Vec2 uv0{0.1f, 0.2f}, uv1{0.9f, 0.8f};
    gfx::BuildQuadGradient(Vec2(0.25f, 0.25f), Vec2(0.5f, 0.5f), uv0, uv1, 1, 2, 3, 4, v);
    // (u, v, colour) in vertex order: BL, TL, BR, TR, BR, TL.
    const float expected[6][3] = {{0.1f, 0.8f, 4}, {0.1f, 0.2f, 1}, {0.9f, 0.8f, 3},
                                  {0.9f, 0.2f, 2}, {0.9f, 0.8f, 3}, {0.1f, 0.2f, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(expected[i][0], v[i].u);
        EXPECT_FLOAT_EQ(expected[i][1], v[i].v);
        EXPECT_EQ(static_cast<uint32_t>(expected[i][2]), v[i].color);
    }
    ExpectAxisQuad(v, 200, 150, 600, 450);
}

TEST_F(Draw2DTest, CornerQuadDefaultsToWhiteAndTheUnitSquare)
{
    gfx::SetPixelOffsets(2, 3);
    const Vec2 c[4] = {{0.1f, 0.1f}, {0.1f, 0.5f}, {0.6f, 0.1f}, {0.6f, 0.5f}};
    Vertex2D v[6];
    ASSERT_EQ(6, gfx::BuildQuadCorners(math::Vec4(c[0].x, c[0].y, c[1].x, c[1].y),
                                       math::Vec4(c[2].x, c[2].y, c[3].x, c[3].y), nullptr, nullptr, v));
    const int order[6] = {1, 0, 3, 2, 3, 0};
    const Vec2 unitUV[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int k = order[i];
        EXPECT_NEAR(800 * c[k].x + 2, v[i].x, 1e-3f);
        EXPECT_NEAR(600 * c[k].y + 3, v[i].y, 1e-3f);
        EXPECT_EQ(unitUV[k].x, v[i].u);
        EXPECT_EQ(unitUV[k].y, v[i].v);
        EXPECT_EQ(0xFFFFFFFFu, v[i].color);
    }
}

TEST_F(Draw2DTest, OrientedQuadTurnsTheImageAndKeepsItsPixelSize)
{
    // A 2:1 screen, so a quarter turn must swap the pixel extents, not the normalised ones.
    gfx::SetScreenSize(800, 400);
    const Vec2 position{0.25f, 0.25f};
    const Vec2 size{0.25f, 0.25f};  // 200 x 100 pixels
    struct Case {
        int mode;
        float width, height;      // on-screen pixels
        bool uv0Right, uv0Bottom; // screen corner that shows the image's top-left texel
    };
    const Case cases[] = {
        {0, 200, 100, false, false},
        {1, 100, 200, true, false},   // a quarter clockwise
        {2, 200, 100, true, true},    // half a turn
        {3, 100, 200, false, true},   // a quarter counter-clockwise
        {9, 200, 100, false, false},  // unknown modes draw unturned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Vertex2D v[6];
        ASSERT_EQ(6, gfx::BuildQuadOriented(c.mode, position, size, Vec2(0, 0), Vec2(1, 1), kDrawRed, v));
        const Box b = BoundsOf(v, 6);
        EXPECT_NEAR(200.0f, b.minX, 1e-3f);
        EXPECT_NEAR(100.0f, b.minY, 1e-3f);
        EXPECT_NEAR(c.width, b.maxX - b.minX, 1e-3f);
        EXPECT_NEAR(c.height, b.maxY - b.minY, 1e-3f);
        const Vertex2D* corner = VertexNear(v, 6, c.uv0Right ? b.maxX : b.minX, c.uv0Bottom ? b.maxY : b.minY);
        ASSERT_NE(nullptr, corner);
        EXPECT_EQ(0.0f, corner->u);
        EXPECT_EQ(0.0f, corner->v);
    }
}

TEST_F(Draw2DTest, RotatedQuadTurnsCounterClockwiseWithoutDistortion)
{
    gfx::SetScreenSize(800, 400);
    gfx::SetPixelOffsets(1, 2);
    Vertex2D v[6];
    // 200 x 100 pixels around the screen centre.
    gfx::BuildRotatedQuad(Vec2(0.5f, 0.5f), Vec2(0.25f, 0.25f), 0.0f, Vec2(0, 0), Vec2(1, 1), kDrawRed, v);
    const float upright[6][4] = {{301, 152, 0, 0}, {501, 152, 1, 0}, {501, 252, 1, 1},
                                 {301, 152, 0, 0}, {501, 252, 1, 1}, {301, 252, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(upright[i][0], v[i].x, 0.05f);
        EXPECT_NEAR(upright[i][1], v[i].y, 0.05f);
        EXPECT_EQ(upright[i][2], v[i].u);
        EXPECT_EQ(upright[i][3], v[i].v);
    }

    // A quarter turn: 100 x 200 pixels, and the image's top-left corner is now bottom-left.
    gfx::BuildRotatedQuad(Vec2(0.5f, 0.5f), Vec2(0.25f, 0.25f), 90.0f, Vec2(0, 0), Vec2(1, 1), kDrawRed, v);
    const Box b = BoundsOf(v, 6);
    EXPECT_NEAR(100.0f, b.maxX - b.minX, 0.1f);
    EXPECT_NEAR(200.0f, b.maxY - b.minY, 0.1f);
    EXPECT_NEAR(b.minX, v[0].x, 0.1f);
    EXPECT_NEAR(b.maxY, v[0].y, 0.1f);
}

TEST_F(Draw2DTest, WindowQuadCoversTheWindowWhateverTheOffsets)
{
    gfx::SetWindowSize(1000, 500);
    gfx::SetGlobalScale(2.0f);
    for (int32_t offset : {0, 13, -7}) {
        SCOPED_TRACE(offset);
        gfx::SetPixelOffsets(offset, -offset);
        Vertex2D v[6];
        ASSERT_EQ(6, gfx::BuildWindowQuad(Vec2(0, 0), Vec2(1, 1), kDrawRed, v));
        ExpectAxisQuad(v, 0, 0, 500, 250);
        EXPECT_EQ(1.0f, v[2].u);
        EXPECT_EQ(1.0f, v[2].v);
    }
}

TEST_F(Draw2DTest, LineQuadThicknessIsMeasuredInScreenWidthUnitsOnBothAxes)
{
    struct Case {
        const char* name;
        Vec2 from, to;
        float dx, dy;  // the band's half thickness in pixels, as an offset of the "+" side
    };
    // 0.01 screen widths = 8 pixels on an 800-wide screen, whichever way the line runs.
    const Case cases[] = {
        {"horizontal", {0.25f, 0.5f}, {0.75f, 0.5f}, 0, 8},
        {"vertical", {0.5f, 0.25f}, {0.5f, 0.75f}, -8, 0},
        {"zero length", {0.5f, 0.5f}, {0.5f, 0.5f}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vertex2D v[6];
        ASSERT_EQ(6, gfx::BuildLineQuadDefault(c.from, c.to, 0.01f, kDrawRed, v));
        ExpectFinite(v, 6);
        const float fx = 800 * c.from.x, fy = 600 * c.from.y, tx = 800 * c.to.x, ty = 600 * c.to.y;
        // from - d, to + d, from + d, from - d, to - d, to + d
        const float expected[6][2] = {{fx - c.dx, fy - c.dy}, {tx + c.dx, ty + c.dy}, {fx + c.dx, fy + c.dy},
                                      {fx - c.dx, fy - c.dy}, {tx - c.dx, ty - c.dy}, {tx + c.dx, ty + c.dy}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(expected[i][0], v[i].x, 1e-3f) << i;
            EXPECT_NEAR(expected[i][1], v[i].y, 1e-3f) << i;
            EXPECT_EQ(0.5f, v[i].v) << i;  // the texture's middle row
        }
        EXPECT_EQ(0.0f, v[0].u);
        EXPECT_EQ(1.0f, v[2].u);
    }
}

TEST_F(Draw2DTest, DiscAndArcAreRoundInPixelsOnAWideScreen)
{
    gfx::SetScreenSize(800, 400);
    Vertex2D disc[48];
    ASSERT_EQ(48, gfx::BuildDisc(Vec2(0.5f, 0.5f), 0.1f, kDrawRed, 0xFF0000FFu, Vec2(0, 0), Vec2(1, 1), disc));
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const Vertex2D* tri = disc + 3 * k;
        EXPECT_EQ(400.0f, tri[0].x);
        EXPECT_EQ(200.0f, tri[0].y);
        EXPECT_EQ(kDrawRed, tri[0].color);
        EXPECT_EQ(0.5f, tri[0].u);
        EXPECT_EQ(0.5f, tri[0].v);
        for (int j = 1; j <= 2; ++j) {
            EXPECT_NEAR(80.0f, std::hypot(tri[j].x - 400.0f, tri[j].y - 200.0f), 0.01f);
            EXPECT_EQ(0xFF0000FFu, tri[j].color);
        }
        EXPECT_NEAR(tri[2].x, disc[3 * ((k + 1) % 16) + 1].x, 1e-3f);  // neighbours share rim points
    }
    EXPECT_NEAR(480.0f, disc[1].x, 1e-3f);  // rim point 0 to the right, UV at the right edge
    EXPECT_NEAR(1.0f, disc[1].u, 1e-6f);
    EXPECT_NEAR(0.5f, disc[1].v, 1e-6f);

    // A quarter sector from 12 o'clock clockwise, radius in screen-height units (100 pixels).
    Vertex2D arc[60];
    const float extent[2] = {2.0f, 0.5f};
    ASSERT_EQ(60, gfx::BuildArc(Vec2(0.5f, 0.5f), 0.25f, 0.0f, 90.0f, kDrawRed, extent, arc));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const Vertex2D* tri = arc + 3 * i;
        EXPECT_EQ(0.0f, tri[0].u);
        EXPECT_EQ(0.5f, tri[0].v);
        EXPECT_NEAR(100.0f, std::hypot(tri[1].x - 400.0f, tri[1].y - 200.0f), 0.05f);
        EXPECT_FLOAT_EQ(static_cast<float>(i) / 20.0f * 2.0f, tri[1].u);
        EXPECT_FLOAT_EQ(static_cast<float>(i + 1) / 20.0f * 2.0f, tri[2].u);
    }
    EXPECT_NEAR(400.0f, arc[1].x, 0.05f);  // up
    EXPECT_NEAR(100.0f, arc[1].y, 0.05f);
    EXPECT_NEAR(500.0f, arc[59].x, 0.05f);  // right
    EXPECT_NEAR(200.0f, arc[59].y, 0.05f);
}

TEST_F(Draw2DTest, RadialFillSweepsClockwiseInTenDegreeStepsAndStaysBounded)
{
    gfx::SetScreenSize(800, 400);
    // An ellipse of 200 x 100 pixel radii around the screen centre.
    const Vec2 centre{0.5f, 0.5f}, size{0.5f, 0.5f}, extent{1.0f, 1.0f};
    struct Case {
        const char* name;
        float start, end;
        int vertices;
        float lastX, lastY;  // the last rim vertex
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"empty sweep", 0, 0, 2, 400, 100},
        {"across twelve o'clock", 350, 10, 4, 400 + 200 * std::sin(10 * 0.01745f), 200 - 100 * std::cos(10 * 0.01745f)},
        {"quarter", 0, 90, 11, 600, 200},
        {"partial last step", 0, 95, 12, 400 + 200 * std::sin(95 * 0.01745f), 200 - 100 * std::cos(95 * 0.01745f)},
        {"full turn", 0, 360, 38, 400, 100},
        {"more than a turn", 0, 1.0e6f, 38, 400, 100},
        {"not a number", nan, 10, 2, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vertex2D> v(gfx::kRadialFillMaxVertices + 1);
        std::vector<uint16_t> idx(gfx::kRadialFillMaxIndices + 1, 0xBEEF);
        int vertexCount = -1, indexCount = -1;
        gfx::BuildRadialFill(centre, size, 0.0f, c.start, c.end, kDrawRed, extent, v.data(), idx.data(), vertexCount,
                             indexCount);
        ASSERT_EQ(c.vertices, vertexCount);
        ASSERT_EQ(3 * (c.vertices - 2), indexCount);
        EXPECT_EQ(0xBEEF, idx[gfx::kRadialFillMaxIndices]);
        EXPECT_EQ(400.0f, v[0].x);
        EXPECT_EQ(200.0f, v[0].y);
        for (int t = 0; t < indexCount / 3; ++t) {
            EXPECT_EQ(0, idx[3 * t]);
            EXPECT_EQ(t + 1, idx[3 * t + 1]);
            EXPECT_EQ(t + 2, idx[3 * t + 2]);
        }
        if (!std::isnan(c.lastX)) {
            // The engine's truncated degree constant puts 360 degrees a quarter pixel short.
            EXPECT_NEAR(c.lastX, v[vertexCount - 1].x, 0.3f);
            EXPECT_NEAR(c.lastY, v[vertexCount - 1].y, 0.3f);
        }
    }

    // 350 -> 10 passes 12 o'clock exactly at its middle vertex, which samples the top middle.
    Vertex2D v[4];
    uint16_t idx[6];
    int vertexCount = 0, indexCount = 0;
    gfx::BuildRadialFill(centre, size, 0.0f, 350, 10, kDrawRed, extent, v, idx, vertexCount, indexCount);
    EXPECT_NEAR(400.0f, v[2].x, 0.3f);
    EXPECT_NEAR(100.0f, v[2].y, 0.3f);
    EXPECT_NEAR(0.5f, v[2].u, 1e-3f);
    EXPECT_NEAR(0.0f, v[2].v, 1e-3f);
    // The image angle turns the picture: the top-middle texel now sits at 9 o'clock.
    gfx::BuildRadialFill(centre, size, 90.0f, 350, 10, kDrawRed, extent, v, idx, vertexCount, indexCount);
    EXPECT_NEAR(200.0f, v[2].x, 0.3f);
    EXPECT_NEAR(200.0f, v[2].y, 0.3f);
    EXPECT_NEAR(0.5f, v[2].u, 1e-3f);
    EXPECT_NEAR(0.0f, v[2].v, 1e-3f);
}

namespace {

struct StripFixture {
    math::SplineCache2D spline{0.0f, 16};
    explicit StripFixture(std::initializer_list<Vec2> points, int samples = 5)
    {
        spline.mode = 2;  // straight lines: predictable steps
        spline.samples = samples;
        for (const Vec2& p : points) spline.AddPoint(p);
    }
};

} // namespace

TEST_F(Draw2DTest, SplineStripWritesWholeStepsWithinTheBudgetAndCarriesTheTexturePhase)
{
    gfx::SetPixelOffsets(5, 6);
    FakeSurface surface(64, 128);  // a 64-pixel-wide band; v advances by 1 per 128 pixels
    // A horizontal path of 400 pixels in five steps of 80.
    StripFixture f({{0.1f, 0.5f}, {0.6f, 0.5f}});
    std::vector<Vertex2D> out(40);

    float endV = 99.0f;
    ASSERT_EQ(30, gfx::BuildSplineStrip(Vec2(0, 0), 1.0f, &f.spline, 0.0f, &surface, out.data(), 40, 0, -1, &endV));
    // v: 0 -> -0.625 -> -1.25, then wraps (+2) to 0.75 -> 0.125 -> -0.5 -> -1.125.
    EXPECT_NEAR(-1.125f, endV, 1e-5f);
    // First step: current edge at x 160, previous at x 80, 32 pixels either side of y 300.
    const float first[6][4] = {{165, 274, 0, -0.625f}, {165, 338, 1, -0.625f}, {85, 274, 0, 0},
                               {165, 338, 1, -0.625f}, {85, 338, 1, 0},       {85, 274, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(first[i][0], out[i].x, 1e-3f);
        EXPECT_NEAR(first[i][1], out[i].y, 1e-3f);
        EXPECT_NEAR(first[i][2], out[i].u, 1e-6f);
        EXPECT_NEAR(first[i][3], out[i].v, 1e-5f);
        EXPECT_EQ(0xFFFFFFFFu, out[i].color);
    }

    // A budget of 12 takes two steps and reports the phase after the second.
    ASSERT_EQ(12, gfx::BuildSplineStrip(Vec2(0, 0), 1.0f, &f.spline, 0.0f, &surface, out.data(), 12, 0, -1, &endV));
    EXPECT_NEAR(-1.25f, endV, 1e-5f);

    // A budget below one step writes nothing at all rather than past the caller's array.
    std::vector<Vertex2D> small(5);
    for (Vertex2D& v : small) v.x = -42.0f;
    ASSERT_EQ(0, gfx::BuildSplineStrip(Vec2(0, 0), 1.0f, &f.spline, 0.25f, &surface, small.data(), 5, 0, -1, &endV));
    EXPECT_EQ(0.25f, endV);
    for (const Vertex2D& v : small) EXPECT_EQ(-42.0f, v.x);

    // Nothing to draw without a spline, a surface or two points.
    StripFixture single({{0.1f, 0.5f}});
    EXPECT_EQ(0, gfx::BuildSplineStrip(Vec2(0, 0), 1.0f, nullptr, 0.0f, &surface, out.data(), 40, 0, -1));
    EXPECT_EQ(0, gfx::BuildSplineStrip(Vec2(0, 0), 1.0f, &f.spline, 0.0f, nullptr, out.data(), 40, 0, -1));
    EXPECT_EQ(0, gfx::BuildSplineStrip(Vec2(0, 0), 1.0f, &single.spline, 0.0f, &surface, out.data(), 40, 0, -1));
}

TEST_F(Draw2DTest, SplineStripRangeAndPaddedTexturesKeepNeighbouringStepsJoined)
{
    // 100 x 64 picture padded into a 128 x 128 texture: u reaches 100/128, v takes half the texture.
    FakeSurface padded(128, 128, 1.0f, 100, 64);
    StripFixture f({{0.1f, 0.5f}, {0.35f, 0.5f}, {0.6f, 0.5f}}, 4);
    std::vector<Vertex2D> out(64);

    struct Case {
        int first, last, vertices;
    };
    const Case cases[] = {{0, -1, 48}, {1, -1, 24}, {0, 1, 24}, {-3, 9, 48}, {5, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        const int n = gfx::BuildSplineStrip(Vec2(0, 0), 1.0f, &f.spline, 0.0f, &padded, out.data(), 64, c.first,
                                            c.last);
        ASSERT_EQ(c.vertices, n);
        if (n == 0) continue;
        // The first step's trailing edge has the band's full width too.
        EXPECT_NEAR(100.0f, out[4].y - out[2].y, 1e-3f);
        for (int step = 0; step < n / 6; ++step) {
            const Vertex2D* q = &out[6 * step];
            EXPECT_NEAR(100.0f / 128.0f, q[1].u, 1e-6f);
            if (step > 0) {
                // Both sides of the shared edge sample the same texel row (the running v may
                // have wrapped by a whole texture).
                const float seam = q[-6].v - q[2].v;
                EXPECT_NEAR(std::round(seam), seam, 1e-5f) << step;
            }
        }
    }
    // 50-pixel steps over a 64-pixel picture, scaled by its half share of the texture height.
    EXPECT_NEAR(0.5f * (-50.0f / 64.0f), out[0].v, 1e-5f);
}

TEST_F(Draw2DTest, RotateAspectAndSnapToPixelWorkInPixels)
{
    gfx::SetScreenSize(800, 400);
    Vec2 v{0.1f, 0.0f};  // 80 pixels to the right
    gfx::RotateAspect(v, 1.5707963f);
    EXPECT_NEAR(0.0f, v.x, 1e-6f);
    EXPECT_NEAR(0.2f, v.y, 1e-6f);  // 80 pixels down

    gfx::SetScreenSize(800, 600);
    Vec2 p{10.48f / 800.0f, 300.54f / 600.0f};
    gfx::SnapToPixel(p);
    EXPECT_FLOAT_EQ(10.0f / 800.0f, p.x);
    EXPECT_FLOAT_EQ(301.0f / 600.0f, p.y);
}

TEST(Draw2DFit, AspectFitScalesHorizontallyOnlyWhenTheAspectsDiffer)
{
    struct Case {
        const char* name;
        uint32_t a, b, c, d;
        bool hasPosition, hasSize;
        float position, size;
        bool result;
        float newPosition, newSize;
    };
    const Case cases[] = {
        {"4:3 on 16:9", 4, 3, 16, 9, true, true, 0.0f, 1.0f, true, 0.125f, 0.75f},
        {"centre stays centred", 4, 3, 16, 9, true, false, 0.5f, 0.0f, true, 0.5f, 0.0f},
        {"equal sizes", 16, 9, 16, 9, true, true, 0.0f, 1.0f, false, 0.0f, 1.0f},
        {"same aspect", 8, 6, 4, 3, true, true, 0.0f, 1.0f, false, 0.0f, 1.0f},
        {"zero size", 0, 3, 16, 9, true, true, 0.0f, 1.0f, false, 0.0f, 1.0f},
        {"nothing to write", 4, 3, 16, 9, false, false, 0.0f, 1.0f, false, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float position = c.position, size = c.size;
        EXPECT_EQ(c.result, gfx::AspectFit(c.a, c.b, c.c, c.d, c.hasPosition ? &position : nullptr,
                                           c.hasSize ? &size : nullptr, 0.01f));
        EXPECT_NEAR(c.newPosition, position, 1e-6f);
        EXPECT_NEAR(c.newSize, size, 1e-6f);
    }

    Vec2 position{0.0f, 0.3f}, size{1.0f, 0.4f};
    EXPECT_TRUE(gfx::AspectFitQuad(4, 3, 16, 9, position, size, 0.01f));
    EXPECT_NEAR(0.125f, position.x, 1e-6f);
    EXPECT_NEAR(0.75f, size.x, 1e-6f);
    EXPECT_EQ(0.3f, position.y);
    EXPECT_EQ(0.4f, size.y);
    EXPECT_FALSE(gfx::AspectFitQuad(16, 9, 16, 9, position, size, 0.01f));
    EXPECT_NEAR(0.125f, position.x, 1e-6f);
}

TEST(Draw2DCopy, CopyRowsHonoursThePitchAndRefusesShortRows)
{
    // Three 4-byte pixels per row, two rows.
    std::vector<uint8_t> source(24);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        uint32_t pitch;
        bool result;
    };
    for (const Case& c : {Case{12, true}, Case{16, true}, Case{8, false}}) {
        SCOPED_TRACE(c.pitch);
        std::vector<uint8_t> dest(40, 0xEE);
        EXPECT_EQ(c.result, gfx::CopyRows(dest.data(), source.data(), 3, 2, c.pitch, 4));
        for (uint32_t row = 0; row < 2; ++row) {
            for (uint32_t i = 0; i < c.pitch; ++i) {
                const uint8_t expected = (c.result && i < 12) ? source[row * 12 + i] : 0xEE;
                EXPECT_EQ(expected, dest[row * c.pitch + i]) << row << ":" << i;
            }
        }
        EXPECT_EQ(0xEE, dest[2 * c.pitch]);
    }
}
