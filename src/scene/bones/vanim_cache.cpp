/*
 * Hands out decoded vertex animations by name and counts their holders. A pack is read from the
 * data, or built in memory from its ".va1" sources when it cannot be loaded, and joins a list
 * searched from the newest end. Get decodes on a miss and stores the result under the name's hash;
 * FreeUnused later drops entries whose count is zero. Holders may outlive the cache, so its
 * destructor leaves them their animations.
 */
#include "scene/bones/vanim_cache.h"

#include <algorithm>
#include <filesystem>

#include "app/game_rms.h"
#include "core/file_io.h"
#include "core/log.h"
#include "core/vfs.h"
#include "scene/bones/vanim_data.h"

namespace bones {

VAnimCache::VAnimCache()
{
    // The cache keeps no log of duplicates: Get adds each name once.
    LoadMegaPak(kPackFile, true);
}

VAnimCache::VAnimCache(NoPack) {}

VAnimCache::~VAnimCache()
{
    // Held animations go to their holders (the process-wide cache may end before the UI that
    // plays them); the last holder deletes them.
    animations_.SetOwnsEntries(false);
    // With ownership off, the Clear below merely forgets the pointers, and this loop decides what
    // is deleted.
    for (auto& entry : animations_) {
        VAnimData* data = entry.second;
        if (!data) continue;
        if (data->refCount > 0) {
            data->orphaned = true;
        } else {
            delete data;
        }
    }
    animations_.Clear();
    for (VAnimFile* file : files_) delete file;
}

bool VAnimCache::IsLoaded() const { return !files_.empty(); }

std::string VAnimCache::GetCacheFolder()
{
    GameRMS* store = GameRMS::GetInstance();
    // The empty string makes LoadMegaPak skip writing a copy.
    if (!store || store->GetSaveFolder().empty()) return std::string();
    std::string folder = store->GetSaveFolder();
    util::EnsureTrailingSlash(folder);
    return folder + kCacheFolder + "/";
}

bool VAnimCache::LoadMegaPak(const std::string& path, bool build)
{
    if (!vfs::IsDataRelative(path)) {
        LOG_MSG(MSG_ERROR) << "Vertex animation pack refused, not a data path: " << path;
        return false;
    }
    if (vfs::VFS::GetInstance().FileExists(path)) {
        auto* file = new VAnimFile();
        if (file->Load(path)) {
            LOG_MSG(MSG_INIT) << "Loading Vertex Anim MegaPak " << path;
            files_.push_back(file);
            return true;
        }
        // A pack that exists but does not load falls through to the build as well.
        delete file;
    }
    if (!build) return false;

    // Built from the sources of the pack's folder; kept in memory, and a copy goes into the
    // save folder's cache, never beside the data.
    VAnimFile builder;
    std::vector<std::string> names;
    std::string folder = util::GetFolder(path);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    vfs::VFS::GetInstance().FindFiles(names, folder, "va1", true);
    // Sorting makes the pack's order independent of the order in which files are found, and lets
    // unique drop repeated names.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) builder.AddLua(name);
    std::vector<uint8_t> bytes;
    // Without sources this still gives a valid pack of no animations, which then counts as loaded.
    if (!builder.Write(bytes)) return false;
    const std::string cacheFolder = GetCacheFolder();
    if (!cacheFolder.empty()) {
        const std::string target = cacheFolder + path;
        util::MakePath(std::filesystem::path(target).parent_path().string());
        // A failed copy is just a warning, because the pack is loaded from memory below.
        if (!builder.Save(target)) LOG_MSG(MSG_WARNING) << "Vertex animation pack not cached at " << target;
    }
    builder.Clear();
    auto* file = new VAnimFile();
    if (!file->LoadFromMemory(bytes.data(), bytes.size(), path)) {
        delete file;
        return false;
    }
    LOG_MSG(MSG_INIT) << "Finished building Vertex Anim MegaPak " << path;
    files_.push_back(file);
    return true;
}

void VAnimCache::AddFile(VAnimFile* file)
{
    if (file) files_.push_back(file);
}

VAnimData* VAnimCache::Get(const std::string& name)
{
    const num::HashedName key(name);
    if (VAnimData* data = animations_.FindByKey(static_cast<uint32_t>(key.GetHash()))) {
        // The count sticks at 0xFFFF; wrapping to 0 would make a held animation look unused.
        if (data->refCount < 0xFFFF) ++data->refCount;
        return data;
    }
    if (key.IsEmpty()) return nullptr;
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        VAnimData* data = (*it)->GetAnimation(key);
        if (!data) continue;
        data->refCount = 1;
        // The frame count from the pack header is replaced by that of the longest object.
        data->frameCount = 0;
        for (VAnimObject& object : data->objects) {
            data->frameCount = std::max(data->frameCount, object.frameCount);
            object.ComputeBounds();
        }
        animations_.AddByKey(static_cast<uint32_t>(key.GetHash()), data);
        return data;
    }
    return nullptr;
}

// A name found in several packs appears once for each.
void VAnimCache::GetNames(std::vector<std::string>& out) const
{
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        for (const VAnimFile::AnimationHeader& header : (*it)->GetHeaders()) out.emplace_back(header.name);
    }
}

void VAnimCache::FreeUnused()
{
    // Keys are gathered first, as removing entries would disturb the loop over the set.
    std::vector<uint32_t> unused;
    for (const auto& entry : animations_) {
        if (entry.second && entry.second->refCount == 0) unused.push_back(entry.first);
    }
    for (uint32_t key : unused) animations_.RemoveByKey(key);
}

} // namespace bones
