#include "ui/ui_dial.h"

namespace ui {

UIDialWidget::UIDialWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_DIAL;
    angle_.Init(kDefaultTurnSpeed, 0.0f);
}

UIDialWidget::~UIDialWidget() = default;

bool UIDialWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIDialWidget::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIDialWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIDialWidget::Render(bool force) { return UIWidget::Render(force); }
UIWidget* UIDialWidget::Clone() { return UIWidget::Clone(); }
float UIDialWidget::PosToAngle(float position) const { return position; }
float UIDialWidget::AngleToPos(float angle) const { return angle; }
void UIDialWidget::SetDialPos(float position, bool now) { (void)position; (void)now; }

}  // namespace ui
