// Timing tools shared by animation, UI, particles and cutscenes: a countdown, the easing
// curves picked by an ease code, and curve tables baked into 256 samples.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace math {

// A countdown ticked by the frame time; owners set both fields directly.
class Counter {
public:
    Counter() = default;
    explicit Counter(float time) : duration(time), remaining(time) {}
    virtual ~Counter() = default;

    virtual void Tick(float dt);
    // As Tick, but a run-out counter stays just below zero.
    virtual void TickClamped(float dt);

    // 0 at the start, 1 at the end; a zero duration is done at once.
    float GetProgress() const;
    bool IsExpired() const { return remaining < 0.0f; }
    float GetElapsed() const { return remaining < 0.0f ? duration : duration - remaining; }

    float duration = 0.0f;
    float remaining = 0.0f;  // below 0 once run out
};

// Low 12 bits: the curve; bits 12-15: the mode.
using EaseCode = int32_t;

// Curves and modes share one enumeration so that codes combine with a plain "|".
enum : int32_t {
    // curves
    EASE_LINEAR = 0,
    EASE_BACK = 1,
    EASE_BOUNCE = 2,
    EASE_CIRC = 3,
    EASE_CUBIC = 4,
    EASE_ELASTIC = 5,
    EASE_EXPO = 6,
    EASE_QUAD = 7,
    EASE_QUART = 8,
    EASE_QUINT = 9,
    EASE_SINE = 10,
    EASE_TYPE_COUNT = 11,
    // modes
    EASE_IN = 0x0000,
    EASE_OUT = 0x1000,
    EASE_INOUT = 0x2000,
    EASE_OUTIN = 0x3000,
};

inline constexpr int32_t kEaseTypeMask = 0x0FFF;
inline constexpr int32_t kEaseModeMask = 0xF000;

// The eased value of t (clamped to [0, 1]); an unknown curve is linear, an unknown mode "in".
float Ease(EaseCode code, float t, float param1, float param2);
// Steps the curve by delta, wrapping over the eleven curves; keeps the mode.
EaseCode EaseNextType(EaseCode code, int delta);
// in -> out -> inout -> outin -> in; keeps the curve.
EaseCode EaseNextMode(EaseCode code);
const char* EaseTypeName(int32_t type);
const char* EaseModeName(int32_t mode);
// Case-insensitive; unknown or empty text gives linear / in.
int32_t ParseEaseType(std::string_view text);
int32_t ParseEaseMode(std::string_view text);
// The curve name followed by the mode name in the given brackets: quad[inout].
std::string EaseToString(EaseCode code, std::string_view open = "[", std::string_view close = "]");
EaseCode ParseEase(std::string_view text);

struct CurveKey {
    float value = 0.0f;
    float position = 0.0f;  // 0..1 after baking
    int32_t ease = 0;       // 0: linear to the next key
    float param1 = 0.0f;
    float param2 = 0.0f;
};
static_assert(sizeof(CurveKey) == 20);

// The easing of the segment that starts at a key.
struct CurveEasing {
    EaseCode code = 0;
    float param1 = 0.0f;
    float param2 = 0.0f;
};

// Keys baked into 256 samples read by progress.
class CurveTable {
public:
    static constexpr int kSampleCount = 256;

    CurveTable();

    void Clear();
    // The samples change only on Bake.
    void AddKey(float value, float position, const CurveEasing& easing = {});
    // Keys a, b, c at 0, 0.5 and 1, with the samples filled linearly.
    void SetThreeKeys(float a, float b, float c);
    void Bake(bool normalise);
    float Sample(float x) const;

    const std::vector<CurveKey>& GetKeys() const { return keys_; }
    const float* GetSamples() const { return samples_; }

private:
    void FillLinear(int from, int to, float a, float b);

    std::vector<CurveKey> keys_;
    float samples_[kSampleCount];
};

} // namespace math
