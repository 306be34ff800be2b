#include "game/zel_menu_state.h"

#include <vector>

#include "app/game_application.h"
#include "core/string_utils.h"
#include "game/zel_keys.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "platform/key_codes.h"
#include "gameflow/screens/achievements.h"
#include "hst/hst_config.h"
#include "hst/hst_foldout_menu.h"
#include "scene/background/bg_element.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/sfx_score.h"
#include "scene/vfx/vfx_snow.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_manager.h"

namespace {

constexpr int32_t kMenuBackLayers = 2;  // "BG" then "BACK"
constexpr int32_t kMenuLeftButton = 0;
// The snow: slow flakes, a far dim layer and a near bright one, in a light breeze to the right.
constexpr const char* kMenuSnowFlake = "effects/snowflake.png";
constexpr float kMenuSnowSpeed = 0.12f;
constexpr float kMenuSnowGustShare = 0.35f;

}  // namespace

ZELMenuState::ZELMenuState(camera::FbCamera* camera, const std::string& panelFile, vfx::VFXSystem* effects)
    : gameflow::UIState(camera, panelFile), effects_(effects), snow_(std::make_unique<vfx::VFXSnow>())
{
    snow_->SetSpeed(kMenuSnowSpeed);
    snow_->wind.randomShare = kMenuSnowGustShare;
    snow_->wind.SetDirection({0.06f, 0.0f});
    snow_->AddLayer(kMenuSnowFlake, 45, {0.3f, 0.55f});
    snow_->AddLayer(kMenuSnowFlake, 18, {0.75f, 1.0f});
}

ZELMenuState::~ZELMenuState() = default;

vfx::VFXSystem& ZELMenuState::GetEffects() const { return effects_ ? *effects_ : vfx::VFXSystem::Instance(); }

bool ZELMenuState::OnEnter()
{
    const bool result = gameflow::UIState::OnEnter();
    // Left while the game shut down: the sets come back now that the device stands.
    if (!GetEffects().GetNumberSet()) GetEffects().Init();
    entered_ = true;
    KeepMenuTimer();
    if (ui::UIWidget* options = GetWidget(kOptionsButton)) {
        options->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ZELMenuState::OnOptionsButton);
    }
    return result;
}

void ZELMenuState::OnOptionsButton(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<ZELMenuState*>(object)->OpenOptionsMenu(event, widget);
}

bool ZELMenuState::Update(float dt)
{
    KeepMenuTimer();
    const bool result = gameflow::UIState::Update(dt);
    if (optionsMenu_) optionsMenu_->Update(dt);
    GetEffects().Tick(dt);
    if (!IsSceneOff()) snow_->Tick(dt);
    return result;
}

void ZELMenuState::OpenOptionsMenu(int32_t, ui::UIWidget*)
{
    if (!optionsMenu_) optionsMenu_.reset(hst::HSTConfig::Instance().CreateFoldoutMenuMain());
    if (optionsMenu_ && !optionsMenu_->IsOpen()) optionsMenu_->Show();
}

bool ZELMenuState::CloseOptionsMenuOnBack()
{
    if (!optionsMenu_ || !optionsMenu_->IsOpen() || zel::IsTyping()) return false;
    gameflow::UIPopup* target = nullptr;
    gameflow::UIPopupManager::Instance().HandleBackKey(true, &target, false);
    // A question over the menu (quit?) waits for its answer.
    if (!target || target != optionsMenu_->GetPanel()) return false;
    if (!optionsMenu_->IsCollapsing()) optionsMenu_->OnClose(0, nullptr);
    return true;
}

bool ZELMenuState::OnExit()
{
    StopMenuTimer();
    entered_ = false;
    // Running sparkles and numbers belong to this visit of the menu. While the game shuts down
    // (the window and its context may be gone) nothing is loaded again.
    GameApp* application = GameApp::GetInstance();
    if (application && application->IsQuitting()) {
        GetEffects().Clear();
    } else {
        GetEffects().Reset();
    }
    return gameflow::UIState::OnExit();
}

bool ZELMenuState::RenderBelowUI()
{
    GetEffects().RenderPass({0.0f, 0.0f}, 1.0f, kMenuBackLayers);
    if (!IsSceneOff()) snow_->Render(GetScene().GetScroll(), GetScene().GetZoom());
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

void ZELMenuState::OnKeyDown(const input::KeyState& key)
{
    // The base only takes the back key from the popups without closing them.
    gameflow::UIState::OnKeyDown(key);
    // The options menu's close button has a name of its own and slides the menu out.
    if (key.code == input::vk::Escape && !CloseOptionsMenuOnBack()) PressTopPopupClose();
}

bool ZELMenuState::PressTopPopupClose()
{
    if (zel::IsTyping()) return false;
    gameflow::UIPopup* target = nullptr;
    // The back key's own choice: the top popup that may close on it, not busy, no widget
    // holding the mouse.
    gameflow::UIPopupManager::Instance().HandleBackKey(true, &target, false);
    if (!target || !target->IsShown()) return false;
    const std::string& name = target->GetName();
    if (num::EqualsNoCase(name, gameflow::popup_widgets::kYesNoPanel) ||
        num::EqualsNoCase(name, gameflow::popup_widgets::kPromptPanel)) {
        return false;
    }
    const std::string& close = target->GetCloseButtonName();
    ui::UIWidget* button = close.empty() ? nullptr : target->GetWidget(close);
    if (!button || !button->IsActiveAndVisibleInTree()) return false;
    return button->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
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

gameflow::Achievements* ZELMenuState::FindAchievements() const
{
    if (achievements_) return achievements_;
    GameApp* application = GameApp::GetInstance();
    return application ? dynamic_cast<gameflow::Achievements*>(application->GetAchievements()) : nullptr;
}

void ZELMenuState::KeepMenuTimer()
{
    if (!entered_) return;
    gameflow::Achievements* achievements = FindAchievements();
    if (!achievements) return;
    const int32_t profile = gameflow::Achievements::GetCurrentProfileSlot();
    if (profile == timerProfile_) return;
    // Another profile became current while the menu stands: its timer runs from now on.
    StopMenuTimer();
    if (achievements->StartTimer(kMenuTimer, profile)) timerProfile_ = profile;
}

void ZELMenuState::StopMenuTimer()
{
    if (timerProfile_ < 0) return;
    if (gameflow::Achievements* achievements = FindAchievements()) achievements->StopTimer(kMenuTimer, timerProfile_);
    timerProfile_ = -1;
}
