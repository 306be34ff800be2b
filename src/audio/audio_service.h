// The audio layer's part of the application's services: the frame update, shut-down and
// clean-up steps, the no-device answer, and the window's notices (focus, moves, devices).
#pragma once

#include <string>

#include "app/app_services.h"

namespace audio {

class OpenALAudio;

class AudioLayerService : public app::AudioService {
public:
    explicit AudioLayerService(OpenALAudio& backEnd) : backEnd_(backEnd) {}

    bool ManagerExists() override;
    void StopAllSounds() override;
    void ShutdownManager() override;
    void StopPlayback() override;
    void ReleaseLoadedSounds() override;
    void ClearPendingList() override;
    void Update(float frameSeconds) override;
    bool HasNoSoundDevice() override;
    void OnFocusLost() override;
    void OnFocusGained() override;
    void OnDefaultDeviceChanged(const std::string& deviceId) override;

private:
    OpenALAudio& backEnd_;
};

}  // namespace audio
