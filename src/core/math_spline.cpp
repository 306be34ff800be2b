/*
 * Edits a list of 2D control points and measures, samples and picks positions on the curve through
 * them. Spline2D owns the points and marks cached lengths as unknown with -1 whenever a point
 * changes; SplineCache2D recomputes them on demand in SegmentLength and GetLength. Segment i runs
 * from point i to point i + 1, and its length is stored in point i. Picking first finds a
 * candidate segment on the straight lines between control points, then refines it on the sampled
 * curve, giving a distance that GetPointAtDistance turns back into a position.
 */
#include "core/math_spline.h"

#include <cmath>

namespace math {

// Modes 0 and 1 are the same Catmull-Rom curve, written as point weights and as a Hermite curve
// with tangents of half the neighbour difference; other modes give a straight line. At t = 0.5 the
// weights are -0.0625, 0.5625, 0.5625 and -0.0625. The curve starts at p1 and ends at p2.
Vec2 SplineSegmentPoint(int mode, const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t)
{
    float t2 = t * t;
    float t3 = t2 * t;
    if (mode == 0) {
        return p0 * (t2 - t3 / 2.0f - t / 2.0f) + p1 * (1.5f * t3 - 2.5f * t2 + 1.0f) +
               p2 * (t / 2.0f + 2.0f * t2 - 1.5f * t3) + p3 * (t3 / 2.0f - t2 / 2.0f);
    }
    if (mode == 1) {
        Vec2 m1 = (p2 - p0) / 2.0f;
        Vec2 m2 = (p3 - p1) / 2.0f;
        return p1 * (2.0f * t3 - 3.0f * t2 + 1.0f) + m1 * (t3 - 2.0f * t2 + t) + p2 * (3.0f * t2 - 2.0f * t3) +
               m2 * (t3 - t2);
    }
    return p1 + (p2 - p1) * t;
}

Spline2D::Spline2D(int maxPoints) : maxPoints_(maxPoints) {}

Spline2D::~Spline2D() = default;

void Spline2D::Clear()
{
    for (auto& p : points_) FreePoint(std::move(p));
    points_.clear();
    totalLength_ = -1.0f;
}

void Spline2D::InvalidateAround(int index)
{
    // A segment's curve reads the point before it and the two after it, so a change at a
    // point reaches the two segments before it and the two that start at and after it.
    for (int i = index - 2; i <= index + 1; ++i) {
        if (i >= 0 && i < GetCount()) points_[i]->length = -1.0f;
    }
    totalLength_ = -1.0f;
}

// Does nothing once maxPoints_ is reached. An index outside the list, such as -1, appends. Lengths
// are invalidated after the insertion so that the window uses the new numbering.
void Spline2D::Insert(int index, const Vec2& position)
{
    if (GetCount() >= maxPoints_) return;
    auto point = std::make_unique<SplinePoint>();
    point->position = position;
    if (index < 0 || index >= GetCount()) index = GetCount();
    points_.insert(points_.begin() + index, std::move(point));
    InvalidateAround(index);
}

SplinePoint* Spline2D::GetPoint(int index)
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return points_[index].get();
}

const SplinePoint* Spline2D::GetPoint(int index) const
{
    if (index < 0 || index >= GetCount()) return nullptr;
    return points_[index].get();
}

void Spline2D::SetPoint(int index, const Vec2& position)
{
    if (index < 0 || index >= GetCount()) return;
    points_[index]->position = position;
    InvalidateAround(index);
}

void Spline2D::RemovePoint(int index)
{
    if (index < 0 || index >= GetCount()) return;
    // Ownership is taken out before the erase, so FreePoint receives the point when the list no
    // longer holds it.
    std::unique_ptr<SplinePoint> point = std::move(points_[index]);
    points_.erase(points_.begin() + index);
    FreePoint(std::move(point));
    // The points after the gap moved down by one, so the same window around index changed.
    InvalidateAround(index);
}

// Returns the first point in index order that lies within the radius, and leaves index alone when
// there is none. A radius of 0 or less selects pointPickRadius.
bool Spline2D::FindNearestPoint(const Vec2& position, int& index, float radius) const
{
    if (radius <= 0.0f) radius = pointPickRadius;
    for (int i = 0; i < GetCount(); ++i) {
        Vec2 d = points_[i]->position - position;
        d.y /= yScale;
        if (d.Length() < radius) {
            index = i;
            return true;
        }
    }
    return false;
}

