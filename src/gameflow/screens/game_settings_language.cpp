#include "gameflow/screens/game_settings.h"

namespace gameflow {

void GameSettings::SetupLanguageUI(UIPopup*, bool, bool) {}
void GameSettings::OnLanguageChosen(int32_t, ui::UIWidget*) {}
void GameSettings::ShowLanguageScreen(int32_t, ui::UIWidget*) {}
void GameSettings::CloseLanguageScreen(int32_t, ui::UIWidget*) {}
void GameSettings::ScrollLanguagesUp(int32_t, ui::UIWidget*) {}
void GameSettings::ScrollLanguagesDown(int32_t, ui::UIWidget*) {}

} // namespace gameflow
