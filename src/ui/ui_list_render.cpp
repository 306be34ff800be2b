// The list widget's drawing, hit tests, bar synchronisation and selection by mouse.
#include <algorithm>
#include <cmath>

#include "audio/base_audio.h"
#include "core/profiler.h"
#include "core/timer.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "ui/ui_list.h"
#include "ui/ui_slider.h"

namespace ui {

namespace {

// Draws the rows that fit the widget, finds the row or cell under a point, and turns mouse and
// slider input into hover, selection and scroll position. Drawing, hit tests and visible counts
// first call Layout(false), since they read the widths, heights and line counts it leaves behind.
// Render and HitTestRow both walk lines from firstLine_, so spacing or line height changed in one
// must be changed in the other. Update exchanges positions with the bars: the first
// synchronisation after a lookup writes the list's position to a bar, and later ones read it back
// into firstLine_ and firstColumn_. Mouse handlers run the widget base first and go on if the
// widget still exists.
constexpr float kListEdgeEpsilon = 0.00001f;

// Adds the seconds since start to a profiling group when it goes out of scope.
class ListProfileScope {
public:
    // Keeps the pointer and not a copy of the text, so the group name must outlive the scope; the
    // callers here pass string literals.
    explicit ListProfileScope(const char* group) : group_(group), start_(util::Timer::GetSeconds()) {}
    // Running in the destructor covers the early returns of Render and Update too. The profiler's
    // enabled state is read here, at the end, so the start time is taken even when profiling is
    // off.
    ~ListProfileScope()
    {
        util::Profiler& profiler = util::Profiler::GetInstance();
        if (profiler.IsEnabled()) profiler.AddTime(group_, static_cast<float>(util::Timer::GetSeconds() - start_));
    }
    ListProfileScope(const ListProfileScope&) = delete;
    ListProfileScope& operator=(const ListProfileScope&) = delete;

private:
    const char* group_;
    // Kept in double so that the subtraction happens before narrowing to float; a large clock
    // value in float would lose the short difference.
    double start_;
};

// All four edges count as inside. A point on the border shared by two touching boxes therefore
// matches both, and the caller's search order decides.
bool ListPointInside(const math::Vec2& point, const math::Vec2& origin, const math::Vec2& size)
{
    return point.x >= origin.x && point.y >= origin.y && point.x <= origin.x + size.x && point.y <= origin.y + size.y;
}

}  // namespace

// ---- Drawing ------------------------------------------------------------------------------------

void UIListWidget::DrawItem(UIListItem& item, const math::Vec2& position, const math::Vec2& size, int32_t line,
                            int32_t column)
{
    (void)line;
    if (itemBefore_) itemBefore_(&item, position, size, this, itemUser_);

    // FLAG_DISABLE_TEXT hides text in a grid and has no effect in a table.
    const bool textShown = !item.text.empty() && !(listType_ == LIST_GRID && HasFlag(FLAG_DISABLE_TEXT));
    // A null font switches off all text work below, including the state background, and makes the
    // line height fh zero so the image reserves no room for text.
    Font* font = textShown ? item.textField.GetFont() : nullptr;
    const float fh = font ? font->GetHeightNormalised() : 0.0f;
    // A column out of range falls back to the first column's alignment, so columns_ must hold at
    // least one entry.
    const Column& record =
        column >= 0 && static_cast<size_t>(column) < columns_.size() ? columns_[static_cast<size_t>(column)] : columns_[0];
    const math::Vec2 border = item.textField.GetBorder();

    const bool hasImage = SpriteShows(item.image);
    math::Vec2 imagePos = position;
    math::Vec2 imageSize{0.0f, 0.0f};
    if (hasImage) {
        item.image.GetSize(imageSize, 1.0f);
        // Reserves one text line above the image for TEXT_TOP or below it for TEXT_BOTTOM. With
        // text at the side, or no font, both offsets are zero.
        const float topOffset = textAlignType_ == TEXT_TOP ? fh : 0.0f;
        const float bottomOffset = textAlignType_ == TEXT_BOTTOM ? fh : 0.0f;
        if (record.hAlign == UITextField::kJustLeft) {
            imagePos.x = position.x;
        } else if (record.hAlign == UITextField::kJustRight) {
            imagePos.x = position.x + size.x - imageSize.x;
        } else {
            imagePos.x = position.x + (size.x - imageSize.x) * 0.5f;
            if (font) {
                // Shifts a centred image by half the text width plus one border, so image and text
                // are centred as a pair. With an item 1.0 wide, an image of 0.2, text of 0.3 and a
                // border of 0.05, the image alone would start at 0.4; h is 0.2, so TEXT_RIGHT
                // starts it at 0.2 and the text box at 0.4. The pair then ends at 0.8, leaving 0.2
                // on each side.
                const float h = item.textField.GetTextSize().x * 0.5f + border.x;
                if (textAlignType_ == TEXT_LEFT) imagePos.x += h;
                if (textAlignType_ == TEXT_RIGHT) imagePos.x -= h;
            }
        }
        if (record.vAlign == UITextField::kJustTop) {
            imagePos.y = position.y + topOffset;
        } else if (record.vAlign == UITextField::kJustBottom) {
            imagePos.y = position.y + size.y - imageSize.y - bottomOffset;
        } else {
            imagePos.y = position.y + topOffset + (size.y - imageSize.y - bottomOffset) * 0.5f;
        }
        DrawSprite(item.image, imagePos, imageSize, 0.0f, 1.0f, colour_);
        item.image.Render();
    }

    if (font) {
        UITextField& field = item.textField;
        field.SetColor(item.textColour);
        // Without an image the text box is the whole item and the field keeps the justification it
        // already has.
        math::Vec2 boxPos = position;
        math::Vec2 boxSize = size;
        if (hasImage) {
            switch (textAlignType_) {
            case TEXT_RIGHT:
                boxPos = {imagePos.x + imageSize.x, position.y};
                // The lower limit of 0.01 keeps the box width positive when the image reaches or
                // passes the item's right edge.
                boxSize = {std::max(position.x + size.x - boxPos.x, 0.01f), std::max(size.y, fh)};
                field.SetVJust("center");
                field.SetHJust("left");
                break;
            case TEXT_LEFT:
                boxSize = {std::max(imagePos.x - position.x, 0.01f), std::max(size.y, fh)};
                field.SetVJust("center");
                field.SetHJust("right");
                break;
            case TEXT_TOP:
                // The box spans from the item's top to the image, but is at least one text line
                // high; bottom justification sets the text directly against the image.
                boxSize = {size.x, std::max(imagePos.y - position.y, fh)};
                field.SetHJust("center");
                field.SetVJust("bottom");
                break;
            default:
                boxPos = {position.x, position.y + imageSize.y};
                boxSize = {size.x, fh};
                // Sets the vertical justification alone; the field's horizontal one stays as it
                // was.
                field.SetVJust("top");
                break;
            }
        }
        // Area and layout must be brought up to date before the background below reads the text's
        // position and size, or it would be placed from the previous layout.
        field.SetArea(boxPos, boxSize);
        field.UpdateLayout();
        // The state's background (over, selected) marks the text itself: from where the text
        // sits, as wide as the text and its borders, as high as the item.
        UISprite& background = backgrounds_[static_cast<size_t>(item.state & 3)];
        // Drawn before the text so that it lies behind it. Text 0.3 wide with borders of 0.05 gets
        // a background 0.4 wide.
        if (SpriteShows(background)) {
            const math::Vec2 bgSize{field.GetTextSize().x + 2.0f * border.x, size.y};
            DrawSprite(background, field.GetTextPos(), bgSize, 0.0f, 1.0f, colour_);
            background.Render();
        }
        field.Render({0.0f, 0.0f}, 1.0f);
    }

    if (itemAfter_) itemAfter_(&item, position, size, this, itemUser_);
}

bool UIListWidget::Render(bool force)
{
    ListProfileScope profile("UIListWidget_Render");
    // A list that is already scrolled needs its bar even if the remaining rows fit, since the bar
    // is the way back.
    bool showHorz = firstColumn_ > 0;
    bool showVert = firstLine_ > 0;
    // Without FLAG_HIDE_CONTROLS the bars' visibility is left alone. Called on both ways out of
    // Render, so the bars are updated even when the base declines to draw.
    auto applyHideControls = [&]() {
        if (!HasFlag(FLAG_HIDE_CONTROLS)) return;
        if (horzBar_) horzBar_->SetVisible(showHorz);
        if (vertBar_) vertBar_->SetVisible(showVert);
    };
    if (!UIWidget::Render(force)) {
        applyHideControls();
        return false;
    }

    const math::Vec2 origin = screenPos_;
    const float right = origin.x + size_.x;
    const float bottom = origin.y + size_.y;
    math::Vec2 cursor = origin;
    int32_t drawn = 0;
    Layout(false);
    // Rows may have been removed since the last scroll. The limit is the row count itself, one
    // past the last index, which the lookups below treat as the end.
    firstLine_ = std::min(firstLine_, static_cast<int32_t>(rows_.size()));
    const bool table = listType_ == LIST_TABLE;

    for (int32_t j = 0;; ++j) {
        // In a table j counts lines and RowIndexForLine picks the row; in a grid j counts items
        // from firstLine_, which is then an item index.
        const int32_t r = table ? RowIndexForLine(firstLine_, j)
                                : (firstLine_ + j < static_cast<int32_t>(rows_.size()) ? firstLine_ + j : -1);
        if (r < 0) break;
        UIListRow& row = *rows_[static_cast<size_t>(r)];
        const float w = row.width;
        const float lh = LineHeightOf(row);
        if (drawn > 0 && (cursor.y <= -kListEdgeEpsilon || cursor.y >= bottom - lh + kListEdgeEpsilon)) {
            showVert = true;
            break;
        }
        // A row with three cells has columns 0 to 3, so its cell count is the highest valid first
        // column.
        firstColumn_ = std::min(firstColumn_, static_cast<int32_t>(row.cells.size()));
        // What the before hooks receive depends on the type: in a table the line's bottom right
        // corner in screen coordinates, in a grid the item's size. The after hooks get a corner in
        // both. The row reference stays in use across these calls, so hooks must not remove rows.
        const math::Vec2 extent = table ? math::Vec2(right, cursor.y + lh) : math::Vec2(w, lh);
        if (rowBefore_) rowBefore_(&row, cursor, extent, this, rowUser_);
        if (rowBeforeDelegate_) rowBeforeDelegate_(&row, cursor, extent, this);
        DrawItem(row, cursor, {w, lh}, r, firstColumn_);
        ++drawn;
        if (!table) {
            const math::Vec2 end = cursor + math::Vec2(w, lh);
            if (rowAfter_) rowAfter_(&row, cursor, end, this, rowUser_);
            if (rowAfterDelegate_) rowAfterDelegate_(&row, cursor, end, this);
            cursor.x += w + columnSpacing_;
            // Wraps to the next line when another item of this width would cross the right edge.
            if (cursor.x <= -kListEdgeEpsilon || cursor.x >= right - w + kListEdgeEpsilon) {
                showHorz = true;
                cursor.x = origin.x;
                cursor.y += rowSpacing_ + lh;
            }
            continue;
        }
        float previousWidth = w;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            UIListItem& cell = row.cells[c];
            cursor.x += columnSpacing_ + previousWidth;
            // Cells are not clipped: the first one that would cross the right edge ends the row,
            // and later cells are skipped even if narrower.
            if (cursor.x <= -kListEdgeEpsilon || cursor.x >= right - cell.width + kListEdgeEpsilon) {
                showHorz = true;
                break;
            }
            DrawItem(cell, cursor, {cell.width, lh}, r, static_cast<int32_t>(c) + 1);
            previousWidth = cell.width;
        }
        // The cell loop has moved cursor.x, so the line's start is rebuilt from the widget's left
        // edge for the after hooks.
        const math::Vec2 start{origin.x, cursor.y};
        const math::Vec2 end{right, cursor.y + lh};
        if (rowAfter_) rowAfter_(&row, start, end, this, rowUser_);
        if (rowAfterDelegate_) rowAfterDelegate_(&row, start, end, this);
        cursor.x = origin.x;
        cursor.y += rowSpacing_ + lh;
    }
    applyHideControls();
    return true;
}

