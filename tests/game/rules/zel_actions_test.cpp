// The service-flow script actions and the cash-out queue on the customer world: the mini-game's
// difficulty by stage, the next service and its stop chance, waiting for a station, the seats
// and the cashier queues, and the patience pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/string_utils.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_actions.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_prop_logic.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_bubble_fixture.h"
#include "zel_customer_fixture.h"

namespace {

using namespace zeltest;

// A mini-game that only writes down what the level does with it.
class ZELRecordingGame : public ZELMinigame {
public:
    // The list is static, so an entry written by a game's destructor can still be read after the
    // game is gone. It also carries over between tests and worlds, so it must be cleared before an
    // exact comparison.
    static std::vector<std::string>& Trace()
    {
        static std::vector<std::string> trace;
        return trace;
    }
    ~ZELRecordingGame() override { Trace().push_back("delete " + name_); }
    bool Start() override
    {
        Trace().push_back("start " + name_);
        return ZELMinigame::Start();
    }
    // Does not end the game by itself: a started game runs until something calls Finish, which
    // lets the tests choose the moment.
    void Tick(float) override { ++ticks; }
    void Finish() override
    {
        Trace().push_back("finish " + name_);
        ZELMinigame::Finish();
    }
    int32_t ticks = 0;
};

// The rows leave few candidates at each point: after "wash" the tag "hair" yields "cut", and after
// "wash", "cut" and "dye" just "shine" is left, as "perm" asks for MinLevel 50. "nails" is the one
// service at the booth, so forcing it makes a group need another station.
const char* const kActionServices = R"(Services = {
  { Name = "wash", Tag = "hair", ItemSequence = "cake", ServiceProp = "table", NewLogic = "sitdown" },
  { Name = "cut", Tag = "hair", ItemSequence = "bread", ServiceProp = "table", NewLogic = "sitdown" },
  { Name = "dye", Tag = "hair", ItemSequence = "cake", ServiceProp = "table", NewLogic = "sitdown",
    SequenceRequirement = 1 },
  { Name = "shine", Tag = "hair", ItemSequence = "cake", ServiceProp = "table", NewLogic = "sitdown",
    SequenceRequirement = 2 },
  { Name = "perm", Tag = "hair", ItemSequence = "cake", ServiceProp = "table", MinLevel = 50 },
  { Name = "nails", Tag = "hands", ItemSequence = "tea", ServiceProp = "booth", NewLogic = "sitdown",
    WaitSprite = "wait_nails" },
})";

// "hair_cut" exists in all three difficulties. "polish" has a bare row and an "_easy" row whose
// type is not registered, which gives one case for falling back to the bare name and one for a
// game that cannot be made.
const char* const kActionMinigames = R"(Minigames = {
  { Name = "hair_cut_easy", Type = "t_game" },
  { Name = "hair_cut_med", Type = "t_game" },
  { Name = "hair_cut_hard", Type = "t_game" },
  { Name = "polish", Type = "t_game" },
  { Name = "polish_easy", Type = "nobody_made_me" },
})";

// The Index picks the mini-game difficulty. MaxQueue = 1 lets a single occupant fill a queue spot,
// and MaxOrderCount = 9 in "long" keeps the order limit from ending a visit after three services.
const char* const kActionStages = R"(Stages = {
  { Name = "script_stage", Index = 1, QueueDir = "up", MaxQueue = 4 },
  { Name = "s14", Index = 14, MaxQueue = 4 },
  { Name = "s15", Index = 15, MaxQueue = 4 },
  { Name = "s17", Index = 17, MaxQueue = 4 },
  { Name = "s20", Index = 20, MaxQueue = 4 },
  { Name = "s23", Index = 23, QueueDir = "up", MaxQueue = 1 },
  { Name = "s64", Index = 64, QueueDir = "up", MaxQueue = 1 },
  { Name = "long", Index = 3, MaxOrderCount = 9, MaxQueue = 4 },
})";

const char* const kTwoQueues = R"(HST = {
  queue_spot = { { Type = "queue_spot", x = 10, y = 30 }, { Type = "queue_spot", x = 30, y = 30 } },
})";

// Runs script actions in two ways. Queued on an actor with AddActions, they are started and ticked
// by Step; made with Make, they stay outside the queue and the test calls OnStart itself, so the
// actor's queue shows just what the action put there.
class ZELActionsTest : public ZELCustomerTest {
public:
    void SetUp() override
    {
        ZELCustomerTest::SetUp();
        // Whichever configuration built the action table first, the game's keywords stand now.
        ZELConfig().RegisterActions();
        // The factory returns a bare pointer; the level deletes the game when another one replaces
        // it, which the trace records as "delete".
        ZELMinigame::RegisterType("t_game", []() -> ZELMinigame* { return new ZELRecordingGame; });
        ZELRecordingGame::Trace().clear();
        // Each table is written to its file and then loaded, as the data objects keep their
        // earlier rows until Load runs.
        WriteData(ZELServiceData::kFile, kActionServices);
        ZELServiceData::Get().Load();
        WriteData(ZELMinigameData::kFile, kActionMinigames);
        ZELMinigameData::Get().Load();
        WriteData(hst::HSTStageData::kFile, kActionStages);
        hst::HSTStageData::Instance().Load();
        WriteData("levels/two_queues.lua", kTwoQueues);
        // Walks go by the stepped seconds.
        UseStepClock();
        // Comes last, so that the world a test sees is made with the tables above already loaded.
        MakeWorld();
    }
    void TearDown() override
    {
        ZELRecordingGame::Trace().clear();
        ZELCustomerTest::TearDown();
    }

    void UseStage(const std::string& name) { level->SetStage(hst::HSTStageData::Instance().Find(name)); }
    const ZELServiceInfo* Service(const std::string& name) { return ZELServiceData::Get().Find(name); }

