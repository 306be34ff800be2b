// A customer's bubble: the order with up to four wanted items, the payment with its coin, or an
// emote, drawn from the "bubble_active_*" animation whose parts take the pictures. It pops open
// and shut by scale rather than by separate animations, may sit beside a seated customer, and
// the stage can draw the ordered items as dark silhouettes or let them fade away.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_bubble.h"

class ZELShaderHook;

class Shader;

class ZELBubble : public hst::HSTBubble {
public:
    static constexpr float kPopSeconds = 0.5f;
    // The hit rectangle's half width and height above the anchor, by item count.
    static constexpr float kOneItemHalfWidth = 0.02562f;
    static constexpr float kTwoItemHalfWidth = 0.04246f;
    static constexpr float kItemHeight = 0.13203f;
    static constexpr float kManyItemHeight = 0.17203f;

    explicit ZELBubble(hst::HSTLevel* level);
    ~ZELBubble() override;

    void ShowOrder(const std::vector<std::string>& images, bool removedWithActions, const std::string& suffix) override;
    // The patience hearts are the actor's; in payment mode the hearts pick the payment picture.
    void SetHearts(int32_t hearts, float secondsLeft) override;
    void SetState(int32_t state) override;
    void Tick(float frameTime) override;
    void Render(const math::Vec2& origin, float zoom) override;
    bool HitTest(const math::Vec2& screenPoint) override;

    // The payment picture "payment<level - 1>" (at least 1) and, from level 3, the coin.
    void SetPaymentLevel(int32_t level);
    // Beside the customer instead of above; on its right unless the customer faces left.
    void SetSideMode(bool side, bool rightSide)
    {
        sideMode_ = side;
        rightSide_ = rightSide;
    }
    void SetCoinsAllowed(bool allowed) { coinsAllowed_ = allowed; }

    // The pop scale at progress p of the opening (or, closing, the shrink).
    static math::Vec2 PopScale(float progress, bool started, bool closing, bool sideMode);
    // The animation a state shows with the current items and mode.
    std::string GetActiveAnimation() const;
    // What the shown parts cover at rest (no pop), relative to the drawn position, in the units
    // of the screen. False without an animation or a shown part.
    bool GetRestBounds(math::Vec2& outMin, math::Vec2& outMax) const;
    // The screen rectangle the salon's floor and walls are drawn in under the level's current
    // view: its tile grid, cut to the window right of the side panel. False for a level without
    // tiles or a view that shows none of it.
    static bool GetPlaySpace(const hst::HSTLevel& level, math::Vec2& outMin, math::Vec2& outMax);
    // The move that brings the rectangle inside the space; a rectangle larger than the space
    // keeps its top left corner in it.
    static math::Vec2 ShiftInside(const math::Vec2& low, const math::Vec2& high, const math::Vec2& spaceMin,
                                  const math::Vec2& spaceMax);

    // A bubble over a fixture of the salon (the mouse's, in the back wall) rather than a client:
    // it is drawn where it covers none of what the player clicks or reads (ClickableRects), and
    // a click on one of those never goes to it.
    void SetKeepClear(bool keep) { keepClear_ = keep; }
    bool IsKeepClear() const { return keepClear_; }
    // The screen rectangle the last drawing covered at rest; false before one or for a bubble
    // that does not keep clear.
    bool GetDrawnRect(math::Vec2& outMin, math::Vec2& outMax) const;
    // The screen rectangles, as last drawn, of what the player clicks or reads: the level's
    // props that take the stylist or a client (stations, supplies, seats) other than the one
    // this bubble stands over, the supplies' stock counts, the clients not walking and every
    // other bubble.
    std::vector<std::pair<math::Vec2, math::Vec2>> ClickableRects() const;
    // One of those rectangles; a firm one (a client, her hearts, a bubble, a stock count) is
    // covered only where every place in the salon's view covers one.
    struct Obstacle {
        math::Vec2 low;
        math::Vec2 high;
        bool firm = false;
    };
    std::vector<Obstacle> ClearObstacles() const;
    static std::vector<std::pair<math::Vec2, math::Vec2>> RectsOf(const std::vector<Obstacle>& obstacles);
    // The move, on a grid of the given step over the whole space, that keeps the rectangle
    // inside it and covers the least of the firm obstacles, then the least of the others, then
    // is the shortest. False when the rectangle fits nowhere in the space.
    static bool FindLeastCoveringMove(const math::Vec2& low, const math::Vec2& high, const math::Vec2& spaceMin,
                                      const math::Vec2& spaceMax, const std::vector<Obstacle>& obstacles, float step,
                                      math::Vec2& outMove);
    // The shortest move, on a grid of the given step within the reach on each axis, that puts
    // the rectangle inside the space and clear of every obstacle. False when none does.
    static bool FindClearMove(const math::Vec2& low, const math::Vec2& high, const math::Vec2& spaceMin,
                              const math::Vec2& spaceMax,
                              const std::vector<std::pair<math::Vec2, math::Vec2>>& obstacles, float step,
                              float reach, math::Vec2& outMove);

    bool IsHidden() const { return hidden_; }
    bool IsSideMode() const { return sideMode_; }
    bool IsRightSide() const { return rightSide_; }
    int32_t GetPaymentLevel() const { return paymentLevel_; }
    const math::Counter& GetPopTimer() const { return popTimer_; }
    const math::Counter& GetGhostTimer() const { return ghostTimer_; }
    bool HasGhostOrders() const { return ghostOrders_; }
    Shader* GetItemShader() const { return itemShader_.get(); }
    const std::vector<std::string>& GetPartNames() const { return partNames_; }

private:

    bool ItemsShown() const { return orderMode_ && !images_.empty(); }

    bool hidden_ = false;
    // How far the last drawing moved the bubble into the salon; clicks go by where it was asked.
    math::Vec2 drawShift_{0.0f, 0.0f};
    std::vector<std::string> partNames_;
    math::Counter popTimer_{kPopSeconds};
    bool popStarted_ = false;
    math::Counter ghostTimer_;
    bool ghostOrders_ = false;
    std::unique_ptr<Shader> itemShader_;
    std::unique_ptr<ZELShaderHook> itemHook_;
    bool sideMode_ = false;
    bool rightSide_ = false;
    bool coinsAllowed_ = true;
    bool keepClear_ = false;
    bool drawnValid_ = false;
    math::Vec2 drawnLow_{0.0f, 0.0f};
    math::Vec2 drawnHigh_{0.0f, 0.0f};
    int32_t paymentLevel_ = 0;
};
