// The slide-out menus: the slide-in of the buttons column, the page switches (slide, cross-fade,
// the same button twice), closing, the pause of the level, the pause menu's buttons with a
// recording level, and the settings and other-games pages.
#include "app/app_services.h"
#include "core/web_autopatcher.h"
#include "gameflow/screens/more_games_url.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_foldout_menu.h"
#include "hst/interface/hst_subpanel.h"
#include "hst/interface/hst_subpanel_ourstories.h"
#include "hst/interface/hst_subpanel_settings.h"
#include "hst_screen_fixture.h"
#include "support/test_support.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_scroll_list.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using hsttest::HSTScreenTest;

// Pages left of the buttons column: the column starts at 0.4 and is 0.2 wide.
const char* kFoldGamePanel = R"(Panel = { Name = "slideoutmenu_game", Pos = { 0, 0 }, Size = { 0.6, 1 }, Children = {
  { Name = "settings_holder", Pos = { 0, 0 }, Size = { 0.4, 1 }, Children = {
      { Name = "s_difficulty", Size = { 0.1, 0.1 } },
      { Name = "s_cb_easy", Type = "CheckBox", Size = { 0.03, 0.04 } },
      { Name = "s_cb_normal", Type = "CheckBox", Size = { 0.03, 0.04 } },
      { Name = "s_cb_hard", Type = "CheckBox", Size = { 0.03, 0.04 } },
      { Name = "s_diff_tip_txt", Size = { 0.2, 0.04 } },
      { Name = "s_delete_profile", Size = { 0.1, 0.04 } },
      { Name = "s_feedback", Size = { 0.1, 0.04 } } } },
  { Name = "customers_holder", Pos = { 0, 0 }, Size = { 0.4, 1 } },
  { Name = "buttons_holder", Pos = { 0.4, 0 }, Size = { 0.2, 1 }, Children = {
      { Name = "closebtn", Size = { 0.1, 0.05 } }, { Name = "ExitBtn", Size = { 0.1, 0.05 } },
      { Name = "HowToPlay", Size = { 0.1, 0.05 } }, { Name = "Retry", Size = { 0.1, 0.05 } },
      { Name = "Customers", Size = { 0.1, 0.05 } }, { Name = "Settings", Size = { 0.1, 0.05 } },
      { Name = "LikeUs", Size = { 0.1, 0.05 } } } } } })";

// Same geometry as the game panel: 0.6 wide, with the pages in the left 0.4 and the buttons in the
// right 0.2. "os_item" is the sample the scroll list builds its entries from, and one test also
// looks it up by name and fills it directly.
const char* kFoldMainPanel = R"(Panel = { Name = "slideoutmenu_main", Pos = { 0, 0 }, Size = { 0.6, 1 }, Children = {
  { Name = "whoswho_holder", Pos = { 0, 0 }, Size = { 0.4, 1 } },
  { Name = "settings_holder", Pos = { 0, 0 }, Size = { 0.4, 1 } },
  { Name = "ourstories_holder", Pos = { 0, 0 }, Size = { 0.4, 1 }, Children = {
      { Name = "os_scrolllist", Type = "ScrollList", Size = { 0.4, 0.8 }, ColC = 1, VisColC = 1, Sample = "os_item" },
      { Name = "os_item", Size = { 0.4, 0.1 }, Children = {
          { Name = "os_gameicon", Size = { 0.05, 0.05 } }, { Name = "os_gamename", Size = { 0.2, 0.04 } },
          { Name = "os_gamedesc", Size = { 0.2, 0.04 } }, { Name = "os_upsell", Size = { 0.1, 0.04 } } } } } },
  { Name = "buttons_holder", Pos = { 0.4, 0 }, Size = { 0.2, 1 }, Children = {
      { Name = "closebtn", Size = { 0.1, 0.05 } },
      { Name = "ExitBtn", Size = { 0.1, 0.05 }, Children = { { Name = "exit_label", Size = { 0.1, 0.05 } } } },
      { Name = "Whoswho", Size = { 0.1, 0.05 } }, { Name = "Credits", Size = { 0.1, 0.05 } },
      { Name = "OurStories", Size = { 0.1, 0.05 } }, { Name = "Settings", Size = { 0.1, 0.05 } } } } } })";

