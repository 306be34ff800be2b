// The GL device's life: the start-up survey, creation with its fallbacks, loss, reset and
// recreation (driven by the device-fault hook), and the status queries.
#include "gl_fixture.h"
#include "core/resman.h"
#include "core/resource_file.h"
#include "core/vfs.h"
#include "graphics/gl/gl_adapter.h"
#include "graphics/gl/gl_debug.h"
#include "graphics/gl/gl_surface.h"
#include "graphics/gl/gl_video_texture.h"

#include <thread>

using namespace gltest;

namespace {

// The text with every run of digits replaced by "#".
std::string Shape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            if (out.empty() || out.back() != '#') out += '#';
        } else {
            out += text[i];
        }
    }
    return out;
}

class RecordingHost : public gfx::GraphicsHost {
public:
    void RefreshPixelOffsets(bool fullscreen) override { offsetRefreshes.push_back(fullscreen); }
    void OnDeviceReset() override
    {
        ++deviceResets;
        if (graphics && graphics->IsResetting()) resettingDuringHook = true;
    }
    void AddWarning(int32_t code) override { warnings.push_back(code); }
    int32_t GetMinCpuSpeed() override { return minCpuSpeed; }
    int32_t GetConfigInt(const std::string& key, int32_t def) override { return def; }

    GLGraphics* graphics = nullptr;
    std::vector<bool> offsetRefreshes;
    int deviceResets = 0;
    bool resettingDuringHook = false;
    std::vector<int32_t> warnings;
    int32_t minCpuSpeed = 0;
};

class RecordingPool : public ImageCachePoolBase {
public:
    ImageCache* Get(int32_t, int32_t, int32_t, const char*, const char*, int32_t) override { return nullptr; }
    void Release(ImageCache*) override {}
    void Reserve(int32_t count, int32_t width, int32_t height, int32_t bits) override
    {
        reserves.push_back({count, width, height, bits});
    }
    void GetStats(int32_t& a, int32_t& b, int32_t& c, int32_t& d) override { a = b = c = d = 0; }
    void DeleteFree() override {}
    void DeleteAll() override {}
    void ReleaseDeviceObjects(bool skipUsed, bool freeBackups) override
    {
        releases.push_back(std::string(skipUsed ? "skip" : "all") + (freeBackups ? "+backups" : ""));
    }
    std::vector<std::vector<int32_t>> reserves;
    std::vector<std::string> releases;
};

// A video stream that counts what the device asks of it.
class CountingStream : public GLTheora {
public:
    void ReleaseClip() override
    {
        ++released;
        GLTheora::ReleaseClip();
    }
    void Recreate() override
    {
        ++recreated;
        GLTheora::Recreate();
    }
    int released = 0;
    int recreated = 0;
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        CaptureLogLines(folder_);
        GLGraphics::ResetProcessStateForTests();
        graphics_ = std::make_unique<GLGraphics>();
        graphics_->SetSleepFunction([this](uint32_t ms) { slept_ += ms; });
        host_.graphics = graphics_.get();
        graphics_->SetHost(&host_);
        auto pool = std::make_unique<RecordingPool>();
        pool_ = pool.get();
        graphics_->SetImageCachePool(std::move(pool));
    }

    void TearDown() override
    {
        graphics_.reset();
        // A test that handed its device over and stopped early leaves no device behind.
        Graphics::Destroy();
        util::Logger::GetInstance().ResetForTests();
    }

    // Init and a 32 x 32 window; false when either fails.
    bool Start()
    {
        return graphics_->Init() && graphics_->InitWindow(32, 32, false, false);
    }

    size_t LogCount(const std::string& text) const
    {
        size_t n = 0;
        for (size_t at = g_log.find(text); at != std::string::npos; at = g_log.find(text, at + 1)) ++n;
        return n;
    }

    testsupport::TempDir folder_;
    RecordingHost host_;
    RecordingPool* pool_ = nullptr;
    std::unique_ptr<GLGraphics> graphics_;
    uint32_t slept_ = 0;
};

