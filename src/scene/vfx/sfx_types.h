// Effect parts: one play of a named effect, made by the effect system's factory from the
// effect's definition and the play scale. Four kinds: a particle burst ("P2D"), a video
// cutscene ("VIDEO"), a pool sprite ("SPRITE") and a plain sound ("SOUND"). Also the base of
// every collection of effects that an owner ticks and draws as a whole, and the particle set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_easing.h"
#include "core/math_vector.h"

namespace cutscene {
class Video;
}
namespace part2d {
class Part2D;
}

namespace vfx {

struct VFXSystemInfo;
class VFXSystem;

// One running effect part.
class SFXType {
public:
    // A null definition makes a part that is done from the start.
    SFXType(VFXSystemInfo* info, float scale);
    virtual ~SFXType();
    SFXType(const SFXType&) = delete;
    SFXType& operator=(const SFXType&) = delete;

    // Marks the part started and plays the definition's sound.
    virtual void Start();
    virtual void SetPositions(const math::Vec2& position, const math::Vec2& second);
    // Exactly 0 means no delay (remaining -1).
    virtual void SetDelay(float seconds);
    // Counts the delay down; true once it has run out.
    virtual bool TickDelay(float dt);
    virtual void Update(float dt);
    // Called once before a finished part is deleted.
    virtual void OnFinish();
    virtual bool IsDone() const { return done_; }
    virtual void Stop() { done_ = true; }
    virtual void Render(const math::Vec2& offset, float zoom);
    virtual VFXSystemInfo* GetInfo() const { return info_; }
    virtual void SetColor(const math::Vec4& colour) { colour_ = colour; }

    // For owners that advance their parts themselves: the delay, then Start, then Update.
    void Step(float dt);

    // Layer tests on the definition's "Layer"; a part without definition is on none.
    bool IsBGLayer() const;
    bool IsBackLayer() const;
    bool IsUILayer() const;
    // "CUSTOM", "CUSTOM_ABOVE" or "CUSTOM_BELOW".
    bool IsCustomLayer() const;

    // The system whose sprite pool and particle set the part uses; null means the
    // process-wide one.
    void SetSystem(VFXSystem* system) { system_ = system; }
    VFXSystem* GetSystem() const;

    bool IsStarted() const { return started_; }
    int32_t GetId() const { return id_; }
    float GetScale() const { return scale_; }
    bool GetFlip() const { return flip_; }
    void SetFlip(bool flip) { flip_ = flip; }
    const math::Vec2& GetPosition() const { return position_; }
    const math::Vec2& GetSecondPosition() const { return secondPosition_; }
    const math::Counter& GetDelayTimer() const { return delay_; }
    math::Counter& GetDelayTimer() { return delay_; }
    const math::Vec4& GetColor() const { return colour_; }

    // Tests: the next part made gets id 1 again.
    static void ResetIdsForTests();

protected:
    void PlayStartSound() const;

    VFXSystemInfo* info_;
    bool done_;
    bool started_ = false;
    math::Vec2 position_{0.0f, 0.0f};
    math::Vec2 secondPosition_{0.0f, 0.0f};
    math::Counter delay_;
    bool flip_ = false;
    int32_t id_;
    float scale_;
    math::Vec4 colour_{0.0f, 0.0f, 0.0f, 0.0f};
    VFXSystem* system_ = nullptr;
};

// A collection of effects ticked and drawn as a whole by its owner.
class SFXSet {
public:
    SFXSet() = default;
    virtual ~SFXSet();
    SFXSet(const SFXSet&) = delete;
    SFXSet& operator=(const SFXSet&) = delete;

    virtual void Render(const math::Vec2& offset, float scale) = 0;
    virtual void Tick(float dt) = 0;
};

// One particle system, loaded directly (not borrowed from the cache), emitting bursts.
class Part2DSFXSet : public SFXSet {
public:
    explicit Part2DSFXSet(VFXSystem* system);
    ~Part2DSFXSet() override;

    void Render(const math::Vec2& offset, float scale) override;
    void Tick(float dt) override;
    // Replaces the system by a new one read from the file; the new one stays even when the
    // file did not load.
    virtual bool Load(const std::string& path);
    // count particles at the point.
    virtual void Emit(int32_t count, const math::Vec2& point);
    // count particles, each at the point plus a fresh offset in the box (0, 0)..range.
    virtual void EmitSpread(int32_t count, const math::Vec2& point, const math::Vec2& range);
    void SetScale(float scale);

    part2d::Part2D* GetParticles() const { return particles_.get(); }
    VFXSystem* GetSystem() const { return system_; }
    void SetSystem(VFXSystem* system) { system_ = system; }

    bool flip = false;

protected:
    int32_t CapEmitCount(int32_t count) const;

    VFXSystem* system_;
    std::unique_ptr<part2d::Part2D> particles_;
};

// The set a particle part owns.
class Part2DSFXSetEx : public Part2DSFXSet {
public:
    explicit Part2DSFXSetEx(VFXSystem* system) : Part2DSFXSet(system) {}
    ~Part2DSFXSetEx() override;
};

// "P2D": a burst of "P2DCount" particles of the "File" system; done once none lives.
class SFXP2D : public SFXType {
public:
    SFXP2D(VFXSystemInfo* info, float scale);
    ~SFXP2D() override;

    void Start() override;
    void Update(float dt) override;
    void Render(const math::Vec2& offset, float zoom) override;

    Part2DSFXSetEx* GetSet() const { return set_.get(); }

private:
    std::unique_ptr<Part2DSFXSetEx> set_;
};

// "VIDEO": a video cutscene of the video cache; done when a non-looping video has shown its
// last frame, or when stopped.
class SFXVideo : public SFXType {
public:
    SFXVideo(VFXSystemInfo* info, float scale);
    ~SFXVideo() override;

    void Start() override;
    void Update(float dt) override;
    void OnFinish() override;
    void Render(const math::Vec2& offset, float zoom) override;
    void SetColor(const math::Vec4& colour) override;

    cutscene::Video* GetVideo() const { return video_; }

private:
    cutscene::Video* video_ = nullptr;
    float savedScale_ = 1.0f;
    math::Vec4 savedColour_{1.0f, 1.0f, 1.0f, 1.0f};
    bool colourChanged_ = false;
};

// "SPRITE": hands the "File" image or sprite to the system's sprite pool; done at once.
class SFXSprite : public SFXType {
public:
    SFXSprite(VFXSystemInfo* info, float scale) : SFXType(info, scale) {}
    ~SFXSprite() override;
    void Start() override;
};

// "SOUND": only the definition's sound; done at once.
class SFXSound : public SFXType {
public:
    SFXSound(VFXSystemInfo* info, float scale) : SFXType(info, scale) {}
    ~SFXSound() override;
    void Start() override;
};

} // namespace vfx
