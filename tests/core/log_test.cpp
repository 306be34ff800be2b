/*
 * Drives the process-wide logger through its public calls and reads the results back from files in
 * a temporary folder, and from a captured standard error where the copy there matters. A typical
 * test opens zel.log with OpenLog, logs, then calls Contents, which shuts the logger down and so
 * has to come after the last message. Because the logger is one shared instance, the fixture
 * resets it around a test, and flags, clock and other settings have to be made after a reset. A
 * fresh log begins with three banner lines, so its first message is at index 3 unless messages
 * were logged before the open. Separate tests check how dated copies of a log are named, made and
 * limited in number.
 */
#include "core/file_io.h"
#include "core/log.h"
#include "core/log_dated_copy.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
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
        // The reset puts the default level flags back, so it has to come before the loop that sets
        // them.
        Logger::GetInstance().ResetForTests();
        // Keep the test output quiet: no debugger (stderr) output.
        for (int l = 0; l < Logger::kLevelCount; ++l) Logger::GetInstance().SetLevelFlags(l, 0x02);
    }
    // GoogleTest runs this even when an ASSERT ends the test body early, so one test's level flags
    // do not reach the next. The folder member is still alive at this point.
    void TearDown() override { Logger::GetInstance().ResetForTests(); }
    // Messages logged before this call are queued and come out ahead of the banner, which shifts
    // the line indexes a test has to use.
    std::string OpenLog()
    {
        std::string path = dir.File("zel.log");
        Logger::GetInstance().Init(path, false);
        return path;
    }
    // Shutting down also writes the count of a run of repeated messages that is still going. It
    // reads zel.log whatever path a test gave to Init.
    std::string Contents()
    {
        // Closing the file writes out what the stream still holds.
        Logger::GetInstance().Shutdown();
        return testsupport::ReadText(dir.File("zel.log"));
    }
    testsupport::TempDir dir;
};

// Splits at line breaks and keeps empty lines inside the text, while a final break adds none:
// "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        // A last line without a break runs to the end of the text; start then becomes size + 1 and
        // the loop ends.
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
        // Text still buffered from before has to go to the real standard error, or it would turn
        // up in the captured file.
        std::fflush(stderr);
        // Keeps a second descriptor for the real standard error, the only way back once dup2 has
        // replaced it.
        saved_ = ::dup(STDERR_FILENO);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            ::dup2(::fileno(file), STDERR_FILENO);
            // Descriptor 2 refers to the same open file after dup2, so closing the stream does not
            // end the capture.
            std::fclose(file);
        }
    }
    ~LogTestStderrCapture() { Restore(); }
    // May be called more than once: the first call puts standard error back, later ones, such as
    // the destructor's, only read the file again.
    std::string Restore()
    {
        if (saved_ >= 0) {
            // Flushed while descriptor 2 still points at the file, so buffered text ends up in the
            // capture and not on the real standard error.
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        return testsupport::ReadText(path_);
    }

private:
    std::string path_;
    // Negative means there is nothing to put back: before dup, when dup failed, or after Restore.
    int saved_ = -1;
};

// The console hook of the nested-message test: logs once while a message is being output.
void LogTestHookThatLogs(const char* text)
{
    // Set while the hook's own message goes out, because that message comes back into this hook
    // before the outer call has returned.
    static bool inside = false;
    if (inside || std::string(text).find("hooked") == std::string::npos) return;
    inside = true;
    LOG_MSG(MSG_WARNING) << "from the hook";
    inside = false;
}

// Used as a streamed argument, so its message starts and ends while the outer one is still being
// put together. The 7 must then appear in the outer text.
int LogTestLoggingArgument()
{
    LOG_MSG(MSG_WARNING) << "inner";
    return 7;
}

// Counts how often the argument of a log statement is really evaluated.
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
    // An ASSERT and not an EXPECT, since the indexing below would read past the end of a shorter
    // vector.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "--------------------------- SESSION STARTING -------------------------");
    EXPECT_EQ(lines[1].rfind("Built on ", 0), 0u);
    EXPECT_EQ(lines[2], "");
    // Only the file name and the bracket are compared, so the test does not depend on the line
    // number of the log statement.
    EXPECT_NE(lines[3].find("log_test.cpp("), std::string::npos);
    EXPECT_NE(lines[3].find(")> disk 3 of 7  [MSG_WARNING]"), std::string::npos);
}

