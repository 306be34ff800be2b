// The Graphics base: the process-wide object, its shared state and the operations the base
// implements itself. A RecordingGraphics stands in for the device.
#include "graphics/graphics.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "graphics/alpha_mask.h"
#include "graphics/draw2d.h"
#include "graphics/gl/gl_graphics.h"
#include "graphics/dynamic_image.h"
#include "graphics/recording_graphics.h"
#include "graphics/theora_stream.h"

namespace {

// A pool that only notes what the Graphics object asked of it.
class CountingPool : public ImageCachePoolBase {
public:
    // The log is borrowed, not owned. It must outlive the pool, because the destructor writes one
    // last entry to it.
    explicit CountingPool(std::vector<std::string>* log) : log_(log) {}
    ~CountingPool() override { log_->push_back("destroyed"); }
    ImageCache* Get(int32_t width, int32_t height, int32_t bpp, const char* file, const char* function,
                    int32_t line) override
    {
        log_->push_back("Get " + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bpp) +
                        " " + file + " " + function + " " + std::to_string(line));
        // Only the address of marker is handed out, dressed as a target. It is good for comparing
        // and passing back, but nothing may read through it, since no ImageCache lives there.
        return reinterpret_cast<ImageCache*>(&marker);
    }
    void Release(ImageCache* target) override
    {
        // The address tells whether the pointer that Get lent came back unchanged through the
        // layers in between.
        log_->push_back(target == reinterpret_cast<ImageCache*>(&marker) ? "Release marker" : "Release other");
    }
    void Reserve(int32_t count, int32_t width, int32_t height, int32_t bpp) override { log_->push_back("Reserve"); }
    void GetStats(int32_t& usedCount, int32_t& freeCount, int32_t& usedMemory, int32_t& freeMemory) override
    {
        // Four different values, so two outputs swapped on the way through the forwarding calls
        // would show.
        usedCount = 1;
        freeCount = 2;
        usedMemory = 3;
        freeMemory = 4;
    }
    void DeleteFree() override { log_->push_back("DeleteFree"); }
    void DeleteAll() override { log_->push_back("DeleteAll"); }
    void ReleaseDeviceObjects(bool skipUsed, bool freeBackups) override
    {
        // Writes the two flags as digits, skipUsed first: "00" means lent targets are included and
        // backups are kept.
        log_->push_back(std::string("ReleaseDeviceObjects ") + (skipUsed ? "1" : "0") + (freeBackups ? "1" : "0"));
    }

    int marker = 0;

private:
    std::vector<std::string>* log_;
};

// Satisfies the abstract texture calls without a device, so the registry can be tested with
// nothing but stream addresses and their clips.
class FakeStream : public TheoraStream {
public:
    bool CreateTexture() override { return true; }
    bool SynchTexture() override { return true; }
    void ReleaseTexture() override {}
};

// Counts the release calls that reach it, which lets a test tell one notification from none or
// from two.
class FakeDynamicImage : public DynamicImage {
public:
    FakeDynamicImage() : DynamicImage(4, 4, 32) {}
    void ReleaseTexture() override { ++released; }
    int released = 0;
};

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Create keeps an object that already exists, so one left by an earlier test must go
        // first. Otherwise the new recorder would be dropped and rec would point to freed memory.
        Graphics::Destroy();
        gfx::ResetForTests();
        auto owned = std::make_unique<RecordingGraphics>();
        // The raw pointer is taken before the move, because owned is empty once Create has been
        // called.
        rec = owned.get();
        ASSERT_EQ(Graphics::Create(std::move(owned)), rec);
    }
    void TearDown() override
    {
        Graphics::Destroy();
        gfx::ResetForTests();
    }

    // The margin bars of the last draw as {x0, y0, x1, y1}, six vertices each.
    std::vector<std::vector<float>> Bars() const
    {
        std::vector<std::vector<float>> bars;
        const RecordingGraphics::Call* draw = rec->FindLast("DrawVertex2D");
        if (!draw) return bars;
        // Steps over whole groups of six and ignores a shorter rest. With 12 vertices, i runs 0
        // and 6, then stops as 12 + 6 exceeds 12. Adding to i rather than subtracting from the
        // size avoids unsigned wrap when there are fewer than six.
        for (size_t i = 0; i + 6 <= draw->vertices.size(); i += 6) {
            // Vertices 0 and 2 of a bar's first triangle are opposite corners, so these two are
            // enough to give the rectangle.
            const Vertex2D* v = &draw->vertices[i];
            bars.push_back({v[0].x, v[0].y, v[2].x, v[2].y});
        }
        return bars;
    }

    // Not owned: the process-wide Graphics object is this recorder, and the pointer dangles after
    // Graphics::Destroy.
    RecordingGraphics* rec = nullptr;
};

} // namespace

