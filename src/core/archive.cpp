/*
 * Loads a pack by checking its header, inflating its directory and indexing the records in a keyed
 * set, then serves entries through a cache. Loading runs through LoadGuarded to LoadOpened, which
 * sets size_ before ReadAt can accept a range. A request goes from name to key, to CacheEntry if
 * needed, and leaves as a copy, a borrow or a handed-over buffer, as the static policy values
 * decide. Successive reads share the read-ahead block and the inflate stream, so an archive serves
 * one read at a time. The writer gathers entries in memory and fills in the header last, once the
 * offsets are known.
 */
#include "core/archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "core/log.h"
#include "core/string_utils.h"

namespace vfs {

bool Archive::KeepCached = true;
uint32_t Archive::CacheLimit = 16384;
bool Archive::CopyOnGet = true;

namespace {

constexpr uint32_t kOpenFlags = 0x25;
// Deflate never expands data by more than 1032:1, so a larger unpacked size is damage, and
// refusing it keeps a damaged pack from asking for gigabytes.
constexpr uint64_t kMaxInflateRatio = 1032;

// Builds the word byte by byte, lowest first, so neither the alignment of p nor the host's byte
// order matters: 43 52 41 54 gives 0x54415243. The casts come before the shifts because a byte
// shifted by 24 as a signed int could reach the sign bit.
uint32_t GetWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutWord(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// Both arguments are 64-bit, so the product of a 32-bit size and 1032 cannot wrap. 100 packed
// bytes admit at most 103200 unpacked ones, and 0 packed bytes admit only 0.
bool InflateBoundOk(uint64_t packed, uint64_t unpacked)
{
    return unpacked <= packed * kMaxInflateRatio;
}

// Cached buffers are shared with borrowers; while nobody else holds one, its ownership can
// pass to a FileData as a plain new[] block.
struct CacheDeleter {
    // Lives in the copy of the deleter held by the shared_ptr's control block, which is why Detach
    // reaches it through std::get_deleter.
    bool detached = false;
    void operator()(uint8_t* p) const
    {
        if (!detached) delete[] p;
    }
};

// Returns null when the block itself cannot be allocated, while the shared_ptr's control block may
// still throw bad_alloc, in which case the deleter frees p. An empty entry gets one byte, so its
// pointer is not null and it counts as cached.
std::shared_ptr<uint8_t> NewCacheBuffer(uint32_t size)
{
    uint8_t* p = new (std::nothrow) uint8_t[size ? size : 1];
    if (!p) return nullptr;
    return std::shared_ptr<uint8_t>(p, CacheDeleter{});
}

// Takes the block out of a buffer nobody else shares; null when it is shared.
uint8_t* Detach(std::shared_ptr<uint8_t>& buffer)
{
    // The count is a reliable test only while no other thread can copy the pointer at the same
    // moment.
    if (buffer.use_count() != 1) return nullptr;
    CacheDeleter* deleter = std::get_deleter<CacheDeleter>(buffer);
    if (!deleter) return nullptr;
    // Must be set before the reset below, which runs the deleter and would otherwise free the
    // block being handed out.
    deleter->detached = true;
    uint8_t* p = buffer.get();
    buffer.reset();
    return p;
}

// out (already empty) becomes the only holder of the buffer, which the entry forgets.
void GiveAway(std::shared_ptr<uint8_t>& buffer, uint32_t size, FileData& out)
{
    // If out was borrowing this very entry, its keeper would hold the count at 2 and Detach would
    // refuse the buffer.
    out.keeper.reset();
    if (uint8_t* raw = Detach(buffer)) {
        out.data = raw;
        out.size = size;
        out.position = 0;
        out.owned = true;
        return;
    }
    // Someone still borrows it: share it instead.
    out.Borrow(buffer.get(), size);
    // The second reference is taken before the entry drops its own, so the count cannot reach zero
    // in between.
    out.keeper = buffer;
    buffer.reset();
}

// Compares aLen characters of a, starting at aPos, with the whole of b. Only the letters A to Z
// are folded, other bytes must match exactly, and the caller keeps aPos + aLen within a.
bool EqualsNoCase(const std::string& a, size_t aPos, size_t aLen, const std::string& b)
{
    if (aLen != b.size()) return false;
    for (size_t i = 0; i < aLen; ++i) {
        char x = a[aPos + i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace

// Inflates a zlib stream of at most want bytes into out, which grows with the output: a size
// claimed in a header is only ever allocated as far as the stream really fills it. Answers as
// zlib's uncompress would: Z_OK once the stream has ended (out holding what it gave),
// Z_BUF_ERROR when it gives more than want, Z_DATA_ERROR when it is damaged or cut short.
int InflateGrowing(const uint8_t* source, uint32_t length, uint32_t want, std::vector<uint8_t>& out)
{
    out.clear();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return Z_MEM_ERROR;
    // Ends the stream however this returns, a failed allocation included.
    struct End { z_stream& zs; ~End() { inflateEnd(&zs); } } end{zs};
    zs.next_in = const_cast<Bytef*>(source);
    zs.avail_in = length;
    // Starts at four times the input but at least 64 KiB, capped by want. With 1000 input bytes
    // and want 1000000 the sizes run 65536, 131072, 262144, 524288, 1000000. With want 0 the
    // buffer starts full and the loop goes straight to the spare-byte check.
    out.resize(std::min<uint64_t>(want, std::max<uint64_t>(uint64_t(length) * 4, 65536)));
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() == want) {
                // Full: the stream must end here, without one more byte.
                uint8_t spare = 0;
                zs.next_out = &spare;
                zs.avail_out = 1;
                rc = inflate(&zs, Z_NO_FLUSH);
                // A filled spare byte means the stream holds more than want, even if it ended with
                // that byte. Z_STREAM_END with the spare untouched passes through as success.
                if (zs.avail_out == 0) rc = Z_BUF_ERROR;
                else if (rc == Z_OK || rc == Z_BUF_ERROR) rc = Z_DATA_ERROR;  // input used up
                break;
            }
            out.resize(std::min<uint64_t>(want, uint64_t(out.size()) * 2));
        }
        // Set again on each round, because the resize above may have moved the block.
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR only says that inflate could make no progress, so it is not final here: the
        // room left in out decides below whether the input ran dry.
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (zs.avail_out > 0) {
            // Room left but nothing more came: the input ended inside the stream.
            rc = Z_DATA_ERROR;
            break;
        }
    }
    // No preset dictionary is ever supplied, so a stream asking for one cannot be read and counts
    // as damaged.
    if (rc == Z_NEED_DICT) rc = Z_DATA_ERROR;
    // A failed stream leaves out empty, so partial output cannot be taken for a result.
    if (rc != Z_STREAM_END) {
        out.clear();
        return rc;
    }
    out.resize(produced);
    return Z_OK;
}

// One inflate stream for all the entries of an archive: reset between entries, so its state
// is allocated once instead of once per entry.
struct ArchiveInflater {
    // The zlib state may point back at its z_stream, so this object has to stay at one address.
    // The archive holds it by unique_ptr, and moving that moves only the pointer.
    z_stream zs{};
    ~ArchiveInflater() { inflateEnd(&zs); }
};

// Constructor and destructor are defined here, where ArchiveInflater is complete: the header only
// declares it, and the unique_ptr member needs the full type to delete it.
Archive::Archive() = default;

Archive::~Archive()
{
    // The set deletes the entries; shared cache buffers live on while borrowed.
    Clear();
}

// The values repeat the initialisers at the top of the file, so a changed default has to be
// changed in both places.
void Archive::ResetPolicyForTests()
{
    KeepCached = true;
    CacheLimit = 16384;
    CopyOnGet = true;
}

bool Archive::LoadArchive(const std::string& path)
{
    path_ = path;
    fromMemory_ = false;
    // clear alone keeps the capacity, so shrink_to_fit follows to ask for the bytes of a pack
    // loaded earlier from memory to be given back.
    memory_.clear();
    memory_.shrink_to_fit();
    if (!file_.Open(path, kOpenFlags)) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path;
        return false;
    }
    return LoadGuarded(path);
}

bool Archive::LoadArchiveFromMemory(const std::string& path, const uint8_t* bytes, uint32_t size)
{
    path_ = path;
    file_.Close();
    fromMemory_ = true;
    memory_.clear();
    try {
        // Null bytes count as an empty pack whatever size says. Such a pack then fails the version
        // check in LoadOpened, because its header reads as zeros.
        memory_.assign(bytes, bytes + (bytes ? size : 0));
    } catch (const std::bad_alloc&) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": out of memory";
        return false;
    }
    return LoadGuarded(path);
}

// Turns a failed allocation during loading into an ordinary false. Entries indexed before it are
// dropped, so a half-read directory is not left in use.
bool Archive::LoadGuarded(const std::string& path)
{
    try {
        return LoadOpened(path);
    } catch (const std::bad_alloc&) {
        // A pack too big for the memory left is one failed mount, not the end of the game.
        Clear();
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": out of memory";
        return false;
    }
}

bool Archive::ReadAt(uint32_t offset, void* destination, uint32_t length)
{
    // Added in 64 bits: offset 0xFFFFFFF0 with length 0x20 gives 0x100000010 and is refused, where
    // a 32-bit sum would wrap to 0x10 and pass.
    if (static_cast<uint64_t>(offset) + length > size_) return false;
    // An empty read succeeds without touching destination, which may be null, as the data pointer
    // of an empty vector can be.
    if (length == 0) return true;
    if (fromMemory_) {
        std::memcpy(destination, memory_.data() + offset, length);
        return true;
    }
    return file_.ReadAt(offset, destination, length);
}

// UINT64_MAX cannot equal a 32-bit offset, so the next read is not mistaken for one that follows
// the last.
void Archive::ForgetReadAhead()
{
    readAhead_.clear();
    readAheadStart_ = 0;
    lastReadEnd_ = UINT64_MAX;
}

// The pointer returned may lead into readAhead_, so it is good only until the next call here or
// the next load, and no longer than large when the bytes were put there. Callers consume it at
// once.
const uint8_t* Archive::StoredBytes(uint32_t offset, uint32_t length, std::unique_ptr<uint8_t[]>& large)
{
    static const uint8_t kNothing = 0;
    const uint64_t end = static_cast<uint64_t>(offset) + length;
    if (end > size_) return nullptr;
    // Null is kept for failure, so an empty range gets the address of a static byte that is not
    // meant to be read.
    if (length == 0) return &kNothing;
    if (fromMemory_) return memory_.data() + offset;
    // The range must lie wholly inside the block. An empty block cannot match, since length is
    // above zero here and end therefore is too.
    if (offset >= readAheadStart_ && end <= readAheadStart_ + readAhead_.size()) {
        lastReadEnd_ = end;
        return readAhead_.data() + (offset - readAheadStart_);
    }
    // Such an entry goes into its own buffer and leaves the present read-ahead block as it is.
    if (length > kReadAhead) {
        large.reset(new (std::nothrow) uint8_t[length]);
        if (!large || !file_.ReadAt(offset, large.get(), length)) return nullptr;
        lastReadEnd_ = end;
        return large.get();
    }
    // Read ahead only when this read follows the last one; a lookup elsewhere in the pack reads
    // just what it needs.
    const uint64_t block = offset == lastReadEnd_ ? std::min<uint64_t>(size_ - offset, kReadAhead) : length;
    // The old block is forgotten before its buffer is reused, so a failed resize or read cannot
    // leave the old start paired with other bytes.
    ForgetReadAhead();
    try {
        readAhead_.resize(static_cast<size_t>(block));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!file_.ReadAt(offset, readAhead_.data(), static_cast<uint32_t>(block))) {
        ForgetReadAhead();
        return nullptr;
    }
    readAheadStart_ = offset;
    // Records where the entry ended, not the block, since that is where the next entry in file
    // order begins. With 1000-byte entries from offset 36, the first read takes 1000 bytes. The
    // second, at 1036, matches and takes 65536 if the pack is that long, which also serves the 64
    // entries after it.
    lastReadEnd_ = end;
    return readAhead_.data();
}

int Archive::InflateEntry(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t capacity,
                          uint32_t& produced)
{
    produced = 0;
    // The stream is made on the first compressed entry and reset for later ones. The reset also
    // clears whatever state a damaged entry left behind.
    if (!inflater_) {
        std::unique_ptr<ArchiveInflater> made(new (std::nothrow) ArchiveInflater);
        if (!made) return Z_MEM_ERROR;
        const int rc = inflateInit(&made->zs);
        if (rc != Z_OK) return rc;  // inflateEnd on the failed stream does nothing
        inflater_ = std::move(made);
    } else if (inflateReset(&inflater_->zs) != Z_OK) {
        // A stream that cannot be reset is dropped, so the next call makes a new one.
        inflater_.reset();
        return Z_STREAM_ERROR;
    }
    z_stream& zs = inflater_->zs;
    // Like uncompress, an empty destination still takes one byte, to tell an empty stream
    // from one with bytes to give.
    uint8_t spare = 0;
    zs.next_in = const_cast<Bytef*>(source);
    zs.avail_in = length;
    zs.next_out = capacity ? destination : &spare;
    zs.avail_out = capacity ? capacity : 1;
    // Z_FINISH with room for the whole entry: one call, and no window to fill.
    const int rc = inflate(&zs, Z_FINISH);
    // With no capacity produced stays 0, because the spare byte is not part of the entry.
    if (capacity) produced = capacity - zs.avail_out;
    switch (rc) {
    case Z_STREAM_END: return Z_OK;
    case Z_NEED_DICT: return Z_DATA_ERROR;
    // Out of room is a buffer error; out of input (or room left over) a damaged stream.
    case Z_BUF_ERROR: return capacity && zs.avail_out == 0 ? Z_BUF_ERROR : Z_DATA_ERROR;
    // Z_OK from inflate means that the stream has not ended, so it must not pass as success.
    default: return rc == Z_OK ? Z_BUF_ERROR : rc;
    }
}

bool Archive::LoadOpened(const std::string& path)
{
    // Entries and cache counters of an earlier load go together, or the counters would count
    // buffers that are no longer held.
    Clear();
    ForgetReadAhead();
    cachedCount_ = 0;
    cachedBytes_ = 0;
    // Set before the first ReadAt, which checks every range against size_.
    size_ = fromMemory_ ? memory_.size() : file_.GetSize();
    const uint64_t fileSize = size_;

    // A short file leaves the missing header bytes zero.
    uint8_t header[kHeaderSize] = {};
    const uint32_t headerBytes = static_cast<uint32_t>(std::min<uint64_t>(fileSize, kHeaderSize));
    if (!ReadAt(0, header, headerBytes)) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": read error";
        return false;
    }
    // Checked before the magic number, so a file wrong in both is logged as a version fault. An
    // empty or very short file also ends here, with version 0.
    if (GetWord(header + 4) != kVersion) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": illegal version number";
        return false;
    }
    if (GetWord(header) != kMagic) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": illegal magic number";
        return false;
    }
    const uint32_t count = GetWord(header + 8);
    const uint32_t dirOffset = GetWord(header + 12);
    const uint32_t packedSize = GetWord(header + 16);
    const uint32_t unpackedSize = GetWord(header + 20);

    // Multiplied in 64 bits so that a huge count cannot wrap to a matching size. Three entries
    // must declare 3 * 276 = 828 bytes.
    if (static_cast<uint64_t>(count) * kEntrySize != unpackedSize) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": directory size " << unpackedSize
                           << " does not match " << count << " entries";
        return false;
    }
    if (count == 0) return true;
    if (count > kMaxEntries) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": uncompress error: " << count
                           << " entries, at most " << kMaxEntries << " are read";
        return false;
    }

    if (static_cast<uint64_t>(dirOffset) + packedSize > fileSize) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": read error";
        return false;
    }
    if (!InflateBoundOk(packedSize, unpackedSize)) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": uncompress error";
        LogErrorMessage(Z_DATA_ERROR);
        return false;
    }
    // By now packedSize is bounded by the file and unpackedSize by kMaxEntries, so a false header
    // cannot make these allocations larger than that.
    std::vector<uint8_t> packed(packedSize);
    if (!ReadAt(dirOffset, packed.data(), packedSize)) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": read error";
        return false;
    }
    std::vector<uint8_t> directory;
    const int result = InflateGrowing(packed.data(), packedSize, unpackedSize, directory);
    const size_t produced = directory.size();
    if (result != Z_OK) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": uncompress error";
        LogErrorMessage(result);
        return false;
    }
    // A stream may end early and still give Z_OK. The loop below reads count whole records from
    // directory, so anything short of the full size would take it past the end.
    if (produced != unpackedSize) {
        LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": directory holds " << produced
                           << " of " << unpackedSize << " bytes";
        return false;
    }

    InitBuckets(count);
    // Entries too large for their kind are left out; the log names the first few.
    constexpr uint32_t kOversizedLogged = 8;
    uint32_t oversized = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* raw = directory.data() + static_cast<size_t>(i) * kEntrySize;
        // The search stops at the field's end, since a name may fill all 256 bytes without a
        // closing zero.
        const void* zero = std::memchr(raw, 0, kNameSize);
        const size_t nameLength = zero ? static_cast<const uint8_t*>(zero) - raw : kNameSize;

        // The unique_ptr owns the entry until AddByKey accepts it and release hands it to the set.
        // Entries that are skipped, refused as repeats or cut off by an exception are freed here.
        auto entry = std::make_unique<FileEntry>();
        entry->name.assign(reinterpret_cast<const char*>(raw), nameLength);
        // The record's words start after the name. The one at 264 is not read, and
        // ArchiveWriter::Build leaves it zero.
        entry->offset = GetWord(raw + 256);
        entry->storedSize = GetWord(raw + 260);
        entry->unpackedSize = GetWord(raw + 268);
        entry->flags = GetWord(raw + 272);

        const bool compressed = (entry->flags & kFlagCompressed) != 0;
        // An entry stored as it is gets read by its unpacked size, and its storedSize plays no
        // part.
        const uint32_t readSize = compressed ? entry->storedSize : entry->unpackedSize;
        const bool inFile = static_cast<uint64_t>(entry->offset) + readSize <= fileSize;
        // One entry like this rejects the whole pack, unlike an oversized one further down, which
        // is only left out.
        if (!inFile || (compressed && !InflateBoundOk(entry->storedSize, entry->unpackedSize))) {
            LOG_MSG(MSG_ERROR) << "Unable to load archive " << path << ": entry " << entry->name
                               << " lies outside the file or has a bad size";
            Clear();
            return false;
        }
        const uint64_t cap = MaxWholeFileSize(entry->name);
        if (entry->unpackedSize > cap) {
            if (++oversized <= kOversizedLogged) {
                LOG_MSG(MSG_ERROR) << "Archive " << path << ": entry " << entry->name << " declares "
                                   << entry->unpackedSize << " bytes, at most " << cap << " are read for its kind";
            }
            continue;
        }
        // The first of several equal names wins.
        if (AddByKey(KeyOf(entry->name), entry.get())) entry.release();
    }
    if (oversized > kOversizedLogged) {
        LOG_MSG(MSG_ERROR) << "Archive " << path << ": " << oversized << " entries left out as too large";
    }
    return true;
}

