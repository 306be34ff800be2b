// The game's window handler and application object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/game_application.h"
#include "app/gl_graphics_service.h"
#include "audio/audio_service.h"
#include "gameflow/gameflow_service.h"
#include "platform/window_handler_sdl.h"
#include "scene/scene_service.h"
#include "text/console_painter.h"
#include "text/text_service.h"
#include "ui/ui_service.h"

class ZELGallery;
class ZELMenuKeys;
class ZELSoundKeys;

namespace hst {
class HSTProfileUI;
}
namespace ui {
class UIWidget;
}

// The game's window: its save folder is always "zel" under the maker's folder.
class ZELAppHandler : public WindowHandlerSDL {
public:
    using WindowHandlerSDL::WindowHandlerSDL;
    std::string GetGameFolderName() override { return "zel"; }
    // The close button asks first (the application's quit question).
    bool QuitNeedsConfirmation() override { return true; }
};

class ZELApp : public GameApp {
public:
    static constexpr uint32_t kDefaultWidth = 1366;
    static constexpr uint32_t kDefaultHeight = 768;
    // The face of the font made before the font list ("Default" until then) and its file.
    static constexpr const char* kDebugFace = "consola";
    static constexpr const char* kDebugFaceFile = "dejavusansmono";
    // The game's first screen.
    static constexpr const char* kLoadingState = "loading";
    // Seconds of a screen transition once the main menu stands.
    static constexpr float kMenuTransitionTime = 0.75f;
    // Panels and widgets of the menu the game adds to the standard one.
    static constexpr const char* kTipsPanel = "ui/tips.ui";
    // The panel whose gradient tells how much of a wide screen the play area leaves free.
    static constexpr const char* kPlayScreenPanel = "ui/gamescreen.ui";
    static constexpr const char* kPlayGradient = "panel_gradient";
    static constexpr const char* kMenuPanelName = "main_menu";
    // Widgets tagged so take player names: the name filter guards what they accept.
    static constexpr const char* kNameFilterTag = "NameFilter";
    // Play opens the map; the widget gallery opens on F2.
    static constexpr const char* kPlayButton = "Play";
    static constexpr const char* kPlayTransition = "fade";
    static constexpr const char* kCreditsButton = "Credits";
    static constexpr const char* kCreditsTransition = "swirl";
    // The menu's button of the language screen (a settings screen, so bound with the settings).
    static constexpr const char* kLanguageButton = "Language";
    static constexpr const char* kAchievementsButton = "ACHIEVEMENTS";
    static constexpr const char* kQuitPanel = "Yesno";
    // The configuration in the data folder: without it there is no game to start.
    static constexpr const char* kConfigFile = "config.ini";
    // The program's result when the game could not start or its data is broken.
    static constexpr int kExitFailure = 1;

    ZELApp(WindowHandler* window, const std::string& logPath);
    ~ZELApp() override;

    // Creates the application, sizes and opens the window, runs the main loop until the
    // window closes and shuts down. 0 after a normal run, kExitFailure when the game could not
    // start or stopped on broken data.
    // The command line is a list of items "name[value]" separated by "," or "|".
    static int CrossPlatformMain(WindowHandler* window, const std::string& title, const std::string& logPath,
                                 uint32_t defaultWidth, uint32_t defaultHeight, const std::string& commandLine);
    // The steps of CrossPlatformMain, for drivers that run the frames themselves. Launch makes
    // the application and opens its window (null when the window did not open); Start runs
    // Init (false: the game could not start); Finish shuts down and deletes the application and
    // gives the program's result. A missing or unreadable configuration ends Launch with a
    // message box naming it.
    static ZELApp* Launch(WindowHandler* window, const std::string& title, uint32_t defaultWidth,
                          uint32_t defaultHeight, const std::string& commandLine, const std::string& logPath);
    bool Start(const std::string& title);
    static int Finish(ZELApp* application, bool started);

    bool Tick() override;
    void OnInitFonts() override;
    // Alt+Enter: through the settings' checks; straight to the window only without settings.
    void ToggleFullscreen() override;
    void OnInitInput() override;
    void InitConsole() override;
    void StartGame() override;
    // A "Scale" item's surface follows the output's new size.
    void OnDeviceReset() override;
    // While a "Scale" item's surface exists (or waits to come back after a loss).
    bool StretchesFrameOverOutput() override;
    std::string GetSaveFileName() override;
    void MountArchives() override;
    GameRMS* CreateGameRMS() override;
    GameRMS* NewGameRMS(const std::string& saveFolder, const std::string& saveFileName) override;
    // The standard menu with the game's buttons on it; transitions get shorter from here on.
    void SetupMainMenu() override;
    // The menu's Quit asks first: the settings' quit question.
    bool OnQuitRequest(int32_t a, int32_t b) override;

