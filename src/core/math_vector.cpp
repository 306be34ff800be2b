/*
 * Does the arithmetic behind vectors, packed colours, matrices, turning angles and point tests.
 * Directions and headings share one convention, 0 up the screen and 90 to the left, so HeadingTo
 * undoes DirectionFromAngle. The only global state is one set of screen metrics: SetScreenMetrics
 * fills it, and the aspect-scaled directions, ScreenHeadingTo and PointInRotatedRect read it, so
 * until it is set they work as if the screen were square. A convex polygon caches its transformed
 * points; adding a point, scaling or rotating marks them stale, and Contains gets them rebuilt on
 * demand.
 */
#include "core/math_vector.h"

#include "core/log.h"

#include <cmath>

namespace math {

float Vec2::Length() const
{
    return std::sqrt(x * x + y * y);
}

void Vec2::Normalize()
{
    float len = Length();
    if (len == 0.0f) len = 1.0f;
    x /= len;
    y /= len;
}

void Vec2::Rotate(float degrees)
{
    // The results wait in nx and ny because both sums need the old x and y. Rotate(90) takes (1,
    // 0) to about (0, 1), which is clockwise on a screen whose y grows downwards.
    float a = degrees * kDegToRad;
    float c = std::cos(a);
    float s = std::sin(a);
    float nx = c * x - s * y;
    float ny = c * y + s * x;
    x = nx;
    y = ny;
}

bool Vec2Equals(const Vec2& a, const Vec2& b)
{
    return std::fabs(a.x - b.x) <= kFloatTolerance && std::fabs(a.y - b.y) <= kFloatTolerance;
}

float Vec3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void Vec3::Normalize()
{
    float len = Length();
    if (len == 0.0f) len = 1.0f;
    x /= len;
    y /= len;
    z /= len;
}

namespace {

Vec3 PerpendicularVia(const Vec3& axis, const Vec3& v)
{
    // The dot product is the cosine of the angle only when v has unit length; 0.99 is then about 8
    // degrees from the axis. Closer than that the cross product shrinks towards zero and its
    // direction becomes unreliable, hence the fixed answer.
    if (std::fabs(v.Dot(axis)) > 0.99f) return {0.0f, 1.0f, 0.0f};
    Vec3 r = axis.Cross(v);
    r.Normalize();
    return r;
}

} // namespace

Vec3 Vec3::PerpendicularViaZ() const
{
    return PerpendicularVia({0.0f, 0.0f, 1.0f}, *this);
}

Vec3 Vec3::PerpendicularViaX() const
{
    return PerpendicularVia({1.0f, 0.0f, 0.0f}, *this);
}

} // namespace math

