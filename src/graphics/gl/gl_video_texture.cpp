/*
 * Turns decoded YCbCr video frames into a texture by drawing them through a shader. CreateTexture
 * makes the target and its framebuffer and works out how much of it the picture fills;
 * SynchTexture then uploads the three planes of the current frame and draws one triangle that
 * converts them. The shader program is built at the first frame that needs it and outlives the
 * clip's textures. A frame may carry a matte in its right half, which becomes alpha, and may be
 * stored at half resolution when memory is short. The pass saves and restores the GL state it
 * touches, and frameReady_ is true only after a conversion without GL errors.
 */
#include "graphics/gl/gl_video_texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/log.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl/gl_shaders.h"
#include "graphics/gl/gl_texture_upload.h"

namespace gfx {

// The result is never below 2: 0, 1 and 2 all give 2, and 480 gives 512. Above 0x80000000 no
// 32-bit power is large enough and the result is 0, which CreateTexture2D refuses as an empty
// size.
uint32_t PowerOfTwoAtLeast(uint32_t n)
{
    uint32_t p = 2;
    while (p < n) {
        if (p >= 0x80000000u) return 0;
        p <<= 1;
    }
    return p;
}

namespace {

// Rec. 601, video range: luma 16..235, chroma 16..240 around 128.
constexpr float kLumaScale = 1.164383f;
// The fragment shader repeats these factors as literals, so a change must be made in both places
// or the two conversions will differ.
constexpr float kCrToRed = 1.596027f;
constexpr float kCbToGreen = 0.391762f;
constexpr float kCrToGreen = 0.812968f;
constexpr float kCbToBlue = 2.017232f;

// Clamping comes before scaling, because YCbCr values can fall outside the RGB range and an
// unclamped result would spill into the neighbouring byte of the packed word.
uint32_t ToByte(float value)
{
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// For y 81, cb 90, cr 240, luma gives 0.297 and the red term adds 0.701, so red is 0.998 and
// rounds to 254. Green and blue come out just below 0 and are clamped, which gives 0xFFFE0000.
uint32_t ConvertYCbCrToARGB(uint8_t y, uint8_t cb, uint8_t cr)
{
    const float l = kLumaScale * (static_cast<float>(y) - 16.0f) / 255.0f;
    const float b = (static_cast<float>(cb) - 128.0f) / 255.0f;
    const float r = (static_cast<float>(cr) - 128.0f) / 255.0f;
    return 0xFF000000u | (ToByte(l + kCrToRed * r) << 16) | (ToByte(l - kCbToGreen * b - kCrToGreen * r) << 8) |
           ToByte(l + kCbToBlue * b);
}

// The matte uses the luma scale alone: 16 and below give 0, 126 gives 128, and 235 and above give
// 255.
uint8_t ConvertMatteToAlpha(uint8_t y)
{
    return static_cast<uint8_t>(ToByte(kLumaScale * (static_cast<float>(y) - 16.0f) / 255.0f));
}

} // namespace gfx

namespace {

// The corners are (-1,-1), (3,-1) and (-1,3), made from gl_VertexID alone, so no vertex buffer is
// needed. The parts beyond the clip square are cut off, and the viewport decides which texels are
// written.
const char* const kVertexSource = R"(#version 330 core
// One triangle that covers the whole target.
void main()
{
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Each target texel reads its picture pixel exactly (no filtering), so the result is the CPU
// conversion of the same samples. Rows run top-down in the planes and in the target alike.
const char* const kFragmentSource = R"(#version 330 core
uniform sampler2D uPlaneY;
uniform sampler2D uPlaneCb;
uniform sampler2D uPlaneCr;
uniform ivec2 uPicture;      // the picture's offset in the luma plane
uniform int uStep;           // 1, or 2 at half resolution
uniform ivec2 uChromaShift;  // 1 where chroma is subsampled in that direction
uniform int uMatteX;         // offset of the matte beside the colour, or -1
out vec4 fragColour;

float Luma(float y) { return 1.164383 * (y - 16.0 / 255.0); }

vec3 ToRGB(ivec2 p)
{
    ivec2 c = ivec2(p.x >> uChromaShift.x, p.y >> uChromaShift.y);
    float l = Luma(texelFetch(uPlaneY, p, 0).r);
    float cb = texelFetch(uPlaneCb, c, 0).r - 128.0 / 255.0;
    float cr = texelFetch(uPlaneCr, c, 0).r - 128.0 / 255.0;
    return clamp(vec3(l + 1.596027 * cr, l - 0.391762 * cb - 0.812968 * cr, l + 2.017232 * cb), 0.0, 1.0);
}

void main()
{
    ivec2 p = uPicture + ivec2(gl_FragCoord.xy) * uStep;
    float alpha = 1.0;
    if (uMatteX >= 0) alpha = clamp(Luma(texelFetch(uPlaneY, p + ivec2(uMatteX, 0), 0).r), 0.0, 1.0);
    fragColour = vec4(ToRGB(p), alpha);
}
)";

// Returns 0 on failure with the compiler's log in error; otherwise the caller owns the shader and
// must delete it.
GLuint CompileStage(GLenum kind, const char* source, std::string& error)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
    error = log;
    glDeleteShader(shader);
    return 0;
}

// Everything the conversion pass changes, put back as it was when the scope ends, so the
// device's cached view of bound objects and states stays true.
class ScopedPassState {
public:
    ScopedPassState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
        // Read before the loop below, which moves the active unit; afterwards the device's own
        // choice would be lost.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength_);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_);
        for (int i = 0; i < 3; ++i) {
            // The texture and sampler queries answer for the active unit, so each unit has to be
            // selected first. Three units are saved because the pass uses one for each plane.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[i]);
            glGetIntegerv(GL_SAMPLER_BINDING, &samplers_[i]);
        }
        for (size_t i = 0; i < kSwitches; ++i) enabled_[i] = glIsEnabled(kSwitchNames[i]);
    }
    ~ScopedPassState()
    {
        for (size_t i = 0; i < kSwitches; ++i) {
            // Only enabling is needed here: the pass turns these switches off and never on, so one
            // that was off before is still off.
            if (enabled_[i]) glEnable(kSwitchNames[i]);
        }
        glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
        for (int i = 0; i < 3; ++i) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures_[i]));
            glBindSampler(static_cast<GLuint>(i), static_cast<GLuint>(samplers_[i]));
        }
        // This must follow the loop, which leaves unit 2 active.
        glActiveTexture(static_cast<GLenum>(activeUnit_));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment_);
        glBindVertexArray(static_cast<GLuint>(vertexArray_));
        glUseProgram(static_cast<GLuint>(program_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    }
    // The pass draws every texel it covers as it stands, and reads the planes by their own
    // parameters: a sampler object the device left on a unit overrides them, and a fresh one's
    // mipmapped filter makes a plane without mipmaps incomplete, so it reads as zero.
    static void DisableSwitches()
    {
        for (GLenum name : kSwitchNames) glDisable(name);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (GLuint unit = 0; unit < 3; ++unit) glBindSampler(unit, 0);
    }
    ScopedPassState(const ScopedPassState&) = delete;
    ScopedPassState& operator=(const ScopedPassState&) = delete;

private:
    static constexpr size_t kSwitches = 5;
    static constexpr GLenum kSwitchNames[kSwitches] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST,
                                                       GL_CULL_FACE};
    GLint framebuffer_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
    GLint program_ = 0;
    GLint vertexArray_ = 0;
    GLint activeUnit_ = GL_TEXTURE0;
    GLint unpackAlignment_ = 4;
    GLint unpackRowLength_ = 0;
    GLboolean colourMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint textures_[3] = {0, 0, 0};
    GLint samplers_[3] = {0, 0, 0};
    GLboolean enabled_[kSwitches] = {};
};

