#include "game/rules/zel_app.h"

#include "editor/editor_install.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_util.h"

#include "app/console.h"
#include "app/cursor_service.h"
#include "audio/theora_player.h"
#include "app/game_rms.h"
#include "app/game_script.h"
#include "core/scripthelper.h"
#include "audio/audio_manager.h"
#include "audio/openal_audio.h"
#include "game/rules/zel_achievements.h"
#include "game/rules/zel_audio_data.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_game_rms.h"
#include "game/screens/zel_credit_state.h"
#include "game/screens/zel_fade_panel.h"
#include "game/dev/zel_gallery.h"
#include "game/screens/zel_keys.h"
#include "game/screens/zel_loading_state.h"
#include "game/screens/zel_menu_state.h"
#include "game/screens/zel_game_state.h"
#include "game/screens/zel_map_state.h"
#include "game/screens/zel_metagame_state.h"
#include "game/dev/zel_cutscene_test_state.h"
#include "game/dev/zel_minigame_cheats.h"
#include "game/dev/zel_salon_test_state.h"
#include "game/dev/zel_actor_test_state.h"
#include "game/screens/zel_video_state.h"
#include "gameflow/screens/game_flow_rms.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_transition.h"
#include "gameflow/screen_scale.h"
#include "gameflow/screens/game_settings.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup_manager.h"
#include "gameflow/ui_state.h"
#include "graphics/draw2d.h"
#include "graphics/graphics.h"
#include "hst/interface/hst_achievement_state.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_data_tables.h"
#include "hst/data/hst_save_data.h"
#include "scene/vfx/vfx_drops.h"
#include "ui/font_custom_sprite.h"
#include "ui/ui_manager.h"
#include "ui/ui_text_field.h"
#include "ui/ui_widget.h"
#include "core/file_list.h"
#include "core/hashed_name.h"
#include "core/log.h"
#include "core/state_holder.h"
#include "core/string_utils.h"
#include "core/str_man.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "core/web_autopatcher.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/system_functions.h"
#include "platform/window_handler_sdl.h"
#include "gameflow/tools/cheat_panel.h"
#include "core/string_utils.h"
#include "platform/window_resolution.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "text/freetype_font.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

// Output flags of the log levels: file, developer console and debugger, plus the hooks of
// FATAL and BADDATA.
void SetLogLevelFlags()
{
    util::Logger& log = util::Logger::GetInstance();
    constexpr uint32_t kOutputs = util::Logger::kToFile | util::Logger::kToConsole | util::Logger::kToDebugger;
    for (int32_t level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, kOutputs);
    log.SetLevelFlags(util::Logger::MSG_FATAL, kOutputs | util::Logger::kToFatalHook);
    log.SetLevelFlags(util::Logger::MSG_BADDATA, kOutputs | util::Logger::kToBadDataHook);
}

ZELApp::KeepAwakeFunction g_keepAwake = &SystemFunctions::KeepAwake;
bool g_cheatsForTests = false;

// The display-required bit only: no pointer is nudged to keep the system awake.
constexpr uint32_t kKeepDisplayAwake = 1;

// The developer cheat panel's page with the widget gallery.
constexpr const char* kGalleryCheatPage = "ui";

// The panels whose version line the game hides.
constexpr const char* kVersionPanels[] = {"main_menu", "settings", "credits"};

} // namespace

class ZELApp::LanguageKey : public input::KeyboardListener {
public:
    explicit LanguageKey(ZELApp& application) : application_(application) {}
    void OnKeyDown(const input::KeyState& key) override
    {
        if (key.code == input::vk::LetterA + ('L' - 'A') && !zel::IsTyping()) application_.SwitchLanguage();
    }

private:
    ZELApp& application_;
};

ZELApp::ZELApp(WindowHandler* window, const std::string& logPath)
    : GameApp(window, 0, logPath), audio_(audio::OpenALAudio::GetInstance()), logPath_(logPath)
{
    // Before any framework object exists: the framework creates the game's classes through it.
    static ZELConfig config;
    hst::HSTConfig::SetInstance(&config);
    util::Timer::GetInstance().SetFpsInterval(0.5f);
    app::SetGraphics(&graphics_);
    app::SetAudio(&audio_);
    app::SetUI(&ui_);
    // A downloaded pack that asks for it brings new UI pictures.
    web::WebAutopatcher::GetInstance().SetReloadHook([] { ui::UIManager::Instance().ReloadImages(); });
    app::SetText(&text_);
    GameScript::SetHost(&textHost_);
    fontlist::SetFontTarget(&FontManager::GetInstance());
    app::SetGameFlow(&flow_);
    app::SetScene(&scene_);
    console::Console& console = console::Console::GetInstance();
    console.SetPainter(&consolePainter_);
    ui::RegisterConsoleCommands(console);
    app::SetConsole(&console);
    app::InstallWindowCursor();
    audio::InstallVideoPlayer();
    editor::InstallEditors();
}

