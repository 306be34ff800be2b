/*
 * Shows the objects of a video as rows of keyframes and turns mouse, keyboard and panel input into
 * edits of those objects. The timeline holds the shared view, that is the scroll offset, the
 * visible stretch of time and the dragging flag, and its rows use that stretch to convert between
 * a screen x and a frame. A change to a key's frame or easing is followed by Rebuild on the
 * sequence. Moving in time goes through the video first, then UpdateFrameLabel poses the objects
 * and refreshes the panel. Field edits clear shownObject_ instead, so the next Tick refills the
 * panel.
 */
#include "editor/video_timeline.h"
#include "editor/editor_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/math_easing.h"
#include "core/string_utils.h"
#include "cutscene/vid_keyframe_sequence.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "editor/editor_brush.h"
#include "editor/video_editor.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "text/font_manager.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"

namespace cutscene {

namespace {

constexpr float kFramesPerSecond = 30.0f;
constexpr float kNameX = 0.001f;
// The step exceeds the height by 0.01, so neighbouring strips never touch and a point lies on one
// strip at most, although HitTest counts both edges as inside.
constexpr float kRowStep = 0.04f;
constexpr float kRowHeight = 0.03f;
constexpr num::ColorARGB kRowRed = 0xFFFF0000u;
constexpr num::ColorARGB kRowCurrent = 0xFF96FF96u;
constexpr num::ColorARGB kRowDisabled = 0xFF323232u;
constexpr num::ColorARGB kWhite = 0xFFFFFFFFu;

// The order must match the entry indices (kName, kX, kReset and so on): the constructor stores
// each widget under its position here, and RefreshReadout and OnEntry look it up by index.
constexpr const char* kEntryNames[] = {"NameEntry", "XEntry", "YEntry", "RotEntry", "ScaleXEntry", "ScaleYEntry",
                                       "ImageEntry", "ResetBtn", "SFXEntry", "EventEntry", "EasingEntry",
                                       "EasingParamEntry"};
// In the order of the check indices, for the same reason as the entry names.
constexpr const char* kCheckNames[] = {"VisibleEntry", "FlippedEntry", "AdditiveEntry",
                                       "ClickableEntry", "CanMaskEntry", "IsMaskEntry"};
// Indexed by easingChannel_, which E with Ctrl cycles through 0 to 3; a further channel needs an
// entry here and a larger modulus there.
constexpr const char* kChannelPrefixes[] = {"pos: ", "rot: ", "scl: ", "clr: "};

const char* const kHelp =
    "Timeline tools\n1\t\t\t: Create a new object\n2\t\t\t: Setup UI elements\n3\t\t\t: Show / Hide UI\n"
    "LEFT/RIGHT\t: Advance one frame. \nPGUP/PGDN\t: advance to next/prev keyframe\n"
    "O/P\t\t\t: Scroll the timeline's starting point in time\nHOME/END\t: scroll the the objects up/down\n"
    "+/-\t\t\t: move selected widget up/down in sort priority\nS\t\t\t: set selected object as brush\n"
    "F\t\t\t: Create a KEYFRAME with the currently selected item\n"
    "X\t\t\t: Enable/Disable the timeline you are mouse-over\n\t\t\t\t  (so it's no longer selected)\n"
    "SHIFT+LMB\t: Drag/Drop frames around\nRMB\t\t\t: Delete frame (+CTRL : delete OBJECT)\n"
    "E\t\t\t: Change easing function\nT\t\t\t: Clone a timeline (+SHIFT: without copying positions)\n"
    "SHIFT+E\t\t: Change easing mode\nCTRL+E\t\t: Switch easing type\nF8\t\t\t: Import a room lua\n"
    "\t\t\t\t  Note: import doesn't delete existing video objects\n"
    "\t\t\t\t  Only 'sprite', 'video' and items without type will be imported";

// The panel of that name, loaded from its file when the manager does not hold it.
ui::UIWidget* FindOrLoadPanel(const char* name, const char* file)
{
    // A panel that an earlier editor left loaded is found by name and only shown again, so its
    // widgets, rows included, may already exist. The result is null when the file gives no panel,
    // and the callers check for that.
    ui::UIManager& manager = ui::UIManager::Instance();
    ui::UIWidget* panel = manager.FindPanel(name);
    if (panel == nullptr) panel = manager.AddPanel(file);
    if (panel != nullptr) panel->SetVisible(true);
    return panel;
}

ui::UISliderBase* AsSlider(ui::UIWidget* widget)
{
    return dynamic_cast<ui::UISliderBase*>(widget);
}

ui::UICheckBox* AsCheckBox(ui::UIWidget* widget)
{
    return dynamic_cast<ui::UICheckBox*>(widget);
}

// Follows atoi: reading stops at the first character that is not part of the number, so "12.7"
// gives 12 and "abc" gives 0.
int32_t ToInt(const std::string& text)
{
    return static_cast<int32_t>(std::atoi(text.c_str()));
}

} // namespace

// ---- TimelineObjectWidget ------------------------------------------------------------------

TimelineObjectWidget::TimelineObjectWidget(ui::UIWidget* parent, const std::string& name) : UIWidget(parent, name) {}

// Also drops the object and any drag in progress, since both belong to the former video. The
// timeline's destructor binds nulls, after which the handlers and Render return early on the null
// timeline_.
void TimelineObjectWidget::Bind(VideoTimeline* timeline, Video* video)
{
    timeline_ = timeline;
    video_ = video;
    object_ = nullptr;
    draggedKey_ = nullptr;
}

bool TimelineObjectWidget::HitTest(const math::Vec2& point)
{
    const math::Vec2& p = GetScreenPosition();
    const math::Vec2& s = GetSize();
    return point.x >= p.x && point.x <= p.x + s.x && point.y >= p.y && point.y <= p.y + s.y;
}

// Maps x over the strip to the visible stretch of time. With a strip at 0.2 that is 0.5 wide, a
// start of 2 s and 10 s visible, x = 0.45 is fraction 0.5, so 7 s, so frame 210. Without clamp an
// x outside the strip gives a frame outside the visible stretch, which may be negative. An unbound
// or zero-width row gives 0.
int32_t TimelineObjectWidget::FrameAt(float x, bool clamp) const
{
    if (timeline_ == nullptr || GetSize().x <= 0.0f) return 0;
    float fraction = (x - GetScreenPosition().x) / GetSize().x;
    if (clamp) fraction = std::clamp(fraction, 0.0f, 1.0f);
    const float seconds = fraction * timeline_->GetVisibleLength() + timeline_->GetStartTime();
    // A hair above the product, so that a point on a key's left edge still lands on that key.
    return static_cast<int32_t>(std::floor(seconds * kFramesPerSecond + 1e-3f));
}

// Matches the exact frame under the point. Render draws a key one frame wide from its left edge,
// so the area that reacts is the box on screen. Both callers have hit-tested the point already, so
// no clamping is needed.
VidKey* TimelineObjectWidget::KeyAt(const math::Vec2& point) const
{
    if (object_ == nullptr) return nullptr;
    const int32_t frame = FrameAt(point.x, false);
    for (const auto& key : object_->GetSequence().GetKeys()) {
        if (key->frame == frame) return key.get();
    }
    return nullptr;
}

// Disabled is tested first and wins over current. A row without an object is red, like an enabled
// object that is not current.
num::ColorARGB TimelineObjectWidget::GetRowColour() const
{
    if (object_ != nullptr && !object_->enabled) return kRowDisabled;
    if (object_ != nullptr && video_ != nullptr && object_ == video_->GetCurrentObject()) return kRowCurrent;
    return kRowRed;
}

bool TimelineObjectWidget::Update(float dt)
{
    const bool shown = UIWidget::Update(dt);
    // The drag follows the polled cursor on each update rather than move events, so the key keeps
    // moving when the pointer has left the strip.
    if (draggedKey_ != nullptr) MoveDraggedKey(input::Mouse::GetInstance().GetCursorPos(0));
    return shown;
}

bool TimelineObjectWidget::Render(bool force)
{
    const bool drawn = UIWidget::Render(force);
    if (timeline_ == nullptr || video_ == nullptr) return drawn;
    VideoEditor* editor = GetVideoEditor(video_);
    // Rows are drawn only while an editor is open on the video and its selection is not showing.
    if (editor == nullptr || editor->IsSelectionVisible()) return drawn;
    const num::ColorARGB colour = GetRowColour();
    const math::Vec2& p = GetScreenPosition();
    const math::Vec2& s = GetSize();
    dd::Manager& dd = dd::Manager::GetInstance();
    dd.AddBox2D(p, p + s, colour);
    if (object_ == nullptr) return true;
    FontManager::GetInstance().PrintfColor(math::Vec2(kNameX, p.y), kWhite, "%s", object_->name.c_str());
    const float visible = timeline_->GetVisibleLength();
    // Width of one frame on the strip: 0.6 wide with 10 s visible gives 0.6 / 300 = 0.002.
    const float width = visible > 0.0f ? s.x / (visible * kFramesPerSecond) : 0.0f;
    for (const auto& key : object_->GetSequence().GetKeys()) {
        const float fraction = (static_cast<float>(key->frame) / kFramesPerSecond - timeline_->GetStartTime()) / visible;
        // Only a key's left edge counts: one that starts before the visible stretch is skipped
        // whole, not cut.
        if (fraction < 0.0f || fraction > 1.0f) continue;
        const math::Vec2 corner(p.x + fraction * s.x, p.y);
        dd.AddBox2D(corner, math::Vec2(corner.x + width, p.y + s.y), colour, true);
    }
    return true;
}

// Starts a drag with Shift and the left button. A press on an empty part of the strip still makes
// the object current and is consumed, but moves nothing. Disabled objects and a second drag while
// one is running are refused.
bool TimelineObjectWidget::OnMousePress(const math::Vec2& point, int32_t button)
{
    if (timeline_ == nullptr || video_ == nullptr) return false;
    if (!HitTest(point) || !input::IsShiftDown() || button != 0 || timeline_->IsDragging()) return false;
    if (object_ == nullptr || !object_->enabled) return false;
    video_->SetCurrentObject(object_);
    VidKey* key = KeyAt(point);
    if (key == nullptr) return true;
    video_->SeekFrame(key->frame);
    draggedKey_ = key;
    // The active brush is dropped before the drag begins, so it does not work on the object while
    // its key moves.
    if (VideoEditor* editor = GetVideoEditor(video_)) editor->SetBrush(nullptr);
    timeline_->SetDragging(true);
    return true;
}

// Moves the key as far as the pointer allows: x is clamped, so the key stops at the ends of the
// visible stretch. With keys at 30 and 45, dragging the first to 45 leaves it at its last free
// frame, say 44, and moving on to 46 carries it past the other. draggedKey_ is kept across
// Rebuild, so the keys must stay at their addresses there.
void TimelineObjectWidget::MoveDraggedKey(const math::Vec2& point)
{
    if (draggedKey_ == nullptr || object_ == nullptr) return;
    const int32_t frame = FrameAt(point.x, true);
    // A frame that already holds a key of this object keeps both where they are.
    for (const auto& key : object_->GetSequence().GetKeys()) {
        if (key.get() != draggedKey_ && key->frame == frame) return;
    }
    // Update calls this on every pass; an unchanged frame must not cost a Rebuild.
    if (draggedKey_->frame == frame) return;
    draggedKey_->frame = frame;
    object_->GetSequence().Rebuild();
}

// Ends a drag, or treats the release as a click. Over the name, left opens the keyframe brush and
// right deletes the object. Over the strip, left selects and opens the brush, right deletes the
// key under the pointer, and right with Ctrl deletes the object.
bool TimelineObjectWidget::OnMouseUp(const math::Vec2& point, int32_t button)
{
    if (timeline_ == nullptr || video_ == nullptr) return false;
    VideoEditor* editor = GetVideoEditor(video_);
    // Comes before the hit test, so a release away from the strip still ends the drag.
    if (draggedKey_ != nullptr) {
        // When the current object was cleared during the drag, as HandleInput does on disabling
        // it, the key stays where the last update put it.
        if (video_->GetCurrentObject() != nullptr) MoveDraggedKey(point);
        if (object_ != nullptr) object_->GetSequence().Rebuild();
        draggedKey_ = nullptr;
        // Must precede UpdateFrameLabel, which leaves the objects unposed while a drag is on.
        timeline_->SetDragging(false);
        timeline_->UpdateFrameLabel();
        return true;
    }
    const math::Vec2& p = GetScreenPosition();
    const math::Vec2& s = GetSize();
    // The name is plain text drawn by Render, not a widget, so its area is tested by hand: the
    // height of the row, from kNameX up to the left edge of the strip.
    const bool inBand = point.y >= p.y && point.y <= p.y + s.y;
    if (!HitTest(point)) {
        // The name label left of the strip.
        if (!inBand || point.x < kNameX || point.x >= p.x || object_ == nullptr || editor == nullptr) return false;
        if (editor->GetBrush() != nullptr) return false;
        if (button == 0) {
            editor->OpenKeyframeBrush(object_);
        } else if (button == 1) {
            // Autosave is called before the change here and in the other deletions, while the
            // object or key is still in place.
            editor->Autosave();
            object_->deleted = true;
        }
        return true;
    }
    if (editor == nullptr || object_ == nullptr || !object_->enabled) return false;
    if (button == 1) {
        if (input::IsCtrlDown()) {
            if (editor->GetBrush() != nullptr) return false;
            editor->Autosave();
            // The selection is cleared before the object is marked, so the panel and the keys stop
            // working on it. The row lets go of it too; the next ClampScroll assigns the row again
            // from the video's list.
            if (video_->GetCurrentObject() == object_) video_->SetCurrentObject(nullptr);
            object_->deleted = true;
            object_ = nullptr;
            return true;
        }
        VidKey* key = KeyAt(point);
        if (key == nullptr) return false;
        editor->Autosave();
        object_->GetSequence().RemoveKey(key);
        timeline_->ForgetShownObject();
        return true;
    }
    if (button != 0) return false;
    video_->SetCurrentObject(object_);
    if (VidKey* key = KeyAt(point)) {
        // Selecting alone does not move time; only a click on a key jumps to its frame. Elsewhere
        // on the strip the brush opens at the present time.
        video_->SeekFrame(key->frame);
        timeline_->UpdateFrameLabel();
    }
    editor->OpenKeyframeBrush(object_);
    // Unlike a click on the name, a click on the strip also leaves a keyframe request pending for
    // this object.
    editor->SetPending(VideoEditor::kPendingKeyframe, object_);
    return true;
}

// ---- VideoTimeline -------------------------------------------------------------------------

VideoTimeline::VideoTimeline(Video* video) : video_(video)
{
    objectPanel_ = FindOrLoadPanel("editor_videobj", "framework/editor_videobj.ui");
    if (objectPanel_ != nullptr) {
        for (int32_t i = 0; i < kEntryCount; ++i) {
            ui::UIWidget* widget = objectPanel_->FindChild(kEntryNames[i]);
            entries_[static_cast<size_t>(i)] = widget;
            // The easing field gets no event because it only displays; the curve is changed with
            // E. The reset button reacts to a release, the other fields to Enter.
            if (widget == nullptr || i == kEasing) continue;
            const int32_t event = i == kReset ? ui::UIWidget::EVENT_LMB_RELEASE : ui::UIWidget::EVENT_TEXT_ENTER;
            widget->SetEvent(event, this, &VideoTimeline::OnWidgetEvent);
        }
        for (int32_t i = 0; i < kCheckCount; ++i) {
            ui::UIWidget* widget = objectPanel_->FindCheckBox(kCheckNames[i]);
            checks_[static_cast<size_t>(i)] = widget;
            if (widget != nullptr) widget->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &VideoTimeline::OnWidgetEvent);
        }
    }