// ---- Visible counts ------------------------------------------------------------------------------

int32_t UIListWidget::VisibleLineCount(int32_t first)
{
    Layout(false);
    const bool header = HasHeaderRow();
    // Rows differ in height here, so their steps are subtracted one by one. With 0.9 left after
    // the header and steps of 0.25, three lines fit and the fourth takes the rest below zero.
    if (listType_ == LIST_TABLE && HasFlag(FLAG_VARIABLE_HEIGHT) && !rows_.empty()) {
        float remaining = size_.y;
        int32_t count = 0;
        float largest = -1.0f;
        // The header keeps its line at the top: what is left counts the data lines.
        if (header) remaining -= rows_.front()->rowHeight + rowSpacing_;
        for (int32_t j = header ? 1 : 0;; ++j) {
            const int32_t r = RowIndexForLine(first, j);
            if (r < 0) break;
            const float step = rows_[static_cast<size_t>(r)]->rowHeight + rowSpacing_;
            largest = std::max(largest, step);
            remaining -= step;
            if (remaining < 0.0f) break;
            ++count;
        }
        // Guards a run that cannot use the height up (steps of nothing).
        for (int32_t guard = 0; largest > 0.0f && largest < remaining && guard < 100000; ++guard) {
            ++count;
            remaining -= largest;
        }
        return count;
    }

    float step = 0.0f;
    if (rowHeight_ > 0.0f) {
        step = rowHeight_ + rowSpacing_;
    } else {
        // With no fixed row height the data font gives the line height; without a font nothing can
        // be measured and the count is 0.
        Font* font = dataFont_.empty() ? nullptr : FontManager::GetInstance().GetFont(dataFont_);
        if (!font) return 0;
        step = font->GetHeightNormalised() + rowSpacing_;
    }
    if (std::fabs(step) <= kListEdgeEpsilon) return 0;
    // Kept within int range: a file may give any size.
    const float q = std::clamp(size_.y / step, -1.0e9f, 1.0e9f);
    // std::clamp passes NaN through, and converting NaN to an integer is undefined, so it is
    // caught before the casts.
    if (std::isnan(q)) return 0;
    // Rounds down, except that a quotient a hair below a whole number counts as that number:
    // 3.999995 gives 4, while 3.9 gives 3.
    const float ceiling = std::ceil(q);
    int32_t count = std::fabs(ceiling - q) <= kListEdgeEpsilon ? static_cast<int32_t>(ceiling) : static_cast<int32_t>(q);
    // The header's line is not a data line.
    if (header && count > 0) --count;
    return count;
}

