// The process-wide log: one buffered text writer for every subsystem.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace util {

class AbstractFile;

class Logger {
public:
    enum MessageLevel : int32_t {
        MSG_BADDATA = 0,
        MSG_FATAL = 1,
        MSG_ERROR = 2,
        MSG_WARNING = 3,
        MSG_INIT = 4,
        MSG_LOAD = 5,
        MSG_COMMENT = 6,
        MSG_SCRIPT = 7,
        MSG_SECURE = 8,
    };
    static constexpr int kLevelCount = 9;
    static constexpr int32_t kNoMessage = 10;
    static constexpr uint32_t kOff = 1;
    static constexpr uint32_t kToFile = 0x02, kToConsole = 0x04, kToDebugger = 0x08,
                              kToMessageHook = 0x10, kToFatalHook = 0x20, kToBadDataHook = 0x40;
    static constexpr size_t kBufferCapacity = 1024;
    // What one session may write to the file (and to standard error): past it only errors,
    // past kErrorRoom more nothing at all.
    static constexpr uint64_t kSessionLimit = 32ull * 1024 * 1024;
    static constexpr uint64_t kErrorRoom = 4ull * 1024 * 1024;
    // The kRepeatLimit-th identical message within kRepeatWindowMs is counted, not written to
    // the file or standard error (the hooks still get it).
    static constexpr int kRepeatLimit = 10;
    static constexpr int64_t kRepeatWindowMs = 1000;
    using Clock = int64_t (*)();  // milliseconds of a steady clock

    using Hook = void (*)(const char* text);

    static Logger& GetInstance();

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Init(const std::string& path, bool append);
    uint32_t GetLevelFlags(int32_t level) const;
    void SetLevelFlags(int32_t level, uint32_t flags);
    bool IsOn(int32_t level) const { return GetLevelFlags(level) != kOff; }
    int32_t GetSourceMode() const { return sourceMode_; }

    void BeginMessage(int32_t level, const char* sourceName, int line);
    void EndMessage();

    Logger& AppendText(const char* text);
    Logger& AppendString(const std::string& text);
    // A wide text as UTF-8 (num::WideToUtf8): nothing when it holds an unpaired surrogate.
    Logger& AppendWide(const std::u16string& text);
    Logger& AppendInt(int32_t value);
    Logger& AppendUInt(uint32_t value);
    Logger& AppendUInt64(uint64_t value);
    Logger& AppendFloat(float value);
    void Write(const char* text);

    void Flush(bool forceFileFlush);
    void SetThreadSafe(bool on);
    bool IsThreadSafe() const { return threadSafe_; }
    static std::string GetTimeString();
    void Shutdown();

    const std::string& GetPath() const { return path_; }

    // Public switches and hooks, set directly by their owners.
    bool decorate = true;
    bool flushAfterMessage = true;
    bool keepDatedCopy = false;
    bool timestamps = false;
    // Standard error gets warnings and worse; verbose gives it every level the file gets.
    bool verboseStderr = false;
    Hook consoleHook = nullptr;
    Hook messageHook = nullptr;
    Hook fatalHook = nullptr;
    Hook badDataHook = nullptr;

    // Tests only: forget the file, the queue and every setting.
    void ResetForTests();
    // Tests only: a smaller session limit (the error room shrinks with it) and a fake clock.
    void SetSizeLimitForTests(uint64_t limit) { sizeLimit_ = limit; }
    uint64_t GetSessionBytes() const { return written_; }
    void SetClockForTests(Clock clock);

private:
    void AppendRaw(const char* text, size_t n);
    void Output(const char* text, int32_t level, uint32_t flags);
    // Whether text of this level still fits the session limit; counts it when it does.
    bool WithinSizeLimit(size_t n, int32_t level, bool toFile, bool toStderr);
    void WriteSinks(const char* text, bool toFile, bool toStderr);
    // True when the message just ended is a repeat to count instead of writing.
    bool CountRepeat(const char* text, size_t n);
    void WriteRepeatCount();

