// The owner of every cutscene entry: holders ask for an entry by kind and cutscene name, tick
// and draw it while they show it, and give it back exactly once. Entries are never shared:
// a request gets an idle entry of the same file, restarted, or a newly loaded one. One cache
// per kind lives in a process-wide registry. Tests install recording caches through Install.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/factory.h"
#include "core/installable.h"
#include "core/math_vector.h"
#include "core/notify_event.h"
#include "cutscene/vfx_entry.h"

namespace cutscene {

// The kinds by name, compared without regard to case.
using VFXEntryFactory = num::MetaFactory0<VFXEntry>;
// Built on first use with the kinds the cutscene library knows.
VFXEntryFactory& GetVFXEntryFactory();

class VFXEntryCache : public num::Installable<VFXEntryCache> {
public:
    // The service form that Instance answers by default: it reaches the registry.
    VFXEntryCache() = default;
    // One kind's cache, created by the registry.
    explicit VFXEntryCache(std::string kind) : kind_(std::move(kind)) {}
    virtual ~VFXEntryCache();
    VFXEntryCache(const VFXEntryCache&) = delete;
    VFXEntryCache& operator=(const VFXEntryCache&) = delete;

    // An entry of its own for the holder; null for an empty name, a UI animation without render
    // targets, an unknown kind or a file that does not load.
    virtual VFXEntry* GetEntry(const std::string& kind, const std::string& name);
    // Gives an entry back; null is ignored.
    virtual void ReleaseEntry(VFXEntry* entry);

    // Deletes every entry of every kind, idle and in use, then every cache: no entry pointer
    // held anywhere stays valid.
    static void ClearAll();
    // Totals over all caches; answers the number of caches.
    static int32_t CountEntries(int32_t& idle, int32_t& inUse);
    // Fired with the entry when it is handed out and when it is given back.
    static num::NotifyEvent<VFXEntry>& EntryAcquired();
    static num::NotifyEvent<VFXEntry>& EntryReleased();

    // One kind's cache.
    VFXEntry* FindOrLoad(const std::string& name);
    VFXEntry* CreateEmpty();
    void Release(VFXEntry* entry);
    const std::string& GetKind() const { return kind_; }
    const std::vector<VFXEntry*>& GetInUse() const { return inUse_; }
    const std::vector<VFXEntry*>& GetIdle() const { return idle_; }

    // The file a name stands for: "cutscenes/" in front of a name without a folder, ".lua" after
    // one without an extension.
    static std::string PathFor(const std::string& name);

private:
    void DeleteEntries();

    std::string kind_;
    std::vector<VFXEntry*> inUse_;
    std::vector<VFXEntry*> idle_;
};

} // namespace cutscene
