#include "ui/ui_calendar.h"

namespace ui {

void UICalendar::SetTodaySource(TodaySource) {}
int64_t UICalendar::Today() { return 0; }

UICalendar::UICalendar(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_CALENDAR;
}

UICalendar::~UICalendar() = default;

bool UICalendar::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UICalendar::SaveProperties(script::WriteLua&) { return true; }
bool UICalendar::Update(float dt)
{
    UIWidget::Update(dt);
    return true;
}
bool UICalendar::Render(bool force) { return UIWidget::Render(force); }
void UICalendar::RefreshFont() { UIWidget::RefreshFont(); }
void UICalendar::SetRange(int64_t, int64_t, bool) {}
void UICalendar::SetCellImage(TrSprite&, const std::string&) {}
void UICalendar::DrawCell(TrSprite&, const math::Vec2&, const math::Vec2&) {}

} // namespace ui