// Stands in for a running level. The three overrides write their name into one list and don't call
// the base class, so pressing a button in the menu leaves a trace without restarting or saving
// anything.
class FoldRecordingLevel : public hst::HSTLevel {
public:
    void RequestRestart() override { calls.push_back("restart"); }
    void OnHowToPlay() override { calls.push_back("howtoplay"); }
    void SaveLevelFlags() override { calls.push_back("saveflags"); }
    // In order of arrival. The tests compare the whole list, so an extra or repeated call fails as
    // well as a missing one.
    std::vector<std::string> calls;
};

// A page that counts its refreshes and frames.
class FoldCountingPage : public hst::HSTSubpanel {
public:
    using HSTSubpanel::HSTSubpanel;
    // Counts without calling the base class. A test can thus tell a page opened once from one
    // refreshed again by a second click.
    void Refresh() override { ++refreshes; }
    void Update(float) override { ++updates; }
    int refreshes = 0;
    int updates = 0;
};

// Notes which widget the settings page is built into, then leaves the work to the real
// configuration, so the tests run against the real page.
class FoldConfig : public hst::HSTConfig {
public:
    hst::HSTSubpanelSettings* CreateSubpanelSettings(ui::UIWidget* parent) override
    {
        settingsHolder = parent;
        return hst::HSTConfig::CreateSubpanelSettings(parent);
    }
    // Null until a settings page has been created; a later creation overwrites it. The widget is
    // not owned here.
    ui::UIWidget* settingsHolder = nullptr;
};

// Keeps each prompt as "title|text|button" instead of showing it. The fourth argument is dropped,
// so no test can check it through this class.
class FoldPrompts : public app::GameFlowService {
public:
    void StartPrompt(const std::string& titleKey, const std::string& textKey, const std::string& buttonKey,
                     const std::string&) override
    {
        prompts.push_back(titleKey + "|" + textKey + "|" + buttonKey);
    }
    std::vector<std::string> prompts;
};

