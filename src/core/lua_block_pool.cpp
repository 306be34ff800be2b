#include "core/lua_block_pool.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define ZEL_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_POOL_ASAN 1
#endif
#endif

#if defined(ZEL_POOL_ASAN)
#include <sanitizer/asan_interface.h>
// Blocks not handed out stay poisoned, so the sanitizer still sees a read past a block's end
// or of a freed block.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace script {

// A slab starts with the link to the one made before it; blocks follow, one grain in.
static_assert(sizeof(void*) <= LuaBlockPool::kGrain, "the slab link must fit in one grain");

LuaBlockPool::~LuaBlockPool()
{
    void* slab = slabs_;
    while (slab) {
        void* next = *static_cast<void**>(slab);
        std::free(slab);
        slab = next;
    }
}

bool LuaBlockPool::NewSlab()
{
    const size_t bytes = nextSlab_;
    auto* slab = static_cast<uint8_t*>(std::malloc(bytes));
    if (!slab) return false;
    nextSlab_ = std::min(nextSlab_ * 2, kLargestSlab);
    slabBytes_ += bytes;
    *reinterpret_cast<void**>(slab) = slabs_;
    slabs_ = slab;
    // The rest of the old slab (less than one large block) is left unused.
    bump_ = slab + kGrain;
    left_ = bytes - kGrain;
    POOL_POISON(bump_, left_);
    return true;
}

void* LuaBlockPool::Allocate(size_t size)
{
    const size_t cls = ClassOf(size);
    if (FreeBlock* block = free_[cls]) {
        POOL_UNPOISON(block, sizeof(FreeBlock));
        free_[cls] = block->next;
        POOL_POISON(block, (cls + 1) * kGrain);
        POOL_UNPOISON(block, size);
        return block;
    }
    const size_t blockSize = (cls + 1) * kGrain;
    if (left_ < blockSize && !NewSlab()) return nullptr;
    void* block = bump_;
    bump_ += blockSize;
    left_ -= blockSize;
    POOL_UNPOISON(block, size);
    return block;
}

void LuaBlockPool::Free(void* block, size_t size)
{
    const size_t cls = ClassOf(size);
    POOL_UNPOISON(block, sizeof(FreeBlock));
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[cls];
    free_[cls] = freed;
    POOL_POISON(block, (cls + 1) * kGrain);
}

void LuaBlockPool::Resize(void* block, size_t oldSize, size_t newSize)
{
    POOL_POISON(block, BlockSize(oldSize));
    POOL_UNPOISON(block, newSize);
    (void)block;
    (void)oldSize;
    (void)newSize;
}

} // namespace script
