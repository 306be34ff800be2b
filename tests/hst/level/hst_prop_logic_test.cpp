/*
 * Exercises the logics a prop gets from its ActiveLogic text: seats, registers, supplies,
 * machines, deferred clicks, and bowls fed by tubes. The fixture adds rows to the script world's
 * tables, loads them and rebuilds the world; a test then places props and calls their logic, or
 * builds a logic with CreateFromName and owns it. The calls follow a use: OnActivate when it
 * begins, Tick while a machine works, then OnActivateComplete or OnActivateInterrupted, where true
 * from OnActivate stops the use. Recording subclasses of the HUD, controller, group and prop keep
 * what they were told, and the tests compare those records.
 */
#include "../world/hst_script_fixture.h"
#include "hst/data/hst_item_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "text/font_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

// Seats with offsets, a register, supplies and their basket, a dryer, deferring bells, and a
// bowl fed by tubes. The script world's table stands in the group "window".
const char* kLogicProps = R"(
  { Name = "sofa", States = "free", ActiveLogic = "seat[lounge_idle, lounge, 0, 1]" },
  { Name = "till", States = "idle", ActiveLogic = "cashier" },
  { Name = "shelf", States = "full", ActiveLogic = "refillable_pickup[5]" },
  { Name = "shelf_short", States = "full", ActiveLogic = "refillable_pickup[-2]" },
  { Name = "basket", States = "idle", ActiveLogic = "refiller[shelf, shelf_short]" },
  { Name = "basket_idle", States = "idle", ActiveLogic = "refiller[nothing_here]" },
  { Name = "dryer", States = "idle_low,run_low,run_high,idle_high,done",
    ActiveLogic = "progressive_state_changer[run_low, run_high, idle_low, idle_high, done, 2]" },
  { Name = "dryer_quick", States = "idle_low,run_low,run_high,idle_high,done",
    ActiveLogic = "progressive_state_changer[run_low, run_high, idle_low, idle_high, done, 0.5]" },
  { Name = "dryer_short", States = "idle_low", ActiveLogic = "progressive_state_changer[a, b, c, d, e]" },
  { Name = "bell", States = "idle", ActiveLogic = "defer[till]" },
  { Name = "bell_shelf", States = "idle", ActiveLogic = "defer[shelf]" },
  { Name = "bell_always", States = "idle", ActiveLogic = "defer[nowhere, 1]" },
  { Name = "bell_lost", States = "idle", ActiveLogic = "defer[nowhere]" },
  { Name = "bowl", States = "ready,mixed", ActiveLogic = "autoform_combo_completor[ready, mixed]", GrantItem = "cake" },
  { Name = "bowl_odd", States = "ready", ActiveLogic = "autoform_combo_completor[ready]" },
  { Name = "tube_x", States = "idle", ActiveLogic = "prop_item_provider[bowl]", GrantItem = "x" },
  { Name = "tube_y", States = "idle", ActiveLogic = "prop_item_provider[bowl]", GrantItem = "y" },
  { Name = "tube_lost", States = "idle", ActiveLogic = "prop_item_provider[nowhere]", GrantItem = "x" },
  { Name = "tube_oven", States = "idle", ActiveLogic = "prop_item_provider[oven]", GrantItem = "x" },
  { Name = "tube_ghost", States = "idle", ActiveLogic = "prop_item_provider[bowl]", GrantItem = "ghost" },
)";
const char* kLogicStates = R"(
  { Name = "idle_low" }, { Name = "run_low" }, { Name = "run_high" }, { Name = "idle_high" },
  { Name = "done" }, { Name = "ready" }, { Name = "mixed" },
)";
// The lists "a,b,c" and "a,b" share their start on purpose, so that a bowl holding a and b could
// either finish or go on.
const char* kLogicItems = R"(
  { Name = "x" }, { Name = "y" }, { Name = "z" }, { Name = "a" }, { Name = "b" }, { Name = "c" },
  { Name = "xyz", AutoForm = "x,y,z" }, { Name = "abc", AutoForm = "a,b,c" }, { Name = "ab", AutoForm = "a,b" },
)";

// Puts the rows just before the last closing brace, so they land inside the outer table. The text
// must contain such a brace: without one, rfind gives npos and insert throws. The rows bring their
// own trailing commas but no leading one.
std::string WithRows(const char* table, const char* rows)
{
    std::string text = table;
    text.insert(text.rfind('}'), rows);
    return text;
}

