// The platform window of the engine: everything the application and the game ask of the
// operating system's window, the desktop and the system. WindowHandlerSDL implements it.
#pragma once

#include <cstdint>
#include <string>

class WindowHandler;

// What the window handler needs of the layers above it (application, graphics, audio, game
// flow). The application implements it and hands it over with SetAppCallbacks; without one
// the handler runs on these neutral answers.
class AppCallbacks {
public:
    virtual ~AppCallbacks() = default;

    // ---- Application ----
    // Without focus the idle sleep takes the long interval only when this is true.
    virtual bool SleepsWhenInactive() { return true; }
    // The application's fullscreen setting: monitor power-off is refused while it is on.
    virtual bool IsFullscreenSetting() { return false; }
    // Alt+Enter.
    virtual void ToggleFullscreen() {}
    virtual std::string GetDefaultLanguage() { return "english"; }
    virtual std::string GetLanguageFile(const std::string& language) { return "localization/" + language + ".bin"; }
    virtual bool IsReloading() { return false; }
    // The quit question ("Yesno" popup with the key, "YES_TXT", "NO_TXT"); its yes calls
    // WindowHandler::OnQuitConfirmed. False when it could not be opened.
    virtual bool OpenQuitPrompt(const std::u16string& questionKey) { return false; }

    // ---- Focus: audio pause and resume, the current state's notices ----
    virtual void OnGainFocus() {}
    virtual void OnLoseFocus(bool fullscreen) {}
    virtual void OnSizeMoveStart(bool fullscreen) {}
    virtual void OnSizeMoveEnd() {}
    // On the main thread, from the handler's tick.
    virtual void OnAudioDeviceChanged(const std::string& deviceId) {}

    // ---- Graphics and the 2D layer ----
    // The window is made for OpenGL drawing; users without a renderer may do without.
    virtual bool WantsOpenGLWindow() { return true; }
    // Creates the graphics device for the window; true when it runs. No renderer at all also
    // counts as success: the frames are then not drawn.
    virtual bool CreateGraphics(WindowHandler& window) { return true; }
    // The screen size of the 2D layer and of the graphics object.
    virtual void SetScreenSize(uint32_t width, uint32_t height) {}
    // The window's client size for the 2D layer: at creation and after every resize.
    virtual void SetWindowSize(uint32_t width, uint32_t height) {}
    // Releases the device data, resets the device for the size and mode and rebuilds the
    // device data; false when the reset failed.
    virtual bool ResetDevice(uint32_t width, uint32_t height, bool fullscreen) { return true; }
    virtual bool IsDeviceReady() { return true; }
    // The device is creating its window or resetting. A lost device waiting for its reset is
    // not busy: focus loss still minimises and gives the desktop its mode back.
    virtual bool IsDeviceBusy() { return false; }
    // The device is reset before the next frame is drawn.
    virtual void MarkDeviceForReset() {}
    // The fullscreen size: the best wide-screen (wide = true) or 4:3 resolution.
    virtual void ChooseFullscreenSize(uint32_t& width, uint32_t& height, bool wide, bool allowWideModes) {}
    virtual void RefreshPixelOffsets(bool fullscreen) {}
    // Windowed output: the vertical offset is always reset, the horizontal one when asked.
    virtual void ResetPixelOffsets(bool horizontal) {}
    // The 2D pixel offsets and the graphics object's offset scale (mouse correction, margins).
    virtual void GetPixelOffsets(int32_t& x, int32_t& y) { x = y = 0; }
    virtual float GetOffsetScale() { return 1.0f; }
    // Fullscreen after an orientation change: mark the device for a reset and let the settings
    // apply fullscreen again; false when there is no settings object.
    virtual bool ReapplyFullscreen() { return false; }
    virtual void SetVertexAnimationScale(float x, float y) {}
};

class WindowHandler {
public:
    WindowHandler();
    virtual ~WindowHandler();
    WindowHandler(const WindowHandler&) = delete;
    WindowHandler& operator=(const WindowHandler&) = delete;

    // The handler alive now, or null.
    static WindowHandler* GetInstance();

