// The map screen: its set-up on the first entry, the refresh, overlay and save on every entry,
// the region tabs and counters, the overlay's buttons, the start screen a node opens and the
// level it starts, and a won level's stars and unlock reaching the map.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_game_rms.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_state.h"
#include "hst/interface/hst_map_ui.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "platform/key_codes.h"
#include "hst/interface/hst_start_level_ui.h"
#include "hst_answering_game_ui.h"
#include "hst_screen_fixture.h"
#include "scene/background/bg_scene.h"

namespace {

using hsttest::HSTScreenTest;

constexpr const char* kStateStages = R"(Stages = {
    { Name = "S1", Index = 1, Score1Star = 10, Score2Star = 20, Score3Star = 30, Score4Star = 40, Score5Star = 50 },
    { Name = "S2", Index = 2 }, { Name = "S3", Index = 3 }, { Name = "S4", Index = 4 }, { Name = "S5", Index = 5 },
    { Name = "S6", Index = 6 }, { Name = "S7", Index = 7 },
})";

// The third region has no tabs in the panel.
constexpr const char* kStateRegions = R"(MapRegions = {
    { Name = "salon", RegionID = 1, MapFile = "level/map_a.lua", FirstLevelID = 1, LastLevelID = 5 },
    { Name = "spa", RegionID = 2, MapFile = "level/map_b.lua", FirstLevelID = 6, LastLevelID = 10 },
    { Name = "attic", RegionID = 3, MapFile = "level/map_b.lua", FirstLevelID = 11, LastLevelID = 20 },
})";

constexpr const char* kSalonMap = R"(BG = { Info = { Min = { 0, 0 }, Max = { 2, 1 }, Width = 1, Height = 1 } }
Waypoints = {
    { Pos = { 0.1, 0.5 }, ID = 1, Type = "Level" }, { Pos = { 0.3, 0.5 }, ID = 2 }, { Pos = { 0.5, 0.5 }, ID = 3 },
    { Pos = { 0.7, 0.5 }, ID = 4 }, { Pos = { 0.9, 0.5 }, ID = 5 },
})";

constexpr const char* kSpaMap = R"(BG = { Info = { Min = { 0, 0 }, Max = { 1, 1 }, Width = 1, Height = 1 } }
Waypoints = { { Pos = { 0.2, 0.5 }, ID = 6, Type = "Level" }, { Pos = { 0.6, 0.5 }, ID = 7 } })";

// "tab_env0" and "tab_env9" name no region.
constexpr const char* kMapPanel = R"(Panel = { Name = "map", Pos = { 0, 0 }, Size = { 1, 1 }, ClickThru = true, Children = {
  { Name = "btn_trophy", Pos = { 0.8, 0.9 }, Size = { 0.05, 0.05 }, Children = {
    { Name = "achievement_counter_bg", Children = { { Name = "achievement_counter", Localize = false } } } } },
  { Name = "btn_menu", Pos = { 0.9, 0.9 }, Size = { 0.05, 0.05 } },
  { Name = "trophy_counter_bg", Children = { { Name = "trophy_counter", Localize = false } } },
  { Name = "tab1", Children = { { Name = "tab_env1" }, { Name = "tab_env1_selected" } } },
  { Name = "tab2", Children = { { Name = "tab_env2" }, { Name = "tab_env2_selected" } } },
  { Name = "tab_env0" }, { Name = "tab_env9" },
} })";

constexpr const char* kStartPanel = R"(Panel = { Name = "startlevel", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "level_name_txt", Localize = false }, { Name = "start_level_btn" }, { Name = "close_button" },
} })";

class StateTestAchievements : public gameflow::Achievements {};

class StateTestMapState : public hst::HSTMapState {
public:
    gameflow::Achievements* GetAchievementSystem() const override { return system; }

    gameflow::Achievements* system = nullptr;
    int saves = 0;

protected:
    void SaveGame() override { ++saves; }
};

// Stands in for the screens the map leads to.
class EnteredState : public gameflow::GameState {
public:
    bool OnEnter() override
    {
        ++entered;
        return gameflow::GameState::OnEnter();
    }
    bool Render() override { return true; }
    void Setup() override {}

