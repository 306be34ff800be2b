// Cyclic emitters and snow: the slot offers per cycle, the particle update and batched
// drawing, snow layers' depth and grey, flake respawns by the wind, the gusting wind, and the
// snow's layers and speed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/random.h"
#include "scene/vfx/vfx_snow.h"
#include "support/test_support.h"
#include "ui/sprite_fixture.h"

namespace {

using vfx::CyclicFX;

// Records the slots it was offered and respawns them for a second.
struct VFXSnowOffers {
    std::vector<int32_t> slots;
    static void Spawn(CyclicFX::Particle& particle, CyclicFX& emitter, uintptr_t user)
    {
        auto* self = reinterpret_cast<VFXSnowOffers*>(user);
        self->slots.push_back(static_cast<int32_t>(&particle - emitter.GetParticles().data()));
        particle.timer.duration = particle.timer.remaining = 1.0f;
    }
};

// 1000 x 500 screen; "snow/flake.png" a 20 x 10 plain picture, "flake" a sprite-set sprite.
class VFXSnowTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        num::ResetRandomForTests(11);
        graphics_->Add("snow/flake.png", 20, 10);
        graphics_->Add("snow/flakes.png", 64, 16);
        ui::SpriteSet::Instance().CreateInstance("flake", "snow/flakes.png", 4, 4, false, false, 0, 0, false, 0,
                                                 false, false, 0, 0, false);
    }
    size_t DrawCalls() const { return graphics_->CountCalls("DrawVertex2D"); }
};

