// Particle groups: generation and its timer, the pool and its free-slot search, the birth
// ranges (fuzzy life, square particles, the still-born direction), ageing and passing particles
// on, colour ramps, drawing in batches through the recording graphics, and the emitter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "graphics/graphics.h"
#include "scene/part2d/part2d.h"
#include "ui/sprite_fixture.h"

namespace {

using math::Vec2;
using part2d::Part2DGroup;
using part2d::Particle;

constexpr const char* kGroupTestImage = "particles/dot.png";

class Part2DGroupTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        graphics_->Add(kGroupTestImage, 64, 64);
        num::ResetRandomForTests(1234);
        system_ = std::make_unique<part2d::Part2D>();
    }
    void TearDown() override
    {
        system_.reset();
        SpriteFixture::TearDown();
    }
    // A group of the system with a picture, so that it ticks, generates and draws.
    Part2DGroup* MakeGroup(int32_t capacity)
    {
        Part2DGroup* group = system_->CreateGroup();
        group->SetCapacity(capacity);
        group->SetImage(kGroupTestImage);
        return group;
    }
    static int32_t LiveSlots(const Part2DGroup& group)
    {
        int32_t live = 0;
        for (int32_t i = 0; i < group.GetCapacity(); ++i) live += group.GetParticles()[i].alive ? 1 : 0;
        return live;
    }
    std::unique_ptr<part2d::Part2D> system_;
};

TEST_F(Part2DGroupTest, GenerateCarriesItsTimerAndStopsAtCapacity)
{
    const struct {
        int32_t capacity;
        float genRate;
        float dt;
        bool all;
        bool generated;
        int32_t live;
        float timer;
    } cases[] = {
        {3, 0.1f, 0.35f, true, true, 3, 0.05f},
        {3, 0.1f, 0.35f, false, true, 1, 0.25f},
        // Not above the rate yet: nothing, and the time is kept.
        {3, 0.1f, 0.1f, true, false, 0, 0.1f},
        // More time than the pool can take in one call: the pool fills, the rest is dropped.
        {3, 0.1f, 0.95f, true, true, 3, 0.05f},
        // A rate far below a frame can no longer spin: one pool's worth per call.
        {5, 1e-9f, 1.0f, true, true, 5, 0.0f},
        {3, 0.0f, 1.0f, true, false, 0, 0.0f},
        {0, 0.1f, 1.0f, true, false, 0, 0.0f},
    };
    for (const auto& c : cases) {
        Part2DGroup* group = MakeGroup(c.capacity);
        group->genRate = c.genRate;
        EXPECT_EQ(group->Generate(c.dt, {0.25f, 0.25f}, {0.5f, 0.5f}, c.all), c.generated) << c.capacity << " " << c.dt;
        EXPECT_EQ(group->GetLiveCount(), c.live) << c.capacity << " " << c.dt;
        EXPECT_NEAR(group->GetGenerationTimer(), c.timer, 1e-5f) << c.capacity << " " << c.dt;
        for (int32_t i = 0; i < group->GetCapacity(); ++i) {
            const Particle& p = group->GetParticles()[i];
            if (!p.alive) continue;
            EXPECT_GE(p.position.x, 0.25f);
            EXPECT_LE(p.position.x, 0.75f);
        }
        system_->DeleteGroup(group);
    }
    // Without a picture there is nothing to generate.
    Part2DGroup* bare = system_->CreateGroup();
    EXPECT_FALSE(bare->Generate(1.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, true));
    EXPECT_EQ(bare->GetGenerationTimer(), 0.0f);
}

TEST_F(Part2DGroupTest, FullPoolRefusesAndFreeSlotsAreFoundFromTheLastOne)
{
    Part2DGroup* group = MakeGroup(3);
    Particle* a = group->SpawnParticle({0.0f, 0.0f});
    Particle* b = group->SpawnParticle({0.0f, 0.0f});
    Particle* c = group->SpawnParticle({0.0f, 0.0f});
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(group->SpawnParticle({0.0f, 0.0f}), nullptr);
    EXPECT_EQ(group->SpawnWithVelocity({0.0f, 0.0f}, {1.0f, 0.0f}), nullptr);
    EXPECT_EQ(group->GetLiveCount(), 3);
    // Slot 0 frees up while the search starts at slot 2: it wraps round to find it.
    group->SetCapacity(3);
    EXPECT_EQ(group->GetLiveCount(), 0);
    EXPECT_EQ(group->GetSearchStart(), 0);
    group->SpawnParticle({0.0f, 0.0f});
    group->SpawnParticle({0.0f, 0.0f});
    group->SpawnParticle({0.0f, 0.0f});
    group->GetParticles()[0].dying = true;
    group->Tick(0.01f);
    EXPECT_EQ(group->GetLiveCount(), 2);
    EXPECT_EQ(group->SpawnParticle({0.0f, 0.0f}), &group->GetParticles()[0]);
    EXPECT_EQ(group->GetSearchStart(), 0);
}

