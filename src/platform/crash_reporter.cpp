/*
 * Turns a fatal signal into log lines, a text dump and a marker file, and lets the next start pick
 * them up and offer to mail the dump. Install runs Configure, opens the log and prepares the paths
 * and the signal stack in advance. ProcessException then works from those globals with fixed
 * buffers and plain system calls, because the heap and the logger cannot be relied on inside a
 * signal handler. The marker carries the dump's path to RecoverPreviousCrash, and that path is
 * what OfferReport expects. OfferReport compares it with this process's own dump path, so
 * Configure must have run before.
 */
#include "platform/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/file_io.h"
#include "core/log.h"
#include "core/log_dated_copy.h"
#include "platform/send_file_to.h"

namespace CrashReporter {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Deeper frames are cut off. The array lives on the handler's stack, 512 bytes with 64-bit
// pointers, and shares the alternate stack below with the handler's line and file buffers, so
// raising either size needs a look at the other.
constexpr int kCrashMaxFrames = 64;
constexpr size_t kCrashAltStackSize = 64 * 1024;
// A fault this close to the stack pointer is the stack running out.
constexpr uintptr_t kCrashStackReach = 64 * 1024;

// Everything the handler reads is fixed here at installation: it must not allocate.
Config gCrashConfig;
// Empty when no dump is wanted or the path did not fit; the handler tests the first character
// before it creates a file.
char gCrashDumpPath[PATH_MAX] = {};
// Empty when there is no log file or the path did not fit; a crash then leaves no marker, and the
// next start does not learn of it.
char gCrashMarkerPath[PATH_MAX] = {};
// The dump file the handler created: gCrashDumpPath, or a numbered name beside it when a
// file is there already.
char gCrashDumpWritten[PATH_MAX] = {};
// -1 while there is no log file; CrashLog then writes to standard error alone.
int gCrashLogFd = -1;
// True only when every signal of kCrashSignals was confirmed to lead to ProcessException.
bool gCrashInstalled = false;
char* gCrashAltStack = nullptr; // never freed: a crash during exit still needs it
// Set to 1 by the first thread that crashes and never reset, as that thread ends the process.
std::atomic<int> gCrashEntered{0};

// Copies a text into a fixed buffer; false (and the buffer emptied) when it does not fit.
template <size_t N>
bool CrashCopyText(char (&to)[N], const std::string& text)
{
    // The terminator needs a place too, so a buffer of 32 takes at most 31 characters.
    if (text.size() >= N) {
        to[0] = 0;
        return false;
    }
    std::memcpy(to, text.c_str(), text.size() + 1);
    return true;
}

// ---- Async-signal-safe text building ------------------------------------------------------

// A text assembled in a fixed buffer, cut off when full.
class CrashLine {
public:
    // A null text adds nothing. One byte is kept for the terminator, so 1023 characters fit and
    // the rest is dropped without notice. Returning the line lets calls be chained.
    CrashLine& Text(const char* text)
    {
        for (; text && *text && length_ + 1 < sizeof(buffer_); ++text) buffer_[length_++] = *text;
        buffer_[length_] = 0;
        return *this;
    }
    // Collects the digits lowest first, pads with zeros up to minDigits and then reverses them.
    // 0x1f with minDigits 4 collects f, 1, 0, 0 and appends 001f. A value of 0 still yields one
    // digit, because the loop tests at its end.
    CrashLine& Hex(uint64_t value, int minDigits)
    {
        char digits[17];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0 && n < 16);
        while (n < minDigits && n < 16) digits[n++] = '0';
        char text[17];
        for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
        text[n] = 0;
        return Text(text);
    }
    CrashLine& Dec(int64_t value)
    {
        char text[24];
        char* end = text + sizeof(text) - 1;
        *end = 0;
        char* p = end;
        const bool negative = value < 0;
        // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude
        // does not fit the signed type. For -42 the magnitude is 42; its digits 2 and 4 are
        // written backwards from the end of the buffer, and the sign goes in front.
        uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative) *--p = '-';
        return Text(p);
    }
    const char* Get() const { return buffer_; }
    size_t Size() const { return length_; }
    void Clear()
    {
        length_ = 0;
        buffer_[0] = 0;
    }

private:
    char buffer_[1024] = {};
    size_t length_ = 0;
};

