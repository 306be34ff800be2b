// The device reset around an output-mode change, and Alt+Enter switching fullscreen and back
// through the window handler without a real display change.
#include <SDL.h>

#include "gl_fixture.h"
#include "graphics/output_mode.h"
#include "graphics/recording_graphics.h"
#include "platform/window_handler_sdl.h"

using namespace gltest;

namespace {

// Shared by the owners and the graphics double, which append to it as they are called, so
// comparing the whole vector checks the order across objects. It outlives a test, so tests clear
// it first.
std::vector<std::string> g_events;

class RecordingOwner : public gfx::DeviceDataOwner {
public:
    explicit RecordingOwner(std::string name) : name_(std::move(name)) {}
    void ReleaseDeviceData() override { g_events.push_back(name_ + " release"); }
    void RestoreDeviceData() override { g_events.push_back(name_ + " restore"); }

private:
    std::string name_;
};

// Each override logs before it hands over to the recording base, so a reset that fails still shows
// in g_events. The result of ResetWindow stays the base's, steered through answers.resetWindow.
class HookedGraphics : public RecordingGraphics {
public:
    void ReservedHook() override { g_events.push_back("reserved hook"); }
    void ReleaseDeviceResources() override
    {
        g_events.push_back("graphics release");
        RecordingGraphics::ReleaseDeviceResources();
    }
    bool ResetWindow(uint32_t width, uint32_t height, bool fullscreen) override
    {
        // For 800, 600, true this gives "reset 800x600 fullscreen".
        g_events.push_back("reset " + std::to_string(width) + "x" + std::to_string(height) +
                           (fullscreen ? " fullscreen" : " windowed"));
        return RecordingGraphics::ResetWindow(width, height, fullscreen);
    }
};

class ResetSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        // The owner registry is global like the log, so it is emptied before and after each test;
        // an owner from one test must not be called in the next.
        gfx::ResetDeviceDataOwnersForTests();
    }
    void TearDown() override { gfx::ResetDeviceDataOwnersForTests(); }
};

TEST_F(ResetSequence, OwnersReleaseBeforeAndRestoreAfterASuccessfulReset)
{
    RecordingOwner fonts("fonts"), scaler("scaler");
    gfx::RegisterDeviceDataOwner(&fonts);
    gfx::RegisterDeviceDataOwner(&scaler);
    // A second registration of the same owner must neither add an entry nor move it: the count
    // stays 2 and fonts still comes before scaler.
    gfx::RegisterDeviceDataOwner(&fonts);
    ASSERT_EQ(gfx::GetDeviceDataOwners().size(), 2u);
    HookedGraphics graphics;

    EXPECT_TRUE(gfx::ResetDeviceForOutputMode(&graphics, 800, 600, true));
    // Owners are released before the graphics object drops its own resources, and restored only
    // once the reset has worked. Both passes run in registration order, not reversed, and the hook
    // comes last.
    EXPECT_EQ(g_events, (std::vector<std::string>{"fonts release", "scaler release", "graphics release",
                                                  "reset 800x600 fullscreen", "fonts restore", "scaler restore",
                                                  "reserved hook"}));

    // A failed reset leaves the data released until a later reset works.
    g_events.clear();
    graphics.answers.resetWindow = false;
    EXPECT_FALSE(gfx::ResetDeviceForOutputMode(&graphics, 800, 600, false));
    // The log ends at the reset attempt: no restore and no hook follow a failure.
    EXPECT_EQ(g_events, (std::vector<std::string>{"fonts release", "scaler release", "graphics release",
                                                  "reset 800x600 windowed"}));

    // Unregistered owners are left alone; without a graphics object nothing happens.
    g_events.clear();
    gfx::UnregisterDeviceDataOwner(&fonts);
    // Removing an owner that is no longer registered must do no harm.
    gfx::UnregisterDeviceDataOwner(&fonts);
    graphics.answers.resetWindow = true;
    EXPECT_TRUE(gfx::ResetDeviceForOutputMode(&graphics, 640, 480, false));
    EXPECT_EQ(g_events.front(), "scaler release");
    // The five are scaler release, graphics release, reset, scaler restore and reserved hook. The
    // scaler is released again although the failed reset before had left it released.
    EXPECT_EQ(g_events.size(), 5u);
    g_events.clear();
    // A null graphics object counts as success, and the scaler, still registered, gets no call.
    EXPECT_TRUE(gfx::ResetDeviceForOutputMode(nullptr, 640, 480, false));
    EXPECT_TRUE(g_events.empty());
}

// ---- Alt+Enter ---------------------------------------------------------------------------------

