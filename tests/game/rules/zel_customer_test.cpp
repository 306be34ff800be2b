// The salon's customer groups and controller on a small script world: orders of services by
// stage, item-sequence tokens, serving from the inventory, patience hearts, the waiting-spot
// road, pickup items kept in the inventory, and the item balancer's weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "core/random.h"
#include "gameflow/screens/achievements.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_customer.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "hst/world/hst_customer_fixture.h"
#include "hst/level/hst_event_manager.h"
#include "hst/level/hst_prop_logic.h"

#include "support/test_support.h"
#include "zel_customer_fixture.h"

namespace {

using namespace zeltest;

// Main stages and -1 come back unchanged, while a stage from 61 on is translated to the main stage
// whose order settings it borrows, for example 61 to 3, 64 to 13 and 90 to 99.
TEST(ZELControllerStages, ChallengeStagesOrderAsMainStages)
{
    const std::map<int32_t, int32_t> cases = {{1, 1},   {60, 60}, {61, 3},  {62, 6},  {63, 9},
                                              {64, 13}, {66, 19}, {67, 23}, {90, 99}, {-1, -1}};
    // Streaming the stage into the expectation names the failing entry, and the loop still checks
    // the remaining ones.
    for (const auto& [stage, mapped] : cases) EXPECT_EQ(ZELController::MapOrderStage(stage), mapped) << stage;
}

TEST_F(ZELCustomerTest, ServicesAreDrawnByStageAndItemsAreLeftToTheFramework)
{
    hst::HSTCustomerGroupInfo info;
    std::vector<std::string> needs;
    std::vector<const hst::HSTItemInfo*> provided;
    std::set<std::string> drawn;
    // Each draw depends on the random seed, so twenty fixed seeds give both services a chance to
    // appear while the run stays repeatable. The set collapses repeats.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        num::SeedRand15(seed);
        controller->GetOrder(info, num::HashedName("table"), 1, needs, provided, 2);
        // Stops the test before front() is called on an empty vector. The same vector is passed in
        // each round, so a size of one also shows that GetOrder replaces the earlier contents
        // instead of appending.
        ASSERT_EQ(needs.size(), 1u);
        drawn.insert(needs.front());
    }
    // Equality checks both directions: each service was drawn at least once and nothing else ever
    // was. The "s:" prefix tells a service from a plain item such as the "tea" of the counter
    // below.
    EXPECT_EQ(drawn, (std::set<std::string>{"s:wash", "s:pick"}));
    EXPECT_TRUE(Logged("Invalid service missing specified for ServiceProp table")) << Log();

    // Stage 1 leaves only the wash; a challenge stage maps first (61 -> 3).
    controller->GetOrder(info, num::HashedName("table"), 1, needs, provided, 1);
    EXPECT_EQ(needs, (std::vector<std::string>{"s:wash"}));

    // Emptied so that the messages expected below can only come from the calls that follow.
    testsupport::LogCapture::Clear();
    // Stage 64 orders as stage 13, where the wash is valid. Stage 61 orders as stage 3, which
    // leaves this prop without a service, and the message names the mapped stage 3, not 61.
    controller->GetOrder(info, num::HashedName("late"), 1, needs, provided, 64);
    EXPECT_EQ(needs, std::vector<std::string>{"s:wash"});
    controller->GetOrder(info, num::HashedName("late"), 1, needs, provided, 61);
    EXPECT_TRUE(needs.empty());
    EXPECT_TRUE(Logged("ServiceProp late doesn't have a set of valid services for stage 3")) << Log();

    // A prop whose order data holds both services and items yields no order at all, rather than
    // one of the two kinds.
    controller->GetOrder(info, num::HashedName("mixed"), 1, needs, provided, 1);
    EXPECT_TRUE(needs.empty());
    EXPECT_TRUE(Logged("ServiceProp mixed mixes services and items for order info")) << Log();

    controller->GetOrder(info, num::HashedName("counter"), 1, needs, provided, 1);
    EXPECT_EQ(needs, std::vector<std::string>{"tea"});
}

TEST_F(ZELCustomerTest, AServiceIsWorkedThroughOneItemAtATime)
{
    // Created without needs, so everything in the order below comes from the service.
    ZELTestGroup* group = NewGroup({});
    ASSERT_TRUE(group->GetNewOrder("wash"));
    EXPECT_EQ(group->GetNeeds(), std::vector<std::string>{"cake"});
    EXPECT_EQ(group->GetSequenceStep(), 0);
    EXPECT_EQ(group->GetServicePropName(), num::HashedName("table"));
    ASSERT_TRUE(group->AdvanceItemSequence());
    EXPECT_EQ(group->GetNeeds(), std::vector<std::string>{"bread"});
    // Past the last token the last one is drawn again.
    ASSERT_TRUE(group->AdvanceItemSequence());
    // The sequence step stops at 1, the last token, but the draw still happens. That is why the
    // oven is counted twice below although the step did not move.
    EXPECT_EQ(group->GetNeeds(), std::vector<std::string>{"bread"});
    EXPECT_EQ(group->GetSequenceStep(), 1);
    // Three items were drawn, yet the history holds one entry: it grows per service, not per item.
    ASSERT_EQ(group->GetServiceHistory().size(), 1u);
    EXPECT_EQ(group->GetServiceHistory()[0].GetName(), "wash");
    // Each drawn item used its granting prop once: the table's cake, then the oven's bread twice.
    EXPECT_EQ(Level().GetPropUses().at(table), 1);
    EXPECT_EQ(Level().GetPropUses().at(oven), 2);
}