TEST_F(VFXSnowTest, EachSlotIsOfferedOncePerCycleAndOnlyDeadOnesRespawn)
{
    CyclicFX emitter(10);
    VFXSnowOffers offers;
    emitter.SetSpawnCallback(&VFXSnowOffers::Spawn, reinterpret_cast<uintptr_t>(&offers));
    emitter.GetParticles()[1].timer.remaining = 5.0f;  // alive: offered, not respawned
    emitter.Tick(0.35f);
    EXPECT_EQ(offers.slots, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(emitter.GetNextSlot(), 3);
    EXPECT_NEAR(emitter.GetEmitClock(), 0.05f, 1e-5f);

    // A frame of many cycles offers every slot once: nothing is respawned twice.
    CyclicFX flood(10);
    VFXSnowOffers floodOffers;
    flood.SetSpawnCallback(&VFXSnowOffers::Spawn, reinterpret_cast<uintptr_t>(&floodOffers));
    flood.Tick(1e9f);
    EXPECT_EQ(floodOffers.slots.size(), 10u);
    flood.Tick(std::nanf(""));
    EXPECT_EQ(floodOffers.slots.size(), 10u);
    EXPECT_GE(flood.GetEmitClock(), 0.0f);

    // No ring, no offers; a new count makes a new ring of dead particles.
    CyclicFX empty(0);
    empty.Tick(1.0f);
    EXPECT_EQ(empty.GetEmitClock(), 0.0f);
    emitter.SetParticleCount(4);
    EXPECT_EQ(emitter.GetParticles().size(), 4u);
    for (const auto& p : emitter.GetParticles()) EXPECT_FALSE(p.IsAlive());
}

TEST_F(VFXSnowTest, UpdateMovesLiveParticlesAndRenderDrawsThemInBatches)
{
    CyclicFX emitter(3);
    emitter.SetTexture("snow/flake.png");
    EXPECT_FLOAT_EQ(emitter.GetSpriteSize().x, 0.02f);
    EXPECT_FLOAT_EQ(emitter.GetSpriteSize().y, 0.02f);
    emitter.SetGravity({5.0f, 2.0f});
    auto& p = emitter.GetParticles()[0];
    p.timer.duration = p.timer.remaining = 0.1f;
    p.velocity = {1.0f, 0.0f};
    p.spin = 90.0f;
    emitter.Update(0.25f);  // its life runs out in this step, and it still moves
    EXPECT_EQ(emitter.GetLive(), 1);
    EXPECT_FLOAT_EQ(p.velocity.y, 0.5f);  // vertical gravity only
    EXPECT_FLOAT_EQ(p.position.x, 0.25f);
    EXPECT_FLOAT_EQ(p.position.y, 0.125f);
    EXPECT_FLOAT_EQ(p.rotation, 22.5f);
    EXPECT_FALSE(p.IsAlive());

    // Nothing alive at the last update: nothing drawn and the view window kept.
    graphics_->ClearCalls();
    emitter.Update(0.1f);
    emitter.Render({0.5f, 0.5f}, 2.0f);
    EXPECT_EQ(DrawCalls(), 0u);
    EXPECT_FLOAT_EQ(emitter.GetViewMax().x, 1.0f);

    // 3333 live particles take two batches (the scratch array holds 3333 quads less a margin).
    CyclicFX many(3333);
    many.SetTexture("snow/flake.png");
    for (auto& q : many.GetParticles()) q.timer.duration = q.timer.remaining = 1.0f;
    many.Update(0.01f);
    graphics_->ClearCalls();
    many.Render({0.5f, 0.25f}, 2.0f);
    EXPECT_EQ(DrawCalls(), 2u);
    EXPECT_FLOAT_EQ(many.GetViewMin().x, 0.5f);
    EXPECT_FLOAT_EQ(many.GetViewMax().x, 1.0f);
    EXPECT_FLOAT_EQ(many.GetViewMax().y, 0.75f);
}

TEST_F(VFXSnowTest, LayerDepthRangeSetsItsGrey)
{
    struct Case {
        float a, b;
        float min, max, grey;
    };
    const Case cases[] = {
        {1.5f, 0.1f, 0.3f, 1.0f, 0.825f},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.3f, 0.3f, 0.3f, 0.3f, 0.65f},
        {0.8f, 0.4f, 0.4f, 0.8f, 0.8f},
    };
    for (const Case& c : cases) {
        vfx::VFXSnowPart layer("snow/flake.png", 4);
        layer.SetDistance(c.a, c.b);
        EXPECT_FLOAT_EQ(layer.GetDepthMin(), c.min) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(layer.GetDepthMax(), c.max) << c.a << " " << c.b;
        const num::ColorARGB grey = num::MakeColorARGB(c.grey, c.grey, c.grey, 1.0f);
        for (const float t : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(layer.SampleColorRamp(t), grey) << c.a << " " << t;
    }
}

TEST_F(VFXSnowTest, FlakesEnterFromTheWindwardSideOrAboveTheTop)
{
    vfx::VFXSnowPart layer("snow/flake.png", 1);
    layer.SetDistance(0.5f, 0.5f);
    layer.SetSpeed(0.5f);
    EXPECT_TRUE(layer.IsScatter());
    layer.ScatterAll();
    EXPECT_FALSE(layer.IsScatter());

    vfx::VFXSnowWind wind;
    layer.SetWind(&wind);
    struct Case {
        float windX;
        float edgeX;
        float share;  // |w| x 0.6 + 0.2
    };
    for (const Case c : {Case{0.5f, 0.0f, 0.5f}, Case{-1.0f, 1.0f, 0.8f}, Case{0.0f, -1.0f, 0.0f}}) {
        wind.wind = {c.windX, 0.0f};
        int side = 0;
        const int n = 4000;
        for (int i = 0; i < n; ++i) {
            CyclicFX::Particle flake;
            layer.RespawnFlake(flake);
            if (flake.position.x == c.edgeX) {
                ++side;
                EXPECT_GE(flake.position.y, 0.0f);
                EXPECT_LE(flake.position.y, 1.0f);
            } else {
                ASSERT_FLOAT_EQ(flake.position.y, -(0.02f * 0.5f));  // just above the top
            }
            ASSERT_FLOAT_EQ(flake.velocity.y, 0.25f);
            ASSERT_FLOAT_EQ(flake.life, 20.0f);
            ASSERT_FLOAT_EQ(std::fabs(flake.spin), 45.0f);
            ASSERT_FLOAT_EQ(flake.timer.remaining, 20.0f);
        }
        EXPECT_NEAR(static_cast<float>(side) / n, c.share, 0.03f) << c.windX;
    }
}

TEST_F(VFXSnowTest, FlakesDriftWithTheWindAndComeBackWhenOutOfView)
{
    vfx::VFXSnowPart layer("snow/flake.png", 2);
    vfx::VFXSnowWind wind;
    layer.SetWind(&wind);
    layer.SetSpeed(1.0f);
    layer.SetDistance(0.5f, 0.5f);
    layer.ScatterAll();
    auto& a = layer.GetParticles()[0];
    auto& b = layer.GetParticles()[1];
    wind.wind = {0.2f, 0.1f};
    a.position = {0.5f, 0.5f};
    a.velocity = {0.0f, 0.5f};
    b.position = {1.2f, 0.5f};  // right of the view with the wind blowing right
    layer.Update(0.1f);
    EXPECT_EQ(layer.GetLive(), 1);
    EXPECT_FLOAT_EQ(a.position.x, 0.5f + 0.5f * 0.2f * 0.1f);
    EXPECT_FLOAT_EQ(a.position.y, 0.5f + 0.05f + 0.5f * 0.1f * 0.1f);
    EXPECT_LT(b.position.x, 1.0f);  // respawned at once

    // Blown out on the left only counts with the wind blowing left; fallen out always does.
    wind.wind = {0.0f, 0.0f};
    a.position = {-0.5f, 0.5f};
    b.position = {0.5f, 1.5f};
    layer.Update(0.1f);
    EXPECT_FLOAT_EQ(a.position.x, -0.5f);
    EXPECT_LT(b.position.y, 1.0f);
    // Tiny steps change nothing.
    const math::Vec2 before = a.position;
    layer.Update(0.000001f);
    EXPECT_FLOAT_EQ(a.position.y, before.y);
}

TEST_F(VFXSnowTest, WindGustsAroundItsDirection)
{
    vfx::VFXSnowWind wind;
    wind.SetDirection({0.3f, 0.4f});
    EXPECT_FLOAT_EQ(wind.baseStrength, 0.5f);
    EXPECT_FLOAT_EQ(wind.calmStrength, 0.25f);
    EXPECT_FLOAT_EQ(wind.strengthJitter, 0.1f);
    EXPECT_FLOAT_EQ(wind.baseDirection.x, 0.6f);
    EXPECT_FLOAT_EQ(wind.baseDirection.y, 0.8f);
    EXPECT_LT(wind.periodTimer.remaining, 0.0f);

    wind.randomShare = 3.0f;  // stored clamped at the next gust
    for (int gust = 0; gust < 20; ++gust) {
        wind.Tick(0.0f);
        EXPECT_FLOAT_EQ(wind.randomShare, 1.0f);
        const float length = wind.periodTimer.duration;
        EXPECT_GE(length, 4.0f);
        EXPECT_LE(length, 16.0f);
        EXPECT_FLOAT_EQ(wind.wind.Length(), 0.25f);  // calm at the start
        wind.Tick(length * 0.5f);                      // the middle: full strength
        EXPECT_GE(wind.wind.Length(), 0.4f - 1e-5f);
        EXPECT_LE(wind.wind.Length(), 0.6f + 1e-5f);
        EXPECT_NEAR(wind.wind.Length(), wind.targetStrength, 1e-5f);
        wind.Tick(length * 0.45f);  // into the last tenth: falling off
        EXPECT_LT(wind.wind.Length(), wind.targetStrength);
        wind.Tick(length);  // over: the next tick starts a new gust
    }

    // No share: the gust blows exactly along the base direction.
    vfx::VFXSnowWind steady;
    steady.SetDirection({-2.0f, 0.0f});
    steady.randomShare = 0.0f;
    steady.Tick(0.0f);
    steady.Tick(steady.periodTimer.duration * 0.5f);
    EXPECT_LT(steady.wind.x, 0.0f);
    EXPECT_NEAR(steady.wind.y, 0.0f, 1e-6f);

    // A still wind stays still.
    vfx::VFXSnowWind still;
    still.SetDirection({0.0f, 0.0f});
    still.Tick(1.0f);
    EXPECT_FLOAT_EQ(still.wind.Length(), 0.0f);
}

TEST_F(VFXSnowTest, SnowLayersShareWindAndSpeed)
{
    vfx::VFXSnow snow;
    snow.AddLayer("", 5, {1.0f, 1.0f});
    EXPECT_EQ(snow.GetLayerCount(), 0);
    snow.AddLayer("snow/flake.png", 0, {0.3f, 0.6f});
    snow.AddLayer("flake", 7, {1.0f, 0.8f});
    ASSERT_EQ(snow.GetLayerCount(), 2);
    EXPECT_EQ(snow.GetLayer(0)->GetCount(), 10);  // the default flake count
    EXPECT_EQ(snow.GetLayer(1)->GetCount(), 7);
    EXPECT_EQ(snow.GetLayer(0)->GetWind(), &snow.wind);
    EXPECT_FLOAT_EQ(snow.GetLayer(1)->GetDepthMin(), 0.8f);
    // Pre-scattered: every flake alive somewhere on the screen.
    for (const auto& flake : snow.GetLayer(0)->GetParticles()) {
        EXPECT_TRUE(flake.IsAlive());
        EXPECT_GE(flake.position.y, 0.0f);
        EXPECT_LE(flake.position.y, 1.0f);
    }

    struct Case {
        float in, out;
    };
    for (const Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 0.5f}, Case{std::nanf(""), 0.0f}}) {
        snow.SetSpeed(c.in);
        EXPECT_FLOAT_EQ(snow.GetSpeed(), c.out) << c.in;
        EXPECT_FLOAT_EQ(snow.GetLayer(1)->GetSpeed(), c.out) << c.in;
    }

    snow.RemoveLayer(5);
    snow.RemoveLayer(-1);
    EXPECT_EQ(snow.GetLayerCount(), 2);
    snow.RemoveLayer(0);
    ASSERT_EQ(snow.GetLayerCount(), 1);
    EXPECT_EQ(snow.GetLayer(0)->GetTextureName(), "flake");
}

TEST_F(VFXSnowTest, StoppedSnowKeepsItsFlakesAndDrawsThemWithoutNaN)
{
    vfx::VFXSnow snow;
    snow.AddLayer("flake", 4, {0.5f, 1.0f});
    snow.SetSpeed(0.0f);
    snow.GetLayer(0)->ScatterAll();  // flakes of speed 0: unbounded life
    for (int i = 0; i < 100; ++i) snow.Tick(0.5f);
    for (const auto& flake : snow.GetLayer(0)->GetParticles()) EXPECT_TRUE(flake.IsAlive());
    graphics_->ClearCalls();
    snow.Render({0.0f, 0.0f}, 1.0f);
    const RecordingGraphics::Call* call = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->vertices.size(), 24u);
    for (const Vertex2D& v : call->vertices) {
        EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v) && std::isfinite(v.x)) << v.u << " " << v.x;
    }

    // A layer whose texture is missing draws nothing.
    vfx::VFXSnow broken;
    broken.AddLayer("snow/missing.png", 4, {1.0f, 1.0f});
    broken.Tick(0.1f);
    graphics_->ClearCalls();
    broken.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(DrawCalls(), 0u);
}

} // namespace