namespace num {

namespace {

// The low byte of trunc(v x 255). fmod keeps the conversion defined for any float; for
// ordinary values it is the same as casting the truncated product.
uint32_t ChannelByte(float v)
{
    // 0.5 gives 127.5 and then 127; 2.0 gives 510, which fmod brings to 254. NaN and infinity end
    // as 0.
    double d = std::trunc(static_cast<double>(v) * 255.0);
    if (!std::isfinite(d)) return 0;
    d = std::fmod(d, 256.0);
    // A negative value passes through int32_t so that it wraps instead of being an undefined
    // conversion: -0.5 gives -127, whose low byte is 129.
    return static_cast<uint32_t>(static_cast<int32_t>(d)) & 0xFFu;
}

constexpr float kByteToUnit = 0.003921569f;

} // namespace

ColorARGB MakeColorARGB(float r, float g, float b, float a)
{
    return (ChannelByte(a) << 24) | (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b);
}

ColorARGB PackARGB(int r, int g, int b, int a)
{
    // Out-of-range channels wrap instead of saturating: 256 becomes 0 and -1 becomes 255.
    auto byte = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

math::Vec4 ColorFromARGB(ColorARGB c)
{
    return {static_cast<float>((c >> 16) & 0xFF) * kByteToUnit, static_cast<float>((c >> 8) & 0xFF) * kByteToUnit,
            static_cast<float>(c & 0xFF) * kByteToUnit, static_cast<float>((c >> 24) & 0xFF) * kByteToUnit};
}

math::Vec4 ColorFromRGB(ColorARGB c)
{
    math::Vec4 v = ColorFromARGB(c);
    v.w = 1.0f;
    return v;
}

float RedFromARGB(ColorARGB c)
{
    return static_cast<float>((c >> 16) & 0xFF) * kByteToUnit;
}

float GreenFromARGB(ColorARGB c)
{
    return static_cast<float>((c >> 8) & 0xFF) * kByteToUnit;
}

ColorARGB ColorWithAlpha(ColorARGB c, uint32_t alpha)
{
    // The shift drops everything above the low byte of alpha, so 0x1FF acts as 0xFF.
    return (alpha << 24) | (c & 0x00FFFFFFu);
}

} // namespace num

namespace math {

Matrix4 Matrix4::Identity()
{
    Matrix4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

Matrix4& Matrix4::SetIdentity()
{
    *this = Identity();
    return *this;
}

// With row vectors the product applies a first and b second. The result is built in a local, which
// is what lets MultiplyTo accept its own matrix as an argument.
Matrix4 Matrix4::Multiply(const Matrix4& a, const Matrix4& b)
{
    const float* x = a.m;
    const float* y = b.m;
    Matrix4 r;
    float* o = r.m;
    o[0] = x[0] * y[0] + x[1] * y[4] + x[2] * y[8] + x[3] * y[12];
    o[1] = x[0] * y[1] + x[1] * y[5] + x[2] * y[9] + x[3] * y[13];
    o[2] = x[0] * y[2] + x[1] * y[6] + x[2] * y[10] + x[3] * y[14];
    o[3] = x[0] * y[3] + x[1] * y[7] + x[2] * y[11] + x[3] * y[15];
    o[4] = x[4] * y[0] + x[5] * y[4] + x[6] * y[8] + x[7] * y[12];
    o[5] = x[4] * y[1] + x[5] * y[5] + x[6] * y[9] + x[7] * y[13];
    o[6] = x[4] * y[2] + x[5] * y[6] + x[6] * y[10] + x[7] * y[14];
    o[7] = x[4] * y[3] + x[5] * y[7] + x[6] * y[11] + x[7] * y[15];
    o[8] = x[8] * y[0] + x[9] * y[4] + x[10] * y[8] + x[11] * y[12];
    o[9] = x[8] * y[1] + x[9] * y[5] + x[10] * y[9] + x[11] * y[13];
    o[10] = x[8] * y[2] + x[9] * y[6] + x[10] * y[10] + x[11] * y[14];
    o[11] = x[8] * y[3] + x[9] * y[7] + x[10] * y[11] + x[11] * y[15];
    o[12] = x[12] * y[0] + x[13] * y[4] + x[14] * y[8] + x[15] * y[12];
    o[13] = x[12] * y[1] + x[13] * y[5] + x[14] * y[9] + x[15] * y[13];
    o[14] = x[12] * y[2] + x[13] * y[6] + x[14] * y[10] + x[15] * y[14];
    o[15] = x[12] * y[3] + x[13] * y[7] + x[14] * y[11] + x[15] * y[15];
    return r;
}

void Matrix4::MultiplyTo(const Matrix4& a, const Matrix4& b)
{
    *this = Multiply(a, b);
}

namespace {

// Determinant through the 2 x 2 minors of the top and bottom row pairs, in double.
double Determinant4(const float* m)
{
    // a0 to a5 are the minors of rows 0 and 1 for the column pairs 01, 02, 03, 12, 13 and 23; b0
    // to b5 are those of rows 2 and 3. The final sum pairs each minor with the one on the other
    // two columns, so a0 goes with b5.
    double a0 = double(m[0]) * m[5] - double(m[1]) * m[4];
    double a1 = double(m[0]) * m[6] - double(m[2]) * m[4];
    double a2 = double(m[0]) * m[7] - double(m[3]) * m[4];
    double a3 = double(m[1]) * m[6] - double(m[2]) * m[5];
    double a4 = double(m[1]) * m[7] - double(m[3]) * m[5];
    double a5 = double(m[2]) * m[7] - double(m[3]) * m[6];
    double b0 = double(m[8]) * m[13] - double(m[9]) * m[12];
    double b1 = double(m[8]) * m[14] - double(m[10]) * m[12];
    double b2 = double(m[8]) * m[15] - double(m[11]) * m[12];
    double b3 = double(m[9]) * m[14] - double(m[10]) * m[13];
    double b4 = double(m[9]) * m[15] - double(m[11]) * m[13];
    double b5 = double(m[10]) * m[15] - double(m[11]) * m[14];
    return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
}

void Multiply4d(const double* a, const double* b, double* out)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // out is written while a and b are still being read, so it must be a separate array.
            out[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] +
                             a[4 * r + 3] * b[12 + c];
        }
    }
}

} // namespace

