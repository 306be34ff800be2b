// Video visuals: the sprite adapter's mirroring, its size from the image, and visual types
// that are not there.
#include <gtest/gtest.h>

#include <string>

#include "cutscene/video.h"
#include "cutscene/video_cache.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "cutscene_fixture.h"
#include "graphics/fake_video_clip.h"
#include "graphics/theora_stream.h"
#include "scene/part2d/part2d.h"

namespace {

using cutscene::Video;

// The base fixture supplies graphics_, data_ and log_. graphics_ records draw calls instead of
// painting, so these tests judge a visual by its vertices and by the names it asked for.
class VideoVisTest : public cutscenetest::CutsceneTest {
protected:
    // The script has to be on disk before the cache is asked for it by its bare name. Since the
    // name is what identifies a video, a test that loads several scripts gives each its own.
    Video* Load(const std::string& text, const std::string& name = "vis")
    {
        data_.Write("cutscenes/" + name + ".lua", text);
        return cutscene::VideoCache::Instance().GetVideo(name);
    }
    // Whether the last sprite drawn had its u running right to left.
    bool LastDrawFlipped() const
    {
        const RecordingGraphics::Call* draw = graphics_->FindLast("DrawVertex2D");
        EXPECT_NE(draw, nullptr);
        // EXPECT_NE does not stop the function, so this return keeps a missing draw from being
        // dereferenced. With fewer than two vertices there is no left and right to compare.
        if (draw == nullptr || draw->vertices.size() < 2) return false;
        // Finds the outermost vertices by x and compares their u. Only the extremes matter, so a
        // slightly rotated quad works too: u of 1 at the leftmost corner and 0 at the rightmost
        // means flipped.
        float leftU = 0.0f, rightU = 0.0f, leftX = 1e9f, rightX = -1e9f;
        for (const Vertex2D& v : draw->vertices) {
            if (v.x < leftX) leftX = v.x, leftU = v.u;
            if (v.x > rightX) rightX = v.x, rightU = v.u;
        }
        return leftU > rightU;
    }
};

TEST_F(VideoVisTest, AFlippedSpriteInAMirroredVideoDrawsUnflipped)
{
    graphics_->Add("pic.png", 64, 32);
    // The key's flip and the video's mirroring combine as an exclusive or: either one alone flips
    // the picture, and both together cancel out.
    const struct {
        bool flippedKey;
        bool mirrored;
        bool drawnFlipped;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const auto& c : cases) {
        // The pointer difference is the index of the case, so the scripts are named vis0 to vis3
        // and no case gets the video of an earlier one.
        Video* video = Load(std::string(R"(VideoObjects = { { Type = "sprite", Vis = "sprite", VisImage = "pic.png",
            Timeline = { { Frame = 0, Pos = { 0.5, 0.5 }, Rotation = 10, Image = "pic.png", IsFlipped = )") +
                            (c.flippedKey ? "1" : "0") + " } } } }",
                             "vis" + std::to_string(&c - cases));
        ASSERT_NE(video, nullptr);
        video->SetMirrored(c.mirrored);
        // A tick of zero length is enough to apply the key at frame 0, which makes the object
        // visible before it is rendered.
        video->Tick(0.0f, false);
        ASSERT_TRUE(video->GetObjects()[0]->visible);
        // Drops the calls made so far, so that the last draw found below can only come from this
        // render.
        graphics_->ClearCalls();
        video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        EXPECT_EQ(LastDrawFlipped(), c.drawnFlipped) << c.flippedKey << " " << c.mirrored;
        const auto* sprite = dynamic_cast<cutscene::VideoVisSprite*>(video->GetObjects()[0]->GetVisual());
        ASSERT_NE(sprite, nullptr);
        // The swap is undone after drawing.
        EXPECT_LT(sprite->GetSprite().uv1.x, sprite->GetSprite().uv2.x);
        cutscene::VideoCache::Instance().ReleaseVideo(video);
    }
}

TEST_F(VideoVisTest, AKeysImageResizesItsOwner)
{
    graphics_->Add("small.png", 64, 32);
    graphics_->Add("big.png", 128, 128);
    Video* video = Load(R"(VideoObjects = { { Type = "sprite", Vis = "sprite", VisImage = "small.png", Timeline = {
        { Frame = 0, Image = "small.png" }, { Frame = 2, Image = "big.png" }, { Frame = 4, Image = "big.png" } } } })");
    ASSERT_NE(video, nullptr);
    cutscene::VidObjBase* object = video->GetObjects()[0];
    video->Tick(0.0f, false);
    // Sizes are fractions of a 1366 x 768 screen, so the 64 x 32 picture becomes about 0.047 x
    // 0.042.
    EXPECT_NEAR(object->size.x, 64.0f / 1366.0f, 1e-6f);
    EXPECT_NEAR(object->size.y, 32.0f / 768.0f, 1e-6f);
    // Two and a half frames lie between the keys at 2 and 4, which both name big.png, so the width
    // is now 128 / 1366, about 0.094.
    video->Tick(cutscene::kCutsceneFrameLength * 2.5f, false);
    EXPECT_NEAR(object->size.x, 128.0f / 1366.0f, 1e-6f);
    EXPECT_EQ(object->GetVisual()->GetImageName(), "big.png");
}

