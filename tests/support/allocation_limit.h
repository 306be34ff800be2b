// Exhausted memory on demand. Every test program links the replaced global allocation
// functions (allocation_limit.cpp); without a limit they only note the largest request.
//
// While a ScopedAllocationLimit lives, every request above its size fails as it would on a
// machine without memory: std::bad_alloc, or null from the nothrow forms. The largest request
// seen since the last ResetLargest is kept, so a test can show that a claim was never taken.
// The replacements sit on malloc and free, which the sanitizers still watch.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace testsupport {

namespace allocation_detail {
inline std::atomic<size_t> g_limit{SIZE_MAX};
inline std::atomic<size_t> g_largest{0};

inline void* Take(size_t size)
{
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    if (size > g_limit.load(std::memory_order_relaxed)) return nullptr;
    return std::malloc(size ? size : 1);
}
} // namespace allocation_detail

class ScopedAllocationLimit {
public:
    explicit ScopedAllocationLimit(size_t maxBytes) { allocation_detail::g_limit = maxBytes; }
    ~ScopedAllocationLimit() { allocation_detail::g_limit = SIZE_MAX; }
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;
};

inline void ResetLargestAllocation()
{
    allocation_detail::g_largest = 0;
}

inline size_t LargestAllocation()
{
    return allocation_detail::g_largest.load();
}

} // namespace testsupport
