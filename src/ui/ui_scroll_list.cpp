#include "ui/ui_scroll_list.h"

namespace ui {

UIScrollList::UIScrollList(UIWidget* parent, const std::string& name, uint32_t flags) : UIWidget(parent, name), flags_(flags)
{
    kind_ = KIND_SCROLLLIST;
}

UIScrollList::~UIScrollList() = default;

bool UIScrollList::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) { return UIWidget::Create(name, position, size); }
bool UIScrollList::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIScrollList::Save(script::WriteLua& writer) { return UIWidget::Save(writer); }
bool UIScrollList::Update(float dt) { return UIWidget::Update(dt); }
bool UIScrollList::Render(bool force) { return UIWidget::Render(force); }
void UIScrollList::ReloadTextures() { UIWidget::ReloadTextures(); }
void UIScrollList::CountImageUse(ImageUseSet& counts, bool ancestorHidden) { UIWidget::CountImageUse(counts, ancestorHidden); }
bool UIScrollList::OnDoubleClick(const math::Vec2& point, int32_t button) { return UIWidget::OnDoubleClick(point, button); }
bool UIScrollList::OnLongPress(const math::Vec2& point, int32_t button) { return UIWidget::OnLongPress(point, button); }
bool UIScrollList::HitTestInteractive(const math::Vec2& point) { return UIWidget::HitTestInteractive(point); }
UIWidget* UIScrollList::FindHighlighted() { return UIWidget::FindHighlighted(); }
bool UIScrollList::IsClickable() { return UIWidget::IsClickable(); }
void UIScrollList::GetBounds(math::Vec2& minimum, math::Vec2& maximum) const { UIWidget::GetBounds(minimum, maximum); }
void UIScrollList::RefreshText() { UIWidget::RefreshText(); }
void UIScrollList::CollectChildren(std::vector<UIWidget*>& out, bool recursive) { UIWidget::CollectChildren(out, recursive); }
UIWidget* UIScrollList::Clone() { return UIWidget::Clone(); }
UIWidget* UIScrollList::CloneTree() { return UIWidget::CloneTree(); }
void UIScrollList::ReloadImages() { UIWidget::ReloadImages(); }
void UIScrollList::RefreshFont() { UIWidget::RefreshFont(); }
bool UIScrollList::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }

void UIScrollList::AddItem(ItemData, int32_t, FreeFunction) {}
void UIScrollList::RemoveAllItems() {}
void UIScrollList::SetItemCallback(int32_t, ItemCallback, void*) {}
void UIScrollList::SetItemCompare(ItemCompare, void*) {}
UIScrollList::ItemData UIScrollList::GetItemData(int32_t) const { return nullptr; }
UIScrollList::Item* UIScrollList::ItemAt(int32_t) const { return nullptr; }
UIWidget* UIScrollList::GetItemWidget(int32_t) const { return nullptr; }
UIWidget* UIScrollList::FindItemWidget(ItemData) const { return nullptr; }
void UIScrollList::CallItemCallback(int32_t, Item*, UIWidget*) {}
UIScrollList::Cell UIScrollList::IndexToCell(int32_t) const { return {}; }
int32_t UIScrollList::CellToIndex(int32_t, int32_t) const { return -1; }
int32_t UIScrollList::ClampCellToIndex(int32_t, int32_t) const { return -1; }
int32_t UIScrollList::WrapCellToIndex(int32_t, int32_t) const { return -1; }
UIScrollList::Cell UIScrollList::GetFirstVisibleCell() const { return {}; }
math::Vec2 UIScrollList::GetCellPosition(int32_t) const { return {}; }
void UIScrollList::UpdateGrid() {}
void UIScrollList::ResolveControls() {}
void UIScrollList::RebuildPool() {}
void UIScrollList::UpdateWidgets() {}
void UIScrollList::SortItems() {}
void UIScrollList::MeasureItem(Item&) {}
void UIScrollList::SetFlags(uint32_t flags) { flags_ = flags; }
void UIScrollList::SetCounts(uint32_t, uint32_t, uint32_t, uint32_t) {}
const std::string& UIScrollList::GetControlName(int32_t control) const { return controlNames_[static_cast<size_t>(control)]; }
void UIScrollList::SetControlName(int32_t, const std::string&) {}
UIWidget* UIScrollList::GetControl(int32_t) const { return nullptr; }
UITouchScroll* UIScrollList::GetTouchScroll() const { return nullptr; }
void UIScrollList::SetAutoscrollTime(float) {}
void UIScrollList::SetScrollPosition(const math::Vec2&) {}

}  // namespace ui
