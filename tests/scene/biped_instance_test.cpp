// The biped instance: animation switches, time and its wrap, the five-frame blend, bone sprites,
// drawing order and quads, flipping, colours, bounds, attachments and bone picking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scene/bones/biped_instance.h"
#include "support/draw_box.h"
#include "ui/sprite_fixture.h"

namespace {

using bones::BipedAnimation;
using bones::BipedAnimationSet;
using bones::BipedInstance;

// Filled by brace initialisation, so the field order matters: name, image, left key, right key,
// frames. Bones of one animation may have frame lists of different lengths.
struct BipedInstanceTestBone {
    const char* name;
    const char* image;
    int16_t sortLeft;
    int16_t sortRight;
    std::vector<BipedAnimation::Frame> frames;
};

// Positions are in pixels and rotation is in degrees. Bit value 1 in the flags marks the frame as
// visible.
BipedAnimation::Frame BipedInstanceTestFrame(float x, float y, float rotation, bool visible = true)
{
    BipedAnimation::Frame f;
    f.x = x;
    f.y = y;
    f.rotation = rotation;
    f.flags = visible ? 1 : 0;
    return f;
}

// Allocates with new and never deletes; each caller passes the result straight to set_.Add.
BipedAnimation* BipedInstanceTestAnim(const std::string& name, const std::vector<BipedInstanceTestBone>& bones)
{
    auto* anim = new BipedAnimation;
    anim->name = name;
    for (const BipedInstanceTestBone& b : bones) {
        BipedAnimation::Bone bone;
        bone.name = b.name;
        // Bone data are matched between animations by this hash, so it must come from the same
        // function the lookups use. Two animations that both name a bone "head" then share one
        // slot.
        bone.hash = static_cast<int32_t>(num::HashName(b.name));
        bone.defaultImage = b.image;
        bone.sortLeft = b.sortLeft;
        bone.sortRight = b.sortRight;
        bone.frames = b.frames;
        bone.frameCount = static_cast<int32_t>(b.frames.size());
        // The animation is as long as its longest bone.
        anim->frameCount = std::max(anim->frameCount, bone.frameCount);
        for (const BipedAnimation::Frame& f : b.frames) {
            // The box is kept in pixels and only ever widened, so the starting point of the
            // default bounds stays inside it. The ten-frame walk gives 0 to 900 in x and 0 in y.
            anim->boundsMin = {std::min(anim->boundsMin.x, f.x), std::min(anim->boundsMin.y, f.y)};
            anim->boundsMax = {std::max(anim->boundsMax.x, f.x), std::max(anim->boundsMax.y, f.y)};
        }
        anim->bones.push_back(bone);
    }
    anim->boneCount = static_cast<int32_t>(anim->bones.size());
    return anim;
}

// Ten frames along x (100 pixels a frame), standing upright.
std::vector<BipedAnimation::Frame> BipedInstanceTestWalk(int count, float rotation = 0.0f)
{
    // Frame i stands at x = 100 * i, so a sampled x tells which frame it came from: 250 is halfway
    // between frames 2 and 3, and a walk of 4 ends at 300.
    std::vector<BipedAnimation::Frame> frames;
    for (int i = 0; i < count; ++i) frames.push_back(BipedInstanceTestFrame(100.0f * static_cast<float>(i), 0.0f, rotation));
    return frames;
}

class BipedInstanceTest : public SpriteFixture {
protected:
    // The base class goes first because it provides graphics_. Installing the set lets
    // SetAnimation find the names added here.
    void SetUp() override
    {
        SpriteFixture::SetUp();
        BipedAnimationSet::Install(&set_);
        // The sizes are used in the expected quads below; the 64 x 128 body gives most of the
        // numbers.
        graphics_->Add("head.png", 64, 64);
        graphics_->Add("body.png", 64, 128);
        graphics_->Add("arm.png", 32, 64);
        // Screen 1000 x 500.
        set_.Add("stand", BipedInstanceTestAnim("stand", {{"body", "body.png", 2, 1, BipedInstanceTestWalk(10)},
                                                         {"head", "head.png", 1, 2, BipedInstanceTestWalk(10)}}));
        // Shares only the head with "stand", has a new bone and lacks the body, so a switch shows
        // a kept, an added and a left-over slot. It has 4 frames against 10 and its head is turned
        // 90 degrees, which tells the two apart during a blend.
        set_.Add("wave", BipedInstanceTestAnim("wave", {{"head", "head.png", 0, 0, BipedInstanceTestWalk(4, 90.0f)},
                                                       {"arm", "arm.png", 1, 1, BipedInstanceTestWalk(4)}}));
    }
    // Uninstalls the set before the fixture's members are destroyed, so the global pointer never
    // outlives set_.
    void TearDown() override
    {
        BipedAnimationSet::Install(nullptr);
        SpriteFixture::TearDown();
    }