// Runs the real menus on the small panels above, with the configuration, the prompts and the level
// replaced by recording ones. A typical test opens the menu, clicks a button, advances time by
// hand through Update and reads the position of the panel's root.
class HSTFoldoutMenuTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the graphics object and the panel helpers used below
        // come from it.
        HSTScreenTest::SetUp();
        WritePanel("slideoutmenu_game", kFoldGamePanel);
        WritePanel("slideoutmenu_main", kFoldMainPanel);
        WritePanel("yesno", "Panel = { Name = \"Yesno\", Children = { { Name = \"YesWidget\" },"
                            " { Name = \"NoWidget\" }, { Name = \"YesNoText\" } } }");
        // The cross-fade looks for its shader under this name, and the tests tell a fading page
        // from a settled one by whether a shader is bound to its holder.
        graphics->AddShaderPackage(hst::HSTFoldoutMenu::kFadeShader);
        // The global configuration now points at a member of this fixture, so TearDown has to
        // clear it before the fixture goes away. The same holds for the prompts.
        hst::HSTConfig::SetInstance(&config);
        app::SetGameFlow(&prompts);
        recording = std::make_unique<FoldRecordingLevel>();
    }
    void TearDown() override
    {
        // The menu was given a bare pointer to the level, so it is destroyed before the level.
        // Both go while the configuration and the prompt service are still installed.
        menu.reset();
        recording.reset();
        app::SetGameFlow(nullptr);
        hst::HSTConfig::SetInstance(nullptr);
        HSTScreenTest::TearDown();
    }

    // Leaves the menu at rest with the buttons alone in view, the root at x = -0.4. A failed
    // ASSERT in here ends this helper only, not the test that called it.
    void OpenGameMenu()
    {
        // The factory returns a bare pointer and the unique_ptr takes it over, destroying any menu
        // held before.
        menu.reset(hst::HSTConfig::Instance().CreateGameMenu(recording.get()));
        ASSERT_NE(menu, nullptr);
        menu->Show();
        ASSERT_TRUE(menu->IsOpen());
        // The buttons slide in over 0.3 s.
        menu->Update(0.0f);
        // Slightly more than the 0.3 s of the slide, so rounding can't leave it a hair short of
        // its end.
        menu->Update(0.31f);
    }
    // Plants a counting page in the customers holder (the game has none of its own yet).
    FoldCountingPage* PlantCustomersPage()
    {
        // The holder belongs to the loaded panel, so the tests call this after OpenGameMenu.
        ui::UIWidget* holder = Widget("slideoutmenu_game", "customers_holder");
        auto* page = new FoldCountingPage(holder);
        // The holder takes ownership through this deleter. The pointer returned to the test is
        // borrowed and must not be deleted there.
        holder->SetUserData(page, [](void* data) { delete static_cast<hst::HSTSubpanel*>(data); });
        return page;
    }
    // The whole menu moves by its root while the children keep their places inside it. The resting
    // positions are -0.6 with everything out of view, -0.4 with the buttons alone and 0 with a
    // page open.
    float RootX(const std::string& panel) { return ui::UIManager::Instance().FindPanel(panel)->GetScreenPosition().x; }
    void AnswerYes()
    {
        // The click has merely requested the question. The box exists once the requests are
        // processed, so looking it up before this would find nothing.
        Popups().ProcessRequests();
        gameflow::UIPopup* box = Popups().GetPopup("Yesno", false, false);
        ASSERT_NE(box, nullptr);
        box->GetWidget("YesWidget")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    }

    // Members are destroyed in reverse order: the menu first, then the level, then the prompts and
    // the configuration they may refer to. Keep the menu last.
    FoldConfig config;
    FoldPrompts prompts;
    std::unique_ptr<FoldRecordingLevel> recording;
    std::unique_ptr<hst::HSTFoldoutMenuGame> menu;
};

// Follows the menu with no page open through its full course: Show, slide in, rest, close button,
// slide out. The level is paused from Show until the slide out has ended.
TEST_F(HSTFoldoutMenuTest, ThePauseMenuSlidesInPausesTheLevelAndClosesOnlyThroughItsButtons)
{
    menu.reset(hst::HSTConfig::Instance().CreateGameMenu(recording.get()));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->DimsScreen());
    EXPECT_TRUE(menu->PausesLevel());
    menu->Show();
    // The pause comes with Show itself, before the first frame of the slide.
    EXPECT_TRUE(recording->IsPaused());
    EXPECT_FALSE(Shown("slideoutmenu_game", "settings_holder"));
    EXPECT_FALSE(Shown("slideoutmenu_game", "LikeUs"));
    // Settings got its page on the way; the customers holder has none.
    EXPECT_NE(hst::HSTFoldoutMenu::GetSubpanel(config.settingsHolder), nullptr);

    menu->Update(0.0f);
    // An update of no length leaves the menu at its start, a full panel width (0.6) left of the
    // screen edge.
    EXPECT_NEAR(RootX("slideoutmenu_game"), -0.6f, 1e-5f);
    menu->Update(0.15f);
    // Half of the 0.3 s: -0.6 plus half of the 0.2 wide buttons column gives -0.5.
    EXPECT_NEAR(RootX("slideoutmenu_game"), -0.5f, 1e-5f);
    menu->Update(0.16f);
    // 0.15 + 0.16 = 0.31 s overshoots the end; the position stops at -0.4 instead of running on.
    EXPECT_NEAR(RootX("slideoutmenu_game"), -0.4f, 1e-5f);
    EXPECT_FALSE(menu->IsSwitching());
    // Moved by anything else (the popup's show animation ending late), it goes back.
    ui::UIManager::Instance().FindPanel("slideoutmenu_game")->SetScreenPosition({0.0f, 0.1f});
    menu->Update(0.02f);
    EXPECT_NEAR(RootX("slideoutmenu_game"), -0.4f, 1e-5f);
    EXPECT_NEAR(ui::UIManager::Instance().FindPanel("slideoutmenu_game")->GetScreenPosition().y, 0.0f, 1e-5f);

    Click("slideoutmenu_game", "closebtn");
    // The way out covers the same 0.2 in the same time, -0.4 to -0.6, so half-way is -0.5 again.
    // The menu still counts as open until the slide is over.
    menu->Update(0.15f);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_NEAR(RootX("slideoutmenu_game"), -0.5f, 1e-5f);
    menu->Update(0.16f);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(recording->IsPaused());
}