    timelinePanel_ = FindOrLoadPanel("editor_timeline", "framework/editor_timeline.ui");
    if (timelinePanel_ != nullptr) {
        const math::Vec2& position = timelinePanel_->GetScreenPosition();
        const math::Vec2& size = timelinePanel_->GetSize();
        panelRect_ = math::Vec4(position.x, position.y, size.x, size.y);
        // A child called "scrub" that is not a slider is treated as absent. Without the slider no
        // rows are set up, since their x and width are taken from it.
        scrub_ = AsSlider(timelinePanel_->FindChild("scrub")) != nullptr ? timelinePanel_->FindChild("scrub") : nullptr;
        if (scrub_ != nullptr) {
            scrub_->SetEvent(ui::UIWidget::EVENT_SLIDER_CHANGE, this, &VideoTimeline::OnWidgetEvent);
            // Child positions are relative to the panel, so its origin is subtracted: a panel at
            // 0.1 with the slider at 0.3 puts the rows at 0.2.
            const float scrubX = scrub_->GetScreenPosition().x - position.x;
            for (int32_t k = 1; k <= kRowCount; ++k) {
                ui::UIWidget* found = timelinePanel_->FindChildFormat("TIMELINE_%i", static_cast<int>(k));
                auto* row = dynamic_cast<TimelineObjectWidget*>(found);
                // A child of another type under the row's name is left alone and the slot stays
                // null, so each use of rows_ has to check for null.
                if (found != nullptr && row == nullptr) continue;
                if (row == nullptr) {
                    row = new TimelineObjectWidget(timelinePanel_, num::FormatString("TIMELINE_%i", static_cast<int>(k)));
                    row->Create(row->GetName(), math::Vec2(0.0f, 0.0f), math::Vec2(0.0f, 0.0f));
                    // Once added, the row belongs to the panel and outlives this timeline; only a
                    // refused row is deleted here.
                    if (!timelinePanel_->AddChild(row)) {
                        delete row;
                        continue;
                    }
                }
                row->Bind(this, video_);
                // Names and offsets count from 1, slots from 0: TIMELINE_3 sits at y = 0.12 and is
                // stored in rows_[2].
                row->SetPosition(math::Vec2(scrubX, kRowStep * static_cast<float>(k)));
                row->SetSize(math::Vec2(scrub_->GetSize().x, kRowHeight));
                rows_[static_cast<size_t>(k - 1)] = row;
            }
            arrowUp_ = timelinePanel_->FindChild("ArrowUp");
            arrowDown_ = timelinePanel_->FindChild("ArrowDown");
            if (arrowUp_ != nullptr) arrowUp_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &VideoTimeline::OnWidgetEvent);
            if (arrowDown_ != nullptr) arrowDown_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &VideoTimeline::OnWidgetEvent);
        }
        frameLabel_ = timelinePanel_->FindChild("ScrubTxt");
        timelinePanel_->SetVisible(true);
    }
    // Fills the rows and poses the objects at the present time, so the panels are right before the
    // first Tick.
    ClampScroll();
    UpdateFrameLabel();
    helpText_ = kHelp;
}

