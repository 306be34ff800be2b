// The game flow as the application's service: the standard main menu and credits, the menu's
// bindings with and without a settings object, prompts and popups by key and name, the window's
// focus reaching the manager and the current state, and the shut-down.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/str_man.h"
#include "gameflow/gameflow_service.h"
#include "gameflow/screens/game_settings.h"
#include "gameflow/screens/more_games_data.h"
#include "gameflow/screens/more_games_panel.h"
#include "gameflow/ui_popup.h"
#include "gameflow_env.h"
#include "support/test_support.h"
#include "ui/ui_widget.h"

namespace {

using gameflow::GameFlowLayerService;
using gameflowenv::CallLog;

// An application without a window: it records its quit requests and may have a settings
// object.
class GameFlowServiceTestApp : public GameApp {
public:
    // The log path is the one argument a test chooses; the null pointer and the zero go to the
    // base class unchanged.
    explicit GameFlowServiceTestApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}

    // The hooks overridden with empty bodies set up no fonts, input, console or archives, so a
    // test needs none of them to build the menu.
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "test.rms"; }
    void MountArchives() override {}
    bool OnQuitRequest(int32_t, int32_t) override
    {
        // Counted before the answer is given, so a request that is declined still shows up in the
        // count.
        ++quitRequests;
        return quitAnswer;
    }
    // Puts a plain settings object into the base class's member. Tests that need it call this
    // before BuildStandardMainMenu, because the menu behaves differently with and without one.
    void GiveSettings() { settings_ = std::make_unique<app::GameSettings>(); }
    // The game flow's own settings object over a save store in the folder.
    void GiveProfileScreens(const std::string& folder)
    {
        // The store is made before the settings object, which receives this application and can
        // then already find the store there.
        gameRms_ = std::make_unique<GameRMS>(folder, "test.rms");
        settings_ = std::make_unique<gameflow::GameSettings>(this);
    }

    int quitRequests = 0;
    // The answer to a quit request. True means the application has dealt with it and the menu
    // opens nothing; false makes the menu ask through the yes/no popup.
    bool quitAnswer = true;
};

class GameFlowServiceTest : public gameflowenv::GameflowEnv {
protected:
    // The application is built before the log capture starts, and both write into the same
    // temporary folder. The service is registered last by plain address, so TearDown has to take
    // it out again before the fixture's member goes away.
    void SetUp() override
    {
        GameflowEnv::SetUp();
        application = std::make_unique<GameFlowServiceTestApp>(logDir.File("app.log"));
        testsupport::LogCapture::Start(logDir.Path());
        app::SetGameFlow(&service);
    }
    // The flow is reset first, while the service and the application its states may refer to still
    // exist. Then the registered address is cleared, the capture ends, the application goes, and
    // the string table is emptied of texts a test has added. The base fixture comes last, as the
    // counterpart of being first in SetUp.
    void TearDown() override
    {
        ResetGameFlow();
        app::SetGameFlow(nullptr);
        testsupport::LogCapture::Stop();
        application.reset();
        lang::StrMan::ResetForTests();
        GameflowEnv::TearDown();
    }

