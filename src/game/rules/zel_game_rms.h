// The game's save store: the framework's store with the game's default volumes for a new save.
#pragma once

#include "hst/data/hst_game_rms.h"

class ZELGameRMS : public hst::HSTGameRMS {
public:
    static constexpr float kDefaultMusicVolume = 60.0f;
    static constexpr float kDefaultSoundVolume = 80.0f;
    static constexpr float kDefaultVoiceVolume = 100.0f;

    using HSTGameRMS::HSTGameRMS;

    float GetDefaultMusicVolume() override { return kDefaultMusicVolume; }
    float GetDefaultSoundVolume() override { return kDefaultSoundVolume; }
    float GetDefaultVoiceVolume() override { return kDefaultVoiceVolume; }
    // A reset keeps the header it wrote (full screen and notices on, the volumes above); the
    // framework's own reset hook stays, as it drops the profiles the reset store no longer has.
};
