// In-level cutscenes on the script fixture's level: the manager's triggers and camera, and the
// player's lines, fades, branches, clicks and skipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../interface/hst_text_fixture.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_cutscene.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst_script_fixture.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hsttest {
namespace {

constexpr const char* kCutsceneStoryPanel = R"(Panel = {
    Name = "story",
    Children = {
        { Name = "bg", Pos = { 0.0, 0.7 }, Size = { 1.0, 0.3 } },
        { Name = "btn_skip", Pos = { 0.85, 0.9 }, Size = { 0.1, 0.05 } },
        { Name = "btn_continue", Pos = { 0.7, 0.9 }, Size = { 0.1, 0.05 } },
    },
})";

// Groups that come whatever the level holds, so that a spawn shows as a group.
class CutsceneReadyGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    bool Init(const std::string&, const std::string&) override
    {
        GetLevel()->GetController()->CountGroupEntered();
        return true;
    }
};

class CutsceneSpawnConfig : public hst::HSTConfig {
public:
    hst::HSTCustomerGroup* CreateCustomerGroup(hst::HSTLevel* level) override { return new CutsceneReadyGroup(level); }
};

class CutsceneWideHud : public hst::HSTGameUI {
public:
    using HSTGameUI::HSTGameUI;
    bool HasWideHudPanel() const override { return true; }
};

class HSTCutsceneTest : public HSTScriptTest {
public:
    // The cutscene "talk" started, with its story panel up and the panel's Continue button.
    void StartTalk(ui::UIWidget*& panel, ui::UIWidget*& next)
    {
        ASSERT_TRUE(Start("talk"));
        gameflow::UIPopupManager::Instance().Update(0.0f);
        panel = Player()->GetStoryPanel();
        ASSERT_NE(panel, nullptr);
        next = panel->FindChild("btn_continue");
        ASSERT_NE(next, nullptr);
    }
    void SetUp() override
    {
        ui::UIManager::Instance().ResetForTests();
        gameflow::UIPopupManager::Instance().ResetForTests();
        hst::HSTCutscene::ResetClickTimeForTests();
        WriteData("ui/story.ui", kCutsceneStoryPanel);
        // The scene a scene change shows has a Bob of its own; the level's Bob waits aside.
        WriteData("levels/other.lua", R"(HST = { Objs = { { Type = "ACTOR", Data = "Bob" } } })");
        WriteData("levels/other_wp.lua", "HST = {}");
        WriteData(hst::HSTCutsceneTriggerData::kFile, "CutsceneTriggers = {}");
        HSTScriptTest::SetUp();
        // Bob's questions show their answers in a window of the "dialog" style.
        WriteData(hst::HSTDialogStyleData::kFile, R"(DialogStyles = { { Name = "dialog" } })");
        hst::HSTDialogStyleData::Instance().Load();
        HSTTextUseFakeFonts();
        FontManager::GetInstance().AddFreetypeFont("mediumfont4", "fake", 10, 20, false, false, 400, 0, 0);
    }
    void TearDown() override
    {
        FontManager::GetInstance().ResetForTests();
        level.reset();
        gameflow::UIPopupManager::Instance().ResetForTests();
        ui::UIManager::Instance().ResetForTests();
        HSTScriptTest::TearDown();
    }

    // The level gets a manager before its stage, as a level set up for play does.
    void OnWorldReset() override
    {
        level->SetCutsceneManager(new hst::HSTCutsceneManager);
        level->SetStage(level->GetStage());
    }

    // Both tables, then a fresh world that takes the triggers.
    void UseTables(const std::string& cutscenes, const std::string& triggers = "")
    {
        WriteData(hst::HSTCutsceneData::kFile, "Cutscenes = {\n" + cutscenes + "\n}");
        hst::HSTCutsceneData::Instance().Load();
        WriteData(hst::HSTCutsceneTriggerData::kFile, "CutsceneTriggers = {\n" + triggers + "\n}");
        ResetWorld();
    }

    hst::HSTCutsceneManager& Manager() { return *level->GetCutsceneManager(); }
    hst::HSTCutscene* Player() { return Manager().GetPlayer(); }
    bool Start(const std::string& line) { return Manager().Start(level.get(), line); }
    std::string LineName()
    {
        return Player() && Player()->GetCurrentLine() ? Player()->GetCurrentLine()->Name.GetName() : "";
    }
    // The Bob the level shows now: the scene's own while a scene change is shown.
    hst::HSTActor* ShownBob() { return level->FindActor(num::HashedName("Bob"), false); }
    static std::string CurrentParams(const hst::HSTActor* actor)
    {
        return actor && actor->GetCurrentAction() ? actor->GetCurrentAction()->GetParams() : "";
    }
    // A screen point on the option of Bob's dialog bubble; (-1, -1) when none hits it.
    math::Vec2 OptionPoint(int32_t option)
    {
        const hst::HSTDialogBubble* bubble = bob->GetDialogBubble();
        if (!bubble) return {-1.0f, -1.0f};
        const auto& rects = bubble->GetOptionRects();
        if (option < 1 || static_cast<size_t>(option) > rects.size()) return {-1.0f, -1.0f};
        const auto& rect = rects[static_cast<size_t>(option - 1)];
        return bubble->GetOptionsCorner() + math::Vec2((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
    }
};

// ---- The manager: triggers ------------------------------------------------------------------

TEST_F(HSTCutsceneTest, TriggersFireOnceInTableOrderForTheirOwnStage)
{
    UseTables(R"({ Name = "first", Actor1 = "Bob", Actions1 = "t_record[one]" },
                 { Name = "second", Actor1 = "Bob", Actions1 = "t_record[two]" },
                 { Name = "elsewhere", Actor1 = "Bob", Actions1 = "t_record[three]" },)",
              R"({ Name = "a", Level = "script_stage", Logic = "Greet", TriggerCutscene = "first" },
                 { Name = "other", Level = "salon_1", Logic = "Greet", TriggerCutscene = "elsewhere" },
                 { Name = "b", Level = "Script_Stage", Logic = "greet,LevelStart", TriggerCutscene = "second" },
                 { Name = "c", Level = "script_stage", Logic = "", TriggerCutscene = "first" },)");
    ASSERT_EQ(Manager().GetTriggers().size(), 3u) << "the stage's triggers, names in any case";

    // The third event finds no trigger and leaves the running cutscene alone.
    const std::pair<bool, std::string> expected[] = {{true, "first"}, {true, "second"}, {false, "second"}};
    for (const auto& [fires, line] : expected) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Manager().OnEvent(level.get(), "GREET"), fires);
        EXPECT_EQ(LineName(), line);
    }
    EXPECT_EQ(Manager().GetTriggers().size(), 1u) << "the trigger without a logic never fires";
    EXPECT_EQ(Manager().GetCurrentTrigger()->Name.GetName(), "b");
}

