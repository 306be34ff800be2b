// Draws a spline point by point: the last point follows the pointer, a left release appends
// or picks a middle point to drag, a right release removes one. Ending the brush hands a
// spline of two or more points to the host.
#pragma once

#include "core/math_spline.h"
#include "editor/editor_brush.h"

namespace editor {

class SplineBrush : public EditorBrush {
public:
    static constexpr int kMaxPoints = 50;

    explicit SplineBrush(EditorMain* owner);
    ~SplineBrush() override;

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void OnRelease() override;
    bool OnRightUp(const math::Vec2& position) override;
    // Moves the selected point, else the last one, to the pointer.
    virtual void FollowPointer();

    const math::SplineCache2D& GetSpline() const { return spline_; }
    int GetSelected() const { return selected_; }

protected:
    math::SplineCache2D spline_;
    int selected_ = -1;
};

} // namespace editor
