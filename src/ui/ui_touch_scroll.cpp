/*
 * Pans a view over larger content with drag, fling and spring-back, once for a zoomable view and
 * once for a widget laid over a scroll list. Pointer handlers pick the mode and shift the
 * position, and the per-frame step then carries that mode on until it comes to rest. A drag takes
 * moves only after a step has run in drag mode, so presses, steps and moves must alternate in that
 * order. Velocities go into a ring of samples whose average becomes the fling speed on release.
 * Both scrollers share the axis helpers and the indicator drawing, which fades out once motion
 * ends.
 */
#include "ui/ui_touch_scroll.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/scripthelper.h"
#include "core/timer.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "platform/mouse.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_list.h"

namespace {

// Serves as the "close enough" limit for positions, zoom and speeds alike, so approaches that only
// shrink their remainder each frame can still end.
constexpr float kTouchScrollRest = 0.0001f;
constexpr float kTouchScrollSnapStep = 0.00001f;
constexpr float kTouchScrollIndicatorPixels = 6.0f;
constexpr float kTouchScrollMarginPixels = 2.0f;

// Written so that a NaN ends at the lower bound and reversed bounds do not trip.
float TouchScrollClamp(float value, float low, float high)
{
    // The negated test is what catches NaN, since each comparison with NaN is false. With reversed
    // bounds the result is simply one of the two, where std::clamp would be undefined.
    if (!(value >= low)) return low;
    return value > high ? high : value;
}

math::Vec2 TouchScrollClampVec(const math::Vec2& value, const math::Vec2& low, const math::Vec2& high)
{
    return {TouchScrollClamp(value.x, low.x, high.x), TouchScrollClamp(value.y, low.y, high.y)};
}

bool TouchScrollInside(float value, float low, float high)
{
    return value >= low && value <= high;
}

// One axis of the return into bounds: a share k of the way per frame, snapping when the step is
// too small to matter.
void TouchScrollReturnAxis(float& p, float low, float high, float k)
{
    // Position -0.1 with low 0 and k 0.2 gives a step of 0.02 and ends at -0.08. Without the snap
    // the position would only creep nearer, and the callers' test for being inside the bounds,
    // which ends the return mode, could stay false for a long time.
    float bound;
    if (p < low) {
        bound = low;
    } else if (p > high) {
        bound = high;
    } else {
        return;
    }
    const float step = (bound - p) * k;
    if (std::fabs(step) <= kTouchScrollSnapStep) {
        p = bound;
    } else {
        p += step;
    }
}

// One axis of a fling: inside the bounds it coasts, outside it loses its speed and is pulled
// toward the nearer bound.
void TouchScrollFlingAxis(float& p, float& v, float low, float high, float k, float dt)
{
    if (TouchScrollInside(p, low, high)) {
        p += v * dt;
        return;
    }
    // Dropping the speed here lets the caller's rest test pass, so a fling that has left the
    // bounds on one axis hands over to the return mode once the other axis is slow too.
    v = 0.0f;
    const float bound = p < low ? low : high;
    p += (bound - p) * k;
}

bool TouchScrollHoldsPrimary(int32_t mouseId)
{
    // A pointer without a state counts as not held.
    const input::MouseState* state = input::Mouse::GetInstance().GetState(mouseId);
    return state && state->buttons[0].down;
}

// An indicator: a light frame with a dark inside, one pixel in.
int TouchScrollBuildIndicator(const math::Vec2& minimum, const math::Vec2& maximum, num::ColorARGB outer,
                              num::ColorARGB inner, Vertex2D* out)
{
    const math::Vec2 pixel(gfx::GetInvScreenWidth(), gfx::GetInvScreenHeight());
    // Returns the number of vertices written at out, so the caller can append the next indicator
    // behind them. The inner quad comes second to lie over the frame, and its size loses two
    // pixels because it is inset on both sides.
    int count = gfx::BuildQuad(minimum, maximum - minimum, {0.0f, 0.0f}, {1.0f, 1.0f}, outer, out);
    count += gfx::BuildQuad(minimum + pixel, maximum - minimum - pixel * 2.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, inner,
                            out + count);
    return count;
}

// Everything the drawing needs from either scroller. Position, contentSize and visible must share
// one unit, as only their ratios are used; viewMin and viewMax are in screen units.
struct TouchScrollIndicatorView {
    math::Vec2 viewMin;
    math::Vec2 viewMax;
    math::Vec2 position;
    math::Vec2 contentSize;
    math::Vec2 visible;  // how much of the content the view shows on each axis
    bool drawX = false;
    bool drawY = false;
};

// Draws the two indicators of a view in one call; alpha from the timer's progress.
void TouchScrollDrawIndicators(const TouchScrollIndicatorView& view, const math::Counter& timer)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics || (!view.drawX && !view.drawY)) return;
    const float p = timer.GetProgress();
    // Opacity holds at one half for the first half of the progress and then falls in a straight
    // line: progress 0.25 gives 0.5, 0.8 gives 0.2 and 1 gives 0. The two branches meet at 0.5, so
    // there is no jump.
    const float alpha = p <= 0.5f ? 0.5f : 1.0f - p;
    const num::ColorARGB outer = num::MakeColorARGB(0.8f, 0.8f, 0.8f, alpha);
    const num::ColorARGB inner = num::MakeColorARGB(0.0f, 0.0f, 0.0f, alpha);
    const float tx = kTouchScrollIndicatorPixels * gfx::GetInvScreenWidth();
    const float ty = kTouchScrollIndicatorPixels * gfx::GetInvScreenHeight();
    const float mx = kTouchScrollMarginPixels * gfx::GetInvScreenWidth();
    const float my = kTouchScrollMarginPixels * gfx::GetInvScreenHeight();

    // Both indicators are gathered in the shared scratch buffer and sent in one draw, so nothing
    // else may fill that buffer before the draw call below.
    Vertex2D* vertices = gfx::GetScratchVertices();
    int count = 0;
    if (view.drawX && view.contentSize.x > 0.0f) {
        const float width = view.viewMax.x - view.viewMin.x;
        // A view from 0 to 1 over content 2 wide, at position 0.25 and showing 0.5, gives a bar
        // from 0.125 to 0.375. The end is taken from the start before clamping, so a bar pushed
        // past an edge during overscroll gets shorter instead of sliding along.
        float start = view.viewMin.x + width * view.position.x / view.contentSize.x;
        float end = start + width * view.visible.x / view.contentSize.x;
        start = TouchScrollClamp(start, view.viewMin.x + tx, view.viewMax.x - tx - mx);
        end = TouchScrollClamp(end, view.viewMin.x + tx, view.viewMax.x - tx - mx);
        count += TouchScrollBuildIndicator({start, view.viewMax.y - my - ty}, {end, view.viewMax.y - my}, outer, inner,
                                           vertices + count);
    }
    if (view.drawY && view.contentSize.y > 0.0f) {
        const float height = view.viewMax.y - view.viewMin.y;
        float start = view.viewMin.y + height * view.position.y / view.contentSize.y;
        float end = start + height * view.visible.y / view.contentSize.y;
        start = TouchScrollClamp(start, view.viewMin.y + ty, view.viewMax.y - ty - my);
        end = TouchScrollClamp(end, view.viewMin.y + ty, view.viewMax.y - ty - my);
        count += TouchScrollBuildIndicator({view.viewMax.x - mx - tx, start}, {view.viewMax.x - mx, end}, outer, inner,
                                           vertices + count);
    }
    if (count == 0) return;
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

}  // namespace