// Writes all of a buffer; false on a write error.
bool CrashWriteAll(int fd, const char* data, size_t size)
{
    // write may take only a part, for example 600 of 1000 bytes; the loop then goes on with the
    // 400 left. A call interrupted by a signal is repeated.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CrashWriteText(int fd, const char* text)
{
    return CrashWriteAll(fd, text, std::strlen(text));
}

// One log message in the logger's decorated form, to the log file and to standard error.
void CrashLog(const char* tag, int line, const char* text)
{
    CrashLine message;
    // The whole line is built before it is written, so it normally leaves in one write call. The
    // tag comes last because it carries the line break.
    message.Text(util::LogSourceName(__FILE__)).Text("(").Dec(line).Text(")> ").Text(text).Text(tag);
    if (gCrashLogFd >= 0) CrashWriteAll(gCrashLogFd, message.Get(), message.Size());
    CrashWriteAll(STDERR_FILENO, message.Get(), message.Size());
}

// Macros, so that __LINE__ is the line of the call and not one inside CrashLog.
#define CRASH_WARNING(text) CrashLog("  [MSG_WARNING]\n", __LINE__, (text))
#define CRASH_ERROR(text) CrashLog("  [MSG_ERROR]\n", __LINE__, (text))

const char* CrashSignalName(int signo)
{
    switch (signo) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// open(2) for the handler's own files: a FIFO, device or link there is refused (the open does
// not wait, and fstat finds what it opened). Async-signal-safe.
int CrashOpenRegular(const char* path, int flags)
{
    const int fd = ::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    struct stat st{};
    // The type is checked on the open descriptor and not on the path, so the answer is about the
    // very file that will be written.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Creates a new dump file: the configured name, else "<name>-1.dmp" .. "<name>-99.dmp". An
// existing file, or a link planted there, is never opened. Async-signal-safe.
int CrashCreateDump(const char* path)
{
    const size_t length = std::strlen(path);
    // Splits off the extension so that the number goes before it: "game.dmp" has a stem of 4, and
    // the third try gives "game-2.dmp". Without ".dmp" the whole name is the stem and the number
    // goes at its end.
    const size_t stem = (length >= 4 && std::strcmp(path + length - 4, ".dmp") == 0) ? length - 4 : length;
    for (int n = 0; n < 100; ++n) {
        char* out = gCrashDumpWritten;
        // The only caller passes gCrashDumpPath, a buffer of the same size, so the stem fits.
        std::memcpy(out, path, stem);
        size_t at = stem;
        if (n > 0) {
            char digits[4] = {'-', 0, 0, 0};
            if (n < 10) {
                digits[1] = static_cast<char>('0' + n);
            } else {
                digits[1] = static_cast<char>('0' + n / 10);
                digits[2] = static_cast<char>('0' + n % 10);
            }
            const size_t extra = std::strlen(digits);
            // The 5 leaves room for ".dmp" and the terminator.
            if (at + extra + 5 > sizeof(gCrashDumpWritten)) break;
            std::memcpy(out + at, digits, extra);
            at += extra;
        }
        if (at + 5 > sizeof(gCrashDumpWritten)) break;
        std::memcpy(out + at, path + stem, length - stem);
        at += length - stem;
        out[at] = 0;
        const int fd = ::open(out, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a name already taken leads to the next number; any other failure, such as a missing
        // folder, gives up at once with -1.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    gCrashDumpWritten[0] = 0;
    return -1;
}

// Calls visit(line) for each line of a file, read in pieces; lines longer than the piece
// buffer are cut.
template <typename Visit>
void CrashForEachLine(const char* path, Visit visit)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char chunk[4096];
    char line[1024];
    // The line and its length outlive a chunk, so a line split across two reads is joined: "ab" at
    // the end of one chunk, then "c" and a newline in the next, give "abc".
    size_t length = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                line[length] = 0;
                // visit answers false to end the reading early.
                if (!visit(line)) {
                    ::close(fd);
                    return;
                }
                length = 0;
            } else if (length + 1 < sizeof(line)) {
                line[length++] = chunk[i];
            }
        }
    }
    // A last line without a newline is still delivered.
    if (length > 0) {
        line[length] = 0;
        visit(line);
    }
    ::close(fd);
}

// Reads lower-case digits, the form the maps file uses, and leaves p on the first other character
// so that the caller can check the separator. Without a digit the value is 0 and p does not move.
uint64_t CrashParseHex(const char*& p)
{
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') value = value * 16 + static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f') value = value * 16 + static_cast<uint64_t>(c - 'a' + 10);
        else break;
    }
    return value;
}

