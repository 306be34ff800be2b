// Particle cutscene groups: emission rate against the life range, the sources' shapes, image
// loads on texture keys, the file form and its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/write_lua.h"
#include "cutscene/particle_cutscene.h"
#include "cutscene_fixtures.h"
#include "graphics/draw2d.h"
#include "support/test_support.h"

namespace {

using cutscene::ParticleCutsceneGroup;
using cutscenetest::LuaText;

// Group tables are written as Lua text, loaded into a group and stepped by hand; the tests then
// read back its slots, positions, colours and saved text. A group has two clocks: AdvanceTime
// moves the timelines and Update runs the particles, while JumpToFrame puts the timelines on a
// frame directly. CountSpawns drives both in turn, and the timeline tests call just the one they
// need. Screen size, native UI size and random numbers are shared between tests, so the setup puts
// all three in a known state first.
constexpr float kFrame = 1.0f / 30.0f;

// Counts image loads instead of reading pictures.
class CountingGroup : public ParticleCutsceneGroup {
public:
    using ParticleCutsceneGroup::ParticleCutsceneGroup;
    // Names in the order they were asked for, repeats included, so a needless second load shows up
    // as an extra entry.
    std::vector<std::string> loads;

protected:
    // Does not call the base method, so no picture file has to exist for the names used in the
    // tests.
    void SetImage(const std::string& name) override { loads.push_back(name); }
};

// Works without a graphics device: the tests need a screen size for the aspect ratio and a fixed
// random seed, but draw nothing.
class ParticleGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 800 by 600 gives a height over width of 0.75, which the ellipse test below relies on for
        // its x radius.
        gfx::SetScreenSize(800, 600);
        // The size is handed out by reference and outlives a test, so a value left by an earlier
        // one would scale the positions loaded here.
        cutscene::GetUINativeSize() = {};
        // A fixed seed makes the random lives, directions and birth places the same on each run,
        // so the count limits below cannot fail by chance.
        num::ResetRandomForTests(1234);
    }
    void TearDown() override { gfx::ResetForTests(); }

    // Loads the group table "Group" of the text.
    static void LoadGroup(ParticleCutsceneGroup& group, const std::string& text)
    {
        // The Lua state belongs to this local, so the table has to be read before the helper
        // returns.
        LuaText lua(text);
        // A failed assertion leaves just this helper, not the calling test, which goes on with an
        // unloaded group.
        ASSERT_TRUE(lua.Ok()) << text;
        EXPECT_TRUE(group.Load(lua.Global("Group")));
    }

    // Ticks for the seconds and counts the particles born (dead slots that came alive).
    static int CountSpawns(ParticleCutsceneGroup& group, float seconds)
    {
        // A slot is dead while its remaining time is below zero. Comparing each slot before and
        // after a step finds births without any counter in the group, but a slot that dies and is
        // refilled within one step is not counted.
        int spawns = 0;
        // Rounded, because 10 s divided by the float 1/30 may fall just below 300 and plain
        // truncation would then lose a tick.
        const int ticks = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < ticks; ++i) {
            std::vector<float> before;
            for (const auto& p : group.GetParticles()) before.push_back(p.timer.remaining);
            // Timelines move first, so particles born in this step use the parameters of the new
            // frame.
            group.AdvanceTime(kFrame);
            group.Update(kFrame);
            const auto& after = group.GetParticles();
            for (size_t s = 0; s < after.size(); ++s) {
                // Indexing the old list by the new slots requires that a step does not add slots;
                // the count is set at loading.
                if (before[s] < 0.0f && after[s].timer.remaining >= 0.0f) ++spawns;
            }
        }
        return spawns;
    }
};

// Each slot is offered a birth about once a second, so MaxC is both the slot count and the highest
// rate. With lives up to 0.5 s, 100 slots over 10 s give about 1000 births. A 1.5 s life is still
// running at the next offer and over by the one after, so a slot is reborn every 2 s: 5 times in
// 10 s, about 500 in all.
TEST_F(ParticleGroupTest, EmitsMaxCASecondUnlessSlotsAreStillAlive)
{
    const struct {
        const char* lifespan;
        int low;
        int high;
    } cases[] = {
        {"{ 0.25, 0.5 }", 990, 1001},  // every slot is free again a second later
        {"{ 1.5, 1.5 }", 480, 520},    // each slot skips every other offer
    };
    for (const auto& c : cases) {
        ParticleCutsceneGroup group;
        LoadGroup(group, std::string("Group = { MaxC = 100, Lifespan = ") + c.lifespan + " }");
        group.JumpToFrame(0);
        const int spawns = CountSpawns(group, 10.0f);
        EXPECT_GE(spawns, c.low) << c.lifespan;
        EXPECT_LE(spawns, c.high) << c.lifespan;
        // However long the lives are, the living particles cannot outnumber the slots.
        EXPECT_LE(group.GetLive(), 100);
    }
}