// Needs 0 <= index <= count - 2. At the ends the missing neighbour is replaced by the segment's
// own end point: with four points, segment 2 gets points 1, 2, 3, 3.
void Spline2D::GetNeighbours(int index, Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3) const
{
    int last = GetCount() - 1;
    p0 = points_[index > 0 ? index - 1 : 0]->position;
    p1 = points_[index]->position;
    p2 = points_[index + 1]->position;
    p3 = points_[index + 2 <= last ? index + 2 : index + 1]->position;
}

SplineCache2D::SplineCache2D(float spacing, int maxPoints) : Spline2D(maxPoints), spacing_(spacing) {}

SplineCache2D::~SplineCache2D() = default;

void SplineCache2D::Clear()
{
    cachedSamples_.clear();
    cachedSamples_.shrink_to_fit();
    Spline2D::Clear();
}

// Out-of-range input snaps to the nearest end, so GetNeighbours is reached only with a valid
// segment.
Vec2 SplineCache2D::GetPointOnSegment(int index, float t) const
{
    int count = GetCount();
    if (count < 2) return {};
    if (index < 0) return points_[0]->position;
    if (index >= count - 1) return points_[count - 1]->position;
    if (t < 0.0f) return points_[index]->position;
    if (t > 1.0f) return points_[index + 1]->position;
    Vec2 p0, p1, p2, p3;
    GetNeighbours(index, p0, p1, p2, p3);
    return SplineSegmentPoint(mode, p0, p1, p2, p3, t);
}

// Approximates the arc length by the sum of as many chords as samples says, with heights divided
// by yScale. The last point starts no segment and is skipped.
void SplineCache2D::RebuildSegment(int index)
{
    if (index < 0 || index >= GetCount() - 1) return;
    Vec2 p0, p1, p2, p3;
    GetNeighbours(index, p0, p1, p2, p3);
    float length = 0.0f;
    Vec2 prev = p1;
    for (int k = 1; k <= samples; ++k) {
        Vec2 q = SplineSegmentPoint(mode, p0, p1, p2, p3, static_cast<float>(k) / static_cast<float>(samples));
        Vec2 d = q - prev;
        d.y /= yScale;
        length += d.Length();
        prev = q;
    }
    points_[index]->length = length;
}

float SplineCache2D::SegmentLength(int index)
{
    // Catches the -1 mark, and also a stored 0, so a segment without extent is measured again on
    // each call.
    if (!(points_[index]->length > 0.0f)) RebuildSegment(index);
    return points_[index]->length;
}

float SplineCache2D::GetLength()
{
    // Only a negative total means unknown; a spline with fewer than two points caches 0.
    if (totalLength_ < 0.0f) {
        float total = 0.0f;
        for (int i = 0; i + 1 < GetCount(); ++i) total += SegmentLength(i);
        totalLength_ = total;
    }
    return totalLength_;
}

Vec2 SplineCache2D::GetPointAtDistance(float distance, int distanceMode)
{
    int count = GetCount();
    if (count < 2) return {};
    if (distance <= 0.0f) return points_[0]->position;

    if (distanceMode == 1) {
        if (distance < static_cast<float>(count - 1)) {
            int segment = static_cast<int>(std::floor(distance));
            float length = SegmentLength(segment);
            // A segment that measures nothing has all its points at its start.
            float t = length > 0.0f ? (distance - static_cast<float>(segment)) / length : 0.0f;
            return GetPointOnSegment(segment, t);
        }
        // Here distance is at least count - 1, hence at least 1; taken as a fraction of the whole
        // length it reaches the end and yields the last point.
        distanceMode = 2;
    }
    if (distanceMode == 2) distance *= GetLength();

    if (distance < GetLength()) {
        float remaining = distance;
        // With lengths 4, 6 and 10, a distance of 7 leaves 3 after the first segment and gives t =
        // 0.5 on the second. The strict comparison means a zero length is never divided by.
        // Rounding that runs past the loop ends on the last point.
        for (int i = 0; i + 1 < count; ++i) {
            float length = SegmentLength(i);
            if (length > remaining) return GetPointOnSegment(i, remaining / length);
            remaining -= length;
        }
    }
    return points_[count - 1]->position;
}

