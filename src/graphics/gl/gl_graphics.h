// GLGraphics: the OpenGL 3.3 core implementation of Graphics over an SDL window.
//
// The device is the GL context with the objects this class makes for it: the scene target (an
// off-screen framebuffer of the back-buffer size that every frame is drawn into, rows top
// first), the two screen copies, the combiner programs (the general one and those specialised
// for a stage state, see gl_combiner.h) and the streaming vertex and index buffers. Present
// copies the scene into the first screen copy when the frame asked for it, then puts it on the
// window: one blit when nothing changes on the way, else a final pass that scales it and applies
// the gamma ramp (fullscreen only).
//
// A GL context is not lost on a desktop, but the reset and recreate machinery is kept: the
// device-status hooks below make the context look lost, refuse resets or creations, so that
// callers' recovery paths run in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "platform/window_resolution.h"

struct SDL_Window;
class WindowHandler;

namespace gfx {

// What the device asks of the application above it. The application installs one with
// GLGraphics::SetHost; without one these neutral answers stand.
class GraphicsHost {
public:
    virtual ~GraphicsHost() = default;
    virtual void RefreshPixelOffsets(bool fullscreen) {}
    // After every successful reset.
    virtual void OnDeviceReset() {}
    // A start-up warning (3: low hardware).
    virtual void AddWarning(int32_t code) {}
    // 0: no minimum.
    virtual int32_t GetMinCpuSpeed() { return 0; }
    virtual int32_t GetConfigInt(const std::string& key, int32_t def) { return def; }
};

// The process-wide flag of the render-target images: raised from the start to the end of
// rendering into one. The display scale is then limited to 1.
void SetRenderingToImageCache(bool on);
bool IsRenderingToImageCache();

namespace gl {

class CombinerCache;
struct CombinerProgram;

// Binds a GL 2D texture (0: none) to a texture stage (0..7) and records it: the combiner
// samples only stages that hold a texture and reads opaque white from an empty one, and uses the
// sampler's mip filter only on a texture that has mip levels. Graphics::SetTexture also reads
// back whatever an image's own Bind left on the stage.
void BindTexture(int32_t stage, uint32_t texture, bool mipmapped = false);
// The texture recorded for the stage (0: none).
uint32_t GetBoundTexture(int32_t stage);
// The framebuffer the frame is drawn into; render targets bind it again when they finish.
uint32_t GetSceneFramebuffer();
void BindSceneFramebuffer();
// For tests that check no pixels: while set, draws and clears into the scene and its copy to the
// window are skipped (a software rasteriser spends most of a frame there); everything else, render
// targets included, runs as always. Off unless a test sets it.
void SetSceneDrawsSkipped(bool skipped);
bool SceneDrawsSkipped();

// The target work of the device since the process started (benchmarks read the difference over a
// frame): each switch of the draw target makes a software rasteriser finish the work queued for
// the old one, and each full clear writes every pixel of the target.
struct TargetWork {
    uint64_t switches = 0;
    uint64_t fullClears = 0;
    uint64_t areaClears = 0;
    // The scene's stencil: cleared whole, and cleared over the rectangle stencil-writing draws
    // reached since it was last cleared (the rest holds the value asked for already).
    uint64_t stencilClears = 0;
    uint64_t stencilAreaClears = 0;
    // Multi-pass runs over one picture: drawn from a kept result, and run to keep one.
    uint64_t keptDraws = 0;
    uint64_t keptFills = 0;
};
TargetWork& GetTargetWork();
// Binds a framebuffer as the draw target (GL_DRAW_FRAMEBUFFER), counted as a switch.
void BindDrawTarget(uint32_t framebuffer);

// The last GL error as text ("no error" when there is none); clears the error queue.
std::string GetErrorText();

} // namespace gl
} // namespace gfx