// Keeps what the level's HUD was asked to show of combinations and flying items.
class LogicHud : public hst::HSTGameUI {
public:
    using HSTGameUI::HSTGameUI;
    void ShowAutoForm(hst::HSTObj*, const num::HashedNameList& items) override { Note("show", items); }
    void MergeAutoForm(hst::HSTObj*, const num::HashedNameList& items) override { Note("merge", items); }
    void FailAutoForm(hst::HSTObj*, const num::HashedNameList& items) override { Note("fail", items); }
    void CompleteAutoForm(hst::HSTObj*, const num::HashedNameList& items) override { Note("complete", items); }
    // Only the source prop and the item are kept. The cast is unchecked, so the source must be a
    // prop, as the tubes are.
    void FlyItemBetween(hst::HSTObj* from, hst::HSTObj*, const hst::HSTItemInfo* item) override
    {
        calls.push_back("fly " + static_cast<hst::HSTProp*>(from)->GetPropName() + " " + item->Name.GetName());
    }
    // Makes one line of the call and its items in order, such as "merge x y", so that a whole
    // sequence can be compared as a list of strings.
    void Note(const std::string& what, const num::HashedNameList& items)
    {
        std::string line = what;
        for (const num::HashedName& item : items) line += " " + item.GetName();
        calls.push_back(line);
    }
    std::vector<std::string> calls;
};

// A controller that keeps the cashier combos it awards.
class ComboController : public hst::HSTController {
public:
    using HSTController::HSTController;
    // Keeps the count and does not call the base, so a combo leaves no other trace here.
    void AwardCashierCombo(int32_t count, hst::HSTObj*) override { combos.push_back(count); }
    std::vector<int32_t> combos;
};

// A group waiting to pay that pays when it hears "paid".
class PayingGroup : public hst::HSTCustomerGroup {
public:
    using HSTCustomerGroup::HSTCustomerGroup;
    void OnMemberStateChanged(const num::HashedName& state) override
    {
        // The state is part of the condition, so a second "paid" after the first does nothing.
        if (state != num::HashedName("paid") || GetState() != num::HashedName("WAITING_TO_PAY")) return;
        // The state changes before the controller is told, so the group no longer counts as
        // waiting when its arrival is handled. The level must have a controller by then.
        SetState("PAID");
        level_->GetController()->OnGroupReachedRegister(*this);
    }
};

// A prop that keeps the clicks it is given.
class ClickedProp : public hst::HSTProp {
public:
    using HSTProp::HSTProp;
    // Notes the click and then lets the prop handle it as usual, so recording does not change what
    // the click does.
    void OnClick(const math::Vec2& point, bool queueNext) override
    {
        clicks.push_back(GetPropName() + (queueNext ? " next" : " later"));
        HSTProp::OnClick(point, queueNext);
    }
    // Shared by all props of this class, because a test wants to know which prop heard a click. It
    // outlives a world and has to be cleared between cases.
    static std::vector<std::string> clicks;
};
std::vector<std::string> ClickedProp::clicks;

class HSTPropLogicTest : public HSTScriptTest {
protected:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        // Replaces the creator of "prop" before the world is rebuilt, so the props made from then
        // on record their clicks.
        hst::HSTObj::Register(
            "prop", [](hst::HSTLevel* l) -> hst::HSTObj* { return new ClickedProp(l); }, true);
        ClickedProp::clicks.clear();
        WriteData(hst::HSTPropData::kFile, WithRows(kWorldProps, kLogicProps));
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, WithRows(kWorldPropStates, kLogicStates));
        hst::HSTPropStateData::Instance().Load();
        WriteData(hst::HSTItemData::kFile, WithRows(kScriptItems, kLogicItems));
        hst::HSTItemData::Instance().Load();
        // Rebuilt only after the three tables are loaded, since the new props depend on their
        // rows.
        ResetWorld();
    }
    void TearDown() override
    {
        HSTScriptTest::TearDown();
        // The registration would otherwise last beyond this test and give later ones recording
        // props. It is put back once the base fixture has finished with its world.
        hst::HSTObj::Register(
            "prop", [](hst::HSTLevel* l) -> hst::HSTObj* { return new hst::HSTProp(l); }, true);
    }
    // A new world needs a new HUD, which is handed to the level; the fixture keeps the pointer
    // only to read the calls.
    void OnWorldReset() override
    {
        hud = new LogicHud(level.get());
        level->SetGameUI(hud);
    }

    // Gives null for a null prop, for a prop without logic and for a logic of another type, so one
    // ASSERT_NE covers all three.
    template <class T>
    T* LogicOf(hst::HSTProp* prop)
    {
        return prop ? dynamic_cast<T*>(prop->GetLogic()) : nullptr;
    }

    LogicHud* hud = nullptr;
};

// ---- Seats and tables ----

