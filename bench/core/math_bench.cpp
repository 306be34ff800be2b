// The per-frame math paths: reading baked curves, placing objects along a long path and
// the matrix work of a camera.
#include "core/math_easing.h"
#include "core/math_spline.h"
#include "core/math_vector.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times curve sampling and baking, spline lookup and measuring, and matrix multiplication with
// inversion. Each benchmark builds its input before the loop, then repeats one operation and hands
// the result to the library so that the compiler cannot drop the work. The sampling and lookup
// loops move their position on each pass, so the calls do not keep asking for the same spot.
void BM_CurveSample(benchmark::State& state)
{
    math::CurveTable table;
    table.AddKey(0, 0, {math::EASE_ELASTIC | math::EASE_OUT, 0, 0});
    table.AddKey(1, 0.6f);
    table.AddKey(0.2f, 1);
    table.Bake(true);
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Sample(x));
        x += 0.0037f;
        // Subtracting 1 keeps the remainder, so successive sweeps of about 270 samples land on
        // slightly different positions.
        if (x > 1.0f) x -= 1.0f;
    }
}
BENCHMARK(BM_CurveSample);

void BM_CurveBake(benchmark::State& state)
{
    math::CurveTable table;
    // The first argument cycles through 0, 1, 2 while the second climbs from 0 to 1 in sevenths,
    // so the keys arrive out of order and with repeats.
    for (int i = 0; i < 8; ++i) table.AddKey(float(i % 3), float(i) / 7.0f, {i % 11, 0, 0});
    for (auto _ : state) {
        table.Bake(false);
        // Bake's result is not read here; this makes the compiler treat its memory writes as
        // needed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CurveBake);

// The map path holds up to 500 points; an object walks it every frame.
void BM_SplinePointAtDistance(benchmark::State& state)
{
    math::SplineCache2D path(0.0f, 500);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) path.AddPoint({float(i) * 0.01f, 0.5f + 0.2f * std::sin(float(i) * 0.3f)});
    float total = path.GetLength();
    float d = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetPointAtDistance(d, 0));
        // The step is a fraction of the length, so a sweep takes about 769 lookups for 20 points
        // and for 500 alike.
        d += total * 0.0013f;
        if (d > total) d -= total;
    }
}
BENCHMARK(BM_SplinePointAtDistance)->Arg(20)->Arg(500);

void BM_SplineMeasure(benchmark::State& state)
{
    math::SplineCache2D path(0.0f, 500);
    for (int i = 0; i < 500; ++i) path.AddPoint({float(i) * 0.01f, 0.5f + 0.2f * std::sin(float(i) * 0.3f)});
    for (auto _ : state) {
        // Setting a point before each query keeps the loop from asking for the length of an
        // untouched path.
        path.SetPoint(250, {2.5f, 0.4f});
        benchmark::DoNotOptimize(path.GetLength());
    }
}
BENCHMARK(BM_SplineMeasure);

void BM_MatrixMultiplyInverse(benchmark::State& state)
{
    math::Matrix4 view = math::Matrix4::Identity();
    // A rotation by 0.3 radians, with the translation in elements 12 and 13.
    view.m[0] = view.m[5] = std::cos(0.3f);
    view.m[1] = std::sin(0.3f);
    view.m[4] = -std::sin(0.3f);
    view.m[12] = 40.0f;
    view.m[13] = -12.0f;
    math::Matrix4 proj = math::Matrix4::Identity().Scale(0.5f);
    // Sets the last diagonal element to 1 whatever Scale did to it.
    proj.m[15] = 1.0f;
    for (auto _ : state) {
        math::Matrix4 vp = math::Matrix4::Multiply(view, proj);
        benchmark::DoNotOptimize(vp.Inverse());
    }
}
BENCHMARK(BM_MatrixMultiplyInverse);

} // namespace
