/*
 * Lets the outline builder trace a widget or a sprite through the same hit test, position and size
 * calls. Both build methods first see to the alpha mask, then wrap the object in an adapter on the
 * stack and hand it to Build, so the adapter must not be kept after that call.
 */
#include "ui/ui_object_edge.h"

#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

bool UIObjEdgeWidget::HitTest(const math::Vec2& point)
{
    return widget_->HitTest(point);
}

math::Vec2 UIObjEdgeWidget::GetPosition() const
{
    return widget_->GetScreenPosition();
}

math::Vec2 UIObjEdgeWidget::GetSize() const
{
    return widget_->GetSize();
}

bool UIObjEdgeSprite::HitTest(const math::Vec2& point)
{
    return sprite_->HitTestMask(point, false, 0.0f);
}

math::Vec2 UIObjEdgeSprite::GetPosition() const
{
    return sprite_->position;
}

math::Vec2 UIObjEdgeSprite::GetSize() const
{
    return sprite_->size;
}

namespace ui {

void UIObjectEdge::BuildFromSprite(UISprite* sprite, float step, float offset, bool midpoint, int32_t kind)
{
    if (!sprite) {
        Clear();
        return;
    }
    // The mask has to be ready before Build, because the adapter answers hit tests from it.
    if (sprite->GetHitMask()) {
        sprite->UpdateHitMask();
    } else {
        sprite->BuildHitMask();
    }
    UIObjEdgeSprite shape(sprite);
    Build(shape, step, offset, midpoint, kind);
}

void UIObjectEdge::BuildFromWidget(UIWidget* widget, float step, float offset, bool midpoint, int32_t kind)
{
    if (!widget) {
        Clear();
        return;
    }
    if (!widget->GetUseMask()) widget->SetUseMask(true);
    UIObjEdgeWidget shape(widget);
    Build(shape, step, offset, midpoint, kind);
}

} // namespace ui