VideoTimeline::~VideoTimeline()
{
    // The panels stay loaded for the next editor; nothing in them may call back here.
    for (TimelineObjectWidget* row : rows_) {
        if (row != nullptr) row->Bind(nullptr, nullptr);
    }
    for (ui::UIWidget* widget : entries_) {
        // The events were registered with this object as their target and the widgets live on, so
        // each one registered in the constructor has to be cleared here.
        if (widget != nullptr) widget->ClearEvents(false);
    }
    for (ui::UIWidget* widget : checks_) {
        if (widget != nullptr) widget->ClearEvents(false);
    }
    for (ui::UIWidget* widget : {scrub_, arrowUp_, arrowDown_}) {
        if (widget != nullptr) widget->ClearEvents(false);
    }
    if (objectPanel_ != nullptr) objectPanel_->SetVisible(false);
    if (timelinePanel_ != nullptr) timelinePanel_->SetVisible(false);
}

TimelineObjectWidget* VideoTimeline::GetRow(int32_t index) const
{
    if (index < 0 || index >= kRowCount) return nullptr;
    return rows_[static_cast<size_t>(index)];
}

// Keeps firstRow_ in range and hands each row its object, or null past the end of the list. With
// kRowCount + 3 objects firstRow_ runs from 0 to 3; with kRowCount or fewer it is 0. Callers may
// therefore step firstRow_ freely and call this afterwards. Tick calls it too, so that rows follow
// objects added, removed or reordered elsewhere.
void VideoTimeline::ClampScroll()
{
    const auto count = static_cast<int32_t>(video_ != nullptr ? video_->GetObjects().size() : 0);
    firstRow_ = std::max(0, std::min(firstRow_, count < kRowCount ? 0 : count - kRowCount));
    for (int32_t k = 0; k < kRowCount; ++k) {
        TimelineObjectWidget* row = rows_[static_cast<size_t>(k)];
        if (row == nullptr) continue;
        const int32_t index = firstRow_ + k;
        row->SetObject(index < count ? video_->GetObjects()[static_cast<size_t>(index)] : nullptr);
    }
}

