// Video visuals over the scene layer's animations: bipeds (drawn directly and through a render
// target as one picture), vertex animations and soft bodies, under a recording device; and a
// sprite of a picture padded to a power-of-two texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cutscene/video.h"
#include "cutscene/video_cache.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "cutscene_fixture.h"
#include "graphics/image_cache.h"
#include "scene/bones/biped_instance.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vanim_pack.h"
#include "scene/vfx/sfx_softbody.h"

namespace {

using bones::BipedAnimation;
using cutscene::Video;
using cutscene::VidObjBase;

// Two bones standing upright at the figure's feet, ten frames walking 10 pixels a frame.
BipedAnimation* StandingPair(const std::string& name)
{
    // The animation is filled field by field, as a loader would leave it, and returned as a plain
    // pointer. SetUp passes it on to the biped set and nothing here deletes it.
    auto* anim = new BipedAnimation;
    anim->name = name;
    const struct {
        const char* bone;
        const char* image;
        int16_t sort;
        float x;
    } bones[] = {{"body", "body.png", 1, 0.0f}, {"arm", "arm.png", 2, 20.0f}};
    for (const auto& b : bones) {
        BipedAnimation::Bone bone;
        bone.name = b.bone;
        // The hash has to come from the same name as the bone's, so it is computed rather than
        // written out.
        bone.hash = static_cast<int32_t>(num::HashName(b.bone));
        bone.defaultImage = b.image;
        // The same order for both facings, so flipping the figure does not change which bone lies
        // on top.
        bone.sortLeft = bone.sortRight = b.sort;
        for (int i = 0; i < 10; ++i) {
            BipedAnimation::Frame f;
            // The body runs from 0 to 90 and the arm from 20 to 110, which is where the right edge
            // of the bounds below comes from.
            f.x = b.x + 10.0f * static_cast<float>(i);
            f.flags = 1;
            bone.frames.push_back(f);
        }
        bone.frameCount = 10;
        anim->bones.push_back(bone);
    }
    // These counts repeat the sizes of the lists above and have to change with them.
    anim->boneCount = 2;
    anim->frameCount = 10;
    // Height is negative above the feet, so the box runs from -100 up at the head to 0 on the
    // ground.
    anim->boundsMin = {0.0f, -100.0f};
    anim->boundsMax = {110.0f, 0.0f};
    return anim;
}

// One triangle part of 10 x 10 pixels, two frames of half a second.
bones::VAnimData* Triangle(const std::string& name)
{
    auto* data = new bones::VAnimData();
    data->name = num::HashedName(name);
    data->frameTime = 0.5f;
    bones::VAnimObject object;
    object.name = num::HashedName("part");
    // The counts are stored beside the lists they describe: three indices, three vertices and two
    // frames.
    object.indexCount = 3;
    object.vertexCount = 3;
    object.frameCount = 2;
    object.indices = {0, 1, 2};
    bones::VAnimFrame frame;
    frame.texture = "tri.png";
    frame.vertices = {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}};
    // Both frames are the same, so seeking changes the animation's time but not its shape.
    object.frames = {frame, frame};
    data->objects.push_back(object);
    data->frameCount = 2;
    return data;
}

class VideoVisBonesTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        CutsceneTest::SetUp();
        bipeds_.Add("stand", StandingPair("stand"));
        bones::BipedAnimationSet::Install(&bipeds_);
        graphics_->Add("body.png", 64, 128);
        graphics_->Add("arm.png", 32, 64);
        graphics_->Add("tri.png", 16, 16);
        graphics_->Add("softbody/cloth.png", 128, 64);
        anims_.AddFile(vanimtest::PackInMemory({Triangle("tri")}));
        bones::VAnimCache::Install(&anims_);
    }
    // The base goes first here, unlike in SetUp's reverse order for the other parts, so whatever
    // it releases still finds the animation cache and the biped set installed. Only then are the
    // pointers to this fixture's members taken back.
    void TearDown() override
    {
        CutsceneTest::TearDown();
        bones::VAnimCache::Install(nullptr);
        bones::BipedAnimationSet::Install(nullptr);
    }

    // The name is both the file and the key in the video cache, so a test that needs several
    // videos has to give each its own. The result can be null and callers check it.
    Video* Load(const std::string& text, const std::string& name = "bones")
    {
        data_.Write("cutscenes/" + name + ".lua", text);
        return cutscene::VideoCache::Instance().GetVideo(name);
    }
    // One object of the type at (0.5, 0.5) showing the resource, keyed at frames 0 and 30.
    Video* One(const std::string& type, const std::string& resource, const std::string& keyExtra = "",
               const std::string& name = "bones")
    {
        // The extra text follows the image directly, so it has to start with a comma. Both keys
        // get the same values, so nothing changes between them while the video plays.
        const std::string key = "Pos = { 0.5, 0.5 }, Image = \"" + resource + "\"" + keyExtra;
        // AbsoluteRes switches the native-size conversion off, so the object stays at exactly 0.5.
        // The resource is named twice, once for the object's visual and once in each key.
        return Load("VideoSettings = { AbsoluteRes = 1 }\nVideoObjects = { { Type = \"" + type + "\", Vis = \"" +
                        type + "\", VisImage = \"" + resource + "\", Timeline = { { Frame = 0, " + key +
                        " }, { Frame = 30, " + key + " } } } }",
                    name);
    }
    // The returned pointers refer to the recorder's own calls, so the list is fetched anew after
    // each ClearCalls.
    std::vector<const RecordingGraphics::Call*> Draws() const { return graphics_->FindAll("DrawVertex2D"); }

    // Both stores start empty and are filled in SetUp, so the tests need no animation files on
    // disk.
    bones::BipedAnimationSet bipeds_{bones::BipedAnimationSet::EmptyTag{}};
    bones::VAnimCache anims_{bones::VAnimCache::NoPack{}};
};

// ---- Biped -----------------------------------------------------------------------------------------

TEST_F(VideoVisBonesTest, ABipedPlaysItsKeysAnimationWhereTheObjectStandsAtItsScale)
{
    Video* video = One("biped", "stand", ", Scale = { 2, 2 }");
    ASSERT_NE(video, nullptr);
    VidObjBase* object = video->GetObjects()[0];
    auto* visual = dynamic_cast<cutscene::VideoVisBiped*>(object->GetVisual());
    ASSERT_NE(visual, nullptr);
    bones::BipedInstance& biped = visual->GetBiped();
    EXPECT_EQ(biped.currentName, "stand");
    EXPECT_TRUE(visual->HasShape());
    // The owner takes the size of the bones' bounds.
    math::Vec2 lo;
    math::Vec2 hi;
    ASSERT_TRUE(biped.GetBounds(lo, hi));
    EXPECT_NEAR(object->size.x, hi.x - lo.x, 1e-6f);
    EXPECT_NEAR(object->size.y, hi.y - lo.y, 1e-6f);
    EXPECT_GT(object->size.y, 0.0f);

    video->Tick(0.0f, false);
    // Clearing after the tick leaves only what Render draws in the count below.
    graphics_->ClearCalls();
    video->Render(math::Vec2(0.1f, 0.0f), 0.5f);
    // The offset is taken off before scaling: (0.5 - 0.1) * 0.5 = 0.2 across, and 0.5 * 0.5 = 0.25
    // down.
    EXPECT_NEAR(biped.position.x, (0.5f - 0.1f) * 0.5f, 1e-6f);
    EXPECT_NEAR(biped.position.y, 0.25f, 1e-6f);
    // Uniform: the render scale times the object's horizontal scale.
    EXPECT_FLOAT_EQ(biped.scale, 1.0f);
    ASSERT_EQ(Draws().size(), 2u) << "one quad a bone";
    // The drawn rectangle is what the bones covered.
    EXPECT_NEAR(object->drawnMin.x, biped.trackedMin.x, 1e-6f);
    EXPECT_NEAR(object->drawnMax.y, biped.trackedMax.y, 1e-6f);
    EXPECT_LT(object->drawnMin.y, object->drawnMax.y);
}

