// The owner of every loaded panel: one ordered list that is both the draw order (first =
// bottom) and the input order (offered from the top down), the per-frame update and drawing,
// fitting to the screen, text and image refreshes, and the widget notifications.
// The manager is also a keyboard, mouse and gesture listener; panel loading lives in
// ui_panel_files.cpp and input dispatch in ui_manager_input.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lua_state.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "core/notify_event.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace camera {
class AbstractCamera;
}

namespace ui {

class UIWidget;
class UITextField;

// Points the widgets' links (manager, destroyed and hidden notices, default font, factory) at
// the UI manager. The manager does it when it is first built; call it again after the links
// were reset.
void InstallManagerLinks();

class UIManager : public input::KeyboardListener, public input::MouseListener, public input::GestureListener {
public:
    // Pointer indices 0..10 of the input layer; 0 is the mouse.
    static constexpr int32_t kPointerCount = 11;
    // Widget event numbers 0..34.
    static constexpr int32_t kEventCount = 35;
    // The widget-destroyed notification, then one object per event number.
    static constexpr int32_t kWidgetEventCount = kEventCount + 1;
    static constexpr const char* kDefaultFontName = "SmallFont";
    static constexpr const char* kDefaultLanguage = "English";
    static constexpr const char* kTipsPanelName = "_TipsPanel";

    // Called by loaders at each step while a loading screen runs, so that it stays alive.
    using LoadingCallback = void (*)(void* user);
    // An optional creator asked by AddPanelEx; null means the built-in factory.
    using WidgetCreator = UIWidget* (*)(UIWidget* parent, const std::string& typeWord, void* user);

    // A panel file that failed to load; never tried again while the program runs.
    struct InvalidPanel {
        std::string fileName;
    };

    // ---- Access and life ---------------------------------------------------------------------

    // The process-wide manager, constructed on first call.
    static UIManager& Instance();
    // The process-wide manager while it exists: null before the first Instance call and once
    // it is being destroyed at exit (widgets deleted that late must not revive it).
    static UIManager* Existing();

    UIManager();
    ~UIManager() override;
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // ---- Panel list --------------------------------------------------------------------------

    // Appends at the top unless already listed; marks the widget loaded in both cases.
    void AddLoadedPanel(UIWidget* widget);
    // A plain widget without parent under that name, appended with AddLoadedPanel.
    UIWidget* AddEmptyPanel(const std::string& name);
    // First panel from the bottom whose name (FindPanel) or source file name (FindPanelByFile)
    // equals the given one without regard to case.
    UIWidget* FindPanel(const std::string& name) const;
    UIWidget* FindPanelByFile(const std::string& fileName) const;
    // Searches each panel's tree by name, topmost panel first.
    UIWidget* FindWidgetInPanels(const std::string& name) const;
    // Whether the widget was listed; deleted when del is true, else only its loaded mark goes.
    bool RemovePanel(UIWidget* widget, bool del);
    // To the top, but below visible panels of a higher layer.
    void MovePanelToTop(UIWidget* widget);
    // Just before other; a missing other sends the widget to the bottom.
    void MovePanelBefore(UIWidget* widget, UIWidget* other);
    // Place counted from the bottom; 0 also for a widget that is not listed.
    int32_t GetPanelIndex(const UIWidget* widget) const;
    // The last panel (the topmost visible one with visibleOnly); outIndex untouched for none.
    UIWidget* GetTopPanel(bool visibleOnly, int32_t* outIndex = nullptr) const;
    // Appends every visible panel, bottom up.
    void CollectPanels(std::vector<UIWidget*>& out) const;
    void HideAllPanels();
    // Deletes every panel bottom up and the tips panel.
    void DeleteAllPanels();
    void Clear() { DeleteAllPanels(); }
    const std::vector<UIWidget*>& GetPanels() const { return panels_; }

    // ---- Frame -------------------------------------------------------------------------------

