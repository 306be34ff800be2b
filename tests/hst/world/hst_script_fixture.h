// The level that action scripts run on in tests: three actors (the staff member Bob and the
// customers Cust and Cara, who form one customer group), props from the world fixture, a
// waypoint of every kind, an item table and an inventory. Each row of a script table starts on
// a fresh copy of that world, gives its list to Bob, steps the level and checks the outcome.
#pragma once

#include "core/timer.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_obj.h"
#include "hst_actor_fixture.h"
#include "hst_world_fixture.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hsttest {

class HSTScriptTest;

struct ScriptRow {
    std::string list;      // given to Bob; "@Cust" and "%Cara" reach the others
    float seconds = 0.0f;  // stepped in frames of kScriptFrame
    // A text the run must log; empty: the run logs no bad data, error or warning.
    std::string logged;
    std::function<void(HSTScriptTest&)> check;  // may be empty
    // The object the list's actions target; empty: none.
    std::function<hst::HSTObj*(HSTScriptTest&)> target = {};
};

inline constexpr float kScriptFrame = 1.0f / 60.0f;

// The tiles of the world: the props stand around (10, 10), the waypoints elsewhere.
inline const char* kScriptWaypoints = R"(HST = {
  basic = { { Type = "basic", x = 4, y = 4 }, { Type = "basic", x = 20, y = 8 } },
  queue_spot = { { Type = "queue_spot", x = 30, y = 30 } },
  exits = { { Type = "exits", x = 0, y = 40 } },
  cutscene = { { Type = "cutscene", x = 12, y = 20 } },
})";

inline const char* kScriptItems = R"(Items = {
  { Name = "cake", Sprite = "item_cake", ScoreValue = 10 },
  { Name = "bread", Sprite = "item_bread", ScoreValue = 5 },
  { Name = "tea", Sprite = "item_tea", ScoreValue = 3 },
})";

// The actors of every script world, as rows of the actor table.
inline const char* kScriptActorRows = R"(
  { Name = "Bob", Groups = "staff", BoneRig = "rig1", WalkSpeed = 2 },
  { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
  { Name = "Cara", Groups = "customer", BoneRig = "rig1" },
  { Name = "Plain", Groups = "staff, helper, extra" },
  { Name = "Ghost", DisableShadow = 1 })";

inline const char* kScriptStages = R"(Stages = {
  { Name = "script_stage", QueueDir = "up", MaxQueue = 4 },
})";

// Public, so that the checks of a row reach the world through the fixture they are given.
// The rows' controller, whatever the difficulty: a full wait at the start, room for four items
// and one item ordered per member, as the rows were written for.
class ScriptController : public hst::HSTController {
public:
    explicit ScriptController(hst::HSTLevel* level) : HSTController(level)
    {
        SetStartingPatience(1.0f);
        SetInventoryCapacity(4);
    }
    int32_t GetOrderItemCount(int32_t requested) override { return requested; }
};

class HSTScriptTest : public HSTActorTest {
public:
    using HSTActorTest::level;
    using HSTActorTest::QueueForm;
    using HSTActorTest::Trace;
    using HSTTableTest::Log;
    using HSTTableTest::Logged;

