// Screenshots: at the end of a scene the pending request of the Graphics object is served from
// the back buffer, optionally halved, and written as a PNG or JPEG file or handed to the
// requester as pixels. Whatever happens, the request is gone afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/graphics.h"

class GLGraphics;

namespace gfx {

// The back buffer's format as requests report it (32-bit RGB).
inline constexpr int32_t kBackBufferFormat = 22;

// Half width and half height (integer division), each texel the mean of a 2 x 2 block.
void HalveRgba(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out,
               uint32_t& outWidth, uint32_t& outHeight);

// Serves a request from the captured back buffer (RGBA, rows top first); null pixels mean the
// capture failed. Kept pixels are 32-bit 0xFFRRGGBB values (bytes blue, green, red, 255), rows
// top first, pitch width x 4.
void ServeScreenshot(std::unique_ptr<ScreenshotRequest> request, const uint8_t* rgba, uint32_t width,
                     uint32_t height);

// End of scene: serves the device's pending request, if any, from its back buffer.
void FlushScreenshot(GLGraphics& graphics);

} // namespace gfx
