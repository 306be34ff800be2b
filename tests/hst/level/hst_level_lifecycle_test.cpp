// The level's life and frame: stages set by name from a small data root, the mode sequence run
// to its end, restart, suspend, star goals and stage logic, and the order in which one tick
// reaches the level's parts, seen through recording stand-ins.
#include "core/keywords.h"
#include "../interface/hst_answering_game_ui.h"
#include "hst/world/hst_actor.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_cutscene_exclusive_mode.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_event_manager.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/level/hst_level_mode.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_minigame_ui.h"
#include "hst/world/hst_obj.h"
#include "hst/level/hst_play_mode.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "../world/hst_world_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

std::vector<std::string> g_lifeTrace;

// Takes the place of the level's event manager and keeps what it is told. Except for Init, the
// overrides do not call the base class, so no real event work runs during these tests.
class LifeEvents : public hst::HSTEventManager {
public:
    bool Init(const num::HashedName& event) override
    {
        ++inits;
        // The real start still runs; the count shows how often the level asks for it.
        return HSTEventManager::Init(event);
    }
    void OnTimePercent(int32_t percent) override { percents.push_back(percent); }
    void OnLevelEnd() override { ++levelEnds; }
    void Tick(float) override { g_lifeTrace.push_back("events"); }
    void Fail(bool closing) override { fails.push_back(closing); }
    int32_t inits = 0;
    int32_t levelEnds = 0;
    std::vector<int32_t> percents;
    std::vector<bool> fails;
};

// Writes down its turn in the frame and skips the real update. The requests for the game menu are
// counted by its base class.
class LifeHud : public hsttest::AnsweringGameUI<> {
public:
    using AnsweringGameUI::AnsweringGameUI;
    void Tick(float) override { g_lifeTrace.push_back("hud"); }
};

// The level gets its event manager and HUD from the config, so this is where the recording ones
// are slipped in. Both are new objects that pass to the level.
class LifeConfig : public hst::HSTConfig {
public:
    hst::HSTEventManager* CreateEventManager(hst::HSTLevel*) override { return new LifeEvents; }
    hst::HSTGameUI* CreateGameUI(hst::HSTLevel* level) override { return new LifeHud(level); }
};

// Counts the map requests in place of the game flow.
class LifeLevel : public hst::HSTLevel {
public:
    void GoToMapWithFade() override { ++mapRequests; }
    int32_t mapRequests = 0;
};

class LifeObj : public hst::HSTObj {
public:
    explicit LifeObj(hst::HSTLevel* level) : HSTObj(level) {}
    // Keeps the step it was given as well as its turn, so a test can tell an object that was
    // skipped from one that was ticked with 0.
    void Tick(float dt) override
    {
        ticks.push_back(dt);
        g_lifeTrace.push_back("object");
    }
    std::vector<float> ticks;
};

// A mode that writes down what the level asks of it.
class LifeMode : public hst::HSTLevelMode {
public:
    // The number of deletions is kept outside the mode, since it has to be read after the mode is
    // gone. The target must therefore outlive the mode.
    LifeMode(hst::HSTLevel* level, int32_t* deleted) : HSTLevelMode(level, "help"), deleted_(deleted) {}
    ~LifeMode() override { ++*deleted_; }
    void Enter() override { ++enters; }
    void Exit() override { ++exits; }
    int32_t enters = 0;
    int32_t exits = 0;

private:
    int32_t* deleted_;
};

// Answers with profile 0 at all times, the slot that UseProfileDifficulty fills.
class LifeProfileSource : public ::Keywords::ProfileSource {
public:
    int32_t GetCurrentProfileIndex() const override { return 0; }
    bool KeepsKeywordsPerProfile() const override { return true; }
    bool ReadsOldKeywordLayout() const override { return false; }
};

