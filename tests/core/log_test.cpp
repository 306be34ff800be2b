#include "core/file_io.h"
#include "core/log.h"
#include "core/log_dated_copy.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using util::Logger;

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Logger::GetInstance().ResetForTests();
        // Keep the test output quiet: no debugger (stderr) output.
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, 0x02);
    }
    void TearDown() override { Logger::GetInstance().ResetForTests(); }
    std::string OpenLog()
    {
        std::string path = dir.File("zel.log");
        Logger::GetInstance().Init(path, false);
        return path;
    }
    std::string Contents()
    {
        // Closing the file writes out what the stream still holds.
        Logger::GetInstance().Shutdown();
        return testsupport::ReadText(dir.File("zel.log"));
    }
    testsupport::TempDir dir;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// Standard error into a file while it lives, to read what the log's copy there holds.
class LogTestStderrCapture {
public:
    explicit LogTestStderrCapture(const std::string& path) : path_(path)
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            ::dup2(::fileno(file), STDERR_FILENO);
            std::fclose(file);
        }
    }
    ~LogTestStderrCapture() { Restore(); }
    std::string Restore()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        return testsupport::ReadText(path_);
    }

private:
    std::string path_;
    int saved_ = -1;
};

// The console hook of the nested-message test: logs once while a message is being output.
void LogTestHookThatLogs(const char* text)
{
    static bool inside = false;
    if (inside || std::string(text).find("hooked") == std::string::npos) return;
    inside = true;
    LOG_MSG(MSG_WARNING) << "from the hook";
    inside = false;
}

int LogTestLoggingArgument()
{
    LOG_MSG(MSG_WARNING) << "inner";
    return 7;
}

int g_formatted = 0;
int CountFormat()
{
    ++g_formatted;
    return 1;
}

} // namespace

TEST_F(LoggerTest, BannerThenDecoratedMessages)
{
    OpenLog();
    LOG_MSG(MSG_WARNING) << "disk " << 3 << " of " << 7u;
    auto lines = Lines(Contents());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "--------------------------- SESSION STARTING -------------------------");
    EXPECT_EQ(lines[1].rfind("Built on ", 0), 0u);
    EXPECT_EQ(lines[2], "");
    EXPECT_NE(lines[3].find("log_test.cpp("), std::string::npos);
    EXPECT_NE(lines[3].find(")> disk 3 of 7  [MSG_WARNING]"), std::string::npos);
}

TEST_F(LoggerTest, AMessageLoggedInsideAnotherGetsALineOfItsOwn)
{
    Logger& log = Logger::GetInstance();
    for (int l = 0; l < Logger::kLevelCount; ++l) {
        log.SetLevelFlags(l, Logger::kToFile | Logger::kToConsole | Logger::kToDebugger);
    }
    log.consoleHook = &LogTestHookThatLogs;
    OpenLog();
    LogTestStderrCapture captured(dir.File("stderr.txt"));
    // Logged while the outer message's text is being built, and by a hook while it is output.
    LOG_MSG(MSG_ERROR) << "outer " << LogTestLoggingArgument() << " end";
    LOG_MSG(MSG_ERROR) << "hooked";
    LOG_MSG(MSG_LOAD) << "after";
    const std::string copy = captured.Restore();
    log.consoleHook = nullptr;

    std::vector<std::string> fileLines;
    for (const std::string& line : Lines(Contents())) {
        if (line.find("log_test.cpp(") != std::string::npos) fileLines.push_back(line);
    }
    std::vector<std::string> copyLines;
    for (const std::string& line : Lines(copy)) {
        if (line.find("log_test.cpp(") != std::string::npos) copyLines.push_back(line);
    }
    for (const std::vector<std::string>* lines : {&fileLines, &copyLines}) {
        SCOPED_TRACE(lines == &fileLines ? "file" : "standard error");
        ASSERT_EQ(lines->size(), 5u);
        for (const std::string& line : *lines) {
            EXPECT_EQ(line.find("log_test.cpp("), line.rfind("log_test.cpp(")) << "two messages in one line: " << line;
        }
        EXPECT_NE((*lines)[0].find(")> inner  [MSG_WARNING]"), std::string::npos) << (*lines)[0];
        EXPECT_NE((*lines)[1].find(")> outer 7 end  [MSG_ERROR]"), std::string::npos) << (*lines)[1];
        EXPECT_NE((*lines)[4].find(")> after  [MSG_LOAD]"), std::string::npos) << (*lines)[4];
    }
    // The hook's message goes out whole while the outer one is between its outputs.
    EXPECT_NE(fileLines[2].find(")> hooked  [MSG_ERROR]"), std::string::npos) << fileLines[2];
    EXPECT_NE(fileLines[3].find(")> from the hook  [MSG_WARNING]"), std::string::npos) << fileLines[3];
    EXPECT_NE(copyLines[2].find(")> from the hook  [MSG_WARNING]"), std::string::npos) << copyLines[2];
    EXPECT_NE(copyLines[3].find(")> hooked  [MSG_ERROR]"), std::string::npos) << copyLines[3];
}