TEST_F(DeviceTest, StartUpSurveysTheAdapterAndMakesTheDevice)
{
    ASSERT_TRUE(Start()) << g_log;
    GLGraphics& g = *graphics_;

    const std::string info = g.GetGraphicsInfo();
    EXPECT_EQ(info.rfind("[" + g.GetRendererName() + " : ] driver [", 0), 0u) << info;
    ASSERT_NE(info.rfind(" Version "), std::string::npos) << info;
    EXPECT_EQ(Shape(info.substr(info.rfind(" Version "))), " Version #.#]") << info;
    const std::string system = g.GetSystemInfo();
    ASSERT_NE(system.find("][Total:"), std::string::npos) << system;
    EXPECT_EQ(system[0], '[');
    ASSERT_NE(system.find("][CPU:"), std::string::npos) << system;
    EXPECT_EQ(Shape(system.substr(system.find("][Total:"), system.find("][CPU:") - system.find("][Total:"))),
              "][Total:# Free:# Virtual:#")
        << system;
    // The processor's name and speed as the system tells them, not an architecture code and a
    // timer frequency.
    // The speed may change between two reads of the file: only its form is compared.
    const gfx::gl::CpuInfo cpu = gfx::gl::ParseCpuInfo(testsupport::ReadText("/proc/cpuinfo"));
    const std::string cpuPart = system.substr(system.find("][CPU:"));
    const std::string head =
        "][CPU:" + cpu.name + " x " + std::to_string(std::max(1u, std::thread::hardware_concurrency())) + " @ ";
    ASSERT_EQ(cpuPart.rfind(head, 0), 0u) << cpuPart;
    EXPECT_EQ(Shape(cpuPart.substr(head.size())), cpu.mhz > 0 ? "#Mhz]" : "unknown Mhz]") << cpuPart;
    // The adapter block names the renderer and the context's real version, major first.
    int32_t major = 0, minor = 0;
    ASSERT_TRUE(gfx::gl::ParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), major, minor));
    EXPECT_EQ(major * 10 + minor, epoxy_gl_version());
    EXPECT_EQ(LogCount(" - Device Name\t\t: " + g.GetRendererName() + "  [MSG_INIT]"), 1u) << g_log;
    EXPECT_EQ(LogCount(" - Driver Version\t: [" + std::to_string(major) + "," + std::to_string(minor) + "]"), 1u)
        << g_log;
    EXPECT_EQ(info.substr(info.rfind(" Version ")), " Version " + std::to_string(major) + "." + std::to_string(minor) + "]");
    EXPECT_GT(g.GetMaxTextureWidth(), 0);
    EXPECT_TRUE(g.HasPixelShader3());
    EXPECT_NE(g_log.find("SYSTEM INFORMATION"), std::string::npos);
    // The offscreen display lists no modes of its own: its desktop mode is the one mode.
    ASSERT_FALSE(g.GetDisplayModes().empty());
    EXPECT_FALSE(g.GetFlags().display16Bit);

    EXPECT_TRUE(g.HasDevice());
    EXPECT_FALSE(g.IsDeviceBusy());
    EXPECT_TRUE(g.IsDeviceReady());
    EXPECT_FALSE(g.IsFullscreen());
    EXPECT_EQ(g.GetBackBufferWidth(), 32u);
    EXPECT_EQ(g.GetBackBufferHeight(), 32u);
    EXPECT_EQ(g.GetScreenWidth(), 32u);
    EXPECT_NE(g.GetScreenCopyTexture(0), 0u);
    EXPECT_NE(g.GetScreenCopyTexture(1), 0u);
    EXPECT_EQ(g.GetDisplayScale(), 1.0f);
    EXPECT_EQ(pool_->reserves, (std::vector<std::vector<int32_t>>{{2, 1024, 1024, 32}}));
    EXPECT_EQ(host_.offsetRefreshes, std::vector<bool>{false});
    EXPECT_EQ(host_.deviceResets, 1);
    EXPECT_FALSE(host_.resettingDuringHook);
    EXPECT_FALSE(g.IsResetting());
    EXPECT_FALSE(g.IsInitializingWindow());
    EXPECT_EQ(slept_, 0u);

    // One frame: the frame counter moves, the texture binds are averaged over the frames kept.
    EXPECT_EQ(g.GetTextureBindsPerFrame(), 0);
    const uint32_t frame = res::GetFrameCounter();
    g.ResetRenderStates();
    ASSERT_TRUE(g.BeginScene());
    EXPECT_TRUE(g.IsDrawing());
    for (int i = 0; i < 3; ++i) g.SetTexture(0, nullptr);
    g.EndScene();
    EXPECT_FALSE(g.IsDrawing());
    EXPECT_TRUE(g.Present());
    EXPECT_EQ(res::GetFrameCounter(), frame + 1);
    EXPECT_EQ(g.GetTextureBindsPerFrame(), 3);
}

