/*
 * Runs the engine's fixed-function style drawing on an OpenGL 3.3 core context. Setters record
 * state in members and pass it on when the device is usable; each draw writes its vertices to a
 * stream buffer, and PrepareDraw then picks a combiner program and sends it the values that
 * changed. Scene draws land in an off-screen framebuffer that holds its top row first, and Present
 * copies or scales it to the window. InitWindow makes the context and device objects and
 * ResetWindow resizes or rebuilds them; a lost_ flag keeps frames from starting until a reset
 * succeeds. The free functions in gfx::gl share the texture-stage records and the scene
 * framebuffer's name with the class through file-level variables.
 */
#include "graphics/gl/gl_graphics.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/log.h"
#include "core/resman.h"
#include "core/resource_file.h"
#include "graphics/draw2d.h"
#include "graphics/dynamic_image.h"
#include "graphics/image.h"
#include "graphics/theora_stream.h"
#include "graphics/gl/gl_combiner.h"
#include "graphics/gl/gl_debug.h"
#include "graphics/gl/gl_dynamic_image.h"
#include "graphics/gl/gl_font_texture.h"
#include "graphics/gl/gl_image_cache.h"
#include "graphics/gl/gl_shader.h"
#include "graphics/gl/gl_shaders.h"
#include "graphics/gl/gl_surface.h"
#include "graphics/gl/gl_video_texture.h"
#include "graphics/image_loader.h"
#include "graphics/screenshot.h"
#include "graphics/shader.h"
#include "graphics/vertex_buffer.h"
#include "platform/window_handler.h"
#include "platform/window_handler_sdl.h"

namespace gl = gfx::gl;

namespace {

// Milliseconds to wait after a failed device step before the next try.
constexpr uint32_t kFailureWait = 500;
constexpr int32_t kSamplerCount = 8;
constexpr int32_t kUnknownRenderMode = -1;
// Marks a stage cache entry whose real content is not known, so that the next SetTexStage compares
// against this marker and not against an outdated value.
constexpr int32_t kUnknownStageValue = 13;

// Sampler filters, as the stage states give them: none, point, linear.
constexpr int32_t kFilterNone = 0;
constexpr int32_t kFilterPoint = 1;
constexpr int32_t kFilterLinear = 2;

// What this code believes is bound to each texture unit. BindTexture writes it and
// RefreshStageTexture corrects it from GL, since other code may bind textures directly. The
// mipmapped flag decides whether a mipmap filter may be used.
struct StageTexture {
    uint32_t texture = 0;
    bool mipmapped = false;
};
StageTexture g_stageTextures[kSamplerCount];
// A copy of the device object's framebuffer name for the free functions, which have no GLGraphics
// at hand; 0 while no scene target exists.
GLuint g_sceneFramebuffer = 0;
bool g_skipSceneDraws = false;
bool g_renderingToImageCache = false;

// The answer of IsHighResAllowed's desktop test, taken once per process.
struct HighResTest {
    bool tested = false;
    bool desktopTooSmall = false;
};
HighResTest g_highRes;

const char* StatusText(GLGraphics::DeviceStatus status)
{
    switch (status) {
    case GLGraphics::kDeviceOk: return "no error";
    case GLGraphics::kDeviceLost: return "device lost";
    case GLGraphics::kDeviceNotReset: return "device not reset";
    default: return "device error";
    }
}

// What a stage-state value stands for as the combiner reads it.
int32_t TranslateStageValue(int32_t value)
{
    switch (value) {
    case gfx::TOP_ADD: return gfx::gl::kOpAdd;
    case gfx::TOP_SELECTARG1: return gfx::gl::kOpSelectArg1;
    case gfx::TOP_SELECTARG2: return gfx::gl::kOpSelectArg2;
    case gfx::TOP_DOTPRODUCT3: return gfx::gl::kOpDotProduct3;
    case gfx::TOP_DISABLE: return gfx::gl::kOpDisable;
    case gfx::TA_DIFFUSE:
    case gfx::TA_DIFFUSE_ALT: return gfx::gl::kArgDiffuse;
    case gfx::TA_CURRENT: return gfx::gl::kArgCurrent;
    case gfx::TA_TEXTURE:
    case gfx::TA_TEXTURE_ALT: return gfx::gl::kArgTexture;
    case gfx::TA_TFACTOR: return gfx::gl::kArgTextureFactor;
    default: return gfx::gl::kOpModulate;
    }
}

// Unlisted values fall back to source alpha.
GLenum BlendFactor(int32_t value)
{
    switch (value) {
    case gfx::BLEND_ONE: return GL_ONE;
    case gfx::BLEND_ZERO: return GL_ZERO;
    case gfx::BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case gfx::BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case gfx::BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case gfx::BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case gfx::BLEND_DESTCOLOR: return GL_DST_COLOR;
    case gfx::BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case gfx::BLEND_DESTALPHA: return GL_DST_ALPHA;
    case gfx::BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    default: return GL_SRC_ALPHA;
    }
}

// An unlisted function gives GL_NEVER, so such a draw passes no pixel through the stencil test.
GLenum StencilCompare(int32_t func)
{
    switch (func) {
    case gfx::STENCIL_ALWAYS: return GL_ALWAYS;
    case gfx::STENCIL_LESS: return GL_LESS;
    case gfx::STENCIL_EQUAL: return GL_EQUAL;
    case gfx::STENCIL_GREATER: return GL_GREATER;
    case gfx::STENCIL_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_NEVER;
    }
}

// The two counting operations map to GL_INCR and GL_DECR, which stop at the ends of the range
// instead of wrapping; an unlisted operation keeps the stored value.
GLenum StencilOperation(int32_t op)
{
    switch (op) {
    case gfx::STENCILOP_ZERO: return GL_ZERO;
    case gfx::STENCILOP_REPLACE: return GL_REPLACE;
    case gfx::STENCILOP_INCRSAT: return GL_INCR;
    case gfx::STENCILOP_DECRSAT: return GL_DECR;
    default: return GL_KEEP;
    }
}

// The kind is normalised before the switch, and what then matches no case is drawn as a triangle
// list.
GLenum PrimitiveMode(int32_t kind)
{
    switch (gfx::NormalizePrimitiveKind(kind)) {
    case gfx::PRIM_POINTLIST: return GL_POINTS;
    case gfx::PRIM_LINELIST: return GL_LINES;
    case gfx::PRIM_LINESTRIP: return GL_LINE_STRIP;
    case gfx::PRIM_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case gfx::PRIM_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// A mipmap filter on a texture without further levels would make it incomplete and sample as
// black, so the mip setting is ignored unless mipmapped is set. Linear min with point mip gives
// GL_LINEAR_MIPMAP_NEAREST: smoothing inside one level, and no blend between levels. A min filter
// of none counts as point.
GLint MinFilter(int32_t min, int32_t mip, bool mipmapped)
{
    const bool linear = min != kFilterPoint && min != kFilterNone;
    if (!mipmapped || mip == kFilterNone) return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == kFilterPoint) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// Splits 0xAARRGGBB into red, green, blue, alpha from 0 to 1. 0x80FF0000 gives 1, 0, 0 and 128 /
// 255, about 0.502.
void ColourOf(uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

// Sets the flag for the lifetime of the scope and restores its previous value on every exit.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    // The value the flag had before this scope, for code that lowers the flag for a while and must
    // then put back what an outer scope had set.
    bool Saved() const { return saved_; }

private:
    bool& flag_;
    bool saved_;
};

} // namespace

// ---- Process-wide helpers --------------------------------------------------------------------

namespace gfx {

void SetRenderingToImageCache(bool on) { g_renderingToImageCache = on; }
bool IsRenderingToImageCache() { return g_renderingToImageCache; }

namespace gl {

// Binds and records in one step, and leaves this stage's unit active. A stage outside 0 to 7 or a
// missing context changes neither GL nor the record, so the two stay in agreement.
void BindTexture(int32_t stage, uint32_t texture, bool mipmapped)
{
    if (stage < 0 || stage >= kSamplerCount) return;
    if (SDL_GL_GetCurrentContext() == nullptr) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    glBindTexture(GL_TEXTURE_2D, texture);
    g_stageTextures[stage].texture = texture;
    g_stageTextures[stage].mipmapped = texture != 0 && mipmapped;
}

// Answers from the record without asking GL, so a texture bound past BindTexture shows up here
// after the next RefreshStageTexture.
uint32_t GetBoundTexture(int32_t stage)
{
    if (stage < 0 || stage >= kSamplerCount) return 0;
    return g_stageTextures[stage].texture;
}

uint32_t GetSceneFramebuffer() { return g_sceneFramebuffer; }

void SetSceneDrawsSkipped(bool skipped) { g_skipSceneDraws = skipped; }
bool SceneDrawsSkipped() { return g_skipSceneDraws; }

// A function-local static: the counters run on across devices for the life of the process.
TargetWork& GetTargetWork()
{
    static TargetWork work;
    return work;
}

// Changes the draw binding and leaves the read binding alone, so a caller can set a source for a
// blit first.
void BindDrawTarget(uint32_t framebuffer)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    ++GetTargetWork().switches;
}

// Does nothing before the first scene target exists, which keeps the window's own framebuffer
// bound.
void BindSceneFramebuffer()
{
    if (g_sceneFramebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, g_sceneFramebuffer);
}

// Returns the oldest pending error and discards the others, so asking also clears GL's error
// state. A second call straight after an error answers "no error" unless something failed in
// between. Callers compare with that exact text, so it is part of the contract.
std::string GetErrorText()
{
    if (SDL_GL_GetCurrentContext() == nullptr) return "no context";
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return "no error";
    while (glGetError() != GL_NO_ERROR) {
    }
    switch (first) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "GL error " + std::to_string(first);
    }
}

} // namespace gl
} // namespace gfx

// ---- Device objects ---------------------------------------------------------------------------

struct GLGraphics::DeviceObjects {
    // The general combiner (the fallback and the reference), the specialised programs, and
    // the one the next draw takes.
    gfx::gl::CombinerProgram general;
    gfx::gl::CombinerCache cache;
    // Points at general or into the cache. It is chosen again when combinerDirty is set, and it
    // goes away with the whole structure.
    gfx::gl::CombinerProgram* current = nullptr;
    GLuint finalProgram = 0;
    GLint uScene = -1, uRamp = -1, uUseRamp = -1;
    GLuint vao = 0;
    // The final pass has a vertex array of its own, because a core profile cannot draw without one
    // and the scene's array carries enabled attributes.
    GLuint finalVao = 0;
    GLuint samplers[kSamplerCount] = {};
    GLint appliedMin[kSamplerCount], appliedMag[kSamplerCount], appliedWrapS[kSamplerCount],
        appliedWrapT[kSamplerCount];
    GLuint sceneFramebuffer = 0, sceneColour = 0, sceneDepthStencil = 0;
    uint32_t sceneWidth = 0, sceneHeight = 0;
    GLuint copyFramebuffer[2] = {}, copyTexture[2] = {};
    uint32_t copyWidth = 0, copyHeight = 0;
    GLuint rampTexture = 0;
    // Every draw's vertices and indices, made at the first draw.
    std::unique_ptr<GLStreamBuffer> vertexStream, indexStream;

    // The stage state changed since the program was chosen.
    bool combinerDirty = true;
    // -1 equals neither answer, so the first draw records both stages and marks the combiner
    // dirty.
    int32_t appliedHasTexture[2] = {-1, -1};

    // No GL filter or wrap constant is -1, so the first ApplySampler of each sampler sends all
    // four parameters.
    DeviceObjects()
    {
        for (int32_t i = 0; i < kSamplerCount; ++i) appliedMin[i] = appliedMag[i] = appliedWrapS[i] = appliedWrapT[i] = -1;
    }
};

// Fills one channel with 16-bit output levels. The factor k is 0 at gamma 0.5, which leaves 256 *
// i, the identity. The bend is measured by the distance from the nearer end, so both ends stay put
// and the middle moves most. With gamma 1.0, k is 1: entry 51 has t = v = 0.2 and becomes 256 * 51
// * 1.16, stored as 15144, where the identity holds 13056. With gamma 0.0 the same entry drops to
// 10967.
void GLGraphics::BuildGammaRamp(float gamma, uint16_t ramp[256])
{
    const float k = 2.0f * (gamma - 0.5f);
    for (int32_t i = 0; i < 256; ++i) {
        const float t = static_cast<float>(i) / 255.0f;
        const float v = t <= 0.5f ? t : 1.0f - t;
        float value = 256.0f * static_cast<float>(i) * (1.0f + k * 4.0f * v * v);
        // The clamp comes before the cast, because a float outside the 16-bit range has no defined
        // conversion.
        value = std::clamp(value, 0.0f, 65535.0f);
        ramp[i] = static_cast<uint16_t>(value);
    }
}

// Relates the requested height to the engine's screen height. For a screen height of 600, 800 x
// 480 gives 0.8 and 1920 x 1080 gives 1.8. An upright 1080 x 1920 would give 3.2 and is held at 1,
// since its width could not carry the enlargement. A screen height of 0 leaves the scale at 1, and
// the result stays within 0.1 to 2.
float GLGraphics::ComputeDisplayScale(uint32_t width, uint32_t height, uint32_t screenHeight)
{
    float scale = 1.0f;
    if (screenHeight != 0 && height != screenHeight) {
        scale = static_cast<float>(height) / static_cast<float>(screenHeight);
        if (width < height && scale > 1.0f) scale = 1.0f;
    }
    return std::clamp(scale, 0.1f, 2.0f);
}

// Looks at modes of exactly this size and depth class. 60 wins at once wherever it stands in the
// list; otherwise the highest rate does, so 50 and 75 give 75. No matching mode gives 0. Depths
// other than 16 all count as not sixteen-bit.
uint32_t GLGraphics::ChooseRefreshRate(const std::vector<DisplayMode>& modes, uint32_t width, uint32_t height,
                                       bool sixteenBit)
{
    uint32_t best = 0;
    for (const DisplayMode& mode : modes) {
        if (mode.width != width || mode.height != height) continue;
        if ((mode.bits == 16) != sixteenBit) continue;
        if (mode.refreshRate == 60) return 60;
        best = std::max(best, mode.refreshRate);
    }
    return best;
}

