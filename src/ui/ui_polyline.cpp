#include "ui/ui_polyline.h"

namespace ui {

UIPolyLine::UIPolyLine(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_POLYLINE;
}

UIPolyLine::~UIPolyLine() = default;

bool UIPolyLine::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIPolyLine::SaveProperties(script::WriteLua&) { return true; }
bool UIPolyLine::Update(float dt)
{
    UIWidget::Update(dt);
    return true;
}
bool UIPolyLine::Render(bool force) { return UIWidget::Render(force); }

} // namespace ui