// Five messages are expected: inner, outer, hooked, from the hook, after. The inner one comes
// first because the outer one is output only when its statement ends.
TEST_F(LoggerTest, AMessageLoggedInsideAnotherGetsALineOfItsOwn)
{
    Logger& log = Logger::GetInstance();
    for (int l = 0; l < Logger::kLevelCount; ++l) {
        log.SetLevelFlags(l, Logger::kToFile | Logger::kToConsole | Logger::kToDebugger);
    }
    log.consoleHook = &LogTestHookThatLogs;
    log.verboseStderr = true;  // the copy of every level, as the file has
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
        // Keeps only lines with a source prefix, which leaves out the banner.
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
            // The first and the last place of the prefix are the same only if it occurs once, so
            // two messages run together are caught.
            EXPECT_EQ(line.find("log_test.cpp("), line.rfind("log_test.cpp(")) << "two messages in one line: " << line;
        }
        EXPECT_NE((*lines)[0].find(")> inner  [MSG_WARNING]"), std::string::npos) << (*lines)[0];
        EXPECT_NE((*lines)[1].find(")> outer 7 end  [MSG_ERROR]"), std::string::npos) << (*lines)[1];
        EXPECT_NE((*lines)[4].find(")> after  [MSG_LOAD]"), std::string::npos) << (*lines)[4];
    }
    // The hook's message goes out whole while the outer one is between its outputs.
    EXPECT_NE(fileLines[2].find(")> hooked  [MSG_ERROR]"), std::string::npos) << fileLines[2];
    EXPECT_NE(fileLines[3].find(")> from the hook  [MSG_WARNING]"), std::string::npos) << fileLines[3];
    // The order is reversed here compared with the file: the file gets a message before the
    // console hook runs, standard error gets it afterwards.
    EXPECT_NE(copyLines[2].find(")> from the hook  [MSG_WARNING]"), std::string::npos) << copyLines[2];
    EXPECT_NE(copyLines[3].find(")> hooked  [MSG_ERROR]"), std::string::npos) << copyLines[3];
}

// A script message loses the source prefix but keeps its level tag; with decorate off both go,
// even for an error.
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
    // 0xD800 is half of a surrogate pair and has no UTF-8 form. The whole wide piece is dropped,
    // its valid 'a' included, while the brackets around it are still written.
    LOG_MSG(MSG_ERROR) << "[" << std::u16string{u'a', 0xD800} << "]";
    auto lines = Lines(Contents());
    ASSERT_GE(lines.size(), 5u);
    // The literal is split before the "e" because a hex escape takes as many hex digits as follow,
    // and "\x9Fe" would be read as one escape.
    EXPECT_NE(lines[3].find(")> [Gr\xC3\xBC\xC3\x9F" "e]"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find(")> []"), std::string::npos) << lines[4];
}

// The arguments of a message whose level is off are not evaluated at all, so a log statement must
// not carry a side effect the program needs.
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
    // The levels used here are 0 to 8, so 9 is out of range: nothing is stored and the query
    // answers 1.
    log.SetLevelFlags(9, 0x02);
    EXPECT_EQ(log.GetLevelFlags(9), 1u);
    log.SetLevelFlags(Logger::MSG_INIT, 256);
    // The 0x02 from SetUp is still there, so 256 was refused; cut down to eight bits it would have
    // read back as 0.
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
    // The queued messages take indexes 0 and 1, so the banner starts at 2 here and not at 0.
    EXPECT_EQ(lines[2], "--------------------------- SESSION STARTING -------------------------");
}

// The length limit applies to one streamed piece and not to the whole message: a piece of 1024
// characters vanishes and leaves "AB", while two pieces of 600 make one line of 1200.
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
    // The warning about the second Init is itself logged, into the file that was opened first.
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
    // The time takes 3+1+3+1+2+1+8+1+4 = 24 characters, so the two spaces are at 24 and 25. The
    // hour is at 11 and 12, which puts its colon at 13.
    EXPECT_EQ(lines[3].substr(24, 2), "  ");
    EXPECT_EQ(lines[3][13], ':');
}

