/*
 * Draws a stack of timeline rows under a scrub slider and turns keys and mouse events into changes
 * of the selected row, the frame window and the keys on the timelines. Render lays the rows out
 * and records in each drawn row where it was put; mouse handling relies on that record, so clicks
 * are matched against the last drawn frame. OnMouseDown fills the drag state of a row, and
 * OnMouseDrag and OnMouseUp carry it on for the selected row. Frame changes by key end in
 * SetCurrentFrame, which clamps, calls the owner's callback and moves the slider.
 */
#include "editor/cutscene_timeline_editor.h"
#include "editor/editor_keys.h"

#include <algorithm>
#include <cmath>

#include "core/hashed_name.h"
#include "core/named_set.h"
#include "cutscene/vfx_entry.h"
#include "editor/editor_brush.h"
#include "editor/editor_main.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace cutscene {

namespace {

constexpr const char* kTlPanel = "editor_timeline";
constexpr const char* kTlPanelFile = "framework/editor_timeline.ui";
constexpr int32_t kTlFramesPerStep = 30;
constexpr int32_t kTlLastStartFrame = 300;
constexpr int32_t kTlZoomStep = 5;
constexpr float kTlLabelWidthPixels = 100.0f;
constexpr num::ColorARGB kTlWhite = 0xFFFFFFFFu;
constexpr num::ColorARGB kTlMarkedGrey = 0xFF787878u;
constexpr num::ColorARGB kTlFrameBand = 0x64FFFF00u;

float TlPixelX(float pixels)
{
    return pixels * gfx::GetInvScreenWidth();
}

float TlPixelY(float pixels)
{
    return pixels * gfx::GetInvScreenHeight();
}

} // namespace

// Without the panel the constructor stops early and the widget pointers stay null; Tick and Render
// test them, so the editor then keeps its rows and frames but draws nothing.
CutsceneTimelineEditor::CutsceneTimelineEditor()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    panel_ = manager.FindPanel(kTlPanel);
    // A panel left loaded by an earlier editor is taken over, so its widgets may still carry that
    // editor's bindings until SetEvent below replaces them.
    if (!panel_) panel_ = manager.AddPanel(kTlPanelFile);
    if (!panel_) return;
    panel_->SetVisible(true);
    panelTopLeft_ = panel_->GetScreenPosition();
    panelBottomRight_ = panelTopLeft_ + panel_->GetSize();
    slider_ = dynamic_cast<ui::UISliderBase*>(panel_->FindSlider("scrub"));
    if (slider_) slider_->SetEvent(ui::UIWidget::EVENT_SLIDER_CHANGE, this, &CutsceneTimelineEditor::OnSliderChanged);
    arrowUp_ = panel_->FindChild("ArrowUp");
    if (arrowUp_) arrowUp_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &CutsceneTimelineEditor::OnArrowUp);
    arrowDown_ = panel_->FindChild("ArrowDown");
    if (arrowDown_) arrowDown_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &CutsceneTimelineEditor::OnArrowDown);
    frameLabel_ = panel_->FindChild("ScrubTxt");
    panel_->SetVisible(true);
    manager.SetTextFocus(nullptr);
}

// The rows go first, but the timelines they point at belong to others and are left alone. Clear
// does not call the frame callback.
CutsceneTimelineEditor::~CutsceneTimelineEditor()
{
    Clear();
    UnbindWidgets();
}

void CutsceneTimelineEditor::UnbindWidgets()
{
    // The panel stays loaded after the editor: none of its events may call back into it. It
    // may also have been removed meanwhile, so it is looked up rather than trusted.
    if (!panel_ || ui::UIManager::Instance().FindPanel(kTlPanel) != panel_) return;
    // Another editor may have bound them since; its bindings stay.
    auto unbind = [this](ui::UIWidget* widget, int32_t event) {
        if (widget && widget->GetEventDelegate(event).object == this) widget->SetEvent(event, ui::UIWidget::EventDelegate{});
    };
    unbind(panel_->FindSlider("scrub"), ui::UIWidget::EVENT_SLIDER_CHANGE);
    unbind(panel_->FindChild("ArrowUp"), ui::UIWidget::EVENT_LMB_RELEASE);
    unbind(panel_->FindChild("ArrowDown"), ui::UIWidget::EVENT_LMB_RELEASE);
}