TEST_F(VideoVisBonesTest, ABipedFacesTheOtherWayWhenFlippedOrMirroredButNotBoth)
{
    const struct {
        bool flippedKey;
        bool mirrored;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        // The index comes from the element's address, which works because the loop runs by
        // reference. It gives each case its own video name, so the cache does not return the video
        // of the case before.
        const int i = static_cast<int>(&c - cases);
        Video* video = One("biped", "stand", c.flippedKey ? ", IsFlipped = 1" : "", "flip" + std::to_string(i));
        ASSERT_NE(video, nullptr);
        video->SetMirrored(c.mirrored);
        video->Tick(0.0f, false);
        video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        auto* visual = dynamic_cast<cutscene::VideoVisBiped*>(video->GetObjects()[0]->GetVisual());
        ASSERT_NE(visual, nullptr);
        // The two flips cancel each other, so the figure is turned only when exactly one of them
        // is set.
        EXPECT_EQ(visual->GetBiped().GetFlipped(), c.flippedKey != c.mirrored) << c.flippedKey << " " << c.mirrored;
    }
}

TEST_F(VideoVisBonesTest, ABipedSeeksInFramesAndAdvancesOnlyWhileShownAndEnabled)
{
    Video* video = One("biped", "stand");
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    bones::BipedInstance& biped = dynamic_cast<cutscene::VideoVisBiped*>(video->GetObjects()[0]->GetVisual())->GetBiped();
    // 0.5 s are 15 frames of the ten-frame animation: frame 5 of its second run.
    video->SetTime(0.5f);
    EXPECT_NEAR(biped.time, 5.0f, 1e-3f);
    EXPECT_EQ(biped.frameIndex, 5);

    VidObjBase* object = video->GetObjects()[0];
    object->enabled = false;
    video->Tick(0.1f, false);
    EXPECT_NEAR(biped.time, 5.0f, 1e-3f) << "the editor's hidden object stands still";
    object->enabled = true;
    // 0.1 s is three frames, so 5 becomes 8. The visual goes on from where it stood and does not
    // catch up: the video itself is at 0.7 s, or 21 frames, which would be frame 1.
    video->Tick(0.1f, false);
    EXPECT_NEAR(biped.time, 8.0f, 1e-3f);

    // Restart takes the animation back together with the video, without a tick.
    video->Restart();
    EXPECT_FLOAT_EQ(biped.time, 0.0f);
}

// ---- Alpha biped -----------------------------------------------------------------------------------

TEST_F(VideoVisBonesTest, AnAlphaBipedDrawsItsBonesUntintedIntoItsTargetAndShowsThemAsOneTintedQuad)
{
    // Render targets are switched on before the load, because the visual already holds its target
    // before the first tick. Half transparent bones drawn straight to the screen would show
    // through each other where they overlap, which the single picture avoids.
    graphics_->EnableRenderTargets();
    Video* video = One("alpha_biped", "stand", ", Color = { 1, 1, 1, 0.5 }");
    ASSERT_NE(video, nullptr);
    VidObjBase* object = video->GetObjects()[0];
    auto* visual = dynamic_cast<cutscene::VideoVisAlphaBiped*>(object->GetVisual());
    ASSERT_NE(visual, nullptr);
    ImageCache* target = visual->GetTarget();
    ASSERT_NE(target, nullptr);
    // The smallest powers of two that hold the screen.
    EXPECT_EQ(target->GetWidth(), 2048u);
    EXPECT_EQ(target->GetHeight(), 1024u);

    graphics_->ClearCalls();
    // The tick draws the bones into the target, and Render later only shows the result. The two
    // draws counted below therefore come from the tick.
    video->Tick(0.0f, false);
    const auto clears = graphics_->FindAll("ImageCache::Clear");
    ASSERT_EQ(clears.size(), 1u);
    // One clear to 0 per tick removes the bones of the step before, which would otherwise stay in
    // the picture.
    EXPECT_EQ(clears[0]->ints, std::vector<int64_t>{0});
    ASSERT_EQ(Draws().size(), 2u);
    for (const auto* draw : Draws()) EXPECT_EQ(draw->vertices[0].color, 0xFFFFFFFFu) << "the tint goes on the quad";
    // An alpha of 0.5 is 127.5 of 255, so the tolerance accepts 127 as well as 128.
    EXPECT_NEAR(static_cast<double>(object->colour >> 24), 127.5, 0.5);
    // Copied before the render calls below, as the comparisons need the rectangle the tick left,
    // whatever Render does with it.
    const math::Vec2 lo = object->drawnMin;
    const math::Vec2 hi = object->drawnMax;
    ASSERT_LT(lo.x, hi.x);

    // Drawn where it was drawn into the target, and moved with a different offset and scale.
    const struct {
        math::Vec2 offset;
        float scale;
    } places[] = {{{0.0f, 0.0f}, 1.0f}, {{0.1f, -0.05f}, 1.0f}, {{0.1f, 0.0f}, 2.0f}};
    for (const auto& place : places) {
        graphics_->ClearCalls();
        video->Render(place.offset, place.scale);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const std::vector<Vertex2D>& v = draws[0]->vertices;
        // Two triangles of three vertices make the one quad.
        ASSERT_EQ(v.size(), 6u);
        // The extremes start far outside the screen on the wrong side, so the first vertex
        // replaces them.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f, minU = 1e9f, maxV = -1e9f;
        for (const Vertex2D& vertex : v) {
            EXPECT_EQ(vertex.color, object->colour);
            minX = std::min(minX, vertex.x), minY = std::min(minY, vertex.y);
            maxX = std::max(maxX, vertex.x), maxY = std::max(maxY, vertex.y);
            minU = std::min(minU, vertex.u), maxV = std::max(maxV, vertex.v);
        }
        const float s = place.scale;
        EXPECT_NEAR(minX, (lo.x - place.offset.x) * s * 1366.0f, 1.0f) << place.scale;
        EXPECT_NEAR(minY, (lo.y - place.offset.y) * s * 768.0f, 1.0f);
        EXPECT_NEAR(maxX - minX, (hi.x - lo.x) * s * 1366.0f, 1.0f);
        EXPECT_NEAR(maxY - minY, (hi.y - lo.y) * s * 768.0f, 1.0f);
        // The part of the target the bones were drawn into.
        EXPECT_NEAR(minU, lo.x * 1366.0f / 2048.0f, 1e-4f);
        EXPECT_NEAR(maxV, hi.y * 768.0f / 1024.0f, 1e-4f);
    }
}

