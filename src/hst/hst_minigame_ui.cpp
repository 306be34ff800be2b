/*
 * Stores goal progress and clears the panel's results; a reset leaves the event and open state
 * alone.
 */
#include "hst/hst_minigame_ui.h"

#include <algorithm>
#include <iterator>

namespace hst {

void HSTMinigameUI::ResetGoals()
{
    std::fill(std::begin(goals_), std::end(goals_), 0.0f);
    timer_ = 0.0f;
    complete_ = false;
    failed_ = false;
}

void HSTMinigameUI::SetGoalProgress(int32_t goal, float progress)
{
    // The value is stored unclamped.
    if (goal >= 0 && goal < kMaxGoals) goals_[goal] = progress;
}

float HSTMinigameUI::GetGoalProgress(int32_t goal) const
{
    // A bad index reads like an untouched goal.
    return goal >= 0 && goal < kMaxGoals ? goals_[goal] : 0.0f;
}

} // namespace hst
