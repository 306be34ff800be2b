#include "ui/ui_touch_scroll.h"

TouchScroll::TouchScroll()
{
    Reset();
}

TouchScroll::~TouchScroll() = default;

void TouchScroll::Reset() {}
void TouchScroll::Update(float dt) { (void)dt; }
void TouchScroll::RenderIndicators() {}
void TouchScroll::OnZoom(const math::Vec2& centre, float zoomSpeed, bool flag)
{
    (void)centre;
    (void)zoomSpeed;
    (void)flag;
}
void TouchScroll::OnPress(int32_t id, const math::Vec2& point)
{
    (void)id;
    (void)point;
}
void TouchScroll::OnRelease(int32_t id, const math::Vec2& point)
{
    (void)id;
    (void)point;
}
void TouchScroll::OnMove(const math::Vec2& from, const math::Vec2& to)
{
    (void)from;
    (void)to;
}
void TouchScroll::OnCancel(int32_t id) { (void)id; }
void TouchScroll::SetLocked(bool locked) { locked_ = locked; }
bool TouchScroll::IsLocked() const { return locked_; }
void TouchScroll::SetArea(const math::Vec2& minimum, const math::Vec2& maximum)
{
    areaMin_ = minimum;
    areaMax_ = maximum;
}
void TouchScroll::SetZoomRange(float minimum, float maximum)
{
    zoomMin_ = minimum;
    zoomMax_ = maximum;
}
void TouchScroll::MoveTo(const math::Vec2& target, bool immediate)
{
    (void)target;
    (void)immediate;
}
void TouchScroll::ZoomTo(float zoom, bool immediate, bool clampAfter)
{
    (void)zoom;
    (void)immediate;
    (void)clampAfter;
}
void TouchScroll::SetMode(int32_t mode, bool force)
{
    (void)force;
    mode_ = mode;
}
math::Vec2 TouchScroll::GetMinPosition() const { return areaMin_; }
math::Vec2 TouchScroll::GetMaxPosition() const { return areaMax_; }
bool TouchScroll::IsTwoTouchDown() const { return false; }
void TouchScroll::PushVelocitySample(const math::Vec2& velocity) { (void)velocity; }
math::Vec2 TouchScroll::AverageVelocity() const { return {}; }
void TouchScroll::ClearVelocity() {}

TouchScroll* CreateTouchScroll()
{
    return new TouchScroll();
}

namespace ui {

UITouchScroll::UITouchScroll(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_TOUCHSCROLL;
}

UITouchScroll::~UITouchScroll() = default;

bool UITouchScroll::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UITouchScroll::Update(float dt) { return UIWidget::Update(dt); }
bool UITouchScroll::Render(bool force) { return UIWidget::Render(force); }
bool UITouchScroll::OnMouseMove(const math::Vec2& previous, const math::Vec2& point)
{
    return UIWidget::OnMouseMove(previous, point);
}
bool UITouchScroll::OnMousePress(const math::Vec2& point, int32_t button)
{
    return UIWidget::OnMousePress(point, button);
}
bool UITouchScroll::OnMouseUp(const math::Vec2& point, int32_t button) { return UIWidget::OnMouseUp(point, button); }
UIWidget* UITouchScroll::Clone()
{
    auto* clone = new UITouchScroll(parent_, name_);
    CopyTouchScrollTo(*clone);
    return clone;
}
bool UITouchScroll::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
void UITouchScroll::Stop() { mode_ = TouchScroll::MODE_IDLE; }
math::Vec2 UITouchScroll::GetMaxPosition() { return contentSize_; }
math::Vec2 UITouchScroll::GetFraction(const math::Vec2& point) { return point; }
math::Vec2 UITouchScroll::GetContentFraction() { return GetFraction(position_); }
void UITouchScroll::SyncFromContent(const math::Vec2& fraction) { (void)fraction; }
void UITouchScroll::Step(float dt) { (void)dt; }
void UITouchScroll::PushVelocitySample(const math::Vec2& velocity) { (void)velocity; }
math::Vec2 UITouchScroll::AverageVelocity() const { return {}; }
void UITouchScroll::ClearVelocity() {}
void UITouchScroll::CopyTouchScrollTo(UITouchScroll& target) const
{
    const_cast<UITouchScroll*>(this)->CopyBaseTo(&target);
}

}  // namespace ui
