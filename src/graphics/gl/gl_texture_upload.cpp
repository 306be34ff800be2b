/*
 * Creates, fills and deletes single-level 2D textures, and wraps one in a framebuffer so that it
 * can be drawn into. No GL call is made without a current context; deletion then still zeroes the
 * caller's name. Creation and upload follow one path: empty GL's error queue, turn the texel
 * format into a transfer layout, work under a scoped binding, then read the queue again, so that a
 * reported error is their own. Nothing is kept between calls, and the caller owns the names it
 * gets.
 */
#include "graphics/gl/gl_texture_upload.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <vector>

namespace gfx::gl {

namespace {

const char* ErrorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "unknown GL error";
    }
}

// Empties the error queue; the first error found, or GL_NO_ERROR.
GLenum TakeError()
{
    // GL may hold several error flags and each glGetError clears one, so a single call is not
    // enough. The limit of 32 ends the loop even if GL goes on reporting errors.
    GLenum first = GL_NO_ERROR;
    for (int i = 0; i < 32; ++i) {
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        if (first == GL_NO_ERROR) first = e;
    }
    return first;
}

// The alignment equals the texel size, so rows are read as tightly packed at any width: a 565 row
// of 3 texels is 6 bytes, which an alignment of 4 would stretch to 8. kRGB shares the 32-bit
// layout with kARGB and loses its alpha only through the storage format chosen in CreateTexture2D.
void SourceLayout(TexelFormat format, GLenum& glFormat, GLenum& type, GLint& alignment)
{
    if (format == TexelFormat::kRGB565) {
        glFormat = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        alignment = 2;
    } else {
        // 0xAARRGGBB words: blue in the low byte.
        glFormat = GL_BGRA;
        type = GL_UNSIGNED_INT_8_8_8_8_REV;
        alignment = 4;
    }
}

// Binds a texture on the active unit for the duration of a scope, then puts everything back.
class ScopedTextureBinding {
public:
    explicit ScopedTextureBinding(GLuint texture, GLint alignment)
    {
        // The binding read here is that of the active unit, so the active unit must stay the same
        // until the destructor runs.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &previousRowLength_);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        // Zero makes the row length follow the upload's width; a length left by other code would
        // make GL step through the pixels wrongly.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    ~ScopedTextureBinding()
    {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, previousRowLength_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture_));
    }
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    GLint previousTexture_ = 0;
    GLint previousAlignment_ = 4;
    GLint previousRowLength_ = 0;
};

} // namespace

bool HasCurrentContext()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

uint32_t CreateTexture2D(uint32_t width, uint32_t height, TexelFormat storage, std::string& error)
{
    if (!HasCurrentContext()) {
        error = "no GL context";
        return 0;
    }
    if (width == 0 || height == 0) {
        error = "empty texture size";
        return 0;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && (width > static_cast<uint32_t>(maxSize) || height > static_cast<uint32_t>(maxSize))) {
        error = "texture larger than GL_MAX_TEXTURE_SIZE " + std::to_string(maxSize);
        return 0;
    }
    // Older errors are dropped here, or the check after the upload would take them for its own and
    // delete a good texture.
    TakeError();

    GLenum internalFormat = GL_RGBA8;
    if (storage == TexelFormat::kRGB565) internalFormat = GL_RGB565;
    if (storage == TexelFormat::kRGB) internalFormat = GL_RGB8;
    GLenum glFormat;
    GLenum type;
    GLint alignment;
    SourceLayout(storage, glFormat, type, alignment);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    {
        ScopedTextureBinding bind(texture, alignment);
        const size_t bytes = static_cast<size_t>(width) * height * (storage == TexelFormat::kRGB565 ? 2 : 4);
        const std::vector<uint8_t> zeros(bytes, 0);
        // Only level 0 exists, so the chain is capped there; the texture then stays complete even
        // when read with a mipmapped filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
                     static_cast<GLsizei>(height), 0, glFormat, type, zeros.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const GLenum e = TakeError();
    if (e != GL_NO_ERROR) {
        error = ErrorName(e);
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

bool UploadTexture2D(uint32_t texture, uint32_t width, uint32_t height, TexelFormat source, const void* pixels,
                     std::string& error)
{
    if (!HasCurrentContext()) {
        error = "no GL context";
        return false;
    }
    if (texture == 0 || !pixels) {
        error = "no texture or no pixels";
        return false;
    }
    // An empty rectangle counts as success, but only after texture 0 and null pixels have been
    // refused.
    if (width == 0 || height == 0) return true;
    TakeError();
    GLenum glFormat;
    GLenum type;
    GLint alignment;
    SourceLayout(source, glFormat, type, alignment);
    {
        ScopedTextureBinding bind(texture, alignment);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), glFormat,
                        type, pixels);
    }
    const GLenum e = TakeError();
    if (e != GL_NO_ERROR) {
        error = ErrorName(e);
        return false;
    }
    return true;
}

void DeleteTexture2D(uint32_t& texture)
{
    if (texture != 0 && HasCurrentContext()) {
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    texture = 0;
}

uint32_t CreateTextureFramebuffer(uint32_t texture, uint32_t& status)
{
    status = 0;
    if (!HasCurrentContext()) return 0;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    // The earlier framebuffer is bound again before the check, so the failure path deletes an
    // object that is no longer bound and the binding does not fall back to 0.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    return framebuffer;
}

} // namespace gfx::gl
