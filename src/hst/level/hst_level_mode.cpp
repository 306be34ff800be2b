/*
 * Supplies the defaults that a level mode falls back on, so a derived mode overrides just the
 * hooks it uses, plus two drawing helpers for darkening or tinting the whole screen.
 * BlackWithAlpha makes a colour that DrawScreenQuad can lay over the picture.
 */
#include "hst/level/hst_level_mode.h"

#include "graphics/draw2d.h"
#include "graphics/graphics.h"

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

void HSTLevelMode::DrawScreenQuad(uint32_t colour)
{
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics) return;
    Vertex2D quad[6];
    const int count = gfx::BuildQuad({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, colour, quad);
    graphics->SetTexture(0, nullptr);
    graphics->DrawVertex2D(quad, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
}

uint32_t HSTLevelMode::BlackWithAlpha(float fraction)
{
    // Clamped before the cast so that the alpha stays within one byte: 0.5 gives 127, hence
    // 0x7F000000, and 1.7 gives 0xFF000000.
    const float clamped = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    return static_cast<uint32_t>(clamped * 255.0f) << 24;
}

} // namespace hst
