// Particle cutscene entries: the kind through the cache (and a reused entry's looping), seeking
// to truncated frames, timelines that stand still while paused particles keep flying, the keys
// of the entry, saving at the current screen size and reading it back, and the clone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/random.h"
#include "core/write_lua.h"
#include "cutscene/particle_cutscene.h"
#include "cutscene/particle_system.h"
#include "cutscene_fixture.h"

namespace {

using cutscene::ParticleSystem;
using cutscene::VFXEntryCache;
using cutscenetest::LuaText;

// Entries come either from the cache, which reads a file the setup writes, or from LoadState on
// Lua text. The tests then seek, tick, draw or save them and read the result from their groups. An
// entry's clock drives all its groups' timelines, and pausing or an open editor stops that clock
// without stopping the particles. The native UI size and the installed editor creator are shared
// state: the teardown resets the first, and tests that install a creator remove it themselves.
constexpr float kPsFrame = 1.0f / 30.0f;

// Stands in for the editors' library: an editor that only exists.
class PsEditorCreator : public cutscene::ParticleEditorCreator {
public:
    // The entry is not used; a non-null editor is all it takes to put the entry into editing.
    std::unique_ptr<cutscene::ParticleEntryEditor> Create(ParticleSystem&) override
    {
        return std::make_unique<cutscene::ParticleEntryEditor>();
    }
};

// Two groups: one moving across the screen over 60 frames, one still with a ring source.
constexpr const char* kPsTwoGroups = R"(ParticleCutscene = {
    Settings = { Looping = 1, NativeWidth = 1366, NativeHeight = 768 },
    Particles = {
        { Name = "trail", MaxC = 50, Lifespan = { 2, 2 },
          Timeline = { { Name = "Pos", Values = { { Frame = 0, Value = { 0, 0 } }, { Frame = 60, Value = { 0.2, 0 } } } } } },
        { Name = "ring", MaxC = 20, Source = { Type = "unit_sphere" },
          Timeline = { { Name = "Direction", Values = { { Frame = 0, Value = 0 }, { Frame = 90, Value = 90 } } } } },
    },
})";

// Builds on the cutscene fixture, whose data folder and log the tests use, and adds the two-group
// file.
class ParticleSystemTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the file below is written into the folder it provides.
        CutsceneTest::SetUp();
        num::ResetRandomForTests(77);
        // Keys are authored for the screen under test: no native-size scaling.
        cutscene::GetUINativeSize() = {1366.0f, 768.0f};
        // The cache finds the file by the bare name "two_groups", without folder or extension.
        data_.Write("cutscenes/two_groups.lua", kPsTwoGroups);
    }
    void TearDown() override
    {
        // Cleared here because tests change this shared size, and later ones would otherwise scale
        // their positions by it.
        cutscene::GetUINativeSize() = {};
        CutsceneTest::TearDown();
    }

    static ParticleSystem* Take(const std::string& name)
    {
        // The cast gives null both for a missing entry and for one of another kind, so callers
        // check before use. The tests do not delete the pointer; it goes back through
        // ReleaseEntry.
        return dynamic_cast<ParticleSystem*>(VFXEntryCache::Instance().GetEntry("PartCutscene", name));
    }
    // Writes to memory, so two saves can be compared as text without touching the disk.
    static std::string Saved(ParticleSystem& entry)
    {
        script::WriteLua writer;
        EXPECT_TRUE(writer.OpenMemory());
        EXPECT_TRUE(entry.Save(writer));
        return cutscenetest::WrittenText(writer);
    }
};

