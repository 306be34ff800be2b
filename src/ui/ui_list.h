// The list widget: items in a table (rows split into columns, an optional header row) or in a
// grid (equal items wrapped onto lines). Each item shows an optional image and text over a
// background chosen by its state. The list measures its items, sizes columns and lines, follows
// two linked slider widgets for its scroll position and selects rows by click.
//
// The members are defined across two files:
//   ui_list.cpp         data, .ui keys, list operations, layout
//   ui_list_render.cpp  drawing, hit tests, bar synchronisation, mouse selection
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_widget.h"

namespace ui {

class UIListWidget;
class UISliderBase;
struct UIListRow;

// A row's own item or one of its cells.
struct UIListItem {
    enum State : int32_t { STATE_OFF = 0, STATE_OVER = 1, STATE_SELECTED = 2, STATE_DISABLED = 3 };

    std::u16string text;
    std::string imageName;
    int32_t userValue = 0;
    // -1: the column's alignment applies.
    int32_t hAlign = -1;
    int32_t vAlign = -1;
    num::ColorARGB textColour = 0xFFFFFFFFu;
    bool enabled = true;
    // The row that owns a cell; null for a row's own item.
    UIListRow* parentRow = nullptr;
    UISprite image;
    UITextField textField;
    float width = 0.0f;
    int32_t state = STATE_OFF;

    // The row this item stands for: itself for a row's own item, else its parent row.
    UIListRow* GetRow();
};

struct UIListRow : UIListItem {
    bool header = false;
    // -1 not selected, 0 or more selected.
    int32_t selection = -1;
    // Cell i belongs to column i + 1.
    std::vector<UIListItem> cells;
    // Used with VariableHeight.
    float rowHeight = 0.0f;

    bool IsSelected() const { return selection >= 0; }
};

class UIListWidget : public UIWidget {
public:
    enum ListType : int32_t { LIST_TABLE = 0, LIST_GRID = 1 };

    // Where an item's text stands relative to its image.
    enum TextAlign : int32_t { TEXT_RIGHT = 0, TEXT_LEFT = 1, TEXT_BOTTOM = 2, TEXT_TOP = 3 };

    enum Flags : uint32_t {
        FLAG_SCROLL_VERT = 0x1,
        FLAG_SCROLL_HORZ = 0x2,
        FLAG_COLUMN_HEADERS = 0x4,
        FLAG_CAN_SORT = 0x8,
        FLAG_FIXED_COLUMN_WIDTH = 0x10,
        FLAG_FIXED_ROW_HEIGHT = 0x20,
        FLAG_DISABLE_TEXT = 0x100,
        FLAG_MULTI_SELECT = 0x200,
        FLAG_VARIABLE_HEIGHT = 0x400,
        FLAG_ALLOW_REDUCE_WIDTH = 0x800,
        FLAG_HIDE_CONTROLS = 0x1000,
    };

    // The factory's flags: a table scrolling vertically, sortable.
    static constexpr uint32_t kFactoryFlags = FLAG_SCROLL_VERT | FLAG_CAN_SORT;
    static constexpr int32_t kBackgroundCount = 4;
    static constexpr const char* kSelectSound = "button_press";

    struct Column {
        float width = 0.0f;
        int32_t hAlign = 0; // 0 centre, 1 left, 2 right
        int32_t vAlign = 0; // 0 centre, 1 top, 2 bottom
    };

    // Hooks: plain functions with a user value, or delegates (any callable).
    using SelectionHook = void (*)(UIListItem* item, bool selected, UIListWidget* list, void* user);
    using SelectionDelegate = std::function<void(UIListItem* item, bool selected, UIListWidget* list)>;
    using ClickHook = void (*)(UIListItem* item, const math::Vec2& point, int32_t zero, UIListWidget* list, void* user);
    using RowHook = void (*)(UIListRow* row, const math::Vec2& position, const math::Vec2& extent, UIListWidget* list,
                             void* user);
    using RowDelegate =
        std::function<void(UIListRow* row, const math::Vec2& position, const math::Vec2& extent, UIListWidget* list)>;
    using ItemHook = void (*)(UIListItem* item, const math::Vec2& position, const math::Vec2& size, UIListWidget* list,
                              void* user);