int32_t UIListWidget::VisibleColumnCount(int32_t first)
{
    Layout(false);
    float sum = 0.0f;
    int32_t count = 0;
    for (size_t i = static_cast<size_t>(std::max(first, 0)); i < columns_.size(); ++i) {
        // Spacing is charged before each column, the first included. With a width of 1.0, spacing
        // 0.05 and columns of 0.3, the sums are 0.35, 0.70 and 1.05, so two columns count.
        sum += columnSpacing_ + columns_[i].width;
        if (size_.x < sum) break;
        ++count;
    }
    return count;
}

// ---- Hit tests -----------------------------------------------------------------------------------

UIListRow* UIListWidget::HitTestRow(const math::Vec2& point, bool includeHeader)
{
    if (!ListPointInside(point, screenPos_, size_)) return nullptr;
    Layout(false);
    const float left = screenPos_.x;
    const float top = screenPos_.y;
    const float bottom = top + size_.y;
    UIListRow* hit = nullptr;
    if (listType_ == LIST_GRID) {
        const float itemWidth = columns_[0].width;
        const auto rowCount = static_cast<int64_t>(rows_.size());
        for (int32_t t = 0; t < lineCount_ && !hit; ++t) {
            for (int32_t c = 0; c < columnCount_; ++c) {
                // Computed in 64 bits because line times column count could overflow 32.
                const int64_t index = static_cast<int64_t>(firstLine_) + static_cast<int64_t>(t) * columnCount_ + c;
                if (index >= rowCount) return nullptr;
                const math::Vec2 box{left + (columnSpacing_ + itemWidth) * static_cast<float>(c),
                                     top + (rowHeight_ + rowSpacing_) * static_cast<float>(t)};
                if (ListPointInside(point, box, {itemWidth, rowHeight_})) {
                    hit = rows_[static_cast<size_t>(index)].get();
                    break;
                }
                if (box.y + rowHeight_ >= bottom) return nullptr;
            }
        }
    } else {
        float y = top;
        for (int32_t j = 0;; ++j) {
            const int32_t r = RowIndexForLine(firstLine_, j);
            if (r < 0) return nullptr;
            UIListRow* row = rows_[static_cast<size_t>(r)].get();
            const float height = LineHeightOf(*row);
            // A point in the spacing between two rows matches neither, and the search ends with
            // null. If rows touch, the upper one wins on the shared edge.
            if (point.y >= y && point.y <= y + height) {
                hit = row;
                break;
            }
            // Lines below the widget's bottom edge cannot be hit, so the walk ends here.
            if (y + height >= bottom) return nullptr;
            y += height + rowSpacing_;
        }
    }
    // The header is still searched for, so a point on it gives null and not the row beneath.
    if (hit && hit->header && !includeHeader) return nullptr;
    return hit;
}

