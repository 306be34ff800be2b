// The game's prop logics and its floor trigger on the framework's script world: the keywords
// the configuration registers, the counted supply and its refiller, the fireplaces, the visiting
// mouse, the sliding door with its trigger, and the hair steamer.
#include "../../hst/world/hst_pose_fixture.h"
#include "../../hst/world/hst_script_fixture.h"
#include "../../scene/vanim_pack.h"
#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "core/random.h"
#include "game/rules/zel_config.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_prop_logic.h"
#include "game/rules/zel_prop_logic_steamer.h"
#include "game/rules/zel_upgrade_select.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_event_tables.h"
#include "hst/level/hst_event_manager.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_popup.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/level/hst_tile_logic.h"
#include "hst/level/hst_upgrade_mode.h"
#include "hst/world/hst_tile.h"
#include "gameflow/ui_popup_manager.h"
#include "scene/bones/vanim_cache.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zeltest {
namespace {

using hsttest::HSTScriptTest;

// The rows are spliced into the world's own prop table, so each ends in a comma. The brackets
// after a logic's keyword hold its parameters: a door's are the seconds it stays open, the seconds
// it moves and whether it slides right; a mouse's are minimum, maximum, seconds shown, the state
// that shows it, the state that hides it, and then the items it may ask for. The steamer takes
// triples of tile x, tile y and a mirrored flag. Tests name these records in AddProp, so a changed
// number here changes the times, counts and tiles they expect.
const char* kGameLogicProps = R"(
  { Name = "towel_shelf", States = "full", GrantItem = "cake", ActiveLogic = "refillable_pickup[15]" },
  { Name = "soap_shelf", States = "full", GrantItem = "bread", ActiveLogic = "refillable_pickup[0]" },
  { Name = "basket", States = "idle", ActiveLogic = "refiller[towel_shelf, soap_shelf]" },
  { Name = "basket_lost", States = "idle", ActiveLogic = "refiller[nothing_here]" },
  { Name = "hearth_score", States = "off,on", ActiveLogic = "fireplace_score[off]" },
  { Name = "hearth_patience", States = "off,on", ActiveLogic = "fireplace_patience[off]" },
  { Name = "mouse_hole", States = "hidden,showing", ActiveLogic = "brannocthemouse[1, 3, 5, showing, hidden, cake, bread]" },
  { Name = "mouse_same", States = "hidden,showing", ActiveLogic = "brannocthemouse[2, 2, 5, showing, hidden, tea]" },
  { Name = "mouse_many", States = "hidden,showing", ActiveLogic = "brannocthemouse[2000000000, 9, 5, showing, hidden, tea]" },
  { Name = "mouse_wide", States = "hidden,showing", ActiveLogic = "brannocthemouse[0, 9, 5, showing, hidden, tea]" },
  { Name = "mouse_below", States = "hidden,showing", ActiveLogic = "brannocthemouse[1, -20, 5, showing, hidden, tea]" },
  { Name = "mouse_lost", States = "hidden,showing", ActiveLogic = "brannocthemouse[1, 3, 5, showing, hidden, ghost, phantom]" },
  { Name = "mouse_short", States = "hidden,showing", ActiveLogic = "brannocthemouse[1, 3, 5, showing, hidden]" },
  { Name = "door", States = "idle", ActiveLogic = "sliding_door[2, 1, 1]" },
  { Name = "door_plain", States = "idle", ActiveLogic = "sliding_door" },
  { Name = "door_glass", States = "idle", BaseAnim = "door_glass", Scale = 2, ActiveLogic = "sliding_door[2, 1, 1]" },
  { Name = "door_left", States = "idle", BaseAnim = "door_glass", ActiveLogic = "sliding_door[2, 1, 0]" },
  { Name = "lobby_seat", States = "free", ActiveLogic = "waiting_spot", AccessDir = "UP" },
  { Name = "env1_facilitator_haircut", States = "clean", ActiveLogic = "table" },
  { Name = "haircut_chair", States = "free", ActiveLogic = "seat", AccessDir = "UP" },
  { Name = "wash_basin", States = "clean", ActiveLogic = "table" },
  { Name = "steamer", States = "hair_steamer,hair_steamer_active",
    ActiveLogic = "hair_steamer_mechanic[30, 12, 0, 20, 4, 1, 40, 12, 1]" },
  { Name = "steamer_body", States = "hair_steamer,hair_steamer_active" },
  { Name = "steamer_pic", States = "hair_steamer,hair_steamer_active", BaseAnim = "steamer_pic" },
)";
// State rows for the names the props above use. The mouse's parameters name showing and hidden.
// The steamer rests in hair_steamer and steams in hair_steamer_active, and going from the second
// back to the first is what hands out its item.
const char* kGameLogicStates = R"(
  { Name = "showing" }, { Name = "hidden" }, { Name = "hair_steamer", Target = "staff" },
  { Name = "hair_steamer_active" },
)";

// Puts the rows in front of the last closing brace, inside the outermost table: "{ a, }" with "b,"
// becomes "{ a, b,}". The table must contain a closing brace, since otherwise rfind gives npos and
// insert throws, and its last entry must end in a separator for the Lua text to stay valid.
std::string WithGameLogicRows(const char* table, const char* rows)
{
    std::string text = table;
    text.insert(text.rfind('}'), rows);
    return text;
}

// Keeps the refills the HUD flies and the pick-ups it stops waiting for.
class GameLogicHud : public hst::HSTGameUI {
public:
    using HSTGameUI::HSTGameUI;
    // Writes a line such as "fly basket>towel_shelf cake" in place of any animation. Both ends are
    // cast to props without a check, so it may be called only with props, as a refill does.
    void FlyItemBetween(hst::HSTObj* from, hst::HSTObj* to, const hst::HSTItemInfo* item) override
    {
        calls.push_back("fly " + static_cast<hst::HSTProp*>(from)->GetData() + ">" +
                        static_cast<hst::HSTProp*>(to)->GetData() + " " + item->Name.GetName());
    }
    // Records the item in the same list as the flights and does not pass the call on. The supply
    // test uses it to see that the HUD is told when the last item goes, and not on the uses
    // before.
    void RemovePickup(const hst::HSTItemInfo* item) override { calls.push_back("unqueue " + item->Name.GetName()); }
    // Both overrides append here in the order they are called, so a test can compare the order as
    // well as the content. A test that checks a second phase clears the list first.
    std::vector<std::string> calls;
};

// A group whose customer logic the tests name.
class SteamGroup : public hst::HSTCustomerGroup {
public:
    // Sets the base class's logic pointer directly instead of having the game choose a logic. The
    // info must outlive the group, which is why the steamer fixture holds its infos as members.
    SteamGroup(hst::HSTLevel* level, const hst::HSTCustomerLogicInfo* logic) : HSTCustomerGroup(level)
    {
        logic_ = logic;
    }
};

// Keeps what the steamer hands out in place of the game's group.
class RecordingSteamer : public ZELHairSteamerMechanic {
public:
    using ZELHairSteamerMechanic::ZELHairSteamerMechanic;
    // One entry for each hand-out, in the form "item to group serial". Its size shows whether a
    // steaming gave its item once.
    std::vector<std::string> provided;

protected:
    // Reports success without giving the group anything, so a test sees the steamer's decision to
    // hand out and not what the game does with it.
    bool ProvideItem(hst::HSTCustomerGroup& group, const num::HashedName& item) override
    {
        provided.push_back(item.GetName() + " to " + std::to_string(group.GetSerial()));
        return true;
    }
};

// Shared fixture for the prop logics. SetUp registers the keywords and loads both tables before it
// builds the world, because a prop's logic is made from its record's keyword when the prop is
// added. The two global factors are set to 1 on both sides of a test, as fireplaces write to them.
class ZELPropLogicTest : public HSTScriptTest {
protected:
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        // Whichever configuration built the registries first, the game's keywords stand now.
        ZELConfig game;
        // Registration has to come before any AddProp: the records name their logic by keyword,
        // and the creator is looked up by that name.
        game.RegisterPropLogics();
        game.RegisterTileLogics();
        // Writing the file is not enough. The table is a single shared instance, so Load must
        // follow before the new rows can be found by name.
        WriteData(hst::HSTPropData::kFile, WithGameLogicRows(hsttest::kWorldProps, kGameLogicProps));
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, WithGameLogicRows(hsttest::kWorldPropStates, kGameLogicStates));
        hst::HSTPropStateData::Instance().Load();
        // The factors are globals that outlive a world. A value of 1.1 or 0.9 left by an earlier
        // fire would spoil the score and patience checks here.
        g_PatienceDrainFactor = 1.0f;
        g_ScoreFactor = 1.0f;
        // Comes last so that the world under test is built from the tables just loaded. It also
        // leads to OnWorldReset, which puts the recording HUD in place.
        ResetWorld();
    }
    void TearDown() override
    {
        // Some tests end with a fire still burning, so the factors are put back here too and do
        // not reach tests that use another fixture.
        g_PatienceDrainFactor = 1.0f;
        g_ScoreFactor = 1.0f;
        HSTScriptTest::TearDown();
    }
    void OnWorldReset() override
    {
        // The HUD is made anew for each world and handed to the level; the fixture does not delete
        // it. A pointer to the HUD or a prop taken before a ResetWorld must not be used after it.
        hud = new GameLogicHud(level.get());
        level->SetGameUI(hud);
    }

    // Gives the prop's logic as the class asked for, or null when the prop is null, has no logic
    // or has one of another class. Callers therefore check the result with ASSERT_NE before they
    // use it.
    template <class T>
    T* LogicOf(hst::HSTProp* prop)
    {
        return prop ? dynamic_cast<T*>(prop->GetLogic()) : nullptr;
    }

    GameLogicHud* hud = nullptr;
};

