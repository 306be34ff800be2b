// Switching between full screen and window: when a switch may start, the desktop and portrait
// refusals with their notices, the 4:3 fallback, and the save store and panel box afterwards.
#include "game_settings_env.h"

#include "core/str_man.h"
#include "graphics/recording_graphics.h"

namespace {

using settingsenv::SettingsEnv;

// Puts the settings object through mode switches by arranging the application's mode, the window's
// desktop and requested sizes and the device's answers, then reading back what changed. Tests
// begin windowed with the settings already started. A switch has to leave the application, the
// save store and the panel's box in agreement, and a refused one has to put them back. The window
// logs each switch as text such as "full 1280x720", so an empty log shows that no switch reached
// it.
class GameSettingsWindowTest : public SettingsEnv {
protected:
    void SetUp() override
    {
        SettingsEnv::SetUp();
        Start();
    }
    void TearDown() override
    {
        // One test adds its own text to this singleton, which would otherwise carry over into
        // later tests.
        lang::StrMan::ResetForTests();
        SettingsEnv::TearDown();
    }
    // The cast is unchecked, so it relies on the environment having installed a RecordingGraphics
    // as the graphics instance.
    RecordingGraphics& Device() { return *static_cast<RecordingGraphics*>(Graphics::GetInstance()); }
    bool PromptPending() { return gameflow::UIPopupManager::Instance().IsShowPending("Prompt"); }
    // Sets both flags directly instead of switching, so the window's log stays empty and tests can
    // compare the whole of it. The save store is left alone.
    void GoFullScreen()
    {
        application->SetFullscreen(true);
        window->SetFullscreenFlag(true);
    }
};

TEST_F(GameSettingsWindowTest, CanToggleFullScreenOnlyInASteadyState)
{
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.AddTransitionState("next", new gameflowenv::RecordingGameState("next"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> restore;
    };
    // Each entry sets up one obstacle and takes it away again, so a refusal can be put down to
    // that entry alone. Quitting stays last because its restore does not undo CloseWindow.
    const Case cases[] = {
        {"pending state switch", [&] { flow.TransitionToState("next", 1.0f); }, [&] { flow.Reset(); }},
        {"transition covering the screen",
         [&] {
             flow.AddTransitionState("shown", new gameflowenv::RecordingGameState("shown"));
             flow.JumpToState("shown");
             flow.GoToState("fade", "shown");
         },
         [&] {
             flow.GetTransitionManager().ClearRunning();
             flow.Reset();
         }},
        {"device busy", [&] { Device().answers.deviceBusy = true; }, [&] { Device().answers.deviceBusy = false; }},
        {"starting", [&] { application->SetStarting(true); }, [&] { application->SetStarting(false); }},
        {"window busy", [&] { window->SetFocus(false); }, [&] { window->SetFocus(true); }},
        {"quitting", [&] { window->CloseWindow(); }, [] {}},
    };
    // Without this starting point, the refusals below could all come from some unrelated obstacle.
    EXPECT_TRUE(settings->CanToggleFullScreen());
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_FALSE(settings->CanToggleFullScreen()) << c.name;
        c.restore();
    }
}

TEST_F(GameSettingsWindowTest, CheckBoxSnapsBackWhenASwitchCannotStart)
{
    application->SetStarting(true);
    ui::UICheckBox* box = Box("FULLSCREEN_ON");
    // Stands for the box's own toggle, which has already happened when the click is reported; the
    // refusal has to undo it.
    box->SetChecked(true);
    box->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(window->switches.empty());
}

TEST_F(GameSettingsWindowTest, EachSwitchUpdatesStoreWindowAndPanelBox)
{
    gameflow::UIPopupManager::Instance().ShowPopup("Settings", 0, 0, true, false);
    ui::UICheckBox* box = Box("FULLSCREEN_ON");
    int fired = 0;
    // The lambda captures nothing, so the address of the counter travels as the listener's pointer
    // argument.
    settings->GetWindowModeEvent().AddListener(&fired, [](gameflow::GameSettings*, void* counter, uint32_t) {
        ++*static_cast<int*>(counter);
    });

    settings->ToggleFullScreen(box, true);
    EXPECT_TRUE(application->IsFullscreen());
    EXPECT_TRUE(store->IsFullscreen());
    EXPECT_TRUE(box->IsChecked());

    // With no box passed in, the panel's own box must still be found and updated.
    settings->ToggleFullScreen(nullptr, true);
    EXPECT_FALSE(application->IsFullscreen());
    EXPECT_FALSE(store->IsFullscreen());
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(window->switches, (std::vector<std::string>{"full 1280x720", "window 1280x720"}));
    EXPECT_EQ(fired, 2);
}

TEST_F(GameSettingsWindowTest, DesktopTooSmallKeepsFullScreenAndTellsOnlyWhenInteractive)
{
    GoFullScreen();
    window->SetDesktop(1024, 768);
    window->SetRequested(1280, 960);
    // The silent pass comes first, since a notice left pending by the interactive pass would make
    // it fail.
    for (bool interactive : {false, true}) {
        ui::UICheckBox* box = Box("FULLSCREEN_ON");
        // Box and store are set to windowed beforehand, so the checks below pass only if the
        // refusal sets both back to full screen.
        box->SetChecked(false);
        store->SetFullscreen(false);
        settings->ToggleFullScreen(box, interactive);
        EXPECT_TRUE(application->IsFullscreen());
        EXPECT_TRUE(store->IsFullscreen());
        EXPECT_TRUE(box->IsChecked());
        EXPECT_EQ(PromptPending(), interactive);
    }
    EXPECT_TRUE(window->switches.empty());
}

TEST_F(GameSettingsWindowTest, DesktopTooSmallNamesTheWindowThatDoesNotFit)
{
    lang::StrMan::GetInstance().AddText("RESOLUTION_TOO_SMALL_TXT", u"No room for a window of %PARAM% pixels.");
    GoFullScreen();
    // A scaled window: larger than the desktop it was laid out for.
    window->SetDesktop(1366, 768);
    // One and a half times the desktop: 1366 becomes 2049 and 768 becomes 1152. The notice must
    // therefore quote the requested size, not the desktop's.
    window->SetRequested(2049, 1152);
    settings->ToggleFullScreen(Box("FULLSCREEN_ON"), true);
    gameflow::UIPopup* prompt = gameflow::UIPopupManager::Instance().GetPopup("Prompt", false, false);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetWidget("messagebox")->GetText(), "No room for a window of 2049 x 1152 pixels.");
}