TEST_F(HSTCutsceneTest, LevelStartFiresOnTheStagesFirstTick)
{
    UseTables(R"({ Name = "intro", Actor1 = "Bob", Actions1 = "t_record[hello]" },)",
              R"({ Name = "start", Level = "script_stage", Logic = "LevelStart", TriggerCutscene = "intro" },)");
    EXPECT_FALSE(level->IsInCutscene());
    Step(kScriptFrame);
    EXPECT_TRUE(level->IsInCutscene());
    EXPECT_EQ(CurrentParams(bob), "hello");
    EXPECT_TRUE(Manager().GetTriggers().empty());
}

TEST_F(HSTCutsceneTest, AnEndTriggerBeforeTheGoalIsDroppedForTheStage)
{
    struct Case {
        const char* event;
        int32_t score;
        bool fires;
    };
    const Case cases[] = {
        {"LevelEnd", 99, false}, {"Epilogue", 99, false}, {"LevelEnd", 100, true}, {"Epilogue", 150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " at " + std::to_string(c.score));
        UseTables(R"({ Name = "outro", Actor1 = "Bob", Actions1 = "t_record[bye]" },)",
                  std::string(R"({ Name = "end", Level = "script_stage", Logic = ")") + c.event +
                      R"(", TriggerCutscene = "outro" },)");
        level->SetGoal(level->GetDifficulty(), 100);
        Controller().AddScore(c.score);
        EXPECT_EQ(Manager().OnEvent(level.get(), c.event), c.fires);
        EXPECT_EQ(level->IsInCutscene(), c.fires);
        EXPECT_TRUE(Manager().GetTriggers().empty());
        // Reaching the goal later does not bring a dropped trigger back.
        Controller().AddScore(1000);
        EXPECT_FALSE(Manager().OnEvent(level.get(), c.event));
    }
}

TEST_F(HSTCutsceneTest, AnUnknownFirstLineConsumesTheTriggerAndRunsNothing)
{
    UseTables("", R"({ Name = "t", Level = "script_stage", Logic = "Greet", TriggerCutscene = "missing" },)");
    auto* hud = new hst::HSTGameUI(level.get());
    level->SetGameUI(hud);
    EXPECT_TRUE(Manager().OnEvent(level.get(), "Greet"));
    EXPECT_FALSE(level->IsInCutscene());
    EXPECT_TRUE(hud->IsVisible()) << "a cutscene that never started gives the HUD back";
    EXPECT_FALSE(level->GetCameraOverride().on);
    EXPECT_TRUE(Logged("Invalid cutscene name: missing")) << Log();
    EXPECT_FALSE(Manager().OnEvent(level.get(), "Greet"));
}

TEST_F(HSTCutsceneTest, ForwardedCallsWithoutACutsceneLeaveTheListAlone)
{
    UseTables("");
    std::vector<hst::HSTActor*> out = {bob};
    EXPECT_FALSE(Manager().GetCutsceneActors(out));
    EXPECT_EQ(out, std::vector<hst::HSTActor*>{bob});
    Manager().OnEndCSLine(bob);
    Manager().OnClick({0.5f, 0.5f});
    Manager().AdvanceDialogs();
    EXPECT_FALSE(Manager().ShouldHideProps());
    EXPECT_FALSE(Manager().ShouldResetActors());
}

// ---- The manager: camera --------------------------------------------------------------------

