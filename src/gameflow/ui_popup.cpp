/*
 * Runs a UI panel as a popup. LoadPanel finds or adds the panel, binds its close widgets and
 * leaves it hidden; Show and Hide then let the panel play its own animations, install one from the
 * manager's factory, or start one through UIPopupAnimations. A factory animation is owned here,
 * and Update advances it and sets the panel's final visibility. The panel lives in the UI manager
 * and may vanish on its own, so it is fetched through GetPanel and tested before use, and widgets
 * bound for closing are kept with an alive flag.
 */
#include "gameflow/ui_popup.h"

#include <algorithm>

#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/ui_popup_animations.h"
#include "gameflow/ui_popup_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_text_field.h"

namespace gameflow {

namespace {

// Sprite animations start again from their first frame each time a popup opens.
void UIPopupRestartSprites(ui::UIWidget* widget)
{
    for (int32_t i = 0; i < ui::UIWidget::kSpriteCount; ++i) {
        ui::UISprite& sprite = widget->GetSprite(i);
        sprite.animTime = 0.0f;
        sprite.frameCounter = 0;
    }
    std::vector<ui::UIWidget*> children;
    widget->CollectChildren(children, false);
    // Calls itself for the collected children, so nested widgets restart as well.
    for (ui::UIWidget* child : children) UIPopupRestartSprites(child);
}

bool UIPopupAnimationsAllowed()
{
    // With no application, or one that is shutting down, Show puts the panel in place at once and
    // Hide just makes it invisible.
    const GameApp* app = GameApp::GetInstance();
    return app != nullptr && !app->IsShuttingDown();
}

} // namespace

void UIPopupRestartSpriteAnimations(ui::UIWidget* widget)
{
    if (widget) UIPopupRestartSprites(widget);
}

bool UIPopup::IsRefusedPanelName(const std::string& name)
{
    // An empty name is accepted: LoadPanel takes it as a request to load the remembered panel file
    // again.
    return !name.empty() && !vfs::IsDataRelative(name);
}

UIPopup::UIPopup(const std::string& name, const std::string& closeButton)
    : name_(name), panelFile_(name), closeButton_(closeButton)
{
    LoadPanel(name);
    // From here on the popup goes by the panel's own name, which can differ from the name or file
    // it was created with. Close and SetupTransition hand this name to the popup manager.
    if (ui::UIWidget* panel = GetPanel()) name_ = panel->GetName();
}

UIPopup::~UIPopup()
{
    delete animation_;
    // The panel may outlive the popup in the UI manager: its widgets must not call back here.
    for (const BoundWidget& bound : boundWidgets_) {
        if (!*bound.alive) continue;
        // Clears the event only if it still points here; a widget that was bound to something else
        // since, for instance by SetupTransition, keeps its new handler.
        if (bound.widget->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).object == this) {
            bound.widget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, ui::UIWidget::EventDelegate{});
        }
    }
}

void UIPopup::LoadPanel(const std::string& name)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    if (ui::UIWidget* old = GetPanel()) {
        if (!KeepPanel) manager.RemovePanel(old, true);
    }
    // These pointers refer to the old panel and its widgets, so they are dropped before any of the
    // early returns below.
    panel_ = nullptr;
    panelAlive_.reset();
    navWidgets_.clear();
    heldWidgets_.clear();
    defaultWidget_ = nullptr;
    boundWidgets_.clear();
    isPanelWidget_ = false;

    if (IsRefusedPanelName(name)) {
        LOG_MSG(MSG_ERROR) << "Refused popup panel name outside the data folder: " << name;
        return;
    }
    if (!name.empty()) {
        // Fills in the folder and the extension where they are missing: "shop" becomes
        // "ui/shop.ui", "shop.ui" becomes "ui/shop.ui", and "menus/shop.ui" stays as it is.
        panelFile_ = name;
        if (name.find('/') == std::string::npos) panelFile_ = "ui/" + name;
        if (name.find('.') == std::string::npos) panelFile_ += ".ui";
    }

    // A panel the UI manager already has under this name is used as it is; the file is loaded only
    // when there is none.
    ui::UIWidget* panel = name.empty() ? nullptr : manager.FindPanel(name);
    if (panel) {
        panelFile_ = name;
    } else if (!panelFile_.empty()) {
        panel = manager.AddPanel(panelFile_);
    }
    if (!panel) return;
    panel_ = panel;
    panelAlive_ = panel->GetAliveFlag();
    isPanelWidget_ = panel->GetKind() == ui::UIWidget::KIND_PANEL;

    std::vector<ui::UIWidget*> closers;
    panel->CollectByTag(closers, "button", "close", true);
    for (ui::UIWidget* widget : closers) {
        // Tagged buttons go through OnCloseButton, which may hand the click to the default widget
        // first.
        widget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIPopup::OnCloseButtonEvent);
        boundWidgets_.push_back({widget, widget->GetAliveFlag()});
    }
    if (!closeButton_.empty()) {
        if (ui::UIWidget* widget = panel->FindChild(closeButton_)) {
            // The widget named as close button skips that detour and goes straight to Close.
            widget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIPopup::OnCloseEvent);
            boundWidgets_.push_back({widget, widget->GetAliveFlag()});
        }
    }
    HideImmediately();
}

