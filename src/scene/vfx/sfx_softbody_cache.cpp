#include "scene/vfx/sfx_softbody_cache.h"

#include "scene/vfx/sfx_softbody.h"

namespace vfx {

SFXSoftbodyCache::SFXSoftbodyCache() = default;
SFXSoftbodyCache::~SFXSoftbodyCache() = default;
bool SFXSoftbodyCache::Load(const std::string&) { return false; }
bool SFXSoftbodyCache::Apply(const std::string&, SFXSoftbody&) { return false; }
void SFXSoftbodyCache::Store(const std::string&, const SFXSoftbody&) {}
void SFXSoftbodyCache::Clear() { entries_.Clear(); }

} // namespace vfx
