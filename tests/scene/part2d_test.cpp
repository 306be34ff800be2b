// Particle systems and their cache: ".p2d" reading with its defaults, rescaling and limits,
// writing and reading back, groups, cloning, the pooled cache, and an installed cache standing
// in for the process-wide one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/write_lua.h"
#include "scene/part2d/part2d.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"

namespace {

// Every key of the group table, a death rule and every force kind.
constexpr const char* kSystemTestFull = R"(Part2D =
{
	{
		Image = "particles/dot.png",
		MaxC = 12,
		Additive = 1,
		LockRect = 0,
		LockSize = 1,
		FuzzyBirth = { 0.010000, 0.020000 },
		SizeFromMin = { 0.100000, 0.200000 },
		SizeFromMax = { 0.300000, 0.400000 },
		SizeToMin = { 0.050000, 0.060000 },
		SizeToMax = { 0.070000, 0.080000 },
		Lifespan = { 2.000000, 1.000000 },
		MinSpeed = { -0.100000, -0.200000 },
		MaxSpeed = { 0.100000, 0.200000 },
		Offset = { 0.200000, 0.100000 },
		StretchSpeed = 0.500000,
		MinSpeedMag = 0.010000,
		GenRate = 0.250000,
		IsSecondary = 0,
		TriggerIndex = 1,
		FuzzyLife = 1,
		RenderDebug = 1,
		Color =
		{
			{ 1.000000, 0.500000, 0.250000, 1.000000 }, 
			{ 0.000000, 0.000000, 1.000000, 0.000000 }, 
		},
		PartDie =
		{
			Type = "part_direction",
			Group = 1,
			Probability = 0.290000,
		},
		Forces =
		{
			{ Type = "attractor", Offset = { 0.1, 0.2 }, Magnitude = 2, AttractorType = "InvLinear" },
			{ Type = "linear", Force = { 0.4, 0.5 } },
			{ Type = "killplane", Height = 0.9 },
			{ Type = "sphereex", Offset = { 0.3, 0.1 }, Magnitude = 0.2, BounceForce = 0.7, Action = "Kill" },
			{ Type = "path", Speed = 2, Amplitude = 0.5, ClosePath = 1, MinSpeed = 0.1 },
			{ Type = "steer", SteeringForce = 3, MaxSpeed = 0.6, Destination = { 0.4, 0.8 } },
			{ Type = "barrier", Force = 0.3, Left = 0.2, Right = 0.6, Top = 0.1, Bottom = 0.9 },
			{ Type = "unienv", Factor = 0.5, ApplyGravity = 1 },
		},
	},
	{
	},
}
System =
{
	SrcWidth = 1000,
	SrcHeight = 500,
}
)";

// A 1000 x 500 screen, pictures for the groups, and ".p2d" files written into the data folder.
class Part2DSystemTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the picture is registered with the graphics_ object
        // the fixture provides.
        SpriteFixture::SetUp();
        graphics_->Add("particles/dot.png", 64, 64);
    }
    // Creates the parent folders first, so names such as "particles/a.p2d" work in an empty data
    // folder. It returns the name relative to that folder, so a call can be passed straight to
    // Load, which takes such names.
    std::string WriteSystem(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(data_.File(name)).parent_path());
        testsupport::WriteText(data_.File(name), text);
        return name;
    }
    // The file text Save writes for a system.
    static std::string SavedText(part2d::Part2D& system)
    {
        // Saving goes to a file held in memory, so systems can be compared as text without
        // touching the disk.
        script::WriteLua writer;
        // EXPECT is used rather than ASSERT because the fatal macros can only stand in functions
        // that return void.
        EXPECT_TRUE(writer.OpenMemory());
        EXPECT_TRUE(system.Save(writer));
        util::AbstractFile* file = writer.GetFile();
        std::string text(static_cast<size_t>(file->GetSize()), '\0');
        // Reading must start from the front, wherever writing left the position.
        file->SetPos(0);
        file->Read(text.data(), static_cast<uint32_t>(text.size()));
        return text;
    }
};