bool UIPopup::IsShown() const
{
    const ui::UIWidget* panel = GetPanel();
    // A running animation counts as shown even when it is the one that hides the popup.
    return (panel && panel->IsVisible()) || animation_ != nullptr;
}

bool UIPopup::IsBusy() const
{
    const ui::UIWidget* panel = GetPanel();
    return (panel && panel->HasMovers()) || animation_ != nullptr;
}

void UIPopup::Show(int32_t value1, int32_t value2, bool immediate)
{
    (void)value1;
    (void)value2;
    ui::UIWidget* panel = GetPanel();
    if (!panel) return;
    UIPopupManager& manager = UIPopupManager::Instance();

    if (isPanelWidget_ && !immediate) panel->Show();
    else panel->SetVisible(true);

    // With modal popups over a background, blocking moves to a widget inside the panel. BlockInput
    // is cleared afterwards, so the blocker is chosen once and later calls leave it alone. In the
    // other case the flag is applied again at each Show.
    if (manager.ModalPopups && manager.GetBackground()) {
        if (BlockInput) {
            ChooseInputBlocker();
            BlockInput = false;
        }
    } else {
        panel->SetBlockAll(BlockInput);
        // The panel's own rectangle is not enough: a click beside it must not reach the screen.
        ui::UIManager::Instance().SetModalPanel(panel, BlockInput);
    }

    ui::UIManager::Instance().MovePanelToTop(panel);
    KeepTextFocusBelow(panel);

    // A panel widget plays its own animations and keeps its place.
    if (!isPanelWidget_) {
        bool animated = false;
        bool hookTookOver = false;
        if (!immediate && UIPopupAnimationsAllowed()) {
            // The hook runs before the factory and does not stop it; its result only tells whether
            // the panel's position is already taken care of.
            if (showHook_) hookTookOver = showHook_(this, showHookUser_);
            // An installed factory rules out UIPopupAnimations even when it returns no animation.
            if (UIPopupManager::AnimationFactory factory = manager.GetShowFactory()) {
                SetAnimation(factory(this));
                animated = animation_ != nullptr;
            } else {
                UIPopupAnimations& animations = UIPopupAnimations::Instance();
                if (!animations.Resolve(UIPopupAnimations::kShowKey).empty()) {
                    animations.Play(panel, UIPopupAnimations::kShowKey, 0.0f, false, UIPopupAnimations::Callback());
                    animated = true;
                }
            }
        }
        // If nothing is going to move the panel into view, it is put at the origin, since an
        // earlier animation may have left it elsewhere.
        if (!animated && !hookTookOver) panel->SetPosition(math::Vec2(0.0f, 0.0f));
    }

    navIndex_ = 0;
    // An empty name with releaseAllFirst releases every held widget and holds none, so each
    // showing starts afresh.
    SetHeld(std::string(), false, true);
    // Fires as the popup starts to appear, without waiting for an animation to end.
    if (num::NotifyEvent<UIPopup>* shown = manager.GetEvent(UIPopupManager::EVENT_SHOWN)) shown->Fire(this);
}

