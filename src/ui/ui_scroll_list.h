// Scroll list: shows far more caller-supplied items than fit on screen as a grid of cells,
// through a small pool of item widgets cloned from a "sample" widget of the panel. The list
// fills a clone through a callback whenever the item it shows changes; it scrolls by bars,
// previous/next buttons, the wheel, a touch scroller and automatic stepping.
//
// ui_scroll_list.cpp        items, grid, pool, loading and saving, drawing
// ui_scroll_list_input.cpp  scroll position, command queue, controls, pointer and wheel input
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "core/notify_event.h"
#include "ui/ui_widget.h"

namespace ui {

class UISliderBase;
class UITouchScroll;

class UIScrollList : public UIWidget {
public:
    // Flags; the .ui key of each is in the comment.
    enum Flag : uint32_t {
        FLAG_SCROLL_VERT = 0x1,             // "CanScrollVert"
        FLAG_SCROLL_HORZ = 0x2,             // "CanScrollHorz"
        FLAG_CAN_SORT = 0x4,                // "CanSort"
        FLAG_USE_MAX_ROW_COUNT = 0x8,       // "UseMaxRowCount": cells fill column by column
        FLAG_SMOOTH_SCROLL = 0x10,          // "SmoothScroll"
        FLAG_HIDE_CONTROLS = 0x20,          // "HideControls"
        FLAG_DISABLE_CONTROLS = 0x40,       // "DisableControls"
        FLAG_AUTO_VIS_COL_COUNT = 0x80,     // "AutoVisColC"
        FLAG_AUTO_VIS_ROW_COUNT = 0x100,    // "AutoVisRowC"
        FLAG_USE_MOUSE_WHEEL = 0x200,       // "UseMouseWheel"
        FLAG_SELECT_ON_MOUSE_DOWN = 0x400,  // "SelectOnMouseDown"
        FLAG_RESIZABLE_HORZ = 0x800,        // "ResizableHorz"
        FLAG_RESIZABLE_VERT = 0x1000,       // "ResizableVert"
        FLAG_CENTER_ITEM_HORZ = 0x2000,     // "CenterItemHorz"
        FLAG_CENTER_ITEM_VERT = 0x4000,     // "CenterItemVert"
        FLAG_CYCLIC = 0x8000,               // "Cyclic"
        FLAG_CHILDREN_BLOCK = 0x10000,      // "ChildrenBlock"
    };

    // Item callback slots.
    enum ItemCallbackIndex : int32_t {
        ITEM_FILL = 0,          // bind, dirty item, measuring
        ITEM_SELECT = 1,        // selected (fallback of 5, 6, 7); then notify event 0
        ITEM_UNPRESS = 2,       // deselected, or press released/left with SelectOnMouseDown
        ITEM_INTERACTIVE = 3,   // never run: its presence makes the list clickable
        ITEM_DRAG_OUT = 4,      // pointer left the list while pressing an item
        ITEM_SELECT_LEFT = 5,   // selected by the left button
        ITEM_SELECT_RIGHT = 6,  // selected by the right button
        ITEM_UNUSED = 7,
        ITEM_CALLBACK_COUNT = 8,
    };

    // Notify events, the list as sender.
    enum NotifyIndex : int32_t {
        NOTIFY_ITEM_SELECTED = 0,  // value: the item's data
        NOTIFY_UNUSED = 1,
        NOTIFY_SCROLL_STARTED = 2,
        NOTIFY_SCROLL_STOPPED = 3,
        NOTIFY_SCROLLING = 4,  // each frame while moving
        NOTIFY_COUNT = 5,
    };

    // Control widgets, in the order of the stored names.
    enum Control : int32_t {
        CONTROL_SAMPLE = 0,
        CONTROL_HORZ_BAR = 1,
        CONTROL_VERT_BAR = 2,
        CONTROL_HORZ_NEXT = 3,
        CONTROL_HORZ_PREV = 4,
        CONTROL_VERT_NEXT = 5,
        CONTROL_VERT_PREV = 6,
        CONTROL_TOUCH_SCROLL = 7,
        CONTROL_COUNT = 8,
    };

    using ItemData = void*;
    using FreeFunction = void (*)(ItemData data);
    using ItemCallback = void (*)(UIScrollList* list, UIWidget* widget, ItemData data, void* userData);
    using ItemCompare = bool (*)(ItemData a, ItemData b, void* userData);
    using Notify = num::NotifyEventEx<UIScrollList, ItemData>;

