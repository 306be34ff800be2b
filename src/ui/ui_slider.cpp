/*
 * Turns pointer and wheel input into a value from 0 to 1 along a track and draws a knob at the
 * matching place. A press that hits the slider takes the manager's pointer capture and sets the
 * held flag; held, drop and release calls then read the value from the pointer. The stored value
 * stays continuous, while drawing, saving and non-raw reads round it to a step. Event handlers may
 * delete the widget, so the code takes the alive flag, or copies a member it needs later, before
 * it fires an event.
 */
#include "ui/ui_slider.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "platform/mouse.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;

// Update treats thickness differences up to this size as rounding, so the knob is not refitted
// every frame.
constexpr float kSizeEpsilon = 0.00001f;

// Offers a call to the children, topmost first; true when one took it or the parent was deleted.
template <typename Call>
bool OfferToChildren(UIWidget& parent, const Alive& parentAlive, Call&& call)
{
    // A handler may add or delete children during the walk. The snapshot keeps the loop valid, and
    // each entry's own alive flag lets a child deleted by an earlier call be skipped.
    const std::vector<walk::ChildRef> children = walk::SnapshotChildren(parent);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!*parentAlive) return true;
        if (!*it->alive) continue;
        if (call(*it->widget)) return true;
    }
    // The last call may have deleted the parent too; true then makes the caller return without
    // touching its members.
    return !*parentAlive;
}

// Buttons other than 0 and 1 give -1, which callers must test before firing.
int32_t ReleaseEventOf(int32_t button)
{
    if (button == 0) return UIWidget::EVENT_LMB_RELEASE;
    if (button == 1) return UIWidget::EVENT_RMB_RELEASE;
    return -1;
}

}  // namespace

UISliderBase::UISliderBase(UIWidget* parent, const std::string& name) : UIWidget(parent, name) {}

UISliderBase::~UISliderBase() = default;

// ---- Value ------------------------------------------------------------------------------------