    void Update(float frameTime);
    void Render(const math::Vec2& offset, float zoom);
    // Fits panels to the usable screen rectangle. Without a panel and with visibleOnly false,
    // now = false only defers the work to the next Update.
    void RescalePanels(bool visibleOnly, UIWidget* panel, bool now, bool notify);
    num::NotifyEvent<UIManager>& GetRescaleEvent() { return rescaleEvent_; }

    // ---- Text, images and devices --------------------------------------------------------------

    void RefreshTexts();
    void RefreshFonts();
    void ReloadImages();
    void ReleaseDeviceObjects();
    static void SetEastAsianText(bool on);
    static bool IsEastAsianText();
    void RunConsoleCommand(const std::string& text);

    // ---- State ---------------------------------------------------------------------------------

    // The manager's own switch: while off it neither draws nor reacts to input. (The listener
    // switches of the bases are SetInputEnabled's.)
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

    void SetLoadingCallback(LoadingCallback callback, void* user)
    {
        loadingCallback_ = callback;
        loadingUser_ = user;
    }
    LoadingCallback GetLoadingCallback() const { return loadingCallback_; }
    void* GetLoadingUser() const { return loadingUser_; }
    // Runs the loading callback when one is installed.
    void CallLoadingCallback();

    UIWidget* GetFocusWidget() const { return focusWidget_; }
    UIWidget* GetNavigationWidget() const { return navigationWidget_; }
    void SetNavigationWidget(UIWidget* widget) { navigationWidget_ = widget; }
    // Drops a navigation widget gone from view or under a modal panel; without one, the first
    // linked widget of the topmost panel that has one (above any shown modal panel) takes over.
    // The manager's update and drawing do it; a key pressed before the next update asks too.
    UIWidget* RefreshNavigationWidget();
    // While the keyboard walks the panels a frame is drawn round the navigation widget, so the
    // player sees where Enter lands; the mouse hides it again.
    bool IsNavigationFrameShown() const { return navigationFrameShown_; }
    void SetNavigationFrameShown(bool shown) { navigationFrameShown_ = shown; }
    // The navigation widget, when the frame is drawn round it this frame; null otherwise.
    UIWidget* GetFramedWidget() const;
    UIWidget* GetDropDown() const { return dropDown_; }
    void SetDropDown(UIWidget* dropDown) { dropDown_ = dropDown; }
    UIWidget* GetDragWidget() const { return dragWidget_; }
    const math::Vec2& GetDragStart() const { return dragStart_; }
    UIWidget* GetCaptureWidget() const { return captureWidget_; }
    UITextField* GetFocusedTextField() const { return focusedTextField_; }
    UIWidget* GetTipsPanel() const { return tipsPanel_; }
    UIWidget* GetCurrentTip() const { return currentTip_; }
    const std::string& GetCurrentTipId() const { return currentTipId_; }
    void SetCurrentTipId(const std::string& id) { currentTipId_ = id; }
    // The widget under the pointer that asked for the current tip. While one is known, the tip
    // closes as soon as that widget is gone, hidden, or covered by a panel opened over it.
    void SetTipOwner(const UIWidget* owner);
    const UIWidget* GetTipOwner() const;
    // Closes the current tip; the next tip comes with the next pointer move.
    void CloseTip();
    const math::Vec2& GetMousePosition() const { return mousePosition_; }
    const std::string& GetDefaultFontName() const { return defaultFontName_; }

    // The language name handed to the localisation table and used as an image folder: only a
    // plain word is taken (no "/", "\" or ".."); anything else is refused with a log line.
    bool SetLanguage(const std::string& language);
    const std::string& GetLanguage() const { return language_; }

    // Not owned; set by the game flow's UI state.
    camera::AbstractCamera* GetCamera() const { return camera_; }
    void SetCamera(camera::AbstractCamera* camera) { camera_ = camera; }