void UIPopup::Hide(int32_t value1, int32_t value2, bool immediate)
{
    (void)value1;
    (void)value2;
    ui::UIWidget* panel = GetPanel();
    if (!panel || !panel->IsVisible()) return;
    UIPopupManager& manager = UIPopupManager::Instance();

    // Held widgets and the keyboard focus are given up before the panel starts to go, whichever
    // way it is hidden.
    SetHeld(std::string(), false, true);
    GiveBackTextFocus(panel);
    if (immediate) {
        panel->SetVisible(false);
    } else if (isPanelWidget_) {
        panel->Hide();
    } else if (!UIPopupAnimationsAllowed()) {
        panel->SetVisible(false);
    } else {
        const bool hookTookOver = hideHook_ && hideHook_(this, hideHookUser_);
        if (UIPopupManager::AnimationFactory factory = manager.GetHideFactory()) {
            SetAnimation(factory(this));
            // Without an animation or a hook nothing else would take the panel away, so it is
            // hidden directly.
            if (!animation_ && !hookTookOver) panel->SetVisible(false);
        } else {
            UIPopupAnimations& animations = UIPopupAnimations::Instance();
            if (!animations.Resolve(UIPopupAnimations::kHideKey).empty()) {
                animations.Play(panel, UIPopupAnimations::kHideKey, 0.0f, true, UIPopupAnimations::Callback());
            } else if (!hookTookOver) {
                panel->SetVisible(false);
            }
        }
    }
    // Fires when hiding begins; an animation may still be showing the panel at this point.
    if (num::NotifyEvent<UIPopup>* hidden = manager.GetEvent(UIPopupManager::EVENT_HIDDEN)) hidden->Fire(this);
}

void UIPopup::DrawAnimation()
{
    if (animation_) animation_->Draw(this);
}

void UIPopup::Update(float dt)
{
    if (!animation_) return;
    animation_->Update(dt, this);
    // Tested again because the animation gets this popup in its Update and may have replaced or
    // removed itself.
    if (!animation_ || !animation_->IsFinished()) return;
    const bool visible = animation_->visibleAtEnd;
    UIPopupAnimation* done = animation_;
    // Cleared before the delete and before the calls below, so a listener that shows the popup
    // again can install a new animation without meeting the old one.
    animation_ = nullptr;
    delete done;
    if (ui::UIWidget* panel = GetPanel()) panel->SetVisible(visible);
    // Only an animation that ends hidden reports here; Show has already fired its own event.
    if (!visible) {
        if (num::NotifyEvent<UIPopup>* hidden = UIPopupManager::Instance().GetEvent(UIPopupManager::EVENT_HIDDEN)) {
            hidden->Fire(this);
        }
    }
}

void UIPopup::KeepTextFocusBelow(ui::UIWidget* panel)
{
    textFocusBelow_ = {nullptr, nullptr};
    const ui::UITextField* field = ui::UIManager::Instance().GetFocusedTextField();
    ui::UIWidget* owner = field ? field->GetOwner() : nullptr;
    // Remembers only a field outside this panel. One inside it disappears with the popup and would
    // be no use to return to.
    if (owner && owner->GetRoot() != panel) textFocusBelow_ = {owner, owner->GetAliveFlag()};
}

void UIPopup::GiveBackTextFocus(ui::UIWidget* panel)
{
    // Copied and cleared first, so one showing gives the focus back at most once.
    const BoundWidget below = textFocusBelow_;
    textFocusBelow_ = {nullptr, nullptr};
    if (!below.widget || !below.alive || !*below.alive) return;
    ui::UIManager& manager = ui::UIManager::Instance();
    // A field elsewhere that took the keyboard meanwhile keeps it.
    const ui::UITextField* field = manager.GetFocusedTextField();
    if (field && field->GetOwner() && field->GetOwner()->GetRoot() != panel) return;
    // The field may have been hidden or made read-only while the popup was up; the focus is then
    // left alone.
    if (!below.widget->IsVisibleInTree() || !below.widget->GetTextField().IsEditable()) return;
    manager.SetTextFocus(below.widget);
}

void UIPopup::HideNow() { HideImmediately(); }

void UIPopup::HideImmediately()
{
    // Unlike Hide with immediate set, this fires no event and leaves held widgets and text focus
    // as they are.
    if (ui::UIWidget* panel = GetPanel()) panel->SetVisible(false);
}

