/*
 * Holds rows of text and images and works out their sizes, as a table with columns or as a grid
 * that wraps items into lines. Load reads the flags, fonts, column records and bar names and then
 * runs Layout, which keeps the header row, measures the items, spreads the widths and counts the
 * lines. Edits to rows, columns, images or fonts mostly just set layoutNeeded_, and the work waits
 * for the next Layout call. In a table the row object is itself the item of column 0 and cells[i]
 * belongs to column i + 1, so cells and columns_ have to grow together.
 */
#include "ui/ui_list.h"

#include <algorithm>
#include <cmath>

#include "core/file_io.h"
#include "core/scripthelper.h"
#include "core/string_utils.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "text/font.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// A missing key gives opaque white. The four float channels are packed into one ARGB value, the
// form in which the list keeps its colours.
num::ColorARGB ListColourFromTable(const script::LuaObject& table, const char* key)
{
    const math::Vec4 c = SH::GetTableVec4(table, key, {1.0f, 1.0f, 1.0f, 1.0f});
    return num::MakeColorARGB(c.x, c.y, c.z, c.w);
}

float ListDefaultColumnSpacing()
{
    // Five pixels as a share of the screen width: on a screen 1000 pixels wide, 5 / 1000 = 0.005.
    // A width of 0 gives no spacing instead of a division by zero.
    const uint32_t w = gfx::GetScreenWidth();
    return w > 0 ? 5.0f / static_cast<float>(w) : 0.0f;
}

float ListDefaultRowSpacing()
{
    const uint32_t h = gfx::GetScreenHeight();
    return h > 0 ? 5.0f / static_cast<float>(h) : 0.0f;
}

// The keys of columns written with their number: "ColumnWidth" + "3".
std::string ListColumnKey(const char* word, size_t number)
{
    return std::string(word) + std::to_string(number);
}

}  // namespace

// A null parentRow means that the item is a row, and only then is the downcast valid. A cell must
// therefore have its parentRow set before anything asks for its row.
UIListRow* UIListItem::GetRow()
{
    return parentRow ? parentRow : static_cast<UIListRow*>(this);
}

// ---- Construction -------------------------------------------------------------------------------

UIListWidget::UIListWidget(UIWidget* parent, const std::string& name, int32_t listType, uint32_t flags)
    : UIWidget(parent, name), listType_(listType), flags_(flags)
{
    // The fonts start as the widget's own text font, so a list that is built in code and never
    // loaded still has font names to hand to its items.
    kind_ = KIND_LIST;
    columnFont_ = textField_.GetFontName();
    dataFont_ = columnFont_;
    columnSpacing_ = ListDefaultColumnSpacing();
    rowSpacing_ = ListDefaultRowSpacing();
    // Column 0 must exist from the start: SetupItem, MeasureItem's callers and Layout read
    // columns_[0] without a check, and a grid uses this one record for all its items.
    columns_.push_back(Column{});
    if (manager_) {
        // The manager is remembered, so that the destructor takes the listener off the same event
        // it was added to.
        listenerManager_ = manager_;
        manager_->GetWidgetDestroyedEvent().AddListener(this, &UIListWidget::OnWidgetDestroyed);
    }
}

UIListWidget::~UIListWidget()
{
    // The listener goes first, so a widget destroyed later can't call back into a list that no
    // longer exists.
    if (listenerManager_) listenerManager_->GetWidgetDestroyedEvent().RemoveListener(this);
    hovered_ = nullptr;
    rows_.clear();
}

// The scroll bars are separate widgets that the list only points to. When one of them is destroyed
// its pointer is cleared here, so neither SaveProperties nor Clone touches a dead widget. The name
// read by Load stays in place.
void UIListWidget::OnWidgetDestroyed(UIWidget* sender, void* listener, uint32_t userData)
{
    (void)userData;
    auto* list = static_cast<UIListWidget*>(listener);
    if (!list || !sender) return;
    if (sender == list->horzBar_) list->horzBar_ = nullptr;
    if (sender == list->vertBar_) list->vertBar_ = nullptr;
}

bool UIListWidget::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size)
{
    if (!UIWidget::Create(name, position, size)) return false;
    // ClearRows also sets layoutNeeded_, which is why the unforced Layout below does run. It
    // builds the header row if the flags ask for one.
    ClearRows();
    Layout(false);
    return true;
}

// ---- Words ----------------------------------------------------------------------------------------

const char* UIListWidget::GetListTypeName(int32_t type)
{
    return type == LIST_GRID ? "grid" : "table";
}

const char* UIListWidget::GetTextAlignmentName(int32_t type)
{
    switch (type) {
    case TEXT_RIGHT: return "right";
    case TEXT_LEFT: return "left";
    case TEXT_TOP: return "top";
    default: return "bottom";
    }
}

int32_t UIListWidget::ParseListType(const std::string& word)
{
    // An unknown word means a table, the same as the default Load passes for a missing key.
    return num::EqualsNoCase(word, "grid") ? LIST_GRID : LIST_TABLE;
}

