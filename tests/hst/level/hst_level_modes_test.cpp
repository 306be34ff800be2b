// The level's modes one at a time on a fixture level: the play mode's drop tray, its wait for
// the salon to empty and the challenge diamond; the upgrade mode's marks, previews, purchases
// and global effects; the prop menu's confirm and fade; the cutscene mode's fade-in; and the
// end-level mode's dim and result.
#include "../interface/hst_answering_game_ui.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_cutscene_exclusive_mode.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/level/hst_end_level_mode.h"
#include "hst/level/hst_event_manager.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_help_mode.h"
#include "hst/interface/hst_help_ui.h"
#include "hst/level/hst_play_mode.h"
#include "hst/data/hst_profile.h"
#include "hst/level/hst_prop_menu_mode.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_tip_popup.h"
#include "hst/level/hst_upgrade_mode.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/data/hst_upgrade_tables.h"
#include "../world/hst_world_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace hsttest {
namespace {

class ModesEvents : public hst::HSTEventManager {
public:
    void OnLevelEnd() override { ++levelEnds; }
    int32_t levelEnds = 0;
};

// Counts what the modes ask of the inventory instead of holding items.
class ModesController : public hst::HSTController {
public:
    using HSTController::HSTController;
    // The base is not called and the answer is false, so no item leaves the tray and the list
    // shows purely what was asked. A target other than null fails the running test without
    // stopping it.
    bool RemoveInventoryItem(int32_t slot, hst::HSTObj* target) override
    {
        removals.push_back(slot);
        EXPECT_EQ(target, nullptr);
        return false;
    }
    // Counts the request and then lets the real award run. This keeps how often the modes ask
    // apart from how often money is paid: two requests can still leave the profile with a single
    // payment of 100.
    void AwardStarCash(bool won) override
    {
        ++awards;
        HSTController::AwardStarCash(won);
    }
    std::vector<int32_t> removals;
    int32_t awards = 0;
};

using ModesHud = hsttest::AnsweringGameUI<>;

// An action that runs until it is told to stop.
class ModesHoldAction : public hst::HSTAction {
public:
    // The name and the object are what the play mode can tell this action by, such as "use_prop"
    // on a chair. It does no work of its own, so a test ends it with MarkInterrupted followed by a
    // tick of the actor.
    ModesHoldAction(hst::HSTActor* actor, const char* name, hst::HSTObj* object) : HSTAction(actor)
    {
        SetName(name);
        SetObject(object);
    }
};

// Writes down the tips the modes ask for.
class ModesLevel : public hst::HSTLevel {
public:
    using HSTLevel::SetModes;
    // Keeps the tip's name and target and does not call the base, so no popup opens. The modes are
    // expected to pass false for once, since the same tip may be asked for again on a later
    // confirm.
    void TriggerTipPopup(const num::HashedName& tip, bool once, hst::HSTObj* target, void*, hst::HSTTipPopup::Callback,
                         hst::HSTObj*) override
    {
        tips.push_back({tip.GetName(), target});
        EXPECT_FALSE(once);
    }
    std::vector<std::pair<std::string, hst::HSTObj*>> tips;
};

// Records each save of the game with what the profile held at that moment.
class SavingEndMode : public hst::HSTEndLevelMode {
public:
    explicit SavingEndMode(hst::HSTLevel* level) : HSTEndLevelMode(level) {}
    // Takes the place of the real save. The stored value shows the order of steps: 1 means the
    // star cash was recorded before the save, 0 would mean it came too late or was not earned, and
    // -1 that no profile was selected.
    void SaveGame() override
    {
        hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
        saves.push_back(profile ? profile->GetLevelValue("salon_test", "cash1") : -1);
    }
    std::vector<int32_t> saves;
};

class ModesCutscenes : public hst::HSTCutsceneManager {
public:
    // The answer tells the mode whether a cutscene began. Nothing is played either way, so a mode
    // that has started can finish as soon as its own fade is over.
    bool OnEvent(hst::HSTLevel*, const std::string& name) override
    {
        events.push_back(name);
        return starts;
    }
    bool ShouldHideProps() override { return hide; }
    bool ShouldResetActors() override { return resetActors; }
    bool starts = true;
    bool hide = true;
    bool resetActors = true;
    std::vector<std::string> events;
};

// Each prop carries one trait that a test needs: two chairs that can replace each other, towels
// whose only state is the pickup state, a plant without a logic, a dryer tied to menu slot 1 and a
// sign that cutscenes may hide.
inline const char* kModesProps = R"(Props = {
  { Name = "chair", States = "free,cleaning_chair", ActiveLogic = "seat", AccessDir = "UP" },
  { Name = "chair_deluxe", States = "free", ActiveLogic = "seat", AccessDir = "UP" },
  { Name = "towels", States = "prop_pickup" },
  { Name = "plant", States = "free" },
  { Name = "dryer", States = "free", Slot = 1 },
  { Name = "door_sign", States = "free", HideDuringCutscene = 1 },
})";

// No state sets an ActivationTime, so the loaded records hold -1. The effects test builds its sums
// on that value.
inline const char* kModesStates = R"(PropStates = {
  { Name = "free" }, { Name = "cleaning_chair" }, { Name = "prop_pickup" },
})";