// ---- Keywords ----

TEST_F(ZELPropLogicTest, EveryGameKeywordMakesItsClassAndTheSeatAliasesMakeSeats)
{
    // Pairs a keyword and its parameters with a test of the class it should make. The lambdas
    // capture nothing, so they convert to the plain function pointer.
    struct Case {
        const char* keyword;
        const char* params;
        bool (*is)(hst::HSTPropLogic*);
    };
    // A class check alone is not enough for the fireplaces: both keywords make the same class, so
    // their lambdas also look at IsScore. Swapping the two registrations would otherwise go
    // unnoticed.
    const Case cases[] = {
        {"brannocthemouse", "1, 3, 5, a, b, cake",
         [](hst::HSTPropLogic* l) { return dynamic_cast<ZELPropLogicBrannocTheMouse*>(l) != nullptr; }},
        {"fireplace_patience", "off",
         [](hst::HSTPropLogic* l) {
             auto* f = dynamic_cast<ZELPropLogicFireplace*>(l);
             return f && !f->IsScore();
         }},
        {"fireplace_score", "off",
         [](hst::HSTPropLogic* l) {
             auto* f = dynamic_cast<ZELPropLogicFireplace*>(l);
             return f && f->IsScore();
         }},
        {"hair_steamer_mechanic", "1, 1, 0",
         [](hst::HSTPropLogic* l) { return dynamic_cast<ZELHairSteamerMechanic*>(l) != nullptr; }},
        {"refillable_pickup", "5",
         [](hst::HSTPropLogic* l) { return dynamic_cast<ZELPropLogicRefillable*>(l) != nullptr; }},
        {"refiller", "towel_shelf",
         [](hst::HSTPropLogic* l) { return dynamic_cast<ZELPropLogicRefiller*>(l) != nullptr; }},
        {"sliding_door", "",
         [](hst::HSTPropLogic* l) { return dynamic_cast<ZELSlidingDoorLogic*>(l) != nullptr; }},
        {"unusable_seat", "",
         [](hst::HSTPropLogic* l) { return dynamic_cast<hst::HSTPropLogicTableGroup*>(l) != nullptr; }},
        {"waiting_spot", "",
         [](hst::HSTPropLogic* l) { return dynamic_cast<hst::HSTPropLogicTableGroup*>(l) != nullptr; }},
    };
    // The refiller case below names this shelf. Without it the refiller would find nothing to
    // refill, creation would give null and the ASSERT_NE in the loop would stop the test.
    AddProp("towel_shelf", 3, 3);
    hst::HSTProp* host = AddProp("oven", 20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // The logic is made beside the host prop and not attached to it, so the unique_ptr owns it
        // and it goes away at the end of each round.
        std::unique_ptr<hst::HSTPropLogic> logic(hst::HSTPropLogic::CreateFromName(c.keyword, host, c.params));
        ASSERT_NE(logic, nullptr);
        EXPECT_TRUE(c.is(logic.get()));
    }
    // Comparing creators shows that the names are true aliases. The class check above could not,
    // because tables and seats share HSTPropLogicTableGroup and differ in IsTable.
    EXPECT_EQ(hst::HSTPropLogic::FindCreator("waiting_spot"), hst::HSTPropLogic::FindCreator("seat"));
    EXPECT_EQ(hst::HSTPropLogic::FindCreator("unusable_seat"), hst::HSTPropLogic::FindCreator("seat"));

    // A waiting spot takes its place in its table group as a seat does.
    hst::HSTProp* spot = AddProp("lobby_seat", 10, 12, "window");
    auto* seatLogic = LogicOf<hst::HSTPropLogicTableGroup>(spot);
    ASSERT_NE(seatLogic, nullptr);
    EXPECT_FALSE(seatLogic->IsTable());
    // The spot was added under the group name "window", and it must end up in the same table group
    // as the fixture's table.
    EXPECT_EQ(Controller().FindTableGroupOfProp(spot), Controller().FindTableGroupOfProp(table));

    // Tile logics have their own registry and are made for a tile, not a prop. This test places no
    // prop named door, and the trigger is made all the same: a name that matches nothing leaves
    // its door list shorter.
    std::unique_ptr<hst::HSTTileLogic> trigger(
        hst::HSTTileLogic::CreateFromName("sliding_door_trigger", level->GetTile(1, 1), "door"));
    EXPECT_NE(dynamic_cast<ZELSlidingDoorTriggerLogic*>(trigger.get()), nullptr);
}

// ---- Supplies ----

// In the shop a swap icon or price tag stands where a supply's count would, on the supply or on
// its neighbour: no count shows there, marked or not, and the counts come back in play.
TEST_F(ZELPropLogicTest, NoStockCountShowsInTheShop)
{
    // Starts unmarked and outside the shop, where the count shows. The mark and the two modes are
    // then tried one at a time, so a failure tells which of them let the count through.
    hst::HSTProp* towels = AddProp("soap_shelf", 3, 3);
    auto* supply = LogicOf<ZELPropLogicRefillable>(towels);
    ASSERT_NE(supply, nullptr);
    EXPECT_TRUE(supply->ShowsStock());
    towels->SetTagged(true);
    EXPECT_FALSE(supply->ShowsStock()) << "marked";
    towels->SetTagged(false);
    ZELUpgradeSelectMode shop(level.get());
    hst::HSTUpgradeMode upgrade(level.get());
    // The list type is spelled out because pointers to two different mode classes give the
    // compiler no common element type to deduce.
    for (hst::HSTLevelMode* mode : std::initializer_list<hst::HSTLevelMode*>{&shop, &upgrade}) {
        level->SetCurrentMode(mode);
        EXPECT_FALSE(supply->ShowsStock()) << mode->GetName();
    }
    // Returns to play, where the count must show again. It also detaches the level from the modes,
    // which are locals and go away when the test ends.
    level->SetCurrentMode(nullptr);
    EXPECT_TRUE(supply->ShowsStock());
}

TEST_F(ZELPropLogicTest, ASupplyHoldsNineAtMostAndTheDefaultForAZeroCapacity)
{
    hst::HSTProp* towels = AddProp("towel_shelf", 3, 3);
    auto* big = LogicOf<ZELPropLogicRefillable>(towels);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(Logged("Note: Max refills is 9! towel_shelf is setup with maximum of 15")) << Log();
    // A supply starts full, so the stock equals the capacity after the cut: 15 asked for, 9 held.
    EXPECT_EQ(big->GetStock(), 9);
    EXPECT_EQ(big->GetCapacity(), 9) << "a capacity the supply never reaches would keep its refiller usable";
    EXPECT_EQ(big->GetValue(), 9);
    EXPECT_EQ(towels->GetStateActions(hst::HSTProp::kOnUse), "") << "the pick-up list belongs to another state";

    // Drops the towel shelf's note, since the check below wants no "Max refills" line for the soap
    // shelf.
    testsupport::LogCapture::Clear();
    // The 5 expected for a capacity of zero is stated for this difficulty, so the test stops here
    // if the fixture's level has another.
    ASSERT_EQ(level->GetDifficulty(), 1);
    auto* normal = LogicOf<ZELPropLogicRefillable>(AddProp("soap_shelf", 4, 3));
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetStock(), 5);
    EXPECT_FALSE(Logged("Max refills")) << Log();

    struct Case {
        const char* params;
        int32_t capacity;
    };
    // The edges of three ranges. 1 and 9 stand as given, 10 and 20 are cut to nine, and 21 and -3
    // fall back to the default of 5. So 21 gives less than 20 does, because it is treated as unset
    // and not as too large.
    const Case cases[] = {{"1", 1}, {"9", 9}, {"10", 9}, {"20", 9}, {"21", 5}, {"-3", 5}, {"", 5}};
    hst::HSTProp* host = AddProp("oven", 20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        std::unique_ptr<hst::HSTPropLogic> logic(hst::HSTPropLogic::CreateFromName("refillable_pickup", host, c.params));
        auto* supply = dynamic_cast<ZELPropLogicRefillable*>(logic.get());
        ASSERT_NE(supply, nullptr);
        EXPECT_EQ(supply->GetCapacity(), c.capacity);
        EXPECT_EQ(supply->GetStock(), c.capacity);
    }
}