    // Index 0: the widget-destroyed notification; index n + 1: event number n. Null outside.
    num::NotifyEvent<UIWidget>* GetWidgetEvent(int32_t index);
    num::NotifyEvent<UIWidget>& GetWidgetDestroyedEvent() { return widgetEvents_[0]; }
    // The notification of a widget event number 0..34; null outside.
    num::NotifyEvent<UIWidget>* GetEventNotify(int32_t eventNumber)
    {
        return eventNumber < 0 || eventNumber >= kEventCount ? nullptr : GetWidgetEvent(eventNumber + 1);
    }
    // Fired by every widget's destructor: forgets the widget everywhere (panel list, focus,
    // navigation, capture, drag, drop-down, tips, text field, pressed lists), then tells the
    // other listeners.
    void NotifyWidgetDestroyed(UIWidget* widget);

    const std::vector<std::string>& GetPanelVariants() const { return panelVariants_; }
    bool IsInvalidPanel(const std::string& fileName) const { return invalidPanels_.Contains(fileName); }

    // ---- Panel files and factory (ui_panel_files.cpp) -------------------------------------------

    UIWidget* AddPanel(const std::string& fileName);
    UIWidget* AddPanelEx(const std::string& fileName, WidgetCreator creator = nullptr, void* user = nullptr);
    UIWidget* CreateWidgetFromTable(UIWidget* parent, const script::LuaObject& table);
    UIWidget* CreateWidgetOfType(UIWidget* parent, const std::string& typeWord);
    void ClearPanelVariants();
    void AddPanelVariant(const std::string& word);
    bool ResolveVariantFile(std::string& path) const;
    void ScalePanelToAssetSize(UIWidget* panel, int32_t assetWidth, int32_t assetHeight);

    // ---- Input dispatch, focus, capture, drag, tips (ui_manager_input.cpp) -----------------------

    void SetFocusWidget(UIWidget* widget);
    void SetTextFocus(UIWidget* widget);
    bool HasTextFocus() const;
    void SetCapture(UIWidget* widget);
    void ReleaseCapture(UIWidget* widget);
    void SetInputEnabled(bool on);
    void BeginDrag(UIWidget* widget);
    void AddPressedWidget(UIWidget* widget, int32_t pointer);
    bool WasPressed(const UIWidget* widget, int32_t pointer) const;
    bool IsMouseOverUI(const math::Vec2& position) const;
    bool IsOverDrawableUI(const math::Vec2& position) const;
    UIWidget* FindWidgetAt(const math::Vec2& position, bool inputOnly, const UIWidget* skipPanel) const;
    void RequestMouseOverRefresh();
    // The pointer-moved handling: both passes and the tip choice.
    void MouseMove(const math::Vec2& previous, const math::Vec2& position);
    // The manager's own button and wheel handling (the mouse and gesture forms feed these).
    void ButtonPressed(int32_t button, const math::Vec2& position);
    void ButtonReleased(int32_t button, const math::Vec2& position);
    void Wheel(int32_t direction, const math::Vec2& position);
    // Per frame: the tip delay, placement and the tips panel's update.
    void UpdateTips(float frameTime);
    // The owner of the current tip is alive, shown and not covered at the pointer.
    bool IsTipOwnerShowing() const;

    // Keyboard listener.
    void OnKeyDown(const input::KeyState& key) override;
    void OnKeyUp(const input::KeyState& key) override;
    void OnChar(uint32_t code) override;
    void OnKeyHeld(const input::KeyState& key) override;
    void OnKeyAux(const input::KeyState& key) override;

