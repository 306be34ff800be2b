// Movement actions: the targets of the nine go keywords and their refusals, walking in fixed
// slices whatever the frame rate, access sides, queue places, the seat rule, footsteps and
// tile logics.
#include "../interface/hst_bubble_fixture.h"
#include "hst_script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/base_audio.h"
#include "hst/interface/hst_bubble.h"
#include "hst/level/hst_tile_logic.h"
#include "hst/world/hst_action_go.h"
#include "hst/world/hst_path.h"

namespace hsttest {
namespace {

using hst::HSTGoto;
using hst::HSTWP;

// Bob walks at WalkSpeed 2 (half a second a tile), the customers at 1.
constexpr const char* kGoStages = R"(Stages = {
  { Name = "script_stage", QueueDir = "up", MaxQueue = 4 },
  { Name = "go_stage", QueueDir = "up", MaxQueue = 4, Actors = "Bob[0]" },
  { Name = "go_left", QueueDir = "left", MaxQueue = 4 },
})";

constexpr const char* kGoWaypoints = R"(HST = {
  basic = { { Type = "basic", x = 4, y = 4 }, { Type = "basic", x = 20, y = 8 } },
  queue_spot = { { Type = "queue_spot", x = 10, y = 30 } },
  exits = { { Type = "exits", x = 0, y = 2 } },
  cutscene = { { Type = "cutscene", x = 2, y = 5 }, { Type = "cutscene", x = 2, y = 6 },
               { Type = "cutscene", x = 2, y = 7 } },
})";

constexpr const char* kGoTwoQueues = R"(HST = {
  queue_spot = { { Type = "queue_spot", x = 10, y = 30 }, { Type = "queue_spot", x = 30, y = 30 } },
})";

// The world's props and one that is reached from either side.
std::string GoPropTable()
{
    std::string text = kWorldProps;
    text.insert(text.rfind('}'), R"(  { Name = "counter_side", States = "idle", AccessDir = "SIDE" },
)");
    return text;
}

// The script world with a stage that names Bob's spawn point, walkable waypoints near Bob and
// a prop choice.
class HSTGoTest : public HSTScriptTest {
public:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        // The tables are loaded again: nothing may hold their old records.
        level.reset();
        WriteData(hst::HSTStageData::kFile, kGoStages);
        hst::HSTStageData::Instance().Load();
        WriteData(hst::HSTPropData::kFile, GoPropTable());
        hst::HSTPropData::Instance().Load();
        WriteData("levels/go_wp.lua", kGoWaypoints);
        WriteData("levels/go_two_queues.lua", kGoTwoQueues);
        UseStepClock();
        ready = true;
        ResetWorld();
    }

    void OnWorldReset() override
    {
        if (!ready) return;
        level->SetStage(hst::HSTStageData::Instance().Find(std::string("go_stage")));
        // In place of the script world's waypoints.
        level->ClearWaypoints();
        level->LoadWaypoints("levels/go_wp.lua");
        Controller().SetPropChoice("stove", "oven");
    }

    // A customer of the record placed on (x, y), walking four times its speed.
    hst::HSTActor* SpawnAt(const std::string& record, int32_t x, int32_t y)
    {
        hst::HSTActor* actor = Spawn(record);
        actor->SetTile(x, y);
        actor->SetWalkSpeedFactor(4.0f);
        return actor;
    }

    void Block(int32_t x, int32_t y) { level->GetTile(x, y)->SetBlocked(true); }

    HSTWP* QueueSpot(size_t index) const { return level->GetWaypointList(HSTWP::kQueueSpot)[index]; }

    bool ready = false;
};

std::pair<int32_t, int32_t> GoTileOf(const hst::HSTObj* obj)
{
    return {obj->GetTileX(), obj->GetTileY()};
}

