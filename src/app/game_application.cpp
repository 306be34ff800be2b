/*
 * Runs the application from start-up through its frames to shut-down, and joins the window to the
 * graphics, UI, text, audio, console and game flow services. Init builds everything in a fixed
 * order, RunFrame wraps Tick with the out-of-memory handling, and Shutdown releases the parts
 * while shut-down callbacks run at both ends. A reload is only a flag until the next Tick, which
 * then tears down the content and calls Init again while the window and the device stay. The
 * window reaches the graphics service through WindowLink, and long loads redraw the screen through
 * LoadingStep.
 */
#include "app/game_application.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <new>
#include <thread>

#include "app/game_rms.h"
#include "core/load_progress.h"
#include "core/log.h"
#include "core/profiler.h"
#include "core/random.h"
#include "core/sound_random.h"
#include "core/resman.h"
#include "core/state_cache.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/system_error.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "core/web_autopatcher.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/system_functions.h"
#include "platform/window_handler_sdl.h"

namespace app {

namespace {

// The application's own copy of the offsets. SetPixelOffsets does not tell the graphics service,
// so a caller that changes them passes them on itself, as ResetPixelOffsets does.
int32_t gPixelOffsetX = 0;
int32_t gPixelOffsetY = 0;
uint32_t gSeedForTests = 0;

void SleepMilliseconds(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int32_t minWindowedWidth = 800;
int32_t minWindowedHeight = 600;

void GetPixelOffsets(int32_t& x, int32_t& y)
{
    x = gPixelOffsetX;
    y = gPixelOffsetY;
}

void SetPixelOffsets(int32_t x, int32_t y)
{
    gPixelOffsetX = x;
    gPixelOffsetY = y;
}

std::string FormatWindowSize(uint32_t width, uint32_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

const char* GetWarningKey(int32_t code)
{
    switch (code) {
    case kWarningResolutionTooSmall: return "RESOLUTION_TOO_SMALL_TXT";
    case kWarningPortraitNotSupported: return "PORTRAIT_MODE_IS_NOT_SUPPORTED_TXT";
    case kWarningNoSound: return "NO_SOUND_DETECTED_TXT";
    case kWarningLowHardware: return "LOW_HARDWARE_SPEC_TXT";
    // An unknown code still gives a text key, so callers need no null check.
    default: return "UNKNOWN_APPWARNING_ERROR";
    }
}

bool IsPlainLanguageName(const std::string& name)
{
    // The name can end up in a path, so dots, slashes and spaces are refused: "pt_br" passes,
    // while "../x" and "2nd" fail on their first character.
    if (name.empty() || name.size() > 32) return false;
    if (name[0] < 'a' || name[0] > 'z') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool IsUsableLanguageName(const std::string& name)
{
    // Only the test is lower-cased: "German" passes, but the caller's string keeps its capital.
    return GetText().IsLanguageKnown(name) || IsPlainLanguageName(num::ToLowerCopy(name));
}

} // namespace app

namespace {

// Not owned. The constructor sets it and the destructor clears it, unless a newer application has
// taken its place.
GameApp* gApplication = nullptr;

} // namespace

// ---- Construction ------------------------------------------------------------------------

GameApp::GameApp(WindowHandler* window, int32_t, const std::string& logPath) : window_(window)
{
    gApplication = this;
    windowLink_ = std::make_unique<WindowLink>(*this);
    // The window gets a bare pointer to the link, so the destructor withdraws it before either of
    // them is destroyed.
    if (window_) window_->SetAppCallbacks(windowLink_.get());
    app::GetText().EnsureStringTableHook();

    util::Logger& log = util::Logger::GetInstance();
    log.Init(logPath, false);
    log.decorate = true;
    log.flushAfterMessage = true;
    LOG_MSG(MSG_INIT) << "Logfile created";
}

GameApp::~GameApp()
{
    // A lost display must not reach a dead application (one that never shut down).
    SetDisplayLostCallback(nullptr, nullptr);
    // The settings and the editor go first, while the window and the services they may use are
    // still there.
    settings_.reset();
    if (editor_) {
        editor_->Stop();
        editor_.reset();
    }
    // The loading screen must not be redrawn through a dead application.
    util::LoadProgress& progress = util::LoadProgress::GetInstance();
    // Another user of the progress callback keeps its registration.
    if (progress.GetUserData() == this) progress.SetCallback(nullptr, nullptr);
    if (window_) window_->SetAppCallbacks(nullptr);
    window_.reset();
    warnings_.clear();
    shutdownCallbacks_.clear();
    listeners_.clear();
    if (gApplication == this) gApplication = nullptr;
}

GameApp* GameApp::GetInstance()
{
    return gApplication;
}

// ---- Start-up ----------------------------------------------------------------------------

void GameApp::SetRandomSeedForTests(uint32_t seed)
{
    app::gSeedForTests = seed;
}

bool GameApp::Init()
{
    initialising_ = true;
    CreateAppData();
    if (UsesVersionTags()) BuildVersionTags();
    if (!InitGraphics()) return false;
    // A lost display ends the process at once: what the store holds is saved first.
    SetDisplayLostCallback([](void* app) { static_cast<GameApp*>(app)->SaveGameStore(); }, this);
    if (AreCheatsEnabled()) app::GetConsole().EnableReloadKeys();
    // A test seed other than 0 makes runs repeatable; 0 means the clock, which gives the same seed
    // to two starts within one second. Seeding comes before ReloadGame() and StartGame, so what
    // they draw follows from the seed.
    const uint32_t seed = app::gSeedForTests != 0 ? app::gSeedForTests : static_cast<uint32_t>(std::time(nullptr));
    num::SeedRand15(seed);
    // Setting the lowest bit makes the second seed odd and so never 0: seed 42 gives the pair 42
    // and 43.
    num::SeedSoundRandom(seed, seed | 1u);
    app::GetConsole().Execute("ReloadGame()");
    InitConsole();
    // From here on, steps reported during StartGame redraw the loading screen through
    // RunLoadingStep.
    util::LoadProgress::GetInstance().SetCallback(&GameApp::LoadingStep, this);
    StartGame();
    if (loadingPanel_) loadingPanel_->SetVisible(false);
    // On a first start this comes last, so the cursor update in Tick and ToggleFullscreen do
    // nothing while the game is still loading.
    started_ = true;
    // Lets AddShutdownCallback accept entries again when the game is started after a Shutdown in
    // the same process.
    shuttingDown_ = false;
    return true;
}

bool GameApp::InitGraphics()
{
    LoadConfig("config.ini");
    // Without a store the flag keeps the value it already has.
    if (gameRms_) fullscreen_ = gameRms_->IsFullscreen();

    if (!window_) return false;
    // After a reload the graphics still exist, so the window and the device are kept and only the
    // content is set up again.
    if (!app::GetGraphics().Exists()) {
        if (!window_->InitGraphics()) return false;
        if (!SetupWindow()) return false;
        window_->RefreshTitle();
    }
    // Tick clears the request only after Init returns, so this branch runs on a reload and not on
    // a first start.
    if (reloadRequested_) app::GetGraphics().ApplyStartupOption();
    SystemErrorManager::GetInstance().Poll();

    if (gameRms_) {
        std::string language = gameRms_->GetLanguage();
        // An empty name means no choice was stored and gives English; an unusable one gives the
        // default language instead and is logged.
        if (language.empty()) language = "english";
        // The name reaches a script: only a plain name, and only as a value.
        if (!app::IsUsableLanguageName(language)) {
            LOG_MSG(MSG_ERROR) << "Ignoring unusable language name in the save file; using " << GetDefaultLanguage();
            language = GetDefaultLanguage();
        }
        app::GetConsole().Execute("OnStartUp()");
        app::GetConsole().CallFunction("SetupLanguage", language);
    }

    app::GetCursor().Start();
    LOG_MSG(MSG_INIT) << "Input initializes";
    OnInitInput();
    // The player may close the window during the steps above; stopping here avoids loading fonts
    // and a console for a window that is going away.
    if (window_->IsClosing()) return false;
    OnInitFonts();

    app::ConsoleService& console = app::GetConsole();
    console.Start("scripts/console.lua", "verdana");
    // 0, also the result of a missing entry, leaves the console's own toggle key in place.
    if (const int32_t key = GetConfigInt("RemapConsole", 0); key != 0) console.SetToggleKey(key);
    LOG_MSG(MSG_INIT) << "Console initialized";

    app::GetText().CreateWordFilter();
    app::GetGameFlow().SetupMoreGames(GetMoreGamesSetupFlag());
    app::GetUI().AddSpriteSet("ui_img/loadingsprites.lua", 1);

    camera_ = app::GetGraphics().CreateCamera({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 60.0f, 1.0f, 1.0f, 5000.0f);
    if (camera_) {
        camera_->SetClearColor(0xFF000000u);
        // Looks from 20 above and 20 behind the origin down at it, at 45 degrees. The projection
        // set next, with its 4:3 aspect, replaces the one given at creation.
        camera_->LookAt({0, 20, -20}, {0, 0, 0}, {0, 1, 0});
        camera_->SetProjection(30.0f, 1.3333334f, 5.0f, 4000.0f);
        camera_->ClearTarget(true, true, true, 1.0f, 0);
    }
    return true;
}

void GameApp::CreateAppData()
{
    appData_ = std::make_unique<app::AppData>();
}

GameRMS* GameApp::CreateGameRMS()
{
    // Returns an owning pointer, which the caller must take over. Without a window the save folder
    // is an empty string.
    GameRMS* store = NewGameRMS(window_ ? window_->GetSaveFolder() : std::string(), GetSaveFileName());
    if (!store) return nullptr;
    // Profiles become debug profiles by name only where cheats are on.
    if (AreCheatsEnabled()) store->SetDebugAccessText(GetCheatCode());
    if (WindowHandler* window = window_.get()) {
        // The lambda holds a bare window pointer, so the store must not report a message once the
        // window has been destroyed.
        store->SetMessageSink([window](const std::u16string& caption, const std::u16string& text) {
            window->ShowMessage(caption, text);
        });
    }
    return store;
}

GameRMS* GameApp::NewGameRMS(const std::string& saveFolder, const std::string& saveFileName)
{
    return new GameRMS(saveFolder, saveFileName);
}

app::Achievements* GameApp::CreateAchievements()
{
    // release() gives up ownership, so the caller has to store or delete the result.
    // CreateGameSettings below works the same way, and SetupMainMenu keeps its result in
    // settings_.
    return app::GetGameFlow().CreateAchievements().release();
}

app::GameSettings* GameApp::CreateGameSettings()
{
    return app::GetGameFlow().CreateGameSettings().release();
}

// ---- Loading screen ----------------------------------------------------------------------

void GameApp::CallLoadingCallback()
{
    util::LoadProgress& progress = util::LoadProgress::GetInstance();
    if (util::LoadProgress::Callback callback = progress.GetCallback()) callback(progress.GetUserData());
}

bool GameApp::LoadingStep(void* application)
{
    // A static function with a plain pointer fits the callback type; the pointer is the
    // application that Init registered.
    if (application) static_cast<GameApp*>(application)->RunLoadingStep();
    return true;
}

void GameApp::RunLoadingStep()
{
    if (loadingScreenSuppressed_) return;
    // A step that arrives without focus, or for which no scene can begin, returns before the
    // counter below, so the bar advances by drawn steps only.
    if (!window_ || !window_->GetHasFocus()) return;

    app::GraphicsService& graphics = app::GetGraphics();
    graphics.SetFilteringCache(true);
    graphics.ResetRenderStates();
    graphics.Clear(0xFFFFFFFFu, 1.0f, 0);
    if (!graphics.BeginScene()) return;

    ++loadingStepsDone_;
    // With 12 steps expected, the third gives 0.25. An expected count of 0 shows a full bar and
    // avoids the division; more steps than expected give a value above 1.
    const float progress = loadingStepsExpected_ > 0
                               ? static_cast<float>(loadingStepsDone_) / static_cast<float>(loadingStepsExpected_)
                               : 1.0f;
    // The panel may not be loaded yet during the first steps, so the search is repeated until the
    // bar is found. The pointers are then kept until a reload or Shutdown deletes the panels.
    if (!loadingBar_) {
        loadingPanel_ = app::GetUI().FindPanel("loading");
        if (loadingPanel_) loadingBar_ = loadingPanel_->FindChild("LoadingProgress");
    }
    if (loadingBar_) loadingBar_->SetProgress(progress);
    if (loadingPanel_) {
        // Hidden from the UI manager's own drawing, drawn here directly.
        loadingPanel_->SetVisible(false);
        loadingPanel_->Render();
    }

    const double now = util::Timer::GetSeconds();
    // The first step has no earlier frame to measure from, so its time is 0 and the clamp raises
    // it to kMinDelta.
    if (lastLoadingFrameEnd_ < 0) lastLoadingFrameEnd_ = now;
    const float frameSeconds =
        std::clamp(static_cast<float>(now - lastLoadingFrameEnd_), util::Timer::kMinDelta, 0.1f);
    lastLoadingFrameEnd_ = now;

    app::GetText().RenderFontCache();
    graphics.RenderDebugDraw();
    app::GetAudio().Update(frameSeconds);
    app::GetCursor().RenderSoftware();
    graphics.EndScene();
    graphics.Present();
    graphics.SetFilteringCache(true);

    window_->IdleSleep();
    window_->Tick(frameSeconds);
    // Tick does not run during a load, so a close request has to be handled here.
    if (window_->IsClosing()) window_->OnQuitDuringLoading();
}

// ---- Frame -------------------------------------------------------------------------------

bool GameApp::Tick()
{
    if (reloadRequested_) {
        // The reload takes the whole frame. It happens here, at the top, when no panel or script
        // of the old content is in the middle of a call from this method.
        TearDownForReload();
        Init();
        // Cleared last because InitGraphics reads the flag to recognise a reload; a request made
        // during Init is therefore cleared as well.
        reloadRequested_ = false;
        return true;
    }
    if (!window_) return false;

    util::Timer& timer = util::Timer::GetInstance();
    const float frameSeconds = timer.GetFrameTime();
    window_->Tick(frameSeconds);
    // The window's Tick may have started the closing, and then no game update follows in this
    // frame.
    if (!window_->IsClosing()) {
        util::Profiler& profiler = util::Profiler::GetInstance();
        profiler.Reset();
        timer.Tick();
        app::GetGameFlow().Update();
        web::WebAutopatcher::GetInstance().Update();
        // In a window the cursor is updated only while the mouse is inside; in fullscreen it is
        // updated regardless.
        if (started_ && (window_->IsMouseInside() || window_->IsFullscreen())) app::GetCursor().Update(frameSeconds);
        profiler.Update();
    }
    window_->IdleSleep();
    return !IsQuitting();
}

bool GameApp::RunFrame()
{
    try {
        return Tick();
    } catch (const std::bad_alloc&) {
        LOG_MSG(MSG_ERROR) << "Out of memory during a frame; the game closes and saves";
        const std::u16string caption = u"Out of memory";
        const std::u16string text = u"The game ran out of memory and has to close. Your progress is saved.";
        if (window_) {
            window_->ShowMessage(caption, text);
        } else {
            SystemFunctions::ShowMessage(caption, text);
        }
        // This handler only closes the editor and the window; the store is written by
        // SaveGameStore, which Shutdown calls.
        CloseWindow();
        return false;
    }
}

void GameApp::RequestReload()
{
    // Only marks the request, so a script or a panel can ask for a reload and return before its
    // own objects are deleted in the next Tick.
    reloadRequested_ = true;
}

void GameApp::TearDownForReload()
{
    if (!KeepsAchievements()) achievements_.reset();
    // Unlike Shutdown, a reload does not call SaveGameStore before it drops the store.
    if (gameRms_) {
        gameRms_->ResetChunks();
        gameRms_.reset();
    }
    // Popups hold panels, so they are cleared before DeleteAllPanels.
    app::GetGameFlow().ClearPopups();
    app::GetGameFlow().Reset();
    app::GetCursor().ReleaseCursors();
    app::GetUI().DeleteAllPanels();
    // The panels are gone: the loading screen looks them up again.
    loadingPanel_ = nullptr;
    loadingBar_ = nullptr;
    app::GetScene().ClearCutsceneCaches();
    app::GetScene().ClearParticleCache();
    app::GetGraphics().ClearAtlas();
    app::GetUI().ClearSpriteSet();
    res::ResMan::GetInstance().UnloadAll();
    res::ResMan::GetInstance().Clear();
    lang::StrMan::GetInstance().Clear();
    app::AudioService& audio = app::GetAudio();
    // Without a manager there is nothing to stop, but the playback, the loaded sounds and the
    // pending list are cleared in either case.
    if (audio.ManagerExists()) {
        audio.StopAllSounds();
        audio.ShutdownManager();
    }
    audio.StopPlayback();
    audio.ReleaseLoadedSounds();
    audio.ClearPendingList();
    // Init creates a new one through CreateAppData.
    appData_.reset();
}

// ---- Shut-down ---------------------------------------------------------------------------

void GameApp::SaveGameStore()
{
    // A store that was never loaded is not written, so its empty state cannot replace the player's
    // file. Both a lost display and Shutdown save through here.
    if (!gameRms_ || !gameRms_->IsLoaded() || !SaveOnShutdown()) return;
    // The save goes through a temporary file: a failure half-way keeps the old one.
    try {
        gameRms_->Save();
    } catch (const std::bad_alloc&) {
        LOG_MSG(MSG_ERROR) << "Out of memory while saving " << gameRms_->GetSavePath() << "; the previous save is kept";
    }
}

bool GameApp::Shutdown()
{
    started_ = false;
    // From here on AddShutdownCallback ignores new entries, so a callback cannot register itself
    // again and keep the loops below running.
    shuttingDown_ = true;
    app::GetGameFlow().ReleaseScreenScale();

    // Early callbacks, newest first.
    for (;;) {
        // The search starts afresh on each pass because a callback may remove others and
        // invalidate iterators. With A (early), B, C (early) and D registered in that order, C and
        // A run here, and D and B at the end.
        auto it = std::find_if(shutdownCallbacks_.rbegin(), shutdownCallbacks_.rend(),
                               [](const ShutdownEntry& e) { return e.early; });
        if (it == shutdownCallbacks_.rend()) break;
        // Copied out first, since the erase destroys the entry. The entry is gone before the call,
        // so the callback may remove itself without harm.
        const ShutdownCallback callback = it->callback;
        // base() of a reverse iterator points one past its element; stepping on once before
        // converting gives the element itself.
        shutdownCallbacks_.erase(std::next(it).base());
        callback();
    }
    NotifyListeners(kEventShutdownStart, 0);

    app::GetCursor().Shutdown();
    if (window_) window_->OnQuitDuringLoading();

    app::AudioService& audio = app::GetAudio();
    audio.StopPlayback();
    if (audio.ManagerExists()) audio.ShutdownManager();
    LOG_MSG(MSG_INIT) << "Server connection shutdown";

    app::GetGameFlow().Shutdown();
    // The popups outlive the game otherwise: a game started again in this process would find
    // them holding panels that are deleted below.
    app::GetGameFlow().ClearPopups();
    LOG_MSG(MSG_INIT) << "Gameflow manager shutdown";

    app::GetText().ClearInlineSprites();
    app::GetText().ShutdownFonts();
    LOG_MSG(MSG_INIT) << "Font manager shutdown";

    app::GetConsole().Shutdown();
    LOG_MSG(MSG_INIT) << "Console shutdown";

    script::StateCache::GetInstance().Shutdown();
    LOG_MSG(MSG_INIT) << "StateCache shutdown";

    camera_.reset();

    // The cached loading pointers refer to panels deleted here, so they are reset with them.
    app::GetUI().DeleteAllPanels();
    loadingPanel_ = nullptr;
    loadingBar_ = nullptr;
    LOG_MSG(MSG_INIT) << "UI shutdown";

    res::ResMan::GetInstance().UnloadAll();
    app::GetGraphics().ReleaseHitMasks();
    app::GetGraphics().ReleaseStreams();
    LOG_MSG(MSG_INIT) << "Graphics shutdown";

    appData_.reset();

    // Withdrawn before the store is saved and freed, so a display lost from here on does not start
    // another save.
    SetDisplayLostCallback(nullptr, nullptr);
    if (gameRms_) {
        // Saving comes before ResetChunks, while the store still holds its data.
        SaveGameStore();
        gameRms_->ResetChunks();
        gameRms_.reset();
    }

    // The remaining callbacks, newest first.
    while (!shutdownCallbacks_.empty()) {
        const ShutdownCallback callback = shutdownCallbacks_.back().callback;
        shutdownCallbacks_.pop_back();
        callback();
    }
    NotifyListeners(kEventShutdownEnd, 0);
    // The listeners go only after the last event has reached them.
    listeners_.clear();
    return true;
}

void GameApp::AddShutdownCallback(ShutdownCallback callback, bool early)
{
    if (!callback || shuttingDown_) return;
    // A function is registered once. Adding it again moves it to the newest place and takes the
    // new early flag: A, B and then A again leaves B, A, and A runs first.
    RemoveShutdownCallback(callback);
    shutdownCallbacks_.push_back({callback, early});
}

void GameApp::RemoveShutdownCallback(ShutdownCallback callback)
{
    std::erase_if(shutdownCallbacks_, [callback](const ShutdownEntry& e) { return e.callback == callback; });
}

void GameApp::AddListener(const void* owner, Listener listener)
{
    if (!listener) return;
    // One owner may add several listeners; RemoveListener drops them all together.
    listeners_.push_back({owner, std::move(listener)});
}

void GameApp::RemoveListener(const void* owner)
{
    std::erase_if(listeners_, [owner](const ListenerEntry& e) { return e.owner == owner; });
}

void GameApp::NotifyListeners(int32_t event, int32_t value)
{
    // A listener may add or remove listeners while it is called.
    const std::vector<ListenerEntry> copy = listeners_;
    // A listener removed during the round is still called from the copy, so what it refers to must
    // live until the round ends. One added during the round first hears the next event.
    for (const ListenerEntry& entry : copy) entry.listener(event, value);
}

// ---- Window, editor, settings ------------------------------------------------------------

bool GameApp::CloseWindow()
{
    // The editor is stopped while the window still exists.
    CloseEditor();
    if (window_) window_->CloseWindow();
    return true;
}

bool GameApp::ReleaseDeviceObjects()
{
    if (window_) window_->ReleaseDeviceObjects();
    return true;
}

bool GameApp::IsQuitting()
{
    return window_ && window_->IsClosing();
}

bool GameApp::IsCheatProfile()
{
    // No store at all counts as a cheat profile, but a store without a current profile does not.
    if (!gameRms_) return true;
    const GameRMSProfile* profile = gameRms_->GetCurrentProfile();
    return profile && (profile->flags & GameRMS::kProfileDebug) != 0;
}

void GameApp::ToggleFullscreen()
{
    if (started_ && settings_ && settings_->CanToggleFullScreen()) settings_->ToggleFullScreen();
}

void GameApp::OpenSettings()
{
    if (!settings_) return;
    app::GetGameFlow().ShowPopup("Settings");
    // The popup may not have opened, so the panel is filled only when it is showing.
    if (settings_->IsPanelShowing()) settings_->FillSettingsPopup();
}

void GameApp::LocalisePath(std::string& path)
{
    if (!LocalisesPaths()) return;
    const std::string language = app::GetUI().GetCurrentLanguage();
    if (num::EqualsNoCase(language, "english")) return;
    // The language becomes part of a path: only a plain name may.
    if (!app::IsUsableLanguageName(language)) return;
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The language goes on the folder, not the file: with "german", "ui_img/logo.png" becomes
    // "ui_img_german\logo.png", and a bare "logo.png" becomes "./_german\logo.png".
    path = folder + "_" + language + "\\" + file;
}

bool GameApp::OpenEditor(int32_t kind)
{
    // The current editor closes even when the new kind gives none.
    CloseEditor();
    editor_.reset(CreateEditor(kind));
    if (!editor_) return false;
    // An editor that completes its work inside Start is closed at once, and the result is then
    // false although it ran.
    if (editor_->Start() && editor_->IsFinished()) CloseEditor();
    return editor_ != nullptr;
}

void GameApp::CloseEditor()
{
    if (!editor_) return;
    editor_->Stop();
    editor_.reset();
}

app::Editor* GameApp::GetActiveEditor()
{
    return gApplication ? gApplication->editor_.get() : nullptr;
}

void GameApp::SetupMainMenu()
{
    settings_.reset(CreateGameSettings());
    // There may be no settings object; ToggleFullscreen, OpenSettings and ReapplyFullscreen test
    // for that.
    if (settings_) settings_->Init();
    if (BuildsStandardMainMenu()) app::GetGameFlow().BuildStandardMainMenu(*this);
    app::GetGameFlow().ResetMoreGames();
}

void GameApp::SetVersion(int32_t major, int32_t minor)
{
    LOG_MSG(MSG_INIT) << "SetVersion";
    const std::u16string text =
        num::ToWString("Build version " + std::to_string(major) + "." + std::to_string(minor));
    for (const char* name : {"main_menu", "credits", "settings"}) {
        app::Widget* panel = app::GetUI().FindPanel(name);
        // Panels that are not loaded are passed over, so the text reaches only those that exist at
        // the time of the call.
        if (!panel) continue;
        if (app::Widget* version = panel->FindChild("Version")) version->SetText(text);
    }
}

bool GameApp::SleepIfInactive()
{
    GameApp* application = gApplication;
    WindowHandler* window = application ? application->window_.get() : nullptr;
    if (!window) return false;
    // A window without focus keeps running unless it is suspended; fullscreen sleeps as soon as
    // focus is lost or it is minimised. The 100 ms pause keeps an idle game from using a full
    // processor core.
    if (window->IsSuspended() || (window->IsFullscreen() && (!window->GetHasFocus() || window->IsMinimized()))) {
        app::SleepMilliseconds(100);
        return true;
    }
    return false;
}

void GameApp::WaitForFocus()
{
    app::SleepMilliseconds(100);
    if (!window_) return;
    if (window_->IsBackgroundSleep()) return;
    // In fullscreen the device objects stay while focus is missing or Alt is held, since the
    // player may still be switching windows. In a window they are released without these tests.
    if (window_->IsFullscreen() && (!window_->GetHasFocus() || window_->IsMinimized() || input::IsAltDown())) return;
    ReleaseDeviceObjects();
}

// ---- Window link -------------------------------------------------------------------------

bool GameApp::WindowLink::CreateGraphics(WindowHandler& window)
{
    // The mouse passes events on only while a usable device exists; it asks whichever
    // graphics service is installed at the time.
    input::Mouse::GetInstance().SetDeviceQuery([] { return app::GetGraphics().IsDeviceUsable(); });
    if (!app::GetGraphics().CreateDevice(window)) return false;
    // Read only after the device has been created, because the setting is applied to the graphics
    // service that now owns it.
    if (app_.GetConfigBool("DisableRenderTargets", false)) {
        app::GetGraphics().DisableRenderTargets();
        LOG_MSG(MSG_COMMENT) << "Disabling the use of render targets via config!!";
    }
    return true;
}

void GameApp::WindowLink::SetScreenSize(uint32_t width, uint32_t height)
{
    app::GetGraphics().SetScreenSize(width, height);
}

void GameApp::WindowLink::SetWindowSize(uint32_t width, uint32_t height)
{
    app::GetGraphics().SetWindowSize(width, height);
}

bool GameApp::WindowLink::ResetDevice(uint32_t width, uint32_t height, bool fullscreen)
{
    return app::GetGraphics().ResetWindow(width, height, fullscreen);
}

bool GameApp::WindowLink::IsDeviceReady()
{
    return app::GetGraphics().IsDeviceReady();
}

bool GameApp::WindowLink::IsDeviceBusy()
{
    return app::GetGraphics().IsCreatingOrResetting();
}

void GameApp::WindowLink::MarkDeviceForReset()
{
    app::GetGraphics().MarkForReset();
}

void GameApp::WindowLink::ChooseFullscreenSize(uint32_t& width, uint32_t& height, bool wide, bool allowWideModes)
{
    if (wide) {
        app::GetGraphics().GetBestWideScreenRes(width, height);
    } else {
        app::GetGraphics().GetBest43ScreenRes(width, height);
    }
}

void GameApp::WindowLink::ResetPixelOffsets(bool horizontal)
{
    int32_t x = 0, y = 0;
    app::GetPixelOffsets(x, y);
    // The vertical offset is cleared in either case, the horizontal one only on request: (40, 12)
    // becomes (40, 0), or (0, 0) with horizontal set. Both the application's copy and the graphics
    // service get the result, so they stay equal.
    y = 0;
    if (horizontal) x = 0;
    app::SetPixelOffsets(x, y);
    app::GetGraphics().SetPixelOffsets(x, y);
}

float GameApp::WindowLink::GetOffsetScale()
{
    return app::GetGraphics().GetOffsetScale();
}

bool GameApp::WindowLink::ReapplyFullscreen()
{
    // False tells the window that nothing was applied, as before SetupMainMenu has created the
    // settings.
    if (!app_.settings_) return false;
    app_.settings_->ReapplyFullscreen();
    return true;
}

void GameApp::WindowLink::SetVertexAnimationScale(float x, float y)
{
    app::GetScene().SetVertexAnimationScale(x, y);
}