// The index windows decide what a stage offers: stage 1 has Deluxe and Plants, stage 2 adds Spa,
// and stage 9 has nothing. Spa names Deluxe in ReplaceUpgrade, so owning both must silence the
// global effect of Deluxe.
inline const char* kModesUpgrades = R"(Upgrades = {
  { Name = "Deluxe", AvailableFromIndex = 1, AvailableUntilIndex = 3, Cost = 300,
    ReplaceProp = "chair[chair_deluxe]", GlobalEffect = "calm", LocalEffect = "soft" },
  { Name = "Plants", AvailableFromIndex = 1, AvailableUntilIndex = 3, Cost = 50, ReplaceProp = "new[plant]" },
  { Name = "Spa", AvailableFromIndex = 2, AvailableUntilIndex = 3, Cost = 10, ReplaceProp = "chair[chair]",
    ReplaceUpgrade = "Deluxe", GlobalEffect = "spa" },
})";

// Upgrades name an effect without its number, so "calm" leads to the record "calm1". No upgrade
// refers to "slow"; the prop state test switches it on by hand.
inline const char* kModesEffects = R"(UpgradeEffects = {
  { Name = "calm1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "scale 1.25" },
  { Name = "spa1", AffectsWhere = "customers", AffectsWhat = "WaitCycle", AffectsHow = "scale 2" },
  { Name = "slow1", AffectsWhere = "propstates", AffectsWho = "free", AffectsWhat = "ActivationTime", AffectsHow = "add 2" },
})";

class HSTLevelModesTest : public HSTWorldTest {
protected:
    // The tables and the active effects live in process-wide instances, so each test loads its own
    // and clears the effects another may have left. The level has to exist before the controller
    // and the HUD, whose constructors take it, and the stage is attached last, when all of these
    // are in place.
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        WriteData(hst::HSTPropData::kFile, kModesProps);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, kModesStates);
        hst::HSTPropStateData::Instance().Load();
        WriteData(hst::HSTUpgradeData::kFile, kModesUpgrades);
        hst::HSTUpgradeData::Instance().Load();
        WriteData(hst::HSTUpgradeEffectData::kFile, kModesEffects);
        hst::HSTUpgradeEffectData::Instance().Load();
        hst::HSTUpgradeSystem::Instance().ClearEffects();
        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "server" }, { Name = "cleaner" }, { Name = "self" }, { Name = "barber" } })");
        hst::HSTActorData::Instance().Load();
        WriteData(hst::HSTPropMenuData::kFile, R"(PropMenu = {
            { Name = "dryers", Slot = 1, AvailableFromIndex = 2, AvailableUntilIndex = 2 } })");
        hst::HSTPropMenuData::Instance().Load();
        ::Keywords::SetProfileSource(&profileSource);
        FreshProfile();
        level = std::make_unique<ModesLevel>();
        level->SetController(new ModesController(level.get()));
        level->SetEventManager(new ModesEvents);
        level->SetGameUI(new ModesHud(level.get()));
        stage.Name = num::HashedName("salon_test");
        stage.Index = 1;
        Attach("");
        testsupport::LogCapture::Clear();
    }
    // The level goes first, while the tables, the profile and the keyword source it may use are
    // still there. The keyword source is a member of this fixture, so its pointer must be
    // withdrawn before the fixture is destroyed.
    void TearDown() override
    {
        level.reset();
        // The help mode asks for the process-wide help screen.
        hst::HSTHelpUI::DestroyInstance();
        hst::HSTUpgradeSystem::Instance().ClearEffects();
        hst::HSTSaveData::Instance().Clear();
        ::Keywords::SetProfileSource(nullptr);
        HSTWorldTest::TearDown();
    }

    // A new, empty profile is the current one.
    void FreshProfile()
    {
        // The profile pointer is set anew on each call. Tests that loop over cases must read it
        // after the call, because money, upgrades and completed levels of the previous case belong
        // to the old profile.
        hst::HSTSaveData::Instance().Clear();
        profile = hst::HSTSaveData::Instance().SetProfile(new hst::HSTProfile, 0);
        hst::HSTSaveData::Instance().SelectProfile(0);
    }
    // The stage is one shared object that is changed in place. Set its Index or Event before
    // calling this, so that applying the logic works with the new values.
    void Attach(const std::string& logic)
    {
        stage.Logic = logic;
        level->SetStage(&stage);
        level->ApplyStageLogic();
    }
    // The casts in these accessors are unchecked. They hold because SetUp installs exactly these
    // types, so a test that puts in another controller, event manager or HUD must not use them.
    ModesController& Counting() { return static_cast<ModesController&>(*level->GetController()); }
    ModesEvents& Events() { return static_cast<ModesEvents&>(*level->GetEventManager()); }
    ModesHud& Hud() { return static_cast<ModesHud&>(*level->GetGameUI()); }
    ModesLevel& Tips() { return static_cast<ModesLevel&>(*level); }
    // A play mode whose level clock has run out.
    std::unique_ptr<hst::HSTPlayMode> ClosingPlay()
    {
        // The timer is given a length of 10 s but a remaining time just below 0, the point at
        // which time counts as up. The tick of 0 lets the mode notice this without moving any
        // clock. It is also a full frame, so whatever the mode does after closing has already had
        // one chance to happen.
        auto play = std::make_unique<hst::HSTPlayMode>(level.get());
        play->Enter();
        Controller().StopSpawning();
        Controller().GetLevelTimer() = math::Counter(10.0f);
        Controller().GetLevelTimer().remaining = -0.01f;
        float dt = 0.0f;
        play->Tick(dt);
        EXPECT_TRUE(play->IsTimeUp());
        return play;
    }
    // An actor of the level whose running action is one that never ends.
    hst::HSTActor* BusyActor(const char* name, const char* action, hst::HSTObj* object)
    {
        // No test adds the actor first, so this relies on the true flag to yield one. The tick of
        // 0 turns the queued action into the current one; until then a mode would find the actor
        // idle.
        hst::HSTActor* actor = level->FindActor(num::HashedName(name), true);
        EXPECT_NE(actor, nullptr);
        actor->QueueActionSet(new ModesHoldAction(actor, action, object), true, "test");
        actor->Tick(0.0f);
        EXPECT_NE(actor->GetCurrentAction(), nullptr);
        return actor;
    }

    hst::HSTStageInfo stage;
    hst::HSTProfile* profile = nullptr;
    FirstProfileKeywords profileSource;
};