// The resolution chooser of the device: modes are compared after scaling the requested size to
// their height, and portrait modes count only when both sides exceed 1023.
class GLWindowResolution : public WindowResolution {
public:
    using WindowResolution::WindowResolution;
    bool ScalesToFit() override { return true; }
    bool IsModeAllowed(uint32_t width, uint32_t height) override
    {
        return width >= height || (width > 1023 && height > 1023);
    }
};

class GLGraphics : public Graphics {
public:
    // A display mode as the survey lists it.
    struct DisplayMode {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t refreshRate = 0; // hertz, 0 unknown
        uint32_t format = 0;      // SDL pixel format
        uint32_t bits = 32;
    };

    // What a device check, reset or creation answers.
    enum DeviceStatus : int32_t {
        kDeviceOk = 0,
        kDeviceLost = 1,     // cannot be reset now
        kDeviceNotReset = 2, // can be reset now
        kDeviceError = 3,    // any other failure
    };

    // Made-up device trouble for tests. Counts are used up one per call.
    struct DeviceFaults {
        // The answer of every device check until a reset succeeds (kDeviceOk: healthy).
        DeviceStatus status = kDeviceOk;
        int32_t failResets = 0;
        DeviceStatus resetFailure = kDeviceNotReset;
        int32_t failCreates = 0;
        int32_t failBeginScenes = 0;
        int32_t failPresents = 0;
    };

    // Vertex processing the device was made with.
    static constexpr int32_t kVertexHardware = 0;
    static constexpr int32_t kVertexSoftware = 1;
    static constexpr int32_t kVertexMixed = 2;

    // The most vertices, and the most indices, one 2D draw may have; a larger draw draws
    // nothing (16-bit indices address no more).
    static constexpr uint32_t kMaxDrawElements = 65535;
    // The stream buffers' starting sizes: many frames of small draws, and any one draw.
    static constexpr uint32_t kVertexStreamBytes = 4u << 20;
    static constexpr uint32_t kIndexStreamBytes = 1u << 20;

    // The 256-entry gamma ramp of one channel (0.5: identity 256 x i).
    static void BuildGammaRamp(float gamma, uint16_t ramp[256]);
    // The display scale for a back-buffer height over the screen height.
    static float ComputeDisplayScale(uint32_t width, uint32_t height, uint32_t screenHeight);
    // The fullscreen refresh rate for a size among the modes (60 when offered, else the highest).
    static uint32_t ChooseRefreshRate(const std::vector<DisplayMode>& modes, uint32_t width, uint32_t height,
                                      bool sixteenBit);
    // Whether texture memory in megabytes counts as low (1..255).
    static bool IsLowTextureMemory(uint64_t megabytes) { return megabytes >= 1 && megabytes <= 255; }

    GLGraphics();
    ~GLGraphics() override;

    // ---- Wiring ----
    // The window handler whose window is drawn into (null: WindowHandler::GetInstance()).
    void SetWindowHandler(WindowHandler* handler) { windowHandler_ = handler; }
    // The window itself; without one it is taken from an SDL window handler.
    void SetWindow(SDL_Window* window) { window_ = window; }
    SDL_Window* GetWindow() const;
    // Null puts the neutral answers back.
    void SetHost(gfx::GraphicsHost* host) { host_ = host ? host : &defaultHost_; }

