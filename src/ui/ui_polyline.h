// A path of horizontal and vertical strokes through a list of points, each stroke one stretched
// image; for connector lines and frames. Points are relative to the widget's screen position.
#pragma once

#include <string>
#include <vector>

#include "core/math_vector.h"
#include "ui/ui_trsprite.h"
#include "ui/ui_widget.h"

namespace ui {

class UIPolyLine : public UIWidget {
public:
    UIPolyLine(UIWidget* parent, const std::string& name);
    ~UIPolyLine() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;

    // x: thickness of vertical strokes, y: of horizontal ones.
    const math::Vec2& GetLineWidth() const { return lineWidth_; }
    void SetLineWidth(const math::Vec2& width) { lineWidth_ = width; }
    const std::vector<math::Vec2>& GetPoints() const { return points_; }
    const math::Vec4& GetSegmentColor() const { return segmentColour_; }
    void SetSegmentColor(const math::Vec4& colour) { segmentColour_ = colour; }
    TrSprite& GetSegmentSprite() { return segment_; }

private:
    math::Vec2 lineWidth_;
    std::vector<math::Vec2> points_;
    TrSprite segment_;
    math::Vec4 segmentColour_{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace ui
