// The game's application object without a window: what it does to the file system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/vfs.h"
#include "game/rules/zel_app.h"
#include "gameflow/screen_scale.h"
#include "support/test_support.h"
#include "ui/ui_edition.h"
#include "ui/ui_manager.h"
#include "ui/ui_version_replacer.h"
#include "ui/ui_widget.h"

namespace {

// Tests ZELApp at two levels: live objects that mount packs and load panels, and static helpers
// for window size, command line, layout and save names, which are called without building an
// application. The tests that touch files work in a temp folder set as the data root of the VFS
// singleton. That singleton, the log and the UI tables outlive a test, so each such test resets
// what it shares on the way in and out. Data files are written before the object or table that
// reads them is loaded, since changes on disk show only after another mount or reload.
class ZELAppMountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        // The application goes before the VFS reset, so it is never left alive over a VFS that has
        // already been emptied.
        application.reset();
        vfs::VFS::ResetForTests();
        // The application opened the log in the temp folder.
        testsupport::LogCapture::Stop();
    }
    // Writes a pack with a single entry, replacing an earlier pack of the same name. A failed
    // ASSERT here leaves only this helper, not the calling test, so a test goes on and fails later
    // at its reads.
    void WritePack(const std::string& name, const std::string& entry, const std::string& text)
    {
        vfs::ArchiveWriter writer;
        ASSERT_TRUE(writer.AddEntry(entry, text.data(), static_cast<uint32_t>(text.size())));
        ASSERT_TRUE(writer.WriteToFile(dir.File(name)));
    }
    // A file that is not found reads as an empty string, so the tests compare against non-empty
    // text. The size is passed on explicitly because the bytes need no terminator.
    static std::string ReadData(const std::string& name)
    {
        vfs::FileData data;
        if (!vfs::VFS::GetInstance().GetFile(name, data)) return {};
        return std::string(reinterpret_cast<const char*>(data.data), data.size);
    }

    // Declared before the application so that it is destroyed after it: members go in reverse
    // order, and the log and packs live in this folder.
    testsupport::TempDir dir;
    std::unique_ptr<ZELApp> application;
};

TEST_F(ZELAppMountTest, AReloadMountsTheGamesPacksAnewInPlaceOfTheOldOnes)
{
    WritePack("base.arc", "infos/stage.lua", "Stage = 1");
    std::filesystem::create_directories(dir.File("localization"));
    testsupport::WriteText(dir.File("localization/english.bin"), "bcol");
    WritePack("english.arc", "ui/title.lua", "Title = 'one'");
    // A pack mounted by someone else (the downloads) is not the game's to take down.
    WritePack("download.pak.keep", "infos/extra.lua", "Extra = 1");
    // Mounted before the application exists, which puts it first in the mounted paths and lets the
    // last check see whether a reload moved it.
    ASSERT_NE(vfs::VFS::GetInstance().MountArchive(dir.File("download.pak.keep"), true), nullptr);

    application = std::make_unique<ZELApp>(nullptr, dir.File("zel.log"));
    application->MountArchives();
    EXPECT_FALSE(application->HasNoArchives());
    // Three packs at this point. A reload that kept the old mounts beside the new ones would give
    // five.
    const size_t mounted = vfs::VFS::GetInstance().GetArchiveCount();
    // The language pack is one of the folder's packs too: it is mounted once, in scan order.
    EXPECT_EQ(vfs::VFS::GetInstance().GetMountedPaths(),
              (std::vector<std::string>{dir.File("download.pak.keep"), dir.File("base.arc"), dir.File("english.arc")}));
    EXPECT_EQ(ReadData("infos/stage.lua"), "Stage = 1");

    // The packs change on disk before the reload: the new contents are what the game reads.
    WritePack("base.arc", "infos/stage.lua", "Stage = 20");
    // This text is exactly as long as the old one, while the one in base.arc grows by a character,
    // so both a changed size and an unchanged one are covered.
    WritePack("english.arc", "ui/title.lua", "Title = 'two'");
    application->MountArchives();
    EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), mounted);
    EXPECT_EQ(ReadData("infos/stage.lua"), "Stage = 20");
    EXPECT_EQ(ReadData("ui/title.lua"), "Title = 'two'");
    EXPECT_EQ(ReadData("infos/extra.lua"), "Extra = 1");
    // Still in front, so the reload neither dropped this pack nor mounted it again behind the
    // others.
    EXPECT_EQ(vfs::VFS::GetInstance().GetMountedPaths().front(), dir.File("download.pak.keep"));
}

} // namespace