TEST_F(HSTCutsceneTest, TheCameraScalesToTheScreenAndFollowsTheFocusWithinItsRange)
{
    UseTables(R"({ Name = "down", TriggerLogic = "cam_focus[bottom]", Next = "wait" },
                 { Name = "wait", Actor1 = "Bob", Actions1 = "t_record[w]" },)");
    level->SetScrollY(0.3f);
    level->SetCameraFactor(2.0f);
    auto* hud = new hst::HSTGameUI(level.get());
    level->SetGameUI(hud);
    ASSERT_TRUE(Start("down"));
    EXPECT_FALSE(hud->IsVisible()) << "the narrow HUD makes way for the cutscene";
    const float scale = 1366.0f / 2048.0f;
    EXPECT_FLOAT_EQ(scale, 0.6669921875f);
    const hst::HSTLevel::CameraOverride& camera = level->GetCameraOverride();
    EXPECT_TRUE(camera.on);
    EXPECT_EQ(camera.scale, 0.6669921875f);
    const float minimum = 0.6f / scale;
    EXPECT_FLOAT_EQ(camera.y, minimum);

    const float maximum = 48.0f * level->GetTileHeight() * scale + minimum / scale;
    for (int i = 0; i < 600; ++i) {
        Step(kScriptFrame);
        ASSERT_GE(camera.y, minimum);
        ASSERT_LE(camera.y, maximum - 1.0f);
    }
    EXPECT_FLOAT_EQ(camera.y, maximum - 1.0f) << "the focus at the bottom pins the camera at the top of its range";

    // With the focus above the scroll position the camera goes back down to its minimum.
    level->SetScrollY(20.0f);
    for (int i = 0; i < 600; ++i) Step(kScriptFrame);
    EXPECT_FLOAT_EQ(camera.y, minimum);
}

TEST_F(HSTCutsceneTest, AWideHudKeepsTheCamera)
{
    UseTables(R"({ Name = "down", TriggerLogic = "cam_focus[bottom]", Actor1 = "Bob", Actions1 = "t_record[w]" },)");
    auto* hud = new CutsceneWideHud(level.get());
    level->SetGameUI(hud);
    ASSERT_TRUE(Start("down"));
    Step(1.0f);
    EXPECT_FALSE(level->GetCameraOverride().on);
    EXPECT_TRUE(hud->IsVisible());
    EXPECT_EQ(Manager().GetFocus().y, 0.0f);
}

TEST_F(HSTCutsceneTest, TheManagerGivesTheCameraBackWhenItGoes)
{
    UseTables(R"({ Name = "one", Actor1 = "Bob", Actions1 = "t_record[w]" },)");
    ASSERT_TRUE(Start("one"));
    ASSERT_TRUE(level->GetCameraOverride().on);
    level->SetCutsceneManager(nullptr);
    EXPECT_FALSE(level->GetCameraOverride().on);
    EXPECT_EQ(level->GetCameraOverride().scale, 0.0f);
}

// The stage's intro holds the stage: no group comes and its clock stands while it plays. Once it
// is over, skipped or played to its end, the HUD and the camera are the player's again and the
// groups come.
TEST_F(HSTCutsceneTest, TheIntroHoldsTheStageAndLeavingItGivesBackTheHudAndCamera)
{
    CutsceneSpawnConfig config;
    hst::HSTConfig::SetInstance(&config);
    const std::unique_ptr<CutsceneSpawnConfig, void (*)(CutsceneSpawnConfig*)> restore(
        &config, [](CutsceneSpawnConfig*) { hst::HSTConfig::SetInstance(nullptr); });
    WriteData(hst::HSTStageData::kFile, R"(Stages = {
  { Name = "script_stage", QueueDir = "up", MaxQueue = 4, Time = 100, SpawnInterval = 2, Customers = "couple[1]",
    ServiceProps = "table" },
})");
    hst::HSTStageData::Instance().Load();
    WriteData(hst::HSTCustomerGroupData::kFile, R"(Customers = { { Name = "couple", ServiceProps = "table[1]" } })");
    hst::HSTCustomerGroupData::Instance().Load();
    for (const bool skipped : {true, false}) {
        SCOPED_TRACE(skipped ? "skipped" : "played out");
        UseTables(R"({ Name = "intro", Actor1 = "Bob", Actions1 = "t_record[hello]" },)",
                  R"({ Name = "start", Level = "script_stage", Logic = "LevelStart", TriggerCutscene = "intro" },)");
        auto* hud = new hst::HSTGameUI(level.get());
        level->SetGameUI(hud);
        hst::HSTController& controller = Controller();
        controller.StartLevel(*level);
        const size_t groupsBefore = controller.GetCustomerGroups().size();
        const float clock = controller.GetLevelTimer().remaining;

        Step(1.0f);
        ASSERT_TRUE(level->IsInCutscene());
        EXPECT_FALSE(hud->IsVisible());
        EXPECT_TRUE(level->GetCameraOverride().on);
        EXPECT_EQ(controller.GetGroupsEntered(), 0);
        EXPECT_EQ(controller.GetCustomerGroups().size(), groupsBefore);
        EXPECT_EQ(controller.GetLevelTimer().remaining, clock);

        if (skipped) {
            Player()->GetStoryPanel()->FindChild("btn_skip")->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        } else {
            bob->GetCurrentAction()->SetFinished(true);
        }
        Step(2.0f * kScriptFrame);
        ASSERT_FALSE(level->IsInCutscene());
        EXPECT_EQ(Manager().WasLastSkipped(), skipped);
        EXPECT_TRUE(hud->IsVisible());
        EXPECT_FALSE(level->GetCameraOverride().on);
        EXPECT_EQ(level->GetCameraOverride().scale, 0.0f);

        // The first group comes once 0.05 s of play have gone by.
        Step(0.1f);
        EXPECT_EQ(controller.GetGroupsEntered(), 1);
        EXPECT_LT(controller.GetLevelTimer().remaining, clock);
    }
}

// ---- The player: lines ---------------------------------------------------------------------

