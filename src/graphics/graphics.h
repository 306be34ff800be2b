// The rendering interface of the whole engine. Every draw, texture, shader, screenshot and device
// query goes through the one process-wide Graphics object (Graphics::GetInstance). The class
// holds the state that does not depend on the graphics API and declares the operations that
// the OpenGL implementation (GLGraphics) provides; RecordingGraphics draws nothing and records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"

class Image;
class DynamicImage;
class TheoraStream;
class Shader;
class ImageCache;
class FontTexture;

// ---- Vertex layouts (byte-exact: they are uploaded as they stand) ------------------------------

// The one 2D vertex: x, y in back-buffer pixels (y down), z 0 (the draw fills in the depth),
// rhw 1, colour 0xAARRGGBB, texture coordinates.
struct Vertex2D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Vertex2D) == 28, "Vertex2D is uploaded as 28 bytes");

// A 2D vertex with two texture-coordinate pairs.
struct FatVertex2D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t color = 0xFFFFFFFFu;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
};
static_assert(sizeof(FatVertex2D) == 36, "FatVertex2D is uploaded as 36 bytes");

// A vertex in world space, transformed by the world, view and projection matrices.
struct Vertex3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t color = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(Vertex3D) == 24, "Vertex3D is uploaded as 24 bytes");

namespace gfx {

// Vertex format codes, kept so that buffers and logs name a layout the way data always has.
inline constexpr int32_t kFormatVertex2D = 0x144;    // 324: 2D position, colour, one UV pair
inline constexpr int32_t kFormatFatVertex2D = 0x244; // 580: 2D position, colour, two UV pairs
inline constexpr int32_t kFormatVertex3D = 0x142;    // 322: 3D position, colour, one UV pair

// The primitive kind argument of every draw; any value other than 0..5 draws a triangle list.
enum PrimitiveKind : int32_t {
    PRIM_POINTLIST = 0,
    PRIM_LINELIST = 1,
    PRIM_LINESTRIP = 2,
    PRIM_TRIANGLELIST = 3,
    PRIM_TRIANGLESTRIP = 4,
    PRIM_TRIANGLEFAN = 5,
};

// The kind the value stands for (unknown values become a triangle list).
PrimitiveKind NormalizePrimitiveKind(int32_t kind);
// Primitives drawn from n vertices (or indices) of the kind; 0 where n is too small.
uint32_t PrimitiveCount(int32_t kind, uint32_t n);

// Render-mode kinds of Graphics::SetRenderMode; values outside 0..11 are ignored.
enum RenderModeKind : int32_t {
    RM_ALPHABLEND = 0,   // 0 off, 1 on
    RM_ALPHATEST = 1,    // 0 off, 1 on
    RM_ALPHAREF = 2,     // 0..255
    RM_LIGHTING = 3,     // no meaning without fixed-function lighting; cached only
    RM_ZWRITE = 4,       // 0 off, 1 on
    RM_ZENABLE = 5,      // 0 off, 1 on
    RM_SRCBLEND = 6,     // a BlendFactor
    RM_DESTBLEND = 7,    // a BlendFactor
    RM_CULLMODE = 8,     // CULL_CW, CULL_NONE, anything else CULL_CCW
    RM_ALPHAFUNC = 9,    // a CompareFunc
    RM_COLORWRITE = 10,  // bits: red 1, green 2, blue 4, alpha 8
    RM_TEXTUREFACTOR = 11, // 0xAARRGGBB constant of the combiner
};
inline constexpr int32_t kRenderModeCount = 12;

// Blend factor values; any other value means source alpha.
enum BlendFactor : int32_t {
    BLEND_ONE = 3,
    BLEND_ZERO = 4,
    BLEND_SRCCOLOR = 5,
    BLEND_INVSRCCOLOR = 6,
    BLEND_SRCALPHA = 7,
    BLEND_INVSRCALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_DESTALPHA = 11,
    BLEND_INVDESTALPHA = 12,
};

// Cull-mode values (front faces are clockwise on the screen).
enum CullMode : int32_t {
    CULL_CW = 0,   // cull clockwise triangles
    CULL_CCW = 1,  // any value but 0 and 2
    CULL_NONE = 2,
};

// Alpha-test compare functions (the values data and callers pass for RM_ALPHAFUNC).
enum CompareFunc : int32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

// Texture-stage states of Graphics::SetTexStage (stages 0 and 1).
enum TexStageState : int32_t {
    TSS_COLORARG1 = 0,
    TSS_COLORARG2 = 1,
    TSS_ALPHAARG1 = 2,
    TSS_ALPHAARG2 = 3,
    TSS_COLOROP = 4,
    TSS_ALPHAOP = 5,
    TSS_MIPFILTER = 6,
};
inline constexpr int32_t kTexStageStateCount = 7;
inline constexpr int32_t kTexStageCount = 2;

// Texture-stage values: operations (0..6) and arguments (7..12). Any value not listed, 2 among
// them, means modulate.
enum TexStageValue : int32_t {
    TOP_MODULATE = 0,
    TOP_ADD = 1,
    TOP_SELECTARG1 = 3,
    TOP_SELECTARG2 = 4,
    TOP_DOTPRODUCT3 = 5,
    TOP_DISABLE = 6,
    TA_DIFFUSE = 7,
    TA_CURRENT = 8,
    TA_TEXTURE = 9,
    TA_TFACTOR = 10,
    TA_TEXTURE_ALT = 11, // same as TA_TEXTURE
    TA_DIFFUSE_ALT = 12, // same as TA_DIFFUSE
};

// Stencil compare functions of Graphics::EnableStencil; other values mean never.
enum StencilFunc : int32_t {
    STENCIL_NEVER = 0,
    STENCIL_ALWAYS = 1,
    STENCIL_LESS = 2,
    STENCIL_EQUAL = 3,
    STENCIL_GREATER = 4,
    STENCIL_GREATEREQUAL = 5,
};

// Stencil operations; other values mean keep.
enum StencilOp : int32_t {
    STENCILOP_KEEP = 0,
    STENCILOP_ZERO = 1,
    STENCILOP_REPLACE = 2,
    STENCILOP_INCRSAT = 3,
    STENCILOP_DECRSAT = 4,
};

// Transform kinds of SetTransform: 3 + n is texture transform n (0..7); any other kind is the
// view transform.
enum TransformKind : int32_t {
    TRANSFORM_WORLD = 0,
    TRANSFORM_VIEW = 1,
    TRANSFORM_PROJECTION = 2,
    TRANSFORM_TEXTURE0 = 3,
    TRANSFORM_TEXTURE7 = 10,
};

// The area a frame draws into, in back-buffer pixels, with its depth range.
struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

} // namespace gfx

