// The controller of the standard screens every game on the engine shares: the settings panel
// (volumes with their test sounds, gamma, check boxes), the quit prompt, the switch between full
// screen, window and borderless window, the profile screens and the language screen. It owns no
// screen: each one is a popup of the popup manager loaded from its .ui panel, and this object
// binds the panel's widgets by name and keeps them in step with the save store, the audio back
// end, the graphics object and the window handler. It never writes the save file; the save
// store's owner does at its own save points.
//
// The operations live in several files: game_settings.cpp (panel, volumes, gamma, quit prompt,
// Init), game_settings_window.cpp (window modes), game_settings_profiles.cpp (profile screens),
// game_settings_language.cpp (language screen).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/app_services.h"
#include "core/notify_event.h"
#include "ui/ui_widget.h"

class GameApp;
class GameRMS;
class WindowHandler;

namespace ui {
class UIScrollList;
}

namespace gameflow {

class UIPopup;

class GameSettings : public app::GameSettings {
public:
    // Popup names and panel files of the screens.
    static constexpr const char* kSettingsPopup = "Settings";
    static constexpr const char* kLanguagePopup = "language";
    static constexpr const char* kProfilePopup = "Profile";
    static constexpr const char* kCreateProfilePopup = "CreateProfile";
    static constexpr const char* kPromptPopup = "Prompt";
    static constexpr const char* kYesNoPopup = "Yesno";
    static constexpr const char* kPausePopup = "Pause";
    // The pause popup's buttons besides "Resume" (GetResumeButtonName).
    static constexpr const char* kPauseSettingsButton = "SETTINGS";
    static constexpr const char* kPauseQuitButton = "QUIT_GAME";
    static constexpr const char* kLanguageFile = "ui/language.ui";
    static constexpr const char* kProfileFile = "ui/profile.ui";
    static constexpr const char* kCreateProfileFile = "ui/createprofile.ui";
    static constexpr const char* kPromptFile = "ui/prompt.ui";
    static constexpr const char* kYesNoFile = "ui/yesno.ui";
    static constexpr const char* kPauseFile = "ui/pause.ui";
    static constexpr const char* kGameUIFile = "ui/gameui.ui";
    // Test sounds of the volume sliders.
    static constexpr const char* kSoundTest = "sound_test";
    static constexpr const char* kVoiceTest = "vo_test";

    // The application defaults to the one alive (GameApp::GetInstance) when none is given.
    explicit GameSettings(GameApp* application = nullptr);
    ~GameSettings() override;
    GameSettings(const GameSettings&) = delete;
    GameSettings& operator=(const GameSettings&) = delete;

    // ---- The application's view (app::GameSettings) ---------------------------------------------

    void Init() override;
    // The desktop turned while full screen: leave full screen through the settings panel's box.
    void ReapplyFullscreen() override { LeaveFullScreenForOrientation(); }
    // Alt+Enter: no widget, interactive.
    void ToggleFullScreen() override { ToggleFullScreen(nullptr, true); }
    bool IsPanelShowing() override;
    // SetupSettingsPanel on the "Settings" popup, not first.
    void FillSettingsPopup() override;

    // ---- Fixed answers that pick the variants of the screens ---------------------------------

    virtual bool OpensCreateWhenNoProfiles() { return true; }
    virtual bool ShowsCreditsButton() { return true; }
    virtual bool ProposesDefaultName() { return false; }
    virtual bool UsesNumberedDefaultName() { return false; }
    virtual bool FiltersNameInput() { return false; }
    virtual bool UsesLanguageImages() { return false; }
    virtual bool ManagesLanguageArrows() { return false; }
    virtual bool HidesLanguageButtonForOneLanguage() { return false; }
    virtual bool DisablesLanguageButtonForOneLanguage() { return false; }
    virtual bool FormatsDeleteConfirmation() { return false; }
    virtual bool MarksVolumeSliders() { return false; }
    virtual bool AsksBeforeStayingFullScreen() { return false; }
    virtual std::string GetLanguageTextTag() { return ""; }
    virtual std::string GetDefaultNameKey() { return "DEFAULT_NAME"; }
    virtual std::string GetWindowTitleArgument() { return ""; }
    // The store's limit.
    virtual int32_t GetMaxProfiles();
    virtual bool HidesProfileArrows() { return false; }
    virtual bool DisablesProfileArrows() { return false; }
    virtual bool MarksNameFields() { return false; }
    virtual std::string GetSettingsFile() { return "ui/settings.ui"; }
    virtual void OnSystemCursorChanged(bool /*systemCursor*/) {}
    virtual void OnFullScreenRestored() {}
    virtual bool UsesProfileScrollList() { return false; }
    virtual uint32_t GetCurrentLanguageColour() { return 0xFFFFFFFF; }
    virtual uint32_t GetOtherLanguageColour() { return 0xFF808080; }
    virtual std::string GetProfileEntryFormat() { return "ProfileEntry%i"; }
    virtual std::string GetProfileScrollListName() { return "profile_scrolllist"; }
    virtual std::string GetProfileEntryTintChild() { return ""; }
    virtual std::string GetProfileEntryTextChild() { return ""; }
    virtual uint32_t GetSelectedEntryColour() { return 0xFFFFFFFF; }
    virtual uint32_t GetEntryColour() { return 0xFFFFFFFF; }
    virtual uint32_t GetSelectedEntryTextColour() { return 0xFFFFFFFF; }
    virtual uint32_t GetEntryTextColour() { return 0xFF808080; }
    virtual std::string GetFullScreenCheckBoxName() { return "FULLSCREEN_ON"; }
    virtual std::string GetLanguageButtonName() { return "Language"; }
    virtual std::string GetCreditsButtonName() { return "Credits"; }
    virtual std::string GetResumeButtonName() { return "Resume"; }

