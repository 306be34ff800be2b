// The game's prop logics: the counted supply and its refiller, the fireplace aura, the visiting
// mouse and the sliding door. The hair steamer and the door's floor trigger live in
// zel_prop_logic_steamer.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "hst/level/hst_prop_logic.h"
#include "ui/ui_sprite.h"

// Set by the burning fireplaces, 1.0 otherwise: every customer group's patience runs down by the
// frame time times the first, and the controller multiplies customer score awards by the second.
// Defined with their readers (zel_customer.cpp, zel_controller.cpp).
extern float g_PatienceDrainFactor;
extern float g_ScoreFactor;

// "refillable_pickup[capacity]": hands out up to nine items, shown by the pictures
// "ui_refill_0".."ui_refill_9"; its refiller stocks it up again.
class ZELPropLogicRefillable : public hst::HSTPropLogic {
public:
    // The counter pictures go no further.
    static constexpr int32_t kMaxStock = 9;
    static constexpr int32_t kMaxCapacity = 20;

    explicit ZELPropLogicRefillable(hst::HSTProp* prop) : HSTPropLogic(prop) {}

    // A capacity below 1 or above 20 takes the controller's default.
    bool Init(const std::string& params) override;
    void Render(const math::Vec2& camera, float zoom) override;
    // Also when empty: a click on an empty supply points the player at its refiller.
    bool IsClickable() const override { return true; }
    // One item fewer; an empty supply refuses (true). Both the last item and a refusal point
    // the player at the refiller.
    bool OnActivate(hst::HSTActor* actor) override;
    hst::HSTProp* GetLinkedProp() const override;
    void SetLinkedProp(hst::HSTProp* prop) override;
    int32_t GetValue() const override { return stock_; }

    // Stock = capacity, which is at most kMaxStock.
    void Refill();
    int32_t GetStock() const { return stock_; }
    int32_t GetCapacity() const { return capacity_; }
    // The picture drawn for the stock.
    const ui::UISprite& GetStockSprite() const;
    // The stock count is drawn in play, not in the shop: there swap icons and price tags stand
    // where the counts would, on the supply or its neighbour.
    bool ShowsStock() const;
    // Where the stock count is drawn on the screen; false while it is not drawn.
    bool GetStockRect(math::Vec2& outMin, math::Vec2& outMax) const;

private:
    // The empty supply, or the one just emptied: the hint at the refiller, and the HUD stops
    // waiting for the item.
    void PointAtRefiller();

    int32_t stock_ = 0;
    int32_t capacity_ = 0;
    // Props are held by serial: the level may delete them while the logic lives.
    uint32_t refillerSerial_ = 0;
    std::array<ui::UISprite, kMaxStock + 1> sprites_;
};

// "refiller[names]": stocks the named supplies up to their capacity.
class ZELPropLogicRefiller : public hst::HSTPropLogic {
public:
    explicit ZELPropLogicRefiller(hst::HSTProp* prop) : HSTPropLogic(prop) {}

    // Fails (logged) when no named prop is a supply.
    bool Init(const std::string& params) override;
    // Some supply is below its capacity.
    bool IsClickable() const override;
    // A refill nothing needs is refused.
    bool OnActivate(hst::HSTActor* actor) override { return !IsClickable(); }
    // The end of the use refills every supply; the state's own list runs as well.
    bool OnActivateComplete() override;

    const num::HashedNameList& GetNames() const { return names_; }
    // The supplies still in the level.
    std::vector<hst::HSTProp*> GetRefillables() const;

private:
    num::HashedNameList names_;
    std::vector<uint32_t> refillables_;
};

// "fireplace_score[off state]" and "fireplace_patience[off state]": while the fire burns (the
// prop is in any other state) the score or the patience factor takes its tuning constant.
class ZELPropLogicFireplace : public hst::HSTPropLogic {
public:
    ZELPropLogicFireplace(hst::HSTProp* prop, bool score) : HSTPropLogic(prop), score_(score) {}

    bool Init(const std::string& params) override;
    // Whenever the prop's state has something to do on a click, as a prop without a logic.
    bool IsClickable() const override;
    void OnStateChanged(const num::HashedName& state) override;
    // The aura's kind and whether it is on, for developers only.
    void DebugDraw() override;

    bool IsScore() const { return score_; }
    bool IsActive() const { return active_; }
    const num::HashedName& GetOffState() const { return offState_; }

private:
    num::HashedName offState_;
    bool score_;
    bool active_ = false;
};

// "brannocthemouse[min, max, seconds, showing state, hidden state, items...]": while the prop
// shows, it asks for a few items; handing them all over scores their values.
class ZELPropLogicBrannocTheMouse : public hst::HSTPropLogic {
public:
    // The request bubble holds no more pictures than this.
    static constexpr int32_t kMaxRequest = 4;

    explicit ZELPropLogicBrannocTheMouse(hst::HSTProp* prop) : HSTPropLogic(prop) {}

    bool Init(const std::string& params) override;
    void Tick(float dt) override;
    bool IsClickable() const override;
    void OnStateChanged(const num::HashedName& state) override;
    // Takes every requested item the inventory holds; the last one scores. Always true.
    bool OnActivate(hst::HSTActor* actor) override;

    int32_t GetMinItems() const { return minItems_; }
    int32_t GetMaxItems() const { return maxItems_; }
    float GetTimeVisible() const { return timeVisible_; }
    const std::vector<std::string>& GetValidItems() const { return validItems_; }
    const std::vector<std::string>& GetRequest() const { return request_; }
    int32_t GetRequestScore() const { return requestScore_; }
    const math::Counter& GetTimer() const { return timer_; }

private:
    void DrawRequest();
    void ShowRequest();
    void CloseBubble();

    math::Counter timer_;
    num::HashedName hiddenState_;
    num::HashedName showingState_;
    float timeVisible_ = 0.0f;
    int32_t minItems_ = 1;
    int32_t maxItems_ = 4;
    int32_t requestScore_ = 0;
    std::vector<std::string> validItems_;
    std::vector<std::string> request_;
};

// "sliding_door[open seconds, move seconds, direction]": slides aside when someone passes,
// stays open a while, then slides shut.
class ZELSlidingDoorLogic : public hst::HSTPropLogic {
public:
    explicit ZELSlidingDoorLogic(hst::HSTProp* prop) : HSTPropLogic(prop) {}

    bool Init(const std::string& params) override;
    void Tick(float dt) override;
    // Someone passes: a shut or closing door opens, an open one stays open longer. True.
    bool OnActivate(hst::HSTActor* actor) override;

    bool IsOpen() const { return open_; }
    bool IsOpening() const { return opening_; }
    bool IsClosing() const { return closing_; }
    bool SlidesRight() const { return slidesRight_; }
    float GetBaseXOffset() const { return baseX_; }
    float GetSlideDistance() const { return distance_; }
    const math::Counter& GetOpenTimer() const { return openTimer_; }
    const math::Counter& GetMoveTimer() const { return moveTimer_; }

private:
    math::Counter openTimer_;
    math::Counter moveTimer_;
    bool open_ = false;
    bool opening_ = false;
    bool closing_ = false;
    bool slidesRight_ = false;
    float baseX_ = 0.0f;
    float distance_ = 0.0f;
};