TEST_F(Part2DGroupTest, BirthRanges)
{
    Part2DGroup* group = MakeGroup(64);
    group->fuzzyBirth = {0.1f, 0.0f};
    group->fuzzyLife = true;
    group->lifespan = {1.0f, 2.0f};
    for (int i = 0; i < 64; ++i) {
        Particle* p = group->SpawnParticle({0.5f, 0.5f});
        ASSERT_NE(p, nullptr);
        // At the centre the longest life, at the edge of the rectangle the shortest.
        const float distance = std::fabs(p->position.x - 0.5f);
        EXPECT_NEAR(p->life.duration, 2.0f - distance / 0.1f, 1e-4f);
        EXPECT_EQ(p->life.remaining, p->life.duration);
        EXPECT_GE(p->life.duration, 1.0f - 1e-5f);
    }

    // Fuzzy life without a spawn rectangle falls back to a random life in the range.
    Part2DGroup* point = MakeGroup(8);
    point->fuzzyLife = true;
    point->lifespan = {1.0f, 2.0f};
    Particle* still = point->SpawnParticle({0.5f, 0.5f});
    ASSERT_NE(still, nullptr);
    EXPECT_GE(still->life.duration, 1.0f);
    EXPECT_LE(still->life.duration, 2.0f);
    // No velocity: the fixed direction (1, 4/3) normalised, speed 0 unless a least speed.
    EXPECT_FLOAT_EQ(still->direction.x, 0.6f);
    EXPECT_FLOAT_EQ(still->direction.y, 0.8f);
    EXPECT_EQ(still->speed, 0.0f);
    point->minSpeedMag = 0.2f;
    EXPECT_FLOAT_EQ(point->SpawnParticle({0.5f, 0.5f})->speed, 0.2f);

    // Square particles: the height follows the width, at birth and over life.
    Part2DGroup* square = MakeGroup(4);
    square->lockRect = true;
    square->SetSizeRange({0.1f, 0.3f}, {0.1f, 0.3f}, {0.2f, 0.5f}, {0.2f, 0.5f});
    Particle* sq = square->SpawnParticle({0.5f, 0.5f});
    EXPECT_FLOAT_EQ(sq->birthSize.y, 0.1f);
    EXPECT_FLOAT_EQ(sq->sizeDelta.y, 0.1f);
    square->lockSize = true;
    EXPECT_EQ(square->SpawnParticle({0.5f, 0.5f})->sizeDelta.x, 0.0f);

    // A flipped system mirrors the birth velocity; a given velocity too.
    Part2DGroup* moving = MakeGroup(4);
    moving->SetInitialForce({0.3f, 0.4f}, {0.3f, 0.4f}, -1.0f);
    system_->flip = true;
    Particle* m = moving->SpawnParticle({0.5f, 0.5f});
    EXPECT_FLOAT_EQ(m->direction.x, -0.6f);
    EXPECT_FLOAT_EQ(m->speed, 0.5f);
    EXPECT_FLOAT_EQ(moving->RandomVelocity().x, -0.3f);
    Particle* given = moving->SpawnWithVelocity({0.5f, 0.5f}, {0.0f, 2.0f});
    EXPECT_FLOAT_EQ(given->speed, 2.0f);
    EXPECT_FLOAT_EQ(given->direction.y, 1.0f);
    Particle* zero = moving->SpawnWithVelocity({0.5f, 0.5f}, {0.0f, 0.0f});
    EXPECT_FLOAT_EQ(zero->direction.x, std::sqrt(0.5f));
}

