/*
 * Tests how a controller fills one order for a service prop and what the item balancer remembers
 * of it. The fixture writes small item, prop order and stage tables, loads them, installs a config
 * that supplies a test balancer, and only then builds the level and its controller. A test picks a
 * stage, places an order and reads the shared `needs` and `provided` lists, which the next order
 * overwrites. Further tests drive balancers directly through time and the debug overlay, and check
 * how replaced components change the item that is ordered. Draws are random, so the seed is fixed
 * and the checks use bounds or repeats where the outcome may vary.
 */
#include "../world/hst_world_fixture.h"
#include "core/random.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_debug.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_item_balancer.h"
#include "text/font_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

// Remembers items by their own name and rejects those it is told to.
class NamingBalancer : public hst::HSTItemBalancer {
public:
    // Using the item's own name keeps the counts of different items apart. The base class gives
    // one key with hash -1 to an item, which would lump cake and tea together.
    num::HashedName GetBalanceKey(const hst::HSTItemInfo& item) const override { return item.Name; }
    int32_t GetItemRejectChance(const hst::HSTItemInfo& item, const std::vector<std::string>&, int32_t) override
    {
        // A chance of 100 refuses every draw of that item, and 0 lets it through, so the balancer
        // adds no randomness of its own to the order.
        return item.Name == num::HashedName(rejected) ? 100 : 0;
    }
    // Read anew at each draw, so a test can change it between two orders without building another
    // controller.
    std::string rejected;
};

// Gives the controller its balancer. The pointer is not kept here; tests reach the object through
// the controller instead.
class OrdersConfig : public hst::HSTConfig {
public:
    hst::HSTItemBalancer* CreateItemBalancer() override { return new NamingBalancer; }
};

// Holds the inputs and outputs of an order as members, so a test sees what the latest `Order` call
// left there.
class HSTControllerOrdersTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        // Has to come before the controller is built: `Balancer()` casts without a check and
        // relies on the balancer having come from this config.
        hst::HSTConfig::SetInstance(&config);
        WriteData(hst::HSTItemData::kFile, R"(Items = {
  { Name = "cake" }, { Name = "tea" }, { Name = "late" },
  { Name = "comb", ProvideOnOrder = "towel" }, { Name = "brush", ProvideOnOrder = "towel" },
  { Name = "towel" }, { Name = "towel_big" },
})");
        // The number in brackets is the first stage index at which the entry is open: at index 0
        // "bar" offers cake, at 1 also tea, at 5 also late. "ghost" has no row among the items on
        // purpose. "hooks" holds nothing but items that provide a towel, while "sink" also has
        // cake to fill up with.
        WriteData(hst::HSTServicePropOrderData::kFile, R"(ServicePropOrders = {
  { Name = "bar", Items = "cake[0],tea[1],late[5],ghost[0]" },
  { Name = "sink", Items = "comb[0],brush[0],cake[0]" },
  { Name = "hooks", Items = "comb[0],brush[0]" },
  { Name = "future", Items = "late[5]" },
})");
        // The stages share index 1, so the same entries are open on each of them, and a difference
        // in the result comes from the item limit or the frequency modifiers.
        WriteData(hst::HSTStageData::kFile, R"(Stages = {
  { Name = "one", Index = 1, MaxItemsPerOrder = 2 },
  { Name = "roomy", Index = 1, MaxItemsPerOrder = 6 },
  { Name = "none", Index = 1, MaxItemsPerOrder = 0 },
  { Name = "rare", Index = 1, MaxItemsPerOrder = 6, OrderFrequencyModifier = "cake[0],tea[1.0]" },
})");
        hst::HSTItemData::Instance().Load();
        hst::HSTServicePropOrderData::Instance().Load();
        hst::HSTStageData::Instance().Load();
        level = std::make_unique<hst::HSTLevel>();
        level->SetController(new hst::HSTController(level.get()));
        // Makes the draws the same on each run, so a check that depends on luck cannot pass one
        // time and fail the next.
        num::SeedRand15(21);
        // Drops what the setup logged, so that checks for a message, or for its absence, see the
        // test's own orders.
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        // The level goes first, while the config its controller was built with is still installed.
        // The config is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        level.reset();
        hst::HSTConfig::SetInstance(nullptr);
        HSTWorldTest::TearDown();
    }
    void UseStage(const std::string& name) { level->SetStage(hst::HSTStageData::Instance().Find(name)); }
    // With the default index of -1 the order uses the index of the level's stage, here 1. An index
    // of 0 or more takes its place, which lets one stage serve for several points in the game.
    void Order(const std::string& prop, int32_t count, int32_t stageIndex = -1)
    {
        Controller().GetOrder(info, num::HashedName(prop), count, needs, provided, stageIndex);
    }
    // An order may hold the same item several times, so tests count names instead of looking for
    // one.
    static size_t Count(const std::vector<std::string>& names, const std::string& name)
    {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    // Valid as long as the controller was built while `OrdersConfig` was installed; a plain
    // balancer here would make the cast undefined.
    NamingBalancer& Balancer() { return static_cast<NamingBalancer&>(*Controller().GetItemBalancer()); }

    OrdersConfig config;
    hst::HSTCustomerGroupInfo info;
    // Starts with a leftover entry, so an order that appended to the list or left it alone would
    // show up in the size and emptiness checks.
    std::vector<std::string> needs{"old"};
    // Points at item records and owns none of them.
    std::vector<const hst::HSTItemInfo*> provided;
};

