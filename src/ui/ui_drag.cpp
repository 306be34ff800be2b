#include "ui/ui_drag.h"

namespace ui {

UIDragWidget::UIDragWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_DRAG;
}

UIDragWidget::~UIDragWidget() = default;

bool UIDragWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIDragWidget::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIDragWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIDragWidget::Render(bool force) { return UIWidget::Render(force); }
bool UIDragWidget::OnMousePress(const math::Vec2& point, int32_t button) { return UIWidget::OnMousePress(point, button); }

UIWidget* UIDragWidget::Clone()
{
    auto* clone = new UIDragWidget(parent_, name_);
    CopyBaseTo(clone);
    return clone;
}

UIWidget* UIDragWidget::GetCurrentDragTarget() { return nullptr; }

const math::Vec2& UIDragWidget::GetGrabOffset()
{
    static const math::Vec2 zero;
    return zero;
}

void UIDragWidget::ResetDragForTests() {}
void UIDragWidget::Setup() {}
void UIDragWidget::RunScript(const std::string&) {}

}  // namespace ui