// Null without a current object, and also when its nearest key lies on another frame.
VidKey* VideoTimeline::KeyAtCurrentFrame() const
{
    VidObjBase* object = video_ != nullptr ? video_->GetCurrentObject() : nullptr;
    return object != nullptr ? object->FindKeyAtCurrentFrame() : nullptr;
}

void VideoTimeline::Seek(int32_t frame)
{
    if (video_ != nullptr) video_->SeekFrame(frame);
}

// To be called after each change of time or of startTime_: it bounds the visible stretch to 0 and
// kLongestVideo, brings the objects to the present time and sets the slider. Callers such as O and
// P rely on this bounding.
void VideoTimeline::UpdateFrameLabel()
{
    if (video_ == nullptr) return;
    if (frameLabel_ != nullptr) frameLabel_->SetTextFormat("Frame: %i", static_cast<int>(video_->GetCurrentFrame()));
    if (startTime_ < 0.0f) startTime_ = 0.0f;
    if (startTime_ > kLongestVideo - visibleLength_) startTime_ = kLongestVideo - visibleLength_;
    // During a drag the objects are left as they are and the panel is not refilled; the release
    // calls this again once the flag is down.
    if (!dragging_) {
        const int32_t frame = video_->GetCurrentFrame();
        for (VidObjBase* object : video_->GetObjects()) {
            bool entered = false;
            object->GetSequence().Evaluate(video_->GetTime(), video_->GetTime(), object, entered);
            // Picture and flags are not blended: the last key at or before the frame holds until
            // the next one. Before the first key they stay as they are.
            const VidKey* key = object->GetSequence().KeyAtOrBefore(frame);
            if (key == nullptr) continue;
            // A key that names no picture keeps the one shown: an empty name would blank it.
            if (!key->image.empty()) object->SetImage(key->image);
            object->visible = key->isVisible;
            object->flipped = key->isFlipped;
            object->additive = key->isAdditive;
        }
        RefreshReadout();
    }
    if (auto* slider = AsSlider(scrub_)) {
        // The slider shows time as a fraction of the visible stretch: 7 s with a start of 2 s and
        // 10 s visible is 0.5.
        slider->SetValue(visibleLength_ > 0.0f ? (video_->GetTime() - startTime_) / visibleLength_ : 0.0f);
    }
}