// The file of the mapping that holds an address (from /proc/self/maps); "?" when none.
void CrashFindModule(uintptr_t address, char (&module)[512])
{
    // Also what remains for a mapping without a path, such as anonymous memory.
    std::strcpy(module, "?");
    CrashForEachLine("/proc/self/maps", [&](const char* line) {
        const char* p = line;
        const uint64_t from = CrashParseHex(p);
        if (*p != '-') return true;
        ++p;
        const uint64_t to = CrashParseHex(p);
        // The end address is exclusive: for 1000-2000 the address 1fff matches and 2000 does not.
        if (address < from || address >= to) return true;
        // The path is the sixth field.
        int field = 1;
        // A new field is counted at the last space of a run, since the path is padded with
        // several. In "1000-2000 r-xp 0 08:01 77   /bin/x" the fifth such space raises the count
        // to 6, and the final step leaves p on the slash.
        for (; *p && field < 6; ++p) {
            if (*p == ' ' && p[1] != ' ') ++field;
        }
        if (*p) {
            size_t n = 0;
            for (; p[n] && n + 1 < sizeof(module); ++n) module[n] = p[n];
            module[n] = 0;
        }
        return false;
    });
}

// What the handler needs from the interrupted thread's registers. The defaults mean not known and
// stay on machines other than x86-64; the handler then skips the stack overflow test (sp is 0) and
// the read or write message (write is -1).
struct CrashMachine {
    uintptr_t pc = 0;
    uintptr_t sp = 0;
    uint32_t segment = 0;
    // -1 unknown, 0 read, 1 write.
    int write = -1;
};

CrashMachine CrashReadMachine(const void* context)
{
    CrashMachine m;
#if defined(__x86_64__)
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
        m.pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
        m.sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
        // This slot packs several segment registers; the low 16 bits are cs, the code segment
        // printed before the pc.
        m.segment = static_cast<uint32_t>(uc->uc_mcontext.gregs[REG_CSGSFS] & 0xFFFF);
        // Page-fault error code: bit 1 is set for a write.
        m.write = (uc->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0;
    }
#else
    (void)context;
#endif
    return m;
}

void CrashWriteRegisters(int fd, const void* context)
{
#if defined(__x86_64__)
    // The names follow the order of gregs on x86-64 Linux, so name i belongs to slot i; a name put
    // in the middle would mislabel all those after it.
    static const char* const kNames[] = {"r8",  "r9",  "r10", "r11",    "r12", "r13",    "r14",    "r15",
                                         "rdi", "rsi", "rbp", "rbx",    "rdx", "rax",    "rcx",    "rsp",
                                         "rip", "efl", "csgsfs", "err", "trapno", "oldmask", "cr2"};
    if (!context) return;
    const auto* uc = static_cast<const ucontext_t*>(context);
    for (int i = 0; i < NGREG && i < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++i) {
        CrashLine line;
        line.Text(kNames[i]).Text(" 0x").Hex(static_cast<uint64_t>(uc->uc_mcontext.gregs[i]), 16).Text("\n");
        CrashWriteAll(fd, line.Get(), line.Size());
    }
#else
    (void)context;
    CrashWriteText(fd, "(not recorded on this machine)\n");
#endif
}

// Best effort: a source that cannot be opened adds nothing and a failed write ends the copy, both
// without a result. A missing memory map therefore does not make the dump count as failed.
void CrashCopyFile(int to, const char* from)
{
    const int fd = ::open(from, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !CrashWriteAll(to, chunk, static_cast<size_t>(n))) break;
    }
    ::close(fd);
}

