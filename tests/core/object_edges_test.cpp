/*
 * Checks the outlines that ObjectEdge builds around a shape, either straight from a rectangle or
 * by probing the shape's hit test with scanlines, rays or cell tracing. Shapes work in absolute
 * coordinates, while outline points are relative to the shape's position, so tests add or subtract
 * that position when comparing. Steps and offsets are given in pixels and turned into coordinates
 * through the screen metrics, except that the radial kinds read the step as degrees between rays.
 * The fixture sets those metrics before a test and resets them after it. Small shapes defined here
 * supply circles, misses and full hits.
 */
#include "core/object_edges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <utility>

#include "core/math_vector.h"
#include "core/random.h"

using math::ObjectEdge;
using math::Vec2;

namespace {

// A shape whose hit test is any function of the absolute point; counts its hit tests.
class LambdaShape : public math::ObjectEdgeBase {
public:
    // The hit function is stored apart from the box, so a test can pair a box with a shape that
    // fills it, partly fills it or misses it entirely.
    LambdaShape(Vec2 position, Vec2 size, std::function<bool(const Vec2&)> hit)
        : position_(position), size_(size), hit_(std::move(hit))
    {
    }
    bool HitTest(const Vec2& point) override
    {
        ++calls;
        return hit_(point);
    }
    Vec2 GetPosition() const override { return position_; }
    Vec2 GetSize() const override { return size_; }

