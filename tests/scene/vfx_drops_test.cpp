// Drops: spawning on the interval with its random delay, falling and splashing, the records
// kept while splash particles live, drawing of sprite-set and plain sprites, and the "VFXDrop"
// scene element (registration, keys written and read back).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/random.h"
#include "core/vfs.h"
#include "scene/background/bg_scene.h"
#include "scene/bones/biped_animation_set.h"
#include "scene/bones/vanim_cache.h"
#include "scene/part2d/part2d.h"
#include "scene/vfx/vfx_drops.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"

namespace {

// One group of two particles living 0.5 s.
constexpr const char* kVFXDropsSplash = R"(Part2D = { {
    Image = "drops/dot.png", MaxC = 2, Lifespan = { 0.5, 0.5 }, GenRate = 1,
} })";

// 1000 x 500 screen; "drop" a two-frame sprite-set sprite (one cycle per second), "splash" a
// four-frame one (0.5 s), "plain.png" a plain picture.
class VFXDropsTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        background::BGScene::SetDesignSize(0.0f, 0.0f);
        num::ResetRandomForTests(7);
        graphics_->Add("drops/drop.png", 64, 32);
        graphics_->Add("drops/splash.png", 128, 32);
        graphics_->Add("drops/plain.png", 50, 25);
        graphics_->Add("drops/dot.png", 8, 8);
        ui::SpriteSet& set = ui::SpriteSet::Instance();
        set.CreateInstance("drop", "drops/drop.png", 2, 2, false, false, 0, 0, false, 0, false, false, 0, 0, false);
        set.CreateInstance("splash", "drops/splash.png", 4, 8, false, false, 0, 0, false, 0, false, false, 0, 0,
                           false);
        Touch("drops/.keep");
        testsupport::WriteText(data_.File("drops/splash.p2d"), kVFXDropsSplash);
    }
    void TearDown() override
    {
        background::CustomComponentFactory::Instance().Clear();
        SpriteFixture::TearDown();
    }

    // Straight down the middle, interval 1, acceleration 1.
    static void MakePath(vfx::VFXDrops& drops, const std::string& dropSprite, const std::string& splashSprite,
                         const std::string& splashParticles = {})
    {
        drops.SetAssets(dropSprite, splashSprite, {}, splashParticles);
        drops.SetPath({0.5f, 0.0f}, {0.5f, 1.0f}, 1.0f, 1.0f);
    }
    static int32_t CountSplashing(const vfx::VFXDrops& drops)
    {
        int32_t n = 0;
        for (const auto& drop : drops.GetDrops()) n += drop.active && drop.splashing ? 1 : 0;
        return n;
    }
    size_t DrawCalls() const { return graphics_->CountCalls("DrawVertex2D"); }
};

TEST_F(VFXDropsTest, SpawnsOneDropPerIntervalKeepingTheRestOnTheClock)
{
    vfx::VFXDrops drops;
    MakePath(drops, "drop", "splash");
    EXPECT_GE(drops.GetDrops().size(), vfx::VFXDrops::kMinRecords);
    EXPECT_EQ(drops.GetActiveCount(), 0);
    drops.SetPath({0.5f, 0.0f}, {0.5f, 100.0f}, 1.0f, 1.0f);  // nothing arrives in this test
    drops.Tick(3.5f);
    EXPECT_EQ(drops.GetActiveCount(), 3);
    EXPECT_FLOAT_EQ(drops.GetSpawnClock(), 0.5f);
    drops.Tick(0.5f);  // exactly one interval gathered: not yet past it
    EXPECT_EQ(drops.GetActiveCount(), 3);
    drops.Tick(0.01f);
    EXPECT_EQ(drops.GetActiveCount(), 4);
    // A step that does not compare is skipped; the clock goes on after it.
    drops.Tick(std::nanf(""));
    drops.Tick(1.0f);
    EXPECT_EQ(drops.GetActiveCount(), 5);

    // More drops than records: new records are made.
    drops.Tick(20.0f);
    EXPECT_EQ(drops.GetActiveCount(), 25);
    EXPECT_EQ(drops.GetDrops().size(), 25u);

    // A frame of a day with a tiny interval stays a bounded amount of work.
    vfx::VFXDrops storm;
    MakePath(storm, "drop", "splash");
    storm.SetPath({0.5f, 0.0f}, {0.5f, 100.0f}, 1.0f, 1e-9f);
    storm.Tick(86400.0f);
    EXPECT_EQ(storm.GetActiveCount(), vfx::VFXDrops::kMaxSpawnsPerTick);
    EXPECT_LE(storm.GetSpawnClock(), 1.0f);
}

