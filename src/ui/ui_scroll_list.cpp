/*
 * Keeps a list of opaque data items and shows them in a grid, binding the items in view to a small
 * pool of widgets cloned from a sample. Changes mostly raise dirty flags, which Update works off
 * in a fixed order: controls, sorting, measuring, grid, pool, scrolling, widgets, clipping. Grid
 * counts and spacing give the content size and scroll range; the scroll offset gives the first
 * visible cell, and newly shown items are filled through a callback. With resizable cells an item
 * is measured on a separate clone and holds its own slot. Callbacks may delete the list, so Update
 * and the binding passes re-check a shared alive flag.
 */
#include "ui/ui_scroll_list.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/log.h"
#include "core/profiler.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/graphics.h"
#include "text/font.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"
#include "ui/ui_touch_scroll.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;

// One tolerance serves lengths, spacing tests and quotients alike, so a change here shifts cell
// counts, visibility and clipping together.
constexpr float kScrollListEpsilon = 0.00001f;

// floor(a / b), except that a quotient within the tolerance below a whole number counts as it.
uint32_t ScrollFloorSnap(float a, float b)
{
    // A pitch of about zero counts as no cells; the quotient could otherwise be infinite or far
    // out of range.
    if (std::fabs(b) <= kScrollListEpsilon) return 0;
    const float r = a / b;
    // Written as a negated test so that NaN fails it too; negative quotients also give 0.
    if (!(r > 0.0f)) return 0;
    const float up = std::ceil(r);
    // 2.999995 is within the tolerance of 3 and gives 3, while 2.9 falls through and gives 2. The
    // cap is the largest float below 2^32, so the cast to uint32_t stays defined.
    if (up - r < kScrollListEpsilon) return static_cast<uint32_t>(std::min(up, 4294967040.0f));
    return static_cast<uint32_t>(std::min(r, 4294967040.0f));
}

uint32_t ScrollCeilDiv(uint32_t a, uint32_t b)
{
    // Counts the lines needed for a items at b per line: 7 items at 3 per line give (7 + 2) / 3 =
    // 3. A zero b gives 0 instead of a division by zero.
    return b == 0 ? 0 : (a + b - 1) / b;
}

int32_t ScrollPositiveMod(int64_t value, int64_t count)
{
    // The C++ remainder takes the sign of the dividend: -1 % 5 is -1, and adding 5 gives 4, the
    // last cell. The count must be above 0.
    const int64_t m = value % count;
    return static_cast<int32_t>(m < 0 ? m + count : m);
}

// Reads a count key; negative values are treated as 0 (automatic).
uint32_t ScrollReadCount(const script::LuaObject& table, const char* key)
{
    const int32_t value = SH::GetTableInt(table, key, 0);
    return value > 0 ? static_cast<uint32_t>(value) : 0u;
}

// Ties a file key to its flag bit and to the value taken when the key is missing. The default
// matters only to Load, so the save table leaves it false throughout.
struct ScrollFlagKey {
    const char* key;
    uint32_t flag;
    bool loadDefault;
};

// The file keys of the flags, in the order Load reads them.
constexpr ScrollFlagKey kScrollLoadFlags[] = {
    {"CanScrollVert", UIScrollList::FLAG_SCROLL_VERT, false},
    {"CanScrollHorz", UIScrollList::FLAG_SCROLL_HORZ, false},
    {"CanSort", UIScrollList::FLAG_CAN_SORT, true},
    {"UseMaxRowCount", UIScrollList::FLAG_USE_MAX_ROW_COUNT, false},
    {"SmoothScroll", UIScrollList::FLAG_SMOOTH_SCROLL, true},
    {"HideControls", UIScrollList::FLAG_HIDE_CONTROLS, true},
    {"DisableControls", UIScrollList::FLAG_DISABLE_CONTROLS, true},
    {"AutoVisColC", UIScrollList::FLAG_AUTO_VIS_COL_COUNT, false},
    {"AutoVisRowC", UIScrollList::FLAG_AUTO_VIS_ROW_COUNT, false},
    {"UseMouseWheel", UIScrollList::FLAG_USE_MOUSE_WHEEL, true},
    {"SelectOnMouseDown", UIScrollList::FLAG_SELECT_ON_MOUSE_DOWN, false},
    {"ResizableHorz", UIScrollList::FLAG_RESIZABLE_HORZ, false},
    {"ResizableVert", UIScrollList::FLAG_RESIZABLE_VERT, false},
    {"CenterItemHorz", UIScrollList::FLAG_CENTER_ITEM_HORZ, false},
    {"CenterItemVert", UIScrollList::FLAG_CENTER_ITEM_VERT, false},
    {"Cyclic", UIScrollList::FLAG_CYCLIC, false},
    {"ChildrenBlock", UIScrollList::FLAG_CHILDREN_BLOCK, false},
};

// The order SaveProperties writes them in.
constexpr ScrollFlagKey kScrollSaveFlags[] = {
    {"CanScrollVert", UIScrollList::FLAG_SCROLL_VERT, false},
    {"CanScrollHorz", UIScrollList::FLAG_SCROLL_HORZ, false},
    {"CanSort", UIScrollList::FLAG_CAN_SORT, false},
    {"UseMaxRowCount", UIScrollList::FLAG_USE_MAX_ROW_COUNT, false},
    {"SmoothScroll", UIScrollList::FLAG_SMOOTH_SCROLL, false},
    {"HideControls", UIScrollList::FLAG_HIDE_CONTROLS, false},
    {"DisableControls", UIScrollList::FLAG_DISABLE_CONTROLS, false},
    {"AutoVisColC", UIScrollList::FLAG_AUTO_VIS_COL_COUNT, false},
    {"AutoVisRowC", UIScrollList::FLAG_AUTO_VIS_ROW_COUNT, false},
    {"UseMouseWheel", UIScrollList::FLAG_USE_MOUSE_WHEEL, false},
    {"SelectOnMouseDown", UIScrollList::FLAG_SELECT_ON_MOUSE_DOWN, false},
    {"ResizableVert", UIScrollList::FLAG_RESIZABLE_VERT, false},
    {"ResizableHorz", UIScrollList::FLAG_RESIZABLE_HORZ, false},
    {"CenterItemVert", UIScrollList::FLAG_CENTER_ITEM_VERT, false},
    {"CenterItemHorz", UIScrollList::FLAG_CENTER_ITEM_HORZ, false},
    {"Cyclic", UIScrollList::FLAG_CYCLIC, false},
    {"ChildrenBlock", UIScrollList::FLAG_CHILDREN_BLOCK, false},
};

// Indexed by the CONTROL_ constants, so the strings must stay in the order of that enumeration;
// Load and SaveProperties both read their keys from here.
constexpr const char* kScrollControlKeys[UIScrollList::CONTROL_COUNT] = {
    "Sample", "HorzScrollBar", "VertScrollBar", "HorzNextBtn", "HorzPrevBtn", "VertNextBtn", "VertPrevBtn", "TouchScroll",
};

}  // namespace

// ---- Construction ---------------------------------------------------------------------------------

UIScrollList::UIScrollList(UIWidget* parent, const std::string& name, uint32_t flags)
    : UIWidget(parent, name), flags_(flags)
{
    kind_ = KIND_SCROLLLIST;
}

UIScrollList::~UIScrollList()
{
    // Done first, so that the manager does not keep a listener pointer to a list that is going
    // away.
    UnregisterControls();
    if (UITouchScroll* scroller = GetTouchScroll()) {
        // Another list may have become the scroller's content since, so the link is cut only while
        // it still points here.
        if (scroller->GetContent() == this) scroller->SetContent(nullptr);
    }
    // The list owns its Item records but not the data behind them: that goes through the free
    // function, when one was given and the data is not null.
    for (Item* item : items_) {
        if (item->freeFunction && item->data) item->freeFunction(item->data);
        delete item;
    }
    items_.clear();
    itemByData_.clear();
    // Bound widgets go with the item container; spare ones belong to no widget.
    for (Slot* slot : pool_) delete slot;
    pool_.clear();
    for (Slot* slot : spare_) {
        delete slot->widget;
        delete slot;
    }
    spare_.clear();
    // The measuring clone is kept out of the item container, so it has to be deleted here.
    delete measuring_;
    measuring_ = nullptr;
    commands_.clear();
}

// ---- Virtual operations -----------------------------------------------------------------------------

bool UIScrollList::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size)
{
    if (!UIWidget::Create(name, position, size)) return false;
    // A list created again starts empty; the free functions of the items it held run here.
    RemoveAllItems();
    return true;
}