TEST_F(ZELCustomerTest, ServicesThatCannotBuildAnOrderFailTheDraw)
{
    ZELTestGroup* group = NewGroup({});
    // Without a current service there is no sequence to move along, so the call reports failure
    // and does not crash.
    EXPECT_FALSE(group->AdvanceItemSequence());
    EXPECT_FALSE(group->GetNewOrder("nonesuch"));
    EXPECT_TRUE(Logged("[MSG_BADDATA]")) << Log();
    EXPECT_TRUE(Logged("Unknown service nonesuch")) << Log();
    testsupport::LogCapture::Clear();
    // Unlike the unknown name above, this service is found but has no items to draw. The failed
    // draw leaves no current service behind, which is why advancing afterwards fails again.
    EXPECT_FALSE(group->GetNewOrder("hollow"));
    EXPECT_TRUE(Logged("Service hollow has no ItemSequence")) << Log();
    EXPECT_EQ(group->GetCurrentService(), nullptr);
    EXPECT_FALSE(group->AdvanceItemSequence());
}

TEST_F(ZELCustomerTest, OneOfOffersTheItemsThePropsCanGive)
{
    ZELTestGroup* group = NewGroup({});
    // Builds a token whose name selects the random choice and whose value lists the candidates.
    auto token = [](const char* value) { return num::NamedValue{num::HashedName("one_of"), value}; };
    // Blanks separate the candidates as commas do: the same seed picks the same item.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        // Seeding again before each of the two parses makes both draw from the same random
        // sequence, so a difference could only come from how the list was split.
        num::SeedRand15(seed);
        const std::string blanks = group->ParseItemSequenceToken(token("cake bread"));
        num::SeedRand15(seed);
        const std::string commas = group->ParseItemSequenceToken(token("cake,bread"));
        EXPECT_EQ(blanks, commas) << seed;
        EXPECT_TRUE(blanks == "cake" || blanks == "bread") << blanks;
    }
    // The combination needs every component granted: the tea comes once the teapot stands.
    EXPECT_EQ(group->ParseItemSequenceToken(token("combo ghost")), "");
    EXPECT_TRUE(Logged("ItemSequence for service is broken? : one_of[combo ghost] or the items are all unavailable."))
        << Log();
    AddProp("teapot", 16, 10);
    // No seed is needed here: "ghost" still cannot be granted, which leaves "combo" as the one
    // possible result.
    EXPECT_EQ(group->ParseItemSequenceToken(token("combo ghost")), "combo");
    // A plain name goes through the item replacements.
    controller->SetItemReplacement("cake", "tea");
    // A token with any name other than the choice keyword, as here, is read as the item itself.
    // The replacement set above turns cake into tea.
    EXPECT_EQ(group->ParseItemSequenceToken(num::NamedValue{num::HashedName("cake"), ""}), "tea");
}

TEST_F(ZELCustomerTest, TwoItemsInOneClickAreAFullOrderAtOnce)
{
    ZELTestGroup* group = NewGroup({"cake", "bread"});
    // Held in the opposite order to the needs, so the match must not depend on the sequence in
    // which the items were picked up.
    ASSERT_TRUE(Hold("bread"));
    ASSERT_TRUE(Hold("cake"));
    EXPECT_TRUE(group->OnService(cust));
    EXPECT_TRUE(group->GetNeeds().empty());
    EXPECT_EQ(controller->fullOrders, 1);
    EXPECT_EQ(controller->delivered, 1);
    // The value of the order can still be read after delivery has emptied the needs.
    EXPECT_EQ(group->GetOrderValue(), 15);
    EXPECT_EQ(g_LastServedGroup.group, group);
    EXPECT_EQ(controller->CountInventoryItems(), 0);
}

TEST_F(ZELCustomerTest, AHeldItemServesOneEntryOfItsNameAndAPropsItemServesThemAll)
{
    // From the inventory each held item goes to one entry: two of the same want two.
    ZELTestGroup* group = NewGroup({"bread", "cake", "bread"});
    ASSERT_TRUE(Hold("bread"));
    EXPECT_TRUE(group->OnService(cust));
    // What remains is bread then cake, not cake then bread, so serving does not simply erase the
    // first bread and close the gap.
    EXPECT_EQ(group->GetNeeds(), (std::vector<std::string>{"bread", "cake"}));
    EXPECT_EQ(controller->CountInventoryItems(), 0);
    ASSERT_TRUE(Hold("bread"));
    ASSERT_TRUE(Hold("bread"));
    // Three items are held for the two open entries, bread and cake. One click serves both entries
    // and leaves one bread in the inventory.
    ASSERT_TRUE(Hold("cake"));
    EXPECT_TRUE(group->OnService(cust));
    EXPECT_TRUE(group->GetNeeds().empty());
    EXPECT_EQ(controller->CountInventoryItems(), 1) << "the second held bread had no entry left";
    EXPECT_EQ(controller->fullOrders, 0) << "the first bread came in an earlier click";
    EXPECT_EQ(controller->delivered, 1);

    // A prop hands its item to every entry of that name at once.
    ZELTestGroup* other = NewGroup({"tea", "bread", "tea"});
    EXPECT_TRUE(other->ProvideItemToCustomer(num::HashedName("tea")));
    EXPECT_EQ(other->GetNeeds(), (std::vector<std::string>{"bread"}));
    // The first call already took both tea entries, so a second tea finds no match and is refused.
    EXPECT_FALSE(other->ProvideItemToCustomer(num::HashedName("tea")));
}