// Follows one supply from full to empty and back. For supplies and refillers OnActivate returns
// false when the use goes ahead and true when it is refused, so the expectations read the other
// way round from what one might assume.
TEST_F(ZELPropLogicTest, TheLastItemIsGivenOnceThenTheSupplyRefusesUntilTheBasketRefills)
{
    hst::HSTProp* towels = AddProp("towel_shelf", 3, 3);
    hst::HSTProp* soap = AddProp("soap_shelf", 4, 3);
    hst::HSTProp* basket = AddProp("basket", 5, 3);
    auto* supply = LogicOf<ZELPropLogicRefillable>(soap);
    auto* refiller = LogicOf<ZELPropLogicRefiller>(basket);
    ASSERT_NE(supply, nullptr);
    ASSERT_NE(refiller, nullptr);
    // The basket is added after both shelves. Making its logic finds them and links each supply
    // back to it, so no use is needed before the link exists.
    EXPECT_EQ(supply->GetLinkedProp(), basket);
    // The order matters beyond this line: the refill flights checked at the end are expected in
    // the same order, towels before soap.
    EXPECT_EQ(refiller->GetRefillables(), (std::vector<hst::HSTProp*>{towels, soap}));
    EXPECT_FALSE(refiller->IsClickable()) << "everything is full";
    EXPECT_TRUE(refiller->OnActivate(bob)) << "a refill nothing needs is refused";

    // The stock goes from 5 to 1 in four uses. The HUD must hear nothing yet, as there is still an
    // item to pick up.
    for (int32_t use = 1; use <= 4; ++use) EXPECT_FALSE(supply->OnActivate(bob)) << use;
    EXPECT_TRUE(hud->calls.empty());
    // One item left still counts as items.
    EXPECT_EQ(supply->GetStock(), 1);
    // One is the edge of the condition: it must hold at a stock of 1 and fail at 0. The form with
    // the exclamation mark is checked beside it as its exact opposite.
    EXPECT_TRUE(soap->EvaluateCondition("refill_hasitems"));
    EXPECT_FALSE(soap->EvaluateCondition("!refill_hasitems"));
    EXPECT_FALSE(supply->OnActivate(bob)) << "the last item is still given";
    EXPECT_EQ(supply->GetStock(), 0);
    // The fifth use empties the shelf, and that use alone tells the HUD to stop waiting for bread.
    // The list holds one entry for all five uses.
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"unqueue bread"}));
    // Asked twice to show that a refused use takes nothing: the stock stays at 0 and does not go
    // below it.
    EXPECT_TRUE(supply->OnActivate(bob));
    EXPECT_TRUE(supply->OnActivate(bob));
    EXPECT_EQ(supply->GetStock(), 0);
    EXPECT_TRUE(supply->IsClickable()) << "an empty supply still takes the click that points at the basket";
    EXPECT_FALSE(soap->EvaluateCondition("refill_hasitems"));
    EXPECT_TRUE(soap->EvaluateCondition("!refill_hasitems"));

    EXPECT_TRUE(refiller->IsClickable());
    // Accepting the refill is a step of its own. Stock, hops and flights are checked after
    // OnActivateComplete, which is called when the staff member has finished at the basket.
    EXPECT_FALSE(refiller->OnActivate(bob));
    // Removes "unqueue bread", so that the comparison after the refill sees the flights alone.
    hud->calls.clear();
    EXPECT_FALSE(soap->IsBouncing());
    EXPECT_FALSE(refiller->OnActivateComplete()) << "the basket's own list runs as well";
    EXPECT_EQ(supply->GetStock(), 5);
    // The towel shelf was never used and still holds nine, yet it hops and gets its flight too.
    // The refill goes to every supply on the basket's list, not just to the empty one.
    EXPECT_TRUE(towels->IsBouncing()) << "each refilled supply hops";
    EXPECT_TRUE(soap->IsBouncing());
    EXPECT_EQ(hud->calls, (std::vector<std::string>{"fly basket>towel_shelf cake", "fly basket>soap_shelf bread"}));
    EXPECT_TRUE(soap->EvaluateCondition("refill_hasitems"));
    EXPECT_FALSE(refiller->IsClickable());
}

TEST_F(ZELPropLogicTest, ASupplyFindsItsRefillerOnFirstUseAndARefillerOfNothingFails)
{
    // The basket comes first: the supplies link to it when it starts.
    auto* supply = LogicOf<ZELPropLogicRefillable>(AddProp("soap_shelf", 4, 3));
    ASSERT_NE(supply, nullptr);
    // No basket stands in the level yet, so there is nothing to link to and the supply keeps a
    // null link.
    EXPECT_EQ(supply->GetLinkedProp(), nullptr);
    hst::HSTProp* first = AddProp("basket", 5, 3);
    hst::HSTProp* second = AddProp("basket", 6, 3);
    // Making the baskets has already set the link. Clearing it forces the supply to search for
    // itself on the next use, which is the path under test.
    supply->SetLinkedProp(nullptr);
    supply->OnActivate(bob);
    EXPECT_EQ(supply->GetLinkedProp(), second) << "the last refiller in level order wins";
    (void)first;

    testsupport::LogCapture::Clear();
    // A name that matches no supply leaves the refiller with an empty list. It then gets no logic
    // at all, and the log repeats the parameters so that the faulty record can be found. The
    // baskets above are made although no towel shelf is here, since one match is enough.
    EXPECT_EQ(AddProp("basket_lost", 7, 3)->GetLogic(), nullptr);
    EXPECT_TRUE(Logged("Zero sum set of refillable items specified for refiller prop logic? Params: [nothing_here]"))
        << Log();
}

// ---- Fireplaces ----

TEST_F(ZELPropLogicTest, ABurningFireplaceSetsItsFactorAndGoingOutResetsIt)
{
    hst::HSTProp* score = AddProp("hearth_score", 3, 5);
    hst::HSTProp* patience = AddProp("hearth_patience", 5, 5);
    auto* scoreLogic = LogicOf<ZELPropLogicFireplace>(score);
    ASSERT_NE(scoreLogic, nullptr);
    ASSERT_NE(LogicOf<ZELPropLogicFireplace>(patience), nullptr);
    // The parameter off names the unlit state, and a hearth that has just been added must not
    // count as burning.
    EXPECT_FALSE(scoreLogic->IsActive());

    // Changing the state is what lights the fire. The score factor rises to 1.1, a tenth more,
    // while the patience hearth lowers its own factor to 0.9, a tenth less drain.
    score->SetState("on", false);
    EXPECT_TRUE(scoreLogic->IsActive());
    EXPECT_FLOAT_EQ(g_ScoreFactor, 1.1f);
    EXPECT_FLOAT_EQ(g_PatienceDrainFactor, 1.0f) << "each fireplace sets only its own factor";
    patience->SetState("on", false);
    EXPECT_FLOAT_EQ(g_PatienceDrainFactor, 0.9f);

    // Putting out one hearth sets its factor back to exactly 1 and leaves the other burning at
    // 0.9, so the two can be lit and put out in any order.
    score->SetState("off", false);
    EXPECT_FALSE(scoreLogic->IsActive());
    EXPECT_FLOAT_EQ(g_ScoreFactor, 1.0f);
    EXPECT_FLOAT_EQ(g_PatienceDrainFactor, 0.9f);
    patience->SetState("off", false);
    EXPECT_FLOAT_EQ(g_PatienceDrainFactor, 1.0f);
}

TEST_F(ZELPropLogicTest, AFireStillBurningWhenItsDayEndsWarmsNoLaterDay)
{
    // Both kinds are lit and left burning; no state change to off follows that could reset the
    // factors.
    for (const char* name : {"hearth_score", "hearth_patience"}) {
        hst::HSTProp* hearth = AddProp(name, 3, 5);
        ASSERT_NE(LogicOf<ZELPropLogicFireplace>(hearth), nullptr);
        hearth->SetState("on", false);
    }
    ASSERT_FLOAT_EQ(g_ScoreFactor, 1.1f);
    ASSERT_FLOAT_EQ(g_PatienceDrainFactor, 0.9f);

    // The next day has no fireplace of its own.
    ZELLevel next;
    // The first level stays alive with its fires on while the second is set up. The factors can
    // therefore return to 1 only through what the new day does, not through the old hearths going
    // out.
    auto* controller = new ZELController(&next);
    next.SetController(controller);
    static_cast<hst::HSTLevel&>(next).SetStage(hst::HSTStageData::Instance().Find(std::string("script_stage")));
    controller->StartLevel(next);
    EXPECT_FLOAT_EQ(g_ScoreFactor, 1.0f);
    EXPECT_FLOAT_EQ(g_PatienceDrainFactor, 1.0f);
}

// ---- The mouse ----