// Projects onto the straight lines between control points, not onto the curve, and takes the first
// segment in order that is close enough. Only projections strictly between both ends count; index
// and point are written only on success.
bool SplineCache2D::NearestOnSegment(const Vec2& position, int& index, Vec2& point, float radius) const
{
    int count = GetCount();
    if (count < 2) return false;
    if (radius <= 0.0f) radius = segmentPickRadius;
    for (int i = 0; i + 1 < count; ++i) {
        const Vec2& a = points_[i]->position;
        Vec2 ab = points_[i + 1]->position - a;
        float lengthSq = ab.Dot(ab);
        if (lengthSq == 0.0f) continue;
        float t = (position - a).Dot(ab) / lengthSq;
        if (t <= 0.0f || t >= 1.0f) continue;
        Vec2 projected = a + ab * t;
        if ((position - projected).Length() < radius) {
            index = i;
            point = projected;
            return true;
        }
    }
    return false;
}

bool SplineCache2D::FindNearestDistance(const Vec2& position, float& distance, float radius)
{
    if (GetCount() < 2 || samples < 1) return false;
    float r = radius > 0.0f ? radius : segmentPickRadius;
    float total = GetLength();
    float limit = r * static_cast<float>(samples);
    // With r = 2, 10 samples and a length of 100 the limit is min(20, 10) = 10, so radii 2, 4, 6
    // and 8 are tried. Widening finds a segment whose curve bulges away from its straight line;
    // the test of best against r below still judges the curve itself.
    if (limit > total / 10.0f) limit = total / 10.0f;

    int segment = -1;
    Vec2 unused;
    // The base radius is always tried; wider ones only below the limit. A limit of a tenth of
    // the length would leave a short spline with no radius at all, so nothing on it could be
    // picked.
    for (int k = 1;; ++k) {
        float tryRadius = r * static_cast<float>(k);
        if (k > 1 && !(tryRadius < limit)) break;
        if (NearestOnSegment(position, segment, unused, tryRadius)) break;
        segment = -1;
    }
    if (segment < 0) {
        // Just outside a bend the position projects past the ends of both straight segments
        // that meet at a control point; that point itself is then the one to measure from.
        for (int i = 0; i < GetCount(); ++i) {
            if ((points_[i]->position - position).Length() < r) {
                // The last point starts no segment, so it is assigned to the one that ends there.
                segment = i < GetCount() - 1 ? i : GetCount() - 2;
                break;
            }
        }
    }
    if (segment < 0) return false;

    Vec2 p0, p1, p2, p3;
    GetNeighbours(segment, p0, p1, p2, p3);
    float best = -1.0f;
    float bestU = 0.0f;
    Vec2 prev = p1;
    for (int k = 1; k <= samples; ++k) {
        Vec2 next = SplineSegmentPoint(mode, p0, p1, p2, p3, static_cast<float>(k) / static_cast<float>(samples));
        Vec2 chord = next - prev;
        float lengthSq = chord.Dot(chord);
        // The nearest point of the chord, its ends included: outside a bend the foot of the
        // perpendicular misses both chords that meet at a sample.
        float f = lengthSq > 0.0f ? (position - prev).Dot(chord) / lengthSq : 0.0f;
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        float d = (position - (prev + chord * f)).Length();
        if (best < 0.0f || d < best) {
            best = d;
            // Converts chord and fraction to the segment parameter: halfway along the 4th of 10
            // chords is (3 + 0.5) / 10 = 0.35.
            bestU = (static_cast<float>(k - 1) + f) / static_cast<float>(samples);
        }
        prev = next;
    }
    if (best < 0.0f || best > r) return false;

    float before = 0.0f;
    for (int i = 0; i < segment; ++i) before += SegmentLength(i);
    // Scaling the parameter by the segment length mirrors the remaining / length step in
    // GetPointAtDistance, so the distance leads back to the same parameter.
    distance = before + bestU * SegmentLength(segment);
    return true;
}

bool SplineCache2D::ProjectPoint(const Vec2& position, float& distance, Vec2* point, float radius)
{
    if (!FindNearestDistance(position, distance, radius)) return false;
    // Mode 0 reads the distance in length units, as FindNearestDistance returns it. point may be
    // null when only the distance is wanted.
    if (point) *point = GetPointAtDistance(distance, 0);
    return true;
}

void SplineCache2D::Render(uint32_t colour)
{
    // There is one segment fewer than points, so a lone point draws no line. Points follow once
    // all segments are drawn.
    for (int i = 0; i + 1 < GetCount(); ++i) DrawSegment(i, colour);
    for (int i = 0; i < GetCount(); ++i) DrawPoint(i, colour);
}

} // namespace math