// ---- TouchScroll ----------------------------------------------------------------------------------

TouchScroll::TouchScroll()
{
    Reset();
}

TouchScroll::~TouchScroll() = default;

// Returns to zoom 1 at the origin and takes the screen margins afresh from the graphics settings.
// The content area, zoom range and lock are left as they were.
void TouchScroll::Reset()
{
    zoom_ = 1.0f;
    position_ = {0.0f, 0.0f};
    ready_ = true;
    moved_ = false;
    mode_ = MODE_IDLE;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    gfx::GetPixelOffsets(offsetX, offsetY);
    const uint32_t width = gfx::GetScreenWidth();
    const uint32_t height = gfx::GetScreenHeight();
    // Margins are pixel offsets turned into fractions of the screen; a screen size of 0 gives no
    // margin instead of a division by zero.
    screenMargin_ = {width ? static_cast<float>(offsetX) / static_cast<float>(width) : 0.0f,
                     height ? static_cast<float>(offsetY) / static_cast<float>(height) : 0.0f};
    ClearVelocity();
}

void TouchScroll::Update(float dt)
{
    // A locked scroller freezes in its current mode and carries on from there when unlocked.
    if (locked_) return;
    const math::Vec2 minimum = GetMinPosition();
    const math::Vec2 maximum = GetMaxPosition();
    // The sample is taken in every mode and before the drag decay below. A finger held still
    // therefore fills the ring with shrinking speeds, and a release after a pause flings weakly or
    // not at all.
    PushVelocitySample(velocity_);
    moved_ = false;
    indicatorTimer_.Tick(dt);

    switch (mode_) {
    case MODE_MOVE_TO: {
        math::Vec2 diff = target_ - position_;
        if (std::fabs(diff.x) < kTouchScrollRest && std::fabs(diff.y) < kTouchScrollRest) {
            position_ = target_;
            SetMode(MODE_IDLE);
        } else {
            const float length = std::sqrt(diff.x * diff.x + diff.y * diff.y);
            const float maxStep = GetMaxStep();
            // Caps the distance, not the direction: with 0.8 to go and a limit of 0.2 the
            // difference is scaled by a quarter. Far targets are approached at a steady pace, and
            // the last stretch slows down as the difference shrinks.
            if (length > maxStep) diff = diff * (maxStep / length);
            position_ = position_ + diff * (GetApproachRate() * dt);
        }
        position_ = TouchScrollClampVec(position_, minimum, maximum);
        ready_ = true;
        // Leaves before the shared end of the function, so a programmed move does not refill the
        // indicator timer.
        return;
    }
    case MODE_DRAG:
        velocity_ = velocity_ * GetDragDecay();
        // Opens the gate for OnMove, which ignores pointer moves until a drag has been through one
        // update.
        moved_ = true;
        break;
    case MODE_RETURN: {
        const float k = GetReturnRate() * dt;
        TouchScrollReturnAxis(position_.x, minimum.x, maximum.x, k);
        TouchScrollReturnAxis(position_.y, minimum.y, maximum.y, k);
        if (TouchScrollInside(position_.x, minimum.x, maximum.x) &&
            TouchScrollInside(position_.y, minimum.y, maximum.y)) {
            SetMode(MODE_IDLE);
        }
        break;
    }
    case MODE_FLING: {
        const float k = GetReturnRate() * dt;
        // Decay is applied once per update and not scaled by dt, unlike the movement and the pull
        // toward the bounds.
        velocity_ = velocity_ * GetFlingDecay();
        TouchScrollFlingAxis(position_.x, velocity_.x, minimum.x, maximum.x, k, dt);
        TouchScrollFlingAxis(position_.y, velocity_.y, minimum.y, maximum.y, k, dt);
        if (std::fabs(velocity_.x) < kTouchScrollRest && std::fabs(velocity_.y) < kTouchScrollRest) {
            SetMode(MODE_RETURN);
        }
        break;
    }
    case MODE_ZOOM_FLING: {
        // Only a speed that pushes further past the limit ends the zoom; one that leads back into
        // the range goes on.
        if (StopZoomAtLimits() && ((zoom_ <= zoomMin_ && zoomVelocity_ < 0.0f) ||
                                   (zoom_ >= zoomMax_ && zoomVelocity_ > 0.0f))) {
            zoomVelocity_ = 0.0f;
            // The mode change is forced because SetMode refuses the return mode while panning is
            // off, which would leave the scroller stuck in its zoom mode.
            SetMode(MODE_RETURN, true);
            ready_ = true;
            break;
        }
        zoom_ = TouchScrollClamp(zoom_ + zoomVelocity_ * dt, zoomMin_, zoomMax_);
        // A zoom of 0 shows nothing to divide by: the anchor stays at the corner.
        position_ = zoom_ != 0.0f ? zoomAnchor_ - zoomCentre_ / zoom_ : zoomAnchor_;
        zoomVelocity_ *= GetZoomDecay();
        if (std::fabs(zoomVelocity_) < kTouchScrollRest) {
            SetMode(MODE_RETURN, true);
            ready_ = true;
        }
        break;
    }
    case MODE_ZOOM_TO: {
        const float d = targetZoom_ - zoom_;
        if (std::fabs(d) < kTouchScrollRest) {
            zoom_ = targetZoom_;
            SetMode(MODE_RETURN, true);
            ready_ = true;
        } else {
            zoom_ += GetZoomApproachRate() * d * dt;
        }
        zoom_ = TouchScrollClamp(zoom_, zoomMin_, zoomMax_);
        position_ = zoom_ != 0.0f ? zoomAnchor_ - zoomCentre_ / zoom_ : zoomAnchor_;
        // The bounds are asked for again because they depend on the zoom that has just changed.
        if (clampAfterZoom_) position_ = TouchScrollClampVec(position_, GetMinPosition(), GetMaxPosition());
        break;
    }
    default:
        break;
    }

    // Any motion keeps the timer full, so the countdown to fading starts only when the scroller
    // goes idle.
    if (mode_ != MODE_IDLE) indicatorTimer_.remaining = indicatorTimer_.duration;
    if (!AllowOverscroll()) position_ = TouchScrollClampVec(position_, minimum, maximum);
}