int32_t UIListWidget::ParseTextAlignment(const std::string& word)
{
    if (num::EqualsNoCase(word, "right")) return TEXT_RIGHT;
    if (num::EqualsNoCase(word, "left")) return TEXT_LEFT;
    if (num::EqualsNoCase(word, "top")) return TEXT_TOP;
    return TEXT_BOTTOM;
}

// ---- Loading and saving -----------------------------------------------------------------------------

void UIListWidget::SetupBackground(int32_t state, const std::string& name)
{
    // The mask keeps the index within 0 to 3 whatever state is passed: 5, for example, lands on 1.
    UISprite& sprite = backgrounds_[static_cast<size_t>(state & 3)];
    if (name.empty()) {
        sprite.SetImage("");
        return;
    }
    if (sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f})) sprite.Load(0.0f);
}

bool UIListWidget::Load(const script::LuaObject& table)
{
    // A copy of the shared flag outlives the widget, so it can still be read if the base load
    // leads to this list being destroyed. No member may be touched before the check on it has
    // passed.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    if (!*alive) return false;

    // Flags passed to the constructor are dropped here and rebuilt from the table. Later steps of
    // this method test them, so each flag must be read before the values that depend on it.
    flags_ = 0;
    listType_ = ParseListType(SH::GetTableString(table, "ListType", "table"));
    textAlignType_ = ParseTextAlignment(SH::GetTableString(table, "TextAlignmentType", "bottom"));
    SetupBackground(UIListItem::STATE_OFF, SH::GetTableString(table, "ItemBgOff", ""));
    SetupBackground(UIListItem::STATE_OVER, SH::GetTableString(table, "ItemBgOver", ""));
    SetupBackground(UIListItem::STATE_SELECTED, SH::GetTableString(table, "ItemBgSelected", ""));
    SetupBackground(UIListItem::STATE_DISABLED, SH::GetTableString(table, "ItemBgDisabled", ""));
    rowSpacing_ = SH::GetTableFloat(table, "RowSpacing", ListDefaultRowSpacing());
    columnSpacing_ = SH::GetTableFloat(table, "ColumnSpacing", ListDefaultColumnSpacing());
    dataFont_ = SH::GetTableString(table, "DataFont", GetFontName());
    dataColour_ = ListColourFromTable(table, "DataColor");
    if (SH::GetTableBool(table, "CanScrollVert", true)) flags_ |= FLAG_SCROLL_VERT;
    if (SH::GetTableBool(table, "CanSort", true)) flags_ |= FLAG_CAN_SORT;
    // The key says "auto" while the flag says "fixed", so the sense is turned round: AutoRowHeight
    // false sets FLAG_FIXED_ROW_HEIGHT. The same holds for AutoColumnWidth.
    if (!SH::GetTableBool(table, "AutoRowHeight", true)) flags_ |= FLAG_FIXED_ROW_HEIGHT;
    if (!SH::GetTableBool(table, "AutoColumnWidth", true)) flags_ |= FLAG_FIXED_COLUMN_WIDTH;
    if (SH::GetTableBool(table, "EnableMultiSelect", false)) flags_ |= FLAG_MULTI_SELECT;
    if (SH::GetTableBool(table, "HideControls", false)) flags_ |= FLAG_HIDE_CONTROLS;

    const bool grid = listType_ == LIST_GRID;
    const int32_t columnC = SH::GetTableInt(table, "ColumnC", 1);
    if (grid) {
        if (SH::GetTableBool(table, "DisableText", false)) flags_ |= FLAG_DISABLE_TEXT;
        // With fixed widths the number of columns isn't read, because Layout counts how many items
        // fit on a line and overwrites columnCount_.
        if (!HasFlag(FLAG_FIXED_COLUMN_WIDTH)) columnCount_ = columnC;
    } else {
        columnFont_ = SH::GetTableString(table, "ColumnFont", GetFontName());
        columnColour_ = ListColourFromTable(table, "ColumnColor");
        if (SH::GetTableBool(table, "ColumnHeaders", false)) flags_ |= FLAG_COLUMN_HEADERS;
        if (SH::GetTableBool(table, "CanScrollHorz", false)) flags_ |= FLAG_SCROLL_HORZ;
        if (SH::GetTableBool(table, "VariableHeight", false)) flags_ |= FLAG_VARIABLE_HEIGHT;
        if (SH::GetTableBool(table, "AllowReduceWidth", false)) flags_ |= FLAG_ALLOW_REDUCE_WIDTH;
        // A hostile file cannot make the list build millions of columns.
        const int32_t wanted = std::clamp(columnC, 1, 256);
        // The loop starts at 1 because column 0 already exists: a ColumnC of 3 adds two columns.
        // No titles are given yet, as the header row is only built by the Layout call further
        // down.
        for (int32_t i = 1; i < wanted; ++i) AddColumn(u"");
    }
    if (HasFlag(FLAG_SCROLL_VERT)) {
        const std::string name = SH::GetTableString(table, "VertScrollBar", "");
        if (!name.empty()) {
            // Only the name is noted here; barLookupPending_ marks that the widget itself has
            // still to be found.
            vertBarName_ = name;
            barLookupPending_ = true;
        }
    }
    if (HasFlag(FLAG_SCROLL_HORZ)) {
        const std::string name = SH::GetTableString(table, "HorzScrollBar", "");
        if (!name.empty()) {
            horzBarName_ = name;
            barLookupPending_ = true;
        }
    }
    // Read only for a fixed height, since Layout sets an automatic rowHeight_ back to 0 before it
    // measures.
    if (HasFlag(FLAG_FIXED_ROW_HEIGHT)) rowHeight_ = SH::GetTableFloat(table, "RowHeight", 0.0f);

    // An absent or empty key leaves the column's present alignment alone, instead of parsing an
    // empty word into some alignment.
    auto readAlign = [&](const std::string& hKey, const std::string& vKey, Column& column) {
        const std::string h = SH::GetTableString(table, hKey, std::string());
        const std::string v = SH::GetTableString(table, vKey, std::string());
        if (!h.empty()) column.hAlign = UITextField::ParseHJust(h);
        if (!v.empty()) column.vAlign = UITextField::ParseVJust(v);
    };
    if (grid) {
        if (HasFlag(FLAG_FIXED_COLUMN_WIDTH)) columns_[0].width = SH::GetTableFloat(table, "ColumnWidth", 0.0f);
        readAlign("ColumnAlignH", "ColumnAlignV", columns_[0]);
    } else {
        // The keys count from 1 and the records from 0, so "ColumnWidth1" and "ColumnAlignH1"
        // describe columns_[0].
        for (size_t k = 1; k <= columns_.size(); ++k) {
            Column& column = columns_[k - 1];
            if (HasFlag(FLAG_FIXED_COLUMN_WIDTH)) {
                column.width = SH::GetTableFloat(table, ListColumnKey("ColumnWidth", k), 0.0f);
            }
            readAlign(ListColumnKey("ColumnAlignH", k), ListColumnKey("ColumnAlignV", k), column);
        }
    }
    // Widths, row height and alignments have to be in place by now, since this call measures with
    // them. It also creates the header row, without which SetColumnTitle returns at once and the
    // titles below would be lost.
    Layout(true);
    if (!grid && HasFlag(FLAG_COLUMN_HEADERS)) {
        Layout(false);
        for (int32_t k = 1; k <= columnCount_; ++k) {
            const std::string title = SH::GetTableString(table, ListColumnKey("ColumnTitle", static_cast<size_t>(k)), "");
            // The key number k becomes the column index k - 1, so "ColumnTitle1" goes to column 0,
            // the header row's own item.
            if (!title.empty()) SetColumnTitle(num::ToWString(title), k - 1);
        }
    }
    return true;
}