// Creation tries hardware, then mixed, then software vertex processing; without hardware
// transform it goes to software at once.
TEST_F(DeviceTest, CreationFallsBackThroughTheVertexProcessingModes)
{
    struct Case {
        bool hardware;
        int32_t failures;
        bool created;
        int32_t processing;
    };
    const Case cases[] = {{true, 0, true, GLGraphics::kVertexHardware}, {true, 1, true, GLGraphics::kVertexMixed},
                          {true, 2, true, GLGraphics::kVertexSoftware}, {true, 3, false, 0},
                          {false, 0, true, GLGraphics::kVertexSoftware}, {false, 1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + (c.hardware ? " hardware" : " software"));
        graphics_ = std::make_unique<GLGraphics>();
        graphics_->SetSleepFunction([](uint32_t) {});
        ASSERT_TRUE(graphics_->Init());
        graphics_->SetHardwareTransform(c.hardware);
        graphics_->GetDeviceFaults().failCreates = c.failures;
        g_log.clear();
        EXPECT_EQ(graphics_->InitWindow(32, 32, false, false), c.created);
        if (!c.created) {
            EXPECT_NE(g_log.find("Bombing out"), std::string::npos);
            continue;
        }
        EXPECT_EQ(graphics_->GetVertexProcessing(), c.processing);
        EXPECT_EQ(graphics_->GetFlags().softwareVertexProcessing, c.processing == GLGraphics::kVertexSoftware);
        EXPECT_TRUE(graphics_->HasDevice());
    }
}

// A device that stays lost: the first two resets give up after the cooperative-level test, the
// third goes on to the reset itself; once the device can be reset, the next reset brings it
// back.
TEST_F(DeviceTest, LostDeviceIsRetriedThenReset)
{
    ASSERT_TRUE(Start());
    GLGraphics& g = *graphics_;
    g.GetDeviceFaults().status = GLGraphics::kDeviceLost;
    slept_ = 0;
    EXPECT_FALSE(g.BeginScene());
    EXPECT_TRUE(g.IsLost());
    EXPECT_TRUE(g.IsLostForGood());
    EXPECT_TRUE(g.IsDeviceBusy());
    EXPECT_FALSE(g.IsDeviceUsable());
    EXPECT_EQ(slept_, 500u);
    EXPECT_FALSE(g.BeginScene()); // lost: no new test, no wait
    EXPECT_EQ(slept_, 500u);

    g_log.clear();
    EXPECT_FALSE(g.ResetWindow(32, 32, false));
    EXPECT_EQ(LogCount("will retry testing cooperative level again [1/2]"), 1u);
    EXPECT_FALSE(g.ResetWindow(32, 32, false));
    EXPECT_EQ(LogCount("will retry testing cooperative level again [2/2]"), 1u);
    EXPECT_EQ(LogCount("Unable to reset 3D Device"), 0u);
    EXPECT_FALSE(g.ResetWindow(32, 32, false));
    EXPECT_EQ(LogCount("Unable to reset 3D Device"), 1u);
    EXPECT_TRUE(g.IsLost());

    g.GetDeviceFaults().status = GLGraphics::kDeviceNotReset;
    EXPECT_TRUE(g.ResetWindow(32, 32, false)) << g_log;
    EXPECT_NE(g_log.find("... now trying to reset..."), std::string::npos);
    EXPECT_FALSE(g.IsLost());
    EXPECT_FALSE(g.IsDeviceBusy());
    EXPECT_TRUE(g.BeginScene());
}