    // Replays the recorded calls and notes which texture was bound to stage 0 at each draw. The
    // result has one entry per quad in drawing order; a draw before any SetTexture gives null.
    std::vector<const void*> DrawnImages() const
    {
        std::vector<const void*> images;
        const void* bound = nullptr;
        for (const RecordingGraphics::Call& call : graphics_->GetCalls()) {
            if (call.name == "SetTexture" && !call.ints.empty() && call.ints[0] == 0) bound = call.object;
            if (call.name == "DrawVertex2D") images.push_back(bound);
        }
        return images;
    }

    // The tag builds an empty set. The default constructor would instead go looking for packs and
    // sources.
    BipedAnimationSet set_{BipedAnimationSet::EmptyTag{}};
};

TEST_F(BipedInstanceTest, SetAnimationByNameCaseAndForce)
{
    BipedInstance biped;
    // The folder and the extension are dropped before the lookup, so this finds the set's "stand".
    ASSERT_TRUE(biped.SetAnimation("anim/stand.sbp", false));
    EXPECT_EQ(biped.currentAnim, set_.Find("stand"));
    EXPECT_EQ(biped.GetSlotCount(), 2u);
    // At one frame per second, seconds and frames are the same number. The time of 3.5 below then
    // shows whether a later call restarted the animation.
    biped.framesPerSecond = 1.0f;
    biped.Update(3.5f);
    EXPECT_FALSE(biped.SetAnimation("ANIM/Stand.sbp", false)) << "the same name in another case";
    EXPECT_FLOAT_EQ(biped.time, 3.5f);
    // Forcing restarts even the animation that is already playing, so the time goes back to 0.
    EXPECT_TRUE(biped.SetAnimation("anim/stand.sbp", true));
    EXPECT_FLOAT_EQ(biped.time, 0.0f);

    // Bone data found again by hash keep what owners gave them.
    BipedInstance::BoneData* head = biped.FindBone("HEAD");
    ASSERT_NE(head, nullptr);
    head->colour = 0xFF00FF00u;
    ASSERT_TRUE(biped.SetAnimation("wave", false));
    // Compares addresses: owners may hold on to a bone data pointer across a switch, even one that
    // adds a slot.
    EXPECT_EQ(biped.FindBone("head"), head);
    EXPECT_EQ(head->colour, 0xFF00FF00u);
    // The body's data stay behind without a bone (not drawn); the arm gets a new slot.
    EXPECT_EQ(biped.GetSlotCount(), 3u);
    ASSERT_NE(biped.FindBone("arm"), nullptr);
    EXPECT_NE(biped.FindBone("arm")->bone, nullptr);
    // A bone the new animation lacks can still be found, but its bone pointer is null. Code that
    // reads data->bone has to check for that.
    ASSERT_NE(biped.FindBone("body"), nullptr);
    EXPECT_EQ(biped.FindBone("body")->bone, nullptr);

    // An unknown name leaves no animation: nothing moves or draws.
    EXPECT_FALSE(biped.SetAnimation("nobody", false));
    // The name asked for is kept although the lookup failed.
    EXPECT_EQ(biped.currentName, "nobody");
    // Without an animation there is nothing to wrap, so the result is true, the same as for a step
    // inside a cycle.
    EXPECT_TRUE(biped.Update(1.0f));
    EXPECT_EQ(biped.GetFrameCount(), 0);
    graphics_->ClearCalls();
    biped.Render({0.0f, 0.0f});
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
    // Unlike a failed switch, Clear drops the slots as well, so bone pointers taken earlier must
    // not be used after it.
    biped.Clear();
    EXPECT_EQ(biped.GetSlotCount(), 0u);
    EXPECT_TRUE(biped.currentName.empty());
}

TEST_F(BipedInstanceTest, UpdateReportsTheWrapAndTimeStaysPrecise)
{
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("stand", false));
    biped.framesPerSecond = 1.0f;
    int cycles = 0;
    // The callback is a plain function with a user pointer. The lambda therefore captures nothing
    // and reaches the counter through that pointer.
    biped.cycleCallback = {[](BipedInstance*, const BipedAnimation*, void* user) { ++*static_cast<int*>(user); },
                           &cycles};
    // Frame index after each 3-frame step of a 10-frame animation.
    const struct {
        // Update returns false on the step that wraps: 9 + 3 = 12 becomes frame 2, and later 8 + 3
        // = 11 becomes frame 1. Those two steps are the two cycles counted below.
        int32_t frame;
        bool result;
    } steps[] = {{3, true}, {6, true}, {9, true}, {2, false}, {5, true}, {8, true}, {1, false}};
    for (const auto& s : steps) {
        EXPECT_EQ(biped.Update(3.0f), s.result) << s.frame;
        EXPECT_EQ(biped.frameIndex, s.frame);
    }
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(biped.cycles, 2);