bool UIScrollList::Load(const script::LuaObject& table)
{
    // The flag is shared and outlives the list, so it can still be read if the base Load has led
    // to the deletion of this object. The copy must be taken before that call.
    const Alive alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    if (!*alive) return false;

    columnCountSetting_ = ScrollReadCount(table, "ColC");
    rowCountSetting_ = ScrollReadCount(table, "RowC");
    visColumnSetting_ = ScrollReadCount(table, "VisColC");
    visRowSetting_ = ScrollReadCount(table, "VisRowC");
    scrollSpeed_ = SH::GetTableFloat(table, "ScrollSpeed", kDefaultScrollSpeed);
    wheelStep_ = SH::GetTableInt(table, "MouseWheelSpeed", 1);
    SetAutoscrollTime(SH::GetTableFloat(table, "AutoscrollTime", -1.0f));
    spacing_.x = SH::GetTableFloat(table, "SpacingX", -1.0f);
    spacing_.y = SH::GetTableFloat(table, "SpacingY", -1.0f);
    // A missing key reads as -1 and leaves the spacing to ComputeSpacing, while a written 0 still
    // counts as explicit. NaN fails the comparison and so ends up automatic as well.
    explicitSpacingX_ = spacing_.x > -kScrollListEpsilon;
    explicitSpacingY_ = spacing_.y > -kScrollListEpsilon;
    border_.x = std::max(SH::GetTableFloat(table, "BorderX", 0.0f), 0.0f);
    border_.y = std::max(SH::GetTableFloat(table, "BorderY", 0.0f), 0.0f);
    // NaN would poison every position computed from these.
    if (!std::isfinite(scrollSpeed_)) scrollSpeed_ = kDefaultScrollSpeed;
    if (!std::isfinite(border_.x)) border_.x = 0.0f;
    if (!std::isfinite(border_.y)) border_.y = 0.0f;

    // The flags given to the constructor are dropped: from here on the file, or the table's
    // default for a missing key, decides.
    flags_ = 0;
    for (const ScrollFlagKey& entry : kScrollLoadFlags) {
        if (SH::GetTableBool(table, entry.key, entry.loadDefault)) flags_ |= entry.flag;
    }
    // Names are read just for the axes that scroll; for the other axis the names held before stay
    // as they were.
    if (HasFlag(FLAG_SCROLL_VERT)) {
        for (int32_t control : {CONTROL_VERT_BAR, CONTROL_VERT_NEXT, CONTROL_VERT_PREV}) {
            controlNames_[static_cast<size_t>(control)] = SH::GetTableString(table, kScrollControlKeys[control], "");
        }
    }
    if (HasFlag(FLAG_SCROLL_HORZ)) {
        for (int32_t control : {CONTROL_HORZ_BAR, CONTROL_HORZ_NEXT, CONTROL_HORZ_PREV}) {
            controlNames_[static_cast<size_t>(control)] = SH::GetTableString(table, kScrollControlKeys[control], "");
        }
    }
    controlNames_[CONTROL_SAMPLE] = SH::GetTableString(table, "Sample", "");
    controlNames_[CONTROL_TOUCH_SCROLL] = SH::GetTableString(table, "TouchScroll", "");

    // A list that scrolls one way only fills its cells across that way.
    const bool vert = HasFlag(FLAG_SCROLL_VERT);
    const bool horz = HasFlag(FLAG_SCROLL_HORZ);
    // Vertical scrolling needs rows that can grow, so items fill row by row; horizontal scrolling
    // needs the opposite. When both axes scroll, or neither does, the file's own choice stands.
    if (vert && !horz && HasFlag(FLAG_USE_MAX_ROW_COUNT)) {
        flags_ &= ~static_cast<uint32_t>(FLAG_USE_MAX_ROW_COUNT);
        layoutDirty_ = poolDirty_ = true;
    } else if (horz && !vert && !HasFlag(FLAG_USE_MAX_ROW_COUNT)) {
        flags_ |= FLAG_USE_MAX_ROW_COUNT;
        layoutDirty_ = poolDirty_ = true;
    }
    // The names are looked up on the next Update, since a search can find only the widgets that
    // are already in the tree by then.
    resolvePending_ = true;
    // Partly visible cells are drawn through render targets; without them the list steps.
    Graphics* graphics = Graphics::GetInstance();
    if (graphics && !graphics->AreRenderTargetsEnabled() && HasFlag(FLAG_SMOOTH_SCROLL)) {
        flags_ &= ~static_cast<uint32_t>(FLAG_SMOOTH_SCROLL);
        layoutDirty_ = poolDirty_ = true;
    }
    return true;
}

// Takes the item container out of the child list for a moment, so that a base operation over the
// children does not meet the pooled widgets. The container is not deleted. The result must be
// handed to ReattachContainer, which then knows whether there is anything to put back.
bool UIScrollList::DetachContainer()
{
    if (!container_ || !IsListed(container_)) return false;
    RemoveByKey(KeyOf(container_->GetName()), false);
    return true;
}

void UIScrollList::ReattachContainer(bool detached)
{
    if (detached) Add(container_->GetName(), container_);
}

bool UIScrollList::Save(script::WriteLua& writer)
{
    // The pooled widgets are rebuilt from the sample at run time, so they must not be written as
    // children of the list.
    const bool detached = DetachContainer();
    const bool result = UIWidget::Save(writer);
    ReattachContainer(detached);
    return result;
}

bool UIScrollList::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    writer.WriteUInt("RowC", rowCountSetting_);
    writer.WriteUInt("ColC", columnCountSetting_);
    writer.WriteUInt("VisRowC", visRowSetting_);
    writer.WriteUInt("VisColC", visColumnSetting_);
    writer.WriteFloat("ScrollSpeed", scrollSpeed_);
    writer.WriteInt("MouseWheelSpeed", wheelStep_);
    // Written only while autoscroll is on; Load takes a missing key as -1, which means off.
    if (autoscrollTime_ > 0.0f) writer.WriteFloat("AutoscrollTime", autoscrollTime_);
    // Automatic spacing is a result of ComputeSpacing. Writing it would make it explicit on the
    // next Load, and it would no longer follow the size of the list.
    if (explicitSpacingX_) writer.WriteFloat("SpacingX", spacing_.x);
    if (explicitSpacingY_) writer.WriteFloat("SpacingY", spacing_.y);
    writer.WriteFloat("BorderX", border_.x);
    writer.WriteFloat("BorderY", border_.y);
    // GetControlName prefers the name of the widget in use, so a control renamed since loading is
    // saved under its present name.
    auto writeControl = [&](int32_t control) {
        writer.WriteString(kScrollControlKeys[control], GetControlName(control));
    };
    writeControl(CONTROL_SAMPLE);
    if (HasFlag(FLAG_SCROLL_VERT)) {
        for (int32_t control : {CONTROL_VERT_BAR, CONTROL_VERT_NEXT, CONTROL_VERT_PREV}) writeControl(control);
    }
    if (HasFlag(FLAG_SCROLL_HORZ)) {
        for (int32_t control : {CONTROL_HORZ_BAR, CONTROL_HORZ_NEXT, CONTROL_HORZ_PREV}) writeControl(control);
    }
    writeControl(CONTROL_TOUCH_SCROLL);
    // Cleared flags are written too: Load takes some missing keys, such as CanSort, as true, so
    // leaving one out would switch it back on.
    for (const ScrollFlagKey& entry : kScrollSaveFlags) writer.WriteInt(entry.key, HasFlag(entry.flag) ? 1 : 0);
    return true;
}

bool UIScrollList::Update(float dt)
{
    util::ProfilingScope timing("UIScrollList_Tick");
    const Alive alive = GetAliveFlag();
    // Controls are looked up even while the list is hidden. The remaining steps wait until it is
    // visible, and their dirty flags stay set meanwhile.
    if (resolvePending_) ResolveControls();
    if (!visible_) return true;

    // The order of these steps matters. Sorting decides which items share a row or column,
    // measuring gives their sizes, the grid is built from both, and the pool is sized from the
    // grid's visible counts.
    if (HasFlag(FLAG_CAN_SORT) && sortDirty_) SortItems();
    if (IsVariableSize()) {
        // A general refresh measures all items again; otherwise just those marked with sizeDirty.
        // Measuring runs the fill callback, hence the alive check after each item.
        const bool all = widgetsDirty_;
        for (Item* item : items_) {
            if (all || item->sizeDirty) MeasureItem(*item);
            if (!*alive) return false;
        }
    }
    // Grid and pool wait for hasItems_, which AddItem raises; until then their dirty flags are
    // kept.
    if (layoutDirty_ && hasItems_) UpdateGrid();
    if (poolDirty_ && hasItems_) RebuildPool();

    const bool moving = UpdateScroll(dt);
    if (!*alive) return false;
    int32_t notify = -1;
    // The event follows from last frame's state and this one's. Three moving frames and then a
    // still one give started, scrolling, scrolling, stopped; a list at rest fires nothing.
    if (!scrolling_ && moving) notify = NOTIFY_SCROLL_STARTED;
    else if (scrolling_ && moving) notify = NOTIFY_SCROLLING;
    else if (scrolling_ && !moving) notify = NOTIFY_SCROLL_STOPPED;
    // Stored before the event fires, so a handler already sees the new state, and nothing needs
    // writing once the list may be gone.
    scrolling_ = moving;
    if (notify >= 0) {
        notify_[static_cast<size_t>(notify)].Fire(this, nullptr);
        if (!*alive) return false;
    }

    // Taken before UpdateWidgets clears widgetsDirty_. Clipping comes after the binding pass
    // because it reads the positions set there, and Render uses the same flag later.
    movedThisFrame_ = scrolling_ || widgetsDirty_;
    if (widgetsDirty_) UpdateWidgets();
    if (!*alive) return false;
    if (movedThisFrame_) UpdateClipping();
    return UIWidget::Update(dt);
}

