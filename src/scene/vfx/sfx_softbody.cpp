/*
 * Simulates a picture as a grid of mass points joined by springs and draws the deformed sheet.
 * Load checks a Lua definition, calls Build to lay out points and springs, and only then adds pins
 * and forces, because Build discards the old ones. Tick divides time into steps; Step lets forces
 * and springs change velocities, then moves the points and renews the bounds that HitTest reads.
 * Render draws the points as a mesh, or as a ribbon for a single row or column. Springs and grid
 * hold raw pointers into points, so that array must not be resized between builds.
 */
#include "scene/vfx/sfx_softbody.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/state_cache.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "scene/vfx/sfx_softbody_cache.h"
#include "scene/vfx/sfx_softbody_forces.h"

namespace vfx {

namespace {

using SoftbodySH = script::ScriptHelper;

constexpr float kSoftbodyDegToRad = 0.01745f;
// Force lists longer than this are cut: every force runs over every point in every step.
constexpr int kSoftbodyMaxForces = 16;

// Case does not matter. A word other than cloth or paper, such as the default "rigid", gets the
// full set with the corner springs.
int32_t SoftbodySpringFlagsOf(const std::string& type)
{
    const std::string lower = num::ToLowerCopy(type);
    if (lower == "cloth") return SFXSoftbody::SPRING_NEIGHBOURS | SFXSoftbody::SPRING_DIAGONALS;
    if (lower == "paper") {
        return SFXSoftbody::SPRING_NEIGHBOURS | SFXSoftbody::SPRING_DIAGONALS | SFXSoftbody::SPRING_SECOND;
    }
    return SFXSoftbody::SPRING_NEIGHBOURS | SFXSoftbody::SPRING_DIAGONALS | SFXSoftbody::SPRING_SECOND |
           SFXSoftbody::SPRING_CORNERS;
}

// -1 when the word names no clamping.
int32_t SoftbodyPinFlagsOf(const std::string& clamping)
{
    struct Word {
        const char* word;
        int32_t flags;
    };
    // The numbers are bit masks that SetPins tests flag by flag, so they must agree with the PIN_
    // constants. The edge words add one bit to the matching flag word: left is 21 = 5 + 16.
    static constexpr Word kWords[] = {{"flag_left", 5}, {"flag_right", 10}, {"flag_top", 3}, {"left", 21},
                                      {"right", 42},    {"top", 67},        {"bottom", 140}, {"banner", 15}};
    const std::string lower = num::ToLowerCopy(clamping);
    for (const Word& w : kWords) {
        if (lower == w.word) return w.flags;
    }
    return -1;
}

// Appends to out. Entries that are not tables, or for which Create returns null, are skipped and
// do not use up the limit, which counts the forces already in out.
void SoftbodyReadForces(const script::LuaObject& list, SFXSoftbody* body, SFXSoftbody::ForceList& out,
                        const std::string& path)
{
    const std::vector<script::LuaObject> entries = script::ListEntries(list, script::kMaxListEntries, path);
    for (const script::LuaObject& entry : entries) {
        if (!entry.IsTable()) continue;
        if (static_cast<int>(out.size()) >= kSoftbodyMaxForces) {
            LOG_MSG(MSG_WARNING) << "Soft body " << path << ": more than " << kSoftbodyMaxForces
                                 << " forces in one list, the rest are ignored";
            return;
        }
        std::unique_ptr<SFXSoftbodyForce> force =
            SFXSoftbodyForce::Create(SoftbodySH::GetTableString(entry, "Type", "invalid"), body);
        if (!force) continue;
        force->Load(entry);
        out.push_back(std::move(force));
    }
}

// The state cache's state of a file, given back when the reading is done.
class SoftbodyStateRef {
public:
    // The state may be null when loading fails; Load tests for that, and the destructor then
    // releases nothing.
    explicit SoftbodyStateRef(const std::string& path) : state_(script::StateCache::GetInstance().Load(path)) {}
    ~SoftbodyStateRef()
    {
        if (state_) script::StateCache::GetInstance().Release(state_);
    }
    // A copy would release the same state a second time.
    SoftbodyStateRef(const SoftbodyStateRef&) = delete;
    SoftbodyStateRef& operator=(const SoftbodyStateRef&) = delete;
    lua_State* Get() const { return state_; }

private:
    lua_State* state_;
};

// A zero vector stays zero instead of becoming NaN, so coincident points give no direction. (3, 4)
// becomes (0.6, 0.8).
math::Vec2 SoftbodyUnit(const math::Vec2& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? math::Vec2(v.x / length, v.y / length) : math::Vec2(0.0f, 0.0f);
}

} // namespace

// A negative remaining time means that no click is running; Step takes zero or more as running.
SFXSoftbody::SFXSoftbody(bool fixed) : fixed(fixed) { clickTimer.remaining = -1.0f; }

SFXSoftbody::~SFXSoftbody() = default;

// ---- Loading -------------------------------------------------------------------------------

bool SFXSoftbody::Load(const std::string& path, bool useCache)
{
    if (!vfs::IsDataRelative(path)) {
        LOG_MSG(MSG_ERROR) << "Soft body definition name refused: " << path;
        return false;
    }
    // Declared before the Lua objects below, so it is destroyed after them and the state is still
    // held while they exist.
    SoftbodyStateRef state(path);
    if (!state.Get()) return false;
    const script::LuaObject table = SoftbodySH::GetGlobal(state.Get(), "Softbody");
    if (!table.IsTable()) {
        LOG_MSG(MSG_ERROR) << "Soft body " << path << " has no table Softbody";
        return false;
    }

    const std::string image = SoftbodySH::GetTableString(table, "Image", "");
    const std::string type = SoftbodySH::GetTableString(table, "Type", "rigid");
    const std::string clamping = SoftbodySH::GetTableString(table, "Clamping", "");
    const math::Vec2 tension = SoftbodySH::GetTableVec2(table, "SpringTension", {0.0f, 0.0f});
    const int32_t width = SoftbodySH::GetTableInt(table, "Width", 0);
    const int32_t height = SoftbodySH::GetTableInt(table, "Height", 0);
    const float tiltDegrees = SoftbodySH::GetTableFloat(table, "Tilt", 0.0f);
    const float newMass = SoftbodySH::GetTableFloat(table, "Mass", 1.0f);
    const float strength = SoftbodySH::GetTableFloat(table, "SpringStrength", 3.0f);
    const float newGravity = SoftbodySH::GetTableFloat(table, "Gravity", 1.0f);
    const float newFriction = SoftbodySH::GetTableFloat(table, "Friction", 0.2f);
    const bool canOverlap = SoftbodySH::GetTableBool(table, "CanOverlap", true);
    const bool floor = SoftbodySH::GetTableBool(table, "HasFloor", false);
    math::Vec2 startTime = SoftbodySH::GetTableVec2(table, "StartTime", {0.0f, 0.0f});

    // Image, Width and Height have defaults that fail here, so a definition must give them. The
    // negated comparisons also turn away NaN. Until these checks are passed no field of the body
    // has changed, so a refused definition leaves it as it was.
    if (image.empty() || type.empty() || width < 1 || height < 1 || !(newMass > 0.0f) || !(strength > 0.0f) ||
        !(newFriction > 0.0f)) {
        LOG_MSG(MSG_ERROR) << "Soft body " << path << ": invalid definition";
        return false;
    }
    // Multiplied in 64 bits: 70000 x 70000 is 4.9 billion, which would overflow 32 bits and could
    // slip under the limit.
    if (static_cast<int64_t>(width) * height > kMaxPoints) {
        LOG_MSG(MSG_ERROR) << "Soft body " << path << ": " << width << " x " << height << " points, at most "
                           << kMaxPoints;
        return false;
    }
    if (!vfs::IsDataRelative(image)) {
        LOG_MSG(MSG_ERROR) << "Soft body " << path << ": image name refused: " << image;
        return false;
    }

    const int32_t flags = SoftbodySpringFlagsOf(type);
    // The lower bound keeps Step from dividing by zero. With the default (0, 0) the limits become
    // 0.0001 and 1, so a spring longer than its rest length already counts as overstretched.
    tensionMin = std::clamp(tension.x, 0.0001f, 1.0f);
    tensionMax = std::clamp(tension.y, 1.0f, 2.0f);
    gravity = newGravity;
    hasFloor = floor;
    friction = newFriction;
    noOverlap = !canOverlap;
    // Set before Build, which reads the tilt when it computes the rest positions.
    SetTilt(tiltDegrees, false);
    // Build empties both force lists, so the forces are read after it. If the picture is missing
    // the body stays unbuilt, and SetPins and Tick below return at once.
    Build(image, width, height, flags, newMass, strength);

    const int32_t pins = SoftbodyPinFlagsOf(clamping);
    // Forced: a body loaded again with the same clamping has new, unpinned points.
    if (pins >= 0) SetPins(pins, true);

    const script::LuaObject forceList = SoftbodySH::GetField(table, "Forces");
    if (forceList.IsTable()) {
        // A Forces list takes precedence; a single Force table is read only when there is no list.
        SoftbodyReadForces(forceList, this, forces, path);
    } else {
        const script::LuaObject single = SoftbodySH::GetField(table, "Force");
        if (single.IsTable() && forces.size() < static_cast<size_t>(kSoftbodyMaxForces)) {
            std::unique_ptr<SFXSoftbodyForce> force =
                SFXSoftbodyForce::Create(SoftbodySH::GetTableString(single, "Type", "invalid"), this);
            if (force) {
                force->Load(single);
                forces.push_back(std::move(force));
            }
        }
    }
    const script::LuaObject clickList = SoftbodySH::GetField(table, "ClickForces");
    if (clickList.IsTable()) SoftbodyReadForces(clickList, this, clickForces, path);

    // Data must not stall a level load with minutes of start-up simulation.
    if (startTime.x > kMaxStartTime || startTime.y > kMaxStartTime) {
        LOG_MSG(MSG_WARNING) << "Soft body " << path << ": StartTime cut to " << kMaxStartTime << " s";
        startTime.x = std::min(startTime.x, kMaxStartTime);
        startTime.y = std::min(startTime.y, kMaxStartTime);
    }
    startTimeMin = startTime.x;
    startTimeMax = startTime.y;

    // The cache is asked only with useCache. When Apply succeeds the start-up simulation is
    // skipped; otherwise a random time from the range is simulated and, with useCache, the result
    // is stored for later loads.
    if (!(useCache && SFXSoftbodyCache::Instance().Apply(path, *this))) {
        const float t = num::GetRandom().RangeFloat(startTimeMin, startTimeMax);
        if (t > 0.001f) {
            Tick(t);
            if (useCache) SFXSoftbodyCache::Instance().Store(path, *this);
        }
    }
    return true;
}

// ---- Layout --------------------------------------------------------------------------------

math::Vec2 SFXSoftbody::ComputeRestPosition(int32_t column, int32_t row) const
{
    const float w = imageSize.x;
    const float h = imageSize.y;
    const float c = static_cast<float>(column);
    const float r = static_cast<float>(row);
    // A free body is laid out around its position, half the width to the left and 0.7 of the
    // height upwards. Dividing by the column count leaves the last column one step short of the
    // right edge: four columns over width 1 lie at -0.5, -0.25, 0 and 0.25.
    if (!fixed) {
        return {c * w / static_cast<float>(columns) - 0.5f * w, r * h / static_cast<float>(rows) - 0.7f * h};
    }
    // A fixed body reaches both edges: five columns over width 1 lie at 0, 0.25, 0.5, 0.75 and 1.
    // A single column or row sits at 0, since there is no gap to divide by.
    math::Vec2 p{columns > 1 ? c * w / static_cast<float>(columns - 1) : 0.0f,
                 rows > 1 ? r * h / static_cast<float>(rows - 1) : 0.0f};
    // Turns the sheet about its centre: the centre is moved to the origin, the point rotated and
    // then moved back. Tilts within 0.005 degrees of zero skip this.
    if (tilt < -0.005f || tilt > 0.005f) {
        p.x -= w * 0.5f;
        p.y -= h * 0.5f;
        const float t = tilt * kSoftbodyDegToRad;
        const float s = std::sin(t);
        const float co = std::cos(t);
        const math::Vec2 q{(p.x * co - p.y * s) * gfx::GetHeightOverWidth(), p.x * s + p.y * co};
        p = {q.x + w * 0.5f, q.y + h * 0.5f};
    }
    return p;
}

math::Vec2 SFXSoftbody::GetRestPosition(int32_t column, int32_t row) const
{
    // Outside the grid, and before a build, the answer is (0, 0), which a caller cannot tell from
    // a real rest position there.
    if (column < 0 || row < 0 || column >= columns || row >= rows) return {0.0f, 0.0f};
    const size_t index = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(columns);
    return index < restPositions.size() ? restPositions[index] : math::Vec2(0.0f, 0.0f);
}

math::Vec2 SFXSoftbody::GetOrigin() const
{
    // Uses the same shares, 0.5 and 0.7, as ComputeRestPosition; the two must change together.
    if (fixed) return position;
    return {position.x - 0.5f * imageSize.x, position.y - 0.7f * imageSize.y};
}

// Null outside the grid or before the body is built. AddSpring, SetPins and ConstrainOverlap rely
// on this, so they can ask for neighbours beyond an edge without checking the range themselves.
SFXSoftbody::Point* SFXSoftbody::GetPoint(int32_t column, int32_t row)
{
    if (!built || column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
    return grid[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(columns)];
}

const SFXSoftbody::Point* SFXSoftbody::GetPoint(int32_t column, int32_t row) const
{
    // The cast is harmless because the other overload changes nothing; the result goes out as
    // const again.
    return const_cast<SFXSoftbody*>(this)->GetPoint(column, row);
}

void SFXSoftbody::SetTilt(float degrees, bool rebuild)
{
    tilt = degrees;
    // Stored for the size of the angle only; the sign remains in tilt.
    tiltSin = std::sin(std::fabs(degrees) * kSoftbodyDegToRad);
    tiltCos = std::cos(std::fabs(degrees) * kSoftbodyDegToRad);
    if (rebuild) {
        // A copy, because Build takes a reference and assigns imageName itself.
        const std::string image = imageName;
        Build(image, columns, rows, springFlags, mass, springStrength);
        // Forced, because the flags are unchanged while the points are new and unpinned.
        SetPins(pinFlags, true);
        if (startTimeMin * startTimeMin + startTimeMax * startTimeMax > 1e-7f) {
            const float t = num::GetRandom().RangeFloat(startTimeMin, startTimeMax);
            if (t > 0.0f) Tick(t);
        }
        return;
    }
    // Without a rebuild only the rest positions follow the new tilt; the points and the spring
    // lengths stay as they are. The rest layout of a free body does not depend on the tilt.
    if (!built || !fixed) return;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            restPositions[static_cast<size_t>(c + r * columns)] = ComputeRestPosition(c, r);
        }
    }
}

