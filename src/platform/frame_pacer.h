// The short sleep between two frames. When the buffer swap waits for the display, the frame
// already lasts one refresh period and the sleep stays at 1 ms. When it does not (no vertical
// sync granted, or a driver that ignores it) a static frame would be drawn again at once, over
// and over, at the cost of whole cores under a software renderer; the pacer then sleeps the
// rest of the refresh period instead. A screen that only waits for the player may also cap
// such free-running frames at a lower rate (SetFrameCap): a software renderer then draws its
// animations at that rate instead of the display's.
#pragma once

#include <functional>

class FramePacer {
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;
    using Sleeper = std::function<void(double seconds)>;

    static constexpr double kBaseSleep = 0.001;
    // The refresh rate assumed when the display does not tell one.
    static constexpr double kDefaultRefreshRate = 60.0;
    // A frame that finishes with more than this share of its period (beyond the base sleep)
    // left was not held back by the swap. The share absorbs the late wake-up of the previous
    // sleep and the jitter of a swap that did wait.
    static constexpr double kUnusedShare = 0.25;

    // Empty functions: the steady clock and the thread's own sleep.
    explicit FramePacer(Clock clock = {}, Sleeper sleeper = {});

    // The sleep after a frame that kept the thread busy for busySeconds (from the end of the
    // previous sleep, swap included) on a display of refreshRate hertz. A negative busy time
    // (no previous frame) and a disabled pacer give the base sleep. capRate above 0 and below
    // the refresh rate stretches a free-running frame to its longer period; a frame whose swap
    // waited for the display is never held back further.
    static double ChooseSleep(double busySeconds, double refreshRate, double capRate = 0.0);

    // Sleeps after a frame and returns the seconds it asked for.
    double Sleep(double refreshRate);
    // Another sleep stood in for this one (the long sleep without focus): the next frame is
    // measured from now.
    void Restart();

    // Off: always the base sleep (benchmarks compare both).
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }
    // Frames per second that free-running frames are held to from the next sleep on; 0 (the
    // default) for none.
    void SetFrameCap(double rate) { capRate_ = rate; }
    double GetFrameCap() const { return capRate_; }

private:
    Clock clock_;
    Sleeper sleeper_;
    // When the previous sleep ended; below 0 before the first.
    double frameStart_ = -1.0;
    bool enabled_ = true;
    double capRate_ = 0.0;
};
