// The award popup of the achievement system. Placeholder until the popup is built.
#include "gameflow/screens/achievements.h"

namespace gameflow {

void Achievements::ShowAchievementPopup()
{
    // No popup yet: awards stop queueing for one.
    popupEnabled_ = false;
}

AchievementInfo* Achievements::ShowNextPopup()
{
    return nullptr;
}

void Achievements::FillPopup(const AchievementInfo*) {}

void Achievements::ShowPopupPanel() {}

} // namespace gameflow
