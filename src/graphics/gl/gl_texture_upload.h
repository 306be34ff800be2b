// Small GL texture helpers shared by the images that own their textures (dynamic images, video
// images). Each leaves the active unit, the unit's binding and the unpack alignment as it found
// them, so the device's own view of what is bound stays true.
#pragma once

#include <cstdint>
#include <string>

namespace gfx::gl {

// Pixel layouts the images upload.
enum class TexelFormat {
    kRGB565,   // 16-bit texels, 5-6-5 words
    kRGB,      // 32-bit 0xAARRGGBB words, alpha dropped
    kARGB,     // 32-bit 0xAARRGGBB words
};

// Whether a GL context is current on this thread (GL calls without one are not made).
bool HasCurrentContext();
// A new texture of that size, zeroed, with linear filtering and clamped edges. 0 on failure,
// with the GL error text in error.
uint32_t CreateTexture2D(uint32_t width, uint32_t height, TexelFormat storage, std::string& error);
// Replaces a rectangle of level 0. source is tightly packed: 16-bit words for kRGB565,
// 0xAARRGGBB words otherwise. False (error filled) when GL reports a failure.
bool UploadTexture2D(uint32_t texture, uint32_t width, uint32_t height, TexelFormat source, const void* pixels,
                     std::string& error);
// Deletes the texture when a context is current and clears the name.
void DeleteTexture2D(uint32_t& texture);
// A new framebuffer object that draws into the texture (its colour attachment 0), checked
// complete. The draw framebuffer bound before is bound again. 0 when the framebuffer is not
// complete (it is deleted; status holds GL's answer) or no context is current.
uint32_t CreateTextureFramebuffer(uint32_t texture, uint32_t& status);

} // namespace gfx::gl
