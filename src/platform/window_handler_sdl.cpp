/*
 * Runs the game's window on SDL: it creates the window, turns SDL events into keyboard, mouse and
 * focus calls, and switches between windowed and fullscreen output. InitWindow comes first, then
 * InitGraphics; after that Tick drains the event queue once a frame and acts on what the events
 * left in the state flags. Focus is decided in Tick from windowActive_, minimized_ and suspended_,
 * while hasFocus_ is what the input code obeys. Mode changes go through SetFullscreen or
 * SetWindowed, which reshape the window and then reset the graphics device. Display modes are
 * asked of a replaceable backend, and the upper layers are reached through App().
 */
#include "platform/window_handler_sdl.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/file_io.h"
#include "core/log.h"
#include "core/quit_request.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/window_resolution.h"

namespace {

// Shared by the handlers of the process. Without a loader SetCursorByName still succeeds but
// leaves the cursor as it is.
WindowHandlerSDL::CursorLoader g_cursorLoader = nullptr;
// The function keys have consecutive codes, so F1 plus 3 is F4.
constexpr int32_t kKeyF4 = input::vk::F1 + 3;

uint32_t BitsOf(uint32_t format)
{
    // Counts storage rather than colour bits: a 24-bit colour format kept in 4 bytes gives 32.
    // Formats smaller than a byte per pixel report 0 bytes, and for those the true bit count is
    // used.
    const uint32_t bytes = SDL_BYTESPERPIXEL(format);
    return bytes ? bytes * 8 : SDL_BITSPERPIXEL(format);
}

DisplayLostCallback g_displayLost = nullptr;
void* g_displayLostContext = nullptr;

int DisplayIOError(void*)
{
    // Has no return statement because OnDisplayConnectionLost ends the process. Returning to Xlib
    // would make it call exit() itself.
    OnDisplayConnectionLost();
}

// SDL opens the X library itself and leaves its fatal-error handler as it is, which calls
// exit(). The library is already loaded when the x11 driver runs; it is not loaded here.
void TakeOverDisplayErrors()
{
    // Other drivers have no Xlib connection to lose. The driver name is null until the video
    // subsystem runs, so this must follow a successful SDL_InitSubSystem.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using IOErrorHandler = int (*)(void*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    // The handler is installed in the library SDL already uses. The dlclose below gives back just
    // the reference taken by dlopen, so the library stays loaded.
    if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(&DisplayIOError);
    dlclose(x11);
}

// Drivers without a window manager never report focus; a shown window is the active one.
bool DriverReportsFocus()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // With no driver at all the answer is true, so no window is taken as active merely for being
    // shown.
    return !driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

// The window an event belongs to, 0 when it names none.
uint32_t EventWindowId(const SDL_Event& event)
{
    // Quit, display and audio events fall to the default and give 0, which HandleEvent lets
    // through its window filter.
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE: return event.drop.windowID;
    default: return 0;
    }
}

} // namespace

// ---- SDL display ---------------------------------------------------------------------------

bool SDLDisplayBackend::GetDesktopMode(Mode& mode)
{
    SDL_DisplayMode dm{};
    // Display 0 is the one asked, here and in ChangeMode. On failure the caller gets a default
    // Mode, so no values from an earlier query linger.
    if (SDL_GetDesktopDisplayMode(0, &dm) != 0) {
        LOG_MSG(MSG_ERROR) << "Unable to read the desktop display mode: " << SDL_GetError();
        mode = Mode{};
        return false;
    }
    mode.width = static_cast<uint32_t>(dm.w);
    mode.height = static_cast<uint32_t>(dm.h);
    mode.bits = BitsOf(dm.format);
    mode.refreshRate = static_cast<float>(dm.refresh_rate);
    return true;
}

bool SDLDisplayBackend::GetCurrentMode(Mode& mode)
{
    // A mode accepted by ChangeMode is remembered here, because SDL's desktop mode does not tell
    // about it.
    if (switched_) {
        mode = current_;
        return true;
    }
    return GetDesktopMode(mode);
}

// Checks that the display offers the size and records it as the current mode; no SDL call here
// changes the monitor itself. What GetCurrentMode reports afterwards comes from this record.
int32_t SDLDisplayBackend::ChangeMode(uint32_t width, uint32_t height, uint32_t bits)
{
    if (width == 0 || height == 0) return display::kDisplayChangeBadParam;
    Mode desktop;
    if (!GetDesktopMode(desktop)) return display::kDisplayChangeFailed;
    // Going back to the desktop size drops the record, so GetCurrentMode asks SDL again. The
    // requested depth plays no part in this comparison.
    if (width == desktop.width && height == desktop.height) {
        switched_ = false;
        return display::kDisplayChangeSuccessful;
    }
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode dm{};
        if (SDL_GetDisplayMode(0, i, &dm) != 0) continue;
        // The first listed mode of the right size wins, whatever its depth or refresh rate. A
        // depth of 0 from the caller means the depth of that mode is taken.
        if (static_cast<uint32_t>(dm.w) == width && static_cast<uint32_t>(dm.h) == height) {
            current_.width = width;
            current_.height = height;
            current_.bits = bits ? bits : BitsOf(dm.format);
            current_.refreshRate = static_cast<float>(dm.refresh_rate);
            switched_ = true;
            return display::kDisplayChangeSuccessful;
        }
    }
    return display::kDisplayChangeBadMode;
}

void SetDisplayLostCallback(DisplayLostCallback callback, void* context)
{
    // The context is handed back unchanged to the callback, so it must stay valid for as long as
    // the callback is set.
    g_displayLost = callback;
    g_displayLostContext = context;
}

// Runs the registered callback at most once and then ends the process; it does not return to its
// caller.
void OnDisplayConnectionLost()
{
    static std::atomic<bool> handled{false};
    LOG_MSG(MSG_ERROR) << "The connection to the display was lost: the game saves and stops";
    // If the callback touches the dead display and the error handler fires again, the flag is
    // already set: the nested call skips the callback and goes on to the exit.
    if (!handled.exchange(true) && g_displayLost) g_displayLost(g_displayLostContext);
    // A window closed from outside is a way to quit, as a signal is: once saved it ends as
    // cleanly, with a closed log and success.
    LOG_MSG(MSG_INIT) << "The game was saved; it stops without its display";
    util::Logger::GetInstance().Shutdown();
    // Skips static destructors and exit handlers, which could reach for the lost display again.
    // The log is therefore shut down by hand just before.
    std::_Exit(0);
}

// ---- Life of the handler ---------------------------------------------------------------------

