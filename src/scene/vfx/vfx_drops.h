// Drops: things that fall from one point, speeding up along a straight line to another point,
// and splash there. Each drop is a sprite while it falls (optionally trailed by a shared
// particle system) and on arrival shows a splash sprite and bursts its own copy of a splash
// particle system. BGDropFX places one such effect in a background scene as the custom element
// kind "VFXDrop".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "scene/background/bg_element.h"
#include "scene/vfx/sfx_types.h"
#include "ui/ui_sprite.h"

namespace script {
class LuaObject;
class WriteLua;
} // namespace script

namespace part2d {
class Part2D;
}

namespace vfx {

class VFXDrops : public SFXSet {
public:
    // At least this many records exist after SetAssets.
    static constexpr size_t kMinRecords = 10;
    // The spawn loop never runs more often than this in one tick, so a huge frame (or data
    // asking for a tiny interval) cannot stall the frame.
    static constexpr int32_t kMaxSpawnsPerTick = 1000;
    // Records are never grown past this; spawns beyond it are dropped.
    static constexpr size_t kMaxRecords = 4000;

    struct Drop {
        math::Vec2 position{0.0f, 0.0f};
        math::Vec2 start{0.0f, 0.0f};
        math::Vec2 target{0.0f, 0.0f};
        math::Vec2 direction{0.0f, 0.0f};
        float speed = 0.0f;
        float acceleration = 0.0f;
        float animationTime = 0.0f;
        std::unique_ptr<part2d::Part2D> splashParticles;
        math::Counter splashTimer;
        bool splashing = false;
        bool active = false;
        uint32_t loops = 0;  // the sprite clock's cycle count
    };

    // The number is not used (every creator passes 0).
    explicit VFXDrops(int32_t unused = 0);
    ~VFXDrops() override;

    void Render(const math::Vec2& scroll, float zoom) override;
    void Tick(float dt) override;

    // Reads the drop keys (no scene-unit conversion), then sets the assets and the path.
    void LoadFromTable(const script::LuaObject& table);
    void Save(script::WriteLua& writer) const;
    // Acceleration and interval are taken only when above 0.
    void SetPath(const math::Vec2& from, const math::Vec2& to, float acceleration, float interval);
    // A missing sprite or particle file leaves that part out.
    void SetAssets(const std::string& dropSprite, const std::string& splashSprite, const std::string& dropParticles,
                   const std::string& splashParticles);
    void CopyFrom(const VFXDrops& other);
    void ResetDrops();
    // The box the drops can reach, widened by half the larger sprite.
    void GetBounds(math::Vec2& lo, math::Vec2& hi) const;
    // Developer overlay: start point, path and wiggle boxes, on the screen as Render places them.
    void DrawOutline(const math::Vec2& scroll, float zoom) const;

    const math::Vec2& GetFrom() const { return from_; }
    const math::Vec2& GetTo() const { return to_; }
    const math::Vec2& GetDirection() const { return direction_; }
    const math::Vec2& GetWiggleZone() const { return wiggleZone_; }
    void SetWiggleZone(const math::Vec2& zone) { wiggleZone_ = zone; }
    float GetAcceleration() const { return acceleration_; }
    float GetInterval() const { return interval_; }
    float GetSpawnClock() const { return spawnClock_; }
    float GetRandomDelay() const { return randomDelay_; }
    void SetRandomDelay(float seconds) { randomDelay_ = seconds; }
    float GetNextDelay() const { return nextDelay_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetDropParticlesName() const { return dropParticlesName_; }
    const std::string& GetSplashParticlesName() const { return splashParticlesName_; }
    const ui::UISprite& GetDropSprite() const { return dropSprite_; }
    const ui::UISprite& GetSplashSprite() const { return splashSprite_; }
    part2d::Part2D* GetDropParticles() const { return dropParticles_.get(); }
    part2d::Part2D* GetSplashParticles() const { return splashParticles_.get(); }
    const math::Vec2& GetDropSize() const { return dropSize_; }
    const math::Vec2& GetSplashSize() const { return splashSize_; }
    const std::vector<Drop>& GetDrops() const { return drops_; }
    int32_t GetActiveCount() const { return activeCount_; }

private:
    struct Quad {
        math::Vec2 centre;
        float time;
    };

    void SpawnDrop();
    void TickDrop(Drop& drop, float dt);
    void AddRecord();
    void FlushQuads(std::vector<Quad>& quads, const ui::UISprite& sprite, const math::Vec2& size);

    math::Vec2 from_{0.0f, 0.0f};
    math::Vec2 to_{0.0f, 0.0f};
    math::Vec2 direction_{0.0f, 0.0f};
    math::Vec2 wiggleZone_{0.0f, 0.0f};
    float acceleration_ = 0.0f;
    float interval_ = 0.0f;
    float spawnClock_ = 0.0f;
    float randomDelay_ = 0.0f;
    float nextDelay_ = 0.0f;
    ui::UISprite dropSprite_;
    ui::UISprite splashSprite_;
    std::string dropParticlesName_;
    std::string splashParticlesName_;
    std::string name_;
    std::unique_ptr<part2d::Part2D> dropParticles_;
    std::unique_ptr<part2d::Part2D> splashParticles_;
    math::Vec2 dropSize_{0.0f, 0.0f};
    math::Vec2 splashSize_{0.0f, 0.0f};
    // The sizes of the latest Render (the remembered sizes before the first).
    math::Vec2 dropDrawSize_{0.0f, 0.0f};
    math::Vec2 splashDrawSize_{0.0f, 0.0f};
    std::vector<Drop> drops_;
    int32_t activeCount_ = 0;
    std::vector<Quad> dropQuads_;
    std::vector<Quad> splashQuads_;
};

} // namespace vfx

namespace background {

// A drops effect placed in a background scene: custom kind "VFXDrop".
class BGDropFX : public BGElement {
public:
    static constexpr const char* kTypeWord = "VFXDrop";
    static constexpr const char* kBrushName = "Drops";

    explicit BGDropFX(BGScene* scene);
    ~BGDropFX() override;

    // Makes scene files able to hold the kind; false (logged) when it is registered already.
    static bool Register();

    void Render(const math::Vec2& scroll, float zoom) override;
    void DrawEditor(const math::Vec2& scroll, float zoom) override;
    void Tick(float dt) override;
    void Load(const script::LuaObject& table) override;
    void Save(script::WriteLua& writer) override;
    void UpdateExtent() override;
    void ReloadImages() override;
    void OnReset() override {}
    void ElementHook() override {}
    bool UsesImage(const std::string&) const override { return false; }
    std::string GetResourceName() const override;
    float GetAlpha() const override { return 1.0f; }
    void SetAlpha(float) override {}
    void CopyFrom(const BGElement& other) override;

    vfx::VFXDrops& GetDrops() { return drops_; }
    const vfx::VFXDrops& GetDrops() const { return drops_; }

private:
    vfx::VFXDrops drops_;
};

} // namespace background