// A small level without tiles or objects, so that whatever a test finds in it was put there by the
// test or by the stage.
constexpr const char* kLifeLevelFile = R"(HST = { Config = { Width = 12, Height = 8, BG = "" }, Tiles = {}, Objs = {} })";
// Three basic waypoints, with indices 0 to 2. The "last" stage asks for self[0] and cleaner[3], so
// the first entry has a place to stand and the second has none.
constexpr const char* kLifeWaypoints = R"(HST = {
  basic = { { x = 1, y = 1 }, { x = 2, y = 1 }, { x = 3, y = 1 } },
  exits = { { x = 0, y = 6 } },
})";

class HSTLevelLifecycleTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        // The config has to be in place before a level loads a stage, or the level would be given
        // the normal HUD and event manager.
        hst::HSTConfig::SetInstance(&config);
        ::Keywords::SetProfileSource(&profileSource);
        WriteData("levels/life.lua", kLifeLevelFile);
        WriteData("levels/life_wp.lua", kLifeWaypoints);
        // NoSpawn keeps customers away, so play can end as soon as the 10 seconds are over.
        // "trial" is the challenge stage and leaves out its first two scores, and "nofile" names a
        // level file that does not exist.
        WriteData(hst::HSTStageData::kFile, R"(Stages = {
  { Name = "first", Index = 1, LevelFile = "levels/life.lua", WaypointsFile = "levels/life_wp.lua", Time = 10,
    NoSpawn = 1, Score1Star = 10, Score2Star = 20, Score3Star = 30, Score4Star = 40, Score5Star = 50 },
  { Name = "trial", Index = 2, LevelFile = "levels/life.lua", WaypointsFile = "levels/life_wp.lua", Time = 10,
    NoSpawn = 1, Logic = "challenge, drop_tray[20], set_initial_hearts[9]", Score3Star = 1000,
    Score4Star = 1200, Score5Star = 1500 },
  { Name = "last", Index = 3, LevelFile = "levels/life.lua", WaypointsFile = "levels/life_wp.lua", Time = 10,
    NoSpawn = 1, Actors = "self[0],cleaner[3]" },
  { Name = "nofile", LevelFile = "levels/none.lua", Time = 10 },
})");
        hst::HSTStageData::Instance().Load();
        hst::HSTSaveData::Instance().Clear();
        // The base fixture has already made a plain level. It is destroyed first, because
        // assigning directly would build the new level while the old one still exists, and there
        // is one current level at a time.
        level.reset();
        level = std::make_unique<LifeLevel>();
        g_lifeTrace.clear();
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The level goes first, while the config and the profile source it works with are still
        // installed.
        level.reset();
        hst::HSTSaveData::Instance().Clear();
        hst::HSTConfig::SetInstance(nullptr);
        ::Keywords::SetProfileSource(nullptr);
        HSTWorldTest::TearDown();
    }

    // The cast holds because SetUp puts a LifeLevel into the base fixture's pointer.
    LifeLevel& Life() { return static_cast<LifeLevel&>(*level); }
    // The cast holds for a manager made through LifeConfig, so a stage has to be set before this
    // is used.
    LifeEvents& Events() { return static_cast<LifeEvents&>(*level->GetEventManager()); }
    void UseProfileDifficulty(int32_t difficulty)
    {
        // The save data takes over the new profile. It goes into slot 0 and is selected, so the
        // level reads its difficulty from there.
        hst::HSTProfile* profile = hst::HSTSaveData::Instance().SetProfile(new hst::HSTProfile, 0);
        hst::HSTSaveData::Instance().SelectProfile(0);
        profile->SetDifficulty(difficulty);
    }
    std::string ModeName() const
    {
        // No current mode gives an empty name, which matches no mode a test waits for.
        return level->GetCurrentMode() ? level->GetCurrentMode()->GetName() : std::string();
    }
    // The modes before play take no time but the prop menu's fade to black.
    void ReachPlay()
    {
        // Gives up after 120 ticks, or two seconds, so that a stuck sequence cannot hang the run.
        // It reports nothing in that case; a test that depends on play has to check the mode
        // itself.
        for (int i = 0; i < 2 * 60 && ModeName() != "play"; ++i) level->Tick(1.0f / 60.0f);
    }

    LifeConfig config;
    LifeProfileSource profileSource;
};