TEST_F(VFXDropsTest, RandomDelayShiftsDropsWithoutLengtheningThePeriod)
{
    vfx::VFXDrops drops;
    MakePath(drops, "drop", "splash");
    drops.SetPath({0.5f, 0.0f}, {0.5f, 1e6f}, 1.0f, 1.0f);  // none arrives in 100 s
    drops.SetRandomDelay(2.0f);
    int32_t spawned = 0;
    float lastDelay = -1.0f;
    bool delayChanged = false;
    for (int frame = 0; frame < 100 * 50; ++frame) {
        const int32_t before = drops.GetActiveCount();
        drops.Tick(0.02f);
        if (drops.GetActiveCount() > before) {
            spawned += drops.GetActiveCount() - before;
            EXPECT_GE(drops.GetNextDelay(), 0.0f);
            EXPECT_LE(drops.GetNextDelay(), 2.0f);
            if (lastDelay >= 0.0f && drops.GetNextDelay() != lastDelay) delayChanged = true;
            lastDelay = drops.GetNextDelay();
        }
    }
    EXPECT_TRUE(delayChanged);
    // 100 s at one drop a second: the delay moves drops, the clock loses only the interval.
    EXPECT_GE(spawned, 97);
    EXPECT_LE(spawned, 100);
}

TEST_F(VFXDropsTest, PathDirectionAndFallingIntoTheSplash)
{
    struct Case {
        math::Vec2 from, to, direction;
    };
    const Case cases[] = {
        {{0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}},
        {{0.0f, 0.0f}, {0.3f, 0.4f}, {0.6f, 0.8f}},
        {{0.2f, 0.2f}, {0.2f, 0.2f}, {0.0f, 1.0f}},        // the same point falls straight down
        {{0.2f, 0.2f}, {0.20005f, 0.2f}, {0.0f, 1.0f}},    // closer than 0.0001
    };
    for (const Case& c : cases) {
        vfx::VFXDrops drops;
        drops.SetPath(c.from, c.to, 1.0f, 1.0f);
        EXPECT_NEAR(drops.GetDirection().x, c.direction.x, 1e-6f);
        EXPECT_NEAR(drops.GetDirection().y, c.direction.y, 1e-6f);
    }

    // Acceleration and interval of 0 or less keep what was there.
    vfx::VFXDrops kept;
    kept.SetPath({0.0f, 0.0f}, {0.0f, 1.0f}, 2.0f, 3.0f);
    kept.SetPath({0.0f, 0.0f}, {0.0f, 1.0f}, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(kept.GetAcceleration(), 2.0f);
    EXPECT_FLOAT_EQ(kept.GetInterval(), 3.0f);

    // From == To: the first step overshoots the target, so the drop splashes at once, there.
    vfx::VFXDrops same;
    MakePath(same, "drop", "splash");
    same.SetPath({0.3f, 0.3f}, {0.3f, 0.3f}, 1.0f, 1.0f);
    same.Tick(1.01f);
    ASSERT_EQ(same.GetActiveCount(), 1);
    EXPECT_EQ(CountSplashing(same), 1);
    EXPECT_FLOAT_EQ(same.GetDrops()[0].position.y, 0.3f);

    // A drop falling 1 screen at acceleration 8: v = 8t, s = 4t^2 -> arrives after 0.5 s.
    vfx::VFXDrops fall;
    MakePath(fall, "drop", "splash");
    fall.SetPath({0.5f, 0.0f}, {0.5f, 1.0f}, 8.0f, 0.001f);
    fall.Tick(0.0011f);  // the spawning tick moves the new drop by its dt too
    fall.SetPath({0.5f, 0.0f}, {0.5f, 1.0f}, 8.0f, 100.0f);
    ASSERT_EQ(fall.GetActiveCount(), 1);
    int steps = 0;
    while (CountSplashing(fall) == 0 && steps < 1000) {
        fall.Tick(0.01f);
        ++steps;
    }
    EXPECT_NEAR(steps, 50, 2);
    EXPECT_FLOAT_EQ(fall.GetDrops()[0].position.y, 1.0f);
}

TEST_F(VFXDropsTest, SplashLastsTheSpriteCycleAndPlainImagesSplashForOneSecond)
{
    struct Case {
        const char* splash;
        float seconds;  // splash sprite's cycle
    };
    for (const Case c : {Case{"splash", 0.5f}, Case{"drops/plain.png", 1.0f}}) {
        vfx::VFXDrops drops;
        MakePath(drops, "drop", c.splash);
        drops.SetPath({0.5f, 0.5f}, {0.5f, 0.5f}, 1.0f, 100.0f);
        drops.Tick(100.001f);  // spawns and splashes at once
        ASSERT_EQ(CountSplashing(drops), 1) << c.splash;
        EXPECT_FLOAT_EQ(drops.GetDrops()[0].splashTimer.duration, c.seconds) << c.splash;
        drops.Tick(c.seconds - 0.01f);
        EXPECT_EQ(drops.GetActiveCount(), 1) << c.splash;
        drops.Tick(0.02f);  // the timer runs out
        drops.Tick(0.0f);   // and the record is freed
        EXPECT_EQ(drops.GetActiveCount(), 0) << c.splash;
    }
}

TEST_F(VFXDropsTest, RecordWithSplashParticlesStaysUntilTheLastParticleDies)
{
    vfx::VFXDrops drops;
    MakePath(drops, "drop", "drops/plain.png", "drops/splash.p2d");
    ASSERT_NE(drops.GetSplashParticles(), nullptr);
    for (const auto& drop : drops.GetDrops()) ASSERT_NE(drop.splashParticles, nullptr);
    drops.SetPath({0.5f, 0.5f}, {0.5f, 0.5f}, 1.0f, 100.0f);
    drops.Tick(100.001f);
    ASSERT_EQ(CountSplashing(drops), 1);
    const auto& drop = drops.GetDrops()[0];
    EXPECT_EQ(drop.splashParticles->GetGroup(0)->GetLiveCount(), 2);  // the group's whole pool
    drops.Tick(0.4f);
    EXPECT_TRUE(drop.splashParticles->HasParticles());
    drops.Tick(0.2f);  // particles gone, splash timer (1 s) still running
    EXPECT_FALSE(drop.splashParticles->HasParticles());
    EXPECT_EQ(drops.GetActiveCount(), 1);
    drops.Tick(0.5f);
    drops.Tick(0.0f);
    EXPECT_EQ(drops.GetActiveCount(), 0);

    // Particles outliving the splash sprite keep the record.
    vfx::VFXDrops slow;
    testsupport::WriteText(data_.File("drops/long.p2d"),
                           R"(Part2D = { { Image = "drops/dot.png", MaxC = 1, Lifespan = { 3, 3 } } })");
    MakePath(slow, "drop", "splash", "drops/long.p2d");
    slow.SetPath({0.5f, 0.5f}, {0.5f, 0.5f}, 1.0f, 100.0f);
    slow.Tick(100.001f);
    slow.Tick(1.0f);  // splash sprite (0.5 s) over
    slow.Tick(1.0f);
    EXPECT_EQ(slow.GetActiveCount(), 1);
    slow.Tick(1.1f);
    EXPECT_EQ(slow.GetActiveCount(), 0);
}

// A zoomed scene (a level) moves and scales its drops with its picture, so they fall where the
// brush placed them.
TEST_F(VFXDropsTest, DrawsSpriteSetQuadsAtTheirPlaceMovedAndScaledByZoom)
{
    vfx::VFXDrops drops;
    MakePath(drops, "drop", "splash");
    drops.SetPath({0.25f, 0.0f}, {0.25f, 100.0f}, 0.0001f, 1.0f);
    drops.Tick(1.001f);
    ASSERT_EQ(drops.GetActiveCount(), 1);
    const math::Vec2 size = drops.GetDropSize();  // one 32 x 32 frame
    EXPECT_FLOAT_EQ(size.x, 32.0f / 1000.0f);
    EXPECT_FLOAT_EQ(size.y, 32.0f / 500.0f);

    for (const float zoom : {1.0f, 2.0f}) {
        graphics_->ClearCalls();
        drops.Render({0.05f, 0.0f}, zoom);
        const RecordingGraphics::Call* call = graphics_->FindLast("DrawVertex2D");
        ASSERT_NE(call, nullptr);
        ASSERT_EQ(call->vertices.size(), 6u);
        float x0 = 1e9f, x1 = -1e9f, u0 = 1e9f, u1 = -1e9f;
        for (const Vertex2D& v : call->vertices) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            u0 = std::min(u0, v.u);
            u1 = std::max(u1, v.u);
        }
        EXPECT_NEAR((x0 + x1) / 2.0f, 200.0f * zoom, 0.01f) << zoom;  // (0.25 - 0.05) x zoom x 1000
        EXPECT_NEAR(x1 - x0, 32.0f * zoom, 0.01f) << zoom;
        EXPECT_NEAR(u1 - u0, 0.5f, 1e-4f) << zoom;  // one of two frames
    }

    // A plain-image drop draws nothing.
    vfx::VFXDrops plain;
    MakePath(plain, "drops/plain.png", "drops/plain.png");
    plain.SetPath({0.25f, 0.0f}, {0.25f, 100.0f}, 0.0001f, 1.0f);
    plain.Tick(1.001f);
    graphics_->ClearCalls();
    plain.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(DrawCalls(), 0u);
}