bool UIScrollList::Render(bool force)
{
    // Text snapped to whole pixels would jitter against the gliding cells.
    const bool unsnap = HasFlag(FLAG_SCROLL_VERT) || (HasFlag(FLAG_SCROLL_HORZ) && movedThisFrame_);
    // The snap setting is shared by all text, so the old value is put back after drawing; other
    // widgets would otherwise lose their snapping.
    const bool saved = Font::SnapTextToPixels;
    if (unsnap) Font::SnapTextToPixels = false;
    const bool result = UIWidget::Render(force);
    if (unsnap) Font::SnapTextToPixels = saved;
    return result;
}

void UIScrollList::ReloadTextures()
{
    // Bound widgets are reached through the item container.
    for (Slot* slot : spare_) slot->widget->ReloadTextures();
    UIWidget::ReloadTextures();
}

void UIScrollList::ReloadImages()
{
    for (Slot* slot : spare_) slot->widget->ReloadImages();
    UIWidget::ReloadImages();
}

void UIScrollList::RefreshFont()
{
    for (Slot* slot : spare_) slot->widget->RefreshFont();
    UIWidget::RefreshFont();
}

void UIScrollList::CountImageUse(ImageUseSet& counts, bool ancestorHidden)
{
    // Spare widgets hang in no tree, so the base walk does not reach them. They are counted as if
    // under a hidden ancestor.
    for (Slot* slot : spare_) slot->widget->CountImageUse(counts, true);
    UIWidget::CountImageUse(counts, ancestorHidden);
}

bool UIScrollList::OnDoubleClick(const math::Vec2& point, int32_t button)
{
    return UIWidget::OnDoubleClick(point, button);
}

bool UIScrollList::OnLongPress(const math::Vec2& point, int32_t button)
{
    return UIWidget::OnLongPress(point, button);
}

bool UIScrollList::HitTestInteractive(const math::Vec2& point)
{
    if (UIWidget::HitTestInteractive(point)) return true;
    // A partly scrolled cell reaches past the edge of the list. Testing the list's own area first
    // keeps its cut-off part from taking hits.
    if (!visible_ || !HitTest(point)) return false;
    for (Slot* slot : pool_) {
        if (slot->inUse && slot->widget->HitTestInteractive(point)) return true;
    }
    return false;
}

UIWidget* UIScrollList::FindHighlighted()
{
    // Bound item widgets are asked before the general search, so a highlighted item in view wins
    // over the list's other children.
    for (Slot* slot : pool_) {
        if (!slot->inUse || !slot->widget->IsActiveAndVisibleInTree()) continue;
        if (UIWidget* found = slot->widget->FindHighlighted()) return found;
    }
    return UIWidget::FindHighlighted();
}

bool UIScrollList::IsClickable()
{
    if (UIWidget::IsClickable()) return true;
    // An item callback makes the list clickable even when the base class says no, unless clicks
    // are meant to pass through.
    if (clickThru_) return false;
    return callbacks_[ITEM_SELECT].function || callbacks_[ITEM_INTERACTIVE].function ||
           callbacks_[ITEM_DRAG_OUT].function;
}

void UIScrollList::GetBounds(math::Vec2& minimum, math::Vec2& maximum) const
{
    // Only widens the box it is given, so the caller must set the starting values.
    minimum.x = std::min(minimum.x, screenPos_.x);
    minimum.y = std::min(minimum.y, screenPos_.y);
    maximum.x = std::max(maximum.x, screenPos_.x + size_.x);
    maximum.y = std::max(maximum.y, screenPos_.y + size_.y);
    for (const auto& entry : *this) {
        // The item container is left out: its cells can lie partly outside the list while it
        // scrolls and would stretch the bounds with the scroll position.
        if (entry.item && entry.item != container_) entry.item->GetBounds(minimum, maximum);
    }
}

void UIScrollList::RefreshText()
{
    UIWidget::RefreshText();
}

void UIScrollList::CollectChildren(std::vector<UIWidget*>& out, bool recursive)
{
    // Keeps the container and its pooled widgets out of the result, whether or not the walk is
    // recursive.
    const bool detached = DetachContainer();
    UIWidget::CollectChildren(out, recursive);
    ReattachContainer(detached);
}

UIWidget* UIScrollList::Clone()
{
    auto* clone = new UIScrollList(parent_, name_, flags_);
    CopyBaseTo(clone);
    clone->spacing_ = spacing_;
    clone->explicitSpacingX_ = explicitSpacingX_;
    clone->explicitSpacingY_ = explicitSpacingY_;
    clone->origin_ = origin_;
    clone->rowCountSetting_ = rowCountSetting_;
    clone->columnCountSetting_ = columnCountSetting_;
    clone->visRowSetting_ = visRowSetting_;
    clone->visColumnSetting_ = visColumnSetting_;
    clone->scrollSpeed_ = scrollSpeed_;
    clone->controlNames_ = controlNames_;
    // A control may have been renamed since its name was stored, so the names in use replace the
    // copied ones; the clone's lookup would fail with the old ones.
    for (int32_t i = 0; i < CONTROL_COUNT; ++i) clone->controlNames_[static_cast<size_t>(i)] = GetControlName(i);
    // The clone finds its controls again by name on its first update.
    clone->poolDirty_ = true;
    clone->resolvePending_ = true;
    clone->RebuildPool();
    return clone;
}

UIWidget* UIScrollList::CloneTree()
{
    UIWidget* clone = Clone();
    if (!clone) return nullptr;
    for (auto& entry : *this) {
        // The container is skipped because the clone makes its own in ResolveControls; a copied
        // one would already hold the name needed there.
        if (!entry.item || entry.item == container_) continue;
        UIWidget* childClone = entry.item->CloneTree();
        if (!childClone) continue;
        childClone->Rename(entry.item->GetName());
        // A child that the clone refuses has no other owner.
        if (!clone->AddChild(childClone)) delete childClone;
    }
    return clone;
}

// ---- Items and callbacks --------------------------------------------------------------------------

void UIScrollList::AddItem(ItemData data, int32_t insertIndex, FreeFunction freeFunction)
{
    // The data pointer is the key of an item, so the same data can be in the list just once. The
    // free function passed with a refused duplicate is not called.
    if (itemByData_.count(data) != 0) {
        LOG_MSG(MSG_WARNING) << "Trying to add an existing item! Ignored.";
        return;
    }
    // Read before the insertion, since the test below needs the view as it was.
    const Cell firstVisible = GetFirstVisibleCell();
    auto* item = new Item;
    item->owner = this;
    item->data = data;
    item->freeFunction = freeFunction;
    const int32_t count = GetItemCount();
    int32_t index = count;
    // A negative index, or one at or past the end, appends.
    if (insertIndex >= 0 && insertIndex < count) {
        index = insertIndex;
        items_.insert(items_.begin() + insertIndex, item);
    } else {
        items_.push_back(item);
    }
    itemByData_[data] = item;
    widgetsDirty_ = layoutDirty_ = hasItems_ = true;
    if (HasFlag(FLAG_CAN_SORT)) sortDirty_ = true;

    if (itemSize_.x > 0.0f && itemSize_.y > 0.0f) {
        // An item put in before the visible cells pushes them on: the offset follows them.
        const Cell cell = IndexToCell(index);
        const bool left = cell.column < firstVisible.column;
        const bool above = cell.row < firstVisible.row;
        if (left || above) {
            // Several inserts before the next Update must add up. An absolute, immediate command
            // still waiting at the back of the queue is raised further; a new one based on the
            // current offset would lose the earlier shift. With items 20 high and an offset of
            // 100, the first insert queues 120 and the second raises it to 140.
            ScrollCommand* kept = nullptr;
            if (!commands_.empty()) {
                ScrollCommand& last = commands_.back();
                if (last.columnStep == 0 && last.rowStep == 0 && last.immediate && !last.resolved) kept = &last;
            }
            math::Vec2 offset = kept ? kept->targetOffset : GetScrollOffset();
            if (left) offset.x += itemSize_.x;
            if (above) offset.y += itemSize_.y;
            if (kept) {
                kept->targetOffset = offset;
            } else {
                ScrollCommand command;
                command.targetOffset = offset;
                command.immediate = true;
                commands_.push_back(command);
            }
        }
    }
}

void UIScrollList::UnbindSlots()
{
    // The slots stay in the pool for the next binding pass; just their links go, so that none
    // points to an item about to be deleted.
    for (Slot* slot : pool_) {
        slot->inUse = false;
        slot->item = nullptr;
        slot->index = -1;
        if (slot->widget->IsVisible()) slot->widget->SetVisible(false);
    }
}

void UIScrollList::RemoveAllItems()
{
    UnbindSlots();
    // With variable sizes a slot belongs to an item, so it goes back to the spares along with it.
    // Fixed-size slots belong to cells and stay in the pool.
    if (IsVariableSize()) {
        while (!pool_.empty()) ReleaseSlot(pool_.back());
        firstSlot_ = nullptr;
    }
    // Moved out first: a free function may look at the list.
    std::vector<Item*> items;
    items.swap(items_);
    itemByData_.clear();
    for (Item* item : items) {
        if (item->freeFunction && item->data) item->freeFunction(item->data);
        delete item;
    }
    scrollPos_ = math::Vec2(0.0f, 0.0f);
    commands_.clear();
    // These would otherwise point to deleted items, or to a slot no longer bound to one.
    pressedItem_ = nullptr;
    selected_ = nullptr;
    pressedSlot_ = nullptr;
    pressed_ = false;
    layoutDirty_ = true;
}

