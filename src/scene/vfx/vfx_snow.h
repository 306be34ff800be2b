// Cyclic emitters and snow. A CyclicFX is a fixed ring of textured particles whose dead slots
// are offered a respawn one after another at a steady rate (every slot once per cycle) through
// the owner's callback. VFXSnow is a snowfall of depth layers (VFXSnowPart, one flake texture
// each) blown by one shared gusting wind (VFXSnowWind). Positions are screen fractions
// relative to the emitter's origin; angles in degrees; times in seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_sprite.h"

namespace vfx {

class CyclicFX {
public:
    struct Particle {
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 velocity{0.0f, 0.0f};
        float birthTime = 0.0f;
        float life = 0.0f;
        float rotation = 0.0f;
        float spin = 0.0f;  // degrees per second
        math::Counter timer{};  // remaining below 0: dead
        math::Vec2 sizeScale{1.0f, 1.0f};

        Particle() { timer.remaining = -1.0f; }
        bool IsAlive() const { return timer.remaining >= 0.0f; }
    };

    using SpawnCallback = void (*)(Particle& particle, CyclicFX& emitter, uintptr_t user);

    // Rings are never larger than this (a bigger count is clamped, logged).
    static constexpr int32_t kMaxParticles = 100000;

    explicit CyclicFX(int32_t count);
    virtual ~CyclicFX();
    CyclicFX(const CyclicFX&) = delete;
    CyclicFX& operator=(const CyclicFX&) = delete;

    // An image or sprite-set name; the sprite size is its displayed size at scale 1.
    virtual void SetTexture(const std::string& name);
    virtual void Reserved0() {}
    // Ages and moves the live particles.
    virtual void Update(float dt);
    virtual void Render(const math::Vec2& scroll, float zoom);
    virtual void Reserved1(float, float) {}
    virtual void SetOrigin(const math::Vec2& point) { origin_ = point; }

    // The emitter clock: offers one slot a respawn every cycle / count seconds. Owners call it
    // after Update.
    void Tick(float dt);
    // A new ring of n dead particles when n differs from the count.
    void SetParticleCount(int32_t n);
    // A new ring of n dead particles in any case.
    void AllocParticles(int32_t n);
    void SetColorRamp(const math::Vec4& start, const math::Vec4& middle, const math::Vec4& end);
    num::ColorARGB SampleColorRamp(float t) const;

    void SetSpawnCallback(SpawnCallback callback, uintptr_t user)
    {
        spawnCallback_ = callback;
        userValue_ = user;
    }
    bool IsAdditive() const { return additive_; }
    void SetAdditive(bool on) { additive_ = on; }
    const math::Vec2& GetOrigin() const { return origin_; }
    const ui::UISprite& GetSprite() const { return sprite_; }
    const math::Vec2& GetSpriteSize() const { return spriteSize_; }
    std::vector<Particle>& GetParticles() { return particles_; }
    const std::vector<Particle>& GetParticles() const { return particles_; }
    const math::Vec2& GetGravity() const { return gravity_; }
    void SetGravity(const math::Vec2& gravity) { gravity_ = gravity; }
    int32_t GetCount() const { return count_; }
    int32_t GetLive() const { return live_; }
    int32_t GetNextSlot() const { return nextSlot_; }
    float GetLife() const { return life_; }
    void SetLife(float life) { life_ = life; }
    float GetEmitClock() const { return emitClock_; }
    float GetCycle() const { return cycle_; }
    void SetCycle(float cycle) { cycle_ = cycle; }
    const math::Vec2& GetViewMin() const { return viewMin_; }
    const math::Vec2& GetViewMax() const { return viewMax_; }

protected:
    SpawnCallback spawnCallback_ = nullptr;
    uintptr_t userValue_ = 0;
    bool additive_ = false;
    math::Vec2 origin_{0.0f, 0.0f};
    ui::UISprite sprite_;
    math::Vec2 spriteSize_{0.0f, 0.0f};
    math::CurveTable red_;
    math::CurveTable green_;
    math::CurveTable blue_;
    math::CurveTable alpha_;
    std::vector<Particle> particles_;
    math::Vec2 gravity_{0.0f, 0.0f};
    int32_t count_ = 0;
    int32_t live_ = 0;
    int32_t nextSlot_ = 0;
    float life_ = 1.0f;
    float emitClock_ = 0.0f;
    float cycle_ = 1.0f;
    math::Vec2 viewMin_{0.0f, 0.0f};
    math::Vec2 viewMax_{1.0f, 1.0f};
};

// A gusting wind: gusts of random length about a mean period, each blowing in the base
// direction turned by a random share of a half turn, rising and falling over a tenth of it.
class VFXSnowWind {
public:
    VFXSnowWind();
    virtual ~VFXSnowWind();

