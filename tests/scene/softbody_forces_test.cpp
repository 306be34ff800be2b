/*
 * Drives the wind and wave forces directly, mostly on hand-made point lists, without building a
 * softbody. Wind alternates random gusts and pauses in Update and adds to point velocities in
 * Apply; wave shifts positions by a sine over the rest layout. Settings travel through Lua tables
 * with Load and Save, while the momentary state of a gust travels through a ParamSet with
 * WriteState and ReadState. Tests that need exact numbers give ranges with equal ends, which takes
 * the chance out of the draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/param_set.h"
#include "core/random.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "scene/vfx/sfx_softbody.h"
#include "scene/vfx/sfx_softbody_forces.h"

namespace {

using vfx::SFXSoftbody;
using vfx::SFXSoftbodyForce;
using vfx::SFXSoftbodyForceWave;
using vfx::SFXSoftbodyForceWind;

class SoftbodyForcesTest : public ::testing::Test {
protected:
    void SetUp() override { num::ResetRandomForTests(11); }

    // Loads the force from "Force = { <keys> }".
    void LoadFrom(SFXSoftbodyForce& force, const std::string& keys)
    {
        // A failed ASSERT returns from this helper only, and the force then keeps the values it
        // had before.
        ASSERT_NE(state_.Get(), nullptr);
        const std::string text = "Force = { " + keys + " }";
        ASSERT_EQ(luaL_loadbuffer(state_.Get(), text.data(), text.size(), "force"), 0);
        ASSERT_EQ(lua_pcall(state_.Get(), 0, 0, 0), 0);
        // Force is a global that the next call overwrites, so one test can load several forces in
        // turn.
        force.Load(script::ScriptHelper::GetGlobal(state_.Get(), "Force"));
    }

    // The velocity one step of dt gives a resting point.
    static float PushOf(SFXSoftbodyForceWind& wind, float dt)
    {
        // The point is new and at rest, so its velocity afterwards is exactly what this step
        // added: strength times ramp factor times dt.
        SFXSoftbody::PointList points(1);
        wind.Apply(dt, points);
        return points[0].velocity.x;
    }

    script::ScopedState state_;
};

TEST_F(SoftbodyForcesTest, CreateKnowsWindAndWaveOnly)
{
    const std::pair<const char*, int> cases[] = {{"wind", 1}, {"WIND", 1}, {"wave", 2}, {"Wave", 2},
                                                 {"invalid", 0}, {"", 0},  {"gust", 0}};
    for (const auto& [word, kind] : cases) {
        std::unique_ptr<SFXSoftbodyForce> force = SFXSoftbodyForce::Create(word, nullptr);
        // A dynamic_cast of a null pointer gives null, so an unknown word ends at 0 without a
        // check of its own.
        const int made = dynamic_cast<SFXSoftbodyForceWind*>(force.get())   ? 1
                         : dynamic_cast<SFXSoftbodyForceWave*>(force.get()) ? 2
                                                                            : 0;
        EXPECT_EQ(made, kind) << word;
    }
}

TEST_F(SoftbodyForcesTest, WindAlternatesGustsAndPauses)
{
    SFXSoftbodyForceWind wind(nullptr);
    LoadFrom(wind, "Duration = { 0.5, 0.5 }, Delay = { 0.25, 0.25 }, Acceleration = { 2, 2 }");
    EXPECT_TRUE(wind.gusting);
    EXPECT_FLOAT_EQ(wind.force, 2.0f);
    EXPECT_FLOAT_EQ(wind.gustTimer.remaining, 0.5f);

    wind.Update(0.3f);
    EXPECT_TRUE(wind.gusting);
    // No ramp is set, so the push is 2 x 0.1 = 0.2.
    EXPECT_NEAR(PushOf(wind, 0.1f), 0.2f, 1e-6f);
    // 0.2 of the gust is left, so this step crosses its end and starts the pause, which sets the
    // strength to zero.
    wind.Update(0.3f);
    EXPECT_FALSE(wind.gusting);
    EXPECT_EQ(wind.force, 0.0f);
    EXPECT_FLOAT_EQ(wind.gustTimer.duration, 0.25f);
    EXPECT_EQ(PushOf(wind, 0.1f), 0.0f);
    wind.Update(0.3f);
    EXPECT_TRUE(wind.gusting);
    // The step ran 0.05 past the pause of 0.25, yet the new gust has its full 0.5: the excess is
    // not carried over.
    EXPECT_FLOAT_EQ(wind.gustTimer.remaining, 0.5f);
}

TEST_F(SoftbodyForcesTest, WindDefaultsAndRandomRangesRepeatWithTheSeed)
{
    SFXSoftbodyForceWind first(nullptr);
    LoadFrom(first, "");
    EXPECT_FLOAT_EQ(first.durationRange.y, 1.0f);
    EXPECT_FLOAT_EQ(first.delayRange.y, 1.0f);
    EXPECT_FLOAT_EQ(first.accelerationRange.x, 0.01f);
    EXPECT_FLOAT_EQ(first.smoothening, -1.0f);
    // The length and strength are random draws, so only the ends of the default ranges can be
    // checked.
    EXPECT_GE(first.gustTimer.duration, 0.1f);
    EXPECT_LE(first.gustTimer.duration, 1.0f);
    EXPECT_GE(first.force, 0.01f);
    EXPECT_LE(first.force, 0.1f);

    // Same seed as in SetUp, set before the second force is constructed, so both objects go
    // through the same sequence of draws. That is why the checks below ask for exact equality.
    num::ResetRandomForTests(11);
    SFXSoftbodyForceWind second(nullptr);
    LoadFrom(second, "");
    EXPECT_EQ(second.gustTimer.duration, first.gustTimer.duration);
    EXPECT_EQ(second.force, first.force);
}

TEST_F(SoftbodyForcesTest, ZeroDelayStartsTheNextGustInTheFollowingUpdate)
{
    SFXSoftbodyForceWind wind(nullptr);
    LoadFrom(wind, "Duration = { 0.1, 0.1 }, Delay = { 0, 0 }, Acceleration = { 1, 1 }");
    // An update changes phase once at most. This one ends the gust of 0.1, and although the pause
    // lasts no time, the next gust has to wait for another call, however short.
    wind.Update(0.11f);
    EXPECT_FALSE(wind.gusting);
    wind.Update(0.004f);
    EXPECT_TRUE(wind.gusting);
}

TEST_F(SoftbodyForcesTest, SmootheningRampsTheGustInAndOut)
{
    // The smoothening is text because it is pasted into the Lua table; progress is the elapsed
    // share of the gust.
    struct Case {
        const char* smoothening;
        float progress;
        float factor;
    };
    // The value is the share of the gust spent on each ramp. With 0.25, progress 0.125 is halfway
    // up and 0.875 halfway down, both giving 0.5. A negative value means full strength throughout,
    // and 0.8 acts like 0.5, since two ramps cannot overlap.
    const Case cases[] = {
        {"0.25", 0.125f, 0.5f}, {"0.25", 0.25f, 1.0f}, {"0.25", 0.5f, 1.0f}, {"0.25", 0.875f, 0.5f},
        {"-1", 0.01f, 1.0f},    {"-1", 0.99f, 1.0f},   {"0.8", 0.25f, 0.5f}, {"0.8", 0.5f, 1.0f},
        {"0.8", 0.75f, 0.5f},
    };
    for (const Case& c : cases) {
        SFXSoftbodyForceWind wind(nullptr);
        LoadFrom(wind, std::string("Duration = { 1, 1 }, Acceleration = { 1, 1 }, Smoothening = ") + c.smoothening);
        // The gust lasts 1, so the time left is one minus the progress. Strength and dt are 1 as
        // well, which makes the push equal to the bare factor.
        wind.gustTimer.remaining = 1.0f - c.progress;
        EXPECT_NEAR(PushOf(wind, 1.0f), c.factor, 1e-5f) << c.smoothening << " at " << c.progress;
    }
}

TEST_F(SoftbodyForcesTest, WindPushesEveryPointAndFollowsTheWarmUp)
{
    SFXSoftbody body(true);
    body.warmUp = 0.5f;
    SFXSoftbodyForceWind wind(&body);
    LoadFrom(wind, "Duration = { 1, 1 }, Acceleration = { 2, 2 }");
    SFXSoftbody::PointList points(3);
    points[1].pinned = true;
    wind.Apply(0.1f, points);
    for (const SFXSoftbody::Point& p : points) {
        // 2 x 0.1, halved by the warm-up of 0.5, gives 0.1. The pinned point gets it too: unlike
        // the wave, the wind does not look at pins.
        EXPECT_FLOAT_EQ(p.velocity.x, 0.1f);
        EXPECT_EQ(p.velocity.y, 0.0f);
    }
}

TEST_F(SoftbodyForcesTest, WindStateRestoresAGustExactlyAndNothingFromAPause)
{
    SFXSoftbodyForceWind wind(nullptr);
    // The strength range is open here, so a match after ReadState comes from the stored value and
    // not from the settings.
    LoadFrom(wind, "Duration = { 0.5, 0.5 }, Delay = { 0.25, 0.25 }, Acceleration = { 2, 3 }");
    wind.Update(0.2f);
    num::ParamSet gust;
    wind.WriteState(gust);
    const float force = wind.force;

    SFXSoftbodyForceWind restored(nullptr);
    LoadFrom(restored, "Duration = { 0.5, 0.5 }, Delay = { 0.25, 0.25 }, Acceleration = { 2, 3 }");
    restored.Update(0.6f);  // in a pause now
    restored.ReadState(gust);
    EXPECT_TRUE(restored.gusting);
    EXPECT_FLOAT_EQ(restored.force, force);
    // The source was 0.2 into a gust of 0.5 when written, which leaves 0.3.
    EXPECT_FLOAT_EQ(restored.gustTimer.remaining, 0.3f);
    EXPECT_FLOAT_EQ(restored.gustTimer.duration, 0.5f);

    wind.Update(0.4f);  // pause
    // Filled beforehand to show that writing a pause empties the set instead of leaving old values
    // in it.
    num::ParamSet pause("Force[9]");
    wind.WriteState(pause);
    EXPECT_EQ(pause.GetCount(), 0u);
    // An empty set changes nothing, so the gust restored above goes on.
    restored.ReadState(pause);
    EXPECT_FLOAT_EQ(restored.force, force);

    // Through its text, as the cache keeps it.
    num::ParamSet text("Force[2.5]|Progress[(0.1,0.4)]");
    restored.ReadState(text);
    EXPECT_FLOAT_EQ(restored.force, 2.5f);
    EXPECT_FLOAT_EQ(restored.gustTimer.remaining, 0.1f);
    EXPECT_FLOAT_EQ(restored.gustTimer.duration, 0.4f);
}

TEST_F(SoftbodyForcesTest, WaveDisplacesAlongTheRestLayout)
{
    SFXSoftbody body(true);
    body.columns = 2;
    body.rows = 1;
    // The layout is filled in by hand because the wave takes its phase from the rest position of a
    // point's cell, not from where the point is now. Column 1 therefore counts as x = 0.25.
    body.restPositions = {{0.0f, 0.0f}, {0.25f, 0.0f}};
    SFXSoftbody::PointList points(2);
    points[1].column = 1;

    SFXSoftbodyForceWave wave(&body);
    // A TimeScale of 0 stops the phase from advancing, so the outcome depends on the layout alone.
    LoadFrom(wave, "Amplitude = 0.1, HorzScale = 1, TimeScale = 0");
    wave.Apply(0.1f, points);
    EXPECT_NEAR(points[0].position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(points[1].position.y, 0.1f, 1e-5f);  // sin(0.25 x 2 pi)
    // Frozen: the next apply replaces the displacement with the same one.
    wave.Apply(0.1f, points);
    EXPECT_NEAR(points[1].position.y, 0.1f, 1e-5f);

    // HorzScale 0 moves every free point together; pinned ones stay.
    SFXSoftbodyForceWave flat(&body);
    LoadFrom(flat, "Amplitude = 0.2, TimeScale = 1");
    SFXSoftbody::PointList more(2);
    more[1].column = 1;
    more[0].pinned = true;
    // The phase advances by 0.25, a quarter of a turn, so the sine is 1 and the shift is the full
    // amplitude of 0.2. The next call reaches half a turn, where the sine is back at 0.
    flat.Apply(0.25f, more);
    EXPECT_EQ(more[0].position.y, 0.0f);
    EXPECT_NEAR(more[1].position.y, 0.2f, 1e-5f);
    flat.Apply(0.25f, more);
    EXPECT_NEAR(more[1].position.y, 0.0f, 1e-5f);
    // Reset starts measuring again: the current displacement stays.
    flat.Reset();
    EXPECT_EQ(flat.phase, 0.0f);
    flat.Apply(0.0f, more);
    EXPECT_NEAR(more[1].position.y, 0.0f, 1e-5f);
}

TEST_F(SoftbodyForcesTest, SavedTablesReadBack)
{
    script::WriteLua writer;
    ASSERT_TRUE(writer.OpenMemory());
    SFXSoftbodyForceWind wind(nullptr);
    // The two ends of each range differ, so a swapped or doubled value would show after reading
    // back.
    LoadFrom(wind, "Duration = { 0.2, 0.3 }, Delay = { 1, 2 }, Acceleration = { 4, 5 }, Smoothening = 0.3");
    SFXSoftbodyForceWave wave(nullptr);
    LoadFrom(wave, "Amplitude = 0.05, HorzScale = 2, TimeScale = 3");
    writer.BeginTable("Forces");
    wind.Save(writer);
    wave.Save(writer);
    writer.EndTable(false);
    util::AbstractFile* file = writer.GetFile();
    ASSERT_NE(file, nullptr);
    std::string text(static_cast<size_t>(file->GetSize()), '\0');
    // Writing left the position at the end; without going back to the start, Read would find
    // nothing.
    file->SetPos(0);
    file->Read(text.data(), static_cast<uint32_t>(text.size()));

    ASSERT_EQ(luaL_loadbuffer(state_.Get(), text.data(), text.size(), "saved"), 0) << text;
    ASSERT_EQ(lua_pcall(state_.Get(), 0, 0, 0), 0);
    const script::LuaObject list = script::ScriptHelper::GetGlobal(state_.Get(), "Forces");
    SFXSoftbodyForceWind windAgain(nullptr);
    // Lua lists count from 1, so the wind, saved first, is at 1 and the wave at 2.
    windAgain.Load(list.GetByIndex(1));
    // Create picks the class by this word, so it has to be saved along with the settings.
    EXPECT_EQ(script::ScriptHelper::GetTableString(list.GetByIndex(1), "Type", ""), "wind");
    EXPECT_FLOAT_EQ(windAgain.delayRange.y, 2.0f);
    EXPECT_FLOAT_EQ(windAgain.accelerationRange.x, 4.0f);
    EXPECT_FLOAT_EQ(windAgain.smoothening, 0.3f);
    SFXSoftbodyForceWave waveAgain(nullptr);
    waveAgain.Load(list.GetByIndex(2));
    EXPECT_FLOAT_EQ(waveAgain.timeScale, 3.0f);
    EXPECT_FLOAT_EQ(waveAgain.amplitude, 0.05f);
}

} // namespace
