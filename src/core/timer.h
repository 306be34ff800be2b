// The frame clock: seconds since start, the smoothed per-frame delta, frames per second.
#pragma once

#include <cstdint>
#include <functional>

namespace util {

class Timer {
public:
    // A raw clock: a monotonic count and the seconds one count stands for.
    using ClockReader = std::function<uint64_t()>;

    static constexpr float kMinDelta = 0.000001f;

    static Timer& GetInstance();

    // Seconds since the clock's first reading (shared by every reader).
    static double GetSeconds();
    static float GetTime() { return static_cast<float>(GetSeconds()); }

    // Once per frame.
    void Tick();
    // Stored limited to [0.2, 1] seconds.
    void SetFpsInterval(float seconds);

    // The clamped, smoothed delta of the last tick: the frame time everything advances by.
    float GetFrameTime() const { return frameDelta_; }
    // Sum of every positive raw delta: the running time of the game.
    float GetElapsed() const { return elapsed_; }
    uint32_t GetTickCount() const { return tickCount_; }
    float GetFps() const { return fps_; }
    float GetFpsInterval() const { return fpsInterval_; }
    float GetSmoothing() const { return smoothing_; }
    // 0 hands every raw delta on unsmoothed (tests step the clock by exact amounts).
    void SetSmoothing(float smoothing) { smoothing_ = smoothing; }
    float GetMaxDelta() const { return maxDelta_; }
    // The renderer counts every drawn frame here.
    void AddFramesDrawn(uint32_t count = 1) { framesDrawn_ += count; }
    uint32_t GetFramesDrawn() const { return framesDrawn_; }

    // Tests: replace the clock (null restores the system clock); the next reading becomes
    // the new base. Then ResetForTests to start the frame clock over.
    static void SetClockForTests(ClockReader reader, double secondsPerCount);
    void ResetForTests();

private:
    Timer();
    void Init();

    double lastTime_ = 0;
    float elapsed_ = 0;
    float frameDelta_ = 0;
    uint32_t tickCount_ = 0;
    uint32_t framesDrawn_ = 0;
    float intervalTime_ = 0;
    float fpsInterval_ = 1.0f;
    float fps_ = 0;
    float smoothing_ = 0.5f;
    float maxDelta_ = 0.1f;
};

} // namespace util
