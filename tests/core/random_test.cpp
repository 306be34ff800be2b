/*
 * Checks num::Random against known Mersenne Twister outputs and against std::mt19937, then checks
 * the ranges built on top of the raw draws. The helpers produce state words that are loaded into
 * either generator, or run the tempering backwards to force a chosen first output. Many tests run
 * two generators with the same seed side by side: if their next draws still agree, the calls
 * before them used the same number of draws. The last two tests use generators shared by the
 * process and seed them first.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

using StateWords = uint32_t[num::Random::kStateWords];

// The reference generator's own seeding (the one std::mt19937 uses).
void ReferenceSeedWords(uint32_t seed, StateWords& w)
{
    w[0] = seed;
    // The arithmetic is meant to wrap at 32 bits, which unsigned integers guarantee.
    for (uint32_t i = 1; i < 624; ++i) w[i] = 1812433253u * (w[i - 1] ^ (w[i - 1] >> 30)) + i;
}

// The older seeding: each word the previous one times 69069.
void MultiplierSeedWords(uint32_t seed, StateWords& w)
{
    w[0] = seed;
    for (int i = 1; i < 624; ++i) w[i] = w[i - 1] * 69069u;
}

// A standard-library twister started from the given state words.
std::mt19937 ReferenceFromWords(const StateWords& w)
{
    // std::mt19937 offers no call to set its words, so they go in through its text form.
    std::stringstream text;
    for (int i = 0; i < 624; ++i) text << w[i] << ' ';
    text << 624; // position: the next draw regenerates the block
    std::mt19937 ref;
    text >> ref;
    return ref;
}

uint32_t UndoRightShiftXor(uint32_t y, int shift)
{
    uint32_t x = y;
    // The top `shift` bits of y are already those of x, and each pass makes at least `shift` more
    // bits right. With a shift of 11, three passes would do; 32 are enough for any shift from 1
    // up.
    for (int i = 0; i < 32; ++i) x = y ^ (x >> shift);
    return x;
}

uint32_t UndoLeftShiftXor(uint32_t y, int shift, uint32_t mask)
{
    uint32_t x = y;
    // The same idea from the other end: the low `shift` bits are right at once and the correct
    // part grows upward. The mask must be the one used in the tempering.
    for (int i = 0; i < 32; ++i) x = y ^ ((x << shift) & mask);
    return x;
}

uint32_t Untemper(uint32_t y)
{
    // The tempering steps are undone last first: it shifts by 11, 7, 15 and 18, so the order here
    // is 18, 15, 7, 11.
    y = UndoRightShiftXor(y, 18);
    y = UndoLeftShiftXor(y, 15, 0xEFC60000u);
    y = UndoLeftShiftXor(y, 7, 0x9D2C5680u);
    return UndoRightShiftXor(y, 11);
}

// A generator whose first output is exactly `value`: with the first two words zero, the
// twist makes word 0 a copy of word 397, which is then tempered.
num::Random GeneratorWithFirstOutput(uint32_t value)
{
    StateWords w = {};
    // The word is stored untempered because the generator tempers it on the way out, which gives
    // back `value`.
    w[397] = Untemper(value);
    num::Random r;
    r.SeedState(w);
    return r;
}

TEST(Random, ReferenceOutputsForSeed5489)
{
    StateWords w;
    ReferenceSeedWords(5489, w);
    num::Random r;
    r.SeedState(w);
    const uint32_t expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (uint32_t e : expected) EXPECT_EQ(r.NextUInt(), e);
    // Five draws are done and the loop makes 9994 more, so the next one is number 10000.
    for (int i = 5; i < 9999; ++i) r.NextUInt();
    EXPECT_EQ(r.NextUInt(), 4123659995u); // the 10000th output
}

TEST(Random, MultiplierSeedingMatchesReferenceTwisterOverSeveralBlocks)
{
    for (uint32_t seed : {4357u, 1u, 0x9E3779B9u}) {
        StateWords w;
        MultiplierSeedWords(seed, w);
        std::mt19937 ref = ReferenceFromWords(w);
        num::Random r(seed);
        // 3 * 624 + 5 = 1877 draws reach into a fourth block, so the regeneration is checked on
        // its own results too.
        for (int i = 0; i < 3 * 624 + 5; ++i) ASSERT_EQ(r.NextUInt(), ref()) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, UnseededGeneratorUsesDefaultSeed)
{
    num::Random unseeded;
    num::Random seeded(4357);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(unseeded.NextUInt(), seeded.NextUInt()) << i;
}

TEST(Random, RangeIntBoundsInEitherOrder)
{
    struct Case { int32_t a, b, lo, hi; };
    const Case cases[] = {
        {3, 7, 3, 7}, {7, 3, 3, 7}, {-4, 2, -4, 2}, {0, 1, 0, 1},
        {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 2}, {INT_MAX, INT_MAX - 3, INT_MAX - 3, INT_MAX},
    };
    for (const Case& c : cases) {
        num::Random r(99);
        std::set<int32_t> seen;
        for (int i = 0; i < 400; ++i) {
            const int32_t v = r.RangeInt(c.a, c.b);
            ASSERT_GE(v, c.lo) << c.a << ".." << c.b;
            ASSERT_LE(v, c.hi) << c.a << ".." << c.b;
            seen.insert(v);
        }
        // 400 draws are plenty for at most seven values, and the fixed seed makes the result
        // repeatable. For -4..2 the count is 2 - (-4) + 1 = 7, so both ends must turn up.
        EXPECT_EQ(static_cast<int64_t>(seen.size()), int64_t{c.hi} - c.lo + 1) << c.a << ".." << c.b;
    }
    // Swapped bounds draw the same value from the same stream.
    num::Random p(5), q(5);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(p.RangeInt(3, 7), q.RangeInt(7, 3));
}

TEST(Random, RangeIntFullSpanDoesNotDivideByZero)
{
    num::Random r(11), plain(11);
    // The span holds 2^32 values, a count that wraps to 0 in 32 bits. The expected result is the
    // raw draw counted up from INT_MIN: a draw of 0 gives INT_MIN.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.RangeInt(INT_MIN, INT_MAX), static_cast<int32_t>(plain.NextUInt() + 0x80000000u));
}

TEST(Random, EqualBoundsReturnWithoutDrawing)
{
    num::Random r(1234), fresh(1234);
    EXPECT_EQ(r.RangeInt(5, 5), 5);
    EXPECT_EQ(r.RangeFloat(1.0f, 1.0f), 1.0f);
    // Both streams are still in step, so neither call with equal bounds took a draw.
    EXPECT_EQ(r.NextUInt(), fresh.NextUInt());
}

TEST(Random, RangeFloatStaysInsideSwappedBounds)
{
    num::Random r(77);
    for (int i = 0; i < 2000; ++i) {
        const float v = r.RangeFloat(2.0f, 1.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 2.0f);
    }
    num::Random p(8), q(8);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(p.RangeFloat(-3.0f, 4.5f), q.RangeFloat(4.5f, -3.0f));
}

TEST(Random, RangeVec2DrawsXThenY)
{
    num::Random r(31), ref(31);
    const math::Vec2 v = r.RangeVec2({10.0f, -1.0f}, {0.0f, -1.0f});
    EXPECT_EQ(v.x, ref.RangeFloat(0.0f, 10.0f));
    EXPECT_EQ(v.y, -1.0f); // equal bounds: no second draw
    // One draw was made on each side; a draw for the equal y bounds would have put the streams out
    // of step.
    EXPECT_EQ(r.NextUInt(), ref.NextUInt());
    num::Random s(32), sref(32);
    const math::Vec2 w = s.RangeVec2({1.0f, 5.0f}, {2.0f, 3.0f});
    EXPECT_EQ(w.x, sref.RangeFloat(1.0f, 2.0f));
    EXPECT_EQ(w.y, sref.RangeFloat(3.0f, 5.0f));
}

TEST(Random, NextFloatMapsDrawsOntoClosedUnitInterval)
{
    struct Case { uint32_t draw; float expected; };
    // Floats just below 2^32 lie 256 apart. 0xFFFFFFFF therefore rounds up to 2^32 and gives 1,
    // while 0xFFFFFF7F, which is 2^32 - 129, is just nearer to 2^32 - 256 and gives 1 - 2^-24.
    const Case cases[] = {
        {0u, 0.0f},
        {0x80000000u, 0.5f},
        {0xFFFFFFFFu, 1.0f}, // rounds up to exactly 1
        {0xFFFFFF7Fu, 0.99999994f},
    };
    for (const Case& c : cases) {
        num::Random r = GeneratorWithFirstOutput(c.draw);
        EXPECT_EQ(r.NextFloat(), c.expected) << std::hex << c.draw;
    }
    // The top of the range also survives RangeFloat's clamping.
    num::Random top = GeneratorWithFirstOutput(0xFFFFFFFFu);
    EXPECT_EQ(top.RangeFloat(0.25f, 0.75f), 0.75f);
}

TEST(Random, ProcessWideGeneratorCanBeReseededForTests)
{
    EXPECT_EQ(&num::GetRandom(), &num::GetRandom());
    num::ResetRandomForTests(42);
    num::Random expected(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(num::GetRandom().NextUInt(), expected.NextUInt());
}

TEST(Random, Rand15CoversItsRangeAndRepeatsAfterReseed)
{
    num::SeedRand15(12345);
    std::vector<int32_t> first;
    int32_t lo = INT_MAX, hi = INT_MIN;
    for (int i = 0; i < 20000; ++i) {
        const int32_t v = num::Rand15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (i < 100) first.push_back(v);
    }
    // The limits are within 100 of 0 and 32767. The fixed seed keeps the outcome the same on each
    // run.
    EXPECT_LT(lo, 100);
    EXPECT_GT(hi, 32667);
    num::SeedRand15(12345);
    for (int32_t v : first) EXPECT_EQ(num::Rand15(), v);
}

} // namespace
