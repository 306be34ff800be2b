// Widget names of the achievement list panel that no virtual name operation gives.
#pragma once

namespace gameflow::achievement_widgets {
// Fixed-row lists only: the buttons that move the rows by the scroll step.
inline constexpr const char* kScrollUp = "achievement_scrollup";
inline constexpr const char* kScrollDown = "achievement_scrolldown";
// A store button a game may bind; the base binds it to nothing.
inline constexpr const char* kStoreButton = "google_play_achievement";
} // namespace gameflow::achievement_widgets