// Three failed resets in a row mark the device for recreation; the next reset recreates it,
// asking for vertical sync first when the device was lost for good, and every registered video
// stream lets its clip go and makes it again.
TEST_F(DeviceTest, ThreeFailedResetsRecreateTheDevice)
{
    ASSERT_TRUE(Start());
    GLGraphics& g = *graphics_;
    auto owned = std::unique_ptr<Graphics>(graphics_.release());
    ASSERT_EQ(Graphics::Create(std::move(owned)), &g);
    {
        CountingStream stream;
        GLGraphics::DeviceFaults& faults = g.GetDeviceFaults();
        faults.status = GLGraphics::kDeviceNotReset;
        faults.failResets = 3;
        faults.resetFailure = GLGraphics::kDeviceLost;
        g.MarkForReset();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(g.NeedsRecreate()) << i;
            EXPECT_FALSE(g.ResetWindow(32, 32, false)) << i;
        }
        EXPECT_TRUE(g.NeedsRecreate());
        EXPECT_FALSE(g.CanRenderToTexture());
        EXPECT_FALSE(g.GetFlags().verticalSync);
        EXPECT_EQ(stream.released, 0);

        EXPECT_TRUE(g.ResetWindow(32, 32, false)) << g_log;
        EXPECT_TRUE(g.GetFlags().verticalSync);
        EXPECT_FALSE(g.NeedsRecreate());
        EXPECT_TRUE(g.HasDevice());
        EXPECT_TRUE(g.CanRenderToTexture());
        EXPECT_EQ(stream.released, 1);
        EXPECT_EQ(stream.recreated, 1);
        EXPECT_TRUE(g.BeginScene());
    }
    Graphics::Destroy();
}

// The first scene of a new device: a failed start resets the device (up to 11 times, waiting
// before each) and tries again.
TEST_F(DeviceTest, FirstSceneFailureResetsTheDevice)
{
    struct Case {
        int32_t failedScenes;
        GLGraphics::DeviceStatus status;
        bool ok;
        uint32_t resets;
    };
    const Case cases[] = {{0, GLGraphics::kDeviceOk, true, 0}, {1, GLGraphics::kDeviceOk, true, 1},
                          {2, GLGraphics::kDeviceOk, true, 1}, {0, GLGraphics::kDeviceLost, false, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.failedScenes) + " " + std::to_string(c.status));
        graphics_ = std::make_unique<GLGraphics>();
        slept_ = 0;
        graphics_->SetSleepFunction([this](uint32_t ms) { slept_ += ms; });
        ASSERT_TRUE(graphics_->Init());
        graphics_->GetDeviceFaults().failBeginScenes = c.failedScenes;
        graphics_->GetDeviceFaults().status = c.status;
        g_log.clear();
        EXPECT_EQ(graphics_->InitWindow(32, 32, false, false), c.ok);
        EXPECT_EQ(LogCount("First BeginScene failed, try Resetting..."), c.resets);
        EXPECT_GE(slept_, 500u * c.resets);
        EXPECT_EQ(LogCount("Failed to init after resetting device!"), c.ok ? 0u : 1u);
    }
}

// Switching between windowed and fullscreen recreates the device; the resources are unloaded
// and the video streams let their clips go on the way.
TEST_F(DeviceTest, OutputModeSwitchRecreatesTheDevice)
{
    ASSERT_TRUE(Start());
    GLGraphics& g = *graphics_;
    auto owned = std::unique_ptr<Graphics>(graphics_.release());
    Graphics::Create(std::move(owned));
    {
        CountingStream stream;
        host_.offsetRefreshes.clear();
        g_log.clear();
        ASSERT_TRUE(g.ResetWindow(32, 32, true)) << g_log;
        EXPECT_TRUE(g.IsFullscreen());
        EXPECT_EQ(LogCount("Recreating device to choose correct adapter..."), 1u);
        EXPECT_EQ(LogCount("Resetting device with mode change"), 1u);
        EXPECT_EQ(stream.released, 1);
        EXPECT_EQ(stream.recreated, 1);
        EXPECT_EQ(host_.offsetRefreshes, std::vector<bool>{true});
        EXPECT_EQ(g.GetWindowX(), -1);
        ASSERT_TRUE(g.BeginScene());
        g.EndScene();
        EXPECT_TRUE(g.Present());

        // The same mode again only resets.
        ASSERT_TRUE(g.ResetWindow(48, 40, true));
        EXPECT_EQ(stream.released, 1);
        EXPECT_EQ(g.GetBackBufferWidth(), 48u);
        EXPECT_EQ(g.GetBackBufferHeight(), 40u);

        ASSERT_TRUE(g.ResetWindow(32, 32, false));
        EXPECT_FALSE(g.IsFullscreen());
        EXPECT_EQ(stream.released, 2);
    }
    Graphics::Destroy();
}

