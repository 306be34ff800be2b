/*
 * Exercises a 2D spline that caches segment lengths: curve evaluation, measuring, lookup by
 * distance, editing, picking and drawing hooks. Points enter through AddPoint or Insert, and
 * GetLength stores each segment's length on the point that starts it. Distance lookups and
 * projections depend on those lengths, so an edit must cause the affected ones to be measured
 * again. Modes 0 and 1 give the same smooth curve, while mode 2 joins the points with straight
 * lines and makes exact results easy to work out. The tests set the mode before adding points or
 * measuring.
 */
#include "core/math_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using math::SplineCache2D;
using math::Vec2;

namespace {

constexpr float kPi = 3.14159265f;

// Compares by component, so the error may reach the tolerance in x and y separately. A tolerance
// of 0 demands exact equality.
void ExpectSplineVecNear(const Vec2& expected, const Vec2& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

void AddPoints(SplineCache2D& s, const std::vector<Vec2>& points)
{
    // Goes through AddPoint, so the spline's point limit applies and surplus points would be
    // dropped.
    for (const Vec2& p : points) s.AddPoint(p);
}

// n + 1 points on the unit quarter circle from (1, 0) to (0, 1).
std::vector<Vec2> QuarterCircle(int n)
{
    std::vector<Vec2> points;
    for (int i = 0; i <= n; ++i) {
        // Dividing by n puts the last point at a quarter turn. The points are equally spaced in
        // angle, so the chords between neighbours have equal length.
        float a = 0.5f * kPi * float(i) / float(n);
        points.push_back({std::cos(a), std::sin(a)});
    }
    return points;
}

TEST(SplineCurve, HermiteAndCatmullRomAreOneCurve)
{
    // Uneven points with a bend, so that a smooth curve and a straight line give clearly different
    // results. The segment runs from p1 at t = 0 to p2 at t = 1, while p0 and p3 only shape it.
    const Vec2 p0{-1, 2}, p1{0, 0}, p2{3, 1}, p3{4, -2};
    for (float t : {0.0f, 0.1f, 0.33f, 0.5f, 0.8f, 1.0f}) {
        Vec2 a = math::SplineSegmentPoint(0, p0, p1, p2, p3, t);
        Vec2 b = math::SplineSegmentPoint(1, p0, p1, p2, p3, t);
        ExpectSplineVecNear(a, b, 1e-5f);
        ExpectSplineVecNear(p1 + (p2 - p1) * t, math::SplineSegmentPoint(2, p0, p1, p2, p3, t), 1e-6f);
        // An unknown mode falls back to the straight line.
        ExpectSplineVecNear(p1 + (p2 - p1) * t, math::SplineSegmentPoint(7, p0, p1, p2, p3, t), 1e-6f);
    }
    ExpectSplineVecNear(p1, math::SplineSegmentPoint(0, p0, p1, p2, p3, 0), 1e-6f);
    ExpectSplineVecNear(p2, math::SplineSegmentPoint(0, p0, p1, p2, p3, 1), 1e-6f);
}

TEST(SplineLength, StraightLinesMeasureTheirLengthInEveryMode)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // The constructor takes the spacing and then the largest number of points.
        SplineCache2D two(0, 10);
        two.mode = mode;
        AddPoints(two, {{0, 0}, {1, 0}});
        EXPECT_NEAR(1.0f, two.GetLength(), 1e-5f);

        // Evenly spaced points on a line: the curve is the line itself.
        SplineCache2D diagonal(0, 10);
        diagonal.mode = mode;
        AddPoints(diagonal, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        EXPECT_NEAR(3.0f * std::sqrt(2.0f), diagonal.GetLength(), 1e-4f);
        // Distance mode 2 reads the distance as a fraction of the total length, so 0.5 is the
        // middle of the diagonal at (1.5, 1.5).
        ExpectSplineVecNear({1.5f, 1.5f}, diagonal.GetPointAtDistance(0.5f, 2), 1e-3f);
    }
}

TEST(SplineLength, QuarterCircle)
{
    const int n = 8;
    SplineCache2D curve(0, 100);
    AddPoints(curve, QuarterCircle(n));
    // The smooth curve only approximates the circle, and its length is approximate too, hence the
    // wider tolerance than for straight lines.
    EXPECT_NEAR(0.5f * kPi, curve.GetLength(), 2e-3f);
    // Half way along is the 45 degree point.
    ExpectSplineVecNear({std::sqrt(0.5f), std::sqrt(0.5f)}, curve.GetPointAtDistance(0.25f * kPi, 0), 2e-3f);

    SplineCache2D chords(0, 100);
    chords.mode = 2;
    AddPoints(chords, QuarterCircle(n));
    // A chord over an angle a is 2 * sin(a / 2) long. Here a is a quarter turn divided by n, so a
    // / 2 is 0.25 * pi / n. For n = 8 the sum is about 1.5683, just under the arc's 1.5708.
    EXPECT_NEAR(2.0f * n * std::sin(0.25f * kPi / n), chords.GetLength(), 1e-5f);
    // A length belongs to the segment that starts at the point. The last point starts none, so the
    // loop ends one short.
    for (int i = 0; i + 1 < chords.GetCount(); ++i) {
        EXPECT_NEAR(2.0f * std::sin(0.25f * kPi / n), chords.GetPoint(i)->length, 1e-5f);
    }
}

TEST(SplineLength, FewPointsAndYScale)
{
    SplineCache2D empty(0, 10);
    EXPECT_EQ(0.0f, empty.GetLength());
    SplineCache2D one(0, 10);
    // The point lies away from the origin on purpose. Without a segment, lookups return (0, 0) and
    // not the position of the only point.
    one.AddPoint({0.3f, 0.4f});
    EXPECT_EQ(0.0f, one.GetLength());
    ExpectSplineVecNear({0, 0}, one.GetPointAtDistance(0.5f), 0);
    ExpectSplineVecNear({0, 0}, one.GetPointOnSegment(0, 0.5f), 0);

    SplineCache2D scaled(0, 10);
    // Measuring divides y by the scale, so a vertical step of 1 counts as 1 / 2 = 0.5.
    scaled.yScale = 2.0f;
    AddPoints(scaled, {{0, 0}, {0, 1}});
    EXPECT_NEAR(0.5f, scaled.GetLength(), 1e-5f);
}

TEST(SplineDistance, PointsAlongAStraightSpline)
{
    SplineCache2D s(0, 10);
    s.mode = 2;
    AddPoints(s, {{0, 0}, {1, 0}, {3, 0}});
    // The segments are 1 and 2 long, 3 in total. Mode 0 takes an absolute distance and mode 2 a
    // fraction, so 0.75 gives 2.25. In mode 1 the part after the point is a distance, not a share
    // of the segment: 1.9 is 0.9 beyond x = 1, not 90 percent of the way to 3. Values past either
    // end stop at the end point.
    struct Case {
        float distance;
        int distanceMode;
        Vec2 expected;
    } cases[] = {
        {0.25f, 0, {0.25f, 0}}, {5, 0, {3, 0}},      {-1, 0, {0, 0}},      {1.5f, 0, {1.5f, 0}},
        {0.5f, 2, {1.5f, 0}},   {1, 2, {3, 0}},      {0.75f, 2, {2.25f, 0}},
        // Index plus a distance into that segment.
        {1.5f, 1, {1.5f, 0}},   {0.25f, 1, {0.25f, 0}}, {1.9f, 1, {1.9f, 0}}, {2.0f, 1, {3, 0}},
        {7, 1, {3, 0}},
    };
    for (const Case& c : cases) {
        // A fresh spline each time, so no case leans on lengths another one measured.
        SplineCache2D fresh(0, 10);
        fresh.mode = 2;
        AddPoints(fresh, {{0, 0}, {1, 0}, {3, 0}});
        ExpectSplineVecNear(c.expected, fresh.GetPointAtDistance(c.distance, c.distanceMode), 1e-5f);
        // The shared spline answers the same query from lengths it already holds, so measured and
        // cached results are both covered.
        ExpectSplineVecNear(c.expected, s.GetPointAtDistance(c.distance, c.distanceMode), 1e-5f);
    }

    // Both arguments are limited: t stays within its own segment, so 1.5 on segment 0 stops at (1,
    // 0) and does not run into the next. A negative index gives the first point and the last
    // point's index gives the last point.
    struct OnSegment {
        int index;
        float t;
        Vec2 expected;
    } segments[] = {
        {-1, 0.5f, {0, 0}}, {0, -0.5f, {0, 0}}, {0, 1.5f, {1, 0}}, {1, 0.5f, {2, 0}}, {2, 0.5f, {3, 0}},
    };
    for (const OnSegment& c : segments) ExpectSplineVecNear(c.expected, s.GetPointOnSegment(c.index, c.t), 1e-6f);
}

TEST(SplineDistance, CoincidentPointsStayFinite)
{
    SplineCache2D s(0, 10);
    s.mode = 2;
    // The repeated point creates segment 1 with length 0, where dividing by the length would give
    // NaN or infinity.
    AddPoints(s, {{0, 0}, {1, 0}, {1, 0}, {2, 0}});
    EXPECT_NEAR(2.0f, s.GetLength(), 1e-6f);
    // Mode 1 asks for 0.5 into the empty segment and gets its only position. Mode 0 passes over it
    // and goes 0.5 into segment 2.
    ExpectSplineVecNear({1, 0}, s.GetPointAtDistance(1.5f, 1), 0);
    ExpectSplineVecNear({1.5f, 0}, s.GetPointAtDistance(1.5f, 0), 1e-6f);

    int index = -1;
    Vec2 point;
    // Projecting onto the empty segment must neither fail nor win: the position is above the
    // middle of segment 2. The distance along is 1 + 0 + 0.5 = 1.5.
    ASSERT_TRUE(s.NearestOnSegment({1.5f, 0.01f}, index, point));
    EXPECT_EQ(2, index);
    float distance = -1;
    ASSERT_TRUE(s.FindNearestDistance({1.5f, 0.01f}, distance));
    EXPECT_NEAR(1.5f, distance, 1e-5f);
}

// Cached lengths must always equal those of a spline built from scratch with the same
// points, whatever edit came before.
TEST(SplineEdit, CachedLengthsFollowEveryEdit)
{
    // A smooth segment depends on four points, so moving point 2 changes the lengths of segments 0
    // to 3; with straight lines only 1 and 2 change. An edit that renews too few lengths leaves a
    // stale one behind, and edits at the ends reach fewer segments.
    const std::vector<Vec2> start = {{0, 0}, {1, 0.5f}, {2, -0.5f}, {3, 1}, {4, 0}, {5, 2}};
    struct Case {
        const char* what;
        std::function<void(SplineCache2D&)> edit;
    } cases[] = {
        {"move an inner point", [](SplineCache2D& s) { s.SetPoint(2, {2, 3}); }},
        {"move the first point", [](SplineCache2D& s) { s.SetPoint(0, {-1, 1}); }},
        {"move the last point", [](SplineCache2D& s) { s.SetPoint(5, {7, -3}); }},
        {"insert inside", [](SplineCache2D& s) { s.Insert(3, {2.5f, 4}); }},
        {"insert at the front", [](SplineCache2D& s) { s.Insert(0, {-2, 0}); }},
        {"append", [](SplineCache2D& s) { s.AddPoint({6, -4}); }},
        {"append with a bad index", [](SplineCache2D& s) { s.Insert(99, {6, -4}); }},
        {"remove an inner point", [](SplineCache2D& s) { s.RemovePoint(3); }},
        {"remove the first point", [](SplineCache2D& s) { s.RemovePoint(0); }},
        {"remove the last point", [](SplineCache2D& s) { s.RemovePoint(5); }},
        {"out of range", [](SplineCache2D& s) { s.SetPoint(6, {9, 9}); s.RemovePoint(-1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int mode : {0, 2}) {
            SplineCache2D edited(0, 20);
            edited.mode = mode;
            AddPoints(edited, start);
            // Fills the cache before the edit. Without this call there would be no old lengths to
            // go stale and the test would prove nothing.
            edited.GetLength();
            c.edit(edited);
            float total = edited.GetLength();

            SplineCache2D fresh(0, 20);
            fresh.mode = mode;
            // The reference copies its points from the edited spline, so this test judges the
            // lengths only and not whether an edit put a point in the right place.
            for (int i = 0; i < edited.GetCount(); ++i) fresh.AddPoint(edited.GetPoint(i)->position);
            EXPECT_NEAR(fresh.GetLength(), total, 1e-5f);
            for (int i = 0; i + 1 < fresh.GetCount(); ++i) {
                // Checked by segment as well, because two wrong lengths could cancel out in the
                // total.
                EXPECT_NEAR(fresh.GetPoint(i)->length, edited.GetPoint(i)->length, 1e-5f) << "segment " << i;
            }
        }
    }
}

TEST(SplineEdit, InsertOrderLimitAndClear)
{
    SplineCache2D s(0, 3);
    s.AddPoint({0, 0});
    s.AddPoint({2, 0});
    // Insert places the new point before the one at that index, giving x = 0, 1, 2 and filling the
    // spline to its limit of 3.
    s.Insert(1, {1, 0});
    s.Insert(0, {9, 9});  // full: ignored
    s.AddPoint({9, 9});
    ASSERT_EQ(3, s.GetCount());
    EXPECT_EQ(1.0f, s.GetPoint(1)->position.x);
    EXPECT_EQ(2.0f, s.GetPoint(2)->position.x);
    // An index outside the list yields a null pointer, so a caller has to check before reading
    // through it.
    EXPECT_EQ(nullptr, s.GetPoint(3));
    EXPECT_EQ(nullptr, s.GetPoint(-1));
    // Lengths are measured on demand. Nothing has asked for one yet, so the stored value is still
    // -1, which marks it as unmeasured.
    EXPECT_EQ(-1.0f, s.GetPoint(0)->length);

    s.Clear();
    EXPECT_EQ(0, s.GetCount());
    EXPECT_EQ(0.0f, s.GetLength());
    // Clearing also frees the room, so a spline that was full accepts points again.
    s.AddPoint({0, 0});
    EXPECT_EQ(1, s.GetCount());
}

TEST(SplinePick, NearestControlPoint)
{
    SplineCache2D s(0, 10);
    AddPoints(s, {{0, 0}, {0.5f, 0.5f}, {0.51f, 0.5f}});
    // The distance must be strictly below the radius, which defaults to 0.02. With a y scale of 2,
    // an offset of 0.03 counts as 0.015 and comes within reach.
    struct Case {
        Vec2 position;
        float radius;
        float yScale;
        int expected;  // -1: none
    } cases[] = {
        {{0.02f, 0}, 0, 1, -1},       // exactly the default radius: not found
        {{0.0199f, 0}, 0, 1, 0},
        {{0.0199f, 0}, -5, 1, 0},     // a radius not above 0 is the default
        {{0.05f, 0}, 0.1f, 1, 0},
        {{0.505f, 0.5f}, 0, 1, 1},    // the first in order wins
        {{0, 0.03f}, 0, 1, -1},
        {{0, 0.03f}, 0, 2, 0},        // y measured through the y scale
    };
    for (const Case& c : cases) {
        // The cases share one spline, so the scale is set again for each of them.
        s.yScale = c.yScale;
        int index = -1;
        bool found = s.FindNearestPoint(c.position, index, c.radius);
        EXPECT_EQ(c.expected >= 0, found) << c.position.x << "," << c.position.y;
        if (found) {
            EXPECT_EQ(c.expected, index);
        }
    }
}

TEST(SplinePick, ProjectOntoTheCurve)
{
    SplineCache2D line(0, 10);
    line.mode = 2;
    // The line has length 1 and starts at the origin, so the distance along it equals x.
    AddPoints(line, {{0, 0}, {1, 0}});
    // Beyond an end, the offset to the end point decides: (-0.01, 0.005) is about 0.011 away and
    // snaps to distance 0, while (-0.1, 0) is out of reach.
    struct Case {
        Vec2 position;
        bool found;
        float distance;
    } cases[] = {
        {{0.3f, 0.01f}, true, 0.3f},
        {{0.7f, -0.015f}, true, 0.7f},
        {{0.3f, 0.05f}, false, 0},   // reached by a widened search, but beyond the radius
        {{-0.1f, 0}, false, 0},      // too far past an end
        {{1.01f, 0}, true, 1},       // just past an end: the end itself
        {{-0.01f, 0.005f}, true, 0},
    };
    for (const Case& c : cases) {
        float distance = -1;
        Vec2 point;
        EXPECT_EQ(c.found, line.ProjectPoint(c.position, distance, &point)) << c.position.x << "," << c.position.y;
        if (c.found) {
            EXPECT_NEAR(c.distance, distance, 1e-5f);
            ExpectSplineVecNear({c.distance, 0}, point, 1e-5f);
        }
    }
    int index = -1;
    Vec2 point;
    // The position is 0.05 from the line, so it is found with a radius of 0.06 and refused with
    // the default.
    EXPECT_TRUE(line.NearestOnSegment({0.3f, 0.05f}, index, point, 0.06f));
    EXPECT_FALSE(line.NearestOnSegment({0.3f, 0.05f}, index, point));

    // On the curved form the projection lands on the curve, not on the control polygon,
    // also just outside the bend where the position faces a sample or a control point.
    const float c45 = std::sqrt(0.5f);
    // With 4 segments the 45 degree point is a control point; with 3 it is the middle of a
    // segment. There the chord runs about 0.034 inside the circle, so a projection onto the chord
    // would miss the 0.002 tolerance.
    for (int segments : {3, 4}) {
        SCOPED_TRACE(segments);
        SplineCache2D curve(0, 100);
        AddPoints(curve, QuarterCircle(segments));
        float distance = -1;
        Vec2 onCurve;
        ASSERT_TRUE(curve.ProjectPoint({1.005f * c45, 1.005f * c45}, distance, &onCurve));
        EXPECT_NEAR(0.5f * curve.GetLength(), distance, 2e-3f);
        ExpectSplineVecNear({c45, c45}, onCurve, 2e-3f);
        // The point output is optional and may be null when only the distance is wanted.
        EXPECT_TRUE(curve.ProjectPoint({0.995f * c45, 0.995f * c45}, distance, nullptr));
        EXPECT_NEAR(0.5f * curve.GetLength(), distance, 2e-3f);
        EXPECT_FALSE(curve.ProjectPoint({1.05f * c45, 1.05f * c45}, distance, nullptr));
    }
    float distance = -1;
    Vec2 onCurve;

    SplineCache2D single(0, 10);
    single.AddPoint({0, 0});
    // Even a position exactly on the only point is not found, because projection needs a segment.
    EXPECT_FALSE(single.ProjectPoint({0, 0}, distance, &onCurve));
    EXPECT_FALSE(single.NearestOnSegment({0, 0}, index, point));
}

TEST(SplineRender, HooksSeeEverySegmentAndPoint)
{
    // Replaces the drawing hooks with recorders, so the calls can be checked without a screen.
    // Segments and points go into separate lists, so the order between the two kinds is not
    // tested.
    struct Recorder : SplineCache2D {
        Recorder() : SplineCache2D(0.5f, 10) {}
        void DrawSegment(int index, uint32_t colour) override { segments.push_back(index); last = colour; }
        void DrawPoint(int index, uint32_t colour) override { points.push_back(index); }
        std::vector<int> segments, points;
        uint32_t last = 0;
    } r;
    AddPoints(r, {{0, 0}, {1, 0}, {1, 1}});
    r.RenderWhite();
    // Three points make two segments, so the segment hook runs one time fewer than the point hook.
    EXPECT_EQ((std::vector<int>{0, 1}), r.segments);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), r.points);
    EXPECT_EQ(0xFFFFFFFFu, r.last);
    EXPECT_EQ(0.5f, r.GetSpacing());
}

} // namespace