void TouchScroll::RenderIndicators()
{
    if (!CanPan() || !ShowIndicators() || indicatorTimer_.remaining < 0.0f) return;
    const math::Vec2 minimum = GetMinPosition();
    const math::Vec2 maximum = GetMaxPosition();
    TouchScrollIndicatorView view;
    view.viewMin = viewMin_;
    view.viewMax = viewMax_;
    view.position = position_;
    view.contentSize = areaMax_ - areaMin_;
    // At zoom z the view shows 1/z content units.
    const float shown = zoom_ != 0.0f ? 1.0f / zoom_ : 0.0f;
    view.visible = {shown, shown};
    // An axis gets an indicator only if there is some range to scroll on it.
    view.drawX = minimum.x < maximum.x;
    view.drawY = minimum.y < maximum.y;
    TouchScrollDrawIndicators(view, indicatorTimer_);
}

void TouchScroll::OnZoom(const math::Vec2& centre, float zoomSpeed, bool flag)
{
    (void)flag;
    // A NaN speed has to be kept out here: it would pass the limit tests below and never fall
    // under the rest limit, so the zoom would not end.
    if (!CanZoom() || std::isnan(zoomSpeed)) return;
    if (StopZoomAtLimits() && ((zoom_ <= zoomMin_ && zoomSpeed < 0.0f) || (zoom_ >= zoomMax_ && zoomSpeed > 0.0f))) {
        return;
    }
    zoomCentre_ = centre;
    // The anchor is the content point under the zoom centre, and each zoom step solves the
    // position back from it so that this point stays put on screen. With position 0.2, centre 0.5
    // and zoom 1 the anchor is 0.7; at zoom 2 the position becomes 0.7 - 0.25 = 0.45.
    zoomAnchor_ = zoom_ != 0.0f ? position_ + centre / zoom_ : position_;
    zoomVelocity_ = zoomSpeed;
    SetMode(MODE_ZOOM_FLING);
    ready_ = false;
}