    UIListWidget(UIWidget* parent, const std::string& name, int32_t listType = LIST_TABLE,
                 uint32_t flags = kFactoryFlags);
    ~UIListWidget() override;

    // ---- Overrides of the widget base ----
    bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    bool OnMouseMove(const math::Vec2& previous, const math::Vec2& point) override;
    bool OnMousePress(const math::Vec2& point, int32_t button) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
    void RefreshText() override;
    void ReloadImages() override;
    void RefreshFont() override;
    UIWidget* Clone() override;

    // ---- List operations ----
    bool AddColumn(const std::u16string& title);
    void SetColumnTitle(const std::u16string& title, int32_t column);
    std::u16string GetColumnTitle(int32_t column) const;
    std::string GetColumnTitleA(int32_t column) const;
    void ClearRows();
    void ClearSelection();
    // Runs when forced or when the layout is marked as needed.
    void Layout(bool force);
    // Widens width and height (in and out) to fit the item.
    void MeasureItem(UIListItem& item, float& width, float& height);
    void SetupItem(UIListItem& item, int32_t column);
    void UpdateItemStates();
    void DrawItem(UIListItem& item, const math::Vec2& position, const math::Vec2& size, int32_t line, int32_t column);
    UIListRow* HitTestRow(const math::Vec2& point, bool includeHeader);
    UIListItem* HitTestItem(const math::Vec2& point, bool includeHeader);
    int32_t VisibleLineCount(int32_t first);
    int32_t VisibleColumnCount(int32_t first);

    // ---- Filling ----
    // Appends a data row with one empty cell per column beyond the first, each prepared for
    // its column; the layout is marked as needed. The list keeps the row.
    UIListRow* AddRow(const std::u16string& text, const std::string& imageName = std::string(), int32_t userValue = 0);
    // Text and image of a row's own item (column 0) or of its cell (column >= 1); false when
    // there is no such item.
    bool SetItemText(UIListRow* row, int32_t column, const std::u16string& text);
    bool SetItemImage(UIListRow* row, int32_t column, const std::string& imageName);
    // The item of a row in a column: its own item for 0, else its cell; null when missing.
    static UIListItem* GetItem(UIListRow* row, int32_t column);
    void MarkLayoutNeeded() { layoutNeeded_ = true; }

    // ---- Hooks ----
    void SetSelectionHook(SelectionHook hook, void* user)
    {
        selectionHook_ = hook;
        selectionUser_ = user;
    }
    void SetSelectionDelegate(SelectionDelegate delegate) { selectionDelegate_ = std::move(delegate); }
    void SetClickHook(ClickHook hook, void* user)
    {
        clickHook_ = hook;
        clickUser_ = user;
    }
    void SetRowHooks(RowHook before, RowHook after, void* user)
    {
        rowBefore_ = before;
        rowAfter_ = after;
        rowUser_ = user;
    }
    void SetRowDelegates(RowDelegate before, RowDelegate after)
    {
        rowBeforeDelegate_ = std::move(before);
        rowAfterDelegate_ = std::move(after);
    }
    void SetItemHooks(ItemHook before, ItemHook after, void* user)
    {
        itemBefore_ = before;
        itemAfter_ = after;
        itemUser_ = user;
    }

