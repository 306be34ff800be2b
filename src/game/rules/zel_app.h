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

namespace ui {
class UIWidget;
}

// The game's window: its save folder is always "zel" under the maker's folder.
class ZELAppHandler : public WindowHandlerSDL {
public:
    using WindowHandlerSDL::WindowHandlerSDL;
    // With "ForceVSync" on, the device presents in step with the display from its next set-up.
    bool InitGraphics() override;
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
    // The version the menu, settings and credits would show; their "version" lines stay hidden.
    static constexpr const char* kVersion = "1.0.3";
    static constexpr const char* kVersionWidget = "version";
    // The save file's middle part when the configuration names none (or one that is refused).
    static constexpr const char* kDefaultSaveFile = "qvp";
    // The window's pointer: a file under "cursors/".
    static constexpr const char* kDefaultCursor = "cursor01.cur";
    // Mouse tuning: a long press after half a second held within 0.05 of the screen width, and
    // the longest gap of a double press. The hover delay keeps the mouse's own default.
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kHoldRadius = 0.05f;
    static constexpr float kDoublePressSeconds = 0.2f;
    // While the game runs full screen the display is kept from blanking this often (seconds).
    static constexpr float kKeepAwakeSeconds = 15.0f;
    // A screen that waits for the player (menu, map, achievements) and has had no key or mouse
    // input for this long draws at most this many frames a second when the display does not
    // hold frames back itself (no vertical sync, a software renderer): its animations stay
    // smooth, and the machine is not kept busy drawing them twice as often.
    static constexpr float kIdleCapAfterSeconds = 2.0f;
    static constexpr double kIdleFrameRate = 30.0;
    // The cap for the next frames (0 for none): the current state's name, whether a transition
    // runs, and whether input stayed away for kIdleCapAfterSeconds.
    static double ChooseFrameCap(const std::string& state, bool transition, bool idle);
    // The share of a large desktop the window takes on each side.
    static constexpr double kDesktopShare = 0.85;
    static constexpr float kMinScale = 0.2f;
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
    static constexpr const char* kPlayButton = "btn_play";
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

    // What the command line asks of the window.
    struct CommandLine {
        float scale = 1.0f;
        bool scaleGiven = false;
        uint32_t width = kDefaultWidth;
        uint32_t height = kDefaultHeight;
        bool explicitSize = false;
        bool autoPlayScale = false;
        // The resolution table's entry named, or empty.
        std::string resolutionName;
    };
    // Items "name[value]" separated by "," or "|": "Scale" (percent, at least 20), "w", "h",
    // "autoplayscale" or the name of a resolution entry; anything else is ignored. The sizes
    // start as the defaults given.
    static CommandLine ParseCommandLine(const std::string& text, uint32_t defaultWidth, uint32_t defaultHeight);
    // The logical window size: the desktop's on a desktop no larger than the default size on
    // either side (small set), else an explicit size unchanged, else 85% of the desktop, or the
    // default size when that is no larger than it on either side.
    static void ComputeWindowSize(uint32_t desktopWidth, uint32_t desktopHeight, uint32_t defaultWidth,
                                  uint32_t defaultHeight, const CommandLine& request, uint32_t& width, uint32_t& height,
                                  bool& smallScreen);
    // A "SaveFile" that keeps the save inside its folder: not empty once trimmed, no separators
    // and no "..".
    static bool IsUsableSaveFileName(const std::string& name);

    // Counts frame time while the game runs full screen; true each time a period is full.
    class KeepAwakeTimer {
    public:
        bool Tick(float dt, bool fullscreen);
        float GetElapsed() const { return elapsed_; }