void UIScrollList::SetItemCallback(int32_t index, ItemCallback function, void* userData)
{
    if (index < 0 || index >= ITEM_CALLBACK_COUNT) return;
    callbacks_[static_cast<size_t>(index)] = ItemCallbackEntry{function, userData};
}

void UIScrollList::SetItemCompare(ItemCompare function, void* userData)
{
    compare_ = function;
    compareUserData_ = userData;
}

UIScrollList::ItemData UIScrollList::GetItemData(int32_t index) const
{
    const Item* item = ItemAt(index);
    return item ? item->data : nullptr;
}

UIScrollList::Item* UIScrollList::ItemAt(int32_t index) const
{
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

UIWidget* UIScrollList::GetItemWidget(int32_t index) const
{
    const Slot* slot = FindSlotOf(ItemAt(index));
    return slot ? slot->widget : nullptr;
}

UIWidget* UIScrollList::FindItemWidget(ItemData data) const
{
    auto it = itemByData_.find(data);
    if (it == itemByData_.end()) return nullptr;
    const Slot* slot = FindSlotOf(it->second);
    return slot ? slot->widget : nullptr;
}

UIScrollList::Slot* UIScrollList::FindSlotOf(const Item* item) const
{
    if (!item) return nullptr;
    // With variable sizes the item knows its slot; with fixed sizes the link exists only from slot
    // to item, so the pool is searched. Null means that the item is not in view.
    if (IsVariableSize()) return item->slot && item->slot->inUse ? item->slot : nullptr;
    for (Slot* slot : pool_) {
        if (slot->inUse && slot->item == item) return slot;
    }
    return nullptr;
}

bool UIScrollList::ContainsItem(const Item* item) const
{
    if (!item) return false;
    auto it = itemByData_.find(item->data);
    // Data and item pointer must both match, so an Item of another list that carries the same data
    // is not accepted.
    return it != itemByData_.end() && it->second == item;
}

void UIScrollList::CallItemCallback(int32_t index, Item* item, UIWidget* widget)
{
    if (index < 0 || index >= ITEM_CALLBACK_COUNT || !item || !widget) return;
    // The entry and the data are copied before the call, because the callback may replace
    // callbacks, remove the item or delete the list.
    const ItemCallbackEntry entry = callbacks_[static_cast<size_t>(index)];
    if (!entry.function) return;
    const ItemData data = item->data;
    const Alive alive = GetAliveFlag();
    entry.function(this, widget, data, entry.userData);
    if (!*alive) return;
    // The selection event follows the callback, and only if the list survived it. With no select
    // callback set, the return above means that it does not fire.
    if (index == ITEM_SELECT) notify_[NOTIFY_ITEM_SELECTED].Fire(this, data);
}

// ---- Settings -------------------------------------------------------------------------------------

void UIScrollList::SetFlags(uint32_t flags)
{
    if (flags == flags_) return;
    flags_ = flags;
    // A flag can change the fill direction, the extra cells or the clipping, so grid, pool and
    // widgets are all redone.
    layoutDirty_ = poolDirty_ = widgetsDirty_ = true;
}

void UIScrollList::SetCounts(uint32_t columns, uint32_t rows, uint32_t visibleColumns, uint32_t visibleRows)
{
    columnCountSetting_ = columns;
    rowCountSetting_ = rows;
    visColumnSetting_ = visibleColumns;
    visRowSetting_ = visibleRows;
    // Nothing is computed here: ComputeGrid reads the settings on the next Update and takes 0 as
    // automatic.
    layoutDirty_ = poolDirty_ = true;
}

const std::string& UIScrollList::GetControlName(int32_t control) const
{
    // The function returns a reference, so the answer for a bad index needs a string that outlives
    // the call.
    static const std::string kNone;
    if (control < 0 || control >= CONTROL_COUNT) return kNone;
    const UIWidget* widget = controls_[static_cast<size_t>(control)];
    return widget ? widget->GetName() : controlNames_[static_cast<size_t>(control)];
}

void UIScrollList::SetControlName(int32_t control, const std::string& name)
{
    if (control < 0 || control >= CONTROL_COUNT) return;
    controlNames_[static_cast<size_t>(control)] = name;
    resolvePending_ = true;
}

UIWidget* UIScrollList::GetControl(int32_t control) const
{
    if (control < 0 || control >= CONTROL_COUNT) return nullptr;
    return controls_[static_cast<size_t>(control)];
}

UITouchScroll* UIScrollList::GetTouchScroll() const
{
    // The plain cast holds because ResolveControls stores a widget here only after checking both
    // its kind and its type. Bar relies on the same rule.
    return static_cast<UITouchScroll*>(controls_[CONTROL_TOUCH_SCROLL]);
}

UISliderBase* UIScrollList::Bar(int32_t control) const
{
    return static_cast<UISliderBase*>(controls_[static_cast<size_t>(control)]);
}

void UIScrollList::SetAutoscrollTime(float seconds)
{
    // Infinite values and NaN switch autoscroll off. The timer is restarted just for a positive
    // time.
    autoscrollTime_ = std::isfinite(seconds) ? seconds : -1.0f;
    if (autoscrollTime_ > 0.0f) {
        autoscrollTimer_.duration = autoscrollTime_;
        autoscrollTimer_.remaining = autoscrollTime_;
    }
}

void UIScrollList::SetScrollPosition(const math::Vec2& position)
{
    scrollPos_ = position;
    widgetsDirty_ = true;
}

// ---- Cells --------------------------------------------------------------------------------------------

UIScrollList::Cell UIScrollList::IndexToCell(int32_t index) const
{
    // The counts are 0 while no grid exists, and would be divisors below.
    if (rows_ == 0 || columns_ == 0 || index < 0) return {};
    const auto i = static_cast<uint32_t>(index);
    // With 3 rows filled column by column, index 7 is column 7 / 3 = 2, row 7 % 3 = 1. Filled row
    // by row with 3 columns, it is column 1, row 2.
    if (HasFlag(FLAG_USE_MAX_ROW_COUNT)) {
        return {static_cast<int32_t>(i / rows_), static_cast<int32_t>(i % rows_)};
    }
    return {static_cast<int32_t>(i % columns_), static_cast<int32_t>(i / columns_)};
}

int32_t UIScrollList::CellToIndex(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0) return -1;
    const auto c = static_cast<uint32_t>(column);
    const auto r = static_cast<uint32_t>(row);
    // A row equal to the row count is past the last row: it would give an index past the end.
    if (c >= columns_ || r >= rows_) return -1;
    // The reverse of IndexToCell: column 2, row 1 with 3 rows gives 1 + 2 * 3 = 7. The product is
    // built in 64 bits, and a result too large for int32_t gives -1. The last line may be part
    // empty, so an index can still lie past the last item; ItemAt then returns null.
    const uint64_t index = HasFlag(FLAG_USE_MAX_ROW_COUNT) ? uint64_t{r} + uint64_t{c} * rows_
                                                            : uint64_t{c} + uint64_t{r} * columns_;
    return index > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(index);
}

int32_t UIScrollList::ClampCellToIndex(int32_t column, int32_t row) const
{
    if (rows_ == 0 || columns_ == 0) return -1;
    // The result is a cell of the grid, not necessarily an item: with 7 items in 3 columns and 3
    // rows, column 5, row 9 becomes column 2, row 2, which is index 8.
    column = std::clamp<int64_t>(column, 0, int64_t{columns_} - 1);
    row = std::clamp<int64_t>(row, 0, int64_t{rows_} - 1);
    return CellToIndex(column, row);
}

int32_t UIScrollList::WrapCellToIndex(int32_t column, int32_t row) const
{
    if (rows_ == 0 || columns_ == 0) return -1;
    // Both axes wrap on their own: with 4 columns, column -1 becomes column 3 and column 4 becomes
    // column 0.
    return CellToIndex(ScrollPositiveMod(column, columns_), ScrollPositiveMod(row, rows_));
}

UIScrollList::Cell UIScrollList::GetFirstVisibleCell() const
{
    // Without an item size there is no pitch to divide by, so the default cell is returned.
    if (!(itemSize_.x > 0.0f) || !(itemSize_.y > 0.0f)) return {};
    const math::Vec2 offset = GetScrollOffset();
    const math::Vec2 pitch = itemSize_ + spacing_;
    // With a pitch of 55 and an offset of 130, the quotient 2.36 gives cell 2, which is partly
    // scrolled out. Negative offsets give 0, and the cap keeps the cast to int32_t in range.
    return {static_cast<int32_t>(std::min<uint32_t>(ScrollFloorSnap(offset.x, pitch.x), 0x7FFFFFFF)),
            static_cast<int32_t>(std::min<uint32_t>(ScrollFloorSnap(offset.y, pitch.y), 0x7FFFFFFF))};
}