ZELApp::~ZELApp()
{
    languageKey_.reset();
    soundKeys_.reset();
    menuKeys_.reset();
    gallery_.reset();
    if (&audio::Audio::Get() == &audio::OpenALAudio::GetInstance()) audio::Audio::Install(nullptr);
    if (&app::GetAudio() == &audio_) app::SetAudio(nullptr);
    if (&app::GetUI() == &ui_) app::SetUI(nullptr);
    if (&app::GetGameFlow() == &flow_) app::SetGameFlow(nullptr);
    if (&app::GetScene() == &scene_) app::SetScene(nullptr);
    console::Console& console = console::Console::GetInstance();
    console.SetPainter(nullptr);
    if (&app::GetConsole() == &console) app::SetConsole(nullptr);
    if (&GameScript::GetHost() == &textHost_) GameScript::SetHost(nullptr);
    if (&fontlist::GetFontTarget() == &FontManager::GetInstance()) fontlist::SetFontTarget(nullptr);
    if (&app::GetText() == &text_) app::SetText(nullptr);
    if (&app::GetGraphics() == &graphics_) app::SetGraphics(nullptr);
}

ZELApp* ZELApp::Launch(WindowHandler* window, const std::string& title, uint32_t defaultWidth,
                       uint32_t defaultHeight, const std::string& commandLine, const std::string& logPath)
{
    auto* application = new ZELApp(window, logPath);
    const std::string caption = lang::StrMan::GetTextA(application->GetTitleKey(), title);
    SetLogLevelFlags();
    // Checked before a window opens: without the data (a wrong working folder) the player would
    // only see an empty window.
    if (!script::StateHolder().Load(kConfigFile)) {
        application->ReportBrokenData(kConfigFile);
        delete application;
        return nullptr;
    }

    // Entries of the resolution table may be named on the command line.
    gameflow::ScreenResolutionData::Instance().Load();
    const CommandLine request = ParseCommandLine(commandLine, defaultWidth, defaultHeight);
    application->autoPlayScale_ = request.autoPlayScale;
    application->resolutionName_ = request.resolutionName;

    uint32_t desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
    window->GetDesktopSize(desktopWidth, desktopHeight, desktopBits);
    uint32_t width = 0, height = 0;
    ComputeWindowSize(desktopWidth, desktopHeight, defaultWidth, defaultHeight, request, width, height,
                      application->smallScreen_);
    application->layoutWidth_ = width;
    application->layoutHeight_ = height;
    app::GetGraphics().SetScreenSize(width, height);
    // The window itself is the layout size times the scale.
    width = std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(width) * request.scale));
    height = std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(height) * request.scale));
    application->windowWidth_ = width;
    application->windowHeight_ = height;
    LOG_MSG(MSG_INIT) << "Window size " << width << " x " << height << " on a " << desktopWidth << " x "
                      << desktopHeight << " desktop";

    if (!window->InitWindow(caption, caption, 0, 0, width, height)) {
        delete application;
        return nullptr;
    }
    return application;
}

ZELApp::CommandLine ZELApp::ParseCommandLine(const std::string& text, uint32_t defaultWidth, uint32_t defaultHeight)
{
    CommandLine request;
    request.width = defaultWidth;
    request.height = defaultHeight;
    if (text.empty()) return request;
    num::IndexedNameList items;
    num::SplitIndexedNames(text, items);
    const num::HashedName scaleKey("Scale"), widthKey("w"), heightKey("h"), autoKey("autoplayscale");
    for (const num::IndexedName& item : items) {
        if (item.name == scaleKey) {
            request.scale = static_cast<float>(item.index) / 100.0f;
            if (request.scale <= kMinScale) request.scale = kMinScale;
            request.scaleGiven = true;
        } else if (const gameflow::ScreenResolutionInfo* entry =
                       gameflow::ScreenResolutionData::Instance().Find(item.name)) {
            // An entry of the resolutions table asks for its size and its layout.
            request.width = static_cast<uint32_t>(std::max(entry->width, 1));
            request.height = static_cast<uint32_t>(std::max(entry->height, 1));
            request.resolutionName = entry->name.GetName();
            request.autoPlayScale = false;
            request.explicitSize = true;
        } else if (item.name == widthKey) {
            if (item.index > 0) request.width = static_cast<uint32_t>(item.index);
            request.explicitSize = true;
        } else if (item.name == heightKey) {
            if (item.index > 0) request.height = static_cast<uint32_t>(item.index);
            request.explicitSize = true;
        } else if (item.name == autoKey) {
            request.autoPlayScale = true;
        }
    }
    return request;
}

