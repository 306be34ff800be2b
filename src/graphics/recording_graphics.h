// A Graphics that draws nothing: every operation is recorded with its arguments (draws keep a
// copy of their vertices and indices), so that logic tests of the 2D layer, the UI and the
// scenes can check what would reach the card without a window or a GL context. It keeps the
// little state a device would (scene, render modes, texture stages, bound images, dirty
// rectangle, per-scene counters) and answers with values the test sets.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/graphics.h"

class RecordingGraphics : public Graphics {
public:
    struct Call {
        std::string name;               // the operation, e.g. "DrawVertex2D"
        std::vector<int64_t> ints;      // integer and bool arguments, in order
        std::vector<float> floats;      // float arguments, in order
        std::string text;               // the string argument, if any
        const void* object = nullptr;   // the pointer argument (image), if any
        std::vector<Vertex2D> vertices; // DrawVertex2D, DrawIndexVertex2D
        std::vector<FatVertex2D> fatVertices;
        std::vector<Vertex3D> vertices3D;
        std::vector<uint16_t> indices;
        math::Matrix4 matrix;           // SetTransform
        gfx::Viewport viewport;         // SetViewport
    };

    // What the pretend device answers; tests change them freely.
    struct Answers {
        bool init = true;
        bool initWindow = true;
        bool resetWindow = true;
        bool beginScene = true;
        bool present = true;
        bool deviceBusy = false;
        bool fullscreen = false;
        bool highResAllowed = false;
        uint32_t wideWidth = 1366, wideHeight = 768;
        uint32_t width43 = 1024, height43 = 768;
    };
    Answers answers;

    RecordingGraphics();
    ~RecordingGraphics() override = default;

    // ---- Recording ----
    const std::vector<Call>& GetCalls() const { return calls_; }
    size_t CountCalls(std::string_view name) const;
    // The last call of that name, or null.
    const Call* FindLast(std::string_view name) const;
    // Every call of that name, in order.
    std::vector<const Call*> FindAll(std::string_view name) const;
    // The names of all calls, in order (handy in failure messages).
    std::vector<std::string> GetCallNames() const;
    void ClearCalls() { calls_.clear(); }

    // ---- Pretend device state ----
    bool IsInScene() const { return inScene_; }
    // The last value set for the kind, or -1.
    int32_t GetRenderMode(int32_t kind) const;
    // The last value set for the stage state, or -1.
    int32_t GetTexStage(int32_t stage, int32_t state) const;
    // The image last bound to stage 0 or 1 (null when unbound).
    Image* GetBoundImage(int32_t stage) const;
    // GetShaderPackage answers a new recording shader for the name from now on. The shader
    // records "Shader::SetParameter" (text the parameter, floats its values), "Shader::Begin"
    // and "Shader::End" (text the package) into whatever RecordingGraphics is the instance then.
    void AddShaderPackage(const std::string& name) { shaderPackages_.insert(name); }
    // Off-screen targets: gfx::GetImageCache lends recording targets from now on. Each draws
    // nothing; its read-back answers readBackPixels (readBackWidth pixels a row, rows top
    // first) cut or padded with 0 to the target's size, and records "ImageCache::ReadPixels".
    void EnableRenderTargets();
    std::vector<uint32_t> readBackPixels;
    uint32_t readBackWidth = 0;
    // Frames finished with EndScene.
    int32_t GetSceneCount() const { return sceneCount_; }
    bool IsStencilEnabled() const { return stencilOn_; }

    // ---- Graphics ----
    bool Init() override;
    bool InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool unused) override;
    void RegisterImageFormats() override;
    void GetBestWideScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer) override;
    void GetBest43ScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer) override;
    bool ShutdownDevice() override;
    bool ReleaseRenderTargets() override;
    bool SetScreenSize(uint32_t width, uint32_t height) override;
    bool ResetWindow(uint32_t width, uint32_t height, bool fullscreen) override;
    bool BeginScene() override;
    // Draws the margins, records the scene's end and serves a pending screenshot without
    // pixels (its size is the screen size, halved with the half-size flag).
    void EndScene() override;
    void Clear(uint32_t color, float depth, uint32_t stencil, bool clearTarget, bool clearDepth,
               bool clearStencil) override;
    bool Present() override;
    Shader* GetShaderPackage(const std::string& name) override;
    void BeginDirtyRect() override;
    void EndDirtyRect(math::Vec2& minCorner, math::Vec2& maxCorner) override;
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
    bool IsHighResAllowed() override { return answers.highResAllowed; }
    bool IsDrawing() override { return inScene_; }
    Image* LoadImageFromFile(const std::string& path) override;
    Image* CreateImageFromMemory(const uint8_t* bytes, uint32_t size) override;
    DynamicImage* CreateDynamicImage(uint32_t width, uint32_t height, int32_t format) override;
    FontTexture* CreateFreetypeFont(const std::string& fontName) override;
    TheoraStream* CreateTheoraImage(const std::string& fileName) override;
    bool IsDeviceBusy() override { return answers.deviceBusy; }
    bool IsDeviceUsable() override { return !answers.deviceBusy; }
    void SetFiltering(bool linear, int32_t sampler) override;
    void ReleaseDeviceResources() override;
    void SetGamma(float red, float green, float blue) override;
    bool IsFullscreen() override { return answers.fullscreen; }

    // For the recording shaders.
    Call& Record(std::string name);

private:
    void WidenDirtyRect(const Vertex2D* vertices, uint32_t count);

    std::vector<Call> calls_;
    bool inScene_ = false;
    int32_t sceneCount_ = 0;
    int32_t renderModes_[gfx::kRenderModeCount];
    int32_t texStages_[gfx::kTexStageCount][gfx::kTexStageStateCount];
    Image* boundImages_[gfx::kTexStageCount] = {nullptr, nullptr};
    bool stencilOn_ = false;
    bool trackingDirty_ = false;
    math::Vec2 dirtyMin_;
    math::Vec2 dirtyMax_;
    std::set<std::string> shaderPackages_;
};
