#include "gameflow/screens/game_settings.h"

namespace gameflow {

void GameSettings::ShowProfiles() {}
void GameSettings::SetupProfileList(UIPopup*, bool) {}
void GameSettings::SetupProfileEntry(ui::UIWidget*, int32_t, bool) {}
void GameSettings::ShowSelectedProfileEntry(ui::UIWidget*, int32_t) {}
void GameSettings::ShowProfileEntry(ui::UIWidget*, int32_t) {}
void GameSettings::OnProfileEntryClicked(int32_t, ui::UIWidget*) {}
void GameSettings::ScrollProfilesUp(int32_t, ui::UIWidget*) {}
void GameSettings::ScrollProfilesDown(int32_t, ui::UIWidget*) {}
void GameSettings::CloseProfileScreen(int32_t, ui::UIWidget*) {}
void GameSettings::NewProfile(int32_t, ui::UIWidget*) {}
void GameSettings::ConfirmDeleteProfile(int32_t, ui::UIWidget*) {}
void GameSettings::DeleteCurrentProfile(int32_t, ui::UIWidget*) {}
void GameSettings::DeleteProfileAt(int32_t) {}
void GameSettings::SetupCreateProfile(UIPopup*, bool) {}
void GameSettings::CreateProfile(int32_t, ui::UIWidget*) {}
void GameSettings::CancelCreateProfile(int32_t, ui::UIWidget*) {}

} // namespace gameflow
