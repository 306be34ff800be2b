// Recording stand-ins for the window, the higher services and the save store, and a small
// application over them: every call lands in one list, so tests can check the order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/load_progress.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "platform/window_handler.h"
#include "support/null_window_handler.h"
#include "support/test_support.h"

namespace apptest {

// Being an inline function with a local static, this gives one list to all source files that
// include the header, built on first use. Sharing one list is what makes the order between, say,
// an audio call and a graphics call visible. AppFixture::SetUp empties it; TearDown does not, so
// records made while the application is destroyed stay until the next SetUp.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Tests compare these strings as text, so the wording works as an interface: a service prefix, a
// dot, the method, and arguments in parentheses where they are kept. Rewording one here makes
// Called return false in a test without any compile error.
inline void Record(const std::string& call)
{
    Calls().push_back(call);
}

// The recorded calls that start with one of the prefixes, in order.
inline std::vector<std::string> CallsWith(std::initializer_list<std::string> prefixes)
{
    std::vector<std::string> out;
    for (const std::string& call : Calls()) {
        for (const std::string& prefix : prefixes) {
            // rfind with start position 0 can match only at index 0, which makes it a prefix test:
            // "audio." accepts "audio.Update", but not a text that has "audio." further in.
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
                // Leaves the prefix loop so that a call matching two prefixes is listed once: with
                // "audio." and "audio.Stop", audio.StopPlayback still appears a single time.
                break;
            }
        }
    }
    return out;
}

// Compares the whole string, arguments included. "ui.FindPanel" does not find
// "ui.FindPanel(main)"; CallsWith is the one to use when the arguments are unknown.
inline bool Called(const std::string& call)
{
    return std::find(Calls().begin(), Calls().end(), call) != Calls().end();
}

// A window without a real screen, whose state the tests set through the small setters and public
// fields. Several overrides record the call and return a fixed answer, while InitGraphics and
// IdleSleep go on into the application through App(), so they need an application linked to the
// window first.
class FakeWindow : public testsupport::NullWindowHandler {
public:
    explicit FakeWindow(const std::string& folder)
    {
        // The slash makes the folder usable as a plain prefix for a file name.
        saveFolder = folder + "/";
        SetDesktop(1920, 1080);
        SetSize(1366, 768);
        // Starts focused, so IdleSleep works out backgroundSleep_ as false until focus is taken
        // away.
        hasFocus_ = true;
    }

    // Writes the current and the windowed size together so the two agree afterwards. These are
    // plain assignments: no resize notification is sent from here.
    void SetSize(uint32_t width, uint32_t height)
    {
        currentWidth_ = windowedWidth_ = width;
        currentHeight_ = windowedHeight_ = height;
    }
    void SetClosing(bool on) { closing_ = on; }
    void SetMouseInside(bool on) { mouseInside_ = on; }
    void SetWide(bool on) { wideScreen_ = on; }
    void SetAspectOutside(bool on) { aspectOutsideRange_ = on; }
    // What the window asks of the application.
    AppCallbacks& Link() { return App(); }

    // Zero borders make the outer size equal the client size, so a test that cares about window
    // frames has to set both.
    uint32_t borderWidth = 0;
    uint32_t borderHeight = 0;
    bool initGraphicsResult = true;
    std::u16string lastTitle;
    std::u16string lastMessageCaption;
    std::u16string lastMessageText;

    bool InitGraphics() override
    {
        Record("window.InitGraphics");
        // The && stops early: with initGraphicsResult false the application is not asked to create
        // its graphics at all. With it true, the result is whatever CreateGraphics returns.
        return initGraphicsResult && App().CreateGraphics(*this);
    }
    bool CloseWindow() override
    {
        Record("window.CloseWindow");
        // The base class still does its own closing after the record, so the window's state
        // changes as it would without the recording.
        return NullWindowHandler::CloseWindow();
    }
    bool Tick(float) override
    {
        Record("window.Tick");
        return true;
    }
    void ReleaseDeviceObjects() override { Record("window.ReleaseDeviceObjects"); }
    bool IdleSleep() override
    {
        Record("window.IdleSleep");
        // Worked out afresh on each call. Without focus the application's SleepsWhenInactive
        // decides; with focus the result is false and the application is not asked.
        backgroundSleep_ = !hasFocus_ && App().SleepsWhenInactive();
        return true;
    }
    bool OnQuitDuringLoading() override
    {
        Record("window.OnQuitDuringLoading");
        return true;
    }
    void RefreshTitle() override { Record("window.RefreshTitle"); }
    void GetBorderSize(uint32_t& width, uint32_t& height) override
    {
        width = borderWidth;
        height = borderHeight;
    }
    bool RestoreResolution() override
    {
        Record("window.RestoreResolution");
        return true;
    }
    void SetTitle(const std::u16string& title) override
    {
        // The title is kept for the tests first, then handed to WindowHandler by name so the
        // handler's own title handling still runs.
        lastTitle = title;
        WindowHandler::SetTitle(title);
    }
    // Each message leaves a record, but only the last caption and text are kept: after two
    // messages the list holds two entries and these fields hold the second.
    void ShowMessage(const std::u16string& caption, const std::u16string& text) override
    {
        Record("window.ShowMessage");
        lastMessageCaption = caption;
        lastMessageText = text;
    }
};

