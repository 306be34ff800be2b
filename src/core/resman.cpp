/*
 * Loads files into resource objects and keeps them for reuse. The manager is itself a set of
 * creators keyed by extension, while resources_ holds the loaded objects by cache key. GetResource
 * returns a stored object or turns to LoadResource, which finds the creator, makes the object,
 * loads it and stores it only if that worked. A creator must therefore be registered before the
 * first request for its extension. The unload methods call Unload on objects but leave their
 * entries in place; Clear empties the store.
 */
#include "core/resman.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/log.h"
#include "core/vfs.h"

namespace res {

namespace {
// Kept outside the instance so that IsAlive can answer without creating the manager, and still can
// after its destructor has run.
bool g_alive = false;
} // namespace

ResMan& ResMan::GetInstance()
{
    static ResMan instance;
    return instance;
}

bool ResMan::IsAlive()
{
    return g_alive;
}

void ResMan::ResetForTests()
{
    ResMan& manager = GetInstance();
    manager.Clear();
    // The manager's own Clear empties only resources_; the qualified call reaches the base set,
    // which holds the creators.
    manager.NamedSet::Clear();
}

ResMan::ResMan()
{
    // The log must outlive the resources: created first, it is destroyed after them.
    util::Logger::GetInstance();
    g_alive = true;
}

ResMan::~ResMan()
{
    // Resource destructors may ask whether the manager is still there: it no longer is.
    g_alive = false;
    Clear();
}

void ResMan::AddResourceConstructor(CreateFunction function, const std::string& extension)
{
    const std::string ext = GetExtension(extension);
    if (ResourceCreator* creator = Find(ext)) {
        LOG_MSG(MSG_WARNING) << "Double register extension " << ext << " in resource manager";
        // The creator is changed in place: later loads use the new function, while resources
        // already stored stay as they are.
        creator->function = function;
        creator->strings.clear();
        return;
    }
    auto* creator = new ResourceCreator;
    creator->function = function;
    Add(ext, creator);
    LOG_MSG(MSG_INIT) << "Register extension " << ext << " in resource manager";
}

TVLResourceFile* ResMan::GetResource(const std::string& name)
{
    if (TVLResourceFile* resource = resources_.Find(vfs::CacheKey(name))) return resource;
    // A failed load leaves no entry, so the next request for that name tries again.
    return LoadResource(name);
}

TVLResourceFile* ResMan::LoadResource(const std::string& name)
{
    ResourceCreator* creator = FindCreator(name);
    if (!creator || !creator->function) {
        LOG_MSG(MSG_ERROR) << "Unable to find loader function for resource " << name;
        return nullptr;
    }
    // Owns the object until it is stored, so each early return and an exception from Load free it.
    std::unique_ptr<TVLResourceFile> resource;
    try {
        resource.reset(creator->function());
        if (!resource) {
            LOG_MSG(MSG_ERROR) << "Unable to find create resource " << name;
            return nullptr;
        }
        if (!resource->Load(name)) {
            LOG_MSG(MSG_ERROR) << "Error loading resource " << name;
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        // One picture too large for the memory left is refused; the game goes on without it.
        LOG_MSG(MSG_ERROR) << "Out of memory loading resource " << name << "; it is refused";
        return nullptr;
    }
    // Every spelling of one file shares the entry.
    const std::string key = vfs::CacheKey(name);
    // LoadResource can be called directly, without the lookup in GetResource, so the key may be
    // taken. The new copy is then freed on return.
    if (!resources_.Add(key, resource.get())) {
        // Already stored under this name: holders of the stored one keep a valid object.
        return resources_.Find(key);
    }
    // The store holds the pointer now; without the release, the unique_ptr would delete an object
    // that is still listed.
    return resource.release();
}

std::string ResMan::GetExtension(const std::string& name)
{
    size_t dot = name.rfind('.');
    // Text without a dot counts as an extension as a whole, so "png", ".png" and "a.png" all give
    // "png" and register the same creator.
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

ResourceCreator* ResMan::FindCreator(const std::string& name)
{
    return Find(GetExtension(name));
}

void ResMan::UnloadResource(const std::string& name)
{
    if (TVLResourceFile* resource = resources_.Find(vfs::CacheKey(name))) resource->Unload();
}

void ResMan::UnloadAll()
{
    for (auto& entry : resources_) {
        if (entry.second) entry.second->Unload();
    }
}

void ResMan::UnloadUnused(bool force)
{
    for (auto& entry : resources_) {
        TVLResourceFile* resource = entry.second;
        if (!resource || resource->GetCategory() != CATEGORY_TEXTURE) continue;
        // With force, textures still referenced are unloaded as well; other categories are passed
        // over either way.
        if (force || resource->GetRefCount() <= 0) resource->Unload();
    }
}

void ResMan::Clear()
{
    resources_.Clear();
}

void ResMan::GetTexMemory(uint32_t& surfaces, uint32_t& totalBytes, uint32_t& firstKb,
                          uint32_t& secondKb, uint32_t& thirdKb, bool dump)
{
    surfaces = totalBytes = firstKb = secondKb = thirdKb = 0;
    // Sums are 64-bit and clamped only at the end, after the division for the kilobyte values. A
    // total of 5 GB is reported as 4294967295 bytes, yet 5 GB of one kind still gives the exact
    // 5242880 kb.
    uint64_t total = 0;
    uint64_t sums[3] = {0, 0, 0};
    uint32_t counts[3] = {0, 0, 0};
    std::vector<TVLResourceFile*> counted;
    for (auto& entry : resources_) {
        TVLResourceFile* resource = entry.second;
        if (!resource || resource->GetCategory() != CATEGORY_TEXTURE || resource->GetLoadState() != LOAD_MADE) {
            continue;
        }
        ++surfaces;
        uint32_t t = 0, kinds[3] = {0, 0, 0};
        resource->GetMemoryUsage(t, kinds[0], kinds[1], kinds[2]);
        total += t;
        for (int i = 0; i < 3; ++i) {
            sums[i] += kinds[i];
            // A texture with memory in two kinds is counted in both, so the three counts need not
            // add up to surfaces.
            if (kinds[i] != 0) ++counts[i];
        }
        counted.push_back(resource);
    }
    auto clamp32 = [](uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX)); };
    totalBytes = clamp32(total);
    firstKb = clamp32(sums[0] / 1024);
    secondKb = clamp32(sums[1] / 1024);
    thirdKb = clamp32(sums[2] / 1024);
    if (!dump) return;

    LOG_MSG(MSG_WARNING) << "==================== TEX MEM DUMP ===================================";
    LOG_MSG(MSG_WARNING) << " Total surfaces " << surfaces;
    LOG_MSG(MSG_WARNING) << " Total memory " << total / 1024 << " kb (" << total / (1024 * 1024) << " MB";
    const char* kindNames[3] = {" Compressed textures [", " Uncompressed textures [", " Pallettized textures ["};
    const uint32_t kb[3] = {firstKb, secondKb, thirdKb};
    for (int i = 0; i < 3; ++i) {
        LOG_MSG(MSG_WARNING) << kindNames[i] << counts[i] << "]:" << kb[i] << " kb (" << kb[i] / 1024 << " MB";
    }
    // The table walk has no order; sort so the dump reads the same on every run.
    std::stable_sort(counted.begin(), counted.end(), [](const TVLResourceFile* a, const TVLResourceFile* b) {
        // Smallest first, with the name deciding between equal sizes.
        if (a->GetLoadedBytes() != b->GetLoadedBytes()) return a->GetLoadedBytes() < b->GetLoadedBytes();
        return a->GetName() < b->GetName();
    });
    for (const TVLResourceFile* resource : counted) {
        uint32_t width = 0, height = 0;
        resource->GetPictureSize(width, height);
        LOG_MSG(MSG_WARNING) << "IMG " << resource->GetName() << "[" << width << "x" << height << "], "
                             << resource->GetLoadedBytes() / 1024 << "kb";
    }
}

} // namespace res