TEST_F(VFXDropsTest, LazySpriteSetPicturesAreTakenWhenFirstDrawn)
{
    ui::SpriteSet& set = ui::SpriteSet::Instance();
    set.SetLazy(true);
    set.CreateInstance("late", "drops/drop.png", 2, 2, false, false, 0, 0, false, 0, false, false, 0, 0, false);
    vfx::VFXDrops drops;
    MakePath(drops, "late", "splash");
    drops.SetPath({0.25f, 0.0f}, {0.25f, 100.0f}, 0.0001f, 1.0f);
    drops.Tick(1.001f);
    graphics_->ClearCalls();
    drops.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_FLOAT_EQ(drops.GetDropSize().x, 32.0f / 1000.0f);
    const RecordingGraphics::Call* call = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->vertices.size(), 6u);

    // The set read anew (as a sprite cache does) after the effect was made: the sprite takes
    // the new instance of its name when it next draws.
    set.ClearInstances();
    set.CreateInstance("late", "drops/drop.png", 2, 2, false, false, 0, 0, false, 0, false, false, 0, 0, false);
    graphics_->ClearCalls();
    drops.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
}

TEST_F(VFXDropsTest, ManyDropsShareFewBatches)
{
    vfx::VFXDrops drops;
    MakePath(drops, "drop", "splash");
    drops.SetPath({0.5f, 0.0f}, {0.5f, 1000.0f}, 0.0001f, 0.001f);
    for (int i = 0; i < 35; ++i) drops.Tick(0.1f);
    // More falling drops than one batch of 20000 vertices holds (3333 quads).
    ASSERT_GT(drops.GetActiveCount(), 3333);
    ASSERT_LT(drops.GetActiveCount(), 6666);
    graphics_->ClearCalls();
    drops.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(DrawCalls(), 2u);
}

