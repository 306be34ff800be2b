/*
 * Passes the application's graphics requests on to the one Graphics object, and answers for it
 * while there is none. CreateDevice opens the path, InitWindow and ResetWindow then work on the
 * device's output, and ReleaseStreams closes it again. Get is the gate for device calls: it yields
 * null outside that span, and each caller then does nothing, returns a neutral value or falls back
 * to the gfx functions. AppGraphicsHost carries calls the other way, from the device to the
 * GameApp singleton.
 */
#include "app/gl_graphics_service.h"

#include "app/game_application.h"
#include "app/main_camera.h"
#include "core/log.h"
#include "graphics/alpha_mask.h"
#include "graphics/atlas_cache.h"
#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/output_mode.h"
#include "platform/mouse.h"
#include "platform/window_handler.h"

namespace app {

namespace {

// The width the device draws the frame at; the screen width for a device without its own.
void TellMouseTheBackBufferWidth(Graphics& graphics)
{
    // With a screen width of 1024 and a back buffer of 1920 the mouse is told 1920; a back buffer
    // width of 0 leaves 1024. If both are 0, the mouse keeps what it had.
    uint32_t width = graphics.GetScreenWidth();
    if (auto* gl = dynamic_cast<GLGraphics*>(&graphics)) {
        if (gl->GetBackBufferWidth() != 0) width = gl->GetBackBufferWidth();
    }
    if (width != 0) input::Mouse::SetScreenWidthForDefaults(width);
}

} // namespace

// ---- Host -----------------------------------------------------------------------------------

void AppGraphicsHost::RefreshPixelOffsets(bool fullscreen)
{
    // The application is looked up at each call, so a device callback arriving while none exists
    // is dropped.
    if (GameApp* application = GameApp::GetInstance()) application->RefreshPixelOffsets(fullscreen);
}

void AppGraphicsHost::OnDeviceReset()
{
    if (GameApp* application = GameApp::GetInstance()) application->OnDeviceReset();
}

void AppGraphicsHost::AddWarning(int32_t code)
{
    if (GameApp* application = GameApp::GetInstance()) application->AddWarning(code);
}

int32_t AppGraphicsHost::GetMinCpuSpeed()
{
    GameApp* application = GameApp::GetInstance();
    return application ? application->GetMinCpuSpeed() : 0;
}

int32_t AppGraphicsHost::GetConfigInt(const std::string& key, int32_t def)
{
    GameApp* application = GameApp::GetInstance();
    // Without an application the caller's own default comes back, as if the key were not set.
    return application ? application->GetConfigInt(key, def) : def;
}

// ---- Service --------------------------------------------------------------------------------

GLGraphicsService::~GLGraphicsService()
{
    // The device holds a pointer to the member host_, so it must let go before this object dies.
    // With no device, the cast of a null pointer gives null and the step is skipped.
    if (auto* gl = dynamic_cast<GLGraphics*>(Get())) gl->SetHost(nullptr);
    // The global service is cleared only if it is this object; another one installed meanwhile
    // stays in place.
    if (&GetGraphics() == this) SetGraphics(nullptr);
}

// The flag ties the singleton to this service: an instance that exists without a CreateDevice call
// here is not used, nor is one after ReleaseStreams.
Graphics* GLGraphicsService::Get() const
{
    return created_ ? Graphics::GetInstance() : nullptr;
}

std::unique_ptr<Camera> GLGraphicsService::CreateCamera(const math::Vec3& eye, const math::Vec3& target,
                                                        const math::Vec3& up, float fovDegrees, float aspect,
                                                        float nearZ, float farZ)
{
    return std::make_unique<MainCamera>(eye, target, up, fovDegrees, aspect, nearZ, farZ);
}

// A false answer has two forms. If no object could be made, Get stays null; if Init failed,
// created_ is already set, so Get still returns the object and ReleaseStreams can shut it down.
bool GLGraphicsService::CreateDevice(WindowHandler& window)
{
    Graphics* graphics = Graphics::Create();
    if (!graphics) {
        LOG_MSG(MSG_ERROR) << "Unable to create the graphics object";
        return false;
    }
    created_ = true;
    window_ = &window;
    if (auto* gl = dynamic_cast<GLGraphics*>(graphics)) {
        // Window and host are handed over before Init, so both are in place while the device
        // initialises.
        gl->SetWindowHandler(&window);
        gl->SetHost(&host_);
    }
    // Applies a size that SetScreenSize recorded before the device existed; if either side is 0,
    // the device keeps its own.
    if (screenWidth_ != 0 && screenHeight_ != 0) graphics->SetScreenSize(screenWidth_, screenHeight_);
    if (!graphics->Init()) {
        LOG_MSG(MSG_ERROR) << "Unable to initialise the graphics object";
        return false;
    }
    return true;
}

// Without a device there is nothing to reset, which counts as success. The mouse width is
// refreshed whether or not the reset succeeded, since the back buffer may have changed.
bool GLGraphicsService::ResetWindow(uint32_t width, uint32_t height, bool fullscreen)
{
    Graphics* graphics = Get();
    if (!graphics) return true;
    // Fonts, the scaled frame and every texture let go of the old device before it goes, and
    // come back once the new one stands.
    const bool reset = gfx::ResetDeviceForOutputMode(graphics, width, height, fullscreen);
    TellMouseTheBackBufferWidth(*graphics);
    return reset;
}

// No device counts as ready here and as not busy below, but IsDeviceUsable answers false; use that
// one before relying on a device.
bool GLGraphicsService::IsDeviceReady()
{
    Graphics* graphics = Get();
    return graphics ? graphics->IsDeviceReady() : true;
}

bool GLGraphicsService::IsDeviceBusy()
{
    Graphics* graphics = Get();
    return graphics && graphics->IsDeviceBusy();
}

bool GLGraphicsService::IsCreatingOrResetting()
{
    Graphics* graphics = Get();
    return graphics && (graphics->IsInitializingWindow() || graphics->IsResetting());
}

void GLGraphicsService::MarkForReset()
{
    if (auto* gl = dynamic_cast<GLGraphics*>(Get())) gl->MarkForReset();
}

bool GLGraphicsService::IsDeviceUsable()
{
    Graphics* graphics = Get();
    return graphics && graphics->IsDeviceUsable();
}

// The size is recorded in every case for a later CreateDevice, then goes to the device or, without
// one, directly to the 2D layer.
void GLGraphicsService::SetScreenSize(uint32_t width, uint32_t height)
{
    screenWidth_ = width;
    screenHeight_ = height;
    if (Graphics* graphics = Get()) {
        graphics->SetScreenSize(width, height);
    } else {
        gfx::SetScreenSize(width, height);
    }
}

void GLGraphicsService::SetWindowSize(uint32_t width, uint32_t height)
{
    gfx::SetWindowSize(width, height);
}

void GLGraphicsService::DisableRenderTargets()
{
    if (Graphics* graphics = Get()) graphics->DisableRenderTargets();
}

void GLGraphicsService::ApplyStartupOption()
{
    if (Graphics* graphics = Get()) graphics->ApplyStartupOption();
}

bool GLGraphicsService::IsHighResAllowed()
{
    Graphics* graphics = Get();
    return graphics && graphics->IsHighResAllowed();
}

// Without a device both arguments keep their values, so the caller must set them beforehand; the
// 4:3 variant works the same way.
void GLGraphicsService::GetBestWideScreenRes(uint32_t& width, uint32_t& height)
{
    if (Graphics* graphics = Get()) graphics->GetBestWideScreenRes(width, height, false);
}

void GLGraphicsService::GetBest43ScreenRes(uint32_t& width, uint32_t& height)
{
    if (Graphics* graphics = Get()) graphics->GetBest43ScreenRes(width, height, false);
}

// Having no device counts as success. A failed window returns before the mouse width is touched or
// the window shown.
bool GLGraphicsService::InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool unused)
{
    Graphics* graphics = Get();
    if (!graphics) return true;
    if (!graphics->InitWindow(width, height, fullscreen, unused)) return false;
    TellMouseTheBackBufferWidth(*graphics);
    // The device shows a window it makes windowed; a fullscreen one is shown here.
    if (fullscreen && window_) window_->Show();
    return true;
}

