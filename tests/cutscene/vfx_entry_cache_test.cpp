// The cutscene stand-ins: a UI animation ends when its frame count is reached, the null cache
// gives no entry, and the hide switch starts on.
#include <gtest/gtest.h>

#include "cutscene/vfx_entry_cache.h"

namespace {

class CutsceneSteppedAnim : public cutscene::UICutscene {
public:
    CutsceneSteppedAnim(int32_t frames, float frameLength)
    {
        frameCount_ = frames;
        frameLength_ = frameLength;
    }
};

TEST(UICutsceneTest, EndsWhenTheCeilingOfItsFrameReachesTheCount)
{
    const struct {
        int32_t frames;
        float frameLength;
        float time;
        bool ended;
    } cases[] = {
        {8, 0.125f, 0.0f, false},   {8, 0.125f, 0.875f, false}, {8, 0.125f, 0.876f, true},
        {8, 0.125f, 1.0f, true},    {0, 0.125f, 0.0f, true},    {8, 0.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        CutsceneSteppedAnim animation(c.frames, c.frameLength);
        animation.Tick(c.time, true);
        EXPECT_EQ(animation.HasEnded(), c.ended) << c.frames << " x " << c.frameLength << " at " << c.time;
    }
}

TEST(VFXEntryCacheTest, NullCacheGivesNoEntryAndTheHideSwitchStartsOn)
{
    EXPECT_TRUE(cutscene::UIAnimHidesPanel());
    cutscene::VFXEntryCache& cache = cutscene::VFXEntryCache::Instance();
    EXPECT_EQ(cache.GetEntry(cutscene::kUIAnimKind, "fly_in"), nullptr);
    EXPECT_EQ(cache.GetEntry(cutscene::kUIAnimKind, ""), nullptr);
    cache.ReleaseEntry(nullptr);
}

} // namespace
