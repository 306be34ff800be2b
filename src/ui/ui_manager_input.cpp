// The UI manager's input side: which widget gets the first chance at an event (capture, open
// drop-down, focused text field, drag widget), the walk over the panels from the topmost
// down, text focus, dragging and dropping, and the tool tips.
//
// Handlers run event strings and bound callbacks that may hide, delete or add widgets and
// panels. So a walk re-checks that a panel is still listed before it asks it, and every
// first-chance widget is read from the manager again after a call instead of being kept in
// a local: the destroyed notification clears the manager's references.
#include "ui/ui_manager_input.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/console.h"
#include "core/log.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "ui/ui_manager.h"
#include "ui/ui_text_field.h"
#include "ui/ui_widget.h"

namespace ui {

namespace {

// A shown modal panel: nothing below it gets the pointer (clicks through a popup otherwise reach
// the screen under it).
bool DispatchStopsBelow(const UIManager& manager, const UIWidget* panel)
{
    return manager.IsModalPanel(panel) && panel->IsActiveAndVisibleInTree();
}

// Offers something to the panels from the topmost down until the handler answers true or a
// modal panel is passed (the event is then not taken). Panels that left the list meanwhile
// (removed or deleted by an earlier handler) are passed over.
template <typename Handler>
bool DispatchWalkPanels(const UIManager& manager, const std::vector<UIWidget*>& panels, Handler&& handler)
{
    const std::vector<UIWidget*> snapshot = panels;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (std::find(panels.begin(), panels.end(), *it) == panels.end()) continue;
        if (handler(*it)) return true;
        if (DispatchStopsBelow(manager, *it)) return false;
    }
    return false;
}

// The usual road of a pointer event: the captured widget alone, else the open drop-down when the
// pointer is over it, else the panels from the top down.
template <typename Handler>
void RoutePointer(const UIManager& manager, UIWidget* capture, UIWidget* dropDown, const math::Vec2& position,
                  const std::vector<UIWidget*>& panels, Handler&& handler)
{
    if (capture) {
        handler(capture);
        return;
    }
    if (dropDown && dropDown->HitTest(position)) {
        handler(dropDown);
        return;
    }
    DispatchWalkPanels(manager, panels, handler);
}

// Whether a panel takes part in hit queries: active and visible, with its parent (if any)
// active and visible up to the root.
bool DispatchPanelTakesInput(const UIWidget* panel)
{
    return panel->IsActiveAndVisibleInTree();
}

bool DispatchDropDownOpen(const UIWidget* dropDown)
{
    const auto* flag = dynamic_cast<const UIDropDownOpenFlag*>(dropDown);
    return flag ? flag->IsOpen() : true;
}

void DispatchCloseDropDown(UIWidget* dropDown)
{
    if (auto* flag = dynamic_cast<UIDropDownOpenFlag*>(dropDown)) flag->SetOpen(false);
}

// The open developer console has the keyboard: what is typed into it reaches no text field and
// fires no key events (keys typed into the console would otherwise drive the screen).
bool DispatchConsoleHasKeys()
{
    return console::Console::GetInstance().IsOpen();
}

// Pixels between the pointer and a tool tip.
constexpr float kTipPointerGap = 32.0f;

} // namespace

// ---- Focus, capture, drag ---------------------------------------------------------------------

void UIManager::SetFocusWidget(UIWidget* widget)
{
    if (widget == focusWidget_) return;
    if (focusedTextField_) {
        UITextField* field = focusedTextField_;
        focusedTextField_ = nullptr;
        field->EndEdit();
    }
    focusWidget_ = widget;
}

void UIManager::SetTextFocus(UIWidget* widget)
{
    if (widget && widget->GetTextField().IsEditable()) {
        focusWidget_ = widget;
        dragWidget_ = nullptr;
        focusedTextField_ = &widget->GetTextField();
        focusedTextField_->SelectAll();
        return;
    }
    focusWidget_ = nullptr;
    dragWidget_ = nullptr;
    focusedTextField_ = nullptr;
}

bool UIManager::HasTextFocus() const
{
    if (!enabled_ || !focusedTextField_) return false;
    const UIWidget* owner = focusedTextField_->GetOwner();
    return owner && owner->IsVisibleInTree() && !owner->HasMovers() && !IsBelowModalPanel(owner);
}

void UIManager::SetCapture(UIWidget* widget)
{
    if (widget == captureWidget_) return;
    if (captureWidget_ && !releasingCapture_) {
        releasingCapture_ = true;
        captureWidget_->OnMouseUp(mousePosition_, 0);
        releasingCapture_ = false;
    }
    captureWidget_ = widget;
}

