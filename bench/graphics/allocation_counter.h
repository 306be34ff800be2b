// The benchmark program's global allocation functions count every operator new (plain malloc
// and free underneath, one relaxed atomic add per call: harmless to the other benchmarks).
#pragma once

#include <cstdint>

namespace benchsupport {

// Allocations through operator new since the program started.
uint64_t AllocationCount();

} // namespace benchsupport
