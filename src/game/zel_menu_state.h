// The game's main menu: the standard menu panel over its background scene, plus the effect
// system. A click on the scene itself (not on the panel or another widget) plays the click
// sparkle there with a score number rising from it; the menu ticks the effects and draws their
// layers around the UI.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"
#include "gameflow/ui_state.h"

namespace gameflow {
class Achievements;
}
namespace hst {
class HSTFoldoutMenuMain;
}
namespace ui {
class UIWidget;
}
namespace vfx {
class VFXSnow;
class VFXSystem;
}

class ZELMenuState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "menu";
    // The click's sparkles with their sound, and the flash that opens over them.
    static constexpr const char* kClickEffect = "sparkle_click";
    static constexpr const char* kClickFlash = "sparkle_click_flash";
    // Points shown per click, and how far (screen heights) the number rises.
    static constexpr int32_t kClickPoints = 10;
    static constexpr float kScoreRise = 0.12f;

    // effects null: the process-wide effect system.
    ZELMenuState(camera::FbCamera* camera, const std::string& panelFile, vfx::VFXSystem* effects = nullptr);
    ~ZELMenuState() override;

    bool OnEnter() override;
    bool Update(float dt) override;
    bool OnExit() override;
    // Parts on the background layers.
    bool RenderBelowUI() override;
    // Parts on no layer and the numbers, then the UI layer.
    bool RenderAboveUI() override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    // Escape also closes the popup on top (the settings among them) as its close button does.
    void OnKeyDown(const input::KeyState& key) override;

    // The sparkle and the next score at the point; false (nothing played) over the UI.
    bool ClickScene(const math::Vec2& point);
    // Presses the close button of the popup the back key aims at; false when there is none to
    // press. Boxes that ask a question (yes/no, notice) wait for their answer.
    static bool PressTopPopupClose();
    int32_t GetScore() const { return score_; }
    vfx::VFXSystem& GetEffects() const;
    // Snow falling in gusts over the scene, behind the menu: a far and a near layer.
    vfx::VFXSnow& GetSnow() const { return *snow_; }

    // The menu panel's button that opens the options menu.
    static constexpr const char* kOptionsButton = "Options";
    // The options menu sliding in from the left, made through the configuration on first use.
    void OpenOptionsMenu(int32_t event = 0, ui::UIWidget* widget = nullptr);
    // Escape on the open options menu slides it out as its close button does; false when the
    // menu is not the box the back key aims at.
    bool CloseOptionsMenuOnBack();
    hst::HSTFoldoutMenuMain* GetOptionsMenu() const { return optionsMenu_.get(); }

    // The achievement timer that runs while the menu is the current screen, for the current
    // profile (a profile chosen or made in the menu takes it over).
    static constexpr const char* kMenuTimer = "menu_time";
    // Null: the application's.
    void SetAchievements(gameflow::Achievements* achievements) { achievements_ = achievements; }
    // The profile slot the menu timer runs for; -1 while it runs for none.
    int32_t GetTimerProfile() const { return timerProfile_; }

private:
    static void OnOptionsButton(void* object, int32_t event, ui::UIWidget* widget);
    gameflow::Achievements* FindAchievements() const;
    void KeepMenuTimer();
    void StopMenuTimer();

    vfx::VFXSystem* effects_;
    std::unique_ptr<vfx::VFXSnow> snow_;
    std::unique_ptr<hst::HSTFoldoutMenuMain> optionsMenu_;
    int32_t score_ = 0;
    gameflow::Achievements* achievements_ = nullptr;
    int32_t timerProfile_ = -1;
    bool entered_ = false;
};
