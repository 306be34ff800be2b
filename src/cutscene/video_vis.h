// What a video object looks like: an adapter that owns one drawable thing of the engine, hands
// it the object's current state and draws it, remembering the rectangle it last drew.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/factory.h"
#include "core/hashed_name.h"
#include "core/math_vector.h"

class ImageCache;
class TheoraStream;

namespace bones {
class BipedInstance;
class VAnimInstance;
} // namespace bones
namespace part2d {
class Part2D;
}
namespace ui {
class UISprite;
}
namespace vfx {
class SFXSoftbody;
}

namespace cutscene {

class VidObjBase;

class VideoVisBase {
public:
    explicit VideoVisBase(VidObjBase* owner) : owner_(owner) {}
    virtual ~VideoVisBase();
    VideoVisBase(const VideoVisBase&) = delete;
    VideoVisBase& operator=(const VideoVisBase&) = delete;

    virtual void Render(const math::Vec2& offset, float scale) = 0;
    virtual void DebugRender(const math::Vec2& offset, float scale) = 0;
    virtual bool Update(float dt) = 0;
    virtual bool PreRender(float) { return true; }
    virtual void SetImage(const std::string& name) { image_ = name; }
    virtual void Reset() {}
    virtual void RefreshResources() {}
    virtual void Seek(float) {}
    virtual void ClearVoiceLink() { SetVoiceLink(nullptr, "", ""); }
    virtual void Renew() {}
    virtual void SetVisible(bool) {}
    virtual bool HitTest(const math::Vec2& point) const = 0;
    virtual bool HasShape() const = 0;
    virtual void Place(const math::Vec2&, float) {}
    virtual bool AcceptsVoiceLink() const { return false; }
    // Ties the visual to a playing voice-over; cleared unless the visual takes links.
    virtual void SetVoiceLink(const void* link, const std::string& voice, const std::string& second);

    // A visual of a registered type for the object; null (logged) otherwise.
    static VideoVisBase* CreateFromName(const std::string& type, VidObjBase* owner);

    const std::string& GetImageName() const { return image_; }
    const num::HashedName& GetType() const { return type_; }
    bool IsMask() const { return mask_; }
    void SetMask(bool on) { mask_ = on; }
    VidObjBase* GetOwner() const { return owner_; }

protected:
    VidObjBase* owner_ = nullptr;
    num::HashedName type_;
    bool mask_ = false;
    std::string image_;
    const void* voiceLink_ = nullptr;
    std::string voiceName_;
    std::string voiceSecond_;
};

using VideoVisFactory = num::MetaFactory1<VideoVisBase, VidObjBase*>;

// A sprite or sprite-set animation of the UI toolkit.
class VideoVisSprite : public VideoVisBase {
public:
    explicit VideoVisSprite(VidObjBase* owner);
    ~VideoVisSprite() override;

    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Update(float dt) override;
    void SetImage(const std::string& name) override;
    void RefreshResources() override;
    void Seek(float t) override;
    void Renew() override;
    bool HitTest(const math::Vec2& point) const override;
    bool HasShape() const override;
    void Place(const math::Vec2& offset, float scale) override;
    bool AcceptsVoiceLink() const override { return true; }
    void SetVoiceLink(const void* link, const std::string& voice, const std::string& second) override;

    const ui::UISprite& GetSprite() const { return *sprite_; }

private:
    std::unique_ptr<ui::UISprite> sprite_;
};

// A skeletal ("biped") animation drawn bone by bone.
class VideoVisBiped : public VideoVisBase {
public:
    explicit VideoVisBiped(VidObjBase* owner);
    ~VideoVisBiped() override;

    void Render(const math::Vec2& offset, float scale) override;
    // A mask object shows again in translucent red.
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Update(float dt) override;
    // Plays the named animation from its start; the owner takes the size of its bones.
    void SetImage(const std::string& name) override;
    void Reset() override;
    void Seek(float t) override;
    void RefreshResources() override;
    bool HitTest(const math::Vec2& point) const override;
    bool HasShape() const override;