UIListItem* UIListWidget::HitTestItem(const math::Vec2& point, bool includeHeader)
{
    UIListRow* row = HitTestRow(point, includeHeader);
    if (!row) return nullptr;
    float x = screenPos_.x + row->width;
    // Left of the row's own width the row itself is the item of column 0.
    if (row->cells.empty() || point.x < x) return row;
    for (UIListItem& cell : row->cells) {
        // Spacing belongs to the cell on its right, and anything past the last cell goes to that
        // cell. With the left edge at 0, a row width of 0.3, spacing 0.05 and a first cell of 0.2,
        // points from 0.3 up to 0.55 give the first cell.
        x += columnSpacing_ + cell.width;
        if (point.x < x) return &cell;
    }
    return &row->cells.back();
}

// ---- Per frame -----------------------------------------------------------------------------------

void UIListWidget::SyncVerticalBar()
{
    if (!vertBar_ || !HasFlag(FLAG_SCROLL_VERT)) return;
    float v = vertBar_->GetValue(false);
    // Acts when the bar's value has changed, so a first line set from elsewhere holds until the
    // bar moves.
    if (v != lastVertValue_) {
        int32_t range = 0;
        if (listType_ == LIST_GRID) {
            Layout(false);
            range = lineCount_;
        } else {
            range = static_cast<int32_t>(rows_.size());
            // The header row is no data line; the visible count leaves its line out too.
            if (HasFlag(FLAG_COLUMN_HEADERS)) range -= 1;
        }
        range -= VisibleLineCount(firstLine_);
        // A negative last value means the bar has not been synchronised since its lookup: the
        // list's position goes to the bar, so linking a bar does not scroll the list.
        if (lastVertValue_ < 0.0f) {
            const float value = range < 1 ? 0.0f : static_cast<float>(firstLine_) / static_cast<float>(range);
            vertBar_->SetValue(value);
            // Reads the value back so that any adjustment by the slider is not taken for a
            // movement on the next frame.
            v = vertBar_->GetValue(false);
        } else {
            int32_t line = static_cast<int32_t>(std::floor(v * static_cast<float>(range) + 0.5f));
            if (listType_ == LIST_GRID) {
                Layout(false);
                line *= columnCount_;
            }
            firstLine_ = std::max(line, 0);
        }
    }
    lastVertValue_ = v;
}

