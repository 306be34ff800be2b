/*
 * Produces pseudo-random numbers from two kinds of source. Random keeps a block of state words
 * that NextUInt hands out one by one, calling Regenerate when they run out; the range methods draw
 * through it. The 15-bit sources share one step function but have separate atomic states. Sound
 * has its own state of each kind, so its draws do not shift the other sequences.
 */
#include "core/random.h"
#include "core/sound_random.h"

#include <atomic>
#include <ctime>

namespace num {

namespace {

constexpr int kN = Random::kStateWords;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

inline uint32_t Temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

} // namespace

void Random::Seed(uint32_t seed)
{
    uint32_t x = seed;
    state_[0] = x;
    for (int i = 1; i < kN; ++i) {
        x *= 69069u;
        state_[i] = x;
    }
    next_ = state_;
    // Zero makes the next draw count down to -1, which regenerates without reseeding. An unseeded
    // generator starts at -1, falls to -2 and so gets the default seed in Regenerate.
    left_ = 0;
}

void Random::SeedState(const uint32_t (&words)[kStateWords])
{
    for (int i = 0; i < kN; ++i) state_[i] = words[i];
    next_ = state_;
    left_ = 0;
}

uint32_t Random::Regenerate()
{
    if (left_ < -1) Seed(kDefaultSeed);
    // Word 0 is returned by this very call, so 623 are left, starting at word 1.
    left_ = kN - 1;
    next_ = state_ + 1;
    for (int k = 0; k < kN; ++k) {
        const uint32_t following = state_[(k + 1) % kN];
        const uint32_t y = (state_[k] & kUpperMask) | (following & kLowerMask);
        // Works in place and in rising order: from k = 227 on, the partner word is already renewed
        // (227 + 397 wraps to 0). Another order would change the sequence.
        state_[k] = state_[(k + kM) % kN] ^ (y >> 1) ^ ((following & 1u) ? kMatrixA : 0u);
    }
    return Temper(state_[0]);
}

uint32_t Random::NextUInt()
{
    if (--left_ < 0) return Regenerate();
    return Temper(*next_++);
}

int32_t Random::RangeInt(int32_t a, int32_t b)
{
    if (a > b) {
        const int32_t t = a;
        a = b;
        b = t;
    }
    if (a == b) return a;
    const uint32_t u = NextUInt();
    // Unsigned, because b - a can overflow int32. For -3 to 5 the span is 9, and a draw of 20
    // gives offset 2, so the result is -1.
    const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    // The full 32-bit range wraps the span to 0: every draw is then already in range.
    const uint32_t offset = span == 0 ? u : u % span;
    return static_cast<int32_t>(static_cast<uint32_t>(a) + offset);
}

float Random::NextFloat()
{
    const uint32_t u = NextUInt();
    return static_cast<float>(static_cast<double>(u) * (1.0 / 4294967296.0));
}

float Random::RangeFloat(float a, float b)
{
    if (b < a) {
        const float t = a;
        a = b;
        b = t;
    }
    if (a == b) return a;
    const float r = NextFloat();
    const float d = b - a;
    const float v = a + r * d;
    // Float rounding can carry the sum just past an end; the clamps keep it in range.
    if (v < a) return a;
    if (v > b) return b;
    return v;
}

math::Vec2 Random::RangeVec2(const math::Vec2& a, const math::Vec2& b)
{
    const float x = RangeFloat(a.x, b.x);
    const float y = RangeFloat(a.y, b.y);
    return {x, y};
}

Random& GetRandom()
{
    // Seeding only multiplies, so a seed of 0 would fill the state with zeros and yield nothing
    // but zeros. The low bit rules that out.
    static Random random(static_cast<uint32_t>(std::time(nullptr)) | 1u);
    return random;
}

void ResetRandomForTests(uint32_t seed)
{
    GetRandom().Seed(seed);
}

namespace {
std::atomic<uint32_t> g_rand15State{1};
std::atomic<uint32_t> g_soundRand15State{1};

int32_t NextRand15(std::atomic<uint32_t>& state)
{
    uint32_t old = state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        // A failed exchange reloads old, so the step is worked out again from the newest state and
        // no two threads share one step.
        next = old * 1103515245u + 12345u;
    } while (!state.compare_exchange_weak(old, next, std::memory_order_relaxed));
    // The low bits of such a generator repeat quickly, so higher ones are used: state 1 steps to
    // 1103527590, which gives 16838.
    return static_cast<int32_t>((next >> 16) & 0x7FFFu);
}
} // namespace

int32_t Rand15()
{
    return NextRand15(g_rand15State);
}

void SeedRand15(uint32_t seed)
{
    g_rand15State.store(seed, std::memory_order_relaxed);
}

int32_t SoundRand15()
{
    return NextRand15(g_soundRand15State);
}

Random& GetSoundRandom()
{
    static Random random(Random::kDefaultSeed);
    return random;
}

void SeedSoundRandom(uint32_t rand15Seed, uint32_t twisterSeed)
{
    g_soundRand15State.store(rand15Seed, std::memory_order_relaxed);
    GetSoundRandom().Seed(twisterSeed);
}

} // namespace num