// Arrived: on the tile's corner, nothing running, idle facing front.
std::function<void(HSTScriptTest&)> GoArrivesAt(int32_t x, int32_t y)
{
    return [x, y](HSTScriptTest& t) {
        EXPECT_EQ(GoTileOf(t.bob), std::make_pair(x, y));
        const math::Vec2 corner = t.level->GetTileCorner(x, y);
        EXPECT_NEAR(t.bob->GetPosition().x, corner.x, 1e-5f);
        EXPECT_NEAR(t.bob->GetPosition().y, corner.y, 1e-5f);
        EXPECT_EQ(t.bob->GetCurrentAction(), nullptr);
        EXPECT_TRUE(t.bob->GetQueue().empty());
        EXPECT_EQ(t.bob->GetCurrentAnimation().GetName(), "frontface_idle1");
    };
}

// Refused or ended at once: Bob stays on (2, 2) with nothing left to run.
void GoStaysIdle(HSTScriptTest& t)
{
    EXPECT_EQ(GoTileOf(t.bob), std::make_pair(2, 2));
    EXPECT_EQ(t.bob->GetCurrentAction(), nullptr);
    EXPECT_TRUE(t.bob->GetQueue().empty());
}

// Still walking, in the named animation, mirrored or not.
std::function<void(HSTScriptTest&)> GoWalksAs(const char* animation, bool flipped, const char* facing)
{
    return [=](HSTScriptTest& t) {
        ASSERT_NE(t.bob->GetCurrentAction(), nullptr);
        EXPECT_EQ(t.bob->GetCurrentAnimation().GetName(), animation);
        EXPECT_EQ(t.bob->GetBody().flipped, flipped);
        EXPECT_EQ(t.bob->GetFacing().GetName(), facing);
    };
}

TEST_F(HSTGoTest, EveryKeywordWalksToItsTarget)
{
    RunScriptRows({
        // Two tiles at half a second each.
        {"go_pos[4,2]", 1.1f, "", GoArrivesAt(4, 2)},
        {"go_pos[4]", 0.1f, "go_pos[x,y] needs two parameters.", GoStaysIdle},
        {"go_pos[1,2,3]", 0.1f, "go_pos[x,y] needs two parameters.", GoStaysIdle},
        // An item that is no number reads as 0.
        {"go_pos[4,b]", 2.1f, "", GoArrivesAt(4, 0)},
        {"go_pos[x,2]", 1.1f, "", GoArrivesAt(0, 2)},
        {"go_rel_pos[two,-1]", 0.6f, "", GoArrivesAt(2, 1)},
        {"go_rel_pos[2,-1]", 1.6f, "", GoArrivesAt(4, 1)},
        {"go_rel_pos[2]", 0.1f, "go_rel_pos[x,y] needs two parameters.", GoStaysIdle},
        {"go_wp[2]", 2.6f, "", GoArrivesAt(2, 7)},
        {"go_wp[5]", 0.1f, "", GoStaysIdle},
        {"go_wp", 2.6f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(t.bob->GetTileX(), 2);
             EXPECT_GE(t.bob->GetTileY(), 5);
             EXPECT_LE(t.bob->GetTileY(), 7);
             EXPECT_EQ(t.bob->GetCurrentAction(), nullptr);
         }},
        {"go_exit", 1.1f, "", GoArrivesAt(0, 2)},
        {"go_exit[1]", 0.1f, "", GoStaysIdle},
        // The stage lists Bob[0]: the first basic waypoint.
        {"go_spawn", 2.1f, "", GoArrivesAt(4, 4)},
        // Cust has no spawn waypoint and the action has no prop: both end where the actor
        // stands instead of walking towards tile (0, 0).
        {"@Cust, go_spawn", 2.0f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(GoTileOf(t.cust), std::make_pair(6, 6));
             EXPECT_EQ(t.cust->GetCurrentAction(), nullptr);
         }},
        {"go_here", 2.0f, "", GoStaysIdle},
        {"go_prop[table]", 8.1f, "", GoArrivesAt(10, 10)},
        // No prop has the logic "stove"; the level's choice maps it to the oven.
        {"go_prop[stove]", 10.1f, "", GoArrivesAt(14, 10)},
        {"go_prop[sofa]", 0.1f, "", GoStaysIdle},
        {"go_actor[Cust, 1, -1]", 4.1f, "", GoArrivesAt(7, 5)},
        {"go_actor[Cara]", 4.6f, "", GoArrivesAt(7, 6)},
        {"go_actor[]", 0.1f, "No target actor specified for go_actor?", GoStaysIdle},
        {"go_actor[Nobody, 1]", 0.1f, "Invalid actor for go_actor Nobody, 1", GoStaysIdle},
        // Off the grid, or the actor's own tile: the path is empty and the walk ends at once.
        {"go_pos[-5,2]", 0.5f, "go_pos: no way from (2, 2) towards (-5, 2); the walk ends where the actor stands.",
         GoArrivesAt(2, 2)},
        {"go_pos[2,70]", 0.5f, "go_pos: no way from (2, 2) towards (2, 70)", GoArrivesAt(2, 2)},
        {"go_pos[2,2]", 0.1f, "", GoArrivesAt(2, 2)},
        // Left walks are the right walk mirrored.
        {"go_pos[0,2]", 0.2f, "", GoWalksAs("leftface_walk", true, "leftface")},
        {"go_pos[5,2]", 0.2f, "", GoWalksAs("rightface_walk", false, "rightface")},
        {"go_pos[2,0]", 0.2f, "", GoWalksAs("backface_walk", false, "backface")},
        {"go_pos[2,5]", 0.2f, "", GoWalksAs("frontface_walk", false, "frontface")},
    });
}