TEST_F(VFXDropsTest, SceneElementLoadsOnlyOnceRegisteredAndReadsBackItsKeys)
{
    const std::string file = "scene.lua";
    testsupport::WriteText(data_.File(file), R"(BGScene = { Background = {
        { Type = "VFXDrop", ID = "rain", Sort = -1, VFXName = "Rain", DropSprite = "drop", SplashSprite = "splash",
          SplashPart = "drops/splash.p2d", From = { 0.2, 0.1 }, To = { 0.2, 0.9 }, Acceleration = 2,
          Frequency = 0.5, RandomDelay = 0.25, WiggleZone = { 0.05, 0 } },
    } })");
    {
        testsupport::ScopedLogCapture log;
        background::BGScene scene;
        ASSERT_TRUE(scene.Load(file));
        EXPECT_EQ(scene.FindElement("rain"), nullptr);
    }
    ASSERT_TRUE(background::BGDropFX::Register());
    EXPECT_FALSE(background::BGDropFX::Register());

    background::BGScene scene;
    ASSERT_TRUE(scene.Load(file));
    auto* rain = dynamic_cast<background::BGDropFX*>(scene.FindElement("rain"));
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->GetKind(), background::BGElement::kCustom);
    EXPECT_EQ(rain->GetTypeName(), "VFXDrop");
    EXPECT_EQ(rain->GetResourceName(), "Rain");
    // The element's box covers the drops' reach, so it is drawn where they fall.
    math::Vec2 lo, hi;
    rain->GetDrops().GetBounds(lo, hi);
    EXPECT_FLOAT_EQ(rain->GetPosition().x, lo.x);
    EXPECT_FLOAT_EQ(rain->GetSize().y, hi.y - lo.y);
    EXPECT_LT(lo.x, 0.15f);
    EXPECT_GT(hi.y, 0.9f);

    ASSERT_TRUE(scene.SaveFile(data_.File("saved.lua")));
    background::BGScene again;
    ASSERT_TRUE(again.Load("saved.lua"));
    auto* back = dynamic_cast<background::BGDropFX*>(again.FindElement("rain"));
    ASSERT_NE(back, nullptr);
    const vfx::VFXDrops& d = back->GetDrops();
    EXPECT_EQ(d.GetName(), "Rain");
    EXPECT_EQ(d.GetDropSprite().name, "drop");
    EXPECT_EQ(d.GetSplashSprite().name, "splash");
    EXPECT_EQ(d.GetSplashParticlesName(), "drops/splash.p2d");
    EXPECT_TRUE(d.GetDropParticlesName().empty());
    EXPECT_FLOAT_EQ(d.GetFrom().x, 0.2f);
    EXPECT_FLOAT_EQ(d.GetFrom().y, 0.1f);
    EXPECT_FLOAT_EQ(d.GetTo().y, 0.9f);
    EXPECT_FLOAT_EQ(d.GetAcceleration(), 2.0f);
    EXPECT_FLOAT_EQ(d.GetInterval(), 0.5f);
    EXPECT_FLOAT_EQ(d.GetRandomDelay(), 0.25f);
    EXPECT_FLOAT_EQ(d.GetWiggleZone().x, 0.05f);
    EXPECT_FLOAT_EQ(back->GetSort(), -1.0f);

    // A copy through the element's clone plays the same drops.
    std::unique_ptr<background::BGElement> copy = back->Clone();
    ASSERT_NE(copy, nullptr);
    const vfx::VFXDrops& c = static_cast<background::BGDropFX&>(*copy).GetDrops();
    EXPECT_EQ(c.GetName(), "Rain");
    EXPECT_FLOAT_EQ(c.GetTo().y, 0.9f);
    EXPECT_NE(c.GetSplashParticles(), nullptr);
}