// A request for one item is widened to two or three and then held to the stage's limit: 1 gives
// exactly 2 on "one" and 2 or 3 on "roomy". Larger requests are taken as they are, so 4 stays 4 on
// "roomy" and 5 becomes 2 on "one". A request or a limit of 0 gives an empty order.
TEST_F(HSTControllerOrdersTest, TheCountFollowsTheRequestUpToTheStagesLimit)
{
    struct Case {
        const char* stage;
        int32_t requested;
        // Both bounds are inclusive; they differ just where the size itself is drawn.
        size_t least;
        size_t most;
    };
    const Case cases[] = {
        {"one", 1, 2, 2},   {"roomy", 1, 2, 3}, {"roomy", 4, 4, 4},
        {"one", 5, 2, 2},   {"none", 1, 0, 0},  {"none", 4, 0, 0},
        {"roomy", 0, 0, 0},
    };
    for (const Case& c : cases) {
        UseStage(c.stage);
        // Repeated because the size for a request of 1 is random, and one order would show one of
        // its two outcomes.
        for (int i = 0; i < 10; ++i) {
            Order("bar", c.requested);
            EXPECT_GE(needs.size(), c.least) << c.stage << " " << c.requested;
            EXPECT_LE(needs.size(), c.most) << c.stage << " " << c.requested;
        }
    }
    // An order cut short by refused draws could also stay under the upper bound, so this confirms
    // that the limits alone set the sizes.
    EXPECT_FALSE(Logged("draws")) << "none of these orders ran out of draws";
}

// Entries open from a later stage wait for it; an entry without an item record is logged.
TEST_F(HSTControllerOrdersTest, CandidatesAreTheEntriesOpenAtTheStage)
{
    UseStage("roomy");
    Order("bar", 6);
    EXPECT_EQ(Count(needs, "late"), 0u);
    // The two counts add up to the whole order, which also proves that "ghost" was never handed
    // out.
    EXPECT_EQ(needs.size(), Count(needs, "cake") + Count(needs, "tea"));
    EXPECT_TRUE(Logged("Invalid item ghost specified for ServiceProp bar"));
    // Index 5 replaces the stage's own index 1 and opens "late". Six even draws from three items
    // would miss it about nine times in a hundred, so this check leans on the fixed seed.
    Order("bar", 6, 5);
    EXPECT_GT(Count(needs, "late"), 0u);
    // Index 0 is a real index, unlike -1. It closes tea and late, and with ghost having no record,
    // cake fills all six places.
    Order("bar", 6, 0);
    EXPECT_EQ(needs, std::vector<std::string>(6, "cake"));
}