TEST_F(HSTCutsceneTest, ALineEndsWhenEveryActorReachesItsEnd)
{
    UseTables(R"({ Name = "one", Next = "two", Actor1 = "Bob", Actions1 = "t_record[b1]",
                   Actor2 = "Cust", Actions2 = "t_record[c1]" },
                 { Name = "two", Actor1 = "Cara", Actions1 = "t_record[a2]" },)");
    ASSERT_TRUE(Start("one"));
    EXPECT_EQ(Player()->GetActors(), (std::vector<hst::HSTActor*>{bob, cust}));
    std::vector<hst::HSTActor*> busy;
    EXPECT_TRUE(Manager().GetCutsceneActors(busy));
    EXPECT_EQ(busy.size(), 2u);

    bob->GetCurrentAction()->SetFinished(true);
    Step(2.0f * kScriptFrame);
    EXPECT_EQ(LineName(), "one") << "Cust is still busy";
    EXPECT_EQ(Player()->GetActors(), std::vector<hst::HSTActor*>{cust});

    cust->GetCurrentAction()->SetFinished(true);
    Step(2.0f * kScriptFrame);
    EXPECT_EQ(LineName(), "two");
    EXPECT_EQ(Player()->GetLinesFinished(), 1);
    EXPECT_EQ(CurrentParams(cara), "a2");

    cara->GetCurrentAction()->SetFinished(true);
    Step(2.0f * kScriptFrame);
    EXPECT_FALSE(level->IsInCutscene());
    EXPECT_FALSE(Manager().WasLastSkipped());
    EXPECT_TRUE(Logged("Cutscene finished"));
}

TEST_F(HSTCutsceneTest, AnActorThatGoesLeavesTheLine)
{
    UseTables(R"({ Name = "one", Actor1 = "Bob", Actions1 = "t_record[b]", Actor2 = "Cust", Actions2 = "t_record[c]" },)");
    ASSERT_TRUE(Start("one"));
    level->RemoveObject(cust);
    cust = nullptr;
    Step(2.0f * kScriptFrame);
    ASSERT_TRUE(level->IsInCutscene());
    EXPECT_EQ(Player()->GetActors(), std::vector<hst::HSTActor*>{bob});
    bob->GetCurrentAction()->SetFinished(true);
    Step(2.0f * kScriptFrame);
    EXPECT_FALSE(level->IsInCutscene());
}

TEST_F(HSTCutsceneTest, LinesThatEndAtOnceAreFollowedInTheSameCall)
{
    struct Case {
        const char* name;
        std::string table;
        const char* line;  // the line playing afterwards; empty: the cutscene has ended
        const char* logged;
    };
    const Case cases[] = {
        {"event line skipped", R"({ Name = "s", TriggerLogic = "on_event_complete", Next = "w",
                                   Actor1 = "Bob", Actions1 = "t_record[never]" },
                                 { Name = "w", Actor1 = "Bob", Actions1 = "t_record[w]" },)",
         "w", ""},
        {"event line skipped to nowhere", R"({ Name = "s", TriggerLogic = "on_event_complete",
                                              Actor1 = "Bob", Actions1 = "t_record[never]" },)",
         "", ""},
        {"failed-event line skipped without an event", R"({ Name = "s", TriggerLogic = "on_event_failed",
                                                           Next = "w", Actor1 = "Bob", Actions1 = "t_record[never]" },
                                                         { Name = "w", Actor1 = "Bob", Actions1 = "t_record[w]" },)",
         "w", ""},
        {"actorless chain", R"({ Name = "s", Next = "t" }, { Name = "t", Next = "w" },
                              { Name = "w", Actor1 = "Bob", Actions1 = "t_record[w]" },)",
         "w", ""},
        {"unknown next ends", R"({ Name = "s", Next = "nowhere" },)", "", "Cutscene finished"},
        {"unknown actor stops the actor lines", R"({ Name = "s", Actor1 = "Nobody", Actions1 = "t_record[x]",
                                                   Actor2 = "Bob", Actions2 = "t_record[y]" },)",
         "", "Invalid actor specified : Nobody"},
        {"a Next cycle", R"({ Name = "s", Next = "t" }, { Name = "t", Next = "s" },)", "",
         "Cutscene line s comes round again without waiting; the cutscene ends"},
        {"a line leading to itself", R"({ Name = "s", TriggerLogic = "on_event_complete", Next = "s" },)", "",
         "comes round again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseTables(c.table);
        Start("s");
        Step(kScriptFrame);
        EXPECT_EQ(LineName(), c.line);
        if (*c.logged) { EXPECT_TRUE(Logged(c.logged)) << Log(); }
        if (*c.line) { EXPECT_EQ(CurrentParams(bob), c.line); }
        EXPECT_EQ(QueueForm(*bob).find("never"), std::string::npos);
    }
}

TEST_F(HSTCutsceneTest, ALongChainOfInstantLinesRunsWithoutDeepCalls)
{
    constexpr int kLines = 3000;
    std::string table;
    for (int i = 0; i < kLines; ++i) {
        table += "{ Name = \"l" + std::to_string(i) + "\", Next = \"l" + std::to_string(i + 1) + "\" },\n";
    }
    table += "{ Name = \"l" + std::to_string(kLines) + "\", Actor1 = \"Bob\", Actions1 = \"t_record[end]\" },";
    UseTables(table);
    ASSERT_TRUE(Start("l0"));
    EXPECT_EQ(Player()->GetLinesFinished(), kLines);
    EXPECT_EQ(CurrentParams(bob), "end");
}

