// Feeds arbitrary bytes to the sound data readers: as a sound bank (loaded with preloading,
// then every entry played at a few levels) and as a music segment table.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_set.h"
#include "audio/base_audio.h"
#include "core/vfs.h"
#include "fuzz_setup.h"

namespace {

// Initialised, but every sample fails to load and nothing sounds.
class QuietAudio : public audio::SilentAudio {
public:
    QuietAudio() { initialised_ = true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;
    static QuietAudio backEnd;
    audio::Audio::Install(&backEnd);
    static const FuzzDataFolder folder("sound");
    folder.WriteDataFile("data.lua", data, size);

    audio::AudioSet bank;
    bank.Load("data.lua", true);
    int32_t count = 0;
    int64_t bytes = 0;
    bank.CountSamples(count, bytes);
    std::vector<std::string> names;
    for (const auto& [key, entry] : bank) names.push_back(entry->name);
    for (const std::string& name : names) {
        for (int level : {-1, 1, 3, 100}) bank.PlayEffect(name, level);
    }
    bank.RefreshLanguage();
    backEnd.LoadSegments("data.lua");
    backEnd.ReleaseAll();
    audio::Audio::Install(nullptr);
    return 0;
}
