// Settings-screen tests share this: the game-flow environment with a recording audio back end,
// a window that records its mode switches, an application over it with a save store in a temp
// folder, and the settings object made and initialised over small panels.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "core/log.h"
#include "gameflow/screens/game_settings.h"
#include "gameflow_env.h"
#include "platform/window_cursor.h"
#include "support/null_window_handler.h"
#include "support/test_support.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_slider.h"

namespace settingsenv {

// Records its mode switches and keeps the borderless flag it is given.
class SettingsWindow : public testsupport::NullWindowHandler {
public:
    // The desktop is larger than the window, and the windowed and current sizes start equal at
    // 1280x720, so a test begins with a focused window whose size matches what was asked for.
    SettingsWindow()
    {
        SetDesktop(1920, 1080);
        currentWidth_ = windowedWidth_ = 1280;
        currentHeight_ = windowedHeight_ = 720;
        hasFocus_ = true;
    }
    // Changes only the remembered windowed size. The current size stays as it was, so a test can
    // make the two differ, which a real resize would not leave behind.
    void SetRequested(uint32_t width, uint32_t height)
    {
        windowedWidth_ = width;
        windowedHeight_ = height;
    }
    void SetPortrait(bool on) { portraitNow_ = on; }

    // One entry per mode switch in call order, such as "full 1920x1080" or "window 1280x720".
    // Borderless changes are not listed here; they show only in the flag below.
    std::vector<std::string> switches;
    bool borderless = false;

    // Sets the flag and logs the request but leaves the size fields alone, so the size asked for
    // has to be read from switches.
    void SetFullscreen(uint32_t width, uint32_t height) override
    {
        fullscreen_ = true;
        switches.push_back("full " + std::to_string(width) + "x" + std::to_string(height));
    }
    void SetWindowed(uint32_t width, uint32_t height) override
    {
        fullscreen_ = false;
        switches.push_back("window " + std::to_string(width) + "x" + std::to_string(height));
    }
    void SwitchBorderlessWindow(bool on) override { borderless = on; }
    bool IsBorderless() override { return borderless; }
};

class SettingsApp : public GameApp {
public:
    // The save store is made here, so the fixture can take it from GetGameRMS as soon as the
    // application exists. Log and save file share the test's temporary folder.
    SettingsApp(SettingsWindow* window, const std::string& folder) : GameApp(window, 0, folder + "/zel.log")
    {
        gameRms_ = std::make_unique<GameRMS>(folder, "settings_test.rms");
    }
    // The logger is a singleton and lives longer than the application, so it is reset here to keep
    // its state from reaching the next application.
    ~SettingsApp() override { util::Logger::GetInstance().ResetForTests(); }

    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "settings_test.rms"; }
    void MountArchives() override {}
    bool AllowsAspectFallback() override { return aspectFallback; }
    bool HasWindowBorder() override { return false; }

    void SetStarting(bool on) { initialising_ = on; }
    // Takes ownership and destroys the system held before, so a raw pointer to the old one is
    // stale afterwards. Null leaves the application with no achievement system.
    void SetAchievements(std::unique_ptr<app::Achievements> system) { achievements_ = std::move(system); }

    bool aspectFallback = false;
};

class SettingsAchievements : public app::Achievements {
public:
    void SetPopupsEnabled(bool enabled) override { popups = enabled; }
    bool popups = false;
};

// A sound map of the two test sounds and one other.
class SettingsSoundMap : public audio::AudioData {
public:
    // The names match the entries of the sound bank that SettingsEnv::SetUp writes.
    std::vector<std::string> sounds{"sound_test", "vo_test", "click"};
    int32_t GetMusicCount() override { return 0; }
    int32_t GetStingCount() override { return 0; }
    int32_t GetLoopCount() override { return 0; }
    std::string GetMusicName(int32_t) override { return {}; }
    std::string GetStingName(int32_t) override { return {}; }
    std::string GetLoopName(int32_t) override { return {}; }
    int32_t GetSoundCount() override { return static_cast<int32_t>(sounds.size()); }
    // Indices 0 to 2 give a name and others an empty string. The sign is tested before the cast,
    // since -1 cast to size_t would become a huge index.
    std::string GetSoundName(int32_t i) override
    {
        return i >= 0 && i < GetSoundCount() ? sounds[static_cast<size_t>(i)] : std::string();
    }
};

constexpr const char* kSettingsPanel = R"(
Panel = { Name = "Settings", Children = {
    { Name = "HintsOn", Type = "checkbox" },
    { Name = "FULLSCREEN_ON", Type = "checkbox" },
    { Name = "borderless_window", Type = "checkbox" },
    { Name = "SYSTEMCURSOR_ON", Type = "checkbox" },
    { Name = "NOTIFICATION_ON", Type = "checkbox" },
    { Name = "Music_volume1", Type = "checkbox" },
    { Name = "Music_volume2", Type = "slider", Size = {0.5, 0.05} },
    { Name = "Sound_volume1", Type = "checkbox" },
    { Name = "Sound_volume2", Type = "slider", Size = {0.5, 0.05} },
    { Name = "vo_volume1", Type = "checkbox" },
    { Name = "vo_volume2", Type = "slider", Size = {0.5, 0.05} },
    { Name = "gamma_level", Type = "slider", Size = {0.5, 0.05} },
    { Name = "Credits" },
    { Name = "Language" },
    { Name = "Resume" },
} }
)";