// The dump: crash text, signal, registers, raw backtrace and the memory map, as text.
bool CrashWriteDump(int fd, const char* crashText, int signo, const siginfo_t* info, const void* context,
                    void* const* frames, int frameCount)
{
    // ok turns false at the first failed write it covers and skips the later ones. The registers,
    // the symbols and the map are attempted regardless and do not change it.
    bool ok = CrashWriteText(fd, crashText);
    CrashLine line;
    line.Text("Signal ").Dec(signo).Text(" (").Text(CrashSignalName(signo)).Text("), code ");
    line.Dec(info ? info->si_code : 0).Text(", address 0x");
    // Only a fault has an address; a sent signal's field holds the sender's id.
    line.Hex(info && info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 8).Text("\n\nRegisters:\n");
    ok = ok && CrashWriteAll(fd, line.Get(), line.Size());
    CrashWriteRegisters(fd, context);
    ok = ok && CrashWriteText(fd, "\nBacktrace:\n");
    for (int i = 0; i < frameCount; ++i) {
        line.Clear();
        line.Text("0x").Hex(reinterpret_cast<uintptr_t>(frames[i]), 16).Text("\n");
        ok = ok && CrashWriteAll(fd, line.Get(), line.Size());
    }
    // Adds the same frames with their symbols. The _fd form writes straight to the file, whereas
    // backtrace_symbols would allocate.
    backtrace_symbols_fd(frames, frameCount, fd);
    ok = ok && CrashWriteText(fd, "\nMemory map:\n");
    CrashCopyFile(fd, "/proc/self/maps");
    return ok;
}

// strerror may translate its text and allocate, and this function also runs in the handler.
// strerrordesc_np answers null for a number it does not know.
const char* CrashErrorText(int error)
{
    const char* text = strerrordesc_np(error);
    return text ? text : "unknown error";
}

// An unset and an empty TMPDIR both give "/tmp", and the result ends in a slash so that a file
// name can be appended directly.
std::string CrashTempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// The whole path, folder by folder.
void CrashCreateFolders(const std::string& folder)
{
    // A parent has to exist before its child. Starting at 1 skips the root slash, so "/a/b/"
    // creates "/a", then "/a/b", and the call after the loop repeats the full text. Results are
    // not checked here.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        util::CreateDirectory(folder.substr(0, slash));
    }
    util::CreateDirectory(folder);
}

std::string CrashDateText(const std::tm& t, const char* format)
{
    char text[32];
    const size_t n = std::strftime(text, sizeof(text), format, &t);
    return std::string(text, n);
}

} // namespace

// ---- Installation --------------------------------------------------------------------------

void Configure(const std::string& productName, const std::string& reportAddress, const std::string& dumpFolder,
               bool silent)
{
    // Filled from its defaults and assigned as a whole further down, so no flag or text of an
    // earlier call survives a second one.
    Config config;
    std::string address = reportAddress;
    if (!address.empty() && !IsPlainMailAddress(address)) {
        LOG_MSG(MSG_ERROR) << "Crash reporter: \"" << address << "\" is not a plain mail address; no report is mailed";
        address.clear();
    }
    if (!address.empty()) {
        config.flags |= kMailDump;
    } else {
        // Without an address nothing can be mailed, so the player is not asked either.
        silent = true;
    }
    std::string folder = dumpFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    if (!folder.empty()) {
        if (CrashCopyText(config.dumpFolder, folder)) {
            config.flags |= kHasDumpFolder;
            CrashCreateFolders(folder);
        } else {
            LOG_MSG(MSG_ERROR) << "Crash reporter: dump folder path too long, ignored: " << folder;
        }
    }
    if (silent) config.flags |= kSilent;
    // Cut to fit beforehand, since CrashCopyText would empty the buffer for a text that is too
    // long.
    CrashCopyText(config.productName, productName.substr(0, sizeof(config.productName) - 1));
    CrashCopyText(config.version, productName.substr(0, sizeof(config.version) - 1));
    CrashCopyText(config.subjectPrefix, "Client Crash Report");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string body =
        "Client Crash Report " + CrashDateText(local, "%m/%d/%y") + " [" + CrashDateText(local, "%H:%M:%S") + "]";
    CrashCopyText(config.body, body);
    CrashCopyText(config.reportAddress, address);
    config.dumpType = 0;
    gCrashConfig = config;

    gCrashDumpPath[0] = 0;
    // A dump is made when it can be mailed or a folder was accepted. With an address alone it goes
    // to the temporary folder; with neither, the path stays empty and the handler writes no dump.
    if (config.flags & (kMailDump | kHasDumpFolder)) {
        const std::string where = (config.flags & kHasDumpFolder) ? std::string(config.dumpFolder) : CrashTempFolder();
        const std::string path = where + MakeDumpName(config.productName, config.version) + ".dmp";
        if (!CrashCopyText(gCrashDumpPath, path)) {
            LOG_MSG(MSG_ERROR) << "Crash reporter: dump path too long, no dump will be written: " << path;
        }
    }
}