    // Cust's group, seated at the window table.
    ZELTestGroup* SeatedGroup()
    {
        ZELTestGroup* group = NewGroup({});
        group->SetTable(TablesOf(table), true);
        return group;
    }

    // A new action of the keyword for the actor, started by hand.
    std::unique_ptr<hst::HSTAction> Make(const std::string& keyword, hst::HSTActor* actor, const std::string& params,
                                         hst::HSTObj* object = nullptr)
    {
        // The caller owns the action, which never enters the actor's queue. With no object given,
        // the action starts without a prop.
        return std::unique_ptr<hst::HSTAction>(hst::HSTAction::CreateFromName(keyword, actor, params, object));
    }

    // The level's queue spots.
    hst::HSTWP* QueueSpot(size_t index) { return level->GetWaypointList(hst::HSTWP::kQueueSpot).at(index); }
    // Somebody who stands at the spot.
    hst::HSTActor* Occupy(hst::HSTWP* spot)
    {
        hst::HSTActor* actor = Spawn("Bob");
        EXPECT_NE(actor, nullptr);
        if (!actor) return nullptr;
        // His tile is far from the spot on purpose or not, it plays no part: a place in the queue
        // is taken through the waypoint, so the queue counts him although he stands at 40, 40.
        actor->SetTile(40, 40);
        actor->SetWaypoint(spot);
        return actor;
    }
    // Null when the actor's current action is something else or there is none, so a non-null
    // result also shows that the cash-out is still running.
    ZELCashoutQueue* Cashout(hst::HSTActor* actor) { return dynamic_cast<ZELCashoutQueue*>(actor->GetCurrentAction()); }
};

TEST_F(ZELActionsTest, EveryKeywordMakesItsClass)
{
    // Pairs a keyword with a check for its class. The lambdas capture nothing, so they convert to
    // plain function pointers; dynamic_cast would accept a derived class as well.
    const std::vector<std::pair<const char*, bool (*)(hst::HSTAction*)>> rows = {
        {"do_minigame", [](hst::HSTAction* a) { return dynamic_cast<ZELDoMinigame*>(a) != nullptr; }},
        {"go_cashier_cashout", [](hst::HSTAction* a) { return dynamic_cast<ZELCashoutQueue*>(a) != nullptr; }},
        {"new_service", [](hst::HSTAction* a) { return dynamic_cast<ZELNextService*>(a) != nullptr; }},
        {"next_item", [](hst::HSTAction* a) { return dynamic_cast<ZELNextItem*>(a) != nullptr; }},
        {"release_seats", [](hst::HSTAction* a) { return dynamic_cast<ZELFreeSeats*>(a) != nullptr; }},
        {"set_closest", [](hst::HSTAction* a) { return dynamic_cast<ZELSetClosest*>(a) != nullptr; }},
        {"set_complete", [](hst::HSTAction* a) { return dynamic_cast<ZELSetComplete*>(a) != nullptr; }},
        {"set_logic", [](hst::HSTAction* a) { return dynamic_cast<ZELSetLogic*>(a) != nullptr; }},
        {"stop_patience_loss", [](hst::HSTAction* a) { return dynamic_cast<ZELPausePatience*>(a) != nullptr; }},
        {"table_defer_if", [](hst::HSTAction* a) { return dynamic_cast<ZELTableDeferIf*>(a) != nullptr; }},
        {"verify_catseat", [](hst::HSTAction* a) { return dynamic_cast<ZELVerifyCAtSeat*>(a) != nullptr; }},
        {"wait_service_prop", [](hst::HSTAction* a) { return dynamic_cast<ZELWaitServiceProp*>(a) != nullptr; }},
        {"wait_special", [](hst::HSTAction* a) { return dynamic_cast<ZELWaitSpecial*>(a) != nullptr; }},
    };
    for (const auto& [keyword, isClass] : rows) {
        // Empty parameters must still make an action: a keyword that needs one, such as
        // new_service, refuses in OnStart, not on creation.
        std::unique_ptr<hst::HSTAction> action = Make(keyword, cust, "");
        ASSERT_NE(action, nullptr) << keyword;
        EXPECT_TRUE(isClass(action.get())) << keyword;
    }
}

// ---- do_minigame ---------------------------------------------------------------------------------

TEST_F(ZELActionsTest, TheMinigameTakesTheDifficultyOfTheStagesPlaceInItsChapter)
{
    struct Row {
        const char* stage;
        const char* params;
        const char* started;
    };
    // The stage's Index decides: 14 gives easy, 15 medium, 17 and 20 hard. The suffix is added to
    // the script's parameter, so "hair_cut" on s17 becomes "hair_cut_hard".
    const Row rows[] = {
        {"s14", "hair_cut", "hair_cut_easy"}, {"s15", "hair_cut", "hair_cut_med"},
        {"s17", "hair_cut", "hair_cut_hard"}, {"s20", "hair_cut", "hair_cut_hard"},
        // No "polish_med": the bare name.
        {"s15", "polish", "polish"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.stage) + " " + row.params);
        MakeWorld();
        // Must follow MakeWorld: the game of the row before may write its deletion while the old
        // world goes, and the trace is compared exactly below.
        ZELRecordingGame::Trace().clear();
        UseStage(row.stage);
        // The action finds its customer through the group that uses the prop, so somebody has to
        // be seated at the table first.
        SeatedGroup();
        hst::HSTActor* player = Spawn("Bob");
        player->AddActions(std::string("do_minigame[") + row.params + "]", table, false, "test");
        Step(0.1f);
        ASSERT_NE(Level().GetMinigame(), nullptr);
        EXPECT_EQ(Level().GetMinigame()->GetName(), row.started);
        EXPECT_EQ(Level().GetMinigame()->GetCustomer(), cust);
        EXPECT_EQ(ZELRecordingGame::Trace(), std::vector<std::string>{std::string("start ") + row.started});
        // The action lasts as long as the game.
        EXPECT_NE(dynamic_cast<ZELDoMinigame*>(player->GetCurrentAction()), nullptr);
        // The test never calls Tick, so a count above 0 shows that the level ticks the started
        // game.
        EXPECT_GT(static_cast<ZELRecordingGame*>(Level().GetMinigame())->ticks, 0);
        // The game is ended from outside; the action notices in the next step and leaves the
        // queue.
        Level().GetMinigame()->Finish();
        Step(0.1f);
        EXPECT_EQ(player->GetCurrentAction(), nullptr);
    }
    // Called directly for indexes that have no row in the stage table, including 0, which gives
    // medium.
    EXPECT_EQ(ZELDoMinigame::DifficultySuffix(0), std::string("_med"));
    EXPECT_EQ(ZELDoMinigame::DifficultySuffix(4), std::string("_easy"));
    EXPECT_EQ(ZELDoMinigame::DifficultySuffix(60), std::string("_hard"));
}