TEST_F(LoggerTest, ManyThreadsKeepMessagesWhole)
{
    OpenLog();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            // The thread and message numbers make neighbouring lines differ, so none is folded
            // into a repeat count and all 8 * 200 = 1600 must be found.
            for (int i = 0; i < 200; ++i) LOG_MSG(MSG_COMMENT) << "thread " << t << " message " << i;
        });
    }
    // The threads have to end before Contents shuts the log down, or their last lines could be
    // missing.
    for (auto& th : threads) th.join();
    int count = 0;
    for (const auto& line : Lines(Contents())) {
        if (line.find("thread ") == std::string::npos) continue;
        ++count;
        EXPECT_NE(line.find("  [MSG_COMMENT]"), std::string::npos) << line;
    }
    EXPECT_EQ(count, 1600);
}

// A failed check logs at the fatal level and hands back false; it does not end the process.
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
        // The opening bracket after "zel " is what tells a dated copy from zel.log itself.
        if (name.rfind("zel (", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log") ++copies;
    }
    EXPECT_EQ(copies, 1);
}

TEST(LoggerDatedCopyTest, NameTakesTheTimeBeforeTheExtension)
{
    const char* oldTz = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards oldTz only
    // tells whether the variable was set, so an empty value is not confused with none.
    const std::string savedTz = oldTz ? oldTz : "";
    // The name uses local time, so the zone is fixed to make the expected texts hold on every
    // machine. The tzset call makes the C library take the new value.
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::time_t when = 1501054256; // Wed Jul 26 07:30:56 2017 UTC
    struct Case {
        const char* path;
        const char* copy;
    };
    // The colons of the time become dashes, and only the last dot of the file name counts, so
    // "zel.old.log" keeps "zel.old" ahead of the time.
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
        // SIGKILL cannot be caught, so no destructor, exit handler or stream flush gets a chance
        // to write what was left in memory.
        kill(getpid(), SIGKILL);
        // Reached only if the kill failed; it keeps the child from going on as a second test
        // runner.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ending by a signal shows that the child got past both messages and did not leave through
    // _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    const auto lines = Lines(testsupport::ReadText(path));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[3].find("an error before the end  [MSG_ERROR]"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("the very last words  [MSG_COMMENT]"), std::string::npos) << lines[4];
}

