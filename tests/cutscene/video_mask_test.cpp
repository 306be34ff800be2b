// Video masks and screen regions: the target's power-of-two size, what is drawn into it and
// when, the one quad in place of the first mask object, and the regions measured over frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cutscene/video.h"
#include "cutscene/video_cache.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "cutscene_fixture.h"
#include "graphics/image_cache.h"

namespace {

using cutscene::Video;

// Loads videos from Lua text and reads the recorded graphics calls to see how masking is carried
// out. Tick draws the masks and maskable objects into a render target; Render then puts that
// target on screen as one quad and draws the objects kept out of it. The cases therefore tick
// before they render, and clear the recorded calls in between to count one stage alone. The last
// two cases turn to GetBounds, which measures the frame and mask regions.
class VideoMaskTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        CutsceneTest::SetUp();
        // Without render targets no mask target is made, so this comes before any video is loaded.
        graphics_->EnableRenderTargets();
        graphics_->Add("oval.png", 64, 64);
        graphics_->Add("pic.png", 64, 64);
    }
    // A test that loads two texts gives them different names, as the second file would otherwise
    // replace the first.
    Video* Load(const std::string& text, const std::string& name = "mask")
    {
        data_.Write("cutscenes/" + name + ".lua", text);
        return cutscene::VideoCache::Instance().GetVideo(name);
    }
    // Lists the channel masks in the order they were set, which also shows the order of drawing.
    // The bits are red 1, green 2, blue 4 and alpha 8, so 8 is alpha alone and 7 is colour without
    // alpha.
    std::vector<int64_t> ColourWrites() const
    {
        std::vector<int64_t> writes;
        for (const auto* call : graphics_->FindAll("SetRenderMode")) {
            if (call->ints.size() == 2 && call->ints[0] == gfx::RM_COLORWRITE) writes.push_back(call->ints[1]);
        }
        return writes;
    }
};

// A mask, a maskable picture, a second mask and a picture kept out of the mask.
const char* const kMasked = R"(VideoSettings = { TotalMin = { 0, 0 }, TotalMax = { 1, 1 },
        MaskMin = { 0.25, 0.25 }, MaskMax = { 0.75, 0.5 }, AbsoluteRes = 1 }
    VideoObjects = {
        { Type = "sprite", ID = 0, Vis = "sprite", VisImage = "oval.png", Mask = 1, Timeline = { { Frame = 0, Image = "oval.png", Pos = { 0.5, 0.4 } }, { Frame = 60, Image = "oval.png" } } },
        { Type = "sprite", ID = 1, Vis = "sprite", VisImage = "pic.png", Timeline = { { Frame = 0, Image = "pic.png" } } },
        { Type = "sprite", ID = 2, Vis = "sprite", VisImage = "oval.png", Mask = 1, Timeline = { { Frame = 0, Image = "oval.png" } } },
        { Type = "sprite", ID = 3, Vis = "sprite", VisImage = "pic.png", CanMask = 0, Timeline = { { Frame = 0, Image = "pic.png" } } },
    })";

TEST_F(VideoMaskTest, TheTargetIsAPowerOfTwoAboveTheMaskRegion)
{
    Video* video = Load(kMasked);
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    ASSERT_TRUE(video->IsMaskNeeded());
    ImageCache* target = video->GetMaskTarget();
    ASSERT_NE(target, nullptr);
    // 683 x 192 pixels of a 1366 x 768 screen.
    EXPECT_EQ(target->GetWidth(), 1024u);
    EXPECT_EQ(target->GetHeight(), 256u);
    // The extent is the part of the target in use: 683 of 1024 across and 192 of 256 down, which
    // is 0.75.
    EXPECT_NEAR(video->GetMaskExtent().x, 683.0f / 1024.0f, 1.0f / 1366.0f);
    EXPECT_NEAR(video->GetMaskExtent().y, 0.75f, 1.0f / 768.0f);
}