    // Hours of play leave the time inside one cycle, so small steps still count.
    biped.ResetTime();
    // Neighbouring floats near 1.0e8 lie 8 apart, so a time stored without wrapping would swallow
    // the 0.25 step added below.
    biped.Update(1.0e8f);
    EXPECT_GE(biped.time, 0.0f);
    EXPECT_LT(biped.time, 10.0f);
    const float before = biped.time;
    biped.Update(0.25f);
    EXPECT_NEAR(biped.time, before + 0.25f, 1e-4f);
    // The big step passes ten million cycle ends but adds one to the earlier 2, because the
    // callback runs once per call and not once per cycle.
    EXPECT_EQ(cycles, 3) << "one call, one callback";
}

TEST_F(BipedInstanceTest, QueuedAnimationBlendsForFiveFramesThenTakesOver)
{
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("stand", false));
    // With 30 frames a second, a step of n / 30 seconds moves on by n frames.
    biped.framesPerSecond = 30.0f;
    const BipedAnimation* switched = nullptr;
    biped.switchCallback = {[](BipedInstance*, const BipedAnimation* anim, void* user) {
                                *static_cast<const BipedAnimation**>(user) = anim;
                            },
                            &switched};
    // Queuing means setting both fields: the pointer is what gets blended in, and the name becomes
    // currentName at the switch.
    biped.nextAnim = set_.Find("wave");
    biped.nextName = "wave";
    EXPECT_EQ(biped.GetFrameCount(), 4) << "the queued animation's count";
    const BipedInstance::BoneData* head = biped.FindBone("head");
    ASSERT_NE(head, nullptr);
    biped.Update(2.0f / 30.0f);
    // Halfway in weight terms at 2 of 5 frames: position and direction move 40 % over.
    math::Vec2 p, d, p0, d0, p1, d1;
    ASSERT_TRUE(biped.GetBonePose(*head, p, d));
    ASSERT_TRUE(head->bone->Sample(biped.time, p0, d0, true));
    // Index 0 is the head because "wave" lists it first. The queued animation is sampled at its
    // own blendTime, not at the current animation's time.
    ASSERT_TRUE(set_.Find("wave")->bones[0].Sample(biped.blendTime, p1, d1, true));
    // The weight rises evenly over the five frames, so blendTime 2 gives 2 / 5 = 0.4. The upright
    // and the 90 degree direction are mixed by that share, without being normalised again.
    const float w = biped.blendTime / 5.0f;
    EXPECT_NEAR(w, 0.4f, 1e-5f);
    EXPECT_NEAR(p.x, p0.x + (p1.x - p0.x) * w, 1e-6f);
    EXPECT_NEAR(d.x, d0.x + (d1.x - d0.x) * w, 1e-6f);
    EXPECT_NEAR(d.y, d0.y + (d1.y - d0.y) * w, 1e-6f);

    // Four frames in all, still short of five, so the old animation stays current and the callback
    // has not run.
    biped.Update(2.0f / 30.0f);
    EXPECT_EQ(biped.currentAnim, set_.Find("stand"));
    EXPECT_EQ(switched, nullptr);
    // 4 + 1.5 = 5.5 passes five frames and completes the switch. The whole 5.5 is carried over,
    // and this call does not wrap it into the 4 frames of "wave".
    biped.Update(1.5f / 30.0f);
    EXPECT_EQ(biped.currentAnim, set_.Find("wave")) << "after five frames, a sixth of a second";
    EXPECT_EQ(biped.currentName, "wave");
    EXPECT_TRUE(biped.nextName.empty());
    EXPECT_EQ(biped.nextAnim, nullptr);
    EXPECT_NEAR(biped.time, 5.5f, 1e-4f) << "the new animation goes on from the blend time";
    EXPECT_FLOAT_EQ(biped.blendTime, 0.0f);
    EXPECT_EQ(switched, set_.Find("wave"));
    // Data for a bone in both animations stay at the same address through a blended switch too.
    EXPECT_EQ(biped.FindBone("head"), head);
}

