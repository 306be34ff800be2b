// The popups over the current screen: one process-wide registry that creates a popup per panel
// on first use, queues show and hide requests and carries them out once per frame (shows
// before hides), keeps a chosen popup on top, routes the back key and keyboard navigation to
// the open popups, and runs the yes/no and notice boxes (ui_popup_yesno.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/delegate.h"
#include "core/math_vector.h"
#include "core/named_set.h"
#include "core/notify_event.h"
#include "gameflow/ui_popup.h"

namespace ui {
class UIWidget;
}

namespace gameflow {

// Widget names the yes/no and notice panels ("ui/yesno.ui", "ui/prompt.ui") are bound by.
namespace popup_widgets {
inline constexpr const char* kYesNoPanel = "Yesno";
inline constexpr const char* kYesWidget = "YesWidget";
inline constexpr const char* kNoWidget = "NoWidget";
inline constexpr const char* kYesNoText = "YesNoText";
inline constexpr const char* kYesNoHeading = "YesNoHeading";
inline constexpr const char* kYesNoImage = "YesNoImage";
inline constexpr const char* kCloseButton = "close_btn";
inline constexpr const char* kLabelSuffix = "_txt";
inline constexpr const char* kYesLabel = "YesWidget_txt";
inline constexpr const char* kNoLabel = "NoWidget_txt";
inline constexpr const char* kPromptPanel = "Prompt";
inline constexpr const char* kPromptHeading = "namebox";
inline constexpr const char* kPromptText = "messagebox";
inline constexpr const char* kPromptButton = "btn_ok";
inline constexpr const char* kPromptButtonLabel = "btn_ok_txt";
// The close button a popup registered by name alone gets.
inline constexpr const char* kDefaultCloseButton = "closebutton";
}  // namespace popup_widgets

class UIPopupManager {
public:
    // Event indices of GetEvent.
    enum PopupEvent : int32_t {
        EVENT_SHOWN = 0,
        EVENT_HIDDEN = 1,
        EVENT_SHOW_REQUESTED = 2,
        EVENT_HIDE_REQUESTED = 3,
        EVENT_COUNT = 4,
    };

    // Registration flag bits: options, then the fields present.
    enum RegistrationFlag : uint32_t {
        REG_SHOW_DURING_TRANSITION = 0x01,
        REG_HOLDS_WARNINGS = 0x02,
        REG_CLOSE_ON_BACK = 0x04,
        REG_KEEP_PANEL = 0x08,
        REG_NO_BACKGROUND = 0x10,
        REG_CLOSE_ON_BACK_DEFAULT = 0x20,
        REG_PRIORITY = 0x10000,
        REG_OUTRANKED_MODE = 0x20000,
        REG_SHOW_ANIMATION = 0x40000,
        REG_HIDE_ANIMATION = 0x80000,
        REG_DEFAULT_WIDGET = 0x100000,
        // Apply the registration to a popup that already exists.
        REG_UPDATE_EXISTING = 0x10000000,
    };

    // A queued request.
    struct PopupData {
        std::string name;
        int32_t value1 = 0;
        int32_t value2 = 0;
        bool immediate = false;
        bool keepOnTop = false;
        int32_t sequence = 0;
        int32_t priority = 0;
        int32_t outrankedMode = 0;
        // Breaks ties of equal sequence numbers: the order the requests were made in.
        int64_t order = 0;
    };

    // The argument of AddPopup.
    struct PopupRegistration {
        std::string name;
        std::string closeButton;
        std::string showAnimation;
        std::string hideAnimation;
        std::string defaultWidget;
        int32_t priority = 0;
        int32_t outrankedMode = 0;
        uint32_t flags = 0;
    };

    // Called with 0 before a widget's popup is shown.
    using ClickCallback = num::Delegate<int32_t>;
    // Yes/no and notice callbacks: (event, activated widget).
    using AnswerCallback = num::Delegate<int32_t, ui::UIWidget*>;
    // Optional animation factories.
    using AnimationFactory = UIPopupAnimation* (*)(UIPopup* popup);
    // Whether the game flow is changing state; the game-flow manager's answer unless replaced.
    using ChangingStateQuery = bool (*)();

    struct WidgetPopup {
        std::string popupName;
        ui::UIWidget* widget = nullptr;
        ClickCallback callback;
        int32_t value1 = 0;
        int32_t value2 = 0;
        std::shared_ptr<const bool> alive;
    };

