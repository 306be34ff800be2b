// The sleep between frames: 1 ms after a frame whose swap waited for the display, the rest of
// the refresh period after one that ran free. A pretend clock that only the sleeps and the
// test move stands for time.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPeriod60 = 1.0 / 60.0;

TEST(FramePacerTest, TheSleepFollowsWhatTheFrameLeftOfItsPeriod)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limit: a frame may leave the base sleep plus a quarter of the period and still count
    // as held back by the swap.
    const double limitBusy = kPeriod60 - FramePacer::kBaseSleep - FramePacer::kUnusedShare * kPeriod60;
    const struct {
        const char* what;
        double busy;
        double refreshRate;
        double expected;
    } cases[] = {
        {"no previous frame", -1.0, 60.0, 0.001},
        {"idle frame, swap did not wait", 0.002, 60.0, kPeriod60 - 0.002},
        {"nothing drawn at all", 0.0, 60.0, kPeriod60},
        {"swap waited (1 ms slept before it)", kPeriod60 - 0.0011, 60.0, 0.001},
        {"swap waited, late wake-up", kPeriod60 - 0.003, 60.0, 0.001},
        {"just inside the limit", limitBusy + 1e-6, 60.0, 0.001},
        {"just beyond the limit", limitBusy - 1e-6, 60.0, kPeriod60 - (limitBusy - 1e-6)},
        {"frame longer than the period", 0.030, 60.0, 0.001},
        {"fast display", 0.001, 144.0, 1.0 / 144.0 - 0.001},
        {"unknown rate counts as 60 Hz", 0.002, 0.0, kPeriod60 - 0.002},
        {"negative rate counts as 60 Hz", 0.002, -75.0, kPeriod60 - 0.002},
        {"broken rate counts as 60 Hz", 0.002, nan, kPeriod60 - 0.002},
        {"broken busy time", nan, 60.0, 0.001},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(FramePacer::ChooseSleep(c.busy, c.refreshRate), c.expected, 1e-9) << c.what;
    }
}

TEST(FramePacerTest, ACapStretchesOnlyFreeRunningFrames)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double limitBusy = kPeriod60 - FramePacer::kBaseSleep - FramePacer::kUnusedShare * kPeriod60;
    const struct {
        const char* what;
        double busy;
        double refreshRate;
        double cap;
        double expected;
    } cases[] = {
        {"idle frame held to 30 a second", 0.002, 60.0, 30.0, 1.0 / 30.0 - 0.002},
        {"just beyond the limit of a free frame", limitBusy - 1e-6, 60.0, 30.0, 1.0 / 30.0 - (limitBusy - 1e-6)},
        {"swap waited: never held back further", kPeriod60 - 0.0011, 60.0, 30.0, 0.001},
        {"just inside the limit", limitBusy + 1e-6, 60.0, 30.0, 0.001},
        {"no previous frame", -1.0, 60.0, 30.0, 0.001},
        {"no cap", 0.002, 60.0, 0.0, kPeriod60 - 0.002},
        {"a cap at the refresh rate changes nothing", 0.002, 60.0, 60.0, kPeriod60 - 0.002},
        {"a cap above it neither", 0.002, 60.0, 120.0, kPeriod60 - 0.002},
        {"negative cap", 0.002, 60.0, -30.0, kPeriod60 - 0.002},
        {"broken cap", 0.002, 60.0, nan, kPeriod60 - 0.002},
        {"unknown refresh rate counts as 60 Hz", 0.002, 0.0, 30.0, 1.0 / 30.0 - 0.002},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(FramePacer::ChooseSleep(c.busy, c.refreshRate, c.cap), c.expected, 1e-9) << c.what;
    }
}

class PacerClock {
public:
    FramePacer Make()
    {
        return FramePacer([this] { return now; },
                          [this](double seconds) {
                              sleeps.push_back(seconds);
                              now += seconds;
                          });
    }
    double now = 100.0;
    std::vector<double> sleeps;
};

TEST(FramePacerTest, FreeRunningFramesAreHeldToTheRefreshRate)
{
    PacerClock clock;
    FramePacer pacer = clock.Make();

    // The first frame has nothing to measure against.
    EXPECT_DOUBLE_EQ(pacer.Sleep(60.0), 0.001);
    // Idle frames of 2 ms each: every frame, work and sleep together, lasts one period.
    for (int frame = 0; frame < 3; ++frame) {
        const double start = clock.now;
        clock.now += 0.002;
        pacer.Sleep(60.0);
        EXPECT_NEAR(clock.now - start, kPeriod60, 1e-9) << frame;
    }

    // A swap that waits for the display: the frame lasts its period, the sleep stays 1 ms.
    clock.now += kPeriod60 - 0.001;
    EXPECT_DOUBLE_EQ(pacer.Sleep(60.0), 0.001);

    // Off, the pacer keeps the plain 1 ms.
    pacer.SetEnabled(false);
    clock.now += 0.002;
    EXPECT_DOUBLE_EQ(pacer.Sleep(60.0), 0.001);
    pacer.SetEnabled(true);

    // After a long sleep elsewhere the next frame is measured from its end, not from before it.
    clock.now += 0.100;
    pacer.Restart();
    clock.now += 0.004;
    EXPECT_NEAR(pacer.Sleep(60.0), kPeriod60 - 0.004, 1e-9);

    // Capped at 30: idle frames last twice the period; lifting the cap restores the rate at once.
    pacer.SetFrameCap(30.0);
    for (int frame = 0; frame < 2; ++frame) {
        const double start = clock.now;
        clock.now += 0.002;
        pacer.Sleep(60.0);
        EXPECT_NEAR(clock.now - start, 1.0 / 30.0, 1e-9) << frame;
    }
    pacer.SetFrameCap(0.0);
    const double start = clock.now;
    clock.now += 0.002;
    pacer.Sleep(60.0);
    EXPECT_NEAR(clock.now - start, kPeriod60, 1e-9);
}

} // namespace