TEST_F(VFXDropsTest, DefaultsForMissingKeysAndRefusedFileNames)
{
    ASSERT_TRUE(background::BGDropFX::Register());
    testsupport::WriteText(data_.File("scene.lua"), R"(BGScene = { Background = {
        { Type = "vfxdrop", ID = "bare" },
        { Type = "VFXDrop", ID = "bad", DropSprite = "/etc/passwd", SplashPart = "../outside.p2d",
          DropPart = "drops/missing.p2d", Frequency = "often", From = { 0 / 0, 0.5 } },
    } })");
    testsupport::ScopedLogCapture log;
    background::BGScene scene;
    ASSERT_TRUE(scene.Load("scene.lua"));
    auto* bare = dynamic_cast<background::BGDropFX*>(scene.FindElement("bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetDrops().GetName(), "VFXDrop");
    EXPECT_FLOAT_EQ(bare->GetDrops().GetFrom().x, 0.5f);
    EXPECT_FLOAT_EQ(bare->GetDrops().GetFrom().y, 0.0f);
    EXPECT_FLOAT_EQ(bare->GetDrops().GetTo().y, 1.0f);
    EXPECT_FLOAT_EQ(bare->GetDrops().GetAcceleration(), 1.0f);
    EXPECT_FLOAT_EQ(bare->GetDrops().GetInterval(), 1.0f);

    auto* bad = dynamic_cast<background::BGDropFX*>(scene.FindElement("bad"));
    ASSERT_NE(bad, nullptr);
    const vfx::VFXDrops& d = bad->GetDrops();
    EXPECT_FALSE(d.GetDropSprite().HasImage());
    EXPECT_EQ(d.GetSplashParticles(), nullptr);
    EXPECT_EQ(d.GetDropParticles(), nullptr);
    EXPECT_FLOAT_EQ(d.GetInterval(), 1.0f);
    EXPECT_TRUE(std::isfinite(d.GetFrom().x));
    EXPECT_TRUE(log.Contains("/etc/passwd"));
    EXPECT_TRUE(log.Contains("../outside.p2d"));
    // Broken parts draw and spawn nothing, and tick without trouble.
    bad->Tick(5.0f);
    graphics_->ClearCalls();
    bad->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(DrawCalls(), 0u);
}

TEST_F(VFXDropsTest, TheMenuSceneDropsFallAndSplashWithTheirDemoData)
{
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    for (const char* picture : {"effects/drop.png", "effects/drop_splash.png", "particles/droplet.png"}) {
        graphics_->Add(picture, 128, 64);
    }
    ui::SpriteSet::Instance().AddSet("effects/sprites.lua", false);
    bones::VAnimCache animations(bones::VAnimCache::NoPack{});
    bones::BipedAnimationSet bipeds(bones::BipedAnimationSet::EmptyTag{});
    bones::VAnimCache::Install(&animations);
    bones::BipedAnimationSet::Install(&bipeds);
    ASSERT_TRUE(background::BGDropFX::Register());
    testsupport::ScopedLogCapture log;
    auto scene = std::make_unique<background::BGScene>();
    EXPECT_TRUE(scene->Load("ui/main_menu.lua"));
    int found = 0;
    for (const auto& element : scene->GetLowerElements()) {
        auto* drops = dynamic_cast<background::BGDropFX*>(element.get());
        if (!drops) continue;
        ++found;
        const vfx::VFXDrops& d = drops->GetDrops();
        EXPECT_NE(d.GetDropSprite().GetInstance(), nullptr) << d.GetName();
        EXPECT_NE(d.GetSplashSprite().GetInstance(), nullptr) << d.GetName();
        EXPECT_NE(d.GetSplashParticles(), nullptr) << d.GetName();
        EXPECT_GT(d.GetInterval(), 0.0f);
    }
    EXPECT_EQ(found, 2);
    // Three seconds of the menu: drops fall and splash on screen.
    int draws = 0;
    for (int frame = 0; frame < 180; ++frame) {
        scene->Tick(1.0f / 60.0f);
        graphics_->ClearCalls();
        for (const auto& element : scene->GetLowerElements()) {
            if (dynamic_cast<background::BGDropFX*>(element.get()) && element->IsOnScreen(scene->GetScroll(), 1.0f)) {
                element->Render(scene->GetScroll(), 1.0f);
            }
        }
        draws += static_cast<int>(DrawCalls());
    }
    EXPECT_GT(draws, 0);
    bool splashed = false;
    for (const auto& element : scene->GetLowerElements()) {
        if (auto* drops = dynamic_cast<background::BGDropFX*>(element.get())) splashed |= CountSplashing(drops->GetDrops()) > 0;
    }
    EXPECT_TRUE(splashed);
    scene.reset();
    bones::BipedAnimationSet::Install(nullptr);
    bones::VAnimCache::Install(nullptr);
}

} // namespace