WindowHandlerSDL::WindowHandlerSDL(std::unique_ptr<DisplayBackend> display)
    : display_(display ? std::move(display) : std::make_unique<SDLDisplayBackend>())
{
    // Closing the window is a request the game may question, not an immediate quit; and
    // minimising on focus loss follows the handler's own rules.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A failure is only noted in videoStarted_; the constructor goes on and InitWindow reports the
    // error later.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LOG_MSG(MSG_ERROR) << "Unable to start the SDL video subsystem: " << SDL_GetError();
    } else {
        videoStarted_ = true;
        TakeOverDisplayErrors();
    }
    // Must follow the start of the video subsystem, since the default backend asks SDL for the
    // mode. It also fills in the desktop size, depth and orientation that later mode changes
    // compare against.
    wideScreen_ = DetectWidescreenMode();

    // Lets the mouse ask for the cursor position without waiting for a motion event. The result is
    // a fraction of the window: x = 480 in a window 1920 wide gives 0.25. On false the caller's
    // vector is left untouched, as with no window, no focus or an empty rectangle.
    input::Mouse::GetInstance().SetCursorSource([this](math::Vec2& normalised) {
        if (!window_ || !hasFocus_) return false;
        int x = 0, y = 0;
        if (!input::GetSystemCursorInWindow(window_, x, y)) return false;
        const int32_t w = GetWindowRectWidth(), h = GetWindowRectHeight();
        if (w <= 0 || h <= 0) return false;
        normalised.x = static_cast<float>(x) / static_cast<float>(w);
        normalised.y = static_cast<float>(y) / static_cast<float>(h);
        return true;
    });
}