TEST_F(ZELActionsTest, AMinigameThatCannotBeMadeFinishesTheServiceAtOnce)
{
    // Stage 14 asks for "polish_easy". That row exists, so it is chosen, and the failure to make
    // its type does not lead back to the bare "polish".
    UseStage("s14");
    SeatedGroup();
    hst::HSTActor* player = Spawn("Bob");
    // "polish_easy" names a type nobody registered.
    player->AddActions("do_minigame[polish]", table, false, "test");
    Step(0.1f);
    EXPECT_EQ(player->GetCurrentAction(), nullptr);
    EXPECT_EQ(Level().GetMinigame(), nullptr);
    EXPECT_TRUE(Logged("Failed to create minigame \"polish_easy\": type \"nobody_made_me\" not found")) << Log();

    // No group uses the prop.
    player->AddActions("do_minigame[hair_cut]", oven, false, "test");
    Step(0.1f);
    EXPECT_EQ(player->GetCurrentAction(), nullptr);
    EXPECT_TRUE(Logged("Customer group has no actor for the minigame!")) << Log();
}

TEST_F(ZELActionsTest, AnotherMinigameFinishesTheRunningOneWithoutAward)
{
    ZELTestGroup* group = SeatedGroup();
    // StartMinigame makes the game and hands it the customer; Start is a separate call that sets
    // it running.
    ASSERT_TRUE(Level().StartMinigame("hair_cut_easy", cust));
    ASSERT_TRUE(Level().GetMinigame()->Start());
    EXPECT_EQ(g_LastServedGroup.group, nullptr);
    ASSERT_TRUE(Level().StartMinigame("polish", cust));
    // The old game is finished before it is deleted. "polish" has no entry, because it has been
    // made but not started yet.
    EXPECT_EQ(ZELRecordingGame::Trace(),
              (std::vector<std::string>{"start hair_cut_easy", "finish hair_cut_easy", "delete hair_cut_easy"}));
    // Finishing the replaced game still serves its customer's group; the global was null just
    // before, so this call set it.
    EXPECT_EQ(g_LastServedGroup.group, group);
    EXPECT_EQ(Level().GetMinigame()->GetName(), "polish");

    // A name the table lacks leaves the level without a game; the one before is gone.
    EXPECT_FALSE(Level().StartMinigame("ghost", cust));
    EXPECT_EQ(Level().GetMinigame(), nullptr);

    // An active game holds the patience pause's countdown.
    ASSERT_TRUE(Level().StartMinigame("polish", cust));
    ASSERT_TRUE(Level().GetMinigame()->Start());
    Level().PausePatience(1.0f);
    // Twice the length of the pause, so a running countdown would have ended it. After Finish the
    // full second is still left, and the 1.5 s step outlasts it.
    Step(2.0f);
    EXPECT_TRUE(Level().IsPatiencePaused());
    Level().GetMinigame()->Finish();
    Step(1.5f);
    EXPECT_FALSE(Level().IsPatiencePaused());
}

// A mini-game's panel takes every click over the salon, so the mouse cannot be clicked while it
// is open: the mouse that showed as the game opened keeps its visit until the game is over, also
// where the game leaves the salon running, and hides once its time has run after that.
TEST_F(ZELActionsTest, TheMousesVisitWaitsWhileAMiniGameIsOpen)
{
    // The mouse's logic has to be registered before the prop that names it in ActiveLogic is
    // added.
    ZELConfig().RegisterPropLogics();
    std::string props = hsttest::CustomerProps("t_counter");
    // The new row goes in front of the last closing brace, so it becomes part of the existing prop
    // table.
    props.insert(props.rfind('}'), R"(  { Name = "mouse_hole", States = "hidden,showing",
    ActiveLogic = "brannocthemouse[1, 3, 5, showing, hidden, cake, bread]" },
)");
    WriteData(hst::HSTPropData::kFile, props);
    hst::HSTPropData::Instance().Load();
    // The file is replaced as a whole, so the states of the ordinary customer props are listed
    // again beside the mouse's two.
    WriteData(hst::HSTPropStateData::kFile, R"(PropStates = {
  { Name = "free" }, { Name = "clean" }, { Name = "dirty" }, { Name = "idle" }, { Name = "hidden" },
  { Name = "showing" } })");
    hst::HSTPropStateData::Instance().Load();
    hst::HSTProp* hole = AddProp("mouse_hole", 30, 10);
    ASSERT_NE(hole, nullptr);
    auto* mouse = dynamic_cast<ZELPropLogicBrannocTheMouse*>(hole->GetLogic());
    ASSERT_NE(mouse, nullptr);
    const num::HashedName showing("showing");
    hole->SetState("showing", false);
    // Uses up a part of the visit, so the check below is on a timer already under way.
    Step(1.0f);

    // The test game asks for no pause: the salon runs on under its panel.
    ASSERT_TRUE(Level().StartMinigame("polish", cust));
    ASSERT_TRUE(Level().GetMinigame()->Start());
    ASSERT_FALSE(Level().IsPaused());
    // Read after the game has started; the ten steps that follow must leave this value as it is.
    const float left = mouse->GetTimer().remaining;
    for (int i = 0; i < 10; ++i) Step(1.0f);
    EXPECT_EQ(hole->GetState(), showing) << "the mouse left while it could not be clicked";
    EXPECT_FLOAT_EQ(mouse->GetTimer().remaining, left);

    Level().GetMinigame()->Finish();
    // The two steps add up to left + 0.5: the mouse is still there half a second before its time
    // is up and gone half a second after.
    Step(left - 0.5f);
    EXPECT_EQ(hole->GetState(), showing) << "the visit did not go on where it stopped";
    Step(1.0f);
    EXPECT_EQ(hole->GetState(), num::HashedName("hidden"));
}

