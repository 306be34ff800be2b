// The log file opens only a regular file of its own: nothing at its path may make the start
// wait or write somewhere else.
#include "core/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using util::Logger;

namespace {

class LogFileOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger::GetInstance().ResetForTests();
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, 0x02);
    }
    void TearDown() override { Logger::GetInstance().ResetForTests(); }
    testsupport::TempDir dir;
};

TEST_F(LogFileOpenTest, AFifoOrALinkAtTheLogPathIsRefusedWithoutWaiting)
{
    const std::string fifo = dir.File("fifo.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    testsupport::WriteText(dir.File("elsewhere"), "kept");
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("link.log").c_str()), 0);

    for (const std::string& path : {fifo, dir.File("link.log")}) {
        for (bool append : {false, true}) {
            SCOPED_TRACE(path + (append ? " append" : " write"));
            Logger& log = Logger::GetInstance();
            log.ResetForTests();
            for (int l = 0; l < Logger::kLevelCount; ++l) log.SetLevelFlags(l, 0x02);
            // A plain open of a FIFO without a reader would never return.
            log.Init(path, append);
            LOG_MSG(MSG_WARNING) << "a line after the refused open";
            log.Shutdown();
        }
    }
    EXPECT_EQ(testsupport::ReadText(dir.File("elsewhere")), "kept");
    struct stat st{};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(LogFileOpenTest, ARegularLogStillOpens)
{
    const std::string path = dir.File("zel.log");
    Logger::GetInstance().Init(path, false);
    LOG_MSG(MSG_WARNING) << "written";
    Logger::GetInstance().Shutdown();
    EXPECT_NE(testsupport::ReadText(path).find("written"), std::string::npos);
}

} // namespace
