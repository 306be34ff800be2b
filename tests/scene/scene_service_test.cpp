// The scene layer's service to the application: the particle pools go with the device and the
// window handler's content scale reaches the vertex animations.
#include <gtest/gtest.h>

#include "app/app_services.h"
#include "scene/bones/vanim_data.h"
#include "scene/part2d/part2d.h"
#include "scene/scene_service.h"

namespace {

class SceneServiceCountingCache : public part2d::Part2DCache {
public:
    void Clear() override { ++clears; }
    int clears = 0;
};

TEST(SceneLayerService, ClearsTheParticleCacheAndPassesTheContentScaleOn)
{
    SceneServiceCountingCache cache;
    part2d::Part2DCache::Install(&cache);
    scene::SceneLayerService service;
    app::SetScene(&service);

    app::GetScene().ClearParticleCache();
    EXPECT_EQ(cache.clears, 1);
    app::GetScene().ClearCutsceneCaches();  // nothing held yet: must not touch the particles
    EXPECT_EQ(cache.clears, 1);

    app::GetScene().SetVertexAnimationScale(0.5f, 0.75f);
    EXPECT_FLOAT_EQ(bones::GetContentScale().x, 0.5f);
    EXPECT_FLOAT_EQ(bones::GetContentScale().y, 0.75f);

    app::GetScene().SetVertexAnimationScale(1.0f, 1.0f);
    app::SetScene(nullptr);
    part2d::Part2DCache::Install(nullptr);
}

}  // namespace