float Matrix4::Determinant() const
{
    return static_cast<float>(Determinant4(m));
}

Matrix4 Matrix4::Scale(float s) const
{
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] * s;
    return r;
}

Matrix4 Matrix4::operator/(float s) const
{
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] / s;
    return r;
}

Matrix4 Matrix4::operator+(const Matrix4& b) const
{
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] + b.m[i];
    return r;
}

Matrix4 Matrix4::operator-(const Matrix4& b) const
{
    Matrix4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = m[i] - b.m[i];
    return r;
}

bool Matrix4::InverseTo(Matrix4& out, float& det) const
{
    det = Determinant();
    // Written as a negated comparison so that a NaN determinant fails as well.
    if (!(det > 0.000001f)) return false;

    // Cayley-Hamilton: A^-1 = (c3 I - c2 A + t1 A^2 - A^3) / det, kept in double on the way.
    double a1[16], a2[16], a3[16];
    // From here on only the copy is read, so out may be this same matrix.
    for (int i = 0; i < 16; ++i) a1[i] = m[i];
    Multiply4d(a1, a1, a2);
    Multiply4d(a2, a1, a3);
    // The traces of A, A^2 and A^3 give the coefficients c2 and c3. For A = 2I they are 8, 16 and
    // 32, so c2 = 24, c3 = 32 and the determinant is 16; each diagonal element becomes (32 - 48 +
    // 32 - 8) / 16 = 0.5.
    double t1 = a1[0] + a1[5] + a1[10] + a1[15];
    double t2 = a2[0] + a2[5] + a2[10] + a2[15];
    double t3 = a3[0] + a3[5] + a3[10] + a3[15];
    double c2 = (t1 * t1 - t2) / 2.0;
    double c3 = (t1 * t1 * t1 - 3.0 * t1 * t2 + 2.0 * t3) / 6.0;
    double d = det;
    for (int i = 0; i < 16; ++i) {
        double identity = (i % 5 == 0) ? c3 : 0.0;
        out.m[i] = static_cast<float>((identity - c2 * a1[i] + t1 * a2[i] - a3[i]) / d);
    }
    return true;
}

Matrix4 Matrix4::Inverse() const
{
    Matrix4 r = Identity();
    float det = 0.0f;
    InverseTo(r, det);
    return r;
}

Affine2D Affine2D::Identity()
{
    Affine2D r;
    r.m[0] = r.m[4] = r.m[8] = 1.0f;
    return r;
}

Affine2D& Affine2D::SetScale(const Vec2& v)
{
    *this = Identity();
    m[0] = v.x;
    m[4] = v.y;
    return *this;
}

Affine2D& Affine2D::SetRotation(float radians, const Vec2& translation)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    m[0] = c;
    m[1] = s;
    m[2] = 0.0f;
    m[3] = -s;
    m[4] = c;
    m[5] = 0.0f;
    m[6] = translation.x;
    m[7] = translation.y;
    m[8] = 1.0f;
    return *this;
}

