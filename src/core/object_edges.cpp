#include "core/object_edges.h"

#include <cmath>

#include "core/log.h"
#include "core/random.h"

namespace math {

namespace {

// The sample spacing and offset of one build, in screen units.
struct EdgeSteps {
    float sx;  // step / W
    float sy;  // step / H
    float ox;  // offset / W
    float oy;  // offset / H
    float onePixelY;
};

EdgeSteps MakeSteps(float step, float offset)
{
    const ScreenMetrics& metrics = GetScreenMetrics();
    // Fewer than one pixel between samples only costs hit tests; NaN counts as too few.
    const float pixels = step >= 1.0f ? step : 1.0f;
    EdgeSteps s;
    s.sx = pixels / metrics.width;
    s.sy = pixels / metrics.height;
    s.ox = offset / metrics.width;
    s.oy = offset / metrics.height;
    s.onePixelY = 1.0f / metrics.height;
    return s;
}

// Sample positions are index x step rather than a running sum, so long rows do not drift.
inline float At(int32_t index, float step)
{
    return static_cast<float>(index) * step;
}

// Samples the ray from start for the first point where it leaves the shape.
Vec2 EdgeAlongRay(ObjectEdgeBase& shape, const Vec2& start, const Vec2& direction, float sx, float ox,
                  bool midpoint)
{
    bool entered = false;
    Vec2 lastInside;
    Vec2 sample = start;
    for (int32_t k = 0;; ++k) {
        float e = At(k, sx);
        const bool last = !(e < 1.0f);
        if (last) e = 1.0f;
        sample = start + direction * e;
        const bool hit = shape.HitTest(sample);
        if (entered && (!hit || shape.IsOutsideBounds(sample))) {
            Vec2 point = midpoint ? (sample + lastInside) * 0.5f : sample;
            return point + direction * ox;
        }
        if (hit) {
            entered = true;
            lastInside = sample;
        }
        if (last) break;
    }
    return sample;
}

// Moore-neighbour ring around a cell, in the order the tracer turns: right-up, up, left-up,
// left, left-down, down, right-down, right (rows grow downwards).
constexpr int32_t kRingCol[8] = {1, 0, -1, -1, -1, 0, 1, 1};
constexpr int32_t kRingRow[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr int32_t kRingLeft = 3;

int32_t RingIndex(int32_t dc, int32_t dr)
{
    for (int32_t i = 0; i < 8; ++i) {
        if (kRingCol[i] == dc && kRingRow[i] == dr) return i;
    }
    return kRingLeft;
}

// Larger grids than this come only from broken sizes (a screen of millions of pixels).
constexpr double kMaxTracedCells = 16.0 * 1024 * 1024;

} // namespace

bool ObjectEdgeBase::IsOutsideBounds(const Vec2& point) const
{
    const Vec2 pos = GetPosition();
    const Vec2 size = GetSize();
    return point.x < pos.x || point.y < pos.y || point.x > pos.x + size.x || point.y > pos.y + size.y;
}

void ObjectEdge::Clear()
{
    points_.clear();
    min_ = Vec2();
    max_ = Vec2();
}

void ObjectEdge::AddPoint(const Vec2& point)
{
    if (points_.empty()) {
        min_ = max_ = point;
    } else {
        if (point.x < min_.x) min_.x = point.x;
        if (point.y < min_.y) min_.y = point.y;
        if (point.x > max_.x) max_.x = point.x;
        if (point.y > max_.y) max_.y = point.y;
    }
    points_.push_back(point);
}

Vec2 ObjectEdge::GetRandomPoint() const
{
    if (points_.empty()) return Vec2();
    return points_[static_cast<size_t>(num::Rand15()) % points_.size()];
}

Vec2 ObjectEdge::OffsetPoint(const Vec2& point, const Vec2& centre, float offset)
{
    if (offset == 0.0f) return point;
    const Vec2 away = point - centre;
    const float length = away.Length();
    if (!(length > 0.0f)) return point;
    return point + away * (offset / length);
}

void ObjectEdge::Build(ObjectEdgeBase& shape, float step, float offset, bool midpoint, int32_t kind)
{
    Clear();
    switch (kind) {
    case KIND_TRACED:
        BuildTraced(shape, step, offset);
        break;
    case KIND_RADIAL:
    case KIND_RADIAL_ALT:
        BuildRadial(shape, step, offset, midpoint);
        break;
    case KIND_RECTANGLE:
        BuildRectangle(shape, step, offset);
        break;
    default:
        BuildScanlines(shape, step, offset, midpoint);
        break;
    }
}

void ObjectEdge::BuildFromRect(const Vec2& position, const Vec2& size, float step, float offset, bool midpoint)
{
    ObjEdgeRect rect(position, size);
    Build(rect, step, offset, midpoint, KIND_RECTANGLE);
}

void ObjectEdge::BuildScanlines(ObjectEdgeBase& shape, float step, float offset, bool midpoint)
{
    const EdgeSteps s = MakeSteps(step, offset);
    const Vec2 pos = shape.GetPosition();
    const Vec2 size = shape.GetSize();
    const float halfX = size.x / 2.0f;
    const float halfY = size.y / 2.0f;
    std::vector<Vec2> left, right, top, bottom;

    for (int32_t row = 0;; ++row) {
        const float y = At(row, s.sy);
        if (!(y < size.y)) break;
        // A positive offset pulls the upper half down and the lower half up.
        const float pointY = y <= halfY ? y + s.oy : y - s.oy;

        float x = 0.0f;
        float previous = 0.0f;
        bool hit = false;
        for (int32_t k = 0;; ++k) {
            x = At(k, s.sx);
            if (!(x < size.x)) break;
            if (shape.HitTest(pos + Vec2(x, y))) {
                hit = true;
                break;
            }
            previous = x;
        }
        if (!hit) continue;
        Vec2 l(x + s.ox, pointY);
        if (midpoint) l.x = (x + s.ox + previous) / 2.0f;
        left.push_back(l);

        // The first sample on the right has no earlier one: it stands for itself.
        previous = size.x;
        hit = false;
        for (int32_t k = 0;; ++k) {
            x = size.x - At(k, s.sx);
            if (!(x > l.x)) break;
            if (shape.HitTest(pos + Vec2(x, y))) {
                hit = true;
                break;
            }
            previous = x;
        }
        if (!hit) continue;
        Vec2 r(x - s.ox, pointY);
        if (midpoint) r.x = (x - s.ox + previous) / 2.0f;
        right.push_back(r);
    }

    if (left.empty() && right.empty()) {
        BuildRectangle(shape, step, offset);
        return;
    }

    if (!left.empty() && !right.empty()) {
        float topY = 0.0f;
        for (int32_t k = 0;; ++k) {
            const float x = left.front().x + At(k, s.sx);
            if (!(x < right.front().x)) break;
            float previous = 0.0f;
            float y = 0.0f;
            bool hit = false;
            for (int32_t j = 0;; ++j) {
                y = At(j, s.sy);
                if (!(y < size.y)) break;
                if (shape.HitTest(pos + Vec2(x, y))) {
                    hit = true;
                    break;
                }
                previous = y;
            }
            if (!hit) continue;
            Vec2 t(x <= halfX ? x + s.ox : x - s.ox, y + s.oy);
            if (midpoint) t.y = (y + s.oy + previous) / 2.0f;
            top.push_back(t);
            topY = y;
        }
        for (int32_t k = 0;; ++k) {
            const float x = left.back().x + At(k, s.sx);
            if (!(x < right.back().x)) break;
            float previous = size.y;
            float y = 0.0f;
            bool hit = false;
            for (int32_t j = 0;; ++j) {
                y = size.y - At(j, s.sy);
                if (!(y > topY)) break;
                if (shape.HitTest(pos + Vec2(x, y))) {
                    hit = true;
                    break;
                }
                previous = y;
            }
            if (!hit) continue;
            Vec2 b(x <= halfX ? x + s.ox : x - s.ox, y - s.oy);
            if (midpoint) b.y = (y - s.oy + previous) / 2.0f;
            bottom.push_back(b);
        }
    }

    // Around the shape: down the left side, along the bottom, up the right side, back along the top.
    for (const Vec2& p : left) AddPoint(p);
    for (const Vec2& p : bottom) AddPoint(p);
    for (auto it = right.rbegin(); it != right.rend(); ++it) AddPoint(*it);
    for (auto it = top.rbegin(); it != top.rend(); ++it) AddPoint(*it);
}

void ObjectEdge::BuildRadial(ObjectEdgeBase& shape, float step, float offset, bool midpoint)
{
    const EdgeSteps s = MakeSteps(step, offset);
    const Vec2 pos = shape.GetPosition();
    const Vec2 centre = pos + shape.GetSize() / 2.0f;
    // Whole degrees, at least one, so the sweep always reaches a full turn.
    const float rounded = std::ceil(step);
    int32_t angleStep = 1;
    if (rounded >= 360.0f) angleStep = 360;
    else if (rounded >= 1.0f) angleStep = static_cast<int32_t>(rounded);

    for (int32_t angle = 0; angle < 360; angle += angleStep) {
        const Vec2 direction = DirectionFromAngle(static_cast<float>(angle));
        AddPoint(EdgeAlongRay(shape, centre, direction, s.sx, s.ox, midpoint) - pos);
    }
}

void ObjectEdge::BuildRectangle(ObjectEdgeBase& shape, float step, float offset)
{
    const EdgeSteps s = MakeSteps(step, offset);
    const Vec2 size = shape.GetSize();
    // One pixel above and below whatever the offset; the offset widens the sides only.
    const Vec2 corner(-s.ox, -s.onePixelY);
    const Vec2 extent(size.x + 2.0f * s.ox, size.y + 2.0f * s.onePixelY);

    // A sample within float noise of a corner is that corner, which the next walk adds.
    const float tol = kFloatTolerance;
    for (int32_t k = 0;; ++k) {
        const float y = At(k, s.sy);
        if (!(y < extent.y - tol)) break;
        AddPoint(corner + Vec2(0.0f, y));
    }
    for (int32_t k = 0;; ++k) {
        const float x = At(k, s.sx);
        if (!(x < extent.x - tol)) break;
        AddPoint(corner + Vec2(x, extent.y));
    }
    for (int32_t k = 0;; ++k) {
        const float y = extent.y - At(k, s.sy);
        if (!(y > tol)) break;
        AddPoint(corner + Vec2(extent.x, y));
    }
    for (int32_t k = 0;; ++k) {
        const float x = extent.x - At(k, s.sx);
        if (!(x > tol)) break;
        AddPoint(corner + Vec2(x, 0.0f));
    }
}

void ObjectEdge::BuildTraced(ObjectEdgeBase& shape, float step, float offset)
{
    const EdgeSteps s = MakeSteps(step, offset);
    const Vec2 pos = shape.GetPosition();
    const Vec2 size = shape.GetSize();
    const double colsWanted = std::ceil(static_cast<double>(size.x) / s.sx);
    const double rowsWanted = std::ceil(static_cast<double>(size.y) / s.sy);
    if (!(colsWanted >= 1.0 && rowsWanted >= 1.0)) return;
    if (!(colsWanted * rowsWanted <= kMaxTracedCells)) {
        LOG_MSG(MSG_WARNING) << "ObjectEdge: outline grid of " << colsWanted << " x " << rowsWanted
                             << " cells is too large";
        return;
    }
    const int32_t cols = static_cast<int32_t>(colsWanted);
    const int32_t rows = static_cast<int32_t>(rowsWanted);

    std::vector<uint8_t> cells(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
    int32_t startCol = -1, startRow = -1;
    // From the middle row downwards, then from the top: the trace starts at the left edge of
    // the shape's middle where it can.
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = (rows / 2 + i) % rows;
        for (int32_t col = 0; col < cols; ++col) {
            const bool inside = shape.HitTest(pos + Vec2(At(col, s.sx), At(row, s.sy)));
            cells[static_cast<size_t>(row) * cols + col] = inside ? 1 : 0;
            if (inside && startCol < 0) {
                startCol = col;
                startRow = row;
            }
        }
    }
    if (startCol < 0) return;

    auto inside = [&](int32_t col, int32_t row) {
        return col >= 0 && row >= 0 && col < cols && row < rows && cells[static_cast<size_t>(row) * cols + col] != 0;
    };
    // Measured from the position like the points themselves.
    const Vec2 centre = size / 2.0f;
    auto add = [&](int32_t col, int32_t row) {
        AddPoint(OffsetPoint(Vec2(At(col, s.sx), At(row, s.sy)), centre, s.ox));
    };
    auto distanceToStart = [&](int32_t col, int32_t row) {
        return std::abs(col - startCol) + std::abs(row - startRow);
    };

    const size_t limit = 8u * (static_cast<size_t>(cols) + static_cast<size_t>(rows));
    int32_t col = startCol, row = startRow;
    // The start is the first inside cell of its row, so its left neighbour is empty.
    int32_t backCol = col - 1, backRow = row;
    add(col, row);
    for (;;) {
        const int32_t backIndex = RingIndex(backCol - col, backRow - row);
        bool found = false;
        int32_t nextCol = 0, nextRow = 0;
        for (int32_t n = 1; n < 8; ++n) {
            const int32_t d = (backIndex + n) % 8;
            const int32_t c = col + kRingCol[d], r = row + kRingRow[d];
            if (inside(c, r)) {
                nextCol = c;
                nextRow = r;
                found = true;
                break;
            }
            backCol = c;
            backRow = r;
        }
        if (!found) break;
        add(nextCol, nextRow);
        if (points_.size() >= 5 && distanceToStart(col, row) <= 2 && distanceToStart(nextCol, nextRow) <= 2) break;
        if (points_.size() > limit) break;
        col = nextCol;
        row = nextRow;
    }
}

} // namespace math

bool ObjEdgeRect::HitTest(const math::Vec2& point)
{
    return position.x <= point.x && position.y <= point.y && point.x <= position.x + size.x &&
           point.y <= position.y + size.y;
}