// A released entry is handed out again as the same object, so whatever a previous user changed has
// to be put back.
TEST_F(ParticleSystemTest, LoadsThroughTheCacheAndAReusedEntryKeepsLooping)
{
    ParticleSystem* entry = Take("two_groups");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetTypeName(), "PartCutscene");
    ASSERT_EQ(entry->GetGroups().size(), 2u);
    EXPECT_EQ(entry->GetGroups()[0]->GetName(), "trail");
    EXPECT_EQ(entry->GetGroups()[1]->GetSource()->GetTypeName(), "unit_sphere");
    EXPECT_TRUE(entry->IsLooping());
    // Loading clears first, and a cleared entry is paused.
    EXPECT_TRUE(entry->IsPaused());
    EXPECT_EQ(entry->GetNativeWidth(), 1366);

    // The file says Looping = 1; switching it off here is the change that must not survive the
    // release.
    entry->SetLooping(false);
    VFXEntryCache::Instance().ReleaseEntry(entry);
    // The same address proves the entry was reused and not loaded a second time.
    ASSERT_EQ(Take("two_groups"), entry);
    EXPECT_TRUE(entry->IsLooping()) << "handed out again, it loops as its file says";
}

// Exactly 1.0 s still counts as frame 29 and 2.0 s as frame 59, while one millisecond more reaches
// frame 30. 0.034 s is just past one thirtieth, so it gives frame 1.
TEST_F(ParticleSystemTest, SeeksToTruncatedFrames)
{
    ParticleSystem* entry = Take("two_groups");
    ASSERT_NE(entry, nullptr);
    const struct {
        float seconds;
        int32_t frame;
    } cases[] = {{1.0f, 29}, {1.001f, 30}, {0.0f, 0}, {0.034f, 1}, {2.0f, 59}};
    for (const auto& c : cases) {
        entry->SetTime(c.seconds);
        // The clock keeps the exact seconds; truncation affects the groups' frame alone.
        EXPECT_FLOAT_EQ(entry->GetTime(), c.seconds);
        for (const auto* group : entry->GetGroups()) EXPECT_EQ(group->GetFrame(), c.frame) << c.seconds;
    }
    // Frame 30 of the trail is halfway along its path.
    entry->SetTime(1.001f);
    // The trail goes from 0 to 0.2 over 60 frames, so frame 30 gives 0.2 * 30 / 60 = 0.1.
    EXPECT_NEAR(entry->GetGroups()[0]->GetPosition().x, 0.1f, 0.002f);
}

// Walks one entry through the states that hold or release its timelines: paused, forced, running
// and editing. Each step starts from the frame the last one left, so the order matters.
TEST_F(ParticleSystemTest, PausedParticlesFlyWhileTheTimelinesStandStill)
{
    ParticleSystem* entry = Take("two_groups");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->IsPaused());
    entry->SetTime(0.0f);
    // Thirty ticks make one second, long enough for both groups to have more than five particles
    // alive.
    for (int i = 0; i < 30; ++i) entry->Tick(kPsFrame, false);
    EXPECT_FLOAT_EQ(entry->GetTime(), 0.0f);
    for (const auto* group : entry->GetGroups()) {
        EXPECT_EQ(group->GetFrame(), 0);
        EXPECT_GT(group->GetLive(), 5) << group->GetName() << " emits while paused";
    }

    // Forced, or running without an editor, the timelines move on.
    for (int i = 0; i < 30; ++i) entry->Tick(kPsFrame, true);
    EXPECT_GE(entry->GetGroups()[0]->GetFrame(), 29);
    entry->SetPaused(false);
    entry->Tick(0.5f, false);
    // Half a second is 15 frames, and 29 + 15 = 44.
    EXPECT_GE(entry->GetGroups()[0]->GetFrame(), 44);

    // An open editor holds the timelines again.
    PsEditorCreator creator;
    // Installed by address, so it has to be removed again before the local creator goes out of
    // scope.
    cutscene::ParticleEditorCreator::Install(&creator);
    entry->ToggleEditor();
    ASSERT_TRUE(entry->IsEditing());
    // The entry is no longer paused here, so it can only be the editor that holds the frame.
    const int32_t held = entry->GetGroups()[0]->GetFrame();
    entry->Tick(0.5f, false);
    EXPECT_EQ(entry->GetGroups()[0]->GetFrame(), held);
    entry->ToggleEditor();
    EXPECT_FALSE(entry->IsEditing());
    // Toggling a second time closes the editor, and the clock goes back to the start instead of
    // staying where it was held.
    EXPECT_FLOAT_EQ(entry->GetTime(), 0.0f) << "closing the editor rewinds";
    cutscene::ParticleEditorCreator::Install(nullptr);
    entry->ToggleEditor();
    EXPECT_FALSE(entry->IsEditing()) << "no editors installed, no editor";
}

