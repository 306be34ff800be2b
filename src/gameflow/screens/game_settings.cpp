#include "gameflow/screens/game_settings.h"

#include "app/game_application.h"
#include "app/game_rms.h"

namespace gameflow {

GameSettings::GameSettings(GameApp* application) : application_(application) {}

GameSettings::~GameSettings() = default;

GameApp* GameSettings::GetApplication() const
{
    return application_ ? application_ : GameApp::GetInstance();
}

GameRMS* GameSettings::GetStore() const
{
    GameApp* application = GetApplication();
    return application ? application->GetGameRMS() : nullptr;
}

WindowHandler* GameSettings::GetWindow() const
{
    GameApp* application = GetApplication();
    return application ? application->GetWindow() : nullptr;
}

void GameSettings::Init() {}
bool GameSettings::IsPanelShowing() { return false; }
void GameSettings::FillSettingsPopup() {}
void GameSettings::ShowSettings() {}
void GameSettings::SetupSettingsPanel(UIPopup*, bool) {}
void GameSettings::SetCheckBox(ui::UIWidget*, bool, bool) {}
bool GameSettings::KeepsCheckBoxVisibleWhenDisabled(ui::UIWidget*) { return true; }
void GameSettings::OnSoundVolumeChanged(int32_t, ui::UIWidget*) {}
void GameSettings::OnSoundSliderReleased(int32_t, ui::UIWidget*) {}
void GameSettings::OnMusicVolumeChanged(int32_t, ui::UIWidget*) {}
void GameSettings::OnVoiceSliderReleased(int32_t, ui::UIWidget*) {}
void GameSettings::OnVoiceVolumeChanged(int32_t, ui::UIWidget*) {}
void GameSettings::OnGammaChanged(int32_t, ui::UIWidget*) {}
void GameSettings::OnHintsToggled(int32_t, ui::UIWidget*) {}
void GameSettings::OnSystemCursorToggled(int32_t, ui::UIWidget*) {}
void GameSettings::OnNotificationsToggled(int32_t, ui::UIWidget*) {}
void GameSettings::StartYesNoPrompt() {}
void GameSettings::OnQuitConfirmed(int32_t, ui::UIWidget*) {}

} // namespace gameflow
