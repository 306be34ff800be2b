// The screen-scale surface (sizes, drawing into it, stretching it over the window, device loss)
// and the resolution table (reading "infos/resolutions.lua" and choosing the best entry).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gameflow/screen_scale.h"
#include "graphics/draw2d.h"
#include "support/test_support.h"
#include "ui/widget_env.h"

namespace {

using gameflow::ScreenResolutionData;
using gameflow::ScreenResolutionInfo;
using gameflow::ScreenScale;

// Tests the surface that a frame is drawn into at layout size and then stretched over the window,
// and the table that picks a layout for a screen. The surface tests run against a recording
// graphics device and fake render targets: Init takes a target from the pool, BeginDraw and
// EndDraw bracket the drawing, and Present issues one textured quad whose corners and texture
// coordinates are read back from the recorded call. Screen size and pixel offsets are shared gfx
// state, which the code under test changes and has to put back. The table tests write a Lua file
// into a temporary folder, load it and query the entries.
class ScreenScaleTest : public widgetenv::WidgetEnv {
protected:
    void SetUp() override
    {
        // The environment comes up before the log capture and goes down after it, so TearDown
        // undoes the two in reverse.
        WidgetEnv::SetUp();
        testsupport::LogCapture::Start(logDir_.Path());
    }
    void TearDown() override
    {
        testsupport::LogCapture::Stop();
        WidgetEnv::TearDown();
    }
    widgetenv::FakeTarget* Surface(const ScreenScale& scale) const
    {
        // The cast is unchecked and relies on the environment's pool handing out FakeTarget
        // objects. Without a surface the result is null, so call this after a successful Init.
        return static_cast<widgetenv::FakeTarget*>(scale.GetSurface());
    }

