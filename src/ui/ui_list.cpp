#include "ui/ui_list.h"

#include "ui/ui_slider.h"

namespace ui {

UIListRow* UIListItem::GetRow()
{
    return parentRow ? parentRow : static_cast<UIListRow*>(this);
}

UIListWidget::UIListWidget(UIWidget* parent, const std::string& name, int32_t listType, uint32_t flags)
    : UIWidget(parent, name), listType_(listType), flags_(flags)
{
    kind_ = KIND_LIST;
    columns_.push_back(Column{});
}

UIListWidget::~UIListWidget() = default;

bool UIListWidget::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size)
{
    return UIWidget::Create(name, position, size);
}
bool UIListWidget::Load(const script::LuaObject& table) { return UIWidget::Load(table); }
bool UIListWidget::SaveProperties(script::WriteLua& writer) { return UIWidget::SaveProperties(writer); }
bool UIListWidget::Update(float dt) { return UIWidget::Update(dt); }
bool UIListWidget::Render(bool force) { return UIWidget::Render(force); }
bool UIListWidget::OnMouseMove(const math::Vec2& previous, const math::Vec2& point)
{
    return UIWidget::OnMouseMove(previous, point);
}
bool UIListWidget::OnMousePress(const math::Vec2& point, int32_t button) { return UIWidget::OnMousePress(point, button); }
bool UIListWidget::OnMouseUp(const math::Vec2& point, int32_t button) { return UIWidget::OnMouseUp(point, button); }
void UIListWidget::RefreshText() { UIWidget::RefreshText(); }
void UIListWidget::ReloadImages() { UIWidget::ReloadImages(); }
void UIListWidget::RefreshFont() { UIWidget::RefreshFont(); }
UIWidget* UIListWidget::Clone() { return nullptr; }

bool UIListWidget::AddColumn(const std::u16string&) { return true; }
void UIListWidget::SetColumnTitle(const std::u16string&, int32_t) {}
std::u16string UIListWidget::GetColumnTitle(int32_t) const { return {}; }
std::string UIListWidget::GetColumnTitleA(int32_t) const { return {}; }
void UIListWidget::ClearRows() {}
void UIListWidget::ClearSelection() {}
void UIListWidget::Layout(bool) {}
void UIListWidget::MeasureItem(UIListItem&, float&, float&) {}
void UIListWidget::SetupItem(UIListItem&, int32_t) {}
void UIListWidget::UpdateItemStates() {}
void UIListWidget::DrawItem(UIListItem&, const math::Vec2&, const math::Vec2&, int32_t, int32_t) {}
UIListRow* UIListWidget::HitTestRow(const math::Vec2&, bool) { return nullptr; }
UIListItem* UIListWidget::HitTestItem(const math::Vec2&, bool) { return nullptr; }
int32_t UIListWidget::VisibleLineCount(int32_t) { return 0; }
int32_t UIListWidget::VisibleColumnCount(int32_t) { return 0; }
UIListRow* UIListWidget::AddRow(const std::u16string&, const std::string&, int32_t) { return nullptr; }
bool UIListWidget::SetItemText(UIListRow*, int32_t, const std::u16string&) { return false; }
bool UIListWidget::SetItemImage(UIListRow*, int32_t, const std::string&) { return false; }
UIListItem* UIListWidget::GetItem(UIListRow*, int32_t) { return nullptr; }
const char* UIListWidget::GetListTypeName(int32_t type) { return type == LIST_GRID ? "grid" : "table"; }
const char* UIListWidget::GetTextAlignmentName(int32_t) { return "bottom"; }
int32_t UIListWidget::ParseListType(const std::string&) { return LIST_TABLE; }
int32_t UIListWidget::ParseTextAlignment(const std::string&) { return TEXT_BOTTOM; }
void UIListWidget::OnWidgetDestroyed(UIWidget*, void*, uint32_t) {}
int32_t UIListWidget::RowIndexForLine(int32_t, int32_t) const { return -1; }
bool UIListWidget::HasHeaderRow() const { return false; }
float UIListWidget::LineHeightOf(const UIListRow&) const { return 0.0f; }
UIListItem UIListWidget::MakeCell(UIListRow*, num::ColorARGB, int32_t) { return {}; }
void UIListWidget::SyncVerticalBar() {}
void UIListWidget::SyncHorizontalBar() {}
void UIListWidget::SetupBackground(int32_t, const std::string&) {}

}  // namespace ui
