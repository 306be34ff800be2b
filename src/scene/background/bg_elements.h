// The ten built-in background element kinds: six decals (a picture that stays, pans, rotates,
// bobs, scrolls its texture or glows) and the hosts of a vertex animation, a bone animation, a
// particle system and a soft body.
#pragma once

#include <memory>
#include <string>

#include "scene/background/bg_element.h"
#include "scene/bones/vanim_instance.h"
#include "ui/ui_sprite.h"

namespace bones {
class BipedInstance;
} // namespace bones

namespace part2d {
class Part2D;
} // namespace part2d

namespace vfx {
class SFXSoftbody;
} // namespace vfx

namespace background {

// A picture drawn rotated about its centre, loaded on its first tick.
class BGDecal : public BGElement {
public:
    explicit BGDecal(BGScene* scene, int32_t kind = kDecal);
    ~BGDecal() override;

    void Render(const math::Vec2& scroll, float zoom) override;
    void Tick(float dt) override;
    void Load(const script::LuaObject& table) override;
    void Save(script::WriteLua& writer) override;
    void ReloadImages() override;
    void OnReset() override;
    bool UsesImage(const std::string& name) const override;
    std::string GetResourceName() const override { return imageName_; }
    float GetAlpha() const override { return alpha_; }
    void SetAlpha(float alpha) override { alpha_ = alpha; }
    void CopyFrom(const BGElement& other) override;
    bool SetResource(const std::string& name) override;

    bool IsAdditive() const { return additive_; }
    void SetAdditive(bool on) { additive_ = on; }
    float GetPhase() const { return phase_; }
    bool IsSpriteReady() const { return spriteReady_; }
    const ui::UISprite& GetSprite() const { return sprite_; }

protected:
    // Draws the sprite centred on centre with that size, white with the alpha.
    void DrawSprite(const math::Vec2& centre, const math::Vec2& size);

    ui::UISprite sprite_;
    std::string imageName_;
    bool additive_ = false;
    float alpha_ = 1.0f;
    float homeAlpha_ = 1.0f;
    bool homeAdditive_ = false;
    float phase_ = 0.0f;
    bool spriteReady_ = false;
    bool keepSize_ = false;
};

class BGRotDecal : public BGDecal {
public:
    explicit BGRotDecal(BGScene* scene) : BGDecal(scene, kRotDecal) {}
    void Tick(float dt) override;
};

// Moves by its direction per second and re-enters at the far side of the view once off screen.
class BGPanDecal : public BGDecal {
public:
    explicit BGPanDecal(BGScene* scene) : BGDecal(scene, kPanDecal) {}
    void Tick(float dt) override;
};

// Swings about its place along its direction.
class BGBobDecal : public BGDecal {
public:
    explicit BGBobDecal(BGScene* scene) : BGDecal(scene, kBobDecal) {}
    void Tick(float dt) override;
    void Render(const math::Vec2& scroll, float zoom) override;
};

// Additive, its alpha pulsing between 0.5 and 1.
class BGGlowDecal : public BGDecal {
public:
    explicit BGGlowDecal(BGScene* scene) : BGDecal(scene, kGlowDecal) {}
    void Tick(float dt) override;
    void Render(const math::Vec2& scroll, float zoom) override;
};

// Scrolls its texture by its direction.
class BGUVDecal : public BGDecal {
public:
    explicit BGUVDecal(BGScene* scene) : BGDecal(scene, kUVDecal) {}
    void Tick(float dt) override;
    void Render(const math::Vec2& scroll, float zoom) override;
    void CopyFrom(const BGElement& other) override;

    const math::Vec2& GetTextureOffset() const { return textureOffset_; }

private:
    math::Vec2 textureOffset_{0.0f, 0.0f};
    float lastTickTime_ = 0.0f;
};

// Hosts a soft body (a flag, a banner): the element's position is the body's, a click on the
// element (ElementHook) pokes it.
class BGSoftbody : public BGElement {
public:
    explicit BGSoftbody(BGScene* scene);
    ~BGSoftbody() override;