TEST_F(HSTGoTest, WalkAdvancesInSlicesIndependentOfFrameRate)
{
    const float tileWidth = level->GetTileWidth();
    const float startX = level->GetTileCorner(2, 2).x;
    // One frame of 0.2 s counts down in 20 slices and lands where 20 frames of 0.01 s do: 0.4
    // of the first half-second step.
    for (float frame : {0.2f, 0.01f}) {
        SCOPED_TRACE(frame);
        ResetWorld();
        bob->AddActions("go_pos[5,2]", nullptr, false, "test");
        StepFrames(0.01f, 0.01f);  // the walk starts
        StepFrames(0.2f, frame);
        EXPECT_EQ(GoTileOf(bob), std::make_pair(2, 2));
        EXPECT_NEAR(bob->GetPosition().x, startX + 0.4f * tileWidth, 1e-5f);
    }

    // At 30 and 144 frames a second the walk passes the same tiles at the same times; a step
    // may lose at most the slice that overshot its end.
    struct Sample {
        std::pair<int32_t, int32_t> tile;
        float x = 0.0f;
    };
    auto walk = [&](float frame) {
        ResetWorld();
        bob->AddActions("go_pos[8,2]", nullptr, false, "test");
        StepFrames(0.01f, 0.01f);
        std::vector<Sample> samples;
        float done = 0.0f;
        for (float at : {0.3f, 0.75f, 1.3f}) {
            StepFrames(at - done, frame);
            done = at;
            samples.push_back({GoTileOf(bob), bob->GetPosition().x});
        }
        return samples;
    };
    const std::vector<Sample> slow = walk(1.0f / 30.0f);
    const std::vector<Sample> fast = walk(1.0f / 144.0f);
    const std::pair<int32_t, int32_t> tiles[] = {{2, 2}, {3, 2}, {4, 2}};
    for (size_t i = 0; i < slow.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slow[i].tile, tiles[i]);
        EXPECT_EQ(fast[i].tile, tiles[i]);
        const float stepsDone = static_cast<float>(i);
        EXPECT_NEAR(slow[i].x, fast[i].x, stepsDone * (HSTGoto::kSliceSeconds / 0.5f) * tileWidth + 1e-5f);
    }
}

