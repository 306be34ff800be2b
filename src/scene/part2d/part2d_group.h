// One layer of a particle system: a fixed pool of particles sharing one image, one set of birth
// ranges, one colour ramp, one list of forces and at most one death rule. Particles are drawn
// as quads stretched along their direction of motion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lua_state.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_sprite.h"

class Image;
struct Vertex2D;

namespace script {
class WriteLua;
}

namespace part2d {

class Part2D;
class P2DForce;
class PartDie;
class Part2DRescale;

// One particle slot. Positions are absolute: a born particle does not follow its system.
struct Particle {
    math::Vec2 position;
    // Unit length, or zero.
    math::Vec2 direction;
    // Screen units per second; negative after a sphere bounce (moves against direction).
    float speed = 0.0f;
    math::Vec2 birthSize;
    // End-of-life size minus birth size.
    math::Vec2 sizeDelta;
    bool alive = false;
    // Set by ageing or a force; the particle dies at the end of the same tick.
    bool dying = false;
    // Duration and remaining both set to the life at birth; its progress drives size and colour.
    math::Counter life;
    // The particle's own time in its sprite animation.
    float animationTime = 0.0f;
};

// The quads of consecutive groups that draw the same picture with the same blending go out
// as one draw: a draw in the same order gives the same pixels, and a software rasteriser pays
// for every draw it sets up (the hair wash's foam is two hundred small systems of one picture).
// It fills the shared scratch vertices, so nothing else may draw through them while it is open;
// what it holds is drawn by Flush and by its destructor.
class Part2DBatch {
public:
    Part2DBatch();
    ~Part2DBatch();
    Part2DBatch(const Part2DBatch&) = delete;
    Part2DBatch& operator=(const Part2DBatch&) = delete;

    // Room for one quad (6 vertices) drawn with the picture and blending: what the batch holds
    // is drawn first when either differs or the scratch array is full.
    Vertex2D* Room(Image* image, bool additive);
    void Added(uint32_t vertices) { count_ += vertices; }
    void Flush();
    uint32_t GetCount() const { return count_; }

private:
    Vertex2D* vertices_ = nullptr;
    uint32_t count_ = 0;
    Image* image_ = nullptr;
    bool additive_ = false;
};

class Part2DGroup {
public:
    static constexpr int32_t kRampSize = 256;
    // What a file may ask for: a bigger "MaxC" is cut to this (with a log line).
    static constexpr int32_t kMaxCapacity = 20000;
    // Particle slots held by every group of the process together (about 100 MB); a pool that
    // would pass it stays empty, with a log line, so many copies of a big system stay bounded.
    static constexpr int64_t kMaxTotalSlots = 2000000;
    // Longest particle life a file may ask for, in seconds; longer lives are cut (logged).
    static constexpr float kMaxLifespan = 600.0f;
    // Entries of "Forces" and "Color" read from a file, at most.
    static constexpr int32_t kMaxFileForces = 64;
    static constexpr int32_t kMaxFileColors = kRampSize;

    explicit Part2DGroup(Part2D* owner);
    virtual ~Part2DGroup();
    Part2DGroup(const Part2DGroup&) = delete;
    Part2DGroup& operator=(const Part2DGroup&) = delete;

    // ---- The group table of a ".p2d" file ----
    // rescale: null when the file was authored for this screen shape.
    bool Load(const script::LuaObject& table, const Part2DRescale* rescale);
    bool Save(script::WriteLua& writer);

    // ---- Pool ----
    // A fresh pool of count dead particles (none for 0 or less); every live particle is lost.
    // Past kMaxCapacity, kMaxTotalSlots or the memory at hand the pool is smaller or empty
    // (logged); the asked-for count is kept for saving and copying.
    void SetCapacity(int32_t count);
    void KillParticles();
    int32_t GetCapacity() const { return capacity_; }
    int32_t GetRequestedCapacity() const { return requested_; }
    // Slots held by every group of the process.
    static int64_t GetTotalSlots();
    int32_t GetLiveCount() const { return liveCount_; }
    int32_t GetSearchStart() const { return searchStart_; }
    Particle* GetParticles() { return particles_.get(); }
    const Particle* GetParticles() const { return particles_.get(); }

    // ---- Spawning ----
    // The new particle, or null when the pool is full.
    virtual Particle* SpawnParticle(const math::Vec2& point);
    // As SpawnParticle, then moving along velocity (mirrored when the system is flipped).
    Particle* SpawnWithVelocity(const math::Vec2& point, const math::Vec2& velocity);
    // A random pair between MinSpeed and MaxSpeed, x negated when the system is flipped.
    math::Vec2 RandomVelocity() const;
    // Emits over dt into the rectangle from..from + span: one particle per GenRate seconds,
    // all of them when all is set (at most the capacity per call), else at most one.
    bool Generate(float dt, const math::Vec2& from, const math::Vec2& span, bool all);