    struct Slot;

    struct Item {
        UIScrollList* owner = nullptr;
        ItemData data = nullptr;
        FreeFunction freeFunction = nullptr;
        Slot* slot = nullptr;  // variable-size mode only
        math::Vec2 size;
        math::Vec2 position;
        bool dirty = true;
        bool sizeDirty = true;
        bool onScreen = false;
    };

    struct Slot {
        UIWidget* widget = nullptr;
        bool inUse = false;
        Item* item = nullptr;
        int32_t index = -1;  // the bound item's index
        // The part of the widget inside the list, as fractions of the widget's size.
        math::Vec2 cacheMin{0.0f, 0.0f};
        math::Vec2 cacheMax{1.0f, 1.0f};
    };

    struct ScrollCommand {
        int32_t columnStep = 0;  // both steps 0: an offset command
        int32_t rowStep = 0;
        math::Vec2 targetFraction;
        math::Vec2 targetOffset;
        math::Vec2 direction;  // -1, +1 or 0 (decided when resolved)
        bool resolved = false;
        bool immediate = false;
        bool fromAutoscroll = false;
    };

    struct ItemCallbackEntry {
        ItemCallback function = nullptr;
        void* userData = nullptr;
    };

    struct Cell {
        int32_t column = 0;
        int32_t row = 0;
        bool operator==(const Cell& o) const { return column == o.column && row == o.row; }
    };

    static constexpr float kDefaultScrollSpeed = 0.5f;     // Load's default
    static constexpr float kConstructScrollSpeed = 0.2f;   // the constructor's
    static constexpr float kTapDistanceSquared = 0.000025f;
    static constexpr const char* kItemContainerName = "__ITEM_CONTAINER";
    // Item widgets one list may hold: a file asking for more cells gets fewer, with a log line.
    static constexpr uint32_t kMaxPoolSlots = 1024;

    UIScrollList(UIWidget* parent, const std::string& name, uint32_t flags = 0);
    ~UIScrollList() override;

