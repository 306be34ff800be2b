/*
 * Ticks countdowns, evaluates easing curves and bakes keyed curves into sample arrays. Each curve
 * is written once, in its "in" form, in Shape; Ease clamps t, splits the code into curve and mode,
 * and derives the other modes by mirroring and halving that form. Codes are turned into text and
 * back through two name tables indexed in enumeration order. CurveTable gathers keys with AddKey,
 * Bake sorts them and fills the samples through Ease or FillLinear, and Sample only reads the
 * array, so added keys show up after the next Bake.
 */
#include "core/math_easing.h"

#include "core/log.h"
#include "core/string_utils.h"

#include <algorithm>
#include <cmath>

namespace math {

void Counter::Tick(float dt)
{
    remaining -= dt;
}

// The floor is slightly negative instead of 0 because IsExpired tests remaining < 0; a counter
// held at exactly 0 would never count as expired.
void Counter::TickClamped(float dt)
{
    Tick(dt);
    if (remaining < -0.00001f) remaining = -0.00001f;
}

// With duration 2 and remaining 0.5 this gives 1 - 0.25 = 0.75. The clamps cover a remaining that
// is below 0 or larger than duration.
float Counter::GetProgress() const
{
    float p = duration > 0.00001f ? 1.0f - remaining / duration : 1.0f;
    if (p < 0.0f) return 0.0f;
    if (p > 1.0f) return 1.0f;
    return p;
}

namespace {

// The position in each table is the enumeration value (for modes, the value shifted down by 12),
// and the parsers return it as such, so the order must follow the EASE_ constants. Entries stay
// lower case for EqualsNoCase.
constexpr const char* kTypeNames[EASE_TYPE_COUNT] = {"linear", "back",  "bounce", "circ",  "cubic", "elastic",
                                                     "expo",   "quad",  "quart",  "quint", "sine"};
constexpr const char* kModeNames[4] = {"in", "out", "inout", "outin"};

// Four parabolic arcs with peaks 1, 0.25, 0.0625 and 0.015625, each meeting its neighbour near
// zero. For t = 0.5 the second arc applies: u is about 0.04545, k * u * u about 0.0156, and the
// result about 0.234.
float Bounce(float t)
{
    const float k = 7.5625f;
    if (t > 0.6363636f) {
        float u = t - 1.0f;
        return 1.0f - k * u * u;
    }
    if (t > 0.27272728f) {
        float u = t - 0.45454547f;
        return 0.25f - k * u * u;
    }
    if (t > 0.09090909f) {
        float u = t - 0.18181819f;
        return 0.0625f - k * u * u;
    }
    if (t > 0.0f) {
        float u = t - 0.045454547f;
        return 0.015625f - k * u * u;
    }
    return 0.0f;
}

// The "in" form of each curve.
float Shape(int32_t type, float t, float p1, float /*p2*/)
{
    // Expects t already in [0, 1], as Ease guarantees; above 1 the circ square root would be of a
    // negative number.
    switch (type) {
    case EASE_BACK: return t * t * ((p1 + 1.0f) * t - p1);
    case EASE_BOUNCE: return Bounce(t);
    case EASE_CIRC: return 1.0f - std::sqrt(1.0f - t * t);
    case EASE_CUBIC: return t * t * t;
    case EASE_ELASTIC: {
        // The formula leaves a small remainder at t = 0, so the start is pinned to exactly 0. The
        // expo case does the same, where 2^-10 would otherwise remain.
        if (t == 0.0f) return 0.0f;
        float u = t - 1.0f;
        // A period of 0 selects the default, which also keeps the division below defined.
        float period = p1 == 0.0f ? 0.30769232f : p1;
        return std::exp2(10.0f * u) * std::sin(u * 6.2831855f / period + 1.5707964f);
    }
    case EASE_EXPO: return t > 0.0f ? std::exp2(10.0f * (t - 1.0f)) : 0.0f;
    case EASE_QUAD: return t * t;
    case EASE_QUART: {
        float q = t * t;
        return q * q;
    }
    case EASE_QUINT: {
        float q = t * t;
        return t * q * q;
    }
    case EASE_SINE: return 1.0f - std::cos(t * 1.5707964f);
    default: return t;
    }
}

// Only a is folded to lower case, and only for ASCII letters; b has to be lower case already.
bool EqualsNoCase(std::string_view a, const char* b)
{
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

} // namespace

float Ease(EaseCode code, float t, float param1, float param2)
{
    int32_t mode = code & kEaseModeMask;
    if (mode > EASE_OUTIN) mode = EASE_IN;
    int32_t type = code & kEaseTypeMask;
    if (type >= EASE_TYPE_COUNT) type = EASE_LINEAR;

    if (t < 0.0f) t = 0.0f;
    else if (t > 1.0f) t = 1.0f;

    // All modes reuse the "in" shape. For quad, out at 0.25 is 1 - 0.75^2 = 0.4375, inout at 0.75
    // is 1 - 0.5^2 / 2 = 0.875, and outin at 0.25 is 0.5 - 0.5^2 / 2 = 0.375.
    switch (mode) {
    case EASE_OUT: return 1.0f - Shape(type, 1.0f - t, param1, param2);
    case EASE_INOUT:
        if (t <= 0.5f) return Shape(type, 2.0f * t, param1, param2) / 2.0f;
        return 1.0f - Shape(type, 2.0f - 2.0f * t, param1, param2) / 2.0f;
    case EASE_OUTIN:
        if (t <= 0.5f) return 0.5f - Shape(type, 1.0f - 2.0f * t, param1, param2) / 2.0f;
        return 0.5f + Shape(type, 2.0f * t - 1.0f, param1, param2) / 2.0f;
    default: return Shape(type, t, param1, param2);
    }
}

EaseCode EaseNextType(EaseCode code, int delta)
{
    // Wide enough that no delta overflows.
    int64_t n = static_cast<int64_t>(code & kEaseTypeMask) + delta;
    // Counts back from the last curve: -1 gives 10 and -12 gives 10 again, while going up, 11
    // gives 0.
    if (n < 0) n = 10 - ((-n - 1) % EASE_TYPE_COUNT);
    else if (n > 10) n = n % EASE_TYPE_COUNT;
    return (code & kEaseModeMask) | static_cast<int32_t>(n);
}

EaseCode EaseNextMode(EaseCode code)
{
    // The curve bits are still in low, hence ranges instead of equality: quad out is 0x1007, below
    // 0x2000, and moves on to inout.
    int32_t low = code & 0xFFFF;
    int32_t next;
    if (low < 0x1000) next = EASE_OUT;
    else if (low < 0x2000) next = EASE_INOUT;
    else if (low < 0x3000) next = EASE_OUTIN;
    else next = EASE_IN;
    return (code & kEaseTypeMask) | next;
}

const char* EaseTypeName(int32_t type)
{
    if (type < 0 || type >= EASE_TYPE_COUNT) return kTypeNames[EASE_LINEAR];
    return kTypeNames[type];
}

const char* EaseModeName(int32_t mode)
{
    switch (mode) {
    case EASE_OUT: return kModeNames[1];
    case EASE_INOUT: return kModeNames[2];
    case EASE_OUTIN: return kModeNames[3];
    default: return kModeNames[0];
    }
}

int32_t ParseEaseType(std::string_view text)
{
    for (int32_t i = 0; i < EASE_TYPE_COUNT; ++i) {
        if (EqualsNoCase(text, kTypeNames[i])) return i;
    }
    return EASE_LINEAR;
}

int32_t ParseEaseMode(std::string_view text)
{
    for (int32_t i = 0; i < 4; ++i) {
        // The table index becomes the mode bits: "inout" is entry 2, so 0x2000.
        if (EqualsNoCase(text, kModeNames[i])) return i << 12;
    }
    return EASE_IN;
}

std::string EaseToString(EaseCode code, std::string_view open, std::string_view close)
{
    std::string out = EaseTypeName(code & kEaseTypeMask);
    out += open;
    out += EaseModeName(code & kEaseModeMask);
    out += close;
    return out;
}

EaseCode ParseEase(std::string_view text)
{
    std::string name, args;
    num::SplitNameAndArgs(std::string(text), name, args, '[', ']');
    // Curve and mode occupy separate bits, so they combine freely: quad with inout is 0x2000 | 7 =
    // 0x2007. Text that matches no name contributes 0.
    return ParseEaseMode(args) | ParseEaseType(name);
}

CurveTable::CurveTable()
{
    std::fill(std::begin(samples_), std::end(samples_), 0.0f);
}

void CurveTable::Clear()
{
    keys_.clear();
    std::fill(std::begin(samples_), std::end(samples_), 0.0f);
}

void CurveTable::AddKey(float value, float position, const CurveEasing& easing)
{
    keys_.push_back({value, position, easing.code, easing.param1, easing.param2});
}

// Both ends are written, so neighbouring segments share an entry. Needs 0 <= from <= to <= 255.
void CurveTable::FillLinear(int from, int to, float a, float b)
{
    if (to == from) {
        // A segment that collapsed onto one entry ends on its later key.
        samples_[from] = b;
        return;
    }
    float width = static_cast<float>(to - from);
    for (int i = 0; i <= to - from; ++i) samples_[from + i] = a + static_cast<float>(i) * (b - a) / width;
}

void CurveTable::SetThreeKeys(float a, float b, float c)
{
    keys_.resize(3);
    keys_[0].value = a;
    keys_[0].position = 0.0f;
    keys_[1].value = b;
    keys_[1].position = 0.5f;
    keys_[2].value = c;
    keys_[2].position = 1.0f;
    std::fill(std::begin(samples_), std::end(samples_), c);
    FillLinear(0, 128, a, b);
    FillLinear(128, 255, b, c);
}

void CurveTable::Bake(bool normalise)
{
    if (keys_.empty()) {
        Clear();
        return;
    }
    for (CurveKey& k : keys_) {
        if (std::isnan(k.position)) {
            // NaN has no place in the order; the sort needs one.
            LOG_MSG(MSG_BADDATA) << "Curve key without a position, value " << k.value << ": placed at 0";
            k.position = 0.0f;
        }
    }
    // Stable, so keys at the same position keep the order they were added in and the later one
    // decides the value after the step.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.position < b.position; });

    float last = keys_.back().position;
    // Positions 0, 2, 4 become 0, 0.5, 1. When the last position is not above 0 there is nothing
    // to divide by, and clamping is used instead.
    if (normalise && last > 0.0f) {
        for (CurveKey& k : keys_) k.position /= last;
    } else {
        for (CurveKey& k : keys_) k.position = std::clamp(k.position, 0.0f, 1.0f);
    }

    float first = keys_.front().position;
    float range = keys_.back().position - first;
    // Keys that practically coincide would divide by almost nothing; with a range of 1 they all
    // land on entry 0.
    if (range < 0.0001f) range = 1.0f;

    std::fill(std::begin(samples_), std::end(samples_), keys_.back().value);
    if (keys_.size() == 1) return;

    // Maps a position to a sample relative to the span from first to last key: with keys at 0, 0.5
    // and 1 the entries are 0, 128 and 255. The negated test also sends NaN to 0.
    auto entry = [first, range](float position) {
        float f = static_cast<float>(kSampleCount) * (position - first) / range;
        // Clamped before the conversion so that no float is out of the int range.
        if (!(f > 0.0f)) return 0;
        if (f >= static_cast<float>(kSampleCount - 1)) return kSampleCount - 1;
        return static_cast<int>(f);
    };

    for (size_t j = 0; j + 1 < keys_.size(); ++j) {
        const CurveKey& k0 = keys_[j];
        const CurveKey& k1 = keys_[j + 1];
        int e = entry(k0.position);
        int g = entry(k1.position);
        // The e < g test keeps width above zero; an eased segment collapsed onto one entry goes to
        // FillLinear, which handles that case.
        if (k0.ease != 0 && e < g) {
            float width = static_cast<float>(g - e);
            for (int i = 0; i <= g - e; ++i) {
                float eased = Ease(k0.ease, static_cast<float>(i) / width, k0.param1, k0.param2);
                samples_[e + i] = k0.value + eased * (k1.value - k0.value);
            }
        } else if (e <= g) {
            FillLinear(e, g, k0.value, k1.value);
        }
    }
}

// Takes the entry at or below x without interpolating: 0.5 reads entry 128. NaN and negative x
// read the first entry, and x from 255/256 up reads the last.
float CurveTable::Sample(float x) const
{
    float f = x * static_cast<float>(kSampleCount);
    if (!(f >= 0.0f)) return samples_[0];
    if (f >= static_cast<float>(kSampleCount - 1)) return samples_[kSampleCount - 1];
    return samples_[static_cast<int>(f)];
}

} // namespace math
