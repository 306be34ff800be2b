/*
 * Turns a pending screenshot request and the back buffer's RGBA pixels into an image file or a
 * pixel block inside the request, then tells the requester. FlushScreenshot takes the request and
 * reads the buffer; ServeScreenshot halves the picture if asked, then stores or encodes it. A
 * picture that cannot be read or halved ends the request without its callback, while a failed save
 * is logged and the callback still runs.
 */
#include "graphics/screenshot.h"

#include <string>

#include "core/log.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/image_encoders.h"

namespace gfx {

// Averages each 2 x 2 block into one pixel. An odd last column or row is dropped: 5 x 3 becomes 2
// x 1. Both sides must be at least 2, which ServeScreenshot checks first.
void HalveRgba(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out,
               uint32_t& outWidth, uint32_t& outHeight)
{
    outWidth = width / 2;
    outHeight = height / 2;
    out.assign(static_cast<size_t>(outWidth) * outHeight * 4, 0);
    for (uint32_t y = 0; y < outHeight; ++y) {
        const uint8_t* top = rgba + static_cast<size_t>(2 * y) * width * 4;
        const uint8_t* bottom = top + static_cast<size_t>(width) * 4;
        uint8_t* dst = &out[static_cast<size_t>(y) * outWidth * 4];
        for (uint32_t x = 0; x < outWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = top[8 * x + c] + top[8 * x + 4 + c] + bottom[8 * x + c] + bottom[8 * x + 4 + c];
                // Adding 2 rounds to nearest: a sum of 10 gives 3, and four samples of 255 give
                // 1022 / 4 = 255, so the byte cannot overflow.
                dst[4 * x + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
}

void ServeScreenshot(std::unique_ptr<ScreenshotRequest> request, const uint8_t* rgba, uint32_t width,
                     uint32_t height)
{
    if (!request) return;
    if (!rgba || width == 0 || height == 0) {
        LOG_MSG(MSG_WARNING) << "Unable to take screenshot: can't lock the backbuffer";
        LOG_MSG(MSG_WARNING) << "GL Error: " << gl::GetErrorText();
        return;
    }
    const bool jpeg = (request->flags & ScreenshotRequest::kJpeg) != 0;
    // Set even when the pixels are kept in memory and no file is written.
    request->path = request->name + (jpeg ? ".jpg" : ".png");
    LOG_MSG(MSG_COMMENT) << "Saving screenshot at " << request->path;

    request->width = static_cast<int32_t>(width);
    request->height = static_cast<int32_t>(height);
    request->formatOrPixelSize = kBackBufferFormat;
    std::vector<uint8_t> halved;
    const uint8_t* pixels = rgba;
    if (request->flags & ScreenshotRequest::kHalfSize) {
        uint32_t w = 0, h = 0;
        if (width >= 2 && height >= 2) HalveRgba(rgba, width, height, halved, w, h);
        if (w == 0 || h == 0) {
            LOG_MSG(MSG_WARNING) << "Unable to take screenshot : failed to create temp surface";
            LOG_MSG(MSG_WARNING) << "GL Error: picture of " << width << " x " << height << " cannot be halved";
            return;
        }
        // From here on, pixels, width and height describe the halved picture. Its buffer is
        // declared outside this block so that it lives until the encoding is done.
        pixels = halved.data();
        width = w;
        height = h;
        request->width = static_cast<int32_t>(w);
        request->height = static_cast<int32_t>(h);
    }

    if (request->flags & ScreenshotRequest::kKeepPixels) {
        const size_t pitch = static_cast<size_t>(width) * 4;
        // Replaces the back buffer format set above: with kept pixels the field holds the bytes
        // per pixel.
        request->formatOrPixelSize = 4;
        request->byteSize = static_cast<int32_t>(pitch * height);
        request->pixels.resize(pitch * height);
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
            // Red and blue change places and alpha becomes opaque: R, G, B, A of 10, 20, 30, 0 is
            // stored as 30, 20, 10, 255.
            request->pixels[i * 4 + 0] = pixels[i * 4 + 2];
            request->pixels[i * 4 + 1] = pixels[i * 4 + 1];
            request->pixels[i * 4 + 2] = pixels[i * 4 + 0];
            request->pixels[i * 4 + 3] = 255;
        }
    } else {
        std::vector<uint8_t> file;
        std::string error;
        bool ok = jpeg ? EncodeJpeg(pixels, width, height, 90, file, error)
                       : EncodePng(pixels, width, height, false, file, error);
        // Written only after a successful encode, so error still holds the message of the step
        // that failed.
        if (ok) ok = WriteImageFile(request->path, file, error);
        if (!ok) LOG_MSG(MSG_WARNING) << "Unable to save screenshot at " << request->path << " : " << error;
    }
    // The request is freed when this function returns; the callback has to copy what it wants to
    // keep.
    if (request->callback) request->callback(request.get());
}

void FlushScreenshot(GLGraphics& graphics)
{
    std::unique_ptr<ScreenshotRequest> request = graphics.TakePendingScreenshot();
    if (!request) return;
    const uint32_t width = graphics.GetBackBufferWidth(), height = graphics.GetBackBufferHeight();
    std::vector<uint8_t> rgba;
    // The size test matters because ServeScreenshot reads width x height x 4 bytes without knowing
    // the buffer's length. Null pixels send the failure through its logging path.
    if (width == 0 || height == 0 ||
        !graphics.ReadBackBuffer(0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height), rgba) ||
        rgba.size() != static_cast<size_t>(width) * height * 4) {
        ServeScreenshot(std::move(request), nullptr, 0, 0);
        return;
    }
    ServeScreenshot(std::move(request), rgba.data(), width, height);
}

} // namespace gfx