TEST_F(Part2DGroupTest, ParticleDiesInTheTickItsLifeEndsAfterMoving)
{
    Part2DGroup* group = MakeGroup(2);
    Part2DGroup* receiver = MakeGroup(2);
    group->SetInitialForce({1.0f, 0.0f}, {1.0f, 0.0f}, -1.0f);
    group->lifespan = {0.5f, 0.5f};
    group->triggerIndex = 1;
    group->SpawnParticle({0.0f, 0.0f});
    EXPECT_TRUE(group->Tick(0.4f));
    EXPECT_EQ(group->GetLiveCount(), 1);
    EXPECT_EQ(receiver->GetLiveCount(), 0);
    group->Tick(0.2f);
    EXPECT_EQ(group->GetLiveCount(), 0);
    // Passed on where it died, after its last move, along its direction at speed 1.
    ASSERT_EQ(receiver->GetLiveCount(), 1);
    const Particle& born = receiver->GetParticles()[0];
    EXPECT_FLOAT_EQ(born.position.x, 0.6f);
    EXPECT_FLOAT_EQ(born.speed, 1.0f);
    EXPECT_FALSE(group->Tick(0.1f)) << "nothing left to tick";

    // A trigger naming its own group, or no group, passes nothing on.
    for (int32_t index : {0, 2, -1}) {
        group->triggerIndex = index;
        group->SpawnParticle({0.0f, 0.0f});
        group->Tick(1.0f);
        EXPECT_EQ(group->GetLiveCount(), 0) << index;
        EXPECT_EQ(receiver->GetLiveCount(), 1) << index;
    }
}

TEST_F(Part2DGroupTest, TriggerPassesOnTheDeadParticleEvenWhenItsSlotIsReborn)
{
    Part2DGroup* group = MakeGroup(1);
    Part2DGroup* receiver = MakeGroup(1);
    group->SetInitialForce({1.0f, 0.0f}, {1.0f, 0.0f}, -1.0f);
    group->lifespan = {0.5f, 0.5f};
    group->SpawnParticle({0.0f, 0.0f});
    // Reborn in its own group, into the one slot just freed, moving down.
    group->SetInitialForce({0.0f, 1.0f}, {0.0f, 1.0f}, -1.0f);
    group->SetDieRule(new part2d::PartDie(system_.get(), 0, 100));
    group->triggerIndex = 1;
    group->Tick(0.6f);
    ASSERT_EQ(group->GetLiveCount(), 1);
    EXPECT_FLOAT_EQ(group->GetParticles()[0].direction.y, 1.0f);
    ASSERT_EQ(receiver->GetLiveCount(), 1);
    EXPECT_FLOAT_EQ(receiver->GetParticles()[0].direction.x, 1.0f) << "the dead particle's own direction";
    EXPECT_FLOAT_EQ(receiver->GetParticles()[0].position.x, 0.6f);
}

