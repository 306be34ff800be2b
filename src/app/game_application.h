// The application object: the one object the main loop drives. It owns the window handler,
// the save store, the achievements, the settings, the main camera and an optional editor; it
// reads "config.ini", brings the engine up in a fixed order, runs one frame per Tick, can tear
// everything down and start again (reload), and shuts down in a fixed order. The game derives
// its own application from it and supplies the pure operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "core/state_holder.h"
#include "platform/window_handler.h"

class GameRMS;

namespace app {

// The shift of the whole 2D output when the window is smaller than the layout.
void GetPixelOffsets(int32_t& x, int32_t& y);
void SetPixelOffsets(int32_t x, int32_t y);

// The smallest windowed size the switch to windowed output accepts.
extern int32_t minWindowedWidth;
extern int32_t minWindowedHeight;

// Start-up warnings and their localisation keys.
enum AppWarning : int32_t {
    kWarningResolutionTooSmall = 0,
    kWarningPortraitNotSupported = 1,
    kWarningNoSound = 2,
    kWarningLowHardware = 3,
};
const char* GetWarningKey(int32_t code);
// "width x height": the window size the resolution warning names.
std::string FormatWindowSize(uint32_t width, uint32_t height);

// A language name that may become part of a file name or reach a script: lower-case letters,
// digits, "_" and "-", starting with a letter, at most 32 characters.
bool IsPlainLanguageName(const std::string& name);
// A language the language manager lists, or one whose lower-case form is a plain name.
bool IsUsableLanguageName(const std::string& name);

} // namespace app

class GameApp {
public:
    using ShutdownCallback = void (*)();
    // Listener events sent by Shutdown.
    static constexpr int32_t kEventShutdownStart = 2;
    static constexpr int32_t kEventShutdownEnd = 3;
    static constexpr int32_t kDefaultLoadingSteps = 1000;

    // Takes ownership of the window handler; the second argument is not used. Opens the log.
    GameApp(WindowHandler* window, int32_t unused, const std::string& logPath);
    virtual ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // The application alive now, or null.
    static GameApp* GetInstance();

