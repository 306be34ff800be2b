#include "scene/vfx/sfx_softbody_cache.h"

namespace vfx {

namespace {

SFXSoftbodyCache* g_installedSoftbodyCache = nullptr;

} // namespace

SFXSoftbodyCache::~SFXSoftbodyCache() = default;

SFXSoftbodyCache& SFXSoftbodyCache::Instance()
{
    static SFXSoftbodyCache nullCache;
    return g_installedSoftbodyCache ? *g_installedSoftbodyCache : nullCache;
}

void SFXSoftbodyCache::Install(SFXSoftbodyCache* cache)
{
    g_installedSoftbodyCache = cache;
}

bool SFXSoftbodyCache::Load(const std::string& /*fileName*/)
{
    return false;
}

} // namespace vfx
