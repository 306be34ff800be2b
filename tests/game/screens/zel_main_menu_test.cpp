// The main menu over a save store with 0 to 5 profiles: which profile buttons show with what
// picture, tint and label, the selector and the delete button; choosing, making and deleting
// profiles; where Play leads; the sparkles' and the selector's colours; the pause of both while a
// popup covers the menu; the fade that follows the popup on top; and what the menu lets go of
// when it is left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/vfs.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_util.h"
#include "game/screens/zel_fade_panel.h"
#include "game/screens/zel_menu_state.h"
#include "game/screens/zel_video_state.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "hst/data/hst_game_rms.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_profile_ui.h"
#include "hst/interface/hst_screen_fixture.h"
#include "ui/ui_manager.h"

namespace {

using hsttest::HSTScreenTest;

// Three sparkles of five: the missing ones are skipped.
constexpr const char* kMenuPanel = R"(
local function Profile(i, y)
  return { Name = "profile" .. i, Pos = { 0.02, y }, Size = { 0.1, 0.13 },
           Children = { { Name = "level_progress" .. i, Pos = { 0.02, y + 0.1 }, Size = { 0.1, 0.03 }, Localize = false } } }
end
Panel = { Name = "main_menu", Pos = { 0.2, 0.1 }, Size = { 0.6, 0.8 }, Children = {
  { Name = "logo", Pos = { 0.1, 0.05 }, Size = { 0.3, 0.1 } },
  { Name = "sparkle1" }, { Name = "sparkle2" }, { Name = "sparkle4" },
  Profile(1, 0.1), Profile(2, 0.25), Profile(3, 0.4), Profile(4, 0.55), Profile(5, 0.7),
  { Name = "profile_selector", Pos = { 0.015, 0.095 }, Size = { 0.11, 0.14 } },
  { Name = "delete_profile", Pos = { 0.02, 0.85 }, Size = { 0.1, 0.04 } },
  { Name = "versioninfo", Pos = { 0.3, 0.75 }, Size = { 0.3, 0.03 }, Localize = false },
  { Name = "btn_play", Pos = { 0.3, 0.3 }, Size = { 0.2, 0.08 } },
  { Name = "btn_settings", Pos = { 0.3, 0.4 }, Size = { 0.2, 0.08 } },
  { Name = "btn_facebook", Pos = { 0.5, 0.7 }, Size = { 0.06, 0.08 } },
  { Name = "PlayerName", Pos = { 0.3, 0.2 }, Size = { 0.3, 0.06 }, Text = "", Localize = false, CanEdit = true },
} })";

constexpr const char* kProfilePopup = R"(Panel = { Name = "create_profile", Pos = { 0.2, 0.2 }, Size = { 0.6, 0.6 },
  Children = { { Name = "OKWidget" }, { Name = "CancelButton" } } })";

constexpr const char* kStages = R"(Stages = { { Name = "STAGE_1", Index = 1 }, { Name = "STAGE_2", Index = 2 },
    { Name = "STAGE_3", Index = 3 } })";

// Stands in for a screen the menu leads to.
class NamedState : public gameflow::GameState {
public:
    bool Render() override { return true; }
    void Setup() override {}
};

// Takes any video whose file is there, as the player would once it opened.
class FileVideoState : public ZELVideoState {
public:
    FileVideoState() : ZELVideoState(nullptr) {}
    bool LoadFile(const std::string& path) override { return vfs::VFS::GetInstance().FileExists(path); }
};

class ZELMainMenuTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        WritePanel("main_menu", kMenuPanel);
        WritePanel("create_profile", kProfilePopup);
        WriteData(hst::HSTStageData::kFile, kStages);
        hst::HSTStageData::Instance().Load();
        Flow().Reset();
        hst::HSTSaveData::Instance().Clear();
        store = std::make_unique<hst::HSTGameRMS>(saves.Path(), "menu.rms");
        store->Load();
    }
    void TearDown() override
    {
        menu.reset();
        Flow().Reset();
        store.reset();
        HSTScreenTest::TearDown();
    }

    static gameflow::GameFlowManager& Flow() { return gameflow::GameFlowManager::Instance(); }

    void AddProfiles(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_TRUE(store->AddProfile("p" + std::to_string(i), "english", ""));
            hst::HSTSaveData::Instance().GetProfile(i)->SetProfileImage("ui_img/profile/profile_pic" +
                                                                       std::to_string(i + 1) + ".png");
        }
        if (count > 0) store->SetProfile(0);
    }
    void Register(const std::string& name) { Flow().AddTransitionState(name, new NamedState); }
    // The menu, entered, with its "go to" requests recorded.
    ZELMainMenuState& Enter()
    {
        menu = std::make_unique<ZELMainMenuState>(nullptr);
        menu->SetStore(store.get());
        menu->SetCheats(false);
        menu->SetGoTo([this](const std::string& transition, const std::string& state) {
            went.emplace_back(transition, state);
        });
        EXPECT_TRUE(menu->OnEnter());
        Popups().Update(0.1f);
        return *menu;
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (int32_t i = 0; i < ZELMainMenuState::kProfileSlots; ++i) shown.push_back(menu->GetProfileButton(i)->IsVisible());
        return shown;
    }
    static bool Visible(const char* name) { return Widget("main_menu", name)->IsVisible(); }
    std::string LastGo() const { return went.empty() ? std::string() : went.back().first + ">" + went.back().second; }

    testsupport::TempDir saves;
    std::unique_ptr<hst::HSTGameRMS> store;
    std::unique_ptr<ZELMainMenuState> menu;
    std::vector<std::pair<std::string, std::string>> went;
};

TEST_F(ZELMainMenuTest, EveryProfileAndOneFreeSlotShowWithTheirPicturesTintsAndLabels)
{
    struct Case {
        int32_t profiles;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {0, {true, false, false, false, false}},
        {1, {true, true, false, false, false}},
        {5, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profiles);
        TearDown();
        SetUp();
        AddProfiles(c.profiles);
        if (c.profiles > 0) hst::HSTSaveData::Instance().GetProfile(0)->SetHighestStageUnlocked(3);
        Enter();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Visible("delete_profile"), c.profiles > 0);
        EXPECT_EQ(Visible("profile_selector"), c.profiles > 0);
        for (int32_t i = 0; i <= c.profiles && i < ZELMainMenuState::kProfileSlots; ++i) {
            const bool exists = i < c.profiles;
            EXPECT_EQ(menu->GetProfileImage(i),
                      exists ? "ui_img/profile/profile_pic" + std::to_string(i + 1) + ".png" : "profile_off")
                << i;
            // The current profile and the free slot stand out.
            EXPECT_EQ(menu->GetProfileButton(i)->GetColor(), i == 0 || !exists ? 0xFFFFFFFFu : 0xFFAFAFAFu) << i;
            ui::UIWidget* label = menu->GetProfileButton(i)->FindChildFormat("level_progress%d", i + 1);
            EXPECT_EQ(label->IsVisible(), exists) << i;
        }
        if (c.profiles > 0) {
            EXPECT_EQ(menu->GetProfileButton(0)->FindChild("level_progress1")->GetText(),
                      ZELUtil::FormatLevelNumber(3, false));
        }
        // Without a profile the menu asks for one at once.
        EXPECT_EQ(menu->GetProfileUI() != nullptr && menu->GetProfileUI()->IsOpen(), c.profiles == 0);
        EXPECT_FALSE(Widget("main_menu", "btn_facebook")->IsVisible()) << "no page configured";
    }
}

// Winning the last stage opens one past it, a stage that does not exist: the label names the
// last stage there is.
TEST_F(ZELMainMenuTest, AProfilePastTheLastStageShowsTheLastStage)
{
    const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {3, 3}, {4, 3}};
    for (const auto& [highest, shown] : cases) {
        SCOPED_TRACE(highest);
        TearDown();
        SetUp();
        AddProfiles(1);
        hst::HSTSaveData::Instance().GetProfile(0)->SetHighestStageUnlocked(highest);
        Enter();
        EXPECT_EQ(menu->GetProfileButton(0)->FindChild("level_progress1")->GetText(),
                  ZELUtil::FormatLevelNumber(shown, false));
    }
}

