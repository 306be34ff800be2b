// A back end that records instead of sounding, for the logic above it (banks, manager,
// voice-over). Channels are counted from 1 and play until a test ends them; lengths, levels
// and positions are scripted. Install it with audio::Audio::Install.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "audio/base_audio.h"
#include "core/file_io.h"
#include "core/named_set.h"

namespace testsupport {

// Each play method appends a Call to calls, marks a new channel as playing and returns its number,
// so a test can script a situation, run the code above and then read the log. Two locks are in
// use: mutex_ guards the load list and the gate, because loads may run on another thread, and
// SampleLock() guards the inherited sample table.
class RecordingAudio : public audio::Audio {
public:
    struct Call {
        std::string op;  // "sample", "music", "music_sample", "music_faded", "music_sample_faded", "vo",
                         // "stop", "stop_music", "volume", "pitch", "music_pos_bytes", "vo_pos"
        std::string name;
        // Sample id, or 0 for plays by file name; "music_pos_bytes" stores its byte position here
        // instead.
        uint32_t id = 0;
        uint32_t channel = 0;
        // Holds the one float argument of the call: the pitch ratio for "pitch" and the seconds
        // for "vo_pos", otherwise a volume.
        float volume = 0.0f;
        float fadeOut = 0.0f;
        float fadeIn = 0.0f;
        bool loop = false;
    };

    // Opens the "device" and runs the shared initialisation.
    void Init(const std::string& bankPath, bool preload) override
    {
        // A scripted failure returns before the shared initialisation, so initialised_ keeps its
        // earlier value and no bank is read.
        if (failInit) return;
        initialised_ = true;
        paused_ = false;
        Audio::Init(bankPath, preload);
    }
    void Shutdown() override { initialised_ = false; }

    uint32_t LoadSample(const vfs::FileData& file, bool loop) override
    {
        {
            // A unique_lock is needed because the wait below releases the mutex while it blocks;
            // otherwise OpenGate could not get in to end the wait.
            std::unique_lock<std::mutex> lock(mutex_);
            // Logged before the gate and the refusal, so Loads() also lists files that are still
            // waiting or that fail.
            loads_.push_back(file.name);
            if (gatedName_ == file.name) {
                gateReached_ = true;
                changed_.notify_all();
                // The safety limit only ends a broken run: a passing test opens the gate.
                changed_.wait_for(lock, std::chrono::seconds(10), [this] { return gateOpen_; });
            }
            // Checked after the gate, so a test can hold a load back and then let it fail with 0.
            if (refused.count(file.name)) return 0;
        }
        // The id comes from the name alone, so loading a name twice answers the same id and keeps
        // the first entry with its loop flag and size. mutex_ is already released here, so the two
        // locks are not held together.
        const uint32_t id = num::HashName(file.name, true);
        std::lock_guard<std::recursive_mutex> guard(SampleLock());
        if (samples_.FindByKey(id) == nullptr) {
            auto sample = std::make_unique<audio::Sample>();
            sample->id = id;
            sample->handle = id;
            sample->loop = loop;
            sample->size = file.size;
            sample->name = file.name;
            // The unique_ptr gives up ownership here, which leaves the table with the only pointer
            // to the sample.
            samples_.AddByKey(id, sample.release());
        }
        return id;
    }

    uint32_t PlaySample(uint32_t id, float volume) override
    {
        std::string name;
        {
            std::lock_guard<std::recursive_mutex> guard(SampleLock());
            const audio::Sample* sample = samples_.FindByKey(id);
            if (sample == nullptr) return 0;
            // Copied under the lock, so the entry is no longer needed when the call is recorded.
            name = sample->name;
        }
        // Too quiet to play: with soundVolume_ at 0.5, a volume of 10 gives 5.0 and is refused,
        // while 12 gives 6.0 and plays. Returning before NewChannel keeps refused plays out of
        // both the log and the channel numbering.
        if (volume * soundVolume_ <= 5.0f) return 0;
        return Record({"sample", name, id, NewChannel(), volume});
    }
    uint32_t PlayMusic(const std::string& file, float volume, bool loop) override
    {
        // Stored before the missing-file check, so the scale and the name change even when the
        // play answers 0. PlayMusicFaded does not touch the scale.
        musicTrackScale_ = volume;
        musicName_ = file;
        if (missingMusic.count(file)) return musicChannel_ = 0;
        return musicChannel_ = Record({"music", file, 0, NewChannel(), volume, 0, 0, loop});
    }
    uint32_t PlayMusicSample(uint32_t id, float volume, bool loop) override
    {
        musicName_.clear();
        return musicChannel_ = Record({"music_sample", NameOf(id), id, NewChannel(), volume, 0, 0, loop});
    }
    bool SupportsCrossfade() override { return crossfade; }
    uint32_t PlayMusicFaded(const std::string& file, float fadeOut, float fadeIn, float volume, bool loop) override
    {
        musicName_ = file;
        if (missingMusic.count(file)) return musicChannel_ = 0;
        return musicChannel_ = Record({"music_faded", file, 0, NewChannel(), volume, fadeOut, fadeIn, loop});
    }
    uint32_t PlayMusicSampleFaded(uint32_t id, float fadeOut, float fadeIn, float volume, bool loop) override
    {
        return musicChannel_ =
                   Record({"music_sample_faded", NameOf(id), id, NewChannel(), volume, fadeOut, fadeIn, loop});
    }
    bool IsStreaming() override { return streaming; }
    uint32_t PlayVoiceOver(const std::string& file, float volume) override
    {
        if (missingMusic.count(file)) return 0;
        // Reached only by a successful play; after a missing file voChannel still names the
        // earlier voice-over.
        return voChannel = Record({"vo", file, 0, NewChannel(), volume});
    }
    void SetChannelPitch(uint32_t channel, float ratio) override { Record({"pitch", "", 0, channel, ratio}); }
    void SetChannelVolume(uint32_t channel, float volume) override { Record({"volume", "", 0, channel, volume}); }
    bool IsChannelPlaying(uint32_t channel) override { return playing.count(channel) != 0; }
    void StopChannel(uint32_t channel) override
    {
        // Recorded before the erase and without checking playing, so stopping a channel that has
        // already ended still shows in the log.
        Record({"stop", "", 0, channel});
        playing.erase(channel);
        if (channel == musicChannel_) musicChannel_ = 0;
    }
    void StopMusic() override
    {
        // Must come before the reset below, so that the call names the channel being stopped; it
        // is 0 when no music was on.
        Record({"stop_music", "", 0, musicChannel_});
        playing.erase(musicChannel_);
        musicChannel_ = 0;
    }
    void Pause() override { paused_ = true; }
    void Resume() override { paused_ = false; }
    uint32_t GetSampleLength(uint32_t id) override
    {
        std::lock_guard<std::recursive_mutex> guard(SampleLock());
        const audio::Sample* sample = samples_.FindByKey(id);
        // The length is the byte size of the loaded file, so a test chooses it through the
        // FileData it passes; an unknown id gives 0.
        return sample ? sample->size : 0;
    }
    uint64_t GetMusicPositionBytes() override { return musicPositionBytes; }
    void SetMusicPositionBytes(uint32_t position) override { Record({"music_pos_bytes", "", position, musicChannel_}); }
    float GetVOPosition() override { return voPosition; }
    void SetVOPosition(float seconds) override { Record({"vo_pos", "", 0, voChannel, seconds}); }
    float GetChannelLevel(uint32_t channel) override
    {
        auto it = levels.find(channel);
        return it == levels.end() ? 0.0f : it->second;
    }

