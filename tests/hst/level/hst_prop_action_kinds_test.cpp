// The framework's prop-action keywords run on a prop of the script world: what each step
// changes, what it refuses and whether the rest of its set goes on.
#include "../interface/hst_bubble_fixture.h"
#include "../world/hst_pose_fixture.h"
#include "../world/hst_sound_fixture.h"
#include "audio/audio_manager.h"
#include "audio/recording_audio.h"
#include "core/random.h"
#include "hst/data/hst_config.h"
#include "hst/interface/hst_bubble.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop_action_kinds.h"
#include "hst/world/hst_mini_timer.h"
#include "hst_prop_script_fixture.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vanim_pack.h"
#include "scene/vfx/vfx_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

using hst::HSTProp;
using hst::HSTPropAction;

// The basin is the prop most tests run on. Its tea is what item steps fall back on, its offset of
// 3 shifts the alert bubble, and its extra states serve the timed challenge and the set_state
// test.
inline const char* kKindProps = R"(Props = {
  { Name = "seat_up", States = "free", ActiveLogic = "seat", AccessDir = "UP" },
  { Name = "table", States = "clean,dirty", ActiveLogic = "table", GrantItem = "cake" },
  { Name = "oven", States = "idle", BaseAnim = "no_such_anim", GrantItem = "bread" },
  { Name = "basin", States = "idle,won,lost,mouse_default_idle", BaseAnim = "basin", GrantItem = "tea",
    BubbleOffsetX = 3 },
})";

// Every state named in the prop table has an entry here, with nothing but its name given.
inline const char* kKindStates = R"(PropStates = {
  { Name = "free" }, { Name = "clean" }, { Name = "dirty" }, { Name = "idle" },
  { Name = "won" }, { Name = "lost" }, { Name = "mouse_default_idle" },
})";

// A prop with an animation (a bowl and the item placement) on the script world, and a HUD.
class HSTPropKindsTest : public HSTPropScriptTest {
public:
    void SetUp() override
    {
        // The base set-up runs first, then its prop tables are replaced. ResetWorld comes last so
        // that the props it makes find the new tables and the installed animations.
        HSTPropScriptTest::SetUp();
        WriteData(hst::HSTPropData::kFile, kKindProps);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, kKindStates);
        hst::HSTPropStateData::Instance().Load();
        // No effects: an earlier test may have left the process-wide table loaded with some.
        WriteData(vfx::VFXSystemData::kFileName, "SpecialFX = {}");
        vfx::VFXSystemData::Instance().LoadData();
        // The prop's look and the alert bubble's animations.
        std::vector<bones::VAnimData*> animations = hsttest::MakeBubbleAnimations();
        // The pose has two parts, the bowl and the item placement, so the alpha rows expect two
        // colours.
        animations.push_back(MakeQuadPose("basin", {{"bowl", 0.0f}, {"itemplacementx1", 20.0f}}));
        bones::VAnimFile* file = vanimtest::PackInMemory(animations);
        ASSERT_NE(file, nullptr);
        vanims_.AddFile(file);
        bones::VAnimCache::Install(&vanims_);
        ResetWorld();
    }
    void TearDown() override
    {
        // Undoes what the game hook test leaves behind: its config is a local object that no
        // longer exists by now, and its replaced keyword must not reach the next test.
        hst::HSTConfig::SetInstance(nullptr);
        hst::ResetPropActionFactoryForTests();
        // The level goes before the animation cache is uninstalled, while its props' animations
        // still have the cache they came from.
        level.reset();
        bones::VAnimCache::Install(nullptr);
        HSTPropScriptTest::TearDown();
    }
    void OnWorldReset() override
    {
        // Each reset makes a new basin and a new HUD, so a pointer kept from before a ResetWorld
        // must not be used after it.
        basin = AddProp("basin", 16, 10);
        level->SetGameUI(new hst::HSTGameUI(level.get()));
    }

    // The list as one set on the basin, then frames of the prop's own update.
    void Run(const std::string& list, int frames, hst::HSTObj* context = nullptr)
    {
        // Without a context the basin acts for itself. An empty list adds no steps, which leaves
        // only the frames to run.
        basin->AddActions(list, context ? context : basin, false, "kinds test");
        TickBasin(frames);
    }
    void TickBasin(int frames)
    {
        // Only the basin is ticked, not the level. Actors do not move on during these frames;
        // tests that need them step the whole world instead.
        for (int i = 0; i < frames; ++i) basin->Tick(kScriptFrame);
    }
    // Whether the trace step "t_step[after]" that ends a row's list was started.
    static bool AfterRan()
    {
        for (const std::string& line : TakePropTrace()) {
            if (line == "start after") return true;
        }
        return false;
    }
    std::vector<num::ColorARGB> PartColours() const
    {
        std::vector<num::ColorARGB> colours;
        for (const auto& part : basin->GetAnimation()->parts) colours.push_back(part->colour);
        return colours;
    }
    bones::VAnimInstance::PartData* Placement() const
    {
        // Looked up afresh at each call, since a reset replaces the basin and its animation.
        return basin->GetAnimation()->FindPart(num::HashedName("itemplacementx1"));
    }
    const hst::HSTItemInfo* Item(const char* name) { return hst::HSTItemData::Instance().Find(std::string(name)); }
    int32_t CountInventory(const char* name)
    {
        int32_t count = 0;
        // Goes over every slot the controller can have, whatever its present capacity; empty ones
        // give null and add nothing.
        for (int32_t slot = 0; slot < hst::HSTController::kInventorySlots; ++slot) {
            const hst::HSTItemInfo* item = Controller().GetInventoryItemInfo(slot);
            count += item && item->Name == num::HashedName(name);
        }
        return count;
    }
    // The key a sync on the basin registers under.
    std::string SyncKey(const char* name) const
    {
        // The key is the name followed by the serial as eight hex digits: serial 0x1f makes
        // "meet0000001f". It ties a meeting to one prop, so the same name on another prop is
        // another meeting point.
        char serial[16];
        std::snprintf(serial, sizeof(serial), "%08x", basin->GetSerial());
        return std::string(name) + serial;
    }

    HSTProp* basin = nullptr;
    // Held by the fixture because the cache is installed by address and has to live until TearDown
    // uninstalls it.
    bones::VAnimCache vanims_{bones::VAnimCache::NoPack{}};
};