void UIPopup::Navigate(int32_t horizontal, int32_t vertical, int32_t action)
{
    if (navWidgets_.empty() || !GetPanel()) return;
    audio::AudioManager& audio = audio::AudioManager::GetInstance();
    const int32_t count = static_cast<int32_t>(navWidgets_.size());
    if (vertical != 0) {
        navIndex_ += vertical;
        // Wraps to the opposite end whatever the step: with three widgets, moving down from index
        // 2 gives 3 and becomes 0, and moving up from 0 gives -1 and becomes 2.
        if (navIndex_ < 0) navIndex_ = count - 1;
        else if (navIndex_ >= count) navIndex_ = 0;
        audio.PlaySound("button_rollover", false);
    }
    // A stale index (list changed since) selects nothing rather than reading past the end.
    if (navIndex_ < 0 || navIndex_ >= count) return;
    ui::UIWidget* selected = navWidgets_[static_cast<size_t>(navIndex_)];
    if (!selected) return;
    // The highlight is taken off the whole list first, so that only the selected widget shows it.
    for (ui::UIWidget* widget : navWidgets_) {
        if (widget) widget->SetMouseState(0);
    }
    selected->SetMouseState(1);

    if (action == 1) {
        // Sends the same event as a mouse release, so a handler bound for clicks also answers
        // keys.
        selected->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        audio.PlaySound("button_press", false);
    }
    if (horizontal == -1) {
        selected->FireEvent(ui::UIWidget::EVENT_LEFT_KEY);
        audio.PlaySound("button_rollover", false);
    } else if (horizontal == 1) {
        selected->FireEvent(ui::UIWidget::EVENT_RIGHT_KEY);
        audio.PlaySound("button_rollover", false);
    }
}

ui::UIWidget* UIPopup::GetWidget(const std::string& name) const
{
    ui::UIWidget* panel = GetPanel();
    return panel ? panel->FindChild(name) : nullptr;
}

void UIPopup::SetWidgetVisible(const std::string& name, bool visible)
{
    if (ui::UIWidget* widget = GetWidget(name)) widget->SetVisible(visible);
}

bool UIPopup::SetEvent(const std::string& widgetName, const ui::UIWidget::EventDelegate& callback, int32_t event)
{
    ui::UIWidget* widget = GetWidget(widgetName);
    if (!widget) return false;
    widget->SetEvent(event, callback);
    return true;
}

void UIPopup::SetWidgetText(const std::string& widgetName, const std::u16string& text, const std::string& suffix)
{
    ui::UIWidget* widget = GetWidget(widgetName);
    if (!widget) return;
    // The label is looked up by the widget's name plus the suffix: "ok" with "_text" means a child
    // called "ok_text".
    ui::UIWidget* label = suffix.empty() ? nullptr : widget->FindChild(widgetName + suffix);
    if (label && label != widget) {
        label->SetTextW(text);
        // The widget's own text is emptied so that it does not appear together with the label's.
        widget->SetText(std::string());
    } else {
        widget->SetTextW(text);
    }
}

void UIPopup::SetDefaultWidget(ui::UIWidget* widget, int32_t event)
{
    defaultWidget_ = widget;
    defaultEvent_ = event;
    // Setting a default widget also turns on closing by the back action. Passing null removes the
    // widget but leaves that switch on.
    if (widget) CloseOnBack = true;
}

void UIPopup::AddNavWidget(const std::string& name)
{
    // A name that isn't found is skipped. The stored pointers are plain ones into the current
    // panel, and LoadPanel empties the list when the panel changes.
    if (ui::UIWidget* widget = GetWidget(name)) navWidgets_.push_back(widget);
}

void UIPopup::ClearNavWidgets()
{
    navWidgets_.clear();
    navIndex_ = 0;
}

void UIPopup::SetHeld(const std::string& name, bool hold, bool releaseAllFirst)
{
    if (!GetPanel()) {
        // The widgets went with the panel, so they are only forgotten, not released.
        heldWidgets_.clear();
        return;
    }
    if (releaseAllFirst) {
        for (ui::UIWidget* widget : heldWidgets_) widget->SetHeld(false);
        heldWidgets_.clear();
    }
    if (name.empty()) return;
    ui::UIWidget* widget = GetWidget(name);
    if (!widget) return;
    auto it = std::find(heldWidgets_.begin(), heldWidgets_.end(), widget);
    if (hold) {
        // A widget is listed once however often it is held, so a single release takes it off the
        // list.
        if (it == heldWidgets_.end()) heldWidgets_.push_back(widget);
        widget->SetHeld(true);
    } else {
        if (it != heldWidgets_.end()) heldWidgets_.erase(it);
        widget->SetHeld(false);
    }
}