void UIManager::ReleaseCapture(UIWidget* widget)
{
    if (releasingCapture_ || !captureWidget_) return;
    if (widget) {
        if (widget == captureWidget_) captureWidget_ = nullptr;
        return;
    }
    releasingCapture_ = true;
    captureWidget_->OnMouseUp(mousePosition_, 0);
    releasingCapture_ = false;
    captureWidget_ = nullptr;
}

void UIManager::SetInputEnabled(bool on)
{
    if (!on) ReleaseCapture(nullptr);
    input::KeyboardListener::SetEnabled(on);
    input::MouseListener::SetEnabled(on);
}

void UIManager::BeginDrag(UIWidget* widget)
{
    if (widget == dragWidget_) return;
    dragWidget_ = widget;
    if (widget) dragStart_ = widget->GetScreenPosition();
}

void UIManager::AddPressedWidget(UIWidget* widget, int32_t pointer)
{
    if (!widget) return;
    pointer = std::clamp(pointer, 0, kPointerCount - 1);
    pressed_[pointer].push_back(widget);
}

bool UIManager::WasPressed(const UIWidget* widget, int32_t pointer) const
{
    if (!widget) return false;
    pointer = std::clamp(pointer, 0, kPointerCount - 1);
    const std::vector<UIWidget*>& list = pressed_[pointer];
    return std::find(list.begin(), list.end(), widget) != list.end();
}

void UIManager::ForgetHiddenWidget(UIWidget* widget)
{
    if (!widget) return;
    ReleaseCapture(widget);
    if (focusWidget_ == widget) focusWidget_ = nullptr;
    if (focusedTextField_ && focusedTextField_->GetOwner() == widget) focusedTextField_ = nullptr;
    if (dragWidget_ == widget) dragWidget_ = nullptr;
    if (dropDown_ == widget) dropDown_ = nullptr;
}

// ---- Queries ----------------------------------------------------------------------------------

bool UIManager::IsMouseOverUI(const math::Vec2& position) const
{
    if (!enabled_) return false;
    if (captureWidget_) return true;
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
        if (DispatchPanelTakesInput(*it) && (*it)->HitTestInteractive(position)) return true;
        if (DispatchStopsBelow(*this, *it)) return true;
    }
    return false;
}

bool UIManager::IsOverDrawableUI(const math::Vec2& position) const
{
    if (!enabled_) return false;
    if (captureWidget_) return true;
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
        if (DispatchPanelTakesInput(*it) && (*it)->HitTestDrawable(position)) return true;
        if (DispatchStopsBelow(*this, *it)) return true;
    }
    return false;
}

UIWidget* UIManager::FindWidgetAt(const math::Vec2& position, bool inputOnly, const UIWidget* skipPanel) const
{
    if (!enabled_) return nullptr;
    if (captureWidget_ && captureWidget_ != skipPanel) {
        UIWidget* hit = captureWidget_->FindWidgetAt(position, inputOnly);
        return hit ? hit : captureWidget_;
    }
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
        UIWidget* panel = *it;
        if (panel == skipPanel || !DispatchPanelTakesInput(panel)) continue;
        if (UIWidget* hit = panel->FindWidgetAt(position, inputOnly)) return hit;
        if (DispatchStopsBelow(*this, panel)) break;
    }
    return nullptr;
}

void UIManager::RequestMouseOverRefresh() { mouseOverRefresh_ = true; }

// ---- Buttons ------------------------------------------------------------------------------------

void UIManager::ButtonPressed(int32_t button, const math::Vec2& position)
{
    if (!enabled_) return;
    pressed_[0].clear();
    if (captureWidget_) {
        captureWidget_->OnMousePress(position, button);
        return;
    }
    if (dropDown_) {
        const bool hit = dropDown_->HitTest(position);
        if (!hit && DispatchDropDownOpen(dropDown_)) {
            // The press only closes the list; the next one reaches what lies under it.
            UIWidget* closing = dropDown_;
            dropDown_ = nullptr;
            DispatchCloseDropDown(closing);
            return;
        }
        if (hit) {
            dropDown_->OnMousePress(position, button);
            return;
        }
    }
    if (HasTextFocus() && focusedTextField_->HitTest(position)) {
        focusedTextField_->SetCaretAtPoint(position);
        AddPressedWidget(focusedTextField_ ? focusedTextField_->GetOwner() : nullptr, 0);
        return;
    }
    DispatchWalkPanels(*this, panels_, [&](UIWidget* panel) { return panel->OnMousePress(position, button); });
}