TEST_F(VideoVisBonesTest, AnAlphaBipedGivesItsTargetBackWhenHiddenOrStoppedAndTakesOneWhenShownOrRenewed)
{
    graphics_->EnableRenderTargets();
    auto* pool = dynamic_cast<ImageCachePool*>(graphics_->GetImageCachePool());
    ASSERT_NE(pool, nullptr);
    // The object is shown from frame 0, hidden from 10 and shown again from 20.
    Video* video = Load(R"(VideoSettings = { AbsoluteRes = 1 }
        VideoObjects = { { Type = "alpha_biped", Vis = "alpha_biped", VisImage = "stand", Timeline = {
            { Frame = 0, Pos = { 0.5, 0.5 }, Image = "stand" }, { Frame = 10, Image = "stand", IsVisible = 0 },
            { Frame = 20, Pos = { 0.5, 0.5 }, Image = "stand" } } } })");
    ASSERT_NE(video, nullptr);
    auto* visual = dynamic_cast<cutscene::VideoVisAlphaBiped*>(video->GetObjects()[0]->GetVisual());
    ASSERT_NE(visual, nullptr);
    video->Tick(0.0f, false);
    ASSERT_NE(visual->GetTarget(), nullptr);
    EXPECT_EQ(pool->GetUsedCount(), 1u);

    // Eleven frames land one past the key that hides the object, so rounding cannot leave the time
    // before it.
    video->Tick(11.0f * cutscene::kCutsceneFrameLength, false);
    EXPECT_FALSE(video->GetObjects()[0]->visible);
    EXPECT_EQ(visual->GetTarget(), nullptr);
    // The pool's count shows that the target really went back and was not just forgotten by the
    // visual.
    EXPECT_EQ(pool->GetUsedCount(), 0u);
    // Ten more frames reach 21, past the key at 20 that shows the object again.
    video->Tick(10.0f * cutscene::kCutsceneFrameLength, false);
    EXPECT_NE(visual->GetTarget(), nullptr);

    video->Stop();
    EXPECT_EQ(visual->GetTarget(), nullptr);
    // ResetState takes a target again right away, with no tick in between.
    video->ResetState();
    EXPECT_NE(visual->GetTarget(), nullptr);
    // Still one after hiding, showing, stopping and resetting: each target taken was matched by
    // one given back.
    EXPECT_EQ(pool->GetUsedCount(), 1u);
}

