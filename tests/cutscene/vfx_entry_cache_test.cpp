// The entry cache: paths made from names, every holder its own entry, give-backs reused in the
// order they came back, kinds by name without regard to case, and the refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "cutscene/ui_cutscene.h"
#include "cutscene/vfx_entry_cache.h"
#include "cutscene/video_cache.h"
#include "graphics/draw2d.h"
#include "graphics/recording_graphics.h"
#include "support/test_support.h"

namespace {

using cutscene::VFXEntry;
using cutscene::VFXEntryCache;

// Sets the inherited length fields directly, so the ending rule can be tested without loading an
// animation.
class CutsceneSteppedAnim : public cutscene::UICutscene {
public:
    CutsceneSteppedAnim(int32_t frames, float frameLength)
    {
        length_ = frames;
        frameLength_ = frameLength;
    }
};

TEST(UICutsceneTest, EndsWhenTheCeilingOfItsFrameReachesTheCount)
{
    // With frames of 0.125 s, 0.875 s is exactly frame 7, below the count of 8. At 0.876 s the
    // quotient is 7.008, whose ceiling is 8, so the animation has ended. A count of 0 or a frame
    // length of 0 must end at time 0 instead of running forever.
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

TEST(VFXEntryCacheTest, PathsGetTheFolderAndTheExtensionTheyLack)
{
    // The folder is added only to a name without a slash, and the extension only to a name without
    // one. That is why intro.txt keeps its ending and other/intro is not moved under cutscenes.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"intro", "cutscenes/intro.lua"},
        {"intro.lua", "cutscenes/intro.lua"},
        {"intro.txt", "cutscenes/intro.txt"},
        {"other/intro", "other/intro.lua"},
        {"other/intro.lua", "other/intro.lua"},
    };
    for (const auto& c : cases) EXPECT_EQ(VFXEntryCache::PathFor(c.name), c.path) << c.name;
}

class VFXEntryCacheFileTest : public ::testing::Test {
protected:
    // The data root is set before any request, since names resolve below it. Two of the files
    // differ only in the case of their first letter, and broken.lua leaves its table open so that
    // it cannot be parsed.
    void SetUp() override
    {
        gfx::ResetForTests();
        gfx::SetScreenSize(1366, 768);
        Graphics::Create(std::make_unique<RecordingGraphics>());
        vfs::VFS::GetInstance().SetDataRoot(data_.Path());
        script::ScriptHelper::ResetForTests();
        data_.Write("cutscenes/intro.lua", "VideoSettings = { Looping = 1 }\n");
        data_.Write("cutscenes/Intro.lua", "VideoSettings = { Looping = 0 }\n");
        data_.Write("cutscenes/broken.lua", "VideoSettings = {\n");
    }
    void TearDown() override
    {
        // The entries go first, while the file system and the graphics they were made under still
        // exist.
        VFXEntryCache::ClearAll();
        vfs::VFS::ResetForTests();
        Graphics::Destroy();
        gfx::ResetForTests();
    }

    static VFXEntryCache& Cache() { return VFXEntryCache::Instance(); }
    // CountEntries writes both counts through its references. Its return value is the number of
    // caches, not of entries, so it is not used here.
    static int32_t Idle()
    {
        int32_t idle = 0, inUse = 0;
        VFXEntryCache::CountEntries(idle, inUse);
        return idle;
    }
    static int32_t InUse()
    {
        int32_t idle = 0, inUse = 0;
        VFXEntryCache::CountEntries(idle, inUse);
        return inUse;
    }

    testsupport::TempDir data_;
    testsupport::ScopedLogCapture log_;
};

TEST_F(VFXEntryCacheFileTest, EveryRequestGetsItsOwnEntryAndGiveBacksAreReusedInOrder)
{
    VFXEntry* a = Cache().GetEntry("video", "intro");
    VFXEntry* b = Cache().GetEntry("video", "intro");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetName(), "cutscenes/intro.lua");
    EXPECT_EQ(InUse(), 2);

    // A time other than 0 shows when the reset happens: at the next hand-out, not at the
    // give-back.
    a->SetTime(2.0f);
    Cache().ReleaseEntry(a);
    Cache().ReleaseEntry(b);
    // Given back, stopped, but keeps its time until it is handed out again.
    EXPECT_FLOAT_EQ(a->GetTime(), 2.0f);
    EXPECT_EQ(Idle(), 2);

    // The entry given back first comes out first. The second request spells out the full path,
    // which must lead to the same idle entries as the short name.
    EXPECT_EQ(Cache().GetEntry("video", "intro"), a);
    EXPECT_EQ(Cache().GetEntry("video", "cutscenes/intro.lua"), b);
    EXPECT_FLOAT_EQ(a->GetTime(), 0.0f);
    EXPECT_EQ(Idle(), 0);
    EXPECT_EQ(InUse(), 2);
}

TEST_F(VFXEntryCacheFileTest, NamesDifferingInCaseAreDifferentPaths)
{
    VFXEntry* lower = Cache().GetEntry("video", "intro");
    ASSERT_NE(lower, nullptr);
    // Giving this entry back first leaves an idle one that a lookup blind to case would wrongly
    // hand out for the second name.
    Cache().ReleaseEntry(lower);
    VFXEntry* upper = Cache().GetEntry("video", "Intro");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->GetName(), "cutscenes/Intro.lua");
    EXPECT_EQ(Idle(), 1);
}