    // ---- Virtual operations -----------------------------------------------------------------
    virtual bool Init();
    virtual bool Shutdown();
    // One frame; false ends the main loop.
    virtual bool Tick();
    // Tick for the main loop: memory running out during a frame ends the game with a message
    // box, and the shutdown that follows saves, instead of an abort.
    bool RunFrame();
    virtual void CallLoadingCallback();
    virtual bool CloseWindow();
    virtual bool ReleaseDeviceObjects();
    virtual void RequestReload();
    virtual bool IsExtendedEdition() { return false; }
    virtual bool IsGrandorEdition() { return false; }
    virtual bool IsSurveyBuild() { return false; }
    virtual bool KeepsFullscreenOnReset() { return false; }
    virtual bool HasDistroID() { return !distroId_.empty(); }
    virtual bool IsStreamingBuild() { return false; }
    virtual bool SaveOnShutdown() { return true; }
    // Saves the game's store when it is loaded and SaveOnShutdown allows.
    void SaveGameStore();
    virtual bool UsesAchievements() { return true; }
    virtual bool KeepsAchievements() { return false; }
    virtual void SetVersion(int32_t major, int32_t minor);
    virtual void UpdateWindowTitle(const std::string& fallbackKey);
    virtual std::string GetTitleKey() { return "GAME_TITLE"; }
    virtual void OnInitFonts() = 0;
    virtual void OnInitInput() = 0;
    virtual void InitConsole() = 0;
    virtual void StartGame() = 0;
    virtual std::string GetSaveFileName() = 0;
    virtual void MountArchives() = 0;
    virtual void ApplyPendingSettings();
    virtual void ShowWarnings();
    virtual bool DeferWarnings() { return false; }
    virtual bool WarnWhenNoSound() { return false; }
    virtual int32_t GetMinCpuSpeed() { return 0; }
    virtual void SaveIfDirty() {}
    virtual bool AllowsFullscreen() { return true; }
    virtual bool IsSmallScreen() { return false; }
    virtual bool AllowsAspectFallback() { return false; }
    virtual bool HasWindowBorder() { return true; }
    virtual bool SleepsWhenInactive() { return true; }
    // The game stretches its whole frame over the output itself (a scaled surface): the 2D
    // output then fills the window and has nothing to centre.
    virtual bool StretchesFrameOverOutput() { return false; }
    // The developer profile code is a setting ("CheatCode" in config.ini), not a constant in the
    // program; it only takes effect where cheats are enabled, which a normal build never is.
    virtual std::string GetCheatCode() { return GetConfigString("CheatCode", "ok_let_me_pass"); }
    virtual bool IsCheatProfile();
    virtual bool AreCheatsEnabled() { return false; }
    virtual std::string GetLanguageFile(const std::string& language) { return "localization/" + language + ".bin"; }
    virtual std::string GetDefaultLanguage() { return "english"; }
    virtual bool BuildsStandardMainMenu() { return true; }
    // The game-flow state of the main menu that the standard set-up binds and returns to.
    virtual std::string GetMainMenuStateName() { return "MainMenu"; }
    virtual std::string GetFontScript() { return "fonts/fonts.lua"; }
    virtual void ToggleFullscreen();
    virtual void OpenSettings();
    virtual void OnDeviceReset() {}
    virtual std::string GetMoreGamesPanel() { return "more_games"; }
    virtual bool GetMoreGamesSetupFlag() { return false; }
    virtual bool UsesMoreGamesSpriteList() { return true; }
    virtual bool LocalisesPaths() { return true; }
    virtual void LocalisePath(std::string& path);
    virtual bool OpenEditor(int32_t kind);
    virtual void CloseEditor();
    virtual bool IsQuitting();
    virtual bool UsesVersionTags() { return true; }
    virtual bool CheckVersionTags() { return UsesVersionTags(); }
    // Whether the panels the UI manager loads get the per-edition replacements.
    virtual bool AppliesEditionReplacements() { return true; }
    virtual std::string GetDistroScript() { return "distro/distro.lua"; }
    virtual void LoadConfig(const std::string& path);
    virtual bool InitGraphics();
    virtual void CreateAppData();
    virtual GameRMS* CreateGameRMS();
    // The store object CreateGameRMS configures; a game replaces it with its own kind.
    virtual GameRMS* NewGameRMS(const std::string& saveFolder, const std::string& saveFileName);
    virtual app::Achievements* CreateAchievements();
    virtual app::GameSettings* CreateGameSettings();
    virtual app::Editor* CreateEditor(int32_t kind) { return nullptr; }
    virtual std::string SetupLanguage();
    virtual void TearDownForReload();
    virtual void SetupMainMenu();
    virtual void BuildVersionTags();
    virtual bool OnQuitRequest(int32_t a, int32_t b) { return false; }
    // The window's close button asks first through the settings' quit question; false (the
    // window then closes at once) when there is no settings object or no box could be opened.
    virtual bool OpenQuitPrompt(const std::u16string& /*questionKey*/)
    {
        return settings_ && settings_->OpenQuitPrompt();
    }

    // ---- Configuration ----------------------------------------------------------------------
    // A key of the table "Config"; the default when the file, the table or the key is missing
    // or of another kind.
    std::string GetConfigString(const std::string& key, const std::string& def) const;
    int32_t GetConfigInt(const std::string& key, int32_t def) const;
    bool GetConfigBool(const std::string& key, bool def) const;

    // ---- Window set-up ----------------------------------------------------------------------
    bool SetupWindow();
    // Whether a window of the size (plus the border) fits the desktop; with the aspect
    // fall-back allowed a wide window may instead become 4:3 (fallback43 set).
    bool CanSupportWindowedMode(uint32_t width, uint32_t height, uint32_t desktopWidth, uint32_t desktopHeight,
                                bool& fallback43);
    void RefreshPixelOffsets(bool fullscreen);

