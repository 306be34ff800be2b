// The process-wide vertex-animation cache: decodes an animation from the loaded packs on its
// first use and keeps it while holders count it. The default instance loads "vanim/mega.p2k"
// when first used; tests install their own through Install.
#pragma once

#include <string>
#include <vector>

#include "core/installable.h"
#include "core/named_set.h"

namespace bones {

struct VAnimData;
class VAnimFile;

class VAnimCache : public num::Installable<VAnimCache> {
public:
    static constexpr const char* kPackFile = "vanim/mega.p2k";
    // Packs built at run time go here, under the save folder.
    static constexpr const char* kCacheFolder = "cache";

    struct NoPack {};

    // Loads kPackFile, building it into the save folder's cache when it is missing.
    VAnimCache();
    // An empty cache (tests, tools).
    explicit VAnimCache(NoPack);
    virtual ~VAnimCache();
    VAnimCache(const VAnimCache&) = delete;
    VAnimCache& operator=(const VAnimCache&) = delete;

    // Whether any pack is in.
    virtual bool IsLoaded() const;

    // Loads a pack; when it is missing and build is set, builds it from the ".va1" files of its
    // folder into the save folder's cache and loads that.
    bool LoadMegaPak(const std::string& path, bool build);
    // Takes a loaded pack (owned); later packs win over earlier ones.
    void AddFile(VAnimFile* file);
    // The decoded animation, counted as one more holder; null when no pack knows the name.
    VAnimData* Get(const std::string& name);
    // The name of every animation of every pack, last loaded pack first.
    void GetNames(std::vector<std::string>& out) const;
    // Deletes every cached animation nobody holds.
    void FreeUnused();
    // The folder run-time packs are written to ("" without a save folder).
    static std::string GetCacheFolder();

    size_t GetCachedCount() const { return animations_.GetCount(); }
    size_t GetFileCount() const { return files_.size(); }

private:
    num::NamedSet<VAnimData*> animations_;
    std::vector<VAnimFile*> files_;
};

} // namespace bones