TEST_F(ZELPropLogicTest, TheMouseAsksForMinimumToBelowMaximumItemsAndSameBoundsAskForTheMinimum)
{
    struct Case {
        const char* record;
        // The low and high bounds are both counts the mouse may ask for, while the maximum in a
        // record is not reached unless it equals the minimum.
        int32_t low;
        int32_t high;  // inclusive
    };
    // 1..3 asks for 1 or 2; 9 reads as 4 and 0 as 1, so 1..3; min = max asks for exactly that.
    // A minimum beyond the bubble's four pictures asks for four (logged), not for ever more.
    const Case cases[] = {{"mouse_hole", 1, 2}, {"mouse_wide", 1, 3}, {"mouse_same", 2, 2}, {"mouse_many", 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // A fixed seed makes the drawn counts the same on each run, so the check that every count
        // turns up cannot fail by chance from one run to the next.
        num::SeedRand15(7);
        hst::HSTProp* hole = AddProp(c.record, 8, 8);
        auto* mouse = LogicOf<ZELPropLogicBrannocTheMouse>(hole);
        ASSERT_NE(mouse, nullptr);
        // Indexed by the count itself, hence five entries for 0 to 4.
        std::vector<bool> seen(5, false);
        for (int32_t round = 0; round < 40; ++round) {
            // Entering the show state draws a new wish. Going to hidden at the end of the round
            // throws it away, so forty rounds give forty separate draws.
            hole->SetState("showing", false);
            const auto count = static_cast<int32_t>(mouse->GetRequest().size());
            EXPECT_GE(count, c.low);
            EXPECT_LE(count, c.high);
            if (count >= 0 && count < 5) seen[static_cast<size_t>(count)] = true;
            int32_t score = 0;
            // Each wished item is worth its own score: 10 for cake, 5 for bread and 3 for tea. A
            // wish of cake and bread must come to 15.
            for (const std::string& item : mouse->GetRequest()) score += item == "cake" ? 10 : item == "bread" ? 5 : 3;
            EXPECT_EQ(mouse->GetRequestScore(), score);
            EXPECT_TRUE(mouse->IsClickable());
            ASSERT_NE(hole->GetBubble(), nullptr);
            // The bubble has one picture per wished item, duplicates included, so two teas need
            // two pictures.
            EXPECT_EQ(hole->GetBubble()->GetImages().size(), mouse->GetRequest().size());
            hole->SetState("hidden", false);
            EXPECT_TRUE(mouse->GetRequest().empty());
            EXPECT_FALSE(mouse->IsClickable());
        }
        // The bounds checks would also pass for a mouse that asked for one item each time. This
        // makes sure that each count in the range was really drawn.
        for (int32_t n = c.low; n <= c.high; ++n) EXPECT_TRUE(seen[static_cast<size_t>(n)]) << n;
    }
    // The 9 in the record is cut to 4 when it is read. As the maximum is not reached, this mouse
    // asks for three items at most, which is the upper bound of its case above.
    EXPECT_EQ(LogicOf<ZELPropLogicBrannocTheMouse>(AddProp("mouse_wide", 9, 8))->GetMaxItems(), 4);
    EXPECT_TRUE(Logged("BrannocTheMouse asks for at least 2000000000 items; it asks for 4")) << Log();
}

TEST_F(ZELPropLogicTest, AMaximumBelowTheMinimumStillAsksForNoMoreThanTheBubbleShows)
{
    // 1 and -20 are 21 apart: the draw may reach far past the four pictures of the bubble.
    num::SeedRand15(7);
    hst::HSTProp* hole = AddProp("mouse_below", 8, 8);
    auto* mouse = LogicOf<ZELPropLogicBrannocTheMouse>(hole);
    ASSERT_NE(mouse, nullptr);
    // A negative maximum is kept as it was read, unlike a large one, which is cut to 4. The limit
    // on the number of items therefore has to hold at the draw itself, and the loop checks this.
    ASSERT_EQ(mouse->GetMaxItems(), -20);
    for (int32_t round = 0; round < 40; ++round) {
        hole->SetState("showing", false);
        const auto count = static_cast<int32_t>(mouse->GetRequest().size());
        // Even with its bounds the wrong way round the mouse must ask for something: a wish of
        // nothing could not be clicked or met.
        EXPECT_GE(count, 1);
        EXPECT_LE(count, ZELPropLogicBrannocTheMouse::kMaxRequest);
        ASSERT_NE(hole->GetBubble(), nullptr);
        EXPECT_EQ(hole->GetBubble()->GetImages().size(), mouse->GetRequest().size());
        hole->SetState("hidden", false);
    }
}

TEST_F(ZELPropLogicTest, AMouseWithoutKnownItemsAsksForNothingAndShortParametersFail)
{
    // The record names two items, but neither is in the items table. The logic is still made, and
    // the mouse appears with an empty wish that cannot be clicked.
    hst::HSTProp* hole = AddProp("mouse_lost", 8, 8);
    auto* mouse = LogicOf<ZELPropLogicBrannocTheMouse>(hole);
    ASSERT_NE(mouse, nullptr);
    hole->SetState("showing", false);
    EXPECT_TRUE(mouse->GetRequest().empty());
    EXPECT_FALSE(mouse->IsClickable());
    EXPECT_TRUE(Logged("none of its items is in the items table")) << Log();

    testsupport::LogCapture::Clear();
    // Five parameters and no item name after them: here creation fails and the prop has no logic.
    // Compare the mouse above, whose items are named but unknown.
    EXPECT_EQ(AddProp("mouse_short", 9, 8)->GetLogic(), nullptr);
    EXPECT_TRUE(Logged("BrannocTheMouse[x,y,time,showstate,hidestate...] requires 5+ parameters")) << Log();
}

TEST_F(ZELPropLogicTest, TheMouseTakesWhatTheInventoryHoldsAndScoresOnceTheRequestIsComplete)
{
    // This record's minimum and maximum are both 2 and tea is its one item, so the wish is two
    // teas whatever the random draw gives.
    hst::HSTProp* hole = AddProp("mouse_same", 8, 8);
    auto* mouse = LogicOf<ZELPropLogicBrannocTheMouse>(hole);
    ASSERT_NE(mouse, nullptr);
    Controller().ClearInventory();
    hole->SetState("showing", false);
    ASSERT_EQ(mouse->GetRequest(), (std::vector<std::string>{"tea", "tea"}));
    const int32_t before = Controller().GetScore();

    // A part delivery: one tea is taken from the inventory and struck from the wish. The mouse
    // stays out, and no score is given for the half.
    AddItem("tea");
    EXPECT_TRUE(mouse->OnActivate(bob));
    EXPECT_EQ(mouse->GetRequest(), (std::vector<std::string>{"tea"}));
    EXPECT_EQ(Controller().CountInventoryItems(), 0);
    EXPECT_EQ(hole->GetState(), num::HashedName("showing"));
    EXPECT_EQ(Controller().GetScore(), before);

    // The cake is there to show that the mouse takes nothing it did not ask for. The tea completes
    // the wish.
    AddItem("tea");
    AddItem("cake");
    EXPECT_TRUE(mouse->OnActivate(bob));
    EXPECT_TRUE(mouse->GetRequest().empty());
    // Two teas at 3 each. The score for the whole wish comes in one sum at the end, which is why
    // it was unchanged after the first tea.
    EXPECT_EQ(Controller().GetScore(), before + 6);
    EXPECT_EQ(Controller().CountInventoryItems(), 1) << "the cake was not asked for";
    EXPECT_EQ(hole->GetState(), num::HashedName("hidden"));

    // Shown again, the mouse leaves when its time is up.
    hole->SetState("showing", false);
    // The mouse stays for 5 seconds: 4.9 is just short of that and the further 0.2 makes 5.1.
    // Showing it again starts the time afresh.
    Step(4.9f);
    EXPECT_EQ(hole->GetState(), num::HashedName("showing"));
    Step(0.2f);
    EXPECT_EQ(hole->GetState(), num::HashedName("hidden"));
}

// The mouse's wish met steps the day's event on only when the event counts nothing of its own:
// "give 3 haircuts" and "towel-dry 3 clients" went on a step for every wish the mouse had met.
TEST_F(ZELPropLogicTest, AMetWishStepsOnlyAnEventWithoutACountOfItsOwn)
{
    struct Case {
        const char* logic;
        int32_t progress;
    };
    // The same wish is met under two events. The one with a count of its own, SERVE_ITEM, must
    // stay at 0, and the one without must go to 1.
    for (const Case c : {Case{"SERVE_ITEM[tea, 3]", 0}, Case{"", 1}}) {
        SCOPED_TRACE(c.logic);
        // The goal has three parts, so one step leaves the event unfinished and its progress can
        // still be read as 1.
        WriteData(hst::HSTEventData::kFile, std::string("Events = { { Name = \"goal\", InternalLogic = \"") +
                                                c.logic + "\", GoalParts = 3 } }");
        hst::HSTEventData::Instance().Load();
        // Each case gets a new manager, so progress starts from nothing. The event is chosen by
        // Init, then its logic is made and then the level is entered; the mouse comes only after
        // that.
        level->SetEventManager(new hst::HSTEventManager(level.get()));
        hst::HSTEventManager& events = *level->GetEventManager();
        ASSERT_TRUE(events.Init(num::HashedName("goal")));
        events.InitLogic();
        events.OnEnterLevel();
        // Guards the setup: if the counting logic were not made, both cases would test the same
        // kind of event.
        ASSERT_EQ(events.GetLogic() != nullptr, *c.logic != '\0');
        hst::HSTProp* hole = AddProp("mouse_same", 8, 8);
        auto* mouse = LogicOf<ZELPropLogicBrannocTheMouse>(hole);
        ASSERT_NE(mouse, nullptr);
        Controller().ClearInventory();
        hole->SetState("showing", false);
        // Both teas are in hand before the click, so a single activation meets the whole wish and
        // can step the event once at most.
        AddItem("tea");
        AddItem("tea");
        EXPECT_TRUE(mouse->OnActivate(bob));
        ASSERT_TRUE(mouse->GetRequest().empty());
        EXPECT_EQ(events.GetProgress(), c.progress);
    }
}

// A click on the mouse sends the stylist with what it asks for: while she is on her way the
// mouse neither hides nor changes its wish, however long the walk; once nobody is coming, an
// overdue mouse hides.
TEST_F(ZELPropLogicTest, TheMouseWaitsWithItsWishForTheStylistOnHerWay)
{
    hst::HSTProp* hole = AddProp("mouse_hole", 8, 8);
    auto* mouse = LogicOf<ZELPropLogicBrannocTheMouse>(hole);
    ASSERT_NE(mouse, nullptr);
    hole->SetState("showing", false);
    // A copy, because the request is compared after the wait and a new wish drawn meanwhile would
    // have replaced the mouse's own list.
    const std::vector<std::string> wish = mouse->GetRequest();
    ASSERT_FALSE(wish.empty());

    // Marks the mouse as the target of a queued action, as a click on it would. The steps then add
    // up to 8.1 seconds, well past the mouse's 5.
    hole->SetIsQueuedForUse(true);
    Step(4.9f);
    Step(0.2f);
    Step(3.0f);
    EXPECT_EQ(hole->GetState(), num::HashedName("showing")) << "the mouse hid from the stylist on her way";
    EXPECT_EQ(mouse->GetRequest(), wish);
    EXPECT_TRUE(mouse->IsClickable());

    // With nobody on the way the time already run out counts at once: one short step is enough,
    // and the mouse does not get another 5 seconds.
    hole->SetIsQueuedForUse(false);
    Step(0.1f);
    EXPECT_EQ(hole->GetState(), num::HashedName("hidden"));
    EXPECT_TRUE(mouse->GetRequest().empty());
}

// ---- The sliding door and its trigger ----

// Two sounds, the door's.
class DoorSoundMap : public audio::AudioData {
public:
    int32_t GetMusicCount() override { return 0; }
    int32_t GetStingCount() override { return 0; }
    // The manager asks for names by index below these counts. With the other counts at zero, the
    // empty names returned for music, stings and loops are not needed.
    int32_t GetSoundCount() override { return 2; }
    int32_t GetLoopCount() override { return 0; }
    std::string GetMusicName(int32_t) override { return {}; }
    std::string GetStingName(int32_t) override { return {}; }
    // Index 0 is the opening sound and 1 the closing one. The names must match those in the sound
    // bank the test writes, as that is how they lead to a file.
    std::string GetSoundName(int32_t i) override { return i == 0 ? "door_open" : "door_close"; }
    std::string GetLoopName(int32_t) override { return {}; }
};

TEST_F(ZELPropLogicTest, TheDoorOpensForItsMoveTimeStaysOpenAndClosesAgain)
{
    // The audio manager is one instance for the whole program. It is reset before and after, so
    // that sounds from other tests are not counted here and this test's sound map is not left
    // behind.
    audio::AudioManager::ResetForTests();
    testsupport::ScopedRecordingAudio recording;
    WriteData("sounds/open.wav", "open bytes");
    WriteData("sounds/close.wav", "close bytes");
    WriteData("sounds/segments.lua", "AudioSegments = {}");
    WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'door_open', Filename = 'sounds/open.wav' },"
                                      "              { Name = 'door_close', Filename = 'sounds/close.wav' } }");
    recording->Init("sounds/soundbank.lua", false);
    audio::AudioManager& manager = audio::AudioManager::GetInstance();
    ASSERT_TRUE(manager.Load(new DoorSoundMap, true, false));
    // Runs one audio update and then counts the recorded samples of the file. The count is a
    // running total from the start of the test, so a second 1 means that no further sound was
    // started.
    const auto played = [&](const std::string& file) {
        manager.Update(0.016f);
        size_t count = 0;
        for (const auto& call : recording->Calls("sample")) count += call.name == file;
        return count;
    };

    hst::HSTProp* door = AddProp("door", 12, 4);
    auto* logic = LogicOf<ZELSlidingDoorLogic>(door);
    ASSERT_NE(logic, nullptr);
    EXPECT_FLOAT_EQ(logic->GetOpenTimer().duration, 2.0f);
    EXPECT_FLOAT_EQ(logic->GetMoveTimer().duration, 1.0f);
    EXPECT_TRUE(logic->SlidesRight());
    auto* plain = LogicOf<ZELSlidingDoorLogic>(AddProp("door_plain", 14, 4));
    ASSERT_NE(plain, nullptr);
    // Without parameters a door stays open for 3 seconds, moves for 1 and slides left.
    EXPECT_FLOAT_EQ(plain->GetOpenTimer().duration, 3.0f);
    EXPECT_FLOAT_EQ(plain->GetMoveTimer().duration, 1.0f);
    EXPECT_FALSE(plain->SlidesRight());

    // The door moves for 1 second. After 0.5 it is still opening, and passing it then changes
    // nothing; after 0.5 + 0.6 = 1.1 it is open.
    EXPECT_TRUE(logic->OnActivate(bob));
    EXPECT_TRUE(logic->IsOpening());
    EXPECT_EQ(played("sounds/open.wav"), 1u);
    Step(0.5f);
    EXPECT_TRUE(logic->IsOpening());
    EXPECT_TRUE(logic->OnActivate(bob));
    EXPECT_EQ(played("sounds/open.wav"), 1u) << "an opening door is not started again";
    Step(0.6f);
    EXPECT_TRUE(logic->IsOpen());
    EXPECT_FALSE(logic->IsOpening());
    Step(1.5f);
    // The door has been open for about 1.5 of its 2 seconds. Passing it starts the two seconds
    // over, so it is still open 1.9 later and closes by 2.1.
    EXPECT_TRUE(logic->OnActivate(bob)) << "someone passes the open door: it stays open longer";
    Step(1.9f);
    EXPECT_TRUE(logic->IsOpen());
    Step(0.2f);
    EXPECT_TRUE(logic->IsClosing());
    EXPECT_EQ(played("sounds/close.wav"), 1u);

    // Passed again while closing: it starts opening over.
    Step(0.5f);
    EXPECT_TRUE(logic->OnActivate(bob));
    EXPECT_TRUE(logic->IsOpening());
    EXPECT_FALSE(logic->IsClosing());
    // The full move time is set again although the door was only about halfway shut. Opening over
    // takes the whole second and not just the part that was left.
    EXPECT_FLOAT_EQ(logic->GetMoveTimer().remaining, 1.0f);
    Step(1.1f);
    EXPECT_TRUE(logic->IsOpen());
    // Covers the 2 seconds open and the 1 second closing with a little to spare, so the door must
    // be at rest afterwards with none of its three flags set.
    Step(2.1f + 1.1f);
    EXPECT_FALSE(logic->IsOpen());
    EXPECT_FALSE(logic->IsOpening());
    EXPECT_FALSE(logic->IsClosing());
    EXPECT_FLOAT_EQ(door->GetXOffset(), logic->GetBaseXOffset());
    audio::AudioManager::ResetForTests();
}