// A recreated device deletes the programs of the old one, the one in use among them: no GL
// call may name one of them afterwards (it was left in use and given back to as the "previous"
// program by the first program the new device linked).
TEST_F(DeviceTest, RecreationLeavesNoDeletedProgramInUse)
{
    ASSERT_TRUE(Start());
    GLGraphics& g = *graphics_;
    auto owned = std::unique_ptr<Graphics>(graphics_.release());
    Graphics::Create(std::move(owned));
    // The driver reports every failing call in the log, whatever the build.
    if (!gfx::gl::IsDebugOutputInstalled()) gfx::gl::InstallDebugOutput();
    for (const bool fullscreen : {true, false, true}) {
        SCOPED_TRACE(fullscreen ? "to full screen" : "to a window");
        // A draw leaves its combiner program in use.
        ASSERT_TRUE(g.BeginScene());
        Vertex2D quad[6];
        Quad(quad, 0, 0, 8, 8, 0xFFFF0000u);
        g.SetTexture(0, nullptr);
        g.DrawVertex2D(quad, 6, gfx::PRIM_TRIANGLELIST);
        g.EndScene();
        ASSERT_TRUE(g.Present());
        while (glGetError() != GL_NO_ERROR) {
        }
        g_log.clear();

        ASSERT_TRUE(g.ResetWindow(32, 32, fullscreen)) << g_log;
        EXPECT_EQ(LogCount("Recreating device to choose correct adapter..."), 1u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(LogCount("GL Error"), 0u) << g_log;
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_TRUE(current == 0 || glIsProgram(static_cast<GLuint>(current))) << current;
        ASSERT_TRUE(g.BeginScene());
        g.DrawVertex2D(quad, 6, gfx::PRIM_TRIANGLELIST);
        g.EndScene();
        EXPECT_EQ(ReadPixel(g, 4, 4), Rgb(0xFFFF0000u));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(LogCount("GL Error"), 0u) << g_log;
    }
    Graphics::Destroy();
}

// Full screen covers the display whatever the window's windowed size and place: the window
// takes the display's place and size before it asks for desktop full screen. Where the request
// is not carried out (no window manager) the window would otherwise keep a size SDL no longer
// reports, and the frame would be drawn off-centre and cut off. Leaving full screen without a
// new size gives back the geometry the window had when it asked.
TEST_F(DeviceTest, FullScreenCoversTheDisplayWhateverTheWindowedSize)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // The device goes before the window it draws into, whatever stops the test.
    struct WindowGuard {
        std::unique_ptr<GLGraphics>& graphics;
        SDL_Window* window;
        ~WindowGuard()
        {
            graphics.reset();
            if (window) SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    } guard{graphics_, window};
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    graphics_->SetWindow(window);
    ASSERT_TRUE(Start()) << g_log;
    GLGraphics& g = *graphics_;
    struct Case {
        const char* name;
        int w, h, x, y;
    };
    const Case cases[] = {
        {"larger than the display (a scale of 150)", display.w * 3 / 2, display.h * 3 / 2, 0, 0},
        {"smaller, centred (a scale of 80)", display.w * 4 / 5, display.h * 4 / 5, display.w / 10, display.h / 10},
        {"the display's size, moved", display.w, display.h, 7, 9},
        {"taller than the display only", display.w / 2, display.h * 2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(g.ResetWindow(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), false)) << g_log;
        SDL_SetWindowSize(window, c.w, c.h);
        SDL_SetWindowPosition(window, c.x, c.y);
        ASSERT_TRUE(g.ResetWindow(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), true)) << g_log;
        EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
        ASSERT_EQ(SDL_SetWindowFullscreen(window, 0), 0) << SDL_GetError();
        int w = 0, h = 0, x = -1, y = -1;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetWindowPosition(window, &x, &y);
        EXPECT_EQ(w, display.w);
        EXPECT_EQ(h, display.h);
        EXPECT_EQ(x, display.x);
        EXPECT_EQ(y, display.y);
        // The device's own way back to a window sizes it again.
        ASSERT_TRUE(g.ResetWindow(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), true)) << g_log;
        ASSERT_TRUE(g.ResetWindow(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), false)) << g_log;
        SDL_GetWindowSize(window, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

// The device gives back what is still on the card before its context goes, surfaces kept
// loaded among them: left to the process-wide resource manager's end, after the device, their
// textures could only be forgotten.
TEST_F(DeviceTest, ShutDownReleasesTheTexturesStillHeldWhileTheContextLives)
{
    ASSERT_TRUE(Start());
    GLGraphics& g = *graphics_;
    auto owned = std::unique_ptr<Graphics>(graphics_.release());
    Graphics::Create(std::move(owned));
    // The resources, the formats and the data root go back as they were, whatever stops the test.
    struct ResourceGuard {
        ~ResourceGuard()
        {
            Graphics::Destroy();
            res::ResMan::ResetForTests();
            GLSurface::ResetRegistrationForTests();
            vfs::VFS::ResetForTests();
        }
    } guard;
    res::ResMan::ResetForTests();
    GLSurface::ResetRegistrationForTests();
    GLSurface::RegisterFormats();
    vfs::VFS::ResetForTests();
    vfs::VFS::GetInstance().SetDataRoot(folder_.Path());
    const std::string bytes = testsupport::ReadText(testsupport::SourceDir() + "/tests/graphics/fixtures/blocks.png");
    for (const char* name : {"kept.png", "plain.png"}) testsupport::WriteText(folder_.File(name), bytes);

    res::ResMan& manager = res::ResMan::GetInstance();
    auto* kept = dynamic_cast<GLSurface*>(manager.GetResource("kept.png"));
    auto* plain = dynamic_cast<GLSurface*>(manager.GetResource("plain.png"));
    ASSERT_NE(kept, nullptr) << g_log;
    ASSERT_NE(plain, nullptr) << g_log;
    kept->SetKeepLoaded(true);
    ASSERT_TRUE(kept->Bind(0)) << g_log;
    ASSERT_TRUE(plain->Bind(1)) << g_log;
    const GLuint textures[2] = {kept->GetTexture(), plain->GetTexture()};
    ASSERT_NE(textures[0], 0u);
    ASSERT_NE(textures[1], 0u);

    g.ShutdownDevice();
    // Released through the context (a kept surface would otherwise still name its texture).
    EXPECT_EQ(kept->GetTexture(), 0u);
    EXPECT_EQ(plain->GetTexture(), 0u);
    EXPECT_EQ(kept->GetLoadState(), res::LOAD_UNLOADED);
    EXPECT_TRUE(kept->IsKeptLoaded());
    EXPECT_EQ(LogCount("GL Error"), 0u) << g_log;
}

// A screen that loads while the window's context is not current (a focus change at the wrong
// moment) still gets its pictures: the device makes its context current again.
TEST_F(DeviceTest, APictureLoadedWithoutACurrentContextIsNotLost)
{
    ASSERT_TRUE(Start());
    auto owned = std::unique_ptr<Graphics>(graphics_.release());
    Graphics::Create(std::move(owned));
    struct ResourceGuard {
        ~ResourceGuard()
        {
            Graphics::Destroy();
            res::ResMan::ResetForTests();
            GLSurface::ResetRegistrationForTests();
            vfs::VFS::ResetForTests();
        }
    } guard;
    res::ResMan::ResetForTests();
    GLSurface::ResetRegistrationForTests();
    GLSurface::RegisterFormats();
    vfs::VFS::ResetForTests();
    vfs::VFS::GetInstance().SetDataRoot(folder_.Path());
    testsupport::WriteText(folder_.File("page.png"),
                           testsupport::ReadText(testsupport::SourceDir() + "/tests/graphics/fixtures/blocks.png"));

    ASSERT_EQ(SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr), 0);
    ASSERT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    auto* page = dynamic_cast<GLSurface*>(res::ResMan::GetInstance().GetResource("page.png"));
    ASSERT_NE(page, nullptr) << g_log;
    EXPECT_TRUE(page->Bind(0));
    EXPECT_NE(page->GetTexture(), 0u) << g_log;
    EXPECT_EQ(page->GetLoadState(), res::LOAD_MADE);
    EXPECT_EQ(LogCount("pTexture not initialized"), 0u) << g_log;
}