// A node in a widget tree that owns its children by name. Visibility changes and renders go into
// the shared list because their order matters; progress and text are kept as plain values,
// progress as the full sequence and text as the last one set.
class FakeWidget : public app::Widget {
public:
    explicit FakeWidget(std::string name) : name_(std::move(name)) {}
    std::map<std::string, std::unique_ptr<FakeWidget>> children;
    std::vector<float> progress;
    std::u16string text;
    bool visible = true;

    FakeWidget* AddChild(const std::string& name)
    {
        // The index operator finds or creates the slot, and the assignment below replaces what was
        // in it. Adding the same name twice therefore destroys the first child, and a pointer from
        // the earlier AddChild is no longer valid.
        auto& child = children[name];
        child = std::make_unique<FakeWidget>(name);
        return child.get();
    }
    Widget* FindChild(const std::string& name) override
    {
        // Uses find, not the index operator, so asking for a missing child leaves no null entry in
        // the map. Only direct children are searched.
        auto it = children.find(name);
        return it == children.end() ? nullptr : it->second.get();
    }
    void SetVisible(bool on) override
    {
        visible = on;
        // The record carries the bare name without its parents, so two widgets with the same name
        // under different panels cannot be told apart in the list.
        Record("ui." + name_ + ".SetVisible(" + (on ? "1" : "0") + ")");
    }
    void Render() override { Record("ui." + name_ + ".Render"); }
    void SetProgress(float value) override { progress.push_back(value); }
    void SetText(const std::u16string& value) override { text = value; }

private:
    std::string name_;
};

// Drops the arguments of its calls and records only that they happened, so it serves checks of
// order, not of camera values.
class RecordingCamera : public app::Camera {
public:
    void SetClearColor(uint32_t argb) override { Record("camera.SetClearColor"); }
    void LookAt(const math::Vec3&, const math::Vec3&, const math::Vec3&) override { Record("camera.LookAt"); }
    void SetProjection(float, float, float, float) override { Record("camera.SetProjection"); }
    void ClearTarget(bool, bool, bool, float, uint32_t) override { Record("camera.ClearTarget"); }
};

class RecordingGraphics : public app::GraphicsService {
public:
    // Stays as the test sets it: CreateDevice records and returns true without changing this flag.
    // Code that asks Exists first needs the test to set it.
    bool exists = false;
    bool beginSceneResult = true;
    bool highResAllowed = true;
    // Results of successive InitWindow calls; true once the list is used up.
    std::vector<bool> initWindowResults;
    float globalScale = 1.0f;
    // The two answers differ in shape as well as size: 1920x1080 is 16:9 and 1024x768 is 4:3, so a
    // test can tell which question was asked.
    uint32_t bestWideWidth = 1920, bestWideHeight = 1080;
    uint32_t best43Width = 1024, best43Height = 768;
    int32_t offsetX = 0, offsetY = 0;
    std::vector<std::string> initWindowCalls;

    // Three flags feed two questions. A lost device counts as busy, but not as creating or
    // resetting, so lost alone makes IsDeviceBusy true and IsCreatingOrResetting false.
    bool initialising = false, resetting = false, lost = false;