// ---- Play mode ----------------------------------------------------------------------------------

TEST_F(HSTLevelModesTest, DropTrayPeriodIsKeptWithinOneAndAHundredSecondsOnChallengeStagesOnly)
{
    struct Case {
        const char* logic;
        bool on;
        float period;
    };
    // Periods are clamped to the range 1 to 100, so 0.5 becomes 1 and 250 becomes 100. A word that
    // is not a number also ends at 1. The tray stays off without "challenge", and "drop_trays"
    // must not pass for "drop_tray".
    const Case cases[] = {
        {"challenge, drop_tray[0.5]", true, 1.0f},   {"challenge, drop_tray[250]", true, 100.0f},
        {"challenge, drop_tray[20]", true, 20.0f},   {"challenge, drop_tray[1]", true, 1.0f},
        {"challenge, drop_tray[100]", true, 100.0f}, {"challenge, drop_tray[soon]", true, 1.0f},
        {"drop_tray[20]", false, 0.0f},              {"challenge, drop_trays[20]", false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logic);
        Attach(c.logic);
        hst::HSTPlayMode play(level.get());
        play.Enter();
        EXPECT_EQ(play.IsDropTrayOn(), c.on);
        if (c.on) {
            EXPECT_FLOAT_EQ(play.GetDropTimer().duration, c.period);
            EXPECT_FLOAT_EQ(play.GetDropTimer().remaining, c.period);
        }
    }
}

TEST_F(HSTLevelModesTest, DropTrayEmptiesTheWholeTrayOncePerPeriodAndStandsStillWhilePaused)
{
    // With a period of 2 s the ticks leave 1, then 0.01, then about -0.01, and only the last one
    // empties the tray. The timer then restarts at the full 2 s; the 0.01 s of overshoot is not
    // carried over.
    Attach("challenge, drop_tray[2]");
    Controller().StopSpawning();
    Controller().SetInventoryCapacity(4);
    hst::HSTPlayMode play(level.get());
    play.Enter();
    float dt = 1.0f;
    play.Tick(dt);
    dt = 0.99f;
    play.Tick(dt);
    EXPECT_TRUE(Counting().removals.empty()) << "the timer is at 0.01 s, not below 0";
    dt = 0.02f;
    play.Tick(dt);
    EXPECT_EQ(Counting().removals, std::vector<int32_t>(4, 0)) << "slot 0 as often as the tray holds";
    EXPECT_FLOAT_EQ(play.GetDropTimer().remaining, 2.0f);
    // The mode writes 0 back through the reference, so whatever runs after it in the frame stands
    // still too. Without that, 5 s would run the 2 s timer out and drop the tray again.
    level->PauseObjects();
    dt = 5.0f;
    play.Tick(dt);
    EXPECT_EQ(dt, 0.0f) << "a paused level ticks with 0";
    EXPECT_FLOAT_EQ(play.GetDropTimer().remaining, 2.0f);
    EXPECT_EQ(Counting().removals.size(), 4u);
}

TEST_F(HSTLevelModesTest, AfterClosingTheStaffCleaningAPropKeepPlayOpen)
{
    struct Case {
        const char* actor;
        const char* state;
        bool keepsOpen;
    };
    // Two conditions must hold together: the actor is the server, the cleaner or "self", and the
    // prop it uses is in a cleaning state. The last two rows each break one of them, and play may
    // close at once.
    const Case cases[] = {
        {"server", "cleaning_chair", true}, {"cleaner", "cleaning_chair", true}, {"self", "cleaning_chair", true},
        {"server", "free", false},          {"barber", "cleaning_chair", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.actor) + " at " + c.state);
        hst::HSTProp* chair = AddProp("chair", 3, 3);
        ASSERT_NE(chair, nullptr);
        chair->SetState(c.state, true);
        hst::HSTActor* actor = BusyActor(c.actor, "use_prop", chair);
        auto play = ClosingPlay();
        EXPECT_EQ(play->IsDone(), !c.keepsOpen);
        actor->GetCurrentAction()->MarkInterrupted();
        actor->Tick(0.0f);
        float dt = 0.0f;
        play->Tick(dt);
        EXPECT_TRUE(play->IsDone()) << "once the action has ended";
        // The removed objects are taken out before the next case, which puts its own chair on the
        // same spot and looks for its own actor.
        level->RemoveObject(actor);
        level->RemoveObject(chair);
        level->GetObjects().RemoveFlaggedObjects();
    }
}

