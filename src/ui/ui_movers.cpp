/*
 * Implements the steps a widget can queue: swapping its image, fading its colour, moving it,
 * hiding it and playing particles. Creators hand a new step to the widget, whose updates drive
 * Apply and Finish through the base step machine. Fades and moves derive their value from the
 * progress instead of adding up deltas, and Finish writes the exact end value. The particle step
 * can outlast its duration, holding back its end while particles live.
 */
#include "ui/ui_movers.h"

#include "core/random.h"
#include "graphics/draw2d.h"
#include "scene/part2d/part2d.h"
#include "ui/ui_widget.h"

namespace {

// Particles spread this many pixels around the outline's centre on both axes.
constexpr float kMoverParticleSpreadPixels = 5.0f;
constexpr float kMoverOutlineStep = 2.0f;
constexpr float kMoverElongation = 1.5f;

// Does not clamp t; the callers pass GetProgress, which stays within 0 to 1.
math::Vec2 MoverLerp(const math::Vec2& a, const math::Vec2& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

math::Vec4 MoverLerp4(const math::Vec4& a, const math::Vec4& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

math::Vec2 MoverOutlineCentroid(const math::ObjectEdge& outline)
{
    const auto& points = outline.GetPoints();
    // An outline without points must leave here, or the average below would divide by zero.
    if (points.empty()) return {};
    math::Vec2 sum;
    for (const math::Vec2& point : points) sum = sum + point;
    const float n = static_cast<float>(points.size());
    return {sum.x / n, sum.y / n};
}

// The widget itself when it shows an image, else its first direct child that does, else the
// widget.
ui::UIWidget* MoverParticleAnchor(ui::UIWidget* widget)
{
    if (widget->HasDrawableImage()) return widget;
    for (auto& entry : *widget) {
        if (entry.item && entry.item->HasDrawableImage()) return entry.item;
    }
    return widget;
}

// Templated on the step kind so that each creator returns its own type without a cast. The command
// is set first, so the step is complete when the widget's list receives it.
template <typename Step>
Step* MoverAttach(ui::UIWidget* widget, Step* step, const std::string& finishCommand)
{
    step->SetFinishCommand(finishCommand);
    widget->AddMover(step);
    return step;
}

} // namespace

// ---- UISetImage ---------------------------------------------------------------------------------

UISetImage* UISetImage::Create(ui::UIWidget* widget, float delay, const std::string& image,
                               const std::string& finishCommand)
{
    if (!widget) return nullptr;
    return MoverAttach(widget, new UISetImage(widget, delay, image), finishCommand);
}

// The duration of -1 makes the step instant, so Update goes from the delay straight to Finish and
// never calls Apply.
UISetImage::UISetImage(ui::UIWidget* widget, float delay, const std::string& image)
    : UIMover(widget, delay, -1.0f, true), image_(image)
{
}

void UISetImage::Finish()
{
    // Also when stopped: a stopped sequence still ends on its images.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    if (widget_) widget_->SetImage(ui::UIWidget::kStateOff, image_);
    // The tail reads members, so it is skipped if setting the image deleted the widget and this
    // step with it.
    if (*alive) FinishTail();
}

// ---- UIXFade ------------------------------------------------------------------------------------

UIXFade* UIXFade::Create(ui::UIWidget* widget, float delay, float duration, const math::Vec2& alphas,
                         const std::string& finishCommand)
{
    if (!widget) return nullptr;
    // Only the colour's red, green and blue are kept; the alphas are the caller's.
    const num::ColorARGB colour = widget->GetColor();
    // The colour is packed as 0xAARRGGBB: 0xFFFF8000 gives red 1.0, green 128 / 255 = 0.502 and
    // blue 0, and its top byte is dropped.
    const float r = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    const float b = static_cast<float>(colour & 0xFFu) / 255.0f;
    return MoverAttach(widget,
                       new UIXFade(widget, delay, duration, math::Vec4(r, g, b, alphas.x), math::Vec4(r, g, b, alphas.y)),
                       finishCommand);
}

UIXFade::UIXFade(ui::UIWidget* widget, float delay, float duration, const math::Vec4& start, const math::Vec4& end)
    : UIMover(widget, delay, duration, true), start_(start), end_(end)
{
}

void UIXFade::Apply(float dt)
{
    (void)dt;
    // After MarkDone the remaining time is -1, so the progress clamps to 1 and a further active
    // update of a timed fade lands on the end colour, although Finish is not called.
    const math::Vec4 colour = MoverLerp4(start_, end_, GetProgress());
    if (widget_) widget_->SetColor(colour.x, colour.y, colour.z, colour.w);
}

void UIXFade::Finish()
{
    // Needed because Apply runs before the time is spent: a fade of 1 second at 0.3 seconds per
    // update applies progress 0, 0.3, 0.6 and 0.9, then finishes without reaching 1.
    if (widget_) widget_->SetColor(end_.x, end_.y, end_.z, end_.w);
    FinishTail();
}

// ---- UIHide -------------------------------------------------------------------------------------

UIHide* UIHide::Create(ui::UIWidget* widget)
{
    if (!widget) return nullptr;
    return MoverAttach(widget, new UIHide(widget), std::string());
}

UIHide::UIHide(ui::UIWidget* widget) : UIMover(widget, 0.0f, 0.0f, true) {}

void UIHide::Finish()
{
    // Does not go through FinishTail, so neither a command nor a callback runs. Both marks are set
    // before the widget is hidden, and no member is touched after that call.
    if (finished_) return;
    finished_ = true;
    stopped_ = true;
    if (widget_) widget_->SetVisible(false);
}

// ---- UIMove -------------------------------------------------------------------------------------

UIMove* UIMove::Create(ui::UIWidget* widget, float delay, float duration, const math::Vec2& start,
                       const math::Vec2& end, const std::string& finishCommand)
{
    if (!widget) return nullptr;
    return MoverAttach(widget, new UIMove(widget, delay, duration, start, end), finishCommand);
}

UIMove::UIMove(ui::UIWidget* widget, float delay, float duration, const math::Vec2& start, const math::Vec2& end)
    : UIMover(widget, delay, duration, true), start_(start), end_(end)
{
}

void UIMove::Apply(float dt)
{
    (void)dt;
    if (widget_) widget_->SetPosition(MoverLerp(start_, end_, GetProgress()));
}

void UIMove::Finish()
{
    // Taken before the move, since the flag must still be readable if SetPosition ends with this
    // step deleted.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    if (widget_) widget_->SetPosition(end_);
    if (*alive) FinishTail();
}

// ---- UIPart -------------------------------------------------------------------------------------

UIPart* UIPart::Create(ui::UIWidget* widget, float delay, float duration, const std::string& particleSystem,
                       const std::string& finishCommand)
{
    if (!widget) return nullptr;
    return MoverAttach(widget, new UIPart(widget, delay, duration, particleSystem), finishCommand);
}

UIPart::UIPart(ui::UIWidget* widget, float delay, float duration, const std::string& particleSystem)
    : UIMover(widget, delay, duration, false)
{
    // With an empty name nothing is acquired and the system stays null, which the other methods
    // check for.
    if (!particleSystem.empty()) system_ = part2d::Part2DCache::Instance().Acquire(particleSystem);
    anchor_ = widget ? MoverParticleAnchor(widget) : nullptr;
    if (anchor_) anchor_->SetUseMask(true);
}

UIPart::~UIPart()
{
    // Pairs with the one Acquire in the constructor; steps cannot be copied, so a system is not
    // given back twice.
    if (system_) part2d::Part2DCache::Instance().Release(system_);
}

void UIPart::PostRender()
{
    if (system_) system_->Render({0.0f, 0.0f}, 1.0f, {0.0f, 0.0f}, 1.0f);
}

void UIPart::Apply(float dt)
{
    if (stopped_) return;
    // Waits for the first active update, so the anchor's size and position are read when the delay
    // is over and not at creation.
    if (!started_) PlaceParticles();
    if (system_) system_->Tick(dt);
}

void UIPart::Finish()
{
    if (stopped_) return;
    // In a timed step Update calls Apply first, so this branch serves a Finish that comes before
    // any Apply.
    if (!started_) {
        PlaceParticles();
        finished_ = false;
        return;
    }
    if (system_) {
        const part2d::Part2DGroup* group = system_->GetGroup(0);
        // Only the first group decides. The remaining time stays below zero, so Update marks the
        // step finished and calls Finish again each time; clearing the mark here keeps the step
        // going until the group is empty.
        if (group && group->GetLiveCount() > 0) {
            finished_ = false;
            return;
        }
    }
    FinishTail();
    // This kind leaves the finished mark to the step machine, which would call Finish once more
    // in the next update and run the command and callback twice; the tail has run, so it is over.
    finished_ = true;
}

void UIPart::PlaceParticles()
{
    // Set even without a system, so that a step without particles finishes like any other.
    started_ = true;
    if (!system_ || !anchor_) return;
    if (!outlineBuilt_) {
        const math::Vec2& size = anchor_->GetSize();
        // A size of 0.3 by 0.1 counts as elongated, since 0.3 is more than 1.5 * 0.1; 0.12 by 0.1
        // does not and gets the radial outline.
        const bool elongated = size.x > kMoverElongation * size.y || size.y > kMoverElongation * size.x;
        outline_.BuildFromWidget(anchor_, kMoverOutlineStep, 0.0f, true,
                                 elongated ? math::ObjectEdge::KIND_SCANLINES : math::ObjectEdge::KIND_RADIAL);
        outlineBuilt_ = true;
    }
    // The outline is relative to the anchor, so its centre is added to the anchor's present screen
    // position.
    const math::Vec2 centre = anchor_->GetScreenPosition() + MoverOutlineCentroid(outline_);
    // Turns pixels into screen fractions for each axis: at a width of 1000 pixels, 5 pixels become
    // 0.005. One shared factor would distort the spread on a screen that is not square.
    const float spreadX = kMoverParticleSpreadPixels * gfx::GetInvScreenWidth();
    const float spreadY = kMoverParticleSpreadPixels * gfx::GetInvScreenHeight();
    num::Random& random = num::GetRandom();
    for (int32_t g = 0; g < system_->GetGroupCount(); ++g) {
        part2d::Part2DGroup* group = system_->GetGroup(g);
        if (!group) continue;
        const int32_t capacity = group->GetCapacity();
        // Fills the group in one go; each particle draws its own offset, so they do not all start
        // on one point.
        for (int32_t i = 0; i < capacity; ++i) {
            const math::Vec2 offset(random.RangeFloat(-spreadX, spreadX), random.RangeFloat(-spreadY, spreadY));
            group->SpawnParticle(centre + offset);
        }
    }
}