TEST_F(Part2DGroupTest, ColourRampsOfOneTwoAndThreeKeys)
{
    const math::Vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    const math::Vec4 blue(0.0f, 0.0f, 1.0f, 1.0f);
    const math::Vec4 green(0.0f, 1.0f, 0.0f, 1.0f);
    Part2DGroup* group = MakeGroup(1);
    const num::ColorARGB* ramp = group->GetColorRamp();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp[i], 0xFFFFFFFFu);

    // The system's tint multiplies every key.
    system_->color = {1.0f, 1.0f, 1.0f, 0.5f};
    group->colors = {red};
    group->RebuildColorRamp();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp[i], num::MakeColorARGB(1.0f, 0.0f, 0.0f, 0.5f)) << i;

    system_->color = {1.0f, 1.0f, 1.0f, 1.0f};
    group->colors = {red, blue};
    group->RebuildColorRamp();
    EXPECT_EQ(ramp[0], 0xFFFF0000u);
    EXPECT_EQ(ramp[64], num::MakeColorARGB(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(ramp[127], num::MakeColorARGB(1.0f / 128.0f, 0.0f, 127.0f / 128.0f, 1.0f));
    EXPECT_EQ(ramp[128], 0xFF0000FFu);
    EXPECT_EQ(ramp[255], 0xFF0000FFu);

    group->colors = {red, green, blue};
    group->RebuildColorRamp();
    EXPECT_EQ(ramp[0], 0xFFFF0000u);
    EXPECT_NE(ramp[84], 0xFF00FF00u) << "the next key itself is never stored in a run";
    EXPECT_EQ(ramp[85], 0xFF00FF00u);
    EXPECT_NE(ramp[169], 0xFF0000FFu);
    for (int i = 170; i < 256; ++i) ASSERT_EQ(ramp[i], 0xFF0000FFu) << i;

    // The tint set on the system rebuilds the ramps of every group.
    system_->SetColor({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(ramp[0], 0xFF000000u);
}

TEST_F(Part2DGroupTest, RenderDrawsStretchedQuadsInBatches)
{
    // One particle more than a batch holds.
    Part2DGroup* group = MakeGroup(3334);
    group->additive = true;
    group->colors = {{1.0f, 0.0f, 0.0f, 1.0f}};
    group->RebuildColorRamp();
    group->SetSizeRange({0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f});
    group->SetInitialForce({0.0f, 0.2f}, {0.0f, 0.2f}, -1.0f);
    for (int i = 0; i < 3334; ++i) group->SpawnParticle({0.5f, 0.5f});
    graphics_->ClearCalls();
    EXPECT_TRUE(system_->Tick(0.0f));
    system_->Render({0.0f, 0.0f}, 1.0f);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->vertices.size(), 3333u * 6u);
    EXPECT_EQ(draws[1]->vertices.size(), 6u);
    EXPECT_EQ(draws[0]->vertices[0].color, 0xFFFF0000u);
    // Moving down: a quad 0.1 long (50 px of 500) around the centre, 0.1 wide (100 px of 1000).
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int v = 0; v < 6; ++v) {
        const Vertex2D& vertex = draws[1]->vertices[static_cast<size_t>(v)];
        minX = std::min(minX, vertex.x);
        maxX = std::max(maxX, vertex.x);
        minY = std::min(minY, vertex.y);
        maxY = std::max(maxY, vertex.y);
    }
    EXPECT_NEAR(maxX - minX, 100.0f, 0.01f);
    EXPECT_NEAR(maxY - minY, 50.0f, 0.01f);
    EXPECT_NEAR((minY + maxY) * 0.5f, 250.0f, 0.01f);
    // Additive for this group only.
    const auto modes = graphics_->FindAll("SetRenderMode");
    bool additiveSeen = false;
    for (const auto* call : modes) {
        if (call->ints.size() == 2 && call->ints[0] == gfx::RM_DESTBLEND && call->ints[1] == gfx::BLEND_ONE) {
            additiveSeen = true;
        }
    }
    EXPECT_TRUE(additiveSeen);
    EXPECT_NE(graphics_->GetRenderMode(gfx::RM_DESTBLEND), gfx::BLEND_ONE) << "the default blend is back";
}

// Systems drawn together give the draws each one's Render gives, in the same order, with the
// quads of neighbours that share a picture and blending joined into one draw.
TEST_F(Part2DGroupTest, RenderAllJoinsNeighboursOfOnePictureAndBlending)
{
    graphics_->Add("particles/ring.png", 32, 32);
    struct Row {
        const char* image;
        bool additive;
        int particles;
    };
    // Two of one picture, another picture, the first picture additive, the first picture again.
    const Row rows[] = {{kGroupTestImage, false, 2}, {kGroupTestImage, false, 3}, {"particles/ring.png", false, 1},
                          {kGroupTestImage, true, 1},  {kGroupTestImage, false, 1}};
    // Copies of a master per picture, as the particle cache lends them: one picture object.
    Part2DGroup* dot = MakeGroup(4);
    dot->SetSizeRange({0.1f, 0.1f}, {0.1f, 0.1f}, {0.2f, 0.2f}, {0.2f, 0.2f});
    part2d::Part2D ringSystem;
    Part2DGroup* ring = ringSystem.CreateGroup();
    dot->CopyTo(*ring);
    ring->SetImage("particles/ring.png");
    std::vector<std::unique_ptr<part2d::Part2D>> owned;
    std::vector<part2d::Part2D*> systems;
    for (const Row& row : rows) {
        owned.push_back(std::make_unique<part2d::Part2D>());
        Part2DGroup* group = owned.back()->CreateGroup();
        (row.image == kGroupTestImage ? dot : ring)->CopyTo(*group);
        group->additive = row.additive;
        for (int i = 0; i < row.particles; ++i) group->SpawnParticle({0.1f * static_cast<float>(i + 1), 0.3f});
        systems.push_back(owned.back().get());
        // Nothing of a null is drawn.
        if (systems.size() == 2) systems.push_back(nullptr);
    }
    // Each draw: its picture, whether it added, its vertices.
    struct Draw {
        const void* image = nullptr;
        bool additive = false;
        std::vector<Vertex2D> vertices;
    };
    const auto draws = [&] {
        std::vector<Draw> out;
        const void* image = nullptr;
        bool additive = false;
        for (const auto& call : graphics_->GetCalls()) {
            if (call.name == "SetTexture" && !call.ints.empty() && call.ints[0] == 0) image = call.object;
            if (call.name == "SetRenderMode" && call.ints.size() == 2 && call.ints[0] == gfx::RM_DESTBLEND) {
                additive = call.ints[1] == gfx::BLEND_ONE;
            }
            if (call.name == "DrawVertex2D") out.push_back(Draw{image, additive, call.vertices});
        }
        return out;
    };
    graphics_->ClearCalls();
    for (part2d::Part2D* system : systems) {
        if (system) system->Render({0.0f, 0.0f}, 1.0f);
    }
    const std::vector<Draw> alone = draws();
    graphics_->ClearCalls();
    part2d::Part2D::RenderAll(systems, {0.0f, 0.0f}, 1.0f);
    const std::vector<Draw> together = draws();
    ASSERT_EQ(alone.size(), 5u);
    ASSERT_EQ(together.size(), 4u);
    const std::vector<size_t> joined = {0, 0, 1, 2, 3};
    std::vector<std::vector<Vertex2D>> expected(4);
    for (size_t i = 0; i < alone.size(); ++i) {
        const Draw& d = together[joined[i]];
        EXPECT_EQ(d.image, alone[i].image) << i;
        EXPECT_EQ(d.additive, alone[i].additive) << i;
        auto& into = expected[joined[i]];
        into.insert(into.end(), alone[i].vertices.begin(), alone[i].vertices.end());
    }
    EXPECT_TRUE(together[2].additive);
    EXPECT_NE(together[1].image, together[0].image);
    for (size_t d = 0; d < together.size(); ++d) {
        ASSERT_EQ(together[d].vertices.size(), expected[d].size()) << d;
        for (size_t v = 0; v < expected[d].size(); ++v) {
            const Vertex2D& a = together[d].vertices[v];
            const Vertex2D& b = expected[d][v];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.color == b.color && a.u == b.u && a.v == b.v) << d << " " << v;
        }
    }
    EXPECT_NE(graphics_->GetRenderMode(gfx::RM_DESTBLEND), gfx::BLEND_ONE) << "the default blend is back";
}

