/*
 * Keeps a list of owned particle groups, while loading, emitting, ticking and drawing are left for
 * derived classes to override. Load reports failure without adding a group, so groups arrive only
 * through AddGroup, and Reset acts on whatever was added. The cache here answers every request
 * with null, which callers must accept.
 */
#include "scene/part2d.h"

#include "core/log.h"

namespace part2d {

Part2DGroup::~Part2DGroup() = default;

void Part2DGroup::SpawnParticle(const math::Vec2& position)
{
    (void)position;
    // With capacity 2, a third call leaves the count at 2.
    if (liveCount_ < capacity_) ++liveCount_;
}

Part2D::Part2D() = default;
Part2D::~Part2D() = default;

bool Part2D::Load(const std::string& fileName)
{
    // No particle files can be read yet: the system stays without groups.
    fileName_ = fileName;
    LOG_MSG(MSG_ERROR) << "Particle system not available: " << fileName;
    return false;
}

void Part2D::Generate(float dt, const math::Vec2& position, const math::Vec2& size, bool flag)
{
    (void)dt;
    (void)position;
    (void)size;
    (void)flag;
}

void Part2D::Tick(float dt)
{
    (void)dt;
}

void Part2D::Render(const math::Vec2& offset, float zoom, const math::Vec2& position, float scale)
{
    (void)offset;
    (void)zoom;
    (void)position;
    (void)scale;
}

Part2DGroup* Part2D::GetGroup(int32_t index) const
{
    if (index < 0 || index >= GetGroupCount()) return nullptr;
    return groups_[static_cast<size_t>(index)].get();
}

void Part2D::AddGroup(Part2DGroup* group)
{
    // The list deletes the group later, so one pointer must not be added twice.
    if (group) groups_.emplace_back(group);
}

void Part2D::Reset()
{
    for (auto& group : groups_) group->KillAll();
}

Part2DCache::~Part2DCache() = default;

Part2D* Part2DCache::Acquire(const std::string& fileName)
{
    (void)fileName;
    return nullptr;
}

void Part2DCache::Release(Part2D* instance)
{
    // The null cache lent nothing, so nothing comes back to it.
    (void)instance;
}

} // namespace part2d
