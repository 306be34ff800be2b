// Pack archives ("CRAT"): a zlib-compressed directory of entries, each stored as it is or as
// one zlib stream. The reader keeps the pack open and inflates entries on demand; the writer
// builds packs for the packarc tool and for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/file_io.h"
#include "core/named_set.h"

namespace vfs {

// Inflates a zlib stream of at most want bytes into out, which grows with the output: a size
// claimed in a header is only ever allocated as far as the stream really fills it. Answers as
// zlib's uncompress would: Z_OK once the stream has ended (out holding what it gave),
// Z_BUF_ERROR when it gives more than want, Z_DATA_ERROR when it is damaged or cut short.
int InflateGrowing(const uint8_t* source, uint32_t length, uint32_t want, std::vector<uint8_t>& out);

struct ArchiveInflater;

// One directory entry of an open pack.
struct ArchiveEntry {
    std::string name;            // as stored, cut at the 256-byte field
    uint32_t offset = 0;         // data offset from the start of the pack
    uint32_t storedSize = 0;     // bytes at the offset
    // Inflated bytes while cached. Shared so that bytes handed out without a copy stay valid
    // after the pack is unmounted (the receiver's FileData keeps a reference).
    std::shared_ptr<uint8_t> cached;
    uint32_t unpackedSize = 0;
    uint32_t flags = 0;          // bit 0: zlib stream
};

class Archive : public num::NamedSet<ArchiveEntry*> {
public:
    using FileEntry = ArchiveEntry;

    static constexpr uint32_t kMagic = 0x54415243;  // "CRAT" read as a little-endian word
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 36;
    static constexpr uint32_t kEntrySize = 276;
    static constexpr uint32_t kNameSize = 256;
    static constexpr uint32_t kFlagCompressed = 1;
    // Entries a pack may hold. Far above any real pack (thousands), and it bounds what a
    // directory costs to about 18 MB inflated, whatever its count claims.
    static constexpr uint32_t kMaxEntries = 65536;

    // Caching policy shared by every archive (main thread only).
    static bool KeepCached;      // entries stay cached after being handed out
    static uint32_t CacheLimit;  // larger entries leave the cache once handed out
    static bool CopyOnGet;       // callers receive their own copy of an entry

    Archive();
    ~Archive() override;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens and indexes the pack at path; the file stays open until destruction. Running out
    // of memory fails this load only (logged), as does anything else that goes wrong. An
    // entry larger than its kind may hold (vfs::MaxWholeFileSize) is left out, with a log line.
    bool LoadArchive(const std::string& path);
    // The same over bytes already in memory (copied); path is only the archive's name.
    bool LoadArchiveFromMemory(const std::string& path, const uint8_t* bytes, uint32_t size);

    // key: the case-insensitive num::HashName of the normalised name. On success out holds the
    // whole entry. Without CopyOnGet, out borrows the cached bytes (owned false) and keeps them
    // alive through out.keeper, so they outlive this archive. An entry that leaves the cache
    // (larger than CacheLimit, or KeepCached off) is handed over, never copied, so its bytes
    // are in memory once. Out of memory fails this read only.
    bool GetFile(uint32_t key, FileData& out);
    bool GetFileByName(const std::string& name, FileData& out);
    // Reads and inflates one entry into its cached data; false when it already is cached.
    bool CacheEntry(FileEntry* entry);
    void LogErrorMessage(int zlibResult) const;

    // Appends the names of the entries in folder (with the extension, when one is given).
    uint32_t FindFiles(std::vector<std::string>& out, const std::string& folder,
                       const std::string& extension) const;
    // Appends the names that contain text and whose extension is in the list (",", ";", "|").
    uint32_t CollectFiles(std::vector<std::string>& out, const std::string& text,
                          const std::string& extensions) const;
    bool CollectFile(const FileEntry* entry, std::vector<std::string>& out, const std::string& text,
                     const std::vector<std::string>& extensions) const;
    void AddCacheStats(uint32_t& count, uint32_t& bytes) const;

    const std::string& GetPath() const { return path_; }
    uint32_t GetCachedCount() const { return cachedCount_; }
    uint32_t GetCachedBytes() const { return cachedBytes_; }
    // Every entry, in the set's own order.
    std::vector<const FileEntry*> GetEntries() const;

    // Tests only: the policy back to its defaults.
    static void ResetPolicyForTests();

    // Bytes read ahead when entries are read in file order: one read serves the many small
    // entries that follow.
    static constexpr uint32_t kReadAhead = 65536;

private:
    bool LoadGuarded(const std::string& path);
    bool LoadOpened(const std::string& path);
    bool GetFileUnguarded(uint32_t key, FileData& out);
    bool ReadAt(uint32_t offset, void* destination, uint32_t length);
    // The length bytes at offset: in the pack's memory, in the read-ahead block, or read into
    // large (for what does not fit the block). Null when they cannot be read.
    const uint8_t* StoredBytes(uint32_t offset, uint32_t length, std::unique_ptr<uint8_t[]>& large);
    // Inflates one entry's stream into destination as zlib's uncompress would (same results),
    // in one call on a stream kept for the archive.
    int InflateEntry(const uint8_t* source, uint32_t length, uint8_t* destination, uint32_t capacity,
                     uint32_t& produced);
    void ForgetReadAhead();
    void Uncache(FileEntry* entry);

    std::string path_;
    util::FileIO file_;
    std::vector<uint8_t> memory_;  // the pack's bytes when loaded from memory
    bool fromMemory_ = false;
    uint64_t size_ = 0;            // the pack's size when it was loaded
    uint32_t cachedCount_ = 0;
    uint32_t cachedBytes_ = 0;
    std::unique_ptr<ArchiveInflater> inflater_;  // made on first use
    std::vector<uint8_t> readAhead_;
    uint64_t readAheadStart_ = 0;
    uint64_t lastReadEnd_ = UINT64_MAX;  // where the last entry read ended
};

// Builds a pack in memory, exactly as Archive reads it: a 36-byte header, the entries' data,
// then the zlib-compressed directory. Names are taken as given (callers lower-case them).
class ArchiveWriter {
public:
    // Adds one entry; compressed entries that do not get smaller are stored as they are.
    // False for an empty or too long name (the field holds 255 characters and a zero).
    bool AddEntry(const std::string& name, const void* bytes, uint32_t size, bool compress = true);
    // Adds every file under root (sorted, recursively) as "last folder/file name" in lower
    // case, or the file name alone for files directly in root. A name met twice keeps its
    // first file (with a warning). False when a file cannot be read or named.
    bool AddFolder(const std::string& root, bool compress = true);
    // Adds an entry with its raw fields as given (tests build damaged packs with it).
    void AddRawEntry(const std::string& name, std::vector<uint8_t> stored, uint32_t unpackedSize,
                     uint32_t flags);
    uint32_t GetCount() const { return static_cast<uint32_t>(entries_.size()); }
    bool Build(std::vector<uint8_t>& out) const;
    bool WriteToFile(const std::string& path) const;

private:
    struct Pending {
        std::string name;
        std::vector<uint8_t> stored;
        uint32_t unpackedSize;
        uint32_t flags;
    };
    std::vector<Pending> entries_;
    std::unordered_set<uint32_t> keys_;  // the lookup key of every name added
};

} // namespace vfs