TEST_F(HSTCutsceneTest, CamFocusSetsTheRowTheCameraFollows)
{
    struct Case {
        const char* value;
        float column;
        float row;
        const char* logged;
    };
    // Bob stands on (2, 2) and the oven on (14, 10); the manager follows row 0 at the start,
    // so both move below their objects.
    const Case cases[] = {
        {"bottom", 0.0f, 48.0f, ""},
        {"TOP", 0.0f, 1.0f, ""},
        {"Bob", 2.0f, 7.0f, ""},
        {"oven", 14.0f, 15.0f, ""},
        {"nobody", 0.0f, 0.0f, "cam_focus[x] logic for cutscene requires a valid target object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        UseTables(std::string(R"({ Name = "s", TriggerLogic = "cam_focus[)") + c.value +
                  R"(]", Actor1 = "Bob", Actions1 = "t_record[w]" },)");
        ASSERT_TRUE(Start("s"));
        EXPECT_EQ(Player()->GetFocus().x, c.column);
        EXPECT_EQ(Player()->GetFocus().y, c.row);
        if (*c.logged) { EXPECT_TRUE(Logged(c.logged)) << Log(); }
    }
}

TEST_F(HSTCutsceneTest, CamFocusOnAnObjectAboveTheFollowedRowLooksUpAtIt)
{
    UseTables(R"({ Name = "s", TriggerLogic = "cam_focus[bottom]", Next = "t", Actor1 = "Bob", Actions1 = "t_record[a]" },
                 { Name = "t", TriggerLogic = "cam_focus[Cust]", Next = "u", Actor1 = "Bob", Actions1 = "t_record[b]" },
                 { Name = "u", TriggerLogic = "cam_focus[oven]", Actor1 = "Bob", Actions1 = "t_record[c]" },)");
    ASSERT_TRUE(Start("s"));
    Step(kScriptFrame);
    ASSERT_EQ(Manager().GetFocus().y, 48.0f);
    bob->GetCurrentAction()->SetFinished(true);
    Step(2.0f * kScriptFrame);
    ASSERT_EQ(LineName(), "t");
    EXPECT_EQ(Player()->GetFocus().y, 6.0f - 18.0f) << "Cust stands on row 6, above the followed row 48";
    ASSERT_EQ(Manager().GetFocus().y, -12.0f);
    bob->GetCurrentAction()->SetFinished(true);
    Step(2.0f * kScriptFrame);
    ASSERT_EQ(LineName(), "u");
    EXPECT_EQ(Player()->GetFocus().y, 10.0f + 5.0f) << "the oven's row 10 is below the followed row -12";
}

TEST_F(HSTCutsceneTest, SceneColourTintsWithItsDefaultAlpha)
{
    struct Case {
        const char* value;
        num::ColorARGB colour;
        bool refused;
    };
    const Case cases[] = {
        {"255,0,0", 0x80FF0000u, false},     {"0,0,255,64", 0x400000FFu, false},
        {"1|2|3", 0x80010203u, false},       {"1,2,3,4,5", 0x80010203u, false},
        {"256,0,511,300", 0x2C0000FFu, false}, {"1,2", 0u, true},
        {"", 0u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The tinting line has no actors: it ends at once and the next one holds the cutscene.
        UseTables(std::string(R"({ Name = "tint", TriggerLogic = "scene_color[)") + c.value +
                  R"(]", Next = "hold" }, { Name = "hold", Actor1 = "Bob", Actions1 = "t_record[h]" },)");
        ASSERT_TRUE(Start("tint"));
        EXPECT_EQ(LineName(), "hold");
        EXPECT_EQ(level->GetSceneColor(), c.colour);
        EXPECT_EQ(Logged("TriggerLogic scene_color[] must specify at least 3 parameters: red, green, blue, (alpha)"),
                  c.refused);
        Player()->Skip();
        EXPECT_EQ(level->GetSceneColor(), 0u) << "skipping clears the tint";
    }
}

// ---- The player: fades and scenes ----------------------------------------------------------

TEST_F(HSTCutsceneTest, ALaterSceneChangeFadesOneSecondEachWaySwappingAtBlack)
{
    UseTables(R"({ Name = "first", Next = "swap", Actor1 = "Bob", Actions1 = "t_instant[a]" },
                 { Name = "swap", TriggerLogic = "scene_change[levels/other.lua|levels/other_wp.lua]", Next = "after",
                   Actor1 = "Bob", Actions1 = "t_record[at_black]" },
                 { Name = "after", Actor1 = "Bob", Actions1 = "t_record[after]" },)",
              R"({ Name = "t", Level = "script_stage", Logic = "LevelStart", TriggerCutscene = "first" },)");
    Step(kScriptFrame);
    ASSERT_EQ(LineName(), "swap");
    hst::HSTCutscene& player = *Player();
    EXPECT_TRUE(player.IsFading());
    EXPECT_TRUE(player.IsFadingOut());

    Step(0.5f);
    EXPECT_NEAR(player.GetFadeAlpha(), 0.5f, 0.05f);
    EXPECT_FALSE(level->IsStageTemporary());
    EXPECT_EQ(CurrentParams(bob), "");

    Step(0.55f);
    EXPECT_TRUE(player.IsFading());
    EXPECT_FALSE(player.IsFadingOut());
    EXPECT_EQ(level->GetTemporaryLevel(), "levels/other.lua");
    EXPECT_EQ(level->GetTemporaryWaypoints(), "levels/other_wp.lua");
    hst::HSTActor* sceneBob = ShownBob();
    ASSERT_NE(sceneBob, bob);
    EXPECT_EQ(CurrentParams(sceneBob), "at_black") << "the actors start at black";
    EXPECT_GT(player.GetFadeAlpha(), 0.9f);
    player.Skip();
    EXPECT_FALSE(player.WasSkipped()) << "skipping waits for the fade";

    sceneBob->GetCurrentAction()->SetFinished(true);
    Step(0.5f);
    EXPECT_EQ(LineName(), "swap") << "the line waits for the fade back";
    EXPECT_TRUE(player.GetActors().empty());
    Step(0.5f);
    EXPECT_FALSE(player.IsFading());
    EXPECT_EQ(LineName(), "after");
}