TEST_F(HSTPropLogicTest, SeatParametersPackTheirOffsetIntoAByteEach)
{
    struct Case {
        const char* params;
        int32_t value;
        const char* idle;
        const char* anim;
    };
    // The third parameter goes into the high byte and the fourth into the low one, each cut to
    // eight bits: 2 alone gives 0x0200, 0 and 1 give 0x0001, and -1 twice gives 0xFFFF. Missing
    // parameters leave zero or empty text.
    const Case cases[] = {
        {"i, a, 0, 1", 0x0001, "i", "a"},
        {"i, a, 2", 0x0200, "i", "a"},
        // Only exactly four parameters give a row offset.
        {"i, a, 2, 3, 4", 0x0200, "i", "a"},
        {"i, a, -1, -1", 0xFFFF, "i", "a"},
        {"i, a, 0, -1", 0x00FF, "i", "a"},
        {"i", 0, "i", ""},
        {"", 0, "", ""},
    };
    hst::HSTProp* host = AddProp("oven", 20, 20, "elsewhere");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // The logic is built directly and not through a prop's record, so the test owns it and one
        // host can serve all cases.
        std::unique_ptr<hst::HSTPropLogic> logic(hst::HSTPropLogic::CreateFromName("seat", host, c.params));
        auto* seatLogic = dynamic_cast<hst::HSTPropLogicTableGroup*>(logic.get());
        ASSERT_NE(seatLogic, nullptr);
        EXPECT_EQ(seatLogic->GetValue(), c.value);
        EXPECT_EQ(seatLogic->GetIdlePrefix(), c.idle);
        EXPECT_EQ(seatLogic->GetAnimPrefix(), c.anim);
    }
    // A table takes no parameters.
    std::unique_ptr<hst::HSTPropLogic> table(hst::HSTPropLogic::CreateFromName("table", host, "i, a, 3, 3"));
    // The same offsets would give a seat 0x0303.
    EXPECT_EQ(table->GetValue(), 0);
}

TEST_F(HSTPropLogicTest, ACustomerSitsAtTheOffsetOnceAndTheTableHidesUntilTheLastLeaves)
{
    // Placed in the table's group "window", because a seat accepts somebody only when its group
    // has a table.
    hst::HSTProp* sofa = AddProp("sofa", 12, 10, "window");
    auto* logic = LogicOf<hst::HSTPropLogicTableGroup>(sofa);
    ASSERT_NE(logic, nullptr);
    ASSERT_NE(cust, nullptr);
    ASSERT_NE(cara, nullptr);
    cust->SetTile(12, 10);
    cara->SetTile(12, 10);

    // The sofa's offset is 0 columns and 1 row, so the customer goes from tile (12, 10) to (12,
    // 11).
    EXPECT_TRUE(logic->OnActorSeated(cust));
    EXPECT_EQ(cust->GetTileX(), 12);
    EXPECT_EQ(cust->GetTileY(), 11);
    EXPECT_EQ(logic->GetValue(), 0x0001);
    // Seating the same actor again still succeeds but adds no second entry, so a single leave is
    // enough to remove him.
    EXPECT_TRUE(logic->OnActorSeated(cust));
    EXPECT_EQ(logic->GetSeatedActors().size(), 1u) << "the same actor is seated once";
    EXPECT_TRUE(logic->OnActorSeated(cara));
    EXPECT_TRUE(table->GetExtraFlag()) << "the seated picture shows the table";

    EXPECT_TRUE(logic->OnActorLeft(cust));
    // The flag belongs to the table and not to one sitter: it falls only when the seat's list
    // becomes empty.
    EXPECT_TRUE(table->GetExtraFlag()) << "one customer still sits";
    EXPECT_TRUE(logic->OnActorLeft(cara));
    EXPECT_FALSE(table->GetExtraFlag());
    EXPECT_TRUE(logic->GetSeatedActors().empty());
}

TEST_F(HSTPropLogicTest, ASeatWhoseGroupHasNoTableTakesNobody)
{
    // No table stands in the group "nowhere", so sitting down fails and leaves the list empty.
    // Leaving then fails as well, since nobody was seated.
    hst::HSTProp* lone = AddProp("sofa", 30, 10, "nowhere");
    auto* logic = LogicOf<hst::HSTPropLogicTableGroup>(lone);
    ASSERT_NE(logic, nullptr);
    EXPECT_FALSE(logic->OnActorSeated(cust));
    EXPECT_TRUE(logic->GetSeatedActors().empty());
    EXPECT_FALSE(logic->OnActorLeft(cust));
}

TEST_F(HSTPropLogicTest, AGameLogicUnderAFrameworkKeywordReplacesItForEveryProp)
{
    class GameSupply : public hst::HSTPropLogic {
    public:
        using HSTPropLogic::HSTPropLogic;
        int32_t GetValue() const override { return 77; }
    };
    // Kept so that it can be registered again below; the replacement would otherwise stay in force
    // for later tests.
    const auto framework = hst::HSTPropLogic::FindCreator("refillable_pickup");
    ASSERT_NE(framework, nullptr);
    hst::HSTPropLogic::Register("REFILLABLE_PICKUP",
                                [](hst::HSTProp* p) -> hst::HSTPropLogic* { return new GameSupply(p); });
    hst::HSTProp* shelf = AddProp("shelf", 3, 3);
    // The -1 stands for a missing logic, so the test fails on the value instead of reading through
    // null.
    const int32_t value = shelf->GetLogic() ? shelf->GetLogic()->GetValue() : -1;
    // Put back before the value is checked, so the framework's creator returns whatever the check
    // finds. A shelf made afterwards reads its 5 again.
    hst::HSTPropLogic::Register("refillable_pickup", framework);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(AddProp("shelf", 4, 3)->GetLogic()->GetValue(), 5);
}

