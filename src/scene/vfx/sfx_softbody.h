// A picture drawn as a deformable sheet: a grid of point masses joined by springs, pulled by
// gravity and by its forces, some points pinned, drawn as a textured mesh through the moved
// points (or as a ribbon for a grid one point wide). Flags, banners and cloth of the scenes.
//
// Positions are screen units relative to the body's position; times are seconds. The owner
// sets position (and colour, additive, mirror, size scale), ticks, draws and pokes the body.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_sprite.h"

namespace vfx {

class SFXSoftbodyForce;

class SFXSoftbody {
public:
    struct Point {
        int32_t column = 0;
        int32_t row = 0;
        math::Vec2 initialPosition{0.0f, 0.0f};
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 velocity{0.0f, 0.0f};
        float mass = 1.0f;
        float inverseMass = 1.0f;
        bool pinned = false;
    };

    struct Spring {
        Point* a = nullptr;
        Point* b = nullptr;
        float restLength = 0.0f;
        float inverseRestLength = 1.0f;
        float strength = 0.0f;
    };

    // Points live in one array sized once at build time, so springs and the grid may point
    // into it; a point's index is column + row x columns.
    using PointList = std::vector<Point>;
    using SpringList = std::vector<Spring>;
    using ForceList = std::vector<std::unique_ptr<SFXSoftbodyForce>>;

    // Spring layout flags ("Type": "cloth" 3, "paper" 7, anything else 15).
    enum SpringFlags : int32_t {
        SPRING_NEIGHBOURS = 1,
        SPRING_DIAGONALS = 2,
        SPRING_SECOND = 4,
        SPRING_CORNERS = 8,
    };
    // Pinned points ("Clamping").
    enum PinFlags : int32_t {
        PIN_TOP_LEFT = 1,
        PIN_TOP_RIGHT = 2,
        PIN_BOTTOM_LEFT = 4,
        PIN_BOTTOM_RIGHT = 8,
        PIN_LEFT = 16,
        PIN_RIGHT = 32,
        PIN_TOP = 64,
        PIN_BOTTOM = 128,
    };

    // The simulation runs in steps of exactly this many seconds.
    static constexpr float kFixedStep = 0.004f;
    // A definition may not make more points than this (every point a vertex of one draw).
    static constexpr int32_t kMaxPoints = 10000;
    // The start-up simulation a definition can ask for is cut to this many seconds, so that
    // data cannot stall a level load.
    static constexpr float kMaxStartTime = 10.0f;
    // The click forces act this long after a poke.
    static constexpr float kClickTime = 1.0f;

    explicit SFXSoftbody(bool fixed);
    virtual ~SFXSoftbody();
    SFXSoftbody(const SFXSoftbody&) = delete;
    SFXSoftbody& operator=(const SFXSoftbody&) = delete;

    // Reads a definition file (global table "Softbody") and builds the body; with useCache the
    // start-up state comes from the soft-body cache when it has one, and is stored there after
    // a simulated start-up. False (body unchanged) for a file that does not run or holds an
    // invalid definition; true also when the image did not load and the body stayed unbuilt.
    bool Load(const std::string& path, bool useCache);

    void SetTilt(float degrees, bool rebuild);
    void SetPins(int32_t flags, bool force);

    math::Vec2 GetOrigin() const;
    // bounds x size scale x scale + position.
    void GetWorldBounds(math::Vec2& outMin, math::Vec2& outMax) const;
    bool HitTest(const math::Vec2& point) const;
    // Null when the cell is out of range or the body is not built.
    Point* GetPoint(int32_t column, int32_t row);
    const Point* GetPoint(int32_t column, int32_t row) const;
    // The rest position of a grid cell ((0, 0) when there is none).
    math::Vec2 GetRestPosition(int32_t column, int32_t row) const;
    bool IsBuilt() const { return built; }
    bool IsFixed() const { return fixed; }

    virtual void Build(const std::string& image, int32_t columns, int32_t rows, int32_t springFlags, float mass,
                       float springStrength);
    virtual void Tick(float dt);
    virtual void Settle();
    virtual void Render(const math::Vec2& offset, float zoom);
    virtual void DebugDraw(const math::Vec2& offset, float zoom);
    // Opens the click window when there are click forces.
    virtual void Poke();

    // ---- State (the soft-body cache reads and writes points and force states here) ----
    PointList points;
    SpringList springs;
    float springStrength = 3.0f;
    float mass = 1.0f;
    float gravity = 1.0f;
    float friction = 0.2f;
    int32_t columns = 1;
    int32_t rows = 1;
    float tilt = 0.0f;
    int32_t springFlags = 15;
    int32_t pinFlags = 0;
    std::vector<Point*> grid;
    ui::UISprite sprite;
    std::string imageName;
    float sizeScale = 1.0f;
    math::Vec2 imageSize{0.0f, 0.0f};
    math::Vec2 position{0.0f, 0.0f};
    math::Vec2 scale{1.0f, 1.0f};
    math::Vec2 boundsMin{0.0f, 0.0f};
    math::Vec2 boundsMax{0.0f, 0.0f};
    float tensionMin = 0.0f;
    float tensionMax = 0.0f;
    float startTimeMin = 0.0f;
    float startTimeMax = 0.0f;
    num::ColorARGB colour = 0xFFFFFFFFu;
    bool additive = false;
    bool mirror = false;
    bool hasFloor = true;
    bool noOverlap = false;
    bool forcesOn = true;
    bool fixedStep = true;
    bool inStep = false;
    ForceList forces;
    ForceList clickForces;
    math::Counter clickTimer{kClickTime};
    float warmUp = 1.0f;
    std::vector<math::Vec2> restPositions;
    float tiltSin = 0.0f;
    float tiltCos = 0.0f;
    float leftoverTime = 0.0f;
    bool built = false;
    bool fixed;

private:
    void Clear();
    math::Vec2 ComputeRestPosition(int32_t column, int32_t row) const;
    void AddSpring(Point* a, Point* b, float strength);
    void Step(float dt);
    void ConstrainOverlap(Point& p);
    void RenderMesh(const math::Vec2& offset, float zoom);
    void RenderRibbon(const math::Vec2& offset, float zoom);
};

} // namespace vfx