namespace {

// The time the logger sees, in milliseconds. Tests move it by hand, so the one-second window does
// not depend on how fast they run.
int64_t g_logTestNow = 0;
int g_logTestHooked = 0;
void LogTestCountHook(const char* text)
{
    if (std::string(text).find("loop") != std::string::npos) ++g_logTestHooked;
}
int64_t LogTestClock()
{
    return g_logTestNow;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". A search for 95 x's still gives one per line, as a line holds exactly 95.
size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

TEST_F(LoggerTest, StandardErrorGetsWarningsAndWorseUnlessVerbose)
{
    Logger& log = Logger::GetInstance();
    for (int l = 0; l < Logger::kLevelCount; ++l) log.SetLevelFlags(l, Logger::kToFile | Logger::kToDebugger);
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        log.verboseStderr = verbose;
        LogTestStderrCapture captured(dir.File(verbose ? "verbose.txt" : "quiet.txt"));
        if (!verbose) {
            // Before the file opens: the early queue keeps each message's level.
            LOG_MSG(MSG_LOAD) << "early load";
            LOG_MSG(MSG_ERROR) << "early error";
            // Opened in the first pass only; the log stays open for the second, where another Init
            // would just add a warning.
            OpenLog();
        }
        LOG_MSG(MSG_BADDATA) << "m0";
        LOG_MSG(MSG_FATAL) << "m1";
        LOG_MSG(MSG_ERROR) << "m2";
        LOG_MSG(MSG_WARNING) << "m3";
        LOG_MSG(MSG_INIT) << "m4";
        LOG_MSG(MSG_LOAD) << "m5";
        LOG_MSG(MSG_COMMENT) << "m6";
        LOG_MSG(MSG_SCRIPT) << "m7";
        LOG_MSG(MSG_SECURE) << "m8";
        const std::string copy = captured.Restore();
        for (int l = 0; l < Logger::kLevelCount; ++l) {
            // The number in a text is its level, so quiet mode must let through m0 to m3 and hold
            // back m4 to m8.
            const bool expected = verbose || l <= Logger::MSG_WARNING;
            EXPECT_EQ(copy.find("m" + std::to_string(l) + " ") != std::string::npos, expected) << "level " << l;
        }
        if (!verbose) {
            EXPECT_EQ(copy.find("early load"), std::string::npos);
            EXPECT_NE(copy.find("early error"), std::string::npos);
            EXPECT_EQ(copy.find("SESSION STARTING"), std::string::npos);
        }
    }
    const std::string file = Contents();
    // Twice because both passes write to the same file, which gets every level whatever
    // verboseStderr says.
    for (int l = 0; l < Logger::kLevelCount; ++l) EXPECT_EQ(CountOf(file, "m" + std::to_string(l) + "  ["), 2u) << l;
    EXPECT_NE(file.find("early load"), std::string::npos);
}

TEST_F(LoggerTest, SessionLimitKeepsOnlyErrorsThenNothing)
{
    Logger& log = Logger::GetInstance();
    OpenLog();
    log.decorate = false;
    // Distinct lines of 100 bytes with their line break, so none is counted as a repeat.
    int serial = 0;
    auto line = [&] {
        char tail[8];
        std::snprintf(tail, sizeof(tail), "%04d", serial++ % 10000);
        // 95 x's, four digits and the line break make the 100 bytes that the sums below rely on.
        return std::string(95, 'x') + tail;
    };
    // Read after the banner is written, so the limit is measured from where the test's own lines
    // begin.
    const uint64_t start = log.GetSessionBytes();
    // The limit leaves room for exactly thirty lines; the error room is an eighth of it.
    const uint64_t limit = start + 3000;
    log.SetSizeLimitForTests(limit);
    const uint64_t errorRoom = limit / 8;
    for (int i = 0; i < 30; ++i) LOG_MSG(MSG_LOAD) << line();
    EXPECT_EQ(log.GetSessionBytes(), limit);
    LOG_MSG(MSG_LOAD) << "one too many";
    LOG_MSG(MSG_WARNING) << "a warning";
    LOG_MSG(MSG_ERROR) << "an error";
    // "an error" with its line break takes 9 bytes and the division rounds down. Even with a start
    // of 0 the limit would be 3000, the error room 375 and the result (375 - 9) / 100 = 3.
    const int errorsThatFit = static_cast<int>((errorRoom - 9) / 100);
    ASSERT_GE(errorsThatFit, 2);
    for (int i = 0; i < errorsThatFit + 5; ++i) LOG_MSG(MSG_ERROR) << line();
    // The refused messages add nothing, and neither do the logger's own two notes about the limit.
    EXPECT_EQ(log.GetSessionBytes(), limit + 9 + 100 * static_cast<uint64_t>(errorsThatFit));
    LOG_MSG(MSG_FATAL) << "too late" << std::string(91, 'y');  // 100 bytes: less than that is left
    const std::string file = Contents();
    EXPECT_EQ(CountOf(file, std::string(95, 'x')), 30u + static_cast<size_t>(errorsThatFit));
    EXPECT_EQ(file.find("one too many"), std::string::npos);
    EXPECT_EQ(file.find("a warning"), std::string::npos);
    EXPECT_NE(file.find("an error"), std::string::npos);
    EXPECT_EQ(file.find("too late"), std::string::npos);
    EXPECT_EQ(CountOf(file, "--- log truncated"), 1u);
    EXPECT_EQ(CountOf(file, "--- log full"), 1u);
    EXPECT_LT(file.find("--- log truncated"), file.find("an error"));
}

// Nine identical messages are written as they are; from the tenth within the second they are only
// counted, and the count is written when the run ends.
TEST_F(LoggerTest, TenthIdenticalMessageInASecondBecomesACount)
{
    Logger& log = Logger::GetInstance();
    struct Case {
        int64_t lastAt;  // when the tenth of ten identical messages comes
        size_t written;
    };
    // The window is the second from the first message of a run.
    for (const Case c : {Case{999, 9}, Case{1000, 10}}) {
        SCOPED_TRACE(c.lastAt);
        log.ResetForTests();
        for (int l = 0; l < Logger::kLevelCount; ++l) log.SetLevelFlags(l, Logger::kToFile);
        log.SetClockForTests(&LogTestClock);
        log.timestamps = true;  // the time is not part of the comparison
        OpenLog();
        g_logTestNow = 5000;
        for (int i = 0; i < 9; ++i) LOG_MSG(MSG_SCRIPT) << "same";
        // The run starts at 5000. At 5999 the tenth message is still inside the window and is
        // counted; at 6000 the window is over, so it is written and no count appears.
        g_logTestNow = 5000 + c.lastAt;
        LOG_MSG(MSG_SCRIPT) << "same";
        LOG_MSG(MSG_ERROR) << "same";  // another level is another message
        const std::string file = Contents();
        EXPECT_EQ(CountOf(file, "same  [MSG_SCRIPT]"), c.written);
        EXPECT_EQ(CountOf(file, "same  [MSG_ERROR]"), 1u);
        EXPECT_EQ(CountOf(file, "repeated 1 more times"), c.written == 9 ? 1u : 0u);
    }

    // A long run: nine written, the rest counted once the run ends, before what ends it.
    log.ResetForTests();
    for (int l = 0; l < Logger::kLevelCount; ++l) log.SetLevelFlags(l, Logger::kToFile);
    log.SetClockForTests(&LogTestClock);
    OpenLog();
    log.SetLevelFlags(Logger::MSG_SCRIPT, Logger::kToFile | Logger::kToMessageHook);
    log.messageHook = &LogTestCountHook;
    g_logTestHooked = 0;
    g_logTestNow = 0;
    for (int i = 0; i < 1000; ++i) LOG_MSG(MSG_SCRIPT) << "loop";
    // Hooks are called before repeats are folded, so they see 1000 messages although the file gets
    // nine.
    EXPECT_EQ(g_logTestHooked, 1000) << "the hooks get every message";
    log.messageHook = nullptr;
    LOG_MSG(MSG_LOAD) << "done";
    for (int i = 0; i < 12; ++i) LOG_MSG(MSG_LOAD) << "tail";
    auto lines = Lines(Contents());
    std::vector<std::string> kept;
    for (const std::string& l : lines) {
        if (l.find("loop") != std::string::npos || l.find("repeated") != std::string::npos ||
            l.find("done") != std::string::npos || l.find("tail") != std::string::npos) {
            kept.push_back(l);
        }
    }
    // Nine "loop", their count, "done", nine "tail" and their count: 21 lines, so the counts are
    // at 9 and 20. The first is 1000 - 9 = 991, the second 12 - 9 = 3.
    ASSERT_EQ(kept.size(), 9u + 1u + 1u + 9u + 1u);
    EXPECT_EQ(kept[9], "(the message above was repeated 991 more times)");
    EXPECT_NE(kept[10].find("done"), std::string::npos);
    // The count of a run still going at shut-down is written then.
    EXPECT_EQ(kept[20], "(the message above was repeated 3 more times)");

    // Without a flush after each message the count still follows the lines it counts.
    log.ResetForTests();
    for (int l = 0; l < Logger::kLevelCount; ++l) log.SetLevelFlags(l, Logger::kToFile);
    log.SetClockForTests(&LogTestClock);
    log.flushAfterMessage = false;
    OpenLog();
    for (int i = 0; i < 11; ++i) LOG_MSG(MSG_LOAD) << "held";
    LOG_MSG(MSG_LOAD) << "other";
    log.flushAfterMessage = true;
    LOG_MSG(MSG_LOAD) << "end";  // writes out what the buffer holds
    std::vector<std::string> held;
    for (const std::string& l : Lines(Contents())) {
        if (l.find("held") != std::string::npos || l.find("other") != std::string::npos ||
            l.find("repeated") != std::string::npos) {
            held.push_back(l);
        }
    }
    // Nine "held" lines, one count of 11 - 9 = 2, and "other". The count must not overtake lines
    // still in the buffer.
    ASSERT_EQ(held.size(), 11u) << ::testing::PrintToString(held);
    EXPECT_EQ(held[9], "(the message above was repeated 2 more times)");
    EXPECT_NE(held[10].find("other"), std::string::npos);
}

// The log file opens only a regular file of its own: nothing at its path may make the start
// wait or write somewhere else.
TEST_F(LoggerTest, AFifoOrALinkAtTheLogPathIsRefusedWithoutWaiting)
{
    const std::string fifo = dir.File("fifo.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The target has text in it so that both ways of following the link would show: write mode
    // would empty it, append mode would add to it.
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
    // lstat looks at the path itself; the FIFO must still be one and not have been replaced by a
    // regular file.
    struct stat st{};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The counterpart of the refusals above: an ordinary path must still be accepted.
TEST_F(LoggerTest, ARegularLogStillOpens)
{
    const std::string path = dir.File("zel.log");
    Logger::GetInstance().Init(path, false);
    LOG_MSG(MSG_WARNING) << "written";
    Logger::GetInstance().Shutdown();
    EXPECT_NE(testsupport::ReadText(path).find("written"), std::string::npos);
}

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

// Sets access and modification time alike, and on a link changes the link and not its target. A
// failed ASSERT leaves only this helper; the calling test goes on.
void SetModified(const std::string& path, std::time_t when)
{
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// The last session's log is kept under the dated name of when it was last written, once: a
// second start (or the crash path before it) finds the copy there. Empty or missing logs give
// none.
TEST(LoggerPreviousLogTest, KeepsTheLastSessionsLogOnce)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("zel.log");
    EXPECT_EQ(util::KeepPreviousLog(path), "");
    WriteText(path, "");
    EXPECT_EQ(util::KeepPreviousLog(path), "");

    WriteText(path, "last session\n");
    SetModified(path, 1501054256);
    const std::string dated = util::LogDatedCopyName(path, 1501054256);
    EXPECT_EQ(util::KeepPreviousLog(path), dated);
    EXPECT_EQ(ReadText(dated), "last session\n");
    // Different text in the copy shows whether the second call leaves it alone or writes over it.
    WriteText(dated, "kept by the crash path\n");
    // The same time gives the same dated name, so the call below meets the copy that is already
    // there.
    SetModified(path, 1501054256);
    EXPECT_EQ(util::KeepPreviousLog(path), "");
    EXPECT_EQ(ReadText(dated), "kept by the crash path\n");
    // The log is copied and not moved, so it is still at its own path.
    EXPECT_EQ(ReadText(path), "last session\n");
}

// Past the bound the oldest dated copies go; at the bound none does, and files that only look
// alike stay.
TEST(LoggerPreviousLogTest, KeepsABoundedNumberOfCopies)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("zel.log");
    const std::time_t first = 1501000000;
    std::vector<std::string> copies;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(util::LogDatedCopyName(path, first + i * 3600));
        WriteText(copies.back(), "old\n");
        SetModified(copies.back(), first + i * 3600);
    }
    const std::vector<std::string> others = {dir.File("zel.txt"), dir.File("other (x).log"), dir.File("zel (x).txt")};
    for (const std::string& other : others) {
        WriteText(other, "other\n");
        // Older than all the real copies, so these files would be the first to go if their names
        // were taken for copies.
        SetModified(other, first - 3600);
    }
    // The name has the form of a dated copy, but it is a link: counted, it would make four and
    // cost a copy in the first call below.
    const std::string link = util::LogDatedCopyName(path, first - 7200);
    ASSERT_EQ(::symlink(others[0].c_str(), link.c_str()), 0);

    // At the bound: the three stay.
    EXPECT_EQ(util::KeepPreviousLog(path, 3), "");
    for (const std::string& copy : copies) EXPECT_TRUE(std::filesystem::exists(copy)) << copy;

    // A fourth copy pushes out the oldest.
    WriteText(path, "last session\n");
    // Four hours after the first copy, so the new one is the latest of four and the limit of 3
    // removes copies[0] alone.
    SetModified(path, first + 4 * 3600);
    const std::string dated = util::KeepPreviousLog(path, 3);
    EXPECT_EQ(dated, util::LogDatedCopyName(path, first + 4 * 3600));
    EXPECT_FALSE(std::filesystem::exists(copies[0]));
    EXPECT_TRUE(std::filesystem::exists(copies[1]));
    EXPECT_TRUE(std::filesystem::exists(copies[2]));
    EXPECT_TRUE(std::filesystem::exists(dated));
    for (const std::string& other : others) EXPECT_TRUE(std::filesystem::exists(other)) << other;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}