    bool Exists() override { return exists; }
    bool IsDeviceBusy() override { return initialising || resetting || lost; }
    bool IsCreatingOrResetting() override { return initialising || resetting; }
    void MarkForReset() override { Record("graphics.MarkForReset"); }
    bool CreateDevice(WindowHandler&) override
    {
        Record("graphics.CreateDevice");
        return true;
    }
    void ApplyStartupOption() override { Record("graphics.ApplyStartupOption"); }
    bool IsHighResAllowed() override { return highResAllowed; }
    void GetBestWideScreenRes(uint32_t& width, uint32_t& height) override
    {
        width = bestWideWidth;
        height = bestWideHeight;
    }
    void GetBest43ScreenRes(uint32_t& width, uint32_t& height) override
    {
        width = best43Width;
        height = best43Height;
    }
    bool InitWindow(uint32_t width, uint32_t height, bool fullscreen, bool) override
    {
        // Gives texts such as "graphics.InitWindow(1366x768,windowed)". The last parameter is left
        // out. The text goes to the shared list for order and to initWindowCalls for the bare
        // sequence of attempts.
        const std::string call = "graphics.InitWindow(" + std::to_string(width) + "x" + std::to_string(height) +
                                 (fullscreen ? ",full)" : ",windowed)");
        Record(call);
        initWindowCalls.push_back(call);
        if (initWindowResults.empty()) return true;
        // Results are used from the front: with {false, true} the first call fails, the second
        // succeeds and the third finds the list empty and succeeds. The value is copied into a
        // bool before the erase because front() of a vector<bool> only refers to the storage that
        // erase shifts.
        const bool result = initWindowResults.front();
        initWindowResults.erase(initWindowResults.begin());
        return result;
    }
    void RegisterImageFormats() override { Record("graphics.RegisterImageFormats"); }
    void SetFilteringCache(bool) override { Record("graphics.SetFilteringCache"); }
    float GetGlobalScale() override { return globalScale; }
    void SetPixelOffsets(int32_t x, int32_t y) override
    {
        // Only the last offsets are kept and nothing is recorded, so tests read the two fields
        // instead of the list.
        offsetX = x;
        offsetY = y;
    }
    void ResetRenderStates() override { Record("graphics.ResetRenderStates"); }
    void Clear(uint32_t, float, uint32_t) override { Record("graphics.Clear"); }
    bool BeginScene() override
    {
        // Recorded before the result is given, so a refused scene can be told from one that was
        // never begun.
        Record("graphics.BeginScene");
        return beginSceneResult;
    }
    void EndScene() override { Record("graphics.EndScene"); }
    void Present() override { Record("graphics.Present"); }
    void RenderDebugDraw() override { Record("graphics.RenderDebugDraw"); }
    std::unique_ptr<app::Camera> CreateCamera(const math::Vec3&, const math::Vec3&, const math::Vec3&, float, float,
                                              float, float) override
    {
        Record("graphics.CreateCamera");
        return std::make_unique<RecordingCamera>();
    }
    void ClearAtlas() override { Record("graphics.ClearAtlas"); }
    void ReleaseHitMasks() override { Record("graphics.ReleaseHitMasks"); }
    void ReleaseStreams() override { Record("graphics.ReleaseStreams"); }
};

// The two flags are independent answers, so a manager can exist while there is no sound device.
// ShutdownManager only records; it does not turn managerExists off.
class RecordingAudio : public app::AudioService {
public:
    bool managerExists = true;
    bool noSoundDevice = false;
    bool ManagerExists() override { return managerExists; }
    void StopAllSounds() override { Record("audio.StopAllSounds"); }
    void ShutdownManager() override { Record("audio.ShutdownManager"); }
    void StopPlayback() override { Record("audio.StopPlayback"); }
    void ReleaseLoadedSounds() override { Record("audio.ReleaseLoadedSounds"); }
    void ClearPendingList() override { Record("audio.ClearPendingList"); }
    void Update(float) override { Record("audio.Update"); }
    bool HasNoSoundDevice() override { return noSoundDevice; }
    void OnFocusLost() override { Record("audio.OnFocusLost"); }
    void OnFocusGained() override { Record("audio.OnFocusGained"); }
};