TEST_F(ParticleGroupTest, SourcesPlaceAndAimParticles)
{
    // A burst flies outwards from the group's position.
    ParticleCutsceneGroup burst;
    LoadGroup(burst, R"(Group = { MaxC = 50, Lifespan = { 5, 5 }, Source = { Type = "burst_sphere" },
        Timeline = { { Name = "Pos", Values = { { Frame = 0, Value = { 0.5, 0.5 } } } },
                     { Name = "InitialForce", Values = { { Frame = 0, Value = 0.5 } } },
                     { Name = "DirRandom", Values = { { Frame = 0, Value = 180 } } } } })");
    burst.JumpToFrame(0);
    // One second offers about 50 births and lives last 5 s, so nearly all slots are alive for the
    // check.
    CountSpawns(burst, 1.0f);
    int checked = 0;
    for (const auto& p : burst.GetParticles()) {
        if (!p.IsAlive()) continue;
        const math::Vec2 out = p.position - burst.GetPosition();
        // A dot product of zero or more means the velocity points at most 90 degrees away from the
        // line out of the centre, so no particle heads back in.
        EXPECT_GE(out.x * p.velocity.x + out.y * p.velocity.y, 0.0f);
        ++checked;
    }
    // Without this the loop would also pass if no particle had been born.
    EXPECT_GT(checked, 40);

    // A unit sphere places every particle on the outline of its ellipse.
    ParticleCutsceneGroup rim;
    // With no initial force the particles stay where they were born, so their positions still show
    // the outline.
    LoadGroup(rim, R"(Group = { MaxC = 30, Lifespan = { 5, 5 }, Source = { Type = "UNIT_SPHERE" },
        Timeline = { { Name = "InitialForce", Values = { { Frame = 0, Value = 0 } } },
                     { Name = "Size", Values = { { Frame = 0, Value = { 0.1, 0.2 } } } } } })");
    rim.JumpToFrame(0);
    // At 30 births a second, 1.5 s is time enough to fill all 30 slots, and 5 s lives let none
    // die, hence the exact count below.
    CountSpawns(rim, 1.5f);
    checked = 0;
    for (const auto& p : rim.GetParticles()) {
        if (!p.IsAlive()) continue;
        // The x radius is scaled by the aspect ratio: 0.1 * 0.75 = 0.075, against 0.2 in y.
        // Dividing by the radii turns the ellipse into a unit circle. The table has no Pos key, so
        // the positions are measured from the origin.
        const float x = p.position.x / (0.1f * gfx::GetHeightOverWidth());
        const float y = p.position.y / 0.2f;
        EXPECT_NEAR(x * x + y * y, 1.0f, 1e-3f);
        ++checked;
    }
    EXPECT_EQ(checked, 30);
    ASSERT_NE(rim.GetSource(), nullptr);
    EXPECT_EQ(rim.GetSource()->GetTypeName(), "UNIT_SPHERE");

    // An unknown source leaves the group silent.
    testsupport::ScopedLogCapture log;
    ParticleCutsceneGroup cone;
    LoadGroup(cone, R"(Group = { MaxC = 100, Source = { Type = "cone" } })");
    // The capture has to exist before the load, since the message is written while the table is
    // read.
    EXPECT_TRUE(log.Contains("unable to create particle cutscene object cone"));
    EXPECT_EQ(cone.GetSource(), nullptr);
    cone.JumpToFrame(0);
    EXPECT_EQ(CountSpawns(cone, 1.0f), 0);
    // Even its own screen position does not hit a group that has no source.
    EXPECT_FALSE(cone.HitTest(cone.GetScreenPos()));
}

// Loading already brings in the picture of the frame 0 key; later keys load theirs as the clock
// passes them, and a frame without a texture key loads nothing.
TEST_F(ParticleGroupTest, TextureKeysLoadTheirImageOnTheirFrameOnly)
{
    CountingGroup group;
    LoadGroup(group, R"(Group = { Timeline = { { Name = "Texture", Values = {
        { Frame = 0, Value = "cutscene_img/heart" }, { Frame = 60, Value = "cutscene_img/sparkle" } } } } })");
    EXPECT_EQ(group.loads, (std::vector<std::string>{"cutscene_img/heart"}));
    // A frame counts once its time is exceeded: 91 steps of 1/30 s reach frame 90.
    for (int i = 0; i < 91; ++i) group.AdvanceTime(kFrame);
    EXPECT_EQ(group.GetFrame(), 90);
    EXPECT_EQ(group.loads, (std::vector<std::string>{"cutscene_img/heart", "cutscene_img/sparkle"}));
    EXPECT_EQ(group.GetTextureName(), "cutscene_img/sparkle");
    // Frame 30 lies between the keys, so the jump back does not fetch the heart again and the list
    // stays at two.
    group.JumpToFrame(30);
    EXPECT_EQ(group.loads.size(), 2u);
}