WindowHandlerSDL::~WindowHandlerSDL()
{
    // The source captures this, so it is removed before anything it reads is torn down.
    input::Mouse::GetInstance().SetCursorSource(nullptr);
    // Cursors belong to the video subsystem and have to be freed while it still runs. An entry
    // whose image failed to load holds a null cursor.
    for (auto& entry : cursors_) {
        if (entry.second && entry.second->cursor) SDL_FreeCursor(entry.second->cursor);
    }
    cursors_.Clear();
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    instanceLock_.Release();
    // SDL counts the starts of a subsystem; a start that failed must not be balanced by a quit.
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowHandlerSDL::InitWindow(const std::string& appName, const std::string& title, int32_t, int32_t,
                                  uint32_t clientWidth, uint32_t clientHeight)
{
    title_ = title;
    applicationName_ = appName;
    LOG_MSG(MSG_COMMENT) << "Starting up application " << appName;

    // The lock is taken before a window exists, so a second copy leaves without showing one. Once
    // the lock was acquired or found unavailable, a further InitWindow does not ask again.
    if (!AllowMultipleInstances() && !instanceChecked_) {
        const std::string folder = SystemFunctions::GetSaveFolder(GetGameFolderName(), GetCompanyName());
        if (folder.empty()) {
            // A missing folder is no reason to refuse the start; only a lock held by another
            // process is.
            LOG_MSG(MSG_WARNING) << "No save folder for the instance lock; starting unguarded";
        } else if (AcquireInstanceLock(folder) == SystemFunctions::InstanceLock::kHeldElsewhere) {
            return false;
        }
    }
    if (!videoStarted_) {
        LOG_MSG(MSG_FATAL) << "Unable to create window!";
        SystemFunctions::PopupLastError();
        return false;
    }

    // The size is refreshed in the members but the depth goes to a local, so desktopBits_ keeps
    // the value from DetectWidescreenMode.
    uint32_t bits = 0;
    GetCurrentDisplayMode(desktopWidth_, desktopHeight_, bits);
    if (FitsWindowToDesktop()) {
        int32_t w = static_cast<int32_t>(clientWidth), h = static_cast<int32_t>(clientHeight);
        // The size is copied back only when the fit reports a change. It has to happen before the
        // centring and before the upper layers hear the size.
        if (FitWindowToDesktop(w, h, desktopWidth_, desktopHeight_)) {
            clientWidth = static_cast<uint32_t>(w);
            clientHeight = static_cast<uint32_t>(h);
        }
    }
    // Centred; a window larger than the desktop starts at its corner rather than off screen.
    windowLeft_ = std::max<int32_t>(0, (static_cast<int32_t>(desktopWidth_) - static_cast<int32_t>(clientWidth)) / 2);
    // On a desktop 1080 high, a client height of 720 gives (1080 - 720) / 2 = 180, while 1200
    // gives -60 and is raised to 0. The signed casts matter: unsigned subtraction would wrap to a
    // huge value.
    windowTop_ = std::max<int32_t>(0, (static_cast<int32_t>(desktopHeight_) - static_cast<int32_t>(clientHeight)) / 2);
    currentWidth_ = windowedWidth_ = clientWidth;
    currentHeight_ = windowedHeight_ = clientHeight;
    // A height of 0 would divide by zero; the flag then keeps its earlier value. SetFullscreen
    // reads it to choose the kind of resolution.
    if (clientHeight != 0) {
        aspectOutsideRange_ =
            display::IsRatioOutsideRange(static_cast<float>(clientWidth) / static_cast<float>(clientHeight));
    }
    App().SetScreenSize(clientWidth, clientHeight);
    App().SetWindowSize(clientWidth, clientHeight);

    // The window stays hidden until Show or the graphics device shows it, so no empty frame
    // appears during start-up.
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (App().WantsOpenGLWindow()) flags |= SDL_WINDOW_OPENGL;
    if (IsBorderless()) flags |= SDL_WINDOW_BORDERLESS;
    window_ = SDL_CreateWindow(title_.c_str(), windowLeft_, windowTop_, static_cast<int>(clientWidth),
                               static_cast<int>(clientHeight), flags);
    // A driver without OpenGL support can still give a plain window. The retry is skipped when
    // OpenGL was not asked for, as it would repeat the same call.
    if (!window_ && (flags & SDL_WINDOW_OPENGL)) {
        LOG_MSG(MSG_WARNING) << "No OpenGL window (" << SDL_GetError() << "); trying a plain one";
        window_ = SDL_CreateWindow(title_.c_str(), windowLeft_, windowTop_, static_cast<int>(clientWidth),
                                   static_cast<int>(clientHeight), flags & ~SDL_WINDOW_OPENGL);
    }
    if (!window_) {
        LOG_MSG(MSG_FATAL) << "Unable to create window!";
        SystemFunctions::PopupLastError();
        return false;
    }
    LOG_MSG(MSG_COMMENT) << "Window created";
    // HandleEvent compares this id with that of each event to ignore other windows.
    windowId_ = SDL_GetWindowID(window_);
    SDL_DisableScreenSaver();
    SDL_SetCursor(SDL_GetDefaultCursor());
    // The window manager may have placed the window elsewhere than asked, so the rectangle is read
    // back from SDL.
    UpdateWindowRect();
    return true;
}

SystemFunctions::InstanceLock::Result WindowHandlerSDL::AcquireInstanceLock(const std::string& folder)
{
    const SystemFunctions::InstanceLock::Result result = instanceLock_.Acquire(folder);
    // A clash leaves the question open for a later try.
    instanceChecked_ = result != SystemFunctions::InstanceLock::kHeldElsewhere;
    // Only kHeldElsewhere makes InitWindow fail. With kUnavailable the game runs without
    // protection against a second copy rather than not at all.
    switch (result) {
    case SystemFunctions::InstanceLock::kAcquired: break;
    case SystemFunctions::InstanceLock::kHeldElsewhere:
        LOG_MSG(MSG_FATAL) << "Already one instance of game running!";
        break;
    case SystemFunctions::InstanceLock::kUnavailable:
        LOG_MSG(MSG_WARNING) << "The instance lock in " << folder << " cannot be opened; starting unguarded";
        break;
    }
    return result;
}

bool WindowHandlerSDL::InitGraphics()
{
    LOG_MSG(MSG_INIT) << "OpenGL found: trying to initialize!";
    // The graphics layer reaches the window through the reference it gets here, so InitWindow must
    // have succeeded first. Success may also mean that there is no renderer.
    if (App().CreateGraphics(*this)) {
        LOG_MSG(MSG_INIT) << "OpenGL initialized successfully!";
        return true;
    }
    LOG_MSG(MSG_ERROR) << "OpenGL failed to initialized!";
    LOG_MSG(MSG_ERROR) << "Failed to initialize graphics system";
    ShowMessage(u"Failed to init graphics. Exiting",
                u"Unable to initialize graphics. Is OpenGL 3.3 installed? If it's not, you can download the latest "
                u"drivers from https://www.mesa3d.org/");
    return false;
}

bool WindowHandlerSDL::CloseWindow()
{
    // The null test lets a second close pass without harm, and the destructor then finds nothing
    // left to destroy.
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    windowId_ = 0;
    // Tick treats a pending quit request as a signal unless closing_ is set. Setting it here keeps
    // the request made below from starting OnQuitConfirmed on a later tick. It also ends IsIdle.
    closing_ = true;
    backgroundSleep_ = true;
    // The rest of this frame's long loops stop early: the game is leaving.
    util::RequestQuit();
    return true;
}

void WindowHandlerSDL::ReleaseDeviceObjects()
{
    // The release is part of a full device reset for the current size and mode, so currentWidth_,
    // currentHeight_ and fullscreen_ must already hold the new values when this is called.
    App().ResetDevice(currentWidth_, currentHeight_, fullscreen_);
}

// ---- The frame --------------------------------------------------------------------------------

bool WindowHandlerSDL::Tick(float frameSeconds)
{
    // The flag is cleared before the id is read. A change arriving in between sets it again and is
    // reported once more on the next tick, rather than lost.
    if (audioDeviceChanged_.exchange(false)) {
        std::string id;
        {
            std::lock_guard<std::mutex> guard(audioDeviceLock_);
            id = newAudioDevice_;
        }
        // Called after the lock is given back, so an audio layer that reports another device from
        // inside the callback does not deadlock.
        App().OnAudioDeviceChanged(id);
    }

    // A mode request whose window event never comes stops holding the handler busy.
    if (modeRequestFrames_ > 0) --modeRequestFrames_;
    SDL_Event event;
    // Valid for one draining of the queue: it links a window close to the SDL_QUIT that follows it
    // in the same batch.
    windowCloseSeen_ = false;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
        // SDL allocates the dropped text and leaves freeing it to the receiver. It is freed here,
        // after HandleEvent, also for events that the window filter turned away.
        if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
    }
    // A signal asks nobody either: as for a quit from the system.
    if (util::QuitRequested() && !closing_) OnQuitConfirmed(8, 0);

    // Focus follows the system's state; a focus dropped by a monitor power-off stays dropped
    // until the next input even though the window is still the active one.
    const bool focus = window_ != nullptr && windowActive_ && !minimized_ && !suspended_;
    // Only a change of the system's state is acted on, so hasFocus_ may differ from it for a
    // while, as after a monitor power-off.
    if (focus != systemFocus_) {
        systemFocus_ = focus;
        if (focus && !hasFocus_) {
            LOG_MSG(MSG_COMMENT) << "GAIN_FOCUS in WindowHandlerSDL::Tick";
            OnGainFocus();
            // A focus change takes up the rest of this tick; a pending orientation change or
            // resolution retry waits for a later one.
            return true;
        }
        if (!focus && hasFocus_) {
            LOG_MSG(MSG_COMMENT) << "LOST_FOCUS in WindowHandlerSDL::Tick";
            // Cleared before OnLooseFocus, so code called from there already sees the handler
            // without focus.
            hasFocus_ = false;
            OnLooseFocus();
            return true;
        }
    }

    // The event only raised the flag. The switch is done here, outside the event loop, because it
    // resizes the window and resets the device.
    if (orientationChanged_) {
        UpdateWindowOrientation();
        return true;
    }

    // After an unlock the first try comes once 0.1 seconds have run out, and later ones 0.3
    // seconds apart. OnLooseFocus is used for the try because it restores the resolution and
    // stores lastRestoreResult_.
    if (restoreRetry_) {
        restoreTimer_ -= frameSeconds;
        if (restoreTimer_ < 0.0f) {
            LOG_MSG(MSG_COMMENT) << "HasFocus = " << hasFocus_;
            ++restoreAttempts_;
            LOG_MSG(MSG_COMMENT) << "Try to restore resolution after sleep/lock #" << restoreAttempts_;
            OnLooseFocus();
            // The counter is raised before the test, so the sixth failed try is the last. Until
            // then restoreRetry_ keeps IsIdle false.
            if (lastRestoreResult_ || restoreAttempts_ > 5) {
                restoreRetry_ = false;
            } else {
                restoreTimer_ = 0.3f;
            }
        }
    }
    return true;
}

bool WindowHandlerSDL::IdleSleep()
{
    // In the background a tick takes at least 100 ms, so about ten a second at most. The pacer did
    // not time this wait and is restarted, and backgroundSleep_ tells the keyboard to drop held
    // keys.
    if (!hasFocus_ && App().SleepsWhenInactive()) {
        SDL_Delay(100);
        backgroundSleep_ = true;
        pacer_.Restart();
    } else {
        // 1 ms, or the rest of the refresh period when the buffer swap did not wait for it.
        pacer_.Sleep(GetDisplayRefreshRate());
        backgroundSleep_ = false;
    }
    return true;
}

// Asks for the monitor the window is on, unlike GetRefreshRate, which asks the display backend.
// SDL gives 0 for an unknown rate; that and a missing window lead to the pacer's default.
double WindowHandlerSDL::GetDisplayRefreshRate() const
{
    if (window_) {
        const int display = SDL_GetWindowDisplayIndex(window_);
        SDL_DisplayMode mode{};
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
            return static_cast<double>(mode.refresh_rate);
        }
    }
    return FramePacer::kDefaultRefreshRate;
}

