// The game's chapter map: page geometry on wide and 4:3 screens, the arrows that lead only to
// pages holding nodes, the level nodes' icons, stars per medal, labels and markers, the star
// count-up, the start popup for played stages, the mice-found counter, the fade behind the map's
// popups, what the screen lets go of when it is left, and the developer stage list.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/timer.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_config.h"
#include "game/screens/zel_fade_panel.h"
#include "game/screens/zel_map.h"
#include "game/screens/zel_map_state.h"
#include "game/rules/zel_util.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_start_level_ui.h"
#include "hst/interface/hst_screen_fixture.h"
#include "hst/data/hst_stage_table.h"
#include "platform/key_codes.h"
#include "scene/background/bg_scene.h"
#include "scene/vfx/sfx_types.h"
#include "scene/vfx/vfx_system.h"
#include "core/vfs.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace {

using hsttest::HSTScreenTest;

// Score1Star..Score5Star 10..50; stage 61 is a challenge with an event, 62 one without.
constexpr const char* kMapStages = R"(Stages = {
    { Name = "S1", Index = 1, Score1Star = 10, Score2Star = 20, Score3Star = 30, Score4Star = 40, Score5Star = 50 },
    { Name = "S2", Index = 2, Event = "towels" }, { Name = "S3", Index = 3 }, { Name = "S13", Index = 13 },
    { Name = "C61", Index = 61, Event = "rush", Score1Star = 10, Score2Star = 20, Score3Star = 30,
      Score4Star = 40, Score5Star = 50 },
    { Name = "C62", Index = 62 },
})";

constexpr const char* kMapRegions = R"(MapRegions = {
    { Name = "env1", RegionID = 1, MapFile = "level/map_env1.lua", FirstLevelID = 1, LastLevelID = 60,
      FirstBonusID = 61, LastBonusID = 62 },
})";

// Six pages of a 16:9 screen at its own height (eleven screen-wide tiles); node 99 has no stage.
constexpr const char* kMapFile = R"(BG = { Info = { Min = { 0, 0 }, Max = { 11, 1 }, Width = 11, Height = 1 } }
Waypoints = {
    { Pos = { 0.2, 0.5 }, ID = 1, Type = "Level" }, { Pos = { 0.4, 0.5 }, ID = 2 }, { Pos = { 0.6, 0.5 }, ID = 3 },
    { Pos = { 0.8, 0.5 }, ID = 13 }, { Pos = { 1.5, 0.3 }, ID = 61 }, { Pos = { 1.7, 0.3 }, ID = 62 },
    { Pos = { 1.9, 0.3 }, ID = 99 },
})";

constexpr const char* kMapPanel = R"(Panel = { Name = "map", Pos = { 0, 0 }, Size = { 1, 1 }, ClickThru = true, Children = {
  { Name = "btn_left", Pos = { 0.0, 0.5 }, Size = { 0.05, 0.05 } },
  { Name = "btn_right", Pos = { 0.95, 0.5 }, Size = { 0.05, 0.05 } },
  { Name = "btn_menu", Pos = { 0.9, 0.9 }, Size = { 0.05, 0.05 } },
  { Name = "btn_trophy", Pos = { 0.8, 0.9 }, Size = { 0.05, 0.05 } },
  { Name = "btn_metagame", Pos = { 0.7, 0.9 }, Size = { 0.05, 0.05 } },
} })";

constexpr const char* kMapStartPanel = R"(Panel = { Name = "start_level", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "level_name_txt", Localize = false }, { Name = "start_level_btn" }, { Name = "close_button" },
} })";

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

class ZELMapTest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        ZELFadePanelManager::Get().Clear();
        ZELApp::RegisterFadePanels();
        hst::HSTConfig::SetInstance(&config);
        WriteData(hst::HSTStageData::kFile, kMapStages);
        WriteData(hst::HSTMapRegionData::kFile, kMapRegions);
        WriteData("level/map_env1.lua", kMapFile);
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
        WritePanel("map", kMapPanel);
        WritePanel("start_level", kMapStartPanel);
        Profile().SetHighestStageUnlocked(3);
        Flow().Reset();
    }
    void TearDown() override
    {
        Flow().Reset();
        map.reset();
        ZELUtil::SetReleaseObserver(nullptr);
        ZELFadePanelManager::Get().Clear();
        hst::HSTConfig::SetInstance(nullptr);
        background::BGScene::SetRescaleTiles(false);
        background::BGScene::SetKeepPixelPositions(false);
        HSTScreenTest::TearDown();
    }

    static gameflow::GameFlowManager& Flow() { return gameflow::GameFlowManager::Instance(); }

    ZELMap& MakeMap()
    {
        map = std::make_unique<ZELMap>();
        map->Init();
        return *map;
    }
    ZELMapWaypointLevel& Node(int32_t id)
    {
        auto* node = dynamic_cast<ZELMapWaypointLevel*>(map->FindWaypoint(id));
        EXPECT_NE(node, nullptr) << id;
        return *node;
    }
    // The best run of a stage, as the level records it.
    static void Record(const std::string& stage, int32_t score, int32_t difficulty)
    {
        Profile().SetLevelRecord(stage, score, 0, 0, difficulty);
    }

    // The map state, registered and entered, with the screens it leads to.
    ZELMapState& EnterState(bool cheats)
    {
        gfx::SetScreenSize(1366, 768);
        auto* state = new ZELMapState;
        state->SetCheats(cheats);
        EXPECT_EQ(Flow().AddTransitionState("map", state), state);
        for (const char* name : {"menu", "game"}) {
            others[name] = new EnteredState;
            Flow().AddTransitionState(name, others[name]);
        }
        EXPECT_TRUE(state->OnEnter());
        return *state;
    }
    static void Key(ZELMapState& state, int32_t code)
    {
        input::KeyState key;
        key.code = code;
        key.down = true;
        state.OnKeyDown(key);
    }

    ZELConfig config;
    std::unique_ptr<ZELMap> map;
    std::map<std::string, EnteredState*> others;
};