// Makes the next IsHighResAllowed measure the desktop again, which it otherwise does once per
// process.
void GLGraphics::ResetProcessStateForTests()
{
    g_highRes = HighResTest{};
    g_renderingToImageCache = false;
}

// ---- Life ---------------------------------------------------------------------------------------

GLGraphics::GLGraphics()
{
    // Two sets of values are kept. The caches hold what callers last asked for and serve to skip
    // repeats; renderModes_ and stages_ hold what is in effect. Internal changes go straight to
    // the second set, so the caches start out, and are later put back, as unknown.
    for (int32_t i = 0; i < gfx::kRenderModeCount; ++i) renderModeCache_[i] = kUnknownRenderMode;
    for (auto& stage : texStageCache_) {
        for (int32_t& value : stage) value = kUnknownStageValue;
    }
    // The device's own defaults until the first reset of the render states.
    renderModes_[gfx::RM_ALPHABLEND] = 0;
    renderModes_[gfx::RM_ALPHATEST] = 0;
    renderModes_[gfx::RM_ALPHAREF] = 0;
    renderModes_[gfx::RM_LIGHTING] = 0;
    renderModes_[gfx::RM_ZWRITE] = 0;
    renderModes_[gfx::RM_ZENABLE] = 0;
    // One and zero write the source colour unchanged, as if blending were off.
    renderModes_[gfx::RM_SRCBLEND] = gfx::BLEND_ONE;
    renderModes_[gfx::RM_DESTBLEND] = gfx::BLEND_ZERO;
    renderModes_[gfx::RM_CULLMODE] = gfx::CULL_NONE;
    renderModes_[gfx::RM_ALPHAFUNC] = gfx::CMP_ALWAYS;
    // All four channel bits are set: 1 red, 2 green, 4 blue, 8 alpha.
    renderModes_[gfx::RM_COLORWRITE] = 15;
    renderModes_[gfx::RM_TEXTUREFACTOR] = static_cast<int32_t>(0xFFFFFFFFu);
    stages_[0] = {gl::kOpModulate, gl::kArgTexture, gl::kArgCurrent, gl::kOpSelectArg1, gl::kArgTexture,
                  gl::kArgCurrent, 0};
    stages_[1] = {gl::kOpDisable, gl::kArgTexture, gl::kArgCurrent, gl::kOpDisable, gl::kArgTexture,
                  gl::kArgCurrent, 1};
    for (auto& t : transforms_) t = math::Matrix4::Identity();
    for (int32_t i = 0; i < 8; ++i) {
        minFilter_[i] = magFilter_[i] = kFilterPoint;
        mipFilter_[i] = kFilterNone;
        wrapU_[i] = wrapV_[i] = true;
    }
    // 0.5 builds the identity ramp, which GammaRampApplies recognises, so an untouched gamma does
    // not force the slower present path.
    for (auto& channel : gammaRamp_) BuildGammaRamp(0.5f, channel);
    // The survey drops the pool again when the adapter's render targets do not work.
    SetImageCachePool(std::make_unique<GLCachePool>());
}

// Goes from the dependents to the context. ShutdownDevice comes last because it destroys the
// context; its own releases of shaders and stream buffers then meet what has been released
// already.
GLGraphics::~GLGraphics()
{
    // The pool's targets give their GL objects back while the context still exists.
    DeleteImageCachePool();
    ReleaseShaders();
    DeleteStreamBuffers();
    ShutdownDevice();
}

// A handler given to this object wins over the process-wide one. The result can be null, and the
// callers here test for that.
WindowHandler* GLGraphics::Window() const
{
    return windowHandler_ ? windowHandler_ : WindowHandler::GetInstance();
}

// The hidden window of our own wins as long as it exists, so the context keeps being used with the
// window it was made for. Without either window the answer is null.
SDL_Window* GLGraphics::GetWindow() const
{
    if (window_) return window_;
    if (auto* sdl = dynamic_cast<WindowHandlerSDL*>(Window())) return sdl->GetWindow();
    return nullptr;
}

// A function in sleep_ takes the place of the real delay, so the waits of the failure paths can be
// replaced from outside.
void GLGraphics::Sleep(uint32_t milliseconds)
{
    if (sleep_) {
        sleep_(milliseconds);
    } else {
        SDL_Delay(milliseconds);
    }
}

// The context alone is not a device: the answer stays null until CreateDeviceObjects has finished.
void* GLGraphics::GetDevice()
{
    return deviceReady_ ? context_ : nullptr;
}

void GLGraphics::RegisterImageFormats()
{
    GLSurface::RegisterFormats();
}

// Starts the video subsystem if nobody did, then the context, then the capability survey, which
// needs the context. ownsVideo_ records who started the subsystem, so that DestroyContext stops it
// in that case alone.
bool GLGraphics::Init()
{
    LOG_MSG(MSG_INIT) << "Initializing OpenGL";
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            LOG_MSG(MSG_FATAL) << "Unable to start the SDL video subsystem.. " << SDL_GetError();
            LOG_MSG(MSG_FATAL) << "Unable to start OpenGL.. .is it installed ?";
            return false;
        }
        ownsVideo_ = true;
    }
    if (!CreateContext()) {
        LOG_MSG(MSG_FATAL) << "Unable to start OpenGL.. .is it installed ?";
        return false;
    }
    apiReady_ = true;
    LOG_MSG(MSG_INIT) << "OpenGL context created";
    InitCaps();
    LOG_MSG(MSG_INIT) << "OpenGL Initialized successfully";
    return true;
}

// Returns at once when a context exists, so Init and CreateDeviceObjects can both call it. Each
// failure after creation deletes the context and clears context_; otherwise a later call would
// take the broken one for ready.
bool GLGraphics::CreateContext()
{
    if (context_) return true;
    SDL_Window* window = GetWindow();
    if (!window) {
        // No window to draw into yet: a hidden one of our own carries the context.
        window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            LOG_MSG(MSG_FATAL) << "Unable to create a window for OpenGL: SDL Error: " << SDL_GetError();
            return false;
        }
        ownsWindow_ = true;
        window = window_;
    }
    // SDL reads these attributes while it creates the context, so they must be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, gl::WantsDebugContext() ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    context_ = SDL_GL_CreateContext(window);
    // The attributes are process-wide: other contexts do not inherit the debug flag.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    if (!context_) {
        LOG_MSG(MSG_FATAL) << "Unable to create 3D Device";
        LOG_MSG(MSG_FATAL) << "Are you trying to create an unsupported mode ?";
        LOG_MSG(MSG_FATAL) << "SDL Error: " << SDL_GetError();
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context_) != 0) {
        LOG_MSG(MSG_FATAL) << "Unable to use the OpenGL context: SDL Error: " << SDL_GetError();
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        return false;
    }
    // The version is asked for after the context is current, since it is read from that context.
    // It comes as major * 10 + minor: 3.3 is 33, and a driver answering 21 is logged as 2.1.
    if (epoxy_gl_version() < 33) {
        LOG_MSG(MSG_FATAL) << "OpenGL 3.3 is needed; the driver offers " << epoxy_gl_version() / 10 << "."
                           << epoxy_gl_version() % 10;
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        return false;
    }
    if (gl::InstallDebugOutput()) {
        LOG_MSG(MSG_INIT) << "GL errors are reported through the driver's debug output";
    }
    return true;
}

// Tolerates a missing context, a closed video subsystem and a second call. The context goes before
// the window that carried it, and the subsystem goes last.
void GLGraphics::DestroyContext()
{
    if (context_) {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            // The callback belongs to the current context, so it is removed only when that context
            // is ours.
            if (SDL_GL_GetCurrentContext() == context_) gl::RemoveDebugOutput();
            SDL_GL_DeleteContext(context_);
        }
        context_ = nullptr;
    }
    // Texture names end with the context; the records must not pass them on to a new one.
    for (auto& stage : g_stageTextures) stage = StageTexture{};
    if (ownsWindow_ && window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        ownsWindow_ = false;
    }
    if (ownsVideo_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ownsVideo_ = false;
    }
}

// ---- Device objects -------------------------------------------------------------------------