bool Install(const std::string& productName, const std::string& reportAddress, const std::string& dumpFolder,
             bool silent)
{
    Configure(productName, reportAddress, dumpFolder, silent);

    // The log file, appended to by the handler; the logger's own stream cannot be used there.
    const std::string logPath = util::Logger::GetInstance().GetPath();
    // A repeated Install replaces the descriptor of the earlier one.
    if (gCrashLogFd >= 0) ::close(gCrashLogFd);
    gCrashLogFd = logPath.empty() ? -1 : util::OpenRegularFile(logPath, O_WRONLY | O_APPEND | O_NOFOLLOW);
    gCrashMarkerPath[0] = 0;
    if (!logPath.empty()) CrashCopyText(gCrashMarkerPath, MarkerPathFor(logPath));

    // backtrace loads its unwinder on first use, which allocates: do it now, not in the handler.
    void* primer[4];
    backtrace(primer, 4);

    // An alternate stack, so a stack overflow can still be reported (on this thread, the main
    // one; other threads report on their own stacks). A sanitizer may have set one already;
    // it is kept.
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        if (!gCrashAltStack) gCrashAltStack = new char[kCrashAltStackSize];
        stack_t stack{};
        stack.ss_sp = gCrashAltStack;
        stack.ss_size = kCrashAltStackSize;
        if (::sigaltstack(&stack, nullptr) != 0) {
            LOG_MSG(MSG_WARNING) << "Crash reporter: no alternate signal stack (" << CrashErrorText(errno) << ")";
        }
    }

    struct sigaction action{};
    action.sa_sigaction = &ProcessException;
    // SA_SIGINFO hands the handler the fault address and the registers; SA_ONSTACK runs it on the
    // alternate stack where the thread has one.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocks all crash signals on a thread while its handler runs. A nested entry would find
    // gCrashEntered set and wait in pause for ever; a real fault whose signal is blocked ends the
    // process instead.
    for (int signo : kCrashSignals) sigaddset(&action.sa_mask, signo);
    bool all = true;
    for (int signo : kCrashSignals) {
        struct sigaction now{};
        // The action is read back after it was set, because a library that wraps sigaction may
        // report success without installing it. The loop goes on after a failure, so the remaining
        // signals are still hooked even when Install answers false.
        if (::sigaction(signo, &action, nullptr) != 0 || ::sigaction(signo, nullptr, &now) != 0 ||
            !(now.sa_flags & SA_SIGINFO) || now.sa_sigaction != &ProcessException) {
            LOG_MSG(MSG_WARNING) << "Crash reporter: " << CrashSignalName(signo) << " is handled elsewhere";
            all = false;
        }
    }
    gCrashInstalled = all;
    if (!all) return false;
    LOG_MSG(MSG_INIT) << "Crash reporter installed"
                      << (gCrashDumpPath[0] ? std::string(", dump file ") + gCrashDumpPath : std::string());
    return true;
}

bool IsInstalled()
{
    return gCrashInstalled;
}

const Config& GetConfig()
{
    return gCrashConfig;
}

// The names carry their article because the handler puts them right after "Crash caused by".
const char* GetExceptionName(uint32_t code)
{
    switch (code) {
    case kControlC: return "a Control-C";
    case kControlBreak: return "a Control-Break";
    case kDatatypeMisalignment: return "a Datatype Misalignment";
    case kBreakpoint: return "a Breakpoint";
    case kAccessViolation: return "an Access Violation";
    case kInPageError: return "an In Page Error";
    case kNoMemory: return "a No Memory";
    case kIllegalInstruction: return "an Illegal Instruction";
    case kNoncontinuableException: return "a Noncontinuable Exception";
    case kInvalidDisposition: return "an Invalid Disposition";
    case kArrayBoundsExceeded: return "a Array Bounds Exceeded";
    case kFloatDenormalOperand: return "a Float Denormal Operand";
    case kFloatDivideByZero: return "a Float Divide by Zero";
    case kFloatInexactResult: return "a Float Inexact Result";
    case kFloatInvalidOperation: return "a Float Invalid Operation";
    case kFloatOverflow: return "a Float Overflow";
    case kFloatStackCheck: return "a Float Stack Check";
    case kFloatUnderflow: return "a Float Underflow";
    case kIntegerDivideByZero: return "an Integer Divide by Zero";
    case kIntegerOverflow: return "an Integer Overflow";
    case kPrivilegedInstruction: return "a Privileged Instruction";
    case kStackOverflow: return "a Stack Overflow";
    case kDllInitializationFailed: return "a DLL Initialization Failed";
    case kCppException: return "a Microsoft C++ Exception";
    default: return "an Unknown exception type";
    }
}