// Covers the first opening of a page, a click during its slide and a second click on its own
// button. The counting page shows whether any of these refreshes it again.
TEST_F(HSTFoldoutMenuTest, ThePageOpensOnceAndTheSameButtonAgainKeepsIt)
{
    OpenGameMenu();
    FoldCountingPage* page = PlantCustomersPage();
    ui::UIWidget* holder = Widget("slideoutmenu_game", "customers_holder");

    Click("slideoutmenu_game", "Customers");
    // The refresh happens within the click, so the page has its contents before it slides into
    // view.
    EXPECT_EQ(page->refreshes, 1);
    EXPECT_TRUE(page->IsActive());
    EXPECT_TRUE(holder->IsVisible());
    // Opening from the buttons alone slides the page in without a fade.
    EXPECT_EQ(holder->GetShader(), nullptr);
    menu->Update(0.15f);
    // The root travels from -0.4 to 0 here, so half of the time gives -0.2.
    EXPECT_NEAR(RootX("slideoutmenu_game"), -0.2f, 1e-5f);
    // A click while a switch runs is ignored.
    Click("slideoutmenu_game", "Settings");
    // The second click is dropped, not queued: the slide ends with the customers page open.
    EXPECT_EQ(menu->GetCurrentHolder(), holder);
    menu->Update(0.16f);
    EXPECT_NEAR(RootX("slideoutmenu_game"), 0.0f, 1e-5f);
    EXPECT_TRUE(menu->IsSubpanelOpen());

    Click("slideoutmenu_game", "Customers");
    EXPECT_FALSE(menu->IsSwitching());
    EXPECT_EQ(page->refreshes, 1);
    EXPECT_TRUE(holder->IsVisible());
    menu->Update(0.1f);
    // At least one, not an exact count, because the updates above may or may not have reached the
    // page during its slide.
    EXPECT_GE(page->updates, 1);
}

