// Debug draw: any code queues simple coloured shapes (lines, boxes, circles, sectors, splines)
// in normalised screen coordinates for the current frame; the frame's overlay draws them all at
// once and empties the pools. Records are built once with the manager: a full pool drops the
// shape with an assertion instead of growing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math_vector.h"
#include "graphics/graphics.h"

class Graphics;

namespace math {
class SplineCache2D;
}

namespace dd {

// A batch of 2D vertices drawn in as few calls as possible.
struct RenderData {
    Graphics* graphics = nullptr;
    std::unique_ptr<Vertex2D[]> vertices;
    uint32_t capacity = 3000;
    uint32_t count = 0;
    float width = 0.0f;  // screen size in pixels, taken at each draw
    float height = 0.0f;
};

class PrimitiveBase2D {
public:
    virtual ~PrimitiveBase2D() = default;
    virtual void Draw(RenderData& batch) const = 0;

    static void AddVertex(RenderData& batch, const math::Vec2& point, num::ColorARGB colour);
    static void AddLine(RenderData& batch, const math::Vec2& a, const math::Vec2& b, num::ColorARGB colour);
    static void FlushLines(RenderData& batch);
    static void FlushTriangles(RenderData& batch);

protected:
    // Filled parts must not be drawn as lines: pending lines go first.
    static void BeginFill(RenderData& batch) { FlushLines(batch); }
};

class Line2D : public PrimitiveBase2D {
public:
    void Set(const math::Vec2& a, const math::Vec2& b, num::ColorARGB colour, bool arrow);
    void Draw(RenderData& batch) const override;

    num::ColorARGB colour = 0;
    math::Vec2 a, b;
    bool arrow = false;
    math::Vec2 arrowPoints[4];  // two barbs: tip, end, tip, end
};

class Box2D : public PrimitiveBase2D {
public:
    void Set(const math::Vec2& a, const math::Vec2& b, num::ColorARGB colour, bool fill, num::ColorARGB fillColour);
    void Draw(RenderData& batch) const override;

    num::ColorARGB colour = 0;
    math::Vec2 a, b;
    bool fill = false;
    num::ColorARGB fillColour = 0;
};

class Circle2D : public PrimitiveBase2D {
public:
    static constexpr num::ColorARGB kFillColour = 0x3AFF3A3Au;

    void Set(const math::Vec2& centre, float radius, num::ColorARGB colour, bool fill, const math::Vec2& scale);
    void Draw(RenderData& batch) const override;

    num::ColorARGB colour = 0;
    math::Vec2 centre;
    float radius = 0.0f;
    math::Vec2 scale{1.0f, 1.0f};
    bool fill = false;
};

class Fan2D : public PrimitiveBase2D {
public:
    // The angles (degrees, 0 up, clockwise) are kept in ascending order.
    void Set(const math::Vec2& centre, float radius, float angleA, float angleB, num::ColorARGB colour, bool fill,
             num::ColorARGB fillColour);
    void Draw(RenderData& batch) const override;

    num::ColorARGB colour = 0;
    math::Vec2 centre;
    float radius = 0.0f;
    float minAngle = 0.0f;
    float maxAngle = 0.0f;
    bool fill = false;
    num::ColorARGB fillColour = 0;
};

class Spline2 : public PrimitiveBase2D {
public:
    void Set(const math::SplineCache2D* spline, float unused, num::ColorARGB colour, bool points,
             const math::Vec2& offset, float scale);
    void Draw(RenderData& batch) const override;

    num::ColorARGB colour = 0;
    math::Vec2 offset;
    const math::SplineCache2D* spline = nullptr;  // not owned; lives until the frame is drawn
    float unused = 0.0f;
    float scale = 1.0f;
    bool points = false;
};

class Manager {
public:
    static constexpr uint32_t kMaxLines = 25000;
    static constexpr uint32_t kMaxBoxes = 24000;
    static constexpr uint32_t kMaxCircles = 5000;
    static constexpr uint32_t kMaxSplines = 400;
    static constexpr uint32_t kMaxFans = 100;

    static Manager& GetInstance();

    void AddLine2D(const math::Vec2& a, const math::Vec2& b, num::ColorARGB colour, bool arrow = false);
    void AddBox2D(const math::Vec2& a, const math::Vec2& b, num::ColorARGB colour, bool fill = false);
    void AddCircle2D(const math::Vec2& centre, float radius, num::ColorARGB colour, bool fill = false,
                     const math::Vec2& scale = math::Vec2(1.0f, 1.0f));
    void AddFan2D(const math::Vec2& centre, float radius, float angleA, float angleB, num::ColorARGB colour,
                  bool fill = false, num::ColorARGB fillColour = 0);
    // The spline must live until the frame is drawn.
    void AddSpline2(const math::SplineCache2D* spline, float unused, num::ColorARGB colour, bool points = false,
                    const math::Vec2& offset = math::Vec2(0.0f, 0.0f), float scale = 1.0f);

    // Draws everything queued since the last call through the process-wide Graphics object and
    // empties the pools.
    void InitRenderData();

    uint32_t GetLineCount() const { return lineCount_; }
    uint32_t GetBoxCount() const { return boxCount_; }
    uint32_t GetCircleCount() const { return circleCount_; }
    uint32_t GetSplineCount() const { return splineCount_; }
    uint32_t GetFanCount() const { return fanCount_; }
    const Fan2D& GetFan(uint32_t index) const { return fans_[index]; }

private:
    Manager();

    uint32_t lineCount_ = 0;
    uint32_t boxCount_ = 0;
    uint32_t circleCount_ = 0;
    uint32_t splineCount_ = 0;
    uint32_t fanCount_ = 0;
    RenderData batch2D_;
    std::vector<Line2D> lines_;
    std::vector<Box2D> boxes_;
    std::vector<Circle2D> circles_;
    std::vector<Spline2> splines_;
    std::vector<Fan2D> fans_;
};

} // namespace dd
