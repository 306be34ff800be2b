/*
 * Two pickers, one a list of text rows and one a grid of picture cells, run on panels that the UI
 * manager keeps loaded and hands to picker after picker. A picker finds or loads its panel, binds
 * the widgets to a static handler with itself as the object, and unbinds them when it is
 * destroyed. A click goes through that handler to Pick, which passes the entry to the brush at
 * once and leaves the hiding to the next Tick. Both share the UI manager's enabled flag, which is
 * read at construction, forced on while a panel shows and given back on hiding.
 */
#include "editor/ui_selection.h"

#include <algorithm>
#include <cmath>

#include "core/file_list.h"
#include "core/log.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "editor/editor_brush.h"
#include "editor/selection_panel_util.h"
#include "graphics/draw2d.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace editor {
namespace selection_detail {

// With 25 items and 19 rows the largest offset is 6, so the last page is always full. The lower
// bound of 0 covers lists shorter than the rows, where the difference is negative and std::clamp
// would get its limits in the wrong order.
int32_t ClampOffset(int32_t offset, size_t count, int32_t rows)
{
    const int32_t most = std::max<int32_t>(0, static_cast<int32_t>(count) - rows);
    return std::clamp(offset, 0, most);
}

// The lookup by name comes first so that later pickers reuse the loaded panel instead of adding a
// second one. A failed load is logged and gives null, which callers must expect.
ui::UIWidget* FindOrLoadPanel(const std::string& name, const std::string& file)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    if (ui::UIWidget* panel = manager.FindPanel(name)) return panel;
    ui::UIWidget* panel = manager.AddPanel(file);
    if (!panel) LOG_MSG(MSG_ERROR) << "Selection panel " << file << " could not be loaded";
    return panel;
}

// A null widget is ignored, so callers can pass the result of a failed lookup straight in. To
// unbind, pass the same object and function that were bound, or the delegate is left in place.
void BindWidget(ui::UIWidget* widget, int32_t event, void* object, ui::UIWidget::EventFunction function, bool bind)
{
    if (!widget) return;
    if (bind) {
        widget->SetEvent(event, object, function);
        return;
    }
    // Another panel may have bound the widget since; only this panel's delegate goes.
    const ui::UIWidget::EventDelegate& current = widget->GetEventDelegate(event);
    if (current.object == object && current.function == function) widget->SetEvent(event, ui::UIWidget::EventDelegate{});
}

void BindNamed(ui::UIWidget* panel, const char* name, int32_t event, void* object,
               ui::UIWidget::EventFunction function, bool bind)
{
    if (!panel) return;
    BindWidget(panel->FindChild(name), event, object, function, bind);
}

// Numbering starts at 1 but the result at index 0, so "Entry1" is element 0. A child that is not
// found still takes its slot, which keeps positions in step with the item offsets; users of the
// list must test each pointer.
std::vector<ui::UIWidget*> FindNumbered(ui::UIWidget* panel, const char* prefix, int32_t count)
{
    std::vector<ui::UIWidget*> widgets;
    if (!panel) return widgets;
    widgets.reserve(static_cast<size_t>(count));
    for (int32_t i = 1; i <= count; ++i) widgets.push_back(panel->FindChild(std::string(prefix) + std::to_string(i)));
    return widgets;
}

bool IsNamed(const ui::UIWidget* widget, const char* name)
{
    return widget && num::EqualsNoCase(widget->GetName(), name);
}

// Row i shows item offset + i: at offset 5 the third row shows item 7. The offset must not be
// negative, because it is cast to an unsigned index.
void FillTextRows(const std::vector<ui::UIWidget*>& rows, const std::vector<std::string>& items, int32_t offset)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i]) continue;
        const size_t index = static_cast<size_t>(offset) + i;
        // Rows past the end are written as empty so that text from an earlier list or scroll
        // position does not stay on screen.
        rows[i]->SetText(index < items.size() ? items[index] : std::string());
    }
}

// Scales the slider value to the scrollable range: with 25 items and 19 rows the range is 6, so a
// value of 0.5 gives offset 3. The fraction is cut off, so the last offset is reached only when
// the value gets to 1. A widget that is no slider gives 0.
int32_t OffsetFromSlider(ui::UIWidget* slider, size_t count)
{
    auto* bar = dynamic_cast<ui::UISliderBase*>(slider);
    if (!bar) return 0;
    const int32_t most = std::max<int32_t>(0, static_cast<int32_t>(count) - kTextRows);
    return static_cast<int32_t>(std::trunc(bar->GetValue(false) * static_cast<float>(most)));
}