std::vector<uint32_t> g_mapReleased;
void RecordMapRelease(uint32_t flags) { g_mapReleased.push_back(flags); }

TEST_F(ZELMapTest, PageWidthAndVerticalShiftFollowTheScreensAspect)
{
    // 16:9 and wider: a page is 1.7793 screen heights wide, the map fills the height.
    gfx::SetScreenSize(1366, 768);
    MakeMap();
    EXPECT_NEAR(map->GetPageWidth(), 1.779296875f / (1366.0f / 768.0f), 1e-5f);
    EXPECT_FLOAT_EQ(map->GetScrollPosition().y, 0.0f);
    // 4:3: the page keeps a 16:9 page's share of the width and the map is letterboxed.
    gfx::SetScreenSize(1024, 768);
    MakeMap();
    EXPECT_NEAR(map->GetPageWidth(), 1.0013f, 1e-4f);
    const float f = (1024.0f / 768.0f) / 1.777f;
    EXPECT_NEAR(f, 0.7503f, 1e-4f);
    const float zoom = map->GetZoom();
    EXPECT_NEAR(zoom, f / map->GetScene().GetMax().y, 1e-5f) << "the scene's height fills f of the screen";
    EXPECT_NEAR(map->GetScrollPosition().y, -(1.0f - f) * 0.5f / zoom, 1e-5f) << "shifted down";
    // A node is drawn and picked at the same place.
    const math::Vec2 at = (map->FindWaypoint(1)->GetPosition() - map->GetScrollPosition()) * zoom;
    EXPECT_NEAR(map->ScreenToMap(at).y, 0.5f, 1e-5f);
}

TEST_F(ZELMapTest, PagesStepToTheirCentresAndStopAtTheEnds)
{
    gfx::SetScreenSize(1366, 768);
    MakeMap();
    ASSERT_NE(map->GetScroll(), nullptr);
    EXPECT_EQ(map->GetPage(0.0f), 0);
    for (int32_t page : {0, 1, 5}) {
        map->ScrollToPage(page, true);
        const float target = map->GetScroll()->GetTarget().x;
        EXPECT_EQ(map->GetPage(target), page) << page;
        // Whole pixels only.
        const float pixels = target * 1366.0f;
        EXPECT_NEAR(pixels, std::round(pixels), 1e-2f) << page;
    }
    // Past the ends the page stays in range.
    EXPECT_EQ(map->GetPage(-5.0f), 0);
    EXPECT_EQ(map->GetPage(100.0f), ZELMap::kPages - 1);
}

// A map whose picture is one screen wide: centring on a node near its right edge must not scroll
// the nodes over a picture that cannot scroll with them.
TEST_F(ZELMapTest, OnAOneScreenMapTheNodesStayOnThePicture)
{
    WriteData("level/map_env1.lua", R"(BG = { Info = { Min = { 0, 0 }, Max = { 1, 1 }, Width = 1, Height = 1 } }
Waypoints = { { Pos = { 0.3, 0.78 }, ID = 1, Type = "Level" }, { Pos = { 0.62, 0.7 }, ID = 2 },
    { Pos = { 0.9, 0.7 }, ID = 3 } })");
    for (const auto& size : {std::pair{1366, 768}, std::pair{1920, 1080}}) {
        gfx::SetScreenSize(size.first, size.second);
        MakeMap();
        map->Refresh(true);
        ASSERT_EQ(map->GetCurrentWaypoint(), 3);
        for (int i = 0; i < 120; ++i) map->Tick(1.0f / 30.0f);
        // The picture's own scroll is held inside the scene; the nodes are drawn with the map's.
        map->GetScene().SetScroll(map->GetScrollPosition());
        EXPECT_NEAR(map->GetScrollPosition().x, map->GetScene().GetScroll().x, 1e-5f) << size.first;
    }
}

TEST_F(ZELMapTest, TheArrowsLeadOnlyToPagesThatHoldNodes)
{
    gfx::SetScreenSize(1366, 768);
    auto* state = new ZELMapState;
    ASSERT_EQ(Flow().AddTransitionState("map", state), state);
    ASSERT_TRUE(state->OnEnter());
    ZELMap* gameMap = state->GetGameMap();
    ASSERT_NE(gameMap, nullptr);
    const float width = gameMap->GetPageWidth();
    const float zoom = gameMap->GetZoom();
    // Nodes on pages 0, 1 and 4; pages 2, 3 and 5 are empty.
    for (hst::HSTMapWaypoint* node : gameMap->GetObjects()) {
        const float page = node->GetID() == 99 ? 4.5f : node->GetID() > 60 ? 1.5f : 0.5f;
        node->SetPosition({page * width / zoom, 0.3f});
    }
    hst::HSTMapWaypoint* far = gameMap->FindWaypoint(99);
    ASSERT_NE(far, nullptr);
    ASSERT_EQ(gameMap->GetPageOfPoint(gameMap->FindWaypoint(1)->GetPosition().x), 0);
    ASSERT_EQ(gameMap->GetPageOfPoint(gameMap->FindWaypoint(61)->GetPosition().x), 1);
    ASSERT_EQ(gameMap->GetPageOfPoint(far->GetPosition().x), 4);
    const auto shown = [](const char* name) { return Widget("map", name)->IsVisible(); };
    const auto scrollTo = [&](int32_t page) {
        gameMap->GetScroll()->SetPosition({((static_cast<float>(page) + 0.5f) * width - 0.5f) / zoom, 0.0f});
        state->RefreshArrows();
        EXPECT_EQ(gameMap->GetCurrentPage(), page);
    };
    struct Case {
        int32_t page;
        bool left, right;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{3, true, true}, Case{4, true, false},
                          Case{5, true, false}}) {
        scrollTo(c.page);
        EXPECT_EQ(shown("btn_left"), c.left) << c.page;
        EXPECT_EQ(shown("btn_right"), c.right) << c.page;
    }
    // The arrows skip the empty pages between.
    scrollTo(1);
    state->StepPage(1);
    EXPECT_EQ(gameMap->GetScroll()->GetMode(), TouchScroll::MODE_MOVE_TO);
    EXPECT_EQ(gameMap->GetPage(gameMap->GetScroll()->GetTarget().x), 4);
    scrollTo(5);
    state->StepPage(-1);
    EXPECT_EQ(gameMap->GetPage(gameMap->GetScroll()->GetTarget().x), 4);
    // Past the last node the right arrow's work does nothing.
    scrollTo(4);
    state->StepPage(1);
    EXPECT_EQ(gameMap->GetPage(gameMap->GetScroll()->GetTarget().x), 4);

    // A chapter on one page shows no arrow at all.
    for (hst::HSTMapWaypoint* node : gameMap->GetObjects()) node->SetPosition({0.3f, 0.5f});
    scrollTo(0);
    EXPECT_FALSE(shown("btn_left"));
    EXPECT_FALSE(shown("btn_right"));
    state->OnExit();
}