// The same keys are sent twice, first with an editor open, where they must change nothing, then
// without one, where they act.
TEST_F(ParticleSystemTest, KeysActOnlyWithoutAnEditor)
{
    ParticleSystem* entry = Take("two_groups");
    ASSERT_NE(entry, nullptr);
    entry->SetTime(1.5f);
    PsEditorCreator creator;
    cutscene::ParticleEditorCreator::Install(&creator);
    entry->ToggleEditor();
    ASSERT_TRUE(entry->IsEditing());
    for (int32_t key : {76, 80, 82}) entry->OnKeyDown(key);
    EXPECT_TRUE(entry->IsLooping());
    // Still paused from loading, so a key that got through would show here.
    EXPECT_TRUE(entry->IsPaused());
    entry->ToggleEditor();
    cutscene::ParticleEditorCreator::Install(nullptr);

    // Closing the editor rewound the clock, so it is set again; otherwise the rewind by key 82
    // could not be told from doing nothing.
    entry->SetTime(1.5f);
    entry->OnKeyDown(76);
    entry->OnKeyDown(80);
    // Keys 76 and 80 together switch looping off and end the pause.
    EXPECT_FALSE(entry->IsLooping());
    EXPECT_FALSE(entry->IsPaused());
    entry->OnKeyDown(82);
    EXPECT_FLOAT_EQ(entry->GetTime(), 0.0f);
    EXPECT_EQ(entry->GetGroups()[0]->GetFrame(), 0);
    // A key with no meaning to the entry leaves its state alone.
    entry->OnKeyDown(65);
    EXPECT_FALSE(entry->IsLooping());
}

// The length is worked out while drawing and not while loading, so a caller that asks earlier gets
// the starting value of 100.
TEST_F(ParticleSystemTest, LengthFollowsTheLastKeyWhenDrawn)
{
    ParticleSystem* entry = Take("two_groups");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetLength(), 100) << "until the first drawing";
    entry->Render({0.0f, 0.0f}, 1.0f);
    // The last key of the whole entry counts: the ring's is at frame 90, after the trail's at 60.
    EXPECT_EQ(entry->GetLength(), 90);

    // Clearing removes the groups and returns to looping and paused, the same state a load begins
    // from.
    entry->Clear();
    EXPECT_TRUE(entry->GetGroups().empty());
    EXPECT_TRUE(entry->IsLooping());
    EXPECT_TRUE(entry->IsPaused());
    entry->Render({0.0f, 0.0f}, 1.0f);
    // Without groups there are no keys, and the next drawing brings the length down to 0.
    EXPECT_EQ(entry->GetLength(), 0);
}

// Saving writes the screen's size beside the positions, so a later load can tell what they were
// relative to.
TEST_F(ParticleSystemTest, SavesAtTheCurrentScreenSizeAndReadsBack)
{
    ParticleSystem* entry = Take("two_groups");
    ASSERT_NE(entry, nullptr);
    const std::string text = Saved(*entry);
    EXPECT_NE(text.find("NativeWidth = 1366,"), std::string::npos) << text;
    EXPECT_NE(text.find("NativeHeight = 768,"), std::string::npos) << text;
    EXPECT_NE(text.find("Looping = 1,"), std::string::npos);

    LuaText lua(text);
    ASSERT_TRUE(lua.Ok()) << text;
    // Made directly and not through the cache, so nothing can be carried over from the first
    // entry.
    ParticleSystem back;
    EXPECT_TRUE(back.LoadState(lua.State()));
    ASSERT_EQ(back.GetGroups().size(), 2u);
    EXPECT_TRUE(back.IsLooping());
    EXPECT_EQ(back.GetNativeWidth(), 1366);
    back.SetTime(1.001f);
    // The trail is still at 0.1 on frame 30: saving and loading did not scale its keys.
    EXPECT_NEAR(back.GetGroups()[0]->GetPosition().x, 0.1f, 0.002f);
    EXPECT_EQ(back.GetGroups()[1]->GetSource()->GetTypeName(), "unit_sphere");
}