void TouchScroll::OnPress(int32_t id, const math::Vec2& point)
{
    (void)id;
    // A press is refused over the UI, while a zoom has the view, or when two pointers are down, so
    // that a pinch does not also pan.
    if (ui::UIManager::Instance().IsMouseOverUI(point) || !ready_ || IsTwoTouchDown()) return;
    SetMode(MODE_DRAG);
    // Samples left from the previous gesture would otherwise count in this one's fling.
    ClearVelocity();
    pressPosition_ = point;
}

void TouchScroll::OnRelease(int32_t id, const math::Vec2& point)
{
    (void)id;
    (void)point;
    if (mode_ != MODE_DRAG || !ready_) return;
    velocity_ = AverageVelocity();
    SetMode(MODE_FLING);
}

void TouchScroll::OnMove(const math::Vec2& from, const math::Vec2& to)
{
    // Moves between the press and the next update are dropped, as moved_ is set only by an update
    // in drag mode.
    if (mode_ != MODE_DRAG || !moved_) return;
    // At zoom 0 the view covers no content: nothing to pan.
    const math::Vec2 d = zoom_ != 0.0f ? (from - to) / zoom_ : math::Vec2(0.0f, 0.0f);
    const float dt = util::Timer::GetInstance().GetFrameTime();
    // The speed comes from the full pointer movement, even where the position below takes only
    // half of it. A frame time of 0 gives no speed instead of an infinite one.
    velocity_ = zoom_ != 0.0f && dt != 0.0f ? d / dt : math::Vec2(0.0f, 0.0f);
    const math::Vec2 minimum = GetMinPosition();
    const math::Vec2 maximum = GetMaxPosition();
    const bool inside =
        TouchScrollInside(position_.x, minimum.x, maximum.x) && TouchScrollInside(position_.y, minimum.y, maximum.y);
    // Position runs against the pointer, so the content follows the finger: at zoom 2 a move of
    // 0.1 to the right lowers x by 0.05. Outside the bounds the drag feels stiffer, with half the
    // movement.
    position_ = position_ + (inside ? d : d * 0.5f);
}