    bones::BipedInstance& GetBiped() const { return *biped_; }

private:
    std::unique_ptr<bones::BipedInstance> biped_;
};

// A biped drawn into a render target first and then on screen as one quad, so that its colour
// and alpha apply to the picture as a whole: limbs that overlap do not show darker.
class VideoVisAlphaBiped : public VideoVisBase {
public:
    explicit VideoVisAlphaBiped(VidObjBase* owner);
    ~VideoVisAlphaBiped() override;

    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Update(float dt) override;
    // Draws the biped into the target at the video's last render offset and scale.
    bool PreRender(float dt) override;
    // The animation only: the owner keeps its size.
    void SetImage(const std::string& name) override;
    void Reset() override;
    void Seek(float t) override;
    void RefreshResources() override;
    // Also gives the target back to the pool.
    void ClearVoiceLink() override;
    // Takes a screen-sized target when it has none.
    void Renew() override;
    void SetVisible(bool visible) override;
    bool HitTest(const math::Vec2& point) const override;
    bool HasShape() const override;

    bones::BipedInstance& GetBiped() const { return *biped_; }
    ImageCache* GetTarget() const { return target_; }

private:
    void ReleaseTarget();

    std::unique_ptr<bones::BipedInstance> biped_;
    ImageCache* target_ = nullptr;
    // What the target holds: the biped's rectangle and the offset and scale it was drawn with.
    math::Vec2 drawnMin_{0.0f, 0.0f};
    math::Vec2 drawnMax_{0.0f, 0.0f};
    bool drawn_ = false;
    math::Vec2 drawnOffset_{0.0f, 0.0f};
    float drawnScale_ = 1.0f;
};

// A vertex animation.
class VideoVisVAnim : public VideoVisBase {
public:
    explicit VideoVisVAnim(VidObjBase* owner);
    ~VideoVisVAnim() override;

    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Update(float dt) override;
    void SetImage(const std::string& name) override;
    void Reset() override;
    void Seek(float t) override;
    void RefreshResources() override;
    bool HitTest(const math::Vec2& point) const override;
    bool HasShape() const override;

    bones::VAnimInstance& GetAnimation() const { return *anim_; }

private:
    // Hands the instance the owner's state; the rotation mirrors with the picture when asked.
    void Pose(bool mirrorRotation);

    std::unique_ptr<bones::VAnimInstance> anim_;
};

// A particle system from the particle cache, emitting over the owner's rectangle.
class VideoVisP2D : public VideoVisBase {
public:
    explicit VideoVisP2D(VidObjBase* owner) : VideoVisBase(owner) {}
    ~VideoVisP2D() override;

    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2&, float) override {}
    // True when no group has live particles.
    bool Update(float dt) override;
    void SetImage(const std::string& name) override;
    void Renew() override;
    bool HitTest(const math::Vec2& point) const override;
    bool HasShape() const override { return true; }

    part2d::Part2D* GetSystem() const { return system_; }

private:
    void ReleaseSystem();

    part2d::Part2D* system_ = nullptr;
};

// A soft body read from its definition file; the owner takes the size of its picture.
class VideoVisSoftbody : public VideoVisBase {
public:
    explicit VideoVisSoftbody(VidObjBase* owner);
    ~VideoVisSoftbody() override;

    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2& offset, float scale) override;
    bool Update(float dt) override;
    // A definition that does not load leaves no body.
    void SetImage(const std::string& name) override;
    void RefreshResources() override;
    bool HitTest(const math::Vec2& point) const override;
    bool HasShape() const override { return body_ != nullptr; }

    vfx::SFXSoftbody* GetBody() const { return body_.get(); }

private:
    void Pose();

    std::unique_ptr<vfx::SFXSoftbody> body_;
};

// A Theora stream made by the renderer, drawn as one rotated quad.
class VideoVisStream : public VideoVisBase {
public:
    static constexpr uint32_t kFrameWaitMs = 10;
    static constexpr int32_t kFrameWaitTries = 25;

    explicit VideoVisStream(VidObjBase* owner);
    ~VideoVisStream() override;

    void Render(const math::Vec2& offset, float scale) override;
    void DebugRender(const math::Vec2&, float) override {}
    bool Update(float dt) override;
    // The same name (case counts) keeps the stream playing where it is.
    void SetImage(const std::string& name) override;
    void Seek(float t) override;
    // Drops the stream and its name, so the next image request makes it again.
    void RefreshResources() override;
    bool HitTest(const math::Vec2& point) const override;
    bool HasShape() const override { return stream_ != nullptr; }

    TheoraStream* GetStream() const { return stream_.get(); }

private:
    std::unique_ptr<TheoraStream> stream_;
};

} // namespace cutscene
