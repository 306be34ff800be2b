// The particle-system editor's brushes: groups, the picture, and the node brushes that set a
// group's velocity range, sizes, gravity, lifespan and speed stretching by dragging from the
// group's centre, plus the colour ramp on the colour picker.
#pragma once

#include <string>
#include <vector>

#include "core/math_vector.h"
#include "editor/color_picker_brush.h"
#include "editor/editor_brush.h"
#include "ui/ui_sprite.h"

namespace part2d {

class PartEditor;
class Part2DGroup;

// Key 1: Ctrl+click creates, a click selects, a right click deletes; Shift moves, Alt resizes,
// Up and Down change the particle count.
class GroupBrush : public editor::EditorBrush {
public:
    static constexpr float kCountPerSecond = 100.0f;
    static constexpr float kMinCount = 1.0f;
    static constexpr float kMaxCount = 2000.0f;

    explicit GroupBrush(editor::EditorMain* owner);

    void Render(const math::Vec2&, float) override {}
    void Tick(float dt) override;
    void OnRelease() override;
    bool OnRightUp(const math::Vec2&) override;

    float GetCount() const { return count_; }

private:
    float count_ = 100.0f;
};

// Key 2: picks the selected group's picture from "effects/sprites.lua".
class SpriteSelectBrush : public editor::EditorBrush {
public:
    static constexpr const char* kSpriteList = "effects/sprites.lua";

    explicit SpriteSelectBrush(editor::EditorMain* owner);

    void Render(const math::Vec2&, float) override {}
    void OnPicked(const std::string& name) override;
};

// Nodes placed one per click from the selected group's centre; the group follows them live.
class Force2Brush : public editor::EditorBrush {
public:
    Force2Brush(editor::EditorMain* owner, int32_t nodes);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void Tick(float dt) override;
    void OnRelease() override;
    bool OnRightUp(const math::Vec2&) override;

    // Places the node being placed at the pointer, the later ones on the centre, and applies.
    virtual void Update();
    virtual std::string NodeLabel(int32_t) { return std::string(); }
    virtual void Apply() {}

    int32_t GetNodeCount() const { return count_; }
    int32_t GetCurrentNode() const { return current_; }
    const math::Vec2& GetNode(int32_t index) const { return nodes_[static_cast<size_t>(index)]; }

protected:
    PartEditor* Editor() const;
    // The selected group when there is one and a system.
    Part2DGroup* Group() const;
    math::Vec2 Centre() const;

    int32_t count_;
    // One slot more than the nodes.
    std::vector<math::Vec2> nodes_;
    int32_t current_ = 0;
};

// Nodes that are sizes, each measured from a fixed anchor on the screen.
class Box2Brush : public Force2Brush {
public:
    Box2Brush(editor::EditorMain* owner, int32_t nodes) : Force2Brush(owner, nodes) {}

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    void Update() override;
    virtual math::Vec2 NodeAnchor(int32_t index);
};

// Key 3: two corners of the velocity box.
class InitialForceBrush : public Force2Brush {
public:
    explicit InitialForceBrush(editor::EditorMain* owner);
    void Apply() override;
};

// Key 4: birth size minimum and maximum, death size minimum and maximum.
class ParticleSizeBrush : public Box2Brush {
public:
    explicit ParticleSizeBrush(editor::EditorMain* owner);
    std::string NodeLabel(int32_t index) override;
    void Apply() override;
};

// Key 5: the acceleration of the group's first linear force.
class GravityBrush : public Force2Brush {
public:
    explicit GravityBrush(editor::EditorMain* owner);
    std::string NodeLabel(int32_t) override { return "gravity"; }
    void Apply() override;
};

// Key 6: the shortest and longest life, 50 seconds per screen unit from the centre.
class LifespanBrush : public Force2Brush {
public:
    static constexpr float kSecondsPerUnit = 50.0f;
    explicit LifespanBrush(editor::EditorMain* owner);
    std::string NodeLabel(int32_t index) override;
    void Apply() override;
};

// Key 7: the speed stretching; a right release clears it.
class StretchPartBrush : public Force2Brush {
public:
    static constexpr float kStretchPerUnit = 0.7f;
    explicit StretchPartBrush(editor::EditorMain* owner);
    std::string NodeLabel(int32_t) override { return "Stretch force"; }
    void Apply() override;
    bool OnRightUp(const math::Vec2&) override;
};

// Key 0: the selected group's colour ramp, built from picked colours.
class ColorRampBrush : public editor::ColorPickerBrush {
public:
    explicit ColorRampBrush(editor::EditorMain* owner);

    void Render(const math::Vec2& cameraOffset, float zoom) override;
    bool OnRightUp(const math::Vec2&) override;
    void OnColorChanged(float r, float g, float b, float a) override;
    void OnColorPicked(float r, float g, float b, float a) override;

    const std::vector<math::Vec4>& GetRamp() const { return ramp_; }

private:
    // The group's colour list becomes the ramp.
    void WriteRamp();
    Part2DGroup* Group() const;

    std::vector<math::Vec4> ramp_;
    ui::UISprite swatch_;
};

} // namespace part2d
