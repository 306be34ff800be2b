/*
 * Turns picture bytes held in memory into GL textures, puts those on texture stages, and reads
 * them back as pixels or as an image file. Loading runs from InitTexture through BuildTexture,
 * which decodes the picture and brings it to a size the device accepts, to MakeTexture, which
 * uploads it. The load state steers the rest: binding or reading an unloaded surface loads it
 * first, while a failed one stays without a texture. Calls that touch GL need a current context,
 * and uploads and level reads put the caller's binding and pixel-store settings back when they
 * finish.
 */
#include "graphics/gl/gl_surface.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <new>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "core/resman.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_texture_upload.h"
#include "graphics/graphics.h"
#include "graphics/image_encoders.h"

namespace {

// Set by the first RegisterFormats call, so that later calls return at once.
std::atomic<bool> g_formatsRegistered{false};
// While set, CardTakesDxt answers false even if the extension is there, so BuildTexture asks the
// decoder not to keep DXT blocks.
std::atomic<bool> g_forceCpuDxt{false};

// Counts the levels down to 1x1, level 0 included, with sides rounded down and held at 1. For
// 256x64 that is 9; for 5x3 the sizes are 5x3, 2x1 and 1x1, so 3.
uint32_t FullChainLength(uint32_t w, uint32_t h)
{
    uint32_t levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++levels;
    }
    return levels;
}

// DXT2 and DXT3 share one block layout, so they share a GL format. Whatever is not listed is taken
// as DXT5, so call this only for a compressed image.
GLenum CompressedFormat(uint32_t format)
{
    switch (format) {
    case gfx::FORMAT_DXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case gfx::FORMAT_DXT2:
    case gfx::FORMAT_DXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

void ClearGlErrors()
{
    // glGetError hands out one recorded error per call, hence the loop. The limit of 32 ends it
    // even if the driver goes on reporting errors.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

std::string GlErrorName(GLenum error)
{
    switch (error) {
    case GL_NO_ERROR: return "no error";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: return "GL error " + std::to_string(error);
    }
}

// Keeps the caller's texture binding and pixel-store state across our own uploads and reads.
class BindingGuard {
public:
    // Saves the binding of the active texture unit, so that unit must stay active for the guard's
    // whole life. Create the guard before binding anything of our own, or it saves the wrong
    // texture.
    explicit BindingGuard(GLenum target) : target_(target)
    {
        glGetIntegerv(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &bound_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment_);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength_);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength_);
        // Our buffers hold rows with no gaps. A row length of 512 left by the caller would make GL
        // step 2048 bytes per row through a 100-texel RGBA picture whose rows take 400.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    ~BindingGuard()
    {
        glBindTexture(target_, static_cast<GLuint>(bound_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment_);
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength_);
        glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength_);
    }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;

private:
    GLenum target_;
    GLint bound_ = 0, unpackAlignment_ = 4, packAlignment_ = 4, unpackRowLength_ = 0, packRowLength_ = 0;
};

// Nearest-texel resampling of an RGBA level (the square-texture fallback).
void ResamplePoint(gfx::ImageLevel& level, uint32_t width, uint32_t height)
{
    // The level must be uncompressed, as texels are moved 4 bytes at a time.
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        // The product is taken in 64 bits so that large sides cannot overflow it. Since y is below
        // height, sy stays below level.height; going from 5 to 8 rows reads rows 0, 0, 1, 1, 2, 3,
        // 3, 4.
        uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * level.height / height);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * level.width / width);
            std::memcpy(&out[(static_cast<size_t>(y) * width + x) * 4],
                        &level.bytes[(static_cast<size_t>(sy) * level.width + sx) * 4], 4);
        }
    }
    // The size changes after the loop because the loop still uses the old width as the source
    // stride.
    level.width = width;
    level.height = height;
    level.bytes.swap(out);
}

