#include "graphics/theora_stream.h"

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"

TheoraStream::TheoraStream()
{
    if (Graphics* graphics = Graphics::GetInstance()) graphics->RegisterStream(this);
}

TheoraStream::~TheoraStream()
{
    // Base-class release only: the implementation's texture went with its own destructor.
    TheoraStream::ReleaseClip();
    if (Graphics* graphics = Graphics::GetInstance()) graphics->UnregisterStream(this);
}

bool TheoraStream::Load(const std::string& name)
{
    name_ = name;
    LOG_MSG(MSG_WARNING) << "No video playback available for " << name;
    return false;
}

void TheoraStream::ReleaseClip()
{
    clip_ = nullptr;
    frameBuffer_ = nullptr;
}

void TheoraStream::GetScreenSize(math::Vec2& size) const
{
    size.x = static_cast<float>(width_) * gfx::GetInvScreenWidth();
    size.y = static_cast<float>(height_) * gfx::GetInvScreenHeight();
}

void TheoraStream::SubmitFrame(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t stride)
{
    if (!pixels) return;
    if (width != width_ || height != height_ || stride != stride_) {
        LOG_MSG(MSG_WARNING) << "frame dimensions changed mid-frame!! recreating texture...";
        ReleaseTexture();
        width_ = width;
        height_ = height;
        stride_ = stride;
        CreateTexture();
    } else if (remakeTexture_) {
        CreateTexture();
    }
    remakeTexture_ = false;
    frameBuffer_ = pixels;
    SynchTexture();
}