    // ---- Graphics ----
    bool Init() override;
    bool InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool unused) override;
    void RegisterImageFormats() override;
    void* GetDevice() override;
    void GetBestWideScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer) override;
    void GetBest43ScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer) override;
    bool ShutdownDevice() override;
    bool ReleaseRenderTargets() override;
    bool ResetWindow(uint32_t width, uint32_t height, bool fullscreen) override;
    bool IsDeviceReady() override;
    bool BeginScene() override;
    void EndScene() override;
    void Clear(uint32_t color, float depth, uint32_t stencil, bool clearTarget, bool clearDepth,
               bool clearStencil) override;
    bool Present() override;
    Shader* GetShaderPackage(const std::string& name) override;
    void CompileShaders() override;
    void ReleaseShaders() override;
    void BeginDirtyRect() override;
    void EndDirtyRect(math::Vec2& minCorner, math::Vec2& maxCorner) override;
    void ApplyShaderParams() override;
    void SetShaderParams(float width, float height) override;
    void ResetRenderStates() override;
    void SetDefaultTextureStages() override;
    void SetTexStage(int32_t stage, int32_t state, int32_t value) override;
    void SetRenderMode(int32_t kind, int32_t value) override;
    void SetTexture(int32_t stage, Image* image) override;
    void SetTextureWrap(int32_t sampler, bool wrapU, bool wrapV) override;
    void SetTransform(int32_t kind, const math::Matrix4& matrix) override;
    void SetViewport(const gfx::Viewport& viewport) override;
    void DrawVertex2D(const Vertex2D* vertices, uint32_t count, int32_t kind) override;
    void DrawIndexVertex2D(const Vertex2D* vertices, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount, int32_t kind) override;
    void DrawFatIndexVertex2D(const FatVertex2D* vertices, uint32_t vertexCount, const uint16_t* indices,
                              uint32_t indexCount, int32_t kind) override;
    void DrawVertex3D(const Vertex3D* vertices, uint32_t count, int32_t kind) override;
    void DrawIndexVertex3D(const Vertex3D* vertices, uint32_t vertexCount, const uint16_t* indices,
                           uint32_t indexCount, int32_t kind) override;
    void EnableStencil(int32_t func, uint32_t reference, uint32_t writeMask, int32_t failOp, int32_t passOp,
                       int32_t depthFailOp) override;
    void DisableStencil() override;
    std::string GetGraphicsInfo() override { return graphicsInfo_; }
    std::string GetSystemInfo() override { return systemInfo_; }
    bool GetTextureMemory(uint64_t& amount, bool megabytes) override;
    bool IsDeviceUsable() override { return !IsDeviceBusy(); }
    bool IsHighResAllowed() override;
    bool IsDrawing() override;
    Image* LoadImageFromFile(const std::string& path) override;
    Image* CreateImageFromMemory(const uint8_t* bytes, uint32_t size) override;
    DynamicImage* CreateDynamicImage(uint32_t width, uint32_t height, int32_t format) override;
    FontTexture* CreateFreetypeFont(const std::string& fontName) override;
    TheoraStream* CreateTheoraImage(const std::string& fileName) override;
    int32_t GetTextureBindsPerFrame() override;
    bool IsDeviceBusy() override { return lost_ || recreatePending_ || initialising_ || resetting_; }
    bool NeedsRecreate() override { return recreatePending_; }
    bool IsInitializingWindow() override { return initialising_; }
    bool IsResetting() override { return resetting_; }
    void SetFiltering(bool linear, int32_t sampler) override;
    void ReleaseDeviceResources() override;
    void SetGamma(float red, float green, float blue) override;
    bool IsFullscreen() override { return !windowed_; }
    Shader* FindShader(const std::string& name) override;

    // ---- Device ----
    // Render-to-texture is usable: not busy, and windowed or focused and not minimised.
    bool CanRenderToTexture();
    // Marks the device for a reset (the next device check fails until a reset succeeds).
    void MarkForReset();
    bool HasDevice() const { return deviceReady_; }
    bool IsLost() const { return lost_; }
    bool IsLostForGood() const { return lostForGood_; }
    bool IsInScene() const { return inScene_; }
    bool GetSceneFlag() const override { return inScene_; }
    void SetSceneFlag(bool inScene) override { inScene_ = inScene; }
    int32_t GetVertexProcessing() const { return vertexProcessing_; }
    uint32_t GetRequestedWidth() const { return requestedWidth_; }
    uint32_t GetRequestedHeight() const { return requestedHeight_; }
    // The back buffer (scene target) size.
    uint32_t GetBackBufferWidth() const { return backBufferWidth_; }
    uint32_t GetBackBufferHeight() const { return backBufferHeight_; }
    // The screen copy filled at every Present, and its partner (0 when none).
    uint32_t GetScreenCopyTexture(int32_t index) const;
    // The back buffer's pixels as RGBA bytes, rows top first; false without a device.
    bool ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint8_t>& rgba);
    // Puts the scene on the window; Present runs it before the swap. When the window has the
    // scene's size and no gamma ramp applies, one framebuffer blit does it; otherwise a final
    // pass scales the scene to fit (centred, the rest black) through the gamma ramp.
    void DrawFinalPass();
    enum PresentPath : int32_t { kPresentNone, kPresentBlit, kPresentPass };
    PresentPath GetLastPresentPath() const { return lastPresentPath_; }
    // The frame being drawn wants the scene copied into the first screen copy at Present (its
    // users, multi-pass shaders, screenshots ask); other frames skip the copy. The request ends
    // with the next Present.
    void RequestScreenCopy() { screenCopyRequested_ = true; }
    bool IsScreenCopyRequested() const { return screenCopyRequested_; }
    // Raised each time Present copies the scene into the first screen copy.
    uint64_t GetScreenCopiesMade() const { return screenCopiesMade_; }
    // Makes a pixel rectangle of the bound target's colour transparent black (corners from the
    // top left, the second one past the last pixel), whatever the write masks say.
    void ClearColourArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Whether something reached the target while the dirty rectangle was tracked that the
    // rectangle does not account for: a colour clear, a two-texture or 3D draw.
    bool DirtyRectMissedDraws() const { return dirtyMissed_; }
    // The depth the next 2D draw gives vertices whose z is 0.
    float GetDepth() const { return depth_; }
    // The sleep after failed device calls; tests pass one that does not sleep.
    void SetSleepFunction(std::function<void(uint32_t milliseconds)> sleep) { sleep_ = std::move(sleep); }
    DeviceFaults& GetDeviceFaults() { return faults_; }
    // Whether device creation tries hardware transform first (the survey decides; tests set it).
    void SetHardwareTransform(bool on) { hardwareTransform_ = on; }
    bool HasHardwareTransform() const { return hardwareTransform_; }

    // ---- Survey ----
    void InitCaps();
    // One pixel format's modes of the display (0: every format), from the minimums on.
    void EnumerateDisplayModes(uint32_t format, uint32_t minWidth, uint32_t minHeight, uint32_t minRefresh,
                               bool restart);
    // Tests and back ends without SDL modes: the modes the survey reads.
    void SetDisplayModeSource(std::function<std::vector<DisplayMode>()> source) { modeSource_ = std::move(source); }
    const std::vector<DisplayMode>& GetDisplayModes() const { return displayModes_; }
    uint32_t GetNativeWidth() const { return nativeWidth_; }
    uint32_t GetNativeHeight() const { return nativeHeight_; }
    uint32_t GetNativeBits() const { return nativeBits_; }
    GLWindowResolution& GetResolution32() { return resolution32_; }
    GLWindowResolution& GetResolution16() { return resolution16_; }
    bool HasPixelShader3() const { return pixelShader3_; }
    const std::string& GetRendererName() const { return rendererName_; }
    // Whether a renderer's name marks an adapter whose render targets do not work.
    static bool IsRenderTargetBlacklisted(const std::string& description);

    // ---- Render state as it stands (the caches) ----
    int32_t GetRenderModeCache(int32_t kind) const;
    // The render mode in force (the cache above may not know it).
    int32_t GetRenderModeState(int32_t kind) const;
    int32_t GetTexStageCache(int32_t stage, int32_t state) const;
    // How many render-mode and texture-stage changes reached GL.
    uint32_t GetStateChangeCount() const { return stateChanges_; }

    // ---- Combiner programs ----
    // Draws take the program made for their stage state (on) or the general combiner (off, as
    // benchmarks and comparisons ask). On by default.
    void SetSpecialisedCombiners(bool on);
    bool UsesSpecialisedCombiners() const { return specialised_; }
    // The specialised programs of the device (null without one).
    gfx::gl::CombinerCache* GetCombinerCache();
    // The general combiner's program, and the program the last draw was prepared with (0 without
    // a device).
    uint32_t GetGeneralCombinerProgram() const;
    uint32_t GetLastCombinerProgram() const;

    // Tests: make the process forget the high-resolution answer it keeps.
    static void ResetProcessStateForTests();

