// Lip sync: the default curves, level to frame, smoothing steps, the half-second hold, and the
// tie to the active voice line.
#include <gtest/gtest.h>

#include "audio/lip_sync.h"

namespace {

TEST(LipSyncTest, DefaultCurvesHalveTowardsTheFirstThreshold)
{
    struct Case {
        int count;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {2, {0.025f, 1.0f}},
        {4, {0.025f, 0.2875f, 0.525f, 1.0f}},
        {6, {0.025f, 0.109375f, 0.16875f, 0.2875f, 0.525f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        audio::LipSync sync;
        ASSERT_TRUE(sync.SetCurve(c.count, nullptr));
        ASSERT_EQ(sync.GetCount(), c.count);
        for (int i = 0; i < c.count; ++i) EXPECT_FLOAT_EQ(sync.GetThreshold(i), c.expected[static_cast<size_t>(i)]);
    }
    audio::LipSync none;
    for (int count : {1, 0, -3}) {
        EXPECT_FALSE(none.SetCurve(count, nullptr));
        EXPECT_EQ(none.GetCount(), 0);
        EXPECT_EQ(none.Update(0.1f, 1.0f), 0);
    }
}

TEST(LipSyncTest, LevelsMapToTheFirstThresholdAboveThem)
{
    audio::LipSync sync;
    sync.SetCurve(4, nullptr);
    struct Case {
        float level;
        int frame;
    };
    const Case cases[] = {{-1.0f, 0}, {0.0f, 0},    {0.024f, 0}, {0.025f, 1}, {0.2874f, 1},
                          {0.2875f, 2}, {0.9f, 3}, {1.0f, 3},    {5.0f, 3}};
    for (const Case& c : cases) EXPECT_EQ(sync.FrameForLevel(c.level), c.frame) << c.level;
}

TEST(LipSyncTest, TheFirstUpdateTakesOneSmoothingStep)
{
    audio::LipSync sync;
    sync.SetCurve(4, nullptr);
    EXPECT_EQ(sync.Update(1.0f / 60.0f, 1.0f), 1);
    EXPECT_FLOAT_EQ(sync.GetSmoothed(), 0.25f);
    // Less than a step of time later nothing is smoothed.
    EXPECT_EQ(sync.Update(0.001f, 0.0f), 1);
    EXPECT_FLOAT_EQ(sync.GetSmoothed(), 0.25f);
    // A negative level keeps the current frame.
    EXPECT_EQ(sync.FrameForLevel(-1.0f), 1);
    sync.Restart();
    EXPECT_EQ(sync.GetFrame(), -1);
    EXPECT_EQ(sync.GetCount(), 4);
    sync.Clear();
    EXPECT_EQ(sync.GetCount(), 0);
}

// Frame 2, then 3 at 0.04 s; then a level whose smoothing steps all map back to 2 (or to 0),
// after d more seconds.
TEST(LipSyncTest, AChangeBackWithinHalfASecondIsRefused)
{
    const float thresholds[] = {0.05f, 0.15f, 0.3f, 1.0f};
    struct Case {
        float level;
        float after;
        int frame;
    };
    const Case cases[] = {
        {0.35f, 0.02f, 3}, {0.35f, 0.49f, 3}, {0.35f, 0.51f, 2}, {0.35f, 0.8f, 2},
        {0.0f, 0.02f, 0},  // a closing mouth is taken at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        audio::LipSync sync;
        sync.SetCurve(4, thresholds);
        ASSERT_EQ(sync.Update(0.02f, 1.0f), 2);
        ASSERT_EQ(sync.Update(0.02f, 1.0f), 3);
        EXPECT_EQ(sync.Update(c.after, c.level), c.frame);
    }
}

}  // namespace