TEST_F(HSTLevelLifecycleTest, StarGoalsAndTheDaysGoalFollowDifficultyAndChallenge)
{
    struct Case {
        const char* stage;
        int32_t difficulty;  // -1: no profile
        int32_t goals[3];
    };
    // The stage has five scores, and the difficulty picks where the three goals start: 0 takes
    // scores 1 to 3, 1 takes 2 to 4, and 2 takes 3 to 5. No profile, or a difficulty of 7, counts
    // as 1. A challenge uses the first of its goals for all three, so "trial" at 2 gives 1000
    // three times. At 0 it would start at the first score, which its row leaves out, and the goal
    // is 10.
    const Case cases[] = {
        {"first", 0, {10, 20, 30}}, {"first", 1, {20, 30, 40}}, {"first", 2, {30, 40, 50}},
        {"first", 7, {20, 30, 40}}, {"first", -1, {20, 30, 40}}, {"trial", 2, {1000, 1000, 1000}},
        {"trial", 0, {10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " at " + std::to_string(c.difficulty));
        // Drops the profile of the case before, or the case with -1 would still find one.
        hst::HSTSaveData::Instance().Clear();
        if (c.difficulty >= 0) UseProfileDifficulty(c.difficulty);
        ASSERT_TRUE(level->SetStage(std::string(c.stage)));
        for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(level->GetStarGoal(n), c.goals[n - 1]);
        // Stars are counted from 1 to 3; a number on either side of that has the goal 0.
        EXPECT_EQ(level->GetStarGoal(0), 0);
        EXPECT_EQ(level->GetStarGoal(4), 0);
        EXPECT_EQ(level->GetDifficulty(), c.difficulty >= 0 && c.difficulty <= 2 ? c.difficulty : 1);
        // The level's goal is its first star: one point short is a lost day.
        hst::HSTController* controller = level->GetController();
        ASSERT_NE(controller, nullptr);
        // For "first" at difficulty 1 this makes 19 of 20 points, and the one added below reaches
        // 20: a score equal to the goal is enough. It counts on the new stage having started with
        // a score of 0.
        controller->AddScore(c.goals[0] - 1);
        EXPECT_FALSE(level->IsGoalMet());
        controller->AddScore(1);
        EXPECT_TRUE(level->IsGoalMet());
    }
}

TEST_F(HSTLevelLifecycleTest, StageLogicSetsChallengeHeartsAndTheStageParameter)
{
    struct Case {
        const char* logic;
        bool challenge;
        float patience;  // 0: no override
        const char* parameter;
    };
    // The patience values fit hearts held between 1 and 5, times 0.2, less 0.001: 3 gives 0.599, 0
    // is raised to 1 and gives 0.199, and 9 is lowered to 5 and gives 0.999. In the fourth case
    // "challenge" sets the flag and the last entry becomes the stage parameter.
    const Case cases[] = {
        {"set_initial_hearts[0]", false, 0.199f, ""},
        {"set_initial_hearts[9]", false, 0.999f, ""},
        {"set_initial_hearts[3]", false, 0.599f, ""},
        {"challenge, drop_tray[20], reset_countdown_on_checkout", true, 0.0f, "reset_countdown_on_checkout"},
        {"", false, 0.0f, ""},
    };
    hst::HSTStageInfo stage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        stage.Logic = c.logic;
        // The starting patience is kept in the controller, so a new one for each case forgets the
        // hearts of the case before.
        level->SetController(new hst::HSTController);
        level->SetStage(&stage);
        // Read before the logic is applied, as the value to expect when the stage does not set any
        // hearts.
        const float fullWait = level->GetController()->GetStartingPatience();
        level->ApplyStageLogic();
        EXPECT_EQ(level->IsChallenge(), c.challenge);
        if (c.patience > 0.0f) {
            EXPECT_NEAR(level->GetController()->GetStartingPatience(), c.patience, 1e-6f);
        } else {
            EXPECT_FLOAT_EQ(level->GetController()->GetStartingPatience(), fullWait);
        }
        // Also none after a stage that had one.
        EXPECT_EQ(level->GetStageParameter().name, num::HashedName(c.parameter));
    }
}

