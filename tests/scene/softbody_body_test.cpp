/*
 * Checks a sheet of points joined by springs, from its Lua definition to its motion, drawing and
 * clicks. A test either loads a definition it has written or builds a small grid directly and sets
 * fields such as gravity by hand, then ticks it and reads the points or the recorded draw calls.
 * Until an image gives the grid its size the body stays unbuilt, and ticking, drawing and hit
 * tests do nothing. Script states, stored bodies and the random numbers are shared by the whole
 * process, so the fixture resets them for every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../ui/sprite_fixture.h"
#include "core/random.h"
#include "core/state_cache.h"
#include "scene/vfx/sfx_softbody.h"
#include "scene/vfx/sfx_softbody_cache.h"
#include "scene/vfx/sfx_softbody_forces.h"

namespace {

using vfx::SFXSoftbody;

// A force that counts the body's calls.
class SoftbodyBodyCountingForce : public vfx::SFXSoftbodyForce {
public:
    void Reset() override { ++resets; }
    void Update(float dt) override
    {
        ++updates;
        lastDt = dt;
    }
    // Leaves the points untouched, so the counters show only when the body calls its forces and
    // the motion is not disturbed.
    void Apply(float, SFXSoftbody::PointList&) override { ++applies; }
    void Load(const script::LuaObject&) override {}
    void Save(script::WriteLua&) override {}
    int resets = 0;
    int updates = 0;
    int applies = 0;
    // Tells whether a force is handed the fixed step or the raw frame time.
    float lastDt = 0.0f;
};

// 1000 x 500 screen; "flag.png" is 64 x 64 pixels (0.064 x 0.128 screen).
class SoftbodyBodyTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        script::StateCache::ResetForTests();
        vfx::SFXSoftbodyCache::Instance().Clear();
        // Random choices then come out the same in every run.
        num::ResetRandomForTests(7);
        graphics_->Add("flag.png", 64, 64);
    }
    // Cleared here as well as in SetUp, so that no stored body or script state is left for other
    // fixtures in the same process.
    void TearDown() override
    {
        vfx::SFXSoftbodyCache::Instance().Clear();
        script::StateCache::ResetForTests();
        SpriteFixture::TearDown();
    }

    // Writes "Softbody = { <keys> }" as name.
    std::string Definition(const std::string& name, const std::string& keys)
    {
        testsupport::WriteText(data_.File(name), "Softbody = { " + keys + " }\n");
        return name;
    }

    // Answers column and row pairs as a set, so the comparison does not depend on the order in
    // which points are stored or pinned.
    static std::set<std::pair<int, int>> PinnedCells(const SFXSoftbody& body)
    {
        std::set<std::pair<int, int>> out;
        for (const SFXSoftbody::Point& p : body.points) {
            if (p.pinned) out.insert({p.column, p.row});
        }
        return out;
    }

    // One NaN or infinity travels along the springs to the neighbours, so every point is looked
    // at, in velocity as well as position.
    static bool AllFinite(const SFXSoftbody& body)
    {
        for (const SFXSoftbody::Point& p : body.points) {
            if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.velocity.x) ||
                !std::isfinite(p.velocity.y)) {
                return false;
            }
        }
        return true;
    }

    // A 2 x 1 body with one spring of rest length 0.064, no gravity, no floor, no forces.
    static void MakeTwoPointBody(SFXSoftbody& body)
    {
        body.Build("flag.png", 2, 1, SFXSoftbody::SPRING_NEIGHBOURS, 1.0f, 3.0f);
        ASSERT_TRUE(body.IsBuilt());
        ASSERT_EQ(body.springs.size(), 1u);
        body.gravity = 0.0f;
        body.hasFloor = false;
        // Tick then does not cut the time into fixed steps.
        body.fixedStep = false;
    }
};

TEST_F(SoftbodyBodyTest, SpringLayoutFollowsTheTypeWord)
{
    struct Case {
        const char* type;
        int width;
        int height;
        size_t springs;
    };
    // The cloth counts match the side neighbours plus the diagonals: 12 + 8 = 20 for 3 x 3 and 24
    // + 18 = 42 for 4 x 4. The word has to match in full but not in case, and any word that is not
    // known gives the rigid layout: "papr" has 33, like "rigid".
    const Case cases[] = {
        {"cloth", 3, 3, 20}, {"paper", 3, 3, 27}, {"rigid", 3, 3, 33}, {"CLOTH", 3, 3, 20},
        {"clothe", 3, 3, 33}, {"papr", 3, 3, 33}, {"cloth", 4, 4, 42}, {"paper", 4, 4, 62},
        {"rigid", 4, 4, 68},  {"banana", 4, 4, 68},
    };
    for (const Case& c : cases) {
        SFXSoftbody body(true);
        const std::string file = Definition("layout.lua", std::string("Image = 'flag.png', Type = '") + c.type +
                                                              "', Width = " + std::to_string(c.width) +
                                                              ", Height = " + std::to_string(c.height));
        // Every round writes the same file name again, so the script state kept from the round
        // before has to go.
        script::StateCache::ResetForTests();
        ASSERT_TRUE(body.Load(file, false)) << c.type;
        EXPECT_EQ(body.springs.size(), c.springs) << c.type << " " << c.width << "x" << c.height;
        EXPECT_EQ(body.points.size(), static_cast<size_t>(c.width * c.height));
    }
}

TEST_F(SoftbodyBodyTest, ClampingWordsPinTheirPoints)
{
    using Cells = std::set<std::pair<int, int>>;
    // Cells are column, then row, with row 0 at the top. The flag words pin just the two corners
    // of an edge, the plain words the whole edge, and upper case is accepted. A word that is not
    // known pins nothing, and the load still succeeds.
    const std::pair<const char*, Cells> cases[] = {
        {"flag_left", {{0, 0}, {0, 3}}},
        {"FLAG_RIGHT", {{3, 0}, {3, 3}}},
        {"flag_top", {{0, 0}, {3, 0}}},
        {"left", {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"right", {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        {"top", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"bottom", {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
        {"banner", {{0, 0}, {3, 0}, {0, 3}, {3, 3}}},
        {"sideways", {}},
        {"", {}},
    };
    for (const auto& [word, cells] : cases) {
        SFXSoftbody body(true);
        script::StateCache::ResetForTests();
        const std::string file = Definition(
            "pins.lua", std::string("Image = 'flag.png', Type = 'cloth', Width = 4, Height = 4, Clamping = '") + word +
                            "'");
        ASSERT_TRUE(body.Load(file, false)) << word;
        EXPECT_EQ(PinnedCells(body), cells) << word;
    }
}

TEST_F(SoftbodyBodyTest, InvalidDefinitionsAreRefusedAndLeaveTheBodyAsItWas)
{
    SFXSoftbody body(true);
    // 3 x 2 gives six points. Each refused load below must leave exactly this body, so a
    // definition has to be checked in full before anything is replaced.
    ASSERT_TRUE(body.Load(Definition("good.lua", "Image = 'flag.png', Width = 3, Height = 2"), false));
    ASSERT_EQ(body.points.size(), 6u);

    testsupport::WriteText(data_.File("broken.lua"), "Softbody = { Image = \n");
    testsupport::WriteText(data_.File("k.lua"), "Softbody = 3\n");
    testsupport::WriteText(data_.File("other.lua"), "Something = { Image = 'flag.png', Width = 2, Height = 2 }\n");
    // The Definition calls run while this array is filled, so all the files exist before the first
    // load. 0/0 is NaN in Lua; since every ordering comparison with NaN is false, a check that
    // only looks for values of 0 or less would let it through. 101 * 100 = 10100 is over the limit
    // of 10000 points.
    const std::pair<std::string, std::string> cases[] = {
        {"no image", Definition("a.lua", "Width = 2, Height = 2")},
        {"empty type", Definition("b.lua", "Image = 'flag.png', Type = '', Width = 2, Height = 2")},
        {"width 0", Definition("c.lua", "Image = 'flag.png', Width = 0, Height = 2")},
        {"no height", Definition("d.lua", "Image = 'flag.png', Width = 2")},
        {"mass 0", Definition("e.lua", "Image = 'flag.png', Width = 2, Height = 2, Mass = 0")},
        {"strength -1", Definition("f.lua", "Image = 'flag.png', Width = 2, Height = 2, SpringStrength = -1")},
        {"friction 0", Definition("g.lua", "Image = 'flag.png', Width = 2, Height = 2, Friction = 0")},
        {"friction NaN", Definition("h.lua", "Image = 'flag.png', Width = 2, Height = 2, Friction = 0/0")},
        {"too many points", Definition("i.lua", "Image = 'flag.png', Width = 101, Height = 100")},
        {"image outside the data", Definition("j.lua", "Image = '../flag.png', Width = 2, Height = 2")},
        {"not a table", "k.lua"},
        {"broken file", "broken.lua"},
        {"no Softbody table", "other.lua"},
        {"missing file", "missing.lua"},
        {"path outside the data", "../good.lua"},
    };
    for (const auto& [what, file] : cases) {
        EXPECT_FALSE(body.Load(file, false)) << what;
        EXPECT_EQ(body.points.size(), 6u) << what;
        // Six points could also be a grid of 2 x 3, so the columns are compared too.
        EXPECT_EQ(body.columns, 3) << what;
    }
    // At the limit itself the grid is fine.
    EXPECT_TRUE(body.Load(Definition("limit.lua", "Image = 'flag.png', Width = 100, Height = 100"), false));
    EXPECT_EQ(body.points.size(), 10000u);
}

TEST_F(SoftbodyBodyTest, MissingImageLeavesAnUnbuiltBodyThatDoesNothing)
{
    SFXSoftbody body(true);
    // The definition itself is valid, so Load succeeds; what fails is the build, since the grid
    // takes its size from the picture.
    ASSERT_TRUE(body.Load(Definition("lost.lua", "Image = 'lost.png', Width = 3, Height = 3, Clamping = 'top'"), false));
    EXPECT_FALSE(body.IsBuilt());
    // There are no points at all now, so each of these calls has to return before it reaches for
    // one.
    body.Tick(1.0f);
    body.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics_->CountCalls("DrawIndexVertex2D"), 0u);
    EXPECT_FALSE(body.HitTest({0.0f, 0.0f}));
    EXPECT_EQ(body.GetPoint(0, 0), nullptr);
}

TEST_F(SoftbodyBodyTest, UnknownForceTypesAreSkippedAndTheRestLoads)
{
    SFXSoftbody body(true);
    ASSERT_TRUE(body.Load(Definition("forces.lua", "Image = 'flag.png', Width = 2, Height = 2,"
                                                   "Forces = { { Type = 'wind' }, { Type = 'gale' }, {}, 'x',"
                                                   "           { Type = 'WAVE' } },"
                                                   "ClickForces = { { Type = 'wind' } }"),
                          false));
    // Of the five entries 'gale' is not known, the empty table has no type and 'x' is not a table.
    // The two good ones keep their order, and 'WAVE' shows that case is ignored.
    ASSERT_EQ(body.forces.size(), 2u);
    EXPECT_NE(dynamic_cast<vfx::SFXSoftbodyForceWind*>(body.forces[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<vfx::SFXSoftbodyForceWave*>(body.forces[1].get()), nullptr);
    EXPECT_EQ(body.clickForces.size(), 1u);

    // Every force runs over every point in every step: a list stops at 16.
    std::string many;
    // Twenty entries, four over the limit. The load still succeeds and the surplus is dropped, in
    // each list separately.
    for (int i = 0; i < 20; ++i) many += "{ Type = 'wave' },";
    SFXSoftbody crowded(true);
    ASSERT_TRUE(crowded.Load(Definition("many.lua", "Image = 'flag.png', Width = 2, Height = 2, Forces = { " + many +
                                                        " }, ClickForces = { " + many + " }"),
                             false));
    EXPECT_EQ(crowded.forces.size(), 16u);
    EXPECT_EQ(crowded.clickForces.size(), 16u);

    // Without a "Forces" list the single "Force" table is read.
    SFXSoftbody single(true);
    ASSERT_TRUE(single.Load(
        Definition("single.lua", "Image = 'flag.png', Width = 2, Height = 2, Force = { Type = 'wave' }"), false));
    EXPECT_EQ(single.forces.size(), 1u);
}

TEST_F(SoftbodyBodyTest, FixedStepRunsWholeStepsAndKeepsTheRest)
{
    SFXSoftbody body(true);
    body.Build("flag.png", 2, 2, 15, 1.0f, 3.0f);
    auto counting = std::make_unique<SoftbodyBodyCountingForce>();
    // The body owns the force after the move, so the plain pointer is taken first. It is valid for
    // as long as the force stays in the list.
    SoftbodyBodyCountingForce* force = counting.get();
    body.forces.push_back(std::move(counting));

    // A step is 0.004 s: two fit into 0.01, and 0.002 is carried over.
    body.Tick(0.01f);
    EXPECT_EQ(force->updates, 2);
    EXPECT_FLOAT_EQ(force->lastDt, SFXSoftbody::kFixedStep);
    EXPECT_NEAR(body.leftoverTime, 0.002f, 1e-6f);
    // 0.002 + 0.0021 = 0.0041 gives one more step and leaves 0.0001. The next tick reaches just
    // 0.0039 and so runs none.
    body.Tick(0.0021f);
    EXPECT_EQ(force->updates, 3);
    EXPECT_NEAR(body.leftoverTime, 0.0001f, 1e-6f);
    body.Tick(0.0038f);
    EXPECT_EQ(force->updates, 3);

    // A broken frame time neither stops the body for good nor runs without end.
    body.Tick(std::nanf(""));
    body.Tick(-1.0f);
    EXPECT_TRUE(std::isfinite(body.leftoverTime));
    body.Tick(1e9f);
    // However long the frame claims to be, at most kMaxStartTime is simulated. The extra step
    // allows for time carried over.
    EXPECT_LE(force->updates, 3 + static_cast<int>(SFXSoftbody::kMaxStartTime / SFXSoftbody::kFixedStep) + 1);
}

TEST_F(SoftbodyBodyTest, TensionLimitsScaleTheSpringForce)
{
    // Rest length 0.064; the right point is moved to 40 % and to 180 % of it.
    struct Case {
        float lengthFactor;
        float tensionMin;
        float tensionMax;
        float expectedFactor;
    };
    // Squeezed below the minimum the spring weakens: 0.4 / 0.5 * 0.33 = 0.264. Stretched past the
    // maximum it stiffens: 1.8 / 1.5 * 3 = 3.6. A factor of 1.2 lies between the limits and
    // changes nothing.
    const Case cases[] = {{0.4f, 0.5f, 1.5f, 0.264f}, {1.8f, 0.5f, 1.5f, 3.6f}, {1.2f, 0.5f, 1.5f, 1.0f}};
    for (const Case& c : cases) {
        // A new body each time, starting at rest, so the velocity after one short step is in
        // proportion to the spring force and the ratio of two runs is the factor sought. Limits of
        // 0 switch the scaling off.
        const auto velocityAfterStep = [&](float tMin, float tMax) {
            SFXSoftbody body(true);
            MakeTwoPointBody(body);
            body.tensionMin = tMin;
            body.tensionMax = tMax;
            // The left point is at x 0, so this x is the length of the spring.
            body.points[1].position.x = 0.064f * c.lengthFactor;
            body.Tick(0.004f);
            return body.points[0].velocity.x;
        };
        const float plain = velocityAfterStep(0.0f, 0.0f);
        const float limited = velocityAfterStep(c.tensionMin, c.tensionMax);
        // Guards the division below: an unmoved point would make the ratio meaningless.
        ASSERT_NE(plain, 0.0f);
        EXPECT_NEAR(limited / plain, c.expectedFactor, 1e-4f) << c.lengthFactor;
    }
}

TEST_F(SoftbodyBodyTest, SpringsBetweenPinnedPointsAndPinnedPointsStayStill)
{
    SFXSoftbody body(true);
    MakeTwoPointBody(body);
    // In a single row the two top corners are the only points, so both ends of the spring are
    // held.
    body.SetPins(SFXSoftbody::PIN_TOP_LEFT | SFXSoftbody::PIN_TOP_RIGHT, true);
    body.points[1].position.x = 0.2f;
    body.gravity = 5.0f;
    body.Tick(0.1f);
    EXPECT_FLOAT_EQ(body.points[1].position.x, 0.2f);
    // The velocity has to stay 0 as well. A pinned point that gathered speed from gravity or the
    // stretched spring would shoot off once it was released.
    EXPECT_EQ(body.points[0].velocity.x, 0.0f);
}

TEST_F(SoftbodyBodyTest, NoPointSinksBelowTheFloor)
{
    SFXSoftbody body(true);
    body.Build("flag.png", 3, 3, 3, 1.0f, 3.0f);
    body.gravity = 20.0f;
    // The floor is where the bottom row rests, so the body stands on it from the start and gravity
    // can only press it down.
    const float floor = body.GetRestPosition(0, 2).y;
    float lowest = -1.0f;
    for (int i = 0; i < 500; ++i) {
        body.Tick(0.004f);
        for (const SFXSoftbody::Point& p : body.points) {
            EXPECT_LE(p.position.y, floor);
            lowest = std::max(lowest, p.position.y);
        }
    }
    // y grows downwards, so the largest y is the lowest point. That it equals the floor shows that
    // the points are stopped there and not held somewhere above.
    EXPECT_FLOAT_EQ(lowest, floor);

    // Nothing is pinned, so without the floor the whole body falls. Point 8 is the bottom right
    // one of the 3 x 3 grid.
    body.hasFloor = false;
    for (int i = 0; i < 100; ++i) body.Tick(0.004f);
    EXPECT_GT(body.points[8].position.y, floor);
}

TEST_F(SoftbodyBodyTest, StaysFiniteOverALongRunWithForces)
{
    SFXSoftbody body(true);
    ASSERT_TRUE(body.Load(Definition("long.lua", "Image = 'flag.png', Type = 'cloth', Width = 8, Height = 6,"
                                                 "Clamping = 'flag_left', HasFloor = true, CanOverlap = false,"
                                                 "Forces = { { Type = 'wind', Acceleration = { 0.5, 2 },"
                                                 "             Duration = { 0.1, 1 }, Smoothening = 0.25 },"
                                                 "           { Type = 'wave', Amplitude = 0.01, HorzScale = 3 } },"
                                                 "ClickForces = { { Type = 'wind', Acceleration = { 5, 8 } } }"),
                          false));
    // 100000 steps of 0.004 s are 400 s. A poke comes every 40 s, long after the click window of 1
    // s has closed, so both states are run through many times.
    for (int i = 0; i < 100000; ++i) {
        if (i % 10000 == 0) body.Poke();
        body.Tick(SFXSoftbody::kFixedStep);
    }
    EXPECT_TRUE(AllFinite(body));
    for (const SFXSoftbody::Point& p : body.points) {
        // Being finite is not enough: a body that slowly gained energy would first be seen
        // drifting out of this range.
        EXPECT_LT(std::fabs(p.position.x), 2.0f);
        EXPECT_LT(std::fabs(p.position.y), 2.0f);
    }
}

TEST_F(SoftbodyBodyTest, TiltRotatesTheRestLayoutOnlyPastTheThreshold)
{
    const auto topRight = [](float degrees) {
        SFXSoftbody body(true);
        // Set before Build, which lays out the rest positions with it.
        body.SetTilt(degrees, false);
        body.Build("flag.png", 2, 2, 15, 1.0f, 3.0f);
        return body.GetRestPosition(1, 0);
    };
    // 0.005 degrees is below the threshold in either direction, so the corner stays exactly at the
    // image's width and the top edge.
    EXPECT_FLOAT_EQ(topRight(0.005f).x, 0.064f);
    EXPECT_FLOAT_EQ(topRight(0.005f).y, 0.0f);
    EXPECT_FLOAT_EQ(topRight(-0.005f).y, 0.0f);
    // 90 degrees: the top-right corner turns about the centre to the bottom right, its x
    // squeezed by the screen's height-to-width ratio.
    const math::Vec2 turned = topRight(90.0f);
    // From the centre (0.032, 0.064) the corner lies at (0.032, -0.064). The quarter turn makes
    // that (0.064, 0.032), and x is then halved for the 1000 x 500 screen, so the corner ends at
    // (0.064, 0.096).
    EXPECT_NEAR(turned.x, 0.032f + 0.064f * 0.5f, 1e-3f);
    EXPECT_NEAR(turned.y, 0.064f + 0.032f, 1e-3f);

    // Unfixed bodies put the pivot at half the width and 70 % of the height.
    SFXSoftbody loose(false);
    loose.Build("flag.png", 2, 2, 15, 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(loose.GetRestPosition(0, 0).x, -0.032f);
    EXPECT_NEAR(loose.GetRestPosition(0, 0).y, -0.7f * 0.128f, 1e-6f);
    loose.position = {0.5f, 0.5f};
    // The origin is the position less the same pivot: 0.5 - 0.0896 = 0.4104.
    EXPECT_NEAR(loose.GetOrigin().y, 0.5f - 0.7f * 0.128f, 1e-6f);
}

TEST_F(SoftbodyBodyTest, MeshCoversTheGridWithTextureCoordinatesAndKeepsFoldsVisible)
{
    SFXSoftbody body(true);
    body.Build("flag.png", 3, 3, 3, 1.0f, 3.0f);
    body.position = {0.1f, 0.2f};
    body.colour = 0x80FFFFFFu;
    body.Render({0.0f, 0.0f}, 1.0f);
    const RecordingGraphics::Call* draw = graphics_->FindLast("DrawIndexVertex2D");
    ASSERT_NE(draw, nullptr);
    ASSERT_EQ(draw->vertices.size(), 9u);
    // Four cells of two triangles each: 4 * 6 = 24.
    ASSERT_EQ(draw->indices.size(), 24u);
    // 0.1 * 1000 and 0.2 * 500 both come to 100 pixels, and the far corner is 64 more on each
    // axis.
    EXPECT_FLOAT_EQ(draw->vertices[0].x, 100.0f);
    EXPECT_FLOAT_EQ(draw->vertices[0].y, 100.0f);
    EXPECT_FLOAT_EQ(draw->vertices[8].x, 164.0f);
    EXPECT_FLOAT_EQ(draw->vertices[8].y, 164.0f);
    EXPECT_EQ(draw->vertices[4].color, 0x80FFFFFFu);
    EXPECT_NEAR(draw->vertices[4].u, 0.5f, 1e-4f);
    EXPECT_NEAR(draw->vertices[4].v, 0.5f, 1e-4f);
    EXPECT_LT(draw->vertices[0].u, draw->vertices[2].u);
    // The first cell drawn is the last row's: from the second-last row up.
    EXPECT_EQ(draw->indices[0], 3);

    // Mirroring swaps the texture from side to side and leaves the points where they are.
    body.mirror = true;
    body.Render({0.0f, 0.0f}, 1.0f);
    draw = graphics_->FindLast("DrawIndexVertex2D");
    EXPECT_GT(draw->vertices[0].u, draw->vertices[2].u);

    // Fold the right column over the left one: every triangle still faces the viewer.
    for (int r = 0; r < 3; ++r) body.GetPoint(2, r)->position.x = -0.05f;
    body.Render({0.0f, 0.0f}, 1.0f);
    draw = graphics_->FindLast("DrawIndexVertex2D");
    for (size_t i = 0; i + 2 < draw->indices.size(); i += 3) {
        const Vertex2D& a = draw->vertices[draw->indices[i]];
        const Vertex2D& b = draw->vertices[draw->indices[i + 1]];
        const Vertex2D& c = draw->vertices[draw->indices[i + 2]];
        // Twice the signed area of the triangle: all must have the same sign, or a renderer that
        // culls back faces would drop the folded cells. Zero is allowed for triangles squashed
        // flat.
        EXPECT_GE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << i;
    }
}

TEST_F(SoftbodyBodyTest, PaddedPicturesSpanOnlyThePicture)
{
    // 128 x 80 pixels in a 128 x 128 texture: the sheet is 80 pixels high and its texture
    // stops where the padding starts.
    graphics_->Add("padded.png", 128, 128, 128, 80);
    SFXSoftbody body(true);
    body.Build("padded.png", 2, 3, 3, 1.0f, 3.0f);
    ASSERT_TRUE(body.IsBuilt());
    EXPECT_NEAR(body.imageSize.y, 80.0f / 500.0f, 1e-6f);
    body.Render({0.0f, 0.0f}, 1.0f);
    const RecordingGraphics::Call* draw = graphics_->FindLast("DrawIndexVertex2D");
    ASSERT_NE(draw, nullptr);
    // Vertex 5 is the last of the 2 x 3 grid, its bottom right corner. Both its place and its v of
    // 80 / 128 = 0.625 stop at the picture, not at the texture's edge.
    EXPECT_NEAR(draw->vertices[5].y, 80.0f, 1e-3f);
    EXPECT_NEAR(draw->vertices[5].v, 80.0f / 128.0f, 0.01f);
    EXPECT_NEAR(draw->vertices[5].u, 1.0f, 0.01f);
}

TEST_F(SoftbodyBodyTest, AdditiveBodiesSwitchBlendingAroundTheirDraw)
{
    SFXSoftbody body(true);
    body.Build("flag.png", 2, 2, 3, 1.0f, 3.0f);
    body.additive = true;
    body.Render({0.0f, 0.0f}, 1.0f);
    bool additiveSeen = false;
    // The switch is one of several render mode calls, so the whole record is searched for this
    // pair of mode and value.
    for (const auto* call : graphics_->FindAll("SetRenderMode")) {
        if (call->ints.size() == 2 && call->ints[0] == gfx::RM_DESTBLEND && call->ints[1] == gfx::BLEND_ONE) {
            additiveSeen = true;
        }
    }
    EXPECT_TRUE(additiveSeen);
    EXPECT_EQ(graphics_->CountCalls("DrawIndexVertex2D"), 1u);
    EXPECT_NE(graphics_->GetRenderMode(gfx::RM_DESTBLEND), gfx::BLEND_ONE) << "the default blend is back";
}

TEST_F(SoftbodyBodyTest, RibbonsAreAsWideAsTheImageToTheirLastPoint)
{
    // One column: as wide as the image (64 px); one row: as high as it.
    struct Case {
        int columns;
        int rows;
    };
    for (const Case c : {Case{1, 4}, Case{4, 1}}) {
        SFXSoftbody body(true);
        body.Build("flag.png", c.columns, c.rows, 3, 1.0f, 3.0f);
        graphics_->ClearCalls();
        body.Render({0.0f, 0.0f}, 1.0f);
        const RecordingGraphics::Call* draw = graphics_->FindLast("DrawIndexVertex2D");
        ASSERT_NE(draw, nullptr);
        // A ribbon has no second line of points to span a surface, so each of its four points
        // gives two vertices, and the three stretches between them take 3 * 6 = 18 indices.
        ASSERT_EQ(draw->vertices.size(), 8u);
        ASSERT_EQ(draw->indices.size(), 18u);
        for (size_t i = 0; i < 4; ++i) {
            const Vertex2D& lo = draw->vertices[2 * i];
            const Vertex2D& hi = draw->vertices[2 * i + 1];
            if (c.columns == 1) {
                EXPECT_NEAR(hi.x - lo.x, 64.0f, 1e-3f) << i;
                EXPECT_LT(lo.u, hi.u) << i;
                // Point i of four is at v i / 4, so the last one shows 0.75 of the picture's
                // height and not its edge.
                EXPECT_NEAR(lo.v, static_cast<float>(i) / 4.0f, 0.01f);
            } else {
                // In a row the first vertex of each pair is the lower one, so its y and its v are
                // the larger.
                EXPECT_NEAR(lo.y - hi.y, 64.0f, 1e-3f) << i;
                EXPECT_GT(lo.v, hi.v) << i;
            }
        }
    }
}

TEST_F(SoftbodyBodyTest, HitTestUsesTheCornerQuadrilateral)
{
    SFXSoftbody body(true);
    body.Build("flag.png", 3, 3, 15, 1.0f, 3.0f);
    body.position = {0.5f, 0.5f};
    math::Vec2 lo;
    math::Vec2 hi;
    body.GetWorldBounds(lo, hi);
    EXPECT_FLOAT_EQ(lo.x, 0.5f);
    // 0.5 plus the image's height of 0.128. The two misses below lie just left of the box and
    // below it.
    EXPECT_FLOAT_EQ(hi.y, 0.628f);
    EXPECT_TRUE(body.HitTest({0.53f, 0.56f}));
    EXPECT_FALSE(body.HitTest({0.49f, 0.56f}));
    EXPECT_FALSE(body.HitTest({0.53f, 0.7f}));
    // Skewed: the bounds still hold the point but the quadrilateral does not.
    body.GetPoint(2, 0)->position.y = 0.128f;
    body.GetPoint(2, 2)->position.y = 0.128f;
    body.GetPoint(0, 2)->position.y = 0.128f;
    // The points were moved by hand and not by a Tick, so the bounds are set by hand too. With
    // three corners on the bottom line the shape is a triangle, and (0.062, 0.002) from the origin
    // lies above its slanted edge though inside the box.
    body.boundsMax = {0.064f, 0.128f};
    EXPECT_FALSE(body.HitTest({0.562f, 0.502f}));

    SFXSoftbody ribbon(true);
    ribbon.Build("flag.png", 1, 3, 3, 1.0f, 3.0f);
    // A single column has no corners to span an area, so it cannot be hit.
    EXPECT_FALSE(ribbon.HitTest({0.0f, 0.01f}));
}

TEST_F(SoftbodyBodyTest, PokeOpensTheClickWindowOnlyWithClickForces)
{
    SFXSoftbody body(true);
    body.Build("flag.png", 2, 2, 15, 1.0f, 3.0f);
    body.Poke();
    // A negative rest means the window is closed. With no click forces there is nothing to open it
    // for.
    EXPECT_LT(body.clickTimer.remaining, 0.0f);

    auto counting = std::make_unique<SoftbodyBodyCountingForce>();
    SoftbodyBodyCountingForce* click = counting.get();
    body.clickForces.push_back(std::move(counting));
    body.Tick(0.1f);
    EXPECT_EQ(click->updates, 0);
    body.Poke();
    EXPECT_FLOAT_EQ(body.clickTimer.remaining, 1.0f);
    body.Tick(0.5f);
    // 0.5 / 0.004 = 125 steps, give or take one for the time carried over in floats.
    EXPECT_NEAR(click->updates, 125, 1);
    EXPECT_EQ(click->resets, 0);
    // Half a second is left and 0.6 is asked for, so the window closes during this tick, and the
    // force is reset once at that moment and not in every later step.
    body.Tick(0.6f);
    EXPECT_EQ(click->resets, 1);
    const int applied = click->applies;
    body.Tick(0.5f);
    EXPECT_EQ(click->applies, applied);
}

TEST_F(SoftbodyBodyTest, SettleLaysPointsOutFromThePinsAndRestartsTheWarmUp)
{
    SFXSoftbody body(true);
    body.Build("flag.png", 3, 1, 1, 1.0f, 3.0f);
    body.SetPins(SFXSoftbody::PIN_TOP_LEFT, true);
    // The points are strewn far from where their springs would hold them, so the check below sees
    // the new layout and not the old one.
    body.points[1].position = {0.0f, 0.5f};
    body.points[2].position = {0.0f, 0.9f};
    body.points[2].velocity = {1.0f, 1.0f};
    body.Settle();
    // The warm-up starts again at a small value, so the springs do not pull at full force on a
    // layout that has just been set.
    EXPECT_FLOAT_EQ(body.warmUp, 0.01f);
    EXPECT_EQ(body.points[2].velocity.x, 0.0f);
    // Straight down from the pin, one rest length (0.032) apart.
    EXPECT_NEAR(body.points[1].position.y, 0.032f, 1e-6f);
    EXPECT_NEAR(body.points[2].position.y, 0.064f, 1e-6f);
    body.Tick(0.004f);
    // One step raises it by just 0.00001.
    EXPECT_NEAR(body.warmUp, 0.01001f, 1e-7f);
}

TEST_F(SoftbodyBodyTest, StartTimeIsSimulatedStoredAndCappedAndTheCacheIsUsedNextTime)
{
    testsupport::ScopedLogCapture log;
    // Both ends of the StartTime range are equal, so the random choice cannot change the result.
    const std::string file = Definition("start.lua", "Image = 'flag.png', Type = 'cloth', Width = 3, Height = 3,"
                                                     "Clamping = 'flag_left', StartTime = { 0.5, 0.5 }");
    SFXSoftbody first(true);
    ASSERT_TRUE(first.Load(file, true));
    EXPECT_NE(vfx::SFXSoftbodyCache::Instance().Find(file), nullptr);
    // The half second was run inside Load; less than one step of it may be left over.
    EXPECT_NEAR(first.leftoverTime, 0.0f, 0.004f);
    const math::Vec2 settled = first.GetPoint(2, 2)->position;
    // y grows downwards, so the free corner has sagged below its place at rest.
    EXPECT_GT(settled.y, first.GetRestPosition(2, 2).y);

    SFXSoftbody second(true);
    ASSERT_TRUE(second.Load(file, true));
    EXPECT_EQ(second.leftoverTime, 0.0f);  // taken, not simulated
    // The same sagged place without a simulated step, which shows that the points came out of the
    // cache.
    EXPECT_FLOAT_EQ(second.GetPoint(2, 2)->position.y, settled.y);

    SFXSoftbody slow(true);
    ASSERT_TRUE(slow.Load(Definition("slow.lua", "Image = 'flag.png', Width = 2, Height = 2,"
                                                 "StartTime = { 3600, 7200 }"),
                          false));
    EXPECT_TRUE(log.Contains("StartTime cut"));
    // The upper end of the range is cut as well, so no choice from it can hold up a load for an
    // hour.
    EXPECT_LE(slow.startTimeMax, SFXSoftbody::kMaxStartTime);
}

TEST_F(SoftbodyBodyTest, ReloadingWithTheSameClampingPinsTheNewPoints)
{
    SFXSoftbody body(true);
    const std::string file = Definition("again.lua", "Image = 'flag.png', Width = 3, Height = 3, Clamping = 'top'");
    ASSERT_TRUE(body.Load(file, false));
    ASSERT_TRUE(body.Load(file, false));
    // The second load makes new points without pins. The clamping has to be applied to them even
    // though its word is the same as before.
    EXPECT_EQ(PinnedCells(body).size(), 3u);
}

TEST_F(SoftbodyBodyTest, TheMenuFlagWavesFromItsPoleAndJumpsWhenPoked)
{
    // Uses the game's own data folder, so a change to the real flag definition can make this test
    // fail.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    graphics_->Add("softbody/flag.png", 128, 80);
    SFXSoftbody flag(true);
    ASSERT_TRUE(flag.Load("softbody/flag.lua", false));
    ASSERT_TRUE(flag.IsBuilt());
    EXPECT_FALSE(flag.forces.empty());
    EXPECT_FALSE(flag.clickForces.empty());
    for (int r = 0; r < flag.rows; ++r) EXPECT_TRUE(flag.GetPoint(0, r)->pinned) << r;

    // Ten seconds let the flag settle into its usual waving before the tip is measured.
    for (int i = 0; i < 500; ++i) flag.Tick(0.02f);
    EXPECT_TRUE(AllFinite(flag));
    const SFXSoftbody::Point* tip = flag.GetPoint(flag.columns - 1, 0);
    const float calmY = tip->position.y;
    // Still hanging off the pole, not fallen through the scene.
    EXPECT_LT(std::fabs(tip->position.x - tip->initialPosition.x), flag.imageSize.x);
    EXPECT_LT(std::fabs(calmY - tip->initialPosition.y), flag.imageSize.y * 2.0f);

    flag.Poke();
    float highest = calmY;
    // 25 ticks of 0.02 s are half a second, well inside the click window of 1 s.
    for (int i = 0; i < 25; ++i) {
        flag.Tick(0.02f);
        // Higher on screen is a smaller y, hence the minimum.
        highest = std::min(highest, flag.GetPoint(flag.columns - 1, 0)->position.y);
    }
    EXPECT_TRUE(AllFinite(flag));
    EXPECT_LT(highest, calmY);
}

} // namespace