    int entered = 0;
};

class HSTMapStateTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        WriteData(hst::HSTStageData::kFile, kStateStages);
        WriteData(hst::HSTMapRegionData::kFile, kStateRegions);
        WriteData("level/map_a.lua", kSalonMap);
        WriteData("level/map_b.lua", kSpaMap);
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
        WritePanel("map", kMapPanel);
        WritePanel("startlevel", kStartPanel);
        Profile().SetHighestStageUnlocked(5);
        Flow().Reset();
        state = new StateTestMapState;
        state->system = &achievements;
        ASSERT_EQ(Flow().AddTransitionState(hst::HSTConfig::Instance().GetMapStateName(), state), state);
        for (const char* name : {"game", "achievements", "menu"}) {
            others[name] = new EnteredState;
            Flow().AddTransitionState(name, others[name]);
        }
    }
    void TearDown() override
    {
        Flow().Reset();
        background::BGScene::SetRescaleTiles(false);
        background::BGScene::SetKeepPixelPositions(false);
        HSTScreenTest::TearDown();
    }

    static gameflow::GameFlowManager& Flow() { return gameflow::GameFlowManager::Instance(); }
    hst::HSTMap& Map() { return *state->FindMap(); }
    hst::HSTMapUI& Overlay() { return *state->GetOverlay(); }
    static bool PanelShown() { return ui::UIManager::Instance().FindPanel("map")->IsVisible(); }
    static bool Active(const std::string& name) { return Widget("map", name) && Widget("map", name)->IsActive(); }
    void Run(float seconds)
    {
        for (; seconds > 0.0f; seconds -= 0.05f) state->Update(seconds < 0.05f ? seconds : 0.05f);
    }

    // The avatar stands on node 3 and arrives there: its start screen is up.
    void ArriveAtNodeThree()
    {
        ASSERT_TRUE(state->OnEnter());
        Map().SetWaypoints(3, 3);
        Map().OnArrive();
        Popups().Update(0.1f);
        ASSERT_NE(Map().GetStartLevelPopup(), nullptr);
        EXPECT_TRUE(Map().GetStartLevelPopup()->IsOpen());
    }

    StateTestAchievements achievements;
    StateTestMapState* state = nullptr;
    std::map<std::string, EnteredState*> others;
};

TEST_F(HSTMapStateTest, EveryEntryRefreshesTheMapShowsTheOverlayAndSaves)
{
    EXPECT_TRUE(state->NeedsSetup());
    ASSERT_TRUE(state->OnEnter());
    EXPECT_FALSE(state->NeedsSetup());
    ASSERT_NE(state->FindMap(), nullptr);
    ASSERT_NE(state->GetOverlay(), nullptr);
    EXPECT_EQ(hst::HSTMap::GetCurrent(), state->FindMap());
    EXPECT_EQ(state->GetEntries(), 1);
    EXPECT_EQ(state->saves, 1);
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(Overlay().IsSetUp());
    // No stage visited yet: the avatar stands on the highest unlocked one.
    EXPECT_EQ(Map().GetCurrentWaypoint(), 5);

    hst::HSTMap* first = state->FindMap();
    ASSERT_TRUE(state->OnExit());
    EXPECT_FALSE(PanelShown());
    Profile().SetLastVisitedLevel("S2");
    ASSERT_TRUE(state->OnEnter());
    EXPECT_EQ(state->FindMap(), first);
    EXPECT_EQ(state->GetEntries(), 2);
    EXPECT_EQ(state->saves, 2);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Map().GetCurrentWaypoint(), 2);
}