// The window manager answers a mode request within a few frames; a missing answer must not
// block further switches for good.
constexpr int32_t kModeRequestFrames = 30;

bool WindowHandlerSDL::IsIdle()
{
    // These states are passing ones in which the window or its device is being changed, so the
    // handler counts as busy even with focus.
    if (orientationChanged_ || inSizeMove_ || modeSwitch_ || restoreRetry_ || modeRequestFrames_ > 0) return false;
    return WindowHandler::IsIdle();
}

// ---- Events -----------------------------------------------------------------------------------

void WindowHandlerSDL::HandleEvent(const SDL_Event& event)
{
    const uint32_t id = EventWindowId(event);
    // Events without a window pass, and so do all events while the handler has no window of its
    // own.
    if (id != 0 && windowId_ != 0 && id != windowId_) return;

    // After a monitor power-off the first input brings the focus back.
    if (regainFocusOnInput_) {
        // The right button and key releases do not wake. OnGainFocus sets hasFocus_ at once, so
        // the waking key or click is also handled as normal input below.
        const bool wakes =
            event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL || event.type == SDL_KEYDOWN ||
            (event.type == SDL_MOUSEBUTTONDOWN &&
             (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_MIDDLE));
        if (wakes) OnGainFocus();
    }

    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    input::Mouse& mouse = input::Mouse::GetInstance();

    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        // Only notes the state. Tick compares it after the whole queue is read, so a loss and a
        // gain in one batch cancel out.
        case SDL_WINDOWEVENT_FOCUS_GAINED: windowActive_ = true; break;
        case SDL_WINDOWEVENT_SHOWN:
            // The device shows the window it sets up; as with Show, a shown window is the
            // active one where the driver reports no focus. Where it does, the new window asks
            // for the input focus: without a window manager to hand it over, the game would
            // otherwise never see a key or a click.
            if (!DriverReportsFocus()) {
                windowActive_ = true;
            } else {
                RequestInputFocus();
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            windowActive_ = false;
            // The buttons' releases go to another window now.
            ReleaseCapturedButtons();
            break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: minimized_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The window manager has answered the mode request, so the handler need not wait out
            // the remaining frames.
            modeRequestFrames_ = 0;
            UpdateWindowRect(event.window.data1, event.window.data2);
            // An empty size still updates the rectangle but is not passed on to the 2D layer.
            if (event.window.data1 > 0 && event.window.data2 > 0) {
                App().SetWindowSize(static_cast<uint32_t>(event.window.data1),
                                    static_cast<uint32_t>(event.window.data2));
            }
            break;
        case SDL_WINDOWEVENT_MOVED: UpdateWindowRect(); break;
        case SDL_WINDOWEVENT_LEAVE:
            // HandleMouseMove may have reported the leave already, when the pointer reached the
            // corrected edge; the test keeps it from being reported twice.
            if (mouseInside_) {
                mouseInside_ = false;
                mouse.OnMouseLeave(0);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Must be set before the queue moves on to the SDL_QUIT that SDL may send after this
            // event; otherwise a question just opened would be overruled.
            windowCloseSeen_ = true;
            HandleCloseRequest();
            break;
        default: break;
        }
        break;
    case SDL_QUIT:
        // The quit that follows the last window's close is that close, already asked about.
        // A quit on its own comes from the system (a signal, the session ending): nobody is
        // there to answer a question, so the game shuts down at once and saves as it goes.
        if (!windowCloseSeen_) OnQuitConfirmed(8, 0);
        break;
    case SDL_DISPLAYEVENT:
        if (event.display.event == SDL_DISPLAYEVENT_ORIENTATION) CheckOrientation();
        break;
    case SDL_KEYDOWN: {
        const int32_t vk = input::VirtualKeyFromKeysym(event.key.keysym);
        const uint16_t mod = event.key.keysym.mod;
        // Alt without Ctrl (Ctrl+Alt is AltGr) makes a system key.
        if ((mod & KMOD_ALT) && !(mod & KMOD_CTRL)) {
            // Alt+Enter works without hasFocus_, while F10 and F4 need it. Other keys pressed with
            // Alt end at the break and do not reach the keyboard.
            if (vk == input::vk::Return) {
                App().ToggleFullscreen();
            } else if (vk == input::vk::F10 && hasFocus_) {
                keyboard.OnKeyDown(static_cast<uint32_t>(vk));
            } else if (vk == kKeyF4 && hasFocus_) {
                HandleCloseRequest();
            }
            break;
        }
        // Keys that have no virtual key code are dropped here rather than sent as a meaningless
        // value.
        if (hasFocus_ && vk != input::vk::None) keyboard.OnKeyDown(static_cast<uint32_t>(vk));
        break;
    }
    case SDL_KEYUP: {
        // Every release goes through: a key that is not down changes nothing, and none stays
        // stuck when Alt was pressed while it was held.
        const int32_t vk = input::VirtualKeyFromKeysym(event.key.keysym);
        if (hasFocus_ && vk != input::vk::None) keyboard.OnKeyUp(static_cast<uint32_t>(vk));
        break;
    }
    case SDL_TEXTINPUT:
        if (hasFocus_) keyboard.OnText(event.text.text);
        break;
    case SDL_MOUSEMOTION: HandleMouseMove(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int32_t button = input::MouseButtonFromSDL(event.button.button);
        // Buttons without a mapping come back negative; they must stop here because
        // HandleMouseButton shifts by this number.
        if (button >= 0 && HasFocus()) {
            // A press carries its own position; a pointer warped without a motion event (a
            // tablet tap, a scripted click) would otherwise press where it was before.
            if (event.button.x != mouseClientX_ || event.button.y != mouseClientY_) {
                HandleMouseMove(event.button.x, event.button.y);
            }
            HandleMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        if (HasFocus()) mouse.OnMouseWheel(input::WheelDeltaFromSDL(event.wheel), 0);
        break;
    case SDL_DROPFILE:
        // The name is freed by Tick as soon as this returns, so the receiver must copy what it
        // wants to keep.
        if (event.drop.file) OnFileDropped(event.drop.file);
        break;
    case SDL_AUDIODEVICEREMOVED:
        // The device in use may be gone: the audio layer moves to the default one.
        if (!event.adevice.iscapture) OnDefaultDeviceChanged(std::string());
        break;
    default: break;
    }
}

// Turns a client position into the 0 to 1 range of the 2D layer, then reports the move and any
// crossing of the edge.
void WindowHandlerSDL::HandleMouseMove(int32_t clientX, int32_t clientY)
{
    mouseClientX_ = clientX;
    mouseClientY_ = clientY;
    const bool wasInside = mouseInside_;
    mouseInside_ = true;

    float width = static_cast<float>(GetWindowRectWidth());
    float height = static_cast<float>(GetWindowRectHeight());
    // Before the rectangle is known the current size stands in, and finally 1, so the divisions
    // below cannot be by zero.
    if (width <= 0.0f) width = currentWidth_ ? static_cast<float>(currentWidth_) : 1.0f;
    if (height <= 0.0f) height = currentHeight_ ? static_cast<float>(currentHeight_) : 1.0f;
    float x = static_cast<float>(clientX) / width;
    float y = static_cast<float>(clientY) / height;

    int32_t offsetX = 0, offsetY = 0;
    App().GetPixelOffsets(offsetX, offsetY);
    const float scale = App().GetOffsetScale();
    // The picture is inset by the offset on both sides, and this stretches the inner part back to
    // 0 to 1. With offset 10, scale 1 and width 1000, h is 0.01: client x 10 gives 0 and x 990
    // gives 0.98 / 0.98 = 1. At h = 0.5 nothing is left to stretch, so x is kept.
    if (offsetX != 0) {
        const float h = scale * static_cast<float>(offsetX) / width;
        if (1.0f - 2.0f * h != 0.0f) x = (x - h) / (1.0f - 2.0f * h);
    }
    if (offsetY != 0) {
        const float h = scale * static_cast<float>(offsetY) / height;
        if (1.0f - 2.0f * h != 0.0f) y = (y - h) / (1.0f - 2.0f * h);
    }
    // Tested after the correction, so the pointer can be outside while still over the window: in
    // the example above, client x 5 gives about -0.005, which is reported as 0 and as a leave.
    if (x < 0.0f || x > 1.0f || y < 0.0f || y > 1.0f) {
        mouseInside_ = false;
        x = std::clamp(x, 0.0f, 1.0f);
        y = std::clamp(y, 0.0f, 1.0f);
    }
    mouseX_ = x;
    mouseY_ = y;

    input::Mouse& mouse = input::Mouse::GetInstance();
    // The move goes first, so whoever hears the enter or leave already finds the new position.
    mouse.OnMouseMove(math::Vec2{x, y}, 0);
    if (mouseInside_ && !wasInside) {
        mouse.OnMouseEnter(0);
    } else if (!mouseInside_ && wasInside) {
        mouse.OnMouseLeave(0);
    }
}

void WindowHandlerSDL::HandleMouseButton(int32_t button, bool down)
{
    if (!window_) return;
    input::Mouse& mouse = input::Mouse::GetInstance();
    // One bit per button: with buttons 0 and 2 held, capturedButtons_ is 1 + 4 = 5.
    const uint32_t bit = 1u << button;
    if (down) {
        // Releases outside the window still reach it while a button is held.
        if (capturedButtons_ == 0) SDL_CaptureMouse(SDL_TRUE);
        capturedButtons_ |= bit;
        mouse.OnMousePress(button, 0);
    } else {
        capturedButtons_ &= ~bit;
        mouse.OnMouseRelease(button, 0);
        // Capture lasts until the last button is up, so letting go of one during a two-button drag
        // does not lose the other's release.
        if (capturedButtons_ == 0) SDL_CaptureMouse(SDL_FALSE);
    }
}

void WindowHandlerSDL::ReleaseCapturedButtons()
{
    // The mask is cleared before the releases go out, so a second call finds nothing to do. That
    // happens in practice: the focus-lost event and OnLooseFocus both come here.
    const uint32_t held = capturedButtons_;
    if (held == 0) return;
    capturedButtons_ = 0;
    SDL_CaptureMouse(SDL_FALSE);
    for (int32_t button = 0; button < 3; ++button) {
        if (held & (1u << button)) input::Mouse::GetInstance().OnMouseRelease(button, 0);
    }
}

void WindowHandlerSDL::HandleCloseRequest()
{
    // When the prompt opens, the window stays and the answer decides. When it cannot open, the
    // window is closed at once, since the user would otherwise have no way out.
    if (QuitNeedsConfirmation()) {
        if (!App().OpenQuitPrompt(GetQuitPromptKey())) CloseWindow();
        return;
    }
    OnQuitConfirmed(8, 0);
}

void WindowHandlerSDL::OnDefaultDeviceChanged(const std::string& deviceId)
{
    {
        // The id is written before the flag is raised, so Tick cannot see the flag without the new
        // id. May run on another thread, which is why the audio layer is not called from here.
        std::lock_guard<std::mutex> guard(audioDeviceLock_);
        newAudioDevice_ = deviceId;
    }
    LOG_MSG(MSG_COMMENT) << "Default device changed to " << deviceId;
    audioDeviceChanged_.store(true);
}

// ---- System notices without an SDL event ---------------------------------------------------------

void WindowHandlerSDL::OnSessionLock()
{
    LOG_MSG(MSG_WARNING) << "WTS_SESSION_LOCK";
    // Set before OnLooseFocus, which then neither minimises the window nor touches the resolution
    // while the session is locked.
    suspended_ = true;
    // True when a fullscreen game had lost the focus earlier and its resolution could not be put
    // back. The retry is kept for the unlock.
    restorePendingAfterUnlock_ = !hasFocus_ && fullscreen_ && !lastRestoreResult_;
    if (restorePendingAfterUnlock_) {
        LOG_MSG(MSG_WARNING) << "Lost focus before lock, try to restore resolution later";
    }
    if (hasFocus_) {
        LOG_MSG(MSG_WARNING) << "LOST_FOCUS due to WTS_SESSION_LOCK";
        OnLooseFocus();
        hasFocus_ = false;
    }
}

void WindowHandlerSDL::OnSessionUnlock()
{
    suspended_ = false;
    LOG_MSG(MSG_WARNING) << "WTS_SESSION_UNLOCK";
    if (restorePendingAfterUnlock_) {
        restorePendingAfterUnlock_ = false;
        // Only arms the retry; Tick counts the timer down and does the work. The counter starts
        // afresh, so each unlock gets its full number of tries.
        restoreRetry_ = true;
        restoreTimer_ = 0.1f;
        restoreAttempts_ = 0;
        LOG_MSG(MSG_WARNING) << "Try to restore resolution now";
    }
}

void WindowHandlerSDL::OnSystemSuspend()
{
    // As with the session lock, this comes first so that losing the focus leaves the window and
    // the resolution alone.
    suspended_ = true;
    if (hasFocus_) {
        LOG_MSG(MSG_WARNING) << "LOST_FOCUS from PBT_APMSUSPEND";
        OnLooseFocus();
        hasFocus_ = false;
    }
    LOG_MSG(MSG_WARNING) << "SLEEP MODE START";
}

void WindowHandlerSDL::OnSystemResume()
{
    // The focus is not given back here; Tick reads suspended_ when it works out the system's
    // focus.
    suspended_ = false;
    LOG_MSG(MSG_WARNING) << "SLEEP MODE END";
}

bool WindowHandlerSDL::OnScreenSaverRequest()
{
    SDL_DisableScreenSaver();
    return false;
}

bool WindowHandlerSDL::OnMonitorPowerOff()
{
    // False refuses the power-off, so a fullscreen game keeps its picture even when no input
    // arrives.
    if (callbacks_ && callbacks_->IsFullscreenSetting()) return false;
    if (hasFocus_) {
        LOG_MSG(MSG_WARNING) << "SCREENSAVER\\SLEEP STARTS. LOST_FOCUS";
        OnLooseFocus();
        hasFocus_ = false;
        // The window is still the active one for the system, so Tick sees no change that would
        // return the focus. HandleEvent does it on the next input instead.
        regainFocusOnInput_ = true;
    }
    return true;
}

// ---- Focus and output modes ----------------------------------------------------------------------

bool WindowHandlerSDL::OnGainFocus()
{
    LOG_MSG(MSG_COMMENT) << "GAINED FOCUS";
    App().OnGainFocus();
    hasFocus_ = true;
    regainFocusOnInput_ = false;
    if (fullscreen_) {
        // A saved size exists only if OnLooseFocus gave the desktop its own resolution back; the
        // game's resolution is then set again before the window is restored and raised.
        if (savedScreenWidth_ != 0 && savedScreenHeight_ != 0) {
            SetResolution(static_cast<uint32_t>(savedScreenWidth_), static_cast<uint32_t>(savedScreenHeight_),
                          desktopBits_);
        }
        if (window_) {
            SDL_RestoreWindow(window_);
            SDL_RaiseWindow(window_);
        }
        if (!App().IsDeviceReady()) {
            LOG_MSG(MSG_COMMENT) << "Device is no longer valid after regaining focus... reset will occur later";
        }
    }
    // Cleared in windowed mode too, so an old size cannot be applied at some later gain of focus.
    savedScreenWidth_ = savedScreenHeight_ = 0;
    return true;
}

bool WindowHandlerSDL::OnLooseFocus()
{
    // Key and button releases now go to another window: nothing may stay held.
    input::Keyboard::GetInstance().ReleaseAllKeys();
    // Done before the early returns below, so held input is let go even when the rest of the focus
    // loss is skipped.
    ReleaseCapturedButtons();

    if (!HandlesFocusLoss()) return true;
    App().OnLoseFocus(fullscreen_);
    // Changing the output mode or resetting the device can itself take the focus away for a
    // moment. Minimising then would hide the window in the middle of its own switch.
    if (modeSwitch_ || App().IsDeviceBusy()) return true;
    if (wideScreen_ && fullscreen_ && !nativeResolution_ && desktopResolutionChanged_ && !suspended_) {
        LOG_MSG(MSG_COMMENT) << "Resolution was changed. Restoring...";
        DisplayBackend::Mode mode;
        // Read before RestoreResolution, which replaces the current mode. OnGainFocus uses the
        // saved size to return to the game's resolution.
        display_->GetCurrentMode(mode);
        savedScreenWidth_ = static_cast<int32_t>(mode.width);
        savedScreenHeight_ = static_cast<int32_t>(mode.height);
        Minimize();
        // The result is kept for OnSessionLock and for the retry in Tick.
        lastRestoreResult_ = RestoreResolution();
    } else if (fullscreen_ && !suspended_) {
        Minimize();
    }
    return true;
}

bool WindowHandlerSDL::Minimize()
{
    if (window_) SDL_MinimizeWindow(window_);
    return true;
}

bool WindowHandlerSDL::Show()
{
    if (!window_) return true;
    SDL_ShowWindow(window_);
    // Showing may already have given the window the focus, and some drivers report none; in both
    // cases it counts as active at once. Otherwise the focus is requested and windowActive_ waits
    // for the event.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) || !DriverReportsFocus()) {
        windowActive_ = true;
    } else {
        RequestInputFocus();
    }
    UpdateWindowRect();
    return true;
}

void WindowHandlerSDL::RequestInputFocus()
{
    // A window that already has the focus is left alone, so repeated calls do no needless work.
    if (window_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) SDL_SetWindowInputFocus(window_);
}

bool WindowHandlerSDL::Restore()
{
    if (!window_) return true;
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
    return true;
}

int WindowHandlerSDL::EnterDesktopFullscreen(SDL_Window* window)
{
    if (!window) return -1;
    // Moves and sizes the window to its monitor before the switch. For a monitor at 1920, 0 of
    // 2560 x 1440 the window gets just that rectangle. A negative index from SDL falls back to
    // display 0, and if the bounds cannot be read the switch is still tried.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) == 0 && bounds.w > 0 &&
            bounds.h > 0) {
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        }
    }
    // Covers the desktop without a change of monitor mode. As in SDL, 0 means success, and a null
    // window gave -1 above.
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowHandlerSDL::ApplyOutputMode()
{
    if (!window_) return;
    if (fullscreen_) {
        if (EnterDesktopFullscreen(window_) != 0) {
            LOG_MSG(MSG_ERROR) << "Unable to switch to fullscreen: " << SDL_GetError();
        }
    } else {
        // Fullscreen is left first, so that the size and position below apply to an ordinary
        // window.
        if (SDL_SetWindowFullscreen(window_, 0) != 0) {
            LOG_MSG(MSG_ERROR) << "Unable to leave fullscreen: " << SDL_GetError();
        }
        float w = static_cast<float>(currentWidth_), h = static_cast<float>(currentHeight_);
        // The scale changes the window, not currentWidth_: 1280 at scale 0.5 gives a window 640
        // wide while the drawing size stays 1280. Scales within 0.0001 of 1 are skipped so that
        // rounding cannot cost a pixel.
        if (windowScaleX_ < 0.9999f || windowScaleX_ > 1.0001f) w *= windowScaleX_;
        if (windowScaleY_ < 0.9999f || windowScaleY_ > 1.0001f) h *= windowScaleY_;
        // Truncation could give 0 for a tiny or unset size, so each side is at least 1.
        SDL_SetWindowSize(window_, std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h)));
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    UpdateWindowRect();
}

