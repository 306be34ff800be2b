// Feeds arbitrary bytes to the sound data readers: as a sound bank (loaded with preloading,
// then every entry played at a few levels) and as a music segment table.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// A plain array: the exit handler that removes the folder runs after static strings are gone.
char g_folder[] = "/tmp/zel_fuzz_sound_XXXXXX";
char g_file[sizeof(g_folder) + 16];

void RemoveDataFolder()
{
    ::unlink(g_file);
    ::rmdir(g_folder);
}

std::string DataFolder()
{
    static const bool made = [] {
        if (::mkdtemp(g_folder) == nullptr) std::abort();
        std::snprintf(g_file, sizeof(g_file), "%s/data.lua", g_folder);
        std::atexit(RemoveDataFolder);
        return true;
    }();
    (void)made;
    return g_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;
    static QuietAudio backEnd;
    audio::Audio::Install(&backEnd);
    vfs::VFS::GetInstance().SetDataRoot(DataFolder());
    const std::string path = DataFolder() + "/data.lua";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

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