void ZELApp::ComputeWindowSize(uint32_t desktopWidth, uint32_t desktopHeight, uint32_t defaultWidth,
                               uint32_t defaultHeight, const CommandLine& request, uint32_t& width, uint32_t& height,
                               bool& smallScreen)
{
    smallScreen = desktopWidth <= defaultWidth || desktopHeight <= defaultHeight;
    if (smallScreen) {
        width = desktopWidth;
        height = desktopHeight;
    } else if (request.explicitSize) {
        width = request.width;
        height = request.height;
    } else {
        width = static_cast<uint32_t>(static_cast<double>(desktopWidth) * kDesktopShare);
        height = static_cast<uint32_t>(static_cast<double>(desktopHeight) * kDesktopShare);
        if (width <= defaultWidth || height <= defaultHeight) {
            width = defaultWidth;
            height = defaultHeight;
        }
    }
    // A desktop that reports nothing still gets a window.
    width = std::max<uint32_t>(width, 1);
    height = std::max<uint32_t>(height, 1);
}

bool ZELApp::IsUsableSaveFileName(const std::string& name)
{
    const std::string trimmed = num::Trim(name);
    if (trimmed.empty() || trimmed == ".") return false;
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

bool ZELApp::Start(const std::string& title)
{
    // The data scripts of the start-up share one time budget, however many files it runs.
    const uint64_t load = script::ScriptHelper::BeginLoad("the start-up");
    const bool ready = Init();
    script::ScriptHelper::EndLoad(load);
    if (!ready) {
        LOG_MSG(MSG_ERROR) << "The game could not start";
        return false;
    }
    if (WindowHandler* window = GetWindow()) window->SetTitle(lang::StrMan::GetTextOrDefault(GetTitleKey(), title));
    return true;
}

int ZELApp::Finish(ZELApp* application, bool started)
{
    if (!application) return kExitFailure;
    const bool failed = !started || application->brokenData_;
    application->Shutdown();
    if (started) vfs::VFS::GetInstance().UnmountAll();
    delete application;
    return failed ? kExitFailure : 0;
}

void ZELApp::ReportBrokenData(const std::string& file)
{
    if (brokenData_) return;
    brokenData_ = true;
    const std::string path = DataFileOnDisk(file);
    LOG_MSG(MSG_ERROR) << "The game cannot run: " << path << " is missing or damaged";
    util::Logger::GetInstance().Flush(true);
    WindowHandler* window = GetWindow();
    if (!window) return;
    const std::string log = GetLogPath();
    window->ShowMessage(u"The game cannot start",
                        num::ToWString("A file the game needs is missing or damaged:\n" + path +
                                       "\n\nThe log has the details:\n" + log));
    CloseWindow();
}

std::string ZELApp::DataFileOnDisk(const std::string& file)
{
    // The absolute path: the player may have started the game from another folder.
    const std::string root = vfs::VFS::GetInstance().GetDataRoot();
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(root, error);
    if (error) folder = root;
    return (folder / file).lexically_normal().string();
}

int ZELApp::CrossPlatformMain(WindowHandler* window, const std::string& title, const std::string& logPath,
                              uint32_t defaultWidth, uint32_t defaultHeight, const std::string& commandLine)
{
    ZELApp* application = Launch(window, title, defaultWidth, defaultHeight, commandLine, logPath);
    if (!application) return kExitFailure;
    const bool started = application->Start(title);
    if (started) {
        while (application->RunFrame()) {
        }
    }
    return Finish(application, started);
}

bool ZELAppHandler::InitGraphics()
{
    const bool created = WindowHandlerSDL::InitGraphics();
    auto* application = dynamic_cast<ZELApp*>(GameApp::GetInstance());
    if (created && application && application->IsForceVSync()) {
        if (Graphics* graphics = Graphics::GetInstance()) graphics->GetFlags().verticalSync = true;
    }
    return created;
}

bool ZELApp::KeepAwakeTimer::Tick(float dt, bool fullscreen)
{
    if (!fullscreen) return false;
    elapsed_ += dt;
    if (elapsed_ < kKeepAwakeSeconds) return false;
    elapsed_ = 0.0f;
    return true;
}

void ZELApp::SetKeepAwakeForTests(KeepAwakeFunction function)
{
    g_keepAwake = function ? function : &SystemFunctions::KeepAwake;
}

bool ZELApp::Tick()
{
    const bool running = GameApp::Tick();
    const float dt = util::Timer::GetInstance().GetFrameTime();
    if (gallery_) gallery_->Update(dt);
    // Here only which popups are still up is checked; the screens that show them animate them.
    if (gameStarted_) ZELFadePanelManager::Get().Tick(0.0f);
    if (AreCheatsEnabled()) {
        AddGalleryCheat();
        ZELMinigameCheats::AddPage();
        ZELCutsceneTestState::AddCheatPage();
    }
    // Shows pending award popups and runs the achievement timers.
    if (auto* achievements = dynamic_cast<gameflow::Achievements*>(GetAchievements())) achievements->Update(dt);
    // A full-screen game keeps the display from blanking; a window leaves that to the desktop.
    if (gameStarted_ && keepAwake_.Tick(dt, IsFullscreen())) g_keepAwake(kKeepDisplayAwake);
    if (auto* window = dynamic_cast<WindowHandlerSDL*>(GetWindow())) {
        const gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
        const gameflow::GameState* state = flow.GetCurrentState();
        window->GetFramePacer().SetFrameCap(ChooseFrameCap(state ? state->GetName() : std::string(),
                                                           flow.GetTransitionManager().IsActive(),
                                                           window->NoInputFor(kIdleCapAfterSeconds)));
    }
    return running;
}

double ZELApp::ChooseFrameCap(const std::string& state, bool transition, bool idle)
{
    if (!idle || transition) return 0.0;
    // Gameplay, cutscenes, videos and the credits' scroll keep the display's rate.
    const bool waits = state == ZELMainMenuState::kStateName || state == hst::HSTAchievementState::kStateName ||
                       state == hst::HSTConfig::Instance().GetMapStateName();
    return waits ? kIdleFrameRate : 0.0;
}

void ZELApp::AddGalleryCheat()
{
    // The panel drops its rows whenever it is built again.
    if (!gameflow::GameCheatUI::Instance().panel || gameflow::GameCheatUI::FindCategory(kGalleryCheatPage)) return;
    gameflow::GameCheatUI::AddCheat(kGalleryCheatPage, &ZELApp::OnGalleryCheat, this);
}

void ZELApp::OnGalleryCheat(std::string& text, int32_t activate, void* application)
{
    text = "widget gallery";
    auto* self = static_cast<ZELApp*>(application);
    if (!activate || !self || !self->gallery_) return;
    gameflow::GameCheatUI::Instance().visible = false;
    self->gallery_->Open();
}

void ZELApp::SetVersion(int32_t, int32_t)
{
    ui::UIManager& ui = ui::UIManager::Instance();
    for (const char* name : kVersionPanels) {
        ui::UIWidget* panel = ui.FindPanel(name);
        ui::UIWidget* line = panel ? panel->FindChild(kVersionWidget) : nullptr;
        if (!line) continue;
        line->SetText(std::string());
        line->SetVisible(false);
    }
}

void ZELApp::SaveIfDirty()
{
    if (GameRMS* store = GetGameRMS(); store && store->IsDirty()) store->Save();
}

std::string ZELApp::GetMainMenuStateName()
{
    return ZELMainMenuState::kStateName;
}

app::Achievements* ZELApp::CreateAchievements()
{
    return new ZELAchievements;
}

void ZELApp::OnInitFonts()
{
    // Each start (and reload) reports only the faces it could not find itself.
    FreetypeFont::MissingFaces().clear();
    // The debug font's face is not shipped: the shipped monospace face stands in for it.
    auto& faces = FreetypeFont::GetFaceNameTable();
    if (!faces.Find(kDebugFace)) {
        auto* entry = new FreetypeFont::FreeTypeMap;
        entry->file = kDebugFaceFile;
        if (!faces.Add(kDebugFace, entry)) delete entry;
    }
    FontManager& fonts = FontManager::GetInstance();
    fonts.Init(kDebugFace, 12, 12);
    if (Font* font = fonts.GetDefaultFont()) {
        font->outline = true;
        font->outlineWidth = 1.5f;
        // Border colour 0 is black; it is kept opaque, as a see-through border would not show.
        font->outlineColour = 0xFF000000u;
    }

    std::string language = gameRms_ ? std::string(gameRms_->GetLanguage()) : std::string();
    if (language.empty()) language = GetDefaultLanguage();
    // The save file is outside input: a path in place of a name would pick the file loaded.
    if (!app::IsUsableLanguageName(language)) {
        LOG_MSG(MSG_ERROR) << "Ignoring unusable language name in the save file; using " << GetDefaultLanguage();
        language = GetDefaultLanguage();
    }
    GameScript::SetupLanguage(language, "");
    LOG_MSG(MSG_INIT) << "Font manager initialized";
}

void ZELApp::ToggleFullscreen()
{
    if (settings_) {
        GameApp::ToggleFullscreen();
        return;
    }
    if (!IsStarted() || !GetWindow()) return;
    if (GameScript::IsWindowFullscreen()) {
        if (GameScript::SwitchToWindowed()) SetFullscreen(false);
    } else {
        GameScript::SwitchToFullscreen();
        SetFullscreen(true);
    }
}

void ZELApp::OnInitInput()
{
    // Sprites registered before the loading screen take their pictures when first drawn.
    ZELUtil::InitUIFlags();
    if (!languageKey_) languageKey_ = std::make_unique<LanguageKey>(*this);
    if (!soundKeys_) soundKeys_ = std::make_unique<ZELSoundKeys>();
    if (!menuKeys_) menuKeys_ = std::make_unique<ZELMenuKeys>();
}

void ZELApp::SwitchLanguage()
{
    if (!IsStarted() || IsQuitting()) return;
    const std::string current = gameRms_ ? std::string(gameRms_->GetLanguage()) : GetDefaultLanguage();
    const std::string next = lang::NextLanguage(current);
    if (next.empty() || next == current) return;
    LOG_MSG(MSG_COMMENT) << "Switching the language to " << next;
    GameScript::SetupLanguage(next, "");
    gameflow::GameFlowManager::Instance().ApplyLanguage();
    UpdateWindowTitle("");
    // An open language screen follows.
    if (auto* settings = dynamic_cast<gameflow::GameSettings*>(GetSettings())) {
        settings->SetupLanguageUI(
            gameflow::UIPopupManager::Instance().GetPopup(gameflow::GameSettings::kLanguagePopup, false, false), false,
            false);
    }
}

void ZELApp::InitConsole()
{
    // The developer console's keys stay closed to players unless the configuration opens them;
    // commands sent by code run either way.
    console::Console::GetInstance().SetLocked(!GetConfigBool("DeveloperConsole", false));
}

bool ZELApp::AreCheatsEnabled()
{
#ifdef ZEL_DEVELOPER
    return true;
#else
    return g_cheatsForTests;
#endif
}

void ZELApp::SetCheatsForTests(bool on)
{
    g_cheatsForTests = on;
}

void ZELApp::StartGame()
{
    // The sound map goes to the manager, which opens the back end; without a device the game
    // runs silent.
    audio::Audio::Install(&audio::OpenALAudio::GetInstance());
    audio::AudioManager& sound = audio::AudioManager::GetInstance();
    if (sound.Load(new ZELAudioData, true, false)) sound.StartMusic(true);
    if (IsQuitting()) return;
    ui::RegisterInlineSpriteKinds();
    // Scene files may hold drops ("VFXDrop"); the menu's scene does.
    background::BGDropFX::Register();
    // A "Scale" item draws the frame at the layout size and stretches it over the window (the
    // window as it came out: a forced full screen has the desktop's size).
    if (windowWidth_ != layoutWidth_ || windowHeight_ != layoutHeight_) {
        gameflow::ScreenScale::Instance().Init(static_cast<int32_t>(windowWidth_), static_cast<int32_t>(windowHeight_),
                                               static_cast<int32_t>(layoutWidth_),
                                               static_cast<int32_t>(layoutHeight_));
        FitScreenScaleToOutput();
    }
    // The frame the player chose last time.
    if (GameRMS* store = GetGameRMS(); store && store->GetBorderless()) {
        if (WindowHandler* window = GetWindow()) window->SwitchBorderlessWindow(true);
    }
    ReloadPlayspace();
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.AddTransitionState(kLoadingState, new ZELLoadingState(gameflow::GameFlowLayerService::CameraOf(*this)));
    flow.TransitionToState(kLoadingState, 0.0f);
    gameStarted_ = true;
}

bool ZELApp::IsSmallScreen()
{
    GameRMS* store = GetGameRMS();
    return smallScreen_ && !(store && !store->IsFullscreen());
}

ZELApp::PlayLayout ZELApp::ComputeAspectLayout(double screenWidth, double screenHeight, uint32_t windowWidth,
                                               uint32_t windowHeight, double gradient)
{
    PlayLayout layout;
    const double aspect = static_cast<double>(windowWidth) / static_cast<double>(windowHeight);
    layout.wide = aspect > kWideAspect;
    if (layout.wide) {
        // The side panel covers the gradient's share of the width; the reference canvas is
        // scaled into what it leaves (or to the usable height) and centred there.
        const double uncovered = screenWidth - screenWidth * gradient;
        const double scale = std::max(uncovered / kCanvasWidth, screenHeight / kCanvasUsedHeight);
        double offsetX = -(screenWidth * gradient / scale) / screenWidth;
        if (uncovered / scale < kCanvasWidth) offsetX += (kCanvasWidth - uncovered / scale) * 0.5 * scale / screenWidth;
        layout.scale = static_cast<float>(scale);
        layout.offsetX = static_cast<float>(offsetX);
        layout.centredOffsetY = static_cast<float>((kCanvasHeight - screenHeight / scale) * 0.5 / screenHeight);
        layout.offsetY =
            static_cast<float>(std::max((kCanvasHeight - screenHeight / scale) * 0.5, kWideTopMargin) / screenHeight);
        layout.uncoveredWidth = uncovered;
    } else {
        layout.offsetX = 0.0f;
        layout.scale = static_cast<float>(screenWidth / kCanvasWidth);
        layout.offsetY = static_cast<float>(
            (kCanvasHeight - static_cast<double>(windowHeight) / static_cast<double>(layout.scale)) * 0.75 /
            screenHeight);
    }
    return layout;
}

void ZELApp::ReloadPlayspace()
{
    const double screenWidth = gfx::GetScreenWidth();
    const double screenHeight = gfx::GetScreenHeight();
    // The logical size (a "Scale" item only stretches the finished frame).
    const uint32_t width = layoutWidth_;
    const uint32_t height = layoutHeight_;
    if (screenWidth <= 0.0 || screenHeight <= 0.0 || width == 0 || height == 0) return;
    ui::UIManager& ui = ui::UIManager::Instance();
    if (!autoPlayScale_) {
        gameflow::ScreenResolutionData& table = gameflow::ScreenResolutionData::Instance();
        table.Load();
        const gameflow::ScreenResolutionInfo* entry =
            resolutionName_.empty() ? nullptr : table.Find(num::HashedName(resolutionName_));
        if (!entry) {
            entry = table.FindBestResolution(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                             num::HashedNameList());
        }
        if (!entry || entry->width != static_cast<int32_t>(width) || entry->height != static_cast<int32_t>(height)) {
            autoPlayScale_ = true;
            ReloadPlayspace();
            return;
        }
        LOG_MSG(MSG_COMMENT) << "Selected UI settings for -> " << entry->name.GetName();
        playOffsetX_ = static_cast<float>(-entry->playspaceOffsetX / screenWidth);
        playOffsetY_ = static_cast<float>(-entry->playspaceOffsetY / screenHeight);
        playScale_ = (static_cast<float>(width) / static_cast<float>(entry->width)) * entry->playspaceScale;
        ui.ClearPanelVariants();
        for (const num::HashedName& word : entry->uiVariants) ui.AddPanelVariant(word.GetName());
        return;
    }

    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    const bool wide = aspect > kWideAspect;
    LOG_MSG(MSG_LOAD) << "Using " << (wide ? "16:x" : "4:3") << " setup.";
    wideLayout_ = wide;
    ui.ClearPanelVariants();
    if (!wide) ui.AddPanelVariant("tablet");
    // The panel may be up already (the level's HUD): then it is only read, never taken down.
    const std::vector<ui::UIWidget*> loaded = ui.GetPanels();
    ui::UIWidget* panel = ui.AddPanel(kPlayScreenPanel);
    const bool loadedHere = panel && std::find(loaded.begin(), loaded.end(), panel) == loaded.end();
    const ui::UIWidget* gradient = panel ? panel->FindChild(kPlayGradient) : nullptr;
    const bool hasGradient = gradient != nullptr;
    const double covered = hasGradient ? gradient->GetSize().x : 0.0;
    // Read only for its measure: a panel loaded here is not left standing over the screens.
    if (loadedHere) ui.RemovePanel(panel, true);
    if (!hasGradient) {
        LOG_MSG(MSG_ERROR) << "Can't find gamescreen UI to discover render offsets?";
        return;
    }
    LOG_MSG(MSG_COMMENT) << "X: " << screenWidth << " Y: " << screenHeight;
    const PlayLayout layout = ComputeAspectLayout(screenWidth, screenHeight, width, height, covered);
    if (wide) {
        LOG_MSG(MSG_COMMENT) << "GSX : " << layout.uncoveredWidth;
        LOG_MSG(MSG_COMMENT) << "Playscale : " << layout.scale;
        LOG_MSG(MSG_COMMENT) << "Offset : " << layout.offsetX << ", " << layout.centredOffsetY;
    }
    playScale_ = layout.scale;
    playOffsetX_ = layout.offsetX;
    playOffsetY_ = layout.offsetY;
}

void ZELApp::OnDeviceReset()
{
    GameApp::OnDeviceReset();
    // Full screen <-> window changes the output's size; the device's reset also works its own 2D
    // scale out again.
    gameflow::ScreenScale& scale = gameflow::ScreenScale::Instance();
    if (scale.IsActive() || scale.IsLost()) FitScreenScaleToOutput();
}

void ZELApp::FitScreenScaleToOutput()
{
    if (WindowHandler* window = GetWindow()) {
        gameflow::ScreenScale::Instance().SetWindowSize(static_cast<int32_t>(window->GetCurrentWidth()),
                                                        static_cast<int32_t>(window->GetCurrentHeight()));
    }
    // The surface does the stretching: the device must not scale the 2D output as well.
    if (Graphics* graphics = Graphics::GetInstance()) graphics->SetDisplayScale(1.0f);
    app::GetGraphics().Set2DGlobalScale(1.0f);
    // Offsets worked out with the device's own scale no longer hold; the stretched frame has none.
    RefreshPixelOffsets(IsFullscreen());
}

bool ZELApp::StretchesFrameOverOutput()
{
    const gameflow::ScreenScale& scale = gameflow::ScreenScale::Instance();
    return scale.IsActive() || scale.IsLost();
}

void ZELApp::SetupMainMenu()
{
    ui::UIManager::Instance().AddPanel(kTipsPanel);
    // The settings object, and the standard buttons bound on the game's menu state.
    GameApp::SetupMainMenu();
    // A panel file that does not load leaves only the menu's background; a face found nowhere
    // leaves its texts blank.
    if (!ui::UIManager::Instance().FindPanel(kMenuPanelName)) {
        ReportBrokenData(gameflow::GameFlowLayerService::kMainMenuPanel);
        return;
    }
    if (!FreetypeFont::MissingFaces().empty()) {
        ReportBrokenData("fonts/" + FreetypeFont::MissingFaces().front() + ".ttf");
        return;
    }
    SetupMenuWidgets();
    gameflow::TransitionTime = kMenuTransitionTime;
}

void ZELApp::InitGameSettings()
{
    input::Mouse& mouse = input::Mouse::GetInstance();
    mouse.SetHoldDelay(kHoldSeconds);
    mouse.SetHoldRadius(kHoldRadius);
    mouse.SetDoublePressTime(kDoublePressSeconds);
    if (WindowHandler* window = GetWindow()) window->SetCursorByName(std::string("cursors/") + kDefaultCursor);
    LoadingFunc();
    RegisterFadePanels();
    // The sound back end is woken with a silent sound before the menu's first one plays.
    audio::Audio::Get().PlaySound("silence", 1.0f, 0.0f);
    audio::Audio::Get().SetSoundScale(1.0f);
}

void ZELApp::RegisterFadePanels()
{
    struct FadePanel {
        const char* name;
        bool dims;
        bool escapeCloses;
    };
    // The mini-game twinkles its sparkles but neither dims nor closes on a click beside it.
    static constexpr FadePanel kPanels[] = {
        {"create_profile", true, true},    {"language", true, true},          {"minigame", false, false},
        {"slideoutmenu_game", true, true}, {"slideoutmenu_main", true, true}, {"start_level", true, true},
        {"yesno", true, true},
    };
    ZELFadePanelManager& fade = ZELFadePanelManager::Get();
    for (const FadePanel& panel : kPanels) fade.RegisterPanel(panel.name, panel.dims, panel.escapeCloses, "");
}

void ZELApp::LoadingFunc()
{
    if (IsQuitting()) return;
    // The states' panels are built now and their pictures loaded when first shown.
    ui::UISprite::SetDeferSpriteSetLoading(true);
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    camera::FbCamera* camera = gameflow::GameFlowLayerService::CameraOf(*this);
    // A reload starts the loading again: states that are still there stay.
    const auto add = [&flow](const std::string& name, const std::function<gameflow::GameState*()>& make) {
        if (!flow.Find(name)) flow.AddTransitionState(name, make());
    };
    add(ZELGameState::kStateName, [camera] { return new ZELGameState(camera); });
    add(ZELMainMenuState::kStateName, [camera] { return new ZELMainMenuState(camera); });
    add(hst::HSTConfig::Instance().GetMapStateName(), [camera] { return new ZELMapState(camera); });
    add(hst::HSTAchievementState::kStateName, [this, camera] {
        auto* room = new hst::HSTAchievementState(camera);
        LOG_MSG(MSG_COMMENT) << "Setting external achievements function...";
        room->SetExtraButtonCallback({this, &ZELApp::OnExternalAchievementBtn});
        return room;
    });
    add(ZELCreditState::kStateName, [camera] { return new ZELCreditState(camera); });
    add(ZELMetagameState::kStateName, [camera] { return new ZELMetagameState(camera); });
    add(ZELVideoState::kStateName, [camera] { return new ZELTheoraVideoState(camera); });
    // The developer's test salon, reached from the widget gallery.
    add(ZELSalonTestState::kStateName, [camera] { return new ZELSalonTestState(camera); });
    // The actor viewer, reached by F9 from the menu or a level while cheats are on.
    add(ZELActorTestState::kStateName, [camera] { return new ZELActorTestState(camera); });
    // The developer's cutscene bench, reached from the cheat panel.
    if (AreCheatsEnabled()) add(ZELCutsceneTestState::kStateName, [camera] { return new ZELCutsceneTestState(camera); });

    if (!IsQuitting()) {
        SetupMainMenu();
        int32_t major = 0, minor = 0;
        num::ParseVersionString(kVersion, major, minor);
        SetVersion(major, minor);
        util::Logger::GetInstance().SetThreadSafe(false);
        input::Keyboard::GetInstance().SetThreadSafe(false);
        input::Mouse::GetInstance().SetThreadSafe(false);
        gameStarted_ = true;
        ui::UIManager::Instance().SetLoadingCallback(nullptr, nullptr);
    }
    ui::UISprite::SetDeferSpriteSetLoading(false);
}

void ZELApp::SetupMenuWidgets()
{
    auto* menu = dynamic_cast<gameflow::UIState*>(
        gameflow::GameFlowManager::Instance().Find(ZELMainMenuState::kStateName));
    if (!menu) return;
    ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(kMenuPanelName);
    if (!panel) return;
    std::vector<ui::UIWidget*> named;
    panel->CollectByTag(named, kNameFilterTag, "", true);
    for (ui::UIWidget* widget : named) widget->GetTextField().SetCharFilter(&ui::AcceptNameCharacter);
    // The widget gallery is a developer tool (a row of the cheat panel).
    if (AreCheatsEnabled()) {
        if (!gallery_) gallery_ = std::make_unique<ZELGallery>();
        gallery_->Load();
    }
    // The menu state binds its own Play on every entry.
    if (panel->FindChild(kCreditsButton)) {
        menu->SetWidgetEvent(kCreditsButton, ui::UIWidget::EVENT_LMB_RELEASE, {this, &ZELApp::OnCreditsButton});
    }
    auto* achievements = dynamic_cast<gameflow::Achievements*>(GetAchievements());
    if (ui::UIWidget* button = panel->FindChild(kAchievementsButton); button && achievements) {
        button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, achievements, &ZELApp::OnAchievementsButton);
    }
    // Without the settings the button keeps its panel script (the next language).
    if (auto* settings = dynamic_cast<gameflow::GameSettings*>(GetSettings())) {
        if (panel->FindChild(kLanguageButton)) {
            menu->SetWidgetEvent(kLanguageButton, ui::UIWidget::EVENT_LMB_RELEASE,
                                 {settings, &gameflow::GameSettings::ShowLanguageScreen});
        }
    }
}

