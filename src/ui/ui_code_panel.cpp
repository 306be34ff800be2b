#include "ui/ui_code_panel.h"

namespace ui {

UICodePanel::UICodePanel() = default;
UICodePanel::~UICodePanel() = default;
void UICodePanel::FitToContent(bool centre) { (void)centre; }
math::Vec2 UICodePanel::GetCellPosition(int32_t column, int32_t row) { return GetCellPositionImpl(column, row); }
math::Vec2 UICodePanel::GetElementSize() { return {}; }
math::Vec2 UICodePanel::GetSpacing() { return {}; }
math::Vec2 UICodePanel::GetCellPositionImpl(int32_t, int32_t) { return {}; }
std::string UICodePanel::GetBackgroundImage() { return "framework/panel_bg.png"; }
std::string UICodePanel::GetLabelImage() { return ""; }
std::string UICodePanel::GetTextBoxImage() { return "framework/entry.png"; }
std::string UICodePanel::GetButtonOffImage() { return "framework/button_off.png"; }
std::string UICodePanel::GetButtonOverImage() { return "framework/button_over.png"; }
std::string UICodePanel::GetButtonClickImage() { return "framework/button_click.png"; }
std::string UICodePanel::GetAltButtonOffImage() { return "framework/button_off.png"; }
std::string UICodePanel::GetAltButtonOverImage() { return "framework/button_over.png"; }
std::string UICodePanel::GetCheckedImage() { return "framework/checked.png"; }
std::string UICodePanel::GetUncheckedImage() { return "framework/unchecked.png"; }
std::string UICodePanel::GetSliderImage() { return "framework/entry.png"; }
std::string UICodePanel::GetSliderThumbImage() { return "framework/light.png"; }
std::string UICodePanel::GetFontName() { return "default"; }
std::string UICodePanel::GetEntryImage() { return "framework/entry.png"; }
std::string UICodePanel::GetHorizontalJustify() { return "center"; }
std::string UICodePanel::GetVerticalJustify() { return "center"; }
std::string UICodePanel::GetPanelName() { return "unknown_panel"; }
UIWidget* UICodePanel::CreatePanel(const std::string&, const math::Vec2&, UIWidget*) { return nullptr; }
UIWidget* UICodePanel::AddLabel(const std::string&, const std::string&, const math::Vec2&, const math::Vec2&) { return nullptr; }
UIWidget* UICodePanel::AddTextBox(const std::string&, const math::Vec2&, const math::Vec2&, const Callback&) { return nullptr; }
UIWidget* UICodePanel::AddButton(const std::string&, const std::string&, const math::Vec2&, const math::Vec2&, const Callback&) { return nullptr; }
UIWidget* UICodePanel::AddCheckBox(const std::string&, const math::Vec2&, const Callback&, bool) { return nullptr; }
UIWidget* UICodePanel::AddSlider(const std::string&, const math::Vec2&, const math::Vec2&, const Callback&) { return nullptr; }
UIWidget* UICodePanel::AddVerSlider(const std::string&, const math::Vec2&, const math::Vec2&, const Callback&) { return nullptr; }
void UICodePanel::Clear() {}
math::Vec2 UICodePanel::ResolveSize(const math::Vec2& size) { return size; }
void UICodePanel::Adopt(UIWidget*) {}

UICodeScrollPanel::UICodeScrollPanel() = default;
UICodeScrollPanel::~UICodeScrollPanel() = default;
math::Vec2 UICodeScrollPanel::GetElementSize() { return {0.8f, 0.05f}; }
std::string UICodeScrollPanel::GetFontName() { return "gamefont"; }
std::string UICodeScrollPanel::GetPanelName() { return "CombatScroll"; }
int32_t UICodeScrollPanel::GetScrollStep() { return 1; }
bool UICodeScrollPanel::GetAltLayout() { return false; }
bool UICodeScrollPanel::CenterOnScreen() { return true; }
void UICodeScrollPanel::BuildOptionList(int32_t) {}
void UICodeScrollPanel::RefreshRows() {}
void UICodeScrollPanel::ScrollUp() {}
void UICodeScrollPanel::ScrollDown() {}
void UICodeScrollPanel::OnRowClicked(UIWidget*) {}

}  // namespace ui