namespace {

using Request = ZELApp::CommandLine;

// The explicitSize flag is what makes the width and height count; a plain Request{} leaves it
// unset and gets the share of the desktop.
Request Explicit(uint32_t width, uint32_t height)
{
    Request request;
    request.width = width;
    request.height = height;
    request.explicitSize = true;
    return request;
}

// The rules apply in order. A desktop no larger than the default on either side is used whole and
// reported as small, even against an explicit size. Otherwise an explicit size wins, and without
// one the window gets 85% of the desktop, or the default if either side of that share is no larger
// than the default.
TEST(ZELAppWindowTest, TheWindowTakesTheDesktopAShareOfItOrTheSizeAskedFor)
{
    struct Case {
        const char* what;
        uint32_t desktopWidth, desktopHeight;
        Request request;
        uint32_t width, height;
        bool small;
    };
    // Worked shares: 1920 x 1080 gives 1632 x 918. 1600 wide gives 1360, below 1366, and 900 high
    // gives 765, below 768, so each of those falls back to the whole default size and not just on
    // the side that is short.
    const Case cases[] = {
        {"a desktop as narrow as the default", 1366, 1080, Request{}, 1366, 1080, true},
        {"a small desktop ignores the size asked for", 1366, 1080, Explicit(1024, 700), 1366, 1080, true},
        {"a desktop as low as the default", 1920, 768, Explicit(1024, 700), 1920, 768, true},
        {"85% no wider than the default gives the default", 1600, 1200, Request{}, 1366, 768, false},
        {"85% of a full HD desktop", 1920, 1080, Request{}, 1632, 918, false},
        {"85% no higher than the default gives the default", 2560, 900, Request{}, 1366, 768, false},
        {"an explicit size is not clamped", 2560, 1440, Explicit(1024, 700), 1024, 700, false},
        {"an explicit size may be larger than the desktop", 1920, 1080, Explicit(2560, 1440), 2560, 1440, false},
    };
    for (const Case& c : cases) {
        uint32_t width = 0, height = 0;
        bool small = false;
        ZELApp::ComputeWindowSize(c.desktopWidth, c.desktopHeight, ZELApp::kDefaultWidth, ZELApp::kDefaultHeight,
                                  c.request, width, height, small);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        EXPECT_EQ(small, c.small) << c.what;
    }
}

// Parsing looks item names up in the loaded resolution table, so the fixture supplies one with a
// single entry, "tv", of 1280 x 720.
class ZELAppCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
        std::filesystem::create_directories(dir.File("infos"));
        testsupport::WriteText(dir.File("infos/resolutions.lua"),
                               "Resolutions = { { Name = 'tv', Width = 1280, Height = 720 } }");
        // Loaded only after the data root is set and the file written; the table is a singleton
        // and would otherwise hold whatever an earlier load left in it.
        gameflow::ScreenResolutionData::Instance().Load();
    }
    void TearDown() override { vfs::VFS::ResetForTests(); }
    // 1366 and 768 are the defaults that come back for a side the text does not give.
    static Request Parse(const std::string& text) { return ZELApp::ParseCommandLine(text, 1366, 768); }

    testsupport::TempDir dir;
};

