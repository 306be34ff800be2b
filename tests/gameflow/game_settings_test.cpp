// The settings panel: check boxes from the save store and the live subsystems, volume sliders
// with their test sounds, gamma, the toggles, and what Init leaves behind.
#include "game_settings_env.h"

#include "ui/ui_manager.h"

namespace {

using settingsenv::SettingsEnv;

class GameSettingsPanelTest : public SettingsEnv {};

TEST_F(GameSettingsPanelTest, VolumeBoxesCountFiveAsSilentAndSlidersShowTheStoredVolume)
{
    struct Case {
        float stored;
        bool checked;
    };
    for (const Case& c : {Case{5.0f, false}, Case{5.1f, true}, Case{0.0f, false}, Case{100.0f, true}}) {
        store->GetHeader().musicVolume = c.stored;
        store->GetHeader().soundVolume = c.stored;
        store->GetHeader().voiceVolume = c.stored;
        Start();
        for (const char* box : {"Music_volume1", "Sound_volume1", "vo_volume1"}) {
            ASSERT_NE(Box(box), nullptr) << box;
            EXPECT_EQ(Box(box)->IsChecked(), c.checked) << box << " at " << c.stored;
            EXPECT_TRUE(Box(box)->IsActive()) << box;
        }
        EXPECT_NEAR(Slider("Music_volume2")->GetValue(true), c.stored * 0.01f, 1e-6f);
        settings.reset();
        gameflow::UIPopupManager::Instance().ResetForTests();
        ui::UIManager::Instance().ResetForTests();
    }
}

TEST_F(GameSettingsPanelTest, WithoutAudioTheVolumeControlsAreInactiveAtZero)
{
    store->GetHeader().soundVolume = 80.0f;
    Start();
    backEnd.SetInitialisedForTests(false);
    settings->FillSettingsPopup();
    EXPECT_FALSE(Slider("Sound_volume2")->IsActive());
    EXPECT_EQ(Slider("Sound_volume2")->GetValue(true), 0.0f);
    EXPECT_FALSE(Box("Sound_volume1")->IsActive());
    EXPECT_TRUE(Box("Sound_volume1")->IsVisible());
    EXPECT_FALSE(Box("Sound_volume1")->IsChecked());
    // A moved slider changes nothing while audio is off.
    Drag("Sound_volume2", 0.3f);
    EXPECT_EQ(store->GetHeader().soundVolume, 80.0f);
}

TEST_F(GameSettingsPanelTest, DisabledBoxesHideOrStayAsTheyAreNamed)
{
    // No achievement system; a windowed game of fixed window size cannot change mode.
    window->SetFixedWindowSize(800, 600);
    application->SetFullscreen(false);
    Start();
    EXPECT_FALSE(Box("NOTIFICATION_ON")->IsVisible());
    EXPECT_FALSE(Box("NOTIFICATION_ON")->IsChecked());
    EXPECT_TRUE(Box("FULLSCREEN_ON")->IsVisible());
    EXPECT_FALSE(Box("FULLSCREEN_ON")->IsActive());

    for (const char* name : {"HintsOn", "borderless_window", "SYSTEMCURSOR_ON", "NOTIFICATION_ON"}) {
        ui::UICheckBox* box = Box(name);
        box->SetChecked(true);
        settings->SetCheckBox(box, false, true);
        const bool kept = std::string(name) != "borderless_window" && std::string(name) != "NOTIFICATION_ON";
        EXPECT_EQ(box->IsVisible(), kept) << name;
        EXPECT_FALSE(box->IsActive()) << name;
        EXPECT_FALSE(box->IsChecked()) << name;
        settings->SetCheckBox(box, true, true);
        EXPECT_TRUE(box->IsVisible() && box->IsActive() && box->IsChecked()) << name;
    }
}

TEST_F(GameSettingsPanelTest, NotificationsFollowTheStoreIntoTheAchievementSystem)
{
    auto system = std::make_unique<settingsenv::SettingsAchievements>();
    settingsenv::SettingsAchievements* achievements = system.get();
    application->SetAchievements(std::move(system));
    store->SetNotifications(true);
    Start();
    EXPECT_TRUE(Box("NOTIFICATION_ON")->IsVisible());
    EXPECT_TRUE(Box("NOTIFICATION_ON")->IsChecked());
    EXPECT_TRUE(achievements->popups);

    settings->OnNotificationsToggled(ui::UIWidget::EVENT_LMB_RELEASE, Box("NOTIFICATION_ON"));
    EXPECT_FALSE(store->GetNotifications());
    EXPECT_FALSE(achievements->popups);
}

TEST_F(GameSettingsPanelTest, SoundSliderAtTheSameIntegerDoesNothing)
{
    store->GetHeader().soundVolume = 40.0f;
    Start();
    ASSERT_TRUE(settings->IsSoundTestAvailable());
    EXPECT_TRUE(Slider("Sound_volume2")->GetDisableClickSound());
    Drag("Sound_volume2", 0.403f);
    Flush();
    EXPECT_EQ(SoundPlays("sound_test"), 0u);
    EXPECT_EQ(backEnd.GetSoundVolume(), 40.0f);

    Drag("Sound_volume2", 0.62f);
    Flush();
    EXPECT_EQ(backEnd.GetSoundVolume(), 62.0f);
    EXPECT_EQ(store->GetHeader().soundVolume, 62.0f);
    EXPECT_EQ(SoundPlays("sound_test"), 1u);
    // Still playing: a further step does not start it again.
    Drag("Sound_volume2", 0.7f);
    Flush();
    EXPECT_EQ(SoundPlays("sound_test"), 1u);
}

TEST_F(GameSettingsPanelTest, VoiceSliderPlaysItsTestAndLeavesTheSoundVolumeAsItWas)
{
    store->GetHeader().voiceVolume = 50.0f;
    store->GetHeader().soundVolume = 90.0f;
    Start();
    ASSERT_TRUE(settings->IsVoiceTestAvailable());
    Drag("vo_volume2", 0.25f);
    EXPECT_EQ(backEnd.GetVoiceVolume(), 25.0f);
    EXPECT_EQ(store->GetHeader().voiceVolume, 25.0f);
    EXPECT_EQ(backEnd.GetSoundVolume(), 90.0f);
    EXPECT_EQ(SoundPlays("vo_test"), 1u);
    EXPECT_EQ(SoundPlays("sound_test"), 0u);
    // Released while the test still plays: not started twice.
    Slider("vo_volume2")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(SoundPlays("vo_test"), 1u);
}

TEST_F(GameSettingsPanelTest, TestSoundsNeedTheSoundMap)
{
    Start(false);
    EXPECT_FALSE(settings->IsSoundTestAvailable());
    EXPECT_FALSE(settings->IsVoiceTestAvailable());
    EXPECT_FALSE(Slider("Sound_volume2")->GetDisableClickSound());
    Drag("Sound_volume2", 0.2f);
    Flush();
    EXPECT_EQ(SoundPlays("sound_test"), 0u);
    EXPECT_EQ(store->GetHeader().soundVolume, 20.0f);
}

TEST_F(GameSettingsPanelTest, MusicSliderStoresTheVolumeInRange)
{
    Start();
    Drag("Music_volume2", 1.0f);
    EXPECT_EQ(store->GetHeader().musicVolume, 100.0f);
    EXPECT_EQ(backEnd.GetMusicVolume(), 100.0f);
    Drag("Music_volume2", 0.0f);
    EXPECT_EQ(store->GetHeader().musicVolume, 0.0f);
}

// Each volume box shows whether its slider's volume is audible (5 is not) as the slider moves;
// a click on a box mutes that volume through its slider, and the next click brings back the level
// it had (full volume when it was never heard).
TEST_F(GameSettingsPanelTest, VolumeBoxesFollowTheirSlidersAndMute)
{
    store->GetHeader().musicVolume = 80.0f;
    store->GetHeader().soundVolume = 80.0f;
    store->GetHeader().voiceVolume = 80.0f;
    Start();
    struct Control {
        const char* box;
        const char* slider;
        float GameRMSHeader::*stored;
    };
    const Control controls[] = {{"Music_volume1", "Music_volume2", &GameRMSHeader::musicVolume},
                                {"Sound_volume1", "Sound_volume2", &GameRMSHeader::soundVolume},
                                {"vo_volume1", "vo_volume2", &GameRMSHeader::voiceVolume}};
    // What the box's own toggle does before it reports the click.
    auto clickBox = [&](const char* box) {
        Box(box)->SetChecked(!Box(box)->IsChecked());
        Box(box)->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(Box(c.box)->IsChecked());
        const std::pair<float, bool> steps[] = {{0.05f, false}, {0.06f, true}, {0.0f, false}};
        for (const auto& [value, audible] : steps) {
            Drag(c.slider, value);
            EXPECT_EQ(Box(c.box)->IsChecked(), audible) << "at " << value;
        }
        // Never heard since the panel opened: unmuting gives full volume.
        clickBox(c.box);
        EXPECT_TRUE(Box(c.box)->IsChecked());
        EXPECT_EQ(store->GetHeader().*c.stored, 100.0f);
        Drag(c.slider, 0.42f);
        clickBox(c.box);
        EXPECT_FALSE(Box(c.box)->IsChecked());
        EXPECT_EQ(store->GetHeader().*c.stored, 0.0f);
        EXPECT_EQ(Slider(c.slider)->GetValue(true), 0.0f);
        clickBox(c.box);
        EXPECT_TRUE(Box(c.box)->IsChecked());
        EXPECT_EQ(store->GetHeader().*c.stored, 42.0f);
        EXPECT_FLOAT_EQ(Slider(c.slider)->GetValue(true), 0.42f);
    }
    EXPECT_EQ(backEnd.GetMusicVolume(), 42.0f);
    clickBox("Music_volume1");
    EXPECT_EQ(backEnd.GetMusicVolume(), 0.0f);
    // The panel shown again agrees with what the boxes and sliders left.
    settings->FillSettingsPopup();
    EXPECT_FALSE(Box("Music_volume1")->IsChecked());
    EXPECT_TRUE(Box("Sound_volume1")->IsChecked());
}

// Every whole volume a slider is set to comes back whole: as it is stored and heard, and after
// its box has muted and unmuted it (a read-back a hair below lost a step).
TEST_F(GameSettingsPanelTest, MutingAndUnmutingBringsBackTheSameWholeVolume)
{
    store->GetHeader().musicVolume = 60.0f;
    Start();
    auto clickBox = [&](const char* box) {
        Box(box)->SetChecked(!Box(box)->IsChecked());
        Box(box)->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    };
    clickBox("Music_volume1");
    EXPECT_EQ(backEnd.GetMusicVolume(), 0.0f);
    clickBox("Music_volume1");
    EXPECT_EQ(store->GetHeader().musicVolume, 60.0f);
    EXPECT_EQ(backEnd.GetMusicVolume(), 60.0f);
    for (int volume = 6; volume <= 100; ++volume) {
        Drag("Music_volume2", static_cast<float>(volume) * 0.01f);
        clickBox("Music_volume1");
        clickBox("Music_volume1");
        ASSERT_EQ(store->GetHeader().musicVolume, static_cast<float>(volume));
        ASSERT_EQ(backEnd.GetMusicVolume(), static_cast<float>(volume));
    }
}

// What the sliders set is saved with the store and is what the next start plays at and shows.
TEST_F(GameSettingsPanelTest, SliderVolumesAreSavedAndComeBackAtTheNextStart)
{
    store->Load();
    Start();
    Drag("Music_volume2", 0.0f);
    Drag("Sound_volume2", 0.25f);
    Drag("vo_volume2", 0.5f);
    ASSERT_TRUE(store->Save());

    // The next start: the store read back, then the audio manager sets the back end from it.
    store->GetHeader().musicVolume = store->GetHeader().soundVolume = store->GetHeader().voiceVolume = 100.0f;
    store->Load();
    audio::AudioManager::ResetForTests();
    for (float* volume : {&store->GetHeader().musicVolume, &store->GetHeader().soundVolume}) ASSERT_NE(*volume, 100.0f);
    backEnd.SetMusicVolume(100);
    backEnd.SetSoundVolume(100);
    backEnd.SetVoiceVolume(100);
    ASSERT_TRUE(audio::AudioManager::GetInstance().Load(new settingsenv::SettingsSoundMap, true, false));
    EXPECT_EQ(backEnd.GetMusicVolume(), 0.0f);
    EXPECT_EQ(backEnd.GetSoundVolume(), 25.0f);
    EXPECT_EQ(backEnd.GetVoiceVolume(), 50.0f);
    settings->FillSettingsPopup();
    EXPECT_FALSE(Box("Music_volume1")->IsChecked());
    EXPECT_EQ(Slider("Music_volume2")->GetValue(true), 0.0f);
    EXPECT_TRUE(Box("Sound_volume1")->IsChecked());
    EXPECT_FLOAT_EQ(Slider("Sound_volume2")->GetValue(true), 0.25f);
    EXPECT_FLOAT_EQ(Slider("vo_volume2")->GetValue(true), 0.5f);
}

TEST_F(GameSettingsPanelTest, GammaSliderSetsAllThreeChannels)
{
    Start();
    Drag("gamma_level", 0.8f);
    Graphics* graphics = Graphics::GetInstance();
    EXPECT_FLOAT_EQ(graphics->GetGammaRed(), 0.8f);
    EXPECT_FLOAT_EQ(graphics->GetGammaGreen(), 0.8f);
    EXPECT_FLOAT_EQ(graphics->GetGammaBlue(), 0.8f);
    // The panel shows the graphics object's value when it is refreshed.
    Slider("gamma_level")->SetValue(0.1f);
    settings->FillSettingsPopup();
    EXPECT_FLOAT_EQ(Slider("gamma_level")->GetValue(true), 0.8f);
}

TEST_F(GameSettingsPanelTest, TogglesFlipTheStoredFlags)
{
    Start();
    const bool hints = store->GetHints();
    Box("HintsOn")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(store->GetHints(), !hints);

    store->SetSystemCursor(false);
    Box("SYSTEMCURSOR_ON")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(store->GetSystemCursor());
    EXPECT_FALSE(WindowCursor::GetInstance().GetCustomCursors());
}

TEST_F(GameSettingsPanelTest, InitLeavesTheGameUiLoadedButHidden)
{
    Start();
    ui::UIWidget* gameUi = ui::UIManager::Instance().FindPanel("gameui");
    ASSERT_NE(gameUi, nullptr);
    EXPECT_FALSE(gameUi->IsVisible());
    EXPECT_EQ(settings->GetSettingsPanel(), SettingsPopup()->GetPanel());
    EXPECT_TRUE(SettingsPopup()->HoldsWarnings);
}

TEST_F(GameSettingsPanelTest, QuitPromptYesClosesTheWindow)
{
    Start();
    settings->StartYesNoPrompt();
    EXPECT_TRUE(gameflow::UIPopupManager::Instance().IsShowPending("Yesno"));
    settings->OnQuitConfirmed(0, nullptr);
    EXPECT_TRUE(window->IsClosing());
}

// The window's close button goes through the application to the quit question.
TEST_F(GameSettingsPanelTest, CloseButtonAsksOnceAndYesCloses)
{
    Start();
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    ASSERT_TRUE(settings->OpenQuitPrompt());
    EXPECT_TRUE(popups.IsShowPending("Yesno"));
    const size_t requests = popups.GetShowRequestCount();
    // Pending, then open: a second and third close stack nothing.
    EXPECT_TRUE(settings->OpenQuitPrompt());
    EXPECT_EQ(popups.GetShowRequestCount(), requests);
    popups.ProcessRequests();
    gameflow::UIPopup* box = popups.GetPopup("Yesno", false, false);
    ASSERT_TRUE(box->IsShown());
    EXPECT_TRUE(settings->OpenQuitPrompt());
    EXPECT_EQ(popups.GetShowRequestCount(), 0u);
    EXPECT_FALSE(window->IsClosing());
    box->GetWidget("YesWidget")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(window->IsClosing());
}

TEST_F(GameSettingsPanelTest, CloseButtonLeavesAnotherQuestionItsAnswers)
{
    Start();
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    static int otherYes = 0;
    otherYes = 0;
    ASSERT_NE(popups.StartYesNoWide(u"Delete?", {nullptr, [](int32_t, ui::UIWidget*) { ++otherYes; }}, {},
                                    false, u"Yes", u"No", true, true, "Yesno"),
              nullptr);
    EXPECT_TRUE(settings->OpenQuitPrompt());
    popups.GetPopup("Yesno", false, false)->GetWidget("YesWidget")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(otherYes, 1);
    EXPECT_FALSE(window->IsClosing());
}

TEST_F(GameSettingsPanelTest, CloseButtonWithoutSettingsClosesAtOnce)
{
    // No settings object: the window handler then closes the window itself.
    EXPECT_FALSE(application->OpenQuitPrompt(u"QUIT_YES_NO"));
    // A settings object whose yes/no panel cannot be made answers the same.
    WriteData("ui/yesno.ui", "Panel = { Name = \"Yesno\" }");
    Start();
    EXPECT_FALSE(settings->OpenQuitPrompt());
}

TEST_F(GameSettingsPanelTest, PauseButtonsResumeOpenTheSettingsAndAskToQuit)
{
    WriteData("ui/pause.ui", "Panel = { Name = \"Pause\", Children = { { Name = \"Resume\" },"
                             " { Name = \"SETTINGS\" }, { Name = \"QUIT_GAME\" } } }");
    Start();
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    gameflow::UIPopup* pause = popups.GetPopup("Pause", false, false);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->HoldsWarnings);
    popups.ShowPopup("Pause", 0, 0, true, false);
    popups.ProcessRequests();
    ASSERT_TRUE(pause->IsShown());

    pause->GetWidget("SETTINGS")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(popups.IsShowPending("Settings"));
    pause->GetWidget("QUIT_GAME")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_TRUE(popups.IsShowPending("Yesno"));
    pause->GetWidget("Resume")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    // The animated hide runs over a few frames.
    for (int i = 0; i < 120 && pause->IsShown(); ++i) popups.Update(1.0f / 32.0f);
    EXPECT_FALSE(pause->IsShown());
}

} // namespace