    // ---- For the tests -----------------------------------------------------------------
    // A channel ends (as when its sound has played out).
    void Finish(uint32_t channel) { playing.erase(channel); }
    // Like Finish, this leaves musicChannel_ set: the code above has to notice the end through
    // IsChannelPlaying.
    void FinishAll() { playing.clear(); }
    std::vector<Call> Calls(const std::string& op) const
    {
        std::vector<Call> out;
        for (const Call& call : calls) {
            if (call.op == op) out.push_back(call);
        }
        return out;
    }
    std::vector<std::string> Loads() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return loads_;
    }
    // Answers 0 before the first play, since numbering starts at 1.
    uint32_t LastChannel() const { return nextChannel_ - 1; }
    size_t SampleCount() const
    {
        std::lock_guard<std::recursive_mutex> guard(SampleLock());
        return samples_.GetCount();
    }
    // LoadSample of this name waits (on whatever thread) until OpenGate.
    void GateLoad(const std::string& name)
    {
        // Call this before the load starts. There is one gate: a second call replaces the name and
        // closes the gate again.
        std::lock_guard<std::mutex> lock(mutex_);
        gatedName_ = name;
        gateOpen_ = false;
        gateReached_ = false;
    }
    bool WaitUntilGateReached()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate also covers a load that reached the gate before this call. The answer is
        // false if none arrives within ten seconds.
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return gateReached_; });
    }
    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        gateOpen_ = true;
        // Both waits share changed_, so all are woken and each checks its own flag. The gate stays
        // open, so later loads of the same name pass straight through.
        changed_.notify_all();
    }
    void SetInitialisedForTests(bool on) { initialised_ = on; }

    std::vector<Call> calls;
    std::set<uint32_t> playing;
    std::set<std::string> refused;       // LoadSample fails for these file names
    std::set<std::string> missingMusic;  // music and voice-over plays of these files answer 0
    std::map<uint32_t, float> levels;
    uint64_t musicPositionBytes = 0;
    float voPosition = 0.0f;
    uint32_t voChannel = 0;
    bool crossfade = true;
    bool streaming = true;
    bool failInit = false;

private:
    uint32_t NewChannel()
    {
        const uint32_t channel = nextChannel_++;
        playing.insert(channel);
        return channel;
    }
    // Returns the call's channel so that a play method can log and answer in one expression.
    uint32_t Record(const Call& call)
    {
        calls.push_back(call);
        return call.channel;
    }
    // Gives an empty name for an unknown id; music samples are therefore recorded as playing even
    // when never loaded, unlike in PlaySample.
    std::string NameOf(uint32_t id)
    {
        std::lock_guard<std::recursive_mutex> guard(SampleLock());
        const audio::Sample* sample = samples_.FindByKey(id);
        return sample ? sample->name : std::string();
    }

    uint32_t nextChannel_ = 1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> loads_;
    std::string gatedName_;
    bool gateOpen_ = false;
    bool gateReached_ = false;
};

// Installs a recording back end for the lifetime of the object.
class ScopedRecordingAudio {
public:
    ScopedRecordingAudio() { audio::Audio::Install(&backEnd_); }
    // The body runs before backEnd_ is destroyed, so the installed pointer is cleared while its
    // target still exists.
    ~ScopedRecordingAudio() { audio::Audio::Install(nullptr); }
    // The address of backEnd_ is installed globally, so a copy would uninstall a back end that it
    // never installed.
    ScopedRecordingAudio(const ScopedRecordingAudio&) = delete;
    ScopedRecordingAudio& operator=(const ScopedRecordingAudio&) = delete;
    RecordingAudio& operator*() { return backEnd_; }
    RecordingAudio* operator->() { return &backEnd_; }
    const RecordingAudio* operator->() const { return &backEnd_; }

private:
    RecordingAudio backEnd_;
};

}  // namespace testsupport
