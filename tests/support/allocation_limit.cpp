// The test programs' global allocation functions: plain malloc and free, failing above the
// limit a ScopedAllocationLimit sets and noting the largest request.
#include "support/allocation_limit.h"

// Kept out of line: inlined, the compiler would see free() meet a pointer from new.
#define ZEL_REPLACEMENT __attribute__((noinline))

ZEL_REPLACEMENT void* operator new(size_t size)
{
    if (void* p = testsupport::allocation_detail::Take(size)) return p;
    throw std::bad_alloc();
}

ZEL_REPLACEMENT void* operator new[](size_t size)
{
    if (void* p = testsupport::allocation_detail::Take(size)) return p;
    throw std::bad_alloc();
}

ZEL_REPLACEMENT void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return testsupport::allocation_detail::Take(size);
}

ZEL_REPLACEMENT void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return testsupport::allocation_detail::Take(size);
}

// new and delete are replaced together, so malloc and free do match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
ZEL_REPLACEMENT void operator delete(void* p) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete[](void* p) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete(void* p, size_t) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete[](void* p, size_t) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
ZEL_REPLACEMENT void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#pragma GCC diagnostic pop

#undef ZEL_REPLACEMENT
