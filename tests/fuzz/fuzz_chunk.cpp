// Walks arbitrary bytes as nested chunks. Every step must move forward: a damaged stream that
// could make a reader loop traps here.
#include <cstddef>
#include <cstdint>

#include "core/chunk_stream.h"
#include "core/file_io.h"

namespace {

// Reads the chunks that start before end, and the chunks inside each of them.
void Walk(vfs::FileData& stream, uint64_t end, int depth)
{
    util::ChunkReader reader(stream);
    while (stream.position < end) {
        const uint32_t before = stream.position;
        if (reader.Next() != 1) return;
        const uint64_t chunkEnd = reader.GetStart() + static_cast<uint64_t>(reader.GetLength());
        if (chunkEnd > stream.size) __builtin_trap();
        if (depth < 6) Walk(stream, chunkEnd, depth + 1);
        reader.SkipToEnd();
        if (stream.position <= before) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT32_MAX) return 0;
    vfs::FileData stream;
    stream.Borrow(data, static_cast<uint32_t>(size));
    Walk(stream, stream.size, 0);

    // The id/version and tag forms, peeking and not.
    for (bool peek : {true, false}) {
        stream.position = 0;
        util::ChunkReader reader(stream);
        uint32_t version = 3;
        if (reader.NextWithIdVersion(size > 0 ? data[0] : 0, version, peek) == 1) reader.SkipToEnd();
        uint32_t a = 0, b = 0;
        if (reader.NextWithTags(&a, &b, peek) == 1) reader.Rewind();
        if (stream.position > stream.size) __builtin_trap();
    }
    return 0;
}