void CutsceneTimelineEditor::ShowPanel(bool shown)
{
    if (panel_ && ui::UIManager::Instance().FindPanel(kTlPanel) == panel_) panel_->SetVisible(shown);
}

bool CutsceneTimelineEditor::PanelHitTest(const math::Vec2& point) const
{
    return panel_ && panel_->IsVisible() && panel_->HitTest(point);
}

// ---- Rows -------------------------------------------------------------------------------------

void CutsceneTimelineEditor::AddRow(const std::string& name, CutsceneTimeline* timeline, void* owner)
{
    if (!timeline) return;
    auto row = std::make_unique<Row>();
    row->timeline = timeline;
    row->owner = owner;
    row->name = name;
    // Rows are held by pointer, so a Row address stays good when the list grows or two rows are
    // swapped; it ends with RemoveRow or Clear.
    rows_.push_back(std::move(row));
}

void CutsceneTimelineEditor::RemoveRow(const CutsceneTimeline* timeline)
{
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [timeline](const auto& row) { return row->timeline == timeline; });
    if (found != rows_.end()) rows_.erase(found);
}

void CutsceneTimelineEditor::Clear()
{
    rows_.clear();
    firstRow_ = 0;
    currentFrame_ = 0;
    startFrame_ = 0;
    selectedRow_ = 0;
    visibleFrames_ = 90;
    propertyText_.clear();
    expandSelectedRow_ = true;
    rowsReordered_ = true;
}

void CutsceneTimelineEditor::SelectRowByName(const std::string& name)
{
    // The old selection is dropped before the search, so a failed search leaves -1, for which
    // GetSelectedRow returns null. Names are compared by hash, and the first of several equal
    // names wins.
    selectedRow_ = -1;
    if (name.empty()) return;
    const uint32_t hash = num::HashName(name, true);
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (num::HashName(rows_[i]->name, true) == hash) {
            selectedRow_ = static_cast<int32_t>(i);
            return;
        }
    }
}

CutsceneTimelineEditor::Row* CutsceneTimelineEditor::GetSelectedRow()
{
    if (selectedRow_ < 0 || selectedRow_ >= static_cast<int32_t>(rows_.size())) return nullptr;
    return rows_[static_cast<size_t>(selectedRow_)].get();
}

CutsceneTimelineEditor::Row* CutsceneTimelineEditor::RowAtPoint(const math::Vec2& point)
{
    for (const auto& row : rows_) {
        // Undrawn rows have an all-zero rectangle, and the edges count as inside, so without the
        // shown test the point 0,0 would hit them.
        if (row->shown && point.x >= row->label[0] && point.x <= row->label[2] && point.y >= row->label[1] &&
            point.y <= row->label[3]) {
            return row.get();
        }
    }
    return nullptr;
}

void CutsceneTimelineEditor::ClearKeyDrags()
{
    // Only the selected row's drag is continued by the mouse methods, so drags are cleared before
    // the selection moves by key.
    for (const auto& row : rows_) row->drag = KeySelection{};
}

// ---- Frames -----------------------------------------------------------------------------------

void CutsceneTimelineEditor::TellFrame()
{
    if (frameCallback_) frameCallback_(currentFrame_, callbackUser_);
}

void CutsceneTimelineEditor::SetCurrentFrame(int32_t frame)
{
    // With a start of 30 and 90 visible frames the range is 30..120, and frame 75 puts the slider
    // at (75 - 30) / 90 = 0.5. The visible count must not be negative, because std::clamp needs
    // its low bound to be no higher than its high one.
    currentFrame_ = std::clamp(frame, startFrame_, startFrame_ + visibleFrames_);
    TellFrame();
    if (slider_ && visibleFrames_ != 0) {
        slider_->SetValue(static_cast<float>(currentFrame_ - startFrame_) / static_cast<float>(visibleFrames_));
    }
}