TEST_F(LoggerTest, ScriptHasNoPrefixAndUndecoratedIsBare)
{
    OpenLog();
    LOG_MSG(MSG_SCRIPT) << "print";
    Logger::GetInstance().decorate = false;
    LOG_MSG(MSG_ERROR) << "bare";
    auto lines = Lines(Contents());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "print  [MSG_SCRIPT]");
    EXPECT_EQ(lines[4], "bare");
}

TEST_F(LoggerTest, WideTextsAreWrittenAsUtf8OrNotAtAll)
{
    OpenLog();
    LOG_MSG(MSG_ERROR) << "[" << std::u16string(u"Gr\u00FC\u00DFe") << "]";
    LOG_MSG(MSG_ERROR) << "[" << std::u16string{u'a', 0xD800} << "]";
    auto lines = Lines(Contents());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[3].find(")> [Gr\xC3\xBC\xC3\x9F" "e]"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find(")> []"), std::string::npos) << lines[4];
}

TEST_F(LoggerTest, OffLevelSkipsFormatting)
{
    OpenLog();
    Logger::GetInstance().SetLevelFlags(Logger::MSG_COMMENT, Logger::kOff);
    g_formatted = 0;
    LOG_MSG(MSG_COMMENT) << CountFormat();
    EXPECT_EQ(g_formatted, 0);
    EXPECT_EQ(Contents().find("[MSG_COMMENT]"), std::string::npos);
}

TEST_F(LoggerTest, LevelFlagLimits)
{
    Logger& log = Logger::GetInstance();
    log.SetLevelFlags(9, 0x02);
    EXPECT_EQ(log.GetLevelFlags(9), 1u);
    log.SetLevelFlags(Logger::MSG_INIT, 256);
    EXPECT_EQ(log.GetLevelFlags(Logger::MSG_INIT), 0x02u);
    Logger::GetInstance().ResetForTests();
    EXPECT_EQ(log.GetLevelFlags(Logger::MSG_BADDATA), 0x4Au);
    EXPECT_EQ(log.GetLevelFlags(Logger::MSG_FATAL), 0x2Au);
    EXPECT_EQ(log.GetLevelFlags(Logger::MSG_SECURE), 0x0Au);
}

TEST_F(LoggerTest, EarlyMessagesComeFirstInOrder)
{
    LOG_MSG(MSG_LOAD) << "first";
    LOG_MSG(MSG_LOAD) << "second";
    OpenLog();
    auto lines = Lines(Contents());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("first"), std::string::npos);
    EXPECT_NE(lines[1].find("second"), std::string::npos);
    EXPECT_EQ(lines[2], "--------------------------- SESSION STARTING -------------------------");
}

TEST_F(LoggerTest, LongTextsDroppedOrSplit)
{
    OpenLog();
    Logger::GetInstance().decorate = false;
    std::string tooLong(1024, 'x');
    LOG_MSG(MSG_ERROR) << "A" << tooLong << "B";
    std::string half(600, 'y');
    LOG_MSG(MSG_ERROR) << half << half;
    auto lines = Lines(Contents());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "AB");
    EXPECT_EQ(lines[4], half + half);
}