// The buffer is filled first and attached to the entry last, so a failed read or inflate leaves
// the entry uncached and the counters unchanged.
bool Archive::CacheEntry(FileEntry* entry)
{
    if (!LOG_CHECK(entry != nullptr)) return false;
    if (entry->cached) return false;

    std::shared_ptr<uint8_t> buffer = NewCacheBuffer(entry->unpackedSize);
    if (!buffer) {
        LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_ << " out of memory for "
                           << entry->unpackedSize << " bytes.";
        return false;
    }
    uint32_t produced = entry->unpackedSize;
    if (entry->flags & kFlagCompressed) {
        std::unique_ptr<uint8_t[]> large;
        const uint8_t* packed = StoredBytes(entry->offset, entry->storedSize, large);
        if (!packed) {
            LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_ << " error reading from the file.";
            LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_;
            return false;
        }
        const int result = InflateEntry(packed, entry->storedSize, buffer.get(), entry->unpackedSize, produced);
        if (result != Z_OK) {
            LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_;
            LogErrorMessage(result);
            return false;
        }
    } else if (entry->unpackedSize <= kReadAhead) {
        // Small stored entries go through the read-ahead block and stay within its limit, so
        // unused remains null. Larger ones are read straight into the cache buffer, which spares a
        // second block of that size.
        std::unique_ptr<uint8_t[]> unused;
        const uint8_t* stored = StoredBytes(entry->offset, entry->unpackedSize, unused);
        if (!stored) {
            LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_ << " error reading from the file.";
            LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_;
            return false;
        }
        if (entry->unpackedSize > 0) std::memcpy(buffer.get(), stored, entry->unpackedSize);
    } else if (!ReadAt(entry->offset, buffer.get(), entry->unpackedSize)) {
        LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_ << " error reading from the file.";
        LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_;
        return false;
    }
    // A stream may give less than the directory declares. An entry declared as 1000 bytes that
    // yields 600 becomes a 600-byte entry, so callers see the true size and Uncache later
    // subtracts exactly what is added here.
    entry->unpackedSize = produced;
    entry->cached = std::move(buffer);
    cachedCount_ += 1;
    cachedBytes_ += produced;
    return true;
}

