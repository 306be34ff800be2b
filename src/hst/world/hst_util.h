// Drawing services the framework's objects share: render caches that must get their pixels back
// after a device reset, the solid-colour outline of an animated body (actor glow, prop
// highlight), a switch of texture-stage blend settings, and a point-in-square test.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math_vector.h"

class ImageCache;
class Shader;

namespace bones {
class VAnimInstance;
}

namespace vfx {
struct SFXHandle;
}

namespace hst::HSTUtil {

// ---- Render caches ----
// The list borrows the images: whoever took one from the pool adds it and removes it again
// before giving it back. Null and images already listed are ignored.
void AddCache(ImageCache* image);
// Drops the image's saved pixel copy and the list entry; an unlisted image is ignored.
void RemoveCache(ImageCache* image);
// Every listed image in list order writes its saved pixels back, then one line counts them.
// Also run by the device-reset owner the list registers while it holds images, which saves
// the pixels first.
void RestoreAllCaches();
// In the order they were added.
const std::vector<ImageCache*>& GetCaches();

// ---- Outline ----
// The "solid_color" shader, fetched from the graphics object on first use and kept; null when
// there is none.
Shader* GetSolidColorShader();
// Draws the body eight times around position in one colour (0xAARRGGBB): three pixels off
// through the "solid_color" shader, or width off through texture-stage settings when the
// shader is missing. The instance is left at the last copy's position. Nothing without an
// instance.
void DrawSolidColor(bones::VAnimInstance* instance, const math::Vec2& position, float width, num::ColorARGB colour,
                    const math::Vec2& cameraOffset, float zoom);

// ---- Effects of an object ----
// Draws the running effects of the list that sit on a custom layer: those on "CUSTOM_BELOW"
// when below is set, the others otherwise, each grown by its own scale.
void RenderCustomLayerEffects(const std::vector<vfx::SFXHandle>& effects, const math::Vec2& cameraOffset,
                              float zoom, bool below);

// ---- Blend settings ----
// 0 puts texture stage 0 back to its standard settings; a mode above 0 turns the colour
// operation of that stage off; a mode below 0 does nothing.
class BlendState {
public:
    explicit BlendState(int32_t mode) : mode_(mode) {}
    void Apply() const;
    int32_t GetMode() const { return mode_; }

private:
    int32_t mode_ = 0;
};

// Texture stage 0 brightens by the vertex colour: colour = texture + diffuse, alpha = texture
// alpha. BlendState(0) puts it back.
void ApplyBrightenStage();

// Pixels of the current screen in screen units.
math::Vec2 ScreenPixels(float x, float y);

// Whether point lies inside the square reaching 0.1 from centre on each axis (edges outside).
bool IsPointInBox(const math::Vec2& centre, const math::Vec2& point);

// Tests: empties the list, leaves the device-reset owners and forgets the shader (fetched
// again on the next outline).
void ResetForTests();

} // namespace hst::HSTUtil