// Splits the pattern at its last slash, so "a\b\*.x" becomes folder "a/b" and name pattern "*.x".
// Without a slash the data root itself is scanned. A pattern that ends in a slash names no files
// and gives an empty list.
std::vector<std::string> ListDataFolder(const std::string& pattern, bool baseNames)
{
    std::vector<std::string> names;
    std::string normal = pattern;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    const size_t sep = normal.rfind('/');
    const std::string folder = sep == std::string::npos ? std::string() : normal.substr(0, sep);
    const std::string namePattern = sep == std::string::npos ? normal : normal.substr(sep + 1);
    if (namePattern.empty()) return names;

    vfs::VFS& fileSystem = vfs::VFS::GetInstance();
    std::string diskFolder = fileSystem.GetDataRoot();
    if (!folder.empty()) {
        // The folder must pass as data relative before it is resolved; the resolved path then
        // replaces the data root in diskFolder.
        if (!vfs::IsDataRelative(folder) || !fileSystem.ResolveDataPath(folder, diskFolder)) {
            LOG_MSG(MSG_ERROR) << "Selection list: refused the folder of " << pattern;
            return names;
        }
    }
    // An empty root stands for the current directory, hence the ".". The folder found on disk is
    // checked once more against the data folder, and a failure here gives an empty list without a
    // log entry.
    const std::string onDisk = vfs::VFS::FindOnDisk(diskFolder.empty() ? std::string(".") : diskFolder);
    if (onDisk.empty() || !fileSystem.IsInsideDataFolder(onDisk, true)) return names;

    num::FileList list;
    list.Scan(onDisk + "/" + namePattern);
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) continue;
        if (baseNames) {
            names.push_back(list.GetFileName(i));
        } else {
            // Only the last part of the scanned path is kept and joined to the folder as the
            // caller wrote it, so entries read "a/b/name" and not as paths on the disk.
            const std::string path = list.GetPath(i);
            const size_t slash = path.rfind('/');
            names.push_back(prefix + (slash == std::string::npos ? path : path.substr(slash + 1)));
        }
    }
    return names;
}

void ForceUIShown()
{
    ui::UIManager::Instance().SetEnabled(true);
}

void SetUIShown(bool shown)
{
    ui::UIManager::Instance().SetEnabled(shown);
}

bool IsUIShown()
{
    return ui::UIManager::Instance().IsEnabled();
}

} // namespace selection_detail

using namespace selection_detail;

namespace {

constexpr const char* kTextPanelName = "editor_selection";
constexpr const char* kTextPanelFile = "framework/editor_selection.ui";
constexpr const char* kSpritePanelName = "editor_panel";
constexpr const char* kSpritePanelFile = "framework/editor_panel.ui";

} // namespace

// ---- UISelection ------------------------------------------------------------------------------

UISelection::UISelection(EditorBrush* brush, const std::string& title, const char* panelName, const char* panelFile)
    : brush_(brush), shown_(!title.empty()), title_(title), savedUIShown_(IsUIShown()), ownsUIFlag_(true)
{
    // The UI flag was already saved in the initializer list, before this picker can change it. If
    // the panel is missing, panelAlive_ stays empty and the methods that go through LivePanel do
    // nothing.
    panel_ = FindOrLoadPanel(panelName, panelFile);
    if (!panel_) return;
    // The flag is shared with the widget and can be read after the widget is gone, which the raw
    // panel_ pointer cannot.
    panelAlive_ = panel_->GetAliveFlag();
    panel_->SetText(title_);
}

// A default-built picker returns early: its savedUIShown_ is just the initial value, not a reading
// of the UI, and must not be written back.
UISelection::~UISelection()
{
    if (!ownsUIFlag_) return;
    SetUIShown(savedUIShown_);
    if (ui::UIWidget* panel = LivePanel()) panel->SetVisible(false);
}

// Every use of panel_ after construction should come through here, since the panel belongs to the
// UI manager and may be removed while the picker lives.
ui::UIWidget* UISelection::LivePanel() const
{
    return panelAlive_ && *panelAlive_ ? panel_ : nullptr;
}

// The widget bindings stay in place, so the panel can be shown again without binding anew.
void UISelection::Hide()
{
    SetUIShown(savedUIShown_);
    if (ui::UIWidget* panel = LivePanel()) panel->SetVisible(false);
}

