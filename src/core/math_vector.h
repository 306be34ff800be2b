// Value math of the engine: vectors, packed colours, matrices, 2D transforms, angles and
// point tests. Everything here is a plain value passed by copy; nothing allocates.
#pragma once

#include <cstdint>

namespace math {

// Angles are degrees: 0 points up the screen (0, -1), y grows downwards. These truncated
// constants are part of the engine's arithmetic; data was tuned against them.
inline constexpr float kDegToRad = 0.01745f;
inline constexpr float kRadToDeg = 57.2957f;
inline constexpr float kFloatTolerance = 0.00001f;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    void Zero() { x = y = 0.0f; }

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // In place the division goes through the reciprocal, as it always has.
    Vec2& operator/=(float s) { float r = 1.0f / s; x *= r; y *= r; return *this; }

    float Dot(const Vec2& o) const { return x * o.x + y * o.y; }
    float Length() const;
    // A zero vector stays zero.
    void Normalize();
    void Rotate(float degrees);
};

inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

// Both components within the fixed tolerance (inclusive).
bool Vec2Equals(const Vec2& a, const Vec2& b);

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    void Set(float ax, float ay, float az) { x = ax; y = ay; z = az; }
    void Zero() { x = y = z = 0.0f; }
    float Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // this x other.
    Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    float Length() const;
    void Normalize();
    // The unit vector (0, 0, 1) x this, or (0, 1, 0) when this is nearly along z.
    Vec3 PerpendicularViaZ() const;
    // The unit vector (1, 0, 0) x this, with the same fallback.
    Vec3 PerpendicularViaX() const;
};

