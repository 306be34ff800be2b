// A customer group served from the inventory, its work and payment, clicks on its table, the
// player's visits, its order bubble and the drawing of a seated party.
#include "graphics/recording_graphics.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/world/hst_action_go.h"
#include "hst/world/hst_actor.h"
#include "hst/world/hst_customer.h"
#include "hst/world/hst_seated_draw.h"
#include "hst/world/hst_sequence_helper.h"
#include "hst_customer_fixture.h"
#include "hst_pose_fixture.h"
#include "scene/bones/vanim_cache.h"
#include "scene/vanim_pack.h"
#include "ui/sprite_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

class HSTCustomerServiceTest : public HSTCustomerTest {
public:
    // The looks packed into the fixture's cache, the tables wearing "table_look"; nothing may
    // hold the old records.
    void UseLooks(const std::vector<bones::VAnimData*>& poses)
    {
        bones::VAnimFile* file = vanimtest::PackInMemory(poses);
        ASSERT_NE(file, nullptr);
        cache.AddFile(file);
        bones::VAnimCache::Install(&cache);
        level.reset();
        std::string props = CustomerProps("t_counter");
        props.replace(props.find(R"(Name = "table",)"), 15, R"(Name = "table", BaseAnim = "table_look",)");
        WriteData(hst::HSTPropData::kFile, props);
        hst::HSTPropData::Instance().Load();
        ResetWorld();
    }
    bones::VAnimCache cache{bones::VAnimCache::NoPack{}};
    // A couple seated at the corner table, owned by the controller.
    hst::HSTCustomerGroup* SeatCouple()
    {
        auto* seated = new hst::HSTCustomerGroup(level.get());
        Controller().AddCustomerGroup(seated);
        if (!seated->Init("couple", "table")) return nullptr;
        Step(kScriptFrame);
        return seated;
    }

    void SetInventory(const std::vector<std::string>& names)
    {
        Controller().ClearInventory();
        for (const std::string& name : names) ASSERT_TRUE(AddItem(name)) << name;
    }

    std::vector<std::string> Inventory()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Controller().CountInventoryItems(); ++i)
            names.push_back(Controller().GetInventoryItemInfo(i)->Name.GetName());
        return names;
    }

    hst::HSTActor* SpawnPlayer()
    {
        hst::HSTActor* player = Spawn("Player");
        return player;
    }
};

using Names = std::vector<std::string>;