math::Vec2 UIScrollList::GetCellPosition(int32_t index) const
{
    if (index < 0 || (index >= GetItemCount() && IsVariableSize())) return {};
    if (rows_ == 0 || columns_ == 0) return {};
    const Cell cell = IndexToCell(index);
    if (!IsVariableSize()) {
        return math::Vec2(static_cast<float>(cell.column) * (itemSize_.x + spacing_.x),
                          static_cast<float>(cell.row) * (itemSize_.y + spacing_.y)) +
               origin_;
    }
    // Sums the sizes and gaps of the lines before the cell: with widths 40 and 60 and a spacing of
    // 5, column 2 starts at 5 + 40 + 5 + 60 + 5 = 115, plus the origin. Lines without a known size
    // count with the sample's size.
    math::Vec2 position = spacing_;
    for (int32_t c = 0; c < cell.column; ++c) {
        const float width = static_cast<size_t>(c) < columnWidths_.size() ? columnWidths_[static_cast<size_t>(c)] : itemSize_.x;
        position.x += width + spacing_.x;
    }
    for (int32_t r = 0; r < cell.row; ++r) {
        const float height = static_cast<size_t>(r) < rowHeights_.size() ? rowHeights_[static_cast<size_t>(r)] : itemSize_.y;
        position.y += height + spacing_.y;
    }
    return position + origin_;
}

// ---- Grid ---------------------------------------------------------------------------------------------

void UIScrollList::ComputeVariableGrid(uint32_t& major, uint32_t& minor, std::vector<float>& majorSizes,
                                       std::vector<float>& minorSizes, float available, uint32_t fixedCount)
{
    // The major axis is the one items fill first: columns when filling row by row, rows otherwise.
    // The caller passes the two size arrays in that order, so one routine serves both directions.
    const bool columnsMajor = !HasFlag(FLAG_USE_MAX_ROW_COUNT);
    const auto n = static_cast<uint32_t>(items_.size());
    auto along = [&](const Item* item, bool majorAxis) {
        // The width belongs to the major axis when columns are major, and to the minor axis when
        // rows are; the height takes the other two cases.
        return (majorAxis == columnsMajor) ? item->size.x : item->size.y;
    };
    if (fixedCount > 0) {
        major = std::min(fixedCount, n);
    } else {
        // A first guess: how many leading items fit side by side. With 100 available and sizes 40,
        // 30 and 50, the sums 40, 70 and 120 give 2.
        float sum = 0.0f;
        major = 0;
        for (const Item* item : items_) {
            sum += along(item, true);
            if (sum > available + kScrollListEpsilon) break;
            ++major;
        }
    }
    // At least one line, even if the first item is already too large; the loop below divides by
    // this.
    major = std::max(major, 1u);
    // Later items can widen a line beyond the first guess, so the count drops until the total
    // fits. Sizes 40, 30, 50 and 60 in two columns give widths of 50 and 60; their 110 exceeds
    // 100, so one column is left. A fixed count is kept whether or not it fits, and a single line
    // ends the search.
    for (;;) {
        minor = ScrollCeilDiv(n, major);
        majorSizes.assign(major, 0.0f);
        minorSizes.assign(minor, 0.0f);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t m = i % major;
            const uint32_t k = i / major;
            majorSizes[m] = std::max(majorSizes[m], along(items_[i], true));
            minorSizes[k] = std::max(minorSizes[k], along(items_[i], false));
        }
        if (fixedCount > 0 || major <= 1) break;
        float total = 0.0f;
        for (float size : majorSizes) total += size;
        if (total <= available) break;
        --major;
    }
}

void UIScrollList::ComputeGrid(uint32_t count)
{
    // Zero counts mean that there is no grid, and the cell functions test for them.
    if (count == 0) {
        rows_ = columns_ = 0;
        return;
    }
    const math::Vec2 inner = size_ - border_ * 2.0f;
    // A set count wins. For a resizable axis 0 means not known yet and is filled in further down.
    // Otherwise it is the number of whole cells that fit, at least 1: an inner width of 200 holds
    // 3 cells of 60.
    if (visColumnSetting_ != 0) visColumns_ = visColumnSetting_;
    else visColumns_ = HasFlag(FLAG_RESIZABLE_HORZ) ? 0u : std::max(ScrollFloorSnap(inner.x, itemSize_.x), 1u);
    if (visRowSetting_ != 0) visRows_ = visRowSetting_;
    else visRows_ = HasFlag(FLAG_RESIZABLE_VERT) ? 0u : std::max(ScrollFloorSnap(inner.y, itemSize_.y), 1u);

    const bool byColumns = HasFlag(FLAG_USE_MAX_ROW_COUNT);
    uint32_t major = 0;
    if (IsVariableSize()) {
        uint32_t minor = 0;
        if (byColumns) {
            ComputeVariableGrid(major, minor, rowHeights_, columnWidths_, inner.y, rowCountSetting_);
            if (visRows_ == 0) visRows_ = major;
        } else {
            ComputeVariableGrid(major, minor, columnWidths_, rowHeights_, inner.x, columnCountSetting_);
            if (visColumns_ == 0) visColumns_ = major;
        }
    } else if (byColumns) {
        major = rowCountSetting_ != 0 ? rowCountSetting_ : visRows_;
    } else {
        major = columnCountSetting_ != 0 ? columnCountSetting_ : visColumns_;
    }
    major = std::max(major, 1u);
    // 7 items at 3 per line need 3 lines. With fewer items than fit on one line the major count
    // shrinks to them: 2 items at 3 per line give a grid of 2 by 1.
    const uint32_t minor = ScrollCeilDiv(count, major);
    major = std::min(count, major);
    if (byColumns) {
        rows_ = major;
        columns_ = minor;
    } else {
        columns_ = major;
        rows_ = minor;
    }
    if (IsVariableSize()) {
        // A visible count still unknown here becomes the full count, so that ComputeSpacing works
        // with all lines of that axis.
        if (visColumns_ == 0) visColumns_ = columns_;
        if (visRows_ == 0) visRows_ = rows_;
        if (columnWidths_.size() > columns_) columnWidths_.resize(columns_);
        if (rowHeights_.size() > rows_) rowHeights_.resize(rows_);
    }

    // Automatic spacing then spreads the few cells present over the whole width: 2 columns where 5
    // would fit count as 2 visible ones. With explicit spacing the count stays, and ComputeSpacing
    // centres the cells instead.
    if (HasFlag(FLAG_AUTO_VIS_COL_COUNT) && !explicitSpacingX_) visColumns_ = std::min(visColumns_, columns_);
    if (HasFlag(FLAG_AUTO_VIS_ROW_COUNT) && !explicitSpacingY_) visRows_ = std::min(visRows_, rows_);
    if (!byColumns && HasFlag(FLAG_AUTO_VIS_COL_COUNT) && count < visColumns_) visColumns_ = columns_ = count;
    if (byColumns && HasFlag(FLAG_AUTO_VIS_ROW_COUNT) && count < visRows_) visRows_ = rows_ = count;
}

void UIScrollList::ComputeSpacing()
{
    const math::Vec2 inner = size_ - border_ * 2.0f;
    auto sumFirst = [](const std::vector<float>& sizes, uint32_t count) {
        float sum = 0.0f;
        for (size_t i = 0; i < sizes.size() && i < count; ++i) sum += sizes[i];
        return sum;
    };
    math::Vec2 used;
    if (HasFlag(FLAG_RESIZABLE_HORZ)) used.x = sumFirst(columnWidths_, visColumns_);
    else if (explicitSpacingX_ && HasFlag(FLAG_AUTO_VIS_COL_COUNT) && columns_ < visColumns_) used.x = itemSize_.x * static_cast<float>(columns_);
    else used.x = itemSize_.x * static_cast<float>(visColumns_);
    if (HasFlag(FLAG_RESIZABLE_VERT)) used.y = sumFirst(rowHeights_, visRows_);
    else if (explicitSpacingY_ && HasFlag(FLAG_AUTO_VIS_ROW_COUNT) && rows_ < visRows_) used.y = itemSize_.y * static_cast<float>(rows_);
    else used.y = itemSize_.y * static_cast<float>(visRows_);

    origin_ = border_;
    if (!explicitSpacingX_) {
        // The room left over is split into equal gaps, one before each visible column and one
        // after the last: 3 columns of 60 in 200 leave 20, so 20 / 4 = 5. If a set count asks for
        // more than fits, the result is negative and the cells overlap.
        spacing_.x = (inner.x - used.x) / static_cast<float>(visColumns_ + 1);
        if (HasFlag(FLAG_RESIZABLE_HORZ) && HasFlag(FLAG_USE_MAX_ROW_COUNT) && HasFlag(FLAG_SCROLL_HORZ)) spacing_.x = 0.0f;
    } else if (HasFlag(FLAG_AUTO_VIS_COL_COUNT) && columns_ < visColumns_) {
        // Explicit gaps cannot grow, so a short row is moved to the middle: 2 columns of 60 with a
        // spacing of 10 in 200 leave 200 - 120 - 20 = 60, which shifts them by 30.
        origin_.x = border_.x + (inner.x - used.x - spacing_.x * static_cast<float>(columns_)) * 0.5f;
    }
    if (!explicitSpacingY_) {
        spacing_.y = (inner.y - used.y) / static_cast<float>(visRows_ + 1);
        if (HasFlag(FLAG_RESIZABLE_VERT) && HasFlag(FLAG_SCROLL_VERT) && !HasFlag(FLAG_USE_MAX_ROW_COUNT)) spacing_.y = 0.0f;
    } else if (HasFlag(FLAG_AUTO_VIS_ROW_COUNT) && rows_ < visRows_) {
        origin_.y = border_.y + (inner.y - used.y - spacing_.y * static_cast<float>(rows_)) * 0.5f;
    }
}

