// The base of every file-backed resource (textures and the like): its names, its load state
// and the bytes of its file, read through the virtual file system.
#pragma once

#include <cstdint>
#include <string>

#include "core/file_io.h"

namespace res {

// The process-wide frame counter: the renderer advances it once per drawn frame, resources
// read it to mark the frame of their last use.
uint32_t GetFrameCounter();
void AdvanceFrameCounter();
void SetFrameCounter(uint32_t frame);

class Tracked {
public:
    virtual ~Tracked() = default;
    virtual void Reload() {}
};

enum LoadState : uint32_t {
    LOAD_NEW = 0,
    LOAD_READING = 1,
    LOAD_CACHED = 2,    // the file's bytes are in memory
    LOAD_MADE = 3,      // the resource was made from them (textures)
    LOAD_UNLOADED = 4,
    LOAD_FAILED = 5,
};

enum ResourceCategory : uint32_t {
    CATEGORY_TEXTURE = 0,
    CATEGORY_PLAIN = 2,
};

class TVLResourceFile : public Tracked {
public:
    TVLResourceFile() = default;
    ~TVLResourceFile() override = default;
    TVLResourceFile(const TVLResourceFile&) = delete;
    TVLResourceFile& operator=(const TVLResourceFile&) = delete;

    // Unloads, then reads the file again.
    void Reload() override;
    // Makes the resource from the bytes in the data block.
    virtual void InitializeResource() = 0;
    virtual void Unload() = 0;
    // Reads the file into the data block and makes the resource.
    virtual void CacheResource();

    // Memory report of a made resource: total, then three kinds (compressed, full colour,
    // palette). Plain resources use none.
    virtual void GetMemoryUsage(uint32_t& total, uint32_t& first, uint32_t& second, uint32_t& third);
    // The picture size in pixels, for the memory dump.
    virtual void GetPictureSize(uint32_t& width, uint32_t& height) const;
    // The size of the file the resource was made from.
    virtual uint32_t GetLoadedBytes() const { return 0; }

    bool Load(const std::string& name);
    void Touch() { lastUseFrame_ = GetFrameCounter(); }

    const std::string& GetName() const { return name_; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetType() const { return type_; }
    uint32_t GetNameKey() const { return nameKey_; }
    uint32_t GetCategory() const { return category_; }
    uint32_t GetLoadState() const { return loadState_; }
    void SetLoadState(uint32_t state) { loadState_ = state; }
    int32_t GetRefCount() const { return refCount_; }
    void AddRef() { ++refCount_; }
    void RemoveRef() { --refCount_; }
    uint32_t GetLastUseFrame() const { return lastUseFrame_; }
    vfs::FileData& GetFileData() { return data_; }
    const vfs::FileData& GetFileData() const { return data_; }

protected:
    std::string name_;
    std::string path_;
    std::string type_;
    uint32_t nameKey_ = 0;
    uint32_t category_ = CATEGORY_PLAIN;
    uint32_t reserved_ = 0;
    uint32_t loadState_ = LOAD_NEW;
    int32_t refCount_ = 0;
    uint32_t lastUseFrame_ = 0;
    vfs::FileData data_;
};

} // namespace res