bool GLGraphics::CreateDeviceObjects()
{
    // A requested failure counts down by one per call, so failCreates = 2 makes two calls fail and
    // lets the third through.
    if (faults_.failCreates > 0) {
        --faults_.failCreates;
        LOG_MSG(MSG_FATAL) << "GL Error: " << StatusText(kDeviceError);
        return false;
    }
    if (!CreateContext()) return false;
    // Old objects go before the new ones are made, so a rebuild does not hold two sets of textures
    // and programs at once.
    DestroyDeviceObjects();
    if (!MakeCurrent()) {
        LOG_MSG(MSG_FATAL) << "Unable to use the OpenGL context: SDL Error: " << SDL_GetError();
        return false;
    }

    // The objects stay local until both programs have linked. An early return then leaves objects_
    // null, and the rest of the class treats the device as absent.
    auto objects = std::make_unique<DeviceObjects>();
    DeviceObjects& o = *objects;
    o.finalProgram = gl::BuildProgram("final pass", gl::kFinalVertexShader, gl::kFinalFragmentShader);
    if (!o.general.Link("combiner", gl::kCombinerFragmentShader) || o.finalProgram == 0) {
        o.general.Delete();
        gl::DeleteProgram(o.finalProgram);
        return false;
    }
    // A valid program from the start; combinerDirty is set in new objects, so the first draw still
    // chooses its own.
    o.current = &o.general;
    // The states the engine draws with are compiled now rather than in the middle of a frame.
    if (specialised_) {
        // The returned program is not needed here. A key that fails is remembered by the cache,
        // and its draws take the general program.
        for (const gl::CombinerState& state : gl::EngineCombinerStates()) o.cache.Get(gl::MakeCombinerKey(state));
    }
    glUseProgram(o.general.program);
    o.uScene = glGetUniformLocation(o.finalProgram, "uScene");
    o.uRamp = glGetUniformLocation(o.finalProgram, "uRamp");
    o.uUseRamp = glGetUniformLocation(o.finalProgram, "uUseRamp");

    glGenVertexArrays(1, &o.vao);
    glGenVertexArrays(1, &o.finalVao);
    glGenSamplers(kSamplerCount, o.samplers);
    // A bound sampler object overrides the filter and wrap settings stored in the texture, so
    // ApplySampler governs a unit whatever texture it holds.
    for (int32_t i = 0; i < kSamplerCount; ++i) glBindSampler(static_cast<GLuint>(i), o.samplers[i]);

    glGenTextures(1, &o.rampTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, o.rampTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The ramp texture has storage and no content yet; the flag makes the first final pass fill
    // it.
    gammaDirty_ = true;

    // Ownership moves before CreateSceneTarget, which works through objects_. The reference o
    // stays good, since moving the pointer does not move the object.
    objects_ = std::move(objects);
    for (auto& stage : g_stageTextures) stage = StageTexture{};
    if (!CreateSceneTarget(pendingWidth_, pendingHeight_)) {
        DestroyDeviceObjects();
        return false;
    }
    // Set before the loop below, because ApplyRenderMode sends nothing to GL unless Usable agrees.
    deviceReady_ = true;
    // The state the callers set so far holds on the new device.
    for (int32_t kind = 0; kind < gfx::kRenderModeCount; ++kind) ApplyRenderMode(kind, renderModes_[kind]);
    // With GL_ALWAYS an enabled depth test rejects nothing, so draw order decides what is on top
    // while depth writes can still take place.
    glDepthFunc(GL_ALWAYS);
    if (!stencilOn_) glDisable(GL_STENCIL_TEST);
    glBindVertexArray(o.vao);
    return true;
}

// The guard in front of GL work. When the context is current already it costs one comparison;
// otherwise it tries to make it current, so a true answer means that GL calls reach this context.
// It is false before the device objects exist and after they are gone.
bool GLGraphics::Usable()
{
    if (!deviceReady_) return false;
    if (context_ && SDL_GL_GetCurrentContext() == context_) return true;
    return MakeCurrent();
}

// Needs the context, a window and a running video subsystem; if one is missing it answers false
// without calling SDL's GL functions.
bool GLGraphics::MakeCurrent()
{
    SDL_Window* window = GetWindow();
    if (!context_ || !window || SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    return SDL_GL_MakeCurrent(window, context_) == 0;
}

// Safe to call without objects. deviceReady_ falls first, so what runs during the teardown finds
// the device unusable.
void GLGraphics::DestroyDeviceObjects()
{
    deviceReady_ = false;
    if (!objects_) return;
    if (!MakeCurrent()) {
        // The window went first: the objects go with the context, no GL call may run now.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GL_MakeCurrent(nullptr, nullptr);
    } else {
        DeviceObjects& o = *objects_;
        // This works through objects_, so it has to come before the reset below.
        ReleaseScreenCopies();
        if (o.sceneFramebuffer) glDeleteFramebuffers(1, &o.sceneFramebuffer);
        if (o.sceneColour) glDeleteTextures(1, &o.sceneColour);
        if (o.sceneDepthStencil) glDeleteRenderbuffers(1, &o.sceneDepthStencil);
        if (o.rampTexture) glDeleteTextures(1, &o.rampTexture);
        // The stream buffers are dropped here, while the context is known to be current.
        o.vertexStream.reset();
        o.indexStream.reset();
        glDeleteSamplers(kSamplerCount, o.samplers);
        if (o.vao) glDeleteVertexArrays(1, &o.vao);
        if (o.finalVao) glDeleteVertexArrays(1, &o.finalVao);
        o.general.Delete();
        o.cache.Clear();
        gl::DeleteProgram(o.finalProgram);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    objects_.reset();
    // The free functions read this name; left in place it would have them bind a deleted
    // framebuffer.
    g_sceneFramebuffer = 0;
    backBufferWidth_ = backBufferHeight_ = 0;
}

// Makes the off-screen back buffer: colour texture, depth-stencil buffer and the framebuffer that
// joins them. An existing target of the same size is kept, so a reset without a size change costs
// nothing. A side of 0 becomes 1, because GL cannot complete an empty attachment.
bool GLGraphics::CreateSceneTarget(uint32_t width, uint32_t height)
{
    if (!objects_) return false;
    DeviceObjects& o = *objects_;
    width = std::max<uint32_t>(width, 1);
    height = std::max<uint32_t>(height, 1);
    if (o.sceneFramebuffer && o.sceneWidth == width && o.sceneHeight == height) return true;
    if (o.sceneFramebuffer) glDeleteFramebuffers(1, &o.sceneFramebuffer);
    if (o.sceneColour) glDeleteTextures(1, &o.sceneColour);
    if (o.sceneDepthStencil) glDeleteRenderbuffers(1, &o.sceneDepthStencil);
    o.sceneFramebuffer = o.sceneColour = o.sceneDepthStencil = 0;

    // The back buffer has no alpha of its own (destination alpha reads as 1), like the
    // X8R8G8B8 and R5G6B5 back buffers that data was made for.
    const bool sixteen = flags_.display16Bit;
    glGenTextures(1, &o.sceneColour);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, o.sceneColour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, sixteen ? GL_RGB565 : GL_RGB8, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGB, sixteen ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Building the texture used unit 0; the binding that the stage record names goes back.
    glBindTexture(GL_TEXTURE_2D, g_stageTextures[0].texture);
    glGenRenderbuffers(1, &o.sceneDepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, o.sceneDepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glGenFramebuffers(1, &o.sceneFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, o.sceneFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o.sceneColour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.sceneDepthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LOG_MSG(MSG_FATAL) << "Unable to create the back buffer " << width << " x " << height
                           << ": GL Error: framebuffer status " << static_cast<uint32_t>(status);
        return false;
    }
    o.sceneWidth = width;
    o.sceneHeight = height;
    // A new depth-stencil buffer holds anything until its first whole clear.
    stencilArea_ = StencilArea{};
    backBufferWidth_ = width;
    backBufferHeight_ = height;
    g_sceneFramebuffer = o.sceneFramebuffer;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // A new target starts with a viewport over its whole area. The version number goes up so that
    // each program gets the new values at its next draw.
    viewport_ = gfx::Viewport{0, 0, width, height, 0.0f, 1.0f};
    ++viewportVersion_;
    return true;
}

// Clears the names even when the context cannot be made current; they are then lost with it, and
// no later call tries to delete them in a different one.
void GLGraphics::ReleaseScreenCopies()
{
    if (!objects_) return;
    DeviceObjects& o = *objects_;
    const bool current = MakeCurrent();
    for (int32_t i = 0; i < 2; ++i) {
        if (current && o.copyFramebuffer[i]) glDeleteFramebuffers(1, &o.copyFramebuffer[i]);
        if (current && o.copyTexture[i]) glDeleteTextures(1, &o.copyTexture[i]);
        o.copyFramebuffer[i] = o.copyTexture[i] = 0;
    }
    o.copyWidth = o.copyHeight = 0;
}

// Makes two textures of the engine's screen size, which may differ from the size of the scene; the
// blit in Present scales between them. A copy that fails is set back to 0 on its own, and the
// answer depends on the first one, the copy Present fills.
bool GLGraphics::CreateScreenCopies()
{
    if (!objects_) return false;
    DeviceObjects& o = *objects_;
    ReleaseScreenCopies();
    const uint32_t width = screenWidth_, height = screenHeight_;
    if (width == 0 || height == 0) return false;
    for (int32_t i = 0; i < 2; ++i) {
        glGenTextures(1, &o.copyTexture[i]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, o.copyTexture[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &o.copyFramebuffer[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, o.copyFramebuffer[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o.copyTexture[i], 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            LOG_MSG(MSG_ERROR) << "Unable to create screen copy " << i << ": GL Error: " << gfx::gl::GetErrorText();
            glDeleteFramebuffers(1, &o.copyFramebuffer[i]);
            glDeleteTextures(1, &o.copyTexture[i]);
            o.copyFramebuffer[i] = o.copyTexture[i] = 0;
        }
    }
    // Both bindings changed in the loop; later code relies on the recorded texture and on the
    // scene framebuffer.
    glBindTexture(GL_TEXTURE_2D, g_stageTextures[0].texture);
    glBindFramebuffer(GL_FRAMEBUFFER, o.sceneFramebuffer);
    o.copyWidth = width;
    o.copyHeight = height;
    return o.copyTexture[0] != 0;
}

// An index other than 0 or 1, or a missing device, gives 0, as does a copy that could not be made.
uint32_t GLGraphics::GetScreenCopyTexture(int32_t index) const
{
    if (!objects_ || index < 0 || index > 1) return 0;
    return objects_->copyTexture[index];
}

void GLGraphics::DeleteStreamBuffers()
{
    if (!objects_) return;
    DeviceObjects& o = *objects_;
    // The buffers are destroyed next. If our context cannot be made current, no context is left
    // current, so nothing of theirs can reach a foreign one.
    if (!MakeCurrent() && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GL_MakeCurrent(nullptr, nullptr);
    o.vertexStream.reset();
    o.indexStream.reset();
}

// ---- The simulated device calls -----------------------------------------------------------------

GLGraphics::DeviceStatus GLGraphics::TestCooperativeLevel()
{
    // GL reports no such status itself. It is kept in faults_, where MarkForReset sets it and a
    // successful ResetDevice clears it.
    if (!Usable()) return kDeviceError;
    return faults_.status;
}

// A lost device cannot be reset and says so; one that is merely not reset can. The size comes from
// BuildPresentationParams, which therefore has to run first when it changes. On success the swap
// interval is applied and the status returns to ok.
GLGraphics::DeviceStatus GLGraphics::ResetDevice()
{
    if (!Usable()) return kDeviceError;
    if (faults_.status == kDeviceLost) return kDeviceLost;
    if (faults_.failResets > 0) {
        --faults_.failResets;
        return faults_.resetFailure;
    }
    if (!CreateSceneTarget(pendingWidth_, pendingHeight_)) return kDeviceError;
    SDL_GL_SetSwapInterval(swapInterval_ ? 1 : 0);
    faults_.status = kDeviceOk;
    return kDeviceOk;
}

// GL has no call for beginning a scene; this answers whether a frame may start and uses up one
// requested failure, if there are any.
bool GLGraphics::DeviceBeginScene()
{
    if (!Usable()) return false;
    if (faults_.failBeginScenes > 0) {
        --faults_.failBeginScenes;
        return false;
    }
    return faults_.status == kDeviceOk;
}

// Turns ok into not reset and keeps a worse status, so a lost device does not look recoverable
// because of this call.
void GLGraphics::MarkForReset()
{
    lost_ = true;
    if (faults_.status == kDeviceOk) faults_.status = kDeviceNotReset;
}

// ---- Device creation and reset ----------------------------------------------------------------

void GLGraphics::BuildPresentationParams(uint32_t width, uint32_t height, bool fullscreen)
{
    // The desktop mode is a test that a display can be asked at all. If it fails, the size, mode
    // and refresh rate set earlier stay in force.
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        LOG_MSG(MSG_WARNING) << "Failed to get adapter display mode [" << SDL_GetError() << "]";
        return;
    }
    windowed_ = !fullscreen;
    pendingWidth_ = width;
    pendingHeight_ = height;
    swapInterval_ = flags_.verticalSync;
    if (!fullscreen) {
        LOG_MSG(MSG_COMMENT) << "Building presentation params for windowed mode";
        refreshRate_ = 0;
    } else {
        LOG_MSG(MSG_COMMENT) << "Building presentation params for fullscreen window";
        // The rate is looked up for full screen alone and set to 0 for a window; 0 in full screen
        // means that no listed mode matched.
        refreshRate_ = ChooseRefreshRate(displayModes_, width, height, flags_.display16Bit);
    }
    depthPresent_ = true;
    stencilPresent_ = true;
}

// Builds the device for a size and mode, releasing an earlier one first. Up to three attempts
// follow, and each makes the same CreateDeviceObjects call; which one succeeds decides the
// recorded vertex processing mode. False means that all of them failed, and then no device objects
// exist.
bool GLGraphics::CreateDevice(uint32_t width, uint32_t height, bool fullscreen)
{
    if (objects_) {
        ReleaseRenderTargets();
        Sleep(kFailureWait);
    }
    windowed_ = !fullscreen;
    flags_.softwareVertexProcessing = false;
    inScene_ = false;
    BuildPresentationParams(width, height, fullscreen);

    SDL_Window* window = GetWindow();
    // SDL answers a negative index when it cannot tell the display; the first one is assumed then.
    adapter_ = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    LOG_MSG(MSG_COMMENT) << "Focus window is on adapter " << adapter_;
    LOG_MSG(MSG_COMMENT) << "Creating device";

    bool created = false;
    // Asked before ReleaseShaders below empties the library. The answer decides whether shader
    // clones have to be linked again at the end.
    const bool hadPackages = gfx::gl::ShaderLibrary::GetInstance().GetPackageCount() != 0;
    if (hardwareTransform_) {
        ReleaseShaders();
        LOG_MSG(MSG_COMMENT) << "Trying to initialize full HWTL card";
        if (CreateDeviceObjects()) {
            created = true;
            vertexProcessing_ = kVertexHardware;
            LOG_MSG(MSG_INIT) << "Initialized Pure GL HWTL!";
        } else {
            LOG_MSG(MSG_COMMENT) << "Trying to initialize mixed-mode HWTL card";
            if (CreateDeviceObjects()) {
                created = true;
                vertexProcessing_ = kVertexMixed;
                LOG_MSG(MSG_INIT) << "Initialized Mixed GL HWTL!";
            } else {
                LOG_MSG(MSG_FATAL) << "Unable to create 3D Device";
                LOG_MSG(MSG_FATAL) << "Are you trying to create an unsupported mode ?";
                LOG_MSG(MSG_FATAL) << "GL Error: " << gfx::gl::GetErrorText();
            }
        }
    }
    if (!created) {
        LOG_MSG(MSG_COMMENT) << "Trying to initialize software T&L card";
        if (!CreateDeviceObjects()) {
            LOG_MSG(MSG_FATAL) << "Unable to create 3D Device";
            LOG_MSG(MSG_FATAL) << "Are you trying to create an unsupported mode ?";
            LOG_MSG(MSG_FATAL) << "GL Error: " << gfx::gl::GetErrorText();
            return false;
        }
        vertexProcessing_ = kVertexSoftware;
        flags_.softwareVertexProcessing = true;
        LOG_MSG(MSG_INIT) << "Initialized GL Software T&L!";
    }
    LOG_MSG(MSG_INIT) << "Init successful with size " << width << " x " << height
                      << (fullscreen ? " fullscreen!" : " windowed!");

    uint64_t megabytes = 0;
    // The memory is known only through vendor extensions. Without an answer the low-memory flag
    // keeps its value and no warning is added.
    if (GetTextureMemory(megabytes, true)) {
        LOG_MSG(MSG_INIT) << "Available texture memory: " << megabytes << " MB";
        flags_.lowTextureMemory = IsLowTextureMemory(megabytes);
        if (flags_.lowTextureMemory) {
            host_->AddWarning(3);
            LOG_MSG(MSG_WARNING) << "Setting low memory flag!!";
        }
    }
    // Compiling needs the new device, and the clones can be linked again only after their packages
    // have been compiled.
    CompileShaders();
    if (hadPackages) GLShader::RelinkClones(*this);
    return true;
}

// Lets go of what lives on the old device before CreateDevice replaces it: loaded resources first,
// then the clips of the video streams. The streams are not restored here; ResetWindow calls their
// Recreate once the new sizes are set. If no device can be made the window is closed.
bool GLGraphics::RecreateDevice(uint32_t width, uint32_t height, bool fullscreen)
{
    if (res::ResMan::IsAlive()) res::ResMan::GetInstance().UnloadAll();
    inScene_ = false;
    for (TheoraStream* stream : streams_) {
        if (stream) stream->ReleaseClip();
    }
    if (!CreateDevice(width, height, fullscreen)) {
        LOG_MSG(MSG_FATAL) << "Failed to recreate the device!! Force to shutdown";
        if (WindowHandler* handler = Window()) handler->CloseWindow();
        return false;
    }
    return true;
}

// Creates the device, lets ResetWindow set sizes and window, and then proves that a scene can
// begin. The initialising_ flag holds for the whole call, so that ResetWindow sets up the window
// even if its reset failed and does not recreate the device a second time.
bool GLGraphics::InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool)
{
    FlagScope initialising(initialising_, true);
    inScene_ = false;
    LOG_MSG(MSG_COMMENT) << "Starting window initialization for OpenGL";
    if (!CreateDevice(width, height, fullscreen)) {
        LOG_MSG(MSG_COMMENT) << "Failed to initalize device. Bombing out";
        return false;
    }
    lost_ = lostForGood_ = recreatePending_ = false;
    ResetWindow(width, height, fullscreen);

    LOG_MSG(MSG_INIT) << "Initialized image loading code!";
    RegisterImageFormats();
    // The wait lets the monitor settle after a switch of its mode; full screen at the desktop's
    // own mode switches nothing.
    const WindowHandler* handler = Window();
    if (fullscreen && (!handler || handler->IsDesktopResolutionChanged())) Sleep(100);

    bool inScene = DeviceBeginScene();
    if (!inScene) {
        BuildPresentationParams(width, height, fullscreen);
        bool reset = false;
        // Up to 11 tries with half a second before each, so a device that does not come back holds
        // the start up for 5.5 seconds before this gives up.
        for (int32_t attempt = 0; attempt < 11 && !reset; ++attempt) {
            Sleep(kFailureWait);
            LOG_MSG(MSG_INIT) << "First BeginScene failed, try Resetting...";
            reset = ResetDevice() == kDeviceOk;
        }
        if (!reset) {
            LOG_MSG(MSG_FATAL) << "Failed to init after resetting device!";
            return false;
        }
        lost_ = lostForGood_ = false;
        inScene = DeviceBeginScene();
    }
    if (inScene) {
        // The first frame starts from black. glClear obeys the colour mask and the scissor, so
        // both are opened first, and the engine's own write mask is put back afterwards.
        glBindFramebuffer(GL_FRAMEBUFFER, objects_->sceneFramebuffer);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ApplyRenderMode(gfx::RM_COLORWRITE, renderModes_[gfx::RM_COLORWRITE]);
    }
    if (ImageCachePoolBase* pool = GetImageCachePool()) pool->Reserve(2, 1024, 1024, 32);
    return true;
}

// Brings the device to a new size or mode, or back after a loss. It checks a lost device,
// recreates it if earlier resets failed too often, recreates or resets it for the new mode, and
// then updates sizes, window, screen copies and host. It returns false while the device stays
// lost, and the caller is expected to come again; the counters carry over between calls.
bool GLGraphics::ResetWindow(uint32_t width, uint32_t height, bool fullscreen)
{
    FlagScope resetting(resetting_, true);
    inScene_ = false;
    // windowed_ is the opposite of full screen, so equality means that the mode flips: a window
    // (true) asked to go full screen (true). While initialising, it counts as a change in any
    // case.
    const bool modeChange = initialising_ || fullscreen == windowed_;
    if (!initialising_ && fullscreen == windowed_) {
        LOG_MSG(MSG_COMMENT) << "Resetting device with mode change, reset needed...";
    }
    ReleaseScreenCopies();

    WindowHandler* handler = Window();
    if (!modeChange && lostForGood_) {
        LOG_MSG(MSG_WARNING) << "Device was lost, trying to reacquire...";
        const DeviceStatus status = TestCooperativeLevel();
        if (status == kDeviceNotReset) {
            LOG_MSG(MSG_COMMENT) << "\t\t... now trying to reset...";
            if (recreatePending_) {
                LOG_MSG(MSG_COMMENT) << "\t\t... but have prev reset issues; try enabling vsync first...";
                flags_.verticalSync = true;
            }
        } else if (status != kDeviceOk) {
            LOG_MSG(MSG_WARNING) << "\t\tUnable to test cooperative level! [" << StatusText(status) << "]";
            lostForGood_ = status == kDeviceLost;
            if (!lostForGood_) return false;
            Sleep(kFailureWait);
            ++cooperativeFailures_;
            // The first two failures end the call and leave the retry to a later one. From the
            // third on the reset is attempted anyway, in full screen only while the window has the
            // focus and is not minimised.
            if (cooperativeFailures_ < 3) {
                LOG_MSG(MSG_COMMENT) << "\t\t... will retry testing cooperative level again [" << cooperativeFailures_
                                     << "/" << 2 << "]";
                return false;
            }
            if (fullscreen) {
                const bool focused = handler ? handler->GetHasFocus() && !handler->IsMinimized() : true;
                if (!focused) return false;
            }
        }
    }
    cooperativeFailures_ = 0;

    bool recreated = false;
    // Set after three failed resets in a row. The device is then built anew, and the reset below
    // still runs on it.
    if (recreatePending_) {
        if (!RecreateDevice(width, height, fullscreen)) {
            lost_ = lostForGood_ = true;
            return false;
        }
        recreated = true;
        recreatePending_ = false;
        Sleep(kFailureWait);
    }

    bool skipReset = false;
    if (!initialising_) {
        // Worked out again, because a recreation just above has already set windowed_ to the new
        // mode; a second recreation is avoided that way.
        const bool changed = fullscreen == windowed_;
        windowed_ = !fullscreen;
        BuildPresentationParams(width, height, fullscreen);
        if (changed) {
            LOG_MSG(MSG_COMMENT) << "Recreating device to choose correct adapter...";
            if (RecreateDevice(width, height, fullscreen)) {
                recreated = true;
                lost_ = lostForGood_ = false;
            } else {
                lost_ = lostForGood_ = true;
            }
            // A recreated device needs no reset, and one that could not be recreated has nothing
            // to reset.
            skipReset = true;
        }
    }

    if (!skipReset) {
        const DeviceStatus status = ResetDevice();
        if (status != kDeviceOk) {
            LOG_MSG(MSG_WARNING) << "Unable to reset 3D Device.. try again later [" << StatusText(status) << "]";
            lostForGood_ = status == kDeviceLost;
            ++failedResets_;
            // After the third failure in a row the next call recreates the device. failedResets_
            // goes back to 0 with a reset that works.
            if (failedResets_ >= 3) recreatePending_ = true;
            lost_ = true;
            Sleep(kFailureWait);
        } else {
            LOG_MSG(MSG_COMMENT) << "\t\tDevice reset!";
            recreatePending_ = false;
            failedResets_ = 0;
            // A reset can succeed and the device still not be ready; lost_ then keeps its value.
            const DeviceStatus check = TestCooperativeLevel();
            if (check != kDeviceOk) {
                LOG_MSG(MSG_COMMENT) << "\t\tUnable to test cooperative level! [" << StatusText(check) << "]";
                lostForGood_ = check == kDeviceLost;
                Sleep(kFailureWait);
            } else {
                lost_ = lostForGood_ = false;
            }
        }
    }

    // While the device is lost the old sizes stay in force. At start-up there are none yet, so
    // they are set regardless.
    if (!lost_ || initialising_) {
        ApplyScreenSize(width, height);
        SetupWindow(width, height, fullscreen, initialising_);
        requestedWidth_ = width;
        requestedHeight_ = height;
        if (handler) {
            SetScreenSize(handler->GetWindowedWidth(), handler->GetWindowedHeight());
        }
        if (recreated) {
            // Runs after the sizes are set, for the clips that RecreateDevice released.
            for (TheoraStream* stream : streams_) {
                if (stream) stream->Recreate();
            }
        }
    }

    if (!Usable()) return false;
    // The copies take the engine's screen size, so they are made after it has been updated above.
    CreateScreenCopies();
    // The host is told outside the resetting state, since CanRenderToTexture refuses while
    // resetting_ is set. Afterwards the flag gets the value it had before this call.
    resetting_ = false;
    host_->OnDeviceReset();
    resetting_ = resetting.Saved();
    return !lost_;
}

void GLGraphics::ApplyScreenSize(uint32_t width, uint32_t height)
{
    WindowHandler* handler = Window();
    const uint32_t windowedWidth = handler ? handler->GetWindowedWidth() : width;
    const uint32_t windowedHeight = handler ? handler->GetWindowedHeight() : height;
    if (windowed_) SetScreenSize(width, height);
    SetScreenSize(windowedWidth, windowedHeight);
    SetDisplayScale(ComputeDisplayScale(width, height, screenHeight_));
    UpdateScaleClass();
    host_->RefreshPixelOffsets(!windowed_);
}

// Full screen works out a size to report, and then puts the window into desktop full screen, which
// does not take that size. Windowed mode sizes, centres and shows the window. A hidden window of
// our own is left as it is in both cases.
void GLGraphics::SetupWindow(uint32_t width, uint32_t height, bool fullscreen, bool initialising)
{
    WindowHandler* handler = Window();
    SDL_Window* window = GetWindow();
    if (fullscreen) {
        LOG_MSG(MSG_COMMENT) << "Setting up fullscreen parameters";
        uint32_t w = width, h = height;
        bool requested = false;
        // The first rule that applies decides: a detected native size, the best wide size on a
        // wide screen that is not at its native resolution, the requested size on one that is, the
        // best 4:3 size for an extreme aspect, and otherwise the requested size.
        if (nativeWidth_ != 0 && nativeHeight_ != 0) {
            w = nativeWidth_;
            h = nativeHeight_;
            if (handler && handler->IsPortraitNow() != handler->IsPortraitAtStartup()) {
                LOG_MSG(MSG_COMMENT) << "Orientation changed, swapping native resolution";
                // The native size was taken in the starting orientation: 1920 x 1080 becomes 1080
                // x 1920 once the display has been turned.
                std::swap(w, h);
            }
            if (handler && handler->IsWideScreen()) {
                uint32_t dw = 0, dh = 0, bits = 0;
                handler->GetDesktopSize(dw, dh, bits);
                handler->SetNativeResolution(w == dw && h == dh);
            }
            LOG_MSG(MSG_COMMENT) << "Detected and using native fullscreen " << w << " x " << h << " res";
        } else if (handler && handler->IsWideScreen() && !handler->IsNativeResolution()) {
            GetBestWideScreenRes(w, h, false);
        } else if (handler && handler->IsWideScreen()) {
            requested = true;
        } else if (handler && handler->IsAspectOutsideRange()) {
            GetBest43ScreenRes(w, h, false);
        } else {
            requested = true;
        }
        if (requested) {
            w = width;
            h = height;
            LOG_MSG(MSG_COMMENT) << "No special-case fullscreen logic; using requested " << w << " x " << h
                                 << " res directly";
        }
        if (w == 0 || h == 0) {
            SDL_DisplayMode desktop{};
            SDL_GetDesktopDisplayMode(0, &desktop);
            w = static_cast<uint32_t>(desktop.w);
            h = static_cast<uint32_t>(desktop.h);
            LOG_MSG(MSG_WARNING) << "Failed to set up fullscreen parameters... revert to current screen res " << w
                                 << " x " << h << " !!!";
        } else {
            LOG_MSG(MSG_COMMENT) << "Setting up fullscreen window: " << w << " x " << h;
        }
        // A negative position makes the windowed branch centre the window again after a return
        // from full screen.
        SetWindowPosition(-1, -1);
        // The desktop flag includes the plain full-screen bit, so either kind of full screen
        // counts as entered and is not asked for twice.
        if (window && !ownsWindow_ && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
            if (WindowHandlerSDL::EnterDesktopFullscreen(window) != 0) {
                LOG_MSG(MSG_ERROR) << "Unable to setup draw style : !" << SDL_GetError();
            }
        }
        int32_t ox = 0, oy = 0;
        GetPixelOffsets(ox, oy);
        LOG_MSG(MSG_COMMENT) << "After setting up fullscreen info:";
        LOG_MSG(MSG_COMMENT) << "\tWidth:       " << w << " (" << width << ")";
        LOG_MSG(MSG_COMMENT) << "\tHeight:      " << h << " (" << height << ")";
        LOG_MSG(MSG_COMMENT) << "\tPx Offset X: " << ox;
        LOG_MSG(MSG_COMMENT) << "\tPx Offset Y: " << oy;
        LOG_MSG(MSG_COMMENT) << "\tScr Width:   " << screenWidth_;
        LOG_MSG(MSG_COMMENT) << "\tScr Height:  " << screenHeight_;
        return;
    }

    LOG_MSG(MSG_COMMENT) << "Setting up windowed parameters";
    if (!window || ownsWindow_) return;
    float outerWidth = static_cast<float>(width), outerHeight = static_cast<float>(height);
    if (handler) {
        const float sx = handler->GetWindowScaleX(), sy = handler->GetWindowScaleY();
        // Scales within a ten-thousandth of 1 are taken as 1, so rounding noise cannot change the
        // size by a pixel. A scale of 1.25 turns a width of 800 into 1000.
        if (sx < 0.9999f || sx > 1.0001f || sy < 0.9999f || sy > 1.0001f) {
            outerWidth *= sx;
            outerHeight *= sy;
        }
    }
    // Full screen has to be left before the size is set, or the size would not apply to the
    // visible window.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 && SDL_SetWindowFullscreen(window, 0) != 0) {
        LOG_MSG(MSG_ERROR) << "Unable to setup draw style : !" << SDL_GetError();
    }
    SDL_SetWindowBordered(window, handler && handler->IsBorderless() ? SDL_FALSE : SDL_TRUE);
    const int ow = std::max(1, static_cast<int>(outerWidth)), oh = std::max(1, static_cast<int>(outerHeight));
    SDL_SetWindowSize(window, ow, oh);
    // A window without a known position is centred: 800 x 600 on a 1920 x 1080 desktop goes to
    // (560, 240). A position that is already set is kept.
    if (windowX_ < 0 || windowY_ < 0) {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            SetWindowPosition((desktop.w - ow) / 2, (desktop.h - oh) / 2);
            SDL_SetWindowPosition(window, windowX_, windowY_);
        } else {
            LOG_MSG(MSG_ERROR) << "Unable to setup window position :" << SDL_GetError();
        }
    }
    (void)initialising;
    SDL_ShowWindow(window);
}

// ---- Releasing ------------------------------------------------------------------------------------

bool GLGraphics::ReleaseRenderTargets()
{
    ReleaseScreenCopies();
    DestroyDeviceObjects();
    inScene_ = false;
    return true;
}

// Releases in the order of dependence: resources and shaders, stream buffers, targets, then the
// context. The steps accept that their objects are gone, so a second call does no harm.
bool GLGraphics::ShutdownDevice()
{
    // What is still on the card goes while the context lives; after it the textures and programs
    // could only be forgotten. Surfaces kept loaded survive a plain unload: as on a device reset,
    // a busy device takes them too (they stay marked and load again on their next use).
    if (context_ && MakeCurrent()) {
        // The resource manager is shared by the process, so only the process-wide graphics object
        // empties it; a second instance leaves it alone.
        if (res::ResMan::IsAlive() && Graphics::GetInstance() == this) {
            FlagScope busy(resetting_, true);
            res::ResMan::GetInstance().UnloadAll();
        }
        ReleaseShaders();
    }
    DeleteStreamBuffers();
    ReleaseRenderTargets();
    DestroyContext();
    apiReady_ = false;
    return true;
}

// Both stages are emptied first, so no stage or boundImages_ entry still names an image while the
// textures are released.
void GLGraphics::ReleaseDeviceResources()
{
    SetTexture(0, nullptr);
    SetTexture(1, nullptr);
    Graphics::ReleaseDeviceResources();
    DynamicImage::ReleaseAllTextures();
    DeleteStreamBuffers();
    if (res::ResMan::IsAlive()) res::ResMan::GetInstance().UnloadUnused(true);
}

// ---- Status queries ---------------------------------------------------------------------------

bool GLGraphics::IsDeviceReady()
{
    if (!IsDeviceUsable()) return false;
    const DeviceStatus status = TestCooperativeLevel();
    if (status != kDeviceOk) {
        // The result is recorded and not just returned: lost_ stops later frames, and lostForGood_
        // sends the next ResetWindow through its reacquire branch.
        lost_ = true;
        lostForGood_ = status == kDeviceLost;
        return false;
    }
    return true;
}

// Refuses during loss, start-up and reset, when targets may vanish at any moment. A window may
// draw at other times; full screen needs the focus as well and must not be minimised.
bool GLGraphics::CanRenderToTexture()
{
    if (lost_ || recreatePending_ || initialising_ || resetting_) return false;
    if (windowed_) return true;
    WindowHandler* handler = Window();
    return !handler || (handler->GetHasFocus() && !handler->IsMinimized());
}

// Reads the free memory from one of two vendor extensions and answers false when neither exists.
// 524288 kilobytes become 512 when megabytes are asked for. Less than one megabyte rounds down to
// 0 and counts as unknown.
bool GLGraphics::GetTextureMemory(uint64_t& amount, bool megabytes)
{
    if (!Usable()) return false;
    uint64_t bytes = 0;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(0x9049, &kb); // current available video memory, kilobytes
        bytes = static_cast<uint64_t>(std::max(kb, 0)) * 1024u;
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint info[4] = {};
        glGetIntegerv(0x87FC, info); // free texture memory, kilobytes first
        bytes = static_cast<uint64_t>(std::max(info[0], 0)) * 1024u;
    }
    amount = megabytes ? bytes >> 20 : bytes;
    return amount != 0;
}

bool GLGraphics::IsHighResAllowed()
{
    // The desktop is measured once and the answer kept, while highResDisallowed is read at each
    // call and can still change the result. Both sides must reach 1024: 1920 x 1080 passes and
    // 1366 x 768 does not. If no size can be found it stays 0 x 0, which is too small.
    if (!g_highRes.tested) {
        g_highRes.tested = true;
        uint32_t width = 0, height = 0, bits = 0;
        WindowHandler* handler = Window();
        if (!handler || !handler->GetDesktopSize(width, height, bits)) {
            SDL_DisplayMode mode{};
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
                width = static_cast<uint32_t>(mode.w);
                height = static_cast<uint32_t>(mode.h);
            }
        }
        g_highRes.desktopTooSmall = width < 1024 || height < 1024;
    }
    return !g_highRes.desktopTooSmall && !flags_.highResDisallowed;
}

// Drawing into an image cache counts as drawing even outside a scene.
bool GLGraphics::IsDrawing()
{
    return inScene_ || g_renderingToImageCache;
}

// ---- Shaders -------------------------------------------------------------------------------------

Shader* GLGraphics::GetShaderPackage(const std::string& name)
{
    return gfx::gl::ShaderLibrary::GetInstance().GetPackage(name);
}

Shader* GLGraphics::FindShader(const std::string& name)
{
    return gfx::gl::ShaderLibrary::GetInstance().Find(name);
}

// Does nothing without pixel shader 3 support or a usable device, and then leaves the font shaders
// as they were. The two font shaders are looked up after compiling, since the library finds them
// by name.
void GLGraphics::CompileShaders()
{
    if (!pixelShader3_ || !Usable()) return;
    gfx::gl::ShaderLibrary& library = gfx::gl::ShaderLibrary::GetInstance();
    library.Compile(*this);
    SetFontShaders(library.Find("DefaultFontOutline"), library.Find("DefaultFontFill"));
}

// The font shaders are forgotten before the library releases its packages, so no pointer to a
// released shader stays behind.
void GLGraphics::ReleaseShaders()
{
    SetFontShaders(nullptr, nullptr);
    // Without the window the programs go with the context: no GL call may run.
    if (!MakeCurrent() && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GL_MakeCurrent(nullptr, nullptr);
    gfx::gl::ShaderLibrary::GetInstance().Release();
}

void GLGraphics::ApplyShaderParams()
{
    gfx::ApplyShaderParamsToCurrent(*this);
}

// The base class stores the size first; ApplyShaderParams then hands the stored values to the
// shader in use.
void GLGraphics::SetShaderParams(float width, float height)
{
    Graphics::SetShaderParams(width, height);
    ApplyShaderParams();
}

// ---- Images ---------------------------------------------------------------------------------------

Image* GLGraphics::LoadImageFromFile(const std::string& path)
{
    return gfx::LoadImageFromFile(path);
}

Image* GLGraphics::CreateImageFromMemory(const uint8_t* bytes, uint32_t size)
{
    return gfx::CreateImageFromMemory(bytes, size);
}

DynamicImage* GLGraphics::CreateDynamicImage(uint32_t width, uint32_t height, int32_t format)
{
    // The image takes 16-bit sizes. Without the limit a width of 65536 would wrap to 0; this way
    // it becomes 65535. The format number is passed on as bits per pixel.
    auto* image = new GLDynamicImage(static_cast<uint16_t>(std::min<uint32_t>(width, UINT16_MAX)),
                                     static_cast<uint16_t>(std::min<uint32_t>(height, UINT16_MAX)),
                                     static_cast<uint16_t>(format));
    image->Load("");
    return image;
}

FontTexture* GLGraphics::CreateFreetypeFont(const std::string& fontName)
{
    return new GLFontTexture(fontName, this);
}

TheoraStream* GLGraphics::CreateTheoraImage(const std::string& fileName)
{
    auto* stream = new GLTheora();
    stream->Load(fileName);
    return stream;
}

// ---- Frames ---------------------------------------------------------------------------------------

bool GLGraphics::BeginScene()
{
    ResetSceneCounters();
    inScene_ = false;
    // A lost device starts no frame. Recovery is left to ResetWindow, which is where lost_ is
    // cleared.
    if (lost_) return false;
    WindowHandler* handler = Window();
    const DeviceStatus status = TestCooperativeLevel();
    if (status != kDeviceOk) {
        lost_ = true;
        lostForGood_ = status == kDeviceLost;
        // A window that sleeps in the background is expected to fail here, so the log is spared a
        // line per try.
        if (!handler || !handler->IsBackgroundSleep()) {
            LOG_MSG(MSG_WARNING) << "Failed GL device check! [" << StatusText(status) << "]";
        }
        Sleep(kFailureWait);
        return false;
    }
    int32_t ox = 0, oy = 0;
    GetPixelOffsets(ox, oy);
    gfx::SetPixelOffsets(ox, oy);
    glBindFramebuffer(GL_FRAMEBUFFER, objects_->sceneFramebuffer);
    gfx::Viewport viewport;
    // The handler's current size is used when it has one, and the size of the scene target
    // otherwise.
    viewport.width = handler && handler->GetCurrentWidth() != 0 ? handler->GetCurrentWidth() : backBufferWidth_;
    viewport.height = handler && handler->GetCurrentHeight() != 0 ? handler->GetCurrentHeight() : backBufferHeight_;
    SetViewport(viewport);
    if (!DeviceBeginScene()) {
        LOG_MSG(MSG_WARNING) << "Failed GL device BeginScene!";
        lost_ = true;
        return false;
    }
    // Depth starts over with each frame, because the 2D draws move it on step by step.
    depth_ = 0.0f;
    inScene_ = true;
    return true;
}

// The margins are drawn before the screenshot is taken, so they appear in it. A requested screen
// copy is not made here: Present makes it from the finished scene.
void GLGraphics::EndScene()
{
    DrawScreenMargins();
    if (GetPendingScreenshot()) RequestScreenCopy();
    gfx::FlushScreenshot(*this);
    res::AdvanceFrameCounter();
    inScene_ = false;
    for (int32_t& count : textureBindHistory_) count = textureBinds_;
    textureBinds_ = 0;
}

// Clears the chosen planes of the bound target in full. A clear of the stencil alone can be cut
// down to the rectangle that draws have changed, which TrackStencilWrites keeps. A plane the
// device does not have is left out, and nothing is done if none remains.
void GLGraphics::Clear(uint32_t color, float depth, uint32_t stencil, bool clearTarget, bool clearDepth,
                       bool clearStencil)
{
    GLbitfield bits = 0;
    if (clearTarget) bits |= GL_COLOR_BUFFER_BIT;
    if (clearDepth && depthPresent_) bits |= GL_DEPTH_BUFFER_BIT;
    if (clearStencil && stencilPresent_) bits |= GL_STENCIL_BUFFER_BIT;
    if (bits == 0 || !Usable()) return;
    // Skipped draws wrote nothing, so the stencil's tracked state still holds.
    if (g_skipSceneDraws && IsSceneTargetBound()) return;
    // Only the scene's framebuffer has a stencil: a clear of another target leaves it alone.
    const bool sceneStencil = (bits & GL_STENCIL_BUFFER_BIT) != 0 && IsSceneTargetBound();
    // The short way needs the scene target, no other plane, a known content and the same value. If
    // the stencil was cleared to 0 and a draw touched (9,9)-(22,22), clearing to 0 again wipes
    // just that box; clearing to 1 takes the full way.
    if (sceneStencil && bits == GL_STENCIL_BUFFER_BIT && stencilArea_.known &&
        stencilArea_.value == (stencil & 0xFFu)) {
        // Outside the changed rectangle the stencil holds this value already.
        if (!stencilArea_.IsClean()) {
            ++gfx::gl::GetTargetWork().stencilAreaClears;
            const StencilArea& a = stencilArea_;
            glEnable(GL_SCISSOR_TEST);
            glScissor(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
            glStencilMask(0xFFu);
            glClearStencil(static_cast<GLint>(stencil & 0xFFu));
            glClear(GL_STENCIL_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            glStencilMask(stencilWriteMask_ & 0xFFu);
        }
        // Known and empty: the whole stencil holds this value again.
        stencilArea_ = StencilArea{true, static_cast<uint8_t>(stencil & 0xFFu), 0, 0, 0, 0};
        return;
    }
    if (sceneStencil) {
        ++gfx::gl::GetTargetWork().stencilClears;
        stencilArea_ = StencilArea{true, static_cast<uint8_t>(stencil & 0xFFu), 0, 0, 0, 0};
    }
    // A clear changes pixels that no vertex describes, so the tracked rectangle alone no longer
    // covers all changes.
    if (dirtyTracking_ && clearTarget) dirtyMissed_ = true;
    if (clearTarget) ++gfx::gl::GetTargetWork().fullClears;
    // The whole target, whatever the write masks and the scissor say.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // glClear obeys the write masks, so a disabled depth write would otherwise leave the old depth
    // in place. The engine's masks go back right after the clear.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFu);
    float c[4];
    ColourOf(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(depth);
    glClearStencil(static_cast<GLint>(stencil & 0xFFu));
    glClear(bits);
    ApplyRenderMode(gfx::RM_COLORWRITE, renderModes_[gfx::RM_COLORWRITE]);
    ApplyRenderMode(gfx::RM_ZWRITE, renderModes_[gfx::RM_ZWRITE]);
    glStencilMask(stencilWriteMask_ & 0xFFu);
    const std::string error = gfx::gl::GetErrorText();
    if (error != "no error") LOG_MSG(MSG_ERROR) << "Error in clearing target! : " << error;
}

// Clears a box of the bound target to transparent black; the right and bottom edges are exclusive,
// and an empty or reversed box does nothing. The scissor is what limits the clear, and the
// engine's colour mask is restored afterwards.
void GLGraphics::ClearColourArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (x1 <= x0 || y1 <= y0 || !Usable()) return;
    ++gfx::gl::GetTargetWork().areaClears;
    // The scene and the targets hold their top row first, so the box's rows are the engine's.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ApplyRenderMode(gfx::RM_COLORWRITE, renderModes_[gfx::RM_COLORWRITE]);
}

// Makes a requested screen copy, draws the scene to the window, swaps, and binds the scene
// framebuffer again for the next frame. On a failed or lost device it drops the copy request,
// marks the loss and waits, so the caller does not spin.
bool GLGraphics::Present()
{
    if (!Usable()) return false;
    const DeviceStatus status = faults_.status;
    if (faults_.failPresents > 0 || status != kDeviceOk) {
        if (faults_.failPresents > 0) --faults_.failPresents;
        screenCopyRequested_ = false;
        lost_ = true;
        lostForGood_ = status == kDeviceLost;
        Sleep(kFailureWait);
        return false;
    }
    DeviceObjects& o = *objects_;
    if (screenCopyRequested_ && o.copyFramebuffer[0] != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, o.sceneFramebuffer);
        // Read and draw bindings are set apart so that the blit runs from the scene to the copy.
        // It copies colour alone and scales with nearest sampling when the two sizes differ.
        gfx::gl::BindDrawTarget(o.copyFramebuffer[0]);
        ++screenCopiesMade_;
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, static_cast<GLint>(o.sceneWidth), static_cast<GLint>(o.sceneHeight), 0, 0,
                          static_cast<GLint>(o.copyWidth), static_cast<GLint>(o.copyHeight), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    screenCopyRequested_ = false;
    if (!gfx::gl::SceneDrawsSkipped()) DrawFinalPass();
    if (SDL_Window* window = GetWindow()) SDL_GL_SwapWindow(window);
    glBindFramebuffer(GL_FRAMEBUFFER, o.sceneFramebuffer);
    // The frame is queued whole: the stream buffers may start over in place once it is drawn.
    if (o.vertexStream) o.vertexStream->MarkFrameEnd();
    if (o.indexStream) o.indexStream->MarkFrameEnd();
    return true;
}

// The final pass uses only the high byte of a ramp entry, so that byte is compared: 256 * i has
// the high byte i and changes nothing. In a window the ramp is not applied at all.
bool GLGraphics::GammaRampApplies() const
{
    if (windowed_) return false;
    // The identity ramp gives every value back as it came.
    for (const auto& channel : gammaRamp_) {
        for (int32_t i = 0; i < 256; ++i) {
            if ((channel[i] >> 8) != i) return true;
        }
    }
    return false;
}

// Brings the scene to the window in one of two ways: a plain flipped blit when size and colours
// need no change, or else a shader pass that scales, centres and maps the colours. The first
// leaves the drawing state alone; the second changes much of it and ends with RestoreDrawState.
void GLGraphics::DrawFinalPass()
{
    if (!Usable()) return;
    DeviceObjects& o = *objects_;
    // The drawable size is in pixels and can exceed the window size on a high-density display. If
    // SDL gives none, the size of the scene stands in.
    int dw = 0, dh = 0;
    if (SDL_Window* window = GetWindow()) SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (dw <= 0 || dh <= 0) {
        dw = static_cast<int>(o.sceneWidth);
        dh = static_cast<int>(o.sceneHeight);
    }
    if (dw == static_cast<int>(o.sceneWidth) && dh == static_cast<int>(o.sceneHeight) && !GammaRampApplies()) {
        // Nothing to scale, frame or map: one copy, turned top side up (the scene holds its top
        // row first).
        glBindFramebuffer(GL_READ_FRAMEBUFFER, o.sceneFramebuffer);
        gfx::gl::BindDrawTarget(0);
        glDisable(GL_SCISSOR_TEST);
        // The destination's bottom and top are swapped, which turns the picture over while it is
        // copied: row 0 of the scene lands at height dh, the top of the window.
        glBlitFramebuffer(0, 0, dw, dh, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, o.sceneFramebuffer);
        ++gfx::gl::GetTargetWork().switches;
        lastPresentPath_ = kPresentBlit;
        return;
    }
    lastPresentPath_ = kPresentPass;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++gfx::gl::GetTargetWork().switches;
    // State left by the last scene draw, such as blending or a stencil test, would otherwise spoil
    // the pass.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, dw, dh);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // The back buffer keeps its shape on a window of another shape: it is centred and scaled to
    // fit, the rest stays black.
    const float scale = std::min(static_cast<float>(dw) / static_cast<float>(o.sceneWidth),
                                 static_cast<float>(dh) / static_cast<float>(o.sceneHeight));
    const int vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(o.sceneWidth) * scale)));
    const int vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(o.sceneHeight) * scale)));
    glViewport((dw - vw) / 2, (dh - vh) / 2, vw, vh);

    if (gammaDirty_) {
        uint8_t bytes[256 * 4];
        for (int32_t i = 0; i < 256; ++i) {
            // Red, green and blue of texel i come from the three channels, reduced to their high
            // byte. The upload happens once after a change, not per frame.
            for (int32_t c = 0; c < 3; ++c) bytes[i * 4 + c] = static_cast<uint8_t>(gammaRamp_[c][i] >> 8);
            bytes[i * 4 + 3] = 255;
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, o.rampTexture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
        gammaDirty_ = false;
    }
    glUseProgram(o.finalProgram);
    glUniform1i(o.uScene, 0);
    glUniform1i(o.uRamp, 1);
    // The pass also serves windows that need scaling, and there the ramp is switched off.
    glUniform1i(o.uUseRamp, windowed_ ? 0 : 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, o.sceneColour);
    // Without sampler objects the textures' own filters hold: linear for the scene, nearest for
    // the ramp, whose entries must not be blended.
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, o.rampTexture);
    glBindSampler(1, 0);
    glBindVertexArray(o.finalVao);
    {
        gl::DrawScope draw;
        // Three vertices, one triangle, with no attribute array set up in finalVao.
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    RestoreDrawState();
}

