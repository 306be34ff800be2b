#include "ui/ui_bipedwidget.h"

namespace ui {

UIBipedWidget::UIBipedWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) {}
UIBipedWidget::~UIBipedWidget() = default;
bool UIBipedWidget::Load(const script::LuaObject& table) { UIWidget::Load(table); return true; }
bool UIBipedWidget::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIBipedWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIBipedWidget::Render(bool force) { return UIWidget::Render(force); }
void UIBipedWidget::ReloadTextures() { UIWidget::ReloadTextures(); }
UIWidget* UIBipedWidget::Clone() { return new UIBipedWidget(GetParent(), GetName()); }
void UIBipedWidget::SetBiped(const std::string&) {}
void UIBipedWidget::Refit() {}

} // namespace ui
