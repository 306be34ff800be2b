// The game's achievements: the framework's bookkeeping, with an award popup that closes itself
// 3 seconds after it opened and does not hold back the application's warnings, awards kept in
// the current profile's list of new achievements, the popup's icon taken from the
// achievement's own icon name, and fixed progress texts for three achievements.
#pragma once

#include <string>

#include "core/math_easing.h"
#include "gameflow/screens/achievements.h"

class ZELAchievements : public gameflow::Achievements {
public:
    // Seconds an award popup stays up before it starts to close.
    static constexpr float kPopupSeconds = 3.0f;

    using gameflow::Achievements::Achievements;

    void Update(float frameSeconds) override;
    void Award(gameflow::AchievementInfo* row, int32_t level) override;
    void GetProgressText(std::string& out, const gameflow::AchievementInfo* row, float* ratio = nullptr) override;
    void ShowAchievementPopup() override;
    void FillPopup(const gameflow::AchievementInfo* row) override;
    // Opens the popup and starts its timer.
    void ShowPopupPanel() override;

    const math::Counter& GetPopupTimer() const { return popupTimer_; }

private:
    math::Counter popupTimer_{0.0f};
};
