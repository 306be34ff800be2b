// The salon's customer groups on the framework's small script world: the game's level and
// controller, a services table, a waiting spot, and recording stand-ins for what the groups call.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "game/minigames/zel_minigame.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/world/hst_customer_fixture.h"

namespace zeltest {

// The script world's stage, waypoints, window table, seat and oven on a salon level run by a new
// controller of the given kind (patience full, four inventory slots); the caller spawns its
// customers.
template <class Controller>
Controller* BuildSalonWorld(hsttest::HSTCustomerTest& test)
{
    test.level = std::make_unique<ZELLevel>();
    auto* made = new Controller(test.level.get());
    made->SetStartingPatience(1.0f);
    made->SetInventoryCapacity(4);
    test.level->SetController(made);
    test.level->SetStage(hst::HSTStageData::Instance().Find(std::string("script_stage")));
    test.level->LoadWaypoints("levels/script_wp.lua");
    test.table = test.AddProp("table", 10, 10, "window");
    test.seat = test.AddProp("seat_up", 11, 10, "window");
    test.oven = test.AddProp("oven", 14, 10);
    return made;
}

// A controller that writes down the framework's order calls the group makes.
class ZELRecordingController : public ZELController {
public:
    using ZELController::ZELController;
    void AwardFullOrderBonus(hst::HSTCustomerGroup&) override { ++fullOrders; }
    void OnOrderDelivered(hst::HSTCustomerGroup& group, float seconds) override
    {
        ++delivered;
        if (scoreDeliveries) ZELController::OnOrderDelivered(group, seconds);
    }
    int32_t GetOrderItemCount(int32_t requested) override { return requested; }
    void QueueScoreCoin(const std::string& effect, const math::Vec2& position, int32_t points, int32_t tag,
                        bool atRegister) override
    {
        coinTags.push_back(tag);
        ZELController::QueueScoreCoin(effect, position, points, tag, atRegister);
    }
    int32_t fullOrders = 0;
    int32_t delivered = 0;
    // Deliveries run the controller's own rules (the run in a row, the quick bonus) as well.
    bool scoreDeliveries = false;
    // The kind of every coin queued, in order.
    std::vector<int32_t> coinTags;
};

// Opens the group's patience rules to the tests and writes its sounds down.
class ZELTestGroup : public ZELCustomerGroup {
public:
    using ZELCustomerGroup::OnPatienceHeartsChanged;
    using ZELCustomerGroup::ZELCustomerGroup;
    void SetStateTime(float seconds) { stateTime_ = seconds; }
    std::vector<std::string> sounds;

protected:
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
};

// A customer's action that waits on the player.
class ZELWaitingAction : public hsttest::RecordAction {
public:
    using RecordAction::RecordAction;
    bool IsWaitingForService() const override { return true; }
};

// A waiting spot: a prop logic of that name.
class ZELWaitingSpotLogic : public hst::HSTPropLogic {
public:
    using HSTPropLogic::HSTPropLogic;
};

const char* const kZELServices = R"(Services = {
  { Name = "wash", ItemSequence = "cake, bread", ServiceProp = "table", NewLogic = "sitdown" },
  { Name = "pick", ItemSequence = "one_of[cake bread]" },
  { Name = "broken", ItemSequence = "one_of[ghost combo]" },
  { Name = "hollow" },
  { Name = "strange_logic", ItemSequence = "cake", NewLogic = "nowhere" },
})";

