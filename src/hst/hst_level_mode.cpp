#include "hst/hst_level_mode.h"

namespace hst {

// The base answers "not handled" and draws nothing; every mode picks what it needs.
bool HSTLevelMode::OnObjectClick(HSTObj*, const math::Vec2&) { return false; }
void HSTLevelMode::Tick(float&) {}
void HSTLevelMode::Render(const math::Vec2&, float) {}
void HSTLevelMode::RenderUI(const math::Vec2&, float) {}
void HSTLevelMode::RenderOverlay(const math::Vec2&, float) {}
void HSTLevelMode::OnHoverBegin(HSTObj*) {}
void HSTLevelMode::OnHoverEnd(HSTObj*) {}
bool HSTLevelMode::InterceptClick(const math::Vec2&) { return false; }

} // namespace hst
