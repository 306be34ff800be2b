// One popup: a .ui panel shown over the current screen and hidden again, with its options, its
// keyboard-navigation list and its show and hide behaviour. The popup manager owns every popup
// and carries out show and hide requests once per frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "ui/ui_widget.h"

namespace gameflow {

class GameTransition;
class UIPopup;

// An animation object made by the popup manager's optional factories; owned by its popup.
class UIPopupAnimation {
public:
    virtual ~UIPopupAnimation() = default;
    virtual void Update(float dt, UIPopup* popup) = 0;
    virtual void Draw(UIPopup* popup) = 0;
    virtual bool IsFinished() = 0;

    // Whether the panel stays visible once the animation is over.
    bool visibleAtEnd = false;
};

class UIPopup {
public:
    // Show and hide hooks: true when the hook animates the popup itself.
    using Hook = bool (*)(UIPopup* popup, uint32_t user);
    // Called with the transition once the outgoing half has covered the screen.
    using TransitionCallback = num::Delegate<GameTransition*>;

    static constexpr int32_t kDefaultEvent = ui::UIWidget::EVENT_LMB_RELEASE;

    // Loads the panel (LoadPanel); with a panel, the popup takes the panel's name.
    UIPopup(const std::string& name, const std::string& closeButton);
    virtual ~UIPopup();
    UIPopup(const UIPopup&) = delete;
    UIPopup& operator=(const UIPopup&) = delete;

    // ---- Virtual operations, in slot order ------------------------------------------------------

    // The two values travel with the request; nothing here reads them.
    virtual void Show(int32_t value1, int32_t value2, bool immediate);
    virtual void Hide(int32_t value1, int32_t value2, bool immediate);
    virtual void DrawAnimation();
    virtual void Update(float dt);
    virtual void HideNow();
    virtual void HideImmediately();
    virtual void Navigate(int32_t horizontal, int32_t vertical, int32_t action);

    // ---- Panel --------------------------------------------------------------------------------

    // Drops the panel held (kept loaded with KeepPanel) and takes the panel of the name: a
    // loaded panel of that name, else "ui/<name>.ui" through the file layer. Absolute names
    // and ".." levels are refused with a log line and leave the popup without a panel.
    void LoadPanel(const std::string& name);
    // Absolute names and ".." levels could reach files outside the data folder.
    static bool IsRefusedPanelName(const std::string& name);

    // Open: the panel is visible, or an animation object runs.
    bool IsShown() const;
    // Busy: the panel has timed steps queued, or an animation object runs.
    bool IsBusy() const;

    ui::UIWidget* GetWidget(const std::string& name) const;
    void SetWidgetVisible(const std::string& name, bool visible);
    // False when the panel has no widget of that name.
    bool SetEvent(const std::string& widgetName, const ui::UIWidget::EventDelegate& callback, int32_t event);
    // With a suffix and a child named name + suffix, the child takes the text and the widget an
    // empty one.
    void SetWidgetText(const std::string& widgetName, const std::u16string& text, const std::string& suffix);
    // A widget also sets CloseOnBack.
    void SetDefaultWidget(ui::UIWidget* widget, int32_t event);
    void AddNavWidget(const std::string& name);
    void ClearNavWidgets();
    void SetHeld(const std::string& name, bool hold, bool releaseAllFirst);
    // Through the manager when it has a shared background, else hidden at once (animated).
    void Close();
    // Binds the widget to a state change behind a transition, closing the popup first.
    void SetupTransition(const std::string& widgetName, const std::string& stateName, const std::string& secondName,
                         const TransitionCallback& callback);

    // Show and hide animation choices of the shared popup-animation keys.
    void SetShowAnimation(const std::string& animationName, bool add);
    void SetHideAnimation(const std::string& animationName, bool add);

    // ---- Fields -------------------------------------------------------------------------------

    const std::string& GetName() const { return name_; }
    const std::string& GetPanelFile() const { return panelFile_; }
    const std::string& GetCloseButtonName() const { return closeButton_; }
    // Null once the UI manager has deleted the panel.
    ui::UIWidget* GetPanel() const { return panelAlive_ && *panelAlive_ ? panel_ : nullptr; }
    bool IsPanelWidget() const { return isPanelWidget_; }

    const std::vector<ui::UIWidget*>& GetNavWidgets() const { return navWidgets_; }
    int32_t GetNavIndex() const { return navIndex_; }
    const std::vector<ui::UIWidget*>& GetHeldWidgets() const { return heldWidgets_; }
    ui::UIWidget* GetDefaultWidget() const { return defaultWidget_; }
    int32_t GetDefaultEvent() const { return defaultEvent_; }

    void SetShowHook(Hook hook, uint32_t user)
    {
        showHook_ = hook;
        showHookUser_ = user;
    }
    void SetHideHook(Hook hook, uint32_t user)
    {
        hideHook_ = hook;
        hideHookUser_ = user;
    }
    UIPopupAnimation* GetAnimation() const { return animation_; }
    // Takes ownership; a previous object is deleted.
    void SetAnimation(UIPopupAnimation* animation);

    bool BlockInput = true;
    bool KeepPanel = false;
    bool CloseOnBack = true;
    bool ShowDuringTransition = false;
    bool HoldsWarnings = false;
    bool NoBackground = false;
    bool DefaultOnly = false;
    int32_t Priority = 0;
    // 0 keep the request queued, 1 drop it, 2 never outranked.
    int32_t OutrankedMode = 0;

private:
    static void OnCloseButtonEvent(void* object, int32_t event, ui::UIWidget* widget);
    static void OnCloseEvent(void* object, int32_t event, ui::UIWidget* widget);
    void OnCloseButton(int32_t event, ui::UIWidget* widget);
    void ChooseInputBlocker();

    // Widgets whose activate event this popup bound, unbound again when it is deleted.
    struct BoundWidget {
        ui::UIWidget* widget;
        std::shared_ptr<const bool> alive;
    };

    // The text field that had the keyboard below this popup when it opened: it gets it back
    // when the popup closes, so typing goes on where it was.
    void KeepTextFocusBelow(ui::UIWidget* panel);
    void GiveBackTextFocus(ui::UIWidget* panel);

    BoundWidget textFocusBelow_{nullptr, nullptr};
    std::string name_;
    std::string panelFile_;
    std::string closeButton_;
    ui::UIWidget* panel_ = nullptr;
    std::shared_ptr<const bool> panelAlive_;
    std::vector<ui::UIWidget*> navWidgets_;
    int32_t navIndex_ = 0;
    std::vector<ui::UIWidget*> heldWidgets_;
    Hook showHook_ = nullptr;
    uint32_t showHookUser_ = 0;
    Hook hideHook_ = nullptr;
    uint32_t hideHookUser_ = 0;
    ui::UIWidget* defaultWidget_ = nullptr;
    int32_t defaultEvent_ = kDefaultEvent;
    UIPopupAnimation* animation_ = nullptr;
    bool isPanelWidget_ = false;
    std::vector<BoundWidget> boundWidgets_;
};

// Sprite animations of the widget and its descendants start again from their first frame.
void UIPopupRestartSpriteAnimations(ui::UIWidget* widget);

} // namespace gameflow
