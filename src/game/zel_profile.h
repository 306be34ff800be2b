// The game's profile: challenge stages (index 61 on) open as the main stages of their block
// of ten are passed.
#pragma once

#include <cstdint>
#include <string>

#include "hst/hst_profile.h"

class ZELProfile : public hst::HSTProfile {
public:
    static constexpr int32_t kFirstChallengeStage = 61;

    bool IsStageUnlocked(const std::string& stage) const override;

    // The highest unlocked stage must be above this for the challenge stage of the index.
    static int32_t ChallengeThreshold(int32_t index);
};
