// The script world with what customer groups need to come in: group and logic records whose
// lists leave a trace, an order table, a three-seat table group "corner" beside the one-seat
// "window", a "booth" table without orders and a take-out counter.
#pragma once

#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst_script_fixture.h"

#include <string>
#include <vector>

namespace hsttest {

inline const char* kCustomerGroups = R"(Customers = {
  { Name = "couple", WaitCycle = 10, Logic = "sitdown[1]", LowPatienceThreshold = 2, Actors = "Cust, Cara",
    MinSize = 2, MaxSize = 4, Likes = "cake" },
  { Name = "solo", WaitCycle = 10, Logic = "sitdown[1]", Actors = "Nobody, Cust", Likes = "cake, tea" },
  { Name = "lost", Logic = "wander[1]", Actors = "Cust" },
  { Name = "ghosts", Logic = "sitdown[1]", Actors = "Nobody, Nothing" },
})";

// Every list leaves its name in the action trace.
inline const char* kCustomerLogic = R"(CustomerLogic = { { Name = "sitdown",
  OnStart = "t_record[start]", OnStartTakeout = "t_record[takeout]", OnArrive = "t_record[arrive]",
  OnFullOrderDelivered = "t_record[full]", OnWorking = "t_record[working]", OnWorkDone = "t_record[done]",
  OnPay = "t_record[pay]", OnFailure = "t_record[fail]", OnComplete = "t_record[complete]",
  OnServe = "t_record[serve]", OnCollect = "t_record[collect]" } })";

inline const char* kCustomerOrders = R"(ServicePropOrders = {
  { Name = "table", Items = "cake[0]" },
  { Name = "counter", Items = "tea[0]" },
})";

// The world's props with an odd seat, a booth and a counter of the given logic.
inline std::string CustomerProps(const std::string& counterLogic)
{
    std::string props = kWorldProps;
    props.insert(props.rfind('}'), R"(  { Name = "seat_odd", States = "free,unusable_seat", ActiveLogic = "seat" },
  { Name = "booth", States = "clean", ActiveLogic = "table" },
  { Name = "counter", States = "idle", ActiveLogic = ")" + counterLogic + R"(" },
)");
    return props;
}

// A counter where customers take their order away.
class CustomerTakeoutLogic : public hst::HSTPropLogic {
public:
    using HSTPropLogic::HSTPropLogic;
    bool IsTakeout() const override { return true; }
};

// A group whose members wait whenever the test says so, and whose sounds are written down.
class WaitingGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    bool IsAnyMemberWaiting() const override { return waiting; }
    bool waiting = true;
    std::vector<std::string> sounds;

protected:
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
};

class HSTCustomerTest : public HSTScriptTest {
public:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        hst::HSTPropLogic::Register(
            "t_counter", [](hst::HSTProp* p) -> hst::HSTPropLogic* { return new CustomerTakeoutLogic(p); });
        WriteData(hst::HSTPropData::kFile, CustomerProps("t_counter"));
        hst::HSTPropData::Instance().Load();
        // The player's actor, and a cake that leaves its look on the table.
        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "Bob", Groups = "staff", BoneRig = "rig1", WalkSpeed = 2 },
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
            { Name = "Cara", Groups = "customer", BoneRig = "rig1" },
            { Name = "Player", Groups = "self" } })");
        hst::HSTActorData::Instance().Load();
        WriteData(hst::HSTItemData::kFile, R"(Items = {
  { Name = "cake", Sprite = "item_cake", ScoreValue = 10, FinalSprite = "cake_done" },
  { Name = "bread", Sprite = "item_bread", ScoreValue = 5 },
  { Name = "tea", Sprite = "item_tea", ScoreValue = 3 },
})");
        hst::HSTItemData::Instance().Load();
        WriteData(hst::HSTCustomerGroupData::kFile, kCustomerGroups);
        WriteData(hst::HSTCustomerLogicData::kFile, kCustomerLogic);
        WriteData(hst::HSTServicePropOrderData::kFile, kCustomerOrders);
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTCustomerLogicData::Instance().Load();
        hst::HSTServicePropOrderData::Instance().Load();
        ResetWorld();
    }

    void OnWorldReset() override
    {
        if (!level) return;
        // Rows 19, 21 and 21: the front seats (largest row) fill first.
        corner = AddProp("table", 20, 20, "corner");
        cornerSeats = {AddProp("seat_odd", 19, 19, "corner"), AddProp("seat_down", 20, 21, "corner"),
                       AddProp("seat_odd", 21, 21, "corner")};
        booth = AddProp("booth", 30, 10, "booth");
        AddProp("seat_up", 31, 10, "booth");
        counter = AddProp("counter", 34, 30);
        Controller().BuildTableGroups(*level);
    }

    // The fraction of the patience left, of a wait of 10 seconds.
    static void SetLeft(hst::HSTCustomerGroup& g, float left)
    {
        g.GetPatience().duration = 10.0f;
        g.GetPatience().remaining = 10.0f * left;
    }

    // The table group whose table is the prop.
    hst::HSTTableGroup* TablesOf(const hst::HSTProp* tableProp)
    {
        for (const auto& tables : Controller().GetTableGroups()) {
            if (tables->table == tableProp) return tables.get();
        }
        return nullptr;
    }

    // The actions waiting on the actor, the current one first unless it has ended.
    static std::string Queued(const hst::HSTActor* actor)
    {
        std::string text;
        auto add = [&text](const hst::HSTAction* a) {
            text += (text.empty() ? "" : " ") + a->GetName().GetName();
            if (!a->GetParams().empty()) text += ":" + a->GetParams();
        };
        const hst::HSTAction* current = actor->GetCurrentAction();
        if (current && !current->IsFinished()) add(current);
        for (const hst::HSTAction* a : actor->GetQueue()) add(a);
        return text;
    }

    hst::HSTProp* corner = nullptr;
    std::vector<hst::HSTProp*> cornerSeats;
    hst::HSTProp* booth = nullptr;
    hst::HSTProp* counter = nullptr;
};

} // namespace hsttest