void SFXSoftbody::SetPins(int32_t flags, bool force)
{
    // Flags passed before the body is built are not remembered.
    if (!built || (!force && flags == pinFlags)) return;
    pinFlags = flags;
    if (grid.empty()) return;
    for (Point& p : points) p.pinned = false;
    const auto pin = [this](int32_t c, int32_t r) {
        if (Point* p = GetPoint(c, r)) p->pinned = true;
    };
    if (flags & PIN_TOP_LEFT) pin(0, 0);
    if (flags & PIN_TOP_RIGHT) pin(columns - 1, 0);
    if (flags & PIN_BOTTOM_LEFT) pin(0, rows - 1);
    if (flags & PIN_BOTTOM_RIGHT) pin(columns - 1, rows - 1);
    // Edge flags cover the points between the corners only: with four rows PIN_LEFT pins rows 1
    // and 2. Pinning a whole edge needs its two corner flags as well.
    for (int32_t r = 1; r <= rows - 2; ++r) {
        if (flags & PIN_LEFT) pin(0, r);
        if (flags & PIN_RIGHT) pin(columns - 1, r);
    }
    for (int32_t c = 1; c <= columns - 2; ++c) {
        if (flags & PIN_TOP) pin(c, 0);
        if (flags & PIN_BOTTOM) pin(c, rows - 1);
    }
}