void WindowHandlerSDL::SetFullscreen(uint32_t width, uint32_t height)
{
    // A wide desktop gets a wide resolution, with the wide modes as AllowWideScreenModes decides.
    // A regular desktop goes through the 4:3 choice only when the window's ratio was out of range.
    if (wideScreen_) {
        uint32_t w = width, h = height;
        App().ChooseFullscreenSize(w, h, true, AllowWideScreenModes());
        SetCurrentSize(w, h);
    } else if (aspectOutsideRange_) {
        uint32_t w = width, h = height;
        App().ChooseFullscreenSize(w, h, false, true);
        SetCurrentSize(w, h);
    }
    App().RefreshPixelOffsets(true);
    // ApplyOutputMode and ReleaseDeviceObjects both read this flag, so it is set before either
    // runs.
    fullscreen_ = true;
    // The earlier value is put back at the end, so a switch made inside another one does not end
    // the outer one's protection. While the flag is set, OnLooseFocus does not minimise.
    const bool previous = modeSwitch_;
    modeSwitch_ = true;
    ApplyOutputMode();
    // Keeps IsIdle false until the size event arrives or 30 ticks have passed, about half a second
    // at 60 frames a second.
    if (window_) modeRequestFrames_ = kModeRequestFrames;
    ReleaseDeviceObjects();
    modeSwitch_ = previous;
}

