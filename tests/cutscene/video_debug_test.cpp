// What a video shows in a developer's debug view: the frame counter, the frame and mask regions,
// each object's rectangle and path, mask visuals in red, and the editor's centre cross and
// half-size preview.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cutscene/video.h"
#include "cutscene/video_cache.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "cutscene_fixture.h"
#include "graphics/debug_draw.h"
#include "scene/bones/biped_instance.h"
#include "text/font_manager.h"

namespace {

using cutscene::Video;
using cutscene::VidObjBase;

// One queued debug line as drawn, in pixels.
struct Segment {
    float x0, y0, x1, y1;
    // Alpha, red, green and blue from the top byte down, taken from the first of the line's two
    // vertices.
    uint32_t colour;
};

// Loads videos from Lua text and turns the debug lines and boxes they queue into segments that can
// be compared. The queue belongs to a single dd::Manager shared by all tests, so it is emptied
// before and after each one.
class VideoDebugTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        CutsceneTest::SetUp();
        graphics_->Add("pic.png", 64, 64);
        // Takes away whatever was queued earlier. It draws through graphics_, so it comes after
        // the base is set up.
        Flush();
    }
    void TearDown() override
    {
        // Runs while the base fixture still stands, because flushing draws through graphics_.
        Flush();
        CutsceneTest::TearDown();
    }

    // The name serves both as the file written and as the one asked of the cache, so the file has
    // to be written first. Cases that load several texts pass a different name for each.
    Video* Load(const std::string& text, const std::string& name = "debug")
    {
        data_.Write("cutscenes/" + name + ".lua", text);
        return cutscene::VideoCache::Instance().GetVideo(name);
    }
    // Draws what is queued and answers it as line segments, lines before boxes.
    std::vector<Segment> Flush()
    {
        // Forgets earlier drawing, so only the calls made by the debug manager are picked up
        // below. Its line and box counts must be read before Flush.
        graphics_->ClearCalls();
        dd::Manager::GetInstance().InitRenderData();
        std::vector<Segment> out;
        for (const auto* draw : graphics_->FindAll("DrawVertex2D")) {
            // The last integer recorded with a draw is its primitive type. Draws with no integers
            // are dropped first, because back() on an empty vector is undefined.
            if (draw->ints.empty() || draw->ints.back() != gfx::PRIM_LINELIST) continue;
            // In a line list each pair of vertices is one line. Testing i + 1 also copes with an
            // empty list, where size() - 1 would wrap round.
            for (size_t i = 0; i + 1 < draw->vertices.size(); i += 2) {
                const Vertex2D& a = draw->vertices[i];
                const Vertex2D& b = draw->vertices[i + 1];
                out.push_back({a.x, a.y, b.x, b.y, a.color});
            }
        }
        return out;
    }
    // Matches the whole 32-bit value, so a line of the same hue with another alpha is not counted.
    static size_t CountColour(const std::vector<Segment>& segments, uint32_t colour)
    {
        size_t n = 0;
        for (const Segment& s : segments) n += s.colour == colour ? 1 : 0;
        return n;
    }
};

// A sprite gliding from red at (0.2, 0.5) to blue at (0.8, 0.5) over a second.
const char* const kGlide = R"(VideoSettings = { AbsoluteRes = 1 }
    VideoObjects = { { Type = "sprite", Vis = "sprite", VisImage = "pic.png", Timeline = {
        { Frame = 0, Pos = { 0.2, 0.5 }, Color = { 1, 0, 0, 1 }, Image = "pic.png" },
        { Frame = 30, Pos = { 0.8, 0.5 }, Color = { 0, 0, 1, 1 }, Image = "pic.png" } } } })";