void UIManager::ButtonReleased(int32_t button, const math::Vec2& position)
{
    if (!enabled_) return;
    if (captureWidget_) {
        UIWidget* captured = captureWidget_;
        captured->OnMouseUp(position, button);
        // The release ends the capture, unless the handler already handed it to another widget.
        if (captureWidget_ == captured) captureWidget_ = nullptr;
        return;
    }
    if (dropDown_ && dropDown_->HitTest(position)) {
        dropDown_->OnMouseUp(position, button);
        return;
    }
    const bool taken =
        DispatchWalkPanels(*this, panels_, [&](UIWidget* panel) { return panel->OnMouseUp(position, button); });
    if (!taken) pressed_[0].clear();
}

void UIManager::Wheel(int32_t direction, const math::Vec2& position)
{
    if (!enabled_) return;
    const auto delta = static_cast<float>(direction);
    if (captureWidget_) {
        captureWidget_->OnMouseWheel(delta, position);
        return;
    }
    DispatchWalkPanels(*this, panels_, [&](UIWidget* panel) { return panel->OnMouseWheel(delta, position); });
}

// ---- Pointer moves and tips ---------------------------------------------------------------------

void UIManager::MouseMove(const math::Vec2& previous, const math::Vec2& position)
{
    if (!enabled_) return;
    if (captureWidget_) {
        captureWidget_->OnMouseMove(previous, position);
        return;
    }
    if (dropDown_ && dropDown_->HitTest(position)) {
        dropDown_->OnMouseMove(previous, position);
        return;
    }
    mousePosition_ = position;

    // Each pass visits the visible panels from the top and stops below a blocking panel that
    // lies under the pointer; what the handlers answer does not stop it.
    auto pass = [&](auto&& visit) {
        DispatchWalkPanels(*this, panels_, [&](UIWidget* panel) {
            if (!panel->IsVisible()) return false;
            visit(panel);
            if (std::find(panels_.begin(), panels_.end(), panel) == panels_.end()) return false;
            return panel->GetBlockAll() && panel->HitTest(position);
        });
    };
    pass([&](UIWidget* panel) { panel->OnMouseMove(previous, position); });
    pass([&](UIWidget* panel) { panel->FirePendingMouseOff(); });

    // Tip choice: the widgets under the pointer write the tip id during the third pass.
    if (currentTip_ && tipsPanel_) {
        std::vector<UIWidget*> tips;
        tipsPanel_->CollectChildren(tips, false);
        for (UIWidget* child : tips) {
            if (child != currentTip_) child->SetVisible(false);
        }
    }
    UIWidget* oldTip = currentTip_;
    currentTipId_.clear();
    currentTip_ = nullptr;
    SetTipOwner(nullptr);

    pass([&](UIWidget* panel) { panel->FirePendingMouseOver(); });

    UIWidget* tip = nullptr;
    if (tipsPanel_ && !currentTipId_.empty()) {
        tip = tipsPanel_->FindChild(currentTipId_);
        // The tips panel itself is no tip.
        if (tip == tipsPanel_) tip = nullptr;
    }
    // A handler of the passes may have reloaded the tips panel, deleting the old tip.
    if (oldTip) {
        std::vector<UIWidget*> all;
        if (tipsPanel_) tipsPanel_->CollectChildren(all, true);
        if (std::find(all.begin(), all.end(), oldTip) == all.end()) oldTip = nullptr;
    }
    if (tip) {
        tipDelay_ = math::Counter(0.0f);
        if (tip == oldTip) {
            std::vector<UIWidget*> tips;
            tipsPanel_->CollectChildren(tips, false);
            for (UIWidget* child : tips) {
                if (child != tip) child->SetVisible(false);
            }
        } else {
            LOG_MSG(MSG_COMMENT) << "TIP: new tip set. Name = " << tip->GetName();
            LOG_MSG(MSG_COMMENT) << "TIP: m_CurTipID = " << currentTipId_;
            LOG_MSG(MSG_COMMENT) << "TIP: tips panel children count = " << tipsPanel_->GetCount();
            LOG_MSG(MSG_COMMENT) << "TIP: tips panel name = " << tipsPanel_->GetName();
        }
        currentTip_ = tip;
    }
    if (oldTip && oldTip != tip) oldTip->SetVisible(false);
}

void UIManager::SetTipOwner(const UIWidget* owner)
{
    tipOwner_ = owner;
    tipOwnerAlive_ = owner ? owner->GetAliveFlag() : nullptr;
}

const UIWidget* UIManager::GetTipOwner() const
{
    return tipOwnerAlive_ && *tipOwnerAlive_ ? tipOwner_ : nullptr;
}