// Copies the current object into the panel. Numbers are cut to whole units: scale 1.5 shows as
// 150, and x = 0.25 on a screen 1280 wide as 320. OnEntry converts the same units back. Without an
// object, a visual, an editor or the panel, the fields keep their contents.
void VideoTimeline::RefreshReadout()
{
    VidObjBase* object = video_ != nullptr ? video_->GetCurrentObject() : nullptr;
    if (object != nullptr && object->GetVisual() != nullptr && video_->GetEditor() != nullptr && objectPanel_ != nullptr) {
        const auto set = [this](int32_t entry, const std::string& text) {
            if (ui::UIWidget* widget = entries_[static_cast<size_t>(entry)]) widget->SetText(text);
        };
        const auto check = [this](int32_t index, bool on) {
            if (ui::UICheckBox* box = AsCheckBox(checks_[static_cast<size_t>(index)])) box->SetChecked(on);
        };
        set(kName, object->name);
        set(kRot, num::FormatString("%i", static_cast<int>(object->rotation)));
        set(kScaleX, num::FormatString("%i", static_cast<int>(object->scale.x * 100.0f)));
        set(kScaleY, num::FormatString("%i", static_cast<int>(object->scale.y * 100.0f)));
        set(kImage, object->GetVisual()->GetImageName());
        set(kX, num::FormatString("%i", static_cast<int>(object->position.x * static_cast<float>(gfx::GetScreenWidth()))));
        set(kY, num::FormatString("%i", static_cast<int>(object->position.y * static_cast<float>(gfx::GetScreenHeight()))));
        check(kVisible, object->visible);
        check(kFlipped, object->flipped);
        check(kAdditive, object->additive);
        check(kClickable, object->canClick);
        check(kCanMask, object->canMask);
        check(kIsMask, object->GetVisual()->IsMask());
        // Sound, event, easing and the check boxes are shown only on a frame that holds a key of
        // the object.
        const VidKey* key = object->FindKeyAtCurrentFrame();
        if (key != nullptr) {
            const math::CurveEasing& easing = key->easing[static_cast<size_t>(easingChannel_)];
            set(kSFX, key->triggerSound);
            set(kEvent, key->triggerEvent);
            set(kEasing, std::string(kChannelPrefixes[easingChannel_]) + math::EaseToString(easing.code, " (", ")"));
            set(kEasingParam, num::FormatString("%.3f", static_cast<double>(easing.param1)));
        }
        for (int32_t entry : {kSFX, kEvent, kEasing, kEasingParam}) {
            if (ui::UIWidget* widget = entries_[static_cast<size_t>(entry)]) widget->SetVisible(key != nullptr);
        }
        for (ui::UIWidget* widget : checks_) {
            if (widget != nullptr) widget->SetVisible(key != nullptr);
        }
    }
    // Runs even when nothing was filled in, so any refresh ends typing in a field.
    ui::UIManager::Instance().SetTextFocus(nullptr);
}

