// A customer group served in the test salon, the whole application running headless on the
// road's fixture: the level's real controller, props and customers on the demo level, the
// spawns seeded and the clock stepped a frame at a time. The player's clicks go through the
// salon's click entry: the shelf, the group's table, the register. A group left alone loses
// its patience, runs its failure list and gives its table back. (The GL device runs here as in
// zel_road_test.cpp, which holds the program's __asan_default_options.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/random.h"
#include "app/game_rms.h"
#include "game/dev/zel_salon_test_state.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_actor.h"
#include "hst/level/hst_controller.h"
#include "hst/data/hst_stage_table.h"
#include "hst/world/hst_customer.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_obj.h"
#include "hst/level/hst_prop.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/world/hst_sequence_helper.h"
#include "../screens/zel_road_fixture.h"

namespace {

constexpr uint32_t kSpawnSeed = 7;
// A minute of frames: the longest wait of a step below.
constexpr int kMinute = 60 * 30;

class ZELSalonServeTest : public zeltest::ZELRoadTest {
protected:
    // The rules are under test, not the pixels; the road tests draw the salon on GL.
    void SetUp() override
    {
        zeltest::ZELRoadTest::SetUp();
        recordOnly = true;
    }
    // The test salon from the gallery, settled and past any cutscene it opens with; atMenu runs
    // on the menu before that, inIntro once the intro runs (before any group comes).
    void OpenSalon(const std::function<void()>& atMenu = {}, const std::function<void()>& inIntro = {})
    {
        Launch();
        ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
        if (atMenu) {
            ASSERT_NO_FATAL_FAILURE(atMenu());
        }
        ASSERT_NO_FATAL_FAILURE(OpenTestSalonFromMenu());
        ASSERT_TRUE(RunUntil([&] { return Settled(ZELSalonTestState::kStateName); }));
        salon = dynamic_cast<ZELSalonTestState*>(Flow().GetCurrentState());
        ASSERT_NE(salon, nullptr);
        ASSERT_NE(salon->GetLevel(), nullptr);
        level = salon->GetLevel();
        controller = level->GetController();
        ASSERT_NE(controller, nullptr);
        // The intro starts on the level's first tick, which may come after the state settles:
        // a party spawned before it would lose its lists to the intro's lines.
        ASSERT_TRUE(RunUntil([&] { return level->IsInCutscene(); }, 30));
        if (inIntro) {
            ASSERT_NO_FATAL_FAILURE(inIntro());
        }
        ASSERT_TRUE(RunUntil([&] { return !level->IsInCutscene(); }, kMinute));
    }

    // A seated group of a seeded spawn: the seed that picks "walkin", taken again for the spawn.
    hst::HSTCustomerGroup* SpawnSeatedGroup()
    {
        return SeedSeatedSpawn() ? controller->CreateCustomerGroup() : nullptr;
    }
    // Seeds the spawns so that the next group to come is a seated one; false without a seed.
    bool SeedSeatedSpawn()
    {
        const hst::HSTStageInfo* stage = level->GetStage();
        if (!stage) return false;
        // The kind is the spawn's first draw.
        for (uint32_t seed = kSpawnSeed; seed < kSpawnSeed + 100; ++seed) {
            num::SeedRand15(seed);
            const num::IndexedName* kind = stage->Customers.PickWeightedRandom();
            if (!kind || kind->name != num::HashedName("walkin")) continue;
            num::SeedRand15(seed);
            return true;
        }
        return false;
    }