    // ---- Warnings ---------------------------------------------------------------------------
    void AddWarning(int32_t code);
    const std::vector<int32_t>& GetPendingWarnings() const { return warnings_; }

    // ---- Shut-down callbacks and listeners --------------------------------------------------
    void AddShutdownCallback(ShutdownCallback callback, bool early);
    void RemoveShutdownCallback(ShutdownCallback callback);
    using Listener = std::function<void(int32_t event, int32_t value)>;
    // Listeners are removed by their owner.
    void AddListener(const void* owner, Listener listener);
    void RemoveListener(const void* owner);
    void NotifyListeners(int32_t event, int32_t value);

    // ---- Helpers for render loops outside the main tick --------------------------------------
    // Sleeps 100 ms and answers true while the window is suspended, or fullscreen without
    // focus or minimised.
    static bool SleepIfInactive();
    void WaitForFocus();
    static app::Editor* GetActiveEditor();

    // The loading screen's redraw; the user data is the application.
    static bool LoadingStep(void* application);

    // Tests: the seed every start draws its randoms from in place of the calendar time, so
    // that a run plays the same whenever it starts; 0 gives the calendar time back.
    static void SetRandomSeedForTests(uint32_t seed);

    // ---- State ------------------------------------------------------------------------------
    WindowHandler* GetWindow() const { return window_.get(); }
    app::Camera* GetCamera() const { return camera_.get(); }
    GameRMS* GetGameRMS() const { return gameRms_.get(); }
    app::GameSettings* GetSettings() const { return settings_.get(); }
    app::Achievements* GetAchievements() const { return achievements_.get(); }
    app::AppData* GetAppData() const { return appData_.get(); }
    app::Editor* GetEditor() const { return editor_.get(); }
    const script::StateHolder& GetConfiguration() const { return configuration_; }
    const std::string& GetSaveFile() const { return saveFileName_; }
    void SetSaveFile(const std::string& name) { saveFileName_ = name; }
    const std::string& GetDistroID() const { return distroId_; }
    bool IsFullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on) { fullscreen_ = on; }
    bool IsForcedToFullscreen() const { return forcedToFullscreen_; }
    bool IsPortraitRefused() const { return portraitRefused_; }
    bool IsInitialising() const { return initialising_; }
    bool IsStarted() const { return started_; }
    bool IsShuttingDown() const { return shuttingDown_; }
    bool IsReloadRequested() const { return reloadRequested_; }
    int32_t GetLoadingStepsDone() const { return loadingStepsDone_; }
    int32_t GetLoadingStepsExpected() const { return loadingStepsExpected_; }
    void SetLoadingStepsExpected(int32_t count) { loadingStepsExpected_ = count; }
    bool IsLoadingScreenSuppressed() const { return loadingScreenSuppressed_; }
    void SetLoadingScreenSuppressed(bool on) { loadingScreenSuppressed_ = on; }

protected:
    // The part of the loading step that runs for an application.
    void RunLoadingStep();
    bool SetupWindowFullscreenFallback();

    std::unique_ptr<app::Camera> camera_;
    std::unique_ptr<WindowHandler> window_;
    script::StateHolder configuration_;
    app::Widget* loadingPanel_ = nullptr;
    app::Widget* loadingBar_ = nullptr;
    int32_t loadingStepsDone_ = 0;
    int32_t loadingStepsExpected_ = kDefaultLoadingSteps;
    bool loadingScreenSuppressed_ = false;
    bool initialising_ = false;
    std::unique_ptr<app::Achievements> achievements_;
    std::unique_ptr<app::AppData> appData_;
    std::unique_ptr<GameRMS> gameRms_;
    std::unique_ptr<app::GameSettings> settings_;
    std::unique_ptr<app::Editor> editor_;
    std::string saveFileName_ = "qvp";
    std::string distroId_;
    bool fullscreen_ = false;
    bool forcedToFullscreen_ = false;
    bool portraitRefused_ = false;
    // The window size the desktop could not hold at start-up.
    uint32_t refusedWindowWidth_ = 0;
    uint32_t refusedWindowHeight_ = 0;
    std::vector<int32_t> warnings_;
    struct ShutdownEntry {
        ShutdownCallback callback;
        bool early;
    };
    std::vector<ShutdownEntry> shutdownCallbacks_;
    bool started_ = false;
    bool shuttingDown_ = false;
    bool reloadRequested_ = false;
    struct ListenerEntry {
        const void* owner;
        Listener listener;
    };
    std::vector<ListenerEntry> listeners_;