TEST_F(BipedInstanceTest, WithoutLoopPositionsHoldWhileVisibilityCycles)
{
    std::vector<BipedAnimation::Frame> frames = BipedInstanceTestWalk(4);
    // Hiding only frame 1 makes visibility show which frame index is in use once the position has
    // stopped changing.
    frames[1].flags = 0;
    set_.Add("once", BipedInstanceTestAnim("once", {{"body", "body.png", 0, 0, frames}}));
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("once", false));
    biped.loop = false;
    biped.framesPerSecond = 1.0f;
    const BipedInstance::BoneData* body = biped.GetSlot(0);
    math::Vec2 p, d;
    // Time 2.5 lies halfway between x = 200 and x = 300, so 250 pixels. Divided by the width of
    // 1000 and scaled by 500 / 1000 into height units, that is 0.125.
    biped.Update(2.5f);
    ASSERT_TRUE(biped.GetBonePose(*body, p, d));
    EXPECT_NEAR(p.x, 250.0f / 1000.0f * 0.5f, 1e-6f) << "inside the animation it still blends";
    // The times are 5.5, 6.5, 7.5 and 9.5. Modulo 4 their frames are 1, 2, 3 and 1, so the bone is
    // hidden at the first and last. The position ignores the modulo and stays at frame 3, which is
    // 300 pixels or 0.15.
    const struct {
        float step;
        bool visible;
    } after[] = {{3.0f, false}, {1.0f, true}, {1.0f, true}, {2.0f, false}};
    for (const auto& s : after) {
        biped.Update(s.step);
        ASSERT_TRUE(biped.GetBonePose(*body, p, d));
        EXPECT_NEAR(p.x, 300.0f / 1000.0f * 0.5f, 1e-6f) << "the last frame holds";
        EXPECT_EQ(biped.IsBoneFrameVisible(*body), s.visible) << biped.time;
    }
}