TEST_F(LoggerTest, SecondInitWarnsAndKeepsFirstFile)
{
    OpenLog();
    Logger::GetInstance().Init(dir.File("other.log"), false);
    EXPECT_NE(Contents().find("Log already open"), std::string::npos);
    EXPECT_FALSE(util::FileExists(dir.File("other.log")));
}

TEST_F(LoggerTest, TimestampStartsLine)
{
    OpenLog();
    Logger::GetInstance().timestamps = true;
    LOG_MSG(MSG_ERROR) << "stamped";
    auto lines = Lines(Contents());
    ASSERT_GE(lines.size(), 4u);
    // "Www Mmm dd hh:mm:ss yyyy  " then the prefix.
    ASSERT_GT(lines[3].size(), 26u);
    EXPECT_EQ(lines[3].substr(24, 2), "  ");
    EXPECT_EQ(lines[3][13], ':');
}

TEST_F(LoggerTest, ManyThreadsKeepMessagesWhole)
{
    OpenLog();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) LOG_MSG(MSG_COMMENT) << "thread " << t << " message " << i;
        });
    }
    for (auto& th : threads) th.join();
    int count = 0;
    for (const auto& line : Lines(Contents())) {
        if (line.find("thread ") == std::string::npos) continue;
        ++count;
        EXPECT_NE(line.find("  [MSG_COMMENT]"), std::string::npos) << line;
    }
    EXPECT_EQ(count, 1600);
}

TEST_F(LoggerTest, AssertLogsFatal)
{
    OpenLog();
    EXPECT_FALSE(LOG_CHECK(1 == 2));
    EXPECT_TRUE(LOG_CHECK(1 == 1));
    EXPECT_NE(Contents().find("--- PROGRAMMER ASSERT!!! ---  [MSG_FATAL]"), std::string::npos);
}

TEST_F(LoggerTest, ShutdownKeepsDatedCopy)
{
    std::string path = OpenLog();
    Logger::GetInstance().keepDatedCopy = true;
    Logger::GetInstance().Shutdown();
    int copies = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        std::string name = e.path().filename().string();
        if (name.rfind("zel (", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log") ++copies;
    }
    EXPECT_EQ(copies, 1);
}

TEST(LoggerDatedCopyTest, NameTakesTheTimeBeforeTheExtension)
{
    const char* oldTz = std::getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::time_t when = 1501054256; // Wed Jul 26 07:30:56 2017 UTC
    struct Case {
        const char* path;
        const char* copy;
    };
    const Case cases[] = {
        {"/save/zel.log", "/save/zel (Wed Jul 26 07-30-56 2017 ).log"},
        {"/save/zel", "/save/zel (Wed Jul 26 07-30-56 2017 )"},
        // A dot in a folder name is not the file's extension.
        {"/save.d/zel", "/save.d/zel (Wed Jul 26 07-30-56 2017 )"},
        {"/save.d/zel.old.log", "/save.d/zel.old (Wed Jul 26 07-30-56 2017 ).log"},
    };
    for (const Case& c : cases) EXPECT_EQ(util::LogDatedCopyName(c.path, when), c.copy);
    if (oldTz) {
        setenv("TZ", savedTz.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(LoggerTest, KilledProcessKeepsItsLastMessages)
{
    // Each message reaches the file when it ends, whatever its level: a process killed right
    // after logging loses nothing.
    const std::string path = dir.File("zel.log");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Logger::GetInstance().Init(path, false);
        LOG_MSG(MSG_ERROR) << "an error before the end";
        LOG_MSG(MSG_COMMENT) << "the very last words";
        kill(getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    const auto lines = Lines(testsupport::ReadText(path));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[3].find("an error before the end  [MSG_ERROR]"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("the very last words  [MSG_COMMENT]"), std::string::npos) << lines[4];
}