// One row of a table test: prepare the world, run one list on the basin, then look at the result.
struct KindRow {
    const char* list;  // one set on the basin, mostly ending in t_step[after]
    // The rows mostly allow two frames for each step, so a list of three steps gets 6. A new row
    // with fewer could be checked before its last step has run.
    int frames;
    std::function<void(HSTPropKindsTest&)> before;  // may be empty
    std::function<void(HSTPropKindsTest&)> check;
    const char* logged = "";  // a text the run must log; empty: no complaints
};

void RunKindRows(HSTPropKindsTest& test, const std::vector<KindRow>& rows)
{
    for (const KindRow& row : rows) {
        SCOPED_TRACE(row.list);
        // A new world for each row keeps score, flags, inventory and states from carrying over.
        test.ResetWorld();
        if (row.before) row.before(test);
        // Trace and log are emptied after the row's preparation, so only what the list itself does
        // is seen by the checks.
        ActionTrace().clear();
        testsupport::LogCapture::Clear();
        test.Run(row.list, row.frames);
        if (*row.logged) {
            EXPECT_TRUE(HSTPropKindsTest::Logged(row.logged)) << row.logged << "\n" << HSTPropKindsTest::Log();
        }
        // A failed ASSERT inside a check leaves only that function, and the loop goes on with the
        // next row.
        row.check(test);
    }
}

