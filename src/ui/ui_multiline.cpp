#include "ui/ui_multiline.h"

namespace ui {

UIMultiLine::UIMultiLine(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_MULTILINE;
}

UIMultiLine::~UIMultiLine() = default;

void UIMultiLine::SetTextW(const std::u16string& text) { sourceText_ = text; }
void UIMultiLine::RefreshText() { UIWidget::RefreshText(); }
bool UIMultiLine::Render(bool force) { return UIWidget::Render(force); }
UIWidget* UIMultiLine::Clone() { return nullptr; }
bool UIMultiLine::SaveProperties(script::WriteLua&) { return true; }

}  // namespace ui
