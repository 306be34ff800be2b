// A render target without a device: it remembers what was asked of it, so the pool's and the
// atlas's bookkeeping can be tested without GL.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/image_cache.h"

namespace fakecache {

struct Counters {
    int created = 0;
    int deleted = 0;
    int deviceReleases = 0;
    int clears = 0;
    int failCreates = 0; // the next creations that fail
    int binds = 0;
};

class FakeImageCache : public ImageCache {
public:
    explicit FakeImageCache(Counters* counters) : counters_(counters) {}
    ~FakeImageCache() override { ++counters_->deleted; }

    bool Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override
    {
        width_ = width;
        height_ = height;
        bitsPerPixel_ = bitsPerPixel;
        if (counters_->failCreates > 0) {
            --counters_->failCreates;
            return false;
        }
        ++counters_->created;
        hasObjects_ = true;
        return true;
    }
    void Clear(uint32_t) override { ++counters_->clears; }
    void ReleaseDeviceObjects() override
    {
        ++counters_->deviceReleases;
        hasObjects_ = false;
        hasContent_ = false;
    }
    bool Recreate() override { return Create(width_, height_, bitsPerPixel_); }
    void Bind(int32_t) override { ++counters_->binds; }
    uint64_t GetMemorySize() override
    {
        return (hasObjects_ ? ImageCache::GetMemorySize() : 0) + backup_.size() * 4;
    }

    // A backup of the given size, as StoreBuffer would leave it.
    void GiveBackup(uint32_t width, uint32_t height)
    {
        backup_.assign(static_cast<size_t>(width) * height, 0xFF00FF00u);
        backupWidth_ = width;
        backupHeight_ = height;
    }
    bool HasObjects() const { return hasObjects_; }

private:
    Counters* counters_;
    bool hasObjects_ = false;
};

class FakePool : public ImageCachePool {
public:
    explicit FakePool(Counters* counters) : counters_(counters) {}
    ~FakePool() override { DeleteAll(); }
    std::unique_ptr<ImageCache> CreateTarget() override { return std::make_unique<FakeImageCache>(counters_); }

private:
    Counters* counters_;
};

inline FakeImageCache* AsFake(ImageCache* target) { return static_cast<FakeImageCache*>(target); }

} // namespace fakecache