    testsupport::TempDir logDir_;
};

TEST_F(ScreenScaleTest, LayoutOf1366By768GivesA2048By1024SurfaceAndItsUVExtent)
{
    ScreenScale scale;
    EXPECT_FALSE(scale.IsActive());
    // Init takes the window size first and the layout size second. Each layout side is rounded up
    // to a power of two for the texture, 1366 to 2048 and 768 to 1024, while the reported screen
    // size becomes the layout size.
    scale.Init(2732, 1536, 1366, 768);
    ASSERT_TRUE(scale.IsActive());
    EXPECT_EQ(scale.GetTextureWidth(), 2048);
    EXPECT_EQ(scale.GetTextureHeight(), 1024);
    EXPECT_EQ(scale.GetSurface()->GetWidth(), 2048u);
    EXPECT_EQ(scale.GetSurface()->GetHeight(), 1024u);
    EXPECT_EQ(scale.GetSurface()->GetBitsPerPixel(), 32u);
    EXPECT_EQ(gfx::GetScreenWidth(), 1366u);
    EXPECT_EQ(gfx::GetScreenHeight(), 768u);

    // Offsets other than zero make the later checks meaningful: the quad must still start at 0, 0,
    // and 3, 4 must be back once Present returns.
    gfx::SetPixelOffsets(3, 4);
    graphics_->ClearCalls();
    // The target counts its binds from creation, so the check compares with the count just before
    // Present.
    const int binds = Surface(scale)->binds;
    scale.Present();
    // The layout fills only part of the texture: 1366 / 2048 = 0.6669922 across and 768 / 1024 =
    // 0.75 down. Stretching the full 0 to 1 range would show the unused border.
    EXPECT_FLOAT_EQ(scale.GetUVExtentX(), 0.6669922f);
    EXPECT_FLOAT_EQ(scale.GetUVExtentY(), 0.75f);
    EXPECT_EQ(Surface(scale)->binds, binds + 1);
    const auto* draw = graphics_->FindLast("DrawVertex2D");
    ASSERT_NE(draw, nullptr);
    const widgetenv::QuadBox box = widgetenv::BoxOf(*draw);
    // Over the whole window, without the letterbox offsets, white, the layout's share of the surface.
    EXPECT_FLOAT_EQ(box.x0, 0.0f);
    EXPECT_FLOAT_EQ(box.y0, 0.0f);
    EXPECT_FLOAT_EQ(box.x1, 2732.0f);
    EXPECT_FLOAT_EQ(box.y1, 1536.0f);
    EXPECT_EQ(box.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(box.u0, 0.0f);
    EXPECT_FLOAT_EQ(box.v0, 0.0f);
    EXPECT_FLOAT_EQ(box.u1, 0.6669922f);
    EXPECT_FLOAT_EQ(box.v1, 0.75f);
    // Afterwards the layout size, the offsets and the layout viewport are back.
    int32_t x = 0;
    int32_t y = 0;
    gfx::GetPixelOffsets(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(gfx::GetScreenWidth(), 1366u);
    const auto* viewport = graphics_->FindLast("SetViewport");
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->viewport.width, 1366u);
    EXPECT_EQ(viewport->viewport.height, 768u);
    // The offsets are global, so they are cleared here to keep them out of later tests.
    gfx::SetPixelOffsets(0, 0);
}

TEST_F(ScreenScaleTest, DrawingIntoTheSurfaceIsBracketedOnce)
{
    ScreenScale scale;
    EXPECT_FALSE(scale.BeginDraw());  // no surface yet
    scale.Init(1024, 512, 800, 600);
    // Drops the calls recorded during Init, so that the counts below belong to BeginDraw and what
    // follows it.
    graphics_->ClearCalls();
    ASSERT_TRUE(scale.BeginDraw());
    EXPECT_TRUE(scale.IsDrawing());
    widgetenv::FakeTarget* target = Surface(scale);
    EXPECT_EQ(target->begins, 1);
    ASSERT_FALSE(target->clears.empty());
    // The clear to opaque black goes through the target itself, which is why the device records no
    // Clear of its own further down.
    EXPECT_EQ(target->clears.back(), 0xFF000000u);
    const auto* viewport = graphics_->FindLast("SetViewport");
    ASSERT_NE(viewport, nullptr);
    // The viewport covers the layout's 800 x 600 and not the whole power-of-two texture, matching
    // the share that Present samples.
    EXPECT_EQ(viewport->viewport.width, 800u);
    EXPECT_EQ(viewport->viewport.height, 600u);
    EXPECT_EQ(graphics_->CountCalls("SetTransform"), 2u);
    EXPECT_EQ(graphics_->CountCalls("Clear"), 0u);  // the camera clears nothing

    EXPECT_FALSE(scale.BeginDraw());  // already drawing
    // Presenting now would sample the texture that is still being rendered into, so the call has
    // to do nothing until EndDraw.
    scale.Present();                  // nothing while drawing
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
    scale.EndDraw();
    EXPECT_FALSE(scale.IsDrawing());
    EXPECT_EQ(target->ends, 1);
    // An EndDraw without a matching BeginDraw is ignored, so the target's end count stays at 1.
    scale.EndDraw();
    EXPECT_EQ(target->ends, 1);

    // A surface that refuses to be drawn into: the scaled frame is skipped.
    target->canRender = false;
    EXPECT_FALSE(scale.BeginDraw());
    EXPECT_FALSE(scale.IsDrawing());
}

TEST_F(ScreenScaleTest, DeviceLossGivesTheSurfaceBackAndTheResetTakesANewOne)
{
    ScreenScale scale;
    EXPECT_FALSE(scale.OnDeviceLost());  // nothing to lose
    EXPECT_FALSE(scale.OnDeviceReset());  // nothing lost
    scale.Init(1024, 512, 1366, 768);
    scale.Init(1024, 512, 1366, 768);  // a second Init gives the first surface back
    // Two Inits with one target in use show that the first was returned. A leak would make this 2.
    EXPECT_EQ(pool_->GetUsedCount(), 1u);
    widgetenv::FakeTarget* target = Surface(scale);
    // The second Init has already handed a target back, so the release count may not start from
    // zero; the check after the loss is relative to it.
    const int releases = target->deviceReleases;

    EXPECT_TRUE(scale.OnDeviceLost());
    EXPECT_TRUE(scale.IsLost());
    EXPECT_FALSE(scale.IsActive());
    // The target is still readable here although it went back to the pool: a returned target is
    // released on the device but not destroyed.
    EXPECT_EQ(target->deviceReleases, releases + 1);
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
    EXPECT_FALSE(scale.BeginDraw());

    EXPECT_TRUE(scale.OnDeviceReset());
    EXPECT_FALSE(scale.IsLost());
    ASSERT_TRUE(scale.IsActive());
    // Init is not called again after the loss, so the layout and window sizes must have been
    // remembered through it.
    EXPECT_EQ(scale.GetLayoutWidth(), 1366);
    EXPECT_EQ(scale.GetWindowHeight(), 512);
    EXPECT_EQ(scale.GetSurface()->GetWidth(), 2048u);
    // The first reset cleared the lost state, so a second one has nothing to restore and returns
    // false.
    EXPECT_FALSE(scale.OnDeviceReset());

    scale.Release();
    EXPECT_FALSE(scale.IsActive());
    EXPECT_EQ(pool_->GetUsedCount(), 0u);
}

// Scale[80] on a 1366 x 768 desktop: started in full screen over the desktop, then Alt+Enter to
// its 1093 x 614 window and back. The stretched quad must cover the output of the moment.
TEST_F(ScreenScaleTest, PresentCoversTheOutputSizeAfterASwitch)
{
    ScreenScale scale;
    scale.Init(1366, 768, 1366, 768);
    ImageCache* surface = scale.GetSurface();
    // The sizes are 0.8, 1 and 1.5 times the layout: 1366 x 0.8 is 1092.8, rounded to 1093, and
    // 1366 x 1.5 is 2049. This covers shrinking, equal size and enlarging.
    const struct {
        int32_t width, height;
    } outputs[] = {{1093, 614}, {1366, 768}, {2049, 1152}};
    for (const auto& output : outputs) {
        SCOPED_TRACE(std::to_string(output.width) + "x" + std::to_string(output.height));
        // Imitates a mode switch that overwrites the global screen size with the output size.
        // SetWindowSize has to put the layout size back afterwards, or layout code would work with
        // the window's size.
        gfx::SetScreenSize(static_cast<uint32_t>(output.width), static_cast<uint32_t>(output.height));
        scale.SetWindowSize(output.width, output.height);
        // Same surface, layout size back as the screen size.
        EXPECT_EQ(scale.GetSurface(), surface);
        EXPECT_EQ(pool_->GetUsedCount(), 1u);
        EXPECT_EQ(gfx::GetScreenWidth(), 1366u);
        EXPECT_EQ(gfx::GetScreenHeight(), 768u);
        graphics_->ClearCalls();
        scale.Present();
        const auto* draw = graphics_->FindLast("DrawVertex2D");
        ASSERT_NE(draw, nullptr);
        const widgetenv::QuadBox box = widgetenv::BoxOf(*draw);
        EXPECT_FLOAT_EQ(box.x1, static_cast<float>(output.width));
        EXPECT_FLOAT_EQ(box.y1, static_cast<float>(output.height));
        // The texture share depends on layout and texture alone, so it stays the same for each
        // output while the quad's corners change.
        EXPECT_FLOAT_EQ(box.u1, 1366.0f / 2048.0f);
        EXPECT_FLOAT_EQ(box.v1, 0.75f);
        EXPECT_EQ(gfx::GetScreenWidth(), 1366u);
    }

    // A minimised window reports no size: the last one stays.
    scale.SetWindowSize(0, 0);
    EXPECT_EQ(scale.GetWindowWidth(), 2049);
    EXPECT_EQ(scale.GetWindowHeight(), 1152);

    // Changed while the surface was lost: the re-created one is stretched over the new size.
    ASSERT_TRUE(scale.OnDeviceLost());
    scale.SetWindowSize(1093, 614);
    ASSERT_TRUE(scale.OnDeviceReset());
    EXPECT_EQ(scale.GetWindowWidth(), 1093);
    EXPECT_EQ(scale.GetWindowHeight(), 614);
    EXPECT_EQ(scale.GetLayoutWidth(), 1366);
    EXPECT_EQ(scale.GetTextureWidth(), 2048);
    scale.Release();
}

TEST_F(ScreenScaleTest, WithoutRenderTargetsDrawingStaysDirect)
{
    graphics_->DeleteImageCachePool();
    // The pool has just been deleted, so the fixture's pointer is cleared rather than left
    // dangling.
    pool_ = nullptr;
    ScreenScale scale;
    scale.Init(1024, 512, 1366, 768);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(scale.BeginDraw());
    graphics_->ClearCalls();
    scale.Present();
    EXPECT_EQ(graphics_->CountCalls("DrawVertex2D"), 0u);
}

// Adds table helpers to the surface fixture, whose log capture the tests use to check the messages
// about dropped entries.
class ResolutionTableTest : public ScreenScaleTest {
protected:
    void WriteTable(const std::string& text)
    {
        const std::string path = data_.File(ScreenResolutionData::kFileName);
        // The table's file name includes a folder, and writing a file does not create its parent
        // folders.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::WriteText(path, text);
    }
    // Lists the names in table order, so one comparison checks both which entries survived and
    // their sequence.
    static std::vector<std::string> Names(const ScreenResolutionData& table)
    {
        std::vector<std::string> names;
        for (const ScreenResolutionInfo* info : table.GetEntries()) names.push_back(info->name.GetName());
        return names;
    }
    // Builds the platform filter from a separated list. An empty text gives an empty list, which
    // filters nothing out.
    static num::HashedNameList Platforms(const std::string& text)
    {
        num::HashedNameList list;
        num::SplitNames(text, list);
        return list;
    }
};

// Of the ten entries five survive. Dropped are the one without a width, the two with a zero side,
// the one without a name, and "xga", which repeats "XGA" because names ignore case.
constexpr const char* kResolutionTableText = R"(
Resolutions = {
    { Name = "HD", Width = 1920, Height = 1080, UIPostCat = "wide, hd|big", PlayspaceOffsetX = 12.5,
      PlayspaceOffsetY = -4, PlayspaceScale = 1.5, Platform = "pc" },
    { Name = "Laptop", Width = 1366, Height = 768 },
    { Name = "NoWidth", Height = 600 },
    { Name = "ZeroWidth", Width = 0, Height = 600 },
    { Name = "ZeroHeight", Width = 800, Height = 0 },
    { Width = 1024, Height = 768 },
    { Name = "XGA", Width = 1024, Height = 768, Platform = "pc|mac" },
    { Name = "SVGA", Width = 800, Height = 600, PlayspaceScale = "big" },
    { Name = "xga", Width = 640, Height = 480 },
    { Name = "QXGA", Width = 2048, Height = 1536, Platform = "mac" },
}
)";

TEST_F(ResolutionTableTest, EntriesAreReadInOrderAndBrokenOnesDropped)
{
    WriteTable(kResolutionTableText);
    ScreenResolutionData table;
    table.Load();
    EXPECT_FALSE(table.HasState());
    EXPECT_EQ(Names(table), (std::vector<std::string>{"HD", "Laptop", "XGA", "SVGA", "QXGA"}));
    EXPECT_EQ(table.GetCount(), 5u);

    const ScreenResolutionInfo* hd = table.Find("hd");
    ASSERT_NE(hd, nullptr);
    EXPECT_EQ(hd->width, 1920);
    EXPECT_EQ(hd->height, 1080);
    // The source text mixes a comma and a bar, and both separate names; the list prints with
    // commas throughout.
    EXPECT_EQ(hd->uiVariants.ToString(), "wide, hd, big");
    EXPECT_FLOAT_EQ(hd->playspaceOffsetX, 12.5f);
    EXPECT_FLOAT_EQ(hd->playspaceOffsetY, -4.0f);
    EXPECT_FLOAT_EQ(hd->playspaceScale, 1.5f);
    EXPECT_EQ(hd->platforms.ToString(), "pc");

    const ScreenResolutionInfo* svga = table.Find("SVGA");
    ASSERT_NE(svga, nullptr);
    EXPECT_FLOAT_EQ(svga->playspaceScale, 1.0f);  // a value of the wrong type takes the default
    EXPECT_FLOAT_EQ(svga->playspaceOffsetX, 0.0f);
    EXPECT_TRUE(svga->uiVariants.empty());
    EXPECT_TRUE(svga->platforms.empty());
    EXPECT_EQ(table.Find("XGA")->width, 1024);  // the first of two entries of one name
    EXPECT_TRUE(testsupport::LogCapture::Contains("Duplicate named set entry: xga"));
    for (const char* dropped : {"NoWidth", "ZeroWidth", "ZeroHeight"}) {
        EXPECT_EQ(table.Find(dropped), nullptr) << dropped;
    }
    EXPECT_TRUE(testsupport::LogCapture::Contains("Resolution ZeroWidth dropped"));

    // A reload starts afresh.
    WriteTable("Resolutions = { { Name = \"Only\", Width = 640, Height = 480 } }");
    table.Load();
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Only"}));
}

TEST_F(ResolutionTableTest, TheBestEntryByAspectThenPixelsThenOrderWithPlatformFilter)
{
    WriteTable(kResolutionTableText);
    ScreenResolutionData table;
    table.Load();
    struct Case {
        int width;
        int height;
        const char* platforms;
        const char* best;  // null: none
    };
    // Distance is measured on the sides, not the area. For 912 x 684, XGA is 112 and 84 away and
    // SVGA is also 112 and 84 away, so order decides; by pixel count SVGA would have won. With a
    // filter, an entry passes only if all its platforms are in the list. A height of zero gives no
    // aspect ratio and therefore no result.
    const Case cases[] = {
        {1366, 768, "", "Laptop"},       // aspect difference 0 beats 1920 x 1080's 0.0009
        {1920, 1080, "", "HD"},
        {1024, 768, "", "XGA"},          // three 4:3 entries: the nearest in pixels
        {900, 675, "", "SVGA"},
        {912, 684, "", "XGA"},           // XGA and SVGA equally near: the earlier entry
        {1024, 768, "mac", "SVGA"},      // XGA needs pc as well; entries without platforms pass
        {1024, 768, "mac, pc", "XGA"},
        {1366, 768, "mac", "Laptop"},
        {2048, 1536, "pc", "SVGA"},      // XGA needs mac as well, QXGA is mac only
        {2048, 1536, "", "QXGA"},
        {1920, 1080, "console", "Laptop"},
        {1024, 0, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " [" + c.platforms + "]");
        const ScreenResolutionInfo* best = table.FindBestResolution(c.width, c.height, Platforms(c.platforms));
        if (!c.best) {
            EXPECT_EQ(best, nullptr);
            continue;
        }
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->name.GetName(), c.best);
    }

    // A table that was never loaded must answer null as well, so callers have to check the result.
    ScreenResolutionData empty;
    EXPECT_EQ(empty.FindBestResolution(1366, 768, {}), nullptr);
}

TEST_F(ResolutionTableTest, AMissingOrBrokenFileGivesAnEmptyTable)
{
    ScreenResolutionData table;
    // No file has been written yet in this test, so this is the missing-file case.
    EXPECT_FALSE(table.LoadFile(ScreenResolutionData::kFileName));
    EXPECT_EQ(table.GetCount(), 0u);
    // The text stops in the middle of an entry, which is a Lua syntax error. The load must fail as
    // a whole and keep no partial entry.
    WriteTable("Resolutions = { { Name = \"A\", Width = ");
    EXPECT_FALSE(table.LoadFile(ScreenResolutionData::kFileName));
    EXPECT_TRUE(table.GetEntries().empty());
}

} // namespace