// A file made for half the screen has its positions scaled by the size ratio: 0.2 * 683 / 1366 =
// 0.1. A file of the same size, or one that names no size, keeps 0.2.
TEST_F(ParticleSystemTest, PositionsAreConvertedFromTheScreenTheFileNames)
{
    const struct {
        const char* settings;
        float x;
    } cases[] = {
        {"Settings = { NativeWidth = 683, NativeHeight = 384 },", 0.1f},
        {"Settings = { NativeWidth = 1366, NativeHeight = 768 },", 0.2f},
        // Without a screen of its own the file was made for the current one.
        {"", 0.2f},
        {"Settings = { Looping = 1 },", 0.2f},
    };
    for (const auto& c : cases) {
        LuaText lua(std::string("ParticleCutscene = { ") + c.settings + R"(
            Particles = { { Name = "p", Timeline = { { Name = "Pos", Values = { { Frame = 0, Value = { 0.2, 0.4 } } } } } } } })");
        ASSERT_TRUE(lua.Ok());
        ParticleSystem entry;
        EXPECT_TRUE(entry.LoadState(lua.State()));
        // The single key sits on frame 0, so the seek there makes its value the current position.
        entry.SetTime(0.0f);
        ASSERT_EQ(entry.GetGroups().size(), 1u);
        EXPECT_NEAR(entry.GetGroups()[0]->GetPosition().x, c.x, 1e-5f) << c.settings;
        // A load may use its own file's size for the conversion but must leave the shared one as
        // it found it.
        EXPECT_FLOAT_EQ(cutscene::GetUINativeSize().width, 1366.0f) << "the shared size stays";
    }
}

// Had the shared size been applied, x would come out as 0.2 * 683 / 1366 = 0.1 instead of 0.2, and
// each further save and load would halve it again.
TEST_F(ParticleSystemTest, AFileNamingNoScreenIgnoresTheLastUICutscenesSizeAndRoundTripsUnchanged)
{
    // A UI cutscene made at half the screen was read last.
    cutscene::GetUINativeSize() = {683.0f, 384.0f};
    LuaText lua(R"(ParticleCutscene = { Particles = { { Name = "p",
        Timeline = { { Name = "Pos", Values = { { Frame = 0, Value = { 0.2, 0.4 } } } } } } } })");
    ASSERT_TRUE(lua.Ok());
    ParticleSystem entry;
    ASSERT_TRUE(entry.LoadState(lua.State()));
    entry.SetTime(0.0f);
    ASSERT_EQ(entry.GetGroups().size(), 1u);
    EXPECT_NEAR(entry.GetGroups()[0]->GetPosition().x, 0.2f, 1e-5f);
    EXPECT_NEAR(entry.GetGroups()[0]->GetPosition().y, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(cutscene::GetUINativeSize().width, 683.0f) << "the shared size stays";

    // Saved and read back while the shared size is still 683, so both directions have to ignore
    // it.
    const std::string text = Saved(entry);
    LuaText again(text);
    ASSERT_TRUE(again.Ok()) << text;
    ParticleSystem back;
    ASSERT_TRUE(back.LoadState(again.State()));
    back.SetTime(0.0f);
    ASSERT_EQ(back.GetGroups().size(), 1u);
    EXPECT_NEAR(back.GetGroups()[0]->GetPosition().x, 0.2f, 1e-5f);
    EXPECT_NEAR(back.GetGroups()[0]->GetPosition().y, 0.4f, 1e-5f);
    // Equal text on the second save shows that the values do not drift from one round trip to the
    // next.
    EXPECT_EQ(Saved(back), text);
}

