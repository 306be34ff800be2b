// What the application object needs of the engine's higher services (graphics, audio, text,
// UI, game flow, console, cursors, scene caches). Each service is a small interface with
// do-nothing defaults; the subsystem that provides it installs its own implementation with the
// matching Set function. Until then the default stands in: nothing is drawn, nothing sounds,
// and the start-up, frame and shut-down sequences of the application still run in full.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/math_vector.h"

class GameApp;
class WindowHandler;

namespace app {

// ---- Objects of the higher layers that the application owns --------------------------------

// The application's own data object; carries nothing here, a game may derive from it.
class AppData {
public:
    virtual ~AppData() = default;
};

// The main camera.
class Camera {
public:
    virtual ~Camera() = default;
    virtual void SetClearColor(uint32_t argb) {}
    virtual void LookAt(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up) {}
    virtual void SetProjection(float fovDegrees, float aspect, float nearZ, float farZ) {}
    // Clears the camera's render target with its clear colour.
    virtual void ClearTarget(bool colour, bool depth, bool stencil, float depthValue, uint32_t stencilValue) {}
};

// An in-game editor.
class Editor {
public:
    virtual ~Editor() = default;
    virtual bool Start() { return true; }
    virtual bool IsFinished() const { return false; }
    virtual void Stop() {}
};

class Achievements {
public:
    virtual ~Achievements() = default;
    // Whether award popups show (the settings panel's notifications box).
    virtual void SetPopupsEnabled(bool /*enabled*/) {}
};

// The settings object of the game flow.
class GameSettings {
public:
    virtual ~GameSettings() = default;
    virtual void Init() {}
    // Fullscreen once more after the desktop turned (the device is reset on the way).
    virtual void ReapplyFullscreen() {}
    virtual bool CanToggleFullScreen() { return false; }
    virtual void ToggleFullScreen() {}
    // Whether the "Settings" panel exists and is visible or on its way in.
    virtual bool IsPanelShowing() { return false; }
    virtual void FillSettingsPopup() {}
    // The window's close button: the quit question. False when no box could be opened.
    virtual bool OpenQuitPrompt() { return false; }
};

// A UI widget or panel, as far as the application touches one.
class Widget {
public:
    virtual ~Widget() = default;
    // A descendant by name (case-insensitive); null when there is none.
    virtual Widget* FindChild(const std::string& name) { return nullptr; }
    virtual void SetVisible(bool visible) {}
    virtual void Render() {}
    // Progress bars: the bar's value, clamped by the bar.
    virtual void SetProgress(float value) {}
    virtual void SetText(const std::u16string& text) {}
};

// ---- Services --------------------------------------------------------------------------------

class GraphicsService {
public:
    virtual ~GraphicsService() = default;
    // Whether the graphics object exists (made by CreateDevice).
    virtual bool Exists() { return false; }
    // Creates the graphics object for the window; no renderer at all also counts as success.
    virtual bool CreateDevice(WindowHandler& window) { return true; }
    // Releases the device data, resets the device for the size and mode, rebuilds the data.
    virtual bool ResetWindow(uint32_t width, uint32_t height, bool fullscreen) { return true; }
    virtual bool IsDeviceReady() { return true; }
    virtual bool IsDeviceBusy() { return false; }
    // Only while the device is making its window or resetting (a lost device is not).
    virtual bool IsCreatingOrResetting() { return false; }
    // The device is reset before the next frame is drawn.
    virtual void MarkForReset() {}
    // A graphics object exists and its device is usable: input events are dropped otherwise.
    virtual bool IsDeviceUsable() { return false; }
    // The screen size of the graphics object and of the 2D layer.
    virtual void SetScreenSize(uint32_t width, uint32_t height) {}
    // The window's client size for the 2D layer.
    virtual void SetWindowSize(uint32_t width, uint32_t height) {}
    // "DisableRenderTargets": no render-target image is lent from now on.
    virtual void DisableRenderTargets() {}
    virtual void ApplyStartupOption() {}
    virtual bool IsHighResAllowed() { return false; }
    virtual void GetBestWideScreenRes(uint32_t& width, uint32_t& height) {}
    virtual void GetBest43ScreenRes(uint32_t& width, uint32_t& height) {}
    // Sets the device up for the window; without a device there is nothing to fail.
    virtual bool InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool unused) { return true; }
    virtual void RegisterImageFormats() {}
    virtual int32_t GetFilteringSetting() { return 1; }
    virtual void SetFilteringCache(bool linear) {}
    virtual float GetGlobalScale() { return 1.0f; }
    // The 2D layer's global scale.
    virtual void Set2DGlobalScale(float scale) {}
    virtual void SetPixelOffsets(int32_t x, int32_t y) {}
    // The scale the mouse correction applies to the pixel offsets.
    virtual float GetOffsetScale() { return 1.0f; }
    virtual void ResetRenderStates() {}
    virtual void Clear(uint32_t argb, float depth, uint32_t stencil) {}
    // False without a device: the frame is then not drawn.
    virtual bool BeginScene() { return false; }
    virtual void EndScene() {}
    virtual void Present() {}
    // The debug-draw manager's per-frame data.
    virtual void RenderDebugDraw() {}
    virtual std::unique_ptr<Camera> CreateCamera(const math::Vec3& eye, const math::Vec3& target,
                                                 const math::Vec3& up, float fovDegrees, float aspect,
                                                 float nearZ, float farZ)
    {
        return nullptr;
    }
    virtual void ClearAtlas() {}
    virtual void ReleaseHitMasks() {}
    // Releases the video streams and the render-target image pool at shut-down.
    virtual void ReleaseStreams() {}
};

