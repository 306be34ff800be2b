// Effect parts on their own: delay and step, ids, the video kind over a recording video
// cache, and the particle kind and particle set over real particle files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/random.h"
#include "cutscene/video_cache.h"
#include "scene/part2d/part2d.h"
#include "scene/part2d/part2d_group.h"
#include "scene/vfx/sfx_types.h"
#include "scene/vfx/vfx_system.h"
#include "support/test_support.h"
#include "ui/widget_env.h"

namespace {

// A video that records what the part does to it.
class SFXTypesVideo : public cutscene::Video {
public:
    // The tint and zoom are plainly different from what the parts set, so a test can see whether
    // they are put back after a draw.
    SFXTypesVideo(int32_t frames, float frameTime)
    {
        length_ = frames;
        frameLength_ = frameTime;
        tint_ = {0.5f, 0.5f, 0.5f, 1.0f};
        zoom_ = 2.0f;
    }
    // Time only adds up; the video neither ends nor wraps round, so the part has to tell from the
    // frame count and frame time when it is over.
    void Tick(float dt, bool) override
    {
        time_ += dt;
        ++ticks;
    }
    // Copies the placement, zoom, mirroring and tint at the moment of the draw, because the part
    // puts its changes back afterwards.
    void Render(const math::Vec2& offset, float zoom) override
    {
        renders.push_back({offset, zoom, placementOffset_, zoom_, mirrored_, tint_});
    }
    struct Draw {
        math::Vec2 offset;
        float zoom;
        math::Vec2 position;
        float scale;
        bool flip;
        math::Vec4 colour;
    };
    std::vector<Draw> renders;
    int ticks = 0;
};

class SFXTypesVideoCache : public cutscene::VideoCache {
public:
    // Notes the name even when it has nothing to give, so a test can tell a refused request from
    // one that was never made.
    cutscene::Video* GetVideo(const std::string& name) override
    {
        asked.push_back(name);
        return name == video.GetName() ? &video : nullptr;
    }
    // The parameter hides the member of the same name, hence this->. Nothing is freed, since the
    // video is a member of the cache.
    void ReleaseVideo(cutscene::Video* released) override { this->released.push_back(released); }
    SFXTypesVideo video{3, 0.1f};
    std::vector<std::string> asked;
    std::vector<cutscene::Video*> released;
};

class SFXTypesTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        WidgetEnv::SetUp();
        cache.video.SetName("clip");
        // Parts reach the cache through this global pointer, so it has to be in place before a
        // test starts a video part.
        cutscene::VideoCache::Install(&cache);
        Write(vfx::VFXSystemData::kFileName, "SpecialFX = {}");
        data.LoadData();
        system = std::make_unique<vfx::VFXSystem>(&data);
        info.name.Assign("fx");
    }
    void TearDown() override
    {
        // The system goes while the cache is still installed. The pointer is then cleared, as the
        // cache dies with the fixture and would be left dangling.
        system.reset();
        cutscene::VideoCache::Install(nullptr);
        WidgetEnv::TearDown();
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(data_.File(name)).parent_path());
        testsupport::WriteText(data_.File(name), text);
    }

    SFXTypesVideoCache cache;
    vfx::VFXSystemData data;
    std::unique_ptr<vfx::VFXSystem> system;
    vfx::VFXSystemInfo info;
};

TEST_F(SFXTypesTest, ADelayOfZeroIsNoDelayAndAPositiveOneRunsOutOnceExceeded)
{
    vfx::SFXSound part(&info, 1.0f);
    part.SetDelay(0.0f);
    // A negative rest stands for no delay, which keeps it apart from a delay that has just reached
    // 0 and still waits.
    EXPECT_FLOAT_EQ(part.GetDelayTimer().remaining, -1.0f);
    EXPECT_TRUE(part.TickDelay(0.0f));

    part.SetDelay(0.5f);
    EXPECT_FALSE(part.TickDelay(0.25f));
    EXPECT_FALSE(part.TickDelay(0.25f));  // exactly used up: not yet
    EXPECT_TRUE(part.TickDelay(0.001f));

    // Step waits the delay out, then starts, then updates.
    vfx::SFXSound stepped(&info, 1.0f);
    stepped.SetDelay(0.2f);
    stepped.Step(0.1f);
    EXPECT_FALSE(stepped.IsStarted());
    // 0.1 + 0.15 passes the delay of 0.2, and this one call starts the part and updates it too,
    // which is why it is done already.
    stepped.Step(0.15f);
    EXPECT_TRUE(stepped.IsStarted());
    EXPECT_TRUE(stepped.IsDone());
}

