// Before a level the player chooses between props for the stations that offer a choice; the
// mode ends with a one-second fade to black once every choice is made.
#pragma once

#include "core/math_easing.h"
#include "hst/level/hst_level_mode.h"

namespace hst {

struct HSTPropMenuInfo;

class HSTPropMenuMode : public HSTLevelMode {
public:
    static constexpr const char* kName = "propmenu";
    static constexpr float kFadeSeconds = 1.0f;

    explicit HSTPropMenuMode(HSTLevel* level) : HSTLevelMode(level, kName) {}

    bool OnObjectClick(HSTObj* obj, const math::Vec2& position) override;
    void Tick(float& dt) override;
    void Enter() override;
    void Exit() override;
    // Black over everything while fading and after, until the next mode draws.
    void RenderOverlay(const math::Vec2& offset, float zoom) override;
    void FilterClickable(std::vector<HSTObj*>& candidates) override;
    bool ForcesTips() const override { return true; }
    // The screen's callback: a tip at the first prop still without a choice, else the fade.
    virtual void Confirm();

    bool IsFading() const { return fading_; }
    // What RenderOverlay lays over the screen; 0 draws nothing.
    uint32_t GetFadeColour() const;
    const math::Counter& GetFadeTimer() const { return fadeTimer_; }
    const HSTPropMenuInfo* GetOpenMenu() const { return menu_; }

private:
    const HSTPropMenuInfo* menu_ = nullptr;
    bool fading_ = false;
    math::Counter fadeTimer_;
};

} // namespace hst