// ---- Screenshot request -------------------------------------------------------------------------

// One pending screenshot: made by Graphics::RequestScreenshot, served and deleted by the
// implementation at the end of the next scene, whether the capture works or not.
struct ScreenshotRequest {
    using Callback = void (*)(ScreenshotRequest* request);

    static constexpr int32_t kKeepPixels = 2; // hand the pixels to the callback, write no file
    static constexpr int32_t kHalfSize = 4;   // half width and half height
    static constexpr int32_t kJpeg = 8;       // JPEG file, otherwise PNG

    std::string name;            // target path without extension
    std::string path;            // name plus ".png" or ".jpg", filled when served
    int32_t flags = 0;
    Callback callback = nullptr; // called after the request was served
    int32_t userValue = 0;       // passed through for the callback
    int32_t width = 0;           // size of the captured picture
    int32_t height = 0;
    int32_t formatOrPixelSize = 0; // back-buffer format; bytes per pixel with kKeepPixels
    std::vector<uint8_t> pixels; // rows top to bottom, only with kKeepPixels; freed with the request
    int32_t byteSize = 0;        // row pitch x height, only with kKeepPixels
};

// ---- What the Graphics object needs of its render-target image pool -----------------------------

// The pool of render-target images lent out through gfx::GetImageCache. The pool class of the
// render-target cache implements this; Graphics owns the one pool.
class ImageCachePoolBase {
public:
    virtual ~ImageCachePoolBase() = default;
    virtual ImageCache* Get(int32_t width, int32_t height, int32_t bitsPerPixel, const char* sourceFile,
                            const char* function, int32_t line) = 0;
    virtual void Release(ImageCache* target) = 0;
    virtual void Reserve(int32_t count, int32_t width, int32_t height, int32_t bitsPerPixel) = 0;
    virtual void GetStats(int32_t& usedCount, int32_t& freeCount, int32_t& usedMemory, int32_t& freeMemory) = 0;
    // Deletes every target waiting in the free list.
    virtual void DeleteFree() = 0;
    // Deletes the used targets, then the free ones.
    virtual void DeleteAll() = 0;
    // Device loss: targets give up their device objects but stay in the pool.
    virtual void ReleaseDeviceObjects(bool skipUsed, bool freeBackups) = 0;
};

