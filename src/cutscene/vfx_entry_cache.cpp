/*
 * Hands out cutscene entries by kind and name and takes them back for reuse. GetEntry picks the
 * cache of the kind, which either moves a matching entry from its idle list to its in-use list or
 * makes one through the factory and loads it. ReleaseEntry finds the cache again by the entry's
 * own type name, and the cache stops the entry and puts it back among the idle ones. The caches
 * and both events sit in one registry shared by the whole process, so a plain service object needs
 * no state of its own.
 */
#include "cutscene/vfx_entry_cache.h"

#include <algorithm>
#include <cmath>

#include "core/file_io.h"
#include "core/log.h"
#include "core/named_set.h"
#include "core/vfs.h"
#include "cutscene/particle_system.h"
#include "cutscene/vfx_p2d.h"
#include "cutscene/vfx_snow_layer.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/video.h"
#include "graphics/graphics.h"

namespace cutscene {

// ---- Kinds ---------------------------------------------------------------------------------------

namespace {

VFXEntry* CreateVideo()
{
    return new Video;
}

VFXEntry* CreateUICutscene()
{
    return new UICutscene;
}

// The set owns the caches, so clearing it deletes them. Both events serve all kinds together; a
// listener can tell the kinds apart by the entry's type name.
struct Registry {
    Registry() { caches.SetOwnsEntries(true); }
    num::NamedSet<VFXEntryCache*> caches;
    num::NotifyEvent<VFXEntry> acquired;
    num::NotifyEvent<VFXEntry> released;
};

// Never destroyed: entries hold sprites, particle systems and streams whose own services may
// already be gone when static objects are torn down at exit. ClearAll empties it.
Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// The lengths are compared first because std::equal gets no end for the second string. The casts
// keep characters above 127 from reaching tolower as negative values, which it does not accept.
bool EqualsNoCase(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// The lambda runs on the first call only, so the kinds are registered before a caller gets the
// factory. Like the registry, it is held by pointer and never deleted.
VFXEntryFactory& GetVFXEntryFactory()
{
    static VFXEntryFactory* factory = [] {
        auto* made = new VFXEntryFactory;
        made->Register("video", &CreateVideo);
        made->Register("PartCutscene", []() -> VFXEntry* { return new ParticleSystem; });
        made->Register("SnowVFX", []() -> VFXEntry* { return new VFXSnowLayer; });
        made->Register("P2DVFX", []() -> VFXEntry* { return new VFXP2D; });
        made->Register(kUIAnimKind, &CreateUICutscene);
        return made;
    }();
    return *factory;
}

// ---- The cache -----------------------------------------------------------------------------------

VFXEntryCache::~VFXEntryCache()
{
    DeleteEntries();
}

// Deletes entries in use as well as idle ones, so holders must have dropped their pointers. Both
// lists end up empty, which makes a second call do nothing.
void VFXEntryCache::DeleteEntries()
{
    for (VFXEntry* entry : idle_) {
        entry->ReleaseResources();
        delete entry;
    }
    idle_.clear();
    for (VFXEntry* entry : inUse_) {
        entry->ReleaseResources();
        delete entry;
    }
    inUse_.clear();
}

VFXEntry* VFXEntryCache::GetEntry(const std::string& kind, const std::string& name)
{
    if (name.empty()) return nullptr;
    if (EqualsNoCase(kind, kUIAnimKind)) {
        Graphics* graphics = Graphics::GetInstance();
        if (graphics == nullptr || !graphics->AreRenderTargetsEnabled()) return nullptr;
    }
    Registry& registry = GetRegistry();
    VFXEntryCache* cache = registry.caches.Find(kind);
    if (cache == nullptr) {
        cache = new VFXEntryCache(kind);
        // The cache is registered before the entry is looked up, so it stays for later requests
        // even when this one fails.
        registry.caches.Add(kind, cache);
    }
    VFXEntry* entry = cache->FindOrLoad(name);
    if (entry == nullptr) return nullptr;
    registry.acquired.Fire(entry);
    return entry;
}

void VFXEntryCache::ReleaseEntry(VFXEntry* entry)
{
    if (entry == nullptr) return;
    Registry& registry = GetRegistry();
    // The type name is read from the entry itself, so the entry must still be alive: one handed
    // out before ClearAll may not be given back after it.
    VFXEntryCache* cache = registry.caches.Find(entry->GetTypeName());
    if (cache == nullptr) return;
    // Listeners hear of the release before the entry is stopped and moved to the idle list.
    registry.released.Fire(entry);
    cache->Release(entry);
}

void VFXEntryCache::ClearAll()
{
    Registry& registry = GetRegistry();
    for (auto& pair : registry.caches) {
        // The destructor calls DeleteEntries again when the set is cleared, and finds empty lists.
        if (pair.second != nullptr) pair.second->DeleteEntries();
    }
    registry.caches.Clear();
}

int32_t VFXEntryCache::CountEntries(int32_t& idle, int32_t& inUse)
{
    idle = 0;
    inUse = 0;
    Registry& registry = GetRegistry();
    for (const auto& pair : registry.caches) {
        if (pair.second == nullptr) continue;
        idle += static_cast<int32_t>(pair.second->idle_.size());
        inUse += static_cast<int32_t>(pair.second->inUse_.size());
    }
    return static_cast<int32_t>(registry.caches.GetCount());
}

num::NotifyEvent<VFXEntry>& VFXEntryCache::EntryAcquired()
{
    return GetRegistry().acquired;
}

num::NotifyEvent<VFXEntry>& VFXEntryCache::EntryReleased()
{
    return GetRegistry().released;
}

// "intro" becomes "cutscenes/intro.lua", while "ui/intro" has a folder already and becomes
// "ui/intro.lua".
std::string VFXEntryCache::PathFor(const std::string& name)
{
    std::string path = name;
    if (util::GetExtensionLower(path).empty()) path += ".lua";
    if (path.find('/') == std::string::npos) path = "cutscenes/" + path;
    return path;
}

VFXEntry* VFXEntryCache::FindOrLoad(const std::string& name)
{
    const std::string path = PathFor(name);
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        VFXEntry* entry = *it;
        // Full paths are compared, so "intro" and "cutscenes/intro.lua" ask for the same file. The
        // comparison regards case.
        if (entry->GetName() != path) continue;
        entry->Restart();
        entry->ResetState();
        idle_.erase(it);
        inUse_.push_back(entry);
        return entry;
    }
    // Names come from data: they reach files only inside the data folder.
    if (!vfs::IsDataRelative(path)) {
        LOG_MSG(MSG_BADDATA) << "Refusing cutscene file outside the data folder: " << path;
        return nullptr;
    }
    VFXEntry* entry = CreateEmpty();
    if (entry == nullptr) {
        LOG_MSG(MSG_ERROR) << "Unable to create a VFX Entry of type " << kind_;
        return nullptr;
    }
    // The entry joins the in-use list only after a successful load, so a failed one can be deleted
    // here without leaving a pointer behind.
    if (!entry->Load(path)) {
        delete entry;
        return nullptr;
    }
    inUse_.push_back(entry);
    return entry;
}

VFXEntry* VFXEntryCache::CreateEmpty()
{
    return GetVFXEntryFactory().Create(kind_);
}

void VFXEntryCache::Release(VFXEntry* entry)
{
    auto found = std::find(inUse_.rbegin(), inUse_.rend(), entry);
    // Only an entry found in use moves: a second give-back would share one entry between two
    // holders and delete it twice.
    if (found == inUse_.rend()) {
        LOG_MSG(MSG_ERROR) << "Cutscene entry given back that is not in use: " << (entry ? entry->GetName() : "");
        return;
    }
    // The base of a reverse iterator lies one past its element. With A, B, C in use and B found,
    // found.base() points at C, and stepping on once more gives B, the one to erase.
    inUse_.erase(std::next(found).base());
    entry->Stop();
    idle_.push_back(entry);
}

} // namespace cutscene