    void Render(const math::Vec2& scroll, float zoom) override;
    void DrawEditor(const math::Vec2& scroll, float zoom) override;
    void Tick(float dt) override;
    void Load(const script::LuaObject& table) override;
    void Save(script::WriteLua& writer) override;
    void ReloadImages() override;
    void OnReset() override;
    void ElementHook() override;
    std::string GetResourceName() const override { return name_; }
    float GetAlpha() const override { return alpha_; }
    void SetAlpha(float alpha) override { alpha_ = alpha; }
    void CopyFrom(const BGElement& other) override;
    // Makes a new soft body and loads the definition of that name; false when it fails.
    bool SetResource(const std::string& name) override;

    bool IsAdditive() const { return additive_; }
    void SetAdditive(bool on) { additive_ = on; }
    vfx::SFXSoftbody* GetSoftbody() const { return body_.get(); }

private:
    std::unique_ptr<vfx::SFXSoftbody> body_;
    std::string name_;
    float alpha_ = 1.0f;
    bool additive_ = false;
    float homeAlpha_ = 1.0f;
    bool homeAdditive_ = false;
};

// A vertex animation whose bounding box starts at the element's position.
class BGVAnim : public BGElement {
public:
    explicit BGVAnim(BGScene* scene);
    ~BGVAnim() override;

    void Render(const math::Vec2& scroll, float zoom) override;
    void Tick(float dt) override;
    void Load(const script::LuaObject& table) override;
    void Save(script::WriteLua& writer) override;
    void UpdateExtent() override;
    void ReloadImages() override;
    void OnReset() override;
    std::string GetResourceName() const override { return name_; }
    float GetAlpha() const override { return alpha_; }
    void SetAlpha(float alpha) override { alpha_ = alpha; }
    // Ignored when either axis is 0.00001 or less in size.
    void SetScale(const math::Vec2& scale) override;
    void CopyFrom(const BGElement& other) override;
    bool SetResource(const std::string& name) override;

    bones::VAnimInstance& GetInstance() { return instance_; }

private:
    bones::VAnimInstance instance_;
    std::string name_;
    float alpha_ = 1.0f;
};

// A bone animation drawn at the element's screen centre.
class BGBiped : public BGElement {
public:
    explicit BGBiped(BGScene* scene);
    ~BGBiped() override;

    void Render(const math::Vec2& scroll, float zoom) override;
    void Tick(float dt) override;
    void Load(const script::LuaObject& table) override;
    void Save(script::WriteLua& writer) override;
    void UpdateExtent() override;
    void ReloadImages() override;
    void OnReset() override;
    std::string GetResourceName() const override { return name_; }
    void CopyFrom(const BGElement& other) override;
    bool SetResource(const std::string& name) override;

    bones::BipedInstance* GetInstance() const { return instance_.get(); }

private:
    std::unique_ptr<bones::BipedInstance> instance_;
    std::string name_;
};

// A particle system borrowed from the particle cache, emitting over the element's rectangle.
class BGPartSys : public BGElement {
public:
    // The pre-run before the first frame covers at most this many 0.01 s steps (a minute).
    static constexpr int32_t kMaxPreRunSteps = 6000;

    explicit BGPartSys(BGScene* scene);
    ~BGPartSys() override;

    void Render(const math::Vec2& scroll, float zoom) override;
    void Tick(float dt) override;
    void Load(const script::LuaObject& table) override;
    void Save(script::WriteLua& writer) override;
    void OnReset() override;
    std::string GetResourceName() const override { return name_; }
    void CopyFrom(const BGElement& other) override;
    bool SetResource(const std::string& name) override;

    virtual void SetStartTime(float seconds) { startTime_ = seconds; }
    virtual float GetStartTime() const { return startTime_; }

    part2d::Part2D* GetSystem() const { return system_; }
    bool IsPreRunPending() const { return preRunPending_; }

    // The element's centre in the scene: the system's position, where its forces pull.
    math::Vec2 SystemCentre() const;

private:
    void GiveBackSystem();

    part2d::Part2D* system_ = nullptr;
    std::string name_;
    float startTime_ = -1.0f;
    bool preRunPending_ = false;
};

} // namespace background