// ---- Building ------------------------------------------------------------------------------

void SFXSoftbody::Clear()
{
    // Springs and grid point into points, so they are dropped before it. Position, tilt and pin
    // flags are kept.
    springs.clear();
    grid.clear();
    points.clear();
    forces.clear();
    clickForces.clear();
    restPositions.clear();
    clickTimer.remaining = -1.0f;
    built = false;
    warmUp = 1.0f;
}

// Takes the present distance as the rest length, so the points must lie in their rest layout when
// this is called. A null end adds nothing, which lets Build ask for neighbours past the edges.
void SFXSoftbody::AddSpring(Point* a, Point* b, float strength)
{
    if (!a || !b) return;
    Spring s;
    s.a = a;
    s.b = b;
    const math::Vec2 d = a->position - b->position;
    s.restLength = std::sqrt(d.x * d.x + d.y * d.y);
    // Coincident points get 1 instead of a division by zero.
    s.inverseRestLength = s.restLength > 0.0f ? 1.0f / s.restLength : 1.0f;
    s.strength = strength;
    springs.push_back(s);
}

void SFXSoftbody::Build(const std::string& image, int32_t newColumns, int32_t newRows, int32_t newSpringFlags,
                        float newMass, float newStrength)
{
    Clear();
    imageName = image;
    // The picture's own rectangle: textures are padded to powers of two here, and a full
    // (0, 0)-(1, 1) would stretch the padding over the sheet.
    sprite.Setup(image);
    // The old grid is already gone at this point, so a missing picture leaves an empty, unbuilt
    // body.
    if (!sprite.HasImage()) return;
    if (newColumns < 1 || newRows < 1 || static_cast<int64_t>(newColumns) * newRows > kMaxPoints) {
        LOG_MSG(MSG_ERROR) << "Soft body " << image << ": grid " << newColumns << " x " << newRows << " refused";
        return;
    }

    // Must come before the loop below, because the rest positions are fractions of this size.
    sprite.GetSize(imageSize);
    springFlags = newSpringFlags;
    mass = newMass;
    columns = newColumns;
    springStrength = newStrength;
    rows = newRows;
    // Starting at zero keeps the origin inside these first bounds; the first Step works them out
    // afresh from the points alone.
    boundsMin = {0.0f, 0.0f};
    boundsMax = {0.0f, 0.0f};

    const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    // Sized once: springs and the grid point into this array.
    points.resize(count);
    grid.resize(count);
    restPositions.resize(count);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const size_t index = static_cast<size_t>(c + r * columns);
            const math::Vec2 rest = ComputeRestPosition(c, r);
            restPositions[index] = rest;
            Point& p = points[index];
            p.column = c;
            p.row = r;
            // The points of a free body carry the body's position, while its rest positions do
            // not; Step adds it to the floor for the same reason.
            p.position = fixed ? rest : rest + position;
            p.initialPosition = p.position;
            p.velocity = {0.0f, 0.0f};
            p.mass = mass;
            p.inverseMass = mass > 0.0f ? 1.0f / mass : 1.0f;
            p.pinned = false;
            grid[index] = &p;
        }
    }
    built = true;  // GetPoint answers from here on

    // At most seven springs a point, two neighbours, two diagonals and three second neighbours,
    // plus the six corner springs, so the array never grows while it is filled.
    springs.reserve(count * 7 + 6);
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            Point* t = GetPoint(c, r);
            if (springFlags & SPRING_NEIGHBOURS) {
                // Links go only to the column before or the rows above. The opposite links are
                // made when the loop reaches the other point, so a pair is not joined twice within
                // a group.
                AddSpring(GetPoint(c - 1, r), t, springStrength);
                AddSpring(GetPoint(c, r - 1), t, springStrength);
            }
            if (springFlags & SPRING_DIAGONALS) {
                AddSpring(GetPoint(c - 1, r - 1), t, springStrength);
                AddSpring(GetPoint(c + 1, r - 1), t, springStrength);
            }
            if (springFlags & SPRING_SECOND) {
                // Springs that skip a point resist bending, which links between direct neighbours
                // hardly do; they are twice as strong.
                AddSpring(GetPoint(c - 2, r), t, 2.0f * springStrength);
                AddSpring(GetPoint(c, r - 2), t, 2.0f * springStrength);
                AddSpring(GetPoint(c - 2, r - 2), t, 2.0f * springStrength);
            }
            boundsMin = {std::min(boundsMin.x, t->position.x), std::min(boundsMin.y, t->position.y)};
            boundsMax = {std::max(boundsMax.x, t->position.x), std::max(boundsMax.y, t->position.y)};
        }
    }
    // Ties the outline together with the four sides and both diagonals. With a single column the
    // two top corners are one point; that spring has no length and Step passes over it.
    if (springFlags & SPRING_CORNERS) {
        Point* tl = GetPoint(0, 0);
        Point* tr = GetPoint(columns - 1, 0);
        Point* bl = GetPoint(0, rows - 1);
        Point* br = GetPoint(columns - 1, rows - 1);
        AddSpring(tl, bl, 2.0f * springStrength);
        AddSpring(tl, br, 2.0f * springStrength);
        AddSpring(bl, br, 2.0f * springStrength);
        AddSpring(tr, br, 2.0f * springStrength);
        AddSpring(tl, tr, 6.0f * springStrength);
        AddSpring(bl, tr, 6.0f * springStrength);
    }
}