class RecordingText : public app::TextService {
public:
    // Answers for the language questions. With the set empty no name counts as known, so a test
    // that expects a language to be accepted must insert it first.
    std::set<std::string> known;
    std::string first;
    void EnsureStringTableHook() override { Record("text.EnsureStringTableHook"); }
    void CreateWordFilter() override { Record("text.CreateWordFilter"); }
    void SetFontScriptPath(const std::string& path) override { Record("text.SetFontScriptPath(" + path + ")"); }
    void RenderFontCache() override { Record("text.RenderFontCache"); }
    void ClearInlineSprites() override { Record("text.ClearInlineSprites"); }
    void ShutdownFonts() override { Record("text.ShutdownFonts"); }
    bool IsLanguageKnown(const std::string& name) override { return known.count(name) != 0; }
    std::string GetFirstLanguage() override { return first; }
};

class RecordingUI : public app::UIService {
public:
    // The panels the UI would have loaded; deleted by DeleteAllPanels like the real ones.
    std::map<std::string, std::unique_ptr<FakeWidget>> panels;
    std::vector<std::string> versionTags;
    std::string currentLanguage = "english";

    FakeWidget* AddPanel(const std::string& name)
    {
        // Replaces any panel of the same name, which destroys the old one with its children. The
        // returned pointer lasts until then or until DeleteAllPanels.
        auto& panel = panels[name];
        panel = std::make_unique<FakeWidget>(name);
        return panel.get();
    }
    app::Widget* FindPanel(const std::string& name) override
    {
        // Recorded before the lookup, so a search that finds nothing shows up too.
        // FakeWidget::FindChild, by contrast, leaves no record.
        Record("ui.FindPanel(" + name + ")");
        auto it = panels.find(name);
        return it == panels.end() ? nullptr : it->second.get();
    }
    void DeleteAllPanels() override
    {
        Record("ui.DeleteAllPanels");
        // Frees the widgets, so a pointer kept from AddPanel must not be read after this; the
        // shared list still holds what they recorded.
        panels.clear();
    }
    void AddSpriteSet(const std::string& file, int32_t) override { Record("ui.AddSpriteSet(" + file + ")"); }
    void ClearSpriteSet() override { Record("ui.ClearSpriteSet"); }
    std::string GetCurrentLanguage() override { return currentLanguage; }
    void AddVersionTag(const std::string& tag) override
    {
        // A repeated tag is dropped and keeps its first place: adding a, b, a leaves a, b.
        // Building the tags twice therefore does not lengthen the list.
        if (std::find(versionTags.begin(), versionTags.end(), tag) == versionTags.end()) versionTags.push_back(tag);
    }
};

class RecordingGameFlow : public app::GameFlowService {
public:
    int32_t openFlagged = 0;
    bool pausesAudio = true, resumesAudio = true;
    std::vector<std::string> prompts;
    // Bytes the next updates claim (kept, so the claim is really made).
    size_t updateClaims = 0;
    std::vector<char> claimed;
    void Update() override
    {
        Record("gameflow.Update");
        // resize fills new bytes with zeros, so the memory is written as well as reserved. Once
        // the buffer has this size, further updates claim nothing more; with zero the earlier
        // buffer is left as it is.
        if (updateClaims) claimed.resize(updateClaims);
    }
    void Shutdown() override { Record("gameflow.Shutdown"); }
    bool PausesAudioOnFocusLoss(bool) override { return pausesAudio; }
    bool ResumesAudioOnFocus() override { return resumesAudio; }
    void Reset() override { Record("gameflow.Reset"); }
    void ClearPopups() override { Record("gameflow.ClearPopups"); }
    int32_t CountOpenFlaggedPopups() override { return openFlagged; }
    void StartPrompt(const std::string& title, const std::string& text, const std::string& button,
                     const std::string& textParam) override
    {
        // Joins a prompt as "title|text|button", or "title|text[param]|button" when there is a
        // parameter. Prompts are kept apart from the shared list, so their place among other calls
        // is not visible.
        prompts.push_back(title + "|" + text + (textParam.empty() ? "" : "[" + textParam + "]") + "|" + button);
    }
    void ShowPopup(const std::string& name) override { Record("gameflow.ShowPopup(" + name + ")"); }
    void ReleaseScreenScale() override { Record("gameflow.ReleaseScreenScale"); }
    void SetupMoreGames(bool) override { Record("gameflow.SetupMoreGames"); }
    void ResetMoreGames() override { Record("gameflow.ResetMoreGames"); }
    std::unique_ptr<app::Achievements> CreateAchievements() override
    {
        Record("gameflow.CreateAchievements");
        return std::make_unique<app::Achievements>();
    }
};