// Frame 30 holds the second Direction key, so its value must come out exactly, while the
// parameters with a single key at frame 0 keep that value.
TEST_F(ParticleGroupTest, TimelinesDriveTheParametersFrameByFrame)
{
    ParticleCutsceneGroup group;
    LoadGroup(group, R"(Group = { Rotating = 0, UniformSize = 1, Timeline = {
        { Name = "Direction", Values = { { Frame = 0, Value = 0 }, { Frame = 30, Value = 90 } } },
        { Name = "Gravity", Values = { { Frame = 0, Value = { 0, 0.5 } } } },
        { Name = "PartSize", Values = { { Frame = 0, Value = { 2, 0.5 } } } },
        { Name = "ColorEnd", Values = { { Frame = 0, Value = { 1, 0, 0, 0 } } } } } })");
    group.JumpToFrame(30);
    EXPECT_FLOAT_EQ(group.GetDirection(), 90.0f);
    EXPECT_FLOAT_EQ(group.GetGravity().y, 0.5f);
    // The end of the ramp is the keyed red with zero alpha; position 1 is the end of a particle's
    // life and 0 its birth.
    EXPECT_EQ(group.SampleColorRamp(1.0f), num::MakeColorARGB(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(group.SampleColorRamp(0.0f), 0xFFFFFFFFu) << "start and mid stay white";
    group.Update(0.5f);
    for (const auto& p : group.GetParticles()) {
        if (!p.IsAlive()) continue;
        // PartSize runs from 2 at birth to 0.5 at death, but UniformSize holds the first value for
        // the whole life.
        EXPECT_FLOAT_EQ(p.sizeScale.x, 2.0f) << "a uniform size keeps the birth size";
        EXPECT_FLOAT_EQ(p.spin, 0.0f);
    }

    // Frames advance only past whole frames of 1/30 s.
    group.JumpToFrame(0);
    group.AdvanceTime(kFrame * 0.5f);
    EXPECT_EQ(group.GetFrame(), 0);
    // Half a frame is carried over: 0.5 + 2 = 2.5 frames, of which two are whole.
    group.AdvanceTime(kFrame * 2.0f);
    EXPECT_EQ(group.GetFrame(), 2);
}

// Both ends of the range are valid and pass silently; -5 becomes 0 and one above the maximum
// becomes the maximum, each with a log line.
TEST_F(ParticleGroupTest, MaxCOutsideItsRangeIsClampedAndLogged)
{
    const struct {
        int32_t maxC;
        int32_t slots;
        bool logged;
    } cases[] = {{-5, 0, true}, {0, 0, false}, {vfx::CyclicFX::kMaxParticles, vfx::CyclicFX::kMaxParticles, false},
                 {vfx::CyclicFX::kMaxParticles + 1, vfx::CyclicFX::kMaxParticles, true}};
    for (const auto& c : cases) {
        // Made anew for each case, so a message from one cannot satisfy the next.
        testsupport::ScopedLogCapture log;
        ParticleCutsceneGroup group;
        LoadGroup(group, "Group = { MaxC = " + std::to_string(c.maxC) + " }");
        EXPECT_EQ(group.GetCount(), c.slots) << c.maxC;
        EXPECT_EQ(log.Contains("MaxC"), c.logged) << c.maxC;
    }
}

TEST_F(ParticleGroupTest, SaveTurnsStaticValuesIntoKeysAndReadsBack)
{
    ParticleCutsceneGroup group;
    group.SetName("hearts");
    group.SetPosition({0.25f, 0.75f});
    group.SetTexture("cutscene_img/heart");
    group.SetAdditive(true);
    group.SetSquareSize(true);
    group.SetSource("burst_sphere");
    // The slot count is the rate times the longest life, 40 * 2 = 80. The range is given the wrong
    // way round on purpose; it reads back as 1 to 2.
    group.SetLifespan(40.0f, {2.0f, 1.0f});
    EXPECT_EQ(group.GetCount(), 80);
    group.GetTimelines().SetFloatKey("Direction", 10, 45.0f);

    script::WriteLua writer;
    ASSERT_TRUE(writer.OpenMemory());
    // The group is written inside a table named as LoadGroup expects, so the text can be loaded
    // directly.
    writer.BeginTable("Group");
    group.Save(writer);
    writer.EndTable(false);
    const std::string text = cutscenetest::WrittenText(writer);

    CountingGroup back;
    LoadGroup(back, text);
    EXPECT_EQ(back.GetName(), "hearts");
    EXPECT_EQ(back.GetCount(), 80);
    EXPECT_FLOAT_EQ(back.GetLifespan().x, 1.0f);
    EXPECT_FLOAT_EQ(back.GetLifespan().y, 2.0f);
    EXPECT_TRUE(back.IsAdditive());
    EXPECT_TRUE(back.IsSquareSize());
    ASSERT_NE(back.GetSource(), nullptr);
    EXPECT_EQ(back.GetSource()->GetTypeName(), "burst_sphere");
    // One load shows that the texture set by hand was saved as a single key.
    EXPECT_EQ(back.loads, (std::vector<std::string>{"cutscene_img/heart"}));
    back.JumpToFrame(10);
    // Position was set without a key, yet it still holds at frame 10 after the round trip.
    EXPECT_FLOAT_EQ(back.GetPosition().x, 0.25f);
    EXPECT_FLOAT_EQ(back.GetPosition().y, 0.75f);
    EXPECT_FLOAT_EQ(back.GetDirection(), 45.0f);

    // The caller owns the clone. Passing null twice gives it neither an owner nor an offset.
    std::unique_ptr<ParticleCutsceneGroup> clone(back.Clone(nullptr, nullptr));
    EXPECT_EQ(clone->GetCount(), 80);
    EXPECT_EQ(clone->GetSource()->GetTypeName(), "burst_sphere");
    clone->JumpToFrame(10);
    EXPECT_FLOAT_EQ(clone->GetDirection(), 45.0f);
}

// The group keeps the unknown source's entry for saving even though it has no source object.
// Dropping it would make the next load fall back to the default source and start emitting.
TEST_F(ParticleGroupTest, ASourceNoCreatorKnowsIsSavedBackAndLoadsAgainAsNoSource)
{
    const auto saved = [](ParticleCutsceneGroup& group) {
        script::WriteLua writer;
        EXPECT_TRUE(writer.OpenMemory());
        writer.BeginTable("Group");
        group.Save(writer);
        writer.EndTable(false);
        return cutscenetest::WrittenText(writer);
    };
    // Without a type, and with one no creator knows: neither may come back as the sphere.
    for (const char* source : {"Source = { Type = \"cone\" }", "Source = {}"}) {
        SCOPED_TRACE(source);
        ParticleCutsceneGroup group;
        LoadGroup(group, std::string("Group = { MaxC = 10, ") + source + " }");
        ASSERT_EQ(group.GetSource(), nullptr);
        const std::string first = saved(group);
        EXPECT_NE(first.find("Source"), std::string::npos) << first;

        ParticleCutsceneGroup back;
        LoadGroup(back, first);
        EXPECT_EQ(back.GetSource(), nullptr);
        // Comparing the whole text shows that a second save neither loses nor adds anything.
        EXPECT_EQ(saved(back), first);
        std::unique_ptr<ParticleCutsceneGroup> clone(back.Clone(nullptr, nullptr));
        EXPECT_EQ(clone->GetSource(), nullptr);
        // The clone has to carry the unsaved-looking entry too, not just the empty source pointer.
        EXPECT_EQ(saved(*clone), first);
    }
    // A known source chosen later replaces the unknown one for good.
    ParticleCutsceneGroup group;
    LoadGroup(group, R"(Group = { MaxC = 10, Source = { Type = "cone" } })");
    ASSERT_NE(group.SetSource("unit_sphere"), nullptr);
    // Once a real source is set, the remembered entry must go, or the file would name the old type
    // again.
    EXPECT_EQ(saved(group).find("cone"), std::string::npos);
}

TEST_F(ParticleGroupTest, OwnerOffsetMovesTheGroupOnScreen)
{
    // Passed by address, so it is declared before the group and outlives it.
    const math::Vec2 offset{0.1f, 0.2f};
    ParticleCutsceneGroup group(nullptr, &offset);
    group.SetPosition({0.5f, 0.5f});
    // SetPosition takes a screen position and stores it less the offset: 0.5 - 0.1 = 0.4.
    // GetScreenPos adds the offset back, so y returns to 0.5.
    EXPECT_FLOAT_EQ(group.GetPosition().x, 0.4f);
    EXPECT_FLOAT_EQ(group.GetScreenPos().y, 0.5f);
    // 0.05 to the right of the centre is inside the group's area; 0.4 to the right is outside.
    EXPECT_TRUE(group.HitTest({0.55f, 0.5f}));
    EXPECT_FALSE(group.HitTest({0.9f, 0.5f}));
}

} // namespace
