// Helpers of the video player's tests: the clips encoded at build time, a push stream that
// records what it is given and plays only when told, and a bounded wait on the decode thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/push_stream.h"

namespace videotest {

inline std::string ClipPath(const std::string& name) { return std::string(ZEL_TEST_CLIPS) + "/" + name; }

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Waits for the decode thread to bring something about; false when it never does. The bound
// only keeps a broken build from hanging: a passing run returns as soon as the thing is there.
inline bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class FakePushStream : public audio::PushStream {
public:
    FakePushStream(int rate, int channels) : rate_(rate), channels_(channels) {}
    ~FakePushStream() override { if (alive) *alive = false; }
    bool Put(const float* interleaved, size_t frames) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastData = interleaved;
        lastBytes = frames * static_cast<size_t>(channels_) * sizeof(float);
        lastSamples.assign(interleaved, interleaved + frames * static_cast<size_t>(channels_));
        queued += frames;
        return true;
    }
    void Play() override { ++plays; }
    void SetVolume(float linear) override { volume = linear; }
    uint64_t PlayedFrames() const override { return played.load(); }
    void Flush() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++flushes;
        queued = 0;
        played = 0;
    }
    int Rate() const override { return rate_; }
    int Channels() const override { return channels_; }
    // Plays up to that many more of the frames queued.
    void PlayFor(uint64_t frames)
    {
        std::lock_guard<std::mutex> lock(mutex);
        played = std::min<uint64_t>(queued, played + frames);
    }
    // Plays everything queued so far.
    void PlayAll()
    {
        std::lock_guard<std::mutex> lock(mutex);
        played = queued;
    }

    std::mutex mutex;
    const float* lastData = nullptr;
    size_t lastBytes = 0;
    std::vector<float> lastSamples;
    uint64_t queued = 0;
    std::atomic<uint64_t> played{0};
    std::atomic<int> plays{0};
    std::atomic<float> volume{-1.0f};
    int flushes = 0;
    std::shared_ptr<bool> alive;

private:
    int rate_, channels_;
};

class FakeMaker : public audio::PushStreamMaker {
public:
    std::unique_ptr<audio::PushStream> CreatePushStream(int rate, int channels) override
    {
        auto stream = std::make_unique<FakePushStream>(rate, channels);
        last = stream.get();
        lastAlive = std::make_shared<bool>(true);
        stream->alive = lastAlive;
        ++made;
        return stream;
    }
    FakePushStream* last = nullptr;
    std::shared_ptr<bool> lastAlive;
    int made = 0;
};

// Installs a maker for the scope of a test.
class ScopedMaker {
public:
    explicit ScopedMaker(audio::PushStreamMaker* maker) { audio::SetPushStreamMaker(maker); }
    ~ScopedMaker() { audio::SetPushStreamMaker(nullptr); }
    ScopedMaker(const ScopedMaker&) = delete;
    ScopedMaker& operator=(const ScopedMaker&) = delete;
};

} // namespace videotest