// The clock runs on while the level is paused; the walk takes up where it stopped.
TEST_F(HSTGoTest, APauseDoesNotMakeTheWalkJump)
{
    bob->AddActions("go_pos[8,2]", nullptr, false, "test");
    StepFrames(0.11f, 0.01f);
    const float before = bob->GetPosition().x;
    level->SetPaused(true);
    StepFrames(5.0f, 0.1f);
    EXPECT_EQ(bob->GetPosition().x, before);
    level->SetPaused(false);
    StepFrames(0.01f, 0.01f);
    // One slice of a half-second step.
    EXPECT_NEAR(bob->GetPosition().x, before + 0.02f * level->GetTileWidth(), 1e-5f);
    EXPECT_EQ(GoTileOf(bob), std::make_pair(2, 2));
}

TEST_F(HSTGoTest, BlockedWaysEndQuietlyOrSaySo)
{
    // Walled in: no way at all, said, and the walk ends where it began facing front.
    Block(2, 1);
    Block(1, 2);
    Block(3, 2);
    Block(2, 3);
    bob->AddActions("go_pos[5,2]", nullptr, false, "test");
    Step(0.5f);
    EXPECT_TRUE(Logged("go_pos: no way from (2, 2) towards (5, 2); the walk ends where the actor stands.")) << Log();
    EXPECT_EQ(GoTileOf(bob), std::make_pair(2, 2));
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
    EXPECT_EQ(bob->GetCurrentAnimation().GetName(), "frontface_idle1");

    // A goal walled in by itself: the walk ends quietly on the nearest tile it can reach.
    ResetWorld();
    Block(6, 1);
    Block(5, 2);
    Block(7, 2);
    Block(6, 3);
    bob->AddActions("go_pos[6,2]", nullptr, false, "test");
    Step(3.0f);
    EXPECT_FALSE(Logged("no way")) << Log();
    EXPECT_EQ(GoTileOf(bob), std::make_pair(4, 2));
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
}