// Empties the GL error queue; true when it held nothing.
bool NoGLErrors()
{
    bool clean = true;
    for (int i = 0; i < 32; ++i) {
        if (glGetError() == GL_NO_ERROR) break;
        clean = false;
    }
    return clean;
}

} // namespace

GLTheora::GLTheora() = default;

// Both helpers also work without a current context: they then make no delete calls and just forget
// the names.
GLTheora::~GLTheora()
{
    ReleaseTexture();
    ReleaseProgram();
}

// Binds whatever texture_ holds and reports success even when no frame has been converted;
// IsFrameReady is what tells the two apart.
bool GLTheora::Bind(int32_t stage)
{
    gfx::gl::BindTexture(stage, texture_);
    return true;
}

// The shader program is kept, since it does not depend on the clip, so the next clip need not
// compile it again.
void GLTheora::ReleaseClip()
{
    TheoraStream::ReleaseClip();
    ReleaseTexture();
    frameReady_ = false;
    remakeTexture_ = true;
}

// The texture goes before the base class recreates the stream, so no texels or ready flag from the
// old one remain.
void GLTheora::Recreate()
{
    ReleaseTexture();
    frameReady_ = false;
    remakeTexture_ = true;
    TheoraStream::Recreate();
}

bool GLTheora::IsFrameReady() const
{
    return texture_ != 0 && frameReady_ && frame_ != nullptr;
}

