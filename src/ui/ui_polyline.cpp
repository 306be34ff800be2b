/*
 * Draws a point list as a chain of axis-aligned boxes, all through the single sprite segment_.
 * Load fills the points, stroke widths and sprite settings; Render then walks neighbouring pairs,
 * sets the sprite's box, maps it by the render offset and zoom, and draws it before the next pair
 * reuses the sprite. Nothing is stored per stroke, so a moved widget needs no rebuilding.
 */
#include "ui/ui_polyline.h"

#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// One pixel as a fraction of the screen, separately per axis: (0.001, 0.002) on a 1000 by 500
// screen. It is the line width until another is given.
math::Vec2 PolyLineOnePixel()
{
    return {gfx::GetInvScreenWidth(), gfx::GetInvScreenHeight()};
}

// A malformed entry yields a default point instead of being dropped, so the later points keep
// their indices.
math::Vec2 PolyLinePoint(const script::LuaObject& entry)
{
    const script::LuaObject x = entry.GetByIndex(1);
    const script::LuaObject y = entry.GetByIndex(2);
    if (!x.IsNumber() || !y.IsNumber()) return {};
    return {x.GetFloat(), y.GetFloat()};
}

} // namespace

UIPolyLine::UIPolyLine(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_POLYLINE;
    lineWidth_ = PolyLineOnePixel();
}

UIPolyLine::~UIPolyLine() = default;

bool UIPolyLine::Load(const script::LuaObject& table)
{
    if (!UIWidget::Load(table)) return false;
    lineWidth_ = SH::GetTableVec2(table, "LineWidth", PolyLineOnePixel());
    const std::vector<script::LuaObject> entries =
        script::ListEntries(SH::GetField(table, "Points"), script::kMaxListEntries, "Points");
    if (entries.size() >= 2) {
        for (const script::LuaObject& entry : entries) points_.push_back(PolyLinePoint(entry));
    }
    const std::string image = SH::GetTableString(table, "SegmentImage", "");
    // The image brings the whole picture's rectangle; (1, 1) would take in the texture's padding.
    if (!image.empty()) segment_.SetImage(image);
    segmentColour_ = SH::GetTableVec4(table, "SegmentColor", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    segment_.SetAdditive(SH::GetTableBool(table, "SegmentAdditive", false));
    return true;
}

bool UIPolyLine::SaveProperties(script::WriteLua& writer)
{
    writer.WriteVec2("LineWidth", lineWidth_);
    writer.WriteString("SegmentImage", segment_.GetImageName());
    writer.WriteVec4("SegmentColor", segmentColour_);
    return true;
}

bool UIPolyLine::Update(float dt)
{
    UIWidget::Update(dt);
    return true;
}

bool UIPolyLine::Render(bool force)
{
    if (!force) {
        if (!visible_) return false;
        UIManager* manager = walk::ManagerOf(*this);
        if (manager && manager->GetDragWidget() == this) return false;
    }
    UIWidget::Render(force);

    segment_.SetVisible(true);
    segment_.SetColor(num::MakeColorARGB(segmentColour_.x, segmentColour_.y, segmentColour_.z, segmentColour_.w));
    if (points_.size() < 2) return false;

    // With a width of (0.01, 0.02), a stroke from (0.5, 0.2) to (0.5, 0.6) becomes the box (0.495,
    // 0.19) to (0.505, 0.61); the extra half width lets two strokes meeting at a bend fill the
    // corner.
    const math::Vec2 h = lineWidth_ * 0.5f;
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const math::Vec2 a = points_[i] + screenPos_;
        const math::Vec2 b = points_[i + 1] + screenPos_;
        // Strokes run from the smaller end to the larger, half a width past both.
        if (a.x == b.x && a.y != b.y) {
            if (b.y < a.y) {
                segment_.SetBox(b - h, a + h);
            } else {
                segment_.SetBox(a - h, b + h);
            }
        } else if (a.y == b.y && a.x != b.x) {
            if (b.x > a.x) {
                segment_.SetBox(a - h, b + h);
            } else {
                segment_.SetBox(b - h, a + h);
            }
        } else {
            // Diagonal pairs and repeated points get no box; the path goes on with the next pair.
            continue;
        }
        segment_.MapCorners(renderOffset_, renderZoom_);
        segment_.Draw();
    }
    return true;
}

} // namespace ui