// The two causes give the same empty order but different messages: "nowhere" has no row in the
// table, while "future" has one whose single entry opens at 5, past the stage's 1.
TEST_F(HSTControllerOrdersTest, WithoutARecordOrACandidateTheOrderIsEmptyAndLogged)
{
    UseStage("roomy");
    Order("nowhere", 2);
    EXPECT_TRUE(needs.empty());
    EXPECT_TRUE(Logged("ServiceProp nowhere doesn't have a set of valid items for stage 1"));
    // Puts the leftover back, since the order before has emptied the list and an untouched list
    // would now pass as well.
    needs = {"old"};
    Order("future", 2);
    EXPECT_TRUE(needs.empty());
    EXPECT_TRUE(Logged("ServiceProp future has no item to order at stage 1"));
}

// However the draws fall, one order hands out one item at most, and only with the item that
// provides it.
TEST_F(HSTControllerOrdersTest, OneOrderHandsOutOneProvidedItemAtMost)
{
    UseStage("roomy");
    for (uint32_t seed = 0; seed < 40; ++seed) {
        // A new seed for each order makes the repeats differ from each other and lets the failure
        // message name the seed to replay.
        num::SeedRand15(seed);
        Order("sink", 4);
        // Comb and brush both provide the towel, so they are counted together: one of each would
        // be as wrong as two combs.
        const size_t providers = Count(needs, "comb") + Count(needs, "brush");
        EXPECT_LE(providers, 1u) << seed;
        // Holds in both directions: without a provider nothing is handed out, and with one exactly
        // one item is.
        ASSERT_EQ(provided.size(), providers) << seed;
        if (!provided.empty()) {
            EXPECT_EQ(provided.front()->Name.GetName(), "towel");
        }
    }
}

// What an order hands out follows the prop menu's choice through the pairs the menu says it
// affects; the choice of a prop by name alone does not change it.
TEST_F(HSTControllerOrdersTest, TheHandedOutItemFollowsThePropMenusChoice)
{
    std::string props = kWorldProps;
    // Inserting before the last brace keeps the new rows inside the props table. The two racks
    // share slot 5, which makes them the two choices of that slot.
    props.insert(props.rfind('}'), R"(  { Name = "rack_a", States = "on", Slot = 5 },
  { Name = "rack_b", States = "on", Slot = 5 },
)");
    WriteData(hst::HSTPropData::kFile, props);
    hst::HSTPropData::Instance().Load();
    // The pair reads as "towel" for the first choice and "towel_big" for the second, as the cases
    // below show.
    WriteData(hst::HSTPropMenuData::kFile, R"(PropMenu = {
  { Name = "racks", Slot = 5, AvailableFromIndex = 0, AvailableUntilIndex = 9, AffectsProvides = "towel[towel_big]" },
})");
    hst::HSTPropMenuData::Instance().Load();
    UseStage("roomy");
    struct Case {
        const char* what;
        int32_t slotChoice;  // 1 first, 2 second, 0 none
        bool choosePropByName;
        const char* handedOut;
    };
    const Case cases[] = {
        {"no choice", 0, false, "towel"},
        {"second rack", 2, false, "towel_big"},
        {"first rack", 1, false, "towel"},
        {"a prop choice by name only", 0, true, "towel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new controller for each case, so a choice made in one does not carry over into the
        // next.
        level->SetController(new hst::HSTController(level.get()));
        // The flag says whether the first prop of slot 5 is chosen; choice 2 therefore passes
        // false, and 0 skips the call.
        if (c.slotChoice) Controller().SelectPropMenuChoice(5, c.slotChoice == 1);
        // Names the very two items of the pair, yet the towel is still handed out, because no
        // choice was made for the slot.
        if (c.choosePropByName) Controller().SetPropChoice("towel", "towel_big");
        // Every entry of "hooks" provides the towel, so the first accepted draw hands one out and
        // the further ones are refused.
        Order("hooks", 1);
        ASSERT_EQ(provided.size(), 1u);
        EXPECT_EQ(provided.front()->Name.GetName(), c.handedOut);
    }
}

// Candidates that can only be rejected stop the draws at 100: the order stands as it got.
TEST_F(HSTControllerOrdersTest, AnOrderThatKeepsBeingRefusedEndsAfterOneHundredDraws)
{
    UseStage("roomy");
    // The first comb or brush is accepted. After it each candidate would hand out a second towel,
    // so the remaining draws are all refused and the order stays at one item.
    Order("hooks", 3);
    EXPECT_EQ(needs.size(), 1u);
    EXPECT_EQ(provided.size(), 1u);
    EXPECT_TRUE(Logged("ServiceProp hooks ordered 1 of 3 items in 100 draws"));

    // At index 0 cake is the one open entry of "bar", and refusing it leaves nothing that could
    // ever be accepted.
    Balancer().rejected = "cake";
    testsupport::LogCapture::Clear();
    Order("bar", 2, 0);
    EXPECT_TRUE(needs.empty());
    EXPECT_TRUE(Logged("ServiceProp bar ordered 0 of 2 items in 100 draws"));
}