TEST_F(VideoVisBonesTest, WithoutRenderTargetsAnAlphaBipedDrawsItsBonesDirectlyInItsColour)
{
    Video* video = One("alpha_biped", "stand", ", Color = { 1, 1, 1, 0.5 }");
    ASSERT_NE(video, nullptr);
    const auto* visual = dynamic_cast<cutscene::VideoVisAlphaBiped*>(video->GetObjects()[0]->GetVisual());
    ASSERT_NE(visual, nullptr);
    // Render targets were not switched on here, so the visual has none and has to draw its bones
    // during Render.
    EXPECT_EQ(visual->GetTarget(), nullptr);
    video->Tick(0.0f, false);
    graphics_->ClearCalls();
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    ASSERT_EQ(Draws().size(), 2u);
    // With no quad to carry the tint, each bone gets the object's colour, where the bones in a
    // target stay white.
    for (const auto* draw : Draws()) EXPECT_EQ(draw->vertices[0].color, video->GetObjects()[0]->colour);
}

// ---- Vertex animation ------------------------------------------------------------------------------

TEST_F(VideoVisBonesTest, AVertexAnimationTakesTheObjectsStateAndSeeksInSeconds)
{
    Video* video = One("vanim", "tri", ", Rotation = 30, Scale = { 2, 1 }, IsFlipped = 1");
    ASSERT_NE(video, nullptr);
    VidObjBase* object = video->GetObjects()[0];
    auto* visual = dynamic_cast<cutscene::VideoVisVAnim*>(object->GetVisual());
    ASSERT_NE(visual, nullptr);
    bones::VAnimInstance& anim = visual->GetAnimation();
    ASSERT_TRUE(visual->HasShape());
    video->Tick(0.0f, false);
    graphics_->ClearCalls();
    // The animation takes position, rotation, scale and facing from the object when it is
    // rendered, so the checks have to follow a Render.
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_TRUE(anim.flipped);
    EXPECT_FLOAT_EQ(anim.GetRotation(), 30.0f);
    EXPECT_FLOAT_EQ(anim.scale.x, 2.0f);
    EXPECT_FLOAT_EQ(anim.position.x, 0.5f);
    EXPECT_EQ(graphics_->CountCalls("DrawIndexVertex2D"), 1u);
    // Its parts hit where they were drawn.
    math::Vec2 lo;
    math::Vec2 hi;
    // The bounds come from the last drawing, so their middle is a point the picture covered. The
    // second point, at 0.1, is far from the object at 0.5.
    anim.GetDrawnBounds(lo, hi);
    EXPECT_TRUE(object->HitTest((lo + hi) * 0.5f));
    EXPECT_FALSE(object->HitTest(math::Vec2(0.1f, 0.1f)));

    video->SetMirrored(true);
    // Mirroring reaches the animation only with this second Render. As with the biped, it cancels
    // the flip from the key.
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_FALSE(anim.flipped) << "flipped in a mirrored video";

    anim.speed = 2.0f;
    // The time here is in seconds and takes the animation's own speed: 0.4 * 2 = 0.8. That is
    // below the full second its two frames last, so nothing wraps.
    video->SetTime(0.4f);
    EXPECT_FLOAT_EQ(anim.time, 0.8f);
}

// ---- Sprite of a padded picture ----------------------------------------------------------------

TEST_F(VideoVisBonesTest, ASpriteOfAPaddedPictureDrawsThePictureOverItsWholeSize)
{
    // 100 x 50 pixels in a 128 x 64 texture.
    graphics_->Add("odd.png", 128, 64, 100, 50);
    Video* video = One("sprite", "odd.png");
    ASSERT_NE(video, nullptr);
    const VidObjBase* object = video->GetObjects()[0];
    // The size comes from the picture's 100 pixels and not from the 128 of its texture.
    EXPECT_NEAR(object->size.x, 100.0f / 1366.0f, 1e-6f);
    video->Tick(0.0f, false);
    graphics_->ClearCalls();
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    ASSERT_EQ(Draws().size(), 1u);
    float maxU = 0.0f, maxV = 0.0f, minX = 1e9f, maxX = -1e9f;
    for (const Vertex2D& v : Draws()[0]->vertices) {
        maxU = std::max(maxU, v.u), maxV = std::max(maxV, v.v);
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    }
    // The quad shows the picture's own part of the texture, centred on the object.
    EXPECT_NEAR(maxU, 100.0f / 128.0f, 0.01f);
    EXPECT_NEAR(maxV, 50.0f / 64.0f, 0.01f);
    // The middle of a 1366 pixel wide screen is 683, where the object stands at 0.5.
    EXPECT_NEAR((minX + maxX) * 0.5f, 683.0f, 1.0f);
    EXPECT_NEAR(maxX - minX, 100.0f, 1.0f);
}

