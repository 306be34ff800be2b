// The "replaylevel" screen that introduces a stage already played, with the player's best result
// on it: score, stars, customers served and lost, the difficulty and its trophy, and a tip when
// the gold goal was missed.
#pragma once

#include <cstdint>
#include <string>

#include "hst/interface/hst_start_level_ui.h"

namespace hst {

class HSTReplayLevelUI : public HSTStageIntroUI {
public:
    HSTReplayLevelUI() : HSTStageIntroUI(nullptr, true, false, true) {}

    void Show() override;
    std::string GetPanelName() const override { return "replaylevel"; }
};

} // namespace hst