// The alpha byte of the black quad over the whole screen the level's last render drew; -1 when
// it drew none.
int CutsceneFadeAlpha(const RecordingGraphics& graphics)
{
    int alpha = -1;
    for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
        if (call.name != "DrawVertex2D" || call.vertices.size() != 6) continue;
        float left = call.vertices[0].x, right = left, top = call.vertices[0].y, bottom = top;
        for (const Vertex2D& v : call.vertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
        const bool black = (call.vertices[0].color & 0xFFFFFFu) == 0u;
        if (black && left <= 1.0f && top <= 1.0f && right >= 1365.0f && bottom >= 767.0f) {
            alpha = static_cast<int>(call.vertices[0].color >> 24);
        }
    }
    return alpha;
}

TEST_F(HSTCutsceneTest, TheFadeDrawsABlackQuadOverTheScreen)
{
    Graphics::Create(std::make_unique<RecordingGraphics>());
    auto* graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    UseTables(R"({ Name = "first", Next = "bg", Actor1 = "Bob", Actions1 = "t_instant[a]" },
                 { Name = "bg", TriggerLogic = "bg_change[ui_img/night.png]", Actor1 = "Bob", Actions1 = "t_record[b]" },)");
    ASSERT_TRUE(Start("first"));
    ASSERT_TRUE(Player()->IsFading());

    // Seconds stepped since the row before, and the alpha byte then; the frame that runs the
    // first half out starts the second half afresh, so the fade back lags by up to a frame.
    const std::pair<float, int> steps[] = {{0.25f, 0x40}, {0.5f, 0xBF}, {0.5f, 0xBF}, {0.5f, 0x40}, {0.5f, -1}};
    for (const auto& [seconds, alpha] : steps) {
        SCOPED_TRACE(alpha);
        Step(seconds);
        graphics->ClearCalls();
        level->Render();
        if (alpha < 0) {
            EXPECT_EQ(CutsceneFadeAlpha(*graphics), -1) << "no quad once the fade is over";
        } else {
            EXPECT_NEAR(CutsceneFadeAlpha(*graphics), alpha, 6);
        }
    }
    EXPECT_FALSE(Logged("Refused background image")) << Log();
    level.reset();
    Graphics::Destroy();
}

TEST_F(HSTCutsceneTest, SceneChangeAsTheFirstLineOfTheLevelsStartHasNoFade)
{
    struct Case {
        const char* logic;
        bool fades;
    };
    const Case cases[] = {{"LevelStart", false}, {"Greet,EndPropMenuMode", false}, {"Greet", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        UseTables(R"({ Name = "swap", TriggerLogic = "scene_change[levels/other.lua,levels/other_wp.lua,night]",
                       Actor1 = "Bob", Actions1 = "t_record[s]" },)",
                  std::string(R"({ Name = "t", Level = "script_stage", Logic = ")") + c.logic +
                      R"(", TriggerCutscene = "swap" },)");
        Manager().OnEvent(level.get(), c.logic == std::string("LevelStart") ? "LevelStart" : "Greet");
        ASSERT_TRUE(level->IsInCutscene());
        EXPECT_EQ(Player()->IsFading(), c.fades);
        EXPECT_EQ(level->IsStageTemporary(), !c.fades);
        Step(kScriptFrame);
        EXPECT_EQ(CurrentParams(ShownBob()), c.fades ? "" : "s");
    }
}

TEST_F(HSTCutsceneTest, SceneNamesOutsideTheDataFolderAreRefused)
{
    struct Case {
        const char* logic;
        const char* logged;
    };
    const Case cases[] = {
        {"scene_change[/etc/passwd,levels/other_wp.lua]", "Refused cutscene scene outside the data folder: /etc/passwd"},
        {"scene_change[levels/other.lua,../other_wp.lua]", "Refused cutscene scene outside the data folder: ../other_wp.lua"},
        {"scene_change[levels/missing.lua,levels/other_wp.lua]", "Cutscene scene file not found: levels/missing.lua"},
        {"scene_change[levels/other.lua]", "TriggerLogic scene_change[] must specify 2 parameters: level, waypoints"},
        {"bg_change[../../secret.png]", "Refused background image outside the data folder: ../../secret.png"},
        {"bg_change[/tmp/secret.png]", "Refused background image outside the data folder: /tmp/secret.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        UseTables(R"({ Name = "first", Next = "swap", Actor1 = "Bob", Actions1 = "t_instant[a]" },
                     { Name = "swap", TriggerLogic = ")" + std::string(c.logic) +
                  R"(", Actor1 = "Bob", Actions1 = "t_record[s]" },)");
        ASSERT_TRUE(Start("first"));
        Step(1.05f);
        EXPECT_TRUE(Logged(c.logged)) << Log();
        EXPECT_FALSE(level->IsStageTemporary());
        EXPECT_FALSE(level->GetBackgroundSprite().HasImage());
        EXPECT_EQ(CurrentParams(bob), "s") << "the cutscene goes on";
    }
}

TEST_F(HSTCutsceneTest, RestoreSceneReturnsToTheStageAndHidesPropsWhenTheTriggerSays)
{
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        UseTables(R"({ Name = "first", TriggerLogic = "scene_change[levels/other.lua,levels/other_wp.lua]",
                       Next = "back" },
                     { Name = "back", TriggerLogic = "restore_scene", Actor1 = "Bob", Actions1 = "t_record[s]" },)",
                  std::string(R"({ Name = "t", Level = "script_stage", Logic = "LevelStart", TriggerCutscene = "first",
                                   ShouldHideProps = )") + (hide ? "true" : "false") + " },");
        Step(kScriptFrame);
        ASSERT_EQ(LineName(), "back");
        ASSERT_TRUE(Player()->IsFading());
        level->SetSceneColor(0x40102030u);
        Step(1.05f);
        EXPECT_FALSE(level->IsStageTemporary());
        EXPECT_EQ(level->GetSceneColor(), 0u);
        EXPECT_EQ(oven->IsVisible(), !hide);
        EXPECT_EQ(CurrentParams(bob), "s");
    }
}

