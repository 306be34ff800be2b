// Keyframe sequences: baked curves sampled by progress, eased spans, the key that becomes
// current, the key table's defaults, and positions along a spline through the keys.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math_easing.h"
#include "cutscene/vid_keyframe_sequence.h"
#include "cutscene/video.h"
#include "cutscene/vidobj_base.h"
#include "cutscene_fixture.h"

namespace {

using cutscene::VidKey;
using cutscene::VidKeyframeSequence;
// Builds keyframe sequences from keys made in code or from Lua Timeline tables and checks what
// they give at chosen times. Keys are put in frame order and their curves baked, after which
// EvaluatePosition and EvaluateScale read a value for a time without changing the sequence's keys.
// Evaluate takes the previous and the current time, reports a key that has just become current
// and, when given an object, writes the state into it. Times are in seconds, so the cases multiply
// a frame number by this length.
constexpr float kSeqFrame = VidKeyframeSequence::kFrameLength;

// Makes a key on the heap and returns it bare. AddKey takes it over, as the sequence keeps its
// keys in smart pointers, so a caller must not delete it. Scale and colour are set to ones here,
// leaving position as the value that varies.
VidKey* SeqKey(int32_t frame, float x, float y = 0.0f)
{
    auto* key = new VidKey;
    key->frame = frame;
    key->pos = math::Vec2(x, y);
    key->scale = math::Vec2(1.0f, 1.0f);
    key->color = math::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    return key;
}

TEST(VidKeyframeSequenceTest, PositionsAreSampledFromTheBakedSpan)
{
    VidKeyframeSequence sequence(nullptr);
    sequence.AddKey(SeqKey(0, 0.0f));
    sequence.AddKey(SeqKey(30, 1.0f));
    EXPECT_FLOAT_EQ(sequence.GetDuration(), 30 * kSeqFrame);
    // 0.51 of the span falls at 0.51 * 255 = 130.05 and is read from sample 130, giving 130/255 =
    // 0.5098. The tolerance of 1e-6 is tight enough to rule out the exact 0.51, so samples are not
    // blended.
    const float t = 0.51f * sequence.GetDuration();
    EXPECT_NEAR(sequence.EvaluatePosition(t).x, 130.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(sequence.EvaluatePosition(0.0f).x, 0.0f);
    // A time beyond the end holds the last key's value.
    EXPECT_FLOAT_EQ(sequence.EvaluatePosition(sequence.GetDuration() * 2.0f).x, 1.0f);
}

TEST(VidKeyframeSequenceTest, TheFirstKeysEasingShapesTheSpanThatLeavesIt)
{
    VidKeyframeSequence sequence(nullptr);
    VidKey* first = SeqKey(0, 0.0f);
    // The easing is set before the key is added, so that it is there when the span is baked.
    first->easing[cutscene::kEasePosition].code = math::ParseEase("quad[in]");
    sequence.AddKey(first);
    sequence.AddKey(SeqKey(30, 1.0f));
    const float x = sequence.EvaluatePosition(0.5f * sequence.GetDuration()).x;
    // Half of 255 is 127.5, which lands on sample 128. Squared by quad[in], 128/255 gives about
    // 0.252, whereas an uneased span would give about 0.502 and fail the check below.
    EXPECT_NEAR(x, math::Ease(math::ParseEase("quad[in]"), 128.0f / 255.0f, 0.0f, 0.0f), 1e-6f);
    EXPECT_LT(x, 0.4f);
}

TEST(VidKeyframeSequenceTest, OneKeyOrKeysOnOneFrameHoldTheirValuesEverywhere)
{
    // Three keys on frame 12 make spans of no length, where dividing by the length would give NaN.
    // The duration is 1 in both cases rather than 0, which keeps progress defined.
    for (int count : {1, 3}) {
        VidKeyframeSequence sequence(nullptr);
        for (int i = 0; i < count; ++i) sequence.AddKey(SeqKey(12, 0.25f, 0.75f));
        EXPECT_FLOAT_EQ(sequence.GetDuration(), 1.0f) << count;
        // The times cover before the start, between, exactly on the key and far past the end.
        for (float t : {-1.0f, 0.0f, 0.4f, 12 * kSeqFrame, 100.0f}) {
            const math::Vec2 p = sequence.EvaluatePosition(t);
            EXPECT_FLOAT_EQ(p.x, 0.25f) << count << " keys at " << t;
            EXPECT_FLOAT_EQ(p.y, 0.75f) << count << " keys at " << t;
            EXPECT_FALSE(std::isnan(sequence.EvaluateScale(t).x));
        }
    }
}

TEST(VidKeyframeSequenceTest, KeysAreSortedByFrameBeforeBaking)
{
    VidKeyframeSequence sequence(nullptr);
    sequence.AddKey(SeqKey(30, 1.0f));
    sequence.AddKey(SeqKey(0, 0.0f));
    sequence.AddKey(SeqKey(15, 0.2f));
    ASSERT_EQ(sequence.GetKeys().size(), 3u);
    EXPECT_EQ(sequence.GetKeys()[0]->frame, 0);
    EXPECT_EQ(sequence.GetKeys()[2]->frame, 30);
    // Frame 15 is half the duration and reads sample 128 of 255, slightly past the key. On a
    // straight span to 1.0 that is about 0.203, hence the tolerance of 0.01.
    EXPECT_NEAR(sequence.EvaluatePosition(15 * kSeqFrame).x, 0.2f, 0.01f);
    // KeyAtOrBefore accepts a key on the frame asked for or earlier, so 20 finds 15. KeyAfter is
    // strict: 15 finds 30, and 30 finds nothing.
    EXPECT_EQ(sequence.KeyAtOrBefore(20)->frame, 15);
    EXPECT_EQ(sequence.KeyAfter(15)->frame, 30);
    EXPECT_EQ(sequence.KeyAfter(30), nullptr);
}

TEST(VidKeyframeSequenceTest, AKeyIsReportedOnceWhenItBecomesCurrent)
{
    VidKeyframeSequence sequence(nullptr);
    sequence.AddKey(SeqKey(0, 0.0f));
    sequence.AddKey(SeqKey(10, 1.0f));
    bool entered = false;
    // Standing on the first key reports nothing; passing it reports it once, entered.
    EXPECT_EQ(sequence.Evaluate(0.0f, 0.0f, nullptr, entered), nullptr);
    EXPECT_FALSE(entered);
    const VidKey* first = sequence.GetKeys()[0].get();
    const VidKey* second = sequence.GetKeys()[1].get();
    // Moving from frame 0 to 1.5 reports the first key. The next step, 1.5 to 2.5, has the same
    // key current and reports nothing.
    EXPECT_EQ(sequence.Evaluate(0.0f, 1.5f * kSeqFrame, nullptr, entered), first);
    EXPECT_TRUE(entered);
    EXPECT_EQ(sequence.Evaluate(1.5f * kSeqFrame, 2.5f * kSeqFrame, nullptr, entered), nullptr);
    // Frame 10 after frame 9.
    EXPECT_EQ(sequence.Evaluate(9.0f * kSeqFrame, 10.0f * kSeqFrame, nullptr, entered), second);
    // The second key was reported on arriving at frame 10, so leaving that frame does not report
    // it again.
    EXPECT_EQ(sequence.Evaluate(10.0f * kSeqFrame, 11.0f * kSeqFrame, nullptr, entered), nullptr);
    // After a restart the current key is reported again, entered telling where the time is.
    sequence.SetForce();
    // Both times are 0, which reported nothing at the start of this test; the force flag alone
    // makes the difference. Evaluate uses the flag up, so it is off again afterwards.
    EXPECT_EQ(sequence.Evaluate(0.0f, 0.0f, nullptr, entered), first);
    EXPECT_FALSE(entered);
    EXPECT_FALSE(sequence.GetForce());
}

TEST(VidKeyframeSequenceTest, EvaluatingWritesTheObjectsStateTintedByTheVideo)
{
    cutscene::Video video;
    video.SetColor(math::Vec4(0.5f, 1.0f, 1.0f, 1.0f));
    cutscene::VidObjBase object(&video);
    VidKeyframeSequence& sequence = object.GetSequence();
    VidKey* key = SeqKey(0, 0.3f, 0.4f);
    key->rotation = 45.0f;
    key->scale = math::Vec2(2.0f, 3.0f);
    sequence.AddKey(key);
    bool entered = false;
    // Unlike the calls with a null object, this one copies the evaluated position, rotation, scale
    // and colour into the object.
    sequence.Evaluate(0.0f, 0.0f, &object, entered);
    EXPECT_FLOAT_EQ(object.position.x, 0.3f);
    EXPECT_FLOAT_EQ(object.rotation, 45.0f);
    EXPECT_FLOAT_EQ(object.scale.y, 3.0f);
    // The key is white, so the video's tint shows directly. Red 0.5 * 255 = 127.5 is cut to 0x7F,
    // and alpha, green and blue stay 0xFF.
    EXPECT_EQ(object.colour, 0xFF7FFFFFu);
    // A mirrored video flips positions.
    video.SetMirrored(true);
    // Mirroring turns x into 1 - x, here 1 - 0.3 = 0.7. It acts on evaluation, so keys already
    // added need not be added again.
    EXPECT_FLOAT_EQ(sequence.EvaluatePosition(0.0f).x, 0.7f);
}

class VidKeyTableTest : public cutscenetest::CutsceneTest {};

TEST_F(VidKeyTableTest, KeyTablesTakeTheirDefaults)
{
    // A single number for Scale fills both axes, while a pair sets them apart. The bare 7 tests an
    // element that is not a table.
    cutscenetest::LuaText lua(R"(Obj = { Timeline = {
        { Frame = 0, Scale = 2 },
        { Frame = 5, Scale = { 0.5, 3 }, Color = { 1, 0, 0, 1 }, IsVisible = 0, Easing1 = "QUAD[OUT]",
          Easing1_Param1 = 2, Image = "a.png", TriggerSound = "ding", TriggerEvent = "go" },
        { Frame = 9 },
        7,
    } })");
    ASSERT_TRUE(lua.Ok());
    cutscene::Video video;
    video.SetAbsoluteRes(true);
    VidKeyframeSequence sequence(&video);
    sequence.LoadState(lua.Global("Obj"));
    ASSERT_EQ(sequence.GetKeys().size(), 4u);
    const auto& keys = sequence.GetKeys();
    // The element that is not a table is a key of defaults at frame 0.
    EXPECT_EQ(keys[0]->frame, 0);
    EXPECT_EQ(keys[1]->frame, 0);
    // Two keys share frame 0 and their order is not relied on, so the one with scale 2 is looked
    // up by its value.
    const VidKey& two = keys[0]->scale.x == 2.0f ? *keys[0] : *keys[1];
    EXPECT_FLOAT_EQ(two.scale.y, 2.0f);
    const VidKey& five = *keys[2];
    EXPECT_FLOAT_EQ(five.scale.x, 0.5f);
    EXPECT_FLOAT_EQ(five.scale.y, 3.0f);
    EXPECT_FALSE(five.isVisible);
    // Easing1 in the table is index 0 here, and the upper-case name is understood.
    EXPECT_EQ(five.easing[0].code, math::EASE_QUAD | math::EASE_OUT);
    EXPECT_FLOAT_EQ(five.easing[0].param1, 2.0f);
    EXPECT_EQ(five.image, "a.png");
    EXPECT_EQ(five.triggerSound, "ding");
    EXPECT_EQ(five.triggerEvent, "go");
    const VidKey& nine = *keys[3];
    EXPECT_FLOAT_EQ(nine.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(nine.color.w, 1.0f);
    EXPECT_TRUE(nine.isVisible);
    EXPECT_EQ(nine.sort, 0);
    // Loading raises the force flag, so the first Evaluate reports the current key even if time
    // has not moved.
    EXPECT_TRUE(sequence.GetForce());
}

TEST(VidKeyframeSequenceTest, SplineKeysSpreadEvenlyByOrder)
{
    VidKeyframeSequence sequence(nullptr);
    sequence.AddKey(SeqKey(0, 0.0f, 0.0f));
    sequence.AddKey(SeqKey(10, 0.5f, 1.0f));
    sequence.AddKey(SeqKey(100, 1.0f, 0.0f));
    sequence.SetSplineMode(1);
    // The second key is reached at a third of the duration, not at frame 10.
    const math::Vec2 third = sequence.EvaluatePosition(sequence.GetDuration() / 3.0f);
    EXPECT_NEAR(third.x, 0.5f, 1e-4f);
    EXPECT_NEAR(third.y, 1.0f, 1e-4f);
    // The duration is 100 frames, so the second key is reached near frame 33. At frame 10 the path
    // is only three tenths of the way there, and y must still be clearly away from 1.
    const math::Vec2 atTen = sequence.EvaluatePosition(10 * kSeqFrame);
    EXPECT_GT(std::fabs(atTen.y - 1.0f), 0.1f);
    // Closed: the path comes back to the first key at the end.
    sequence.SetSplineMode(2);
    // Sampled just short of the end, where the closed path has nearly returned, so the tolerance
    // is wider than for the open path, which stops on the last key.
    const math::Vec2 end = sequence.EvaluatePosition(sequence.GetDuration() * 0.9999f);
    EXPECT_NEAR(end.x, 0.0f, 0.01f);
    EXPECT_NEAR(end.y, 0.0f, 0.01f);
    sequence.SetSplineMode(1);
    const math::Vec2 open = sequence.EvaluatePosition(sequence.GetDuration());
    EXPECT_NEAR(open.x, 1.0f, 1e-4f);
}

} // namespace

namespace {

TEST_F(VidKeyTableTest, FramesFarOutAreBroughtIn)
{
    // One frame lies beyond each limit and one exactly on it, which is allowed.
    cutscenetest::LuaText lua("Obj = { Timeline = { { Frame = 2000000000 }, { Frame = -2000000000 }, { Frame = 18000 } } }");
    ASSERT_TRUE(lua.Ok());
    VidKeyframeSequence sequence(nullptr);
    sequence.LoadState(lua.Global("Obj"));
    ASSERT_EQ(sequence.GetKeys().size(), 3u);
    // Sorted, the keys are one at the lower limit and two at the upper, so the first and last
    // elements show both limits.
    EXPECT_EQ(sequence.GetKeys()[0]->frame, -cutscene::kMaxVideoKeyFrame);
    EXPECT_EQ(sequence.GetKeys()[2]->frame, cutscene::kMaxVideoKeyFrame);
    EXPECT_TRUE(log_.Contains("moved to 18000"));
}

} // namespace