// Another profile chosen while the map exists: the avatar stands on the node of that profile's
// last visited stage, its walk and destination dropped; a stage without a node on the map, or
// none visited, leaves it where it is.
TEST_F(HSTMapStateTest, ChoosingAProfileStandsTheAvatarOnItsLastVisitedStage)
{
    WriteData("level/map_a.lua", R"(BG = { Info = { Min = { 0, 0 }, Max = { 2, 1 }, Width = 1, Height = 1 } }
Waypoints = {
    { Pos = { 0.1, 0.5 }, ID = 1, Type = "Level" }, { Pos = { 0.3, 0.5 }, ID = 2, Type = "Level" },
    { Pos = { 0.5, 0.5 }, ID = 3, Type = "Level" }, { Pos = { 0.7, 0.5 }, ID = 4, Type = "Level" },
    { Pos = { 0.9, 0.5 }, ID = 5, Type = "Level" },
})");
    ASSERT_TRUE(state->OnEnter());
    ASSERT_TRUE(state->OnExit());
    Map().SetWaypoints(4, 5);
    Map().ChooseWaypoint(Map().FindWaypoint(3));
    ASSERT_NE(Map().GetPendingWaypoint(), hst::HSTMap::kNoPending);

    hst::HSTSaveData& save = hst::HSTSaveData::Instance();
    hst::HSTProfile* other = hst::HSTSaveData::CreateProfile("q");
    other->SetLastVisitedLevel("S2");
    ASSERT_EQ(save.SetProfile(other, 1), other);
    hst::HSTGameRMS store(dir.Path(), "select.rms");
    store.OnProfileSelected(1);
    EXPECT_EQ(save.GetCurrentProfile(), other);
    EXPECT_EQ(Map().GetCurrentWaypoint(), 2);
    EXPECT_EQ(Map().GetTargetWaypoint(), 2);
    EXPECT_EQ(Map().GetPendingWaypoint(), hst::HSTMap::kNoPending);
    EXPECT_FALSE(Map().IsOpenOnArrival());
    EXPECT_EQ(Map().GetAvatarPosition().x, Map().FindWaypoint(2)->GetPosition().x);

    for (const char* visited : {"S7", ""}) {
        SCOPED_TRACE(visited);
        save.GetProfile(0)->SetLastVisitedLevel(visited);
        store.OnProfileSelected(0);
        EXPECT_EQ(save.GetCurrentProfile(), save.GetProfile(0));
        EXPECT_EQ(Map().GetCurrentWaypoint(), 2);
    }
}

TEST_F(HSTMapStateTest, AWonFrontierLevelRevealsItsStarsAndBlinksTheNextNodeOpen)
{
    Profile().SetHighestStageUnlocked(1);
    ASSERT_TRUE(state->OnEnter());
    ASSERT_EQ(Map().GetCurrentWaypoint(), 1);
    Profile().CompleteLevel("S1", 30, 4, 0, 1, true);
    EXPECT_EQ(Profile().GetHighestStageUnlocked(), 2);
    EXPECT_EQ(Map().GetStarRevealID(), 1);
    EXPECT_EQ(Map().GetUnlockID(), 2);
    state->OnExit();
    ASSERT_TRUE(state->OnEnter());
    EXPECT_EQ(Map().GetCurrentWaypoint(), 2);
    EXPECT_TRUE(Map().GetSoundQueue().empty());
    Run(1.4f);
    EXPECT_EQ(Map().GetUnlockID(), 2) << "the blink runs 1.5 s";
    Run(0.2f);
    EXPECT_EQ(Map().GetUnlockID(), -1);
    EXPECT_EQ(Map().GetStarRevealID(), -1);
}

TEST_F(HSTMapStateTest, ANodeOpensTheStartScreenWhoseStartPlaysItsStage)
{
    ASSERT_NO_FATAL_FAILURE(ArriveAtNodeThree());
    EXPECT_EQ(Text("startlevel", "level_name_txt"), "S3");
    Click("startlevel", "start_level_btn");
    EXPECT_FALSE(Map().GetStartLevelPopup()->IsOpen());
    EXPECT_EQ(others["game"]->entered, 1);
    EXPECT_EQ(Profile().GetLastVisitedLevel(), "S3");
}

// A played node asks for the replay screen; a game that has none gets its start screen.
TEST_F(HSTMapStateTest, APlayedNodeOfAGameWithoutAReplayScreenOpensTheStartScreen)
{
    struct NoReplayConfig : hst::HSTConfig {
        hst::HSTReplayLevelUI* CreateReplayLevelUI() override { return nullptr; }
    } config;
    hsttest::ScopedConfig scoped(config);
    Profile().SetLevelRecord("S3", 120, 4, 0, 0);
    ASSERT_GT(Profile().GetHighScore("S3"), 0);
    ASSERT_NO_FATAL_FAILURE(ArriveAtNodeThree());
}