// With a matte, the stream's width covers colour and matte side by side, so 1280 is shown as 640.
// Half resolution changes only the texture, not this size.
void GLTheora::GetScreenSize(math::Vec2& size) const
{
    TheoraStream::GetScreenSize(size);
    if (alphaBeside_) size.x *= 0.5f;
}

// Any earlier texture is released first, so this can be called again. On failure it returns false
// with texture_ at 0, and SynchTexture and IsFrameReady then refuse to work.
bool GLTheora::CreateTexture()
{
    ReleaseTexture();
    frameReady_ = false;
    halfResolution_ = false;

    uint32_t texWidth = alphaBeside_ ? stride_ / 2 : stride_;
    uint32_t texHeight = gfx::PowerOfTwoAtLeast(height_);

    Graphics* graphics = Graphics::GetInstance();
    gfx::gl::TexelFormat storage = gfx::gl::TexelFormat::kARGB;
    if (alphaBeside_) {
        // A 565 texel has no alpha to hold the matte, so clips with one use 32-bit storage even on
        // a 16-bit display.
        sixteenBit_ = false;
    } else {
        sixteenBit_ = graphics && graphics->GetFlags().display16Bit;
        storage = sixteenBit_ ? gfx::gl::TexelFormat::kRGB565 : gfx::gl::TexelFormat::kRGB;
    }

    // Short of texture memory: drop idle render targets and keep every second texel.
    if (!sixteenBit_ && graphics) {
        const bool lowMemory = graphics->GetFlags().lowTextureMemory;
        uint64_t available = 0;
        const bool known = lowMemory || graphics->GetTextureMemory(available, false);
        if (lowMemory) available = 0;
        // The low-memory flag sets available to 0, which forces half resolution without asking the
        // driver. Otherwise a 1024x512 texture needs 3145728 bytes reported free to stay at full
        // size; when the amount is unknown, full size is kept.
        if (known && available < 6ull * texWidth * texHeight) {
            graphics->MaintainImageCaches();
            halfResolution_ = true;
            texWidth /= 2;
            texHeight /= 2;
        }
    }
    textureWidth_ = static_cast<int32_t>(texWidth);
    textureHeight_ = static_cast<int32_t>(texHeight);

    LOG_MSG(MSG_COMMENT) << "Creating texture for theora surface " << width_ << "x" << height_ << ", " << name_;
    std::string error;
    texture_ = gfx::gl::CreateTexture2D(texWidth, texHeight, storage, error);
    if (texture_ == 0) {
        LOG_MSG(MSG_ERROR) << "Unable to create theora texture : " << error;
        return false;
    }
    // The conversion pass renders into the texture.
    uint32_t status = 0;
    framebuffer_ = gfx::gl::CreateTextureFramebuffer(texture_, status);
    if (framebuffer_ == 0) {
        LOG_MSG(MSG_ERROR) << "Unable to create theora texture : its framebuffer is incomplete ("
                           << static_cast<uint32_t>(status) << ")";
        ReleaseTexture();
        return false;
    }

    // The factor k cancels the halving, so the coordinates are the same at both resolutions: a 640
    // wide picture gives 640/1024 or 640/(2*512), both 0.625.
    const float k = halfResolution_ ? 2.0f : 1.0f;
    if (texWidth >= 1) uMax_ = static_cast<float>(width_) / (k * static_cast<float>(texWidth));
    if (texHeight >= 1) vMax_ = static_cast<float>(height_) / (k * static_cast<float>(texHeight));
    // Halving must come before the clamp. With a matte, width 1280 and a texture 1024 wide, the
    // quotient is 1.25 and half of it is 0.625; clamping first would give 0.5 and cut the picture.
    if (alphaBeside_) uMax_ *= 0.5f;
    uMax_ = std::clamp(uMax_, 0.0f, 1.0f);
    vMax_ = std::clamp(vMax_, 0.0f, 1.0f);
    return true;
}

