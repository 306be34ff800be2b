// The game's profile: challenge stages (index 61 on) open as the main stages of their block
// of ten are passed; the map's nodes open with their stages.
#pragma once

#include <cstdint>
#include <string>

#include "hst/data/hst_profile.h"

class ZELProfile : public hst::HSTProfile {
public:
    static constexpr int32_t kFirstChallengeStage = 61;

    bool IsStageUnlocked(const std::string& stage) const override;
    // The framework's answer lets the map open every stage, locked ones too: a player could
    // then click into a stage that is not unlocked, and the map plays the unlock sound for
    // stages that never opened. The map opens a stage exactly when it can be played.
    bool GetStageAccess(const std::string& stage) const override { return IsStageUnlocked(stage); }

    // The highest unlocked stage must be above this for the challenge stage of the index.
    static int32_t ChallengeThreshold(int32_t index);
};
