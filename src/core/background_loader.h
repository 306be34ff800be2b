// The file system's side cache for files read ahead of time by a worker thread. The file system
// asks it first for every file, tells it when a file came from elsewhere, and brackets every
// foreground read so that a worker yields to the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/named_set.h"

namespace util {
class AbstractFile;
class TervalonThread;
} // namespace util

namespace vfs {

class BackgroundLoader {
public:
    struct BgLoaderAsset {
        // Present while the asset may be read; a worker holds it while it fills the asset.
        std::unique_ptr<std::recursive_mutex> lock;
        util::AbstractFile* reader = nullptr;
        std::unique_ptr<std::mutex> readerLock;
        bool ownsReader = false;
        uint8_t* data = nullptr;
        uint32_t size = 0;
        bool released = false;
        bool keep = false;  // release leaves the asset as it is

        BgLoaderAsset() = default;
        ~BgLoaderAsset();
        BgLoaderAsset(const BgLoaderAsset&) = delete;
        BgLoaderAsset& operator=(const BgLoaderAsset&) = delete;
    };

    struct ArchiveInfo {
        std::string name;
        util::AbstractFile* reader = nullptr;  // owned: closed and deleted with the record

        ArchiveInfo() = default;
        ~ArchiveInfo();
        ArchiveInfo(const ArchiveInfo&) = delete;
        ArchiveInfo& operator=(const ArchiveInfo&) = delete;
    };

    static BackgroundLoader& GetInstance();
    // Tests only: forget every record and set the foreground count back to its start.
    static void ResetForTests();

    BackgroundLoader();
    ~BackgroundLoader();
    BackgroundLoader(const BackgroundLoader&) = delete;
    BackgroundLoader& operator=(const BackgroundLoader&) = delete;

    // A loaded copy of the file: data receives new bytes the caller owns. Outputs are left
    // untouched when there is none.
    bool FindFile(const std::string& name, uint8_t*& data, uint32_t& size);
    // Releases and forgets any record of the file.
    void DropFile(const std::string& name);
    // Brackets a foreground read (true on entry, false on exit); brackets nest.
    void PauseForForeground(bool enter);
    int32_t GetForegroundCount() const { return foregroundCount_; }

    // Hands the loader a file that has been read completely (what a worker does once it has
    // read a file). The bytes are copied. False when the name is already held.
    bool AddLoadedAsset(const std::string& name, const uint8_t* bytes, uint32_t size);
    uint32_t GetLoadedCount() const { return loaded_.GetCount(); }

    // Frees the asset's data and owned reader and marks it released; a kept asset stays as it
    // is. callerHoldsLock: the asset's lock is already held by this thread.
    static void ReleaseAsset(BgLoaderAsset& asset, bool callerHoldsLock);

private:
    void DropFrom(num::NamedSet<BgLoaderAsset*>& set, const std::string& name);
    void ClearAll();

    std::unique_ptr<util::TervalonThread> thread_;  // never started here
    std::unique_ptr<std::recursive_mutex> setsLock_;
    std::unique_ptr<std::recursive_mutex> assetsLock_;
    int32_t foregroundCount_ = -1;
    num::NamedSet<ArchiveInfo*> archives_;
    num::NamedSet<BgLoaderAsset*> loaded_;
    num::NamedSet<BgLoaderAsset*> queued_;
};

} // namespace vfs