void CutsceneTimelineEditor::OnSliderChanged(void* object, int32_t, ui::UIWidget* widget)
{
    auto* self = static_cast<CutsceneTimelineEditor*>(object);
    auto* slider = dynamic_cast<ui::UISliderBase*>(widget);
    if (!self || !slider) return;
    const float value = slider->GetValue(false);
    // Rounds to the nearest frame: with 90 visible frames from frame 30, a value of 0.5 gives
    // floor(45.5) + 30 = 75. SetCurrentFrame is passed by here, so the slider is not set again
    // from within its own event.
    self->currentFrame_ =
        static_cast<int32_t>(std::floor(value * static_cast<float>(self->visibleFrames_) + 0.5f)) + self->startFrame_;
    self->TellFrame();
}

void CutsceneTimelineEditor::OnArrowUp(void* object, int32_t, ui::UIWidget*)
{
    auto* self = static_cast<CutsceneTimelineEditor*>(object);
    if (self && self->firstRow_ > 0) --self->firstRow_;
}

void CutsceneTimelineEditor::OnArrowDown(void* object, int32_t, ui::UIWidget*)
{
    auto* self = static_cast<CutsceneTimelineEditor*>(object);
    if (self && self->firstRow_ < static_cast<int32_t>(self->rows_.size()) - (kRowsShown - 1)) ++self->firstRow_;
}

// ---- Frame ------------------------------------------------------------------------------------

void CutsceneTimelineEditor::Tick(float)
{
    if (slider_) {
        const Row* selected = GetSelectedRow();
        // While a key of the selected row is being dragged the slider takes no input, so the same
        // mouse movement cannot also change the current frame.
        slider_->SetEnableInput(!(selected && selected->drag.active));
    }
    if (frameLabel_) {
        frameLabel_->SetTextFormat("%i..%i : %i", static_cast<int>(startFrame_),
                                   static_cast<int>(startFrame_ + visibleFrames_), static_cast<int>(currentFrame_));
    }
}

void CutsceneTimelineEditor::Render()
{
    FontManager& fonts = FontManager::GetInstance();
    Font* font = fonts.GetDefaultFont();
    // Reset before the early return below, so that after a frame that draws no rows nothing can be
    // clicked or picked.
    for (const auto& row : rows_) {
        row->shown = false;
        std::fill(std::begin(row->label), std::end(row->label), 0.0f);
    }
    if (!slider_ || !font) return;

    if (!propertyText_.empty()) fonts.Printf({0.0f, 0.0f}, "Editing property %s", propertyText_.c_str());
    const float lineHeight = font->GetHeightNormalised() + TlPixelY(1.0f);
    const math::Vec2 sliderPos = slider_->GetScreenPosition();
    const math::Vec2 sliderSize = slider_->GetSize();
    math::Vec2 pen{sliderPos.x, sliderPos.y + sliderSize.y * 0.5f};
    num::HashedNameList filter;
    num::SplitNames(propertyText_, filter);
    dd::Manager& debug = dd::Manager::GetInstance();

    const int32_t count = static_cast<int32_t>(rows_.size());
    // Keeps the row before the selected one in sight: selected row 4 gives first row 3 and, with
    // kRowsShown at 6, rows 3 to 8. No selection (-1) starts at row 0.
    firstRow_ = std::clamp(selectedRow_ - 1, 0, count);
    for (int32_t i = firstRow_; i < std::min(count, firstRow_ + kRowsShown); ++i) {
        Row& row = *rows_[static_cast<size_t>(i)];
        TimelineView& view = row.view;
        view.filter = filter;
        view.firstFrame = startFrame_;
        view.frameCount = visibleFrames_;
        view.x = pen.x;
        view.width = sliderSize.x;
        row.scale = {1.0f, 1.0f};
        row.lineHeight = lineHeight;
        view.y = pen.y + lineHeight;
        if (i == selectedRow_ && expandSelectedRow_) {
            view.collapsed = false;
            view.height = static_cast<float>(row.timeline->GetTimelines().size()) * lineHeight;
        } else {
            view.collapsed = true;
            view.height = lineHeight;
        }
        view.emptyHeight = view.height;
        // Rows are stacked downwards: once one starts below the panel, so do the rest.
        if (view.y >= panelBottomRight_.y) break;

        row.labelAnchor = {TlPixelX(10.0f), view.y};
        view.nameOrigin = row.labelAnchor;
        row.timeline->DrawKeys(view);
        // DrawKeys leaves the lowest y it used in the bounds, so the row's real bottom is known
        // only after this call and the next row can start below it.
        row.bottom = view.bounds[3];
        row.shown = true;
        const num::ColorARGB colour = row.marked ? kTlMarkedGrey : kTlWhite;
        fonts.PrintfColor({0.0f, pen.y}, colour, "%s%s", i == selectedRow_ ? ">" : "", row.name.c_str());

        const float lineY = row.bottom + TlPixelY(2.0f);
        row.label[0] = 0.0f;
        row.label[1] = pen.y;
        row.label[2] = TlPixelX(kTlLabelWidthPixels);
        row.label[3] = lineY;
        debug.AddLine2D({0.0f, lineY}, {1.0f, lineY}, kTlWhite);
        pen.y = lineY;

        if (i == 0) {
            math::Vec2 topLeft;
            math::Vec2 bottomRight;
            row.timeline->KeyToScreen(currentFrame_, 1, topLeft, bottomRight, view);
            debug.AddBox2D({topLeft.x, sliderPos.y}, {bottomRight.x, 1.0f}, kTlFrameBand, true);
        }
    }
}