void ZELApp::OnExternalAchievementBtn(void* /*app*/, int32_t /*event*/, ui::UIWidget* /*widget*/)
{
    LOG_MSG(MSG_COMMENT) << "AchButton pressed";
}

void ZELApp::OnAchievementsButton(void* achievements, int32_t event, ui::UIWidget* widget)
{
    static_cast<gameflow::Achievements*>(achievements)->ShowAchievementList(event, widget);
}

bool ZELApp::OnQuitRequest(int32_t, int32_t)
{
    if (auto* settings = dynamic_cast<gameflow::GameSettings*>(GetSettings())) {
        settings->StartYesNoPrompt();
        return true;
    }
    const std::u16string question = lang::StrMan::GetTextOrDefault("QUIT_YES_NO");
    gameflow::UIPopupManager::Instance().StartYesNoWide(
        question, {this, &ZELApp::OnQuitYes}, {this, &ZELApp::OnQuitNo}, false,
        lang::StrMan::GetTextOrDefault("YES_TXT"), lang::StrMan::GetTextOrDefault("NO_TXT"), true, false, kQuitPanel);
    return true;
}

void ZELApp::OnQuitYes(int32_t, ui::UIWidget*)
{
    CloseWindow();
}

void ZELApp::OnQuitNo(int32_t, ui::UIWidget*) {}

