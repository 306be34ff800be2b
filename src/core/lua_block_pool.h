// The small-block heap of one Lua state. Loading a data file makes and frees tens of thousands
// of small objects (strings, tables, their parts); taking them from slabs of the state's own,
// with one free list per size, costs a fraction of the general heap's work, and closing the
// state hands the slabs back in a few calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace script {

class LuaBlockPool {
public:
    // Requests of 1..kMaxSmall bytes are served here, rounded up to a multiple of kGrain
    // (which keeps every block aligned as the heap's are).
    static constexpr size_t kGrain = 16;
    static constexpr size_t kMaxSmall = 512;
    static constexpr size_t kFirstSlab = 4096;
    static constexpr size_t kLargestSlab = 256 * 1024;

    LuaBlockPool() = default;
    ~LuaBlockPool();
    LuaBlockPool(const LuaBlockPool&) = delete;
    LuaBlockPool& operator=(const LuaBlockPool&) = delete;

    static bool IsSmall(size_t size) { return size > 0 && size <= kMaxSmall; }
    // Requests of equal class share one block size.
    static size_t ClassOf(size_t size) { return (size - 1) / kGrain; }
    static size_t BlockSize(size_t size) { return (ClassOf(size) + 1) * kGrain; }

    // A block of at least size bytes (1..kMaxSmall), contents undefined; null when the heap
    // has no room for a new slab.
    void* Allocate(size_t size);
    // Takes back a block that Allocate gave for a request of this size (or of a size of the
    // same or a larger class).
    void Free(void* block, size_t size);
    // A block given for oldSize now holds newSize bytes in place (same class): tells the
    // sanitizer which bytes are in use.
    static void Resize(void* block, size_t oldSize, size_t newSize);

    // Bytes taken from the heap for slabs.
    size_t GetSlabBytes() const { return slabBytes_; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr size_t kClasses = kMaxSmall / kGrain;

    bool NewSlab();

    FreeBlock* free_[kClasses] = {};
    uint8_t* bump_ = nullptr;  // the unused rest of the newest slab
    size_t left_ = 0;
    void* slabs_ = nullptr;    // every slab, linked through its first word
    size_t nextSlab_ = kFirstSlab;
    size_t slabBytes_ = 0;
};

} // namespace script