TEST_F(HSTGoTest, GoHereTakesThePropsAccessSide)
{
    struct Case {
        const char* name;
        const char* prop;
        std::vector<std::pair<int32_t, int32_t>> blocked;
        const char* params;
        bool customer;
        std::pair<int32_t, int32_t> target;
    };
    const Case cases[] = {
        {"up", "seat_up", {}, "", false, {20, 19}},
        {"up past a blocked tile", "seat_up", {{20, 19}}, "", false, {20, 18}},
        {"down", "seat_down", {}, "", false, {20, 21}},
        {"left", "seat_left", {}, "", false, {19, 20}},
        {"right", "seat_right", {}, "", false, {21, 20}},
        {"none", "seat_none", {}, "", false, {20, 20}},
        {"side, right strictly nearer", "counter_side", {{19, 20}}, "", false, {21, 20}},
        {"side, a tie goes left", "counter_side", {}, "", false, {19, 20}},
        {"offset added after the side", "seat_down", {}, "1,-2", false, {21, 19}},
        {"customers go onto the prop", "seat_up", {}, "", true, {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        hst::HSTProp* prop = AddProp(c.prop, 20, 20);
        ASSERT_NE(prop, nullptr);
        for (const auto& [x, y] : c.blocked) Block(x, y);
        hst::HSTActor* walker = c.customer ? cust : bob;
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName("go_here", walker, c.params, prop));
        auto* go = dynamic_cast<HSTGoto*>(action.get());
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(std::make_pair(go->GetTargetX(), go->GetTargetY()), c.target);
        EXPECT_FALSE(go->IsFinished());
    }

    // The access tile lies off the grid: the walk ends where the actor stands.
    ResetWorld();
    hst::HSTProp* edge = AddProp("seat_up", 2, 0);
    bob->AddActions("go_here", edge, false, "test");
    Step(0.5f);
    EXPECT_EQ(GoTileOf(bob), std::make_pair(2, 2));
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
}

// The places of a queue: four tiles a place, zig-zagging two tiles sideways; everyone moves up
// when the first leaves.
TEST_F(HSTGoTest, QueuePlacesFollowTheLine)
{
    struct Case {
        const char* stage;
        std::vector<std::pair<int32_t, int32_t>> places;
        std::vector<std::pair<int32_t, int32_t>> afterFirstLeft;
    };
    const Case cases[] = {
        {"go_stage", {{10, 30}, {8, 26}, {12, 22}, {10, 18}}, {{10, 30}, {8, 26}, {12, 22}}},
        {"go_left", {{10, 30}, {6, 28}, {2, 32}, {-2, 30}}, {{10, 30}, {6, 28}, {2, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        ResetWorld();
        level->SetStage(hst::HSTStageData::Instance().Find(std::string(c.stage)));
        std::vector<hst::HSTActor*> line;
        for (int32_t i = 0; i < 4; ++i) {
            hst::HSTActor* actor = SpawnAt("Cust", 10 + i, 34);
            actor->AddActions("go_cashier", nullptr, false, "test");
            Step(kScriptFrame * 2.0f);
            line.push_back(actor);
        }
        Step(30.0f);
        for (size_t i = 0; i < line.size(); ++i) {
            SCOPED_TRACE(i);
            auto* go = dynamic_cast<HSTGoto*>(line[i]->GetCurrentAction());
            if (i == 0) {
                // First in line: the walk is over.
                EXPECT_EQ(go, nullptr);
                EXPECT_EQ(GoTileOf(line[i]), c.places[i]);
                continue;
            }
            ASSERT_NE(go, nullptr);
            EXPECT_EQ(std::make_pair(go->GetTargetX(), go->GetTargetY()), c.places[i]);
            // A place off the grid is never reached; the others are.
            if (level->GetTile(c.places[i].first, c.places[i].second)) {
                EXPECT_EQ(GoTileOf(line[i]), c.places[i]);
            }
            EXPECT_TRUE(go->IsWaitingForService());
        }
        line[0]->SetWaypoint(nullptr);
        Step(30.0f);
        for (size_t i = 1; i < line.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(GoTileOf(line[i]), c.afterFirstLeft[i - 1]);
        }
        EXPECT_EQ(line[1]->GetCurrentAction(), nullptr);
    }
}

TEST_F(HSTGoTest, CashierChoosesTheLeastBusyQueueAndSwitches)
{
    level->ClearWaypoints();
    level->LoadWaypoints("levels/go_two_queues.lua");
    HSTWP* first = QueueSpot(0);
    HSTWP* second = QueueSpot(1);
    std::vector<hst::HSTActor*> waiting;
    for (int32_t i = 0; i < 4; ++i) {
        waiting.push_back(SpawnAt("Plain", 40 + i, 40));
        waiting.back()->SetWaypoint(i < 3 ? first : second);
    }
    // Three at the first spot, one at the second: the second, second place.
    cust->SetWalkSpeedFactor(4.0f);
    cust->SetTile(28, 34);
    cust->AddActions("go_cashier", nullptr, false, "test");
    Step(10.0f);
    EXPECT_EQ(cust->GetWaypoint(), second);
    EXPECT_EQ(GoTileOf(cust), std::make_pair(28, 26));
    ASSERT_NE(cust->GetCurrentAction(), nullptr);
    EXPECT_EQ(group->GetState().GetName(), "WAITING_IN_QUEUE");

    // A second go_cashier while queuing is refused.
    EXPECT_EQ(hst::HSTAction::CreateFromName("go_cashier", cust, "", nullptr), nullptr);

    // The first spot empties: Cust, second in line and of the only waiting group, moves there.
    for (int32_t i = 0; i < 3; ++i) waiting[static_cast<size_t>(i)]->SetWaypoint(nullptr);
    Step(20.0f);
    EXPECT_EQ(cust->GetWaypoint(), first);
    EXPECT_EQ(GoTileOf(cust), std::make_pair(10, 30));
    EXPECT_EQ(cust->GetCurrentAction(), nullptr);
    EXPECT_TRUE(second->GetOccupants().size() == 1 && second->GetOccupants()[0] == waiting[3]);
}

TEST_F(HSTGoTest, CashierWaitsWithABubbleWhileEveryLineIsFull)
{
    const hsttest::BubbleAnimations animations;
    HSTWP* spot = QueueSpot(0);
    std::vector<hst::HSTActor*> waiting;
    for (int32_t i = 0; i < 4; ++i) {
        waiting.push_back(SpawnAt("Plain", 40 + i, 40));
        waiting.back()->SetWaypoint(spot);
    }
    cust->AddActions("go_cashier", nullptr, false, "test");
    Step(2.0f);
    auto* go = dynamic_cast<HSTGoto*>(cust->GetCurrentAction());
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->CanMove());
    EXPECT_EQ(GoTileOf(cust), std::make_pair(6, 6));
    ASSERT_NE(cust->GetOrderBubble(), nullptr);
    const std::vector<std::string>& images = cust->GetOrderBubble()->GetImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NE(images[0].find("env1_icon_cash_register"), std::string::npos) << images[0];
    EXPECT_EQ(group->GetState().GetName(), "WAITING_IN_QUEUE");

    // A place frees up: the bubble goes and the walk begins.
    waiting[3]->SetWaypoint(nullptr);
    Step(kScriptFrame * 2.0f);
    EXPECT_EQ(cust->GetOrderBubble(), nullptr);
    EXPECT_TRUE(go->CanMove());
    EXPECT_EQ(cust->GetWaypoint(), spot);
    EXPECT_EQ(std::make_pair(go->GetTargetX(), go->GetTargetY()), std::make_pair(10, 18));
}

// The till takes every group waiting to pay, also one whose leader is still on her way to a
// line, or still waits where she stood for a place in a full one. Once paid she leaves from
// there at once: the walk ends, the rest of her paying list (the till's tip, the wait to pay)
// never starts, the full line's sign goes, and the next set of her queue (the leaving) runs.
TEST_F(HSTGoTest, AGroupPaidOnItsWayToTheTillLeavesFromWhereItStands)
{
    const hsttest::BubbleAnimations animations;
    struct Case {
        const char* what;
        bool fullLine;
    };
    for (const Case c : {Case{"walking to the line", false}, Case{"waiting for room in a full line", true}}) {
        SCOPED_TRACE(c.what);
        ResetWorld();
        HSTWP* spot = QueueSpot(0);
        std::vector<hst::HSTActor*> waiting;
        for (int32_t i = 0; c.fullLine && i < 4; ++i) {
            waiting.push_back(SpawnAt("Plain", 40 + i, 40));
            waiting.back()->SetWaypoint(spot);
        }
        cust->SetWalkSpeedFactor(4.0f);
        cust->AddActions("go_cashier, t_record[tip], t_record[pay]", nullptr, false, "test");
        auto* leave = hst::HSTAction::CreateFromName("t_record", cust, "leave", nullptr);
        ASSERT_NE(leave, nullptr);
        ASSERT_TRUE(cust->QueueActionSet(leave, true, "test"));
        group->ResetMemberStates("WAITING_TO_PAY");
        group->SyncState();
        Step(0.25f);
        hst::HSTAction* walk = cust->GetCurrentAction();
        ASSERT_NE(walk, nullptr);
        ASSERT_EQ(walk->GetName().GetName(), "go_cashier");
        EXPECT_EQ(cust->GetOrderBubble() != nullptr, c.fullLine);
        const std::pair<int32_t, int32_t> paidAt = GoTileOf(cust);
        ASSERT_NE(paidAt, std::make_pair(10, 30)) << "still on her way";
        ActionTrace().clear();

        // The register has let out her coins.
        group->ResetMemberStates("PAID");
        group->SyncState();
        Step(kScriptFrame * 3.0f);
        EXPECT_TRUE(walk->IsInterrupted());
        ASSERT_NE(cust->GetCurrentAction(), nullptr);
        EXPECT_EQ(cust->GetCurrentAction()->GetParams(), "leave");
        EXPECT_TRUE(cust->GetQueue().empty());
        EXPECT_EQ(GoTileOf(cust), paidAt);
        EXPECT_EQ(cust->GetOrderBubble(), nullptr);
        EXPECT_EQ(std::count(ActionTrace().begin(), ActionTrace().end(), "start tip"), 0);
        EXPECT_EQ(std::count(ActionTrace().begin(), ActionTrace().end(), "start pay"), 0);
        EXPECT_EQ(group->GetState().GetName(), "PAID");
        for (hst::HSTActor* actor : waiting) actor->SetWaypoint(nullptr);
    }
}

TEST(HSTGoCashierIcon, StageIndexPicksTheIconSet)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "env1_icon_cash_register"},  {1, "env1_icon_cash_register"},  {10, "env1_icon_cash_register"},
        {11, "env2_icon_cash_register"}, {60, "env6_icon_cash_register"}, {61, "env1_icon_cash_register"},
        {63, "env1_icon_cash_register"}, {64, "env2_icon_cash_register"},
    };
    for (const auto& [index, icon] : cases) EXPECT_EQ(hst::HSTGotoCashier::CashRegisterIcon(index), icon) << index;
}