// The cache and LoadState answer differently for a file without the ParticleCutscene table: the
// cache still gives an entry, with no groups, while LoadState returns false.
TEST_F(ParticleSystemTest, FilesWithoutTheTableOrWithTooManyGroups)
{
    data_.Write("cutscenes/other.lua", "VideoSettings = { Looping = 1 }\n");
    ParticleSystem* empty = Take("other");
    ASSERT_NE(empty, nullptr) << "a file that runs is loaded, whatever it holds";
    EXPECT_TRUE(empty->GetGroups().empty());
    LuaText none("Something = {}");
    EXPECT_FALSE(empty->LoadState(none.State()));

    std::string many = "ParticleCutscene = { Particles = {";
    // Five groups more than the limit; the comma after the last one is valid in a Lua table.
    for (int32_t i = 0; i < ParticleSystem::kMaxGroups + 5; ++i) many += " { MaxC = 1 },";
    many += " } }";
    LuaText lua(many);
    ParticleSystem crowded;
    // Too many groups do not fail the load: the surplus is dropped and logged.
    EXPECT_TRUE(crowded.LoadState(lua.State()));
    EXPECT_EQ(crowded.GetGroups().size(), static_cast<size_t>(ParticleSystem::kMaxGroups));
    EXPECT_TRUE(log_.Contains("groups; keeping the first"));
}

// The clone starts at time 0 and unpaused, although its original stands paused at 1 s. Its groups
// are copies that belong to the clone.
TEST_F(ParticleSystemTest, ClonesCarryLoopingAndGroupsButNotTheClock)
{
    ParticleSystem* entry = Take("two_groups");
    ASSERT_NE(entry, nullptr);
    entry->SetTime(1.0f);
    // Clone hands over a new entry that the caller has to delete, unlike one taken from the cache.
    std::unique_ptr<cutscene::VFXEntry> copy(entry->Clone());
    auto* clone = dynamic_cast<ParticleSystem*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsLooping());
    EXPECT_FALSE(clone->IsPaused());
    EXPECT_FLOAT_EQ(clone->GetTime(), 0.0f);
    ASSERT_EQ(clone->GetGroups().size(), 2u);
    EXPECT_NE(clone->GetGroups()[0], entry->GetGroups()[0]);
    EXPECT_EQ(clone->GetGroups()[0]->GetOwner(), clone);
    clone->ApplyFrame(30);
    // The trail is at 0.1 on frame 30 and shown at 0.6, so the clone's offset is 0.5.
    EXPECT_NEAR(clone->GetGroups()[0]->GetScreenPos().x, 0.6f, 0.002f) << "relative to the clone's own offset";

    // The trail at 0.6 and the ring at 0.5 both cover x = 0.55; the order of the groups decides.
    EXPECT_EQ(clone->GroupAtPoint({0.55f, 0.5f}), clone->GetGroups()[0]) << "the first group that holds the point";
    clone->ApplyFrame(60);
    // On frame 60 the trail is shown at 0.5 + 0.2 = 0.7, too far from 0.4, and the ring is the one
    // left there.
    EXPECT_EQ(clone->GroupAtPoint({0.4f, 0.5f}), clone->GetGroups()[1]) << "the trail has moved off";
    EXPECT_EQ(clone->GroupAtPoint({0.05f, 0.05f}), nullptr);
    clone->RemoveGroup(clone->GetGroups()[1]);
    // This group belongs to the original, so the call changes nothing: two groups less the clone's
    // own ring leave one.
    clone->RemoveGroup(entry->GetGroups()[0]);
    EXPECT_EQ(clone->GetGroups().size(), 1u);
}

} // namespace