TEST_F(ZELMapTest, TheMapShowsTheFrameRateLeadsToTheTrophiesAndKeepsItsFoldoutForOneVisit)
{
    gfx::SetScreenSize(1366, 768);
    auto* state = new ZELMapState;
    ASSERT_EQ(Flow().AddTransitionState("map", state), state);
    std::map<std::string, EnteredState*> others;
    for (const char* name : {"menu", "achievements", "metagame"}) {
        others[name] = new EnteredState;
        Flow().AddTransitionState(name, others[name]);
    }
    ASSERT_TRUE(state->OnEnter());
    EXPECT_TRUE(state->GetShowFrameRate());
    ASSERT_NE(state->GetFoldoutMenu(), nullptr);
    ASSERT_TRUE(Widget("map", "btn_trophy")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_EQ(others["achievements"]->entered, 1);
    state->OnExit();
    EXPECT_EQ(state->GetFoldoutMenu(), nullptr) << "the fold-out lives from entry to exit";
}

// Back from a room off the map (her room, the trophies), the map shows the page the player left
// it on; back from anywhere else, the avatar's page.
TEST_F(ZELMapTest, BackFromARoomOffTheMapThePageIsTheOneThePlayerLeft)
{
    gfx::SetScreenSize(1366, 768);
    struct Case {
        const char* button;
        const char* leadsTo;
        int32_t pageBack;
    };
    for (const Case& c : {Case{"btn_metagame", "metagame", 3}, Case{"btn_trophy", "achievements", 3},
                          Case{"", "menu", 0}}) {
        SCOPED_TRACE(c.leadsTo);
        Flow().Reset();
        auto* state = new ZELMapState;
        ASSERT_EQ(Flow().AddTransitionState("map", state), state);
        auto* next = new EnteredState;
        Flow().AddTransitionState(c.leadsTo, next);
        const auto frames = [&] {
            for (int i = 0; i < 90; ++i) state->Update(1.0f / 30.0f);
        };
        ASSERT_TRUE(state->OnEnter());
        ZELMap* gameMap = state->GetGameMap();
        ASSERT_NE(gameMap, nullptr);
        frames();
        ASSERT_EQ(gameMap->GetCurrentPage(), 0) << "the avatar's page";
        gameMap->ScrollToPage(3, true);
        frames();
        ASSERT_EQ(gameMap->GetCurrentPage(), 3);
        if (*c.button) {
            ASSERT_TRUE(Widget("map", c.button)->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
        } else {
            state->GoTo(c.leadsTo);
        }
        ASSERT_EQ(next->entered, 1);
        state->OnExit();
        ASSERT_TRUE(state->OnEnter());
        frames();
        EXPECT_EQ(gameMap->GetCurrentPage(), c.pageBack);
        state->OnExit();
    }
}

// The chapter's second region, picked by its tab, puts the avatar on its first node while the
// last day played stays in the first: back from a room the map still shows the second region
// with the avatar where the player left it, not the last day's region.
TEST_F(ZELMapTest, BackFromARoomTheRegionAndTheAvatarAreTheOnesThePlayerLeft)
{
    gfx::SetScreenSize(1366, 768);
    WriteData(hst::HSTStageData::kFile, R"(Stages = {
    { Name = "S1", Index = 1 }, { Name = "S2", Index = 2 }, { Name = "S3", Index = 3 }, { Name = "S4", Index = 4 },
})");
    WriteData(hst::HSTMapRegionData::kFile, R"(MapRegions = {
    { Name = "env1", RegionID = 1, MapFile = "level/map_env1.lua", FirstLevelID = 1, LastLevelID = 3 },
    { Name = "env2", RegionID = 2, MapFile = "level/map_env2.lua", FirstLevelID = 4, LastLevelID = 6 },
})");
    WriteData("level/map_env2.lua", R"(BG = { Info = { Min = { 0, 0 }, Max = { 11, 1 }, Width = 11, Height = 1 } }
Waypoints = { { Pos = { 0.2, 0.5 }, ID = 4, Type = "Level" }, { Pos = { 0.4, 0.5 }, ID = 5 } })");
    hst::HSTStageData::Instance().Load();
    hst::HSTMapRegionData::Instance().Load();
    Profile().SetHighestStageUnlocked(4);
    Profile().SetLastVisitedLevel("S3");
    for (const char* leadsTo : {"metagame", "achievements"}) {
        SCOPED_TRACE(leadsTo);
        Flow().Reset();
        auto* state = new ZELMapState;
        ASSERT_EQ(Flow().AddTransitionState("map", state), state);
        auto* next = new EnteredState;
        Flow().AddTransitionState(leadsTo, next);
        const auto frames = [&] {
            for (int i = 0; i < 90; ++i) state->Update(1.0f / 30.0f);
        };
        ASSERT_TRUE(state->OnEnter());
        ZELMap* gameMap = state->GetGameMap();
        ASSERT_NE(gameMap, nullptr);
        frames();
        ASSERT_EQ(gameMap->GetCurrentWaypoint(), 3) << "the last day played";
        gameMap->SetMap("env2");
        frames();
        ASSERT_EQ(gameMap->GetCurrentWaypoint(), 4);
        state->GoTo(leadsTo);
        ASSERT_EQ(next->entered, 1);
        state->OnExit();
        ASSERT_TRUE(state->OnEnter());
        frames();
        ASSERT_NE(gameMap->GetRegion(), nullptr);
        EXPECT_EQ(gameMap->GetRegion()->Name.GetName(), "env2");
        EXPECT_EQ(gameMap->GetCurrentWaypoint(), 4);
        EXPECT_EQ(gameMap->GetCurrentPage(), 0);
        state->OnExit();
        // Back from a day the map follows the last day played again.
        gameMap->SetMap("env1");
    }
}

