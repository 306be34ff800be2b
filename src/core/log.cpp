/*
 * Gathers each message in one shared buffer and sends it to a file, standard error and hooks
 * according to the flags of its level. BeginMessage takes the lock and EndMessage gives it back,
 * with the Append calls between them, so calls to the two must pair up. EndMessage leaves out
 * quick repeats, then Flush hands the buffer to Output, which applies the size limit. Text flushed
 * before Init waits in a queue and goes out with the first flush after it. position_ counts the
 * closing NUL, so 0 means empty and 4 means three characters.
 */
#include "core/log.h"

#include "core/file_io.h"
#include "core/log_dated_copy.h"
#include "core/string_utils.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace util {

namespace {

const char* LevelTag(int32_t level)
{
    switch (level) {
    case Logger::MSG_BADDATA: return "  [MSG_BADDATA]\n";
    case Logger::MSG_FATAL: return "  [MSG_FATAL]\n";
    case Logger::MSG_ERROR: return "  [MSG_ERROR]\n";
    case Logger::MSG_WARNING: return "  [MSG_WARNING]\n";
    case Logger::MSG_INIT: return "  [MSG_INIT]\n";
    case Logger::MSG_LOAD: return "  [MSG_LOAD]\n";
    case Logger::MSG_COMMENT: return "  [MSG_COMMENT]\n";
    case Logger::MSG_SCRIPT: return "  [MSG_SCRIPT]\n";
    case Logger::MSG_SECURE: return "  [MSG_SECURE]\n";
    default: return "  [MSG_UNKNOWN]\n";
    }
}

void SetDefaultFlags(uint32_t (&flags)[Logger::kLevelCount])
{
    for (auto& f : flags) f = 0x0A;
    flags[Logger::MSG_FATAL] = 0x2A;
    flags[Logger::MSG_BADDATA] = 0x4A;
}

} // namespace

bool LogAssertFailed(const char* source, int line)
{
    Logger& log = Logger::GetInstance();
    if (log.IsOn(Logger::MSG_FATAL)) {
        LogLine(Logger::MSG_FATAL, source, line) << "--- PROGRAMMER ASSERT!!! ---";
    }
    return false;
}

Logger& Logger::GetInstance()
{
    static Logger instance;
    return instance;
}

Logger::Logger()
{
    SetDefaultFlags(levelFlags_);
    std::memset(buffer_, 0, sizeof(buffer_));
}

Logger::~Logger()
{
    Shutdown();
}

// Text still in the buffer or the early queue is dropped here, not written; Shutdown is the path
// that writes it.
void Logger::ResetForTests()
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    file_.reset();
    SetDefaultFlags(levelFlags_);
    decorate = true;
    flushAfterMessage = true;
    keepDatedCopy = false;
    timestamps = false;
    consoleHook = messageHook = fatalHook = badDataHook = nullptr;
    currentLevel_ = kNoMessage;
    position_ = 0;
    std::memset(buffer_, 0, sizeof(buffer_));
    path_.clear();
    earlyQueue_.clear();
    outerMessages_.clear();
    draining_ = false;
    threadSafe_ = false;
    verboseStderr = false;
    messageStart_ = bodyStart_ = 0;
    messageSplit_ = false;
    sizeLimit_ = kSessionLimit;
    written_ = 0;
    truncatedNoted_ = fullNoted_ = false;
    clock_ = nullptr;
    lastText_.clear();
    lastLevel_ = kNoMessage;
    windowStart_ = 0;
    repeats_ = 0;
    suppressed_ = 0;
}

void Logger::SetClockForTests(Clock clock)
{
    std::lock_guard<std::recursive_timed_mutex> guard(lock_);
    clock_ = clock;
}

// A level outside the table reads as kOff, for which Output sends nothing.
uint32_t Logger::GetLevelFlags(int32_t level) const
{
    if (level < 0 || level >= kLevelCount) return kOff;
    return levelFlags_[level];
}

// A level outside the table or flags above 255 leave the old setting in place without notice.
void Logger::SetLevelFlags(int32_t level, uint32_t flags)
{
    if (level < 0 || level >= kLevelCount || flags >= 256) return;
    levelFlags_[level] = flags;
}

void Logger::SetThreadSafe(bool on)
{
    // The lock is always there (several threads may log at any time); the mode is kept
    // so callers can still ask for it.
    threadSafe_ = on;
}