void TouchScroll::OnCancel(int32_t id)
{
    // A cancelled touch ends like a release and may still fling; the point passed on is not used
    // there.
    OnRelease(id, pressPosition_);
}

void TouchScroll::SetLocked(bool locked)
{
    locked_ = locked;
}

bool TouchScroll::IsLocked() const
{
    return locked_;
}

void TouchScroll::SetArea(const math::Vec2& minimum, const math::Vec2& maximum)
{
    areaMin_ = minimum;
    areaMax_ = maximum;
}

void TouchScroll::SetZoomRange(float minimum, float maximum)
{
    zoomMin_ = minimum;
    zoomMax_ = maximum;
}

void TouchScroll::MoveTo(const math::Vec2& target, bool immediate)
{
    // The target is clamped with the bounds of the current zoom, so set the zoom first when
    // changing both.
    target_ = TouchScrollClampVec(target, GetMinPosition(), GetMaxPosition());
    if (immediate) {
        position_ = target_;
        return;
    }
    SetMode(MODE_MOVE_TO);
    ready_ = false;
}

void TouchScroll::ZoomTo(float zoom, bool immediate, bool clampAfter)
{
    // The anchor further down divides by the zoom, so a zoom of 0 cannot be the starting point.
    if (zoom_ == 0.0f) return;
    targetZoom_ = TouchScrollClamp(zoom, zoomMin_, zoomMax_);
    clampAfterZoom_ = clampAfter;
    if (immediate) {
        zoom_ = targetZoom_;
        return;
    }
    // Zooms about the middle of the view, with the same anchor rule as OnZoom.
    zoomCentre_ = {0.5f, 0.5f};
    zoomAnchor_ = position_ + zoomCentre_ / zoom_;
    SetMode(MODE_ZOOM_TO);
    ready_ = false;
}

void TouchScroll::SetMode(int32_t mode, bool force)
{
    if (!force) {
        // The range test depends on the numeric order of the mode constants: every mode numbered
        // from the move to the fling counts as panning. A refused change leaves the current mode
        // running.
        if (mode >= MODE_MOVE_TO && mode <= MODE_FLING && !CanPan()) return;
        if (mode == MODE_ZOOM_FLING && !CanZoom()) return;
    }
    mode_ = mode;
}

math::Vec2 TouchScroll::GetMinPosition() const
{
    // The margin is fixed on screen, so in content units it shrinks as the zoom grows.
    if (UseScreenMargins() && zoom_ != 0.0f) return areaMin_ + screenMargin_ / zoom_;
    return areaMin_;
}

math::Vec2 TouchScroll::GetMaxPosition() const
{
    if (zoom_ == 0.0f) return {0.0f, 0.0f};
    const float shown = 1.0f / zoom_;
    // The view shows 1/zoom of content, so its origin must stop that far before the end: an area
    // ending at 1 gives a maximum of 0.5 at zoom 2 and 0 at zoom 1. Below that the result would
    // turn negative, and it is held at 0.
    math::Vec2 maximum = areaMax_ - math::Vec2(shown, shown);
    if (UseScreenMargins()) maximum = maximum - screenMargin_ / zoom_;
    return {std::max(maximum.x, 0.0f), std::max(maximum.y, 0.0f)};
}

bool TouchScroll::IsTwoTouchDown() const
{
    // With the override set, two held pointers are treated as an ordinary press.
    if (twoTouchOverride_) return false;
    return TouchScrollHoldsPrimary(0) && TouchScrollHoldsPrimary(1);
}

void TouchScroll::PushVelocitySample(const math::Vec2& velocity)
{
    // Advances before writing, so the oldest sample is the one replaced.
    sampleIndex_ = (sampleIndex_ + 1) % kSampleCount;
    samples_[static_cast<size_t>(sampleIndex_)] = velocity;
}

math::Vec2 TouchScroll::AverageVelocity() const
{
    math::Vec2 sum(0.0f, 0.0f);
    for (const math::Vec2& sample : samples_) sum = sum + sample;
    // Divides by the full ring size even just after a clear, when most slots may be 0. A single
    // sample v gives v / kSampleCount, which keeps very short flicks gentle.
    return sum / static_cast<float>(kSampleCount);
}

