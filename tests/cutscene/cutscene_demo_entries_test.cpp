// The demo particle cutscenes in data/cutscenes: each loads through the cache as its kind,
// plays for a few seconds with particles on screen, and names only pictures that the build
// draws from tools/uiart/data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/random.h"
#include "cutscene/particle_cutscene.h"
#include "cutscene/particle_system.h"
#include "cutscene/vfx_p2d.h"
#include "cutscene/vfx_snow_layer.h"
#include "cutscene_fixture.h"
#include "scene/vfx/vfx_snow.h"
#include "support/test_support.h"

namespace {

using cutscene::VFXEntry;
using cutscene::VFXEntryCache;

class CutsceneDemoEntriesTest : public cutscenetest::CutsceneTest {
protected:
    void SetUp() override
    {
        CutsceneTest::SetUp();
        num::ResetRandomForTests(3);
        vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
        // Groups without a picture neither age nor draw their particles.
        for (const char* name : {"heart", "sparkle", "star", "petal", "blossom", "confetti"}) {
            graphics_->Add(std::string("cutscene_img/part_") + name + ".png", 32, 32);
        }
    }

    // Plays as the stage does: forced ticks of a frame.
    static void Play(VFXEntry& entry, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            entry.Tick(1.0f / 30.0f, true);
            entry.Render({0.0f, 0.0f}, 1.0f);
        }
    }
    // A picture name the build draws: data/<name>.png from tools/uiart/data/<name>.svg.
    static bool IsDrawnPicture(const std::string& name)
    {
        const std::string svg = name.size() > 4 ? name.substr(0, name.size() - 4) + ".svg" : name;
        return name.size() > 4 && name.substr(name.size() - 4) == ".png" &&
               std::filesystem::exists(testsupport::SourceDir() + "/tools/uiart/data/" + svg);
    }
};

TEST_F(CutsceneDemoEntriesTest, HeartsBurstPinkAndTheSparklesTurnToStars)
{
    auto* hearts = dynamic_cast<cutscene::ParticleSystem*>(VFXEntryCache::Instance().GetEntry("PartCutscene", "stage_hearts"));
    ASSERT_NE(hearts, nullptr);
    ASSERT_EQ(hearts->GetGroups().size(), 2u);
    EXPECT_TRUE(hearts->IsLooping());
    hearts->SetTime(0.0f);
    Play(*hearts, 30);
    const cutscene::ParticleCutsceneGroup& burst = *hearts->GetGroups()[0];
    const cutscene::ParticleCutsceneGroup& ring = *hearts->GetGroups()[1];
    EXPECT_GT(burst.GetLive(), 20);
    EXPECT_GT(ring.GetLive(), 10);
    // The image changes on the key's frame only (the name already reads the next key's).
    EXPECT_EQ(ring.GetSprite().name, "cutscene_img/part_sparkle.png");
    // Pink at birth, white and clear at the end of a life.
    EXPECT_EQ(burst.SampleColorRamp(0.0f) & 0x00FFFFFFu, 0x00FF6BADu);
    EXPECT_EQ(burst.SampleColorRamp(1.0f), 0x00FFFFFFu);
    Play(*hearts, 33);
    EXPECT_EQ(ring.GetSprite().name, "cutscene_img/part_star.png");
    EXPECT_TRUE(IsDrawnPicture("cutscene_img/part_sparkle.png"));
    EXPECT_EQ(hearts->GetLength(), 60);
    for (const auto* group : hearts->GetGroups()) {
        EXPECT_TRUE(IsDrawnPicture(group->GetTextureName())) << group->GetTextureName();
    }
    VFXEntryCache::Instance().ReleaseEntry(hearts);
}

TEST_F(CutsceneDemoEntriesTest, PetalsFallInTwoLayersInAWind)
{
    auto* petals = dynamic_cast<cutscene::VFXSnowLayer*>(VFXEntryCache::Instance().GetEntry("SnowVFX", "stage_petals"));
    ASSERT_NE(petals, nullptr);
    const vfx::VFXSnow& snow = *petals->GetSnow();
    ASSERT_EQ(snow.GetLayerCount(), 2);
    EXPECT_GT(snow.wind.baseStrength, 0.1f);
    EXPECT_GT(snow.wind.baseDirection.x, 0.9f) << "blowing from the left";
    EXPECT_LT(snow.GetLayer(0)->GetDepthMax(), snow.GetLayer(1)->GetDepthMin()) << "a far and a near layer";
    Play(*petals, 90);
    for (int32_t i = 0; i < 2; ++i) {
        const vfx::VFXSnowPart& layer = *snow.GetLayer(i);
        EXPECT_GT(layer.GetLive(), layer.GetCount() / 2) << i;
        EXPECT_TRUE(IsDrawnPicture(layer.GetTextureName())) << layer.GetTextureName();
    }
    VFXEntryCache::Instance().ReleaseEntry(petals);
}

TEST_F(CutsceneDemoEntriesTest, ConfettiBurstsEveryTwoSeconds)
{
    auto* confetti = dynamic_cast<cutscene::VFXP2D*>(VFXEntryCache::Instance().GetEntry("P2DVFX", "stage_confetti"));
    ASSERT_NE(confetti, nullptr);
    EXPECT_EQ(confetti->GetEmitter()->mode, cutscene::VFXP2D::kBurst);
    EXPECT_FLOAT_EQ(confetti->GetEmitter()->interval, 2.0f);
    ASSERT_EQ(confetti->GetSystem()->GetGroupCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const part2d::Part2DGroup& group = *confetti->GetSystem()->GetGroup(i);
        EXPECT_TRUE(IsDrawnPicture(group.GetImageName())) << group.GetImageName();
    }
    const part2d::Part2DGroup& strips = *confetti->GetSystem()->GetGroup(0);
    // The first burst comes once two seconds have passed, and its strips are gone before the next.
    Play(*confetti, 57);
    EXPECT_EQ(strips.GetLiveCount(), 0);
    Play(*confetti, 4);
    EXPECT_EQ(strips.GetLiveCount(), strips.GetCapacity());
    Play(*confetti, 58);
    EXPECT_EQ(strips.GetLiveCount(), 0);
    Play(*confetti, 3);
    EXPECT_EQ(strips.GetLiveCount(), strips.GetCapacity());
    VFXEntryCache::Instance().ReleaseEntry(confetti);
}

} // namespace