// Two separate influences: the stage's modifiers thin out the draws of an item, and the balancer's
// reject chance can bar it altogether.
TEST_F(HSTControllerOrdersTest, FrequencyModifiersAndTheBalancerSteerThePicks)
{
    UseStage("rare");
    size_t cakes = 0, teas = 0;
    for (int i = 0; i < 20; ++i) {
        Order("bar", 6);
        cakes += Count(needs, "cake");
        teas += Count(needs, "tea");
    }
    // A modifier of 0 lets one draw in a hundred through; 1.0 lets every one through.
    EXPECT_EQ(cakes + teas, 120u);
    // At one draw in a hundred, about one cake is expected among 120 picks. Five leaves room for
    // luck and is still far below the 60 that even odds would give.
    EXPECT_LE(cakes, 5u);

    UseStage("roomy");
    // Forgets the 120 picks above, so the counts at the end come from one order of six.
    Balancer().Reset();
    Balancer().rejected = "tea";
    Order("bar", 6);
    EXPECT_EQ(needs, std::vector<std::string>(6, "cake"));
    // Every accepted item is remembered, under the balancer's key.
    EXPECT_EQ(Balancer().CountItemOccurrences(num::HashedName("cake").GetHash()), 6);
    EXPECT_EQ(Balancer().CountItemOccurrences(num::HashedName("tea").GetHash()), 0);
}

// ---- The balancer's memory ----

TEST_F(HSTControllerOrdersTest, BalancerRecordsExpireOnceMoreThanOneHundredSecondsHavePassed)
{
    // The plain base class, to show its own answers. Bar and cake are recorded at 0 s and sink at
    // 40 s. At 100 s all are still there, at 100.001 s just the sink is left, and the last tick
    // takes it to 160.001 s and out.
    hst::HSTItemBalancer balancer;
    const hst::HSTItemInfo* cake = hst::HSTItemData::Instance().Find("cake");
    ASSERT_NE(cake, nullptr);
    balancer.RecordOrderItem(*cake);
    balancer.RecordServicePropChoice(num::HashedName("bar"));
    balancer.Tick(40.0f);
    balancer.RecordServicePropChoice(num::HashedName("sink"));
    balancer.Tick(60.0f);
    EXPECT_EQ(balancer.GetItemMemory().size(), 1u) << "exactly 100 s is not past it";
    EXPECT_EQ(balancer.GetServicePropMemory().size(), 2u);
    balancer.Tick(0.001f);
    EXPECT_TRUE(balancer.GetItemMemory().empty());
    ASSERT_EQ(balancer.GetServicePropMemory().size(), 1u);
    EXPECT_EQ(balancer.GetServicePropMemory().front().name, "sink");
    // The framework's key is none, and its answers reject nothing.
    EXPECT_EQ(balancer.GetBalanceKey(*cake).GetHash(), -1);
    EXPECT_EQ(balancer.GetItemRejectChance(*cake, {"cake"}, 2), 0);
    EXPECT_EQ(balancer.GetServicePropRejectChance(num::HashedName("bar")), 0);
    balancer.Tick(100.0f);
    EXPECT_TRUE(balancer.GetServicePropMemory().empty());
}