bool UIListWidget::SaveProperties(script::WriteLua& writer)
{
    writer.WriteString("ListType", GetListTypeName(listType_));
    writer.WriteString("TextAlignmentType", GetTextAlignmentName(textAlignType_));
    static const char* const kBgKeys[kBackgroundCount] = {"ItemBgOff", "ItemBgOver", "ItemBgSelected", "ItemBgDisabled"};
    for (int32_t i = 0; i < kBackgroundCount; ++i) {
        // The sprite keeps the name it was set up with; just its base name is written.
        writer.WriteString(kBgKeys[i], util::GetBaseName(backgrounds_[static_cast<size_t>(i)].name));
    }
    writer.WriteFloat("RowSpacing", rowSpacing_);
    writer.WriteFloat("ColumnSpacing", columnSpacing_);
    if (!dataFont_.empty()) writer.WriteString("DataFont", dataFont_);
    writer.WriteVec4("DataColor", num::ColorFromARGB(dataColour_));
    writer.WriteInt("CanScrollVert", HasFlag(FLAG_SCROLL_VERT) ? 1 : 0);
    writer.WriteInt("CanSort", HasFlag(FLAG_CAN_SORT) ? 1 : 0);
    writer.WriteInt("AutoRowHeight", HasFlag(FLAG_FIXED_ROW_HEIGHT) ? 0 : 1);
    writer.WriteInt("EnableMultiSelect", HasFlag(FLAG_MULTI_SELECT) ? 1 : 0);
    writer.WriteInt("HideControls", HasFlag(FLAG_HIDE_CONTROLS) ? 1 : 0);
    const bool grid = listType_ == LIST_GRID;
    if (grid) {
        writer.WriteInt("DisableText", HasFlag(FLAG_DISABLE_TEXT) ? 1 : 0);
    } else {
        if (!columnFont_.empty()) writer.WriteString("ColumnFont", columnFont_);
        writer.WriteVec4("ColumnColor", num::ColorFromARGB(columnColour_));
        writer.WriteInt("ColumnHeaders", HasFlag(FLAG_COLUMN_HEADERS) ? 1 : 0);
        writer.WriteInt("CanScrollHorz", HasFlag(FLAG_SCROLL_HORZ) ? 1 : 0);
        writer.WriteInt("AutoColumnWidth", HasFlag(FLAG_FIXED_COLUMN_WIDTH) ? 0 : 1);
        writer.WriteInt("VariableHeight", HasFlag(FLAG_VARIABLE_HEIGHT) ? 1 : 0);
        writer.WriteInt("AllowReduceWidth", HasFlag(FLAG_ALLOW_REDUCE_WIDTH) ? 1 : 0);
        // A pending layout has to run before the titles are written below, because they are read
        // from the header row and that row is made in Layout.
        Layout(false);
        writer.WriteInt("ColumnC", columnCount_);
    }
    // The live bar's name wins, as the bar may have been renamed. Without a bar, the name from the
    // table is written back, so saving before the lookup doesn't lose the link.
    if (HasFlag(FLAG_SCROLL_VERT)) writer.WriteString("VertScrollBar", vertBar_ ? vertBar_->GetName() : vertBarName_);
    if (HasFlag(FLAG_SCROLL_HORZ)) writer.WriteString("HorzScrollBar", horzBar_ ? horzBar_->GetName() : horzBarName_);
    if (HasFlag(FLAG_FIXED_ROW_HEIGHT)) writer.WriteFloat("RowHeight", rowHeight_);
    const bool fixedWidths = HasFlag(FLAG_FIXED_COLUMN_WIDTH);
    if (grid) {
        const Column& column = columns_[0];
        if (fixedWidths) writer.WriteFloat("ColumnWidth", column.width);
        writer.WriteString("ColumnAlignH", UITextField::GetHJustName(column.hAlign));
        writer.WriteString("ColumnAlignV", UITextField::GetVJustName(column.vAlign));
    } else {
        for (size_t k = 1; k <= columns_.size(); ++k) {
            const Column& column = columns_[k - 1];
            if (HasFlag(FLAG_COLUMN_HEADERS)) {
                writer.WriteString(ListColumnKey("ColumnTitle", k).c_str(), GetColumnTitleA(static_cast<int32_t>(k) - 1));
            }
            if (fixedWidths) writer.WriteFloat(ListColumnKey("ColumnWidth", k).c_str(), column.width);
            writer.WriteString(ListColumnKey("ColumnAlignH", k).c_str(), UITextField::GetHJustName(column.hAlign));
            writer.WriteString(ListColumnKey("ColumnAlignV", k).c_str(), UITextField::GetVJustName(column.vAlign));
        }
    }
    return true;
}

