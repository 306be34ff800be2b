#include "gameflow/screens/game_settings.h"

namespace gameflow {

bool GameSettings::CanChangeWindowMode() { return false; }
bool GameSettings::CanToggleFullScreen() { return false; }
void GameSettings::ToggleFullScreen(ui::UIWidget*, bool) {}
void GameSettings::ToggleBorderlessWindow(int32_t, ui::UIWidget*) {}
void GameSettings::OnFullScreenCheckBox(int32_t, ui::UIWidget*) {}
void GameSettings::LeaveFullScreenForOrientation() {}

} // namespace gameflow
