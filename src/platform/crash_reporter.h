// The crash reporter: a handler for the fatal signals that leaves a report behind.
//
// On SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT the handler (on an alternate stack, with
// async-signal-safe calls only) writes "CRASH! Sending minidump!", the crash text and the
// backtrace to the log file, writes a dump file (crash text, registers, raw backtrace, memory
// map) into the dump folder, leaves a marker next to the log, restores the default action and
// re-raises the signal. A dying process cannot ask the player anything safely, so the question
// waits for the next start: that start finds the marker, keeps the crashed session's log under
// its dated name (RecoverPreviousCrash) and, when a report address is configured and the
// reporter is not silent, asks the player before any mail leaves (OfferReport).
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CSendFileTo;

namespace CrashReporter {

// Exception codes: the crash text names a signal by the code its kind of fault has.
constexpr uint32_t kControlC = 0x40010005;
constexpr uint32_t kControlBreak = 0x40010008;
constexpr uint32_t kDatatypeMisalignment = 0x80000002;
constexpr uint32_t kBreakpoint = 0x80000003;
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kInPageError = 0xC0000006;
constexpr uint32_t kNoMemory = 0xC0000017;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kNoncontinuableException = 0xC0000025;
constexpr uint32_t kInvalidDisposition = 0xC0000026;
constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kFloatDenormalOperand = 0xC000008D;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatInexactResult = 0xC000008F;
constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatStackCheck = 0xC0000092;
constexpr uint32_t kFloatUnderflow = 0xC0000093;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kIntegerOverflow = 0xC0000095;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kStackOverflow = 0xC00000FD;
constexpr uint32_t kDllInitializationFailed = 0xC0000142;
constexpr uint32_t kCppException = 0xE06D7363;
// No table entry: the name is "an Unknown exception type".
constexpr uint32_t kUnknownException = 0;

// Configuration flags.
constexpr uint32_t kMailWithoutAttachment = 0x1;
constexpr uint32_t kMailDump = 0x2;
constexpr uint32_t kHasDumpFolder = 0x4;
constexpr uint32_t kSilent = 0x8;

// The process-wide record the handler reads: fixed buffers, filled once at installation.
struct Config {
    uint32_t flags = 0;
    char productName[128] = {};
    // Holds the product name as well.
    char version[128] = {};
    // With its trailing "/" when set.
    char dumpFolder[260] = {};
    char subjectPrefix[128] = {};
    char body[1024] = {};
    char reportAddress[64] = {};
    uint32_t dumpType = 0;
};

// Builds the configuration and installs the handler for the five signals. A report address
// that is not a plain mail address is refused (logged) and counts as none, which makes the
// reporter silent. The log file (the
// logger's path, opened now for appending) and the dump folder (created along its path) are
// fixed here. Returns false, with a log line, when a signal's handler could not be set or
// another handler (a sanitizer's) keeps the signal.
bool Install(const std::string& productName, const std::string& reportAddress, const std::string& dumpFolder,
             bool silent);
// Install's first half: the configuration, the dump path and the dump folder, without any
// handler (the next start's OfferReport needs no more).
void Configure(const std::string& productName, const std::string& reportAddress, const std::string& dumpFolder,
               bool silent);
// True once Install has set every handler.
bool IsInstalled();
// The installed configuration (empty before Install).
const Config& GetConfig();

// The table's text for a code; "an Unknown exception type" for any other.
const char* GetExceptionName(uint32_t code);
// The code for a signal and its si_code (an access violation for every SIGSEGV; the stack
// overflow is told apart by the handler, which sees the stack).
uint32_t GetExceptionCode(int signo, int siCode);

// "<product> <version> - <date> <time>" with every ":", "/" and "\" made "."; null date and
// time stand for this build's.
std::string MakeDumpName(const std::string& productName, const std::string& version, const char* buildDate = nullptr,
                         const char* buildTime = nullptr);
// The dump file the installed reporter writes (folder + dump name + ".dmp"); empty before
// Install or when no dump is written.
std::string GetDumpPath();
// The marker a crash leaves next to the log.
std::string MarkerPathFor(const std::string& logPath);

// The handler itself (installed by Install; async-signal-safe).
void ProcessException(int signo, siginfo_t* info, void* context);

// At start-up, before the log opens: when the last session left a marker, copies its log to
// the dated name (the crash's time, as the logger's own dated copy), logs where the dump is
// (queued until the log opens) and removes the marker. Returns the dump path named by the
// marker; empty when the last session did not crash.
std::string RecoverPreviousCrash(const std::string& logPath);

// Asks the player a yes-or-no question: true for yes, false for no, nothing when it could not
// be asked.
using ConsentQuestion = std::function<std::optional<bool>(const std::string& caption, const std::string& text)>;

// After Install, with the dump RecoverPreviousCrash named. Nothing is asked or sent when the
// reporter is silent, has no address, or the dump is not one of this reporter's (a regular
// "<product> ....dmp" file in its dump folder). Otherwise the player is asked ("Crash Reporter",
// "<product> has crashed.\nGenerate a report?"): no removes the dump; yes hands the mail
// with the dump attached to the mail program; a question that could not be asked sends
// nothing and keeps the dump. True when the mail program took it.
bool OfferReport(const std::string& dumpPath, const ConsentQuestion& ask, const CSendFileTo& sender);

} // namespace CrashReporter