// Puts GL back to what the members say is in effect, after a pass that changed it directly. Units
// 0 and 1 are the ones the pass touched, so those two get their texture and sampler back. State
// added to the final pass has to be restored here as well.
void GLGraphics::RestoreDrawState()
{
    DeviceObjects& o = *objects_;
    glBindFramebuffer(GL_FRAMEBUFFER, o.sceneFramebuffer);
    for (int32_t i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, g_stageTextures[i].texture);
        glBindSampler(static_cast<GLuint>(i), o.samplers[i]);
    }
    glUseProgram(o.current ? o.current->program : o.general.program);
    glBindVertexArray(o.vao);
    for (int32_t kind = 0; kind < gfx::kRenderModeCount; ++kind) ApplyRenderMode(kind, renderModes_[kind]);
    if (stencilOn_) glEnable(GL_STENCIL_TEST);
    glViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
               static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height));
}

// Reads a box of the scene, four bytes per pixel without gaps between rows. The top row comes
// first, since the scene is stored that way. The previous read binding is put back, so a caller in
// the middle of other work is not disturbed.
bool GLGraphics::ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint8_t>& rgba)
{
    if (!Usable() || width <= 0 || height <= 0) return false;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, objects_->sceneFramebuffer);
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return true;
}

// Starts with an inverted rectangle, minimum 10000 and maximum 0, so that the first vertex sets
// both corners. dirtyMissed_ is raised later by changes the rectangle cannot describe.
void GLGraphics::BeginDirtyRect()
{
    dirtyTracking_ = true;
    dirtyMissed_ = false;
    dirtyMin_ = math::Vec2{10000.0f, 10000.0f};
    dirtyMax_ = math::Vec2{0.0f, 0.0f};
}