// Writes down the keywords the game sets.
class KeywordAchievements : public gameflow::Achievements {
public:
    // Names are appended and never merged, so a keyword set twice shows up as a count of two. The
    // value is ignored.
    void OnKeywordSet(const std::string& name, int32_t) override { keywords.push_back(name); }
    std::vector<std::string> keywords;
};

// An application that only holds the achievements.
class AchievementsApp : public GameApp {
public:
    explicit AchievementsApp(const std::string& logPath) : GameApp(nullptr, 0, logPath)
    {
        // Fills the achievements slot inherited from the application with the recorder. Keywords()
        // depends on exactly this type being here.
        achievements_ = std::make_unique<KeywordAchievements>();
    }
    // The empty overrides keep fonts, input, console, game start and archives out of a test that
    // needs only the achievements.
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "customer_test.rms"; }
    void MountArchives() override {}
    // The cast is unchecked. It holds because the constructor stored a KeywordAchievements, so the
    // two must change together.
    KeywordAchievements& Keywords() { return static_cast<KeywordAchievements&>(*achievements_); }
};

TEST_F(ZELCustomerTest, ThreeStarsAreCountedFromExactlyTheGoalAndNeverOnAChallenge)
{
    // Declared before the application so that it is destroyed after it: the log file's folder must
    // outlive its writer.
    testsupport::TempDir logs;
    AchievementsApp application(logs.File("app.log"));
    // A copy, so that changing the logic leaves the shared stage table as it was for the other
    // tests.
    hst::HSTStageInfo challenge = *hst::HSTStageData::Instance().Find(std::string("script_stage"));
    challenge.Logic = "challenge";
    const struct {
        const char* label;
        int32_t score;
        bool challenge;
        bool threeStars;
    } rows[] = {
        {"at the goal", 300, false, true},
        {"above it", 301, false, true},
        {"one point below", 299, false, false},
        {"at the goal of a challenge", 300, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Nothing in the loop switches back to the normal stage, so the challenge row has to stay
        // last.
        if (row.challenge) level->SetStage(&challenge);
        // Runs after the stage is chosen, because whether the level counts as a challenge is read
        // from the stage's logic.
        level->ApplyStageLogic();
        ASSERT_EQ(level->IsChallenge(), row.challenge);
        level->SetStarGoal(1, 100);
        level->SetStarGoal(2, 200);
        level->SetStarGoal(3, 300);
        ASSERT_EQ(level->GetStarGoal(3), 300);
        // AddScore takes a difference, so this lands on the row's score whatever the previous row
        // left. Going from 301 to 299, for example, adds -2.
        controller->AddScore(row.score - controller->GetScore());
        // Drops what the previous row and the score change recorded, leaving only the keywords set
        // by the award itself.
        application.Keywords().keywords.clear();
        controller->AwardStarCash(true);
        const std::vector<std::string>& set = application.Keywords().keywords;
        // The exact count catches a keyword that is set twice as well as one that is missing.
        EXPECT_EQ(std::count(set.begin(), set.end(), "end_level_3_stars"), row.threeStars ? 1 : 0);
    }
    // The level was given a pointer to the local copy, so the table's own stage is put back before
    // that copy goes out of scope.
    level->SetStage(hst::HSTStageData::Instance().Find(std::string("script_stage")));
}

TEST_F(ZELCustomerTest, TheLastServedGroupIsClearedOnceThePlayerHasDoneServing)
{
    hst::HSTActor* player = Spawn("Player");
    ASSERT_NE(player, nullptr);
    // Keeps the player busy, and the tick below starts the action. Without it the clearing
    // callback could run at once and the mark could not be observed.
    player->AddActions("t_record[serving]", nullptr, false, "test");
    level->Tick(0.01f);
    ZELTestGroup* group = NewGroup({"cake"});
    ASSERT_TRUE(Hold("cake"));
    ASSERT_TRUE(group->OnService(cust));
    EXPECT_EQ(g_LastServedGroup.group, group);
    // The callback waits behind the player's current action.
    level->Tick(0.01f);
    EXPECT_EQ(g_LastServedGroup.group, group);
    // Ends the blocking action so that the queued callback gets its turn. The few short ticks give
    // the queue time to move on.
    player->GetCurrentAction()->MarkInterrupted();
    for (int i = 0; i < 3; ++i) level->Tick(0.01f);
    EXPECT_EQ(g_LastServedGroup.group, nullptr);

    // A group that goes takes its mark with it.
    ZELTestGroup* other = NewGroup({"bread"});
    // Set by hand, so the check covers only the removal of the group by Reset, without a service
    // and its callback.
    g_LastServedGroup.group = other;
    controller->Reset();
    EXPECT_EQ(g_LastServedGroup.group, nullptr);
}

TEST_F(ZELCustomerTest, TwoItemsInTwoClicksAreNot)
{
    ZELTestGroup* group = NewGroup({"cake", "bread"});
    ASSERT_TRUE(Hold("cake"));
    EXPECT_TRUE(group->OnService(cust));
    // A partly served order does not count as delivered; that happens when the last need goes.
    EXPECT_EQ(controller->delivered, 0);
    ASSERT_TRUE(Hold("bread"));
    EXPECT_TRUE(group->OnService(cust));
    EXPECT_EQ(controller->fullOrders, 0);
    EXPECT_EQ(controller->delivered, 1);
}

TEST_F(ZELCustomerTest, APropHandsOneItemOfTheOrder)
{
    ZELTestGroup* group = NewGroup({"cake", "bread"});
    // An item that nobody ordered is refused, and the next check shows that the needs were left
    // untouched by it.
    EXPECT_FALSE(group->ProvideItemToCustomer(num::HashedName("tea")));
    EXPECT_TRUE(group->ProvideItemToCustomer(num::HashedName("bread")));
    EXPECT_EQ(group->GetNeeds(), std::vector<std::string>{"cake"});
    // One item of an unfinished order is already enough to mark the group as last served.
    EXPECT_EQ(g_LastServedGroup.group, group);
    EXPECT_TRUE(group->ProvideItemToCustomer(num::HashedName("cake")));
    EXPECT_TRUE(group->GetNeeds().empty());
    // Whole at the end, but never handed over at once.
    EXPECT_EQ(controller->delivered, 1);
    EXPECT_EQ(controller->fullOrders, 0);
}

TEST_F(ZELCustomerTest, NothingMatchingShrugsUnlessTheOrderIsTheHairWash)
{
    ZELTestGroup* group = NewGroup({"cake"});
    ASSERT_TRUE(Hold("bread"));
    EXPECT_FALSE(group->OnService(cust));
    EXPECT_EQ(Queued(cust), "play_anim:frontface_shrug");
    EXPECT_EQ(g_LastServedGroup.group, nullptr);

    // At the client, before whatever the player queued after the visit.
    cust->ClearActionQueue();
    cust->AddActions("t_record[visit]", nullptr, false, "test");
    // Runs one frame so that the visit is under way before "till" is queued. The shrug then has to
    // slip in between the two instead of going to the end.
    Step(hsttest::kScriptFrame);
    cust->AddActions("t_record[till]", nullptr, false, "test");
    EXPECT_FALSE(group->OnService(cust));
    EXPECT_EQ(Queued(cust), "t_record:visit play_anim:frontface_shrug t_record:till");

    group->GetNeeds() = {"env1_wash_hair"};
    // The wash succeeds although the held bread does not match it, and the bread is not used up:
    // the inventory still counts one item.
    EXPECT_TRUE(group->OnService(cust));
    EXPECT_EQ(g_LastServedGroup.group, group);
    EXPECT_EQ(controller->CountInventoryItems(), 1);
}

TEST_F(ZELCustomerTest, AnItemFromATakenPickupStaysInTheInventory)
{
    hst::HSTProp* shelf = AddProp("shelf", 18, 10);
    // Marks the shelf as taken, the condition under which its item outlives being served.
    shelf->SetState("prop_taken", true);
    ZELTestGroup* group = NewGroup({"towel", "cake"});
    ASSERT_TRUE(Hold("towel"));
    EXPECT_TRUE(group->OnService(cust));
    EXPECT_EQ(group->GetNeeds(), std::vector<std::string>{"cake"});
    EXPECT_EQ(controller->CountInventoryItems(), 1);
    // Thrown away it stays; handed to a prop it goes.
    EXPECT_FALSE(controller->RemoveInventoryItem(0, nullptr));
    EXPECT_FALSE(controller->RemoveInventoryItemByName("TOWEL", nullptr));
    EXPECT_TRUE(controller->RemoveInventoryItemByName("towel", table));
    EXPECT_EQ(controller->CountInventoryItems(), 0);
}

TEST_F(ZELCustomerTest, HeartsCalmTheMembersOnlyWhenLeavingTheLowBand)
{
    struct Case {
        int32_t from, to;
        const char* state;  // the members' mood afterwards, from "agitated"
        bool sound;
    };
    // From agitated, 3 to 2 and 5 to 4 change nothing, 2 to 1 clears the mood, and 1 to 0 makes
    // the members angry with one sound.
    const Case cases[] = {
        {3, 2, "agitated", false}, {2, 1, "", false}, {1, 0, "angry", true}, {5, 4, "agitated", false}};
    for (const Case& c : cases) {
        // A new group for each case starts with an empty sound list, so a sound from an earlier
        // case cannot count here.
        ZELTestGroup* group = NewGroup({"cake"});
        cust->SetState("agitated");
        group->OnPatienceHeartsChanged(c.from, c.to);
        EXPECT_EQ(cust->GetState().GetName(), c.state) << c.from << " -> " << c.to;
        EXPECT_EQ(group->sounds == std::vector<std::string>{"customer_becomes_angry"}, c.sound) << c.from;
    }
}

TEST_F(ZELCustomerTest, PatienceRunsByTheDrainFactorAndStandsWhilePaused)
{
    // Makes the waiting action available by name, so that it can be queued on the customer like
    // any scripted action.
    hst::HSTAction::Register("t_waiting", [](hst::HSTActor* a) -> hst::HSTAction* { return new ZELWaitingAction(a); });
    ZELTestGroup* group = NewGroup({"cake"});
    SetLeft(*group, 0.5f);
    cust->AddActions("t_waiting[w]", nullptr, false, "test");
    // The queued action has to become current first, since patience is only expected to run while
    // the group is waiting.
    level->Tick(0.01f);
    ASSERT_TRUE(group->IsWaiting());
    g_PatienceDrainFactor = 2.0f;
    group->Tick(0.25f);
    // A quarter second at factor 2 takes off 0.5, which brings the remaining patience from 5.0 to
    // 4.5.
    EXPECT_FLOAT_EQ(group->GetPatience().remaining, 4.5f);

    Level().PausePatience(5.0f);
    EXPECT_TRUE(Logged("Patience paused for 5.000000 sec.")) << Log();
    // The waiting action is still there, but during the pause the group reports that it is not
    // waiting. The tick below therefore leaves the 4.5 unchanged.
    EXPECT_FALSE(group->IsWaiting());
    group->Tick(0.25f);
    EXPECT_FLOAT_EQ(group->GetPatience().remaining, 4.5f);
}

TEST_F(ZELCustomerTest, WithNoFreeStationTheGroupTakesAWaitingSpot)
{
    // The window's one seat is too few for a couple, the corner is taken.
    TablesOf(corner)->inUse = true;
    hst::HSTProp* bench = AddProp("bench", 40, 10, "bench");
    hst::HSTProp* benchSeat1 = AddProp("seat_up", 41, 10, "bench");
    hst::HSTProp* benchSeat2 = AddProp("seat_up", 42, 10, "bench");
    controller->BuildTableGroups(*level);
    // Marked again after the groups were rebuilt, so the corner counts as taken whether or not the
    // rebuild kept the flag.
    TablesOf(corner)->inUse = true;
    controller->AddTableGroup(num::HashedName("bench"), bench);
    // Two seats are needed, because a couple only fits a spot that can hold both members.
    controller->AddSeatToTableGroup(num::HashedName("bench"), benchSeat1);
    controller->AddSeatToTableGroup(num::HashedName("bench"), benchSeat2);
    testsupport::LogCapture::Clear();

    auto* group = new ZELTestGroup(level.get());
    controller->AddCustomerGroup(group);
    ASSERT_TRUE(group->Init("couple", "table")) << Log();
    EXPECT_TRUE(group->IsAtWaitingSpot());
    // The place where the group sits and the prop its order belongs to are separate: here the
    // bench, and below the table.
    EXPECT_EQ(group->GetServiceProp(), num::HashedName("bench"));
    EXPECT_EQ(group->GetLogic(), hst::HSTCustomerLogicData::Instance().Find("waitlogic"));
    // The order is the table's service (the bench orders nothing of its own).
    EXPECT_EQ(group->GetNeeds(), std::vector<std::string>{"cake"});
    EXPECT_EQ(group->GetServicePropName(), num::HashedName("table"));

    // The bench is taken now: the next couple has nowhere to go, and says nothing of it.
    testsupport::LogCapture::Clear();
    auto* second = new ZELTestGroup(level.get());
    controller->AddCustomerGroup(second);
    EXPECT_FALSE(second->Init("couple", "table"));
    // Having no free place is an ordinary outcome of play, so it must not be logged as bad data.
    EXPECT_FALSE(Logged("[MSG_BADDATA]")) << Log();
}

TEST_F(ZELCustomerTest, AServiceBringsItsOwnLogic)
{
    auto* group = new ZELTestGroup(level.get());
    controller->AddCustomerGroup(group);
    num::SeedRand15(3);
    ASSERT_TRUE(group->Init("solo", "table")) << Log();
    ASSERT_NE(group->GetCurrentService(), nullptr);
    EXPECT_FALSE(group->IsAtWaitingSpot());
    // The expected logic is looked up through the group's own new logic name, so the check holds
    // for whichever service the seed draws.
    EXPECT_EQ(group->GetLogic(), hst::HSTCustomerLogicData::Instance().Find(group->GetNewLogic()));
    EXPECT_EQ(controller->GetGroupsEntered(), 1);

    // A station whose only service has no items: no order, and the group goes.
    auto* empty = new ZELTestGroup(level.get());
    controller->AddCustomerGroup(empty);
    EXPECT_FALSE(empty->Init("solo", "booth"));
    EXPECT_TRUE(Logged("Service hollow has no ItemSequence")) << Log();
}

// Gives the tests direct access to the balancer's memory, so they can build up a history without
// playing through orders.
class ZELTestBalancer : public ZELItemBalancer {
public:
    // The lookup result is dereferenced unchecked, so the name must exist in the item table.
    void Remember(const char* item) { RecordOrderItem(*hst::HSTItemData::Instance().Find(item)); }
    // Adds a record straight to the recent list with a full memory timer, so it has not started to
    // fade when the weight is read.
    void RememberRecent(const char* name)
    {
        hst::BalancerKeyRecord record;
        record.timer = math::Counter(kMemorySeconds);
        record.hash = num::HashedName(name).GetHash();
        record.name = name;
        extra_.push_back(record);
    }
};

TEST_F(ZELCustomerTest, TheBalancerHoldsBackCombinationsAndRepeats)
{
    ZELTestBalancer balancer;
    balancer.SetLevel(level.get());
    const hst::HSTItemInfo& combo = *hst::HSTItemData::Instance().Find("combo");
    const hst::HSTItemInfo& cake = *hst::HSTItemData::Instance().Find("cake");
    EXPECT_EQ(balancer.Classify(combo), num::HashedName("COMBI"));
    EXPECT_EQ(balancer.Classify(cake), num::HashedName("NORML"));

    // A higher weight holds an item back. Three remembered combinations are still below the
    // threshold on easy, so the weight stays 0 until the fourth.
    for (int i = 0; i < 3; ++i) balancer.Remember("combo");
    EXPECT_EQ(balancer.GetItemWeight(combo, {}, 0), 0);
    balancer.Remember("combo");
    EXPECT_EQ(balancer.GetItemWeight(combo, {}, 0), 90);  // easy: four remembered
    EXPECT_EQ(balancer.GetItemWeight(combo, {}, 1), 0);   // normal: six
    // A combination already in the order: 1 for the name and 2 for the category.
    EXPECT_EQ(balancer.GetItemWeight(combo, {"combo"}, 1), 75);

    balancer.Remember("cake");
    balancer.Remember("cake");
    // The weight rises with repetition inside the order itself: 20 with none there, 70 with two,
    // one of them in capitals, and 90 with three.
    EXPECT_EQ(balancer.GetItemWeight(cake, {}, 1), 20);
    EXPECT_EQ(balancer.GetItemWeight(cake, {"CAKE", "cake"}, 1), 70);
    EXPECT_EQ(balancer.GetItemWeight(cake, {"cake", "cake", "cake"}, 1), 90);

    balancer.RecordServicePropChoice(num::HashedName("countermat_blue_01"));
    balancer.RecordServicePropChoice(num::HashedName("countermat_blu"));
    // Neither recorded name equals the one asked for, yet the weight is not zero, so similar prop
    // names count as repeats of each other. The table resembles none of them and gets 0.
    EXPECT_EQ(balancer.GetPropWeight("countermat_blue_02"), 66);
    EXPECT_EQ(balancer.GetPropWeight("table"), 0);

    for (int i = 0; i < 7; ++i) balancer.RememberRecent("hair");
    EXPECT_EQ(balancer.GetRecentWeight(num::HashedName("hair").GetHash()), 90);
    // Both spellings give the same hash, so the balance value finds the records that were stored
    // in lower case.
    EXPECT_EQ(balancer.GetBalanceValue(num::HashedName("HAIR").GetHash()), 90);
}

// An item is refillable when the first prop of the level granting it is a refillable pickup;
// a combination is when any of its parts is.
TEST_F(ZELCustomerTest, TheBalancerCountsACombinationWithARefillPartAsRefillable)
{
    ZELTestBalancer balancer;
    balancer.SetLevel(level.get());
    const auto classify = [&](const char* name) {
        const hst::HSTItemInfo* item = hst::HSTItemData::Instance().Find(name);
        // An unknown item gives a readable word that fails the comparison, instead of a null
        // dereference.
        return item ? balancer.Classify(*item).GetName() : std::string("missing");
    };
    EXPECT_EQ(classify("syrup"), "NORML") << "no pickup in the level grants it yet";
    // The balancer is not told about the new prop. The syrup still changes category afterwards, so
    // the level's props are consulted on each classification.
    ASSERT_NE(AddProp("syrup_tap", 40, 40), nullptr);
    struct Case {
        const char* item;
        const char* category;
    };
    // The refillable part stands first in one combination and second in the other, so a check of
    // only one position would fail. A combination without such a part keeps its own category.
    const Case cases[] = {
        {"syrup", "REFIL"},
        {"syrup_cream", "REFIL"},
        {"cream_syrup", "REFIL"},
        {"combo", "COMBI"},
        {"cream", "NORML"},
        {"tea", "NORML"},
    };
    for (const Case& c : cases) EXPECT_EQ(classify(c.item), c.category) << c.item;
}

TEST_F(ZELCustomerTest, AVacatedTableTurnsDirtyAndItsGroupLetsItGo)
{
    // The "system" actor runs the change, then the release.
    WriteData(hst::HSTActorData::kFile, R"(Actors = {
        { Name = "Cust", Groups = "customer", BoneRig = "rig1" }, { Name = "invisibubble" } })");
    hst::HSTActorData::Instance().Load();
    ZELTestGroup* group = NewGroup({});
    hst::HSTTableGroup* window = TablesOf(table);
    ASSERT_NE(window, nullptr);
    group->SetTable(window, true);
    // Only queues the work. The table still belongs to the group right after this call, and the
    // ticks below carry out the change and then the release.
    controller->OnVacateSeatGroup(window);
    EXPECT_EQ(group->GetTableGroup(), window);  // not before the system actor has run it
    for (int i = 0; i < 5; ++i) level->Tick(0.05f);
    EXPECT_EQ(table->GetState(), num::HashedName("clean_dirty")) << Log();
    EXPECT_EQ(group->GetTableGroup(), nullptr);
    EXPECT_FALSE(window->inUse);
}

