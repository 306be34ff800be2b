/*
 * Keeps a font's glyph texels in memory and copies the changed rectangle to a GL texture.
 * CreateTexture records a size, MakePendingTexture does the real work on first use, CopyGlyph
 * writes texels and widens the dirty rectangle, and Upload sends that rectangle and empties it.
 * Between StartTextureCache and EndTextureCache the uploads are held back, so a batch of glyphs
 * costs one transfer.
 */
#include "graphics/gl/gl_font_texture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "core/log.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/graphics.h"

GLFontTexture::GLFontTexture(const std::string& name, Graphics* graphics) : FontTexture(name), graphics_(graphics)
{
}

GLFontTexture::~GLFontTexture()
{
    ReleaseTexture();
}

// Looked up at each use when none was given, so a font made before the instance exists still finds
// it later.
Graphics* GLFontTexture::Owner() const
{
    return graphics_ ? graphics_ : Graphics::GetInstance();
}

// Without a current context the texture name is just forgotten, since no GL call may run then. The
// size, the texels and the dirty rectangle are reset in either case, which lets CreateTexture
// start from a blank state.
bool GLFontTexture::ReleaseTexture()
{
    if (texture_ != 0 && SDL_GL_GetCurrentContext() != nullptr) {
        // The stage record would otherwise keep naming a deleted texture.
        if (gfx::gl::GetBoundTexture(0) == texture_) gfx::gl::BindTexture(0, 0);
        glDeleteTextures(1, &texture_);
    }
    texture_ = 0;
    pending_ = false;
    texels_.clear();
    texels_.shrink_to_fit();
    lockedBits_ = nullptr;
    pitch_ = 0;
    width_ = height_ = 0;
    dirtyX0_ = dirtyY0_ = dirtyX1_ = dirtyY1_ = 0;
    return true;
}

bool GLFontTexture::CreateTexture()
{
    ReleaseTexture();
    if (textureWidth <= 0 || textureHeight <= 0 || SDL_GL_GetCurrentContext() == nullptr) {
        LOG_MSG(MSG_ERROR) << "Unable to create Font texture : "
                           << (SDL_GL_GetCurrentContext() == nullptr ? std::string("no OpenGL context")
                                                                      : std::string("invalid size"));
        return false;
    }
    // The texels and the texture are made when the first glyph or draw needs them: a language's
    // fonts are all set up at start-up, before the first frame, and several megabytes of
    // texture cleared and uploaded then would hold that frame back (with a software renderer,
    // by most of the start-up); a font never drawn never pays for its texture.
    width_ = textureWidth;
    height_ = textureHeight;
    pending_ = true;
    return true;
}

bool GLFontTexture::MakePendingTexture()
{
    if (!pending_) return texture_ != 0;
    // Cleared before the attempt, so a failure is not tried again on each draw; texture_ stays 0
    // and later calls answer false until CreateTexture runs again.
    pending_ = false;
    if (SDL_GL_GetCurrentContext() == nullptr) {
        LOG_MSG(MSG_ERROR) << "Unable to create Font texture : no OpenGL context";
        width_ = height_ = 0;
        return false;
    }
    // Drop older errors so that only this call's are seen (bounded: a lost context repeats).
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // All texels transparent black.
    texels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLint previous = 0;
    // The binding is saved and put back around the upload, because this code binds past
    // gfx::gl::BindTexture and its stage records.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // With level 0 as the last level the texture is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels_.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    const std::string error = gfx::gl::GetErrorText();
    if (error != "no error") {
        LOG_MSG(MSG_ERROR) << "Unable to create Font texture : " << error;
        glDeleteTextures(1, &texture);
        texels_.clear();
        texels_.shrink_to_fit();
        width_ = height_ = 0;
        return false;
    }
    texture_ = texture;
    return true;
}

bool GLFontTexture::StartTextureCache()
{
    if (!MakePendingTexture()) return false;
    if (texels_.empty()) {
        LOG_MSG(MSG_WARNING) << "Unable to lock rect!";
        return false;
    }
    lockedBits_ = texels_.data();
    // Four bytes per texel: a width of 512 gives a pitch of 2048.
    pitch_ = width_ * 4;
    return true;
}

bool GLFontTexture::EndTextureCache()
{
    if (texture_ != 0 && lockedBits_ != nullptr) {
        Upload();
        lockedBits_ = nullptr;
    }
    return true;
}

// Clips the box to the texture and merges it into one bounding rectangle, whose right and bottom
// edges are exclusive. (10,10)-(20,20) followed by (40,15)-(50,30) gives (10,10)-(50,30), so
// texels between the two glyphs are sent as well. A box that is empty after clipping changes
// nothing.
void GLFontTexture::MarkDirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    x0 = std::clamp(x0, 0, width_);
    x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, 0, height_);
    if (x0 >= x1 || y0 >= y1) return;
    if (dirtyX0_ >= dirtyX1_) {
        dirtyX0_ = x0, dirtyY0_ = y0, dirtyX1_ = x1, dirtyY1_ = y1;
        return;
    }
    dirtyX0_ = std::min(dirtyX0_, x0);
    dirtyY0_ = std::min(dirtyY0_, y0);
    dirtyX1_ = std::max(dirtyX1_, x1);
    dirtyY1_ = std::max(dirtyY1_, y1);
}

