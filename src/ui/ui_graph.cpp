/*
 * Draws a line graph that grows out of a base line and sinks back into it. Node values are turned
 * into screen heights by Rebuild, which blends them with the base line by height_, the 0 to 1
 * state of the animation. Rise and Drop only set the state; Update then moves height_, fires an
 * event at either end and rebuilds. Render rebuilds once more and draws, from back to front, the
 * fill, columns, levels, curve points and marks.
 */
#include "ui/ui_graph.h"

#include <algorithm>
#include <cmath>

#include "core/lua_state.h"
#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;

// Turns pixels into fractions of the screen, the unit of the widget's sizes: on an 800 by 600
// screen, 4 pixels across are 0.005.
math::Vec2 GraphPixels(float x, float y)
{
    return {x * gfx::GetInvScreenWidth(), y * gfx::GetInvScreenHeight()};
}

bool GraphHasImage(const TrSprite& sprite)
{
    return sprite.GetImage() != nullptr;
}

// Scales only the alpha, so a part fades in as the graph rises: alpha 0.8 at height 0.5 gives 0.4.
num::ColorARGB GraphFadedColour(const math::Vec4& colour, float height)
{
    return num::MakeColorARGB(colour.x, colour.y, colour.z, colour.w * height);
}

// A missing image name keeps the sprite's present image, while a missing colour or additive flag
// resets to white or false.
void GraphLoadSprite(TrSprite& sprite, const script::LuaObject& table, const std::string& prefix)
{
    const std::string image = SH::GetTableString(table, prefix + "Image", std::string());
    if (!image.empty()) sprite.SetImage(image);
    const math::Vec4 colour = SH::GetTableVec4(table, prefix + "Color", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    sprite.SetColor(num::MakeColorARGB(colour.x, colour.y, colour.z, colour.w));
    sprite.SetAdditive(SH::GetTableBool(table, prefix + "Additive", false));
}

void GraphSaveSprite(script::WriteLua& writer, const TrSprite& sprite, const std::string& prefix)
{
    writer.WriteString((prefix + "Image").c_str(), sprite.GetImageName());
    // One corner is enough, since GraphLoadSprite sets a single colour for the sprite.
    writer.WriteVec4((prefix + "Color").c_str(), num::ColorFromARGB(sprite.GetCornerColor(0)));
    writer.WriteInt((prefix + "Additive").c_str(), sprite.IsAdditive() ? 1 : 0);
}

// Points of one curve segment: one per pixel of its longer axis. Capped at a few screens'
// worth, so a data file with an absurd size cannot stall a frame.
int32_t GraphPointCount(float dx, float dy)
{
    const float sw = static_cast<float>(gfx::GetScreenWidth());
    const float sh = static_cast<float>(gfx::GetScreenHeight());
    const float limit = 2.0f * (sw + sh) + 2.0f;
    // On an 800 by 600 screen, dx 0.25 and dy 0.125 give 202 and 77, so 202 points; the limit
    // there is 2802.
    float count = std::max(std::floor(std::fabs(dx) * sw) + 2.0f, std::floor(std::fabs(dy) * sh) + 2.0f);
    // Written as a negated test so that a NaN also ends up as 2; converting a NaN to an integer is
    // undefined.
    if (!(count >= 2.0f)) count = 2.0f;
    return static_cast<int32_t>(std::min(count, limit));
}

} // namespace

UIGraph::UIGraph(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_GRAPH;
    pointSize_ = GraphPixels(4.0f, 4.0f);
    columnWidth_ = GraphPixels(1.0f, 0.0f).x;
    levelHeight_ = GraphPixels(0.0f, 1.0f).y;
    markSize_ = GraphPixels(8.0f, 8.0f);
    // speed_ is the running speed that Update accelerates; heightSpeed_ stays the start value it
    // is reset to.
    speed_ = heightSpeed_;
}

UIGraph::~UIGraph() = default;