TEST_F(Part2DGroupTest, FlippedSystemMirrorsTheTexture)
{
    Part2DGroup* group = MakeGroup(1);
    group->SetSizeRange({0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f});
    group->SpawnParticle({0.5f, 0.5f});
    std::vector<float> us[2];
    for (int flipped = 0; flipped < 2; ++flipped) {
        system_->flip = flipped != 0;
        graphics_->ClearCalls();
        group->Render({0.0f, 0.0f}, 1.0f, 1.0f);
        const auto* draw = graphics_->FindLast("DrawVertex2D");
        ASSERT_NE(draw, nullptr);
        for (const Vertex2D& v : draw->vertices) us[flipped].push_back(v.u);
    }
    ASSERT_EQ(us[0].size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(us[0][i] == 0.01f || us[0][i] == 0.99f);
        EXPECT_NEAR(us[1][i], 1.0f - us[0][i], 1e-6f);
    }
    // Nothing alive, nothing drawn.
    group->KillParticles();
    graphics_->ClearCalls();
    EXPECT_FALSE(group->Render({0.0f, 0.0f}, 1.0f, 1.0f));
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

TEST_F(Part2DGroupTest, LiveCountEqualsLiveSlotsAfterRandomOperations)
{
    Part2DGroup* group = MakeGroup(24);
    Part2DGroup* other = MakeGroup(16);
    group->lifespan = {0.05f, 0.4f};
    group->fuzzyBirth = {0.2f, 0.2f};
    group->SetInitialForce({-0.5f, -0.5f}, {0.5f, 0.5f}, -1.0f);
    static_cast<part2d::P2DForceKillPlane*>(group->CreateForce("killplane"))->height = 0.6f;
    // Deaths give birth in both groups, the dying particle's own among them.
    group->SetDieRule(new part2d::PartDie(system_.get(), 0, 50));
    group->triggerIndex = 1;
    other->lifespan = {0.1f, 0.2f};
    num::Random rules(99);
    for (int step = 0; step < 2000; ++step) {
        switch (rules.RangeInt(0, 5)) {
        case 0: group->SpawnParticle({0.5f, 0.5f}); break;
        case 1: group->Generate(rules.RangeFloat(0.0f, 0.2f), {0.2f, 0.2f}, {0.6f, 0.6f}, true); break;
        case 2: system_->Tick(rules.RangeFloat(0.0f, 0.1f)); break;
        case 3: group->SpawnWithVelocity({0.5f, 0.5f}, {0.1f, 0.0f}); break;
        case 4:
            if (rules.RangeInt(0, 20) == 0) system_->KillParticles();
            break;
        default: system_->EmitAt({0.4f, 0.4f}); break;
        }
        ASSERT_EQ(group->GetLiveCount(), LiveSlots(*group)) << "step " << step;
        ASSERT_EQ(other->GetLiveCount(), LiveSlots(*other)) << "step " << step;
        ASSERT_LE(group->GetLiveCount(), group->GetCapacity());
    }
}

TEST_F(Part2DGroupTest, EmitterFeedsEveryGroupOnItsInterval)
{
    Part2DGroup* first = MakeGroup(10);
    Part2DGroup* secondary = MakeGroup(10);
    secondary->isSecondary = true;
    system_->position = {0.5f, 0.5f};
    part2d::Part2DEmitter emitter;
    emitter.system = system_.get();
    emitter.interval = 0.1f;
    emitter.offsetMin = {-0.1f, 0.0f};
    emitter.offsetMax = {0.1f, 0.0f};
    emitter.Tick(0.35f);
    EXPECT_EQ(first->GetLiveCount(), 3);
    EXPECT_EQ(secondary->GetLiveCount(), 3) << "secondary groups are fed too";
    EXPECT_NEAR(emitter.timer, 0.05f, 1e-5f);

    // An interval of 0 emits once a tick instead of looping for ever.
    system_->KillParticles();
    emitter.interval = 0.0f;
    emitter.Tick(0.016f);
    emitter.Tick(0.016f);
    EXPECT_EQ(first->GetLiveCount(), 2);

    // A negative interval never emits; a tiny one over a long tick stops at full pools.
    system_->KillParticles();
    emitter.interval = -1.0f;
    emitter.Tick(5.0f);
    EXPECT_EQ(first->GetLiveCount(), 0);
    emitter.timer = 0.0f;
    emitter.interval = 1e-9f;
    emitter.Tick(1000.0f);
    EXPECT_EQ(first->GetLiveCount(), 10);
    EXPECT_LT(emitter.timer, 1e-9f + 1e-12f);

    // Mode 1 fills every pool once, however much time has passed.
    system_->KillParticles();
    emitter.interval = 0.1f;
    emitter.mode = 1;
    emitter.Tick(5.0f);
    EXPECT_EQ(first->GetLiveCount(), 10);
    EXPECT_EQ(emitter.timer, 0.0f);
    for (int32_t i = 0; i < first->GetCapacity(); ++i) {
        EXPECT_NEAR(first->GetParticles()[i].position.y, 0.5f, 1e-6f);
        EXPECT_NEAR(first->GetParticles()[i].position.x, 0.5f, 0.1f + 1e-6f);
    }
}

TEST_F(Part2DGroupTest, CopyToCarriesSettingsForcesAndRule)
{
    Part2DGroup* source = MakeGroup(7);
    source->genRate = 0.5f;
    source->renderDebug = true;
    source->colors = {{1.0f, 0.0f, 0.0f, 1.0f}};
    source->CreateForce("barrier");
    source->SetDieRule(new part2d::PartDieDirection(system_.get(), 0, 40));
    source->SpawnParticle({0.5f, 0.5f});
    part2d::Part2D other;
    Part2DGroup copy(&other);
    copy.colors = {{0.0f, 1.0f, 0.0f, 1.0f}};
    source->CopyTo(copy);
    EXPECT_EQ(copy.GetCapacity(), 7);
    EXPECT_EQ(copy.GetLiveCount(), 0) << "a fresh pool";
    EXPECT_EQ(copy.genRate, 0.5f);
    EXPECT_FALSE(copy.renderDebug);
    EXPECT_EQ(copy.GetImageName(), kGroupTestImage);
    EXPECT_TRUE(copy.HasDrawable());
    EXPECT_EQ(copy.colors.size(), 2u) << "keys are appended to the copy's own";
    ASSERT_EQ(copy.GetForces().size(), 1u);
    EXPECT_NE(copy.GetForces()[0].get(), source->GetForces()[0].get());
    ASSERT_NE(copy.GetDieRule(), nullptr);
    EXPECT_EQ(copy.GetDieRule()->system, &other);
    EXPECT_STREQ(copy.GetDieRule()->GetTypeName(), "part_direction");
}

} // namespace
