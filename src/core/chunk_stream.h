// Tagged, length-prefixed chunks of binary data: "KNHC", the chunk's whole length (header
// included), then optionally an id and a version word, then the payload (which may hold
// further chunks). All words are 32-bit little-endian.
#pragma once

#include <cstdint>

#include "core/file_io.h"

namespace util {

// Writes one chunk into a file; the caller writes the payload directly to the same file.
// Chunks nest by using one writer per level.
class ChunkWriter {
public:
    static constexpr uint32_t kTag = 0x43484E4B;  // "KNHC"

    explicit ChunkWriter(AbstractFile& file) : file_(file) {}

    bool Begin();
    bool BeginWithId(uint32_t id);
    bool BeginWithIdVersion(uint32_t id, uint32_t version);
    // Patches the length word from the file's size; the chunk stays open, so ending again
    // rewrites the length.
    bool End();

    bool IsOpen() const { return open_; }
    uint32_t GetStart() const { return start_; }

private:
    AbstractFile& file_;
    uint32_t start_ = 0;
    bool open_ = false;
};

// Walks the chunks of a file held in memory; moves the stream's read position.
class ChunkReader {
public:
    enum Result : int { kDamaged = -1, kNoChunk = 0, kOk = 1, kOther = 2 };

    explicit ChunkReader(vfs::FileData& stream) : stream_(stream) {}

    // Reads the next chunk header at the stream position.
    int Next();
    // Next, then the id and version words; 2 for another id or a newer stored version.
    // The stored version is written to version; with peek the position goes back before it.
    int NextWithIdVersion(uint32_t id, uint32_t& version, bool peek);
    // Next, then two payload words (either destination may be null).
    int NextWithTags(uint32_t* first, uint32_t* second, bool peek);
    bool SkipToEnd();
    bool Rewind();
    // position - chunk end: negative inside the current chunk; 0 without a current chunk.
    int64_t GetRemaining(uint32_t position) const;

    bool HasChunk() const { return length_ != 0; }
    uint32_t GetStart() const { return start_; }
    uint32_t GetLength() const { return length_; }

private:
    bool ReadWord(uint32_t& value);

    vfs::FileData& stream_;
    uint32_t start_ = 0;
    uint32_t length_ = 0;
};

} // namespace util
