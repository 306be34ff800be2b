#include "core/timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

namespace util {

namespace {

constexpr uint64_t kNoBase = std::numeric_limits<uint64_t>::max();

uint64_t ReadSteadyClock()
{
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

constexpr double kSteadySecondsPerCount =
    static_cast<double>(std::chrono::steady_clock::period::num) / std::chrono::steady_clock::period::den;

// Clock state shared by every reader. The monotonic clock reads the same on every
// processor, so the main thread is not pinned to one.
struct Clock {
    Timer::ClockReader reader; // null: the steady clock
    double secondsPerCount = kSteadySecondsPerCount;
    // The first reading; any lower reading replaces it. "No base" is above every reading.
    std::atomic<uint64_t> base{kNoBase};
};

Clock& SharedClock()
{
    static Clock clock;
    return clock;
}

} // namespace

Timer& Timer::GetInstance()
{
    static Timer timer;
    return timer;
}

Timer::Timer()
{
    Init();
}

void Timer::Init()
{
    elapsed_ = 0;
    frameDelta_ = 0;
    tickCount_ = 0;
    framesDrawn_ = 0;
    intervalTime_ = 0;
    fps_ = 0;
    fpsInterval_ = 1.0f;
    smoothing_ = 0.5f;
    maxDelta_ = 0.1f;
    lastTime_ = GetSeconds();
}

double Timer::GetSeconds()
{
    Clock& clock = SharedClock();
    uint64_t count = clock.reader ? clock.reader() : ReadSteadyClock();
    uint64_t base = clock.base.load(std::memory_order_relaxed);
    while (count < base && !clock.base.compare_exchange_weak(base, count, std::memory_order_relaxed)) {
    }
    if (count < base) base = count;
    return static_cast<double>(count - base) * clock.secondsPerCount;
}

void Timer::Tick()
{
    double previous = lastTime_;
    ++tickCount_;
    lastTime_ = GetSeconds();
    float raw = static_cast<float>(lastTime_ - previous);
    if (raw > 0) {
        elapsed_ += raw;
        intervalTime_ += raw;
    }
    // The floor first: a zero or backwards step still advances the game a little.
    float d = std::min(std::max(raw, kMinDelta), maxDelta_);
    if (smoothing_ > 0) {
        float s = smoothing_;
        frameDelta_ = std::min(std::max(d * (1.0f - s) + frameDelta_ * s, kMinDelta), maxDelta_);
    } else {
        frameDelta_ = d;
    }
    if (intervalTime_ >= fpsInterval_) {
        fps_ = static_cast<float>(framesDrawn_) / intervalTime_;
        framesDrawn_ = 0;
        intervalTime_ = 0;
    }
}

void Timer::SetFpsInterval(float seconds)
{
    // Written so that a NaN ends at the lower limit too.
    if (!(seconds >= 0.2f)) seconds = 0.2f;
    if (seconds > 1.0f) seconds = 1.0f;
    fpsInterval_ = seconds;
}

void Timer::SetClockForTests(ClockReader reader, double secondsPerCount)
{
    Clock& clock = SharedClock();
    clock.reader = std::move(reader);
    clock.secondsPerCount = clock.reader ? secondsPerCount : kSteadySecondsPerCount;
    clock.base.store(kNoBase);
}

void Timer::ResetForTests()
{
    Init();
}

} // namespace util