private:
    struct DeviceObjects;
    struct StageState {
        int32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2, texCoordIndex;
    };

    WindowHandler* Window() const;
    void Sleep(uint32_t milliseconds);
    DeviceStatus TestCooperativeLevel();
    DeviceStatus ResetDevice();
    bool DeviceBeginScene();
    bool CreateDevice(uint32_t width, uint32_t height, bool fullscreen);
    bool RecreateDevice(uint32_t width, uint32_t height, bool fullscreen);
    bool CreateContext();
    // Makes the context current on the window; false when either is gone.
    bool MakeCurrent();
    // The device exists and its context is current (made so when needed): GL may be called.
    bool Usable();
    bool CreateDeviceObjects();
    void DestroyDeviceObjects();
    void DestroyContext();
    bool CreateSceneTarget(uint32_t width, uint32_t height);
    void ReleaseScreenCopies();
    bool CreateScreenCopies();
    void BuildPresentationParams(uint32_t width, uint32_t height, bool fullscreen);
    void ApplyScreenSize(uint32_t width, uint32_t height);
    void SetupWindow(uint32_t width, uint32_t height, bool fullscreen, bool initialising);
    void ChooseRes(uint32_t& width, uint32_t& height, bool forBackBuffer, bool wide);
    void DeleteStreamBuffers();

    // Drawing.
    enum Layout : int32_t { kLayout2D, kLayoutFat, kLayout3D };
    float DrawScale() const;
    bool PrepareDraw(Layout layout, float scale, float depth);
    // The program for the stage state as it stands: the specialised one, or the general one
    // with its state uniforms brought up to date.
    gfx::gl::CombinerProgram& ChooseCombiner();
    // Whether the gamma ramp changes any value on the way to the window.
    bool GammaRampApplies() const;
    void ApplyRenderMode(int32_t kind, int32_t value);
    void ApplySampler(int32_t sampler);
    void RefreshStageTexture(int32_t stage);
    void RestoreDrawState();
    // Writes a draw's vertices (or indices) into their stream buffer, aligned so that the
    // offset is a whole number of elements, and leaves it bound. The byte offset, or -1.
    int64_t WriteStream(bool indices, const void* data, uint64_t bytes, uint32_t alignment);
    void TrackDirtyRect(const Vertex2D* vertices, uint32_t count, float scale);
    // Widens the scene stencil's changed rectangle by a 2D draw that may write the stencil.
    void TrackStencilWrites(const Vertex2D* vertices, uint32_t count, float scale);
    // A draw whose reach is not tracked (3D, fat vertices) that may write the stencil.
    void ForgetStencilUnlessKept();
    bool IsSceneTargetBound() const;
    // The fat and 3D draws: any count (the stream grows for a draw larger than it).
    void DrawUnlimited(Layout layout, const void* vertices, uint32_t vertexSize, uint32_t vertexCount,
                      const uint16_t* indices, uint32_t indexCount, int32_t kind, float scale);

    WindowHandler* windowHandler_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsVideo_ = false;
    bool ownsWindow_ = false;
    gfx::GraphicsHost defaultHost_;
    gfx::GraphicsHost* host_ = &defaultHost_;
    std::function<void(uint32_t)> sleep_;
    std::function<std::vector<DisplayMode>()> modeSource_;
    DeviceFaults faults_;

    // Device state.
    bool apiReady_ = false;
    bool deviceReady_ = false;
    int32_t vertexProcessing_ = kVertexMixed;
    bool hardwareTransform_ = true;
    bool windowed_ = true;
    bool depthPresent_ = false;
    bool stencilPresent_ = false;
    bool lost_ = true;
    bool lostForGood_ = false;
    bool recreatePending_ = false;
    bool initialising_ = false;
    bool resetting_ = false;
    bool inScene_ = false;
    uint32_t refreshRate_ = 0;
    bool swapInterval_ = false;
    uint32_t requestedWidth_ = 0;
    uint32_t requestedHeight_ = 0;
    uint32_t backBufferWidth_ = 0;
    uint32_t backBufferHeight_ = 0;
    uint32_t pendingWidth_ = 0;
    uint32_t pendingHeight_ = 0;
    int32_t cooperativeFailures_ = 0;
    int32_t failedResets_ = 0;
    std::unique_ptr<DeviceObjects> objects_;

    // Survey.
    std::vector<DisplayMode> displayModes_;
    std::string graphicsInfo_ = "Unknown Graphics Info";
    std::string systemInfo_ = "Unknown System Info";
    std::string rendererName_;
    int32_t adapter_ = 0;
    bool pixelShader3_ = false;
    uint32_t nativeWidth_ = 0;
    uint32_t nativeHeight_ = 0;
    uint32_t nativeBits_ = 0;
    bool seen32BitMode_ = false;
    GLWindowResolution resolution32_;
    GLWindowResolution resolution16_;

    // Drawing state.
    Image* boundImages_[2] = {nullptr, nullptr};
    float depth_ = 0.0f;
    int32_t renderModeCache_[gfx::kRenderModeCount];
    int32_t texStageCache_[gfx::kTexStageCount][gfx::kTexStageStateCount];
    StageState stages_[gfx::kTexStageCount];
    int32_t renderModes_[gfx::kRenderModeCount];
    bool dirtyTracking_ = false;
    bool dirtyMissed_ = false;
    math::Vec2 dirtyMin_{0.0f, 0.0f};
    math::Vec2 dirtyMax_{0.0f, 0.0f};
    int32_t textureBinds_ = 0;
    int32_t textureBindHistory_[9] = {};
    uint32_t stateChanges_ = 0;
    math::Matrix4 transforms_[11];
    gfx::Viewport viewport_;
    int32_t minFilter_[8];
    int32_t magFilter_[8];
    int32_t mipFilter_[8];
    bool wrapU_[8];
    bool wrapV_[8];
    bool stencilOn_ = false;
    uint32_t stencilWriteMask_ = 0xFFFFFFFFu;
    // Whether the enabled stencil state can change a stencil value (a write mask and an
    // operation other than keep).
    bool stencilWrites_ = false;
    // What the scene's stencil holds, as far as it is known: the value of its last whole clear
    // everywhere but the pixel rectangle that stencil-writing draws reached since. Every seated
    // customer clears the stencil before marking her body parts; a software rasteriser pays a
    // whole clear in full, so only that rectangle is cleared again.
    struct StencilArea {
        bool known = false;
        uint8_t value = 0;
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool IsClean() const { return x1 <= x0 || y1 <= y0; }
    };
    StencilArea stencilArea_;
    uint16_t gammaRamp_[3][256];
    bool gammaDirty_ = true;
    bool specialised_ = true;
    // Raised on every change of the viewport or the matrices; each program remembers the
    // number it last saw.
    uint64_t viewportVersion_ = 1;
    uint64_t transformVersion_ = 1;
    bool screenCopyRequested_ = false;
    uint64_t screenCopiesMade_ = 0;
    PresentPath lastPresentPath_ = kPresentNone;
};
