/*
 * Drives the process-wide profiler with a hand-set clock and checks its per-group and per-frame
 * figures. A frame runs from Reset, which takes the start time, through AddTime or a
 * ProfilingScope, which add to a group's current time, to Update, which closes the frame and moves
 * the current times into the statistics. Because the profiler and the clock are shared by the
 * whole process, the fixture resets both around each test.
 */
#include "core/profiler.h"
#include "core/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using util::Profiler;
using util::ProfilingGroup;
using util::Timer;

namespace {

// The fake time in milliseconds. It is a global because the clock passed to Timer is a lambda
// without captures.
uint64_t g_nowMs = 0;

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nowMs = 0;
        // One tick is 0.001 seconds, so a g_nowMs of 1500 reads as 1.5.
        Timer::SetClockForTests([] { return g_nowMs; }, 0.001);
        Timer::GetSeconds(); // the base: time 0
        profiler().ResetForTests();
    }
    void TearDown() override
    {
        profiler().ResetForTests();
        Timer::SetClockForTests(nullptr, 0);
    }
    static Profiler& profiler() { return Profiler::GetInstance(); }
    static std::vector<std::string> SortedNames()
    {
        std::vector<std::string> names;
        for (const ProfilingGroup* g : profiler().GetSortedGroups()) names.push_back(g->name);
        return names;
    }
};

TEST_F(ProfilerTest, StartsDisabledWithTheDefaultGroups)
{
    EXPECT_FALSE(profiler().IsEnabled());
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"Render", "UI"}));

    g_nowMs = 1000;
    profiler().Reset();
    // While disabled, AddTime returns null instead of a group, and neither Reset nor Update
    // records a time, although the clock moves on by a second.
    EXPECT_EQ(profiler().AddTime("Render", 0.5f), nullptr);
    g_nowMs = 2000;
    profiler().Update();
    EXPECT_EQ(profiler().GetFrames(), 0u);
    EXPECT_FLOAT_EQ(profiler().GetFrameStart(), 0.0f);
    EXPECT_FLOAT_EQ(profiler().GetGroup("Render")->current, 0.0f);
}

TEST_F(ProfilerTest, GroupsAreFoundCaseInsensitivelyAndKeptSorted)
{
    ProfilingGroup* ui = profiler().GetGroup("UI");
    // The same pointer for both spellings shows that no second group was made. A name not yet
    // known creates its group, which is how the calls below bring the count from 2 to 5.
    EXPECT_EQ(profiler().GetGroup("ui"), ui);
    profiler().GetGroup("Logic");
    profiler().GetGroup("Audio");
    profiler().GetGroup("Zoom");
    EXPECT_EQ(SortedNames(), (std::vector<std::string>{"Audio", "Logic", "Render", "UI", "Zoom"}));
    EXPECT_EQ(profiler().GetCount(), 5u);
}

TEST_F(ProfilerTest, FramesAccumulatePerGroup)
{
    profiler().SetEnabled(true);
    // Two frames: start time, end time, then what each group gets within the frame.
    const struct {
        uint64_t startMs;
        uint64_t endMs;
        float render;
        float logic;
    } frames[] = {{1000, 1500, 0.25f, 0.125f}, {1500, 1750, 0.125f, 0.0f}};
    for (const auto& f : frames) {
        g_nowMs = f.startMs;
        profiler().Reset();
        // Two halves show that times within a frame add up: in the first frame 0.125 + 0.125 gives
        // 0.25.
        profiler().AddTime("Render", f.render / 2);
        profiler().AddTime("Render", f.render / 2);
        if (f.logic > 0) profiler().AddTime("Logic", f.logic);
        g_nowMs = f.endMs;
        profiler().Update();
    }
    const ProfilingGroup* render = profiler().GetGroup("Render");
    // Update has moved the current time to last and cleared it. The total is 0.25 + 0.125 = 0.375.
    EXPECT_FLOAT_EQ(render->current, 0.0f);
    EXPECT_FLOAT_EQ(render->last, 0.125f);
    EXPECT_FLOAT_EQ(render->maximum, 0.25f);
    EXPECT_FLOAT_EQ(render->total, 0.375f);
    EXPECT_EQ(render->frames, 2u);
    // Created in the first frame: it counts the second frame with nothing in it.
    const ProfilingGroup* logic = profiler().GetGroup("Logic");
    EXPECT_FLOAT_EQ(logic->last, 0.0f);
    EXPECT_FLOAT_EQ(logic->total, 0.125f);
    EXPECT_EQ(logic->frames, 2u);

    // The frames last 1.5 - 1.0 = 0.5 and 1.75 - 1.5 = 0.25 seconds, so the last is 0.25, the
    // longest 0.5 and the sum 0.75.
    EXPECT_FLOAT_EQ(profiler().GetFrameTime(), 0.25f);
    EXPECT_FLOAT_EQ(profiler().GetMaxFrameTime(), 0.5f);
    EXPECT_FLOAT_EQ(profiler().GetTotal(), 0.75f);
    EXPECT_EQ(profiler().GetFrames(), 2u);
}

TEST_F(ProfilerTest, FrameStartedAtClockStartIsNotMeasured)
{
    profiler().SetEnabled(true);
    // A start time of 0 counts as no frame begun, so the Update half a second later adds nothing,
    // to the groups either.
    profiler().Reset(); // at time 0
    g_nowMs = 500;
    profiler().Update();
    EXPECT_EQ(profiler().GetFrames(), 0u);
    EXPECT_EQ(profiler().GetGroup("UI")->frames, 0u);
}

TEST_F(ProfilerTest, ScopeAddsItsDurationWhenItEnds)
{
    profiler().SetEnabled(true);
    g_nowMs = 2000;
    profiler().Reset();
    {
        util::ProfilingScope scope("UI_Render");
        g_nowMs = 2250;
    }
    {
        util::ProfilingScope scope("ui_render");
        g_nowMs = 2500;
    }
    // Two scopes of 0.25 seconds each meet in one group despite their spelling. The value is read
    // before an Update, which would clear it.
    EXPECT_FLOAT_EQ(profiler().GetGroup("UI_Render")->current, 0.5f);
}

} // namespace