// Both pages occupy the same place in the panel, so going from one to the other needs no movement,
// just a change of opacity.
TEST_F(HSTFoldoutMenuTest, AnotherPageCrossFadesWithoutMovingTheMenu)
{
    OpenGameMenu();
    FoldCountingPage* customers = PlantCustomersPage();
    ui::UIWidget* customersHolder = Widget("slideoutmenu_game", "customers_holder");
    ui::UIWidget* settingsHolder = Widget("slideoutmenu_game", "settings_holder");
    Click("slideoutmenu_game", "Settings");
    menu->Update(0.31f);
    ASSERT_TRUE(menu->IsSubpanelOpen());

    Click("slideoutmenu_game", "Customers");
    EXPECT_EQ(customers->refreshes, 1);
    // The outgoing page is inactive from the click on, although it stays on screen until its fade
    // has ended.
    EXPECT_FALSE(hst::HSTFoldoutMenu::GetSubpanel(settingsHolder)->IsActive());
    EXPECT_NE(settingsHolder->GetShader(), nullptr);
    EXPECT_NE(customersHolder->GetShader(), nullptr);
    EXPECT_TRUE(customersHolder->IsVisible());
    menu->Update(0.15f);
    EXPECT_NEAR(RootX("slideoutmenu_game"), 0.0f, 1e-5f);
    menu->Update(0.16f);
    EXPECT_NEAR(RootX("slideoutmenu_game"), 0.0f, 1e-5f);
    // Past 0.3 s the old page is hidden and both shaders are unbound, so the new page is drawn
    // normally again.
    EXPECT_FALSE(settingsHolder->IsVisible());
    EXPECT_EQ(settingsHolder->GetShader(), nullptr);
    EXPECT_EQ(customersHolder->GetShader(), nullptr);
    EXPECT_TRUE(menu->IsSubpanelOpen());
    EXPECT_EQ(menu->GetCurrentHolder(), customersHolder);
}

TEST_F(HSTFoldoutMenuTest, ClosingWithAPageOpenSlidesAllOutFromTheLeftEdge)
{
    OpenGameMenu();
    Click("slideoutmenu_game", "Settings");
    menu->Update(0.31f);
    Click("slideoutmenu_game", "closebtn");
    EXPECT_TRUE(menu->IsCollapsing());
    menu->Update(0.15f);
    // From 0 to -0.6 the way is three times as long as with the buttons alone, yet it takes the
    // same 0.3 s; half-way is -0.3.
    EXPECT_NEAR(RootX("slideoutmenu_game"), -0.3f, 1e-5f);
    EXPECT_TRUE(menu->IsOpen());
    menu->Update(0.16f);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(menu->IsCollapsing());
    EXPECT_FALSE(recording->IsPaused());
}

// The two pages of a cross-fade carry "alpha_mul" from 1 to 0 and 0 to 1. Closed or hidden in
// the middle of it, no page keeps its fade: one left bound would stay see-through, or invisible
// and still taking the clicks, the next time it shows.
TEST_F(HSTFoldoutMenuTest, ACrossFadeCarriesItsAlphaAndNoPageKeepsItsFade)
{
    OpenGameMenu();
    // Planted once for both rounds, since the page stays with its holder when the menu is hidden
    // and shown again.
    PlantCustomersPage();
    ui::UIWidget* customersHolder = Widget("slideoutmenu_game", "customers_holder");
    ui::UIWidget* settingsHolder = Widget("slideoutmenu_game", "settings_holder");

    // Each round starts from the buttons alone, so the end of the loop body has to bring the menu
    // back to that state.
    for (const char* ending : {"close", "hide"}) {
        SCOPED_TRACE(ending);
        Click("slideoutmenu_game", "Settings");
        menu->Update(0.31f);
        Click("slideoutmenu_game", "Customers");
        ASSERT_NE(customersHolder->GetShader(), nullptr);
        EXPECT_EQ(customersHolder->GetShader()->GetName(), hst::HSTFoldoutMenu::kFadeShader);
        // A quarter through: the outgoing page at 0.75, the incoming one at 0.25.
        graphics->ClearCalls();
        // 0.075 of 0.3 s is a quarter.
        menu->Update(0.075f);
        std::vector<float> alphas;
        for (const auto* call : graphics->FindAll("Shader::SetParameter")) {
            if (call->text == hst::HSTFoldoutMenu::kFadeParameter) alphas.push_back(call->floats.at(0));
        }
        // One value for each page in a single update, the outgoing page first. The checks below
        // rely on that order.
        ASSERT_EQ(alphas.size(), 2u);
        EXPECT_NEAR(alphas[0], 0.75f, 1e-4f);
        EXPECT_NEAR(alphas[1], 0.25f, 1e-4f);

        if (std::string(ending) == "close") {
            Click("slideoutmenu_game", "closebtn");
            EXPECT_TRUE(menu->IsCollapsing());
            // Closing settles the fade at once: the outgoing page disappears and the incoming one
            // slides out at full opacity.
            EXPECT_EQ(settingsHolder->GetShader(), nullptr);
            EXPECT_FALSE(settingsHolder->IsVisible());
            EXPECT_EQ(customersHolder->GetShader(), nullptr);
            // The slide out starts where the menu stands, at the page's edge.
            menu->Update(0.15f);
            EXPECT_NEAR(RootX("slideoutmenu_game"), -0.3f, 1e-5f);
            menu->Update(0.16f);
            EXPECT_FALSE(menu->IsOpen());
        } else {
            // Hide takes effect immediately, without a slide, so it must also end the switch that
            // was running.
            menu->Hide();
            EXPECT_FALSE(menu->IsOpen());
            EXPECT_FALSE(menu->IsSwitching());
        }
        EXPECT_EQ(settingsHolder->GetShader(), nullptr);
        EXPECT_EQ(customersHolder->GetShader(), nullptr);

        // Shown again, the page opened from the buttons alone comes in unfaded.
        menu->Show();
        menu->Update(0.0f);
        menu->Update(0.31f);
        // The page that was open before is not restored; the menu comes back with its buttons
        // alone.
        EXPECT_FALSE(customersHolder->IsVisible());
        Click("slideoutmenu_game", "Customers");
        EXPECT_EQ(customersHolder->GetShader(), nullptr);
        EXPECT_TRUE(customersHolder->IsVisible());
        menu->Update(0.31f);
        Click("slideoutmenu_game", "closebtn");
        menu->Update(0.31f);
        ASSERT_FALSE(menu->IsOpen());
        // Reopened at rest for the next round, which begins with a click on Settings.
        menu->Show();
        menu->Update(0.0f);
        menu->Update(0.31f);
    }
}