void GLGraphicsService::RegisterImageFormats()
{
    if (Graphics* graphics = Get()) graphics->RegisterImageFormats();
}

// The device's yes or no becomes 1 or 0; without a device the answer is 1, filtering on.
int32_t GLGraphicsService::GetFilteringSetting()
{
    Graphics* graphics = Get();
    return graphics ? (graphics->GetFiltering() ? 1 : 0) : 1;
}

void GLGraphicsService::SetFilteringCache(bool linear)
{
    if (Graphics* graphics = Get()) graphics->SetFilteringCache(linear);
}

float GLGraphicsService::GetGlobalScale()
{
    // The device's scale from the game's screen to the back buffer.
    Graphics* graphics = Get();
    return graphics ? graphics->GetDisplayScale() : 1.0f;
}

void GLGraphicsService::Set2DGlobalScale(float scale)
{
    gfx::SetGlobalScale(scale);
}

// Goes to the device or to the 2D layer like the screen size, but is not recorded here, so
// CreateDevice does not apply it again.
void GLGraphicsService::SetPixelOffsets(int32_t x, int32_t y)
{
    if (Graphics* graphics = Get()) {
        graphics->SetPixelOffsets(x, y);
    } else {
        gfx::SetPixelOffsets(x, y);
    }
}

void GLGraphicsService::ResetRenderStates()
{
    if (Graphics* graphics = Get()) graphics->ResetRenderStates();
}

void GLGraphicsService::Clear(uint32_t argb, float depth, uint32_t stencil)
{
    if (Graphics* graphics = Get()) graphics->Clear(argb, depth, stencil, true, true, true);
}

// False without a device, so a caller that draws only after a true answer skips the frame.
bool GLGraphicsService::BeginScene()
{
    Graphics* graphics = Get();
    return graphics && graphics->BeginScene();
}

void GLGraphicsService::EndScene()
{
    if (Graphics* graphics = Get()) graphics->EndScene();
}

void GLGraphicsService::Present()
{
    if (Graphics* graphics = Get()) graphics->Present();
}

void GLGraphicsService::RenderDebugDraw()
{
    dd::Manager::GetInstance().InitRenderData();
}

void GLGraphicsService::ClearAtlas()
{
    AtlasCache::GetInstance().Clear();
}

// Existence is checked first, so releasing does not ask for a cache that was never made.
void GLGraphicsService::ReleaseHitMasks()
{
    if (AlphaMaskCache::Exists()) AlphaMaskCache::GetInstance().Shutdown(true);
}

// The host is detached while Get still finds the device; clearing created_ first would skip that
// step. Afterwards each call takes its no-device path, and a second release returns at once. The
// recorded screen size survives for the next CreateDevice.
void GLGraphicsService::ReleaseStreams()
{
    if (!Get()) return;
    if (auto* gl = dynamic_cast<GLGraphics*>(Get())) gl->SetHost(nullptr);
    Graphics::ShutdownStreams();
    created_ = false;
    window_ = nullptr;
}

} // namespace app