// ---- Rows and columns -------------------------------------------------------------------------------

bool UIListWidget::HasHeaderRow() const
{
    // The flag alone isn't enough: after it is set, the row itself is missing until the next
    // Layout. Callers may use rows_.front() as the header only when this returns true.
    return listType_ == LIST_TABLE && HasFlag(FLAG_COLUMN_HEADERS) && !rows_.empty() && rows_.front()->header;
}

float UIListWidget::LineHeightOf(const UIListRow& row) const
{
    return listType_ == LIST_TABLE && HasFlag(FLAG_VARIABLE_HEIGHT) ? row.rowHeight : rowHeight_;
}

int32_t UIListWidget::RowIndexForLine(int32_t first, int32_t line) const
{
    // The header stays on the first line; the data lines below it scroll. Line j >= 1 shows
    // row first + j, so every data row can be reached.
    int64_t index = 0;
    if (HasHeaderRow() && line == 0) {
        index = 0;
    } else {
        index = static_cast<int64_t>(std::max(first, 0)) + line;
    }
    return index < static_cast<int64_t>(rows_.size()) ? static_cast<int32_t>(index) : -1;
}

// The cell is returned by value for the caller to move into row->cells. It keeps the bare row
// pointer, so the row must stay at its address; rows_ ensures this by holding each row through a
// unique_ptr.
UIListItem UIListWidget::MakeCell(UIListRow* row, num::ColorARGB colour, int32_t column)
{
    UIListItem cell;
    cell.parentRow = row;
    cell.textColour = colour;
    cell.textField.SetOwner(this);
    // Needs parentRow to be set already, since SetupItem picks the header or data font through it.
    SetupItem(cell, column);
    return cell;
}

bool UIListWidget::AddColumn(const std::u16string& title)
{
    if (listType_ == LIST_TABLE) {
        columns_.push_back(Column{});
        const auto column = static_cast<int32_t>(columns_.size()) - 1;
        for (auto& row : rows_) {
            // Growing the vector may move the cells, so item pointers got from GetItem for column
            // 1 and up must not be kept across this call. Row pointers stay good.
            row->cells.push_back(MakeCell(row.get(), row->header ? columnColour_ : dataColour_, column));
        }
        if (HasHeaderRow() && !title.empty()) {
            // After the push, the number of cells equals the new column's index: with two cells,
            // the new one is column 2. A title is stored only if the header row already exists.
            SetColumnTitle(title, static_cast<int32_t>(rows_.front()->cells.size()));
        }
    }
    // For a grid this count is the whole change, as its items share the single record columns_[0].
    ++columnCount_;
    lastHorzValue_ = -1.0f;
    layoutNeeded_ = true;
    return true;
}