TEST_F(VideoDebugTest, AnObjectShowsItsDrawnRectangleAndItsPathFrameByFrameInItsColours)
{
    Video* video = Load(kGlide);
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    // Rendering comes before the debug drawing, as the box is checked against the rectangle
    // recorded in drawnMin and drawnMax.
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    VidObjBase* object = video->GetObjects()[0];
    object->DebugRender(math::Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(dd::Manager::GetInstance().GetBoxCount(), 1u);
    EXPECT_EQ(dd::Manager::GetInstance().GetLineCount(), 30u) << "a line from each frame to the next";
    const std::vector<Segment> segments = Flush();
    // Keys at frames 0 and 30 give 30 steps along the path, and the box adds its four edges after
    // them.
    ASSERT_EQ(segments.size(), 30u + 4u);
    const Segment& first = segments.front();
    const Segment& last = segments[29];
    // Positions are fractions of a 1366 x 768 screen: 0.2 is about x = 273 and 0.8 about x = 1093.
    EXPECT_NEAR(first.x0, 0.2f * 1366.0f, 1.0f);
    EXPECT_NEAR(first.y0, 0.5f * 768.0f, 1.0f);
    EXPECT_NEAR(last.x1, 0.8f * 1366.0f, 1.0f);
    // The shift binds tighter than the mask, so this takes the red byte. It only has to be nearly
    // full, leaving room for a path colour sampled slightly off the key.
    EXPECT_GT(first.colour >> 16 & 0xFFu, 0xF0u) << std::hex << first.colour << " starts red";
    EXPECT_GT(last.colour & 0xFFu, 0xF0u) << std::hex << last.colour << " ends blue";
    // The box runs round the rectangle the sprite drew, in white.
    const Segment& top = segments[30];
    // Index 30 is the first edge of the box, as the path fills 0 to 29.
    EXPECT_EQ(top.colour, 0xFFFFFFFFu);
    EXPECT_NEAR(top.x0, object->drawnMin.x * 1366.0f, 1.0f);
    EXPECT_NEAR(top.x1, object->drawnMax.x * 1366.0f, 1.0f);
}

TEST_F(VideoDebugTest, OnlyMaskVisualsShowAgainInRed)
{
    // Builds the smallest set that can draw: one animation with one bone and one frame. The set is
    // a local object installed for everybody, so it has to be taken out before the test ends.
    bones::BipedAnimationSet bipeds{bones::BipedAnimationSet::EmptyTag{}};
    auto* anim = new bones::BipedAnimation;
    anim->name = "pose";
    bones::BipedAnimation::Bone bone;
    bone.name = "body";
    bone.hash = static_cast<int32_t>(num::HashName("body"));
    bone.defaultImage = "pic.png";
    bones::BipedAnimation::Frame frame;
    frame.flags = 1;
    bone.frames = {frame};
    // The counts are stored apart from the vectors and are set by hand to agree with them, one
    // frame and one bone.
    bone.frameCount = 1;
    anim->bones.push_back(bone);
    anim->boneCount = 1;
    anim->frameCount = 1;
    bipeds.Add("pose", anim);
    bones::BipedAnimationSet::Install(&bipeds);
    // Sprites and bipeds share the red but not the alpha: 0xA0 for a sprite, 0x96 for both biped
    // types. The cases without Mask must leave no draw at all.
    const struct {
        const char* type;
        const char* image;
        bool mask;
        uint32_t colour; // 0: nothing is drawn
    } cases[] = {
        {"sprite", "pic.png", true, 0xA0FF0000u},
        {"sprite", "pic.png", false, 0},
        {"biped", "pose", true, 0x96FF0000u},
        {"biped", "pose", false, 0},
        {"alpha_biped", "pose", true, 0x96FF0000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.mask ? " mask" : ""));
        const std::string key = std::string("Pos = { 0.5, 0.5 }, Image = \"") + c.image + "\"";
        // Masking is disabled so that no target takes part. The loop variable is a reference into
        // the array, so &c - cases is the case's index and gives each video its own file name.
        Video* video = Load(std::string("VideoSettings = { AbsoluteRes = 1, DisableMask = 1 }\nVideoObjects = { { Type = \"") +
                                c.type + "\", Vis = \"" + c.type + "\", VisImage = \"" + c.image + "\", Mask = " +
                                (c.mask ? "1" : "0") + ", Timeline = { { Frame = 0, " + key + " } } } }",
                            "mask" + std::to_string(&c - cases));
        ASSERT_NE(video, nullptr);
        video->Tick(0.0f, false);
        // Drops what loading and ticking drew, leaving the visual's debug drawing alone to be
        // counted.
        graphics_->ClearCalls();
        video->GetObjects()[0]->GetVisual()->DebugRender(math::Vec2(0.0f, 0.0f), 1.0f);
        const auto draws = graphics_->FindAll("DrawVertex2D");
        if (c.colour == 0) {
            EXPECT_TRUE(draws.empty());
        } else {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0]->vertices[0].color, c.colour) << std::hex << draws[0]->vertices[0].color;
        }
        cutscene::VideoCache::Instance().ReleaseVideo(video);
    }
    // The entries are cleared while the biped set is still installed, and only then is the set
    // removed.
    cutscene::VFXEntryCache::ClearAll();
    bones::BipedAnimationSet::Install(nullptr);
}