// ---- Keys -------------------------------------------------------------------------------------

int32_t CutsceneTimelineEditor::NextKeyFrame(int32_t direction) const
{
    num::HashedNameList filter;
    num::SplitNames(propertyText_, filter);
    // The rows are asked from the top and the first that knows a frame ends the search, so
    // reordering rows can change where PageUp and PageDown lead.
    for (const auto& row : rows_) {
        const int32_t frame = row->timeline->FindNextKeyFrame(currentFrame_, direction, filter);
        if (frame != -1) return frame;
    }
    return -1;
}

void CutsceneTimelineEditor::OnKeyDown(const input::KeyState& key)
{
    const int32_t count = static_cast<int32_t>(rows_.size());
    const bool ctrl = input::IsCtrlDown();
    bool handled = false;
    // While a brush is active Up, Down and X are left to it; the frame keys in the second switch
    // work either way.
    if (!brushActive_) {
        switch (key.code) {
        case input::vk::Up:
            if (selectedRow_ > 0 && count >= 2) {
                // Ctrl moves the row itself: it swaps with the one above, and the index steps up
                // with it, so the same row stays selected.
                if (ctrl && selectedRow_ < count) {
                    std::swap(rows_[static_cast<size_t>(selectedRow_)], rows_[static_cast<size_t>(selectedRow_ - 1)]);
                    rowsReordered_ = true;
                }
                ClearKeyDrags();
                --selectedRow_;
            }
            handled = true;
            break;
        case input::vk::Down:
            if (count >= 2 && selectedRow_ != count - 1) {
                if (ctrl && selectedRow_ >= 0 && selectedRow_ < count - 1) {
                    std::swap(rows_[static_cast<size_t>(selectedRow_)], rows_[static_cast<size_t>(selectedRow_ + 1)]);
                    rowsReordered_ = true;
                }
                ClearKeyDrags();
                ++selectedRow_;
            }
            handled = true;
            break;
        case editor::LetterKey('X'):
            visibleFrames_ += ctrl ? -kTlZoomStep : kTlZoomStep;
            handled = true;
            break;
        default:
            break;
        }
    }
    switch (key.code) {
    case input::vk::PageUp:
    case input::vk::PageDown: {
        const int32_t frame = NextKeyFrame(key.code == input::vk::PageDown ? 1 : -1);
        if (frame != -1) currentFrame_ = frame;
        handled = true;
        break;
    }
    case input::vk::Left:
        if (currentFrame_ > 0) --currentFrame_;
        handled = true;
        break;
    case input::vk::Right:
        // No upper test is needed, since AfterKey clamps: in the window 0..90, Right at 90 gives
        // 91 and then 90 again.
        ++currentFrame_;
        handled = true;
        break;
    case editor::LetterKey('O'):
        // Steps back by 30 but not below 0: 60 gives 30, and 20 gives 0. A current frame outside
        // the moved window is then pulled to its edge by AfterKey.
        startFrame_ = startFrame_ <= kTlFramesPerStep ? 0 : startFrame_ - kTlFramesPerStep;
        handled = true;
        break;
    case editor::LetterKey('P'):
        if (startFrame_ < kTlLastStartFrame) startFrame_ += kTlFramesPerStep;
        handled = true;
        break;
    default:
        break;
    }
    if (handled) AfterKey();
}