// Adjusts the counters only: GiveAway has already taken the buffer. It relies on unpackedSize
// being unchanged since CacheEntry added it.
void Archive::Uncache(FileEntry* entry)
{
    cachedCount_ -= 1;
    cachedBytes_ -= entry->unpackedSize;
}

bool Archive::GetFile(uint32_t key, FileData& out)
{
    try {
        return GetFileUnguarded(key, out);
    } catch (const std::bad_alloc&) {
        // The caller gets false and an emptied out, not a partly filled one.
        out.Free();
        LOG_MSG(MSG_ERROR) << "Unable to CacheEntry from archive " << path_ << ": out of memory";
        return false;
    }
}

bool Archive::GetFileUnguarded(uint32_t key, FileData& out)
{
    FileEntry* entry = FindByKey(key);
    if (!entry) return false;
    // Done after the lookup, so an unknown key leaves out as it was, and before the read, so that
    // the old contents need not stay in memory beside the new.
    out.Free();
    if (!entry->cached && !CacheEntry(entry)) return false;

    const uint32_t size = entry->unpackedSize;
    if (!KeepCached) {
        GiveAway(entry->cached, size, out);
        Uncache(entry);
        return true;
    }
    // The limit itself still fits: with the default, 16384 bytes stay cached and 16385 leave.
    if (size > CacheLimit) {
        // It leaves the cache now: the caller takes the buffer itself, and a copy would only
        // double the peak.
        GiveAway(entry->cached, size, out);
        Uncache(entry);
        return true;
    }
    if (CopyOnGet) {
        out.Assign(entry->cached.get(), size);
    } else {
        // These bytes are shared with the cache and with later readers of the entry, so the
        // receiver must treat them as read-only.
        out.Borrow(entry->cached.get(), size);
        out.keeper = entry->cached;
    }
    return true;
}