// Maps a signal and its si_code to the exception codes used in the report, so SIGFPE with
// FPE_INTDIV becomes kIntegerDivideByZero. SIGABRT has no case and becomes kUnknownException.
// kStackOverflow is never chosen here, as it needs the stack pointer, which ProcessException
// compares itself.
uint32_t GetExceptionCode(int signo, int siCode)
{
    switch (signo) {
    case SIGSEGV: return kAccessViolation;
    case SIGBUS: return siCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL: return (siCode == ILL_PRVOPC || siCode == ILL_PRVREG) ? kPrivilegedInstruction : kIllegalInstruction;
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return kIntegerDivideByZero;
        case FPE_INTOVF: return kIntegerOverflow;
        case FPE_FLTDIV: return kFloatDivideByZero;
        case FPE_FLTOVF: return kFloatOverflow;
        case FPE_FLTUND: return kFloatUnderflow;
        case FPE_FLTRES: return kFloatInexactResult;
        case FPE_FLTINV: return kFloatInvalidOperation;
        case FPE_FLTSUB: return kArrayBoundsExceeded;
        default: return kUnknownException;
        }
    default: return kUnknownException;
    }
}

std::string MakeDumpName(const std::string& productName, const std::string& version, const char* buildDate,
                         const char* buildTime)
{
    std::string name = productName + " " + version + " - " + (buildDate ? buildDate : __DATE__) + " " +
                       (buildTime ? buildTime : __TIME__);
    // The colons of the time and any path separators become dots: 12:30:05 turns into 12.30.05,
    // and a product name with a slash cannot point into another folder.
    for (char& c : name) {
        if (c == ':' || c == '/' || c == '\\') c = '.';
    }
    return name;
}

std::string GetDumpPath()
{
    return gCrashDumpPath;
}

std::string MarkerPathFor(const std::string& logPath)
{
    return logPath + ".crash";
}

// ---- The handler ---------------------------------------------------------------------------

