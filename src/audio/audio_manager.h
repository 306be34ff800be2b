// The game-facing audio layer over the back end. The game describes its sounds through a sound
// map (AudioData): numbered music tracks, stings, sound effects and loops. The manager plays
// tracks with crossfades and a rotation, plays stings in place of the track (and resumes it
// after), batches sound requests per frame, keeps reference-counted loops going, plays
// voice-over lines, and can load all music into memory on a worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/named_set.h"

namespace util {
class TervalonThread;
}

namespace audio {

// The game's sound map. The manager only asks; the game answers.
class AudioData {
public:
    virtual ~AudioData() = default;

    virtual int32_t GetDefaultMusic() { return 0; }
    // -1: no track at start-up.
    virtual int32_t GetStartupMusic() { return GetDefaultMusic(); }
    virtual std::string GetSoundFolder() { return "sounds/"; }
    virtual std::string GetMusicFolder() { return GetSoundFolder(); }
    virtual std::string GetExtraMusicFolder() { return {}; }
    virtual std::string GetVOFolder() { return "vo/"; }
    virtual std::string GetSoundBankFile() { return "soundbank.lua"; }
    virtual std::string GetAudioExtension() { return ".ogg"; }
    virtual std::string GetVOExtension() { return GetAudioExtension(); }
    virtual float GetMusicFadeIn() { return 2.0f; }
    virtual float GetMusicFadeOut() { return 2.0f; }
    virtual bool CrossfadeSameTrack() { return true; }
    virtual bool CanCrossfade(int32_t to, int32_t from) { return true; }
    virtual bool IsMusicLooped(int32_t track) { return false; }
    virtual bool UsePrecache() { return false; }
    virtual bool UsePrecacheThread() { return false; }
    virtual bool PreloadSoundBank() { return false; }
    virtual bool IsSoundUnique(int32_t sound) { return false; }
    virtual bool IsSoundInterrupting(int32_t sound) { return false; }
    virtual bool UpdateWhenInactive() { return false; }
    virtual int32_t GetMusicCount() = 0;
    virtual int32_t GetStingCount() = 0;
    virtual int32_t GetSoundCount() = 0;
    virtual int32_t GetLoopCount() = 0;
    virtual std::string GetMusicName(int32_t track) = 0;
    virtual std::string GetStingName(int32_t sting) = 0;
    virtual std::string GetSoundName(int32_t sound) = 0;
    virtual std::string GetLoopName(int32_t loop) = 0;
    // A track ended; the map may move the index on (rotation).
    virtual void NextMusic(int32_t& track) {}
    virtual void OnStingEnd(int32_t& track) {}
    // The music resumes where it was after this sting.
    virtual bool StingPausesMusic(int32_t sting) { return false; }
    // The first index whose name equals name ignoring case, else -1.
    virtual int32_t FindMusic(const std::string& name);
    virtual int32_t FindSting(const std::string& name);
    virtual int32_t FindSound(const std::string& name);
    virtual int32_t FindLoop(const std::string& name);
};

class AudioManager {
public:
    struct VO_DATA {
        std::string name;
        std::string path;
    };
    struct MUSIC_MAP {
        std::string name;
        std::string path;
    };

    static constexpr int32_t kVolumeThreshold = 5;
    static constexpr float kSoundCooldown = 0.5f;
    static constexpr float kMusicCheckDelay = 1.0f;

    static AudioManager& GetInstance();
    // Whether the manager object exists (the application's teardown asks before it shuts it down).
    static bool Exists();
    // Tests only: shut the manager down and start it over empty.
    static void ResetForTests();

    AudioManager();
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    bool Load(AudioData* soundMap, bool owns, bool musicActive);
    void Shutdown();
    void Update(float dt);

    // ---- Music ---------------------------------------------------------------------------
    void PlayMusic(int32_t track, bool immediate);
    void SetMusic(int32_t track, bool playNow);
    void SetMusicByName(const std::string& name, bool playNow);
    // Starts the named track at once, without waiting for the current one to end.
    void PlayMusicNowByName(const std::string& name);
    void StartMusic(bool useDefault);
    void RestartMusic(bool immediate);
    void EndMusic(bool immediate);
    void StopMusic();
    bool IsMusicPlaying();
    void PlaySting(int32_t sting);
    void PlayStingByName(const std::string& name);

    // ---- Sounds --------------------------------------------------------------------------
    void PlaySoundIndex(int32_t sound, bool force, float volume);
    void PlaySound(const std::string& name, bool force);
    void PlayQueuedSounds();
    void StopSoundIndex(int32_t sound);
    void StopSound(const std::string& name);
    void StopAllSounds();
    bool IsSoundIndexPlaying(int32_t sound);
    bool IsSoundPlaying(const std::string& name);
    bool HasSound(const std::string& name);
    void SetSoundVolume(int32_t sound, float factor);
    void SetSoundVolumeByName(const std::string& name, float factor);

