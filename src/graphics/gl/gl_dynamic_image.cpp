/*
 * Keeps one GL texture per image and refills it from 32-bit pixels. CreateTexture must succeed
 * before Upload has anything to write to; both log the GL error text on failure, and the
 * destructor releases the texture.
 */
#include "graphics/gl/gl_dynamic_image.h"

#include <string>

#include "core/log.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_texture_upload.h"

namespace {

// Depths other than 16 and 24 take the format with alpha, so 32 and an unexpected 8 both give
// kARGB.
gfx::gl::TexelFormat StorageFor(uint16_t bitsPerPixel)
{
    if (bitsPerPixel == 16) return gfx::gl::TexelFormat::kRGB565;
    if (bitsPerPixel == 24) return gfx::gl::TexelFormat::kRGB;
    return gfx::gl::TexelFormat::kARGB;
}

} // namespace

GLDynamicImage::GLDynamicImage(uint16_t width, uint16_t height, uint16_t bitsPerPixel)
    : DynamicImage(width, height, bitsPerPixel)
{
}

GLDynamicImage::~GLDynamicImage()
{
    ReleaseTexture();
}

bool GLDynamicImage::Bind(int32_t stage)
{
    gfx::gl::BindTexture(stage, texture_);
    return true;
}

bool GLDynamicImage::CreateTexture()
{
    // The old texture goes first, so a repeated call does not leave one behind.
    ReleaseTexture();
    std::string error;
    texture_ = gfx::gl::CreateTexture2D(width_, height_, StorageFor(bitsPerPixel_), error);
    if (texture_ == 0) {
        LOG_MSG(MSG_ERROR) << "Unable to create a " << width_ << " x " << height_
                           << " texture surface for the AVI file (" << error << ")";
        return false;
    }
    return true;
}

bool GLDynamicImage::Upload(const uint32_t* pixels)
{
    // An image without a texture fails quietly here, while null pixels go through LOG_CHECK.
    if (texture_ == 0) return false;
    if (!LOG_CHECK(pixels != nullptr)) return false;
    // GL turns the 32-bit words into the texture's own format, whatever its depth.
    std::string error;
    if (!gfx::gl::UploadTexture2D(texture_, width_, height_, gfx::gl::TexelFormat::kARGB, pixels, error)) {
        LOG_MSG(MSG_ERROR) << "Unable to upload " << width_ << " x " << height_ << " pixels to a dynamic image: "
                           << error;
        return false;
    }
    return true;
}

void GLDynamicImage::ReleaseTexture()
{
    gfx::gl::DeleteTexture2D(texture_);
}
