#include "scene/bones/vanim_cache.h"

namespace bones {

namespace {

VAnimCache* g_installedVAnimCache = nullptr;

} // namespace

VAnimCache::~VAnimCache() = default;

VAnimCache& VAnimCache::Instance()
{
    static VAnimCache nullCache;
    return g_installedVAnimCache ? *g_installedVAnimCache : nullCache;
}

void VAnimCache::Install(VAnimCache* cache)
{
    g_installedVAnimCache = cache;
}

bool VAnimCache::IsLoaded() const
{
    return false;
}

} // namespace bones
