// TEMPORARY: least bodies of the widget members that ui_widget_render.cpp, ui_widget_input.cpp
// and ui_widget_layout.cpp define, so that the widget links and its tests run before those
// files land. Delete this file when they are merged.
#include "app/app_services.h"
#include "ui/ui_widget.h"

namespace gfx {
num::ColorARGB ColorWithAlpha(num::ColorARGB colour, float alpha)
{
    // The product is truncated, not rounded: 0.5 gives 127 and 1.0 gives 255. Alpha belongs in 0
    // to 1, since a negative product has no defined conversion to uint32_t.
    return num::ColorWithAlpha(colour, static_cast<uint32_t>(alpha * 255.0f));
}
}  // namespace gfx

namespace ui {

// ---- Rendering ----

bool UIWidget::RenderAt(const math::Vec2& offset, float zoom, bool force)
{
    // The transform has to be set before Render, which takes only the force flag and gets no
    // offset or zoom of its own.
    SetRenderTransform(offset, zoom);
    return Render(force);
}

// Nothing is drawn; the result alone tells whether the widget would show, and force makes a hidden
// widget report true as well.
bool UIWidget::Render(bool force)
{
    return force || visible_;
}

void UIWidget::RenderOverlay() {}

void UIWidget::RenderStateSprite(const math::Vec2&, const math::Vec2&, const math::Vec2&) {}

void UIWidget::DrawSprite(UISprite&, const math::Vec2&, const math::Vec2&, float, float, num::ColorARGB) {}

bool UIWidget::Update(float dt)
{
    // A hidden widget stops here, so neither its fade nor its children advance until it is visible
    // again.
    if (!visible_) return false;
    stateFade_.Tick(dt);
    for (auto& entry : *this) {
        // Entries may hold null and are skipped. A child's result is ignored: a visible parent
        // returns true even when all its children are hidden.
        if (entry.item) entry.item->Update(dt);
    }
    return true;
}

void UIWidget::SetDrawFromCache(bool on)
{
    drawFromCache_ = on;
}

void UIWidget::SetCacheRect(const math::Vec2&, const math::Vec2&) {}

bool UIWidget::IsRenderingIntoCache() const
{
    // The walk starts at the widget itself and climbs to the root, whose parent is null, so a
    // child drawn as part of a cached ancestor also reports true.
    for (const UIWidget* w = this; w; w = w->parent_) {
        if (w->renderingIntoCache_) return true;
    }
    return false;
}

void UIWidget::RenderToCache() {}

bool UIWidget::RenderCache()
{
    return false;
}

void UIWidget::ReleaseCache(bool destroy)
{
    // Each child repeats this for its own children, so the whole subtree gets the same destroy
    // flag.
    for (auto& entry : *this) {
        if (entry.item) entry.item->ReleaseCache(destroy);
    }
}

void UIWidget::ReloadTextures() {}

// ---- Input ----

bool UIWidget::HitTest(const math::Vec2& point)
{
    // All four edges count as inside: at x 10 with width 20, both 10 and 30 hit, so two widgets
    // that share an edge both accept a point on it.
    return point.x >= screenPos_.x && point.y >= screenPos_.y && point.x <= screenPos_.x + size_.x &&
           point.y <= screenPos_.y + size_.y;
}

bool UIWidget::HitTestDrawable(const math::Vec2&)
{
    return false;
}

bool UIWidget::IsClickable()
{
    return blockAll_;
}

bool UIWidget::FireEvent(int32_t event)
{
    bool handled = false;
    const EventDelegate& delegate = GetEventDelegate(event);
    // A bound delegate takes precedence, and the event's console string runs only when none is
    // bound. The event counts as handled even if the delegate's function is null.
    if (delegate.IsBound()) {
        if (delegate.function) delegate.function(delegate.object, event, this);
        handled = true;
    } else if (!GetEventString(event).empty()) {
        app::GetConsole().Execute(GetEventString(event));
        handled = true;
    }
    // OnEvent is told of each event after the handler has run, also when nothing handled it; the
    // flag tells the two apart.
    OnEvent(event, handled);
    return handled;
}

bool UIWidget::OnMouseMove(const math::Vec2&, const math::Vec2&) { return false; }
bool UIWidget::OnDrag(const math::Vec2&, const math::Vec2&) { return false; }
bool UIWidget::OnDrop(const math::Vec2&, int32_t, UIWidget*) { return false; }
bool UIWidget::OnHover(const math::Vec2&) { return false; }
bool UIWidget::OnMousePress(const math::Vec2&, int32_t) { return false; }
bool UIWidget::OnDoubleClick(const math::Vec2&, int32_t) { return false; }
bool UIWidget::OnMouseUp(const math::Vec2&, int32_t) { return false; }
bool UIWidget::OnMouseHeld(const math::Vec2&, int32_t) { return false; }
bool UIWidget::OnMouseRepeat(const math::Vec2&, int32_t) { return false; }
bool UIWidget::OnLongPress(const math::Vec2&, int32_t) { return false; }
bool UIWidget::OnMouseWheel(float, const math::Vec2&) { return false; }
bool UIWidget::OnPointerPress(const math::Vec2&, int32_t) { return false; }
bool UIWidget::OnPointerRelease(const math::Vec2&, int32_t) { return false; }

void UIWidget::SetMouseState(int32_t state)
{
    SetMouseStateRaw(state);
}

bool UIWidget::RefreshMouseOver(bool)
{
    return false;
}

bool UIWidget::FirePendingMouseOff() { return false; }
bool UIWidget::FirePendingMouseOver() { return false; }
void UIWidget::ApplyEventFontAnimation(int32_t) {}

// ---- Layout ----

void UIWidget::Rescale(const math::Vec2&, const math::Vec2&, bool, const math::Vec2&) {}
bool UIWidget::KeepOnScreen() { return false; }
bool UIWidget::KeepInside(const math::Vec2&, const math::Vec2&) { return false; }

void UIWidget::StoreLayout()
{
    layoutPos_ = GetRelativeScreenPos();
    layoutSize_ = size_;
}

void UIWidget::RestoreLayout() {}
void UIWidget::FitTextScale(bool, float, float) {}
void UIWidget::SizeToText(bool, float, bool) {}

}  // namespace ui