namespace {

// The text is empty when the time cannot be converted; BeginMessage then leaves the time out.
// localtime_r fills the caller's own struct, so threads do not share a result.
std::string LoggerTimeText(std::time_t when)
{
    std::tm local{};
    if (!localtime_r(&when, &local)) return {};
    char text[64];
    // Weekday, month, two-digit day, time, year, then the blank that stood for the newline.
    size_t n = std::strftime(text, sizeof(text), "%a %b %d %H:%M:%S %Y ", &local);
    return std::string(text, n);
}

} // namespace

std::string Logger::GetTimeString()
{
    return LoggerTimeText(std::time(nullptr));
}

void Logger::Init(const std::string& path, bool append)
{
    if (file_) {
        LOG_MSG(MSG_WARNING) << "Log already open.. why are you trying to open again?";
        return;
    }
    {
        std::lock_guard<std::recursive_timed_mutex> guard(lock_);
        auto file = std::make_unique<FileIO>();
        file->Open(path, (append ? FILE_APPEND : FILE_WRITE) | FILE_TEXT | FILE_NO_FOLLOW);
        file_ = std::move(file);
        path_ = path;
    }
    // Without decoration these lines get no source prefix and no level tag, just the line end from
    // EndMessage. Messages queued before Init still come out ahead of them, because Flush drains
    // the queue first.
    bool savedDecorate = decorate;
    decorate = false;
    LOG_MSG(MSG_INIT) << "--------------------------- SESSION STARTING -------------------------";
    LOG_MSG(MSG_INIT) << "Built on " << __DATE__ << ", " << __TIME__ << "\n";
    decorate = savedDecorate;
}

// The lock is held from here until the matching EndMessage, so other threads cannot mix text into
// the message. It is recursive, which lets the same thread begin a message inside another.
void Logger::BeginMessage(int32_t level, const char* sourceName, int line)
{
    lock_.lock();
    ++lockDepth_;
    if (currentLevel_ != kNoMessage) {
        // A message begun inside another one (logged while the other's text was being built,
        // or by a hook while it was being output): the other waits aside, so the two never
        // share a line and the text being output is not written over.
        outerMessages_.push_back({std::string(buffer_, position_ > 0 ? position_ - 1 : 0), currentLevel_,
                                  messageStart_, bodyStart_, messageSplit_});
        std::memset(buffer_, 0, sizeof(buffer_));
        position_ = 0;
    }
    currentLevel_ = level;
    messageSplit_ = false;
    // Without a flush after each message, earlier text may still be in the buffer. With "abc" and
    // a line end there, position_ is 5 and this message starts at 4, on top of the old NUL.
    messageStart_ = position_ > 0 ? position_ - 1 : 0;
    if (timestamps) {
        std::string t = GetTimeString();
        if (!t.empty()) {
            t += ' ';
            AppendRaw(t.data(), t.size());
        }
    }
    // The time is not part of what makes two messages the same.
    bodyStart_ = position_ > 0 ? position_ - 1 : 0;
    if (decorate && level != MSG_SCRIPT) {
        char prefix[256];
        int n = std::snprintf(prefix, sizeof(prefix), "%s(%i)> ", sourceName ? sourceName : "", line);
        // snprintf returns the length it wanted, which can exceed the array, so a long source name
        // is cut to the 255 characters really stored.
        if (n > 0) AppendRaw(prefix, std::min<size_t>(static_cast<size_t>(n), sizeof(prefix) - 1));
    }
}

void Logger::EndMessage()
{
    if (decorate) {
        AppendText(LevelTag(currentLevel_));
    } else {
        AppendText("\n");
    }
    // The stream is written out with every message too: a killed or crashed game keeps its
    // last lines, and a log read while the game runs is complete. One write per message is
    // cheap at this log's volume (see bench/core/log_bench.cpp).
    const size_t end = position_ > 0 ? position_ - 1 : 0;
    if (messageSplit_ || bodyStart_ > end) {
        // Part of it is out already: it neither counts as a repeat nor ends a run.
        WriteRepeatCount();
        // An empty text matches no later message, since each body holds at least its line end. The
        // next message therefore starts a new run.
        lastText_.clear();
    } else if (CountRepeat(buffer_ + bodyStart_, end - bodyStart_)) {
        // Counted for the file and standard error only: the hooks still get every message.
        const uint32_t hooks = GetLevelFlags(currentLevel_) & ~(kToFile | kToDebugger);
        if (hooks != 0) Output(std::string(buffer_ + messageStart_, end - messageStart_).c_str(), currentLevel_, hooks);
        std::memset(buffer_ + messageStart_, 0, kBufferCapacity - messageStart_);
        // Cuts off just the repeated message and keeps what was there before it. With 40
        // characters of earlier text, messageStart_ is 40 and position_ becomes 41; with none it
        // becomes 0 and the Flush below has nothing to do.
        position_ = messageStart_ > 0 ? messageStart_ + 1 : 0;
    }
    // An inner message goes out whole before its outer one comes back.
    if (flushAfterMessage || !outerMessages_.empty()) Flush(true);
    // Must come after Flush: a hook that logs during the output has to find a message open, so
    // that BeginMessage sets the text aside and it is put back afterwards.
    currentLevel_ = kNoMessage;
    if (!outerMessages_.empty()) {
        const OuterMessage& outer = outerMessages_.back();
        std::memcpy(buffer_, outer.text.data(), outer.text.size());
        buffer_[outer.text.size()] = 0;
        position_ = outer.text.empty() ? 0 : outer.text.size() + 1;
        currentLevel_ = outer.level;
        messageStart_ = outer.messageStart;
        bodyStart_ = outer.bodyStart;
        messageSplit_ = outer.split;
        outerMessages_.pop_back();
    }
    if (lockDepth_ > 0) {
        // The depth is changed while the lock is still held, and the check above keeps a call
        // without a matching BeginMessage from unlocking.
        --lockDepth_;
        lock_.unlock();
    }
}

