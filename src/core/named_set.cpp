/*
 * Reports duplicate entries, hashes bytes and hands out small memory blocks for set nodes. The
 * pool serves a request from its list of freed blocks first, then from the rest of the newest
 * chunk, and only then allocates another chunk. Chunks are released together when the pool is
 * destroyed, so no block may outlive it.
 */
#include "core/named_set.h"

#include "core/log.h"

namespace num {

void LogDuplicateNamedSet(std::string_view name)
{
    LOG_MSG(MSG_BADDATA) << "Duplicate named set entry: " << name;
}

void LogDuplicateNamedSetKey(uint32_t key)
{
    LOG_MSG(MSG_BADDATA) << "Duplicate named set key: " << key;
}

// Data can be hashed in pieces: restart on the first, then pass each result as previous, and the
// hash equals that of the whole. A single byte 65 gives (17 x 65599) ^ 65 = 1115246.
uint32_t HashBytesContinue(const void* bytes, uint32_t length, bool restart, uint32_t previous)
{
    uint32_t h = restart ? 17u : previous;
    if (!bytes) return h;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < length; ++i) h = (h * 65599u) ^ p[i];
    return h;
}

uint32_t HashBytes(const void* bytes, uint32_t length)
{
    return HashBytesContinue(bytes, length, true, 0);
}

namespace {

// A first chunk holds a small set's nodes; later ones double up to this many blocks (32 KB).
constexpr size_t kFirstChunkBlocks = 16;
constexpr size_t kMaxChunkBlocks = 1024;
// Each chunk starts with its link, padded to keep the blocks aligned.
constexpr size_t kChunkHeader = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t) : sizeof(void*);

} // namespace

void* NodePool::do_allocate(size_t bytes, size_t alignment)
{
    if (!IsNodeSized(bytes, alignment)) return ::operator new(bytes, std::align_val_t(alignment));
    if (free_) {
        FreeBlock* block = free_;
        free_ = block->next;
        return block;
    }
    if (blocksLeft_ == 0) {
        // Chunks grow as 16, 32, 64 and so on, then stay at 1024 blocks.
        chunkBlocks_ = chunkBlocks_ == 0 ? kFirstChunkBlocks : (chunkBlocks_ * 2 < kMaxChunkBlocks ? chunkBlocks_ * 2 : kMaxChunkBlocks);
        auto* raw = static_cast<std::byte*>(::operator new(kChunkHeader + chunkBlocks_ * kBlockSize));
        auto* chunk = reinterpret_cast<Chunk*>(raw);
        chunk->next = chunks_;
        chunks_ = chunk;
        next_ = raw + kChunkHeader;
        blocksLeft_ = chunkBlocks_;
    }
    void* block = next_;
    next_ += kBlockSize;
    --blocksLeft_;
    return block;
}

void NodePool::do_deallocate(void* block, size_t bytes, size_t alignment)
{
    if (!block) return;
    // Must reach the same decision as do_allocate, so callers have to pass the original size and
    // alignment.
    if (!IsNodeSized(bytes, alignment)) {
        ::operator delete(block, std::align_val_t(alignment));
        return;
    }
    // The link overwrites the start of the freed block, which becomes the next one handed out.
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_;
    free_ = freed;
}

NodePool::~NodePool()
{
    while (chunks_) {
        Chunk* next = chunks_->next;
        ::operator delete(static_cast<void*>(chunks_));
        chunks_ = next;
    }
}

} // namespace num