TEST_F(VideoVisTest, UnknownVisualsAndImagesOutsideTheDataAreRefused)
{
    Video* video = Load(R"(VideoObjects = { { Type = "sprite", Vis = "hologram", Size = { 0.2, 0.2 },
            Timeline = { { Frame = 0, Pos = { 0.5, 0.5 } }, { Frame = 2, TriggerSound = "x" } } },
        { Type = "sprite", Vis = "sprite", VisImage = "../secret.png" } })");
    // A visual that cannot be made costs only that visual: the video still loads, and its object
    // stays in the list with a null visual.
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(log_.Contains("unable to create visual object hologram"));
    EXPECT_TRUE(log_.Contains("outside the data folder: ../secret.png"));
    EXPECT_EQ(video->GetObjects()[0]->GetVisual(), nullptr);
    // Without a visual the object hit-tests with its rectangle.
    video->Tick(0.0f, false);
    const cutscene::VidObjBase* first = video->GetObjects()[0];
    // A size of 0.2 centred on 0.5 spans 0.4 to 0.6, so 0.55 is a hit and the 0.65 tried next is a
    // miss.
    EXPECT_TRUE(first->HitTest(math::Vec2(0.55f, 0.55f)))
        << first->position.x << "," << first->position.y << " " << first->size.x << " " << first->scale.x;
    EXPECT_FALSE(video->GetObjects()[0]->HitTest(math::Vec2(0.65f, 0.5f)));
    // The refusal has to come before the device is asked, so no load call may carry a path with
    // two dots.
    for (const auto* call : graphics_->FindAll("LoadImageFromFile")) EXPECT_EQ(call->text.find(".."), std::string::npos);
}

} // namespace

namespace {

// The particle system a "partsys" object owns comes from the particle cache and goes back to it.
class VideoVisP2DCache : public part2d::Part2DCache {
public:
    part2d::Part2D* Acquire(const std::string& name, uint32_t, bool) override
    {
        // Recorded before the answer is chosen, so names that get null are listed too.
        asked.push_back(name);
        return name == "sparkles" ? new part2d::Part2D : nullptr;
    }
    void Release(part2d::Part2D* system) override
    {
        ++released;
        // Acquire hands out a new object, so whoever holds it must give it back here exactly once.
        delete system;
    }
    std::vector<std::string> asked;
    int released = 0;
};

TEST_F(VideoVisTest, ParticleSystemsComeFromTheCacheAndGoBack)
{
    VideoVisP2DCache cache;
    // Installed before the load because the visual asks for its system while the video is being
    // built, before the first tick.
    part2d::Part2DCache::Install(&cache);
    {
        Video* video = Load(R"(VideoObjects = { { Type = "partsys", Vis = "p2d", VisImage = "sparkles", Size = { 0.2, 0.2 },
            Timeline = { { Frame = 0, Pos = { 0.5, 0.5 }, Image = "sparkles" }, { Frame = 3, Image = "none" } } } })", "sparkle");
        ASSERT_NE(video, nullptr);
        const auto* visual = dynamic_cast<cutscene::VideoVisP2D*>(video->GetObjects()[0]->GetVisual());
        ASSERT_NE(visual, nullptr);
        EXPECT_NE(visual->GetSystem(), nullptr);
        video->Tick(0.0f, false);
        EXPECT_TRUE(video->GetObjects()[0]->HitTest(math::Vec2(0.59f, 0.5f)));
        video->Tick(0.15f, false);
        EXPECT_EQ(visual->GetSystem(), nullptr);
        // VisImage and the first key both name sparkles, yet it is asked for once. The word none
        // goes to the cache like any other name, gets null, and the old system is released.
        EXPECT_EQ(cache.asked, (std::vector<std::string>{"sparkles", "none"}));
        EXPECT_EQ(cache.released, 1);
        // Emptied while the local cache is still installed and alive.
        cutscene::VFXEntryCache::ClearAll();
    }
    // The cache is a local variable, so the global pointer to it must be gone before the test
    // returns.
    part2d::Part2DCache::Install(nullptr);
}

} // namespace

