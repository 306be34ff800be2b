#include "ui/ui_auto_arrange.h"

namespace ui {

UIAutoArrangeObj::UIAutoArrangeObj(UIWidget* w) : widget(w) {}
UIAutoArrangeObj::~UIAutoArrangeObj() = default;
void UIAutoArrangeObj::RestorePos() {}
UIAutoArrange::ArrangeInfo::~ArrangeInfo() = default;
UIAutoArrange& UIAutoArrange::Instance() { static UIAutoArrange registry; return registry; }
const char* UIAutoArrange::AlignMethodName(int32_t) { return "unknown"; }
const char* UIAutoArrange::AlignTypeName(int32_t) { return "unknown"; }
int32_t UIAutoArrange::ParseAlignMethod(const std::string&) { return 0; }
int32_t UIAutoArrange::ParseAlignType(const std::string&) { return 0; }
UIAutoArrange::UIAutoArrange() = default;
bool UIAutoArrange::Create(const std::string&, int32_t, int32_t) { return true; }
void UIAutoArrange::Add(const std::string&, UIWidget*, bool) {}
void UIAutoArrange::Measure(const std::string&) {}
void UIAutoArrange::Arrange(const std::string&) {}
void UIAutoArrange::Remove(const std::string&) {}
UIAutoArrange::ArrangeInfo* UIAutoArrange::Find(const std::string& name) const { return arrangements_.Find(name); }

UIAutoarrangeWidget::UIAutoarrangeWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { kind_ = KIND_AUTOARRANGE; }
UIAutoarrangeWidget::~UIAutoarrangeWidget() = default;
bool UIAutoarrangeWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIAutoarrangeWidget::SaveProperties(script::WriteLua&) { return true; }
void UIAutoarrangeWidget::OnChildAdded(UIWidget* child) { UIWidget::OnChildAdded(child); }
void UIAutoarrangeWidget::OnChildRemoved() { UIWidget::OnChildRemoved(); }
void UIAutoarrangeWidget::StoreLayout() { UIWidget::StoreLayout(); }
void UIAutoarrangeWidget::OnChildVisibilityChanged(UIWidget* child) { UIWidget::OnChildVisibilityChanged(child); }
UIWidget* UIAutoarrangeWidget::Clone() { return nullptr; }
void UIAutoarrangeWidget::Rebuild() {}
void UIAutoarrangeWidget::Relayout() {}

} // namespace ui

void UIAutoArrangeObjVert::SetPos(float) {}
float UIAutoArrangeObjVert::GetScreenPos() const { return 0.0f; }
float UIAutoArrangeObjVert::GetSize() const { return 0.0f; }
float UIAutoArrangeObjVert::GetPos() const { return 0.0f; }
void UIAutoArrangeObjHorz::SetPos(float) {}
float UIAutoArrangeObjHorz::GetScreenPos() const { return 0.0f; }
float UIAutoArrangeObjHorz::GetSize() const { return 0.0f; }
float UIAutoArrangeObjHorz::GetPos() const { return 0.0f; }