    // ---- Settings panel (game_settings.cpp) ----------------------------------------------------

    // Shows "Settings" and refreshes it.
    void ShowSettings();
    // Refreshes every control; with first also stores the panel and binds the events.
    virtual void SetupSettingsPanel(UIPopup* popup, bool first);
    // Enabled: active and visible. Disabled: inactive, visible only when kept so, unchecked.
    virtual void SetCheckBox(ui::UIWidget* box, bool enabled, bool checked);
    // False for "NOTIFICATION_ON" and "borderless_window", true for every other box.
    virtual bool KeepsCheckBoxVisibleWhenDisabled(ui::UIWidget* box);

    virtual void OnSoundVolumeChanged(int32_t event, ui::UIWidget* widget);
    virtual void OnSoundSliderReleased(int32_t event, ui::UIWidget* widget);
    virtual void OnMusicSliderReleased(int32_t /*event*/, ui::UIWidget* /*widget*/) {}
    virtual void OnMusicVolumeChanged(int32_t event, ui::UIWidget* widget);
    virtual void OnVoiceSliderReleased(int32_t event, ui::UIWidget* widget);
    virtual void OnVoiceVolumeChanged(int32_t event, ui::UIWidget* widget);
    virtual void OnGammaSliderReleased(int32_t /*event*/, ui::UIWidget* /*widget*/) {}
    virtual void OnGammaChanged(int32_t event, ui::UIWidget* widget);

    // The volume boxes only show whether each volume is audible (above 5): checked when it is,
    // inactive and unchecked without audio. A click flips a box, so it is put back.
    void ShowAudible(ui::UIWidget* box, float volume);
    void RefreshVolumeBox(const std::string& name);
    void OnVolumeBoxClicked(int32_t event, ui::UIWidget* widget);

    // Check-box toggles: each stores the opposite of the stored value.
    void OnHintsToggled(int32_t event, ui::UIWidget* widget);
    void OnSystemCursorToggled(int32_t event, ui::UIWidget* widget);
    void OnNotificationsToggled(int32_t event, ui::UIWidget* widget);

    // The quit question; its yes closes the application window. False when no box opened.
    bool StartYesNoPrompt();
    // The window's close button: the quit question, unless a yes/no box is already up (a
    // second close must not stack boxes or take over another question's answers).
    bool OpenQuitPrompt() override;
    virtual void OnQuitConfirmed(int32_t event, ui::UIWidget* widget);

    // The pause popup's buttons: "Resume" closes it, "SETTINGS" shows the settings,
    // "QUIT_GAME" asks the quit question.
    void OnPauseResume(int32_t event, ui::UIWidget* widget);
    void OnPauseSettings(int32_t event, ui::UIWidget* widget);
    void OnPauseQuit(int32_t event, ui::UIWidget* widget);

    // ---- Window modes (game_settings_window.cpp) -----------------------------------------------

    virtual bool CanChangeWindowMode();
    bool CanToggleFullScreen() override;
    // Switches, or refuses and puts a check-box widget back to the real state.
    virtual void ToggleFullScreen(ui::UIWidget* widget, bool interactive);
    virtual void ToggleBorderlessWindow(int32_t event, ui::UIWidget* widget);
    // "FULLSCREEN_ON" clicked.
    void OnFullScreenCheckBox(int32_t event, ui::UIWidget* widget);
    void LeaveFullScreenForOrientation();
    // Fired with this object after every completed switch.
    num::NotifyEvent<GameSettings>& GetWindowModeEvent() { return windowModeEvent_; }

    // ---- Profile screens (game_settings_profiles.cpp) ------------------------------------------