// A prop name that contains "countermat" is cut to its first 13 characters before it is
// remembered, so blue and black both become "countermat_bl". The rule goes by length alone:
// "big_countermat" loses its last letter, while the longer "counter_blue_long" is kept because it
// lacks the word.
TEST_F(HSTControllerOrdersTest, CounterMatVariantsAreRememberedAsOne)
{
    struct Case {
        const char* prop;
        const char* remembered;
    };
    const Case cases[] = {
        {"countermat_blue", "countermat_bl"},
        {"countermat_black", "countermat_bl"},
        {"big_countermat", "big_counterma"},
        // Thirteen characters or fewer stay whole.
        {"countermat_x", "countermat_x"},
        {"counter_blue_long", "counter_blue_long"},
    };
    hst::HSTItemBalancer balancer;
    for (const Case& c : cases) {
        balancer.RecordServicePropChoice(num::HashedName(c.prop));
        const hst::BalancerKeyRecord& record = balancer.GetServicePropMemory().back();
        EXPECT_EQ(record.name, c.remembered) << c.prop;
        EXPECT_EQ(record.hash, num::HashedName(c.remembered).GetHash()) << c.prop;
    }
    // Variants still make one record per choice; what they share is the key, by which they are
    // counted together.
    EXPECT_EQ(balancer.GetServicePropMemory()[0].hash, balancer.GetServicePropMemory()[1].hash);
    // Clears the memory at once, without waiting for the records to expire.
    balancer.Reset();
    EXPECT_TRUE(balancer.GetServicePropMemory().empty());
}

// The overlay prints one "name<TAB>count" line per key: items, then the game's third memory,
// then service props, each memory in ascending hash order, 0.03 apart from (0.9, 0.62).
TEST_F(HSTControllerOrdersTest, TheOverlayCountsEachMemoryByKeyWhileDebugOutputIsOn)
{
    // Derived so that it can fill the third memory, which none of the record calls used here
    // writes to.
    struct ExtraBalancer : NamingBalancer {
        void Remember(const std::string& name)
        {
            extra_.push_back({math::Counter(kMemorySeconds), num::HashedName(name).GetHash(), name});
        }
    };
    ExtraBalancer balancer;
    for (const char* item : {"cake", "tea", "cake"}) balancer.RecordOrderItem(*hst::HSTItemData::Instance().Find(item));
    balancer.Remember("mood");
    // "countermat_red" and "countermat_redder" are both cut to "countermat_re" and give one line
    // with a count of 2.
    for (const char* prop : {"countermat_red", "countermat_redder", "sink"}) {
        balancer.RecordServicePropChoice(num::HashedName(prop));
    }
    // Lines of one memory, lowest hash first.
    const auto byHash = [](std::vector<std::string> lines) {
        // Works out the order from the hashes of the names before the tab, so the test does not
        // depend on which name happens to hash lower.
        std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return num::HashedName(a.substr(0, a.find('\t'))).GetHash() <
                   num::HashedName(b.substr(0, b.find('\t'))).GetHash();
        });
        return lines;
    };
    std::vector<std::string> want = byHash({"cake\t2", "tea\t1"});
    want.push_back("mood\t1");
    for (const std::string& line : byHash({"countermat_re\t2", "sink\t1"})) want.push_back(line);

    FontManager& fonts = FontManager::GetInstance();
    // The font queue is shared and may already hold text. The helper notes its length, runs the
    // drawing and returns a copy of what was added after it.
    const auto printed = [&](auto draw) {
        const size_t before = fonts.GetQueue().size();
        draw();
        return std::vector<FontManager::QueuedText>(fonts.GetQueue().begin() + static_cast<std::ptrdiff_t>(before),
                                                    fonts.GetQueue().end());
    };
    hst::GetDebugFlags()[hst::DISPLAY_DEBUG_OUTPUT] = 0;
    EXPECT_TRUE(printed([&] { balancer.DrawDebugOverlay(); }).empty());
    hst::GetDebugFlags()[hst::DISPLAY_DEBUG_OUTPUT] = 1;
    const std::vector<FontManager::QueuedText> lines = printed([&] { balancer.DrawDebugOverlay(); });
    // The flag is global, so it is set back before the first ASSERT, which would leave the test
    // early and let the flag stay on.
    hst::GetDebugFlags()[hst::DISPLAY_DEBUG_OUTPUT] = 0;
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, want[i]) << i;
        // Positions are compared only when there is no default font. The fifth line is then
        // expected at 0.62 + 4 * 0.03 = 0.74.
        if (!fonts.GetDefaultFont()) {
            EXPECT_FLOAT_EQ(lines[i].position.x, 0.9f);
            EXPECT_NEAR(lines[i].position.y, 0.62f + 0.03f * static_cast<float>(i), 1e-5f) << i;
        }
    }

    // The controller draws its own balancer's overlay.
    Balancer().RecordServicePropChoice(num::HashedName("sink"));
    hst::GetDebugFlags()[hst::DISPLAY_DEBUG_OUTPUT] = 1;
    const std::vector<FontManager::QueuedText> own = printed([&] { Controller().DebugRender({}, 1.0f); });
    hst::GetDebugFlags()[hst::DISPLAY_DEBUG_OUTPUT] = 0;
    // One line and not six: the five keys of the local balancer are not shown, since each balancer
    // draws its own memory.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].text, "sink\t1");
}