void ZELApp::OnCreditsButton(int32_t, ui::UIWidget*)
{
    gameflow::GameFlowManager::Instance().GoToState(kCreditsTransition, gameflow::GameFlowLayerService::kCreditsState);
}

std::string ZELApp::GetSaveFileName()
{
    const std::string& name = GetSaveFile();
    return name.empty() ? std::string("zel.rms") : "zel_" + name + ".rms";
}

void ZELApp::MountArchives()
{
    vfs::VFS& fileSystem = vfs::VFS::GetInstance();
    // A reload comes here again: the packs of the last start go first, or every file would be
    // found in the old pack objects and the new ones would only stand behind them.
    for (const std::string& path : mountedPacks_) fileSystem.UnmountArchive(path);
    mountedPacks_.clear();
    const std::vector<std::string> before = fileSystem.GetMountedPaths();
    std::string folder = fileSystem.GetDataRoot();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    for (const char* pattern : {"*.arc", "*.pak"}) {
        num::FileList list;
        list.Scan(folder + pattern);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            if (list.HasAttribute(i, num::FileList::ATTR_DIRECTORY)) continue;
            // A pack linked in from outside the data folder is not the game's data.
            if (!fileSystem.IsInsideDataFolder(list.GetPath(i), true)) continue;
            fileSystem.MountArchive(list.GetPath(i));
        }
    }
    noArchives_ = fileSystem.GetArchiveCount() == 0;
    if (!noArchives_) fileSystem.MountLocalizationPaks(".arc");
    // Only what this call added: the downloaded packs stay with the auto-patcher.
    for (const std::string& path : fileSystem.GetMountedPaths()) {
        if (std::find(before.begin(), before.end(), path) == before.end()) mountedPacks_.push_back(path);
    }
}