bool Archive::GetFileByName(const std::string& name, FileData& out)
{
    // Uses the same KeyOf that LoadOpened indexes with, so both sides agree on how a name becomes
    // a key.
    return GetFile(KeyOf(name), out);
}

void Archive::LogErrorMessage(int zlibResult) const
{
    const char* text = "Z_UNKNOWN_RESULT";
    switch (zlibResult) {
    case Z_OK: text = "Z_OK"; break;
    case Z_STREAM_END: text = "Z_STREAM_END"; break;
    case Z_NEED_DICT: text = "Z_NEED_DICT"; break;
    case Z_ERRNO: text = "Z_ERRNO"; break;
    case Z_STREAM_ERROR: text = "Z_STREAM_ERROR"; break;
    case Z_DATA_ERROR: text = "Z_DATA_ERROR"; break;
    case Z_MEM_ERROR: text = "Z_MEM_ERROR"; break;
    case Z_BUF_ERROR: text = "Z_BUF_ERROR"; break;
    case Z_VERSION_ERROR: text = "Z_VERSION_ERROR"; break;
    default: break;
    }
    LOG_MSG(MSG_ERROR) << "Uncompress error reading archive " << path_
                       << ": uncompressed returned non-zerro result: " << text;
}

uint32_t Archive::FindFiles(std::vector<std::string>& out, const std::string& folder,
                            const std::string& extension) const
{
    uint32_t added = 0;
    for (const auto& item : *this) {
        const std::string& name = item.second->name;
        if (name.size() <= folder.size()) continue;
        // The last separator splits folder from file, so only entries directly in folder match,
        // not those in its subfolders. Names without a folder are passed over, and an empty folder
        // therefore finds nothing.
        const size_t slash = name.find_last_of("/\\");
        if (slash == std::string::npos || slash == 0) continue;
        if (!EqualsNoCase(name, 0, slash, folder)) continue;
        if (!extension.empty()) {
            const size_t dot = name.rfind('.');
            if (dot == std::string::npos || dot == 0) continue;
            // The extension is given without its dot: in "maps/town.dat" the dot is at 9, and the
            // 3 characters from 10 are compared with "dat".
            if (!EqualsNoCase(name, dot + 1, name.size() - dot - 1, extension)) continue;
        }
        out.push_back(name);
        ++added;
    }
    return added;
}