TEST_F(HSTPropKindsTest, ImmediateKindsChangeTheWorldAndGateTheirSet)
{
    using T = HSTPropKindsTest;
    // Hangs a cake on the basin and adds bread until the inventory refuses more. A cake count of 0
    // afterwards then shows that the full inventory took nothing.
    const auto fillInventory = [](T& t) {
        t.basin->AttachItem(t.Item("cake"));
        while (t.AddItem("bread")) {
        }
    };
    // The set_alpha rows clamp to the range 0 to 1: -1 gives alpha 00 and 2.5 gives FF, while 0.5
    // * 255 = 127.5 is cut to 7F. Without a parameter the prop becomes opaque again. A flag check
    // without a name acts as if the flag were not set.
    const std::vector<KindRow> rows = {
        // Too short a glow lasts the default half second.
        {"GLOW[0.005]", 27, {}, [](T& t) {
             // At 60 frames a second, 27 frames are 0.45 s, still inside the default half second;
             // the 6 more ticks make 0.55 s and the glow is over.
             EXPECT_TRUE(t.basin->IsGlowing());
             t.TickBasin(6);
             EXPECT_FALSE(t.basin->IsGlowing());
         }},
        {"Glow", 27, {}, [](T& t) { EXPECT_TRUE(t.basin->IsGlowing()); }},
        {"set_alpha[-1]", 2, {}, [](T& t) { EXPECT_EQ(t.PartColours(), (std::vector<num::ColorARGB>{0x00FFFFFFu, 0x00FFFFFFu})); }},
        {"set_alpha[0.5]", 2, {}, [](T& t) { EXPECT_EQ(t.PartColours()[0], 0x7FFFFFFFu); }},
        {"set_alpha[2.5]", 2, {}, [](T& t) { EXPECT_EQ(t.PartColours()[0], 0xFFFFFFFFu); }},
        {"set_alpha[0], set_alpha", 4, {}, [](T& t) { EXPECT_EQ(t.PartColours()[1], 0xFFFFFFFFu); }},
        {"check_flag, t_step[after]", 4, {}, [](T&) { EXPECT_FALSE(AfterRan()); }},
        {"check_notflag, t_step[after]", 4, {}, [](T&) { EXPECT_TRUE(AfterRan()); }},
        {"set_flag[Door], check_flag[DOOR], t_step[after]", 6, {}, [](T& t) {
             EXPECT_TRUE(AfterRan());
             EXPECT_TRUE(t.level->HasFlag(num::HashedName("door")));
         }},
        {"set_flag[door], unset_flag[door], check_notflag[door], t_step[after]", 8, {}, [](T&) { EXPECT_TRUE(AfterRan()); }},
        // A full inventory keeps the item on the prop and stops the set.
        {"give_attached_item, t_step[after]", 4, fillInventory, [](T& t) {
             // A step that cannot hand over its item ends the set, so steps placed after it may
             // rely on the item having been given.
             EXPECT_FALSE(AfterRan());
             EXPECT_EQ(t.basin->GetAttachedItem(), t.Item("cake"));
             EXPECT_EQ(t.CountInventory("cake"), 0);
         }},
        {"give_attached_item, t_step[after]", 4, [](T& t) { t.basin->AttachItem(t.Item("cake")); }, [](T& t) {
             EXPECT_TRUE(AfterRan());
             EXPECT_EQ(t.basin->GetAttachedItem(), nullptr);
             EXPECT_EQ(t.CountInventory("cake"), 1);
         }},
        // No such item: the prop's GrantItem instead.
        {"give_item[nothing], give_item[cake]", 4, {}, [](T& t) {
             // The world starts with one tea in the inventory, and the fallback adds the second.
             // The same first tea explains the drop_item rows: without a name the basin's tea is
             // taken and 0 remain, with an unknown name nothing is taken and 1 remains.
             EXPECT_EQ(t.CountInventory("tea"), 2);
             EXPECT_EQ(t.CountInventory("cake"), 1);
         }},
        {"drop_item", 2, {}, [](T& t) { EXPECT_EQ(t.CountInventory("tea"), 0); }},
        {"drop_item[nothing]", 2, {}, [](T& t) { EXPECT_EQ(t.CountInventory("tea"), 1); },
         "Can't find item nothing to take from player!"},
        // An item the table lacks falls back on the prop's GrantItem.
        {"attach_item[cake], attach_item[nothing]", 4, {}, [](T& t) {
             // The second attach replaces the cake. The placement part becomes visible and shows
             // the image named "item_" plus the item's name.
             EXPECT_EQ(t.basin->GetAttachedItem(), t.Item("tea"));
             EXPECT_TRUE(t.Placement()->visible);
             EXPECT_EQ(t.Placement()->imageOverride, "item_tea");
         }},
        // Nobody sits at the basin: nobody needs what it gives.
        {"verify_cneed, t_step[after]", 4, {}, [](T&) { EXPECT_FALSE(AfterRan()); }},
        {"add_score[5], add_score[0], add_score[-2]", 6, {}, [](T& t) {
             // Only the 5 counts: the step ignores the negative amount, although the level's own
             // AddScore takes one. The last gain stays 0 because the score is shown only with the
             // second parameter, as in the next row.
             EXPECT_EQ(t.Controller().GetScore(), 5);
             EXPECT_EQ(t.Controller().GetLastGain(), 0);
         }},
        {"add_score[5, 1]", 2, {}, [](T& t) { EXPECT_EQ(t.Controller().GetLastGain(), 5); }},
        {"delete[PROP], t_step[after]", 4, {}, [](T& t) {
             // A wrong number of parameters deletes nothing, yet the set goes on.
             EXPECT_TRUE(AfterRan());
             EXPECT_FALSE(t.oven->IsMarkedForRemoval());
         }, "remove[] requires 2 parameters: Type, Name"},
        {"delete[PROP, oven, x]", 2, {}, [](T& t) { EXPECT_FALSE(t.oven->IsMarkedForRemoval()); },
         "remove[] requires 2 parameters: Type, Name"},
        {"delete[DECO, oven], delete[prop, table]", 4, {}, [](T& t) {
             // An unknown type matches nothing, even with the right name. A match is only marked
             // here; the object remains in the level for now.
             EXPECT_FALSE(t.oven->IsMarkedForRemoval());
             EXPECT_TRUE(t.table->IsMarkedForRemoval());
             EXPECT_FALSE(t.seat->IsMarkedForRemoval());
         }, "Deleted 1 objects of name table and type prop"},
        {"alert[1, 2]", 2, {}, [](T& t) {
             const hst::HSTBubble* bubble = t.basin->GetBubble();
             ASSERT_NE(bubble, nullptr);
             EXPECT_EQ(bubble->GetImages(), std::vector<std::string>{"emote_prompt"});
             EXPECT_TRUE(bubble->IsEmoteMode());
             EXPECT_TRUE(bubble->HasNoHearts());
             // The prop's own offset of 3 plus the step's 1 gives 4; the prop sets no vertical
             // offset, so y is the 2 alone.
             EXPECT_FLOAT_EQ(bubble->offset.x, 4.0f);
             EXPECT_FLOAT_EQ(bubble->offset.y, 2.0f);
             EXPECT_FLOAT_EQ(bubble->scale, 0.7f);
         }},
        {"alert, stop_alert", 4, {}, [](T& t) { EXPECT_EQ(t.basin->GetBubble(), nullptr); }},
        // The effect system has neither effect: each call reaches the prop, which says so.
        {"play_fx[steam], play_fx[smoke], stop_fx[STEAM]", 6, {}, [](T& t) {
             EXPECT_TRUE(t.basin->GetPlayingFX().empty());
             const std::string log = testsupport::LogCapture::Text();
             EXPECT_NE(log.find("called for FX: steam which doesn't exist"), std::string::npos) << log;
             EXPECT_NE(log.find("called for FX: smoke which doesn't exist"), std::string::npos) << log;
         }},
    };
    RunKindRows(*this, rows);
}