    void SetUp() override
    {
        HSTActorTest::SetUp();
        WriteData(hst::HSTActorData::kFile, std::string("Actors = {") + kScriptActorRows + " }");
        hst::HSTActorData::Instance().Load();
        WriteData(hst::HSTPropData::kFile, kWorldProps);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, kWorldPropStates);
        hst::HSTPropStateData::Instance().Load();
        WriteData(hst::HSTTileData::kFile, "Tiles = {}");
        hst::HSTTileData::Instance().Load();
        WriteData(hst::HSTItemData::kFile, kScriptItems);
        hst::HSTItemData::Instance().Load();
        WriteData(hst::HSTStageData::kFile, kScriptStages);
        hst::HSTStageData::Instance().Load();
        WriteData("levels/script_wp.lua", kScriptWaypoints);
        ResetWorld();
    }

    // A fresh level with everything the rows expect; the old one and its objects go.
    void ResetWorld()
    {
        group = nullptr;
        level = std::make_unique<hst::HSTLevel>();
        level->SetController(new ScriptController(level.get()));
        level->SetStage(hst::HSTStageData::Instance().Find(std::string("script_stage")));
        level->LoadWaypoints("levels/script_wp.lua");
        table = AddProp("table", 10, 10, "window");
        seat = AddProp("seat_up", 11, 10, "window");
        oven = AddProp("oven", 14, 10);
        bob = Spawn("Bob");
        cust = Spawn("Cust");
        cara = Spawn("Cara");
        if (bob) bob->SetTile(2, 2);
        if (cust) cust->SetTile(6, 6);
        if (cara) cara->SetTile(7, 6);
        Controller().BuildTableGroups(*level);
        group = new hst::HSTCustomerGroup(level.get());
        group->AddMember(cust, seat);
        group->AddMember(cara);
        Controller().AddCustomerGroup(group);
        AddItem("tea");
        OnWorldReset();
        if (onReset) onReset(*this);
        ActionTrace().clear();
        testsupport::LogCapture::Clear();
    }

    hst::HSTProp* AddProp(const std::string& record, int32_t x, int32_t y, const std::string& groupName = {})
    {
        return AddTestProp(*level, record, x, y, groupName);
    }

    bool AddItem(const std::string& name)
    {
        return Controller().AddInventoryItem(hst::HSTItemData::Instance().Find(name), nullptr);
    }

    hst::HSTController& Controller() { return *level->GetController(); }

    // The parameter descriptors of a new action of the keyword made for Bob; empty when none
    // can be made.
    std::vector<hst::HSTAction::ParamInfo> DescribeKeyword(const std::string& keyword)
    {
        std::unique_ptr<hst::HSTAction> action(hst::HSTAction::CreateFromName(keyword, bob, "", nullptr));
        if (!action) return {};
        action->DescribeParams();
        return action->GetParamInfo();
    }

    // Whole frames of kScriptFrame, the last one shortened so that exactly seconds pass.
    void Step(float seconds) { StepFrames(seconds, kScriptFrame); }
    // The same in frames of another length.
    void StepFrames(float seconds, float frame)
    {
        float left = seconds;
        while (left > 1e-6f) {
            const float dt = left < frame ? left : frame;
            if (stepClock) stepNanoseconds += static_cast<uint64_t>(std::llround(static_cast<double>(dt) * 1e9));
            level->Tick(dt);
            left -= dt;
        }
    }

    // From now on the level's clock moves only by the stepped seconds, so that actions that
    // time themselves by it see the same time at any frame length.
    void UseStepClock()
    {
        stepClock = true;
        stepNanoseconds = 0;
        util::Timer::SetClockForTests([this] { return stepNanoseconds; }, 1e-9);
    }
    // At the end of every ResetWorld: derived fixtures add to the world of each row.
    virtual void OnWorldReset() {}

    void TearDown() override
    {
        if (stepClock) util::Timer::SetClockForTests(nullptr, 0.0);
        HSTActorTest::TearDown();
    }

    void RunScriptRows(const std::vector<ScriptRow>& rows)
    {
        for (const ScriptRow& row : rows) {
            SCOPED_TRACE(row.list);
            ResetWorld();
            ASSERT_NE(bob, nullptr);
            bob->AddActions(row.list, row.target ? row.target(*this) : nullptr, false, "script row");
            Step(row.seconds);
            if (row.logged.empty()) {
                EXPECT_TRUE(NoComplaints()) << Log();
            } else {
                EXPECT_TRUE(Logged(row.logged)) << "wanted: " << row.logged << "\n" << Log();
            }
            if (row.check) row.check(*this);
        }
    }

    hst::HSTActor* bob = nullptr;
    hst::HSTActor* cust = nullptr;
    hst::HSTActor* cara = nullptr;
    hst::HSTProp* table = nullptr;
    hst::HSTProp* seat = nullptr;
    hst::HSTProp* oven = nullptr;
    hst::HSTCustomerGroup* group = nullptr;  // owned by the controller
    // Runs at the end of every ResetWorld: what one table's rows add to the common world.
    std::function<void(HSTScriptTest&)> onReset;
    bool stepClock = false;
    uint64_t stepNanoseconds = 0;
};

} // namespace hsttest