// Three stages: the click merely asks, the answer starts a wait of half a second, and the end of
// the wait restarts the level and closes the menu.
TEST_F(HSTFoldoutMenuTest, RetryAsksThenRestartsTheLevelHalfASecondLater)
{
    OpenGameMenu();
    Click("slideoutmenu_game", "Retry");
    EXPECT_TRUE(recording->calls.empty());
    AnswerYes();
    EXPECT_TRUE(menu->IsRestarting());
    menu->Update(0.4f);
    EXPECT_TRUE(recording->calls.empty());
    EXPECT_TRUE(menu->IsOpen());
    // 0.4 + 0.11 = 0.51 s, just past the half second; at 0.4 s nothing had reached the level.
    menu->Update(0.11f);
    EXPECT_EQ(recording->calls, std::vector<std::string>{"restart"});
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(menu->IsRestarting());
}

TEST_F(HSTFoldoutMenuTest, ExitStoresTheLevelFlagsOnlyOnYesAndHelpClosesTheMenu)
{
    OpenGameMenu();
    Click("slideoutmenu_game", "ExitBtn");
    EXPECT_TRUE(recording->calls.empty());
    AnswerYes();
    EXPECT_EQ(recording->calls, std::vector<std::string>{"saveflags"});

    // Emptied so that the next comparison covers the help button alone.
    recording->calls.clear();
    Click("slideoutmenu_game", "HowToPlay");
    EXPECT_EQ(recording->calls, std::vector<std::string>{"howtoplay"});
    // No update lies between the click and this check, so help closes the menu at once instead of
    // sliding it out. The level resumes with it.
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(recording->IsPaused());
}