// Showing the panel also turns the UI on; hiding it gives back the state from construction, so a
// UI that was off then goes off again.
void UISelection::ToggleSelectionVisible()
{
    ui::UIWidget* panel = LivePanel();
    if (!panel) return;
    panel->SetVisible(!panel->IsVisible());
    if (panel->IsVisible()) ForceUIShown();
    else SetUIShown(savedUIShown_);
}

bool UISelection::IsWidgetShown() const
{
    const ui::UIWidget* panel = LivePanel();
    return panel && panel->IsVisible();
}

// Ends the brush without a pick: OnPicked is not called and picked_ stays as it was.
void UISelection::Exit()
{
    Hide();
    if (brush_) brush_->SetDone(true);
}

// This runs inside a widget's own event, so it only sets picked_ and lets Tick hide the panel
// afterwards.
void UISelection::Pick(const std::string& entry)
{
    picked_ = true;
    // The brush may replace this panel's list while it takes the entry: it gets its own copy.
    const std::string copy = entry;
    if (brush_) brush_->OnPicked(copy);
}

// Slider changes are told apart by the event, everything else by the widget: first the three named
// controls, then the position in rows. A widget that is none of these is ignored.
void UISelection::OnTextListEvent(int32_t event, ui::UIWidget* widget, const std::vector<ui::UIWidget*>& rows,
                                  const std::vector<std::string>& items)
{
    if (!widget) return;
    if (event == ui::UIWidget::EVENT_SLIDER_CHANGE) {
        scrollOffset_ = OffsetFromSlider(widget, items.size());
        RefreshRows();
        return;
    }
    if (IsNamed(widget, "ArrowUp")) {
        Scroll(-1);
    } else if (IsNamed(widget, "ArrowDown")) {
        Scroll(1);
    } else if (IsNamed(widget, "Exit")) {
        Exit();
    } else {
        const auto row = std::find(rows.begin(), rows.end(), widget);
        if (row == rows.end()) return;
        const size_t index = static_cast<size_t>(scrollOffset_) + static_cast<size_t>(row - rows.begin());
        // A blank row below the last item closes the picker like Exit. With 7 items at offset 5,
        // the second row picks item 6 and the third, index 7, exits.
        if (index < items.size()) Pick(items[index]);
        else Exit();
    }
}

// ---- TextSelect -------------------------------------------------------------------------------

TextSelect::TextSelect(EditorBrush* brush, const std::string& title)
    : UISelection(brush, title, kTextPanelName, kTextPanelFile)
{
    Show(shown_);
}

// The panel outlives the picker, so its delegates must let go of this object here, before the base
// destructor hides the panel.
TextSelect::~TextSelect()
{
    BindEvents(false);
}

// Uses rows_ as last filled, so Show looks the rows up before it binds, and unbinding reaches the
// same widgets.
void TextSelect::BindEvents(bool bind)
{
    ui::UIWidget* panel = LivePanel();
    if (!panel) return;
    const int32_t release = ui::UIWidget::EVENT_LMB_RELEASE;
    BindNamed(panel, "ArrowUp", release, this, &TextSelect::OnWidgetEvent, bind);
    BindNamed(panel, "ArrowDown", release, this, &TextSelect::OnWidgetEvent, bind);
    BindNamed(panel, "Exit", release, this, &TextSelect::OnWidgetEvent, bind);
    BindWidget(panel->FindVerSlider("Slider"), ui::UIWidget::EVENT_SLIDER_CHANGE, this, &TextSelect::OnWidgetEvent,
               bind);
    for (ui::UIWidget* row : rows_) BindWidget(row, release, this, &TextSelect::OnWidgetEvent, bind);
}

// The order matters: rows_ is filled first because both the binding and the refresh walk it.
void TextSelect::Show(bool shown)
{
    shown_ = shown;
    ui::UIWidget* panel = LivePanel();
    if (!panel) return;
    panel->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(panel);
    rows_ = FindNumbered(panel, "Entry", kTextRows);
    BindEvents(true);
    RefreshRows();
    ForceUIShown();
}

void TextSelect::Clear()
{
    items_.clear();
}

void TextSelect::Tick(float)
{
    if (!picked_) return;
    picked_ = false;
    Hide();
    // A derived picker whose CloseOnPick answers false is hidden by the pick but not reported as
    // finished.
    finished_ = CloseOnPick();
}

