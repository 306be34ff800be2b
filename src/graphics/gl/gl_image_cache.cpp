/*
 * Draws into off-screen textures and moves their pixels between the GPU, system memory and image
 * files. Create makes a texture with a framebuffer over it; BeginRender sends drawing there, and
 * EndRender gives back the framebuffer, viewport and pixel offsets it found. Backup, callbacks,
 * read-out and saving go through ReadRows, and pixels go back through WriteRows. When the device
 * objects are released, the size, depth and backup stay, so Recreate can build the objects again
 * and RestoreBuffer can refill them.
 */
#include "graphics/gl/gl_image_cache.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "core/log.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_texture_upload.h"
#include "graphics/image_blur.h"
#include "graphics/image_decoders.h"
#include "graphics/image_encoders.h"

namespace {

uint32_t g_createdCount = 0;


// Smallest power of two not below v: 300 gives 512, 256 stays 256 and 0 gives 1. The test against
// 0x80000000 ends the loop for larger values, where one more shift would make p 0 for good.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// Keeps the active unit's binding as the drawing code left it while a target's
// texture is bound for an upload.
class TextureBindingScope {
public:
    explicit TextureBindingScope(GLuint texture)
    {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~TextureBindingScope() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }
    // A copy would bind the old texture a second time, at a later and unrelated moment.
    TextureBindingScope(const TextureBindingScope&) = delete;
    TextureBindingScope& operator=(const TextureBindingScope&) = delete;

private:
    GLint previous_ = 0;
};

struct TextureFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// A code without its own case, kFormatARGB32 included, becomes RGBA8. The 8-bit kind is stored in
// the red channel, which is why Create adds a swizzle for it.
TextureFormat FormatFor(uint32_t code)
{
    switch (code) {
    case GLImageCache::kFormatRGB24: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case GLImageCache::kFormatRGB565: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case GLImageCache::kFormatAlpha8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

} // namespace

uint32_t GLImageCache::GetCreatedCount() { return g_createdCount; }

// With square set, 300x200 becomes 512x256 and then 512x512. A maxSide of 1000 is itself rounded
// down to 512 before it caps both sides, so the result stays a power of two and a square stays
// square.
void GLImageCache::RoundSize(uint32_t& width, uint32_t& height, bool square, uint32_t maxSide)
{
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
    if (square) width = height = std::max(width, height);
    if (maxSide != 0) {
        // The largest power of two the device takes.
        uint32_t limit = 1;
        while (limit * 2 <= maxSide && limit < 0x80000000u) limit <<= 1;
        width = std::min(width, limit);
        height = std::min(height, limit);
    }
}

GLImageCache::GLImageCache() : number_(++g_createdCount) {}

GLImageCache::~GLImageCache()
{
    // The flag is shared with the rest of the graphics code, so a target destroyed in the middle
    // of a render has to take it back.
    if (rendering_) gfx::SetRenderingToImageCache(false);
    ReleaseDeviceObjects();
}

// Releases the former objects first, so it can be called again on the same target. width_ and
// height_ end up as the rounded size. After a failure the size and depth stay recorded, and
// BeginRender tries again through Recreate while framebuffer_ is 0.
bool GLImageCache::Create(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    ReleaseDeviceObjects();
    uScale_ = vScale_ = uvFactor_ = 1.0f;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    hasContent_ = false;
    switch (bitsPerPixel) {
    case 24: format_ = kFormatRGB24; break;
    case 16: format_ = kFormatRGB565; break;
    case 8: format_ = kFormatAlpha8; break;
    // bitsPerPixel_ keeps the number passed in. Methods that demand 32 bits test that number, not
    // format_.
    default: format_ = kFormatARGB32; break;
    }

    Graphics* g = Graphics::GetInstance();
    if (width == 0 || height == 0 || !gfx::gl::HasCurrentContext()) {
        LOG_MSG(MSG_ERROR) << "unable to check texture requirements for render to texture " << width << ", " << height;
        return false;
    }
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    RoundSize(width_, height_, g && g->GetFlags().squareTexturesOnly, static_cast<uint32_t>(std::max(maxSide, 0)));

    gfx::gl::GetErrorText(); // start from a clean error queue
    const TextureFormat tf = FormatFor(format_);
    glGenTextures(1, &texture_);
    {
        // The inner block ends before the error check, so the old binding is back by the time a
        // failed texture is deleted.
        TextureBindingScope bind(texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, tf.internal, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), 0,
                     tf.format, tf.type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (format_ == kFormatAlpha8) {
            // Alpha only: sampled as black with the stored value as alpha.
            const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
    }
    const std::string error = gfx::gl::GetErrorText();
    if (error != "no error") {
        LOG_MSG(MSG_WARNING) << "unable to create render target number " << number_ << ". [" << width_ << "x"
                             << height_ << " format: " << format_ << "] with error : " << error;
        glDeleteTextures(1, &texture_);
        texture_ = 0;
        return false;
    }

    uint32_t status = 0;
    framebuffer_ = gfx::gl::CreateTextureFramebuffer(texture_, status);
    if (framebuffer_ == 0) {
        LOG_MSG(MSG_WARNING) << "Unable to create render target object [" << width << ", " << height << "]";
        return false;
    }
    return true;
}

// The recorded size is already rounded, so Create leaves it alone unless the device's limit or
// square rule has changed. Create also resets the UV scales to 1, so they are carried across here,
// after a failure too. The new texture has no defined content until it is drawn into or
// RestoreBuffer runs.
bool GLImageCache::Recreate()
{
    LOG_MSG(MSG_INIT) << "recreating render target " << width_ << "x" << height_;
    const float u = uScale_, v = vScale_;
    const bool ok = Create(width_, height_, bitsPerPixel_);
    uScale_ = u;
    vScale_ = v;
    return ok;
}

// Leaves backup_ and the recorded size alone, so StoreBuffer, this and then RestoreBuffer carry a
// picture over a device reset. A second call finds zero names and deletes nothing.
void GLImageCache::ReleaseDeviceObjects()
{
    // Objects that outlive their context are only forgotten.
    if (gfx::gl::HasCurrentContext()) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (texture_) {
            for (int32_t stage = 0; stage < 8; ++stage) {
                // GL may give a deleted name to a new texture, so no stage should go on naming
                // this one.
                if (gfx::gl::GetBoundTexture(stage) == texture_) gfx::gl::BindTexture(stage, 0);
            }
            glDeleteTextures(1, &texture_);
        }
    }
    framebuffer_ = 0;
    texture_ = 0;
    hasContent_ = false;
}

void GLImageCache::Clear(uint32_t argb)
{
    // Outside a render the clear would hit whatever target happens to be bound.
    if (!rendering_) return;
    if (Graphics* g = Graphics::GetInstance()) g->Clear(argb, 1.0f, 0, true, false, false);
}

// Returns false before touching the framebuffer binding when the device cannot render, a render is
// already open or the target cannot be made. After true, the caller owes an EndRender.
bool GLImageCache::BeginRender()
{
    Graphics* g = Graphics::GetInstance();
    if (!g || !gfx::gl::HasCurrentContext()) return false;
    auto* gl = dynamic_cast<GLGraphics*>(g);
    if (gl ? !gl->CanRenderToTexture() : g->IsDeviceBusy()) return false;
    if (rendering_) return false; // renders do not nest

    ImageCache::BeginRender();
    if (!framebuffer_ && !Recreate()) return false;

    // Read before the bind below, or EndRender would give back this target instead of the former
    // one.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer_);
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    hadViewport_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);

    uint32_t requestedWidth = gl ? gl->GetRequestedWidth() : 0;
    uint32_t requestedHeight = gl ? gl->GetRequestedHeight() : 0;
    if (requestedWidth == 0) requestedWidth = g->GetScreenWidth();
    if (requestedHeight == 0) requestedHeight = g->GetScreenHeight();
    // The screen's share, but never less than the target itself: a target larger than the
    // screen (an atlas page) is drawn into over its whole size.
    gfx::Viewport viewport;
    // With an 800x600 screen, a requested 640x480 and a 256x256 target the viewport is 640x480; a
    // 1024x1024 target raises it to 1024x1024.
    viewport.width = std::max(std::min(g->GetScreenWidth(), requestedWidth), width_);
    viewport.height = std::max(std::min(g->GetScreenHeight(), requestedHeight), height_);
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    g->SetViewport(viewport);

    // ScaleUV multiplies by this. At a display scale of 0.5 texture coordinates shrink by half;
    // scales above 1 count as 1.
    uvFactor_ = std::min(g->GetDisplayScale(), 1.0f);
    if (zeroOffsets_) {
        gfx::GetPixelOffsets(savedOffsetX_, savedOffsetY_);
        gfx::SetPixelOffsets(0, 0);
    }
    g->ResetRenderStates();
    rendering_ = true;
    gfx::SetRenderingToImageCache(true);
    return true;
}

void GLImageCache::EndRender()
{
    gfx::SetRenderingToImageCache(false);
    // Only a render that began ends: nothing was saved to give back otherwise.
    if (!framebuffer_ || !rendering_) return;
    rendering_ = false;
    ImageCache::EndRender();
    if (gfx::gl::HasCurrentContext()) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer_));
    if (hadViewport_) {
        if (Graphics* g = Graphics::GetInstance()) {
            gfx::Viewport viewport;
            // Negative values are raised to 0 before the cast, which would otherwise turn them
            // into huge unsigned numbers.
            viewport.x = static_cast<uint32_t>(std::max(previousViewport_[0], 0));
            viewport.y = static_cast<uint32_t>(std::max(previousViewport_[1], 0));
            viewport.width = static_cast<uint32_t>(std::max(previousViewport_[2], 0));
            viewport.height = static_cast<uint32_t>(std::max(previousViewport_[3], 0));
            g->SetViewport(viewport);
        }
        hadViewport_ = false;
    }
    // StoreBuffer refuses to read until this is set; Create and ReleaseDeviceObjects take it away
    // again.
    hasContent_ = true;
    if (zeroOffsets_) gfx::SetPixelOffsets(savedOffsetX_, savedOffsetY_);
}