// Each append overwrites the old NUL: after "ab" position_ is 3, so "cd" goes in at 2 and
// position_ becomes 5. Text that would not fit even an empty buffer is dropped whole. If it only
// fails to fit behind what is there, the buffer goes out first and the message is marked as split,
// so EndMessage does not compare its remainder with earlier messages.
void Logger::AppendRaw(const char* text, size_t n)
{
    size_t k = n + 1;
    if (k > kBufferCapacity) return;
    if (position_ + k >= kBufferCapacity) {
        Flush(false);
        if (currentLevel_ != kNoMessage) messageSplit_ = true;
    }
    if (position_ > 0) --position_;
    std::memcpy(buffer_ + position_, text, n);
    buffer_[position_ + n] = 0;
    position_ += k;
}

Logger& Logger::AppendText(const char* text)
{
    if (text) AppendRaw(text, std::strlen(text));
    return *this;
}

Logger& Logger::AppendString(const std::string& text)
{
    // Stop at an embedded NUL, as the text form would.
    AppendRaw(text.c_str(), std::strlen(text.c_str()));
    return *this;
}

Logger& Logger::AppendWide(const std::u16string& text)
{
    return AppendString(num::WideToUtf8(text));
}

Logger& Logger::AppendInt(int32_t value)
{
    char t[16];
    auto r = std::to_chars(t, t + sizeof(t), value);
    AppendRaw(t, static_cast<size_t>(r.ptr - t));
    return *this;
}

Logger& Logger::AppendUInt(uint32_t value)
{
    char t[16];
    auto r = std::to_chars(t, t + sizeof(t), value);
    AppendRaw(t, static_cast<size_t>(r.ptr - t));
    return *this;
}

Logger& Logger::AppendUInt64(uint64_t value)
{
    char t[24];
    auto r = std::to_chars(t, t + sizeof(t), value);
    AppendRaw(t, static_cast<size_t>(r.ptr - t));
    return *this;
}