    bool Alive(const hst::HSTCustomerGroup* group) const
    {
        const auto& groups = controller->GetCustomerGroups();
        return std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == group; });
    }
    bool InLevel(const hst::HSTActor* actor) const
    {
        const hst::HSTObjList& objects = level->GetObjects();
        for (size_t i = 0; i < objects.Size(); ++i) {
            if (objects.At(i) == actor) return true;
        }
        return false;
    }

    // Frames until done, writing down each group state the group passes through while it lasts.
    bool Follow(const hst::HSTCustomerGroup* group, const std::function<bool()>& done, int maxFrames = kMinute)
    {
        return RunUntil(
            [&] {
                if (Alive(group)) {
                    // States are compared without case; written down in capitals.
                    std::string state = group->GetState().GetName();
                    std::transform(state.begin(), state.end(), state.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                    if (passed.empty() || passed.back() != state) passed.push_back(state);
                }
                return done();
            },
            maxFrames);
    }

    // The salon's click on the prop, as the mouse would give it once the prop is picked. The
    // player's actor first drops its demo list (which may wait on the assistant), so that the
    // click's list runs at once.
    void ClickProp(hst::HSTProp* prop)
    {
        ASSERT_NE(prop, nullptr);
        hst::HSTActor* self = salon->FindActor("self");
        ASSERT_NE(self, nullptr);
        self->ClearActionQueue();
        EXPECT_TRUE(salon->ClickObject(prop)) << prop->GetData();
    }
    hst::HSTProp* Prop(const char* name)
    {
        std::vector<hst::HSTProp*> found;
        level->FindProps(num::HashedName(name), found);
        return found.size() == 1 ? found.front() : nullptr;
    }

    // Each member's customer state, tile and action, for a failure's message.
    std::string MemberStates(const hst::HSTCustomerGroup* group) const
    {
        std::string out;
        if (!Alive(group)) return out;
        for (const auto& member : group->GetMembers()) {
            const hst::HSTAction* action = member.actor->GetCurrentAction();
            out += " [" + member.state.GetName() + " at " + std::to_string(member.actor->GetTileX()) + "," +
                   std::to_string(member.actor->GetTileY()) + " " +
                   (action ? action->GetName().GetName() : std::string("-")) + "]";
        }
        return out;
    }

    // A player's profile, current from now on.
    void MakeProfile()
    {
        ASSERT_NE(application->GetGameRMS(), nullptr);
        ASSERT_TRUE(application->GetGameRMS()->AddProfile("Salon", "", ""));
        ASSERT_NE(hst::HSTSaveData::Instance().GetCurrentProfile(), nullptr);
        // Items that name a course of their own (or are formed from parts) get the level's
        // first-order arrow; these cases watch the salon's arrow alone.
        hst::HSTItemData& items = hst::HSTItemData::Instance();
        items.Load();
        for (int32_t i = 0; i < static_cast<int32_t>(items.GetCount()); ++i) {
            if (const hst::HSTItemInfo* item = items.GetByIndex(i))
                hst::HSTSaveData::Instance().SetKeyword(item->Name.GetName() + "_seqhint_seen", 1);
        }
    }
    // The first group other than those given that waits for its order, within two minutes;
    // every group's patience is made long, so that none gives up meanwhile.
    hst::HSTCustomerGroup* NextWaitingGroup(const std::vector<const hst::HSTCustomerGroup*>& skip)
    {
        hst::HSTCustomerGroup* found = nullptr;
        RunUntil(
            [&] {
                for (const auto& group : controller->GetCustomerGroups()) {
                    if (std::find(skip.begin(), skip.end(), group.get()) != skip.end()) continue;
                    if (group->GetPatience().duration < kLongPatience)
                        group->GetPatience().remaining = group->GetPatience().duration = kLongPatience;
                    if (group->GetState() == num::HashedName("WAITING")) found = group.get();
                }
                return found != nullptr;
            },
            2 * kMinute);
        return found;
    }
    static constexpr float kLongPatience = 600.0f;

    ZELSalonTestState* salon = nullptr;
    hst::HSTLevel* level = nullptr;
    hst::HSTController* controller = nullptr;
    std::vector<std::string> passed;
};

// One shampoo for a seated group: fetched from the shelf, served at the table, paid at the
// register. The group goes through every state of its visit, the score rises by the order's
// value, the table is free again and the customers have left the level.
// A seeded spawn in the real salon: a seated party claims a table, its members come in at the
// door and take seats of that table.
TEST_F(ZELSalonServeTest, ASpawnedPartyClaimsATableAndComesInAtTheDoor)
{
    ASSERT_NO_FATAL_FAILURE(OpenSalon());
    hst::HSTCustomerGroup* group = SpawnSeatedGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->IsTakeout());
    hst::HSTTableGroup* tables = group->GetTableGroup();
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(tables->inUse);
    ASSERT_FALSE(group->GetMembers().empty());
    for (const auto& member : group->GetMembers()) {
        EXPECT_TRUE(InLevel(member.actor));
        EXPECT_NE(std::find(tables->seats.begin(), tables->seats.end(), member.seat), tables->seats.end());
    }
    EXPECT_FALSE(group->GetNeeds().empty());
}