bool UIGraph::Load(const script::LuaObject& table)
{
    // When the base load fails, none of the graph's own settings have been touched.
    if (!UIWidget::Load(table)) return false;

    heightSpeed_ = SH::GetTableFloat(table, "HeightSpeed", 1.0f);
    speed_ = heightSpeed_;
    heightAcceleration_ = SH::GetTableFloat(table, "HeightAxeleration", 1.0f);
    tlOffset_ = SH::GetTableVec2(table, "TLOffset", math::Vec2());
    brOffset_ = SH::GetTableVec2(table, "BROffset", math::Vec2());
    rangeAuto_ = SH::GetTableBool(table, "RangeAuto", true);
    const math::Vec2 range = SH::GetTableVec2(table, "Range", math::Vec2(0.0f, 100.0f));
    rangeMin_ = range.x;
    rangeMax_ = range.y;

    const std::vector<script::LuaObject> entries = script::ListEntries(SH::GetField(table, "Nodes"),
                                                                      script::kMaxListEntries, "Nodes");
    // A curve needs two nodes, so a shorter list leaves the present nodes in place. An entry that
    // is not a number becomes 0 rather than being dropped, which keeps the later nodes at their
    // positions.
    if (entries.size() >= 2) {
        nodes_.clear();
        for (const script::LuaObject& entry : entries) nodes_.push_back(entry.IsNumber() ? entry.GetFloat() : 0.0f);
    }
    zeroHeight_ = SH::GetTableFloat(table, "ZeroHeight", 0.0f);

    GraphLoadSprite(fill_, table, "GraphFill");
    GraphLoadSprite(point_, table, "GraphPoint");
    pointSize_ = SH::GetTableVec2(table, "GraphPointSize", GraphPixels(4.0f, 4.0f));

    const std::string columnImage = SH::GetTableString(table, "GraphColumnImage", "");
    if (!columnImage.empty()) column_.SetImage(columnImage);
    // Kept apart from the sprite because Render overwrites the sprite's colour with a faded copy.
    columnColour_ = SH::GetTableVec4(table, "GraphColumnColor", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    columnWidth_ = SH::GetTableFloat(table, "GraphColumnWidth", GraphPixels(1.0f, 0.0f).x);
    // With the default of 1000, a graph of up to 1001 nodes shows columns only at its two ends.
    columnEvery_ = SH::GetTableInt(table, "GraphColumnEvery", 1000);
    column_.SetAdditive(SH::GetTableBool(table, "GraphColumnAdditive", false));

    const std::string levelImage = SH::GetTableString(table, "GraphLevelImage", "");
    if (!levelImage.empty()) level_.SetImage(levelImage);
    levelHeight_ = SH::GetTableFloat(table, "GraphLevelHeight", GraphPixels(0.0f, 1.0f).y);
    levelYShift_ = SH::GetTableFloat(table, "GraphLevelYShift", 0.0f);

    const std::string markImage = SH::GetTableString(table, "GraphMarkImage", "");
    if (!markImage.empty()) mark_.SetImage(markImage);
    markSize_ = SH::GetTableVec2(table, "GraphMarkSize", GraphPixels(8.0f, 8.0f));

    ComputeArea();
    Rebuild();
    return true;
}

bool UIGraph::SaveProperties(script::WriteLua& writer)
{
    GraphSaveSprite(writer, fill_, "GraphFill");
    GraphSaveSprite(writer, point_, "GraphPoint");
    writer.WriteVec2("GraphPointSize", pointSize_);
    writer.WriteString("GraphColumnImage", column_.GetImageName());
    writer.WriteInt("GraphColumnAdditive", column_.IsAdditive() ? 1 : 0);
    writer.WriteFloat("GraphColumnWidth", columnWidth_);
    writer.WriteInt("GraphColumnEvery", columnEvery_);
    writer.WriteVec4("GraphColumnColor", columnColour_);
    writer.WriteVec2("TLOffset", tlOffset_);
    writer.WriteVec2("BROffset", brOffset_);
    writer.WriteFloat("ZeroHeight", zeroHeight_);
    writer.BeginTable("Nodes");
    for (float node : nodes_) writer.PrintfIndented("%f,", static_cast<double>(node));
    writer.EndTable();
    // The start speed is saved, not speed_, which changes during an animation.
    writer.WriteFloat("HeightSpeed", heightSpeed_);
    writer.WriteFloat("HeightAxeleration", heightAcceleration_);
    return true;
}

void UIGraph::ComputeArea()
{
    // The screen position, the same frame Render draws in, read again at every rebuild so a
    // graph whose panel moved follows it.
    areaPos_ = screenPos_ + tlOffset_;
    // Both offsets are insets: a widget 0.5 by 0.4 with 0.05 on each side leaves 0.4 by 0.3. A
    // zero height of 0.02 then cuts the height to 0.28, and the base line that Rebuild uses lies
    // 0.02 below that, at 0.3.
    areaSize_ = size_ - tlOffset_ - brOffset_;
    areaSize_.y -= zeroHeight_;
    areaValid_ = areaSize_.x > 0.0f && areaSize_.y - zeroHeight_ > 0.0f;
}

// Recomputes the area, the value range and the y of each node and level. It has to follow a change
// to the nodes, levels, height_ or the widget's position.
void UIGraph::Rebuild()
{
    ComputeArea();
    // An early return leaves nodeY_ as it was, so Render checks the area and the sizes before
    // using it. The node count test also makes it valid to dereference the minimum and maximum
    // below.
    if (!areaValid_ || nodes_.size() < 2) return;

    nodeY_.resize(nodes_.size());
    if (rangeAuto_) {
        const auto [low, high] = std::minmax_element(nodes_.begin(), nodes_.end());
        rangeMin_ = *low;
        rangeMax_ = *high;
    }
    float span = rangeMax_ - rangeMin_;
    // Equal nodes give a span of 0; using 1 avoids the division by zero and puts them at the
    // bottom of the area.
    if (!(span > 0.0f)) span = 1.0f;

    const float top = areaPos_.y;
    const float base = top + areaSize_.y + zeroHeight_;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        // Screen y grows downwards, hence the 1 minus. With range 0 to 100, top 0.1 and area
        // height 0.4, a node of 75 lies at 0.2. A value outside a fixed range is not clamped and
        // lands outside the area.
        const float full = top + (1.0f - (nodes_[i] - rangeMin_) / span) * areaSize_.y;
        // Blends from the base line to the full position: with full 0.2, base 0.5 and height_ 0.5
        // the node is at 0.35.
        nodeY_[i] = height_ * full + (1.0f - height_) * base;
    }
    // Levels take their final place at once, without height_; Render fades them in instead.
    for (Level& level : levels_) level.y = top + (1.0f - (level.value - rangeMin_) / span) * areaSize_.y;
}

