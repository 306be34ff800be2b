// Stand-ins for the panel-file and input-dispatch members of the UI manager until their own
// sources define them; each answers the empty default.
#include "ui/ui_manager.h"

#include "ui/ui_text_field.h"
#include "ui/ui_widget.h"

namespace ui {

// ---- Panel files and factory ----

UIWidget* UIManager::AddPanel(const std::string& fileName) { return AddPanelEx(fileName); }
UIWidget* UIManager::AddPanelEx(const std::string&, WidgetCreator, void*) { return nullptr; }
UIWidget* UIManager::CreateWidgetFromTable(UIWidget* parent, const script::LuaObject& table)
{
    if (!table.IsTable()) return nullptr;
    UIWidget* widget = CreateWidgetOfType(parent, "widget");
    if (!widget->Load(table)) {
        delete widget;
        return nullptr;
    }
    return widget;
}
UIWidget* UIManager::CreateWidgetOfType(UIWidget* parent, const std::string&) { return new UIWidget(parent, std::string()); }
void UIManager::ClearPanelVariants() { panelVariants_.clear(); }
void UIManager::AddPanelVariant(const std::string& word)
{
    if (!word.empty()) panelVariants_.push_back(word);
}
bool UIManager::ResolveVariantFile(std::string&) const { return false; }
void UIManager::ScalePanelToAssetSize(UIWidget*, int32_t, int32_t) {}

// ---- Input dispatch, focus, capture, drag, tips ----

void UIManager::SetFocusWidget(UIWidget* widget)
{
    if (widget == focusWidget_) return;
    if (focusedTextField_) focusedTextField_->EndEdit();
    focusedTextField_ = nullptr;
    focusWidget_ = widget;
}
void UIManager::SetTextFocus(UIWidget* widget)
{
    if (widget && widget->GetTextField().IsEditable()) {
        focusWidget_ = widget;
        dragWidget_ = nullptr;
        focusedTextField_ = &widget->GetTextField();
        focusedTextField_->SelectAll();
    } else {
        focusWidget_ = nullptr;
        dragWidget_ = nullptr;
        focusedTextField_ = nullptr;
    }
}
bool UIManager::HasTextFocus() const { return false; }
void UIManager::SetCapture(UIWidget* widget) { captureWidget_ = widget; }
void UIManager::ReleaseCapture(UIWidget* widget)
{
    if (!widget || widget == captureWidget_) captureWidget_ = nullptr;
}
void UIManager::SetInputEnabled(bool on)
{
    if (!on) ReleaseCapture(nullptr);
    input::KeyboardListener::SetEnabled(on);
    input::MouseListener::SetEnabled(on);
}
void UIManager::BeginDrag(UIWidget* widget)
{
    if (!widget || widget == dragWidget_) return;
    dragWidget_ = widget;
    dragStart_ = widget->GetScreenPosition();
}
void UIManager::AddPressedWidget(UIWidget* widget, int32_t pointer)
{
    if (!widget) return;
    pointer = pointer < 0 ? 0 : (pointer >= kPointerCount ? kPointerCount - 1 : pointer);
    pressed_[pointer].push_back(widget);
}
bool UIManager::WasPressed(const UIWidget* widget, int32_t pointer) const
{
    if (!widget) return false;
    pointer = pointer < 0 ? 0 : (pointer >= kPointerCount ? kPointerCount - 1 : pointer);
    for (const UIWidget* w : pressed_[pointer]) {
        if (w == widget) return true;
    }
    return false;
}
bool UIManager::IsMouseOverUI(const math::Vec2&) const { return false; }
bool UIManager::IsOverDrawableUI(const math::Vec2&) const { return false; }
UIWidget* UIManager::FindWidgetAt(const math::Vec2&, bool, const UIWidget*) const { return nullptr; }
void UIManager::RequestMouseOverRefresh() { mouseOverRefresh_ = true; }
void UIManager::ForgetHiddenWidget(UIWidget* widget)
{
    if (widget && widget == captureWidget_) captureWidget_ = nullptr;
}
void UIManager::MouseMove(const math::Vec2&, const math::Vec2& position) { mousePosition_ = position; }
void UIManager::ButtonPressed(int32_t, const math::Vec2&) {}
void UIManager::ButtonReleased(int32_t, const math::Vec2&) {}
void UIManager::Wheel(int32_t, const math::Vec2&) {}
void UIManager::UpdateTips(float) {}

void UIManager::OnKeyDown(const input::KeyState&) {}
void UIManager::OnKeyUp(const input::KeyState&) {}
void UIManager::OnChar(uint32_t) {}
void UIManager::OnKeyHeld(const input::KeyState&) {}
void UIManager::OnKeyAux(const input::KeyState&) {}

void UIManager::OnMousePress(const input::GestureEvent&, const input::MouseState&) {}
void UIManager::OnMousePressById(int32_t, const input::GestureEvent&, const input::MouseState&) {}
void UIManager::OnMouseDoublePress(const input::GestureEvent&, const math::Vec2&) {}
void UIManager::OnMouseRelease(const input::GestureEvent&, const input::MouseState&) {}
void UIManager::OnMouseReleaseById(int32_t, const input::GestureEvent&, const input::MouseState&) {}
void UIManager::OnMouseClick(const input::GestureEvent&, const input::MouseState&) {}
void UIManager::OnMouseAux(const input::GestureEvent&, const input::MouseState&) {}
void UIManager::OnMouseLongPress(const input::GestureEvent&, const input::MouseState&) {}
void UIManager::OnMouseWheel(int32_t, const input::MouseState&) {}
void UIManager::OnMouseHover(const input::MouseState&) {}
void UIManager::OnMouseMove(const math::Vec2&, const math::Vec2&) {}
void UIManager::OnMouseHoverEnd(const math::Vec2&, const input::MouseState&) {}
void UIManager::OnMouseDragEnd(const math::Vec2&, const input::MouseState&) {}

void UIManager::OnTouchDown(float, float, int32_t) {}
void UIManager::OnTouchUp(float, float, int32_t) {}
void UIManager::OnTouchMove(float, float, int32_t) {}
void UIManager::OnTouchScroll(float, float, float) {}

} // namespace ui
