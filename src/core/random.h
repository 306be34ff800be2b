// Pseudo-random numbers: the process-wide Mersenne twister, and the small 15-bit source
// that stands in for C rand() where callers rely on its 0..32767 range.
#pragma once

#include <cstdint>

#include "core/math_vector.h"

namespace num {

// MT19937 with the older seeding by the multiplier 69069.
class Random {
public:
    static constexpr int kStateWords = 624;
    static constexpr uint32_t kDefaultSeed = 4357;

    // Not seeded yet: the first draw seeds with kDefaultSeed.
    Random() = default;
    explicit Random(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed);
    // Starts the twister from the given state words, as the reference generator does after
    // its own seeding; the next draw regenerates the block.
    void SeedState(const uint32_t (&words)[kStateWords]);

    uint32_t NextUInt();
    // Both ends included, in either order.
    int32_t RangeInt(int32_t a, int32_t b);
    // [0, 1]; 1 itself can come out for the largest draws.
    float NextFloat();
    // Both ends included, in either order.
    float RangeFloat(float a, float b);
    // x between a.x and b.x, then y between a.y and b.y (two draws, x first).
    math::Vec2 RangeVec2(const math::Vec2& a, const math::Vec2& b);

private:
    uint32_t Regenerate();

    uint32_t state_[kStateWords + 1] = {};
    uint32_t* next_ = state_;
    // Outputs left in the current block; below -1 after a decrement means never seeded.
    int32_t left_ = -1;
};

// The process-wide generator, seeded from the calendar time on first use.
Random& GetRandom();
// Tests only: reseed the process-wide generator with a known value.
void ResetRandomForTests(uint32_t seed);

// A number 0..32767 from a process-wide linear congruential source, independent of the
// twister; used where code was written for C rand().
int32_t Rand15();
// Restart the 15-bit source (its initial seed is 1).
void SeedRand15(uint32_t seed);

} // namespace num