bool GLTheora::EnsureProgram()
{
    if (program_) return true;
    if (programFailed_) return false;
    std::string error;
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertexSource, error);
    // The fragment stage is skipped when the vertex stage failed, so error keeps the first log.
    const GLuint fragment = vertex ? CompileStage(GL_FRAGMENT_SHADER, kFragmentSource, error) : 0;
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
            error = log;
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A linked program keeps its attached shaders alive until it is deleted itself, so these names
    // can be given up in both outcomes.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program) {
        // Logged once: every later frame would fail the same way.
        programFailed_ = true;
        LOG_MSG(MSG_ERROR) << "Unable to build the video conversion shader: " << error;
        return false;
    }
    program_ = program;
    uniformPicture_ = glGetUniformLocation(program, "uPicture");
    uniformStep_ = glGetUniformLocation(program, "uStep");
    uniformChromaShift_ = glGetUniformLocation(program, "uChromaShift");
    uniformMatteX_ = glGetUniformLocation(program, "uMatteX");
    GLint previous = 0;
    // This runs before SynchTexture saves its state, so the current program has to be put back
    // here. The plane samplers are set once because uniform values stay with the program.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uPlaneY"), 0);
    glUniform1i(glGetUniformLocation(program, "uPlaneCb"), 1);
    glUniform1i(glGetUniformLocation(program, "uPlaneCr"), 2);
    glUseProgram(static_cast<GLuint>(previous));
    // The vertex array holds no attributes, but a core profile refuses to draw unless one is
    // bound.
    glGenVertexArrays(1, &vertexArray_);
    return true;
}

// Changes unpack state, the active unit and bindings without restoring them, so it must be called
// while a ScopedPassState is alive.
bool GLTheora::UploadPlanes(const VideoFrame& frame)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i) {
        const VideoPlane& plane = frame.planes[i];
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        // Storage is made anew only when a plane's size changes; otherwise a frame just overwrites
        // the texels. The nearest filter also matters for completeness, as the default one expects
        // mipmaps.
        if (!planeTextures_[i] || planeWidths_[i] != plane.width || planeHeights_[i] != plane.height) {
            if (planeTextures_[i]) glDeleteTextures(1, &planeTextures_[i]);
            glGenTextures(1, &planeTextures_[i]);
            glBindTexture(GL_TEXTURE_2D, planeTextures_[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(plane.width),
                         static_cast<GLsizei>(plane.height), 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
            planeWidths_[i] = plane.width;
            planeHeights_[i] = plane.height;
        } else {
            glBindTexture(GL_TEXTURE_2D, planeTextures_[i]);
        }
        // The stride is in bytes, which equals texels for one-byte samples. With width 360 and
        // stride 384, GL skips the 24 padding bytes after each row.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(plane.stride));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(plane.width), static_cast<GLsizei>(plane.height),
                        GL_RED, GL_UNSIGNED_BYTE, plane.data);
    }
    return NoGLErrors();
}

