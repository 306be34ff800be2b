// The application's own start-up over SDL's offscreen window and the GL device: what it wires
// between the window, the mouse, the 2D layer and the renderer. Nothing is installed by hand
// here; what reaches the mouse or the 2D layer comes through the start-up.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/gl_graphics_service.h"
#include "app_test_fakes.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "graphics/image_cache.h"
#include "platform/mouse.h"
#include "platform/window_handler_sdl.h"

// Mesa's software renderer leaks small blocks from its shader JIT that no suppression can name
// (see tests/graphics/gl_fixture.h); this program runs a real GL device, so leak checking is off
// here while the application tests without GL keep it.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using apptest::TestApp;

class GameWindow : public WindowHandlerSDL {
public:
    std::string GetGameFolderName() override { return "zel"; }
};

class ClickRecorder : public input::MouseListener {
public:
    void OnMousePress(const input::GestureEvent& b, const input::MouseState&) override
    {
        events.push_back("press " + std::to_string(b.code));
    }
    void OnMouseRelease(const input::GestureEvent& b, const input::MouseState&) override
    {
        events.push_back("release " + std::to_string(b.code));
    }
    std::vector<std::string> events;
};

class AppGLStartupTest : public apptest::AppFixture {
protected:
    static constexpr uint32_t kWidth = 960;
    static constexpr uint32_t kHeight = 540;

    void SetUp() override
    {
        AppFixture::SetUp();
        testsupport::LogCapture::Start(dir.Path());
        setenv("XDG_DATA_HOME", dir.File("share").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gfx::ResetForTests();
        // A mouse as a fresh process has it: no device query, the reference width.
        input::Mouse::SetScreenWidthForDefaults(input::Mouse::kReferenceScreenWidth);
        input::Mouse::GetInstance().ResetForTests();
        app::SetGraphics(&gl);
    }
    void TearDown() override
    {
        Stop();
        input::Mouse::GetInstance().ResetForTests();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        gfx::ResetForTests();
        testsupport::LogCapture::Stop();
        AppFixture::TearDown();
        unsetenv("XDG_DATA_HOME");
    }

    // The application over a real window, through Init and a first frame (the window takes
    // the focus there). A fixed size keeps it windowed whatever the desktop; more keys of
    // "Config" may follow.
    void Start(const std::string& moreKeys = "")
    {
        WriteConfig("Config = { ForceWidth = " + std::to_string(kWidth) + ", ForceHeight = " +
                    std::to_string(kHeight) + (moreKeys.empty() ? "" : ", " + moreKeys) + " }");
        handler = new GameWindow();
        application = std::make_unique<TestApp>(handler, dir.File("zel.log"));
        ASSERT_TRUE(handler->InitWindow("zeltest", "zeltest", 0, 0, kWidth, kHeight));
        ASSERT_TRUE(application->Init()) << testsupport::LogCapture::Text();
        ASSERT_TRUE(application->Tick());
        ASSERT_TRUE(handler->GetHasFocus()) << testsupport::LogCapture::Text();
    }
    void Stop()
    {
        if (!application) return;
        if (!application->IsShuttingDown()) application->Shutdown();
        application.reset();
        handler = nullptr;
    }

    void PushButton(bool down, int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = handler->GetWindowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    app::GLGraphicsService gl;
    GameWindow* handler = nullptr;
};

TEST_F(AppGLStartupTest, AClickReachesAListenerOnceTheDeviceRuns)
{
    ClickRecorder clicks;
    Start();
    PushButton(true, 480, 270);
    PushButton(false, 480, 270);
    ASSERT_TRUE(application->Tick());
    EXPECT_EQ(clicks.events, (std::vector<std::string>{"press 0", "release 0"}));

    // The default hold radius is 20 pixels of the back buffer, not of the 800-pixel reference.
    EXPECT_FLOAT_EQ(input::Mouse::GetInstance().GetHoldRadius(), 20.0f / static_cast<float>(kWidth));

    // Without the device the clicks go nowhere.
    application->Shutdown();
    clicks.events.clear();
    PushButton(true, 480, 270);
    handler->Tick(0.016f);
    EXPECT_TRUE(clicks.events.empty());
}

TEST_F(AppGLStartupTest, The2DLayerKnowsTheWindowSizeFromTheStartAndAfterAResize)
{
    Start();
    EXPECT_EQ(gfx::GetWindowWidth(), kWidth);
    EXPECT_EQ(gfx::GetWindowHeight(), kHeight);

    SDL_SetWindowSize(handler->GetWindow(), 1200, 700);
    ASSERT_TRUE(application->Tick());
    EXPECT_EQ(gfx::GetWindowWidth(), 1200u);
    EXPECT_EQ(gfx::GetWindowHeight(), 700u);
}

TEST_F(AppGLStartupTest, DisableRenderTargetsInTheConfigurationLendsNoRenderTarget)
{
    const struct {
        const char* config;
        bool lends;
    } cases[] = {
        {"", true},
        {"DisableRenderTargets = false", true},
        {"DisableRenderTargets = true", false},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture::Clear();
        Start(c.config);
        Graphics* graphics = Graphics::GetInstance();
        ASSERT_NE(graphics, nullptr);
        EXPECT_EQ(graphics->AreRenderTargetsEnabled(), c.lends) << c.config;
        ImageCache* target = gfx::GetImageCache(64, 64, 32, "test", "Test", 1);
        EXPECT_EQ(target != nullptr, c.lends) << c.config;
        gfx::ReleaseImageCache(target);
        const bool logged = testsupport::LogCapture::Contains("Disabling the use of render targets via config!!");
        EXPECT_EQ(logged, !c.lends) << c.config;
        Stop();
    }
}

} // namespace
