#include "platform/crash_reporter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/send_file_to.h"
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
                                   const std::string& dumpFolder = "", bool silent = true)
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
        if (!CrashReporter::Install("Zel", address, dumpFolder, silent)) _exit(kCrashTestSkipped);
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

// Silent mode says so in the log; a reporter with an address leaves the question to the next
// start. An address that is not a plain one counts as none.
TEST(CrashReporterTest, OnlyASilentReporterLogsSilentMode)
{
    struct Case {
        const char* address;
        bool silent;
        bool logsSilent;
    };
    const Case cases[] = {
        {"support@example.com", false, false},
        {"support@example.com", true, true},
        {"", false, true},
        {"mailto:support@example.com?attach=/etc/passwd", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + (c.silent ? " silent" : ""));
        testsupport::TempDir dir;
        const CrashTestOutcome outcome = CrashTestRunChild(dir.Path(), &CrashTestWriteNullPage, c.address, dir.Path(), c.silent);
        if (outcome.skipped) GTEST_SKIP() << "a sanitizer owns the fatal signals";
        ASSERT_TRUE(outcome.signalled);
        const std::string log = testsupport::ReadText(dir.File("zel.log"));
        EXPECT_EQ(log.find("+ Silent mode...no report") != std::string::npos, c.logsSilent) << log;
        EXPECT_EQ(log.find("+ The next start asks whether to send the report") != std::string::npos, !c.logsSilent)
            << log;
        EXPECT_NE(log.find("+ Log written to disk as "), std::string::npos) << log;
    }
}

// ---- The mail ---------------------------------------------------------------------------------

namespace {

// A stand-in mail program: writes each argument on a line of its own into "args" beside it
// and answers the exit code in "answer" (0 when there is none).
std::string CrashTestFakeMailer(const testsupport::TempDir& dir)
{
    const std::string program = dir.File("fake-mailer");
    testsupport::WriteText(program, "#!/bin/sh\n"
                                    "here=$(dirname \"$0\")\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$here/args\"\n"
                                    "exit $(cat \"$here/answer\" 2>/dev/null || echo 0)\n");
    ::chmod(program.c_str(), 0700);
    return program;
}

std::vector<std::string> CrashTestMailerArgs(const testsupport::TempDir& dir)
{
    std::vector<std::string> args;
    const std::string text = testsupport::ReadText(dir.File("args"));
    size_t from = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        args.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return args;
}

} // namespace