void TouchScroll::ClearVelocity()
{
    sampleIndex_ = 0;
    samples_.fill(math::Vec2(0.0f, 0.0f));
    velocity_ = {0.0f, 0.0f};
}

TouchScroll* CreateTouchScroll()
{
    return new TouchScroll();
}

// ---- ui::UITouchScroll ------------------------------------------------------------------------------

namespace ui {

namespace {

using SH = script::ScriptHelper;
using TouchScrollAlive = std::shared_ptr<const bool>;

// Wraps a coordinate of a cyclic list into [0, maximum].
void TouchScrollWrap(float& p, float maximum)
{
    if (!(maximum > 0.0f) || !std::isfinite(p)) return;
    // With maximum 1, 2.5 becomes 0.5 and -0.25 becomes 0.75, however many turns the value is off.
    // A value equal to the maximum stays there, and an empty range or a non-finite value is left
    // alone.
    if (p > maximum) p -= maximum * std::floor(p / maximum);
    if (p < 0.0f) p += maximum * std::ceil(-p / maximum);
}

float TouchScrollDirection(float d, float threshold)
{
    // Movement within the threshold counts as no direction, so a tap that wobbles does not ask for
    // a neighbouring item.
    if (std::fabs(d) <= threshold) return 0.0f;
    return d > 0.0f ? 1.0f : -1.0f;
}

}  // namespace

UITouchScroll::UITouchScroll(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_TOUCHSCROLL;
}

UITouchScroll::~UITouchScroll() = default;

bool UITouchScroll::Load(const script::LuaObject& table)
{
    // The flag is held through a shared pointer, so it can still be read if the widget is
    // destroyed during the base call. No member may be touched until it has been checked; the
    // event handlers and Update follow the same pattern.
    const TouchScrollAlive alive = GetAliveFlag();
    if (!UIWidget::Load(table)) return false;
    if (!*alive) return false;
    stopAtNearestItem_ = SH::GetTableBool(table, "StopAtNearestItem", false);
    renderScrollbar_ = SH::GetTableBool(table, "RenderScrollbar", true);
    return true;
}

bool UITouchScroll::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    writer.WriteInt("StopAtNearestItem", stopAtNearestItem_ ? 1 : 0);
    writer.WriteInt("RenderScrollbar", renderScrollbar_ ? 1 : 0);
    return true;
}

void UITouchScroll::CopyTouchScrollTo(UITouchScroll& target) const
{
    // The cast is there because the base copy is called on a non-const widget. The motion state
    // goes along, so a copy made in mid-fling continues that fling.
    const_cast<UITouchScroll*>(this)->CopyBaseTo(&target);
    target.contentMin_ = contentMin_;
    target.contentSize_ = contentSize_;
    target.position_ = position_;
    target.velocity_ = velocity_;
    target.mode_ = mode_;
    target.samples_ = samples_;
    target.sampleIndex_ = sampleIndex_;
}

UIWidget* UITouchScroll::Clone()
{
    auto* clone = new UITouchScroll(parent_, name_);
    CopyTouchScrollTo(*clone);
    return clone;
}

void UITouchScroll::Stop()
{
    mode_ = TouchScroll::MODE_IDLE;
    ClearVelocity();
}

// Not a plain getter: it also refreshes contentSize_ and the two scrollable flags from the list.
// Callers that use those members must call this first.
math::Vec2 UITouchScroll::GetMaxPosition()
{
    if (!content_) return contentSize_;
    const math::Vec2& range = content_->GetScrollRange();
    // A list with next to nothing to scroll gives the minimum as its maximum, which makes Step
    // return early and Render draw no indicators.
    if (range.x < kTouchScrollRest && range.y < kTouchScrollRest) return contentMin_;
    contentSize_ = content_->GetContentSize();
    const math::Vec2& listSize = content_->GetSize();
    scrollableX_ = contentSize_.x != listSize.x;
    scrollableY_ = contentSize_.y != listSize.y;
    return {std::max(contentSize_.x - listSize.x, 0.0f), std::max(contentSize_.y - listSize.y, 0.0f)};
}

math::Vec2 UITouchScroll::GetFraction(const math::Vec2& point)
{
    if (point.x == 0.0f && point.y == 0.0f) return {0.0f, 0.0f};
    const math::Vec2 size = GetMaxPosition() - contentMin_;
    // With a range of 2, position 0.5 gives the fraction 0.25. An axis without range gives 0
    // instead of dividing by it.
    return {size.x != 0.0f ? point.x / size.x : 0.0f, size.y != 0.0f ? point.y / size.y : 0.0f};
}