// A colour (x red, y green, z blue, w alpha, 0..1) or a rectangle {x, y, width, height}.
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    void Zero() { x = y = z = w = 0.0f; }
    static Vec4 Subtract(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static Vec4 Scale(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
    Vec4& operator+=(const Vec4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
};

} // namespace math

namespace num {

// 0xAARRGGBB, the form vertices carry.
using ColorARGB = uint32_t;

// Each channel x 255, truncated toward zero; only the low byte is kept (no clamping).
ColorARGB MakeColorARGB(float r, float g, float b, float a);
ColorARGB PackARGB(int r, int g, int b, int a);
math::Vec4 ColorFromARGB(ColorARGB c);
// Alpha is taken as 1.
math::Vec4 ColorFromRGB(ColorARGB c);
float RedFromARGB(ColorARGB c);
float GreenFromARGB(ColorARGB c);
ColorARGB ColorWithAlpha(ColorARGB c, uint32_t alpha);

} // namespace num

namespace math {

// Row-major, element (r, c) at 4r + c; points are row vectors (v x M), translation in row 3.
struct Matrix4 {
    float m[16] = {};

    float& operator()(int r, int c) { return m[4 * r + c]; }
    float operator()(int r, int c) const { return m[4 * r + c]; }

    static Matrix4 Identity();
    Matrix4& SetIdentity();
    static Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
    // this = a x b; a or b may be this matrix.
    void MultiplyTo(const Matrix4& a, const Matrix4& b);
    Matrix4 operator*(const Matrix4& b) const { return Multiply(*this, b); }

    Vec3 GetColumn0() const { return {m[0], m[4], m[8]}; }
    Vec3 GetColumn1() const { return {m[1], m[5], m[9]}; }
    Vec3 GetColumn2() const { return {m[2], m[6], m[10]}; }
    Vec3 GetTranslation() const { return {m[12], m[13], m[14]}; }
    void CopyTo(Matrix4& out) const { out = *this; }

    float Determinant() const;
    Matrix4 Scale(float s) const;
    Matrix4 operator/(float s) const;
    Matrix4 operator+(const Matrix4& b) const;
    Matrix4 operator-(const Matrix4& b) const;

    // Writes the determinant to det in every case. Fails, leaving out untouched, unless the
    // determinant is above 0.000001 (a mirroring matrix fails too).
    bool InverseTo(Matrix4& out, float& det) const;
    // The inverse, or the identity when InverseTo fails.
    Matrix4 Inverse() const;
};

// 3 x 3, row-major, third column (0, 0, 1); row 2 is the translation; [x y 1] x M.
struct Affine2D {
    float m[9] = {};

    static Affine2D Identity();
    // diag(v.x, v.y, 1).
    Affine2D& SetScale(const Vec2& v);
    // Rows (cos a, sin a, 0), (-sin a, cos a, 0), (tx, ty, 1).
    Affine2D& SetRotation(float radians, const Vec2& translation);
    static Affine2D Multiply(const Affine2D& a, const Affine2D& b);
    Vec2 Transform(const Vec2& p) const;
};

struct Plane {
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
};

struct FrustumPlanes {
    enum : int { kLeft, kRight, kTop, kBottom, kNear, kFar, kCount };
    Plane planes[kCount] = {{{0, 0, 0}, 0}, {{0, 0, 0}, 0}, {{0, 0, 0}, 0},
                           {{0, 0, 0}, 0}, {{0, 0, 0}, 0}, {{0, 0, 0}, 0}};

    // Planes of M = a x b (the camera passes view and projection).
    void Extract(const Matrix4& a, const Matrix4& b, bool normalise, bool negate);
};

// The screen metrics the angle helpers scale by; the 2D layer keeps them current.
struct ScreenMetrics {
    float width = 1.0f;            // pixels
    float height = 1.0f;           // pixels
    float heightOverWidth = 1.0f;  // H / W
    float widthOverHeight = 1.0f;  // W / H
};
const ScreenMetrics& GetScreenMetrics();
void SetScreenMetrics(uint32_t width, uint32_t height);
// Tests only: back to a square 1 x 1 screen.
void ResetScreenMetricsForTests();

// A turning angle in degrees that moves toward its target.
struct Angle {
    float current = 0.0f;
    float target = 0.0f;
    float turnSpeed = 0.0f;  // degrees per unit of the time given to Update
    int active = 0;

    void Init(float speed, float value);
    void SetBoth(float v) { current = target = v; }
    void SetTarget(float v) { target = v; }
    void Update(float dt);
    Vec2 GetDirection() const;
};

// (-sin r, -sin(r + 90 degrees)) for r = a in radians.
Vec2 DirectionFromAngle(float degrees);
// y multiplied by W/H.
Vec2 DirectionFromAngleScaledY(float degrees);
// x multiplied by H/W.
Vec2 DirectionFromAngleScaledX(float degrees);
Vec2 DirectionFromAngleOf(const Angle& angle);
// b - a for a turn of up to half a circle either way (AngleDelta(20, 10) = -10); a longer
// difference answers the short way round as a positive size: AngleDelta(0, 270) = 90 and
// AngleDelta(270, 0) = 90.
float AngleDelta(float a, float b);
// Into [0, 360).
void WrapAngle360(float& degrees);
float HeadingTo(const Vec2& from, const Vec2& to);
float HeadingOf(const Vec2& v);
// a and b in 0..1 screen units, measured in pixels of the current screen.
float ScreenHeadingTo(const Vec2& a, const Vec2& b);
// Mathematical convention (y first), not folded.
float HeadingBetween(const Vec2& a, const Vec2& b);

// A segment whose ends coincide gives its start point.
Vec2 ClosestPointOnSegment(const Vec2& a, const Vec2& b, const Vec2& p, bool clamp);
float DistanceToSegment(const Vec2& a, const Vec2& b, const Vec2& p);
// Even-odd crossing test; fewer than three points is never inside.
bool PointInPolygon(const Vec2& p, const Vec2* points, int count);
bool PointInRotatedRect(const Vec2& p, const Vec2& pos, const Vec2& size, float degrees, bool centred);

struct ConvexPolygon {
    static constexpr int kMaxPoints = 32;

    Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f;  // degrees
    bool transformed = false;
    int count = 0;
    Vec2 points[kMaxPoints];
    Vec2 transformedPoints[kMaxPoints];

    // False (logged) when the polygon is full.
    bool AddPoint(const Vec2& p);
    void SetScale(const Vec2& s) { scale = s; transformed = false; }
    void SetRotation(float degrees) { rotation = degrees; transformed = false; }
    // Scaled and rotated about the polygon's origin, computed once.
    const Vec2* GetTransformedPoints();
    // Points on an edge count as inside; an empty polygon contains nothing.
    bool Contains(const Vec2& p);
    // The count limited to the arrays' size.
    int PointCount() const { return count < 0 ? 0 : (count > kMaxPoints ? kMaxPoints : count); }
};

// Inclusive tolerance of 0.00001.
bool FloatEquals(float a, float b);
// First of 2, 4, ... 2^30 that is >= n; 0 above 2^30.
int NextPowerOfTwo(int n);

} // namespace math