// A walk takes the actor off its seat only when it goes somewhere and may move.
TEST_F(HSTGoTest, WalksLeaveTheSeatOnlyWhenTheyMove)
{
    struct Case {
        const char* list;
        int32_t frames;
        bool seated;
    };
    const Case cases[] = {
        {"go_pos[11,9]", 1, true},
        {"go_pos[12,9]", 1, false},
        // The queue is not chosen when the walk starts; joining it leaves the seat a frame later.
        {"go_cashier", 1, true},
        {"go_cashier", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.frames));
        ResetWorld();
        cust->SetTile(11, 9);
        cust->OccupySeatAtTile();
        auto* logic = dynamic_cast<hst::HSTPropLogicTableGroup*>(seat->GetLogic());
        ASSERT_NE(logic, nullptr);
        ASSERT_EQ(logic->GetSeatedActor(), cust);
        cust->AddActions(c.list, nullptr, false, "test");
        Step(kScriptFrame * static_cast<float>(c.frames));
        EXPECT_EQ(logic->GetSeatedActor() == cust, c.seated);
    }
}

// Plays every sound on a channel of its own and says whether one still plays.
class GoFootstepAudio : public audio::SilentAudio {
public:
    uint32_t PlaySound(const std::string& name, float, float) override
    {
        log += "play " + name + " ";
        return ++lastChannel;
    }
    bool IsChannelPlaying(uint32_t channel) override { return channel != ended; }
    void StopChannel(uint32_t channel) override { log += "stop " + std::to_string(channel) + " "; }