TEST_F(ZELAppCommandLineTest, ItemsSetScaleSizeLayoutOrAResolutionEntry)
{
    const Request none = Parse("");
    EXPECT_FLOAT_EQ(none.scale, 1.0f);
    EXPECT_FALSE(none.scaleGiven);
    EXPECT_FALSE(none.explicitSize);
    EXPECT_EQ(none.width, 1366u);
    EXPECT_EQ(none.height, 768u);

    // The number is a percentage: 150 / 100 = 1.5.
    const Request scaled = Parse("Scale[150]");
    EXPECT_FLOAT_EQ(scaled.scale, 1.5f);
    EXPECT_TRUE(scaled.scaleGiven);
    // 20 percent or less is raised to 20.
    EXPECT_FLOAT_EQ(Parse("Scale[10]").scale, 0.2f);
    // Item names match in any letter case, and 20 is the floor itself, so it gives the same 0.2 as
    // 10 does.
    EXPECT_FLOAT_EQ(Parse("scale[20]").scale, 0.2f);

    // One side alone keeps the default of the other.
    const Request wide = Parse("w[1024]");
    EXPECT_TRUE(wide.explicitSize);
    EXPECT_EQ(wide.width, 1024u);
    EXPECT_EQ(wide.height, 768u);
    // Both "|" and "," separate items, and an unknown item is skipped without spooiling those
    // around it.
    const Request both = Parse("w[1024]|h[700],autoplayscale[1],unknown[5]");
    EXPECT_EQ(both.width, 1024u);
    EXPECT_EQ(both.height, 700u);
    EXPECT_TRUE(both.autoPlayScale);

    // An entry's name asks for its size and its own layout, whatever came before.
    const Request entry = Parse("autoplayscale[1],TV[0]");
    EXPECT_TRUE(entry.explicitSize);
    EXPECT_EQ(entry.width, 1280u);
    EXPECT_EQ(entry.height, 720u);
    // The name comes back as the table spells it, not as "TV" was typed.
    EXPECT_EQ(entry.resolutionName, "tv");
    // Items act from left to right: the entry switches off the flag that the item before it had
    // set.
    EXPECT_FALSE(entry.autoPlayScale);
}

// Covers screens wider than 3:2. Offsets are fractions of the screen size, while the sums inside
// them are in canvas units, so lengths are divided by the scale first and by the screen side last.
TEST(ZELAppLayoutTest, AWideScreenCentresTheCanvasBesideTheSidePanel)
{
    // 1632 x 918 with a side panel over a quarter of the width.
    const ZELApp::PlayLayout layout = ZELApp::ComputeAspectLayout(1632.0, 918.0, 1632, 918, 0.25);
    EXPECT_TRUE(layout.wide);
    // About 0.635. Fitting the uncovered 1224 pixels to the 2048 canvas width would give only
    // about 0.598, which would leave the height short.
    const double scale = 918.0 / 1446.0;
    EXPECT_FLOAT_EQ(layout.scale, static_cast<float>(scale));
    EXPECT_DOUBLE_EQ(layout.uncoveredWidth, 1224.0);
    // 1224 / 0.635 shows about 1928 canvas units, so 120 of the 2048 are left over; half of that,
    // 60 units, is about 38 pixels, or 0.023 of the width.
    const double centred = (2048.0 - 1224.0 / scale) * 0.5 * scale / 1632.0;
    EXPECT_FLOAT_EQ(layout.offsetX, static_cast<float>(-(1632.0 * 0.25 / scale) / 1632.0 + centred));
    // The panel's share is about -0.394 and the centring adds 0.023. The rounded figure guards
    // against the same slip in both the code and the formula above.
    EXPECT_NEAR(layout.offsetX, -0.370, 0.001);
    EXPECT_FLOAT_EQ(layout.offsetY, static_cast<float>(88.0 / 918.0));

    // Without a side panel the canvas takes the whole width: no shift, and the rows the screen
    // cannot show are split between top and bottom.
    const ZELApp::PlayLayout open = ZELApp::ComputeAspectLayout(1632.0, 918.0, 1632, 918, 0.0);
    const double full = 1632.0 / 2048.0;
    EXPECT_FLOAT_EQ(open.scale, static_cast<float>(full));
    EXPECT_FLOAT_EQ(open.offsetX, 0.0f);
    // 918 / 0.797 shows 1152 of 1536 rows, so 384 are hidden: 192 above, which is about 0.209 of
    // the height.
    EXPECT_FLOAT_EQ(open.offsetY, static_cast<float>((1536.0 - 918.0 / full) * 0.5 / 918.0));

    // A very wide screen is scaled by its width; the canvas then fills it and needs no centring.
    const ZELApp::PlayLayout band = ZELApp::ComputeAspectLayout(2560.0, 900.0, 2560, 900, 0.0);
    EXPECT_FLOAT_EQ(band.scale, static_cast<float>(2560.0 / 2048.0));
    EXPECT_FLOAT_EQ(band.offsetX, 0.0f);
    // At scale 1.25 the screen shows 720 rows, so half of the hidden 816 is 408. That is above the
    // minimum of 88, and the offset is 408 / 900.
    EXPECT_FLOAT_EQ(band.offsetY, static_cast<float>(std::max((1536.0 - 900.0 / 1.25) * 0.5, 88.0) / 900.0));
}

