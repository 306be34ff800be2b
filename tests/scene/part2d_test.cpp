// The particle-system stand-ins: group pools stop at their capacity, groups are found by index
// only inside the list, and the null cache lends nothing until a cache is installed.
#include <gtest/gtest.h>

#include <string>

#include "scene/part2d.h"

namespace {

TEST(Part2DTest, GroupPoolsStopAtTheirCapacity)
{
    const struct {
        int32_t capacity;
        int spawns;
        int32_t live;
    } cases[] = {{3, 2, 2}, {3, 3, 3}, {3, 4, 3}, {0, 1, 0}, {-2, 1, 0}};
    for (const auto& c : cases) {
        part2d::Part2DGroup group(c.capacity);
        for (int i = 0; i < c.spawns; ++i) group.SpawnParticle({0.5f, 0.5f});
        EXPECT_EQ(group.GetLiveCount(), c.live) << c.capacity << " " << c.spawns;
        group.KillAll();
        EXPECT_EQ(group.GetLiveCount(), 0);
    }
}

TEST(Part2DTest, GroupsByIndexAndReset)
{
    part2d::Part2D system;
    system.AddGroup(new part2d::Part2DGroup(2));
    system.AddGroup(nullptr);
    ASSERT_EQ(system.GetGroupCount(), 1);
    EXPECT_EQ(system.GetGroup(-1), nullptr);
    EXPECT_EQ(system.GetGroup(1), nullptr);
    ASSERT_NE(system.GetGroup(0), nullptr);
    system.GetGroup(0)->SpawnParticle({0.0f, 0.0f});
    system.Reset();
    EXPECT_EQ(system.GetGroup(0)->GetLiveCount(), 0);
}

class Part2DCountingCache : public part2d::Part2DCache {
public:
    part2d::Part2D* Acquire(const std::string& fileName) override
    {
        auto* system = new part2d::Part2D;
        system->SetFileName(fileName);
        return system;
    }
    void Release(part2d::Part2D* instance) override
    {
        ++released;
        delete instance;
    }
    int released = 0;
};

TEST(Part2DTest, NullCacheLendsNothingUntilOneIsInstalled)
{
    EXPECT_EQ(part2d::Part2DCache::Instance().Acquire("sparkle.p2d"), nullptr);
    part2d::Part2DCache::Instance().Release(nullptr);

    Part2DCountingCache cache;
    part2d::Part2DCache::Install(&cache);
    part2d::Part2D* system = part2d::Part2DCache::Instance().Acquire("sparkle.p2d");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetFileName(), "sparkle.p2d");
    part2d::Part2DCache::Instance().Release(system);
    EXPECT_EQ(cache.released, 1);
    part2d::Part2DCache::Install(nullptr);
    EXPECT_EQ(part2d::Part2DCache::Instance().Acquire("sparkle.p2d"), nullptr);
}

} // namespace