// SetUp stops short of making the settings object. A test first writes its own panels or fills the
// store and then calls Start.
class SettingsEnv : public gameflowenv::GameflowEnv {
protected:
    void SetUp() override
    {
        GameflowEnv::SetUp();
        WindowCursor::ResetForTests();
        // The audio layer gets the address of a fixture member, so TearDown has to install null
        // before the fixture goes away.
        audio::Audio::Install(&backEnd);
        WriteData("sounds/segments.lua", "AudioSegments = {}");
        // Each sound is stored in a file of its own name, which SoundPlays depends on when it
        // looks for a name followed by ".wav".
        WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'sound_test', Filename = 'sounds/sound_test.wav' },"
                                          " { Name = 'vo_test', Filename = 'sounds/vo_test.wav' },"
                                          " { Name = 'click', Filename = 'sounds/click.wav' } }");
        for (const char* file : {"sounds/sound_test.wav", "sounds/vo_test.wav", "sounds/click.wav"}) {
            WriteData(file, "bytes");
        }
        backEnd.Init("sounds/soundbank.lua", false);
        WriteData("ui/settings.ui", kSettingsPanel);
        WriteData("ui/gameui.ui", "Panel = { Name = \"gameui\" }");
        WriteData("ui/prompt.ui", "Panel = { Name = \"Prompt\", Children = { { Name = \"namebox\" },"
                                  " { Name = \"messagebox\" }, { Name = \"btn_ok\" } } }");
        WriteData("ui/yesno.ui", "Panel = { Name = \"Yesno\", Children = { { Name = \"YesWidget\" },"
                                 " { Name = \"NoWidget\" }, { Name = \"YesNoText\" } } }");
        // The fixture keeps a plain pointer for reading the recorded switches and does not delete
        // the window itself. A fixture that replaces the application makes a new window for it.
        window = new SettingsWindow;
        application = std::make_unique<SettingsApp>(window, folder.Path());
        // Points into the application, which owns the store. Whoever replaces the application must
        // fetch this pointer again.
        store = application->GetGameRMS();
    }
    void TearDown() override
    {
        // The settings object was given the application pointer, so it goes first, then the
        // application, and only then the audio state and the base environment.
        settings.reset();
        application.reset();
        audio::AudioManager::ResetForTests();
        audio::Audio::Install(nullptr);
        WindowCursor::ResetForTests();
        GameflowEnv::TearDown();
    }

    void WriteData(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(vfsRoot()) / name;
        std::filesystem::create_directories(path.parent_path());
        testsupport::WriteText(path.string(), text);
    }
    static std::string vfsRoot() { return vfs::VFS::GetInstance().GetDataRoot(); }

    // Loads the sound map, then makes and initialises the settings object.
    void Start(bool withSounds = true)
    {
        // The language and profile tests pass false and run with no sound map loaded.
        if (withSounds) audio::AudioManager::GetInstance().Load(new SettingsSoundMap, true, false);
        settings = std::make_unique<gameflow::GameSettings>(application.get());
        settings->Init();
    }

    gameflow::UIPopup* SettingsPopup()
    {
        return gameflow::UIPopupManager::Instance().GetPopup("Settings", false, false);
    }
    // Null when the popup is not there, has no panel or has no child of that name.
    ui::UIWidget* Find(const std::string& name)
    {
        gameflow::UIPopup* popup = SettingsPopup();
        return popup && popup->GetPanel() ? popup->GetPanel()->FindChild(name) : nullptr;
    }
    // A wrong name and a widget of another type both give null here, because the cast fails the
    // same way for either.
    ui::UICheckBox* Box(const std::string& name) { return dynamic_cast<ui::UICheckBox*>(Find(name)); }
    ui::UISliderBase* Slider(const std::string& name) { return dynamic_cast<ui::UISliderBase*>(Find(name)); }
    // Moves a slider and fires its change event as a drag would.
    void Drag(const std::string& name, float value)
    {
        ui::UISliderBase* slider = Slider(name);
        // A fatal assertion returns from this helper only; the calling test goes on.
        ASSERT_NE(slider, nullptr);
        // The value is set before the event is fired, so the handler can read the new position.
        slider->SetValue(value);
        slider->FireEvent(ui::UIWidget::EVENT_SLIDER_CHANGE);
    }
    // The sounds queued this frame start.
    static void Flush() { audio::AudioManager::GetInstance().PlayQueuedSounds(); }
    // Counts by substring: "click" matches "sounds/click.wav", while "test" would count both
    // sound_test.wav and vo_test.wav, so pass the whole sound name.
    size_t SoundPlays(const std::string& name) const
    {
        size_t n = 0;
        // Samples are named by their file.
        for (const auto& call : backEnd.calls) n += call.op == "sample" && call.name.find(name + ".wav") != std::string::npos;
        return n;
    }

    // Members are destroyed in reverse order, so the folder and the back end outlast the
    // application and the settings declared after them.
    testsupport::TempDir folder;
    testsupport::RecordingAudio backEnd;
    SettingsWindow* window = nullptr;
    std::unique_ptr<SettingsApp> application;
    GameRMS* store = nullptr;
    std::unique_ptr<gameflow::GameSettings> settings;
};

} // namespace settingsenv