Affine2D Affine2D::Multiply(const Affine2D& a, const Affine2D& b)
{
    const float* x = a.m;
    const float* y = b.m;
    Affine2D r;
    float* o = r.m;
    o[0] = x[0] * y[0] + x[1] * y[3] + x[2] * y[6];
    o[1] = x[0] * y[1] + x[1] * y[4] + x[2] * y[7];
    o[2] = x[0] * y[2] + x[1] * y[5] + x[2] * y[8];
    o[3] = x[3] * y[0] + x[4] * y[3] + x[5] * y[6];
    o[4] = x[3] * y[1] + x[4] * y[4] + x[5] * y[7];
    o[5] = x[3] * y[2] + x[4] * y[5] + x[5] * y[8];
    o[6] = x[6] * y[0] + x[7] * y[3] + x[8] * y[6];
    o[7] = x[6] * y[1] + x[7] * y[4] + x[8] * y[7];
    o[8] = x[6] * y[2] + x[7] * y[5] + x[8] * y[8];
    return r;
}

Vec2 Affine2D::Transform(const Vec2& p) const
{
    // The third column is taken to be (0, 0, 1), so there is no divide by a third coordinate.
    return {m[0] * p.x + m[3] * p.y + m[6], m[1] * p.x + m[4] * p.y + m[7]};
}

// A row vector times M gives each clip coordinate as a dot product with one column, so a condition
// such as x >= -w turns into the plane c3 + c0. Without negate, points inside give normal . p +
// distance >= 0. The near plane is c2 alone because depth runs from 0 to w, not from -w.
void FrustumPlanes::Extract(const Matrix4& a, const Matrix4& b, bool normalise, bool negate)
{
    Matrix4 mm = Matrix4::Multiply(a, b);
    auto col = [&mm](int j, float out[4]) {
        for (int r = 0; r < 4; ++r) out[r] = mm(r, j);
    };
    float c0[4], c1[4], c2[4], c3[4];
    col(0, c0);
    col(1, c1);
    col(2, c2);
    col(3, c3);
    float rows[kCount][4];
    for (int i = 0; i < 4; ++i) {
        rows[kLeft][i] = c3[i] + c0[i];
        rows[kRight][i] = c3[i] - c0[i];
        rows[kTop][i] = c3[i] - c1[i];
        rows[kBottom][i] = c3[i] + c1[i];
        rows[kNear][i] = c2[i];
        rows[kFar][i] = c3[i] - c2[i];
    }
    for (int p = 0; p < kCount; ++p) {
        Plane& plane = planes[p];
        plane.normal = {rows[p][0], rows[p][1], rows[p][2]};
        plane.distance = rows[p][3];
        if (normalise) {
            // A degenerate plane keeps its zero normal rather than turning into NaN.
            float len = plane.normal.Length();
            if (len != 0.0f) {
                plane.normal.x /= len;
                plane.normal.y /= len;
                plane.normal.z /= len;
                plane.distance /= len;
            }
        }
        // Flipping the normal and the distance together keeps the plane in place and makes its
        // inside the negative side.
        if (negate) {
            plane.normal.x = -plane.normal.x;
            plane.normal.y = -plane.normal.y;
            plane.normal.z = -plane.normal.z;
            plane.distance = -plane.distance;
        }
    }
}

namespace {

ScreenMetrics& MutableScreenMetrics()
{
    static ScreenMetrics metrics;
    return metrics;
}

} // namespace

const ScreenMetrics& GetScreenMetrics()
{
    return MutableScreenMetrics();
}

void SetScreenMetrics(uint32_t width, uint32_t height)
{
    ScreenMetrics& s = MutableScreenMetrics();
    s.width = static_cast<float>(width);
    s.height = static_cast<float>(height);
    if (width == 0 || height == 0) {
        // No screen yet: keep shapes square instead of scaling by infinity.
        s.heightOverWidth = s.widthOverHeight = 1.0f;
        return;
    }
    s.heightOverWidth = s.height / s.width;
    s.widthOverHeight = s.width / s.height;
}

void ResetScreenMetricsForTests()
{
    MutableScreenMetrics() = ScreenMetrics{};
}

void Angle::Init(float speed, float value)
{
    current = target = value;
    turnSpeed = speed;
    active = 1;
}

