#include "ui/ui_roller.h"

namespace ui {

UIRollerWidget::UIRollerWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_ROLLER;
}

UIRollerWidget::~UIRollerWidget() = default;

bool UIRollerWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIRollerWidget::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIRollerWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIRollerWidget::Render(bool force) { return UIWidget::Render(force); }

UIWidget* UIRollerWidget::Clone()
{
    auto* clone = new UIRollerWidget(parent_, name_);
    CopyBaseTo(clone);
    return clone;
}

int32_t UIRollerWidget::Distance(int32_t, int32_t, int32_t&, bool) const { return 0; }
void UIRollerWidget::StartRoll() {}
void UIRollerWidget::AddEntry(const std::string&) {}
bool UIRollerWidget::RollTo(int32_t) { return false; }
bool UIRollerWidget::SetCurrent(int32_t) { return false; }
const UIRollerWidget::RollerEntry* UIRollerWidget::GetEntry(int32_t) const { return nullptr; }
void UIRollerWidget::SetStepDuration(float) {}

}  // namespace ui