    int calls = 0;

private:
    Vec2 position_, size_;
    std::function<bool(const Vec2&)> hit_;
};

// Centres the circle in its box. The lambda holds centre and radius by value, so the returned
// shape does not depend on this call's locals. A point exactly on the radius counts as a hit.
LambdaShape Circle(Vec2 position, Vec2 size, float radius)
{
    const Vec2 centre = position + size / 2.0f;
    return LambdaShape(position, size, [centre, radius](const Vec2& p) { return (p - centre).Length() <= radius; });
}

// Has a normal box but no hits, which drives the builders into their fallback paths.
LambdaShape Never(Vec2 position, Vec2 size)
{
    return LambdaShape(position, size, [](const Vec2&) { return false; });
}

// The bounds are the box of the points, whatever the method.
void ExpectBoundsMatchPoints(const ObjectEdge& edge)
{
    // A fatal failure here leaves this helper only; the calling test carries on, so tests that
    // index into the points check the count themselves.
    ASSERT_FALSE(edge.GetPoints().empty());
    Vec2 lo = edge.GetPoints().front(), hi = lo;
    for (const Vec2& p : edge.GetPoints()) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    EXPECT_FLOAT_EQ(edge.GetMin().x, lo.x);
    EXPECT_FLOAT_EQ(edge.GetMin().y, lo.y);
    EXPECT_FLOAT_EQ(edge.GetMax().x, hi.x);
    EXPECT_FLOAT_EQ(edge.GetMax().y, hi.y);
}

// On a 1000 x 500 screen one pixel is 0.001 across and 0.002 down. The unequal sizes expose a
// mix-up of the two axes. Tests that measure distances from a centre switch to 1000 x 1000, where
// a pixel has the same length both ways.
class ObjectEdgeTest : public ::testing::Test {
protected:
    void SetUp() override { math::SetScreenMetrics(1000, 500); }
    void TearDown() override { math::ResetScreenMetricsForTests(); }
};

TEST_F(ObjectEdgeTest, RectangleWalksTheGrownBorderClockwiseFromTheTopLeft)
{
    ObjectEdge edge;
    edge.BuildFromRect({0.1f, 0.1f}, {0.2f, 0.1f}, 10.0f, 0.0f, false);
    const auto& pts = edge.GetPoints();
    ASSERT_GE(pts.size(), 4u);
    EXPECT_NEAR(pts[0].x, 0.0f, 1e-6f);
    // The border starts one pixel above the box, 1 / 500 = 0.002. The next point is ten pixels
    // further down: -0.002 + 10 / 500 = 0.018.
    EXPECT_NEAR(pts[0].y, -0.002f, 1e-6f);
    EXPECT_NEAR(pts[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(pts[1].y, 0.018f, 1e-6f);
    ExpectBoundsMatchPoints(edge);

    // Every point on the border of the rectangle grown by one pixel at the top and bottom, and
    // the four sides visited in order: left, bottom, right, top.
    const float top = -0.002f, bottom = 0.102f, left = 0.0f, right = 0.2f;
    int side = 0;
    for (const Vec2& p : pts) {
        // Each side includes the corner where it starts and excludes the one where it ends, so a
        // corner belongs to one side. The bottom left corner fails the first test on y and falls
        // to side 1. A value of -1 means the point is off the border.
        int s = -1;
        if (std::fabs(p.x - left) < 1e-5f && p.y < bottom - 1e-5f) s = 0;
        else if (std::fabs(p.y - bottom) < 1e-5f && p.x < right - 1e-5f) s = 1;
        else if (std::fabs(p.x - right) < 1e-5f && p.y > top + 1e-5f) s = 2;
        else if (std::fabs(p.y - top) < 1e-5f && p.x > left + 1e-5f) s = 3;
        ASSERT_NE(s, -1) << p.x << ", " << p.y;
        ASSERT_GE(s, side) << "sides out of order at " << p.x << ", " << p.y;
        side = s;
    }
    // The side number may not fall during the walk, so ending on 3 shows that it reached the top.
    EXPECT_EQ(side, 3);

    // The offset widens the sides only; the top and bottom keep their single pixel.
    edge.BuildFromRect({0.1f, 0.1f}, {0.2f, 0.1f}, 10.0f, 5.0f, false);
    // Five pixels across are 5 / 1000 = 0.005, so x runs from -0.005 to 0.2 + 0.005 = 0.205.
    EXPECT_NEAR(edge.GetMin().x, -0.005f, 1e-6f);
    EXPECT_NEAR(edge.GetMax().x, 0.205f, 1e-6f);
    EXPECT_NEAR(edge.GetMin().y, -0.002f, 1e-6f);
    EXPECT_NEAR(edge.GetMax().y, 0.102f, 1e-6f);
}

// Here a positive offset shrinks the outline, the reverse of BuildFromRect, where it widens the
// sides. Offset 4 is 4 / 1000 = 0.004 across and 4 / 500 = 0.008 down, so the largest x becomes
// 0.3 - 0.004 = 0.296.
TEST_F(ObjectEdgeTest, ScanlinesOfARectangleFollowItsSidesAndOffsetsMoveThemInward)
{
    const Vec2 pos{0.2f, 0.2f}, size{0.3f, 0.2f};
    struct Case {
        float offset;
        float inX, inY;  // how far every point lies inside the rectangle
    } cases[] = {{0.0f, 0.0f, 0.0f}, {4.0f, 0.004f, 0.008f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        ObjEdgeRect rect(pos, size);
        ObjectEdge edge;
        edge.Build(rect, 10.0f, c.offset, false, ObjectEdge::KIND_SCANLINES);
        ExpectBoundsMatchPoints(edge);
        EXPECT_NEAR(edge.GetMin().x, c.inX, 1e-5f);
        EXPECT_NEAR(edge.GetMin().y, c.inY, 1e-5f);
        EXPECT_NEAR(edge.GetMax().x, size.x - c.inX, 1e-5f);
        EXPECT_NEAR(edge.GetMax().y, size.y - c.inY, 1e-5f);
        // Each point lies on one side of the inset rectangle.
        for (const Vec2& p : edge.GetPoints()) {
            // Taken alone this would accept a point on the extension of a side; the bounds checks
            // above rule that out, so together they pin the points to the inset border.
            const bool onSide = std::fabs(p.x - c.inX) < 1e-5f || std::fabs(p.x - (size.x - c.inX)) < 1e-5f ||
                                std::fabs(p.y - c.inY) < 1e-5f || std::fabs(p.y - (size.y - c.inY)) < 1e-5f;
            EXPECT_TRUE(onSide) << p.x << ", " << p.y;
        }
        // Down the left side first.
        const auto& pts = edge.GetPoints();
        EXPECT_NEAR(pts[0].x, c.inX, 1e-5f);
        EXPECT_LT(pts[0].y, pts[1].y);
    }
}

TEST_F(ObjectEdgeTest, EveryMethodOutlinesACircle)
{
    math::SetScreenMetrics(1000, 1000);
    const Vec2 pos{0.2f, 0.3f}, size{0.4f, 0.4f};
    const Vec2 centre = pos + size / 2.0f;
    // A pixel is 0.001 in both directions here, so five of them make 0.005, the unit for the
    // tolerances below.
    const float radius = 0.15f, s = 0.005f;  // step 5 pixels
    struct Case {
        int kind;
        bool midpoint;
        // The limits depend on the method. Plain scanlines and tracing keep points that were hit,
        // so they lie on or inside the circle, while plain rays end on or just beyond it. With
        // midpoint set, the allowed range reaches to both sides of the radius.
        float lo, hi;  // distance of every point from the centre
    } cases[] = {
        {ObjectEdge::KIND_SCANLINES, false, radius - s, radius},
        {ObjectEdge::KIND_SCANLINES, true, radius - s, radius + s},
        {ObjectEdge::KIND_RADIAL, false, radius, radius + s},
        {ObjectEdge::KIND_RADIAL, true, radius - s / 2.0f, radius + s / 2.0f},
        {ObjectEdge::KIND_TRACED, false, radius - 2.0f * s, radius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " midpoint " << c.midpoint);
        LambdaShape circle = Circle(pos, size, radius);
        ObjectEdge edge;
        edge.Build(circle, 5.0f, 0.0f, c.midpoint, c.kind);
        // For rays the same argument is an angle: 5 degrees gives 360 / 5 = 72 points, about 0.013
        // apart on this circle and well under the 0.05 limit for a jump.
        ASSERT_GT(edge.GetCount(), 20u);
        ExpectBoundsMatchPoints(edge);
        for (const Vec2& p : edge.GetPoints()) {
            // Points are relative to the shape, so the position is added back before measuring
            // from the absolute centre.
            const float d = (pos + p - centre).Length();
            EXPECT_GE(d, c.lo - 1e-4f);
            EXPECT_LE(d, c.hi + 1e-4f);
        }
        // One walk round without jumps, closing where it began.
        const auto& pts = edge.GetPoints();
        for (size_t i = 0; i < pts.size(); ++i) {
            // The modulo pairs the last point with the first, so a gap at the closing seam fails
            // as well.
            const Vec2 next = pts[(i + 1) % pts.size()];
            EXPECT_LT((next - pts[i]).Length(), 0.05f) << "after point " << i;
        }
        // The outline goes round: its box is close to the circle's.
        EXPECT_NEAR(edge.GetMax().x - edge.GetMin().x, 2.0f * radius, 3.0f * s);
        EXPECT_NEAR(edge.GetMax().y - edge.GetMin().y, 2.0f * radius, 3.0f * s);
    }
}

TEST_F(ObjectEdgeTest, TracedOutlineIsAChainOfNeighbouringCells)
{
    math::SetScreenMetrics(1000, 1000);
    const float s = 0.01f;  // step 10 pixels
    LambdaShape circle = Circle({0.0f, 0.0f}, {0.5f, 0.5f}, 0.2f);
    ObjectEdge edge;
    edge.Build(circle, 10.0f, 0.0f, false, ObjectEdge::KIND_TRACED);
    const auto& pts = edge.GetPoints();
    ASSERT_GT(pts.size(), 60u);
    // Starts at the left edge of the middle row.
    EXPECT_NEAR(pts[0].y, 0.25f, 1e-5f);
    // The circle's leftmost point is 0.25 - 0.2 = 0.05; the cell found there may be off by up to
    // one step.
    EXPECT_NEAR(pts[0].x, 0.05f, s);
    std::set<std::pair<int, int>> cells;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Rounding to cell numbers removes float noise, so that two visits to one cell compare
        // equal in the set.
        const int col = static_cast<int>(std::lround(pts[i].x / s)), row = static_cast<int>(std::lround(pts[i].y / s));
        cells.insert({col, row});
        if (i == 0) continue;
        // One step at most on each axis, which allows diagonal neighbours but no gap.
        EXPECT_LE(std::fabs(pts[i].x - pts[i - 1].x), s + 1e-5f) << i;
        EXPECT_LE(std::fabs(pts[i].y - pts[i - 1].y), s + 1e-5f) << i;
    }
    // Once round, nearly without repeats, ending next to where it began.
    EXPECT_GT(cells.size(), pts.size() * 9 / 10);
    // The two differences are added, so a diagonal gap of one cell, 0.01 + 0.01, still passes.
    EXPECT_LE(std::fabs(pts.back().x - pts[0].x) + std::fabs(pts.back().y - pts[0].y), 2.0f * s + 1e-5f);

    // A block of 3 x 3 cells: its eight border cells once each, down the left side first.
    ObjEdgeRect block({0.5f, 0.5f}, {0.025f, 0.025f});
    ObjectEdge small;
    small.Build(block, 10.0f, 0.0f, false, ObjectEdge::KIND_TRACED);
    const int expected[8][2] = {{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}};
    ASSERT_EQ(small.GetCount(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(small.GetPoints()[i].x, expected[i][0] * s, 1e-6f) << i;
        EXPECT_NEAR(small.GetPoints()[i].y, expected[i][1] * s, 1e-6f) << i;
    }

    // A positive offset pushes the cells out from the centre.
    ObjectEdge pushed;
    pushed.Build(circle, 10.0f, 20.0f, false, ObjectEdge::KIND_TRACED);
    // The offset moves the finished cells without changing which are found, so points with the
    // same index can be compared. Twenty pixels are 20 / 1000 = 0.02.
    ASSERT_EQ(pushed.GetCount(), edge.GetCount());
    const Vec2 centre{0.25f, 0.25f};
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR((pushed.GetPoints()[i] - centre).Length(), (pts[i] - centre).Length() + 0.02f, 1e-5f);
    }
}

// Without a single hit the methods differ: scanlines fall back to the rectangle outline, tracing
// gives no points, and rays run to a fixed length.
TEST_F(ObjectEdgeTest, AShapeThatIsNeverHit)
{
    const Vec2 pos{0.3f, 0.3f}, size{0.2f, 0.1f};

    LambdaShape none = Never(pos, size);
    ObjectEdge scan, rect;
    // Step, offset and midpoint match the call below, since the fallback has to give the same
    // points as BuildFromRect with those arguments.
    scan.Build(none, 10.0f, 2.0f, true, ObjectEdge::KIND_SCANLINES);
    rect.BuildFromRect(pos, size, 10.0f, 2.0f, true);
    ASSERT_FALSE(rect.GetPoints().empty());
    ASSERT_EQ(scan.GetCount(), rect.GetCount());
    for (size_t i = 0; i < rect.GetCount(); ++i) {
        EXPECT_FLOAT_EQ(scan.GetPoints()[i].x, rect.GetPoints()[i].x);
        EXPECT_FLOAT_EQ(scan.GetPoints()[i].y, rect.GetPoints()[i].y);
    }

    ObjectEdge traced;
    traced.Build(none, 10.0f, 0.0f, false, ObjectEdge::KIND_TRACED);
    EXPECT_EQ(traced.GetCount(), 0u);
    // With no points to choose from, the result is the zero vector.
    EXPECT_FLOAT_EQ(traced.GetRandomPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(traced.GetRandomPoint().y, 0.0f);

    // Each ray ends at distance 1 from the centre.
    ObjectEdge radial;
    // The offset of 5 and the midpoint flag are set on purpose: neither may shift the end of a ray
    // that met nothing.
    radial.Build(none, 90.0f, 5.0f, true, ObjectEdge::KIND_RADIAL);
    ASSERT_EQ(radial.GetCount(), 4u);
    const Vec2 centre = pos + size / 2.0f;
    for (int i = 0; i < 4; ++i) {
        // The direction has length 1 and starts at the absolute centre; subtracting the position
        // makes it relative like the outline.
        const Vec2 expected = centre + math::DirectionFromAngle(90.0f * static_cast<float>(i)) - pos;
        EXPECT_NEAR(radial.GetPoints()[i].x, expected.x, 1e-5f);
        EXPECT_NEAR(radial.GetPoints()[i].y, expected.y, 1e-5f);
    }
}

// The step becomes a whole number of degrees and is at least 1, otherwise the loop over the angles
// could stand still. 45.5 gives 8 rays, as 45 does; zero, negative and NaN steps give one ray per
// degree. For 400 and infinity the ray at angle 0 is the only one below 360.
TEST_F(ObjectEdgeTest, RadialAngleStepIsWholeDegreesAndAlwaysFinishes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float step;
        size_t rays;
    } cases[] = {{90.0f, 4}, {45.5f, 8}, {0.5f, 360}, {0.0f, 360}, {-30.0f, 360}, {nan, 360}, {400.0f, 1}, {inf, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        LambdaShape circle = Circle({0.0f, 0.0f}, {0.5f, 0.5f}, 0.2f);
        ObjectEdge edge;
        edge.Build(circle, c.step, 0.0f, false, ObjectEdge::KIND_RADIAL_ALT);
        EXPECT_EQ(edge.GetCount(), c.rays);
    }
}

TEST_F(ObjectEdgeTest, RadialOffsetMovesOutwardAndTheWalkStopsAtTheBounds)
{
    math::SetScreenMetrics(1000, 1000);
    // A shape hit everywhere: each walk must stop where the box ends.
    const Vec2 centre{0.1f, 0.1f};  // relative to the position
    // The hit test gives no reason to stop, so the box must end the walk. Its half size is 0.1,
    // which straight rays pass by no more than one pixel, 0.001.
    LambdaShape everywhere({0.4f, 0.4f}, {0.2f, 0.2f}, [](const Vec2&) { return true; });
    ObjectEdge edge, out;
    edge.Build(everywhere, 1.0f, 0.0f, false, ObjectEdge::KIND_RADIAL);
    out.Build(everywhere, 1.0f, 10.0f, false, ObjectEdge::KIND_RADIAL);
    ASSERT_EQ(edge.GetCount(), 360u);
    ASSERT_EQ(out.GetCount(), 360u);
    // With a step of one degree the index equals the angle, so these four are the rays along the
    // axes.
    for (size_t angle : {0u, 90u, 180u, 270u}) {
        const float d = (edge.GetPoints()[angle] - centre).Length();
        EXPECT_GT(d, 0.1f) << angle;
        EXPECT_LE(d, 0.101f + 1e-5f) << angle;
    }
    for (size_t i = 0; i < 360; ++i) {
        const float d0 = (edge.GetPoints()[i] - centre).Length();
        const float d1 = (out.GetPoints()[i] - centre).Length();
        // The longest rays go to the corners: 0.1 times the square root of 2 is about 0.1414, plus
        // one pixel.
        EXPECT_LE(d0, 0.1415f + 0.001f) << i;
        // Ten pixels are 0.01, and for rays a positive offset points away from the centre, unlike
        // for scanlines.
        EXPECT_NEAR(d1 - d0, 0.01f, 1e-5f) << i;
    }
}

// An unknown kind is not an error; the result must match a scanline build with the same arguments,
// point by point.
TEST_F(ObjectEdgeTest, KindsOutsideTheListAreScanlines)
{
    LambdaShape circle = Circle({0.1f, 0.1f}, {0.4f, 0.4f}, 0.15f);
    ObjectEdge reference;
    reference.Build(circle, 8.0f, 1.0f, true, ObjectEdge::KIND_SCANLINES);
    for (int kind : {-1, 5, 99}) {
        ObjectEdge edge;
        edge.Build(circle, 8.0f, 1.0f, true, kind);
        ASSERT_EQ(edge.GetCount(), reference.GetCount()) << kind;
        for (size_t i = 0; i < edge.GetCount(); ++i) {
            EXPECT_FLOAT_EQ(edge.GetPoints()[i].x, reference.GetPoints()[i].x);
            EXPECT_FLOAT_EQ(edge.GetPoints()[i].y, reference.GetPoints()[i].y);
        }
    }
}

TEST_F(ObjectEdgeTest, RebuildingStartsAfreshAndRandomPointsComeFromTheOutline)
{
    ObjectEdge edge;
    edge.BuildFromRect({0.0f, 0.0f}, {0.5f, 0.5f}, 10.0f, 0.0f, false);
    edge.BuildFromRect({0.1f, 0.1f}, {0.05f, 0.05f}, 10.0f, 0.0f, false);
    ExpectBoundsMatchPoints(edge);
    // The first outline reached about 0.5, so points or bounds left over from it would break this
    // limit.
    EXPECT_LT(edge.GetMax().x, 0.06f);

    // A fixed seed makes the 200 draws repeatable.
    num::SeedRand15(7);
    std::set<size_t> picked;
    for (int i = 0; i < 200; ++i) {
        const Vec2 p = edge.GetRandomPoint();
        // The count serves as "not found". Exact float comparison works because a picked point is
        // an unchanged copy of an outline point.
        size_t index = edge.GetCount();
        for (size_t j = 0; j < edge.GetCount(); ++j) {
            if (edge.GetPoints()[j].x == p.x && edge.GetPoints()[j].y == p.y) index = j;
        }
        ASSERT_LT(index, edge.GetCount());
        picked.insert(index);
    }
    EXPECT_GT(picked.size(), 1u);
}

// Needs no fixture, as neither the hit test nor OffsetPoint is given anything in pixels. The
// rectangle spans 0.1 to 0.4 and 0.2 to 0.6 with its borders included, and IsOutsideBounds must
// give the opposite answer to HitTest.
TEST(ObjectEdgeShapes, BordersAndOffsets)
{
    ObjEdgeRect rect({0.1f, 0.2f}, {0.3f, 0.4f});
    struct HitCase {
        Vec2 p;
        bool inside;
    } hits[] = {{{0.1f, 0.2f}, true},   {{0.4f, 0.6f}, true},   {{0.25f, 0.4f}, true},
                {{0.099f, 0.3f}, false}, {{0.2f, 0.601f}, false}, {{0.401f, 0.3f}, false}};
    for (const HitCase& c : hits) {
        EXPECT_EQ(rect.HitTest(c.p), c.inside) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(rect.IsOutsideBounds(c.p), !c.inside) << c.p.x << ", " << c.p.y;
    }

    // The point moves along the line from the centre by the offset, outward when positive. For 3,
    // 4 the distance is 5, so -5 brings it to the centre. A point on the centre has no direction
    // and comes back unchanged.
    struct OffsetCase {
        Vec2 point, centre;
        float offset;
        Vec2 expected;
    } offsets[] = {
        {{1.0f, 0.0f}, {0.0f, 0.0f}, 0.5f, {1.5f, 0.0f}},
        {{0.0f, -2.0f}, {0.0f, 0.0f}, 1.0f, {0.0f, -3.0f}},
        {{3.0f, 4.0f}, {0.0f, 0.0f}, -5.0f, {0.0f, 0.0f}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, 2.0f, {0.5f, 0.5f}},  // on the centre
        {{0.7f, 0.1f}, {0.5f, 0.5f}, 0.0f, {0.7f, 0.1f}},
    };
    for (const OffsetCase& c : offsets) {
        const Vec2 r = ObjectEdge::OffsetPoint(c.point, c.centre, c.offset);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
    }
}

} // namespace