void Angle::Update(float dt)
{
    // One step each, not a full wrap.
    if (current >= 360.0f) current -= 360.0f;
    else if (current < 0.0f) current += 360.0f;
    if (target >= 360.0f) target -= 360.0f;
    else if (target < 0.0f) target += 360.0f;

    float d = std::fabs(target - current);
    float step = turnSpeed * dt;
    if (d > 180.0f) step = -step;  // the short way round, through 0/360
    // Within two steps the angle lands on the target, so it cannot swing back and forth around it.
    // From 350 to 10 with a step of 9, the gap of 340 negates the step and current becomes 359;
    // next time the gap of 349 exceeds 360 - 18 and current becomes 10.
    float snap = std::fabs(2.0f * step);
    if (d < snap || d > 360.0f - snap) {
        current = target;
    } else if (target > current) {
        current += step;
    } else {
        current -= step;
    }
}

Vec2 Angle::GetDirection() const
{
    return DirectionFromAngle(current);
}

Vec2 DirectionFromAngle(float degrees)
{
    float r = degrees * kDegToRad;
    // The second sine stands for a cosine, a quarter turn ahead: 0 gives about (0, -1) and 90
    // about (-1, 0).
    return {-std::sin(r), -std::sin(r + 1.57079f)};
}

Vec2 DirectionFromAngleScaledY(float degrees)
{
    Vec2 d = DirectionFromAngle(degrees);
    // In 0..1 screen units a step in y covers fewer pixels than the same step in x on a wide
    // screen. Stretching y by W/H restores the angle in pixels, but the result is no longer a unit
    // vector.
    d.y *= GetScreenMetrics().widthOverHeight;
    return d;
}

Vec2 DirectionFromAngleScaledX(float degrees)
{
    Vec2 d = DirectionFromAngle(degrees);
    d.x *= GetScreenMetrics().heightOverWidth;
    return d;
}

Vec2 DirectionFromAngleOf(const Angle& angle)
{
    return DirectionFromAngleScaledY(angle.current);
}

float AngleDelta(float a, float b)
{
    // Just one turn is taken off, so both angles should already lie within the same 0 to 360
    // range.
    float d = b - a;
    // Past half a turn forwards the short way back is answered as its size, not negated.
    if (d > 180.0f) return 360.0f - d;
    if (d < -180.0f) return d + 360.0f;
    return d;
}

void WrapAngle360(float& degrees)
{
    // NaN fails every comparison below and would come out unchanged.
    if (!std::isfinite(degrees)) {
        degrees = 0.0f;
        return;
    }
    // Far-off values first lose whole turns at once: stepping by 360 would take forever,
    // or never end where adding 360 no longer changes the float.
    if (std::fabs(degrees) > 360.0f * 64.0f) degrees = std::fmod(degrees, 360.0f);
    while (degrees >= 360.0f) degrees -= 360.0f;
    while (degrees < 0.0f) degrees += 360.0f;
    // -tiny + 360 rounds to 360 itself.
    if (degrees >= 360.0f) degrees = 0.0f;
}

float HeadingTo(const Vec2& from, const Vec2& to)
{
    // The half turn matches atan2 to the engine's zero: a target to the left gives -90 + 180 = 90.
    // Coinciding points give 180, and straight up can come out near 360, since nothing wraps the
    // result.
    return std::atan2(to.x - from.x, to.y - from.y) * kRadToDeg + 180.0f;
}

float HeadingOf(const Vec2& v)
{
    return std::atan2(v.x, v.y) * kRadToDeg + 180.0f;
}

float ScreenHeadingTo(const Vec2& a, const Vec2& b)
{
    const ScreenMetrics& s = GetScreenMetrics();
    // Scaling to pixels comes before atan2 because the angle would be skewed on a screen that is
    // not square.
    return std::atan2(b.x * s.width - a.x * s.width, b.y * s.height - a.y * s.height) * kRadToDeg + 180.0f;
}

float HeadingBetween(const Vec2& a, const Vec2& b)
{
    // Each atan2 lies within half a turn, so the difference can approach a full one: from 170 to
    // -170 degrees gives -340, not 20.
    return (std::atan2(b.y, b.x) - std::atan2(a.y, a.x)) * kRadToDeg;
}