// ---- Soft body -------------------------------------------------------------------------------------

TEST_F(VideoVisBonesTest, ASoftBodyLoadsItsDefinitionTakesItsPictureSizeAndFollowsTheObject)
{
    data_.Write("softbody/cloth.lua", R"(Softbody = { Image = "softbody/cloth.png", Type = "cloth", Clamping = "top",
        Width = 4, Height = 3, Mass = 1, SpringStrength = 3, Gravity = 1, Friction = 0.3 })");
    // A width of 0 makes this definition fail to load, although its picture exists.
    data_.Write("softbody/broken.lua", "Softbody = { Image = \"softbody/cloth.png\", Width = 0 }");
    // The cloth has no size of its own and takes it from its picture. The broken one is given 0.2
    // by 0.2, since no body will supply a size.
    Video* video = Load(R"(VideoSettings = { AbsoluteRes = 1 }
        VideoObjects = {
            { Type = "softbody", Vis = "softbody", VisImage = "softbody/cloth.lua", Timeline = {
                { Frame = 0, Pos = { 0.3, 0.2 }, Scale = { 1.5, 1.5 }, IsFlipped = 1, Image = "softbody/cloth.lua" },
                { Frame = 30, Pos = { 0.3, 0.2 }, Scale = { 1.5, 1.5 }, IsFlipped = 1, Image = "softbody/cloth.lua" } } },
            { Type = "softbody", Vis = "softbody", VisImage = "softbody/broken.lua", Size = { 0.2, 0.2 }, Timeline = {
                { Frame = 0, Pos = { 0.7, 0.7 }, Image = "softbody/broken.lua" } } } })");
    ASSERT_NE(video, nullptr);
    VidObjBase* cloth = video->GetObjects()[0];
    auto* visual = dynamic_cast<cutscene::VideoVisSoftbody*>(cloth->GetVisual());
    ASSERT_NE(visual, nullptr);
    vfx::SFXSoftbody* body = visual->GetBody();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->IsBuilt());
    EXPECT_NEAR(cloth->size.x, 128.0f / 1366.0f, 1e-6f);
    EXPECT_NEAR(cloth->size.y, 64.0f / 768.0f, 1e-6f);

    video->Tick(0.0f, false);
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    // Flip, scale and position come from the object's keys and are handed to the body: mirrored,
    // 1.5 times as large, at 0.3.
    EXPECT_TRUE(body->mirror);
    EXPECT_FLOAT_EQ(body->sizeScale, 1.5f);
    EXPECT_FLOAT_EQ(body->position.x, 0.3f);
    // No calls were cleared in this test, so the count covers it from the start: the cloth is
    // drawn once and the broken object not at all.
    EXPECT_EQ(graphics_->CountCalls("DrawIndexVertex2D"), 1u);
    // The sheet hits over its picture, the object's rectangle aside.
    EXPECT_TRUE(cloth->HitTest(math::Vec2(0.3f + cloth->size.x * 0.7f, 0.2f + cloth->size.y * 0.5f)));

    // A definition that does not load leaves no body: the object hit-tests with its rectangle.
    VidObjBase* broken = video->GetObjects()[1];
    auto* none = dynamic_cast<cutscene::VideoVisSoftbody*>(broken->GetVisual());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetBody(), nullptr);
    // Without a shape of the visual's own, the hit test uses the object's rectangle.
    EXPECT_FALSE(none->HasShape());
    EXPECT_TRUE(log_.Contains("softbody/broken.lua")) << "the failure is told";
    // The rectangle is centred on 0.7 and 0.2 wide, so it reaches from 0.6 to 0.8: 0.79 is just
    // inside and 0.81 just outside.
    EXPECT_TRUE(broken->HitTest(math::Vec2(0.79f, 0.7f)));
    EXPECT_FALSE(broken->HitTest(math::Vec2(0.81f, 0.7f)));
}

} // namespace