TEST_F(VideoDebugTest, TheVideoPrintsItsFrameAndBoxesItsFrameAndMaskRegions)
{
    Video* video = Load(kGlide);
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    video->Tick(0.5f, false);
    // The first pair of corners is the whole frame, the second the mask region.
    video->SetRegions(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), math::Vec2(0.25f, 0.25f), math::Vec2(0.75f, 0.5f));
    FontManager& fonts = FontManager::GetInstance();
    // The font queue is shared and may already hold text, so the test counts from its present
    // size.
    const size_t queued = fonts.GetQueue().size();
    video->DebugRender(math::Vec2(0.25f, 0.0f), 2.0f);
    ASSERT_EQ(fonts.GetQueue().size(), queued + 1);
    // Half a second at 30 frames a second is frame 15. The total is 31 because frames 0 to 30 are
    // both counted.
    EXPECT_EQ(fonts.GetQueue().back().text, "FRAME 15/31 (0.50 secs)");
    EXPECT_FLOAT_EQ(fonts.GetQueue().back().position.x, 0.85f);
    EXPECT_FLOAT_EQ(fonts.GetQueue().back().position.y, 0.0f);
    EXPECT_FLOAT_EQ(video->GetRenderScale(), 2.0f);
    // Without the editor no object draws its overlay: the two regions only.
    EXPECT_EQ(dd::Manager::GetInstance().GetLineCount(), 0u);
    ASSERT_EQ(dd::Manager::GetInstance().GetBoxCount(), 2u);
    const std::vector<Segment> segments = Flush();
    // The mask region's box is a half-transparent blue, which separates its four edges from the
    // white ones of the frame.
    ASSERT_EQ(CountColour(segments, 0x640000FFu), 4u);
    for (const Segment& s : segments) {
        if (s.colour != 0x640000FFu) continue;
        // The mask region placed by the offset and scale: x from 0 to 1, y from 0.5 to 1.
        EXPECT_TRUE(std::fabs(s.x0) < 1.0f || std::fabs(s.x0 - 1366.0f) < 1.0f) << s.x0;
        // A point is placed by (p - offset) * scale. For x, (0.25 - 0.25) * 2 = 0 and (0.75 -
        // 0.25) * 2 = 1; for y, 0.25 * 2 = 0.5 and 0.5 * 2 = 1, which is pixels 384 to 768.
        EXPECT_TRUE(std::fabs(s.y0 - 384.0f) < 1.0f || std::fabs(s.y0 - 768.0f) < 1.0f) << s.y0;
    }
    EXPECT_EQ(CountColour(segments, 0xFFFFFFFFu), 4u);
    while (fonts.GetQueue().size() > queued) fonts.RenderCache();
}

