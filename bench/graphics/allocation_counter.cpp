/*
 * Replaces the program's global operator new and delete to measure heap use. The new forms here
 * share one helper that bumps a counter and calls malloc, while the deletes only free. Callers
 * read the counter before and after some work and subtract.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_allocations{0};

void* Take(size_t size)
{
    // Counted before malloc runs, so a failed request counts too.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would report as bad_alloc, so a zero
    // size asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

namespace benchsupport {

uint64_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

} // namespace benchsupport

// Kept out of line: inlined, the compiler would see free() meet a pointer from new.
#define ZEL_REPLACEMENT __attribute__((noinline))

ZEL_REPLACEMENT void* operator new(size_t size)
{
    if (void* p = Take(size)) return p;
    throw std::bad_alloc();
}

ZEL_REPLACEMENT void* operator new[](size_t size)
{
    if (void* p = Take(size)) return p;
    throw std::bad_alloc();
}

ZEL_REPLACEMENT void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // Failure reaches the caller as null, since this form must not throw.
    return Take(size);
}

ZEL_REPLACEMENT void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Take(size);
}

// new and delete are replaced together, so malloc and free do match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
ZEL_REPLACEMENT void operator delete(void* p) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete[](void* p) noexcept { std::free(p); }
// The size goes unused: free needs only the pointer.
ZEL_REPLACEMENT void operator delete(void* p, size_t) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete[](void* p, size_t) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

#undef ZEL_REPLACEMENT