TEST_F(DeviceTest, StatusQueriesFollowTheDeviceState)
{
    ASSERT_TRUE(Start());
    GLGraphics& g = *graphics_;
    EXPECT_TRUE(g.CanRenderToTexture());
    g.MarkForReset();
    EXPECT_TRUE(g.IsDeviceBusy());
    EXPECT_FALSE(g.IsDeviceReady());
    EXPECT_FALSE(g.CanRenderToTexture());
    EXPECT_FALSE(g.BeginScene());
    ASSERT_TRUE(g.ResetWindow(32, 32, false));
    EXPECT_TRUE(g.IsDeviceReady());

    // A failed present marks the device lost and waits.
    g.ResetRenderStates();
    ASSERT_TRUE(g.BeginScene());
    g.EndScene();
    g.GetDeviceFaults().failPresents = 1;
    slept_ = 0;
    EXPECT_FALSE(g.Present());
    EXPECT_TRUE(g.IsLost());
    EXPECT_FALSE(g.IsLostForGood());
    EXPECT_EQ(slept_, 500u);

    // Releasing device resources empties the stages and lets the render targets go.
    ASSERT_TRUE(g.ResetWindow(32, 32, false));
    const GLuint texture = MakeTexture(1, 1, {0xFFFFFFFFu});
    gfx::gl::BindTexture(0, texture);
    g.ReleaseDeviceResources();
    EXPECT_EQ(gfx::gl::GetBoundTexture(0), 0u);
    EXPECT_EQ(pool_->releases, std::vector<std::string>{"all"});
    glDeleteTextures(1, &texture);

    // Without a device nothing is drawn and nothing fails.
    g.ShutdownDevice();
    EXPECT_FALSE(g.HasDevice());
    EXPECT_FALSE(g.BeginScene());
    Vertex2D v[3];
    g.DrawVertex2D(v, 3, gfx::PRIM_TRIANGLELIST);
    g.Clear(0, 1.0f, 0, true, true, true);
    EXPECT_FALSE(g.Present());
    uint64_t memory = 0;
    EXPECT_FALSE(g.GetTextureMemory(memory, true));
}

