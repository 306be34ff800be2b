// The game's sound map: the names of the sound bank and of "infos/soundmap.lua" sorted into
// four indexed lists (sounds, loops, music tracks, stings) with their flags, as the audio
// manager asks for them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/named_set.h"

// Answers the audio manager through virtual calls: folders, extensions and playback switches are
// fixed inline, while counts, names and lookups come from the lists held here. An index is a
// position within one list, so the same number means a different entry for a sound, a loop, a
// track and a sting. Lookups by name go through a name set kept beside its list. InitSoundList
// fills the names that MapSoundList then sorts, so the bank has to be read before the map.
class ZELAudioData : public audio::AudioData {
public:
    struct SOUND_MAP {
        std::string name;
        int32_t index = 0;
        uint8_t unique = 0;
        uint8_t interrupt = 0;
    };
    struct MUSIC_SET {
        std::string name;
        std::vector<std::string> stings;
        std::vector<std::string> tracks;
    };

    static constexpr const char* kSoundMapFile = "infos/soundmap.lua";
    static constexpr const char* kDefaultMusicName = "main_theme";

    ZELAudioData();
    ~ZELAudioData() override;

    int32_t GetDefaultMusic() override;
    int32_t GetStartupMusic() override;
    std::string GetSoundFolder() override { return "sounds/"; }
    std::string GetMusicFolder() override { return "music/"; }
    std::string GetVOFolder() override { return "vo/"; }
    std::string GetSoundBankFile() override { return "soundbank.lua"; }
    std::string GetAudioExtension() override { return ".ogg"; }
    // Goes through the virtual call, so a subclass that changes the audio extension changes the
    // voice extension with it.
    std::string GetVOExtension() override { return GetAudioExtension(); }
    float GetMusicFadeIn() override { return 2.0f; }
    float GetMusicFadeOut() override { return 2.0f; }
    bool CrossfadeSameTrack() override { return false; }
    // Both arguments are ignored: no pair of tracks is refused here. The same-track case has its
    // own switch, CrossfadeSameTrack.
    bool CanCrossfade(int32_t to, int32_t from) override { return true; }
    bool IsMusicLooped(int32_t track) override { return true; }
    bool UsePrecache() override { return false; }
    bool UsePrecacheThread() override { return true; }
    bool PreloadSoundBank() override { return false; }
    bool IsSoundUnique(int32_t sound) override;
    bool IsSoundInterrupting(int32_t sound) override;
    bool UpdateWhenInactive() override { return false; }
    int32_t GetMusicCount() override { return Count(music_); }
    int32_t GetStingCount() override { return Count(stings_); }
    int32_t GetSoundCount() override { return Count(sounds_); }
    int32_t GetLoopCount() override { return Count(loops_); }
    std::string GetMusicName(int32_t i) override { return NameAt(music_, i); }
    std::string GetStingName(int32_t i) override { return NameAt(stings_, i); }
    std::string GetSoundName(int32_t i) override { return NameAt(sounds_, i); }
    std::string GetLoopName(int32_t i) override { return NameAt(loops_, i); }
    // The track is passed by reference, so the choice is handed back in the caller's own variable.
    void NextMusic(int32_t& track) override;
    bool StingPausesMusic(int32_t sting) override;
    int32_t FindMusic(const std::string& name) override { return IndexOf(musicByName_, name); }
    int32_t FindSting(const std::string& name) override { return IndexOf(stingsByName_, name); }
    int32_t FindSound(const std::string& name) override { return IndexOf(soundsByName_, name); }
    int32_t FindLoop(const std::string& name) override { return IndexOf(loopsByName_, name); }

    // Reads the bank's entry names (each once, ignoring case, in bank order) into names.
    void InitSoundList(const std::string& path, std::vector<std::string>& names);
    // Sorts the sound map's entries, the bank names left over and the unmapped music files.
    void MapSoundList(const std::string& path, std::vector<std::string>& names);

    const MUSIC_SET* FindMusicSet(const std::string& name) const { return musicSets_.Find(name); }
    // Makes a music set current (nothing in the game does so yet).
    void SetCurrentSet(const std::string& name);

private:
    using List = std::vector<std::unique_ptr<SOUND_MAP>>;

    // The interface counts in int32_t, so the list's size_t is narrowed here, in one place for the
    // four lists.
    static int32_t Count(const List& list) { return static_cast<int32_t>(list.size()); }
    static std::string NameAt(const List& list, int32_t i);
    static int32_t IndexOf(const num::NamedSet<SOUND_MAP*>& set, const std::string& name);
    // Takes a list together with its name set because an entry has to be in both to be reachable
    // by index and by name.
    static SOUND_MAP* Append(List& list, num::NamedSet<SOUND_MAP*>& set, const std::string& name);
    std::vector<std::string> ListMusicFiles();

    // The lists own their entries through unique_ptr, so an entry keeps its address while its list
    // grows. The raw pointers in the name sets rely on that; erasing an entry here means taking it
    // out of its set too.
    List sounds_;
    List loops_;
    List music_;
    List stings_;
    num::NamedSet<SOUND_MAP*> soundsByName_;
    num::NamedSet<SOUND_MAP*> loopsByName_;
    num::NamedSet<SOUND_MAP*> musicByName_;
    num::NamedSet<SOUND_MAP*> stingsByName_;
    num::NamedSet<MUSIC_SET*> musicSets_;
    std::vector<std::string> pauseStings_;
    // Null until a set is made current, so it needs a check before use.
    MUSIC_SET* currentSet_ = nullptr;
    int32_t setPosition_ = 0;
    // Starts at -1, which is no position in a list, so it cannot be mistaken for the first track.
    int32_t defaultMusic_ = -1;
};