    // ---- Per frame ----
    bool Tick(float dt);
    bool Render(const math::Vec2& offset, float scale, float systemScale);
    // The same quads into a batch shared with other groups; false when the group drew nothing.
    bool RenderInto(Part2DBatch& batch, const math::Vec2& offset, float scale, float systemScale);
    void DebugDraw(const math::Vec2& offset, float scale);

    // ---- Settings ----
    void RebuildColorRamp();
    // Copies the settings (not RenderDebug or the name) into another group, with a fresh pool.
    void CopyTo(Part2DGroup& other) const;
    void SetSizeRange(const math::Vec2& fromMin, const math::Vec2& fromMax, const math::Vec2& toMin,
                      const math::Vec2& toMax);
    void SetInitialForce(const math::Vec2& min, const math::Vec2& max, float minMagnitude);
    // An empty name changes nothing.
    void SetImage(const std::string& name);
    void Reset(int32_t count, const std::string& name);
    const std::string& GetImageName() const { return image_; }
    const ui::UISprite& GetSprite() const { return sprite_; }
    // Whether the sprite has something to draw: without it the group neither ticks, generates
    // nor draws.
    bool HasDrawable() const;
    // Takes a picture that could not be had when the sprite was set: one set while loading was
    // deferred (tried once when loading resumes), or a sprite-set picture not there yet or from
    // a set read again (looked up again). Generate, Tick and Render call it.
    void ReadySprite();

    // ---- Forces and death rule ----
    P2DForce* CreateForce(const std::string& typeWord);
    P2DForce* CreateForceFromTable(const script::LuaObject& table);
    void DeleteForce(P2DForce* force);
    const std::vector<std::unique_ptr<P2DForce>>& GetForces() const { return forces_; }
    PartDie* GetDieRule() const { return dieRule_.get(); }
    // Takes ownership; null removes the rule.
    void SetDieRule(PartDie* rule);

    Part2D* GetSystem() const { return system_; }
    const num::ColorARGB* GetColorRamp() const { return colorRamp_; }
    float GetGenerationTimer() const { return generationTimer_; }
    void SetGenerationTimer(float seconds) { generationTimer_ = seconds; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // Public settings the editor changes directly, followed by RebuildColorRamp or SetCapacity
    // where the ramp or the pool depend on them.
    math::Vec2 fuzzyBirth{0.0f, 0.0f};
    math::Vec2 sizeFromMin{0.0f, 0.0f};
    math::Vec2 sizeFromMax{0.0f, 0.0f};
    math::Vec2 sizeToMin{0.1f, 0.01f};
    math::Vec2 sizeToMax{0.1f, 0.01f};
    math::Vec2 minSpeed{0.0f, 0.0f};
    math::Vec2 maxSpeed{0.0f, 0.0f};
    float minSpeedMag = -1.0f;
    // (shortest, longest) seconds.
    math::Vec2 lifespan{0.4f, 1.0f};
    math::Vec2 offset{0.0f, 0.0f};
    bool additive = false;
    bool lockRect = true;
    bool lockSize = false;
    bool renderDebug = false;
    bool isSecondary = false;
    bool fuzzyLife = false;
    int32_t triggerIndex = -1;
    float stretchSpeed = 0.0f;
    std::vector<math::Vec4> colors;
    // Seconds per generated particle.
    float genRate = 1.0f / 60.0f;

private:
    // The free slot from the rotating start, or -1.
    int32_t FindFreeSlot();
    void PassOn(const Particle& particle);

    Part2D* system_;
    std::unique_ptr<Particle[]> particles_;
    int32_t capacity_ = 0;
    int32_t requested_ = 0;
    int32_t liveCount_ = 0;
    int32_t searchStart_ = 0;
    std::vector<std::unique_ptr<P2DForce>> forces_;
    std::string image_;
    ui::UISprite sprite_;
    bool spritePending_ = false;
    num::ColorARGB colorRamp_[kRampSize];
    float generationTimer_ = 0.0f;
    std::unique_ptr<PartDie> dieRule_;
    std::string name_;
};

// Spawns particles into every group of a system around its position on a steady timer.
class Part2DEmitter {
public:
    Part2DEmitter() = default;
    virtual ~Part2DEmitter() = default;

    virtual void Tick(float dt);

    float timer = 0.0f;
    // Seconds between emissions; 0 emits once per tick, a negative interval never.
    float interval = 0.01f;
    math::Vec2 offsetMin{0.0f, 0.0f};
    math::Vec2 offsetMax{0.0f, 0.0f};
    // 1 fills every group to capacity at each emission; any other value one particle per group.
    int32_t mode = 2;
    Part2D* system = nullptr;  // not owned
};

} // namespace part2d
