// The scene layer's answer to what the application asks of the animation, particle and
// cutscene caches: clearing the particle pools and the cutscene caches when the device goes,
// and the factors by which vertex animations scale their geometry.
#pragma once

#include "app/app_services.h"

namespace scene {

class SceneLayerService : public app::SceneService {
public:
    void ClearCutsceneCaches() override;
    void ClearParticleCache() override;
    void SetVertexAnimationScale(float x, float y) override;
};

}  // namespace scene
