// The layer over OpenAL Soft: one device and context, sample buffers (16-bit PCM kept in
// memory, so buffers can be rebuilt and levels measured), channels of three kinds (a sample
// voice on a static buffer, a decoded stream and a push stream on queued buffers) reached
// through generation-checked handles, and the pump that refills queued buffers. The pump runs
// on its own thread, or is stepped by hand (tests) so renders repeat exactly.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/handle_table.h"
#include "audio/push_stream.h"
#include "audio/sound_decoder.h"

namespace audio {

// Error codes of the back end; the numbers follow the texts the back end logs for them.
enum AudioError : int {
    kErrorNone = 0,
    kErrorMemory = 1,
    kErrorDriver = 3,
    kErrorHandle = 5,
    kErrorFormat = 6,
    kErrorInit = 8,
    kErrorNoChannel = 18,
    kErrorDevice = 23,
    kErrorUnknown = -1,
};

class AlMixer {
public:
    static constexpr int kOutputRate = 44100;
    // Voices one sample buffer may sound at once.
    static constexpr int kVoicesPerBuffer = 10;
    // Frames per queued stream buffer and buffers queued ahead.
    static constexpr size_t kChunkFrames = 4096;
    static constexpr int kChunksAhead = 4;
    // Push streams refuse data beyond this many seconds not yet played.
    static constexpr int kMaxPushSeconds = 30;

    struct Options {
        // Render into memory (ALC_SOFT_loopback, stereo float) instead of the default device.
        bool loopback = false;
        // Refill queued buffers on a thread of our own; off: call Pump by hand.
        bool pumpThread = true;
    };

    AlMixer();
    ~AlMixer();
    AlMixer(const AlMixer&) = delete;
    AlMixer& operator=(const AlMixer&) = delete;

    // Opens the default device (or a loopback one). False when there is none.
    bool Open(const Options& options);
    // Closes the device and drops every buffer, channel and push stream.
    void Shutdown();
    bool IsOpen() const;
    // False once the device has gone away (ALC_CONNECTED); true while no device is open.
    bool IsConnected();
    // Closes the device and opens the default one again, rebuilding every buffer from its kept
    // PCM and every channel at its position. False when no device opens: everything is kept
    // for the next attempt.
    bool Reopen();
    std::string DeviceName() const;
    // The device names the system lists, and the default one's name.
    static std::vector<std::string> ListDevices(std::string& defaultName);

    // The code of the last failure, and its reset.
    int LastError() const { return lastError_.load(); }
    void SetError(int code) { lastError_.store(code); }

    // ---- Sample buffers ----
    // 0 on failure (LastError says why).
    uint32_t CreateBuffer(Pcm pcm, bool loop);
    // Stops and forgets its voices.
    void FreeBuffer(uint32_t buffer);
    bool IsBuffer(uint32_t buffer) const;
    uint64_t BufferFrames(uint32_t buffer) const;
    int BufferChannels(uint32_t buffer) const;
    // A channel for the buffer, stopped and at its start: a free or silent voice of the buffer,
    // else a new one while fewer than kVoicesPerBuffer exist; else 0 and kErrorNoChannel.
    uint32_t GetBufferChannel(uint32_t buffer);
    // Whether any channel of the buffer is playing.
    bool IsBufferPlaying(uint32_t buffer);

    // ---- Streams ----
    // A stopped stream channel over the decoder; 0 on failure.
    uint32_t CreateStream(std::unique_ptr<StreamDecoder> decoder);

    // ---- Channels (every kind) ----
    // restart: from the start; otherwise a stopped channel starts and a playing one carries on.
    bool Play(uint32_t channel, bool restart);
    void Stop(uint32_t channel);
    // Stops and removes a stream or push channel (sample voices belong to their buffer).
    void FreeChannel(uint32_t channel);
    bool IsChannel(uint32_t channel) const;
    // Playing (a stream plays until its data has played out; output pause does not count).
    bool IsPlaying(uint32_t channel);
    void SetGain(uint32_t channel, float linear);
    float GetGain(uint32_t channel) const;
    void SetLooping(uint32_t channel, bool loop);
    // Playback rate in Hz (pitch = rate / the data's rate); the data's own rate.
    void SetRate(uint32_t channel, int hz);
    int GetDataRate(uint32_t channel) const;
    int GetChannelCount(uint32_t channel) const;
    uint64_t GetPositionFrames(uint32_t channel);
    bool SetPositionFrames(uint32_t channel, uint64_t frame);
    uint64_t GetLengthFrames(uint32_t channel) const;
    // Peak of the left (or only) channel over the 20 ms before the play position, 0..1, before gain.
    float GetLevel(uint32_t channel);

    // ---- Output ----
    void PauseOutput();
    void ResumeOutput();
    bool IsOutputPaused() const { return paused_; }
    // Loopback only: mixes frames stereo float frames into out (silence while paused).
    void Render(float* out, size_t frames);
    // One refill pass over streams and push streams.
    void Pump();

    // ---- Push streams ----
    std::unique_ptr<PushStream> CreatePushStream(int rate, int channels);

    // Tests: the next Open or Reopen finds no device; a disconnect as the device would report it.
    static void ForceNoDeviceForTests(bool noDevice);
    void SimulateDisconnectForTests() { simulatedDisconnect_ = true; }

    size_t ChannelCountForTests() const;

    struct PushShared;
    struct Voice;
    struct Buffer;

private:
    friend class AlPushStream;

    bool OpenDeviceLocked();
    std::pair<int, int> DataFormatLocked(uint32_t channel) const;
    uint32_t AddVoiceLocked(std::unique_ptr<Voice> v);
    unsigned int TakeSpareBufferLocked(Voice& v);
    void CloseDeviceLocked();
    void BuildAlLocked();
    void TearDownAlLocked();
    void DetachPushStreams();
    uint32_t NewSourceLocked(Voice& voice);
    void ConfigureSourceLocked(Voice& voice);
    void FillStreamLocked(Voice& voice);
    void PumpVoiceLocked(uint32_t handle, Voice& voice);
    void ResetQueueLocked(Voice& voice);
    uint64_t PositionLocked(Voice& voice);
    bool SetPositionLocked(Voice& voice, uint64_t frame);
    bool IsPlayingLocked(Voice& voice);
    bool PlayLocked(Voice& voice, bool restart);
    void StopLocked(Voice& voice);
    // Push stream operations (the stream holds its channel).
    uint64_t PushPlayedFrames(uint32_t channel);
    void PushFlush(uint32_t channel);
    void PushRemove(uint32_t channel);
    void PumpLoop();
    void StopPumpThread();

    mutable std::mutex mutex_;
    Options options_;
    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    bool open_ = false;
    bool paused_ = false;
    bool directChannels_ = false;
    bool floatFormats_ = false;
    bool simulatedDisconnect_ = false;
    std::string deviceName_;
    std::atomic<int> lastError_{0};
    HandleTable<Buffer> buffers_;
    HandleTable<Voice> channels_;
    std::vector<std::shared_ptr<PushShared>> pushes_;

    std::thread pump_;
    std::mutex pumpWait_;
    std::condition_variable pumpWake_;
    bool pumpStop_ = false;
};

}  // namespace audio
