// The application object's start-up, frame, reload, loading screen and shut-down, checked
// through recording stand-ins of the window and the higher services.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include <dlfcn.h>

#include "app_test_fakes.h"
#include "support/allocation_limit.h"
#include "platform/keyboard.h"
#include "platform/window_handler_sdl.h"

using namespace apptest;

namespace {

using Strings = std::vector<std::string>;

class GameAppTest : public AppFixture {};

TEST_F(GameAppTest, InitRunsTheStartUpInOrder)
{
    WriteConfig("Config = { RemapConsole = 192 }");
    TestApp& a = MakeApp();
    a.cheats = true;
    Calls().clear();

    ASSERT_TRUE(a.Init());

    const Strings expected = {
        "app.CreateAppData",
        "app.BuildVersionTags",
        // Configuration, save store, archives, language.
        "gameflow.CreateAchievements",
        "app.CreateGameRMS",
        "rms.Init",
        "rms.Load",
        "app.MountArchives",
        "app.SetupLanguage",
        "text.SetFontScriptPath(fonts/fonts.lua)",
        // Graphics and the window (a new store asks for fullscreen).
        "window.InitGraphics",
        "graphics.CreateDevice",
        "graphics.InitWindow(1366x768,full)",
        "graphics.RegisterImageFormats",
        "graphics.SetFilteringCache",
        "window.RefreshTitle",
        "console.Execute(OnStartUp())",
        "console.Call(SetupLanguage,english)",
        "cursor.Start",
        "app.OnInitInput",
        "app.OnInitFonts",
        "console.Start(scripts/console.lua,verdana)",
        "console.SetToggleKey(192)",
        "text.CreateWordFilter",
        "gameflow.SetupMoreGames",
        "ui.AddSpriteSet(ui_img/loadingsprites.lua)",
        "graphics.CreateCamera",
        "camera.SetClearColor",
        "camera.LookAt",
        "camera.SetProjection",
        "camera.ClearTarget",
        // Back in Init.
        "console.EnableReloadKeys",
        "console.Execute(ReloadGame())",
        "app.InitConsole",
        "app.StartGame",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_TRUE(a.IsStarted());
    EXPECT_TRUE(a.IsInitialising());
    EXPECT_FALSE(a.IsShuttingDown());
    EXPECT_TRUE(a.IsFullscreen());
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_NE(a.GetCamera(), nullptr);
    EXPECT_NE(a.GetGameRMS(), nullptr);
    EXPECT_EQ(util::LoadProgress::GetInstance().GetUserData(), &a);
}

TEST_F(GameAppTest, StartUpStopsWhereTheWindowOrGraphicsFail)
{
    struct Case {
        const char* name;
        bool graphicsFails;
        bool closingAfterInput;
        const char* lastCall;
    };
    const Case cases[] = {
        {"graphics device", true, false, "window.InitGraphics"},
        {"window closed during start-up", false, true, "app.OnInitInput"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp& a = MakeApp();
        window->initGraphicsResult = !c.graphicsFails;
        if (c.closingAfterInput) window->SetClosing(true);
        Calls().clear();
        EXPECT_FALSE(a.Init());
        ASSERT_FALSE(Calls().empty());
        EXPECT_EQ(Calls().back(), c.lastCall);
        EXPECT_FALSE(Called("app.StartGame"));
        EXPECT_FALSE(a.IsStarted());
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

TEST_F(GameAppTest, TickRunsOneFrameInOrder)
{
    struct Case {
        const char* name;
        bool closing;
        bool mouseInside;
        bool fullscreen;
        Strings calls;
        bool result;
    };
    const Case cases[] = {
        {"pointer inside", false, true, false, {"window.Tick", "gameflow.Update", "cursor.Update", "window.IdleSleep"}, true},
        {"pointer outside, windowed", false, false, false, {"window.Tick", "gameflow.Update", "window.IdleSleep"}, true},
        {"pointer outside, fullscreen", false, false, true, {"window.Tick", "gameflow.Update", "cursor.Update", "window.IdleSleep"}, true},
        {"closing", true, true, false, {"window.Tick", "window.IdleSleep"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp& a = MakeApp();
        ASSERT_TRUE(a.Init());
        window->SetClosing(c.closing);
        window->SetMouseInside(c.mouseInside);
        window->SetFullscreenFlag(c.fullscreen);
        Calls().clear();
        EXPECT_EQ(a.Tick(), c.result);
        EXPECT_EQ(CallsWith({"window.", "gameflow.", "cursor."}), c.calls);
        application.reset();
        util::Logger::GetInstance().ResetForTests();
    }
}

// A data owner that counts its live instances.
class LiveOwner : public GameRMSChunk {
public:
    static constexpr uint32_t kId = 0x4556494C;  // "LIVE"
    static inline int live = 0;
    static GameRMSChunk* Create() { return new LiveOwner; }
    LiveOwner() { ++live; }
    ~LiveOwner() override { --live; }
    uint32_t GetId() override { return kId; }
};

TEST_F(GameAppTest, ReloadTearsDownAndStartsAgainInItsOwnFrame)
{
    GameRMSChunk::Register(LiveOwner::kId, &LiveOwner::Create, true);
    TestApp& a = MakeApp();
    ASSERT_TRUE(a.Init());
    graphics.exists = true;  // the device outlives a reload
    // The file says one thing, the first store's memory another: the reloaded store must
    // show the file's.
    GameRMS* first = a.GetGameRMS();
    ASSERT_NE(first, nullptr);
    const bool savedHints = !first->GetHints();
    first->SetHints(savedHints);
    ASSERT_TRUE(first->Save());
    first->SetHints(!savedHints);
    ASSERT_NE(first->FindChunk(LiveOwner::kId, true), nullptr);
    ASSERT_EQ(LiveOwner::live, 1);
    a.RequestReload();
    Calls().clear();

    EXPECT_TRUE(a.Tick());

    const Strings teardown = {
        "app.TearDownForReload",
        "rms.ResetChunks",
        "rms.Delete",
        "gameflow.ClearPopups",
        "gameflow.Reset",
        "cursor.ReleaseCursors",
        "ui.DeleteAllPanels",
        "scene.ClearCutsceneCaches",
        "scene.ClearParticleCache",
        "graphics.ClearAtlas",
        "ui.ClearSpriteSet",
        "audio.StopAllSounds",
        "audio.ShutdownManager",
        "audio.StopPlayback",
        "audio.ReleaseLoadedSounds",
        "audio.ClearPendingList",
        "app.CreateAppData",
    };
    ASSERT_GE(Calls().size(), teardown.size());
    EXPECT_EQ(Strings(Calls().begin(), Calls().begin() + teardown.size()), teardown);
    // No save during the tear-down; the device is kept, so only the start-up option applies.
    EXPECT_FALSE(Called("rms.Save"));
    EXPECT_FALSE(Called("window.InitGraphics"));
    EXPECT_TRUE(Called("graphics.ApplyStartupOption"));
    EXPECT_TRUE(Called("rms.Load"));
    EXPECT_TRUE(Called("app.StartGame"));
    // Nothing of an ordinary frame.
    EXPECT_FALSE(Called("window.Tick"));
    EXPECT_FALSE(Called("gameflow.Update"));
    EXPECT_FALSE(a.IsReloadRequested());
    // A new store, read from disk; the old one took its owners with it.
    GameRMS* second = a.GetGameRMS();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GameRMS::GetInstance(), second);
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_EQ(second->GetHints(), savedHints);
    EXPECT_EQ(LiveOwner::live, 0);
    EXPECT_EQ(second->FindChunk(LiveOwner::kId, false), nullptr);

    // A reload whose start-up fails still ends its frame with true.
    window->SetClosing(true);
    a.RequestReload();
    EXPECT_TRUE(a.Tick());
    EXPECT_FALSE(a.IsReloadRequested());
    GameRMSChunk::ResetFactoryForTests();
}

TEST_F(GameAppTest, LoadingStepDrawsTheProgressOfEachStep)
{
    FakeWidget* panel = ui.AddPanel("loading");
    FakeWidget* bar = panel->AddChild("LoadingProgress");
    TestApp& a = MakeApp();
    a.loadingStepsInStart = 2;
    ASSERT_TRUE(a.Init());

    ASSERT_EQ(bar->progress.size(), 2u);
    EXPECT_FLOAT_EQ(bar->progress[0], 0.001f);
    EXPECT_FLOAT_EQ(bar->progress[1], 0.002f);
    EXPECT_EQ(a.GetLoadingStepsDone(), 2);
    EXPECT_FALSE(panel->visible);

    Calls().clear();
    a.SetLoadingStepsExpected(4);
    a.CallLoadingCallback();
    const Strings oneStep = {
        "graphics.SetFilteringCache", "graphics.ResetRenderStates", "graphics.Clear", "graphics.BeginScene",
        "ui.loading.SetVisible(0)", "ui.loading.Render", "text.RenderFontCache", "graphics.RenderDebugDraw",
        "audio.Update", "cursor.RenderSoftware", "graphics.EndScene", "graphics.Present",
        "graphics.SetFilteringCache", "window.IdleSleep", "window.Tick",
    };
    EXPECT_EQ(Calls(), oneStep);
    EXPECT_FLOAT_EQ(bar->progress.back(), 0.75f);

    struct Case {
        const char* name;
        bool focus;
        bool beginScene;
        bool suppressed;
    };
    const Case idle[] = {
        {"no focus", false, true, false},
        {"scene cannot begin", true, false, false},
        {"suppressed", true, true, true},
    };
    for (const Case& c : idle) {
        SCOPED_TRACE(c.name);
        window->SetFocus(c.focus);
        graphics.beginSceneResult = c.beginScene;
        a.SetLoadingScreenSuppressed(c.suppressed);
        Calls().clear();
        a.CallLoadingCallback();
        EXPECT_EQ(a.GetLoadingStepsDone(), 3);
        EXPECT_FALSE(Called("window.Tick"));
        EXPECT_FALSE(Called("graphics.Present"));
    }

    // Closing while loading hands over to the window's quit hook.
    window->SetFocus(true);
    graphics.beginSceneResult = true;
    a.SetLoadingScreenSuppressed(false);
    window->SetClosing(true);
    Calls().clear();
    a.CallLoadingCallback();
    EXPECT_EQ(Calls().back(), "window.OnQuitDuringLoading");
}

TEST_F(GameAppTest, LoadingScreenFindsItsPanelsAgainAfterAReload)
{
    ui.AddPanel("loading")->AddChild("LoadingProgress");
    TestApp& a = MakeApp();
    a.loadingStepsInStart = 1;
    ASSERT_TRUE(a.Init());

    // The reload deletes the panels; the next start-up loads new ones.
    a.RequestReload();
    graphics.exists = true;
    Calls().clear();
    ASSERT_TRUE(a.Tick());
    EXPECT_TRUE(Called("ui.FindPanel(loading)"));

    FakeWidget* newBar = ui.AddPanel("loading")->AddChild("LoadingProgress");
    a.CallLoadingCallback();
    ASSERT_EQ(newBar->progress.size(), 1u);
    EXPECT_FLOAT_EQ(newBar->progress[0], 3.0f / 1000.0f);
}

namespace shutdownorder {

void EarlyA() { Record("callback.A"); }
void LateB();
void EarlyC() { Record("callback.C"); }
void LateD() { Record("callback.D"); }
void LateB()
{
    Record("callback.B");
    // Too late: shut-down is under way.
    GameApp::GetInstance()->AddShutdownCallback(&LateD, false);
}

} // namespace shutdownorder

TEST_F(GameAppTest, ShutdownRunsInOrderWithCallbacksAndListeners)
{
    using namespace shutdownorder;
    TestApp& a = MakeApp();
    ASSERT_TRUE(a.Init());
    a.AddShutdownCallback(&EarlyA, true);
    a.AddShutdownCallback(&LateB, false);
    a.AddShutdownCallback(&EarlyC, true);
    a.AddShutdownCallback(&EarlyA, false);  // moves to the end, now late
    a.AddShutdownCallback(nullptr, true);
    int owner = 0;
    a.AddListener(&owner, [](int32_t event, int32_t value) {
        Record("listener(" + std::to_string(event) + "," + std::to_string(value) + ")");
    });
    Calls().clear();

    EXPECT_TRUE(a.Shutdown());

    const Strings expected = {
        "gameflow.ReleaseScreenScale",
        "callback.C",
        "listener(2,0)",
        "cursor.Shutdown",
        "window.OnQuitDuringLoading",
        "audio.StopPlayback",
        "audio.ShutdownManager",
        "gameflow.Shutdown",
        "gameflow.ClearPopups",
        "text.ClearInlineSprites",
        "text.ShutdownFonts",
        "console.Shutdown",
        "ui.DeleteAllPanels",
        "graphics.ReleaseHitMasks",
        "graphics.ReleaseStreams",
        "rms.Save",
        "rms.ResetChunks",
        "rms.Delete",
        "callback.A",
        "callback.B",
        "listener(3,0)",
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_FALSE(a.IsStarted());
    EXPECT_TRUE(a.IsShuttingDown());
    EXPECT_EQ(a.GetCamera(), nullptr);
    EXPECT_EQ(a.GetGameRMS(), nullptr);
    EXPECT_TRUE(util::FileExists(dir.File("test.rms")));

    // Listeners and callbacks are gone.
    Calls().clear();
    a.NotifyListeners(5, 1);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameAppTest, ShutdownSavesOnlyAStoreThatFinishedLoading)
{
    TestApp& a = MakeApp();
    a.finishLoad = false;
    ASSERT_TRUE(a.Init());
    Calls().clear();
    a.Shutdown();
    EXPECT_EQ(CallsWith({"rms."}), (Strings{"rms.ResetChunks", "rms.Delete"}));
    EXPECT_FALSE(util::FileExists(dir.File("test.rms")));
}

// A frame that runs out of memory ends the game: a message box, the window closed, and the
// shutdown after it still saves; the main loop's frame never lets the exception out.
TEST_F(GameAppTest, OutOfMemoryInAFrameClosesWithAMessageAndSaves)
{
    TestApp& a = MakeApp();
    ASSERT_TRUE(a.Init());
    flow.updateClaims = size_t{64} << 20;
    Calls().clear();
    {
        testsupport::ScopedAllocationLimit limit(size_t{16} << 20);
        EXPECT_FALSE(a.RunFrame());
    }
    flow.updateClaims = 0;
    EXPECT_EQ(CallsWith({"gameflow.", "window.ShowMessage", "window.CloseWindow"}),
              (Strings{"gameflow.Update", "window.ShowMessage", "window.CloseWindow"}));
    EXPECT_EQ(window->lastMessageCaption, u"Out of memory");
    EXPECT_TRUE(a.IsQuitting());
    Calls().clear();
    EXPECT_TRUE(a.Shutdown());
    EXPECT_TRUE(Called("rms.Save"));
    EXPECT_TRUE(util::FileExists(dir.File("test.rms")));
}

TEST_F(GameAppTest, ApplicationPointerFollowsTheObject)
{
    EXPECT_EQ(GameApp::GetInstance(), nullptr);
    TestApp& a = MakeApp();
    EXPECT_EQ(GameApp::GetInstance(), &a);
    EXPECT_EQ(window->GetAppCallbacks() != nullptr, true);
    ASSERT_TRUE(a.Init());
    application.reset();
    EXPECT_EQ(GameApp::GetInstance(), nullptr);
    // The loading screen no longer points at the dead application.
    EXPECT_EQ(util::LoadProgress::GetInstance().GetCallback(), nullptr);
}

// What the window asks of the application around focus, dragging and the device.
TEST_F(GameAppTest, WindowLinkAsksTheDeviceAndTheScreen)
{
    MakeApp();
    AppCallbacks& link = window->Link();
    // Only a device making its window or resetting is busy: a lost one waits for its reset,
    // and focus loss meanwhile still minimises and gives the desktop its mode back.
    const struct {
        bool initialising, resetting, lost, busy;
    } devices[] = {
        {false, false, false, false}, {true, false, false, true}, {false, true, false, true}, {false, false, true, false}};
    for (const auto& d : devices) {
        graphics.initialising = d.initialising;
        graphics.resetting = d.resetting;
        graphics.lost = d.lost;
        EXPECT_EQ(link.IsDeviceBusy(), d.busy) << d.initialising << d.resetting << d.lost;
    }
    link.MarkDeviceForReset();
    EXPECT_TRUE(Called("graphics.MarkForReset"));

    // Dragging the window pauses the audio and its end resumes it, each when the screen agrees.
    const struct {
        bool pauses, resumes;
        Strings calls;
    } moves[] = {
        {true, true, {"audio.OnFocusLost", "audio.OnFocusGained"}},
        {false, true, {"audio.OnFocusGained"}},
        {true, false, {"audio.OnFocusLost"}},
    };
    for (const auto& m : moves) {
        Calls().clear();
        flow.pausesAudio = m.pauses;
        flow.resumesAudio = m.resumes;
        link.OnSizeMoveStart(false);
        link.OnSizeMoveEnd();
        EXPECT_EQ(CallsWith({"audio.OnFocus"}), m.calls) << m.pauses << m.resumes;
    }
}

// The real window over SDL's offscreen driver: a game application that never takes the long
// background sleep still gets its held keys released when the window loses focus, and the
// main loop ends when the window is asked to close.
TEST_F(GameAppTest, RealWindowReleasesKeysOnFocusLossAndClosesOnQuit)
{
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The EGL driver stays loaded for the rest of the process: SDL unloads it with its
    // per-display data still allocated, which the leak check would otherwise report.
    static void* const egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
    (void)egl;
    app::WindowOnlyGraphics windowOnly;
    app::SetGraphics(&windowOnly);

    auto* sdlWindow = new WindowHandlerSDL();
    application = std::make_unique<TestApp>(sdlWindow, dir.File("zel.log"));
    TestApp& a = *application;
    a.sleepsWhenInactive = false;
    ASSERT_TRUE(sdlWindow->InitWindow("zeltest", "zeltest", 0, 0, 640, 480));
    ASSERT_TRUE(a.Init());
    ASSERT_TRUE(a.Tick());
    ASSERT_TRUE(sdlWindow->GetHasFocus());

    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    keyboard.ResetForTests();
    keyboard.OnKeyDown('A');
    ASSERT_TRUE(keyboard.IsKeyDown('A'));

    SDL_Event focusLost{};
    focusLost.type = SDL_WINDOWEVENT;
    focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focusLost.window.windowID = sdlWindow->GetWindowId();
    ASSERT_EQ(SDL_PushEvent(&focusLost), 1);
    EXPECT_TRUE(a.Tick());
    EXPECT_FALSE(sdlWindow->GetHasFocus());
    EXPECT_FALSE(sdlWindow->IsBackgroundSleep());
    EXPECT_FALSE(keyboard.IsKeyDown('A'));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(a.Tick());
    EXPECT_TRUE(a.IsQuitting());
    EXPECT_TRUE(a.Shutdown());
    application.reset();
    app::SetGraphics(&graphics);

    util::Logger::GetInstance().Shutdown();
    const std::string log = testsupport::ReadText(dir.File("zel.log"));
    EXPECT_NE(log.find("SESSION STARTING"), std::string::npos);
    EXPECT_NE(log.find("Logfile created"), std::string::npos);
    EXPECT_NE(log.find("Graphics shutdown"), std::string::npos);
    unsetenv("XDG_DATA_HOME");
}

} // namespace
