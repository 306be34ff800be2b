/*
 * Turns shapes given in fractions of the screen into triangles in pixels. The setters fill one
 * process-wide set of screen values, and the builders read it at each call, so the screen size has
 * to be set first: at width 0 shapes collapse. Each builder writes to an array supplied by the
 * caller and reports how many vertices it wrote; nothing is sent to a device here. The shared
 * scratch arrays can serve as that output. Smaller helpers rotate, snap and fit positions under
 * the same values, and copy pixel rows.
 */
#include "graphics/draw2d.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "core/log.h"
#include "core/math_spline.h"
#include "graphics/surface.h"

namespace gfx {

namespace {

// The inverses and ratios are derived from width and height in SetScreenSize and must change
// together with them. The window size is separate and serves BuildWindowQuad. The ratios start at
// 1 so that shapes stay square until a size is known.
struct ScreenValues {
    uint32_t width = 0;
    uint32_t height = 0;
    float invWidth = 0.0f;
    float invHeight = 0.0f;
    float heightOverWidth = 1.0f;
    float widthOverHeight = 1.0f;
    uint32_t windowWidth = 0;
    uint32_t windowHeight = 0;
    float globalScale = 1.0f;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    bool snap = false;
};

// A local static is built on first use, so the values are ready even for code that runs during
// static initialisation. Access to them is not locked.
ScreenValues& Screen()
{
    static ScreenValues values;
    return values;
}

// sin and cos of k x 22.5 degrees, k = 0..16; the disc reads entries k and k + 1.
struct CircleTables {
    float sine[17];
    float cosine[17];
    CircleTables()
    {
        for (int k = 0; k <= 16; ++k) {
            const float a = static_cast<float>(k) * (2.0f * 3.14159f / 16.0f);
            sine[k] = std::sin(a);
            cosine[k] = std::cos(a);
        }
    }
};

// Filled before the program's main starts, as the disc builder must not allocate or lock.
const CircleTables kCircle;

inline float W() { return static_cast<float>(Screen().width); }
inline float H() { return static_cast<float>(Screen().height); }
inline float OffsetX() { return static_cast<float>(Screen().offsetX); }
inline float OffsetY() { return static_cast<float>(Screen().offsetY); }

// The position is already in pixels, so z is 0 and rhw 1, which leaves it without perspective.
inline void Put(Vertex2D& v, float x, float y, num::ColorARGB colour, float u, float tv)
{
    v.x = x;
    v.y = y;
    v.z = 0.0f;
    v.rhw = 1.0f;
    v.color = colour;
    v.u = u;
    v.v = tv;
}

// A normalised point in pixels with the offsets, without the half-pixel shift.
inline void PutScreen(Vertex2D& v, const math::Vec2& p, num::ColorARGB colour, float u, float tv)
{
    Put(v, W() * p.x + OffsetX(), H() * p.y + OffsetY(), colour, u, tv);
}

// colours: top-left, top-right, bottom-right, bottom-left.
int WriteQuad(const math::Vec2& position, const math::Vec2& size, const math::Vec2& uv0, const math::Vec2& uv1,
              const num::ColorARGB colours[4], Vertex2D* out)
{
    const float w = W();
    const float h = H();
    float left, top, width, height;
    // Snapping rounds both edges and takes the width from them, so quads that share an edge still
    // meet. On a screen 100 wide, position 0.104 and size 0.103 give edges 10 and 21, width 11;
    // rounding the width by itself would give 10 and leave a gap before a neighbour starting at
    // 21.
    if (Screen().snap) {
        left = std::floor(w * position.x + 0.5f);
        top = std::floor(h * position.y + 0.5f);
        width = std::floor(w * (position.x + size.x) + 0.5f) - left;
        height = std::floor(h * (position.y + size.y) + 0.5f) - top;
    } else {
        left = w * position.x;
        top = h * position.y;
        width = w * size.x;
        height = h * size.y;
    }
    // The offsets come after snapping; they are whole pixels, so they do not disturb it.
    const float x0 = (left - kHalfPixelShift) + OffsetX();
    const float x1 = (left + width - kHalfPixelShift) + OffsetX();
    const float y0 = (top - kHalfPixelShift) + OffsetY();
    const float y1 = (top + height - kHalfPixelShift) + OffsetY();

    // Two triangles, both clockwise on screen for a positive size: bottom-left, top-left,
    // bottom-right, then top-right, bottom-right, top-left. BuildQuadCorners and BuildWindowQuad
    // keep the same order.
    Put(out[0], x0, y1, colours[3], uv0.x, uv1.y);
    Put(out[1], x0, y0, colours[0], uv0.x, uv0.y);
    Put(out[2], x1, y1, colours[2], uv1.x, uv1.y);
    Put(out[3], x1, y0, colours[1], uv1.x, uv0.y);
    out[4] = out[2];
    out[5] = out[1];
    return 6;
}

} // namespace

// ---- Process-wide values ----

uint32_t SetScreenSize(uint32_t width, uint32_t height)
{
    ScreenValues& s = Screen();
    s.width = width;
    s.height = height;
    if (width == 0 || height == 0) {
        // No screen yet: nothing to divide by; keep shapes square.
        s.invWidth = s.invHeight = 0.0f;
        s.heightOverWidth = s.widthOverHeight = 1.0f;
    } else {
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        s.invWidth = 1.0f / w;
        s.invHeight = 1.0f / h;
        // For 1920 x 1080 these are 0.5625 and 1.7778. A length in screen widths times
        // widthOverHeight is the same length in screen heights, which is how the builders keep
        // shapes undistorted.
        s.heightOverWidth = h / w;
        s.widthOverHeight = w / h;
    }
    // The maths code gets the same size, so that the two do not work from different screens;
    // ResetForTests likewise resets both.
    math::SetScreenMetrics(width, height);
    return width;
}

void SetWindowSize(uint32_t width, uint32_t height)
{
    Screen().windowWidth = width;
    Screen().windowHeight = height;
}

// BuildWindowQuad divides the window size by this, so it must not be 0.
void SetGlobalScale(float scale) { Screen().globalScale = scale; }

// Added by the builders in pixels after scaling, so the shift does not depend on the screen size.
// BuildWindowQuad cancels it.
void SetPixelOffsets(int32_t x, int32_t y)
{
    Screen().offsetX = x;
    Screen().offsetY = y;
}

void GetPixelOffsets(int32_t& x, int32_t& y)
{
    x = Screen().offsetX;
    y = Screen().offsetY;
}

// Takes effect in WriteQuad alone: BuildQuad, BuildQuadGradient and the modes of BuildQuadOriented
// that go through BuildQuad follow it, the other builders do not.
void SetSnapToPixels(bool on) { Screen().snap = on; }
bool GetSnapToPixels() { return Screen().snap; }
uint32_t GetScreenWidth() { return Screen().width; }
uint32_t GetScreenHeight() { return Screen().height; }
float GetInvScreenWidth() { return Screen().invWidth; }
float GetInvScreenHeight() { return Screen().invHeight; }
float GetHeightOverWidth() { return Screen().heightOverWidth; }
float GetWidthOverHeight() { return Screen().widthOverHeight; }
uint32_t GetWindowWidth() { return Screen().windowWidth; }
uint32_t GetWindowHeight() { return Screen().windowHeight; }
float GetGlobalScale() { return Screen().globalScale; }

void ResetForTests()
{
    Screen() = ScreenValues();
    math::ResetScreenMetricsForTests();
}

// Allocated on the first call and kept until the program ends. Each call returns the same array,
// so its contents last only until the next user fills it, and the caller must not free it.
Vertex2D* GetScratchVertices()
{
    static const std::unique_ptr<Vertex2D[]> vertices(new Vertex2D[kScratchVertexCount]);
    return vertices.get();
}

uint16_t* GetScratchIndices()
{
    static const std::unique_ptr<uint16_t[]> indices(new uint16_t[kScratchIndexCount]());
    return indices.get();
}

// ---- Builders ----

int BuildQuad(const math::Vec2& position, const math::Vec2& size, const math::Vec2& uv0, const math::Vec2& uv1,
              num::ColorARGB colour, Vertex2D* out)
{
    const num::ColorARGB colours[4] = {colour, colour, colour, colour};
    return WriteQuad(position, size, uv0, uv1, colours, out);
}

int BuildQuadGradient(const math::Vec2& position, const math::Vec2& size, const math::Vec2& uv0,
                      const math::Vec2& uv1, num::ColorARGB topLeft, num::ColorARGB topRight,
                      num::ColorARGB bottomRight, num::ColorARGB bottomLeft, Vertex2D* out)
{
    const num::ColorARGB colours[4] = {topLeft, topRight, bottomRight, bottomLeft};
    return WriteQuad(position, size, uv0, uv1, colours, out);
}

// Corners come in the order top-left, bottom-left, top-right, bottom-right, two to each Vec4, and
// uvs and colours follow that order, unlike the clockwise colours of WriteQuad. Null uvs take the
// whole texture and null colours opaque white. The corners are not snapped.
int BuildQuadCorners(const math::Vec4& c01, const math::Vec4& c23, const math::Vec2* uvs,
                     const num::ColorARGB* colours, Vertex2D* out)
{
    static const math::Vec2 kUnitUV[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    static const num::ColorARGB kWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const math::Vec2 corners[4] = {{c01.x, c01.y}, {c01.z, c01.w}, {c23.x, c23.y}, {c23.z, c23.w}};
    if (!uvs) uvs = kUnitUV;
    if (!colours) colours = kWhite;

    Vertex2D v[4];
    for (int i = 0; i < 4; ++i) {
        Put(v[i], (W() * corners[i].x - kHalfPixelShift) + OffsetX(), (H() * corners[i].y - kHalfPixelShift) + OffsetY(),
            colours[i], uvs[i].x, uvs[i].y);
    }
    out[0] = v[1];
    out[1] = v[0];
    out[2] = v[3];
    out[3] = v[2];
    out[4] = v[3];
    out[5] = v[0];
    return 6;
}

int BuildQuadOriented(int mode, const math::Vec2& position, const math::Vec2& size, const math::Vec2& uv0,
                      const math::Vec2& uv1, num::ColorARGB colour, Vertex2D* out)
{
    // Swapping the two texture corners flips both axes, which is a half turn; the quad on screen
    // stays as it was.
    if (mode == 2) return BuildQuad(position, size, uv1, uv0, colour, out);
    if (mode != 1 && mode != 3) return BuildQuad(position, size, uv0, uv1, colour, out);

    // Modes 1 and 3 are quarter turns. With uv0 at the picture's top left, mode 3 puts that corner
    // at the bottom left of the screen quad, a turn to the left; the swap for mode 1 puts it at
    // the top right, a turn to the right.
    math::Vec2 a = uv0;
    math::Vec2 b = uv1;
    if (mode == 1) std::swap(a, b);
    // On screen the pixel width is the image's pixel height and the other way round.
    const math::Vec2 topLeft = position;
    // On 1920 x 1080 a size of 0.1 x 0.1 is 192 x 108 pixels; turned, the quad is 0.1 * 1.7778 of
    // the height tall, 192 pixels, and 0.1 * 0.5625 of the width wide, 108 pixels.
    const math::Vec2 bottomLeft{position.x, position.y + size.x * GetWidthOverHeight()};
    const math::Vec2 topRight{position.x + size.y * GetHeightOverWidth(), position.y};
    const math::Vec2 bottomRight{topRight.x, bottomLeft.y};
    const math::Vec2 uvs[4] = {{b.x, a.y}, {a.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    const num::ColorARGB colours[4] = {colour, colour, colour, colour};
    return BuildQuadCorners(math::Vec4(topLeft.x, topLeft.y, bottomLeft.x, bottomLeft.y),
                            math::Vec4(topRight.x, topRight.y, bottomRight.x, bottomRight.y), uvs, colours, out);
}

// position is the centre here, not the top-left corner. A positive angle turns to the left on
// screen: at 90 degrees the top-left corner arrives at the bottom left.
int BuildRotatedQuad(const math::Vec2& centre, const math::Vec2& size, float degrees, const math::Vec2& uv0,
                     const math::Vec2& uv1, num::ColorARGB colour, Vertex2D* out)
{
    const float r = degrees * math::kDegToRad;
    const float s = std::sin(r);
    // The sine a quarter turn ahead serves as the cosine.
    const float c = std::sin(r + 1.57079f);
    // a and d are the half width turned, b and e the half height turned; every corner is a sum or
    // difference of these. Where a length crosses from one axis to the other it is multiplied by
    // the aspect ratio, so the quad keeps its shape in pixels.
    const float a = c * size.x / 2.0f;
    const float b = s * size.y / 2.0f * GetHeightOverWidth();
    const float d = -s * size.x / 2.0f * GetWidthOverHeight();
    const float e = c * size.y / 2.0f;

    const math::Vec2 topLeft = centre + math::Vec2(-a - b, -d - e);
    const math::Vec2 topRight = centre + math::Vec2(a - b, d - e);
    const math::Vec2 bottomRight = centre + math::Vec2(a + b, d + e);
    const math::Vec2 bottomLeft = centre + math::Vec2(-a + b, -d + e);

    PutScreen(out[0], topLeft, colour, uv0.x, uv0.y);
    PutScreen(out[1], topRight, colour, uv1.x, uv0.y);
    PutScreen(out[2], bottomRight, colour, uv1.x, uv1.y);
    out[3] = out[0];
    out[4] = out[2];
    PutScreen(out[5], bottomLeft, colour, uv0.x, uv1.y);
    return 6;
}

int BuildWindowQuad(const math::Vec2& uv0, const math::Vec2& uv1, num::ColorARGB colour, Vertex2D* out)
{
    // Uses the window size divided by the global scale rather than the screen size: a 1920 x 1080
    // window at scale 1.5 gives a quad of 1280 x 720.
    const ScreenValues& s = Screen();
    const float width = static_cast<float>(s.windowWidth) / s.globalScale;
    const float height = static_cast<float>(s.windowHeight) / s.globalScale;
    // Undo the offsets before they are added, so the quad covers the window whatever the shift.
    const float x0 = (-OffsetX() - kHalfPixelShift) + OffsetX();
    const float y0 = (-OffsetY() - kHalfPixelShift) + OffsetY();
    const float x1 = (width - OffsetX() - kHalfPixelShift) + OffsetX();
    const float y1 = (height - OffsetY() - kHalfPixelShift) + OffsetY();

    Put(out[0], x0, y1, colour, uv0.x, uv1.y);
    Put(out[1], x0, y0, colour, uv0.x, uv0.y);
    Put(out[2], x1, y1, colour, uv1.x, uv1.y);
    Put(out[3], x1, y0, colour, uv1.x, uv0.y);
    out[4] = out[2];
    out[5] = out[1];
    return 6;
}

// thickness is a fraction of the screen width and is laid off on both sides of the line. u runs
// across the line and v along it, with uv1.y at from and uv0.y at to.
int BuildLineQuad(const math::Vec2& from, const math::Vec2& to, float thickness, num::ColorARGB colour,
                  const math::Vec2& uv0, const math::Vec2& uv1, Vertex2D* out)
{
    math::Vec2 n{from.y - to.y, to.x - from.x};
    n.Normalize();
    const float dx = W() * n.x * thickness;
    // H() times width over height is the width again, so both axes use one unit. On 1920 x 1080 a
    // level line with thickness 0.001 gets 1.92 pixels on each side.
    const float dy = H() * n.y * thickness * GetWidthOverHeight();
    const float fx = W() * from.x + OffsetX();
    const float fy = H() * from.y + OffsetY();
    const float tx = W() * to.x + OffsetX();
    const float ty = H() * to.y + OffsetY();

    Put(out[0], fx - dx, fy - dy, colour, uv0.x, uv1.y);
    Put(out[1], tx + dx, ty + dy, colour, uv1.x, uv0.y);
    Put(out[2], fx + dx, fy + dy, colour, uv1.x, uv1.y);
    out[3] = out[0];
    Put(out[4], tx - dx, ty - dy, colour, uv0.x, uv0.y);
    out[5] = out[1];
    return 6;
}

// A fixed v of 0.5 samples the middle row of the texture along the whole line, while u still
// crosses from 0 to 1.
int BuildLineQuadDefault(const math::Vec2& from, const math::Vec2& to, float thickness, num::ColorARGB colour,
                         Vertex2D* out)
{
    return BuildLineQuad(from, to, thickness, colour, math::Vec2(0.0f, 0.5f), math::Vec2(1.0f, 0.5f), out);
}

// Sixteen separate triangles around the centre, so out needs room for 48 vertices. Two colours
// allow a fade from the centre to the rim.
int BuildDisc(const math::Vec2& centre, float radius, num::ColorARGB centreColour, num::ColorARGB rimColour,
              const math::Vec2& uvMin, const math::Vec2& uvMax, Vertex2D* out)
{
    const float w = W();
    const float h = H();
    const float cx = w * centre.x + OffsetX();
    const float cy = h * centre.y + OffsetY();
    const float rx = w * radius;
    // The radius counts in screen widths on both axes, so the disc is round in pixels: 0.1 on 1920
    // x 1080 gives 192 for rx and ry.
    const float ry = h * radius * GetWidthOverHeight();
    const float uMid = (uvMin.x + uvMax.x) / 2.0f;
    const float vMid = (uvMin.y + uvMax.y) / 2.0f;
    const float uRange = uvMax.x - uvMin.x;
    const float vRange = uvMax.y - uvMin.y;

    auto rim = [&](Vertex2D& v, int k) {
        const float c = kCircle.cosine[k];
        const float s = kCircle.sine[k];
        // Cosine and sine from -1 to 1 are mapped onto the texture rectangle, so the rim touches
        // its edges: -1 gives uvMin and 1 gives uvMax.
        Put(v, cx + rx * c, cy + ry * s, rimColour, uvMin.x + (c + 1.0f) / 2.0f * uRange,
            uvMin.y + (s + 1.0f) / 2.0f * vRange);
    };
    for (int k = 0; k < 16; ++k) {
        Vertex2D* tri = out + 3 * k;
        Put(tri[0], cx, cy, centreColour, uMid, vMid);
        rim(tri[1], k);
        rim(tri[2], k + 1);
    }
    return 48;
}

// Always 20 triangles, whatever the angles, so out needs room for 60 vertices; a sweep from 0 to
// 90 degrees uses steps of 4.5. The texture's u follows the rim up to uvExtent[0], and v goes from
// 0 at the rim to uvExtent[1] at the centre.
int BuildArc(const math::Vec2& centre, float radius, float startDegrees, float endDegrees, num::ColorARGB colour,
             const float uvExtent[2], Vertex2D* out)
{
    const float step = (endDegrees - startDegrees) / 20.0f;
    auto rimPoint = [&](int i) {
        const float a = (startDegrees + static_cast<float>(i) * step) * math::kDegToRad;
        // Angle 0 points up and larger angles go clockwise. The radius counts in screen heights,
        // unlike that of BuildDisc; the ratio on x keeps the arc round.
        return centre + math::Vec2(radius * std::sin(a) * GetHeightOverWidth(), -radius * std::sin(a + 1.57079f));
    };
    math::Vec2 current = rimPoint(0);
    for (int i = 0; i < 20; ++i) {
        const math::Vec2 next = rimPoint(i + 1);
        Vertex2D* tri = out + 3 * i;
        PutScreen(tri[0], centre, colour, 0.0f, uvExtent[1]);
        PutScreen(tri[1], current, colour, static_cast<float>(i) / 20.0f * uvExtent[0], 0.0f);
        PutScreen(tri[2], next, colour, static_cast<float>(i + 1) / 20.0f * uvExtent[0], 0.0f);
        // Reusing the point rather than computing it again makes neighbouring triangles share
        // exactly the same edge.
        current = next;
    }
    return 60;
}

namespace {

// Ten-degree steps of a sweep, bounded by a full turn so that the output stays inside the
// caller's arrays whatever the angles.
int RadialSteps(float startDegrees, float endDegrees)
{
    auto steps = [](float degrees) {
        const float s = std::ceil(degrees / 10.0f);
        if (!(s > 0.0f)) return 0;  // also NaN
        // Compared while still a float, because converting a value too large for int is undefined.
        return s >= static_cast<float>(kRadialFillMaxSteps) ? kRadialFillMaxSteps : static_cast<int>(s);
    };
    int count = steps(endDegrees - startDegrees);
    if (count > 0) return count;
    // A sweep across 0 degrees: the shortest turn from end back to start.
    float d = startDegrees - endDegrees;
    // For 350 to 10 the first count is 0, as the difference is -340. Here d is 340, becomes 20,
    // and gives 2 steps.
    if (d > 180.0f) {
        d = 360.0f - d;
    } else if (d < -180.0f) {
        d = d + 360.0f;
    }
    return steps(d);
}

} // namespace

// A fan of one centre vertex and count + 1 rim points, joined through indices. The arrays need
// room for kRadialFillMaxSteps + 2 vertices and three times kRadialFillMaxSteps indices. With no
// sweep it writes two vertices and no indices.
void BuildRadialFill(const math::Vec2& centre, const math::Vec2& size, float imageDegrees, float startDegrees,
                     float endDegrees, num::ColorARGB colour, const math::Vec2& uvExtent, Vertex2D* outVertices,
                     uint16_t* outIndices, int& vertexCount, int& indexCount)
{
    const int count = RadialSteps(startDegrees, endDegrees);
    const float w = W();
    const float h = H();

    Put(outVertices[0], w * centre.x + OffsetX(), h * centre.y + OffsetY(), colour, 0.5f * uvExtent.x,
        0.5f * uvExtent.y);
    for (int i = 0; i <= count; ++i) {
        float o = startDegrees + 10.0f * static_cast<float>(i);
        // The last step is shortened to end on endDegrees: 0 to 95 takes 10 steps, with rim points
        // at 0, 10 and so on to 90, then 95 instead of 100. After a sweep across 0, such as 350 to
        // 10, the last point is written as 10 rather than 370, the same direction.
        if (i == count && endDegrees < o) o = endDegrees;
        // imageDegrees enters the position but not the texture point, so it turns the picture as a
        // whole while the wedge still shows the same part of it.
        const math::Vec2 p = math::DirectionFromAngle(imageDegrees - o) * 0.5f;
        const math::Vec2 t = math::DirectionFromAngle(-o) * 0.5f;
        Put(outVertices[i + 1], w * (centre.x + size.x * p.x) + OffsetX(), h * (centre.y + size.y * p.y) + OffsetY(),
            colour, (t.x + 0.5f) * uvExtent.x, (t.y + 0.5f) * uvExtent.y);
    }
    vertexCount = count + 2;
    indexCount = 0;
    for (int i = 1; i <= vertexCount - 2; ++i) {
        outIndices[indexCount++] = 0;
        outIndices[indexCount++] = static_cast<uint16_t>(i);
        outIndices[indexCount++] = static_cast<uint16_t>(i + 1);
    }
}

// Lays the surface's picture along the curve as a ribbon, one quad of 6 vertices for each sample
// step between firstPoint and lastPoint. budget counts vertices, and the return value is the
// number written. endV receives the v at which a following strip can continue; when the function
// gives up early with 0, it is not touched.
int BuildSplineStrip(const math::Vec2& origin, float zoom, const math::SplineCache2D* spline, float startV,
                     Surface* surface, Vertex2D* out, int budget, int firstPoint, int lastPoint, float* endV)
{
    if (!spline || !surface || !out) return 0;
    const int points = spline->GetCount();
    if (points < 2) return 0;
    const int lastIndex = points - 1;
    if (firstPoint < 0) firstPoint = 0;
    // A negative lastPoint means up to the end of the spline. If the range turns out empty,
    // nothing is written and endV gets startV.
    if (lastPoint < 0) lastPoint = lastIndex;
    if (firstPoint > lastIndex) firstPoint = lastIndex;
    if (lastPoint > lastIndex) lastPoint = lastIndex;

    // The picture inside its (possibly padded) texture.
    const int fullWidth = static_cast<int>(surface->GetScaledWidth());
    const int fullHeight = static_cast<int>(surface->GetScaledHeight());
    uint32_t extraWidth = 0;
    uint32_t extraHeight = 0;
    surface->GetPaddingExtra(extraWidth, extraHeight);
    const int imageWidth = fullWidth - static_cast<int>(extraWidth);
    const int imageHeight = fullHeight - static_cast<int>(extraHeight);
    // The heights and the full width are divisors further down, so they must be above 0.
    if (fullWidth <= 0 || fullHeight <= 0 || imageHeight <= 0) {
        LOG_MSG(MSG_WARNING) << "Spline strip: surface " << surface->GetName() << " has no picture to draw";
        return 0;
    }

    const float w = W();
    const float h = H();
    const float halfWidth = static_cast<float>(imageWidth) / w / 2.0f;
    const float uMax = static_cast<float>(imageWidth) / static_cast<float>(fullWidth);
    const float vScale = static_cast<float>(imageHeight) / static_cast<float>(fullHeight);
    const float inverseZoom = zoom > 0.0f ? 1.0f / zoom : 1.0f;
    const float ox = OffsetX();
    const float oy = OffsetY();
    const int samples = spline->samples;

    auto pointAt = [&](int i) { return spline->GetPoint(i)->position; };
    auto zoomed = [&](const math::Vec2& p) {
        return math::Vec2(zoom * w * (p.x - origin.x), zoom * h * (p.y - origin.y));
    };

    int written = 0;
    float v = startV;
    math::Vec2 previousNormal{0.0f, 0.0f};
    bool full = false;
    for (int i = firstPoint; i < lastPoint && !full; ++i) {
        // A segment needs a neighbour on each side. At the ends of the spline, where there is
        // none, the end point itself is used twice.
        const math::Vec2 p0 = pointAt(i > 0 ? i - 1 : i);
        const math::Vec2 p1 = pointAt(i);
        const math::Vec2 p2 = pointAt(i + 1);
        const math::Vec2 p3 = pointAt(i + 2 > lastIndex ? i + 1 : i + 2);
        math::Vec2 previous = p1;
        for (int k = 1; k <= samples; ++k) {
            // Only whole steps are written, and only while they fit in the caller's budget.
            if (written + 6 > budget) {
                full = true;
                break;
            }
            const float t = static_cast<float>(k) / static_cast<float>(samples);
            const math::Vec2 current = math::SplineSegmentPoint(spline->mode, p0, p1, p2, p3, t);
            // The step turned by a quarter gives the direction across the ribbon. The aspect
            // factor on y goes in after normalising, so that the half width comes out in the same
            // pixel unit on both axes.
            math::Vec2 normal{-(current.y - previous.y), current.x - previous.x};
            normal.Normalize();
            normal.y *= GetWidthOverHeight();
            // The first step has no predecessor, so its own normal serves for both ends. Later
            // steps start with the normal the previous one ended with, which makes their edges
            // coincide.
            if (i == firstPoint && k == 1) previousNormal = normal;

            const math::Vec2 cur = zoomed(current);
            const math::Vec2 prev = zoomed(previous);
            // Works out to the normal times zoom * imageWidth / 2 pixels on each axis, so the
            // ribbon is as wide as the picture at the current zoom.
            const math::Vec2 n{zoom * w * halfWidth * normal.x, zoom * h * halfWidth * normal.y};
            const math::Vec2 pn{zoom * w * halfWidth * previousNormal.x, zoom * h * halfWidth * previousNormal.y};

            // Keeps v from drifting ever further down on a long ribbon. It happens before oldV is
            // taken, so both ends of a quad shift together.
            if (v < -1.0f) v += 2.0f;
            const float oldV = v;
            // v falls by the length of the step in picture heights: 16 pixels on a picture 64 high
            // take off 0.25. At zoom 2 the step measures 32 pixels and inverseZoom halves the
            // result, so the texture stays put on the curve.
            const float newV = oldV - (cur - prev).Length() / static_cast<float>(imageHeight) * inverseZoom;
            // Both edges take the picture's share of the texture height, so neighbouring steps
            // meet on the same v whatever the padding.
            const float curV = vScale * newV;
            const float prevV = vScale * oldV;

            Vertex2D* q = out + written;
            Put(q[0], cur.x - n.x + ox, cur.y - n.y + oy, 0xFFFFFFFFu, 0.0f, curV);
            Put(q[1], cur.x + n.x + ox, cur.y + n.y + oy, 0xFFFFFFFFu, uMax, curV);
            Put(q[2], prev.x - pn.x + ox, prev.y - pn.y + oy, 0xFFFFFFFFu, 0.0f, prevV);
            q[3] = q[1];
            Put(q[4], prev.x + pn.x + ox, prev.y + pn.y + oy, 0xFFFFFFFFu, uMax, prevV);
            q[5] = q[2];
            written += 6;

            v = newV;
            previous = current;
            previousNormal = normal;
        }
    }
    if (endV) *endV = v;
    return written;
}

// ---- Helpers ----

void RotateAspect(math::Vec2& v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // The ratios convert between screen widths and heights around a plain rotation. On 1920 x 1080
    // a quarter turn takes (0.1, 0) to about (0, 0.1778), 192 pixels both times. Both results are
    // computed before v is changed, as each needs the old x and y.
    const float x = c * v.x - s * v.y * GetHeightOverWidth();
    const float y = s * v.x * GetWidthOverHeight() + c * v.y;
    v.x = x;
    v.y = y;
}

void SnapToPixel(math::Vec2& v)
{
    // Rounds to the nearest whole pixel and back: 0.3334 on a width of 1920 is 640.128 and becomes
    // 640 / 1920. Without a screen size the result is 0.
    v.x = std::floor(v.x * W() + 0.5f) * GetInvScreenWidth();
    v.y = std::floor(v.y * H() + 0.5f) * GetInvScreenHeight();
}

// Fits the content to the frame's full height and adjusts only the horizontal position and size,
// each of which may be null. Returns true only when it changed something; false leaves both as
// they were, also when the aspect ratios differ by no more than tolerance.
bool AspectFit(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t frameWidth, uint32_t frameHeight,
               float* position, float* size, float tolerance)
{
    if (!position && !size) return false;
    if (sourceWidth == 0 || sourceHeight == 0 || frameWidth == 0 || frameHeight == 0) return false;
    if (sourceWidth == frameWidth && sourceHeight == frameHeight) return false;
    const float a = static_cast<float>(sourceWidth);
    const float b = static_cast<float>(sourceHeight);
    const float c = static_cast<float>(frameWidth);
    const float d = static_cast<float>(frameHeight);
    if (!(std::fabs(a / b - c / d) > tolerance)) return false;

    const float e = a * d / b;  // content width in frame pixels
    // A 1440 x 1080 source in a 1920 x 1080 frame gives e = 1440 and m = 0.75; position 0 moves to
    // 0.125 and size 1 shrinks to 0.75. For a source wider than the frame m exceeds 1, and the
    // sides extend beyond it.
    const float m = e / c;
    if (position) *position = m * *position + (c - e) / 2.0f / c;
    if (size) *size = *size * m;
    return true;
}

bool AspectFitQuad(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t frameWidth, uint32_t frameHeight,
                   math::Vec2& position, math::Vec2& size, float tolerance)
{
    // Works on copies and writes them back only on success; y and height are left alone.
    float x = position.x;
    float width = size.x;
    if (!AspectFit(sourceWidth, sourceHeight, frameWidth, frameHeight, &x, &width, tolerance)) return false;
    position.x = x;
    size.x = width;
    return true;
}

// The source rows are packed tightly; only the destination has a pitch, and the padding after each
// of its rows is not written.
bool CopyRows(uint8_t* dest, const uint8_t* source, uint32_t widthPixels, uint32_t rows, uint32_t destPitch,
              uint32_t bytesPerPixel)
{
    const size_t rowBytes = static_cast<size_t>(widthPixels) * bytesPerPixel;
    // Tested before the empty case, so a pitch that is too small fails even with no rows to copy.
    if (destPitch < rowBytes) return false;
    if (rows == 0 || rowBytes == 0) return true;
    if (!LOG_CHECK(dest != nullptr && source != nullptr)) return false;
    // Without padding the rows form one block, so a single copy does.
    if (destPitch == rowBytes) {
        std::memcpy(dest, source, rowBytes * rows);
        return true;
    }
    for (uint32_t r = 0; r < rows; ++r) {
        std::memcpy(dest, source, rowBytes);
        dest += destPitch;
        source += rowBytes;
    }
    return true;
}

} // namespace gfx