// ---- new_service -------------------------------------------------------------------------------

TEST_F(ZELActionsTest, TheNextServiceOfTheTagIsOneNotHadYet)
{
    ZELTestGroup* group = SeatedGroup();
    ASSERT_TRUE(group->GetNewOrder("wash"));
    // The first order queued its own actions on the customer; without clearing them, the queue
    // below would show both services.
    cust->ClearActionQueue();
    // One service had: no stop chance, and the stage allows two. "dye" needs one service before,
    // "perm" a later stage, "wash" was had.
    std::unique_ptr<hst::HSTAction> next = Make("new_service", cust, "hair");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->OnStart());
    EXPECT_TRUE(next->IsFinished());
    ASSERT_EQ(group->GetServiceHistory().size(), 2u);
    EXPECT_EQ(group->GetServiceHistory()[1].GetName(), "cut");
    // "cut" is done at the same kind of station as "wash", so the group keeps its table instead of
    // looking for another.
    EXPECT_EQ(group->GetTableGroup(), TablesOf(table));
    EXPECT_EQ(Queued(cust), "t_record:start t_record:arrive");
    ASSERT_NE(group->GetLogic(), nullptr);
    EXPECT_EQ(group->GetLogic()->Name.GetName(), "sitdown");

    // Two had, two allowed: only a forced service goes on.
    cust->ClearActionQueue();
    // The action is destroyed at the end of the statement. What it did stays in the group and in
    // the customer's queue, which is where the tests look.
    EXPECT_TRUE(Make("new_service", cust, "s:shine")->OnStart());
    EXPECT_EQ(group->GetServiceHistory().size(), 3u);
    EXPECT_EQ(group->GetServiceHistory()[2].GetName(), "shine");

    // Forcing a service had before stops: no take-out counter, so the work is complete.
    EXPECT_TRUE(Make("new_service", cust, "s:wash")->OnStart());
    EXPECT_EQ(group->GetServiceHistory().size(), 3u);
    EXPECT_TRUE(group->IsWorkCompleted());

    std::unique_ptr<hst::HSTAction> bare = Make("new_service", cust, "");
    EXPECT_FALSE(bare->OnStart());
    EXPECT_TRUE(Logged("new_service[tag/name] requires 1 parameter")) << Log();
    // He belongs to no customer group, so the action has nobody to order for and refuses to start.
    hst::HSTActor* stranger = Spawn("Bob");
    EXPECT_FALSE(Make("new_service", stranger, "hair")->OnStart());
    EXPECT_TRUE(Logged("new_service called from a non-customer")) << Log();
}

TEST_F(ZELActionsTest, WithThreeServicesHadTheGroupGoesOnInOneCaseOfFive)
{
    int32_t goneOn = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        MakeWorld();
        // With MaxOrderCount at 9 the limit cannot end the visit, which leaves the stop chance to
        // decide.
        UseStage("long");
        ZELTestGroup* group = SeatedGroup();
        // These orders come before the seeding, so any number they draw does not shift the
        // sequence.
        for (const char* name : {"wash", "cut", "dye"}) ASSERT_TRUE(group->GetNewOrder(name));
        num::SeedRand15(seed);
        // Works out the action's draw beforehand: a number of 80 to 99 out of 0 to 99 goes on,
        // which is one in five. Seeding again gives the action the same number, provided the stop
        // chance is the first thing it draws.
        const bool expected = num::Rand15() % 100 >= 80;
        num::SeedRand15(seed);
        EXPECT_TRUE(Make("new_service", cust, "hair")->OnStart());
        // "shine" is the one candidate left.
        EXPECT_EQ(group->GetServiceHistory().size(), expected ? 4u : 3u);
        EXPECT_EQ(group->IsWorkCompleted(), !expected);
        if (expected) ++goneOn;
    }
    // One in five of 60 seeds is about 12. The wide limits of 5 to 23 make sure that both outcomes
    // really came up.
    EXPECT_GT(goneOn, 4);
    EXPECT_LT(goneOn, 24);
}

TEST_F(ZELActionsTest, AGroupSentToATakeAwayCounterWithNothingToOrderThereGoesToPay)
{
    // The counter is a take-away counter, and no order list names it.
    WriteData(hst::HSTPropData::kFile, hsttest::CustomerProps("table_takeout"));
    hst::HSTPropData::Instance().Load();
    // The list names "table" and leaves out the counter, so a group sent to the counter finds
    // nothing to order there.
    WriteData(hst::HSTServicePropOrderData::kFile, R"(ServicePropOrders = { { Name = "table", Items = "s:wash[0]" } })");
    hst::HSTServicePropOrderData::Instance().Load();
    int32_t sentAway = 0;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        MakeWorld();
        ASSERT_NE(AddProp("counter", 20, 20), nullptr);
        ZELTestGroup* group = SeatedGroup();
        for (const char* name : {"wash", "cut"}) ASSERT_TRUE(group->GetNewOrder(name));
        cust->ClearActionQueue();
        // Two services had, two allowed: the first draw cannot go on, the second picks take-away
        // in one case of four.
        num::SeedRand15(seed);
        // Skips the go-on draw, so that the next number is the one that decides on take-away.
        num::Rand15();
        // Counts the seeds predicted to send the group to the counter. The checks below are the
        // same for every seed, since both ways end in paying.
        if (num::Rand15() % 4 == 0) ++sentAway;
        num::SeedRand15(seed);
        // Cleared after the world is set up, so that the check for a missing message covers the
        // action alone.
        testsupport::LogCapture::Clear();
        EXPECT_TRUE(Make("new_service", cust, "hair")->OnStart());
        EXPECT_NE(Queued(cust).find("OnPaidComplete"), std::string::npos) << Queued(cust);
        // A counter where clients only pay is no data fault.
        EXPECT_FALSE(Logged("No valid orders")) << Log();
    }
    // Without one such seed the loop would pass without ever having tried the take-away branch.
    EXPECT_GT(sentAway, 0);
}

