// The star bar's mapping between a score and the bar's fill, which every star bar of the
// interface uses, and the "startlevel" screen that introduces a stage before it is played.
#pragma once

#include <cstdint>
#include <string>

#include "hst/interface/hst_popup.h"

namespace ui {
class UIProgress;
class UIWidget;
}

namespace hst {

struct HSTStageInfo;

// The stage's bronze, silver and gold goals for a difficulty: three consecutive of its five
// star scores from goal difficulty + 1; any difficulty but 0 and 2 plays as normal.
void GetStageStarGoals(const HSTStageInfo& stage, int32_t difficulty, int32_t (&goals)[3]);

// The fill of the bar for a score: through the origin and the three markers, the last segment's
// slope carrying on past the gold marker (clamped to 1 with clamp). Linear (a single goal, at
// the third marker): score / s1 x f3. 0 when the bar or a marker is missing, and for goals or
// markers that do not increase (logged once for each such set).
float ScoreToBarFraction(int32_t score, int32_t s1, const ui::UIWidget* marker1, int32_t s2,
                         const ui::UIWidget* marker2, int32_t s3, const ui::UIWidget* marker3,
                         const ui::UIProgress* bar, bool clamp, bool linear);
// The score a fill shows, truncated: the inverse of ScoreToBarFraction up to the gold marker,
// past it s3 per whole bar. Linear: fraction / f3 x s1. 0 in the same cases as above.
int32_t BarFractionToScore(float fraction, int32_t s1, const ui::UIWidget* marker1, int32_t s2,
                           const ui::UIWidget* marker2, int32_t s3, const ui::UIWidget* marker3,
                           const ui::UIProgress* bar, bool linear);

// The base of the screens that introduce a stage before it is played: the stage, and Start,
// which closes the screen and then calls the owner's delegate.
class HSTStageIntroUI : public HSTPopup {
public:
    using HSTPopup::HSTPopup;

    // Set by the owner before each Show.
    void SetStage(const HSTStageInfo* stage) { stage_ = stage; }
    const HSTStageInfo* GetStage() const { return stage_; }
    void SetStartDelegate(const Delegate& onStart) { onStart_ = onStart; }

    void OnStart(int32_t event, ui::UIWidget* widget);
    void OnClose(int32_t event, ui::UIWidget* widget);

protected:
    void BindButtons(const std::string& startButton, const std::string& closeButton);

    const HSTStageInfo* stage_ = nullptr;
    Delegate onStart_;
};

class HSTStartLevelUI : public HSTStageIntroUI {
public:
    HSTStartLevelUI() : HSTStageIntroUI(nullptr, true, false, true) {}

    // The level must be set too: the stars' pictures come through it.
    void Show() override;
    std::string GetPanelName() const override { return "startlevel"; }
};

// The big star picture of a difficulty: bronze for 0, gold for 2, silver for any other.
const char* GetStarPicture(int32_t difficulty);

} // namespace hst