void WindowHandlerSDL::SetWindowed(uint32_t width, uint32_t height)
{
    const bool fixed = HasFixedWindowSize();
    // A fixed size overrides the request for the window and the drawing, but windowedWidth_ and
    // windowedHeight_ keep the request. With 800 x 600 fixed and 1024 x 768 asked for, the current
    // size is 800 x 600.
    const uint32_t w = fixed ? fixedWindowWidth_ : width;
    const uint32_t h = fixed ? fixedWindowHeight_ : height;
    App().ResetPixelOffsets(!fixed);
    SetCurrentSize(w, h);
    windowedWidth_ = width;
    windowedHeight_ = height;
    App().SetScreenSize(w, h);
    fullscreen_ = false;
    const bool previous = modeSwitch_;
    modeSwitch_ = true;
    ApplyOutputMode();
    if (window_) modeRequestFrames_ = kModeRequestFrames;
    ReleaseDeviceObjects();
    modeSwitch_ = previous;
}

void WindowHandlerSDL::SwitchBorderlessWindow(bool borderless)
{
    // A fullscreen window has no frame to change, so the wish is only stored for later.
    if (fullscreen_) {
        borderless_ = borderless;
        return;
    }
    if (borderless == borderless_) return;
    borderless_ = borderless;
    if (window_) SDL_SetWindowBordered(window_, borderless ? SDL_FALSE : SDL_TRUE);
    // The frame's size has changed, so the windowed mode is applied again with the same drawing
    // size; this also centres the window and resets the device.
    SetWindowed(currentWidth_, currentHeight_);
}

