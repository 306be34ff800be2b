#include "ui/ui_vanimwidget.h"

namespace ui {

UIVAnimWidget::UIVAnimWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) {}
UIVAnimWidget::~UIVAnimWidget() = default;
bool UIVAnimWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIVAnimWidget::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIVAnimWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIVAnimWidget::Render(bool force) { return UIWidget::Render(force); }
void UIVAnimWidget::LoadImages(bool recursive) { UIWidget::LoadImages(recursive); }
void UIVAnimWidget::ReleaseCache(bool destroy) { UIWidget::ReleaseCache(destroy); }
void UIVAnimWidget::OnReloadResources() { UIWidget::OnReloadResources(); }
bool UIVAnimWidget::HasStateImage(int32_t index) const { return UIWidget::HasStateImage(index); }
UIWidget* UIVAnimWidget::Clone() { return UIWidget::Clone(); }
void UIVAnimWidget::StartVAnim(const std::string&) {}
int32_t UIVAnimWidget::ParseRenderType(const std::string& text) { return text == "RenderAtPos" ? kRenderAtPos : kRenderAtCenter; }
const char* UIVAnimWidget::RenderTypeName(int32_t type) { return type == kRenderAtPos ? "RenderAtPos" : "RenderAtCenter"; }
const num::HashedNameList& UIVAnimWidget::GetStateList(int32_t state) const
{
    return stateLists_[state >= 0 && state < 3 ? state : 0];
}
void UIVAnimWidget::SetStateList(int32_t, const std::string&) {}
math::Vec2 UIVAnimWidget::AnchorPoint() const { return {}; }
std::string UIVAnimWidget::PickVAnimName(const num::HashedNameList&) { return std::string(); }

} // namespace ui