TEST_F(VideoMaskTest, MasksWriteAlphaMaskablesColourAndOneQuadStandsForTheFirstMask)
{
    Video* video = Load(kMasked);
    ASSERT_NE(video, nullptr);
    // Cleared before the tick, because that is when the target is filled.
    graphics_->ClearCalls();
    video->Tick(0.0f, false);
    // Mask, maskable, mask; the picture kept out is not drawn into the target.
    EXPECT_EQ(ColourWrites(), (std::vector<int64_t>{8, 7, 8, 255}));
    // Both masks and the picture share one cleared target; it is not cleared between them.
    EXPECT_EQ(graphics_->CountCalls("ImageCache::Clear"), 1u);
    graphics_->ClearCalls();
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    const auto draws = graphics_->FindAll("DrawVertex2D");
    // The target's quad and the picture kept out of the mask.
    ASSERT_EQ(draws.size(), 2u);
    const RecordingGraphics::Call& quad = *draws[0];
    ASSERT_FALSE(quad.vertices.empty());
    float minX = 1e9f, maxU = 0.0f;
    for (const Vertex2D& v : quad.vertices) {
        minX = std::min(minX, v.x);
        maxU = std::max(maxU, v.u);
        EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
    // The quad's texture coordinates stop at the used part, so the unused margin of the target is
    // not stretched onto the screen.
    EXPECT_NEAR(maxU, video->GetMaskExtent().x, 1e-4f);
}

TEST_F(VideoMaskTest, ALaterMaskKeptOutOfTheMaskDrawsItself)
{
    // The second mask object with CanMask off: drawn after the target's quad, not into it alone.
    Video* video = Load(std::string(kMasked) + " VideoObjects[3].CanMask = 0", "later");
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    ASSERT_NE(video->GetMaskTarget(), nullptr);
    graphics_->ClearCalls();
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    // The target's quad, the second mask and the picture kept out of the mask.
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 3u);
}

TEST_F(VideoMaskTest, TheTargetIsRedrawnOnlyWhenTheFrameChanges)
{
    Video* video = Load(kMasked);
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    // Frames are rounded up: 0.01 s is already frame 1, 0.02 s is still frame 1, and 0.05 s, one
    // and a half frames, is frame 2.
    video->Tick(0.01f, false);
    EXPECT_EQ(video->GetCurrentFrame(), 1);
    graphics_->ClearCalls();
    video->Tick(0.01f, false);
    // The target is cleared once for each redraw, so this count stands for the number of redraws.
    EXPECT_EQ(graphics_->CountCalls("ImageCache::Clear"), 0u);
    video->Tick(0.03f, false);
    EXPECT_EQ(video->GetCurrentFrame(), 2);
    EXPECT_EQ(graphics_->CountCalls("ImageCache::Clear"), 1u);
    // No time passes here; the true argument alone causes the redraw.
    video->Tick(0.0f, true);
    EXPECT_EQ(graphics_->CountCalls("ImageCache::Clear"), 2u);
}

TEST_F(VideoMaskTest, WithoutMaskingMasksDrawAsObjectsOrNotAtAll)
{
    Video* disabled = Load(std::string(kMasked) + " VideoSettings.DisableMask = 1", "disabled");
    ASSERT_NE(disabled, nullptr);
    disabled->Tick(0.0f, false);
    EXPECT_EQ(disabled->GetMaskTarget(), nullptr);
    graphics_->ClearCalls();
    disabled->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    // With masking disabled by the video's settings, all four objects draw themselves, the two
    // masks included.
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 4u);

    graphics_->GetFlags().renderTargetsDisabled = true;
    Video* plain = Load(kMasked, "plain");
    ASSERT_NE(plain, nullptr);
    plain->Tick(0.0f, false);
    EXPECT_EQ(plain->GetMaskTarget(), nullptr);
    graphics_->ClearCalls();
    plain->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    // When the graphics flags rule out targets instead, the masks are left out and only the two
    // pictures are drawn.
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 2u);
}

TEST_F(VideoMaskTest, BoundsOfNothingAreTheScreenAndTheTimeReturnsToItsFrame)
{
    // The object names no visual or image, so nothing is there to measure and the regions fall
    // back to the whole screen.
    Video* video = Load(R"(VideoObjects = { { Type = "sprite", Timeline = { { Frame = 0 }, { Frame = 60 } } } })");
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    video->SetTime(1.01f);
    math::Vec2 min, max, maskMin, maskMax;
    video->GetBounds(min, max, maskMin, maskMax);
    EXPECT_FLOAT_EQ(min.x, 0.0f);
    EXPECT_FLOAT_EQ(max.y, 1.0f);
    EXPECT_FLOAT_EQ(maskMax.x, 1.0f);
    // 1.01 s is 30.3 frames, rounded up to 31, so the time afterwards is that frame's start and
    // not the 1.01 that was set.
    EXPECT_NEAR(video->GetTime(), 31 * cutscene::kCutsceneFrameLength, 1e-6f);
}

TEST_F(VideoMaskTest, BoundsCoverWhereTheObjectsGo)
{
    Video* video = Load(kMasked);
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    math::Vec2 min, max, maskMin, maskMax;
    video->GetBounds(min, max, maskMin, maskMax);
    // Across the screen, the frame region has to enclose the mask region.
    EXPECT_LE(min.x, maskMin.x);
    EXPECT_GE(max.x, maskMax.x);
    // A width below 1 shows that the mask region was measured and is not the whole-screen
    // fallback; the next check rules out an empty one.
    EXPECT_LT(maskMax.x - maskMin.x, 1.0f);
    EXPECT_GT(maskMax.x, maskMin.x);
}

} // namespace
