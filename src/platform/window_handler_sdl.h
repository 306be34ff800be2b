// The window handler over SDL2: one window, the event pump of each frame, focus, minimising,
// session lock and sleep, output modes, and the display modes of the desktop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/named_set.h"
#include "platform/frame_pacer.h"
#include "platform/system_functions.h"
#include "platform/window_handler.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

// The display the handler reads and switches. Fullscreen output covers the desktop; a
// resolution switch only changes the output mode that the picture is scaled to, so the
// desktop itself never changes.
class DisplayBackend {
public:
    struct Mode {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bits = 0;
        float refreshRate = 0.0f;
    };
    virtual ~DisplayBackend() = default;
    // The desktop as the system has it.
    virtual bool GetDesktopMode(Mode& mode) = 0;
    // The output mode in use: the desktop's unless a switch chose another.
    virtual bool GetCurrentMode(Mode& mode) = 0;
    // A display::DisplayChangeResult.
    virtual int32_t ChangeMode(uint32_t width, uint32_t height, uint32_t bits) = 0;
};

// The SDL display: modes of the first display; a switch accepts the desktop size and the
// sizes of the display's mode list.
class SDLDisplayBackend : public DisplayBackend {
public:
    bool GetDesktopMode(Mode& mode) override;
    bool GetCurrentMode(Mode& mode) override;
    int32_t ChangeMode(uint32_t width, uint32_t height, uint32_t bits) override;

private:
    bool switched_ = false;
    Mode current_;
};

// When the display server goes away (an X server stopped, a session ended), the window
// system ends the process from inside a frame, and the static destructors that run then meet
// half-torn game objects. The handler takes that over: the callback runs once (the game saves
// its store), the log is closed, then the process ends with success without running
// destructors.
using DisplayLostCallback = void (*)(void* context);
void SetDisplayLostCallback(DisplayLostCallback callback, void* context);
[[noreturn]] void OnDisplayConnectionLost();

class WindowHandlerSDL : public WindowHandler {
public:
    struct CursorData {
        SDL_Cursor* cursor = nullptr;
        std::string fileName;
    };
    // Loads a cursor file; null when it cannot. The cursor layer installs the real loader.
    using CursorLoader = SDL_Cursor* (*)(const std::string& fileName);

    // Null display: the SDL one.
    explicit WindowHandlerSDL(std::unique_ptr<DisplayBackend> display = nullptr);
    ~WindowHandlerSDL() override;

    const char* GetHandlerName() const override { return "SDL"; }
    bool InitWindow(const std::string& appName, const std::string& title, int32_t, int32_t, uint32_t clientWidth,
                    uint32_t clientHeight) override;
    bool InitGraphics() override;
    bool CloseWindow() override;
    bool Tick(float frameSeconds) override;
    void ReleaseDeviceObjects() override;
    bool OnGainFocus() override;
    bool OnLooseFocus() override;
    bool IdleSleep() override;
    void GetBorderSize(uint32_t& width, uint32_t& height) override;
    bool Minimize() override;
    bool Show() override;
    bool Restore() override;
    void SetFullscreen(uint32_t width, uint32_t height) override;
    void SetWindowed(uint32_t width, uint32_t height) override;
    void SwitchBorderlessWindow(bool borderless) override;
    bool IsBorderless() override { return borderless_; }
    std::string GetSystemLanguage() override;
    // The save folder; on failure the error box is shown once for the whole run, and the
    // fallback (an empty folder: the working folder) stays for the run.
    std::string GetSaveFolder() override;
    bool SetCursorByName(const std::string& fileName) override;
    bool GetCurrentDisplayMode(uint32_t& width, uint32_t& height, uint32_t& bits) override;
    bool SetResolution(uint32_t width, uint32_t height, uint32_t bits) override;
    bool RestoreResolution() override;
    bool DetectWidescreenMode() override;
    void GetScreenMargins(float& left, float& top, float& right, float& bottom) override;
    bool IsIdle() override;
    float GetRefreshRate() override;
    void SetTitle(const std::u16string& title) override;
    void SetCaption(const std::string& title) override;
    void OpenURL(const std::string& url) override;
    void ShowMessage(const std::u16string& caption, const std::u16string& text) override;
    std::string GetOSVersion() override;

    virtual bool OnFileDropped(const std::string& path) { return true; }
    virtual bool FitsWindowToDesktop() { return false; }
    virtual bool FitWindowToDesktop(int32_t& width, int32_t& height, uint32_t desktopWidth, uint32_t desktopHeight);
    virtual bool HandlesFocusLoss() { return !borderless_; }
    virtual void OnWindowSizeMoveStart();
    virtual void OnWindowSizeMoveEnd();
    virtual bool HasFocus() { return hasFocus_; }
    virtual bool AllowWideScreenModes() { return true; }
    virtual void OnQuitConfirmed(int32_t, int32_t) { CloseWindow(); }
    virtual void UpdateWindowOrientation();

