// The salon's level on a small data root: the mode sequence it builds for a stage, the last
// stage's music, the developer keys, and the camera fades around its cutscenes, seen through a
// HUD whose panel can be made wide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/scripthelper.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_game_ui.h"
#include "game/rules/zel_level.h"
#include "graphics/draw2d.h"
#include "hst/level/hst_controller.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/level/hst_level_mode.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_screen_fixture.h"

namespace {

// A HUD whose panel's shape the test decides.
class ShapedHud : public ZELGameUI {
public:
    using ZELGameUI::ZELGameUI;
    bool HasWideHudPanel() const override { return wide; }
    static inline bool wide = false;
};

// The shop and the progress screen are stood in for by plain modes of their names.
class LevelTestConfig : public ZELConfig {
public:
    hst::HSTGameUI* CreateGameUI(hst::HSTLevel* level) override { return new ShapedHud(level); }
    hst::HSTLevelMode* CreateUpgradeSelectMode(hst::HSTLevel* level) override
    {
        return new hst::HSTLevelMode(level, "upgradeselect");
    }
    hst::HSTLevelMode* CreateUpgradeProgressMode(hst::HSTLevel* level) override
    {
        return new hst::HSTLevelMode(level, "upgrade_progress");
    }
};

// Enough of an application to answer whether developer cheats are on.
class CheatsApp : public GameApp {
public:
    explicit CheatsApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    bool AreCheatsEnabled() override { return true; }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "zel_level_test.rms"; }
    void MountArchives() override {}
};

constexpr const char* kLevelText = R"(HST = { Config = { Width = 12, Height = 8, BG = "" }, Tiles = {}, Objs = {} })";
constexpr const char* kWaypoints = R"(HST = { basic = { { x = 1, y = 1 } }, exits = { { x = 0, y = 6 } } })";

// The HUD's side panel a quarter of the screen wide, with its six item slots.
constexpr const char* kHudPanel = R"(Panel = { Name = "gamescreen", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "panel", Pos = { 0, 0 }, Size = { 0.25, 1 }, Children = {
    { Name = "slot1_bg" }, { Name = "slot1" }, { Name = "slot2_bg" }, { Name = "slot2" },
    { Name = "slot3_bg" }, { Name = "slot3" }, { Name = "slot4_bg" }, { Name = "slot4" },
    { Name = "slot5_bg" }, { Name = "slot5" }, { Name = "slot6_bg" }, { Name = "slot6" },
  } },
} })";

class ZELLevelTest : public hsttest::HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // The application's configuration stays for the tests that run after.
        previousConfig = &hst::HSTConfig::Instance();
        hst::HSTConfig::SetInstance(&config);
        ShapedHud::wide = false;
        WriteData("levels/salon.lua", kLevelText);
        WriteData("levels/salon_wp.lua", kWaypoints);
        std::string stages = "Stages = {\n";
        for (const auto& [name, index] : std::vector<std::pair<std::string, int>>{
                 {"one", 1}, {"two", 2}, {"fifty_nine", 59}, {"sixty", 60}, {"challenge", 61}}) {
            stages += "  { Name = \"" + name + "\", Index = " + std::to_string(index) +
                      ", LevelFile = \"levels/salon.lua\", WaypointsFile = \"levels/salon_wp.lua\", NoSpawn = 1 },\n";
        }
        WriteData(hst::HSTStageData::kFile, stages + "}");
        hst::HSTStageData::Instance().Load();
        // The cutscenes named by the triggers do not exist: only whether a trigger counts matters.
        WriteData(hst::HSTCutsceneTriggerData::kFile, R"(CutsceneTriggers = {
  { Name = "a", Level = "one", Logic = "EndPropMenuMode", TriggerCutscene = "none" },
  { Name = "b", Level = "one", Logic = "LevelEnd", TriggerCutscene = "none" },
  { Name = "c", Level = "two", Logic = "LevelStart", TriggerCutscene = "none" },
})");
        hst::HSTCutsceneTriggerData::Instance().Load();
        WritePanel("gamescreen", kHudPanel);
        salon = std::make_unique<ZELLevel>();
    }
    void TearDown() override
    {
        salon.reset();
        app.reset();
        hst::HSTConfig::SetInstance(previousConfig);
        HSTScreenTest::TearDown();
    }

    std::vector<std::string> ModeNames() const
    {
        std::vector<std::string> names;
        for (const auto& mode : salon->GetModes()) names.push_back(mode->GetName());
        return names;
    }
    ui::UIWidget* HudPanel() const { return Widget("gamescreen", "panel"); }

    LevelTestConfig config;
    hst::HSTConfig* previousConfig = nullptr;
    std::unique_ptr<ZELLevel> salon;
    std::unique_ptr<CheatsApp> app;
};

