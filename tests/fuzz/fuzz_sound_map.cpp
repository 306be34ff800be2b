// The game's sound map built from a fuzzed sound bank and a fuzzed map table. The input is
// split at its first NUL byte: the bank before it, the map after it (an input without one is
// the bank alone, beside an empty map). Every list must then answer consistently by index and
// by name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_setup.h"
#include "core/named_set.h"
#include "game/rules/zel_audio_data.h"

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return num::HashName(a, true) == num::HashName(b, true);
}

// Each entry of a list is found again by its name, at an entry of the same hashed name (a name
// given twice is found at its first place); outside the list there is no name.
template <class Count, class Name, class Find>
void CheckList(Count count, Name name, Find find)
{
    const int32_t n = count();
    if (n < 0) std::abort();
    for (int32_t i = 0; i < n; ++i) {
        const std::string entry = name(i);
        if (entry.empty()) std::abort();
        const int32_t found = find(entry);
        if (found < 0 || found > i || !SameName(name(found), entry)) std::abort();
    }
    if (!name(-1).empty() || !name(n).empty()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpLuaFuzzingOnce();
    if (size > 64 * 1024) return 0;
    static const FuzzDataFolder folder("soundmap");
    const auto* cut = size ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const size_t bankSize = cut ? static_cast<size_t>(cut - data) : size;
    folder.WriteDataFile("sounds/soundbank.lua", data, bankSize);
    const uint8_t* map = cut ? cut + 1 : data;
    const size_t mapSize = cut ? size - bankSize - 1 : 0;
    folder.WriteDataFile(ZELAudioData::kSoundMapFile, map, mapSize);

    ZELAudioData sounds;
    CheckList([&] { return sounds.GetSoundCount(); }, [&](int32_t i) { return sounds.GetSoundName(i); },
              [&](const std::string& s) { return sounds.FindSound(s); });
    CheckList([&] { return sounds.GetLoopCount(); }, [&](int32_t i) { return sounds.GetLoopName(i); },
              [&](const std::string& s) { return sounds.FindLoop(s); });
    CheckList([&] { return sounds.GetMusicCount(); }, [&](int32_t i) { return sounds.GetMusicName(i); },
              [&](const std::string& s) { return sounds.FindMusic(s); });
    CheckList([&] { return sounds.GetStingCount(); }, [&](int32_t i) { return sounds.GetStingName(i); },
              [&](const std::string& s) { return sounds.FindSting(s); });
    // A loop is taken out of the plain sounds.
    for (int32_t i = 0; i < sounds.GetLoopCount(); ++i) {
        if (sounds.FindSound(sounds.GetLoopName(i)) >= 0) std::abort();
    }
    for (int32_t i = -1; i <= sounds.GetSoundCount(); ++i) {
        (void)sounds.IsSoundUnique(i);
        (void)sounds.IsSoundInterrupting(i);
    }
    for (int32_t i = -1; i <= sounds.GetStingCount(); ++i) (void)sounds.StingPausesMusic(i);
    const int32_t music = sounds.GetDefaultMusic();
    if (music < 0 || (sounds.GetMusicCount() > 0 && music >= sounds.GetMusicCount() && music != 0)) std::abort();
    if (sounds.GetStartupMusic() < 0) std::abort();
    return 0;
}