void UIPopup::Close()
{
    UIPopupManager& manager = UIPopupManager::Instance();
    // With a background the manager has to take part in the closing, so the request goes through
    // it by name; otherwise the popup hides itself.
    if (manager.GetBackground()) manager.HidePopup(name_, 0, 0, false);
    else Hide(0, 0, false);
}

void UIPopup::SetupTransition(const std::string& widgetName, const std::string& stateName,
                              const std::string& secondName, const TransitionCallback& callback)
{
    ui::UIWidget* widget = GetWidget(widgetName);
    if (!widget) {
        LOG_MSG(MSG_ERROR) << "No ui Widget " << widgetName << " exists in the pupup " << name_;
        return;
    }
    // Found again by name when the widget is activated: the popup may be gone by then.
    const std::string popupName = name_;
    const TransitionCallback close(this, [popupName](GameTransition*) {
        if (UIPopup* popup = UIPopupManager::Instance().GetPopup(popupName, false, false)) popup->Close();
    });
    // The closing callback runs as soon as the widget is activated; the caller's callback is
    // passed on with the state change that follows.
    GameFlowManager::Instance().GetTransitionManager().SetupTransitionDg(widget, stateName, secondName, close,
                                                                         callback);
}

void UIPopup::SetShowAnimation(const std::string& animationName, bool add)
{
    UIPopupAnimations& animations = UIPopupAnimations::Instance();
    // The choices sit in the shared UIPopupAnimations under one key, so a change here reaches
    // other popups that animate through it. Without add, the earlier choices are replaced.
    if (!add) animations.ClearChoices(UIPopupAnimations::kShowKey);
    animations.AddChoice(UIPopupAnimations::kShowKey, animationName);
}

void UIPopup::SetHideAnimation(const std::string& animationName, bool add)
{
    UIPopupAnimations& animations = UIPopupAnimations::Instance();
    // Shared in the same way as the show choices, under the hide key.
    if (!add) animations.ClearChoices(UIPopupAnimations::kHideKey);
    animations.AddChoice(UIPopupAnimations::kHideKey, animationName);
}

void UIPopup::SetAnimation(UIPopupAnimation* animation)
{
    // The popup owns its animation and deletes the previous one. Without this test, setting the
    // same pointer again would delete the animation it is about to keep.
    if (animation_ == animation) return;
    delete animation_;
    animation_ = animation;
}

void UIPopup::OnCloseButtonEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIPopup*>(object)->OnCloseButton(event, widget);
}

void UIPopup::OnCloseEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    (void)event;
    (void)widget;
    static_cast<UIPopup*>(object)->Close();
}

void UIPopup::OnCloseButton(int32_t event, ui::UIWidget* widget)
{
    (void)event;
    // A tagged close button acts as the default widget where there is one, and the popup closes
    // here only if that event had no taker. The default widget itself is excluded, as it would
    // otherwise fire its own event again.
    if (defaultWidget_ && GetPanel() && widget != defaultWidget_) {
        if (defaultWidget_->FireEvent(defaultEvent_)) return;
    }
    Close();
}

void UIPopup::ChooseInputBlocker()
{
    ui::UIWidget* panel = GetPanel();
    if (!panel) return;
    // The panel itself stops blocking, because a widget inside it takes over.
    panel->SetBlockAll(false);
    std::vector<ui::UIWidget*> tagged;
    panel->CollectByTag(tagged, "background", std::string(), false);
    // Tagged backgrounds come first, and all of them block. Next comes an only child with an
    // image, and last a child known by its name.
    if (!tagged.empty()) {
        for (ui::UIWidget* widget : tagged) widget->SetBlockAll(true);
        return;
    }
    std::vector<ui::UIWidget*> children;
    panel->CollectChildren(children, false);
    auto directChild = [&children](const std::string& childName) -> ui::UIWidget* {
        for (ui::UIWidget* child : children) {
            if (num::EqualsNoCase(child->GetName(), childName)) return child;
        }
        return nullptr;
    };
    if (children.size() == 1 && children[0]->HasStateImage(0)) {
        children[0]->SetBlockAll(true);
        return;
    }
    ui::UIWidget* blocker = nullptr;
    if (children.size() != 1) blocker = directChild(panel->GetName() + "_bg");
    // For a panel called "shop" the names tried are "shop_bg" and then "shopbg", ignoring case.
    // With a single child only the second is tried.
    if (!blocker) blocker = directChild(panel->GetName() + "bg");
    if (blocker) blocker->SetBlockAll(true);
}

} // namespace gameflow
