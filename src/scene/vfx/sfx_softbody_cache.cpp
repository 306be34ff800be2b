#include "scene/vfx/sfx_softbody_cache.h"

namespace vfx {

SFXSoftbodyCache::~SFXSoftbodyCache() = default;

bool SFXSoftbodyCache::Load(const std::string& /*fileName*/)
{
    return false;
}

} // namespace vfx
