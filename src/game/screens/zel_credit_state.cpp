/*
 * Layers panel visibility and music onto the base credits: entering shows the first panel only
 * once the base has entered, and leaving restores the sound map's default music after the base has
 * finished its own exit.
 */
#include "game/screens/zel_credit_state.h"

#include "audio/audio_manager.h"
#include "gameflow/game_flow_manager.h"
#include "ui/ui_widget.h"

ZELCreditState::ZELCreditState(camera::FbCamera* camera) : gameflow::CreditState(camera, kDataFile) {}

bool ZELCreditState::OnEnter()
{
    if (!gameflow::CreditState::OnEnter()) return false;
    if (ui::UIWidget* panel = GetFirstPanel()) panel->SetVisible(true);
    return true;
}

bool ZELCreditState::OnExit()
{
    gameflow::CreditState::OnExit();
    // Without an audio manager or a sound map the music is left alone, and the exit still reports
    // success.
    if (audio::AudioManager::Exists()) {
        audio::AudioManager& sound = audio::AudioManager::GetInstance();
        if (audio::AudioData* soundMap = sound.GetSoundMap()) sound.SetMusic(soundMap->GetDefaultMusic(), true);
    }
    return true;
}

void ZELCreditState::OnReturn()
{
    gameflow::GameFlowManager::Instance().GoToState(kReturnTransition, GetReturnStateName(), "", {});
}
