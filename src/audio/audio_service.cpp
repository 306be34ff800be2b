#include "audio/audio_service.h"

#include "audio/audio_manager.h"
#include "audio/audio_vohelper.h"
#include "audio/openal_audio.h"

namespace audio {

bool AudioLayerService::ManagerExists() { return AudioManager::Exists(); }

void AudioLayerService::StopAllSounds()
{
    if (AudioManager::Exists()) AudioManager::GetInstance().StopAllSounds();
}

void AudioLayerService::ShutdownManager()
{
    if (AudioManager::Exists()) AudioManager::GetInstance().Shutdown();
}

void AudioLayerService::StopPlayback() { backEnd_.Shutdown(); }

void AudioLayerService::ReleaseLoadedSounds() { backEnd_.ReleaseAll(); }

void AudioLayerService::ClearPendingList() { backEnd_.ClearPendingList(); }

void AudioLayerService::Update(float frameSeconds)
{
    if (AudioManager::Exists()) AudioManager::GetInstance().Update(frameSeconds);
    backEnd_.Update(frameSeconds);
}

bool AudioLayerService::HasNoSoundDevice() { return backEnd_.HasNoSoundDevice(); }

void AudioLayerService::OnFocusLost()
{
    if (AudioVOHelper* active = AudioVOHelper::GetActive()) active->SetSuspended(true);
    backEnd_.Pause();
}

void AudioLayerService::OnFocusGained()
{
    if (backEnd_.IsPaused()) backEnd_.Resume();
    // The helper itself keeps this pointer, so a line destroyed out of focus is not resumed.
    AudioVOHelper* line = AudioVOHelper::GetSuspended();
    // Only while no other line has started meanwhile: a new line replaces the old one.
    if (line && line->IsSuspended() && !AudioVOHelper::GetActive()) line->SetSuspended(false);
}

void AudioLayerService::OnDefaultDeviceChanged(const std::string& deviceId) { backEnd_.OnDefaultDeviceChanged(deviceId); }

}  // namespace audio
