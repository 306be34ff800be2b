// Outlines of on-screen shapes: an ordered list of points along the visible edge of anything
// that can answer a hit test, so effects can be placed along it. Positions and sizes are in
// normalised screen units; steps and offsets are in pixels of the current screen metrics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math_vector.h"

namespace math {

// What the outline builder knows of a shape. HitTest is not const: a shape may load its hit
// data on first use.
class ObjectEdgeBase {
public:
    virtual ~ObjectEdgeBase() = default;
    virtual bool HitTest(const Vec2& point) = 0;
    // Top-left corner.
    virtual Vec2 GetPosition() const = 0;
    virtual Vec2 GetSize() const = 0;
    // Outside the rectangle from the position to position + size; the border counts as inside.
    virtual bool IsOutsideBounds(const Vec2& point) const;
};

class ObjectEdge {
public:
    enum Kind : int32_t {
        KIND_SCANLINES = 0,  // also every value not listed
        KIND_TRACED = 1,
        KIND_RADIAL = 2,
        KIND_RADIAL_ALT = 3,
        KIND_RECTANGLE = 4,
    };

    ObjectEdge() = default;
    virtual ~ObjectEdge() = default;

    // Empties the outline and builds it again. step (pixels, at least 1; for the radial kinds
    // also the angle between rays, rounded up to whole degrees, at least 1) spaces the samples.
    // A positive offset (pixels) moves scanline points inward and the other kinds' outward.
    virtual void Build(ObjectEdgeBase& shape, float step, float offset, bool midpoint, int32_t kind);
    virtual void BuildFromRect(const Vec2& position, const Vec2& size, float step, float offset, bool midpoint);

    // Appends a point (relative to the shape's position) and widens the bounds.
    void AddPoint(const Vec2& point);
    // A point of the outline picked with the 15-bit random source; (0, 0) when empty.
    Vec2 GetRandomPoint() const;
    // The point moved away from centre by offset along the line through both; unchanged when it
    // lies on the centre or the offset is 0.
    static Vec2 OffsetPoint(const Vec2& point, const Vec2& centre, float offset);

    void Clear();
    const std::vector<Vec2>& GetPoints() const { return points_; }
    size_t GetCount() const { return points_.size(); }
    const Vec2& GetMin() const { return min_; }
    const Vec2& GetMax() const { return max_; }

protected:
    void BuildScanlines(ObjectEdgeBase& shape, float step, float offset, bool midpoint);
    void BuildRadial(ObjectEdgeBase& shape, float step, float offset, bool midpoint);
    void BuildRectangle(ObjectEdgeBase& shape, float step, float offset);
    void BuildTraced(ObjectEdgeBase& shape, float step, float offset);

    std::vector<Vec2> points_;
    Vec2 min_;
    Vec2 max_;
};

} // namespace math

// A plain rectangle: hit wherever position <= point <= position + size.
class ObjEdgeRect : public math::ObjectEdgeBase {
public:
    ObjEdgeRect() = default;
    ObjEdgeRect(const math::Vec2& position, const math::Vec2& size) : position(position), size(size) {}

    bool HitTest(const math::Vec2& point) override;
    math::Vec2 GetPosition() const override { return position; }
    math::Vec2 GetSize() const override { return size; }

    math::Vec2 position;
    math::Vec2 size;
};