// Only the sign of the direction counts, and zero scrolls down; each call moves one row.
void TextSelect::Scroll(int32_t direction)
{
    scrollOffset_ = ClampOffset(scrollOffset_ + (direction < 0 ? -1 : 1), items_.size(), kTextRows);
    RefreshRows();
}

void TextSelect::SetItems(const std::vector<std::string>& items, bool sort)
{
    Clear();
    items_.insert(items_.end(), items.begin(), items.end());
    // Compares by character code, so "Zed" sorts before "apple".
    if (sort) std::stable_sort(items_.begin(), items_.end());
    RefreshRows();
}

// With clearFirst false the names are added behind the present ones, so several folders can fill
// one list.
void TextSelect::SetItemsFromFolder(const std::string& pattern, bool stripExtensions, bool clearFirst)
{
    if (clearFirst) Clear();
    const std::vector<std::string> names = ListDataFolder(pattern, stripExtensions);
    items_.insert(items_.end(), names.begin(), names.end());
    RefreshRows();
}

void TextSelect::RefreshRows()
{
    if (!LivePanel()) return;
    FillTextRows(rows_, items_, scrollOffset_);
}

// The event system calls a plain function, so the picker comes back as the object pointer given
// when binding.
void TextSelect::OnWidgetEvent(void* self, int32_t event, ui::UIWidget* widget)
{
    auto* panel = static_cast<TextSelect*>(self);
    if (panel) panel->OnTextListEvent(event, widget, panel->rows_, panel->items_);
}

// ---- UISpriteSet ------------------------------------------------------------------------------

UISpriteSet::UISpriteSet(EditorBrush* brush, const std::string& title)
    : UISelection(brush, title, kSpritePanelName, kSpritePanelFile)
{
    if (panel_) {
        cells_ = FindNumbered(panel_, "Entry", kSpriteCells);
        captions_ = FindNumbered(panel_, "Text", kSpriteCells);
        for (ui::UIWidget* cell : cells_) {
            if (!cell) continue;
            // Measured once from the first cell found, before RefreshCells changes any size, and
            // used for all cells. The destructor puts this size back, so the next picker on the
            // same panel measures the unscaled cell.
            cellSize_ = cell->GetSize();
            break;
        }
        // Only the arrows and Exit are bound here; a picture cell is bound by RefreshCells while
        // it holds an item.
        BindControls(true);
    }
    Show(shown_);
}

UISpriteSet::~UISpriteSet()
{
    if (LivePanel()) {
        BindControls(false);
        for (ui::UIWidget* cell : cells_) {
            if (!cell) continue;
            BindWidget(cell, ui::UIWidget::EVENT_LMB_RELEASE, this, &UISpriteSet::OnWidgetEvent, false);
            cell->SetSize(cellSize_);
        }
    }
}

void UISpriteSet::BindControls(bool bind)
{
    ui::UIWidget* panel = LivePanel();
    const int32_t release = ui::UIWidget::EVENT_LMB_RELEASE;
    BindNamed(panel, "ArrowUp", release, this, &UISpriteSet::OnWidgetEvent, bind);
    BindNamed(panel, "ArrowDown", release, this, &UISpriteSet::OnWidgetEvent, bind);
    BindNamed(panel, "Exit", release, this, &UISpriteSet::OnWidgetEvent, bind);
}

void UISpriteSet::Show(bool shown)
{
    shown_ = shown;
    ui::UIWidget* panel = LivePanel();
    if (!panel) return;
    panel->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(panel);
    ForceUIShown();
}

void UISpriteSet::Clear()
{
    items_.clear();
}

// CloseOnPick is not asked and finished_ is not set, so after a pick the picker is hidden but
// IsFinished does not change.
void UISpriteSet::Tick(float)
{
    if (!picked_) return;
    picked_ = false;
    Hide();
}

// Moves by a fixed step but stops at the last full grid: 40 items in 36 cells allow offsets 0 to
// 4, however long the step.
void UISpriteSet::Scroll(int32_t direction)
{
    const int32_t step = direction < 0 ? -kSpriteScrollStep : kSpriteScrollStep;
    scrollOffset_ = ClampOffset(scrollOffset_ + step, items_.size(), kSpriteCells);
    RefreshCells();
}

void UISpriteSet::SetItemsFromFolder(const std::string& pattern, bool clearFirst)
{
    if (clearFirst) Clear();
    const std::vector<std::string> names = ListDataFolder(pattern, false);
    items_.insert(items_.end(), names.begin(), names.end());
    RefreshCells();
}