// ---- The interface -------------------------------------------------------------------------------

class Graphics {
public:
    // Capability and configuration flags; who sets which is noted beside it.
    struct Flags {
        bool squareTexturesOnly = false;       // adapter survey
        bool display16Bit = false;             // adapter survey
        bool osMajorVersion6 = false;          // adapter survey
        bool softwareVertexProcessing = false; // device creation
        bool renderTargetsDisabled = false;    // adapter survey, "DisableRenderTargets"
        bool verticalSync = false;             // window handler option, failed resets
        bool windows7OrLater = false;          // adapter survey
        bool noGammaCalibration = false;       // adapter survey
        bool lowTextureMemory = false;         // device creation
        bool highResDisallowed = false;        // window handler's orientation update
    };

    // Graphics class: what the hardware can do.
    static constexpr int32_t kClassNoHardwareTransform = 0;
    static constexpr int32_t kClassNoPixelShaders = 1;
    static constexpr int32_t kClassPixelShaders = 3;

    // Scale class: how the display scale compares with 1.
    static constexpr int32_t kScaleExact = 0;
    static constexpr int32_t kScaleBelow = 1;
    static constexpr int32_t kScaleAbove = 2;

    Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // ---- Virtual operations ----
    // Frees the pending screenshot and the stream list (the streams themselves are not owned).
    virtual ~Graphics();
    // Creates the API object and reads the capabilities.
    virtual bool Init() = 0;
    // Creates the device for the window; the last flag is not used (callers pass false).
    virtual bool InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool unused) = 0;
    // Registers the image file loaders with the resource manager.
    virtual void RegisterImageFormats() = 0;
    // The native device object, or null.
    virtual void* GetDevice() { return nullptr; }
    virtual void* GetNativeExtra() { return nullptr; }
    virtual void GetBestWideScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer) = 0;
    virtual void GetBest43ScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer) = 0;
    // Releases the buffers, the device and the API object.
    virtual bool ShutdownDevice() = 0;
    // Releases the screen-copy targets and the device.
    virtual bool ReleaseRenderTargets() = 0;
    // Stores the back-buffer size and passes it to the 2D layer (gfx::SetScreenSize).
    virtual bool SetScreenSize(uint32_t width, uint32_t height);
    // Resets or recreates the device for a new size or mode.
    virtual bool ResetWindow(uint32_t width, uint32_t height, bool fullscreen) = 0;
    virtual bool IsDeviceReady() { return IsDeviceUsable(); }
    virtual void SetWindowPosition(int32_t x, int32_t y);
    virtual bool BeginScene() = 0;
    // Whether a scene is open; a frame drawn outside the main loop keeps and restores it.
    virtual bool GetSceneFlag() const { return false; }
    virtual void SetSceneFlag(bool /*inScene*/) {}
    // Draws the screen margins, closes the scene and serves a pending screenshot.
    virtual void EndScene() = 0;
    virtual void Clear(uint32_t color, float depth, uint32_t stencil, bool clearTarget, bool clearDepth,
                       bool clearStencil) = 0;
    virtual bool Present() = 0;
    // A new clone of the shader package of that name, owned by the caller; null when none.
    virtual Shader* GetShaderPackage(const std::string& name) { return nullptr; }
    // Called by the application's graphics start-up while a reload is under way.
    virtual void ApplyStartupOption() {}
    virtual void CompileShaders() {}
    virtual void ReleaseShaders() {}
    // Both default font packages ("DefaultFontOutline", "DefaultFontFill") are present.
    virtual bool HasDefaultFontShaders() { return fontOutlineShader_ != nullptr && fontFillShader_ != nullptr; }
    // Starts tracking the area that 2D drawing covers.
    virtual void BeginDirtyRect() {}
    // Stops tracking and reports the area; the base leaves both corners untouched.
    virtual void EndDirtyRect(math::Vec2& minCorner, math::Vec2& maxCorner) {}
    virtual Shader* GetBaseShaderPackage() { return baseShader_; }
    virtual Shader* GetFontOutlineShader() { return fontOutlineShader_; }
    virtual Shader* GetFontFillShader() { return fontFillShader_; }
    // Passes the shader parameters to the shader currently applied.
    virtual void ApplyShaderParams() {}
    // Stores the size in pixels of the image on texture stage 0, for the current shader.
    virtual void SetShaderParams(float width, float height);
    virtual void ResetRenderStates() = 0;
    virtual void SetDefaultTextureStages() = 0;
    // stage 0 or 1, a gfx::TexStageState, a gfx::TexStageValue.
    virtual void SetTexStage(int32_t stage, int32_t state, int32_t value) = 0;
    // kind a gfx::RenderModeKind; repeated values are filtered by a cache.
    virtual void SetRenderMode(int32_t kind, int32_t value) = 0;
    // Binds the image to the stage, or no texture for null.
    virtual void SetTexture(int32_t stage, Image* image) = 0;
    virtual void SetTextureWrap(int32_t sampler, bool wrapU, bool wrapV) = 0;
    // kind a gfx::TransformKind.
    virtual void SetTransform(int32_t kind, const math::Matrix4& matrix) = 0;
    virtual void SetViewport(const gfx::Viewport& viewport) = 0;
    // The draws never change the caller's arrays: the display scale and the depth of vertices
    // whose z is 0 are applied on the way to the card. kind is a gfx::PrimitiveKind.
    virtual void DrawVertex2D(const Vertex2D* vertices, uint32_t count, int32_t kind) = 0;
    virtual void DrawIndexVertex2D(const Vertex2D* vertices, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t indexCount, int32_t kind) = 0;
    virtual void DrawFatIndexVertex2D(const FatVertex2D* vertices, uint32_t vertexCount, const uint16_t* indices,
                                      uint32_t indexCount, int32_t kind) = 0;
    virtual void DrawVertex3D(const Vertex3D* vertices, uint32_t count, int32_t kind) = 0;
    virtual void DrawIndexVertex3D(const Vertex3D* vertices, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t indexCount, int32_t kind) = 0;
    // func a gfx::StencilFunc; the three operations gfx::StencilOp values.
    virtual void EnableStencil(int32_t func, uint32_t reference, uint32_t writeMask, int32_t failOp, int32_t passOp,
                               int32_t depthFailOp) = 0;
    virtual void DisableStencil() = 0;
    // Adapter and driver text.
    virtual std::string GetGraphicsInfo() { return "Unknown Graphics Info"; }
    // Operating system, memory and processor text.
    virtual std::string GetSystemInfo() { return "Unknown System Info"; }
    // Available texture memory, in bytes or in megabytes; false when it is not known.
    virtual bool GetTextureMemory(uint64_t& amount, bool megabytes) { return false; }
    // The render-target pool deletes its idle targets.
    virtual void MaintainImageCaches();
    virtual bool IsDeviceUsable() { return true; }
    virtual bool IsHighResAllowed() { return false; }
    // Inside a scene, or rendering into a render-target image.
    virtual bool IsDrawing() { return true; }
    // The caller owns every image, font and stream made below.
    virtual Image* LoadImageFromFile(const std::string& path) = 0;
    virtual Image* CreateImageFromMemory(const uint8_t* bytes, uint32_t size) = 0;
    // format: bits per pixel (16, 24 or 32).
    virtual DynamicImage* CreateDynamicImage(uint32_t width, uint32_t height, int32_t format) = 0;
    // The glyph texture of a new FreeType font of that name, owned by the caller.
    virtual FontTexture* CreateFreetypeFont(const std::string& fontName) = 0;
    virtual TheoraStream* CreateTheoraImage(const std::string& fileName) = 0;
    virtual bool AreRenderTargetsEnabled() { return !flags_.renderTargetsDisabled; }
    // Render targets off for the rest of the run ("DisableRenderTargets"): the pool goes as it
    // does for an adapter that cannot use them, so gfx::GetImageCache lends none from now on.
    // Called at start-up, before anything holds a target.
    void DisableRenderTargets();
    virtual int32_t GetTextureBindsPerFrame() { return 0; }
    // Lost, recreation pending, initialising or resetting.
    virtual bool IsDeviceBusy() { return false; }
    virtual bool NeedsRecreate() { return false; }
    virtual bool IsInitializingWindow() { return false; }
    virtual bool IsResetting() { return false; }
    // One filtering flag shared by all samplers; the base only stores it for sampler 0.
    virtual void SetFiltering(bool linear, int32_t sampler);
    // Stores the filtering flag without touching the device.
    virtual void SetFilteringCache(bool linear);
    // Device loss: render targets, hit masks and dynamic images give up their device data.
    virtual void ReleaseDeviceResources();
    virtual void ReservedHook() {}
    // Source alpha over inverse source alpha.
    virtual void SetDefaultBlend();
    // Stores each channel clamped to 0..1 (0.5 is neutral).
    virtual void SetGamma(float red, float green, float blue);
    virtual bool IsFullscreen() { return false; }
    // The shader package of that name (not a clone), or null.
    virtual Shader* FindShader(const std::string& name) { return nullptr; }

    // ---- The process-wide object ----
    // Creates the GL implementation when no object exists, then registers the image loaders.
    static Graphics* Create();
    // Installs the given object when none exists (tests install a RecordingGraphics); the
    // object is dropped when one already exists. Registers the image loaders.
    static Graphics* Create(std::unique_ptr<Graphics> object);
    // The object, or null before creation and after destruction.
    static Graphics* GetInstance();
    // Deletes the object.
    static void Destroy();
    // Application shut-down: the video manager, the render-target pool, the device, the object.
    static void ShutdownStreams();

    // ---- Shared state ----
    // Letterbox margins of the 2D output, in pixels; the implementation copies them into the
    // 2D layer's offsets at every scene start.
    void SetPixelOffsets(int32_t x, int32_t y);
    void GetPixelOffsets(int32_t& x, int32_t& y) const;

    // Video streams register themselves on construction and leave on destruction.
    void RegisterStream(TheoraStream* stream);
    void UnregisterStream(TheoraStream* stream);
    const std::vector<TheoraStream*>& GetStreams() const { return streams_; }
    // Registered streams that have a video clip now.
    int32_t CountActiveStreams() const;

    // Replaces any older pending request. A name holding "." is lower-cased and cut before its
    // last "."; the request stays owned by this object.
    ScreenshotRequest* RequestScreenshot(const std::string& name, int32_t flags, ScreenshotRequest::Callback callback,
                                         int32_t userValue);
    ScreenshotRequest* GetPendingScreenshot() const { return pendingScreenshot_.get(); }
    // Hands the pending request to the implementation that serves it.
    std::unique_ptr<ScreenshotRequest> TakePendingScreenshot() { return std::move(pendingScreenshot_); }

    // On: alpha test off, source alpha plus one. Off: the default blend.
    void SetAdditiveBlend(bool on);
    // Scale class from the display scale.
    void UpdateScaleClass();
    // Opaque black bars over the letterbox margins, from the 2D layer's pixel offsets.
    void DrawScreenMargins();

    uint32_t GetScreenWidth() const { return screenWidth_; }
    uint32_t GetScreenHeight() const { return screenHeight_; }
    int32_t GetWindowX() const { return windowX_; }
    int32_t GetWindowY() const { return windowY_; }
    float GetDisplayScale() const { return displayScale_; }
    // Kept within 0.1 .. 2.0 (the implementation computes it from the requested size).
    void SetDisplayScale(float scale);
    int32_t GetMaxTextureWidth() const { return maxTextureWidth_; }
    int32_t GetMaxTextureHeight() const { return maxTextureHeight_; }
    void SetMaxTextureSize(int32_t width, int32_t height) { maxTextureWidth_ = width; maxTextureHeight_ = height; }
    // The last texture filtering applied: true linear, false point.
    bool GetFiltering() const { return filtering_ != 0; }
    int32_t GetGraphicsClass() const { return graphicsClass_; }
    void SetGraphicsClass(int32_t value) { graphicsClass_ = value; }
    int32_t GetScaleClass() const { return scaleClass_; }
    float GetGammaRed() const { return gammaRed_; }
    float GetGammaGreen() const { return gammaGreen_; }
    float GetGammaBlue() const { return gammaBlue_; }
    Flags& GetFlags() { return flags_; }
    const Flags& GetFlags() const { return flags_; }
    float GetShaderParamWidth() const { return shaderParams_[0]; }
    float GetShaderParamHeight() const { return shaderParams_[1]; }

    // Per-scene statistics: every draw adds its primitives and one call; zeroed at scene start.
    uint32_t GetPrimitivesThisScene() const { return primitivesThisScene_; }
    uint32_t GetDrawCallsThisScene() const { return drawCallsThisScene_; }
    void CountDraw(uint32_t primitives) { primitivesThisScene_ += primitives; ++drawCallsThisScene_; }
    void ResetSceneCounters() { primitivesThisScene_ = 0; drawCallsThisScene_ = 0; }

    // The render-target pool (owned; null when render targets are unusable).
    ImageCachePoolBase* GetImageCachePool() const { return imageCachePool_.get(); }
    void SetImageCachePool(std::unique_ptr<ImageCachePoolBase> pool) { imageCachePool_ = std::move(pool); }
    void DeleteImageCachePool() { imageCachePool_.reset(); }

