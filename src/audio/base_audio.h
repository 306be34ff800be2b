// The abstract audio back end: the one object through which every sound, music track and
// voice-over line reaches the sound device. It keeps the category volumes, the loaded samples
// (and the names that failed to load), the sound bank, the delayed sounds and the music mute
// fade; a back end adds the channel operations.
//
// Every caller reaches the back end through Audio::Get(). The program installs its real back
// end at start-up; tests install a recording one; until then a silent stand-in answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/named_set.h"

namespace vfs {
struct FileData;
}

namespace audio {

class AudioSet;

// A loaded (or once loaded) sample. Its id is the case-insensitive name hash of the file name.
struct Sample {
    uint32_t id = 0;
    // The library's sample handle; 0 while its data is not loaded (a play reloads it).
    uint32_t handle = 0;
    bool loop = false;
    // Byte size of the file it was loaded from.
    uint32_t size = 0;
    std::string name;
};

// A named piece of a music file, read from "sounds/segments.lua".
struct MusicSegments {
    std::string name;
    std::string file;
    int32_t order = 0;
    int32_t row = 0;
    float bias = 1.0f;
};

class Audio {
public:
    struct BrokenSamples {
        std::string name;
    };
    // One candidate of PlayRandomSound.
    struct SoundRef {
        uint32_t id = 0;
        std::string name;
    };

    static constexpr float kDefaultCategoryVolume = 70.0f;
    static constexpr float kDefaultSoundScale = 0.6f;
    static constexpr float kMuteFadeSeconds = 1.0f;
    static constexpr const char* kSegmentFile = "sounds/segments.lua";

    // The installed back end, else the silent stand-in (never initialised, every play 0).
    static Audio& Get();
    // Installs a back end (not owned; it must outlive its use); null restores the stand-in.
    static void Install(Audio* backEnd);

    Audio();
    virtual ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Called last by ReleaseAll.
    virtual void OnReleaseAll() {}
    // The shared part of initialisation; the back end runs it once the device is open and it
    // counts as initialised.
    virtual void Init(const std::string& bankPath, bool preload);
    virtual void Shutdown() = 0;
    // Music mute fade and delayed sounds.
    virtual void Update(float dt);
    // Finds or loads a sample; 0 when it cannot be loaded (and never tried again after).
    virtual uint32_t GetSample(const std::string& name, bool loop);
    // The sample of the file was refused only as too long to hold in memory: it plays as a
    // stream instead.
    bool IsStreamedOnly(const std::string& name) const;
    // A sound effect streamed from its file (one refused as a sample for its length); 0 when it
    // cannot play.
    virtual uint32_t PlaySoundStream(const std::string& file, float volume) { return 0; }
    virtual void StopMusicIfReady();
    virtual uint32_t PlayMusic(const std::string& file, float volume, bool loop) = 0;
    virtual uint32_t PlayMusicSample(uint32_t id, float volume, bool loop);
    virtual uint32_t PlayRandomSound(const std::vector<SoundRef>& list, float volume, int32_t level, float delay);
    virtual uint32_t PlaySound(const std::string& name, float volume, float delay);
    virtual uint32_t PlaySoundAtLevel(const std::string& name, float volume, int32_t level, float delay);
    // Registers the bytes of file (whose name is the sample's file name); 0 on failure.
    virtual uint32_t LoadSample(const vfs::FileData& file, bool loop) = 0;
    virtual uint32_t PlaySample(uint32_t id, float volume) = 0;
    virtual bool SupportsCrossfade();
    virtual uint32_t PlayMusicSampleFaded(uint32_t id, float fadeOut, float fadeIn, float volume, bool loop);
    virtual uint32_t PlayMusicFaded(const std::string& file, float fadeOut, float fadeIn, float volume, bool loop);
    virtual bool IsStreaming();
    virtual uint32_t PlayVoiceOver(const std::string& file, float volume);
    virtual void SetChannelPitch(uint32_t channel, float ratio) = 0;
    virtual void SetChannelVolume(uint32_t channel, float volume) = 0;
    virtual bool IsChannelPlaying(uint32_t channel) = 0;
    virtual void StopChannel(uint32_t channel) = 0;
    virtual void StopSound(uint32_t channel);
    virtual void StopMusic() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual uint32_t GetSampleLength(uint32_t id) = 0;
    virtual void SetSoundVolume(int32_t volume);
    virtual void SetMusicVolume(int32_t volume);
    virtual void SetVoiceVolume(int32_t volume);
    virtual float GetMusicPosition();
    virtual void SetMusicPosition(float seconds);
    virtual uint64_t GetMusicPositionBytes();
    virtual void SetMusicPositionBytes(uint32_t position);
    virtual float GetMusicLength();
    virtual float GetVOPosition();
    virtual void SetVOPosition(float seconds);
    virtual uint64_t GetVOPositionBytes();
    virtual void SetVOPositionBytes(uint32_t position);
    virtual float GetVOLength();
    virtual float GetChannelLevel(uint32_t channel);
    virtual float GetChannelLength(uint32_t channel);
    virtual float GetChannelPosition(uint32_t channel);
    virtual void SetChannelPosition(uint32_t channel, float seconds);
    virtual void MuteMusic(bool mute);
    virtual bool IsMusicSilent();
    virtual void FreeIdleSamples();
    virtual void FreeBankSamples(const std::string& entryName, bool force);
    // The shared release, then the hook. A back end that frees its library overrides it as
    // ReleaseShared(), free the library, OnReleaseAll().
    virtual void ReleaseAll();
    virtual float GetSoundScale();
    virtual void SetSoundScale(float scale);