// Reads the whole target as one value per pixel, whatever its storage format. GL_BGRA with the
// reversed 8888 type puts alpha in the top byte, so opaque red is 0xFFFF0000. GL reports full
// alpha for formats that store none. The vector is sized here, and its content counts only when
// the result is true.
bool GLImageCache::ReadRows(std::vector<uint32_t>& pixels)
{
    if (!framebuffer_ || !gfx::gl::HasCurrentContext() || width_ == 0 || height_ == 0) return false;
    pixels.assign(static_cast<size_t>(width_) * height_, 0);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Four-byte pixels, alignment 4 and row length 0 leave no gaps between rows, as the width
    // times height buffer needs.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return glGetError() == GL_NO_ERROR;
}

// Takes the layout ReadRows gives; pixels must point to width_ times height_ values. The upload
// goes straight to the texture, so the framebuffer binding is not touched.
bool GLImageCache::WriteRows(const uint32_t* pixels)
{
    if (!texture_ || !gfx::gl::HasCurrentContext()) return false;
    TextureBindingScope bind(texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    return glGetError() == GL_NO_ERROR;
}

// Reads into a local vector first, so a failed read leaves the former backup in place.
bool GLImageCache::StoreBuffer()
{
    if (!hasContent_ || width_ == 0 || height_ == 0) return false;
    std::vector<uint32_t> pixels;
    if (!ReadRows(pixels)) return false;
    backup_ = std::move(pixels);
    backupWidth_ = width_;
    backupHeight_ = height_;
    return true;
}

bool GLImageCache::RestoreBuffer()
{
    if (backup_.empty()) return false;
    LOG_MSG(MSG_COMMENT) << "Beginning restore...";
    Graphics* g = Graphics::GetInstance();
    if (!g || g->IsDeviceBusy()) return false;
    if (!framebuffer_ && !Recreate()) return false;
    // Compared after Recreate, which may have changed the size. WriteRows reads width_ times
    // height_ values and would run past the end of a smaller backup.
    if (backupWidth_ != width_ || backupHeight_ != height_) return false;
    LOG_MSG(MSG_COMMENT) << "Copied to memory...";
    if (!WriteRows(backup_.data())) return false;
    hasContent_ = true;
    return true;
}

// Copies the scene's colour into this target on the GPU. The target must be 32-bit and no smaller
// than the screen either way. The copy starts at 0, 0 and is not scaled, so the rest of a larger
// target stays as it was.
bool GLImageCache::FromBackBuffer()
{
    Graphics* g = Graphics::GetInstance();
    if (!g || g->IsDeviceBusy()) {
        LOG_MSG(MSG_ERROR) << "Backbuffer is invalid";
        return false;
    }
    if (!texture_ || !framebuffer_) {
        LOG_MSG(MSG_ERROR) << "Invalid target for image cache to copy backbuffer";
        return false;
    }
    if (width_ < g->GetScreenWidth() || height_ < g->GetScreenHeight() || bitsPerPixel_ != 32) {
        LOG_MSG(MSG_ERROR) << "Target image cache to copy backbuffer is of insufficient size";
        return false;
    }
    auto* gl = dynamic_cast<GLGraphics*>(g);
    const GLuint scene = gfx::gl::GetSceneFramebuffer();
    if (!gl || scene == 0 || !gfx::gl::HasCurrentContext()) {
        LOG_MSG(MSG_ERROR) << "Unable to grab backbuffer";
        return false;
    }
    const auto w = static_cast<GLint>(std::min(gl->GetBackBufferWidth(), width_));
    const auto h = static_cast<GLint>(std::min(gl->GetBackBufferHeight(), height_));
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    gfx::gl::GetErrorText();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // Blits obey the scissor test, so one left on would cut the copy.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    if (glGetError() != GL_NO_ERROR) {
        LOG_MSG(MSG_ERROR) << "Unable to copy backbuffer";
        return false;
    }
    return true;
}

