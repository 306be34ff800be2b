// One playing biped animation: advances its time in frames, poses every bone, draws each bone's
// sprite as a rotated quad hanging from its joint, cross-fades into a queued animation, mirrors,
// carries attached bipeds and picks bones under a point. A plain value class (no virtuals),
// embedded by background elements, UI widgets and cutscene visuals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "scene/bones/biped_animation_set.h"
#include "ui/ui_sprite.h"

namespace bones {

// Two ARGB colours multiplied channel by channel, each channel truncated.
num::ColorARGB ModulateColor(num::ColorARGB a, num::ColorARGB b);

class BipedInstance {
public:
    // Called with (instance, animation, user value).
    using CallbackFunction = void (*)(BipedInstance* instance, const BipedAnimation* anim, void* user);
    struct Callback {
        CallbackFunction function = nullptr;
        void* user = nullptr;
    };

    static constexpr float kBlendFrames = 5.0f;

    struct BoneData {
        int32_t hash = 0;
        std::string name;
        std::string ownSuffix; // replaces the skin suffix for this bone when not empty
        ui::UISprite sprite;
        float sortLeft = 0.0f;
        float sortRight = 0.0f;
        bool additive = false;
        bool visible = true;
        const BipedAnimation::Bone* bone = nullptr;
        BipedInstance* attachedChild = nullptr; // not owned
        math::Vec2 attachOffset{0.0f, 0.0f};
        num::ColorARGB colour = 0xFFFFFFFFu; // 0xFFFFFFFF: no colour of its own
        math::Vec2 offset{0.0f, 0.0f};
        float rotation = 0.0f; // degrees
        float scale = 1.0f;

        // Does nothing while sprite loading is deferred; an empty name releases the sprite.
        void AddSprite(const std::string& imageName, bool buildMask);
    };

    BipedInstance();
    ~BipedInstance();
    BipedInstance(const BipedInstance&) = delete;
    BipedInstance& operator=(const BipedInstance&) = delete;

    // Forgets both animations and names, deletes all bone data.
    void Clear();
    // False when the name is the current one (any case, unless forced) or no animation of
    // that name exists. Loads no sprites.
    bool SetAnimation(const std::string& animName, bool force);
    // Loads every bone's sprite; true when more than two, or all, got an image.
    bool LoadBoneSprites();
    // Advances the time; false when the frame index went back (a cycle ended) in this step.
    bool Update(float dt);
    void Render(const math::Vec2& offset);
    void SetFlipped(bool flag);
    bool GetFlipped() const { return flipped; }
    // Bounds of the drawn bones relative to the position; false (animation bounds given)
    // when no bone has an image.
    bool GetBounds(math::Vec2& outMin, math::Vec2& outMax) const;
    void GetAnimBounds(math::Vec2& outMin, math::Vec2& outMax) const;
    BoneData* PickBone(const math::Vec2& point, float maskRadius);
    BoneData* FindBone(const std::string& boneName) const;
    int32_t GetFrameCount() const;
    void ResetTime();
    void SetAlphaMasks(bool on, bool force);
    void LoadTextures();

    // The pose of one bone slot at the current time (blend included, scale and flip applied);
    // false when the slot has no bone or the bone has no frames.
    bool GetBonePose(const BoneData& b, math::Vec2& position, math::Vec2& direction) const;
    // Whether the bone's frame at the current time is flagged visible.
    bool IsBoneFrameVisible(const BoneData& b) const;

    size_t GetSlotCount() const { return slots_.size(); }
    BoneData* GetSlot(size_t index) const { return index < slots_.size() ? slots_[index] : nullptr; }

    math::Vec2 trackedMin{0.0f, 0.0f};
    math::Vec2 trackedMax{0.0f, 0.0f};
    bool trackBounds = false;
    math::Vec2 position{0.5f, 0.9f};
    const BipedAnimation* currentAnim = nullptr;
    const BipedAnimation* nextAnim = nullptr; // owners queue it together with nextName
    int32_t frameIndex = 0;
    float time = 0.0f;      // frames, wrapped with the animation's length
    int32_t cycles = 0;     // cycles completed since the animation (or its time) was set
    float blendTime = 0.0f; // frames since the next animation was queued
    std::string currentName;
    std::string nextName;
    std::string skinSuffix;
    bool flipped = false;
    bool reloadOnSwitch = false;
    bool invertChildFlip = false;
    bool loop = true;
    bool dirty = false;
    bool alphaMasks = false;
    Callback cycleCallback;  // a cycle of the animation completed
    Callback switchCallback; // the queued animation took over
    float scale = 1.0f;
    float framesPerSecond = 30.0f;
    std::string imagePrefix;
    num::ColorARGB colour = 0xFFFFFFFFu;
    bool additive = false;

private:
    void BuildBoneData();
    void SortBones();
    void RenderBone(BoneData& b, const math::Vec2& offset);
    void DeleteSlots();

    std::vector<BoneData*> slots_; // owned; empty slots allowed
    bool rendering_ = false;       // an attachment loop draws each biped once
};

} // namespace bones