TEST_F(HSTCustomerServiceTest, DeliveriesMatchNeedsFromTheBackOneSlotEach)
{
    struct Case {
        const char* what;
        Names needs;
        std::vector<Names> deliveries;  // the inventory at each delivery
        Names needsAfter;
        Names servedAfter;
        Names inventoryAfter;
        int32_t bonus;  // score of the full-order bonus
    };
    const Case cases[] = {
        {"one cake slot serves the last cake only", {"cake", "bread", "cake"}, {{"cake", "tea"}},
         {"cake", "bread"}, {"cake"}, {"tea"}, 0},
        {"two at once", {"cake", "bread"}, {{"bread", "cake"}}, {}, {"bread", "cake"}, {}, 5},
        {"one of one", {"cake"}, {{"cake"}}, {}, {"cake"}, {}, 0},
        {"two one by one", {"cake", "bread"}, {{"bread"}, {"cake"}}, {}, {"bread", "cake"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorld();
        // Bob is the player's own actor, whom the full-order bonus pays over.
        bob->GetInfo().Groups.push_back(num::HashedName("self"));
        hst::HSTCustomerGroup* couple = SeatCouple();
        ASSERT_NE(couple, nullptr);
        couple->GetNeeds() = c.needs;
        for (const Names& inventory : c.deliveries) {
            SetInventory(inventory);
            EXPECT_TRUE(couple->OnService(bob));
        }
        EXPECT_EQ(couple->GetNeeds(), c.needsAfter);
        EXPECT_EQ(Inventory(), c.inventoryAfter);
        EXPECT_EQ(hst::HSTCustomerGroup::GetLastServed(), couple);
        EXPECT_FLOAT_EQ(hst::HSTCustomerGroup::GetLastServedTime(), level->GetNow());
        if (!c.needsAfter.empty()) {
            EXPECT_EQ(couple->GetServed(), c.servedAfter);
            ASSERT_NE(couple->GetBubble(), nullptr);
            EXPECT_EQ(couple->GetBubble()->GetImages(), (std::vector<std::string>{"item_cake", "item_bread"}));
            EXPECT_EQ(Controller().GetScore(), 0);
            continue;
        }
        int32_t queued = 0;
        // The full-order coin; a delivery this fast also pays a quick one.
        for (const auto& coin : Controller().GetCoinQueue()) queued += coin.tag == 26 ? coin.amount : 0;
        EXPECT_EQ(queued, c.bonus);
        // Cake 10, bread 5; the couple likes cake.
        EXPECT_EQ(couple->GetOrderValue(), c.needs.size() == 2 ? 15 : 10);
        EXPECT_EQ(couple->GetPreferredCount(), 1);
        for (const auto& member : couple->GetMembers())
            EXPECT_EQ(Queued(member.actor), "t_record:full t_record:working internalcallback");
    }
}

// Writes down what the groups ask it to score.
class ScoringController : public hst::HSTController {
public:
    void OnOrderDelivered(hst::HSTCustomerGroup&, float seconds) override
    {
        log.push_back("score " + std::to_string(seconds));
    }
    void ResetDeliveriesInARow() override { log.push_back("forget"); }
    std::vector<std::string> log;
};

TEST_F(HSTCustomerServiceTest, PartOfAnOrderIsForgottenAndAWholeOneScoredWithItsWait)
{
    auto* scoring = new ScoringController;
    level->SetController(scoring);
    Controller().BuildTableGroups(*level);
    UseStepClock();
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    for (const auto& member : couple->GetMembers()) couple->SetMemberState(member.actor, "WAITING");
    couple->SyncState();
    couple->GetNeeds() = {"cake", "bread"};
    Step(2.0f);
    // Every pick-up ends a run of deliveries too; only the deliveries are looked at here.
    SetInventory({"bread"});
    scoring->log.clear();
    ASSERT_TRUE(couple->OnService(bob));
    EXPECT_EQ(scoring->log, Names{"forget"});
    Step(1.5f);
    SetInventory({"cake"});
    scoring->log.clear();
    ASSERT_TRUE(couple->OnService(bob));
    ASSERT_EQ(scoring->log.size(), 1u);
    EXPECT_EQ(scoring->log[0].substr(0, 9), "score 3.5");
}

TEST_F(HSTCustomerServiceTest, NothingToDeliverChangesNothing)
{
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    couple->GetNeeds() = {"cake"};
    SetInventory({"tea", "bread"});
    hst::HSTBubble* bubble = couple->GetBubble();
    EXPECT_FALSE(couple->OnService(bob));
    EXPECT_EQ(couple->GetNeeds(), Names{"cake"});
    EXPECT_TRUE(couple->GetServed().empty());
    EXPECT_EQ(Inventory(), (Names{"tea", "bread"}));
    EXPECT_EQ(couple->GetBubble(), bubble);
}

TEST_F(HSTCustomerServiceTest, WorkCompletesOnceForTheLeaderAndSendsItToPay)
{
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    const auto& members = couple->GetMembers();
    for (const auto& member : members) member.actor->ClearActionQueue();
    Step(kScriptFrame);
    couple->GetServed() = {"bread", "cake"};

    couple->OnWorkComplete(members[1].actor, nullptr, 0);
    EXPECT_FALSE(couple->IsWorkCompleted());
    EXPECT_EQ(Queued(members[0].actor), "");

    couple->OnWorkComplete(members[0].actor, nullptr, 0);
    EXPECT_TRUE(couple->IsWorkCompleted());
    EXPECT_EQ(couple->GetWorksCompleted(), 1);
    EXPECT_EQ(couple->GetFinalSprite(), "cake_done");
    EXPECT_TRUE(couple->GetServed().empty());
    EXPECT_EQ(Queued(members[0].actor), "t_record:done t_record:pay internalcallback");
    for (size_t i = 1; i < members.size(); ++i) EXPECT_EQ(Queued(members[i].actor), "t_record:done wait");

    couple->OnWorkComplete(members[0].actor, nullptr, 0);
    EXPECT_EQ(couple->GetWorksCompleted(), 1);
    EXPECT_EQ(Queued(members[0].actor), "t_record:done t_record:pay internalcallback");
}

TEST_F(HSTCustomerServiceTest, TakeoutOrderCompletesWithoutWork)
{
    hst::HSTCustomerGroup takeout(level.get());
    ASSERT_TRUE(takeout.Init("solo", "counter"));
    SetInventory({"tea"});
    ASSERT_TRUE(takeout.OnService(bob));
    EXPECT_EQ(Queued(takeout.GetLeader()), "t_record:full");
    EXPECT_FALSE(takeout.IsWorkCompleted());
    EXPECT_EQ(takeout.GetOrderValue(), 3);
}

TEST_F(HSTCustomerServiceTest, PaymentCompletesEveryoneAndFreesTheTable)
{
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    for (const auto& member : couple->GetMembers()) member.actor->ClearActionQueue();
    Step(kScriptFrame);
    corner->AttachItem(hst::HSTItemData::Instance().Find(std::string("tea")));
    hst::HSTActor* leader = couple->GetLeader();
    couple->OnPaidCompleted(leader, nullptr, 0);
    for (const auto& member : couple->GetMembers()) EXPECT_EQ(Queued(member.actor), "t_record:complete");
    EXPECT_FALSE(TablesOf(corner)->inUse);
    EXPECT_EQ(corner->GetAttachedItem(), nullptr);
    EXPECT_EQ(couple->GetTableGroup(), nullptr);
    EXPECT_EQ(couple->GetMemberState(leader), num::HashedName("PAID_COMPLETE"));
}

TEST_F(HSTCustomerServiceTest, TableClicksByState)
{
    struct Case {
        const char* state;
        bool placedItem;
        bool used;
        const char* player;  // what the player's actor is given
    };
    const Case cases[] = {
        {"WAITING", true, true, "t_record:collect t_record:serve internalcallback"},
        {"WAITING", false, true, "t_record:serve internalcallback"},
        {"WORKING", true, true, ""},
        {"WAITING_TO_PAY", false, true, ""},
        {"WAITING_IN_QUEUE", false, true, ""},
        {"PAID", false, true, ""},
        {"START", false, false, ""},
        {"FAILURE", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + (c.placedItem ? " with item" : ""));
        ResetWorld();
        hst::HSTActor* player = SpawnPlayer();
        hst::HSTCustomerGroup* couple = SeatCouple();
        ASSERT_NE(couple, nullptr);
        player->ClearActionQueue();
        Step(kScriptFrame);
        if (c.placedItem) corner->AttachItem(hst::HSTItemData::Instance().Find(std::string("tea")));
        couple->SetState(c.state);
        EXPECT_EQ(couple->OnClick(corner), c.used);
        EXPECT_EQ(Queued(player), c.player);
        EXPECT_EQ(corner->GetUseCount(), std::string(c.player).empty() ? 0 : 1);
    }
    // Without a table nothing is clicked.
    hst::HSTCustomerGroup bare(level.get());
    bare.SetState("WAITING");
    EXPECT_FALSE(bare.OnClick(corner));
}

TEST_F(HSTCustomerServiceTest, PlayerAtAWaitingTableCollectsBeforeServing)
{
    struct Case {
        const char* what;
        Names inventory;
        bool placedItem;
        bool refused;
        bool itemStays;
        Names inventoryAfter;
    };
    const Case cases[] = {
        {"room for the item", {"bread"}, true, false, false, {"bread", "tea"}},
        {"full inventory", {"bread", "bread", "bread", "bread"}, true, false, true,
         {"bread", "bread", "bread", "bread"}},
        {"nothing on the table: served", {"cake", "cake"}, false, false, false, {}},
        {"nothing on the table, nothing to serve", {"bread"}, false, true, false, {"bread"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorld();
        auto* hud = new hst::HSTGameUI(level.get());
        level->SetGameUI(hud);
        hst::HSTActor* player = SpawnPlayer();
        hst::HSTCustomerGroup* couple = SeatCouple();
        ASSERT_NE(couple, nullptr);
        couple->GetNeeds() = {"cake", "cake"};
        SetInventory(c.inventory);
        const hst::HSTItemInfo* tea = hst::HSTItemData::Instance().Find(std::string("tea"));
        if (c.placedItem) corner->AttachItem(tea);
        // The player's click queued the table's item on its way to the inventory.
        hud->QueuePickup(tea);
        couple->SetState("WAITING");
        testsupport::LogCapture::Clear();
        EXPECT_EQ(couple->RefusesActor(player), c.refused);
        EXPECT_EQ(corner->GetAttachedItem(), c.itemStays ? tea : nullptr);
        EXPECT_EQ(Inventory(), c.inventoryAfter);
        // Taken or refused, the table's item leaves the queue.
        EXPECT_EQ(hud->GetQueuedPickups().empty(), c.placedItem);
    }
}

TEST_F(HSTCustomerServiceTest, OtherVisitorsAreRefusedWhileTheGroupIsBusy)
{
    const std::pair<const char*, bool> cases[] = {
        {"START", false},          {"WAITING_PROP", false},   {"WORK_DONE", false},
        {"WAITING", true},         {"WORKING", true},         {"WAITING_TO_PAY", true},
        {"WAITING_IN_QUEUE", true}, {"PAID", true},           {"FAILURE", true},
    };
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    for (const auto& [state, refused] : cases) {
        couple->SetState(state);
        EXPECT_EQ(couple->RefusesActor(bob), refused) << state;
    }
    EXPECT_FALSE(couple->RefusesActor(nullptr));
}

// A click on a waiting group queues the player's visit to its table. When the group leaves that
// table before she gets there (it walks out, or goes on to another station), the visit is
// dropped: she does not go to the empty seat, and what she was given after the click runs.
TEST_F(HSTCustomerServiceTest, AVisitToAGroupThatLeavesItsTableIsDropped)
{
    struct Case {
        const char* what;
        std::function<void(HSTCustomerServiceTest&, hst::HSTCustomerGroup&)> leave;
        const char* after;
    };
    const Case cases[] = {
        {"she walks out", [](HSTCustomerServiceTest& t, hst::HSTCustomerGroup& g) {
             g.ResetMemberStates("FAILURE");
             g.SyncState();
         }, "t_record:busy internalcallback t_record:after"},
        {"she goes on to another station", [](HSTCustomerServiceTest& t, hst::HSTCustomerGroup& g) {
             g.SetTable(t.TablesOf(t.booth), true);
         }, "t_record:busy internalcallback t_record:after"},
        {"she stays", [](HSTCustomerServiceTest&, hst::HSTCustomerGroup&) {},
         "t_record:busy t_record:collect t_record:serve internalcallback t_record:after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorld();
        hst::HSTActor* player = SpawnPlayer();
        hst::HSTCustomerGroup* couple = SeatCouple();
        ASSERT_NE(couple, nullptr);
        player->ClearActionQueue();
        player->AddActions("t_record[busy]", nullptr, false, "test");
        Step(kScriptFrame);
        corner->AttachItem(hst::HSTItemData::Instance().Find(std::string("tea")));
        couple->SetState("WAITING");
        ASSERT_TRUE(couple->OnClick(corner));
        player->AddActions("t_record[after]", nullptr, false, "test");
        c.leave(*this, *couple);
        EXPECT_EQ(Queued(player), c.after);
        // The click's hold on the table ends with the click's own callback, dropped visit or not.
        player->GetCurrentAction()->SetFinished(true);
        Step(kScriptFrame * 3);
        EXPECT_EQ(corner->GetUseCount(), std::string(c.after).find("serve") == std::string::npos ? 0 : 1);
    }
}

// The walk to the table is under way as the group walks out: it ends on the tile she steps onto,
// the serving never starts, and her next order follows.
TEST_F(HSTCustomerServiceTest, AWalkToAGroupThatWalksOutEndsOnTheNextTile)
{
    WriteData(hst::HSTCustomerLogicData::kFile, R"(CustomerLogic = { { Name = "sitdown",
      OnStart = "t_record[start]", OnArrive = "t_record[arrive]", OnFailure = "t_record[fail]",
      OnServe = "go_here, t_record[serve]" } })");
    hst::HSTCustomerLogicData::Instance().Load();
    UseStepClock();
    ResetWorld();
    hst::HSTActor* player = SpawnPlayer();
    ASSERT_NE(player, nullptr);
    player->SetTile(2, 30);
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    player->ClearActionQueue();
    couple->SetState("WAITING");
    ASSERT_TRUE(couple->OnClick(corner));
    player->AddActions("t_record[after]", nullptr, false, "test");
    Step(2.5f);
    const auto* walk = dynamic_cast<const hst::HSTGoto*>(player->GetCurrentAction());
    ASSERT_NE(walk, nullptr);
    const std::pair<int32_t, int32_t> next(walk->GetNextX(), walk->GetNextY());
    const std::pair<int32_t, int32_t> target(walk->GetTargetX(), walk->GetTargetY());
    ASSERT_NE(next, target) << "she is on her last step already";

    couple->ResetMemberStates("FAILURE");
    couple->SyncState();
    Step(3.0f);
    EXPECT_EQ(std::make_pair(player->GetTileX(), player->GetTileY()), next);
    EXPECT_EQ(Queued(player), "t_record:after");
    EXPECT_EQ(Trace().find("start serve"), std::string::npos) << Trace();
    EXPECT_EQ(corner->GetUseCount(), 0);
}

// Knows when it goes.
class CountedBubble : public hst::HSTBubble {
public:
    CountedBubble(hst::HSTLevel* level, int32_t* deleted) : HSTBubble(level), deleted_(deleted) {}
    ~CountedBubble() override { ++*deleted_; }

private:
    int32_t* deleted_;
};

TEST_F(HSTCustomerServiceTest, AnOrderBubbleHandedOverIsKeptOrDeleted)
{
    int32_t deleted = 0;
    {
        hst::HSTCustomerGroup group(level.get());
        auto* first = new CountedBubble(level.get(), &deleted);
        group.SetOrderBubble(first, true);
        EXPECT_EQ(group.GetOrderBubble(), first);
        // The old bubble stays; the new one is not lost.
        group.SetOrderBubble(new CountedBubble(level.get(), &deleted), true);
        EXPECT_EQ(group.GetOrderBubble(), first);
        EXPECT_EQ(deleted, 1);
        group.SetOrderBubble(first, true);
        EXPECT_EQ(deleted, 1);
        auto* second = new CountedBubble(level.get(), &deleted);
        group.SetOrderBubble(second, false);
        EXPECT_EQ(group.GetOrderBubble(), second);
        EXPECT_EQ(deleted, 2);
    }
    EXPECT_EQ(deleted, 3);
}

// The first order of an item with a hint list points the player along it once per profile:
// "table" is the group's own table.
TEST_F(HSTCustomerServiceTest, AnOrderedItemWithAHintListShowsItsArrowOnce)
{
    FirstProfileKeywords profileSource;
    ::Keywords::SetProfileSource(&profileSource);
    hst::HSTSaveData::Instance().Clear();
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    WriteData(hst::HSTItemData::kFile, R"(Items = {
  { Name = "cake", Sprite = "item_cake", SequenceHelper = "counter, table" },
  { Name = "tea", Sprite = "item_tea" },
})");
    hst::HSTItemData::Instance().Load();
    ASSERT_EQ(couple->GetTableProp(), corner);
    couple->GetNeeds() = {"tea"};
    couple->UpdateOrderBubble();
    EXPECT_TRUE(level->GetSequenceHelpers().empty());
    couple->GetNeeds() = {"tea", "cake"};
    couple->UpdateOrderBubble();
    ASSERT_EQ(level->GetSequenceHelpers().size(), 1u);
    EXPECT_EQ(level->GetSequenceHelpers()[0]->GetTargets(), (std::vector<hst::HSTObj*>{counter, corner}));
    EXPECT_EQ(hst::HSTSaveData::Instance().GetKeyword("cake_seqhint_seen"), 1);
    couple->UpdateOrderBubble();
    EXPECT_EQ(level->GetSequenceHelpers().size(), 1u);
    hst::HSTSaveData::Instance().Clear();
    ::Keywords::SetProfileSource(nullptr);
}

TEST_F(HSTCustomerServiceTest, TheLastServedGroupIsForgottenWhenItGoes)
{
    {
        hst::HSTCustomerGroup group(level.get());
        group.GetNeeds() = {"tea"};
        ASSERT_TRUE(group.OnService(bob));
        EXPECT_EQ(hst::HSTCustomerGroup::GetLastServed(), &group);
    }
    EXPECT_EQ(hst::HSTCustomerGroup::GetLastServed(), nullptr);
    EXPECT_FLOAT_EQ(hst::HSTCustomerGroup::GetLastServedTime(), 0.0f);
}

TEST_F(HSTCustomerServiceTest, BubbleHangsOverTheLeaderOrOverTheMiddleOfAnAgreeingParty)
{
    struct Case {
        const char* what;
        int32_t members;
        const char* secondState;
        bool keepOnMixedStates;
        const char* groupState;
        bool overLeader;
    };
    const Case cases[] = {
        {"agreeing pair", 2, "new", false, "WAITING", false},
        {"mixed pair", 2, "WAITING", false, "WAITING", true},
        {"mixed pair kept together", 2, "WAITING", true, "WAITING", false},
        {"paying pair", 2, "new", false, "WAITING_TO_PAY", true},
        {"paid pair", 2, "new", true, "PAID", true},
        {"one alone", 1, "new", false, "WAITING", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hst::HSTCustomerGroup party(level.get());
        cust->SetPosition(math::Vec2(0.2f, 0.3f));
        cara->SetPosition(math::Vec2(0.4f, 0.5f));
        party.AddMember(cust);
        if (c.members > 1) party.AddMember(cara);
        party.SetMemberState(cara, c.secondState);
        party.SetState(c.groupState);
        math::Vec2 anchor;
        party.GetBubbleAnchor(anchor, c.keepOnMixedStates);
        // Without an animation the leader's top node lies within a pixel of its position, and the
        // bodies reach up to row 0.
        const math::Vec2 expected = c.overLeader ? math::Vec2(0.2f, 0.3f) : math::Vec2(0.3f, 0.4f - 0.05f);
        EXPECT_NEAR(anchor.x, expected.x, 1e-3f);
        EXPECT_NEAR(anchor.y, expected.y, 1e-3f);
    }
    hst::HSTCustomerGroup empty(level.get());
    math::Vec2 center;
    empty.GetMembersCenter(center);
    EXPECT_FLOAT_EQ(center.x, 250.0f);
    EXPECT_FLOAT_EQ(center.y, 250.0f);
}

class HSTCustomerDrawTest : public HSTCustomerServiceTest {
public:
    void SetUp() override
    {
        HSTCustomerServiceTest::SetUp();
        Graphics::Create(std::make_unique<RecordingGraphics>());
        graphics = static_cast<RecordingGraphics*>(Graphics::GetInstance());
    }
    void TearDown() override
    {
        graphics = nullptr;
        Graphics::Destroy();
        HSTCustomerServiceTest::TearDown();
    }

    RecordingGraphics* graphics = nullptr;
};

TEST_F(HSTCustomerDrawTest, SeatedPartyIsDrawnOverTheTableOnceAllAreDrawn)
{
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    corner->SetExtraFlag(true);
    const auto& members = couple->GetMembers();
    // The first member sits where its seat is used from, one row below the seat.
    members[0].actor->SetTile(20, 22);
    for (const auto& member : members) member.actor->SetPoseSuffix("sitting");
    bones::VAnimInstance& body = members[0].actor->GetBody();
    body.speed = 0.5f;

    // The others have not been drawn yet.
    graphics->ClearCalls();
    couple->RenderSeated(members[0].actor, math::Vec2(), 1.0f);
    EXPECT_EQ(graphics->CountCalls("EnableStencil"), 0u);

    for (const auto& member : members) member.actor->Render(math::Vec2(), 1.0f);
    graphics->ClearCalls();
    couple->RenderSeated(members[0].actor, math::Vec2(), 1.0f);
    EXPECT_EQ(graphics->CountCalls("EnableStencil"), 2 * members.size());
    EXPECT_EQ(graphics->CountCalls("DisableStencil"), members.size());
    EXPECT_FALSE(graphics->IsStencilEnabled());
    EXPECT_EQ(graphics->GetRenderMode(gfx::RM_COLORWRITE), 0xF);
    EXPECT_FLOAT_EQ(body.speed, 0.5f);
}

// Which member RenderSeated draws whole again over the table: what hangs over a member (the
// game's hearts) waits for that drawing, and is drawn once.
TEST_F(HSTCustomerDrawTest, OnlyTheFirstSeatedMemberOnASeatIsRedrawnWhole)
{
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    const auto& members = couple->GetMembers();
    members[0].actor->SetTile(20, 22);
    for (const auto& member : members) member.actor->SetPoseSuffix("sitting");
    EXPECT_FALSE(hst::RedrawsOverTable(*couple, *members[0].actor)) << "the table is not drawn by its party";
    corner->SetExtraFlag(true);
    EXPECT_TRUE(hst::RedrawsOverTable(*couple, *members[0].actor));
    EXPECT_FALSE(hst::RedrawsOverTable(*couple, *members[1].actor));
    // Off its seat's tile, or behind a seated member the level does not draw: no re-draw.
    members[0].actor->SetTile(3, 3);
    EXPECT_FALSE(hst::RedrawsOverTable(*couple, *members[0].actor));
    members[0].actor->SetTile(20, 22);
    members[1].actor->SetVisible(false);
    EXPECT_FALSE(hst::RedrawsOverTable(*couple, *members[0].actor));
    members[1].actor->SetVisible(true);
    // A member standing up is not re-drawn over the table.
    members[0].actor->SetPoseSuffix("");
    EXPECT_FALSE(hst::RedrawsOverTable(*couple, *members[0].actor));

    // The drawing under way is the level's again once RenderSeated is done.
    members[0].actor->SetPoseSuffix("sitting");
    for (const auto& member : members) member.actor->Render(math::Vec2(), 1.0f);
    couple->RenderSeated(members[0].actor, math::Vec2(), 1.0f);
    EXPECT_EQ(hst::GetSeatedDraw(), hst::SeatedDraw::kLevel);
}

// The level's own drawing of the frame, with made-up looks: the members a two-part body
// ("arm" and "leg" are their skin), the table one "top".
class HSTSeatedFrameTest : public HSTCustomerServiceTest {
public:
    void SetUp() override
    {
        HSTCustomerServiceTest::SetUp();
        Graphics::Create(std::make_unique<SpriteTestGraphics>());
        graphics = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
        for (const char* picture : {"arm.png", "leg.png", "top.png"}) graphics->Add(picture, 32, 64);
        ASSERT_NO_FATAL_FAILURE(
            UseLooks({MakeQuadPose("base1_frontface_idle1", {{"arm", 0.0f}, {"leg", 20.0f}}),
                      MakeQuadPose("base1_frontface_idle1_sitting", {{"arm", 0.0f}, {"leg", 20.0f}}),
                      MakeQuadPose("table_look", {{"top", 0.0f}})}));
    }
    void TearDown() override
    {
        level.reset();
        bones::VAnimCache::Install(nullptr);
        graphics = nullptr;
        Graphics::Destroy();
        HSTCustomerServiceTest::TearDown();
    }

    // The pictures of the frame's part draws, in order.
    std::vector<std::string> DrawnPictures() const
    {
        std::vector<std::string> drawn;
        std::string bound;
        for (const RecordingGraphics::Call& call : graphics->GetCalls()) {
            if (call.name == "SetTexture" && call.object) bound = static_cast<const Image*>(call.object)->GetName();
            if (call.name == "DrawIndexVertex2D") drawn.push_back(bound);
        }
        return drawn;
    }

    SpriteTestGraphics* graphics = nullptr;
};

// The level draws the seated couple (no table of its own in its pass), and after the last
// member the party puts its table down and the members' bodies over it.
TEST_F(HSTSeatedFrameTest, TheTableIsDrawnAfterTheSeatedMembersAndUnderTheirBodies)
{
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    corner->SetExtraFlag(true);
    // The other table, left to its own party (there is none), is not drawn at all.
    table->SetExtraFlag(true);
    const auto& members = couple->GetMembers();
    for (const auto& member : members) member.actor->SetPoseSuffix("sitting");
    Step(kScriptFrame);

    graphics->ClearCalls();
    level->Render();
    const std::vector<std::string> drawn = DrawnPictures();
    const auto top = std::find(drawn.begin(), drawn.end(), "top.png");
    ASSERT_NE(top, drawn.end()) << "the table was not drawn";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "top.png"), 1);
    // Every member's own draw (arm and leg) lies before the table, and each is drawn again
    // over it: its body through the stencil, then the whole member.
    const auto before = static_cast<size_t>(top - drawn.begin());
    EXPECT_EQ(before, 2 * members.size());
    EXPECT_GE(static_cast<size_t>(drawn.end() - top - 1), 2 * 2 * members.size());
    EXPECT_EQ(graphics->CountCalls("DisableStencil"), members.size());

    // Standing up, they are drawn once each and the table not at all: no one sits.
    for (const auto& member : members) member.actor->SetPoseSuffix("");
    Step(kScriptFrame);
    graphics->ClearCalls();
    level->Render();
    const std::vector<std::string> standing = DrawnPictures();
    EXPECT_FALSE(standing.empty());
    EXPECT_EQ(std::count(standing.begin(), standing.end(), "top.png"), 0);
    EXPECT_EQ(graphics->CountCalls("EnableStencil"), 0u);
}

// The corner table with a look that has the item placement part.
class HSTFinalSpriteTest : public HSTCustomerServiceTest {
public:
    void SetUp() override
    {
        HSTCustomerServiceTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseLooks({MakeQuadPose("table_look", {{"top", 0.0f}, {"itemplacementx1", 20.0f}})}));
    }
    void TearDown() override
    {
        level.reset();
        bones::VAnimCache::Install(nullptr);
        HSTCustomerServiceTest::TearDown();
    }
    bones::VAnimInstance::PartData* Placement() const
    {
        return corner->GetAnimation()->FindPart(num::HashedName("itemplacementx1"));
    }

};

