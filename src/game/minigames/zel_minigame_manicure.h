// The manicure: the customer's hand with five chipped nails; each press on a chipped nail fixes
// it and its picture changes. The game is won once all five are fixed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/minigames/zel_minigame.h"
#include "game/minigames/zel_minigame_held_widget.h"

class ZELMinigameManicure : public ZELMinigame {
public:
    static constexpr int32_t kNails = 5;

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerPick(const math::Vec2& point) override;

    // The picture of nail n (1 to 5), chipped or fixed, under a prefix.
    static std::string GetNailImage(const std::string& prefix, int32_t nail, bool fixed);

    const std::string& GetPrefix() const { return prefix_; }
    // Nail n (1 to 5).
    ui::UIWidget* GetNail(int32_t nail) const;
    bool IsFixed(int32_t nail) const;
    int32_t CountFixed() const;

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;
    bool SetupUI() override;

    std::string prefix_;
    std::array<ZELHeldWidget, kNails> nails_;
    std::array<bool, kNails> fixed_{};
};
