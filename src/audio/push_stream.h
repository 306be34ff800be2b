// A push stream: float PCM that a producer (a video clip's decode thread) appends from any
// thread while the back end plays it. The back end that is running installs itself as the
// maker; without one (no device, not started) no stream is made and a clip runs silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace audio {

class PushStream {
public:
    // Frees the stream; its queued sound is dropped.
    virtual ~PushStream() = default;
    // Appends interleaved frames (frames x channels floats). Safe from any thread; false when
    // the data could not be queued.
    virtual bool Put(const float* interleaved, size_t frames) = 0;
    // Starts playback, or carries on; does not restart. Safe from any thread.
    virtual void Play() = 0;
    // Linear gain 0..1. Safe from any thread.
    virtual void SetVolume(float linear) = 0;
    // Frames that have played since the stream was made or last flushed.
    virtual uint64_t PlayedFrames() const = 0;
    // Drops every queued frame and restarts the count of played frames (a seek).
    virtual void Flush() = 0;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
};

class PushStreamMaker {
public:
    virtual ~PushStreamMaker() = default;
    // A new stream, or null when it cannot be made (the maker logs why).
    virtual std::unique_ptr<PushStream> CreatePushStream(int rate, int channels) = 0;
};

// The maker of the running back end, or null. Set and cleared on the main thread.
PushStreamMaker* GetPushStreamMaker();
void SetPushStreamMaker(PushStreamMaker* maker);

}  // namespace audio