Logger& Logger::AppendFloat(float value)
{
    // Six decimals in the C locale, whatever the user's locale says.
    char t[64];
    // The longest finite float takes 47 characters: a sign, 39 digits, the point and six decimals.
    auto r = std::to_chars(t, t + sizeof(t), value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return *this;
    AppendRaw(t, static_cast<size_t>(r.ptr - t));
    return *this;
}

void Logger::Write(const char* text)
{
    AppendText(text);
}

namespace {

// A steady clock keeps changes of the system time from stretching or shortening the repeat window.
int64_t LogSteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Returns true when the message should be held back as a repeat, which needs the same level and
// the same text. The window runs from the first copy and is not extended by later ones, so a
// message that keeps coming is written again once the window has passed. Any other message starts
// a new run with a count of 1.
bool Logger::CountRepeat(const char* text, size_t n)
{
    const int64_t now = clock_ ? clock_() : LogSteadyMilliseconds();
    if (currentLevel_ == lastLevel_ && now - windowStart_ < kRepeatWindowMs && lastText_.size() == n &&
        std::memcmp(lastText_.data(), text, n) == 0) {
        if (++repeats_ < kRepeatLimit) return false;
        ++suppressed_;
        return true;
    }
    // Text before this message in the buffer (no flush after each message) goes first, so the
    // count follows the messages it counts.
    if (suppressed_ > 0 && messageStart_ > 0) {
        Output(std::string(buffer_, messageStart_).c_str(), currentLevel_, GetLevelFlags(currentLevel_));
        // The move takes the NUL along. With messageStart_ 40, bodyStart_ 70 and position_ 101,
        // they end as 0, 30 and 61. The text pointer has to be set again because the body now lies
        // elsewhere in the buffer.
        std::memmove(buffer_, buffer_ + messageStart_, position_ - messageStart_);
        std::memset(buffer_ + (position_ - messageStart_), 0, messageStart_);
        position_ -= messageStart_;
        bodyStart_ -= messageStart_;
        text = buffer_ + bodyStart_;
        messageStart_ = 0;
    }
    // Has to run before lastLevel_ is replaced, because the count line goes out at the level of
    // the messages it counts.
    WriteRepeatCount();
    lastText_.assign(text, n);
    lastLevel_ = currentLevel_;
    windowStart_ = now;
    repeats_ = 1;
    return false;
}

void Logger::WriteRepeatCount()
{
    if (suppressed_ == 0) return;
    const std::string line = "(the message above was repeated " + std::to_string(suppressed_) + " more times)\n";
    // Cleared before the output, so a hook that logs from there does not write the same count
    // again.
    suppressed_ = 0;
    Output(line.c_str(), lastLevel_, GetLevelFlags(lastLevel_));
}

void Logger::WriteSinks(const char* text, bool toFile, bool toStderr)
{
    if (toFile && file_) file_->WriteText(text);
    if (toStderr) std::fputs(text, stderr);
}

// Counts the text once, even when it goes to both the file and standard error. Past the limit, the
// levels from MSG_BADDATA to MSG_ERROR may still use some extra room. Each of the two notes is
// written once, through WriteSinks, because Output would come back here to check its size.
bool Logger::WithinSizeLimit(size_t n, int32_t level, bool toFile, bool toStderr)
{
    if (written_ + n <= sizeLimit_) {
        written_ += n;
        return true;
    }
    if (!truncatedNoted_) {
        truncatedNoted_ = true;
        WriteSinks("--- log truncated: only errors are written from here on ---\n", toFile, toStderr);
    }
    const bool error = level >= MSG_BADDATA && level <= MSG_ERROR;
    // Scales the extra room with the limit in use. If kErrorRoom were a tenth of kSessionLimit, a
    // sizeLimit_ of 1000 would leave 100 more for errors.
    const uint64_t errorRoom = sizeLimit_ / (kSessionLimit / kErrorRoom);
    if (error && written_ + n <= sizeLimit_ + errorRoom) {
        written_ += n;
        return true;
    }
    if (error && !fullNoted_) {
        fullNoted_ = true;
        WriteSinks("--- log full: nothing more is written ---\n", toFile, toStderr);
    }
    return false;
}

void Logger::Output(const char* text, int32_t level, uint32_t flags)
{
    if (flags == kOff) return;
    // The file and standard error are the outputs that grow without bound.
    bool toStderr = (flags & kToDebugger) && (verboseStderr || (level >= MSG_BADDATA && level <= MSG_WARNING));
    bool toFile = (flags & kToFile) && file_;
    // Running out of room closes just the file and standard error; the hooks below still get the
    // text.
    if ((toFile || toStderr) && !WithinSizeLimit(std::strlen(text), level, toFile, toStderr)) toFile = toStderr = false;
    if (toFile) file_->WriteText(text);
    if ((flags & kToConsole) && consoleHook) consoleHook(text);
    if (toStderr) std::fputs(text, stderr);
    if ((flags & kToMessageHook) && messageHook) messageHook(text);
    if ((flags & kToFatalHook) && fatalHook) fatalHook(text);
    if ((flags & kToBadDataHook) && badDataHook) badDataHook(text);
}

// While no file is set, the text is queued with its level and nothing is sent, not even to hooks.
void Logger::Flush(bool forceFileFlush)
{
    if (position_ == 0) return;
    if (!file_) {
        earlyQueue_.push_back({std::string(buffer_, position_ - 1), currentLevel_});
        std::memset(buffer_, 0, sizeof(buffer_));
        position_ = 0;
        return;
    }
    uint32_t flags = GetLevelFlags(currentLevel_);
    if (!earlyQueue_.empty() && !draining_) {
        draining_ = true;
        std::deque<QueuedText> queued;
        queued.swap(earlyQueue_);
        // The flags are looked up now, not when the text was queued, so level settings changed in
        // between apply to early messages too.
        for (const QueuedText& q : queued) Output(q.text.c_str(), q.level, GetLevelFlags(q.level));
        draining_ = false;
    }
    // Output reads straight from the buffer. A hook that logs reuses that memory, but its
    // EndMessage restores this text before the next output needs it.
    Output(buffer_, currentLevel_, flags);
    if (forceFileFlush && file_) file_->Flush();
    std::memset(buffer_, 0, sizeof(buffer_));
    position_ = 0;
}

void Logger::Shutdown()
{
    // A thread that crashed inside a message may still hold the lock: wait a little, then
    // go on without it rather than hang the exit.
    bool locked = lock_.try_lock_for(std::chrono::milliseconds(500));
    Flush(false);
    // Follows the flush so that the count comes after the text it belongs to, and precedes the
    // close because it needs the file.
    if (file_) WriteRepeatCount();
    if (file_) {
        if (auto* disk = dynamic_cast<FileIO*>(file_.get())) disk->CloseChecked();
        file_.reset();
    }
    if (locked) lock_.unlock();
    threadSafe_ = false;

    // The file is closed by now, so the copy includes the last lines.
    if (keepDatedCopy && !path_.empty()) CopyFile(path_, LogDatedCopyName(path_, std::time(nullptr)));
}

// The stamp goes in front of the extension: "logs/game.log" becomes "logs/game (stamp).log", with
// a time of 09:05:07 written as 09-05-07. Without an extension it goes at the end.
std::string LogDatedCopyName(const std::string& path, std::time_t when)
{
    std::string stamp = LoggerTimeText(when);
    for (char& c : stamp) {
        if (c == ':') c = '-';
    }
    // Only a dot in the file name counts: "a.d/zel" keeps its copy in "a.d".
    size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot != std::string::npos && slash != std::string::npos && dot < slash) dot = std::string::npos;
    std::string before = dot == std::string::npos ? path : path.substr(0, dot);
    std::string after = dot == std::string::npos ? std::string() : path.substr(dot);
    return before + " (" + stamp + ")" + after;
}

namespace {

// The dated copies of the log at path: regular files of its folder named as LogDatedCopyName
// names them, oldest first.
std::vector<std::filesystem::path> DatedLogCopies(const std::string& path)
{
    namespace fs = std::filesystem;
    // Any time will do, because only the parts around the stamp are used. For "logs/game.log" the
    // prefix is "game (" and the suffix is ").log".
    const std::string sample = LogDatedCopyName(path, 0);
    const size_t open = sample.rfind(" (");
    const size_t close = sample.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    const fs::path prefixPath(sample.substr(0, open + 2));
    const std::string prefix = prefixPath.filename().string();
    const std::string suffix = sample.substr(close);
    fs::path folder = prefixPath.parent_path();
    if (folder.empty()) folder = ".";

    struct Copy {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Copy> copies;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // At least one character must stand between prefix and suffix, so "game ().log", with
        // exactly 6 + 5 characters, is passed over.
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        std::error_code statError;
        // is_regular_file follows links, so links need the second test.
        if (!it->is_regular_file(statError) || it->is_symlink(statError)) continue;
        const fs::file_time_type time = it->last_write_time(statError);
        if (!statError) copies.push_back({it->path(), time});
    }
    // Names start with the weekday and would not sort by age, so the write time decides and the
    // path settles ties.
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.time != b.time ? a.time < b.time : a.path < b.path;
    });
    std::vector<fs::path> paths;
    for (const Copy& copy : copies) paths.push_back(copy.path);
    return paths;
}

} // namespace