class AudioService {
public:
    virtual ~AudioService() = default;
    // Whether the audio manager exists.
    virtual bool ManagerExists() { return false; }
    virtual void StopAllSounds() {}
    virtual void ShutdownManager() {}
    // The back end.
    virtual void StopPlayback() {}
    virtual void ReleaseLoadedSounds() {}
    virtual void ClearPendingList() {}
    virtual void Update(float frameSeconds) {}
    virtual bool HasNoSoundDevice() { return false; }
    // The window lost focus or a move or resize began: the active voice line is suspended,
    // then output pauses.
    virtual void OnFocusLost() {}
    // Focus returned: output resumes, then the suspended voice line carries on.
    virtual void OnFocusGained() {}
    // The system's default output changed or a device went away (main thread).
    virtual void OnDefaultDeviceChanged(const std::string& deviceId) {}
};

class TextService {
public:
    virtual ~TextService() = default;
    // The font layer's registry in the string table; made once.
    virtual void EnsureStringTableHook() {}
    virtual void CreateWordFilter() {}
    virtual void SetFontScriptPath(const std::string& path) {}
    // Draws the texts queued this frame.
    virtual void RenderFontCache() {}
    virtual void ClearInlineSprites() {}
    virtual void ShutdownFonts() {}
    // Device loss: the fonts let their device data go, and make it again after the reset.
    virtual void ReleaseFonts() {}
    virtual void ReloadFonts() {}
    // The language manager's list of known languages.
    virtual bool IsLanguageKnown(const std::string& name) { return false; }
    // Empty when no language is listed.
    virtual std::string GetFirstLanguage() { return {}; }
};

class UIService {
public:
    virtual ~UIService() = default;
    // A loaded panel by name (case-insensitive); null when there is none.
    virtual Widget* FindPanel(const std::string& name) { return nullptr; }
    virtual void DeleteAllPanels() {}
    virtual void AddSpriteSet(const std::string& file, int32_t flag) {}
    virtual void ClearSpriteSet() {}
    // The UI manager's current language name.
    virtual std::string GetCurrentLanguage() { return "english"; }
    // Adds a tag to the active version tags of the per-edition replacements.
    virtual void AddVersionTag(const std::string& tag) {}
};

