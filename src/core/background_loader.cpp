/*
 * Keeps whole files in memory by name, so a lookup can be answered with a copy. AddLoadedAsset
 * puts a file into the loaded set, FindFile copies it out, and DropFile releases and forgets it.
 * Locks are taken in one order: sets, then assets, then the asset's own. The two outer mutexes do
 * not exist until the first AddLoadedAsset, so code that may run earlier locks them through a
 * wrapper that accepts null. Foreground reads are counted separately, and that count steers the
 * worker's priority.
 */
#include "core/background_loader.h"

#include <cstring>

#include "core/file_io.h"
#include "core/log.h"
#include "core/tvl_thread.h"

namespace vfs {

namespace {

// Locks a mutex that may be absent.
template <class Mutex>
class OptionalLock {
public:
    explicit OptionalLock(Mutex* m) : m_(m)
    {
        if (m_) m_->lock();
    }
    ~OptionalLock()
    {
        if (m_) m_->unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    Mutex* m_;
};

} // namespace

// ReleaseAsset nulls the data and an owned reader, so nothing is freed twice here; a reader that
// is not owned stays open.
BackgroundLoader::BgLoaderAsset::~BgLoaderAsset()
{
    delete[] data;
    if (ownsReader && reader) {
        reader->Close();
        delete reader;
    }
}

BackgroundLoader::ArchiveInfo::~ArchiveInfo()
{
    if (reader) {
        reader->Close();
        delete reader;
    }
}

BackgroundLoader& BackgroundLoader::GetInstance()
{
    static BackgroundLoader instance;
    return instance;
}

void BackgroundLoader::ResetForTests()
{
    BackgroundLoader& loader = GetInstance();
    // ClearAll has given back its locks when it returns, so it no longer holds the mutexes
    // destroyed next.
    loader.ClearAll();
    loader.setsLock_.reset();
    loader.assetsLock_.reset();
    loader.foregroundCount_ = -1;
}

BackgroundLoader::BackgroundLoader()
{
    // The log must outlive this object: it is created first, so it is destroyed after.
    util::Logger::GetInstance();
}

BackgroundLoader::~BackgroundLoader()
{
    // The worker stops before the records go, since it may still be filling one.
    if (thread_) thread_->Stop();
    ClearAll();
}

void BackgroundLoader::ClearAll()
{
    OptionalLock sets(setsLock_.get());
    OptionalLock assets(assetsLock_.get());
    archives_.Clear();
    loaded_.Clear();
    queued_.Clear();
}

bool BackgroundLoader::FindFile(const std::string& name, uint8_t*& data, uint32_t& size)
{
    OptionalLock sets(setsLock_.get());
    BgLoaderAsset* asset = loaded_.Find(name);
    if (!asset || !asset->lock) return false;
    std::lock_guard<std::recursive_mutex> guard(*asset->lock);
    // Needed besides the lock test above: a release by a caller already holding the lock sets this
    // flag but leaves the mutex in place.
    if (asset->released) return false;
    // For an empty file the result is still true, with data and size left as the caller set them.
    if (asset->data && asset->size > 0) {
        uint8_t* copy = new uint8_t[asset->size];
        std::memcpy(copy, asset->data, asset->size);
        data = copy;
        size = asset->size;
    }
    return true;
}

void BackgroundLoader::ReleaseAsset(BgLoaderAsset& asset, bool callerHoldsLock)
{
    if (!asset.lock) return;
    {
        // This guard's block ends before the mutex is destroyed, so it is unlocked by then. A kept
        // asset returns early and keeps its mutex too.
        std::unique_lock<std::recursive_mutex> guard(*asset.lock, std::defer_lock);
        if (!callerHoldsLock) guard.lock();
        if (asset.keep) return;
        delete[] asset.data;
        asset.data = nullptr;
        asset.size = 0;
        asset.released = true;
        if (asset.ownsReader && asset.reader) {
            OptionalLock readerGuard(asset.readerLock.get());
            asset.reader->Close();
            delete asset.reader;
            asset.reader = nullptr;
        }
    }
    // Nobody can be waiting on it: the sets and assets locks are held by the dropper.
    if (!callerHoldsLock) asset.lock.reset();
}

void BackgroundLoader::DropFrom(num::NamedSet<BgLoaderAsset*>& set, const std::string& name)
{
    BgLoaderAsset* asset = set.Find(name);
    if (!asset) return;
    // Release comes first, while the record is still in the set and the pointer is valid.
    ReleaseAsset(*asset, false);
    set.Remove(name);
}

void BackgroundLoader::DropFile(const std::string& name)
{
    OptionalLock sets(setsLock_.get());
    OptionalLock assets(assetsLock_.get());
    DropFrom(loaded_, name);
    DropFrom(queued_, name);
}

// Only the step between 0 and 1 changes the priority: entries taking the count 0, 1, 2 lower it
// once, and the exits back to 0 raise it once. The count starts at -1, so the very first entry
// just brings it to 0.
void BackgroundLoader::PauseForForeground(bool enter)
{
    if (enter) {
        if (foregroundCount_ == 0 && thread_) thread_->SetPriority(util::TervalonThread::PRIORITY_LOWEST);
        ++foregroundCount_;
        return;
    }
    if (foregroundCount_ <= 0) return;
    --foregroundCount_;
    if (foregroundCount_ == 0 && thread_) thread_->SetPriority(util::TervalonThread::PRIORITY_BELOW_NORMAL);
}

bool BackgroundLoader::AddLoadedAsset(const std::string& name, const uint8_t* bytes, uint32_t size)
{
    if (!LOG_CHECK(bytes != nullptr || size == 0)) return false;
    if (!setsLock_) setsLock_ = std::make_unique<std::recursive_mutex>();
    if (!assetsLock_) assetsLock_ = std::make_unique<std::recursive_mutex>();
    std::lock_guard<std::recursive_mutex> sets(*setsLock_);
    std::lock_guard<std::recursive_mutex> assets(*assetsLock_);
    // Tested under both locks and before allocating, so the copy held first stays and a repeated
    // name costs nothing.
    if (loaded_.Contains(name)) return false;

    auto* asset = new BgLoaderAsset;
    asset->lock = std::make_unique<std::recursive_mutex>();
    {
        // Data, size and released change together under the asset's lock, so a lookup sees
        // either nothing or the whole file.
        std::lock_guard<std::recursive_mutex> guard(*asset->lock);
        if (size > 0) {
            asset->data = new uint8_t[size];
            std::memcpy(asset->data, bytes, size);
        }
        asset->size = size;
        asset->released = false;
    }
    loaded_.Add(name, asset);
    return true;
}

} // namespace vfs