// A client who leaves her seat late (angry, or a companion after the bill) must not dirty and
// free the station the next client's group has taken meanwhile.
TEST_F(ZELCustomerTest, AClientLeavingLateLeavesTheNextClientsStationAlone)
{
    struct Case {
        const char* name;
        bool forgotten;   // her group let the table go and forgot it (paid), else only let it go (gave up)
        bool released;    // her group let the table go at all
        bool nextClaims;  // the next client's group has taken the table since
        bool dirties;
    };
    const Case cases[] = {
        {"her own group still holds the station", false, false, false, true},
        {"she gave up and nobody took it yet", false, true, false, true},
        {"she paid and nobody took it yet", true, true, false, true},
        {"she gave up and the next client took it", false, true, true, false},
        {"she paid and the next client took it", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteData(hst::HSTActorData::kFile, R"(Actors = {
            { Name = "Cust", Groups = "customer", BoneRig = "rig1" }, { Name = "invisibubble" } })");
        hst::HSTActorData::Instance().Load();
        // Each row needs a new world, because an earlier one may leave the table dirty or taken.
        // The table group and the seat logic are looked up again after it for the same reason.
        MakeWorld();
        hst::HSTTableGroup* window = TablesOf(table);
        ASSERT_NE(window, nullptr);
        auto* seatLogic = dynamic_cast<hst::HSTPropLogicTableGroup*>(seat->GetLogic());
        ASSERT_NE(seatLogic, nullptr);

        ZELTestGroup* first = NewGroup({});
        first->SetTable(window, true);
        // The client is put on the seat's own tile before the seat is told that she sat down.
        cust->SetTile(seat->GetTileX(), seat->GetTileY());
        ASSERT_TRUE(seatLogic->OnActorSeated(cust));
        if (c.forgotten) {
            // The group no longer points to the table, as after paying. The other branch frees the
            // table while the group still remembers it, as after giving up.
            first->SetTable(nullptr, false);
        } else if (c.released) {
            hst::RestartTimer(window);
        }
        ZELTestGroup* next = nullptr;
        if (c.nextClaims) {
            hst::HSTActor* other = Spawn("Cust");
            ASSERT_NE(other, nullptr);
            next = new ZELTestGroup(level.get());
            next->AddMember(other, seat);
            controller->AddCustomerGroup(next);
            // Claims the same table before the first client leaves, which sets up the overlap this
            // test is about.
            next->SetTable(window, true);
        }

        // Leaving is accepted in each row, even where the table must stay as it is, so the return
        // value does not tell whether it was dirtied.
        EXPECT_TRUE(seatLogic->OnActorLeft(cust));
        for (int i = 0; i < 5; ++i) level->Tick(0.05f);
        EXPECT_EQ(table->GetState() == num::HashedName("clean_dirty"), c.dirties) << Log();
        if (next) {
            // The late departure must neither detach the new group nor clear the flag; otherwise
            // the station could be given away while she sits there.
            EXPECT_EQ(next->GetTableGroup(), window);
            EXPECT_TRUE(window->inUse) << "the station stays taken by the next client";
        } else {
            EXPECT_EQ(first->GetTableGroup(), nullptr);
            EXPECT_FALSE(window->inUse);
        }
    }
}