// ---- The player: clicks, dialogs and skipping ----------------------------------------------

TEST_F(HSTCutsceneTest, ABranchClickPlaysTheLineOfTheChosenOption)
{
    struct Case {
        const char* logic;
        int32_t option;
        const char* line;  // the line afterwards
        const char* logged;
    };
    const Case cases[] = {
        {"branch[yes_line, no_line]", 1, "yes_line", ""},
        {"branch[yes_line|no_line]", 2, "no_line", ""},
        {"branch[yes_line]", 2, "ask", "branch_dialog action requires a branch[] triggerlogic in cutscenes"},
        {"cam_focus[top]", 1, "ask", "branch_dialog action requires a branch[] triggerlogic in cutscenes"},
        {"branch[yes_line, nowhere]", 2, "ask", "Invalid cutscene name: nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        UseTables(std::string(R"({ Name = "ask", TriggerLogic = ")") + c.logic +
                  R"(", Actor1 = "Bob", Actions1 = "branch_dialog[question_key]" },
                     { Name = "yes_line", Actor1 = "Bob", Actions1 = "t_record[yes]" },
                     { Name = "no_line", Actor1 = "Bob", Actions1 = "t_record[no]" },)");
        ASSERT_TRUE(Start("ask"));
        Step(kScriptFrame);
        const math::Vec2 point = OptionPoint(c.option);
        ASSERT_GE(point.x, 0.0f) << "no point on option " << c.option;
        Player()->OnClick(point);
        EXPECT_EQ(LineName(), c.line);
        if (*c.logged) { EXPECT_TRUE(Logged(c.logged)) << Log(); }
        hst::HSTCutscene::ResetClickTimeForTests();
    }
}

// Bob ends the first line inside the level's walk of its objects; the second makes Ghost, who
// ends it at once, and the third finds that Ghost rather than making another.
TEST_F(HSTCutsceneTest, ALineFindsTheActorAnEarlierLineMadeInTheSameFrame)
{
    UseTables(R"({ Name = "first", Actor1 = "Bob", Actions1 = "t_record[a]", Next = "second" },
                 { Name = "second", Actor1 = "Ghost", Actions1 = "set_flag[seen]", Next = "third" },
                 { Name = "third", Actor1 = "Ghost", Actions1 = "t_record[c]" },)");
    ASSERT_TRUE(Start("first"));
    bob->GetCurrentAction()->SetFinished(true);
    Step(2.0f * kScriptFrame);
    EXPECT_EQ(LineName(), "third");
    std::vector<hst::HSTObj*> ghosts;
    level->FindObjectsByName("Ghost", ghosts);
    EXPECT_EQ(ghosts.size(), 1u);
}

TEST_F(HSTCutsceneTest, ClicksCloserThanTheDebounceAreIgnored)
{
    UseTables(R"({ Name = "ask", TriggerLogic = "branch[yes_line, no_line]", Actor1 = "Bob",
                   Actions1 = "branch_dialog[question_key]" },
                 { Name = "yes_line", Actor1 = "Bob", Actions1 = "t_record[yes]" },
                 { Name = "no_line", Actor1 = "Bob", Actions1 = "t_record[no]" },)");
    UseStepClock();
    ASSERT_TRUE(Start("ask"));
    Step(kScriptFrame);
    const math::Vec2 yes = OptionPoint(1);
    ASSERT_GE(yes.x, 0.0f);

    stepNanoseconds = 500'000'000;
    Player()->OnClick({0.99f, 0.01f});  // accepted, though it hits nothing
    stepNanoseconds = 530'000'000;
    Player()->OnClick(yes);
    EXPECT_EQ(LineName(), "ask") << "0.03 s after the last accepted click";
    stepNanoseconds = 549'000'000;
    Player()->OnClick(yes);
    EXPECT_EQ(LineName(), "ask") << "ignored clicks do not move the mark";
    stepNanoseconds = 550'000'000;
    Player()->OnClick(yes);
    EXPECT_EQ(LineName(), "yes_line") << "exactly 0.05 s later";
}

