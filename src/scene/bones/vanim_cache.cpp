#include "scene/bones/vanim_cache.h"

namespace bones {

VAnimCache::~VAnimCache() = default;

bool VAnimCache::IsLoaded() const
{
    return false;
}

} // namespace bones