class RecordingConsole : public app::ConsoleService {
public:
    void Start(const std::string& script, const std::string& font) override
    {
        Record("console.Start(" + script + "," + font + ")");
    }
    void SetToggleKey(int32_t key) override { Record("console.SetToggleKey(" + std::to_string(key) + ")"); }
    void Execute(const std::string& command) override { Record("console.Execute(" + command + ")"); }
    void CallFunction(const std::string& function, const std::string& argument) override
    {
        // The recorded name is console.Call, shorter than the method's name; tests have to search
        // for that spelling.
        Record("console.Call(" + function + "," + argument + ")");
    }
    void Shutdown() override { Record("console.Shutdown"); }
    void EnableReloadKeys() override { Record("console.EnableReloadKeys"); }
};

class RecordingCursor : public app::CursorService {
public:
    void Start() override { Record("cursor.Start"); }
    void Update(float) override { Record("cursor.Update"); }
    void RenderSoftware() override { Record("cursor.RenderSoftware"); }
    void ReleaseCursors() override { Record("cursor.ReleaseCursors"); }
    void Shutdown() override { Record("cursor.Shutdown"); }
};

class RecordingScene : public app::SceneService {
public:
    void ClearCutsceneCaches() override { Record("scene.ClearCutsceneCaches"); }
    void ClearParticleCache() override { Record("scene.ClearParticleCache"); }
};

// A save store that reports its life cycle.
class RecordingRMS : public GameRMS {
public:
    RecordingRMS(const std::string& folder, const std::string& file, bool finishLoad, std::string savedLanguage)
        : GameRMS(folder, file), finishLoad_(finishLoad), savedLanguage_(std::move(savedLanguage))
    {
    }
    // Records only; the base class's Init is not run.
    void Init() override { Record("rms.Init"); }
    void Load() override
    {
        Record("rms.Load");
        // A first start writes a fresh store: the store's own business, not recorded.
        inLoad_ = true;
        // The virtual Save below is also what the base class reaches if it saves while loading;
        // inLoad_ then keeps the record out while the file is still written. With finishLoad_
        // false the base load is skipped and only the attempt is recorded.
        if (finishLoad_) GameRMS::Load();
        // Cleared before the language is set, so any save from here on is recorded again.
        inLoad_ = false;
        // Stands for the language a previous run kept in the file.
        if (!savedLanguage_.empty()) SetLanguage(savedLanguage_);
    }
    bool Save() override
    {
        if (!inLoad_) Record("rms.Save");
        return GameRMS::Save();
    }
    void ResetChunks() override
    {
        Record("rms.ResetChunks");
        GameRMS::ResetChunks();
    }
    // Shows in the list when the owner deletes the store. It runs before the base class's
    // destructor, so the record precedes whatever that does.
    ~RecordingRMS() override { Record("rms.Delete"); }

private:
    bool finishLoad_;
    bool inLoad_ = false;
    std::string savedLanguage_;
};

// An application whose policy questions are answered by public fields. Some overrides only record,
// which keeps fonts, input, console and archives out of the tests; others record and then call
// GameApp, so its real steps run and can be placed in the order.
class TestApp : public GameApp {
public:
    TestApp(WindowHandler* window, const std::string& logPath) : GameApp(window, 0, logPath) {}

    bool cheats = false;
    bool sleepsWhenInactive = true;
    // This and savedLanguage are copied into the store when CreateGameRMS runs, so changing them
    // later does not affect a store that already exists.
    bool finishLoad = true;
    bool smallScreen = false;
    bool aspectFallback = false;
    bool allowsFullscreen = true;
    bool warnNoSound = false;
    bool stretchesFrame = false;
    // Runs a loading step from StartGame, as the first loading state does.
    int loadingStepsInStart = 0;
    // Saved in the store right after it loads (the language of a previous run).
    std::string savedLanguage;

