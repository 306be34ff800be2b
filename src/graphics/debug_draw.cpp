/*
 * Collects debug shapes in one pool per shape type during a frame, then turns them into vertices
 * and draws them in one pass. The Add calls of Manager only cull and store; InitRenderData sets
 * the device states, asks each stored shape to draw itself and resets the counters. The shapes
 * share one vertex buffer, which holds either pending lines or the triangles of a single fill, so
 * lines are flushed before a fill starts and triangles right after it ends. Coordinates stay
 * normalised until a vertex is appended, where they become pixels.
 */
#include "graphics/debug_draw.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/log.h"
#include "core/math_spline.h"
#include "graphics/draw2d.h"

namespace dd {

namespace {

constexpr float kDegToRad = 0.01745f;
// Sixteen steps of an eighth of pi make one full turn, so this and kCircleSteps have to change
// together.
constexpr float kCircleStep = 3.14159f / 8.0f;
constexpr int kCircleSteps = 16;
constexpr int kFanSteps = 20;

// A full pool drops the shape; the assertion names this file's line so the log shows where.
bool PoolHasRoom(uint32_t count, uint32_t size)
{
    // The Add calls test this before culling, so with a full pool even an off-screen shape raises
    // the assertion.
    if (count < size) return true;
    ::util::LogAssertFailed(::util::LogSourceName(__FILE__), __LINE__);
    return false;
}

// The pool's next slot; a pool grows to its limit only as far as it is used, so a game that draws
// no debug shapes never builds (or touches the memory of) tens of thousands of them.
template <typename Shape>
Shape& NextPoolSlot(std::vector<Shape>& pool, uint32_t& count)
{
    // Counters return to zero after each frame but the vectors keep their size, so old slots are
    // reused first. With three shapes in one frame and five in the next, three slots are
    // overwritten and two added. Set must therefore overwrite every field that Draw will read.
    if (count == pool.size()) pool.emplace_back();
    return pool[count++];
}

// Rejects a pair only when both points lie beyond the same edge, which is cheap but conservative:
// a line from (-0.5, 0.2) to (0.2, -0.5) misses the screen and is still kept.
bool OutsideUnitSquare(const math::Vec2& a, const math::Vec2& b)
{
    return (a.x < 0.0f && b.x < 0.0f) || (a.x > 1.0f && b.x > 1.0f) || (a.y < 0.0f && b.y < 0.0f) ||
           (a.y > 1.0f && b.y > 1.0f);
}

// Tests the bounding box of the ellipse, so a shape just off a corner can still be queued.
bool EllipseOutside(const math::Vec2& centre, float rx, float ry)
{
    return centre.x + rx < 0.0f || centre.y + ry < 0.0f || centre.x - rx > 1.0f || centre.y - ry > 1.0f;
}

void AddTriangle(RenderData& batch, const math::Vec2& a, const math::Vec2& b, const math::Vec2& c,
                 num::ColorARGB colour)
{
    PrimitiveBase2D::AddVertex(batch, a, colour);
    PrimitiveBase2D::AddVertex(batch, b, colour);
    PrimitiveBase2D::AddVertex(batch, c, colour);
}

// Horizontal radii are multiplied by this so that circles look round. At 800 by 600 it is 0.75: a
// radius of 0.1 becomes 0.075 of the width and 0.1 of the height, 60 pixels each way. A zero width
// yields 1 instead of a division by zero.
float HeightOverWidth(const RenderData& batch)
{
    return batch.width > 0.0f ? batch.height / batch.width : 1.0f;
}

} // namespace

// ---- Batch ----

namespace {

// Does no bounds check; callers make room first. A point at x = 0.5 on an 800-pixel screen lands
// at 400 plus the pixel offset. With rhw at 1 the position counts as already transformed.
void Append(RenderData& batch, const math::Vec2& point, num::ColorARGB colour)
{
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    gfx::GetPixelOffsets(offsetX, offsetY);
    Vertex2D& v = batch.vertices[batch.count++];
    v.x = batch.width * point.x + static_cast<float>(offsetX);
    v.y = batch.height * point.y + static_cast<float>(offsetY);
    v.z = 0.0f;
    v.rhw = 1.0f;
    v.color = colour;
    v.u = 0.0f;
    v.v = 0.0f;
}

} // namespace

void PrimitiveBase2D::AddVertex(RenderData& batch, const math::Vec2& point, num::ColorARGB colour)
{
    // Making room here draws the batch as lines, so a fill must fit in the buffer whole. Fills
    // start from an empty batch and the largest, a sector, needs 20 * 3 = 60 vertices of the 3000.
    if (batch.count > 0 && batch.count + 2 >= batch.capacity) FlushLines(batch);
    Append(batch, point, colour);
}

void PrimitiveBase2D::AddLine(RenderData& batch, const math::Vec2& a, const math::Vec2& b, num::ColorARGB colour)
{
    // Checked once for the pair so a line is never split across two draws.
    if (batch.count > 0 && batch.count + 2 >= batch.capacity) FlushLines(batch);
    Append(batch, a, colour);
    Append(batch, b, colour);
}

// The count is reset even when there is no graphics object, so the vertices are then dropped and
// the buffer cannot fill up.
void PrimitiveBase2D::FlushLines(RenderData& batch)
{
    if (batch.count == 0) return;
    if (batch.graphics) batch.graphics->DrawVertex2D(batch.vertices.get(), batch.count, gfx::PRIM_LINELIST);
    batch.count = 0;
}

void PrimitiveBase2D::FlushTriangles(RenderData& batch)
{
    if (batch.count == 0) return;
    if (batch.graphics) batch.graphics->DrawVertex2D(batch.vertices.get(), batch.count, gfx::PRIM_TRIANGLELIST);
    batch.count = 0;
}

// ---- Shapes ----

void Line2D::Set(const math::Vec2& pa, const math::Vec2& pb, num::ColorARGB c, bool withArrow)
{
    colour = c;
    a = pa;
    b = pb;
    arrow = withArrow;
    if (!arrow) return;
    // The barbs start at the tip and end a fifth of the length back, a tenth of it to either side.
    // From (0, 0) to (1, 0) they end at (0.8, -0.1) and (0.8, 0.1). They are computed in
    // normalised units, so the screen's aspect ratio affects their look.
    const math::Vec2 d = b - a;
    const math::Vec2 r(d.y, -d.x);
    const math::Vec2 back = b - d * 0.2f;
    arrowPoints[0] = b;
    arrowPoints[1] = back + r * 0.1f;
    arrowPoints[2] = b;
    arrowPoints[3] = back - r * 0.1f;
}

void Line2D::Draw(RenderData& batch) const
{
    AddLine(batch, a, b, colour);
    if (!arrow) return;
    AddLine(batch, arrowPoints[0], arrowPoints[1], colour);
    AddLine(batch, arrowPoints[2], arrowPoints[3], colour);
}

void Box2D::Set(const math::Vec2& pa, const math::Vec2& pb, num::ColorARGB c, bool withFill, num::ColorARGB fc)
{
    colour = c;
    a = pa;
    b = pb;
    fill = withFill;
    fillColour = fc;
}

void Box2D::Draw(RenderData& batch) const
{
    if (fill) {
        BeginFill(batch);
        // The corners may come in any order, so the fill is rebuilt from the smaller x and y plus
        // the extents. The outline below needs no sorting.
        const float x0 = std::fmin(a.x, b.x);
        const float y0 = std::fmin(a.y, b.y);
        const float x1 = x0 + std::fabs(b.x - a.x);
        const float y1 = y0 + std::fabs(b.y - a.y);
        AddTriangle(batch, {x0, y0}, {x1, y0}, {x0, y1}, fillColour);
        AddTriangle(batch, {x1, y0}, {x1, y1}, {x0, y1}, fillColour);
        FlushTriangles(batch);
    }
    AddLine(batch, a, {b.x, a.y}, colour);
    AddLine(batch, a, {a.x, b.y}, colour);
    AddLine(batch, b, {a.x, b.y}, colour);
    AddLine(batch, b, {b.x, a.y}, colour);
}

void Circle2D::Set(const math::Vec2& c, float r, num::ColorARGB col, bool withFill, const math::Vec2& s)
{
    colour = col;
    centre = c;
    radius = r;
    scale = s;
    fill = withFill;
}

// The outline points are computed once and used for both the fill and the outline, so their edges
// match. The array has one point more than there are steps, and the last closes the ring. A fill
// uses the fixed kFillColour, not the circle's own colour.
void Circle2D::Draw(RenderData& batch) const
{
    const float rx = radius * HeightOverWidth(batch) * scale.x;
    const float ry = radius * scale.y;
    math::Vec2 points[kCircleSteps + 1];
    for (int k = 0; k <= kCircleSteps; ++k) {
        const float t = kCircleStep * static_cast<float>(k);
        points[k] = centre + math::Vec2(std::cos(t) * rx, std::sin(t) * ry);
    }
    if (fill) {
        BeginFill(batch);
        for (int k = 0; k < kCircleSteps; ++k) AddTriangle(batch, centre, points[k], points[k + 1], kFillColour);
        FlushTriangles(batch);
    }
    for (int k = 0; k < kCircleSteps; ++k) AddLine(batch, points[k], points[k + 1], colour);
}

void Fan2D::Set(const math::Vec2& c, float r, float angleA, float angleB, num::ColorARGB col, bool withFill,
                num::ColorARGB fc)
{
    colour = col;
    centre = c;
    radius = r;
    // Sorting the angles means a sector spans the range between the two numbers: 350 and 10 give
    // 340 degrees, not the 20 across the top.
    minAngle = std::fmin(angleA, angleB);
    maxAngle = std::fmax(angleA, angleB);
    fill = withFill;
    fillColour = fc;
}

void Fan2D::Draw(RenderData& batch) const
{
    const float rx = radius * HeightOverWidth(batch);
    math::Vec2 points[kFanSteps + 1];
    const float start = minAngle * kDegToRad;
    const float step = (maxAngle - minAngle) * kDegToRad / static_cast<float>(kFanSteps);
    for (int k = 0; k <= kFanSteps; ++k) {
        const float t = start + step * static_cast<float>(k);
        // The second term is minus the cosine of t, so angle 0 points up and 90 points right,
        // because y grows downwards. A sector from 0 to 90 degrees advances 4.5 degrees per step.
        points[k] = centre + math::Vec2(std::sin(t) * rx, -std::sin(t + 1.57079f) * radius);
    }
    if (fill) {
        BeginFill(batch);
        for (int k = 0; k < kFanSteps; ++k) AddTriangle(batch, centre, points[k], points[k + 1], fillColour);
        FlushTriangles(batch);
    }
    for (int k = 0; k < kFanSteps; ++k) AddLine(batch, points[k], points[k + 1], colour);
    // The two straight edges join the arc to the centre; they are drawn even for a full turn.
    AddLine(batch, centre, points[0], colour);
    AddLine(batch, centre, points[kFanSteps], colour);
}

void Spline2::Set(const math::SplineCache2D* s, float u, num::ColorARGB c, bool withPoints, const math::Vec2& o,
                  float sc)
{
    colour = c;
    offset = o;
    spline = s;
    unused = u;
    scale = sc;
    points = withPoints;
}

// Each span between neighbouring points is cut into drawSteps lines, using the points before and
// after it for its shape. A null spline or one with fewer than two points draws nothing, not even
// its point markers.
void Spline2::Draw(RenderData& batch) const
{
    if (!spline) return;
    const int count = spline->GetCount();
    if (count < 2) return;
    const bool closed = spline->closed;
    const int steps = spline->drawSteps;
    auto at = [&](int index) { return spline->GetPoint(index)->position; };
    auto place = [&](const math::Vec2& p) { return (p - offset) * scale; };
    // Four points give four spans when closed and three when open.
    const int spans = closed ? count : count - 1;
    for (int i = 0; i < spans; ++i) {
        math::Vec2 p0, p1, p2, p3;
        if (closed) {
            // Adding count before the remainder keeps the index from going negative at i = 0. For
            // four points the last span, i = 3, uses points 2, 3, 0 and 1.
            p0 = at((i - 1 + count) % count);
            p1 = at(i);
            p2 = at((i + 1) % count);
            p3 = at((i + 2) % count);
        } else {
            // An open spline has no neighbours beyond its ends, so the first and last points stand
            // in for them.
            p0 = at(i > 0 ? i - 1 : 0);
            p1 = at(i);
            p2 = at(i + 1);
            p3 = i + 2 < count ? at(i + 2) : p2;
        }
        math::Vec2 from = place(p1);
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const math::Vec2 to = place(math::SplineSegmentPoint(spline->mode, p0, p1, p2, p3, t));
            AddLine(batch, from, to, colour);
            from = to;
        }
    }
    if (!points) return;
    // Half sizes of the point markers in normalised units: at scale 1 on an 800 by 600 screen a
    // marker reaches 5 pixels to each side. It grows with the scale and stretches at other aspect
    // ratios.
    const float hw = 5.0f * scale / 800.0f;
    const float hh = 5.0f * scale / 600.0f;
    for (int i = 0; i < count; ++i) {
        const math::Vec2 p = place(at(i));
        const math::Vec2 lo(p.x - hw, p.y - hh);
        const math::Vec2 hi(p.x + hw, p.y + hh);
        AddLine(batch, lo, {hi.x, lo.y}, colour);
        AddLine(batch, lo, {lo.x, hi.y}, colour);
        AddLine(batch, hi, {lo.x, hi.y}, colour);
        AddLine(batch, hi, {hi.x, lo.y}, colour);
    }
}