bool Archive::CollectFile(const FileEntry* entry, std::vector<std::string>& out, const std::string& text,
                          const std::vector<std::string>& extensions) const
{
    if (!extensions.empty()) {
        const std::string ext = util::GetExtensionLower(entry->name);
        // The comparison is exact, so list items must be written the way GetExtensionLower returns
        // an extension.
        if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) return false;
    }
    // Searches the whole stored name, folder included, and respects case.
    if (entry->name.find(text) == std::string::npos) return false;
    out.push_back(entry->name);
    return true;
}

uint32_t Archive::CollectFiles(std::vector<std::string>& out, const std::string& text,
                               const std::string& extensions) const
{
    // An empty text would be found in every name, so it is answered with no files instead.
    if (text.empty()) return 0;
    const std::vector<std::string> list = num::Split(extensions, ",;|");
    uint32_t added = 0;
    for (const auto& item : *this) {
        if (CollectFile(item.second, out, text, list)) ++added;
    }
    return added;
}

void Archive::AddCacheStats(uint32_t& count, uint32_t& bytes) const
{
    // Adds to what the caller passes, so totals can be summed over several archives, and the
    // caller sets the starting values.
    count += cachedCount_;
    bytes += cachedBytes_;
}

// The pointers still belong to the archive and go stale when it is reloaded or destroyed.
std::vector<const Archive::FileEntry*> Archive::GetEntries() const
{
    std::vector<const FileEntry*> entries;
    entries.reserve(GetCount());
    for (const auto& item : *this) entries.push_back(item.second);
    return entries;
}