TEST(CrashMailTest, OnlyAPlainAddressIsTaken)
{
    const std::string longest = std::string(54, 'a') + "@site.org"; // 63 characters
    const struct {
        std::string address;
        bool plain;
    } cases[] = {
        {"support@example.com", true},
        {"first.last+crash@mail-host.example.org", true},
        {longest, true},
        {"a" + longest, false},
        {"", false},
        {"support", false},
        {"support@", false},
        {"@example.com", false},
        {"a@b@example.com", false},
        {"-support@example.com", false},
        {".support@example.com", false},
        {"support@-example.com", false},
        {"support@example.com --attach /etc/passwd", false},
        {"mailto:support@example.com?attach=/etc/passwd", false},
        {"support@example.com;rm -rf ~", false},
        {"$(id)@example.com", false},
        {"support@example.com\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainMailAddress(c.address), c.plain) << c.address;
}

// The texts reach the mail program as they are, one argument each: nothing is read by a shell.
TEST(CrashMailTest, TheMailProgramGetsEachTextAsOneArgument)
{
    testsupport::TempDir dir;
    testsupport::ScopedLogCapture capture;
    const CSendFileTo sender(CrashTestFakeMailer(dir));
    const std::string subject = "Crash $(touch " + dir.File("ran") + ") `touch " + dir.File("ran") + "`";
    const std::string body = "line one\"; touch " + dir.File("ran") + "; echo '";
    const std::string attachment = dir.File("Zel Zel - Jul 26 2017 07.30.56.dmp");
    testsupport::WriteText(attachment, "dump");

    ASSERT_TRUE(sender.SendMail(attachment, "Zel Zel - Jul 26 2017 07.30.56.dmp", subject, body, "support@example.com"));
    EXPECT_EQ(CrashTestMailerArgs(dir), (std::vector<std::string>{"--utf8", "--subject", subject, "--body", body,
                                                                   "--attach", attachment, "support@example.com"}));
    EXPECT_FALSE(fs::exists(dir.File("ran")));
    EXPECT_TRUE(capture.Contains("Sending email with crash-info"));
    EXPECT_TRUE(capture.Contains("+Sending file " + attachment));
    EXPECT_FALSE(capture.Contains("+Failed"));
}

TEST(CrashMailTest, FailuresAreToldAndAnswerFalse)
{
    testsupport::TempDir dir;
    testsupport::ScopedLogCapture capture;
    const CSendFileTo sender(CrashTestFakeMailer(dir));

    // The mail program's own failure.
    testsupport::WriteText(dir.File("answer"), "4");
    EXPECT_FALSE(sender.SendMail("", "", "s", "b", "support@example.com"));
    EXPECT_TRUE(capture.Contains("+Failed to send file: error code 4")) << capture.Text();
    // Without an attachment the program hears of none.
    EXPECT_EQ(CrashTestMailerArgs(dir),
              (std::vector<std::string>{"--utf8", "--subject", "s", "--body", "b", "support@example.com"}));

    // A refused address never starts the program.
    fs::remove(dir.File("args"));
    EXPECT_FALSE(sender.SendMail("", "", "s", "b", "mailto:x@example.com?attach=/etc/passwd"));
    EXPECT_FALSE(fs::exists(dir.File("args")));
    EXPECT_TRUE(capture.Contains("+Refused the address"));

    // No mail program at all.
    const CSendFileTo missing(dir.File("no-such-mailer"));
    EXPECT_FALSE(missing.SendMail("", "", "s", "b", "support@example.com"));
    EXPECT_TRUE(capture.Contains("+Unable to start " + dir.File("no-such-mailer"))) << capture.Text();
}

// The next start: nothing leaves without the player's yes; no removes the dump, yes mails it.
TEST(CrashMailTest, TheReportLeavesOnlyWithThePlayersConsent)
{
    testsupport::TempDir dir;
    testsupport::ScopedLogCapture capture;
    const CSendFileTo sender(CrashTestFakeMailer(dir));
    const std::string dumps = dir.File("save");
    const std::string dumpPath = dumps + "/" + CrashTestDumpName();
    std::vector<std::string> questions;
    std::optional<bool> answer = false;
    const auto ask = [&](const std::string& caption, const std::string& text) {
        questions.push_back(caption + "|" + text);
        return answer;
    };
    const auto reset = [&] {
        questions.clear();
        fs::remove(dir.File("args"));
        fs::create_directories(dumps);
        testsupport::WriteText(dumpPath, "dump");
    };

    // Silent, or no address: no question, nothing sent, the dump kept.
    for (const std::string& address : {std::string("support@example.com"), std::string()}) {
        reset();
        CrashReporter::Configure("Zel", address, dumps, address.empty() ? false : true);
        answer = true;
        EXPECT_FALSE(CrashReporter::OfferReport(dumpPath, ask, sender));
        EXPECT_TRUE(questions.empty()) << address;
        EXPECT_FALSE(fs::exists(dir.File("args")));
        EXPECT_TRUE(fs::exists(dumpPath));
    }

    CrashReporter::Configure("Zel", "support@example.com", dumps, false);
    // No crash last time: nothing asked.
    reset();
    EXPECT_FALSE(CrashReporter::OfferReport("", ask, sender));
    EXPECT_TRUE(questions.empty());

    // No: nothing sent, no dump left.
    reset();
    answer = false;
    EXPECT_FALSE(CrashReporter::OfferReport(dumpPath, ask, sender));
    EXPECT_EQ(questions, std::vector<std::string>{"Crash Reporter|Zel has crashed.\nGenerate a report?"});
    EXPECT_FALSE(fs::exists(dir.File("args")));
    EXPECT_FALSE(fs::exists(dumpPath));

    // Nobody could be asked (no box on this desktop): nothing sent, the dump kept.
    reset();
    answer = std::nullopt;
    EXPECT_FALSE(CrashReporter::OfferReport(dumpPath, ask, sender));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(fs::exists(dir.File("args")));
    EXPECT_TRUE(fs::exists(dumpPath));

    // Yes: the mail with the dump attached.
    reset();
    answer = true;
    EXPECT_TRUE(CrashReporter::OfferReport(dumpPath, ask, sender));
    EXPECT_EQ(questions.size(), 1u);
    const std::vector<std::string> args = CrashTestMailerArgs(dir);
    ASSERT_EQ(args.size(), 8u);
    const std::string stem = CrashTestDumpName().substr(0, CrashTestDumpName().size() - 4);
    EXPECT_EQ(args[2], "Client Crash Report" + stem);
    EXPECT_EQ(args[4].rfind("Client Crash Report ", 0), 0u) << args[4];
    EXPECT_EQ(args[6], dumpPath);
    EXPECT_EQ(args[7], "support@example.com");
    EXPECT_TRUE(fs::exists(dumpPath));
    EXPECT_TRUE(capture.Contains("+ sending full minidump as attachment"));

    // A marker naming another file (or a link at a dump's name) is neither mailed nor removed.
    reset();
    testsupport::WriteText(dir.File("precious.dmp"), "precious");
    const std::string link = dumps + "/Zel link.dmp";
    ASSERT_EQ(::symlink(dir.File("precious.dmp").c_str(), link.c_str()), 0);
    for (const std::string& other : {dir.File("precious.dmp"), link, dumps + "/../precious.dmp"}) {
        EXPECT_FALSE(CrashReporter::OfferReport(other, ask, sender)) << other;
    }
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(testsupport::ReadText(dir.File("precious.dmp")), "precious");
    EXPECT_FALSE(fs::exists(dir.File("args")));
}