    void OnInitFonts() override { Record("app.OnInitFonts"); }
    void OnInitInput() override { Record("app.OnInitInput"); }
    void InitConsole() override { Record("app.InitConsole"); }
    void StartGame() override
    {
        Record("app.StartGame");
        // With a count of 2 the loading callback runs twice after the "app.StartGame" record and
        // before StartGame returns.
        for (int i = 0; i < loadingStepsInStart; ++i) CallLoadingCallback();
    }
    std::string GetSaveFileName() override { return "test.rms"; }
    void MountArchives() override { Record("app.MountArchives"); }
    void CreateAppData() override
    {
        Record("app.CreateAppData");
        GameApp::CreateAppData();
    }
    GameRMS* CreateGameRMS() override
    {
        Record("app.CreateGameRMS");
        return new RecordingRMS(GetWindow()->GetSaveFolder(), GetSaveFileName(), finishLoad, savedLanguage);
    }
    std::string SetupLanguage() override
    {
        Record("app.SetupLanguage");
        return GameApp::SetupLanguage();
    }
    void BuildVersionTags() override
    {
        Record("app.BuildVersionTags");
        GameApp::BuildVersionTags();
    }
    void TearDownForReload() override
    {
        Record("app.TearDownForReload");
        GameApp::TearDownForReload();
    }
    bool AreCheatsEnabled() override { return cheats; }
    bool SleepsWhenInactive() override { return sleepsWhenInactive; }
    bool IsSmallScreen() override { return smallScreen; }
    bool AllowsAspectFallback() override { return aspectFallback; }
    bool AllowsFullscreen() override { return allowsFullscreen; }
    bool WarnWhenNoSound() override { return warnNoSound; }
    bool StretchesFrameOverOutput() override { return stretchesFrame; }

    using GameApp::RunLoadingStep;
};

// Fresh process-wide state, a temp folder as data root and save folder, recording services.
class AppFixture : public ::testing::Test {
protected:
    // Resets the process-wide objects before configuring them, so the data root and the recorders
    // are set on fresh state. The list is cleared last, which drops records from this setup and
    // from the previous test's teardown.
    void SetUp() override
    {
        util::Logger::GetInstance().ResetForTests();
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        lang::StrMan::ResetForTests();
        util::LoadProgress::ResetForTests();
        app::ResetServicesForTests();
        app::SetPixelOffsets(0, 0);
        // The services get plain pointers to members of this fixture, so they must be unregistered
        // before the fixture goes away; TearDown does that.
        app::SetGraphics(&graphics);
        app::SetAudio(&audio);
        app::SetText(&text);
        app::SetUI(&ui);
        app::SetGameFlow(&flow);
        app::SetConsole(&console);
        app::SetCursor(&cursor);
        app::SetScene(&scene);
        Calls().clear();
    }
    void TearDown() override
    {
        // The application goes first, while the recorders are still registered and alive, because
        // its shutdown may still call them. Only then are the services and the other process-wide
        // objects reset.
        application.reset();
        app::ResetServicesForTests();
        util::LoadProgress::ResetForTests();
        lang::StrMan::ResetForTests();
        vfs::VFS::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    void WriteConfig(const std::string& body) { testsupport::WriteText(dir.File("config.ini"), body); }

    // Language files that load (one text each) under the data root; every other one is gone.
    void WriteLanguageFiles(const std::set<std::string>& paths)
    {
        // Removing the whole folder makes the given set the complete one. A folder that does not
        // exist yet is no error for remove_all.
        std::filesystem::remove_all(dir.File("localization"));
        for (const std::string& path : paths) {
            // A path may name folders that are not there yet, and the file cannot be written
            // without them. Existing ones are left alone.
            std::filesystem::create_directories(std::filesystem::path(dir.File(path)).parent_path());
            // The single text holds the file's own path, so a test can tell from the loaded text
            // which file it came from.
            testsupport::WriteText(dir.File(path), testsupport::LangFile({{u"FILE", num::ToWString(path)}}));
        }
    }

    // The application over a fake window; the window stays reachable through `window`.
    TestApp& MakeApp()
    {
        // The fixture keeps only a plain pointer and does not delete the window itself. On a
        // second MakeApp the new window and application are built before the old application is
        // destroyed, so both exist for a moment and their records can mix.
        window = new FakeWindow(dir.Path());
        application = std::make_unique<TestApp>(window, dir.File("zel.log"));
        return *application;
    }

    // Declared first so that it is destroyed last, after the members that may still have files in
    // the folder.
    testsupport::TempDir dir;
    RecordingGraphics graphics;
    RecordingAudio audio;
    RecordingText text;
    RecordingUI ui;
    RecordingGameFlow flow;
    RecordingConsole console;
    RecordingCursor cursor;
    RecordingScene scene;
    FakeWindow* window = nullptr;
    std::unique_ptr<TestApp> application;
};

} // namespace apptest