bool GLTheora::SynchTexture()
{
    // Cleared first, so that every early return leaves the frame marked as not ready.
    frameReady_ = false;
    if (texture_ == 0 || framebuffer_ == 0 || !frame_) return false;
    const VideoFrame& frame = *frame_;
    if (!frame.IsConsistent()) return false;
    if (!gfx::gl::HasCurrentContext() || !EnsureProgram()) return false;

    // The texels the picture covers; the rest of the texture stays as it was made (clear).
    const uint32_t texWidth = static_cast<uint32_t>(textureWidth_);
    const uint32_t texHeight = static_cast<uint32_t>(textureHeight_);
    const uint32_t step = halfResolution_ ? 2 : 1;
    const uint32_t pictureColumns = alphaBeside_ ? width_ / 2 : width_;
    // Divisions round down, so at half resolution a picture 641 wide fills 320 columns and its
    // last column is dropped. The minimum keeps the drawing inside the texture.
    const uint32_t columns = std::min(pictureColumns / step, texWidth);
    const uint32_t rows = std::min(height_ / step, texHeight);
    if (columns == 0 || rows == 0) return false;

    // Drops errors from earlier calls, which would otherwise make the upload look failed.
    NoGLErrors();
    {
        ScopedPassState saved;
        if (!UploadPlanes(frame)) {
            LOG_MSG(MSG_WARNING) << "Unable to upload video frame of " << name_;
            return false;
        }
        // Must follow the constructor of saved, which has to record the device's switches, colour
        // mask and samplers before they are changed.
        ScopedPassState::DisableSwitches();
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, static_cast<GLsizei>(columns), static_cast<GLsizei>(rows));
        glUseProgram(program_);
        // The shader adds this offset to the target position times the step: with offset 16 and
        // step 2, target column 5 reads luma column 26, and chroma column 13 when chroma is halved
        // across.
        glUniform2i(uniformPicture_, static_cast<GLint>(frame.pictureX), static_cast<GLint>(frame.pictureY));
        glUniform1i(uniformStep_, static_cast<GLint>(step));
        glUniform2i(uniformChromaShift_, frame.planes[1].width == frame.planes[0].width ? 0 : 1,
                    frame.planes[1].height == frame.planes[0].height ? 0 : 1);
        // The matte starts half the width to the right of the colour: at width 1280, picture
        // column 10 takes its alpha from column 650. With -1 the shader writes an alpha of 1.
        glUniform1i(uniformMatteX_, alphaBeside_ ? static_cast<GLint>(width_ / 2) : -1);
        glBindVertexArray(vertexArray_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Checked after the scope has ended, so errors from restoring the state count as well as those
    // from the draw.
    frameReady_ = NoGLErrors();
    if (!frameReady_) LOG_MSG(MSG_WARNING) << "Unable to convert video frame of " << name_;
    return frameReady_;
}

// Names are zeroed even when no context allows deletion, so nothing stale is used later. Clearing
// the plane sizes goes with that, and the next upload allocates new storage.
void GLTheora::ReleaseTexture()
{
    const bool context = gfx::gl::HasCurrentContext();
    if (framebuffer_ && context) glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    for (int i = 0; i < 3; ++i) {
        if (planeTextures_[i] && context) glDeleteTextures(1, &planeTextures_[i]);
        planeTextures_[i] = 0;
        planeWidths_[i] = planeHeights_[i] = 0;
    }
    gfx::gl::DeleteTexture2D(texture_);
    frameReady_ = false;
}

// With program_ at 0, EnsureProgram builds the program again when needed, unless an earlier build
// failed: programFailed_ is not cleared here.
void GLTheora::ReleaseProgram()
{
    if (gfx::gl::HasCurrentContext()) {
        gfx::gl::DeleteProgram(program_);
        if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    }
    program_ = 0;
    vertexArray_ = 0;
}