Vec2 ClosestPointOnSegment(const Vec2& a, const Vec2& b, const Vec2& p, bool clamp)
{
    Vec2 ab = b - a;
    float lengthSq = ab.Dot(ab);
    if (lengthSq == 0.0f) return a;
    // t is the projection of p as a fraction of ab. For a = (0, 0), b = (10, 0) and p = (12, 3) it
    // is 1.2: clamped the answer is (10, 0), otherwise (12, 0).
    float t = (p - a).Dot(ab) / lengthSq;
    if (clamp) {
        if (t < 0.0f) t = 0.0f;
        else if (t > 1.0f) t = 1.0f;
    }
    return a + ab * t;
}

float DistanceToSegment(const Vec2& a, const Vec2& b, const Vec2& p)
{
    return (p - ClosestPointOnSegment(a, b, p, true)).Length();
}

bool PointInPolygon(const Vec2& p, const Vec2* points, int count)
{
    if (count < 3 || points == nullptr) return false;
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const Vec2& pi = points[i];
        const Vec2& pj = points[j];
        // Each edge crossing the horizontal line through p to its right flips the answer. The
        // first test is true only when the ends lie on different sides, so a horizontal edge never
        // reaches the division by zero, and a vertex shared by two edges is not counted twice.
        if ((pi.y > p.y) != (pj.y > p.y) && p.x < (pj.x - pi.x) * (p.y - pi.y) / (pj.y - pi.y) + pi.x) {
            inside = !inside;
        }
    }
    return inside;
}

bool PointInRotatedRect(const Vec2& p, const Vec2& pos, const Vec2& size, float degrees, bool centred)
{
    Vec2 up = DirectionFromAngle(degrees);
    Vec2 right{-up.y, up.x * GetScreenMetrics().widthOverHeight};
    Vec2 c[4];
    // Uncentred, pos is the first corner, the bottom right one at 0 degrees. Centred at (5, 5)
    // with size (4, 2), the corners run (7, 6), (7, 4), (3, 4), (3, 6).
    c[0] = centred ? pos + right * (size.x / 2.0f) - up * (size.y / 2.0f) : pos;
    c[1] = c[0] + up * size.y;
    c[2] = c[1] - right * size.x;
    c[3] = c[2] - up * size.y;
    return PointInPolygon(p, c, 4);
}

bool ConvexPolygon::AddPoint(const Vec2& p)
{
    if (count >= kMaxPoints) {
        LOG_MSG(MSG_ERROR) << "Convex polygon is full: " << kMaxPoints << " points";
        return false;
    }
    points[count++] = p;
    transformed = false;
    return true;
}

const Vec2* ConvexPolygon::GetTransformedPoints()
{
    // Code that writes points, scale or rotation directly must clear this flag itself, or the old
    // shape stays in use.
    if (!transformed) {
        Affine2D s, r;
        s.SetScale(scale);
        // The sign is turned to agree with DirectionFromAngle: at 90 degrees the point (0, -1)
        // goes to about (-1, 0).
        r.SetRotation(-rotation * kDegToRad, {0.0f, 0.0f});
        Affine2D t = Affine2D::Multiply(s, r);
        for (int i = 0; i < PointCount(); ++i) transformedPoints[i] = t.Transform(points[i]);
        transformed = true;
    }
    return transformedPoints;
}

bool ConvexPolygon::Contains(const Vec2& p)
{
    int n = PointCount();
    if (n <= 0) return false;
    const Vec2* pts = GetTransformedPoints();
    for (int i = 0; i < n; ++i) {
        const Vec2& a = pts[i];
        const Vec2& b = pts[(i + 1) % n];
        // A negative value puts p on the outer side of this edge. That holds only for a convex
        // outline running anticlockwise on screen, such as (0, 0), (1, 0), (1, -1), (0, -1); a
        // scale that mirrors one axis reverses the order.
        if ((b.y - a.y) * (p.x - a.x) + (a.x - b.x) * (p.y - a.y) < 0.0f) return false;
    }
    return true;
}

bool FloatEquals(float a, float b)
{
    return b - kFloatTolerance <= a && a <= b + kFloatTolerance;
}

int NextPowerOfTwo(int n)
{
    for (int p = 2;; p <<= 1) {
        if (p >= n) return p;
        // Stops before the shift, since doubling 2^30 would not fit in an int.
        if (p == (1 << 30)) return 0;
    }
}

} // namespace math