TEST_F(HSTLevelModesTest, TheEndEvaluationWaitsWhileAGroupWaitsForThePlayer)
{
    auto* group = new hst::HSTCustomerGroup(level.get());
    auto* customer = new hst::HSTActor(level.get());
    level->AddObject(customer);
    group->AddMember(customer);
    Controller().AddCustomerGroup(group);
    // The action's name is what marks the customer as waiting for the player. The tick makes it
    // current before the closing frame inside ClosingPlay looks at it.
    customer->QueueActionSet(new ModesHoldAction(customer, "wait_service_prop", nullptr), true, "test");
    customer->Tick(0.0f);
    auto play = ClosingPlay();
    EXPECT_EQ(Events().levelEnds, 0) << "the customer waits for service";
    customer->GetCurrentAction()->MarkInterrupted();
    customer->Tick(0.0f);
    float dt = 0.0f;
    // The level-end event is not held back after its first call, so three frames give three calls
    // and a handler must bear being called repeatedly. Play itself stays open until the group has
    // left, which is a separate condition.
    for (int i = 0; i < 3; ++i) play->Tick(dt);
    EXPECT_EQ(Events().levelEnds, 3) << "called every frame once nobody waits";
    EXPECT_FALSE(play->IsDone()) << "the group is still inside";
}

TEST_F(HSTLevelModesTest, AChallengeWonWithoutAnEventEarnsItsDiamondOnce)
{
    struct Case {
        const char* logic;
        const char* event;
        int32_t score;
        bool marked;
    };
    // The first row meets all three conditions: a challenge stage, no event name and a score that
    // reaches the first star at 50. Each other row breaks exactly one of them.
    const Case cases[] = {
        {"challenge", "", 100, true},
        {"challenge", "towel_rush", 100, false},
        {"challenge", "", 0, false},
        {"", "", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.logic) + "/" + c.event + "/" + std::to_string(c.score));
        FreshProfile();
        stage.Event = num::HashedName(c.event);
        Attach(c.logic);
        level->SetStarGoal(1, 50);
        // The controller is shared by all cases, so the difference is added to reach the wanted
        // score. Going from 100 to 0 adds -100, and the next row adds 100 again.
        Controller().AddScore(c.score - Controller().GetScore());
        hst::HSTPlayMode play(level.get());
        // The diamond is given on Exit, even for a mode that was not entered. Its key is the stage
        // name with "_challenge" added, apart from the stage's ordinary record.
        play.Exit();
        EXPECT_EQ(profile->IsLevelComplete("salon_test_challenge"), c.marked);
        if (c.marked) {
            // The second win finds the key set and leaves it.
            play.Exit();
            EXPECT_TRUE(profile->IsLevelComplete("salon_test_challenge"));
        }
    }
}

TEST_F(HSTLevelModesTest, PlayOffersOnlyWhatAClickCanReach)
{
    auto* group = new hst::HSTCustomerGroup(level.get());
    auto* leader = new hst::HSTActor(level.get());
    auto* follower = new hst::HSTActor(level.get());
    level->AddObject(leader);
    level->AddObject(follower);
    group->AddMember(leader);
    group->AddMember(follower);
    Controller().AddCustomerGroup(group);
    hst::HSTProp* seat = AddProp("chair", 3, 3);
    ASSERT_NE(seat, nullptr);
    // A seat nobody uses is offered when its state has something to do on use.
    seat->GetCurrentState().OnUse = "t_use";
    hst::HSTProp* plant = AddProp("plant", 4, 4);
    hst::HSTPlayMode play(level.get());
    group->SetState("WAITING_TO_PAY");
    EXPECT_FALSE(play.OnObjectClick(leader, {}));
    std::vector<hst::HSTObj*> candidates{leader, follower, seat, plant};
    // The filter shortens the given list in place. Of the four objects only the seat remains, and
    // it would go as well without the OnUse set on its state above.
    play.FilterClickable(candidates);
    // Customers without a table and without clickable logics are not offered; a prop without a
    // logic and without click lists is not either.
    EXPECT_EQ(candidates, std::vector<hst::HSTObj*>{seat});
    EXPECT_FALSE(play.OnObjectClick(plant, {}));
    plant->SetClickPriority(-1.0f);
    EXPECT_TRUE(play.OnObjectClick(plant, {})) << "below 0 the click is swallowed";
}

TEST_F(HSTLevelModesTest, PlayHandsOverToAHelpModeThatReturnsWithoutReentering)
{
    hst::HSTPlayMode play(level.get());
    // The caller owns the help mode, while the help mode merely points back at play as its next
    // mode. Play must therefore outlive it, which the order of these two declarations ensures.
    std::unique_ptr<hst::HSTLevelMode> help(play.CreateHelpMode());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetName(), "help");
    EXPECT_EQ(help->GetNextMode(), &play);
    float dt = 0.5f;
    // Even before Enter the help mode sets dt to 0, so no game time passes through it.
    help->Tick(dt);
    EXPECT_EQ(dt, 0.0f);
    // No help screen yet: the help closes rather than leave the level frozen.
    help->Enter();
    EXPECT_TRUE(level->IsPaused());
    EXPECT_TRUE(help->IsDone());
    help->Exit();
    EXPECT_FALSE(level->IsPaused());
}

// ---- Upgrade mode -------------------------------------------------------------------------------

TEST_F(HSTLevelModesTest, WithNothingToBuyTheUpgradeModeEndsAtOnceAndShowsThePickupsAgain)
{
    // The upgrades in the table end at index 3, so stage 9 has none on offer. Enter hides the
    // pickups even then, which is why Exit must still run for a mode that is done at once.
    stage.Index = 9;
    Attach("");
    hst::HSTProp* towels = AddProp("towels", 2, 2);
    ASSERT_NE(towels, nullptr);
    hst::HSTUpgradeMode mode(level.get());
    mode.Enter();
    EXPECT_TRUE(mode.IsDone());
    EXPECT_FALSE(towels->IsVisible());
    mode.Exit();
    EXPECT_TRUE(towels->IsVisible());
}

