// A video clip's sound and clock. The decode thread hands decoded sound to the clip's audio
// interface; OpenALStreamInterface feeds it into a push stream of the running back end and
// reports the played position as the clip's time, so the pictures follow the sound. Without a
// push stream the clip keeps time by adding up the frame times. AudioInterfaceFac makes the
// interfaces; the clip owns its interface and deletes it after its decode thread has stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/push_stream.h"

namespace audio {

class TheoraClip;

// A clip's clock in seconds, advanced by the frame time unless paused.
class VideoTimer {
public:
    virtual ~VideoTimer() = default;
    virtual float GetTime() const { return time_; }
    virtual void Update(float dt)
    {
        if (!paused_) time_ += dt;
    }
    virtual void Pause() { paused_ = true; }
    virtual void Play() { paused_ = false; }
    virtual bool IsPaused() const { return paused_; }
    virtual void Stop() {}
    virtual void SetSpeed(float speed) { speed_ = speed; }
    virtual float GetSpeed() const { return speed_; }
    virtual void Seek(float time) { time_ = time; }

protected:
    float time_ = 0.0f;
    float speed_ = 1.0f;
    bool paused_ = false;
};

// Where a clip's decode thread puts its sound.
class VideoAudioInterface {
public:
    VideoAudioInterface(TheoraClip* clip, int channels, int rate) : clip_(clip), channels_(channels), rate_(rate) {}
    virtual ~VideoAudioInterface() = default;
    // One planar float buffer per channel, `samples` samples each (decode thread).
    virtual void insertData(float** channels, int samples) = 0;
    // Frees the back end's stream; the clip calls it once its decode thread has stopped.
    virtual void ReleaseStream() = 0;
    // The clip seeks (its decode thread stopped): queued sound goes, the clock starts at time.
    virtual void Restart(float time) {}
    // A back-end stream plays the sound.
    virtual bool HasStream() const { return false; }
    // Everything handed over has played (true without a stream).
    virtual bool IsPlayedOut() const { return true; }

    TheoraClip* GetClip() const { return clip_; }
    int GetChannels() const { return channels_; }
    int GetRate() const { return rate_; }

protected:
    TheoraClip* clip_;
    int channels_;
    int rate_;
};

class OpenALStreamInterface : public VideoAudioInterface, public VideoTimer {
public:
    // Installs itself as the clip's timer and makes the push stream when a back end runs.
    OpenALStreamInterface(TheoraClip* clip, int channels, int rate);
    // Frees the interleave buffer (the stream went with ReleaseStream, or goes now).
    ~OpenALStreamInterface() override;

    void insertData(float** channels, int samples) override;
    void ReleaseStream() override;
    // With a push stream: its played position (plus dt unless paused), or, once the clip's
    // sound has ended and played out, the accumulated time. Without one: accumulated time.
    void Update(float dt) override;

    void Restart(float time) override;
    bool HasStream() const override { return stream_ != nullptr; }
    bool IsPlayedOut() const override;
    uint64_t GetPushedFrames() const { return pushed_.load(); }
    size_t GetBufferCapacity() const { return capacity_; }

    // The window is active (exists, has focus, not idling in the background) and the sound
    // volume 0..1: published by the main thread once a frame, read by the decode threads.
    static void PublishAppState(bool active, float volume);
    static bool IsAppActive();
    static float GetPublishedVolume();

private:
    std::unique_ptr<PushStream> stream_;
    std::unique_ptr<float[]> buffer_;  // interleaved frames; only grows
    size_t capacity_ = 0;              // bytes
    std::atomic<uint64_t> pushed_{0};
    float base_ = 0.0f;
};

class AudioInterfaceFac {
public:
    virtual ~AudioInterfaceFac() = default;
    // A new interface for a clip with sound; the clip owns it.
    virtual std::unique_ptr<VideoAudioInterface> CreateInstance(TheoraClip* clip, int channels, int rate);
    static AudioInterfaceFac& GetInstance();
};

} // namespace audio
