// A game state with UI panels, a background scene, a camera and input listeners: the base of
// every screen. Panels are loaded once and shown on entry, hidden on exit; the UI manager owns
// them. Input goes to the popups first (Escape, Enter), then to the scene.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "core/math_vector.h"
#include "gameflow/game_state.h"
#include "gameflow/game_transition.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "ui/ui_sprite.h"

namespace background {
class BGScene;
}
namespace camera {
class FbCamera;
}
namespace ui {
class UIWidget;
}

namespace gameflow {

class ScreenCapTool;

class UIState : public GameState,
                public input::MouseListener,
                public input::KeyboardListener,
                public input::GestureListener {
public:
    // Widget callbacks: (event number, widget), called on the bound object.
    using WidgetCallback = num::Delegate<int32_t, ui::UIWidget*>;

    static constexpr const char* kFadeImage = "ui_img/fade_bg.png";
    static constexpr const char* kRolloverSound = "button_rollover";
    static constexpr const char* kPressSound = "button_press";
    static constexpr float kSceneWarmUp = 0.1f;
    // Ctrl+Alt+S, or this many buttons or touches down at once, opens the capture tool.
    static constexpr int32_t kCaptureKey = 'S';
    static constexpr int32_t kCapturePointers = 5;

    // The camera is not owned; OnEnter skips it when null, but Render needs one.
    UIState(camera::FbCamera* camera, const std::string& panelFile = {}, const std::string& enterCommand = {},
            const std::string& exitCommand = {});
    ~UIState() override;

    // ---- GameState ----
    bool OnEnter() override;
    bool OnExit() override;
    bool Update(float dt) override;
    // Clears the first-update mark.
    bool TransitionUpdate(float dt) override;
    bool Render() override;
    void Setup() override;
    void RenderContent(bool withUI, bool withOverlay) override;
    std::string GetTypeName() const override { return "ui_state"; }
    void OnNavigate(int32_t horizontal, int32_t vertical, int32_t action) override;
    bool IsCapturing() const override { return capture_ != nullptr; }

    // ---- Hooks of the screens ----
    // Scene, RenderBelowUI, panels (withUI), scene overlay and RenderAboveUI (withOverlay).
    virtual bool RenderLayers(const math::Vec2& offset, float scale, bool withUI, bool withOverlay);
    // Opens the capture tool when none is open and cheats are on.
    virtual bool StartScreenCapture();
    virtual bool RenderBelowUI() { return true; }
    virtual bool RenderAboveUI() { return true; }
    virtual bool OnEnterUI() { return true; }
    // Once after each entry and once after each transition.
    virtual void OnFirstUpdate() {}
    virtual void GetOverlayPosition(math::Vec2& out) { out = math::Vec2(0.6f, 0.1f); }
    virtual float GetOverlayTextSize() { return 0.04f; }

    // ---- Input listeners ----
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseWheel(int32_t direction, const input::MouseState& state) override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnKeyDown(const input::KeyState& key) override;
    void OnKeyHeld(const input::KeyState& key) override;
    // Gestures become mouse calls on the state itself; a gesture with a non-zero flag is ignored.
    void OnTouchHeld(float x, float y, int32_t flag) override;
    void OnTouchDown(float x, float y, int32_t flag) override;
    void OnTouchUp(float x, float y, int32_t flag) override;
    void OnTouchMove(float x, float y, int32_t flag) override;
    void OnTouchScroll(float x, float y, float amount) override;

    // ---- Panels and widgets ----
    // Loads the panel (hidden) and the scene named after it (".luac" then ".lua").
    bool AddPanel(const std::string& panelFile, bool clearFirst);
    // Loads the panel as it is (not hidden), without a scene.
    bool AddPanelNoScene(const std::string& panelFile);
    // The first widget of that name in the panels, in panel order; null (logged) when none.
    ui::UIWidget* GetWidget(const std::string& name);
    bool SetWidgetEvent(const std::string& widgetName, int32_t event, const WidgetCallback& callback);
    // Activating the widget shows the popup (through the popup manager).
    bool SetWidgetPopup(const std::string& widgetName, const std::string& popupName,
                        const num::Delegate<int32_t>& onClick = {}, int32_t value1 = 0, int32_t value2 = 0);
    // Activating the widget starts a transition to the state (through the transition manager).
    bool SetupTransition(const std::string& widgetName, const std::string& stateName,
                         const std::string& secondName = {}, const TransitionCallback& first = {},
                         const TransitionCallback& second = {});

    // ---- Fields screens read and tune ----
    camera::FbCamera* GetCamera() const { return camera_; }
    const std::vector<ui::UIWidget*>& GetPanels() const { return panels_; }
    const std::vector<std::string>& GetPanelNames() const { return panelNames_; }
    const std::string& GetEnterCommand() const { return enterCommand_; }
    const std::string& GetExitCommand() const { return exitCommand_; }
    const std::string& GetMusic() const { return music_; }
    void SetMusic(const std::string& name) { music_ = name; }
    background::BGScene& GetScene() { return *scene_; }
    bool IsSceneOff() const { return sceneOff_; }
    void SetSceneOff(bool off) { sceneOff_ = off; }
    std::vector<ui::UIWidget*>& GetFocusList() { return focusList_; }
    int32_t GetFocusIndex() const { return focusIndex_; }
    void SetFocusIndex(int32_t index) { focusIndex_ = index; }
    bool GetDrawTransitions() const { return drawTransitions_; }
    void SetDrawTransitions(bool on) { drawTransitions_ = on; }
    bool GetShowFrameRate() const { return showFrameRate_; }
    void SetShowFrameRate(bool on) { showFrameRate_ = on; }
    bool GetShowPointer() const { return showPointer_; }
    void SetShowPointer(bool on) { showPointer_ = on; }
    bool GetShowProfiler() const { return showProfiler_; }
    void SetShowProfiler(bool on) { showProfiler_ = on; }
    bool IsRendering() const { return rendering_; }
    int32_t GetFramesDrawn() const { return framesDrawn_; }
    float GetSmoothedTimeStep() const { return smoothedTimeStep_; }
    float GetUIEnterTime() const { return uiEnterTime_; }
    bool IsFirstUpdateDone() const { return firstUpdateDone_; }
    ScreenCapTool* GetCaptureTool() const { return capture_.get(); }

protected:
    void SetListenersEnabled(bool on);
    void CloseCapture();
    // The three drawing paths of Render.
    bool RenderCapture();
    bool RenderDirect();
    bool RenderScaled();
    // Scene, RenderBelowUI, panels, scene overlay, RenderAboveUI, at offset (0, 0) and scale 1.
    void RenderFrameLayers();
    void RenderPointerInfo();
    void RenderProfilerLines();
    static void CallWidgetCallback(void* object, int32_t event, ui::UIWidget* widget);

    camera::FbCamera* camera_ = nullptr;
    std::vector<ui::UIWidget*> panels_;
    std::vector<std::string> panelNames_;
    std::string enterCommand_;
    std::string exitCommand_;
    std::string music_;
    ui::UISprite fadeSprite_;
    std::unique_ptr<background::BGScene> scene_;
    bool sceneOff_ = false;
    std::vector<ui::UIWidget*> focusList_;
    int32_t focusIndex_ = 0;
    bool drawTransitions_ = true;
    bool showFrameRate_ = false;
    bool showPointer_ = false;
    bool rendering_ = false;
    bool showProfiler_ = false;
    int32_t framesDrawn_ = 0;
    float smoothedTimeStep_ = -1.0f;
    float uiEnterTime_ = 0.0f;
    bool firstUpdateDone_ = false;
    std::unique_ptr<ScreenCapTool> capture_;
    // Callbacks bound to widget events; a list keeps their addresses fixed. The panels outlive
    // the state (the UI manager owns them), so the state unbinds what it bound when it goes.
    struct BoundEvent {
        WidgetCallback callback;
        ui::UIWidget* widget = nullptr;
        int32_t event = 0;
        std::shared_ptr<const bool> alive;
    };
    std::list<BoundEvent> boundEvents_;
};

} // namespace gameflow