    // A desktop no larger than the window starts full screen, unless the player has switched
    // full screen off in the settings (saved): a windowed choice stays windowed.
    bool IsSmallScreen() override;
    // The idle sleep stays short also without focus.
    bool SleepsWhenInactive() override { return false; }
    // True only in a developer build (the ZEL_DEVELOPER CMake option).
    bool AreCheatsEnabled() override;
    // The game's own menu is not there yet.
    bool BuildsStandardMainMenu() override { return true; }
    bool LocalisesPaths() override { return false; }
    bool AppliesEditionReplacements() override { return false; }

    bool IsStartingUp() const { return !gameStarted_; }
    uint32_t GetWindowWidth() const { return windowWidth_; }
    uint32_t GetWindowHeight() const { return windowHeight_; }
    // The size the frame is laid out at; differs from the window's with a "Scale" item.
    uint32_t GetLayoutWidth() const { return layoutWidth_; }
    uint32_t GetLayoutHeight() const { return layoutHeight_; }
    bool HasNoArchives() const { return noArchives_; }
    // The play area inside the window: offsets as fractions of the screen, scale in screen
    // pixels per unit of the 2048 x 1536 reference canvas.
    float GetPlayOffsetX() const { return playOffsetX_; }
    float GetPlayOffsetY() const { return playOffsetY_; }
    float GetPlayScale() const { return playScale_; }
    bool IsWideLayout() const { return wideLayout_; }
    bool IsAutoPlayScale() const { return autoPlayScale_; }
    // Picks the panel variants and the play area for the window: the resolution table's entry
    // for it, or, without an exact one, a layout from the screen's aspect ratio.
    void ReloadPlayspace();
    ZELGallery* GetGallery() const { return gallery_.get(); }

    // L: the next installed language, its texts and fonts.
    void SwitchLanguage();

    // Builds the framework's data table at that place of its start-up order (the loading
    // screen's steps). False once all are built.
    bool PreloadGameData(size_t step);

    // A file the game cannot run without is missing or damaged: the player is told in a message
    // box naming it and the log, and the window closes (the program's result is kExitFailure).
    void ReportBrokenData(const std::string& file);
    bool HasBrokenData() const { return brokenData_; }

private:
    class LanguageKey;

    void OnQuitYes(int32_t event, ui::UIWidget* widget);
    void OnQuitNo(int32_t event, ui::UIWidget* widget);
    // The menu opens the credits through a swirl of the menu picture.
    void OnCreditsButton(int32_t event, ui::UIWidget* widget);
    // Play opens the map, after the new-profile screen when there is no profile yet.
    void OnPlayButton(int32_t event, ui::UIWidget* widget);
    void OnProfileDone(int32_t event, ui::UIWidget* widget);
    static void OnAchievementsButton(void* achievements, int32_t event, ui::UIWidget* widget);
    // The trophy room's extra button.
    static void OnExternalAchievementBtn(void* app, int32_t event, ui::UIWidget* widget);
    void SetupMenuWidgets();
    // The scaled surface is stretched over the window's current size, and only it scales the
    // 2D output (the device's own 2D scale stays at 1).
    void FitScreenScaleToOutput();

    app::GLGraphicsService graphics_;
    audio::AudioLayerService audio_;
    ui::UIService ui_;
    lang::TextLayerService text_;
    ui::UILayerHost textHost_;
    lang::ConsolePainter consolePainter_;
    gameflow::GameFlowLayerService flow_;
    scene::SceneLayerService scene_;
    bool autoPlayScale_ = false;
    // The resolution table's entry named on the command line.
    std::string resolutionName_;
    float playOffsetX_ = 0.0f;
    float playOffsetY_ = 0.0f;
    float playScale_ = 1.0f;
    bool wideLayout_ = false;
    uint32_t windowWidth_ = kDefaultWidth;
    uint32_t windowHeight_ = kDefaultHeight;
    uint32_t layoutWidth_ = kDefaultWidth;
    uint32_t layoutHeight_ = kDefaultHeight;
    bool gameStarted_ = false;
    bool noArchives_ = true;
    // The packs MountArchives mounted, unmounted again when a reload mounts them anew.
    std::vector<std::string> mountedPacks_;
    bool forceVSync_ = true;
    bool smallScreen_ = false;
    bool brokenData_ = false;
    std::string logPath_;
    std::unique_ptr<LanguageKey> languageKey_;
    std::unique_ptr<ZELSoundKeys> soundKeys_;
    std::unique_ptr<ZELMenuKeys> menuKeys_;
    std::unique_ptr<ZELGallery> gallery_;
    std::unique_ptr<hst::HSTProfileUI> profileUI_;
};