// An editor that draws nothing, so that only the video's own marks are counted.
class SilentEditor : public cutscene::VideoEditorHooks {
public:
    void TickEditor(float) override {}
    void RenderEditor(const math::Vec2&, float) override {}
    void EditorKeyDown(int32_t) override {}
    void EditorMouseButton(int32_t, const math::Vec2&) override {}
    void EditorMouseDown(int32_t, const math::Vec2&) override {}
    void EditorMouseUp(int32_t, const math::Vec2&) override {}
    void EditorMouseMove(const math::Vec2&, const math::Vec2&) override {}
    void EditorMouseWheel(int32_t, int32_t) override {}
};

// Hands out a new silent editor for each request. It is installed by pointer and must outlive its
// installation.
class SilentEditors : public cutscene::VideoEditorCreator {
public:
    std::unique_ptr<cutscene::VideoEditorHooks> CreateEditor(Video&) override { return std::make_unique<SilentEditor>(); }
};

TEST_F(VideoDebugTest, WithoutAnInstalledEditorTheToggleOpensNothing)
{
    Video* video = Load(kGlide);
    ASSERT_NE(video, nullptr);
    // No creator is installed here, so the toggle has nothing to open and the video stays out of
    // editing.
    video->ToggleEditor();
    EXPECT_FALSE(video->IsEditing());
}

TEST_F(VideoDebugTest, WithTheEditorOpenTheCentreIsCrossedAndTheHalfSizePreviewOutlinesTheScreen)
{
    SilentEditors editors;
    cutscene::VideoEditorCreator::Install(&editors);
    // Removes the creator even when a failed ASSERT returns early. Being declared after editors,
    // it is destroyed first, so the installed pointer never outlasts its object.
    struct Uninstall {
        ~Uninstall() { cutscene::VideoEditorCreator::Install(nullptr); }
    } uninstall;
    Video* video = Load(kGlide);
    ASSERT_NE(video, nullptr);
    video->Tick(0.0f, false);
    video->ToggleEditor();
    ASSERT_TRUE(video->IsEditing());
    video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
    std::vector<Segment> segments = Flush();
    // The glide's own box and path are absent, since the installed editor draws nothing; what
    // remains is the cross.
    ASSERT_EQ(segments.size(), 2u);
    // Ten pixels either side of the centre, across and down.
    EXPECT_EQ(segments[0].colour, 0xFFFF0000u);
    // The centre of 1366 x 768 is (683, 384).
    EXPECT_NEAR(segments[0].x0, 683.0f - 10.0f, 0.5f);
    EXPECT_NEAR(segments[0].x1, 683.0f + 10.0f, 0.5f);
    EXPECT_NEAR(segments[1].y0, 384.0f - 10.0f, 0.5f);
    EXPECT_NEAR(segments[1].y1, 384.0f + 10.0f, 0.5f);

    // Z works with the editor closed; reopened, the editor shows the whole screen at half size
    // whatever it is given.
    video->ToggleEditor();
    video->OnKeyDown(90);
    ASSERT_TRUE(video->IsZoomedOut());
    video->ToggleEditor();
    graphics_->ClearCalls();
    video->Render(math::Vec2(0.3f, 0.3f), 3.0f);
    // The scale of 3 and offset of 0.3 passed to Render are replaced by the preview's own 0.5 and
    // -0.5.
    EXPECT_FLOAT_EQ(video->GetRenderScale(), 0.5f);
    EXPECT_FLOAT_EQ(video->GetRenderOffset().x, -0.5f);
    segments = Flush();
    ASSERT_EQ(segments.size(), 2u + 4u);
    // The same placing rule in pixels: the left end at 673, less an offset of -683, halved, is
    // 678.
    EXPECT_NEAR(segments[0].x0, (683.0f - 10.0f + 683.0f) * 0.5f, 0.5f) << "the cross moves with the preview";
    EXPECT_EQ(CountColour(segments, 0xFFFFFFFFu), 4u);
    // The screen's edges 0 and 1 become (0 + 0.5) * 0.5 = 0.25 and (1 + 0.5) * 0.5 = 0.75.
    EXPECT_NEAR(segments[2].x0, 0.25f * 1366.0f, 0.5f);
    EXPECT_NEAR(segments[2].x1, 0.75f * 1366.0f, 0.5f);
}

} // namespace
