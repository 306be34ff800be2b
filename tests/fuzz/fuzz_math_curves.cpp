// Ease names, curve keys and spline points as they come from data files: any text and any
// float (NaN, infinities, huge values) must bake, sample and measure without faulting.
#include "core/math_easing.h"
#include "core/math_spline.h"
#include "fuzz_setup.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Reads values off the front of the input. A read that doesn't fit returns zero and leaves pos
// where it was, so a short input ends in zeros instead of failing, and a Byte can still take the
// tail a Float couldn't. Has subtracts unsigned sizes, so pos must never pass size.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool Has(size_t n) const { return size - pos >= n; }
    float Float()
    {
        float f = 0.0f;
        if (Has(sizeof f)) {
            std::memcpy(&f, data + pos, sizeof f);
            pos += sizeof f;
        }
        return f;
    }
    uint8_t Byte() { return Has(1) ? data[pos++] : 0; }
    int32_t Int()
    {
        int32_t v = 0;
        if (Has(sizeof v)) {
            std::memcpy(&v, data + pos, sizeof v);
            pos += sizeof v;
        }
        return v;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceLogOnce();
    Reader in{data, size};

    // The text up to the first NUL names an ease.
    size_t textLength = 0;
    while (textLength < size && data[textLength] != 0) ++textLength;
    std::string text(reinterpret_cast<const char*>(data), textLength);
    math::EaseCode code = math::ParseEase(text);
    (void)math::EaseToString(code);
    // Reading resumes past the NUL: with "abc" and a NUL, at byte 4. Without a NUL the text took
    // everything, so every read below gives zero.
    in.pos = textLength < size ? textLength + 1 : size;

    math::CurveTable table;
    int keys = in.Byte() % 12;
    for (int i = 0; i < keys; ++i) {
        float value = in.Float();
        float position = in.Float();
        // Braces fix the order of the reads from left to right, so the same bytes always make the
        // same key.
        math::CurveEasing easing{in.Int(), in.Float(), in.Float()};
        table.AddKey(value, position, easing);
    }
    table.Bake((in.Byte() & 1) != 0);
    (void)table.Sample(in.Float());
    (void)math::Ease(in.Int(), in.Float(), in.Float(), in.Float());
    (void)math::EaseNextType(in.Int(), in.Int());
    (void)math::EaseNextMode(in.Int());

    math::SplineCache2D spline(0.0f, 64);
    spline.mode = in.Byte() % 3;
    spline.samples = in.Byte() % 40;
    spline.yScale = in.Float();
    int points = in.Byte() % 16;
    for (int i = 0; i < points; ++i) spline.Insert(static_cast<int8_t>(in.Byte()), {in.Float(), in.Float()});
    // Nine bytes are the op and two floats, so each pass uses up input and the loop ends. Reads
    // inside a case may run out and give zero.
    while (in.Has(9)) {
        uint8_t op = in.Byte() % 6;
        math::Vec2 p{in.Float(), in.Float()};
        float distance = 0.0f;
        int index = 0;
        math::Vec2 out;
        switch (op) {
        case 0: (void)spline.GetPointAtDistance(p.x, in.Byte() % 4); break;
        case 1: (void)spline.ProjectPoint(p, distance, &out, in.Float()); break;
        // Indices go up to 19 while at most 15 points were inserted, so positions beyond the
        // points are tried too.
        case 2: spline.SetPoint(in.Byte() % 20, p); break;
        case 3: spline.RemovePoint(in.Byte() % 20); break;
        case 4: (void)spline.FindNearestPoint(p, index, in.Float()); break;
        default: (void)spline.GetPointOnSegment(static_cast<int8_t>(in.Byte()), p.x); break;
        }
        (void)spline.GetLength();
    }
    return 0;
}