class FixedDisplay : public DisplayBackend {
public:
    bool GetDesktopMode(Mode& mode) override
    {
        mode = Mode{1280, 1024, 32, 60.0f};
        return true;
    }
    // Reports the desktop's mode even after ChangeMode, which only counts the request and claims
    // success.
    bool GetCurrentMode(Mode& mode) override { return GetDesktopMode(mode); }
    int32_t ChangeMode(uint32_t, uint32_t, uint32_t) override
    {
        ++changes;
        return display::kDisplayChangeSuccessful;
    }
    int changes = 0;
};

class Handler : public WindowHandlerSDL {
public:
    using WindowHandlerSDL::WindowHandlerSDL;
    bool AllowMultipleInstances() override { return true; }
};

// What the application does for the window handler: Alt+Enter toggles the output mode, and the
// device is reset through the device-data owners.
class App : public AppCallbacks {
public:
    // Needs window to be set, as it is dereferenced unchecked. The count lets the test tell that
    // each key event toggled exactly once.
    void ToggleFullscreen() override
    {
        ++toggles;
        gfx::ToggleOutputMode(*window);
    }
    // Before graphics is set this passes null on, which reports success without calling an owner.
    bool ResetDevice(uint32_t width, uint32_t height, bool fullscreen) override
    {
        return gfx::ResetDeviceForOutputMode(graphics, width, height, fullscreen);
    }
    void SetScreenSize(uint32_t width, uint32_t height) override
    {
        if (graphics) graphics->SetScreenSize(width, height);
    }
    // Without a graphics object the device counts as not busy and, below, as ready, so the window
    // handler has nothing to wait for.
    bool IsDeviceBusy() override { return graphics && graphics->IsDeviceBusy(); }
    bool IsDeviceReady() override { return !graphics || graphics->IsDeviceReady(); }

    // Neither pointer is owned; the test must keep both objects alive while the callbacks are
    // attached.
    WindowHandler* window = nullptr;
    Graphics* graphics = nullptr;
    int toggles = 0;
};

// Sends real key events through HandleEvent, so the whole path runs: the handler calls the
// application, which toggles the mode, and the device reset comes back through ResetDevice to the
// registered owner.
TEST(OutputMode, AltEnterSwitchesToFullscreenAndBack)
{
    // The last argument 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testsupport::TempDir folder;
    CaptureLogLines(folder);
    gfx::ResetDeviceDataOwnersForTests();
    g_events.clear();
    RecordingOwner fonts("fonts");
    gfx::RegisterDeviceDataOwner(&fonts);

    auto display = std::make_unique<FixedDisplay>();
    // Taken before ownership moves into the window, so that the count of mode changes can still be
    // read; valid only while the window lives.
    FixedDisplay* fixed = display.get();
    Handler window(std::move(display));
    App app;
    app.window = &window;
    window.SetAppCallbacks(&app);
    ASSERT_TRUE(window.InitWindow("zel", "Zel", 0, 0, 64, 48)) << g_log;
    {
        GLGraphics graphics;
        graphics.SetWindowHandler(&window);
        graphics.SetSleepFunction([](uint32_t) {});
        app.graphics = &graphics;
        ASSERT_TRUE(graphics.Init()) << g_log;
        ASSERT_TRUE(graphics.InitWindow(64, 48, false, false)) << g_log;
        window.Show();

        SDL_Event altEnter{};
        altEnter.type = SDL_KEYDOWN;
        altEnter.key.windowID = window.GetWindowId();
        altEnter.key.state = SDL_PRESSED;
        altEnter.key.keysym.scancode = SDL_SCANCODE_RETURN;
        altEnter.key.keysym.sym = SDLK_RETURN;
        altEnter.key.keysym.mod = KMOD_LALT;

        struct Step {
            bool fullscreen;
            // The running total in g_events, which is not cleared between steps. Each toggle adds
            // one release and one restore, so after the second step the total is 4 and the new
            // pair sits at indices 2 and 3.
            uint32_t events;
        };
        const Step steps[] = {{true, 2}, {false, 4}, {true, 6}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.fullscreen ? "to fullscreen" : "to windowed");
            window.HandleEvent(altEnter);
            EXPECT_EQ(window.IsFullscreen(), step.fullscreen);
            EXPECT_EQ(graphics.IsFullscreen(), step.fullscreen);
            EXPECT_FALSE(window.IsModeSwitchInProgress());
            EXPECT_FALSE(graphics.IsDeviceBusy()) << g_log;
            // The back buffer keeps the windowed 64x48 in full screen too, where the picture is
            // stretched.
            EXPECT_EQ(graphics.GetBackBufferWidth(), 64u);
            EXPECT_EQ(graphics.GetBackBufferHeight(), 48u);
            EXPECT_EQ(window.GetWindowedWidth(), 64u);
            ASSERT_EQ(g_events.size(), step.events);
            EXPECT_EQ(g_events[step.events - 2], "fonts release");
            EXPECT_EQ(g_events[step.events - 1], "fonts restore");
            // A complete frame after each switch shows that the device is usable again, not merely
            // reported as reset.
            graphics.ResetRenderStates();
            ASSERT_TRUE(graphics.BeginScene());
            graphics.EndScene();
            EXPECT_TRUE(graphics.Present());
        }
        EXPECT_EQ(app.toggles, 3);
        // The desktop itself never changed.
        EXPECT_EQ(fixed->changes, 0);
        // The application still points at the graphics object, which ends with this block, so the
        // callbacks are detached first.
        window.SetAppCallbacks(nullptr);
    }
    // The registry holds the address of the local fonts owner, so it is emptied before that goes.
    gfx::ResetDeviceDataOwnersForTests();
    util::Logger::GetInstance().ResetForTests();
}