// ---- Manager ----

Manager::Manager() = default;

Manager& Manager::GetInstance()
{
    // Built on first use, and initialisation of a local static is thread-safe from C++11 on; the
    // pools themselves have no locking.
    static Manager instance;
    return instance;
}

void Manager::AddLine2D(const math::Vec2& a, const math::Vec2& b, num::ColorARGB colour, bool arrow)
{
    if (!PoolHasRoom(lineCount_, kMaxLines)) return;
    if (OutsideUnitSquare(a, b)) return;
    NextPoolSlot(lines_, lineCount_).Set(a, b, colour, arrow);
}

void Manager::AddBox2D(const math::Vec2& a, const math::Vec2& b, num::ColorARGB colour, bool fill)
{
    if (!PoolHasRoom(boxCount_, kMaxBoxes)) return;
    if (OutsideUnitSquare(a, b)) return;
    // A filled box uses its outline colour for the fill too.
    NextPoolSlot(boxes_, boxCount_).Set(a, b, colour, fill, colour);
}

void Manager::AddCircle2D(const math::Vec2& centre, float radius, num::ColorARGB colour, bool fill,
                          const math::Vec2& scale)
{
    if (!PoolHasRoom(circleCount_, kMaxCircles)) return;
    if (EllipseOutside(centre, radius * scale.x, radius * scale.y)) return;
    NextPoolSlot(circles_, circleCount_).Set(centre, radius, colour, fill, scale);
}