TEST_F(BipedInstanceTest, LoadBoneSpritesCountsImages)
{
    // Not every image has to load: 2 of 5 is a failure, but 3 of 5 is enough. The empty name is
    // among those that give no image.
    const struct {
        std::vector<const char*> images;
        bool result;
    } cases[] = {
        {{"head.png", "body.png"}, true},
        {{"head.png", "body.png", "missing.png", "gone.png", ""}, false},
        {{"head.png", "body.png", "arm.png", "gone.png", ""}, true},
    };
    for (const auto& c : cases) {
        std::vector<BipedInstanceTestBone> bones;
        int n = 0;
        for (const char* image : c.images) {
            // Bones need different names because slots are found by name hash. Five names cover
            // the longest case.
            static const char* names[] = {"a", "b", "c", "d", "e"};
            bones.push_back({names[n++], image, 0, 0, BipedInstanceTestWalk(2)});
        }
        // Each round reuses the name, so the old animation has to go first. The instance that used
        // it was destroyed at the end of the previous round, so nothing still points at it.
        set_.Remove("many");
        set_.Add("many", BipedInstanceTestAnim("many", bones));
        BipedInstance biped;
        ASSERT_TRUE(biped.SetAnimation("many", false));
        EXPECT_EQ(biped.LoadBoneSprites(), c.result) << c.images.size();
    }
    // While sprites are deferred nothing loads.
    ui::UISprite::SetDeferSpriteSetLoading(true);
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("stand", false));
    EXPECT_FALSE(biped.LoadBoneSprites());
    EXPECT_FALSE(biped.GetSlot(0)->sprite.HasImage());
}

TEST_F(BipedInstanceTest, RenderHangsEachBoneFromItsJointInSortOrder)
{
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("stand", false));
    ASSERT_TRUE(biped.LoadBoneSprites());
    BipedInstance::BoneData* body = biped.FindBone("body");
    BipedInstance::BoneData* head = biped.FindBone("head");
    // Loading may record calls of its own; clearing here leaves only those made by Render.
    graphics_->ClearCalls();
    biped.Render({0.0f, 0.0f});
    const std::vector<const void*> order = DrawnImages();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], head->sprite.GetImage()) << "left keys: head 1, body 2";
    EXPECT_EQ(order[1], body->sprite.GetImage());

    // Frame 0 at the root (0.5, 0.9): the 64 x 128 body stands up from the joint.
    const auto draws = graphics_->FindAll("DrawVertex2D");
    // The body is the second draw. The root is at 0.5 * 1000 = 500 and 0.9 * 500 = 450, so the
    // quad runs 32 pixels to each side, 468 to 532, and 128 pixels up to 322.
    const testsupport::QuadBox box = testsupport::BoxOf(*draws[1]);
    // (The heading of an upright bone comes back a hair under 360 degrees.)
    EXPECT_NEAR(box.x0, 468.0f, 0.5f);
    EXPECT_NEAR(box.x1, 532.0f, 0.5f);
    EXPECT_NEAR(box.y0, 450.0f - 128.0f, 0.5f);
    EXPECT_NEAR(box.y1, 450.0f, 0.5f);
    EXPECT_LT(draws[1]->vertices[0].u, 0.5f);

    // Flipped: right keys (body 1, head 2) and mirrored u.
    biped.SetFlipped(true);
    graphics_->ClearCalls();
    biped.Render({0.0f, 0.0f});
    const std::vector<const void*> flipped = DrawnImages();
    ASSERT_EQ(flipped.size(), 2u);
    EXPECT_EQ(flipped[0], body->sprite.GetImage());
    // The first vertex had a u below one half when unflipped; being above it now shows that the
    // picture itself is mirrored, not only the order changed.
    EXPECT_GT(graphics_->FindAll("DrawVertex2D")[0]->vertices[0].u, 0.5f);

    // Hidden bones, bones on an invisible frame and a moved camera.
    head->visible = false;
    biped.SetFlipped(false);
    graphics_->ClearCalls();
    // The camera's 0.1 is a share of the screen width, so the body moves 100 pixels left, from 468
    // to 368. With the head hidden, one draw remains.
    biped.Render({0.1f, 0.0f});
    ASSERT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);
    EXPECT_NEAR(testsupport::BoxOf(*graphics_->FindLast("DrawVertex2D")).x0, 368.0f, 0.5f);
}