TEST_F(HSTLevelModesTest, UpgradeModeMarksWhatCanBeReplacedAndPreviewsNewObjects)
{
    hst::HSTProp* chair = AddProp("chair", 3, 3);
    auto* plant = static_cast<hst::HSTProp*>(hst::HSTObj::CreateFromName("PROP", level.get(), "plant"));
    ASSERT_NE(chair, nullptr);
    ASSERT_NE(plant, nullptr);
    // The preview is taken from the level's hidden objects, so the plant has to be there before
    // Enter. While the mode is open the plant is also among the visible objects, and Exit takes it
    // out of those alone.
    level->GetHiddenObjects().AddObject(plant);
    auto mode = std::make_unique<hst::HSTUpgradeMode>(level.get());
    mode->Enter();
    EXPECT_TRUE(chair->IsTagged());
    EXPECT_TRUE(level->GetObjects().Contains(plant)) << "the preview of the new plant";
    EXPECT_TRUE(plant->IsTagged());
    std::vector<hst::HSTObj*> candidates{chair, plant};
    auto* untagged = AddProp("dryer", 5, 5);
    candidates.push_back(untagged);
    mode->FilterClickable(candidates);
    EXPECT_EQ(candidates, (std::vector<hst::HSTObj*>{chair, plant}));
    mode->Exit();
    EXPECT_FALSE(chair->IsTagged());
    EXPECT_FALSE(level->GetObjects().Contains(plant));
    EXPECT_TRUE(level->GetHiddenObjects().Contains(plant)) << "taken out, not deleted";
    // A mode dropped with its preview still out leaves the object to the hidden list alone.
    mode = std::make_unique<hst::HSTUpgradeMode>(level.get());
    mode->Enter();
    ASSERT_TRUE(level->GetObjects().Contains(plant));
    // The destructor has to do this part of Exit as well. If it did not, the plant would stay on
    // show in the level although no mode was left to take it back.
    mode.reset();
    EXPECT_FALSE(level->GetObjects().Contains(plant));
}

