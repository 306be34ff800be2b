/*
 * Keeps one slot per service, each pairing a built-in default object with an optional installed
 * pointer. The getters pick between the two on every call, and the setters only store the pointer.
 * The window-only graphics service at the end remembers a window in CreateDevice and sizes and
 * shows it in InitWindow, so the calls belong in that order.
 */
#include "app/app_services.h"

#include "platform/window_handler.h"

namespace app {

namespace {

template <class T>
struct Slot {
    // Lives as long as the slot, so uninstalling a service brings back this same object with
    // whatever state it had.
    T fallback;
    T* installed = nullptr;
    // The choice is made per call: a reference kept across a Set call still names the earlier
    // service.
    T& Get() { return installed ? *installed : fallback; }
};

// A function-local static is built on first use, so static initialisers in other source files can
// already reach the slot.
Slot<GraphicsService>& GraphicsSlot() { static Slot<GraphicsService> s; return s; }
Slot<AudioService>& AudioSlot() { static Slot<AudioService> s; return s; }
Slot<TextService>& TextSlot() { static Slot<TextService> s; return s; }
Slot<UIService>& UISlot() { static Slot<UIService> s; return s; }
Slot<GameFlowService>& GameFlowSlot() { static Slot<GameFlowService> s; return s; }
Slot<ConsoleService>& ConsoleSlot() { static Slot<ConsoleService> s; return s; }
Slot<CursorService>& CursorSlot() { static Slot<CursorService> s; return s; }
Slot<SceneService>& SceneSlot() { static Slot<SceneService> s; return s; }

} // namespace

GraphicsService& GetGraphics() { return GraphicsSlot().Get(); }
AudioService& GetAudio() { return AudioSlot().Get(); }
TextService& GetText() { return TextSlot().Get(); }
UIService& GetUI() { return UISlot().Get(); }
GameFlowService& GetGameFlow() { return GameFlowSlot().Get(); }
ConsoleService& GetConsole() { return ConsoleSlot().Get(); }
CursorService& GetCursor() { return CursorSlot().Get(); }
SceneService& GetScene() { return SceneSlot().Get(); }

void SetGraphics(GraphicsService* service) { GraphicsSlot().installed = service; }
void SetAudio(AudioService* service) { AudioSlot().installed = service; }
void SetText(TextService* service) { TextSlot().installed = service; }
void SetUI(UIService* service) { UISlot().installed = service; }
void SetGameFlow(GameFlowService* service) { GameFlowSlot().installed = service; }
void SetConsole(ConsoleService* service) { ConsoleSlot().installed = service; }
void SetCursor(CursorService* service) { CursorSlot().installed = service; }
void SetScene(SceneService* service) { SceneSlot().installed = service; }

void ResetServicesForTests()
{
    SetGraphics(nullptr);
    SetAudio(nullptr);
    SetText(nullptr);
    SetUI(nullptr);
    SetGameFlow(nullptr);
    SetConsole(nullptr);
    SetCursor(nullptr);
    SetScene(nullptr);
}

bool WindowOnlyGraphics::CreateDevice(WindowHandler& window)
{
    window_ = &window;
    return true;
}

bool WindowOnlyGraphics::InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool)
{
    // Before CreateDevice or after Release there is no window to size, and that counts as success.
    if (!window_) return true;
    if (fullscreen) {
        window_->SetFullscreen(width, height);
    } else {
        window_->SetWindowed(width, height);
    }
    // Shown only after the mode is set, so a hidden window first appears at its chosen size.
    window_->Show();
    return true;
}

} // namespace app
