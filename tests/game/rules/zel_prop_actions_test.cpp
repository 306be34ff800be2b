// The game's prop actions on the salon's customer world: seats made dirty and clean, items
// handed to the group at a prop, the patience pause with the coffee machine's effect, the
// table's deferred click and the check that a customer sits at the group's table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/zel_prop_actions.h"
#include "hst/level/hst_prop.h"
#include "hst/world/hst_cutscene_manager.h"
#include "scene/vfx/vfx_system.h"
#include "zel_action_world.h"

namespace {

// An effect that only stands where it was started.
class StillEffect : public vfx::SFXType {
public:
    using SFXType::SFXType;
    void Update(float) override {}
    void Render(const math::Vec2&, float) override {}
};

// A cutscene manager that says a cutscene runs.
class RunningCutscene : public hst::HSTCutsceneManager {
public:
    RunningCutscene() { inCutscene_ = true; }
};

// The records of an effect table, which only the table itself otherwise reaches.
class EffectRecords : public vfx::VFXSystemData {
public:
    static num::NamedSet<vfx::VFXSystemInfo*>& Of(vfx::VFXSystemData& table)
    {
        return table.*(&EffectRecords::records_);
    }
};

class ZELPropActionTest : public zeltest::ZELActionWorldTest {
public:
    void SetUp() override
    {
        ZELActionWorldTest::SetUp();
        vfx::VFXSystemFactory::Instance().Register("STILLPART", [](vfx::VFXSystemInfo* info, float scale) -> vfx::SFXType* {
            return new StillEffect(info, scale);
        });
        // The effect table is process-wide: its rows are set aside, not deleted, so that effects
        // started before this case keep theirs, and the cases after it find them again.
        auto& records = EffectRecords::Of(vfx::VFXSystemData::Instance());
        for (const auto& [key, info] : records) setAside_.emplace_back(key, info);
        records.SetOwnsEntries(false);
        records.Clear();
        records.SetOwnsEntries(true);
        WriteData(vfx::VFXSystemData::kFileName, R"(SpecialFX = { { Name = "fx_coffeeup", Type = "STILLPART" } })");
        vfx::VFXSystemData::Instance().LoadData();
        vfx::VFXSystem::Instance().Reset();
    }
    void TearDown() override
    {
        level.reset();
        // No part of this case's effects outlives its rows.
        vfx::VFXSystem::Instance().Reset();
        auto& records = EffectRecords::Of(vfx::VFXSystemData::Instance());
        records.Clear();
        for (const auto& [key, info] : setAside_) records.AddByKey(key, info);
        vfx::VFXSystemFactory::Instance().GetRegistry().Remove("STILLPART");
        ZELActionWorldTest::TearDown();
    }

    std::vector<std::pair<uint32_t, vfx::VFXSystemInfo*>> setAside_;

    // Creates the prop action on the prop and starts it; its answer.
    bool Start(const std::string& keyword, hst::HSTProp* prop, const std::string& params = {})
    {
        std::unique_ptr<hst::HSTPropAction> action(hst::HSTPropAction::CreateFromName(keyword, prop, params, nullptr));
        EXPECT_NE(action, nullptr) << keyword;
        if (!action) return false;
        const bool answer = action->OnStart();
        EXPECT_TRUE(action->IsDone()) << keyword;
        return answer;
    }

