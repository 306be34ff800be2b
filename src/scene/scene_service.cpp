#include "scene/scene_service.h"

#include "scene/bones/vanim_data.h"
#include "scene/part2d/part2d.h"

namespace scene {

void SceneLayerService::ClearCutsceneCaches()
{
    // The cutscene caches lend entries that load on demand and keep nothing the device owns;
    // there is nothing to drop until the cutscene layer keeps device data of its own.
}

void SceneLayerService::ClearParticleCache() { part2d::Part2DCache::Instance().Clear(); }

void SceneLayerService::SetVertexAnimationScale(float x, float y) { bones::SetContentScale({x, y}); }

}  // namespace scene