void UIScrollList::ComputeContentSize()
{
    const auto n = static_cast<uint32_t>(items_.size());
    const bool byColumns = HasFlag(FLAG_USE_MAX_ROW_COUNT);
    const uint32_t columnsUsed = byColumns ? ScrollCeilDiv(n, rows_) : columns_;
    const uint32_t rowsUsed = byColumns ? rows_ : ScrollCeilDiv(n, columns_);
    auto sum = [](const std::vector<float>& sizes) {
        float total = 0.0f;
        for (float size : sizes) total += size;
        return total;
    };
    const bool variable = IsVariableSize();
    // There is a gap before each column and one after the last: 4 columns of 60 with a spacing of
    // 5 take 25 + 240 = 265. In an inner width of 200 this leaves a scroll range of 65.
    contentSize_.x = static_cast<float>(columnsUsed + 1) * spacing_.x +
                     (variable ? sum(columnWidths_) : static_cast<float>(columnsUsed) * itemSize_.x);
    contentSize_.y = static_cast<float>(rowsUsed + 1) * spacing_.y +
                     (variable ? sum(rowHeights_) : static_cast<float>(rowsUsed) * itemSize_.y);
    // A cyclic list repeats after its whole content, so that is its range. Otherwise scrolling
    // ends where the last cell meets the far edge, and the range is 0 when everything fits.
    if (IsCyclic()) {
        scrollRange_ = contentSize_;
    } else {
        const math::Vec2 inner = size_ - border_ * 2.0f;
        scrollRange_.x = std::max(contentSize_.x - inner.x, 0.0f);
        scrollRange_.y = std::max(contentSize_.y - inner.y, 0.0f);
    }
}

void UIScrollList::UpdateGrid()
{
    // Without an item size nothing can be laid out yet. layoutDirty_ stays set, so a later Update
    // tries again.
    if (itemSize_.x < kScrollListEpsilon || itemSize_.y < kScrollListEpsilon) return;
    const uint32_t oldColumns = visColumns_;
    const uint32_t oldRows = visRows_;
    ComputeGrid(static_cast<uint32_t>(items_.size()));
    ComputeSpacing();

    // In smooth scrolling cells can be cut at the edges, so more of them show at once than fit
    // whole: 3 visible columns become 4, or 5 with a border or explicit spacing. This must follow
    // ComputeSpacing, which would otherwise share the room among the extra cells too.
    extraColumns_ = 0;
    if (HasFlag(FLAG_SCROLL_HORZ) && HasFlag(FLAG_SMOOTH_SCROLL) && columns_ > visColumns_) {
        extraColumns_ = (border_.x > kScrollListEpsilon || explicitSpacingX_) ? 2u : 1u;
    }
    visColumns_ += extraColumns_;
    extraRows_ = 0;
    if (HasFlag(FLAG_SCROLL_VERT) && HasFlag(FLAG_SMOOTH_SCROLL) && rows_ > visRows_) {
        extraRows_ = (border_.y > kScrollListEpsilon || explicitSpacingY_) ? 2u : 1u;
    }
    visRows_ += extraRows_;

    // A file may ask for any number of cells; the pool stays within reach.
    if (uint64_t{visColumns_} * visRows_ > kMaxPoolSlots) {
        LOG_MSG(MSG_ERROR) << "Scroll list '" << name_ << "' asks for " << visColumns_ << " x " << visRows_
                           << " visible cells; limited to " << kMaxPoolSlots;
        // Columns are limited first and rows get what remains, at least 1 since the columns do not
        // exceed the limit. The product therefore stays within it.
        visColumns_ = std::clamp(visColumns_, 1u, kMaxPoolSlots);
        visRows_ = std::clamp(visRows_, 1u, kMaxPoolSlots / visColumns_);
    }

    ComputeContentSize();
    // The old counts included the extra cells, so they are compared after those are added. An
    // unchanged count keeps the pool and its bindings.
    if (visColumns_ != oldColumns || visRows_ != oldRows) poolDirty_ = true;
    widgetsDirty_ = true;
    layoutDirty_ = false;
}

// ---- Controls -----------------------------------------------------------------------------------------

void UIScrollList::ResolveControls()
{
    // The search starts at the root of the tree, so bars, buttons and the sample may lie outside
    // the list.
    UIWidget* root = GetRoot();
    if (!root) root = this;
    const std::string& sampleName = controlNames_[CONTROL_SAMPLE];
    UIWidget* sample = sampleName.empty() ? nullptr : root->FindChild(sampleName);
    // The list cannot be its own sample: its cells would be clones of the list itself.
    if (sample == this) sample = nullptr;
    // When no sample is found, the previous one stays in use with its size and measuring clone.
    if (sample) {
        controls_[CONTROL_SAMPLE] = sample;
        layoutDirty_ = true;
        delete measuring_;
        measuring_ = sample->CloneTree();
        itemSize_ = sample->GetSize();
        sample->SetVisible(false);
    }

    auto bindButton = [&](int32_t control, UIWidget* button) {
        UIWidget*& slot = controls_[static_cast<size_t>(control)];
        if (slot && slot != button) {
            // The old button's event is cleared only while it still leads to this list; a handler
            // set by other code since then is left alone.
            const EventDelegate& old = slot->GetEventDelegate(EVENT_LMB_RELEASE);
            if (old.object == this && old.function == &UIScrollList::OnButtonEvent) slot->SetEvent(EVENT_LMB_RELEASE, EventDelegate{});
        }
        slot = button;
        if (button) button->SetEvent(EVENT_LMB_RELEASE, this, &UIScrollList::OnButtonEvent);
    };
    auto findNamed = [&](int32_t control) -> UIWidget* {
        const std::string& name = controlNames_[static_cast<size_t>(control)];
        return name.empty() ? nullptr : root->FindChild(name);
    };
    if (HasFlag(FLAG_SCROLL_HORZ)) {
        const std::string& barName = controlNames_[CONTROL_HORZ_BAR];
        UIWidget* bar = barName.empty() ? nullptr : root->FindSlider(barName);
        // The kind and the real type are both checked, because Bar later casts without a check. A
        // widget of that name but of another sort counts as missing.
        controls_[CONTROL_HORZ_BAR] = bar && bar->GetKind() == KIND_SLIDER && dynamic_cast<UISliderBase*>(bar) ? bar : nullptr;
        bindButton(CONTROL_HORZ_PREV, findNamed(CONTROL_HORZ_PREV));
        bindButton(CONTROL_HORZ_NEXT, findNamed(CONTROL_HORZ_NEXT));
    }
    if (HasFlag(FLAG_SCROLL_VERT)) {
        const std::string& barName = controlNames_[CONTROL_VERT_BAR];
        UIWidget* bar = barName.empty() ? nullptr : root->FindVerSlider(barName);
        controls_[CONTROL_VERT_BAR] = bar && bar->GetKind() == KIND_VERSLIDER && dynamic_cast<UISliderBase*>(bar) ? bar : nullptr;
        bindButton(CONTROL_VERT_PREV, findNamed(CONTROL_VERT_PREV));
        bindButton(CONTROL_VERT_NEXT, findNamed(CONTROL_VERT_NEXT));
    }
    UIWidget* scroller = findNamed(CONTROL_TOUCH_SCROLL);
    if (scroller && scroller->GetKind() == KIND_TOUCHSCROLL && dynamic_cast<UITouchScroll*>(scroller)) {
        controls_[CONTROL_TOUCH_SCROLL] = scroller;
        static_cast<UITouchScroll*>(scroller)->SetContent(this);
    } else {
        controls_[CONTROL_TOUCH_SCROLL] = nullptr;
    }
    RegisterControls();

    // Made once and kept on later lookups, because the pooled widgets live in it.
    if (!container_) {
        container_ = new UIWidget(this, kItemContainerName);
        if (AddChild(container_)) {
            container_->Create(kItemContainerName, math::Vec2(0.0f, 0.0f), size_);
        } else {
            // A child of that name already exists: never expected, but it must not leak.
            delete container_;
            container_ = nullptr;
        }
    }
    // Cleared even when a name was not found, so a missing control does not cost a tree search in
    // each frame. SetControlName asks for a new lookup.
    resolvePending_ = false;
}

void UIScrollList::RegisterControls()
{
    // Registers at most once, and not before there is a control to watch. Without a manager
    // registered_ stays false, so the next ResolveControls tries again.
    if (registered_) return;
    bool any = false;
    for (UIWidget* control : controls_) any = any || control != nullptr;
    if (!any) return;
    UIManager* manager = walk::ManagerOf(*this);
    if (!manager) return;
    manager->GetWidgetDestroyedEvent().AddListener(this, &UIScrollList::OnWidgetDestroyed);
    registered_ = true;
}

void UIScrollList::UnregisterControls()
{
    if (!registered_) return;
    registered_ = false;
    // The list's destructor comes through here too, so the manager may already be gone; it is
    // asked for without assuming that it exists.
    if (UIManager* manager = UIManager::Existing()) manager->GetWidgetDestroyedEvent().RemoveListener(this);
}