    // Back-end operations that the layers above call; harmless here.
    // After a language change: localised bank variants look their files up again.
    virtual void RefreshLanguage();
    // Whether any channel of the sample plays.
    virtual bool IsSamplePlaying(const Sample& sample);

    // Reads "AudioSegments" from the file into the segment set (only while initialised).
    void LoadSegments(const std::string& path);

    bool IsInitialised() const { return initialised_.load(std::memory_order_acquire); }
    bool IsPaused() const { return paused_.load(std::memory_order_acquire); }
    float GetSoundVolume() const { return soundVolume_; }
    float GetMusicVolume() const { return musicVolume_; }
    float GetVoiceVolume() const { return voiceVolume_; }
    bool IsMusicMuted() const { return muted_; }
    AudioSet* GetSoundBank() const { return bank_.get(); }
    const std::string& GetBankPath() const { return bankPath_; }
    const std::string& GetCurrentMusicName() const { return musicName_; }
    uint32_t GetMusicChannel() const { return musicChannel_; }
    size_t GetDelayedSoundCount() const { return delayed_.size(); }
    bool IsBroken(const std::string& name) const;
    const num::NamedSet<MusicSegments*>& GetSegments() const { return segments_; }

protected:
    struct DelayedSound {
        std::string name;
        float delay = 0.0f;
        float volume = 1.0f;
        int32_t level = -1;
    };

    // Guards the sample set and the broken-sample set: the music precache thread loads
    // samples while the main thread plays. A back end holds it while it reads or changes
    // either set, and only for that: decoding happens outside it, so a long load never
    // holds up a play.
    std::recursive_mutex& SampleLock() const { return sampleLock_; }
    // Records a file (by its cache key) whose sample was refused for its length.
    void MarkStreamedOnly(const std::string& key);
    // Stops the music, forgets the samples (the library's data is the back end's to free) and
    // the segments, and deletes the sound bank.
    void ReleaseShared();

    std::string bankPath_;
    std::unique_ptr<AudioSet> bank_;
    float soundVolume_ = kDefaultCategoryVolume;
    float musicVolume_ = kDefaultCategoryVolume;
    float voiceVolume_ = kDefaultCategoryVolume;
    float soundScale_ = kDefaultSoundScale;
    float musicTrackScale_ = 1.0f;
    float voiceBaseScale_ = 1.0f;
    std::string musicName_;
    uint32_t musicChannel_ = 0;
    num::NamedSet<Sample*> samples_;
    num::NamedSet<BrokenSamples*> broken_;
    std::set<std::string> streamedOnly_;
    num::NamedSet<MusicSegments*> segments_;
    std::vector<std::unique_ptr<DelayedSound>> delayed_;
    math::Counter muteFade_{kMuteFadeSeconds};
    int32_t muteFrom_ = 0;
    int32_t muteTo_ = 0;
    int32_t muteCurrent_ = 0;
    int32_t muteSaved_ = 0;
    bool muted_ = false;
    std::atomic<bool> initialised_{false};
    std::atomic<bool> paused_{false};

private:
    void StartMuteFade(int32_t from);

    mutable std::recursive_mutex sampleLock_;
};

// The stand-in when no back end is installed: never initialised, so every play answers 0.
class SilentAudio : public Audio {
public:
    void Shutdown() override {}
    uint32_t PlayMusic(const std::string&, float, bool) override { return 0; }
    uint32_t LoadSample(const vfs::FileData&, bool) override { return 0; }
    uint32_t PlaySample(uint32_t, float) override { return 0; }
    void SetChannelPitch(uint32_t, float) override {}
    void SetChannelVolume(uint32_t, float) override {}
    bool IsChannelPlaying(uint32_t) override { return false; }
    void StopChannel(uint32_t) override {}
    void StopMusic() override {}
    void Pause() override {}
    void Resume() override {}
    uint32_t GetSampleLength(uint32_t) override { return 0; }
};

}  // namespace audio
