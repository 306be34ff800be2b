/*
 * Tests background scene elements by loading them from small Lua files written on the fly, ticking
 * them and looking at what reaches a recording graphics device. LoadOne writes the file, replaces
 * the fixture's scene and hands back one element, which lives only as long as that scene. A test
 * then ticks or renders it and checks the recorded draw call or the element's getters. Particle
 * elements get their systems from whichever cache is installed: a counting fake for calls and
 * ownership, or the real one when actual particles must be drawn. The scene must therefore go
 * before the caches do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../ui/sprite_fixture.h"
#include "scene/background/bg_element.h"
#include "scene/background/bg_elements.h"
#include "scene/background/bg_scene.h"
#include "scene/part2d/part2d.h"

namespace {

using background::BGElement;
using background::BGScene;

// A particle system that counts what the element asks of it.
class BGElementsCountingSystem : public part2d::Part2D {
public:
    bool Tick(float dt) override
    {
        ++ticks;
        lastTick = dt;
        return true;
    }
    bool Generate(float dt, const math::Vec2& position, const math::Vec2& size, bool all) override
    {
        ++generates;
        from = position;
        span = size;
        generatedAll = all;
        (void)dt;
        return true;
    }
    void Render(const math::Vec2& offset, float zoom, const math::Vec2&, float) override
    {
        ++renders;
        // Here position is the member inherited from the base class, not an argument, so the
        // element must have placed the system before drawing it.
        drawnAt = position;
        (void)offset;
        (void)zoom;
    }
    int ticks = 0;
    int generates = 0;
    int renders = 0;
    math::Vec2 drawnAt;
    float lastTick = 0.0f;
    math::Vec2 from;
    math::Vec2 span;
    bool generatedAll = false;
};

class BGElementsCountingCache : public part2d::Part2DCache {
public:
    // Each call makes a new system, even for a name seen before, and Release deletes it. Every
    // acquired system therefore needs its own release, and the two counts can be compared.
    part2d::Part2D* Acquire(const std::string& fileName, uint32_t, bool) override
    {
        acquired.push_back(fileName);
        auto* system = new BGElementsCountingSystem;
        system->SetFileName(fileName);
        return system;
    }
    void Release(part2d::Part2D* instance) override
    {
        ++released;
        delete instance;
    }
    std::vector<std::string> acquired;
    int released = 0;
};

// 1000 x 500 screen, equal to the design size; one 64 x 64 picture.
class BGElementsTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // The design size is static and outlives a test, so it is set anew each time.
        BGScene::SetDesignSize(0.0f, 0.0f);
        graphics_->Add("scenes/tile.png", 64, 64);
        part2d::Part2DCache::Install(&cache_);
    }
    void TearDown() override
    {
        // The scene gives its particle systems back when it is destroyed, so it goes while a cache
        // is still installed.
        scene_.reset();
        part2d::Part2DCache::Install(nullptr);
        SpriteFixture::TearDown();
    }

    // Loads a scene of the given "Background" entries; the element of that ID.
    BGElement* LoadOne(const std::string& entries, const std::string& id)
    {
        testsupport::WriteText(data_.File("elements.lua"), "BGScene = { Background = {\n" + entries + "\n} }\n");
        scene_ = std::make_unique<BGScene>();
        scene_->SetBounds({-10.0f, -10.0f}, {10.0f, 10.0f});
        EXPECT_TRUE(scene_->Load("elements.lua"));
        BGElement* element = scene_->FindElement(id);
        // ASSERT macros only work in functions that return void, so a missing element is reported
        // here and returned as null; it is for the caller to check.
        EXPECT_NE(element, nullptr) << id;
        return element;
    }

    // Old calls are cleared first, so a null result means that this render drew nothing. The call
    // belongs to the recorder and should be read before the next render.
    const RecordingGraphics::Call* RenderAndFindDraw(BGElement& element)
    {
        graphics_->ClearCalls();
        element.Render(scene_->GetScroll(), 1.0f);
        return graphics_->FindLast("DrawVertex2D");
    }

    static float DrawMinU(const RecordingGraphics::Call& call)
    {
        float u = 1e9f;
        for (const Vertex2D& v : call.vertices) u = std::min(u, v.u);
        return u;
    }
    // The mean of the corners is the centre of a rectangle, rotated or not. It needs at least one
    // vertex, as the sum is divided by their number.
    static math::Vec2 DrawCentre(const RecordingGraphics::Call& call)
    {
        math::Vec2 sum;
        for (const Vertex2D& v : call.vertices) sum = sum + math::Vec2{v.x, v.y};
        return sum / static_cast<float>(call.vertices.size());
    }

    BGElementsCountingCache cache_;
    part2d::Part2DCache realCache_;  // for tests of real particles; declared before the scene
    std::unique_ptr<BGScene> scene_;
};

TEST_F(BGElementsTest, KindWordsMatchTheirNumbersIgnoringCase)
{
    const char* words[] = {"partsys", "decal", "uvdecal", "bobdecal", "rotdecal",
                           "glowdecal", "pandecal", "biped", "vanim", "softbody"};
    BGScene scene;
    for (int32_t kind = 0; kind < 10; ++kind) {
        // The order of the words is part of the contract: the index in the array is the kind
        // number.
        EXPECT_STREQ(BGElement::KindName(kind), words[kind]);
        std::string upper = words[kind];
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(BGElement::KindFromName(upper), kind) << upper;
        std::unique_ptr<BGElement> made = scene.CreateElement(upper);
        ASSERT_NE(made, nullptr) << upper;
        EXPECT_EQ(made->GetKind(), kind);
        EXPECT_EQ(made->GetTypeName(), words[kind]);
    }
    EXPECT_STREQ(BGElement::KindName(10), "unknown");
    EXPECT_STREQ(BGElement::KindName(-1), "unknown");
    EXPECT_EQ(BGElement::KindFromName("tree"), BGElement::kUnset);
    EXPECT_EQ(scene.CreateElement("tree"), nullptr);
}

TEST_F(BGElementsTest, PlacementHitTestAndScreenMargin)
{
    BGScene scene;
    std::unique_ptr<BGElement> e = scene.CreateElement("decal");
    e->SetPosition({0.5f, 0.5f});
    // Position (0.5, 0.5) with this size covers x from 0.3 to 0.5 and y from 0.5 to 0.6. The point
    // (0.3, 0.6) is the far corner; x = 0.55 would hit only if the sign were ignored.
    e->SetSize({-0.2f, 0.1f});
    // A negative size spans backwards; the ends count.
    EXPECT_TRUE(e->HitTest({0.3f, 0.6f}));
    EXPECT_TRUE(e->HitTest({0.4f, 0.55f}));
    EXPECT_FALSE(e->HitTest({0.55f, 0.55f}));
    EXPECT_FALSE(e->HitTest({0.4f, 0.61f}));

    e->SetSize({0.2f, 0.1f});
    // The centre (0.6, 0.55) less the scroll (0.25, 0) is (0.35, 0.55), and the zoom of 2 is
    // applied after that, giving (0.7, 1.1).
    const math::Vec2 c = e->ScreenPos({0.25f, 0.0f}, 2.0f);
    EXPECT_NEAR(c.x, 0.7f, 1e-6f);
    EXPECT_NEAR(c.y, 1.1f, 1e-6f);

    // Half extents (0.1, 0.1) after UpdateExtent; on screen up to 0.05 beyond each edge.
    e->UpdateExtent();
    struct Case {
        float x;
        bool on;
    };
    // The centre is 0.1 right of the position. At 1.04 the left edge is within 1.05, at 1.06 it is
    // not; at -0.24 the right edge is at -0.04, inside the limit of -0.05, and at -0.26 it is at
    // -0.06.
    for (const Case k : {Case{1.04f, true}, Case{1.06f, false}, Case{-0.24f, true}, Case{-0.26f, false}}) {
        e->SetPosition({k.x, 0.5f});
        EXPECT_EQ(e->IsOnScreen({0.0f, 0.0f}, 1.0f), k.on) << k.x;
    }
}

// With Dir 0.5, 0.08 s gives 1.0 + 0.04 = 1.04, inside the 0.05 margin, while 0.12 s gives 1.06,
// so the decal re-enters at minus its width, -0.1. Re-entry also puts the other coordinate back on
// the anchor: in the third case y would have drifted to 0.42 but is 0.4.
TEST_F(BGElementsTest, PanDecalsReEnterAtTheFarSideOfTheView)
{
    struct Case {
        const char* dir;
        const char* pos;
        float dt;
        math::Vec2 expected;
    };
    // Size (0.1, 0.1), anchor (0.3, 0.3) unless the case says otherwise; scroll (0, 0).
    const Case cases[] = {
        {"{ 0.5, 0 }", "{ 1.0, 0.3 }", 0.08f, {1.04f, 0.3f}},  // still within the margin
        {"{ 0.5, 0 }", "{ 1.0, 0.3 }", 0.12f, {-0.1f, 0.3f}},  // past it: enters from the left
        {"{ -0.5, 0.1 }", "{ -0.1, 0.4 }", 0.2f, {1.0f, 0.4f}},
        {"{ 0, 0.5 }", "{ 0.2, 1.0 }", 0.2f, {0.2f, -0.1f}},
        {"{ 0.1, -0.5 }", "{ 0.2, -0.1 }", 0.2f, {0.2f, 1.0f}},
    };
    for (const Case& c : cases) {
        BGElement* pan = LoadOne(std::string("{ Type = 'pandecal', ID = 'p', Size = { 0.1, 0.1 }, Dir = ") + c.dir +
                                     ", Pos = " + c.pos + " }",
                                 "p");
        ASSERT_NE(pan, nullptr);
        scene_->SetScroll({0.0f, 0.0f});
        const math::Vec2 anchor = pan->GetAnchor();
        pan->Tick(c.dt);
        EXPECT_NEAR(pan->GetPosition().x, c.expected.x, 1e-5f) << c.dir << " " << c.dt;
        EXPECT_NEAR(pan->GetPosition().y, c.expected.y, 1e-5f) << c.dir << " " << c.dt;
        EXPECT_EQ(pan->GetAnchor().x, anchor.x);
    }
}

// A tick of 0.5 moves the offset by one whole unit with Dir 1, and the step after 3 gives 1 rather
// than 4. Running with both signs shows that the wrap is symmetric.
TEST_F(BGElementsTest, UVDecalsScrollTheirTextureAndWrapBothWays)
{
    for (const float sign : {1.0f, -1.0f}) {
        BGElement* uv = LoadOne(std::string("{ Type = 'uvdecal', ID = 'u', Size = { 0.2, 0.2 }, Pos = { 0.4, 0.4 }, ") +
                                    "SpriteImg = 'scenes/tile.png', Dir = { " + std::to_string(sign) + ", 0 } }",
                                "u");
        ASSERT_NE(uv, nullptr);
        auto* decal = static_cast<background::BGUVDecal*>(uv);
        const float expected[] = {1.0f, 2.0f, 3.0f, 1.0f, 2.0f};
        float baseU = 0.0f;
        for (int i = 0; i < 5; ++i) {
            uv->Tick(0.5f);
            const RecordingGraphics::Call* draw = RenderAndFindDraw(*uv);
            ASSERT_NE(draw, nullptr);
            EXPECT_NEAR(decal->GetTextureOffset().x, sign * expected[i], 1e-5f) << sign << " step " << i;
            // The first draw gives the left edge without the offset; the later ones are measured
            // against it. An offset left behind in the sprite after a draw would add up from step
            // to step and miss.
            if (i == 0) baseU = DrawMinU(*draw) - sign * expected[0];
            EXPECT_NEAR(DrawMinU(*draw), baseU + sign * expected[i], 1e-4f) << sign << " step " << i;
        }
        // The sprite's own rectangle is untouched between draws.
        EXPECT_EQ(decal->GetSprite().uv1.x, 0.0f);
    }
}

TEST_F(BGElementsTest, GlowDecalsPulseBetweenHalfAndFullAlpha)
{
    BGElement* glow = LoadOne("{ Type = 'glowdecal', ID = 'g', Size = { 0.2, 0.2 }, Pos = { 0.4, 0.4 }, "
                              "SpriteImg = 'scenes/tile.png' }",
                              "g");
    ASSERT_NE(glow, nullptr);
    // Starting values outside the alpha range let the first sample replace both. The 81 ticks of
    // 0.05 cover 4.05 s, long enough to come within 0.01 of both ends of the pulse.
    float lo = 2.0f;
    float hi = -1.0f;
    for (int i = 0; i < 81; ++i) {
        glow->Tick(0.05f);
        ASSERT_NE(RenderAndFindDraw(*glow), nullptr);
        lo = std::min(lo, glow->GetAlpha());
        hi = std::max(hi, glow->GetAlpha());
    }
    EXPECT_GE(lo, 0.5f);
    EXPECT_LT(lo, 0.51f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_TRUE(graphics_->GetRenderMode(gfx::RM_DESTBLEND) == gfx::BLEND_ONE ||
                static_cast<background::BGDecal*>(glow)->GetSprite().additive);
}

TEST_F(BGElementsTest, DecalSizeComesFromTheFileOrFromTheImage)
{
    BGElement* kept = LoadOne("{ Type = 'decal', ID = 'd', Size = { 0.3, 0.3 }, SpriteImg = 'scenes/tile.png' }", "d");
    ASSERT_NE(kept, nullptr);
    kept->Tick(0.0f);
    EXPECT_NEAR(kept->GetSize().x, 0.3f, 1e-6f);

    std::unique_ptr<BGElement> made = scene_->CreateElement("decal");
    made->SetResource("scenes/tile.png");
    made->Tick(0.0f);
    // 64 pixels of a 1000 x 500 screen.
    EXPECT_NEAR(made->GetSize().x, 0.064f, 1e-6f);
    EXPECT_NEAR(made->GetSize().y, 0.128f, 1e-6f);
}

TEST_F(BGElementsTest, DecalsRotateBobAndDrawWithTheirAlpha)
{
    BGElement* rot = LoadOne("{ Type = 'rotdecal', ID = 'r', Dir = { 0.1, 0.2 }, Rotation = 10 }", "r");
    ASSERT_NE(rot, nullptr);
    rot->Tick(0.5f);
    // Both parts of Dir add to the spin: (0.1 + 0.2) * 0.5 s * 300 = 45, on top of the starting
    // 10.
    EXPECT_NEAR(rot->GetRotation(), 10.0f + 0.3f * 0.5f * 300.0f, 1e-3f);

    BGElement* bob = LoadOne("{ Type = 'bobdecal', ID = 'b', Size = { 0.2, 0.2 }, Pos = { 0.4, 0.4 }, "
                             "Dir = { 0.5, 0 }, Alpha = 0.5, SpriteImg = 'scenes/tile.png' }",
                             "b");
    ASSERT_NE(bob, nullptr);
    bob->Tick(0.25f);
    // The phase is read from the decal, since the bob depends on it: the centre 0.4 + 0.1 swings
    // by at most 0.05, or 50 pixels of 1000.
    const float phase = static_cast<background::BGDecal*>(bob)->GetPhase();
    const RecordingGraphics::Call* draw = RenderAndFindDraw(*bob);
    ASSERT_NE(draw, nullptr);
    EXPECT_NEAR(DrawCentre(*draw).x, (0.5f + 0.05f * std::sin(phase)) * 1000.0f, 0.05f);
    // The top byte of the colour is alpha: 0.5 of 255 is 127.5, rounded up to 0x80.
    EXPECT_EQ(draw->vertices[0].color >> 24, 0x80u);
}

TEST_F(BGElementsTest, RefusedOrMissingPicturesDrawNothing)
{
    testsupport::ScopedLogCapture log;
    for (const char* image : {"../scenes/tile.png", "scenes/missing.png", ""}) {
        BGElement* decal = LoadOne(std::string("{ Type = 'decal', ID = 'd', Size = { 0.2, 0.2 }, SpriteImg = '") +
                                       image + "' }",
                                   "d");
        // A bad picture does not stop the element from loading; it exists, ticks and just has
        // nothing to draw.
        ASSERT_NE(decal, nullptr);
        decal->Tick(0.1f);
        EXPECT_EQ(RenderAndFindDraw(*decal), nullptr) << image;
    }
    EXPECT_TRUE(log.Contains("image name refused: ../scenes/tile.png"));
}

// The count after the first tick is the pre-run steps plus the real tick: 101 + 1 = 102 for a
// start of 1. A first tick of zero length counts once but leaves the pre-run waiting, so the
// second tick makes 1 + 101 + 1 = 103. The huge start time is cut off at kMaxPreRunSteps, which
// bounds the work of one tick.
TEST_F(BGElementsTest, ParticleElementsPreRunTheirStartTimeOnTheFirstRealTick)
{
    struct Case {
        const char* startTime;
        float firstDt;
        int ticksAfterFirst;
        int ticksAfterSecond;
    };
    // The single-precision sum of 100 steps of 0.01 stays below 1, so a start of 1 takes 101.
    const Case cases[] = {
        {"StartTime = 1.0,", 0.1f, 102, 103},
        {"", 0.1f, 1, 2},
        {"StartTime = 0,", 0.1f, 1, 2},
        {"StartTime = 1.0,", 0.0f, 1, 103},
        {"StartTime = 1e9,", 0.1f, background::BGPartSys::kMaxPreRunSteps + 1, background::BGPartSys::kMaxPreRunSteps + 2},
    };
    for (const Case& c : cases) {
        BGElement* element = LoadOne(std::string("{ Type = 'partsys', ID = 'ps', PartSys = 'particles/smoke.p2d', ") +
                                         c.startTime + " Pos = { 0.2, 0.3 }, Size = { 0.2, 0.1 } }",
                                     "ps");
        ASSERT_NE(element, nullptr);
        auto* partsys = static_cast<background::BGPartSys*>(element);
        auto* system = static_cast<BGElementsCountingSystem*>(partsys->GetSystem());
        ASSERT_NE(system, nullptr);
        element->Tick(c.firstDt);
        EXPECT_EQ(system->ticks, c.ticksAfterFirst) << c.startTime << " dt " << c.firstDt;
        element->Tick(0.1f);
        EXPECT_EQ(system->ticks, c.ticksAfterSecond) << c.startTime << " dt " << c.firstDt;
        EXPECT_TRUE(system->generatedAll);
        EXPECT_NEAR(system->from.x, 0.2f, 1e-6f);
        EXPECT_NEAR(system->span.x, 0.2f, 1e-6f);
        // A decal of the same 0.2 by 0.1 size has half extents of 0.1; those of a particle element
        // are twice that.
        EXPECT_NEAR(element->GetHalfExtents().x, 0.2f, 1e-6f);
    }
    EXPECT_EQ(cache_.acquired.back(), "particles/smoke.p2d");

    // A reset kills the particles and asks for the pre-run again; the scene gives systems back.
    BGElement* element = LoadOne("{ Type = 'partsys', ID = 'ps', PartSys = 'particles/smoke.p2d', StartTime = 0.5, "
                                 "Pos = { 0.1, 0.1 } }",
                                 "ps");
    auto* partsys = static_cast<background::BGPartSys*>(element);
    element->Tick(0.1f);
    EXPECT_FALSE(partsys->IsPreRunPending());
    element->ResetToHome();
    EXPECT_TRUE(partsys->IsPreRunPending());
    // The system is drawn at the element's centre on the screen: (0.1, 0.1) + half of (0.1, 0.1).
    element->Render({0.0f, 0.0f}, 1.0f);
    auto* system = static_cast<BGElementsCountingSystem*>(partsys->GetSystem());
    EXPECT_EQ(system->renders, 1);
    EXPECT_NEAR(system->drawnAt.x, 0.15f, 1e-6f);
    const int releasedBefore = cache_.released;
    scene_.reset();
    EXPECT_EQ(cache_.released, releasedBefore + 1);
    EXPECT_EQ(cache_.released, static_cast<int>(cache_.acquired.size()));
}

TEST_F(BGElementsTest, ParticlesOfAScrolledSceneAreBornAndPulledWhereTheElementIs)
{
    // A real system of one still particle and a pull to the system's centre that lands a
    // particle on it in one 0.1 s tick (velocity d x 100 x 0.1, moved for 0.1 s).
    graphics_->Add("particles/dot.png", 8, 8);
    // MaxSpeed is zero, so the pull alone moves the particle, and a life of 50 outlasts the ticks
    // below.
    testsupport::WriteText(data_.File("pulled.p2d"),
                           "Part2D = { { MaxC = 1, GenRate = 0.01, Image = 'particles/dot.png', Lifespan = { 50, 50 },"
                           " SizeFromMin = { 0.01, 0.01 }, SizeFromMax = { 0.01, 0.01 }, SizeToMin = { 0.01, 0.01 },"
                           " SizeToMax = { 0.01, 0.01 }, MaxSpeed = { 0, 0 },"
                           " Forces = { { Type = 'attractor', Magnitude = 100, AttractorType = 'Linear' } } } }\n"
                           "System = { SrcWidth = 1000, SrcHeight = 500 }\n");
    // Must come before LoadOne, as the element takes its system from the installed cache while
    // loading.
    part2d::Part2DCache::Install(&realCache_);
    BGElement* element = LoadOne("{ Type = 'partsys', ID = 'ps', PartSys = 'pulled.p2d', Pos = { 0.4, 0.2 }, "
                                 "Size = { 0.02, 0.02 } }",
                                 "ps");
    ASSERT_NE(element, nullptr);
    ASSERT_NE(static_cast<background::BGPartSys*>(element)->GetSystem(), nullptr);

    // The element's rectangle is (0.4, 0.2) to (0.42, 0.22) in the scene; on the screen (1000 x
    // 500 pixels) less the scroll, once.
    const math::Vec2 scrolls[] = {{0.0f, 0.0f}, {0.3f, 0.1f}, {-0.2f, 0.05f}};
    for (const math::Vec2& scroll : scrolls) {
        SCOPED_TRACE(testing::Message() << "scroll " << scroll.x << ", " << scroll.y);
        // The reset kills the particle of the previous round; otherwise it would already sit on
        // the centre and could not show where a new one is born.
        element->ResetToHome();
        scene_->SetScroll(scroll);
        element->Tick(0.015f);  // born in the rectangle
        const RecordingGraphics::Call* draw = RenderAndFindDraw(*element);
        ASSERT_NE(draw, nullptr);
        const math::Vec2 born = DrawCentre(*draw);
        // With scroll (0.3, 0.1) the rectangle runs from 100 to 120 pixels across and 50 to 60
        // down. Taking the scroll off twice would start it at -200, and not at all at 400.
        EXPECT_GE(born.x, (0.4f - scroll.x) * 1000.0f - 0.5f);
        EXPECT_LE(born.x, (0.42f - scroll.x) * 1000.0f + 0.5f);
        EXPECT_GE(born.y, (0.2f - scroll.y) * 500.0f - 0.5f);
        EXPECT_LE(born.y, (0.22f - scroll.y) * 500.0f + 0.5f);

        element->Tick(0.1f);  // pulled onto the centre of the rectangle
        draw = RenderAndFindDraw(*element);
        ASSERT_NE(draw, nullptr);
        const math::Vec2 pulled = DrawCentre(*draw);
        EXPECT_NEAR(pulled.x, (0.41f - scroll.x) * 1000.0f, 0.5f);
        EXPECT_NEAR(pulled.y, (0.21f - scroll.y) * 500.0f, 0.5f);
    }
}

TEST_F(BGElementsTest, VAnimScaleRefusesANearZeroAxis)
{
    BGScene scene;
    std::unique_ptr<BGElement> vanim = scene.CreateElement("vanim");
    vanim->SetScale({2.0f, 3.0f});
    const math::Vec2 size = vanim->GetSize();
    const math::Vec2 scale = vanim->GetScale();
    // Each pair has one near-zero axis, the second a tiny negative one, so the axis is judged
    // without its sign. The whole call is refused: with (0, 2) the y scale stays 3 and does not
    // become 2.
    for (const math::Vec2 bad : {math::Vec2{0.0f, 2.0f}, math::Vec2{2.0f, -0.00001f}}) {
        vanim->SetScale(bad);
        EXPECT_EQ(vanim->GetScale().x, scale.x);
        EXPECT_EQ(vanim->GetScale().y, scale.y);
        EXPECT_EQ(vanim->GetSize().x, size.x);
        EXPECT_EQ(vanim->GetSize().y, size.y);
    }
}

TEST_F(BGElementsTest, HostedKindsWithoutContentKeepTheirKeysAndDrawNothing)
{
    BGElement* soft = LoadOne("{ Type = 'softbody', ID = 's', Softbody = 'jelly', Alpha = 0.5, Additive = true },"
                              "{ Type = 'biped', ID = 'b', Biped = 'nobody' },"
                              "{ Type = 'vanim', ID = 'v', AnimName = 'nothing', Scale = { 2, 2 } },",
                              "s");
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->GetResourceName(), "jelly");
    // A reset goes back to the alpha read from the file, not to the last one set.
    soft->SetAlpha(0.9f);
    soft->ResetToHome();
    EXPECT_FLOAT_EQ(soft->GetAlpha(), 0.5f);
    EXPECT_TRUE(static_cast<background::BGSoftbody*>(soft)->IsAdditive());

    BGElement* biped = scene_->FindElement("b");
    ASSERT_NE(biped, nullptr);
    EXPECT_EQ(biped->GetResourceName(), "nobody");
    BGElement* vanim = scene_->FindElement("v");
    ASSERT_NE(vanim, nullptr);
    EXPECT_EQ(vanim->GetResourceName(), "nothing");
    EXPECT_EQ(vanim->GetScale().x, 2.0f);

    graphics_->ClearCalls();
    for (BGElement* e : {soft, biped, vanim}) {
        e->Tick(0.1f);
        e->Render({0.0f, 0.0f}, 1.0f);
    }
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
    EXPECT_EQ(graphics_->CountCalls("DrawIndexVertex2D"), 0u);
}

TEST_F(BGElementsTest, CopiesTakeThePlacementAndResourceButNotSizeOrID)
{
    BGElement* decal = LoadOne("{ Type = 'glowdecal', ID = 'g', Pos = { 0.1, 0.2 }, Size = { 0.3, 0.3 }, "
                               "Dir = { 1, 0 }, Sort = 3, Alpha = 0.4, SpriteImg = 'scenes/tile.png' }",
                               "g");
    ASSERT_NE(decal, nullptr);
    // The copy counts as loaded although no file entry was read for it; the fresh element below,
    // made by CreateElement, does not, and that is what makes a reset skip it.
    std::unique_ptr<BGElement> copy = decal->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), BGElement::kGlowDecal);
    EXPECT_EQ(copy->GetPosition().x, decal->GetPosition().x);
    EXPECT_EQ(copy->GetSort(), 3.0f);
    EXPECT_FLOAT_EQ(copy->GetAlpha(), 0.4f);
    EXPECT_EQ(copy->GetResourceName(), "scenes/tile.png");
    EXPECT_TRUE(copy->GetID().empty());
    EXPECT_EQ(copy->GetSize().x, 0.0f);
    EXPECT_TRUE(copy->IsLoaded());

    // An element never loaded ignores a reset.
    std::unique_ptr<BGElement> fresh = scene_->CreateElement("decal");
    fresh->SetPosition({0.7f, 0.7f});
    fresh->ResetToHome();
    EXPECT_EQ(fresh->GetPosition().x, 0.7f);
}

} // namespace