TEST(GraphicsLayoutTest, VerticesKeepTheirByteLayout)
{
    // The GL attribute pointers read these offsets; a reordered field would scramble every draw.
    EXPECT_EQ(offsetof(Vertex2D, rhw), 12u);
    // The four-byte rhw at 12 ends where color starts, and the four-byte color in turn ends at 20,
    // where u starts.
    EXPECT_EQ(offsetof(Vertex2D, color), 16u);
    EXPECT_EQ(offsetof(Vertex2D, u), 20u);
    EXPECT_EQ(offsetof(FatVertex2D, color), 16u);
    EXPECT_EQ(offsetof(FatVertex2D, u1), 28u);
    // Vertex3D has its color at 12, where Vertex2D keeps rhw, so the two layouts can't share
    // attribute offsets.
    EXPECT_EQ(offsetof(Vertex3D, color), 12u);
    EXPECT_EQ(offsetof(Vertex3D, v), 20u);
    Vertex2D v;
    EXPECT_EQ(v.rhw, 1.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(GraphicsLayoutTest, PrimitiveCounts)
{
    struct Case {
        int32_t kind;
        uint32_t n;
        uint32_t expected;
    };
    // Lists divide and round down: 7 points make 3 lines or 2 triangles. Strips and fans subtract
    // 1 for lines or 2 for triangles, and stop at 0 instead of wrapping: a fan of 1 gives 0.
    // Unknown kinds count as triangle lists, so 42 with 7 gives 2 and -1 with 9 gives 3.
    const Case cases[] = {
        {gfx::PRIM_POINTLIST, 7, 7},     {gfx::PRIM_LINELIST, 7, 3},     {gfx::PRIM_LINESTRIP, 7, 6},
        {gfx::PRIM_LINESTRIP, 0, 0},     {gfx::PRIM_TRIANGLELIST, 7, 2}, {gfx::PRIM_TRIANGLESTRIP, 7, 5},
        {gfx::PRIM_TRIANGLEFAN, 7, 5},   {gfx::PRIM_TRIANGLEFAN, 1, 0},  {gfx::PRIM_TRIANGLESTRIP, 2, 0},
        {42, 7, 2},                      {-1, 9, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gfx::PrimitiveCount(c.kind, c.n), c.expected) << "kind " << c.kind << " n " << c.n;
    }
}

TEST(GraphicsLifecycleTest, OneObjectFromCreateToShutdown)
{
    Graphics::Destroy();
    EXPECT_EQ(Graphics::GetInstance(), nullptr);
    Graphics::ShutdownStreams(); // nothing to shut down

    auto first = std::make_unique<RecordingGraphics>();
    RecordingGraphics* firstPtr = first.get();
    EXPECT_EQ(Graphics::Create(std::move(first)), firstPtr);
    EXPECT_EQ(Graphics::GetInstance(), firstPtr);
    // Formats are registered during Create, once for the object that is kept. The count is read
    // again after the second Create to show that it doesn't repeat the step.
    EXPECT_EQ(firstPtr->CountCalls("RegisterImageFormats"), 1u);

    // A second creation keeps the first object.
    EXPECT_EQ(Graphics::Create(std::make_unique<RecordingGraphics>()), firstPtr);
    EXPECT_EQ(Graphics::GetInstance(), firstPtr);
    EXPECT_EQ(firstPtr->CountCalls("RegisterImageFormats"), 1u);

    std::vector<std::string> poolLog;
    firstPtr->SetImageCachePool(std::make_unique<CountingPool>(&poolLog));
    Graphics::ShutdownStreams();
    EXPECT_EQ(Graphics::GetInstance(), nullptr);
    // The order matters: the pool is told to delete its targets while it still exists, and only
    // then is it destroyed.
    EXPECT_EQ(poolLog, (std::vector<std::string>{"DeleteAll", "destroyed"}));
}

TEST(GraphicsLifecycleTest, CreateMakesTheGLImplementationOnce)
{
    Graphics::Destroy();
    Graphics* g = Graphics::Create();
    ASSERT_NE(g, nullptr);
    // Create without an argument chooses the implementation itself, and the cast checks which
    // class came out.
    EXPECT_NE(dynamic_cast<GLGraphics*>(g), nullptr);
    EXPECT_EQ(Graphics::Create(), g);
    Graphics::Destroy();
    EXPECT_EQ(Graphics::GetInstance(), nullptr);
}

TEST_F(GraphicsTest, DefaultsOfTheSharedState)
{
    EXPECT_EQ(rec->GetScreenWidth(), 0u);
    EXPECT_EQ(rec->GetWindowX(), -1);
    EXPECT_EQ(rec->GetWindowY(), -1);
    EXPECT_EQ(rec->GetDisplayScale(), 1.0f);
    EXPECT_EQ(rec->GetMaxTextureWidth(), -1);
    EXPECT_EQ(rec->GetGraphicsClass(), Graphics::kClassPixelShaders);
    EXPECT_EQ(rec->GetScaleClass(), Graphics::kScaleExact);
    EXPECT_EQ(rec->GetGammaRed(), 0.5f);
    EXPECT_EQ(rec->GetGraphicsInfo(), "Unknown Graphics Info");
    EXPECT_EQ(rec->GetSystemInfo(), "Unknown System Info");
    EXPECT_FALSE(rec->HasDefaultFontShaders());
    EXPECT_EQ(rec->GetShaderPackage("anything"), nullptr);
    uint64_t memory = 7;
    EXPECT_FALSE(rec->GetTextureMemory(memory, true));
    EXPECT_EQ(rec->GetTextureBindsPerFrame(), 0);

    EXPECT_TRUE(rec->AreRenderTargetsEnabled());
    // The write goes through the reference that GetFlags returns, so the next query already sees
    // it.
    rec->GetFlags().renderTargetsDisabled = true;
    EXPECT_FALSE(rec->AreRenderTargetsEnabled());
}

TEST_F(GraphicsTest, ScreenSizeReachesTheTwoDLayer)
{
    EXPECT_TRUE(rec->SetScreenSize(1366, 768));
    EXPECT_EQ(rec->GetScreenWidth(), 1366u);
    EXPECT_EQ(rec->GetScreenHeight(), 768u);
    // The size is held in two places. SetScreenSize has to update the gfx functions as well, or 2D
    // drawing would go on with the old extent.
    EXPECT_EQ(gfx::GetScreenWidth(), 1366u);
    EXPECT_EQ(gfx::GetScreenHeight(), 768u);
}

TEST_F(GraphicsTest, StreamRegistry)
{
    // Construction order sets the registry order, which the comparisons below rely on.
    FakeStream a; // registers itself
    FakeStream b;
    FakeStream c;
    EXPECT_EQ(rec->GetStreams(), (std::vector<TheoraStream*>{&a, &b, &c}));

    rec->RegisterStream(&a); // twice keeps one entry
    rec->RegisterStream(nullptr);
    EXPECT_EQ(rec->GetStreams().size(), 3u);

    rec->UnregisterStream(&b); // order kept
    EXPECT_EQ(rec->GetStreams(), (std::vector<TheoraStream*>{&a, &c}));
    rec->UnregisterStream(&b); // unknown: nothing changes
    EXPECT_EQ(rec->GetStreams(), (std::vector<TheoraStream*>{&a, &c}));

    EXPECT_EQ(rec->CountActiveStreams(), 0);
    // Any non-null address will do as a clip here, since a stream counts as active by having one.
    // The int must not be read as a VideoClip.
    int clip = 0;
    c.SetClip(reinterpret_cast<VideoClip*>(&clip));
    EXPECT_EQ(rec->CountActiveStreams(), 1);
    c.SetClip(nullptr);
    EXPECT_EQ(rec->CountActiveStreams(), 0);
}

TEST_F(GraphicsTest, ScreenshotRequestNames)
{
    struct Case {
        const char* given;
        const char* stored;
    };
    // Only a name with an extension is changed: its last extension is cut off and the rest is put
    // in lower case, folder included. "Shots/A.b.c" loses ".c" and becomes "shots/a.b", while
    // "Shots/Pic" keeps its capitals. Both kinds of slash end a folder name.
    const Case cases[] = {
        {"Shots/A.b.c", "shots/a.b"},
        {"Shots/Pic", "Shots/Pic"},
        {"Pic.PNG", "pic"},
        // A dot in a folder name is not an extension: the shot stays in its folder.
        {"My.Shots/Pic", "My.Shots/Pic"},
        {"../shots/Pic", "../shots/Pic"},
        {"a.d\\Pic.Jpg", "a.d\\pic"},
    };
    for (const Case& c : cases) {
        ScreenshotRequest* r = rec->RequestScreenshot(c.given, 0, nullptr, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->name, c.stored) << c.given;
    }
}

TEST_F(GraphicsTest, NewerScreenshotRequestReplacesThePendingOne)
{
    // The lambda captures nothing, so it can reach this list only because it is static. Being
    // static, the list also survives a repeated run and has to be cleared first.
    static std::vector<std::string> served;
    served.clear();
    auto callback = [](ScreenshotRequest* r) { served.push_back(r->path + " " + std::to_string(r->userValue)); };

    rec->RequestScreenshot("first", ScreenshotRequest::kJpeg, callback, 1);
    ScreenshotRequest* second = rec->RequestScreenshot("second", ScreenshotRequest::kHalfSize, callback, 2);
    EXPECT_EQ(rec->GetPendingScreenshot(), second);
    // The flags are replaced along with the request: kJpeg from the first one isn't merged in,
    // which is why the served path below ends in ".png".
    EXPECT_EQ(second->flags, ScreenshotRequest::kHalfSize);

    rec->BeginScene();
    rec->EndScene();
    // One entry shows that the replaced request was dropped without its callback being run.
    EXPECT_EQ(served, (std::vector<std::string>{"second.png 2"}));
    EXPECT_EQ(rec->GetPendingScreenshot(), nullptr);

    // Served once: the next frame has nothing to serve.
    rec->BeginScene();
    rec->EndScene();
    EXPECT_EQ(served.size(), 1u);
}

TEST_F(GraphicsTest, GammaIsClampedPerChannel)
{
    struct Case {
        float in[3];
        float out[3];
    };
    // Each channel is limited to 0..1 by itself: -1 becomes 0 and 7 becomes 1 while the 0.5
    // between them stays. These values are exact in binary, so plain equality is enough.
    const Case cases[] = {
        {{-1.0f, 0.5f, 7.0f}, {0.0f, 0.5f, 1.0f}},
        {{0.0f, 1.0f, 0.25f}, {0.0f, 1.0f, 0.25f}},
    };
    for (const Case& c : cases) {
        rec->SetGamma(c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(rec->GetGammaRed(), c.out[0]);
        EXPECT_EQ(rec->GetGammaGreen(), c.out[1]);
        EXPECT_EQ(rec->GetGammaBlue(), c.out[2]);
    }
}

TEST_F(GraphicsTest, DisplayScaleIsClampedAndClassified)
{
    struct Case {
        float given;
        float stored;
        int32_t scaleClass;
    };
    // Stored scales stay within 0.1 to 2.0, so 0.05 becomes 0.1 and 3.0 becomes 2.0. The class
    // then compares the stored scale with 1.
    const Case cases[] = {
        {0.5f, 0.5f, Graphics::kScaleBelow}, {1.0f, 1.0f, Graphics::kScaleExact},
        {1.5f, 1.5f, Graphics::kScaleAbove}, {0.0f, 0.1f, Graphics::kScaleBelow},
        {0.05f, 0.1f, Graphics::kScaleBelow}, {3.0f, 2.0f, Graphics::kScaleAbove},
    };
    for (const Case& c : cases) {
        rec->SetDisplayScale(c.given);
        rec->UpdateScaleClass();
        EXPECT_EQ(rec->GetDisplayScale(), c.stored) << c.given;
        EXPECT_EQ(rec->GetScaleClass(), c.scaleClass) << c.given;
    }
}

TEST_F(GraphicsTest, BlendModes)
{
    rec->SetAdditiveBlend(true);
    EXPECT_EQ(rec->GetRenderMode(gfx::RM_ALPHATEST), 0);
    EXPECT_EQ(rec->GetRenderMode(gfx::RM_SRCBLEND), gfx::BLEND_SRCALPHA);
    // Additive blending keeps the destination at full weight, so drawing can only brighten. The
    // normal mode below weights it by one minus the source alpha.
    EXPECT_EQ(rec->GetRenderMode(gfx::RM_DESTBLEND), gfx::BLEND_ONE);

    rec->SetAdditiveBlend(false);
    EXPECT_EQ(rec->GetRenderMode(gfx::RM_SRCBLEND), gfx::BLEND_SRCALPHA);
    EXPECT_EQ(rec->GetRenderMode(gfx::RM_DESTBLEND), gfx::BLEND_INVSRCALPHA);
}

TEST_F(GraphicsTest, FilteringFlag)
{
    rec->SetFilteringCache(true);
    EXPECT_TRUE(rec->GetFiltering());
    // The qualified name bypasses virtual dispatch and runs the base version, not an override in
    // the recorder.
    rec->Graphics::SetFiltering(false, 1); // only sampler 0 stores the flag
    EXPECT_TRUE(rec->GetFiltering());
    rec->Graphics::SetFiltering(false, 0);
    EXPECT_FALSE(rec->GetFiltering());
}

TEST_F(GraphicsTest, PixelOffsetsAndWindowPosition)
{
    rec->SetPixelOffsets(12, -3);
    int32_t x = 0, y = 0;
    rec->GetPixelOffsets(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -3);
    rec->SetWindowPosition(40, 50);
    EXPECT_EQ(rec->GetWindowX(), 40);
    EXPECT_EQ(rec->GetWindowY(), 50);
}

TEST_F(GraphicsTest, ScreenMargins)
{
    struct Case {
        // An offset that isn't positive draws no bars on its axis. For oy = 10 the lower bar
        // starts at 768 - 10 - 2 = 756 and ends 14 further down, at 770.
        int32_t ox, oy;
        // Divides the screen before the sums: at 2 the extent is 683 x 384, so the side bars are
        // 384 + 5 = 389 high and the right one starts at 683 - 10 = 673.
        float scale;
        std::vector<std::vector<float>> bars; // {x0, y0, x1, y1}
    };
    // Screen 1366 x 768.
    const std::vector<Case> cases = {
        {0, 0, 1.0f, {}},
        {-5, 0, 1.0f, {}},
        // Top and bottom only: width trunc(W + 5); bottom at trunc(H) - oy - 2, oy + 4 high.
        {0, 10, 1.0f, {{0, 0, 1371, 10}, {0, 756, 1371, 770}}},
        // Side bars only: ox wide, from y 0, trunc(H + 5) high.
        {20, 0, 1.0f, {{0, 0, 20, 773}, {1346, 0, 1366, 773}}},
        // All four: side bars start at oy; top and bottom widened by 2 ox.
        {20, 10, 1.0f, {{0, 10, 20, 783}, {1346, 10, 1366, 783}, {0, 0, 1411, 10}, {0, 756, 1411, 770}}},
        // Display scale 2: the margins cover the screen's extent divided by the scale.
        {10, 0, 2.0f, {{0, 0, 10, 389}, {673, 0, 683, 389}}},
    };
    rec->SetScreenSize(1366, 768);
    for (const Case& c : cases) {
        // Drops the calls of the previous case, so that indexes 0 and 1 below belong to this draw.
        rec->ClearCalls();
        rec->SetDisplayScale(c.scale);
        gfx::SetPixelOffsets(c.ox, c.oy);
        rec->DrawScreenMargins();
        const std::string label = std::to_string(c.ox) + "," + std::to_string(c.oy);
        if (c.bars.empty()) {
            // Without margins nothing at all is called, so the bound texture stays as it was.
            EXPECT_EQ(rec->GetCalls().size(), 0u) << label;
            continue;
        }
        // All bars go out in one draw call. The assertion also guards the indexing that follows.
        ASSERT_EQ(rec->GetCallNames(), (std::vector<std::string>{"SetTexture", "DrawVertex2D"})) << label;
        // A null texture leaves the bars in their plain vertex colour.
        EXPECT_EQ(rec->GetCalls()[0].object, nullptr);
        const RecordingGraphics::Call& draw = rec->GetCalls()[1];
        EXPECT_EQ(draw.ints[1], gfx::PRIM_TRIANGLELIST);
        EXPECT_EQ(draw.vertices.size(), c.bars.size() * 6) << label;
        EXPECT_EQ(Bars(), c.bars) << label;
        for (const Vertex2D& v : draw.vertices) {
            EXPECT_EQ(v.color, 0xFF000000u);
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(v.rhw, 1.0f);
            EXPECT_EQ(v.u, 0.0f);
        }
    }
    // The second triangle of a bar closes on (x0, y1).
    const Vertex2D& last = rec->FindLast("DrawVertex2D")->vertices[5];
    EXPECT_EQ(last.x, 0.0f);
    EXPECT_EQ(last.y, 389.0f);
}

TEST_F(GraphicsTest, ImageCachePoolForwarding)
{
    // Starting at 9 proves that the zeros below were written, not just left over.
    int32_t used = 9, free = 9, usedMem = 9, freeMem = 9;

    // Without a pool: null, ignored, zeros.
    EXPECT_EQ(gfx::GetImageCache(64, 64, 32, "f", "fn", 1), nullptr);
    gfx::ReleaseImageCache(nullptr);
    gfx::GetImageCacheStats(used, free, usedMem, freeMem);
    EXPECT_EQ(used + free + usedMem + freeMem, 0);
    rec->MaintainImageCaches();
    rec->ReleaseDeviceResources();

    std::vector<std::string> log;
    auto pool = std::make_unique<CountingPool>(&log);
    // Kept because the pool moves into the Graphics object, while the test still needs the address
    // of its marker.
    CountingPool* poolPtr = pool.get();
    rec->SetImageCachePool(std::move(pool));
    ImageCache* target = gfx::GetImageCache(64, 32, 32, "atlas", "Build", 7);
    EXPECT_EQ(target, reinterpret_cast<ImageCache*>(&poolPtr->marker));
    gfx::ReleaseImageCache(target);
    gfx::GetImageCacheStats(used, free, usedMem, freeMem);
    EXPECT_EQ(std::vector<int32_t>({used, free, usedMem, freeMem}), std::vector<int32_t>({1, 2, 3, 4}));
    rec->MaintainImageCaches();
    rec->ReleaseDeviceResources();
    // Maintenance frees only idle targets. Device loss covers the lent ones too, but keeps backups
    // so that their content can be restored.
    EXPECT_EQ(log, (std::vector<std::string>{"Get 64x32x32 atlas Build 7", "Release marker", "DeleteFree",
                                             "ReleaseDeviceObjects 00"}));

    // The pool must go while log is in scope, as its destructor appends to it.
    rec->DeleteImageCachePool();
    EXPECT_EQ(gfx::GetImageCache(64, 64, 32, "f", "fn", 1), nullptr);

    // Without a Graphics object at all.
    Graphics::Destroy();
    // rec dangles from here on, so only the free gfx functions may be used. They check for a
    // missing object themselves.
    EXPECT_EQ(gfx::GetImageCache(64, 64, 32, "f", "fn", 1), nullptr);
    gfx::GetImageCacheStats(used, free, usedMem, freeMem);
    EXPECT_EQ(used + free + usedMem + freeMem, 0);
}

TEST_F(GraphicsTest, DeviceLossReleasesDynamicTexturesAndMarksHitMasks)
{
    // Without a mask cache none is made just to be marked.
    AlphaMaskCache::ResetForTests();
    // Calls the base implementation directly, since the work on images and masks is done there.
    rec->Graphics::ReleaseDeviceResources();
    EXPECT_FALSE(AlphaMaskCache::Exists());

    FakeDynamicImage a;
    FakeDynamicImage b;
    AlphaMask* used = AlphaMaskCache::GetInstance().Acquire(8, 8);
    ASSERT_NE(used, nullptr);
    rec->Graphics::ReleaseDeviceResources();
    // Exactly one: the images were made after the first release, so only the second one reached
    // them.
    EXPECT_EQ(a.released, 1);
    EXPECT_EQ(b.released, 1);
    // The mask is marked, not freed, and its holder still has to give it back.
    EXPECT_TRUE(used->IsStale());
    AlphaMaskCache::ReleaseMask(&used);
    AlphaMaskCache::ResetForTests();
}