TEST_F(ZELCustomerTest, WaitSpritesAreReplacedByLowerCasedName)
{
    controller->SetWaitSprite("Wait_Wash", "wait_wash_gold");
    // The name matches in any case, since it was stored as "Wait_Wash" and is found as
    // "WAIT_WASH". A name without a replacement comes back as it was given.
    EXPECT_EQ(controller->GetWaitSprite("WAIT_WASH"), "wait_wash_gold");
    EXPECT_EQ(controller->GetWaitSprite("wait_styling"), "wait_styling");
    // Replacements last only until the reset, after which the name stands for itself again.
    controller->Reset();
    EXPECT_EQ(controller->GetWaitSprite("wait_wash"), "wait_wash");
}

// Writes down the removals the controller reports.
class RemovalEvents : public hst::HSTEventManager {
public:
    using HSTEventManager::HSTEventManager;
    void OnItemRemoved(const hst::HSTItemInfo* item, bool discarded) override
    {
        // The item may be null, as in the HUD's report below, so it is tested before its name is
        // read.
        heard.push_back((item ? item->Name.GetName() : std::string("nothing")) +
                        (discarded ? " thrown away" : " handed over"));
    }
    std::vector<std::string> heard;
};

TEST_F(ZELCustomerTest, AThrowAwayFromTheHudReachesTheEventManagerAsADiscardWithoutItem)
{
    auto* events = new RemovalEvents(level.get());
    level->SetEventManager(events);
    ASSERT_TRUE(Hold("cake"));
    ASSERT_TRUE(controller->RemoveInventoryItem(0, nullptr));
    // The HUD's hook after its discard: what the goal that forbids discards listens for.
    controller->OnInventoryDiscarded();
    // One throw-away makes two reports in a fixed order: the removal names the item, then the hook
    // repeats the discard without one. A listener that counts both would count twice.
    EXPECT_EQ(events->heard, (std::vector<std::string>{"cake thrown away", "nothing thrown away"}));
}