void UIListWidget::SetColumnTitle(const std::u16string& title, int32_t column)
{
    if (!HasHeaderRow()) return;
    UIListRow* header = rows_.front().get();
    UIListItem* target = nullptr;
    // Column 0, and any negative number, means the header row object itself; column n is cells[n -
    // 1]. A column past the end is ignored.
    if (column <= 0) {
        target = header;
    } else if (static_cast<size_t>(column - 1) < header->cells.size()) {
        target = &header->cells[static_cast<size_t>(column - 1)];
    }
    if (!target) return;
    target->text = title;
    target->textField.SetOwner(this);
    target->textField.SetFontScale(GetFontScale());
    const float lineHeight = HasFlag(FLAG_VARIABLE_HEIGHT) ? header->rowHeight : rowHeight_;
    // If an earlier layout has given the item a size, the text goes straight into that space.
    // Otherwise it gets a placeholder area of 1 by 1 and a layout is requested to measure it.
    if (target->width > 0.0f && lineHeight > 0.0f) {
        target->textField.SetArea(target->textField.GetTextPos(), {target->width, lineHeight});
    } else {
        target->textField.SetArea({0.0f, 0.0f}, {1.0f, 1.0f});
        layoutNeeded_ = true;
    }
    target->textField.SetText(title);
}

std::u16string UIListWidget::GetColumnTitle(int32_t column) const
{
    // Without a header row the answer is an empty title, the same as for a column past the end, so
    // callers can't tell the two apart.
    if (!HasHeaderRow()) return {};
    const UIListRow& header = *rows_.front();
    if (column <= 0) return header.text;
    if (static_cast<size_t>(column - 1) < header.cells.size()) return header.cells[static_cast<size_t>(column - 1)].text;
    return {};
}

std::string UIListWidget::GetColumnTitleA(int32_t column) const
{
    return num::ToString(GetColumnTitle(column));
}

void UIListWidget::ClearRows()
{
    // hovered_ points at a row owned by rows_, so it has to be cleared along with them. Row
    // pointers handed out by AddRow die here too.
    hovered_ = nullptr;
    rows_.clear();
    // Column 0 keeps its width and alignment, while the other columns go and must be added again.
    // columnCount_ is set to match, since Layout builds the header cells from that count.
    columns_.resize(1);
    columnCount_ = 1;
    lineCount_ = 0;
    firstLine_ = 0;
    firstColumn_ = 0;
    layoutNeeded_ = true;
}

void UIListWidget::ClearSelection()
{
    // Any value of 0 or more counts as selected in UpdateItemStates, so -1 is what clears it.
    for (auto& row : rows_) row->selection = -1;
}

// The list owns the new row; the returned pointer stays valid while the row is in the list, even
// as others are added. The text and image given here belong to column 0, and the other cells start
// empty, to be filled through SetItemText and SetItemImage.
UIListRow* UIListWidget::AddRow(const std::u16string& text, const std::string& imageName, int32_t userValue)
{
    auto row = std::make_unique<UIListRow>();
    UIListRow* raw = row.get();
    raw->textColour = dataColour_;
    raw->userValue = userValue;
    raw->textField.SetOwner(this);
    SetupItem(*raw, 0);
    if (listType_ == LIST_TABLE) {
        // One cell for each column after the first, so that cells[i] matches columns_[i + 1]. A
        // grid row gets no cells.
        for (size_t i = 1; i < columns_.size(); ++i) {
            raw->cells.push_back(MakeCell(raw, dataColour_, static_cast<int32_t>(i)));
        }
    }
    rows_.push_back(std::move(row));
    SetItemText(raw, 0, text);
    if (!imageName.empty()) SetItemImage(raw, 0, imageName);
    layoutNeeded_ = true;
    return raw;
}

// Column 0 is the row itself and column n is cells[n - 1]. A null row, a negative column or one
// past the end gives null, which the two setters below rely on for their false result.
UIListItem* UIListWidget::GetItem(UIListRow* row, int32_t column)
{
    if (!row || column < 0) return nullptr;
    if (column == 0) return row;
    if (static_cast<size_t>(column - 1) >= row->cells.size()) return nullptr;
    return &row->cells[static_cast<size_t>(column - 1)];
}

bool UIListWidget::SetItemText(UIListRow* row, int32_t column, const std::u16string& text)
{
    UIListItem* item = GetItem(row, column);
    if (!item) return false;
    item->text = text;
    item->textField.SetText(text);
    layoutNeeded_ = true;
    return true;
}

bool UIListWidget::SetItemImage(UIListRow* row, int32_t column, const std::string& imageName)
{
    UIListItem* item = GetItem(row, column);
    if (!item) return false;
    item->imageName = imageName;
    if (imageName.empty()) {
        // An empty name removes the image, and the item is then measured by its text alone.
        item->image.SetImage("");
    } else if (item->image.Setup(imageName, {0.0f, 0.0f}, {1.0f, 1.0f})) {
        item->image.Load(0.0f);
    }
    layoutNeeded_ = true;
    return true;
}

// ---- Layout -----------------------------------------------------------------------------------------