void WindowHandlerSDL::OnWindowSizeMoveStart()
{
    App().OnSizeMoveStart(fullscreen_);
    // Keeps IsIdle false while the user drags the window, until OnWindowSizeMoveEnd clears it.
    inSizeMove_ = true;
    LOG_MSG(MSG_COMMENT) << "Entersizemove started...";
}

void WindowHandlerSDL::OnWindowSizeMoveEnd()
{
    App().OnSizeMoveEnd();
    inSizeMove_ = false;
    LOG_MSG(MSG_COMMENT) << "... Entersizemove ended";
}

void WindowHandlerSDL::UpdateWindowOrientation()
{
    LOG_MSG(MSG_COMMENT) << "Updating window orientation...";
    // Cleared before the early return, so a change met while closing or reloading is dropped
    // rather than tried again on each tick.
    orientationChanged_ = false;
    if (closing_ || App().IsReloading()) return;
    if (fullscreen_) {
        App().MarkDeviceForReset();
        // When the settings apply fullscreen again, nothing is left to do. Without a settings
        // object the game goes on in a window.
        if (App().ReapplyFullscreen()) return;
    }
    // The longer side becomes the width: a current size of 768 x 1024 gives a window of 1024 x
    // 768.
    SetWindowed(std::max(currentWidth_, currentHeight_), std::min(currentWidth_, currentHeight_));
}

bool WindowHandlerSDL::CheckOrientation()
{
    DisplayBackend::Mode mode;
    if (!display_->GetDesktopMode(mode)) return false;
    const bool portrait = display::IsPortrait(mode.width, mode.height);
    // A display event may come without a real turn, such as a flip by 180 degrees; only a change
    // between portrait and landscape counts.
    if (portrait == portraitNow_) return false;
    portraitNow_ = portrait;
    LOG_MSG(MSG_COMMENT) << "Orientation has changed!!";
    orientationChanged_ = true;
    return true;
}

void WindowHandlerSDL::UpdateWindowRect()
{
    if (!window_) return;
    // SDL gives position and size; the right and bottom edges are kept as sums, so width is right
    // minus left.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    windowLeft_ = x;
    windowTop_ = y;
    windowRight_ = x + w;
    windowBottom_ = y + h;
}

void WindowHandlerSDL::UpdateWindowRect(int32_t width, int32_t height)
{
    // Used for size events, which carry no position: the left and top edges stay as last read.
    windowRight_ = windowLeft_ + width;
    windowBottom_ = windowTop_ + height;
}

// ---- Display modes ---------------------------------------------------------------------------

bool WindowHandlerSDL::GetCurrentDisplayMode(uint32_t& width, uint32_t& height, uint32_t& bits)
{
    DisplayBackend::Mode mode;
    // The result is true even if the query fails; the numbers are then those left in mode.
    display_->GetCurrentMode(mode);
    width = mode.width;
    height = mode.height;
    bits = mode.bits;
    return true;
}

float WindowHandlerSDL::GetRefreshRate()
{
    DisplayBackend::Mode mode;
    // An unknown rate (0) keeps the usual 60.
    if (display_->GetCurrentMode(mode) && mode.refreshRate > 0.0f) return mode.refreshRate;
    // Reached when the mode cannot be read or its rate is unknown.
    return WindowHandler::GetRefreshRate();
}

bool WindowHandlerSDL::DetectWidescreenMode()
{
    uint32_t width = 0, height = 0, bits = 0;
    GetCurrentDisplayMode(width, height, bits);
    // This is the baseline: RestoreResolution returns to it, and SetResolution compares with it to
    // tell whether the desktop was changed.
    desktopWidth_ = width;
    desktopHeight_ = height;
    desktopBits_ = bits;
    LOG_MSG(MSG_INIT) << "Using base system resolution: " << width << " x " << height << " x " << bits;
    // Both flags start equal. CheckOrientation later updates just portraitNow_, and a difference
    // between them means the screen was turned since.
    portraitNow_ = portraitAtStartup_ = display::IsPortrait(width, height);
    if (portraitNow_) {
        LOG_MSG(MSG_INIT) << "Portrait mode Detected !";
    }
    if (display::IsWideScreen(width, height)) {
        LOG_MSG(MSG_INIT) << "Wide screen Detected !";
        return true;
    }
    LOG_MSG(MSG_INIT) << "Regular screen Detected !";
    return false;
}