TEST_F(ZELLevelTest, TheShopJoinsTheModesFromTheSecondStageOn)
{
    const std::vector<std::string> first = {"cutscene_exclusive", "cs_zoom", "cs_zoom", "cutscene_exclusive",
                                            "cs_zoom", "play", "cs_zoom", "cutscene_exclusive",
                                            "cs_zoom", "upgrade_progress", "endui"};
    std::vector<std::string> later = first;
    later.insert(later.begin() + 2, "upgradeselect");
    struct Case {
        const char* stage;
        std::vector<std::string> modes;
    };
    for (const Case& c : {Case{"one", first}, Case{"two", later}, Case{"challenge", later}}) {
        SCOPED_TRACE(c.stage);
        ASSERT_TRUE(salon->SetStage(c.stage));
        EXPECT_EQ(ModeNames(), c.modes);
    }

    // Each fade knows which side of which cutscene it stands on.
    struct Fade {
        bool backToPlay;
        bool levelEnd;
        const char* trigger;
    };
    const Fade fades[] = {{true, false, "LevelStart"},      {false, false, "EndPropMenuMode"},
                          {true, false, "EndPropMenuMode"}, {false, true, "LevelEnd"},
                          {true, true, "LevelEnd"}};
    size_t n = 0;
    for (const auto& mode : salon->GetModes()) {
        const auto* fade = dynamic_cast<const ZELCutsceneFadeMode*>(mode.get());
        if (!fade) continue;
        ASSERT_LT(n, std::size(fades));
        EXPECT_EQ(fade->IsBackToPlay(), fades[n].backToPlay) << n;
        EXPECT_EQ(fade->IsLevelEnd(), fades[n].levelEnd) << n;
        EXPECT_EQ(fade->GetTrigger(), fades[n].trigger) << n;
        ++n;
    }
    EXPECT_EQ(n, std::size(fades));
}

TEST_F(ZELLevelTest, TheSixtiethStagePlaysTheChapterTheme)
{
    for (const char* stage : {"fifty_nine", "sixty", "challenge", "sixty"}) {
        SCOPED_TRACE(stage);
        ASSERT_TRUE(salon->SetStage(stage));
        EXPECT_EQ(salon->GetRegionMusicTheme(), std::string(stage) == "sixty" ? "theme_ingame_chapter01" : "");
    }
    EXPECT_FALSE(salon->SetStage("missing"));
}

TEST_F(ZELLevelTest, ALevelLoadRunsItsScriptsUnderOneTimeBudget)
{
    // With nothing left of the budget, the level's first script is not run and the load fails.
    script::ScriptHelper::SetLoadTimeLimit(0.0);
    testsupport::LogCapture::Clear();
    EXPECT_FALSE(salon->SetStage("one"));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Script time budget of the level one spent"))
        << testsupport::LogCapture::Text();
    // The load's budget ends with it: the next load has one of its own.
    script::ScriptHelper::SetLoadTimeLimit(script::ScriptHelper::kDefaultLoadTimeLimit);
    EXPECT_TRUE(salon->SetStage("one"));
}

TEST_F(ZELLevelTest, TheUsesCheatWorksOnlyWithCheatsOnAndInPlay)
{
    // A level without modes counts as in play; the pointer rests on the prop.
    hst::HSTProp* oven = hsttest::AddTestProp(*salon, "seat_up", 5, 5);
    ASSERT_NE(oven, nullptr);
    math::Vec2 onOven;
    bool found = false;
    for (float y = 0.0f; y < 1.0f && !found; y += 0.005f) {
        for (float x = 0.0f; x < 1.0f && !found; x += 0.005f) {
            found = salon->GetObjectAt({x, y}) == oven;
            if (found) onOven = {x, y};
        }
    }
    ASSERT_TRUE(found) << "the prop takes the pointer nowhere";

    salon->OnKeyDown(ZELLevel::kKeyCheatUses, onOven);
    EXPECT_TRUE(salon->GetPropUses().empty()) << "no cheats, no uses";

    app = std::make_unique<CheatsApp>(dir.File("cheats.log"));
    salon->OnKeyDown(ZELLevel::kKeyCheatUses, onOven);
    salon->OnKeyDown(ZELLevel::kKeyCheatUses, onOven);
    ASSERT_EQ(salon->GetPropUses().count(oven), 1u);
    EXPECT_EQ(salon->GetPropUses().at(oven), 2 * ZELLevel::kCheatUses);
    EXPECT_EQ(salon->AddPropUse(oven), 2 * ZELLevel::kCheatUses + 1);

    // Outside play the key does nothing.
    ASSERT_TRUE(salon->SetStage("one"));
    EXPECT_TRUE(salon->GetPropUses().empty()) << "a new stage starts its counts afresh";
}

