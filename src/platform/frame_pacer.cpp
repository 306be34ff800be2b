/*
 * Times how long a thread was busy between two sleeps and turns that into the length of the next
 * one, with the clock and the sleep replaceable by the caller.
 */
#include "platform/frame_pacer.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

FramePacer::FramePacer(Clock clock, Sleeper sleeper) : clock_(std::move(clock)), sleeper_(std::move(sleeper))
{
    if (!clock_) {
        clock_ = [] {
            using namespace std::chrono;
            return duration<double>(steady_clock::now().time_since_epoch()).count();
        };
    }
    if (!sleeper_) {
        sleeper_ = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    }
}

double FramePacer::ChooseSleep(double busySeconds, double refreshRate, double capRate)
{
    // Negated so that NaN takes this exit too.
    if (!(busySeconds >= 0.0)) return kBaseSleep;
    if (!(refreshRate > 0.0) || !std::isfinite(refreshRate)) refreshRate = kDefaultRefreshRate;
    const double period = 1.0 / refreshRate;
    const double rest = period - busySeconds;
    // A swap that waited leaves about the base sleep of the period; anything well beyond it
    // means the frame ran free.
    if (!(rest > kBaseSleep + kUnusedShare * period)) return kBaseSleep;
    // At 60 Hz a 3 ms frame leaves 13.7 ms, over the 5.2 ms threshold; a cap of 30 then gives 33.3
    // - 3 = 30.3 ms.
    if (capRate > 0.0 && capRate < refreshRate && std::isfinite(capRate)) return 1.0 / capRate - busySeconds;
    return rest;
}

double FramePacer::Sleep(double refreshRate)
{
    const double now = clock_();
    const double busy = frameStart_ < 0.0 ? -1.0 : now - frameStart_;
    const double seconds = enabled_ ? ChooseSleep(busy, refreshRate, capRate_) : kBaseSleep;
    sleeper_(seconds);
    // Read again after sleeping, so an overlong sleep does not count as busy time.
    frameStart_ = clock_();
    return seconds;
}

void FramePacer::Restart()
{
    frameStart_ = clock_();
}