// ---- ArchiveWriter -----------------------------------------------------------------------

bool ArchiveWriter::AddEntry(const std::string& name, const void* bytes, uint32_t size, bool compress)
{
    // 255 characters is the limit because the field also holds a closing zero. A zero inside the
    // name would make the reader cut it there.
    if (name.empty() || name.size() >= Archive::kNameSize || name.find('\0') != std::string::npos) {
        LOG_MSG(MSG_ERROR) << "Archive entry name is empty or longer than 255 characters: " << name;
        return false;
    }
    // Only AddFolder consults these keys. A name repeated through AddEntry is still written, and
    // the reader keeps the first.
    keys_.insert(num::HashName(name, true));
    const auto* in = static_cast<const uint8_t*>(bytes);
    if (compress && size > 0) {
        uLongf packedSize = compressBound(size);
        std::vector<uint8_t> packed(packedSize);
        // compress2 replaces packedSize, at first the worst-case bound, with the real length. If
        // it fails or saves nothing, control falls through and the bytes are stored plainly with
        // flag 0.
        if (compress2(packed.data(), &packedSize, in, size, Z_BEST_COMPRESSION) == Z_OK && packedSize < size) {
            packed.resize(packedSize);
            entries_.push_back({name, std::move(packed), size, Archive::kFlagCompressed});
            return true;
        }
    }
    entries_.push_back({name, std::vector<uint8_t>(in, in + size), size, 0});
    return true;
}

