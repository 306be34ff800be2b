// Particle cutscene groups: looping emitters whose every parameter (position, emission shape,
// life, sizes, direction, force, gravity, texture, colour ramp) follows keyed timelines, and
// the sources that place new particles ("sphere", "unit_sphere", "burst_sphere").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/factory.h"
#include "core/lua_state.h"
#include "core/math_vector.h"
#include "cutscene/cutscene_timeline.h"
#include "scene/vfx/vfx_snow.h"

namespace script {
class WriteLua;
}

namespace cutscene {

class ParticleCutsceneGroup;
// The "PartCutscene" entry that owns the groups.
class ParticleSystem;

class ParticleSource {
public:
    ParticleSource() = default;
    virtual ~ParticleSource();
    ParticleSource(const ParticleSource&) = delete;
    ParticleSource& operator=(const ParticleSource&) = delete;

    virtual void Emit(vfx::CyclicFX::Particle& particle, const math::Vec2& origin, const math::Vec2& size) = 0;
    virtual void DebugDraw(const math::Vec2& viewPosition, float scale, const math::Vec2& size) = 0;
    // Writes "Source" = { "Type" = the type name }.
    virtual bool Save(script::WriteLua& writer);
    virtual bool Load(const script::LuaObject& table);
    virtual bool HitTest(const math::Vec2& point) = 0;

    // A new source of the registered type name, or null (logged).
    static ParticleSource* Create(const std::string& typeName, ParticleCutsceneGroup* group);
    static void GetTypeNames(std::vector<std::string>& out);

    const std::string& GetTypeName() const { return typeName_; }

protected:
    std::string typeName_;
};

// Places particles on an ellipse of radii Size around the group, inside it or on its rim.
class ParticleSourceSphere : public ParticleSource {
public:
    ParticleSourceSphere(ParticleCutsceneGroup* group, bool onRim, bool burst)
        : group_(group), onRim_(onRim), burst_(burst)
    {
    }

    void Emit(vfx::CyclicFX::Particle& particle, const math::Vec2& origin, const math::Vec2& size) override;
    void DebugDraw(const math::Vec2& viewPosition, float scale, const math::Vec2& size) override;
    bool HitTest(const math::Vec2& point) override;

    bool IsOnRim() const { return onRim_; }
    bool IsBurst() const { return burst_; }

private:
    ParticleCutsceneGroup* group_;
    bool onRim_;
    bool burst_;
};

class ParticleCutsceneFactory : public num::MetaFactory1<ParticleSource, ParticleCutsceneGroup*> {
public:
    // Built on first use.
    static ParticleCutsceneFactory& GetInstance();

private:
    ParticleCutsceneFactory();
};

class ParticleCutsceneGroup : public vfx::CyclicFX {
public:
    static constexpr float kFrameLength = 0.033333335f;

    // ownerOffset points at the owning entry's offset (it must outlive the group); null reads
    // as (0, 0).
    explicit ParticleCutsceneGroup(ParticleSystem* owner = nullptr, const math::Vec2* ownerOffset = nullptr);
    ~ParticleCutsceneGroup() override;

    void Update(float dt) override;
    void SetOrigin(const math::Vec2& point) override { SetPosition(point); }
    virtual void DebugDraw(const math::Vec2& viewPosition, float scale, bool selected);
    virtual bool Save(script::WriteLua& writer);
    virtual bool Load(const script::LuaObject& table);

    // Frame clock: whole frames of 1/30 s; every new frame applies the timelines once.
    void AdvanceTime(float dt);
    void JumpToFrame(int32_t frame);
    void SetFrame(int32_t frame);
    void UpdateColors();

    math::Vec2 GetScreenPos() const { return position_ + GetOwnerOffset(); }
    void SetPosition(const math::Vec2& point) { position_ = point - GetOwnerOffset(); }
    bool HitTest(const math::Vec2& point) const { return source_ && source_->HitTest(point); }
    // Null when the name is not registered (the group then emits nothing).
    ParticleSource* SetSource(const std::string& typeName);
    // Stores the name and loads the image.
    void SetTexture(const std::string& name) override;
    void SetUniformSize(bool on) { uniformSize_ = on; }
    void SetSquareSize(bool on) { squareSize_ = on; }
    // Editor: the life range and as many slots as live at once at that rate.
    void SetLifespan(float rate, const math::Vec2& pair);
    void AllocParticles(int32_t count);
    // A new group of the same settings and timelines for another entry.
    ParticleCutsceneGroup* Clone(ParticleSystem* owner, const math::Vec2* ownerOffset) const;

    ParticleSystem* GetOwner() const { return owner_; }
    math::Vec2 GetOwnerOffset() const { return ownerOffset_ ? *ownerOffset_ : math::Vec2{0.0f, 0.0f}; }
    CutsceneTimeline& GetTimelines() { return timelines_; }
    const CutsceneTimeline& GetTimelines() const { return timelines_; }
    ParticleSource* GetSource() const { return source_.get(); }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetTextureName() const { return textureName_; }
    int32_t GetFrame() const { return frame_; }
    float GetFrameTime() const { return frameTime_; }
    const math::Vec2& GetPosition() const { return position_; }
    const math::Vec2& GetSize() const { return size_; }
    void SetSize(const math::Vec2& size) { size_ = size; }
    const math::Vec2& GetLifespan() const { return lifespan_; }
    const math::Vec2& GetPartSize() const { return partSize_; }
    // Particle size at birth (x) and at death (y), as fractions.
    void SetPartSize(const math::Vec2& sizes) { partSize_ = sizes; }
    float GetDirection() const { return direction_; }
    void SetDirection(float degrees) { direction_ = degrees; }
    float GetDirRandom() const { return dirRandom_; }
    void SetDirRandom(float degrees) { dirRandom_ = degrees; }
    float GetInitialForce() const { return initialForce_; }
    void SetInitialForce(float force) { initialForce_ = force; }
    bool IsUniformSize() const { return uniformSize_; }
    bool IsSquareSize() const { return squareSize_; }
    bool IsRotating() const { return rotating_; }
    void SetRotating(bool on) { rotating_ = on; }
    // The life range the editor last set, in seconds.
    float GetEditorCycle() const { return editorCycle_; }

protected:
    // Loads the group's image; every image change of the group comes through here.
    virtual void SetImage(const std::string& name) { CyclicFX::SetTexture(name); }

private:
    static void Spawn(Particle& particle, CyclicFX& emitter, uintptr_t user);
    void SpawnParticle(Particle& particle);

    std::string name_;
    std::string textureName_;
    std::unique_ptr<ParticleSource> source_;
    // The Type of a "Source" that made no source (no creator knows it), saved back as read: the
    // file keeps what its author wrote, and the group loads again without a source instead of
    // with the default sphere.
    std::optional<std::string> unknownSourceType_;
    ParticleSystem* owner_;
    const math::Vec2* ownerOffset_;
    CutsceneTimeline timelines_;
    float frameTime_ = 0.0f;
    int32_t frame_ = 0;
    math::Vec2 position_{0.0f, 0.0f};
    bool uniformSize_ = false;
    bool squareSize_ = false;
    bool rotating_ = true;
    float direction_ = 0.0f;
    float dirRandom_ = 20.0f;
    float initialForce_ = 0.2f;
    math::Vec2 rotationSpeed_{0.0f, 100.0f};
    math::Vec2 lifespan_{0.5f, 1.0f};
    math::Vec2 size_{0.2f, 0.2f};
    math::Vec2 partSize_{1.0f, 1.0f};
    float editorCycle_ = 1.0f;
};

} // namespace cutscene