// The menu outside a level gets its pages from the same configuration but has nothing to pause.
TEST_F(HSTFoldoutMenuTest, TheOptionsMenuHasItsPagesAndNoLevel)
{
    std::unique_ptr<hst::HSTFoldoutMenuMain> options(hst::HSTConfig::Instance().CreateFoldoutMenuMain());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetLevel(), nullptr);
    EXPECT_FALSE(options->PausesLevel());
    EXPECT_TRUE(options->FitsBackPanel());
    options->Show();
    // Without a level the manager shows the panel with its next requests.
    Popups().ProcessRequests();
    // Fatal, since the widgets looked up below are there once the panel has been shown.
    ASSERT_TRUE(options->IsOpen());
    EXPECT_EQ(Text("slideoutmenu_main", "exit_label"), "exit_txt");
    EXPECT_NE(hst::HSTFoldoutMenu::GetSubpanel(Widget("slideoutmenu_main", "settings_holder")), nullptr);
    EXPECT_NE(hst::HSTFoldoutMenu::GetSubpanel(Widget("slideoutmenu_main", "ourstories_holder")), nullptr);
    options->Update(0.0f);
    options->Update(0.31f);
    Click("slideoutmenu_main", "OurStories");
    EXPECT_EQ(options->GetCurrentHolder(), Widget("slideoutmenu_main", "ourstories_holder"));
    auto* list = dynamic_cast<ui::UIScrollList*>(Widget("slideoutmenu_main", "os_scrolllist"));
    ASSERT_NE(list, nullptr);
    // One entry for each record of the table, compared with the table's own count so that adding a
    // record doesn't break the test.
    EXPECT_EQ(list->GetItemCount(), static_cast<int32_t>(hst::HSTOurStoriesData::Instance().GetCount()));
}

// ---- Settings page -------------------------------------------------------------------------------