TEST_F(GameSettingsWindowTest, OrientationChangeLeavesFullScreenWithoutTheDesktopCheck)
{
    GoFullScreen();
    window->SetDesktop(1024, 768);
    window->SetRequested(1280, 960);
    settings->LeaveFullScreenForOrientation();
    EXPECT_FALSE(application->IsFullscreen());
    EXPECT_FALSE(PromptPending());
    EXPECT_EQ(window->switches, std::vector<std::string>{"window 1280x960"});
    // The skip must end with this one switch, or a later ordinary toggle would miss the desktop
    // check too.
    EXPECT_FALSE(settings->IsSkippingWindowedCheck());
}

TEST_F(GameSettingsWindowTest, OrientationChangeWithoutThePanelBoxStaysFullScreen)
{
    GoFullScreen();
    // This second object shares the application but is never given a panel, so it has no box to
    // work with.
    gameflow::GameSettings bare(application.get());
    bare.LeaveFullScreenForOrientation();
    EXPECT_TRUE(application->IsFullscreen());
    EXPECT_TRUE(window->switches.empty());
}

TEST_F(GameSettingsWindowTest, WideWindowFallsBackToFourThirds)
{
    GoFullScreen();
    application->aspectFallback = true;
    window->SetDesktop(1280, 800);
    // The width of 1366 exceeds the desktop's 1280 while the height of 768 fits. Keeping the
    // height gives 768 * 4 / 3 = 1024, which fits.
    window->SetRequested(1366, 768);
    settings->ToggleFullScreen(nullptr, true);
    EXPECT_FALSE(application->IsFullscreen());
    EXPECT_EQ(window->switches, std::vector<std::string>{"window 1024x768"});
}

TEST_F(GameSettingsWindowTest, PortraitDesktopWithoutHighResolutionRefusesFullScreen)
{
    window->SetPortrait(true);
    store->SetFullscreen(true);
    ui::UICheckBox* box = Box("FULLSCREEN_ON");
    box->SetChecked(true);
    settings->ToggleFullScreen(box, true);
    EXPECT_FALSE(application->IsFullscreen());
    EXPECT_FALSE(store->IsFullscreen());
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(PromptPending());
    EXPECT_TRUE(window->switches.empty());

    // With high resolutions allowed the portrait desktop may go full screen.
    Device().answers.highResAllowed = true;
    // The refusal left the box unchecked, yet this goes to full screen: the direction comes from
    // the current mode, not from the box.
    settings->ToggleFullScreen(box, true);
    EXPECT_TRUE(application->IsFullscreen());
}

TEST_F(GameSettingsWindowTest, BorderlessBoxFollowsTheWindow)
{
    ui::UICheckBox* box = Box("borderless_window");
    // The box is not toggled by hand first, so its check mark can only come from the handler.
    box->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(window->borderless);
    EXPECT_TRUE(box->IsChecked());
    box->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_FALSE(window->borderless);
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(GameSettingsWindowTest, FixedWindowSizeLocksTheModeOnlyWhileWindowed)
{
    window->SetFixedWindowSize(800, 600);
    EXPECT_FALSE(settings->CanChangeWindowMode());
    // The same fixed size no longer locks the mode, so a game already in full screen can still
    // leave it.
    GoFullScreen();
    EXPECT_TRUE(settings->CanChangeWindowMode());
}

} // namespace