void UISliderBase::SetValue(float value)
{
    // NaN compares false both ways: it lands on 0.
    value_ = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

float UISliderBase::GetValue(bool raw) const
{
    return raw || stepCount_ <= 0 ? value_ : StepValue();
}

float UISliderBase::StepValue() const
{
    if (stepCount_ <= 0) return value_;
    // A single step has no interval: the division below would be by zero.
    if (stepCount_ == 1) return 0.5f;
    const auto n = static_cast<float>(stepCount_ - 1);
    // The steps include both ends, so n steps leave n - 1 intervals. With 5 steps, 0.4 becomes 0.4
    // * 4 + 0.5 = 2.1, floor 2, and 2 / 4 = 0.5.
    return std::floor(value_ * n + 0.5f) / n;
}

void UISliderBase::SnapValue()
{
    SetValue(StepValue());
}

float UISliderBase::Extent() const
{
    return IsVertical() ? size_.y : size_.x;
}

void UISliderBase::SetValueFromPoint(const math::Vec2& point)
{
    const float extent = Extent();
    // A track that shrank to nothing while held keeps its value.
    if (!(extent > 0.0f)) return;
    const float along = IsVertical() ? point.y - screenPos_.y : point.x - screenPos_.x;
    // A pointer past either end gives a result outside 0..1, which SetValue clamps. For a track at
    // x 0.2 with width 0.5, a pointer at 0.45 gives 0.25 / 0.5 = 0.5.
    SetValue(along / extent);
}

// ---- Knob -------------------------------------------------------------------------------------

void UISliderBase::SetKnobImage(const std::string& name)
{
    if (name.empty()) return;
    UISprite& knob = sprites_[kKnobSprite];
    // As for the state images: the full rectangle means each picture's own.
    const bool ownRectangle = uv1_.x == 0.0f && uv1_.y == 0.0f && uv2_.x == 1.0f && uv2_.y == 1.0f;
    // Setup leaves the picture's own rectangle in place only when all four coordinates are
    // negative, hence -1 throughout.
    knob.Setup(name, ownRectangle ? math::Vec2{-1.0f, -1.0f} : uv1_, ownRectangle ? math::Vec2{-1.0f, -1.0f} : uv2_,
               false);
    if (knob.HasImage()) {
        // Zero time loads a sprite-set picture that Setup may have left deferred, without moving
        // its animation on. FitKnob needs it, as GetSize leaves its output unchanged when there is
        // no image.
        knob.Load(0.0f);
        FitKnob();
    }
}

void UISliderBase::FitKnob()
{
    UISprite& knob = sprites_[kKnobSprite];
    knob.GetSize(knobSize_, 1.0f);
    if (!fitButton_ || !knob.HasImage()) return;
    if (IsVertical()) {
        if (knobSize_.x > 0.0f) {
            // Length is scaled before thickness is overwritten, because the factor needs the old
            // thickness. On a track 0.04 thick, a knob 0.02 thick and 0.03 long gets factor 2 and
            // becomes 0.04 by 0.06.
            knobSize_.y *= size_.x / knobSize_.x;
            knobSize_.x = size_.x;
        }
    } else if (knobSize_.y > 0.0f) {
        knobSize_.x *= size_.y / knobSize_.y;
        knobSize_.y = size_.y;
    }
}

void UISliderBase::PostRender()
{
    if (!active_ && hideDisabled_) return;
    UISprite& knob = sprites_[kKnobSprite];
    if (!SpriteShows(knob)) return;
    // The knob sits on the step even while the stored value lies between two steps.
    const float v = StepValue();
    // The knob's centre marks the value, so at 0 and 1 half of it hangs over the track's end;
    // HitTest widens the box by the same half. Track x 0.1, width 0.4, knob width 0.02 and value 1
    // put its left edge at 0.49.
    const math::Vec2 corner =
        IsVertical() ? math::Vec2(screenPos_.x + (size_.x - knobSize_.x) * 0.5f, screenPos_.y + size_.y * v - knobSize_.y * 0.5f)
                     : math::Vec2(screenPos_.x + size_.x * v - knobSize_.x * 0.5f, screenPos_.y + (size_.y - knobSize_.y) * 0.5f);
    DrawBoxSprite(knob, corner, knobSize_, colour_);
}

// ---- Per frame --------------------------------------------------------------------------------

bool UISliderBase::Update(float dt)
{
    const Alive alive = GetAliveFlag();
    UISprite& knob = sprites_[kKnobSprite];
    if (SpriteShows(knob)) knob.Load(dt);
    UIWidget::Update(dt);
    if (!*alive) return false;

    // A slider hidden while held lost the capture without a release: once shown again it must
    // not chase a pointer whose button is long up.
    UIManager* manager = walk::ManagerOf(*this);
    if (sliderHeld_ && manager && manager->GetCaptureWidget() != this) sliderHeld_ = false;
    if (enableInput_ && followWhileDown_ && sliderHeld_) {
        const math::Vec2 mouse = input::Mouse::GetInstance().GetCursorPos(0);
        if (!HitTest(mouse)) {
            // Keeps following a pointer that left the slider, also in frames without a held event.
            OnMouseHeld(mouse, 0);
            return *alive;
        }
    }
    if (fitButton_ && knob.HasImage()) {
        const float knobThickness = IsVertical() ? knobSize_.x : knobSize_.y;
        const float thickness = IsVertical() ? size_.x : size_.y;
        // Catches a widget resized since the last fit.
        if (std::fabs(knobThickness - thickness) > kSizeEpsilon) FitKnob();
    }
    return true;
}

// ---- Hit test ---------------------------------------------------------------------------------

bool UISliderBase::HitTest(const math::Vec2& point)
{
    if (UIWidget::HitTest(point)) return true;
    // With a mask the base answer is final, and the knob's overhang takes no hits.
    if (useMask_) return false;
    if (drawFromCache_ && !cacheRectValid_) return false;

    // The rectangle stretched by half the knob at each end of the track.
    math::Vec2 origin = screenPos_;
    math::Vec2 extent = size_;
    if (IsVertical()) {
        origin.y -= knobSize_.y * 0.5f;
        extent.y += knobSize_.y;
    } else {
        origin.x -= knobSize_.x * 0.5f;
        extent.x += knobSize_.x;
    }
    math::Vec2 minimum = origin;
    math::Vec2 maximum = origin + extent;
    if (drawFromCache_) {
        // The cache rectangle holds fractions of the box: minimum in x and y, maximum in z and w.
        // Origin 0.1 and extent 0.4 with fractions 0.25 and 0.75 give 0.2 to 0.4.
        minimum = origin + math::Vec2(extent.x * cacheRect_.x, extent.y * cacheRect_.y);
        maximum = origin + math::Vec2(extent.x * cacheRect_.z, extent.y * cacheRect_.w);
    }
    return point.x >= minimum.x && point.y >= minimum.y && point.x <= maximum.x && point.y <= maximum.y;
}

// ---- Input ------------------------------------------------------------------------------------

bool UISliderBase::OnMousePress(const math::Vec2& point, int32_t button)
{
    if (!active_ || !visible_) return false;
    const Alive alive = GetAliveFlag();
    if (OfferToChildren(*this, alive, [&](UIWidget& child) { return child.OnMousePress(point, button); })) {
        return true;
    }
    if (!HitTest(point)) return false;
    // With input off or a track of no length the press grabs nothing, and only blockAll_ can still
    // stop it.
    sliderHeld_ = enableInput_ && Extent() > 0.0f;
    if (sliderHeld_) {
        // Update drops the held flag when the manager's capture is on another widget, so the two
        // must be set together.
        if (UIManager* manager = walk::ManagerOf(*this)) manager->SetCapture(this);
        if (!*alive) return true;
    }
    return sliderHeld_ || blockAll_;
}

bool UISliderBase::OnMouseHeld(const math::Vec2& point, int32_t button)
{
    if (enableInput_ && sliderHeld_ && (followWhileDown_ || HitTest(point))) {
        // Read before the event, since its handler may delete the slider. Unlike a press, a held
        // pointer goes to the slider first and reaches the children only when the slider does not
        // use it.
        const bool blockAll = blockAll_;
        SetValueFromPoint(point);
        FireEvent(EVENT_SLIDER_CHANGE);
        return blockAll;
    }
    const Alive alive = GetAliveFlag();
    return OfferToChildren(*this, alive, [&](UIWidget& child) { return child.OnMouseHeld(point, button); });
}

bool UISliderBase::OnDrop(const math::Vec2& dropPosition, int32_t pointer, UIWidget* dragged)
{
    (void)dragged;
    if (!active_ || !visible_ || !sliderHeld_) return false;
    const input::MouseState* state = input::Mouse::GetInstance().GetState(pointer);
    // Without FollowWhileDown the drag must have begun on the slider to count; lacking pointer
    // state, the drop point stands in for the start.
    const math::Vec2 start = state ? state->dragStart : dropPosition;
    const math::Vec2& end = dropPosition;
    const Alive alive = GetAliveFlag();
    if ((followWhileDown_ || HitTest(start)) && enableInput_) {
        SetValueFromPoint(end);
        FireEvent(EVENT_SLIDER_CHANGE);
        if (!*alive) return true;
    }
    if (OfferToChildren(*this, alive, [&](UIWidget& child) { return child.OnDrag(start, end); })) return true;
    return blockAll_ || (sliderHeld_ && enableInput_);
}

bool UISliderBase::OnMouseUp(const math::Vec2& point, int32_t button)
{
    UIManager* manager = walk::ManagerOf(*this);
    // Comes before the active and visible tests, so a slider disabled or hidden while held still
    // gives the pointer back.
    if (manager && manager->GetCaptureWidget() == this) manager->ReleaseCapture(this);
    if (!active_ || !visible_) return false;
    const Alive alive = GetAliveFlag();
    // Tested before any handler runs, because a handler may move or delete the widget.
    const bool hit = HitTest(point);
    const int32_t releaseEvent = ReleaseEventOf(button);
    if (sliderHeld_ && Extent() > 0.0f) {
        // Cleared before the events, so their handlers already see the slider as released. The
        // release counts wherever the pointer is.
        sliderHeld_ = false;
        SetValueFromPoint(point);
        FireEvent(EVENT_SLIDER_CHANGE);
        if (*alive && releaseEvent >= 0) FireEvent(releaseEvent);
        return true;
    }
    // Reached with the flag still set when the track has no length.
    sliderHeld_ = false;
    if (OfferToChildren(*this, alive, [&](UIWidget& child) { return child.OnMouseUp(point, button); })) return true;
    if (!hit) return false;
    const bool blockAll = blockAll_;
    if (releaseEvent >= 0 && FireEvent(releaseEvent)) return true;
    return blockAll;
}

bool UISliderBase::OnMouseWheel(float delta, const math::Vec2& point)
{
    if (!active_ || !visible_ || !HitTest(point)) return false;
    const Alive alive = GetAliveFlag();
    if (enableInput_ && useMouseWheel_) {
        UIManager* manager = walk::ManagerOf(*this);
        UIWidget* focus = manager ? manager->GetFocusWidget() : nullptr;
        // Another widget's focus keeps the wheel from the slider; no focus at all does not.
        if (focus && focus != this) return false;
        // Adds to the stored value, not the stepped one, so small turns add up. With 5 steps and
        // 0.05 a notch, 0.5 still shows at 0.6 and moves to 0.75 at 0.65.
        SetValue(value_ + wheelSpeed_ * delta);
        FireEvent(EVENT_SLIDER_CHANGE);
        if (!*alive) return true;
    }
    return UIWidget::OnMouseWheel(delta, point);
}

// ---- Loading, saving, cloning -----------------------------------------------------------------

bool UISliderBase::Load(const script::LuaObject& table)
{
    const Alive alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    // The on_load handler may have deleted the widget.
    if (!*alive) return false;
    SetKnobImage(SH::GetTableString(table, "SliderIcon", ""));
    // This key and the next three keep the present setting when absent; the value, step count,
    // HideDisabled and FitButton fall back to fixed defaults.
    followWhileDown_ = SH::GetTableBool(table, "FollowWhileDown", followWhileDown_);
    useMouseWheel_ = SH::GetTableBool(table, "UseMouseWheel", useMouseWheel_);
    wheelSpeed_ = SH::GetTableFloat(table, "MouseWheelSpeed", wheelSpeed_);
    enableInput_ = SH::GetTableBool(table, "EnableInput", enableInput_);
    SetValue(SH::GetTableFloat(table, "SliderValue", 0.0f));
    const int32_t steps = SH::GetTableInt(table, "SliderStepC", 0);
    if (steps != stepCount_) {
        stepCount_ = steps;
        // Needs the value read above. An unchanged step count does not snap, so the stored value
        // may stay between steps.
        if (stepCount_ > 0) SnapValue();
    }
    hideDisabled_ = SH::GetTableBool(table, "HideDisabled", false);
    fitButton_ = SH::GetTableBool(table, "FitButton", false);
    // SetKnobImage fitted the knob under the previous FitButton setting, so it is done again.
    FitKnob();
    return true;
}

bool UISliderBase::SaveProperties(script::WriteLua& writer)
{
    // The widget's own properties (its tip) would otherwise be lost on every save.
    UIWidget::SaveProperties(writer);
    writer.WriteFloat("SliderValue", stepCount_ > 0 ? StepValue() : value_);
    writer.WriteVec2("SliderSize", knobSize_);
    writer.WriteFloat("MouseWheelSpeed", wheelSpeed_);
    writer.WriteInt("UseMouseWheel", useMouseWheel_ ? 1 : 0);
    // Optional keys are written only when they differ from the defaults, which keeps saved tables
    // short.
    if (stepCount_ > 0) writer.WriteInt("SliderStepC", stepCount_);
    if (!enableInput_) writer.WriteInt("EnableInput", 0);
    const UISprite& knob = sprites_[kKnobSprite];
    if (knob.HasImage()) writer.WriteString("SliderIcon", knob.name);
    if (hideDisabled_) writer.WriteInt("HideDisabled", 1);
    if (fitButton_) writer.WriteInt("FitButton", 1);
    return true;
}

// The held flag is left out: the clone does not own the pointer capture.
void UISliderBase::CopySliderTo(UISliderBase& target) const
{
    target.value_ = value_;
    target.stepCount_ = stepCount_;
    target.knobSize_ = knobSize_;
    target.enableInput_ = enableInput_;
    target.hideDisabled_ = hideDisabled_;
    target.fitButton_ = fitButton_;
}

UISlider::UISlider(UIWidget* parent, const std::string& name) : UISliderBase(parent, name)
{
    kind_ = KIND_SLIDER;
}

UIWidget* UISlider::Clone()
{
    auto* clone = new UISlider(parent_, name_);
    CopyBaseTo(clone);
    CopySliderTo(*clone);
    return clone;
}

}  // namespace ui
