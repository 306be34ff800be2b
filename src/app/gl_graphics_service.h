// The application's graphics service over the process-wide Graphics object (GLGraphics unless a
// test installed another): creates the device for the window, forwards the frame and the device
// operations, and takes the renderer down at shut-down.
#pragma once

#include <cstdint>

#include "app/app_services.h"
#include "graphics/gl/gl_graphics.h"

class Graphics;

namespace app {

// What the device asks of the application: pixel offsets, resets, warnings and settings.
class AppGraphicsHost : public gfx::GraphicsHost {
public:
    void RefreshPixelOffsets(bool fullscreen) override;
    void OnDeviceReset() override;
    void AddWarning(int32_t code) override;
    int32_t GetMinCpuSpeed() override;
    int32_t GetConfigInt(const std::string& key, int32_t def) override;
};

class GLGraphicsService : public GraphicsService {
public:
    ~GLGraphicsService() override;

    bool Exists() override { return created_ && Get() != nullptr; }
    // Makes the Graphics object (once) for the window and reads the adapter.
    bool CreateDevice(WindowHandler& window) override;
    // Both tell the mouse the back-buffer width that its default hold radius is measured in.
    bool ResetWindow(uint32_t width, uint32_t height, bool fullscreen) override;
    bool IsDeviceReady() override;
    bool IsDeviceBusy() override;
    bool IsCreatingOrResetting() override;
    void MarkForReset() override;
    bool IsDeviceUsable() override;
    // Kept until the device exists, then passed on with every later change.
    void SetScreenSize(uint32_t width, uint32_t height) override;
    void SetWindowSize(uint32_t width, uint32_t height) override;
    void DisableRenderTargets() override;
    void ApplyStartupOption() override;
    bool IsHighResAllowed() override;
    void GetBestWideScreenRes(uint32_t& width, uint32_t& height) override;
    void GetBest43ScreenRes(uint32_t& width, uint32_t& height) override;
    bool InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool unused) override;
    void RegisterImageFormats() override;
    int32_t GetFilteringSetting() override;
    void SetFilteringCache(bool linear) override;
    float GetGlobalScale() override;
    void Set2DGlobalScale(float scale) override;
    void SetPixelOffsets(int32_t x, int32_t y) override;
    void ResetRenderStates() override;
    void Clear(uint32_t argb, float depth, uint32_t stencil) override;
    bool BeginScene() override;
    void EndScene() override;
    void Present() override;
    // Draws the frame's queued debug shapes and empties their pools.
    void RenderDebugDraw() override;
    void ClearAtlas() override;
    // Deletes every hit mask, handed out or not.
    void ReleaseHitMasks() override;
    // Video streams, the render-target pool, the device and the Graphics object.
    void ReleaseStreams() override;
    // An app::MainCamera.
    std::unique_ptr<Camera> CreateCamera(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up,
                                         float fovDegrees, float aspect, float nearZ, float farZ) override;

    // The Graphics object once this service made it; null before and after.
    Graphics* Get() const;

private:
    AppGraphicsHost host_;
    WindowHandler* window_ = nullptr;
    bool created_ = false;
    uint32_t screenWidth_ = 0;
    uint32_t screenHeight_ = 0;
};

} // namespace app