// The caller owns the returned array, which holds GetWidth times GetHeight pixels. Other depths
// and failed reads give null.
std::unique_ptr<uint32_t[]> GLImageCache::ReadPixels()
{
    if (bitsPerPixel_ != 32) return nullptr;
    std::vector<uint32_t> pixels;
    if (!ReadRows(pixels)) return nullptr;
    auto out = std::make_unique<uint32_t[]>(pixels.size());
    std::copy(pixels.begin(), pixels.end(), out.get());
    return out;
}

// The callback edits the pixels in place in system memory, then the whole picture is uploaded
// again. It is not called when the read fails.
void GLImageCache::ProcessPixels(PixelCallback callback, void* user)
{
    if (!callback || bitsPerPixel_ != 32) return;
    std::vector<uint32_t> pixels;
    if (!ReadRows(pixels)) return;
    callback(pixels.data(), width_, height_, user);
    WriteRows(pixels.data());
}

void GLImageCache::Blur(const int32_t* table, int32_t kernelWidth, int32_t kernelHeight, int32_t divisor)
{
    vfx::BlurImage(this, table, kernelWidth, kernelHeight, divisor);
}

void GLImageCache::Bind(int32_t stage)
{
    gfx::gl::BindTexture(stage, texture_, false);
    if (Graphics* g = Graphics::GetInstance()) {
        g->SetShaderParams(static_cast<float>(width_), static_cast<float>(height_));
    }
}