void CutsceneTimelineEditor::AfterKey()
{
    // Comes first because SetCurrentFrame builds its range and the slider value from this count.
    visibleFrames_ = std::clamp(visibleFrames_, kMinVisibleFrames, kMaxVisibleFrames);
    if (selectedRow_ < firstRow_) firstRow_ = std::max(selectedRow_, 0);
    if (selectedRow_ > firstRow_ + (kRowsShown - 1)) firstRow_ = selectedRow_ - (kRowsShown - 1);
    SetCurrentFrame(currentFrame_);
}

// ---- Mouse ------------------------------------------------------------------------------------

void CutsceneTimelineEditor::OnMouseDown(int32_t button, const math::Vec2& position)
{
    Row* held = nullptr;
    int32_t heldIndex = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = *rows_[i];
        // Rows the last frame did not draw have no place on the screen to be clicked.
        if (!row.shown) continue;
        // Keys are tested before the name area of the same row, and the first row hit ends the
        // search. PickKey records the hit in row.drag, which the drag methods read later.
        if (row.timeline->PickKey(position, row.view, row.drag)) {
            held = &row;
            heldIndex = static_cast<int32_t>(i);
            break;
        }
        if (position.x >= row.label[0] && position.x <= row.label[2] && position.y >= row.label[1] &&
            position.y <= row.label[3]) {
            if (button == 0) selectedRow_ = static_cast<int32_t>(i);
            return;
        }
    }
    if (!held) return;
    if (button == 1) {
        // A right click deletes the key and leaves the selection alone. The drag state is wiped
        // since it still names the removed frame.
        if (held->drag.timeline) held->drag.timeline->RemoveKey(held->drag.pickedFrame);
        held->drag = KeySelection{};
    } else if (button == 0) {
        // The row must become the selected one, because OnMouseDrag and OnMouseUp look only there
        // for an active drag.
        selectedRow_ = heldIndex;
    }
}

void CutsceneTimelineEditor::OnMouseDrag(int32_t, const math::Vec2& position)
{
    Row* row = GetSelectedRow();
    if (!row || !row->drag.active) return;
    row->timeline->DragKey(position, row->view, row->drag);
}

void CutsceneTimelineEditor::OnMouseUp(int32_t, const math::Vec2& position)
{
    Row* row = GetSelectedRow();
    if (!row || !row->drag.active) return;
    row->timeline->DropKey(position, row->view, row->drag);
    row->drag = KeySelection{};
}

// ---- Owners' frame callback -------------------------------------------------------------------

void ApplyTimelineFrame(int32_t frame, void* user)
{
    // A void pointer carries no type, so the user value must have been an EditorMain pointer; a
    // pointer to a derived class has to be converted to that before it becomes void*.
    auto* editor = static_cast<editor::EditorMain*>(user);
    if (!editor) return;
    if (auto* entry = dynamic_cast<VFXEntry*>(editor->GetObject())) {
        // Frame 15 with a frame length of 0.1 sets the time to 1.5. Objects that are no VFXEntry
        // are skipped, but the brush below still hears of the frame.
        entry->SetTime(static_cast<float>(frame) * entry->GetFrameLength());
    }
    if (editor::EditorBrush* brush = editor->GetBrush()) brush->OnFrameChanged(frame);
}

} // namespace cutscene