protected:
    // Kept by the implementation's shader compilation.
    void SetFontShaders(Shader* outline, Shader* fill) { fontOutlineShader_ = outline; fontFillShader_ = fill; }
    void SetBaseShader(Shader* shader) { baseShader_ = shader; }

    std::vector<TheoraStream*> streams_;
    std::unique_ptr<ImageCachePoolBase> imageCachePool_;
    uint32_t screenWidth_ = 0;
    uint32_t screenHeight_ = 0;
    int32_t windowX_ = -1; // -1: centre the window
    int32_t windowY_ = -1;
    float displayScale_ = 1.0f;
    int32_t maxTextureWidth_ = -1; // -1 until the device reports it
    int32_t maxTextureHeight_ = -1;
    uint8_t filtering_ = 0;
    int32_t pixelOffsetX_ = 0;
    int32_t pixelOffsetY_ = 0;
    uint32_t primitivesThisScene_ = 0;
    uint32_t drawCallsThisScene_ = 0;
    std::unique_ptr<ScreenshotRequest> pendingScreenshot_;
    int32_t graphicsClass_ = kClassPixelShaders;
    int32_t scaleClass_ = kScaleExact;
    float gammaRed_ = 0.5f;
    float gammaGreen_ = 0.5f;
    float gammaBlue_ = 0.5f;
    Flags flags_;
    float shaderParams_[2] = {0.0f, 0.0f};
    Shader* baseShader_ = nullptr;
    Shader* fontOutlineShader_ = nullptr;
    Shader* fontFillShader_ = nullptr;
};

namespace gfx {

// A render-target image from the Graphics object's pool; null without Graphics or without a pool.
ImageCache* GetImageCache(int32_t width, int32_t height, int32_t bitsPerPixel, const char* sourceFile,
                          const char* function, int32_t line);
// Returns a render-target image to the pool; nothing happens without a pool.
void ReleaseImageCache(ImageCache* image);
// The pool's counts and memory figures; all 0 without a pool.
void GetImageCacheStats(int32_t& usedCount, int32_t& freeCount, int32_t& usedMemory, int32_t& freeMemory);

} // namespace gfx
