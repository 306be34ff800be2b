// The entries of a disk folder that match a wildcard pattern such as "shaders/*.hlsl".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace num {

class FileList {
public:
    enum Attribute : uint32_t {
        ATTR_DIRECTORY = 1,
        ATTR_HIDDEN = 2, // a name that starts with a point
        ATTR_SYSTEM = 4, // never set here
        ATTR_READONLY = 8,
        ATTR_ARCHIVE = 16, // never set here
    };

    struct Entry {
        // The pattern's folder part followed by the entry's name.
        std::string path;
        // Last write in UTC, "%2i:%2i:%4i-%2i%2i": day, month, year, hour, minute.
        std::string timeText;
        uint64_t size = 0;
        // Last write in 100-nanosecond steps since 1 January 1601 (UTC).
        uint64_t lastWriteTime = 0;
        uint32_t attributes = 0;
    };

    FileList();

    // Appends the entries that match the pattern, sorted by name (case-insensitively), so
    // "the first file" is the same on every machine. The name part matches without regard
    // to case, with "*" and "?" as wildcards; a final ".*" also matches names without a
    // point, so "*.*" lists everything but "." and "..", which are never listed (a pattern
    // must not lead a caller out of its folder). "\" reads as "/". A folder
    // that does not exist (in any case) adds nothing.
    void Scan(const std::string& pattern = "*.*");

    int32_t GetCount() const { return static_cast<int32_t>(entries_.size()); }
    // Empty, 0, false or null for an index out of range.
    std::string GetPath(int32_t index) const;
    // The name without folder, cut before its last point.
    std::string GetFileName(int32_t index) const;
    // The text after the last point of the path; the whole path when it has none.
    std::string GetExtension(int32_t index) const;
    uint64_t GetFileSize(int32_t index) const;
    bool HasAttribute(int32_t index, uint32_t mask) const;
    const Entry* GetEntry(int32_t index) const;
    void Clear();

private:
    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace num