TEST_F(ZELPropLogicTest, TheDoorSlidesThreeQuartersOfItsScaledWidthAndBack)
{
    // Gives the doors a picture, since the slide distance comes from the picture's width. The
    // cache must be installed before the props are added so that they can find their animation in
    // it.
    bones::VAnimCache vanims{bones::VAnimCache::NoPack{}};
    bones::VAnimFile* file = vanimtest::PackInMemory({hsttest::MakeQuadPose("door_glass", {{"pane", 0.0f}})});
    ASSERT_NE(file, nullptr);
    vanims.AddFile(file);
    bones::VAnimCache::Install(&vanims);

    hst::HSTProp* glass = AddProp("door_glass", 12, 4);
    hst::HSTProp* left = AddProp("door_left", 16, 4);
    auto* right = LogicOf<ZELSlidingDoorLogic>(glass);
    auto* leftward = LogicOf<ZELSlidingDoorLogic>(left);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(leftward, nullptr);
    math::Vec2 low;
    math::Vec2 high;
    // The left door's record has no scale, so its bounds are the plain width. The right door has
    // the same picture at scale 2 and must slide twice as far: a width of 1 would give 0.75 and
    // 1.5.
    left->GetAnimation()->GetBounds(low, high);
    const float width = high.x - low.x;
    ASSERT_GT(width, 0.0f);
    EXPECT_FLOAT_EQ(leftward->GetSlideDistance(), 0.75f * width);
    EXPECT_FLOAT_EQ(right->GetSlideDistance(), 0.75f * width * 2.0f) << "the record's scale";

    const float d = right->GetSlideDistance();
    const float e = leftward->GetSlideDistance();
    right->OnActivate(bob);
    leftward->OnActivate(bob);
    Step(0.5f);
    // Halfway through the one-second move both doors are halfway along. The right door's offset
    // grows and the left one's falls below zero.
    EXPECT_NEAR(glass->GetXOffset(), 0.5f * d, 1e-4f);
    EXPECT_NEAR(left->GetXOffset(), -0.5f * e, 1e-4f);
    Step(0.6f);
    EXPECT_NEAR(glass->GetXOffset(), d, 1e-4f);
    EXPECT_NEAR(left->GetXOffset(), -e, 1e-4f);
    EXPECT_TRUE(right->IsOpen());
    // Open for two seconds, then a second's way back.
    Step(2.0f);
    ASSERT_TRUE(right->IsClosing());
    Step(0.5f);
    // Somewhat over half way back: the close began within the frame before.
    EXPECT_GT(glass->GetXOffset(), 0.35f * d);
    // Less than half the way is left, because the close had already begun before this half second
    // started. The lower bound allows for the frame in which it began.
    EXPECT_LT(glass->GetXOffset(), 0.5f * d);
    Step(0.6f);
    EXPECT_FALSE(right->IsClosing());
    EXPECT_NEAR(glass->GetXOffset(), 0.0f, 1e-4f);
    EXPECT_NEAR(left->GetXOffset(), 0.0f, 1e-4f);
    // The cache is a local of the test, so it must be taken out before it is destroyed.
    bones::VAnimCache::Install(nullptr);
}

TEST_F(ZELPropLogicTest, TheDoorSlidesItsDistanceAndBackFromItsBaseOffset)
{
    hst::HSTProp* door = AddProp("door", 12, 4);
    // Set before the logic is made, because the logic reads its base offset from the prop when it
    // is created. Set later, the slide would count from 0.
    door->SetXOffset(0.25f);
    std::unique_ptr<hst::HSTPropLogic> owned(hst::HSTPropLogic::CreateFromName("sliding_door", door, "2, 1, 1"));
    auto* logic = dynamic_cast<ZELSlidingDoorLogic*>(owned.get());
    ASSERT_NE(logic, nullptr);
    EXPECT_FLOAT_EQ(logic->GetBaseXOffset(), 0.25f);
    // Without a picture the door has no width to slide by.
    EXPECT_FLOAT_EQ(logic->GetSlideDistance(), 0.0f);
    logic->OnActivate(bob);
    // Ticked directly, not through the level, so that this logic alone moves the door and not the
    // one the prop got from its record.
    logic->Tick(0.5f);
    // With no distance to slide the door stays at its base of 0.25. An offset written without the
    // base would have moved it to 0.
    EXPECT_FLOAT_EQ(door->GetXOffset(), 0.25f);
}

