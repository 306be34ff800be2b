/*
 * Runs script actions on items, props, decorations and created objects in a small test world, then
 * checks the inventory, the pickup queue, the props and the log. Most tests are tables whose rows
 * give a script, the seconds to run it, a text expected in the log and a check. A closing
 * t_instant[a] serves as a marker: its trace tells whether the set went on or an earlier action
 * cancelled the rest. Rows assume a fresh world, so none may build on what another row changed.
 * Tests that need a prop state or a sound device prepared beforehand step the world themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/base_audio.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/world/hst_action.h"
#include "hst/world/hst_action_object.h"
#include "hst/world/hst_deco.h"
#include "hst_script_fixture.h"

namespace hsttest {
namespace {

// The table's first state takes half a second and may be interrupted; "dirty" lasts one play
// of its (missing) animation.
const char* kObjectPropStates = R"(PropStates = {
  { Name = "clean", ActivationTime = 0.5, ActivationAnim = "wipe", CanInterrupt = 1 },
  { Name = "dirty", ActivationTime = -1, ActivationAnim = "scrub" },
  { Name = "idle" },
  { Name = "humming", ActivationTime = 5, ActivationAnim = "wipe", ActivationSFX = "hum" },
})";

// Adds to the base world what these actions work on: prop states, a decoration, a game interface
// for the pickup queue and a seated group that needs a cake.
class HSTActionObjectTest : public HSTScriptTest {
protected:
    // The order matters. The data files are written before they are loaded, and loaded before the
    // world is built, because the table and the decoration look up their records. The hook is
    // assigned after the base SetUp, so the closing ResetWorld is what gives the first test a
    // world with these additions.
    void SetUp() override
    {
        HSTScriptTest::SetUp();
        WriteData(hst::HSTPropStateData::kFile, kObjectPropStates);
        hst::HSTPropStateData::Instance().Load();
        // A decoration record with nothing to show: the image action only needs it found.
        WriteData(hst::HSTDecoData::kFile, R"(Decos = { { Name = "fountain" } })");
        hst::HSTDecoData::Instance().Load();
        // Works through the parameter and captures nothing. What belongs to the level is added
        // here rather than once in SetUp, since a reset has to supply it again.
        onReset = [](HSTScriptTest& t) {
            t.level->SetGameUI(new hst::HSTGameUI(t.level.get()));
            t.group->SetTableGroup(t.Controller().GetTableGroups().front().get());
            // This need is what lets verify_cneed[cake] pass and verify_cneed[tea] cancel.
            t.group->GetNeeds().push_back("cake");
            auto* deco = new hst::HSTDeco(t.level.get());
            deco->Init("fountain");
            t.level->AddObject(deco);
            // The table re-enters its first state now that the state table is loaded.
            t.table->SetState("clean", 0);
        };
        ResetWorld();
    }

    // Counts objects of whatever type under a name, so the same helper shows that an oven is gone
    // and that the actor Cust is still there.
    static size_t CountNamed(HSTScriptTest& t, const std::string& name)
    {
        std::vector<hst::HSTObj*> found;
        t.level->FindObjectsByName(name, found);
        return found.size();
    }
    static bool Has(HSTScriptTest& t, const char* item) { return t.Controller().HasInventoryItem(num::HashName(item)); }
    // The queue belongs to the game interface of the current level, so the reference must not be
    // kept across a ResetWorld.
    static const std::vector<const hst::HSTItemInfo*>& Pickups(HSTScriptTest& t)
    {
        return t.level->GetGameUI()->GetQueuedPickups();
    }
};

// The marker's trace when the set reached it: it started and finished.
const char* kRuns = "start a, finish a";
// The marker's trace when an earlier action cancelled the set: it was deleted without ever
// starting.
const char* kCancelled = "delete a";

// Two kinds of failure have to stay apart. A give, drop or queue action that finds nothing to work
// on only logs, and the set goes on: "drop_item, t_instant[a]" still runs the marker. The verify
// and check actions cancel the rest of the set, both when the answer is no and when their
// parameter is missing.
TEST_F(HSTActionObjectTest, ItemRows)
{
    RunScriptRows({
        {"give_item[cake]", kScriptFrame, "Adding item cake", [](HSTScriptTest& t) { EXPECT_TRUE(Has(t, "cake")); }},
        // An unknown name falls back to the prop's granted item.
        {"set[oven], give_item[zzz]", kScriptFrame, "Adding item bread", [](HSTScriptTest& t) { EXPECT_TRUE(Has(t, "bread")); }},
        {"give_item[zzz]", kScriptFrame, "Can't find item zzz to give player!", nullptr},
        {"give_item", kScriptFrame, "Can't find item unknown to give player!", nullptr},
        // Tea and three cakes fill the four slots; the bread finds no room.
        {"give_item[cake], give_item[cake], give_item[cake], give_item[bread], check_inv_full, t_instant[a]",
         kScriptFrame, "Adding item bread",
         [](HSTScriptTest& t) {
             // The log names the bread although it is not taken, so the count and the missing
             // bread are the real evidence. The refused item does not cancel the set, and
             // check_inv_full passes with four items in four slots.
             EXPECT_EQ(t.Controller().CountInventoryItems(), 4);
             EXPECT_FALSE(Has(t, "bread"));
             EXPECT_EQ(Trace(), kRuns);
         }},
        {"check_inv_full, t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), kCancelled); }},
        {"drop_item[tea]", kScriptFrame, "Dropping item tea", [](HSTScriptTest& t) { EXPECT_FALSE(Has(t, "tea")); }},
        // The second drop finds an empty inventory and takes nothing.
        {"drop_item[tea], drop_item[tea], verify_item[tea], t_instant[a]", kScriptFrame, "Dropping item tea",
         [](HSTScriptTest& t) {
             EXPECT_EQ(t.Controller().CountInventoryItems(), 0);
             // With the tea gone, verify_item cancels the marker.
             EXPECT_EQ(Trace(), kCancelled);
         }},
        {"give_item[bread], set[oven], drop_item", kScriptFrame, "Dropping item bread",
         [](HSTScriptTest& t) { EXPECT_FALSE(Has(t, "bread")); }},
        {"drop_item, t_instant[a]", kScriptFrame, "Must specify one parameter for action drop_item",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        {"drop_item[zzz]", kScriptFrame, "Can't find item zzz to take from player!", nullptr},
        {"verify_item[TEA], t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        {"verify_item[cake], t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), kCancelled); }},
        {"verify_item, t_instant[a]", kScriptFrame, "Must specify one parameter for action verify_item",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kCancelled); }},
        {"@Cust, set[table], verify_cneed[cake], t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        // The table grants cake, which the customers need.
        {"@Cust, set[table], verify_cneed, t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        {"@Cust, set[table], verify_cneed[tea], t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kCancelled); }},
        {"verify_cneed, t_instant[a]", kScriptFrame, "Must specify one parameter for action verify_cneeds",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kCancelled); }},
        {"queue_item_pickup[cake], queue_item_pickup[tea], dequeue_item_pickup", kScriptFrame, "",
         [](HSTScriptTest& t) {
             // Without a parameter the dequeue takes the oldest entry: cake went in first and
             // leaves first. The size is asserted because the next line indexes the queue.
             ASSERT_EQ(Pickups(t).size(), 1u);
             EXPECT_EQ(Pickups(t)[0]->Name.GetName(), "tea");
         }},
        {"set[oven], queue_item_pickup", kScriptFrame, "",
         [](HSTScriptTest& t) {
             ASSERT_EQ(Pickups(t).size(), 1u);
             // No item was named, so the one the oven grants is queued.
             EXPECT_EQ(Pickups(t)[0]->Name.GetName(), "bread");
         }},
        // Once: only a prop with exactly one queued use; without a prop nothing is queued.
        {"queue_item_pickup_once[cake], queue_item_pickup[cake, 1]", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_TRUE(Pickups(t).empty()); }},
        {"queue_item_pickup, t_instant[a]", kScriptFrame,
         "Prop does not seem to have a GrantItem and no parameter for queue_item_pickup?",
         [](HSTScriptTest& t) {
             EXPECT_TRUE(Pickups(t).empty());
             // Having nothing to queue is logged but does not cancel the set.
             EXPECT_EQ(Trace(), kRuns);
         }},
    });
}

// The prop keeps a count of queued uses, not a flag. One use queues the bread; two uses queue
// nothing.
TEST_F(HSTActionObjectTest, PickupOnceCountsTheProp)
{
    for (int uses = 1; uses <= 2; ++uses) {
        SCOPED_TRACE(uses);
        // Without a new world the uses and pickups of the first pass would carry over, and the
        // second would start from the wrong count.
        ResetWorld();
        // Each call with true adds one use, so the loop leaves the oven at 1 and then at 2.
        for (int i = 0; i < uses; ++i) oven->SetIsQueuedForUse(true);
        bob->AddActions("set[oven], queue_item_pickup_once", nullptr, false, "test");
        Step(kScriptFrame);
        EXPECT_EQ(Pickups(*this).size(), uses == 1 ? 1u : 0u);
    }
}

TEST_F(HSTActionObjectTest, PropRows)
{
    RunScriptRows({
        // The activation holds Cust for the state's half second, then the set goes on.
        {"@Cust, set[table], activate_obj, t_instant[a]", 0.4f, "",
         [](HSTScriptTest& t) {
             ASSERT_NE(t.cust->GetCurrentAction(), nullptr);
             EXPECT_EQ(t.cust->GetCurrentAction()->GetName().GetName(), "activate_obj");
             // Comes from CanInterrupt = 1 in the record of the "clean" state.
             EXPECT_TRUE(t.cust->GetCurrentAction()->IsInterruptible());
             // An empty trace means the marker is still waiting: neither started nor deleted.
             EXPECT_EQ(Trace(), "");
         }},
        {"@Cust, set[table], activate_obj, t_instant[a]", 0.6f, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        // Created while the table was clean: dirty by the start aborts it and the rest of the set.
        {"@Cust, set[table], set_prop_state[dirty], activate_obj[clean], t_instant[a]", 2 * kScriptFrame,
         "Prop state dirty is different from the state it was when activation was queued. Activation aborted. "
         "Check script if funky things are happening. (clean)",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Trace(), kCancelled);
             // The abort leaves no action behind, so Cust is free for the next set.
             EXPECT_EQ(t.cust->GetCurrentAction(), nullptr);
         }},
        {"activate_obj, t_instant[a]", kScriptFrame, "Unable to trigger action",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        {"@Cust, set[table], set_prop_state[dirty]", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_EQ(t.table->GetState().GetName(), "dirty"); }},
        {"@Cust, set[table], set_prop_state[dirty], reset", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_EQ(t.table->GetState().GetName(), "clean"); }},
        {"@Cust, set[table], check_prop_state[CLEAN], t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        {"@Cust, set[table], check_prop_state[dirty], t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kCancelled); }},
        // Without a prop the state is none, which only an empty parameter matches.
        {"check_prop_state, t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        {"prop_exists[oven], t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        {"prop_exists[zzz], t_instant[a]", kScriptFrame, "", [](HSTScriptTest&) { EXPECT_EQ(Trace(), kCancelled); }},
        {"set[oven], set_prop_shader[no_such_shader], t_instant[a]", kScriptFrame, "",
         [](HSTScriptTest&) { EXPECT_EQ(Trace(), kRuns); }},
        {"set_deco_image[FOUNTAIN, fountain_dry]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             std::vector<hst::HSTObj*> decos;
             t.level->FindDecosByName(num::HashedName("fountain"), decos);
             // The script wrote FOUNTAIN, so finding one decoration here and its new image below
             // also shows that letter case does not matter.
             ASSERT_EQ(decos.size(), 1u);
             EXPECT_EQ(static_cast<hst::HSTDeco*>(decos[0])->GetImage(), "fountain_dry");
         }},
        {"set_deco_image[fountain]", kScriptFrame, "set_deco_image[deco, image] requires 2 parameters", nullptr},
    });
}

// An ActivationTime of -1 gives no length of its own, so the activation takes the duration of the
// actor's body animation.
TEST_F(HSTActionObjectTest, ActivationOfAStateWithoutTimeLastsItsAnimation)
{
    // Has to come before AddActions, because an activation remembers the prop's state from when it
    // is created and aborts if that has changed by its start.
    table->SetState("dirty", 0);
    cust->AddActions("set[table], activate_obj, t_instant[a]", nullptr, false, "test");
    Step(kScriptFrame);
    // The cast gives null both when there is no current action and when it is of another type, so
    // the assertion below covers the two cases.
    const auto* activation = dynamic_cast<const HSTActivateObj*>(cust->GetCurrentAction());
    ASSERT_NE(activation, nullptr);
    EXPECT_TRUE(activation->IsTimedByAnimation());
    EXPECT_FLOAT_EQ(activation->GetCounter().duration, cust->GetBody().GetDuration());
    EXPECT_EQ(activation->GetExpectedState().GetName(), "dirty");
    // The full duration is stepped although one frame has already passed, and three more frames
    // give the activation time to end and the marker time to run.
    Step(cust->GetBody().GetDuration() + 3 * kScriptFrame);
    EXPECT_EQ(Trace(), kRuns);
}

// Plays every sound on a channel of its own, 1.25 s into it whenever asked.
class ActivationAudio : public audio::SilentAudio {
public:
    // Channels are numbered from 1, so the initial 0 in ended and stopped matches no channel that
    // was handed out.
    uint32_t PlaySound(const std::string& name, float, float) override
    {
        log += "play " + name + " ";
        return ++lastChannel;
    }
    // A channel plays until the test names it in ended or StopChannel records it. Only the latest
    // of each is remembered, which is enough while one sound plays at a time.
    bool IsChannelPlaying(uint32_t channel) override { return channel != ended && channel != stopped; }
    void StopChannel(uint32_t channel) override
    {
        log += "stop " + std::to_string(channel) + " ";
        stopped = channel;
    }
    // A fixed position makes the resume easy to recognise: it must come back through
    // SetChannelPosition, where std::to_string writes it as 1.250000.
    float GetChannelPosition(uint32_t) override { return 1.25f; }
    void SetChannelPosition(uint32_t channel, float seconds) override
    {
        log += "at " + std::to_string(channel) + " " + std::to_string(seconds) + " ";
    }

    std::string log;
    uint32_t lastChannel = 0;
    uint32_t ended = 0;
    uint32_t stopped = 0;
};

// The activation sound lasts the activation: one that ends starts over, one that a pause stops
// carries on from where it stood, and the end of the activation silences it.
TEST_F(HSTActionObjectTest, ActivationSoundPausesAndCarriesOn)
{
    ActivationAudio sound;
    // The device is a local variable, so it has to be uninstalled before this test returns.
    audio::Audio::Install(&sound);
    // This state names a sound and lasts 5 seconds, long enough for the restart and the pause to
    // fall within one activation.
    table->SetState("humming", 0);
    cust->AddActions("set[table], activate_obj", nullptr, false, "test");
    Step(2 * kScriptFrame);
    EXPECT_EQ(sound.log, "play hum ");
    // Channel 1 now reports that it has ended by itself. The next frame must start the sound
    // again, on channel 2.
    sound.ended = 1;
    Step(kScriptFrame);
    EXPECT_EQ(sound.log, "play hum play hum ");

    sound.log.clear();
    // Pausing stops channel 2 once, and the half second that follows must add nothing to the log.
    level->PauseObjects();
    Step(0.5f);
    EXPECT_EQ(sound.log, "stop 2 ");
    // The stopped channel is not revived: the sound is played anew on channel 3 and moved to the
    // 1.25 seconds noted at the pause.
    level->ResumeObjects();
    Step(kScriptFrame);
    EXPECT_EQ(sound.log, "stop 2 play hum at 3 1.250000 ");

    // Part of the 5 seconds has already run, so this step is sure to pass the end of the
    // activation.
    Step(5.0f);
    EXPECT_EQ(cust->GetCurrentAction(), nullptr);
    EXPECT_EQ(sound.log, "stop 2 play hum at 3 1.250000 stop 3 ");
    // The checks above are EXPECT ones, which carry on after a failure. An ASSERT would return
    // early and leave a pointer to a dead device installed.
    audio::Audio::Install(nullptr);
}

// Fades last one second here, so rows at 0.5 seconds look at the middle and rows at 1.1 seconds at
// the result. Objects are counted by name: the world starts with one oven, so 2 means one was
// created and 0 means it was deleted.
TEST_F(HSTActionObjectTest, ObjectRows)
{
    RunScriptRows({
        {"create[prop, oven]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             std::vector<hst::HSTObj*> ovens;
             t.level->FindObjectsByName("oven", ovens);
             ASSERT_EQ(ovens.size(), 2u);
             // The search may return the ovens in either order, so the new one is told apart by
             // not being the oven the world started with.
             const hst::HSTObj* made = ovens[0] == t.oven ? ovens[1] : ovens[0];
             EXPECT_EQ(made->GetTileX(), 2);
             EXPECT_EQ(made->GetTileY(), 2);
             // With no fade asked for, the new object is fully opaque from the start.
             EXPECT_EQ(made->GetColor(), 0xFFFFFFFFu);
         }},
        // Half-way through the fade the new oven is half transparent.
        {"create[prop, oven, 3, 4, 0, 1]", 0.5f, "",
         [](HSTScriptTest& t) {
             // The action stays current while its fade runs, which is how the test reaches the
             // object it made.
             const auto* create = t.bob->GetCurrentAction();
             ASSERT_NE(create, nullptr);
             const hst::HSTObj* made = static_cast<const HSTCreateObject*>(create)->GetCreated();
             ASSERT_NE(made, nullptr);
             EXPECT_EQ(made->GetTileX(), 3);
             // Opacity is the top byte of the colour. Half of 255 is about 127, and the margin of
             // 8 allows for some 0.03 seconds of the fade, since time moves in frames.
             EXPECT_NEAR(static_cast<double>(made->GetColor() >> 24), 127.0, 8.0);
         }},
        {"create[prop, oven, 3, 4, 0, 1], t_instant[a]", 1.1f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(Trace(), kRuns);
             // The fade over, the set goes on to the marker and the new oven stays beside the old
             // one.
             EXPECT_EQ(CountNamed(t, "oven"), 2u);
         }},
        {"create[prop, oven, 3]", kScriptFrame,
         "create[] requires at least 2 parameters: Type, Name, X, Y, YOffset, [Fade?], XOffset",
         [](HSTScriptTest& t) { EXPECT_EQ(CountNamed(t, "oven"), 1u); }},
        {"create[nothing, oven]", kScriptFrame, "nothing", [](HSTScriptTest& t) { EXPECT_EQ(CountNamed(t, "oven"), 1u); }},
        {"delete[PROP, oven]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_EQ(CountNamed(t, "oven"), 0u); }},
        // The type must match: the actor named Cust stays.
        {"delete[prop, Cust]", kScriptFrame, "", [](HSTScriptTest& t) { EXPECT_EQ(CountNamed(t, "Cust"), 1u); }},
        {"delete[prop, oven, 1]", 0.5f, "",
         [](HSTScriptTest& t) {
             // A fading delete removes its object only at the end, so half-way through the oven
             // still exists and its colour may be read.
             ASSERT_EQ(CountNamed(t, "oven"), 1u);
             EXPECT_NEAR(static_cast<double>(t.oven->GetColor() >> 24), 127.0, 8.0);
         }},
        {"delete[prop, oven, 1]", 1.1f, "", [](HSTScriptTest& t) { EXPECT_EQ(CountNamed(t, "oven"), 0u); }},
        // The second fade loses its ovens to the first and must not touch them afterwards.
        {"delete[prop, oven, 1], @Cust, delete[prop, oven, 1]", 1.2f, "",
         [](HSTScriptTest& t) { EXPECT_EQ(CountNamed(t, "oven"), 0u); }},
        {"delete[prop, oven, 1], @Cust, delete[prop, oven]", 0.5f, "",
         [](HSTScriptTest& t) { EXPECT_EQ(CountNamed(t, "oven"), 0u); }},
        {"delete[prop]", kScriptFrame, "remove[] requires 2 parameters: Type, Name", nullptr},
    });
}

// Checks the parameter descriptions that each keyword gives: the labels of all its parameters, but
// type, optional mark and default for the first one alone.
TEST_F(HSTActionObjectTest, ParameterDescriptors)
{
    // The length of labels doubles as the expected number of parameters.
    struct Case {
        const char* keyword;
        std::vector<const char*> labels;
        const char* firstType;
        bool firstOptional;
        const char* firstDefault;
    };
    const std::vector<Case> cases = {
        {"give_item", {"Item to give"}, "item", true, ""},
        {"drop_item", {"Item to drop"}, "item", true, ""},
        {"verify_item", {"Item to check"}, "item", false, ""},
        {"set_prop_state", {"State to set (blank for reset)"}, "prop_state", true, ""},
        {"check_prop_state", {"State to check for"}, "prop_state", false, ""},
        {"create", {"Object type", "Object name", "Object X", "Object Y", "Object YOffset"}, "string", false, "prop"},
        {"delete", {"Object type", "Object name"}, "string", false, "prop"},
        {"set_deco_image", {"New image"}, "string", false, ""},
        {"activate_obj", {}, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        const auto params = DescribeKeyword(c.keyword);
        // Must be an assertion, because the loop below indexes labels by the size of params. A
        // failure ends the whole test, not just this keyword.
        ASSERT_EQ(params.size(), c.labels.size());
        for (size_t i = 0; i < params.size(); ++i) EXPECT_STREQ(params[i].label, c.labels[i]);
        // A keyword without parameters, such as activate_obj, has no first entry to look at, so
        // its null firstType is never compared.
        if (params.empty()) continue;
        EXPECT_STREQ(params[0].type, c.firstType);
        // The mark is compared as a number, 1 for optional and 0 for required.
        EXPECT_EQ(params[0].optional, c.firstOptional ? 1 : 0);
        EXPECT_STREQ(params[0].defaultValue.text, c.firstDefault);
    }
}

} // namespace
} // namespace hsttest