TEST_F(HSTLevelModesTest, BuyPaysAppliesAndRefusesWhenTheMoneyIsShort)
{
    struct Case {
        int32_t money;
        bool bought;
    };
    // Deluxe costs 300, so 299 is refused with the money untouched, and exactly 300 is enough and
    // leaves 0. A refused purchase must also leave the old chair unreplaced.
    const Case cases[] = {{299, false}, {300, true}, {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        FreshProfile();
        profile->AddMoney(c.money);
        hst::HSTProp* chair = AddProp("chair", 3, 3);
        ASSERT_NE(chair, nullptr);
        hst::HSTUpgradeMode mode(level.get());
        // The answering item screen buys at once.
        EXPECT_TRUE(mode.OnObjectClick(chair, {}));
        ASSERT_NE(mode.GetOpenUpgrade(), nullptr);
        EXPECT_EQ(mode.GetOpenUpgrade()->Name, num::HashedName("Deluxe"));
        EXPECT_EQ(profile->HasUpgrade("Deluxe"), c.bought);
        EXPECT_EQ(profile->GetMoney(), c.bought ? c.money - 300 : c.money);
        std::vector<hst::HSTProp*> deluxe;
        level->FindProps(num::HashedName("chair_deluxe"), deluxe);
        EXPECT_EQ(deluxe.size(), c.bought ? 1u : 0u);
        // Walking by index works because RemoveObject marks an object and leaves the list its
        // size. If it shrank the list at once, every second object would be skipped. The call
        // below then takes the marked ones out.
        for (size_t i = 0; i < level->GetObjects().Size(); ++i) level->RemoveObject(level->GetObjects().At(i));
        level->GetObjects().RemoveFlaggedObjects();
    }
}

TEST_F(HSTLevelModesTest, ExitActivatesOnlyTheGlobalEffectsOfUpgradesNoOwnedUpgradeSupersedes)
{
    struct Case {
        int32_t stageIndex;
        std::vector<std::string> owned;
        std::vector<std::string> effects;
    };
    // The second row is the one that matters: both upgrades are owned, but Spa replaces Deluxe, so
    // "calm1" must be missing. Otherwise both would scale WaitCycle, by 1.25 and by 2.
    const Case cases[] = {
        {1, {"Deluxe"}, {"calm1"}},
        {2, {"Deluxe", "Spa"}, {"spa1"}},
        {2, {"Spa"}, {"spa1"}},
        {2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned.size());
        FreshProfile();
        for (const std::string& name : c.owned) profile->AddUpgrade(name);
        stage.Index = c.stageIndex;
        Attach("");
        hst::HSTProp* chair = AddProp("chair", 3, 3);
        hst::HSTUpgradeMode mode(level.get());
        mode.Enter();
        mode.Exit();
        std::vector<std::string> active;
        for (const auto* effect : hst::HSTUpgradeSystem::Instance().GetActiveEffects()) {
            active.push_back(effect->Name.GetName());
        }
        EXPECT_EQ(active, c.effects);
        // The local effect follows a rule of its own. It stays "soft" while Deluxe is owned, even
        // in the row where Spa has superseded the global effect of Deluxe.
        const bool ownsDeluxe = profile->HasUpgrade("Deluxe");
        EXPECT_EQ(chair->GetLocalEffectName(), ownsDeluxe ? "soft" : "");
        level->RemoveObject(chair);
        level->GetObjects().RemoveFlaggedObjects();
    }
}

// A prop's own copy of its state takes the active effects each time it enters the state, and a
// stage's "override" on top; play re-enters every state, so the effects count once, not twice.
TEST_F(HSTLevelModesTest, PropStatesTakeTheirEffectsOncePerEntryAndTheStagesOverrideOnTop)
{
    hst::HSTUpgradeSystem::Instance().SetGlobalEffect("slow", true);
    hst::HSTProp* chair = AddProp("chair", 3, 3);
    ASSERT_NE(chair, nullptr);
    ASSERT_EQ(chair->GetState().GetName(), "free");
    // Entering the state again starts from the table's -1 and adds 2, giving 1. Were the effect
    // added to the value already in the prop's copy, this second entry would give 3.
    chair->SetState("free", true);
    EXPECT_FLOAT_EQ(chair->GetStateInfo()->ActivationTime, 1.0f) << "-1 from the table, 2 added";
    hst::HSTPlayMode play(level.get());
    play.Enter();
    EXPECT_FLOAT_EQ(chair->GetStateInfo()->ActivationTime, 1.0f);
    EXPECT_FLOAT_EQ(hst::HSTPropStateData::Instance().Find(std::string("free"))->ActivationTime, -1.0f)
        << "the table's record stays as read";

    // The override is added to the result of the effect: -1 plus 2 plus 5 is 6. The override below
    // names another state, so the value falls back to 1 and nothing of the earlier stage logic
    // remains.
    Attach("override[propstates, free, ActivationTime, add 5]");
    chair->SetState("free", true);
    EXPECT_FLOAT_EQ(chair->GetStateInfo()->ActivationTime, 6.0f);
    Attach("override[propstates, busy, ActivationTime, add 5]");
    chair->SetState("free", true);
    EXPECT_FLOAT_EQ(chair->GetStateInfo()->ActivationTime, 1.0f) << "another state's override";
}

// ---- Prop menu ----------------------------------------------------------------------------------

TEST_F(HSTLevelModesTest, PropMenuConfirmWithAnOpenSlotPointsTheTipAtItAndStays)
{
    // The menu entry for slot 1 is offered at index 2 alone, so the stage must be attached with
    // that index before the choices are loaded.
    stage.Index = 2;
    Attach("");
    hst::HSTProp* dryer = AddProp("dryer", 5, 5);
    Controller().LoadPropMenuChoices();
    ASSERT_NE(Controller().GetFirstPropMenuProp(), nullptr);
    hst::HSTPropMenuMode mode(level.get());
    // The answering screen cannot choose for a slot with one prop; its confirm finds it open.
    mode.Enter();
    mode.Confirm();
    using Tip = std::pair<std::string, hst::HSTObj*>;
    // One tip comes from the answering screen's confirm during Enter and one from the direct call.
    // Neither starts a fade, so even a tick of 5 s leaves the mode open and the colour clear.
    EXPECT_EQ(Tips().tips, (std::vector<Tip>{{"tip_unselected_prop", dryer}, {"tip_unselected_prop", dryer}}));
    EXPECT_FALSE(mode.IsFading());
    float dt = 5.0f;
    mode.Tick(dt);
    EXPECT_FALSE(mode.IsDone());
    EXPECT_EQ(mode.GetFadeColour(), 0u);
    mode.Exit();
    EXPECT_FALSE(Hud().upgradeUIShown);
}

TEST_F(HSTLevelModesTest, PropMenuConfirmWithEveryChoiceMadeFadesToBlackInOneSecond)
{
    hst::HSTPropMenuMode mode(level.get());
    EXPECT_TRUE(mode.ForcesTips());
    hst::HSTProp* dryer = AddProp("dryer", 5, 5);
    hst::HSTProp* chair = AddProp("chair", 3, 3);
    std::vector<hst::HSTObj*> candidates{chair, dryer};
    // Only props with a slot can be chosen here, so the chair is dropped although it would be of
    // interest in other modes.
    mode.FilterClickable(candidates);
    EXPECT_EQ(candidates, std::vector<hst::HSTObj*>{dryer});
    mode.Confirm();
    EXPECT_TRUE(mode.IsFading()) << "no open choice on this stage";
    EXPECT_TRUE(Tips().tips.empty());
    EXPECT_EQ(mode.GetFadeColour(), 0x00000000u);
    float dt = 0.5f;
    mode.Tick(dt);
    // The alpha is the top byte and is cut down, not rounded: half of 255 is 127.5, which becomes
    // 127 or 0x7F. A confirm that restarted the fade would bring it back to 0.
    EXPECT_EQ(mode.GetFadeColour(), 0x7F000000u);
    // Play pressed again while the salon fades: the fade goes on, not over again.
    mode.Confirm();
    EXPECT_EQ(mode.GetFadeColour(), 0x7F000000u);
    dt = 0.5f;
    mode.Tick(dt);
    EXPECT_FALSE(mode.IsDone()) << "remaining time 0 is not below 0";
    dt = 0.01f;
    mode.Tick(dt);
    EXPECT_TRUE(mode.IsDone());
    EXPECT_EQ(mode.GetFadeColour(), 0xFF000000u) << "black until the next mode draws";
}

// ---- Cutscene mode ------------------------------------------------------------------------------

TEST_F(HSTLevelModesTest, CutsceneModeFadesInFromBlackOverOneSecond)
{
    auto* cutscenes = new ModesCutscenes;
    level->SetCutsceneManager(cutscenes);
    hst::HSTCutsceneExclusiveMode mode(level.get(), "EndPropMenuMode", true);
    mode.Enter();
    EXPECT_EQ(cutscenes->events, std::vector<std::string>{"EndPropMenuMode"});
    EXPECT_TRUE(mode.HasStarted());
    EXPECT_EQ(mode.GetFadeColour(), 0xFF000000u) << "black at the first frame";
    float dt = 0.25f;
    mode.Tick(dt);
    // After 0.25 s, three quarters of the fade remain: 0.75 times 255 is 191.25, cut to 191 or
    // 0xBF. The next tick of 0.8 s overshoots the end, and the colour must stop at 0 and not wrap.
    EXPECT_EQ(mode.GetFadeColour(), 0xBF000000u);
    dt = 0.8f;
    mode.Tick(dt);
    EXPECT_EQ(mode.GetFadeColour(), 0u);
    EXPECT_TRUE(mode.IsDone()) << "the stand-in manager plays nothing";
}

TEST_F(HSTLevelModesTest, PropsHiddenDuringCutscenesFollowTheTriggerAndComeBackInPlay)
{
    auto* cutscenes = new ModesCutscenes;
    level->SetCutsceneManager(cutscenes);
    hst::HSTProp* sign = AddProp("door_sign", 6, 6);
    hst::HSTProp* plant = AddProp("plant", 4, 4);
    ASSERT_NE(sign, nullptr);
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide);
        cutscenes->hide = hide;
        hst::HSTCutsceneExclusiveMode mode(level.get(), "LevelEnd", false);
        mode.Enter();
        EXPECT_EQ(sign->IsVisible(), !hide);
        EXPECT_TRUE(plant->IsVisible());
        // The cutscene mode has not been exited at this point, so it is play's own Enter that
        // brings the sign back. The plant lacks the hide flag and stays visible throughout.
        hst::HSTPlayMode play(level.get());
        play.Enter();
        EXPECT_TRUE(sign->IsVisible());
    }
}