// A combination whose components were replaced is ordered as the combination of the new
// components; without one the order keeps its name and says why.
TEST_F(HSTControllerOrdersTest, ReplacedComponentsTurnACombinationIntoItsMatch)
{
    WriteData(hst::HSTItemData::kFile, R"(Items = {
  { Name = "soap" }, { Name = "soap_plus" }, { Name = "oil" }, { Name = "oil_plus" },
  { Name = "care", AutoForm = "soap,oil" }, { Name = "care_plus", AutoForm = "soap_plus,oil_plus" },
  { Name = "tint" }, { Name = "tint_x" }, { Name = "dye", AutoForm = "tint,oil" },
  { Name = "loop", AutoForm = "loop,soap" }, { Name = "loop_plus", AutoForm = "loop,soap_plus" },
  { Name = "gel" }, { Name = "wax" }, { Name = "style", AutoForm = "gel,wax" }, { Name = "style_too", AutoForm = "gel,wax" },
})");
    hst::HSTItemData::Instance().Load();
    hst::HSTController& controller = Controller();
    // Nothing has been replaced yet, so the components lead back to the combination itself, and a
    // name without a record comes back unchanged.
    EXPECT_EQ(controller.GetReplacementOrderItem("care"), "care");
    EXPECT_EQ(controller.GetReplacementOrderItem("nothing"), "nothing");
    // Of two items with the same components the inventory makes only one: orders for either
    // ask for that one.
    const hst::HSTItemInfo* made = controller.FindAutoFormItem(hst::HSTItemData::Instance().Find("style")->AutoForm);
    // The test takes whichever of the two styles the lookup returns, so it does not depend on the
    // order in which the table is searched.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(controller.GetReplacementOrderItem("style"), made->Name.GetName());
    EXPECT_EQ(controller.GetReplacementOrderItem("style_too"), made->Name.GetName());
    EXPECT_FALSE(testsupport::LogCapture::Contains("New combo"));
    controller.SetItemReplacement("soap", "soap_plus");
    EXPECT_EQ(controller.GetReplacementOrderItem("soap"), "soap_plus");
    // One component replaced: no combination of soap_plus and oil, so care stays.
    EXPECT_EQ(controller.GetReplacementOrderItem("care"), "care");
    EXPECT_TRUE(testsupport::LogCapture::Contains("New combo: soap_plus, oil"));
    controller.SetItemReplacement("oil", "oil_plus");
    // Now both components are replaced, and soap_plus with oil_plus is what care_plus is made of.
    EXPECT_EQ(controller.GetReplacementOrderItem("care"), "care_plus");
    // The order for care has already logged a "New combo" line, so the log is cleared to tie the
    // next messages to dye.
    testsupport::LogCapture::Clear();
    EXPECT_EQ(controller.GetReplacementOrderItem("dye"), "dye");
    EXPECT_TRUE(testsupport::LogCapture::Contains("Autoform items have been replaced by prop menu; but no new autoform "
                                                  "is available with the new selected props. The order is not "
                                                  "fulfillable!"));
    EXPECT_TRUE(testsupport::LogCapture::Contains("New combo: tint, oil_plus"));
    // A combination that lists itself stands for itself there instead of recursing for good.
    EXPECT_EQ(controller.GetReplacementOrderItem("loop"), "loop_plus");
    // A combination of its own in the table is taken as it stands.
    controller.SetItemReplacement("care", "dye");
    // The direct entry wins over the match by components, which gave care_plus a moment ago. Dye
    // is not taken apart in turn, although its oil is replaced too.
    EXPECT_EQ(controller.GetReplacementOrderItem("care"), "dye");
}

} // namespace
} // namespace hsttest
