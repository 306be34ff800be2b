// What an actor shows over its head: the order bubble, the speech window and floating texts.
// Plain panels and text for now; the level interface draws them in its own style.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"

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

// An actor's speech window: a localised text, shown for a time or held open, on the actor's
// left, right or top, with numbered options the player may click.
class HSTDialogBubble {
public:
    static constexpr int32_t kSideLeft = 1;
    static constexpr int32_t kSideRight = 2;
    static constexpr int32_t kSideTopRight = 3;
    static constexpr int32_t kSideTopLeft = 4;
    // The answers a question line offers, as option keys.
    static constexpr const char* kAnswerOptions = "yes_txt|no_txt";

    // "L", "R", "TR" or "TL" in any letter case ("RT" and "LT" too); anything else is the top.
    static int32_t SideFromName(const std::string& name);

    explicit HSTDialogBubble(HSTLevel* level) : level_(level) {}
    virtual ~HSTDialogBubble() = default;
    HSTDialogBubble(const HSTDialogBubble&) = delete;
    HSTDialogBubble& operator=(const HSTDialogBubble&) = delete;

    // textKey is looked up in the language table (the key itself when missing); a duration of
    // -1 holds the window open until the hold flag is cleared. options: "|"-separated keys.
    virtual void Open(HSTActor* actor, const std::string& textKey, float duration, int32_t side,
                      const std::string& options, const std::string& image, bool holdOpen);
    virtual void Tick(float frameTime);
    // noNode: the actor had no attach node there.
    virtual void Place(const math::Vec2& point, bool noNode);
    virtual void Render(const math::Vec2& cameraOffset, float zoom);
    // The countdown ran out while the window was not held open.
    virtual bool IsDone() const { return countdown.remaining < 0.0f && !holdOpen; }
    // The 1-based number of the option under the point, 0 for none.
    virtual int32_t HitOption(const math::Vec2& point) const;
    // One row of the window: as wide as its longest line, in screen units.
    math::Vec2 LineSize() const;

    int32_t GetSide() const { return side_; }
    const std::string& GetText() const { return text_; }
    const std::vector<std::string>& GetOptions() const { return options_; }
    const std::string& GetImage() const { return image_; }
    const math::Vec2& GetPlace() const { return place_; }
    // The dialog style the window is drawn in.
    const num::HashedName& GetStyle() const { return style_; }
    void SetStyle(const num::HashedName& style) { style_ = style; }

    math::Counter countdown;
    bool holdOpen = false;
    bool closed = false;

protected:
    math::Vec2 OptionCorner(size_t index) const;

    HSTLevel* level_;
    HSTActor* actor_ = nullptr;
    std::string text_;
    std::string image_;
    std::vector<std::string> options_;
    int32_t side_ = 0;
    math::Vec2 place_;
    bool noNode_ = false;
    num::HashedName style_;
};

// Texts rising from an actor and fading out.
class HSTFloater {
public:
    static constexpr float kLife = 1.5f;
    // Screen heights per second.
    static constexpr float kRiseSpeed = 0.05f;

    struct Text {
        std::string text;
        num::ColorARGB colour = 0xFFFFFFFF;
        num::ColorARGB outline = 0xFF000000;
        int32_t amount = 0;
        float age = 0.0f;
    };

    HSTFloater() = default;
    virtual ~HSTFloater() = default;
    HSTFloater(const HSTFloater&) = delete;
    HSTFloater& operator=(const HSTFloater&) = delete;

    // listed: waits until the texts before it have risen a little, instead of rising with them.
    virtual void AddText(const std::string& text, num::ColorARGB colour, int32_t amount, bool listed,
                         num::ColorARGB outline);
    // Drops the oldest text.
    virtual void PopText();
    virtual void ClearAll();
    virtual void Tick(float frameTime);
    virtual void Render(const math::Vec2& cameraOffset, float zoom);

    const std::vector<Text>& GetTexts() const { return texts_; }
    // The part of a text's life that shows it: 1 when new, 0 when gone.
    static float Opacity(const Text& text);

    math::Vec2 position;

protected:
    std::vector<Text> texts_;
};

} // namespace hst
