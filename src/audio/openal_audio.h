// The audio back end over OpenAL Soft: samples decoded whole into kept 16-bit PCM (at most ten
// voices each), music and voice-over streamed through queued buffers, tracker music through
// libopenmpt, one music channel crossfading into the next, one voice-over channel, and any
// number of effect channels, with the category volumes applied. Channel operations that stop or
// move a channel are deferred while output is paused and replayed on resume. A removed device
// is followed to the default one; with no device the back end stays uninitialised and silent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/al_mixer.h"
#include "audio/base_audio.h"
#include "audio/push_stream.h"
#include "core/math_easing.h"

namespace audio {

class OpenALAudio : public Audio, public PushStreamMaker {
public:
    // The device's rate range: pitch changes stay within it.
    static constexpr int kMinRate = 100;
    static constexpr int kMaxRate = 200000;
    static constexpr float kFadeSeconds = 2.0f;
    // After a failed reopen the device is tried again this often.
    static constexpr float kDeviceRetrySeconds = 3.0f;
    // Below or at these category volumes music and voice-over do not start, nor effects whose
    // volume times the sound volume is not above it.
    static constexpr float kVolumeThreshold = 5.0f;
    static constexpr const char* kErrorPrefix = "[BASS] sound system error: ";

    struct Options {
        // Tests: render into memory and step the pump by hand.
        bool loopback = false;
        bool pumpThread = true;
        // Tests: a smaller bound on a decoded sample.
        size_t maxSampleBytes = kMaxSampleBytes;
    };

    static OpenALAudio& GetInstance();

    OpenALAudio();
    explicit OpenALAudio(const Options& options);
    ~OpenALAudio() override;

    void Init(const std::string& bankPath, bool preload) override;
    void Shutdown() override;
    void Update(float dt) override;
    uint32_t PlayMusic(const std::string& file, float volume, bool loop) override;
    uint32_t PlayMusicSample(uint32_t id, float volume, bool loop) override;
    uint32_t LoadSample(const vfs::FileData& file, bool loop) override;
    uint32_t PlaySample(uint32_t id, float volume) override;
    bool SupportsCrossfade() override { return true; }
    uint32_t PlayMusicSampleFaded(uint32_t id, float fadeOut, float fadeIn, float volume, bool loop) override;
    uint32_t PlayMusicFaded(const std::string& file, float fadeOut, float fadeIn, float volume, bool loop) override;
    bool IsStreaming() override { return true; }
    uint32_t PlayVoiceOver(const std::string& file, float volume) override;
    // At most kMaxEffectStreams at once: each holds its file's bytes.
    uint32_t PlaySoundStream(const std::string& file, float volume) override;
    static constexpr size_t kMaxEffectStreams = 4;
    size_t GetEffectStreamCount() const { return effectStreams_.size(); }
    void SetChannelPitch(uint32_t channel, float ratio) override;
    void SetChannelVolume(uint32_t channel, float volume) override;
    bool IsChannelPlaying(uint32_t channel) override;
    void StopChannel(uint32_t channel) override;
    void StopMusic() override;
    void Pause() override;
    void Resume() override;
    uint32_t GetSampleLength(uint32_t id) override;
    void SetMusicVolume(int32_t volume) override;
    float GetMusicPosition() override;
    void SetMusicPosition(float seconds) override;
    uint64_t GetMusicPositionBytes() override;
    void SetMusicPositionBytes(uint32_t position) override;
    float GetMusicLength() override;
    float GetVOPosition() override;
    void SetVOPosition(float seconds) override;
    uint64_t GetVOPositionBytes() override;
    void SetVOPositionBytes(uint32_t position) override;
    float GetVOLength() override;
    float GetChannelLevel(uint32_t channel) override;
    float GetChannelLength(uint32_t channel) override;
    float GetChannelPosition(uint32_t channel) override;
    void SetChannelPosition(uint32_t channel, float seconds) override;
    void FreeIdleSamples() override;
    void FreeBankSamples(const std::string& entryName, bool force) override;
    void ReleaseAll() override;
    bool IsSamplePlaying(const Sample& sample) override;

    std::unique_ptr<PushStream> CreatePushStream(int rate, int channels) override;

    // No device could be opened (at start, or again after the device went away).
    bool HasNoSoundDevice() const { return noDevice_; }
    // The system's default output changed or a device went away (main thread). An empty id or
    // the name of a listed device moves output to the default device.
    void OnDefaultDeviceChanged(const std::string& deviceId);
    // Drops the delayed sounds and the channel operations recorded while paused.
    void ClearPendingList();
    // Logs the device list.
    void EnumerateDevices();
    // Logs the text of the last failure, if any, and clears it.
    void ProcessError();
    static const char* ErrorText(int code);

    uint32_t GetVOChannel() const { return voChannel_; }
    uint32_t GetFadingChannel() const { return fadingChannel_; }
    size_t GetDeferredCount() const { return deferred_.size(); }
    AlMixer& Mixer() { return mixer_; }

private:
    struct Deferred {
        uint32_t channel;
        int kind;  // kStop or kPosition
        float seconds;
    };
    static constexpr int kStop = 0;
    static constexpr int kPosition = 1;

    Sample* FindSampleLocked(uint32_t id);
    // Loads a record's data again when it has none (after FreeIdleSamples or a failed load).
    bool LoadSampleDataLocked(Sample& sample);
    uint32_t CreateStream(const std::string& path, bool loop);
    // Stops a channel of the mixer's own streams and frees it; sample voices are only stopped.
    void StopAndFree(uint32_t channel);
    // A free channel of a sample (its data reloaded when it had none); 0, with the error
    // logged, when there is none.
    uint32_t ChannelForSample(uint32_t id);
    // The current track becomes the fading one (when fading out) and the fade-in is armed.
    void StartCrossfade(float fadeOut, float fadeIn);
    void ApplyMusicGain();
    float FadeInFactor() const;
    void SetPositionSeconds(uint32_t channel, float seconds);
    uint64_t PositionBytes(uint32_t channel);
    void SetPositionBytes(uint32_t channel, uint32_t bytes);
    void SwapDevice();
    void ForgetChannels();

    Options options_;
    AlMixer mixer_;
    bool noDevice_ = false;
    bool deviceLost_ = false;
    float retryTimer_ = 0.0f;
    uint32_t fadingChannel_ = 0;
    float fadingTrackScale_ = 1.0f;
    math::Counter fadeOut_{kFadeSeconds};
    math::Counter fadeIn_{kFadeSeconds};
    uint32_t voChannel_ = 0;
    // Sound effects played as streams, freed once they end.
    std::vector<uint32_t> effectStreams_;
    std::string voName_;
    float voiceTrackScale_ = 1.0f;
    std::vector<Deferred> deferred_;
};

}  // namespace audio
