// The customer world of the framework's fixture on the salon's level, controller and actors,
// with the game's script and prop actions registered through its configuration. Bubbles the
// actions make are recording bubbles; the customer Cust has hair colours and a "wet" look.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/rules/zel_actor.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "hst/world/hst_action_factory.h"
#include "hst/interface/hst_bubble.h"
#include "hst/world/hst_customer_fixture.h"
#include "zel_customer_fixture.h"
#include "hst/level/hst_prop_action.h"

namespace zeltest {

// Writes down what an action asks of the bubble it makes.
class RecordingBubble : public hst::HSTBubble {
public:
    using HSTBubble::HSTBubble;
    void ShowOrder(const std::vector<std::string>& images, bool removedWithActions, const std::string& suffix) override
    {
        calls.push_back("order " + Join(images) + " " + std::to_string(removedWithActions) + " '" + suffix + "'");
        HSTBubble::ShowOrder(images, removedWithActions, suffix);
    }
    void ShowPayment(bool showCoin, bool removedWithActions) override
    {
        calls.push_back("payment " + std::to_string(showCoin) + " " + std::to_string(removedWithActions));
        HSTBubble::ShowPayment(showCoin, removedWithActions);
    }
    void SetHearts(int32_t hearts, float secondsLeft) override
    {
        calls.push_back("hearts " + std::to_string(hearts) + " " + std::to_string(static_cast<int>(secondsLeft)));
        HSTBubble::SetHearts(hearts, secondsLeft);
    }
    void ShowPart(const std::string& part, bool show) override
    {
        calls.push_back("part " + part + " " + std::to_string(show));
        HSTBubble::ShowPart(part, show);
    }
    static std::string Join(const std::vector<std::string>& list)
    {
        std::string text = "[";
        for (const std::string& item : list) text += (text.size() > 1 ? "," : "") + item;
        return text + "]";
    }
    std::vector<std::string> calls;
};

// A salon actor that counts the refreshes of its part names.
class CountingActor : public ZELActor {
public:
    using ZELActor::ZELActor;
    void RefreshPartNames() override
    {
        ++refreshes;
        ZELActor::RefreshPartNames();
    }
    int32_t refreshes = 0;
};

class ActionWorldConfig : public ZELConfig {
public:
    hst::HSTActor* CreateActor(hst::HSTLevel* level) override { return new CountingActor(level); }
    hst::HSTBubble* CreateBubble(hst::HSTLevel* level) override { return new RecordingBubble(level); }
};

inline const char* kActionWorldHairColors = R"(HairColors = {
  { Name = "Blonde", R = 222, G = 184, B = 119, Actors = "Cust" },
  { Name = "Raven", R = 30, G = 28, B = 32, Actors = "Cara" },
  { Name = "Copper", R = 184, G = 84, B = 44, DyedActors = "Cust" },
})";

class ZELActionWorldTest : public hsttest::HSTCustomerTest {
public:
    static constexpr num::ColorARGB kBlonde = 0xFFDEB877u;
    static constexpr num::ColorARGB kRaven = 0xFF1E1C20u;
    static constexpr num::ColorARGB kCopper = 0xFFB8542Cu;

    void SetUp() override
    {
        HSTCustomerTest::SetUp();
        hst::HSTConfig::SetInstance(&game);
        // Whichever configuration built the keyword tables first, the game's hooks run now.
        hst::ResetActionFactoryForTests();
        hst::ResetPropActionFactoryForTests();
        hsttest::RegisterTestActions();
        hst::HSTPropAction::GetFactory();

        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "Bob", Groups = "staff", BoneRig = "rig1", WalkSpeed = 2 },
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" },
            { Name = "Cust_wet", Groups = "customer, wet", BoneRig = "rig1", SkinPost = "wet" },
            { Name = "Cara", Groups = "customer", BoneRig = "rig1" } })");
        hst::HSTActorData::Instance().Load();
        std::string props = hsttest::CustomerProps("t_counter");
        props.insert(props.rfind('}'), "  { Name = \"coffee_machine\", States = \"idle\" },\n");
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTItemData::kFile, R"(Items = {
  { Name = "cake", Sprite = "item_cake", ScoreValue = 10 },
  { Name = "bread", Sprite = "item_bread", ScoreValue = 5 },
  { Name = "tea", Sprite = "item_tea", ScoreValue = 3 },
  { Name = "teach_tap", Sprite = "tip_tap" },
})");
        hst::HSTItemData::Instance().Load();
        WriteData(ZELHairColorData::kFile, kActionWorldHairColors);
        ZELHairColorData::Get().Load();
        MakeWorld();
    }
    void TearDown() override
    {
        level.reset();
        hst::ResetActionFactoryForTests();
        hst::ResetPropActionFactoryForTests();
        // The table outlives the test: it leaves no colours of these actors behind.
        WriteData(ZELHairColorData::kFile, "HairColors = {}");
        ZELHairColorData::Get().Load();
        HSTCustomerTest::TearDown();
    }

    // The script world again, on the salon's level, controller and actors.
    void MakeWorld()
    {
        controller = BuildSalonWorld<ZELController>(*this);
        cust = Spawn("Cust");
        cara = Spawn("Cara");
        if (cust) cust->SetTile(6, 6);
        if (cara) cara->SetTile(7, 6);
        OnWorldReset();
        testsupport::LogCapture::Clear();
    }

    ZELLevel& Level() { return static_cast<ZELLevel&>(*level); }
    CountingActor* Salon(hst::HSTActor* actor) { return dynamic_cast<CountingActor*>(actor); }
    RecordingBubble* BubbleOf(hst::HSTActor* actor) { return dynamic_cast<RecordingBubble*>(actor->GetOrderBubble()); }

    // A group of the salon seated at the table group of the table prop, owned by the controller.
    ZELCustomerGroup* SeatGroup(hst::HSTProp* tableProp, const std::vector<std::string>& needs)
    {
        auto* made = new ZELCustomerGroup(level.get());
        made->AddMember(cust, tableProp == corner ? cornerSeats.front() : seat);
        made->GetNeeds() = needs;
        controller->AddCustomerGroup(made);
        made->SetTable(TablesOf(tableProp), true);
        return made;
    }

    ActionWorldConfig game;
    ZELController* controller = nullptr;
};

} // namespace zeltest
