#include "scene/scene_service.h"

namespace scene {

void SceneLayerService::ClearCutsceneCaches() {}
void SceneLayerService::ClearParticleCache() {}
void SceneLayerService::SetVertexAnimationScale(float, float) {}

}  // namespace scene