// Returns the name of the copy made by this call, or an empty string if none was made. The name
// comes from the log's own last write time, so a second call on an unchanged log finds it taken
// and makes no other copy.
std::string KeepPreviousLog(const std::string& path, size_t kept)
{
    struct stat st{};
    std::string dated;
    // An empty log holds no session worth keeping.
    if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const std::string name = LogDatedCopyName(path, st.st_mtime);
        struct stat existing{};
        if (::lstat(name.c_str(), &existing) != 0) {
            if (CopyFile(path, name)) {
                dated = name;
            } else {
                LOG_MSG(MSG_WARNING) << "The last session's log could not be kept as " << name;
            }
        }
    }
    if (path.empty()) return dated;
    const std::vector<std::filesystem::path> copies = DatedLogCopies(path);
    // Removes from the oldest end: with 7 copies and kept 5, indexes 0 and 1 go. The copy just
    // made is in the list and counts too, so a kept of 0 removes it as well.
    for (size_t i = 0; i + kept < copies.size(); ++i) {
        std::error_code error;
        // A file that is already gone gives false without an error, so it causes no warning.
        if (!std::filesystem::remove(copies[i], error) && error) {
            LOG_MSG(MSG_WARNING) << "An old log could not be removed: " << copies[i].string() << ": " << error.message();
        }
    }
    return dated;
}

} // namespace util