math::Vec2 UITouchScroll::GetContentFraction()
{
    return GetFraction(position_);
}

void UITouchScroll::SyncFromContent(const math::Vec2& fraction)
{
    const math::Vec2 size = GetMaxPosition() - contentMin_;
    // The reverse of GetFraction, for when the list was scrolled by other means. Going idle stops
    // a running fling from pulling the position away again.
    position_ = {fraction.x * size.x, fraction.y * size.y};
    mode_ = TouchScroll::MODE_IDLE;
}

bool UITouchScroll::OnMousePress(const math::Vec2& point, int32_t button)
{
    const TouchScrollAlive alive = GetAliveFlag();
    UIWidget::OnMousePress(point, button);
    if (!*alive) return false;
    // A hidden or inactive scroller takes no drags.
    if (visible_ && active_ && HitTest(point)) {
        mode_ = TouchScroll::MODE_DRAG;
        ClearVelocity();
        // The press point is kept for the snap at the end of the fling, which compares it with the
        // release point.
        dragStart_ = position_;
        pressPoint_ = point;
    }
    // The press also reaches the widgets below (the list's items).
    return false;
}

bool UITouchScroll::OnMouseMove(const math::Vec2& previous, const math::Vec2& point)
{
    const TouchScrollAlive alive = GetAliveFlag();
    UIWidget::OnMouseMove(previous, point);
    if (!*alive) return false;
    if (!HitTest(point)) {
        // The fling starts as the pointer leaves.
        if (mode_ == TouchScroll::MODE_DRAG) {
            velocity_ = AverageVelocity();
            mode_ = TouchScroll::MODE_FLING;
        }
        return false;
    }
    // As in TouchScroll, a drag must have been through one Step before its moves count.
    if (mode_ != TouchScroll::MODE_DRAG || !moved_) return false;
    math::Vec2 d = previous - point;
    const float dt = util::Timer::GetInstance().GetFrameTime();
    velocity_ = dt != 0.0f ? d / dt : math::Vec2(0.0f, 0.0f);
    // Step pushes the current velocity as well, so movement made through this handler weighs more
    // in the average than frames without any.
    PushVelocitySample(velocity_);
    const math::Vec2 maximum = GetMaxPosition();
    // An axis that cannot scroll is left out of the test, so it does not stiffen the drag. If
    // either of the others is outside, both axes move at half rate.
    const bool outX = scrollableX_ && !TouchScrollInside(position_.x, contentMin_.x, maximum.x);
    const bool outY = scrollableY_ && !TouchScrollInside(position_.y, contentMin_.y, maximum.y);
    if (outX || outY) d = d * 0.5f;
    position_ = position_ + d;
    if (content_ && content_->IsCyclic()) {
        // Wrapping brings the position of a cyclic list back into range, so dragging on does not
        // meet an edge.
        if (scrollableX_) TouchScrollWrap(position_.x, maximum.x);
        if (scrollableY_) TouchScrollWrap(position_.y, maximum.y);
    }
    return false;
}

bool UITouchScroll::OnMouseUp(const math::Vec2& point, int32_t button)
{
    const TouchScrollAlive alive = GetAliveFlag();
    UIWidget::OnMouseUp(point, button);
    if (!*alive) return false;
    if (mode_ == TouchScroll::MODE_DRAG) {
        velocity_ = AverageVelocity();
        mode_ = TouchScroll::MODE_FLING;
        releasePoint_ = point;
    }
    return false;
}

bool UITouchScroll::Update(float dt)
{
    if (!IsActiveAndVisibleInTree()) {
        // A hidden or inactive scroller drops its motion for good: showing it again does not
        // resume the fling.
        Stop();
        return true;
    }
    UISprite& sprite = sprites_[kScrollSprite];
    if (SpriteShows(sprite)) sprite.Load(dt);
    const TouchScrollAlive alive = GetAliveFlag();
    UIWidget::Update(dt);
    if (!*alive) return true;
    indicatorTimer_.Tick(dt);
    Step(dt);
    return true;
}

