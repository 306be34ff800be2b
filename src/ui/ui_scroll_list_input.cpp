// Scroll list movement: the scroll position, the command queue, the controls, the wheel and
// the pointer over the item widgets.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "platform/keyboard.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_slider.h"
#include "ui/ui_touch_scroll.h"

namespace ui {

namespace {

using Alive = std::shared_ptr<const bool>;

constexpr float kScrollInputEpsilon = 0.00001f;

// Into [0, 1]: above 1 loses its whole part, below 0 gains the ceiling of its magnitude.
float ScrollWrapFraction(float value)
{
    // Exactly 1 stays 1, so a list at its end is not thrown back to its start. 1.25 gives 0.25,
    // -0.25 gives -0.25 + 1 = 0.75, and 2.0 gives 0.
    if (value > 1.0f) return value - std::floor(value);
    if (value < 0.0f) return value + std::ceil(-value);
    return value;
}

// Whole cells in a length; a count within the tolerance below a whole number counts as it.
float ScrollBarCells(float length, float pitch)
{
    // A pitch of about zero would make the division meaningless, so it counts as no cells.
    if (std::fabs(pitch) <= kScrollInputEpsilon) return 0.0f;
    const float r = length / pitch;
    // Written as a negated test so that NaN also ends here, together with zero and negative
    // lengths.
    if (!(r > 0.0f)) return 0.0f;
    const float up = std::ceil(r);
    // Rounding can leave 3 cells as 2.999995, which a plain truncation would turn into 2. Here the
    // gap of 0.000005 to the ceiling is inside the tolerance and gives 3, while 2.5 still gives 2.
    return up - r < kScrollInputEpsilon ? up : std::trunc(r);
}

// Index into [0, count). The remainder takes the sign of the value in C++, so a negative one gets
// count added: -1 of 5 gives -1, then 4. A count of zero or less gives 0 and avoids the division
// by zero.
int32_t ScrollWrapCount(int64_t value, int64_t count)
{
    if (count <= 0) return 0;
    const int64_t m = value % count;
    return static_cast<int32_t>(m < 0 ? m + count : m);
}

}  // namespace

// ---- Position and commands ------------------------------------------------------------------------

math::Vec2 UIScrollList::GetScrollOffset() const
{
    math::Vec2 offset(scrollPos_.x * scrollRange_.x, scrollPos_.y * scrollRange_.y);
    // With a touch scroller the position may lie below 0 while the content is pulled past its
    // start, and that offset is passed on. Without one a negative offset is cut to zero.
    if (!controls_[CONTROL_TOUCH_SCROLL]) {
        offset.x = std::max(offset.x, 0.0f);
        offset.y = std::max(offset.y, 0.0f);
    }
    return offset;
}

void UIScrollList::ClearCommands()
{
    commands_.clear();
}

// Stores just the step. ResolveCommand turns it into a target when it reaches the front of the
// queue, counted from the first visible cell at that moment, so steps can be queued before the
// earlier ones have finished. The smooth-scroll flag, by contrast, is read now and stays with the
// command.
void UIScrollList::QueueStep(int32_t columnStep, int32_t rowStep, bool fromAutoscroll, bool emptyQueue)
{
    if (emptyQueue) ClearCommands();
    ScrollCommand command;
    command.columnStep = columnStep;
    command.rowStep = rowStep;
    command.immediate = !HasFlag(FLAG_SMOOTH_SCROLL);
    command.fromAutoscroll = fromAutoscroll;
    commands_.push_back(command);
}

// A direction component of about zero leaves the choice to ResolveCommand, which heads straight
// for the target. A caller passes 1 or -1 to force a way round, as ScrollToItem does for cyclic
// lists. Without append, everything still waiting is dropped.
void UIScrollList::ScrollToOffset(const math::Vec2& offset, bool append, bool immediate, float directionX, float directionY)
{
    if (layoutDirty_) UpdateGrid();
    if (!append) ClearCommands();
    ScrollCommand command;
    command.targetOffset = offset;
    command.direction = math::Vec2(directionX, directionY);
    command.immediate = immediate || !HasFlag(FLAG_SMOOTH_SCROLL);
    commands_.push_back(command);
}

// Scrolls as little as needed to bring the item into view, axis by axis, and replaces the queued
// commands. An immediate call skips that search and puts the item's own cell first.
void UIScrollList::ScrollToItem(int32_t index, bool immediate)
{
    if (!ItemAt(index)) return;
    const Cell cell = IndexToCell(index);
    const Cell first = GetFirstVisibleCell();
    // Last column counted as visible, without the extra ones. With first 2, 5 visible and 1 extra
    // this is 2 + 5 - 1 - 1 = 5. It is at least the first column, so the span below is not
    // negative.
    const int32_t lastColumn =
        std::max(first.column, first.column + static_cast<int32_t>(visColumns_) - static_cast<int32_t>(extraColumns_) - 1);
    const int32_t lastRow = std::max(first.row, first.row + static_cast<int32_t>(visRows_) - static_cast<int32_t>(extraRows_) - 1);
    Cell target = cell;
    math::Vec2 direction;
    if (!immediate) {
        auto axis = [&](int32_t at, int32_t from, int32_t to, uint32_t count, float& dir) {
            if (at >= from && at <= to) return from;
            // An item before the window becomes the first visible cell, one behind it the last.
            // With the window 2 to 5, item 9 gives 9 - 3 = 6, so the new window is 6 to 9.
            if (!IsCyclic() || count == 0) return at < from ? at : at - (to - from);
            // Cyclic: the shorter way round; forward makes the item the last visible one.
            const int32_t forward = ScrollWrapCount(int64_t{at} - to, count);
            const int32_t backward = ScrollWrapCount(int64_t{from} - at, count);
            // With 10 cells and the window 2 to 5, item 8 is 3 ahead and 4 back, so the list goes
            // forward to first cell 5. Item 9 is 4 ahead and 3 back, so it goes backward and
            // becomes the first cell itself. The direction must be stored, because the target
            // alone does not tell which way round was meant.
            if (forward <= backward) {
                dir = 1.0f;
                return ScrollWrapCount(int64_t{at} - (to - from), count);
            }
            dir = -1.0f;
            return at;
        };
        target.column = axis(cell.column, first.column, lastColumn, columns_, direction.x);
        target.row = axis(cell.row, first.row, lastRow, rows_, direction.y);
    }
    const int32_t targetIndex = IsCyclic() ? WrapCellToIndex(target.column, target.row) : CellToIndex(target.column, target.row);
    ScrollToOffset(GetCellPosition(targetIndex), false, immediate, direction.x, direction.y);
}

// Chooses the cell to rest on after a fling. It starts at the first slot's cell, moves on by one
// where cacheMin exceeds 0.5, then by one more along the fling on an axis the list scrolls.
// Without a usable first slot nothing is queued.
void UIScrollList::SnapToNearestItem(const math::Vec2& direction)
{
    Slot* slot = firstSlot_;
    if (pool_.empty() || !slot || !slot->inUse || !slot->item) return;
    Cell cell = IndexToCell(slot->index);
    if (slot->cacheMin.x > 0.5f) ++cell.column;
    if (HasFlag(FLAG_SCROLL_HORZ)) {
        if (direction.x > kScrollInputEpsilon) ++cell.column;
        else if (direction.x < -kScrollInputEpsilon) --cell.column;
    }
    if (slot->cacheMin.y > 0.5f) ++cell.row;
    if (HasFlag(FLAG_SCROLL_VERT)) {
        if (direction.y > kScrollInputEpsilon) ++cell.row;
        else if (direction.y < -kScrollInputEpsilon) --cell.row;
    }
    // The steps above can leave the grid, so the cell is wrapped in a cyclic list and clamped in
    // others before it is used as an index.
    const int32_t index = IsCyclic() ? WrapCellToIndex(cell.column, cell.row) : ClampCellToIndex(cell.column, cell.row);
    if (!ItemAt(index)) return;
    // The chosen cell itself is the target: a cell already in view would otherwise leave the
    // list where the fling stopped.
    const Cell target = IndexToCell(index);
    const int32_t targetIndex = IsCyclic() ? WrapCellToIndex(target.column, target.row) : CellToIndex(target.column, target.row);
    ScrollToOffset(GetCellPosition(targetIndex) - border_, false, false, 0.0f, 0.0f);
}

// The four single steps append to the queue, so quick repeated calls are carried out one after
// another instead of replacing each other. The wheel does the opposite and empties the queue.
void UIScrollList::ScrollNextRow()
{
    QueueStep(0, 1, false, false);
}

void UIScrollList::ScrollPrevRow()
{
    QueueStep(0, -1, false, false);
}

void UIScrollList::ScrollNextColumn()
{
    QueueStep(1, 0, false, false);
}

void UIScrollList::ScrollPrevColumn()
{
    QueueStep(-1, 0, false, false);
}

// Turns a command into what UpdateScroll works with: a target fraction in [0, 1] and a direction
// per axis. It runs when the command is at the front, so it uses the ranges and the first visible
// cell of that moment.
void UIScrollList::ResolveCommand(ScrollCommand& command)
{
    // The current position is the default target. With an empty pool the command keeps it, so
    // UpdateScroll finds it reached at once and removes it.
    command.targetFraction = scrollPos_;
    if (pool_.empty()) return;
    const bool isStep = command.columnStep != 0 || command.rowStep != 0;
    if (isStep) {
        const Cell first = GetFirstVisibleCell();
        // Widened to 64 bits so that a large step added to the cell cannot overflow before it is
        // wrapped or clamped.
        const int64_t column = int64_t{first.column} + command.columnStep;
        const int64_t row = int64_t{first.row} + command.rowStep;
        // Taken before the clamp below, which would hide that the step went past the last cell.
        const bool pastEndX = column > int64_t{columns_} - 1;
        const bool pastEndY = row > int64_t{rows_} - 1;
        int32_t index = -1;
        if (IsCyclic()) {
            index = WrapCellToIndex(ScrollWrapCount(column, std::max<int64_t>(columns_, 1)),
                                    ScrollWrapCount(row, std::max<int64_t>(rows_, 1)));
        } else {
            index = CellToIndex(static_cast<int32_t>(std::clamp<int64_t>(column, 0, std::max<int64_t>(int64_t{columns_} - 1, 0))),
                                static_cast<int32_t>(std::clamp<int64_t>(row, 0, std::max<int64_t>(int64_t{rows_} - 1, 0))));
        }
        command.direction.x = command.columnStep < 0 ? -1.0f : 1.0f;
        command.direction.y = command.rowStep < 0 ? -1.0f : 1.0f;
        command.targetOffset = ItemAt(index) ? GetCellPosition(index) - border_ : math::Vec2(0.0f, 0.0f);
        if (!IsCyclic()) {
            // A forward step past the last cell goes to the very end of the range instead of to
            // the start of the last cell. With 5 rows and first row 4, one step asks for row 5,
            // which is above 4, so the target is the full vertical range.
            if (pastEndX && command.columnStep >= 1) command.targetOffset.x = scrollRange_.x;
            if (pastEndY && command.rowStep >= 1) command.targetOffset.y = scrollRange_.y;
        }
        // An axis the step does not move heads for its own target, which may lie either way.
        if (command.columnStep == 0) command.direction.x = 0.0f;
        if (command.rowStep == 0) command.direction.y = 0.0f;
    } else {
        // Offset commands keep the offset they were given.
    }
    // Fills in a direction that is still about zero: forward if the target fraction lies above the
    // position, otherwise backward. An axis without range gets forward, which has no effect
    // because its target is its own position.
    auto decide = [&](float& direction, float offset, float range, float position) {
        if (std::fabs(direction) >= kScrollInputEpsilon) return;
        if (range > 0.0f) direction = offset / range > position ? 1.0f : -1.0f;
        else direction = 1.0f;
    };
    decide(command.direction.x, command.targetOffset.x, scrollRange_.x, scrollPos_.x);
    decide(command.direction.y, command.targetOffset.y, scrollRange_.y, scrollPos_.y);
    // Without a range an offset has no fraction, so the axis stays where it is. The clamp holds
    // back targets outside the content, such as the negative offset left after subtracting the
    // border.
    auto fraction = [](float offset, float range, float position) {
        const float value = range > 0.0f ? offset / range : position;
        return std::clamp(value, 0.0f, 1.0f);
    };
    command.targetFraction.x = fraction(command.targetOffset.x, scrollRange_.x, scrollPos_.x);
    command.targetFraction.y = fraction(command.targetOffset.y, scrollRange_.y, scrollPos_.y);
    command.resolved = true;
}

// Moves the list by one frame and tells whether the position changed. With an empty queue the bars
// and the touch scroller lead and the list follows; with commands waiting, the list leads and both
// are set to its position. Autoscroll and the state of the controls come after that.
bool UIScrollList::UpdateScroll(float dt)
{
    // Taken before the clamp, so a position that the clamp pulls back also counts as a change.
    const math::Vec2 remembered = scrollPos_;
    scrollPos_.x = std::clamp(scrollPos_.x, 0.0f, 1.0f);
    scrollPos_.y = std::clamp(scrollPos_.y, 0.0f, 1.0f);
    UISliderBase* vertBar = Bar(CONTROL_VERT_BAR);
    UISliderBase* horzBar = Bar(CONTROL_HORZ_BAR);
    UITouchScroll* scroller = GetTouchScroll();
    bool fromAutoscroll = false;

    if (commands_.empty()) {
        bool barMoved = false;
        // Without smooth scrolling a bar moves the list by whole cells.
        auto followBar = [&](UISliderBase* bar, float& position, float range, float pitch) {
            const float value = bar->GetValue(false);
            if (std::fabs(value - position) <= kScrollInputEpsilon) return;
            position = value;
            if (!HasFlag(FLAG_SMOOTH_SCROLL)) {
                if (std::fabs(range) <= kScrollInputEpsilon) {
                    position = 0.0f;
                } else {
                    // The value is cut down to whole cells. A bar at 0.5 with range 250 and pitch
                    // 100 gives offset 125, which is 1 cell, so the position becomes 100 / 250 =
                    // 0.4.
                    position = ScrollBarCells(value * range, pitch) * pitch / range;
                }
            }
            widgetsDirty_ = true;
            barMoved = true;
        };
        if (vertBar && HasFlag(FLAG_SCROLL_VERT)) followBar(vertBar, scrollPos_.y, scrollRange_.y, itemSize_.y + spacing_.y);
        if (horzBar && HasFlag(FLAG_SCROLL_HORZ)) followBar(horzBar, scrollPos_.x, scrollRange_.x, itemSize_.x + spacing_.x);
        if (scroller) {
            // The scroller must learn of the bar's move before its fraction is read below.
            // Otherwise its older fraction would differ from the new position and undo the move.
            if (barMoved) scroller->SyncFromContent(scrollPos_);
            const math::Vec2 fraction = scroller->GetContentFraction();
            if (HasFlag(FLAG_SCROLL_HORZ) && std::fabs(fraction.x - scrollPos_.x) > kScrollInputEpsilon) {
                scrollPos_.x = fraction.x;
                widgetsDirty_ = true;
                // The bar is brought along, since followBar would otherwise see its old value as a
                // user's move in the next call and pull the list back.
                if (horzBar) horzBar->SetValue(fraction.x);
            }
            if (HasFlag(FLAG_SCROLL_VERT) && std::fabs(fraction.y - scrollPos_.y) > kScrollInputEpsilon) {
                scrollPos_.y = fraction.y;
                widgetsDirty_ = true;
                if (vertBar) vertBar->SetValue(fraction.y);
            }
        }
    } else {
        // Speed is given in offset units and turned into fractions of the range: 300 over a range
        // of 1200 is 0.25 per second, or 0.025 for a frame of 0.1 seconds. Both axes thus move at
        // the same speed on screen, whatever their ranges.
        const float speedX = scrollRange_.x > 0.0f ? scrollSpeed_ / scrollRange_.x : kScrollInputEpsilon;
        const float speedY = scrollRange_.y > 0.0f ? scrollSpeed_ / scrollRange_.y : kScrollInputEpsilon;
        // Immediate commands are worked off together in one call. The first smooth one gets a
        // single step and ends the loop, and stays at the front until it arrives.
        while (!commands_.empty()) {
            ScrollCommand& command = commands_.front();
            if (!command.resolved) ResolveCommand(command);
            fromAutoscroll = command.fromAutoscroll;
            // Copied, because the command is gone after pop_front and the end of the loop still
            // needs the value.
            const bool immediate = command.immediate;
            auto advance = [&](float position, float target, float direction, float speed) {
                const float step = speed * dt;
                float next = direction >= 0.0f ? position + step : position - step;
                if (IsCyclic()) next = ScrollWrapFraction(next);
                // The target is crossed if it lies between the old and the new position and the
                // new one is on its far side. The second test matters after a cyclic wrap: from
                // 0.99 a step of 0.025 lands on 0.015, and a target of 0.5 lies between the two
                // without having been reached.
                const bool crossed = (position - target) * (next - target) <= 0.0f &&
                                     (direction >= 0.0f ? next >= target : next <= target);
                // A target closer than one step also counts as reached, even if the wrap jumped
                // over it: from 0.99 with target 1 the next position is 0.015, but the gap of 0.01
                // is below the step of 0.025.
                const bool arrived = crossed || std::fabs(position - target) < step;
                return std::make_pair(arrived || immediate ? target : next, arrived);
            };
            const auto [x, arrivedX] = advance(scrollPos_.x, command.targetFraction.x, command.direction.x, speedX);
            const auto [y, arrivedY] = advance(scrollPos_.y, command.targetFraction.y, command.direction.y, speedY);
            scrollPos_ = math::Vec2(x, y);
            // A smooth command stays until both axes have arrived. The one that is done earlier
            // sits on its target and is found arrived again in each later call.
            if ((arrivedX && arrivedY) || immediate) commands_.pop_front();
            if (horzBar) horzBar->SetValue(scrollPos_.x);
            if (vertBar) vertBar->SetValue(scrollPos_.y);
            if (scroller) scroller->SyncFromContent(scrollPos_);
            widgetsDirty_ = true;
            if (!immediate || commands_.empty()) break;
        }
    }

    if (autoscrollTime_ > 0.0f) {
        // The wait runs while the list is at rest or moved by autoscroll itself. Other movement
        // sets it back to the full duration, so autoscroll does not cut in on the user.
        if (!widgetsDirty_ || fromAutoscroll) autoscrollTimer_.Tick(dt);
        else autoscrollTimer_.remaining = autoscrollTimer_.duration;
        if (!widgetsDirty_ && autoscrollTimer_.remaining < 0.0f) {
            autoscrollTimer_.remaining = autoscrollTimer_.duration;
            // The step is queued after the commands were handled, so it starts moving in the next
            // call. A list that scrolls both ways advances by rows.
            if (HasFlag(FLAG_SCROLL_VERT)) QueueStep(0, 1, true, false);
            else if (HasFlag(FLAG_SCROLL_HORZ)) QueueStep(1, 0, true, false);
        }
    }

    // With a touch scroller on a list that is not cyclic neither branch applies: the fraction may
    // stay outside [0, 1] so that the content can be pulled past its ends.
    if (!scroller) {
        scrollPos_.x = std::clamp(scrollPos_.x, 0.0f, 1.0f);
        scrollPos_.y = std::clamp(scrollPos_.y, 0.0f, 1.0f);
    } else if (IsCyclic()) {
        scrollPos_.x = ScrollWrapFraction(scrollPos_.x);
        scrollPos_.y = ScrollWrapFraction(scrollPos_.y);
    }

    if (HasFlag(FLAG_HIDE_CONTROLS) || HasFlag(FLAG_DISABLE_CONTROLS)) {
        const bool rangeY = scrollRange_.y > kScrollInputEpsilon;
        const bool rangeX = scrollRange_.x > kScrollInputEpsilon;
        // Bars need something to scroll; the previous and next controls also need room left in
        // their direction. At position 0 the previous ones are off, at 1 the next ones.
        SetControlState(controls_[CONTROL_VERT_BAR], rangeY);
        SetControlState(controls_[CONTROL_VERT_PREV], rangeY && scrollPos_.y > kScrollInputEpsilon);
        SetControlState(controls_[CONTROL_VERT_NEXT], rangeY && scrollPos_.y < 1.0f - kScrollInputEpsilon);
        SetControlState(controls_[CONTROL_HORZ_BAR], rangeX);
        SetControlState(controls_[CONTROL_HORZ_PREV], rangeX && scrollPos_.x > kScrollInputEpsilon);
        SetControlState(controls_[CONTROL_HORZ_NEXT], rangeX && scrollPos_.x < 1.0f - kScrollInputEpsilon);
    }
    return !math::Vec2Equals(remembered, scrollPos_);
}

// Hiding wins if both flags are set, since that branch returns first. Each setter is called only
// on a change.
void UIScrollList::SetControlState(UIWidget* control, bool ableToAct)
{
    if (!control) return;
    if (HasFlag(FLAG_HIDE_CONTROLS)) {
        if (control->IsVisible() != ableToAct) control->SetVisible(ableToAct);
        return;
    }
    if (!HasFlag(FLAG_DISABLE_CONTROLS)) return;
    const UIWidget* parent = control->GetParent();
    // The parents count too: a control under a hidden or inactive parent is not acting, even if
    // its own flags say so.
    const bool acting = control->IsActive() && control->IsVisible() && (!parent || parent->IsActiveAndVisibleInTree());
    if (acting != ableToAct) control->SetActive(ableToAct);
}

// ---- Selection --------------------------------------------------------------------------------------

void UIScrollList::SelectItem(Item* item, int32_t index)
{
    // An item callback may destroy the list. The shared flag outlives it and is checked after a
    // callback before a member is touched again; the other handlers follow the same rule.
    const Alive alive = GetAliveFlag();
    if (selected_ && selected_ != item) {
        Item* previous = selected_;
        const Slot* slot = FindSlotOf(previous);
        CallItemCallback(ITEM_UNPRESS, previous, slot ? slot->widget : nullptr);
        if (!*alive) return;
    }
    // The previous item has been told of its release by now. Selecting the same item again skips
    // that release but still runs the select callback, and a null item just clears the selection.
    selected_ = item;
    if (!item) return;
    // An index out of range or without a callback function falls back to the general select
    // callback, so a list that sets just that one also reacts to left and right clicks.
    if (index < 0 || index >= ITEM_CALLBACK_COUNT || index == ITEM_SELECT || !callbacks_[static_cast<size_t>(index)].function) {
        index = ITEM_SELECT;
    }
    const Slot* slot = FindSlotOf(item);
    CallItemCallback(index, item, slot ? slot->widget : nullptr);
}

// An unknown key selects null, which releases the current item and leaves nothing selected.
void UIScrollList::SelectItemByKey(ItemData data, int32_t index)
{
    auto it = itemByData_.find(data);
    SelectItem(it == itemByData_.end() ? nullptr : it->second, index);
}

// Tells a tap from a drag by comparing squared distances, which saves the root. Without a touch
// scroller a drag does not scroll, so any distance passes.
bool UIScrollList::IsWithinTapDistance(const math::Vec2& point) const
{
    if (!controls_[CONTROL_TOUCH_SCROLL]) return true;
    const math::Vec2 d = point - pressPos_;
    return d.Dot(d) <= kTapDistanceSquared;
}

// Returns the first hit in pool order. Widgets that are hidden or inactive, themselves or through
// a parent, are passed over.
UIScrollList::Slot* UIScrollList::FindSlotAt(const math::Vec2& point) const
{
    for (Slot* slot : pool_) {
        if (!slot->inUse || !slot->item) continue;
        UIWidget* widget = slot->widget;
        if (!widget->IsActive() || !widget->IsVisible()) continue;
        const UIWidget* parent = widget->GetParent();
        if (parent && !parent->IsActiveAndVisibleInTree()) continue;
        if (widget->HitTest(point)) return slot;
    }
    return nullptr;
}

void UIScrollList::OnItemUnpressed(Item* item)
{
    if (!item || !HasFlag(FLAG_SELECT_ON_MOUSE_DOWN)) return;
    const Slot* slot = FindSlotOf(item);
    CallItemCallback(ITEM_UNPRESS, item, slot ? slot->widget : nullptr);
}

void UIScrollList::OnItemDraggedOut(Item* item)
{
    const Slot* slot = FindSlotOf(item);
    if (item && slot) {
        const Alive alive = GetAliveFlag();
        CallItemCallback(ITEM_DRAG_OUT, item, slot->widget);
        if (!*alive) return;
    }
    // A list that handles drag-out takes the gesture over, so the touch scroller must stop moving
    // the content along with it.
    if (callbacks_[ITEM_DRAG_OUT].function) {
        if (UITouchScroll* scroller = GetTouchScroll()) scroller->Stop();
    }
}

// ---- Pointer and wheel ----------------------------------------------------------------------------------

bool UIScrollList::OnMousePress(const math::Vec2& point, int32_t button)
{
    const Alive alive = GetAliveFlag();
    const bool taken = UIWidget::OnMousePress(point, button);
    // After destruction no member may be read, so the event is reported as taken.
    if (!*alive) return true;
    if (taken && HasFlag(FLAG_CHILDREN_BLOCK)) return true;
    if (!active_ || !visible_ || !HitTest(point)) return taken;
    Slot* slot = FindSlotAt(point);
    if (!slot) return taken;
    pressed_ = true;
    // Slot and item are both kept, because a slot can be given another item before the release.
    // OnMouseUp compares slots, OnMouseMove compares items.
    pressedItem_ = slot->item;
    pressedSlot_ = slot;
    pressPos_ = point;
    if (HasFlag(FLAG_SELECT_ON_MOUSE_DOWN)) {
        int32_t index = button == 1 ? ITEM_SELECT_RIGHT : ITEM_SELECT_LEFT;
        if (!callbacks_[static_cast<size_t>(index)].function) index = ITEM_SELECT;
        CallItemCallback(index, slot->item, slot->widget);
        if (!*alive) return true;
    }
    return taken;
}

bool UIScrollList::OnMouseUp(const math::Vec2& point, int32_t button)
{
    const Alive alive = GetAliveFlag();
    const bool hit = HitTest(point);
    bool result = false;
    // The children hear of a release over the list only, but the code below runs for one outside
    // as well, so a press does not stay open.
    if (hit) {
        result = UIWidget::OnMouseUp(point, button);
        if (!*alive) return true;
    }
    pressed_ = false;
    if (!(HasFlag(FLAG_CHILDREN_BLOCK) && result)) {
        if (pressedSlot_ && HasFlag(FLAG_SELECT_ON_MOUSE_DOWN)) {
            // The slot may have been freed or refilled since the press, so its present item is
            // looked up and checked against the list before its callback runs.
            Item* item = pressedSlot_->inUse ? pressedSlot_->item : nullptr;
            if (ContainsItem(item)) {
                const Slot* slot = FindSlotOf(item);
                CallItemCallback(ITEM_UNPRESS, item, slot ? slot->widget : nullptr);
                if (!*alive) return true;
            } else {
                widgetsDirty_ = true;
            }
        } else if (!HasFlag(FLAG_SELECT_ON_MOUSE_DOWN) && hit && active_ && visible_) {
            Slot* slot = FindSlotAt(point);
            // Selection on release needs the same slot as the press and a short way between the
            // two points, so that the end of a scroll drag selects nothing.
            if (slot && slot == pressedSlot_ && slot->item && IsWithinTapDistance(point)) {
                SelectItem(slot->item, button == 1 ? ITEM_SELECT_RIGHT : ITEM_SELECT_LEFT);
                if (!*alive) return true;
            }
        }
    }
    pressedSlot_ = nullptr;
    return result;
}

bool UIScrollList::OnMouseMove(const math::Vec2& previous, const math::Vec2& point)
{
    const Alive alive = GetAliveFlag();
    const bool taken = UIWidget::OnMouseMove(previous, point);
    if (!*alive) return true;
    if (taken && HasFlag(FLAG_CHILDREN_BLOCK)) return true;
    if (Slot* slot = FindSlotAt(point)) {
        if (slot->item != pressedItem_) {
            // Only an item that was really pressed is let go; hovering alone presses nothing.
            const bool wasPressed = pressed_;
            Item* previousItem = pressedItem_;
            pressed_ = false;
            pressedItem_ = slot->item;
            if (wasPressed) {
                OnItemUnpressed(previousItem);
                if (!*alive) return true;
            }
        }
    }
    if (pressed_ && !HitTest(point)) {
        // Cleared before the callback, so one press reports a drag-out at most once.
        pressed_ = false;
        OnItemDraggedOut(pressedItem_);
        if (!*alive) return true;
    }
    return taken;
}

bool UIScrollList::OnMouseWheel(float delta, const math::Vec2& point)
{
    const Alive alive = GetAliveFlag();
    const bool taken = UIWidget::OnMouseWheel(delta, point);
    if (!*alive) return true;
    if (!IsActiveAndVisibleInTree() || !HasFlag(FLAG_USE_MOUSE_WHEEL) || delta == 0.0f) return taken;
    // Only the sign of the delta counts: with wheelStep_ 3, a negative delta moves 3 cells forward
    // and a positive one 3 back, however large it is.
    const int32_t step = delta < 0.0f ? wheelStep_ : -wheelStep_;
    // A list that scrolls both ways uses the wheel for rows, and for columns while Ctrl is held.
    // Emptying the queue keeps fast wheel turns from piling up movement that runs on afterwards.
    const bool horz = HasFlag(FLAG_SCROLL_HORZ) && (!HasFlag(FLAG_SCROLL_VERT) || input::IsCtrlDown());
    if (horz) QueueStep(step, 0, false, true);
    else if (HasFlag(FLAG_SCROLL_VERT)) QueueStep(0, step, false, true);
    return taken;
}

}  // namespace ui
