/*
 * Checks a store of softbody states kept by name: filled from a Lua script, searched without
 * regard to case, and laid onto a body or captured from a running one. The cases write a script
 * into the data directory through CacheFile or simulate a body from MakeBody, then look at the
 * parsed entry or at the body's points and forces. Bodies made with true and false use separate
 * lists within one entry. Global script, random and cache state is reset around the tests, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../ui/sprite_fixture.h"
#include "core/param_set.h"
#include "core/random.h"
#include "core/state_cache.h"
#include "scene/vfx/sfx_softbody.h"
#include "scene/vfx/sfx_softbody_cache.h"
#include "scene/vfx/sfx_softbody_forces.h"

namespace {

using vfx::SFXSoftbody;
using vfx::SFXSoftbodyCache;

// 1000 x 500 screen; "flag.png" is 64 x 64 pixels (0.064 x 0.128 screen).
class SoftbodyCacheTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        script::StateCache::ResetForTests();
        // A fixed seed makes the random gusts of the wind force repeat from run to run.
        num::ResetRandomForTests(3);
        graphics_->Add("flag.png", 64, 64);
    }
    void TearDown() override
    {
        // The cases work on cache_; the shared instance is emptied too, so that nothing can reach
        // later tests through it.
        SFXSoftbodyCache::Instance().Clear();
        script::StateCache::ResetForTests();
        SpriteFixture::TearDown();
    }

    // A cache file for the given screen size holding the given entries.
    std::string CacheFile(const std::string& name, int width, int height, const std::string& entries)
    {
        // The entries text is pasted in unchanged, so it has to be valid Lua table items separated
        // by commas. An empty string gives an empty Entries table.
        testsupport::WriteText(data_.File(name), "SoftbodyCache = { Width = " + std::to_string(width) +
                                                     ", Height = " + std::to_string(height) + ", Entries = {\n" +
                                                     entries + "\n} }\n");
        // Load takes this bare name, not the path of the file just written.
        return name;
    }

    // A 3 x 3 fixed body with its left corners pinned and one wind force.
    static void MakeBody(SFXSoftbody& body, const math::Vec2& position = {0.0f, 0.0f})
    {
        body.position = position;
        body.Build("flag.png", 3, 3, 3, 1.0f, 3.0f);
        // A failed ASSERT leaves just this helper, so the calling test would go on with a body
        // that has neither pins nor forces.
        ASSERT_TRUE(body.IsBuilt());
        // Two of the nine points are held, which leaves seven free ones for a cache entry to
        // describe.
        body.SetPins(SFXSoftbody::PIN_TOP_LEFT | SFXSoftbody::PIN_BOTTOM_LEFT, true);
        body.forces.push_back(vfx::SFXSoftbodyForce::Create("wind", &body));
    }

    SFXSoftbodyCache cache_;
};

TEST_F(SoftbodyCacheTest, ReadsEntriesForThisScreenSize)
{
    // Seven records go in and two survive, one.lua and loose.lua. The others are dropped for a
    // repeated name, for forces without points, for a non-table inside a point list, for an empty
    // name, and for not being a table.
    const std::string file = CacheFile("cache.lua", 1000, 500, R"(
        { Name = "flags/one.lua",
          FixedData = { { x = 1, y = 0, LastPos = { 0.032, 0 }, Pos = { 0.04, 0.01 }, Speed = { 0.5, 0 } },
                        { x = -1, y = 1 }, { x = 2, y = 2 } },
          FixedForces = { "Force[2]|Progress[(0.1,0.5)]" } },
        { Name = "FLAGS/ONE.lua", FixedData = { { x = 0, y = 0 } } },
        { Name = "forces_only.lua", FixedForces = { "Force[1]" } },
        { Name = "broken_list.lua", UnfixedData = { { x = 0, y = 0 }, 7, { x = 1, y = 1 } } },
        { Name = "", FixedData = { { x = 0, y = 0 } } },
        { Name = "loose.lua", UnfixedData = { { x = 0, y = 1 } } },
        "not a table")");
    EXPECT_TRUE(cache_.Load(file));
    EXPECT_EQ(cache_.GetCount(), 2u);
    const SFXSoftbodyCache::SbdCacheInfo* one = cache_.Find("Flags/One.lua");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name, "flags/one.lua");  // the first of two names differing in case
    // The cell with x = -1 costs just that point, while the bare 7 in broken_list.lua costs its
    // whole entry. A record with a cell but no positions, such as (2, 2), is kept.
    ASSERT_EQ(one->fixedData.size(), 2u);    // the record without a cell is skipped
    EXPECT_EQ(one->fixedData[0].column, 1);
    EXPECT_FLOAT_EQ(one->fixedData[0].position.x, 0.04f);
    EXPECT_FLOAT_EQ(one->fixedData[0].speed.x, 0.5f);
    ASSERT_EQ(one->fixedForces.size(), 1u);
    // Each force is one string of named values, parsed on loading, so the 2 in Force[2] can be
    // asked for by name.
    EXPECT_FLOAT_EQ(one->fixedForces[0]->GetFloat("Force", 0.0f), 2.0f);
    EXPECT_NE(cache_.Find("loose.lua"), nullptr);
    EXPECT_EQ(cache_.Find("forces_only.lua"), nullptr);
    EXPECT_EQ(cache_.Find("broken_list.lua"), nullptr);

    // Loading again starts from empty.
    EXPECT_FALSE(cache_.Load(CacheFile("empty.lua", 1000, 500, "")));
    EXPECT_EQ(cache_.GetCount(), 0u);
}

TEST_F(SoftbodyCacheTest, WrongOrMissingScreenSizeLeavesTheCacheEmpty)
{
    const std::string entry = R"({ Name = "a.lua", FixedData = { { x = 0, y = 0 } } })";
    struct Case {
        int width;
        int height;
    };
    // The screen is 1000 x 500. The cases miss it on both sides, with a zero on either side, and
    // by a single pixel, so the sizes must be equal without tolerance.
    for (const Case c : {Case{1024, 768}, Case{1000, 0}, Case{0, 500}, Case{1000, 501}}) {
        // The capture lives for one round, so a message from an earlier case cannot satisfy the
        // check.
        testsupport::ScopedLogCapture log;
        ASSERT_TRUE(cache_.Load(CacheFile("ok.lua", 1000, 500, entry)));  // not empty before
        EXPECT_FALSE(cache_.Load(CacheFile("screen.lua", c.width, c.height, entry)));
        EXPECT_EQ(cache_.GetCount(), 0u) << c.width << "x" << c.height;
        EXPECT_TRUE(log.Contains("Failed to load screen.lua cache for this platform (screen resolution mismatch)"));
    }
}

TEST_F(SoftbodyCacheTest, FilesThatDoNotRunAreLogged)
{
    testsupport::ScopedLogCapture log;
    // The table is left open, which is a syntax error; it has to give the same message as a file
    // that does not exist.
    testsupport::WriteText(data_.File("broken.lua"), "SoftbodyCache = {\n");
    testsupport::WriteText(data_.File("other.lua"), "Something = {}\n");
    for (const char* name : {"broken.lua", "missing.lua"}) {
        log.Clear();
        EXPECT_FALSE(cache_.Load(name));
        EXPECT_TRUE(log.Contains(std::string("Unable to load script ") + name + "!")) << name;
    }
    // This script runs without error but defines no SoftbodyCache table, which also counts as a
    // failed load.
    EXPECT_FALSE(cache_.Load("other.lua"));
    EXPECT_FALSE(cache_.Load("/etc/passwd"));
    EXPECT_EQ(cache_.GetCount(), 0u);
}

TEST_F(SoftbodyCacheTest, ApplyMovesFreePointsByTheStoredDisplacement)
{
    // Of the three points, one is free, one is pinned in MakeBody, and cell (9, 9) lies outside
    // the 3 x 3 grid. The last two are passed over without making Apply fail.
    const std::string file = CacheFile("apply.lua", 1000, 500, R"(
        { Name = "flag.lua",
          FixedData = { { x = 2, y = 2, LastPos = { 0.064, 0.128 }, Pos = { 0.07, 0.138 }, Speed = { 0.1, 0.2 } },
                        { x = 0, y = 0, LastPos = { 0, 0 }, Pos = { 0.5, 0.5 } },
                        { x = 9, y = 9, LastPos = { 0, 0 }, Pos = { 0.5, 0.5 } } },
          FixedForces = { "Force[4]|Progress[(0.2,0.6)]" } })");
    ASSERT_TRUE(cache_.Load(file));

    SFXSoftbody body(true);
    MakeBody(body);
    ASSERT_TRUE(cache_.Apply("flag.lua", body));
    // The stored displacement is Pos minus LastPos, 0.07 - 0.064 = 0.006 across and 0.138 - 0.128
    // = 0.01 down. The corner rests at (0.064, 0.128), so it ends at (0.07, 0.138).
    EXPECT_FLOAT_EQ(body.GetPoint(2, 2)->position.x, 0.07f);
    EXPECT_FLOAT_EQ(body.GetPoint(2, 2)->position.y, 0.138f);
    EXPECT_FLOAT_EQ(body.GetPoint(2, 2)->velocity.y, 0.2f);
    EXPECT_FLOAT_EQ(body.GetPoint(0, 0)->position.x, 0.0f);  // pinned: ignored
    auto* wind = static_cast<vfx::SFXSoftbodyForceWind*>(body.forces[0].get());
    EXPECT_FLOAT_EQ(wind->force, 4.0f);
    // The first number of Progress is the time left in the gust, the second its full length.
    EXPECT_FLOAT_EQ(wind->gustTimer.remaining, 0.2f);

    // A force list of another length is ignored as a whole; the points still apply.
    SFXSoftbody twoForces(true);
    MakeBody(twoForces);
    twoForces.forces.push_back(vfx::SFXSoftbodyForce::Create("wind", &twoForces));
    const float before = static_cast<vfx::SFXSoftbodyForceWind*>(twoForces.forces[0].get())->force;
    ASSERT_TRUE(cache_.Apply("flag.lua", twoForces));
    EXPECT_FLOAT_EQ(static_cast<vfx::SFXSoftbodyForceWind*>(twoForces.forces[0].get())->force, before);

    // Only the body's own layout counts; unknown names have nothing.
    SFXSoftbody loose(false);
    MakeBody(loose);
    // The entry has fixed lists only, and this body was made with false, so there is nothing to
    // apply to it.
    EXPECT_FALSE(cache_.Apply("flag.lua", loose));
    EXPECT_FALSE(cache_.Apply("other.lua", body));
}

TEST_F(SoftbodyCacheTest, StoreKeepsTheFirstStateRelativeToTheInitialLayout)
{
    SFXSoftbody body(false);
    MakeBody(body, {0.2f, 0.3f});
    body.Tick(0.3f);
    cache_.Store("flag.lua", body);
    const SFXSoftbodyCache::SbdCacheInfo* info = cache_.Find("flag.lua");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->unfixedData.size(), 7u);  // nine points, two pinned
    EXPECT_TRUE(info->fixedData.empty());
    ASSERT_EQ(info->unfixedForces.size(), 1u);

    // A later state does not replace the first.
    const math::Vec2 stored = info->unfixedData.back().position;
    body.Tick(0.3f);
    cache_.Store("flag.lua", body);
    EXPECT_FLOAT_EQ(cache_.Find("flag.lua")->unfixedData.back().position.y, stored.y);

    // A body built somewhere else takes the same shape there.
    SFXSoftbody moved(false);
    MakeBody(moved, {0.6f, 0.1f});
    ASSERT_TRUE(cache_.Apply("flag.lua", moved));
    // LastPos in a stored record is the point's initial place, so the difference is pure
    // deformation. Comparing it with cell (2, 2) relies on that cell, the last free one, ending
    // the list.
    const math::Vec2 shape = stored - info->unfixedData.back().lastPosition;
    const math::Vec2 now = moved.GetPoint(2, 2)->position - moved.GetPoint(2, 2)->initialPosition;
    // The two bodies stand at different offsets, so rounding differs slightly and a small
    // tolerance is needed.
    EXPECT_NEAR(now.x, shape.x, 1e-6f);
    EXPECT_NEAR(now.y, shape.y, 1e-6f);
}

} // namespace
