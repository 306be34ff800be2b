// Start-up on a copy of the demo data under SDL's offscreen window and the GL device: broken data
// told in a message box with the program's result 1, the settings that must survive a restart,
// the device reset around Alt+Enter and a lost device, and the play area picked for the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_rms.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "game/rules/zel_app.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screen_scale.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/screens/game_settings.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/gl_context.h"
#include "graphics/output_mode.h"
#include "platform/mouse.h"
#include "platform/system_functions.h"
#include "support/test_support.h"
#include "../screens/zel_road_env.h"
#include "text/font_manager.h"
#include "text/freetype_font.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_boxes;
void RecordBox(const std::string& caption, const std::string& text)
{
    g_boxes.push_back(caption + "|" + text);
}

// Owners asked around every device reset, in order.
class RecordingOwner : public gfx::DeviceDataOwner {
public:
    void ReleaseDeviceData() override { events.push_back("release"); }
    void RestoreDeviceData() override { events.push_back("restore"); }
    std::vector<std::string> events;
};

class ZELStartupTest : public ::testing::Test {
protected:
    static constexpr uint64_t kFrameMicros = 1000000 / 30;

    void SetUp() override
    {
        // Each start writes the log of this test's folder.
        util::Logger::GetInstance().ResetForTests();
        g_boxes.clear();
        SystemFunctions::SetMessagePresenterForTests(&RecordBox);
        fs::copy(testsupport::SourceDir() + "/data", data, fs::copy_options::recursive);
        zeltest::BeginRoad(dir.File("share"), data);
    }
    void TearDown() override
    {
        zeltest::EndRoad(application, started);
        SystemFunctions::SetMessagePresenterForTests(nullptr);
        util::Logger::GetInstance().ResetForTests();
    }

    // False when Launch gave no application.
    bool Launch(const std::string& commandLine, uint32_t desktopWidth = 1920, uint32_t desktopHeight = 1080)
    {
        window = new zeltest::ZELRoadWindow(std::make_unique<zeltest::WideDisplay>(desktopWidth, desktopHeight));
        application = ZELApp::Launch(window, "Zel", ZELApp::kDefaultWidth, ZELApp::kDefaultHeight, commandLine,
                                     LogPath());
        if (!application) return false;
        started = application->Start("Zel");
        return started;
    }
    int Finish()
    {
        const int result = ZELApp::Finish(application, started);
        application = nullptr;
        started = false;
        return result;
    }
    std::string LogPath() const { return dir.File("zel.log"); }

    // As in the roads: no case here reads pixels back, so the software rasteriser draws the
    // scene only every sixth frame; every other call and render target still runs.
    bool Frame()
    {
        zeltest::RoadClock() += kFrameMicros;
        gfx::gl::SetSceneDrawsSkipped(frames++ % 6 != 0);
        const bool running = application->Tick();
        gfx::gl::SetSceneDrawsSkipped(false);
        return running;
    }
    // Runs until the main menu stands; false when the game stopped first.
    bool RunToMenu()
    {
        gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
        for (int i = 0; i < 3000; ++i) {
            const gameflow::GameState* current = flow.GetCurrentState();
            if (current && current->GetName() == "menu" && !flow.GetTransitionManager().IsActive() &&
                !flow.IsChangingState()) {
                return true;
            }
            if (!Frame()) return false;
        }
        return false;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Frame();
    }
    gameflow::GameSettings* Settings()
    {
        return dynamic_cast<gameflow::GameSettings*>(application->GetSettings());
    }
    // The one box, which must name the file and the log.
    void ExpectBoxNaming(const std::string& file)
    {
        ASSERT_EQ(g_boxes.size(), 1u);
        const std::string path = (fs::absolute(data) / file).lexically_normal().string();
        EXPECT_NE(g_boxes[0].find(path), std::string::npos) << g_boxes[0];
        EXPECT_NE(g_boxes[0].find(LogPath()), std::string::npos) << g_boxes[0];
    }

    testsupport::TempDir dir;
    std::string data = dir.File("data");
    zeltest::ZELRoadWindow* window = nullptr;
    ZELApp* application = nullptr;
    bool started = false;
    int frames = 0;
};

