// Plays one named cutscene of the level while nothing else runs, optionally fading in from
// black over a second afterwards. A cutscene that does not start ends the mode at once.
#pragma once

#include <string>

#include "core/math_easing.h"
#include "hst/level/hst_level_mode.h"

namespace hst {

class HSTCutsceneExclusiveMode : public HSTLevelMode {
public:
    static constexpr const char* kName = "cutscene_exclusive";
    static constexpr float kFadeSeconds = 1.0f;

    HSTCutsceneExclusiveMode(HSTLevel* level, std::string cutscene, bool fadeIn)
        : HSTLevelMode(level, kName), cutscene_(std::move(cutscene)), fadeIn_(fadeIn)
    {
    }

    // Clicks during the cutscene are consumed.
    bool OnObjectClick(HSTObj*, const math::Vec2&) override { return true; }
    // Done once the level is out of its cutscene.
    void Tick(float& dt) override;
    void Enter() override;
    void Exit() override;
    void RenderOverlay(const math::Vec2& offset, float zoom) override;

    const std::string& GetCutsceneName() const { return cutscene_; }
    bool FadesIn() const { return fadeIn_; }
    bool IsFading() const { return fading_; }
    // What RenderOverlay lays over the screen; 0 draws nothing.
    uint32_t GetFadeColour() const { return fading_ ? BlackWithAlpha(1.0f - fadeTimer_.GetProgress()) : 0u; }
    bool HasStarted() const { return started_; }

private:
    std::string cutscene_;
    bool fadeIn_;
    bool fading_ = false;
    math::Counter fadeTimer_;
    bool started_ = false;
};

} // namespace hst