// Uploads an RGBA level smaller than its texture level into the top-left corner and makes the
// rest transparent black. The padding is written from a small zero buffer, strip by strip: a
// padded copy of the whole level would be written and read once more for every picture, and a
// texture made without data has undefined contents.
void UploadIntoPaddedLevel(GLenum target, GLint mip, const gfx::ImageLevel& level, uint32_t width, uint32_t height)
{
    // A null pointer reserves the storage without filling it; the picture and the two cleared
    // strips below then cover every texel.
    glTexImage2D(target, mip, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    if (level.width > 0 && level.height > 0) {
        glTexSubImage2D(target, mip, 0, 0, static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height),
                        GL_RGBA, GL_UNSIGNED_BYTE, level.bytes.data());
    }
    // Shared by later calls and grown when a wider row comes, so the zeros are not allocated for
    // each picture.
    static std::vector<uint8_t> zeros;
    const auto clear = [&](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        if (w == 0 || h == 0) return;
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        // The buffer holds at least one full row and at least 256 KiB. A strip 100 texels wide has
        // rows of 400 bytes, so a 262144-byte buffer clears 655 rows per upload.
        if (zeros.size() < rowBytes) zeros.assign(std::max<size_t>(rowBytes, size_t{256} * 1024), 0);
        const auto rowsPerUpload = static_cast<uint32_t>(std::max<size_t>(1, zeros.size() / rowBytes));
        for (uint32_t row = 0; row < h; row += rowsPerUpload) {
            const uint32_t rows = std::min(rowsPerUpload, h - row);
            glTexSubImage2D(target, mip, static_cast<GLint>(x), static_cast<GLint>(y + row), static_cast<GLsizei>(w),
                            static_cast<GLsizei>(rows), GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
        }
    };
    // For a 300x200 picture in a 512x256 level, the right strip is 212x200 at x 300 and the bottom
    // strip is 512x56 at y 200. The corner belongs to the bottom strip, so nothing is cleared
    // twice.
    const uint32_t pictureWidth = std::min(level.width, width), pictureHeight = std::min(level.height, height);
    clear(pictureWidth, 0, width - pictureWidth, pictureHeight);
    clear(0, pictureHeight, width, height - pictureHeight);
}

// Keeps only level 0 of every face.
void DropLowerLevels(gfx::DecodedImage& image)
{
    if (image.mipLevels <= 1) return;
    std::vector<gfx::ImageLevel> kept;
    // Levels are stored face after face, so level 0 of face f sits at f * mipLevels: with 6 faces
    // of 4 levels, at 0, 4, 8, 12, 16 and 20.
    for (uint32_t f = 0; f < image.faces; ++f) kept.push_back(std::move(image.levels[f * image.mipLevels]));
    image.levels = std::move(kept);
    image.mipLevels = 1;
}

} // namespace

GLSurface::GLSurface() = default;

GLSurface::~GLSurface()
{
    ReleaseTexture();
}

res::TVLResourceFile* GLSurface::Create()
{
    // The surface comes from new and is not kept here, so whoever receives the pointer owns it.
    return new GLSurface();
}

void GLSurface::RegisterFormats()
{
    // exchange sets the flag and returns its old value in one step, so of two callers at the same
    // time just one registers the formats.
    if (g_formatsRegistered.exchange(true)) return;
    res::ResMan& manager = res::ResMan::GetInstance();
    for (const char* extension : {"jpg", "tga", "bmp", "dds", "png"}) {
        manager.AddResourceConstructor(&GLSurface::Create, extension);
    }
    LOG_MSG(MSG_INIT) << "File formats registered for surface";
}

void GLSurface::ResetRegistrationForTests()
{
    // The next RegisterFormats call adds the constructors to the resource manager again.
    g_formatsRegistered = false;
}

bool GLSurface::CardTakesDxt()
{
    if (g_forceCpuDxt) return false;
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    // Without a context there is nothing to ask. This answer is not remembered, so a later call
    // with a context still gets the real one.
    if (!context) return false;
    // Asked once per context: the lookup walks the whole extension list, and every picture asks.
    static SDL_GLContext askedContext = nullptr;
    static bool answer = false;
    if (context != askedContext) {
        answer = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
        askedContext = context;
    }
    return answer;
}