TEST_F(HSTPropKindsTest, ANeedCheckLetsTheSetGoOnOnlyForWhatTheSeatedGroupNeeds)
{
    const struct {
        const char* list;
        bool goesOn;
    } cases[] = {{"verify_cneed[cake], t_step[after]", true}, {"verify_cneed[bread], t_step[after]", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ResetWorld();
        // The customers count as using the seat once their group holds the table group that the
        // seat belongs to. The assertion below makes sure of this link, without which both rows
        // would stop for the wrong reason.
        group->SetTableGroup(Controller().FindTableGroupOfProp(seat));
        ASSERT_EQ(Controller().FindCustomerGroupUsingProp(seat), group);
        group->GetNeeds().push_back("cake");
        // The list runs on the seat and not on the basin, because the need is looked up through
        // the prop that runs the step.
        seat->AddActions(c.list, seat, false, "kinds test");
        for (int i = 0; i < 4; ++i) seat->Tick(kScriptFrame);
        EXPECT_EQ(AfterRan(), c.goesOn);
    }
}

TEST_F(HSTPropKindsTest, SetStateEntersTheSameStateAgainOnlyForTheMouseIdle)
{
    const struct {
        const char* state;
        bool reentered;
    } cases[] = {{"idle", false}, {"mouse_default_idle", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ResetWorld();
        basin->SetState(c.state, false);
        // Thirty frames bring the time in the state to about half a second. After set_state it is
        // near 0 if the state was entered again and still about 0.5 if not, so 0.1 separates the
        // two.
        TickBasin(30);
        Run(std::string("set_state[") + c.state + "]", 1);
        EXPECT_EQ(basin->GetTimeInState() < 0.1f, c.reentered) << basin->GetTimeInState();
    }
}

TEST_F(HSTPropKindsTest, PickupsQueueOnceOnlyForTheFirstUser)
{
    const struct {
        const char* list;
        int users;
        size_t queued;
    } cases[] = {
        {"queue_item_pickup_once[cake]", 1, 1u},
        {"queue_item_pickup_once[cake]", 2, 0u},
        {"queue_item_pickup[cake, 1]", 2, 0u},
        {"queue_item_pickup[cake]", 2, 1u},
        // No item named: the context prop's GrantItem.
        {"queue_item_pickup", 0, 1u},
        {"queue_item_pickup[cake], queue_item_pickup[bread], dequeue_item_pickup", 0, 1u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ResetWorld();
        // Each call counts one more user. With a second user the once form queues nothing, and a
        // second parameter of 1 on the plain form does the same.
        for (int i = 0; i < c.users; ++i) basin->SetIsQueuedForUse(true);
        Run(c.list, 6);
        const auto& pickups = level->GetGameUI()->GetQueuedPickups();
        ASSERT_EQ(pickups.size(), c.queued);
        EXPECT_TRUE(NoComplaints()) << Log();
    }
    // Reads the world left by the last row: cake and bread were queued and the dequeue took the
    // cake from the front. That row must therefore stay last.
    EXPECT_EQ(level->GetGameUI()->GetQueuedPickups()[0], Item("bread"));
}

TEST_F(HSTPropKindsTest, TheGameHookReplacesAFrameworkKeywordOnce)
{
    struct GameConfig : hst::HSTConfig {
        void RegisterPropActions() override
        {
            // Counts how often the factory asks the game for its keywords.
            ++runs;
            // The keyword is registered in capitals and created in small letters below. The game's
            // entry wins over the framework's of the same name, while the other keywords keep
            // their framework kinds.
            HSTPropAction::Register("GLOW", &MakeTraceStep);
        }
        int runs = 0;
    } game;
    hst::HSTConfig::SetInstance(&game);
    // The factory may already be filled from an earlier test. Emptying it makes the next creation
    // register again, this time with the local config in place.
    hst::ResetPropActionFactoryForTests();
    std::unique_ptr<HSTPropAction> glow(HSTPropAction::CreateFromName("glow", basin, "", nullptr));
    std::unique_ptr<HSTPropAction> wait(HSTPropAction::CreateFromName("Wait", basin, "", nullptr));
    std::unique_ptr<HSTPropAction> again(HSTPropAction::CreateFromName("WAIT_RANDOM", basin, "", nullptr));
    EXPECT_NE(dynamic_cast<TracePropAction*>(glow.get()), nullptr);
    EXPECT_NE(dynamic_cast<hst::HSTPropWait*>(wait.get()), nullptr);
    EXPECT_NE(dynamic_cast<hst::HSTPropWaitRandom*>(again.get()), nullptr);
    // Three creations, but a single registration: the first one fills the factory for all.
    EXPECT_EQ(game.runs, 1);
}

TEST_F(HSTPropKindsTest, SoundsPlayOnlyFromShownPropsAndLoopsHoldByReference)
{
    audio::AudioManager::ResetForTests();
    testsupport::ScopedRecordingAudio recording;
    WriteData("sounds/drip.wav", "drip bytes");
    WriteData("sounds/tap.wav", "tap bytes");
    WriteData("sounds/segments.lua", "AudioSegments = {}");
    WriteData("sounds/soundbank.lua", "SoundBank = { { Name = 'drip', Filename = 'sounds/drip.wav' },"
                                      "              { Name = 'tap', Filename = 'sounds/tap.wav' } }");
    recording->Init("sounds/soundbank.lua", false);
    audio::AudioManager& manager = audio::AudioManager::GetInstance();
    ASSERT_TRUE(manager.Load(new OneSoundMap("drip", "tap"), true, false));
    // Counts the recorded plays of the drip file alone, so the tap loop does not enter the number.
    const auto drips = [&] {
        size_t count = 0;
        for (const auto& call : recording->Calls("sample")) count += call.name == "sounds/drip.wav";
        return count;
    };

    // A hidden prop neither plays a sound nor takes hold of a loop. Had the hidden loop_sound
    // counted, the two stops further down would not be enough to end the tap.
    basin->SetVisible(false);
    Run("play_sound[drip], loop_sound[tap]", 4);
    manager.Update(0.016f);
    EXPECT_EQ(drips(), 0u);
    basin->SetVisible(true);
    Run("play_sound[drip]", 2);
    manager.Update(0.016f);
    EXPECT_EQ(drips(), 1u);

    // Two starts hold the loop twice. One stop gives back one hold and the sound plays on; the
    // next stop releases the last one and reaches the audio.
    Run("loop_sound[tap], loop_sound[tap], stop_sound[tap]", 6);
    manager.Update(0.016f);
    EXPECT_TRUE(recording->Calls("stop").empty());
    Run("stop_sound[tap]", 2);
    manager.Update(0.016f);
    EXPECT_EQ(recording->Calls("stop").size(), 1u);
    audio::AudioManager::ResetForTests();
}

// ---- Waits, timers, meeting points and conditions ------------------------------------------

TEST_F(HSTPropKindsTest, WaitsTakeWholeSecondsOrARandomMoment)
{
    const struct {
        const char* list;
        // Also -1 for a list without a parameter, which is treated like a negative one. A fraction
        // is cut off, so 2.9 waits 2 seconds.
        float seconds;  // below 0: a random moment from the seeded generator
    } cases[] = {{"wait[0]", 0.0f}, {"wait[2.9]", 2.0f}, {"WAIT[-3]", -1.0f}, {"wait", -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ResetWorld();
        // The test draws the expected value itself and then seeds again, so the step draws the
        // same number. This holds only while nothing else draws from the generator between the
        // second seeding and the start of the wait.
        num::ResetRandomForTests(7);
        const float expected = c.seconds >= 0.0f ? c.seconds : num::GetRandom().RangeFloat(0.01f, 1.0f);
        num::ResetRandomForTests(7);
        Run(std::string(c.list) + ", t_step[after]", 1);
        const auto* wait = dynamic_cast<const hst::HSTPropWait*>(basin->GetRunningAction());
        ASSERT_NE(wait, nullptr);
        EXPECT_FLOAT_EQ(wait->GetCounter().duration, expected);
        TakePropTrace();
        // The first update after the start ends a wait of nothing.
        TickBasin(1);
        // Only the address is compared, since a wait that has ended need not exist any more.
        EXPECT_EQ(basin->GetRunningAction() == wait, c.seconds != 0.0f);
    }
}

TEST_F(HSTPropKindsTest, RandomWaitsDrawFromTheFifteenBitSource)
{
    const struct {
        const char* list;
        // The wait is the base plus a remainder of the range: [2, 5] gives 2 to 6 and [4] gives 0
        // to 3. A third parameter is ignored, and a range of 0 or less leaves the base alone with
        // a complaint.
        int32_t base;
        int32_t range;  // 0: none, the base alone
        const char* logged;
    } cases[] = {
        {"wait_random[4]", 0, 4, ""},
        {"wait_random[2, 5]", 2, 5, ""},
        {"wait_random[2, 5, 9]", 2, 5, ""},
        {"wait_random[3, 0]", 3, 0, "wait_random needs a range above 0"},
        {"wait_random[-2]", 0, 0, "wait_random needs a range above 0"},
    };
    for (const auto& c : cases) {
        // Several seeds, because a single draw could agree with a wrong base or range by chance.
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
            SCOPED_TRACE(std::string(c.list) + " seed " + std::to_string(seed));
            ResetWorld();
            num::SeedRand15(seed);
            const int32_t expected = c.base + (c.range > 0 ? num::Rand15() % c.range : 0);
            num::SeedRand15(seed);
            Run(c.list, 1);
            const auto* wait = dynamic_cast<const hst::HSTPropWait*>(basin->GetRunningAction());
            ASSERT_NE(wait, nullptr);
            EXPECT_FLOAT_EQ(wait->GetCounter().duration, static_cast<float>(expected));
            if (*c.logged) {
                EXPECT_TRUE(Logged(c.logged)) << Log();
            }
        }
    }
    ResetWorld();
    // Without any parameter the step is reported and left out, but the rest of the set still runs.
    Run("wait_random, t_step[after]", 3);
    EXPECT_TRUE(Logged("Must specify at least one parameter for wait_random"));
    EXPECT_TRUE(AfterRan());
}

TEST_F(HSTPropKindsTest, TheTimedChallengeIsWonOnlyInsideItsWindow)
{
    // The challenge lasts 10 s, or 600 frames, so the rows interrupt it after 120, 300 and 420
    // frames. The first is too early and changes nothing, the second wins and ends it, the third
    // is too late: the state becomes lost at once, but the challenge keeps running to its end.
    const struct {
        float progress;
        bool answer;
        const char* state;
        bool running;
    } cases[] = {{0.2f, false, "idle", true}, {0.5f, true, "won", false}, {0.7f, false, "lost", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        ResetWorld();
        Run("wait_timer_interactive[10, 0.5, lost, won], t_step[after]", 1);
        const auto* challenge = dynamic_cast<const hst::HSTPropWaitTimerFailable*>(basin->GetRunningAction());
        ASSERT_NE(challenge, nullptr);
        ASSERT_NE(challenge->GetTimer(), nullptr);
        EXPECT_EQ(challenge->GetTimer()->GetName(), "pa_timer_f_basin");
        EXPECT_FLOAT_EQ(challenge->GetOkFraction(), 0.5f);
        TickBasin(static_cast<int>(c.progress * 600.0f));
        // The answer is true only for the interruption that wins.
        EXPECT_EQ(basin->InterruptRunningAction(), c.answer);
        TickBasin(1);
        EXPECT_EQ(basin->GetState().GetName(), c.state);
        EXPECT_EQ(basin->GetRunningAction() == challenge, c.running);
    }
    // After the time the challenge ends lost, and the item placement is opaque again.
    Run("", 600);
    // The world is still that of the last row, whose challenge was left running. Its 422 frames
    // and these 600 are well past the 600 of the whole time.
    EXPECT_EQ(basin->GetState().GetName(), "lost");
    EXPECT_EQ(basin->GetRunningAction(), nullptr);
    EXPECT_EQ(Placement()->colour, 0xFFFFFFFFu);
}

TEST_F(HSTPropKindsTest, TheTimedChallengeClampsItsTimeAndFraction)
{
    const struct {
        const char* list;
        float seconds;
        float fraction;
    } cases[] = {{"wait_timer_interactive[0, 5, lost, won]", 1.0f, 1.0f},
                 {"wait_timer_interactive[500, 0, lost, won]", 100.0f, 0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ResetWorld();
        Run(c.list, 1);
        const auto* challenge = dynamic_cast<const hst::HSTPropWaitTimerFailable*>(basin->GetRunningAction());
        ASSERT_NE(challenge, nullptr);
        EXPECT_FLOAT_EQ(challenge->GetCounter().duration, c.seconds);
        EXPECT_FLOAT_EQ(challenge->GetOkFraction(), c.fraction);
    }
    ResetWorld();
    // Three parameters instead of four: unlike wait_random without a parameter, this failure also
    // keeps the following step from running.
    Run("wait_timer_interactive[10, 0.5, lost], t_step[after]", 4);
    EXPECT_TRUE(Logged("prop_timer_failable requires 4 parameters"));
    EXPECT_FALSE(AfterRan());
    EXPECT_EQ(basin->GetRunningAction(), nullptr);
}

TEST_F(HSTPropKindsTest, TheMiniTimerWaitShowsItsTimerUntilItEnds)
{
    Run("wait_timer[1], t_step[after]", 1);
    const auto* wait = dynamic_cast<const hst::HSTPropWaitTimer*>(basin->GetRunningAction());
    ASSERT_NE(wait, nullptr);
    ASSERT_NE(wait->GetTimer(), nullptr);
    // The timer is named after its prop, with a prefix that differs from the one used by the timed
    // challenge.
    EXPECT_EQ(wait->GetTimer()->GetName(), "pa_timer_basin");
    EXPECT_FLOAT_EQ(wait->GetCounter().duration, 1.0f);
    // An interruption does not end it.
    EXPECT_TRUE(basin->InterruptRunningAction());
    TickBasin(30);
    EXPECT_EQ(basin->GetRunningAction(), wait);
    TakePropTrace();
    // With the first frame and the 30 above this makes 63 frames, just over the one second of the
    // wait, so the next step has started.
    TickBasin(32);
    EXPECT_TRUE(AfterRan());
}

// The prop itself is one of the parties. A count of 3 thus needs two actors, a count of 1 is
// raised to 2, and a missing count means 2.
TEST_F(HSTPropKindsTest, APropMeetsTheActorsThatSyncOnItsBehalf)
{
    const struct {
        const char* list;
        int actors;
        bool met;
    } cases[] = {
        // A count below 2 still needs a partner.
        {"sync[meet, 1], t_step[after]", 0, false},
        {"sync[meet, 1], t_step[after]", 1, true},
        {"sync[meet, 3], t_step[after]", 1, false},
        {"sync[meet, 3], t_step[after]", 2, true},
        {"sync[meet], t_step[after]", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " actors " + std::to_string(c.actors));
        ResetWorld();
        // One frame lets the prop arrive first with its own count. The actors sync without a
        // count, and in the rows with 3 the prop's number still holds: one actor is not enough.
        Run(c.list, 1);
        const auto* sync = dynamic_cast<const hst::HSTPropSync*>(basin->GetRunningAction());
        ASSERT_NE(sync, nullptr);
        EXPECT_EQ(sync->GetKey(), num::HashedName(SyncKey("meet")));
        // The basin is the context of the actor's list, so the key gets the basin's serial and not
        // the actor's. With itself as context the actor would wait at another point.
        if (c.actors > 0) bob->AddActions("sync[meet]", basin, false, "kinds test");
        if (c.actors > 1) cara->AddActions("sync[meet]", basin, false, "kinds test");
        // Steps the whole world, since the actors have to run their lists as well as the prop.
        Step(0.5f);
        EXPECT_EQ(AfterRan(), c.met);
    }
}

TEST_F(HSTPropKindsTest, ConditionalListsGoBehindTheirOwnSetAheadOfLaterSets)
{
    // The new world's score is 0, so "score >= 0" holds and "score > 0" does not. The chosen list
    // does not run in place: z from the same set comes first, then x and y, and only then the set
    // added afterwards.
    const struct {
        const char* list;
        std::vector<std::string> order;
        const char* logged;
    } cases[] = {
        {"if_then[score >= 0, [t_step[x], t_step[y]]], t_step[z]", {"z", "x", "y", "later"}, ""},
        {"if_then[score > 0, [t_step[x], t_step[y]]], t_step[z]", {"z", "later"}, ""},
        {"if_then_else[score >= 0, [t_step[x]], [t_step[y]]], t_step[z]", {"z", "x", "later"}, ""},
        {"if_then_else[score > 0, [t_step[x]], [t_step[y]]], t_step[z]", {"z", "y", "later"}, ""},
        // The else list fails: nothing runs, whatever the condition.
        {"if_then_else[score >= 0, [t_step[x]], [no_such_kind]], t_step[z]", {"z", "later"},
         "Failed to create if_then_else actions!"},
        {"if_then[score >= 0], t_step[z]", {"z", "later"},
         "if_then clauses must contain two parameters if_then[condition, [outcome]]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ResetWorld();
        basin->AddActions(c.list, basin, false, "kinds test");
        // Queued before the first tick, so it is already waiting when the condition is evaluated
        // and the chosen steps have to be put in front of it.
        basin->AddActions("t_step[later]", basin, false, "kinds test");
        TickBasin(20);
        std::vector<std::string> started;
        for (const std::string& line : TakePropTrace()) {
            // Keeps only the lines that report a start and cuts off the six characters of "start
            // ", leaving the step's parameter.
            if (line.rfind("start ", 0) == 0) started.push_back(line.substr(6));
        }
        EXPECT_EQ(started, c.order);
        if (*c.logged) {
                EXPECT_TRUE(Logged(c.logged)) << Log();
            }
    }
}

} // namespace
} // namespace hsttest