    std::unique_ptr<AbstractFile> file_;
    uint32_t levelFlags_[kLevelCount];
    int32_t currentLevel_ = kNoMessage;
    char buffer_[kBufferCapacity];
    size_t position_ = 0;
    std::string path_;
    int32_t sourceMode_ = 1;
    struct QueuedText {
        std::string text;
        int32_t level;
    };
    std::deque<QueuedText> earlyQueue_;
    // Messages put aside while one begun inside them (on the same thread, while their text was
    // built or output) is written: each keeps its text so far and its level.
    struct OuterMessage {
        std::string text;
        int32_t level;
        size_t messageStart;
        size_t bodyStart;
        bool split;
    };
    std::vector<OuterMessage> outerMessages_;
    // Where the open message's text starts after its timestamp, and whether part of it went
    // out already (a long message): such a message is never counted as a repeat.
    size_t messageStart_ = 0;
    size_t bodyStart_ = 0;
    bool messageSplit_ = false;
    uint64_t sizeLimit_ = kSessionLimit;
    uint64_t written_ = 0;
    bool truncatedNoted_ = false;
    bool fullNoted_ = false;
    Clock clock_ = nullptr;
    std::string lastText_;
    int32_t lastLevel_ = kNoMessage;
    int64_t windowStart_ = 0;
    int repeats_ = 0;
    uint64_t suppressed_ = 0;
    bool draining_ = false;
    bool threadSafe_ = false;
    // Always present: a message may be logged from any thread. A recursive lock lets a hook log.
    std::recursive_timed_mutex lock_;
    int lockDepth_ = 0;
};

// The source name of a log site: the file name with its extension.
constexpr const char* LogSourceName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

// Logs "--- PROGRAMMER ASSERT!!! ---" at MSG_FATAL for the given site; returns false.
bool LogAssertFailed(const char* source, int line);

// One message in progress: begun on construction, ended on destruction, so the lock is
// released even when something throws between the two.
class LogLine {
public:
    LogLine(int32_t level, const char* source, int line) : log_(Logger::GetInstance())
    {
        log_.BeginMessage(level, source, line);
    }
    ~LogLine() { log_.EndMessage(); }
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogLine& operator<<(const char* t) { log_.AppendText(t ? t : "(null)"); return *this; }
    LogLine& operator<<(const std::string& t) { log_.AppendString(t); return *this; }
    LogLine& operator<<(const std::u16string& t) { log_.AppendWide(t); return *this; }
    LogLine& operator<<(std::string_view t) { log_.AppendString(std::string(t)); return *this; }
    LogLine& operator<<(char c) { char s[2] = {c, 0}; log_.AppendText(s); return *this; }
    LogLine& operator<<(bool b) { log_.AppendText(b ? "true" : "false"); return *this; }
    LogLine& operator<<(int v) { log_.AppendInt(v); return *this; }
    LogLine& operator<<(unsigned v) { log_.AppendUInt(v); return *this; }
    LogLine& operator<<(long v) { log_.AppendString(std::to_string(v)); return *this; }
    LogLine& operator<<(long long v) { log_.AppendString(std::to_string(v)); return *this; }
    LogLine& operator<<(unsigned long v) { log_.AppendUInt64(v); return *this; }
    LogLine& operator<<(unsigned long long v) { log_.AppendUInt64(v); return *this; }
    LogLine& operator<<(float v) { log_.AppendFloat(v); return *this; }
    LogLine& operator<<(double v) { log_.AppendFloat(static_cast<float>(v)); return *this; }

private:
    Logger& log_;
};

} // namespace util

// A log site: LOG_MSG(MSG_ERROR) << "text " << value;
// Nothing after LOG_MSG(...) is evaluated when the level is off.
// A loop of at most one pass rather than if/else, so it nests safely under a bare if.
#define LOG_MSG(level)                                                                        \
    for (bool zelLogOn_ = ::util::Logger::GetInstance().IsOn(::util::Logger::level); zelLogOn_; \
         zelLogOn_ = false)                                                                   \
        ::util::LogLine(::util::Logger::level, ::util::LogSourceName(__FILE__), __LINE__)

// A failed programmer check logs the fixed assertion text at the fatal level; the caller
// then returns early with its failure value:  if (!LOG_CHECK(p != nullptr)) return false;
#define LOG_CHECK(cond) ((cond) ? true : ::util::LogAssertFailed(::util::LogSourceName(__FILE__), __LINE__))