// The first group sets each key and the second is an empty table, so one load shows both the
// values read and the defaults. The group count is asserted because the references below would
// otherwise be taken from null.
TEST_F(Part2DSystemTest, FileKeysAndTheirDefaults)
{
    part2d::Part2D system;
    ASSERT_TRUE(system.Load(WriteSystem("full.p2d", kSystemTestFull)));
    EXPECT_EQ(system.name, "full.p2d");
    ASSERT_EQ(system.GetGroupCount(), 2);
    const part2d::Part2DGroup& full = *system.GetGroup(0);
    EXPECT_EQ(full.GetCapacity(), 12);
    EXPECT_TRUE(full.additive);
    EXPECT_FALSE(full.lockRect);
    EXPECT_TRUE(full.lockSize);
    EXPECT_TRUE(full.renderDebug);
    EXPECT_TRUE(full.fuzzyLife);
    EXPECT_FLOAT_EQ(full.lifespan.x, 1.0f) << "a longest below the shortest is swapped";
    EXPECT_FLOAT_EQ(full.lifespan.y, 2.0f);
    EXPECT_EQ(full.triggerIndex, 1);
    EXPECT_EQ(full.colors.size(), 2u);
    // The ramp starts with the first Color row, { 1, 0.5, 0.25, 1 }, packed as one ARGB value.
    EXPECT_EQ(full.GetColorRamp()[0], num::MakeColorARGB(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(full.GetForces().size(), 8u);
    ASSERT_NE(full.GetDieRule(), nullptr);
    // A death rule points back at the system that owns its group. Cloning has to redirect this
    // pointer, which the cloning test checks.
    EXPECT_EQ(full.GetDieRule()->system, &system);
    // The picture counts as drawable here because SetUp registered "particles/dot.png"; the second
    // group names no picture and so has nothing to draw.
    EXPECT_TRUE(full.HasDrawable());

    const part2d::Part2DGroup& empty = *system.GetGroup(1);
    EXPECT_EQ(empty.GetCapacity(), 100);
    EXPECT_FALSE(empty.lockRect) << "a file's groups are not square unless they say so";
    EXPECT_FLOAT_EQ(empty.sizeToMin.x, 0.1f);
    EXPECT_FLOAT_EQ(empty.sizeToMax.y, 0.01f);
    EXPECT_FLOAT_EQ(empty.maxSpeed.x, 0.1f);
    EXPECT_FLOAT_EQ(empty.lifespan.y, 1.0f);
    EXPECT_FLOAT_EQ(empty.minSpeedMag, -1.0f);
    EXPECT_FLOAT_EQ(empty.genRate, 1.0f / 60.0f);
    EXPECT_EQ(empty.triggerIndex, -1);
    EXPECT_EQ(empty.GetImageName(), "");
    EXPECT_FALSE(empty.HasDrawable());
    EXPECT_EQ(empty.GetDieRule(), nullptr);
    // Unnamed groups are numbered from one by their place, so index 1 becomes GROUP_2.
    EXPECT_EQ(empty.GetName(), "GROUP_2");
}

// Two checks in one: selected lines pin the exact form of the text, then a save, load and second
// save must give the same text, which covers the keys not looked at singly.
TEST_F(Part2DSystemTest, SavingAndLoadingAgainKeepsEveryKey)
{
    part2d::Part2D first;
    ASSERT_TRUE(first.Load(WriteSystem("full.p2d", kSystemTestFull)));
    const std::string text = SavedText(first);
    // The writer's form: named tables, tabs, one value a line, flags as integers.
    EXPECT_EQ(text.rfind("Part2D =\n{\n\t{\n\t\tImage = \"particles/dot.png\",\n\t\tMaxC = 12,\n", 0), 0u) << text;
    EXPECT_NE(text.find("\t\tAdditive = 1,\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tFuzzyLife = 1,\n"), std::string::npos);
    // The debug flag is read from a file but never written, so it is lost on the way through a
    // save even though the source text sets it.
    EXPECT_EQ(text.find("RenderDebug"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t{ 1.000000, 0.500000, 0.250000, 1.000000 }, \n"), std::string::npos);
    EXPECT_NE(text.find("Probability = 0.290000,"), std::string::npos) << "0.29 stays 0.29";
    EXPECT_NE(text.find("AttractorType = \"InvLinear\","), std::string::npos);
    // The source says "Kill"; reading accepts that spelling and writing gives the lower-case one.
    EXPECT_NE(text.find("Action = \"kill\","), std::string::npos);
    EXPECT_NE(text.find("ApplyGravity = 1,"), std::string::npos);
    EXPECT_NE(text.find("}\nSystem =\n{\n\tSrcWidth = 1000,\n\tSrcHeight = 500,\n}\n"), std::string::npos);
    // The second group wrote no colours, rule or forces.
    const std::string second = text.substr(text.find("GenRate", text.find("Forces")));
    // The search for GenRate starts after the first Forces table, past the first group's own
    // GenRate, so it lands in the second group. From there to the end of the text no death rule
    // may appear.
    EXPECT_EQ(second.find("PartDie"), std::string::npos);

    // SaveFile is given the full path, while Load below takes the name relative to the data
    // folder.
    ASSERT_TRUE(first.SaveFile(data_.File("again.p2d")));
    part2d::Part2D again;
    ASSERT_TRUE(again.Load("again.p2d"));
    EXPECT_EQ(SavedText(again), text);
    // The probability is held as a whole percentage, so 0.29 has to become 29. Plain truncation
    // would be risky: in double arithmetic 0.29 * 100 is 28.999999999999996, which cuts to 28.
    EXPECT_EQ(again.GetGroup(0)->GetDieRule()->percent, 29);
    EXPECT_FALSE(again.GetGroup(0)->renderDebug);
}

// Only horizontal values change, by the source shape divided by the screen shape. For 1024x768 on
// 1280x720 that is 1.3333 / 1.7778 = 0.75, so an extent of 0.4 becomes 0.3. Positions are also
// centred: the spare 0.25 is split into 0.125 on each side, so a position p becomes 0.125 + 0.75 *
// p.
TEST_F(Part2DSystemTest, FilesForAnotherScreenShapeAreRescaled)
{
    const std::string text = R"(Part2D = { {
        SizeFromMin = { 0.4, 0.4 }, MaxSpeed = { 0.2, 0.2 }, Offset = { 0.1, 0.1 }, FuzzyBirth = { 0.2, 0.2 },
        Forces = { { Type = "steer", Destination = { 0.5, 0.5 } }, { Type = "barrier", Left = 0, Right = 1 },
                   { Type = "linear", Force = { 0.4, 0.4 } } },
    } }
    System = { SrcWidth = %W, SrcHeight = %H })";
    const struct {
        uint32_t screenW, screenH;
        const char* srcW;
        const char* srcH;
        float extent;  // an extent 0.4 becomes
        float left;    // a position 0 becomes
    } cases[] = {
        {1280, 720, "1024", "768", 0.3f, 0.125f},
        // The same shape: nothing changes.
        {1024, 768, "800", "600", 0.4f, 0.0f},
        // Within the 0.05 tolerance of the shape (1.3333 against 1.3).
        {1040, 800, "1024", "768", 0.4f, 0.0f},
        // An unusable source size means the current screen.
        {1280, 720, "0", "768", 0.4f, 0.0f},
        {1280, 720, "1024", "-5", 0.4f, 0.0f},
    };
    for (const auto& c : cases) {
        // The screen size has to be set before the load, because rescaling happens while the file
        // is read.
        gfx::SetScreenSize(c.screenW, c.screenH);
        std::string file = text;
        file.replace(file.find("%W"), 2, c.srcW);
        file.replace(file.find("%H"), 2, c.srcH);
        part2d::Part2D system;
        ASSERT_TRUE(system.Load(WriteSystem("shape.p2d", file)));
        const part2d::Part2DGroup& group = *system.GetGroup(0);
        const std::string at = std::string(c.srcW) + "x" + c.srcH + " on " + std::to_string(c.screenW);
        EXPECT_FLOAT_EQ(group.sizeFromMin.x, c.extent) << at;
        EXPECT_FLOAT_EQ(group.sizeFromMin.y, 0.4f) << at;
        // The speed and offset in the file are 0.2 and 0.1, a half and a quarter of the 0.4
        // extent, so the expected values follow from the same column: 0.15 and 0.075 in the first
        // case.
        EXPECT_FLOAT_EQ(group.maxSpeed.x, c.extent / 2.0f) << at;
        EXPECT_FLOAT_EQ(group.offset.x, c.extent / 4.0f) << at;
        // The birth spread is left alone even when the shape differs, unlike the sizes, speeds and
        // offsets around it.
        EXPECT_FLOAT_EQ(group.fuzzyBirth.x, 0.2f) << at;
        const auto& forces = group.GetForces();
        ASSERT_EQ(forces.size(), 3u);
        // The casts rely on forces keeping their order in the file: steer, barrier, linear.
        const auto* steer = static_cast<part2d::P2DForceSteer*>(forces[0].get());
        // A destination is a position, so it is both scaled and shifted. In the first case 0.125 +
        // 0.5 * 0.3 / 0.4 = 0.5: the middle of the screen stays the middle.
        EXPECT_FLOAT_EQ(steer->destination.x, c.left + 0.5f * c.extent / 0.4f) << at;
        EXPECT_FLOAT_EQ(steer->destination.y, 0.5f) << at;
        const auto* barrier = static_cast<part2d::P2DForceBarrier*>(forces[1].get());
        EXPECT_FLOAT_EQ(barrier->left, c.left) << at;
        // The barrier's edges move inwards evenly: 0 and 1 become 0.125 and 0.875 in the first
        // case.
        EXPECT_FLOAT_EQ(barrier->right, 1.0f - c.left) << at;
        // A force is a direction with a strength, not a position, so it is scaled without the
        // shift.
        EXPECT_FLOAT_EQ(static_cast<part2d::P2DForceLinear*>(forces[2].get())->force.x, c.extent) << at;
    }
}

// Covers three kinds of bad input: files that cannot be loaded, a script that runs but holds no
// groups, and counts far too large or negative.
TEST_F(Part2DSystemTest, BadFilesAreLoggedAndLeaveSaneSystems)
{
    testsupport::ScopedLogCapture log;
    part2d::Part2D missing;
    EXPECT_FALSE(missing.Load("particles/none.p2d"));
    EXPECT_TRUE(log.Contains("\t Error loading Particle system object particles/none.p2d"));
    EXPECT_EQ(missing.name, "");
    EXPECT_FALSE(missing.Load(data_.File("full.p2d")));
    EXPECT_FALSE(missing.Load("../full.p2d"));
    // A failed load leaves no groups behind, so the same object can be tried again and again as
    // above.
    EXPECT_EQ(missing.GetGroupCount(), 0);

    // Runs, but holds nothing usable: loaded, no groups, nothing to tick.
    part2d::Part2D hollow;
    // Neither entry of Part2D is a table, so both are passed over. System is a number rather than
    // a table, so the source width falls back to the 1000 of the current screen.
    EXPECT_TRUE(hollow.Load(WriteSystem("hollow.p2d", "Part2D = { 1, \"two\" }\nSystem = 3\n")));
    EXPECT_EQ(hollow.GetGroupCount(), 0);
    // Tick returns false only because there are no groups; a system with groups but no live
    // particles returns true, as the test of group creation shows.
    EXPECT_FALSE(hollow.Tick(0.1f));
    EXPECT_EQ(hollow.srcWidth, 1000);

    // Counts from the file are capped before anything is allocated.
    log.Clear();
    part2d::Part2D greedy;
    // The positive count is cut to the limit and logged, while the negative one becomes an empty
    // pool of 0.
    ASSERT_TRUE(greedy.Load(WriteSystem("greedy.p2d", "Part2D = { { MaxC = 2000000000 }, { MaxC = -4 } }\n")));
    EXPECT_EQ(greedy.GetGroup(0)->GetCapacity(), part2d::Part2DGroup::kMaxCapacity);
    EXPECT_EQ(greedy.GetGroup(1)->GetCapacity(), 0);
    EXPECT_TRUE(log.Contains("cut to"));
    part2d::Part2D crowded;
    // The file is run as a Lua script, so a short loop can produce 100 groups. Those past the
    // limit are dropped and the load still succeeds.
    ASSERT_TRUE(crowded.Load(WriteSystem("crowded.p2d", "Part2D = {}\nfor i = 1, 100 do Part2D[i] = { MaxC = 1 } end\n")));
    EXPECT_EQ(crowded.GetGroupCount(), part2d::Part2D::kMaxFileGroups);
}

// Five groups are made without complaint. From the sixth on, each creation logs a warning but
// still returns a group.
TEST_F(Part2DSystemTest, GroupsAreMadeNamedAndRemoved)
{
    testsupport::ScopedLogCapture log;
    part2d::Part2D system;
    for (int i = 1; i <= 5; ++i) {
        part2d::Part2DGroup* group = system.CreateGroup();
        EXPECT_EQ(group->GetName(), "GROUP_" + std::to_string(i));
        EXPECT_EQ(group->GetCapacity(), 100);
    }
    EXPECT_FALSE(log.Contains("VERY VERY big"));
    for (int i = 6; i <= 7; ++i) {
        // Clearing the log on each pass makes sure the seventh group warns by itself and is not
        // covered by the sixth's message.
        log.Clear();
        EXPECT_NE(system.CreateGroup(), nullptr);
        EXPECT_TRUE(log.Contains("You're creating a VERY VERY big particle system. Are you sure you know what you're doing?"));
    }
    EXPECT_EQ(system.GetGroupCount(), 7);
    // A group that does not belong to the system must be ignored: of the two deletions only the
    // second takes effect, so 7 groups become 6.
    part2d::Part2DGroup stranger(nullptr);
    system.DeleteGroup(&stranger);
    system.DeleteGroup(system.GetGroup(0));
    EXPECT_EQ(system.GetGroupCount(), 6);
    // Names are given at creation and not renumbered, so the group that moves up to index 0 is
    // still GROUP_2.
    EXPECT_EQ(system.GetGroup(0)->GetName(), "GROUP_2");
    EXPECT_TRUE(system.Tick(0.1f)) << "groups without live particles still tick";
    EXPECT_FALSE(system.HasParticles());
}

TEST_F(Part2DSystemTest, SystemsGenerateEmitAndCloneTheirGroups)
{
    part2d::Part2D system;
    ASSERT_TRUE(system.Load(WriteSystem("full.p2d", kSystemTestFull)));
    // The second group is made secondary and given a picture, so that its empty pool can only come
    // from the flag and not from having nothing to draw.
    system.GetGroup(1)->isSecondary = true;
    system.GetGroup(1)->SetImage("particles/dot.png");
    system.EmitAt({0.5f, 0.5f});
    EXPECT_EQ(system.GetGroup(0)->GetLiveCount(), 1);
    EXPECT_EQ(system.GetGroup(1)->GetLiveCount(), 0) << "secondary groups are fed by others only";
    // The first group's GenRate is 0.25, so 0.3 seconds yield one more particle, which joins the
    // one from EmitAt to make 2.
    EXPECT_TRUE(system.Generate(0.3f, {0.0f, 0.0f}, {1.0f, 1.0f}, true));
    EXPECT_EQ(system.GetGroup(0)->GetLiveCount(), 2);
    EXPECT_TRUE(system.HasParticles());

    // Position, colour and flip are set to unusual values so that the checks below can tell that a
    // clone does not take them over.
    system.position = {0.3f, 0.3f};
    system.color = {0.5f, 0.5f, 0.5f, 0.5f};
    system.flip = true;
    part2d::Part2D target;
    // The target starts with three groups and must end with two, which shows that cloning replaces
    // its groups instead of adding to them.
    target.CreateGroup();
    target.CreateGroup();
    target.CreateGroup();
    EXPECT_EQ(system.CloneInto(&target), &target);
    EXPECT_EQ(target.name, "full.p2d");
    ASSERT_EQ(target.GetGroupCount(), 2);
    EXPECT_EQ(target.GetGroup(0)->GetCapacity(), 12);
    // A clone gets the definition of a group, not its live particles: the source still has 2 of
    // them.
    EXPECT_EQ(target.GetGroup(0)->GetLiveCount(), 0);
    EXPECT_EQ(target.GetGroup(0)->GetForces().size(), 8u);
    // The copied rule must point at the new system. Left on the source, it would dangle once the
    // source was destroyed.
    EXPECT_EQ(target.GetGroup(0)->GetDieRule()->system, &target);
    EXPECT_EQ(target.GetGroup(1)->GetName(), "GROUP_2");
    EXPECT_FALSE(target.flip);
    EXPECT_EQ(target.position.x, 0.0f);
    EXPECT_EQ(target.color.w, 1.0f);
    // With no target given, CloneInto makes a new system that belongs to the caller, hence the
    // unique_ptr.
    std::unique_ptr<part2d::Part2D> made(system.CloneInto(nullptr));
    EXPECT_EQ(made->GetGroupCount(), 2);
}

// Each end of a lifespan is brought into the range from 0 to the limit, and a log line is expected
// only when something had to change. Exactly 600 passes silently and 600.5 is cut. In Lua 0/0 is
// not a number, which ordinary comparisons would let through; it gives 0 for the shortest and the
// limit for the longest.
TEST_F(Part2DSystemTest, LifespansAreKeptWithinTheirLimit)
{
    const float max = part2d::Part2DGroup::kMaxLifespan;
    const struct {
        const char* lifespan;
        float shortest;
        float longest;
        bool logged;
    } cases[] = {
        {"{ 1, 600 }", 1.0f, max, false},
        {"{ 1, 600.5 }", 1.0f, max, true},
        {"{ 1e30, 1e30 }", max, max, true},
        {"{ -1, 2 }", 0.0f, 2.0f, true},
        {"{ 0/0, 0/0 }", 0.0f, max, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifespan);
        const std::string name = WriteSystem("life.p2d", std::string("Part2D = { { Lifespan = ") + c.lifespan + " } }");
        // The capture is made anew for each case, so a message from an earlier lifespan cannot
        // count for this one.
        testsupport::ScopedLogCapture log;
        part2d::Part2D system;
        ASSERT_TRUE(system.Load(name));
        ASSERT_EQ(system.GetGroupCount(), 1);
        EXPECT_EQ(system.GetGroup(0)->lifespan.x, c.shortest);
        EXPECT_EQ(system.GetGroup(0)->lifespan.y, c.longest);
        // Compared both ways: a value within range must not log, just as one outside it must.
        EXPECT_EQ(log.Text().find("life.p2d: lifespan") != std::string::npos, c.logged) << log.Text();
    }
}

// The spellings differ in letter case, "./" parts and backslashes. The two systems acquired are
// separate clones, so sharing is shown by comparing the cache elements, not the systems.
TEST_F(Part2DSystemTest, CacheSharesOneElementAmongSpellingsOfAFile)
{
    WriteSystem("particles/a.p2d", kSystemTestFull);
    part2d::Part2DCache cache;
    part2d::Part2D* first = cache.Acquire("particles/a.p2d");
    part2d::Part2D* second = cache.Acquire("particles/././A.p2d");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache.FindElement("particles/a.p2d"), cache.FindElement("particles\\.\\a.p2d"));
    cache.Release(second);
    // Both clones were lent out, leaving the pool empty, so one release makes it 1. The clone
    // acquired under the other spelling has to find its way back to the same element.
    EXPECT_EQ(cache.FindElement("particles/a.p2d")->free.size(), 1u) << "given back to the one element";
    cache.Release(first);
}

