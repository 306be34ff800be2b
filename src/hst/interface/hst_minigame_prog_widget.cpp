/*
 * Draws a ring of progress arcs as a widget, with a time bar below it on request. SetGoals sizes
 * the widget from its parent and resets the goals; the other setters only store values, and Render
 * turns them into arcs and a clipped bar each time it runs. The angles come from SegmentDegrees
 * and SegmentStart, so arcs and gaps stay in step.
 */
#include "hst/interface/hst_minigame_prog_widget.h"

#include <algorithm>
#include <iterator>

#include "graphics/draw2d.h"
#include "graphics/graphics.h"

namespace hst {

namespace {

constexpr int32_t kFullImage = 3;
constexpr int32_t kEmptyImage = 4;

} // namespace

HSTMinigameProgWidget::HSTMinigameProgWidget(ui::UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    SetStateImage(kEmptyImage, "minigame_bar_empty");
    SetStateImage(kFullImage, "minigame_bar_full");
    // The timer pictures must be set up before SetGoals, which reads the empty one's size to shape
    // the time bar.
    timerEmpty_.Setup("minigametimer_empty", {0.0f, 0.0f}, {1.0f, 1.0f});
    timerFull_.Setup("minigametimer_full", {0.0f, 0.0f}, {1.0f, 1.0f});
    SetGoals(1, {});
}

HSTMinigameProgWidget::~HSTMinigameProgWidget() = default;

void HSTMinigameProgWidget::SetGoals(int32_t count, const EventDelegate& onClick)
{
    goalCount_ = std::clamp(count, 1, kMaxGoals);
    timerShown_ = false;
    std::fill(std::begin(goals_), std::end(goals_), 0.0f);
    SetSize(GetParent() ? GetParent()->GetSize() : math::Vec2(0.0f, 0.0f));
    math::Vec2 picture;
    timerEmpty_.GetSize(picture, 1.0f);
    const float width = GetSize().x * 1.25f;
    // A missing picture has no aspect to keep: the bar is then flat.
    timeBarSize_ = math::Vec2(width, picture.x > 0.0f ? width * picture.y / picture.x : 0.0f);
    SetEvent(EVENT_LMB_RELEASE, onClick);
}

float HSTMinigameProgWidget::GetGoalProgress(int32_t goal) const
{
    // The limit is the array's size, not goalCount_: with 4 segments, goal 7 can still be stored
    // and read, but Render doesn't draw it.
    return goal >= 0 && goal < kMaxGoals ? goals_[goal] : 0.0f;
}

void HSTMinigameProgWidget::SetGoalProgress(int32_t goal, float progress)
{
    if (goal >= 0 && goal < kMaxGoals) goals_[goal] = progress;
}

float HSTMinigameProgWidget::SegmentDegrees(int32_t count)
{
    const auto n = static_cast<float>(std::clamp(count, 1, kMaxGoals));
    return (kRingDegrees - (n - 1.0f) * kGapDegrees) / n;
}

// Angles run past 360 without wrapping. Four goals give segments of 66.25 degrees starting at 220,
// 291.25, 362.5 and 433.75; the last ends at 500, which is 140, so the opening lies between 140
// and 220.
float HSTMinigameProgWidget::SegmentStart(int32_t count, int32_t k)
{
    return kFirstSegmentDegrees + static_cast<float>(k) * (SegmentDegrees(count) + kGapDegrees);
}

void HSTMinigameProgWidget::DrawArc(ui::UISprite& picture, float from, float to)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    const math::Vec2 size = GetSize();
    const math::Vec2 centre = (GetScreenPosition() + size * 0.5f - GetRenderOffset()) * GetRenderZoom();
    const float uvExtent[2] = {picture.uv2.x - picture.uv1.x, picture.uv2.y - picture.uv1.y};
    Vertex2D* vertices = gfx::GetScratchVertices();
    const int count = gfx::BuildArc(centre, size.x, from, to, 0xFFFFFFFFu, uvExtent, vertices);
    picture.BindTexture(0);
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

bool HSTMinigameProgWidget::Render(bool)
{
    const math::Vec2 size = GetSize();
    if (size.x < 0.001f || size.y < 0.001f) return false;

    const float segment = SegmentDegrees(goalCount_);
    for (int32_t k = 0; k < goalCount_; ++k) {
        const float start = SegmentStart(goalCount_, k);
        // The full and the empty arc meet at this angle. With four goals and goals_[1] at 0.5,
        // segment 1 is full from 291.25 to 324.375 and empty from there to 357.5.
        const float filled = start + segment * goals_[k];
        DrawArc(GetSprite(kFullImage), start, filled);
        DrawArc(GetSprite(kEmptyImage), filled, start + segment);
    }

    if (timerShown_) {
        const math::Vec2 corner = GetScreenPosition() + math::Vec2(-0.01f, size.y + 0.01f);
        DrawSprite(timerEmpty_, corner, timeBarSize_, 0.0f, 1.0f, 0xFFFFFFFFu);
        timerEmpty_.Render();
        DrawSprite(timerFull_, corner, timeBarSize_, 0.0f, 1.0f, 0xFFFFFFFFu);
        // The clip spans the fraction of the bar's width from its left corner: 0.25 of a bar 0.2
        // wide shows 0.05. The full picture keeps its whole size, so it is cut off rather than
        // squeezed.
        const math::Vec2 clipEnd = GetScreenPosition() + math::Vec2(timerFraction_ * timeBarSize_.x - 0.01f,
                                                                    size.y + 0.01f + timeBarSize_.y);
        timerFull_.RenderClipped((corner - GetRenderOffset()) * GetRenderZoom(),
                                 (clipEnd - GetRenderOffset()) * GetRenderZoom());
    }
    return true;
}

} // namespace hst