    void ShowProfiles();
    virtual void SetupProfileList(UIPopup* popup, bool first);
    virtual void SetupProfileEntry(ui::UIWidget* row, int32_t index, bool bind);
    virtual void ShowSelectedProfileEntry(ui::UIWidget* row, int32_t index);
    virtual void ShowProfileEntry(ui::UIWidget* row, int32_t index);
    virtual void OnProfileEntryClicked(int32_t event, ui::UIWidget* row);
    void ScrollProfilesUp(int32_t event = 0, ui::UIWidget* widget = nullptr);
    void ScrollProfilesDown(int32_t event = 0, ui::UIWidget* widget = nullptr);
    void CloseProfileScreen(int32_t event = 0, ui::UIWidget* widget = nullptr);
    virtual void NewProfile(int32_t event = 0, ui::UIWidget* widget = nullptr);
    void ConfirmDeleteProfile(int32_t event = 0, ui::UIWidget* widget = nullptr);
    virtual void DeleteCurrentProfile(int32_t event = 0, ui::UIWidget* widget = nullptr);
    void DeleteProfileAt(int32_t index);
    virtual void SetupCreateProfile(UIPopup* popup, bool first);
    virtual void CreateProfile(int32_t event = 0, ui::UIWidget* widget = nullptr);
    virtual void CancelCreateProfile(int32_t event = 0, ui::UIWidget* widget = nullptr);

    // ---- Language screen (game_settings_language.cpp) ------------------------------------------

    virtual void SetupLanguageUI(UIPopup* popup, bool first, bool scrollToCurrent);
    virtual void OnLanguageChosen(int32_t event, ui::UIWidget* widget);
    void ShowLanguageScreen(int32_t event = 0, ui::UIWidget* widget = nullptr);
    void CloseLanguageScreen(int32_t event = 0, ui::UIWidget* widget = nullptr);
    void ScrollLanguagesUp(int32_t event = 0, ui::UIWidget* widget = nullptr);
    void ScrollLanguagesDown(int32_t event = 0, ui::UIWidget* widget = nullptr);

    // ---- State ---------------------------------------------------------------------------------

    ui::UIWidget* GetSettingsPanel() const { return settingsPanel_; }
    const std::vector<std::pair<std::string, ui::UIWidget*>>& GetLanguageMap() const { return languageMap_; }
    const std::string& GetLanguageTextKey() const { return languageTextKey_; }
    int32_t GetProfileRows() const { return profileRows_; }
    int32_t GetProfileOffset() const { return profileOffset_; }
    void SetProfileOffset(int32_t offset) { profileOffset_ = offset; }
    int32_t GetLanguageRows() const { return languageRows_; }
    int32_t GetLanguageOffset() const { return languageOffset_; }
    void SetLanguageOffset(int32_t offset) { languageOffset_ = offset; }
    ui::UIWidget* GetProfileArrowUp() const { return profileArrowUp_; }
    ui::UIWidget* GetProfileArrowDown() const { return profileArrowDown_; }
    bool IsSoundTestAvailable() const { return soundTestAvailable_; }
    bool IsVoiceTestAvailable() const { return voiceTestAvailable_; }
    bool IsSkippingWindowedCheck() const { return skipWindowedCheck_; }

protected:
    // A widget event bound to an operation of this object: Bind<&GameSettings::Op>().
    template <void (GameSettings::*Method)(int32_t, ui::UIWidget*)>
    ui::UIWidget::EventDelegate Bind()
    {
        return ui::UIWidget::EventDelegate{this, [](void* object, int32_t event, ui::UIWidget* widget) {
                                               (static_cast<GameSettings*>(object)->*Method)(event, widget);
                                           }};
    }

    // The application, its save store and its window handler; each may be null.
    GameApp* GetApplication() const;
    GameRMS* GetStore() const;
    WindowHandler* GetWindow() const;

    GameApp* application_ = nullptr;

    // Fields of the screens, in the order of the design.
    ui::UIWidget* settingsPanel_ = nullptr;
    std::vector<std::pair<std::string, ui::UIWidget*>> languageMap_;
    std::string languageTextKey_;
    int32_t profileRows_ = -1;
    int32_t profileOffset_ = 0;
    int32_t languageRows_ = -1;
    int32_t languageOffset_ = 0;
    ui::UIScrollList* profileScrollList_ = nullptr;
    ui::UIWidget* profileArrowUp_ = nullptr;
    ui::UIWidget* profileArrowDown_ = nullptr;
    num::NotifyEvent<GameSettings> windowModeEvent_;
    bool soundTestAvailable_ = false;
    bool voiceTestAvailable_ = false;
    bool skipWindowedCheck_ = false;
    // Music, sound and voice volumes before their box muted them.
    float unmutedVolumes_[3] = {};
};

} // namespace gameflow
