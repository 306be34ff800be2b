// What an actor shows over its head: the order bubble, the speech window and floating texts.
// The order bubble is a plain panel for now; the level interface draws it in its own style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/hst_dialog_bubble.h"
#include "hst/hst_floater.h"

namespace hst {

class HSTActor;
class HSTLevel;

class HSTBubble {
public:
    static constexpr int32_t kStateOpen = 0;
    static constexpr int32_t kStateClosing = 3;
    // Seconds a closing bubble stays before it is finished.
    static constexpr float kCloseTime = 0.25f;

    explicit HSTBubble(HSTLevel* level) : level_(level) {}
    virtual ~HSTBubble() = default;
    HSTBubble(const HSTBubble&) = delete;
    HSTBubble& operator=(const HSTBubble&) = delete;

    // An order: one sprite name per item.
    virtual void ShowItems(const std::vector<std::string>& sprites, int32_t mode, const std::string& text);
    virtual void ShowPayment(int32_t bonus, int32_t mode);
    // An emote; a timeout above 0 closes the bubble after that many seconds.
    virtual void ShowEmote(const std::string& emote, float timeout, bool withoutHearts, bool flag);
    virtual void SetPatience(int32_t hearts, float secondsLeft);
    virtual void SetPartVisible(const std::string& part, bool visible);
    virtual void SetState(int32_t state);
    virtual void Tick(float frameTime);
    // A rounded panel at its position, grown by factor, with the order's pictures (the liked
    // items' coins over them), the payment's coin or the emote's picture, where the level's HUD
    // has them, else the text; the hearts and the current heart's timer below.
    virtual void Render(const math::Vec2& offset, float factor);
    // Closed and ready to be deleted.
    virtual bool IsFinished() const { return finished_; }
    // A screen point on the bubble.
    virtual bool ContainsPoint(const math::Vec2& screenPoint) const;
    // Whether clearing its actor's queue takes the bubble away.
    virtual bool RemoveOnHalt() const { return true; }

    int32_t GetState() const { return state_; }
    // What the panel says: the items, the payment or the emote.
    const std::string& GetText() const { return text_; }
    int32_t GetHearts() const { return hearts_; }
    // The order's item pictures; empty unless the bubble shows an order.
    const std::vector<std::string>& GetItemSprites() const { return sprites_; }
    // What is left of the current heart, 0 to 1: the seconds left over those it started with.
    float GetHeartFraction() const;
    bool IsPartVisible(const std::string& part) const;
    // Parts are drawn only once shown ("coin1" .. over the items the group likes).
    bool IsPartShown(const std::string& part) const;
    // The panel's size at zoom 1, in screen units.
    math::Vec2 GetPanelSize() const;

    math::Vec2 position;
    float zoom = 1.0f;
    // Written by the "alert" action.
    float sizeFactor = 1.0f;
    math::Vec2 offset;  // in pixels of the screen, like the props' bubble offsets

protected:
    void RenderHearts(const math::Vec2& corner, const math::Vec2& size) const;

    HSTLevel* level_;
    int32_t state_ = kStateOpen;
    std::string text_;
    int32_t hearts_ = 0;
    float heartSeconds_ = 0.0f;
    std::vector<std::string> hiddenParts_;
    std::vector<std::string> shownParts_;
    std::vector<std::string> sprites_;
    // The payment's bonus, or -1 while the bubble shows none.
    int32_t payment_ = -1;
    std::string emote_;
    float heartLength_ = 0.0f;
    math::Counter closeTimer_;
    math::Counter emoteTimer_;
    bool finished_ = false;
};

} // namespace hst