// ---- Simulation ----------------------------------------------------------------------------

void SFXSoftbody::Tick(float dt)
{
    if (!built) return;
    // A stalled or broken frame time must neither freeze the body for good nor run steps
    // without end: a tick covers at most kMaxStartTime seconds.
    if (!(dt > 0.0f)) dt = 0.0f;
    dt = std::min(dt, kMaxStartTime);
    // Time that does not fill a step is carried over: with a step of 0.01, a dt of 0.025 runs two
    // steps and keeps 0.005. A Tick made from within a Step takes the plain path below, so it
    // neither starts this loop again nor touches leftoverTime.
    if (fixedStep && !inStep) {
        float acc = dt + leftoverTime;
        while (acc >= kFixedStep) {
            acc -= kFixedStep;
            Step(kFixedStep);
        }
        leftoverTime = acc;
        return;
    }
    Step(dt);
}

void SFXSoftbody::Step(float dt)
{
    inStep = true;
    // Read before the timer is lowered further down, so click forces also act on the springs in
    // the step in which the click ends.
    const bool clickOpen = clickTimer.remaining >= 0.0f;
    if (forcesOn) {
        // Forces may act on the springs before the pull of those springs is worked out below;
        // their effect on the points follows after it.
        for (auto& f : forces) {
            f->Update(dt);
            f->ApplySprings(dt, springs);
        }
        if (clickOpen) {
            for (auto& f : clickForces) {
                f->Update(dt);
                f->ApplySprings(dt, springs);
            }
        }
    }

    const bool useTension = tensionMin * tensionMin + tensionMax * tensionMax > 1e-7f;
    for (Spring& s : springs) {
        Point& a = *s.a;
        Point& b = *s.b;
        if (a.pinned && b.pinned) continue;
        const math::Vec2 d = a.position - b.position;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Nearly coincident points have no usable direction, and dividing by their distance would
        // throw them far away.
        if (!(length > 0.0001f)) continue;
        // Positive when stretched, which draws the ends together, and negative when squeezed. Rest
        // length 0.1, length 0.15 and strength 3 give 0.05 * 3 * 0.5 = 0.075.
        float f = (length - s.restLength) * s.strength * 0.5f;
        if (useTension && s.restLength > 0.0f) {
            // Weakens squeezed springs and stiffens overstretched ones. With limits 0.5 and 1.2, a
            // ratio of 0.25 multiplies the force by 0.5 * 0.33 = 0.165, and a ratio of 1.8 by 1.5
            // * 3 = 4.5.
            const float q = length * s.inverseRestLength;
            if (q < tensionMin) f *= (q / tensionMin) * 0.33f;
            else if (q > tensionMax) f *= (q / tensionMax) * 3.0f;
        }
        // Dividing by length makes d a unit direction. No dt enters here: the pull is added once a
        // step, so the stiffness seen on screen depends on how many steps run in a second.
        const float k = f * warmUp / length;
        if (!a.pinned) a.velocity = a.velocity - d * (k * a.inverseMass);
        if (!b.pinned) b.velocity = b.velocity + d * (k * b.inverseMass);
    }

    if (forcesOn) {
        for (auto& f : forces) f->Apply(dt, points);
        if (clickTimer.remaining >= 0.0f) {
            // The click runs down only while forces are on. In the step that ends it the click
            // forces are applied one last time and then reset, ready for the next Poke.
            clickTimer.remaining -= dt;
            const bool expired = clickTimer.remaining < 0.0f;
            for (auto& f : clickForces) {
                f->Apply(dt, points);
                if (expired) f->Reset();
            }
        }
    }

    if (!points.empty()) {
        // Turned inside out, so the first point replaces both corners.
        boundsMin = {9999.9f, 9999.9f};
        boundsMax = {-9999.9f, -9999.9f};
        // A larger friction value damps less: with dt 0.2, friction 0.2 keeps about 37 % of the
        // velocity and friction 0.4 about 61 %. NaN, from zero divided by zero, stops the points
        // instead of spreading into their positions.
        float damping = std::exp(-dt / friction);
        damping = std::isnan(damping) ? 0.0f : std::clamp(damping, 0.0f, 1.0f);
        // The floor is the rest height of the first point in the bottom row.
        float floor = restPositions.empty() ? 0.0f : restPositions[static_cast<size_t>((rows - 1) * columns)].y;
        if (!fixed) floor += position.y;
        const float g = warmUp * gravity * dt;
        for (Point& p : points) {
            if (!p.pinned) {
                // The velocity changes first and the position then uses the new value; this order
                // keeps springs steadier than moving by the old velocity. y grows downwards, so
                // gravity is added and the floor is an upper limit.
                p.velocity.y += g;
                p.position = p.position + p.velocity * dt;
                if (hasFloor) p.position.y = std::min(p.position.y, floor);
                p.velocity = p.velocity * damping;
                // Works on neighbours as they are now: the point above and the one to the left
                // have already had their move in this step, the other two have not.
                if (noOverlap) ConstrainOverlap(p);
            }
            boundsMin = {std::min(boundsMin.x, p.position.x), std::min(boundsMin.y, p.position.y)};
            boundsMax = {std::max(boundsMax.x, p.position.x), std::max(boundsMax.y, p.position.y)};
        }
    }

    // Grows by 0.1 % a step, so from the 0.01 set by Settle it takes about 4,600 steps until
    // springs and gravity act in full.
    if (warmUp < 1.0f) warmUp = std::min(warmUp * 1.001f, 1.0f);
    inStep = false;
}