    // The widgets and callbacks of one yes/no panel.
    struct YesNoState {
        std::string panelName;
        ui::UIWidget* yesWidget = nullptr;
        ui::UIWidget* noWidget = nullptr;
        ui::UIWidget* yesTextWidget = nullptr;
        ui::UIWidget* noTextWidget = nullptr;
        AnswerCallback yesCallback;
        AnswerCallback noCallback;
    };

    static UIPopupManager& Instance();

    UIPopupManager();
    virtual ~UIPopupManager();
    UIPopupManager(const UIPopupManager&) = delete;
    UIPopupManager& operator=(const UIPopupManager&) = delete;

    // ---- The one virtual operation ------------------------------------------------------------

    // Navigate of the first open popup in the list.
    virtual void Navigate(int32_t horizontal, int32_t vertical, int32_t action);

    // ---- Registration and lookup --------------------------------------------------------------

    UIPopup* AddPopupFile(const std::string& fileOrName, const std::string& closeButton);
    UIPopup* AddPopup(const PopupRegistration* registration);
    // By name or panel file, any case. Unknown names are registered as "ui/<name>.ui" when asked.
    UIPopup* GetPopup(const std::string& name, bool moveToEnd, bool create);
    // A loaded panel of that name, else the popup's (made sure to exist when asked).
    ui::UIWidget* FindPanelOrPopup(const std::string& name, bool moveToEnd, bool create);
    UIPopup* FindByPanel(const ui::UIWidget* panel) const;
    UIPopup* GetTopPopup() const;
    int32_t CountOpenFlagged() const;
    int32_t CountOpenPopups(bool includeQueued, int32_t* outNoBackground) const;
    const std::vector<UIPopup*>& GetPopups() const { return popups_; }

    // ---- Requests -----------------------------------------------------------------------------

    UIPopup* ShowPopup(const std::string& name, int32_t value1, int32_t value2, bool immediate, bool keepOnTop);
    void HidePopup(const std::string& name, int32_t value1, int32_t value2, bool immediate);
    void CloseAll(bool animated, int32_t value1, int32_t value2);
    // Deletes every popup, widget-popup entry and request.
    void Clear();
    void SetWidgetPopup(ui::UIWidget* widget, const std::string& popupName, const ClickCallback& callback,
                        int32_t value1, int32_t value2);
    void OnWidgetPopupClick(int32_t event, ui::UIWidget* widget);

    bool IsShowPending(const std::string& name) const { return showRequests_.Contains(name); }
    bool IsHidePending(const std::string& name) const { return hideRequests_.Contains(name); }
    size_t GetShowRequestCount() const { return showRequests_.GetCount(); }
    size_t GetHideRequestCount() const { return hideRequests_.GetCount(); }

    // ---- Per frame and input ------------------------------------------------------------------

    void Update(float dt);
    void ProcessRequests();
    void DrawAnimations();
    // Escape (and Enter with AcceptEnter): true when consumed.
    bool HandleBackKey(bool queryOnly, UIPopup** outTarget, bool force);

    // ---- Yes/no and notice boxes (ui_popup_yesno.cpp) -----------------------------------------

    UIPopup* StartYesNo(const std::u16string& text, const std::u16string& heading, const std::string& image,
                        const AnswerCallback& yesCallback, const AnswerCallback& noCallback, bool immediate,
                        const std::u16string& yesLabel, const std::u16string& noLabel, bool keepOnTop,
                        bool holdsWarnings, const std::string& panelName);
    UIPopup* StartYesNoWide(const std::u16string& text, const AnswerCallback& yesCallback,
                            const AnswerCallback& noCallback, bool immediate, const std::u16string& yesLabel,
                            const std::u16string& noLabel, bool keepOnTop, bool holdsWarnings,
                            const std::string& panelName);
    // Always on the panel "Yesno".
    UIPopup* StartYesNoText(const std::string& text, const AnswerCallback& yesCallback,
                            const AnswerCallback& noCallback, bool immediate, const std::string& yesLabel,
                            const std::string& noLabel, bool keepOnTop, bool holdsWarnings);
    UIPopup* StartPrompt(const std::u16string& heading, const std::u16string& text, const std::u16string& buttonLabel,
                         const AnswerCallback& callback, bool immediate, bool keepOnTop, bool holdsWarnings);
    UIPopup* StartPromptNarrow(const std::string& heading, const std::string& text, const std::string& buttonLabel,
                               const AnswerCallback& callback, bool immediate, bool keepOnTop, bool holdsWarnings);
    void OnYesNoClick(int32_t event, ui::UIWidget* widget);
    void OnPromptClose(int32_t event, ui::UIWidget* widget);