TEST_F(SFXTypesTest, IdsCountUpOverEveryKindAndAPartWithoutDefinitionIsDoneFromTheStart)
{
    // The counter is shared by all parts made in the process, so the ids below would depend on
    // earlier tests without this.
    vfx::SFXType::ResetIdsForTests();
    vfx::SFXSound sound(&info, 1.0f);
    vfx::SFXSprite sprite(&info, 1.0f);
    vfx::SFXVideo video(&info, 1.0f);
    vfx::SFXP2D particles(&info, 1.0f);
    EXPECT_EQ(sound.GetId(), 1);
    EXPECT_EQ(sprite.GetId(), 2);
    EXPECT_EQ(video.GetId(), 3);
    EXPECT_EQ(particles.GetId(), 4);

    vfx::SFXSound orphan(nullptr, 1.0f);
    vfx::SFXVideo orphanVideo(nullptr, 1.0f);
    EXPECT_TRUE(orphan.IsDone());
    // Without a definition there is nothing to play: Start leaves the part unstarted and does not
    // trouble the cache.
    orphan.Start();
    orphanVideo.Start();
    EXPECT_FALSE(orphan.IsStarted());
    EXPECT_TRUE(cache.asked.empty());
    EXPECT_FALSE(orphan.IsBGLayer() || orphan.IsBackLayer() || orphan.IsUILayer() || orphan.IsCustomLayer());
}

TEST_F(SFXTypesTest, AVideoPartEndsAfterItsLastFrameAndGivesTheVideoBack)
{
    info.file = "clip";
    vfx::SFXVideo part(&info, 0.5f);
    part.SetPositions({0.75f, 0.5f}, {0.0f, 0.0f});
    part.SetFlip(true);
    part.Start();
    ASSERT_EQ(part.GetVideo(), &cache.video);

    // Never coloured: drawn with its own colour, at the part's place and scale.
    part.Render({0.125f, 0.0f}, 2.0f);
    ASSERT_EQ(cache.video.renders.size(), 1u);
    const SFXTypesVideo::Draw& draw = cache.video.renders[0];
    EXPECT_FLOAT_EQ(draw.offset.x, 0.125f);
    EXPECT_FLOAT_EQ(draw.zoom, 2.0f);
    // 0.75 - 0.5 and 0.5 - 0.5: the video is placed relative to the middle of the screen.
    EXPECT_FLOAT_EQ(draw.position.x, 0.25f);
    EXPECT_FLOAT_EQ(draw.position.y, 0.0f);
    // The part's scale of 0.5 multiplies the video's own zoom of 2 and does not replace it.
    EXPECT_FLOAT_EQ(draw.scale, 1.0f);
    EXPECT_TRUE(draw.flip);
    EXPECT_FLOAT_EQ(draw.colour.x, 0.5f);
    EXPECT_FLOAT_EQ(cache.video.GetZoom(), 2.0f);  // restored after drawing

    part.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    part.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_FLOAT_EQ(cache.video.renders.back().colour.y, 0.0f);

    // Three frames of 0.1 s.
    for (int i = 0; i < 3; ++i) {
        part.Update(0.1f);
        EXPECT_FALSE(part.IsDone()) << i;
    }
    // The first three updates use up 0.3 s and leave the part running. The fourth finds no frame
    // left and ends it without ticking the video, so the count stays at 3.
    part.Update(0.1f);
    EXPECT_TRUE(part.IsDone());
    EXPECT_EQ(cache.video.ticks, 3);

    // The tint is put back before the shared video returns to the cache, or its next user would
    // get it red. The part then forgets the video, and a later Render draws nothing.
    part.OnFinish();
    EXPECT_EQ(cache.released, std::vector<cutscene::Video*>{&cache.video});
    EXPECT_FLOAT_EQ(cache.video.GetColor().x, 0.5f);
    EXPECT_EQ(part.GetVideo(), nullptr);
    part.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(cache.video.renders.size(), 2u);
}

