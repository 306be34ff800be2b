// The bubble over a customer, an actor or a prop: an order with up to four item pictures, a
// payment, or an emote, with up to five patience hearts under it. A vertex animation whose named
// parts ("bubble", "bubble_emote", "item1".."item4", "coin1".."coin4", "heart1".."heart5") take
// the pictures; a part the animation lacks is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_dialog_bubble.h"
#include "hst/interface/hst_floater.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vfx/vfx_system.h"

namespace hst {

class HSTLevel;

class HSTBubble {
public:
    static constexpr int32_t kStateNone = 0;
    static constexpr int32_t kStateOpening = 1;
    static constexpr int32_t kStateActive = 2;
    static constexpr int32_t kStateClosing = 3;
    static constexpr int32_t kItemParts = 4;
    static constexpr int32_t kCoinParts = 4;
    static constexpr int32_t kHeartParts = 5;
    // The last heart blinks while fewer seconds than this are left in it.
    static constexpr float kBlinkSeconds = 5.0f;
    static constexpr float kBlinkPeriod = 0.3f;

    explicit HSTBubble(HSTLevel* level) : level_(level) {}
    virtual ~HSTBubble();
    HSTBubble(const HSTBubble&) = delete;
    HSTBubble& operator=(const HSTBubble&) = delete;

    // An order: one picture per item; a non-empty suffix replaces the "x<count>" of the
    // animation names.
    virtual void ShowOrder(const std::vector<std::string>& images, bool removedWithActions, const std::string& suffix);
    // An emote picture; seconds above 0 close the bubble that long after it opened.
    virtual void ShowEmote(const std::string& picture, int32_t seconds, bool noHearts, bool removedWithActions);
    virtual void ShowPayment(bool showCoin, bool removedWithActions);
    // Hearts 0 to 5 and the seconds left in the current one; plays an effect on a change.
    virtual void SetHearts(int32_t hearts, float secondsLeft);
    // Edits the hidden-part list; it takes effect at the next SetState.
    virtual void ShowPart(const std::string& part, bool show);
    virtual void SetState(int32_t state);
    virtual void Tick(float frameTime);
    // Draws at anchor + offset and lays out the hearts.
    virtual void Render(const math::Vec2& origin, float zoom);
    virtual bool IsRemovedWithActions() const { return removedWithActions_; }
    // A visible part lies under the screen point.
    virtual bool HitTest(const math::Vec2& screenPoint);
    virtual void ApplyPendingState();
    virtual void PlayHeartBreak(int32_t index);
    virtual void PlayAddHeart(int32_t index);

    // The size of what the last Render drew.
    math::Vec2 GetSize() const;
    // Closed, or its animation could not be set: the owner deletes it.
    bool IsFinished() const { return finished_; }
    int32_t GetState() const { return state_; }
    int32_t GetPendingState() const { return pendingState_; }
    int32_t GetLastHearts() const { return lastHearts_; }
    bool HasNoHearts() const { return noHearts_; }
    bool IsEmoteMode() const { return emoteMode_; }
    bool IsPaymentMode() const { return paymentMode_; }
    bool IsOrderMode() const { return orderMode_; }
    bool GetShowCoin() const { return showCoin_; }
    const std::vector<std::string>& GetImages() const { return images_; }
    const std::vector<std::string>& GetHiddenParts() const { return hiddenParts_; }
    const bones::VAnimInstance& GetAnimation() const { return animation_; }
    const math::Vec2& GetHeartPosition(int32_t index) const { return heartPositions_[static_cast<size_t>(index)]; }
    vfx::SFXHandle GetEffect() const { return effect_; }
    // The animation a state plays with the current images and mode; empty outside 1 to 3.
    std::string GetAnimationName(int32_t state) const;

    // Screen position of the bubble, written by the owner every frame before Tick.
    math::Vec2 anchor{0.0f, 0.0f};
    float scale = 0.9f;
    // A size of its own that an owner writing the zoom into the scale multiplies in (the alert's).
    float sizeFactor = 1.0f;
    // Extra displacement in screen pixels (the props' bubble offsets are pixels).
    math::Vec2 offset{0.0f, 0.0f};

protected:
    bones::VAnimInstance::PartData* FindPart(const std::string& name) const;
    void HidePart(const std::string& name);
    // Common start of the three Show operations.
    void Reset(bool removedWithActions);

    bool removedWithActions_ = true;
    int32_t state_ = kStateNone;
    bool finished_ = false;
    bones::VAnimInstance animation_;
    std::vector<std::string> images_;
    math::Vec2 heartPositions_[kHeartParts] = {};
    int32_t lastHearts_ = -1;
    std::vector<std::string> hiddenParts_;
    bool emoteMode_ = false;
    bool paymentMode_ = false;
    bool orderMode_ = false;
    bool showCoin_ = false;
    HSTLevel* level_;
    math::Vec2 lastOrigin_{0.0f, 0.0f};
    float lastZoom_ = 1.0f;
    std::string animationSuffix_;
    math::Counter emoteTimer_;
    bool timed_ = false;
    bool noHearts_ = false;
    vfx::SFXHandle effect_;
    int32_t pendingState_ = 0;
};

} // namespace hst