bool UIGraph::Update(float dt)
{
    // The base update and the event handlers may destroy this graph, so the flag is tested after
    // each before a member is touched.
    const std::shared_ptr<const bool> alive = GetAliveFlag();
    UIWidget::Update(dt);
    if (!*alive) return false;

    if (state_ == STATE_RISING) {
        if (height_ < 1.0f) {
            // The speed grows before it is used: speed 1, acceleration 1 and dt 0.1 give speed 1.1
            // and a height gain of 0.11.
            speed_ += dt * heightAcceleration_;
            height_ += dt * speed_;
        }
        if (height_ >= 1.0f) {
            height_ = 1.0f;
            // The state is settled before the event fires, so a handler that calls Drop is not
            // overwritten afterwards.
            state_ = STATE_RISEN;
            FireEvent(EVENT_GRAPH_RISEN);
            if (!*alive) return false;
        }
        Rebuild();
    } else if (state_ == STATE_DROPPING) {
        if (height_ > 0.0f) {
            speed_ += dt * heightAcceleration_;
            height_ -= dt * speed_;
        }
        if (height_ <= 0.0f) {
            height_ = 0.0f;
            // As on the way up, the state comes first so that a handler may call Rise.
            state_ = STATE_DROPPED;
            FireEvent(EVENT_GRAPH_DROPPED);
            if (!*alive) return false;
        }
        Rebuild();
    }
    return true;
}