void Manager::AddFan2D(const math::Vec2& centre, float radius, float angleA, float angleB, num::ColorARGB colour,
                       bool fill, num::ColorARGB fillColour)
{
    if (!PoolHasRoom(fanCount_, kMaxFans)) return;
    if (EllipseOutside(centre, radius, radius)) return;
    NextPoolSlot(fans_, fanCount_).Set(centre, radius, angleA, angleB, colour, fill, fillColour);
}

void Manager::AddSpline2(const math::SplineCache2D* spline, float unused, num::ColorARGB colour, bool points,
                         const math::Vec2& offset, float scale)
{
    // Splines are not culled; only the pointer is stored, so point changes made before the frame
    // is drawn show up in it.
    if (!PoolHasRoom(splineCount_, kMaxSplines)) return;
    NextPoolSlot(splines_, splineCount_).Set(spline, unused, colour, points, offset, scale);
}

void Manager::InitRenderData()
{
    RenderData& batch = batch2D_;
    batch.count = 0;
    // The vertex buffer below is allocated only on the first call, so this value must stay the
    // same from frame to frame.
    batch.capacity = 3000;
    batch.graphics = Graphics::GetInstance();
    batch.width = static_cast<float>(gfx::GetScreenWidth());
    batch.height = static_cast<float>(gfx::GetScreenHeight());
    if (!batch.vertices) {
        batch.vertices = std::make_unique<Vertex2D[]>(batch.capacity);
        std::memset(static_cast<void*>(batch.vertices.get()), 0, sizeof(Vertex2D) * batch.capacity);
    }

    const bool queued = lineCount_ + splineCount_ + boxCount_ + circleCount_ + fanCount_ > 0;
    // An empty frame leaves the device alone: the states below would otherwise stay behind for
    // whatever draws next.
    if (Graphics* g = queued ? batch.graphics : nullptr) {
        g->SetTransform(gfx::TRANSFORM_WORLD, math::Matrix4::Identity());
        g->SetTexture(0, nullptr);
        g->SetRenderMode(gfx::RM_ZENABLE, 0);
        g->SetRenderMode(gfx::RM_ZWRITE, 0);
        g->SetRenderMode(gfx::RM_LIGHTING, 0);
        g->SetRenderMode(gfx::RM_ALPHABLEND, 1);
        g->SetRenderMode(gfx::RM_SRCBLEND, gfx::BLEND_SRCALPHA);
        g->SetRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_INVSRCALPHA);
        // Selecting the first argument, the vertex colour, for both colour and alpha makes the
        // shapes independent of any texture.
        g->SetTexStage(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
        g->SetTexStage(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
        g->SetTexStage(0, gfx::TSS_COLORARG1, gfx::TA_DIFFUSE);
        g->SetTexStage(0, gfx::TSS_ALPHAARG1, gfx::TA_DIFFUSE);
        g->SetTexStage(0, gfx::TSS_COLORARG2, gfx::TA_TEXTURE);
        g->SetTexStage(0, gfx::TSS_ALPHAARG2, gfx::TA_TEXTURE);
        g->SetTexStage(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);

        // With the depth test off, later shapes cover earlier ones, so this order puts sectors on
        // top and plain lines at the bottom.
        for (uint32_t i = 0; i < lineCount_; ++i) lines_[i].Draw(batch);
        for (uint32_t i = 0; i < splineCount_; ++i) splines_[i].Draw(batch);
        for (uint32_t i = 0; i < boxCount_; ++i) boxes_[i].Draw(batch);
        for (uint32_t i = 0; i < circleCount_; ++i) circles_[i].Draw(batch);
        for (uint32_t i = 0; i < fanCount_; ++i) fans_[i].Draw(batch);
        // Outlines still waiting in the batch must go out before the texture stages change, or
        // they would be drawn with the default ones.
        PrimitiveBase2D::FlushLines(batch);
        // Text and sprites drawn after the shapes expect the default stages (a textured glyph
        // under select-diffuse draws as a solid block).
        g->SetDefaultTextureStages();
    }

    // Runs even without a graphics object, so undrawn shapes are discarded and do not pile up into
    // the next frame.
    lineCount_ = boxCount_ = circleCount_ = splineCount_ = fanCount_ = 0;
}

} // namespace dd