class ZELCustomerTest : public hsttest::HSTCustomerTest {
public:
    void SetUp() override
    {
        HSTCustomerTest::SetUp();
        // The game's own waiting spot is given back after the case.
        gameWaitingSpot_ = hst::HSTPropLogic::FindCreator("waiting_spot");
        hst::HSTPropLogic::Register(
            "waiting_spot", [](hst::HSTProp* p) -> hst::HSTPropLogic* { return new ZELWaitingSpotLogic(p); });
        std::string props = hsttest::CustomerProps("t_counter");
        props.insert(props.rfind('}'), R"(  { Name = "teapot", States = "idle", GrantItem = "tea" },
  { Name = "bench", States = "free", ActiveLogic = "waiting_spot" },
  { Name = "shelf", States = "idle,prop_taken", GrantItem = "towel" },
  { Name = "syrup_tap", States = "idle", GrantItem = "syrup", ActiveLogic = "refillable_pickup" },
)");
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, R"(PropStates = {
  { Name = "free" }, { Name = "clean" }, { Name = "dirty" }, { Name = "idle" }, { Name = "unusable_seat" },
  { Name = "prop_taken" }, { Name = "clean_dirty" } })");
        hst::HSTPropStateData::Instance().Load();
        WriteData(hst::HSTItemData::kFile, R"(Items = {
  { Name = "cake", Sprite = "item_cake", ScoreValue = 10 },
  { Name = "bread", Sprite = "item_bread", ScoreValue = 5 },
  { Name = "tea", Sprite = "item_tea", ScoreValue = 3 },
  { Name = "combo", Sprite = "item_combo", AutoForm = "cake, tea" },
  { Name = "towel", Sprite = "item_towel", ScoreValue = 2 },
  { Name = "syrup", Sprite = "item_syrup" }, { Name = "cream", Sprite = "item_cream" },
  { Name = "syrup_cream", AutoForm = "syrup, cream" }, { Name = "cream_syrup", AutoForm = "cream, syrup" },
})");
        hst::HSTItemData::Instance().Load();
        WriteData(ZELServiceData::kFile, kZELServices);
        ZELServiceData::Get().Load();
        WriteData(hst::HSTCustomerLogicData::kFile, std::string(hsttest::kCustomerLogic).insert(
                                                        std::string(hsttest::kCustomerLogic).rfind('}'),
                                                        ", { Name = \"waitlogic\", OnStart = \"t_record[wait]\" } "));
        hst::HSTCustomerLogicData::Instance().Load();
        WriteData(hst::HSTServicePropOrderData::kFile, R"(ServicePropOrders = {
  { Name = "table", Items = "s:wash[0], s:pick[2], s:missing[0]" },
  { Name = "counter", Items = "tea[0]" },
  { Name = "mixed", Items = "s:wash[0], cake[0]" },
  { Name = "late", Items = "s:wash[5]" },
  { Name = "booth", Items = "s:hollow[0]" },
})");
        hst::HSTServicePropOrderData::Instance().Load();
        MakeWorld();
    }
    void TearDown() override
    {
        g_LastServedGroup = ZELLastServed();
        g_PatienceDrainFactor = 1.0f;
        // A case's own mini-game types go with it.
        ZELMinigame::ResetTypesForTests();
        hst::HSTPropLogic::Register("waiting_spot", gameWaitingSpot_);
        HSTCustomerTest::TearDown();
    }

    // The script world again, on the salon's level and controller.
    void MakeWorld()
    {
        controller = BuildSalonWorld<ZELRecordingController>(*this);
        cust = Spawn("Cust");
        cust->SetTile(6, 6);
        OnWorldReset();
        controller->BuildTableGroups(*level);
        testsupport::LogCapture::Clear();
    }

    ZELLevel& Level() { return static_cast<ZELLevel&>(*level); }

    // A group of the test's making, owned by the controller, its order set.
    ZELTestGroup* NewGroup(const std::vector<std::string>& needs)
    {
        auto* group = new ZELTestGroup(level.get());
        group->AddMember(cust, seat);
        group->GetNeeds() = needs;
        controller->AddCustomerGroup(group);
        return group;
    }

    bool Hold(const std::string& item)
    {
        return controller->AddInventoryItem(hst::HSTItemData::Instance().Find(item), nullptr);
    }

    ZELRecordingController* controller = nullptr;

private:
    hst::HSTPropLogic::Factory::Creator gameWaitingSpot_ = nullptr;
};

} // namespace zeltest