TEST_F(ZELMainMenuTest, PlayLeadsToTheProfileScreenTheTrailerOrTheMap)
{
    struct Case {
        const char* name;
        int32_t profiles;
        const char* stage;
        bool videoState;
        bool trailerFile;
        const char* expected;
    };
    const Case cases[] = {
        {"no profile", 0, "", true, true, "fade>create_profile"},
        {"first play", 1, "", true, true, "fade>video"},
        {"no video state", 1, "", false, true, "fade>map"},
        {"no trailer", 1, "", true, false, "fade>map"},
        {"later play", 1, "STAGE_1", true, true, "fade>map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddProfiles(c.profiles);
        Register(ZELMainMenuState::kProfileState);
        if (c.videoState) Flow().AddTransitionState(ZELMainMenuState::kVideoState, new FileVideoState);
        RemoveData(ZELMainMenuState::kTrailer);
        if (c.trailerFile) dir.Write(ZELMainMenuState::kTrailer, "ogg");
        if (c.profiles > 0) hst::HSTSaveData::Instance().GetCurrentProfile()->SetCurrentStage(c.stage);
        Enter();
        went.clear();
        ASSERT_TRUE(Widget("main_menu", "btn_play")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
        EXPECT_EQ(LastGo(), c.expected);
    }
}

TEST_F(ZELMainMenuTest, AClickChoosesAProfileAndTheFreeSlotMakesOne)
{
    AddProfiles(2);
    Enter();
    ui::UIWidget* second = menu->GetProfileButton(1);
    // A release on an existing profile does nothing; its click chooses it.
    second->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    EXPECT_EQ(store->GetCurrentProfileIndex(), 0);
    second->FireEvent(ui::UIWidget::EVENT_LMB_CLICK);
    EXPECT_EQ(store->GetCurrentProfileIndex(), 1);
    EXPECT_EQ(menu->GetProfileButton(1)->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(menu->GetProfileButton(0)->GetColor(), 0xFFAFAFAFu);
    EXPECT_EQ(menu->GetSelectorPhase(), 0.0f);
    // The free slot makes a profile on release, not on click.
    ui::UIWidget* free = menu->GetProfileButton(2);
    // The menu holds its profile screen from the start; the click does not open it.
    free->FireEvent(ui::UIWidget::EVENT_LMB_CLICK);
    ASSERT_NE(menu->GetProfileUI(), nullptr);
    EXPECT_FALSE(menu->GetProfileUI()->IsOpen());
    free->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    Popups().Update(0.1f);
    ASSERT_NE(menu->GetProfileUI(), nullptr);
    EXPECT_TRUE(menu->GetProfileUI()->IsOpen());
}

// The name field shows the current profile's name; a name typed there goes into that profile
// once the typing ends and is saved, so the next start shows it again.
TEST_F(ZELMainMenuTest, TheNameTypedIntoTheFieldIsTheProfilesAndComesBackAfterARestart)
{
    AddProfiles(2);
    Enter();
    ui::UIWidget* field = Widget("main_menu", ZELMainMenuState::kNameField);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), "p0");
    ui::UIManager& manager = ui::UIManager::Instance();
    manager.SetTextFocus(field);
    field->SetText("Anna");
    menu->Update(0.1f);
    // Not while she types.
    EXPECT_EQ(hst::HSTSaveData::Instance().GetProfile(0)->GetName(), "p0");
    manager.SetFocusWidget(nullptr);
    menu->Update(0.1f);
    EXPECT_EQ(hst::HSTSaveData::Instance().GetProfile(0)->GetName(), "Anna");
    // Blanks around a name go; a blank name gives way to the name kept.
    field->SetText("  Bea ");
    menu->Update(0.1f);
    EXPECT_EQ(field->GetText(), "Bea");
    field->SetText("   ");
    menu->Update(0.1f);
    EXPECT_EQ(field->GetText(), "Bea");
    EXPECT_EQ(hst::HSTSaveData::Instance().GetProfile(0)->GetName(), "Bea");
    // Typed, then straight to the other profile: the name stays with the profile it was typed for.
    field->SetText("Cleo");
    menu->GetProfileButton(1)->FireEvent(ui::UIWidget::EVENT_LMB_CLICK);
    EXPECT_EQ(field->GetText(), "p1");
    EXPECT_EQ(hst::HSTSaveData::Instance().GetProfile(0)->GetName(), "Cleo");
    EXPECT_EQ(hst::HSTSaveData::Instance().GetProfile(1)->GetName(), "p1");
    menu->GetProfileButton(0)->FireEvent(ui::UIWidget::EVENT_LMB_CLICK);

    // A restart: a new store reads the file the menu saved.
    menu->OnExit();
    menu.reset();
    store.reset();
    hst::HSTSaveData::Instance().Clear();
    store = std::make_unique<hst::HSTGameRMS>(saves.Path(), "menu.rms");
    store->Load();
    ASSERT_EQ(store->GetProfileCount(), 2);
    store->SetProfile(0);
    Enter();
    EXPECT_EQ(Widget("main_menu", ZELMainMenuState::kNameField)->GetText(), "Cleo");
}

TEST_F(ZELMainMenuTest, DeletingSelectsTheFirstRemainingProfileAndTheLastLeavesNoneCurrent)
{
    AddProfiles(2);
    store->SetProfile(1);
    Enter();
    menu->DeleteCurrentProfile();
    EXPECT_EQ(store->GetProfileCount(), 1);
    EXPECT_EQ(store->GetCurrentProfileIndex(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, false, false}));
    // The only profile goes: the free slot alone, no delete button, no profile current.
    menu->DeleteCurrentProfile();
    EXPECT_EQ(store->GetProfileCount(), 0);
    EXPECT_EQ(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_FALSE(Visible("delete_profile"));
    EXPECT_FALSE(Visible("profile_selector"));
    // Nothing left to delete.
    menu->DeleteCurrentProfile();
    EXPECT_EQ(store->GetProfileCount(), 0);
}

TEST_F(ZELMainMenuTest, SparklesAndSelectorPauseUnderAPopupAndTheButtonsRefreshOnceItGoes)
{
    AddProfiles(1);
    Enter();
    EXPECT_EQ(menu->GetSparkle(2).widget, nullptr) << "sparkle3 is missing";
    ASSERT_NE(menu->GetSparkle(0).widget, nullptr);
    menu->Update(0.1f);
    const float phase = menu->GetSparkle(0).phase;
    const float selector = menu->GetSelectorPhase();
    EXPECT_GT(phase, 0.0f);
    EXPECT_NEAR(selector, 0.075f, 1e-5f);
    menu->OpenProfileCreation();
    Popups().Update(0.1f);
    ASSERT_TRUE(menu->GetProfileUI()->IsOpen());
    // A profile made meanwhile shows once the popup has gone.
    ASSERT_TRUE(store->AddProfile("late", "english", ""));
    menu->Update(0.1f);
    EXPECT_EQ(menu->GetSparkle(0).phase, phase);
    EXPECT_EQ(menu->GetSelectorPhase(), selector);
    EXPECT_TRUE(menu->WasCovered());
    EXPECT_FALSE(menu->GetProfileButton(2)->IsVisible());
    menu->GetProfileUI()->Hide();
    Popups().Update(0.1f);
    menu->Update(0.1f);
    EXPECT_FALSE(menu->WasCovered());
    EXPECT_TRUE(menu->GetProfileButton(2)->IsVisible());
    EXPECT_GT(menu->GetSparkle(0).phase, phase);
}

TEST_F(ZELMainMenuTest, SparkleAndSelectorColoursStayInTheirRanges)
{
    using Sparkle = ZELMainMenuState::Sparkle;
    struct Case {
        int32_t kind;
        float phase;
        num::ColorARGB colour;
    };
    // Kind 0 fades (65 around 265, so it stays opaque most of the cycle); the others tint one
    // channel (105 around 265).
    const Case cases[] = {
        {0, 0.0f, 0xFFFFFFFFu}, {0, 0.5f, 0xC8FFFFFFu}, {1, 0.5f, 0xFFA0FFFFu},
        {2, 0.5f, 0xFFFFA0FFu}, {3, 0.5f, 0xFFFFFFA0u}, {3, 0.25f, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        Sparkle sparkle;
        sparkle.kind = c.kind;
        sparkle.phase = c.phase;
        EXPECT_EQ(ZELMainMenuState::SparkleColour(sparkle), c.colour) << c.kind << " " << c.phase;
    }
    int32_t low = 255, high = 0;
    for (int32_t step = 0; step <= 1000; ++step) {
        const int32_t alpha = ZELMainMenuState::SelectorAlpha(static_cast<float>(step) / 1000.0f);
        low = std::min(low, alpha);
        high = std::max(high, alpha);
    }
    EXPECT_EQ(low, 55);
    EXPECT_EQ(high, 255);
    // One pulse takes 4/3 s.
    float phase = 0.0f;
    ZELMainMenuState::PulseSelector(nullptr, phase, 4.0f / 3.0f - 0.001f);
    EXPECT_NEAR(phase, 1.0f, 1e-3f);
    // Randomised sparkles keep to their speed range and kinds.
    for (int i = 0; i < 200; ++i) {
        Sparkle sparkle;
        ZELMainMenuState::RandomiseSparkle(sparkle);
        EXPECT_GE(sparkle.speed, 0.13f - 1e-6f);
        EXPECT_LE(sparkle.speed, 0.268f + 1e-6f);
        EXPECT_GE(sparkle.kind, 0);
        EXPECT_LE(sparkle.kind, 3);
    }
}

TEST_F(ZELMainMenuTest, TheVersionLineNamesTheVersionAndPlatform)
{
    AddProfiles(1);
    Enter();
    EXPECT_EQ(Widget("main_menu", "versioninfo")->GetText(), "Ver. 1.0.3 PC");
    EXPECT_EQ(ZELMainMenuState::VersionText(true), "Ver. 1.0.3 PC +cheat");
}

std::vector<uint32_t> g_menuReleased;
void RecordMenuRelease(uint32_t flags) { g_menuReleased.push_back(flags); }

TEST_F(ZELMainMenuTest, TheFadeFollowsThePopupOnTopOfTheMenuAndTheExitLetsGoOfTheScreen)
{
    ZELFadePanelManager& fade = ZELFadePanelManager::Get();
    fade.Clear();
    ZELApp::RegisterFadePanels();
    WritePanel("language", R"(Panel = { Name = "language", Pos = { 0.3, 0.3 }, Size = { 0.4, 0.4 },
      Children = { { Name = "btn_ok", Pos = { 0.35, 0.6 }, Size = { 0.1, 0.05 } } } })");
    AddProfiles(1);
    Enter();
    menu->Update(0.1f);
    EXPECT_FALSE(fade.IsShown());
    gameflow::UIPopup* popup = Popups().ShowPopup("language", 0, 0, true, false);
    ASSERT_NE(popup, nullptr);
    Popups().Update(0.0f);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(menu->Update(1.0f / 30.0f));
    EXPECT_TRUE(fade.IsShown());
    EXPECT_TRUE(menu->WasCovered());
    ASSERT_NE(fade.GetFadeWidget(), nullptr);
    EXPECT_TRUE(fade.GetFadeWidget()->IsVisible());
    ui::UIManager& ui = ui::UIManager::Instance();
    EXPECT_EQ(ui.GetPanelIndex(fade.GetFadeWidget()) + 1, ui.GetPanelIndex(ui.FindPanel("language")));
    // A transition's frames go on fading in.
    const float alpha = fade.GetFadeAlpha();
    EXPECT_GT(alpha, 0.0f);
    EXPECT_TRUE(menu->TransitionUpdate(1.0f / 30.0f));
    EXPECT_GT(fade.GetFadeAlpha(), alpha);

    // Gone, the fade goes out and the menu moves again.
    popup->HideImmediately();
    Popups().Update(0.0f);
    for (int i = 0; i < 30; ++i) menu->Update(1.0f / 30.0f);
    EXPECT_FALSE(fade.IsShown());
    EXPECT_FALSE(fade.GetFadeWidget()->IsVisible());
    EXPECT_FALSE(menu->WasCovered());

    g_menuReleased.clear();
    ZELUtil::SetReleaseObserver(&RecordMenuRelease);
    menu->OnExit();
    ZELUtil::SetReleaseObserver(nullptr);
    EXPECT_EQ(g_menuReleased, std::vector<uint32_t>{ZELUtil::kReleaseOnExit});
    fade.Clear();
}

} // namespace