TEST_F(ZELActionsTest, AGroupWithoutATableIsNotAtTheStation)
{
    // The booth is taken: the group without a table waits.
    hst::HSTTableGroup* booth = TablesOf(this->booth);
    ASSERT_NE(booth, nullptr);
    // The flag alone marks the station as taken; no second group is needed.
    booth->inUse = true;
    ZELTestGroup* group = NewGroup({});
    group->SetTable(nullptr, false);
    // Starting succeeds even though no station is free: the service is put off through
    // "waitlogic", not refused.
    EXPECT_TRUE(Make("new_service", cust, "s:nails")->OnStart());
    ASSERT_NE(group->GetLogic(), nullptr);
    EXPECT_EQ(group->GetLogic()->Name.GetName(), "waitlogic");
    EXPECT_EQ(group->GetTableGroup(), nullptr);

    // Free again: the group takes it.
    booth->inUse = false;
    EXPECT_TRUE(Make("new_service", cust, "s:nails")->OnStart());
    EXPECT_EQ(group->GetTableGroup(), booth);
    // The needs are filled from the ItemSequence of "nails" once the group has its station.
    EXPECT_EQ(group->GetNeeds(), std::vector<std::string>{"tea"});
    EXPECT_EQ(Queued(cust), "t_record:start t_record:arrive");
}

// ---- wait_service_prop -------------------------------------------------------------------------

TEST_F(ZELActionsTest, TheCustomerWhoWaitedLongestGetsTheStation)
{
    const hsttest::BubbleAnimations animations;
    // Cust's group is made before Cara's in both rounds, so the winner must follow from the wait
    // and not from the order of creation.
    for (const bool caraFirst : {false, true}) {
        SCOPED_TRACE(caraFirst);
        MakeWorld();
        hst::HSTActor* cara = Spawn("Cara");
        cara->SetTile(7, 6);
        ZELTestGroup* custGroup = NewGroup({});
        auto* caraGroup = new ZELTestGroup(level.get());
        caraGroup->AddMember(cara);
        // The controller owns the group from here on, so the test does not delete it.
        controller->AddCustomerGroup(caraGroup);
        for (ZELTestGroup* g : {custGroup, caraGroup}) {
            g->SetTable(nullptr, false);
            g->SetCurrentService(Service("nails"));
        }
        hst::HSTTableGroup* booth = TablesOf(this->booth);
        // Taken before either of them starts to wait, so neither can be seated on arrival.
        booth->inUse = true;
        hst::HSTActor* first = caraFirst ? cara : cust;
        hst::HSTActor* second = caraFirst ? cust : cara;
        first->AddActions("wait_service_prop[dirty|cleaning]", nullptr, false, "test");
        // The half second between the two starts gives them different waiting times.
        Step(0.5f);
        second->AddActions("wait_service_prop[dirty|cleaning]", nullptr, false, "test");
        Step(0.5f);
        EXPECT_TRUE(Logged("Waiting for booth with no state including: dirty, cleaning")) << Log();
        EXPECT_NE(dynamic_cast<ZELWaitServiceProp*>(first->GetCurrentAction()), nullptr);
        ASSERT_NE(first->GetOrderBubble(), nullptr);
        // It waits for the station's service; the corner coins of liked items stay hidden.
        for (const char* coin : {"coin1", "coin2", "coin3", "coin4"}) {
            const auto* part = first->GetOrderBubble()->GetAnimation().FindPart(num::HashedName(coin));
            // A part that the animation lacks passes; a coin that is present has to be hidden.
            if (part) {
                EXPECT_FALSE(part->visible) << coin;
            }
        }

        booth->inUse = false;
        Step(0.1f);
        ZELTestGroup* winner = caraFirst ? caraGroup : custGroup;
        ZELTestGroup* loser = caraFirst ? custGroup : caraGroup;
        EXPECT_EQ(winner->GetTableGroup(), booth);
        EXPECT_EQ(winner->GetNeeds(), std::vector<std::string>{"tea"});
        EXPECT_EQ(loser->GetTableGroup(), nullptr);
        // One free station serves one group, so the second customer goes on waiting in the same
        // action.
        EXPECT_NE(dynamic_cast<ZELWaitServiceProp*>(second->GetCurrentAction()), nullptr);
        EXPECT_EQ(first->GetOrderBubble(), nullptr);
    }
}

