#include "gameflow/tools/screen_capture.h"

#include "graphics/draw2d.h"

namespace gameflow {

namespace {

// The smallest 2^i (i from 1 to 31) not below n; 0 when there is none.
uint32_t ScreenCapToolTextureSize(uint32_t n)
{
    for (uint32_t i = 1; i < 32; ++i) {
        const uint32_t size = 1u << i;
        if (size >= n) return size;
    }
    return 0;
}

} // namespace

ScreenCapTool::ScreenCapTool()
{
    const uint32_t width = gfx::GetScreenWidth();
    const uint32_t height = gfx::GetScreenHeight();
    textureWidth_ = ScreenCapToolTextureSize(width);
    textureHeight_ = ScreenCapToolTextureSize(height);
    if (textureWidth_ > 0) extentU_ = static_cast<float>(width) / static_cast<float>(textureWidth_);
    if (textureHeight_ > 0) extentV_ = static_cast<float>(height) / static_cast<float>(textureHeight_);
}

ScreenCapTool::~ScreenCapTool() = default;

bool ScreenCapTool::FromBackBuffer() { return false; }

void ScreenCapTool::Update(float) {}

void ScreenCapTool::Render() {}

void ScreenCapTool::Close() {}

} // namespace gameflow