TEST_F(BipedInstanceTest, PicturesInPaddedTexturesHangFromTheJointAtTheirOwnSize)
{
    // A 40 x 100 picture padded to 64 x 128: only the picture is drawn, at its own size, so
    // the bone still reaches from its joint to its far end (an arm meets its hand).
    graphics_->Add("odd.png", 64, 128, 40, 100);
    set_.Add("odd", BipedInstanceTestAnim("odd", {{"limb", "odd.png", 0, 0, BipedInstanceTestWalk(2)}}));
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("odd", false));
    ASSERT_TRUE(biped.LoadBoneSprites());
    graphics_->ClearCalls();
    biped.Render({0.0f, 0.0f});
    const auto draws = graphics_->FindAll("DrawVertex2D");
    ASSERT_EQ(draws.size(), 1u);
    const testsupport::QuadBox box = testsupport::BoxOf(*draws[0]);
    EXPECT_NEAR(box.x1 - box.x0, 40.0f, 0.5f);
    EXPECT_NEAR(box.y0, 450.0f - 100.0f, 0.5f);
    EXPECT_NEAR(box.y1, 450.0f, 0.5f);
    // The far edge may stop short of the picture's edge by less than one texel: u1 lies between 39
    // / 64 and 40 / 64. A quad using the whole texture would reach about 1.
    EXPECT_LT(box.u1, 40.0f / 64.0f + 1e-4f);
    EXPECT_GT(box.u1, 39.0f / 64.0f);
    EXPECT_LT(box.v1, 100.0f / 128.0f + 1e-4f);
    EXPECT_GT(box.v1, 99.0f / 128.0f);
}

TEST_F(BipedInstanceTest, TexelInsetGrowsAtSmallScalesAndColoursMultiply)
{
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("stand", false));
    ASSERT_TRUE(biped.LoadBoneSprites());
    // With the head hidden, the last draw is the body's.
    biped.FindBone("head")->visible = false;
    BipedInstance::BoneData* body = biped.FindBone("body");
    body->sprite.uvInset = {0.01f, 0.02f};
    // At a scale of one half or less the inset is divided by the scale: at 0.25, u0 is 0.01 * 4 =
    // 0.04 and v1 is 1 - 0.02 * 4 = 0.92. Above one half it stays as set, so 0.6 gives 1 and not
    // 1.67. A scale of 0 also gives 1, which avoids dividing by zero.
    const struct {
        float scale;
        float factor;
    } insets[] = {{0.25f, 4.0f}, {0.5f, 2.0f}, {0.6f, 1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& c : insets) {
        biped.scale = c.scale;
        graphics_->ClearCalls();
        biped.Render({0.0f, 0.0f});
        const testsupport::QuadBox box = testsupport::BoxOf(*graphics_->FindLast("DrawVertex2D"));
        EXPECT_NEAR(box.u0, 0.01f * c.factor, 1e-6f) << c.scale;
        EXPECT_NEAR(box.v1, 1.0f - 0.02f * c.factor, 1e-6f) << c.scale;
    }

    // Each channel is a * b / 255, cut off and not rounded. 0x80 * 0x80 / 255 is 64.25, so 0x40;
    // 0x7F * 0xFE / 255 is 126.502, so 0x7E where rounding would give 0x7F. A channel of 0xFF
    // leaves the other colour as it is.
    const struct {
        num::ColorARGB instance;
        num::ColorARGB bone;
        num::ColorARGB drawn;
    } colours[] = {
        {0x80FF4020u, 0xFFFFFFFFu, 0x80FF4020u},
        {0xFFFFFFFFu, 0x80402010u, 0x80402010u},
        {0x80808080u, 0x80808080u, 0x40404040u},
        {0x7F7F7F7Fu, 0xFEFEFEFEu, 0x7E7E7E7Eu},
    };
    biped.scale = 1.0f;
    for (const auto& c : colours) {
        biped.colour = c.instance;
        body->colour = c.bone;
        graphics_->ClearCalls();
        biped.Render({0.0f, 0.0f});
        EXPECT_EQ(graphics_->FindLast("DrawVertex2D")->vertices[0].color, c.drawn) << std::hex << c.bone;
    }
    EXPECT_EQ(bones::ModulateColor(0xFFFFFFFFu, 0x12345678u), 0x12345678u);
}