TEST_F(HSTLevelLifecycleTest, EpilogueOnlyOnTheLastStage)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    // The count without an epilogue; the last stage has exactly one mode more, and it stands at
    // the end of the sequence.
    EXPECT_EQ(level->GetModes().size(), 8u);
    ASSERT_TRUE(level->SetStage(std::string("last")));
    ASSERT_EQ(level->GetModes().size(), 9u);
    const auto* epilogue = dynamic_cast<const hst::HSTCutsceneExclusiveMode*>(level->GetModes().back().get());
    ASSERT_NE(epilogue, nullptr);
    EXPECT_EQ(epilogue->GetCutsceneName(), "Epilogue");
}

TEST_F(HSTLevelLifecycleTest, ModesRunToPlayAndTheMapIsAskedForOnce)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    ReachPlay();
    // The modes before play have nothing to show on this stage: after the fade it is in play.
    EXPECT_EQ(ModeName(), "play");
    EXPECT_TRUE(level->IsInPlayMode());
    EXPECT_FALSE(level->IsLoading());
    EXPECT_EQ(Events().inits, 1);
    const auto* play = dynamic_cast<const hst::HSTPlayMode*>(level->GetCurrentMode());
    ASSERT_NE(play, nullptr);
    // Ten seconds at 60 ticks each, with 5 ticks to spare for rounding in the clock.
    for (int i = 0; i < 10 * 60 + 5 && !play->IsTimeUp(); ++i) level->Tick(1.0f / 60.0f);
    EXPECT_TRUE(play->IsTimeUp());
    EXPECT_TRUE(level->GetController()->IsSpawningStopped());
    // No group is left, so the next tick ends play; the end of the level dims for 2.5 s and
    // its screen continues at once.
    level->Tick(1.0f / 60.0f);
    level->Tick(1.0f / 60.0f);
    EXPECT_EQ(ModeName(), "endui");
    // Three seconds are enough for the dimming of 2.5 seconds, and the limit keeps a sequence that
    // never ends from hanging the test.
    for (int i = 0; i < 3 * 60 && !level->AreModesFinished(); ++i) level->Tick(1.0f / 60.0f);
    EXPECT_TRUE(level->AreModesFinished());
    // The last mode stays current after the sequence is through, so the level is not left without
    // a mode.
    EXPECT_EQ(level->GetCurrentMode(), level->GetModes().back().get());
    // More ticks after the end must not ask for the map again.
    for (int i = 0; i < 5; ++i) level->Tick(1.0f / 60.0f);
    EXPECT_EQ(Life().mapRequests, 1);
}

TEST_F(HSTLevelLifecycleTest, PlayWaitsForTheLastGroupAfterClosingTime)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    ReachPlay();
    hst::HSTController& controller = *level->GetController();
    auto* group = new hst::HSTCustomerGroup(level.get());
    // A group without members is gone at once; this one keeps its customer until she leaves.
    auto* customer = new hst::HSTActor(level.get());
    // The level owns the customer, and the group merely refers to her. Removing her from the level
    // further down is what empties the group.
    level->AddObject(customer);
    group->AddMember(customer);
    // The member is added before the group reaches the controller, since an empty group would be
    // dropped at the first chance.
    controller.AddCustomerGroup(group);
    // A hundredth of a second is left, so one tick of 0.02 passes closing time.
    controller.GetLevelTimer().remaining = 0.01f;
    level->Tick(0.02f);
    ASSERT_TRUE(controller.IsSpawningStopped());
    const auto* play = dynamic_cast<const hst::HSTPlayMode*>(level->GetCurrentMode());
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->IsTimeUp());
    // The group waits for no one: the event's end check runs every frame while it stays.
    for (int i = 0; i < 3; ++i) level->Tick(0.02f);
    EXPECT_EQ(ModeName(), "play");
    // One check in the tick that passed closing time and one in each of the three ticks after it.
    EXPECT_EQ(Events().levelEnds, 4);
    // With its one member gone the group goes too, and nothing holds play back any longer.
    level->RemoveObject(customer);
    for (int i = 0; i < 3; ++i) level->Tick(0.02f);
    EXPECT_NE(ModeName(), "play");
    for (int i = 0; i < 3 * 60 && !level->AreModesFinished(); ++i) level->Tick(1.0f / 60.0f);
    EXPECT_TRUE(level->AreModesFinished());
    EXPECT_EQ(Life().mapRequests, 1);
}

