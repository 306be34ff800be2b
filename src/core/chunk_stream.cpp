/*
 * Writes and walks length-prefixed chunks. The writer puts down a header with a zero length, lets
 * the caller append the payload, and patches the length in End. The reader's Next validates a
 * header and remembers start and length, which SkipToEnd, Rewind and GetRemaining then work from.
 */
#include "core/chunk_stream.h"

namespace util {

namespace {

// Shifts fix the byte order whatever the host uses: kTag goes out as 4B 4E 48 43, which reads
// "KNHC".
bool WriteWord(AbstractFile& file, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return file.Write(bytes, 4);
}

} // namespace

bool ChunkWriter::Begin()
{
    open_ = false;
    // The start is the file's size, not its position, so the file must be positioned at its end
    // here.
    start_ = file_.GetSize();
    const bool tag = WriteWord(file_, kTag);
    const bool length = tag && WriteWord(file_, 0);
    open_ = tag && length;
    return open_;
}

bool ChunkWriter::BeginWithId(uint32_t id)
{
    if (!Begin()) return false;
    return WriteWord(file_, id);
}

bool ChunkWriter::BeginWithIdVersion(uint32_t id, uint32_t version)
{
    if (!BeginWithId(id)) return false;
    return WriteWord(file_, version);
}

bool ChunkWriter::End()
{
    if (!open_) return true;
    const uint32_t end = file_.GetSize();
    if (static_cast<uint64_t>(end) < static_cast<uint64_t>(start_) + 8) return false;
    // With start 100 and 12 payload bytes, end is 120 and the word at 104, just after the tag,
    // becomes 20. The position then returns to the end, so an enclosing chunk can go on appending.
    file_.SetPos(start_ + 4);
    const bool written = WriteWord(file_, end - start_);
    file_.SetPos(end);
    return written && file_.GetSize() == end;
}

bool ChunkReader::ReadWord(uint32_t& value)
{
    uint8_t bytes[4];
    if (!stream_.Read(bytes, 4)) return false;
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

int ChunkReader::Next()
{
    // Cleared first, so any result but success leaves no current chunk.
    start_ = 0;
    length_ = 0;
    const uint32_t p = stream_.position;
    // Eight bytes or fewer left: not even a header with something after it.
    if (static_cast<uint64_t>(stream_.size) <= static_cast<uint64_t>(p) + 8) return kNoChunk;

    uint32_t tag = 0;
    if (!ReadWord(tag) || tag != ChunkWriter::kTag) {
        // Put back, so the caller can read these bytes as something other than a chunk.
        stream_.position = p;
        return kNoChunk;
    }
    uint32_t length = 0;
    if (!ReadWord(length)) return kDamaged;
    // The length counts its own 8-byte header; this also keeps 0 free to mean "no chunk".
    if (length < 8) return kDamaged;
    // A chunk that runs past the stream is damaged; its end must stay within 32 bits, or
    // skipping it could move the position backwards and a reader would never finish.
    if (length > static_cast<uint64_t>(stream_.size) - p) return kDamaged;

    start_ = p;
    length_ = length;
    return kOk;
}

int ChunkReader::NextWithIdVersion(uint32_t id, uint32_t& version, bool peek)
{
    const int result = Next();
    if (result != kOk) return result;
    uint32_t storedId = 0;
    if (!ReadWord(storedId)) return kDamaged;
    if (storedId != id) return kOther;
    const uint32_t versionAt = stream_.position;
    uint32_t stored = 0;
    if (!ReadWord(stored)) return kDamaged;
    if (peek) stream_.position = versionAt;
    // On entry version is the newest the caller accepts. With 3 passed in, a stored 2 gives kOk
    // and a stored 5 gives kOther; version receives the stored number in both cases.
    const uint32_t wanted = version;
    version = stored;
    return stored > wanted ? kOther : kOk;
}

int ChunkReader::NextWithTags(uint32_t* first, uint32_t* second, bool peek)
{
    const int result = Next();
    if (result != kOk) return result;
    const uint32_t q = stream_.position;
    if (static_cast<uint64_t>(q) + 8 >= stream_.size) return kOther;
    // A null destination consumes nothing: with first null, second receives the word right after
    // the header.
    if (first && !ReadWord(*first)) return kDamaged;
    if (second && !ReadWord(*second)) return kDamaged;
    if (peek) stream_.position = q;
    return kOk;
}

bool ChunkReader::SkipToEnd()
{
    if (length_ != 0) stream_.position = start_ + length_;
    return true;
}

bool ChunkReader::Rewind()
{
    // Back to the tag, so Next reads the same chunk again.
    if (length_ != 0) stream_.position = start_;
    return true;
}

int64_t ChunkReader::GetRemaining(uint32_t position) const
{
    if (length_ == 0) return 0;
    // Signed 64-bit arithmetic allows both sides of the end: for a chunk at 100 of length 20,
    // position 112 gives -8 and 125 gives 5.
    return static_cast<int64_t>(position) - (static_cast<int64_t>(start_) + length_);
}

} // namespace util
