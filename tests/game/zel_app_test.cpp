// The game's application object without a window: what it does to the file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/vfs.h"
#include "game/zel_app.h"
#include "support/test_support.h"

namespace {

class ZELAppMountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::VFS::ResetForTests();
        vfs::VFS::GetInstance().SetDataRoot(dir.Path());
    }
    void TearDown() override
    {
        application.reset();
        vfs::VFS::ResetForTests();
        // The application opened the log in the temp folder.
        testsupport::LogCapture::Stop();
    }
    void WritePack(const std::string& name, const std::string& entry, const std::string& text)
    {
        vfs::ArchiveWriter writer;
        ASSERT_TRUE(writer.AddEntry(entry, text.data(), static_cast<uint32_t>(text.size())));
        ASSERT_TRUE(writer.WriteToFile(dir.File(name)));
    }
    static std::string ReadData(const std::string& name)
    {
        vfs::FileData data;
        if (!vfs::VFS::GetInstance().GetFile(name, data)) return {};
        return std::string(reinterpret_cast<const char*>(data.data), data.size);
    }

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
    ASSERT_NE(vfs::VFS::GetInstance().MountArchive(dir.File("download.pak.keep"), true), nullptr);

    application = std::make_unique<ZELApp>(nullptr, dir.File("zel.log"));
    application->MountArchives();
    EXPECT_FALSE(application->HasNoArchives());
    const size_t mounted = vfs::VFS::GetInstance().GetArchiveCount();
    // The language pack is one of the folder's packs too: it is mounted once, in scan order.
    EXPECT_EQ(vfs::VFS::GetInstance().GetMountedPaths(),
              (std::vector<std::string>{dir.File("download.pak.keep"), dir.File("base.arc"), dir.File("english.arc")}));
    EXPECT_EQ(ReadData("infos/stage.lua"), "Stage = 1");

    // The packs change on disk before the reload: the new contents are what the game reads.
    WritePack("base.arc", "infos/stage.lua", "Stage = 20");
    WritePack("english.arc", "ui/title.lua", "Title = 'two'");
    application->MountArchives();
    EXPECT_EQ(vfs::VFS::GetInstance().GetArchiveCount(), mounted);
    EXPECT_EQ(ReadData("infos/stage.lua"), "Stage = 20");
    EXPECT_EQ(ReadData("ui/title.lua"), "Title = 'two'");
    EXPECT_EQ(ReadData("infos/extra.lua"), "Extra = 1");
    EXPECT_EQ(vfs::VFS::GetInstance().GetMountedPaths().front(), dir.File("download.pak.keep"));
}

} // namespace
