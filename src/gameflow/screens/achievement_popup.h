// The award popup's panel and the pieces it shares with the achievement list.
#pragma once

#include <string>
#include <vector>

namespace gameflow {

class UIPopup;

namespace achievement_widgets {
inline constexpr const char* kAwardPopupFile = "ui/achievement.ui";
// Both popups close with it.
inline constexpr const char* kClose = "achievement_close";
// Lookup ignores case; these are the names the panels were made with.
inline constexpr const char* kAwardHeader = "achievement_header";
inline constexpr const char* kAwardBody = "Achievement_body";
inline constexpr const char* kAwardIcon = "Achievement_icon";
} // namespace achievement_widgets

// Counts the popup among those that hold warnings back and lets Escape close it unless only
// its default widget may.
void AchievementPopupApplyOptions(UIPopup* popup);

// "name[locked|achieved]": true with the name and the endings; false (endings empty) for an
// icon without a bracket part.
bool AchievementSplitIcon(const std::string& icon, std::string& name, std::vector<std::string>& endings);

} // namespace gameflow