TEST_F(ZELSalonServeTest, AGroupServedAtItsTableAndPaidAtTheRegisterLeaves)
{
    ASSERT_NO_FATAL_FAILURE(OpenSalon());
    hst::HSTCustomerGroup* group = SpawnSeatedGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_FALSE(group->IsTakeout());
    // Patience is not what is tested here: a second member may take its time to sit.
    group->GetPatience().remaining = group->GetPatience().duration = 600.0f;
    hst::HSTTableGroup* tables = group->GetTableGroup();
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(tables->inUse);
    std::vector<const hst::HSTActor*> members;
    for (const auto& member : group->GetMembers()) members.push_back(member.actor);

    ASSERT_TRUE(Follow(group, [&] { return Alive(group) && group->GetState() == num::HashedName("WAITING"); }))
        << testing::PrintToString(passed) << MemberStates(group);
    // A known order: one shampoo, off the shelf.
    group->GetNeeds() = {"shampoo"};
    group->UpdateOrderBubble();

    ASSERT_NO_FATAL_FAILURE(ClickProp(Prop("shelf_shampoo")));
    ASSERT_TRUE(Follow(group, [&] { return controller->CountInventoryItems() == 1; }));
    const int32_t scoreBefore = controller->GetScore();
    const int32_t servedBefore = controller->GetGroupsServed();
    ASSERT_NE(group->GetTableProp(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickProp(group->GetTableProp()));
    ASSERT_TRUE(Follow(group, [&] { return group->GetNeeds().empty(); }));
    EXPECT_EQ(controller->CountInventoryItems(), 0);
    EXPECT_EQ(group->GetOrderValue(), 10);

    // The register is clicked once the leader stands in a queue, paying: a payment taken while
    // the leader still walks there would be met by a fresh wait to pay.
    const hst::HSTActor* leader = group->GetLeader();
    ASSERT_TRUE(Follow(group, [&] {
        return Alive(group) && group->GetState() == num::HashedName("WAITING_TO_PAY") &&
               leader->GetCurrentAction() && leader->GetCurrentAction()->GetName() == num::HashedName("paying");
    })) << testing::PrintToString(passed);
    ASSERT_NO_FATAL_FAILURE(ClickProp(Prop("register")));
    // Paid, the bubble asking for the money goes while the client is still in the salon.
    ASSERT_TRUE(Follow(group, [&] { return !Alive(group) || group->GetState() == num::HashedName("PAID"); }));
    ASSERT_TRUE(Alive(group)) << testing::PrintToString(passed);
    ASSERT_NE(group->GetBubble(), nullptr) << "no payment bubble to close";
    ASSERT_TRUE(Follow(group, [&] { return !Alive(group) || group->GetBubble() == nullptr; }));
    EXPECT_TRUE(Alive(group)) << "the client walked out with the payment bubble up";
    ASSERT_TRUE(Follow(group, [&] { return !Alive(group); })) << testing::PrintToString(passed);

    // In this order, with the members' own steps between them ("new", the queue). "DONE"
    // lasts no frame: the group leaves with it, and the controller counts it served.
    const std::vector<std::string> course = {"START", "WAITING", "WORKING", "WAITING_TO_PAY", "PAID"};
    auto at = passed.begin();
    for (const std::string& state : course) {
        at = std::find(at, passed.end(), state);
        ASSERT_NE(at, passed.end()) << state << " missing or out of order in " << testing::PrintToString(passed);
    }
    EXPECT_EQ(controller->GetGroupsServed(), servedBefore + 1);
    // The order pays in coins, scaled by the hearts left, with any bonus for a quick delivery.
    EXPECT_GT(controller->GetScore(), scoreBefore);
    // Freed: the spawner may already have seated the next group there (frames follow the clock).
    const auto& groups = controller->GetCustomerGroups();
    EXPECT_TRUE(!tables->inUse || std::any_of(groups.begin(), groups.end(), [&](const auto& other) {
        return other->GetTableGroup() == tables;
    }));
    for (const hst::HSTActor* member : members) EXPECT_FALSE(InLevel(member));
}

// Nobody serves the group: its patience runs out, its members run the failure list and walk
// out, and its table is free for the next group.
TEST_F(ZELSalonServeTest, AGroupLeftAloneFailsAndFreesItsTable)
{
    ASSERT_NO_FATAL_FAILURE(OpenSalon());
    hst::HSTCustomerGroup* group = SpawnSeatedGroup();
    ASSERT_NE(group, nullptr);
    hst::HSTTableGroup* tables = group->GetTableGroup();
    ASSERT_NE(tables, nullptr);
    std::vector<hst::HSTActor*> members;
    for (const auto& member : group->GetMembers()) members.push_back(member.actor);
    const int32_t servedBefore = controller->GetGroupsServed();

    ASSERT_TRUE(Follow(group, [&] { return Alive(group) && group->GetState() == num::HashedName("FAILURE"); },
                       3 * kMinute))
        << testing::PrintToString(passed);
    // The members are on the failure list: angry, a sound, out of the door.
    for (hst::HSTActor* member : members) {
        ASSERT_TRUE(InLevel(member));
        // The list is queued in the frame the group fails; it starts on the member's next tick.
        const hst::HSTAction* current = member->GetCurrentAction();
        std::string names = current ? current->GetName().GetName() : std::string();
        for (const hst::HSTAction* queued : member->GetQueue()) names += " " + queued->GetName().GetName();
        EXPECT_NE(names.find("go_exit"), std::string::npos) << names;
    }
    EXPECT_FALSE(tables->inUse);
    ASSERT_TRUE(Follow(group, [&] { return !Alive(group); }, 2 * kMinute));
    // A group that never reached the register counts as lost, not served.
    EXPECT_EQ(controller->GetGroupsServed(), servedBefore);
    EXPECT_GE(controller->GetGroupsLost(), 1);
    for (const hst::HSTActor* member : members) EXPECT_FALSE(InLevel(member));
    EXPECT_EQ(passed.back(), "FAILURE");
}

// The first party that waits for its order in a profile gets the arrow over the shelf of its
// order; a click on the shelf moves it to the table and still sends the stylist for the item,
// a click on the table ends it. The profile remembers the hint: the next party waits without.
TEST_F(ZELSalonServeTest, TheFirstWaitingPartyOfAProfileIsShownItsShelfAndThenItsTable)
{
    // The stage's first group is a seated party.
    ASSERT_NO_FATAL_FAILURE(OpenSalon([&] { MakeProfile(); }, [&] { ASSERT_TRUE(SeedSeatedSpawn()); }));
    hst::HSTSaveData& save = hst::HSTSaveData::Instance();
    EXPECT_EQ(save.GetKeyword(ZELSalonTestState::kOrderHintKey), 0);
    // Every party asks for shampoo, the one item a shelf hands out alone.
    const auto shampooOnly = [&] {
        for (const auto& group : controller->GetCustomerGroups()) {
            if (group->GetState() != num::HashedName("WAITING")) group->GetNeeds() = {"shampoo"};
        }
    };
    hst::HSTCustomerGroup* group = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        shampooOnly();
        for (const auto& candidate : controller->GetCustomerGroups()) {
            candidate->GetPatience().remaining = candidate->GetPatience().duration = kLongPatience;
            if (candidate->GetState() == num::HashedName("WAITING")) group = candidate.get();
        }
        return group != nullptr;
    }, 2 * kMinute));
    // The arrow comes in the frame the party starts to wait.
    const auto& helpers = level->GetSequenceHelpers();
    ASSERT_EQ(helpers.size(), 1u);
    hst::HSTSequenceHelper* helper = helpers.front().get();
    hst::HSTProp* shelf = Prop("shelf_shampoo");
    ASSERT_NE(shelf, nullptr);
    const std::vector<hst::HSTObj*> course = {shelf, group->GetTableProp()};
    ASSERT_NE(course.back(), nullptr);
    EXPECT_EQ(helper->GetTargets(), course);
    EXPECT_EQ(helper->GetCurrentTarget(), shelf);
    EXPECT_EQ(save.GetKeyword(ZELSalonTestState::kOrderHintKey), 1);

    ASSERT_NO_FATAL_FAILURE(ClickProp(shelf));
    EXPECT_EQ(helper->GetCurrentTarget(), course.back());
    ASSERT_TRUE(Follow(group, [&] { return controller->CountInventoryItems() == 1; })) << "the shelf was not used";
    ASSERT_NO_FATAL_FAILURE(ClickProp(group->GetTableProp()));
    ASSERT_TRUE(RunUntil([&] { return level->GetSequenceHelpers().empty(); }, 2));

    hst::HSTCustomerGroup* next = NextWaitingGroup({group});
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(level->GetSequenceHelpers().empty());
    EXPECT_EQ(save.GetKeyword(ZELSalonTestState::kOrderHintKey), 1);
}