void UIScrollList::OnWidgetDestroyed(UIWidget* sender, void* listener, uint32_t userData)
{
    (void)userData;
    auto* list = static_cast<UIScrollList*>(listener);
    // The loop does not stop at the first match, since one widget may serve as several controls
    // and all those pointers must go.
    for (int32_t i = 0; i < CONTROL_COUNT; ++i) {
        UIWidget*& control = list->controls_[static_cast<size_t>(i)];
        if (control != sender) continue;
        const bool button = i == CONTROL_HORZ_NEXT || i == CONTROL_HORZ_PREV || i == CONTROL_VERT_NEXT || i == CONTROL_VERT_PREV;
        if (button) control->SetEvent(EVENT_LMB_RELEASE, EventDelegate{});
        control = nullptr;
    }
}

void UIScrollList::OnButtonEvent(void* object, int32_t event, UIWidget* widget)
{
    auto* list = static_cast<UIScrollList*>(object);
    if (!list || event != EVENT_LMB_RELEASE || !widget) return;
    // The button is told apart by its pointer. A widget bound to two roles acts in the first one
    // that matches.
    if (widget == list->controls_[CONTROL_VERT_NEXT]) list->ScrollNextRow();
    else if (widget == list->controls_[CONTROL_VERT_PREV]) list->ScrollPrevRow();
    else if (widget == list->controls_[CONTROL_HORZ_NEXT]) list->ScrollNextColumn();
    else if (widget == list->controls_[CONTROL_HORZ_PREV]) list->ScrollPrevColumn();
}

// ---- Pool ---------------------------------------------------------------------------------------------

void UIScrollList::RebuildPool()
{
    UIWidget* sample = controls_[CONTROL_SAMPLE];
    // With variable sizes the number of slots depends on which items are in view, so
    // UpdateVariableWidgets takes and returns them one at a time.
    if (IsVariableSize()) {
        if (sample) sample->SetVisible(false);
        widgetsDirty_ = true;
        poolDirty_ = false;
        return;
    }
    // One slot for each visible cell, extra ones included. UpdateFixedWidgets computes its slot
    // index from the same two counts.
    const size_t wanted = size_t{visColumns_} * visRows_;
    while (pool_.size() > wanted) ReleaseSlot(pool_.front());
    while (pool_.size() < wanted) {
        const size_t before = pool_.size();
        AcquireSlot();
        // AcquireSlot reports failure only by leaving the pool as it was; without this test the
        // loop would not end while the sample or the container is missing.
        if (pool_.size() == before) break;
        pool_.back()->widget->SetVisible(false);
    }
    firstSlot_ = nullptr;
    widgetsDirty_ = true;
    poolDirty_ = false;
}

void UIScrollList::AcquireSlot()
{
    if (!container_) return;
    Slot* slot = nullptr;
    // Spare slots are reused before the sample is cloned again. On success the new slot is the
    // last one in the pool, where the callers pick it up.
    if (spare_.empty()) {
        UIWidget* sample = controls_[CONTROL_SAMPLE];
        if (!sample) return;
        UIWidget* widget = sample->CloneTree();
        if (!widget) return;
        if (!container_->AddChild(widget)) {
            delete widget;
            return;
        }
        slot = new Slot;
        slot->widget = widget;
    } else {
        slot = spare_.back();
        spare_.pop_back();
        if (!container_->AddChild(slot->widget)) {
            // Back to the spares, or the slot and its widget would have no owner.
            spare_.push_back(slot);
            return;
        }
    }
    pool_.push_back(slot);
}

void UIScrollList::ReleaseSlot(Slot* slot)
{
    auto it = std::find(pool_.begin(), pool_.end(), slot);
    if (it == pool_.end()) return;
    // All links to the slot are cut before it becomes spare. With fixed sizes the item does not
    // point back, hence the test for a mutual link.
    if (slot->item && slot->item->slot == slot) slot->item->slot = nullptr;
    slot->inUse = false;
    slot->item = nullptr;
    slot->index = -1;
    if (pressedSlot_ == slot) pressedSlot_ = nullptr;
    if (firstSlot_ == slot) firstSlot_ = nullptr;
    // The widget leaves the container alive and from then on belongs to the spare slot; the
    // destructor deletes it if it is not used again.
    if (container_) container_->RemoveChild(slot->widget, false, true);
    pool_.erase(it);
    spare_.push_back(slot);
}

// ---- Binding ------------------------------------------------------------------------------------------

void UIScrollList::UpdateWidgets()
{
    // Cleared before the work starts, so that a callback which marks the widgets dirty again gets
    // another pass on the next Update.
    widgetsDirty_ = false;
    if (IsVariableSize()) UpdateVariableWidgets();
    else UpdateFixedWidgets();
}

void UIScrollList::UpdateFixedWidgets()
{
    if (!(itemSize_.x > 0.0f) || !(itemSize_.y > 0.0f) || pool_.empty()) return;
    const math::Vec2 offset = GetScrollOffset();
    const math::Vec2 pitch = itemSize_ + spacing_;
    const Cell first = GetFirstVisibleCell();
    // Where the first visible cell starts inside the list: with a pitch of 55, an offset of 130
    // and a spacing of 5, cell 2 lies at 110 - 130 + 5 = -15, plus the origin. The other cells
    // follow from it by whole pitches.
    const math::Vec2 base = math::Vec2(static_cast<float>(first.column) * pitch.x, static_cast<float>(first.row) * pitch.y) -
                            offset + spacing_ + origin_;
    // With a border, a cell that has passed the first position can still be seen inside the
    // border, so the loop starts one cell earlier. The second extra column or row provides the
    // slot for it.
    const int32_t c0 = (extraColumns_ == 2 && border_.x > kScrollListEpsilon) ? -1 : 0;
    const int32_t r0 = (extraRows_ == 2 && border_.y > kScrollListEpsilon) ? -1 : 0;
    const auto columns = static_cast<int32_t>(visColumns_);
    const auto rows = static_cast<int32_t>(visRows_);
    const bool cyclic = IsCyclic();
    const Alive alive = GetAliveFlag();

    // Each absolute cell keeps its slot while it stays in view (cells modulo the visible
    // counts), so a glide refills only the row or column that comes in.
    for (int32_t c = c0; c < c0 + columns; ++c) {
        for (int32_t r = r0; r < r0 + rows; ++r) {
            const int64_t absColumn = int64_t{first.column} + c;
            const int64_t absRow = int64_t{first.row} + r;
            // With 3 visible rows, rows 4, 5 and 6 use places 1, 2 and 0. One row further on, rows
            // 5 and 6 keep places 2 and 0, and row 7 takes place 1 from row 4.
            const size_t slotIndex = static_cast<size_t>(ScrollPositiveMod(absColumn, columns)) * static_cast<size_t>(rows) +
                                     static_cast<size_t>(ScrollPositiveMod(absRow, rows));
            if (slotIndex >= pool_.size()) continue;
            Slot* slot = pool_[slotIndex];
            if (c == c0 && r == r0) firstSlot_ = slot;
            const int32_t column32 = static_cast<int32_t>(std::clamp<int64_t>(absColumn, INT32_MIN, INT32_MAX));
            const int32_t row32 = static_cast<int32_t>(std::clamp<int64_t>(absRow, INT32_MIN, INT32_MAX));
            const int32_t index = cyclic ? WrapCellToIndex(column32, row32) : CellToIndex(column32, row32);
            const math::Vec2 position = base + math::Vec2(static_cast<float>(c) * pitch.x, static_cast<float>(r) * pitch.y);
            const bool overlaps = position.x + itemSize_.x > kScrollListEpsilon && position.x < size_.x - kScrollListEpsilon &&
                                  position.y + itemSize_.y > kScrollListEpsilon && position.y < size_.y - kScrollListEpsilon;
            // A cell outside the list, or past the last item, gets no item, and its slot is hidden
            // below.
            Item* item = overlaps ? ItemAt(index) : nullptr;
            Item* shown = slot->inUse ? slot->item : nullptr;
            slot->inUse = item != nullptr;
            slot->item = item;
            slot->index = item ? index : -1;
            UIWidget* widget = slot->widget;
            // Showing and moving fire hover events, whose handlers may delete the list.
            if (widget->IsVisible() != slot->inUse) widget->SetVisible(slot->inUse);
            if (!*alive) return;
            widget->SetPosition(position);
            if (!*alive) return;
            // The fill callback runs only when the slot shows another item than before, or when
            // the item was marked dirty. The mark is cleared first, so one set during the callback
            // survives.
            if (item && (item != shown || item->dirty)) {
                item->dirty = false;
                CallItemCallback(ITEM_FILL, item, widget);
                if (!*alive) return;
            }
        }
    }
}