    // Each seat's picture suffix and the keywords of its running and queued actions.
    std::string Seats(const std::vector<hst::HSTProp*>& seats) const
    {
        std::string text;
        for (const hst::HSTProp* s : seats) {
            text += (text.empty() ? "" : " | ") + std::string("'") + s->GetAnimOverride() + "'";
            if (const hst::HSTPropAction* running = s->GetRunningAction()) text += " " + running->ToString();
            for (const auto& pending : s->GetPendingActions()) text += " " + pending->ToString();
        }
        return text;
    }
};

TEST_F(ZELPropActionTest, DirtySeatsDirtiesTheTableGroupsSeatsAndAlertsOutsideCutscenes)
{
    const std::string clean3 = "'' | '' | ''";
    // A prop in no table group changes nothing.
    EXPECT_TRUE(Start("dirty_seats", oven));
    EXPECT_EQ(Seats(cornerSeats), clean3);
    EXPECT_EQ(Seats({seat}), "''");

    // From any prop of the group, every seat of it; the table keeps its picture.
    EXPECT_TRUE(Start("dirty_seats", cornerSeats[1]));
    EXPECT_EQ(Seats(cornerSeats), "'dirty' alert | 'dirty' alert | 'dirty' alert");
    EXPECT_EQ(corner->GetAnimOverride(), "");
    EXPECT_EQ(Seats({seat}), "''");

    EXPECT_TRUE(Start("clean_seats", corner));
    EXPECT_EQ(Seats(cornerSeats).find("'dirty'"), std::string::npos) << Seats(cornerSeats);
    EXPECT_NE(Seats(cornerSeats).find("stop_alert"), std::string::npos) << Seats(cornerSeats);

    // During a cutscene the pictures change and no alert starts.
    level->SetCutsceneManager(new RunningCutscene);
    ASSERT_TRUE(level->IsInCutscene());
    EXPECT_TRUE(Start("dirty_seats", table));
    EXPECT_EQ(Seats({seat}), "'dirty'");
    level->SetCutsceneManager(nullptr);
}

TEST_F(ZELPropActionTest, ProvideCustomerHandsAKnownItemToTheGroupAtTheProp)
{
    ZELCustomerGroup* group = SeatGroup(table, {"cake", "bread"});
    ASSERT_EQ(controller->FindCustomerGroupUsingProp(seat), group);
    struct Case {
        hst::HSTProp* prop;
        const char* item;
        std::vector<std::string> needs;
    };
    const std::vector<Case> cases = {
        {seat, "ghost", {"cake", "bread"}},  // not in the items table
        {seat, "tea", {"cake", "bread"}},    // not needed
        {oven, "cake", {"cake", "bread"}},   // no group uses the oven
        {seat, "", {"cake", "bread"}},
        {table, "cake", {"bread"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Start("provide_customer", c.prop, c.item));
        EXPECT_EQ(group->GetNeeds(), c.needs) << c.item;
    }
}

TEST_F(ZELPropActionTest, StopPatienceLossPausesForOneToTwoMinutes)
{
    struct Case {
        const char* seconds;
        float paused;
    };
    const std::vector<Case> cases = {
        {"30", 30.0f}, {"120", 120.0f}, {"120.5", 120.0f}, {"1", 1.0f}, {"0.5", 1.0f},
        {"", 1.0f},    {"-4", 1.0f},    {"soon", 1.0f},    {"nan", 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Start("stop_patience_loss", oven, c.seconds));
        EXPECT_TRUE(Level().IsPatiencePaused()) << c.seconds;
        EXPECT_FLOAT_EQ(Level().GetPatiencePause().duration, c.paused) << c.seconds;
        EXPECT_FLOAT_EQ(Level().GetPatiencePause().remaining, c.paused) << c.seconds;
    }
    // No coffee machine: nothing shows.
    EXPECT_EQ(vfx::VFXSystem::Instance().GetActiveCount(), 0u);
}

TEST_F(ZELPropActionTest, StopPatienceLossShowsTheEffectAtTheFirstCoffeeMachineOnScreen)
{
    hst::HSTProp* machine = AddProp("coffee_machine", 25, 5);
    AddProp("coffee_machine", 26, 5);
    ASSERT_NE(machine, nullptr);
    level->SetCameraOffset(math::Vec2(0.25f, 0.125f));
    level->SetZoom(2.0f);
    EXPECT_TRUE(Start("stop_patience_loss", oven, "10"));
    ASSERT_EQ(vfx::VFXSystem::Instance().GetActiveCount(), 1u);
    const vfx::SFXType* effect = vfx::VFXSystem::Instance().GetActive(0);
    EXPECT_EQ(effect->GetInfo()->name.GetName(), "fx_coffeeup");
    const math::Vec2 expected = (machine->GetPosition() - math::Vec2(0.25f, 0.125f)) * 2.0f;
    EXPECT_FLOAT_EQ(effect->GetPosition().x, expected.x);
    EXPECT_FLOAT_EQ(effect->GetPosition().y, expected.y);

    // Without the effect in the data nothing shows, and the pause still holds.
    vfx::VFXSystem::Instance().Reset();
    WriteData(vfx::VFXSystemData::kFileName, "SpecialFX = {}");
    vfx::VFXSystemData::Instance().LoadData();
    EXPECT_TRUE(Start("stop_patience_loss", oven, "10"));
    EXPECT_EQ(vfx::VFXSystem::Instance().GetActiveCount(), 0u);
    EXPECT_TRUE(Level().IsPatiencePaused());
}

TEST_F(ZELPropActionTest, TheEndOfTheCoffeePauseShowsItsEffectAtTheMachineOnScreen)
{
    WriteData(vfx::VFXSystemData::kFileName, R"(SpecialFX = { { Name = "fx_coffeeup", Type = "STILLPART" },
                                                              { Name = "fx_coffeedown", Type = "STILLPART" } })");
    vfx::VFXSystemData::Instance().LoadData();
    hst::HSTProp* machine = AddProp("coffee_machine", 25, 5);
    ASSERT_NE(machine, nullptr);
    level->SetCameraOffset(math::Vec2(0.25f, 0.125f));
    level->SetZoom(2.0f);
    EXPECT_TRUE(Start("stop_patience_loss", oven, "1"));
    vfx::VFXSystem::Instance().Reset();

    level->Tick(0.6f);
    EXPECT_TRUE(Level().IsPatiencePaused());
    level->Tick(0.6f);
    ASSERT_FALSE(Level().IsPatiencePaused());
    ASSERT_EQ(vfx::VFXSystem::Instance().GetActiveCount(), 1u);
    const vfx::SFXType* effect = vfx::VFXSystem::Instance().GetActive(0);
    EXPECT_EQ(effect->GetInfo()->name.GetName(), "fx_coffeedown");
    // Where the cup's effect stood: the machine seen through the camera.
    const math::Vec2 expected = (machine->GetPosition() - level->GetCameraOffset()) * level->GetZoom();
    EXPECT_FLOAT_EQ(effect->GetPosition().x, expected.x);
    EXPECT_FLOAT_EQ(effect->GetPosition().y, expected.y);
}

TEST_F(ZELPropActionTest, TableDeferIfClicksTheTableWhileItsStateHoldsTheText)
{
    // A click on the clean table makes it dirty.
    table->SetStateActions("clean", hst::HSTProp::kOnClick, "set_state[dirty]");
    ASSERT_EQ(table->GetState().GetName(), "clean");
    struct Case {
        hst::HSTProp* prop;
        const char* text;
        const char* state;
    };
    const std::vector<Case> cases = {
        {seat, "", "clean"},
        {seat, "dirty", "clean"},
        {oven, "lea", "clean"},  // no table group
        {seat, "lea", "dirty"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Start("table_defer_if", c.prop, c.text));
        EXPECT_EQ(table->GetState().GetName(), c.state) << c.text;
    }
}

TEST_F(ZELPropActionTest, VerifyCatseatHoldsWhileAMemberSitsAtTheGroupsTable)
{
    // No group uses the seat yet.
    EXPECT_FALSE(Start("verify_catseat", seat));
    SeatGroup(table, {"cake"});
    hst::HSTTableGroup* tables = TablesOf(table);
    ASSERT_NE(tables, nullptr);
    cust->SetTile(2, 2);
    EXPECT_FALSE(Start("verify_catseat", seat));

    int32_t x = seat->GetTileX();
    int32_t y = seat->GetTileY();
    if (hst::HSTPropLogic* logic = seat->GetLogic()) {
        const int32_t offset = logic->GetUseTileOffset();
        x += static_cast<int8_t>((offset >> 8) & 0xFF);
        y += static_cast<int8_t>(offset & 0xFF);
    }
    ASSERT_TRUE(tables->HasSeatAtTile(x, y));
    cust->SetTile(x, y);
    EXPECT_TRUE(Start("verify_catseat", seat));
    EXPECT_TRUE(Start("verify_catseat", table));
    EXPECT_FALSE(Start("verify_catseat", oven));
}

} // namespace
