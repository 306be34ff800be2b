// 2D curves through control points: paths that objects follow, measured by arc length.
#pragma once

#include "core/math_vector.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace math {

struct SplinePoint {
    Vec2 position;
    float length = -1.0f;  // arc length to the next point; -1 while stale
    int32_t tag = 0;       // free for the owner
};

// mode 0: Catmull-Rom; mode 1: the same curve in Hermite form; any other: straight lines.
Vec2 SplineSegmentPoint(int mode, const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t);

class Spline2D {
public:
    explicit Spline2D(int maxPoints);
    virtual ~Spline2D();
    Spline2D(const Spline2D&) = delete;
    Spline2D& operator=(const Spline2D&) = delete;

    virtual void Clear();

    void AddPoint(const Vec2& position) { Insert(-1, position); }
    // Before index when it is in range, else appended; ignored when the spline is full.
    void Insert(int index, const Vec2& position);
    SplinePoint* GetPoint(int index);
    const SplinePoint* GetPoint(int index) const;
    void SetPoint(int index, const Vec2& position);
    void RemovePoint(int index);
    int GetCount() const { return static_cast<int>(points_.size()); }
    int GetMaxPoints() const { return maxPoints_; }

    // The first point (in order) closer than radius (y difference divided by the y scale).
    // A radius not above 0 means the point pick radius.
    bool FindNearestPoint(const Vec2& position, int& index, float radius = 0.0f) const;

    int drawSteps = 10;          // lines per segment in the debug draw
    int samples = 20;            // chords that measure one segment
    float yScale = 1.0f;         // chord y is divided by it when measuring
    float pointPickRadius = 0.02f;
    float segmentPickRadius = 0.02f;
    int mode = 0;                // see SplineSegmentPoint
    bool closed = false;         // the debug draw closes the loop

protected:
    // Drawing hooks for the debug draw; nothing is drawn here.
    virtual void DrawSegment(int index, uint32_t colour) {}
    virtual void DrawPoint(int index, uint32_t colour) {}
    // Releases a point record taken out of the spline.
    virtual void FreePoint(std::unique_ptr<SplinePoint> point) {}

    // Marks every segment whose curve reads the point at index as needing a new length.
    void InvalidateAround(int index);
    // The four points that shape segment index.
    void GetNeighbours(int index, Vec2& p0, Vec2& p1, Vec2& p2, Vec2& p3) const;

    int maxPoints_;
    std::vector<std::unique_ptr<SplinePoint>> points_;
    float totalLength_ = -1.0f;  // -1 while stale
};

// The measured form of a spline, the one most users create.
class SplineCache2D : public Spline2D {
public:
    SplineCache2D(float spacing, int maxPoints);
    ~SplineCache2D() override;

    void Clear() override;

    // (0, 0) with fewer than two points; t outside [0, 1] gives the segment's ends.
    Vec2 GetPointOnSegment(int index, float t) const;
    void RebuildSegment(int index);
    float GetLength();
    // distanceMode 0: arc length; 1: control-point index plus a distance into that
    // segment; 2: fraction of the whole length.
    Vec2 GetPointAtDistance(float distance, int distanceMode = 0);
    // On the straight line between neighbouring control points.
    bool NearestOnSegment(const Vec2& position, int& index, Vec2& point, float radius = 0.0f) const;
    // The arc length of the curve's point nearest to position.
    bool FindNearestDistance(const Vec2& position, float& distance, float radius = 0.0f);
    bool ProjectPoint(const Vec2& position, float& distance, Vec2* point, float radius = 0.0f);

    void Render(uint32_t colour);
    void RenderWhite() { Render(0xFFFFFFFFu); }

    float GetSpacing() const { return spacing_; }

private:
    float SegmentLength(int index);

    float spacing_;
    std::vector<Vec2> cachedSamples_;
};

} // namespace math
