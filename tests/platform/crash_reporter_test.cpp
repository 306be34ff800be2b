#include "platform/crash_reporter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The faults, compiled without the sanitizers' checks so the machine itself faults.
__attribute__((noinline, no_sanitize_address, no_sanitize("undefined"))) void CrashTestWriteNullPage()
{
    int* volatile target = reinterpret_cast<int*>(0x10);
    *target = 1;
}

__attribute__((noinline, no_sanitize_address, no_sanitize("undefined"))) void CrashTestDivideByZero()
{
    // Both operands unknown to the compiler, or it turns 1 / x into a compare.
    volatile int one = 1;
    volatile int zero = 0;
    volatile int result = one / zero;
    (void)result;
}

__attribute__((noinline, no_sanitize_address, no_sanitize("undefined"))) int CrashTestRecurse(int depth)
{
    volatile char pad[256];
    pad[0] = static_cast<char>(depth);
    if (depth == -1) return 0;
    return CrashTestRecurse(depth + 1) + pad[0];
}

void CrashTestOverflowStack()
{
    CrashTestRecurse(0);
}

__attribute__((noinline)) void CrashTestIllegalInstruction()
{
    __builtin_trap();
}

__attribute__((noinline)) void CrashTestAbort()
{
    std::abort();
}

constexpr int kCrashTestSkipped = 77;

struct CrashTestOutcome {
    bool skipped = false;
    bool signalled = false;
    int signal = 0;
};

// Runs a fault in a forked child that opens "zel.log" in dir and installs the reporter, as
// the game does; the handler is never installed in the test program itself.
CrashTestOutcome CrashTestRunChild(const std::string& dir, void (*fault)(), const std::string& address = "",
                                   const std::string& dumpFolder = "")
{
    const pid_t pid = fork();
    if (pid == 0) {
        util::Logger& log = util::Logger::GetInstance();
        log.ResetForTests();
        log.SetLevelFlags(util::Logger::MSG_WARNING, util::Logger::kToFile);
        log.SetLevelFlags(util::Logger::MSG_ERROR, util::Logger::kToFile);
        log.Init(dir + "/zel.log", false);
        LOG_MSG(MSG_WARNING) << "the last line before the crash";
        // A sanitizer that keeps the signal for itself leaves nothing to test.
        if (!CrashReporter::Install("Zel", address, dumpFolder, true)) _exit(kCrashTestSkipped);
        fault();
        _exit(0);
    }
    CrashTestOutcome outcome;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return outcome;
    outcome.skipped = WIFEXITED(status) && WEXITSTATUS(status) == kCrashTestSkipped;
    outcome.signalled = WIFSIGNALED(status);
    if (outcome.signalled) outcome.signal = WTERMSIG(status);
    return outcome;
}

std::string CrashTestDumpName()
{
    return CrashReporter::MakeDumpName("Zel", "Zel") + ".dmp";
}

// "<name>-n.dmp": where a dump goes when the plain name is taken.
std::string CrashTestNumberedDumpName(int n)
{
    return CrashReporter::MakeDumpName("Zel", "Zel") + "-" + std::to_string(n) + ".dmp";
}

std::vector<std::string> CrashTestDatedCopies(const std::string& dir)
{
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("zel (", 0) == 0 && name.size() > 9 && name.compare(name.size() - 5, 5, ").log") == 0) {
            copies.push_back(entry.path().string());
        }
    }
    return copies;
}

} // namespace

TEST(CrashReporterTest, ExceptionNamesAndSignalCodes)
{
    EXPECT_STREQ(CrashReporter::GetExceptionName(0xC0000005), "an Access Violation");
    EXPECT_STREQ(CrashReporter::GetExceptionName(0xC00000FD), "a Stack Overflow");
    EXPECT_STREQ(CrashReporter::GetExceptionName(0xC000008C), "a Array Bounds Exceeded");
    EXPECT_STREQ(CrashReporter::GetExceptionName(0xE06D7363), "a Microsoft C++ Exception");
    EXPECT_STREQ(CrashReporter::GetExceptionName(0xC0000097), "an Unknown exception type");
    EXPECT_STREQ(CrashReporter::GetExceptionName(0), "an Unknown exception type");

    struct Case {
        int signo, siCode;
        uint32_t code;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005},  {SIGSEGV, SEGV_ACCERR, 0xC0000005},
        {SIGBUS, BUS_ADRALN, 0x80000002},    {SIGBUS, BUS_ADRERR, 0xC0000006},
        {SIGILL, ILL_ILLOPN, 0xC000001D},    {SIGILL, ILL_PRVOPC, 0xC0000096},
        {SIGFPE, FPE_INTDIV, 0xC0000094},    {SIGFPE, FPE_INTOVF, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, 0xC000008E},    {SIGFPE, FPE_FLTINV, 0xC0000090},
        {SIGFPE, FPE_FLTSUB, 0xC000008C},    {SIGFPE, SI_USER, CrashReporter::kUnknownException},
        {SIGABRT, SI_TKILL, CrashReporter::kUnknownException},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrashReporter::GetExceptionCode(c.signo, c.siCode), c.code) << c.signo << " " << c.siCode;
    }
}

