/*
 * Exercises a countdown timer, packed easing codes and a baked curve table with hand-computed
 * values and boundary inputs. An easing code holds the curve number in its low bits and the mode
 * above them, so the tests OR the two together and pass the result through evaluation, stepping
 * and text conversion. A curve table takes keys through AddKey, turns them into samples in Bake,
 * and is then read through Sample or GetSamples. Baking also rewrites the keys' order and
 * positions, so several tests inspect the keys afterwards. Tests share no objects, so they can run
 * in any order.
 */
#include "core/math_easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using math::CurveTable;
using math::EaseCode;

namespace {

// The mode occupies the bits from 0x1000 up, so type | mode forms a complete code. EASE_IN adds no
// bits: a bare curve number such as 7 already means quad in.
constexpr EaseCode kModes[] = {math::EASE_IN, math::EASE_OUT, math::EASE_INOUT, math::EASE_OUTIN};

TEST(Counter, ProgressElapsedAndExpiry)
{
    // Progress is elapsed time over duration, which has no usable value for a duration of zero.
    // Such a counter, and one as short as 0.00001, reads as finished from the start.
    math::Counter zero(0.0f);
    EXPECT_FLOAT_EQ(1.0f, zero.GetProgress());
    math::Counter tiny(0.00001f);
    EXPECT_FLOAT_EQ(1.0f, tiny.GetProgress());

    // The counter stores what remains. After 0.5 of 2.0 it holds 1.5, so elapsed is 2.0 - 1.5 =
    // 0.5 and progress 0.5 / 2.0 = 0.25.
    math::Counter c(2.0f);
    EXPECT_FLOAT_EQ(0.0f, c.GetProgress());
    c.Tick(0.5f);
    EXPECT_FLOAT_EQ(0.25f, c.GetProgress());
    EXPECT_FLOAT_EQ(0.5f, c.GetElapsed());
    EXPECT_FALSE(c.IsExpired());
    c.Tick(1.5f);
    EXPECT_FALSE(c.IsExpired());  // exactly 0 is not yet past the end
    c.Tick(1.0f);
    EXPECT_TRUE(c.IsExpired());
    EXPECT_FLOAT_EQ(-1.0f, c.remaining);  // plain Tick keeps going down

    // A clamped tick stops just below zero because IsExpired is still false at exactly 0; stopping
    // at 0 would leave the counter unexpired. Elapsed must itself be capped, since 2.00001 lies
    // outside the few rounding steps EXPECT_FLOAT_EQ allows around 2.
    math::Counter clamped(2.0f);
    clamped.TickClamped(5.0f);
    EXPECT_FLOAT_EQ(-0.00001f, clamped.remaining);
    EXPECT_TRUE(clamped.IsExpired());
    EXPECT_FLOAT_EQ(1.0f, clamped.GetProgress());
    EXPECT_FLOAT_EQ(2.0f, clamped.GetElapsed());

    // A remaining time above the duration reads as not started.
    math::Counter early(1.0f);
    // Without a lower bound, progress here would be (1 - 3) / 1 = -2.
    early.remaining = 3.0f;
    EXPECT_FLOAT_EQ(0.0f, early.GetProgress());
}

TEST(Counter, ClampedTickGoesThroughTheOverride)
{
    // TickClamped has to subtract through the virtual Tick. The override takes 2 * 1 from 10 and
    // leaves 8, whereas a direct subtraction would leave 9.
    struct Doubled : math::Counter {
        using Counter::Counter;
        void Tick(float dt) override { remaining -= 2.0f * dt; }
    } d(10.0f);
    d.TickClamped(1.0f);
    EXPECT_FLOAT_EQ(8.0f, d.remaining);
}

// Every curve in every mode starts at 0 and ends at 1, and the two-part modes meet at 0.5;
// values outside [0, 1] read as the ends.
TEST(Ease, EveryCurveAndModeHitsItsEnds)
{
    for (EaseCode type = 0; type < math::EASE_TYPE_COUNT; ++type) {
        for (EaseCode mode : kModes) {
            EaseCode code = type | mode;
            SCOPED_TRACE(math::EaseToString(code));
            // The extra parameter changes the shape of back (overshoot) and elastic (period) but
            // must not move the ends. Zero means no overshoot for back and the default period for
            // elastic.
            for (float p1 : {0.0f, 1.70158f, 0.4f}) {
                EXPECT_NEAR(0.0f, math::Ease(code, 0.0f, p1, 0), 1e-6f);
                EXPECT_NEAR(1.0f, math::Ease(code, 1.0f, p1, 0), 1e-6f);
                EXPECT_NEAR(0.0f, math::Ease(code, -3.0f, p1, 0), 1e-6f);
                EXPECT_NEAR(1.0f, math::Ease(code, 7.0f, p1, 0), 1e-6f);
                // These modes join two half-size pieces. At t = 0.5 the first has finished and the
                // second has not begun, so both give 0.5 for any curve.
                if (mode == math::EASE_INOUT || mode == math::EASE_OUTIN) {
                    EXPECT_NEAR(0.5f, math::Ease(code, 0.5f, p1, 0), 1e-6f);
                }
            }
        }
    }
}

TEST(Ease, ValuesAgainstHandResults)
{
    // Modes are derived from the in form: out is 1 - in(1 - t), and the two-part modes run each
    // half at double speed and half height. For quad, inout at 0.25 is 0.5 * in(0.5) = 0.125 and
    // outin at 0.25 is 0.5 * out(0.5) = 0.375. Back with overshoot gives 0.25 * (2.70158 * 0.5 -
    // 1.70158) = -0.0876975. Linear is the same in the four modes, so an unknown curve returns t
    // whatever its mode.
    struct Case {
        EaseCode code;
        float t, p1, expected;
    } cases[] = {
        {math::EASE_LINEAR, 0.3f, 0, 0.3f},
        {math::EASE_QUAD, 0.5f, 0, 0.25f},
        {math::EASE_QUAD | math::EASE_OUT, 0.5f, 0, 0.75f},
        {math::EASE_QUAD | math::EASE_INOUT, 0.25f, 0, 0.125f},
        {math::EASE_QUAD | math::EASE_INOUT, 0.75f, 0, 0.875f},
        {math::EASE_QUAD | math::EASE_OUTIN, 0.25f, 0, 0.375f},
        {math::EASE_QUAD | math::EASE_OUTIN, 0.75f, 0, 0.625f},
        {math::EASE_CUBIC, 0.5f, 0, 0.125f},
        {math::EASE_QUART, 0.5f, 0, 0.0625f},
        {math::EASE_QUINT, 0.5f, 0, 0.03125f},
        {math::EASE_BACK, 0.5f, 0, 0.125f},                  // no overshoot: t^3
        {math::EASE_BACK, 0.5f, 1.70158f, -0.0876975f},      // dips below 0
        {math::EASE_CIRC, 0.5f, 0, 0.1339746f},
        {math::EASE_SINE, 0.5f, 0, 0.2928932f},
        {math::EASE_EXPO, 0.5f, 0, 0.03125f},
        {math::EASE_ELASTIC, 0.5f, 0, -0.0220971f},          // default period 0.30769232
        {math::EASE_ELASTIC, 0.5f, 0.5f, 0.03125f},          // period 0.5: 2^-5 sin(-3 pi / 2)
        {math::EASE_BOUNCE, 0.5f, 0, 0.234375f},
        {math::EASE_BOUNCE, 0.2f, 0, 0.06f},
        {math::EASE_BOUNCE, 0.05f, 0, 0.01546875f},
        {math::EASE_BOUNCE, 0.8f, 0, 0.6975f},
        {11 | math::EASE_OUT, 0.3f, 0, 0.3f},                // unknown curve: linear
        {math::EASE_QUAD | 0x4000, 0.5f, 0, 0.25f},          // unknown mode: in
        {0xFFF | 0xF000, 0.4f, 0, 0.4f},
    };
    for (const Case& c : cases) {
        // Hex output keeps the mode digit apart from the curve digits in a failure message.
        EXPECT_NEAR(c.expected, math::Ease(c.code, c.t, c.p1, 0), 1e-5f)
            << "code 0x" << std::hex << c.code << std::dec << " t " << c.t;
    }
}

TEST(Ease, StepThroughCurvesAndModes)
{
    // Stepping wraps the curve number modulo 11 and keeps the mode bits. From 0x1000, -12 lands on
    // curve 10, giving 0x100A. C++ remainders of negative numbers are not positive, so backward
    // steps need a correction, and the large deltas rule out stepping that only wraps once.
    struct Case {
        EaseCode code;
        int delta;
        EaseCode expected;
    } types[] = {
        {10, 1, 0}, {0, -1, 10}, {0x2003, 2, 0x2005}, {0x1000, -12, 0x100A}, {5, 23, 6},
        {0x3009, 0, 0x3009}, {4, -100000, 10 - (100000 - 4 - 1) % 11}, {7, 2000000000, (7 + 2000000000) % 11},
    };
    for (const Case& c : types) {
        EXPECT_EQ(c.expected, math::EaseNextType(c.code, c.delta)) << c.code << " by " << c.delta;
    }

    // The cycle runs in, out, inout, outin and back to in, with the curve number 7 untouched.
    EaseCode code = math::EASE_QUAD;
    const EaseCode cycle[] = {0x1007, 0x2007, 0x3007, 0x0007};
    for (EaseCode expected : cycle) {
        code = math::EaseNextMode(code);
        EXPECT_EQ(expected, code);
    }
    // An unknown mode steps to in. It is not treated as in and advanced to out, although
    // evaluation and naming do read it as in.
    EXPECT_EQ(0x0007, math::EaseNextMode(0x4007));
}

TEST(Ease, NamesAndParsing)
{
    EXPECT_EQ("quad[inout]", math::EaseToString(0x2007, "[", "]"));
    EXPECT_EQ("linear[in]", math::EaseToString(0));
    EXPECT_EQ("sine<outin>", math::EaseToString(0x300A, "<", ">"));
    // Names use the same fallbacks as evaluation: an unknown curve is linear and an unknown mode
    // is in. The value -1 has its curve bits all set, so it counts as unknown too.
    EXPECT_STREQ("linear", math::EaseTypeName(11));
    EXPECT_STREQ("linear", math::EaseTypeName(-1));
    EXPECT_STREQ("elastic", math::EaseTypeName(5));
    EXPECT_STREQ("in", math::EaseModeName(0x4000));
    EXPECT_STREQ("outin", math::EaseModeName(0x3000));

    // Matching ignores case but not spaces, so " OUT " is no mode and sine stays in. An unknown
    // name becomes linear and keeps its mode, while an empty name drops it. Unpaired brackets lose
    // the curve as well: "quint[out" gives 0, not quint.
    struct Case {
        const char* text;
        EaseCode expected;
    } cases[] = {
        {"QUAD[InOut]", 0x2007}, {"quad", 7},          {"unknown[out]", 0x1000}, {"", 0},
        {"[out]", 0},            {"sine[ OUT ]", 10},  {"Bounce[OUTIN]", 0x3002}, {"back[out][in]", 1},
        {"expo[]", 6},           {"cubic]out[", 0},    {"quint[out", 0},          {"Elastic[IN]", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, math::ParseEase(c.text)) << c.text;

    // Every code reads back from its own text.
    for (EaseCode type = 0; type < math::EASE_TYPE_COUNT; ++type) {
        for (EaseCode mode : kModes) {
            EXPECT_EQ(type | mode, math::ParseEase(math::EaseToString(type | mode)));
        }
    }
}

TEST(CurveTable, SamplingReadsTheClampedEntry)
{
    // The samples are readable before any bake and hold zeros.
    CurveTable table;
    for (int i = 0; i < CurveTable::kSampleCount; ++i) EXPECT_EQ(0.0f, table.GetSamples()[i]);
    table.AddKey(0, 0);
    table.AddKey(255, 1);
    // With values 0 and 255 at the two ends, entry i holds the value i, so each expected result
    // below is simply the index that Sample picked. The input must be limited before it becomes an
    // index, because converting NaN, infinity or -1e30 to an int is undefined.
    table.Bake(false);
    struct Case {
        float x, expected;
    } cases[] = {
        {-0.5f, 0}, {0, 0}, {0.5f, 128}, {0.999f, 255}, {1.0f, 255}, {40.0f, 255}, {-1e30f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 255},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.expected, table.Sample(c.x)) << c.x;
}

TEST(CurveTable, BakeMeasuresFromTheFirstKeyOverTheKeysRange)
{
    // Not normalised: keys at 0.25 and 0.75 still span the whole table.
    CurveTable table;
    table.AddKey(10, 0.75f);
    table.AddKey(-5, 0.25f);  // out of order on purpose
    // Bake sorts the keys, then stretches the span from first to last key over entries 0 to 255.
    // Entry 100 is therefore -5 + 100 * 15 / 255, about 0.88. The key positions themselves stay at
    // 0.25 and 0.75.
    table.Bake(false);
    const float* s = table.GetSamples();
    EXPECT_FLOAT_EQ(-5.0f, s[0]);
    EXPECT_FLOAT_EQ(10.0f, s[255]);
    EXPECT_NEAR(-5.0f + 100.0f * 15.0f / 255.0f, s[100], 1e-4f);
    EXPECT_FLOAT_EQ(0.25f, table.GetKeys()[0].position);

    // Normalised: positions are divided by the last one.
    CurveTable norm;
    norm.AddKey(0, 0);
    norm.AddKey(1, 2);
    norm.AddKey(3, 4);
    // Dividing by the last position, 4, turns 0, 2 and 4 into 0, 0.5 and 1.
    norm.Bake(true);
    EXPECT_FLOAT_EQ(0.5f, norm.GetKeys()[1].position);
    EXPECT_FLOAT_EQ(1.0f, norm.Sample(0.5f));
    EXPECT_FLOAT_EQ(3.0f, norm.Sample(1.0f));

    // Positions outside [0, 1] are clamped without normalising.
    CurveTable clamped;
    clamped.AddKey(1, -2);
    clamped.AddKey(2, 0.5f);
    clamped.AddKey(4, 9);
    clamped.Bake(false);
    EXPECT_FLOAT_EQ(0.0f, clamped.GetKeys()[0].position);
    EXPECT_FLOAT_EQ(1.0f, clamped.GetKeys()[2].position);
    EXPECT_FLOAT_EQ(2.0f, clamped.Sample(0.5f));

    // A key without a usable time is placed at the start.
    CurveTable broken;
    broken.AddKey(8, 1);
    // NaN compares false with everything and would upset a sort, so it has to become 0 before the
    // keys are ordered. That is why this key, added second, comes out first.
    broken.AddKey(4, std::numeric_limits<float>::quiet_NaN());
    broken.Bake(false);
    EXPECT_FLOAT_EQ(0.0f, broken.GetKeys()[0].position);
    EXPECT_FLOAT_EQ(4.0f, broken.Sample(0));
    EXPECT_FLOAT_EQ(8.0f, broken.Sample(1));

    CurveTable one;
    one.AddKey(7, 0.3f);
    // One key gives no segment and a range of zero, so its value fills the whole table.
    one.Bake(true);
    for (int i = 0; i < CurveTable::kSampleCount; ++i) EXPECT_EQ(7.0f, one.GetSamples()[i]);

    one.Clear();
    // Baking without keys must yield zeros; the 7s of the earlier bake may not survive.
    one.Bake(true);
    EXPECT_TRUE(one.GetKeys().empty());
    for (int i = 0; i < CurveTable::kSampleCount; ++i) EXPECT_EQ(0.0f, one.GetSamples()[i]);
}

TEST(CurveTable, EasedSegments)
{
    CurveTable table;
    // A segment takes its easing from the key that starts it, so quad covers only the stretch from
    // 0 to 0.5. The middle key lands on entry 128, which makes entry 64 half way: 2 + 2 * 0.25 =
    // 2.5. The second stretch has 127 steps, hence the divisor used for entry 192.
    table.AddKey(2, 0, {math::EASE_QUAD, 0, 0});
    table.AddKey(4, 0.5f);
    table.AddKey(0, 1);
    table.Bake(false);
    const float* s = table.GetSamples();
    EXPECT_FLOAT_EQ(2.0f, s[0]);
    EXPECT_NEAR(2.0f + 2.0f * 0.25f, s[64], 1e-5f);  // quad at the segment's middle
    EXPECT_FLOAT_EQ(4.0f, s[128]);
    EXPECT_NEAR(4.0f - 4.0f * (64.0f / 127.0f), s[192], 1e-5f);  // linear after the second key
    EXPECT_FLOAT_EQ(0.0f, s[255]);
}

// Keys that share a time collapse their segment onto one entry; the table stays finite and
// the entry holds the later key.
TEST(CurveTable, KeysSharingATime)
{
    // Two keys at one time make a segment of zero width, where an unguarded fraction would be 0 /
    // 0. With all four together the whole range is zero as well, and the last key's value belongs
    // in entry 0.
    struct Case {
        const char* what;
        float positions[4];
        float values[4];
        int entry;
        float expected;
    } cases[] = {
        {"last pair together", {0, 0.5f, 1, 1}, {0, 1, 5, 9}, 255, 9},
        {"first pair together", {0, 0, 0.5f, 1}, {3, 5, 6, 9}, 0, 5},
        {"middle pair together", {0, 0.5f, 0.5f, 1}, {0, 5, 9, 1}, 128, 9},
        {"all together", {0.5f, 0.5f, 0.5f, 0.5f}, {1, 2, 3, 4}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t ease : {0, math::EASE_SINE | math::EASE_INOUT}) {
            CurveTable table;
            for (int i = 0; i < 4; ++i) table.AddKey(c.values[i], c.positions[i], {ease, 0, 0});
            table.Bake(false);
            for (int i = 0; i < CurveTable::kSampleCount; ++i) ASSERT_TRUE(std::isfinite(table.GetSamples()[i])) << i;
            EXPECT_FLOAT_EQ(c.expected, table.GetSamples()[c.entry]);
        }
    }
}

TEST(CurveTable, ThreeKeysMatchABakedTable)
{
    CurveTable three;
    // Leftovers to be replaced: six keys, the first with its own position and a bounce easing.
    // SetThreeKeys must cut the list to three and reset positions and easing, or the old bounce
    // would bend the first segment.
    three.AddKey(1, 0.1f, {math::EASE_BOUNCE, 1, 1});
    for (int i = 0; i < 5; ++i) three.AddKey(float(i), 0.2f * i);
    three.SetThreeKeys(0.2f, 1.0f, 0.4f);
    ASSERT_EQ(3u, three.GetKeys().size());
    EXPECT_FLOAT_EQ(0.5f, three.GetKeys()[1].position);
    // No Bake call is needed here, since SetThreeKeys refreshes the samples itself. Entry 64 is
    // half way from 0.2 to 1.0, which is 0.6.
    const float* s = three.GetSamples();
    EXPECT_FLOAT_EQ(0.2f, s[0]);
    EXPECT_NEAR(0.6f, s[64], 1e-6f);
    EXPECT_FLOAT_EQ(1.0f, s[128]);
    EXPECT_FLOAT_EQ(0.4f, s[255]);

    CurveTable baked;
    baked.AddKey(0.2f, 0);
    baked.AddKey(1.0f, 0.5f);
    baked.AddKey(0.4f, 1);
    baked.Bake(false);
    // Exact comparison: both routes must produce identical floats, not just close ones.
    for (int i = 0; i < CurveTable::kSampleCount; ++i) EXPECT_EQ(baked.GetSamples()[i], s[i]) << i;

    // Starting from an empty table, the missing keys are created with linear easing.
    CurveTable grown;
    grown.SetThreeKeys(1, 2, 3);
    ASSERT_EQ(3u, grown.GetKeys().size());
    EXPECT_EQ(0, grown.GetKeys()[2].ease);
    EXPECT_FLOAT_EQ(1.0f, grown.GetKeys()[2].position);
}

} // namespace