// Keeps the point at least m from its four neighbours, in grid order. When two limits conflict the
// later one wins: the lower neighbour over the upper, the right over the left. Missing neighbours
// at an edge set no limit.
void SFXSoftbody::ConstrainOverlap(Point& p)
{
    const float m = 2.0f * gfx::GetInvScreenWidth();
    if (const Point* up = GetPoint(p.column, p.row - 1)) p.position.y = std::max(p.position.y, up->position.y + m);
    if (const Point* down = GetPoint(p.column, p.row + 1)) p.position.y = std::min(p.position.y, down->position.y - m);
    if (const Point* left = GetPoint(p.column - 1, p.row)) p.position.x = std::max(p.position.x, left->position.x + m);
    if (const Point* right = GetPoint(p.column + 1, p.row)) {
        p.position.x = std::min(p.position.x, right->position.x - m);
    }
}

// Lays the sheet out from its pinned points at rest length, at a standstill, and starts it with
// weak springs and gravity so that it does not jump. Without pins no point is anchored, and the
// points stay where they are.
void SFXSoftbody::Settle()
{
    warmUp = 0.01f;
    for (Point& p : points) p.velocity = {0.0f, 0.0f};
    for (auto& f : forces) f->Reset();
    for (auto& f : clickForces) f->Reset();

    std::vector<char> placed(points.size(), 0);
    // Valid because the spring ends point into points.
    const auto indexOf = [this](const Point* p) { return static_cast<size_t>(p - points.data()); };
    const auto place = [](Point& free, const Point& from, float length) {
        // Keeps the present direction and corrects only the distance. A point lying exactly on its
        // anchor has no direction and stays there.
        free.position = from.position + SoftbodyUnit(free.position - from.position) * length;
    };
    for (Spring& s : springs) {
        // First the points tied directly to a pinned one. With several such springs the last in
        // the list decides the final place.
        if (s.a->pinned == s.b->pinned) continue;
        Point& pinnedPoint = s.a->pinned ? *s.a : *s.b;
        Point& free = s.a->pinned ? *s.b : *s.a;
        place(free, pinnedPoint, s.restLength);
        placed[indexOf(&free)] = 1;
    }
    // Outwards from the placed points, one ring a pass; each pass places at least one new
    // point or ends, so this runs at most once per point.
    for (;;) {
        bool placedAny = false;
        bool metPlaced = false;
        for (Spring& s : springs) {
            // A point counts as anchored once it is pinned or placed. Springs with one anchored
            // end place the other, and points placed here are not moved again.
            const bool aAnchored = s.a->pinned || placed[indexOf(s.a)];
            const bool bAnchored = s.b->pinned || placed[indexOf(s.b)];
            if (aAnchored == bAnchored) {
                if (aAnchored && !(s.a->pinned && s.b->pinned)) metPlaced = true;
                continue;
            }
            Point& free = aAnchored ? *s.b : *s.a;
            const Point& from = aAnchored ? *s.a : *s.b;
            place(free, from, s.restLength);
            placed[indexOf(&free)] = 1;
            placedAny = true;
        }
        // The first condition also ends the loop when parts of the grid have no link to a pin.
        if (!placedAny || !metPlaced) break;
    }
}