// The finished look is put on the table the work emptied (the placed item went when the work
// began), and goes with the party once it has paid.
TEST_F(HSTFinalSpriteTest, TheFinishedLookShowsOnTheTableUntilThePartyHasPaid)
{
    hst::HSTCustomerGroup* couple = SeatCouple();
    ASSERT_NE(couple, nullptr);
    ASSERT_NE(Placement(), nullptr);
    hst::HSTActor* leader = couple->GetLeader();
    for (const auto& member : couple->GetMembers()) member.actor->ClearActionQueue();
    // The work takes the placed item off the table.
    corner->AttachItem(hst::HSTItemData::Instance().Find(std::string("cake")));
    corner->AttachItem(nullptr);
    ASSERT_FALSE(Placement()->visible);

    couple->GetServed() = {"cake"};
    couple->OnWorkComplete(leader, nullptr, 0);
    ASSERT_EQ(couple->GetFinalSprite(), "cake_done");
    couple->ShowFinalSprite(leader, nullptr, 0);
    EXPECT_EQ(Placement()->imageOverride, "cake_done");
    EXPECT_TRUE(Placement()->visible);

    couple->OnPaidCompleted(leader, nullptr, 0);
    EXPECT_FALSE(Placement()->visible);
    EXPECT_EQ(Placement()->imageOverride, "");
}

} // namespace
} // namespace hsttest
