/*
 * Turns a data name into bytes by asking the background loader, then the mounted packs in list
 * order, then loose files under the data folder. Packs are asked by a reduced name, the disk by
 * the fuller one. A loose name passes three steps: a lexical check, a search that ignores case,
 * and a check of the real path with links followed. Listings cached for that search are shared by
 * the process behind a mutex. The mount list has no lock here, so mounting and unmounting must not
 * overlap a lookup.
 */
#include "core/vfs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <ctime>
#include <unordered_map>

#include "core/archive.h"
#include "core/background_loader.h"
#include "core/file_list.h"
#include "core/log.h"
#include "core/named_set.h"

namespace vfs {

namespace {

// Changes only the 26 ASCII letters, whatever the locale, so the bytes of a UTF-8 name outside
// ASCII pass through unchanged and must match exactly.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// stat follows links, so a dangling link counts as missing, as does a path that cannot be reached
// for lack of permission.
bool PathExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// The path with every link and "." or ".." resolved; empty when some part does not exist (a
// dangling link included).
std::string RealPath(const std::string& path)
{
    // Given a null buffer, realpath allocates the result with malloc, which is why it is released
    // with free and not delete.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out(real);
    std::free(real);
    return out;
}

// An empty base adds no "/", so the name stays relative to the working folder instead of becoming
// absolute. A base of "/" gets no second separator.
std::string JoinPath(const std::string& base, const std::string& name)
{
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

// Splits at "/" (after "\" became "/"), dropping empty and "." components.
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound includes path.size(), so the start may sit just past a final "/": "a/" gives "a"
    // and then an empty part, which is dropped. The next start lies beyond the size and ends the
    // loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

// Collapses ".." lexically. False when a ".." would climb above the start.
bool CollapseDots(const std::vector<std::string>& parts, std::vector<std::string>& out)
{
    // Each ".." removes the part kept before it: "a/../b" goes [a], [], [b], while "a/../../b"
    // meets its second ".." with nothing left and fails. After a failure out holds only a partial
    // result.
    out.clear();
    for (const std::string& part : parts) {
        if (part != "..") {
            out.push_back(part);
            continue;
        }
        if (out.empty()) return false;
        out.pop_back();
    }
    return true;
}

std::string JoinComponents(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// The names in a folder, sorted, so that the first match is the same on every machine.
std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty list as a folder without entries;
    // callers cannot tell the two apart.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Listings of folders that case-insensitive lookups had to search. A miss (a ".dds" tried
// before every picture, a compiled script before every script) would list the same folder
// again each time. A listing is reused while the folder's change time stays the same and lies
// well before the listing was taken: change times are coarse, so a folder changed just before
// (or while) it was listed could change again without its time moving.
struct ListingCache {
    struct Listing {
        // Both times start at zero, which the age test in MatchInFolder counts as not settled (0 +
        // 2 <= 0 is false), so a new entry is listed on its first use.
        timespec changed{};
        timespec listed{};
        // Lower-cased name to the first entry, in sorted order, that has it.
        std::unordered_map<std::string, std::string> names;
    };
    std::mutex lock;
    std::unordered_map<std::string, Listing> folders;
};

ListingCache& Listings()
{
    static ListingCache cache;
    return cache;
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The entry of folder whose name equals part without regard to case; the first in sorted
// order when several do. Empty when none does.
std::string MatchInFolder(const std::string& folder, const std::string& part)
{
    const std::string key = folder.empty() ? std::string(".") : folder;
    struct stat st{};
    // The change time is read before the folder is listed. If the folder changes during the
    // listing, the older time is what gets stored, and the next lookup sees a difference and lists
    // again.
    if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    ListingCache& cache = Listings();
    // Held through the listing as well as the lookup, because the entry is rebuilt in place. The
    // name goes back as a copy, so nothing refers to the cache after the lock is released.
    std::lock_guard<std::mutex> guard(cache.lock);
    ListingCache::Listing& listing = cache.folders[key];
    // With a folder changed at second 100, a listing taken at 101 is not trusted (102 <= 101 is
    // false) and the next lookup repeats it; one taken at 102 or later is reused until the change
    // time moves.
    const bool settled = listing.changed.tv_sec + 2 <= listing.listed.tv_sec;
    if (!settled || !SameTime(listing.changed, st.st_mtim)) {
        listing.changed = st.st_mtim;
        ::clock_gettime(CLOCK_REALTIME, &listing.listed);
        listing.names.clear();
        for (std::string& name : ListFolder(key)) {
            std::string lower = name;
            for (char& c : lower) c = LowerAscii(c);
            // try_emplace keeps the entry already there. With "Logo.dds" and "logo.dds" in one
            // folder, the sorted order puts "Logo.dds" first, so that one answers for the shared
            // lower-case key.
            listing.names.try_emplace(std::move(lower), std::move(name));
        }
    }
    std::string lower = part;
    for (char& c : lower) c = LowerAscii(c);
    auto found = listing.names.find(lower);
    return found == listing.names.end() ? std::string() : found->second;
}

} // namespace

VFS& VFS::GetInstance()
{
    static VFS instance;
    return instance;
}

void VFS::ResetForTests()
{
    VFS& fs = GetInstance();
    fs.UnmountAll();
    fs.dataRoot_.clear();
    // The listings live outside the VFS object, so clearing its members would leave them behind
    // for the next test.
    std::lock_guard<std::mutex> guard(Listings().lock);
    Listings().folders.clear();
}

VFS::VFS()
{
    // The log must outlive the file system: created first, it is destroyed after.
    util::Logger::GetInstance();
}

VFS::~VFS()
{
    UnmountAll();
}

std::string VFS::LowerCaseName(const std::string& name)
{
    // ResolveDataPath compares an absolute name with the data folder by exact case, so
    // lower-casing "/Game/Data/a.dds" could make a file inside the folder look as if it were
    // outside.
    if (!name.empty() && name[0] == '/') return name;
    std::string out = name;
    for (char& c : out) c = LowerAscii(c);
    // A drive letter keeps its case.
    if (name.size() >= 2 && name[1] == ':' && name[0] >= 'A' && name[0] <= 'z') out[0] = name[0];
    return out;
}

void VFS::NormalizePath(std::string& path)
{
    size_t last = path.find_last_of("/\\");
    if (last == std::string::npos) return;
    std::string folder = path.substr(0, last);
    std::string file = path.substr(last + 1);
    size_t previous = folder.find_last_of("/\\");
    if (previous == std::string::npos) {
        path = folder + "/" + file;
        return;
    }
    std::string component = folder.substr(previous + 1);
    if (EqualsNoCase(component, "data")) path = file;
    else path = component + "/" + file;
}

// Purely lexical apart from asking for the working folder: it neither needs the file to exist nor
// follows links, which is left to IsInsideDataFolder. The output path is written only on success.
bool VFS::ResolveDataPath(const std::string& name, std::string& diskPath) const
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<std::string> parts;
    if (path.empty()) return false;
    // The system calls would stop at a zero byte and open a different path than was checked.
    if (path.find('\0') != std::string::npos) {
        LOG_MSG(MSG_ERROR) << "Refused a file name holding a zero byte: " << name;
        return false;
    }

    if (path[0] == '/') {
        // Absolute: allowed only inside the data folder.
        std::vector<std::string> rootParts;
        std::error_code ec;
        std::string root = dataRoot_;
        std::replace(root.begin(), root.end(), '\\', '/');
        // A relative or empty data root is placed under the working folder, so that both sides of
        // the comparison below start at "/".
        if (root.empty() || root[0] != '/') {
            std::string cwd = std::filesystem::current_path(ec).string();
            if (ec) cwd = "/";
            root = JoinPath(cwd, root);
        }
        bool ok = CollapseDots(SplitComponents(root), rootParts);
        // An absolute path may not climb above "/"; it simply stays there.
        std::vector<std::string> raw = SplitComponents(path);
        for (const std::string& part : raw) {
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else {
                parts.push_back(part);
            }
        }
        // Compares whole components, so with the root "/game/data" the name "/game/database/a.dds"
        // is refused although its text starts the same. More components than the root are
        // required, which refuses the data folder itself.
        bool inside = ok && parts.size() > rootParts.size() &&
                      std::equal(rootParts.begin(), rootParts.end(), parts.begin());
        if (!inside) {
            LOG_MSG(MSG_ERROR) << "Refused a file name outside the data folder: " << name;
            return false;
        }
        diskPath = "/" + JoinComponents(parts);
        return true;
    }

    if (!CollapseDots(SplitComponents(path), parts)) {
        LOG_MSG(MSG_ERROR) << "Refused a file name outside the data folder: " << name;
        return false;
    }
    // Names such as "." or "ui/.." collapse to the data folder itself, which is no file; they fail
    // without a log line.
    if (parts.empty()) return false;
    diskPath = JoinPath(dataRoot_, JoinComponents(parts));
    return true;
}

// The path may lead anywhere, since nothing here checks the data folder; callers that need that
// limit apply IsInsideDataFolder to the result.
std::string VFS::FindOnDisk(const std::string& path)
{
    if (path.empty()) return {};
    if (PathExists(path)) return path;

    // The data was named for a file system that ignores case: match folder by folder.
    std::string base = path[0] == '/' ? "/" : "";
    for (const std::string& part : SplitComponents(path)) {
        std::string candidate = JoinPath(base, part);
        // An exact component wins and is never reconsidered: if both "ui" and "UI" exist,
        // "ui/a.dds" is sought only in "ui". A ".." is taken as it stands because ListFolder
        // leaves it out, so a name match could not find it.
        if (part == ".." || PathExists(candidate)) {
            base = candidate;
            continue;
        }
        const std::string match = MatchInFolder(base, part);
        if (match.empty()) return {};
        base = JoinPath(base, match);
    }
    return base;
}

bool VFS::IsInsideDataFolder(const std::string& diskPath, bool logRefusal) const
{
    const std::string root = RealPath(dataRoot_.empty() ? std::string(".") : dataRoot_);
    const std::string real = RealPath(diskPath);
    if (root.empty() || real.empty()) return false;
    // The character after the root must be "/": for the root "/game/data", "/game/data2/a" shares
    // the first ten characters but has "2" next and is refused. A root of "/" needs its own case,
    // as it already ends in the separator.
    const bool inside = root == "/" || real == root ||
                        (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                         real[root.size()] == '/');
    if (!inside && logRefusal) {
        LOG_MSG(MSG_ERROR) << "Refused " << diskPath << ": it leads outside the data folder, to " << real;
    }
    return inside;
}

std::string VFS::LocateDataFile(const std::string& diskPath, bool logRefusal) const
{
    std::string actual = diskPath;
    if (!PathExists(actual)) {
        actual = FindOnDisk(diskPath);
        if (actual.empty()) return {};
    }
    if (!util::IsFile(actual) || !IsInsideDataFolder(actual, logRefusal)) return {};
    // The checked real path is what gets opened, so no link is followed a second time.
    return RealPath(actual);
}

std::string VFS::FindDataFile(const std::string& name) const
{
    std::string diskPath;
    if (!ResolveDataPath(name, diskPath)) return {};
    return LocateDataFile(diskPath, true);
}

// Fills out only after the whole file was read; a failure before that leaves its earlier contents
// in place. GetFile frees out beforehand, which is how its own failure leaves no data.
bool VFS::LoadDiskFile(const std::string& path, FileData& out, uint32_t flags)
{
    std::string actual = path;
    if (!util::IsFile(actual)) {
        actual = FindOnDisk(path);
        if (actual.empty() || !util::IsFile(actual)) return false;
    }
    util::FileIO file;
    if (!file.Open(actual, flags ? (flags | kDiskReadFlags) : kDefaultDiskFlags)) return false;
    // The size from the file system, in 64 bits: a sparse file may claim gigabytes.
    struct stat st{};
    const uint64_t onDisk = ::stat(actual.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    const uint64_t cap = MaxWholeFileSize(path);
    if (onDisk > cap) {
        LOG_MSG(MSG_ERROR) << "File too large to load: " << path << " holds " << onDisk << " bytes, at most " << cap
                           << " are read for its kind";
        return false;
    }
    const uint32_t size = file.GetSize();
    // The size is checked again as the opened file reports it, since this is the number that sets
    // the buffer and the read. UINT32_MAX is refused whatever the cap.
    if (size == UINT32_MAX || size > cap) {
        LOG_MSG(MSG_ERROR) << "File too large to load: " << path;
        return false;
    }
    // Widened before adding the byte for the final zero, so the sum is not formed in 32 bits.
    auto* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1];
    if (!bytes) {
        LOG_MSG(MSG_ERROR) << "Out of memory loading file: " << path;
        return false;
    }
    if (!file.Read(bytes, size)) {
        delete[] bytes;
        LOG_MSG(MSG_ERROR) << "Unable to read file: " << path;
        return false;
    }
    bytes[size] = 0;
    out.Free();
    out.name = path;
    out.data = bytes;
    out.size = size;
    out.position = 0;
    out.owned = true;
    return true;
}

bool VFS::GetFile(const std::string& name, FileData& out)
{
    out.Free();
    if (name.empty()) return false;

    const std::string lower = LowerCaseName(name);
    if (lower != name) {
        LOG_MSG(MSG_ERROR) << "Case sensitivity error! The filename you're using is case sensitive. "
                              "Use lowercase only! : "
                           << name << " corrected to " << lower;
    }

    BackgroundLoader& loader = BackgroundLoader::GetInstance();
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (loader.FindFile(lower, bytes, size)) {
        out.data = bytes;
        out.size = size;
        out.position = 0;
        out.owned = true;
        return true;
    }

    // The loader stays paused until the matching call below. An early return or an exception added
    // between the two would leave it paused.
    loader.PauseForForeground(true);
    std::string reduced = lower;
    NormalizePath(reduced);
    // One hash of the reduced name serves every pack. The first pack that has it ends the search,
    // so mount order decides between packs holding the same name.
    const uint32_t key = num::HashName(reduced, true);
    bool found = false;
    for (Mounted& mounted : archives_) {
        if (mounted.archive->GetFile(key, out)) {
            out.name = reduced;
            found = true;
            break;
        }
    }
    if (!found) {
        const std::string diskPath = FindDataFile(lower);
        if (!diskPath.empty() && LoadDiskFile(diskPath, out, 0)) {
            // Replaces the disk path that LoadDiskFile stored, so the caller sees the data name. A
            // pack hit carries the reduced name instead.
            out.name = lower;
            found = true;
        }
    }
    if (found) loader.DropFile(reduced);
    loader.PauseForForeground(false);
    if (!found) out.Free();
    return found;
}

bool VFS::FileExists(const std::string& name)
{
    std::string reduced = name;
    NormalizePath(reduced);
    for (const Mounted& mounted : archives_) {
        if (mounted.archive->Contains(reduced)) return true;
    }
    std::string diskPath;
    if (!ResolveDataPath(name, diskPath)) return false;
    // Quiet about links that lead outside, because a mere question is no attempt to open the file;
    // a name refused lexically is still logged by ResolveDataPath.
    return !LocateDataFile(diskPath, false).empty();
}

// The list owns the archive, and the returned pointer lasts until it is unmounted; growth of the
// list moves only the owning pointer. A path already mounted is not detected here, so callers that
// care must ask first. Mounting at the front puts a pack ahead of all earlier ones.
Archive* VFS::MountArchive(const std::string& path, bool atFront)
{
    auto archive = std::make_unique<Archive>();
    if (!archive->LoadArchive(path)) return nullptr;
    Archive* raw = archive.get();
    Mounted mounted{path, std::move(archive)};
    if (atFront) archives_.insert(archives_.begin(), std::move(mounted));
    else archives_.push_back(std::move(mounted));
    return raw;
}

int VFS::MountLocalizationPaks(const std::string& suffix)
{
    const std::string folder = FindOnDisk(JoinPath(dataRoot_, "localization"));
    if (folder.empty() || !IsInsideDataFolder(folder, true)) return 0;
    num::FileList files;
    files.Scan(JoinPath(dataRoot_, "localization/*.bin"));
    int count = 0;
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        std::string base = files.GetFileName(i);
        for (char& c : base) c = LowerAscii(c);
        // The pack is looked for directly in the data folder, not beside the .bin file, and under
        // the lower-cased base name with the suffix as given.
        const std::string pack = JoinPath(dataRoot_, base + suffix);
        // A language without a pack of its own reads its pictures from the shared data.
        if (!PathExists(pack)) {
            LOG_MSG(MSG_WARNING) << "No language pack " << pack << "; the shared data serves it";
            continue;
        }
        if (!IsInsideDataFolder(pack, true)) continue;
        // The data folder's own scan may have mounted it already; a second copy would list
        // its files twice and keep the pack open twice.
        const std::string real = RealPath(pack);
        // Equal text settles the cheap case; real paths catch the same pack under another spelling
        // or through a link. An unresolved path is kept out of the second test, or two failures
        // would both be empty and count as equal.
        const bool mounted = std::any_of(archives_.begin(), archives_.end(), [&](const Mounted& m) {
            return m.path == pack || (!real.empty() && RealPath(m.path) == real);
        });
        if (mounted) continue;
        if (MountArchive(pack, false)) ++count;
    }
    return count;
}

bool VFS::IsMounted(const std::string& path) const
{
    return std::any_of(archives_.begin(), archives_.end(), [&](const Mounted& m) { return m.path == path; });
}

std::vector<std::string> VFS::GetMountedPaths() const
{
    std::vector<std::string> paths;
    paths.reserve(archives_.size());
    for (const Mounted& mounted : archives_) paths.push_back(mounted.path);
    return paths;
}

bool VFS::UnmountArchive(const std::string& path)
{
    // Compares the text given at mounting, so another spelling of the same file is not found. If
    // the path was mounted twice, only the first copy goes. Pointers from MountArchive to that
    // archive end here.
    auto it = std::find_if(archives_.begin(), archives_.end(), [&](const Mounted& m) { return m.path == path; });
    if (it == archives_.end()) return false;
    archives_.erase(it);
    return true;
}

void VFS::UnmountAll()
{
    archives_.clear();
}

// Disk names are appended without looking at what the packs gave, so a file present in both can
// appear twice. Failures in the disk part still return the packs' count.
int VFS::FindFiles(std::vector<std::string>& out, const std::string& folder, const std::string& extension,
                   bool alsoDisk)
{
    int count = 0;
    for (const Mounted& mounted : archives_) {
        count += static_cast<int>(mounted.archive->FindFiles(out, folder, extension));
    }
    if (!alsoDisk) return count;

    // An empty folder means the data folder itself, not the root of the file system.
    std::string diskFolder = dataRoot_;
    std::string prefix;
    if (!folder.empty()) {
        if (!ResolveDataPath(folder, diskFolder)) return count;
        // Names are built from the folder as the caller wrote it, not from the disk path, so they
        // can be passed back to GetFile as data names.
        prefix = folder;
        std::replace(prefix.begin(), prefix.end(), '\\', '/');
        if (prefix.back() != '/') prefix += '/';
    }
    // Nothing is listed through a link that leads out of the data folder.
    const std::string onDisk = FindOnDisk(diskFolder.empty() ? std::string(".") : diskFolder);
    if (onDisk.empty() || !IsInsideDataFolder(onDisk, true)) return count;
    num::FileList files;
    files.Scan(JoinPath(diskFolder, "*." + extension));
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        if (files.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) continue;
        const std::string path = files.GetPath(i);
        if (!util::IsFile(path) || !IsInsideDataFolder(path, true)) continue;
        out.push_back(prefix + util::GetFileName(path));
    }
    return count;
}

int VFS::FindFilesBelow(std::vector<std::string>& out, const std::string& folder, const std::string& extension)
{
    std::string diskFolder = dataRoot_;
    std::string prefix;
    if (!folder.empty()) {
        if (!ResolveDataPath(folder, diskFolder)) return 0;
        prefix = folder;
        std::replace(prefix.begin(), prefix.end(), '\\', '/');
        if (prefix.back() != '/') prefix += '/';
    }
    const std::string top = FindOnDisk(diskFolder.empty() ? std::string(".") : diskFolder);
    if (top.empty() || !util::IsDirectory(top) || !IsInsideDataFolder(top, true)) return 0;
    std::string wanted = extension;
    for (char& c : wanted) c = LowerAscii(c);

    struct Folder {
        std::string disk;
        std::string name;  // the data name's folder part, with its final "/"
        int depth;
    };
    // A stack instead of recursion: a folder's matching files are appended first, then each
    // subfolder is walked to its end before the next one.
    std::vector<Folder> pending{{top, prefix, 0}};
    int added = 0;
    while (!pending.empty()) {
        // Copied, because pop_back destroys the element and later pushes may move the storage.
        const Folder at = pending.back();
        pending.pop_back();
        num::FileList entries;
        entries.Scan(JoinPath(at.disk, "*.*"));
        std::vector<Folder> below;
        for (int32_t i = 0; i < entries.GetCount(); ++i) {
            const std::string path = entries.GetPath(i);
            const std::string name = util::GetFileName(path);
            if (name == "." || name == "..") continue;
            if (entries.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) {
                // A folder at depth 16 still has its files listed, but its subfolders are not
                // entered. The bound also ends the walk if a link inside the data folder leads
                // back to a parent.
                if (at.depth < kMaxFolderDepth && IsInsideDataFolder(path, true)) {
                    below.push_back({path, at.name + name + "/", at.depth + 1});
                }
                continue;
            }
            if (at.depth == 0 || util::GetExtensionLower(name) != wanted) continue;
            if (!util::IsFile(path) || !IsInsideDataFolder(path, true)) continue;
            // Tested before adding, so exactly 65536 matches pass without a warning and the next
            // one cuts the list.
            if (added == kMaxListedFiles) {
                LOG_MSG(MSG_WARNING) << "Files below " << folder << " cut at " << kMaxListedFiles;
                return added;
            }
            out.push_back(at.name + name);
            ++added;
        }
        // Walked in name order: the last pushed is taken first.
        for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(std::move(*it));
    }
    return added;
}

int VFS::CollectFiles(std::vector<std::string>& out, const std::string& text, const std::string& extensions)
{
    int count = 0;
    for (const Mounted& mounted : archives_) {
        count += static_cast<int>(mounted.archive->CollectFiles(out, text, extensions));
    }
    return count;
}

void VFS::GetCacheUsage(uint32_t& count, uint32_t& bytes) const
{
    // Zeroed first because the same two counters are handed to each pack in turn.
    count = 0;
    bytes = 0;
    for (const Mounted& mounted : archives_) mounted.archive->AddCacheStats(count, bytes);
}

// Stricter than ResolveDataPath: "a/../b" is refused even though it would stay inside. Only a
// whole ".." component counts, so "a..b" passes, and so does an empty name.
bool IsDataRelative(const std::string& path)
{
    if (path.find('\0') != std::string::npos) return false;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
    if (path.size() >= 2 && path[1] == ':') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Works on the text alone and keeps "..", so "a/../b.ogg" does not share a key with "b.ogg".
std::string CacheKey(const std::string& path)
{
    std::string key;
    key.reserve(path.size());
    // An absolute name stays apart from the relative one of the same spelling.
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    if (absolute) key = "/";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        const size_t length = end - start;
        if (length > 0 && path.compare(start, length, ".") != 0) {
            // The second test keeps an absolute key from starting with two separators:
            // "/Sounds/a.ogg" grows from "/" to "/sounds" to "/sounds/a.ogg".
            if (!key.empty() && key != "/") key += '/';
            // The cast to unsigned char is required: tolower is undefined for negative values,
            // which bytes above 127 become where char is signed.
            for (size_t i = start; i < end; ++i) key += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
        }
        start = end + 1;
    }
    return key;
}

} // namespace vfs