    std::string log;
    uint32_t lastChannel = 0;
    uint32_t ended = 0;
};

TEST_F(HSTGoTest, FootstepsPlayWhileWalking)
{
    GoFootstepAudio sound;
    audio::Audio::Install(&sound);
    bob->GetInfo().FootstepsSound = num::HashedName("step");
    bob->AddActions("go_pos[6,2]", nullptr, false, "test");
    Step(0.2f);
    EXPECT_EQ(sound.log, "play step ");
    sound.ended = 1;  // the sound ended: it starts again
    Step(kScriptFrame);
    EXPECT_EQ(sound.log, "play step play step ");
    bob->Pause();
    Step(0.2f);
    EXPECT_EQ(sound.log, "play step play step stop 2 ");
    bob->Resume();
    Step(kScriptFrame);
    EXPECT_EQ(sound.log, "play step play step stop 2 play step ");
    // The arrival stops them.
    Step(2.0f);
    EXPECT_EQ(sound.log, "play step play step stop 2 play step stop 3 ");
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
    audio::Audio::Install(nullptr);
}

class GoTraceTileLogic : public hst::HSTTileLogic {
public:
    GoTraceTileLogic(hst::HSTTile* tile, std::string* trace) : HSTTileLogic(tile), trace_(trace) {}
    void OnActorEnter(hst::HSTActor* actor) override
    {
        *trace_ += actor->GetData() + "@" + std::to_string(tile_->GetX()) + "," + std::to_string(tile_->GetY()) + " ";
    }

private:
    std::string* trace_;
};