bool UIGraph::Render(bool force)
{
    // A forced render skips these tests and draws the graph even when hidden or being dragged.
    if (!force) {
        if (!visible_) return false;
        UIManager* manager = walk::ManagerOf(*this);
        if (manager && manager->GetDragWidget() == this) return false;
    }
    UIWidget::Render(force);

    // The node y follow the widget when it moved since the last animation frame.
    Rebuild();
    const size_t n = nodes_.size();
    if (!areaValid_ || n < 2 || nodeY_.size() != n) return true;

    // At least two nodes are certain here, so the divisor is 1 or more; five nodes over a width of
    // 0.4 stand 0.1 apart.
    const float step = areaSize_.x / static_cast<float>(n - 1);
    const float left = areaPos_.x;
    const float base = areaPos_.y + areaSize_.y + zeroHeight_;
    auto x = [&](size_t i) { return left + static_cast<float>(i) * step; };

    // The shapes are placed in screen units, then taken through the render transform like every
    // widget's pictures.
    const bool fillShows = GraphHasImage(fill_);
    if (fillShows) {
        for (size_t i = 0; i + 1 < n; ++i) {
            // One quad per segment: the upper edge joins two neighbouring nodes and the lower edge
            // lies on the base line.
            fill_.SetCorners({x(i), nodeY_[i]}, {x(i + 1), nodeY_[i + 1]}, {x(i + 1), base}, {x(i), base});
            fill_.MapCorners(renderOffset_, renderZoom_);
            fill_.DrawPerspective(areaSize_.y * renderZoom_);
        }
    }

    // Columns appear only together with a fill image.
    if (fillShows && GraphHasImage(column_) && height_ > 0.0f) {
        column_.SetColor(GraphFadedColour(columnColour_, height_));
        for (size_t i = 0; i < n; ++i) {
            // The first and last node always get a column. Ten nodes with a column every 4 give
            // nodes 0, 4, 8 and 9. The test for a positive step also prevents a modulo by zero.
            const bool chosen = i == 0 || i == n - 1 || (columnEvery_ > 0 && i % static_cast<size_t>(columnEvery_) == 0);
            if (!chosen) continue;
            column_.SetRect({x(i) - columnWidth_ * 0.5f, nodeY_[i]}, {columnWidth_, base - nodeY_[i]});
            column_.MapCorners(renderOffset_, renderZoom_);
            column_.Draw();
        }
    }

    if (!levels_.empty() && GraphHasImage(level_) && height_ > 0.0f) {
        for (const Level& level : levels_) {
            // One sprite serves all levels, so colour, rectangle and blending are set again for
            // each.
            level_.SetColor(GraphFadedColour(level.colour, height_));
            level_.SetRect({left, level.y}, {areaSize_.x, levelHeight_});
            // The shift comes before MapCorners, so it is in screen units and passes through the
            // render transform with the rest.
            level_.MoveY(levelYShift_);
            level_.SetAdditive(level.additive);
            level_.MapCorners(renderOffset_, renderZoom_);
            level_.Draw();
        }
    }

    if (GraphHasImage(point_)) {
        const math::Vec2 halfPixel = GraphPixels(0.5f, 0.5f);
        for (size_t i = 0; i + 1 < n; ++i) {
            const int32_t count = GraphPointCount(step, nodeY_[i + 1] - nodeY_[i]);
            for (int32_t k = 0; k < count; ++k) {
                // t stops short of 1: a count of 4 gives 0, 0.25, 0.5 and 0.75. The next segment
                // starts at the shared node, so it is not drawn twice, which would show with
                // blended points.
                const float t = static_cast<float>(k) / static_cast<float>(count);
                const math::Vec2 centre{(1.0f - t) * x(i) + t * x(i + 1) - halfPixel.x,
                                        (1.0f - t) * nodeY_[i] + t * nodeY_[i + 1] - halfPixel.y};
                point_.SetCentered(centre, pointSize_);
                point_.MapCorners(renderOffset_, renderZoom_);
                point_.Draw();
            }
        }
    }

    if (!marks_.empty() && GraphHasImage(mark_)) {
        for (const Mark& mark : marks_) {
            // Marks hold node indices that AddMark does not check and that a shorter node list can
            // outdate, so unusable ones are skipped at drawing time.
            if (mark.node < 0 || static_cast<size_t>(mark.node) >= n) continue;
            const size_t i = static_cast<size_t>(mark.node);
            mark_.SetColor(GraphFadedColour(mark.colour, height_));
            mark_.SetAdditive(mark.additive);
            mark_.SetCentered({x(i), nodeY_[i]}, markSize_ * 0.5f);
            mark_.MapCorners(renderOffset_, renderZoom_);
            mark_.Draw();
        }
    }
    return true;
}

// Fewer than two values are accepted, but Render then draws no curve.
void UIGraph::SetNodes(const std::vector<float>& values)
{
    nodes_ = values;
    Rebuild();
}

bool UIGraph::SetNode(int32_t index, float value)
{
    if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return false;
    nodes_[static_cast<size_t>(index)] = value;
    Rebuild();
    return true;
}

void UIGraph::AddNode(float value)
{
    nodes_.push_back(value);
    Rebuild();
}

// Starts from the present height_, so it can turn a drop around midway without a jump. Without
// resetSpeed the speed reached earlier carries on. On a graph already at full height, the next
// Update fires the risen event again.
void UIGraph::Rise(bool resetSpeed)
{
    if (resetSpeed) speed_ = heightSpeed_;
    state_ = STATE_RISING;
}

void UIGraph::Drop(bool resetSpeed)
{
    if (resetSpeed) speed_ = heightSpeed_;
    state_ = STATE_DROPPING;
}

void UIGraph::AddLevel(float value, const math::Vec4& colour, bool additive)
{
    // The y of 0 is only a placeholder until Rebuild works it out from the value and the current
    // range.
    levels_.push_back({value, 0.0f, colour, additive});
    Rebuild();
}

void UIGraph::ClearLevels()
{
    levels_.clear();
}

void UIGraph::AddMark(int32_t node, const math::Vec4& colour, bool additive)
{
    marks_.push_back({node, colour, additive});
}

void UIGraph::ClearMarks()
{
    marks_.clear();
}

} // namespace ui