void UITouchScroll::Step(float dt)
{
    const math::Vec2 minimum = contentMin_;
    const math::Vec2 maximum = GetMaxPosition();
    // With no range on either axis nothing is stepped, and the mode stays as it is.
    if (minimum.x == maximum.x && minimum.y == maximum.y) return;
    PushVelocitySample(velocity_);
    moved_ = false;

    switch (mode_) {
    case TouchScroll::MODE_DRAG:
        if (!TouchScrollHoldsPrimary(0)) {
            // The release happened where the widget did not see it.
            velocity_ = AverageVelocity();
            mode_ = TouchScroll::MODE_FLING;
        } else {
            velocity_ = velocity_ * kDragDecay;
            moved_ = true;
        }
        break;
    case TouchScroll::MODE_RETURN: {
        const float k = kReturnRate * dt;
        TouchScrollReturnAxis(position_.x, minimum.x, maximum.x, k);
        TouchScrollReturnAxis(position_.y, minimum.y, maximum.y, k);
        if (TouchScrollInside(position_.x, minimum.x, maximum.x) &&
            TouchScrollInside(position_.y, minimum.y, maximum.y)) {
            mode_ = TouchScroll::MODE_IDLE;
        }
        break;
    }
    case TouchScroll::MODE_FLING: {
        const float k = kReturnRate * dt;
        velocity_ = velocity_ * kFlingDecay;
        TouchScrollFlingAxis(position_.x, velocity_.x, minimum.x, maximum.x, k, dt);
        TouchScrollFlingAxis(position_.y, velocity_.y, minimum.y, maximum.y, k, dt);
        if (content_ && content_->IsCyclic()) {
            if (scrollableX_) TouchScrollWrap(position_.x, maximum.x);
            if (scrollableY_) TouchScrollWrap(position_.y, maximum.y);
        }
        const float speed = content_ ? content_->GetScrollSpeed() : 0.0f;
        // Snapping takes over while the fling still has some speed, once both axes are slower than
        // the list's own scroll speed. Otherwise the fling runs down to rest and goes through the
        // return mode.
        if (stopAtNearestItem_ && content_ && std::fabs(velocity_.x) < speed && std::fabs(velocity_.y) < speed) {
            mode_ = TouchScroll::MODE_IDLE;
            // Press minus release has the sign of the scroll: pressing at x 0.6 and letting go at
            // 0.4 gives 0.2, and so direction 1 if that exceeds the threshold.
            const math::Vec2 d = pressPoint_ - releasePoint_;
            const math::Vec2 direction(TouchScrollDirection(d.x, snapThreshold_),
                                       TouchScrollDirection(d.y, snapThreshold_));
            content_->SnapToNearestItem(direction);
        } else if (std::fabs(velocity_.x) < kTouchScrollRest && std::fabs(velocity_.y) < kTouchScrollRest) {
            mode_ = TouchScroll::MODE_RETURN;
        }
        break;
    }
    default:
        break;
    }

    // The list's edges spring back through the return mode: no clamp here.
    if (mode_ != TouchScroll::MODE_IDLE) indicatorTimer_.remaining = indicatorTimer_.duration;
}

bool UITouchScroll::Render(bool force)
{
    (void)force;
    if (!visible_) return false;
    if (!renderScrollbar_ || indicatorTimer_.remaining < 0.0f) return true;
    // Must come before contentSize_ is read below, as this call brings it up to date.
    const math::Vec2 maximum = GetMaxPosition();
    TouchScrollIndicatorView view;
    view.viewMin = screenPos_;
    view.viewMax = screenPos_ + size_;
    view.position = position_;
    view.contentSize = contentSize_;
    // The scroller lies over its list: the view shows its own size of the content.
    view.visible = size_;
    view.drawX = maximum.x > contentMin_.x;
    view.drawY = maximum.y > contentMin_.y;
    TouchScrollDrawIndicators(view, indicatorTimer_);
    return true;
}

void UITouchScroll::PushVelocitySample(const math::Vec2& velocity)
{
    sampleIndex_ = (sampleIndex_ + 1) % TouchScroll::kSampleCount;
    samples_[static_cast<size_t>(sampleIndex_)] = velocity;
}

math::Vec2 UITouchScroll::AverageVelocity() const
{
    math::Vec2 sum(0.0f, 0.0f);
    for (const math::Vec2& sample : samples_) sum = sum + sample;
    return sum / static_cast<float>(TouchScroll::kSampleCount);
}

void UITouchScroll::ClearVelocity()
{
    sampleIndex_ = 0;
    samples_.fill(math::Vec2(0.0f, 0.0f));
    velocity_ = {0.0f, 0.0f};
}

}  // namespace ui