// Every tile entered hears the walker once, the last one too (a door trigger there would fire
// twice otherwise); a walk that takes no step tells the tile the actor stands on.
TEST_F(HSTGoTest, TileLogicsHearEachTileEnteredOnce)
{
    struct Case {
        const char* walk;
        const char* heard;
        float frame = kScriptFrame;
    };
    const Case cases[] = {
        {"go_pos[5,2]", "Bob@3,2 Bob@4,2 Bob@5,2 "},
        {"go_pos[3,2]", "Bob@3,2 "},
        {"go_pos[2,2]", "Bob@2,2 "},
        // One long frame (a hitch) holds the half-second step and twice as much again.
        {"go_pos[3,2]", "Bob@3,2 ", 1.5f},
        {"go_pos[5,2]", "Bob@3,2 Bob@4,2 Bob@5,2 ", 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk);
        ResetWorld();
        std::string trace;
        for (int32_t x : {2, 3, 4, 5}) {
            hst::HSTTile* tile = level->GetTile(x, 2);
            tile->SetLogic(std::make_unique<GoTraceTileLogic>(tile, &trace));
        }
        ASSERT_EQ(bob->GetTileX(), 2);
        ASSERT_EQ(bob->GetTileY(), 2);
        bob->AddActions(c.walk, nullptr, false, "test");
        StepFrames(4.5f, c.frame);
        EXPECT_EQ(bob->GetCurrentAction(), nullptr);
        EXPECT_EQ(trace, c.heard);
    }
}

template <class T>
bool GoIsA(const hst::HSTAction* action)
{
    return dynamic_cast<const T*>(action) != nullptr;
}

TEST_F(HSTGoTest, KeywordsMakeTheirClassesWithTheirParameters)
{
    struct Case {
        const char* keyword;
        const char* params;
        bool (*isClass)(const hst::HSTAction*);
        std::vector<std::string> params_info;  // type, then "?" when optional
    };
    const Case cases[] = {
        {"go_wp", "0", &GoIsA<hst::HSTGotoWP>, {"integer?"}},
        {"go_pos", "3,3", &GoIsA<hst::HSTGoPos>, {"integer", "integer"}},
        {"go_rel_pos", "1,1", &GoIsA<hst::HSTGoRelPos>, {"integer", "integer"}},
        {"go_exit", "", &GoIsA<hst::HSTGotoWP>, {"integer?"}},
        {"go_here", "", &GoIsA<hst::HSTGotoHere>, {"integer?", "integer?"}},
        {"go_cashier", "", &GoIsA<hst::HSTGotoCashier>, {}},
        {"go_prop", "table", &GoIsA<hst::HSTGotoProp>, {"prop"}},
        {"go_spawn", "", &GoIsA<hst::HSTGoSpawn>, {}},
        {"go_actor", "Cust", &GoIsA<hst::HSTGotoActor>, {"actor", "integer?", "integer?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName(c.keyword, bob, c.params, nullptr));
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(c.isClass(action.get()));
        EXPECT_TRUE(action->MovesActor());
        action->DescribeParams();
        std::vector<std::string> described;
        for (const auto& info : action->GetParamInfo()) described.push_back(std::string(info.type) + (info.optional ? "?" : ""));
        EXPECT_EQ(described, c.params_info);
    }
    // go_spawn gives way to the next list queued over it.
    std::unique_ptr<hst::HSTAction> spawn(hst::HSTAction::CreateFromName("go_spawn", bob, "", nullptr));
    EXPECT_TRUE(spawn->IsInterruptible());
}

} // namespace
} // namespace hsttest