// Full screen waits for the monitor to settle only when the desktop's mode has been switched;
// stretched over the desktop's own mode, or in a window, the start-up does not wait.
TEST(OutputMode, FullScreenWaitsOnlyAfterTheDesktopModeChanged)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testsupport::TempDir folder;
    CaptureLogLines(folder);
    const struct {
        uint32_t width, height;
        bool fullscreen;
        bool switchDesktop;
        uint32_t slept;
    } cases[] = {
        {1280, 1024, true, false, 0},
        {640, 480, true, false, 0},
        {640, 480, true, true, 100},
        {640, 480, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.fullscreen ? " full screen" : " windowed"));
        auto display = std::make_unique<FixedDisplay>();
        FixedDisplay* fixed = display.get();
        Handler window(std::move(display));
        ASSERT_TRUE(window.InitWindow("zel", "Zel", 0, 0, c.width, c.height)) << g_log;
        if (c.fullscreen) window.SetFullscreen(c.width, c.height);
        if (c.switchDesktop) {
            ASSERT_TRUE(window.SetResolution(c.width, c.height, 32));
        }
        ASSERT_EQ(window.IsDesktopResolutionChanged(), c.switchDesktop);
        // Declared outside the block because the sleep function adds to it by reference, and it is
        // read after the graphics object has gone.
        uint32_t slept = 0;
        {
            GLGraphics graphics;
            graphics.SetWindowHandler(&window);
            graphics.SetSleepFunction([&slept](uint32_t ms) { slept += ms; });
            ASSERT_TRUE(graphics.Init()) << g_log;
            ASSERT_TRUE(graphics.InitWindow(c.width, c.height, c.fullscreen, false)) << g_log;
            graphics.SetWindowHandler(nullptr);
        }
        EXPECT_EQ(fixed->changes, c.switchDesktop ? 1 : 0);
        EXPECT_EQ(slept, c.slept);
    }
    util::Logger::GetInstance().ResetForTests();
}

// At shut-down the window may close before the graphics object goes; the device's objects then
// go with the context, and no GL call runs without a window.
TEST(OutputMode, GraphicsOutlivingTheWindowShutsDownQuietly)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    testsupport::TempDir folder;
    CaptureLogLines(folder);
    auto window = std::make_unique<Handler>(std::make_unique<FixedDisplay>());
    ASSERT_TRUE(window->InitWindow("zel", "Zel", 0, 0, 64, 48));
    auto graphics = std::make_unique<GLGraphics>();
    graphics->SetWindowHandler(window.get());
    graphics->SetSleepFunction([](uint32_t) {});
    ASSERT_TRUE(graphics->Init());
    ASSERT_TRUE(graphics->InitWindow(64, 48, false, false));
    Vertex2D v[3];
    graphics->ResetRenderStates();
    ASSERT_TRUE(graphics->BeginScene());
    graphics->DrawVertex2D(v, 3, gfx::PRIM_TRIANGLELIST);
    graphics->EndScene();

    window->CloseWindow();
    // With the window closed but its handler still attached, a reset must report failure.
    EXPECT_FALSE(graphics->ResetWindow(64, 48, false));
    graphics->SetWindowHandler(nullptr);
    // The explicit resets force the order under test. Left to scope exit, graphics, declared
    // later, would be destroyed before the window.
    window.reset();
    graphics.reset();
    util::Logger::GetInstance().ResetForTests();
}

} // namespace