    // Names such as "distro/game_links.lua" carry a folder that a fresh data folder does not have,
    // so the parent folders are created before the text is written.
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(data_.File(name)).parent_path());
        testsupport::WriteText(data_.File(name), text);
    }
    // Takes the joined results of Button() as the children of the main menu panel. The credits
    // panel and its text are written along with it, because BuildStandardMainMenu registers the
    // credits state as well as the menu.
    void WriteMenu(const std::string& buttons)
    {
        Write(GameFlowLayerService::kMainMenuPanel,
                               "Panel = { Name = \"main_menu\", Children = {" + buttons + "} }\n");
        Write("ui/credits.ui",
                               "Panel = { Name = \"credits\", Children = { { Name = \"ReturnWidget\" }, "
                               "{ Name = \"Credits0\", Size = {0.5, 0.1} } } }\n");
        Write(GameFlowLayerService::kCreditsData, "CREDITS = { \"#Zel\", \"line\" }\n");
    }
    // Panels for the popups the menu opens.
    void WritePopupPanels()
    {
        // The name serves twice: "settings" gives the file ui/settings.ui holding a panel called
        // "settings".
        for (const char* name : {"createprofile", "more_games", "settings", "profile"}) {
            Write(std::string("ui/") + name + ".ui", std::string("Panel = { Name = \"") + name + "\" }\n");
        }
    }
    // The entry ends in a comma so that several can be joined with +. The comma left after the
    // last one is allowed in a Lua table.
    static std::string Button(const std::string& name) { return "{ Name = \"" + name + "\", Size = {0.1, 0.1} },"; }

    // Gives null when the state is not registered or is not a UIState. MenuButton uses the result
    // without a check, so tests assert that it is not null before they look for a button.
    gameflow::UIState* Menu()
    {
        return dynamic_cast<gameflow::UIState*>(
            gameflow::GameFlowManager::Instance().Find(GameFlowLayerService::kMainMenuState));
    }
    // Searches the menu's panels in order and returns the first widget of that name, or null.
    // Callers fire events on the result directly, so the button has to be among those given to
    // WriteMenu.
    ui::UIWidget* MenuButton(const std::string& name)
    {
        for (ui::UIWidget* panel : Menu()->GetPanels()) {
            if (ui::UIWidget* widget = panel->FindChild(name)) return widget;
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so the folder outlives the service and the
    // application, whose log file lies in it.
    testsupport::TempDir logDir;
    GameFlowLayerService service;
    std::unique_ptr<GameFlowServiceTestApp> application;
};

TEST_F(GameFlowServiceTest, StandardMenuRegistersTheMenuAndTheCreditsOnceAndBindsQuitHighscoreAndMoreGames)
{
    // One button for each binding this test looks at, including those expected to do nothing, so
    // that a false result below means an inert button and not an absent one.
    WriteMenu(Button("QUIT_GAME") + Button("HIGHSCORE") + Button("SETTINGS") + Button("CHANGE_USER") +
              Button("MORE_GAMES") + Button("ACHIEVEMENTS"));
    WritePopupPanels();
    service.BuildStandardMainMenu(*application);
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    gameflow::UIState* menu = Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetPanels().size(), 1u);
    EXPECT_NE(flow.Find(GameFlowLayerService::kCreditsState), nullptr);

    // A second build keeps both states and their bindings: no duplicate, no second binding.
    service.BuildStandardMainMenu(*application);
    // Comparing addresses tells the kept state from a new one registered under the same name.
    EXPECT_EQ(Menu(), menu);
    EXPECT_FALSE(testsupport::LogCapture::Contains("Duplicating")) << testsupport::LogCapture::Text();

    // Quit asks the application first; its "yes, handled" opens nothing more.
    EXPECT_TRUE(MenuButton("QUIT_GAME")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    // This count also covers the second build: a handler bound twice would have asked the
    // application twice and left 2 here.
    EXPECT_EQ(application->quitRequests, 1);
    EXPECT_EQ(gameflow::UIPopupManager::Instance().GetShowRequestCount(), 0u);

    EXPECT_TRUE(MenuButton("HIGHSCORE")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_TRUE(gameflow::UIPopupManager::Instance().IsShowPending(GameFlowLayerService::kHighscorePopup));

    // Without a settings object, and without achievements, these buttons stay inert.
    for (const char* inert : {"SETTINGS", "CHANGE_USER", "ACHIEVEMENTS"}) {
        // FireEvent reports through its result whether the click was taken, so the popups need no
        // separate look.
        EXPECT_FALSE(MenuButton(inert)->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE)) << inert;
    }
    // "More games" opens the catalogue's entry of the application's panel name.
    Write("distro/game_links.lua", "GameLinks = { { Name = 'more_games', UIFile = 'more_games', ParentUI = 'main_menu' },"
                                   " { Name = 'site', Parent = 'more_games', Win32Url = 'https://example.com/' } }");
    // The menu was built before the catalogue was on disk. Setting up and resetting the links now
    // is enough for the button to open the entry; the menu does not have to be built again.
    service.SetupMoreGames(false);
    service.ResetMoreGames();
    EXPECT_TRUE(MenuButton("MORE_GAMES")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_TRUE(gameflow::UIPopupManager::Instance().IsShowPending("more_games"));
    // The hook and the link registries are reached through static functions and so outlast this
    // test's objects. They are undone here, in the test that set them up.
    gameflow::UIGameLink::InstallPanelHook(false);
    gameflow::UIGameLink::ResetForTests();
    gameflow::GameLinkManager::ResetForTests();
}

TEST_F(GameFlowServiceTest, WithSettingsTheSettingsButtonsOpenTheirPopupsAndADeclinedQuitAsks)
{
    WriteMenu(Button("QUIT_GAME") + Button("SETTINGS") + Button("CHANGE_USER"));
    WritePopupPanels();
    // The settings object has to be in place before the menu is built, and the declined quit is
    // set up along with it.
    application->GiveSettings();
    application->quitAnswer = false;
    service.BuildStandardMainMenu(*application);
    ASSERT_NE(Menu(), nullptr);
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();

    EXPECT_TRUE(MenuButton("SETTINGS")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_TRUE(popups.IsShowPending(GameFlowLayerService::kSettingsPopup));
    // No save store: no profile yet.
    EXPECT_TRUE(MenuButton("CHANGE_USER")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_TRUE(popups.IsShowPending("CreateProfile"));

    // The panel is written after the menu has been built, which works because the popup is loaded
    // when the click asks for it.
    Write("ui/yesno.ui",
                           "Panel = { Name = \"Yesno\", Children = { { Name = \"YesWidget\" }, { Name = \"NoWidget\" }, "
                           "{ Name = \"YesNoText\" } } }\n");
    EXPECT_TRUE(MenuButton("QUIT_GAME")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_EQ(application->quitRequests, 1);
    // The application was asked once and said no, so the decision passes to the player through the
    // yes/no popup.
    EXPECT_TRUE(popups.IsShowPending(gameflow::popup_widgets::kYesNoPanel));
}

TEST_F(GameFlowServiceTest, ChangeUserOpensTheProfileListScrolledToTheCurrentProfile)
{
    WriteMenu(Button("CHANGE_USER"));
    // A single row means the list can show one profile at a time, so its text reveals how far the
    // list has been scrolled.
    Write("ui/profile.ui", "Panel = { Name = \"Profile\", Children = { { Name = \"ProfileEntry1\" } } }\n");
    application->GiveProfileScreens(logDir.Path());
    GameRMS* store = application->GetGameRMS();
    // The order matters: Bob is added last and is the current profile when the list opens.
    for (const char* name : {"Ann", "Bob"}) ASSERT_TRUE(store->AddProfile(name, "english", ""));
    // Init runs after both profiles are in the store, so the settings object starts with them
    // present.
    application->GetSettings()->Init();
    service.BuildStandardMainMenu(*application);
    ASSERT_NE(Menu(), nullptr);

    EXPECT_TRUE(MenuButton("CHANGE_USER")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    gameflow::UIPopup* list = gameflow::UIPopupManager::Instance().GetPopup("Profile", false, false);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(gameflow::UIPopupManager::Instance().IsShowPending("Profile"));
    // One row and the second profile current: the list scrolled down to it.
    EXPECT_EQ(list->GetPanel()->FindChild("ProfileEntry1")->GetText(), "Bob");
}

TEST_F(GameFlowServiceTest, AMenuWithoutTheOptionalButtonsBuildsWithoutErrors)
{
    // "Play" is none of the names the standard menu binds, so all of the optional buttons are
    // absent at once.
    WriteMenu(Button("Play"));
    service.BuildStandardMainMenu(*application);
    ASSERT_NE(Menu(), nullptr);
    // A lookup of an absent widget may not leave this message in the log when the button is
    // optional.
    EXPECT_FALSE(testsupport::LogCapture::Contains("No ui Widget")) << testsupport::LogCapture::Text();
}

TEST_F(GameFlowServiceTest, FocusStampsTheGainTimeAndReachesTheCurrentState)
{
    // Without a state the audio pauses and resumes, and nothing else happens.
    EXPECT_TRUE(service.PausesAudioOnFocusLoss(false));
    EXPECT_TRUE(service.ResumesAudioOnFocus());
    // No state is there to be told, so this call has to return without touching one.
    service.OnFocusLost();

    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    // The manager takes over the new state and deletes it, so the test keeps no pointer to free.
    flow.AddTransitionState("a", new gameflowenv::RecordingGameState("a"));
    flow.JumpToState("a");
    // Entering the state may have been recorded, so the log is emptied and holds the focus calls
    // alone.
    CallLog().clear();
    // Moves the time away from its start, so that a gain time never stamped, or still at zero,
    // fails the comparison with 2.0.
    AdvanceClock(2.5);
    service.OnFocusGained();
    EXPECT_FLOAT_EQ(flow.GetFocusGainTime(), util::Timer::GetTime());
    EXPECT_GT(flow.GetFocusGainTime(), 2.0f);
    service.OnFocusLost();
    // The whole log is compared, which checks the order and also that neither call reached the
    // state twice.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.OnFocusGained", "a.OnFocusLost"}));
}

// A state that keeps the audio going when the window loses or regains the focus.
class GameFlowServiceQuietState : public gameflowenv::RecordingGameState {
public:
    GameFlowServiceQuietState() : RecordingGameState("quiet") {}
    // The opposite of the answer given without a state, so the test can tell this state's answer
    // from the default.
    bool ResumesAudioOnFocus() override { return false; }
    // The answer depends on the argument: a window gives true and fullscreen gives false. That
    // shows whether the service passes the flag through unchanged.
    bool PausesAudioOnFocusLoss(bool fullscreen) override { return !fullscreen; }
};

TEST_F(GameFlowServiceTest, TheCurrentStateDecidesWhetherFocusPausesTheAudio)
{
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.AddTransitionState("quiet", new GameFlowServiceQuietState);
    flow.JumpToState("quiet");
    EXPECT_FALSE(service.ResumesAudioOnFocus());
    EXPECT_TRUE(service.PausesAudioOnFocusLoss(false));
    EXPECT_FALSE(service.PausesAudioOnFocusLoss(true));
}

TEST_F(GameFlowServiceTest, PromptsTakeTextKeysAndPopupsOpenByName)
{
    Write("ui/prompt.ui",
                           "Panel = { Name = \"Prompt\", Children = { { Name = \"namebox\" }, "
                           "{ Name = \"messagebox\" }, { Name = \"btn_ok\" } } }\n");
    // Texts are stored as UTF-16 under their key, while a widget's GetText gives narrow text,
    // hence the two kinds of literal for the same word.
    lang::StrMan::GetInstance().AddText("TITLE_KEY", u"Title");
    // "MISSING_KEY" was never added to the table. An unknown key must not keep the prompt from
    // opening.
    service.StartPrompt("TITLE_KEY", "MISSING_KEY", "OK_TXT", "");
    gameflow::UIPopup* prompt = gameflow::UIPopupManager::Instance().GetPopup("Prompt", false, false);
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(gameflow::UIPopupManager::Instance().IsShowPending("Prompt"));
    EXPECT_EQ(prompt->GetWidget("namebox")->GetText(), "Title");

    service.ShowPopup("Prompt");
    // The prompt was already waiting to be shown, so asking again by name joins that request and
    // the count stays at 1.
    EXPECT_EQ(gameflow::UIPopupManager::Instance().GetShowRequestCount(), 1u);
    // The request is still pending and no update has run, so no popup counts as open yet.
    EXPECT_EQ(service.CountOpenFlaggedPopups(), 0);
    service.ClearPopups();
    EXPECT_TRUE(gameflow::UIPopupManager::Instance().GetPopups().empty());

    // A parameter fills the text's marker.
    lang::StrMan::GetInstance().AddText("SIZE_KEY", u"No room for %PARAM% pixels.");
    service.StartPrompt("TITLE_KEY", "SIZE_KEY", "OK_TXT", "2049 x 1152");
    // The manager's list was emptied by ClearPopups, so the earlier pointer must not be used any
    // more and the new prompt is fetched.
    prompt = gameflow::UIPopupManager::Instance().GetPopup("Prompt", false, false);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetWidget("messagebox")->GetText(), "No room for 2049 x 1152 pixels.");
    service.ClearPopups();
}

TEST_F(GameFlowServiceTest, ShutdownLeavesTheCurrentStateEndsTheTransitionAndDeletesTheStates)
{
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    auto* a = new gameflowenv::RecordingGameState("a");
    std::vector<std::string> deleted;
    // The callback writes into a local vector by reference, so the state has to be deleted before
    // this test returns. Shutdown does that.
    a->onDelete = [&](const std::string& tag) { deleted.push_back(tag); };
    flow.AddTransitionState("a", a);
    flow.AddTransitionState("b", new gameflowenv::RecordingGameState("b"));
    flow.JumpToState("a");
    // Starts a fade towards "b" but leaves "a" current, so the shut-down meets a transition
    // halfway through.
    flow.GoToState("fade", "b");
    ASSERT_TRUE(flow.GetTransitionManager().IsActive());
    CallLog().clear();

    service.Shutdown();
    // Just the exit of "a" is recorded: the pending target "b" is dropped without ever being
    // entered.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.OnExit"}));
    EXPECT_FALSE(flow.GetTransitionManager().IsActive());
    EXPECT_EQ(flow.GetCurrentState(), nullptr);
    // Only "a" carries the deletion callback, so "b" cannot appear here; the lookup below checks
    // that it is gone.
    EXPECT_EQ(deleted, (std::vector<std::string>{"a"}));
    EXPECT_EQ(flow.Find("b"), nullptr);
}

} // namespace