// Follows systems through the pool: build, lend, dirty, give back and lend again, then larger
// pools, preloading, and a clear while some systems are still out.
TEST_F(Part2DSystemTest, CachePoolsClonesPerFile)
{
    WriteSystem("a.p2d", kSystemTestFull);
    part2d::Part2DCache cache;
    // An empty pool with poolSize 0 builds exactly one clone.
    part2d::Part2D* first = cache.Acquire("a.p2d");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.FindElement("A.P2D"), cache.FindElement("a.p2d")) << "names are case-insensitive";
    EXPECT_TRUE(cache.FindElement("a.p2d")->free.empty());
    // Particles, tint, generation timer and position are all changed here, so that the next
    // acquire shows which of them the cache resets.
    first->EmitAt({0.5f, 0.5f});
    first->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    first->GetGroup(0)->SetGenerationTimer(0.2f);
    first->position = {0.7f, 0.1f};
    cache.Release(first);
    part2d::Part2D* again = cache.Acquire("a.p2d");
    EXPECT_EQ(again, first) << "the same system comes back";
    EXPECT_FALSE(again->HasParticles());
    EXPECT_EQ(again->color.y, 1.0f);
    // The ramp is checked as well as the tint, because SetColor affects the colours computed for
    // the groups, and those must return to the file's own.
    EXPECT_EQ(again->GetGroup(0)->GetColorRamp()[0], num::MakeColorARGB(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(again->GetGroup(0)->GetGenerationTimer(), 0.0f);
    EXPECT_EQ(again->position.x, 0.7f) << "the transform is the owner's business";

    // poolSize 3: three built, the first handed out; a released one joins the back.
    WriteSystem("b.p2d", kSystemTestFull);
    part2d::Part2D* b1 = cache.Acquire("b.p2d", 3);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(cache.FindElement("b.p2d")->free.size(), 2u);
    // The head of the queue is noted before the release. Since b1 goes to the back, the next
    // acquire must give this system and not b1.
    const part2d::Part2D* b2 = cache.FindElement("b.p2d")->free.front().get();
    cache.Release(b1);
    part2d::Part2D* next = cache.Acquire("b.p2d");
    EXPECT_EQ(next, b2);
    // Preloading fills the pool and hands out nothing.
    WriteSystem("d.p2d", kSystemTestFull);
    // A null result is expected here and is no failure: with the preload flag both clones stay in
    // the pool.
    EXPECT_EQ(cache.Acquire("d.p2d", 2, true), nullptr);
    EXPECT_EQ(cache.FindElement("d.p2d")->free.size(), 2u);

    // After a clear, systems lent out stay usable and are destroyed when given back.
    cache.Clear();
    // Only systems still lent out may be used from here on. Those waiting in the pools, b1 among
    // them, went with the clear.
    EXPECT_EQ(cache.FindElement("a.p2d"), nullptr);
    again->Tick(0.1f);
    cache.Release(again);
    cache.Release(next);
    cache.Release(nullptr);
}

// A clone made before its picture could be loaded must pick it up later, without the file being
// read again. The cases differ in whether the picture is a file or a sprite-set sprite, and in why
// it is not there.
TEST_F(Part2DSystemTest, ClonesOfSystemsReadWithoutTheirPictureDrawOnceItComes)
{
    // A one-group system whose picture is a file, or a sprite-set sprite.
    const auto systemText = [](const char* image) {
        return std::string("Part2D = { { MaxC = 4, GenRate = 0.01, Lifespan = { 10, 10 }, Image = \"") + image +
               "\", SizeFromMin = { 0.1, 0.1 }, SizeFromMax = { 0.1, 0.1 } } }\nSystem = { SrcWidth = 1000, "
               "SrcHeight = 500 }\n";
    };
    enum class Hold { DeferAll, DeferSpriteSet, SetReadAgain };
    struct Case {
        const char* what;
        const char* image;
        Hold hold;
    };
    const Case cases[] = {
        {"file, all loading deferred", "particles/dot.png", Hold::DeferAll},
        {"sprite, all loading deferred", "spark", Hold::DeferAll},
        {"sprite, sprite-set loading deferred", "spark", Hold::DeferSpriteSet},
        {"sprite, the set read again after the file", "spark", Hold::SetReadAgain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSprites();
        ui::SpriteSet& set = ui::SpriteSet::Instance();
        set.SetLazy(true);
        // The sprite "spark" is registered in every case, but only the cases whose image is
        // "spark" use it.
        set.CreateInstance("spark", "particles/dot.png", 1, 10, false, false, 0, 0, false, 0, false, false, 0, 0, false);
        ui::UISprite::SetDeferAllLoading(c.hold == Hold::DeferAll);
        ui::UISprite::SetDeferSpriteSetLoading(c.hold == Hold::DeferSpriteSet);

        // The cache lives for one case only, so each case reads and clones the file under its own
        // loading state.
        part2d::Part2DCache cache;
        WriteSystem("held.p2d", systemText(c.image));
        // A pool size of 2 gives one clone to the test and leaves one waiting, so both kinds are
        // present when the picture arrives.
        part2d::Part2D* system = cache.Acquire("held.p2d", 2);
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(system->GetGroupCount(), 1);
        // In the remaining case nothing was deferred, so the picture may already be there and its
        // absence cannot be expected.
        if (c.hold != Hold::SetReadAgain) {
            EXPECT_FALSE(system->GetGroup(0)->HasDrawable());
        }

        ui::UISprite::SetDeferAllLoading(false);
        ui::UISprite::SetDeferSpriteSetLoading(false);
        if (c.hold == Hold::SetReadAgain) {
            // The instance the clones were made with is gone; a new one of the name comes.
            set.ClearInstances();
            set.CreateInstance("spark", "particles/dot.png", 1, 10, false, false, 0, 0, false, 0, false, false, 0, 0,
                               false);
        }
        // The clone handed out and the one still in the pool both draw.
        part2d::Part2D* second = cache.Acquire("held.p2d");
        ASSERT_NE(second, nullptr);
        for (part2d::Part2D* drawn : {system, second}) {
            // Calls are cleared for each system, so the single draw counted below belongs to this
            // one and not to the other clone.
            graphics_->ClearCalls();
            // With GenRate 0.01, 0.015 seconds are enough for one particle but not for two. Its
            // lifespan of 10 keeps it alive through the tick, so there is something to draw.
            EXPECT_TRUE(drawn->Generate(0.015f, {0.5f, 0.5f}, {0.0f, 0.0f}, true));
            drawn->Tick(0.01f);
            drawn->Render({0.0f, 0.0f}, 1.0f);
            EXPECT_TRUE(drawn->GetGroup(0)->HasDrawable());
            EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
        }
        // Both systems go back before the cache is destroyed at the end of the pass.
        cache.Release(system);
        cache.Release(second);
    }
}

// The picture is asked for once, during the load. A failure has to be remembered, or each frame
// would try the disk again.
TEST_F(Part2DSystemTest, APictureThatFailsIsNotReadAgainEveryFrame)
{
    testsupport::ScopedLogCapture log;
    part2d::Part2D system;
    ASSERT_TRUE(system.Load(WriteSystem(
        "lost.p2d", "Part2D = { { MaxC = 4, GenRate = 0.01, Image = \"particles/lost.png\" } }\n")));
    // Cleared after the load, so that only attempts made by the frames below are counted.
    graphics_->loads.clear();
    for (int frame = 0; frame < 3; ++frame) {
        // Particles are long overdue at a rate of 0.01, yet Generate returns false because the
        // group has nothing to draw.
        EXPECT_FALSE(system.Generate(0.1f, {0.5f, 0.5f}, {0.0f, 0.0f}, true));
        system.Tick(0.1f);
        system.Render({0.0f, 0.0f}, 1.0f);
    }
    EXPECT_TRUE(graphics_->loads.empty());
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

// A failed file is remembered like a loaded one: later requests get null without another log line,
// until Clear forgets it.
TEST_F(Part2DSystemTest, CacheWarnsOnceAboutAFileThatFails)
{
    testsupport::ScopedLogCapture log;
    part2d::Part2DCache cache;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache.Acquire("particles/broken.p2d"), nullptr);
    const std::string line = "Attempt to cache invalid part2d file particles/broken.p2d ! ";
    const size_t at = log.Text().find(line);
    ASSERT_NE(at, std::string::npos);
    // Searching again from one character past the first match finds a repeat of the line if there
    // is one.
    EXPECT_EQ(log.Text().find(line, at + 1), std::string::npos);
    // The file showing up later changes nothing until the cache is cleared.
    WriteSystem("particles/broken.p2d", kSystemTestFull);
    EXPECT_EQ(cache.Acquire("particles/broken.p2d"), nullptr);
    cache.Clear();
    part2d::Part2D* system = cache.Acquire("particles/broken.p2d");
    EXPECT_NE(system, nullptr);
    // A system the cache never lent is destroyed on release.
    cache.Release(system);
    cache.Release(new part2d::Part2D);
}

// A spawn into a full pool adds nothing: four spawns into three places leave 3 alive. Zero and
// negative capacities both behave as an empty pool.
TEST(Part2DTest, GroupPoolsStopAtTheirCapacity)
{
    const struct {
        int32_t capacity;
        int spawns;
        int32_t live;
    } cases[] = {{3, 2, 2}, {3, 3, 3}, {3, 4, 3}, {0, 1, 0}, {-2, 1, 0}};
    for (const auto& c : cases) {
        part2d::Part2DGroup group(nullptr);
        group.SetCapacity(c.capacity);
        for (int i = 0; i < c.spawns; ++i) group.SpawnParticle({0.5f, 0.5f});
        EXPECT_EQ(group.GetLiveCount(), c.live) << c.capacity << " " << c.spawns;
        group.KillParticles();
        EXPECT_EQ(group.GetLiveCount(), 0);
    }
}

// The slots of all groups in the process count towards one total. Groups made elsewhere may
// already hold some, so the test works from the room left and compares with the starting total at
// the end.
TEST(Part2DTest, AllGroupsTogetherHoldAtMostTheSlotBudget)
{
    const int64_t before = part2d::Part2DGroup::GetTotalSlots();
    const int64_t room = part2d::Part2DGroup::kMaxTotalSlots - before;
    const int32_t big = part2d::Part2DGroup::kMaxCapacity;
    std::vector<std::unique_ptr<part2d::Part2DGroup>> groups;
    // Fill the budget to exactly its limit with full groups and one remainder.
    for (int64_t left = room; left > 0;) {
        // Takes a full group while that fits, then the rest. With room for 10 and a limit of 4,
        // for example, the groups would get 4, 4 and 2.
        const auto count = static_cast<int32_t>(std::min<int64_t>(left, big));
        groups.push_back(std::make_unique<part2d::Part2DGroup>(nullptr));
        groups.back()->SetCapacity(count);
        ASSERT_EQ(groups.back()->GetCapacity(), count);
        left -= count;
    }
    EXPECT_EQ(part2d::Part2DGroup::GetTotalSlots(), part2d::Part2DGroup::kMaxTotalSlots);
    testsupport::ScopedLogCapture log;
    part2d::Part2DGroup over(nullptr);
    over.SetCapacity(1);
    EXPECT_EQ(over.GetCapacity(), 0);
    // The amount asked for is kept apart from the amount granted, so saving or cloning the group
    // does not turn a temporary shortage into a permanent 0.
    EXPECT_EQ(over.GetRequestedCapacity(), 1) << "kept for saving and copies";
    EXPECT_EQ(over.SpawnParticle({0.5f, 0.5f}), nullptr);
    EXPECT_NE(log.Text().find("no room for 1 more particles"), std::string::npos) << log.Text();
    // A group given back makes room again.
    groups.pop_back();
    // Freed slots are not handed out by themselves; the group has to ask again to get its place.
    over.SetCapacity(1);
    EXPECT_EQ(over.GetCapacity(), 1);
    groups.clear();
    // This group is still alive at the final check, so it must give up its slot for the total to
    // return to its starting value.
    over.SetCapacity(0);
    EXPECT_EQ(part2d::Part2DGroup::GetTotalSlots(), before);
}

// The limit itself is allowed and logs nothing; one more is cut back to the limit and logged.
TEST(Part2DTest, AGroupPastTheCapacityLimitIsCut)
{
    testsupport::ScopedLogCapture log;
    part2d::Part2DGroup group(nullptr);
    group.SetCapacity(part2d::Part2DGroup::kMaxCapacity);
    EXPECT_EQ(group.GetCapacity(), part2d::Part2DGroup::kMaxCapacity);
    EXPECT_TRUE(log.Text().empty()) << log.Text();
    group.SetCapacity(part2d::Part2DGroup::kMaxCapacity + 1);
    EXPECT_EQ(group.GetCapacity(), part2d::Part2DGroup::kMaxCapacity);
    EXPECT_NE(log.Text().find("cut to"), std::string::npos) << log.Text();
}

TEST(Part2DTest, GroupsByIndexAndKill)
{
    part2d::Part2D system;
    // The group is passed on as a raw pointer and never deleted here, because the system owns it
    // once it is added.
    auto* first = new part2d::Part2DGroup(&system);
    first->SetCapacity(2);
    system.AddGroup(first);
    // A null group is ignored and not stored, so the count stays at 1.
    system.AddGroup(nullptr);
    ASSERT_EQ(system.GetGroupCount(), 1);
    // An index on either side of the range gives null, so callers can test the result instead of
    // the index.
    EXPECT_EQ(system.GetGroup(-1), nullptr);
    EXPECT_EQ(system.GetGroup(1), nullptr);
    ASSERT_NE(system.GetGroup(0), nullptr);
    system.GetGroup(0)->SpawnParticle({0.0f, 0.0f});
    system.KillParticles();
    EXPECT_EQ(system.GetGroup(0)->GetLiveCount(), 0);
}

// A cache without pooling: each Acquire makes a new system and each Release destroys it and counts
// the call. It reads no file and only records the name, so it works for names that do not exist.
class Part2DCountingCache : public part2d::Part2DCache {
public:
    // The override has no default arguments of its own. Calls through Part2DCache, as from
    // Instance(), use the defaults declared there.
    part2d::Part2D* Acquire(const std::string& fileName, uint32_t, bool) override
    {
        auto* system = new part2d::Part2D;
        system->SetFileName(fileName);
        return system;
    }
    void Release(part2d::Part2D* instance) override
    {
        ++released;
        delete instance;
    }
    int released = 0;
};

TEST(Part2DTest, InstalledCacheStandsInForTheProcessWideOne)
{
    EXPECT_EQ(part2d::Part2DCache::Instance().Acquire("no_such_system.p2d"), nullptr);
    part2d::Part2DCache::Instance().Release(nullptr);

    Part2DCountingCache cache;
    // Install keeps a pointer to this local object, so it has to be taken out again with
    // Install(nullptr) before the test ends.
    part2d::Part2DCache::Install(&cache);
    part2d::Part2D* system = part2d::Part2DCache::Instance().Acquire("sparkle.p2d");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetFileName(), "sparkle.p2d");
    part2d::Part2DCache::Instance().Release(system);
    EXPECT_EQ(cache.released, 1);
    part2d::Part2DCache::Install(nullptr);
    // After the removal the process-wide cache answers again, giving null for the missing file
    // where the installed one would have made a system.
    EXPECT_EQ(part2d::Part2DCache::Instance().Acquire("no_such_system.p2d"), nullptr);
}

} // namespace