TEST_F(HSTMapStateTest, TabsMarkTheShownRegionGreyLockedOnesAndSwitchTheMap)
{
    ASSERT_TRUE(state->OnEnter());
    ASSERT_EQ(Overlay().GetRegionTabs().size(), 2u) << "the third region has no tab widgets";
    EXPECT_FALSE(Shown("map", "tab_env1"));
    EXPECT_TRUE(Shown("map", "tab_env1_selected"));
    EXPECT_TRUE(Shown("map", "tab_env2"));
    EXPECT_FALSE(Active("tab_env2"));
    EXPECT_FALSE(Shown("map", "tab_env2_selected"));

    // Numbers that name no region change nothing.
    Profile().SetHighestStageUnlocked(6);
    for (const char* name : {"tab_env0", "tab_env9"}) {
        hst::HSTMapUI::OnTab(&Overlay(), 0, Widget("map", name));
        EXPECT_EQ(Map().GetRegion()->RegionID, 1) << name;
    }
    Click("map", "tab_env2");
    EXPECT_EQ(Map().GetRegion()->RegionID, 2);
    EXPECT_EQ(Map().GetCurrentWaypoint(), 6);
    EXPECT_TRUE(Shown("map", "tab_env1"));
    EXPECT_TRUE(Active("tab_env1"));
    EXPECT_FALSE(Shown("map", "tab_env1_selected"));
    EXPECT_FALSE(Shown("map", "tab_env2"));
    EXPECT_TRUE(Active("tab_env2"));
    EXPECT_TRUE(Shown("map", "tab_env2_selected"));
}

// Winning the last stage of a region leads on into the next one: the entry shows the region
// that holds the avatar's node, with that node blinking open, and its tab selected. The map
// once kept the old region's picture while the avatar and the tabs had moved on, so the next
// stages could never be reached.
TEST_F(HSTMapStateTest, WinningARegionsLastStageShowsTheNextRegionWithItsFirstNode)
{
    Profile().SetLastVisitedLevel("S5");
    ASSERT_TRUE(state->OnEnter());
    ASSERT_EQ(Map().GetRegion()->RegionID, 1);
    ASSERT_EQ(Map().GetCurrentWaypoint(), 5);
    ASSERT_TRUE(state->OnExit());
    Profile().CompleteLevel("S5", 30, 4, 0, 1, true);
    ASSERT_EQ(Profile().GetHighestStageUnlocked(), 6);

    ASSERT_TRUE(state->OnEnter());
    ASSERT_NE(Map().GetRegion(), nullptr);
    EXPECT_EQ(Map().GetRegion()->RegionID, 2);
    EXPECT_EQ(Map().GetCurrentWaypoint(), 6);
    EXPECT_EQ(Map().GetTargetWaypoint(), 6);
    ASSERT_NE(Map().FindWaypoint(6), nullptr) << "the spa's map is loaded";
    EXPECT_EQ(Map().FindWaypoint(5), nullptr);
    EXPECT_TRUE(Map().FindWaypoint(6)->IsUnlocked());
    EXPECT_EQ(Map().GetAvatarPosition().x, Map().FindWaypoint(6)->GetPosition().x);
    EXPECT_EQ(Map().GetUnlockID(), 6);
    EXPECT_TRUE(Shown("map", "tab_env2_selected"));
    EXPECT_TRUE(Shown("map", "tab_env1"));
    EXPECT_TRUE(Active("tab_env1"));

    // The blink ends, and the star reveal of a node on the other map is not left pending: the
    // next entry stands on the last visited stage, in its own region, as on any entry.
    Run(2.0f);
    EXPECT_EQ(Map().GetStarRevealID(), -1);
    EXPECT_EQ(Map().GetUnlockID(), -1);
    ASSERT_TRUE(state->OnExit());
    ASSERT_TRUE(state->OnEnter());
    EXPECT_EQ(Map().GetCurrentWaypoint(), 5);
    EXPECT_EQ(Map().GetRegion()->RegionID, 1);
    EXPECT_NE(Map().FindWaypoint(5), nullptr);
    EXPECT_TRUE(Shown("map", "tab_env2"));
    EXPECT_TRUE(Active("tab_env2"));
}

