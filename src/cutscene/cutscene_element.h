// The actors of character cutscenes: a decal (one image or sprite-set animation), a biped (a
// skeletal animation with optional idle, talk and lip-sync variants) and a character (the
// animations of a character data file, layered sprites or biped, with idle and talk sets and
// chains). The owning cutscene makes them by name, ticks, sorts and draws them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/lip_sync.h"
#include "core/math_vector.h"
#include "core/notify_event.h"
#include "cutscene/cutscene_character.h"
#include "scene/bones/biped_instance.h"
#include "ui/ui_sprite.h"

namespace cutscene {

// The character cutscene that owns the elements.
class Cutscene;

class CutsceneElement {
public:
    explicit CutsceneElement(Cutscene* cutscene);
    virtual ~CutsceneElement();
    CutsceneElement(const CutsceneElement&) = delete;
    CutsceneElement& operator=(const CutsceneElement&) = delete;

    virtual void Tick(float dt) = 0;
    virtual void Render(const math::Vec2& offset, float scale) = 0;
    virtual void Init(const std::string& dataName) = 0;
    virtual bool ContainsPoint(const math::Vec2&) { return false; }
    // An external element is neither ticked nor deleted by its cutscene.
    virtual bool IsExternal() { return false; }
    virtual void SetAnimation(const std::string& name) = 0;
    virtual void SetScale(float scale) { scale_ = scale; }
    virtual void SetPosition(const math::Vec2& position) { position_ = position; }
    virtual void SetFlip(bool flip) { flip_ = flip; }
    virtual void SetSpeed(float speed) { speed_ = speed; }
    virtual void SetAlpha(float alpha) { alpha_ = alpha; }
    virtual void SetSort(float sort) { sort_ = sort; }
    virtual void OnAnimationEnd() {}
    virtual void SetTalkState(bool on) { talkState_ = on; }
    virtual void SetTalking(bool on) { SetTalkState(on); }
    virtual bool HasTalk() { return false; }
    virtual void SetPartVisible(const std::string&, bool) {}
    virtual bool IsPartVisible(const std::string&) { return true; }
    virtual bool HitTestPart(const math::Vec2&, std::string&) { return false; }
    virtual void ReloadImages() {}

    Cutscene* GetCutscene() const { return cutscene_; }
    const math::Vec2& GetPosition() const { return position_; }
    const math::Vec2& GetSize() const { return size_; }
    float GetScale() const { return scale_; }
    float GetSpeed() const { return speed_; }
    float GetSort() const { return sort_; }
    float GetAlpha() const { return alpha_; }
    bool GetFlip() const { return flip_; }
    bool GetTalkState() const { return talkState_; }
    // What a wait for an animation's end compares: it is over when the value reaches length - 1.
    int32_t GetAnimationValue() const { return animationValue_; }
    int32_t GetAnimationLength() const { return animationLength_; }

protected:
    // White with the element's alpha.
    num::ColorARGB AlphaColour() const;

    Cutscene* cutscene_;
    math::Vec2 position_{0.0f, 0.0f};
    math::Vec2 size_{0.0f, 0.0f};
    float scale_ = 1.0f;
    float speed_ = 1.0f;
    float sort_;
    float alpha_ = 1.0f;
    bool flip_ = false;
    int32_t animationValue_ = 0;
    int32_t animationLength_ = 0;
    bool talkState_ = false;
};

class CutsceneDecal : public CutsceneElement {
public:
    explicit CutsceneDecal(Cutscene* cutscene);
    ~CutsceneDecal() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& offset, float scale) override;
    void Init(const std::string& dataName) override { SetAnimation(dataName); }
    void SetAnimation(const std::string& name) override;
    void ReloadImages() override;

    const ui::UISprite& GetSprite() const { return sprite_; }

private:
    ui::UISprite sprite_;
};