// A client waiting for a free station is served there, not where she waits: a click on her
// makes the stylist shrug once she is done with what she is doing, before the player's later
// orders, and queues no visit.
TEST_F(ZELActionsTest, AClickOnAClientWaitingForAStationMakesTheStylistShrug)
{
    const hsttest::BubbleAnimations animations;
    hst::HSTActor* player = Spawn("Player");
    ASSERT_NE(player, nullptr);
    ZELTestGroup* group = NewGroup({});
    // She still sits at the station of her last service.
    group->SetTable(TablesOf(table), true);
    hst::HSTProp* station = group->GetTableProp();
    ASSERT_NE(station, nullptr);
    group->SetCurrentService(Service("nails"));
    TablesOf(booth)->inUse = true;
    // The player holds the item that "nails" asks for, so the shrug does not come from empty
    // hands.
    ASSERT_TRUE(Hold("tea"));
    player->AddActions("t_record[busy]", nullptr, false, "test");
    // One frame makes "busy" the running action; "later" is then queued behind it.
    Step(hsttest::kScriptFrame);
    player->AddActions("t_record[later]", nullptr, false, "test");
    cust->AddActions("wait_service_prop[dirty|cleaning]", nullptr, false, "test");
    Step(hsttest::kScriptFrame);
    ASSERT_NE(dynamic_cast<ZELWaitServiceProp*>(cust->GetCurrentAction()), nullptr);
    // The answer to the click must be the same in both states of the group.
    for (const char* state : {"WAITING", "next_service"}) {
        SCOPED_TRACE(state);
        group->SetState(state);
        EXPECT_TRUE(group->OnClick(station));
        // The shrug is put between the running action and the orders already queued, not at the
        // end.
        EXPECT_EQ(Queued(player), "t_record:busy play_anim:frontface_shrug t_record:later");
        // No visit was counted at the station she still sits at.
        EXPECT_EQ(station->GetUseCount(), 0);
        // Takes the shrug out again, which stands first behind the running "busy", so that the
        // second round starts from the same queue.
        player->RemoveActionSet(player->GetQueue().front());
    }
}