// With no 32-bit display mode of at least 1024 x 768, the display counts as 16-bit and the back
// buffer holds 5-6-5 pixels.
TEST_F(DeviceTest, SixteenBitDisplayWithoutLargeTrueColourModes)
{
    struct Case {
        std::vector<GLGraphics::DisplayMode> modes;
        bool sixteen;
    };
    const uint32_t rgb565 = SDL_PIXELFORMAT_RGB565, rgb888 = SDL_PIXELFORMAT_RGB888;
    const std::vector<Case> cases = {
        {{{1024, 768, 60, rgb888, 32}}, false},
        {{{1280, 1024, 0, rgb888, 32}}, false}, // a display that does not tell its refresh rate
        {{{1024, 768, 60, rgb565, 16}, {800, 600, 60, rgb888, 32}}, true},
        {{{1024, 768, 50, rgb888, 32}}, true},
        {{}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes.size());
        graphics_ = std::make_unique<GLGraphics>();
        graphics_->SetSleepFunction([](uint32_t) {});
        graphics_->SetDisplayModeSource([&c] { return c.modes; });
        ASSERT_TRUE(graphics_->Init());
        EXPECT_EQ(graphics_->GetFlags().display16Bit, c.sixteen);
        ASSERT_TRUE(graphics_->InitWindow(16, 16, false, false));
        GLint red = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, gfx::gl::GetSceneFramebuffer());
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
        EXPECT_EQ(red, c.sixteen ? 5 : 8);
    }
}