class CutsceneBiped : public CutsceneElement {
public:
    explicit CutsceneBiped(Cutscene* cutscene);
    ~CutsceneBiped() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& offset, float scale) override;
    void Init(const std::string& dataName) override;
    void SetAnimation(const std::string& name) override;
    bool ContainsPoint(const math::Vec2& point) override;
    void SetTalking(bool on) override;
    bool HasTalk() override { return hasTalk_ || lipSync_ != nullptr; }
    void SetPartVisible(const std::string& part, bool visible) override;
    bool IsPartVisible(const std::string& part) override;
    bool HitTestPart(const math::Vec2& point, std::string& part) override;
    void ReloadImages() override;

    bones::BipedInstance& GetInstance() { return instance_; }
    bool IsTalking() const { return talking_; }
    int32_t GetLipSyncFrames() const { return lipSyncFrames_; }
    int32_t GetLipSyncFrame() const { return lipSyncFrame_; }
    const std::string& GetLipSyncPrefix() const { return lipSyncPrefix_; }
    bones::BipedInstance::BoneData* GetLipSyncBone() const { return lipSyncBone_; }

private:
    void Play(const std::string& name);

    bones::BipedInstance instance_;
    bones::BipedInstance::BoneData* lipSyncBone_ = nullptr;
    std::unique_ptr<audio::LipSync> lipSync_;
    std::string requestedName_;
    std::string lipSyncPrefix_;
    int32_t lipSyncFrames_ = 0;
    int32_t lipSyncFrame_ = -1;
    bool talking_ = false;
    bool hasPlain_ = false;
    bool hasIdle_ = false;
    bool hasTalk_ = false;
    bool restart_ = false;
    bool nested_ = false;
};

class CutsceneCharacter : public CutsceneElement {
public:
    // What one character makes of one layer of its animations: the data is shared by every
    // character of the file, this is not. Kept across animation changes, like the data's own
    // layers, so a mouth's smoothing and a hidden part stay as they were.
    struct LayerState {
        const CharAnimLayer* layer = nullptr;
        int32_t frame = 0;
        bool done = false;
        bool visible = true;
        ui::UISprite sprite;
        std::unique_ptr<audio::LipSync> lipSync;
        int32_t lipSyncFrame = -1;
    };

    explicit CutsceneCharacter(Cutscene* cutscene);
    ~CutsceneCharacter() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& offset, float scale) override;
    void Init(const std::string& dataName) override;
    void SetAnimation(const std::string& name) override;
    bool ContainsPoint(const math::Vec2& point) override;
    void OnAnimationEnd() override;
    void SetTalking(bool on) override;
    bool HasTalk() override;
    void SetPartVisible(const std::string& part, bool visible) override;
    bool IsPartVisible(const std::string& part) override;
    bool HitTestPart(const math::Vec2& point, std::string& part) override;
    void ReloadImages() override;
    virtual void OnClick();

    CharData* GetData() const { return data_; }
    CharAnim* GetCurrentAnimation() const { return current_; }
    bones::BipedInstance* GetBiped() const { return biped_.get(); }
    bool IsTalking() const { return talking_; }
    bool HasLipSyncLayer() const { return hasLipSyncLayer_; }
    // The layers of the current animation, in file order.
    const std::vector<LayerState*>& GetLayers() const { return layers_; }

    num::NotifyEvent<CharAnim> animationEnded;
    num::NotifyEvent<CharAnim> clicked;

private:
    void ShowFrame(LayerState& state, int32_t frame);
    LayerState* FindLayer(const std::string& part) const;
    // The layer's rectangle as drawn: sprite position and size.
    static bool LayerContains(const LayerState& state, const math::Vec2& point, bool mirrored);

    CharData* data_ = nullptr;
    CharAnim* current_ = nullptr;
    std::unique_ptr<bones::BipedInstance> biped_;
    std::map<const CharAnimLayer*, std::unique_ptr<LayerState>> states_;
    std::vector<LayerState*> layers_;
    bool talking_ = false;
    bool hasLipSyncLayer_ = false;
};

} // namespace cutscene