    // The yes/no panel started last; the state of a panel by popup (null when none).
    const std::string& GetYesNoPanelName() const { return yesNoPanelName_; }
    const YesNoState* FindYesNoState(const UIPopup* popup) const;
    const AnswerCallback& GetPromptCallback() const { return promptCallback_; }

    // ---- Events and options -------------------------------------------------------------------

    // Shown, hidden, show requested, hide requested; null outside 0..3.
    num::NotifyEvent<UIPopup>* GetEvent(int32_t index);

    UIPopup* GetForcedTop() const { return forcedTop_; }
    ui::UIWidget* GetBackground() const { return background_; }
    void SetBackground(ui::UIWidget* background);
    const math::Vec4& GetBackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const math::Vec4& colour) { backgroundColor_ = colour; }
    float GetBackgroundFadeTime() const { return backgroundFadeTime_; }
    void SetBackgroundFadeTime(float seconds) { backgroundFadeTime_ = seconds; }
    AnimationFactory GetShowFactory() const { return showFactory_; }
    AnimationFactory GetHideFactory() const { return hideFactory_; }
    void SetAnimationFactories(AnimationFactory show, AnimationFactory hide)
    {
        showFactory_ = show;
        hideFactory_ = hide;
    }
    // Null puts the game-flow manager's query back.
    void SetChangingStateQuery(ChangingStateQuery query) { changingStateQuery_ = query; }
    bool IsChangingState() const;

    bool HideBackground = false;
    bool ModalPopups = false;
    bool AcceptEnter = false;
    bool HoldDuringTransitions = true;

    // Priority rules for ProcessRequests; off unless a game turns it on.
    static bool PriorityQueueing;

    // Tests: Clear, the yes/no and notice state, options, listeners and seams back to defaults.
    void ResetForTests();

private:
    using RequestSet = num::NamedSet<PopupData*>;

    static void OnWidgetPopupClickEvent(void* object, int32_t event, ui::UIWidget* widget);
    static void OnYesNoClickEvent(void* object, int32_t event, ui::UIWidget* widget);
    static void OnPromptCloseEvent(void* object, int32_t event, ui::UIWidget* widget);

    bool HoldsForTransition(const UIPopup* popup) const;
    static std::vector<PopupData> SortedRequests(const RequestSet& set);
    static bool TakeRequest(RequestSet& set, const PopupData& request);
    void ProcessShowRequest(const PopupData& request);
    void ProcessHideRequest(const PopupData& request);
    void BringInBackground(bool immediate);
    void FadeOutBackground();
    void AdjustBackgroundForHide(UIPopup* hidden);
    void UpdateBackground(int32_t openCount);
    ui::UIWidget* LiveBackground() const;
    void ReleaseMouseCapture();
    UIPopup* FindYesNoOwner(ui::UIWidget* widget) const;

    num::NotifyEvent<UIPopup> events_[EVENT_COUNT];
    RequestSet showRequests_;
    RequestSet hideRequests_;
    std::vector<WidgetPopup> widgetPopups_;
    std::vector<UIPopup*> popups_;

    // Yes/no boxes, one state per panel; the panel started last; the notice callback.
    std::map<const UIPopup*, YesNoState> yesNo_;
    std::string yesNoPanelName_;
    AnswerCallback promptCallback_;

    ui::UIWidget* background_ = nullptr;
    std::shared_ptr<const bool> backgroundAlive_;
    math::Vec4 backgroundColor_{1.0f, 1.0f, 1.0f, 1.0f};
    float backgroundFadeTime_ = 0.5f;
    UIPopup* forcedTop_ = nullptr;
    AnimationFactory showFactory_ = nullptr;
    AnimationFactory hideFactory_ = nullptr;
    ChangingStateQuery changingStateQuery_ = nullptr;
    int64_t nextOrder_ = 0;
};

} // namespace gameflow
