// A line graph of a list of node values: a filled area under the curve, the curve as a dense
// string of point images, vertical columns at chosen nodes, and optional horizontal level lines
// and node marks. It animates between flat (every node on the base line) and full height with
// an accelerating speed, firing graph_risen at full height and graph_dropped when flat again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "ui/ui_trsprite.h"
#include "ui/ui_widget.h"

namespace ui {

class UIGraph : public UIWidget {
public:
    enum AnimState : int32_t {
        STATE_RISING = 0,
        STATE_DROPPING = 1,
        STATE_RISEN = 2,
        STATE_DROPPED = 3,
    };

    // A horizontal line at a value; y is computed by Rebuild and does not animate.
    struct Level {
        float value = 0.0f;
        float y = 0.0f;
        math::Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
        bool additive = false;
    };

    // A mark image on a node.
    struct Mark {
        int32_t node = 0;
        math::Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
        bool additive = false;
    };

    UIGraph(UIWidget* parent, const std::string& name);
    ~UIGraph() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;

    // The drawing area from the widget's current screen rectangle, less the offsets and the
    // zero band.
    void ComputeArea();
    // Node and level y from the nodes, the range and the height. Computes the area first, so a
    // graph whose panel moved draws at its new place.
    void Rebuild();

    // ---- Run-time data and animation ----
    // Fewer than 2 values are kept but draw nothing.
    void SetNodes(const std::vector<float>& values);
    // False for an index outside the nodes.
    bool SetNode(int32_t index, float value);
    void AddNode(float value);
    // Starts rising towards full height (or dropping towards flat); resetSpeed starts again from
    // the height speed, else the current speed carries on.
    void Rise(bool resetSpeed);
    void Drop(bool resetSpeed);
    void AddLevel(float value, const math::Vec4& colour, bool additive);
    void ClearLevels();
    void AddMark(int32_t node, const math::Vec4& colour, bool additive);
    void ClearMarks();

    const std::vector<float>& GetNodes() const { return nodes_; }
    const std::vector<float>& GetNodeY() const { return nodeY_; }
    const std::vector<Level>& GetLevels() const { return levels_; }
    const std::vector<Mark>& GetMarks() const { return marks_; }
    float GetHeight() const { return height_; }
    float GetSpeed() const { return speed_; }
    int32_t GetAnimState() const { return state_; }
    float GetHeightSpeed() const { return heightSpeed_; }
    float GetHeightAcceleration() const { return heightAcceleration_; }
    bool IsRangeAuto() const { return rangeAuto_; }
    float GetRangeMin() const { return rangeMin_; }
    float GetRangeMax() const { return rangeMax_; }
    float GetZeroHeight() const { return zeroHeight_; }
    const math::Vec2& GetTopLeftOffset() const { return tlOffset_; }
    const math::Vec2& GetBottomRightOffset() const { return brOffset_; }
    const math::Vec2& GetAreaPosition() const { return areaPos_; }
    const math::Vec2& GetAreaSize() const { return areaSize_; }
    bool IsAreaValid() const { return areaValid_; }
    const math::Vec2& GetPointSize() const { return pointSize_; }
    float GetColumnWidth() const { return columnWidth_; }
    int32_t GetColumnEvery() const { return columnEvery_; }
    const math::Vec4& GetColumnColor() const { return columnColour_; }
    float GetLevelHeight() const { return levelHeight_; }
    float GetLevelYShift() const { return levelYShift_; }
    const math::Vec2& GetMarkSize() const { return markSize_; }
    TrSprite& GetFillSprite() { return fill_; }
    TrSprite& GetPointSprite() { return point_; }
    TrSprite& GetColumnSprite() { return column_; }
    TrSprite& GetLevelSprite() { return level_; }
    TrSprite& GetMarkSprite() { return mark_; }

private:
    float heightSpeed_ = 1.0f;
    float heightAcceleration_ = 1.0f;
    bool rangeAuto_ = true;
    float rangeMin_ = 0.0f;
    float rangeMax_ = 100.0f;
    math::Vec2 tlOffset_;
    math::Vec2 brOffset_;
    std::vector<float> nodes_{0.0f, 0.0f};
    float zeroHeight_ = 0.0f;

    TrSprite fill_;
    TrSprite point_;
    TrSprite column_;
    TrSprite level_;
    TrSprite mark_;

    math::Vec2 pointSize_;
    float columnWidth_ = 0.0f;
    math::Vec4 columnColour_{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t columnEvery_ = 1000;
    float levelHeight_ = 0.0f;
    float levelYShift_ = 0.0f;
    math::Vec2 markSize_;

    math::Vec2 areaPos_;
    math::Vec2 areaSize_;
    bool areaValid_ = false;

    std::vector<float> nodeY_{0.0f, 0.0f};
    float height_ = 0.0f;
    float speed_ = 1.0f;
    int32_t state_ = STATE_DROPPED;
    std::vector<Level> levels_;
    std::vector<Mark> marks_;
};

} // namespace ui
