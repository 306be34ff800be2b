/*
 * Checks vectors, colours, matrices, angles and shape tests against results worked out by hand,
 * mostly by running a table of small cases through one function. Matrices are stored row by row
 * and act on row vectors, so the last row holds the translation and the left operand of a product
 * applies first. Tests on the Angles fixture start and end with the screen metrics reset, because
 * SetScreenMetrics changes state that outlives a test and feeds the screen-scaled directions and
 * headings.
 */
#include "core/math_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using math::Matrix4;
using math::Vec2;
using math::Vec3;

namespace {

// Directions carry the error of the truncated degree constant.
void ExpectVecNear2(const Vec2& expected, const Vec2& actual, float tolerance = 2e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

// A tolerance of 0 asks for exact equality, which suits tables of small integers, since floats
// hold those without rounding.
void ExpectMatrixNear(const float (&expected)[16], const Matrix4& actual, float tolerance)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual.m[i], tolerance) << "element " << i;
}

Matrix4 MakeMatrix(const float (&values)[16])
{
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = values[i];
    return m;
}

// Resetting before the test discards whatever metrics an earlier one left, and resetting after it
// keeps a test that set a 200 x 100 screen from changing later results.
class ScreenMetricsGuard : public ::testing::Test {
protected:
    void SetUp() override { math::ResetScreenMetricsForTests(); }
    void TearDown() override { math::ResetScreenMetricsForTests(); }
};

TEST(Vec, ZeroVectorsStayZeroWhenNormalised)
{
    Vec2 v2;
    v2.Normalize();
    EXPECT_EQ(0.0f, v2.x);
    EXPECT_EQ(0.0f, v2.y);
    Vec3 v3;
    v3.Normalize();
    EXPECT_EQ(0.0f, v3.x);
    EXPECT_EQ(0.0f, v3.y);
    EXPECT_EQ(0.0f, v3.z);

    Vec2 v{3.0f, -4.0f};
    v.Normalize();
    ExpectVecNear2({0.6f, -0.8f}, v, 1e-6f);
}

TEST(Vec, RotateTurnsClockwiseOnScreen)
{
    // With y growing downwards, a turn by d gives (x cos d - y sin d, x sin d + y cos d): up, (0,
    // -1), turned by 90 becomes right, (1, 0).
    struct Case {
        Vec2 start;
        float degrees;
        Vec2 expected;
    } cases[] = {
        {{1, 0}, 90, {0, 1}},
        {{0, -1}, 90, {1, 0}},
        {{1, 0}, 180, {-1, 0}},
        {{2, 3}, 0, {2, 3}},
        {{1, 0}, -90, {0, -1}},
    };
    for (const Case& c : cases) {
        Vec2 v = c.start;
        v.Rotate(c.degrees);
        ExpectVecNear2(c.expected, v, 1e-3f);
    }
}

TEST(Vec, CrossAndPerpendiculars)
{
    Vec3 x{1, 0, 0}, y{0, 1, 0};
    Vec3 c = x.Cross(y);
    EXPECT_FLOAT_EQ(0, c.x);
    EXPECT_FLOAT_EQ(0, c.y);
    EXPECT_FLOAT_EQ(1, c.z);

    // The expected vectors match the axis crossed with v, axis first, cut to unit length: X x (0,
    // 0, 2) is (0, -2, 0), which becomes (0, -1, 0). Along the axis the cross product is zero and
    // has no direction, hence the fixed fallback.
    struct Case {
        Vec3 v;
        bool viaZ;
        Vec3 expected;
    } cases[] = {
        {x, true, {0, 1, 0}},
        {y, true, {-1, 0, 0}},
        {{0, 0, 5}, true, {0, 1, 0}},   // along the axis: the fallback
        {y, false, {0, 0, 1}},
        {{-3, 0, 0}, false, {0, 1, 0}}, // along the axis: the fallback
        {{0, 0, 2}, false, {0, -1, 0}},
    };
    for (const Case& k : cases) {
        Vec3 p = k.viaZ ? k.v.PerpendicularViaZ() : k.v.PerpendicularViaX();
        EXPECT_NEAR(k.expected.x, p.x, 1e-6f);
        EXPECT_NEAR(k.expected.y, p.y, 1e-6f);
        EXPECT_NEAR(k.expected.z, p.z, 1e-6f);
    }
}