TEST_F(HSTLevelModesTest, ACutsceneStopsTheActorsAtItsStartAndClearsWhatItLeftThemAtItsEnd)
{
    auto* cutscenes = new ModesCutscenes;
    // The manager declines to reset the actors, yet their queues and current actions must be gone
    // after both Enter and Exit. Clearing them does not hang on this answer.
    cutscenes->resetActors = false;
    level->SetCutsceneManager(cutscenes);
    auto* barber = dynamic_cast<hst::HSTActor*>(hst::HSTObj::CreateFromName("ACTOR", level.get(), "barber"));
    ASSERT_NE(barber, nullptr);
    level->AddObject(barber);
    barber->AddActions("wait[50], wait[50]", nullptr, false, "test");
    ASSERT_FALSE(barber->GetQueue().empty() && !barber->GetCurrentAction());

    hst::HSTCutsceneExclusiveMode mode(level.get(), "LevelStart", false);
    mode.Enter();
    EXPECT_TRUE(barber->GetQueue().empty());
    EXPECT_EQ(barber->GetCurrentAction(), nullptr);
    // The cutscene hands the actor a list it has not finished when the cutscene ends.
    barber->AddActions("wait[50], wait[50]", nullptr, false, "test");
    mode.Exit();
    EXPECT_TRUE(barber->GetQueue().empty());
    EXPECT_EQ(barber->GetCurrentAction(), nullptr);
}

TEST_F(HSTLevelModesTest, ACutsceneThatDoesNotStartEndsTheModeWithoutTouchingTheHud)
{
    auto* cutscenes = new ModesCutscenes;
    cutscenes->starts = false;
    level->SetCutsceneManager(cutscenes);
    // The button is hidden beforehand so that a stray call to show it would be noticed. The fade
    // is asked for in the constructor, but it must not begin when the cutscene does not.
    Hud().ShowPauseButton(false);
    hst::HSTCutsceneExclusiveMode mode(level.get(), "LevelStart", true);
    mode.Enter();
    EXPECT_TRUE(mode.IsDone());
    EXPECT_FALSE(mode.IsFading());
    mode.Exit();
    EXPECT_FALSE(Hud().pauseButtonShown);
}

// ---- End level ----------------------------------------------------------------------------------

TEST_F(HSTLevelModesTest, EndLevelDimsForTwoAndAHalfSecondsThenRecordsAndFreezesTheWorld)
{
    level->SetStarGoal(1, 50);
    Controller().AddScore(60);
    SavingEndMode mode(level.get());
    mode.Enter();
    EXPECT_TRUE(mode.IsWon());
    EXPECT_FALSE(Hud().pauseButtonShown);
    // The dim ends at 80 % black, an alpha of 204 or 0xCC. After 1.25 of 2.5 s it is at half of
    // that, 102 or 0x66. The end screen waits until the remaining time is below 0, so the exact
    // 2.5 s are not yet enough.
    float dt = 1.25f;
    mode.Tick(dt);
    EXPECT_EQ(level->GetSceneColor(), 0x66000000u) << "half of 80 % black";
    dt = 1.25f;
    mode.Tick(dt);
    EXPECT_EQ(Hud().endScreens, 0) << "remaining time 0 is not below 0";
    dt = 0.01f;
    mode.Tick(dt);
    EXPECT_EQ(level->GetSceneColor(), 0xCC000000u);
    EXPECT_EQ(Hud().endScreens, 1);
    EXPECT_TRUE(mode.IsDone()) << "the answering end screen continues";
    EXPECT_EQ(profile->GetLevelValue("salon_test", "cash1"), 1) << "the star cash is recorded";
    // The final result is on disk while the end screen shows, the star cash with it.
    EXPECT_EQ(mode.saves, (std::vector<int32_t>{1}));
    // Once the result is shown the mode hands back a dt of 0 each time it is ticked, and a further
    // tick must neither open a second end screen nor save again.
    dt = 0.5f;
    mode.Tick(dt);
    EXPECT_EQ(dt, 0.0f);
    EXPECT_EQ(Hud().endScreens, 1);
    EXPECT_EQ(mode.saves.size(), 1u) << "saved once";
}