TEST_F(HSTLevelLifecycleTest, PlayOffersPropsAndCustomersOnly)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    ReachPlay();
    hst::HSTProp* prop = AddProp("seat_up", 4, 4);
    ASSERT_NE(prop, nullptr);
    // A seat nobody uses is offered when its state has something to do on use.
    prop->GetCurrentState().OnUse = "t_use";
    auto* plain = new LifeObj(level.get());
    level->AddObject(plain);
    // The list also holds a null, which the filter has to drop together with the plain object.
    std::vector<hst::HSTObj*> candidates{plain, prop, nullptr};
    level->GetCurrentMode()->FilterClickable(candidates);
    EXPECT_EQ(candidates, std::vector<hst::HSTObj*>{prop});
    // A click on something play does not offer is turned down, so the caller can tell that nothing
    // came of it.
    EXPECT_FALSE(level->GetCurrentMode()->OnObjectClick(plain, {}));
    EXPECT_TRUE(level->GetCurrentMode()->AllowsGameMenu());
}

TEST_F(HSTLevelLifecycleTest, ANextModeTakesOverWithoutEnterAndTheDoneModeGoes)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    const size_t modes = level->GetModes().size();
    int32_t deleted = 0;
    // Not part of the stage's sequence: it can become current just by being named as the next
    // mode.
    auto* help = new LifeMode(level.get(), &deleted);
    level->GetCurrentMode()->SetNextMode(help);
    // A mode does not hand over by itself; the change happens in the tick after it is marked as
    // done.
    level->GetCurrentMode()->SetDone(true);
    level->Tick(0.0f);
    EXPECT_EQ(level->GetCurrentMode(), help);
    // The mode that takes over in this way is made current without being entered, so it cannot
    // count on Enter to set itself up.
    EXPECT_EQ(help->enters, 0);
    EXPECT_EQ(level->GetModes().size(), modes - 1) << "the play mode that handed over is gone";
    help->SetDone(true);
    level->Tick(0.0f);
    // Outside the sequence, nothing follows it: the level is through.
    EXPECT_EQ(help->exits, 1);
    EXPECT_TRUE(level->AreModesFinished());
    EXPECT_EQ(Life().mapRequests, 1);
    // Loading a stage deletes the finished help mode. It has to happen inside the test, since the
    // destructor writes to the local counter, which no longer exists in TearDown.
    ASSERT_TRUE(level->SetStage(std::string("first")));
    EXPECT_EQ(deleted, 1);
}

TEST_F(HSTLevelLifecycleTest, RestartRunsAtTheEndOfTheTick)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    ReachPlay();
    auto* stale = new LifeObj(level.get());
    level->AddObject(stale);
    // Set away from the full time, so that the 10 seconds seen after the restart must come from
    // the stage.
    level->GetController()->GetLevelTimer().remaining = 3.0f;
    level->RequestRestart();
    // The event is told at once that it failed and is closing, while the reload waits for the end
    // of the next tick.
    EXPECT_EQ(Events().fails, std::vector<bool>{true});
    EXPECT_TRUE(level->IsRestartRequested());
    // The object still gets this tick; the reload after it removes it and runs the new HUD's
    // first update and a tick of 0.
    g_lifeTrace.clear();
    level->Tick(0.5f);
    // The first three entries are the tick that was asked for. The fourth is the new HUD's first
    // update, and the last two are the tick of 0 after the reload. No second "object" appears, as
    // the stale one is gone by then.
    EXPECT_EQ(g_lifeTrace, (std::vector<std::string>{"hud", "object", "events", "hud", "hud", "events"}));
    EXPECT_FALSE(level->IsRestartRequested());
    EXPECT_EQ(level->GetObjects().Size(), 0u);
    EXPECT_FLOAT_EQ(level->GetController()->GetLevelTimer().remaining, 10.0f);
    // A restart begins the mode sequence again, so play has to be reached anew.
    ReachPlay();
    EXPECT_EQ(ModeName(), "play");
}