TEST_F(HSTCutsceneTest, TheContinueButtonShowsForDialogsAndEndsThem)
{
    UseTables(R"({ Name = "talk", Actor1 = "Bob", Actions1 = "dialog[hello_key, dialog, -1], t_record[after]" },)");
    ui::UIWidget* panel = nullptr;
    ui::UIWidget* next = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTalk(panel, next));
    Step(kScriptFrame);
    EXPECT_TRUE(next->IsVisible());

    Manager().ShowContinue(false);
    Step(kScriptFrame);
    EXPECT_FALSE(next->IsVisible());
    Manager().ShowContinue(true);
    Step(kScriptFrame);
    EXPECT_TRUE(next->IsVisible());

    // A click elsewhere goes to the level; one on the button ends the dialog.
    Player()->OnClick({0.01f, 0.01f});
    hst::HSTCutscene::ResetClickTimeForTests();
    EXPECT_EQ(bob->GetCurrentAction()->GetName().GetName(), "dialog");
    Player()->OnClick(next->GetScreenPosition() + next->GetSize() * 0.5f);
    Step(2.0f * kScriptFrame);
    EXPECT_EQ(CurrentParams(bob), "after");
    EXPECT_FALSE(next->IsVisible()) << "no dialog runs";
}

// The keys stand on the continue button while a line is spoken, and pressing it there ends the
// line as a click on it does. The release of a click on it belongs to that click: it does not
// end the next line as well.
TEST_F(HSTCutsceneTest, TheKeysPressContinueAsAClickDoesAndAClickEndsOneLine)
{
    UseTables(R"({ Name = "talk", Actor1 = "Bob",
                   Actions1 = "dialog[one_key, dialog, -1], dialog[two_key, dialog, -1], t_record[after]" },)");
    ui::UIWidget* panel = nullptr;
    ui::UIWidget* next = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartTalk(panel, next));
    ui::UIManager::Instance().SetNavigationWidget(panel->FindChild("btn_skip"));
    Step(kScriptFrame);
    ASSERT_TRUE(next->IsVisible());
    EXPECT_EQ(ui::UIManager::Instance().GetNavigationWidget(), next) << "Enter would have skipped the scene";
    const auto spoken = [&] { return CurrentParams(bob).substr(0, 7); };
    ASSERT_EQ(spoken(), "one_key");

    // A click: its press ends the first line, its release on the button ends nothing more.
    Player()->OnClick(next->GetScreenPosition() + next->GetSize() * 0.5f);
    Step(2.0f * kScriptFrame);
    ASSERT_EQ(spoken(), "two_key");
    ASSERT_TRUE(next->IsVisible());
    next->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    Step(2.0f * kScriptFrame);
    EXPECT_EQ(spoken(), "two_key") << "one click ended two lines";

    // The keys: a press with no pointer on the button ends the line.
    next->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
    Step(2.0f * kScriptFrame);
    EXPECT_EQ(CurrentParams(bob), "after");
}

TEST_F(HSTCutsceneTest, SkipGoesOnFromTheSkipLineOrEndsTheCutscene)
{
    struct Case {
        const char* onSkip;
        bool ends;
    };
    const Case cases[] = {{"later", false}, {"", true}, {"missing", true}, {"instant_end", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onSkip);
        UseTables(std::string(R"({ Name = "one", OnSkip = ")") + c.onSkip +
                  R"(", Actor1 = "Bob", Actions1 = "t_record[one]" },
                     { Name = "later", Actor1 = "Bob", Actions1 = "t_record[later]" },
                     { Name = "instant_end", TriggerLogic = "on_event_complete" },)");
        ASSERT_TRUE(Start("one"));
        bob->SetAnimation("busy", false, true);
        ui::UIWidget* skip = Player()->GetStoryPanel()->FindChild("btn_skip");
        ASSERT_NE(skip, nullptr);
        skip->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE);
        EXPECT_TRUE(Player()->WasSkipped());
        EXPECT_EQ(Player()->IsFinished(), c.ends);
        if (c.ends) {
            EXPECT_TRUE(bob->GetQueue().empty());
            ASSERT_NE(bob->GetCurrentAction(), nullptr);
            EXPECT_TRUE(bob->GetCurrentAction()->IsInterrupted());
        } else {
            EXPECT_EQ(LineName(), "later");
            EXPECT_EQ(CurrentParams(bob), "later");
            EXPECT_EQ(bob->GetCurrentAnimation(), num::HashedName(bob->GetIdleAnimation()))
                << "the skip line starts its actors idle";
        }
        Step(kScriptFrame);
        EXPECT_EQ(level->IsInCutscene(), !c.ends);
        EXPECT_EQ(Manager().WasLastSkipped(), c.ends);
    }
}

TEST_F(HSTCutsceneTest, TheStoryPanelIsShownBoundAndReleased)
{
    UseTables(R"({ Name = "one", Actor1 = "Bob", Actions1 = "t_record[one]" },)");
    ASSERT_TRUE(Start("one"));
    gameflow::UIPopupManager& popups = gameflow::UIPopupManager::Instance();
    popups.Update(0.0f);
    gameflow::UIPopup* popup = popups.GetPopup("story", false, false);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    ui::UIWidget* skip = popup->GetPanel()->FindChild("btn_skip");
    EXPECT_NE(skip->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).function, nullptr);

    bob->GetCurrentAction()->SetFinished(true);
    Step(2.0f * kScriptFrame);
    popups.Update(0.0f);
    EXPECT_FALSE(level->IsInCutscene());
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(skip->GetEventDelegate(ui::UIWidget::EVENT_LMB_RELEASE).function, nullptr);
}

} // namespace
} // namespace hsttest