    virtual const char* GetHandlerName() const { return "unknown"; }
    virtual bool InitWindow(const std::string& appName, const std::string& title, int32_t, int32_t,
                            uint32_t clientWidth, uint32_t clientHeight) = 0;
    virtual bool InitGraphics() = 0;
    virtual bool CloseWindow() = 0;
    virtual bool Tick(float frameSeconds) = 0;
    virtual bool OnFrameDrawn(int32_t) { return true; }
    virtual void ReleaseDeviceObjects() = 0;
    virtual bool OnGainFocus() = 0;
    virtual bool OnLooseFocus() = 0;
    virtual bool IdleSleep() = 0;
    virtual bool OnQuitDuringLoading() { return true; }
    virtual void RefreshTitle() { SetCaption(title_); }
    virtual void GetBorderSize(uint32_t& width, uint32_t& height) {}
    virtual bool Minimize() = 0;
    virtual bool Show() = 0;
    virtual bool Restore() { return Show(); }
    virtual void SetFullscreen(uint32_t width, uint32_t height) = 0;
    virtual void SetWindowed(uint32_t width, uint32_t height) = 0;
    virtual void SwitchBorderlessWindow(bool borderless) {}
    virtual bool AllowMultipleInstances() { return false; }
    virtual bool IsBorderless() { return false; }
    virtual bool SupportsOutputModes() { return true; }
    virtual std::string GetSystemLanguage() = 0;
    virtual std::string GetSaveFolder() = 0;
    virtual std::string GetCompanyName() { return "Quorvik"; }
    virtual std::string GetWallpaperFolder() { return {}; }
    // A name that could leave the data home (absolute, "..", empty levels) is refused.
    virtual void SetGameFolderName(const std::string& name);
    virtual bool SetCursorByName(const std::string& fileName) = 0;
    virtual std::string GetLanguageISO6391();
    virtual bool GetDesktopSize(uint32_t& width, uint32_t& height, uint32_t& bits);
    virtual bool GetCurrentDisplayMode(uint32_t& width, uint32_t& height, uint32_t& bits) = 0;
    virtual bool SetResolution(uint32_t width, uint32_t height, uint32_t bits) = 0;
    virtual bool RestoreResolution() = 0;
    virtual bool DetectWidescreenMode() = 0;
    virtual void GetScreenMargins(float& left, float& top, float& right, float& bottom);
    virtual bool IsIdle();
    virtual float GetRefreshRate() { return refreshRate_; }
    virtual void SetTitle(const std::u16string& title);
    virtual void SetCaption(const std::string& title);
    virtual uint32_t GetWindowedWidth() { return windowedWidth_; }
    virtual uint32_t GetWindowedHeight() { return windowedHeight_; }
    virtual void SetFixedWindowSize(uint32_t width, uint32_t height);
    virtual bool CanSwitchDisplayMode() { return true; }
    virtual bool SupportsSystemQueries() { return true; }
    // Both the keyboard and the mouse have been idle for longer than the seconds.
    virtual bool NoInputFor(float seconds);
    virtual void OpenURL(const std::string& url) {}
    virtual bool SetWallpaper(const std::string& imagePath, std::string* outPath) { return false; }
    virtual void ShowMessage(const std::u16string& caption, const std::u16string& text) {}
    virtual std::string GetOSVersion() { return "UNKNOWN"; }
    virtual std::u16string GetQuitPromptKey() { return u"QUIT_YES_NO"; }
    virtual std::string GetGameFolderName() { return gameFolderName_; }
    virtual bool QuitNeedsConfirmation() { return false; }

    // ---- Wiring ----
    void SetAppCallbacks(AppCallbacks* callbacks) { callbacks_ = callbacks; }
    AppCallbacks* GetAppCallbacks() const { return callbacks_; }

    // ---- State ----
    const std::string& GetApplicationName() const { return applicationName_; }
    const std::string& GetTitle() const { return title_; }
    uint32_t GetCurrentWidth() const { return currentWidth_; }
    uint32_t GetCurrentHeight() const { return currentHeight_; }
    void SetCurrentSize(uint32_t width, uint32_t height)
    {
        currentWidth_ = width;
        currentHeight_ = height;
    }
    uint32_t GetFixedWindowWidth() const { return fixedWindowWidth_; }
    uint32_t GetFixedWindowHeight() const { return fixedWindowHeight_; }
    bool HasFixedWindowSize() const { return fixedWindowWidth_ != 0 && fixedWindowHeight_ != 0; }
    float GetWindowScaleX() const { return windowScaleX_; }
    float GetWindowScaleY() const { return windowScaleY_; }
    int32_t GetWindowLeft() const { return windowLeft_; }
    int32_t GetWindowTop() const { return windowTop_; }
    bool IsBackgroundSleep() const { return backgroundSleep_; }
    bool IsClosing() const { return closing_; }
    bool IsFullscreen() const { return fullscreen_; }
    void SetFullscreenFlag(bool on) { fullscreen_ = on; }
    bool IsWideScreen() const { return wideScreen_; }
    bool IsNativeResolution() const { return nativeResolution_; }
    void SetNativeResolution(bool on) { nativeResolution_ = on; }
    bool IsDesktopResolutionChanged() const { return desktopResolutionChanged_; }
    bool IsAspectOutsideRange() const { return aspectOutsideRange_; }
    bool IsPortraitNow() const { return portraitNow_; }
    bool IsPortraitAtStartup() const { return portraitAtStartup_; }
    bool GetHasFocus() const { return hasFocus_; }
    bool IsMinimized() const { return minimized_; }
    bool IsSuspended() const { return suspended_; }
    float GetMouseX() const { return mouseX_; }
    float GetMouseY() const { return mouseY_; }
    int32_t GetMouseClientX() const { return mouseClientX_; }
    int32_t GetMouseClientY() const { return mouseClientY_; }
    bool IsMouseInside() const { return mouseInside_; }

protected:
    AppCallbacks& App();

    std::string gameFolderName_;
    std::string applicationName_;
    std::string title_;
    uint32_t currentWidth_ = 0;
    uint32_t currentHeight_ = 0;
    uint32_t windowedWidth_ = 0;
    uint32_t windowedHeight_ = 0;
    uint32_t desktopWidth_ = 0;
    uint32_t desktopHeight_ = 0;
    uint32_t desktopBits_ = 0;
    uint32_t fixedWindowWidth_ = 0;
    uint32_t fixedWindowHeight_ = 0;
    float windowScaleX_ = 1.0f;
    float windowScaleY_ = 1.0f;
    int32_t windowLeft_ = 0;
    int32_t windowTop_ = 0;
    bool backgroundSleep_ = false;
    bool closing_ = false;
    bool fullscreen_ = false;
    bool wideScreen_ = false;
    bool nativeResolution_ = false;
    bool desktopResolutionChanged_ = false;
    bool aspectOutsideRange_ = false;
    bool portraitNow_ = false;
    bool portraitAtStartup_ = false;
    bool hasFocus_ = false;
    bool minimized_ = false;
    bool suspended_ = false;
    float mouseX_ = 0.0f;
    float mouseY_ = 0.0f;
    int32_t mouseClientX_ = 0;
    int32_t mouseClientY_ = 0;
    bool mouseInside_ = true;
    float refreshRate_ = 60.0f;
    AppCallbacks* callbacks_ = nullptr;
};