// Flags belong to the stage: another stage starts without them, a new start of the same stage
// has only what the profile kept, and a restart keeps what was set before it (but the mouse).
TEST_F(HSTLevelLifecycleTest, LevelFlagsAreTheStagesOwnAndARestartKeepsThem)
{
    // What a stage keeps of its flags is stored with a profile, so there has to be one.
    UseProfileDifficulty(1);
    ASSERT_TRUE(level->SetStage(std::string("first")));
    level->SetFlag(num::HashedName("door_open"), true);
    level->SetFlag(num::HashedName("mouse_found"), true);
    ASSERT_TRUE(level->SetStage(std::string("trial")));
    EXPECT_TRUE(level->GetFlags().empty());
    ASSERT_TRUE(level->SetStage(std::string("first")));
    EXPECT_TRUE(level->GetFlags().empty()) << "nothing was saved for the stage";

    level->SetFlag(num::HashedName("door_open"), true);
    level->SetFlag(num::HashedName("mouse_found"), true);
    ReachPlay();
    level->RequestRestart();
    // The restart runs at the end of a tick, and a tick of 0 is enough to bring it about.
    level->Tick(0.0f);
    ASSERT_FALSE(level->IsRestartRequested());
    EXPECT_TRUE(level->HasFlag(num::HashedName("door_open")));
    // Both flags were set again before the restart, so the missing one was dropped by the restart
    // and not by the earlier change of stage.
    EXPECT_FALSE(level->HasFlag(num::HashedName("mouse_found")));
    ASSERT_TRUE(level->SetStage(std::string("trial")));
    EXPECT_TRUE(level->GetFlags().empty());
}

// A stage's load and a restart put the event panel back to its first, hidden state and forget a
// cutscene's borrowed background.
TEST_F(HSTLevelLifecycleTest, StageChangesCloseTheEventPanelAndDropTheBorrowedBackground)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    // Loads the level and waypoints for a while and notes the name of the borrowed background,
    // which lasts until the next stage is set.
    ASSERT_TRUE(level->SetStageTemporary("levels/life.lua", "levels/life_wp.lua", "none"));
    EXPECT_EQ(level->GetTemporaryBGSceneName(), "none");
    ASSERT_TRUE(level->SetStage(std::string("first")));
    EXPECT_EQ(level->GetTemporaryBGSceneName(), "");

    hst::HSTMinigameUI* panel = level->GetGameUI()->GetMinigameUI();
    ASSERT_NE(panel, nullptr);
    // Leaves the panel in the middle of its movement, the state in which a leftover would show
    // most clearly.
    panel->Toggle();
    ASSERT_TRUE(panel->IsAnimating());
    // No tick follows: the panel is put back when the restart is requested, before the reload
    // itself.
    level->RequestRestart();
    EXPECT_FALSE(panel->IsAnimating());
    EXPECT_FALSE(panel->IsOpen());
}

TEST_F(HSTLevelLifecycleTest, ResetActorsPutsTheWalkSpeedBack)
{
    // Written for this test, so that the stage's entry "self" has actor data to be made from.
    WriteData(hst::HSTActorData::kFile, R"(Actors = { { Name = "self", Groups = "self" } })");
    hst::HSTActorData::Instance().Load();
    ASSERT_TRUE(level->SetStage(std::string("last")));
    level->ResetActors(true);
    auto* self = dynamic_cast<hst::HSTActor*>(hst::FindObjectByName(level->GetObjects(), "self"));
    ASSERT_NE(self, nullptr);
    self->SetWalkSpeedFactor(0.5f);
    // With false the actor that is already there is kept: the same pointer is found afterwards,
    // and its factor goes from 0.5 back to 1.
    level->ResetActors(false);
    EXPECT_EQ(hst::FindObjectByName(level->GetObjects(), "self"), self);
    EXPECT_FLOAT_EQ(self->GetWalkSpeedFactor(), 1.0f);
}