// Waiters for the wash tables, one free table group at a time: a client whom no free group fits
// holds nobody back, and of those it fits the longest wait still goes first.
TEST_F(ZELActionsTest, OnlyAWaiterWhoFitsAFreeStationHoldsTheOthersBack)
{
    const hsttest::BubbleAnimations animations;
    struct Case {
        std::vector<std::string> arrivals;  // in order; "pair" is two, "ann" and "bea" one each
        std::vector<std::string> freed;     // "window" seats one, "duo" two
        std::vector<std::string> seated;
    };
    // In the first row the pair has waited longest but needs two seats, so the one-seat window
    // goes to "ann". In the fifth the free two-seat station goes to the pair, although "ann" came
    // first. "ann" and "bea" appear in both orders, so neither the name nor the position in the
    // map can explain the result.
    const std::vector<Case> cases = {
        {{"pair", "ann"}, {"window"}, {"ann"}},
        {{"ann", "pair"}, {"window"}, {"ann"}},
        {{"pair", "ann", "bea"}, {"window"}, {"ann"}},
        {{"pair", "bea", "ann"}, {"window"}, {"bea"}},
        {{"ann", "pair"}, {"duo"}, {"pair"}},
        {{"pair", "ann"}, {"window", "duo"}, {"ann", "pair"}},
        {{"ann", "bea"}, {"window"}, {"ann"}},
        {{"bea", "ann"}, {"window"}, {"bea"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(num::Join(c.arrivals, ",") + " for " + num::Join(c.freed, ","));
        MakeWorld();
        AddProp("table", 24, 14, "duo");
        AddProp("seat_up", 25, 14, "duo");
        AddProp("seat_up", 26, 14, "duo");
        // Built again so that the added table and its two seats, which share the name "duo",
        // become a table group of their own.
        controller->BuildTableGroups(*level);
        // Looked up after the rebuild, so the pointers belong to the current table groups.
        std::map<std::string, hst::HSTTableGroup*> stations = {{"window", TablesOf(table)}};
        for (const auto& tables : controller->GetTableGroups()) {
            if (tables->seats.size() == 2) stations["duo"] = tables.get();
        }
        ASSERT_EQ(stations.size(), 2u);
        for (auto& [name, tables] : stations) {
            ASSERT_NE(tables, nullptr) << name;
            // Both stations are taken before anybody arrives, so every group has to wait first.
            tables->inUse = true;
        }
        std::map<std::string, ZELTestGroup*> waiters;
        for (const std::string& name : c.arrivals) {
            auto* group = new ZELTestGroup(level.get());
            // The names are labels of the test: all members are spawned as "Cara", and "pair"
            // differs just by having two of them.
            for (int i = 0; i < (name == "pair" ? 2 : 1); ++i) {
                hst::HSTActor* member = Spawn("Cara");
                ASSERT_NE(member, nullptr);
                member->SetTile(7 + i, 6);
                group->AddMember(member);
            }
            controller->AddCustomerGroup(group);
            group->SetCurrentService(Service("wash"));
            waiters[name] = group;
            for (const auto& member : group->GetMembers()) {
                member.actor->AddActions("wait_service_prop[dirty|cleaning]", nullptr, false, "test");
            }
            // Half a second between arrivals gives each group its own waiting time.
            Step(0.5f);
        }
        // All the stations of a case become free together, and a single step must hand them out,
        // as in the row with both "window" and "duo".
        for (const std::string& name : c.freed) stations.at(name)->inUse = false;
        Step(0.1f);
        for (const auto& [name, group] : waiters) {
            const bool seated = std::find(c.seated.begin(), c.seated.end(), name) != c.seated.end();
            // Checks both directions: the expected groups have a table and the others have none.
            EXPECT_EQ(group->GetTableGroup() != nullptr, seated) << name;
        }
    }
}

// A pair waiting for a two-seat station: once one frees, both friends leave the wait for its two
// seats, one each, whichever of them the level ticks first; neither stays behind on the sofa.
TEST_F(ZELActionsTest, BothFriendsOfAPairGoToTheSeatsOfTheStationTheyWaitedFor)
{
    const hsttest::BubbleAnimations animations;
    for (const bool leaderSpawnedLast : {false, true}) {
        SCOPED_TRACE(leaderSpawnedLast ? "the leader ticks second" : "the leader ticks first");
        MakeWorld();
        AddProp("table", 24, 14, "duo");
        AddProp("seat_up", 25, 14, "duo");
        AddProp("seat_up", 26, 14, "duo");
        controller->BuildTableGroups(*level);
        hst::HSTTableGroup* duo = nullptr;
        for (const auto& tables : controller->GetTableGroups()) {
            if (tables->seats.size() == 2) duo = tables.get();
        }
        ASSERT_NE(duo, nullptr);
        duo->inUse = true;
        // With the window taken too, the freed two-seat station is the one place they can go.
        TablesOf(table)->inUse = true;
        hst::HSTActor* first = Spawn("Cara");
        hst::HSTActor* second = Spawn("Cara");
        ASSERT_TRUE(first && second);
        first->SetTile(7, 6);
        second->SetTile(8, 6);
        auto* pair = new ZELTestGroup(level.get());
        // The member added first is the leader. Swapping the two changes whether the leader or her
        // friend was spawned first, and with it who is ticked first.
        pair->AddMember(leaderSpawnedLast ? second : first);
        pair->AddMember(leaderSpawnedLast ? first : second);
        controller->AddCustomerGroup(pair);
        pair->SetCurrentService(Service("wash"));
        for (const auto& member : pair->GetMembers()) {
            member.actor->AddActions("wait_service_prop[dirty|cleaning]", nullptr, false, "test");
        }
        Step(0.5f);
        duo->inUse = false;
        // Several short steps, so that both friends are ticked again after the group has got its
        // station.
        for (int i = 0; i < 4; ++i) Step(0.1f);
        EXPECT_EQ(pair->GetTableGroup(), duo);
        std::set<const hst::HSTObj*> seats;
        for (const auto& member : pair->GetMembers()) {
            const hst::HSTAction* action = member.actor->GetCurrentAction();
            ASSERT_NE(action, nullptr) << (member.actor == pair->GetLeader() ? "the leader" : "her friend")
                                       << " has nothing to do";
            EXPECT_EQ(dynamic_cast<const ZELWaitServiceProp*>(action), nullptr)
                << member.actor->GetData() << " still waits for a station";
            seats.insert(action->GetObject());
        }
        // Comparing sets needs both seats to be covered: if the friends headed for the same seat,
        // the set would hold one entry and differ.
        EXPECT_EQ(seats, std::set<const hst::HSTObj*>(duo->seats.begin(), duo->seats.end()));
    }
}

// ---- release_seats and the cash-out queue ---------------------------------------------------------

TEST_F(ZELActionsTest, SeatsGoAtOnceWhileAQueueHasRoom)
{
    ZELTestGroup* group = SeatedGroup();
    // Shortens the walk to the queue so that it fits into the long step below.
    cust->SetWalkSpeedFactor(4.0f);
    cust->AddActions("release_seats, go_cashier_cashout", nullptr, false, "test");
    Step(0.1f);
    EXPECT_EQ(group->GetTableGroup(), nullptr);
    ZELCashoutQueue* queue = Cashout(cust);
    ASSERT_NE(queue, nullptr);
    EXPECT_FALSE(queue->IsReleaseLater());
    // The place is reserved as soon as the walk begins, while IsInLine stays false until the
    // customer has arrived.
    EXPECT_EQ(cust->GetWaypoint(), QueueSpot(0));
    EXPECT_FALSE(queue->IsInLine());
    Step(30.0f);
    EXPECT_EQ(std::make_pair(cust->GetTileX(), cust->GetTileY()), std::make_pair(30, 30));
    EXPECT_TRUE(queue->IsInLine());
    EXPECT_EQ(group->GetState().GetName(), "WAITING_TO_PAY");
    // Arriving does not end the action; the same one goes on while the group waits to pay.
    EXPECT_EQ(Cashout(cust), queue);
}

TEST_F(ZELActionsTest, BeforeAFullQueueTheQueueReleasesTheSeatsWhenAPlaceFrees)
{
    ZELTestGroup* group = SeatedGroup();
    hst::HSTTableGroup* window = group->GetTableGroup();
    std::vector<hst::HSTActor*> line;
    // Four occupants reach a MaxQueue of 4, and this world has one queue spot, so there is no
    // other queue to choose.
    for (int32_t i = 0; i < 4; ++i) line.push_back(Occupy(QueueSpot(0)));
    cust->AddActions("release_seats, go_cashier_cashout", nullptr, false, "test");
    Step(0.5f);
    EXPECT_TRUE(Logged("Manual free seats later")) << Log();
    EXPECT_EQ(group->GetTableGroup(), window);
    ZELCashoutQueue* queue = Cashout(cust);
    ASSERT_NE(queue, nullptr);
    // release_seats has passed its work on to the cash-out action, which keeps the table until it
    // has a place.
    EXPECT_TRUE(queue->IsReleaseLater());
    EXPECT_FALSE(queue->IsQueued());
    EXPECT_EQ(group->GetState().GetName(), "WAITING_IN_QUEUE");

    // One of the four leaves, and within the next step the customer takes the place and gives up
    // the seats.
    line.back()->SetWaypoint(nullptr);
    Step(0.1f);
    EXPECT_EQ(group->GetTableGroup(), nullptr);
    EXPECT_EQ(cust->GetWaypoint(), QueueSpot(0));
    EXPECT_TRUE(queue->IsQueued());
}

TEST_F(ZELActionsTest, FullQueuesShowTheCashRegisterOfTheEnvironment)
{
    const hsttest::BubbleAnimations animations;
    const std::pair<const char*, const char*> rows[] = {{"s23", "env3_icon_cash_register"},
                                                        {"s64", "env2_icon_cash_register"}};
    for (const auto& [stage, icon] : rows) {
        SCOPED_TRACE(stage);
        MakeWorld();
        UseStage(stage);
        ZELTestGroup* group = SeatedGroup();
        // Stages s23 and s64 have MaxQueue = 1, so one person fills the queue.
        Occupy(QueueSpot(0));
        cust->AddActions("go_cashier_cashout", nullptr, false, "test");
        Step(1.0f);
        ZELCashoutQueue* queue = Cashout(cust);
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(queue->GetQueueSpot(), nullptr);
        // Without a place she does not walk: she is still at the column where she was before.
        EXPECT_EQ(cust->GetTileX(), 6);
        EXPECT_EQ(group->GetState().GetName(), "WAITING_IN_QUEUE");
        ASSERT_NE(cust->GetOrderBubble(), nullptr);
        const std::vector<std::string>& images = cust->GetOrderBubble()->GetImages();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_NE(images[0].find(icon), std::string::npos) << images[0];
    }
}

TEST_F(ZELActionsTest, OnlyTheGroupLongestInItsStateChangesToAnEmptyQueue)
{
    for (const bool custLongest : {false, true}) {
        SCOPED_TRACE(custLongest);
        MakeWorld();
        // The old queue spot is removed first, so that the level has exactly the two spots of the
        // file.
        level->ClearWaypoints();
        level->LoadWaypoints("levels/two_queues.lua");
        hst::HSTWP* busy = QueueSpot(0);
        hst::HSTWP* other = QueueSpot(1);
        hst::HSTActor* cara = Spawn("Cara");
        ZELTestGroup* custGroup = NewGroup({});
        auto* caraGroup = new ZELTestGroup(level.get());
        caraGroup->AddMember(cara);
        controller->AddCustomerGroup(caraGroup);
        // Somebody stands here besides the two customers, so this queue holds three while the
        // other one empties.
        Occupy(busy);
        cust->SetWaypoint(busy);
        cara->SetWaypoint(busy);
        // Keeps the second queue occupied until both cash-out actions are running, so that nobody
        // changes over early.
        hst::HSTActor* blocker = Occupy(other);
        cust->AddActions("go_cashier_cashout", nullptr, false, "test");
        cara->AddActions("go_cashier_cashout", nullptr, false, "test");
        Step(0.5f);
        ASSERT_EQ(busy->GetOccupants().size(), 3u);

        // Sets the times by hand, since both actions began in the same step. Swapping 9 and 4
        // between the rounds shows that the time decides, and not who started first.
        custGroup->SetStateTime(custLongest ? 9.0f : 4.0f);
        caraGroup->SetStateTime(custLongest ? 4.0f : 9.0f);
        blocker->SetWaypoint(nullptr);
        // A single frame: one group changes, and the other must not follow it into the same free
        // queue.
        Step(hsttest::kScriptFrame);
        hst::HSTActor* mover = custLongest ? cust : cara;
        hst::HSTActor* stayer = custLongest ? cara : cust;
        EXPECT_EQ(mover->GetWaypoint(), other);
        EXPECT_EQ(stayer->GetWaypoint(), busy);
        // The action's own spot has to change along with the actor's waypoint, or the two would
        // name different queues.
        EXPECT_EQ(Cashout(mover)->GetQueueSpot(), other);
    }
}

TEST_F(ZELActionsTest, WithoutQueueSpotsTheCashOutEndsAtOnce)
{
    ZELTestGroup* group = SeatedGroup();
    level->ClearWaypoints();
    cust->AddActions("go_cashier_cashout", nullptr, false, "test");
    Step(0.1f);
    EXPECT_EQ(cust->GetCurrentAction(), nullptr);
    // The action ended before it touched the group's state, so nobody is left waiting in a queue
    // that does not exist.
    EXPECT_NE(group->GetState().GetName(), "WAITING_IN_QUEUE");
}

// ---- set_closest, stop_patience_loss -------------------------------------------------------------

TEST_F(ZELActionsTest, TheClosestPropBecomesTheObjectOfTheRestOfTheChain)
{
    // The chain is started without an object, so the table seen by t_record can come from
    // set_closest alone. The table wins over the oven by distance, not by its place in the list.
    cust->AddActions("set_closest[oven|table], t_record[next]", nullptr, false, "test");
    Step(0.1f);
    ASSERT_NE(cust->GetCurrentAction(), nullptr);
    EXPECT_EQ(cust->GetCurrentAction()->GetObject(), table);

    cust->ClearActionQueue();
    cust->AddActions("set_closest[ghost], t_record[next]", nullptr, false, "test");
    Step(0.1f);
    EXPECT_TRUE(Logged("No props matching names ghost for set_closest[]")) << Log();
    // When no prop matches, the rest of the chain is dropped as well, so t_record does not run
    // without its object.
    EXPECT_EQ(Queued(cust), "");
}

TEST_F(ZELActionsTest, ThePatiencePauseLastsOneToAHundredAndTwentySeconds)
{
    // Values are held between 1 and 120: 2.5 passes unchanged, 500 and "inf" become 120, and an
    // empty text, 0 or -3 becomes 1.
    const std::pair<const char*, float> rows[] = {
        {"", 1.0f}, {"0", 1.0f}, {"-3", 1.0f}, {"2.5", 2.5f}, {"500", 120.0f}, {"inf", 120.0f},
        // Not a number at all: the shortest pause, not one that never ends.
        {"nan", 1.0f},
    };
    for (const auto& [text, seconds] : rows) EXPECT_FLOAT_EQ(ZELPausePatience::ReadSeconds(text), seconds) << text;

    // The same limit through the action itself: 0 gives a pause of 1 s, which still runs after 0.1
    // s and is over after 1.1 s.
    cust->AddActions("stop_patience_loss[0]", nullptr, false, "test");
    Step(0.1f);
    EXPECT_TRUE(Level().IsPatiencePaused());
    EXPECT_FLOAT_EQ(Level().GetPatiencePause().duration, 1.0f);
    Step(1.0f);
    EXPECT_FALSE(Level().IsPatiencePaused());
}

} // namespace