TEST_F(HSTFoldoutMenuTest, TheDifficultyBoxesFollowTheProfileAndAClickChangesIt)
{
    // Set before the menu opens, so the boxes have to take their state from the profile and not
    // from a click.
    Profile().SetDifficulty(2);
    OpenGameMenu();
    Click("slideoutmenu_game", "Settings");
    // Looks the box up anew on each call and gives null if the widget is missing or is no check
    // box, hence the assertion before the first use.
    auto box = [&](const char* name) { return dynamic_cast<ui::UICheckBox*>(Widget("slideoutmenu_game", name)); };
    ASSERT_NE(box("s_cb_hard"), nullptr);
    EXPECT_TRUE(box("s_cb_hard")->IsChecked());
    EXPECT_FALSE(box("s_cb_easy")->IsChecked());
    // The tips count from 1 and the difficulties from 0: difficulty 2 shows tip 3, and difficulty
    // 0 below shows tip 1.
    EXPECT_EQ(Text("slideoutmenu_game", "s_diff_tip_txt"), "difficulty_tip_3");
    EXPECT_FALSE(Shown("slideoutmenu_game", "s_feedback"));

    Click("slideoutmenu_game", "s_cb_easy");
    // The click writes straight to the profile, with no separate step to confirm it. Checking one
    // box also clears the one checked before.
    EXPECT_EQ(Profile().GetDifficulty(), 0);
    EXPECT_TRUE(box("s_cb_easy")->IsChecked());
    EXPECT_FALSE(box("s_cb_hard")->IsChecked());
    EXPECT_EQ(Text("slideoutmenu_game", "s_diff_tip_txt"), "difficulty_tip_1");
    // Outside a level the change needs no word.
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(HSTFoldoutMenuTest, DeletingTheOnlyProfileOnlyTellsThePlayer)
{
    // The page is built on a bare widget, without a menu or a panel. The holder is declared first
    // so that it outlives the page.
    ui::UIWidget holder(nullptr, "settings_holder");
    hst::HSTSubpanelSettings page(&holder);
    page.OnDeleteProfile(0, nullptr);
    EXPECT_EQ(prompts.prompts, std::vector<std::string>{"txt_need_profile|txt_need_create_a_profile|OK_TXT"});
    // With a single profile the yes/no question is not even requested, and the profile is still
    // there afterwards.
    EXPECT_FALSE(Popups().IsShowPending("Yesno"));
    EXPECT_NE(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
}

// ---- Other-games page ----------------------------------------------------------------------------

class HSTOurstoriesLinkTest : public ::testing::Test {
protected:
    // The redirect configuration is global, so it is emptied again to keep a host set here out of
    // later tests.
    void TearDown() override { web::SetRedirectConfig({}); }
};

TEST_F(HSTOurstoriesLinkTest, TheGameIdIsEncodedIntoAWebLinkAndNoHostGivesNoLink)
{
    hst::HSTOurStoriesInfo record;
    record.Name = "story";
    record.GameID = "a b&c=d/e";
    web::RedirectConfig config;
    config.host = "games.example.com";
    web::SetRedirectConfig(config);
    const std::string link = hst::HSTSubpanelOurstories::BuildLink(record);
    // rfind with position 0 can match at the very start alone, which makes this a prefix check.
    EXPECT_EQ(link.rfind("https://games.example.com/redirect?", 0), 0u) << link;
    // Unencoded, the "&" in the id would end the parameter and start another. The "&" closing the
    // expected text shows that further parameters follow the id.
    EXPECT_NE(link.find("game=a%20b%26c%3Dd%2Fe&"), std::string::npos) << link;
    // The link built here must also pass the check on addresses; a change to one side has to keep
    // the other in step.
    EXPECT_TRUE(gameflow::IsMoreGamesUrlAllowed(link));

    // No host, or a host that is no host name, builds nothing; nothing goes to the browser.
    for (const char* host : {"", "evil.example.com/x?", "a b"}) {
        SCOPED_TRACE(host);
        config.host = host;
        web::SetRedirectConfig(config);
        EXPECT_EQ(hst::HSTSubpanelOurstories::BuildLink(record), "");
    }
    record.GameID.clear();
    // A usable host is put back first, so the empty game id is the one reason left for getting no
    // link.
    config.host = "games.example.com";
    web::SetRedirectConfig(config);
    EXPECT_EQ(hst::HSTSubpanelOurstories::BuildLink(record), "");
}

TEST_F(HSTFoldoutMenuTest, AnEntryShowsItsRecordAndKeepsItForTheClick)
{
    hst::HSTOurStoriesInfo record{"Salon", "STORY_SALON", "ui_img/coin.png", "zel_demo"};
    // Null if the panel hasn't been loaded yet. Showing the options menu then loads it, and the
    // item is used after that menu is gone, so the panel has to outlive the menu.
    ui::UIWidget* item = Widget("slideoutmenu_main", "os_item");
    if (!item) {
        std::unique_ptr<hst::HSTFoldoutMenuMain> options(hst::HSTConfig::Instance().CreateFoldoutMenuMain());
        options->Show();
        item = Widget("slideoutmenu_main", "os_item");
    }
    ASSERT_NE(item, nullptr);
    // Called directly on the sample, the way a list would fill an entry, so the test needs neither
    // a list nor its table.
    hst::HSTSubpanelOurstories::FillItem(nullptr, item, &record, nullptr);
    // The top byte of the colour is its opacity; 178 of 255 is about 70 %.
    EXPECT_EQ(item->GetColor() >> 24, 178u);
    EXPECT_EQ(Text("slideoutmenu_main", "os_gamename"), "Salon");
    EXPECT_EQ(Text("slideoutmenu_main", "os_gamedesc"), "STORY_SALON");
    ui::UIWidget* upsell = Widget("slideoutmenu_main", "os_upsell");
    // Compares addresses, not contents: the button keeps a pointer to the record itself, so the
    // record must live as long as the button can be clicked. Here it is a local variable, which is
    // why the pointer is taken off again below.
    EXPECT_EQ(upsell->GetUserData(), &record);
    EXPECT_FALSE(upsell->IsVisible());
    // The widget does not own the table's record.
    upsell->SetUserData(nullptr, nullptr);
}

} // namespace