// A badge with nothing to count is hidden, never a red "0".
TEST_F(HSTMapStateTest, CountersShowNewTrophiesAndDiamonds)
{
    ASSERT_TRUE(state->OnEnter());
    EXPECT_FALSE(Shown("map", "achievement_counter_bg"));
    EXPECT_FALSE(Shown("map", "trophy_counter_bg"));
    for (const char* name : {"a", "b", "c"}) Profile().GetNewAchievements().emplace_back(name);
    achievements.SetCounter(hst::HSTMapUI::kDiamondCounter, 1);
    state->OnExit();
    ASSERT_TRUE(state->OnEnter());
    EXPECT_TRUE(Shown("map", "achievement_counter_bg"));
    EXPECT_EQ(Text("map", "achievement_counter"), "3");
    EXPECT_TRUE(Shown("map", "trophy_counter_bg"));
    EXPECT_EQ(Text("map", "trophy_counter"), "1");
    // Diamonds spent in the room: the badge goes again.
    achievements.SetCounter(hst::HSTMapUI::kDiamondCounter, 0);
    state->OnExit();
    ASSERT_TRUE(state->OnEnter());
    EXPECT_FALSE(Shown("map", "trophy_counter_bg"));
    achievements.SetCounter(hst::HSTMapUI::kDiamondCounter, 1234);
    state->OnExit();
    ASSERT_TRUE(state->OnEnter());
    EXPECT_EQ(Text("map", "trophy_counter"), "1234");
}

TEST_F(HSTMapStateTest, TheTrophyButtonOpensTheTrophyRoom)
{
    ASSERT_TRUE(state->OnEnter());
    Click("map", "btn_trophy");
    EXPECT_EQ(others["achievements"]->entered, 1);
}

TEST_F(HSTMapStateTest, TheMenuButtonHidesTheMapAndGoesToTheMainMenu)
{
    ASSERT_TRUE(state->OnEnter());
    Click("map", "btn_menu");
    EXPECT_EQ(others["menu"]->entered, 1);
    EXPECT_FALSE(PanelShown());
}

// Esc leaves for the main menu, but not while a screen is open over the map.
TEST_F(HSTMapStateTest, EscGoesToTheMainMenuOnceNoScreenIsOpenOverTheMap)
{
    ASSERT_NO_FATAL_FAILURE(ArriveAtNodeThree());
    input::KeyState esc;
    esc.code = input::vk::Escape;
    esc.down = true;
    state->OnKeyDown(esc);
    EXPECT_EQ(others["menu"]->entered, 0) << "the start screen is open";
    Map().GetStartLevelPopup()->Hide();
    for (int i = 0; i < 20; ++i) Popups().Update(0.05f);
    ASSERT_FALSE(Map().GetStartLevelPopup()->IsOpen());
    state->OnKeyDown(esc);
    EXPECT_EQ(others["menu"]->entered, 1);
    EXPECT_FALSE(PanelShown());
}

// Esc on the start screen closes it as its close button does, and leaves the map standing.
TEST_F(HSTMapStateTest, EscClosesTheStartScreenLikeItsCloseButton)
{
    ASSERT_NO_FATAL_FAILURE(ArriveAtNodeThree());
    ASSERT_TRUE(Map().GetStartLevelPopup()->IsOpen());
    input::KeyState esc;
    esc.code = input::vk::Escape;
    esc.down = true;
    state->OnKeyDown(esc);
    EXPECT_FALSE(Map().GetStartLevelPopup()->IsOpen());
    EXPECT_EQ(others["menu"]->entered, 0);
    EXPECT_TRUE(PanelShown());
}

TEST_F(HSTMapStateTest, WithoutItsPanelTheOverlayStaysUnwired)
{
    WritePanel("map", "Panel = 1");
    ASSERT_TRUE(state->OnEnter());
    ASSERT_NE(state->GetOverlay(), nullptr);
    EXPECT_EQ(Overlay().GetPanel(), nullptr);
    EXPECT_FALSE(Overlay().IsSetUp());
    EXPECT_EQ(state->saves, 1);
}

} // namespace