    // ---- Virtual operations, in slot order ---------------------------------------------------
    bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
    bool Load(const script::LuaObject& table) override;
    bool Save(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void ReloadTextures() override;
    void CountImageUse(ImageUseSet& counts, bool ancestorHidden) override;
    bool OnMouseMove(const math::Vec2& previous, const math::Vec2& point) override;
    bool OnMousePress(const math::Vec2& point, int32_t button) override;
    bool OnDoubleClick(const math::Vec2& point, int32_t button) override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
    bool OnLongPress(const math::Vec2& point, int32_t button) override;
    bool OnMouseWheel(float delta, const math::Vec2& point) override;
    bool HitTestInteractive(const math::Vec2& point) override;
    UIWidget* FindHighlighted() override;
    bool IsClickable() override;
    void GetBounds(math::Vec2& minimum, math::Vec2& maximum) const override;
    void RefreshText() override;
    void CollectChildren(std::vector<UIWidget*>& out, bool recursive) override;
    UIWidget* Clone() override;
    UIWidget* CloneTree() override;
    void ReloadImages() override;
    void RefreshFont() override;
    bool SaveProperties(script::WriteLua& writer) override;

    // ---- Items and callbacks -------------------------------------------------------------------

    // Inserted before insertIndex when it is in [0, count), else appended. Data already present:
    // a warning and nothing else.
    void AddItem(ItemData data, int32_t insertIndex = -1, FreeFunction freeFunction = nullptr);
    void RemoveAllItems();
    void SetItemCallback(int32_t index, ItemCallback function, void* userData);
    void SetItemCompare(ItemCompare function, void* userData);
    ItemData GetItemData(int32_t index) const;
    Item* ItemAt(int32_t index) const;
    UIWidget* GetItemWidget(int32_t index) const;
    UIWidget* FindItemWidget(ItemData data) const;
    int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
    // Runs the callback with the item's data; index 1 then fires notify event 0.
    void CallItemCallback(int32_t index, Item* item, UIWidget* widget);
    Notify& GetNotify(int32_t index) { return notify_[static_cast<size_t>(index < 0 || index >= NOTIFY_COUNT ? 0 : index)]; }

    // ---- Cells and layout ----------------------------------------------------------------------

    Cell IndexToCell(int32_t index) const;
    // -1 unless 0 <= column < columns and 0 <= row < rows.
    int32_t CellToIndex(int32_t column, int32_t row) const;
    int32_t ClampCellToIndex(int32_t column, int32_t row) const;
    int32_t WrapCellToIndex(int32_t column, int32_t row) const;
    Cell GetFirstVisibleCell() const;
    // The cell's top-left including the origin; (0, 0) for an invalid index.
    math::Vec2 GetCellPosition(int32_t index) const;
    void UpdateGrid();
    void ResolveControls();
    void RebuildPool();
    void UpdateWidgets();
    void SortItems();
    void MeasureItem(Item& item);

    // ---- Scrolling (ui_scroll_list_input.cpp) --------------------------------------------------

    // Position x range, each component at least 0 unless a touch scroller is attached.
    math::Vec2 GetScrollOffset() const;
    void ScrollToOffset(const math::Vec2& offset, bool append, bool immediate, float directionX = 0.0f,
                        float directionY = 0.0f);
    void ScrollToItem(int32_t index, bool immediate);
    // The touch scroller's stop: brings the nearest item to the front, leaning by direction.
    void SnapToNearestItem(const math::Vec2& direction);
    void ScrollNextRow();
    void ScrollPrevRow();
    void ScrollNextColumn();
    void ScrollPrevColumn();
    void SelectItem(Item* item, int32_t index);
    void SelectItemByKey(ItemData data, int32_t index);
    bool IsWithinTapDistance(const math::Vec2& point) const;
    // One frame of scrolling; true when the position changed.
    bool UpdateScroll(float dt);
    void ResolveCommand(ScrollCommand& command);
    void SetControlState(UIWidget* control, bool ableToAct);

    // ---- Fields ----------------------------------------------------------------------------------

    uint32_t GetFlags() const { return flags_; }
    bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
    void SetFlags(uint32_t flags);
    bool IsCyclic() const { return HasFlag(FLAG_CYCLIC); }
    uint32_t GetRowCountSetting() const { return rowCountSetting_; }
    uint32_t GetColumnCountSetting() const { return columnCountSetting_; }
    uint32_t GetVisibleRowSetting() const { return visRowSetting_; }
    uint32_t GetVisibleColumnSetting() const { return visColumnSetting_; }
    // Counts 0 = automatic; each marks the layout for a rebuild.
    void SetCounts(uint32_t columns, uint32_t rows, uint32_t visibleColumns, uint32_t visibleRows);
    const std::string& GetControlName(int32_t control) const;
    void SetControlName(int32_t control, const std::string& name);
    UIWidget* GetControl(int32_t control) const;
    UITouchScroll* GetTouchScroll() const;
    float GetScrollSpeed() const { return scrollSpeed_; }
    void SetScrollSpeed(float speed) { scrollSpeed_ = speed; }
    int32_t GetMouseWheelStep() const { return wheelStep_; }
    void SetMouseWheelStep(int32_t step) { wheelStep_ = step; }
    float GetAutoscrollTime() const { return autoscrollTime_; }
    void SetAutoscrollTime(float seconds);
    const math::Vec2& GetScrollPosition() const { return scrollPos_; }
    // Takes the position as it stands; the next frame's scroll step clamps it.
    void SetScrollPosition(const math::Vec2& position);
    const math::Vec2& GetSpacing() const { return spacing_; }
    const math::Vec2& GetItemSize() const { return itemSize_; }
    const math::Vec2& GetContentSize() const { return contentSize_; }
    const math::Vec2& GetScrollRange() const { return scrollRange_; }
    const math::Vec2& GetOrigin() const { return origin_; }
    const math::Vec2& GetBorder() const { return border_; }
    uint32_t GetRows() const { return rows_; }
    uint32_t GetColumns() const { return columns_; }
    uint32_t GetVisibleRows() const { return visRows_; }
    uint32_t GetVisibleColumns() const { return visColumns_; }
    uint32_t GetExtraRows() const { return extraRows_; }
    uint32_t GetExtraColumns() const { return extraColumns_; }
    const std::vector<Slot*>& GetPool() const { return pool_; }
    size_t GetSpareSlotCount() const { return spare_.size(); }
    size_t GetQueuedCommandCount() const { return commands_.size(); }
    UIWidget* GetItemContainer() const { return container_; }
    Item* GetSelectedItem() const { return selected_; }
    Item* GetPressedItem() const { return pressedItem_; }
    bool IsScrolling() const { return scrolling_; }
    bool MovedThisFrame() const { return movedThisFrame_; }
    void MarkLayoutDirty() { layoutDirty_ = true; }
    void MarkWidgetsDirty() { widgetsDirty_ = true; }

private:
    // Grid steps of UpdateGrid.
    void ComputeGrid(uint32_t count);
    void ComputeVariableGrid(uint32_t& major, uint32_t& minor, std::vector<float>& majorSizes,
                             std::vector<float>& minorSizes, float available, uint32_t fixedCount);
    void ComputeSpacing();
    void ComputeContentSize();
    void UpdateFixedWidgets();
    void UpdateVariableWidgets();
    void AcquireSlot();
    void ReleaseSlot(Slot* slot);
    void UnbindSlots();
    // Sets each bound widget's draw-from-cache switch and rectangle.
    void UpdateClipping();
    bool ComputeItemClip(Slot& slot);
    bool IsVariableSize() const { return HasFlag(FLAG_RESIZABLE_HORZ) || HasFlag(FLAG_RESIZABLE_VERT); }
    void ClearCommands();
    void QueueStep(int32_t columnStep, int32_t rowStep, bool fromAutoscroll, bool emptyQueue);
    // The first pool slot in use under the point whose widget is active and visible in its tree.
    Slot* FindSlotAt(const math::Vec2& point) const;
    Slot* FindSlotOf(const Item* item) const;
    void OnItemUnpressed(Item* item);
    void OnItemDraggedOut(Item* item);
    bool ContainsItem(const Item* item) const;
    void RegisterControls();
    void UnregisterControls();
    static void OnWidgetDestroyed(UIWidget* sender, void* listener, uint32_t userData);
    static void OnButtonEvent(void* object, int32_t event, UIWidget* widget);
    // The item container is kept out of the child list around saving and collecting.
    bool DetachContainer();
    void ReattachContainer(bool detached);
    UISliderBase* Bar(int32_t control) const;

    std::vector<Item*> items_;
    std::unordered_map<ItemData, Item*> itemByData_;
    std::vector<Slot*> pool_;
    std::vector<Slot*> spare_;
    std::deque<ScrollCommand> commands_;
    uint32_t flags_ = 0;
    uint32_t rowCountSetting_ = 0;
    uint32_t columnCountSetting_ = 0;
    uint32_t visRowSetting_ = 0;
    uint32_t visColumnSetting_ = 0;
    std::array<std::string, CONTROL_COUNT> controlNames_;
    std::array<UIWidget*, CONTROL_COUNT> controls_{};
    float scrollSpeed_ = kConstructScrollSpeed;
    int32_t wheelStep_ = 1;
    float autoscrollTime_ = -1.0f;
    math::Counter autoscrollTimer_;
    std::array<ItemCallbackEntry, ITEM_CALLBACK_COUNT> callbacks_{};
    ItemCompare compare_ = nullptr;
    void* compareUserData_ = nullptr;
    std::array<Notify, NOTIFY_COUNT> notify_;

    // Selection
    Item* pressedItem_ = nullptr;
    Item* selected_ = nullptr;
    Slot* pressedSlot_ = nullptr;
    math::Vec2 pressPos_;
    bool pressed_ = false;

    // Grid
    uint32_t rows_ = 0;
    uint32_t columns_ = 0;
    uint32_t visRows_ = 0;
    uint32_t visColumns_ = 0;
    uint32_t extraRows_ = 0;
    uint32_t extraColumns_ = 0;
    math::Vec2 scrollPos_;
    math::Vec2 spacing_{-1.0f, -1.0f};
    bool explicitSpacingX_ = false;
    bool explicitSpacingY_ = false;
    math::Vec2 itemSize_;
    math::Vec2 contentSize_;
    math::Vec2 scrollRange_;
    math::Vec2 origin_;
    math::Vec2 border_;
    std::vector<float> columnWidths_;
    std::vector<float> rowHeights_;

    // Dirty marks and state
    bool poolDirty_ = false;
    bool widgetsDirty_ = false;
    bool layoutDirty_ = false;
    bool sortDirty_ = false;
    bool resolvePending_ = false;
    bool hasItems_ = false;
    bool scrolling_ = false;
    bool movedThisFrame_ = false;
    bool registered_ = false;

    // The slot of the first walked cell (the top-left one the layout places).
    Slot* firstSlot_ = nullptr;
    UIWidget* measuring_ = nullptr;
    UIWidget* container_ = nullptr;
};

}  // namespace ui