// Each channel is multiplied by 255, cut towards zero and reduced to its low byte without
// clamping, so 1.5 comes out darker than 1. NaN and infinity give 0, not 255.
TEST(Color, MakeColorKeepsTheLowByteOfTheTruncatedProduct)
{
    struct Case {
        float r, g, b, a;
        num::ColorARGB expected;
    } cases[] = {
        {1, 0, 0, 1, 0xFFFF0000u},
        {0.5f, 0.5f, 0.5f, 0.5f, 0x7F7F7F7Fu},  // 127.5 truncates
        {0, 0, 1, 0, 0x000000FFu},
        {1.5f, 0, 0, 1, 0xFF7E0000u},          // 382 -> 0x7E
        {-0.1f, 0, 0, 1, 0xFFE70000u},         // -25 -> 0xE7
        {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0xFF000000u},
        {std::numeric_limits<float>::infinity(), 0, 0, 1, 0xFF000000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, num::MakeColorARGB(c.r, c.g, c.b, c.a)) << c.r << " " << c.a;
    }
    // Far outside the int range the conversion stays defined.
    (void)num::MakeColorARGB(3e30f, -3e30f, 1e20f, 1);
}

TEST(Color, UnpackingAndRoundTrip)
{
    EXPECT_EQ(0x80112233u, num::PackARGB(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(0x01FF0002u, num::PackARGB(0x1FF, 0, 0x102, 0x101));

    math::Vec4 rgb = num::ColorFromRGB(0x00FF8000u);
    EXPECT_FLOAT_EQ(1.0f, rgb.x);
    EXPECT_NEAR(0.50196f, rgb.y, 1e-5f);
    EXPECT_FLOAT_EQ(0.0f, rgb.z);
    EXPECT_FLOAT_EQ(1.0f, rgb.w);
    math::Vec4 argb = num::ColorFromARGB(0x00FF8000u);
    EXPECT_FLOAT_EQ(0.0f, argb.w);
    EXPECT_FLOAT_EQ(rgb.y, argb.y);
    EXPECT_NEAR(0x12 / 255.0f, num::RedFromARGB(0xFF123456u), 1e-6f);
    EXPECT_NEAR(0x34 / 255.0f, num::GreenFromARGB(0xFF123456u), 1e-6f);
    EXPECT_EQ(0x40123456u, num::ColorWithAlpha(0xFF123456u, 0x40));

    // Every byte survives unpacking and packing again.
    for (int v = 0; v < 256; ++v) {
        // Red and green run through all 256 values in opposite directions. Packing truncates, so a
        // fraction unpacked even a little too small could come back one lower.
        num::ColorARGB c = num::PackARGB(v, 255 - v, v / 2, 255 - v / 3);
        math::Vec4 f = num::ColorFromARGB(c);
        EXPECT_EQ(c, num::MakeColorARGB(f.x, f.y, f.z, f.w)) << v;
    }
}

TEST(Matrix, ProductsAgainstHandValues)
{
    Matrix4 a = MakeMatrix({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
    Matrix4 b = MakeMatrix({2, 0, 0, 0, 0, 3, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1});
    // Element 12 of a * b is row 3 of a times column 0 of b: 3 * 2 + 4 * 0 + 5 * 1 + 1 * 0 = 11.
    // In b * a it stays 3, so swapped operands would show.
    const float ab[16] = {2, 6, 0, 0, 0, 3, 0, 0, 1, 0, 1, 0, 11, 12, 5, 1};
    const float ba[16] = {2, 4, 0, 0, 0, 3, 0, 0, 1, 2, 1, 0, 3, 4, 5, 1};
    ExpectMatrixNear(ab, Matrix4::Multiply(a, b), 0);
    ExpectMatrixNear(ba, Matrix4::Multiply(b, a), 0);

    // The in-place form gives the same result even when it overwrites an operand.
    Matrix4 c = a;
    // The destination is the left operand here and the right one below. A product written straight
    // into m would overwrite elements that later sums still have to read.
    c.MultiplyTo(c, b);
    ExpectMatrixNear(ab, c, 0);
    Matrix4 d = b;
    d.MultiplyTo(a, d);
    ExpectMatrixNear(ab, d, 0);

    Vec3 t = a.GetTranslation();
    EXPECT_EQ(3.0f, t.x);
    EXPECT_EQ(4.0f, t.y);
    EXPECT_EQ(5.0f, t.z);
    Vec3 col0 = a.GetColumn0();
    EXPECT_EQ(1.0f, col0.x);
    EXPECT_EQ(0.0f, col0.y);
    EXPECT_EQ(0.0f, col0.z);
    Vec3 col1 = a.GetColumn1();
    EXPECT_EQ(2.0f, col1.x);
    EXPECT_EQ(1.0f, col1.y);
}

TEST(Matrix, DeterminantAndInverseAgainstHandValues)
{
    // The first matrix has a last column other than (0, 0, 0, 1), so it needs the full 4 x 4
    // inverse. The second is affine: its determinant is (2 * 3 - 1 * 1) * 4 = 20.
    struct Case {
        float m[16];
        float det;
        float inverse[16];
    } cases[] = {
        {{1, 1, 0, 2, 2, 0, 1, 3, 0, 3, 1, 1, 1, 0, 2, 1},
         1,
         {15, -11, -5, 8, 4, -3, -1, 2, -3, 2, 1, -1, -9, 7, 3, -5}},
        {{2, 1, 0, 0, 1, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1},
         20,
         {0.6f, -0.2f, 0, 0, -0.2f, 0.4f, 0, 0, 0, 0, 0.25f, 0, -1.8f, -1.4f, -1.75f, 1}},
    };
    for (const Case& c : cases) {
        Matrix4 m = MakeMatrix(c.m);
        EXPECT_NEAR(c.det, m.Determinant(), 1e-4f);
        Matrix4 out;
        float det = 0;
        ASSERT_TRUE(m.InverseTo(out, det));
        EXPECT_NEAR(c.det, det, 1e-4f);
        ExpectMatrixNear(c.inverse, out, 1e-4f);
        ExpectMatrixNear(c.inverse, m.Inverse(), 1e-4f);
    }

    // A camera-like transform: scale, a turn about z and a far translation.
    float cs = std::cos(0.5f), sn = std::sin(0.5f);
    Matrix4 view = MakeMatrix({2 * cs, 2 * sn, 0, 0, -2 * sn, 2 * cs, 0, 0, 0, 0, 2, 0, 100, -50, 10, 1});
    Matrix4 product = Matrix4::Multiply(view, view.Inverse());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrixNear(identity, product, 1e-3f);
}

TEST(Matrix, InversionFailsUnlessTheDeterminantIsClearlyPositive)
{
    // A determinant of 0, of 1e-7 or below zero counts as failure, even though the last two
    // matrices have an inverse on paper. InverseTo then answers false, still reports the
    // determinant and leaves out untouched, while Inverse returns the identity, which its caller
    // cannot tell from a real result.
    struct Case {
        const char* what;
        float m[16];
        float det;
    } cases[] = {
        {"singular", {1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0},
        {"tiny", {1e-7f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-7f},
        {"mirror", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}, -1},
    };
    const float sentinel[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix4 m = MakeMatrix(c.m);
        Matrix4 out = MakeMatrix(sentinel);
        float det = 123;
        EXPECT_FALSE(m.InverseTo(out, det));
        EXPECT_NEAR(c.det, det, 1e-9f);
        ExpectMatrixNear(sentinel, out, 0);
        ExpectMatrixNear(identity, m.Inverse(), 0);
    }
}

TEST(Matrix, ElementwiseOperations)
{
    Matrix4 a = Matrix4::Identity();
    Matrix4 b = MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix4 sum = a + b;
    Matrix4 diff = b - a;
    Matrix4 scaled = b.Scale(0.5f);
    Matrix4 divided = b / 4.0f;
    for (int i = 0; i < 16; ++i) {
        float id = (i % 5 == 0) ? 1.0f : 0.0f;
        EXPECT_EQ(b.m[i] + id, sum.m[i]);
        EXPECT_EQ(b.m[i] - id, diff.m[i]);
        EXPECT_EQ(b.m[i] * 0.5f, scaled.m[i]);
        EXPECT_EQ(b.m[i] / 4.0f, divided.m[i]);
    }
    Matrix4 c;
    EXPECT_EQ(&c, &c.SetIdentity());
    ExpectMatrixNear({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, c, 0);
}

TEST(Affine, ScaleRotateTranslate)
{
    math::Affine2D s, r;
    s.SetScale({2, 3});
    // SetRotation takes radians, here a quarter turn, where Vec2::Rotate takes degrees.
    // Multiply(s, r) scales first; the other order would send (1, 1) to (9, 21) and then to (18,
    // 63).
    r.SetRotation(1.5707964f, {10, 20});
    math::Affine2D t = math::Affine2D::Multiply(s, r);
    // (1, 1) scales to (2, 3); the rotation rows take (x, y) to (-y, x); then the move.
    ExpectVecNear2({7, 22}, t.Transform({1, 1}));
    ExpectVecNear2({5, 7}, math::Affine2D::Identity().Transform({5, 7}), 0);
}

TEST(Frustum, PlanesFromTheProductColumns)
{
    Matrix4 scale2 = Matrix4::Identity().Scale(2.0f);
    math::FrustumPlanes f;
    for (const math::Plane& p : f.planes) {
        EXPECT_EQ(0.0f, p.normal.y);
    }
    // The flags are normalise, then negate. Near is C2 alone and not C3 + C2, which fits a clip
    // depth running from 0 to w; that is why its distance is 0 here.
    f.Extract(Matrix4::Identity(), scale2, false, false);
    // M = 2 I: left = C3 + C0 = (2, 0, 0, 2); near = C2 = (0, 0, 2, 0); far = C3 - C2.
    EXPECT_EQ(2.0f, f.planes[math::FrustumPlanes::kLeft].normal.x);
    EXPECT_EQ(2.0f, f.planes[math::FrustumPlanes::kLeft].distance);
    EXPECT_EQ(-2.0f, f.planes[math::FrustumPlanes::kRight].normal.x);
    EXPECT_EQ(-2.0f, f.planes[math::FrustumPlanes::kTop].normal.y);
    EXPECT_EQ(2.0f, f.planes[math::FrustumPlanes::kBottom].normal.y);
    EXPECT_EQ(2.0f, f.planes[math::FrustumPlanes::kNear].normal.z);
    EXPECT_EQ(0.0f, f.planes[math::FrustumPlanes::kNear].distance);
    EXPECT_EQ(-2.0f, f.planes[math::FrustumPlanes::kFar].normal.z);
    EXPECT_EQ(2.0f, f.planes[math::FrustumPlanes::kFar].distance);

    f.Extract(Matrix4::Identity(), scale2, true, true);
    EXPECT_FLOAT_EQ(-1.0f, f.planes[math::FrustumPlanes::kLeft].normal.x);
    EXPECT_FLOAT_EQ(-1.0f, f.planes[math::FrustumPlanes::kLeft].distance);
    EXPECT_FLOAT_EQ(-1.0f, f.planes[math::FrustumPlanes::kNear].normal.z);

    // A degenerate product normalises without turning into NaN.
    f.Extract(Matrix4(), Matrix4(), true, false);
    for (const math::Plane& p : f.planes) {
        EXPECT_FALSE(std::isnan(p.normal.x) || std::isnan(p.distance));
    }
}

using Angles = ScreenMetricsGuard;

// Up to half a turn either way the difference keeps its sign; a longer one folds to the short
// way round and answers its size, positive from either side.
TEST_F(Angles, DeltaFoldsALongTurnToItsPositiveShortSide)
{
    // b - a for 350 and 10 is -340, folded to 360 - 340 = 20; for 10 and 350 it is 340, also 20. A
    // folded result therefore does not say which way to turn. Exactly 180 is not folded, but 181
    // becomes 179.
    struct Case {
        float a, b, expected;
    } cases[] = {
        {0, 270, 90},   {270, 0, 90},    {10, 20, 10},   {20, 10, -10},  {350, 10, 20},
        {10, 350, 20},  {0, 180, 180},   {180, 0, -180}, {0, 181, 179},  {181, 0, 179},
        {90, 90, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.expected, math::AngleDelta(c.a, c.b)) << c.a << " -> " << c.b;
    }
}

TEST_F(Angles, WrapIntoOneTurn)
{
    // -1e-7 + 360 rounds to 360 in a float, which is outside the half-open range, so 0 is
    // expected. Infinity and NaN have no place on the circle and become 0 too.
    struct Case {
        float in, expected;
    } cases[] = {
        {-10, 350}, {720, 0}, {370, 10}, {359.5f, 359.5f}, {-720, 0}, {-1e-7f, 0},
        {std::numeric_limits<float>::infinity(), 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        float v = c.in;
        math::WrapAngle360(v);
        EXPECT_NEAR(c.expected, v, 1e-3f) << c.in;
    }
    // Far-off values end in range instead of spinning.
    for (float big : {1e9f, -3e12f, 1e38f}) {
        float v = big;
        math::WrapAngle360(v);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 360.0f);
    }
}

TEST_F(Angles, TurningTakesTheShortWayAndSnaps)
{
    math::Angle angle;
    // Init takes the speed first and the angle second. At 10 degrees per unit of time an update of
    // 0.1 moves 1 degree, and from 10 to 350 the short way is 20 degrees down.
    angle.Init(10.0f, 10.0f);
    EXPECT_EQ(1, angle.active);
    angle.SetTarget(350.0f);
    angle.Update(0.1f);  // a step of 1 degree, downwards through 0
    EXPECT_FLOAT_EQ(9.0f, angle.current);
    for (int i = 0; i < 9; ++i) angle.Update(0.1f);
    EXPECT_NEAR(0.0f, angle.current, 1e-4f);
    for (int i = 0; i < 9; ++i) angle.Update(0.1f);
    EXPECT_NEAR(351.0f, angle.current, 1e-3f);
    // Within two steps of the target it snaps.
    angle.Update(0.1f);
    EXPECT_FLOAT_EQ(350.0f, angle.current);

    angle.SetBoth(100.0f);
    angle.SetTarget(120.0f);
    angle.Update(0.5f);
    EXPECT_FLOAT_EQ(105.0f, angle.current);
}

TEST_F(Angles, HeadingsAgreeWithDirections)
{
    // Heading 0 is up, 90 left, 180 down and 270 right: headings grow anticlockwise on screen,
    // against the sense of Vec2::Rotate.
    ExpectVecNear2({0, -1}, math::DirectionFromAngle(0));
    ExpectVecNear2({1, 0}, math::DirectionFromAngle(270));
    ExpectVecNear2({0, 1}, math::DirectionFromAngle(180));
    // Straight up comes out as 360 and not 0, since the heading is atan2(dx, dy) plus 180 and
    // atan2(0, -1) is 180 degrees.
    EXPECT_NEAR(360.0f, math::HeadingTo({5, 5}, {5, 4}), 1e-3f);
    EXPECT_NEAR(270.0f, math::HeadingTo({5, 5}, {6, 5}), 1e-3f);
    EXPECT_NEAR(180.0f, math::HeadingTo({5, 5}, {5, 6}), 1e-3f);
    for (float a : {10.0f, 45.0f, 135.0f, 200.0f, 300.0f, 355.0f}) {
        Vec2 dir = math::DirectionFromAngle(a);
        EXPECT_NEAR(a, math::HeadingOf(dir), 0.1f) << a;
        EXPECT_NEAR(a, math::HeadingTo({1, 1}, Vec2{1, 1} + dir * 3.0f), 0.1f) << a;
    }
    // The result is the first heading minus the second: 270 - 180 = 90, and in the next check 360
    // - 90 = 270, although the short way is 90.
    EXPECT_NEAR(90.0f, math::HeadingBetween({1, 0}, {0, 1}), 1e-3f);
    EXPECT_NEAR(270.0f, math::HeadingBetween({0, -1}, {-1, 0}), 1e-3f);  // not folded
}

TEST_F(Angles, ScreenAspectScalesDirectionsAndHeadings)
{
    // Width over height is 2, so a y of 1 doubles in the ScaledY form and an x of 1 halves in the
    // ScaledX form. DirectionFromAngleOf follows the ScaledY form.
    math::SetScreenMetrics(200, 100);
    Vec2 y = math::DirectionFromAngleScaledY(180);
    ExpectVecNear2({0, 2}, y);
    Vec2 x = math::DirectionFromAngleScaledX(270);
    ExpectVecNear2({0.5f, 0}, x);
    math::Angle angle;
    angle.Init(0, 180);
    ExpectVecNear2({0, 2}, math::DirectionFromAngleOf(angle));
    // One unit right and one down is 200 x 100 pixels on this screen.
    float expected = std::atan2(200.0f, 100.0f) * math::kRadToDeg + 180.0f;
    EXPECT_NEAR(expected, math::ScreenHeadingTo({0, 0}, {1, 1}), 1e-3f);

    // With no size to divide, the ratio falls back to 1 and the direction stays unscaled.
    math::SetScreenMetrics(0, 0);
    ExpectVecNear2({0, 1}, math::DirectionFromAngleScaledY(180));
}

TEST(PointTests, ClosestPointOnSegment)
{
    // The closest point is a + t (b - a) with t = (p - a).(b - a) / |b - a|^2. For (1, 1) to (3,
    // 3) and p = (3, 1), t is 4 / 8 = 0.5. Clamping holds t between 0 and 1.
    struct Case {
        Vec2 a, b, p;
        bool clamp;
        Vec2 expected;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, 5}, true, {1, 0}},
        {{0, 0}, {2, 0}, {-1, 1}, true, {0, 0}},
        {{0, 0}, {2, 0}, {-1, 1}, false, {-1, 0}},
        {{0, 0}, {2, 0}, {5, 1}, true, {2, 0}},
        {{0, 0}, {2, 0}, {5, 1}, false, {5, 0}},
        {{1, 1}, {3, 3}, {3, 1}, true, {2, 2}},
        {{4, 4}, {4, 4}, {7, 9}, true, {4, 4}},   // zero length: the start point
        {{4, 4}, {4, 4}, {7, 9}, false, {4, 4}},
    };
    for (const Case& c : cases) {
        Vec2 r = math::ClosestPointOnSegment(c.a, c.b, c.p, c.clamp);
        ExpectVecNear2(c.expected, r, 1e-5f);
    }
    EXPECT_FLOAT_EQ(5.0f, math::DistanceToSegment({4, 4}, {4, 4}, {7, 8}));
    EXPECT_FLOAT_EQ(3.0f, math::DistanceToSegment({0, 0}, {2, 0}, {1, 3}));
    EXPECT_FLOAT_EQ(5.0f, math::DistanceToSegment({0, 0}, {2, 0}, {5, 4}));
}

TEST(PointTests, PolygonCrossingRule)
{
    // A concave "U": the notch between the arms is outside.
    const Vec2 u[] = {{0, 0}, {1, 0}, {1, 3}, {2, 3}, {2, 0}, {3, 0}, {3, 4}, {0, 4}};
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{0.5f, 1}, true}, {{1.5f, 1}, false}, {{2.5f, 1}, true}, {{1.5f, 3.5f}, true},
        {{-1, 2}, false}, {{4, 2}, false}, {{1.5f, 5}, false},
    };
    // A point is inside when a line from it to one side crosses an odd number of edges. To the
    // right of (0.5, 1) lie three, at x = 1, 2 and 3; from the notch at (1.5, 1) only two.
    for (const Case& c : cases) {
        EXPECT_EQ(c.inside, math::PointInPolygon(c.p, u, 8)) << c.p.x << "," << c.p.y;
    }
    const Vec2 two[] = {{0, 0}, {1, 1}};
    EXPECT_FALSE(math::PointInPolygon({0.5f, 0.5f}, two, 2));
    EXPECT_FALSE(math::PointInPolygon({0, 0}, u, 0));
    EXPECT_FALSE(math::PointInPolygon({0, 0}, nullptr, 5));
}

TEST_F(Angles, RotatedRectangles)
{
    // At angle 0 an uncentred rectangle spans from pos - size to pos.
    EXPECT_TRUE(math::PointInRotatedRect({0.45f, 0.45f}, {0.5f, 0.5f}, {0.2f, 0.1f}, 0, false));
    EXPECT_TRUE(math::PointInRotatedRect({0.35f, 0.45f}, {0.5f, 0.5f}, {0.2f, 0.1f}, 0, false));
    EXPECT_FALSE(math::PointInRotatedRect({0.55f, 0.45f}, {0.5f, 0.5f}, {0.2f, 0.1f}, 0, false));
    EXPECT_FALSE(math::PointInRotatedRect({0.45f, 0.35f}, {0.5f, 0.5f}, {0.2f, 0.1f}, 0, false));
    // Centred: around pos; turned a quarter, width and height swap places.
    EXPECT_TRUE(math::PointInRotatedRect({0.58f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.1f}, 0, true));
    EXPECT_FALSE(math::PointInRotatedRect({0.5f, 0.58f}, {0.5f, 0.5f}, {0.2f, 0.1f}, 0, true));
    // The point is 0.08 from the centre: within the half width of 0.1 but beyond the half height
    // of 0.05, so a quarter turn flips both answers.
    EXPECT_FALSE(math::PointInRotatedRect({0.58f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.1f}, 90, true));
    EXPECT_TRUE(math::PointInRotatedRect({0.5f, 0.58f}, {0.5f, 0.5f}, {0.2f, 0.1f}, 90, true));
}

TEST(PointTests, ConvexPolygonContains)
{
    math::ConvexPolygon poly;
    EXPECT_FALSE(poly.Contains({0, 0}));
    // Wound so that the inner side of every edge gives a non-negative value.
    for (Vec2 p : {Vec2{-1, -1}, Vec2{-1, 1}, Vec2{1, 1}, Vec2{1, -1}}) ASSERT_TRUE(poly.AddPoint(p));
    EXPECT_TRUE(poly.Contains({0, 0}));
    EXPECT_TRUE(poly.Contains({1, 0}));  // on an edge
    EXPECT_FALSE(poly.Contains({1.2f, 0}));

    poly.SetScale({2, 1});
    EXPECT_TRUE(poly.Contains({1.8f, 0}));
    EXPECT_FALSE(poly.Contains({0, 1.2f}));

    poly.SetScale({1, 1});
    poly.SetRotation(45);
    EXPECT_TRUE(poly.Contains({1.3f, 0}));   // a diamond now reaches 1.41 on the axes
    EXPECT_FALSE(poly.Contains({0.9f, 0.9f}));

    math::ConvexPolygon full;
    for (int i = 0; i < math::ConvexPolygon::kMaxPoints; ++i) ASSERT_TRUE(full.AddPoint({float(i), 0}));
    EXPECT_FALSE(full.AddPoint({0, 0}));
    EXPECT_EQ(math::ConvexPolygon::kMaxPoints, full.count);
}

TEST(Compare, FloatEqualsAndVec2Equals)
{
    // Pairs 0.000009 apart count as equal and pairs 0.0001 apart do not. Each pair goes through
    // Vec2Equals once as x and once as y, so comparing only one component would fail.
    struct Case {
        float a, b;
        bool equal;
    } cases[] = {
        {1, 1.000005f, true}, {1, 1.0001f, false}, {0, -0.000009f, true}, {-5, -5.001f, false}, {3, 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, math::FloatEquals(c.a, c.b)) << c.a << " " << c.b;
        EXPECT_EQ(c.equal, math::Vec2Equals({c.a, 0}, {c.b, 0}));
        EXPECT_EQ(c.equal, math::Vec2Equals({0, c.a}, {0, c.b}));
    }
}

TEST(Compare, NextPowerOfTwo)
{
    // Input of 2 or less gives 2, and a power of two is kept. Above 1 << 30 the next power does
    // not fit an int, so 0 tells the caller there is none.
    struct Case {
        int n, expected;
    } cases[] = {
        {-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048},
        {1 << 30, 1 << 30}, {(1 << 30) + 1, 0}, {std::numeric_limits<int>::max(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, math::NextPowerOfTwo(c.n)) << c.n;
}

} // namespace