// Up to and including a ratio of 1.5 the scale is the width over 2048. At 1024 x 768 that is 0.5,
// and all 1536 rows fit exactly, so nothing is shifted.
TEST(ZELAppLayoutTest, FourToThreeAndExactlyThreeToTwoFitTheWidth)
{
    const ZELApp::PlayLayout tablet = ZELApp::ComputeAspectLayout(1024.0, 768.0, 1024, 768, 0.25);
    EXPECT_FALSE(tablet.wide);
    EXPECT_FLOAT_EQ(tablet.scale, 0.5f);
    EXPECT_FLOAT_EQ(tablet.offsetX, 0.0f);
    EXPECT_FLOAT_EQ(tablet.offsetY, 0.0f);

    // 1.5 itself is not wide; the side panel plays no part there.
    const ZELApp::PlayLayout limit = ZELApp::ComputeAspectLayout(1200.0, 800.0, 1200, 800, 0.25);
    EXPECT_FALSE(limit.wide);
    EXPECT_FLOAT_EQ(limit.scale, static_cast<float>(1200.0 / 2048.0));
    EXPECT_FLOAT_EQ(limit.offsetX, 0.0f);
    // The scale is about 0.586 and shows 1365 rows. Three quarters of the hidden 171, not half as
    // on a wide screen, go above: 128 / 800 = 0.16.
    EXPECT_FLOAT_EQ(limit.offsetY, static_cast<float>((1536.0 - 800.0 / (1200.0 / 2048.0)) * 0.75 / 800.0));
    EXPECT_TRUE(ZELApp::ComputeAspectLayout(1201.0, 800.0, 1201, 800, 0.0).wide);
}