namespace {

// The demo systems others name ("particles/sparkle.p2d", "particles/smoke.p2d") read from the
// repository's data folder, each picture drawn from an SVG of the same name.
TEST(Part2DDemoDataTest, DemoSystemsLoadAndNameTheirPictures)
{
    const std::string source = testsupport::SourceDir();
    // This test has no fixture, so it sets the data root and screen size itself and resets both at
    // the end for the tests that follow.
    vfs::VFS::GetInstance().SetDataRoot(source + "/data");
    gfx::SetScreenSize(1024, 768);
    for (const char* name : {"particles/sparkle.p2d", "particles/smoke.p2d"}) {
        part2d::Part2D system;
        ASSERT_TRUE(system.Load(name)) << name;
        ASSERT_GT(system.GetGroupCount(), 0) << name;
        EXPECT_EQ(system.srcWidth, 1024) << name;
        for (int32_t g = 0; g < system.GetGroupCount(); ++g) {
            const part2d::Part2DGroup& group = *system.GetGroup(g);
            EXPECT_GT(group.GetCapacity(), 0) << name;
            const std::string image = group.GetImageName();
            // A result of 0 from rfind at position 0 means the name starts with "particles/". The
            // check is fatal because the next line takes 4 from the length, which would wrap
            // around for a shorter name.
            ASSERT_EQ(image.rfind("particles/", 0), 0u) << name << " " << image;
            // The last four characters are the extension: "particles/dot.png" would lead to
            // "particles/dot.svg" below the drawing folder.
            const std::string svg = source + "/tools/uiart/data/" + image.substr(0, image.size() - 4) + ".svg";
            EXPECT_TRUE(std::filesystem::exists(svg)) << svg;
            if (const part2d::PartDie* rule = group.GetDieRule()) {
                // A rule names its target group by index, and GetGroup gives null outside the
                // range, so this catches a rule that points at no group.
                EXPECT_NE(system.GetGroup(rule->group), nullptr) << name;
            }
        }
    }
    vfs::VFS::ResetForTests();
    gfx::ResetForTests();
}

} // namespace
