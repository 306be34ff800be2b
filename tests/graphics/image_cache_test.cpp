/*
 * Checks how render targets are pooled, lent, drawn into and restored. The first half needs no GL:
 * a FakePool lends fake targets, returned ones wait in a free list, and Get looks there before
 * making a new one. Results are read from the two lists, from counters of created and deleted
 * targets and from the captured log, while a settable clock drives the idle times. The second half
 * starts a GL device, draws between BeginRender and EndRender, and compares the pixels read back.
 * Targets there belong to the pool, which goes away with the Graphics object.
 */
#include "graphics/image_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_image_cache.h"
#include "gl_fixture.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_image_cache.h"
#include "graphics/image_decoders.h"

using fakecache::AsFake;
using fakecache::Counters;
using fakecache::FakePool;

namespace {

struct Size {
    int32_t w, h, bpp;
};

// Searches everything captured so far, so a test must clear g_log before it can claim that a line
// is new or absent.
bool LogHas(const std::string& text) { return gltest::g_log.find(text) != std::string::npos; }

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gltest::CaptureLogLines(folder_);
        // The clock reads now_ through this fixture, so tests move time by assigning to it.
        // TearDown has to remove the function, or it would outlive the object it points to.
        gfx::SetImageCacheClockForTests([this] { return now_; });
    }
    void TearDown() override
    {
        gfx::SetImageCacheClockForTests(nullptr);
        // Runs before the members are destroyed, so the logger lets go while folder_ still exists.
        util::Logger::GetInstance().ResetForTests();
    }

    // Lends targets of the sizes, then returns them in order, so the free list holds them so.
    std::vector<ImageCache*> FillFree(FakePool& pool, const std::vector<Size>& sizes)
    {
        std::vector<ImageCache*> made;
        // All targets are lent before any is returned. Returning each at once would let a later
        // request reuse it: after 2048 x 2048, a request for 256 x 256 could be given the same
        // target.
        for (const Size& s : sizes) made.push_back(pool.Get(s.w, s.h, s.bpp, "test", "Fill", 1));
        for (ImageCache* t : made) pool.Release(t);
        return made;
    }

    testsupport::TempDir folder_;
    Counters counters_;
    // In seconds, and moved only by the tests.
    double now_ = 0.0;
};

} // namespace

