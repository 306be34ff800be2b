// The "replaylevel" screen that introduces a stage already played, with the player's best result
// on it: score, stars, customers served and lost, the difficulty and its trophy, and a tip when
// the gold goal was missed.
#pragma once

#include <cstdint>
#include <string>

#include "hst/hst_popup.h"

namespace hst {

struct HSTStageInfo;

class HSTReplayLevelUI : public HSTPopup {
public:
    HSTReplayLevelUI() : HSTPopup(nullptr, true, false, true) {}

    void Show() override;
    std::string GetPanelName() const override { return "replaylevel"; }

    // Set by the owner before each Show.
    void SetStage(const HSTStageInfo* stage) { stage_ = stage; }
    const HSTStageInfo* GetStage() const { return stage_; }
    void SetStartDelegate(const Delegate& onStart) { onStart_ = onStart; }

    // Closes the screen, then calls the start delegate.
    void OnStart(int32_t event, ui::UIWidget* widget);
    void OnClose(int32_t event, ui::UIWidget* widget);

protected:
    const HSTStageInfo* stage_ = nullptr;
    Delegate onStart_;
};

} // namespace hst
