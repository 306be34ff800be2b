// A benchmark's fixed count of iterations, or one where ZEL_BENCH_ONCE is set: the benchmark
// programs' own test entries run every case once to see that it still sets itself up, and its
// figures are not read there.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace benchsupport {

inline bool RunsOnce()
{
    static const bool once = std::getenv("ZEL_BENCH_ONCE") != nullptr;
    return once;
}

inline int64_t FixedIterations(int64_t iterations) { return RunsOnce() ? 1 : iterations; }

} // namespace benchsupport