void ProcessException(int signo, siginfo_t* info, void* context)
{
    // A second thread crashing meanwhile waits: the first one ends the process.
    if (gCrashEntered.exchange(1) != 0) {
        // pause returns after a handled signal, hence the loop.
        for (;;) ::pause();
    }
    const int savedErrno = errno;

    // Logged before any analysis, so the log shows the crash even if a later step faults.
    CRASH_WARNING("CRASH! Sending minidump!");

    const CrashMachine machine = CrashReadMachine(context);
    // A real fault carries its address; a signal sent by kill or raise does not.
    const bool fault = info && info->si_code > 0;
    const uintptr_t address = fault ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    uint32_t code = GetExceptionCode(signo, info ? info->si_code : 0);
    if (signo == SIGSEGV && fault && machine.sp != 0) {
        // Subtracting the smaller from the larger avoids unsigned wrap-around. With the stack
        // pointer at 0x7ffc10000 and a fault at 0x7ffc0fff8 the distance is 8, so the code becomes
        // a stack overflow; a null access lies far from the stack and keeps its code.
        const uintptr_t distance = address > machine.sp ? address - machine.sp : machine.sp - address;
        if (distance < kCrashStackReach) code = kStackOverflow;
    }

    char module[512];
    CrashFindModule(machine.pc, module);

    CrashLine crashText;
    crashText.Text("Crash caused by ").Text(GetExceptionName(code)).Text(" (0x").Hex(code, 8).Text(") \n");
    crashText.Text("in module ").Text(module).Text(" at ").Hex(machine.segment, 4).Text(":").Hex(machine.pc, 8);
    crashText.Text(".");
    CRASH_ERROR(crashText.Get());
    // The logged message got its line break from the tag; the dump's copy of the text needs its
    // own, so it is added only after logging.
    crashText.Text("\n");

    CrashLine signalLine;
    signalLine.Text("Signal ").Dec(signo).Text(" (").Text(CrashSignalName(signo)).Text("), code ");
    signalLine.Dec(info ? info->si_code : 0);
    CRASH_ERROR(signalLine.Get());

    // Left out for a stack overflow, whose code was changed above, and where the direction of the
    // access is unknown.
    if (code == kAccessViolation && fault && machine.write >= 0) {
        CrashLine access;
        access.Text(machine.write ? "Write to" : "Read from").Text(" location ").Hex(address, 8);
        access.Text(" caused an access violation.");
        CRASH_ERROR(access.Get());
        crashText.Text(access.Get()).Text("\n");
    }
    crashText.Text("\n");

    void* frames[kCrashMaxFrames];
    // One capture serves the log and the dump, so both list the same frames.
    const int frameCount = backtrace(frames, kCrashMaxFrames);
    if (gCrashLogFd >= 0) {
        CrashWriteText(gCrashLogFd, "Backtrace:\n");
        backtrace_symbols_fd(frames, frameCount, gCrashLogFd);
    }

    // A dying process asks nothing: the next start asks before a report leaves.
    if (gCrashConfig.flags & kSilent) {
        CRASH_WARNING("+ Silent mode...no report");
    } else {
        CRASH_WARNING("+ The next start asks whether to send the report");
    }

    if (gCrashDumpPath[0]) {
        CrashLine pathLine;
        const int fd = CrashCreateDump(gCrashDumpPath);
        if (fd < 0) {
            // A failed creation can leave the last name tried in the buffer; emptying it makes the
            // marker say that there is no dump.
            gCrashDumpWritten[0] = 0;
            CRASH_WARNING(pathLine.Text("+ Failed to create minidump file: ").Text(gCrashDumpPath).Get());
        } else {
            if (CrashWriteDump(fd, crashText.Get(), signo, info, context, frames, frameCount)) {
                CRASH_WARNING(pathLine.Text("+ Log written to disk as ").Text(gCrashDumpWritten).Get());
            } else {
                // Kept at once, because the log writes that follow may change errno.
                const int error = errno;
                CRASH_WARNING(pathLine.Text("+ Failed to write minidump file: ").Text(gCrashDumpWritten).Get());
                pathLine.Clear();
                CRASH_WARNING(pathLine.Text("+ Error code: ").Dec(error).Get());
                pathLine.Clear();
                CRASH_WARNING(pathLine.Text("+ Error msg: ").Text(CrashErrorText(error)).Get());
            }
            ::close(fd);
        }
    }

    // The marker tells the next start to keep this log and where the dump is.
    if (gCrashMarkerPath[0]) {
        const int fd = CrashOpenRegular(gCrashMarkerPath, O_WRONLY | O_CREAT | O_TRUNC);
        if (fd >= 0) {
            // Without a dump this writes nothing and the marker holds just a newline, which still
            // announces the crash. A dump that was only partly written is named all the same.
            CrashWriteText(fd, gCrashDumpWritten);
            CrashWriteText(fd, "\n");
            ::close(fd);
        }
    }

    // The default action ends the process with the same signal once the handler returns.
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signo, &fallback, nullptr);
    errno = savedErrno;
    ::raise(signo);
}

// ---- The next start ------------------------------------------------------------------------

