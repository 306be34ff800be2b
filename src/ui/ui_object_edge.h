// Outlines of UI shapes: a widget or a UI sprite seen by the outline builder through its hit
// test (which follows the alpha mask), and an outline builder that takes either directly. The
// particle UI step emits along the outline of the widget it decorates.
#pragma once

#include <cstdint>

#include "core/object_edges.h"

namespace ui {
class UIWidget;
class UISprite;
}

// A widget as an outline shape (not owned; lives for one build).
class UIObjEdgeWidget : public math::ObjectEdgeBase {
public:
    explicit UIObjEdgeWidget(ui::UIWidget* widget) : widget_(widget) {}

    // The widget's own hit test, alpha mask included when UseMask is on.
    bool HitTest(const math::Vec2& point) override;
    // Current screen position and size.
    math::Vec2 GetPosition() const override;
    math::Vec2 GetSize() const override;

private:
    ui::UIWidget* widget_;
};

// A UI sprite as an outline shape (not owned; lives for one build).
class UIObjEdgeSprite : public math::ObjectEdgeBase {
public:
    explicit UIObjEdgeSprite(ui::UISprite* sprite) : sprite_(sprite) {}

    // The sprite's box, then the alpha mask pixel under the point.
    bool HitTest(const math::Vec2& point) override;
    math::Vec2 GetPosition() const override;
    // The displayed size.
    math::Vec2 GetSize() const override;

private:
    ui::UISprite* sprite_;
};

namespace ui {

class UIObjectEdge : public math::ObjectEdge {
public:
    UIObjectEdge() = default;
    ~UIObjectEdge() override = default;

    // Builds the sprite's hit mask (or refreshes a stale one) first. A null sprite leaves the
    // outline empty.
    virtual void BuildFromSprite(UISprite* sprite, float step, float offset, bool midpoint, int32_t kind);
    // Switches the widget's UseMask on for good first, so the outline follows its opaque
    // pixels. A null widget leaves the outline empty.
    virtual void BuildFromWidget(UIWidget* widget, float step, float offset, bool midpoint, int32_t kind);
};

} // namespace ui