void UIListWidget::SyncHorizontalBar()
{
    if (!horzBar_ || !HasFlag(FLAG_SCROLL_HORZ) || listType_ != LIST_TABLE) return;
    float v = horzBar_->GetValue(false);
    if (v != lastHorzValue_) {
        Layout(false);
        // The range is the number of columns that do not fit. With six columns and four visible it
        // is 2, and a bar value of 0.75 gives first column 2.
        const int32_t range = columnCount_ - VisibleColumnCount(firstColumn_);
        if (lastHorzValue_ < 0.0f) {
            const float value = range < 1 ? 0.0f : static_cast<float>(firstColumn_) / static_cast<float>(range);
            horzBar_->SetValue(value);
            v = horzBar_->GetValue(false);
        } else {
            firstColumn_ = std::max(static_cast<int32_t>(std::floor(v * static_cast<float>(range) + 0.5f)), 0);
        }
    }
    lastHorzValue_ = v;
}

bool UIListWidget::Update(float dt)
{
    ListProfileScope profile("UIListWidget_Tick");
    // Bars are looked up by name here and not where the names are set, so the pending flag asks
    // for one lookup on the next update.
    if (barLookupPending_) {
        UIWidget* root = GetRoot();
        if (root) {
            if (!horzBarName_.empty() && HasFlag(FLAG_SCROLL_HORZ)) {
                horzBar_ = dynamic_cast<UISliderBase*>(root->FindSlider(horzBarName_));
            }
            if (!vertBarName_.empty() && HasFlag(FLAG_SCROLL_VERT)) {
                UIWidget* found = root->FindChild(vertBarName_);
                vertBar_ = found && found->GetKind() == KIND_VERSLIDER ? dynamic_cast<UISliderBase*>(found) : nullptr;
            }
        }
        barLookupPending_ = false;
        // Marks both bars as not yet synchronised, so the sync calls below first write the list's
        // position to them.
        lastHorzValue_ = -1.0f;
        lastVertValue_ = -1.0f;
    }
    // Taken before the base call because that call may destroy the widget; the local copy keeps
    // the flag readable afterwards, when members must not be touched.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    if (!UIWidget::Update(dt) || !*alive) return false;

    UpdateItemStates();
    for (UISprite& sprite : backgrounds_) {
        if (SpriteShows(sprite)) sprite.Load(dt);
    }
    for (auto& row : rows_) {
        if (SpriteShows(row->image)) row->image.Load(dt);
        // A grid draws just the row's own item, so cell images are loaded for tables alone.
        if (listType_ != LIST_TABLE) continue;
        for (UIListItem& cell : row->cells) {
            if (SpriteShows(cell.image)) cell.image.Load(dt);
        }
    }
    SyncVerticalBar();
    SyncHorizontalBar();
    return true;
}

