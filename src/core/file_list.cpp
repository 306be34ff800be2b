#include "core/file_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace num {

namespace {

// Folds ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// unchanged.
char FoldCase(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The length check comes first so that b[i] below stays in range.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// Case-insensitive order with a byte-wise tie-break, so the order is total.
bool NameLess(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes above 0x7F sort after ASCII even where char is signed.
        const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
        const auto cb = static_cast<unsigned char>(FoldCase(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Reached only by names that differ in case alone: "A" comes before "a".
    return a < b;
}

// "*" any run, "?" one character; ASCII case is ignored.
bool MatchWildcards(const std::string& pattern, const std::string& name)
{
    size_t p = 0, n = 0;
    // Where the latest "*" stands in the pattern, and where in the name the text after it is
    // currently being tried.
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // Mismatch after a "*": let the star swallow one more character and retry. "*ab" on
            // "aab" first takes the "a" at 0, fails on "b", then restarts at 1 and matches. Going
            // back to the latest star is enough, since an earlier one could gain nothing by taking
            // more.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// As the system's own file search: a final ".*" may also match nothing, so "*.*" takes
// names without a point and "readme.*" takes "readme".
bool MatchName(const std::string& pattern, const std::string& name)
{
    if (pattern.empty()) return false;
    if (MatchWildcards(pattern, name)) return true;
    const size_t n = pattern.size();
    // The retry drops the last two characters: "readme.*" becomes "readme", and "*.*" becomes "*",
    // which matches every name.
    return n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && MatchWildcards(pattern.substr(0, n - 2), name);
}

// The result includes "." and "..", and is empty when the folder cannot be opened. Sorting makes
// the result independent of the order in which readdir delivers names.
std::vector<std::string> ReadNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

bool IsFolder(const std::string& path)
{
    // stat follows links, so a link to a folder counts as a folder.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder on disk, its components matched without regard to case when the folder does
// not exist as written (data was named on a file system that ignores case). Empty when
// there is no such folder.
std::string ResolveFolder(const std::string& folder)
{
    if (folder.empty()) return ".";
    if (IsFolder(folder)) return folder;
    std::string resolved = folder[0] == '/' ? "/" : "";
    size_t start = folder[0] == '/' ? 1 : 0;
    while (start < folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        const std::string part = folder.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        const std::string base = resolved.empty() ? "." : resolved;
        std::string next = (resolved.empty() || resolved.back() == '/') ? resolved + part : resolved + "/" + part;
        // The spelling as given wins; the folder is read only when that fails. Among names
        // differing in case alone, the first folder in NameLess order is taken, so the choice is
        // repeatable.
        if (!IsFolder(next)) {
            next.clear();
            for (const std::string& name : ReadNames(base)) {
                if (!EqualNoCase(name, part)) continue;
                std::string candidate =
                    (resolved.empty() || resolved.back() == '/') ? resolved + name : resolved + "/" + name;
                if (IsFolder(candidate)) {
                    next = candidate;
                    break;
                }
            }
            if (next.empty()) return std::string();
        }
        resolved = next;
    }
    return resolved.empty() ? "." : resolved;
}

// Day:month:year-hour and minute in UTC, padded with spaces rather than zeros: 0 gives " 1:
// 1:1970- 0 0".
std::string FormatTimeText(int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!::gmtime_r(&t, &tm)) return std::string();
    char text[64];
    int n = std::snprintf(text, sizeof(text), "%2i:%2i:%4i-%2i%2i", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                          tm.tm_hour, tm.tm_min);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// 100-nanosecond steps since 1601, the unit the rest of the engine keeps file times in.
uint64_t ToFileTime(const struct timespec& ts)
{
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    const int64_t seconds = static_cast<int64_t>(ts.tv_sec) + kSecondsFrom1601To1970;
    // Times before 1601 have no unsigned value and become 0. The Unix epoch itself becomes
    // 116444736000000000.
    if (seconds < 0) return 0;
    return static_cast<uint64_t>(seconds) * 10000000ULL + static_cast<uint64_t>(ts.tv_nsec) / 100ULL;
}

} // namespace

FileList::FileList()
{
    entries_.reserve(64);
}

// Appends to the list without clearing it. Backslashes count as separators, and a pattern ending
// in a separator has no name part and adds nothing.
void FileList::Scan(const std::string& pattern)
{
    std::string normal = pattern;
    std::replace(normal.begin(), normal.end(), '\\', '/');

    // The folder part keeps its separator; a pattern in the root keeps its "/" too.
    const size_t sep = normal.rfind('/');
    std::string folderPart = sep == std::string::npos ? std::string() : normal.substr(0, sep + 1);
    const std::string namePattern = sep == std::string::npos ? normal : normal.substr(sep + 1);
    if (namePattern.empty()) return;

    // Trailing slashes go before the lookup, but a lone "/" stays, since an empty folder would
    // mean the current one. In that empty case folderPart stays empty too, and the stored paths
    // are bare names.
    std::string folder = folderPart;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string diskFolder = ResolveFolder(folder);
    if (diskFolder.empty()) return;
    // Paths name the folder as it is on disk, so they open as they stand.
    if (!folder.empty() && diskFolder != folder) folderPart = diskFolder + "/";

    // The names below are looked up relative to this descriptor, so no full path has to be built
    // for each one.
    const int dirFd = ::open(diskFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    for (const std::string& name : ReadNames(diskFolder)) {
        // The folder itself and its parent are never listed: "*" must not lead a caller
        // out of the folder it asked about.
        if (name == "." || name == "..") continue;
        if (!MatchName(namePattern, name)) continue;
        struct stat st;
        // The first call follows links, so a linked file reports its target's size and time. When
        // the target is missing, the second call describes the link itself, and a dangling link is
        // still listed.
        if (::fstatat(dirFd, name.c_str(), &st, 0) != 0 && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue; // gone since the listing
        }
        auto entry = std::make_unique<Entry>();
        entry->path = folderPart + name;
        if (S_ISDIR(st.st_mode)) entry->attributes |= ATTR_DIRECTORY;
        if (name.size() > 0 && name[0] == '.' && name != "." && name != "..") entry->attributes |= ATTR_HIDDEN;
        // Looks at the owner's write bit only, not at whether this process may write.
        if ((st.st_mode & S_IWUSR) == 0) entry->attributes |= ATTR_READONLY;
        entry->timeText = FormatTimeText(static_cast<int64_t>(st.st_mtim.tv_sec));
        entry->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        entry->lastWriteTime = ToFileTime(st.st_mtim);
        entries_.push_back(std::move(entry));
    }
    ::close(dirFd);
}

// Null for an index out of range, negative ones included. The entry is held by its own pointer, so
// the result survives further scans growing the list, but not Clear.
const FileList::Entry* FileList::GetEntry(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
    return entries_[static_cast<size_t>(index)].get();
}

std::string FileList::GetPath(int32_t index) const
{
    const Entry* e = GetEntry(index);
    return e ? e->path : std::string();
}

std::string FileList::GetFileName(int32_t index) const
{
    const Entry* e = GetEntry(index);
    if (!e) return std::string();
    const std::string& path = e->path;
    const size_t sep = path.find_last_of("/\\");
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    const size_t dot = path.rfind('.');
    // Only a point inside the last component starts an extension; one in a folder name is passed
    // over. The last point counts: "data/a.tar.gz" gives "a.tar", and "data/.cfg" gives an empty
    // name.
    if (dot != std::string::npos && dot >= start) return path.substr(start, dot - start);
    return path.substr(start);
}

std::string FileList::GetExtension(int32_t index) const
{
    const Entry* e = GetEntry(index);
    if (!e) return std::string();
    const size_t dot = e->path.rfind('.');
    return dot == std::string::npos ? e->path : e->path.substr(dot + 1);
}

// 0 may mean a folder, an empty file or a bad index; GetEntry tells them apart.
uint64_t FileList::GetFileSize(int32_t index) const
{
    const Entry* e = GetEntry(index);
    return e ? e->size : 0;
}

bool FileList::HasAttribute(int32_t index, uint32_t mask) const
{
    const Entry* e = GetEntry(index);
    // One shared bit is enough when the mask holds several; a mask of 0 is never matched.
    return e && (e->attributes & mask) != 0;
}

void FileList::Clear()
{
    entries_.clear();
}

} // namespace num
