#include "editor/ui_selection.h"

#include <algorithm>

#include "editor/hst_text_select.h"

namespace editor {
namespace selection_detail {

constexpr int32_t kTextRows = 19;
constexpr int32_t kSpriteCells = 36;

int32_t ClampOffset(int32_t offset, size_t count, int32_t rows)
{
    const int32_t most = std::max<int32_t>(0, static_cast<int32_t>(count) - rows);
    return std::clamp(offset, 0, most);
}

} // namespace selection_detail

using namespace selection_detail;

// The panels' widgets are bound by the UI layer; until a panel is found these keep only the
// lists, so an editor without its panel file still runs.
TextSelect::TextSelect(EditorBrush* brush, const std::string& title) : brush_(brush), shown_(!title.empty()), title_(title) {}
TextSelect::~TextSelect() = default;
void TextSelect::Show(bool shown) { shown_ = shown; }
void TextSelect::Clear() { items_.clear(); }
void TextSelect::Tick(float) { picked_ = false; }
void TextSelect::Scroll(int32_t direction) { scrollOffset_ = ClampOffset(scrollOffset_ + (direction < 0 ? -1 : 1), items_.size(), kTextRows); }
void TextSelect::Hide() {}
void TextSelect::SetBrush(EditorBrush* brush) { brush_ = brush; }
void TextSelect::ToggleSelectionVisible() {}
bool TextSelect::IsWidgetShown() const { return panel_ != nullptr; }
bool TextSelect::IsFinished() const { return finished_; }
void TextSelect::SetItems(const std::vector<std::string>& items, bool sort)
{
    items_ = items;
    if (sort) std::stable_sort(items_.begin(), items_.end());
}
void TextSelect::SetItemsFromFolder(const std::string&, bool, bool clearFirst)
{
    if (clearFirst) Clear();
}

UISpriteSet::UISpriteSet(EditorBrush* brush, const std::string& title) : brush_(brush), shown_(!title.empty()), title_(title) {}
UISpriteSet::~UISpriteSet() = default;
void UISpriteSet::Show(bool shown) { shown_ = shown; }
void UISpriteSet::Clear() { items_.clear(); }
void UISpriteSet::Tick(float) { picked_ = false; }
void UISpriteSet::Scroll(int32_t direction) { scrollOffset_ = ClampOffset(scrollOffset_ + (direction < 0 ? -6 : 6), items_.size(), kSpriteCells); }
void UISpriteSet::Hide() {}
void UISpriteSet::SetBrush(EditorBrush* brush) { brush_ = brush; }
void UISpriteSet::ToggleSelectionVisible() {}
bool UISpriteSet::IsWidgetShown() const { return panel_ != nullptr; }
bool UISpriteSet::IsFinished() const { return finished_; }
void UISpriteSet::SetItemsFromFolder(const std::string&, bool clearFirst)
{
    if (clearFirst) Clear();
}
void UISpriteSet::BuildSprite(const std::string&, bool clearFirst)
{
    if (clearFirst) Clear();
}

} // namespace editor

namespace hst {

HSTTextSelect::HSTTextSelect(editor::EditorBrush* brush, const std::string& title) : brush_(brush), shown_(!title.empty()), title_(title) {}
HSTTextSelect::~HSTTextSelect() = default;
void HSTTextSelect::Show(bool shown) { shown_ = shown; }
void HSTTextSelect::Clear()
{
    shownItems_.clear();
    allItems_.clear();
    filter_.clear();
}
void HSTTextSelect::Tick(float) { picked_ = false; }
void HSTTextSelect::Scroll(int32_t direction) { scrollOffset_ = editor::selection_detail::ClampOffset(scrollOffset_ + (direction < 0 ? -1 : 1), shownItems_.size(), editor::selection_detail::kTextRows); }
void HSTTextSelect::Hide() {}
void HSTTextSelect::SetBrush(editor::EditorBrush* brush) { brush_ = brush; }
void HSTTextSelect::ToggleSelectionVisible() {}
bool HSTTextSelect::IsWidgetShown() const { return panel_ != nullptr; }
bool HSTTextSelect::IsFinished() const { return finished_; }
void HSTTextSelect::SetItems(const std::vector<std::string>& items, bool sort)
{
    Clear();
    allItems_ = items;
    if (sort) std::stable_sort(allItems_.begin(), allItems_.end());
    shownItems_ = allItems_;
}
void HSTTextSelect::ApplyFilter(const std::string& filter)
{
    filter_ = filter;
    shownItems_.clear();
    for (const std::string& item : allItems_) {
        if (filter.empty() || item.find(filter) != std::string::npos) shownItems_.push_back(item);
    }
}

} // namespace hst