// ---- Mouse ---------------------------------------------------------------------------------------

bool UIListWidget::OnMouseMove(const math::Vec2& previous, const math::Vec2& point)
{
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    const bool answer = UIWidget::OnMouseMove(previous, point);
    if (!*alive) return answer;
    // Becomes null when the point leaves the rows or is over the header, so the header does not
    // count as hovered.
    hovered_ = HitTestRow(point, false);
    return answer;
}

bool UIListWidget::OnMousePress(const math::Vec2& point, int32_t button)
{
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    const bool answer = UIWidget::OnMousePress(point, button);
    if (!*alive || button != 0) return answer;
    hovered_ = HitTestRow(point, false);
    // Fires on press, before any selection, which happens on release. It is the last use of the
    // members, so nothing here depends on what the hook does to the list.
    if (hovered_ && clickHook_) clickHook_(hovered_, point, 0, this, clickUser_);
    return answer;
}

bool UIListWidget::OnMouseUp(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    const bool answer = UIWidget::OnMouseUp(point, button);
    if (!*alive) return answer;
    UIListItem* item = HitTestItem(point, false);
    if (!item) return answer;
    // Tests the clicked item's own flag: a disabled cell blocks selection through itself, while
    // the row's other cells can still select it.
    if (!item->enabled) return false;
    // Must come before the toggle, or clearing would also remove the selection just made.
    if (!HasFlag(FLAG_MULTI_SELECT)) ClearSelection();
    UIListRow* row = item->GetRow();
    // Selection belongs to the whole row, whichever cell was clicked. -1 becomes 0 and any
    // selected value becomes -1.
    row->selection = row->selection == -1 ? 0 : -1;
    const bool selected = row->selection >= 0;
    // The sound plays when something listens for selection; otherwise the row changes silently.
    if (selectionHook_ || selectionDelegate_) audio::Audio::Get().PlaySound(kSelectSound, 1.0f, 0.0f);
    // A hook may clear the list or delete the widget: the delegate runs only while both stand.
    if (selectionHook_) selectionHook_(item, selected, this, selectionUser_);
    if (*alive && selectionDelegate_) selectionDelegate_(item, selected, this);
    return answer;
}

}  // namespace ui