TEST_F(PoolTest, LendsAnExactTargetThenTheSmallestLargerOneThenANewOne)
{
    struct Case {
        const char* name;
        std::vector<Size> free;
        bool allowLarger;
        Size request;
        int expected; // index into free, -1 for a new target
        // The share of the lent target that the request fills, per axis: 512 wide in a 1024 target
        // gives 0.5. New and exact targets give 1.
        float u, v;
    };
    // A candidate needs the same depth and must be large enough on both sides. Among those an
    // exact size wins wherever it stands in the list, then the smallest area: for 512 x 256 the
    // 1024 x 512 target beats both 1024 x 1024 and 2048 x 2048.
    const std::vector<Case> cases = {
        {"exact", {{1024, 1024, 32}}, true, {1024, 1024, 32}, 0, 1.0f, 1.0f},
        {"larger, half the size", {{1024, 1024, 32}}, true, {512, 512, 32}, 0, 0.5f, 0.5f},
        {"other depth", {{1024, 1024, 32}}, true, {512, 512, 16}, -1, 1.0f, 1.0f},
        {"smallest area wins", {{2048, 2048, 32}, {1024, 512, 32}, {1024, 1024, 32}}, true, {512, 256, 32}, 1,
         0.5f, 0.5f},
        {"exact beats an earlier larger", {{2048, 2048, 32}, {256, 256, 32}}, true, {256, 256, 32}, 1, 1.0f, 1.0f},
        {"larger not allowed", {{1024, 1024, 32}}, false, {512, 512, 32}, -1, 1.0f, 1.0f},
        {"too narrow on one side", {{1024, 256, 32}}, true, {512, 512, 32}, -1, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counters counters;
        FakePool pool(&counters);
        pool.SetAllowLarger(c.allowLarger);
        std::vector<ImageCache*> free = FillFree(pool, c.free);
        // Marked as filled, so the check below proves that lending clears the mark and a new user
        // can't take old pixels for its own.
        for (ImageCache* t : free) t->SetHasContent(true);
        // Filling the free list has already created targets, so only the difference from here
        // counts.
        const int before = counters.created;

        ImageCache* got = pool.Get(c.request.w, c.request.h, c.request.bpp, "caller", "Caller::Draw", 42);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(pool.GetUsedCount(), 1u);
        if (c.expected < 0) {
            EXPECT_EQ(counters.created, before + 1);
            EXPECT_EQ(pool.GetFreeCount(), c.free.size());
            EXPECT_EQ(got->GetDescription(), gfx::DescribeImageCache(c.request.w, c.request.h, c.request.bpp,
                                                                     "caller", 42, "Caller::Draw", false));
        } else {
            EXPECT_EQ(got, free[static_cast<size_t>(c.expected)]);
            EXPECT_EQ(counters.created, before);
            EXPECT_EQ(pool.GetFreeCount(), c.free.size() - 1);
            EXPECT_FALSE(got->HasContent());
            // A reused target is described by its own size, not the requested one, but with the
            // new caller's name and line. The last argument tells reused from new.
            EXPECT_EQ(got->GetDescription(), gfx::DescribeImageCache(got->GetWidth(), got->GetHeight(),
                                                                     got->GetBitsPerPixel(), "caller", 42,
                                                                     "Caller::Draw", true));
        }
        EXPECT_FLOAT_EQ(got->GetUScale(), c.u);
        EXPECT_FLOAT_EQ(got->GetVScale(), c.v);
        math::Vec2 uv;
        got->ScaleUV(uv, math::Vec2(1.0f, 1.0f));
        EXPECT_FLOAT_EQ(uv.x, c.u);
        EXPECT_FLOAT_EQ(uv.y, c.v);
    }
}

TEST_F(PoolTest, BudgetCountsOnlyLentTargetsAndRefusesTheRequestThatWouldPassIt)
{
    FakePool pool(&counters_);
    pool.SetBudget(1000000);
    // 100 x 100 x 32 = 320,000 each: 320,000 (not checked), 640,000, 960,000 pass; 1,280,000 fails.
    for (int i = 0; i < 3; ++i) ASSERT_NE(pool.Get(100, 100, 32, "t", "f", 1), nullptr) << i;
    // The third target brings the total to 960,000, still within the budget, so nothing may have
    // been logged yet.
    EXPECT_FALSE(LogHas("threshold"));
    EXPECT_EQ(pool.Get(100, 100, 32, "t", "f", 1), nullptr);
    for (const char* line : {"Image Cache memory threshold reached!!", "Cur  : 960000 bytes",
                             "Max  : 1000000 bytes", "Req  : 320000 bytes", "Render Cache status", "Used : 3"}) {
        EXPECT_TRUE(LogHas(line)) << line << "\n" << gltest::g_log;
    }
    // The refused request leaves the lent list as it was.
    EXPECT_EQ(pool.GetUsedCount(), 3u);

    // Over budget allowed: the lines are still written, the target is lent.
    pool.SetAllowOverBudget(true);
    // Without this the lines of the refusal above would satisfy the next check.
    gltest::g_log.clear();
    EXPECT_NE(pool.Get(100, 100, 32, "t", "f", 1), nullptr);
    EXPECT_TRUE(LogHas("Image Cache memory threshold reached!!"));
    EXPECT_EQ(pool.GetUsedCount(), 4u);
}

TEST_F(PoolTest, IdleTargetsExpireButNeverTheOneLentNorALargerCandidateNorTheMinimumKept)
{
    struct Case {
        const char* name;
        double now;
        int32_t minFree;
        // Four targets start out free and the match is lent, so 3 remain if nothing expires.
        // Expiry takes the two that can't serve the request, which leaves 1.
        size_t freeLeft; // after lending the 64 x 64 target
    };
    // Free list: 64x64 (the match), 128x128 (larger candidate), 32x32 at 16 bits, 16x16: all idle since 0.
    const std::vector<Case> cases = {
        {"not idle long enough", 4.0, 0, 3},
        {"idle: the unrelated ones go", 10.0, 0, 1},
        {"as many free as kept: expiry off", 10.0, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counters counters;
        FakePool pool(&counters);
        pool.SetIdleLimit(5.0f);
        pool.SetMinFree(c.minFree);
        // The previous case left the clock at a later time, so it goes back before the targets are
        // made.
        now_ = 0.0;
        std::vector<ImageCache*> free = FillFree(pool, {{64, 64, 32}, {128, 128, 32}, {32, 32, 16}, {16, 16, 32}});
        for (ImageCache* t : free) t->SetLastUsed(0.0f);
        now_ = c.now;
        EXPECT_EQ(pool.Get(64, 64, 32, "t", "f", 1), free[0]);
        EXPECT_EQ(pool.GetFreeCount(), c.freeLeft);
        // Lending removes the match without deleting it. The rest of the difference must be
        // deletions: 3 - 1 = 2 in the idle case.
        EXPECT_EQ(counters.deleted, static_cast<int>(3 - c.freeLeft));
        if (c.freeLeft == 1) {
            // The 128 x 128 target was idle just as long, but it stays because it could have
            // served this request.
            EXPECT_EQ(pool.GetFreeTargets()[0], free[1]);
        }
    }
}

TEST_F(PoolTest, ReturningATargetThatIsNotLentIsLoggedAndIgnored)
{
    FakePool pool(&counters_);
    ImageCache* a = pool.Get(64, 64, 32, "t", "f", 1);
    ImageCache* b = pool.Get(64, 64, 32, "t", "f", 1);
    // Lives on the stack, so the pool must neither list nor delete it.
    fakecache::FakeImageCache stranger(&counters_);

    pool.Release(nullptr);
    pool.Release(a);
    pool.Release(a);          // twice
    pool.Release(&stranger);  // never lent
    EXPECT_TRUE(LogHas("returned to the pool twice")) << gltest::g_log;
    EXPECT_TRUE(LogHas("was never lent")) << gltest::g_log;
    // Only the first return of a counted. A second entry would let two callers be lent the same
    // target, which the next two requests check.
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_EQ(pool.GetUsedCount(), 1u);

    // a is lent once, not twice.
    EXPECT_EQ(pool.Get(64, 64, 32, "t", "f", 1), a);
    ImageCache* c = pool.Get(64, 64, 32, "t", "f", 1);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);

    // A returned target gives up its backup; with release on return also its device objects.
    AsFake(b)->GiveBackup(4, 4);
    pool.Release(b);
    // By default a return frees only the backup. The device objects stay, so that lending the
    // target again is cheap.
    EXPECT_FALSE(b->HasBackup());
    EXPECT_TRUE(AsFake(b)->HasObjects());
    // Takes effect at the moment of return: c loses its objects below, while b, returned before,
    // keeps its own.
    pool.SetReleaseOnReturn(true);
    pool.Release(c);
    EXPECT_FALSE(AsFake(c)->HasObjects());

    // Covers both lists: a is still lent at this point, b and c are free.
    pool.DeleteAll();
    EXPECT_EQ(counters_.deleted, counters_.created); // each deleted once (the stranger is not the pool's)
}

TEST_F(PoolTest, ReserveLeavesTargetsWaitingAndStatsCountBothLists)
{
    FakePool pool(&counters_);
    ASSERT_NE(pool.Get(8, 8, 32, "t", "f", 1), nullptr);
    pool.Reserve(2, 1024, 1024, 32);
    EXPECT_EQ(pool.GetFreeCount(), 2u);
    EXPECT_EQ(pool.GetUsedCount(), 1u);
    // The reserved targets count towards the peak along with the lent one: 1 + 2 = 3.
    EXPECT_EQ(pool.GetPeak(), 3u);
    for (ImageCache* t : pool.GetFreeTargets()) {
        // The description is compared as a whole, so the text and number that Reserve passes on
        // must be changed here too if they change there.
        EXPECT_EQ(t->GetDescription(), "[1024x1024x32] image_cache : 66 (ImageCachePool::Reserve) New");
    }
    int32_t used = 0, freeCount = 0, usedMemory = 0, freeMemory = 0;
    pool.GetStats(used, freeCount, usedMemory, freeMemory);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(freeCount, 2);
    EXPECT_EQ(usedMemory, 8 * 8 * 32);
    // Memory is width x height x bits per pixel, summed over the list: 67,108,864 for these two,
    // which fits in 32 bits.
    EXPECT_EQ(freeMemory, 2 * 1024 * 1024 * 32);

    // Device loss: the free ones always, the lent ones unless skipped; backups only when asked.
    ImageCache* lent = pool.GetUsedTargets()[0];
    AsFake(lent)->GiveBackup(2, 2);
    // Skipping lent targets outranks the request to free backups: the lent one keeps both its
    // objects and its backup.
    pool.ReleaseDeviceObjects(true, true);
    EXPECT_TRUE(AsFake(lent)->HasObjects());
    EXPECT_TRUE(lent->HasBackup());
    // The usual device loss: the objects go and the backup stays, as it is the only copy of the
    // content left.
    pool.ReleaseDeviceObjects(false, false);
    EXPECT_FALSE(AsFake(lent)->HasObjects());
    EXPECT_TRUE(lent->HasBackup());
    pool.ReleaseDeviceObjects(false, true);
    EXPECT_FALSE(lent->HasBackup());

    pool.DeleteFree();
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_EQ(pool.GetUsedCount(), 1u);
}

TEST_F(PoolTest, FailedCreationFlushesIdleTargetsAndTriesOnceMore)
{
    struct Case {
        int failures;
        bool releaseOnReturn;
        bool lent;
        bool flushed; // the idle target gave up its backup and device objects
    };
    // One failure is cured by flushing the idle target and trying again; a second one makes Get
    // return null. With release on return the retry still happens, but without the flush, since
    // returned targets are expected to have given up their objects already.
    for (const Case& c : {Case{1, false, true, true}, Case{2, false, false, true}, Case{1, true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.failures << " failures, release on return " << c.releaseOnReturn);
        Counters counters;
        FakePool pool(&counters);
        FillFree(pool, {{16, 16, 32}});
        ImageCache* idle = pool.GetFreeTargets()[0];
        // Set only after the free list is filled, so the idle target was returned under the
        // default and still has something a flush could take.
        pool.SetReleaseOnReturn(c.releaseOnReturn);
        AsFake(idle)->GiveBackup(16, 16);
        // Earlier steps may have raised the counter, so only a rise from here on shows a flush.
        const int deviceReleases = counters.deviceReleases;
        counters.failCreates = c.failures;
        gltest::g_log.clear();

        ImageCache* got = pool.Get(64, 64, 32, "t", "f", 1);
        EXPECT_EQ(got != nullptr, c.lent);
        EXPECT_TRUE(LogHas("Render Cache status"));
        EXPECT_EQ(LogHas("Unable to create cache even after flushing old memory buffers..."), !c.lent);
        EXPECT_EQ(idle->HasBackup(), !c.flushed);
        EXPECT_EQ(counters.deviceReleases > deviceReleases, c.flushed);
        EXPECT_EQ(pool.GetFreeCount(), 1u); // flushed targets stay in the free list
        EXPECT_EQ(pool.GetUsedCount(), c.lent ? 1u : 0u);
        // Counts the failed targets and nothing else, so the idle one was flushed but not deleted.
        EXPECT_EQ(counters.deleted, c.failures); // every failed target is deleted
    }
}

TEST_F(PoolTest, StatusListsEveryTargetWithItsLocksAndIdleTime)
{
    FakePool pool(&counters_);
    ImageCache* lent = pool.Get(64, 32, 32, "fx_blur", "Blur::Draw", 12);
    lent->BeginRender();
    // EndRender stamps the time of last use: 1.5 here, so at 4.0 the status shows 2.5 seconds.
    now_ = 1.5;
    lent->EndRender();
    // Fetched at 1.5 but never drawn into. Its status still shows 4.0 seconds and Locks[0/0], so
    // lending and returning don't count as use.
    ImageCache* idle = pool.Get(16, 16, 16, "fx_fade", "Fade::Draw", 7);
    pool.Release(idle);
    now_ = 4.0;
    gltest::g_log.clear();
    pool.PrintStatus();
    for (const char* line : {"Render Cache status", "Used : 1", "Free : 1", "Peak : 2", "Used Render targets: ",
                             "Target #0 : [64x32x32] fx_blur : 12 (Blur::Draw) New : Locks[1/1], Last Used "
                             "2.500000 secs ago",
                             "Free Render targets: ",
                             "Target #0 : [16x16x16] fx_fade : 7 (Fade::Draw) New : Locks[0/0], Last Used "
                             "4.000000 secs ago"}) {
        EXPECT_TRUE(LogHas(line)) << line << "\n" << gltest::g_log;
    }
}

// ---- Targets on a GL device ---------------------------------------------------------------------

namespace {

// Colours are packed as alpha, red, green, blue from the highest byte down.
constexpr uint32_t kCacheRed = 0xFFFF0000u;
constexpr uint32_t kCacheBlue = 0xFF0000FFu;
constexpr uint32_t kCacheGreen = 0xFF00FF00u;

class GLTargetTest : public ::testing::Test {
protected:
    // The screen is 32 x 32, small enough for targets to exceed it on either side.
    static constexpr uint32_t kSize = 32;

    void SetUp() override
    {
        gl_ = gltest::StartInstanceWithTargets(folder_, kSize, &pool_);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use gl_
        // without checking it.
        ASSERT_NE(gl_, nullptr) << gltest::g_log;
    }

    void TearDown() override
    {
        // Destroys the Graphics object and its pool, so gl_, pool_ and every target pointer are
        // dead afterwards.
        Graphics::ShutdownStreams();
        gfx::ResetForTests();
        util::Logger::GetInstance().ResetForTests();
    }

    // Draws with whatever texture is bound, so callers that want the plain colour unbind it first.
    void Draw(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        Vertex2D v[6];
        gltest::Quad(v, x0, y0, x1, y1, colour);
        gl_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    }

    // Blue with a red 8 x 4 block in the top-left corner.
    void RenderPattern(ImageCache* target)
    {
        // A failure here returns only from this helper; the calling test goes on and fails at its
        // own pixel checks.
        ASSERT_TRUE(target->BeginRender());
        target->Clear(kCacheBlue);
        gl_->SetTexture(0, nullptr);
        Draw(0, 0, 8, 4, kCacheRed);
        target->EndRender();
    }

    static std::vector<uint32_t> Pixels(ImageCache* target)
    {
        std::unique_ptr<uint32_t[]> p = target->ReadPixels();
        // ReadPixels gives null for a target without its texture. The empty result then fails a
        // size or content comparison.
        if (!p) return {};
        return std::vector<uint32_t>(p.get(), p.get() + target->GetWidth() * target->GetHeight());
    }

    // Reads one screen pixel, with y counted from the top, and leaves out its alpha.
    gltest::Pixel Screen(int x, int y)
    {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(gl_->ReadBackBuffer(x, y, 1, 1, rgba));
        return gltest::Pixel{rgba[0], rgba[1], rgba[2]};
    }

    testsupport::TempDir folder_;
    GLGraphics* gl_ = nullptr;
    GLCachePool* pool_ = nullptr;
};

} // namespace

TEST_F(GLTargetTest, ADrawnTargetReadsBackTopRowFirstAndDrawsBackOnTheScreen)
{
    // The window reserved two 1024 x 1024 targets.
    EXPECT_EQ(pool_->GetFreeCount(), 2u);
    // Otherwise the request for 20 x 10 would be served by one of the reserved 1024 x 1024
    // targets.
    pool_->SetAllowLarger(false);
    ImageCache* target = gfx::GetImageCache(20, 10, 32, "test", "Test", 1);
    ASSERT_NE(target, nullptr) << gltest::g_log;
    EXPECT_EQ(target->GetWidth(), 32u); // powers of two
    EXPECT_EQ(target->GetHeight(), 16u);

    // Offsets belong to the screen. BeginRender sets them to zero so that drawing starts at the
    // target's own corner, and EndRender must bring back exactly these values.
    gfx::SetPixelOffsets(3, 4);
    ASSERT_TRUE(target->BeginRender());
    int32_t ox = -1, oy = -1;
    gfx::GetPixelOffsets(ox, oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_TRUE(gfx::IsRenderingToImageCache());
    target->Clear(kCacheBlue);
    Draw(0, 0, 8, 4, kCacheRed);
    target->EndRender();
    EXPECT_FALSE(gfx::IsRenderingToImageCache());
    gfx::GetPixelOffsets(ox, oy);
    EXPECT_EQ(ox, 3);
    EXPECT_EQ(oy, 4);
    EXPECT_TRUE(target->HasContent());
    EXPECT_EQ(target->GetBeginCount(), 1u);
    EXPECT_EQ(target->GetEndCount(), 1u);

    const std::vector<uint32_t> pixels = Pixels(target);
    ASSERT_EQ(pixels.size(), 32u * 16u);
    EXPECT_EQ(pixels[0], kCacheRed);
    // The block covers columns 0 to 7 and rows 0 to 3, so this is its last pixel. The next two
    // checks look just past its right and lower edges.
    EXPECT_EQ(pixels[3 * 32 + 7], kCacheRed);
    EXPECT_EQ(pixels[8], kCacheBlue);
    EXPECT_EQ(pixels[4 * 32], kCacheBlue);
    EXPECT_EQ(pixels[15 * 32 + 31], kCacheBlue);

    // Drawn as an image: the scene is the target again, v = 0 is the top.
    gl_->SetTexture(0, nullptr);
    target->Bind(0);
    // Binding a target also gives the shaders its width, as they can't take it from an ordinary
    // texture here.
    EXPECT_FLOAT_EQ(gl_->GetShaderParamWidth(), 32.0f);
    Vertex2D v[6];
    // As large as the target, so each target pixel lands on one screen pixel.
    gltest::Quad(v, 0, 0, 32, 16, 0xFFFFFFFFu);
    gl_->DrawVertex2D(v, 6, gfx::PRIM_TRIANGLELIST);
    EXPECT_EQ(Screen(2, 1), gltest::Rgb(kCacheRed));
    EXPECT_EQ(Screen(20, 1), gltest::Rgb(kCacheBlue));
    EXPECT_EQ(Screen(2, 10), gltest::Rgb(kCacheBlue));
    EXPECT_EQ(Screen(2, 20), gltest::Rgb(0xFF000000u)); // below the quad: untouched

    // A smaller request lent the larger target shows only its share.
    gfx::ReleaseImageCache(target);
    pool_->SetAllowLarger(true);
    ImageCache* again = gfx::GetImageCache(16, 8, 32, "test", "Test", 2);
    // The returned 32 x 16 target has a smaller area than the reserved ones, so it wins. The
    // request for 16 x 8 fills half of it on each axis.
    EXPECT_EQ(again, target);
    math::Vec2 uv;
    again->ScaleUV(uv, math::Vec2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(uv.x, 0.5f);
    EXPECT_FLOAT_EQ(uv.y, 0.5f);
}

// A target larger than the screen is drawn into over its whole size, with the same pixel
// coordinates as a smaller one (the screen's size must not cut it off).
TEST_F(GLTargetTest, ATargetLargerThanTheScreenIsDrawnOverItsWholeSize)
{
    pool_->SetAllowLarger(false);
    struct Case {
        int32_t w, h;
    };
    // Larger than the screen on both sides, only in width, only in height, and smaller than it.
    for (const Case& c : {Case{64, 64}, Case{128, 32}, Case{32, 64}, Case{16, 16}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ImageCache* target = gfx::GetImageCache(c.w, c.h, 32, "test", "Test", 1);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(target->GetWidth(), static_cast<uint32_t>(c.w));
        ASSERT_EQ(target->GetHeight(), static_cast<uint32_t>(c.h));
        ASSERT_TRUE(target->BeginRender());
        target->Clear(kCacheBlue);
        gl_->SetTexture(0, nullptr);
        Draw(0, 0, 8, 4, kCacheRed);
        // The far corner's last pixel, beyond the screen for the larger targets.
        const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        // A single pixel: for 64 x 64 it covers (63, 63), index 4095. Its left neighbour, 4094,
        // must stay blue, which catches a shift or a stretch.
        Draw(w - 1, h - 1, w, h, kCacheGreen);
        target->EndRender();
        const std::vector<uint32_t> pixels = Pixels(target);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.w * c.h));
        EXPECT_EQ(pixels[0], kCacheRed);
        EXPECT_EQ(pixels[3 * c.w + 7], kCacheRed);
        EXPECT_EQ(pixels[3 * c.w + 8], kCacheBlue);
        EXPECT_EQ(pixels[4 * c.w], kCacheBlue);
        EXPECT_EQ(pixels[static_cast<size_t>(c.w * c.h - 1)], kCacheGreen);
        EXPECT_EQ(pixels[static_cast<size_t>(c.w * c.h - 2)], kCacheBlue);
        gfx::ReleaseImageCache(target);
    }
    // The screen's viewport is back after the render.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL_VIEWPORT returns x, y, width and height, so the size is in entries 2 and 3.
    EXPECT_EQ(viewport[2], static_cast<GLint>(kSize));
    EXPECT_EQ(viewport[3], static_cast<GLint>(kSize));
}

TEST_F(GLTargetTest, ContentSurvivesDeviceLossThroughItsBackup)
{
    pool_->SetAllowLarger(false);
    ImageCache* target = gfx::GetImageCache(32, 16, 32, "test", "Test", 1);
    ASSERT_NE(target, nullptr);
    RenderPattern(target);
    const std::vector<uint32_t> before = Pixels(target);
    ASSERT_EQ(before[0], kCacheRed);

    ASSERT_TRUE(target->StoreBuffer());
    // The device part is 32 x 16 x 32 bits per pixel = 16,384, and the backup adds four per pixel,
    // 2,048. After the loss only the second part remains.
    EXPECT_EQ(target->GetMemorySize(), 32u * 16u * 32u + 32u * 16u * 4u);
    // The target is lent, so it must not be skipped, and its backup has to stay for RestoreBuffer.
    pool_->ReleaseDeviceObjects(false, false);
    EXPECT_FALSE(target->HasContent());
    EXPECT_EQ(target->GetMemorySize(), 32u * 16u * 4u);
    EXPECT_EQ(target->ReadPixels(), nullptr);

    // Makes the device objects again before it puts the stored pixels back, as the log line shows.
    ASSERT_TRUE(target->RestoreBuffer()) << gltest::g_log;
    EXPECT_TRUE(LogHas("recreating render target 32x16"));
    EXPECT_TRUE(target->HasContent());
    EXPECT_EQ(Pixels(target), before);

    // Another target of the same size takes a copy.
    ImageCache* copy = gfx::GetImageCache(32, 16, 32, "test", "Test", 2);
    ASSERT_NE(copy, nullptr);
    // The first target is still lent, so the pool has to hand out another one; otherwise the copy
    // would prove nothing.
    ASSERT_NE(copy, target);
    copy->CopyBufferFrom(target);
    EXPECT_EQ(Pixels(copy), before);

    // A target that lost its objects makes them again when it is next drawn into.
    pool_->ReleaseDeviceObjects(false, true);
    EXPECT_FALSE(target->HasBackup());
    // No restore is needed first: BeginRender creates the lost objects, and the pattern covers the
    // whole target again.
    RenderPattern(target);
    EXPECT_EQ(Pixels(target), before);
}

TEST_F(GLTargetTest, CopiesTheBackBufferOnlyIntoA32BitTargetAsLargeAsTheScreen)
{
    gl_->SetTexture(0, nullptr);
    Draw(0, 0, kSize, kSize, kCacheGreen);
    Draw(0, 0, 4, 2, kCacheRed);
    pool_->SetAllowLarger(false);
    struct Case {
        int32_t w, h, bpp;
        bool ok;
    };
    for (const Case& c : {Case{16, 16, 32, false}, Case{32, 32, 16, false}, Case{32, 32, 32, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bpp);
        // Cleared for each case, or the message from the refused targets would spoil the check of
        // the accepted one.
        gltest::g_log.clear();
        ImageCache* target = gfx::GetImageCache(c.w, c.h, c.bpp, "test", "Test", 1);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->FromBackBuffer(), c.ok);
        // Both refusals write the same line, also the one for the wrong depth, although the text
        // speaks only of size.
        EXPECT_EQ(LogHas("Target image cache to copy backbuffer is of insufficient size"), !c.ok);
        if (c.ok) {
            const std::vector<uint32_t> pixels = Pixels(target);
            EXPECT_EQ(pixels[0], kCacheRed);
            // Last pixel of the red 4 x 2 block; the next check takes the first one below it.
            // Together they show that the copy isn't upside down.
            EXPECT_EQ(pixels[1 * 32 + 3], kCacheRed);
            EXPECT_EQ(pixels[2 * 32], kCacheGreen);
            EXPECT_EQ(pixels[31 * 32 + 31], kCacheGreen);
        }
    }
}

TEST_F(GLTargetTest, BlurEditsThePixelsOnTheCard)
{
    pool_->SetAllowLarger(false);
    ImageCache* target = gfx::GetImageCache(32, 16, 32, "test", "Test", 1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->BeginRender());
    target->Clear(0xFF000000u);
    gl_->SetTexture(0, nullptr);
    Draw(8, 0, 9, 16, 0xFFFFFFFFu); // one white column
    target->EndRender();

    const int32_t table[3] = {1, 1, 1};
    // Divisor 0 means the sum of the table, here 3.
    target->Blur(table, 3, 1, 0);
    const std::vector<uint32_t> pixels = Pixels(target);
    // The window is one row high, so the first and last rows must not fade.
    for (uint32_t y : {0u, 15u}) {
        // The edge columns miss one pixel of their window: their alpha fades to 2/3.
        EXPECT_EQ(pixels[y * 32 + 0], 0xAA000000u);
        // Column 31 sees only columns 30 and 31, but the divisor stays 3: 2 x 255 / 3 = 170, or
        // 0xAA.
        EXPECT_EQ(pixels[y * 32 + 31], 0xAA000000u);
        EXPECT_EQ(pixels[y * 32 + 6], 0xFF000000u);
        // One white pixel of three gives 255 / 3 = 85, or 0x55, in columns 7 to 9, while alpha
        // sums three full values and stays 255. Columns 6 and 10 don't reach the white column.
        EXPECT_EQ(pixels[y * 32 + 7], 0xFF555555u);
        EXPECT_EQ(pixels[y * 32 + 8], 0xFF555555u);
        EXPECT_EQ(pixels[y * 32 + 9], 0xFF555555u);
        EXPECT_EQ(pixels[y * 32 + 10], 0xFF000000u);
    }
}

TEST_F(GLTargetTest, SavesItsPictureTopRowFirst)
{
    pool_->SetAllowLarger(false);
    ImageCache* target = gfx::GetImageCache(32, 16, 32, "test", "Test", 1);
    ASSERT_NE(target, nullptr);
    RenderPattern(target);
    const std::string path = folder_.File("target.png");
    ASSERT_TRUE(target->SaveToFile(path, "PNG")) << gltest::g_log;
    const std::string bytes = testsupport::ReadText(path);
    gfx::DecodedImage image;
    std::string error;
    ASSERT_TRUE(gfx::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error)) << error;
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 16u);
    const std::vector<uint8_t>& rgba = image.levels[0].bytes;
    EXPECT_EQ((std::vector<uint8_t>{rgba[0], rgba[1], rgba[2]}), (std::vector<uint8_t>{255, 0, 0}));
    // First pixel of row 15 at four bytes per pixel, byte 1920. It lies below the red block, so a
    // picture saved upside down would show red here.
    const size_t bottom = (15 * 32) * 4;
    EXPECT_EQ((std::vector<uint8_t>{rgba[bottom], rgba[bottom + 1], rgba[bottom + 2]}),
              (std::vector<uint8_t>{0, 0, 255}));

    // With its texture gone the target has nothing to save. SaveToFile has to report that and name
    // the path in the log.
    target->ReleaseDeviceObjects();
    EXPECT_FALSE(target->SaveToFile(path, "png"));
    EXPECT_TRUE(LogHas("Invalid image cache texture, cannot save file " + path));
}