TEST(CrashReporterTest, DumpNameMakesEverySeparatorADot)
{
    EXPECT_EQ(CrashReporter::MakeDumpName("Zel", "Zel", "Jul 26 2017", "07:30:56"), "Zel Zel - Jul 26 2017 07.30.56");
    EXPECT_EQ(CrashReporter::MakeDumpName("a/b\\c", "1:2", "Jul 26 2017", "07:30:56"),
              "a.b.c 1.2 - Jul 26 2017 07.30.56");
    // One build always gives the same name, so a later crash replaces the earlier dump.
    EXPECT_EQ(CrashReporter::MakeDumpName("Zel", "Zel"), CrashReporter::MakeDumpName("Zel", "Zel"));
}

// A write to a null page: the log lines, the dump file, the marker; then the next start keeps
// the log under its dated name and names the dump.
TEST(CrashReporterTest, NullPageWriteLeavesLogDumpAndMarkerThenNextStartKeepsTheLog)
{
    testsupport::TempDir dir;
    const std::string logPath = dir.File("zel.log");
    // An older dump of the same build is kept: the new one goes beside it under a new name.
    const std::string oldDumpPath = dir.File(CrashTestDumpName());
    const std::string dumpPath = dir.File(CrashTestNumberedDumpName(1));
    std::string oldDump;
    for (int i = 0; i < 20000; ++i) oldDump += "OLD DUMP ";
    testsupport::WriteText(oldDumpPath, oldDump);

    const CrashTestOutcome outcome = CrashTestRunChild(dir.Path(), &CrashTestWriteNullPage, "", dir.Path());
    if (outcome.skipped) GTEST_SKIP() << "a sanitizer owns the fatal signals";
    ASSERT_TRUE(outcome.signalled);
    EXPECT_EQ(outcome.signal, SIGSEGV);

    const std::string log = testsupport::ReadText(logPath);
    EXPECT_NE(log.find("the last line before the crash"), std::string::npos) << log;
    EXPECT_NE(log.find("> CRASH! Sending minidump!  [MSG_WARNING]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Crash caused by an Access Violation (0xc0000005) \nin module "), std::string::npos) << log;
    EXPECT_NE(log.find("> Write to location 00000010 caused an access violation.  [MSG_ERROR]\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Backtrace:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("> + Log written to disk as " + dumpPath + "  [MSG_WARNING]\n"), std::string::npos) << log;
    EXPECT_LT(log.find("the last line before the crash"), log.find("CRASH!"));

    const std::string dump = testsupport::ReadText(dumpPath);
    EXPECT_EQ(dump.find("OLD DUMP"), std::string::npos);
    EXPECT_EQ(testsupport::ReadText(oldDumpPath), oldDump);
    EXPECT_EQ(dump.rfind("Crash caused by an Access Violation (0xc0000005) \nin module ", 0), 0u) << dump;
    EXPECT_NE(dump.find("Write to location 00000010 caused an access violation.\n"), std::string::npos);
    EXPECT_NE(dump.find("Signal 11 (SIGSEGV), code 1, address 0x00000010\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nRegisters:\n"), std::string::npos);
    EXPECT_NE(dump.find("\nrip 0x"), std::string::npos);
    EXPECT_NE(dump.find("\nBacktrace:\n0x"), std::string::npos);
    EXPECT_NE(dump.find("\nMemory map:\n"), std::string::npos);
    EXPECT_NE(dump.find("[stack]"), std::string::npos) << "no copy of the memory map";

    const std::string marker = CrashReporter::MarkerPathFor(logPath);
    EXPECT_EQ(testsupport::ReadText(marker), dumpPath + "\n");

    // The next start, before its log opens.
    testsupport::ScopedLogCapture capture;
    EXPECT_EQ(CrashReporter::RecoverPreviousCrash(logPath), dumpPath);
    EXPECT_FALSE(fs::exists(marker));
    const std::vector<std::string> copies = CrashTestDatedCopies(dir.Path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(testsupport::ReadText(copies[0]), log);
    EXPECT_TRUE(capture.Contains("The last session crashed; its log is kept as " + copies[0])) << capture.Text();
    EXPECT_TRUE(capture.Contains("+ Crash dump: " + dumpPath)) << capture.Text();

    // Without a marker the start is an ordinary one.
    capture.Clear();
    EXPECT_EQ(CrashReporter::RecoverPreviousCrash(logPath), "");
    EXPECT_EQ(CrashTestDatedCopies(dir.Path()).size(), 1u);
    EXPECT_FALSE(capture.Contains("crashed"));
}

TEST(CrashReporterTest, EachFaultIsNamedAndEndsTheProcessWithItsSignal)
{
    struct Case {
        const char* name;
        void (*fault)();
        int signal;
        const char* crashText;
    };
    const Case cases[] = {
        {"divide", &CrashTestDivideByZero, SIGFPE, "Crash caused by an Integer Divide by Zero (0xc0000094) \n"},
        // Reported from the alternate stack.
        {"stack", &CrashTestOverflowStack, SIGSEGV, "Crash caused by a Stack Overflow (0xc00000fd) \n"},
        {"trap", &CrashTestIllegalInstruction, SIGILL, "Crash caused by an Illegal Instruction (0xc000001d) \n"},
        {"abort", &CrashTestAbort, SIGABRT, "Crash caused by an Unknown exception type (0x00000000) \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const CrashTestOutcome outcome = CrashTestRunChild(dir.Path(), c.fault, "", dir.Path());
        if (outcome.skipped) GTEST_SKIP() << "a sanitizer owns the fatal signals";
        ASSERT_TRUE(outcome.signalled);
        EXPECT_EQ(outcome.signal, c.signal);
        const std::string log = testsupport::ReadText(dir.File("zel.log"));
        EXPECT_NE(log.find(c.crashText), std::string::npos) << log;
        // Only an access violation has the access line.
        EXPECT_EQ(log.find("caused an access violation"), std::string::npos) << log;
        const std::string dump = testsupport::ReadText(dir.File(CrashTestDumpName()));
        EXPECT_EQ(dump.rfind(c.crashText, 0), 0u) << dump;
        EXPECT_TRUE(fs::exists(CrashReporter::MarkerPathFor(dir.File("zel.log"))));
    }
}

// Where the dump goes follows the report address and the dump folder.
TEST(CrashReporterTest, TheDumpNeverFollowsALinkNorWritesIntoAFileThatIsThere)
{
    testsupport::TempDir dir;
    // A link planted at the dump's name, and one at the first numbered name: neither target
    // may be written or created.
    testsupport::WriteText(dir.File("victim"), "precious");
    ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File(CrashTestDumpName()).c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("nothing").c_str(), dir.File(CrashTestNumberedDumpName(1)).c_str()), 0);
    // A FIFO in place of the marker must not hold the handler up.
    ASSERT_EQ(::mkfifo(CrashReporter::MarkerPathFor(dir.File("zel.log")).c_str(), 0644), 0);

    const CrashTestOutcome outcome = CrashTestRunChild(dir.Path(), &CrashTestWriteNullPage, "", dir.Path());
    if (outcome.skipped) GTEST_SKIP() << "a sanitizer owns the fatal signals";
    ASSERT_TRUE(outcome.signalled);
    EXPECT_EQ(testsupport::ReadText(dir.File("victim")), "precious");
    EXPECT_FALSE(fs::exists(dir.File("nothing")));
    const std::string dumpPath = dir.File(CrashTestNumberedDumpName(2));
    EXPECT_NE(testsupport::ReadText(dumpPath).find("Crash caused by"), std::string::npos);
    const std::string log = testsupport::ReadText(dir.File("zel.log"));
    EXPECT_NE(log.find("+ Log written to disk as " + dumpPath), std::string::npos) << log;
}

TEST(CrashReporterTest, DumpFolderFollowsTheConfiguration)
{
    testsupport::TempDir dir;
    const std::string tmp = dir.File("tmp");
    fs::create_directory(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);

    // An address without a folder: the temporary folder.
    CrashTestOutcome outcome = CrashTestRunChild(dir.Path(), &CrashTestWriteNullPage, "support@example.com", "");
    if (!outcome.skipped) {
        EXPECT_TRUE(outcome.signalled);
        EXPECT_TRUE(fs::exists(tmp + "/" + CrashTestDumpName()));
        // No dump folder, no address: the log and the marker only.
        fs::remove(tmp + "/" + CrashTestDumpName());
        outcome = CrashTestRunChild(dir.Path(), &CrashTestWriteNullPage, "", "");
        EXPECT_TRUE(outcome.signalled);
        EXPECT_TRUE(fs::is_empty(tmp));
        EXPECT_EQ(testsupport::ReadText(CrashReporter::MarkerPathFor(dir.File("zel.log"))), "\n");
        // A folder that does not exist yet is made along its whole path.
        const std::string nested = dir.File("a/b/c");
        outcome = CrashTestRunChild(dir.Path(), &CrashTestWriteNullPage, "", nested);
        EXPECT_TRUE(outcome.signalled);
        EXPECT_TRUE(fs::exists(nested + "/" + CrashTestDumpName()));
    }
    if (oldTmp) {
        setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    if (outcome.skipped) GTEST_SKIP() << "a sanitizer owns the fatal signals";
}