private:
    // What the window handler asks of the application and the layers above.
    class WindowLink : public AppCallbacks {
    public:
        explicit WindowLink(GameApp& application) : app_(application) {}
        bool SleepsWhenInactive() override { return app_.SleepsWhenInactive(); }
        bool IsFullscreenSetting() override { return app_.IsFullscreen(); }
        void ToggleFullscreen() override { app_.ToggleFullscreen(); }
        std::string GetDefaultLanguage() override { return app_.GetDefaultLanguage(); }
        std::string GetLanguageFile(const std::string& language) override { return app_.GetLanguageFile(language); }
        bool IsReloading() override { return app_.IsReloadRequested(); }
        bool OpenQuitPrompt(const std::u16string& questionKey) override { return app_.OpenQuitPrompt(questionKey); }
        bool CreateGraphics(WindowHandler& window) override;
        void SetScreenSize(uint32_t width, uint32_t height) override;
        void SetWindowSize(uint32_t width, uint32_t height) override;
        bool ResetDevice(uint32_t width, uint32_t height, bool fullscreen) override;
        bool IsDeviceReady() override;
        bool IsDeviceBusy() override;
        void MarkDeviceForReset() override;
        void ChooseFullscreenSize(uint32_t& width, uint32_t& height, bool wide, bool allowWideModes) override;
        void RefreshPixelOffsets(bool fullscreen) override { app_.RefreshPixelOffsets(fullscreen); }
        void ResetPixelOffsets(bool horizontal) override;
        void GetPixelOffsets(int32_t& x, int32_t& y) override { app::GetPixelOffsets(x, y); }
        float GetOffsetScale() override;
        bool ReapplyFullscreen() override;
        void SetVertexAnimationScale(float x, float y) override;
        void OnGainFocus() override
        {
            app::GameFlowService& flow = app::GetGameFlow();
            if (flow.ResumesAudioOnFocus()) app::GetAudio().OnFocusGained();
            flow.OnFocusGained();
        }
        void OnLoseFocus(bool fullscreen) override
        {
            app::GameFlowService& flow = app::GetGameFlow();
            if (flow.PausesAudioOnFocusLoss(fullscreen)) app::GetAudio().OnFocusLost();
            flow.OnFocusLost();
        }
        // Dragging or sizing the window pauses the audio like focus loss, when the screen agrees,
        // and its end resumes it like focus gain.
        void OnSizeMoveStart(bool fullscreen) override
        {
            if (app::GetGameFlow().PausesAudioOnFocusLoss(fullscreen)) app::GetAudio().OnFocusLost();
        }
        void OnSizeMoveEnd() override
        {
            if (app::GetGameFlow().ResumesAudioOnFocus()) app::GetAudio().OnFocusGained();
        }
        void OnAudioDeviceChanged(const std::string& deviceId) override { app::GetAudio().OnDefaultDeviceChanged(deviceId); }

    private:
        GameApp& app_;
    };

    std::unique_ptr<WindowLink> windowLink_;
    // Time of the previous loading frame's end; below 0 before the first.
    double lastLoadingFrameEnd_ = -1.0;
};