TEST_F(ZELPropLogicTest, TheTriggerOpensItsDoorsForAnyoneAndOneWithoutDoorsOpensNothing)
{
    hst::HSTProp* door = AddProp("door", 12, 4);
    hst::HSTProp* other = AddProp("door_plain", 14, 4);
    AddProp("oven", 16, 4);
    std::unique_ptr<hst::HSTTileLogic> trigger(
        hst::HSTTileLogic::CreateFromName("sliding_door_trigger", level->GetTile(12, 5), "door, oven, nowhere"));
    auto* logic = dynamic_cast<ZELSlidingDoorTriggerLogic*>(trigger.get());
    ASSERT_NE(logic, nullptr);
    // Three names are given. The oven stands in the level but is no sliding door, and nowhere is
    // not there at all, so one door remains.
    EXPECT_EQ(logic->GetDoors(), std::vector<hst::HSTProp*>{door}) << "only sliding doors count";
    // A customer sets it off, not a staff member. The plain door stands close by but is not in the
    // list and must stay shut.
    logic->OnActorEnter(cust);
    EXPECT_TRUE(LogicOf<ZELSlidingDoorLogic>(door)->IsOpening());
    EXPECT_FALSE(LogicOf<ZELSlidingDoorLogic>(other)->IsOpening());

    std::unique_ptr<hst::HSTTileLogic> lost(
        hst::HSTTileLogic::CreateFromName("sliding_door_trigger", level->GetTile(3, 3), "nowhere"));
    auto* none = dynamic_cast<ZELSlidingDoorTriggerLogic*>(lost.get());
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->GetDoors().empty());
    // An empty list must be harmless: entering the tile does nothing and opens no door the trigger
    // does not name.
    none->OnActorEnter(cust);
    EXPECT_FALSE(LogicOf<ZELSlidingDoorLogic>(other)->IsOpening());
}

// ---- The hair steamer ----

class ZELSteamerTest : public ZELPropLogicTest {
protected:
    // Builds two stations with a client each: a hair-cut station whose client wants the steamer,
    // and a basin whose client does not at first. Both groups share the logic that allows
    // steaming, so tests can change one condition at a time. It runs again on each ResetWorld,
    // which undoes changes made to the groups.
    void OnWorldReset() override
    {
        ZELPropLogicTest::OnWorldReset();
        station = AddProp("env1_facilitator_haircut", 40, 10, "cut_a");
        chair = AddProp("haircut_chair", 40, 11, "cut_a");
        // A basin between the steamer's spots, nearer the left one.
        hst::HSTProp* basin = AddProp("wash_basin", 33, 11, "basin");
        hst::HSTProp* basinChair = AddProp("haircut_chair", 33, 12, "basin");
        // The groups must be built once the furniture stands, since FindTableGroupOfProp is used
        // below to seat both parties.
        Controller().BuildTableGroups(*level);
        client = Spawn("Cust");
        if (client) client->SetTile(40, 11);
        steamLogic.Name = num::HashedName("env1_getHairsteamer");
        otherLogic.Name = num::HashedName("env1_plain");
        steamGroup = new SteamGroup(level.get(), &steamLogic);
        steamGroup->AddMember(client, chair);
        steamGroup->SetTable(Controller().FindTableGroupOfProp(station), true);
        // The need is one of the conditions for steaming; the other is the name of the group's
        // logic. Tests remove or replace either.
        steamGroup->GetNeeds().push_back("env1_hair_steamer");
        Controller().AddCustomerGroup(steamGroup);
        basinClient = Spawn("Cara");
        if (basinClient) basinClient->SetTile(33, 12);
        basinGroup = new SteamGroup(level.get(), &steamLogic);
        basinGroup->AddMember(basinClient, basinChair);
        basinGroup->SetTable(Controller().FindTableGroupOfProp(basin), true);
        Controller().AddCustomerGroup(basinGroup);
        // A prop without a logic of its own carries the steamer under test.
        steamerProp = AddProp("steamer_body", 2, 2);
        // Built by hand, so the test can record what is handed out. The prop does not know this
        // logic, so tests must call OnStateChanged themselves, and Init is left to each test.
        steamer = std::make_unique<RecordingSteamer>(steamerProp);
    }

    // Drags the steamer from where it stands onto the tile and lets go.
    void DragTo(int32_t x, int32_t y)
    {
        const math::Vec2 start = steamerProp->GetPosition() + level->GetTileSize() * 0.5f;
        ASSERT_TRUE(steamer->OnPointerPress(start));
        const math::Vec2 to = level->GetTileCorner(x, y) + level->GetTileSize() * 0.5f;
        steamer->OnPointerMove(to);
        steamer->OnPointerRelease(to);
    }

    // Groups point at these two infos, so they live in the fixture. Their names are what tells a
    // group that may be steamed from one that may not.
    hst::HSTCustomerLogicInfo steamLogic;
    hst::HSTCustomerLogicInfo otherLogic;
    hst::HSTProp* station = nullptr;
    hst::HSTProp* chair = nullptr;
    hst::HSTActor* client = nullptr;
    SteamGroup* steamGroup = nullptr;
    hst::HSTActor* basinClient = nullptr;
    SteamGroup* basinGroup = nullptr;
    hst::HSTProp* steamerProp = nullptr;
    std::unique_ptr<RecordingSteamer> steamer;
};

TEST_F(ZELSteamerTest, SpotsSortByRowTheHomeSpotPlacesItAndOddParametersFail)
{
    // Given out of order on purpose: the spot in row 4 comes second in the text and must end up
    // first, while the two in row 12 stay as written.
    ASSERT_TRUE(steamer->Init("30, 12, 0, 20, 4, 1, 40, 12, 1"));
    ASSERT_EQ(steamer->GetSpots().size(), 3u);
    EXPECT_EQ(steamer->GetSpots()[0].x, 20);
    EXPECT_EQ(steamer->GetSpots()[1].x, 30) << "equal rows keep their order";
    EXPECT_EQ(steamer->GetSpots()[2].x, 40);
    EXPECT_EQ(steamerProp->GetTileX(), 20);
    EXPECT_EQ(steamerProp->GetTileY(), 4);
    // The third number of the triple, 1 for the home spot, mirrors the picture.
    EXPECT_TRUE(steamer->IsMirrored());
    EXPECT_TRUE(steamer->IsClickable());

    // Nearest by steps across and down; the earlier spot on a tie.
    EXPECT_EQ(ZELHairSteamerMechanic::NearestSpot(steamer->GetSpots(), 35, 12), 1u);
    // From column 36 the spot at 30 is 6 steps away and the one at 40 only 4. From column 35 both
    // are 5 away, so the earlier one was chosen.
    EXPECT_EQ(ZELHairSteamerMechanic::NearestSpot(steamer->GetSpots(), 36, 12), 2u);
    // A tie across rows: 5 + 4 = 9 steps to the spot at 20, 4 and as many to the one at 30, 12.
    // The first in sorted order is taken.
    EXPECT_EQ(ZELHairSteamerMechanic::NearestSpot(steamer->GetSpots(), 25, 8), 0u);

    // The parameters must come in whole triples. Two numbers do not make one, and four leave one
    // over.
    for (const char* params : {"3, 4", "", "1, 2, 3, 4"}) {
        SCOPED_TRACE(params);
        testsupport::LogCapture::Clear();
        EXPECT_EQ(hst::HSTPropLogic::CreateFromName("hair_steamer_mechanic", steamerProp, params), nullptr);
        EXPECT_TRUE(Logged("hair_steamer_mechanic params must specify at least one set of 3 coords (x,y,flipped)"))
            << Log();
    }
    // Made from the record, the steamer stands at its home spot.
    hst::HSTProp* real = AddProp("steamer", 1, 1);
    // The prop was added at tile 1, 1, but its logic moves it: a steamer made from a record stands
    // at its first spot by row, wherever the level placed it.
    ASSERT_NE(LogicOf<ZELHairSteamerMechanic>(real), nullptr);
    EXPECT_EQ(real->GetTileX(), 20);
    EXPECT_EQ(real->GetTileY(), 4);
}

TEST_F(ZELSteamerTest, DroppedAtHomeOrAtAStationThatDoesNotWantItTheSteamerGoesBackUnmirrored)
{
    ASSERT_TRUE(steamer->Init("30, 12, 0, 20, 4, 1, 40, 12, 1"));
    const float sort = steamerProp->GetSortOffset();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int32_t x;
        int32_t y;
    };
    // The cases build on one another in the same world, so their order matters: the second takes
    // the need away and the third puts it back for a group that must not be served.
    const std::vector<Case> cases = {
        {"home spot", [] {}, 21, 5},
        {"no need", [this] { steamGroup->GetNeeds().clear(); }, 40, 12},
        {"other logic", [this] { steamGroup->GetNeeds().push_back("env1_hair_steamer"); }, 40, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        if (std::string(c.what) == "other logic") {
            auto* plain = new SteamGroup(level.get(), &otherLogic);
            // The station has to be freed before the other group can sit there. The new group does
            // want the steamer, so its logic's name is the only thing that stands against it.
            steamGroup->SetTable(nullptr, false);
            plain->SetTable(Controller().FindTableGroupOfProp(station), true);
            plain->GetNeeds().push_back("env1_hair_steamer");
            Controller().AddCustomerGroup(plain);
        }
        DragTo(c.x, c.y);
        EXPECT_FALSE(steamer->IsDragging());
        EXPECT_FALSE(steamer->IsBusy());
        EXPECT_EQ(steamerProp->GetTileX(), 20);
        EXPECT_EQ(steamerProp->GetTileY(), 4);
        // The home spot is a mirrored one, yet a steamer sent back after a drop stands unmirrored
        // there.
        EXPECT_FALSE(steamer->IsMirrored());
        EXPECT_EQ(steamer->GetSpotIndex(), 0u);
        EXPECT_FLOAT_EQ(steamerProp->GetSortOffset(), sort);
        EXPECT_EQ(steamer->GetCustomerGroup(), nullptr);
    }
}