TEST(DeviceRules, DisplayScale)
{
    const struct {
        uint32_t width, height, screenHeight;
        float scale;
    } cases[] = {{1024, 768, 768, 1.0f},  {1920, 1080, 768, 1.40625f}, {800, 600, 768, 0.78125f},
                 {600, 800, 768, 1.0f},   {2000, 3000, 768, 1.0f},     {4000, 2000, 768, 2.0f},
                 {100, 50, 768, 0.1f},    {1024, 768, 0, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(GLGraphics::ComputeDisplayScale(c.width, c.height, c.screenHeight), c.scale)
            << c.width << "x" << c.height << " on " << c.screenHeight;
    }
}

TEST(DeviceRules, FullscreenRefreshRate)
{
    using Mode = GLGraphics::DisplayMode;
    const std::vector<Mode> sixtyOffered = {{1280, 1024, 75, 0, 32}, {1280, 1024, 60, 0, 32}, {1024, 768, 85, 0, 32}};
    const std::vector<Mode> noSixty = {{1280, 1024, 75, 0, 32}, {1280, 1024, 85, 0, 32}, {1280, 1024, 100, 0, 16}};
    EXPECT_EQ(GLGraphics::ChooseRefreshRate(sixtyOffered, 1280, 1024, false), 60u);
    EXPECT_EQ(GLGraphics::ChooseRefreshRate(noSixty, 1280, 1024, false), 85u);
    EXPECT_EQ(GLGraphics::ChooseRefreshRate(noSixty, 1280, 1024, true), 100u);
    EXPECT_EQ(GLGraphics::ChooseRefreshRate(noSixty, 800, 600, false), 0u);
}

TEST(DeviceRules, LowTextureMemory)
{
    EXPECT_FALSE(GLGraphics::IsLowTextureMemory(256));
    EXPECT_TRUE(GLGraphics::IsLowTextureMemory(255));
    EXPECT_TRUE(GLGraphics::IsLowTextureMemory(1));
    EXPECT_FALSE(GLGraphics::IsLowTextureMemory(0));
}

TEST(DeviceRules, RenderTargetBlacklistIgnoresCase)
{
    EXPECT_TRUE(GLGraphics::IsRenderTargetBlacklisted("Intel(R) 82865g Graphics Controller"));
    EXPECT_TRUE(GLGraphics::IsRenderTargetBlacklisted("INTEL 82865G"));
    EXPECT_TRUE(GLGraphics::IsRenderTargetBlacklisted("NVIDIA Quadro FX 540"));
    EXPECT_FALSE(GLGraphics::IsRenderTargetBlacklisted("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_FALSE(GLGraphics::IsRenderTargetBlacklisted("Intel 82866"));
}

TEST(DeviceRules, ProcessorFromCpuInfo)
{
    const struct {
        const char* what;
        const char* text;
        const char* name;
        int32_t mhz;
    } cases[] = {
        {"x86", "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz\n"
                "cpu MHz\t\t: 1992.004\n\nprocessor\t: 1\nmodel name\t: second\ncpu MHz\t\t: 800.000\n",
         "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz", 1992},
        {"ARM board", "processor\t: 0\nBogoMIPS\t: 108.00\nCPU implementer\t: 0x41\nCPU part\t: 0xd08\n\n"
                      "Hardware\t: BCM2835\nRevision\t: c03111\n",
         "BCM2835", 0},
        {"ARM part only", "processor\t: 0\nCPU implementer\t: 0x41\nCPU part\t: 0xd03\n", "CPU part 0xd03", 0},
        {"empty", "", "unknown", 0},
        {"blank values", "model name\t:\ncpu MHz\t\t: \n", "unknown", 0},
        {"half a MHz rounds up", "model name : Chip\ncpu MHz : 2399.5\n", "Chip", 2400},
    };
    for (const auto& c : cases) {
        const gfx::gl::CpuInfo cpu = gfx::gl::ParseCpuInfo(c.text);
        EXPECT_EQ(cpu.name, c.name) << c.what;
        EXPECT_EQ(cpu.mhz, c.mhz) << c.what;
    }
    gfx::gl::SystemSurvey survey;
    survey.osName = "Linux";
    survey.cpuCount = 4;
    EXPECT_EQ(gfx::gl::FormatSystemInfo(survey), "[Linux : ][Total:0 Free:0 Virtual:0][CPU:unknown x 4 @ unknown Mhz]");
    EXPECT_EQ(gfx::gl::CpuSpeedText(0), "unknown");
    EXPECT_EQ(gfx::gl::CpuSpeedText(1992), "1992 MHz");
}

TEST(DeviceRules, GLVersionText)
{
    const struct {
        const char* text;
        bool ok;
        int32_t major, minor;
    } cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", true, 4, 5},
        {"3.3.0 NVIDIA 535.54.03", true, 3, 3},
        {"OpenGL ES 3.2 Mesa 23.0", true, 3, 2},
        {"4.10", true, 4, 10},
        {"", false, 0, 0},
        {"4", false, 0, 0},
        {"4.x", false, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t major = -1, minor = -1;
        EXPECT_EQ(gfx::gl::ParseGLVersion(c.text, major, minor), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(major, c.major) << c.text;
            EXPECT_EQ(minor, c.minor) << c.text;
        }
    }
}

TEST(DeviceRules, PortraitModesNeedBothSidesAbove1023)
{
    GLWindowResolution chooser;
    EXPECT_FALSE(chooser.IsModeAllowed(768, 1024));
    EXPECT_TRUE(chooser.IsModeAllowed(1200, 1600));
    EXPECT_TRUE(chooser.IsModeAllowed(1024, 768));
    EXPECT_TRUE(chooser.ScalesToFit());
}

} // namespace