void GLSurface::ForceCpuDxtForTests(bool on)
{
    g_forceCpuDxt = on;
}

// Stores the bytes and marks them cached without touching GL; the texture is made later by
// InitTexture. A null pointer counts as size 0 whatever size says.
void GLSurface::InitFromMemory(const uint8_t* bytes, uint32_t size)
{
    name_ = "FROM_MEMORY";
    type_ = "MEMORY";
    path_.clear();
    data_.Assign(bytes, bytes ? size : 0);
    data_.name = name_;
    loadState_ = res::LOAD_CACHED;
}

uint32_t GLSurface::GetTarget() const
{
    return cubeMap_ ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

void GLSurface::ReleaseTexture()
{
    // Deleting needs a current context. Without one the GL object is left alone and just the
    // fields below are reset.
    if (texture_ && gfx::gl::HasCurrentContext()) {
        // A stage that still names this texture would keep a stale number once GL reuses it.
        for (int32_t stage = 0; stage < gfx::kTexStageCount; ++stage) {
            if (gfx::gl::GetBoundTexture(stage) == texture_) gfx::gl::BindTexture(stage, 0);
        }
        GLuint id = texture_;
        glDeleteTextures(1, &id);
    }
    // Reset in either case, so a second call does nothing more and levels_ of 0 makes ReadLevel
    // refuse.
    texture_ = 0;
    levels_ = 0;
    storedFormat_ = 0;
}

// Bind and ReadPixels start a load for LOAD_UNLOADED only, so a surface marked failed here is not
// tried again by them.
void GLSurface::Fail(const std::string& reason)
{
    const std::string& file = data_.name.empty() ? name_ : data_.name;
    LOG_MSG(MSG_ERROR) << "GLSurface::InitTexture() : " << file << " : pTexture not initialized : " << reason;
    ReleaseTexture();
    loadState_ = res::LOAD_FAILED;
}

// Decoding, resampling and padding allocate buffers whose size follows the picture. Running out of
// memory there fails this one surface instead of leaving the loader with an exception.
void GLSurface::InitTexture()
{
    try {
        BuildTexture();
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
    }
}

void GLSurface::BuildTexture()
{
    const std::string file = data_.name.empty() ? name_ : data_.name;
    // A surface may be built more than once; the old texture goes first, or its name would be lost
    // when texture_ is overwritten.
    ReleaseTexture();
    // Padding alone sets these, so 0 means the picture fills its texture.
    imageWidth_ = imageHeight_ = 0;
    auto* device = dynamic_cast<GLGraphics*>(Graphics::GetInstance());
    // A focus change while a screen loads can leave the window's context not current here: the
    // device's own check makes it current again when the device stands.
    if (!gfx::gl::HasCurrentContext() && device) device->IsDeviceReady();
    if (!gfx::gl::HasCurrentContext()) {
        // Retrying needs a file to read again, so a surface without a path fails instead.
        // LOAD_UNLOADED makes the next Bind or ReadPixels start the load anew.
        if (device && !GetPath().empty()) {
            // Read again when next used rather than lost for the session.
            LOG_MSG(MSG_WARNING) << "GLSurface::InitTexture() : " << file << " : no GL context yet; loaded when next used";
            ReleaseTexture();
            data_.Free();
            loadState_ = res::LOAD_UNLOADED;
            return;
        }
        Fail("no GL context");
        return;
    }
    const uint8_t* bytes = data_.data;
    const uint32_t size = bytes ? data_.size : 0;

    // Mipmaps: asked for by the owner, or by the process-wide switch (then made by the card).
    const bool global = GetGlobalMipmaps();
    const bool wantMips = mipmapped_ || global;
    // The flag stays set after the global switch is turned off again, so a later rebuild still
    // makes mipmaps.
    if (wantMips) mipmapped_ = true;

    gfx::DecodeOptions options;
    // With the global switch on the lower levels are generated from level 0, so decoding those in
    // the file would be wasted work.
    options.allLevels = wantMips && !global;
    options.keepCompressed = CardTakesDxt();
    gfx::DecodedImage image;
    std::string error;
    if (!gfx::DecodeImage(bytes, size, image, error, options)) {
        Fail(error);
        return;
    }
    cubeMap_ = image.faces == 6;
    textureWidth_ = image.width;
    textureHeight_ = image.height;
    depth_ = 1;
    // This is the format of the file, not of the texture: ReadPixels and SaveToFile decide by it,
    // while storedFormat_ tells what the card holds.
    sourceFormat_ = image.format;

    if (image.fileMipLevels > 1 && !wantMips) {
        uint32_t count = CountUnwantedMipmapFile();
        LOG_MSG(MSG_WARNING) << "MIPMAP!: " << file << " has " << image.fileMipLevels << " mipmaps. Total of ("
                             << count << " files)";
    }
    loadedBytes_ = size;

    Graphics* graphics = Graphics::GetInstance();
    if (graphics) {
        // A limit of 0 or less counts as no limit.
        const int32_t maxW = graphics->GetMaxTextureWidth(), maxH = graphics->GetMaxTextureHeight();
        if ((maxW > 0 && textureWidth_ > static_cast<uint32_t>(maxW)) ||
            (maxH > 0 && textureHeight_ > static_cast<uint32_t>(maxH))) {
            LOG_MSG(MSG_ERROR) << file << " : Unsupported texture size " << textureWidth_ << " x " << textureHeight_;
            ReleaseTexture();
            loadState_ = res::LOAD_FAILED;
            return;
        }
    }

    bool regenerate = global;
    // Cube maps skip both this step and the padding below, so their faces keep the decoded size.
    if (graphics && graphics->GetFlags().squareTexturesOnly && !cubeMap_) {
        const uint32_t side = gfx::SquareTextureSide(textureWidth_, textureHeight_);
        LOG_MSG(MSG_WARNING) << "Clamping texture size to square" << name_;
        // ResamplePoint moves whole RGBA texels, so DXT blocks have to be decoded first.
        if (!gfx::DecompressImage(image)) {
            Fail("broken DXT data");
            return;
        }
        DropLowerLevels(image);
        ResamplePoint(image.levels[0], side, side);
        image.width = image.height = side;
        textureWidth_ = textureHeight_ = side;
        regenerate = wantMips;
    }

    // Cards and callers expect power-of-two textures: the picture goes in the top-left corner
    // and the padding is reported through GetPaddingExtra.
    if (!cubeMap_ && (!gfx::IsPowerOfTwo(textureWidth_) || !gfx::IsPowerOfTwo(textureHeight_))) {
        // After the square step the sizes tested here are already those of the square, and the
        // picture size recorded below is then the resampled one.
        const uint32_t w = gfx::PaddedTextureSide(textureWidth_), h = gfx::PaddedTextureSide(textureHeight_);
        if (!gfx::DecompressImage(image)) {
            Fail("broken DXT data");
            return;
        }
        DropLowerLevels(image);
        // Level 0 keeps the picture's size; the upload places it in the padded level.
        imageWidth_ = textureWidth_;
        imageHeight_ = textureHeight_;
        // From here image.width and image.height differ from the size of level 0. MakeTexture
        // recognises a padded picture by that difference.
        image.width = textureWidth_ = w;
        image.height = textureHeight_ = h;
        // The lower levels must show the padded picture too.
        regenerate = wantMips;
    }

    // A file may stop short of 1x1. A 256x256 picture with 5 of its 9 levels gets the whole chain
    // generated anew rather than a mix.
    if (wantMips && image.mipLevels < FullChainLength(image.width, image.height)) regenerate = true;
    if (!MakeTexture(image, wantMips, regenerate, error)) {
        LOG_MSG(MSG_LOAD) << "GL Error: " << error << " Failed to loaded texture " << file;
        // MakeTexture may already have stored a new texture name when it fails; this deletes it.
        ReleaseTexture();
        loadState_ = res::LOAD_FAILED;
        return;
    }
    loadState_ = res::LOAD_MADE;
}

// Uploads the image into a new texture. On failure error holds the reason, levels_ is not updated,
// and texture_ may name an unfinished texture that the caller has to release.
bool GLSurface::MakeTexture(gfx::DecodedImage& image, bool wantMips, bool generateMips, std::string& error)
{
    // Compressed levels cannot be extended by the card: decode them first.
    if (image.compressed && generateMips && !gfx::DecompressImage(image)) {
        error = "broken DXT data";
        return false;
    }
    if (generateMips) DropLowerLevels(image);
    // A 256x256 picture gets 1 level when no mipmaps are wanted, 9 when they are generated, and
    // otherwise as many as the image brought along.
    const uint32_t levels = wantMips ? (generateMips ? FullChainLength(image.width, image.height) : image.mipLevels) : 1;
    const GLenum target = image.faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;

    // Old errors are dropped so that the check after the uploads reports our own calls.
    ClearGlErrors();
    BindingGuard guard(target);
    GLuint id = 0;
    glGenTextures(1, &id);
    if (!id) {
        error = GlErrorName(glGetError());
        return false;
    }
    // Stored before the uploads so that ReleaseTexture can find and delete it if one of them
    // fails.
    texture_ = id;
    glBindTexture(target, id);
    // The level range and the filter before the first level: with GL's default filter, which
    // samples mip levels, a driver may make room for a whole chain of levels (Mesa does, and
    // clears it) for a texture that has one.
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a mipmapped texture as complete when the levels up to this one exist, so a chain
    // need not reach 1x1.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = target == GL_TEXTURE_CUBE_MAP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    // When levels are generated the image has been cut to level 0, so this is 1 and
    // glGenerateMipmap fills in the rest.
    const uint32_t uploaded = std::min(image.mipLevels, wantMips ? levels : 1u);
    for (uint32_t face = 0; face < image.faces; ++face) {
        // GL numbers the six face targets one after the other from positive X, so the face index
        // can be added.
        const GLenum faceTarget = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (uint32_t mip = 0; mip < uploaded; ++mip) {
            const gfx::ImageLevel& level = image.Level(face, mip);
            if (image.compressed) {
                glCompressedTexImage2D(faceTarget, static_cast<GLint>(mip), CompressedFormat(image.format),
                                       static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                                       static_cast<GLsizei>(level.bytes.size()), level.bytes.data());
            } else if (mip == 0 && (level.width != image.width || level.height != image.height)) {
                UploadIntoPaddedLevel(faceTarget, 0, level, image.width, image.height);
            } else {
                glTexImage2D(faceTarget, static_cast<GLint>(mip), GL_RGBA8, static_cast<GLsizei>(level.width),
                             static_cast<GLsizei>(level.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, level.bytes.data());
            }
        }
    }
    // This comes after the loop because a cube map needs level 0 of all six faces before its lower
    // levels can be made.
    if (generateMips && levels > 1) glGenerateMipmap(target);
    // GL holds an error until it is read, so one check here covers every call since ClearGlErrors.
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = GlErrorName(status);
        return false;
    }
    levels_ = levels;
    // Uncompressed pictures are uploaded as RGBA8 whatever the file held, hence the fixed format.
    // GetMemoryUsage computes its sizes from this.
    storedFormat_ = image.compressed ? image.format : static_cast<uint32_t>(gfx::FORMAT_A8R8G8B8);
    return true;
}

void GLSurface::Unload()
{
    Graphics* graphics = Graphics::GetInstance();
    const bool busy = graphics && graphics->IsDeviceBusy();
    // A kept surface ignores the request unless the device is busy.
    if (keepLoaded_ && !busy) return;
    ReleaseTexture();
    // A device reset unloads kept surfaces completely.
    const bool keep = keepLoaded_;
    // The flag reads false while the base class unloads and gets its old value back afterwards, so
    // the surface is kept again once reloaded.
    keepLoaded_ = false;
    Surface::Unload();
    keepLoaded_ = keep;
}

// Loads the surface on first use, then puts its texture on the stage. If there is no usable
// texture the stage is emptied, so the previous picture does not show through. The result is true
// either way, so it does not tell whether a texture was bound.
bool GLSurface::Bind(int32_t stage)
{
    if (loadState_ == res::LOAD_UNLOADED) InitializeResource();
    if (loadState_ == res::LOAD_MADE && texture_) {
        // The combiner samples 2D textures only: a cube map leaves the stage empty.
        if (gfx::gl::HasCurrentContext()) gfx::gl::BindTexture(stage, cubeMap_ ? 0 : texture_, !cubeMap_ && levels_ > 1);
        if (Graphics* graphics = Graphics::GetInstance()) {
            graphics->SetShaderParams(static_cast<float>(GetScaledWidth()), static_cast<float>(GetScaledHeight()));
        }
    } else if (gfx::gl::HasCurrentContext()) {
        gfx::gl::BindTexture(stage, 0);
    }
    Touch();
    return true;
}

// Reads one level as tightly packed BGRA bytes; bgra is empty whenever the result is false. The
// face counts for cube maps only and must be 0 to 5 there.
bool GLSurface::ReadLevel(uint32_t face, uint32_t level, std::vector<uint8_t>& bgra)
{
    bgra.clear();
    if (!texture_ || !gfx::gl::HasCurrentContext() || level >= levels_) return false;
    const GLenum target = GetTarget();
    const GLenum faceTarget = cubeMap_ ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    BindingGuard guard(target);
    glBindTexture(target, texture_);
    GLint w = 0, h = 0;
    // The size comes from GL rather than from our fields, so callers compare the byte count with
    // the size they expect.
    glGetTexLevelParameteriv(faceTarget, static_cast<GLint>(level), GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(faceTarget, static_cast<GLint>(level), GL_TEXTURE_HEIGHT, &h);
    if (w <= 0 || h <= 0) return false;
    ClearGlErrors();
    bgra.resize(static_cast<size_t>(w) * h * 4);
    // BGRA bytes are 32-bit 0xAARRGGBB values on this little-endian platform.
    glGetTexImage(faceTarget, static_cast<GLint>(level), GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    if (glGetError() != GL_NO_ERROR) {
        bgra.clear();
        return false;
    }
    return true;
}

// Returns the texels of level 0 as 0xAARRGGBB, padding included, or null for cube maps, for source
// formats outside the list below and when reading fails.
std::unique_ptr<uint32_t[]> GLSurface::ReadPixels()
{
    if (loadState_ == res::LOAD_UNLOADED) InitializeResource();
    if (!texture_ || cubeMap_) return nullptr;
    if (sourceFormat_ != gfx::FORMAT_A8R8G8B8 && sourceFormat_ != gfx::FORMAT_X8R8G8B8 &&
        sourceFormat_ != gfx::FORMAT_DXT1 && sourceFormat_ != gfx::FORMAT_DXT5) {
        return nullptr;
    }
    std::vector<uint8_t> bgra;
    // The loop below trusts textureWidth_ and textureHeight_, so a buffer of another size is
    // refused first.
    if (!ReadLevel(0, 0, bgra) || bgra.size() != static_cast<size_t>(textureWidth_) * textureHeight_ * 4) {
        return nullptr;
    }
    const size_t count = static_cast<size_t>(textureWidth_) * textureHeight_;
    auto texels = std::make_unique<uint32_t[]>(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &bgra[i * 4];
        // Bytes arrive as blue, green, red, alpha: 10 20 30 FF in hexadecimal becomes 0xFF302010.
        texels[i] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return texels;
}

std::unique_ptr<float[]> GLSurface::ReadPixelsFloat()
{
    std::unique_ptr<uint32_t[]> texels = ReadPixels();
    if (!texels) return nullptr;
    const size_t count = static_cast<size_t>(textureWidth_) * textureHeight_;
    auto values = std::make_unique<float[]>(count * 4);
    for (size_t i = 0; i < count; ++i) {
        // Channels come out lowest byte first, as blue, green, red, alpha, and keep the range 0 to
        // 255: 0xFF302010 gives 16, 32, 48, 255.
        for (int c = 0; c < 4; ++c) values[i * 4 + c] = static_cast<float>((texels[i] >> (8 * c)) & 0xFF);
    }
    return values;
}

// Computes the size from the stored format and the level count instead of asking the card.
// Compressed bytes are reported in first, uncompressed ones in second, and third stays 0.
void GLSurface::GetMemoryUsage(uint32_t& total, uint32_t& first, uint32_t& second, uint32_t& third)
{
    total = first = second = third = 0;
    if (!texture_) return;
    const bool compressed = gfx::IsDxtFormat(storedFormat_);
    uint64_t bytes = 0;
    uint32_t w = textureWidth_, h = textureHeight_;
    for (uint32_t level = 0; level < levels_; ++level) {
        // A 256x256 uncompressed texture with 9 levels adds up to 87381 texels, or 349524 bytes;
        // as a cube map it is six times that.
        bytes += compressed ? gfx::DxtLevelSize(storedFormat_, w, h) : static_cast<uint64_t>(w) * h * 4;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    if (cubeMap_) bytes *= 6;
    // The sum is kept in 64 bits and capped here, so a huge texture reports the largest 32-bit
    // value instead of wrapping round.
    const uint32_t clamped = static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
    (compressed ? first : second) = clamped;
    total = clamped;
}

// Reads every level of every face back from the card and encodes the result, so the file holds the
// texture as uploaded, with any padding or resampling.
bool GLSurface::SaveToFile(const std::string& path, const std::string& extension)
{
    if (!texture_) {
        LOG_MSG(MSG_ERROR) << "Invalid surface, cannot save file";
        return false;
    }
    gfx::DecodedImage image;
    image.width = textureWidth_;
    image.height = textureHeight_;
    // The levels are read back uncompressed, so a DXT source is saved as A8R8G8B8; of the source
    // formats only X8R8G8B8 is carried over.
    image.format = sourceFormat_ == gfx::FORMAT_X8R8G8B8 ? gfx::FORMAT_X8R8G8B8 : gfx::FORMAT_A8R8G8B8;
    image.faces = cubeMap_ ? 6 : 1;
    image.mipLevels = levels_;
    std::string error;
    for (uint32_t face = 0; face < image.faces && error.empty(); ++face) {
        uint32_t w = textureWidth_, h = textureHeight_;
        for (uint32_t level = 0; level < levels_; ++level) {
            gfx::ImageLevel out;
            out.width = w;
            out.height = h;
            std::vector<uint8_t> bgra;
            // The expected size is halved level by level as in FullChainLength; a mismatch stops
            // the save. The break leaves the inner loop and the error text ends the outer one.
            if (!ReadLevel(face, level, bgra) || bgra.size() != static_cast<size_t>(w) * h * 4) {
                error = "the texture could not be read";
                break;
            }
            out.bytes.resize(bgra.size());
            for (size_t i = 0; i < bgra.size(); i += 4) {
                // ReadLevel gives BGRA while image levels hold RGBA, so red and blue change
                // places.
                out.bytes[i] = bgra[i + 2];
                out.bytes[i + 1] = bgra[i + 1];
                out.bytes[i + 2] = bgra[i];
                out.bytes[i + 3] = bgra[i + 3];
            }
            image.levels.push_back(std::move(out));
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    std::vector<uint8_t> bytes;
    // Evaluation stops at the first step that fails, so nothing is written unless reading and
    // encoding both succeeded, and error names the step that went wrong.
    if (error.empty() && gfx::EncodeImage(gfx::FileFormatForExtension(extension), image, bytes, error) &&
        gfx::WriteImageFile(path, bytes, error)) {
        return true;
    }
    LOG_MSG(MSG_ERROR) << "Failed to save surface " << name_ << " to file " << path << " because " << error;
    return false;
}