TEST(ZELAppSaveFileTest, OnlyANameThatStaysInTheSaveFolderIsUsed)
{
    struct Case {
        const char* name;
        bool usable;
    };
    // Dots and spaces are fine inside a name, but blank names, "..", either slash and absolute
    // paths are refused. "x..y" is refused although it would not leave the folder.
    const Case cases[] = {
        {"qvp", true},        {"my save", true},   {"a.b", true},       {"", false},
        {"   ", false},       {".", false},        {"..", false},       {"../x", false},
        {"a/b", false},       {"a\\b", false},     {"x..y", false},     {"/tmp/zel", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZELApp::IsUsableSaveFileName(c.name), c.usable) << '"' << c.name << '"';
    // The explicit length keeps the zero byte in the string; built from the bare literal it would
    // end at "a" and pass as usable.
    EXPECT_FALSE(ZELApp::IsUsableSaveFileName(std::string("a\0b", 3)));
}

// Tick returns true once the full-screen time reaches 15 seconds and then starts again from zero.
// Windowed time adds nothing but does not clear the count either.
TEST(ZELAppKeepAwakeTest, OnlyAFullScreenGameCountsTowardsTheNextCall)
{
    ZELApp::KeepAwakeTimer timer;
    for (int i = 0; i < 40; ++i) EXPECT_FALSE(timer.Tick(1.0f, false));
    EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.0f);

    for (int i = 0; i < 14; ++i) EXPECT_FALSE(timer.Tick(1.0f, true)) << i;
    // A windowed spell holds the count where it was.
    EXPECT_FALSE(timer.Tick(5.0f, false));
    // 14 seconds were counted before the windowed spell, so this makes 14.5 and the next half
    // second reaches 15. Had the windowed 5 seconds counted, this call would already return true.
    EXPECT_FALSE(timer.Tick(0.5f, true));
    EXPECT_TRUE(timer.Tick(0.5f, true)) << "15 s reached";
    EXPECT_FLOAT_EQ(timer.GetElapsed(), 0.0f);
    // Counting starts from zero after a hit, so 14.9 alone is not enough.
    EXPECT_FALSE(timer.Tick(14.9f, true));
    EXPECT_TRUE(timer.Tick(0.1f, true));
}

// The engine's application gives every loaded panel the rows of the edition table; the game's
// declines them, so a panel it loads looks as its file says whatever the running build's tags.
TEST(ZELAppEditionTest, PanelsTheGameLoadsKeepTheirFilesLooks)
{
    testsupport::TempDir dir;
    vfs::VFS::ResetForTests();
    vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    ui::UIManager& manager = ui::UIManager::Instance();
    manager.ResetForTests();
    UIVersionReplacer::ResetForTests();
    std::filesystem::create_directories(dir.File("infos"));
    std::filesystem::create_directories(dir.File("ui"));
    testsupport::WriteText(dir.File("infos/ui_version.lua"),
                           R"(UIVersion = { { UIPanel = "menu", Version = "pc", Widget = "Quit", IsVisible = false } })");
    // The table is kept in memory, so it has to be read again after the file is written.
    GameVersionData::Reload();
    // Gives the running build the "pc" tag that the row asks for; without a matching tag the
    // engine case would show the button too.
    UIVersionReplacer::GetInstance().AddVersion("pc", false);
    testsupport::WriteText(dir.File("ui/menu.ui"), R"(Panel = { Name = "menu", Children = { { Name = "Quit" } } })");

    struct Case {
        const char* name;
        bool game;
        bool quitVisible;
    };
    // The engine case runs first and proves that the row really hides the button; otherwise the
    // game case could pass simply because the row had no effect.
    for (const Case& c : {Case{"engine", false, false}, Case{"game", true, true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZELApp> application;
        // Built before the panel is loaded, because the application's choice takes effect while
        // AddPanel runs.
        if (c.game) application = std::make_unique<ZELApp>(nullptr, dir.File("zel.log"));
        ui::UIWidget* panel = manager.AddPanel("ui/menu.ui");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->FindChild("Quit"), nullptr);
        EXPECT_EQ(panel->FindChild("Quit")->IsVisible(), c.quitVisible);
        // Taken away so that the next case loads the panel from its file again and does not meet
        // the widget changed by this one.
        manager.RemovePanel(panel, true);
        application.reset();
        testsupport::LogCapture::Stop();
    }

    // The version table outlives the test, so it is emptied and reloaded while the data root still
    // points here; later tests would otherwise inherit the hidden button.
    testsupport::WriteText(dir.File("infos/ui_version.lua"), "");
    GameVersionData::Reload();
    UIVersionReplacer::ResetForTests();
    manager.ResetForTests();
    vfs::VFS::ResetForTests();
}

} // namespace
