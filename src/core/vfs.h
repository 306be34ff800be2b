// The virtual file system: the one place where a data file is looked up by name. Mounted
// packs are asked in mount order, then the loose files under the data folder. Names are
// checked lexically, and loose files are then opened only when their real path (links
// followed) stays inside the data folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file_io.h"

namespace vfs {

class Archive;

class VFS {
public:
    // Loose files are opened with these flags or'ed in (read, binary, and the engine's extra bits).
    static constexpr uint32_t kDiskReadFlags = 0x85;
    static constexpr uint32_t kDefaultDiskFlags = 0xA5;

    static VFS& GetInstance();
    // Tests only: unmount every pack and read loose files from the working folder again.
    static void ResetForTests();

    VFS();
    ~VFS();
    VFS(const VFS&) = delete;
    VFS& operator=(const VFS&) = delete;

    // Finds a file (background loader, packs in order, then the disk) and loads it whole.
    // On failure out holds no data.
    bool GetFile(const std::string& name, FileData& out);
    // In a pack (by the reduced name, any case) or a loose file under the data folder.
    bool FileExists(const std::string& name);
    // Reads a loose file at path as given (trusted callers: the save store). The data gets one
    // extra zero byte after the file's bytes, not counted in the size.
    bool LoadDiskFile(const std::string& path, FileData& out, uint32_t flags = 0);

    Archive* MountArchive(const std::string& path, bool atFront = false);
    // For every localization/*.bin, mounts <base name><suffix> unless it is mounted already;
    // returns how many mounted.
    int MountLocalizationPaks(const std::string& suffix);
    bool IsMounted(const std::string& path) const;
    bool UnmountArchive(const std::string& path);
    void UnmountAll();
    size_t GetArchiveCount() const { return archives_.size(); }
    // The paths of the mounted packs, in mount order.
    std::vector<std::string> GetMountedPaths() const;

    // Appends the packed names in folder with extension and returns their count; with alsoDisk
    // then appends the loose files folder/*.extension (not counted).
    int FindFiles(std::vector<std::string>& out, const std::string& folder,
                  const std::string& extension, bool alsoDisk);
    // Appends the loose files with the extension (any case) in the folders below folder, at
    // any depth up to kMaxFolderDepth, as data names ("music/menu/theme.ogg"), folders in name
    // order. The files of folder itself are FindFiles' part. Nothing is listed through a link
    // that leads out of the data folder; at most kMaxListedFiles names. Returns how many.
    int FindFilesBelow(std::vector<std::string>& out, const std::string& folder, const std::string& extension);
    static constexpr int kMaxFolderDepth = 16;
    static constexpr int kMaxListedFiles = 65536;
    int CollectFiles(std::vector<std::string>& out, const std::string& text,
                     const std::string& extensions);
    void GetCacheUsage(uint32_t& count, uint32_t& bytes) const;

    // Reduces a path to its last folder and file name ("data" as the last folder drops out).
    static void NormalizePath(std::string& path);
    // Lower-cases a name, except a name starting with "/" and a drive letter.
    static std::string LowerCaseName(const std::string& name);

    // The folder that relative loose-file names are read from; empty means the working folder.
    void SetDataRoot(const std::string& root) { dataRoot_ = root; }
    const std::string& GetDataRoot() const { return dataRoot_; }

    // The disk path of a data name: "\" read as "/", relative names placed under the data
    // folder. False (and a log line) for names that would leave the data folder.
    bool ResolveDataPath(const std::string& name, std::string& diskPath) const;
    // The path of an existing entry, matching each component case-insensitively when the exact
    // path does not exist. Empty when nothing matches.
    static std::string FindOnDisk(const std::string& path);
    // The disk path of the loose data file called name: resolved as above, found without regard
    // to case, a regular file, and with every link followed still inside the data folder (a
    // link that leads out is refused with a log line). Empty when there is no such file.
    std::string FindDataFile(const std::string& name) const;
    // Whether the existing path, with every link followed, lies inside the data folder (or is
    // the data folder itself). Logs a refusal when asked to.
    bool IsInsideDataFolder(const std::string& diskPath, bool logRefusal) const;

private:
    // diskPath as FindDataFile checks it: the real path of the file, or empty.
    std::string LocateDataFile(const std::string& diskPath, bool logRefusal) const;

    struct Mounted {
        std::string path;  // exactly as given to LoadArchive
        std::unique_ptr<Archive> archive;
    };
    std::vector<Mounted> archives_;
    std::string dataRoot_;
};

// A name the data may ask for: relative, inside the data folder (no leading separator, drive
// letter, ".." level or NUL).
bool IsDataRelative(const std::string& path);

// The name caches key a data file by, so that every spelling of one file shares an entry:
// "\" read as "/", empty and "." levels dropped, lower case ("Sounds/./a.ogg" -> "sounds/a.ogg").
std::string CacheKey(const std::string& path);

} // namespace vfs
