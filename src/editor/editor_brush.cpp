/*
 * Gives tools a clamped intensity, a help text, and the pointer in world units as their owner sees
 * it.
 */
#include "editor/editor_brush.h"

#include <algorithm>

#include "editor/editor_main.h"
#include "text/font_manager.h"

namespace editor {

void EditorBrush::AdjustIntensity(float delta)
{
    intensity_ = std::clamp(intensity_ + delta, 0.0f, 1.0f);
}

void EditorBrush::DrawHelp()
{
    FontManager::GetInstance().Printf(helpPos_, "%s", helpText_.c_str());
}

math::Vec2 EditorBrush::GetCameraOffset()
{
    return owner_ ? owner_->GetCameraOffset() : math::Vec2{};
}

math::Vec2 EditorBrush::GetPointerWorldPos()
{
    if (!owner_) return {};
    float zoom = owner_->GetZoom();
    // Zoom 0 counts as 1 to avoid dividing by zero; otherwise pointer 0.5 at zoom 2 adds 0.25.
    if (zoom == 0.0f) zoom = 1.0f;
    return owner_->GetCameraOffset() + owner_->GetPointer() / zoom;
}

} // namespace editor
