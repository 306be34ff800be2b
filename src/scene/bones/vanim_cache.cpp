#include "scene/bones/vanim_cache.h"

#include "scene/bones/vanim_data.h"

namespace bones {

VAnimCache::VAnimCache() = default;
VAnimCache::VAnimCache(NoPack) {}
VAnimCache::~VAnimCache()
{
    for (VAnimFile* file : files_) delete file;
}
bool VAnimCache::IsLoaded() const { return !files_.empty(); }
bool VAnimCache::LoadMegaPak(const std::string&, bool) { return false; }
void VAnimCache::AddFile(VAnimFile* file) { files_.push_back(file); }
VAnimData* VAnimCache::Get(const std::string&) { return nullptr; }
void VAnimCache::GetNames(std::vector<std::string>&) const {}
void VAnimCache::FreeUnused() {}
std::string VAnimCache::GetCacheFolder() { return std::string(); }

} // namespace bones