    private:
        float elapsed_ = 0.0f;
    };
    // Tests: the display keep-awake call goes here instead of the system (null restores it).
    using KeepAwakeFunction = void (*)(uint32_t flags);
    static void SetKeepAwakeForTests(KeepAwakeFunction function);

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
    void SetVersion(int32_t major, int32_t minor) override;
    void SaveIfDirty() override;
    std::string GetMainMenuStateName() override;
    app::Achievements* CreateAchievements() override;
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
    // True only in a developer build (the ZEL_DEVELOPER CMake option), or in a test that asks.
    bool AreCheatsEnabled() override;
    // Tests: the developer tools of the applications made from now on (false restores the build's).
    static void SetCheatsForTests(bool on);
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

    // The art's reference canvas, the part of its height a wide screen must show, and the
    // least top margin (reference units) of a wide layout.
    static constexpr double kCanvasWidth = 2048.0;
    static constexpr double kCanvasHeight = 1536.0;
    static constexpr double kCanvasUsedHeight = 1446.0;
    static constexpr double kWideTopMargin = 88.0;
    // Wider than this (width over height) takes the wide layout.
    static constexpr double kWideAspect = 1.5;
    struct PlayLayout {
        bool wide = false;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        float scale = 1.0f;
        // Logged only: the wide layout's width left by the side panel and its centred offset.
        double uncoveredWidth = 0.0;
        float centredOffsetY = 0.0f;
    };
    // The play area from the screen's aspect: screen size in pixels, the logical window size,
    // and the share of the screen's width the side panel ("panel_gradient") covers.
    static PlayLayout ComputeAspectLayout(double screenWidth, double screenHeight, uint32_t windowWidth,
                                          uint32_t windowHeight, double gradient);
    ZELGallery* GetGallery() const { return gallery_.get(); }

    // L: the next installed language, its texts and fonts.
    void SwitchLanguage();

    // Builds the framework's data table at that place of its start-up order (the loading
    // screen's steps); after the last one the game's own tables, the pending settings and
    // InitGameSettings. False once all are done.
    bool PreloadGameData(size_t step);
    // Mouse tuning, the window's pointer, the states (LoadingFunc) and the silent sound.
    void InitGameSettings();
    // The panels the fade background serves, with whether they dim and close on Escape.
    static void RegisterFadePanels();
    // The single place where the game's own data tables are built, after the framework's.
    void LoadGameTables();
    // Registers the game's states by name, makes the settings and the menu.
    void LoadingFunc();
    bool IsForceVSync() const { return forceVSync_; }
    const KeepAwakeTimer& GetKeepAwakeTimer() const { return keepAwake_; }

    // A file the game cannot run without is missing or damaged: the player is told in a message
    // box naming it and the log, and the window closes (the program's result is kExitFailure).
    void ReportBrokenData(const std::string& file);
    bool HasBrokenData() const { return brokenData_; }
    // A data file's name as the player finds it on disk (absolute, under the data folder).
    static std::string DataFileOnDisk(const std::string& file);
    // The log the messages about broken data point to.
    std::string GetLogPath() const { return logPath_.empty() ? std::string("zel.log") : logPath_; }

private:
    class LanguageKey;

    void OnQuitYes(int32_t event, ui::UIWidget* widget);
    void OnQuitNo(int32_t event, ui::UIWidget* widget);
    // The menu opens the credits through a swirl of the menu picture.
    void OnCreditsButton(int32_t event, ui::UIWidget* widget);
    static void OnAchievementsButton(void* achievements, int32_t event, ui::UIWidget* widget);
    // The trophy room's extra button.
    static void OnExternalAchievementBtn(void* app, int32_t event, ui::UIWidget* widget);
    void SetupMenuWidgets();
    // The developer cheat panel's row that opens the widget gallery.
    void AddGalleryCheat();
    static void OnGalleryCheat(std::string& text, int32_t activate, void* application);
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
    KeepAwakeTimer keepAwake_;
    bool brokenData_ = false;
    std::string logPath_;
    std::unique_ptr<LanguageKey> languageKey_;
    std::unique_ptr<ZELSoundKeys> soundKeys_;
    std::unique_ptr<ZELMenuKeys> menuKeys_;
    std::unique_ptr<ZELGallery> gallery_;
};
