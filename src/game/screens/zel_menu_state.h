// The game's main menu, registered as "menu": the menu panel over its background scene with
// the bobbing logo, five twinkling sparkles, up to five profile buttons under a pulsing
// selector, the delete-profile button, the version line, Play and the main fold-out menu
// (settings, credits, language, quit).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "gameflow/ui_state.h"

namespace hst {
class HSTFoldoutMenuMain;
class HSTGameRMS;
class HSTProfileUI;
}
namespace ui {
class UIWidget;
}
namespace vfx {
class VFXSnow;
class VFXSystem;
}

class ZELMainMenuState : public gameflow::UIState {
public:
    static constexpr const char* kStateName = "menu";
    static constexpr const char* kPanelFile = "ui/main_menu.ui";
    static constexpr const char* kTransition = "fade";
    static constexpr const char* kMapState = "map";
    static constexpr const char* kVideoState = "video";
    static constexpr const char* kProfileState = "create_profile";
    static constexpr const char* kTrailer = "video/trailer.ogv";
    static constexpr const char* kMusic = "main_theme";
    static constexpr const char* kPlatform = "PC";
    // config.ini's key for the social-media page; empty (the default) leaves the button hidden.
    static constexpr const char* kSocialPageKey = "SocialPage";

    static constexpr const char* kPlayButton = "btn_play";
    static constexpr const char* kSettingsButton = "btn_settings";
    static constexpr const char* kSocialButton = "btn_facebook";
    static constexpr const char* kDeleteButton = "delete_profile";
    static constexpr const char* kSelector = "profile_selector";
    static constexpr const char* kLogo = "logo";
    static constexpr const char* kVersionLine = "versioninfo";
    // The player's name: the current profile's, typed here and kept in it.
    static constexpr const char* kNameField = "PlayerName";
    // The achievements' counter of clicks on the logo and their timer of time spent here.
    static constexpr const char* kClickCounter = "menu_clicks";
    static constexpr const char* kMenuTimer = "menu_time";
    static constexpr int32_t kProfileSlots = 5;
    static constexpr int32_t kSparkles = 5;
    static constexpr float kLogoPeriod = 4.0f;
    static constexpr float kLogoRise = 0.005f;
    static constexpr num::ColorARGB kCurrentTint = 0xFFFFFFFFu;
    static constexpr num::ColorARGB kOtherTint = 0xFFAFAFAFu;

    struct Sparkle {
        ui::UIWidget* widget = nullptr;
        float speed = 0.0f;  // cycles per second
        float phase = 0.0f;  // 0..1
        int32_t kind = 0;    // 0 fades, 1..3 tint red, green or blue
    };

    // effects null: the process-wide effect system.
    explicit ZELMainMenuState(camera::FbCamera* camera, vfx::VFXSystem* effects = nullptr);
    ~ZELMainMenuState() override;

    bool OnEnter() override;
    bool Update(float dt) override;
    // The fade behind the popups goes on while a transition runs.
    bool TransitionUpdate(float dt) override;
    bool OnExit() override;
    bool RenderBelowUI() override;
    bool RenderAboveUI() override;
    void OnKeyDown(const input::KeyState& key) override;

    // Binds the panel's widgets; false without the panel.
    bool SetupWidgets();
    // The profile buttons from the save store: every profile and one free slot.
    void RefreshProfileButtons(bool resetSelector);
    void Play();
    void OnProfileButton(int32_t event, ui::UIWidget* widget);
    // The name field shows the current profile's name (empty without a profile).
    void ShowPlayerName();
    // A name typed into the field, once the field is no longer being typed into, goes into the
    // current profile and is saved; a blank one gives way to the name kept. False while the
    // field is being typed into or nothing changed.
    bool KeepPlayerName();
    // A click on the logo (the panel plays its sound) counts for the achievements.
    void OnLogoClicked();
    // The yes/no question; on yes the current profile goes.
    void AskDeleteProfile();
    void DeleteCurrentProfile();
    void OpenProfileCreation();
    // The main fold-out menu, made through the configuration on first use.
    void OpenOptionsMenu();
    // Escape on the open fold-out slides it out as its close button does; false when it is not
    // the box the back key aims at.
    bool CloseOptionsMenuOnBack();
    // Presses the close button of the popup the back key aims at; false when there is none to
    // press. Boxes that ask a question (yes/no, notice) wait for their answer.
    static bool PressTopPopupClose();
    // Enter and Esc on the new-profile popup press its OK and Cancel buttons; false when the
    // popup is closed or the key is neither.
    bool PressProfileButton(int32_t keyCode);