// Toggles the object of the row under the point. A disabled object may not stay current, and its
// strip refuses clicks until it is toggled again.
void VideoTimeline::HandleInput(const math::Vec2& point)
{
    if (video_ == nullptr) return;
    for (TimelineObjectWidget* row : rows_) {
        if (row == nullptr || row->GetObject() == nullptr || !row->HitTest(point)) continue;
        VidObjBase* object = row->GetObject();
        object->enabled = !object->enabled;
        if (video_->GetCurrentObject() == object) video_->SetCurrentObject(nullptr);
    }
}

void VideoTimeline::Tick(float)
{
    if (video_ == nullptr || video_->GetEditor() == nullptr) return;
    ClampScroll();
    // Refreshing only on a change keeps RefreshReadout from taking the text focus away on every
    // tick. Setting shownObject_ to null while an object is current forces one refresh.
    if (video_->GetCurrentObject() != shownObject_) {
        shownObject_ = video_->GetCurrentObject();
        RefreshReadout();
    }
}

void VideoTimeline::Render()
{
    if (video_ == nullptr) return;
    const bool editing = video_->GetEditor() != nullptr;
    // Visibility is set on each call, before the early return, so the panels also hide once the
    // editor is gone.
    if (timelinePanel_ != nullptr) timelinePanel_->SetVisible(editing);
    if (objectPanel_ != nullptr) objectPanel_->SetVisible(editing && video_->GetCurrentObject() != nullptr);
    VideoEditor* editor = GetVideoEditor(video_);
    if (editor == nullptr) return;
    FontManager& fonts = FontManager::GetInstance();
    if (ui::UIManager::Instance().IsEnabled() && !editor->IsSelectionVisible() && scrub_ != nullptr) {
        const math::Vec2& p = scrub_->GetScreenPosition();
        const math::Vec2& s = scrub_->GetSize();
        const float above = 5.0f * gfx::GetInvScreenHeight();
        const float frameLength = VidKeyframeSequence::kFrameLength;
        fonts.Printf(math::Vec2(p.x, p.y - above), "%i", static_cast<int>(startTime_ / frameLength));
        fonts.Printf(math::Vec2(p.x + s.x, p.y - above), "%i", static_cast<int>((startTime_ + visibleLength_) / frameLength));
        const float x = p.x + (video_->GetTime() - startTime_) / visibleLength_ * s.x;
        // panelRect_ keeps the size in z and w, so the time marker runs from the top of the slider
        // down by the height of the panel.
        dd::Manager::GetInstance().AddLine2D(math::Vec2(x, p.y), math::Vec2(x, p.y + panelRect_.w), kWhite);
    }
    if (editor->IsHelpShown()) fonts.Printf(math::Vec2(0.61f, 0.45f), "%s", helpText_.c_str());
}

