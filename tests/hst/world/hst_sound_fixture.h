// A sound map of one sound and one loop, for scripts that play sounds through the audio manager.
#pragma once

#include <string>
#include <utility>

#include "audio/audio_manager.h"

namespace hsttest {

class OneSoundMap : public audio::AudioData {
public:
    OneSoundMap(std::string sound, std::string loop) : sound_(std::move(sound)), loop_(std::move(loop)) {}
    int32_t GetMusicCount() override { return 0; }
    int32_t GetStingCount() override { return 0; }
    int32_t GetSoundCount() override { return 1; }
    int32_t GetLoopCount() override { return 1; }
    std::string GetMusicName(int32_t) override { return {}; }
    std::string GetStingName(int32_t) override { return {}; }
    std::string GetSoundName(int32_t) override { return sound_; }
    std::string GetLoopName(int32_t) override { return loop_; }

private:
    std::string sound_;
    std::string loop_;
};

} // namespace hsttest
