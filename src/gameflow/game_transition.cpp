#include "gameflow/game_transition.h"

#include "gameflow/transition_manager.h"
#include "graphics/image_cache.h"
#include "scene/vfx/vfx_swirl_grid.h"

namespace gameflow {

float TransitionTime = 1.0f;

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t p = 2;
    while (p < value && p < 0x80000000u) p <<= 1;
    return p;
}

GameTransition::GameTransition(const std::string& kindName)
    : main_(TransitionTime * kMainShare), tail_(kTailLength), kindName_(kindName)
{
}

GameTransition::~GameTransition() = default;

void GameTransition::Update(float dt) { (void)dt; }
float GameTransition::GetProgress() const { return 0.0f; }
void GameTransition::SetHost(TransitionManager* host) { host_ = host; }
num::ColorARGB GameTransition::GetOpaqueColor() const
{
    return 0xFF000000u | (uint32_t(red_) << 16) | (uint32_t(green_) << 8) | blue_;
}
void GameTransition::Cut()
{
    main_.remaining = -1.0f;
    tail_.remaining = -1.0f;
}
void GameTransition::BindHostTexture() const {}
math::Vec2 GameTransition::GetUV1() const { return {}; }
math::Vec2 GameTransition::GetUV2() const { return {}; }

void GameTransitionFade::Draw() {}
GameTransitionFadeWhite::GameTransitionFadeWhite(const std::string& kindName) : GameTransitionFade(kindName) {}
void GameTransitionIris::Draw() {}
void GameTransitionRoll::Draw() {}
void GameTransitionGrid::Draw() {}
bool GameTransitionGrid::IsCellCovered(int32_t, int32_t) const { return false; }
bool GameTransitionCircle::IsCellCovered(int32_t, int32_t) const { return false; }
bool GameTransitionXWipe::IsCellCovered(int32_t, int32_t) const { return false; }

GameTransitionSwirl::GameTransitionSwirl(const std::string& kindName, bool allLayers)
    : GameTransition(kindName), allLayers_(allLayers)
{
}
GameTransitionSwirl::~GameTransitionSwirl() = default;
void GameTransitionSwirl::Draw() {}
void GameTransitionSwirl::Update(float dt) { GameTransition::Update(dt); }
void GameTransitionSwirl::Prepare() {}
void GameTransitionSwirl::ReleaseImage() {}

GameTransitionXFade::GameTransitionXFade(const std::string& kindName) : GameTransition(kindName) {}
GameTransitionXFade::~GameTransitionXFade() = default;
void GameTransitionXFade::Draw() {}
void GameTransitionXFade::Update(float dt) { GameTransition::Update(dt); }
float GameTransitionXFade::GetCaptureAlpha() const { return 1.0f; }
void GameTransitionXFade::ReleaseImage() {}

} // namespace gameflow