void UIManager::CloseTip()
{
    if (currentTip_) currentTip_->SetVisible(false);
    currentTip_ = nullptr;
    currentTipId_.clear();
    SetTipOwner(nullptr);
}

bool UIManager::IsTipOwnerShowing() const
{
    // A tip set without an owner stays as before.
    if (!tipOwnerAlive_) return true;
    const UIWidget* owner = GetTipOwner();
    if (!owner) return false;
    const UIWidget* root = owner;
    for (const UIWidget* widget = owner; widget; widget = widget->GetParent()) {
        if (!widget->IsVisible()) return false;
        root = widget;
    }
    // A panel above the owner's that takes the pointer (a popup opened over it).
    for (auto it = panels_.rbegin(); it != panels_.rend() && *it != root; ++it) {
        if ((*it)->IsVisible() && (*it)->GetBlockAll() && (*it)->HitTest(mousePosition_)) return false;
    }
    return true;
}

void UIManager::UpdateTips(float frameTime)
{
    if (currentTip_ && !IsTipOwnerShowing()) CloseTip();
    if (currentTip_) {
        tipDelay_.Tick(frameTime);
        if (tipDelay_.remaining < 0.0f) {
            UIWidget* tip = currentTip_;
            // Showing the tip re-evaluates its hover, whose handlers may delete it.
            const std::shared_ptr<const bool> tipAlive = tip->GetAliveFlag();
            tip->SetVisible(true);
            if (!*tipAlive) return;
            tip->SizeToText(true, 0.0f, false);
            const float gapX = kTipPointerGap * gfx::GetInvScreenWidth();
            const float gapY = kTipPointerGap * gfx::GetInvScreenHeight();
            const math::Vec2 size = tip->GetSize();
            math::Vec2 place(mousePosition_.x + gapX, mousePosition_.y + gapY);
            if (place.x + size.x > 1.0f) place.x = mousePosition_.x - size.x - gapX;
            if (place.y + size.y > 1.0f) place.y = mousePosition_.y - size.y - gapY;
            place.x = std::max(place.x, 0.0f);
            place.y = std::max(place.y, 0.0f);
            tip->SetPosition(place);
        }
    }
    if (tipsPanel_) tipsPanel_->Update(frameTime);
}

// ---- Keyboard -------------------------------------------------------------------------------------

void UIManager::OnKeyDown(const input::KeyState& key)
{
    if (DispatchConsoleHasKeys()) return;
    if (HasTextFocus()) focusedTextField_->OnKey(static_cast<uint32_t>(key.code));
}

void UIManager::OnKeyAux(const input::KeyState& key) { OnKeyDown(key); }

void UIManager::OnKeyHeld(const input::KeyState& key)
{
    if (DispatchConsoleHasKeys()) return;
    if (HasTextFocus()) focusedTextField_->OnKeyRepeat(static_cast<uint32_t>(key.code));
}

void UIManager::OnChar(uint32_t code)
{
    if (DispatchConsoleHasKeys()) return;
    if (HasTextFocus()) focusedTextField_->OnChar(static_cast<char16_t>(code));
}

void UIManager::OnKeyUp(const input::KeyState& key)
{
    if (DispatchConsoleHasKeys() || !HasTextFocus()) return;
    int32_t event = -1;
    if (key.code == input::vk::Tab) event = UIWidget::EVENT_TAB_KEY;
    if (key.code == input::vk::Up) event = UIWidget::EVENT_UP_KEY;
    if (key.code == input::vk::Down) event = UIWidget::EVENT_DOWN_KEY;
    if (event < 0) return;
    if (UIWidget* owner = focusedTextField_->GetOwner()) owner->FireEvent(event);
}

// ---- Mouse listener ---------------------------------------------------------------------------------

void UIManager::OnMousePress(const input::GestureEvent& button, const input::MouseState& state)
{
    ButtonPressed(button.code, state.position);
}

// Numbered pointers other than the mouse are not dispatched.
void UIManager::OnMousePressById(int32_t, const input::GestureEvent&, const input::MouseState&) {}
void UIManager::OnMouseReleaseById(int32_t, const input::GestureEvent&, const input::MouseState&) {}

void UIManager::OnMouseDoublePress(const input::GestureEvent& button, const math::Vec2& pressPosition)
{
    if (!enabled_) return;
    const int32_t code = button.code;
    if (captureWidget_) {
        captureWidget_->OnDoubleClick(pressPosition, code);
        return;
    }
    if (dropDown_ && dropDown_->HitTest(pressPosition)) {
        dropDown_->OnDoubleClick(pressPosition, code);
        return;
    }
    if (HasTextFocus() && focusedTextField_->HitTest(pressPosition)) {
        focusedTextField_->SelectAll();
        return;
    }
    DispatchWalkPanels(*this, panels_, [&](UIWidget* panel) { return panel->OnDoubleClick(pressPosition, code); });
}

