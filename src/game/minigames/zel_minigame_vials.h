// The vials: three flasks, each with a target line at a random level from 1 to 9. A press above
// a flask drops one droplet into it and the liquid rises one level when the droplet lands; a
// flask filled past its line blinks its marker and empties. The game is won when every flask
// stands exactly at its line.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "game/minigames/zel_minigame.h"
#include "game/minigames/zel_minigame_held_widget.h"

class ZELMinigameVials : public ZELMinigame {
public:
    static constexpr int32_t kFlasks = 3;
    static constexpr int32_t kMaxLevel = 9;
    // Droplet time that marks a droplet as landed; it is handled on the next tick.
    static constexpr float kLanded = 100.0f;

    struct Flask {
        ZELHeldWidget flask;
        ZELHeldWidget marker;
        ZELHeldWidget markerBox;
        ZELHeldWidget overlay;
        int32_t target = 0;
        int32_t level = 0;
    };

    void Tick(float dt) override;
    void Render(const math::Vec2& position, const math::Vec2& size) override;
    bool OnPointerDown(const math::Vec2& point) override;
    bool OnPointerUp(const math::Vec2& point) override;
    bool OnPointerDrag(const math::Vec2& from, const math::Vec2& to) override;

    // Already finished, or every flask with a widget stands at its line.
    bool IsComplete() const;

    // Flask n (1 to 3) at a level: the picture of the flask, and the overlay of its target.
    static std::string GetFlaskImage(const std::string& prefix, int32_t flask, int32_t level);
    static std::string GetMarkerImage(const std::string& prefix, int32_t flask, int32_t target);

    // Flask index 0 to 2.
    const Flask& GetFlask(int32_t index) const { return flasks_[static_cast<size_t>(std::clamp(index, 0, 2))]; }
    const std::string& GetPrefix() const { return prefix_; }
    float GetBlink() const { return blink_; }
    int32_t GetSelected() const { return selected_; }
    bool IsPressed() const { return pressed_; }
    bool IsMissed() const { return missed_; }
    bool IsDropFalling() const { return dropTime_ > 0.0f; }
    float GetDropTime() const { return dropTime_; }
    const math::Vec2& GetDropPosition() const { return dropPos_; }
    const ui::UISprite& GetDroplet() const { return droplet_; }
    // The droplet's drawn size at full growth, in screen fractions.
    math::Vec2 GetDropletSize() const;
    // Where the droplet's centre stops over the selected flask's liquid.
    float GetSurface() const;

protected:
    void Reset() override;
    bool OnInitGame(const num::NamedValueList& params) override;
    bool SetupUI() override;
    void SetFlaskLevel(Flask& flask, int32_t number, int32_t level);
    void Land();

    std::array<Flask, kFlasks> flasks_;
    std::string prefix_;
    float blink_ = 0.0f;
    ui::UISprite droplet_;
    math::Vec2 dropPos_{0.0f, 0.0f};
    float dropTime_ = 0.0f;
    int32_t selected_ = 0;
    bool pressed_ = false;
    bool missed_ = false;
};