TEST_F(HSTLevelLifecycleTest, TickReachesThePartsInOrderAndStopsObjectsWhilePaused)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    ReachPlay();
    auto* obj = new LifeObj(level.get());
    level->AddObject(obj);
    // The clock is read before the first of three quarter-second ticks. The first runs it down,
    // the second is paused and the third has a time scale of 0, so it stands at 0.25 less in both
    // later checks.
    const float clock = level->GetController()->GetLevelTimer().remaining;
    g_lifeTrace.clear();
    level->Tick(0.25f);
    EXPECT_EQ(g_lifeTrace, (std::vector<std::string>{"hud", "object", "events"}));

    // Paused: the play mode's clock stops with the level, objects see 0.
    level->PauseObjects();
    level->PauseObjects();
    level->Tick(0.25f);
    EXPECT_FLOAT_EQ(level->GetController()->GetLevelTimer().remaining, clock - 0.25f);
    // The object is still ticked while paused, but with a step of 0. Code in an object's Tick
    // therefore has to cope with no time passing.
    EXPECT_EQ(obj->ticks.back(), 0.0f);
    level->ResumeObjects();
    EXPECT_FALSE(level->IsPaused()) << "pausing twice and resuming once runs again";

    // Time scale 0: nothing moves.
    level->SetTimeScale(-3.0f);
    EXPECT_EQ(level->GetTimeScale(), 0.0f);
    level->Tick(0.25f);
    EXPECT_FLOAT_EQ(level->GetController()->GetLevelTimer().remaining, clock - 0.25f);
    EXPECT_EQ(obj->ticks.back(), 0.0f);
    level->SetTimeScale(250.0f);
    EXPECT_EQ(level->GetTimeScale(), 100.0f);
    level->SetTimeScale(2.0f);
    level->Tick(0.25f);
    // The tick of 0.25 is doubled by the scale before the object sees it.
    EXPECT_FLOAT_EQ(obj->ticks.back(), 0.5f);
}

TEST_F(HSTLevelLifecycleTest, ClockReportsEachNewWholePercent)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    hst::HSTController& controller = *level->GetController();
    // With 100 seconds the time passed in seconds is also the percentage.
    controller.GetLevelTimer() = math::Counter(100.0f);
    // Forgets whatever was reported while the stage was loading.
    Events().percents.clear();
    struct Step {
        float remaining;
        std::vector<int32_t> reported;
    };
    // With 50.5 left, 49.5 percent have passed, which is reported as 49. The jump to 99 reports
    // the new value alone and not those in between. A time left of 0.1 is still 99 and so adds
    // nothing, and going below zero gives 100.
    const Step steps[] = {
        {50.5f, {49}},
        {0.5f, {49, 99}},
        {0.1f, {49, 99}},  // 0.995 and 0.999 are both 99
        {-0.1f, {49, 99, 100}},
    };
    level->PauseObjects();  // the clock stands still; the report still runs
    for (const Step& step : steps) {
        controller.GetLevelTimer().remaining = step.remaining;
        level->Tick(0.0f);
        EXPECT_EQ(Events().percents, step.reported) << step.remaining;
    }
}