TEST_F(BipedInstanceTest, AdditiveBonesSwitchBlendingAroundTheirDraw)
{
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("stand", false));
    ASSERT_TRUE(biped.LoadBoneSprites());
    biped.FindBone("body")->additive = true;
    // Starts from a known blend state, set before the log is cleared so that it is not counted.
    graphics_->SetAdditiveBlend(false);
    graphics_->ClearCalls();
    biped.Render({0.0f, 0.0f});
    // The destination blend factor in force at each draw: head plain, body additive.
    std::vector<int64_t> blends;
    // Starts at the normal factor because the head may be drawn before any render mode is
    // recorded.
    int64_t dest = gfx::BLEND_INVSRCALPHA;
    for (const RecordingGraphics::Call& call : graphics_->GetCalls()) {
        if (call.name == "SetRenderMode" && call.ints[0] == gfx::RM_DESTBLEND) dest = call.ints[1];
        if (call.name == "DrawVertex2D") blends.push_back(dest);
    }
    EXPECT_EQ(blends, (std::vector<int64_t>{gfx::BLEND_INVSRCALPHA, gfx::BLEND_ONE}));
    // Blending must be normal again after Render, or whatever is drawn next would come out
    // additive.
    EXPECT_EQ(graphics_->GetRenderMode(gfx::RM_DESTBLEND), gfx::BLEND_INVSRCALPHA) << "switched back off";
}

TEST_F(BipedInstanceTest, BoundsTrackedAndFromTheAnimation)
{
    BipedInstance biped;
    // Values no result would give, so an untouched output can be recognised.
    math::Vec2 lo{7.0f, 7.0f}, hi{7.0f, 7.0f};
    biped.GetAnimBounds(lo, hi);
    EXPECT_FLOAT_EQ(lo.x, 7.0f) << "nothing without an animation";
    ASSERT_TRUE(biped.SetAnimation("stand", false));
    // No sprites yet: the animation's bounds (0..900 pixels in x) and false.
    EXPECT_FALSE(biped.GetBounds(lo, hi));
    EXPECT_FLOAT_EQ(lo.x, 0.0f);
    // 900 pixels / 1000 = 0.9: these bounds are in shares of the width, without the step into
    // height units that a sampled bone position takes.
    EXPECT_FLOAT_EQ(hi.x, 0.9f);
    EXPECT_FLOAT_EQ(hi.y, 0.0f);

    ASSERT_TRUE(biped.LoadBoneSprites());
    // Has to be on before Render, which fills the tracked box as it draws.
    biped.trackBounds = true;
    biped.Render({0.0f, 0.0f});
    // Whole pixels of the drawn quads.
    EXPECT_NEAR(biped.trackedMin.x, 0.468f, 0.0015f);
    EXPECT_NEAR(biped.trackedMax.x, 0.532f, 0.0015f);
    EXPECT_NEAR(biped.trackedMin.y, (450.0f - 128.0f) / 500.0f, 0.003f);
    EXPECT_NEAR(biped.trackedMax.y, 0.9f, 0.003f);
    // The left edge times the width must be a whole number. The added 0.001 keeps a float such as
    // 467.9999 from being floored to 467.
    EXPECT_EQ(biped.trackedMin.x * 1000.0f, std::floor(biped.trackedMin.x * 1000.0f + 0.001f));

    // Relative to the position: the body reaches 0.256 up, padded by a quarter of its sides.
    ASSERT_TRUE(biped.GetBounds(lo, hi));
    // The body is 64 / 1000 = 0.064 wide and 128 / 500 = 0.256 high, so r = 0.32 / 4 = 0.08. The
    // box then runs from y = -0.336, and from x = -0.08.
    const float r = (0.064f + 0.256f) * 0.25f;
    EXPECT_NEAR(lo.y, -0.256f - r, 1e-5f);
    // -0.256 + 0.08 = -0.176 is still above the joint, so the joint's own 0 is the lower edge
    // here.
    EXPECT_NEAR(hi.y, -0.256f + r > 0.0f ? -0.256f + r : 0.0f, 1e-5f);
    EXPECT_NEAR(lo.x, -r, 1e-5f);
}