TEST_F(ZELStartupTest, AConfigurationThatDoesNotLoadIsToldBeforeAWindowOpens)
{
    const std::string config = data + "/config.ini";
    const std::string text = testsupport::ReadText(config);
    const struct {
        const char* what;
        std::function<void()> breakIt;
        std::string root; // the data folder the game is given
        std::string named; // the file the box names, under the given folder
    } cases[] = {
        {"missing", [&] { fs::remove(config); }, data, "config.ini"},
        {"cut short", [&] { testsupport::WriteText(config, text.substr(0, text.size() / 2)); }, data, "config.ini"},
        {"no data folder where the game looks", [] {}, data + "/data", "data/config.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_boxes.clear();
        testsupport::WriteText(config, text);
        c.breakIt();
        vfs::VFS::GetInstance().SetDataRoot(c.root);
        EXPECT_FALSE(Launch(""));
        EXPECT_EQ(application, nullptr);
        ExpectBoxNaming(c.named);
        EXPECT_EQ(ZELApp::Finish(nullptr, false), ZELApp::kExitFailure);
    }
}

TEST_F(ZELStartupTest, AMainMenuPanelCutShortIsToldAndEndsTheGameWithOne)
{
    const std::string panel = data + "/ui/main_menu.ui";
    const std::string text = testsupport::ReadText(panel);
    testsupport::WriteText(panel, text.substr(0, text.size() / 2));
    ASSERT_TRUE(Launch("w[960],h[540]"));
    EXPECT_FALSE(RunToMenu());
    EXPECT_TRUE(application->HasBrokenData());
    EXPECT_TRUE(application->IsQuitting());
    ExpectBoxNaming("ui/main_menu.ui");
    EXPECT_EQ(Finish(), ZELApp::kExitFailure);
    // The manager never reads a failed panel file again in this process.
    ui::UIManager::Instance().ResetForTests();
}

// The data without its bold face: the installed one stands in, and the menu's buttons have a font.
TEST_F(ZELStartupTest, AFaceMissingFromTheDataComesFromTheInstalledFaces)
{
    ASSERT_TRUE(fs::remove(data + "/fonts/dejavusans-bold.ttf"));
    ASSERT_TRUE(Launch("w[960],h[540]"));
    ASSERT_TRUE(RunToMenu());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_FALSE(application->HasBrokenData());
    // The loading screen took the sprite set's pictures over from start-up's deferral.
    EXPECT_FALSE(ui::SpriteSet::Instance().GetLazy());
    // Fonts open their face on first use.
    auto* bold = dynamic_cast<FreetypeFont*>(FontManager::GetInstance().GetFont("gamefont"));
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->IsFaceOpen());
    const std::string log = testsupport::ReadText(LogPath());
    EXPECT_NE(log.find("Font face fonts/dejavusans-bold.ttf is not in the data"), std::string::npos);
    EXPECT_EQ(log.find("Failed to initialize font dejavusans-bold"), std::string::npos);
}

TEST_F(ZELStartupTest, TheFontsAreToldReadyAndSoundEffectsPlayAtTheirFullVolume)
{
    ASSERT_TRUE(Launch("w[960],h[540]"));
    ASSERT_TRUE(RunToMenu());
    // The back end's own default is 0.6 of every effect's volume.
    EXPECT_FLOAT_EQ(audio::Audio::Get().GetSoundScale(), 1.0f);
    const std::string log = testsupport::ReadText(LogPath());
    EXPECT_NE(log.find("Font manager initialized"), std::string::npos);
}

// Long presses come after half a second held within 0.05 of the screen, a second press within
// 0.2 s is a double press, and the hover keeps the mouse's own delay.
TEST_F(ZELStartupTest, TheMouseIsTunedForLongAndDoublePresses)
{
    input::Mouse& mouse = input::Mouse::GetInstance();
    mouse.ResetForTests();
    ASSERT_TRUE(Launch("w[960],h[540]"));
    ASSERT_TRUE(RunToMenu());
    EXPECT_FLOAT_EQ(mouse.GetHoldDelay(), 0.5f);
    EXPECT_FLOAT_EQ(mouse.GetHoldRadius(), 0.05f);
    EXPECT_FLOAT_EQ(mouse.GetDoublePressTime(), 0.2f);
    EXPECT_FLOAT_EQ(mouse.GetHoverDelay(), 0.2f);
    mouse.ResetForTests();
}

// A desktop the size of the window starts full screen, but a window the player chose, a
// borderless frame and award notices switched off all come back after a restart.
TEST_F(ZELStartupTest, WindowFrameAndNoticeChoicesSurviveARestart)
{
    ASSERT_TRUE(Launch("", 1366, 768));
    ASSERT_TRUE(RunToMenu());
    EXPECT_TRUE(window->IsFullscreen());
    application->ToggleFullscreen();
    Frames(3);
    ASSERT_FALSE(window->IsFullscreen());
    ASSERT_NE(Settings(), nullptr);
    Settings()->ToggleBorderlessWindow(0, nullptr);
    ASSERT_TRUE(window->IsBorderless());
    auto* achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements());
    ASSERT_NE(achievements, nullptr);
    ASSERT_TRUE(achievements->IsPopupEnabled());
    Settings()->OnNotificationsToggled(0, nullptr);
    EXPECT_FALSE(achievements->IsPopupEnabled());
    EXPECT_EQ(Finish(), 0);

    ASSERT_TRUE(Launch("", 1366, 768));
    ASSERT_TRUE(RunToMenu());
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_FALSE(application->IsFullscreen());
    EXPECT_TRUE(window->IsBorderless());
    achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements());
    ASSERT_NE(achievements, nullptr);
    EXPECT_FALSE(achievements->IsPopupEnabled());
    EXPECT_FALSE(application->GetGameRMS()->GetNotifications());
}