// ---- The register ----

TEST_F(HSTPropLogicTest, TheRegisterTakesEveryWaitingGroupAndAwardsAComboForTwoOrMore)
{
    struct Case {
        int32_t waiting;
        bool skipsActivation;
        int32_t served;
        std::vector<int32_t> combos;
    };
    // With nobody waiting the use is cut short and nothing is awarded. One group is served without
    // a combo, while two give a single combo of 2, not one for each group.
    const Case cases[] = {
        {0, true, 0, {}},
        {1, false, 1, {}},
        {2, false, 2, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        // A level and controller for each case, so the served count and the combos start from
        // nothing.
        hst::HSTLevel bare;
        auto* controller = new ComboController(&bare);
        bare.SetController(controller);
        hst::HSTProp* till = AddTestProp(bare, "till", 5, 5);
        ASSERT_NE(till, nullptr);
        for (int32_t i = 0; i < c.waiting; ++i) {
            auto* group = new PayingGroup(&bare);
            // The state is set before the group joins the controller, so it is already waiting
            // when the register is used.
            group->SetState("WAITING_TO_PAY");
            controller->AddCustomerGroup(group);
        }
        ASSERT_NE(till->GetLogic(), nullptr);
        EXPECT_TRUE(till->GetLogic()->IsClickable());
        EXPECT_EQ(till->GetLogic()->OnActivate(nullptr), c.skipsActivation);
        EXPECT_EQ(controller->GetGroupsServed(), c.served);
        EXPECT_EQ(controller->CountCustomerGroupsInState("WAITING_TO_PAY"), 0);
        EXPECT_EQ(controller->combos, c.combos);
    }
}

// ---- Supplies ----

TEST_F(HSTPropLogicTest, ASupplyCapacityOfZeroOrAboveTwentyTakesTheDefault)
{
    const int32_t fallback = Controller().GetDefaultRefillCount();
    // The default follows the level's difficulty: at difficulty 1, for example, it would be 5.
    EXPECT_EQ(fallback, 6 - level->GetDifficulty());
    struct Case {
        const char* params;
        int32_t capacity;
        bool logged;
    };
    // The largest accepted capacity is 20, so 21 and 25 fall back, as do 0 and an empty text. A
    // negative one is kept as it stands and logged, so "-2" gives a capacity of -2.
    const Case cases[] = {
        {"25", fallback, false}, {"0", fallback, false}, {"21", fallback, false}, {"20", 20, false},
        {"1", 1, false},         {"-2", -2, true},       {"", fallback, false},
    };
    hst::HSTProp* host = AddProp("oven", 20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        // The log is emptied for each case; otherwise the message of "-2" would still be found in
        // the case after it.
        testsupport::LogCapture::Clear();
        std::unique_ptr<hst::HSTPropLogic> logic(
            hst::HSTPropLogic::CreateFromName("refillable_pickup", host, c.params));
        auto* supply = dynamic_cast<hst::HSTPropLogicRefillable*>(logic.get());
        ASSERT_NE(supply, nullptr);
        EXPECT_EQ(supply->GetCapacity(), c.capacity);
        EXPECT_EQ(supply->GetValue(), c.capacity);
        EXPECT_EQ(supply->GetCountText(), std::to_string(c.capacity));
        EXPECT_EQ(Logged("negative capacity"), c.logged) << Log();
    }
}

TEST_F(HSTPropLogicTest, TheSixthUseOfAFiveSupplyIsRefusedUntilTheBasketRefillsIt)
{
    // Both supplies stand in the level before the basket's logic is asked for, since a refiller
    // that finds none of its named props fails to initialize.
    hst::HSTProp* shelf = AddProp("shelf", 3, 3);
    hst::HSTProp* shortShelf = AddProp("shelf_short", 4, 3);
    auto* supply = LogicOf<hst::HSTPropLogicRefillable>(shelf);
    auto* negative = LogicOf<hst::HSTPropLogicRefillable>(shortShelf);
    ASSERT_NE(supply, nullptr);
    ASSERT_NE(negative, nullptr);
    hst::HSTProp* basket = AddProp("basket", 5, 3);
    auto* refiller = LogicOf<hst::HSTPropLogicRefiller>(basket);
    ASSERT_NE(refiller, nullptr);
    // The link runs both ways: the basket names its supplies, and each supply learns which prop
    // refills it.
    EXPECT_EQ(supply->GetLinkedProp(), basket);
    EXPECT_EQ(negative->GetLinkedProp(), basket);

    // False lets a use go ahead and takes one item, so five uses bring the count from 5 to 0. The
    // sixth gets true and takes nothing.
    for (int32_t use = 1; use <= 5; ++use) EXPECT_FALSE(supply->OnActivate(bob)) << use;
    EXPECT_TRUE(supply->OnActivate(bob)) << "the sixth use";
    EXPECT_EQ(supply->GetCountText(), "0");
    EXPECT_FALSE(supply->IsClickable());
    EXPECT_FALSE(shelf->EvaluateCondition("refill_hasitems"));
    EXPECT_TRUE(negative->OnActivate(bob));
    // A refused use leaves the count alone, so it stays at -2 and does not sink further.
    EXPECT_EQ(negative->GetCountText(), "-2");

    // The refill happens when the use completes and sets each supply to its own capacity: 5 for
    // the first and -2 for the second, which therefore stays unusable.
    EXPECT_FALSE(refiller->OnActivateComplete()) << "the basket's own list runs as well";
    EXPECT_EQ(supply->GetCountText(), "5");
    EXPECT_TRUE(supply->IsClickable());
    EXPECT_TRUE(shelf->EvaluateCondition("refill_hasitems"));
    EXPECT_FALSE(negative->IsClickable());
    EXPECT_TRUE(negative->OnActivate(bob)) << "a negative supply stays unusable after a refill";
}

TEST_F(HSTPropLogicTest, ABasketWithNothingToRefillHasNoLogic)
{
    hst::HSTProp* basket = AddProp("basket_idle", 5, 3);
    // A failed Init leaves the prop without logic rather than with an idle one, so callers have to
    // expect null from GetLogic.
    EXPECT_EQ(basket->GetLogic(), nullptr);
    EXPECT_TRUE(Logged("Zero sum set of refillable items specified for refiller prop logic? Params: [nothing_here]"))
        << Log();
    EXPECT_TRUE(Logged("Unable to initialize object refiller")) << Log();
}

// ---- The machine ----

TEST_F(HSTPropLogicTest, AMachineWorksAtLeastOneSecond)
{
    struct Case {
        const char* params;
        float time;
    };
    // The sixth parameter is the working time in seconds. Values below 1, negative ones included,
    // are raised to 1, and 2.5 is kept.
    const Case cases[] = {
        {"a, b, c, d, e, 0.5", 1.0f},
        {"a, b, c, d, e, -3", 1.0f},
        {"a, b, c, d, e, 2.5", 2.5f},
    };
    hst::HSTProp* host = AddProp("oven", 20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        std::unique_ptr<hst::HSTPropLogic> logic(
            hst::HSTPropLogic::CreateFromName("progressive_state_changer", host, c.params));
        auto* machine = dynamic_cast<hst::HSTProgressiveStateChanger*>(logic.get());
        ASSERT_NE(machine, nullptr);
        EXPECT_FLOAT_EQ(machine->GetWorkTime(), c.time);
    }
    // This record names five states and gives no time, so it is one parameter short and the prop
    // gets no logic.
    EXPECT_EQ(AddProp("dryer_short", 1, 1)->GetLogic(), nullptr);
    EXPECT_TRUE(Logged("Couldnt create progressive state changer, needs at least 6 params")) << Log();
}

TEST_F(HSTPropLogicTest, AMachineInterruptedAtSixtyPercentResumesHighAndCompletes)
{
    // The dryer works for 2 seconds, so each second of ticking is worth 50 percent.
    hst::HSTProp* dryer = AddProp("dryer", 8, 8);
    auto* machine = LogicOf<hst::HSTProgressiveStateChanger>(dryer);
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(dryer->EvaluateCondition("psc_has_progress"));
    // Without an actor nothing starts, yet the answer is still false, so the state is what shows
    // that no work began.
    EXPECT_FALSE(machine->OnActivate(nullptr));
    EXPECT_EQ(dryer->GetState(), num::HashedName("idle_low"));

    EXPECT_FALSE(machine->OnActivate(bob));
    EXPECT_EQ(dryer->GetState(), num::HashedName("run_low"));
    machine->Tick(1.0f);
    EXPECT_EQ(dryer->GetState(), num::HashedName("run_low")) << "exactly half is not above half";
    // Brings the work to 1.2 of 2 seconds, or 60 percent. Being above half, it changes the running
    // state from low to high.
    machine->Tick(0.2f);
    EXPECT_EQ(dryer->GetState(), num::HashedName("run_high"));
    EXPECT_EQ(machine->GetValue(), 60);
    // Stopping keeps the progress and picks the idle state by the same halfway rule, hence
    // "idle_high" and not "idle_low".
    machine->OnActivateInterrupted();
    EXPECT_EQ(dryer->GetState(), num::HashedName("idle_high"));
    EXPECT_FALSE(machine->IsActivating());
    machine->Tick(1.0f);
    EXPECT_EQ(machine->GetValue(), 60) << "no work while idle";
    EXPECT_TRUE(dryer->EvaluateCondition("psc_has_progress"));

    EXPECT_FALSE(machine->OnActivate(bob));
    EXPECT_EQ(dryer->GetState(), num::HashedName("run_high"));
    // The work resumes at 1.2 seconds, and 0.9 more passes the 2 second mark, so the machine ends
    // in "done".
    machine->Tick(0.9f);
    EXPECT_EQ(dryer->GetState(), num::HashedName("done"));
    EXPECT_FALSE(machine->IsClickable());
    EXPECT_EQ(machine->GetProgressText(), "");
    EXPECT_FALSE(machine->OnActivate(bob)) << "a finished machine takes no more work";
    EXPECT_EQ(dryer->GetState(), num::HashedName("done"));
}

TEST_F(HSTPropLogicTest, TheProgressTextTruncatesAndShowsNothingBelowOnePercent)
{
    struct Case {
        float seconds;  // of a 2 second machine
        const char* text;
    };
    // Against 2 seconds, 0.998 is 49.9 percent and is cut to 49, not rounded to 50. 0.019 is 0.95
    // percent and shows nothing, while 0.021 is 1.05 and shows 1.
    const Case cases[] = {
        {0.998f, "49%"}, {0.019f, ""}, {0.021f, "1%"}, {1.02f, "51%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Each case needs a new dryer, since progress is kept and would add up from one case to
        // the next.
        hst::HSTProp* dryer = AddProp("dryer", 8, 8);
        auto* machine = LogicOf<hst::HSTProgressiveStateChanger>(dryer);
        ASSERT_NE(machine, nullptr);
        // A tick does no work until an actor has activated the machine.
        machine->OnActivate(bob);
        machine->Tick(c.seconds);
        EXPECT_EQ(machine->GetProgressText(), c.text);
    }
}

TEST_F(HSTPropLogicTest, WithoutBigFontTheCountsDrawNothing)
{
    // With the font loaded, the check below would not apply, so the test is skipped rather than
    // failed.
    if (FontManager::GetInstance().GetFont("BigFont")) GTEST_SKIP() << "the fixture has the font";
    hst::HSTProp* shelf = AddProp("shelf", 3, 3);
    ASSERT_NE(shelf->GetLogic(), nullptr);
    // Compared with the size afterwards and not with zero, because the queue is shared and may
    // already hold text.
    const size_t before = FontManager::GetInstance().GetQueue().size();
    shelf->GetLogic()->Render({0.0f, 0.0f}, 1.0f);
    shelf->GetLogic()->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(FontManager::GetInstance().GetQueue().size(), before);
}

// ---- Deferred clicks ----

TEST_F(HSTPropLogicTest, ADeferredClickGoesToItsTargetNext)
{
    struct Case {
        const char* record;
        bool clickable;
        bool handled;
        const char* heard;
    };
    // The second parameter of "bell_always" keeps the bell clickable without a target, but its
    // click is still left unhandled. "bell_lost" lacks that parameter and is not even clickable.
    const Case cases[] = {
        {"bell", true, true, "till next"},
        {"bell_shelf", true, true, "shelf next"},
        {"bell_always", true, false, ""},
        {"bell_lost", false, false, ""},
    };
    // The targets are in the level before the bells that name them; "nowhere" is left out on
    // purpose.
    AddProp("till", 16, 3);
    AddProp("shelf", 17, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ClickedProp::clicks.clear();
        hst::HSTProp* bell = AddProp(c.record, 2, 3);
        ASSERT_NE(bell->GetLogic(), nullptr);
        EXPECT_EQ(bell->GetLogic()->IsClickable(), c.clickable);
        // The bell passes the click on with queueNext set, which is why the target records "next"
        // and not "later".
        EXPECT_EQ(bell->GetLogic()->OnClick(), c.handled);
        // An empty list becomes an empty string, since front on an empty vector is undefined.
        const std::string heard = ClickedProp::clicks.empty() ? "" : ClickedProp::clicks.front();
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(HSTPropLogicTest, ADeferredPropIsClickableWhileItsTargetIs)
{
    hst::HSTProp* shelf = AddProp("shelf", 17, 3);
    hst::HSTProp* bell = AddProp("bell_shelf", 2, 3);
    ASSERT_NE(bell->GetLogic(), nullptr);
    // Five uses empty the shelf. The bell then reports the shelf's answer, so it must ask each
    // time and not remember an earlier one.
    for (int32_t use = 0; use < 5; ++use) shelf->GetLogic()->OnActivate(bob);
    EXPECT_FALSE(bell->GetLogic()->IsClickable());
}

TEST_F(HSTPropLogicTest, DeletedTargetsAreNotReachedAgain)
{
    hst::HSTProp* till = AddProp("till", 16, 3);
    hst::HSTProp* bell = AddProp("bell", 2, 3);
    hst::HSTProp* bowl = AddProp("bowl", 9, 3);
    // The logics of bell and tube are fetched while their targets still exist, so what follows
    // tests the loss of a target and not a failed setup.
    ASSERT_NE(bowl->GetLogic(), nullptr);
    hst::HSTProp* tube = AddProp("tube_x", 10, 3);
    ASSERT_NE(bell->GetLogic(), nullptr);
    ASSERT_NE(tube->GetLogic(), nullptr);
    level->RemoveObject(till);
    level->RemoveObject(bowl);
    // Runs a frame after the removals, before bell and tube are used again.
    Step(kScriptFrame);
    ClickedProp::clicks.clear();
    EXPECT_FALSE(bell->GetLogic()->IsClickable());
    EXPECT_FALSE(bell->GetLogic()->OnClick());
    EXPECT_TRUE(ClickedProp::clicks.empty());
    // The tube still answers true with its bowl gone, but nothing is delivered. Using the oven
    // would normally abandon the mix; here that has no bowl to reach either, so the HUD hears
    // nothing.
    EXPECT_TRUE(tube->GetLogic()->OnActivateComplete());
    tube->GetLogic()->OnPropActivated(oven);
    EXPECT_TRUE(hud->calls.empty());
}

// ---- Combined items ----

TEST_F(HSTPropLogicTest, TheBowlBuildsOnlyWhatItsComponentsSpellInOrder)
{
    struct Case {
        std::vector<const char*> items;
        std::vector<bool> taken;
        const char* grant;
        const char* state;
        std::vector<std::string> hud;
    };
    // In the second case z is taken although it breaks the mix: x and z begin no list, so the mix
    // fails and the bowl stays "ready". In the third, y alone begins no list and is refused
    // without any HUD call.
    const Case cases[] = {
        {{"x", "y", "z"}, {true, true, true}, "xyz", "mixed", {"show x", "merge x y", "complete x y z xyz"}},
        {{"x", "z"}, {true, true}, "", "ready", {"show x", "fail x z"}},
        {{"y"}, {false}, "", "ready", {}},
        // The shorter of two lists with the same start completes at once.
        {{"a", "b"}, {true, true}, "ab", "mixed", {"show a", "complete a b ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.front());
        hud->calls.clear();
        hst::HSTProp* bowl = AddProp("bowl", 9, 3);
        hst::HSTProp* other = AddProp("bowl", 9, 4);
        hst::HSTPropLogic* logic = bowl->GetLogic();
        ASSERT_NE(logic, nullptr);
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(logic->ReceiveItem(hst::HSTItemData::Instance().Find(std::string(c.items[i]))), c.taken[i]) << i;
        EXPECT_EQ(bowl->GetGrantItem(), num::HashedName(c.grant));
        EXPECT_EQ(bowl->GetState(), num::HashedName(c.state));
        EXPECT_EQ(hud->calls, c.hud);
        // The result is the bowl's own: the record and the other bowl keep theirs.
        EXPECT_EQ(bowl->GetInfo()->GrantItem, num::HashedName("cake"));
        // A second bowl of the same record shows that the result is kept on the prop and not
        // written into shared data.
        EXPECT_EQ(other->GetGrantItem(), num::HashedName("cake"));
        if (bowl->GetState() == num::HashedName("mixed")) {
            // Once finished, the bowl is no longer in its accept state "ready", so even an item
            // that could begin a mix is refused.
            EXPECT_FALSE(logic->ReceiveItem(hst::HSTItemData::Instance().Find(std::string("x"))));
        }
    }
}

// A finished mix is what the level finds the bowl handing out, also where a full inventory still
// takes the next part of a combination (here "tray" of c and the mix); the other bowl of the
// record keeps its own item.
TEST_F(HSTPropLogicTest, TheLevelSeesTheMixTheBowlHandsOut)
{
    // Adds a combination that uses the mix itself as a part, so the finished "xyz" can continue
    // the c in the inventory.
    WriteData(hst::HSTItemData::kFile,
              WithRows(kScriptItems, (std::string(kLogicItems) + R"({ Name = "tray", AutoForm = "c,xyz" },)").c_str()));
    hst::HSTItemData::Instance().Load();
    WriteData(hst::HSTActorData::kFile, std::string("Actors = {") + kScriptActorRows +
                                            R"(, { Name = "Me", Groups = "self", BoneRig = "rig1" } })");
    hst::HSTActorData::Instance().Load();
    ResetWorld();
    hst::HSTProp* bowl = AddProp("bowl", 9, 3);
    hst::HSTProp* other = AddProp("bowl", 9, 4);
    hst::HSTActor* me = Spawn("Me");
    ASSERT_NE(me, nullptr);
    ASSERT_NE(bowl->GetLogic(), nullptr);
    Controller().SetInventoryCapacity(2);
    ASSERT_TRUE(AddItem("c"));
    // Ten seconds keep her at the bowl for the rest of the test, which steps only one frame.
    me->AddActions("wait_timer[10]", bowl, false, "test");
    Step(kScriptFrame);
    ASSERT_NE(me->GetCurrentAction(), nullptr);
    ASSERT_EQ(me->GetCurrentAction()->GetObject(), bowl);
    // Which of the two bowls the level finds handing out the item.
    auto granting = [&](const char* item) {
        // Names the bowls in the order the level found them, so "bowl other " means both and a
        // prop that is neither adds nothing.
        std::vector<hst::HSTProp*> found;
        level->FindPropsGrantingItem(num::HashedName(item), found);
        std::string bowls;
        for (hst::HSTProp* prop : found) bowls += prop == bowl ? "bowl " : prop == other ? "other " : "";
        return bowls;
    };
    EXPECT_EQ(granting("cake"), "bowl other ");
    EXPECT_TRUE(level->EvaluateVariable("inventory_full", "", "")) << "cake continues no combination";
    for (const char* item : {"x", "y", "z"})
        ASSERT_TRUE(bowl->GetLogic()->ReceiveItem(hst::HSTItemData::Instance().Find(std::string(item)))) << item;
    // The finished bowl is found under its new item and no longer under "cake", so the level must
    // read the prop's own item and not the record's.
    EXPECT_EQ(granting("xyz"), "bowl ");
    EXPECT_EQ(granting("cake"), "other ");
    EXPECT_FALSE(level->EvaluateVariable("inventory_full", "", "")) << "the mix continues the tray";
    // The leading "!" negates the variable, so the two checks must come out opposite.
    EXPECT_TRUE(level->EvaluateVariable("!inventory_full", "", ""));
}

TEST_F(HSTPropLogicTest, TubesFeedTheBowlAndUsingAnythingElseAbandonsTheMix)
{
    struct Case {
        const char* between;  // the prop used between two tubes
        std::vector<std::string> hud;
    };
    // The bowl takes the item before it flies, so "show x" comes before "fly tube_x x". Using the
    // other tube of the same bowl keeps the mix going, while the oven gives "fail x".
    const Case cases[] = {
        {"tube_y", {"show x", "fly tube_x x", "merge x y", "fly tube_y y"}},
        // y starts no combination, so after the abandon it is refused and does not fly.
        {"oven", {"show x", "fly tube_x x", "fail x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        hud->calls.clear();
        hst::HSTProp* bowl = AddProp("bowl", 9, 3);
        ASSERT_NE(bowl->GetLogic(), nullptr);
        hst::HSTProp* tubeX = AddProp("tube_x", 10, 3);
        hst::HSTProp* tubeY = AddProp("tube_y", 11, 3);
        ASSERT_NE(tubeX->GetLogic(), nullptr);
        ASSERT_NE(tubeY->GetLogic(), nullptr);
        EXPECT_EQ(LogicOf<hst::HSTPropLogicPropItemProvider>(tubeX)->GetTarget(), bowl);

        EXPECT_TRUE(tubeX->GetLogic()->OnActivateComplete()) << "the tube's own list does not run";
        hst::HSTProp* between = std::string(c.between) == "oven" ? oven : tubeY;
        // Tells the first tube which prop was used next; this call is what abandons the mix when
        // that prop does not feed its bowl.
        tubeX->GetLogic()->OnPropActivated(between);
        tubeY->GetLogic()->OnActivateComplete();
        EXPECT_EQ(hud->calls, c.hud);
        // Tubes find their bowl by name, so this round's props are removed before the next round
        // places its own.
        level->RemoveObject(tubeX);
        level->RemoveObject(tubeY);
        level->RemoveObject(bowl);
        Step(kScriptFrame);
    }
}

TEST_F(HSTPropLogicTest, ABowlOutsideItsAcceptStateRefusesAndNothingFlies)
{
    hst::HSTProp* bowl = AddProp("bowl", 9, 3);
    ASSERT_NE(bowl->GetLogic(), nullptr);
    hst::HSTProp* tube = AddProp("tube_x", 10, 3);
    ASSERT_NE(tube->GetLogic(), nullptr);
    // The bowl accepts items only in "ready". Setting "mixed" by hand makes it refuse without a
    // finished mix.
    bowl->SetState("mixed", false);
    tube->GetLogic()->OnActivateComplete();
    EXPECT_TRUE(hud->calls.empty());
}

TEST_F(HSTPropLogicTest, ProvidersAndBowlsWithBadDataHaveNoLogic)
{
    struct Case {
        const char* record;
        const char* message;
    };
    // Each record breaks one requirement: the target is missing, the target cannot receive items,
    // the granted item is in no item table, or the second state is not given.
    const Case cases[] = {
        {"tube_lost", "Unable to find target prop nowhere for provider activelogic"},
        {"tube_oven", "Target prop oven for provider can not receive items!"},
        {"tube_ghost", "Activator has grantitem ghost which isn't a valid item."},
        {"bowl_odd", "autoform_combo_completor activelogic requires 2 parameters (acceptstate,targetstate)"},
    };
    // A working bowl has to be there, so that "tube_ghost" finds its target and fails on its item
    // instead.
    AddProp("bowl", 9, 3)->GetLogic();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        testsupport::LogCapture::Clear();
        EXPECT_EQ(AddProp(c.record, 12, 3)->GetLogic(), nullptr);
        EXPECT_TRUE(Logged(c.message)) << Log();
        // Besides its own message, each failure is followed by the general one from the creation
        // of the logic.
        EXPECT_TRUE(Logged("Unable to initialize object ")) << Log();
    }
}

} // namespace
} // namespace hsttest