TEST_F(BipedInstanceTest, AttachedChildDrawsFirstAtTheJoint)
{
    BipedInstance parent, child;
    ASSERT_TRUE(parent.SetAnimation("stand", false));
    ASSERT_TRUE(parent.LoadBoneSprites());
    ASSERT_TRUE(child.SetAnimation("wave", false));
    child.LoadBoneSprites();
    parent.FindBone("head")->visible = false;
    BipedInstance::BoneData* body = parent.FindBone("body");
    // The link is a plain pointer, so the child has to stay alive while the parent may render.
    body->attachedChild = &child;
    // The offset is added to the joint: (0.5, 0.9) + (0, -0.1) puts the child at (0.5, 0.8).
    body->attachOffset = {0.0f, -0.1f};
    // The child takes the opposite of the parent's flip, and as the parent is not flipped the
    // child ends up flipped.
    parent.invertChildFlip = true;
    graphics_->ClearCalls();
    parent.Render({0.0f, 0.0f});
    const std::vector<const void*> order = DrawnImages();
    // The child's head and arm, then the parent's body.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), body->sprite.GetImage());
    EXPECT_NEAR(child.position.x, 0.5f, 1e-6f);
    EXPECT_NEAR(child.position.y, 0.8f, 1e-6f);
    EXPECT_TRUE(child.flipped);

    // A loop of attachments draws each biped once instead of recursing forever.
    child.FindBone("arm")->attachedChild = &parent;
    graphics_->ClearCalls();
    parent.Render({0.0f, 0.0f});
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 3u);
}

TEST_F(BipedInstanceTest, PickBoneFollowsTheBoneRotation)
{
    // One bone turned 90 degrees: it lies along x from the joint at (0.5, 0.5).
    set_.Add("lying", BipedInstanceTestAnim("lying", {{"body", "body.png", 0, 0, {BipedInstanceTestFrame(0, 0, 90.0f)}}}));
    BipedInstance biped;
    ASSERT_TRUE(biped.SetAnimation("lying", false));
    ASSERT_TRUE(biped.LoadBoneSprites());
    biped.position = {0.5f, 0.5f};
    biped.Render({0.0f, 0.0f});
    const math::Vec2 direction = math::DirectionFromAngle(90.0f);
    // 128 pixels along the bone (to the left), 32 to each side.
    const math::Vec2 along{direction.x * 128.0f / 1000.0f, 0.0f};
    // The middle of the bone is at x = 0.5 - 0.064 = 0.436. Across the bone, 31 pixels is inside
    // the half width of 32 and 33 is outside. The last point, 100 pixels above the joint, would
    // hit if the rotation were ignored, because an upright body reaches 128 pixels up.
    const struct {
        math::Vec2 point;
        bool hit;
    } cases[] = {
        {{0.5f + along.x * 0.5f, 0.5f}, true},
        {{0.5f + along.x * 0.95f, 0.5f + 20.0f / 500.0f}, true},
        {{0.5f - along.x * 0.5f, 0.5f}, false},
        {{0.5f + along.x * 0.5f, 0.5f - 31.0f / 500.0f}, true},
        {{0.5f + along.x * 0.5f, 0.5f + 33.0f / 500.0f}, false},
        {{0.5f, 0.5f - 100.0f / 500.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(biped.PickBone(c.point, 0.0f) != nullptr, c.hit) << c.point.x << ", " << c.point.y;
    }
}

} // namespace