// The demo's two regions with their tabs: the salon's days 1-3 and the spa's days 4-5.
class ZELMapTabsTest : public ZELMapTest {
protected:
    void SetUp() override
    {
        ZELMapTest::SetUp();
        WriteData(hst::HSTStageData::kFile, R"(Stages = {
    { Name = "S1", Index = 1 }, { Name = "S2", Index = 2 }, { Name = "S3", Index = 3 }, { Name = "S4", Index = 4 },
    { Name = "S5", Index = 5 },
})");
        WriteData(hst::HSTMapRegionData::kFile, R"(MapRegions = {
    { Name = "salon", RegionID = 1, MapFile = "level/map_salon.lua", FirstLevelID = 1, LastLevelID = 3 },
    { Name = "spa", RegionID = 2, MapFile = "level/map_spa.lua", FirstLevelID = 4, LastLevelID = 5 },
})");
        WriteData("level/map_salon.lua", R"(BG = { Info = { Min = { 0, 0 }, Max = { 11, 1 }, Width = 11, Height = 1 } }
Waypoints = { { Pos = { 0.2, 0.5 }, ID = 1 }, { Pos = { 0.4, 0.5 }, ID = 2 }, { Pos = { 0.6, 0.5 }, ID = 3 } })");
        WriteData("level/map_spa.lua", R"(BG = { Info = { Min = { 0, 0 }, Max = { 11, 1 }, Width = 11, Height = 1 } }
Waypoints = { { Pos = { 0.3, 0.6 }, ID = 4 }, { Pos = { 0.5, 0.6 }, ID = 5 } })");
        WritePanel("map", R"(Panel = { Name = "map", Pos = { 0, 0 }, Size = { 1, 1 }, ClickThru = true, Children = {
  { Name = "tab1", Pos = { 0.0, 0.0 }, Size = { 0.15, 0.06 }, ClickThru = true, Children = {
    { Name = "tab_env1", Pos = { 0, 0 }, Size = { 0.15, 0.06 } },
    { Name = "tab_env1_selected", Pos = { 0, 0 }, Size = { 0.15, 0.06 }, ClickThru = true } } },
  { Name = "tab2", Pos = { 0.2, 0.0 }, Size = { 0.15, 0.06 }, ClickThru = true, Children = {
    { Name = "tab_env2", Pos = { 0, 0 }, Size = { 0.15, 0.06 } },
    { Name = "tab_env2_selected", Pos = { 0, 0 }, Size = { 0.15, 0.06 }, ClickThru = true } } },
  { Name = "btn_menu", Pos = { 0.9, 0.9 }, Size = { 0.05, 0.05 } },
  { Name = "btn_trophy", Pos = { 0.8, 0.9 }, Size = { 0.05, 0.05 } },
  { Name = "btn_metagame", Pos = { 0.7, 0.9 }, Size = { 0.05, 0.05 } },
} })");
        hst::HSTStageData::Instance().Load();
        hst::HSTMapRegionData::Instance().Load();
        // The player has reached the spa's first day.
        Profile().SetHighestStageUnlocked(4);
        Profile().SetLastVisitedLevel("S4");
    }

    // Registers a map state and the screens it leads to, and enters it.
    ZELMapState* NewState()
    {
        gfx::SetScreenSize(1366, 768);
        auto* state = new ZELMapState;
        EXPECT_EQ(Flow().AddTransitionState("map", state), state);
        for (const char* name : {"menu", "game", "metagame", "achievements"}) {
            others[name] = new EnteredState;
            Flow().AddTransitionState(name, others[name]);
        }
        EXPECT_TRUE(state->OnEnter());
        Frames(*state);
        return state;
    }
    static void Frames(ZELMapState& state)
    {
        for (int i = 0; i < 90; ++i) state.Update(1.0f / 30.0f);
    }

    // The region shown is the one named, its tab alone is marked and the other tab takes clicks,
    // and the avatar stands on the day given, a node of that map.
    static void ExpectAgree(ZELMapState& state, const std::string& region, int32_t day)
    {
        const ZELMap* map = state.GetGameMap();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->GetRegion(), nullptr);
        EXPECT_EQ(map->GetRegion()->Name.GetName(), region);
        const int32_t shown = region == "salon" ? 1 : 2;
        for (int32_t tab = 1; tab <= 2; ++tab) {
            const std::string plain = "tab_env" + std::to_string(tab);
            EXPECT_EQ(Widget("map", plain + "_selected")->IsVisible(), tab == shown) << plain;
            EXPECT_EQ(Widget("map", plain)->IsVisible(), tab != shown) << plain;
        }
        EXPECT_EQ(map->GetCurrentWaypoint(), day);
        EXPECT_EQ(map->GetTargetWaypoint(), day);
        const hst::HSTMapWaypoint* node = map->FindWaypoint(day);
        ASSERT_NE(node, nullptr) << "the avatar's day is on the map shown";
        EXPECT_FLOAT_EQ(map->GetAvatarPosition().x, node->GetPosition().x);
        EXPECT_FLOAT_EQ(map->GetAvatarPosition().y, node->GetPosition().y);
    }
};