void GLFontTexture::Upload()
{
    if (texture_ == 0 || dirtyX0_ >= dirtyX1_ || SDL_GL_GetCurrentContext() == nullptr) return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows of the rectangle lie a full texture width apart in memory. With width 512 and a corner
    // at (10,3) the first texel is 3 * 512 + 10 = 1546. The row length goes back to 0 afterwards,
    // or later uploads elsewhere would step through their data wrongly.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
    const uint32_t* first = texels_.data() + static_cast<size_t>(dirtyY0_) * width_ + dirtyX0_;
    glTexSubImage2D(GL_TEXTURE_2D, 0, dirtyX0_, dirtyY0_, dirtyX1_ - dirtyX0_, dirtyY1_ - dirtyY0_, GL_BGRA,
                    GL_UNSIGNED_BYTE, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    dirtyX0_ = dirtyY0_ = dirtyX1_ = dirtyY1_ = 0;
}

bool GLFontTexture::CopyGlyph(const GlyphCell& cell, const uint16_t* pixels, int32_t width, int32_t rows,
                               int32_t leftOffset, int32_t topOffset)
{
    if (!MakePendingTexture() || texels_.empty()) return false;
    Graphics* graphics = Owner();
    const bool forShaders = graphics != nullptr && graphics->HasDefaultFontShaders();
    // The texel layout depends on whether the default font shaders exist at this moment, so glyphs
    // already cached are not rewritten when that changes.
    gfx::WriteGlyphTexels(texels_.data(), width_, width_, height_, cell, baselineOffset, pixels, width, rows,
                          leftOffset, topOffset, forShaders);
    MarkDirty(cell.x, cell.y, cell.x + cell.dirtyWidth, cell.y + cell.dirtyHeight);
    // Outside a batch the card gets the glyph at once.
    if (lockedBits_ == nullptr) Upload();
    return true;
}

void GLFontTexture::BindTexture()
{
    // A font drawn before any glyph was cached still samples transparent texels, not nothing.
    if (!MakePendingTexture()) return;
    gfx::gl::BindTexture(0, texture_);
    Graphics* graphics = Owner();
    if (graphics) graphics->SetShaderParams(static_cast<float>(width_), static_cast<float>(height_));
    // Stage 1 is emptied and disabled, so a texture left there by an earlier two-texture draw does
    // not mix into the text.
    gfx::gl::BindTexture(1, 0);
    if (graphics) {
        graphics->SetTexStage(1, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
        graphics->SetTexStage(1, gfx::TSS_ALPHAOP, gfx::TOP_DISABLE);
    }
}

// Keeps the glyphs cached so far in the top left corner. A size that is zero, negative or above
// GetMaxSize is refused before anything changes.
bool GLFontTexture::Resize(int32_t width, int32_t height)
{
    if ((texture_ == 0 && !pending_) || width <= 0 || height <= 0 || width > GetMaxSize() || height > GetMaxSize()) {
        return false;
    }
    if (width == width_ && height == height_) return true;
    if (pending_) {
        // Nothing cached yet: the texture is simply made at the new size.
        textureWidth = width_ = width;
        textureHeight = height_ = height;
        return true;
    }
    // The texels are moved out before CreateTexture, whose ReleaseTexture call would clear them.
    std::vector<uint32_t> old = std::move(texels_);
    const int32_t oldWidth = width_;
    const int32_t oldHeight = height_;
    textureWidth = width;
    textureHeight = height;
    // The kept texels go into the new texture now.
    if (!CreateTexture() || !MakePendingTexture()) return false;
    // Growing copies the whole old area, shrinking cuts off what no longer fits; going from 256 x
    // 256 to 512 x 128 keeps 128 rows of 256 texels.
    const int32_t rows = std::min(oldHeight, height_);
    const int32_t columns = std::min(oldWidth, width_);
    for (int32_t y = 0; y < rows; ++y) {
        std::copy_n(old.begin() + static_cast<ptrdiff_t>(y) * oldWidth, columns,
                    texels_.begin() + static_cast<ptrdiff_t>(y) * width_);
    }
    MarkDirty(0, 0, columns, rows);
    Upload();
    return true;
}

// Falls back to 2048 when there is no context to ask.
int32_t GLFontTexture::GetMaxSize() const
{
    GLint size = 0;
    if (SDL_GL_GetCurrentContext() != nullptr) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? static_cast<int32_t>(size) : 2048;
}
