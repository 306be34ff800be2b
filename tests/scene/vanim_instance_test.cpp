/*
 * Plays and draws vertex animations through VAnimInstance and compares the result with
 * hand-computed pixels. Two small animations are built in code, packed in memory and put into a
 * cache that is installed as the one instances search by name. A case picks an animation, moves
 * time with Update, which also selects and sorts the frames, and then calls Render against a
 * recording graphics object. The recorded draws give vertices, order and blending, while drawn
 * bounds and attach places are read from the instance after Render has filled them in. The screen
 * is 1000 by 500 pixels, so 0.1 screen units are 100 pixels across and 50 pixels down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/draw2d.h"
#include "scene/bones/vanim_cache.h"
#include "scene/bones/vanim_data.h"
#include "scene/bones/vanim_instance.h"
#include "scene/vanim_pack.h"
#include "ui/sprite_fixture.h"

namespace {

using bones::VAnimData;
using bones::VAnimInstance;
using bones::VAnimObject;
using bones::VAnimVertex;

// Turns pixels and plain UVs into the stored form, tenths of a pixel and 1/4096 of a UV: (100, 0,
// 0.5, 0) becomes (1000, 0, 2048, 0). The results must fit 16 bits, so positions have to stay
// within about 3276 pixels and UVs below 8.
VAnimVertex VAnimInstPx(float x, float y, float u = 0.0f, float v = 0.0f)
{
    return VAnimVertex{static_cast<int16_t>(x * 10.0f), static_cast<int16_t>(y * 10.0f),
                       static_cast<int16_t>(u * 4096.0f), static_cast<int16_t>(v * 4096.0f)};
}

// Fills the counts from the lists so that they cannot disagree. At least one frame is needed,
// since the vertex count comes from the first, and the other frames should have as many vertices.
VAnimObject VAnimInstObject(const std::string& name, std::vector<uint16_t> indices,
                            std::vector<bones::VAnimFrame> frames)
{
    VAnimObject object;
    object.name = num::HashedName(name);
    object.indices = std::move(indices);
    object.indexCount = static_cast<int32_t>(object.indices.size());
    // Has to be read before frames is moved into the object two lines further down. The index
    // count above is taken from the object because indices has already been moved.
    object.vertexCount = static_cast<int32_t>(frames.front().vertices.size());
    object.frames = std::move(frames);
    object.frameCount = static_cast<int32_t>(object.frames.size());
    return object;
}

bones::VAnimFrame VAnimInstFrame(const std::string& texture, float sort, std::vector<VAnimVertex> vertices,
                                 bool visible = true)
{
    bones::VAnimFrame frame;
    frame.texture = texture;
    frame.sort = sort;
    frame.vertices = std::move(vertices);
    frame.visible = visible;
    return frame;
}

// "dance": two frames of half a second (duration 1 s).
//   "body"  a 100 x 50 pixel quad; frame 1 moves it 100 px right and its u by 0.5; sorts 1, -1
//   "_glow" an additive triangle; sorts 0, 0
//   "short" one frame only; sort 5
VAnimData* VAnimInstDance()
{
    // Allocated for the pack builder, to which SetUp and the tests hand it.
    auto* data = new VAnimData();
    data->name = num::HashedName("dance");
    // Two frames of 0.5 s make the duration of 1 s that the time cases count on. As 2 frames per
    // second the value passes through the pack unchanged.
    data->frameTime = 0.5f;
    // The corners run top left, top right, bottom left, bottom right, so vertex 3 is the far
    // corner that many cases measure. Frame 1 has the same shape 100 pixels further right and
    // sorts before the glow, where frame 0 sorts after it.
    data->objects.push_back(VAnimInstObject(
        "body", {0, 1, 2, 2, 1, 3},
        {VAnimInstFrame("body.png", 1.0f,
                        {VAnimInstPx(0, 0, 0, 0), VAnimInstPx(100, 0, 0.5f, 0), VAnimInstPx(0, 50, 0, 1),
                         VAnimInstPx(100, 50, 0.5f, 1)}),
         VAnimInstFrame("body.png", -1.0f,
                        {VAnimInstPx(100, 0, 0.5f, 0), VAnimInstPx(200, 0, 1, 0), VAnimInstPx(100, 50, 0.5f, 1),
                         VAnimInstPx(200, 50, 1, 1)})}));
    data->objects.push_back(VAnimInstObject(
        "_glow", {0, 1, 2},
        {VAnimInstFrame("glow.png", 0.0f, {VAnimInstPx(0, 0), VAnimInstPx(10, 0), VAnimInstPx(0, 10)}),
         VAnimInstFrame("glow.png", 0.0f, {VAnimInstPx(0, 0), VAnimInstPx(10, 0), VAnimInstPx(0, 10)})}));
    // This object has fewer frames than the animation, which shows what a part does when the
    // current frame does not exist for it.
    data->objects.push_back(VAnimInstObject(
        "short", {0, 1, 2},
        {VAnimInstFrame("short.png", 5.0f, {VAnimInstPx(0, 0), VAnimInstPx(20, 0), VAnimInstPx(0, 20)})}));
    data->frameCount = 2;
    return data;
}

// "wave": two frames of half a second.
//   "body" a 100 x 50 pixel quad
//   "hand" an attach node: a triangle centred on (200, -100) px, then on (300, -100) px
//   "mark" typed "node" but without vertices, so no node
VAnimData* VAnimInstWave()
{
    auto* data = new VAnimData();
    data->name = num::HashedName("wave");
    data->frameTime = 0.5f;
    const bones::VAnimFrame body = VAnimInstFrame(
        "body.png", 0.0f, {VAnimInstPx(0, 0), VAnimInstPx(100, 0), VAnimInstPx(0, 50), VAnimInstPx(100, 50)});
    data->objects.push_back(VAnimInstObject("body", {0, 1, 2, 2, 1, 3}, {body, body}));
    // The node's place is the average of the three corners: (190 + 210 + 200) / 3 = 200 and (-110
    // - 110 - 80) / 3 = -100. The middle of the bounding box would be -95, so the two ways of
    // finding a centre give different results.
    VAnimObject hand = VAnimInstObject(
        "hand", {0, 1, 2},
        {VAnimInstFrame("", 1.0f, {VAnimInstPx(190, -110), VAnimInstPx(210, -110), VAnimInstPx(200, -80)}),
         VAnimInstFrame("", 1.0f, {VAnimInstPx(290, -110), VAnimInstPx(310, -110), VAnimInstPx(300, -80)})});
    // Written in capitals here and in small letters for "mark", as the type is compared without
    // regard to case.
    hand.type = num::HashedName("NODE");
    data->objects.push_back(std::move(hand));
    // Without indices, vertices and frames there is nothing to take a place from, so the type by
    // itself does not make this a node.
    VAnimObject mark;
    mark.name = num::HashedName("mark");
    mark.type = num::HashedName("node");
    data->objects.push_back(std::move(mark));
    data->frameCount = 2;
    return data;
}

// Joins the recording graphics of SpriteFixture with a cache holding "dance" and "wave". Instances
// look animations up in the installed cache, so it has to be in place before the first
// SetAnimation.
class VAnimInstanceTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because graphics_ is used right below.
        SpriteFixture::SetUp();
        gfx::SetScreenSize(1000, 500);
        // Images added here can be loaded. A name that is not added counts as a missing image,
        // which the texture case makes use of.
        graphics_->Add("body.png", 64, 64);
        graphics_->Add("glow.png", 64, 64);
        graphics_->Add("short.png", 64, 64);
        bones::VAnimFile* file = vanimtest::PackInMemory({VAnimInstDance(), VAnimInstWave()});
        ASSERT_NE(file, nullptr);
        cache_.AddFile(file);
        // Installs a pointer to a member of this fixture, so it has to be withdrawn in TearDown
        // before the fixture is destroyed.
        bones::VAnimCache::Install(&cache_);
    }
    void TearDown() override
    {
        bones::VAnimCache::Install(nullptr);
        bones::SetContentScale({1.0f, 1.0f});
        SpriteFixture::TearDown();
    }
    // The draws of one Render, by the texture bound before each.
    std::vector<const RecordingGraphics::Call*> Draws() const { return graphics_->FindAll("DrawIndexVertex2D"); }

    bones::VAnimCache cache_{bones::VAnimCache::NoPack{}};
};

TEST_F(VAnimInstanceTest, UpdateWrapsOnceClampsAndCountsLoops)
{
    struct Case {
        const char* what;
        bool loop;
        float speed;
        float start;
        float dt;
        float time;
        bool result;
        int loops;
    };
    // The duration is 1 s. Starting at 0.5, a step of 0.75 reaches 1.25 and wraps to 0.25. A step
    // of 2 reaches 2.5, wraps once to 1.5 and is then held at 1. Reaching exactly 1 is not yet
    // past the end. Going below 0 stops at 0 and counts as a loop when looping is on.
    const Case cases[] = {
        {"inside", true, 1.0f, 0.0f, 0.25f, 0.25f, true, 0},
        {"exactly the end", true, 1.0f, 0.0f, 1.0f, 1.0f, true, 0},
        {"past the end wraps", true, 1.0f, 0.5f, 0.75f, 0.25f, false, 1},
        {"more than a duration past: wraps once, then clamps", true, 1.0f, 0.5f, 2.0f, 1.0f, false, 1},
        {"no loop stops at the end", false, 1.0f, 0.5f, 0.75f, 1.0f, false, 0},
        {"negative speed stops at 0", true, -1.0f, 0.25f, 0.5f, 0.0f, false, 1},
        {"double speed", true, 2.0f, 0.0f, 0.25f, 0.5f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each row, so that the loop count starts from 0.
        VAnimInstance instance;
        ASSERT_TRUE(instance.SetAnimation("dance"));
        instance.loop = c.loop;
        instance.speed = c.speed;
        instance.time = c.start;
        // The answer is true while the step stays inside the animation and false once it wrapped
        // or was stopped at an end.
        EXPECT_EQ(instance.Update(c.dt), c.result);
        EXPECT_FLOAT_EQ(instance.time, c.time);
        EXPECT_EQ(instance.loopCount, c.loops);
        // The step is speed times dt before wrapping or clamping. In the row that jumps by 2 s it
        // is 2, although time itself ends at 1.
        EXPECT_FLOAT_EQ(instance.lastStep, c.speed * c.dt);
    }
}

TEST_F(VAnimInstanceTest, UnknownAnimationLeavesAnEmptyInstance)
{
    VAnimInstance instance;
    EXPECT_FALSE(instance.SetAnimation("nothing"));
    // The name asked for is kept even though no data was found for it.
    EXPECT_EQ(instance.animationName, "nothing");
    // Sets a leftover time so that the Update below has something to put back to 0.
    instance.time = 3.0f;
    EXPECT_FALSE(instance.Update(0.1f));
    EXPECT_EQ(instance.time, 0.0f);
    EXPECT_EQ(instance.GetDuration(), 0.0f);
    // With a duration of 0 the instance counts as finished, so code waiting for the end does not
    // wait for ever.
    EXPECT_TRUE(instance.IsFinished());
    EXPECT_EQ(instance.FindPart(num::HashedName("body")), nullptr);
    EXPECT_EQ(instance.PartAtPoint({0.0f, 0.0f}), nullptr);
    instance.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(VAnimInstanceTest, HoldersCountTheirReference)
{
    VAnimData* data = nullptr;
    {
        VAnimInstance first;
        ASSERT_TRUE(first.SetAnimation("dance"));
        data = first.data;
        VAnimInstance second;
        ASSERT_TRUE(second.SetAnimation("DANCE"));
        // Both instances share one data object from the cache; the reference count tells how many
        // hold it.
        EXPECT_EQ(second.data, data);
        EXPECT_EQ(data->refCount, 2);
        // The same name again rebuilds and keeps one reference.
        second.SetAnimation("dance");
        EXPECT_EQ(data->refCount, 2);
        // Moving hands the reference over: the source is left without data and the count stays at
        // 2. If both kept the pointer, the reference would be given back twice.
        VAnimInstance moved(std::move(second));
        EXPECT_EQ(second.data, nullptr);
        EXPECT_EQ(data->refCount, 2);
        // An instance that was moved from can still be used. It holds nothing, so clearing it
        // gives no reference back.
        second.SetAnimation("");
        EXPECT_EQ(data->refCount, 2);
    }
    // The cache still owns the data after the holders are gone, which is why the pointer can be
    // read here. FreeUnused then deletes it.
    EXPECT_EQ(data->refCount, 0);
    cache_.FreeUnused();
    EXPECT_EQ(cache_.GetCachedCount(), 0u);
}

TEST_F(VAnimInstanceTest, HeldAnimationOutlivesItsCache)
{
    auto cache = std::make_unique<bones::VAnimCache>(bones::VAnimCache::NoPack{});
    bones::VAnimFile* file = vanimtest::PackInMemory({VAnimInstDance()});
    ASSERT_NE(file, nullptr);
    cache->AddFile(file);
    // The local cache takes the place of cache_ for the two lookups below, so both references are
    // to data that the local cache owns.
    bones::VAnimCache::Install(cache.get());
    VAnimInstance held;
    ASSERT_TRUE(held.SetAnimation("dance"));
    VAnimInstance second;
    ASSERT_TRUE(second.SetAnimation("dance"));
    // The fixture's cache is installed again before the local one is destroyed; otherwise the
    // installed pointer would dangle.
    bones::VAnimCache::Install(&cache_);
    cache.reset();
    // The data stays with its holders; the last one to let go deletes it.
    EXPECT_FLOAT_EQ(held.GetDuration(), 1.0f);
    EXPECT_TRUE(held.Update(0.25f));
    second.SetAnimation("");
    // Two holders were counted. After the second lets go one is left, so the data has to stay
    // alive for held.
    EXPECT_EQ(held.data->refCount, 1);
    EXPECT_EQ(held.FindPart(num::HashedName("body"))->object->frameCount, 2);
}

TEST_F(VAnimInstanceTest, PartsFollowTheirFrameSortOrder)
{
    VAnimInstance instance;
    ASSERT_TRUE(instance.SetAnimation("dance"));
    // The "short" object has one frame of the two and still becomes a part.
    ASSERT_EQ(instance.parts.size(), 3u);
    // Frame 0: glow 0, body 1, short 5.
    EXPECT_EQ(instance.parts[0]->object->name.GetName(), "_glow");
    EXPECT_EQ(instance.parts[1]->object->name.GetName(), "body");
    EXPECT_EQ(instance.parts[2]->object->name.GetName(), "short");
    // Frame 1: body -1 comes first; "short" has no frame 1 and keeps its sort value.
    instance.Update(0.5f);
    // Update moved time to 0.5, and 0.5 / 0.5 selects frame 1. The parts are sorted again there,
    // without a Render, in the order -1, 0, 5.
    EXPECT_EQ(instance.parts[0]->object->name.GetName(), "body");
    EXPECT_FLOAT_EQ(instance.parts[0]->sort, -1.0f);
    EXPECT_FLOAT_EQ(instance.parts[2]->sort, 5.0f);
    // The list holds pointers to parts, so sorting rearranges the pointers and leaves the parts
    // where they are.
    EXPECT_EQ(instance.FindPart(num::HashedName("BODY")), instance.parts[0].get());
    // The leading underscore of the name makes a part additive.
    EXPECT_TRUE(instance.FindPart(num::HashedName("_glow"))->additive);
    EXPECT_FALSE(instance.FindPart(num::HashedName("body"))->additive);
}

TEST_F(VAnimInstanceTest, RenderDrawsEachVisiblePartInPixels)
{
    VAnimInstance instance;
    ASSERT_TRUE(instance.SetAnimation("dance"));
    instance.flipped = true;  // x as stored
    // (0.5, 0.5) is pixel (500, 250) on this screen, the origin of the coordinates expected below.
    instance.position = {0.5f, 0.5f};
    instance.FindPart(num::HashedName("body"))->colour = 0x80FF0000u;
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);

    // These are pointers into the recording, so they have to be fetched anew after ClearCalls and
    // another Render.
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    // In frame 0 the glow sorts first with 0 and the body second with 1, so the body is draw 1.
    const RecordingGraphics::Call& body = *draws[1];
    ASSERT_EQ(body.vertices.size(), 4u);
    EXPECT_EQ(body.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_FLOAT_EQ(body.vertices[0].x, 500.0f);
    EXPECT_FLOAT_EQ(body.vertices[0].y, 250.0f);
    // The far corner lies 100 by 50 pixels from the origin: 500 + 100 = 600 and 250 + 50 = 300.
    // The vertices reach the graphics in pixels.
    EXPECT_FLOAT_EQ(body.vertices[3].x, 600.0f);
    EXPECT_FLOAT_EQ(body.vertices[3].y, 300.0f);
    EXPECT_FLOAT_EQ(body.vertices[3].u, 0.5f);
    EXPECT_FLOAT_EQ(body.vertices[3].v, 1.0f);
    EXPECT_EQ(body.vertices[0].color, 0x80FF0000u);
    EXPECT_EQ(instance.missingImages, 0);
    EXPECT_TRUE(instance.FindPart(num::HashedName("short"))->drawn);

    // Drawn bounds in screen units, and the part under a point.
    math::Vec2 lo, hi;
    instance.GetDrawnBounds(lo, hi);
    EXPECT_FLOAT_EQ(lo.x, 0.5f);
    // 600 / 1000 and 300 / 500 both give 0.6; the bounds are kept in screen units, like the points
    // used for hits.
    EXPECT_FLOAT_EQ(hi.x, 0.6f);
    EXPECT_FLOAT_EQ(hi.y, 0.6f);
    // This is pixel (550, 295), inside the body. The glow and "short" end 10 and 20 pixels from
    // the origin, so they are not in question.
    EXPECT_EQ(instance.PartAtPoint({0.55f, 0.59f}), instance.FindPart(num::HashedName("body")));
    EXPECT_EQ(instance.PartAtPoint({0.6f, 0.6f}), instance.FindPart(num::HashedName("body")));  // edges count
    EXPECT_EQ(instance.PartAtPoint({0.61f, 0.5f}), nullptr);

    // A hidden part is not drawn but keeps its last bounds, so it can still be hit.
    instance.FindPart(num::HashedName("body"))->visible = false;
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    // The glow and "short" are still drawn, and the body is left out.
    EXPECT_EQ(Draws().size(), 2u);
    EXPECT_FALSE(instance.FindPart(num::HashedName("body"))->drawn);
    EXPECT_EQ(instance.PartAtPoint({0.55f, 0.59f}), instance.FindPart(num::HashedName("body")));
}

TEST_F(VAnimInstanceTest, CameraFlipRotationAndScale)
{
    struct Case {
        const char* what;
        bool flipped;
        float rotation;
        math::Vec2 scale;
        math::Vec2 offset;
        float zoom;
        math::Vec2 corner;  // where the body's (100, 50) pixel corner lands, in pixels
    };
    // The corner is (100, 50) pixels from the position at (500, 250). Mirrored it lands at 500 -
    // 100 = 400. Scaled by (2, 0.5) it is (200, 25) away, at (700, 275). With the camera it is
    // (0.6 - 0.5) * 2 = 0.2 units on both axes, which is (200, 100) pixels.
    const Case cases[] = {
        {"not flipped mirrors x", false, 0.0f, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, {400.0f, 300.0f}},
        {"flipped", true, 0.0f, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, {600.0f, 300.0f}},
        {"scaled", true, 0.0f, {2.0f, 0.5f}, {0.0f, 0.0f}, 1.0f, {700.0f, 275.0f}},
        {"camera offset and zoom", true, 0.0f, {1.0f, 1.0f}, {0.5f, 0.5f}, 2.0f, {200.0f, 100.0f}},
        // A quarter turn keeps pixel proportions: (100, 50) px turns to (-50, 100) px.
        {"rotated 90", true, 90.0f, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, {450.0f, 350.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VAnimInstance instance;
        ASSERT_TRUE(instance.SetAnimation("dance"));
        instance.position = {0.5f, 0.5f};
        instance.flipped = c.flipped;
        instance.scale = c.scale;
        // The angle is in degrees. Turning screen units directly would distort the shape, since
        // one unit is 1000 pixels across but 500 down.
        instance.SetRotation(c.rotation);
        graphics_->ClearCalls();
        instance.Render(c.offset, c.zoom);
        const auto draws = Draws();
        ASSERT_EQ(draws.size(), 3u);
        const Vertex2D& corner = draws[1]->vertices[3];
        // Compared with a tolerance because the rotated row goes through sine and cosine.
        EXPECT_NEAR(corner.x, c.corner.x, 0.1f);
        EXPECT_NEAR(corner.y, c.corner.y, 0.1f);

        // TransformPoint maps the same corner (0.1, 0.1) of screen units.
        math::Vec2 point{0.1f, 0.1f};
        instance.TransformPoint(point);
        // TransformPoint applies the instance's own flip, scale, rotation and position but not the
        // camera. The test adds offset, zoom and screen size itself to reach the same pixel as the
        // drawing.
        EXPECT_NEAR((point.x - c.offset.x) * c.zoom * 1000.0f, c.corner.x, 0.1f);
        EXPECT_NEAR((point.y - c.offset.y) * c.zoom * 500.0f, c.corner.y, 0.1f);
    }
}

TEST_F(VAnimInstanceTest, ContentScaleLeavesTheDrawingAndScalesTheHitUnits)
{
    // Vertices grow by the content scale and the transform takes it out again; the drawn
    // bounds are kept in units divided by it, as the hit points are given.
    bones::SetContentScale({2.0f, 2.0f});
    VAnimInstance instance;
    ASSERT_TRUE(instance.SetAnimation("dance"));
    instance.flipped = true;
    instance.Render({0.0f, 0.0f}, 1.0f);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    // The position was left alone, so the corner lands at its own coordinates (100, 50), the same
    // as with a content scale of 1.
    EXPECT_FLOAT_EQ(draws[1]->vertices[3].x, 100.0f);
    EXPECT_FLOAT_EQ(draws[1]->vertices[3].y, 50.0f);
    math::Vec2 lo, hi;
    instance.GetDrawnBounds(lo, hi);
    // 100 pixels are 0.1 screen units, and dividing by the content scale of 2 leaves 0.05.
    // Vertically 50 / 500 / 2 gives 0.05 as well.
    EXPECT_FLOAT_EQ(hi.x, 0.05f);
    EXPECT_FLOAT_EQ(hi.y, 0.05f);
    // This point stands for pixel (80, 40) once the scale is put back, which lies inside the quad.
    EXPECT_EQ(instance.PartAtPoint({0.04f, 0.04f}), instance.FindPart(num::HashedName("body")));
}

TEST_F(VAnimInstanceTest, InterpolationBlendsUVsOnlyTowardsALaterFrame)
{
    VAnimInstance instance;
    ASSERT_TRUE(instance.SetAnimation("dance"));
    instance.flipped = true;
    instance.interpolate = true;

    // Halfway through frame 0: positions and UVs halfway to frame 1.
    instance.Update(0.25f);
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    const RecordingGraphics::Call* body = Draws()[1];
    // 0.25 s is half of the 0.5 s frame. The x runs from 0 to 100 and stands at 50, and the u runs
    // from 0 to 0.5 and stands at 0.25.
    EXPECT_FLOAT_EQ(body->vertices[0].x, 50.0f);
    EXPECT_FLOAT_EQ(body->vertices[0].u, 0.25f);

    // Halfway through the last frame with looping: positions blend back towards frame 0, UVs stay.
    instance.Update(0.5f);
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    body = Draws()[0];  // frame 1 sorts the body first
    // Time is now 0.75, halfway through frame 1. The x goes from 100 back towards 0 and is 50
    // again.
    EXPECT_FLOAT_EQ(body->vertices[0].x, 50.0f);
    // Blending back towards frame 0 would give 0.25. A texture that scrolls on would seem to run
    // backwards at the loop, so the u keeps the value of frame 1.
    EXPECT_FLOAT_EQ(body->vertices[0].u, 0.5f);

    // Without looping the last frame stays put.
    instance.loop = false;
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    body = Draws()[0];
    // Time has not moved since the last drawing. Switching loop off takes away the frame to blend
    // towards, so x is the plain 100 of frame 1.
    EXPECT_FLOAT_EQ(body->vertices[0].x, 100.0f);
}

TEST_F(VAnimInstanceTest, EndOfANonLoopingAnimationDrawsTheLastFrame)
{
    VAnimInstance instance;
    ASSERT_TRUE(instance.SetAnimation("dance"));
    instance.flipped = true;
    instance.loop = false;
    EXPECT_FALSE(instance.Update(5.0f));
    EXPECT_FLOAT_EQ(instance.time, 1.0f);
    EXPECT_TRUE(instance.IsFinished());
    // Time 1 divided by 0.5 would be frame 2, which does not exist, so the index is held at the
    // last frame.
    EXPECT_EQ(instance.GetFrameIndex(), 1);
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    // The body at its frame 1 place; "short" (one frame) at its only frame.
    bool sawBody = false;
    for (const RecordingGraphics::Call* call : draws) {
        // The body is found by its four vertices, as the other two parts have three. This way the
        // check does not depend on the sort order.
        if (call->vertices.size() == 4u) {
            sawBody = true;
            EXPECT_FLOAT_EQ(call->vertices[0].x, 100.0f);
        }
    }
    EXPECT_TRUE(sawBody);
    EXPECT_TRUE(instance.FindPart(num::HashedName("short"))->drawn);
}

TEST_F(VAnimInstanceTest, TexturesSuffixesOverridesAndMissingImages)
{
    // These look like natural names for a suffix placed before the extension. They exist so that a
    // lookup of that kind would succeed and the count of missing images below would come out
    // different.
    graphics_->Add("body_red.png", 64, 64);
    graphics_->Add("glow_blue.png", 64, 64);
    graphics_->Add("star.png", 64, 64);
    VAnimInstance instance;
    ASSERT_TRUE(instance.SetAnimation("dance"));
    // Frame textures end in ".png": the suffix goes after it, so these names are missing.
    instance.textureSuffix = "_red";
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    // The names asked for are of the form "body.png_red". None of the three exists, so nothing is
    // drawn.
    EXPECT_EQ(instance.missingImages, 3);
    EXPECT_TRUE(Draws().empty());
    // A failed name is not asked for again on the next frame.
    const size_t loads = graphics_->loads.size();
    instance.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(graphics_->loads.size(), loads);

    // A part's own suffix replaces the instance's, for that part only; an override wins.
    instance.textureSuffix.clear();
    instance.FindPart(num::HashedName("short"))->textureSuffix = "_none";
    // The override replaces the frame's texture name, here with an image that exists.
    instance.FindPart(num::HashedName("body"))->imageOverride = "star.png";
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    // Only "short" fails, as "short.png_none" does not exist. The body and the glow are drawn.
    EXPECT_EQ(instance.missingImages, 1);
    EXPECT_EQ(Draws().size(), 2u);
    EXPECT_EQ(instance.FindPart(num::HashedName("body"))->currentImage.GetName(), "star.png");
    EXPECT_EQ(instance.FindPart(num::HashedName("_glow"))->currentImage.GetName(), "glow.png");
    // The current image records the name that was asked for, even when it could not be loaded.
    EXPECT_EQ(instance.FindPart(num::HashedName("short"))->currentImage.GetName(), "short.png_none");
}

// Whether each draw of the recording ran with additive blending on, in draw order.
std::vector<bool> VAnimInstAdditiveDraws(const RecordingGraphics& graphics)
{
    // Walks the calls in order and carries the blend state along, because a mode set once stays in
    // force for the draws after it. A recording without a blend call counts as not additive.
    std::vector<bool> out;
    bool additive = false;
    for (const RecordingGraphics::Call& call : graphics.GetCalls()) {
        if (call.name == "SetRenderMode" && call.ints.size() >= 2 && call.ints[0] == gfx::RM_DESTBLEND) {
            // With ONE as the destination factor the picture underneath stays at full strength and
            // the new colour is added to it. Another factor ends additive drawing.
            additive = call.ints[1] == gfx::BLEND_ONE;
        }
        if (call.name == "DrawIndexVertex2D") out.push_back(additive);
    }
    return out;
}

TEST_F(VAnimInstanceTest, AdditivePartsSwitchBlendingAroundTheirDraw)
{
    VAnimInstance instance;
    ASSERT_TRUE(instance.SetAnimation("dance"));
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    // Order: "_glow" (additive by its name), body, short.
    EXPECT_EQ(VAnimInstAdditiveDraws(*graphics_), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(graphics_->CountCalls("SetTextureWrap"), 3u);
    const RecordingGraphics::Call* wrap = graphics_->FindLast("SetTextureWrap");
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->ints, (std::vector<int64_t>{0, 1, 1}));

    // The flag on the instance makes its parts additive whatever their names are.
    instance.additive = true;
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(VAnimInstAdditiveDraws(*graphics_), (std::vector<bool>{true, true, true}));
}

TEST_F(VAnimInstanceTest, BoundsUniteTheObjects)
{
    VAnimInstance instance;
    math::Vec2 lo, hi;
    instance.GetBounds(lo, hi);
    // GetBounds leaves its arguments alone when there is nothing to unite, so a caller has to give
    // them a sensible start value.
    EXPECT_EQ(hi.x, 1.0f);  // without parts the bounds stay as they were
    ASSERT_TRUE(instance.SetAnimation("dance"));
    instance.GetBounds(lo, hi);
    EXPECT_FLOAT_EQ(lo.x, 0.0f);
    EXPECT_FLOAT_EQ(lo.y, 0.0f);
    // The bounds cover the frames together, not just the current one. Frame 0 ends at 100 pixels,
    // but frame 1 reaches 200, which is 200 / 1000 = 0.2.
    EXPECT_FLOAT_EQ(hi.x, 0.2f);
    EXPECT_FLOAT_EQ(hi.y, 0.1f);
    gfx::SetScreenSize(2000, 1000);
    instance.GetBounds(lo, hi);
    // The same 200 pixels on a screen of 2000 are 0.1. The conversion uses the screen size at the
    // time of the call, so the animation need not be set again.
    EXPECT_FLOAT_EQ(hi.x, 0.1f);
}

TEST_F(VAnimInstanceTest, AttachNodesAreFoundByNameAndNeverDrawn)
{
    VAnimInstance instance;
    ASSERT_TRUE(instance.SetAnimation("dance"));
    EXPECT_TRUE(instance.attachNodes.empty());
    ASSERT_TRUE(instance.SetAnimation("wave"));
    // The pointer leads into the instance's own list and is used again after Render. It would not
    // survive a new SetAnimation or a move of the instance.
    const VAnimInstance::AttachNode* hand = instance.FindAttachNode(num::HashedName("HAND"));
    ASSERT_NE(hand, nullptr);
    // A node has no place until the first Render computes one, so placed has to be tested before
    // position is used.
    EXPECT_FALSE(hand->placed);
    // The body has geometry but not the type, "mark" has the type but no geometry, and "foot" is
    // not in the animation.
    EXPECT_EQ(instance.FindAttachNode(num::HashedName("body")), nullptr);
    EXPECT_EQ(instance.FindAttachNode(num::HashedName("mark")), nullptr);
    EXPECT_EQ(instance.FindAttachNode(num::HashedName("foot")), nullptr);
    EXPECT_EQ(instance.parts.size(), 3u);  // nodes stay parts

    // The node lies above the body but widens neither the bounds nor the drawing.
    math::Vec2 lo, hi;
    instance.GetBounds(lo, hi);
    // The hand reaches up to -110 pixels, which would make this -110 / 500 = -0.22 if nodes
    // counted.
    EXPECT_FLOAT_EQ(lo.y, 0.0f);
    graphics_->ClearCalls();
    instance.Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(Draws().size(), 1u);
    // The hand's texture name is empty. As a node it is not drawn, so it does not count as a
    // missing image either.
    EXPECT_EQ(instance.missingImages, 0);
    EXPECT_FALSE(instance.FindPart(num::HashedName("hand"))->drawn);
    EXPECT_TRUE(hand->placed);

    // The node moves with the instance; a new animation forgets the place.
    VAnimInstance moved(std::move(instance));
    ASSERT_NE(moved.FindAttachNode(num::HashedName("hand")), nullptr);
    EXPECT_TRUE(moved.FindAttachNode(num::HashedName("hand"))->placed);
    ASSERT_TRUE(moved.SetAnimation("wave"));
    // Setting the same animation again rebuilds the nodes, and the old place is gone until the
    // next Render.
    EXPECT_FALSE(moved.FindAttachNode(num::HashedName("hand"))->placed);
}

TEST_F(VAnimInstanceTest, AttachNodePlacedWhereItsObjectWouldBeDrawn)
{
    struct Case {
        const char* what;
        bool flipped;
        math::Vec2 scale;
        math::Vec2 offset;
        float zoom;
        bool interpolate;
        float time;
        math::Vec2 position;  // in the instance's space, placed at (0.5, 0.5)
    };
    // The hand's centre (200, -100) pixels is (0.2, -0.2) in screen units, so from (0.5, 0.5) it
    // lands at (0.7, 0.3). Scaled by (2, 0.5) it is (0.4, -0.1) away, at (0.9, 0.4). Frame 1 has
    // it at 300 pixels, which gives 0.8, and halfway between the frames it is at 250, which gives
    // 0.75.
    const Case cases[] = {
        {"flipped keeps x", true, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, false, 0.0f, {0.7f, 0.3f}},
        {"not flipped mirrors x", false, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, false, 0.0f, {0.3f, 0.3f}},
        {"scaled", true, {2.0f, 0.5f}, {0.0f, 0.0f}, 1.0f, false, 0.0f, {0.9f, 0.4f}},
        {"the camera does not move it", true, {1.0f, 1.0f}, {0.5f, 0.5f}, 2.0f, false, 0.0f, {0.7f, 0.3f}},
        {"second frame", true, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, false, 0.75f, {0.8f, 0.3f}},
        {"interpolated halfway", true, {1.0f, 1.0f}, {0.0f, 0.0f}, 1.0f, true, 0.25f, {0.75f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VAnimInstance instance;
        ASSERT_TRUE(instance.SetAnimation("wave"));
        instance.position = {0.5f, 0.5f};
        instance.flipped = c.flipped;
        instance.scale = c.scale;
        instance.interpolate = c.interpolate;
        // Update chooses the frame and Render places the node, so they have to run in this order.
        // The step also serves as the time, because a new instance starts at 0.
        instance.Update(c.time);
        // The camera row expects the same place as the first row: the node stays in the instance's
        // own space, so something attached to it can be given the camera once, when it is drawn.
        instance.Render(c.offset, c.zoom);
        const VAnimInstance::AttachNode* hand = instance.FindAttachNode(num::HashedName("hand"));
        ASSERT_NE(hand, nullptr);
        EXPECT_TRUE(hand->placed);
        EXPECT_NEAR(hand->position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(hand->position.y, c.position.y, 1e-5f);
    }
}

TEST(VAnimColorTest, AlphaByteAsAFraction)
{
    // Alpha is the top byte of the colour and is divided by 255, so 0xFF gives exactly 1. 0x80
    // gives 128 / 255, about 0.502 and not quite a half, whatever the lower three bytes hold.
    EXPECT_FLOAT_EQ(bones::ColorToAlpha(0xFF123456u), 1.0f);
    EXPECT_FLOAT_EQ(bones::ColorToAlpha(0x00FFFFFFu), 0.0f);
    EXPECT_FLOAT_EQ(bones::ColorToAlpha(0x80000000u), 128.0f / 255.0f);
}

} // namespace