// The controller has an end of its own for a stage run without modes; a level with modes must
// not reach it as well, or the day would be recorded twice.
TEST_F(HSTLevelModesTest, ADayPlayedThroughItsModesIsRecordedAndPaidOnce)
{
    level->SetStarGoal(1, 50);
    level->SetStarGoal(2, 500);
    level->SetStarGoal(3, 900);
    Controller().StartLevel(*level);
    Controller().AddScore(60);
    std::vector<std::unique_ptr<hst::HSTLevelMode>> modes;
    modes.push_back(std::make_unique<hst::HSTPlayMode>(level.get()));
    modes.push_back(std::make_unique<SavingEndMode>(level.get()));
    Tips().SetModes(std::move(modes));
    // The first mode is entered by hand, and from there the level's own Tick carries play over to
    // the end mode.
    level->GetCurrentMode()->Enter();
    Controller().StopSpawning();
    Controller().GetLevelTimer() = math::Counter(10.0f);
    Controller().GetLevelTimer().remaining = -0.01f;
    // At most 300 frames of 1/60 s, or 5 s, which is well beyond the 2.5 s dim. The limit keeps a
    // mode that does not finish from hanging the test.
    for (int i = 0; i < 5 * 60 && !level->AreModesFinished(); ++i) level->Tick(1.0f / 60.0f);
    EXPECT_EQ(Hud().endScreens, 1);
    EXPECT_EQ(Counting().awards, 1);
    EXPECT_EQ(profile->GetMoney(), 100) << "the first star's cash, once";
    EXPECT_EQ(profile->GetLevelValue("salon_test", "cash1"), 1);
}

// Counts the results written into it.
class RecordingProfile : public hst::HSTProfile {
public:
    // Notes the score and then lets the real profile complete the level, so money and level values
    // change as they would in play.
    void CompleteLevel(const std::string& level, int32_t score, int32_t served, int32_t lost, int32_t difficulty,
                       bool passed) override
    {
        scores.push_back(score);
        HSTProfile::CompleteLevel(level, score, served, lost, difficulty, passed);
    }
    std::vector<int32_t> scores;
};

// The controller's own end at closing time and the end screen both close the day: the first
// records it and pays the stars, the second finds the play recorded and writes nothing, even
// with a score that moved on. The next play is recorded again.
TEST_F(HSTLevelModesTest, TheEndOfTheClockAndTheEndScreenRecordThePlayOnce)
{
    hst::HSTSaveData::Instance().Clear();
    auto* recording = new RecordingProfile;
    profile = hst::HSTSaveData::Instance().SetProfile(recording, 0);
    hst::HSTSaveData::Instance().SelectProfile(0);
    level->SetStarGoal(1, 50);
    level->SetStarGoal(2, 500);
    level->SetStarGoal(3, 900);
    Controller().StartLevel(*level);
    Controller().AddScore(60);
    Controller().EndLevel(*level);
    ASSERT_EQ(recording->scores, (std::vector<int32_t>{60}));
    EXPECT_TRUE(Controller().IsResultRecorded());
    // The score moves from 60 to 65 between the two ends. A second write would thus show up as 65
    // in the list and could not be mistaken for the first.
    Controller().AddScore(5);
    SavingEndMode mode(level.get());
    mode.Enter();
    for (int i = 0; i < 3 * 60 && !mode.IsDone(); ++i) {
        float dt = 1.0f / 60.0f;
        mode.Tick(dt);
    }
    EXPECT_EQ(Hud().endScreens, 1);
    EXPECT_EQ(Counting().awards, 2) << "both asked";
    EXPECT_EQ(recording->scores, (std::vector<int32_t>{60})) << "recorded once";
    EXPECT_EQ(profile->GetMoney(), 100);
    EXPECT_EQ(Controller().GetStarCashEarned(), 100) << "the card still shows the cash the day earned";
    EXPECT_EQ(mode.saves.size(), 1u);

    // The test relies on this call to open a new play. The same request for star cash that wrote
    // nothing before now records 65, while the money stays at 100 because the star was already
    // paid.
    Controller().PlayUnlockEffects();
    Controller().AwardStarCash(true);
    EXPECT_EQ(recording->scores, (std::vector<int32_t>{60, 65})) << "a new play is a new result";
    EXPECT_EQ(profile->GetMoney(), 100) << "its star was paid before";
}

TEST_F(HSTLevelModesTest, ALostLevelOpensTheDefeatScreenWithoutStarCash)
{
    level->SetStarGoal(1, 50);
    // One point short of the first star. The dim, the end screen and the save take the same course
    // as for a win; only the star cash is missing.
    Controller().AddScore(49);
    SavingEndMode mode(level.get());
    mode.Enter();
    EXPECT_FALSE(mode.IsWon());
    for (int i = 0; i < 3 * 60 && !mode.IsDone(); ++i) {
        float dt = 1.0f / 60.0f;
        mode.Tick(dt);
    }
    EXPECT_EQ(Hud().endScreens, 1);
    EXPECT_FALSE(mode.IsWon());
    EXPECT_TRUE(mode.IsDone());
    EXPECT_EQ(profile->GetLevelValue("salon_test", "cash1"), 0);
    EXPECT_EQ(mode.saves.size(), 1u) << "a lost day is saved as well";
}

} // namespace
} // namespace hsttest
