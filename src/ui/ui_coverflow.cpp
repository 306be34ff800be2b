#include "ui/ui_coverflow.h"

namespace ui {

UICoverflow::UICoverflow(UIWidget* parent, const std::string& name) : UITouchScroll(parent, name)
{
    kind_ = KIND_COVERFLOW;
}

UICoverflow::~UICoverflow() = default;

bool UICoverflow::Load(const script::LuaObject& table) { return UITouchScroll::Load(table); }
bool UICoverflow::Update(float dt) { return UIWidget::Update(dt); }
bool UICoverflow::Render(bool force) { return UITouchScroll::Render(force); }
bool UICoverflow::OnMouseUp(const math::Vec2& point, int32_t button) { return UITouchScroll::OnMouseUp(point, button); }
UIWidget* UICoverflow::Clone()
{
    auto* clone = new UICoverflow(parent_, name_);
    CopyTouchScrollTo(*clone);
    return clone;
}
bool UICoverflow::SaveProperties(script::WriteLua& writer) { return UITouchScroll::SaveProperties(writer); }
void UICoverflow::SyncStrip(bool immediate) { (void)immediate; }
void UICoverflow::SetHasPartialMovement(bool on)
{
    hasPartialMovement_ = on;
    strip_.partialMovement = on;
}

}  // namespace ui