    // ---- Fields ----
    int32_t GetListType() const { return listType_; }
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags)
    {
        flags_ = flags;
        layoutNeeded_ = true;
    }
    bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
    int32_t GetTextAlignmentType() const { return textAlignType_; }
    void SetTextAlignmentType(int32_t type) { textAlignType_ = type; }
    const std::string& GetColumnFontName() const { return columnFont_; }
    const std::string& GetDataFontName() const { return dataFont_; }
    void SetDataFontName(const std::string& name) { dataFont_ = name; }
    void SetColumnFontName(const std::string& name) { columnFont_ = name; }
    num::ColorARGB GetColumnColour() const { return columnColour_; }
    num::ColorARGB GetDataColour() const { return dataColour_; }
    UISprite& GetBackground(int32_t state) { return backgrounds_[static_cast<size_t>(state & 3)]; }
    std::vector<Column>& GetColumns() { return columns_; }
    const std::vector<Column>& GetColumns() const { return columns_; }
    float GetColumnSpacing() const { return columnSpacing_; }
    void SetColumnSpacing(float spacing) { columnSpacing_ = spacing; }
    float GetRowSpacing() const { return rowSpacing_; }
    void SetRowSpacing(float spacing) { rowSpacing_ = spacing; }
    float GetRowHeight() const { return rowHeight_; }
    void SetRowHeight(float height) { rowHeight_ = height; }
    int32_t GetColumnCount() const { return columnCount_; }
    void SetColumnCount(int32_t count) { columnCount_ = count; }
    int32_t GetLineCount() const { return lineCount_; }
    int32_t GetFirstVisibleLine() const { return firstLine_; }
    void SetFirstVisibleLine(int32_t line) { firstLine_ = line; }
    int32_t GetFirstVisibleColumn() const { return firstColumn_; }
    void SetFirstVisibleColumn(int32_t column) { firstColumn_ = column; }
    const std::vector<std::unique_ptr<UIListRow>>& GetRows() const { return rows_; }
    size_t GetRowCount() const { return rows_.size(); }
    UIListRow* GetRow(size_t index) const { return index < rows_.size() ? rows_[index].get() : nullptr; }
    UIListRow* GetHoveredRow() const { return hovered_; }
    UISliderBase* GetHorzBar() const { return horzBar_; }
    UISliderBase* GetVertBar() const { return vertBar_; }
    const std::string& GetHorzBarName() const { return horzBarName_; }
    const std::string& GetVertBarName() const { return vertBarName_; }
    bool IsBarLookupPending() const { return barLookupPending_; }
    bool IsLayoutNeeded() const { return layoutNeeded_; }

    static const char* GetListTypeName(int32_t type);
    static const char* GetTextAlignmentName(int32_t type);
    static int32_t ParseListType(const std::string& word);
    static int32_t ParseTextAlignment(const std::string& word);

private:
    static void OnWidgetDestroyed(UIWidget* sender, void* listener, uint32_t userData);
    // The row vector index shown on a line counted from the first visible line; -1 past the end.
    int32_t RowIndexForLine(int32_t first, int32_t line) const;
    bool HasHeaderRow() const;
    float LineHeightOf(const UIListRow& row) const;
    // A new empty item (cell) of a row, prepared for its column.
    UIListItem MakeCell(UIListRow* row, num::ColorARGB colour, int32_t column);
    void SyncVerticalBar();
    void SyncHorizontalBar();
    void SetupBackground(int32_t state, const std::string& name);

    int32_t listType_ = LIST_TABLE;
    std::string columnFont_;
    std::string dataFont_;
    num::ColorARGB columnColour_ = 0xFFFFFFFFu;
    num::ColorARGB dataColour_ = 0xFFFFFFFFu;
    UISprite backgrounds_[kBackgroundCount];
    int32_t textAlignType_ = TEXT_BOTTOM;
    std::vector<Column> columns_;
    float columnSpacing_ = 0.0f;
    float rowSpacing_ = 0.0f;
    float rowHeight_ = 0.0f;
    uint32_t flags_ = 0;
    int32_t columnCount_ = 1;
    int32_t lineCount_ = 0;
    int32_t firstLine_ = 0;
    int32_t firstColumn_ = 0;
    std::vector<std::unique_ptr<UIListRow>> rows_;
    UIListRow* hovered_ = nullptr;
    UISliderBase* horzBar_ = nullptr;
    UISliderBase* vertBar_ = nullptr;
    std::string horzBarName_;
    std::string vertBarName_;
    bool barLookupPending_ = false;
    float lastHorzValue_ = -1.0f;
    float lastVertValue_ = -1.0f;
    bool layoutNeeded_ = true;
    UIManager* listenerManager_ = nullptr;

    SelectionHook selectionHook_ = nullptr;
    void* selectionUser_ = nullptr;
    SelectionDelegate selectionDelegate_;
    ClickHook clickHook_ = nullptr;
    void* clickUser_ = nullptr;
    RowHook rowBefore_ = nullptr;
    RowHook rowAfter_ = nullptr;
    void* rowUser_ = nullptr;
    RowDelegate rowBeforeDelegate_;
    RowDelegate rowAfterDelegate_;
    ItemHook itemBefore_ = nullptr;
    ItemHook itemAfter_ = nullptr;
    void* itemUser_ = nullptr;
};

}  // namespace ui