TEST_F(ZELCustomerTest, TheScoreFactorScalesEveryCustomerAwardOnce)
{
    ZELTestGroup* group = NewGroup({"cake"});
    struct Case {
        const char* what;
        std::function<void()> award;
    };
    // The awards are kept as callables so that each can run twice, once at the plain factor and
    // once at the raised one.
    const std::vector<Case> cases = {
        {"an order", [&] { controller->AwardOrderScore(20, *group); }},
        {"a mini-game's reward", [&] { controller->HandleCustomerEvent(20, {0.5f, 0.5f}, 28, nullptr, std::string()); }},
        {"a cashier combo", [&] { controller->AwardCashierCombo(3, nullptr); }},
    };
    // The factor is a global. Resetting it in a destructor also covers the early return of a
    // failed ASSERT, so later tests do not inherit 1.5.
    struct Restore {
        ~Restore() { g_ScoreFactor = 1.0f; }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_ScoreFactor = 1.0f;
        c.award();
        ASSERT_FALSE(controller->GetCoinQueue().empty());
        const int32_t plain = controller->GetCoinQueue().back().amount;
        ASSERT_GT(plain, 0);
        // An even amount keeps the 3/2 below exact in whole numbers. A plain 20 must become 30,
        // whereas a factor applied twice would give 45.
        ASSERT_EQ(plain % 2, 0);
        g_ScoreFactor = 1.5f;
        c.award();
        EXPECT_EQ(controller->GetCoinQueue().back().amount, plain * 3 / 2);
    }
}