std::string RecoverPreviousCrash(const std::string& logPath)
{
    const std::string marker = MarkerPathFor(logPath);
    struct stat st{};
    // The ordinary start: no marker, no crash, an empty answer. A crash without a dump also
    // answers with an empty text, so the caller cannot tell the two apart from the result.
    if (logPath.empty() || ::stat(marker.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};

    // The marker holds one line: the dump's path (empty when no dump was written).
    std::string dumpPath;
    if (std::FILE* in = util::OpenRegularStream(marker, O_RDONLY | O_NOFOLLOW, "rb")) {
        char text[PATH_MAX + 2] = {};
        const size_t n = std::fread(text, 1, sizeof(text) - 1, in);
        std::fclose(in);
        dumpPath.assign(text, n);
        const size_t end = dumpPath.find_first_of("\r\n");
        if (end != std::string::npos) dumpPath.resize(end);
        for (char c : dumpPath) {
            // A path with a control character is dropped whole, so it can neither break up the log
            // lines below nor reach OfferReport.
            if (static_cast<unsigned char>(c) < 0x20) {
                dumpPath.clear();
                break;
            }
        }
    }

    // Named after the crash's time, as the logger names the copy it keeps itself.
    if (util::IsFile(logPath)) {
        const std::string dated = util::LogDatedCopyName(logPath, st.st_mtime);
        // The copy is of use only while logPath still holds the last session's text, so this has
        // to run before a new log replaces it.
        if (util::CopyFile(logPath, dated)) {
            LOG_MSG(MSG_WARNING) << "The last session crashed; its log is kept as " << dated;
        } else {
            LOG_MSG(MSG_WARNING) << "The last session crashed; its log could not be kept as " << dated;
        }
    } else {
        LOG_MSG(MSG_WARNING) << "The last session crashed; its log is missing";
    }
    if (!dumpPath.empty()) {
        LOG_MSG(MSG_WARNING) << "+ Crash dump: " << dumpPath;
    } else {
        LOG_MSG(MSG_WARNING) << "+ No crash dump was written";
    }
    // The marker goes even when the log could not be copied, so the same crash is not announced
    // again at the next start.
    if (::unlink(marker.c_str()) != 0) {
        LOG_MSG(MSG_ERROR) << "Could not remove the crash marker " << marker << ": " << CrashErrorText(errno);
    }
    return dumpPath;
}

// ---- The report, with the player's consent -------------------------------------------------

namespace {

// A regular file (not a link) named "<product> ....dmp" right in the folder this reporter
// writes its dumps to: the only file a report may attach or remove.
bool CrashIsOwnDump(const std::string& dumpPath)
{
    const std::string own = gCrashDumpPath;
    const size_t ownSlash = own.rfind('/');
    const size_t slash = dumpPath.rfind('/');
    if (ownSlash == std::string::npos || slash == std::string::npos) return false;
    // Compares the folders with their slash. Against "/tmp/b.dmp", whose last slash is at 4,
    // "/tmp/a.dmp" passes, while "/tmp/x/a.dmp" has its last slash at 6 and fails.
    if (dumpPath.compare(0, slash + 1, own, 0, ownSlash + 1) != 0 || slash != ownSlash) return false;
    const std::string name = dumpPath.substr(slash + 1);
    const std::string prefix = std::string(gCrashConfig.productName) + " ";
    // The 4 is the length of ".dmp", so something must stand between prefix and extension: for the
    // product "Game" the name "Game .dmp" is refused. The name is not compared with gCrashDumpPath
    // itself, because the handler may have added a number and an earlier build carries another
    // date.
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".dmp") != 0) {
        return false;
    }
    struct stat st{};
    return ::lstat(dumpPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool OfferReport(const std::string& dumpPath, const ConsentQuestion& ask, const CSendFileTo& sender)
{
    const Config& config = gCrashConfig;
    if (dumpPath.empty() || (config.flags & kSilent) || !(config.flags & kMailDump)) return false;
    if (!CrashIsOwnDump(dumpPath)) {
        LOG_MSG(MSG_WARNING) << "+ No report: " << dumpPath << " is not a dump of this game";
        return false;
    }
    const std::string product = config.productName;
    // Three outcomes follow: no value, also when ask is empty, keeps the dump; false deletes it;
    // true mails it.
    const std::optional<bool> answer =
        ask ? ask("Crash Reporter", product + " has crashed.\nGenerate a report?") : std::nullopt;
    if (!answer) {
        LOG_MSG(MSG_WARNING) << "+ No report: nobody could be asked; the crash dump stays as " << dumpPath;
        return false;
    }
    if (!*answer) {
        // Declined: the dump goes, as if it had never been written.
        if (::unlink(dumpPath.c_str()) == 0) {
            LOG_MSG(MSG_WARNING) << "+ No report; the crash dump is removed";
        } else {
            LOG_MSG(MSG_WARNING) << "+ No report; the crash dump " << dumpPath
                                 << " could not be removed: " << CrashErrorText(errno);
        }
        return false;
    }

    LOG_MSG(MSG_WARNING) << "+ sending full minidump as attachment";
    const std::string name = dumpPath.substr(dumpPath.rfind('/') + 1);
    // Takes off the ".dmp" that CrashIsOwnDump has already required, so the subtraction cannot
    // wrap.
    const std::string subject = std::string(config.subjectPrefix) + name.substr(0, name.size() - 4);
    // The body names when the crash happened: the dump's time.
    struct stat st{};
    std::tm when{};
    const std::time_t crashed = ::stat(dumpPath.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    localtime_r(&crashed, &when);
    const std::string body = std::string(config.subjectPrefix) + " " + CrashDateText(when, "%m/%d/%y") + " [" +
                             CrashDateText(when, "%H:%M:%S") + "]";
    // The answer is the sender's. The dump is not removed here, whether or not the mail went out.
    return sender.SendMail(dumpPath, name, subject, body, config.reportAddress);
}

} // namespace CrashReporter
