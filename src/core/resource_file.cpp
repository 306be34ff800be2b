/*
 * Reads a resource's file through the virtual file system and records how far loading got, leaving
 * the use of the bytes to the derived class. Load sets the names, then runs CacheResource; Reload
 * repeats that step from the stored path after Unload. The shared frame counter stamps the last
 * use.
 */
#include "core/resource_file.h"

#include <atomic>

#include "core/log.h"
#include "core/named_set.h"
#include "core/vfs.h"

namespace res {

namespace {
std::atomic<uint32_t> g_frameCounter{0};

std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}
} // namespace

uint32_t GetFrameCounter()
{
    return g_frameCounter.load(std::memory_order_relaxed);
}

void AdvanceFrameCounter()
{
    g_frameCounter.fetch_add(1, std::memory_order_relaxed);
}

void SetFrameCounter(uint32_t frame)
{
    g_frameCounter.store(frame, std::memory_order_relaxed);
}

void TVLResourceFile::Reload()
{
    Unload();
    CacheResource();
}

void TVLResourceFile::GetMemoryUsage(uint32_t& total, uint32_t& first, uint32_t& second, uint32_t& third)
{
    total = first = second = third = 0;
}

void TVLResourceFile::GetPictureSize(uint32_t& width, uint32_t& height) const
{
    width = height = 0;
}

bool TVLResourceFile::Load(const std::string& name)
{
    // "Art/A.DDS" gives name_ "art/a.dds" and type_ "dds", while path_ keeps its capitals for the
    // file lookup; a leading slash keeps the case of name_ too.
    name_ = (!name.empty() && name[0] == '/') ? name : LowerAscii(name);
    path_ = name;
    size_t dot = name_.rfind('.');
    type_ = dot == std::string::npos ? std::string() : LowerAscii(name_.substr(dot + 1));
    if (path_.empty()) {
        LOG_MSG(MSG_WARNING) << "Unable to find resource " << name;
        return false;
    }
    nameKey_ = num::HashName(name, true);
    CacheResource();
    return loadState_ != LOAD_FAILED;
}

void TVLResourceFile::CacheResource()
{
    loadState_ = LOAD_READING;
    // An empty file counts as a failure, so InitializeResource is not run without bytes.
    if (!vfs::VFS::GetInstance().GetFile(path_, data_) || data_.size == 0) {
        LOG_MSG(MSG_ERROR) << "Unable to load surface " << name_;
        data_.Free();
        loadState_ = LOAD_FAILED;
        return;
    }
    // Set before InitializeResource, so a state set there, such as LOAD_MADE or LOAD_FAILED, stays
    // and decides what Load returns.
    loadState_ = LOAD_CACHED;
    InitializeResource();
    lastUseFrame_ = GetFrameCounter();
}

} // namespace res