    // One SDL event, as the pump hands it over; events of other windows are ignored.
    void HandleEvent(const SDL_Event& event);

    // System notices that SDL has no event for (session lock, sleep, monitor power-off).
    void OnSessionLock();
    void OnSessionUnlock();
    void OnSystemSuspend();
    void OnSystemResume();
    // The screen saver is always refused (false); monitor power-off is refused while the
    // application's fullscreen setting is on, else allowed (true).
    bool OnScreenSaverRequest();
    bool OnMonitorPowerOff();

    // The default audio output changed; safe from any thread. The next tick hands it on.
    void OnDefaultDeviceChanged(const std::string& deviceId);

    static void SetCursorLoader(CursorLoader loader);

    // Desktop full screen for a window: it first covers its display (place and size), so that
    // where the request is not carried out (no window manager, or one that ignores it) the
    // window does not keep its windowed size and place while SDL reports the display's size
    // for it, which would draw the frame off-centre and cut off. 0 on success, like SDL.
    static int EnterDesktopFullscreen(SDL_Window* window);

    // The single-instance lock on a folder (the one that holds the log), held while the
    // handler lives. Start-up takes it before the log is opened; InitWindow then does not ask
    // again.
    SystemFunctions::InstanceLock::Result AcquireInstanceLock(const std::string& folder);

    SDL_Window* GetWindow() const { return window_; }
    uint32_t GetWindowId() const { return windowId_; }
    bool IsOrientationChanged() const { return orientationChanged_; }
    bool IsInSizeMove() const { return inSizeMove_; }
    bool IsModeSwitchInProgress() const { return modeSwitch_; }
    // A full-screen or window request waits for its window event (at most a few frames).
    bool IsModeRequestPending() const { return modeRequestFrames_ > 0; }
    bool IsRestoreRetryActive() const { return restoreRetry_; }
    int32_t GetRestoreAttempts() const { return restoreAttempts_; }
    bool GetLastRestoreResult() const { return lastRestoreResult_; }
    bool IsRestorePendingAfterUnlock() const { return restorePendingAfterUnlock_; }
    bool IsRegainFocusOnInput() const { return regainFocusOnInput_; }
    uint32_t GetCapturedButtons() const { return capturedButtons_; }
    int32_t GetSavedScreenWidth() const { return savedScreenWidth_; }
    int32_t GetSavedScreenHeight() const { return savedScreenHeight_; }
    int32_t GetWindowRectWidth() const { return windowRight_ - windowLeft_; }
    int32_t GetWindowRectHeight() const { return windowBottom_ - windowTop_; }
    // The sleep between frames with focus (or without, when the application keeps it short).
    FramePacer& GetFramePacer() { return pacer_; }
    // The refresh rate of the display the window is on; 60 when unknown.
    double GetDisplayRefreshRate() const;

protected:
    void UpdateWindowRect();
    void UpdateWindowRect(int32_t width, int32_t height);
    bool CheckOrientation();
    void HandleCloseRequest();
    void HandleMouseMove(int32_t clientX, int32_t clientY);
    void HandleMouseButton(int32_t button, bool down);
    void ReleaseCapturedButtons();
    void ApplyOutputMode();
    // A window this program just showed asks for the input focus: with no window manager to
    // hand it over, it would otherwise never see a key or a click.
    void RequestInputFocus();

    std::unique_ptr<DisplayBackend> display_;
    SDL_Window* window_ = nullptr;
    uint32_t windowId_ = 0;
    bool videoStarted_ = false;
    int32_t windowRight_ = 0;
    int32_t windowBottom_ = 0;
    bool borderless_ = false;
    bool regainFocusOnInput_ = false;
    num::NamedSet<CursorData*> cursors_;
    bool modeSwitch_ = false;
    // Frames left to wait for the window event of the last mode request; 0 when none waits.
    int32_t modeRequestFrames_ = 0;
    bool windowCloseSeen_ = false;  // a window close came among this frame's events
    bool restorePendingAfterUnlock_ = false;
    bool restoreRetry_ = false;
    bool lastRestoreResult_ = true;
    float restoreTimer_ = 0.0f;
    int32_t restoreAttempts_ = 0;
    int32_t savedScreenWidth_ = 0;
    int32_t savedScreenHeight_ = 0;
    uint32_t capturedButtons_ = 0;
    bool inSizeMove_ = false;
    bool orientationChanged_ = false;
    // The window is the system's active window (focus events).
    bool windowActive_ = false;
    // The focus the system gave at the last tick (has-focus may be dropped on its own).
    bool systemFocus_ = false;
    std::atomic<bool> audioDeviceChanged_{false};
    std::mutex audioDeviceLock_;
    std::string newAudioDevice_;
    SystemFunctions::InstanceLock instanceLock_;
    FramePacer pacer_;
    bool instanceChecked_ = false;
    bool saveFolderFailed_ = false;
};