TEST_F(ZELStartupTest, NoticesSwitchedOffDropTheAwardsStillWaiting)
{
    ASSERT_TRUE(Launch("w[960],h[540]"));
    ASSERT_TRUE(RunToMenu());
    auto* achievements = dynamic_cast<gameflow::Achievements*>(application->GetAchievements());
    ASSERT_NE(achievements, nullptr);
    gameflow::AchievementInfo* first = achievements->GetData().Find("menu_clicker");
    gameflow::AchievementInfo* second = achievements->GetData().Find("patient_guest");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    achievements->SetPopupHold(true);
    achievements->Award(first, 1);
    ASSERT_EQ(achievements->GetPendingPopups().size(), 1u);
    Settings()->OnNotificationsToggled(0, nullptr);
    EXPECT_TRUE(achievements->GetPendingPopups().empty());
    achievements->Award(second, 1);
    EXPECT_TRUE(achievements->GetPendingPopups().empty());
}

// Textures and programs go while the context they belong to still stands, after any number of
// switches between full screen and a window.
TEST_F(ZELStartupTest, QuittingAfterAltEnterLeavesNoTextureWithoutAContext)
{
    ASSERT_TRUE(Launch("w[960],h[540]"));
    ASSERT_TRUE(RunToMenu());
    for (int i = 0; i < 2; ++i) {
        application->ToggleFullscreen();
        Frames(3);
    }
    // As a confirmed Quit ends the game: the window (and the context's drawable) goes first.
    application->CloseWindow();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Finish(), 0);
    const std::string log = testsupport::ReadText(LogPath());
    EXPECT_EQ(log.find("no GL context"), std::string::npos) << log;
}

// A lost device is reset through the owners of device data, the scaled frame's surface among
// them: it goes before the reset and comes back after it.
TEST_F(ZELStartupTest, ALostDeviceIsResetThroughTheOwnersOfDeviceData)
{
    ASSERT_TRUE(Launch("Scale[80]"));
    ASSERT_TRUE(RunToMenu());
    gameflow::ScreenScale& scale = gameflow::ScreenScale::Instance();
    ASSERT_TRUE(scale.IsActive());
    RecordingOwner owner;
    gfx::RegisterDeviceDataOwner(&owner);
    auto* device = dynamic_cast<GLGraphics*>(Graphics::GetInstance());
    ASSERT_NE(device, nullptr);
    device->MarkForReset();
    Frames(3);
    gfx::UnregisterDeviceDataOwner(&owner);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"release", "restore"}));
    EXPECT_TRUE(scale.IsActive());
    EXPECT_FALSE(scale.IsLost());
    EXPECT_EQ(scale.GetWindowWidth(), static_cast<int32_t>(window->GetCurrentWidth()));
}

TEST_F(ZELStartupTest, ThePlayAreaComesFromTheResolutionEntryOfTheWindow)
{
    ASSERT_TRUE(Launch("1366x768"));
    // Until the loading screen runs, sprite sets are registered without their pictures.
    EXPECT_TRUE(ui::SpriteSet::Instance().GetLazy());
    EXPECT_FALSE(application->IsAutoPlayScale());
    EXPECT_FLOAT_EQ(application->GetPlayScale(), 1.0f);
    EXPECT_FLOAT_EQ(application->GetPlayOffsetX(), -171.0f / 1366.0f);
    EXPECT_FLOAT_EQ(application->GetPlayOffsetY(), 0.0f);
    EXPECT_EQ(ui::UIManager::Instance().GetPanelVariants(), (std::vector<std::string>{"wide"}));
    EXPECT_EQ(Finish(), 0);

    // No entry of that size: the layout follows the aspect ratio.
    ASSERT_TRUE(Launch("w[960],h[720]"));
    EXPECT_TRUE(application->IsAutoPlayScale());
    EXPECT_FALSE(application->IsWideLayout());
    EXPECT_EQ(ui::UIManager::Instance().GetPanelVariants(), (std::vector<std::string>{"tablet"}));
}

