#include "game/zel_menu_state.h"

#include <vector>

#include "scene/background/bg_element.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/sfx_score.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"

namespace {

constexpr int32_t kMenuBackLayers = 2;  // "BG" then "BACK"
constexpr int32_t kMenuLeftButton = 0;

}  // namespace

ZELMenuState::ZELMenuState(camera::FbCamera* camera, const std::string& panelFile, vfx::VFXSystem* effects)
    : gameflow::UIState(camera, panelFile), effects_(effects)
{
}

vfx::VFXSystem& ZELMenuState::GetEffects() const { return effects_ ? *effects_ : vfx::VFXSystem::Instance(); }

bool ZELMenuState::Update(float dt)
{
    const bool result = gameflow::UIState::Update(dt);
    GetEffects().Tick(dt);
    return result;
}

bool ZELMenuState::OnExit()
{
    // Running sparkles and numbers belong to this visit of the menu.
    GetEffects().Reset();
    return gameflow::UIState::OnExit();
}

bool ZELMenuState::RenderBelowUI()
{
    GetEffects().RenderPass({0.0f, 0.0f}, 1.0f, kMenuBackLayers);
    return true;
}

bool ZELMenuState::RenderAboveUI()
{
    vfx::VFXSystem& effects = GetEffects();
    effects.RenderMain({0.0f, 0.0f}, 1.0f);
    effects.RenderUILayer({0.0f, 0.0f}, 1.0f);
    return true;
}

void ZELMenuState::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state)
{
    gameflow::UIState::OnMouseRelease(button, state);
    if (button.code == kMenuLeftButton) ClickScene(state.position);
}

bool ZELMenuState::ClickScene(const math::Vec2& point)
{
    if (ui::UIManager::Instance().IsOverDrawableUI(point)) return false;
    // A soft body under the click (the flag) jumps.
    background::BGScene& scene = GetScene();
    if (scene.GetZoom() > 0.0f) {
        std::vector<background::BGElement*> picked;
        scene.PickElements(point * (1.0f / scene.GetZoom()) + scene.GetScroll(), picked, true);
        for (background::BGElement* element : picked) {
            if (element->GetKind() == background::BGElement::kSoftbody) element->ElementHook();
        }
    }
    vfx::VFXSystem& effects = GetEffects();
    effects.PlayScale1(kClickEffect, point, 0.0f, false);
    effects.PlayScale1(kClickFlash, point, 0.0f, false);
    score_ += kClickPoints;
    if (vfx::NumberFXSet* numbers = effects.GetNumberSet()) {
        numbers->StartNumber(score_, point, {point.x, point.y - kScoreRise});
    }
    return true;
}