TEST_F(HSTLevelLifecycleTest, SuspendOpensTheMenuInPlayElseStopsTime)
{
    ASSERT_TRUE(level->SetStage(std::string("first")));
    ReachPlay();
    auto& hud = static_cast<LifeHud&>(*level->GetGameUI());
    // In play the menu is asked for and is left to hold the game, so the time scale is not
    // touched.
    level->OnSuspend();
    EXPECT_EQ(hud.gameMenuRequests, 1);
    EXPECT_EQ(level->GetTimeScale(), 1.0f);
    // A paused level no longer counts as open for the menu, so the second suspend takes the other
    // way and stops time.
    level->PauseObjects();
    level->OnSuspend();
    EXPECT_EQ(hud.gameMenuRequests, 1);
    EXPECT_EQ(level->GetTimeScale(), 0.0f);
    // Resuming restores the scale of 1 that was there before the suspend.
    level->OnResume();
    EXPECT_EQ(level->GetTimeScale(), 1.0f);
}

TEST_F(HSTLevelLifecycleTest, FailedStagesAreLoggedAndReturnFalse)
{
    // A name that is not in the stage table fails before any mode is made.
    EXPECT_FALSE(level->SetStage(std::string("nowhere")));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Unable to load stage : nowhere"));
    EXPECT_EQ(level->GetCurrentMode(), nullptr);
    EXPECT_FALSE(level->SetStage(std::string("nofile")));
    EXPECT_TRUE(testsupport::LogCapture::Contains("Unable to load level file  : nofile"));
    // A failed load must not leave the level in its loading state.
    EXPECT_FALSE(level->IsLoading());
    // Not the 12 by 8 of the fixture's level file: without a file that loads, the level has a size
    // of its own.
    EXPECT_EQ(level->GetWidth(), 66);
    EXPECT_EQ(level->GetHeight(), 48);
}

TEST_F(HSTLevelLifecycleTest, ResetActorsSkipsAnEntryWithoutItsWaypoint)
{
    ASSERT_TRUE(level->SetStage(std::string("last")));
    // Setting the stage may have logged the same message already; clearing the log makes sure that
    // the one found below comes from ResetActors.
    testsupport::LogCapture::Clear();
    level->ResetActors(true);
    EXPECT_TRUE(testsupport::LogCapture::Contains(
        "Basic waypoint / actor pair is invalid because waypoint doesn't exist: cleaner[3]"));
    EXPECT_EQ(hst::HSTLevel::GetCurrent(), level.get());
}

// Where ranges overlap, the region the table lists first wins, whatever its RegionID.
TEST_F(HSTLevelLifecycleTest, RegionForStageTakesLevelAndBonusRanges)
{
    WriteData(hst::HSTMapRegionData::kFile, R"(MapRegions = {
  { Name = "town", RegionID = 1, FirstLevelID = 1, LastLevelID = 5, FirstBonusID = 100, LastBonusID = 101 },
  { Name = "coast", RegionID = 2, FirstLevelID = 6, LastLevelID = 10 },
  { Name = "isle", RegionID = 0, FirstLevelID = 4, LastLevelID = 12 },
})");
    hst::HSTMapRegionData::Instance().Load();
    // Stage 5 lies in "town" and "isle", and 6 in "coast" and "isle"; the region listed first gets
    // them although the RegionID of "isle" is lower. Stage 101 is found through the bonus range,
    // and 11 is left to "isle" alone. Neither 13 nor 0 has a region, which also shows that leaving
    // out the bonus range does not claim stage 0.
    const struct {
        int32_t id;
        const char* region;
    } cases[] = {{1, "town"}, {5, "town"}, {6, "coast"}, {101, "town"}, {11, "isle"}, {13, nullptr}, {0, nullptr}};
    for (const auto& c : cases) {
        // Asked for without a map object; the loaded region table is enough. A miss gives null and
        // a log line with the stage's number, so callers have to check the result.
        const hst::HSTMapRegionInfo* region = hst::HSTMap::GetRegionForStage(c.id);
        if (!c.region) {
            EXPECT_EQ(region, nullptr) << c.id;
            EXPECT_TRUE(testsupport::LogCapture::Contains("LevelID " + std::to_string(c.id) +
                                                          " does not have an associated Mapregion?"));
            continue;
        }
        ASSERT_NE(region, nullptr) << c.id;
        EXPECT_EQ(region->Name, num::HashedName(c.region)) << c.id;
    }
}

} // namespace
} // namespace hsttest