// Each fade is entered alone on stage "one", whose triggers are "EndPropMenuMode" and "LevelEnd".
TEST_F(ZELLevelTest, FadesAreSkippedByAWidePanelAMissingTriggerOrAMissedGoal)
{
    struct Case {
        const char* what;
        bool wide;
        const char* trigger;
        int32_t goal;
        bool skipped;
    };
    const Case cases[] = {
        {"plain", false, "EndPropMenuMode", 0, false},
        {"wide HUD", true, "EndPropMenuMode", 0, true},
        {"no trigger", false, "LevelStart", 0, true},
        {"goal reached", false, "LevelEnd", 0, false},
        {"goal missed", false, "LevelEnd", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapedHud::wide = c.wide;
        ASSERT_TRUE(salon->SetStage("one"));
        salon->SetGoal(salon->GetDifficulty(), c.goal);
        salon->SetCameraOverride(0.0f, 0.0f, 1.0f, true);
        ZELCutsceneFadeMode fade(salon.get(), false, std::string(c.trigger) == "LevelEnd", c.trigger);
        fade.Enter();
        EXPECT_EQ(fade.IsDone(), c.skipped);
        if (c.skipped) {
            EXPECT_FALSE(salon->GetCameraOverride().on);
            EXPECT_EQ(fade.GetSlidingPanel(), nullptr);
            // A skipped fade moves nothing and darkens nothing.
            float dt = 0.5f;
            fade.Tick(dt);
            graphics->ClearCalls();
            fade.RenderOverlay({0.0f, 0.0f}, 1.0f);
            EXPECT_TRUE(graphics->GetCalls().empty());
        } else {
            EXPECT_EQ(fade.GetSlidingPanel(), HudPanel());
        }
    }
}

TEST_F(ZELLevelTest, TheFadeBeforeACutsceneSlidesThePanelOutAndZoomsToTheCutscenesCamera)
{
    ASSERT_TRUE(salon->SetStage("one"));
    salon->Render({0.1f, 0.2f}, 1.0f);
    ZELCutsceneFadeMode out(salon.get(), false, false, "EndPropMenuMode");
    out.Enter();
    ASSERT_FALSE(out.IsDone());
    ui::UIWidget* panel = HudPanel();
    ASSERT_EQ(out.GetSlidingPanel(), panel);
    EXPECT_FLOAT_EQ(out.GetZoomEnd(), 1366.0f / 2048.0f);

    float half = 0.5f;
    out.Tick(half);
    // Out of the way by 90 % of the progress; the camera by all of it.
    EXPECT_NEAR(panel->GetRelativeScreenPos().x, -0.25f * 0.9f * 0.5f, 1e-5f);
    const hst::HSTLevel::CameraOverride& camera = salon->GetCameraOverride();
    EXPECT_TRUE(camera.on);
    EXPECT_NEAR(camera.x, 0.05f, 1e-5f);
    EXPECT_NEAR(camera.y, 0.2f, 1e-5f);
    EXPECT_NEAR(camera.scale, 1.0f + (1366.0f / 2048.0f - 1.0f) * 0.5f, 1e-5f);
    // The picture darkens with the progress.
    graphics->ClearCalls();
    out.RenderOverlay({0.0f, 0.0f}, 1.0f);
    EXPECT_FALSE(graphics->GetCalls().empty());

    // A frame longer than the rest ends it: the cutscene's camera stays on, the HUD goes.
    float longFrame = 1.5f;
    out.Tick(longFrame);
    EXPECT_TRUE(out.IsDone());
    EXPECT_TRUE(salon->GetCameraOverride().on);
    EXPECT_FLOAT_EQ(salon->GetCameraOverride().scale, 1366.0f / 2048.0f);
    EXPECT_FLOAT_EQ(salon->GetCameraOverride().x, 0.0f);
    EXPECT_FALSE(salon->GetGameUI()->IsVisible());
}

TEST_F(ZELLevelTest, GivenItsDaysViewTheSalonKeepsItForTheFadeBeforeACutscene)
{
    ASSERT_TRUE(salon->SetStage("one"));
    // The game state gives the fitted view; the fade only slides the panel out.
    salon->SetView({-0.15f, -0.2f}, 0.8f);
    salon->Render({-0.15f, -0.2f}, 0.8f);
    ZELCutsceneFadeMode out(salon.get(), false, false, "EndPropMenuMode");
    out.Enter();
    ASSERT_FALSE(out.IsDone());
    EXPECT_FLOAT_EQ(out.GetZoomEnd(), 0.8f);
    for (float dt : {0.5f, 1.5f}) {
        SCOPED_TRACE(dt);
        out.Tick(dt);
        const hst::HSTLevel::CameraOverride& camera = salon->GetCameraOverride();
        EXPECT_TRUE(camera.on);
        EXPECT_FLOAT_EQ(camera.x, -0.15f);
        EXPECT_FLOAT_EQ(camera.y, -0.2f);
        EXPECT_FLOAT_EQ(camera.scale, 0.8f);
    }
    EXPECT_TRUE(out.IsDone());
    // A camera standing at the day's view follows a new one, as when the salon is fitted after
    // the stage's first cutscene began.
    salon->SetView({-0.1f, -0.3f}, 0.7f);
    EXPECT_FLOAT_EQ(salon->GetCameraOverride().x, -0.1f);
    EXPECT_FLOAT_EQ(salon->GetCameraOverride().y, -0.3f);
    EXPECT_FLOAT_EQ(salon->GetCameraOverride().scale, 0.7f);
    // One that stands elsewhere stays.
    salon->SetCameraOverride(0.0f, 0.0f, 0.5f, true);
    salon->SetView({-0.2f, -0.3f}, 0.75f);
    EXPECT_FLOAT_EQ(salon->GetCameraOverride().scale, 0.5f);
}

TEST_F(ZELLevelTest, TheFadeBackToPlayBringsThePanelInBy77PercentAndHandsTheCameraBack)
{
    ASSERT_TRUE(salon->SetStage("one"));
    salon->Render({0.1f, 0.2f}, 1.0f);
    // Where the cutscene left the camera.
    salon->SetCameraOverride(0.0f, 0.2f, 0.5f, true);
    salon->Render({0.1f, 0.2f}, 1.0f);
    ZELCutsceneFadeMode back(salon.get(), true, false, "EndPropMenuMode");
    back.Enter();
    ASSERT_FALSE(back.IsDone());
    ui::UIWidget* panel = HudPanel();
    float step = 0.76f;
    back.Tick(step);
    EXPECT_NEAR(panel->GetRelativeScreenPos().x, -0.25f + 0.25f * 1.3f * 0.76f, 1e-5f);
    step = 0.01f;
    back.Tick(step);
    EXPECT_FLOAT_EQ(panel->GetRelativeScreenPos().x, 0.0f);
    EXPECT_NEAR(salon->GetCameraOverride().scale, 0.5f + 0.5f * 0.77f, 1e-5f);
    // The fade back to play draws no black.
    graphics->ClearCalls();
    back.RenderOverlay({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(graphics->GetCalls().empty());

    step = 0.5f;
    back.Tick(step);
    EXPECT_TRUE(back.IsDone());
    EXPECT_FALSE(salon->GetCameraOverride().on);
    EXPECT_TRUE(salon->GetGameUI()->IsVisible());
}

TEST_F(ZELLevelTest, TheHudShowsAsManyItemSlotsAsTheInventoryHas)
{
    ASSERT_TRUE(salon->SetStage("one"));
    for (int32_t capacity : {4, 6, 0}) {
        SCOPED_TRACE(capacity);
        salon->GetController()->SetInventoryCapacity(capacity);
        static_cast<ZELGameUI*>(salon->GetGameUI())->UpdateItemSlots();
        for (int32_t n = 1; n <= 6; ++n) {
            for (const std::string& name : {"slot" + std::to_string(n), "slot" + std::to_string(n) + "_bg"}) {
                EXPECT_EQ(Shown("gamescreen", name), n <= capacity) << name;
            }
        }
    }
    EXPECT_EQ(salon->GetGameUI()->GetLevelTitle(), "1-1");
}

} // namespace