// With uScale_ at 1 and uvFactor_ at 0.5, a u of 0.8 comes out as 0.4. Each component is computed
// from its own input alone, so out and in may be the same vector.
void GLImageCache::ScaleUV(math::Vec2& out, const math::Vec2& in)
{
    out.x = uScale_ * in.x * uvFactor_;
    out.y = vScale_ * in.y * uvFactor_;
}

uint64_t GLImageCache::GetMemorySize()
{
    uint64_t size = texture_ ? static_cast<uint64_t>(width_) * height_ * bitsPerPixel_ : 0;
    if (!backup_.empty()) size += static_cast<uint64_t>(backupWidth_) * backupHeight_ * 4;
    return size;
}

// The error string carries the state: a failed read fills it, which skips building, encoding and
// writing the image, and its text ends up in the log.
bool GLImageCache::SaveToFile(const std::string& path, const std::string& extension)
{
    if (!texture_) {
        LOG_MSG(MSG_ERROR) << "Invalid image cache texture, cannot save file " << path;
        return false;
    }
    std::string error;
    std::vector<uint32_t> pixels;
    if (!ReadRows(pixels)) error = "the texture could not be read";
    gfx::DecodedImage image;
    if (error.empty()) {
        image.width = width_;
        image.height = height_;
        image.format = bitsPerPixel_ == 32 ? gfx::FORMAT_A8R8G8B8 : gfx::FORMAT_X8R8G8B8;
        image.faces = 1;
        image.mipLevels = 1;
        gfx::ImageLevel level;
        level.width = width_;
        level.height = height_;
        level.bytes.resize(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = pixels[i];
            // Splits the packed value into red, green, blue, alpha bytes: 0x80FF4020 becomes FF 40
            // 20 80. Shifts give this order on any machine.
            level.bytes[i * 4] = static_cast<uint8_t>(p >> 16);
            level.bytes[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
            level.bytes[i * 4 + 2] = static_cast<uint8_t>(p);
            level.bytes[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        image.levels.push_back(std::move(level));
    }
    std::vector<uint8_t> bytes;
    if (error.empty() && gfx::EncodeImage(gfx::FileFormatForExtension(extension), image, bytes, error) &&
        gfx::WriteImageFile(path, bytes, error)) {
        return true;
    }
    LOG_MSG(MSG_ERROR) << "Failed to save surface to file " << path << " because " << error;
    return false;
}