// If nothing was drawn the minimum is still above the maximum, which callers can take as empty.
void GLGraphics::EndDirtyRect(math::Vec2& minCorner, math::Vec2& maxCorner)
{
    dirtyTracking_ = false;
    minCorner = dirtyMin_;
    maxCorner = dirtyMax_;
}

int32_t GLGraphics::GetTextureBindsPerFrame()
{
    int32_t sum = textureBinds_, counted = textureBinds_ != 0 ? 1 : 0;
    for (int32_t count : textureBindHistory_) {
        sum += count;
        if (count != 0) ++counted;
    }
    return counted == 0 ? 0 : sum / counted;
}

// ---- Combiner programs ------------------------------------------------------------------------------

void GLGraphics::SetSpecialisedCombiners(bool on)
{
    specialised_ = on;
    // The program in use was chosen under the old setting, so the next draw has to choose again.
    if (objects_) objects_->combinerDirty = true;
}

// Null without a device. The cache lives in the device objects, so the pointer ends with them.
gfx::gl::CombinerCache* GLGraphics::GetCombinerCache()
{
    return objects_ ? &objects_->cache : nullptr;
}

uint32_t GLGraphics::GetGeneralCombinerProgram() const
{
    return objects_ ? objects_->general.program : 0;
}

uint32_t GLGraphics::GetLastCombinerProgram() const
{
    return objects_ && objects_->current ? objects_->current->program : 0;
}