void SFXSoftbody::Poke()
{
    if (clickForces.empty()) return;
    // A poke during a running click starts its time again from the full duration.
    clickTimer.remaining = clickTimer.duration;
}

// ---- Bounds and hits -----------------------------------------------------------------------

void SFXSoftbody::GetWorldBounds(math::Vec2& outMin, math::Vec2& outMax) const
{
    // Scales and shifts the bounds left by the last Build or Step, so moving or scaling the body
    // shows here without a new step.
    outMin = {boundsMin.x * sizeScale * scale.x + position.x, boundsMin.y * sizeScale * scale.y + position.y};
    outMax = {boundsMax.x * sizeScale * scale.x + position.x, boundsMax.y * sizeScale * scale.y + position.y};
}

bool SFXSoftbody::HitTest(const math::Vec2& point) const
{
    if (!built) return false;
    math::Vec2 lo;
    math::Vec2 hi;
    GetWorldBounds(lo, hi);
    if (point.x < lo.x || point.y < lo.y || point.x > hi.x || point.y > hi.y) return false;
    // A single row or column has no area, so ribbons cannot be hit.
    if (columns < 2 || rows < 2) return false;
    const auto world = [this](const Point* p) {
        return math::Vec2(p->position.x * sizeScale * scale.x + position.x,
                          p->position.y * sizeScale * scale.y + position.y);
    };
    // Listed around the outline, so the polygon does not cross itself while the sheet is flat.
    // Only the corners count: a bulge beyond the straight lines between them is not hit.
    const math::Vec2 corners[4] = {world(GetPoint(0, 0)), world(GetPoint(columns - 1, 0)),
                                   world(GetPoint(columns - 1, rows - 1)), world(GetPoint(0, rows - 1))};
    return math::PointInPolygon(point, corners, 4);
}