TEST_F(ZELCustomerTest, ThePatiencePauseEndsOnTheTickThatPassesZero)
{
    Level().PausePatience(0.5f);
    // Quarters and halves are exact in binary floating point, so the two ticks bring the pause to
    // precisely 0 with no rounding remainder.
    Level().Tick(0.25f);
    Level().Tick(0.25f);
    EXPECT_TRUE(Level().IsPatiencePaused());  // exactly 0 is not yet past
    Level().Tick(0.01f);
    EXPECT_FALSE(Level().IsPatiencePaused());
    EXPECT_TRUE(Logged("Patience loss resumed.")) << Log();
}


// After closing time the day's event is settled once no client can add to it: a client between
// her steps (at her mini-game, between her items, on her way to her next service) may still be
// served and counted, a client who paid or gave up may not.
class ZELClosingEvents : public hst::HSTEventManager {
public:
    void OnLevelEnd() override { ++levelEnds; }
    int32_t levelEnds = 0;
};

TEST_F(ZELCustomerTest, AfterClosingTheEventWaitsForEveryClientStillToBeServed)
{
    // Each state is paired with whether the day may be settled while a client is in it. Only paid
    // and failed clients can no longer add to the result.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"WAITING", false},     {"WORKING", false}, {"WORK_DONE", false}, {"NEXT_ITEM", false},
        {"NEXT_SERVICE", false}, {"WAITING_TO_PAY", false}, {"PAID", true},    {"PAID_COMPLETE", true},
        {"FAILURE", true},
    };
    for (const auto& [state, settled] : cases) {
        SCOPED_TRACE(state);
        MakeWorld();
        auto* events = new ZELClosingEvents;
        level->SetEventManager(events);
        ZELTestGroup* group = NewGroup({});
        SetLeft(*group, 1.0f);
        // Members and group are put in the same state, so neither contradicts the other when the
        // group is judged.
        group->ResetMemberStates(state);
        group->SetState(state);
        ZELPlayMode play(level.get());
        // Stops new clients from arriving, so the one group decides the outcome.
        controller->StopSpawning();
        controller->GetLevelTimer() = math::Counter(10.0f);
        // Pushes the timer just below zero, so closing time has passed without the test having to
        // play through the day.
        controller->GetLevelTimer().remaining = -0.01f;
        float dt = 0.0f;
        // The first tick makes the mode notice that time is up, and the result is read after a
        // second one. Both pass zero time, so no patience runs out in between.
        play.Tick(dt);
        ASSERT_TRUE(play.IsTimeUp());
        play.Tick(dt);
        EXPECT_EQ(group->GetState().GetName(), state) << "the group kept its state";
        EXPECT_EQ(events->levelEnds > 0, settled) << events->levelEnds;
        // Settling the event does not end the mode: it stays open in the settled rows too, as long
        // as the group has not left.
        EXPECT_FALSE(play.IsDone()) << "the client is still inside";
    }
}

} // namespace