void UIListWidget::SetupItem(UIListItem& item, int32_t column)
{
    const UIListRow* row = item.parentRow ? item.parentRow : static_cast<const UIListRow*>(&item);
    // A cell is never a row: only its parent tells whether it sits in the header.
    const bool header = item.parentRow ? item.parentRow->header : row->header;
    // The font depends on the header flag, so a row's flag has to be set before it comes here;
    // Layout and Clone both follow that order.
    item.textField.SetFont(header ? columnFont_ : dataFont_);
    item.textField.SetFontScale(GetFontScale());
    // A column without a record falls back to column 0. An item's own alignment counts if it is 0
    // or more; a negative one means that the column decides.
    const Column& record =
        column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)] : columns_[0];
    item.textField.SetHJust(UITextField::GetHJustName(item.hAlign >= 0 ? item.hAlign : record.hAlign));
    item.textField.UpdateLayout();
    item.textField.SetVJust(UITextField::GetVJustName(item.vAlign >= 0 ? item.vAlign : record.vAlign));
    item.textField.UpdateLayout();
}

// Width and height are running maxima passed in and out: each item can only raise them, so after
// all items they hold the largest content. A fixed size of 0 counts as unset, so the first item
// with content supplies it and the items after it keep to it.
void UIListWidget::MeasureItem(UIListItem& item, float& width, float& height)
{
    const bool widthFixed = width > 0.0f && HasFlag(FLAG_FIXED_COLUMN_WIDTH);
    const bool heightFixed = height > 0.0f && HasFlag(FLAG_FIXED_ROW_HEIGHT);
    if (widthFixed && heightFixed) return;

    math::Vec2 imageSize{0.0f, 0.0f};
    if (SpriteShows(item.image)) item.image.GetSize(imageSize, 1.0f);

    math::Vec2 content = imageSize;
    const bool noText = item.text.empty() || (listType_ == LIST_GRID && HasFlag(FLAG_DISABLE_TEXT));
    if (!noText) {
        Font* font = item.textField.GetFont();
        const float fh = font ? font->GetHeightNormalised() : 0.0f;
        item.textField.SetFontScale(GetFontScale());
        // The text is measured within the fixed size where there is one, otherwise within the
        // whole widget. This leaves the measuring area set on the text field.
        item.textField.SetArea({0.0f, 0.0f}, {widthFixed ? width : size_.x, heightFixed ? height : size_.y});
        item.textField.Refresh();
        const math::Vec2 border = item.textField.GetBorder();
        const float tw = font ? item.textField.GetTextSize().x + 2.0f * border.x : 0.0f;
        const float th = font ? item.textField.GetTextSize().y + 2.0f * border.y : 0.0f;
        if (textAlignType_ == TEXT_RIGHT || textAlignType_ == TEXT_LEFT) {
            // Beside the image, the text takes at least the image's width again: an image of 0.1
            // with text of 0.3 needs 0.4, with text of 0.05 it needs 0.2. The height is the
            // largest of image, text and one font line.
            content.x = imageSize.x + std::max(tw, imageSize.x);
            content.y = std::max({imageSize.y, th, fh});
        } else {
            content.x = std::max(imageSize.x, tw);
            // Above or below the image the heights add up: an image of 0.1 and a text of 0.03 need
            // 0.13. Using the font height as a minimum keeps room for one full line.
            content.y = imageSize.y + std::max(th, fh);
        }
    }
    if (!widthFixed) width = std::max(width, content.x);
    if (!heightFixed) height = std::max(height, content.y);
}