    // The sparkle's colour (0xAARRGGBB) at its phase.
    static num::ColorARGB SparkleColour(const Sparkle& sparkle);
    // Alpha of the selector's pulse at its phase: 55..255.
    static int32_t SelectorAlpha(float phase);
    // Advances the pulse phase by dt and tints the widget; the profile popup shares it.
    static void PulseSelector(ui::UIWidget* selector, float& phase, float dt);
    static void RandomiseSparkle(Sparkle& sparkle);
    static std::string VersionText(bool cheats);

    // Where the menu asks to go (transition, state); the game flow's by default.
    using GoTo = std::function<void(const std::string&, const std::string&)>;
    void SetGoTo(const GoTo& goTo) { goTo_ = goTo; }
    void SetCheats(bool on) { cheatsForTests_ = on ? 1 : 0; }
    // Null (the default): the application's save store.
    void SetStore(hst::HSTGameRMS* store) { store_ = store; }
    hst::HSTGameRMS* Store() const;

    hst::HSTFoldoutMenuMain* GetOptionsMenu() const { return optionsMenu_.get(); }
    hst::HSTProfileUI* GetProfileUI() const { return profileUI_.get(); }
    ui::UIWidget* GetMenuPanel() const { return menuPanel_; }
    ui::UIWidget* GetProfileButton(int32_t i) const { return profileButtons_[i]; }
    // The normal-state picture last given to the button (the sprite forgets names it finds no
    // picture for).
    const std::string& GetProfileImage(int32_t i) const { return profileImages_[i]; }
    const Sparkle& GetSparkle(int32_t i) const { return sparkles_[i]; }
    float GetSelectorPhase() const { return selectorPhase_; }
    bool WasCovered() const { return popupWasOpen_; }
    const math::Vec2& GetLogoBase() const { return logoBase_; }
    vfx::VFXSystem& GetEffects() const;
    vfx::VFXSnow& GetSnow() const { return *snow_; }

private:
    static void OnWidget(void* object, int32_t event, ui::UIWidget* widget);
    void OnDeleteYes(int32_t event, ui::UIWidget* widget);
    void OnDeleteNo(int32_t, ui::UIWidget*) {}
    void Go(const std::string& state);
    bool AreCheatsOn() const;
    // A popup over the menu stops its sparkles and selector.
    bool IsCovered() const;
    void TickSparkles(float dt);
    void OpenSocialPage();
    // The menu's timer runs for the current profile while the menu is shown; Update follows a
    // change of profile.
    void StartMenuTimer();
    void StopMenuTimer();

    vfx::VFXSystem* effects_;
    std::unique_ptr<vfx::VFXSnow> snow_;
    std::unique_ptr<hst::HSTFoldoutMenuMain> optionsMenu_;
    std::unique_ptr<hst::HSTProfileUI> profileUI_;
    ui::UIWidget* menuPanel_ = nullptr;
    Sparkle sparkles_[kSparkles];
    ui::UIWidget* profileButtons_[kProfileSlots] = {};
    std::string profileImages_[kProfileSlots];
    ui::UIWidget* selector_ = nullptr;
    math::Vec2 selectorOffset_{0.0f, 0.0f};
    float selectorPhase_ = 0.0f;
    ui::UIWidget* deleteButton_ = nullptr;
    ui::UIWidget* nameField_ = nullptr;
    // What the field showed last of the profile's name.
    std::string shownName_;
    ui::UIWidget* logo_ = nullptr;
    math::Counter logoBob_{kLogoPeriod};
    math::Vec2 logoBase_{0.0f, 0.0f};
    bool popupWasOpen_ = false;
    // The profile slot the menu's timer runs for; -1 while it runs for none.
    int32_t timerSlot_ = -1;
    GoTo goTo_;
    // -1: the application's answer.
    int32_t cheatsForTests_ = -1;
    hst::HSTGameRMS* store_ = nullptr;
};