// ---- Render state ---------------------------------------------------------------------------------

int32_t GLGraphics::GetRenderModeCache(int32_t kind) const
{
    // This is the value SetRenderMode was last given, or the unknown marker after a reset;
    // GetRenderModeState answers with the value in effect. The two differ where internal code
    // changed a mode directly.
    return kind >= 0 && kind < gfx::kRenderModeCount ? renderModeCache_[kind] : kUnknownRenderMode;
}

int32_t GLGraphics::GetRenderModeState(int32_t kind) const
{
    return kind >= 0 && kind < gfx::kRenderModeCount ? renderModes_[kind] : 0;
}

int32_t GLGraphics::GetTexStageCache(int32_t stage, int32_t state) const
{
    if (stage < 0 || stage >= gfx::kTexStageCount || state < 0 || state >= gfx::kTexStageStateCount) {
        return kUnknownStageValue;
    }
    return texStageCache_[stage][state];
}

// Records the value and sends it to GL. Without a usable device the record alone is made, and
// CreateDeviceObjects replays it later. The kind is used as an index without a check, so callers
// must pass a valid one; SetRenderMode checks before it calls.
void GLGraphics::ApplyRenderMode(int32_t kind, int32_t value)
{
    renderModes_[kind] = value;
    if (!Usable() || !objects_) return;
    switch (kind) {
    case gfx::RM_ALPHABLEND:
        if (value != 0) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        break;
    case gfx::RM_ZWRITE: glDepthMask(value != 0 ? GL_TRUE : GL_FALSE); break;
    case gfx::RM_ZENABLE:
        if (value != 0) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        break;
    case gfx::RM_SRCBLEND:
    case gfx::RM_DESTBLEND:
        // GL takes both factors in one call, so a change of either sends the stored pair. This
        // works because the new value was stored above.
        glBlendFunc(BlendFactor(renderModes_[gfx::RM_SRCBLEND]), BlendFactor(renderModes_[gfx::RM_DESTBLEND]));
        break;
    case gfx::RM_CULLMODE:
        // Screen-clockwise triangles come out counter-clockwise in GL's window coordinates,
        // since render targets hold the top row first.
        if (value == gfx::CULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(value == gfx::CULL_CW ? GL_CW : GL_CCW);
        }
        break;
    case gfx::RM_COLORWRITE:
        // One bit per channel, red lowest: 15 writes everything, 7 spares alpha, 0 writes nothing.
        glColorMask((value & 1) ? GL_TRUE : GL_FALSE, (value & 2) ? GL_TRUE : GL_FALSE,
                    (value & 4) ? GL_TRUE : GL_FALSE, (value & 8) ? GL_TRUE : GL_FALSE);
        break;
    // The reference and the texture factor are values each draw passes on when they change.
    case gfx::RM_ALPHATEST:
    case gfx::RM_ALPHAFUNC: objects_->combinerDirty = true; break;
    default: break;
    }
}

// The entrance for callers: it drops unknown kinds and values equal to the last request, so
// repeated settings cost no GL call and no count in stateChanges_.
void GLGraphics::SetRenderMode(int32_t kind, int32_t value)
{
    if (kind < 0 || kind >= gfx::kRenderModeCount) return;
    if (renderModeCache_[kind] == value) return;
    renderModeCache_[kind] = value;
    ++stateChanges_;
    ApplyRenderMode(kind, value);
}

// Sets the engine's standard 2D state: alpha blending, an alpha test that passes values greater
// than the reference 2, and neither culling, depth test nor stencil. The values go in through
// ApplyRenderMode, and the caches are then marked unknown, so the next requests are compared with
// no stale value.
void GLGraphics::ResetRenderStates()
{
    ApplyRenderMode(gfx::RM_LIGHTING, 0);
    ApplyRenderMode(gfx::RM_ALPHABLEND, 1);
    ApplyRenderMode(gfx::RM_SRCBLEND, gfx::BLEND_SRCALPHA);
    ApplyRenderMode(gfx::RM_DESTBLEND, gfx::BLEND_INVSRCALPHA);
    ApplyRenderMode(gfx::RM_ALPHATEST, 1);
    ApplyRenderMode(gfx::RM_ALPHAREF, 2);
    ApplyRenderMode(gfx::RM_ALPHAFUNC, gfx::CMP_GREATER);
    ApplyRenderMode(gfx::RM_CULLMODE, gfx::CULL_NONE);
    ApplyRenderMode(gfx::RM_ZENABLE, 0);
    ApplyRenderMode(gfx::RM_ZWRITE, 0);
    stencilOn_ = false;
    stencilWrites_ = false;
    if (Usable()) {
        glDepthFunc(GL_ALWAYS);
        glDisable(GL_STENCIL_TEST);
    }
    stages_[0] = {gl::kOpModulate, gl::kArgTexture, gl::kArgDiffuse, gl::kOpModulate, gl::kArgTexture,
                  gl::kArgDiffuse, 0};
    // Stage 1 is switched off by its operations; its arguments keep what they had, which no longer
    // matters while it is disabled.
    stages_[1].colourOp = gl::kOpDisable;
    stages_[1].alphaOp = gl::kOpDisable;
    stages_[1].texCoordIndex = 0;
    if (objects_) objects_->combinerDirty = true;
    if (Usable()) {
        gfx::gl::BindTexture(0, 0);
        gfx::gl::BindTexture(1, 0);
    }
    boundImages_[0] = boundImages_[1] = nullptr;
    for (int32_t& value : renderModeCache_) value = kUnknownRenderMode;
    for (auto& stage : texStageCache_) {
        for (int32_t& value : stage) value = kUnknownStageValue;
    }
    // SetFiltering ignores a value it already holds. Passing false first makes sure that the
    // following true takes effect, so sampler 0 ends up linear with its filters sent again.
    SetFiltering(false, 0);
    SetFiltering(true, 0);
}

// Gives texture times diffuse on stage 0 and disables stage 1. The second alpha argument of stage
// 0 is left as it was.
void GLGraphics::SetDefaultTextureStages()
{
    stages_[0].colourOp = gl::kOpModulate;
    stages_[0].colourArg1 = gl::kArgTexture;
    stages_[0].colourArg2 = gl::kArgDiffuse;
    stages_[0].alphaOp = gl::kOpModulate;
    stages_[0].alphaArg1 = gl::kArgTexture;
    stages_[1].colourOp = gl::kOpDisable;
    stages_[1].alphaOp = gl::kOpDisable;
    // Set behind the cache's back: those entries no longer say what the stages hold.
    for (int32_t state : {gfx::TSS_COLOROP, gfx::TSS_COLORARG1, gfx::TSS_COLORARG2, gfx::TSS_ALPHAOP,
                          gfx::TSS_ALPHAARG1}) {
        texStageCache_[0][state] = kUnknownStageValue;
    }
    texStageCache_[1][gfx::TSS_COLOROP] = texStageCache_[1][gfx::TSS_ALPHAOP] = kUnknownStageValue;
    if (objects_) objects_->combinerDirty = true;
}

// Translates an engine value and files it under its stage and state. The comparison uses the
// untranslated value, so two different values with the same meaning both get through. A state out
// of range is treated as the colour operation, and a stage out of range changes nothing beyond the
// counter.
void GLGraphics::SetTexStage(int32_t stage, int32_t state, int32_t value)
{
    if (stage >= 0 && stage < gfx::kTexStageCount && state >= 0 && state < gfx::kTexStageStateCount) {
        if (texStageCache_[stage][state] == value) return;
        texStageCache_[stage][state] = value;
    }
    ++stateChanges_;
    const int32_t translated = TranslateStageValue(value);
    if (state < 0 || state >= gfx::kTexStageStateCount) state = gfx::TSS_COLOROP;
    // The mip filter belongs to a sampler and not to the combiner, so it leaves the program choice
    // untouched. The clamp keeps the translated number within none, point and linear.
    if (state == gfx::TSS_MIPFILTER) {
        if (stage < 0 || stage >= kSamplerCount) return;
        mipFilter_[stage] = std::clamp(translated, kFilterNone, kFilterLinear);
        ApplySampler(stage);
        return;
    }
    if (stage < 0 || stage >= gfx::kTexStageCount) return;
    StageState& s = stages_[stage];
    switch (state) {
    case gfx::TSS_COLORARG1: s.colourArg1 = translated; break;
    case gfx::TSS_COLORARG2: s.colourArg2 = translated; break;
    case gfx::TSS_ALPHAARG1: s.alphaArg1 = translated; break;
    case gfx::TSS_ALPHAARG2: s.alphaArg2 = translated; break;
    case gfx::TSS_COLOROP: s.colourOp = translated; break;
    case gfx::TSS_ALPHAOP: s.alphaOp = translated; break;
    default: break;
    }
    if (objects_) objects_->combinerDirty = true;
}

// Compares the stage record with what GL really has bound and corrects it. The early return keeps
// the mipmapped flag that BindTexture was given. For a texture it did not know, a level 1 of more
// than zero width shows that there are mipmaps: 256 x 256 with mipmaps answers 128, without them
// 0.
void GLGraphics::RefreshStageTexture(int32_t stage)
{
    if (!Usable() || stage < 0 || stage >= kSamplerCount) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    if (static_cast<uint32_t>(texture) == g_stageTextures[stage].texture) return;
    g_stageTextures[stage].texture = static_cast<uint32_t>(texture);
    GLint levelOneWidth = 0;
    if (texture != 0) glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    g_stageTextures[stage].mipmapped = levelOneWidth > 0;
}