void UIListWidget::Layout(bool force)
{
    if (!force && !layoutNeeded_) return;
    // Cleared before the work, so a request made during the steps below isn't wiped out at the
    // end.
    layoutNeeded_ = false;
    const bool table = listType_ == LIST_TABLE;

    // 1. The header row.
    if (table && HasFlag(FLAG_COLUMN_HEADERS)) {
        if (rows_.empty() || !rows_.front()->header) {
            auto header = std::make_unique<UIListRow>();
            UIListRow* raw = header.get();
            raw->header = true;
            raw->textColour = columnColour_;
            raw->textField.SetOwner(this);
            SetupItem(*raw, 0);
            for (int32_t i = 1; i < columnCount_; ++i) raw->cells.push_back(MakeCell(raw, columnColour_, i));
            // Rows added before the header existed all move down one place here, so row indices
            // taken earlier no longer fit, while row pointers still do.
            rows_.insert(rows_.begin(), std::move(header));
        }
    } else if (!rows_.empty() && rows_.front()->header) {
        // The header is about to be freed, so a hover on it must be dropped first.
        if (hovered_ == rows_.front().get()) hovered_ = nullptr;
        rows_.erase(rows_.begin());
    }

    // 2. Automatic sizes start from nothing.
    const bool fixedWidths = HasFlag(FLAG_FIXED_COLUMN_WIDTH);
    // Measuring only ever raises a size, so without this reset an automatic size could never
    // shrink after a long text is removed.
    if (!HasFlag(FLAG_FIXED_ROW_HEIGHT)) rowHeight_ = 0.0f;
    if (!fixedWidths) {
        for (Column& column : columns_) column.width = 0.0f;
    }

    // 3. Measure every item.
    const bool variable = table && HasFlag(FLAG_VARIABLE_HEIGHT);
    for (auto& rowPtr : rows_) {
        UIListRow& row = *rowPtr;
        // All rows share rowHeight_ and end up as high as the tallest item, unless heights vary;
        // then each row collects its own.
        float* h = &rowHeight_;
        if (variable) {
            row.rowHeight = 0.0f;
            h = &row.rowHeight;
        }
        MeasureItem(row, columns_[0].width, *h);
        if (table) {
            for (size_t i = 0; i < row.cells.size() && i + 1 < columns_.size(); ++i) {
                MeasureItem(row.cells[i], columns_[i + 1].width, *h);
            }
        }
    }

    // 4. Automatic widths fill the widget.
    if (!fixedWidths) {
        if (table) {
            float sum = 0.0f;
            for (const Column& column : columns_) sum += column.width;
            const auto n = static_cast<float>(columns_.size());
            // Columns are stretched when they leave room. Wider ones are squeezed only if the flag
            // allows it; otherwise they keep their measured widths and run past the widget's edge.
            if (sum > 0.0f && (HasFlag(FLAG_ALLOW_REDUCE_WIDTH) || sum < size_.x)) {
                // The spacings are taken off first. With a widget of 0.5, three columns, spacing
                // 0.01 and a sum of 0.4, the factor is (0.5 - 0.02) / 0.4 = 1.2.
                const float factor = (size_.x - (n - 1.0f) * columnSpacing_) / sum;
                for (Column& column : columns_) column.width *= factor;
            }
        } else if (columnCount_ != 0) {
            const auto n = static_cast<float>(columnCount_);
            // A grid shares the width evenly: four columns in 1.0 with spacing 0.02 get (1.0 -
            // 0.06) / 4 = 0.235 each. The measured width isn't used.
            columns_[0].width = (size_.x - (n - 1.0f) * columnSpacing_) / n;
        }
    }

    // 5. Items take their column's width.
    for (auto& rowPtr : rows_) {
        UIListRow& row = *rowPtr;
        row.width = columns_[0].width;
        if (table) {
            for (size_t i = 0; i < row.cells.size(); ++i) {
                row.cells[i].width = i + 1 < columns_.size() ? columns_[i + 1].width : 0.0f;
            }
        }
    }

    // 6. Lines.
    const auto rowCount = static_cast<int32_t>(rows_.size());
    if (table) {
        // The header doesn't scroll, so it isn't counted as a line. Step 1 has made sure that it
        // exists whenever the flag is set.
        lineCount_ = rowCount - (HasFlag(FLAG_COLUMN_HEADERS) ? 1 : 0);
    } else {
        if (fixedWidths) {
            const float itemWidth = columns_[0].width;
            const float step = columnSpacing_ + itemWidth;
            int32_t n = 0;
            float rest = size_.x - itemWidth;
            // A step of nothing (no width, no spacing) would never use the width up: one item
            // a line. The cap keeps a step of almost nothing from spinning.
            constexpr int32_t kMostPerLine = 1 << 20;
            if (!(step > 0.0f)) rest = 0.0f;
            // Counts the items that fit, with at least one a line. For a widget of 1.0, items of
            // 0.3 and spacing 0.02, rest runs 0.7, 0.38, 0.06, -0.26, so n ends at 3.
            while ((rest > 0.0f || n == 0) && n < kMostPerLine) {
                ++n;
                rest -= step;
            }
            columnCount_ = n;
        }
        // Rounds up so that a part-filled last line counts: 10 items in 3 columns give (10 + 2) /
        // 3 = 4 lines.
        lineCount_ = columnCount_ > 0 ? (rowCount + columnCount_ - 1) / columnCount_ : 0;
    }

    // 7. Scroll clamps.
    firstLine_ = std::clamp(firstLine_, 0, std::max(lineCount_ - 1, 0));
    // The inner max keeps the upper bound at 0 or more for an empty list, as std::clamp requires
    // the bounds to be in order.
    firstColumn_ = std::clamp(firstColumn_, 0, std::max(columnCount_ - 1, 0));
}

void UIListWidget::UpdateItemStates()
{
    // The first match wins: disabled, then selected, then hovered. Enabled is asked of the item
    // itself but selection and hover of its row, so one disabled cell looks disabled inside a
    // selected row while its neighbours look selected.
    auto stateOf = [this](const UIListItem& item, const UIListRow& row) {
        if (!item.enabled) return static_cast<int32_t>(UIListItem::STATE_DISABLED);
        if (row.selection >= 0) return static_cast<int32_t>(UIListItem::STATE_SELECTED);
        if (&row == hovered_) return static_cast<int32_t>(UIListItem::STATE_OVER);
        return static_cast<int32_t>(UIListItem::STATE_OFF);
    };
    for (auto& rowPtr : rows_) {
        UIListRow& row = *rowPtr;
        row.state = stateOf(row, row);
        if (listType_ != LIST_TABLE) continue;
        for (UIListItem& cell : row.cells) cell.state = stateOf(cell, row);
    }
}

// ---- Base overrides -----------------------------------------------------------------------------