TEST_F(VFXEntryCacheFileTest, KindsIgnoreCaseSoTheTypeNameFindsTheCacheOfItsRequest)
{
    cutscene::Video* video = cutscene::VideoCache::Instance().GetVideo("intro");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetTypeName(), "video");
    std::vector<VFXEntry*> released;
    // The callback is a lambda without captures, so it reaches the vector through the listener
    // pointer. That same pointer is the key for removing the listener.
    struct Listener {
        std::vector<VFXEntry*>* seen;
    } listener{&released};
    VFXEntryCache::EntryReleased().AddListener(&listener, [](VFXEntry* entry, void* l, uint32_t) {
        static_cast<Listener*>(l)->seen->push_back(entry);
    });
    cutscene::VideoCache::Instance().ReleaseVideo(video);
    // The listener is a local, so it must be removed before the test returns or the event would
    // keep a dangling pointer.
    VFXEntryCache::EntryReleased().RemoveListener(&listener);
    EXPECT_EQ(released, std::vector<VFXEntry*>{video});
    EXPECT_EQ(Idle(), 1);
    // The video came through VideoCache but went idle in the shared entry cache, where another
    // spelling of its kind finds it.
    EXPECT_EQ(Cache().GetEntry("VIDEO", "intro"), video);
}

TEST_F(VFXEntryCacheFileTest, ASecondGiveBackIsLoggedAndIgnored)
{
    VFXEntry* entry = Cache().GetEntry("video", "intro");
    ASSERT_NE(entry, nullptr);
    Cache().ReleaseEntry(entry);
    // If this call queued the entry again, the two requests below would both receive it and two
    // holders would share one state.
    Cache().ReleaseEntry(entry);
    EXPECT_TRUE(log_.Contains("not in use"));
    EXPECT_EQ(Idle(), 1);
    // One idle entry goes to one holder only.
    EXPECT_EQ(Cache().GetEntry("video", "intro"), entry);
    VFXEntry* other = Cache().GetEntry("video", "intro");
    EXPECT_NE(other, entry);
    EXPECT_NE(other, nullptr);
}

TEST_F(VFXEntryCacheFileTest, RefusalsAnswerNull)
{
    EXPECT_EQ(Cache().GetEntry("video", ""), nullptr);
    EXPECT_EQ(Cache().GetEntry("video", "missing"), nullptr);
    // The message carries the resolved path, not the name that was asked for.
    EXPECT_TRUE(log_.Contains("\t Error loading VFX system video file from cutscenes/missing.lua"));
    EXPECT_EQ(Cache().GetEntry("video", "broken"), nullptr);
    EXPECT_EQ(Cache().GetEntry("video", "../intro"), nullptr);
    EXPECT_EQ(Cache().GetEntry("video", "/tmp/intro.lua"), nullptr);
    EXPECT_EQ(Cache().GetEntry("nosuchkind", "intro"), nullptr);
    EXPECT_TRUE(log_.Contains("Unable to create a VFX Entry of type nosuchkind"));
    // A load that fails must leave no half-made entry behind in either count.
    EXPECT_EQ(InUse(), 0);
    EXPECT_EQ(Idle(), 0);
    // Giving back null must simply return; there is no result to check.
    Cache().ReleaseEntry(nullptr);
}

TEST_F(VFXEntryCacheFileTest, UIAnimationsNeedRenderTargets)
{
    // The three spellings show that this check ignores case as well. The refusal must come without
    // the message for an unknown kind, and videos must stay available.
    Graphics::GetInstance()->GetFlags().renderTargetsDisabled = true;
    for (const char* kind : {"uianim", "UIAnim", "UIANIM"}) EXPECT_EQ(Cache().GetEntry(kind, "intro"), nullptr) << kind;
    EXPECT_FALSE(log_.Contains("Unable to create"));
    EXPECT_NE(Cache().GetEntry("video", "intro"), nullptr);
}

TEST_F(VFXEntryCacheFileTest, ClearAllDeletesEveryEntryAndCache)
{
    // One entry stays held and one goes idle, so ClearAll is tested on both. Pointers to either
    // are dangling afterwards, even for a holder that never gave its entry back.
    ASSERT_NE(Cache().GetEntry("video", "intro"), nullptr);
    VFXEntry* idle = Cache().GetEntry("video", "intro");
    Cache().ReleaseEntry(idle);
    int32_t idleCount = 0, inUse = 0;
    EXPECT_EQ(VFXEntryCache::CountEntries(idleCount, inUse), 1);
    EXPECT_EQ(idleCount, 1);
    EXPECT_EQ(inUse, 1);
    VFXEntryCache::ClearAll();
    EXPECT_EQ(VFXEntryCache::CountEntries(idleCount, inUse), 0);
    // Both variables still hold 1 from the count above, so this also shows that CountEntries
    // overwrites them even when there is no cache left.
    EXPECT_EQ(idleCount + inUse, 0);
}

} // namespace