// Counts and performs the bind, then checks the record, because an image may bind its texture by
// itself. A null image empties the stage.
void GLGraphics::SetTexture(int32_t stage, Image* image)
{
    ++textureBinds_;
    if (Usable()) {
        if (image) {
            image->Bind(stage);
        } else {
            gfx::gl::BindTexture(stage, 0);
        }
        RefreshStageTexture(stage);
    }
    if (stage >= 0 && stage < 2) boundImages_[stage] = image;
    // The shader size comes from the image on stage 0 even when stage 1 was just set, so an
    // overlay does not change it.
    if (image && boundImages_[0]) {
        SetShaderParams(static_cast<float>(boundImages_[0]->GetWidth()),
                        static_cast<float>(boundImages_[0]->GetHeight()));
    }
}

// Turns the recorded filter and wrap settings into GL values and sends those that differ from the
// last ones applied. The min filter depends on whether the bound texture has mipmaps, so it can
// change through a new binding alone; PrepareDraw therefore calls this for both stages before each
// draw.
void GLGraphics::ApplySampler(int32_t sampler)
{
    if (!Usable() || sampler < 0 || sampler >= kSamplerCount) return;
    DeviceObjects& o = *objects_;
    const GLuint id = o.samplers[sampler];
    const GLint min = MinFilter(minFilter_[sampler], mipFilter_[sampler], g_stageTextures[sampler].mipmapped);
    const GLint mag = magFilter_[sampler] == kFilterLinear ? GL_LINEAR : GL_NEAREST;
    const GLint wrapS = wrapU_[sampler] ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const GLint wrapT = wrapV_[sampler] ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    if (o.appliedMin[sampler] != min) glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, o.appliedMin[sampler] = min);
    if (o.appliedMag[sampler] != mag) glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, o.appliedMag[sampler] = mag);
    if (o.appliedWrapS[sampler] != wrapS) glSamplerParameteri(id, GL_TEXTURE_WRAP_S, o.appliedWrapS[sampler] = wrapS);
    if (o.appliedWrapT[sampler] != wrapT) glSamplerParameteri(id, GL_TEXTURE_WRAP_T, o.appliedWrapT[sampler] = wrapT);
}

void GLGraphics::SetTextureWrap(int32_t sampler, bool wrapU, bool wrapV)
{
    if (sampler < 0 || sampler >= kSamplerCount) return;
    wrapU_[sampler] = wrapU;
    wrapV_[sampler] = wrapV;
    ApplySampler(sampler);
}

// Linear sets smoothing within and between mipmap levels; otherwise nearest sampling without
// mipmaps is used. A call that repeats the value in filtering_ returns at once.
void GLGraphics::SetFiltering(bool linear, int32_t sampler)
{
    if ((filtering_ != 0) == linear) return;
    filtering_ = linear ? 1 : 0;
    if (sampler < 0 || sampler >= kSamplerCount) return;
    minFilter_[sampler] = magFilter_[sampler] = linear ? kFilterLinear : kFilterPoint;
    mipFilter_[sampler] = linear ? kFilterLinear : kFilterNone;
    ApplySampler(sampler);
}

// A kind outside the known range is stored as the view matrix. Kinds up to the projection raise
// the version, which makes each program fetch its matrices again at its next draw; the texture
// matrices after it do not, since PrepareDraw does not send them.
void GLGraphics::SetTransform(int32_t kind, const math::Matrix4& matrix)
{
    const int32_t index = kind >= gfx::TRANSFORM_WORLD && kind <= gfx::TRANSFORM_TEXTURE7 ? kind : gfx::TRANSFORM_VIEW;
    transforms_[index] = matrix;
    if (index <= gfx::TRANSFORM_PROJECTION) ++transformVersion_;
}

// Ignored while the device is lost. The viewport is stored before the check for a usable device,
// so later code sees the request even if GL could not take it yet.
void GLGraphics::SetViewport(const gfx::Viewport& viewport)
{
    if (lost_) return;
    // GL takes signed numbers. An unsigned value above INT_MAX would turn negative in the casts
    // below, so it is refused with the old viewport left in place.
    if (viewport.x > INT_MAX || viewport.y > INT_MAX || viewport.width > INT_MAX || viewport.height > INT_MAX) {
        LOG_MSG(MSG_ERROR) << "Failed to set viewport " << viewport.width << "x" << viewport.height
                           << " for Camera : GL Error: GL_INVALID_VALUE";
        return;
    }
    viewport_ = viewport;
    if (!Usable()) return;
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
    glDepthRange(viewport.minZ, viewport.maxZ);
    // Programs compare this number with the one they last saw, and so learn of the change when
    // they next draw.
    ++viewportVersion_;
}

// GL wants the operations in the order stencil fail, depth fail, pass, which differs from the
// parameter order here. Function, reference and mask are cut to the stencil's eight bits.
void GLGraphics::EnableStencil(int32_t func, uint32_t reference, uint32_t writeMask, int32_t failOp, int32_t passOp,
                               int32_t depthFailOp)
{
    if (!Usable()) return;
    stencilOn_ = true;
    stencilWriteMask_ = writeMask;
    // True if a draw can change the stencil at all. A mask of 0x100 has no low bit set and counts
    // as no write, as do three keep operations. TrackStencilWrites and ForgetStencilUnlessKept
    // skip their work then, and the cheaper clear stays possible.
    stencilWrites_ = (writeMask & 0xFFu) != 0 && (failOp != gfx::STENCILOP_KEEP || passOp != gfx::STENCILOP_KEEP ||
                                                   depthFailOp != gfx::STENCILOP_KEEP);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(writeMask & 0xFFu);
    glStencilFunc(StencilCompare(func), static_cast<GLint>(reference & 0xFFu), 0xFFu);
    glStencilOp(StencilOperation(failOp), StencilOperation(depthFailOp), StencilOperation(passOp));
}

// The write mask goes to 0 with the test, and Clear opens it for its own duration.
void GLGraphics::DisableStencil()
{
    if (!Usable()) return;
    stencilOn_ = false;
    stencilWriteMask_ = 0;
    stencilWrites_ = false;
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0);
}

// Applies in full screen alone; a call in windowed mode is dropped and not kept for later. The
// ramps are built from the members after the base class has handled the new values, and the next
// final pass uploads them.
void GLGraphics::SetGamma(float red, float green, float blue)
{
    if (!Usable() || windowed_) return;
    Graphics::SetGamma(red, green, blue);
    BuildGammaRamp(gammaRed_, gammaRamp_[0]);
    BuildGammaRamp(gammaGreen_, gammaRamp_[1]);
    BuildGammaRamp(gammaBlue_, gammaRamp_[2]);
    gammaDirty_ = true;
}

// ---- Draws ------------------------------------------------------------------------------------------

float GLGraphics::DrawScale() const
{
    float scale = displayScale_;
    // Image caches are not drawn enlarged; a reduction still applies.
    if (g_renderingToImageCache && scale > 1.0f) scale = 1.0f;
    // Values within 0.00001 of 1 become exactly 1, so tiny errors neither shift pixels nor count
    // as a changed uniform.
    if (std::fabs(scale - 1.0f) < 0.00001f) scale = 1.0f;
    return scale;
}

// Widens the tracked rectangle to the scaled vertex positions, in target pixels. A quad from
// (10,20) to (50,60) at scale 2 reaches from (20,40) to (100,120). Indexed draws pass all their
// vertices, including any that no index uses, which can widen it but not miss anything.
void GLGraphics::TrackDirtyRect(const Vertex2D* vertices, uint32_t count, float scale)
{
    if (!dirtyTracking_) return;
    for (uint32_t i = 0; i < count; ++i) {
        const float x = vertices[i].x * scale, y = vertices[i].y * scale;
        dirtyMin_.x = std::min(dirtyMin_.x, x);
        dirtyMin_.y = std::min(dirtyMin_.y, y);
        dirtyMax_.x = std::max(dirtyMax_.x, x);
        dirtyMax_.y = std::max(dirtyMax_.y, y);
    }
}

// Asks GL for the draw binding, because image caches and other targets bind framebuffers without
// telling this class.
bool GLGraphics::IsSceneTargetBound() const
{
    if (!objects_ || objects_->sceneFramebuffer == 0) return false;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound) == objects_->sceneFramebuffer;
}

// Keeps the rectangle outside which the stencil still holds its last clear value, the basis for
// the small clear in Clear. Nothing is tracked while the content is unknown anyway or the draw
// cannot write. If a position cannot be trusted, the content becomes unknown and the next clear
// covers everything.
void GLGraphics::TrackStencilWrites(const Vertex2D* vertices, uint32_t count, float scale)
{
    if (!stencilOn_ || !stencilWrites_ || !stencilArea_.known) return;
    // A draw into another target widens the rectangle too: more is cleared than needed, never less.
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const float x = vertices[i].x * scale, y = vertices[i].y * scale;
        // A position out of any sensible range (or not a number) may reach any pixel.
        if (!(std::fabs(x) < 1.0e6f) || !(std::fabs(y) < 1.0e6f)) {
            stencilArea_.known = false;
            return;
        }
        if (i == 0) {
            x0 = x1 = x;
            y0 = y1 = y;
        } else {
            x0 = std::min(x0, x), y0 = std::min(y0, y);
            x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    if (count == 0) return;
    // Whole pixels, one more on each side for the rasteriser's rounding; the scissor clips the rest.
    const int32_t px0 = std::max(0, static_cast<int32_t>(std::floor(x0)) - 1);
    // Vertices from 10.2 to 20.7 give 9 to 22: rounded outward to 10 and 21, then one pixel more
    // on each side. The minimum stops at 0, since the target starts there.
    const int32_t py0 = std::max(0, static_cast<int32_t>(std::floor(y0)) - 1);
    const int32_t px1 = static_cast<int32_t>(std::ceil(x1)) + 1;
    const int32_t py1 = static_cast<int32_t>(std::ceil(y1)) + 1;
    // A shape wholly left of or above the target ends up here: a right edge at -5 gives -4, which
    // is not beyond the start at 0, and touches no pixel.
    if (px1 <= px0 || py1 <= py0) return;
    StencilArea& a = stencilArea_;
    if (a.IsClean()) {
        a.x0 = px0, a.y0 = py0, a.x1 = px1, a.y1 = py1;
    } else {
        a.x0 = std::min(a.x0, px0), a.y0 = std::min(a.y0, py0);
        a.x1 = std::max(a.x1, px1), a.y1 = std::max(a.y1, py1);
    }
}

// For the draws whose vertices are not tracked. Their reach is unknown, so the next stencil clear
// must take the whole target.
void GLGraphics::ForgetStencilUnlessKept()
{
    if (stencilOn_ && stencilWrites_) stencilArea_.known = false;
}

// Gathers the stage state and the alpha test into one CombinerState and looks for its specialised
// program. If specialisation is off or the program could not be built, the general one is used and
// told the state through uniforms. The caller must have updated appliedHasTexture, because whether
// a stage has a texture is part of the key.
gl::CombinerProgram& GLGraphics::ChooseCombiner()
{
    DeviceObjects& o = *objects_;
    gl::CombinerState state;
    for (int32_t s = 0; s < 2; ++s) {
        gl::CombinerStage& stage = state.stages[s];
        stage.colourOp = stages_[s].colourOp;
        stage.colourArg1 = stages_[s].colourArg1;
        stage.colourArg2 = stages_[s].colourArg2;
        stage.alphaOp = stages_[s].alphaOp;
        stage.alphaArg1 = stages_[s].alphaArg1;
        stage.alphaArg2 = stages_[s].alphaArg2;
        stage.texCoordIndex = stages_[s].texCoordIndex;
        stage.hasTexture = o.appliedHasTexture[s] == 1;
    }
    state.alphaTest = renderModes_[gfx::RM_ALPHATEST] != 0;
    state.alphaFunc = renderModes_[gfx::RM_ALPHAFUNC];
    if (specialised_) {
        if (gl::CombinerProgram* program = o.cache.Get(gl::MakeCombinerKey(state))) return *program;
    }
    // The general program reads the stage state from its uniforms, as the caller set it.
    gl::CombinerProgram& g = o.general;
    // The general program keeps its uniforms between draws, so they are sent again only for a
    // state that differs from the last one it was given.
    if (!g.stateSet || std::memcmp(&g.state, &state, sizeof(state)) != 0) {
        // glUniform writes to the program in use, and PrepareDraw binds the chosen program only
        // after this returns.
        glUseProgram(g.program);
        GLint ints[2];
        // Each of these uniforms is an array of two, one element per stage, so one call sets both.
        const auto set = [&ints](GLint location, int32_t first, int32_t second) {
            ints[0] = first;
            ints[1] = second;
            glUniform1iv(location, 2, ints);
        };
        const gl::CombinerStage* st = state.stages;
        set(g.uHasTexture, st[0].hasTexture ? 1 : 0, st[1].hasTexture ? 1 : 0);
        set(g.uTexCoordIndex, st[0].texCoordIndex, st[1].texCoordIndex);
        set(g.uColourOp, st[0].colourOp, st[1].colourOp);
        set(g.uColourArg1, st[0].colourArg1, st[1].colourArg1);
        set(g.uColourArg2, st[0].colourArg2, st[1].colourArg2);
        set(g.uAlphaOp, st[0].alphaOp, st[1].alphaOp);
        set(g.uAlphaArg1, st[0].alphaArg1, st[1].alphaArg1);
        set(g.uAlphaArg2, st[0].alphaArg2, st[1].alphaArg2);
        glUniform1i(g.uAlphaTest, state.alphaTest ? 1 : 0);
        glUniform1i(g.uAlphaFunc, state.alphaFunc);
        g.state = state;
        g.stateSet = true;
    }
    return g;
}

// Sets everything a draw needs apart from the draw call: textures, samplers, program, uniforms and
// vertex layout. The vertices must have been written before, because glVertexAttribPointer ties
// each attribute to the array buffer bound at that moment. False means that the caller must not
// draw, which includes scene draws that are being skipped.
bool GLGraphics::PrepareDraw(Layout layout, float scale, float depth)
{
    if (!Usable() || !objects_ || (g_skipSceneDraws && IsSceneTargetBound())) return false;
    DeviceObjects& o = *objects_;
    glBindVertexArray(o.vao);
    // What the stages hold now, whoever bound it.
    for (int32_t s = 0; s < 2; ++s) {
        RefreshStageTexture(s);
        const int32_t has = g_stageTextures[s].texture != 0 ? 1 : 0;
        if (o.appliedHasTexture[s] != has) {
            // A stage that gains or loses its texture needs another program; swapping one texture
            // for another does not.
            o.appliedHasTexture[s] = has;
            o.combinerDirty = true;
        }
        ApplySampler(s);
    }
    if (o.combinerDirty || !o.current) {
        o.current = &ChooseCombiner();
        o.combinerDirty = false;
    }
    // Each program keeps its own uniforms: it is told only the values that changed since it
    // last drew.
    gl::CombinerProgram& p = *o.current;
    glUseProgram(p.program);
    const int32_t transformed = layout == kLayout3D ? 0 : 1;
    if (p.transformed != transformed) glUniform1i(p.uTransformed, p.transformed = transformed);
    // The remembered scale and depth start as NaN, which equals nothing, so the first comparison
    // sends the value.
    if (p.scale != scale) glUniform1f(p.uScale, p.scale = scale);
    if (p.depth != depth) glUniform1f(p.uDepth, p.depth = depth);
    if (p.viewportVersion != viewportVersion_) {
        // Width and height are passed as at least 1, so a viewport without extent does not hand
        // the shader a zero.
        glUniform4f(p.uViewport, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y),
                    static_cast<float>(std::max<uint32_t>(viewport_.width, 1)),
                    static_cast<float>(std::max<uint32_t>(viewport_.height, 1)));
        p.viewportVersion = viewportVersion_;
    }
    if (p.transformVersion != transformVersion_) {
        glUniformMatrix4fv(p.uWorld, 1, GL_FALSE, transforms_[gfx::TRANSFORM_WORLD].m);
        glUniformMatrix4fv(p.uView, 1, GL_FALSE, transforms_[gfx::TRANSFORM_VIEW].m);
        glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, transforms_[gfx::TRANSFORM_PROJECTION].m);
        p.transformVersion = transformVersion_;
    }
    // The factor goes through an unsigned type first: white, 0xFFFFFFFF, becomes 4294967295 and
    // cannot be mistaken for the marker -1.
    const int64_t factor = static_cast<uint32_t>(renderModes_[gfx::RM_TEXTUREFACTOR]);
    if (p.textureFactor != factor) {
        float colour[4];
        ColourOf(static_cast<uint32_t>(factor), colour);
        glUniform4fv(p.uTextureFactor, 1, colour);
        p.textureFactor = factor;
    }
    const float alphaRef = static_cast<float>(renderModes_[gfx::RM_ALPHAREF]);
    if (p.alphaRef != alphaRef) glUniform1f(p.uAlphaRef, p.alphaRef = alphaRef);

    // Bytes per vertex: 3D has three position floats, a colour word and one texture coordinate
    // pair, 12 + 4 + 8 = 24. 2D has a fourth position float, 28, and the fat layout adds a second
    // pair, 36. The offsets below follow from this, so the three vertex structures must keep
    // exactly this order and size.
    const GLsizei stride = layout == kLayout3D ? 24 : layout == kLayoutFat ? 36 : 28;
    const auto offset = [](uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); };
    glEnableVertexAttribArray(gl::kAttribPosition);
    glEnableVertexAttribArray(gl::kAttribColour);
    glEnableVertexAttribArray(gl::kAttribTexCoord0);
    if (layout == kLayout3D) {
        glVertexAttribPointer(gl::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, offset(0));
        // Colours are 0xAARRGGBB words, which lie in memory as blue, green, red, alpha on a
        // little-endian machine. GL_BGRA puts the channels right, and GL_TRUE maps 0 to 255 onto 0
        // to 1.
        glVertexAttribPointer(gl::kAttribColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(12));
        glVertexAttribPointer(gl::kAttribTexCoord0, 2, GL_FLOAT, GL_FALSE, stride, offset(16));
    } else {
        glVertexAttribPointer(gl::kAttribPosition, 4, GL_FLOAT, GL_FALSE, stride, offset(0));
        glVertexAttribPointer(gl::kAttribColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(16));
        glVertexAttribPointer(gl::kAttribTexCoord0, 2, GL_FLOAT, GL_FALSE, stride, offset(20));
    }
    if (layout == kLayoutFat) {
        glEnableVertexAttribArray(gl::kAttribTexCoord1);
        glVertexAttribPointer(gl::kAttribTexCoord1, 2, GL_FLOAT, GL_FALSE, stride, offset(28));
    } else {
        glDisableVertexAttribArray(gl::kAttribTexCoord1);
        // A disabled attribute reads this constant, so layouts without a second pair get (0, 0)
        // and no leftovers of a fat draw.
        glVertexAttrib2f(gl::kAttribTexCoord1, 0.0f, 0.0f);
    }
    // A bound shader pass draws with its own program instead of the combiner.
    const float area[4] = {static_cast<float>(viewport_.x), static_cast<float>(viewport_.y),
                           static_cast<float>(std::max<uint32_t>(viewport_.width, 1)),
                           static_cast<float>(std::max<uint32_t>(viewport_.height, 1))};
    // Called last, so that its program replaces the one chosen above when a pass is bound. It gets
    // the same area, scale, depth and matrices, which places its vertices as the combiner would.
    gfx::gl::UsePixelProgram(transformed, area, scale, depth, transforms_[gfx::TRANSFORM_WORLD].m,
                             transforms_[gfx::TRANSFORM_VIEW].m, transforms_[gfx::TRANSFORM_PROJECTION].m,
                             o.appliedHasTexture[0] == 1);
    return true;
}