// A SaveFile that would lead out of the save folder is refused for the game's own name, and a
// "ForceVSync" of false leaves the device's vertical sync alone (on by default).
TEST_F(ZELStartupTest, ARefusedSaveFileNameFallsBackToTheGamesOwnAndVSyncFollowsTheConfiguration)
{
    const std::string config = data + "/config.ini";
    const std::string text = testsupport::ReadText(config);
    ASSERT_TRUE(Launch("w[960],h[540]"));
    EXPECT_EQ(application->GetSaveFileName(), "zel_qvp.rms");
    ASSERT_NE(Graphics::GetInstance(), nullptr);
    EXPECT_TRUE(Graphics::GetInstance()->GetFlags().verticalSync);
    EXPECT_EQ(Finish(), 0);

    for (const char* refused : {"../../elsewhere", "saves/mine", "  "}) {
        SCOPED_TRACE(refused);
        std::string changed = text;
        changed.replace(changed.find("Config = {"), 10,
                        std::string("Config = {\n    SaveFile = \"") + refused + "\",\n    ForceVSync = false,");
        testsupport::WriteText(config, changed);
        ASSERT_TRUE(Launch("w[960],h[540]"));
        EXPECT_EQ(application->GetSaveFile(), "qvp");
        EXPECT_EQ(application->GetSaveFileName(), "zel_qvp.rms");
        EXPECT_FALSE(Graphics::GetInstance()->GetFlags().verticalSync);
        const std::string log = testsupport::ReadText(LogPath());
        EXPECT_NE(log.find(std::string("SaveFile \"") + refused + "\" refused"), std::string::npos);
        EXPECT_EQ(Finish(), 0);
    }

    // A plain name of the player's stays.
    std::string mine = text;
    mine.replace(mine.find("Config = {"), 10, "Config = {\n    SaveFile = \"tester\",");
    testsupport::WriteText(config, mine);
    ASSERT_TRUE(Launch("w[960],h[540]"));
    EXPECT_EQ(application->GetSaveFileName(), "zel_tester.rms");
}

// A window no entry of the resolution table fits takes the layout from its aspect. The side
// panel ("panel_gradient" in ui/gamescreen.ui) shifts the wide layout; without one the play area
// keeps its start values and the panel read for it does not stay loaded.
TEST_F(ZELStartupTest, AWideWindowWithoutATableEntryIsLaidOutBesideTheSidePanel)
{
    // First a HUD without the side panel.
    testsupport::WriteText(data + "/ui/gamescreen.ui", R"(
Panel = { Name = "gamescreen", Pos = { 0, 0 }, Size = { 1, 1 } }
)");
    ASSERT_TRUE(Launch("w[1632],h[918]"));
    EXPECT_TRUE(application->IsAutoPlayScale());
    EXPECT_TRUE(application->IsWideLayout());
    EXPECT_TRUE(ui::UIManager::Instance().GetPanelVariants().empty());
    EXPECT_FLOAT_EQ(application->GetPlayScale(), 1.0f);
    EXPECT_FLOAT_EQ(application->GetPlayOffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(application->GetPlayOffsetY(), 0.0f);
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("gamescreen"), nullptr);
    EXPECT_NE(testsupport::ReadText(LogPath()).find("Can't find gamescreen UI to discover render offsets?"),
              std::string::npos);
    EXPECT_EQ(Finish(), 0);

    testsupport::WriteText(data + "/ui/gamescreen.ui", R"(
Panel = {
    Name = "gamescreen", Pos = { 0, 0 }, Size = { 1, 1 },
    Children = { { Name = "panel_gradient", Pos = { 0, 0 }, Size = { 0.25, 1 } } },
}
)");
    ASSERT_TRUE(Launch("w[1632],h[918]"));
    const ZELApp::PlayLayout expected = ZELApp::ComputeAspectLayout(1632.0, 918.0, 1632, 918, 0.25);
    EXPECT_FLOAT_EQ(application->GetPlayScale(), expected.scale);
    EXPECT_FLOAT_EQ(application->GetPlayOffsetX(), expected.offsetX);
    EXPECT_FLOAT_EQ(application->GetPlayOffsetY(), 88.0f / 918.0f);
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("gamescreen"), nullptr);

    // A HUD up already is only read: it stays loaded.
    ui::UIWidget* hud = ui::UIManager::Instance().AddPanel("ui/gamescreen.ui");
    ASSERT_NE(hud, nullptr);
    application->ReloadPlayspace();
    EXPECT_EQ(ui::UIManager::Instance().FindPanel("gamescreen"), hud);
    EXPECT_FLOAT_EQ(application->GetPlayOffsetX(), expected.offsetX);
}

} // namespace