// ---- Drawing -------------------------------------------------------------------------------

void SFXSoftbody::Render(const math::Vec2& offset, float zoom)
{
    if (!built || points.empty()) return;
    // RenderMesh divides by columns - 1 and rows - 1, so a single row or column must go the other
    // way.
    if (columns == 1 || rows == 1) RenderRibbon(offset, zoom);
    else RenderMesh(offset, zoom);
}

namespace {

// Holds one scale and one shift per axis, worked out once per draw and applied to each vertex.
struct SoftbodyPixelMap {
    float scaleX, scaleY, shiftX, shiftY;
    math::Vec2 Map(const math::Vec2& p) const { return {p.x * scaleX + shiftX, p.y * scaleY + shiftY}; }
};

SoftbodyPixelMap SoftbodyMakePixelMap(const SFXSoftbody& body, const math::Vec2& offset, float zoom,
                                      bool pointsScaled)
{
    const float w = static_cast<float>(gfx::GetScreenWidth());
    const float h = static_cast<float>(gfx::GetScreenHeight());
    int32_t px = 0;
    int32_t py = 0;
    gfx::GetPixelOffsets(px, py);
    // The ribbon scales its points before it works out their normals, so the body's scale must not
    // be applied a second time.
    const float sx = pointsScaled ? 1.0f : body.scale.x;
    const float sy = pointsScaled ? 1.0f : body.scale.y;
    return {sx * body.sizeScale * zoom * w, sy * body.sizeScale * zoom * h,
            (body.position.x - offset.x) * zoom * w + static_cast<float>(px),
            (body.position.y - offset.y) * zoom * h + static_cast<float>(py)};
}

// Draws what the caller has already put into the shared scratch buffers, so nothing else may use
// them in between. Additive blending is switched off again for the next drawer.
void SoftbodyDraw(const SFXSoftbody& body, uint32_t vertexCount, uint32_t indexCount)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || indexCount == 0) return;
    if (body.additive) graphics->SetAdditiveBlend(true);
    body.sprite.BindTexture(0);
    graphics->DrawIndexVertex2D(gfx::GetScratchVertices(), vertexCount, gfx::GetScratchIndices(), indexCount,
                                gfx::PRIM_TRIANGLELIST);
    if (body.additive) graphics->SetAdditiveBlend(false);
}

} // namespace

void SFXSoftbody::RenderMesh(const math::Vec2& offset, float zoom)
{
    const size_t vertexCount = points.size();
    const size_t indexCount = static_cast<size_t>(columns - 1) * static_cast<size_t>(rows - 1) * 6u;
    // A mesh too large for the scratch buffers is not drawn at all, rather than written past their
    // end.
    if (vertexCount > gfx::kScratchVertexCount || indexCount > gfx::kScratchIndexCount) return;
    math::Vec2 uvA;
    math::Vec2 uvB;
    sprite.GetUV(uvA, uvB);
    float left = uvA.x;
    float right = uvB.x;
    if (mirror) std::swap(left, right);
    const SoftbodyPixelMap map = SoftbodyMakePixelMap(*this, offset, zoom, false);
    Vertex2D* vertices = gfx::GetScratchVertices();
    // Texture coordinates follow the grid index, not the position, so the picture stretches with
    // the sheet.
    const float du = (right - left) / static_cast<float>(columns - 1);
    const float dv = (uvB.y - uvA.y) / static_cast<float>(rows - 1);
    for (size_t i = 0; i < vertexCount; ++i) {
        const Point& p = points[i];
        const math::Vec2 s = map.Map(p.position);
        Vertex2D& v = vertices[i];
        v.x = s.x;
        v.y = s.y;
        v.z = 0.0f;
        v.rhw = 1.0f;
        v.color = colour;
        v.u = left + static_cast<float>(p.column) * du;
        v.v = uvA.y + static_cast<float>(p.row) * dv;
    }
    uint16_t* indices = gfx::GetScratchIndices();
    uint32_t n = 0;
    const auto triangle = [&](int32_t i0, int32_t i1, int32_t i2) {
        // With noOverlap the neighbours are kept in order, so the winding test is left out.
        if (!noOverlap) {
            // A folded sheet turns its triangles over; they stay visible with their winding put back.
            const Vertex2D& a = vertices[i0];
            const Vertex2D& b = vertices[i1];
            const Vertex2D& c = vertices[i2];
            if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f) std::swap(i1, i2);
        }
        indices[n++] = static_cast<uint16_t>(i0);
        indices[n++] = static_cast<uint16_t>(i1);
        indices[n++] = static_cast<uint16_t>(i2);
    };
    // Goes from the bottom row upwards, so where the sheet folds the upper rows are drawn over the
    // lower ones.
    for (int32_t r = rows - 2; r >= 0; --r) {
        for (int32_t c = 0; c < columns - 1; ++c) {
            // Two triangles a cell, sharing the diagonal from top left to bottom right: with four
            // columns the first cell gives 0, 5, 4 and 0, 1, 5.
            triangle(r * columns + c, (r + 1) * columns + c + 1, (r + 1) * columns + c);
            triangle(r * columns + c, r * columns + c + 1, (r + 1) * columns + c + 1);
        }
    }
    SoftbodyDraw(*this, static_cast<uint32_t>(vertexCount), n);
}

