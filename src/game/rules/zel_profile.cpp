#include "game/rules/zel_profile.h"

#include "hst/data/hst_stage_table.h"

int32_t ZELProfile::ChallengeThreshold(int32_t index)
{
    // Three challenges per block of ten stages: after its third, sixth and ninth stage.
    const int32_t b = index - kFirstChallengeStage;
    return (b % 3) * 3 + 3 + (b / 3) * 10;
}

bool ZELProfile::IsStageUnlocked(const std::string& stage) const
{
    const hst::HSTStageInfo* info = hst::HSTStageData::Instance().Find(stage);
    if (!info) return false;
    if (info->Index < kFirstChallengeStage) return m_HighestStageUnlocked >= info->Index;
    return m_HighestStageUnlocked > ChallengeThreshold(info->Index);
}