bool ArchiveWriter::AddFolder(const std::string& root, bool compress)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        LOG_MSG(MSG_ERROR) << "Not a folder: " << root;
        return false;
    }
    std::vector<fs::path> files;
    // With ec given, a failing step sets it and ends the loop instead of throwing. The check below
    // then turns a partial listing into a failure.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) {
        LOG_MSG(MSG_ERROR) << "Unable to list the folder " << root << ": " << ec.message();
        return false;
    }
    // Sorted, so the same folder always gives the same pack and the same winner of a repeat.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const fs::path relative = file.lexically_relative(root);
        const fs::path folder = relative.parent_path();
        std::string name = relative.filename().string();
        // Keeps only the last folder: ui/icons/Map.PNG becomes icons/map.png. A file
        // hud/icons/map.png gets the same name and wins, because it sorts first.
        if (!folder.empty()) name = folder.filename().string() + "/" + name;
        name = num::ToLowerCopy(name);
        // Judged by key rather than by text, since the key is what the reader looks entries up by.
        if (keys_.count(num::HashName(name, true))) {
            LOG_MSG(MSG_WARNING) << "Skipping " << file.string() << ": the name " << name << " is already taken";
            continue;
        }
        std::vector<uint8_t> bytes;
        // Sizes in the directory are 32-bit words, so a larger file cannot be described.
        if (!util::ReadWholeFile(file.string(), bytes) || bytes.size() > UINT32_MAX) {
            LOG_MSG(MSG_ERROR) << "Unable to read " << file.string();
            return false;
        }
        if (!AddEntry(name, bytes.data(), static_cast<uint32_t>(bytes.size()), compress)) return false;
    }
    return true;
}