void VideoTimeline::OnKeyDown(int32_t code)
{
    // While a text field has the focus, letters and arrows belong to the typing and must not move
    // time or edit keys.
    if (video_ == nullptr || editor::IsTextFocused()) return;
    VidObjBase* object = video_->GetCurrentObject();
    const int32_t frame = video_->GetCurrentFrame();
    switch (code) {
    case input::vk::PageUp:
        if (object != nullptr) {
            // Searching from frame - 1 skips a key on the present frame. With keys at 10, 20 and
            // 30 and time at 20, PageUp goes to 10 and PageDown to 30.
            if (const VidKey* key = object->GetSequence().KeyAtOrBefore(frame - 1)) Seek(key->frame);
            UpdateFrameLabel();
        }
        return;
    case input::vk::PageDown:
        if (object != nullptr) {
            if (const VidKey* key = object->GetSequence().KeyAfter(frame)) Seek(key->frame);
            UpdateFrameLabel();
        }
        return;
    case input::vk::Left:
        Seek(frame - 1);
        UpdateFrameLabel();
        return;
    case input::vk::Right:
        Seek(frame + 1);
        UpdateFrameLabel();
        return;
    case input::vk::Home:
        firstRow_ += 1;
        ClampScroll();
        return;
    case input::vk::End:
        firstRow_ -= 1;
        ClampScroll();
        return;
    case input::vk::Add:
        if (object != nullptr) video_->MoveObjectUp(object);
        return;
    case input::vk::Subtract:
        if (object != nullptr) video_->MoveObjectDown(object);
        return;
    default:
        break;
    }
    if (code == editor::LetterKey('O')) {
        startTime_ -= 1.0f;
        UpdateFrameLabel();
    } else if (code == editor::LetterKey('P')) {
        startTime_ += 1.0f;
        UpdateFrameLabel();
    } else if (code == editor::LetterKey('E')) {
        VidKey* key = KeyAtCurrentFrame();
        // A key implies a current object, so object can be used below without a check.
        if (key == nullptr) return;
        if (input::IsCtrlDown()) {
            // Ctrl is tested first and only picks which of the four curves later presses and the
            // parameter field act on; the key itself is unchanged.
            easingChannel_ = (easingChannel_ + 1) % 4;
        } else {
            math::CurveEasing& easing = key->easing[static_cast<size_t>(easingChannel_)];
            easing.code = input::IsShiftDown() ? math::EaseNextMode(easing.code) : math::EaseNextType(easing.code, 1);
            object->GetSequence().Rebuild();
        }
        RefreshReadout();
    } else if (code == editor::LetterKey('F')) {
        VideoEditor* editor = GetVideoEditor(video_);
        // No key is set while a brush is active.
        if (object == nullptr || editor == nullptr || editor->GetBrush() != nullptr) return;
        editor->Autosave();
        object->SetKey(frame);
        RefreshReadout();
    } else if (code == editor::LetterKey('S')) {
        VideoEditor* editor = GetVideoEditor(video_);
        if (object != nullptr && editor != nullptr) editor->OpenKeyframeBrush(object);
    }
}