TEST_F(SFXTypesTest, ALoopingVideoRunsUntilStoppedAndAMissingOneEndsAtItsFirstUpdate)
{
    info.file = "clip";
    cache.video.SetLooping(true);
    vfx::SFXVideo looping(&info, 1.0f);
    looping.Start();
    // Five seconds are far more than the 0.3 s of the clip, so only Stop can end this part.
    for (int i = 0; i < 50; ++i) looping.Update(0.1f);
    EXPECT_FALSE(looping.IsDone());
    looping.Stop();
    EXPECT_TRUE(looping.IsDone());
    looping.OnFinish();
    EXPECT_EQ(cache.released.size(), 1u);

    info.file = "nosuch";
    vfx::SFXVideo missing(&info, 1.0f);
    missing.Start();
    // A failed request does not end the part inside Start; whoever runs it sees the end at the
    // next update, as with any other part.
    EXPECT_FALSE(missing.IsDone());
    missing.Update(0.1f);
    EXPECT_TRUE(missing.IsDone());
    missing.Render({0.0f, 0.0f}, 1.0f);
    // Nothing was received, so nothing may be released: the count stays at the one from the
    // looping part.
    missing.OnFinish();
    EXPECT_EQ(cache.released.size(), 1u);

    // A name outside the data is never asked for.
    info.file = "../clip";
    vfx::SFXVideo outside(&info, 1.0f);
    outside.Start();
    // The last name the cache heard is still the one before, so the path was turned down ahead of
    // the lookup.
    EXPECT_EQ(cache.asked.back(), "nosuch");
}

TEST_F(SFXTypesTest, AVideoPartClearedBeforeItFinishedStillGivesItsVideoBack)
{
    info.file = "clip";
    {
        // The part leaves this scope without OnFinish, so its destructor has to restore the tint
        // and release the video, and to do so once.
        vfx::SFXVideo part(&info, 1.0f);
        part.Start();
        part.SetColor({0.0f, 0.0f, 0.0f, 0.0f});
        part.Render({0.0f, 0.0f}, 1.0f);
    }
    EXPECT_EQ(cache.released.size(), 1u);
    EXPECT_FLOAT_EQ(cache.video.GetColor().x, 0.5f);
}

// One group of at most 4 particles living half a second, moving right at 0.1 a second.
constexpr const char* kSFXTypesBurst = R"(
Part2D = {
    { Image = "fx/dot.png", MaxC = 4, Lifespan = { 0.5, 0.5 }, MinSpeed = { 0.1, 0 }, MaxSpeed = { 0.1, 0 },
      SizeFromMin = { 0.02, 0.02 }, SizeFromMax = { 0.02, 0.02 }, SizeToMin = { 0.02, 0.02 },
      SizeToMax = { 0.02, 0.02 }, Color = { { 1, 1, 1, 1 } } },
}
System = { SrcWidth = 1024, SrcHeight = 512 }
)";

