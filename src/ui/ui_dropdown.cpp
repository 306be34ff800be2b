#include "ui/ui_dropdown.h"

namespace ui {

UIDropDown::UIDropDown(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_DROPDOWN;
}

UIDropDown::~UIDropDown()
{
    for (UITextField* option : options_) delete option;
}

bool UIDropDown::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIDropDown::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIDropDown::Update(float dt) { return UIWidget::Update(dt); }
bool UIDropDown::Render(bool force) { return UIWidget::Render(force); }
void UIDropDown::RenderOverlay() { UIWidget::RenderOverlay(); }
bool UIDropDown::OnMouseUp(const math::Vec2& point, int32_t button) { return UIWidget::OnMouseUp(point, button); }
bool UIDropDown::OnMouseHeld(const math::Vec2& point, int32_t button) { return UIWidget::OnMouseHeld(point, button); }
bool UIDropDown::HitTest(const math::Vec2& point) { return UIWidget::HitTest(point); }
void UIDropDown::SetPosition(const math::Vec2& position) { UIWidget::SetPosition(position); }
bool UIDropDown::HasDrawableImage() const { return UIWidget::HasDrawableImage(); }
void UIDropDown::SetText(const std::string& text) { UIWidget::SetText(text); }
void UIDropDown::SetTextW(const std::u16string& text) { UIWidget::SetTextW(text); }
void UIDropDown::RefreshText() { UIWidget::RefreshText(); }
void UIDropDown::RefreshFont() { UIWidget::RefreshFont(); }
UIWidget* UIDropDown::Clone() { return UIWidget::Clone(); }
bool UIDropDown::AddOption(const std::string& text)
{
    (void)text;
    return true;
}
void UIDropDown::SetDropButton(const std::string& name) { (void)name; }
void UIDropDown::Select(int32_t index, bool notify)
{
    selected_ = index;
    (void)notify;
}
UITextField* UIDropDown::GetOption(int32_t index) const
{
    return index >= 0 && index < GetOptionCount() ? options_[static_cast<size_t>(index)] : nullptr;
}
std::u16string UIDropDown::GetOptionSourceText(int32_t index) const
{
    const UITextField* option = GetOption(index);
    return option ? option->GetSourceText() : std::u16string();
}
void UIDropDown::SetupDropSprite(int32_t index, const std::string& name)
{
    (void)index;
    (void)name;
}
void UIDropDown::ToggleOpen() { open_ = !open_; }

UIVerSlider::UIVerSlider(UIWidget* parent, const std::string& name) : UISliderBase(parent, name)
{
    kind_ = KIND_VERSLIDER;
}

UIWidget* UIVerSlider::Clone()
{
    auto* clone = new UIVerSlider(parent_, MakeCloneName());
    CopyBaseTo(clone);
    CopySliderTo(*clone);
    return clone;
}

}  // namespace ui