void UIManager::OnMouseRelease(const input::GestureEvent& button, const input::MouseState& state)
{
    ButtonReleased(button.code, state.position);
}

void UIManager::OnMouseClick(const input::GestureEvent& button, const input::MouseState& state)
{
    if (!enabled_) return;
    // No tip while a button is held.
    if (currentTip_) {
        UIWidget* tip = currentTip_;
        currentTip_ = nullptr;
        tip->SetVisible(false);
    }
    currentTip_ = nullptr;
    currentTipId_.clear();

    const math::Vec2& position = state.position;
    const int32_t code = button.code;
    RoutePointer(*this, captureWidget_, dropDown_, position, panels_,
                 [&](UIWidget* widget) { return widget->OnMouseHeld(position, code); });
}

void UIManager::OnMouseAux(const input::GestureEvent& button, const input::MouseState& state)
{
    if (!enabled_) return;
    const math::Vec2& position = state.position;
    const int32_t code = button.code;
    RoutePointer(*this, captureWidget_, dropDown_, position, panels_,
                 [&](UIWidget* widget) { return widget->OnMouseRepeat(position, code); });
}

void UIManager::OnMouseLongPress(const input::GestureEvent& button, const input::MouseState& state)
{
    if (!enabled_) return;
    const math::Vec2& position = state.position;
    const int32_t code = button.code;
    // A long press never goes to the drop-down.
    RoutePointer(*this, captureWidget_, nullptr, position, panels_,
                 [&](UIWidget* widget) { return widget->OnLongPress(position, code); });
}

void UIManager::OnMouseWheel(int32_t direction, const input::MouseState& state) { Wheel(direction, state.position); }

void UIManager::OnMouseHover(const input::MouseState& state)
{
    if (!enabled_) return;
    const math::Vec2& position = state.position;
    if (captureWidget_) {
        captureWidget_->OnHover(position);
        return;
    }
    DispatchWalkPanels(*this, panels_, [&](UIWidget* panel) {
        panel->OnHover(position);
        return false;
    });
}

void UIManager::OnMouseMove(const math::Vec2& oldPosition, const math::Vec2& newPosition)
{
    MouseMove(oldPosition, newPosition);
}

void UIManager::OnMouseHoverEnd(const math::Vec2& dragStart, const input::MouseState& state)
{
    if (!enabled_) return;
    const math::Vec2& position = state.position;
    if (captureWidget_) {
        captureWidget_->OnDrag(dragStart, position);
        return;
    }
    if (HasTextFocus() && focusedTextField_->HitTest(dragStart)) {
        focusedTextField_->SelectRange(dragStart, position);
        return;
    }
    if (dragWidget_) {
        dragWidget_->OnDrag(dragStart, position);
        return;
    }
    DispatchWalkPanels(*this, panels_, [&](UIWidget* panel) { return panel->OnDrag(dragStart, position); });
}

void UIManager::OnMouseDragEnd(const math::Vec2&, const input::MouseState& state)
{
    if (!enabled_) return;
    const math::Vec2& position = state.position;
    if (captureWidget_) {
        captureWidget_->OnDrop(position, 0, dragWidget_);
        dragWidget_ = nullptr;
        return;
    }
    const bool taken = DispatchWalkPanels(
        *this, panels_, [&](UIWidget* panel) { return panel->OnDrop(position, 0, dragWidget_); });
    if (!taken && dragWidget_ && !dragWidget_->FireEvent(UIWidget::EVENT_DROP)) {
        // Nobody took it: back where the drag started.
        UIWidget* dragged = dragWidget_;
        const UIWidget* parent = dragged->GetParent();
        dragged->SetPosition(parent ? dragStart_ - parent->GetScreenPosition() : dragStart_);
    }
    dragWidget_ = nullptr;
}

// ---- Gestures ---------------------------------------------------------------------------------------

void UIManager::OnTouchDown(float x, float y, int32_t) { ButtonPressed(0, math::Vec2(x, y)); }

void UIManager::OnTouchUp(float x, float y, int32_t) { ButtonReleased(0, math::Vec2(x, y)); }

void UIManager::OnTouchMove(float x, float y, int32_t) { MouseMove(mousePosition_, math::Vec2(x, y)); }

void UIManager::OnTouchScroll(float x, float y, float amount)
{
    Wheel(amount > 0.0f ? 1 : (amount < 0.0f ? -1 : 0), math::Vec2(x, y));
}

} // namespace ui
