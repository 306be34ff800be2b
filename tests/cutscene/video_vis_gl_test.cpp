// Video visuals on the GL device: a half-transparent alpha biped shows its overlapping limbs
// as one picture, where a plain biped shows them stacked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "cutscene/vfx_entry_cache.h"
#include "cutscene/video.h"
#include "cutscene/video_cache.h"
#include "graphics/draw2d.h"
#include "graphics/gl_fixture.h"
#include "graphics/image_encoders.h"
#include "scene/bones/biped_animation_set.h"
#include "support/test_support.h"
#include "ui/sprite_set.h"
#include "ui/ui_sprite.h"

namespace {

using gltest::Pixel;

constexpr uint32_t kSide = 64;

// Two upright limbs of an 8 x 16 pixel white picture, the second 4 pixels right of the first:
// they overlap over 4 pixels.
bones::BipedAnimation* OverlappingLimbs()
{
    auto* anim = new bones::BipedAnimation;
    anim->name = "limbs";
    const struct {
        const char* name;
        float x;
        int16_t sort;
    } limbs[] = {{"left", 0.0f, 1}, {"right", 4.0f, 2}};
    for (const auto& limb : limbs) {
        bones::BipedAnimation::Bone bone;
        bone.name = limb.name;
        bone.hash = static_cast<int32_t>(num::HashName(limb.name));
        bone.defaultImage = "limb.png";
        bone.sortLeft = bone.sortRight = limb.sort;
        bones::BipedAnimation::Frame frame;
        frame.x = limb.x;
        frame.flags = 1;
        bone.frames = {frame, frame};
        bone.frameCount = 2;
        anim->bones.push_back(bone);
    }
    anim->boneCount = 2;
    anim->frameCount = 2;
    return anim;
}

class VideoVisGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_ = gltest::StartInstanceWithTargets(folder_, kSide);
        ASSERT_NE(graphics_, nullptr) << gltest::g_log;
        gfx::SetScreenSize(kSide, kSide);
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        script::ScriptHelper::ResetForTests();
        ui::SpriteSet::Instance().Clear();
        std::vector<uint8_t> rgba(8 * 16 * 4, 0xFF);
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(gfx::EncodePng(rgba.data(), 8, 16, true, png, error)) << error;
        data_.Write("limb.png", std::string(png.begin(), png.end()));
        bipeds_.Add("limbs", OverlappingLimbs());
        bones::BipedAnimationSet::Install(&bipeds_);
    }
    void TearDown() override
    {
        cutscene::VFXEntryCache::ClearAll();
        ui::SpriteSet::Instance().Clear();
        bones::BipedAnimationSet::Install(nullptr);
        vfs::VFS::ResetForTests();
        Graphics::Destroy();
        gfx::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    // The limbs at half alpha over black, standing at the screen's (0.5, 0.75), as the type draws
    // them; the pixels left of the overlap, in it, right of it, and beside the figure.
    std::vector<Pixel> Draw(const std::string& type)
    {
        const std::string key = "Pos = { 0.5, 0.75 }, Image = \"limbs\", Color = { 1, 1, 1, 0.5 }";
        data_.Write("cutscenes/" + type + ".lua", "VideoSettings = { AbsoluteRes = 1 }\nVideoObjects = { { Type = \"" + type +
                                                       "\", Vis = \"" + type + "\", VisImage = \"limbs\", Timeline = { { Frame = 0, " +
                                                       key + " }, { Frame = 30, " + key + " } } } }");
        cutscene::Video* video = cutscene::VideoCache::Instance().GetVideo(type);
        EXPECT_NE(video, nullptr);
        if (video == nullptr) return {};
        video->Tick(0.0f, false);
        graphics_->ResetRenderStates();
        graphics_->Clear(0xFF000000u, 1.0f, 0, true, true, true);
        video->Render(math::Vec2(0.0f, 0.0f), 1.0f);
        cutscene::VideoCache::Instance().ReleaseVideo(video);
        // The joints stand at pixel row 48; the limbs reach 16 pixels up from there.
        return {At(30, 42), At(34, 42), At(38, 42), At(20, 42)};
    }
    Pixel At(int x, int y) { return gltest::ReadPixel(*graphics_, x, y); }

    testsupport::TempDir folder_;
    testsupport::TempDir data_;
    GLGraphics* graphics_ = nullptr;
    bones::BipedAnimationSet bipeds_{bones::BipedAnimationSet::EmptyTag{}};
};

TEST_F(VideoVisGLTest, AnAlphaBipedAtHalfAlphaHasNoDarkerOverlaps)
{
    const Pixel half{128, 128, 128};
    const std::vector<Pixel> alpha = Draw("alpha_biped");
    ASSERT_EQ(alpha.size(), 4u);
    EXPECT_TRUE(gltest::Near(alpha[0], half, 3)) << alpha[0];
    EXPECT_TRUE(gltest::Near(alpha[1], alpha[0], 2)) << "the overlap " << alpha[1] << " against " << alpha[0];
    EXPECT_TRUE(gltest::Near(alpha[2], alpha[0], 2)) << alpha[2];
    EXPECT_EQ(alpha[3], (Pixel{0, 0, 0})) << alpha[3];

    // Drawn limb by limb, the overlap shows through twice.
    const std::vector<Pixel> plain = Draw("biped");
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_TRUE(gltest::Near(plain[0], half, 3)) << plain[0];
    EXPECT_GT(plain[1].r, plain[0].r + 40) << plain[1];
}

} // namespace
