#include "ui/ui_scroll_list.h"

namespace ui {

bool UIScrollList::OnMouseMove(const math::Vec2& previous, const math::Vec2& point) { return UIWidget::OnMouseMove(previous, point); }
bool UIScrollList::OnMousePress(const math::Vec2& point, int32_t button) { return UIWidget::OnMousePress(point, button); }
bool UIScrollList::OnMouseUp(const math::Vec2& point, int32_t button) { return UIWidget::OnMouseUp(point, button); }
bool UIScrollList::OnMouseWheel(float delta, const math::Vec2& point) { return UIWidget::OnMouseWheel(delta, point); }
math::Vec2 UIScrollList::GetScrollOffset() const { return {}; }
void UIScrollList::ScrollToOffset(const math::Vec2&, bool, bool, float, float) {}
void UIScrollList::ScrollToItem(int32_t, bool) {}
void UIScrollList::SnapToNearestItem(const math::Vec2&) {}
void UIScrollList::ScrollNextRow() {}
void UIScrollList::ScrollPrevRow() {}
void UIScrollList::ScrollNextColumn() {}
void UIScrollList::ScrollPrevColumn() {}
void UIScrollList::SelectItem(Item*, int32_t) {}
void UIScrollList::SelectItemByKey(ItemData, int32_t) {}
bool UIScrollList::IsWithinTapDistance(const math::Vec2&) const { return true; }
bool UIScrollList::UpdateScroll(float) { return false; }
void UIScrollList::ResolveCommand(ScrollCommand&) {}
void UIScrollList::SetControlState(UIWidget*, bool) {}

}  // namespace ui