void UIScrollList::UpdateVariableWidgets()
{
    const math::Vec2 offset = GetScrollOffset();
    const auto n = static_cast<int64_t>(items_.size());
    if (n == 0) return;
    const bool cyclic = IsCyclic();
    const bool byColumns = HasFlag(FLAG_USE_MAX_ROW_COUNT);
    // False while no grid has been computed; each item is then placed at the start position.
    const bool countsKnown = rows_ != 0 && columns_ != 0;
    const Alive alive = GetAliveFlag();
    auto columnWidth = [&](int32_t c) {
        return c >= 0 && static_cast<size_t>(c) < columnWidths_.size() ? columnWidths_[static_cast<size_t>(c)] : itemSize_.x;
    };
    auto rowHeight = [&](int32_t r) {
        return r >= 0 && static_cast<size_t>(r) < rowHeights_.size() ? rowHeights_[static_cast<size_t>(r)] : itemSize_.y;
    };

    for (Item* item : items_) item->onScreen = false;
    float x = spacing_.x;
    float y = spacing_.y;
    bool wrapped = false;
    // The first lap places all items. A cyclic list walks on into a second lap, to fill the room
    // behind the last item with those not yet on screen. It ends at the first item already shown,
    // and after two laps at the latest.
    for (int64_t walk = 0;; ++walk) {
        if (walk >= n) {
            if (!cyclic || !countsKnown) break;
            wrapped = true;
            if (walk > 2 * n) break;
        }
        Item* item = items_[static_cast<size_t>(walk % n)];
        if (wrapped && item->onScreen) break;
        const Cell cell = IndexToCell(static_cast<int32_t>(walk % n));
        if (cell.column == 0 || !countsKnown) {
            // A new row starts at the left edge again. On the second lap the scrolling axis runs
            // on instead, so the repeated items follow the last ones rather than covering the
            // first.
            if (!(wrapped && HasFlag(FLAG_SCROLL_HORZ))) x = origin_.x + spacing_.x;
        }
        if (cell.row == 0 || !countsKnown) {
            if (!(wrapped && HasFlag(FLAG_SCROLL_VERT))) y = origin_.y + spacing_.y;
        }
        math::Vec2 position = math::Vec2(x, y) - offset;
        // An item narrower than its column is moved to the middle: a width of 60 in a column of
        // 100 shifts it by 20.
        if (HasFlag(FLAG_RESIZABLE_HORZ) && HasFlag(FLAG_CENTER_ITEM_HORZ) && static_cast<size_t>(cell.column) < columnWidths_.size()) {
            position.x += (columnWidth(cell.column) - item->size.x) * 0.5f;
        }
        if (HasFlag(FLAG_RESIZABLE_VERT) && HasFlag(FLAG_CENTER_ITEM_VERT) && static_cast<size_t>(cell.row) < rowHeights_.size()) {
            position.y += (rowHeight(cell.row) - item->size.y) * 0.5f;
        }
        item->position = position;
        const bool on = position.x + item->size.x >= kScrollListEpsilon && position.x <= size_.x - kScrollListEpsilon &&
                        position.y + item->size.y >= kScrollListEpsilon && position.y <= size_.y - kScrollListEpsilon;
        item->onScreen = item->onScreen || on;
        // Released before the loop below asks for slots, so an item coming into view can take over
        // the widget of one that has left.
        if (!on && item->slot && !wrapped) ReleaseSlot(item->slot);

        if (!byColumns) {
            x += columnWidth(cell.column) + spacing_.x;
            // Row by row, y moves on just after the last column of a row; the other branch does
            // the same for x after the last row of a column.
            if (countsKnown && static_cast<uint32_t>(cell.column) + 1 >= columns_) y += rowHeight(cell.row) + spacing_.y;
        } else {
            y += rowHeight(cell.row) + spacing_.y;
            if (countsKnown && static_cast<uint32_t>(cell.row) + 1 >= rows_) x += columnWidth(cell.column) + spacing_.x;
        }
    }

    for (size_t i = 0; i < items_.size(); ++i) {
        Item* item = items_[i];
        if (!item) {
            LOG_CHECK(false);
            continue;
        }
        if (!item->onScreen) {
            // Catches the items that the walk left bound although they are not on screen.
            if (item->slot) ReleaseSlot(item->slot);
            continue;
        }
        if (!item->slot) {
            const size_t before = pool_.size();
            AcquireSlot();
            if (pool_.size() == before) continue;
            item->slot = pool_.back();
            // The slot may still show the content of another item, so a newly bound one has to be
            // filled.
            item->dirty = true;
        }
        Slot* slot = item->slot;
        slot->item = item;
        slot->inUse = true;
        slot->index = static_cast<int32_t>(i);
        if (i == 0 || !firstSlot_) firstSlot_ = slot;
        // Moved before it is shown, so that a reused widget does not turn up at its previous
        // place.
        slot->widget->SetPosition(item->position);
        if (!*alive) return;
        if (!slot->widget->IsVisible()) slot->widget->SetVisible(true);
        if (!*alive) return;
        if (item->dirty) {
            item->dirty = false;
            CallItemCallback(ITEM_FILL, item, slot->widget);
            if (!*alive) return;
        }
    }
}

void UIScrollList::MeasureItem(Item& item)
{
    if (!measuring_) return;
    // Without a fill callback the item keeps the size of the sample.
    math::Vec2 size = itemSize_;
    if (callbacks_[ITEM_FILL].function) {
        // The same clone measures all items, so it starts from the sample's size each time;
        // otherwise the size left by the previous item could carry over.
        measuring_->SetSize(itemSize_);
        CallItemCallback(ITEM_FILL, &item, measuring_);
        const math::Vec2 measured = measuring_->GetSize();
        // Only resizable axes take the measured value; the other keeps the sample's size, whatever
        // the callback did.
        if (HasFlag(FLAG_RESIZABLE_HORZ)) size.x = measured.x;
        if (HasFlag(FLAG_RESIZABLE_VERT)) size.y = measured.y;
    }
    // The grid is rebuilt only when the size really changed, since a general refresh measures all
    // items again.
    if (!math::FloatEquals(size.x, item.size.x) || !math::FloatEquals(size.y, item.size.y)) layoutDirty_ = true;
    item.size = size;
    item.sizeDirty = false;
}

void UIScrollList::SortItems()
{
    sortDirty_ = false;
    if (compare_ && items_.size() >= 2) {
        // compare(a, b) answers whether a goes after b; one that also answers true for equal
        // items (true both ways) keeps their order.
        const ItemCompare compare = compare_;
        void* user = compareUserData_;
        std::stable_sort(items_.begin(), items_.end(), [compare, user](const Item* x, const Item* y) {
            // x goes first only if the callback puts y after x and not also x after y. With "a >=
            // b" as the callback, 3 goes before 5, while two equal items answer true both ways and
            // so count as equal. stable_sort needs such a strict order.
            return compare(y->data, x->data, user) && !compare(x->data, y->data, user);
        });
    }
    widgetsDirty_ = true;
    // Sorting changes which items share a row or column, so its size may change too.
    if (IsVariableSize()) layoutDirty_ = true;
}

// ---- Clipping -------------------------------------------------------------------------------------------

bool UIScrollList::ComputeItemClip(Slot& slot)
{
    if (!HasFlag(FLAG_SMOOTH_SCROLL)) return false;
    // The visible part is given as fractions of the widget, from 0 to 1 on each axis; a widget
    // wholly inside keeps the full range.
    slot.cacheMin = math::Vec2(0.0f, 0.0f);
    slot.cacheMax = math::Vec2(1.0f, 1.0f);
    const math::Vec2 size = IsVariableSize() ? slot.widget->GetSize() : itemSize_;
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return false;
    const math::Vec2 itemMin = slot.widget->GetScreenPosition();
    const math::Vec2 itemMax = itemMin + size;
    const math::Vec2 listMin = screenPos_;
    const math::Vec2 listMax = screenPos_ + size_;
    bool clipped = false;
    if (listMin.x - itemMin.x > kScrollListEpsilon) {
        slot.cacheMin.x = std::clamp((listMin.x - itemMin.x) / size.x, 0.0f, 1.0f);
        clipped = true;
    }
    if (itemMax.x - listMax.x > kScrollListEpsilon) {
        slot.cacheMax.x = std::clamp((listMax.x - itemMin.x) / size.x, 0.0f, 1.0f);
        clipped = true;
    }
    if (listMin.y - itemMin.y > kScrollListEpsilon) {
        // The share cut off at the top: a cell 50 high that starts 15 above the list gives 15 / 50
        // = 0.3.
        slot.cacheMin.y = std::clamp((listMin.y - itemMin.y) / size.y, 0.0f, 1.0f);
        clipped = true;
    }
    if (itemMax.y - listMax.y > kScrollListEpsilon) {
        // The share up to which the cell is seen: in a list 200 high, a cell 50 high that starts
        // at 180 gives 20 / 50 = 0.4.
        slot.cacheMax.y = std::clamp((listMax.y - itemMin.y) / size.y, 0.0f, 1.0f);
        clipped = true;
    }
    return clipped;
}

void UIScrollList::UpdateClipping()
{
    for (Slot* slot : pool_) {
        UIWidget* widget = slot->widget;
        if (!slot->inUse) {
            // An unbound slot loses its cache drawing here, so it does not carry an old clip over
            // to its next item.
            widget->SetDrawFromCache(false);
            continue;
        }
        const bool on = ComputeItemClip(*slot);
        // Only cells cut by an edge are drawn from the cache; a cell wholly inside the list is
        // drawn directly and needs no rectangle.
        widget->SetDrawFromCache(on);
        if (on) widget->SetCacheRect(slot->cacheMin, slot->cacheMax);
    }
}

}  // namespace ui