// ---- Panel events --------------------------------------------------------------------------

void VideoTimeline::OnWidgetEvent(void* object, int32_t, ui::UIWidget* widget)
{
    // Events carry a plain pointer, which is the timeline passed to SetEvent in the constructor.
    if (object != nullptr && widget != nullptr) static_cast<VideoTimeline*>(object)->HandleWidgetEvent(widget);
}

void VideoTimeline::HandleWidgetEvent(ui::UIWidget* widget)
{
    // Widgets are told apart by address. The caller has ruled out a null widget, so members that
    // were not found never match.
    if (widget == scrub_) {
        if (auto* slider = AsSlider(scrub_)) {
            // The inverse of the fraction set in UpdateFrameLabel: a slider at 0.25 with a start
            // of 2 s and 10 s visible gives 4.5 s.
            if (video_ != nullptr) video_->SetTime(startTime_ + visibleLength_ * slider->GetValue(true));
            UpdateFrameLabel();
        }
        return;
    }
    if (widget == arrowUp_ || widget == arrowDown_) {
        firstRow_ += widget == arrowUp_ ? -1 : 1;
        ClampScroll();
        return;
    }
    for (int32_t i = 0; i < kEntryCount; ++i) {
        if (entries_[static_cast<size_t>(i)] == widget) {
            OnEntry(i, widget->GetText());
            return;
        }
    }
    for (int32_t i = 0; i < kCheckCount; ++i) {
        if (checks_[static_cast<size_t>(i)] == widget) {
            ui::UICheckBox* box = AsCheckBox(widget);
            OnCheck(i, box != nullptr && box->IsChecked());
            return;
        }
    }
}

// Writes a confirmed field to the current object. Sound, event and easing parameter belong to the
// key on the present frame, and the text is dropped when there is none; the other fields change
// the object itself, not a key.
void VideoTimeline::OnEntry(int32_t entry, const std::string& text)
{
    VidObjBase* object = video_ != nullptr ? video_->GetCurrentObject() : nullptr;
    if (object == nullptr) return;
    switch (entry) {
    case kName:
        object->name = text;
        break;
    case kX:
        object->position.x = static_cast<float>(ToInt(text)) * gfx::GetInvScreenWidth();
        break;
    case kY:
        object->position.y = static_cast<float>(ToInt(text)) * gfx::GetInvScreenHeight();
        break;
    case kRot:
        object->rotation = static_cast<float>(ToInt(text));
        break;
    case kScaleX:
    case kScaleY: {
        // Text without a number reads as 0 and is turned away by the same test, so it cannot
        // shrink the object to nothing.
        const int32_t value = ToInt(text);
        // A scale of 1 % or less is a slip of the keyboard, never meant.
        if (value < 2) return;
        (entry == kScaleX ? object->scale.x : object->scale.y) = static_cast<float>(value) / 100.0f;
        break;
    }
    case kImage:
        object->SetImage(text);
        break;
    case kReset:
        if (object->GetVisual() != nullptr) object->GetVisual()->Reset();
        break;
    case kSFX:
    case kEvent: {
        ui::UIManager::Instance().SetTextFocus(nullptr);
        if (VidKey* key = object->FindKeyAtCurrentFrame()) (entry == kSFX ? key->triggerSound : key->triggerEvent) = text;
        break;
    }
    case kEasingParam:
        if (VidKey* key = object->FindKeyAtCurrentFrame()) {
            key->easing[static_cast<size_t>(easingChannel_)].param1 = static_cast<float>(std::atof(text.c_str()));
            object->GetSequence().Rebuild();
        }
        break;
    default:
        return;
    }
    // Makes the next Tick refill the panel, so a field shows the value as stored, for instance 12
    // after "12.7".
    shownObject_ = nullptr;
}

// Changes the object, not its keys. UpdateFrameLabel sets visible, flipped and additive again from
// the key at or before the frame, so those three last only until then; it does not copy the
// clickable and mask settings from the key.
void VideoTimeline::OnCheck(int32_t check, bool on)
{
    VidObjBase* object = video_ != nullptr ? video_->GetCurrentObject() : nullptr;
    if (object == nullptr) return;
    switch (check) {
    case kVisible:
        object->visible = on;
        break;
    case kFlipped:
        object->flipped = on;
        break;
    case kAdditive:
        object->additive = on;
        break;
    case kClickable:
        object->canClick = on;
        break;
    case kCanMask:
        object->canMask = on;
        break;
    case kIsMask:
        if (object->GetVisual() != nullptr) object->GetVisual()->SetMask(on);
        break;
    default:
        return;
    }
    shownObject_ = nullptr;
}

} // namespace cutscene