namespace {

// A stream that always has a frame: 320 x 120 pixels, alpha beside the colour.
class VisTestStream : public TheoraStream {
public:
    explicit VisTestStream(const std::string& name)
    {
        SetName(name);
        clip.width = 320;
        clip.height = 120;
        // The base class gets a pointer to a member of this object, not a clip of its own.
        SetClip(&clip);
        width_ = 320;
        height_ = 120;
        SetAlphaBeside(true);
    }
    // Members are destroyed before the base class destructor runs, so the pointer to clip is
    // withdrawn here. Otherwise the base would be left with a pointer to a dead object.
    ~VisTestStream() override { SetClip(nullptr); }
    bool CreateTexture() override { return true; }
    bool SynchTexture() override { return true; }
    void ReleaseTexture() override {}
    bool IsFrameReady() const override { return true; }
    FakeVideoClip clip;
};

class VisStreamGraphics : public SpriteTestGraphics {
public:
    TheoraStream* CreateTheoraImage(const std::string& fileName) override
    {
        made.push_back(fileName);
        return new VisTestStream(fileName);
    }
    std::vector<std::string> made;
};

class VideoVisStreamTest : public VideoVisTest {
protected:
    void SetUp() override
    {
        // The base set-up creates its own device, which is then replaced. Both raw pointers are
        // taken before the move empties the unique_ptr, and graphics_ is redirected so that
        // inherited helpers read the new device.
        VideoVisTest::SetUp();
        Graphics::Destroy();
        auto graphics = std::make_unique<VisStreamGraphics>();
        streams_ = graphics.get();
        graphics_ = graphics.get();
        Graphics::Create(std::move(graphics));
    }
    VisStreamGraphics* streams_ = nullptr;
};

TEST_F(VideoVisStreamTest, TheSameStreamNameKeepsItAndARefreshMakesItAgain)
{
    Video* video = Load(R"(VideoObjects = { { Type = "ogv", Vis = "ogv", VisImage = "video/intro.ogv", Timeline = {
        { Frame = 0, Image = "video/intro.ogv", Pos = { 0.5, 0.5 } }, { Frame = 2, Image = "video/intro.ogv" } } } })", "stream");
    ASSERT_NE(video, nullptr);
    cutscene::VidObjBase* object = video->GetObjects()[0];
    auto* visual = dynamic_cast<cutscene::VideoVisStream*>(object->GetVisual());
    ASSERT_NE(visual, nullptr);
    TheoraStream* stream = visual->GetStream();
    ASSERT_NE(stream, nullptr);
    // Half the width: the other half carries the alpha.
    EXPECT_NEAR(object->size.x, 160.0f / 1366.0f, 1e-6f);
    EXPECT_NEAR(object->size.y, 120.0f / 768.0f, 1e-6f);
    video->Tick(0.0f, false);
    video->Tick(0.1f, false);
    // Both keys name the stream already held, so it is neither replaced nor created a second time.
    EXPECT_EQ(visual->GetStream(), stream);
    EXPECT_EQ(streams_->made.size(), 1u);
    graphics_->ClearCalls();
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 1u);

    video->ReleaseResources();
    EXPECT_EQ(visual->GetStream(), nullptr);
    video->SetTime(0.0f);
    EXPECT_NE(visual->GetStream(), nullptr);
    // Counting creations is the sure check here, because a new stream may be allocated at the old
    // one's address.
    EXPECT_EQ(streams_->made.size(), 2u);
}

} // namespace