    // Mouse listener. OnMouseClick is the held-button event, OnMouseAux the held repeat,
    // OnMouseHoverEnd the drag move.
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMousePressById(int32_t mouseId, const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseDoublePress(const input::GestureEvent& button, const math::Vec2& pressPosition) override;
    void OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseReleaseById(int32_t mouseId, const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseClick(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseAux(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseLongPress(const input::GestureEvent& button, const input::MouseState& state) override;
    void OnMouseWheel(int32_t direction, const input::MouseState& state) override;
    void OnMouseHover(const input::MouseState& state) override;
    void OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition) override;
    void OnMouseHoverEnd(const math::Vec2& dragStart, const input::MouseState& state) override;
    void OnMouseDragEnd(const math::Vec2& dragStart, const input::MouseState& state) override;

    // Gesture listener: first touch press, release, move, and the pinch.
    void OnTouchDown(float x, float y, int32_t flag) override;
    void OnTouchUp(float x, float y, int32_t flag) override;
    void OnTouchMove(float x, float y, int32_t flag) override;
    void OnTouchScroll(float x, float y, float amount) override;

    // Tests: deletes every panel and the tips panel, forgets every widget reference, the
    // invalid files and the variants, and restores the construction defaults.
    void ResetForTests();

private:
    // AddPanelEx without its guard against memory running out.
    UIWidget* LoadPanelFile(const std::string& fileName, WidgetCreator creator, void* user);
    // The manager's own listener on the widget-destroyed notification.
    static void OnWidgetDestroyedCallback(UIWidget* sender, void* listener, uint32_t userData);
    void ForgetWidget(UIWidget* widget);
    // Usable screen rectangle (left, top, right, bottom); false without application or window.
    static bool GetUsableRect(math::Vec4& rect);
    void FitPanel(UIWidget* panel, const math::Vec4& rect);
    bool IsListed(const UIWidget* widget) const;
    void RenderNavigationFrame(const math::Vec2& offset, float zoom) const;

    // Field order follows the manager's description.
    LoadingCallback loadingCallback_ = nullptr;
    void* loadingUser_ = nullptr;
    UIWidget* focusWidget_ = nullptr;
    UIWidget* navigationWidget_ = nullptr;
    bool navigationFrameShown_ = false;
    UIWidget* dropDown_ = nullptr;
    UIWidget* dragWidget_ = nullptr;
    math::Vec2 dragStart_;
    UIWidget* captureWidget_ = nullptr;
    std::vector<UIWidget*> pressed_[kPointerCount];
    num::NotifyEvent<UIManager> rescaleEvent_;
    std::vector<UIWidget*> panels_;
    bool enabled_ = true;
    bool mouseOverRefresh_ = false;
    bool rescalePending_ = false;
    UIWidget* tipsPanel_ = nullptr;
    UIWidget* currentTip_ = nullptr;
    std::string currentTipId_;
    const UIWidget* tipOwner_ = nullptr;
    std::shared_ptr<const bool> tipOwnerAlive_;
    math::Counter tipDelay_;
    math::Vec2 mousePosition_;
    std::string defaultFontName_ = kDefaultFontName;
    std::string language_ = kDefaultLanguage;
    UITextField* focusedTextField_ = nullptr;
    camera::AbstractCamera* camera_ = nullptr;
    num::NotifyEvent<UIWidget> widgetEvents_[kWidgetEventCount];
    num::NamedSet<InvalidPanel*> invalidPanels_;
    std::vector<std::string> panelVariants_;
    // Held while a synthetic capture release is delivered, so it cannot re-enter.
    bool releasingCapture_ = false;

    // ---- Added by ui-panels (input dispatch, ui_manager_input.cpp) ----
public:
    // A widget that was hidden: the capture it holds ends (no release is sent), and it stops
    // being the focus widget, the focused text field's owner, the drag widget and the open
    // drop-down. The widget's OnVisibilityChanged reaches this for every hidden widget.
    void ForgetHiddenWidget(UIWidget* widget);

    // A modal panel takes the whole screen's input while it is shown: pointer walks, hit queries
    // and the keyboard navigation stop at it, and a text field below it does not edit.
    void SetModalPanel(UIWidget* panel, bool modal);
    bool IsModalPanel(const UIWidget* panel) const;
    // The widget's panel lies under a shown modal panel.
    bool IsBelowModalPanel(const UIWidget* widget) const;

private:
    bool IsShownModal(const UIWidget* panel) const;
    std::vector<UIWidget*> modalPanels_;
};

} // namespace ui