TEST_F(ZELSteamerTest, AtAStationThatWantsItTheSteamerHoldsTheCustomerAndGivesTheItemWhenDone)
{
    ASSERT_TRUE(steamer->Init("30, 12, 0, 20, 4, 1, 40, 12, 1"));
    const float sort = steamerProp->GetSortOffset();
    const math::Vec2 grab = steamerProp->GetPosition() + level->GetTileSize() * 0.5f;
    ASSERT_TRUE(steamer->OnPointerPress(grab));
    EXPECT_FLOAT_EQ(steamerProp->GetSortOffset(), 100.0f) << "drawn on top while dragged";
    EXPECT_FALSE(steamer->OnPointerPress(grab)) << "one drag at a time";
    // Not exactly on a spot: tile 39, 13 is 2 steps from the spot at 40, 12 and 10 from the one at
    // 30, 12. While dragged, the steamer follows the pointer; on release it jumps to the spot.
    const math::Vec2 drop = level->GetTileCorner(39, 13) + level->GetTileSize() * 0.5f;
    steamer->OnPointerMove(drop);
    EXPECT_EQ(steamerProp->GetTileX(), 39);
    EXPECT_TRUE(steamer->IsMirrored()) << "mirrored as its nearest spot";
    steamer->OnPointerRelease(drop);

    EXPECT_TRUE(steamer->IsBusy());
    EXPECT_EQ(steamer->GetSpotIndex(), 2u);
    EXPECT_EQ(steamerProp->GetTileX(), 40);
    EXPECT_EQ(steamerProp->GetTileY(), 12);
    EXPECT_TRUE(steamer->IsMirrored());
    // Drawn one step higher than before the drag, not at the 100 it had while it was carried.
    EXPECT_FLOAT_EQ(steamerProp->GetSortOffset(), sort + 1.0f);
    EXPECT_EQ(steamer->GetCustomerGroup(), steamGroup);
    EXPECT_EQ(steamGroup->GetState(), num::HashedName("hair_steam"));
    ASSERT_FALSE(bob->GetQueue().empty());
    EXPECT_EQ(bob->GetQueue().front()->GetName(), num::HashedName("go_here"));
    EXPECT_EQ(bob->GetQueue().front()->GetObject(), steamerProp) << "the staff member goes to the steamer";

    EXPECT_FALSE(steamer->IsClickable());
    EXPECT_FALSE(steamer->OnPointerPress(steamerProp->GetPosition())) << "a busy steamer cannot be picked up";

    // Stands for the framework's state change when the staff member starts the steamer. The prop's
    // own colour becomes fully see-through.
    steamer->OnStateChanged(num::HashedName("hair_steamer_active"));
    EXPECT_EQ(steamerProp->GetColor(), 0x00FFFFFFu);
    EXPECT_TRUE(steamer->IsBusy());

    // The steaming ends: the customer's wait ends and it gets the item.
    client->AddActions("t_record[steaming]", nullptr, false, "test");
    Step(hsttest::kScriptFrame);
    steamer->OnStateChanged(num::HashedName("hair_steamer"));
    EXPECT_EQ(steamer->provided, (std::vector<std::string>{"env1_hair_steamer to " +
                                                           std::to_string(steamGroup->GetSerial())}));
    // Ending the steaming only marks the action. It takes another frame for the action to finish
    // and appear in the trace.
    EXPECT_TRUE(client->GetCurrentAction()->IsInterrupted());
    Step(hsttest::kScriptFrame);
    EXPECT_NE(Trace().find("finish! steaming"), std::string::npos) << Trace();
    EXPECT_EQ(steamerProp->GetColor(), 0xFFFFFFFFu);
    EXPECT_FALSE(steamer->IsBusy());
    EXPECT_TRUE(steamer->IsClickable());

    // At rest again nothing more is handed out.
    steamer->OnStateChanged(num::HashedName("hair_steamer"));
    EXPECT_EQ(steamer->provided.size(), 1u);
}

// Its steaming over, the steamer rests beside the station where it was used, no longer in use,
// one step over the seat so that the next client sitting down there does not hide it: she gets
// it, let go where it stands or on her, and however often it is used it stays one step up.
TEST_F(ZELSteamerTest, AtRestBesideTheStationTheSteamerServesTheNextClientThere)
{
    const math::Vec2 tile = level->GetTileSize();
    // A point on the body: half a tile to the right of the actor's position and one tile up, since
    // y grows downwards.
    const auto onBody = [&tile](const hst::HSTActor* actor) {
        return actor->GetPosition() + math::Vec2(0.5f * tile.x, -tile.y);
    };
    struct Case {
        const char* where;
        bool onHer;
    };
    for (const Case c : {Case{"where it stands", false}, Case{"on her", true}}) {
        SCOPED_TRACE(c.where);
        ResetWorld();
        ASSERT_TRUE(steamer->Init("30, 12, 0, 20, 4, 1, 40, 12, 1"));
        const float sort = steamerProp->GetSortOffset();
        ASSERT_TRUE(steamer->OnPointerPress(steamerProp->GetPosition() + tile * 0.5f));
        // Released on the client with no move in between, so the release point alone has to decide
        // where the steamer goes.
        steamer->OnPointerRelease(onBody(client));
        ASSERT_TRUE(steamer->IsBusy());
        EXPECT_EQ(steamerProp->GetSortOffset(), sort + 1.0f);
        steamer->OnStateChanged(num::HashedName("hair_steamer_active"));
        steamer->OnStateChanged(num::HashedName("hair_steamer"));
        ASSERT_EQ(steamer->provided.size(), 1u);
        EXPECT_FALSE(steamer->IsBusy());
        EXPECT_EQ(steamerProp->GetTileX(), 40);
        EXPECT_EQ(steamerProp->GetTileY(), 12);
        // After the steaming the offset stays one step up. It does not fall back to the value from
        // before the drag.
        EXPECT_EQ(steamerProp->GetSortOffset(), sort + 1.0f);

        // The first client leaves the station; the next one sits down there and asks for steam.
        steamGroup->SetTable(nullptr, false);
        client->SetTile(40, 16);
        hst::HSTActor* next = Spawn("Cust");
        ASSERT_NE(next, nullptr);
        // Seated on the steamer's row, as the demo salon's chair stands beside its station.
        next->SetTile(39, 12);
        auto* nextGroup = new SteamGroup(level.get(), &steamLogic);
        nextGroup->AddMember(next, chair);
        nextGroup->SetTable(Controller().FindTableGroupOfProp(station), true);
        nextGroup->GetNeeds().push_back("env1_hair_steamer");
        Controller().AddCustomerGroup(nextGroup);
        Step(hsttest::kScriptFrame);
        // The first of the two is drawn first, so true means that the steamer is drawn over the
        // client in the same row.
        EXPECT_TRUE(hst::HSTObj::DrawOrderLess(*next, *steamerProp)) << "the steamer hides behind her";

        const math::Vec2 stands = steamerProp->GetPosition() + tile * 0.5f;
        ASSERT_TRUE(steamer->OnPointerPress(stands));
        // In the first case press and release share one point: letting go without moving still
        // counts as using the steamer where it stands.
        steamer->OnPointerRelease(c.onHer ? onBody(next) : stands);
        EXPECT_TRUE(steamer->IsBusy());
        EXPECT_EQ(steamer->GetCustomerGroup(), nextGroup);
        EXPECT_EQ(nextGroup->GetState(), num::HashedName("hair_steam"));
        EXPECT_EQ(steamerProp->GetTileX(), 40);
        EXPECT_EQ(steamerProp->GetTileY(), 12);
        // Measured against the offset from the start of the case, so a steamer that rose by one
        // with each use would stand at two here.
        EXPECT_EQ(steamerProp->GetSortOffset(), sort + 1.0f);
    }
}

TEST_F(ZELSteamerTest, DrawingTheSpotsWhileDraggedLeavesTheSteamerWhereThePointerHoldsIt)
{
    bones::VAnimCache vanims{bones::VAnimCache::NoPack{}};
    bones::VAnimFile* file = vanimtest::PackInMemory({hsttest::MakeQuadPose("steamer_pic", {{"hood", 0.0f}})});
    ASSERT_NE(file, nullptr);
    vanims.AddFile(file);
    bones::VAnimCache::Install(&vanims);
    hst::HSTProp* pictured = AddProp("steamer_pic", 2, 2);
    // A second steamer, made on a prop that has a picture, because the fixture's prop has none to
    // mirror or draw.
    RecordingSteamer drawn(pictured);
    ASSERT_TRUE(drawn.Init("30, 12, 0, 20, 4, 1, 40, 12, 1"));
    ASSERT_NE(pictured->GetAnimation(), nullptr);

    ASSERT_TRUE(drawn.OnPointerPress(pictured->GetPosition()));
    drawn.OnPointerMove(level->GetTileCorner(33, 12));
    // The prop's record names no logic, so its state change does not reach this steamer and the
    // next line tells it by hand.
    pictured->SetState("hair_steamer_active", false);
    drawn.OnStateChanged(num::HashedName("hair_steamer"));
    ASSERT_FALSE(drawn.IsDragging()) << "at rest again the drag is over";
    ASSERT_TRUE(drawn.OnPointerPress(pictured->GetPosition()));
    drawn.OnPointerMove(level->GetTileCorner(33, 12));
    // Drawing the spots puts the steamer's picture at each of them. Position, mirroring and colour
    // must be back afterwards, or the drag would go on from the wrong tile.
    drawn.Render(level->GetCameraOffset(), level->GetZoom());
    EXPECT_EQ(pictured->GetTileX(), 33);
    EXPECT_EQ(pictured->GetTileY(), 12);
    EXPECT_FALSE(drawn.IsMirrored()) << "the spot at 30, 12 is nearest";
    EXPECT_EQ(pictured->GetColor(), 0xFFFFFFFFu);
    // The framework's state change rebuilt the picture unmirrored; the steamer puts it back.
    drawn.RenderBelow(level->GetCameraOffset(), level->GetZoom());
    EXPECT_FALSE(pictured->GetAnimation()->flipped);
    // At column 39 the nearest spot changes from 30 to 40, and with it the mirroring. RenderBelow
    // carries the change over to the picture.
    drawn.OnPointerMove(level->GetTileCorner(39, 12));
    drawn.RenderBelow(level->GetCameraOffset(), level->GetZoom());
    EXPECT_TRUE(pictured->GetAnimation()->flipped);

    // In use it is drawn white with its highlight, and stays see-through for the prop's own pass.
    pictured->SetState("hair_steamer", false);
    drawn.OnPointerRelease(level->GetTileCorner(39, 12));
    ASSERT_TRUE(drawn.IsBusy());
    drawn.OnStateChanged(num::HashedName("hair_steamer_active"));
    drawn.Render(level->GetCameraOffset(), level->GetZoom());
    EXPECT_EQ(pictured->GetColor(), 0x00FFFFFFu);
    EXPECT_EQ(pictured->GetTileX(), 40);
    // The cache is a local and must not stay installed after the test.
    bones::VAnimCache::Install(nullptr);
}

