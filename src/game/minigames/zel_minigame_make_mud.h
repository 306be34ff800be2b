// The mud mixing game: the player holds the pointer on a water jug to tip it and pour water into
// the mud container, and a meter shows how full it is. The pour has to stop with the meter in
// its middle third; too much water drains the meter back to empty before the next try.
#pragma once

#include "game/minigames/zel_minigame.h"
#include "game/minigames/zel_minigame_held_widget.h"

class ZELMinigameMakeMud : public ZELMinigame {
public:
    static constexpr const char* kPouringFile = "effects/fx_pouring_water.p2d";
    static constexpr const char* kBubblesFile = "effects/fx_water_bubbles.p2d";
    // The meter's middle third: stopping inside wins, at or above the top overflows. Whole
    // thirds, where the meter's picture draws its green band: marks a little inside it lost
    // games whose arrow stood on the green.
    static constexpr float kLowMark = 1.0f / 3.0f;
    static constexpr float kHighMark = 2.0f / 3.0f;

    ZELMinigameMakeMud() = default;
    ~ZELMinigameMakeMud() override;

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerDown(const math::Vec2& point) override;
    bool OnPointerUp(const math::Vec2& point) override;
    void Restart() override;

    // Seconds a tap keeps pouring at a speed.
    static float MinimumPour(float speed);

    void UpdateJug();
    void UpdateMeter();
    void TickEffects(float dt);

    float GetPour() const { return pour_; }
    float GetFill() const { return fill_; }
    float GetSpeed() const { return speed_; }
    float GetPourTime() const { return pourTime_; }
    bool IsHolding() const { return holding_; }
    bool IsOverflowing() const { return overflow_; }
    part2d::Part2D* GetPouringEffect() const { return pouring_; }
    part2d::Part2D* GetBubblesEffect() const { return bubbles_; }
    ui::UIWidget* GetJug() const { return jug_.Get(); }
    ui::UIWidget* GetContainer() const { return container_.Get(); }
    ui::UIWidget* GetMeterBar() const { return meterBar_.Get(); }
    ui::UIWidget* GetMeterArrow() const { return meterArrow_.Get(); }

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;
    bool SetupUI() override;
    void ReleaseEffects();

    ZELHeldWidget jug_;
    ZELHeldWidget container_;
    ZELHeldWidget meterBar_;
    ZELHeldWidget meterArrow_;
    part2d::Part2D* pouring_ = nullptr;
    part2d::Part2D* bubbles_ = nullptr;
    float pour_ = 0.0f;
    float fill_ = 0.0f;
    float speed_ = 1.0f;
    float pourTime_ = 0.0f;
    bool holding_ = false;
    bool overflow_ = false;
};