// The script runs in its own Lua state, which lasts for this call. Unnamed entries, names the
// sprite set lacks and sprites whose image does not load are left out without a message.
void UISpriteSet::BuildSprite(const std::string& scriptFile, bool clearFirst)
{
    if (clearFirst) Clear();
    script::ScopedState state;
    lua_State* L = state.Get();
    if (!L || !script::ScriptHelper::DoFile(L, scriptFile)) {
        LOG_MSG(MSG_ERROR) << "Unable to load Script from " << scriptFile << "!";
        return;
    }
    const script::LuaObject sprites = script::ScriptHelper::GetGlobal(L, "Sprites");
    ui::SpriteSet& set = ui::SpriteSet::Instance();
    for (const script::LuaObject& entry : script::ListEntries(sprites, script::kMaxListEntries, "Sprites")) {
        const std::string name = script::ScriptHelper::GetTableString(entry, "Name", "");
        if (name.empty()) continue;
        ui::SpriteInstance* instance = set.Find(name);
        if (!instance) continue;
        if (!instance->image) instance->LoadImage();
        if (instance->image) items_.push_back(name);
    }
    RefreshCells();
}

void UISpriteSet::RefreshCells()
{
    if (!LivePanel()) return;
    for (size_t i = 0; i < cells_.size(); ++i) {
        ui::UIWidget* cell = cells_[i];
        if (!cell) continue;
        // Where no caption widget exists, the name is written on the cell itself.
        ui::UIWidget* caption = i < captions_.size() && captions_[i] ? captions_[i] : cell;
        const size_t index = static_cast<size_t>(scrollOffset_) + i;
        if (index >= items_.size()) {
            cell->SetStateImage(ui::UIWidget::kStateOff, " ");
            cell->SetSize(cellSize_);
            caption->SetText(std::string());
            // An empty cell loses its click binding, so there is nothing to pick there until an
            // item scrolls in.
            BindWidget(cell, ui::UIWidget::EVENT_LMB_RELEASE, this, &UISpriteSet::OnWidgetEvent, false);
            continue;
        }
        const std::string& name = items_[index];
        caption->SetText(name);
        cell->SetStateImage(ui::UIWidget::kStateOff, name);
        // The picture's own proportions, in pixels.
        const math::Vec2 rect = cell->GetSprite(ui::UIWidget::kStateOff).GetRectSize();
        // The rectangle is in fractions of the screen, so its own ratio is not the picture's: 0.1
        // by 0.1 on a 1600 by 900 screen is 160 by 90 pixels, an aspect of about 1.78.
        const math::Vec2 pixels{rect.x * static_cast<float>(gfx::GetScreenWidth()),
                                rect.y * static_cast<float>(gfx::GetScreenHeight())};
        // A picture without a size counts as square, which avoids dividing by zero.
        const float aspect = pixels.x > 0.0f && pixels.y > 0.0f ? pixels.x / pixels.y : 1.0f;
        // One side shrinks and neither grows: aspect 2 halves the height, aspect 0.5 halves the
        // width. Starting from cellSize_ and not the current size keeps repeated refreshes from
        // shrinking the cell further.
        if (aspect > 1.0f) cell->SetSize({cellSize_.x, cellSize_.y / aspect});
        else cell->SetSize({aspect * cellSize_.x, cellSize_.y});
        BindWidget(cell, ui::UIWidget::EVENT_LMB_RELEASE, this, &UISpriteSet::OnWidgetEvent, true);
    }
}

void UISpriteSet::OnWidgetEvent(void* self, int32_t, ui::UIWidget* widget)
{
    auto* panel = static_cast<UISpriteSet*>(self);
    if (!panel || !widget) return;
    if (IsNamed(widget, "ArrowUp")) {
        panel->Scroll(-1);
    } else if (IsNamed(widget, "ArrowDown")) {
        panel->Scroll(1);
    } else if (IsNamed(widget, "Exit")) {
        panel->Exit();
    } else {
        const auto cell = std::find(panel->cells_.begin(), panel->cells_.end(), widget);
        if (cell == panel->cells_.end()) return;
        const size_t index = static_cast<size_t>(panel->scrollOffset_) + static_cast<size_t>(cell - panel->cells_.begin());
        // Unlike in the text list, a click past the last item does nothing here.
        if (index < panel->items_.size()) panel->Pick(panel->items_[index]);
    }
}

} // namespace editor