    // ---- Loops ---------------------------------------------------------------------------
    void StartLoop(int32_t loop, float volume);
    void StartLoopByName(const std::string& name);
    void StopLoop(int32_t loop, bool force);
    void StopLoopByName(const std::string& name, bool force);
    void SetLoopVolume(int32_t loop, float factor);
    void RefreshLoopVolumes();

    // ---- Voice-over ----------------------------------------------------------------------
    bool PlayVoiceOver(const std::string& name, float volume, uint32_t* channel);
    void StopVoiceOver();
    bool IsVoiceOverPlaying();
    // The output level of the voice-over channel, 0..1; 0 when no line plays.
    float GetVOLevel();
    // Whether the voice-over table holds the name (ignoring case).
    bool HasVoiceOver(const std::string& name) const { return voTable_.Contains(name); }

    std::string GetAudioFilePath(const std::string& name, bool isMusic);
    void EnumerateVO();
    void LoadMusicMap();
    void PrecacheMusic();

    // ---- State ---------------------------------------------------------------------------
    AudioData* GetSoundMap() const { return soundMap_; }
    uint32_t GetMusicChannel() const { return musicChannel_; }
    int32_t GetCurrentTrack() const { return currentTrack_; }
    int32_t GetPlayCount() const { return playCount_; }
    bool IsStingPlaying() const { return stingPlaying_; }
    bool IsResumePending() const { return resumePending_; }
    bool IsMusicActive() const { return musicActive_; }
    uint32_t GetResumePosition() const { return resumePosition_; }
    uint32_t GetVOChannel() const { return voChannel_; }
    int32_t GetRequestedTrack() const { return requestedTrack_.load(std::memory_order_acquire); }
    // 0 while not loaded, and when precaching is off.
    uint32_t GetMusicSampleId(int32_t track) const;
    uint32_t GetStingSampleId(int32_t sting) const;
    bool HasPrecacheThread() const { return precacheThread_ != nullptr; }
    bool IsPrecacheFinished() const { return precacheFinished_.load(std::memory_order_acquire); }
    const num::NamedSet<MUSIC_MAP*>& GetMusicTable() const { return musicTable_; }
    const num::NamedSet<VO_DATA*>& GetVOTable() const { return voTable_; }

private:
    struct SoundEntry {
        int32_t requests = 0;
        float volume = 1.0f;
        float cooldown = 0.0f;
        bool unique = false;
        bool interrupting = false;
        // {channel, volume} of each play still listed.
        std::vector<std::pair<uint32_t, float>> channels;
    };
    struct LoopEntry {
        uint32_t channel = 0;
        int32_t references = 0;
        float baseVolume = 1.0f;
    };

    static int PrecacheEntry(util::TervalonThread* thread);
    void OnMusicFinished(bool musicOn);
    void StopPrecacheThread();
    uint32_t LoadTrack(int32_t track);
    bool SoundHasChannel(int32_t sound, uint32_t channel) const;
    SoundEntry* Sound(int32_t sound);
    LoopEntry* Loop(int32_t loop);

    std::unique_ptr<util::TervalonThread> precacheThread_;
    std::atomic<bool> precacheFinished_{false};
    std::atomic<bool> stopPrecache_{false};
    AudioData* soundMap_ = nullptr;
    bool ownsSoundMap_ = true;
    // Written once each from 0 to the loaded id by the precache thread.
    std::unique_ptr<std::atomic<uint32_t>[]> musicIds_;
    std::unique_ptr<std::atomic<uint32_t>[]> stingIds_;
    int32_t musicCount_ = 0;
    int32_t stingCount_ = 0;
    int32_t soundCount_ = 0;
    int32_t loopCount_ = 0;
    std::atomic<int32_t> requestedTrack_{0};
    uint32_t musicChannel_ = 0;
    int32_t currentTrack_ = -1;
    int32_t playCount_ = 0;
    int32_t volumeThreshold_ = kVolumeThreshold;
    float musicTimer_ = kMusicCheckDelay;
    float soundCooldown_ = kSoundCooldown;
    bool stingPlaying_ = false;
    bool resumePending_ = false;
    bool musicActive_ = true;
    bool precache_ = true;
    bool preloadBank_ = false;
    uint32_t resumePosition_ = 0;
    std::vector<SoundEntry> sounds_;
    std::vector<LoopEntry> loops_;
    num::NamedSet<VO_DATA*> voTable_;
    VO_DATA* currentVO_ = nullptr;
    uint32_t voChannel_ = 0;
    num::NamedSet<MUSIC_MAP*> musicTable_;
    bool soundsRequested_ = false;
    bool soundsDirty_ = false;
    bool loopsDirty_ = false;
};

}  // namespace audio