class GameFlowService {
public:
    virtual ~GameFlowService() = default;
    // Input, current state, popups, transitions and drawing of one frame.
    virtual void Update() {}
    // Releases the running transition and deletes all states.
    virtual void Shutdown() {}
    // Deletes all states and forgets current, previous and pending.
    virtual void Reset() {}
    virtual void ClearPopups() {}
    // Open popups whose second option flag is set.
    virtual int32_t CountOpenFlaggedPopups() { return 0; }
    // The prompt popup: title key, text key, button key; no action. A non-empty textParam takes
    // the place of the text's "%PARAM%".
    virtual void StartPrompt(const std::string& titleKey, const std::string& textKey, const std::string& buttonKey,
                             const std::string& textParam)
    {
    }
    virtual void ShowPopup(const std::string& name) {}
    virtual void ReleaseScreenScale() {}
    virtual void SetupMoreGames(bool flag) {}
    virtual void ResetMoreGames() {}
    virtual std::unique_ptr<GameSettings> CreateGameSettings() { return nullptr; }
    virtual std::unique_ptr<Achievements> CreateAchievements() { return nullptr; }
    // The standard main menu and credits states with their widget actions.
    virtual void BuildStandardMainMenu(GameApp& application) {}
    // The window's focus: the audio pauses (resumes) when the current screen agrees, then the
    // screen hears of it.
    virtual bool PausesAudioOnFocusLoss(bool fullscreen) { return true; }
    virtual bool ResumesAudioOnFocus() { return true; }
    virtual void OnFocusLost() {}
    virtual void OnFocusGained() {}
};

class ConsoleService {
public:
    virtual ~ConsoleService() = default;
    virtual void Start(const std::string& script, const std::string& font) {}
    virtual void SetToggleKey(int32_t virtualKey) {}
    // Runs a command written by the program itself.
    virtual void Execute(const std::string& command) {}
    // Calls the global function with one string argument, passed as a value (never as code).
    virtual void CallFunction(const std::string& function, const std::string& argument) {}
    virtual void Shutdown() {}
    // The developer reload keys.
    virtual void EnableReloadKeys() {}
};

class CursorService {
public:
    virtual ~CursorService() = default;
    virtual void Start() {}
    virtual void Update(float frameSeconds) {}
    // The software cursor of the loading screen.
    virtual void RenderSoftware() {}
    // Releases the loaded cursors and clears the cursor request list.
    virtual void ReleaseCursors() {}
    virtual void Shutdown() {}
};

// Caches of the animation, particle and cutscene layers.
class SceneService {
public:
    virtual ~SceneService() = default;
    virtual void ClearCutsceneCaches() {}
    virtual void ClearParticleCache() {}
    // The factors by which vertex animations scale their geometry.
    virtual void SetVertexAnimationScale(float x, float y) {}
};

// The graphics service until the renderer exists: the window shows at the size and in the
// mode that the start-up chose, and nothing is drawn.
class WindowOnlyGraphics : public GraphicsService {
public:
    bool Exists() override { return window_ != nullptr; }
    bool CreateDevice(WindowHandler& window) override;
    bool InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool unused) override;
    // Forgets the window; call before the window goes.
    void Release() { window_ = nullptr; }

private:
    WindowHandler* window_ = nullptr;
};

// The installed implementation of each service (the default when none is installed).
GraphicsService& GetGraphics();
AudioService& GetAudio();
TextService& GetText();
UIService& GetUI();
GameFlowService& GetGameFlow();
ConsoleService& GetConsole();
CursorService& GetCursor();
SceneService& GetScene();

// Installs an implementation (not owned; it must outlive its use); null restores the default.
void SetGraphics(GraphicsService* service);
void SetAudio(AudioService* service);
void SetText(TextService* service);
void SetUI(UIService* service);
void SetGameFlow(GameFlowService* service);
void SetConsole(ConsoleService* service);
void SetCursor(CursorService* service);
void SetScene(SceneService* service);

// Tests: every service back to its default.
void ResetServicesForTests();

} // namespace app
