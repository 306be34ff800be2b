/*
 * Each method passes one request straight on to the cutscene, particle or bone module; the service
 * declares no fields of its own.
 */
#include "scene/scene_service.h"

#include "cutscene/vfx_entry_cache.h"
#include "scene/bones/vanim_data.h"
#include "scene/part2d/part2d.h"

namespace scene {

void SceneLayerService::ClearCutsceneCaches()
{
    cutscene::VFXEntryCache::ClearAll();
}

void SceneLayerService::ClearParticleCache() { part2d::Part2DCache::Instance().Clear(); }

void SceneLayerService::SetVertexAnimationScale(float x, float y) { bones::SetContentScale({x, y}); }

}  // namespace scene