void SFXSoftbody::RenderRibbon(const math::Vec2& offset, float zoom)
{
    const bool vertical = columns == 1;
    const int32_t n = vertical ? rows : columns;
    if (n < 2 || static_cast<size_t>(n) * 2u > gfx::kScratchVertexCount) return;
    const float half = vertical ? imageSize.x * 0.5f : imageSize.y * 0.5f;
    math::Vec2 uvA;
    math::Vec2 uvB;
    sprite.GetUV(uvA, uvB);
    const SoftbodyPixelMap map = SoftbodyMakePixelMap(*this, offset, zoom, true);
    Vertex2D* vertices = gfx::GetScratchVertices();
    // Scaled before the normal is taken, so the body's scale stretches the line but leaves the
    // ribbon's width alone.
    const auto scaled = [this](int32_t i) {
        const math::Vec2& p = points[static_cast<size_t>(i)].position;
        return math::Vec2(p.x * scale.x, p.y * scale.y);
    };
    for (int32_t i = 0; i < n; ++i) {
        const math::Vec2 a = scaled(i);
        // The last point has no next one: it takes the direction of the segment before it
        // (wrapping to the first point would twist the ribbon's end).
        const math::Vec2 from = i + 1 < n ? a : scaled(i - 1);
        const math::Vec2 to = i + 1 < n ? scaled(i + 1) : a;
        // The segment turned by a quarter, at half the ribbon's width. A segment pointing down,
        // (0, 1), gives (1, 0), so lo is the left edge and hi the right; one pointing right gives
        // (0, -1), so hi is the upper edge. This matches the texture coordinates below.
        const math::Vec2 e = SoftbodyUnit({to.y - from.y, -(to.x - from.x)}) * half;
        const float along = static_cast<float>(i) / static_cast<float>(n);
        Vertex2D& lo = vertices[2 * i];
        Vertex2D& hi = vertices[2 * i + 1];
        const math::Vec2 sLo = map.Map(a - e);
        const math::Vec2 sHi = map.Map(a + e);
        lo.x = sLo.x;
        lo.y = sLo.y;
        hi.x = sHi.x;
        hi.y = sHi.y;
        lo.z = hi.z = 0.0f;
        lo.rhw = hi.rhw = 1.0f;
        lo.color = hi.color = colour;
        if (vertical) {
            lo.u = uvA.x;
            hi.u = uvB.x;
            lo.v = hi.v = uvA.y + along * (uvB.y - uvA.y);
        } else {
            lo.v = uvB.y;
            hi.v = uvA.y;
            lo.u = hi.u = uvA.x + along * (uvB.x - uvA.x);
        }
    }
    uint16_t* indices = gfx::GetScratchIndices();
    uint32_t count = 0;
    // Neighbouring segments share a vertex pair: the first uses vertices 0 to 3, the second 2 to
    // 5, which gives n - 1 segments for n points.
    for (int32_t k = 0; k <= n - 2; ++k) {
        const auto b = static_cast<uint16_t>(2 * k);
        const uint16_t tri[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3),
                                 b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2)};
        for (uint16_t index : tri) indices[count++] = index;
    }
    SoftbodyDraw(*this, static_cast<uint32_t>(2 * n), count);
}

// Shows each point as a short diagonal stroke, each spring as a line, and as a box the bounds that
// HitTest checks first.
void SFXSoftbody::DebugDraw(const math::Vec2& offset, float zoom)
{
    if (!built) return;
    dd::Manager& dd = dd::Manager::GetInstance();
    const math::Vec2 o = (position - offset) * zoom;
    const math::Vec2 s{5.0f * gfx::GetInvScreenWidth() * sizeScale, 5.0f * gfx::GetInvScreenHeight() * sizeScale};
    const auto map = [&](const math::Vec2& p) { return math::Vec2(o.x + p.x * zoom * scale.x, o.y + p.y * zoom * scale.y); };
    for (const Point& p : points) dd.AddLine2D(map(p.position + s), map(p.position - s), 0xFFFF0000u);
    for (const Spring& spring : springs) dd.AddLine2D(map(spring.a->position), map(spring.b->position), 0xFF00FF00u);
    math::Vec2 lo;
    math::Vec2 hi;
    GetWorldBounds(lo, hi);
    dd.AddBox2D((lo - offset) * zoom, (hi - offset) * zoom, 0x800000FFu);
}

} // namespace vfx
