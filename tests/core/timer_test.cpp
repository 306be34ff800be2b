#include "core/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using util::Timer;

namespace {

// The injected clock, in microseconds.
uint64_t g_now = 0;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 5'000'000; // not zero: the first reading becomes the base
        Timer::SetClockForTests([] { return g_now; }, 0.000001);
        timer().ResetForTests();
    }
    void TearDown() override
    {
        Timer::SetClockForTests(nullptr, 0);
        timer().ResetForTests();
    }
    static Timer& timer() { return Timer::GetInstance(); }
    // Advances the clock by whole microseconds and ticks.
    static void Step(uint64_t micros)
    {
        g_now += micros;
        timer().Tick();
    }
};

TEST_F(TimerTest, SecondsCountFromTheFirstReadingAndFollowAWrap)
{
    EXPECT_DOUBLE_EQ(Timer::GetSeconds(), 0.0);
    g_now += 2'500'000;
    EXPECT_DOUBLE_EQ(Timer::GetSeconds(), 2.5);
    EXPECT_FLOAT_EQ(Timer::GetTime(), 2.5f);
    // A reading below the base (the counter wrapped) becomes the new base.
    g_now = 1'000;
    EXPECT_DOUBLE_EQ(Timer::GetSeconds(), 0.0);
    g_now = 501'000;
    EXPECT_DOUBLE_EQ(Timer::GetSeconds(), 0.5);
}

TEST_F(TimerTest, DeltaIsClampedThenSmoothed)
{
    // Each raw step, then the frame delta and elapsed time after its tick.
    const struct {
        uint64_t micros;
        float delta;
        float elapsed;
    } frames[] = {
        {20'000, 0.01f, 0.02f},         // half of the first step (smoothed from 0)
        {40'000, 0.025f, 0.06f},        // 0.04 * 0.5 + 0.01 * 0.5
        {300'000, 0.0625f, 0.36f},      // a long frame counts as 0.1
        {0, 0.0312505f, 0.36f},         // the same reading again: floor 0.000001, elapsed unchanged
        {5'000'000, 0.06562525f, 5.36f}, // a pause of seconds still counts as 0.1
    };
    int i = 0;
    for (const auto& f : frames) {
        Step(f.micros);
        EXPECT_NEAR(timer().GetFrameTime(), f.delta, 1e-6f) << "frame " << i;
        EXPECT_NEAR(timer().GetElapsed(), f.elapsed, 1e-5f) << "frame " << i;
        ++i;
    }
    EXPECT_EQ(timer().GetTickCount(), 5u);
}

TEST_F(TimerTest, LongFramesNeverAdvanceMoreThanTheMaximum)
{
    for (int i = 0; i < 50; ++i) {
        Step(3'000'000);
        EXPECT_LE(timer().GetFrameTime(), timer().GetMaxDelta());
    }
    EXPECT_FLOAT_EQ(timer().GetFrameTime(), 0.1f);
}

TEST_F(TimerTest, SteadyFramesConvergeToTheirLength)
{
    // 1/60 s is 16667 microseconds on this clock.
    for (int i = 0; i < 40; ++i) Step(16'667);
    EXPECT_NEAR(timer().GetFrameTime(), 0.016667f, 1e-6f);
}

TEST_F(TimerTest, FramesPerSecondIsMeasuredOverTheInterval)
{
    timer().SetFpsInterval(0.5f);
    timer().AddFramesDrawn(6);
    Step(250'000);
    EXPECT_FLOAT_EQ(timer().GetFps(), 0.0f); // the interval has not passed yet
    timer().AddFramesDrawn(9);
    Step(250'000);
    EXPECT_FLOAT_EQ(timer().GetFps(), 30.0f);
    EXPECT_EQ(timer().GetFramesDrawn(), 0u);
    // A tick without time passing does not end an interval.
    timer().AddFramesDrawn(3);
    Step(0);
    EXPECT_EQ(timer().GetFramesDrawn(), 3u);
}

TEST_F(TimerTest, FpsIntervalIsLimited)
{
    const struct {
        float requested;
        float stored;
    } cases[] = {
        {0.1f, 0.2f}, {3.0f, 1.0f}, {0.5f, 0.5f}, {0.2f, 0.2f}, {-1.0f, 0.2f},
        {std::numeric_limits<float>::quiet_NaN(), 0.2f},
    };
    for (const auto& c : cases) {
        timer().SetFpsInterval(c.requested);
        EXPECT_FLOAT_EQ(timer().GetFpsInterval(), c.stored) << "requested " << c.requested;
    }
}

TEST(TimerSystemClock, AdvancesMonotonically)
{
    // The real clock: only its direction is checked, never its speed.
    Timer::SetClockForTests(nullptr, 0);
    double a = Timer::GetSeconds();
    double b = Timer::GetSeconds();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
}

} // namespace