// Checks nothing, neither the name's length nor whether sizes and flags fit the stored bytes.
// Build cuts a longer name at 256 bytes.
void ArchiveWriter::AddRawEntry(const std::string& name, std::vector<uint8_t> stored, uint32_t unpackedSize,
                                uint32_t flags)
{
    keys_.insert(num::HashName(name, true));
    entries_.push_back({name, std::move(stored), unpackedSize, flags});
}

bool ArchiveWriter::Build(std::vector<uint8_t>& out) const
{
    // Reserves the header as zeros, to be filled at the end. Two entries of 10 and 20 stored bytes
    // land at 36 and 46, and the directory follows at 66. Header bytes from 24 on stay zero.
    out.assign(Archive::kHeaderSize, 0);
    const uint64_t dirSize = static_cast<uint64_t>(entries_.size()) * Archive::kEntrySize;
    if (dirSize > UINT32_MAX) {
        LOG_MSG(MSG_ERROR) << "Too many archive entries: " << static_cast<uint64_t>(entries_.size());
        return false;
    }
    std::vector<uint8_t> directory(dirSize, 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Pending& e = entries_[i];
        // Tested before the bytes are appended, so the data stays within 32 bits and the offset
        // casts below lose nothing.
        if (out.size() + e.stored.size() > UINT32_MAX) {
            LOG_MSG(MSG_ERROR) << "Archive would exceed 4 GiB at entry " << e.name;
            return false;
        }
        uint8_t* raw = directory.data() + i * Archive::kEntrySize;
        // The directory starts zeroed, so a name shorter than the field is already terminated.
        std::memcpy(raw, e.name.data(), std::min<size_t>(e.name.size(), Archive::kNameSize));
        // The offset is the present end of out, so it has to be taken before the data is inserted.
        PutWord(raw + 256, static_cast<uint32_t>(out.size()));
        PutWord(raw + 260, static_cast<uint32_t>(e.stored.size()));
        PutWord(raw + 268, e.unpackedSize);
        PutWord(raw + 272, e.flags);
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    uLongf packedSize = compressBound(static_cast<uLong>(dirSize));
    std::vector<uint8_t> packed(packedSize);
    const int result = compress2(packed.data(), &packedSize, directory.data(), static_cast<uLong>(dirSize),
                                 Z_BEST_COMPRESSION);
    if (result != Z_OK || out.size() + packedSize > UINT32_MAX) {
        LOG_MSG(MSG_ERROR) << "Unable to compress the archive directory";
        return false;
    }
    const uint32_t dirOffset = static_cast<uint32_t>(out.size());
    // Only the first packedSize bytes are real output, since the buffer was sized for the worst
    // case.
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));

    PutWord(out.data(), Archive::kMagic);
    PutWord(out.data() + 4, Archive::kVersion);
    PutWord(out.data() + 8, static_cast<uint32_t>(entries_.size()));
    PutWord(out.data() + 12, dirOffset);
    PutWord(out.data() + 16, static_cast<uint32_t>(packedSize));
    PutWord(out.data() + 20, static_cast<uint32_t>(dirSize));
    return true;
}

bool ArchiveWriter::WriteToFile(const std::string& path) const
{
    std::vector<uint8_t> bytes;
    // The pack is complete in memory before the file is opened, so a failed build does not touch
    // an existing file.
    if (!Build(bytes)) return false;
    util::FileIO file;
    if (!file.Open(path, util::FILE_WRITE | util::FILE_BINARY)) {
        LOG_MSG(MSG_ERROR) << "Unable to write archive " << path;
        return false;
    }
    const bool written = file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // CloseChecked stands first so that the file is closed even after a failed write, and a
    // failure reported on closing also counts.
    if (!file.CloseChecked() || !written) {
        LOG_MSG(MSG_ERROR) << "Unable to write archive " << path;
        return false;
    }
    return true;
}

} // namespace vfs
