// Keyed timelines: sampled values between and around keys, easing on the leaving span, key
// moves, string stepping, the Lua form written and read, and the set's lookups and clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "core/write_lua.h"
#include "cutscene/cutscene_timeline.h"
#include "cutscene_fixtures.h"
#include "graphics/draw2d.h"
#include "support/test_support.h"

namespace {

using cutscene::CutsceneTimeline;
using cutscene::TimelineFloatKey;
using cutscene::TimelineStringKey;
using cutscene::TimelineVec2Key;
using cutscene::TimelineVec4Key;

using cutscenetest::LuaText;
using cutscenetest::WrittenText;

// Fixes the screen size and clears the UI native size around each test. Both are global, and the
// vec2 keys loaded from Lua are scaled by them.
class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx::SetScreenSize(800, 600);
        // GetUINativeSize returns a reference to shared state, so this assignment resets it for
        // later callers as well.
        cutscene::GetUINativeSize() = {};
    }
    void TearDown() override
    {
        gfx::ResetForTests();
        cutscene::GetUINativeSize() = {};
    }
};

TEST_F(TimelineTest, FloatValuesAroundAndBetweenKeys)
{
    TimelineFloatKey t;
    // Keys go in out of order on purpose; the timeline has to order them by frame itself.
    t.SetKey(20, 10.0f);
    t.SetKey(10, 0.0f);
    // Outside the keys the nearest one holds: -5 and 0 give the value at 10, and 50 gives the
    // value at 20.
    const struct {
        int32_t frame;
        float value;
    } cases[] = {{0, 0.0f}, {10, 0.0f}, {20, 10.0f}, {50, 10.0f}, {-5, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(t.Evaluate(c.frame), c.value) << "frame " << c.frame;
    // Halfway along the span: (15 - 10) / (20 - 10) * 10 = 5, with a small tolerance for the
    // sampled value.
    EXPECT_NEAR(t.Evaluate(15), 5.0f, 0.05f);
    EXPECT_EQ(t.GetFirstFrame(), 10);
    EXPECT_EQ(t.GetLastFrame(), 20);
    // Reading has already brought the timeline up to date with the keys set above.
    EXPECT_FALSE(t.IsDirty());

    TimelineFloatKey one;
    one.SetKey(30, 7.0f);
    for (int32_t frame : {0, 30, 99}) EXPECT_FLOAT_EQ(one.Evaluate(frame), 7.0f) << frame;

    TimelineFloatKey none;
    // Without keys the result is the default, 0 for a float.
    EXPECT_FLOAT_EQ(none.Evaluate(5), 0.0f);
}

TEST_F(TimelineTest, EasingShapesOnlyTheSpanLeavingItsKey)
{
    const math::CurveEasing quad{math::EASE_QUAD | math::EASE_INOUT, 0.0f, 0.0f};
    TimelineFloatKey linear;
    TimelineFloatKey eased;
    TimelineFloatKey lastEased;
    for (TimelineFloatKey* t : {&linear, &eased, &lastEased}) {
        t->SetKey(0, 0.0f);
        t->SetKey(10, 10.0f);
        t->SetKey(20, 20.0f);
    }
    // A key's easing governs the span that starts at it, here 0 to 10. At frame 2 the straight
    // line gives 2, while quad in-out gives 2 * 0.2 * 0.2 * 10 = 0.8, well past the 0.5 margin
    // tested below.
    eased.SetKeyEasingAt(0, quad);
    // No span leaves the last key, so its easing must have no effect. The loop below runs on to
    // frame 25 to cover the held value after it too.
    lastEased.SetKeyEasingAt(20, quad);
    // A quarter into the first span quad in-out lags well behind the straight line.
    EXPECT_LT(eased.Evaluate(2), linear.Evaluate(2) - 0.5f);
    for (int32_t frame = 10; frame <= 20; ++frame) {
        EXPECT_FLOAT_EQ(eased.Evaluate(frame), linear.Evaluate(frame)) << "second span, frame " << frame;
    }
    for (int32_t frame = 0; frame <= 25; ++frame) {
        EXPECT_FLOAT_EQ(lastEased.Evaluate(frame), linear.Evaluate(frame)) << "frame " << frame;
    }
}

TEST_F(TimelineTest, MovingAndShiftingKeys)
{
    TimelineFloatKey t;
    t.SetKey(2, 1.0f);
    t.SetKey(10, 2.0f);
    EXPECT_FALSE(t.MoveKey(2, 10)) << "a move onto a key is refused";
    // A key's own frame counts as taken, so a move onto itself is refused as well.
    EXPECT_FALSE(t.MoveKey(2, 2));
    std::vector<int32_t> before;
    t.GetKeyFrames(-1, -1, before);  // rebakes: clean
    ASSERT_FALSE(t.IsDirty());
    EXPECT_TRUE(t.MoveKey(7, 8)) << "no key sits at the old frame, but the new one is free";
    // A true result and the dirty flag say that the target frame was free, not that a key moved;
    // the two checks below show that no key appeared on 7 or 8.
    EXPECT_TRUE(t.IsDirty());
    EXPECT_FALSE(t.HasKeyAt(8));
    EXPECT_FALSE(t.HasKeyAt(7));

    // Frames do not go below 0: 2 - 5 = -3 becomes 0, and 10 - 5 becomes 5.
    t.ShiftKeys(-5);
    std::vector<int32_t> frames;
    t.GetKeyFrames(-1, -1, frames);
    // Frames are listed from the highest down. Code that needs ascending order must sort them.
    EXPECT_EQ(frames, (std::vector<int32_t>{5, 0}));
    EXPECT_FLOAT_EQ(t.Evaluate(0), 1.0f);
    EXPECT_FLOAT_EQ(t.Evaluate(5), 2.0f);

    // Shifting down onto 0 twice: the second key's target is taken, so it stays.
    t.ShiftKeys(-10);
    frames.clear();
    t.GetKeyFrames(-1, -1, frames);
    EXPECT_EQ(frames, (std::vector<int32_t>{5, 0}));

    frames.clear();
    // The arguments are the lower and upper bound, and -1 leaves that side open. A lower bound of
    // 1 drops the key on 0; the next call's upper bound of 4 drops the one on 5.
    t.GetKeyFrames(1, -1, frames);
    EXPECT_EQ(frames, (std::vector<int32_t>{5}));
    frames.clear();
    t.GetKeyFrames(-1, 4, frames);
    EXPECT_EQ(frames, (std::vector<int32_t>{0}));

    // No key sits on frame 3, which is reported as -1.
    EXPECT_EQ(t.RemoveKey(3), -1);
    EXPECT_EQ(t.RemoveKey(5), 1);
    // One key is left, on frame 0, and 99 still removes it, so the argument of RemoveKeyAt is not
    // matched against key frames as that of RemoveKey is.
    t.RemoveKeyAt(99);
    EXPECT_TRUE(t.IsEmpty());
    // Removing from an empty timeline is allowed and changes nothing.
    t.RemoveKeyAt(0);
    EXPECT_TRUE(t.IsEmpty());
}

TEST_F(TimelineTest, StringsYieldTheLaterKey)
{
    TimelineStringKey t;
    t.SetKey(10, "b");
    t.SetKey(0, "a");
    // Strings cannot be blended, so between two keys the coming one already applies: frame 5 gives
    // "b", not the "a" set on 0.
    EXPECT_EQ(t.Evaluate(5), "b");
    // Evaluate gives a value between keys as well; HasKeyAt is what tells whether the frame itself
    // holds a key.
    EXPECT_FALSE(t.HasKeyAt(5));
    EXPECT_EQ(t.Evaluate(10), "b");
    EXPECT_TRUE(t.HasKeyAt(10));
    EXPECT_EQ(t.Evaluate(99), "b");
    EXPECT_EQ(t.Evaluate(0), "a");
    EXPECT_EQ(t.Evaluate(-1), "") << "before the first key: the default";
}

TEST_F(TimelineTest, SetOfTimelinesRefusesDuplicatesAndChecksTypes)
{
    testsupport::ScopedLogCapture log;
    CutsceneTimeline set;
    auto* pos = set.AddTimeline("Pos", new TimelineVec2Key, 0xFFFFFF00u);
    ASSERT_NE(pos, nullptr);
    // Names are compared without regard to case, so "pos" collides with "Pos". The second add
    // returns null and leaves the first timeline in place.
    EXPECT_EQ(set.AddTimeline("pos", new TimelineVec2Key, 0xFF000000u), nullptr);
    EXPECT_TRUE(log.Contains("Timeline pos already exists!"));
    EXPECT_EQ(set.FindTimeline("POS"), pos);
    EXPECT_EQ(pos->GetDisplayColor(), 0xFFFFFF00u);
    // The hash does not depend on case either: the timeline was added as "Pos" and hashes like
    // "pos".
    EXPECT_EQ(pos->GetNameHash(), static_cast<int32_t>(num::HashName("pos")));
    set.AddTimeline("Alpha", new TimelineFloatKey, 0xFFFFFFFFu);

    set.UpdateFrameRange();
    // With no keys in the set the range is inverted, first 10000 and last 0, so first > last marks
    // an empty set.
    EXPECT_EQ(set.GetFirstFrame(), 10000);
    EXPECT_EQ(set.GetLastFrame(), 0);

    // Starting from values that are not the default shows whether a failed read wrote to the
    // output.
    math::Vec2 v{3.0f, 4.0f};
    EXPECT_FALSE(set.GetVec2("Pos", 0, v));
    EXPECT_FLOAT_EQ(v.x, 3.0f) << "an empty timeline leaves the value";
    float f = 9.0f;
    set.SetFloatKey("Pos", 0, 1.0f);  // wrong type: nothing
    EXPECT_TRUE(pos->IsEmpty());
    set.SetVec2Key("pos", 4, {1.0f, 2.0f});
    // Pos now has a key on frame 4, but it is a vec2 timeline, so a float read fails and leaves f
    // alone.
    EXPECT_FALSE(set.GetFloat("Pos", 4, f));
    EXPECT_FLOAT_EQ(f, 9.0f);
    EXPECT_TRUE(set.GetVec2("Pos", 4, v));
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    // The getters return true for a frame that holds a key, not for one that merely lies within or
    // past the keys.
    EXPECT_FALSE(set.GetVec2("Pos", 5, v)) << "no key on frame 5";
    EXPECT_FALSE(set.GetVec2("Missing", 4, v));

    math::CurveEasing easing{math::EASE_SINE, 1.0f, 2.0f};
    EXPECT_TRUE(set.SetKeyEasing("Pos", 4, easing));
    // Easing belongs to a key, so it cannot be set on a frame without one.
    EXPECT_FALSE(set.SetKeyEasing("Pos", 5, easing));
    math::CurveEasing back;
    EXPECT_TRUE(set.GetKeyEasing("Pos", 4, back));
    EXPECT_EQ(back.code, math::EASE_SINE);
    EXPECT_FLOAT_EQ(back.param2, 2.0f);
    EXPECT_EQ(set.GetVec2Timeline("Pos"), pos);
    // The typed lookup yields null when the timeline exists but has another type, so callers must
    // check it.
    EXPECT_EQ(set.GetVec2Timeline("Alpha"), nullptr);
}

TEST_F(TimelineTest, ClonesCarryValuesAtKeyFramesWithoutEasing)
{
    CutsceneTimeline source;
    CutsceneTimeline target;
    for (CutsceneTimeline* set : {&source, &target}) {
        set->AddTimeline("Alpha", new TimelineFloatKey, 0);
        set->AddTimeline("Texture", new TimelineStringKey, 0);
    }
    // The source has no timeline of this name. It is used at the end to try a clone between
    // different names.
    target.AddTimeline("Other", new TimelineFloatKey, 0);
    source.SetFloatKey("Alpha", 0, 1.0f);
    source.SetFloatKey("Alpha", 30, 0.0f);
    source.SetKeyEasing("Alpha", 0, {math::EASE_QUAD | math::EASE_OUT, 0.0f, 0.0f});
    source.SetStringKey("Texture", 60, "ring");
    // This key must be gone afterwards: cloning replaces the target's keys and does not merge
    // them.
    target.SetFloatKey("Alpha", 7, 3.0f);

    // Timelines are paired by name, and the frame range of the target is refreshed too, to 0
    // through 60 from the keys of Alpha and Texture.
    target.CloneTimelines(source);
    auto* alpha = static_cast<TimelineFloatKey*>(target.FindTimeline("Alpha"));
    std::vector<int32_t> frames;
    alpha->GetKeyFrames(-1, -1, frames);
    EXPECT_EQ(frames, (std::vector<int32_t>{30, 0}));
    math::CurveEasing easing;
    ASSERT_TRUE(alpha->KeyEasingAt(0, easing));
    // The source key on 0 has quad easing, but the clone has code 0, so a cloned timeline can
    // differ from its source between keys.
    EXPECT_EQ(easing.code, 0);
    std::string texture;
    EXPECT_TRUE(target.GetString("Texture", 60, texture));
    EXPECT_EQ(texture, "ring");
    EXPECT_EQ(target.GetFirstFrame(), 0);
    EXPECT_EQ(target.GetLastFrame(), 60);

    testsupport::ScopedLogCapture log;
    // Both are float timelines, yet the names differ, and that is enough for the clone to be
    // refused with a log message.
    target.CloneTimeline("Other", source.FindTimeline("Alpha"));
    EXPECT_TRUE(log.Contains("Can only clone timelines that are identical"));
}

TEST_F(TimelineTest, LuaFormRoundTripsAndWritesEasingOnlyAboveZero)
{
    CutsceneTimeline set;
    set.AddTimeline("Alpha", new TimelineFloatKey, 0);
    set.AddTimeline("Color", new TimelineVec4Key, 0);
    set.AddTimeline("Empty", new TimelineFloatKey, 0);
    set.SetFloatKey("Alpha", 0, 0.5f);
    set.SetFloatKey("Alpha", 10, 1.0f);
    set.SetFloatKey("Alpha", 20, 0.25f);
    // The one key with a code above 0, so the one that should write easing fields.
    set.SetKeyEasing("Alpha", 10, {math::EASE_LINEAR | math::EASE_OUT, 0.5f, 0.0f});
    set.SetVec4Key("Color", 5, {1.0f, 0.5f, 0.25f, 1.0f});

    script::WriteLua writer;
    ASSERT_TRUE(writer.OpenMemory());
    // Save writes into the table that is open, so the caller has to open and close it.
    writer.BeginTable("Timeline");
    set.Save(writer);
    writer.EndTable(false);
    const std::string text = WrittenText(writer);
    EXPECT_EQ(text.find("Empty"), std::string::npos) << "timelines without keys are not written";
    EXPECT_NE(text.find("Easing = \"linear[out]\""), std::string::npos) << text;
    size_t count = 0;
    for (size_t at = text.find("EasingParam1"); at != std::string::npos; at = text.find("EasingParam1", at + 1)) ++count;
    EXPECT_EQ(count, 1u) << "keys of code 0 carry no easing fields";

    LuaText lua(text);
    ASSERT_TRUE(lua.Ok()) << text;
    CutsceneTimeline back;
    // Matches the file's "Alpha" in spite of the case, and then takes over the file's spelling.
    back.AddTimeline("ALPHA", new TimelineFloatKey, 0);
    back.AddTimeline("Color", new TimelineVec4Key, 0);
    back.Load(lua.Global("Timeline"));
    EXPECT_EQ(back.FindTimeline("alpha")->GetName(), "Alpha") << "the file's name is taken";
    EXPECT_EQ(back.GetFirstFrame(), 0);
    EXPECT_EQ(back.GetLastFrame(), 20);
    // Covers the keys themselves, a point on the plain span (3) and one on the eased span (15), so
    // easing lost in the round trip would show up.
    for (int32_t frame : {0, 3, 10, 15, 20}) {
        float a = -1.0f;
        float b = -1.0f;
        set.GetFloat("Alpha", frame, a);
        back.GetFloat("Alpha", frame, b);
        EXPECT_FLOAT_EQ(a, b) << frame;
    }
    math::CurveEasing easing;
    ASSERT_TRUE(back.GetKeyEasing("Alpha", 10, easing));
    EXPECT_EQ(easing.code, math::EASE_LINEAR | math::EASE_OUT);
    EXPECT_FLOAT_EQ(easing.param1, 0.5f);
    math::Vec4 colour;
    EXPECT_TRUE(back.GetVec4("Color", 5, colour));
    EXPECT_FLOAT_EQ(colour.z, 0.25f);
}

TEST_F(TimelineTest, LoadingMatchesByNameAndIgnoresTypeAndDefault)
{
    // Each entry tries one case: a name the set lacks, a stated type and default, a key without a
    // value, a number among the keys, easing on a string key, and an entry that is not a table.
    LuaText lua(R"(List = {
        { Name = "Nobody", Values = { { Frame = 1, Value = 2 } } },
        { Name = "Pos", Type = 0, Default = 5, Values = { { Frame = 3, Value = { 400, 300 } }, { Frame = 4 }, 7 } },
        { Name = "Text", Values = { { Frame = 2, Value = "x", Easing = "quad[in]" } } },
        "junk",
    })");
    ASSERT_TRUE(lua.Ok());
    // Vec2 keys are authored at the native size: 400 at native 800 on a 1600 screen is 200.
    gfx::SetScreenSize(1600, 1200);
    CutsceneTimeline set;
    auto* pos = static_cast<TimelineVec2Key*>(set.AddTimeline("Pos", new TimelineVec2Key, 0));
    set.AddTimeline("Text", new TimelineStringKey, 0);
    // Shares frame 3 with a key in the file; the loaded value must win over it.
    set.SetVec2Key("Pos", 3, {9.0f, 9.0f});
    set.Load(lua.Global("List"));
    // The type stays the one the timeline was created with, whatever the file's Type field says.
    EXPECT_EQ(pos->GetTypeCode(), cutscene::kTimelineVec2);
    // Frames 3 and 4 count; the bare 7 in the list is skipped.
    ASSERT_EQ(pos->GetKeyCount(), 2);
    math::Vec2 v;
    EXPECT_TRUE(set.GetVec2("Pos", 3, v));
    EXPECT_FLOAT_EQ(v.x, 200.0f);
    // The height scales like the width: 300 on a screen twice the native size becomes 150.
    EXPECT_FLOAT_EQ(v.y, 150.0f);
    EXPECT_TRUE(set.GetVec2("Pos", 4, v));
    // The value is the timeline's own default, not the Default = 5 given in the file.
    EXPECT_FLOAT_EQ(v.x, 0.0f) << "a key without a value takes the default";
    math::CurveEasing easing;
    // The easing text in the file does not stop the key from loading; the string value is still
    // read below.
    EXPECT_FALSE(set.GetKeyEasing("Text", 2, easing)) << "strings carry no easing";
    std::string text;
    EXPECT_TRUE(set.GetString("Text", 2, text));
    EXPECT_EQ(text, "x");

    // Not a table: nothing read, the range stays.
    set.Load(script::LuaObject());
    EXPECT_EQ(set.GetLastFrame(), 4);
}

TEST_F(TimelineTest, ExtremeFramesStayInRange)
{
    TimelineFloatKey t;
    // The lowest int32 is written as a subtraction because 2147483648 does not fit an int. The
    // distance between the two keys, 4294967295, does not fit either, so span arithmetic needs a
    // wider type.
    t.SetKey(-2147483647 - 1, 1.0f);
    t.SetKey(2147483647, 2.0f);
    EXPECT_FLOAT_EQ(t.Evaluate(-2147483647 - 1), 1.0f);
    EXPECT_FLOAT_EQ(t.Evaluate(2147483647), 2.0f);
    // The upper key plus this shift goes beyond int32. The check below asks that both keys
    // survive, not where they land.
    t.ShiftKeys(2147483647);
    std::vector<int32_t> frames;
    t.GetKeyFrames(-1, -1, frames);
    EXPECT_EQ(frames.size(), 2u);
}

} // namespace