void UIListWidget::RefreshText()
{
    UIWidget::RefreshText();
    for (auto& row : rows_) {
        row->textField.Refresh();
        for (UIListItem& cell : row->cells) cell.textField.Refresh();
    }
}

void UIListWidget::ReloadImages()
{
    UIWidget::ReloadImages();
    for (UISprite& sprite : backgrounds_) sprite.ReloadImage();
    for (auto& row : rows_) {
        row->image.ReloadImage();
        for (UIListItem& cell : row->cells) cell.image.ReloadImage();
    }
    // A reloaded image may have another size, so the automatic widths and heights have to be
    // measured again.
    layoutNeeded_ = true;
}

void UIListWidget::RefreshFont()
{
    UIWidget::RefreshFont();
    for (auto& row : rows_) {
        // Each item gets its own present font name again, which keeps header and data fonts apart.
        // New font measures can change the text sizes, hence the layout request below.
        row->textField.SetFont(row->textField.GetFontName());
        for (UIListItem& cell : row->cells) cell.textField.SetFont(cell.textField.GetFontName());
    }
    layoutNeeded_ = true;
}

UIWidget* UIListWidget::Clone()
{
    // The constructor registers the clone for the widget destroyed event by itself, so the bar
    // pointers copied below are cleared in the clone as well when a bar goes.
    auto* clone = new UIListWidget(parent_, name_, listType_, flags_);
    CopyBaseTo(clone);
    clone->columnFont_ = columnFont_;
    clone->dataFont_ = dataFont_;
    clone->columnSpacing_ = columnSpacing_;
    clone->rowSpacing_ = rowSpacing_;
    clone->rowHeight_ = rowHeight_;
    clone->columnCount_ = columnCount_;
    clone->lineCount_ = lineCount_;
    clone->firstLine_ = firstLine_;
    clone->firstColumn_ = firstColumn_;
    clone->horzBarName_ = horzBarName_;
    clone->vertBarName_ = vertBarName_;
    clone->horzBar_ = horzBar_;
    clone->vertBar_ = vertBar_;
    clone->barLookupPending_ = barLookupPending_;
    clone->lastHorzValue_ = lastHorzValue_;
    clone->lastVertValue_ = lastVertValue_;
    clone->selectionHook_ = selectionHook_;
    clone->selectionUser_ = selectionUser_;
    clone->selectionDelegate_ = selectionDelegate_;
    clone->clickHook_ = clickHook_;
    clone->clickUser_ = clickUser_;
    clone->rowBefore_ = rowBefore_;
    clone->rowAfter_ = rowAfter_;
    clone->rowUser_ = rowUser_;
    clone->rowBeforeDelegate_ = rowBeforeDelegate_;
    clone->rowAfterDelegate_ = rowAfterDelegate_;
    clone->itemBefore_ = itemBefore_;
    clone->itemAfter_ = itemAfter_;
    clone->itemUser_ = itemUser_;
    // Has to come before the rows are copied, because SetupItem looks up each item's alignment in
    // the clone's own columns.
    clone->columns_ = columns_;
    for (int32_t i = 0; i < kBackgroundCount; ++i) {
        // The images are set up again by name, so the clone loads its own sprites.
        clone->SetupBackground(i, backgrounds_[static_cast<size_t>(i)].name);
    }
    auto copyItem = [clone](const UIListItem& from, UIListItem& to, int32_t column) {
        to.text = from.text;
        to.userValue = from.userValue;
        to.hAlign = from.hAlign;
        to.vAlign = from.vAlign;
        to.imageName = from.imageName;
        if (!from.imageName.empty() && to.image.Setup(from.imageName, {0.0f, 0.0f}, {1.0f, 1.0f})) {
            to.image.Load(0.0f);
            math::Vec2 shown{0.0f, 0.0f};
            from.image.GetSize(shown, 1.0f);
            // The copy takes the size at which the source image is shown, in place of the one its
            // own load gave it.
            to.image.size = shown;
        }
        // Font and alignment are set before the text, and the owner is the clone, so that no
        // copied item refers back to the source list.
        clone->SetupItem(to, column);
        to.textField.SetOwner(clone);
        to.textField.SetFontScale(clone->GetFontScale());
        to.textField.SetText(to.text);
    };
    for (const auto& source : rows_) {
        auto row = std::make_unique<UIListRow>();
        // Set before copyItem, which chooses the font by it. Layout also recognises the header by
        // this flag and so doesn't insert a second one.
        row->header = source->header;
        UIListRow* raw = row.get();
        clone->rows_.push_back(std::move(row));
        copyItem(*source, *raw, 0);
        for (size_t i = 0; i < source->cells.size(); ++i) {
            UIListItem cell;
            cell.parentRow = raw;
            // The cell is moved into place first and filled afterwards, so that copyItem works on
            // the object that stays in the row.
            raw->cells.push_back(std::move(cell));
            copyItem(source->cells[i], raw->cells.back(), static_cast<int32_t>(i) + 1);
        }
    }
    // Item widths and row heights weren't copied, so they are worked out here by a forced layout.
    clone->Layout(true);
    return clone;
}

}  // namespace ui
