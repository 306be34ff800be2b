#include "ui/ui_panel_widget.h"

namespace ui {

UIPanelWidget::UIPanelWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { kind_ = KIND_PANEL; }
UIPanelWidget::~UIPanelWidget() = default;
bool UIPanelWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIPanelWidget::SaveProperties(script::WriteLua&) { return true; }
void UIPanelWidget::Show() { UIWidget::Show(); }
void UIPanelWidget::Hide() { UIWidget::Hide(); }
bool UIPanelWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIPanelWidget::Render(bool force) { return UIWidget::Render(force); }
void UIPanelWidget::RenderOverlay() {}
bool UIPanelWidget::HasMovers() const { return UIWidget::HasMovers(); }
UIWidget* UIPanelWidget::Clone() { return nullptr; }
void UIPanelWidget::PlayAnimation(const std::string&, int32_t) {}
void UIPanelWidget::RenderAnimation() {}
void UIPanelWidget::ReleaseAnimation() {}

} // namespace ui