TEST_F(SFXTypesTest, AParticlePartBurstsAtItsPlaceAndEndsWhenTheLastParticleDies)
{
    graphics_->Add("fx/dot.png", 16, 16);
    Write("fx/burst.p2d", kSFXTypesBurst);
    struct Case {
        int32_t count;
        bool flip;
        // Live particles after Start: the count, but at most the MaxC of 4. The largest int32_t
        // must give 4 as well, without overflowing.
        int32_t live;
    };
    // More than the pool holds fills it; the rest changes nothing.
    const Case cases[] = {{1, false, 1}, {3, true, 3}, {4, false, 4}, {5, false, 4}, {2147483647, true, 4}, {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        info.file = "fx/burst.p2d";
        info.particleCount = c.count;
        vfx::SFXP2D part(&info, 2.0f);
        // Needed before Start, which makes the particle set.
        part.SetSystem(system.get());
        part.SetFlip(c.flip);
        part.SetPositions({0.25f, 0.5f}, {0.0f, 0.0f});
        part.Start();
        ASSERT_NE(part.GetSet(), nullptr);
        const part2d::Part2D* particles = part.GetSet()->GetParticles();
        ASSERT_NE(particles, nullptr);
        const part2d::Part2DGroup* group = particles->GetGroup(0);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetLiveCount(), c.live);
        // Dead particles keep their slots, so the whole capacity is walked and the dead ones are
        // skipped.
        for (int32_t i = 0; i < group->GetCapacity(); ++i) {
            const part2d::Particle& p = group->GetParticles()[i];
            if (!p.alive) continue;
            EXPECT_FLOAT_EQ(p.position.x, 0.25f);
            EXPECT_FLOAT_EQ(p.position.y, 0.5f);
            // A flip turns the direction round and leaves the place alone.
            EXPECT_FLOAT_EQ(p.direction.x, c.flip ? -1.0f : 1.0f);
        }
        // The scale reaches the particles at drawing time, so it is checked after a Render.
        part.Render({0.0f, 0.0f}, 1.0f);
        EXPECT_FLOAT_EQ(particles->scale, 2.0f);

        // 0.25 s is half a particle's life, so just the part that emitted nothing is done. The
        // next update brings it to 0.55 s, past the 0.5 s they live.
        part.Update(0.25f);
        EXPECT_EQ(part.IsDone(), c.live == 0);
        part.Update(0.3f);
        EXPECT_TRUE(part.IsDone());
    }
}

TEST_F(SFXTypesTest, AParticlePartWithoutItsFileEndsAtItsFirstUpdate)
{
    for (const char* file : {"fx/nosuch.p2d", "", "../fx/burst.p2d"}) {
        SCOPED_TRACE(file);
        // The good file is there in every round, so a failure comes from the name asked for.
        Write("fx/burst.p2d", kSFXTypesBurst);
        info.file = file;
        info.particleCount = 3;
        vfx::SFXP2D part(&info, 1.0f);
        part.SetSystem(system.get());
        part.Start();
        EXPECT_FALSE(part.IsDone());
        part.Update(0.01f);
        EXPECT_TRUE(part.IsDone());
        part.Render({0.0f, 0.0f}, 1.0f);
    }
}

TEST_F(SFXTypesTest, SpreadEmissionsLieInTheBoxFromThePointToThePointPlusTheRange)
{
    Write("fx/burst.p2d", kSFXTypesBurst);
    // A fixed seed gives the same spread in every run, so the check on xMax cannot fail by chance.
    num::ResetRandomForTests(7);
    vfx::Part2DSFXSet set(system.get());
    // Nothing to emit into before loading.
    set.Emit(3, {0.5f, 0.5f});
    set.EmitSpread(3, {0.5f, 0.5f}, {0.1f, 0.2f});
    ASSERT_TRUE(set.Load("fx/burst.p2d"));
    // Four fills the pool exactly, so the loop below can read slots 0 to 3 without asking whether
    // they are alive.
    set.EmitSpread(4, {0.5f, 0.5f}, {0.1f, 0.2f});
    const part2d::Part2DGroup* group = set.GetParticles()->GetGroup(0);
    ASSERT_EQ(group->GetLiveCount(), 4);
    float xMax = 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
        const math::Vec2& p = group->GetParticles()[i].position;
        EXPECT_GE(p.x, 0.5f);
        EXPECT_LE(p.x, 0.6f);
        EXPECT_GE(p.y, 0.5f);
        EXPECT_LE(p.y, 0.7f);
        xMax = std::max(xMax, p.x);
    }
    // The bounds above would also hold if every particle sat on the point itself; this shows that
    // they really spread.
    EXPECT_GT(xMax, 0.5f);
    // A failed load still leaves an empty system.
    EXPECT_FALSE(set.Load("fx/nosuch.p2d"));
    ASSERT_NE(set.GetParticles(), nullptr);
    // The particles of the earlier good load are gone too, not kept as a fallback.
    EXPECT_FALSE(set.GetParticles()->HasParticles());
}

} // namespace