GameRMS* ZELApp::CreateGameRMS()
{
    forceVSync_ = GetConfigBool("ForceVSync", forceVSync_);
    const std::string saveFile = GetConfigString("SaveFile", "");
    if (saveFile.empty()) {
        SetSaveFile(kDefaultSaveFile);
    } else if (!IsUsableSaveFileName(saveFile)) {
        // The name becomes part of the save file's path: it must not lead out of the save folder.
        LOG_MSG(MSG_ERROR) << "SaveFile \"" << saveFile << "\" refused; the save file is named with \""
                           << kDefaultSaveFile << "\"";
        SetSaveFile(kDefaultSaveFile);
    } else {
        SetSaveFile(saveFile);
    }
    return GameApp::CreateGameRMS();
}

void ZELApp::LoadGameTables()
{
    // After the framework's: the services name its items and props. The other game tables
    // load on first use.
    ZELHairColorData::Get();
    ZELServiceData::Get();
}

bool ZELApp::PreloadGameData(size_t step)
{
    if (step == 0) hst::RegisterDataTableReload();
    if (hst::PreloadDataTable(step)) return true;
    LoadGameTables();
    ApplyPendingSettings();
    InitGameSettings();
    return false;
}

GameRMS* ZELApp::NewGameRMS(const std::string& saveFolder, const std::string& saveFileName)
{
    return new ZELGameRMS(saveFolder, saveFileName);
}