// No arrow when the settings' hints are off, or when the profile has seen it before.
struct ZELSalonNoHintCase {
    const char* name;
    bool hintsOn;
    int32_t seen;
};

class ZELSalonNoHintTest : public ZELSalonServeTest, public ::testing::WithParamInterface<ZELSalonNoHintCase> {};

TEST_P(ZELSalonNoHintTest, AWaitingPartyGetsNoArrow)
{
    const ZELSalonNoHintCase& param = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSalon([&] {
        MakeProfile();
        application->GetGameRMS()->SetHints(param.hintsOn);
        hst::HSTSaveData::Instance().SetKeyword(ZELSalonTestState::kOrderHintKey, param.seen);
    }));
    ASSERT_NE(NextWaitingGroup({}), nullptr);
    EXPECT_TRUE(level->GetSequenceHelpers().empty());
    EXPECT_EQ(hst::HSTSaveData::Instance().GetKeyword(ZELSalonTestState::kOrderHintKey), param.seen);
}

INSTANTIATE_TEST_SUITE_P(Salon, ZELSalonNoHintTest,
                         ::testing::Values(ZELSalonNoHintCase{"HintsOff", false, 0},
                                           ZELSalonNoHintCase{"SeenBefore", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The demo's walkers keep to their own spots: the queue spots' lines hold paying guests only,
// while the walkers go on looping their lists.
TEST_F(ZELSalonServeTest, TheDemoWalkersNeverStandInALine)
{
    ASSERT_NO_FATAL_FAILURE(OpenSalon());
    std::vector<const hst::HSTObj*> walkers;
    for (const std::string& name : ZELSalonTestState::GetCustomers()) {
        const hst::HSTActor* walker = salon->GetPerformer(name);
        ASSERT_NE(walker, nullptr) << name;
        walkers.push_back(walker);
    }
    std::vector<int32_t> runs;
    for (const std::string& name : ZELSalonTestState::GetCustomers()) runs.push_back(salon->GetRunCount(name));
    std::string queued;
    ASSERT_FALSE(RunUntil(
        [&] {
            for (const auto& spot : level->GetWaypointList(hst::HSTWP::kQueueSpot)) {
                for (const hst::HSTObj* occupant : spot->GetOccupants()) {
                    if (std::find(walkers.begin(), walkers.end(), occupant) != walkers.end())
                        queued = occupant->GetData();
                }
            }
            return !queued.empty();
        },
        kMinute))
        << queued << " stood in a line";
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_GT(salon->GetRunCount(ZELSalonTestState::GetCustomers()[i]), runs[i]) << ZELSalonTestState::GetCustomers()[i];
    }
}

// Esc on the intro skips it as the story panel's Skip button does, and the salon stays; once
// the intro is over Esc leaves for the menu.
TEST_F(ZELSalonServeTest, EscSkipsTheIntroAndThenLeaves)
{
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    ASSERT_NO_FATAL_FAILURE(OpenTestSalonFromMenu());
    ASSERT_TRUE(RunUntil([&] { return Settled(ZELSalonTestState::kStateName); }));
    salon = dynamic_cast<ZELSalonTestState*>(Flow().GetCurrentState());
    ASSERT_NE(salon, nullptr);
    level = salon->GetLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(RunUntil([&] { return CutsceneSkipButton(*level) != nullptr; }));
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return !level->IsInCutscene(); }, 60));
    EXPECT_TRUE(level->GetCutsceneManager()->WasLastSkipped());
    ASSERT_TRUE(RunUntil([&] { return !PopupOpen(hst::HSTCutscene::kStoryPopup); }));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(CurrentName(), ZELSalonTestState::kStateName);

    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return Settled("menu"); }));
    EXPECT_TRUE(running);
}

} // namespace

