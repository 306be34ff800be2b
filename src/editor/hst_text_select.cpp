/*
 * Keeps a filterable, scrolling list of text rows on a selection panel. SetItems fills the full
 * list, ApplyFilter derives the shown list from it, and RefreshRows paints that list into the row
 * widgets from the scroll offset on. Widget events arrive in one static handler, which either
 * filters again or passes the event to the base class's list handling. Show has to find a live
 * panel before there are rows to paint or bind.
 */
#include "editor/hst_text_select.h"

#include <algorithm>

#include "editor/editor_brush.h"
#include "editor/selection_panel_util.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace hst {

using namespace editor::selection_detail;

namespace {

constexpr const char* kHSTPanelName = "editor_selection_hst";
constexpr const char* kHSTPanelFile = "framework/editor_selection_hst.ui";

} // namespace

HSTTextSelect::HSTTextSelect(editor::EditorBrush* brush, const std::string& title)
    : UISelection(brush, title, kHSTPanelName, kHSTPanelFile)
{
    // During construction this runs the class's own Show, which finds the rows and binds the
    // events.
    Show(shown_);
}

HSTTextSelect::~HSTTextSelect()
{
    // The bindings carry a raw this pointer, so they are undone while the object still exists.
    BindEvents(false);
}

void HSTTextSelect::BindEvents(bool bind)
{
    ui::UIWidget* panel = LivePanel();
    if (!panel) return;
    const int32_t release = ui::UIWidget::EVENT_LMB_RELEASE;
    BindNamed(panel, "ArrowUp", release, this, &HSTTextSelect::OnWidgetEvent, bind);
    BindNamed(panel, "ArrowDown", release, this, &HSTTextSelect::OnWidgetEvent, bind);
    BindNamed(panel, "Exit", release, this, &HSTTextSelect::OnWidgetEvent, bind);
    BindNamed(panel, "Filter", ui::UIWidget::EVENT_TEXT_ENTER, this, &HSTTextSelect::OnWidgetEvent, bind);
    BindWidget(panel->FindVerSlider("Slider"), ui::UIWidget::EVENT_SLIDER_CHANGE, this, &HSTTextSelect::OnWidgetEvent,
               bind);
    for (ui::UIWidget* row : rows_) BindWidget(row, release, this, &HSTTextSelect::OnWidgetEvent, bind);
}

void HSTTextSelect::Show(bool shown)
{
    shown_ = shown;
    ui::UIWidget* panel = LivePanel();
    if (!panel) return;
    panel->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(panel);
    // The rows are found before binding because BindEvents walks rows_.
    rows_ = FindNumbered(panel, "Entry", kTextRows);
    BindEvents(true);
    if (ui::UIWidget* box = panel->FindChild("Filter")) box->SetText(std::string());
    RefreshRows();
    ForceUIShown();
}

void HSTTextSelect::Clear()
{
    shownItems_.clear();
    allItems_.clear();
    filter_.clear();
}

void HSTTextSelect::Tick(float)
{
    // The flag is cleared first, so one pick hides the panel once.
    if (!picked_) return;
    picked_ = false;
    Hide();
    finished_ = CloseOnPick();
}

void HSTTextSelect::Scroll(int32_t direction)
{
    // Only the sign counts: -5 moves up one row, while 0 or 3 moves down one.
    scrollOffset_ = ClampOffset(scrollOffset_ + (direction < 0 ? -1 : 1), shownItems_.size(), kTextRows);
    RefreshRows();
}

void HSTTextSelect::SetItems(const std::vector<std::string>& items, bool sort)
{
    Clear();
    allItems_ = items;
    // Only the copy is sorted; the caller's list keeps its order.
    if (sort) std::stable_sort(allItems_.begin(), allItems_.end());
    shownItems_ = allItems_;
    RefreshRows();
}

void HSTTextSelect::ApplyFilter(const std::string& filter)
{
    filter_ = filter;
    shownItems_.clear();
    for (const std::string& item : allItems_) {
        // Matching is case-sensitive and finds the text at any position: "cave" keeps "icecave2"
        // but not "Cave1".
        if (filter.empty() || item.find(filter) != std::string::npos) shownItems_.push_back(item);
    }
    // Back to the top with the slider: an offset kept from the longer list would hide the
    // matches of a short one.
    scrollOffset_ = 0;
    if (ui::UIWidget* panel = LivePanel()) {
        if (auto* slider = dynamic_cast<ui::UISliderBase*>(panel->FindVerSlider("Slider"))) slider->SetValue(0.0f);
    }
    RefreshRows();
}

void HSTTextSelect::RefreshRows()
{
    if (!LivePanel()) return;
    FillTextRows(rows_, shownItems_, scrollOffset_);
}

void HSTTextSelect::OnWidgetEvent(void* self, int32_t event, ui::UIWidget* widget)
{
    auto* panel = static_cast<HSTTextSelect*>(self);
    if (!panel || !widget) return;
    // Only the filter box is bound to this event.
    if (event == ui::UIWidget::EVENT_TEXT_ENTER) {
        panel->ApplyFilter(widget->GetSourceText());
        return;
    }
    panel->OnTextListEvent(event, widget, panel->rows_, panel->shownItems_);
}

} // namespace hst