    virtual void Tick(float dt);
    // Base strength = |v|, calm half of it, jitter a fifth; the next tick starts a new gust.
    void SetDirection(const math::Vec2& v);

    math::Counter periodTimer;
    math::Vec2 baseDirection{0.0f, 0.0f};
    float randomShare = 0.2f;
    float meanPeriod = 8.0f;
    float calmStrength = 0.0f;
    float baseStrength = 0.5f;
    float strengthJitter = 0.1f;
    math::Vec2 gustDirection{0.0f, 0.0f};
    float targetStrength = 0.0f;
    math::Vec2 wind{0.0f, 0.0f};  // what the flakes read
};

// One depth layer of flakes of one texture.
class VFXSnowPart : public CyclicFX {
public:
    VFXSnowPart(const std::string& textureName, int32_t count);
    ~VFXSnowPart() override;

    // The flake update (in place of the base one): drift with the wind, respawn when blown or
    // fallen out of the view.
    void Update(float dt) override;
    // Depth range clamped to [0.3, 1]; far layers are darker.
    void SetDistance(float a, float b);
    void SetSpeed(float speed) { speed_ = speed; }
    // A new flake texture (the editor's choice); saved under the new name.
    void SetTextureName(const std::string& name)
    {
        textureName_ = name;
        SetTexture(name);
    }
    // Respawns every flake anywhere, then later respawns enter from the edges.
    void ScatterAll();
    // Null puts the layer's own wind back.
    void SetWind(VFXSnowWind* wind);

    const std::string& GetTextureName() const { return textureName_; }
    float GetDepthMin() const { return depthMin_; }
    float GetDepthMax() const { return depthMax_; }
    float GetSpeed() const { return speed_; }
    VFXSnowWind* GetWind() const { return wind_; }
    bool IsScatter() const { return scatter_; }

    // The respawn of one flake (the layer's spawn callback).
    void RespawnFlake(Particle& flake);

private:
    static void SpawnFlake(Particle& particle, CyclicFX& emitter, uintptr_t user);

    std::string textureName_;
    float depthMin_ = 1.0f;
    float depthMax_ = 1.0f;
    float speed_ = 0.0f;
    std::unique_ptr<VFXSnowWind> ownWind_;
    VFXSnowWind* wind_ = nullptr;
    bool scatter_ = true;
};

class VFXSnow {
public:
    // Layers per snow, at most.
    static constexpr size_t kMaxLayers = 16;

    VFXSnow();
    virtual ~VFXSnow();
    VFXSnow(const VFXSnow&) = delete;
    VFXSnow& operator=(const VFXSnow&) = delete;

    virtual void Tick(float dt);
    virtual void Render(const math::Vec2& scroll, float zoom);

    // Nothing for an empty name; count below 1 takes the default flake count. The new layer
    // blows with the snow's wind and falls at its speed.
    void AddLayer(const std::string& textureName, int32_t count, const math::Vec2& depthRange);
    void RemoveLayer(int32_t index);
    // Clamped to [0, 1], given to every layer.
    void SetSpeed(float speed);
    float GetSpeed() const { return speed_; }
    int32_t GetLayerCount() const { return static_cast<int32_t>(layers_.size()); }
    VFXSnowPart* GetLayer(int32_t index) const;

    VFXSnowWind wind;
    int32_t defaultFlakeCount = 10;
    bool emit = true;
    bool preScatter = true;

private:
    std::vector<std::unique_ptr<VFXSnowPart>> layers_;
    float speed_ = 1.0f;
};

} // namespace vfx