// The tab picked, the map shown and the avatar agree after every way back to the map: back
// from her room or the trophies the player finds the salon she picked, back from the menu, a
// day or a restart the day she is at; either way the other tab still switches the map.
TEST_F(ZELMapTabsTest, AfterEveryWayBackTheTabTheMapAndTheAvatarAgree)
{
    struct Case {
        const char* way;
        const char* region;
        int32_t day;
    };
    for (const Case& c : {Case{"btn_metagame", "salon", 3}, Case{"btn_trophy", "salon", 3},
                          Case{"escape", "spa", 4}, Case{"day", "spa", 5}, Case{"restart", "spa", 4}}) {
        SCOPED_TRACE(c.way);
        Flow().Reset();
        Profile().SetHighestStageUnlocked(4);
        Profile().SetLastVisitedLevel("S4");
        ZELMapState* state = NewState();
        ExpectAgree(*state, "spa", 4);
        ASSERT_TRUE(Widget("map", "tab_env1")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
        Frames(*state);
        // Behind the player: the salon's last day, not its first.
        ExpectAgree(*state, "salon", 3);

        const std::string way = c.way;
        if (way == "btn_metagame" || way == "btn_trophy") {
            ASSERT_TRUE(Widget("map", c.way)->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
        } else if (way == "escape") {
            Key(*state, input::vk::Escape);
            ASSERT_EQ(others["menu"]->entered, 1);
        } else if (way == "day") {
            state->GoTo("game");
            ASSERT_EQ(others["game"]->entered, 1);
            // Day 4 won: day 5 opens and is the one the map leads to.
            Profile().SetHighestStageUnlocked(5);
            Profile().SetLastVisitedLevel("S5");
        }
        state->OnExit();
        if (way == "restart") {
            Flow().Reset();
            state = NewState();
        } else {
            ASSERT_TRUE(state->OnEnter());
            Frames(*state);
        }
        ExpectAgree(*state, c.region, c.day);

        const int32_t other = std::string(c.region) == "salon" ? 2 : 1;
        ASSERT_TRUE(Widget("map", "tab_env" + std::to_string(other))->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
        Frames(*state);
        ExpectAgree(*state, other == 1 ? "salon" : "spa", other == 1 ? 3 : 4);
        state->OnExit();
    }
}

TEST_F(ZELMapTest, StarsFollowTheBestScoreAndTheMedalOfTheRecordedRun)
{
    // Thresholds 10, 20, 30, 40, 50; medal 0 silver, 1 gold, 2 rainbow.
    struct Case {
        int32_t best, medal;
        bool challenge;
        int32_t stars;
        const char* image;
    };
    const Case cases[] = {
        {0, 1, false, -1, ""},
        {9, 0, false, 0, "node_star_empty"},
        {10, 0, false, 1, "node_star_silver1"},
        {20, 0, false, 2, "node_star_silver2"},
        {20, 1, false, 1, "node_star_gold1"},
        {20, 2, false, 0, "node_star_empty"},
        {30, 1, false, 2, "node_star_gold2"},
        {49, 2, false, 2, "node_star_rainbow2"},
        {50, 2, false, 3, "node_star_rainbow3"},
        {50, 0, false, 3, "node_star_silver3"},
        {50, 1, true, 1, "node_challenge_gold"},
        {20, 0, true, 1, "node_challenge_silver"},
        {20, 2, true, 0, "node_challenge_empty"},
    };
    const hst::HSTStageInfo& stage = *hst::HSTStageData::Instance().FindByIndex(1);
    for (const Case& c : cases) {
        const int32_t stars = ZELMapWaypointLevel::CountStars(stage, c.best, c.medal, c.challenge);
        EXPECT_EQ(stars, c.stars) << c.best << " medal " << c.medal;
        if (stars >= 0) {
            EXPECT_EQ(ZELMapWaypointLevel::StarImage(stars, c.medal, c.challenge), c.image) << c.best;
        }
    }
}

TEST_F(ZELMapTest, ANodeTakesItsMedalFromTheRecordAndGoldWhenTheRecordHasNone)
{
    struct Case {
        int32_t difficulty, medal;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 1}}) {
        Record("S1", 50, c.difficulty);
        MakeMap();
        EXPECT_EQ(Node(1).GetMedal(), c.medal) << c.difficulty;
        EXPECT_EQ(Node(1).GetStars(), 3);
    }
    // Never played: no stars and no star picture.
    EXPECT_EQ(Node(2).GetStars(), -1);
    EXPECT_TRUE(Node(2).GetStarImageName().empty());
}

TEST_F(ZELMapTest, IconsLabelsAndMarkersByTheStagesState)
{
    // Days up to 4 open; the challenges not yet.
    Profile().SetHighestStageUnlocked(4);
    Profile().SetCurrentStage("S2");
    Profile().SetLevelComplete("S1");
    Profile().SetLevelValue("S3", ZELMapWaypointLevel::kMouseFoundKey, 1);
    Record("C61", 50, 1);
    MakeMap();
    map->Tick(0.0f);
    struct Case {
        int32_t id;
        const char* icon;
        const char* label;
        const char* mouse;
        const char* event;
    };
    const Case cases[] = {
        {1, "node_completed", "1", "node_mouse_hole", ""},
        {2, "node_active", "2", "node_mouse_hole", "node_challenge_empty"},
        {3, "node_unlocked", "3", "node_mouse_found", ""},
        {13, "node_gray", "3", "node_mouse_hole", ""},
        {61, "node_gray", "", "", "node_challenge_empty"},
        {62, "node_gray", "", "", "node_challenge_empty"},
        {99, "node_unlocked", "", "", ""},
    };
    for (const Case& c : cases) {
        ZELMapWaypointLevel& node = Node(c.id);
        EXPECT_EQ(node.GetIconName(), c.icon) << c.id;
        EXPECT_EQ(node.GetLevelLabel(), c.label) << c.id;
        EXPECT_EQ(node.GetMouseMarker(), c.mouse) << c.id;
        EXPECT_EQ(node.GetEventMarker(), c.event) << c.id;
    }
    // A day opened since shows as open on the next tick; an open challenge as a challenge.
    Profile().SetHighestStageUnlocked(61);
    map->Tick(0.0f);
    EXPECT_EQ(Node(13).GetIconName(), "node_unlocked");
    EXPECT_EQ(Node(61).GetIconName(), "node_active_bonus");
    // A challenge shows one medal at most; its completion goes by its event's name.
    EXPECT_EQ(Node(61).GetStars(), 1);
    EXPECT_EQ(Node(61).GetChallengeName(), "rush");
    EXPECT_EQ(Node(62).GetChallengeName(), "C62_challenge");
    Profile().SetLevelComplete("rush");
    Profile().SetLevelComplete("C61");
    EXPECT_EQ(Node(61).GetEventMarker(), "node_challenge_completed");
    map->Tick(0.0f);
    EXPECT_EQ(Node(61).GetIconName(), "node_completed_bonus");
    EXPECT_EQ(Node(99).GetName(), "unknown");
}

// The avatar standing on a node covered its number: there the number shows over her head (her
// picture reaches some 50 px above the node's centre), and back in its place once she walks on;
// a node she is only passing keeps it where it is.
TEST_F(ZELMapTest, TheNumberOfTheNodeTheAvatarStandsOnShowsOverHerHead)
{
    MakeMap();
    const float plain = Node(1).GetLabelOffset();
    map->PlaceAvatar(2);
    EXPECT_TRUE(Node(2).IsUnderAvatar());
    EXPECT_FALSE(Node(1).IsUnderAvatar());
    EXPECT_FALSE(Node(3).IsUnderAvatar());
    EXPECT_EQ(Node(1).GetLabelOffset(), plain);
    EXPECT_LE(Node(2).GetLabelOffset(), -60.0f);
    EXPECT_LT(Node(2).GetLabelOffset(), plain);

    // Half-way to node 3 she stands on neither; there, node 3's number moves up instead.
    map->SetWaypoints(2, 3);
    map->Tick(ZELMap::kAvatarStep * 0.5f);
    map->Render();
    EXPECT_FALSE(Node(2).IsUnderAvatar());
    EXPECT_FALSE(Node(3).IsUnderAvatar());
    map->PlaceAvatar(3);
    EXPECT_EQ(Node(2).GetLabelOffset(), plain);
    EXPECT_TRUE(Node(3).IsUnderAvatar());
}

// A developer reload of the tables while the map is open deletes the stage and region records
// the map was built on: the nodes and the map read the new ones.
TEST_F(ZELMapTest, AReloadOfTheTablesWhileTheMapIsOpenShowsTheNewStages)
{
    Profile().SetHighestStageUnlocked(4);
    MakeMap();
    map->SetMap("env1");
    map->Tick(0.0f);
    map->Render();
    ASSERT_EQ(Node(2).GetName(), "S2");
    ASSERT_EQ(Node(2).GetEventMarker(), "node_challenge_empty");
    ASSERT_EQ(Node(99).GetName(), "unknown");

    // Day 2 renamed and without its event, a stage for node 99, the region's music changed.
    std::string stages = kMapStages;
    stages.replace(stages.find(R"({ Name = "S2", Index = 2, Event = "towels" })"),
                   std::string(R"({ Name = "S2", Index = 2, Event = "towels" })").size(),
                   R"({ Name = "S2 again", Index = 2 }, { Name = "S99", Index = 99 })");
    WriteData(hst::HSTStageData::kFile, stages);
    std::string regions = kMapRegions;
    regions.insert(regions.find("FirstBonusID"), "MapMusicTheme = \"map_reloaded\", ");
    WriteData(hst::HSTMapRegionData::kFile, regions);
    hst::HSTStageData::Instance().Load();
    hst::HSTMapRegionData::Instance().Load();

    map->Tick(0.0f);
    map->Render();
    EXPECT_EQ(Node(2).GetName(), "S2 again");
    EXPECT_EQ(Node(2).GetEventMarker(), "");
    EXPECT_EQ(Node(2).GetLevelLabel(), "2");
    EXPECT_EQ(Node(99).GetName(), "S99");
    ASSERT_NE(map->GetRegion(), nullptr);
    EXPECT_EQ(map->GetRegion()->MapMusicTheme, "map_reloaded");

    // The stage gone from the table: its node shows none.
    WriteData(hst::HSTStageData::kFile, kMapStages);
    hst::HSTStageData::Instance().Load();
    map->Tick(0.0f);
    map->Render();
    EXPECT_EQ(Node(99).GetName(), "unknown");
    EXPECT_EQ(Node(2).GetName(), "S2");
}

TEST_F(ZELMapTest, TheStarCountUpNeverShowsMoreStarsThanEarnedAndEndsOnThem)
{
    for (int32_t best : {10, 20, 50}) {
        Record("S1", best, 0);
        MakeMap();
        ZELMapWaypointLevel& node = Node(1);
        node.StartStarReveal();
        ASSERT_TRUE(node.IsStarAnimationRunning()) << best;
        const int32_t earned = node.GetStars();
        int32_t shownAt085 = -1;
        for (int32_t step = 0; step <= 1000; ++step) {
            const float p = static_cast<float>(step) / 1000.0f;
            const std::string image = node.GetStarFrame(p).image;
            const int32_t shown = image == "node_star_empty" ? 0 : image.back() - '0';
            EXPECT_LE(shown, earned) << best << " at " << p;
            if (p < 0.85f) shownAt085 = shown;
        }
        EXPECT_EQ(shownAt085, earned) << best;
        // The size swells to 2.4 and comes back to 1 as the row lands.
        EXPECT_NEAR(node.GetStarFrame(0.1f).sizeFactor, 2.4f, 1e-4f);
        EXPECT_NEAR(node.GetStarFrame(1.0f).sizeFactor, 1.0f, 1e-4f);
        EXPECT_NEAR(node.GetStarFrame(1.0f).lift, 0.0f, 1e-4f);
        // 2.5 seconds later the row stands still.
        for (int i = 0; i < 26; ++i) node.Tick(0.1f);
        EXPECT_FALSE(node.IsStarAnimationRunning());
    }
    // Nothing to count on a node without stars or on a challenge.
    Record("C61", 50, 1);
    MakeMap();
    Node(2).StartStarReveal();
    Node(61).StartStarReveal();
    EXPECT_FALSE(Node(2).IsStarAnimationRunning());
    EXPECT_FALSE(Node(61).IsStarAnimationRunning());
}

// After the last day the avatar stays on the node just won: its stars count up in their row
// below the node instead of rising over her face; on a node she left they rise as before.
TEST_F(ZELMapTest, TheStarCountUpStaysBelowTheAvatarStandingOnItsNode)
{
    Record("S1", 50, 1);
    MakeMap();
    ZELMapWaypointLevel& node = Node(1);
    node.StartStarReveal();
    ASSERT_TRUE(node.IsStarAnimationRunning());
    map->PlaceAvatar(2);
    EXPECT_NEAR(node.GetStarFrame(0.5f).lift, 0.15f, 1e-4f) << "she stands elsewhere";
    map->PlaceAvatar(1);
    for (float p : {0.05f, 0.1f, 0.5f, 0.87f, 0.95f}) {
        const ZELMapWaypointLevel::StarFrame frame = node.GetStarFrame(p);
        EXPECT_EQ(frame.lift, 0.0f) << p;
        EXPECT_GE(frame.sizeFactor, 1.0f) << "the row still swells";
    }
}

// A part that runs until it is stopped.
class LastingPart : public vfx::SFXType {
public:
    using SFXType::SFXType;
    void Update(float) override {}
    void Render(const math::Vec2&, float) override {}
};

// The effects are drawn on the screen: the padlock breaks on the node as the scrolled and
// zoomed map shows it, not at the node's place on the map.
TEST_F(ZELMapTest, TheNewStagesPadlockBreaksOnTheNodeWhereverTheMapIsScrolled)
{
    vfx::VFXSystemFactory::Instance().Register("T_LASTING", [](vfx::VFXSystemInfo* info, float scale) -> vfx::SFXType* {
        return new LastingPart(info, scale);
    });
    WriteData(vfx::VFXSystemData::kFileName, R"(SpecialFX = { { Name = "fx_padlock", Type = "T_LASTING" } })");
    vfx::VFXSystemData::Instance().LoadData();
    vfx::VFXSystem& effects = vfx::VFXSystem::Instance();
    effects.Reset();
    MakeMap();
    ZELMapWaypointLevel& node = Node(61);
    node.StartUnlockBlink();
    ASSERT_TRUE(node.IsPadlockRunning());
    const math::Vec2 scroll(1.0f, 0.1f);
    const float zoom = 0.5f;
    node.RenderOverlay(scroll, zoom);
    ASSERT_EQ(effects.GetActiveCount(), 1u);
    const vfx::SFXType& part = *effects.GetActive(0);
    EXPECT_NEAR(part.GetPosition().x, (1.5f - 1.0f) * zoom, 1e-5f);
    EXPECT_NEAR(part.GetPosition().y, (0.3f - 0.1f) * zoom + ZELMapWaypointLevel::kPadlockDrop, 1e-5f);
    EXPECT_FLOAT_EQ(part.GetScale(), zoom);
    // Started once; it ends with its part.
    node.RenderOverlay(scroll, zoom);
    EXPECT_EQ(effects.GetActiveCount(), 1u);
    effects.Reset();
    node.RenderOverlay(scroll, zoom);
    EXPECT_FALSE(node.IsPadlockRunning());

    // The demo's effects again for the tests after.
    const std::string root = vfs::VFS::GetInstance().GetDataRoot();
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    vfx::VFXSystemData::Instance().LoadData();
    vfs::VFS::GetInstance().SetDataRoot(root);
}

TEST_F(ZELMapTest, APlayedStageStillOpensTheStartPopup)
{
    Record("S1", 30, 1);
    MakeMap();
    map->SetWaypoints(1, 1);
    map->OnArrive();
    Popups().Update(0.1f);
    ASSERT_NE(map->GetStartLevelPopup(), nullptr);
    EXPECT_TRUE(map->GetStartLevelPopup()->IsOpen());
}

TEST_F(ZELMapTest, MiceFoundCountsEveryStageWhoseMouseWasFound)
{
    EXPECT_EQ(ZELMapState::CountMiceFound(), 0);
    Profile().SetLevelValue("S1", ZELMapWaypointLevel::kMouseFoundKey, 1);
    Profile().SetLevelValue("S13", ZELMapWaypointLevel::kMouseFoundKey, 2);
    Profile().SetLevelValue("S3", ZELMapWaypointLevel::kMouseFoundKey, 0);
    EXPECT_EQ(ZELMapState::CountMiceFound(), 2);
}

TEST_F(ZELMapTest, TheFadeFollowsThePopupOnTopOfTheMapAndTheExitLetsGoOfTheScreen)
{
    ZELMapState& state = EnterState(false);
    ZELFadePanelManager& fade = ZELFadePanelManager::Get();
    gameflow::UIPopup* popup = Popups().ShowPopup("start_level", 0, 0, true, false);
    ASSERT_NE(popup, nullptr);
    Popups().Update(0.0f);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(state.Update(1.0f / 30.0f));
    EXPECT_TRUE(fade.IsShown());
    ASSERT_NE(fade.GetFadeWidget(), nullptr);
    EXPECT_TRUE(fade.GetFadeWidget()->IsVisible());
    ui::UIManager& ui = ui::UIManager::Instance();
    EXPECT_EQ(ui.GetPanelIndex(fade.GetFadeWidget()) + 1, ui.GetPanelIndex(ui.FindPanel("start_level")));
    // A transition's frames go on fading in.
    const float alpha = fade.GetFadeAlpha();
    EXPECT_GT(alpha, 0.0f);
    EXPECT_TRUE(state.TransitionUpdate(1.0f / 30.0f));
    EXPECT_GT(fade.GetFadeAlpha(), alpha);

    // Closed, the fade goes out and its widget hides.
    popup->HideImmediately();
    Popups().Update(0.0f);
    for (int i = 0; i < 30; ++i) state.Update(1.0f / 30.0f);
    EXPECT_FALSE(fade.IsShown());
    EXPECT_FALSE(fade.GetFadeWidget()->IsVisible());

    g_mapReleased.clear();
    ZELUtil::SetReleaseObserver(&RecordMapRelease);
    state.OnExit();
    EXPECT_EQ(g_mapReleased, std::vector<uint32_t>{ZELUtil::kReleaseOnExit});
    EXPECT_EQ(ZELUtil::kReleaseOnExit, 0xF1Fu);
}

// Stages in no order, more than one column holds: the list sorts them by Index and starts a
// new column once a column is full.
constexpr const char* kManyStages = R"(Stages = {
    { Name = "S12", Index = 12 }, { Name = "S1", Index = 1 }, { Name = "S3", Index = 3 }, { Name = "S2", Index = 2 },
    { Name = "S4", Index = 4 }, { Name = "S5", Index = 5 }, { Name = "S6", Index = 6 }, { Name = "S7", Index = 7 },
    { Name = "S8", Index = 8 }, { Name = "S9", Index = 9 }, { Name = "S10", Index = 10 }, { Name = "S11", Index = 11 },
})";