// Let go over a client, the steamer is for her at any screen size and view: the client at the
// hair-cut station who wants it gets it; one who does not, or one at a basin, sends it home
// instead of to the spot nearest the drop (there the station's client would get it).
TEST_F(ZELSteamerTest, DroppedOnAClientTheSteamerGoesToHerOrBackHome)
{
    struct Screen {
        uint32_t width;
        uint32_t height;
        math::Vec2 offset;
        float zoom;
    };
    // The second screen has an offset and a zoom of its own, so a mix-up of screen and world
    // coordinates that goes unseen at zoom 1 shows up there.
    const Screen screens[] = {{1366, 768, {0.0f, 0.0f}, 1.0f}, {1920, 1080, {-0.05f, 0.08f}, 1.4f}};
    struct Case {
        const char* what;
        bool onStationClient;
        bool stationWants;
        bool basinWants;
        bool steamed;
    };
    // The station's client waits for the steamer in the basin cases too: she must not get it.
    const Case cases[] = {
        {"the station's client, who wants it", true, true, false, true},
        {"the station's client, who does not", true, false, false, false},
        {"a client at a basin", false, true, false, false},
        {"a client at a basin who wants it", false, true, true, false},
    };
    for (const Screen& screen : screens) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + ": " + c.what);
            // The size is set before the world is rebuilt and the view after it, since the view
            // belongs to the new level.
            gfx::SetScreenSize(screen.width, screen.height);
            ResetWorld();
            level->SetView(screen.offset, screen.zoom);
            hst::HSTProp* real = AddProp("steamer", 1, 1);
            auto* logic = LogicOf<ZELHairSteamerMechanic>(real);
            ASSERT_NE(logic, nullptr);
            if (!c.stationWants) steamGroup->GetNeeds().clear();
            if (c.basinWants) basinGroup->GetNeeds().push_back("env1_hair_steamer");
            // Counted before the drag, so the check below sees just the actions that the drop
            // adds.
            const size_t queued = bob->GetQueue().size();
            // Turns a world point into the screen point the level's mouse calls take. The drag
            // goes through the level here, not straight to the logic, so picking and the view are
            // tested as well.
            const auto screenOf = [this](const math::Vec2& world) {
                return (world - level->GetCameraOffset()) * level->GetZoom();
            };
            level->OnMousePress(0, screenOf(real->GetPosition() + level->GetTileSize() * 0.5f));
            ASSERT_EQ(level->GetDraggedProp(), real);
            // On her body, above her feet.
            hst::HSTActor* her = c.onStationClient ? client : basinClient;
            const math::Vec2 tile = level->GetTileSize();
            const math::Vec2 on = her->GetPosition() + math::Vec2(0.5f * tile.x, -tile.y);
            // Makes sure the drop really lands on the client. If it missed her, the cases that
            // expect the steamer to go home would prove nothing about her.
            ASSERT_TRUE(her->ContainsPoint(level->ScreenToWorld(screenOf(on))));
            level->OnMouseMove(0, screenOf(on));
            level->OnMouseRelease(0, screenOf(on));

            EXPECT_FALSE(logic->IsDragging());
            EXPECT_EQ(logic->IsBusy(), c.steamed);
            EXPECT_EQ(steamGroup->GetState() == num::HashedName("hair_steam"), c.steamed);
            EXPECT_NE(basinGroup->GetState(), num::HashedName("hair_steam"));
            // A steaming adds two actions to the staff member's queue. A drop that is sent home
            // must add none.
            EXPECT_EQ(bob->GetQueue().size(), queued + (c.steamed ? 2u : 0u));
            EXPECT_EQ(real->GetTileX(), c.steamed ? 40 : 20);
            EXPECT_EQ(real->GetTileY(), c.steamed ? 12 : 4);
        }
    }
}

// A screen over the salon that pauses it, as a mini-game's does.
class SteamerTestPopup : public hst::HSTPopup {
public:
    explicit SteamerTestPopup(hst::HSTLevel* level) : HSTPopup(level, false, true, false) {}
    // Must match the panel name in the .ui text that the test writes, or the popup has no panel to
    // show.
    std::string GetPanelName() const override { return "steamer_test"; }
};

// A screen opening while the player carries the steamer over a station that wants it (a mini-game
// of another client, opened in the stylist's own action) takes the pointer: the steamer goes
// back where it was picked up, and nobody is sent to it from inside that action.
TEST_F(ZELSteamerTest, AScreenOpeningMidDragSendsTheSteamerBackAndNobodyToIt)
{
    WriteData("ui/steamer_test.ui", R"(Panel = { Name = "steamer_test", Pos = { 0.3, 0.3 }, Size = { 0.2, 0.2 } })");
    // Both managers are single instances for the whole program. They are reset before the popup is
    // made and again at the end, so no panel from one test is left for another.
    ui::UIManager::Instance().ResetForTests();
    gameflow::UIPopupManager::Instance().ResetForTests();
    hst::HSTProp* real = AddProp("steamer", 1, 1);
    auto* logic = LogicOf<ZELHairSteamerMechanic>(real);
    ASSERT_NE(logic, nullptr);
    const float sort = real->GetSortOffset();
    const auto screenOf = [this](int32_t x, int32_t y) {
        const math::Vec2 world = level->GetTileCorner(x, y) + level->GetTileSize() * 0.5f;
        return (world - level->GetCameraOffset()) * level->GetZoom();
    };
    // Picks the steamer up wherever it stands, so it serves both before and after the popup. A
    // failed ASSERT leaves only the lambda, which is why the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    const auto carryToStation = [&] {
        level->OnMousePress(0, screenOf(real->GetTileX(), real->GetTileY()));
        ASSERT_EQ(level->GetDraggedProp(), real);
        level->OnMouseMove(0, screenOf(39, 13));
        ASSERT_EQ(real->GetTileX(), 39);
        ASSERT_TRUE(logic->IsDragging());
    };
    ASSERT_NO_FATAL_FAILURE(carryToStation());
    // The current action and the queue length are noted while the steamer is over a station that
    // wants it. That is the moment at which a normal release would send the staff member off.
    const hst::HSTAction* working = bob->GetCurrentAction();
    const size_t queued = bob->GetQueue().size();

    SteamerTestPopup popup(level.get());
    popup.Show();
    ASSERT_TRUE(level->IsPaused()) << "the screen did not open";
    EXPECT_EQ(level->GetDraggedProp(), nullptr);
    EXPECT_FALSE(logic->IsDragging());
    EXPECT_FALSE(logic->IsBusy());
    EXPECT_EQ(real->GetTileX(), 20);
    EXPECT_EQ(real->GetTileY(), 4);
    // Here the mirroring comes back too, unlike after an ordinary drop that is refused: the drag
    // is undone, not ended.
    EXPECT_TRUE(logic->IsMirrored()) << "its home spot's mirroring";
    EXPECT_FLOAT_EQ(real->GetSortOffset(), sort);
    EXPECT_EQ(real->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(bob->GetCurrentAction(), working);
    EXPECT_EQ(bob->GetQueue().size(), queued) << "the staff member was sent to the steamer";
    EXPECT_NE(steamGroup->GetState(), num::HashedName("hair_steam"));
    // The pointer moved and let go under the screen moves nothing.
    level->OnMouseMove(0, screenOf(40, 12));
    level->OnMouseRelease(0, screenOf(40, 12));
    EXPECT_EQ(real->GetTileX(), 20);
    EXPECT_EQ(bob->GetQueue().size(), queued);
    popup.Hide();

    // With the screen gone the steamer is carried and dropped at the station as ever.
    ASSERT_NO_FATAL_FAILURE(carryToStation());
    level->OnMouseRelease(0, screenOf(39, 13));
    EXPECT_TRUE(logic->IsBusy());
    EXPECT_EQ(real->GetTileX(), 40);
    ASSERT_EQ(bob->GetQueue().size(), queued + 2);
    // The queue had this many entries before, so this index is the first of the two new ones: the
    // walk to the steamer comes before its use.
    EXPECT_EQ(bob->GetQueue()[queued]->GetName(), num::HashedName("go_here"));
    gameflow::UIPopupManager::Instance().ResetForTests();
    ui::UIManager::Instance().ResetForTests();
}

} // namespace
} // namespace zeltest
