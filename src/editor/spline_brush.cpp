/*
 * Edits a spline under the mouse: Render keeps one point glued to the pointer, and the release
 * handlers change which point that is. selected_ is the shared state: -1 means the trailing last
 * point follows, another value is the index of a picked point. The destructor passes the result to
 * the owner.
 */
#include "editor/spline_brush.h"

#include "editor/editor_main.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"

namespace editor {

namespace {

constexpr float kSpacing = 0.01f;
constexpr num::ColorARGB kWhite = 0xFFFFFFFFu;
constexpr num::ColorARGB kRed = 0xFFFF0000u;

} // namespace

SplineBrush::SplineBrush(EditorMain* owner) : EditorBrush(owner), spline_(kSpacing, kMaxPoints)
{
    helpText_ = "Spline Editor\t\t\t\nLMB to create a spline node\t\t\t\nRMB to delete a node\t\t\t\n"
                "Space to exit and add spline\t\t\t\n";
}

SplineBrush::~SplineBrush()
{
    // Only the trailing point at the pointer is no spline worth handing on.
    if (owner_ && spline_.GetCount() >= 2) owner_->OnSplineDone(spline_);
}

void SplineBrush::Render(const math::Vec2& cameraOffset, float zoom)
{
    // The trailing point must exist before FollowPointer runs, so an empty spline gets one here,
    // also after the last point was removed.
    if (spline_.GetCount() == 0) spline_.AddPoint(GetPointerWorldPos());
    FollowPointer();
    dd::Manager& draw = dd::Manager::GetInstance();
    // The points are world positions: back to the screen the way the pointer came from it.
    draw.AddSpline2(&spline_, 0.0f, kWhite, false, cameraOffset, zoom);
    if (!owner_) return;
    const math::Vec2 half(5.0f * zoom * gfx::GetInvScreenWidth(), 5.0f * zoom * gfx::GetInvScreenHeight());
    const math::Vec2& pointer = owner_->GetPointer();
    draw.AddBox2D(pointer - half, pointer + half, kRed, true);
}

void SplineBrush::FollowPointer()
{
    const int index = selected_ > 0 ? selected_ : spline_.GetCount() - 1;
    if (index < 0 || index >= spline_.GetCount()) return;
    spline_.SetPoint(index, GetPointerWorldPos());
}

void SplineBrush::OnRelease()
{
    // This release ends a drag: the point stays where it was dropped and no new one is added.
    if (selected_ >= 0) {
        selected_ = -1;
        return;
    }
    int index = -1;
    // The first point cannot be picked, nor the last, which is the trailing one.
    if (spline_.FindNearestPoint(GetPointerWorldPos(), index) && index > 0 && index < spline_.GetCount() - 1) {
        selected_ = index;
        return;
    }
    spline_.AddPoint(GetPointerWorldPos());
}

bool SplineBrush::OnRightUp(const math::Vec2&)
{
    int index = selected_;
    // A point being dragged is removed without a search; otherwise the one found near the pointer
    // goes.
    if (index < 0 && !spline_.FindNearestPoint(GetPointerWorldPos(), index)) return false;
    if (index < 0 || index >= spline_.GetCount()) return false;
    spline_.RemovePoint(index);
    selected_ = -1;
    return true;
}

} // namespace editor