bool WindowHandlerSDL::SetResolution(uint32_t width, uint32_t height, uint32_t bits)
{
    DisplayBackend::Mode screen;
    display_->GetCurrentMode(screen);
    // Comes before the comparison, which has to see the size in the screen's own orientation.
    display::OrientLikeScreen(width, height, screen.width, screen.height);
    // Nothing to switch, so desktopResolutionChanged_ keeps its value. A differing depth alone
    // does not cause a switch.
    if (screen.width == width && screen.height == height) return true;

    const int32_t result = display_->ChangeMode(width, height, bits);
    if (result == display::kDisplayChangeSuccessful) {
        LOG_MSG(MSG_COMMENT) << "Successfully switched desktop resolution to " << width << " x " << height;
        // Returning to the starting mode clears the flag again, and OnLooseFocus then has nothing
        // to restore.
        desktopResolutionChanged_ = width != desktopWidth_ || height != desktopHeight_ || bits != desktopBits_;
        return true;
    }
    const char* name = display::DisplayChangeResultName(result);
    if (*name) {
        LOG_MSG(MSG_WARNING) << name;
    }
    LOG_MSG(MSG_WARNING) << "Failed to change desktop resolution to " << width << " x " << height << " x " << bits;
    return false;
}

bool WindowHandlerSDL::RestoreResolution()
{
    uint32_t width = desktopWidth_, height = desktopHeight_;
    // If the game started at 1920 x 1080 and the screen now stands upright, 1080 x 1920 is asked
    // for.
    if (portraitNow_ != portraitAtStartup_) std::swap(width, height);
    return SetResolution(width, height, desktopBits_);
}

void WindowHandlerSDL::GetScreenMargins(float& left, float& top, float& right, float& bottom)
{
    int32_t offsetX = 0, offsetY = 0;
    App().GetPixelOffsets(offsetX, offsetY);
    // The size of one pixel as a fraction of the screen, 1 / 1920 for a width of 1920. An unset
    // size gives 0 instead of a division by zero.
    const float inverseWidth = currentWidth_ ? 1.0f / static_cast<float>(currentWidth_) : 0.0f;
    const float inverseHeight = currentHeight_ ? 1.0f / static_cast<float>(currentHeight_) : 0.0f;
    display::ComputeScreenMargins(offsetX, offsetY, inverseWidth, inverseHeight, left, top, right, bottom);
}

void WindowHandlerSDL::GetBorderSize(uint32_t& width, uint32_t& height)
{
    width = height = 0;
    // Both results are already 0 here, which is the right answer for a window without a frame.
    if (borderless_ || !window_) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // The window manager draws the frame; drivers without one have none.
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    // The two opposite edges are added up: a title bar of 30 and a bottom edge of 2 make a height
    // of 32.
    width = static_cast<uint32_t>(std::max(0, left + right));
    height = static_cast<uint32_t>(std::max(0, top + bottom));
}

bool WindowHandlerSDL::FitWindowToDesktop(int32_t& width, int32_t& height, uint32_t desktopWidth,
                                          uint32_t desktopHeight)
{
    float scaleX = 1.0f, scaleY = 1.0f;
    // Width and height are changed in place. The scale is passed on only when the window was
    // really fitted.
    if (!display::FitWindowToDesktop(width, height, desktopWidth, desktopHeight, scaleX, scaleY)) return false;
    App().SetVertexAnimationScale(scaleX, scaleY);
    return true;
}

// ---- System queries ------------------------------------------------------------------------

std::string WindowHandlerSDL::GetSystemLanguage()
{
    std::string language = SystemFunctions::LanguageNameFromLocale(SystemFunctions::GetPreferredLocale());
    if (language.empty()) language = App().GetDefaultLanguage();
    // A language the game has no file for is replaced by the default one. Without callbacks nobody
    // can name the file, so the system's language is returned unchecked.
    if (callbacks_ && !util::FileExists(callbacks_->GetLanguageFile(language))) {
        language = callbacks_->GetDefaultLanguage();
    }
    return language;
}

std::string WindowHandlerSDL::GetSaveFolder()
{
    // Start-up and the save store both ask; the user hears about a broken folder once, and
    // the log and the save file stay together in the fallback.
    if (saveFolderFailed_) return {};
    std::string failed;
    std::string folder = SystemFunctions::GetSaveFolder(GetGameFolderName(), GetCompanyName(), &failed);
    if (folder.empty()) {
        // Set before the message is shown, so a call made while the box is open returns empty at
        // once instead of opening another.
        saveFolderFailed_ = true;
        // Lets go of held keys and buttons, whose releases would go to the message box, and can
        // minimise a fullscreen window that would cover it.
        OnLooseFocus();
        // The player can only mend a folder the box names.
        const lang::StrMan& strings = lang::StrMan::GetInstance();
        ShowMessage(strings.Lookup("SAVE_GAME_ERROR_HEADER", u"Savegame Error"),
                    strings.Lookup("SAVE_GAME_ERROR_MSG", u"Error creating savegame folder!") + u"\n" +
                        num::ToWString(failed));
    }
    return folder;
}

void WindowHandlerSDL::SetTitle(const std::u16string& title)
{
    // The title is stored even without a window; InitWindow, however, replaces it with its own.
    title_ = num::ToString(title);
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

void WindowHandlerSDL::SetCaption(const std::string& title)
{
    // Goes through SetTitle, so the stored title and the window agree. The base class calls the
    // other way round, SetTitle to SetCaption, so overriding just one of the two here would make
    // them call each other without end.
    SetTitle(num::ToWString(title));
}

void WindowHandlerSDL::OpenURL(const std::string& url)
{
    SystemFunctions::OpenURL(url);
}

void WindowHandlerSDL::ShowMessage(const std::u16string& caption, const std::u16string& text)
{
    SystemFunctions::ShowMessage(caption, text);
}

std::string WindowHandlerSDL::GetOSVersion()
{
    return SystemFunctions::GetOSVersionString();
}

void WindowHandlerSDL::SetCursorLoader(CursorLoader loader)
{
    // Set this before the first cursor is asked for: names that failed without a loader are
    // remembered as failed.
    g_cursorLoader = loader;
}

bool WindowHandlerSDL::SetCursorByName(const std::string& fileName)
{
    // Each name is loaded once and kept until the destructor. A failed load is stored as well,
    // with a null cursor, so the warning appears once and the file is not tried again.
    CursorData* data = cursors_.Find(fileName);
    if (!data) {
        data = new CursorData;
        data->fileName = fileName;
        data->cursor = g_cursorLoader ? g_cursorLoader(fileName) : nullptr;
        if (!data->cursor) {
            LOG_MSG(MSG_WARNING) << "Unable to load cursor " << fileName;
        }
        cursors_.Add(fileName, data);
    }
    // With no image the present cursor stays, and the call still reports success.
    if (data->cursor) SDL_SetCursor(data->cursor);
    return true;
}