// Copies data into the vertex or index stream and returns the byte offset where it lies, or -1 if
// there is no device or the size exceeds 32 bits. Vertex callers pass the vertex size as
// alignment, because they divide the offset by it to get a whole vertex number.
int64_t GLGraphics::WriteStream(bool indices, const void* data, uint64_t bytes, uint32_t alignment)
{
    if (!Usable() || !objects_ || bytes > std::numeric_limits<uint32_t>::max()) return -1;
    std::unique_ptr<GLStreamBuffer>& stream = indices ? objects_->indexStream : objects_->vertexStream;
    if (!stream) {
        stream = std::make_unique<GLStreamBuffer>(indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER,
                                                  indices ? kIndexStreamBytes : kVertexStreamBytes);
    }
    return stream->Write(data, static_cast<uint32_t>(bytes), alignment);
}

// Counts and tracks the draw, then writes the vertices and draws them. The counters, the
// rectangles and the depth step run even when the device is unusable or the draw is too large, so
// the bookkeeping does not depend on the state of the device.
void GLGraphics::DrawVertex2D(const Vertex2D* vertices, uint32_t count, int32_t kind)
{
    if (count == 0 || !vertices) return;
    const float scale = DrawScale();
    CountDraw(gfx::PrimitiveCount(kind, count));
    TrackDirtyRect(vertices, count, scale);
    TrackStencilWrites(vertices, count, scale);
    if (Usable()) {
        glBindVertexArray(objects_->vao);
        const int64_t offset = count <= kMaxDrawElements
                                   ? WriteStream(false, vertices, uint64_t{sizeof(Vertex2D)} * count, sizeof(Vertex2D))
                                   : -1;
        if (offset >= 0 && PrepareDraw(kLayout2D, scale, depth_)) {
            gl::DrawScope draw;
            // The byte offset becomes the first vertex: with 28 bytes each, data at 280 starts at
            // vertex 10.
            glDrawArrays(PrimitiveMode(kind), static_cast<GLint>(offset / int64_t{sizeof(Vertex2D)}),
                         static_cast<GLsizei>(count));
        }
    }
    // Each 2D draw lies a little deeper than the one before. One hundred draws move the depth by
    // about 0.01, and BeginScene sets it back to 0.
    depth_ += 0.0001f;
}

void GLGraphics::DrawIndexVertex2D(const Vertex2D* vertices, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t indexCount, int32_t kind)
{
    if (vertexCount == 0 || indexCount == 0 || !vertices || !indices) return;
    const float scale = DrawScale();
    CountDraw(gfx::PrimitiveCount(kind, indexCount));
    TrackDirtyRect(vertices, vertexCount, scale);
    TrackStencilWrites(vertices, vertexCount, scale);
    if (Usable()) {
        // The binding of the index buffer is part of the vertex array, so the array has to be
        // bound before WriteStream touches the index stream.
        glBindVertexArray(objects_->vao);
        // A draw too large for either count is skipped whole, before anything is written.
        const bool fits = vertexCount <= kMaxDrawElements && indexCount <= kMaxDrawElements;
        const int64_t vertexOffset =
            fits ? WriteStream(false, vertices, uint64_t{sizeof(Vertex2D)} * vertexCount, sizeof(Vertex2D)) : -1;
        // Indices are written only if the vertices found a place; the 4-byte alignment holds for
        // 16-bit indices too.
        const int64_t indexOffset =
            vertexOffset >= 0 ? WriteStream(true, indices, uint64_t{sizeof(uint16_t)} * indexCount, 4) : -1;
        if (indexOffset >= 0 && PrepareDraw(kLayout2D, scale, depth_)) {
            gl::DrawScope draw;
            // The base vertex is added to each index, so the caller's indices keep counting from 0
            // wherever the vertices lie in the stream. With a base of 10, index 2 reads vertex 12.
            glDrawElementsBaseVertex(PrimitiveMode(kind), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset)),
                                     static_cast<GLint>(vertexOffset / int64_t{sizeof(Vertex2D)}));
        }
    }
    depth_ += 0.0001f;
}

// The shared end of the 3D and fat draws, which are not held to kMaxDrawElements. Without indices
// the vertices are drawn in their order. If either write fails the draw is dropped without a
// message here, and the depth passed on is 0.
void GLGraphics::DrawUnlimited(Layout layout, const void* vertices, uint32_t vertexSize, uint32_t vertexCount,
                              const uint16_t* indices, uint32_t indexCount, int32_t kind, float scale)
{
    if (!Usable()) return;
    glBindVertexArray(objects_->vao);
    const int64_t vertexOffset = WriteStream(false, vertices, uint64_t{vertexSize} * vertexCount, vertexSize);
    if (vertexOffset < 0) return;
    const GLint first = static_cast<GLint>(vertexOffset / vertexSize);
    int64_t indexOffset = 0;
    if (indices) {
        indexOffset = WriteStream(true, indices, uint64_t{sizeof(uint16_t)} * indexCount, 4);
        if (indexOffset < 0) return;
    }
    if (!PrepareDraw(layout, scale, 0.0f)) return;
    gl::DrawScope draw;
    if (indices) {
        glDrawElementsBaseVertex(PrimitiveMode(kind), static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(indexOffset)), first);
    } else {
        glDrawArrays(PrimitiveMode(kind), first, static_cast<GLsizei>(vertexCount));
    }
}

// Draws with two textures in one go. Stage 1 is set up for this call alone and disabled again
// afterwards, and stage 0 loses its texture, so a caller must set both anew before it draws
// textured geometry again.
void GLGraphics::DrawFatIndexVertex2D(const FatVertex2D* vertices, uint32_t vertexCount, const uint16_t* indices,
                                      uint32_t indexCount, int32_t kind)
{
    if (vertexCount == 0 || indexCount == 0 || !vertices || !indices) return;
    const float scale = DrawScale();
    CountDraw(gfx::PrimitiveCount(kind, indexCount));
    // The corners of these vertices are not added to the rectangle; the flag tells whoever reads
    // it that something was left out.
    if (dirtyTracking_) dirtyMissed_ = true;
    ForgetStencilUnlessKept();
    // Stage 1 lays its texture over the first stage's result by that result's alpha.
    stages_[1].colourOp = gl::kOpBlendCurrentAlpha;
    stages_[1].colourArg1 = gl::kArgCurrent;
    stages_[1].colourArg2 = gl::kArgTexture;
    stages_[1].alphaOp = gl::kOpSelectArg2;
    stages_[1].alphaArg1 = gl::kArgCurrent;
    stages_[1].alphaArg2 = gl::kArgTexture;
    // Stage 1 is written directly here, so its cached values say nothing any more; a later request
    // for one of them must get through.
    for (int32_t& value : texStageCache_[1]) value = kUnknownStageValue;
    if (objects_) objects_->combinerDirty = true;
    DrawUnlimited(kLayoutFat, vertices, sizeof(FatVertex2D), vertexCount, indices, indexCount, kind, scale);
    if (Usable()) gfx::gl::BindTexture(0, 0);
    boundImages_[0] = nullptr;
    stages_[1].colourOp = gl::kOpDisable;
    stages_[1].alphaOp = gl::kOpDisable;
    // The stage operations changed back after the draw, so the program chosen for it must not
    // serve the next one.
    if (objects_) objects_->combinerDirty = true;
}

// Positions still have to pass through the matrices, so where they land is not known here: the
// dirty rectangle is marked incomplete and the stencil content unknown instead of being tracked.
// The 2D depth counter is not moved.
void GLGraphics::DrawVertex3D(const Vertex3D* vertices, uint32_t count, int32_t kind)
{
    if (count == 0 || !vertices) return;
    const float scale = DrawScale();
    CountDraw(gfx::PrimitiveCount(kind, count));
    if (dirtyTracking_) dirtyMissed_ = true;
    ForgetStencilUnlessKept();
    DrawUnlimited(kLayout3D, vertices, sizeof(Vertex3D), count, nullptr, 0, kind, scale);
}

// As DrawVertex3D, with indices into the given vertices. The primitive count comes from the number
// of indices, since vertices can be shared: a quad of two listed triangles has 4 vertices and 6
// indices, and counts as 2.
void GLGraphics::DrawIndexVertex3D(const Vertex3D* vertices, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t indexCount, int32_t kind)
{
    if (vertexCount == 0 || indexCount == 0 || !vertices || !indices) return;
    const float scale = DrawScale();
    CountDraw(gfx::PrimitiveCount(kind, indexCount));
    if (dirtyTracking_) dirtyMissed_ = true;
    ForgetStencilUnlessKept();
    DrawUnlimited(kLayout3D, vertices, sizeof(Vertex3D), vertexCount, indices, indexCount, kind, scale);
}