TEST_F(ZELMapTest, TheDeveloperStageListListsEveryStageInColumnsAndStartsThePickedOne)
{
    WriteData(hst::HSTStageData::kFile, kManyStages);
    hst::HSTStageData::Instance().Load();
    Profile().SetCurrentStage("S3");
    ZELMapState& state = EnterState(true);
    ui::UIWidget* panel = state.GetCheatPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), ZELMapState::kCheatPanel);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(state.IsCheatListShown());
    struct Case {
        int32_t index;
        float x, y;
    };
    // Ten to a column (0.02 .. 0.56), then the next column.
    for (const Case& c : {Case{1, 0.012f, 0.02f}, Case{2, 0.012f, 0.08f}, Case{10, 0.012f, 0.56f},
                          Case{11, 0.124f, 0.02f}, Case{12, 0.124f, 0.08f}}) {
        ui::UIWidget* button = panel->FindChildFormat("level_%i", c.index);
        ASSERT_NE(button, nullptr) << c.index;
        EXPECT_NEAR(button->GetPosition(false, false).x, c.x, 1e-5f) << c.index;
        EXPECT_NEAR(button->GetPosition(false, false).y, c.y, 1e-5f) << c.index;
        EXPECT_EQ(button->GetText(), ZELUtil::FormatLevelNumber(c.index, false)) << c.index;
    }
    // The profile's current stage stands out.
    EXPECT_EQ(panel->FindChild("level_3")->GetColor(), ZELMapState::kCurrentStageTint);
    EXPECT_NE(panel->FindChild("level_2")->GetColor(), ZELMapState::kCurrentStageTint);

    // "D" opens it on top; while it is up Escape only closes it.
    Key(state, ZELMapState::kCheatToggleKey);
    EXPECT_TRUE(state.IsCheatListShown());
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(ui::UIManager::Instance().GetTopPanel(true), panel);
    Key(state, input::vk::Escape);
    EXPECT_FALSE(state.IsCheatListShown());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(others["menu"]->entered, 0);
    // A long press opens it too; Cancel closes it.
    input::GestureEvent press;
    press.code = 0;
    press.time = util::Timer::GetTime() - ZELMapState::kCheatLongPress - 0.5f;
    state.OnMouseLongPress(press, input::MouseState{});
    EXPECT_TRUE(state.IsCheatListShown());
    ASSERT_TRUE(panel->FindChild(ZELMapState::kCheatCancel)->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_FALSE(state.IsCheatListShown());

    // A stage's button makes it current and starts the game.
    Key(state, ZELMapState::kCheatToggleKey);
    ASSERT_TRUE(panel->FindChild("level_11")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE));
    EXPECT_EQ(Profile().GetCurrentStage(), "S11");
    EXPECT_EQ(others["game"]->entered, 1);
}

TEST_F(ZELMapTest, WithoutCheatsThereIsNoStageListAndItsKeysDoNothing)
{
    ZELMapState& state = EnterState(false);
    EXPECT_EQ(state.GetCheatPanel(), nullptr);
    EXPECT_EQ(ui::UIManager::Instance().FindPanel(ZELMapState::kCheatPanel), nullptr);
    Key(state, ZELMapState::kCheatToggleKey);
    input::GestureEvent press;
    press.time = util::Timer::GetTime() - 10.0f;
    state.OnMouseLongPress(press, input::MouseState{});
    EXPECT_FALSE(state.IsCheatListShown());
    // The list goes with the screen.
    state.SetCheats(true);
    state.OnExit();
    ASSERT_TRUE(state.OnEnter());
    ASSERT_NE(state.GetCheatPanel(), nullptr);
    state.OnExit();
    EXPECT_EQ(ui::UIManager::Instance().FindPanel(ZELMapState::kCheatPanel), nullptr);
}

} // namespace
